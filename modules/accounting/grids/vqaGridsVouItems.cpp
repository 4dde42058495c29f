/*
 * Turns the rows of a voucher grid into "VouItems" records and back. An edited cell goes through
 * DoCellChanged, which keeps the currency amounts, the rate and the base amounts of the row in
 * agreement; the checks then require the base amounts to balance per date and per branch, and
 * DoWriteGrid stores them as shown. Column accessors such as AsData64 and SetAsCurrency work on
 * the active row, so the loops call SetActiveRow before they touch a column. The voucher's header,
 * fetched as TVouInfo, supplies the date, branch and dealer a line leaves blank. Models are loaded
 * by way of a temporary table and the ordinary reader.
 */
#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcCommons.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <unordered_set>

namespace {

// LoadFromModel sets, rolls back to and releases the savepoint under this one name. It is joined
// to the SQL without quotes, so it has to stay a plain identifier.
constexpr const char* sSavepoint = "vqa_itm_models";

// The fields of a stored line the grid writes.
const std::vector<TSQLName>& vouLineFields() {
    // Built once, on the first call. The list shapes just the command that DoWriteGrid hands to
    // the line writers; the stored rows come from the column list inside TWrittenLines::Write, so
    // a new field has to be added there too.
    static const std::vector<TSQLName> fields{
        "ItmMaster", "ItmNumber", "ItmMuniment", "ItmJournal", "ItmDate",  "ItmAccount",   "ItmBranch",
        "ItmSubAccount", "ItmBatch", "ItmAccDealer", "ItmCur", "ItmEqu", "ItmCurDebit", "ItmCurCredit",
        "ItmDebit", "ItmCredit", "ItmNote", "ItmDoc", "ItmFace", "ItmKind", "ItmIsAuto"};
    return fields;
}

TSQLText vouNumber(Int64 vValue) {
    // The text is digits with perhaps a leading minus, so it can enter a statement without
    // quoting.
    return TSQLText::Trusted(std::to_string(vValue));
}

TSQLName vouCode(const std::string& vText) {
    // For expressions that already carry their own quotes, such as aa."ElmName". The text enters
    // the statement as SQL code, so callers pass program literals, extended at most by a
    // descriptor's integer id.
    return TSQLName(TSQLText::Trusted(vText));
}

Integer vouSign(double vValue) {
    // Zero gives 0, and so does a NaN, for which both comparisons fail. Derive compares two of
    // these results to see whether the amounts lie on the same side.
    return vValue > 0 ? 1 : (vValue < 0 ? -1 : 0);
}

// The base amount of a currency amount at a rate, to four decimals (halves to even).
Currency vouBase(Currency vAmount, double vRate) {
    // The product is formed in double and rounded once, on the way back to Currency: 12.5 at a
    // rate of 3.75 gives 46.875.
    return Currency::FromDouble(vAmount.ToDouble() * vRate);
}

std::string vouText(const char* vID) {
    return prmLangs::_(vID);
}

// An unbalanced difference as it is: two decimals at least and every
// non-zero one of the four, so that 0.0001 never reads as 0.00.
std::string vouDifferenceText(Currency vValue) {
    // 3 reads as 3.00 and 0.125 as 0.125.
    return rtl::FormatCurr("0.00##", vValue);
}

} // namespace

TvqaVouItemsGrid::TvqaVouItemsGrid() = default;

TvqaVouItemsGrid::~TvqaVouItemsGrid() {
    // Releases the descriptor list while the grid's other members and its base class are still
    // alive.
    FDscList.reset();
}

// ---------------------------------------------------------------- binding

void TvqaVouItemsGrid::DoInitDBInfo() {
    // The base class binds first; the table, key and columns are then set on top of it.
    TvqaDscDBGrid::DoInitDBInfo();
    SetTableName("VouItems");
    // ItmMaster is the key of the voucher, not of a line: the lines of one voucher share it and
    // are told apart by ItmNumber.
    SetIDFld("ItmMaster");
    // ItmCurDebit and ItmCurCredit are amounts in the line's currency, ItmEqu is its rate, and
    // ItmDebit and ItmCredit are the same amounts in the base currency.
    CurDebitCol = CreateDBColumn<TprmDBCurrencyColumn>("VouItems", "ItmCurDebit", 80);
    CurCreditCol = CreateDBColumn<TprmDBCurrencyColumn>("VouItems", "ItmCurCredit", 80);
    AccountCol = CreateDBColumn<TvqaItmAccountCol>("VouItems", "ItmAccount", 240);
    BranchCol = CreateDBColumn<TvqaItmBranchCol>("VouItems", "ItmBranch", 120);
    SubAccountCol = CreateDBColumn<TvqaSubAccountCol>("VouItems", "ItmSubAccount", 120);
    BatchCol = CreateDBColumn<TvqaBatchesCol>("VouItems", "ItmBatch", 120);
    AccDealerCol = CreateDBColumn<TvqaDealerCol>("VouItems", "ItmAccDealer", 120);
    DateCol = CreateDBColumn<TprmDBDateColumn>("VouItems", "ItmDate", 140);
    DocCol = CreateDBColumn<TprmDBStringColumn>("VouItems", "ItmDoc", 180);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("VouItems", "ItmNote", 180);
    CurrCol = CreateDBColumn<TvqaItmCurrCol>("VouItems", "ItmCur", 80);
    EquCol = CreateDBColumn<TprmEquColumn>("VouItems", "ItmEqu", 80);
    DebitCol = CreateDBColumn<TprmDBCurrencyColumn>("VouItems", "ItmDebit", 80);
    CreditCol = CreateDBColumn<TprmDBCurrencyColumn>("VouItems", "ItmCredit", 80);
    // The titles the user reads, in the client's language.
    const std::pair<TprmCustomColumn*, const char*> titles[] = {
        {CurDebitCol, "مدين"},  {CurCreditCol, "دائن"}, {AccountCol, "الحساب"},   {BranchCol, "الفرع"},
        {AccDealerCol, "المندوب"}, {DateCol, "التاريخ"}, {DocCol, "الوثيقة"},    {NoteCol, "ملاحظات"},
        {CurrCol, "العملة"},    {EquCol, "التحويل"}};
    // The titles in the table above double as the keys that prmLangs looks up.
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
    // Hidden columns still hold data. The checks and the write read DebitCol and CreditCol whether
    // or not the user has them on screen.
    SetColsHidden({BranchCol, SubAccountCol, BatchCol, AccDealerCol, DocCol, DebitCol, CreditCol});
    SetColsAbsolute({CurDebitCol, CurCreditCol, EquCol, DebitCol, CreditCol});
}

// ---------------------------------------------------------------- context

TAccAgent* TvqaVouItemsGrid::Agent() const {
    // Null without a session as well as when the session has no accounting agent, so callers test
    // the result before using it.
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

TVouInfo TvqaVouItemsGrid::ReadVouInfo(const std::shared_ptr<IMiscParams>& vParams) const {
    // Missing parameters become an empty set, so GetVouInfo is given an object in either case.
    return vqaClasses::GetVouInfo(vParams ? vParams : prmClasses::MakeParams());
}

TVouInfo TvqaVouItemsGrid::VouInfo() {
    // On a form the header is gathered anew at each call, so a date or branch the user has just
    // changed there counts at once. Without a form the parameters kept in ContextParams stand in.
    if (TprmDBForm* form = ParentDBForm()) return ReadVouInfo(form->GatherParams());
    return ReadVouInfo(ContextParams);
}

TVoucherMuniment* TvqaVouItemsGrid::VouMunItem() {
    // Null both when there is no item and when the item is of another class, since dynamic_cast
    // passes a null pointer through.
    return dynamic_cast<TVoucherMuniment*>(MunItem());
}

bool TvqaVouItemsGrid::RowIsEmpty(Integer vRow) const {
    return Columns()->GetIsEmpty(vRow);
}

Integer TvqaVouItemsGrid::EditedCount() const {
    Integer count = 0;
    for (Integer row = 0; row < RowCount(); ++row)
        if (!RowIsEmpty(row)) ++count;
    return count;
}

Currency TvqaVouItemsGrid::TotalDebit() const {
    // Reads by row number and makes no row active, so the complete actions can total the grid
    // before choosing their row. Base amounts are added, which makes lines in different currencies
    // comparable.
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + DebitCol->ReadRowValue<Currency>(row);
    return total;
}

Currency TvqaVouItemsGrid::TotalCredit() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + CreditCol->ReadRowValue<Currency>(row);
    return total;
}

TBalance TvqaVouItemsGrid::VouAccountDebitCredit() {
    // Sums the base amounts of the lines posted to the voucher's own account. The scan leaves the
    // last row active, so a caller that depends on the active row has to set it again.
    const TVouInfo info = VouInfo();
    TBalance balance;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (AccountCol->AsData64() != info.Account) continue;
        balance.Debit = balance.Debit + DebitCol->AsCurrency();
        balance.Credit = balance.Credit + CreditCol->AsCurrency();
    }
    return balance;
}

// ---------------------------------------------------------------- cell rules

void TvqaVouItemsGrid::EnsureCurArr() {
    // Loaded on first need and then kept. Without an agent the array stays empty, and the next
    // call tries again.
    if (!CurArr.empty()) return;
    if (TAccAgent* agent = Agent()) agent->InitCurrencies(CurArr);
}

void TvqaVouItemsGrid::CurrencyOfEmptyLine(const TVouInfo& vInfo) {
    // A currency already on the line is never replaced, and a voucher without one has nothing to
    // offer. Name and rate are set along with the key, so the amounts can be converted straight
    // away.
    if (CurrCol->AsData64() != 0 || vInfo.Cur.ID == 0) return;
    CurrCol->SetDataInfo(vInfo.Cur.ID, vInfo.Cur.Name);
    EquCol->SetAsDouble(vInfo.Cur.Equ);
}

void TvqaVouItemsGrid::Recompute() {
    const double rate = EquCol->AsDouble();
    // With no rate the base amounts are left alone instead of being set to zero. Derive relies on
    // this: it can work out the rate from a base amount and a currency amount entered separately.
    if (rate == 0) return;
    DebitCol->SetAsCurrency(vouBase(CurDebitCol->AsCurrency(), rate));
    CreditCol->SetAsCurrency(vouBase(CurCreditCol->AsCurrency(), rate));
}

void TvqaVouItemsGrid::Derive() {
    // The reverse of Recompute: starts from the base amounts. With a rate it finds the currency
    // amounts; without one it finds the rate from the currency amounts already there.
    const Currency debit = DebitCol->AsCurrency();
    const Currency credit = CreditCol->AsCurrency();
    const double rate = EquCol->AsDouble();
    Currency curDebit = CurDebitCol->AsCurrency();
    Currency curCredit = CurCreditCol->AsCurrency();
    if (rate != 0) {
        // Rounding to four decimals can break the relation with the rate, so the rate is
        // recomputed at the end. A debit of 10 at rate 3 gives 3.3333, and the rate becomes 10 /
        // 3.3333, about 3.00003, which leads back to 10.
        curDebit = Currency::FromDouble(debit.ToDouble() / rate);
        curCredit = Currency::FromDouble(credit.ToDouble() / rate);
        CurDebitCol->SetAsCurrency(curDebit);
        CurCreditCol->SetAsCurrency(curCredit);
        // Equal sides, both zero for instance, would make the divisor of the last line zero. The
        // rate then stays as it was.
        if (curDebit == curCredit) return;
    } else {
        if (curDebit == curCredit) return;
        // The base amount was entered on the other side, so the currency amount moves over to it.
        // With 200 in currency debit and 750 typed as base credit, the 200 becomes a currency
        // credit and the rate is -750 / -200 = 3.75. Without the swap the rate would be negative.
        if (vouSign((debit - credit).ToDouble()) != vouSign((curDebit - curCredit).ToDouble())) {
            std::swap(curDebit, curCredit);
            CurDebitCol->SetAsCurrency(curDebit);
            CurCreditCol->SetAsCurrency(curCredit);
        }
    }
    // Differences are divided, so one formula serves debit lines and credit lines alike.
    EquCol->SetAsDouble((debit - credit).ToDouble() / (curDebit - curCredit).ToDouble());
}

void TvqaVouItemsGrid::AccountChanged() {
    const Int64 account = AccountCol->AsData64();
    // Comes before the early return, so the sub-account column learns of a cleared account too.
    SubAccountCol->SetAccount(static_cast<Integer>(account));
    TkvcSQLTransaction* transaction = GetTransaction();
    if (account == 0 || transaction == nullptr) return;
    // The left join keeps the account's row when it has no branch; an inner join would lose its
    // currency along with it.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select a.\"AccCurID\", a.\"AccBrnID\", b.\"ElmName\" as \"BrnName\" from \"Accounts\" a "
        "left join \"Branches\" b on b.\"ElmID\" = a.\"AccBrnID\" where a.\"ElmID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), account);
    // With no such account, the line keeps its branch, currency and rate.
    if (!command->Execute(true) || command->Done()) return;
    const Integer cur = kvFields::ReadAsInteger(command->Field("AccCurID"));
    const Integer branch = kvFields::ReadAsInteger(command->Field("AccBrnID"));
    const std::string branchName = kvFields::ReadAsString(command->Field("BrnName"));
    // The three values have been copied out by now, because the fields are reached through the
    // command.
    command.reset();
    // Zero means the account prescribes no branch, so the line's own entry is kept. The currency
    // below follows the same rule.
    if (branch != 0) BranchCol->SetDataInfo(branch, branchName);
    if (cur != 0) {
        // CurArr is indexed by currency key. A key past its end, for instance when the array could
        // not be loaded, gives a blank name instead of a read outside the array.
        const TCurInf currency = cur < CurArr.Count() ? CurArr[static_cast<size_t>(cur)] : TCurInf();
        CurrCol->SetDataInfo(cur, currency.Name);
        EquCol->SetAsDouble(CurArr.LookupEqu(cur));
        // The currency amounts stay as entered and the base amounts are restated at the new rate.
        Recompute();
    }
}

void TvqaVouItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    // The base class handles the change first. The row's dependent cells are then brought into
    // line, according to which column was changed.
    TvqaDscDBGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr) return;
    const Integer active = ActiveRow();
    // The changed cell need not lie in the active row. Its row is made active for the calculation,
    // and the former one is restored at the end.
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    if (row != active) SetActiveRow(row);
    EnsureCurArr();
    // Runs ahead of the calculation, so the first amount typed into a blank line already has a
    // rate: 100 in a voucher kept at 3.75 gives a base amount of 375 at once.
    CurrencyOfEmptyLine(VouInfo());
    if (Column == AccountCol) {
        AccountChanged();
    } else if (Column == CurrCol) {
        // Without an agent the old rate stays and the base amounts are recomputed from it.
        if (TAccAgent* agent = Agent())
            EquCol->SetAsDouble(vqaClasses::LookupEqu(*agent, static_cast<Integer>(CurrCol->AsData64())));
        Recompute();
    } else if (Column == EquCol) {
        Recompute();
    } else if (Column == CurDebitCol) {
        // A line is either a debit or a credit, so entering one side clears the other. This comes
        // before Recompute, which converts both sides. The three amount branches below work alike.
        CurCreditCol->SetAsCurrency(Currency());
        Recompute();
    } else if (Column == CurCreditCol) {
        CurDebitCol->SetAsCurrency(Currency());
        Recompute();
    } else if (Column == DebitCol) {
        CreditCol->SetAsCurrency(Currency());
        // For a typed base amount the calculation runs backwards, to the currency amount or to the
        // rate.
        Derive();
    } else if (Column == CreditCol) {
        DebitCol->SetAsCurrency(Currency());
        Derive();
    }
    if (row != active) SetActiveRow(active);
}

void TvqaVouItemsGrid::DoCloseEdit(TprmCustomColumn* Column, bool Accept, TGridMove Move) {
    TvqaDscDBGrid::DoCloseEdit(Column, Accept, Move);
    // Applies just to an accepted edit of a currency amount that moves on to the next cell. The
    // base class has already made that move.
    if (!Accept || Move != gmNext || (Column != CurDebitCol && Column != CurCreditCol)) return;
    // When the move lands on the opposite amount, it goes one column further, since a line carries
    // one side only. The bound keeps the cursor within the visible columns.
    TprmCustomColumn* landed = CurColumn();
    if ((landed == CurDebitCol || landed == CurCreditCol) && CurCol() + 1 < VisibleCount()) SetCurCol(CurCol() + 1);
}

void TvqaVouItemsGrid::DoActiveRowChanged() {
    // The column is tested for null because a row can become active before DoInitDBInfo has
    // created the columns. During an update the look-up is skipped here; DoReadGrid calls
    // FollowAccount itself once a row's account is known.
    TvqaDscDBGrid::DoActiveRowChanged();
    // The row's own sub-account stays: only the look-up follows the account.
    if (!IsUpdating() && SubAccountCol != nullptr) SubAccountCol->FollowAccount(AccountCol->AsData());
}

void TvqaVouItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    // A click on a row's indicator opens the card of its account. The cell is taken from the
    // clicked row, which need not be the active one, and a row without an account opens nothing.
    TvqaDscDBGrid::DoIndicatorClick(Row, RowObject, Point);
    if (TprmGridCell* cell = AccountCol->GetCells(Row); cell != nullptr && cell->GetAsData64() != 0)
        (void)prmEngines::SeedList()->Execute(AccountsCardSeed, {"ID"}, {TValue::From(cell->GetAsData64())});
}

// ---------------------------------------------------------------- complete actions

void TvqaVouItemsGrid::DoHiComplete() {
    // Finds the rate at which the current line balances the voucher while its currency amount
    // stays fixed.
    const Currency debits = TotalDebit();
    const Currency credits = TotalCredit();
    if (debits == credits) return;
    SetActiveRow(CurRow());
    // The line may still be blank, so it first receives the voucher's currency; the rate that
    // comes with it is replaced below.
    EnsureCurArr();
    CurrencyOfEmptyLine(VouInfo());
    const Currency curDebit = CurDebitCol->AsCurrency();
    const Currency curCredit = CurCreditCol->AsCurrency();
    // Without a net currency amount no rate could balance the line, and the division would be by
    // zero.
    if (curDebit == curCredit) return;
    // The difference of all the other lines: the current line's share is taken out of the total.
    // With debits of 400 and credits of 375, all 375 of them on this line as 100 at 3.75, the
    // others come to 25 + 375 = 400, and the rate becomes 400 / 100 = 4.
    const Currency others = (debits - credits) - (DebitCol->AsCurrency() - CreditCol->AsCurrency());
    // A credit line makes the quotient negative, and a rate has no sign.
    EquCol->SetAsDouble(std::fabs(others.ToDouble() / (curDebit - curCredit).ToDouble()));
}

void TvqaVouItemsGrid::DoLoComplete() {
    // Completes the current line by its base amount where the rate is known, and by its rate where
    // only the currency amount is.
    const Currency debits = TotalDebit();
    const Currency credits = TotalCredit();
    SetActiveRow(CurRow());
    // Nothing is left to do when the voucher balances and the line has a rate. The rate is rounded
    // to four decimals for this test, so 0.00001 counts as none.
    if (debits == credits && Currency::FromDouble(EquCol->AsDouble()) != Currency()) return;
    EnsureCurArr();
    CurrencyOfEmptyLine(VouInfo());
    // The current line's own amounts are taken out, so running the action again replaces its
    // amount instead of adding to it.
    const Currency others = (debits - credits) - (DebitCol->AsCurrency() - CreditCol->AsCurrency());
    const double rate = EquCol->AsDouble();
    const TAccAgent* agent = Agent();
    const Int64 cur = CurrCol->AsData64();
    // A line in the base currency (or in none) is balanced by its amount.
    const bool base = cur == 0 || (agent != nullptr && cur == agent->BaseCur().ID);
    // If the other lines leave 400 too much debit, the line gets a credit of 400; at -400 it gets
    // a debit of 400, the subtraction from zero making it positive. When the others already
    // balance, neither amount is touched.
    if (rate != 0 || base) {
        if (others > Currency())
            CreditCol->SetAsCurrency(others);
        else if (others < Currency())
            DebitCol->SetAsCurrency(Currency() - others);
        return;
    }
    // A foreign line without a rate: its currency amount is given, so the rate is solved as in
    // DoHiComplete. Equal sides give nothing to divide by, and the rate is set to 0.
    const Currency curDebit = CurDebitCol->AsCurrency();
    const Currency curCredit = CurCreditCol->AsCurrency();
    if (curDebit == curCredit)
        EquCol->SetAsDouble(0);
    else
        EquCol->SetAsDouble(std::fabs(others.ToDouble() / (curDebit - curCredit).ToDouble()));
}

// ---------------------------------------------------------------- checks

void TvqaVouItemsGrid::DoInitPostValidators() {
    // Goes through the rows once, registering each line's checks and collecting base differences
    // per date and per branch, which are checked after the loop. Create receives the condition
    // that makes its message apply, so true means the rule is broken.
    const TVouInfo info = VouInfo();
    // The accounts that need a sub-account, in one query.
    std::unordered_set<Int64> needSub;
    if (TkvcSQLTransaction* transaction = GetTransaction()) {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"ElmID\" from \"Accounts\" where \"AccUseSubAccount\"");
        while (command->Fetch())
            needSub.insert(kvFields::ReadAsInt64(command->Field("ElmID")));
    }
    const TVoucherMuniment* kind = VouMunItem();
    // Without a voucher kind, neither a branch nor a dealer is demanded.
    const bool useBranch = kind != nullptr && kind->UseBranch();
    const bool useDealer = kind != nullptr && kind->UseDealer();
    TBandCheckArr dates;
    TBandCheckArr branches;
    dates.reserve(100);
    branches.reserve(100);
    // Accounts met so far, used to spot an account that appears on more than one line.
    std::unordered_set<Int64> seen;
    bool any = false;
    // Adds a value to the entry with the same date or branch, or starts a new one. vByDate picks
    // the key, and the other key stays blank in the entry. The search is linear, which suits the
    // few dates and branches of a voucher.
    const auto add = [](TBandCheckArr& vList, bool vByDate, TDateTime vDate, Integer vBranch, Currency vValue) {
        for (TBandCheckInfo& item : vList)
            if (vByDate ? item.Date.Value == vDate.Value : item.Branch == vBranch) {
                item.Value = item.Value + vValue;
                return;
            }
        // Room is added 100 entries at a time, continuing the reservation made above.
        if (vList.size() == vList.capacity()) vList.reserve(vList.size() + 100);
        TBandCheckInfo item;
        item.Value = vValue;
        item.Date = vByDate ? vDate : TDateTime();
        item.Branch = vByDate ? 0 : vBranch;
        vList.push_back(item);
    };
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        any = true;
        SetActiveRow(row);
        // Messages count rows from 1, as the user does; the grid counts from 0.
        const Integer r = row + 1;
        const Int64 account = AccountCol->AsData64();
        const Int64 branch = BranchCol->AsData64();
        const Currency debit = DebitCol->AsCurrency();
        const Currency credit = CreditCol->AsCurrency();
        TprmValidateItem::Create(account == 0, "%s %d{$t-}", {vouText("accounts->msgEmptyAccount"), r}, vkError);
        TprmValidateItem::Create(CurrCol->AsData64() == 0, "%s %d{$t-}", {vouText("accounts->msgEmptyCur"), r},
                                 vkError);
        TprmValidateItem::Create(EquCol->AsDouble() == 0, "%s %d{$t-}", {vouText("accounts->msgEmptyEqu"), r},
                                 vkError);
        TprmValidateItem::Create(debit == Currency() && credit == Currency(), "%s %d{$t-}",
                                 {vouText("accounts->msgEmptyValue"), r}, vkError);
        // Only accounts found by the query above need a sub-account. When the query could not run,
        // the set is empty and this check is never broken.
        TprmValidateItem::Create(needSub.count(account) != 0 && SubAccountCol->AsData64() == 0, "%s %d{$t-}",
                                 {vouText("accounts->msgEmptySubAccount"), r}, vkError);
        // The header's branch is enough, because DoWriteGrid gives it to lines that have none. The
        // same goes for the dealer in the next check.
        TprmValidateItem::Create(useBranch && info.Branch == 0 && branch == 0, "يجب تحديد الفرع", vkError);
        TprmValidateItem::Create(useDealer && info.AccDealer == 0 && AccDealerCol->AsData64() == 0,
                                 "يجب تحديد المندوب", vkError);
        // The position in FDscCols is the descriptor's id. Positions without a column, or without
        // a descriptor in the list, are passed over.
        for (size_t id = 0; id < FDscCols.size(); ++id) {
            TprmCustomColumn* column = FDscCols[id];
            if (column == nullptr) continue;
            const TvqeDscItem* descriptor = DscList().Find(static_cast<Integer>(id));
            if (descriptor == nullptr) continue;
            const std::string text = column->AsString();
            TprmValidateItem::Create(descriptor->DscNotEmpty && text.empty(), "%s [%d]: %s{$t-}",
                                     {column->Title(), r, vouText("archives->msgErrorEmpty")}, vkError);
            // DscSize is an exact length, not a maximum, and 0 switches the check off. It is
            // counted in UTF-16 units: at a size of 8, a text of 7 units is reported, and so is an
            // empty one.
            TprmValidateItem::Create(descriptor->DscSize != 0 &&
                                         static_cast<Integer>(rtl::Utf16Length(text)) != descriptor->DscSize,
                                     "%s [%d]: %s{$t-}",
                                     {column->Title(), r, vouText("archives->msgErrorSizeNotMatch")}, vkError);
        }
        // Raised from the second line with the same account onwards, and as a warning, because
        // repeating an account is allowed. Blank accounts are left to the error above.
        TprmValidateItem::Create(account != 0 && seen.count(account) != 0, "%s %s: %d{$t-}",
                                 {vouText("accounts->msgDuplicateAccount"), AccountCol->AsString(), r}, vkWarning);
        if (account != 0) seen.insert(account);
        TprmValidateItem::Create(account == 0, "%s [%d]{$t-}", {vouText("accounts->msgEmptyAcc"), r}, vkError);
        // Grouping uses the date and branch the line will be stored with, so the header fills the
        // gaps here just as it does in DoWriteGrid.
        const TDateTime date = DateCol->AsDateTime().Value != 0 ? DateCol->AsDateTime() : info.Date;
        // A debit of 100 on one day and a credit of 100 on the next balance in total, yet both
        // days are reported, with 100 and -100. The branches are held to the same rule.
        add(dates, true, date, 0, debit - credit);
        add(branches, false, TDateTime(), branch != 0 ? static_cast<Integer>(branch) : info.Branch, debit - credit);
    }
    // Blank rows are skipped above, so a grid that has rows but nothing in them counts as an empty
    // voucher.
    if (!any) TprmValidateItem::Create(true, "%s{$t-}", {vouText("accounts->msgEmptyVoucher")}, vkError);
    InitPostDateValidators(dates);
    InitPostBranchValidators(branches);
}

void TvqaVouItemsGrid::InitPostDateValidators(const TBandCheckArr& vDates) {
    for (const TBandCheckInfo& item : vDates) {
        // A zero date is left only when neither the line nor the header has one. Such lines share
        // one entry, so this appears once and not per line.
        TprmValidateItem::Create(item.Date.Value == 0, "التاريخ غير محدد", vkError);
        // The difference is debit less credit, so a negative value means that credits are in
        // excess on that day.
        TprmValidateItem::Create(item.Value != Currency(), "%s %s %s %s{$t-}",
                                 {vouText("accounts->msgDateUnbalanced"), prmSQL::DateToSqlDate(item.Date).str(),
                                  vouText("accounts->msgValue"), vouDifferenceText(item.Value)},
                                 vkError);
    }
}

void TvqaVouItemsGrid::InitPostBranchValidators(const TBandCheckArr& vBranches) {
    // Lines with no branch, on themselves or in the header, gather under branch 0, and that group
    // has to balance too.
    for (const TBandCheckInfo& item : vBranches)
        TprmValidateItem::Create(item.Value != Currency(), "%s %s{$t-}",
                                 {vouText("accounts->msgBranchUnbalanced"), vouDifferenceText(item.Value)}, vkError);
}

// ---------------------------------------------------------------- reading

void TvqaVouItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Builds one query that returns the lines together with the names their keys stand for, then
    // fills the grid from row 0. The TableName parameter switches the source from the stored
    // voucher to the table it names.
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid has no transaction");
    std::vector<Integer> descriptors;
    if (FGroup != 0) {
        // The array is indexed by descriptor id, and an entry that has a hit belongs to the grid's
        // group. Group 0 has no descriptors.
        const TKeyArray items = DscList().EnumDscGroupItems(*transaction, FGroup);
        for (size_t id = 0; id < items.size(); ++id)
            if (items[id].HasHit()) descriptors.push_back(static_cast<Integer>(id));
    }
    const TVouInfo info = VouInfo();
    // Stays in force until the method is left, also when a read throws.
    const prmGrids::TUpdateScope update(*this);
    Clear();

    TvqaGather gather;
    const std::string table = vParams ? prmClasses::ParamAsString(vParams->ItemOfName("TableName")) : std::string();
    const TvqeSession* session = vqeSession();
    if (!table.empty()) {
        // A table name the program passes; quoted as a name, never pasted.
        gather.TableName = TSQLName(table);
    } else {
        // The voucher's lines are singled out before the joins are made. The key is an integer
        // turned into digits.
        gather.RegisterWithStatement(TSQLText::Trusted("\"ItmCTE\" as (select * from \"VouItems\" where \"ItmMaster\" = " +
                                                       std::to_string(vID) + ")"));
        gather.TableName = TSQLName(std::string("ItmCTE"));
        const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
        // For a user with limited view the inner join drops the lines of vouchers that
        // viewVouchers does not list for that user.
        if (user != nullptr && user->ShowLimited)
            gather.RegisterJoin(TSQLText::Trusted("inner join \"viewVouchers\" xx on xx.\"VouID\" = \"ItmMaster\" "
                                                  "and xx.\"SesUser\" = ") +
                                vouNumber(user->ID));
    }
    for (const char* field : {"ItmMaster", "ItmNumber", "ItmAccount", "ItmBranch", "ItmSubAccount", "ItmBatch",
                              "ItmAccDealer", "ItmDate", "ItmCur", "ItmEqu", "ItmCurDebit", "ItmCurCredit",
                              "ItmDebit", "ItmCredit", "ItmNote", "ItmDoc"})
        gather.RegisterField(vouCode(std::string("\"") + field + "\""));
    // Five of the joined tables have an "ElmName", so each gets an alias of its own. The reading
    // loop asks for the columns by these aliases, and both places have to change together.
    const std::pair<const char*, const char*> joined[] = {
        {"\"Currencies\".\"CurName\"", "CurName"}, {"aa.\"ElmName\"", "BrnName"}, {"bb.\"ElmCode\"", "SbaCode"},
        {"bb.\"ElmName\"", "SbaName"},             {"bt.\"ElmName\"", "BatName"}, {"cc.\"ElmName\"", "AccName"},
        {"cc.\"ElmCode\"", "AccCode"},             {"dd.\"ElmName\"", "DlrName"}, {"dd.\"ElmCode\"", "DlrCode"}};
    for (const auto& [expression, alias] : joined)
        gather.RegisterField(vouCode(expression), false, TSQLName(std::string(alias)));
    // These are left joins, so a line without a branch, batch or dealer is still returned, with
    // empty names. "Accounts" is joined twice: cc for the line's account and dd for its dealer.
    gather.RegisterJoin("left join \"Branches\" aa on aa.\"ElmID\" = \"ItmBranch\"");
    gather.RegisterJoin("left join \"SubAccounts\" bb on bb.\"ElmID\" = \"ItmSubAccount\"");
    gather.RegisterJoin("left join \"Batches\" bt on bt.\"ElmID\" = \"ItmBatch\"");
    gather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"ItmAccDealer\"");
    gather.RegisterJoin("left join \"Accounts\" cc on cc.\"ElmID\" = \"ItmAccount\"");
    gather.RegisterJoin("left join \"Currencies\" on \"Currencies\".\"CurID\" = \"ItmCur\"");
    // A model's lines (read from the table it names) carry no descriptor
    // values: joining DscData there could only find another voucher's.
    if (!table.empty()) descriptors.clear();
    // One join per descriptor, matched on voucher, line number and descriptor. Descriptor 7 is
    // joined as Dsc7 and returns its value as Dscd7 and its text as Dscd7Text.
    for (const Integer id : descriptors) {
        const std::string alias = "Dsc" + std::to_string(id);
        gather.RegisterJoin(TSQLText::Trusted("left join \"viewDscData\" " + alias + " on " + alias +
                                              ".\"DscdGuid\" = 'VouItems' and " + alias +
                                              ".\"DscdID\" = \"ItmMaster\" and " + alias +
                                              ".\"DscdNumber\" = \"ItmNumber\" and " + alias +
                                              ".\"DscdDescriptor\" = " + std::to_string(id)));
        gather.RegisterField(vouCode(alias + ".\"DscdValue\""), false, TSQLName("Dscd" + std::to_string(id)));
        gather.RegisterField(vouCode(alias + ".\"DscdText\""), false,
                             TSQLName("Dscd" + std::to_string(id) + "Text"));
    }
    // The department is that of the line's account, so this filter depends on the alias cc of the
    // join above.
    if (const TAccAgent* agent = Agent()) agent->FilterDepartments(gather, vouCode("cc.\"ElmDepartment\""));
    if (session != nullptr) session->AppendElmLevels("ItmAccount", "Accounts", gather);
    // DoWriteGrid numbers the lines from the top, so this order brings the rows back in the
    // sequence in which they were saved.
    gather.RegisterOrder(TSQLName("ItmMaster"));
    gather.RegisterOrder(TSQLName("ItmNumber"));
    // Called last, when the statement is otherwise complete, so that what it adds to the gather
    // still reaches the command.
    DoGatherSQL(gather);

    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const auto text = [&](const char* vField) { return kvFields::ReadAsString(command->Field(vField)); };
        const auto number = [&](const char* vField) { return kvFields::ReadAsInteger(command->Field(vField)); };
        const Integer account = number("ItmAccount");
        AccountCol->SetDataInfo(account, text("AccCode"), text("AccName"));
        BranchCol->SetDataInfo(number("ItmBranch"), text("BrnName"));
        SubAccountCol->SetDataInfo(number("ItmSubAccount"), text("SbaCode"), text("SbaName"));
        BatchCol->SetDataInfo(number("ItmBatch"), text("BatName"));
        // A dealer equal to the header's is left blank, and so is such a date below. The write
        // fills blanks from the header again, so these lines follow it when it changes later, and
        // the grid shows only what departs from it.
        if (const Integer dealer = number("ItmAccDealer"); dealer != info.AccDealer)
            AccDealerCol->SetDataInfo(dealer, text("DlrName"));
        if (const TDateTime date = kvFields::ReadAsDate(command->Field("ItmDate")); date.Value != info.Date.Value)
            DateCol->SetAsDateTime(date);
        NoteCol->SetAsString(text("ItmNote"));
        DocCol->SetAsString(text("ItmDoc"));
        CurDebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("ItmCurDebit")));
        CurCreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("ItmCurCredit")));
        CurrCol->SetDataInfo(number("ItmCur"), text("CurName"));
        EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("ItmEqu")));
        // Base amounts are taken as stored and not recalculated from the rate, so reading and
        // saving a voucher again does not shift them by a rounding.
        DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("ItmDebit")));
        CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("ItmCredit")));
        ReadDescriptors(*command);
        // SetActiveRow ran before the account was known, so the sub-account look-up is pointed at
        // it here.
        SubAccountCol->FollowAccount(account);
        DoReadBand(*command);
    }
}

// ---------------------------------------------------------------- writing

void TvqaVouItemsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TvqaDscDBGrid::DeleteItems(vID, vParams);
    // Descriptor values live in a table of their own, so deleting the lines does not cover them.
    // Rows left behind would join the voucher's new lines bearing the same numbers.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        "delete from \"DscData\" where \"DscdGuid\" = 'VouItems' and \"DscdID\" = ?ID", "delete the values of");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    (void)command->Execute(false);
}

TItmBand TvqaVouItemsGrid::ActiveBand() {
    // A copy of the active row as it stands. Blank keys and dates stay zero here, and the caller
    // fills them from the header.
    TItmBand band;
    band.CurDebit = CurDebitCol->AsCurrency();
    band.CurCredit = CurCreditCol->AsCurrency();
    band.Account = static_cast<Integer>(AccountCol->AsData64());
    band.Branch = static_cast<Integer>(BranchCol->AsData64());
    band.SubAccount = static_cast<Integer>(SubAccountCol->AsData64());
    band.Batch = static_cast<Integer>(BatchCol->AsData64());
    band.AccDealer = static_cast<Integer>(AccDealerCol->AsData64());
    band.Cur = static_cast<Integer>(CurrCol->AsData64());
    band.Date = DateCol->AsDateTime();
    band.Equ = EquCol->AsDouble();
    band.Note = NoteCol->AsString();
    band.Doc = DocCol->AsString();
    // The base amounts the grid shows and the checks balanced are the ones
    // stored, not the currency amount times the rate again.
    band.IDebit = DebitCol->AsCurrency();
    band.ICredit = CreditCol->AsCurrency();
    if (TCustomMunimentItem* kind = MunItem()) band.Kind = kind->Options()->GetAsInteger("MnoItemKind");
    band.Auto = false;
    return band;
}

// The lines a write collects, each column one array: the voucher's lines go
// in one insert, so that the lines' statement triggers (the accounts'
// totals, the voucher's info, the journal's elements) run once a voucher
// rather than once a line. Each value is the one a bound parameter of the
// line's own insert stored: keys of 0 and no date are null, texts are kept
// whole and an empty one is an empty text.
struct TvqaVouItemsGrid::TWrittenLines {
    // One entry per line in each array, so that the same position in all of them means the same
    // line. PostgreSQL's unnest pads shorter arrays with nulls, and an Add that skipped one would
    // shift the values of later lines without an error.
    TprmDBArrayText numbers, faces, dates, accounts, branches, subAccounts, batches, dealers, curs, equs, curDebits,
        curCredits, debits, credits, notes, docs, kinds, autos;
    Integer Count = 0;

    void Add(const TItmBand& vBand, Integer vNumber, Integer vFace) {
        numbers.Int(vNumber);
        faces.Int(vFace);
        // A date parameter of 0 stores the calendar's day 0.
        if (vBand.Date.Value == 0)
            dates.Text("1899-12-30");
        else
            dates.Date(vBand.Date);
        accounts.Key(vBand.Account);
        branches.Key(vBand.Branch);
        subAccounts.Key(vBand.SubAccount);
        batches.Key(vBand.Batch);
        dealers.Key(vBand.AccDealer);
        curs.Key(vBand.Cur);
        equs.Double(vBand.Equ);
        curDebits.Money(vBand.CurDebit);
        curCredits.Money(vBand.CurCredit);
        // Four decimals, halves to even: an explicit base amount is kept as it
        // is; stored without the zeros a money parameter leaves out.
        debits.Money(Currency::FromDouble(vBand.Debit()));
        credits.Money(Currency::FromDouble(vBand.Credit()));
        notes.Text(vBand.Note);
        docs.Text(vBand.Doc);
        kinds.Int(vBand.Kind);
        autos.Bool(vBand.Auto);
        ++Count;
    }

    // The voucher vID's lines, of kind vKind under journal vJournal.
    void Write(TvqaVouItemsGrid& vGrid, Int64 vID, Integer vKind, Int64 vJournal) const {
        // A voucher without lines sends no statement, so the statement triggers do not run for it
        // either.
        if (Count == 0) return;
        // Three orders have to agree: the unnest arguments with the names in l(...), and the
        // select list with the insert's columns. The voucher's key, kind and journal are the same
        // for each line and are passed once. trim_scale turns 375.5000 into 375.5, and coalesce
        // stores a missing note or document as an empty text.
        static const std::string sql =
            "insert into \"VouItems\"(\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", \"ItmAccDealer\", \"ItmCur\", "
            "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmDoc\", "
            "\"ItmKind\", \"ItmIsAuto\")\r\n"
            "select cast(?Master as bigint), l.n, l.f, cast(?Muniment as integer), cast(?Journal as bigint), l.d, l.acc, "
            "l.brn, l.sba, l.btc, l.dlr, l.cur, l.equ, l.cdb, l.ccr, trim_scale(l.db), trim_scale(l.cr), coalesce(l.note, ''), "
            "coalesce(l.doc, ''), l.kind, l.auto\r\n"
            "from unnest(cast(?Numbers as integer[]), cast(?Faces as integer[]), cast(?Dates as date[]), "
            "cast(?Accounts as integer[]), cast(?Branches as integer[]), cast(?SubAccounts as integer[]), "
            "cast(?Batches as integer[]), cast(?Dealers as integer[]), cast(?Curs as integer[]), "
            "cast(?Equs as double precision[]), cast(?CurDebits as numeric[]), cast(?CurCredits as numeric[]), "
            "cast(?Debits as numeric[]), cast(?Credits as numeric[]), cast(?Notes as text[]), "
            "cast(?Docs as text[]), cast(?Kinds as integer[]), cast(?Autos as boolean[])) "
            "as l(n, f, d, acc, brn, sba, btc, dlr, cur, equ, cdb, ccr, db, cr, note, doc, kind, auto)";
        std::unique_ptr<TkvcSQLCommand> command = vGrid.CreateCommand(TSQLText::Trusted(sql), "write");
        kvFields::WriteAsInt64(command->Param("Master"), vID);
        kvFields::WriteAsForeign(command->Param("Muniment"), vKind);
        kvFields::WriteAsForeign(command->Param("Journal"), vJournal);
        // The names have to match the ?parameters of the statement. Each array goes over as text,
        // and the cast in the statement gives it its type.
        const std::pair<const char*, const TprmDBArrayText*> columns[] = {
            {"Numbers", &numbers},   {"Faces", &faces},         {"Dates", &dates},
            {"Accounts", &accounts}, {"Branches", &branches},   {"SubAccounts", &subAccounts},
            {"Batches", &batches},   {"Dealers", &dealers},     {"Curs", &curs},
            {"Equs", &equs},         {"CurDebits", &curDebits}, {"CurCredits", &curCredits},
            {"Debits", &debits},     {"Credits", &credits},     {"Notes", &notes},
            {"Docs", &docs},         {"Kinds", &kinds},         {"Autos", &autos}};
        for (const auto& [name, values] : columns)
            kvFields::WriteAsString(command->Param(name), values->Done());
        (void)command->Execute(false);
    }
};

void TvqaVouItemsGrid::PostBand(TkvcSQLCommand& /*vCommand*/, const TItmBand& vBand, Integer vNumber,
                                Integer vFace) {
    // FWritten is set only while DoWriteGrid runs. Outside it there is nothing to collect into, so
    // the call fails instead of losing the line.
    if (FWritten == nullptr) throw Exception("A voucher line is written only while its grid writes");
    FWritten->Add(vBand, vNumber, vFace);
}

void TvqaVouItemsGrid::WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand,
                                 const TVouInfo& /*vInfo*/, Integer& vNumber, Integer& vFace) {
    // The line and its descriptor values have to carry the same number, because DoReadGrid joins
    // them on it; the number therefore advances only after both. It is passed by reference so that
    // the next row carries on from it.
    PostBand(vLines, vBand, vNumber, vFace);
    PostDescriptors(vDescriptors, vNumber);
    ++vNumber;
}

void TvqaVouItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The header comes from the parameters of this save, not from the form as VouInfo would take
    // it.
    const TVouInfo info = ReadVouInfo(vParams);
    // The lines' command stays the one the line writers are handed; the
    // lines themselves go in one statement at the end.
    std::unique_ptr<TkvcSQLCommand> lines = CreateCommand(prmSQL::ForInsert("VouItems", vouLineFields()), "write");
    std::unique_ptr<TkvcSQLCommand> values = CreateCommand(
        prmSQL::ForInsert("DscData", {"DscdGuid", "DscdID", "DscdNumber", "DscdDescriptor", "DscdValue"}),
        "write the values of");
    // Prepared once, because the same insert serves the descriptor values of all the lines.
    values->Prepare();
    TCustomMunimentItem* kind = MunItem();
    // Without an item, the grid's own muniment number is stored as the kind.
    const Integer kindID = kind != nullptr ? kind->ID() : Muniment();
    TWrittenLines written;
    FWritten = &written;
    // Clears FWritten on each way out, exceptions included, since it points at a local variable.
    // Being declared after that variable, the guard is destroyed first, so the pointer never
    // outlives its target.
    struct TEnd {
        TWrittenLines*& Written;
        ~TEnd() { Written = nullptr; }
    } end{FWritten};
    // The grid's mark and the voucher's key are the same for all the values, so they are bound
    // once, ahead of the loop.
    kvFields::WriteAsString(values->Param("DscdGuid"), "VouItems");
    kvFields::WriteAsInt64(values->Param("DscdID"), vID);
    // Counts the lines written, not the rows: with rows 0 and 2 filled and row 1 blank, the
    // numbers are 0 and 1.
    Integer number = 0;
    Integer face = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        SetActiveRow(row);
        TItmBand band = ActiveBand();
        // What the user left blank is taken from the header, by the same rule the checks used for
        // grouping, so what was balanced is what is stored.
        if (band.Date.Value == 0) band.Date = info.Date;
        if (band.Branch == 0) band.Branch = info.Branch;
        if (band.AccDealer == 0) band.AccDealer = info.AccDealer;
        WriteBand(*lines, *values, band, info, number, face);
    }
    // The rows have only been collected until now; this sends them all in one insert.
    written.Write(*this, vID, kindID, info.Journal);
}

// ---------------------------------------------------------------- models

void TvqaVouItemsGrid::SaveToModel(TVouModel& vModel) {
    // Replaces whatever the model held. Blank dates, branches and dealers are saved blank instead
    // of being filled from this voucher's header, so a voucher made from the model can supply its
    // own.
    vModel.Clear();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        SetActiveRow(row);
        auto item = rtl::New<TVouItemModel>();
        item->SetCurDebit(CurDebitCol->AsCurrency());
        item->SetCurCredit(CurCreditCol->AsCurrency());
        item->SetAccount(static_cast<Integer>(AccountCol->AsData64()));
        item->SetBranch(static_cast<Integer>(BranchCol->AsData64()));
        item->SetSubAccount(static_cast<Integer>(SubAccountCol->AsData64()));
        item->SetAccDealer(static_cast<Integer>(AccDealerCol->AsData64()));
        item->SetDate(DateCol->AsDateTime());
        item->SetDoc(DocCol->AsString());
        item->SetNote(NoteCol->AsString());
        item->SetCurrency(static_cast<Integer>(CurrCol->AsData64()));
        item->SetEqu(EquCol->AsDouble());
        item->SetDebit(DebitCol->AsCurrency());
        item->SetCredit(CreditCol->AsCurrency());
        // The model takes over the item; the local pointer is not to be used after the move.
        vModel.Add(std::move(item));
    }
}

void TvqaVouItemsGrid::LoadFromModel(const TVouModel& vModel) {
    // Puts the model's lines into a temporary table and reads them with DoReadGrid, so that
    // account, branch and currency names are looked up exactly as for a stored voucher. The call
    // is paired with a StopTransaction on both ways out.
    StartTransaction();
    TkvcSQLTransaction& transaction = *Transaction();
    // Set before the table is created, so that rolling back to it removes the table as well as its
    // rows and leaves earlier work in the transaction intact.
    transaction.Execute(std::string("savepoint ") + sSavepoint);
    // Whatever happens, the model's table and rows go with the savepoint.
    const auto undo = [&]() noexcept {
        try {
            // Rolling back to a savepoint keeps the savepoint itself, so it still has to be
            // released. A failure here is logged and not thrown: the lambda is noexcept and also
            // runs while another exception is being handled.
            transaction.Execute(std::string("rollback to savepoint ") + sSavepoint);
            transaction.Execute(std::string("release savepoint ") + sSavepoint);
        } catch (const std::exception& e) {
            kvcCommons::LogFailure("Cannot undo the voucher model's table: " + std::string(e.what()));
        }
    };
    try {
        // Copying the layout of "VouItems" gives DoReadGrid the columns it asks for. If the
        // rollback fails, the table still goes at commit.
        transaction.Execute("create temporary table \"ItmModels\" (like \"VouItems\" including defaults) "
                            "on commit drop");
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            prmSQL::ForInsert("ItmModels", {"ItmMaster", "ItmNumber", "ItmMuniment", "ItmJournal", "ItmDate",
                                            "ItmAccount", "ItmBranch", "ItmSubAccount", "ItmAccDealer", "ItmCur",
                                            "ItmEqu", "ItmCurDebit", "ItmCurCredit", "ItmDebit", "ItmCredit",
                                            "ItmNote", "ItmDoc", "ItmFace", "ItmIsAuto"})
                .str());
        command->Prepare();
        // One master key for all the rows leaves ItmNumber to decide their order. These three
        // parameters keep their values through the loop.
        kvFields::WriteAsInt64(command->Param("ItmMaster"), 1);
        kvFields::WriteAsInteger(command->Param("ItmMuniment"), 0);
        kvFields::WriteAsInt64(command->Param("ItmJournal"), 0);
        for (Integer i = 0; i < vModel.Count(); ++i) {
            const TVouItemModel* item = vModel.Items(i);
            // The position in the model becomes the line number, so the rows come back in the
            // model's order.
            kvFields::WriteAsInteger(command->Param("ItmNumber"), i);
            kvFields::WriteAsForeign(command->Param("ItmAccount"), item->Account());
            // A model line without a date is stored as null and not as the calendar date that
            // stands for 0.
            if (item->Date().Value == 0)
                kvFields::WriteIsNull(command->Param("ItmDate"), true);
            else
                kvFields::WriteAsDate(command->Param("ItmDate"), item->Date());
            kvFields::WriteAsCurrency(command->Param("ItmCurDebit"), item->CurDebit());
            kvFields::WriteAsCurrency(command->Param("ItmCurCredit"), item->CurCredit());
            kvFields::WriteAsForeign(command->Param("ItmCur"), item->Currency());
            kvFields::WriteAsDouble(command->Param("ItmEqu"), item->Equ());
            kvFields::WriteAsCurrency(command->Param("ItmDebit"), item->Debit());
            kvFields::WriteAsCurrency(command->Param("ItmCredit"), item->Credit());
            kvFields::WriteAsString(command->Param("ItmNote"), item->Note());
            kvFields::WriteAsString(command->Param("ItmDoc"), item->Doc());
            kvFields::WriteAsInteger(command->Param("ItmFace"), 0);
            kvFields::WriteAsBoolean(command->Param("ItmIsAuto"), false);
            kvFields::WriteAsForeign(command->Param("ItmBranch"), item->Branch());
            kvFields::WriteAsForeign(command->Param("ItmSubAccount"), item->SubAccount());
            kvFields::WriteAsForeign(command->Param("ItmAccDealer"), item->AccDealer());
            (void)command->Execute(false);
        }
        // The insert is finished, and its command is let go before the table is read and rolled
        // back.
        command.reset();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // The parameter sends DoReadGrid to this table and past the voucher selection, the limited
        // view and the descriptor values.
        params->GetParam("TableName")->SetAsString("ItmModels");
        DoReadGrid(1, params);
    } catch (...) {
        // The undo comes first, because rolling back to the savepoint can make a failed
        // transaction usable again. Failed() is asked afterwards, and the answer decides how the
        // transaction ends; the caller still receives the original exception.
        undo();
        StopTransaction(!transaction.Failed());
        throw;
    }
    // Success takes the same path: the lines are in the grid by now, and with the table gone
    // another model can be loaded in the same transaction.
    undo();
    StopTransaction(true);
    // New lines of the voucher on the form, written with it on its next save.
    SetModified(true);
}
