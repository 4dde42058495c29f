// The balance split (part of the unit vqaReports).
#include "modules/accounting/vqaReportsSplit.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

// Splits the balance of each account into columns, one for each picked document kind, branch,
// dealer, subaccount or currency. Start checks the parameters, InitKeyArray turns the picked ids
// into column positions, and FillBalances runs one grouped query and spreads its rows over
// FBalances and the account buffers. After that no more SQL is needed: DetailFetch walks the
// account tree, AccAccepted decides which accounts show, and the cell requests read the stored
// figures. Column numbers link these steps, so the order of the picked ids must not change during
// a run.
const char* const vqarSplitValues[] = {
    "select \"MunID\", \"MunName\" from \"Muniments\"",
    "select \"ElmID\", \"ElmName\" from \"Branches\"",
    "select \"ElmID\", \"ElmName\" from \"Accounts\" where \"AccIsDealer\" = True",
    "select \"ElmID\", \"ElmName\" from \"SubAccounts\"",
    "select \"CurID\", \"CurName\" from \"Currencies\"",
};

constexpr TColor vqarSplitBookColor = 0xEEEEEE;

} // namespace

void TrepAccBalanceSplit::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("ShowBooks", prmShowBooks, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    SetParam("AccLevel", prmAccLevel);
    SetParam("FilterID", FilterID);
    // The list starts out empty at each gathering, so ids from an earlier run are not carried over
    // into this one.
    prmIDs.clear();
    SetParam("IDs", prmIDs);
}

// Returns -1 for an id that was not picked; FillBalances relies on this to keep such rows out of
// the columns.
Integer TrepAccBalanceSplit::KeyToIndex(Int64 vID) const {
    const auto found = FPicked.find(vID);
    return found != FPicked.end() ? found->second : -1;
}

// The reverse of KeyToIndex. An index outside the columns gives 0, which is also the key of rows
// without a value, so check the range first where the two must be told apart.
Int64 TrepAccBalanceSplit::IndexToKey(Integer vColumn) const {
    return vColumn >= 0 && vColumn < ColumnCount() ? FColumns[static_cast<size_t>(vColumn)] : 0;
}

// Key 0 has its own label, and an id missing from the loaded names is shown as its number, so each
// column keeps a title.
std::string TrepAccBalanceSplit::KeyName(Int64 vID) const {
    if (vID == 0) return prmLangs::_("بدون");
    const auto found = FKeyNames.find(vID);
    return found != FKeyNames.end() ? found->second : std::to_string(vID);
}

Integer TrepAccBalanceSplit::ReportCurrency() const {
    if (prmReportCur != 0) return prmReportCur;
    const TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

void TrepAccBalanceSplit::InitKeyArray() {
    FKeyNames.clear();
    FColumns.clear();
    FPicked.clear();
    if (TkvcSQLTransaction* transaction = Transaction()) {
        // FilterID is used directly as an index, so the order of the queries in vqarSplitValues
        // must follow the filter values. Start rejects the filters that have no query before this
        // method is called.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vqarSplitValues[FilterID]);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            FKeyNames[kvFields::ReadAsInt64(command->Fields()->Items(0))] =
                kvFields::ReadAsString(command->Fields()->Items(1));
    }
    TprmIntegerList ids;
    ids.SetAsStringArray(prmIDs);
    // Columns keep the order in which the ids were given. A repeated id gets a column each time,
    // but emplace keeps the first position: for 5, 7, 5 there are three columns, and amounts of 5
    // go to column 0.
    for (Integer j = 0; j < ids.Count(); ++j) {
        FColumns.push_back(ids[j]);
        FPicked.emplace(ids[j], j);
    }
}

// Groups the voucher lines by account and split key and sums each group three ways: the amounts
// for the columns, the local amounts, and the amounts in the report currency.
TvqaGather TrepAccBalanceSplit::MakeSQL() {
    const Integer cur = ReportCurrency();
    const TAccAgent* agent = vqaClasses::AccAgent();
    const bool isBase = agent != nullptr && agent->BaseCur().ID == cur;
    // Local amounts are divided by this rate. For the base currency it is plain 1; otherwise a
    // rate of 0 becomes null, so the division yields null instead of failing the whole query.
    const TSQLText rate = isBase ? TSQLText("1") : TSQLText("nullif(tc.\"Equ\", 0)");
    TvqaGather gather("VouItems");
    gather.RegisterWithStatement(TSQLText("\"CurCTE\" as (select * from fnCurHistory())"));
    gather.RegisterFieldGroupBy(
        std::vector<TSQLName>{"ItmAccount", TSQLName(TrepAccBalanceCompare::FilterFieldOf(FilterID))}, false);
    // When splitting by currency, each column holds one currency and can be summed in that
    // currency's own amounts. Any other split mixes currencies within a column, so local amounts
    // are used.
    if (FilterID == bfCurrency) {
        gather.RegisterField(TSQLText("sum(\"ItmCurDebit\") as \"CurDebit\""), {});
        gather.RegisterField(TSQLText("sum(\"ItmCurCredit\") as \"CurCredit\""), {});
    } else {
        gather.RegisterField(TSQLText("sum(\"ItmDebit\") as \"CurDebit\""), {});
        gather.RegisterField(TSQLText("sum(\"ItmCredit\") as \"CurCredit\""), {});
    }
    gather.RegisterField(TSQLText("sum(\"ItmDebit\") as \"Debit\""), {});
    gather.RegisterField(TSQLText("sum(\"ItmCredit\") as \"Credit\""), {});
    // A line already in the report currency keeps its own amount; others are converted at the rate
    // of their day. A local debit of 500 at a rate of 2.5 counts as 200.
    gather.RegisterField(
        TSQLText("sum(case when \"ItmCur\" = %d then \"ItmCurDebit\" else \"ItmDebit\" / %s end) \"RcurDebit\""),
        {cur, rate});
    gather.RegisterField(
        TSQLText("sum(case when \"ItmCur\" = %d then \"ItmCurCredit\" else \"ItmCredit\" / %s end) \"RcurCredit\""),
        {cur, rate});
    // Sum passes over null values, so lines without a rate would vanish from the converted total
    // unnoticed. This count exposes them; with the constant rate 1 it is 0.
    gather.RegisterField(TSQLText("count(*) filter (where \"ItmCur\" <> %d and %s is null) \"RateMissing\""),
                         {cur, rate});
    gather.RegisterJoin(TSQLText("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\""));
    gather.RegisterJoin(
        TSQLText("left join \"CurCTE\" fc on fc.\"Cur\" = \"ItmCur\" and fc.\"Date\" = date_trunc('day', \"ItmDate\")"));
    gather.RegisterJoin(
        TSQLText("left join \"CurCTE\" tc on tc.\"Cur\" = %d and tc.\"Date\" = date_trunc('day', \"ItmDate\")"), {cur});
    ApplyParams(gather);
    return gather;
}

// Returns false when the query cannot run or finds no row, and DetailFetch then ends at its first
// call. InitKeyArray must have run before, as the columns are sized and found through its results.
bool TrepAccBalanceSplit::FillBalances() {
    FBalances.clear();
    FFlagged.clear();
    FRateMissing.clear();
    TkvcSQLCommand* command = DetailCMD();
    TAccBuffers* buffers = AccBuffers();
    if (command == nullptr || buffers == nullptr) return false;
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    if (!command->Execute(true) || command->Done()) return false;
    const std::string field = TrepAccBalanceCompare::FilterFieldOf(FilterID);
    const size_t columns = FColumns.size();
    for (bool more = true; more && !command->Done(); more = command->Next()) {
        TAccBuffer* account = buffers->Find(kvFields::ReadAsInteger(command->Field("ItmAccount")));
        if (account == nullptr) continue;
        const Integer column = KeyToIndex(kvFields::ReadAsInt64(command->Field(field)));
        if (column >= 0) {
            std::vector<TBalance>& entry = FBalances[account->ID];
            // Gives the account its full row of columns at the first hit; later calls change
            // nothing. Columns without a row stay at a zero balance.
            entry.resize(columns);
            FFlagged.insert(account->ID);
            const Currency debit = kvFields::ReadAsCurrency(command->Field("CurDebit"));
            const Currency credit = kvFields::ReadAsCurrency(command->Field("CurCredit"));
            const Currency rdebit = kvFields::ReadAsCurrency(command->Field("RcurDebit"));
            const Currency rcredit = kvFields::ReadAsCurrency(command->Field("RcurCredit"));
            TBalance& cell = entry[static_cast<size_t>(column)];
            cell.Inc(debit, credit);
            // The hold side of a balance carries the report-currency amounts in this report, both
            // in the cell and in CurBalance. RequestReportCur reads them from there.
            cell.IncHold(rdebit, rcredit);
            account->CurBalance().Inc(debit, credit);
            account->CurBalance().IncHold(rdebit, rcredit);
            if (kvFields::ReadAsInteger(command->Field("RateMissing")) > 0) FRateMissing.insert(account->ID);
        }
        // Stands outside the column test on purpose of coverage: the local balance takes in rows
        // of keys that were not picked, while the columns and their sum do not. The two totals can
        // therefore differ.
        account->Balance().Inc(kvFields::ReadAsCurrency(command->Field("Debit")),
                               kvFields::ReadAsCurrency(command->Field("Credit")));
    }
    if (prmShowBooks) {
        // Columns and the base balance roll up into the books; their sum of
        // the columns and report-currency cells do not.
        const std::set<Integer> flagged = FFlagged;
        for (Integer i = 0; i < buffers->Count(); ++i) {
            TAccBuffer* account = buffers->Items(i);
            // Only accounts that are not books and had a row in a picked column pass their figures
            // up. Books added to FFlagged during this loop are not sources themselves, otherwise
            // amounts would be counted twice.
            if (account->IsBook || flagged.count(account->ID) == 0) continue;
            const std::vector<TBalance> own = FBalances[account->ID];
            std::set<Integer> seen{account->ID};
            // Climbs from the account to the root; the step to the next parent is at the end of
            // the body. The set of visited ids stops the climb if the parents form a loop, so 12
            // under 5 under 12 adds to book 5 once and ends.
            for (Integer parent = account->Parent; parent > 0 && seen.insert(parent).second;) {
                TAccBuffer* book = buffers->Find(parent);
                if (book == nullptr) break;
                FFlagged.insert(book->ID);
                book->Balance().Inc(account->Balance());
                std::vector<TBalance>& entry = FBalances[book->ID];
                entry.resize(columns);
                for (size_t c = 0; c < own.size() && c < columns; ++c) {
                    entry[c].Inc(own[c]);
                    entry[c].IncHold(own[c].HoldDebit, own[c].HoldCredit);
                }
                parent = book->Parent;
            }
        }
    }
    return true;
}

void TrepAccBalanceSplit::Start() {
    FIndex = nullptr;
    FFilled = false;
    // Group and region filters, and any filter without a field, cannot be split. This is tested
    // before the base report starts and before FilterID is used as an index.
    if (FilterID == bfAccGroup || FilterID == bfAccRegion || TrepAccBalanceCompare::FilterFieldOf(FilterID).empty())
        throw Exception(prmLangs::_("accounts->msgCompareFilter"));
    TprmIntegerList ids;
    ids.SetAsStringArray(prmIDs);
    if (ids.Count() == 0) throw Exception(prmLangs::_("accounts->msgSplitNoIDs"));
    TCustomVoucherReport::Start();
    TAccBuffers* buffers = AccBuffers();
    if (buffers == nullptr) return;
    FIndex = TTreeIndexer::Create(*buffers);
    // The order matters: the columns must be known before the balances are spread over them, and
    // their number before the layouts are exploded.
    InitKeyArray();
    FFilled = FillBalances();
    ExplodeLayout("Value", ColumnCount());
    // Each picked id needs a debit and a credit cell here, so three ids give three Value cells and
    // six Balance cells.
    ExplodeLayout("Balance", 2 * ColumnCount());
}

void TrepAccBalanceSplit::DoCellExploded(TpmrDesignCell* DesignCell) {
    TCustomVoucherReport::DoCellExploded(DesignCell);
    if (DesignCell == nullptr || DesignCell->Layout() == nullptr) return;
    const bool pair = DesignCell->Layout()->Name() == "Balance";
    const Integer number = DesignCell->Number();
    // Balance cells come in pairs: numbers 2 and 3 both belong to column 1, the even one being its
    // debit and the odd one its credit. RequestColumn uses the same rule, so change both together.
    const Integer column = pair ? number / 2 : number;
    if (column < 0 || column >= ColumnCount()) return;
    const std::string name = KeyName(IndexToKey(column));
    if (pair)
        DesignCell->Info().Title = prmLangs::_(number % 2 == 1 ? "دائن" : "مدين") + " " + name;
    else
        DesignCell->Info().Title = DesignCell->Info().Title + " " + name;
}

void TrepAccBalanceSplit::RequestColumn(TkvrCell* Cell, bool vPair) {
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return;
    const Integer number = Cell->DesignCell() != nullptr ? Cell->DesignCell()->Number() : 0;
    const Integer column = vPair ? number / 2 : number;
    const auto found = FBalances.find(account->ID);
    // An account with no stored columns gets null cells, which keeps it distinct from one whose
    // column exists and balances to zero.
    if (found == FBalances.end() || column < 0 || static_cast<size_t>(column) >= found->second.size()) {
        Cell->SetIsNull(true);
        return;
    }
    const TBalance& value = found->second[static_cast<size_t>(column)];
    if (!vPair)
        Cell->SetAsCurrency(value.GetValue());
    else
        Cell->SetAsCurrency(number % 2 == 1 ? value.Credit : value.Debit);
    if (FilterID == bfCurrency) Cell->SetDataID(IndexToKey(column));
}

void TrepAccBalanceSplit::RequestReportCur(TkvrCell* Cell, Integer vWhat) {
    TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return;
    // If even one line of a picked column had no rate, the converted sum is incomplete, so the
    // cell shows nothing instead of a partial figure.
    if (FRateMissing.count(account->ID) != 0) {
        Cell->SetIsNull(true);
        return;
    }
    const TBalance& value = account->CurBalance();
    Cell->SetAsCurrency(vWhat == 0   ? value.HoldDebit - value.HoldCredit
                        : vWhat == 1 ? value.HoldDebit
                                     : value.HoldCredit);
}

// A book depends on ShowBooks and its own balance; any other account is judged by its columns. The
// conditions are alternatives, so with none of the four options set no such account is shown.
bool TrepAccBalanceSplit::AccAccepted() {
    TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return false;
    bool result = false;
    if (account->IsBook) {
        result = prmShowBooks && (prmShowEmpty || !account->Balance().IsEmpty());
    } else {
        const auto found = FBalances.find(account->ID);
        bool empty = true, allZero = true, anyDebit = false, anyCredit = false;
        if (found != FBalances.end())
            for (const TBalance& column : found->second) {
                // Empty means no movement at all, while zero means movements that cancel out. A
                // column with debit 50 and credit 50 is not empty but has value 0, so the account
                // needs ShowZero and not ShowEmpty.
                if (column.Debit > Currency() || column.Credit > Currency()) empty = false;
                if (column.GetValue() != Currency()) allZero = false;
                if (column.GetValue() > Currency()) anyDebit = true;
                if (column.GetValue() < Currency()) anyCredit = true;
            }
        result = (empty && prmShowEmpty) || (!empty && prmShowZero && allZero) || (prmShowDebit && anyDebit) ||
                 (prmShowCredit && anyCredit);
    }
    // The limit is exclusive and counts from level 0: a value of 2 keeps levels 0 and 1, and 0
    // sets no limit.
    if (prmAccLevel != 0) result = result && account->Level < prmAccLevel;
    return result;
}

void TrepAccBalanceSplit::DetailFetch(TkvrFetch& Fetch) {
    if (FIndex == nullptr || !FFilled) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst())
        FIndex->First();
    else
        FIndex->Next();
    if (FIndex->Eof()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TAccBuffers* buffers = AccBuffers();
    // The current account must be set before the test below, since AccAccepted and the cell
    // requests take their account from CurrentAccount.
    buffers->SetCurrent(FIndex->GetCurrent());
    if (!AccAccepted()) {
        // Skips just this account; the next fetch goes on with the following one in the tree, so a
        // rejected book does not hide the accounts under it.
        Fetch.AcceptMode = acmSkip;
        return;
    }
    const TAccBuffer* account = buffers->Current();
    pmrClasses::FillRowData(Fetch.Data, 0, 0, account->ID, 0, account->IsBook ? vqarSplitBookColor : clNone, clNone,
                            false);
    if (prmShowBooks) Fetch.Locked = account->Level > 0;
}

void TrepAccBalanceSplit::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Accounts", LayoutClassOf<TpmrMoneyLayout>(), vName, std::move(vRequest), 0, 0, nullptr,
                              {}, {}, "", "");
    };
    // Value and Balance are the two layouts that Start explodes into one or two cells for each
    // picked id. The remaining ones stay single cells for the account.
    add("Value", [this](TkvrCell* Cell) { RequestColumn(Cell, false); });
    add("Balance", [this](TkvrCell* Cell) { RequestColumn(Cell, true); });
    // Shows the local balance over all keys the query returned, whereas SumColumns below covers
    // only the picked ones.
    add("LocalBalance", [this](TkvrCell* Cell) {
        if (TAccBuffer* account = CurrentAccount()) Cell->SetAsCurrency(account->Balance().GetValue());
    });
    add("SumColumns", [this](TkvrCell* Cell) {
        if (TAccBuffer* account = CurrentAccount()) Cell->SetAsCurrency(account->CurBalance().GetValue());
    });
    add("ReportCurBalance", [this](TkvrCell* Cell) { RequestReportCur(Cell, 0); });
    add("ReportCurDebit", [this](TkvrCell* Cell) { RequestReportCur(Cell, 1); });
    add("ReportCurCredit", [this](TkvrCell* Cell) { RequestReportCur(Cell, 2); });
}
