// The orders plug-in: what it adds to the program when it is loaded, in one
// list. The orders library registers its kinds, their settings pages and its
// filters itself but not its agent; this unit registers the one descendant
// the session makes after log-in (priority 200, after the accounting, stock
// and services agents), the first kinds a new firm is given, the orders
// menu with the order screen every kind opens, the kinds screen of the
// order kinds and the settings page of their own options, the production
// models and material conversions screens, the order reports and the printed
// order with their filters forms, the order screens' pickers, and the
// orders' section of a material's information panel. The data sync and
// store plug-ins derive from the same agent and register none of their own.

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/forms/ordDialogsForms.h"
#include "modules/orders/plugin/orderplugMunProps.h"
#include "modules/orders/plugin/orderplugOrders.h"
#include "modules/orders/plugin/orderplugProduction.h"
#include "modules/orders/plugin/orderplugReports.h"
#include "modules/orders/plugin/orderplugUploads.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <string>
#include <vector>

namespace {

// The kinds a new firm starts with, made once by its first administrator's
// log-in with their settings empty, named in the client's language: a sale
// quotation, a sale request, its delivery, a production dictate and the
// order payment kind (whose screen pays the orders as the bills are paid).
// The firm keeps (Registry "Orders", 0, "FirstKinds") the version of this
// list it was given: a firm given the first four gets the payment kind, and
// a kind it deletes later stays deleted.
const std::vector<vqeManageMuniments::TFirstKind> cOrderplugFirstKinds = {
    {"ordSaleQuotation", 1},
    {"ordSaleRequest", 1},
    {"ordSaleDeliver", 1},
    {"ordProdDictate", 1},
    {"OrderPay", 2},
};

// The order kinds' screen (group "Orders", and "Bills" of the bill
// quotation kind, which no other screen lists; the production dictate kind
// of group "CostAccounting" stands in the stock kinds screen), last in the
// orders menu, for administrators.
class TorderplugKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TorderplugKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Orders", "Bills"}; }
};

constexpr const char* cOrderplugKindsSeed = "OrdKinds";

void OrderplugKindsSeed(TSeedItems* vSeeds) {
    if (vSeeds == nullptr || vSeeds->Find(cOrderplugKindsSeed) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, cOrderplugKindsSeed,
                                                       TprmFormSeed::FormClassOf<TorderplugKindsForm>());
    seed->SetCaption("انواع مستندات الطلبيات");
    seed->SetParent(orderplugOrders::MenuName);
    seed->SetSecurityLevel(slAdmin);
    seed->SetOptions(TSeedOptions{doSeparatorBefore});
}

// The orders agent as the client's session makes it.
class TorderplugOrdAgent : public TordAgent {
public:
    using TordAgent::TordAgent;
    static void InitSeeds(TSeedItems* vSeeds) {
        TordAgent::InitSeeds(vSeeds);
        orderplugOrders::RegisterSeeds(vSeeds);
        orderplugProduction::RegisterSeeds(vSeeds);
        orderplugUploads::RegisterSeeds(vSeeds);
        orderplugReports::RegisterSeeds(vSeeds);
        OrderplugKindsSeed(vSeeds);
    }
    void DoOpen(TvqeSession* vSession) override {
        TordAgent::DoOpen(vSession);
        if (vSession == nullptr) return;
        (void)vqeManageMuniments::MakeFirstKinds(*vSession, "Orders", cOrderplugFirstKinds);
    }
};

struct TOrderplugRegistrar {
    TOrderplugRegistrar() {
        // ---- Orders library: the orders agent (priority 200), its first
        // kinds, the orders menu and its screens ----
        RegisterAgents<TorderplugOrdAgent>("TordAgent");
        // ---- The order kinds' own settings page ----
        orderplugMunProps::Register();
        // ---- The order reports' filters forms ----
        orderplugReports::RegisterReportForms();
        // ---- The order screens' pickers ----
        ordDialogs::InstallPickerDialogs();
        // ---- The orders' section of a material's information panel ----
        if (InfoProviders().Find("Orders") == nullptr) (void)InfoProviders().Add(rtl::New<TOrdInfoProvider>());
    }
} orderplugRegistrar;

} // namespace
