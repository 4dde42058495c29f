// The installment lines grid.

#include "modules/accounting/grids/vqaGridsInstallments.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <utility>

namespace {

// Turns a payment plan into dated installment rows, keeps each row's debit and credit sides
// consistent while the user edits, and stores the rows with one balanced voucher apiece.
// MakeSchedule computes the amounts and dates without touching the grid, and MakeInstallments
// copies them into cells. DoReadGrid fills the same cells from storage, while DeleteItems and
// DoWriteGrid replace what is stored. The methods share FValue, the signed plan total that decides
// the editable side, and FLock, which mutes the cell rule during the grid's own writes. Each row
// also carries a tag (its journal once read back) and a number (the first-payment mark).
// DoInitDBInfo has to run before anything uses the columns.
constexpr const char* cInstLinesTable = "InstItems";

// The base amount of a currency amount at a rate, to four decimals (halves to even).
Currency intmBase(Currency vAmount, double vRate) {
    return Currency::FromDouble(vAmount.ToDouble() * vRate);
}

// The date vSteps periods of vPlan after vStart; months and years clamp the
// day to the end of the target month.
TDateTime intmAdvance(TDateTime vStart, const TvqaInstWay& vPlan, Integer vSteps) {
    // Steps are counted from the start date and not from the previous installment, so a clamped
    // day does not carry over: monthly from 31 January gives 28 February (29 in a leap year), then
    // 31 March again.
    const Integer count = vPlan.Count * vSteps;
    switch (vPlan.Period) {
    case cpDay:
        return rtl::IncDay(vStart, count);
    case cpWeek:
        return rtl::IncWeek(vStart, count);
    case cpMonth:
        return rtl::IncMonth(vStart, count);
    case cpQuarter:
        return rtl::IncMonth(vStart, 3 * count);
    case cpYear:
        return rtl::IncYear(vStart, count);
    }
    // Reached only for a period value outside the cases above; the start date then comes back
    // unmoved.
    return vStart;
}

// While it lives the grid's own writes run no cell rule.
struct TIntmLock {
    // Remembers the flag's earlier value and puts that back instead of plain false, so a lock
    // taken inside another does not end the outer one early. It holds a reference, so the flag
    // must outlive the lock.
    explicit TIntmLock(bool& vFlag) : Flag(vFlag), Was(vFlag) { Flag = true; }
    ~TIntmLock() { Flag = Was; }
    TIntmLock(const TIntmLock&) = delete;
    TIntmLock& operator=(const TIntmLock&) = delete;
    bool& Flag;
    bool Was;
};

// The ids as PostgreSQL array text ("{1,2}").
std::string intmArray(const std::vector<Int64>& vIDs) {
    // The list is bound as one text value and cast to bigint[] in the statement, so its length
    // never changes the SQL. An empty list gives "{}".
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(vIDs[i]);
    return text + "}";
}

// Gives null when no parameter set was passed at all, so DoWriteGrid need not test vParams before
// each lookup.
IParamItem* intmParam(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return vParams ? vParams->ItemOfName(vName) : nullptr;
}

} // namespace

// ============================================================================
// The schedule
// ============================================================================

namespace vqaGridsInstallments {

Currency RoundUp(Currency vValue, Currency vFactor) {
    // There are no multiples of zero to round to, so a plan without a rounding factor keeps its
    // exact installment value. With a factor of 5, 333.34 becomes 335.
    if (vFactor == Currency()) return vValue;
    return prmUtils::prmRoundTo(vValue, vFactor, rwPlus);
}

TInstItemArr MakeSchedule(const TvqaInstWay& vPlan) {
    // Checked before any other work, so the caller gets the exception and no partial schedule.
    if (vPlan.PayValue == Currency() && vPlan.PayCount == 0) throw EprmException(prmLangs::_(std::string(MsgNoPays)));
    const Integer count = vPlan.InstCount();
    TInstItemArr items;
    // A negative count is taken as 0 here, because converting it to size_t would ask for an
    // enormous reservation.
    items.reserve(static_cast<size_t>(std::max(count, 0)));
    // Amounts are worked out unsigned. The plan's sign comes back in MakeInstallments, which picks
    // the debit or the credit column for them.
    Currency remaining = vPlan.Value.Abs();
    Integer first = 0;
    if (vPlan.FirstPay != Currency()) {
        items.push_back({vPlan.FirstPay, true, vPlan.FirstPayDate});
        remaining = remaining - vPlan.FirstPay;
        // The first payment uses up one of the count's places: with a count of 4 the loop makes at
        // most three regular installments, for i = 1 to 3.
        first = 1;
    }
    // Rounding up makes the early installments slightly larger and leaves the difference to the
    // last. For a total of 1000, a count of 3 and a step of 350, the rows are 350, 350 and 300.
    // With a count of 4 and a step of 500 the rows are 500 and 500, and the loop stops there.
    const Currency step = RoundUp(vPlan.InstValue(), vPlan.RoundFactor);
    for (Integer i = first; i < count; ++i) {
        // Rounded installments may cover the total early: never more than
        // what remains, and nothing once nothing does.
        if (remaining <= Currency()) break;
        // Subtracting first puts the first regular installment exactly on PayStartDate, whether or
        // not a first payment comes before it.
        const TDateTime date = intmAdvance(vPlan.PayStartDate, vPlan, i - first);
        // The last place takes the whole remainder, even when that exceeds the step, so no
        // remainder is lost. Earlier places are capped at what is left.
        const Currency value = i == count - 1 ? remaining : std::min(step, remaining);
        items.push_back({value, false, date});
        remaining = remaining - value;
    }
    return items;
}

} // namespace vqaGridsInstallments

// ============================================================================
// TvqaInstItemsGrid
// ============================================================================

TvqaInstItemsGrid::TvqaInstItemsGrid() {
    SetSolid(true);
}

TvqaInstItemsGrid::~TvqaInstItemsGrid() = default;

void TvqaInstItemsGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName(cInstLinesTable);
    // The lines are found by the document they belong to, so vID in the read, write and delete
    // methods is the document's ID and not a line's.
    SetIDFld("IntmMaster");
    CurDebitCol = CreateDBColumn<TprmDBCurrencyColumn>(cInstLinesTable, "IntmCurDebit", 80);
    CurCreditCol = CreateDBColumn<TprmDBCurrencyColumn>(cInstLinesTable, "IntmCurCredit", 80);
    AccountCol = CreateDBColumn<TvqaItmAccountCol>(cInstLinesTable, "IntmAccount", 200);
    DateCol = CreateDBColumn<TprmDBDateColumn>(cInstLinesTable, "IntmDate", 120);
    CurrCol = CreateDBColumn<TvqaItmCurrCol>(cInstLinesTable, "IntmCur", 80);
    EquCol = CreateDBColumn<TprmDBDoubleColumn>(cInstLinesTable, "IntmEqu", 80);
    DebitCol = CreateDBColumn<TprmDBCurrencyColumn>(cInstLinesTable, "IntmDebit", 80);
    CreditCol = CreateDBColumn<TprmDBCurrencyColumn>(cInstLinesTable, "IntmCredit", 80);
    RemainCol = CreateDBColumn<TprmDBCurrencyColumn>(cInstLinesTable, "IntmRemain", 80);
    // The titles the user reads, in the client's language.
    const std::pair<TprmCustomColumn*, const char*> titles[] = {
        {CurDebitCol, "مدين"},      {CurCreditCol, "دائن"},      {AccountCol, "الحساب"},
        {DateCol, "التاريخ"},       {CurrCol, "العملة"},         {EquCol, "التحويل"},
        {DebitCol, "مدين بالمحلي"}, {CreditCol, "دائن بالمحلي"}, {RemainCol, "المتبقي"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
    // Currency amounts and dates stay editable. The base amounts are derived from the currency
    // amounts and the rate, so typing into them would break that link.
    SetColsReadOnly({AccountCol, CurrCol, EquCol, DebitCol, CreditCol, RemainCol}, true);
    SetColsAbsolute({CurDebitCol, CurCreditCol, EquCol, DebitCol, CreditCol});
    // A sum of rates means nothing.
    EquCol->SetFooterInfo(false);
    // Must come after the columns are created. FValue is still zero in a new grid, which leaves
    // both currency sides editable.
    UpdateSides();
}

// Turns a missing transaction into an exception that names the grid, with vVerb completing the
// message ("Cannot read the installments of ..."), so the callers can use the reference without a
// test.
TkvcSQLTransaction& TvqaInstItemsGrid::Transaction(const char* vVerb) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception(std::string("Cannot ") + vVerb + " the installments of \"" + Name() +
                        "\": the grid has no transaction");
    return *transaction;
}

void TvqaInstItemsGrid::UpdateSides() {
    // A value of -500 locks the debit column and leaves credit open, +500 does the reverse, and
    // zero locks neither. Call this after every change of FValue, or the wrong side stays
    // editable.
    if (CurDebitCol != nullptr) CurDebitCol->SetReadOnly(FValue < Currency());
    if (CurCreditCol != nullptr) CurCreditCol->SetReadOnly(FValue > Currency());
}

// Reads cells by row number, so the active row stays where it is; DoLoComplete relies on that
// between its own cell accesses. The amounts are added without conversion, which suits a grid
// whose rows share the plan's currency.
Currency TvqaInstItemsGrid::TotalCurDebit() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + CurDebitCol->ReadRowValue<Currency>(row);
    return total;
}

Currency TvqaInstItemsGrid::TotalCurCredit() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + CurCreditCol->ReadRowValue<Currency>(row);
    return total;
}

// Reads the mark that MakeInstallments and DoReadGrid put in the row's number; DoWriteGrid stores
// it again as IntmIsPay.
bool TvqaInstItemsGrid::RowIsPay(Integer vRow) const {
    return Columns()->GetRowsNumber(vRow) == 1;
}

// ---------------------------------------------------------------- the schedule

void TvqaInstItemsGrid::MakeInstallments(const TvqaInstWay& vPlan) {
    // Computed before anything changes: a plan without payments leaves the rows.
    const TInstItemArr items = vqaGridsInstallments::MakeSchedule(vPlan);
    {
        const prmGrids::TUpdateScope update(*this);
        // Needed because both sides are written for each row. Unlocked, writing the zero credit
        // after a debit of 350 would run the cell rule and clear that debit again.
        const TIntmLock lock(FLock);
        Clear();
        // Keeps the plan's sign, unlike the schedule's amounts, since UpdateSides and DoLoComplete
        // depend on it.
        FValue = vPlan.Value;
        UpdateSides();
        const bool debit = vPlan.IsDebit();
        for (size_t k = 0; k < items.size(); ++k) {
            const TInstItem& item = items[k];
            SetActiveRow(static_cast<Integer>(k));
            // A made row has no journal yet, so its tag is only 0 or 1, values DoIndicatorClick
            // does not take for a journal. The number set next is what RowIsPay reads.
            Columns()->SetActiveTag(item.IsPay ? 1 : 0);
            Columns()->SetActiveNumber(item.IsPay ? 1 : 0);
            const Currency curDebit = debit ? item.Value : Currency();
            const Currency curCredit = debit ? Currency() : item.Value;
            CurDebitCol->SetAsCurrency(curDebit);
            CurCreditCol->SetAsCurrency(curCredit);
            CurrCol->SetDataInfo(vPlan.Cur.ID, vPlan.Cur.Name);
            EquCol->SetAsDouble(vPlan.Cur.Equ);
            // The plan holds only the account's ID; the name to show is looked up through the
            // session and stays empty when there is none.
            AccountCol->SetDataInfo(vPlan.Acc,
                                    vqeSession() != nullptr ? vqeSession()->LookupElmName(vPlan.Acc) : std::string());
            DateCol->SetAsDateTime(item.Date);
            // Computed here because the lock keeps DoCellChanged from doing it. An amount of 100
            // at a rate of 3.75 gives a base amount of 375.
            DebitCol->SetAsCurrency(intmBase(curDebit, vPlan.Cur.Equ));
            CreditCol->SetAsCurrency(intmBase(curCredit, vPlan.Cur.Equ));
        }
    }
    SetModified(true);
}

// ---------------------------------------------------------------- cell rules

void TvqaInstItemsGrid::Recompute() {
    // Works on the active row, so the caller must activate the right one first. Both sides are
    // recomputed, which also zeroes the base amount of a side that was just cleared.
    const double rate = EquCol->AsDouble();
    DebitCol->SetAsCurrency(intmBase(CurDebitCol->AsCurrency(), rate));
    CreditCol->SetAsCurrency(intmBase(CurCreditCol->AsCurrency(), rate));
}

// Keeps a row one-sided. Typing a credit of 200 into a row with a debit of 150 and a rate of 2
// clears the debit, then sets the base debit to 0 and the base credit to 400.
void TvqaInstItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDBGrid::DoCellChanged(Column, Cell);
    // Other columns, dates for instance, change no amount. The FLock test also stops the writes
    // below from re-entering: clearing the opposite side would otherwise count as an edit and
    // clear the value just typed.
    if (FLock || Column == nullptr || (Column != CurDebitCol && Column != CurCreditCol)) return;
    const Integer active = ActiveRow();
    // The changed cell may lie outside the active row, while the column setters write to the
    // active one. The row is therefore switched for the update and switched back at the end.
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    if (row != active) SetActiveRow(row);
    {
        const TIntmLock lock(FLock);
        if (Column == CurDebitCol)
            CurCreditCol->SetAsCurrency(Currency());
        else
            CurDebitCol->SetAsCurrency(Currency());
        Recompute();
    }
    if (row != active) SetActiveRow(active);
}

// Without a plan total there is nothing to complete to. Otherwise the current row's own amount is
// taken out of the totals first, so it is replaced and not added to. With a plan of 1000 and
// debits of 400, 400 and a current 150, the sum is 950 - 150 - 1000 = -200, and the current debit
// becomes 200. For a plan of -1000 whose other rows credit 800, it is -800 + 1000 = 200, and the
// current credit becomes 200.
void TvqaInstItemsGrid::DoLoComplete() {
    if (FValue == Currency()) return;
    SetActiveRow(CurRow());
    const Currency others =
        (TotalCurDebit() - TotalCurCredit()) - (CurDebitCol->AsCurrency() - CurCreditCol->AsCurrency()) - FValue;
    // Setting the cell runs the cell rule: the other side cleared, the base
    // amounts recomputed.
    if (others > Currency())
        CurCreditCol->SetAsCurrency(others);
    else if (others < Currency())
        CurDebitCol->SetAsCurrency(Currency() - others);
}

void TvqaInstItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaDBGrid::DoIndicatorClick(Row, RowObject, Point);
    // DoReadGrid puts the row's journal ID in the tag, which is what links a line on screen to its
    // vouchers.
    const Int64 journal = Columns()->GetRowsTag(Row);
    // Made rows hold 0 or 1 until they are saved and read back.
    if (journal <= 1) return;
    if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::ShowJurVouchers(*agent, journal, Int64(0));
}

// ---------------------------------------------------------------- reading

void TvqaInstItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = Transaction("read");
    const prmGrids::TUpdateScope update(*this);
    // Stored amounts must appear as they were saved. With the cell rule running, each side written
    // would clear the other and the base amounts would be recomputed.
    const TIntmLock lock(FLock);
    Clear();
    // Left joins: a row whose account or currency is gone is still shown,
    // so that a save never drops it unseen.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        "select j.\"JurElmDebit\", j.\"JurElmCredit\", i.\"IntmParentJournal\", i.\"IntmJournal\", "
        "i.\"IntmAccount\", i.\"IntmDate\", i.\"IntmCur\", i.\"IntmEqu\", i.\"IntmCurDebit\", i.\"IntmCurCredit\", "
        "i.\"IntmDebit\", i.\"IntmCredit\", i.\"IntmIsPay\", a.\"ElmName\", c.\"CurName\" "
        "from \"InstItems\" i left join \"Accounts\" a on a.\"ElmID\" = i.\"IntmAccount\" "
        "left join \"Journals\" j on j.\"JurID\" = i.\"IntmJournal\" "
        "left join \"Currencies\" c on c.\"CurID\" = i.\"IntmCur\" "
        "where i.\"IntmMaster\" = ?Master order by i.\"IntmMaster\", i.\"IntmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        SetActiveRow(row);
        // From here on the row counts as stored: its tag is the journal ID in place of the 0 or 1
        // of a made row.
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("IntmJournal")));
        Columns()->SetActiveNumber(kvFields::ReadAsBoolean(command->Field("IntmIsPay")) ? 1 : 0);
        AccountCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmAccount")),
                                kvFields::ReadAsString(command->Field("ElmName")));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("IntmDate")));
        CurDebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IntmCurDebit")));
        CurCreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IntmCurCredit")));
        CurrCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmCur")),
                             kvFields::ReadAsString(command->Field("CurName")));
        EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("IntmEqu")));
        DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IntmDebit")));
        CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IntmCredit")));
        // What is open is the difference between the journal's two totals: debits of 300 and
        // credits of 100 leave 200. The sign is dropped, so credit installments show a positive
        // remainder too.
        const double open = kvFields::ReadAsDouble(command->Field("JurElmDebit")) -
                            kvFields::ReadAsDouble(command->Field("JurElmCredit"));
        RemainCol->SetAsCurrency(Currency::FromDouble(open).Abs());
    }
    command.reset();
    // The plan's total is not read from storage but rebuilt from the rows, so amounts edited and
    // saved define the total that DoLoComplete works towards after the next read. UpdateSides must
    // follow, since the sign may have changed.
    FValue = TotalCurDebit() - TotalCurCredit();
    UpdateSides();
}

// ---------------------------------------------------------------- writing

void TvqaInstItemsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Works in a fixed order: collect the journals, refuse if paid, then delete vouchers, rows and
    // journals. The journal IDs must be gathered first because they are stored in the rows about
    // to go.
    TkvcSQLTransaction& transaction = Transaction("replace");
    std::vector<Int64> journals;
    Integer kind = 0;
    {
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "select \"IntmJournal\", \"IntmMuniment\" from \"InstItems\" where \"IntmMaster\" = ?Master "
            "and \"IntmJournal\" is not null");
        kvFields::WriteAsInt64(command->Param("Master"), vID);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            journals.push_back(kvFields::ReadAsInt64(command->Field("IntmJournal")));
            // The last row's value serves for all of them; DoWriteGrid gives every line of one
            // save the same IntmMuniment.
            kind = kvFields::ReadAsInteger(command->Field("IntmMuniment"));
        }
    }
    // A document with no journals, such as one saved for the first time, has nothing that could be
    // paid and skips the check. In the query, "is distinct from" also counts a null on one side as
    // different, where "<>" would yield null and let such a voucher pass unnoticed.
    if (!journals.empty()) {
        // Paid: a payment on an installment's journal, or a voucher there
        // that is not the installment's own.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "select (select count(*) from \"Payments\" where \"PayJournal\" = any(cast(?Journals as bigint[]))) + "
            "(select count(*) from \"Vouchers\" v where v.\"VouJournal\" = any(cast(?Journals as bigint[])) and "
            "(v.\"VouMuniment\" is distinct from ?Kind or exists (select 1 from \"VouItems\" l where "
            "l.\"ItmMaster\" = v.\"VouID\" and l.\"ItmKind\" is distinct from ?ItemKind))) as \"Paid\"");
        // The name occurs twice in the statement but is bound once.
        kvFields::WriteAsString(command->Param("Journals"), intmArray(journals));
        kvFields::WriteAsInteger(command->Param("Kind"), kind);
        kvFields::WriteAsInteger(command->Param("ItemKind"), vqaGridsInstallments::InstItemKind);
        const bool paid =
            command->Execute(true) && !command->Done() && kvFields::ReadAsInt64(command->Field("Paid")) != 0;
        command.reset();
        // Thrown before the first delete, so a refused save leaves the stored installments as they
        // were.
        if (paid) throw EprmException(prmLangs::_(std::string(vqaGridsInstallments::MsgInstItemsPaid)));
        // Vouchers and installment rows both refer to the journals, so they go first and the
        // journals last.
        std::unique_ptr<TkvcSQLCommand> vouchers = transaction.CreateCommand(
            "delete from \"Vouchers\" where \"VouJournal\" = any(cast(?Journals as bigint[]))");
        kvFields::WriteAsString(vouchers->Param("Journals"), intmArray(journals));
        (void)vouchers->Execute(false);
    }
    // The inherited method removes the installment rows themselves.
    TvqaDBGrid::DeleteItems(vID, vParams);
    if (journals.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction.CreateCommand("delete from \"Journals\" where \"JurID\" = any(cast(?Journals as bigint[]))");
    kvFields::WriteAsString(command->Param("Journals"), intmArray(journals));
    (void)command->Execute(false);
}

void TvqaInstItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = Transaction("write");
    // The document form's values arrive as named parameters. The kind is looked up by the
    // "Muniment" parameter, or by the grid's own Muniment() when that is 0.
    const Integer kindID = static_cast<Integer>(prmClasses::ParamAsInt64(intmParam(vParams, "Muniment")));
    const Int64 journal = prmClasses::ParamAsInt64(intmParam(vParams, "Journal"));
    const std::string note = prmClasses::ParamAsString(intmParam(vParams, "InstNote"));
    const Integer branch = static_cast<Integer>(prmClasses::ParamAsInt64(intmParam(vParams, "InstBranch")));
    const Integer subAccount = static_cast<Integer>(prmClasses::ParamAsInt64(intmParam(vParams, "InstSubAccount")));
    TAccAgent* agent = vqaClasses::AccAgent();
    const TInstallmentMuniment* kind =
        agent != nullptr ? vqaClasses::FindInstMuniment(*agent, kindID != 0 ? kindID : Muniment()) : nullptr;
    // If no kind is found, the parameter's ID is still written, while the kind's name in the notes
    // stays empty.
    const Integer munimentID = kind != nullptr ? kind->ID() : kindID;
    Integer broker = static_cast<Integer>(prmClasses::ParamAsInt64(intmParam(vParams, "InstAccBroker")));
    // The broker given with the document wins; the kind's own is only the fallback for 0.
    if (broker == 0 && kind != nullptr) broker = kind->AccBroker();
    const std::string kindName = kind != nullptr ? kind->Name() : std::string();
    const std::string due = prmLangs::_(vqaGridsInstallments::DueWord);
    // Taken once, so a save that runs past midnight judges all its installments against the same
    // day.
    const TDateTime today = rtl::Date();

    TGauge* gauge = prmClasses::Gauge();
    gauge->Reset();
    const Integer rows = RowCount();
    for (Integer i = 0; i < rows; ++i) {
        SetActiveRow(i);
        const Currency debit = DebitCol->AsCurrency();
        const Currency credit = CreditCol->AsCurrency();
        // A row with no base amount on either side gets neither a line nor a voucher. Its place is
        // still counted, so the stored IntmNumber values can have gaps, which the ordered read
        // does not mind.
        if (debit == Currency() && credit == Currency()) continue;
        const Integer account = static_cast<Integer>(AccountCol->AsData64());
        const TDateTime date = DateCol->AsDateTime();
        const Currency curDebit = CurDebitCol->AsCurrency();
        const Currency curCredit = CurCreditCol->AsCurrency();
        const Integer cur = static_cast<Integer>(CurrCol->AsData64());
        const double equ = EquCol->AsDouble();
        // Row numbers in the note start at 1: the first row of document 57 ends in "57 - 1",
        // although its IntmNumber is 0.
        const std::string lineNote = rtl::Format("%s %s %d - %d", {due, kindName, vID, i + 1});

        std::unique_ptr<TkvcSQLCommand> insert = transaction.CreateCommand(
            prmSQL::ForInsert(TSQLName(std::string(cInstLinesTable)),
                              {TSQLName("IntmMaster"), TSQLName("IntmNumber"), TSQLName("IntmMuniment"),
                               TSQLName("IntmDate"), TSQLName("IntmAccount"), TSQLName("IntmParentJournal"),
                               TSQLName("IntmBranch"), TSQLName("IntmCur"), TSQLName("IntmEqu"),
                               TSQLName("IntmCurDebit"), TSQLName("IntmCurCredit"), TSQLName("IntmDebit"),
                               TSQLName("IntmCredit"), TSQLName("IntmIsPay"), TSQLName("IntmNote")},
                              {TSQLName("IntmJournal")})
                .str());
        kvFields::WriteAsInt64(insert->Param("IntmMaster"), vID);
        // The place on screen; DoReadGrid sorts by it to bring the rows back in the same order.
        kvFields::WriteAsInteger(insert->Param("IntmNumber"), i);
        kvFields::WriteAsForeign(insert->Param("IntmMuniment"), munimentID);
        kvFields::WriteAsDateTime(insert->Param("IntmDate"), date);
        kvFields::WriteAsForeign(insert->Param("IntmAccount"), account);
        kvFields::WriteAsForeign(insert->Param("IntmParentJournal"), journal);
        kvFields::WriteAsForeign(insert->Param("IntmBranch"), branch);
        kvFields::WriteAsForeign(insert->Param("IntmCur"), cur);
        kvFields::WriteAsDouble(insert->Param("IntmEqu"), equ);
        kvFields::WriteAsCurrency(insert->Param("IntmCurDebit"), curDebit);
        kvFields::WriteAsCurrency(insert->Param("IntmCurCredit"), curCredit);
        kvFields::WriteAsCurrency(insert->Param("IntmDebit"), debit);
        kvFields::WriteAsCurrency(insert->Param("IntmCredit"), credit);
        kvFields::WriteAsBoolean(insert->Param("IntmIsPay"), RowIsPay(i));
        kvFields::WriteAsString(insert->Param("IntmNote"), lineNote);
        // The insert returns the journal the database gave the row. Without that answer the
        // voucher would have no journal to go to, so the save stops here.
        if (!insert->Execute(true) || insert->Done())
            throw Exception("Cannot write \"InstItems\": the database answered with no row");
        // Has to be read before the command is released in the next step.
        const Int64 itemJournal = kvFields::ReadAsInt64(insert->Fields()->FieldByName("IntmJournal"));
        insert.reset();

        TVouWriter writer;
        writer.SetAccount(account);
        writer.SetDate(date);
        writer.SetMuniment(munimentID);
        // This journal ties the voucher to its installment: DeleteItems finds the voucher through
        // it, and the open amount is read from it.
        writer.SetJournal(itemJournal);
        writer.SetBranch(branch);
        writer.SetSubAccount(subAccount);
        writer.SetNote(note);
        writer.SetAutoUnholdDate(date);
        // Due later: held until its day comes.
        writer.SetHold(rtl::DateOf(date).Value > today.Value ? 2 : 0);
        // The paid check in DeleteItems looks for this same line kind. A voucher written with
        // another would count as a payment and block the next save.
        writer.SetItemKind(vqaGridsInstallments::InstItemKind);
        // A debit installment debits the account, a credit one the broker;
        // the counter line shares its base amount, so the pair balances.
        const bool onAccount = curDebit != Currency();
        TItmBand band = TItmBand::Create(onAccount ? account : broker);
        // The first line is a debit in either case; only its account changes. A credit installment
        // of 200 at a rate of 3 debits the broker 200 (base 600), and the counter line credits the
        // account the same.
        band.CurDebit = onAccount ? curDebit : curCredit;
        band.IDebit = onAccount ? debit : credit;
        band.Date = date;
        band.Cur = cur;
        band.Equ = equ;
        band.Note = lineNote;
        writer.RegisterBand(band);
        // Copied after every field is set, so the date, currency, rate and note match on both
        // lines; only the account and the side differ.
        TItmBand counter = band;
        counter.Account = onAccount ? broker : account;
        counter.SwapDebitCredit();
        writer.RegisterBand(counter);
        (void)writer.Write(transaction, 0);
        gauge->SetPosition(i + 1, rows);
    }
    gauge->Reset();
}
