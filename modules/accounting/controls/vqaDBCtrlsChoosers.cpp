// The payment and payment-group choosers.

#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace {

// The session's transaction of a chooser; nullptr without a session.
TkvcSQLTransaction* ChooserTransaction(TvqeForm& vForm, TvqeSession*& vSession) {
    // The session comes back through vSession as well, because the payment-group chooser needs it
    // later for its department filter. A non-null result implies a non-null session, so callers
    // test the transaction alone.
    vSession = vForm.GetSession();
    return vSession != nullptr ? vSession->Transaction() : nullptr;
}

} // namespace

// ============================================================================
// TvqaSelectAccParamsForm
// ============================================================================

TvqaSelectAccParamsForm::TvqaSelectAccParamsForm() {
    vqeDialogControls::Frame(*this, "SelectAccParamsForm", vqaSelectAccParams::Caption, 380, 230, true);
    Integer row = 0;
    // Each call takes the next row, so the order of the calls below is the order on screen. Rows
    // are 30 apart: the first edit has top 8, and the seventh has 8 + 30 * 6 = 188 and ends at
    // 212. The edits are of different classes, hence the generic parameter.
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 30 * row++, 360, 24);
        vEdit.SetBiDiMode(BiDiMode());
    };
    place(AccEdit, "AccEdit", "الحساب");
    place(RgnEdit, "RgnEdit", "المنطقة");
    place(AcgEdit, "AcgEdit", "مجموعة الحساب");
    place(AccDealerEdit, "AccDealerEdit", "موزع الحساب");
    place(CurEdit, "CurEdit", "العملة");
    place(BranchEdit, "BranchEdit", "الفرع");
    BranchEdit.SetLeach(lchChilds);
    place(MaxBalanceEdit, "MaxBalanceEdit", "الرصيد اقل");
    // Hidden until SetBalanceMode turns it on. It holds the last row, so hiding it leaves no gap
    // between the other edits.
    MaxBalanceEdit.SetVisible(false);
}

// The edits are members, so they are destroyed before the form's base part. Detaching them first
// keeps the base from holding them as children after they are gone; an edit added to the form
// belongs in this list too.
TvqaSelectAccParamsForm::~TvqaSelectAccParamsForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&AccEdit, &RgnEdit, &AcgEdit, &AccDealerEdit, &CurEdit,
                                                              &BranchEdit, &MaxBalanceEdit})
        control->SetParent(nullptr);
}

// The flag and the visibility change together: Choice goes by the flag, the user by what is shown.
void TvqaSelectAccParamsForm::SetBalanceMode(bool vOn) {
    FBalanceMode = vOn;
    MaxBalanceEdit.SetVisible(vOn);
}

// Gathers the edits' present values into a new parameter set, so it is called after the dialog was
// accepted. "MaxBalance" is left out entirely outside balance mode, which lets a receiver tell
// "not asked" from a balance of zero.
std::shared_ptr<IMiscParams> TvqaSelectAccParamsForm::Choice() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    const auto id = [](const TprmDataEdit& vEdit) { return TValue::From(static_cast<Integer>(vEdit.GetData())); };
    params->AddValue("Account", id(AccEdit));
    params->AddValue("AccRegion", id(RgnEdit));
    params->AddValue("AccGroup", id(AcgEdit));
    params->AddValue("AccDealer", id(AccDealerEdit));
    params->AddValue("Cur", id(CurEdit));
    params->AddValue("Branch", id(BranchEdit));
    if (FBalanceMode) {
        Currency value;
        const std::string text = rtl::Trim(MaxBalanceEdit.Text());
        // Empty text keeps the default value and skips the parse. Text that does not parse is put
        // back to the default, so nothing a failed parse may have left in value is passed on. For
        // example " 1500 " is trimmed and gives 1500, while "abc" gives the same as an empty edit.
        if (!text.empty() && !rtl::TryStrToCurr(text, value)) value = Currency();
        params->AddValue("MaxBalance", TValue::From(value));
    }
    return params;
}

namespace vqaSelectAccParams {

namespace {

// Common body of the two public routines. The mode is set before ShowModal so that the balance
// edit is there from the start, and the form must still exist after ShowModal, since Choice reads
// its edits.
std::shared_ptr<IMiscParams> ShowAccParams(bool vBalance) {
    auto* form = TprmForm::CreateModal<TvqaSelectAccParamsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetBalanceMode(vBalance);
    if (form->ShowModal() != mrOk) return nullptr;
    return form->Choice();
}

} // namespace

std::shared_ptr<IMiscParams> DoSelectAccParams() {
    return ShowAccParams(false);
}

std::shared_ptr<IMiscParams> DoSelectAccBalanceParams() {
    return ShowAccParams(true);
}

} // namespace vqaSelectAccParams

// ============================================================================
// TSelectAccPaymentsForm
// ============================================================================

TSelectAccPaymentsForm::TSelectAccPaymentsForm()
    : AccPaymentsGridOwned(rtl::New<TvqBrowseGrid>()), AccPaymentsGrid(*AccPaymentsGridOwned) {
    // AccPaymentsGrid is only a reference to the grid that AccPaymentsGridOwned holds. Members are
    // initialised in the order of their declaration, so the owner must stay declared before the
    // reference.
    vqeDialogControls::Frame(*this, "SelectAccPaymentsForm", vqaSelectAccPayments::Caption, 760, 420, false);
    SetPosition(poScreenCenter);
    // Lets the form see keys before the focused control, so that PreviewKeyDown can serve the grid
    // while the user is typing in the search box.
    SetKeyPreview(true);

    ClientPanel.SetName("ClientPanel");
    ClientPanel.SetBevelOuter(bvNone);
    ClientPanel.SetParent(this);
    ClientPanel.SetAlign(alClient);

    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&ClientPanel);
    FindEdit.SetLabelStyle(elsLabel);
    FindEdit.SetLabelWidth(60);
    FindEdit.SetLabelText("بحث");
    FindEdit.SetBounds(0, 0, 760, 26);
    FindEdit.SetAlign(alTop);
    FindEdit.SetTabOrder(0);
    // Every change of the text runs the whole query again. LoadData writes through the column
    // pointers that are set further down, so nothing in this constructor may change the text
    // before they exist.
    FindEdit.OnChange = [this] { LoadData(); };

    AccPaymentsGrid.Dress(*this, 21);
    AccPaymentsGrid.SetParent(&ClientPanel);
    AccPaymentsGrid.SetName("AccPaymentsGrid");
    AccPaymentsGrid.SetAlign(alClient);
    IDCol = vqaDialogPlace::Column<TprmIntegerColumn>(AccPaymentsGrid, "IDCol", "#", 60);
    MunCol = vqaDialogPlace::Column<TprmStringColumn>(AccPaymentsGrid, "MunCol", "Mun", 160);
    DateCol = vqaDialogPlace::Column<TprmDateColumn>(AccPaymentsGrid, "DateCol", "Date", 100);
    NoteCol = vqaDialogPlace::Column<TprmStringColumn>(AccPaymentsGrid, "NoteCol", "Note", 200);
    CurCol = vqaDialogPlace::Column<TprmStringColumn>(AccPaymentsGrid, "CurCol", "Cur", 80);
    // This column and ValueCol are hidden, yet LoadData fills them for every row like the visible
    // ones.
    CurCol->SetVisible(false);
    ValueCol = vqaDialogPlace::Column<TprmCurrencyColumn>(AccPaymentsGrid, "ValueCol", "Value", 100);
    ValueCol->SetVisible(false);
    DebitCol = vqaDialogPlace::Column<TprmCurrencyColumn>(AccPaymentsGrid, "DebitCol", "Debit", 100);
    CreditCol = vqaDialogPlace::Column<TprmCurrencyColumn>(AccPaymentsGrid, "CreditCol", "Credit", 100);
    BalanceCol = vqaDialogPlace::Column<TprmCurrencyColumn>(AccPaymentsGrid, "BalanceCol", "Balance", 100);
    for (TControl* control : std::initializer_list<TControl*>{&ClientPanel, &FindEdit, &AccPaymentsGrid})
        control->SetBiDiMode(BiDiMode());
}

// The handlers go first, because FindEdit.OnChange captures this form and would start LoadData
// during the teardown. The panel is detached after the two controls that sit on it.
TSelectAccPaymentsForm::~TSelectAccPaymentsForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    AccPaymentsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FindEdit, &AccPaymentsGrid, &ClientPanel})
        control->SetParent(nullptr);
}

// FAccCol doubles as the switch of the all-accounts mode: when it is set, LoadData also searches
// the account's code and name and fills the column. It therefore has to be called before the load
// that should use it; a second call does nothing.
void TSelectAccPaymentsForm::AddAccountColumn() {
    if (FAccCol != nullptr) return;
    FAccCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&AccPaymentsGrid, "AccCol", "الحساب", 160, "");
}

// The payment's ID is the tag that LoadData gave the row, so no cell text is parsed.
Int64 TSelectAccPaymentsForm::CurrentPayment() const {
    return AccPaymentsGrid.CurRow() >= 0 ? AccPaymentsGrid.CurrentTag() : 0;
}

// The row number serves as the index into FJournals, which is right only while the grid's rows
// stand in the order LoadData added them. A row outside the list gives 0.
Int64 TSelectAccPaymentsForm::CurrentJournal() const {
    const Integer row = AccPaymentsGrid.CurRow();
    return row >= 0 && static_cast<size_t>(row) < FJournals.size() ? FJournals[static_cast<size_t>(row)] : 0;
}

// Builds one statement from FAcc, FDirection and the search text and refills the grid from it. The
// fields do not reload by themselves, so whoever changes them calls this afterwards.
void TSelectAccPaymentsForm::LoadData() {
    // Lives until the method returns, so that the clearing, the new rows and the selection all
    // fall within one grid update.
    const prmGrids::TUpdateScope update(AccPaymentsGrid);
    AccPaymentsGrid.Clear();
    // Starts before the first row, so the first ActivateNextRow lands on row 0 and matches index 0
    // of FJournals, which is emptied in the same breath.
    AccPaymentsGrid.SetActiveRow(-1);
    FJournals.clear();
    TvqeSession* session = nullptr;
    TkvcSQLTransaction* transaction = ChooserTransaction(*this, session);
    // Without a transaction the list simply stays empty; the old rows are already gone.
    if (transaction == nullptr) return;
    TSQLGather gather(TSQLName("Payments"));
    gather.RegisterField({TSQLName("PayID"), TSQLName("PayJournal"), TSQLName("PayAccount"), TSQLName("PayNote"),
                          TSQLName("PayDate"), TSQLName("PayValue"), TSQLName("PayCur"), TSQLName("JurElmDebit"),
                          TSQLName("JurElmCredit"), TSQLName("MunName"), TSQLName("CurName"), TSQLName("ElmCode"),
                          TSQLName("ElmName")});
    // The inner join drops payments whose journal is missing or is of another document kind than
    // the payment. The joins after it are left joins: a missing kind, currency or account only
    // leaves that text empty.
    gather.RegisterJoin("inner join \"Journals\" on \"JurID\" = \"PayJournal\" and \"JurMuniment\" = \"PayMuniment\"");
    gather.RegisterJoin("left join \"Muniments\" on \"MunID\" = \"PayMuniment\"");
    gather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"PayCur\"");
    gather.RegisterJoin("left join \"Accounts\" on \"ElmID\" = \"PayAccount\"");
    // Name and value pairs for the placeholders. A pair is added only together with the filter
    // that names it, so the two must be changed together.
    std::vector<std::pair<std::string, std::string>> params;
    // Account 0 adds no filter. Values are bound as text, hence the cast to integer inside the
    // statement.
    if (FAcc != 0) {
        gather.FilterCustom("\"PayAccount\" = cast(?Account as integer)", "and");
        params.emplace_back("Account", std::to_string(FAcc));
    }
    // Keeps the payments whose journal is still open, counting a null side as 0. Debit 500 against
    // credit 500 gives 0 and is dropped; debit 500 with a null credit gives 500 and stays.
    gather.FilterCustom("coalesce(\"JurElmDebit\", 0) - coalesce(\"JurElmCredit\", 0) <> 0", "and");
    // The direction is decided by the payment's own PayCredit and PayDebit, whereas the open test
    // above uses the journal's sums.
    if (FDirection == -1) gather.FilterCustom("coalesce(\"PayCredit\", 0) <> 0", "and");
    if (FDirection == 1) gather.FilterCustom("coalesce(\"PayDebit\", 0) <> 0", "and");
    const std::string text = FindEdit.Text();
    if (!text.empty()) {
        // The filter text is a format: each %s takes the escape clause and each doubled percent
        // becomes a single one, giving a "contains" pattern. ?Find appears up to three times but
        // is bound once. A null note never matches, though in the all-accounts mode the row can
        // still be found by the account's code or name.
        const TSQLText escape = prmDBSQLHelper::EscapeClause(gather);
        if (FAccCol != nullptr)
            gather.FilterCustom("(\"PayNote\" like '%%' || ?Find || '%%'%s or \"ElmCode\" like '%%' || ?Find || '%%'%s "
                                "or \"ElmName\" like '%%' || ?Find || '%%'%s)",
                                {escape, escape, escape}, "and");
        else
            gather.FilterCustom("(\"PayNote\" like '%%' || ?Find || '%%'%s)", {escape}, "and");
        // Escaping makes typed wildcards plain characters: "50%" finds notes that contain "50%",
        // not every note that contains "50".
        params.emplace_back("Find", prmDBSQLHelper::EscapeLike(text));
    }
    gather.RegisterOrder(TSQLName("PayDate"), true);
    // The ID breaks ties, so payments of the same day keep a fixed order from one load to the
    // next.
    gather.RegisterOrder(TSQLName("PayID"), true);
    const TprmLookupStatement statement{gather.MakeSelectSQL(), params};
    prmDBSQLHelper::Reading(*transaction, [&] {
        // The command is local to the callback, so it is released before Reading returns.
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            AccPaymentsGrid.ActivateNextRow();
            const Int64 payment = kvFields::ReadAsInt64(command->Field("PayID"));
            const Currency debit = kvFields::ReadAsCurrency(command->Field("JurElmDebit"));
            const Currency credit = kvFields::ReadAsCurrency(command->Field("JurElmCredit"));
            // The tag and the FJournals entry are written once for each activated row.
            // CurrentPayment and CurrentJournal depend on this pairing, so a row must not be
            // skipped between the two.
            AccPaymentsGrid.Columns()->SetActiveTag(payment);
            FJournals.push_back(kvFields::ReadAsInt64(command->Field("PayJournal")));
            IDCol->SetAsString(std::to_string(payment));
            MunCol->SetAsString(kvFields::ReadAsString(command->Field("MunName")));
            DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("PayDate")));
            NoteCol->SetAsString(kvFields::ReadAsString(command->Field("PayNote")));
            CurCol->SetAsString(kvFields::ReadAsString(command->Field("CurName")));
            ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PayValue")));
            DebitCol->SetAsCurrency(debit);
            CreditCol->SetAsCurrency(credit);
            // Debit and credit here are the journal's, not the payment's, so the balance is what
            // is open on the journal. It is negative when credit is larger: 300 - 500 = -200.
            BalanceCol->SetAsCurrency(debit - credit);
            if (FAccCol != nullptr)
                FAccCol->SetAsString(prmStrings::MergeCode(kvFields::ReadAsString(command->Field("ElmCode")),
                                                           kvFields::ReadAsString(command->Field("ElmName"))));
        }
    });
    // Preselects the newest payment, so the dialog can be accepted without first choosing a row.
    if (AccPaymentsGrid.RowCount() > 0) AccPaymentsGrid.SetCurRow(0);
}

// The grid gets the key first and may finish the dialog through the form it is handed. Only keys
// it does not take go on to the base form.
bool TSelectAccPaymentsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (AccPaymentsGrid.FormKeyDown(*this, Key, Shift)) return true;
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

namespace vqaSelectAccPayments {

namespace {

// The chooser shown modally; the current row's payment, or its journal.
Int64 ShowPayments(Integer vAccount, Integer vDirection, bool vAllAccounts, bool vJournal) {
    // The account, the direction and the account column must all be in place before the single
    // LoadData, since setting them does not reload. A result of 0 covers both a cancelled dialog
    // and an accepted one without a current row.
    auto* form = TprmForm::CreateModal<TSelectAccPaymentsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FAcc = vAccount;
    form->FDirection = vDirection;
    if (vAllAccounts) form->AddAccountColumn();
    form->LoadData();
    if (form->ShowModal() != mrOk) return 0;
    return vJournal ? form->CurrentJournal() : form->CurrentPayment();
}

} // namespace

// Account 0 stands for every account here, which is why the account column is asked for along with
// it.
Int64 DoSelectPayments(Integer vDirection) {
    return ShowPayments(0, vDirection, true, false);
}

Int64 DoSelectAccPayments(Integer vAccount) {
    // Needed because 0 in FAcc would list the payments of every account instead of none.
    if (vAccount == 0) return 0;
    return ShowPayments(vAccount, 0, false, false);
}

Int64 DoSelectAccPaymentJournals(Integer vAccount, Integer vDirection) {
    // The same guard as in DoSelectAccPayments; the difference is that the direction is passed on
    // and the payment's journal is returned.
    if (vAccount == 0) return 0;
    return ShowPayments(vAccount, vDirection, false, true);
}

} // namespace vqaSelectAccPayments

// ============================================================================
// TvqaSelectPayGroupForm
// ============================================================================

TvqaSelectPayGroupForm::TvqaSelectPayGroupForm()
    : PayGroupsGridOwned(rtl::New<TvqBrowseGrid>()), PayGroupsGrid(*PayGroupsGridOwned) {
    vqeDialogControls::Frame(*this, "SelectPayGroupForm", vqaSelectPayGroup::Caption, 560, 360, true);
    SetKeyPreview(true);

    ClientPanel.SetName("ClientPanel");
    ClientPanel.SetBevelOuter(bvNone);
    ClientPanel.SetParent(this);
    ClientPanel.SetAlign(alClient);

    vqaDialogPlace::DayEdit(DateEdit, &ClientPanel, 560);
    // User edits and calls from code both go through SetDate, so the reload happens in one place.
    DateEdit.OnChange = [this] { SetDate(DateEdit.AsDate()); };

    vqaDialogPlace::GroupsGrid(PayGroupsGrid, *this, &ClientPanel);
    DateCol = vqaDialogPlace::Column<TprmDateColumn>(PayGroupsGrid, "DateCol", "Date", 120);
    AccDealerCol = vqaDialogPlace::Column<TprmDataColumn>(PayGroupsGrid, "AccDealerCol", "AccDealer", 200);
    CountCol = vqaDialogPlace::Column<TprmIntegerColumn>(PayGroupsGrid, "CountCol", "Count", 80);
    TotalCol = vqaDialogPlace::Column<TprmCurrencyColumn>(PayGroupsGrid, "TotalCol", "Total", 100);
    GroupGuidCol = vqaDialogPlace::Column<TprmStringColumn>(PayGroupsGrid, "GroupGuidCol", "GroupGuid", 120);
    // Never shown, but CurrentGroup reads the chosen GUID from it, so the column has to stay.
    GroupGuidCol->SetVisible(false);
    for (TControl* control : std::initializer_list<TControl*>{&ClientPanel, &DateEdit, &PayGroupsGrid})
        control->SetBiDiMode(BiDiMode());
}

TvqaSelectPayGroupForm::~TvqaSelectPayGroupForm() {
    BeforeDestruction();
    // The handler leads through SetDate to LoadData, so it is removed before the controls are
    // taken apart.
    DateEdit.OnChange = nullptr;
    PayGroupsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&DateEdit, &PayGroupsGrid, &ClientPanel})
        control->SetParent(nullptr);
}

// FDate is stored before the edit is written. If writing the edit fires OnChange, the nested call
// finds the same date and returns, so one change makes one load.
void TvqaSelectPayGroupForm::SetDate(TDateTime vDate) {
    if (FDate == vDate) return;
    FDate = vDate;
    if (DateEdit.AsDate() != vDate) DateEdit.SetAsDate(vDate);
    LoadData();
}

// The form has no edit for the dealer; it is set from code only. Setting the same dealer again
// does not query.
void TvqaSelectPayGroupForm::SetDealer(Integer vDealer) {
    if (FDealer == vDealer) return;
    FDealer = vDealer;
    LoadData();
}

// The GUID comes from the hidden column's text, while the dealer and the date come from the lists
// kept beside the grid.
std::string TvqaSelectPayGroupForm::CurrentGroup() const {
    const Integer row = PayGroupsGrid.CurRow();
    return row >= 0 ? GroupGuidCol->GetText(row) : std::string();
}

// Read from FDealers, since the cell shows the dealer's name; the index is checked, and 0 means no
// row.
Integer TvqaSelectPayGroupForm::CurrentDealer() const {
    const Integer row = PayGroupsGrid.CurRow();
    return row >= 0 && static_cast<size_t>(row) < FDealers.size() ? FDealers[static_cast<size_t>(row)] : 0;
}

TDateTime TvqaSelectPayGroupForm::CurrentDate() const {
    const Integer row = PayGroupsGrid.CurRow();
    return row >= 0 && static_cast<size_t>(row) < FDates.size() ? FDates[static_cast<size_t>(row)] : TDateTime(0);
}

// Refills the grid and the parallel lists FDealers and FDates. The lists are emptied together with
// the grid, so an index never refers to rows of an earlier load.
void TvqaSelectPayGroupForm::LoadData() {
    const prmGrids::TUpdateScope update(PayGroupsGrid);
    PayGroupsGrid.Clear();
    PayGroupsGrid.SetActiveRow(-1);
    FDealers.clear();
    FDates.clear();
    TvqeSession* session = nullptr;
    TkvcSQLTransaction* transaction = ChooserTransaction(*this, session);
    if (transaction == nullptr) return;
    prmDBSQLHelper::Reading(*transaction, [&] {
        // The dealers' names, by account.
        std::map<Integer, std::string> names;
        {
            // The inner block releases this command before the group statement is opened on the
            // same transaction.
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand();
            command->SetSQLText("select \"ElmID\", \"ElmName\" from \"Accounts\" where \"AccIsDealer\"");
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                names[kvFields::ReadAsInteger(command->Field("ElmID"))] =
                    kvFields::ReadAsString(command->Field("ElmName"));
        }
        TSQLGather gather(TSQLName("Payments"));
        // These three fields are repeated in RegisterGroup below, because PostgreSQL requires
        // plain columns beside aggregates to be grouped. Three payments of 100, 250 and 50 with
        // the same GUID, day and dealer become one row with count 3 and total 400.
        gather.RegisterField({TSQLName("PayGroupGuid"), TSQLName("PayDate"), TSQLName("PayAccDealer")});
        gather.RegisterField(TSQLText::Trusted("count(*)"), {}, false, TSQLName("PayCount"));
        gather.RegisterField(TSQLText::Trusted("sum(\"PayValue\")"), {}, false, TSQLName("PayValue"));
        // Leads from the payment through its journal to the document kind, whose GUID is filtered
        // below. Though these are left joins, that filter removes payments without a journal or
        // kind, since a null GUID equals nothing. "Elements" serves the department filter.
        gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"PayJournal\"");
        gather.RegisterJoin("left join \"Elements\" on \"ElmID\" = \"PayAccDealer\"");
        gather.RegisterJoin("left join \"Muniments\" on \"MunID\" = \"JurMuniment\"");
        std::vector<std::pair<std::string, std::string>> params;
        gather.FilterCustom("\"PayGroupGuid\" is not null", "and");
        // The whole list is bound as one array value, so the statement's text does not depend on
        // how many kinds there are. An empty array matches no payment.
        gather.FilterCustom("\"MunGuid\" = any(cast(?Guids as text[]))", "and");
        params.emplace_back("Guids", vqaSelectPayGroup::TextArray(FGuids));
        if (FDealer != 0) {
            gather.FilterCustom("\"PayAccDealer\" = cast(?Dealer as integer)", "and");
            params.emplace_back("Dealer", std::to_string(FDealer));
        }
        // The day is always filtered, unlike the dealer. The year-month-day text can be read by
        // the database in one way only, and it leaves out any time part of FDate.
        gather.FilterCustom("\"PayDate\" = cast(?Date as date)", "and");
        params.emplace_back("Date", rtl::FormatDateTime("yyyy-mm-dd", FDate));
        session->FilterDepartments(gather, TSQLName("ElmDepartment"));
        gather.RegisterGroup({TSQLName("PayGroupGuid"), TSQLName("PayDate"), TSQLName("PayAccDealer")});
        // Gives a repeatable order and puts rows of one GUID side by side when it spans several
        // dealers; it says nothing about time.
        gather.RegisterOrder(TSQLName("PayGroupGuid"));
        const TprmLookupStatement statement{gather.MakeSelectSQL(), params};
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            PayGroupsGrid.ActivateNextRow();
            const Integer dealer = kvFields::ReadAsInteger(command->Field("PayAccDealer"));
            // One entry in FDealers and one in FDates for each row, the same pairing with the row
            // number that CurrentDealer and CurrentDate rely on.
            FDealers.push_back(dealer);
            GroupGuidCol->SetAsString(kvFields::ReadAsString(command->Field("PayGroupGuid")));
            FDates.push_back(kvFields::ReadAsDateTime(command->Field("PayDate")));
            DateCol->SetAsDateTime(FDates.back());
            AccDealerCol->SetAsData(dealer);
            // Looked up with find so that an unknown dealer adds nothing to the map. An account
            // not marked as dealer keeps its ID in the cell but shows no name.
            const auto name = names.find(dealer);
            AccDealerCol->SetAsString(name != names.end() ? name->second : std::string());
            CountCol->SetAsInteger(kvFields::ReadAsInteger(command->Field("PayCount")));
            TotalCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PayValue")));
        }
    });
    if (PayGroupsGrid.RowCount() > 0) PayGroupsGrid.SetCurRow(0);
}

bool TvqaSelectPayGroupForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (PayGroupsGrid.FormKeyDown(*this, Key, Shift)) return true;
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

namespace vqaSelectPayGroup {

// An element may contain commas, quotes or braces without splitting the array, because the builder
// does the quoting. LoadData binds the result to ?Guids.
std::string TextArray(const std::vector<std::string>& vTexts) {
    TprmDBArrayText array;
    for (const std::string& text : vTexts)
        array.Text(text, aetEmpty);
    return array.Done();
}

bool DoSelectPayGroup(const std::vector<std::string>& vGuids, std::string& vGroupGuid, Integer& vDealer,
                      TDateTime& vDate) {
    // Cleared before anything else, so that each early return leaves the outputs empty.
    vGroupGuid.clear();
    vDealer = 0;
    vDate = 0;
    auto* form = TprmForm::CreateModal<TvqaSelectPayGroupForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Must come before SetDate, whose reload is the first to use the list; assigning FGuids does
    // not reload.
    form->FGuids = vGuids;
    TvqeSession* session = form->GetSession();
    // Fills the grid for the first time. The server's day is preferred over the local clock;
    // without a session there is no transaction either, so the list stays empty.
    form->SetDate(session != nullptr ? session->ServerDate() : rtl::Date());
    // Accepting an empty list counts as no choice, so true always comes with a current row.
    if (form->ShowModal() != mrOk || form->PayGroupsGrid.CurRow() < 0) return false;
    vGroupGuid = form->CurrentGroup();
    vDealer = form->CurrentDealer();
    vDate = form->CurrentDate();
    return true;
}

} // namespace vqaSelectPayGroup
