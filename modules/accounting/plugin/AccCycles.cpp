/*
 * Reads an accounting period from "viewAccCycles", shows it on a card and generates or deletes the
 * vouchers that close it. The card keeps the row it last read in FCycle; its date panel and
 * voucher links are built from that row, so the row has to be read before they are rebuilt.
 * Closing goes through DoRoundCycle, which refuses a period that already has vouchers, adds the
 * voucher kind to the row and hands it to a modal form. The form computes the final accounts,
 * lists them, and fills a grid with the ledger lines of the selected one. Writing the vouchers
 * ends the form with mrOk, and that result makes the card reload.
 */
#include "modules/accounting/plugin/AccCycles.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <exception>
#include <utility>

using prmLangs::_;

namespace {

constexpr Integer cAcyCardWidth = 640;
constexpr Integer cAcyCardRows = 6;
constexpr Integer cAcyCardHeight = 440;
// The second section puts a negative balance in parentheses instead of giving it a minus sign, so
// -1234.5 reads as (1,234.5).
constexpr const char* cAcyBalanceFormat = "#,###0.##;(#,###0.##);";

// The period's row of the view; an empty row when there is none.
TManagedParams AcyReadCycle(TkvcSQLTransaction& vTR, Int64 vID) {
    // The coalesce makes a period without vouchers read as empty text instead of null, since the
    // column is read as a string below.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"AccyID\", \"AccyName\", \"AccyCode\", \"AccyAccClose\", \"AccyAccFinal\", \"AccyAccRound\", "
        "coalesce(\"AccyVouchers\", '') \"AccyVouchers\", \"AccyMinDate\", \"AccyMaxDate\", \"AccyFromDate\", "
        "\"AccyToDate\" from \"viewAccCycles\" where \"AccyID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    TManagedParams row;
    // No matching period gives a row without entries. DoRoundCycle recognises this by a Count of
    // 0.
    if (!command->Execute(true) || command->Done()) return row;
    const TkvcFields* fields = command->Fields();
    // Account ids are kept as text here as well; the closing form reads them back with AsInteger.
    for (const char* name : {"AccyID", "AccyName", "AccyCode", "AccyAccClose", "AccyAccFinal", "AccyAccRound",
                             "AccyVouchers"})
        row.Force(name).SetAsString(kvFields::ReadAsString(fields->FieldByName(name)));
    for (const char* name : {"AccyMinDate", "AccyMaxDate", "AccyFromDate", "AccyToDate"}) {
        // Force creates the entry before the null test, so a null date is present but empty.
        // AcyDateText relies on that to show a blank.
        const TkvCustomField* field = fields->FieldByName(name);
        PDataString value = row.Force(name);
        if (!kvFields::ReadIsNull(field)) value.SetAsDateTime(kvFields::ReadAsDateTime(field));
    }
    return row;
}

// Throws instead of returning null, so callers use the session and its transaction without testing
// them. TAccCyclesCardForm::ReadCycle asks vqeSession directly because it must also work with
// nobody logged in.
TvqeSession* AcySession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the financial periods: no user is logged in");
    return session;
}

// No session or no logged-in user counts as not being an administrator.
bool AcyIsAdmin() {
    TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    return user != nullptr && user->IsAdmin;
}

// Tests the text before converting: a missing date gives an empty string, where formatting it
// straight away would print a date the period does not have.
std::string AcyDateText(const TManagedParams& vRow, const char* vName) {
    TManagedParams row = vRow;
    const std::string text = row.GetData(vName).AsString();
    if (text.empty()) return {};
    return rtl::FormatDateTime("yyyy-mm-dd", row.GetData(vName).AsDateTime());
}

} // namespace

// --- the closing entry --------------------------------------------------------------------------

namespace AccCycles {

// True means the vouchers were written: WriteVouchersClick sets mrOk after a successful write. A
// refusal is logged and gives false, as does closing the form without writing.
bool DoRoundCycle(Int64 vID) {
    TvqeSession* session = AcySession();
    const TArrList<Integer> kinds = session->Muniments().EnumGuid("CloseVouchers");
    TManagedParams cycle = AcyReadCycle(*session->Transaction(), vID);
    if (kinds.FCount == 0) {
        prmClasses::LogErr(_("accounts->msgInvalidCloseMuniment"));
        return false;
    }
    // Refuses an id of 0, a period that is not found, and one whose voucher list is not empty. The
    // last keeps a period from being closed twice; its vouchers have to be deleted first. All
    // three log the same message.
    if (vID == 0 || cycle.Count() == 0 || !vqaClasses::ReadCloseVouchers(cycle.GetData("AccyVouchers").AsString()).empty()) {
        prmClasses::LogErr(_("accounts->msgInvalidID"));
        return false;
    }
    // The kind is not a column of the view, so it travels to the form inside the row, where
    // WriteVouchersClick reads it. When several kinds are marked "CloseVouchers", the first in the
    // list is taken.
    cycle.Force("Muniment").SetAsInteger(kinds.FList[0]);
    auto* form = TprmForm::CreateModal<TAccCycleRoundingForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // The row is loaded before the form is shown because the calculation made at start-up takes
    // its dates and accounts from it.
    form->Load(cycle);
    return form->ShowModal() == mrOk;
}

} // namespace AccCycles

// --- the period card ----------------------------------------------------------------------------

TAccCyclesCardForm::TAccCyclesCardForm() {
    SetName("AccCyclesCardForm");
    SetCaption(std::string(AccCycles::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The two numbers after each caption are the column and the row of the field, both counted
    // from 0.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "AccyName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "AccyCode", "الرمز", 1, 0);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "AccyDoc", "الوثيقة", 0, 1);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "AccyDate", "التاريخ", 1, 1);
    vqaPlace::Labelled(AccCloseEdit, this, "AccCloseEdit", "AccyAccClose", "حساب بضاعة آخر المدة", 0, 2);
    AccCloseEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(AccFinalsEdit, this, "AccFinalsEdit", "AccyAccFinal", "حـ . الختامي", 1, 2);
    vqaPlace::Labelled(AccyRoundEdit, this, "AccyRoundEdit", "AccyAccRound", "حساب التدوير", 0, 3);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "AccyNote", "ملاحظات", 0, 4, 2 * vqaPlace::ColumnWidth + 16);
    // The note is taller than one row and runs into the next. That is why cAcyCardRows is 6
    // although the fields start in rows 0 to 4.
    NoteEdit.SetBounds(NoteEdit.Left(), NoteEdit.Top(), NoteEdit.Width(), vqaPlace::RowHeight + 24);
    const Integer panelTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cAcyCardRows;
    LabelControl.SetName("LabelControl");
    LabelControl.SetParent(this);
    LabelControl.SetCaption("معلومات");
    LabelControl.SetDrawCells(true);
    // The panel reaches the card's foot: the card fits its controls, and must
    // stand tall enough for the side column to show a period's voucher links.
    LabelControl.SetBounds(vqaPlace::FirstLeft, panelTop, 2 * vqaPlace::ColumnWidth + 16,
                           std::max(LabelControl.ItemHeight() * 4 + 2, cAcyCardHeight - panelTop - 8));
    // When the four info lines fit, the panel is 440 - panelTop - 8 high and the client height
    // comes to exactly 440. A larger item height makes the card grow instead of cutting lines off.
    SetClientSize(cAcyCardWidth, panelTop + LabelControl.Height() + 8);
    // Comes after every SetBounds, since it works on positions already set; a control placed later
    // would keep its left-to-right position.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members, destroyed before the base form is. They are detached first so that the
// base does not still hold them as children when it goes.
TAccCyclesCardForm::~TAccCyclesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &DocEdit, &DateEdit, &AccCloseEdit, &AccFinalsEdit, &AccyRoundEdit,
                      &NoteEdit, &LabelControl});
}

void TAccCyclesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "AccCycles";
    Info.IDField = "AccyID";
    Info.DefaultControl = &CodeEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaCyclesEdit>()); };
}

// Without a session or with an id of 0 the row becomes empty instead of raising. This also clears
// the previous period's dates and vouchers when the card moves to a new record.
void TAccCyclesCardForm::ReadCycle(Int64 vID) {
    TvqeSession* session = vqeSession();
    FCycle = session != nullptr && session->Transaction() != nullptr && vID != 0
                 ? AcyReadCycle(*session->Transaction(), vID)
                 : TManagedParams();
}

void TAccCyclesCardForm::Refresh(Int64 vID) {
    (void)LoadID(vID);
    // Vouchers may have been written or deleted since the last read, so the row is fetched again
    // before the links and dates that depend on it are rebuilt.
    ReadCycle(vID);
    BuildLinks(DBState());
    BuildInfo();
}

void TAccCyclesCardForm::DoLoadID(Int64 vID) {
    TvqrDBForm::DoLoadID(vID);
    // Must precede BuildLinks: the voucher links come from FCycle and would otherwise belong to
    // the period shown before.
    ReadCycle(vID);
    BuildLinks(DBState());
    BuildInfo();
}

// Works on the row last read, not on the database. Handlers that decide something from the list
// therefore call ReadCycle first.
std::vector<Int64> TAccCyclesCardForm::CycleVouchers() const {
    TManagedParams cycle = FCycle;
    return vqaClasses::ReadCloseVouchers(cycle.GetData("AccyVouchers").AsString());
}

void TAccCyclesCardForm::BuildInfo() {
    LabelControl.Fill([&](TLabelItems& Items) {
        Integer row = 0;
        const std::pair<const char*, const char*> dates[] = {{"AccyMinDate", "أول حركة"},
                                                             {"AccyMaxDate", "آخر حركة"},
                                                             {"AccyFromDate", "من التاريخ"},
                                                             {"AccyToDate", "الى التاريخ"}};
        // A missing date still takes its line, with an empty value, so the four captions keep
        // their places.
        for (const auto& [name, caption] : dates)
            Items.CreateLabel(_(caption), AcyDateText(FCycle, name))->AtRow(row++);
    });
}

void TAccCyclesCardForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    // Closing and deleting are tied to the browse state, so they do not act on a record being
    // edited. The voucher links below pass true and do not depend on it.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(std::string(AccCycles::RoundingCaption), [this](TToolLink*) { RoundCycleClick(); },
                           Int64(0), browsing);
    if (AcyIsAdmin())
        (void)RegisterToolLink(std::string(AccCycles::DeleteVouchersCaption),
                               [this](TToolLink*) { DeleteVouchersClick(); }, Int64(0), browsing);
    // A period without vouchers gets no voucher heading either.
    const std::vector<Int64> vouchers = CycleVouchers();
    if (vouchers.empty()) return;
    (void)RegisterToolLabel(std::string(AccCycles::VouchersLabel));
    // The id is captured by value because the click comes long after the loop variable is gone.
    for (const Int64 id : vouchers)
        (void)RegisterToolLink(
            std::to_string(id) + "{$t-}", [this, id](TToolLink*) { ViewVoucherClick(id); }, id, true);
}

void TAccCyclesCardForm::RoundCycleClick() {
    // Another user may have closed the period since the card was loaded, so the list is read
    // afresh. DoRoundCycle tests it again, but would log the refusal, where this shows the user a
    // message.
    ReadCycle(ID());
    if (!CycleVouchers().empty()) {
        (void)prmEngines::MsgStop("accounts->msgHasVouchers");
        return;
    }
    if (AccCycles::DoRoundCycle(ID())) Refresh(ID());
}

void TAccCyclesCardForm::ViewVoucherClick(Int64 vVoucher) {
    // Without an accounting agent the click does nothing.
    if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::RunVoucher(*agent, vVoucher);
}

void TAccCyclesCardForm::DeleteVouchersClick() {
    // Tested again although the link is registered for administrators, because the login may
    // differ from the one the links were built for.
    if (!AcyIsAdmin()) return;
    // Reads the current list so that the vouchers deleted are those the period holds now, not
    // those shown when the card was loaded.
    ReadCycle(ID());
    const std::vector<Int64> vouchers = CycleVouchers();
    // The empty test stands first, so the user is not asked to confirm a deletion with nothing to
    // delete.
    if (vouchers.empty() || !prmEngines::MsgYes("accounts->msgDeleteVouchers")) return;
    TvqeSession* session = AcySession();
    const Int64 id = ID();
    // Deleting the vouchers and clearing the list belong together. If the list stayed behind, the
    // card would link to vouchers that are gone and DoRoundCycle would go on refusing the period.
    prmDB::TRExecute(*session->Transaction(), [&] {
        vqaClasses::DeleteVouchers(*session->Transaction(), vouchers);
        std::unique_ptr<TkvcSQLCommand> command =
            session->Transaction()->CreateCommand("update \"AccCycles\" set \"AccyVouchers\" = null where \"AccyID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), id);
        (void)command->Execute(false);
    });
    Refresh(id);
}

// --- the closing tool ---------------------------------------------------------------------------

TvqaCycleRoundingGrid::TvqaCycleRoundingGrid() {
    SetSolid(true);
    SetShowFooter(false);
    SetReadOnly(true);
}

// These columns are filled cell by cell in AccListBoxChange. Amounts appear twice, in the line's
// own currency and in the base currency, with the rate between them.
void TvqaCycleRoundingGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    AccountCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "AccountCol", _("الحساب"), 150, "");
    BranchCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "BranchCol", _("الفرع"), 70, "");
    CurCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CurCol", _("العملة"), 60, "");
    CurDebitCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "CurDebitCol", _("مدين بالعملة"), 95, "");
    CurCreditCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "CurCreditCol", _("دائن بالعملة"), 95, "");
    EquCol = TprmCustomColumn::AutoCreate<TprmDoubleColumn>(this, "EquCol", _("Equ"), 60, "");
    DebitCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "DebitCol", _("مدين"), 80, "");
    CreditCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "CreditCol", _("دائن"), 80, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "NoteCol", _("ملاحظات"), 170, "");
}

// Paints the column names over the base header, sharing the available width in proportion to the
// column widths. With widths 230 and 80 in a rectangle of 320, the cells get 320 * 230 / 310 = 237
// and 320 * 80 / 310 = 82 pixels; integer division leaves the last pixel unused.
void TvqaCycleFinalsListBox::PaintHeader(const TRect& Rect) {
    TprmListBox::PaintHeader(Rect);
    TCanvas& canvas = *Canvas();
    canvas.Font().SetColor(clBlack);
    const Integer sum = Columns().SumWidth();
    const Integer width = Rect.Right - Rect.Left;
    const bool rightToLeft = UseRightToLeftAlignment();
    // In right-to-left reading the first column starts at the right edge and the cursor moves
    // left.
    Integer cursor = rightToLeft ? Rect.Right : Rect.Left;
    // The test of sum guards the division below when all columns have zero width.
    for (Integer i = 0; sum > 0 && i < Columns().Count(); ++i) {
        const TprmPaintColumn* column = Columns().GetItem(i);
        const Integer w = width * column->Width() / sum;
        const TRect cell = rightToLeft ? TRect{cursor - w, Rect.Top, cursor, Rect.Bottom}
                                       : TRect{cursor, Rect.Top, cursor + w, Rect.Bottom};
        const Integer textWidth = canvas.TextWidth(column->Name());
        // Keeps 4 pixels between the name and the edge where reading starts.
        const Integer x = rightToLeft ? cell.Right - 4 - textWidth : cell.Left + 4;
        canvas.TextRect(cell, x, cell.Top + (cell.Bottom - cell.Top - canvas.TextHeight(column->Name())) / 2,
                        column->Name());
        cursor += rightToLeft ? -w : w;
    }
}

// AccyGrid and AccListBox refer to the objects held by FAccyGrid and FAccListBox. Members are
// initialised in declaration order, so the holders must stay declared before the references.
TAccCycleRoundingForm::TAccCycleRoundingForm()
    : FAccyGrid(rtl::New<TvqaCycleRoundingGrid>()), FAccListBox(rtl::New<TvqaCycleFinalsListBox>()), AccyGrid(*FAccyGrid),
      AccListBox(*FAccListBox) {
    vqeDialogControls::Frame(*this, "AccCycleRoundingForm", _(std::string(AccCycles::RoundingCaption)), 1200, 520,
                             true);
    // The three fields show the period and cannot be edited here. Each is 250 wide with a gap of
    // 10, which gives the left positions 8, 268 and 528.
    const auto place = [this](auto& vEdit, const char* vName, const char* vLabel, Integer vLeft) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(70);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(vLeft, 8, 250, 24);
        vEdit.SetReadOnly(true);
    };
    place(CodeEdit, "CodeEdit", "الرمز", 8);
    place(FromDateEdit, "FromDateEdit", "من التاريخ", 268);
    place(ToDateEdit, "ToDateEdit", "الى التاريخ", 528);
    AccListBox.SetName("AccListBox");
    AccListBox.SetParent(this);
    AccListBox.SetBounds(8, 40, 320, 470);
    AccListBox.SetShowHeader(true);
    (void)AccListBox.Columns().Add(_("الحساب"), 230);
    (void)AccListBox.Columns().Add(_("الرصيد"), 80);
    AccListBox.OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { AccListBoxChange(); };
    AccyGrid.SetName("AccyGrid");
    AccyGrid.SetParent(this);
    // The list ends at 328, the grid starts 8 further on and ends at 1192, leaving 8 of the form's
    // width of 1200. A change to one width has to be carried through the others.
    AccyGrid.SetBounds(336, 40, 856, 470);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAccCycleRoundingForm::~TAccCycleRoundingForm() {
    BeforeDestruction();
    // The handler is cleared before the controls are detached, so an index change during teardown
    // cannot call into a form that is being destroyed.
    AccListBox.OnIndexChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&CodeEdit, &FromDateEdit, &ToDateEdit, &AccListBox,
                                                              &AccyGrid})
        control->SetParent(nullptr);
}

void TAccCycleRoundingForm::Load(const TManagedParams& vCycle) {
    FCycle = vCycle;
    CodeEdit.SetText(FCycle.GetData("AccyCode").AsString());
    FromDateEdit.SetAsDate(FCycle.GetData("AccyFromDate").AsDateTime());
    ToDateEdit.SetAsDate(FCycle.GetData("AccyToDate").AsDateTime());
    TvqeSession* session = AcySession();
    // Branch and currency names are fetched once here; NameOf then searches them in memory instead
    // of querying for each ledger line.
    FBrns = prmDB::LookupRows(*session->Transaction(), TSQLName("Branches"), {TSQLName("ElmID"), TSQLName("ElmName")});
    FCurs = prmDB::LookupRows(*session->Transaction(), TSQLName("Currencies"), {TSQLName("CurID"), TSQLName("CurName")});
    BuildLinks();
}

void TAccCycleRoundingForm::DoStartUp() {
    TvqrForm::DoStartUp();
    // Calculates on opening, so the list and grid are filled without a click.
    CalculateClick();
}

void TAccCycleRoundingForm::DoBuildLinks() {
    TvqrForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("احتساب", [this](TToolLink*) { CalculateClick(); });
    (void)RegisterToolLink("توليد القيود", [this](TToolLink*) { WriteVouchersClick(); });
}

// Linear search; the first row with the id wins. An unknown id gives an empty string, which leaves
// the grid cell blank.
std::string TAccCycleRoundingForm::NameOf(const TManagedParamsArray& vRows, const char* vKey, const char* vName,
                                          Integer vID) const {
    for (const TManagedParams& row : vRows) {
        TManagedParams copy = row;
        if (copy.GetData(vKey).AsInteger() == vID) return copy.GetData(vName).AsString();
    }
    return {};
}

void TAccCycleRoundingForm::CalculateClick() {
    TvqeSession* session = AcySession();
    prmClasses::LogTick("Calculate", [&] {
        TManagedParams params;
        params.Force("FromDate").SetAsDateTime(FCycle.GetData("AccyFromDate").AsDateTime());
        params.Force("ToDate").SetAsDateTime(FCycle.GetData("AccyToDate").AsDateTime());
        params.Force("AccClose").SetAsInteger(FCycle.GetData("AccyAccClose").AsInteger());
        params.Force("AccFinal").SetAsInteger(FCycle.GetData("AccyAccFinal").AsInteger());
        params.Force("AccRound").SetAsInteger(FCycle.GetData("AccyAccRound").AsInteger());
        // Each calculation starts from a new object, so figures of an earlier run are not added
        // to. The object is kept because the grid and WriteVouchersClick work from it afterwards.
        FAccItems = std::make_unique<TAccItems>(*session->Transaction(), true);
        FAccItems->ComputeFinals(params);
    });
    AccyGrid.Clear();
    AccListBox.Clear();
    for (const TAccFinal& final : FAccItems->FinalAccounts()) {
        // Final accounts that no line went to are left out of the list.
        if (final.Count == 0) continue;
        // The semicolon separates the two list columns, account and balance. The final account's
        // id goes along as the item's tag, which AccListBoxChange uses to pick the ledger lines.
        const std::string text = rtl::Format("%s;%s", {final.Account != nullptr ? final.Account->CodeName() : "",
                                                       rtl::FormatCurr(cAcyBalanceFormat, final.Balance())});
        (void)AccListBox.Items()->Add(text, {}, final.ID);
    }
    if (AccListBox.Count() > 0) (void)AccListBox.ChangeItemIndex(0, true, true);
    // Called directly as well, so the grid matches the list whether or not the selection change
    // raised the event. A second fill does no harm because the grid is cleared first.
    AccListBoxChange();
}

void TAccCycleRoundingForm::AccListBoxChange() {
    const Integer face = AccListBox.SelectedTag();
    // Holds the grid's update scope until the method is left, early returns included.
    const prmGrids::TUpdateScope update(AccyGrid);
    AccyGrid.Clear();
    if (FAccItems == nullptr || FAccItems->GetCount() == 0 || face == 0) return;
    Integer row = 0;
    FAccItems->LedgerForEach([&](const TBalanceDetail& Detail) {
        // Lines of other final accounts are skipped, and so are those whose balance in their own
        // currency is zero; the base currency balance is not looked at.
        if (Detail.CurBalance() == Currency() || Detail.FFace != face) return;
        // The row number advances after the filter, so skipped lines leave no gaps.
        AccyGrid.SetActiveRow(row++);
        AccyGrid.AccountCol->SetAsString(Detail.FAccount != nullptr ? Detail.FAccount->FName : std::string());
        AccyGrid.BranchCol->SetAsString(NameOf(FBrns, "ElmID", "ElmName", Detail.FBranch));
        AccyGrid.CurCol->SetAsString(NameOf(FCurs, "CurID", "CurName", Detail.FCur));
        const Currency cur = Detail.CurBalance();
        // The sign chooses the column and the amount is shown positive: a balance of -250 gives
        // debit 0 and credit 250. The base currency columns follow the same rule with their own
        // sign.
        AccyGrid.CurDebitCol->SetAsCurrency(cur > Currency() ? cur : Currency());
        AccyGrid.CurCreditCol->SetAsCurrency(cur < Currency() ? -cur : Currency());
        AccyGrid.EquCol->SetAsDouble(Detail.Equ());
        const Currency base = Detail.Balance();
        AccyGrid.DebitCol->SetAsCurrency(base > Currency() ? base : Currency());
        AccyGrid.CreditCol->SetAsCurrency(base < Currency() ? -base : Currency());
        AccyGrid.NoteCol->SetAsString(Detail.FNote);
    });
    // Filling leaves the last row active, so the grid is returned to its first.
    if (row > 0) AccyGrid.SetActiveRow(0);
}

void TAccCycleRoundingForm::WriteVouchersClick() {
    // Writes from the calculation already on screen, without computing again, and asks for
    // confirmation first.
    if (FAccItems == nullptr || !prmEngines::MsgYes("accounts->msgWriteVouchers")) return;
    try {
        // The vouchers take the period's end date and the kind that DoRoundCycle put into the row.
        FWritten = FAccItems->WriteCloseVouchers(FCycle.GetData("AccyID").AsInteger(),
                                                 FCycle.GetData("AccyAccRound").AsInteger(),
                                                 FCycle.GetData("Muniment").AsInteger(),
                                                 FCycle.GetData("AccyToDate").AsDateTime());
    } catch (const EprmException& error) {
        (void)prmEngines::MsgNotice(error.what());
        // The modal result is not set, so the form stays open with its figures and the user can
        // try again. Exceptions of other types are not caught here.
        return;
    }
    // Ends ShowModal with the result that DoRoundCycle turns into true, upon which the card
    // reloads and shows the new voucher links.
    SetModalResult(mrOk);
}
