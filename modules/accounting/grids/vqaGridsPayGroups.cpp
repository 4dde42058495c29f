// The payment groups grids.

#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/records/vqaElements.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using prmLangs::_;

namespace {

constexpr const char* cRecordID = "RecordID";

// The title is passed through the translation function here, so callers give the source text and
// must not translate it themselves. The name passed as vName goes in unchanged.
template <typename T> T* pgColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, _(vTitle), vWidth, "");
}

std::string pgText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

// Needs AccCode and AccName in the result set, which pgElementJoins registers. A select built
// without that helper cannot use this function.
std::string pgCodeName(TkvcSQLCommand& vCommand) {
    return prmStrings::MergeCode(pgText(vCommand, "AccCode"), pgText(vCommand, "AccName"));
}

TvqeSession* pgSession() {
    return vqeSession();
}

// Gives null both without a session and when the session has no accounting agent, so callers test
// the result before using it.
TAccAgent* pgAgent() {
    TvqeSession* session = pgSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

// The element look-ups every load joins.
void pgElementJoins(TSQLGather& vGather, const char* vAccount, const char* vDealer, const char* vBranch,
                    const char* vSubAccount) {
    // Each look-up table has its own alias because they share the column names ElmID, ElmName and
    // ElmCode, and because "Accounts" is joined twice, once for the account and once for the
    // dealer.
    vGather.RegisterField(TSQLName("aa.\"ElmName\""), false, TSQLName("AccName"));
    vGather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    // A null vDealer drops this field and the dd join below together. The two tests must stay
    // alike, since a field without its join would name an unknown alias.
    if (vDealer != nullptr) vGather.RegisterField(TSQLName("dd.\"ElmName\""), false, TSQLName("DlrName"));
    vGather.RegisterField(TSQLName("bb.\"ElmName\""), false, TSQLName("BrnName"));
    vGather.RegisterField(TSQLName("ss.\"ElmName\""), false, TSQLName("SbaName"));
    // The column names are pasted into the SQL text and not bound, so callers must pass fixed
    // literals, as the loads here do. Left joins keep a row whose account, branch or sub-account
    // has no match; its name is then null.
    vGather.RegisterJoin(
        TSQLText::Trusted(std::string("left join \"Accounts\" aa on aa.\"ElmID\" = \"") + vAccount + "\""));
    if (vDealer != nullptr)
        vGather.RegisterJoin(
            TSQLText::Trusted(std::string("left join \"Accounts\" dd on dd.\"ElmID\" = \"") + vDealer + "\""));
    vGather.RegisterJoin(
        TSQLText::Trusted(std::string("left join \"Branches\" bb on bb.\"ElmID\" = \"") + vBranch + "\""));
    vGather.RegisterJoin(
        TSQLText::Trusted(std::string("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"") + vSubAccount + "\""));
}

// The journal's seven fields every group load reads.
void pgJournalFields(TSQLGather& vGather) {
    // JurDebit less JurCredit gives a row's value and JurElmDebit less JurElmCredit its remainder;
    // ReadGroupRows takes both differences. The caller has to join "Journals" itself.
    vGather.RegisterField({TSQLName("JurDate"), TSQLName("JurMuniment"), TSQLName("JurRefID"), TSQLName("JurDebit"),
                           TSQLName("JurCredit"), TSQLName("JurElmDebit"), TSQLName("JurElmCredit")});
}

} // namespace

namespace vqaGridsPayGroups {

// Turns a signed base amount into an unsigned currency amount by dividing by the rate: -300 at
// rate 1.5 gives 200. A zero, infinite or NaN rate gives 0 instead of a division that has no
// usable result. The final Abs keeps the result positive for a negative rate too.
Currency LocalToCur(Currency vLocal, double vRate) {
    if (vRate == 0 || !std::isfinite(vRate)) return Currency();
    return Currency::FromDouble(std::fabs(vLocal.ToDouble()) / vRate).Abs();
}

} // namespace vqaGridsPayGroups

// ---------------------------------------------------------------- TvqaCustomJurItemsGrid

void TvqaCustomJurItemsGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    // CheckedCol is made only for grids that pay by ticking rows, so code using it has to test it
    // for null first.
    if (DoNeedCheckCol()) CheckedCol = pgColumn<TprmSelectColumn>(this, "Check", "تحديد", 80);
    IDCol = pgColumn<TprmIntegerColumn>(this, "ID", "المتسلسل", 80);
    AccountCol = pgColumn<TvqaAccountCol>(this, "Account", "الحساب", 230);
    BranchCol = pgColumn<TprmDataColumn>(this, "BranchAccount", "الفرع", 100);
    DealerCol = pgColumn<TprmDataColumn>(this, "Dealer", "المندوب", 100);
    SubAccountCol = pgColumn<TprmDataColumn>(this, "SubAccount", "الحساب الثانوي", 100);
    MunimentCol = pgColumn<TprmDataColumn>(this, "Muniment", "المستند", 80);
    MunNumberCol = pgColumn<TprmDataColumn>(this, "MunNumber", "الرقم", 80);
    DateCol = pgColumn<TprmDateColumn>(this, "Date", "التاريخ", 100);
    DocCol = pgColumn<TprmStringColumn>(this, "Doc", "الوثيقة", 80);
    NoteCol = pgColumn<TprmStringColumn>(this, "Note", "ملاحظات", 160);
}

// Ties the active row to its source: the journal goes into the row's tag, the record id into its
// number and into the "RecordID" parameter. The number is cut down to Integer, so the parameter is
// what keeps a large Int64 id whole. RowRecordID reads the pair back, and CollectPayItems takes
// the journal from the tag.
void TvqaCustomJurItemsGrid::SetActiveIdentity(Int64 vJournal, Int64 vRecord) {
    TprmRow* row = Columns()->GetForceRows(ActiveRow());
    row->SetTag(vJournal);
    row->SetNumber(static_cast<Integer>(vRecord));
    row->GetParams(cRecordID).SetAsInt64(vRecord);
}

// Returns 0 for a missing row, which callers treat as "no record".
Int64 TvqaCustomJurItemsGrid::RowRecordID(Integer vRow) const {
    TprmRow* row = Columns()->GetRows(vRow);
    if (row == nullptr) return 0;
    const Int64 id = row->GetParams(cRecordID).AsInt64();
    // The parameter wins because it holds the full id; the row's number is used when the parameter
    // is absent or zero.
    return id != 0 ? id : row->Number();
}

// ---------------------------------------------------------------- TvqaCustomPayGroupsGrid

TvqaCustomPayGroupsGrid::TvqaCustomPayGroupsGrid() = default;

TvqaCustomPayGroupsGrid::~TvqaCustomPayGroupsGrid() = default;

// DoNeedCheckCol also decides in CreateColumns whether the ID column can be typed in. Tick grids
// therefore have fixed rows, while the others accept a typed document id; both uses must follow
// the same answer.
void TvqaCustomPayGroupsGrid::Created() {
    TvqaCustomJurItemsGrid::Created();
    // Rows come from the loads only: none inserted or deleted by hand.
    SetSolid(DoNeedCheckCol());
}

void TvqaCustomPayGroupsGrid::DoEditCreated(TprmCustomColumn* Column, TWinControl* Editor) {
    TvqaCustomJurItemsGrid::DoEditCreated(Column, Editor);
}

void TvqaCustomPayGroupsGrid::CreateColumns() {
    // The inherited columns must exist first, since the read-only lists below use their pointers.
    TvqaCustomJurItemsGrid::CreateColumns();
    CurCol = pgColumn<TprmDataColumn>(this, "Cur", "العملة", 80);
    EquCol = pgColumn<TprmDoubleColumn>(this, "Equ", "التحويل", 80);
    PayMunimentCol = pgColumn<TvqaPayMunimentsCol>(this, "PayMuniment", "مستند التسديد", 80);
    ValueCol = pgColumn<TprmCurrencyColumn>(this, "Value", "القيمة", 80);
    RemainCol = pgColumn<TprmCurrencyColumn>(this, "Remain", "الباقي", 80);
    PayCol = pgColumn<TprmCurrencyColumn>(this, "Pay", "التسديد", 80);
    PayDocCol = pgColumn<TprmStringColumn>(this, "PayDoc", "وثيقة التسديد", 80);
    PayNoteCol = pgColumn<TprmStringColumn>(this, "PayNote", "ملاحظات التسديد", 160);
    BalanceCol = pgColumn<TprmCurrencyColumn>(this, "Balance", "الرصيد", 80);
    AvailableBalanceCol = pgColumn<TprmCurrencyColumn>(this, "AvailableBalance", "الرصيد المتاح", 80);
    // These are the cells that describe the payment to be made. Everything in the second list
    // comes from the source document or is calculated, so it stays locked.
    std::vector<TprmCustomColumn*> editable{IDCol, PayMunimentCol, PayCol, PayDocCol, PayNoteCol};
    if (CheckedCol != nullptr) editable.push_back(CheckedCol);
    SetColsReadOnly(editable, false);
    SetColsReadOnly({AccountCol, BranchCol, DealerCol, SubAccountCol, MunimentCol, MunNumberCol, DateCol, DocCol,
                     NoteCol, CurCol, EquCol, ValueCol, RemainCol, BalanceCol, AvailableBalanceCol},
                    true);
    // Overrides the editable list above: with a tick column the rows are loaded and their ids are
    // fixed, without one the user types the id.
    IDCol->SetReadOnly(DoNeedCheckCol());
    // Rates of several rows add up to nothing meaningful.
    EquCol->SetFooterInfo(false);
}

// Both arguments are base amounts, converted at the rate already in the active row's EquCol, so
// that cell must be filled before this call. With rate 1.5, a value of -300 and a remainder of 120
// show as 200 and 80.
void TvqaCustomPayGroupsGrid::SetActiveAmounts(Currency vLocalValue, Currency vLocalRemain) {
    const double rate = EquCol->AsDouble();
    ValueCol->SetAsCurrency(vqaGridsPayGroups::LocalToCur(vLocalValue, rate));
    RemainCol->SetAsCurrency(vqaGridsPayGroups::LocalToCur(vLocalRemain, rate));
}

// ---- loading

void TvqaCustomPayGroupsGrid::ReadData(const std::shared_ptr<IMiscParams>& vParams) {
    // Leaves group mode before loading, so that an indicator click opens the source document and
    // not a payment.
    FIsGroupMode = false;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    DoReadData(vParams);
}

// Fills the grid from either of two selects that carry the same data under different field names:
// "Payments" when vFromItems is false, "viewMnpyItems" when it is true. The Jur fields and the
// looked-up names are called the same in both. The caller clears the grid and binds the parameters
// beforehand.
void TvqaCustomPayGroupsGrid::ReadGroupRows(TkvcSQLCommand& vCommand, bool vFromItems) {
    Integer row = 0;
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next(), ++row) {
        // Column setters write to the active row, so it has to be moved before any cell is filled.
        SetActiveRow(row);
        // Picks the field name for the current source; its arguments are always in the order
        // payments field, items field.
        const auto field = [&](const char* vPayments, const char* vItems) {
            return vCommand.Field(vFromItems ? vItems : vPayments);
        };
        // The row's identity is the payment itself, while the ID column shows the document it
        // pays. In group mode DoIndicatorClick relies on this to open the payment.
        SetActiveIdentity(kvFields::ReadAsInt64(field("PayJournal", "MptmRefJournal")),
                          kvFields::ReadAsInt64(field("PayID", "MptmPayID")));
        IDCol->SetAsInt64(kvFields::ReadAsInt64(field("PayRefID", "MptmRefID")));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("JurDate")));
        // The rate has to be in its cell before SetActiveAmounts below, which reads it from there.
        EquCol->SetAsDouble(kvFields::ReadAsDouble(field("PayEqu", "MptmEqu")));
        CurCol->SetDataInfo(kvFields::ReadAsInteger(field("PayCur", "MptmCur")), pgText(vCommand, "CurName"));
        PayMunimentCol->SetDataInfo(kvFields::ReadAsInteger(field("PayMuniment", "MptmPayMuniment")),
                                    pgText(vCommand, "PayMunName"));
        MunimentCol->SetDataInfo(kvFields::ReadAsInteger(vCommand.Field("JurMuniment")),
                                 pgText(vCommand, "JurMunName"));
        DealerCol->SetDataInfo(kvFields::ReadAsInteger(field("PayAccDealer", "MptmDealer")),
                               pgText(vCommand, "DlrName"));
        BranchCol->SetDataInfo(kvFields::ReadAsInteger(field("PayBranch", "MptmBranch")), pgText(vCommand, "BrnName"));
        SubAccountCol->SetDataInfo(kvFields::ReadAsInteger(field("PaySubAccount", "MptmSubAccount")),
                                   pgText(vCommand, "SbaName"));
        AccountCol->SetDataInfo(kvFields::ReadAsInteger(field("PayAccount", "MptmAccount")), pgCodeName(vCommand));
        SetActiveAmounts(kvFields::ReadAsCurrency(vCommand.Field("JurDebit")) -
                             kvFields::ReadAsCurrency(vCommand.Field("JurCredit")),
                         kvFields::ReadAsCurrency(vCommand.Field("JurElmDebit")) -
                             kvFields::ReadAsCurrency(vCommand.Field("JurElmCredit")));
        // Stored items keep the payment on a debit or a credit side, as CollectPayItems splits it.
        // The absolute difference restores the entered amount: debit 0 and credit 40 gives 40.
        // "Payments" has a single value field, so it is shown as it is.
        if (vFromItems)
            PayCol->SetAsCurrency((kvFields::ReadAsCurrency(vCommand.Field("MptmCurDebit")) -
                                   kvFields::ReadAsCurrency(vCommand.Field("MptmCurCredit")))
                                      .Abs());
        else
            PayCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("PayValue")));
        PayDocCol->SetAsString(pgText(vCommand, vFromItems ? "MptmDoc" : "PayDoc"));
        PayNoteCol->SetAsString(pgText(vCommand, vFromItems ? "MptmNote" : "PayNote"));
    }
}

// Shows the payments that one WriteData call made, found by the guid it gave them all. An empty
// guid leaves an empty grid out of group mode.
void TvqaCustomPayGroupsGrid::ReadPayGroup(const std::string& vGroupGuid) {
    FIsGroupMode = !vGroupGuid.empty();
    TkvcSQLTransaction* transaction = GetTransaction();
    const prmGrids::TUpdateScope update(*this);
    // Clearing comes before the test below, so an empty guid or a missing transaction does not
    // leave the previous group's rows on screen.
    Clear();
    if (vGroupGuid.empty() || transaction == nullptr) return;
    TSQLGather gather(TSQLName("Payments"));
    pgJournalFields(gather);
    gather.RegisterField({TSQLName("PayID"), TSQLName("PayJournal"), TSQLName("PayMuniment"), TSQLName("PayAccount"),
                          TSQLName("PayAccDealer"), TSQLName("PayBranch"), TSQLName("PaySubAccount"),
                          TSQLName("PayNote"), TSQLName("PayCur"), TSQLName("PayEqu"), TSQLName("PayValue"),
                          TSQLName("PayDoc"), TSQLName("PayRefID"), TSQLName("CurName")});
    gather.RegisterField(TSQLName("jj.\"MunName\""), false, TSQLName("JurMunName"));
    gather.RegisterField(TSQLName("pp.\"MunName\""), false, TSQLName("PayMunName"));
    // A left join, so a payment without a matching journal is still listed; its journal date and
    // amounts are then null.
    gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"PayJournal\"");
    gather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"PayCur\"");
    gather.RegisterJoin("left join \"Muniments\" pp on pp.\"MunID\" = \"PayMuniment\"");
    // JurMuniment is a column of "Journals", so this join has to follow that one. "Muniments" is
    // joined twice: pp names the payment's kind, jj the paid document's kind.
    gather.RegisterJoin("left join \"Muniments\" jj on jj.\"MunID\" = \"JurMuniment\"");
    pgElementJoins(gather, "PayAccount", "PayAccDealer", "PayBranch", "PaySubAccount");
    gather.FilterCustom("\"PayGroupGuid\" = ?Guid", "and");
    gather.RegisterOrder(TSQLName("PayID"));
    const TSQLText sql = gather.MakeSelectSQL();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        kvFields::WriteAsString(command->Param("Guid"), vGroupGuid);
        ReadGroupRows(*command, false);
    });
}

// Shows the stored lines of one payments document, the record whose id WriteData keeps in
// FLastMunPays. Id 0 gives an empty grid out of group mode.
void TvqaCustomPayGroupsGrid::ReadMunPays(Int64 vID) {
    FIsGroupMode = vID != 0;
    TkvcSQLTransaction* transaction = GetTransaction();
    const prmGrids::TUpdateScope update(*this);
    Clear();
    if (vID == 0 || transaction == nullptr) return;
    TSQLGather gather(TSQLName("viewMnpyItems"));
    pgJournalFields(gather);
    gather.RegisterField({TSQLName("MptmMuniment"), TSQLName("MptmDate"), TSQLName("MptmRefJournal"),
                          TSQLName("MptmRefID"), TSQLName("MptmRefMuniment"), TSQLName("MptmAccount"),
                          TSQLName("MptmAccMove"), TSQLName("MptmBranch"), TSQLName("MptmDealer"),
                          TSQLName("MptmSubAccount"), TSQLName("MptmPayID"), TSQLName("MptmPayMuniment"),
                          TSQLName("MptmCurDebit"), TSQLName("MptmCurCredit"), TSQLName("MptmCur"), TSQLName("MptmEqu"),
                          TSQLName("MptmDoc"), TSQLName("MptmNote"), TSQLName("CurName")});
    gather.RegisterField(TSQLName("jj.\"MunName\""), false, TSQLName("JurMunName"));
    gather.RegisterField(TSQLName("pp.\"MunName\""), false, TSQLName("PayMunName"));
    gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"MptmRefJournal\"");
    gather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"MptmCur\"");
    gather.RegisterJoin("left join \"Muniments\" pp on pp.\"MunID\" = \"MptmPayMuniment\"");
    gather.RegisterJoin("left join \"Muniments\" jj on jj.\"MunID\" = \"JurMuniment\"");
    pgElementJoins(gather, "MptmAccount", "MptmDealer", "MptmBranch", "MptmSubAccount");
    gather.FilterCustom("\"MptmMaster\" = ?ID", "and");
    // MptmNumber is the grid row each item had when it was collected, so the lines come back in
    // the order they were entered.
    gather.RegisterOrder(TSQLName("MptmNumber"));
    const TSQLText sql = gather.MakeSelectSQL();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        ReadGroupRows(*command, true);
    });
}

// ---- cell rules

void TvqaCustomPayGroupsGrid::ApplyPayRule() {
    const Currency remain = RemainCol->AsCurrency();
    // Nothing is left to pay on this row, so whatever was entered is reset to zero.
    if (remain <= Currency()) {
        PayCol->SetAsCurrency(Currency());
        return;
    }
    Currency pay = PayCol->AsCurrency();
    // Keeps the tick in step with the amount, so a typed payment ticks the row and a typed zero
    // unticks it.
    if (CheckedCol != nullptr) CheckedCol->SetAsBoolean(pay != Currency());
    if (pay < Currency()) pay = pay.Abs();
    if (remain < pay) pay = remain;
    PayCol->SetAsCurrency(pay);
}

void TvqaCustomPayGroupsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaCustomJurItemsGrid::DoCellChanged(Column, Cell);
    // This return also protects the comparison with CheckedCol below: in a grid without ticks that
    // pointer is null, and a null Column would match it and be dereferenced.
    if (Column == nullptr) return;
    // The rules below read and write through the columns, which work on the active row, so the
    // changed cell's row has to become the active one.
    if (Cell != nullptr && Cell->Row() != ActiveRow()) SetActiveRow(Cell->Row());
    if (Column == CheckedCol) {
        // A tick proposes paying the whole remainder; removing it sets the payment back to zero.
        PayCol->SetAsCurrency(CheckedCol->AsBoolean() ? RemainCol->AsCurrency() : Currency());
    } else if (Column == IDCol) {
        // A typed id is accepted when it is not zero, is not held by a row already and passes
        // DoAcceptID. Otherwise the cell goes back to 0 and the row's identity is left alone.
        const Int64 id = IDCol->AsInt64();
        bool taken = false;
        // Compares with the stored identities and not with the ID cells, because the active row's
        // cell already holds the new id and would match itself.
        for (Integer row = 0; id != 0 && row < RowCount() && !taken; ++row)
            taken = RowRecordID(row) == id;
        if (taken || id == 0 || !DoAcceptID(id)) {
            IDCol->SetAsInt64(0);
            return;
        }
        // The tag is read after DoAcceptID has run, so a journal that it sets on the row is kept;
        // only the record id is replaced here.
        SetActiveIdentity(Columns()->ActiveTag(), id);
    } else if (Column == PayCol) {
        ApplyPayRule();
    }
}

// Pasted payments get the same limits as typed ones, row by row. The last pasted row is left
// active.
void TvqaCustomPayGroupsGrid::DoPasteRows(const std::vector<Integer>& Rows) {
    TvqaCustomJurItemsGrid::DoPasteRows(Rows);
    for (const Integer row : Rows) {
        SetActiveRow(row);
        ApplyPayRule();
    }
}

// Spreads an amount over the rows from the top, paying each one up to its remainder. With 100 and
// remainders of 60, 70 and 20, the payments become 60, 40 and 0. Earlier payments are overwritten,
// and what exceeds the sum of the remainders is not assigned. An amount of zero or less changes
// nothing.
void TvqaCustomPayGroupsGrid::DistributePayment(Currency vAmount) {
    if (vAmount <= Currency()) return;
    Currency left = vAmount;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const Currency remain = RemainCol->AsCurrency();
        const Currency pay = remain < left ? remain : left;
        // A negative remainder is paid as zero; without this it would add to what is left for the
        // rows after it.
        PayCol->SetAsCurrency(pay < Currency() ? Currency() : pay);
        // Subtracts what the cell now holds, so the running rest agrees with what the row shows.
        left -= PayCol->AsCurrency();
    }
}

void TvqaCustomPayGroupsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaCustomJurItemsGrid::DoIndicatorClick(Row, RowObject, Point);
    TvqeSession* session = pgSession();
    if (session == nullptr || Row < 0 || Row >= RowCount()) return;
    SetActiveRow(Row);
    // The kind must match the identity in the row: in group mode that is a payment, so its payment
    // kind is opened; otherwise it is the source document, opened by its own kind.
    const Integer kind =
        FIsGroupMode ? static_cast<Integer>(PayMunimentCol->AsData64()) : static_cast<Integer>(MunimentCol->AsData64());
    const Int64 id = RowRecordID(Row);
    if (kind == 0 || id == 0) return;
    session->RunMuniment(kind, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(id)});
}

// ---- writing

TManagedParamsArray TvqaCustomPayGroupsGrid::CollectPayItems() {
    TManagedParamsArray items;
    TAccAgent* agent = pgAgent();
    TvqeSession* session = pgSession();
    if (agent == nullptr || session == nullptr) return items;
    // The user's own cash account, when set, replaces the payment kind's account as MptmAccMove
    // for every item.
    const Integer accCash = TvqeUserOptions(*session).GetAsInteger("User.AccCash");
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*agent, static_cast<Integer>(PayMunimentCol->AsData64()));
        const Currency pay = PayCol->AsCurrency();
        // Rows without a known payment kind or without an amount are not payments and are left
        // out.
        if (kind == nullptr || pay == Currency()) continue;
        const Integer direction = kind->Direction();
        // The kind's direction decides the side: a payment of 40 is stored as debit 40 for a
        // positive direction and as credit 40 for a negative one.
        const Currency signedPay = direction > 0 ? pay : (direction < 0 ? -pay : Currency());
        TManagedParams& item = *items.Add();
        // This is the grid row and not a running count, so skipped rows leave gaps. WriteData
        // needs it to name the faulty row in its message.
        item.Force("MptmNumber").SetAsInteger(row);
        item.Force("MptmRefJournal").SetAsInt64(Columns()->ActiveTag());
        item.Force("MptmRefID").SetAsInt64(RowRecordID(row));
        item.Force("MptmRefMuniment").SetAsInteger(static_cast<Integer>(MunimentCol->AsData64()));
        item.Force("MptmAccount").SetAsInteger(static_cast<Integer>(AccountCol->AsData64()));
        item.Force("MptmBranch").SetAsInteger(static_cast<Integer>(BranchCol->AsData64()));
        item.Force("MptmSubAccount").SetAsInteger(static_cast<Integer>(SubAccountCol->AsData64()));
        item.Force("MptmDealer").SetAsInteger(0);
        item.Force("MptmCur").SetAsInteger(static_cast<Integer>(CurCol->AsData64()));
        item.Force("MptmEqu").SetAsDouble(EquCol->AsDouble());
        item.Force("MptmDoc").SetAsString(PayDocCol->AsString());
        item.Force("MptmNote").SetAsString(PayNoteCol->AsString());
        item.Force("MptmCurDebit").SetAsCurrency(signedPay > Currency() ? signedPay : Currency());
        item.Force("MptmCurCredit").SetAsCurrency(signedPay < Currency() ? -signedPay : Currency());
        // A placeholder: the payment does not exist yet, and WriteData puts its id here once it is
        // written.
        item.Force("MptmPayID").SetAsInt64(0);
        item.Force("MptmPayMuniment").SetAsInteger(kind->ID());
        item.Force("MptmAccMove").SetAsInteger(accCash != 0 ? accCash : kind->AccMove());
        item.Force("MptmAutoPrint").SetAsBoolean(kind->AutoPrint());
        item.UpdateType(
            {"MptmNumber", "MptmRefMuniment", "MptmAccount", "MptmSubAccount", "MptmDealer", "MptmCur", "MptmAccMove"},
            dtInteger);
        item.UpdateType({"MptmRefJournal", "MptmRefID", "MptmPayID"}, dtBig);
        item.UpdateType({"MptmEqu", "MptmCurDebit", "MptmCurCredit"}, dtFloat);
    }
    return items;
}

// Reports rows that have a payment but a zero rate, the same condition on which WriteData throws.
// The row number shown counts from 1.
void TvqaCustomPayGroupsGrid::InitWriteValidators() {
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (PayCol->AsCurrency() == Currency() || EquCol->AsDouble() != 0) continue;
        (void)TprmValidateItem::Create(true, "%s [%d]{$t-}", {_(std::string(vqaGridsPayGroups::MsgZeroRate)), row + 1},
                                       vkError, this);
    }
}

// Writes one payment per collected item and then one payments record holding them all, in a single
// transaction. Printing and clearing follow once that has succeeded; an exception before then
// leaves the grid filled.
void TvqaCustomPayGroupsGrid::WriteData(const TManagedParams& vParams) {
    const prmGrids::TUpdateScope update(*this);
    // Reset first, so that after an empty or failed write the id of an earlier one is not taken
    // for the result.
    FLastMunPays = 0;
    TManagedParams params = vParams;
    TManagedParamsArray items = CollectPayItems();
    if (items.empty()) {
        Clear();
        return;
    }
    // Rates are checked before the transaction starts, so one bad row stops the whole group before
    // any payment is written. Item number 2 is reported as row [3].
    for (TManagedParams& item : items)
        if (item.Find("MptmEqu").AsDouble() == 0)
            throw EprmException(rtl::Format("%s [%d]{$t-}", {_(std::string(vqaGridsPayGroups::MsgZeroRate)),
                                                             item.Find("MptmNumber").AsInteger() + 1}));
    TvqeSession* session = pgSession();
    TAccAgent* agent = pgAgent();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (agent == nullptr || transaction == nullptr)
        throw EprmException("Cannot write the payment group: no accounting session is open");
    // The dealer comes from the parameters, else from the user's option. It applies to the whole
    // group; the items themselves carry dealer 0.
    Integer dealer = params.Find("MnpyDealer").AsInteger();
    if (dealer == 0) dealer = TvqeUserOptions(*session).GetAsInteger("User.Dealer");
    TDateTime date = params.Find("MnpyDate").AsDateTime();
    // The same moment is used for every payment and, unless the parameters give a date, for the
    // record too.
    if (date.Value == 0) date = rtl::Now();
    std::vector<std::pair<Int64, Integer>> printing;
    prmDB::TRExecute(*transaction, [&] {
        // One guid marks all payments of this write; ReadPayGroup finds them by it.
        const std::string guid = rtl::GUIDToString(rtl::CreateGUID());
        TBalance totals;
        for (TManagedParams& item : items) {
            const Integer kind = item.Find("MptmPayMuniment").AsInteger();
            const Currency curDebit = item.Find("MptmCurDebit").AsCurrency();
            const Currency curCredit = item.Find("MptmCurCredit").AsCurrency();
            const double equ = item.Find("MptmEqu").AsDouble();
            TPaymentInfo info = TPaymentInfo::Create(kind);
            info.Jur = item.Find("MptmRefJournal").AsInt64();
            info.RefID = item.Find("MptmRefID").AsInt64();
            info.AccBenefit = item.Find("MptmAccount").AsInteger();
            info.AccMove = item.Find("MptmAccMove").AsInteger();
            info.AccDealer = dealer;
            info.Branch = item.Find("MptmBranch").AsInteger();
            info.ToBranch = 0;
            info.SubAccount = item.Find("MptmSubAccount").AsInteger();
            info.Date = date;
            info.DueDate = TDateTime();
            info.Cur = item.Find("MptmCur").AsInteger();
            info.Equ = equ;
            // The value goes in unsigned; the side is known from the payment kind passed to
            // Create.
            info.Value = (curDebit - curCredit).Abs();
            info.Doc = item.Find("MptmDoc").AsString();
            info.Note = item.Find("MptmNote").AsString();
            info.GroupGuid = guid;
            info.ProcessAgenda = true;
            // Lets a derived grid adjust the payment just before it is written. Changes made to
            // info do not reach the item or the totals below, which are taken from the item's own
            // amounts.
            DoUpdatePayment(info);
            Int64 id = 0;
            Int64 journal = 0;
            vqaClasses::WritePayment(*agent, info, id, journal);
            // Has to happen before the items are turned into JSON below, otherwise the record
            // would keep 0 in place of the payment ids.
            item.Force("MptmPayID").SetAsInt64(id);
            if (item.Find("MptmAutoPrint").AsBoolean() && id != 0) printing.emplace_back(id, kind);
            // Totals are in base currency. A debit of 100 at rate 1.5 adds 150 to Debit; a credit
            // of 40 at rate 2 gives -80, and subtracting that adds 80 to Credit.
            const Currency local = Currency::FromDouble((curDebit - curCredit).ToDouble() * equ);
            if (local > Currency())
                totals.Debit += local;
            else if (local < Currency())
                totals.Credit -= local;
        }
        TMunPaysRec record = TMunPaysRec::Create(params);
        record.Dealer = dealer;
        record.Debit = totals.Debit;
        record.Credit = totals.Credit;
        record.Items = items.AsJson();
        if (record.Date.Value == 0) record.Date = date;
        FLastMunPays = vqaClasses::WriteMunPays(*agent, record);
    });
    // Printing waits until the transaction block has ended, so a write that throws prints nothing.
    if (!printing.empty()) {
        if (params.Find("SinglePrint").AsBoolean()) {
            // Joins the ids into one list for a single print call; ids 5 and 8 give "{5,8}".
            // Otherwise each payment is printed by its own call with its own kind.
            std::string ids;
            for (const auto& [id, kind] : printing)
                ids += (ids.empty() ? "" : ",") + std::to_string(id);
            vqaClasses::PrintPayment(*agent, "{" + ids + "}");
        } else {
            for (const auto& [id, kind] : printing)
                vqaClasses::PrintPayment(*agent, id, kind, false);
        }
    }
    Clear();
}

// ---------------------------------------------------------------- TvqaInstPayItemsGrid

void TvqaInstPayItemsGrid::DoReadData(const std::shared_ptr<IMiscParams>& vParams) {
    // The inherited load runs first. When no transaction or agent is available, the grid stays as
    // that load left it.
    TvqaCustomPayGroupsGrid::DoReadData(vParams);
    TkvcSQLTransaction* transaction = GetTransaction();
    TAccAgent* agent = pgAgent();
    if (transaction == nullptr || agent == nullptr) return;
    // Gives null when no parameters were passed at all, so the look-ups below need no test of
    // their own.
    const auto param = [&](const char* vName) { return vParams ? vParams->ItemOfName(vName) : nullptr; };
    const Integer account = prmClasses::ParamAsInteger(param("Account"));
    const Integer branch = prmClasses::ParamAsInteger(param("Branch"));
    const TDateTime fromDate = prmClasses::ParamAsDateTime(param("FromDate"));
    const TDateTime toDate = prmClasses::ParamAsDateTime(param("ToDate"));

    TSQLGather gather(TSQLName("InstItems"));
    gather.RegisterField(
        {TSQLName("JurElmDebit"),       TSQLName("JurElmCredit"),   TSQLName("IntmMaster"),    TSQLName("IntmNumber"),
         TSQLName("IntmParentJournal"), TSQLName("IntmJournal"),    TSQLName("IntmAccount"),   TSQLName("IntmMuniment"),
         TSQLName("IntmBranch"),        TSQLName("IntmSubAccount"), TSQLName("IntmDate"),      TSQLName("IntmCur"),
         TSQLName("IntmEqu"),           TSQLName("IntmCurDebit"),   TSQLName("IntmCurCredit"), TSQLName("IntmDebit"),
         TSQLName("IntmCredit"),        TSQLName("IntmNote"),       TSQLName("IntmDoc"),       TSQLName("IntmIsPay"),
         TSQLName("CurName"),           TSQLName("MunName")});
    gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"IntmJournal\"");
    gather.RegisterJoin("left join \"Muniments\" on \"MunID\" = \"IntmMuniment\"");
    gather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"IntmCur\"");
    // These items have no dealer field, so the dealer join is left out.
    pgElementJoins(gather, "IntmAccount", nullptr, "IntmBranch", "IntmSubAccount");
    // Keeps items whose journal still has an open balance. As a comparison with null is not true
    // in SQL, items without a journal row drop out as well.
    gather.FilterCustom("\"JurElmDebit\"<>\"JurElmCredit\"", "and");
    // Account, branch and both dates are optional: zero means no filter. Each condition tested
    // here is tested again where its parameter is bound, and the two must stay alike.
    if (account != 0) gather.FilterCustom("\"IntmAccount\" = ?Account", "and");
    if (branch != 0) gather.FilterCustom("\"IntmBranch\" = ?Branch", "and");
    if (fromDate.Value != 0) gather.FilterCustom("\"IntmDate\" >= ?FromDate", "and");
    if (toDate.Value != 0) gather.FilterCustom("\"IntmDate\" <= ?ToDate", "and");
    // The earliest items come first, so DistributePayment settles them in order of date.
    gather.RegisterOrder(TSQLName("IntmDate"));
    gather.RegisterOrder(TSQLName("IntmMaster"));

    // The two kinds proposed for the rows, looked up once before the loop. An unknown id gives
    // null, and the rows concerned then get no proposal.
    TPaymentMuniment* payMun = vqaClasses::FindPayMuniment(*agent, prmClasses::ParamAsInteger(param("PayMun")));
    TPaymentMuniment* receiptMun = vqaClasses::FindPayMuniment(*agent, prmClasses::ParamAsInteger(param("ReceiptMun")));
    const TSQLText sql = gather.MakeSelectSQL();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        if (account != 0) kvFields::WriteAsInteger(command->Param("Account"), account);
        if (branch != 0) kvFields::WriteAsInteger(command->Param("Branch"), branch);
        if (fromDate.Value != 0) kvFields::WriteAsDateTime(command->Param("FromDate"), fromDate);
        if (toDate.Value != 0) kvFields::WriteAsDateTime(command->Param("ToDate"), toDate);
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            SetActiveRow(row);
            const Int64 master = kvFields::ReadAsInt64(command->Field("IntmMaster"));
            // The identity is the master document, not the single item. ReadData has left group
            // mode, so an indicator click opens that master by the item's own kind.
            SetActiveIdentity(kvFields::ReadAsInt64(command->Field("IntmJournal")), master);
            if (CheckedCol != nullptr) CheckedCol->SetAsBoolean(false);
            IDCol->SetAsInt64(master);
            DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("IntmDate")));
            // Set before the remainder, which is converted at this rate. A zero rate makes the
            // remainder 0, and ApplyPayRule then holds the payment at 0.
            EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("IntmEqu")));
            CurCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmCur")), pgText(*command, "CurName"));
            MunimentCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmMuniment")),
                                     pgText(*command, "MunName"));
            BranchCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmBranch")), pgText(*command, "BrnName"));
            SubAccountCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmSubAccount")),
                                       pgText(*command, "SbaName"));
            AccountCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmAccount")), pgCodeName(*command));
            DocCol->SetAsString(pgText(*command, "IntmDoc"));
            NoteCol->SetAsString(pgText(*command, "IntmNote"));
            const Currency side = kvFields::ReadAsCurrency(command->Field("IntmCurDebit")) -
                                  kvFields::ReadAsCurrency(command->Field("IntmCurCredit"));
            // The value needs no conversion, as the item stores its amounts in its own currency;
            // the remainder comes from the journal in base currency. A journal balance of 120 at
            // rate 1.5 shows as 80.
            ValueCol->SetAsCurrency(side.Abs());
            RemainCol->SetAsCurrency(
                vqaGridsPayGroups::LocalToCur(kvFields::ReadAsCurrency(command->Field("JurElmDebit")) -
                                                  kvFields::ReadAsCurrency(command->Field("JurElmCredit")),
                                              EquCol->AsDouble()));
            // An item with more debit than credit proposes the receipt kind, any other the payment
            // kind. Without a proposal, CollectPayItems skips the row until a kind is chosen.
            TPaymentMuniment* proposed = side > Currency() ? receiptMun : payMun;
            if (proposed != nullptr) PayMunimentCol->SetDataInfo(proposed->ID(), proposed->Name());
            PayDocCol->SetAsString({});
            PayNoteCol->SetAsString({});
        }
    });
}
