// The balance comparison (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsCompare.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

// Compares the accounts across picked values of one voucher-line dimension, one column per value.
// Start checks the dimension, loads the names and columns, fills the amounts from one grouped
// query and then explodes the "Compare" layout, and this order matters because each step uses the
// result of the one before. FillBalances keeps the columns per account in FBalances and adds the
// totals to the cached accounts; DetailFetch walks the tree index and the cell handlers read both.
// This array and the one below are indexed by TAccBalanceFilter, so their order must match its
// first five values.
const char* const vqarCompareFields[] = {"ItmMuniment", "ItmBranch", "ItmAccDealer", "ItmSubAccount", "ItmCur"};

// The value table of each dimension with a voucher-line column.
const char* const vqarCompareValues[] = {
    "select \"MunID\", \"MunName\" from \"Muniments\"",
    "select \"ElmID\", \"ElmName\" from \"Branches\"",
    "select \"ElmID\", \"ElmName\" from \"Accounts\" where \"AccIsDealer\" = True",
    "select \"ElmID\", \"ElmName\" from \"SubAccounts\"",
    "select \"CurID\", \"CurName\" from \"Currencies\"",
};

constexpr TColor vqarColumnsBookColor = 0xEEEEEE;

} // namespace

// ---------------------------------------------------------------- the columns

std::string TrepAccColumnsReport::FilterFieldOf(Integer vFilter) {
    // Gives "ItmBranch" for bfBranch and an empty text for bfAccGroup, a negative number or
    // anything past the currency. CheckFilter relies on the empty text to refuse a dimension.
    return vFilter >= bfMuniment && vFilter <= bfCurrency ? vqarCompareFields[vFilter] : std::string();
}

void TrepAccColumnsReport::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("ShowBooks", prmShowBooks, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    SetParam("AccLevel", prmAccLevel);
    SetParam("FilterID", FilterID);
    // Emptied first, so no value picked for an earlier run is left in it when the parameter is
    // read.
    prmIDs.clear();
    SetParam("IDs", prmIDs);
}

Integer TrepAccColumnsReport::KeyToIndex(Int64 vID) const {
    // The answer for an unpicked value is -1 because 0 is a real column; FillBalances tells the
    // two apart by the sign.
    const auto found = FPicked.find(vID);
    return found != FPicked.end() ? found->second : -1;
}

Int64 TrepAccColumnsReport::IndexToKey(Integer vColumn) const {
    // 0 is also the id of the "none" value, so a caller that must tell them apart checks the
    // column range itself, as DoCellExploded does.
    return vColumn >= 0 && vColumn < ColumnCount() ? FColumns[static_cast<size_t>(vColumn)] : 0;
}

std::string TrepAccColumnsReport::KeyName(Int64 vID) const {
    if (vID == 0) return prmLangs::_("بدون");
    const auto found = FKeyNames.find(vID);
    return found != FKeyNames.end() ? found->second : std::to_string(vID);
}

// Loads the names of the dimension's values and lays out the columns in the order picked. FilterID
// indexes the query array directly here, so CheckFilter must have passed before.
void TrepAccColumnsReport::InitKeyArray() {
    FKeyNames.clear();
    FColumns.clear();
    FPicked.clear();
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction the names stay empty and KeyName falls back to the ids; the columns
    // are still built.
    if (transaction != nullptr) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vqarCompareValues[FilterID]);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            FKeyNames[kvFields::ReadAsInt64(command->Fields()->Items(0))] =
                kvFields::ReadAsString(command->Fields()->Items(1));
    }
    TprmIntegerList ids;
    ids.SetAsStringArray(prmIDs);
    // Picks 5, 9, 5 make three columns, with 5 mapped to column 0 and 9 to column 1. Column 2
    // keeps its caption, but no amount is ever put in it.
    for (Integer j = 0; j < ids.Count(); ++j) {
        FColumns.push_back(ids[j]);
        // A value picked twice fills its first column.
        FPicked.emplace(ids[j], j);
    }
}

void TrepAccColumnsReport::CheckFilter() {
    // Reset before the check can throw, so a refused run leaves no rows of the run before.
    FIndex = nullptr;
    FFilled = false;
    if (FilterID == bfAccGroup || FilterID == bfAccRegion || FilterFieldOf(FilterID).empty())
        throw Exception(prmLangs::_("accounts->msgCompareFilter"));
}

// Prepares the rows and columns for a checked dimension. The columns come before FillBalances,
// which sizes its entries by them and places each line through KeyToIndex.
void TrepAccColumnsReport::StartColumns() {
    FIndex = nullptr;
    FFilled = false;
    TCustomVoucherReport::Start();
    TAccBuffers* buffers = AccBuffers();
    if (buffers == nullptr) return;
    FIndex = TTreeIndexer::Create(*buffers);
    InitKeyArray();
    FFilled = FillBalances();
}

// Builds the query that gives one record per account and dimension value. The report's filters are
// added by the caller.
TvqaGather TrepAccColumnsReport::ColumnsGather() const {
    TvqaGather gather("VouItems");
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"ItmAccount", TSQLName(FilterFieldOf(FilterID))}, false);
    // By currency, a column shows the amount in the line's own currency; in the other dimensions
    // it shows the same amount as "Debit" and "Credit". Both pairs are always selected, so
    // FillBalances can read the same four names either way.
    if (FilterID == bfCurrency) {
        gather.RegisterField(TSQLText("sum(\"ItmCurDebit\") as \"CurDebit\""), {});
        gather.RegisterField(TSQLText("sum(\"ItmCurCredit\") as \"CurCredit\""), {});
    } else {
        gather.RegisterField(TSQLText("sum(\"ItmDebit\") as \"CurDebit\""), {});
        gather.RegisterField(TSQLText("sum(\"ItmCredit\") as \"CurCredit\""), {});
    }
    gather.RegisterField(TSQLText("sum(\"ItmDebit\") as \"Debit\""), {});
    gather.RegisterField(TSQLText("sum(\"ItmCredit\") as \"Credit\""), {});
    // Brings in the voucher's columns for conditions on them; as a left join it drops no line by
    // itself.
    gather.RegisterJoin(TSQLText("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\""));
    return gather;
}

bool TrepAccColumnsReport::AccAccepted() {
    TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return false;
    bool result = false;
    if (account->IsBook) {
        // A book is judged by its total balance, not by its columns.
        result = prmShowBooks && (prmShowEmpty || !account->Balance().IsEmpty());
    } else {
        const auto found = FBalances.find(account->ID);
        // These start as for an account without an entry: empty and all zero, with no side seen.
        bool empty = true, allZero = true, anyDebit = false, anyCredit = false;
        if (found != FBalances.end())
            for (const TBalance& column : found->second) {
                // Any amount on either side makes the account non-empty, even when the sides
                // cancel: 100 debit and 100 credit in a column is zero but not empty.
                if (column.Debit > Currency() || column.Credit > Currency()) empty = false;
                if (column.GetValue() != Currency()) allZero = false;
                if (column.GetValue() > Currency()) anyDebit = true;
                if (column.GetValue() < Currency()) anyCredit = true;
            }
        // Zero and empty are kept apart, so "ShowZero" does not bring in accounts without amounts.
        // An account with +50 in one column and -50 in another is not zero and passes with either
        // "ShowDebit" or "ShowCredit".
        result = (empty && prmShowEmpty) || (!empty && prmShowZero && allZero) || (prmShowDebit && anyDebit) ||
                 (prmShowCredit && anyCredit);
    }
    if (prmAccLevel != 0) result = result && account->Level < prmAccLevel;
    return result;
}

void TrepAccColumnsReport::DetailFetch(TkvrFetch& Fetch) {
    // FFilled is false when the query found no lines, and then there are no rows at all, not even
    // with "ShowEmpty".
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
    // The account is made current before the test, since AccAccepted and the cell handlers work on
    // the current one.
    buffers->SetCurrent(FIndex->GetCurrent());
    if (!AccAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    const TAccBuffer* account = buffers->Current();
    pmrClasses::FillRowData(Fetch, 0, 0, account->ID, 0, account->IsBook ? vqarColumnsBookColor : clNone, clNone,
                            false);
    if (prmShowBooks) Fetch.Locked = account->Level > 0;
}

// ---------------------------------------------------------------- the comparison

void TrepAccBalanceCompare::DoGatherReportParams() {
    TrepAccColumnsReport::DoGatherReportParams();
    SetParam("ShowDebitCredit", ShowDebitCredit, false);
}

TvqaGather TrepAccBalanceCompare::MakeSQL() {
    TvqaGather gather = ColumnsGather();
    ApplyParams(gather);
    return gather;
}

// Runs the query and spreads its records over the accounts and columns, then rolls them up into
// the books. Returns false when there is no command, no account cache or no record.
bool TrepAccBalanceCompare::FillBalances() {
    FBalances.clear();
    FFlagged.clear();
    TkvcSQLCommand* command = DetailCMD();
    TAccBuffers* buffers = AccBuffers();
    if (command == nullptr || buffers == nullptr) return false;
    const TvqaGather gather = MakeSQL();
    // The text and the bound values come from the same gather, so they match each other.
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    if (!command->Execute(true) || command->Done()) return false;
    const std::string field = FilterFieldOf(FilterID);
    const size_t columns = FColumns.size();
    for (bool more = true; more && !command->Done(); more = command->Next()) {
        TAccBuffer* account = buffers->Find(kvFields::ReadAsInteger(command->Field("ItmAccount")));
        // Lines of an account outside the cache count nowhere.
        if (account == nullptr) continue;
        const Integer column = KeyToIndex(kvFields::ReadAsInt64(command->Field(field)));
        // A picked value goes into its column and into CurBalance(), while Balance() below takes
        // every value. With branch 1 picked at 100 and branch 2 unpicked at 40, "SumColumns" shows
        // 100 and "Balance" 140.
        if (column >= 0) {
            std::vector<TBalance>& entry = FBalances[account->ID];
            // Gives the account all its columns at once, so those without lines read as zero; on
            // later records the size is already right.
            entry.resize(columns);
            FFlagged.insert(account->ID);
            const Currency debit = kvFields::ReadAsCurrency(command->Field("CurDebit"));
            const Currency credit = kvFields::ReadAsCurrency(command->Field("CurCredit"));
            entry[static_cast<size_t>(column)].Inc(debit, credit);
            account->CurBalance().Inc(debit, credit);
        }
        account->Balance().Inc(kvFields::ReadAsCurrency(command->Field("Debit")),
                               kvFields::ReadAsCurrency(command->Field("Credit")));
    }
    if (prmShowBooks) {
        // The accounts' amounts rolled up into every book above them.
        const std::set<Integer> flagged = FFlagged;
        for (Integer i = 0; i < buffers->Count(); ++i) {
            TAccBuffer* account = buffers->Items(i);
            // Each account adds its own amounts to every book above it, and books are never a
            // source, so nothing is added twice. The test uses the copy of the flags because the
            // loop flags books as it goes.
            if (account->IsBook || flagged.count(account->ID) == 0) continue;
            const std::vector<TBalance> own = FBalances[account->ID];
            // Holds the accounts already passed on the way up. If parent links ran in a circle,
            // such as 7 to 3 to 7, the insert would fail at 7 and end the climb.
            std::set<Integer> seen{account->ID};
            for (Integer parent = account->Parent; parent > 0 && seen.insert(parent).second;) {
                TAccBuffer* book = buffers->Find(parent);
                if (book == nullptr) break;
                FFlagged.insert(book->ID);
                book->Balance().Inc(account->Balance());
                book->CurBalance().Inc(account->CurBalance());
                std::vector<TBalance>& entry = FBalances[book->ID];
                entry.resize(columns);
                for (size_t c = 0; c < own.size() && c < columns; ++c)
                    entry[c].Inc(own[c]);
                parent = book->Parent;
            }
        }
    }
    return true;
}

void TrepAccBalanceCompare::Start() {
    CheckFilter();
    StartColumns();
    // Known only after StartColumns: three picked values give 3 cells, or 6 with debit and credit
    // apart.
    const Integer count = ShowDebitCredit ? 2 * ColumnCount() : ColumnCount();
    if (FIndex != nullptr && count > 0) ExplodeLayout("Compare", count);
}

// Turns the number of an exploded cell back into its column. With debit and credit apart, even
// numbers are debit and odd ones credit, so 4 and 5 are the two sides of column 2. A cell without
// a design cell counts as number 0.
Integer TrepAccBalanceCompare::CellColumn(const TkvrCell* vCell, bool& vCredit) const {
    const Integer number = vCell != nullptr && vCell->DesignCell() != nullptr ? vCell->DesignCell()->Number() : 0;
    vCredit = ShowDebitCredit && number % 2 == 1;
    return ShowDebitCredit ? number / 2 : number;
}

void TrepAccBalanceCompare::DoCellExploded(TpmrDesignCell* DesignCell) {
    if (DesignCell == nullptr) return;
    const Integer number = DesignCell->Number();
    // The same split as in CellColumn; the two must change together, or captions and amounts would
    // part.
    const Integer column = ShowDebitCredit ? number / 2 : number;
    if (column < 0 || column >= ColumnCount()) return;
    const std::string name = KeyName(IndexToKey(column));
    if (!ShowDebitCredit)
        DesignCell->Info().Title = name;
    else
        DesignCell->Info().Title = prmLangs::_(number % 2 == 1 ? "دائن" : "مدين") + " " + name;
}

void TrepAccBalanceCompare::RequestCompare(TkvrCell* Cell) {
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return;
    bool credit = false;
    const Integer column = CellColumn(Cell, credit);
    const auto found = FBalances.find(account->ID);
    // An account without an entry shows null, while one that has an entry but no lines in this
    // column shows zero.
    if (found == FBalances.end() || column < 0 || static_cast<size_t>(column) >= found->second.size()) {
        Cell->SetIsNull(true);
        return;
    }
    const TBalance& value = found->second[static_cast<size_t>(column)];
    if (ShowDebitCredit)
        Cell->SetAsCurrency(credit ? value.Credit : value.Debit);
    else
        Cell->SetAsCurrency(value.GetValue());
    // In the currency dimension the cell also carries the id of its column's currency.
    if (FilterID == bfCurrency) Cell->SetDataID(IndexToKey(column));
}

void TrepAccBalanceCompare::DoInitLayouts(TpmrGroups* AGroups) {
    TrepAccColumnsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    // A single layout is made here; Start explodes it once the number of columns is known.
    AGroups->CreateLayout(
        "Accounts", LayoutClassOf<TpmrMoneyLayout>(), "Compare", [this](TkvrCell* Cell) { RequestCompare(Cell); }, 0, 0,
        nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Accounts", LayoutClassOf<TpmrMoneyLayout>(), "Balance",
        [this](TkvrCell* Cell) {
            if (TAccBuffer* account = CurrentAccount()) Cell->SetAsCurrency(account->Balance().GetValue());
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Accounts", LayoutClassOf<TpmrMoneyLayout>(), "SumColumns",
        [this](TkvrCell* Cell) {
            if (TAccBuffer* account = CurrentAccount()) Cell->SetAsCurrency(account->CurBalance().GetValue());
        },
        0, 0, nullptr, {}, {}, "", "");
}
