// The stock plug-in, host of the stock and services screens: what it adds to
// the program when it is loaded, in one list. Neither library registers its
// agent; this unit registers one descendant of each, so that the session
// makes them after log-in and their class-level seeds (the kind numbers, the
// bill kinds' seeds) reach the client's menu. The plug-ins of the data sync
// and the store derive from the same agents and register none of their own.

#include "modules/services/srvClasses.h"
#include "modules/stock/AddNewMaterial.h"
#include "modules/stock/BillsImport.h"
#include "modules/stock/plugin/stockplugBills.h"
#include "modules/stock/plugin/stockplugServices.h"
#include "modules/stock/stcBillDialogs.h"
#include "modules/stock/stcClasses.h"
#include "modules/stock/EditBilSerials.h"
#include "modules/stock/stcDlgCounts.h"
#include "modules/stock/stcPayments.h"
#include "modules/stock/stcSelectBills.h"
#include "modules/stock/stcSelectMaterials.h"
#include "modules/stock/stcSelectSaleMaterials.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"

#include <string>

namespace {

// The kinds a new firm starts with, made once by its first administrator's
// log-in: a sale bill and a purchase bill, named in the client's language.
// The firm keeps (Registry "Stocks", 0, "FirstKinds") that they were made,
// so a kind the firm deletes later stays deleted.
constexpr const char* cStockplugSection = "Stocks";
constexpr const char* cStockplugFirstKinds = "FirstKinds";
constexpr const char* cStockplugKindGuids[] = {"SaleBill", "BuyBill"};

void MakeFirstKinds(TvqeSession& vSession) {
    const TUserItem* user = vSession.LoginUser();
    if (user == nullptr || !user->IsAdmin) return;
    if (!vSession.ReadRegistry(cStockplugSection, 0, cStockplugFirstKinds).empty()) return;
    bool made = false;
    for (const char* guid : cStockplugKindGuids) {
        if (vSession.Muniments().EnumGuid(guid).Count() > 0) continue;
        TCustomMunimentItem* kind = vqClasses::MunClasses()->CreateItem(guid, vSession.Muniments());
        if (kind == nullptr) continue;
        kind->SetName(kind->MunData().Title());
        kind->Save();
        made = true;
    }
    vSession.WriteRegistry(cStockplugSection, 0, cStockplugFirstKinds, std::string("1"));
    if (made) vSession.ReloadMuniments();
}

// The stock agent as the client's session makes it.
class TstockplugStcAgent : public TstcAgent {
public:
    using TstcAgent::TstcAgent;
    // The stock agent's class-level seeds. The kind numbers are named once
    // per process; a client started again in the same process (as the tests
    // start it) after its seeds were taken away collects them again: this
    // plug-in's own seeds come back, the kind numbers stay named. The
    // quick material of the material edits is one of this plug-in's seeds.
    static void InitSeeds(TSeedItems* vSeeds) {
        static bool named = false;
        if (named) {
            stockplugBills::RegisterSeed(vSeeds);
        } else {
            named = true;
            TstcAgent::InitSeeds(vSeeds);
        }
        (void)AddNewMaterial::RegisterSeed(vSeeds);
    }
    void DoOpen(TvqeSession* vSession) override {
        TstcAgent::DoOpen(vSession);
        if (vSession != nullptr) MakeFirstKinds(*vSession);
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
