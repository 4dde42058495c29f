// The paid-value and payment-group choosers.

#include "modules/accounting/controls/vqaDBCtrlsChoosersPays.h"

#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <cmath>
#include <initializer_list>
#include <utility>

using prmLangs::_;

namespace {

constexpr Integer cSpvWidth = 509;
// Also fixes the buttons' row, which starts 38 above the lower edge: 274 - 38 = 236. Changing the
// height moves the buttons with it.
constexpr Integer cSpvHeight = 274;
// The dialog's two columns and its buttons' row.
constexpr vqaDialogPlace::TDialogGrid cSpvGrid{242, cSpvHeight - 38};

// Bounds-checked read for the lists kept beside the grid. With three items, row 2 gives the last
// one, while -1 (no current row) and 3 give T(), which is 0 for an Integer.
template <class T> T smpAt(const std::vector<T>& vItems, Integer vRow) {
    return vRow >= 0 && static_cast<size_t>(vRow) < vItems.size() ? vItems[static_cast<size_t>(vRow)] : T();
}

} // namespace

// ============================================================================
// TvqaSelectPayValueForm
// ============================================================================

TvqaSelectPayValueForm::TvqaSelectPayValueForm() {
    vqeDialogControls::Frame(*this, "SelectPayValueForm", _(std::string(vqaSelectPayValue::Caption)), cSpvWidth,
                             cSpvHeight, true);
    SetPosition(poScreenCenter);
    SetBiDiMode(bdRightToLeft);
    cSpvGrid.Place(AccEdit, this, "AccEdit", "الحساب", 0, 0);
    cSpvGrid.Place(AccCashEdit, this, "AccCashEdit", "حساب النقدية", 1, 0);
    // Both accounts are given by the caller through Init and only shown. The currency, the rate,
    // the required value and the remainder are read-only as well, which leaves the paid value, the
    // date, the document and the note to the user.
    for (TvqaAccountsEdit* edit : {&AccEdit, &AccCashEdit}) {
        edit->SetReadOnly(true);
        edit->SetLeach(lchChilds);
    }
    cSpvGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 1);
    cSpvGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 1);
    CurEdit.SetEquEdit(&EquEdit);
    CurEdit.SetReadOnly(true);
    EquEdit.SetReadOnly(true);
    cSpvGrid.Place(RequireValueEdit, this, "RequireValueEdit", "المطلوب", 0, 2);
    cSpvGrid.Place(RemainValueEdit, this, "RemainValueEdit", "الباقي", 1, 2);
    RequireValueEdit.SetReadOnly(true);
    RemainValueEdit.SetReadOnly(true);
    cSpvGrid.Place(PayValueEdit, this, "PayValueEdit", "القيمة", 0, 3);
    cSpvGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 1, 3);
    cSpvGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 0, 4, 2);
    cSpvGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 0, 5, 2);
    cSpvGrid.PayButtons(PayFullBtn, OKBtn, CancelBtn, this, vqaSelectPayValue::PayFullCaption, cSpvWidth);
    // The button and Ctrl+Enter share PayEntier, so both pay the full amount in the same way.
    PayFullBtn.OnClick = [this] { PayEntier(); };

    // The rate edit, the document and the note all report a rate change.
    const auto rateChanged = [this] { UpdateEqu(EquEdit.AsDouble()); };
    // DocEdit and NoteEdit use the same handler. Typing there leaves the rate as it is, so
    // UpdateEqu normally stops at its comparison with the last rate.
    EquEdit.OnChange = rateChanged;
    DocEdit.OnChange = rateChanged;
    NoteEdit.OnChange = rateChanged;
    PayValueEdit.OnChange = [this] { UpdateRemain(); };
    // Runs after every control has its place, since it works on the finished layout; the reading
    // direction was set at the top of the constructor.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    PayValueEdit.SetFocus();
}

// The handlers capture this form and read several edits, so they are cleared before any control is
// detached. The member controls are then taken off the form while they still exist.
TvqaSelectPayValueForm::~TvqaSelectPayValueForm() {
    BeforeDestruction();
    for (TprmEdit* edit : {&EquEdit, &DocEdit, &NoteEdit, &PayValueEdit})
        edit->OnChange = nullptr;
    PayFullBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &AccEdit, &AccCashEdit, &CurEdit, &EquEdit, &RequireValueEdit, &RemainValueEdit, &PayValueEdit, &DateEdit,
             &DocEdit, &NoteEdit, &PayFullBtn, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Fills the dialog from the caller's values. FInit is on meanwhile, so rate changes fired by the
// setters are ignored until all edits hold their values. The rate is written after the currency,
// so that vEqu is what stands even if the linked currency edit touches the rate.
void TvqaSelectPayValueForm::Init(Integer vAcc, Integer vAccCash, Currency vRequired, Integer vCur, double vEqu) {
    FInit = true;
    FCur = vCur;
    TvqeSession* session = GetSession();
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
    AccEdit.SetData(vAcc);
    AccCashEdit.SetData(vAccCash);
    CurEdit.SetData(vCur);
    EquEdit.SetAsDouble(vEqu);
    RequireValueEdit.SetAsCurrency(vRequired);
    FInit = false;
    // Forgets the rate of an earlier Init, so that UpdateEqu takes any rate further from 0 than
    // its tolerance as new.
    FEqu = 0;
    UpdateEqu(vEqu);
    // Called on its own because UpdateEqu returns early for a rate of 0 and would then leave the
    // remainder out of date.
    UpdateRemain();
}

// Required minus paid: 1000 and 400 leave 600. While typing it may go negative, as with 1200
// against 1000, which shows -200; the check on closing refuses such a value.
void TvqaSelectPayValueForm::UpdateRemain() {
    RemainValueEdit.SetAsCurrency(RequireValueEdit.AsCurrency() - PayValueEdit.AsCurrency());
}

void TvqaSelectPayValueForm::UpdateEqu(double vRate) {
    // Ignores changes during Init, an empty or zero rate, and differences too small to be more
    // than floating-point noise. FEqu thus keeps the last rate that was accepted.
    if (FInit || vRate == 0 || std::fabs(vRate - FEqu) <= 1e-10) return;
    UpdateRemain();
    FEqu = vRate;
}

// The value has to be written before the modal result is set, because the checks for mrOk read
// PayValueEdit.
void TvqaSelectPayValueForm::PayEntier() {
    PayValueEdit.SetAsCurrency(RequireValueEdit.AsCurrency());
    SetModalResult(mrOk);
}

// Ctrl+Enter is handled before the base form sees it. Setting Key to 0 marks the key as used, so
// it is not also treated as a plain Enter.
bool TvqaSelectPayValueForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (Key == tkKeys::VkReturn && Shift.Contains(ssCtrl)) {
        PayEntier();
        Key = 0;
        return true;
    }
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

void TvqaSelectPayValueForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // Only an accepted dialog is checked; cancelling must work with any content.
    if (vCloseMode != mrOk) return;
    // The first argument is the condition that makes the item fail, here an empty date.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("accounts->msgInvalidDate"), vkError, &DateEdit);
    const Currency paid = PayValueEdit.AsCurrency();
    // The paid value must be above 0 and at most the required one. With 1000 required, 1000
    // passes, while 0 and 1000.01 fail. A required value of 0 therefore leaves nothing that can be
    // accepted.
    TprmValidateItem::Create(paid <= Currency() || paid > RequireValueEdit.AsCurrency(), _("accounts->msgInvalidPay"),
                             vkError, &PayValueEdit);
}

namespace vqaSelectPayValue {

// vDoc and vNote go both ways: they fill the edits and take back the edited text. vPaid and vDate
// are outputs only. On cancel all four keep what the caller had in them.
bool DoSelectPayValue(Integer vAcc, Integer vAccCash, Currency vRequired, Integer vCur, double vEqu, Currency& vPaid,
                      TDateTime& vDate, std::string& vDoc, std::string& vNote) {
    auto* form = TprmForm::CreateModal<TvqaSelectPayValueForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Init(vAcc, vAccCash, vRequired, vCur, vEqu);
    form->DocEdit.SetText(vDoc);
    form->NoteEdit.SetText(vNote);
    if (form->ShowModal() != mrOk) return false;
    vPaid = form->PayValueEdit.AsCurrency();
    vDate = form->DateEdit.AsDate();
    vDoc = form->DocEdit.Text();
    vNote = form->NoteEdit.Text();
    return true;
}

} // namespace vqaSelectPayValue

// ============================================================================
// TvqaSelectMunPaysForm
// ============================================================================

TvqaSelectMunPaysForm::TvqaSelectMunPaysForm()
    : FParams(prmClasses::MakeParams()), PayGroupsGridOwned(rtl::New<TvqBrowseGrid>()),
      PayGroupsGrid(*PayGroupsGridOwned) {
    // As in the other choosers, the grid reference depends on its owner, which must stay declared
    // before it.
    vqeDialogControls::Frame(*this, "SelectMunPaysForm", _(std::string(vqaSelectMunPays::Caption)), 658, 334, false);
    SetKeyPreview(true);

    ClientPanel.SetName("ClientPanel");
    ClientPanel.SetBevelOuter(bvNone);
    ClientPanel.SetParent(this);
    ClientPanel.SetAlign(alClient);

    for (TprmDataEdit* edit : std::initializer_list<TprmDataEdit*>{&AccDealerEdit}) {
        edit->SetParent(&ClientPanel);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(60);
        edit->SetBounds(0, 0, 658, 26);
        edit->SetAlign(alTop);
    }
    AccDealerEdit.SetName("AccDealerEdit");
    AccDealerEdit.SetLabelText("المندوب");
    // Changes made by the user arrive here and go through SetDealer, which stores the dealer and
    // reloads.
    AccDealerEdit.OnDataChanged = [this] { SetDealer(static_cast<Integer>(AccDealerEdit.Data())); };

    vqaDialogPlace::DayEdit(DateEdit, &ClientPanel, 658);
    DateEdit.OnChange = [this] { SetDate(DateEdit.AsDate()); };

    vqaDialogPlace::GroupsGrid(PayGroupsGrid, *this, &ClientPanel);
    DateCol = vqaDialogPlace::Column<TprmDateColumn>(PayGroupsGrid, "DateCol", "Date", 110);
    MunimentCol = vqaDialogPlace::Column<TprmStringColumn>(PayGroupsGrid, "MunimentCol", "المستند", 150);
    AccDealerCol = vqaDialogPlace::Column<TprmDataColumn>(PayGroupsGrid, "AccDealerCol", "AccDealer", 180);
    CountCol = vqaDialogPlace::Column<TprmIntegerColumn>(PayGroupsGrid, "CountCol", "Count", 70);
    TotalCol = vqaDialogPlace::Column<TprmCurrencyColumn>(PayGroupsGrid, "TotalCol", "Total", 110);
    for (TControl* control : std::initializer_list<TControl*>{&ClientPanel, &DateEdit, &AccDealerEdit, &PayGroupsGrid})
        control->SetBiDiMode(BiDiMode());
}

TvqaSelectMunPaysForm::~TvqaSelectMunPaysForm() {
    BeforeDestruction();
    // Both edits' handlers lead to Reload, so they are removed before the controls are detached
    // and destroyed.
    DateEdit.OnChange = nullptr;
    AccDealerEdit.OnDataChanged = nullptr;
    PayGroupsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&DateEdit, &AccDealerEdit, &PayGroupsGrid, &ClientPanel})
        control->SetParent(nullptr);
}

// A date of 0 is allowed and means every day. The new date is stored before the edit is written,
// so a nested call from OnChange finds nothing to do.
void TvqaSelectMunPaysForm::SetDate(TDateTime vDate) {
    if (FDate == vDate) return;
    FDate = vDate;
    if (DateEdit.AsDate() != vDate) DateEdit.SetAsDate(vDate);
    Reload();
}

// Works like SetDate, with dealer 0 for every dealer. Here the edit is kept in step too, and it is
// written only when it differs.
void TvqaSelectMunPaysForm::SetDealer(Integer vDealer) {
    if (FDealer == vDealer) return;
    FDealer = vDealer;
    if (AccDealerEdit.Data() != vDealer) AccDealerEdit.SetData(vDealer);
    Reload();
}

// The ID travels as the row's tag, set in Reload; no column shows it.
Int64 TvqaSelectMunPaysForm::CurrentID() const {
    return PayGroupsGrid.CurRow() >= 0 ? PayGroupsGrid.CurrentTag() : 0;
}

// FDates has one entry for each row in loading order, so the current row number is its index;
// without a row the result is an empty date.
TDateTime TvqaSelectMunPaysForm::CurrentDate() const {
    return smpAt(FDates, PayGroupsGrid.CurRow());
}

Integer TvqaSelectMunPaysForm::CurrentDealer() const {
    return smpAt(FDealers, PayGroupsGrid.CurRow());
}

// The location has no column of its own: Reload stores it as the row's name, and it is read back
// from there.
std::string TvqaSelectMunPaysForm::CurrentLocation() const {
    const Integer row = PayGroupsGrid.CurRow();
    if (row < 0) return {};
    const TprmRow* data = PayGroupsGrid.Columns()->GetRows(row);
    return data != nullptr ? data->Name() : std::string();
}

// Runs one query over "MunPays" with the kind from FParams and the optional dealer and day, then
// rebuilds the grid and its parallel lists. FParams must hold "MnpyMuniment" beforehand.
void TvqaSelectMunPaysForm::Reload() {
    const prmGrids::TUpdateScope update(PayGroupsGrid);
    PayGroupsGrid.Clear();
    // Row counting starts anew, so the first added row is row 0 and agrees with the first entries
    // of FDates and FDealers.
    PayGroupsGrid.SetActiveRow(-1);
    FDates.clear();
    FDealers.clear();
    TvqeSession* session = GetSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) return;
    prmDBSQLHelper::Reading(*transaction, [&] {
        TSQLGather gather(TSQLName("MunPays"));
        gather.RegisterField({TSQLName("MnpyID"), TSQLName("MnpyMuniment"), TSQLName("MnpyDate"),
                              TSQLName("MnpyAccount"), TSQLName("MnpyBranch"), TSQLName("MnpySubAccount"),
                              TSQLName("MnpyDealer"), TSQLName("MnpyDebit"), TSQLName("MnpyCredit"),
                              TSQLName("MnpyDoc"), TSQLName("MnpyNote"), TSQLName("MnpySession"),
                              TSQLName("MnpyCreateDate"), TSQLName("MnpyCount"), TSQLName("MnpyLocation")});
        // The joined names are added as fixed text with an alias; the loop below reads them by
        // these aliases, so "ElmdName" must be the same in both places.
        gather.RegisterField(TSQLText::Trusted("\"MunName\""), {}, false, TSQLName("MunName"));
        gather.RegisterField(TSQLText::Trusted("\"ElmName\""), {}, false, TSQLName("ElmdName"));
        // Supplies the dealer's name. As a left join it does not by itself drop a row without a
        // dealer.
        gather.RegisterJoin("left join \"viewElmData\" on \"ElmID\" = \"MnpyDealer\"");
        gather.RegisterJoin("left join \"Muniments\" on \"MunID\" = \"MnpyMuniment\"");
        std::vector<std::pair<std::string, std::string>> params;
        gather.FilterCustom("\"MnpyMuniment\" = cast(?Muniment as integer)", "and");
        params.emplace_back("Muniment",
                            std::to_string(prmClasses::ParamAsInteger(FParams->ItemOfName("MnpyMuniment"))));
        // The kind above is always filtered, but dealer 0 adds neither a condition nor a bound
        // value.
        if (FDealer != 0) {
            gather.FilterCustom("\"MnpyDealer\" = cast(?Dealer as integer)", "and");
            params.emplace_back("Dealer", std::to_string(FDealer));
        }
        if (FDate.Value != 0) {
            // The column is cut to its day before comparing, so an entry made at 14:30 is found by
            // its date alone.
            gather.FilterCustom("cast(\"MnpyDate\" as date) = cast(?Date as date)", "and");
            params.emplace_back("Date", rtl::FormatDateTime("yyyy-mm-dd", FDate));
        }
        // Narrows the list to the departments the session allows, on top of the filters chosen in
        // the dialog.
        session->FilterDepartments(gather, TSQLName("ElmDepartment"));
        // Highest ID first, so the first row, which is preselected after loading, is the one with
        // the highest ID.
        gather.RegisterOrder(TSQLName("MnpyID"), true);
        const TprmLookupStatement statement{gather.MakeSelectSQL(), params};
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            PayGroupsGrid.ActivateNextRow();
            // The tag and the name carry the ID and the location for CurrentID and
            // CurrentLocation. They apply to the active row, so they must follow ActivateNextRow.
            PayGroupsGrid.Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("MnpyID")));
            PayGroupsGrid.Columns()->SetActiveName(kvFields::ReadAsString(command->Field("MnpyLocation")));
            FDates.push_back(kvFields::ReadAsDateTime(command->Field("MnpyDate")));
            DateCol->SetAsDateTime(FDates.back());
            MunimentCol->SetAsString(kvFields::ReadAsString(command->Field("MunName")));
            CountCol->SetAsInteger(kvFields::ReadAsInteger(command->Field("MnpyCount")));
            // A signed total: debit 0 and credit 750 show as -750.
            TotalCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MnpyDebit")) -
                                    kvFields::ReadAsCurrency(command->Field("MnpyCredit")));
            const Integer dealer = kvFields::ReadAsInteger(command->Field("MnpyDealer"));
            // Added once per row just like FDates; leaving out either one for some row would shift
            // every later result.
            FDealers.push_back(dealer);
            AccDealerCol->SetAsData(dealer);
            AccDealerCol->SetAsString(kvFields::ReadAsString(command->Field("ElmdName")));
        }
    });
    if (PayGroupsGrid.RowCount() > 0) PayGroupsGrid.SetCurRow(0);
}

// The grid has the first say, so its keys work while the date or dealer edit has the focus.
bool TvqaSelectMunPaysForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (PayGroupsGrid.FormKeyDown(*this, Key, Shift)) return true;
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

namespace vqaSelectMunPays {

// vParams serves both ways. "MnpyMuniment", "MnpyDate" and "MnpyDealer" are read as starting
// filters, and the chosen row is written back only after the dialog was accepted, so a cancelled
// dialog writes nothing to it. A null vParams returns false without showing anything.
bool DoSelectMunPays(const std::shared_ptr<IMiscParams>& vParams) {
    if (!vParams) return false;
    auto* form = TprmForm::CreateModal<TvqaSelectMunPaysForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Comes before any load, because Reload takes the document kind from FParams.
    form->FParams->AssignParams(vParams.get());
    // The first day and dealer without a load each; then one load.
    const TDateTime date = prmClasses::ParamAsDateTime(vParams->ItemOfName("MnpyDate"));
    const Integer dealer = prmClasses::ParamAsInteger(vParams->ItemOfName("MnpyDealer"));
    // With the handlers off, writing the starting values into the edits does not lead back into
    // SetDate and SetDealer.
    form->DateEdit.OnChange = nullptr;
    form->AccDealerEdit.OnDataChanged = nullptr;
    if (date.Value != 0) form->DateEdit.SetAsDate(date);
    if (dealer != 0) form->AccDealerEdit.SetData(dealer);
    // The same handlers as in the constructor, put back before the dialog is shown so that the
    // user's changes reload the list.
    form->DateEdit.OnChange = [form] { form->SetDate(form->DateEdit.AsDate()); };
    form->AccDealerEdit.OnDataChanged = [form] { form->SetDealer(static_cast<Integer>(form->AccDealerEdit.Data())); };
    form->SetDate(date);
    form->SetDealer(dealer);
    // When date and dealer are both 0, SetDate and SetDealer see no change and return early, so
    // this call is the one that fills the grid.
    form->Reload();
    if (form->ShowModal() != mrOk) return false;
    // Without a current row these writes give ID 0, an empty date, dealer 0 and an empty location,
    // so a caller can recognise that case by the ID.
    vParams->GetParam("MnpyID")->SetAsInt64(form->CurrentID());
    vParams->GetParam("MnpyDate")->SetAsDateTime(form->CurrentDate());
    vParams->GetParam("MnpyDealer")->SetAsInteger(form->CurrentDealer());
    vParams->GetParam("MnpyLocation")->SetAsString(form->CurrentLocation());
    return true;
}

} // namespace vqaSelectMunPays
