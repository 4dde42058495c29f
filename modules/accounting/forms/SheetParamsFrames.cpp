// The statement parameters frame.

#include "modules/accounting/forms/SheetParamsFrames.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Each suffix is appended to SettingName(), so for design 12 this one gives
// "Sheet[12].MatAccOpen". SetID and SaveSettings share these constants; with a changed text,
// settings that users have already saved would no longer be found.
constexpr const char* spfMatAccOpen = ".MatAccOpen";
constexpr const char* spfMatAccClose = ".MatAccClose";
constexpr const char* spfMatAccFinal = ".MatAccFinal";
constexpr const char* spfCloseAccounts = ".CloseAccounts";
constexpr const char* spfCalcCostAccounts = ".CalcCostAccounts";
constexpr const char* spfShowColumns = ".ShowColumns";

// The logged-in user's options; nullptr without a log-in.
TvqeUserOptions* spfOptions() {
    TvqeSession* session = vqeSession();
    // The session is tested first because the other two tests call into it. A missing log-in or
    // transaction is not treated as an error: SetID and SaveSettings just return on nullptr.
    if (session == nullptr || session->LoginUser() == nullptr || session->Transaction() == nullptr) return nullptr;
    // The pointer refers to an object reached through the session; the callers fetch it afresh on
    // each call and do not own it.
    return &session->UserOptions();
}

Integer spfID(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.GetData());
}

} // namespace

Integer TSheetValueTypeBox::ChosenTag() const {
    return Selected() != nullptr ? SelectedTag() : -1;
}

// The constructor gets here through RebuildItems while the object is still only a
// TSheetValueTypeBox, so an override in a class derived from it would not take part in that first
// build.
void TSheetValueTypeBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    Items()->Add("", "", -1);
    Items()->Add(prmLangs::_("رصيد"), "ValueTypeNormal", 0);
    Items()->Add(prmLangs::_("مدين"), "ValueTypeDebit", 1);
    Items()->Add(prmLangs::_("دائن"), "ValueTypeCredit", 2);
    Items()->Add(prmLangs::_("الفترة"), "ValueTypePeriod", 4);
    Items()->Add(prmLangs::_("العملة"), "ValueTypeCurrency", 5);
    Items()->Add(prmLangs::_("المتوسط"), "ValueTypeAverage", 6);
    SetItemIndex(-1);
}

void TSheetCompareDateBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    Items()->Add(prmLangs::_("accounts->msgNone"), "None", 0);
    Items()->Add(prmLangs::_("accounts->msgMonth"), "Month", 1);
    Items()->Add(prmLangs::_("accounts->msgYear"), "Year", 2);
    // GatherParams reads SelectedTag from this box without testing for a choice, so the list
    // starts with the entry of tag 0 chosen.
    SetItemIndex(0);
}

TSheetParamsFrame::TSheetParamsFrame() {
    SetName("SheetParamsFrame");
    // Two columns of labelled controls, the frame as large as they need.
    constexpr Integer columnWidth = 330;
    constexpr Integer rowHeight = 30;
    Integer row = 0;
    Integer column = 0;
    // Each call takes the next row, so the order of the calls is the order on screen. BranchEdit
    // lands at (8, 8), SubAccountEdit at (8, 38), and LevelEdit, the first of column 1, at (346,
    // 8).
    const auto place = [this, &row, &column](auto& vControl, const char* vName, const char* vLabel) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(110);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(8 + column * (columnWidth + 8), 8 + rowHeight * row++, columnWidth, 24);
    };
    const auto check = [this, &row, &column](TprmCheckBox& vCheck, const char* vName, const char* vCaption) {
        vCheck.SetName(vName);
        vCheck.SetParent(this);
        vCheck.SetCaption(prmLangs::_(vCaption));
        // The offset of 114 is the label width of 110 plus 4, which puts the check past the labels
        // and leaves it 330 - 114 = 216 wide.
        vCheck.SetBounds(8 + column * (columnWidth + 8) + 114, 8 + rowHeight * row++, columnWidth - 114, 24);
    };
    place(BranchEdit, "BranchEdit", "الفرع");
    place(SubAccountEdit, "SubAccountEdit", "الثانوي");
    place(CurEdit, "CurEdit", "العملة");
    place(AccDiffExchangeEdit, "AccDiffExchangeEdit", "حـ فرق العملة");
    place(FromDateEdit, "FromDateEdit", "من تاريخ");
    place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    place(ValueTypeCbo, "ValueTypeCbo", "القيمة");
    place(AltValueTypeCbo, "AltValueTypeCbo", "القيمة الاضافية");
    check(ShowColumnsChk, "ShowColumnsChk", "إظهار على اعمدة");
    const Integer rows = row;
    row = 0;
    column = 1;
    place(LevelEdit, "LevelEdit", "المستوى");
    place(AccSortBox, "AccSortBox", "ترتيب الحسابات");
    place(CompareDateBox, "CompareDateBox", "مقارنه تاريخ");
    place(MatAccOpenEdit, "MatAccOpenEdit", "بضاعة اول المدة");
    place(MatAccCloseEdit, "MatAccCloseEdit", "يضاعة آخر المدة");
    place(MatAccFinalEdit, "MatAccFinalEdit", "الحساب الختامي");
    check(CloseAccountsChk, "CloseAccountsChk", "اقفال الحسابات");
    check(CalcCostAccountsChk, "CalcCostAccountsChk", "احتساب بضاعة اخر المدة");
    LevelEdit.SetMin(0);
    LevelEdit.SetMax(99);
    LevelEdit.SetAsInteger(0);
    AccSortBox.RebuildItems();
    // These two ticks hold until SetID finds the user's options and replaces them with the stored
    // values.
    CloseAccountsChk.SetChecked(true);
    CalcCostAccountsChk.SetChecked(true);
    // The longer column sets the height: 9 rows against 8 give 16 + 30 * 9 = 286. The width is 16
    // + 660 + 8 = 684.
    SetBounds(0, 0, 16 + 2 * columnWidth + 8, 16 + rowHeight * std::max(rows, row));
}

// Saving comes first, while the controls still hold the choices. The controls are members,
// destroyed before the TFrame base, so they are taken off the frame here rather than leaving it
// with children that no longer exist. A control added to the class belongs in this list too.
TSheetParamsFrame::~TSheetParamsFrame() {
    SaveSettings();
    for (TControl* control : std::initializer_list<TControl*>{
             &BranchEdit, &SubAccountEdit, &CurEdit, &AccDiffExchangeEdit, &FromDateEdit, &ToDateEdit, &ShowColumnsChk,
             &ValueTypeCbo, &AltValueTypeCbo, &LevelEdit, &AccSortBox, &CompareDateBox, &CloseAccountsChk,
             &CalcCostAccountsChk, &MatAccOpenEdit, &MatAccCloseEdit, &MatAccFinalEdit})
        control->SetParent(nullptr);
}

std::string TSheetParamsFrame::SettingName() const {
    return "Sheet[" + std::to_string(FID) + "]";
}

// The id is taken over even without a log-in, so SettingName follows it in either case. The former
// design's choices are not saved here; a caller that wants to keep them calls SaveSettings first.
void TSheetParamsFrame::SetID(Integer vID) {
    FID = vID;
    TvqeUserOptions* options = spfOptions();
    if (options == nullptr) return;
    const std::string name = SettingName();
    // A setting never saved reads as 0 or False.
    MatAccOpenEdit.SetData(options->GetAsInteger(name + spfMatAccOpen));
    MatAccCloseEdit.SetData(options->GetAsInteger(name + spfMatAccClose));
    MatAccFinalEdit.SetData(options->GetAsInteger(name + spfMatAccFinal));
    CloseAccountsChk.SetChecked(options->GetAsBoolean(name + spfCloseAccounts));
    CalcCostAccountsChk.SetChecked(options->GetAsBoolean(name + spfCalcCostAccounts));
    ShowColumnsChk.SetChecked(options->GetAsBoolean(name + spfShowColumns));
}

// The keys are built from the current FID, and the six pairs of key and control must match those
// read in SetID.
void TSheetParamsFrame::SaveSettings() const {
    TvqeUserOptions* options = spfOptions();
    if (options == nullptr) return;
    const std::string name = SettingName();
    options->SetAsInteger(name + spfMatAccOpen, spfID(MatAccOpenEdit));
    options->SetAsInteger(name + spfMatAccClose, spfID(MatAccCloseEdit));
    options->SetAsInteger(name + spfMatAccFinal, spfID(MatAccFinalEdit));
    options->SetAsBoolean(name + spfCloseAccounts, CloseAccountsChk.Checked());
    options->SetAsBoolean(name + spfCalcCostAccounts, CalcCostAccountsChk.Checked());
    options->SetAsBoolean(name + spfShowColumns, ShowColumnsChk.Checked());
}

// Only the controls are read, not the stored settings, so what is on screen counts. The design id
// is not among the parameters written.
void TSheetParamsFrame::GatherParams(IMiscParams& vParams) const {
    vParams.GetParam("Branch")->SetAsInteger(spfID(BranchEdit));
    vParams.GetParam("SubAccount")->SetAsInteger(spfID(SubAccountEdit));
    vParams.GetParam("Cur")->SetAsInteger(spfID(CurEdit));
    vParams.GetParam("ReportCur")->SetAsInteger(spfID(CurEdit));
    vParams.GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams.GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    vParams.GetParam("AccSortID")->SetAsInteger(AccSortBox.SelectedTag());
    // The test is for >= 0 because 0 is a real choice, the balance. On -1 the parameter is not
    // touched, so a value already in vParams stands.
    if (const Integer tag = ValueTypeCbo.ChosenTag(); tag >= 0) vParams.GetParam("ValueType")->SetAsInteger(tag);
    if (const Integer tag = AltValueTypeCbo.ChosenTag(); tag >= 0) vParams.GetParam("AltValueType")->SetAsInteger(tag);
    // Level 0 counts as no level given and is left out in the same way; a level of 3 is passed on
    // as 3.
    if (const Integer level = LevelEdit.Position(); level != 0) vParams.GetParam("ShowLevel")->SetAsInteger(level);
    vParams.GetParam("CalcCostAccounts")->SetAsBoolean(CalcCostAccountsChk.Checked());
    vParams.GetParam("CloseAccounts")->SetAsBoolean(CloseAccountsChk.Checked());
    vParams.GetParam("AccDiffExchange")->SetAsInteger(spfID(AccDiffExchangeEdit));
    vParams.GetParam("MatAccFinal")->SetAsInteger(spfID(MatAccFinalEdit));
    vParams.GetParam("MatAccClose")->SetAsInteger(spfID(MatAccCloseEdit));
    vParams.GetParam("MatAccOpen")->SetAsInteger(spfID(MatAccOpenEdit));
    vParams.GetParam("ShowColumns")->SetAsBoolean(ShowColumnsChk.Checked());
    vParams.GetParam("CompareDate")->SetAsInteger(CompareDateBox.SelectedTag());
}
