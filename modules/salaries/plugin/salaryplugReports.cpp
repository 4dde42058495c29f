/*
 * Registers the salaries reports from one table of names, captions and seed factories, and builds
 * the parameters' form they share. RegisterSeeds puts a seed for each row on the reports menu, and
 * RegisterForms binds the form class to the same row names, so a row's name links its seed to its
 * form. Executing a seed marks the parameters to use the shipped design before the base seed runs.
 * The form then adds its period and released-employees choice whenever the parameters are
 * gathered.
 */
#include "modules/salaries/plugin/salaryplugReports.h"

#include "modules/salaries/plugin/salSeeds.h"
#include "modules/salaries/salClasses.h"
#include "modules/salaries/salReports.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/model/vqeReports.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <memory>
#include <string>

namespace {

// A salaries report's seed of the filters of TBase: its report takes the
// design shipped beside the program while the firm has stored none.
template <class TBase> class TsalaryplugReportSeed : public TBase {
public:
    using TBase::TBase;

protected:
    // A null vParams is replaced by a new set; otherwise the flag is written into the caller's own
    // object, which stays marked after the call. It must be set before the base runs, since the
    // base works from these parameters.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TsalDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TBase::DoExecute(params, vResult);
    }
    // Yields the wrapped type again, so an instance made this way keeps the DoExecute above. Only
    // the name is passed on, not the report class.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TsalaryplugReportSeed>(this->Name()); }
};

// One row of the table. Create is a plain function pointer, so rows built from different seed and
// report types fit in one array.
struct TsalaryplugReport {
    const char* Name;
    const char* Caption;
    TSeedItem* (*Create)(TSeedItems* vSeeds, const char* vName);
};

// Folds two types into the one signature the table stores: the "repEmployees" row creates a
// TsalaryplugReportSeed<TEmpFiltersReportSeed> that carries TrepEmployees.
template <class TSeed, class TReport> TSeedItem* SalaryplugSeedOf(TSeedItems* vSeeds, const char* vName) {
    return TSeedItem::Create<TsalaryplugReportSeed<TSeed>>(vSeeds, vName, TvqReportClass::Of<TReport>());
}

// Seeds are created in row order. Names must be unique, because both registrations skip a name
// they already find.
const TsalaryplugReport cSalaryplugReports[] = {
    {"repEmployees", "الموظفون", &SalaryplugSeedOf<TEmpFiltersReportSeed, TrepEmployees>},
    {"repClockAttends", "حركات الحضور", &SalaryplugSeedOf<TEmpDateFiltersReportSeed, TrepClockAttends>},
    {"repEmpAttendEntires", "دوام الموظفين اليومي", &SalaryplugSeedOf<TEmpDateFiltersReportSeed, TrepEmpAttendEntires>},
    {"repEmpAttends", "ملخص دوام الموظفين", &SalaryplugSeedOf<TEmpDateFiltersReportSeed, TrepEmpAttends>},
    {"repEmpFurloughs", "اجازات الموظفين", &SalaryplugSeedOf<TEmpFurloughsFiltersReportSeed, TrepEmpFurloughs>},
    {"repEmpIncidents", "تقرير مؤثرات الرواتب", &SalaryplugSeedOf<TEmpIncidentsFiltersReportSeed, TrepEmpIncidents>},
    // The payroll kind's report; the annex filter keeps the lines with an amount of it.
    {"repPayrolls", "مسيرات الرواتب", &SalaryplugSeedOf<TEmpIncidentsFiltersReportSeed, TrepPayrolls>},
    {"repEmpContracts", "تقرير عقود الموظفين", &SalaryplugSeedOf<TEmpFiltersReportSeed, TrepEmpContracts>},
};

} // namespace

// ---- the parameters' form --------------------------------------------------------------------

TsalaryplugReportForm::TsalaryplugReportForm() {
    SetName("salaryplugReportForm");
    // The direction has to be set before the mirroring at the end, which tests it.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 0);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 0);
    vqaPlace::Labelled(HideReleasedChk, this, "HideReleasedChk", nullptr,
                       prmLangs::_("اخفاء الموظفين المنتهية خدمتهم").c_str(), 0, 1);
    // Room below for the rows of the seed's filters.
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  vqaPlace::FirstTop + vqaPlace::RowHeight * 8);
    // Right to left the columns trade places.
    if (BiDiMode() == bdRightToLeft)
        for (TControl* control : {static_cast<TControl*>(&FromDateEdit), static_cast<TControl*>(&ToDateEdit),
                                  static_cast<TControl*>(&HideReleasedChk)}) {
            control->SetBiDiMode(bdRightToLeft);
            // Mirrors within the client width, so the client size must be final by now: with a
            // width of 500, a control at 20 that is 100 wide moves to 380.
            control->SetBounds(ClientWidth() - control->Left() - control->Width(), control->Top(), control->Width(),
                               control->Height());
        }
}

// The controls are members and die before the base destructor runs, so they are detached here
// while form and controls both still exist.
TsalaryplugReportForm::~TsalaryplugReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&FromDateEdit, &ToDateEdit, &HideReleasedChk});
}

// The base goes first, so that the grid's width can be read afterwards. The shift is relative:
// with a grid 240 wide, a control at 380 moves to 620, and a second call would move it again.
void TsalaryplugReportForm::DoCreateFiltersGrid(IvqeReportFiltersGrid* vGrid) {
    TsalReportForm::DoCreateFiltersGrid(vGrid);
    if (vGrid == nullptr || vGrid->Control() == nullptr || !UseRightToLeftAlignment()) return;
    const Integer width = vGrid->Control()->Width();
    for (TControl* control : {static_cast<TControl*>(&FromDateEdit), static_cast<TControl*>(&ToDateEdit),
                              static_cast<TControl*>(&HideReleasedChk)})
        control->SetBounds(control->Left() + width, control->Top(), control->Width(), control->Height());
}

// Written after the base, so these three values win over any it stored under the same names.
void TsalaryplugReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TsalReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    vParams->GetParam("HideReleased")->SetAsBoolean(HideReleasedChk.Checked());
}

// ---- the seeds ------------------------------------------------------------------------------------

void salaryplugReports::RegisterSeeds(TSeedItems* vSeeds, const char* vParent) {
    if (vSeeds == nullptr) return;
    // An existing group is kept as it is, and vParent is then ignored. When the group is missing,
    // vParent must not be null, as a std::string is built from it.
    if (vSeeds->Find(ReportsMenu) == nullptr) {
        auto* group = TSeedItem::Create<TSubMenuSeed>(vSeeds, ReportsMenu, "تقارير الرواتب", std::string(vParent),
                                                      TSeedOptions{doSubMenu});
        group->SetIconName("Reports");
    }
    for (const TsalaryplugReport& report : cSalaryplugReports) {
        // Makes a repeated call harmless: a seed already present keeps its caption, parent and
        // privilege.
        if (vSeeds->Find(report.Name) != nullptr) continue;
        TSeedItem* seed = report.Create(vSeeds, report.Name);
        seed->SetCaption(report.Caption);
        seed->SetParent(ReportsMenu);
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }
}

// Every report gets the same form class under its own name; a name that already has a form keeps
// it.
void salaryplugReports::RegisterForms() {
    for (const TsalaryplugReport& report : cSalaryplugReports)
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr)
            vqClasses::RegisterReportForm<TsalaryplugReportForm>(report.Name);
}
