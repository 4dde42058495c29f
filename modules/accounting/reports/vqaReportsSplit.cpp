// The balance split (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsSplit.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

// Splits account balances into one column per selected key and also values them in a report
// currency. Start checks the filter and its ids, sets up the columns and multiplies the two column
// layouts. FillBalances runs the query from MakeSQL and stores the amounts per account and column,
// adding them to the parent books when asked. The cell requests then read those stored amounts and
// the account buffers, so they depend on FillBalances having run for the same columns.
Integer TrepAccBalanceSplit::ReportCurrency() const {
    if (prmReportCur != 0) return prmReportCur;
    const TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

// A line already in the report currency contributes its own currency amount; any other has its
// ItmDebit or ItmCredit divided by the report currency's rate of that day. At a rate of 4, a debit
// of 200 becomes 50.
TvqaGather TrepAccBalanceSplit::MakeSQL() {
    const Integer cur = ReportCurrency();
    const TAccAgent* agent = vqaClasses::AccAgent();
    const bool isBase = agent != nullptr && agent->BaseCur().ID == cur;
    // The base currency needs no rate, so the divisor is 1. Otherwise a zero rate is turned into
    // null, which makes the quotient null instead of failing the query on a division by zero.
    const TSQLText rate = isBase ? TSQLText("1") : TSQLText("nullif(tc.\"Equ\", 0)");
    TvqaGather gather = ColumnsGather();
    gather.RegisterWithStatement(TSQLText("\"CurCTE\" as (select * from fnCurHistory())"));
    gather.RegisterField(
        TSQLText("sum(case when \"ItmCur\" = %d then \"ItmCurDebit\" else \"ItmDebit\" / %s end) \"RcurDebit\""),
        {cur, rate});
    gather.RegisterField(
        TSQLText("sum(case when \"ItmCur\" = %d then \"ItmCurCredit\" else \"ItmCredit\" / %s end) \"RcurCredit\""),
        {cur, rate});
    // The sums silently pass over lines whose rate is null, so those lines are counted here for
    // FillBalances to mark the account.
    gather.RegisterField(TSQLText("count(*) filter (where \"ItmCur\" <> %d and %s is null) \"RateMissing\""),
                         {cur, rate});
    gather.RegisterJoin(TSQLText(
        "left join \"CurCTE\" fc on fc.\"Cur\" = \"ItmCur\" and fc.\"Date\" = date_trunc('day', \"ItmDate\")"));
    // A left join keeps lines of days without a rate; an inner join would drop them from every
    // sum, the plain balance included.
    gather.RegisterJoin(
        TSQLText("left join \"CurCTE\" tc on tc.\"Cur\" = %d and tc.\"Date\" = date_trunc('day', \"ItmDate\")"), {cur});
    ApplyParams(gather);
    return gather;
}

// Returns false without a command, without buffers, when the query fails or when it yields no row;
// the stored amounts are already cleared by then, so nothing of an earlier run remains.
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
    const std::string field = FilterFieldOf(FilterID);
    const size_t columns = FColumns.size();
    for (bool more = true; more && !command->Done(); more = command->Next()) {
        TAccBuffer* account = buffers->Find(kvFields::ReadAsInteger(command->Field("ItmAccount")));
        // Rows of accounts that are not in the buffers are passed over entirely.
        if (account == nullptr) continue;
        const Integer column = KeyToIndex(kvFields::ReadAsInt64(command->Field(field)));
        // A negative index means the row's key has no column. Such a row adds nothing to the cells
        // or their sum, yet still counts in the account's balance below.
        if (column >= 0) {
            std::vector<TBalance>& entry = FBalances[account->ID];
            // Every entry gets the full number of columns at once, so the index is valid whichever
            // column comes first.
            entry.resize(columns);
            FFlagged.insert(account->ID);
            const Currency debit = kvFields::ReadAsCurrency(command->Field("CurDebit"));
            const Currency credit = kvFields::ReadAsCurrency(command->Field("CurCredit"));
            const Currency rdebit = kvFields::ReadAsCurrency(command->Field("RcurDebit"));
            const Currency rcredit = kvFields::ReadAsCurrency(command->Field("RcurCredit"));
            TBalance& cell = entry[static_cast<size_t>(column)];
            cell.Inc(debit, credit);
            // The hold part of a balance carries the report currency amounts here, beside the
            // ordinary debit and credit.
            cell.IncHold(rdebit, rcredit);
            account->CurBalance().Inc(debit, credit);
            account->CurBalance().IncHold(rdebit, rcredit);
            if (kvFields::ReadAsInteger(command->Field("RateMissing")) > 0) FRateMissing.insert(account->ID);
        }
        account->Balance().Inc(kvFields::ReadAsCurrency(command->Field("Debit")),
                               kvFields::ReadAsCurrency(command->Field("Credit")));
    }
    if (prmShowBooks) {
        // Columns and the base balance roll up into the books; their sum of
        // the columns and report-currency cells do not.
        const std::set<Integer> flagged = FFlagged;
        // The copy of the flagged set keeps a parent flagged during this loop from being rolled up
        // again as a source. Accounts without any column amount add nothing to their books.
        for (Integer i = 0; i < buffers->Count(); ++i) {
            TAccBuffer* account = buffers->Items(i);
            if (account->IsBook || flagged.count(account->ID) == 0) continue;
            const std::vector<TBalance> own = FBalances[account->ID];
            // The set of visited ids ends the climb if the parents form a loop, or if an account
            // is its own parent. For account 12 under 5 under 1, both 5 and 1 receive the amounts
            // of 12.
            std::set<Integer> seen{account->ID};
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
    CheckFilter();
    TprmIntegerList ids;
    ids.SetAsStringArray(prmIDs);
    // An empty selection would give no columns, so it is refused with a message before they are
    // set up.
    if (ids.Count() == 0) throw Exception(prmLangs::_("accounts->msgSplitNoIDs"));
    StartColumns();
    if (FIndex == nullptr) return;
    ExplodeLayout("Value", ColumnCount());
    // Balance takes two cells per column, debit then credit; DoCellExploded and RequestColumn
    // divide the cell number by 2 to get back to the column.
    ExplodeLayout("Balance", 2 * ColumnCount());
}

// For three columns the Balance cells run from 0 to 5, and cell 5 is the credit of column 2. A
// pair's title is replaced, while a single cell keeps its title and gains the key's name.
void TrepAccBalanceSplit::DoCellExploded(TpmrDesignCell* DesignCell) {
    TrepAccColumnsReport::DoCellExploded(DesignCell);
    if (DesignCell == nullptr || DesignCell->Layout() == nullptr) return;
    const bool pair = DesignCell->Layout()->Name() == "Balance";
    const Integer number = DesignCell->Number();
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
    // An account without stored amounts shows an empty cell rather than a zero.
    if (found == FBalances.end() || column < 0 || static_cast<size_t>(column) >= found->second.size()) {
        Cell->SetIsNull(true);
        return;
    }
    const TBalance& value = found->second[static_cast<size_t>(column)];
    if (!vPair)
        Cell->SetAsCurrency(value.GetValue());
    else
        Cell->SetAsCurrency(number % 2 == 1 ? value.Credit : value.Debit);
    // Only a split by currency passes the column's key on as the cell's data id.
    if (FilterID == bfCurrency) Cell->SetDataID(IndexToKey(column));
}

void TrepAccBalanceSplit::RequestReportCur(TkvrCell* Cell, Integer vWhat) {
    TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return;
    // With a rate missing for some line the sum would be incomplete, so all three report currency
    // cells stay empty.
    if (FRateMissing.count(account->ID) != 0) {
        Cell->SetIsNull(true);
        return;
    }
    const TBalance& value = account->CurBalance();
    Cell->SetAsCurrency(vWhat == 0   ? value.HoldDebit - value.HoldCredit
                        : vWhat == 1 ? value.HoldDebit
                                     : value.HoldCredit);
}

void TrepAccBalanceSplit::DoInitLayouts(TpmrGroups* AGroups) {
    TrepAccColumnsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Accounts", LayoutClassOf<TpmrMoneyLayout>(), vName, std::move(vRequest), 0, 0, nullptr,
                              {}, {}, "", "");
    };
    // Start explodes these two layouts by name, so the names must stay the same in both places.
    add("Value", [this](TkvrCell* Cell) { RequestColumn(Cell, false); });
    add("Balance", [this](TkvrCell* Cell) { RequestColumn(Cell, true); });
    // LocalBalance covers all rows read for the account, while SumColumns covers only rows whose
    // key has a column, so the two can differ.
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
