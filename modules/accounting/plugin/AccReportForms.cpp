// The accounting reports' parameter forms.

#include "modules/accounting/plugin/AccReportForms.h"
#include "modules/accounting/reports/vqaReports.h"

#include "core/screens/vqeFilterIDsForms.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <cctype>
#include <initializer_list>

namespace {

// Builds the accounting reports' parameter forms and turns what the user picks into named report
// parameters. Static initialisation registers the form classes under their report names. A
// constructor stacks its controls as rows in FRows, account filters first, and ends with Finish,
// which sizes and mirrors the form; forms whose rows depend on the seed's Tag lay them out again
// in DoParamsUpdated. On a run, DoAcceptReportAction may refuse, and DoGatherReportParams fills
// the IMiscParams from the base class down to the concrete form. The destructors detach the rows
// before the controls, which are plain members, are destroyed.
constexpr Integer cArfFormWidth = TAccFiltersReportForm::FormWidth;
constexpr Integer cArfLabelWidth = TAccFiltersReportForm::LabelWidth;
constexpr Integer cArfFirstTop = 12;
// Row n starts at 12 + 30 * n. PlaceRow makes a control 24 high, which leaves a gap of 6 between
// rows.
constexpr Integer cArfRowHeight = 30;

using prmLangs::_;

// The constructor of this global does the registering during static initialisation, so no caller
// has to ask for it.
struct TAccReportFormsRegistrar {
    TAccReportFormsRegistrar() { AccReportForms::RegisterReportForms(); }
} gAccReportFormsRegistrar;

// The first registration of a name wins: a name already in the list is skipped, so running this
// again changes nothing.
template <class TForm> void arfRegister(std::initializer_list<const char*> vNames) {
    for (const char* name : vNames)
        if (vqClasses::repForms()->FindForm(std::string(name)) == nullptr)
            vqClasses::RegisterReportForm<TForm>(std::string(name));
}

// Takes Int64 because the edits' Data() and the boxes' SelectedTag() are passed straight in; the
// value is narrowed to Integer here, in one place.
void arfInt(IMiscParams& vParams, const char* vName, Int64 vValue) {
    vParams.GetParam(vName)->SetAsInteger(static_cast<Integer>(vValue));
}

void arfBool(IMiscParams& vParams, const char* vName, const TprmCheckBox& vCheck) {
    vParams.GetParam(vName)->SetAsBoolean(vCheck.Checked());
}

// The seed's Tag: 0 without a seed.
Int64 arfSeedTag(TprmForm& vForm) {
    // A form opened without a seed behaves like one of Tag 0: the trial balance shows its level
    // and final-account filters, and the voucher lines hide "from the last reconciliation".
    TSeedItem* seed = vForm.SeedItem();
    return seed != nullptr ? seed->Tag() : 0;
}

} // namespace

namespace AccReportForms {

// Several names may share one form class. The class does not look at the name it was opened under:
// the trial balance and the voucher lines tell their variants apart by the seed's Tag, in
// DoParamsUpdated.
void RegisterReportForms() {
    // The plug-in and the tests that link its units register into one list.
    arfRegister<TrepAccBalancesForm>({"repAccBalances", "repAccCurBalances"});
    arfRegister<TrepSbaBalancesForm>({"repSbaBalances", "repSbaAccBalances"});
    arfRegister<TrepAccBalanceCompareForm>({"repAccBalanceCompare"});
    arfRegister<TrepVouItemsForm>({"repVouItems", "repAccVouItems", "repVouPrint"});
    arfRegister<TrepVouHoldsForm>({"repVouHolds"});
    arfRegister<TrepAccEntiersForm>({"repAccEntire"});
    arfRegister<TrepAccLedgerForm>({"repAccLedger"});
    arfRegister<TrepAccDrawAgesForm>({"repAccDrawAges"});
    arfRegister<TrepAccDebtAgesForm>({"repAccDebtAges"});
}

// Rebuilds the text from the digits it read instead of cutting it out, so nothing but digits and
// one dash can come back. "12-20 abc" gives "12-20", "12-abc" gives "12-", "12 - 20" gives "12"
// because the space ends the reading before the dash, and "-" or "abc" gives "". The two ends are
// not compared: "20-12" comes back as typed.
std::string IDsRange(std::string_view vText) {
    size_t i = 0;
    while (i < vText.size() && vText[i] == ' ')
        ++i;
    // Reads from the shared position i and leaves it on the first character not taken, so the
    // calls must follow the order of the text. It takes at most 18 digits, which keeps the number
    // within a signed 64-bit integer; a 19th digit ends the reading and, not being a dash, ends
    // the parse too.
    const auto digits = [&] {
        const size_t start = i;
        // The cast matters: isdigit is undefined for negative values, and the bytes of non-ASCII
        // text may be negative as plain char.
        while (i < vText.size() && std::isdigit(static_cast<unsigned char>(vText[i])) != 0 && i - start < 18)
            ++i;
        return std::string(vText.substr(start, i - start));
    };
    const std::string from = digits();
    std::string to;
    bool dash = false;
    if (i < vText.size() && vText[i] == '-') {
        dash = true;
        ++i;
        to = digits();
    }
    // A lone dash, or text that starts with neither a digit nor a dash, means no restriction. From
    // here on at least one end has digits.
    if (from.empty() && to.empty()) return {};
    // Without a dash the second number was never read, so a single serial goes back without one.
    if (!dash) return from;
    return from + "-" + to;
}

// Returns a reference to one function-local static, so assigning to the result replaces the dialog
// for later calls in the whole process until it is assigned again.
TSelectFilterIDs& SelectFilterIDs() {
    static TSelectFilterIDs select = [](TvqeFilterIDsInfo& vInfo) { return DoSelectFilterIDs(vInfo); };
    return select;
}

} // namespace AccReportForms

// ---------------------------------------------------------------- the shared rows

TAccFiltersReportForm::TAccFiltersReportForm(const char* vName, std::string_view vCaption, bool vAccounts)
    : FAccounts(vAccounts) {
    SetName(vName);
    SetCaption(_(std::string(vCaption)));
    // Taken over before any row is placed, because Finish mirrors the form by this mode. Without
    // an Application the form keeps its own mode.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The height of 100 is only provisional; Finish sets the real one from the number of rows.
    SetClientSize(cArfFormWidth, 100);
    // Without the account filters the derived form's first control takes row 0.
    if (!vAccounts) return;
    Place(AccEdit, "AccEdit", "الحساب");
    Place(RgnEdit, "RgnEdit", "المنطقة");
    Place(AcgEdit, "AcgEdit", "مجموعة الحساب");
    Place(AccDealerEdit, "AccDealerEdit", "موزع الحساب");
}

TAccFiltersReportForm::~TAccFiltersReportForm() {
    BeforeDestruction();
    ReleaseRows();
}

// FRows holds plain pointers to controls that are members of the derived forms. Those members die
// right after the derived destructor's body, while the form they sit on lives on until the base is
// destroyed, so each destructor has to detach them itself. Clearing the list makes the later calls
// from the base destructors do nothing, rather than touch dead controls.
void TAccFiltersReportForm::ReleaseRows() {
    for (TControl* control : FRows)
        control->SetParent(nullptr);
    FRows.clear();
}

// The row number is the count of rows before this one is added, so the order of the Place calls is
// the order on screen: the first control lands at 12, the fifth at 12 + 30 * 4 = 132. The control
// is not owned.
void TAccFiltersReportForm::PlaceRow(TControl& vControl, Integer vLeft, Integer vWidth) {
    vControl.SetBounds(vLeft, cArfFirstTop + cArfRowHeight * static_cast<Integer>(FRows.size()), vWidth, 24);
    FRows.push_back(&vControl);
}

void TAccFiltersReportForm::PlaceCheck(TprmCheckBox& vCheck, const char* vName, const char* vCaption, bool vChecked) {
    vCheck.SetName(vName);
    vCheck.SetParent(this);
    vCheck.SetCaption(_(vCaption));
    vCheck.SetChecked(vChecked);
    // Lines the box up with the edits rather than their labels: left 8 + 130 + 4 = 142, width 460
    // - 16 - 130 - 4 = 310. The right edge is 452, the same as that of a row laid by Place (8 +
    // 444).
    PlaceRow(vCheck, 8 + cArfLabelWidth + 4, cArfFormWidth - 16 - cArfLabelWidth - 4);
}

// Moves rows only vertically. Left and width are read back from each control, and the form's width
// from ClientWidth, so the mirroring done by Finish and any widening by the filters grid survive.
// A hidden row takes no slot and keeps its old bounds until it is shown and laid out again.
void TAccFiltersReportForm::Relayout() {
    Integer row = 0;
    for (TControl* control : FRows) {
        if (!control->Visible()) continue;
        control->SetBounds(control->Left(), cArfFirstTop + cArfRowHeight * row++, control->Width(), control->Height());
    }
    SetClientSize(ClientWidth(), cArfFirstTop + cArfRowHeight * row + 8);
}

// Call it once the last row is placed: the height counts the rows in FRows, hidden ones included,
// and a row added later would miss both the height and the mirroring. A form with hidden rows
// calls Relayout afterwards to close the gaps.
void TAccFiltersReportForm::Finish() {
    SetClientSize(cArfFormWidth, cArfFirstTop + cArfRowHeight * static_cast<Integer>(FRows.size()) + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TAccFiltersReportForm::DoParamsChanged() {
    // The rows keep to the reading side while the filters grid widens the
    // form on the other one (the side strip is in place by now).
    const TAnchorKind side = UseRightToLeftAlignment() ? akRight : akLeft;
    for (TControl* control : FRows)
        control->SetAnchors(TAnchors{akTop, side});
    // Comes last so that the anchors already hold when the base call changes the form's width.
    TvqaReportForm::DoParamsChanged();
}

void TAccFiltersReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaReportForm::DoGatherReportParams(vParams);
    // What the form runs takes the report's shipped design while the firm has stored none.
    vParams->GetParam(TvqaDesignProfiler::UseShippedParam)->SetAsBoolean(true);
    // A form built without the account filters never placed these edits, so their parameters are
    // left alone instead of being sent as 0.
    if (!FAccounts) return;
    arfInt(*vParams, "Account", AccEdit.Data());
    arfInt(*vParams, "AccRegion", RgnEdit.Data());
    arfInt(*vParams, "AccGroup", AcgEdit.Data());
    arfInt(*vParams, "AccDealer", AccDealerEdit.Data());
}

// ---------------------------------------------------------------- the show choices

TAccShowReportForm::~TAccShowReportForm() {
    BeforeDestruction();
    ReleaseRows();
}

// Remembers which optional boxes were placed, because DoGatherReportParams sends only those. Call
// it between the Place calls, wherever the boxes should stand among the form's rows.
void TAccShowReportForm::PlaceShows(bool vEmptyChecked, bool vHasBalance, bool vByType) {
    FHasBalance = vHasBalance;
    FByType = vByType;
    PlaceCheck(ShowBooksChk, "ShowBooksChk", "اظهار الدفاتر", false);
    PlaceCheck(ShowEmptyChk, "ShowEmptyChk", "اظهار الفارغة", vEmptyChecked);
    PlaceCheck(ShowZeroChk, "ShowZeroChk", "اظهار المرصدة", true);
    PlaceCheck(ShowDebitChk, "ShowDebitChk", "اظهار المدينة", true);
    PlaceCheck(ShowCreditChk, "ShowCreditChk", "اظهار الدائنة", true);
    if (vHasBalance) PlaceCheck(ShowHasBalanceChk, "ShowHasBalanceChk", "اظهار له رصيد حالي", true);
    if (vByType) PlaceCheck(BalanceByTypeChk, "BalanceByTypeChk", "الرصيد يتبع نوع الحساب", false);
}

void TAccShowReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    arfBool(*vParams, "ShowBooks", ShowBooksChk);
    arfBool(*vParams, "ShowEmpty", ShowEmptyChk);
    arfBool(*vParams, "ShowZero", ShowZeroChk);
    arfBool(*vParams, "ShowDebit", ShowDebitChk);
    arfBool(*vParams, "ShowCredit", ShowCreditChk);
    // A box that was not placed sends no parameter at all, which is not the same as sending false.
    if (FHasBalance) arfBool(*vParams, "ShowHasBalance", ShowHasBalanceChk);
    if (FByType) arfBool(*vParams, "BalanceByType", BalanceByTypeChk);
}

// ---------------------------------------------------------------- the trial balance

TrepAccBalancesForm::TrepAccBalancesForm() : TAccShowReportForm("repAccBalancesForm", "ميزان المراجعة") {
    Place(AccLevelEdit, "AccLevelEdit", "مستوى الحساب");
    Place(AccFinalsEdit, "AccFinalsEdit", "الحساب الختامي");
    Place(ReportCurEdit, "ReportCurEdit", "عملة التقرير");
    // Starts out as the Tag 0 variant; DoParamsUpdated swaps the filters once the seed is known.
    ReportCurEdit.SetVisible(false);
    PlaceShows(false, true, true);
    // Finish first, on all 14 rows (12 + 30 * 14 + 8 = 440 high), so that the hidden currency row
    // is mirrored too. Relayout then closes its gap: 13 rows, 410 high.
    Finish();
    Relayout();
}

TrepAccBalancesForm::~TrepAccBalancesForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepAccBalancesForm::DoParamsUpdated() {
    TAccShowReportForm::DoParamsUpdated();
    // The two sets of filters exclude each other. A non-zero Tag leaves 12 visible rows, so
    // Relayout brings the height to 12 + 30 * 12 + 8 = 380.
    const bool plain = arfSeedTag(*this) == 0;
    AccLevelEdit.SetVisible(plain);
    AccFinalsEdit.SetVisible(plain);
    ReportCurEdit.SetVisible(!plain);
    Relayout();
}

void TrepAccBalancesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccShowReportForm::DoGatherReportParams(vParams);
    // A hidden filter sends nothing of what it may still hold.
    arfInt(*vParams, "AccLevel", AccLevelEdit.Visible() ? AccLevelEdit.AsInteger() : 0);
    // Visibility stands for the report variant here, so DoParamsUpdated must have run for this
    // seed before the parameters are gathered.
    arfInt(*vParams, "AccFinal", AccFinalsEdit.Visible() ? AccFinalsEdit.Data() : 0);
    arfInt(*vParams, "ReportCur", ReportCurEdit.Visible() ? ReportCurEdit.Data() : 0);
}

// ---------------------------------------------------------------- the sub-account balances

TrepSbaBalancesForm::TrepSbaBalancesForm() : TAccShowReportForm("repSbaBalancesForm", "ارصده الحسابات الثانويه") {
    // The account type choice is left out, so this form sends no "BalanceByType".
    PlaceShows(false, true, false);
    Place(AccDscEdit, "AccDscEdit", "واصفه الحساب");
    Place(ReportCurEdit, "ReportCurEdit", "عملة التقرير");
    Finish();
}

TrepSbaBalancesForm::~TrepSbaBalancesForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepSbaBalancesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccShowReportForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "AccDsc", AccDscEdit.Data());
    arfInt(*vParams, "ReportCur", ReportCurEdit.Data());
}

// ---------------------------------------------------------------- the balance breakdown

void TvqaBreakdownBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    // The last argument is the item's tag, sent as "FilterID" and switched on in BreakdownInfo. It
    // is not the position in the list: the third item, Currencies, carries 4 and the last,
    // Muniments, carries 0. Items may be reordered freely, but a changed tag must be changed in
    // BreakdownInfo as well.
    Items()->Add(_("accounts->Branches"), "", 1);
    Items()->Add(_("accounts->Dealers"), "", 2);
    Items()->Add(_("accounts->Currencies"), "", 4);
    Items()->Add(_("accounts->SubAccounts"), "", 3);
    Items()->Add(_("accounts->Muniments"), "", 0);
    // Preselects the first item, Branches, whose tag is 1.
    SetItemIndex(0);
}

TrepAccBalanceCompareForm::TrepAccBalanceCompareForm()
    : TAccShowReportForm("repAccBalanceCompareForm", "فرز ارصدة الحسابات") {
    Place(AccLevelEdit, "AccLevelEdit", "مستوى الحساب");
    PlaceShows(true, false, true);
    PlaceCheck(ShowDebitCreditChk, "ShowDebitCreditChk", "اظهار الدائن و المدين", false);
    Place(FilterBox, "FilterBox", "فرز");
    FilterBox.RebuildItems();
    Finish();
}

TrepAccBalanceCompareForm::~TrepAccBalanceCompareForm() {
    BeforeDestruction();
    ReleaseRows();
}

// Maps a tag of TvqaBreakdownBox to the table and columns the id dialog reads. Only the branches
// and the sub-accounts name a parent and a department column.
TvqeFilterIDsInfo TrepAccBalanceCompareForm::BreakdownInfo(Integer vFilterID) {
    TvqeFilterIDsInfo info;
    switch (vFilterID) {
    case 0:
        MakeFilterIDsInfo(info, "Muniments", "MunID", "MunName", "", false);
        break;
    case 1:
        MakeFilterIDsInfo(info, "Branches", "ElmID", "ElmName", "ElmParent", false);
        info.DepartmentFld = "ElmDepartment";
        break;
    case 2:
        MakeFilterIDsInfo(info, "Accounts", "ElmID", "ElmName", "", false);
        // Dealers have no table of their own: they are the rows of "Accounts" flagged as dealers,
        // and without this condition the dialog would offer every account.
        info.Where = TSQLText("\"AccIsDealer\" = true");
        break;
    case 3:
        MakeFilterIDsInfo(info, "SubAccounts", "ElmID", "ElmName", "ElmParent", false);
        info.DepartmentFld = "ElmDepartment";
        break;
    // Reached by tag 4, and also by any value the box does not offer.
    default:
        MakeFilterIDsInfo(info, "Currencies", "CurID", "CurName", "", false);
        break;
    }
    // The group manager's mode.
    info.ResultName = "-";
    return info;
}

// The base class decides first, so the dialog does not open for an action that is refused anyway.
// Designing needs no data and passes without asking for ids.
bool TrepAccBalanceCompareForm::DoAcceptReportAction(TReportAction vAction) {
    if (!TAccShowReportForm::DoAcceptReportAction(vAction)) return false;
    if (vAction == raDesign) return true;
    TvqeFilterIDsInfo info = BreakdownInfo(static_cast<Integer>(FilterBox.SelectedTag()));
    const AccReportForms::TSelectFilterIDs& select = AccReportForms::SelectFilterIDs();
    // Tested from left to right: no dialog set, dialog cancelled, blank result, or an empty set
    // written as "{}". Each refuses the run and leaves FIDs with the last accepted choice.
    if (!select || !select(info) || rtl::Trim(info.ResultItems).empty() || info.ResultItems == "{}") return false;
    // Kept in the form because DoGatherReportParams sends it as "IDs". The trimmed text above
    // serves the test only; the ids are stored as the dialog gave them.
    FIDs = info.ResultItems;
    if (Params()) Params()->GetParam("_IDs")->SetAsString(FIDs);
    return true;
}

void TrepAccBalanceCompareForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccShowReportForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "AccLevel", AccLevelEdit.AsInteger());
    arfBool(*vParams, "ShowDebitCredit", ShowDebitCreditChk);
    arfInt(*vParams, "FilterID", FilterBox.SelectedTag());
    // Empty until a choice has been accepted. Designing does not ask, so it sends the ids of the
    // last accepted run, if there was one.
    vParams->GetParam("IDs")->SetAsString(FIDs);
}

// ---------------------------------------------------------------- the voucher lines

TrepVouItemsForm::TrepVouItemsForm() : TAccFiltersReportForm("repVouItemsForm", "حركة السندات") {
    Place(VouHoldBox, "VouHoldBox", "اظهار");
    VouHoldBox.RebuildItems();
    Place(ReportCurEdit, "ReportCurEdit", "عملة التقرير");
    PlaceCheck(MunColorsChk, "MunColorsChk", "الوان المستندات", true);
    PlaceCheck(FromLastProcChk, "FromLastProcChk", "من اخر مطابقة", false);
    // This is the last row, so hiding or showing it moves no other one: 8 rows make the form 260
    // high, 7 make it 230.
    FromLastProcChk.SetVisible(false);
    Finish();
    Relayout();
}

TrepVouItemsForm::~TrepVouItemsForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepVouItemsForm::DoParamsUpdated() {
    TAccFiltersReportForm::DoParamsUpdated();
    FromLastProcChk.SetVisible(arfSeedTag(*this) == 100);
    Relayout();
}

void TrepVouItemsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "VouHold", VouHoldBox.SelectedTag());
    arfInt(*vParams, "ReportCur", ReportCurEdit.Data());
    arfBool(*vParams, "MunColors", MunColorsChk);
    // Unlike the optional boxes of the balance forms, this one is always sent, as false while it
    // is hidden, so a tick left on a hidden box has no effect.
    vParams->GetParam("FromLastProc")->SetAsBoolean(FromLastProcChk.Visible() && FromLastProcChk.Checked());
}

// ---------------------------------------------------------------- the held vouchers

TrepVouHoldsForm::TrepVouHoldsForm() : TAccFiltersReportForm("repVouHoldsForm", "المطابقات") {
    Place(BranchEdit, "BranchEdit", "الفرع");
    Place(FromDateEdit, "FromDateEdit", "من تاريخ");
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    Place(IDsEdit, "IDsEdit", "المتسلسل");
    Finish();
}

TrepVouHoldsForm::~TrepVouHoldsForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepVouHoldsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "Branch", BranchEdit.Data());
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    // Text that starts with neither a number nor a range is sent as "", the same as an empty edit;
    // the user gets no message about it.
    vParams->GetParam("IDs")->SetAsString(AccReportForms::IDsRange(IDsEdit.Text()));
}

// ---------------------------------------------------------------- the statement of account

TrepAccEntiersForm::TrepAccEntiersForm() : TAccFiltersReportForm("repAccEntiersForm", "كشف حساب تفصيلي") {
    Place(VouHoldBox, "VouHoldBox", "اظهار");
    VouHoldBox.RebuildItems();
    // Visible for every seed here, unlike the box of the same name in TrepVouItemsForm, so it is
    // sent just as it is ticked.
    PlaceCheck(FromLastProcChk, "FromLastProcChk", "من اخر مطابقة", false);
    PlaceCheck(PriorBalanceChk, "PriorBalanceChk", "الرصيد السابق", true);
    PlaceCheck(GroupAccountChk, "GroupAccountChk", "تجميع الحساب", true);
    Finish();
}

TrepAccEntiersForm::~TrepAccEntiersForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepAccEntiersForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "VouHold", VouHoldBox.SelectedTag());
    arfBool(*vParams, "FromLastProc", FromLastProcChk);
    arfBool(*vParams, "PriorBalance", PriorBalanceChk);
    arfBool(*vParams, "GroupAccount", GroupAccountChk);
}

// ---------------------------------------------------------------- the general ledger

TrepAccLedgerForm::TrepAccLedgerForm() : TAccFiltersReportForm("repAccLedgerForm", "دفتر الاستاذ") {
    Place(VouHoldBox, "VouHoldBox", "اظهار");
    VouHoldBox.RebuildItems();
    PlaceCheck(MunColorsChk, "MunColorsChk", "الوان المستندات", true);
    // Unticked to begin with, while the statement of account starts with the prior balance ticked.
    PlaceCheck(PriorBalanceChk, "PriorBalanceChk", "الرصيد السابق", false);
    Place(CrossAccountEdit, "CrossAccountEdit", "الحساب المقابل");
    PlaceCheck(UseSummaryAccParentChk, "UseSummaryAccParentChk", "استخدام الدفتر في ملخص الحسابات", false);
    PlaceCheck(ShowItemsDetailChk, "ShowItemsDetailChk", "اظهار تفاصيل المذكورين ان امكن", false);
    Finish();
}

TrepAccLedgerForm::~TrepAccLedgerForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepAccLedgerForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "VouHold", VouHoldBox.SelectedTag());
    arfBool(*vParams, "MunColors", MunColorsChk);
    arfBool(*vParams, "PriorBalance", PriorBalanceChk);
    // A second account, sent beside the "Account" filter of the base class and not in place of it.
    arfInt(*vParams, "CrossAccount", CrossAccountEdit.Data());
    arfBool(*vParams, "UseSummaryAccParent", UseSummaryAccParentChk);
    arfBool(*vParams, "ShowItemsDetail", ShowItemsDetailChk);
}

// ---------------------------------------------------------------- the ages

TrepAccDrawAgesForm::TrepAccDrawAgesForm() : TrepAccDrawAgesForm("repAccDrawAgesForm", true) {
    // Finish is called here and not in the shared constructor, because TrepAccDebtAgesForm adds
    // two more rows after that one returns.
    Finish();
}

TrepAccDrawAgesForm::TrepAccDrawAgesForm(const char* vName, bool vHidePaid)
    : TAccFiltersReportForm(vName, "ميزان المراجعة"), FHidePaid(vHidePaid) {
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    PlaceCheck(ShowEmptyChk, "ShowEmptyChk", "اظهار الفارغة", true);
    PlaceCheck(ShowZeroChk, "ShowZeroChk", "اظهار المرصدة", true);
    PlaceCheck(ShowDebitChk, "ShowDebitChk", "اظهار المدينة", true);
    PlaceCheck(ShowCreditChk, "ShowCreditChk", "اظهار الدائنة", true);
    // For the debt ages the box exists as a member but never gets a parent or a row; FHidePaid
    // keeps its value from being sent.
    if (vHidePaid) PlaceCheck(HidePaidChk, "HidePaidChk", "اخفاء المسدد", true);
}

TrepAccDrawAgesForm::~TrepAccDrawAgesForm() {
    BeforeDestruction();
    ReleaseRows();
}

void TrepAccDrawAgesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    arfBool(*vParams, "ShowEmpty", ShowEmptyChk);
    arfBool(*vParams, "ShowZero", ShowZeroChk);
    arfBool(*vParams, "ShowDebit", ShowDebitChk);
    arfBool(*vParams, "ShowCredit", ShowCreditChk);
    if (FHidePaid) arfBool(*vParams, "HidePaid", HidePaidChk);
}

TrepAccDebtAgesForm::TrepAccDebtAgesForm() : TrepAccDrawAgesForm("repAccDebtAgesForm", false) {
    Place(PeriodCountEdit, "PeriodCountEdit", "عدد الفترات");
    // Starts with five periods of 30 days, values that pass the checks in DoAcceptReportAction as
    // they stand.
    PeriodCountEdit.SetAsInteger(5);
    Place(PeriodDaysEdit, "PeriodDaysEdit", "الايام");
    PeriodDaysEdit.SetMax(9999999);
    PeriodDaysEdit.SetAsInteger(30);
    // The only Finish call for this form, on all 11 rows: 12 + 30 * 11 + 8 = 350 high.
    Finish();
}

TrepAccDebtAgesForm::~TrepAccDebtAgesForm() {
    BeforeDestruction();
    ReleaseRows();
}

// Zero and negative values are both refused. The period count is checked first, so when both are
// wrong the user sees only its message, and the message on the days at the next attempt. Designing
// passes with any values.
bool TrepAccDebtAgesForm::DoAcceptReportAction(TReportAction vAction) {
    if (!TrepAccDrawAgesForm::DoAcceptReportAction(vAction)) return false;
    if (vAction == raDesign) return true;
    // The brackets divide by both.
    if (PeriodCountEdit.AsInteger() <= 0) {
        (void)prmEngines::MsgError("accounts->msgEmptyPeriods", &PeriodCountEdit);
        return false;
    }
    if (PeriodDaysEdit.AsInteger() <= 0) {
        (void)prmEngines::MsgError("accounts->msgEmptyDays", &PeriodDaysEdit);
        return false;
    }
    return true;
}

void TrepAccDebtAgesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TrepAccDrawAgesForm::DoGatherReportParams(vParams);
    arfInt(*vParams, "PeriodCount", PeriodCountEdit.AsInteger());
    arfInt(*vParams, "PeriodDays", PeriodDaysEdit.AsInteger());
}
