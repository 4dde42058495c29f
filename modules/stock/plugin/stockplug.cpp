// The stock plug-in, host of the stock and services screens: what it adds to
// the program when it is loaded, in one list. Neither library registers its
// agent; this unit registers one descendant of each, so that the session
// makes them after log-in and their class-level seeds (the kind numbers, the
// bill kinds' seeds) reach the client's menu. The plug-ins of the data sync
// and the store derive from the same agents and register none of their own.

#include "modules/services/srvClasses.h"
#include "modules/stock/forms/AddNewMaterial.h"
#include "modules/stock/forms/BillsImport.h"
#include "modules/stock/plugin/stockplugBills.h"
#include "modules/stock/plugin/stockplugEInvoice.h"
#include "modules/stock/plugin/stockplugDocuments.h"
#include "modules/stock/plugin/stockplugKinds.h"
#include "modules/stock/plugin/stockplugMunProps.h"
#include "modules/stock/plugin/stockplugMenu.h"
#include "modules/stock/plugin/stockplugReports.h"
#include "modules/stock/plugin/stockplugServices.h"
#include "modules/stock/plugin/stockplugTrace.h"
#include "modules/stock/forms/stcBillDialogs.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/forms/EditBilSerials.h"
#include "modules/stock/forms/stcDlgCounts.h"
#include "modules/stock/forms/stcPayments.h"
#include "modules/stock/forms/stcSelectBills.h"
#include "modules/stock/forms/stcSelectMaterials.h"
#include "modules/stock/forms/stcSelectSaleMaterials.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The kinds a new firm starts with, made once by its first administrator's
// log-in with their accounts empty, named in the client's language: the
// day's bills, returns, notes, stock moves and bills payment. The firm keeps (Registry
// "Stocks", 0, "FirstKinds") the version of this list it was given: a firm
// given the first two gets the others it lacks, and a kind the firm deletes
// later stays deleted.
const std::vector<vqeManageMuniments::TFirstKind> cStockplugFirstKinds = {
    {"SaleBill", 1},       {"BuyBill", 1},        {"RetSaleBill", 2},      {"RetBuyBill", 2},
    {"OpenBill", 2},       {"TransBill", 2},      {"ProdBill", 2},         {"stcReconcilement", 2},
    {"SaleDebitNote", 2},  {"SaleCreditNote", 2}, {"SaleDiscountNote", 3}, {"BillPay", 4},
};

// The seller a bill's print and QR name, firm options under the firm's
// options ("خيارات المنشأة" > "الشركه"); those already there stay.
void RegisterSellerOptions() {
    TprmOptionManager* manager = prmEngines::OptionManager();
    const auto missing = [manager](const char* vName) {
        return !rtl::SameText(manager->GetOption(vName)->Name(), vName);
    };
    constexpr const char* group = "CompanyGroup";
    if (manager->Groups().Find(group) == nullptr)
        (void)manager->Groups().Add(group, "الشركه", std::string(TvqeAdminOptionsGroup::GroupName));
    const std::pair<const char*, const char*> options[] = {{"aoptCompanyName", "اسم الشركه"},
                                                           {"aoptCompanyTaxNumber", "الرقم الضريبي"}};
    for (const auto& [name, caption] : options)
        if (missing(name))
            (void)TprmCustomOption::Create<TprmEditOption>(group, name, caption, std::vector<std::string>{"Default"},
                                                          std::vector<TValue>{TValue::From<std::string>("")});
}

// The stock agent as the client's session makes it.
class TstockplugStcAgent : public TstcAgent {
public:
    using TstcAgent::TstcAgent;
    // The stock agent's class-level seeds. The kind numbers are named once
    // per process; a client started again in the same process (as the tests
    // start it) after its seeds were taken away collects them again: this
    // plug-in's own seeds come back, the kind numbers stay named. The
    // quick material of the material edits is one of this plug-in's seeds,
    // and so are the stock menu, its groups and its cards.
    static void InitSeeds(TSeedItems* vSeeds) {
        static bool named = false;
        if (named) {
            stockplugBills::RegisterSeed(vSeeds);
        } else {
            named = true;
            TstcAgent::InitSeeds(vSeeds);
        }
        (void)AddNewMaterial::RegisterSeed(vSeeds);
        // The documents' screens beside the bill screen: the returns.
        stockplugDocuments::RegisterSeeds(vSeeds);
        stockplugMenu::RegisterSeeds(vSeeds);
        // The bill prints the kinds run, and the reports group's entries.
        stockplugReports::RegisterSeeds(vSeeds);
        // The kinds screens of the stock and services kinds, in its tools group.
        stockplugKinds::RegisterSeeds(vSeeds);
        // The e-invoicing agents and their onboarding, in its tools group.
        stockplugEInvoice::RegisterSeed(vSeeds);
        // The drug track-and-trace settings and answers, in its tools group.
        stockplugTrace::RegisterSeeds(vSeeds);
        RegisterSellerOptions();
    }
    void DoOpen(TvqeSession* vSession) override {
        TstcAgent::DoOpen(vSession);
        if (vSession == nullptr) return;
        (void)vqeManageMuniments::MakeFirstKinds(*vSession, "Stocks", cStockplugFirstKinds);
        // The portal's one-time password of an onboarding is asked of the user.
        stockplugEInvoice::InstallOTPQuestion(*vSession);
    }
};

// The services agent as the client's session makes it, with the seeds of
// the services screens.
class TstockplugSrvAgent : public TsrvAgent {
public:
    using TsrvAgent::TsrvAgent;
    static void InitSeeds(TSeedItems* vSeeds) {
        TsrvAgent::InitSeeds(vSeeds);
        stockplugServices::RegisterSeeds(vSeeds);
    }
};

struct TStockplugRegistrar {
    TStockplugRegistrar() {
        // ---- Stock library: the stock agent (priority 25) ----
        // Its library's own list registers the descriptor classes and the
        // document kinds when it loads with the plug-in.
        RegisterAgents<TstockplugStcAgent>("TstcAgent");
        // The bill kinds' settings pages and the bills' payment kind's.
        stockplugMunProps::Register();
        // The stock reports' parameter forms.
        stockplugReports::RegisterReportForms();
        // The stock payment kinds' dialogs: plain, settlement and points.
        stcPayments::InstallPaymentDialogs();
        // The stock counts' dialogs: the count header and the simple count.
        stcDlgCounts::InstallCountDialogs();
        // The bill entry aids: the bill pickers and the import of lines, the
        // material picker of the document forms, the sale-materials picker of
        // a new sale bill, the bill serials dialog.
        stcSelectBills::InstallSelectBillsDialogs();
        BillsImport::InstallBillsImportDialog();
        stcSelectMaterials::InstallSelectMaterialsDialog();
        stcSelectSaleMaterials::InstallSaleMaterialsDialog();
        EditBilSerials::InstallEditBilSerialsDialog();
        // The bill form's side dialogs: internal payment, change, payment
        // kind and the bill's descriptors.
        stcBillDialogs::InstallBillDialogs();
        // ---- Services library: the services agent (priority 30), whose
        // seeds open the service bill and service payments screens ----
        RegisterAgents<TstockplugSrvAgent>("TsrvAgent");
    }
} stockplugRegistrar;

} // namespace
