// More parameter forms of the accounting reports.

#include "modules/accounting/plugin/AccParamForms.h"

#include "core/model/vqeFilterIDs.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <initializer_list>

namespace {

// Constructing this namespace-scope object registers the forms during static initialization, when
// the module is loaded. The order against other units' globals is not defined by the language, so
// the report form list reached through repForms() has to be usable that early.
struct TAccParamFormsRegistrar {
    TAccParamFormsRegistrar() { AccParamForms::RegisterReportForms(); }
} gAccParamFormsRegistrar;

// One form class can serve several report names. Each name is looked up on its own, so if
// "repItmMovement" is already taken, "repItmMovementHorizontal" is still registered, and calling
// this a second time adds nothing.
template <class TForm> void apfRegister(std::initializer_list<const char*> vNames) {
    for (const char* name : vNames)
        if (vqClasses::repForms()->FindForm(std::string(name)) == nullptr)
            vqClasses::RegisterReportForm<TForm>(std::string(name));
}

// Edits hand over Int64 ids and the parameter takes an Integer, so the value is narrowed here; ids
// and tags have to fit an Integer. The item GetParam returns is used at once, without a null
// check, in this and the next two helpers.
void apfInt(IMiscParams& vParams, const char* vName, Int64 vValue) {
    vParams.GetParam(vName)->SetAsInteger(static_cast<Integer>(vValue));
}

void apfBool(IMiscParams& vParams, const char* vName, const TprmCheckBox& vCheck) {
    vParams.GetParam(vName)->SetAsBoolean(vCheck.Checked());
}

void apfDate(IMiscParams& vParams, const char* vName, const TprmDateEdit& vEdit) {
    vParams.GetParam(vName)->SetAsDateTime(vEdit.AsDate());
}

} // namespace

namespace AccParamForms {

// A new form of this unit needs its line here, under the exact report name, or the report will not
// find it. Running this from the static registrar and again from a caller is harmless, because
// names already present are skipped.
void RegisterReportForms() {
    // The plug-in and the tests that link its units register into one list.
    apfRegister<TrepItmMovementForm>({"repItmMovement", "repItmMovementHorizontal"});
    apfRegister<TrepAccBalanceSplitForm>({"repAccBalanceSplit"});
    apfRegister<TrepCurExchangesForm>({"repCurExchanges"});
    apfRegister<TrepAccProcsForm>({"repAccProcs"});
    apfRegister<TrepAccPointsForm>({"repAccPoints"});
    apfRegister<TrepPaymentsForm>({"repPayments"});
    apfRegister<TrepAccTreeForm>({"repAccTree"});
}

} // namespace AccParamForms

// ---------------------------------------------------------------- the movement analyses

TrepItmMovementForm::TrepItmMovementForm() : TAccFiltersReportForm("repItmMovementForm", "تحليل حركات السندات") {
    // The rows follow the order of these calls, below the account filters of the base. The same
    // form, with the same name and parameters, opens for both movement reports, so an edit added
    // here shows up in both.
    Place(AccDepthEdit, "AccDepthEdit", "مستوى الحساب");
    Place(SbaDepthEdit, "SbaDepthEdit", "مستوى الثانوي");
    Place(DaysEdit, "DaysEdit", "الايام");
    Place(PeriodBox, "PeriodBox", "الفترة");
    // Each box gets its items here in the constructor; what the report receives later is the
    // selected item's tag and not its caption, so captions can be translated freely.
    PeriodBox.RebuildItems();
    Place(AccSortBox, "AccSortBox", "ترتيب الحسابات");
    AccSortBox.RebuildItems();
    PlaceCheck(ShowZeroChk, "ShowZeroChk", "اظهار المرصدة", true);
    PlaceCheck(ShowDebitChk, "ShowDebitChk", "اظهار المدينة", true);
    PlaceCheck(ShowCreditChk, "ShowCreditChk", "اظهار الدائنة", true);
    Finish();
}

// The edits are members of this class and are destroyed as soon as this body ends, before the base
// destructor starts. The teardown call and the release of the rows therefore happen here, while
// the edits still exist; the other forms below do the same for the same reason.
TrepItmMovementForm::~TrepItmMovementForm() {
    BeforeDestruction();
    ReleaseRows();
}

// The base writes the account filters first, then this form adds its own. The strings are the
// names the reports read, and they need not match the edits: the sort box is sent as "AccSortID".
void TrepItmMovementForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    apfInt(*vParams, "AccDepth", AccDepthEdit.AsInteger());
    apfInt(*vParams, "SbaDepth", SbaDepthEdit.AsInteger());
    apfInt(*vParams, "Days", DaysEdit.AsInteger());
    apfInt(*vParams, "Period", PeriodBox.SelectedTag());
    apfInt(*vParams, "AccSortID", AccSortBox.SelectedTag());
    apfBool(*vParams, "ShowZero", ShowZeroChk);
    apfBool(*vParams, "ShowDebit", ShowDebitChk);
    apfBool(*vParams, "ShowCredit", ShowCreditChk);
}

// ---------------------------------------------------------------- the currency split

TrepAccBalanceSplitForm::TrepAccBalanceSplitForm()
    : TAccShowReportForm("repAccBalanceSplitForm", "فرز عملات الحسابات") {
    Place(AccLevelEdit, "AccLevelEdit", "مستوى الحساب");
    Place(ReportCurEdit, "ReportCurEdit", "عملة التقرير");
    PlaceShows(true, false, true);
    Finish();
}

TrepAccBalanceSplitForm::~TrepAccBalanceSplitForm() {
    BeforeDestruction();
    ReleaseRows();
}

// Decides whether the report may run, and collects the currencies on the way. The base is asked
// first, so no currency dialog appears for an action it refuses; designing needs no currencies and
// passes straight through.
bool TrepAccBalanceSplitForm::DoAcceptReportAction(TReportAction vAction) {
    if (!TAccShowReportForm::DoAcceptReportAction(vAction)) return false;
    if (vAction == raDesign) return true;
    // The breakdown's choice of currencies: the columns to split by.
    TvqeFilterIDsInfo info = TrepAccBalanceCompareForm::BreakdownInfo(4);
    // The selector is a replaceable callback and is tested before it is called. Four cases stop
    // the run: no selector installed, a selector answering false, a result of blanks only, and
    // "{}", the empty set.
    const AccReportForms::TSelectFilterIDs& select = AccReportForms::SelectFilterIDs();
    if (!select || !select(info) || rtl::Trim(info.ResultItems).empty() || info.ResultItems == "{}") return false;
    // Reached only with a usable choice, so a refused or cancelled dialog leaves the previous FIDs
    // as they were. The form may have no parameters yet, hence the test before "_IDs" is written.
    FIDs = info.ResultItems;
    if (Params()) Params()->GetParam("_IDs")->SetAsString(FIDs);
    return true;
}

// Sends the currencies kept in FIDs by the last accepted DoAcceptReportAction; until one has been
// accepted, FIDs is empty.
void TrepAccBalanceSplitForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccShowReportForm::DoGatherReportParams(vParams);
    apfInt(*vParams, "AccLevel", AccLevelEdit.AsInteger());
    apfInt(*vParams, "ReportCur", ReportCurEdit.Data());
    // Has to stay equal to the number given to BreakdownInfo in DoAcceptReportAction, since the
    // ids sent next to it were chosen for that breakdown.
    apfInt(*vParams, "FilterID", 4);
    vParams->GetParam("IDs")->SetAsString(FIDs);
}

// ---------------------------------------------------------------- the currency exchanges

TrepCurExchangesForm::TrepCurExchangesForm() : TAccFiltersReportForm("repCurExchangesForm", "صرف العملات") {
    Place(CexgBuyCurEdit, "CexgBuyCurEdit", "عمله الشراء");
    Place(CexgSaleCurEdit, "CexgSaleCurEdit", "عمله البيع");
    Place(FromDateEdit, "FromDateEdit", "من تاريخ");
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    Finish();
}

TrepCurExchangesForm::~TrepCurExchangesForm() {
    BeforeDestruction();
    ReleaseRows();
}

// Bought and sold currency are separate filters, so either can be set without the other. The dates
// are sent as entered; the two are not compared here.
void TrepCurExchangesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    apfInt(*vParams, "CexgBuyCur", CexgBuyCurEdit.Data());
    apfInt(*vParams, "CexgSaleCur", CexgSaleCurEdit.Data());
    apfDate(*vParams, "FromDate", FromDateEdit);
    apfDate(*vParams, "ToDate", ToDateEdit);
}

// ---------------------------------------------------------------- the reconciliations

TrepAccProcsForm::TrepAccProcsForm() : TAccFiltersReportForm("repAccProcsForm", "المطابقات") {
    Place(BranchEdit, "BranchEdit", "الفرع");
    Place(FromDateEdit, "FromDateEdit", "من تاريخ");
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    // The two boxes that show matched and unmatched accounts are given true, while the one that
    // narrows the report to the last reconciliation is given false.
    PlaceCheck(ShowMatchedChk, "ShowMatchedChk", "اظهار المطابقة", true);
    PlaceCheck(ShowNotMatchedChk, "ShowNotMatchedChk", "اظهار غير المطابقة", true);
    PlaceCheck(ShowLastProcChk, "ShowLastProcChk", "فقط اخر مطابقه", false);
    Finish();
}

TrepAccProcsForm::~TrepAccProcsForm() {
    BeforeDestruction();
    ReleaseRows();
}

// The three flags are sent independently and always, ticked or not; how they combine is left to
// the report.
void TrepAccProcsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    apfInt(*vParams, "Branch", BranchEdit.Data());
    apfDate(*vParams, "FromDate", FromDateEdit);
    apfDate(*vParams, "ToDate", ToDateEdit);
    apfBool(*vParams, "ShowMatched", ShowMatchedChk);
    apfBool(*vParams, "ShowNotMatched", ShowNotMatchedChk);
    apfBool(*vParams, "ShowLastProc", ShowLastProcChk);
}

// ---------------------------------------------------------------- the loyalty points

TrepAccPointsForm::TrepAccPointsForm() : TAccFiltersReportForm("repAccPointsForm", "النقاط") {
    Place(FromDateEdit, "FromDateEdit", "من تاريخ");
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    Finish();
}

TrepAccPointsForm::~TrepAccPointsForm() {
    BeforeDestruction();
    ReleaseRows();
}

// Adds only the period to the base's account filters, under the same two names the exchanges and
// the reconciliations use.
void TrepAccPointsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    apfDate(*vParams, "FromDate", FromDateEdit);
    apfDate(*vParams, "ToDate", ToDateEdit);
}

// ---------------------------------------------------------------- the payments

TrepPaymentsForm::TrepPaymentsForm() : TAccFiltersReportForm("repPaymentsForm", "الاشعارات") {
    Place(AccMoveEdit, "AccMoveEdit", "حساب الحركه");
    Place(VouHoldBox, "VouHoldBox", "اظهار");
    VouHoldBox.RebuildItems();
    Finish();
}

TrepPaymentsForm::~TrepPaymentsForm() {
    BeforeDestruction();
    ReleaseRows();
}

// "AccMove" is a second account, sent beside the account filter of the base and not in its place.
void TrepPaymentsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    apfInt(*vParams, "AccMove", AccMoveEdit.Data());
    apfInt(*vParams, "VouHold", VouHoldBox.SelectedTag());
}

// ---------------------------------------------------------------- the chart of accounts

TrepAccTreeForm::TrepAccTreeForm() : TAccFiltersReportForm("repAccTreeForm", "دليل الحسابات") {
    PlaceCheck(IsContactChk, "IsContactChk", "جهه اتصال", false);
    Place(DepartmentEdit, "DepartmentEdit", "القسم");
    Finish();
}

TrepAccTreeForm::~TrepAccTreeForm() {
    BeforeDestruction();
    ReleaseRows();
}

// "IsContact" is sent as false when unticked, not left out, so the report finds the parameter in
// every run.
void TrepAccTreeForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    apfBool(*vParams, "IsContact", IsContactChk);
    apfInt(*vParams, "Department", DepartmentEdit.Data());
}
