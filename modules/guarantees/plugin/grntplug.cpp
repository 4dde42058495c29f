// The guarantees' plug-in: what it adds to the program when it is loaded, in
// one list. The guarantees' library registers its kind and its balances form
// but not its agent; this unit registers the one descendant the session
// makes (priority 600), the menu "الضمانات" with the guarantee kinds' screen,
// the guarantee bills' screen (internal: each guarantee kind opens it under
// its own name) and the guarantees' reports: the serials, the material
// balances and the guarantee kinds' print "repPrintGurarantee", which the
// hotel bill kind names too (the plug-in loaded first adds it).

#include "modules/guarantees/grntClasses.h"
#include "modules/guarantees/grntReports.h"
#include "modules/guarantees/plugin/grntplugBills.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClassesBills.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <string>
#include <vector>

namespace {

constexpr const char* cGrntplugMenu = "grntMenu";
constexpr const char* cGrntplugKindsSeed = "grntKinds";
constexpr const char* cGrntplugReportsMenu = "grntReports";

// The guarantee kinds' screen (group "Guarantee"), for administrators.
class TgrntplugKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TgrntplugKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Guarantee"}; }
};

// The serials report's parameters: the dates and a part of the serial.
class TgrntplugSerialsForm : public TgrntReportForm {
public:
    TgrntplugSerialsForm() {
        SetName("grntplugSerialsForm");
        if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
        vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 0);
        vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 0);
        vqaPlace::Labelled(SerialEdit, this, "SerialEdit", nullptr, "السيريال", 0, 1);
        SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16, 200);
        vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    }
    ~TgrntplugSerialsForm() override {
        BeforeDestruction();
        vqaPlace::Detach({&FromDateEdit, &ToDateEdit, &SerialEdit});
    }
    std::string ClassName() const override { return "TgrntplugSerialsForm"; }

    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit SerialEdit;

protected:
    void DoParamsChanged() override {
        grntReports::KeepRowsBesideFiltersGrid(*this);
        TgrntReportForm::DoParamsChanged();
    }
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TgrntReportForm::DoGatherReportParams(vParams);
        vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
        vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
        vParams->GetParam("Serial")->SetAsString(rtl::Trim(SerialEdit.Text()));
    }
};

// The guarantees' reports print the firm's stored design, else the one
// shipped beside the program.
class TgrntplugReportSeed : public TstcFiltersReportSeed {
public:
    using TstcFiltersReportSeed::TstcFiltersReportSeed;
    std::string ClassName() const override { return "TgrntplugReportSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TstcFiltersReportSeed::DoExecute(params, vResult);
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TgrntplugReportSeed>(Name()); }
};

struct TgrntplugReport {
    const char* Name;
    const char* Caption;
    TvqReportClass (*Report)();
};

template <class TReport> TvqReportClass GrntplugReportOf() {
    return TvqReportClass::Of<TReport>();
}

const TgrntplugReport cGrntplugReports[] = {
    {"repgrntSerials", "سيريالات الضمانات", &GrntplugReportOf<TrepgrntSerials>},
    {"repgrntMatBalances", "ارصدة المواد", &GrntplugReportOf<TrepgrntMatBalances>},
    {"repPrintGurarantee", "طباعة السيريالات", &GrntplugReportOf<grntReports::TrepPrintGurarantee>},
};

void GrntplugReportSeeds(TSeedItems* vSeeds) {
    if (vSeeds->Find(cGrntplugReportsMenu) == nullptr) {
        auto* group = TSeedItem::Create<TSubMenuSeed>(vSeeds, cGrntplugReportsMenu, "تقارير الضمانات",
                                                      std::string(cGrntplugMenu), TSeedOptions{doSubMenu});
        group->SetIconName("Reports");
    }
    for (const TgrntplugReport& report : cGrntplugReports) {
        if (vSeeds->Find(report.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TgrntplugReportSeed>(vSeeds, report.Name, report.Report());
        seed->SetCaption(report.Caption);
        seed->SetParent(cGrntplugReportsMenu);
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }
}

void GrntplugSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(cGrntplugMenu) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, cGrntplugMenu, "الضمانات", std::string(), TSeedOptions{doSubMenu});
    if (vSeeds->Find(cGrntplugKindsSeed) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, cGrntplugKindsSeed,
                                                           TprmFormSeed::FormClassOf<TgrntplugKindsForm>());
        seed->SetCaption("انواع مستندات الضمانات");
        seed->SetParent(cGrntplugMenu);
        seed->SetSecurityLevel(slAdmin);
    }
    grntplugBills::RegisterSeed(vSeeds, cGrntplugMenu);
    GrntplugReportSeeds(vSeeds);
}

// The guarantees' agent as the client's session makes it.
class TgrntplugAgent : public TgrntAgent {
public:
    using TgrntAgent::TgrntAgent;
    static void InitSeeds(TSeedItems* vSeeds) {
        TgrntAgent::InitSeeds(vSeeds);
        GrntplugSeeds(vSeeds);
    }
};

struct TgrntplugRegistrar {
    TgrntplugRegistrar() {
        grntClasses::RegisterGrntKinds();
        grntReports::RegisterReportForms();
        RegisterAgents<TgrntplugAgent>("TgrntAgent");
        if (vqClasses::repForms()->FindForm("repgrntSerials") == nullptr)
            vqClasses::RegisterReportForm<TgrntplugSerialsForm>("repgrntSerials");
        if (vqClasses::repForms()->FindForm("repPrintGurarantee") == nullptr)
            vqClasses::RegisterReportForm<TgrntplugSerialsForm>("repPrintGurarantee");
    }
} grntplugRegistrar;

} // namespace
