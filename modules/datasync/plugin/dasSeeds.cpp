// The data-sync plug-in: what it adds to the program when it is loaded, in
// one list. The data-sync library registers no agent; this unit registers
// its one descendant, which the session makes after log-in (priority 1500,
// after the accounting, stock, services and orders agents whose kinds the
// points refer to), the menu "تبادل البيانات" with the outside points'
// ("نقاط تارفل") and the own points' ("نقاط Velqor") reports and tools (the
// administrators' material codes as barcodes), and the reports' parameters'
// forms.

#include "modules/datasync/dasClasses.h"
#include "modules/datasync/dasReports.h"
#include "modules/datasync/plugin/dasReportForms.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "core/model/vqeReports.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include <string>

namespace {

struct TdasSubMenu {
    const char* Name;
    const char* Caption;
    const char* Parent;
    const char* Icon;
};

// The menus, parents first.
const TdasSubMenu cdasSubMenus[] = {
    {"Syncplug", "تبادل البيانات", "", ""},
    {"TarvelPos", "نقاط تارفل", "Syncplug", ""},
    {"shpReports", "تقارير", "TarvelPos", ""},
    {"shpTools", "ادوات", "TarvelPos", ""},
    {"vqePos", "نقاط Velqor", "Syncplug", ""},
    {"vqposReports", "تقارير", "vqePos", ""},
    {"vqposTools", "ادوات", "vqePos", ""},
};

// The administrators' action that gives every material without a barcode its
// code as barcode, under both families' tools.
const char* const cdasBarcodeActions[][2] = {
    {"shpFixMatCodeBarcodes", "shpTools"},
    {"vqposFixMatCodeBarcodes", "vqposTools"},
};

struct TdasReportEntry {
    const char* Name;
    const char* Caption;
    const char* Parent;
    TvqReportClass (*Report)();
};

template <class TReport> TvqReportClass dasReportOf() {
    return TvqReportClass::Of<TReport>();
}

const TdasReportEntry cdasReports[] = {
    {"reptrvEntiers", "حركة الفواتير", "shpReports", &dasReportOf<TreptrvEntiers>},
    {"reptrvPrintEntiers", "طباعه الفواتير", "shpReports", &dasReportOf<TreptrvPrintEntiers>},
    {"repvqposBookings", "الحجوزات", "vqposReports", &dasReportOf<TrepvqposBookings>},
    {"repvqposBills", "مراجعه الفواتير", "vqposReports", &dasReportOf<TrepvqposBills>},
    {"repvqposPrintBills", "طباعه الفواتير", "vqposReports", &dasReportOf<TrepvqposPrintBills>},
};

// A data-sync report's seed: its report takes the design shipped beside the
// program while the firm has stored none.
class TdasReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TdasReportSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TvqeReportSeed::DoExecute(params, vResult);
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TdasReportSeed>(Name()); }
};

void dasSeeds(TSeedItems* vItems) {
    if (vItems == nullptr) return;
    for (const TdasSubMenu& menu : cdasSubMenus) {
        if (vItems->Find(menu.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TSubMenuSeed>(vItems, menu.Name, menu.Caption, std::string(menu.Parent),
                                                     TSeedOptions{doSubMenu});
        if (*menu.Icon != '\0') seed->SetIconName(menu.Icon);
    }
    for (const auto& [name, parent] : cdasBarcodeActions) {
        if (vItems->Find(name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TProcSeed>(vItems, name, &dasClasses::trvFixMatCodeBarcodes);
        seed->SetCaption("اضافه رمز الماده لجدول الباركود");
        seed->SetParent(parent);
        seed->SetSecurityLevel(slAdmin);
    }
    for (const TdasReportEntry& report : cdasReports) {
        if (vItems->Find(report.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TdasReportSeed>(vItems, report.Name, report.Report());
        seed->SetCaption(report.Caption);
        seed->SetParent(report.Parent);
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }
}

// The data-sync agent as the client's session makes it: the session's
// dasClasses::dasAgent().
class TGuidasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TGuidasAgent"; }
    static void InitSeeds(TSeedItems* vItems) {
        TdasAgent::InitSeeds(vItems);
        dasSeeds(vItems);
    }
};

struct TdasSeedsRegistrar {
    TdasSeedsRegistrar() {
        // ---- Syncdesk: the data-sync agent (priority 1500) and its menu ----
        RegisterAgents<TGuidasAgent>("TGuidasAgent");
        // ---- The reports' parameters' forms ----
        dasReportForms::RegisterForms();
    }
} dasSeedsRegistrar;

} // namespace
