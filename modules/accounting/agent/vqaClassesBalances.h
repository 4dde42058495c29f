#pragma once

// Account selection and the balance query (part of the unit vqaClasses).
//
// Every accounting report, look-up and screen turns its parameter bag into
// SQL through these functions: the standard voucher-line filters on
// "VouItems", the selection of accounts by account, region, group, dealer
// and department under the user's level and department limits, the branch
// and sub-account sub-trees, the one grouped statement that gives each
// account its prior, period, after, held, opening, currency, exchange and
// calendar sums, the accounts-cache query, and the two fillers that run the
// balance query into an accounts cache or a plain array of balances.
//
// The keys read from a bag (ignoring case) are "Account", "AccRegion",
// "AccGroup", "AccDealer", "Department", "IgnoreLevels", "IgnoreDepartments",
// "FilterData", "Filters", "Branch", "SubAccount", "User", "VouID", "VouNote",
// "Cur", "Dealer", "ItmNote", "Number", "Doc", "FromDate", "ToDate",
// "Muniments", "MunGroup", "AccountsArr", "DscAccFilter", "DscItmFilter",
// "Muniment", "JurID", "IgnoreAuto", "OnlyDebit", "OnlyCredit", "VouHold",
// "ReportCur", "FromLastProc", "FilterCurrency", "SheetDate" and
// "SheetAltDate"; a missing or empty key restricts nothing. The caller's bag
// is never changed.
//
// A selection of ids travels as integer array text, "{1,2,3}": "{-1}" for a
// selection asked for that matched nothing, "" for no selection. Such texts
// and every text a user typed reach the database only as bound parameters
// (TvqaGather): an array text is read into integers first, and one that is
// not a list of integers raises EprmException before anything runs. An
// element's parent NULL and 0 both mean a root.
//
// Statements run on the session's transaction of the agent; nothing here
// writes. Database errors propagate. Main thread, or the session's thread.

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/params/pmpClassesBalance.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TAccBuffers;
class TkvcSQLCommand;
class TkvcSQLTransaction;

// A statement description with the values its "?Name" parameters take. The
// Bind... operations hand out the SQL of a new parameter (each name unique
// in the process) and keep its value; Bind sets them all on the command
// that runs the gathered text.
class TvqaGather : public TSQLGather {
public:
    TvqaGather() = default;
    explicit TvqaGather(const TSQLName& vTableName) : TSQLGather(vTableName) {}

    // "?<name>" of a new text parameter.
    TSQLText BindText(const std::string& vValue);
    // "cast(?<name> as integer[])" of a new parameter holding the ids
    // ("{}" for none, which matches nothing).
    TSQLText BindIntArray(const std::vector<Int64>& vIDs);
    // The same for "bigint[]".
    TSQLText BindBigintArray(const std::vector<Int64>& vIDs);
    // The parameters of vOther join this gather's (its text went into this one).
    void AddBinds(const TvqaGather& vOther);
    // The parameter names and their texts, in the order made.
    const std::vector<std::pair<std::string, std::string>>& Binds() const { return FBinds; }
    // Sets each parameter on the command.
    void Bind(TkvcSQLCommand& vCommand) const;
    // The gather and its parameters cleared.
    void Clear();
    // A command on vTransaction with the select text, bound.
    std::unique_ptr<TkvcSQLCommand> CreateCommand(TkvcSQLTransaction& vTransaction) const;

private:
    TSQLText NewParam(const std::string& vValue);
    std::vector<std::pair<std::string, std::string>> FBinds;
};

// The voucher a screen is about to write.
struct TVouInfo {
    TDateTime Date = 0;
    TCurrencyInfo Cur;
    bool Short = false;
    Integer Account = 0;
    Integer Branch = 0;
    Int64 Journal = 0;
    Integer AccDealer = 0;
};

namespace vqaClasses {

using TParamsPtr = std::shared_ptr<IMiscParams>;

// The agent the overloads without one use: AccAgent(); raises
// EprmException when no accounting agent is open.
TAccAgent& CurrentAccAgent();

// ---- voucher-line filters

// Appends the standard voucher-line filters of vParams to vGather, a query
// over "VouItems" whose joins give the voucher ("viewVouchers") and journal
// columns: either the items of "FilterData" (a filter list holding items),
// or the plain keys; then the user's document kinds, "AccountsArr",
// "DscAccFilter", "DscItmFilter", "Muniment", "JurID", "IgnoreAuto",
// "OnlyDebit", "OnlyCredit" and "VouHold" (1 not held, 2 held, other values
// nothing). Nothing for a null bag.
void ApplyVouItemsParams(TAccAgent& vAgent, const TParamsPtr& vParams, TvqaGather& vGather);
void ApplyVouItemsParams(const TParamsPtr& vParams, TvqaGather& vGather);
// A cleared gather holding only those filters.
TvqaGather ApplyVouItemsParams(const TParamsPtr& vParams);

// ---- account selection

// The ids of the accounts selected by account vAccount (a book with its
// sub-tree), region vRegion (its sub-tree), element group vGroup, dealer
// vDealer (the account of that id) and department vDepartment, under the
// user's element levels unless vIgnoreLevels and his departments unless
// vIgnoreDepartments: "" when nothing restricts (no statement runs), "{-1}"
// when no account matches. A leaf vAccount selects itself alone.
std::string AccArrayAgg(TAccAgent& vAgent, Integer vAccount, Integer vRegion, Integer vGroup, Integer vDealer,
                        Integer vDepartment, bool vIgnoreLevels, bool vIgnoreDepartments);
std::string AccArrayAgg(Integer vAccount, Integer vRegion, Integer vGroup, Integer vDealer, Integer vDepartment,
                        bool vIgnoreLevels, bool vIgnoreDepartments);
// With the keys "Account", "AccRegion", "AccGroup", "AccDealer",
// "Department", "IgnoreLevels" and "IgnoreDepartments".
std::string AccArrayAgg(const TParamsPtr& vParams);

// A key array over "Accounts" (length highest id + 1) with Hit 1 on the
// ids of the array text that lie inside it; empty for "".
TKeyArray AccountsKeyArr(const std::string& vIDs);
// Of AccArrayAgg of the values, levels and departments not ignored.
TKeyArray AccountsKeyArr(Integer vAccount, Integer vRegion, Integer vGroup, Integer vDealer, Integer vDepartment);
TKeyArray AccountsKeyArr(const TParamsPtr& vParams);
// Hit 1 on the accounts whose descriptor values meet the descriptor filter
// (a TvqlDSCDataList's object text); empty for "" or a filter of no usable
// criterion.
TKeyArray AccountsDscKeyArr(const std::string& vFilter);
// Per account, Name the array text of the branches its lines use (a line
// without a branch as 0), Hit 1.
TKeyArray AccountsBrnArr();

// The branch ids of the sub-trees of the key "Branch" / of one branch (0:
// "") / of the branches of an array text. For "": every root branch for a
// user limited to departments when there are branches, else "". Limited
// to the user's departments; "{-1}" when none is left.
std::string BrnArrayAgg(const TParamsPtr& vParams);
std::string BrnArrayAgg(Integer vBranch);
std::string BrnArrayAgg(const std::string& vBranches);
// The sub-account ids of the sub-tree of the key "SubAccount" / of one
// sub-account: "" below 1, "{-1}" when it does not exist.
std::string SbaArrayAgg(const TParamsPtr& vParams);
std::string SbaArrayAgg(Integer vSubAccount);

// Keeps vGather's rows whose account column vField is a selected account:
// the user's levels unless vIgnoreLevels; a leaf vAccount alone, with no
// other condition but the user's departments; else a sub-select of the
// selection (account tree, dealer, department, the user's departments
// unless vIgnoreDepartments, group, region tree). A leaf account of another
// department selects nothing.
void InnerSelectAccounts(TvqaGather& vGather, const TSQLName& vField, Integer vAccount, Integer vRegion, Integer vGroup,
                         Integer vDealer, Integer vDepartment, bool vIgnoreLevels, bool vIgnoreDepartments);
void InnerSelectAccounts(TvqaGather& vGather, const TSQLName& vField, const TParamsPtr& vParams);

// ---- the balance query and the accounts-cache query

// The parts of the balance query a caller may leave out, each two to four
// filtered sums (or a min and a max) over every line read: a part left out
// is not computed and its columns are absent, so that a reader of them
// (TAccBuffer::LoadBalance) reads zero. The prior, period, after and
// report-currency sums and the calendar balances are always there.
struct TAccBalanceParts {
    bool Dates = true;        // "ItmMinDate", "ItmMaxDate"
    bool Holds = true;        // "HoldDebit", "HoldCredit": the lines of held vouchers
    bool Openings = true;     // "OpenDebit", "OpenCredit": the lines of opening kinds
    bool LineCurrency = true; // "CurDebit", "CurCredit": the lines of "Cur" in its own amounts
};

// One statement over "VouItems" grouped by "ItmAccount" (and "ItmCur" with
// "FilterCurrency") giving "ItmMinDate", "ItmMaxDate", the prior, period,
// after, held, opening, currency ("Cur") and report-currency ("Exn") sums,
// "LocalDiff" and the day, month and year balances of "SheetDate" and
// "SheetAltDate" (less the parts vParts leaves out); with "FromLastProc" the
// period of each account is what follows its last process. Raises
// EprmException when "FilterData" or "Filters" cannot be read.
TvqaGather GatherAccBalancesSQL(TAccAgent& vAgent, const TParamsPtr& vParams, const TAccBalanceParts& vParts = {});
TvqaGather GatherAccBalancesSQL(const TParamsPtr& vParams);
// The accounts of "Account" (its tree), "AccRegion" (accounts of its tree),
// "AccGroup", "AccDealer" (accounts whose dealer it is), "Department" and
// "DscAccFilter", under the user's departments and levels, from
// "viewAccElements" with the image's "AttName" and "AttOID" and the
// region's "RgnName".
TvqaGather GatherAccBuffersSQL(TAccAgent& vAgent, const TParamsPtr& vParams);
TvqaGather GatherAccBuffersSQL(const TParamsPtr& vParams);

// Runs the balance query of vParams with vParts (logged as "Fill Acc
// Balances") and loads each row into the cached account
// (TAccBuffer::LoadBalance); with vBooks every cached ancestor adds the row
// too. Rows of accounts not cached are skipped.
void FillAccBalances(TAccBuffers& vBuffers, bool vBooks, const TParamsPtr& vParams,
                     const TAccBalanceParts& vParts = {});
// The balance query of vParams for several periods that follow each other,
// in one statement: each account's lines are summed once a period (the
// "width_bucket" of their dates among the periods' first days) and each
// period's prior and after sums are those of the periods before and after
// it, so that the lines are read once for all the periods instead of once
// a period. What it loads for a period is what FillAccBalances(vBuffers,
// false, ...) loads with that period's "FromDate" and "ToDate".
class TAccPeriodBalances {
public:
    TAccPeriodBalances();
    ~TAccPeriodBalances();

    // Reads the balances of the periods beginning on vStarts (ascending, each
    // period ending the day before the next begins) the last of which ends on
    // vLastEnd. False, and nothing read, when vParams ask for what the one
    // statement does not compute, so each period needs its own: a filter
    // list ("FilterData", "Filters"), "FromLastProc", "FilterCurrency" or a
    // report currency ("ReportCur"); or when the periods do not follow each
    // other. Logged as "Fill Acc Balances of periods". vParts as in
    // GatherAccBalancesSQL.
    bool Load(TAccAgent& vAgent, const TParamsPtr& vParams, const std::vector<TDateTime>& vStarts, TDateTime vLastEnd,
              const TAccBalanceParts& vParts = {});
    // The number of periods read.
    size_t Count() const;
    // Loads period vPeriod's balances into the cached accounts (rows of
    // accounts not cached are skipped, as FillAccBalances does).
    void Fill(size_t vPeriod, TAccBuffers& vBuffers) const;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

// vBalances sized to the highest account id + 1, each row's Debit, Credit,
// HoldDebit and HoldCredit at its account's index; nothing (the array kept)
// when "Accounts" is empty.
void FillAccBalances(std::vector<TBalance>& vBalances, const TParamsPtr& vParams);

// ---- small helpers

// "VouDate", "CurID", "CurName", "CurEqu", "VouAccount", "VouBranch",
// "Journal" and "VouAccDealer"; Cur.Code and Short are not set.
TVouInfo GetVouInfo(const TParamsPtr& vParams);
// The descriptor kinds of accounts, sub-accounts and voucher lines.
std::vector<std::string> DscSetAccounts();
std::vector<std::string> DscSetSubAccounts();
std::vector<std::string> DscSetVouItems();

// The ids of an integer array text ("" or "{}" none); raises EprmException
// naming vWhat for any other text.
std::vector<Int64> ReadIntArray(const std::string& vText, const std::string& vWhat);
// The integer array text of the ids ("{}" for none).
std::string IntArrayText(const std::vector<Int64>& vIDs);

} // namespace vqaClasses
