/*
 * Answers questions about accounts, balances, currencies, vouchers and payments by running select
 * statements and turning the rows into plain values, records or buffers. Simple lookups go through
 * lkpQuery, which binds the parameters and hands over each row; larger ones build a TvqaGather,
 * let shared helpers add filters, and loop over the command themselves. Statements run on the
 * transaction of the agent's session, except in the functions that are given a transaction by
 * their caller. A result is set to its empty value first and filled only when a row arrives, so
 * "not found" normally shows as that empty value and not as an exception. The two balance caches
 * at the end sit on top of these lookups and remember the balance of one account.
 */
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/accounting/records/vqacross.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"
#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vqaClasses {

namespace {

// Turns a missing session or transaction into an exception with a clear message. Lookups that
// return early for an id of 0 do so before calling this, so they work even without a session; keep
// that order when changing them.
TkvcSQLTransaction& lkpTransaction(TAccAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("The accounting agent has no session");
    TkvcSQLTransaction* transaction = session->Transaction();
    if (transaction == nullptr) throw EprmException("The accounting agent's session has no transaction");
    return *transaction;
}

// One statement with its "?Name" parameters set by vBind, run on vTR; vRow
// for each row.
void lkpQuery(TkvcSQLTransaction& vTR, const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind,
              const std::function<void(TkvcSQLCommand&)>& vRow) {
    // The command is owned here and is freed when the function ends, also when vBind or vRow
    // raises. Field pointers taken from it must therefore not outlive the vRow call.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand();
    command->SetSQLText(vSQL);
    // vBind may be an empty function, as LookupMinMaxDate passes for a statement without
    // parameters.
    if (vBind) vBind(*command);
    // With no rows vRow is not called at all, which is how the callers' defaults survive. When a
    // statement returns several rows, a callback that assigns to one result keeps the last of
    // them, so single-value lookups depend on a key condition, an aggregate or "limit 1".
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        vRow(*command);
}

// The name must match the column name or alias in the select list, which is why the sums in the
// statements below carry aliases.
const TkvcField* lkpField(const TkvcSQLCommand& vCommand, const char* vName) {
    return vCommand.Fields()->FieldByName(vName);
}

Currency lkpMoney(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsCurrency(lkpField(vCommand, vName));
}

// Debit comes first and credit second, as in the TBalance constructor; swapping the two names
// would turn the sign of the balance around.
TBalance lkpBalance(const TkvcSQLCommand& vCommand, const char* vDebit, const char* vCredit) {
    return TBalance(lkpMoney(vCommand, vDebit), lkpMoney(vCommand, vCredit));
}

// A rate as SQL number text: up to ten decimals, no trailing zeros, a point
// whatever the locale.
std::string lkpRateText(double vRate) {
    // Fixed notation with ten decimals leaves room for about 53 digits before the point. A larger
    // number makes to_chars report an error, which is raised below instead of putting cut-off text
    // into a statement.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, vRate, std::chars_format::fixed, 10);
    if (error != std::errc()) throw EprmException("Cannot write the rate of a currency as a number");
    // to_chars writes no terminating zero, so the text is taken up to the returned end pointer.
    std::string text(buffer, end);
    // Zeros are stripped only behind a decimal point, since those of a whole number like 100 carry
    // value. So 3.75 is written as 3.7500000000 and becomes 3.75, while 1.0 becomes "1." in the
    // loop and then 1.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

// std::to_string of an integer gives digits with at most a leading minus sign, so the result can
// stand in statement text as a literal without a bind.
TSQLText lkpNum(Int64 vValue) {
    return TSQLText::Trusted(std::to_string(vValue));
}

} // namespace

// ---- balances

std::unique_ptr<TAccBuffer> LookupAccBalance(TAccAgent& vAgent, Integer vAccount, Integer vBranch, Integer vCur,
                                             TDateTime vToDate, Int64 vJournal) {
    // The buffer is made before any test, so the caller gets an object and never a null pointer;
    // TAccBalanceCache::Refresh reads its Balance without checking.
    auto buffer = std::make_unique<TAccBuffer>();
    if (vAccount == 0) return buffer;
    TParamsPtr params = prmClasses::MakeParams();
    // Branch and currency are not filtered here: they travel in the parameter bag, and
    // GatherAccBalancesSQL decides how they narrow the sums.
    params->GetParam("Branch")->SetAsInteger(vBranch);
    params->GetParam("Cur")->SetAsInteger(vCur);
    TvqaGather gather = GatherAccBalancesSQL(vAgent, params);
    gather.FilterCustom(TSQLText("\"ItmAccount\" = ") + lkpNum(vAccount));
    // A blank date means no limit in time. vJournal is looked at only inside this block, so a
    // journal given without a date has no effect.
    if (vToDate != TDateTime()) {
        // Lines of that day count whatever their time of day.
        const TSQLText day = prmSQL::DateToSqlDate(vToDate);
        // The upper limit is the start of the following day, compared with "less than". For 10
        // March it is 11 March, so a line of 10 March at 17:45 is included and one of 11 March at
        // 00:00 is not.
        const TSQLText nextDay = TSQLText("(cast(") + day + " as date) + 1)";
        // With a journal the result is the balance just before it. For 10 March and journal 500, a
        // line of 9 March counts whatever its journal, a line of 10 March in journal 499 counts
        // too, but the lines of journal 500 itself and of later journals of that day do not.
        if (vJournal != 0)
            gather.FilterCustom(TSQLText("(\"ItmDate\" < ") + day + " or (\"ItmDate\" < " + nextDay +
                                " and \"VouJournal\" < " + lkpNum(vJournal) + "))");
        else
            gather.FilterCustom(TSQLText("\"ItmDate\" < ") + nextDay);
    }
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(lkpTransaction(vAgent));
    // Only the first row is loaded, as the filter leaves one account. Without a row the buffer
    // stays as it was constructed.
    if (command->Execute(true) && !command->Done()) buffer->LoadBalance(*command);
    return buffer;
}

// The result is indexed by currency id, in step with vCurrencies, so that table must hold each
// currency at the position of its id.
TAccCurBalanceArr LookupAccCurBalances(TAccAgent& vAgent, Integer vAccount, const TCurInfArray& vCurrencies) {
    TAccCurBalanceArr result;
    if (vAccount == 0) return result;
    // Lines without a currency are counted under currency 0, and "group by 1" groups by that
    // coalesced value, so null and 0 end in one row. The left join keeps lines of vouchers that
    // have no hold row; their "VuhIsHold" is null, the case falls to else, and they add 0 to the
    // hold sums.
    lkpQuery(
        lkpTransaction(vAgent),
        "select coalesce(\"ItmCur\", 0) \"ItmCur\", sum(\"ItmCurDebit\") \"ItmCurDebit\", "
        "sum(\"ItmCurCredit\") \"ItmCurCredit\", sum(\"ItmDebit\") \"ItmDebit\", sum(\"ItmCredit\") \"ItmCredit\", "
        "sum(case when \"VuhIsHold\" then \"ItmDebit\" else 0 end) \"HoldDebit\", "
        "sum(case when \"VuhIsHold\" then \"ItmCredit\" else 0 end) \"HoldCredit\" "
        "from \"VouItems\" left join \"viewVouHolds\" on \"VuhMaster\" = \"ItmMaster\" "
        "where \"ItmAccount\" = ?Account group by 1",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("Account"), vAccount); },
        [&](TkvcSQLCommand& Command) {
            // Sized on the first row and unchanged by the later ones. An account with no lines
            // therefore returns an empty array, not one full of zero entries, and callers must
            // check the size before indexing.
            result.resize(vCurrencies.size());
            const Integer cur = kvFields::ReadAsInteger(lkpField(Command, "ItmCur"));
            // A line of a currency the table does not hold has no entry.
            if (cur < 0 || static_cast<size_t>(cur) >= result.size()) return;
            // Only currencies with lines get Hit = 1. With five currencies and lines in 0 and 3,
            // the array has five entries, of which 0 and 3 are filled and the others keep their
            // initial values.
            TAccCurBalanceRec& entry = result[static_cast<size_t>(cur)];
            entry.Hit = 1;
            entry.CurName = vCurrencies[static_cast<size_t>(cur)].Name;
            entry.CurEqu = vCurrencies[static_cast<size_t>(cur)].Equ;
            entry.Balance = lkpBalance(Command, "ItmDebit", "ItmCredit");
            entry.CurBalance = lkpBalance(Command, "ItmCurDebit", "ItmCurCredit");
            entry.HoldBalance = lkpBalance(Command, "HoldDebit", "HoldCredit");
        });
    return result;
}

TAccCurBalanceArr LookupAccCurBalances(TAccAgent& vAgent, Integer vAccount) {
    // Tested here as well as in the other overload, so that the currency table is not fetched for
    // nothing.
    if (vAccount == 0) return {};
    return LookupAccCurBalances(vAgent, vAccount, vAgent.GetCurrencies());
}

// Gives one item per account that has lines, holding its total balance, the balance without held
// vouchers, and the latter converted to vCur. For a book account the items are those of the
// accounts below it, since the id list comes from AccArrayAgg.
std::unique_ptr<TCurBalanceItems> LookupAccBalanceEqu(TAccAgent& vAgent, Integer vAccount, Integer vCur) {
    auto result = std::make_unique<TCurBalanceItems>();
    const TCurrencyInfo cur = LookupCurInfo(vAgent, vCur);
    // A currency without a row comes back from LookupCurInfo with its initial ID, which differs
    // from the one asked for, and the result is then empty. For vCur 0 the record compared is
    // BaseCur().
    if (cur.ID != vCur || vAccount == 0) return result;
    // The rate becomes a divisor in the statement, so a stored 0 is replaced by 1. It is formatted
    // by lkpRateText because a decimal comma from the locale would break the SQL.
    const std::string rate = lkpRateText(cur.Equ == 0 ? 1.0 : cur.Equ);
    const std::string ids = AccArrayAgg(vAgent, vAccount, 0, 0, 0, 0, false, false);
    // The inner query picks the single lines and puts the held part of each amount in columns of
    // its own; the outer query then sums them. Splitting the work lets the outer sums name
    // "HoldDebit" and its companions instead of repeating the case expressions.
    TvqaGather inner("VouItems");
    inner.RegisterJoin("left join \"viewVouHolds\" on \"VuhMaster\" = \"ItmMaster\"");
    for (const char* name : {"ItmAccount", "ItmCur", "ItmDebit", "ItmCredit", "ItmCurDebit", "ItmCurCredit"})
        inner.RegisterField(TSQLName(std::string(name)));
    inner.RegisterField(TSQLName(TSQLText("(case when \"VuhIsHold\" then \"ItmDebit\" else 0 end) \"HoldDebit\"")));
    inner.RegisterField(TSQLName(TSQLText("(case when \"VuhIsHold\" then \"ItmCredit\" else 0 end) \"HoldCredit\"")));
    inner.RegisterField(
        TSQLName(TSQLText("(case when \"VuhIsHold\" then \"ItmCurDebit\" else 0 end) \"HoldCurDebit\"")));
    inner.RegisterField(
        TSQLName(TSQLText("(case when \"VuhIsHold\" then \"ItmCurCredit\" else 0 end) \"HoldCurCredit\"")));
    inner.RegisterField(TSQLName(std::string("VuhIsHold")));
    // The ids are bound as one array parameter, so the statement text stays the same length
    // however many accounts a book holds.
    inner.FilterCustom(TSQLText("\"ItmAccount\" = any(") + inner.BindIntArray(ReadIntArray(ids, "Account")) + ")");

    TvqaGather outer("ItmCTE");
    // The inner query is rendered to text here, so fields, joins and filters added to it after
    // this line would not reach the statement.
    outer.RegisterWithStatement(TSQLText("\"ItmCTE\" as (") + inner.MakeSelectSQL() + ")");
    // The text of the inner query still refers to its bound id array. Without copying the binds,
    // the outer command would have a parameter with no value.
    outer.AddBinds(inner);
    outer.RegisterFieldGroupBy(TSQLName(std::string("ItmAccount")));
    outer.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"ItmDebit\"")));
    outer.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"ItmCredit\"")));
    // Available means the total less the held part: debits of 100 with 30 of them on hold give 70.
    outer.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\"-\"HoldDebit\") \"AvailableDebit\"")));
    outer.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\"-\"HoldCredit\") \"AvailableCredit\"")));
    const TSQLText curText = lkpNum(vCur);
    const TSQLText rateText = TSQLText::Trusted(rate);
    // Lines already in vCur count with their own currency amount, which avoids a conversion;
    // others are converted from the base amount. With vCur 2 and a rate of 3.75, a line in
    // currency 2 with "ItmCurDebit" 100 adds 100, and a line in another currency with "ItmDebit"
    // 375 adds 375 / 3.75 = 100.
    outer.RegisterField(TSQLName(TSQLText("sum(case when \"ItmCur\" = ") + curText +
                                 " then (\"ItmCurDebit\"-\"HoldCurDebit\") else (\"ItmDebit\"-\"HoldDebit\") / " +
                                 rateText + " end) \"AvailableDebitCur\""));
    // The credit side must follow the same rule as the debit side above, or the two halves of the
    // balance would be in different units.
    outer.RegisterField(TSQLName(TSQLText("sum(case when \"ItmCur\" = ") + curText +
                                 " then (\"ItmCurCredit\"-\"HoldCurCredit\") else (\"ItmCredit\"-\"HoldCredit\") / " +
                                 rateText + " end) \"AvailableCreditCur\""));
    std::unique_ptr<TkvcSQLCommand> command = outer.CreateCommand(lkpTransaction(vAgent));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto item = rtl::New<TCurBalanceItem>();
        item->SetAccount(kvFields::ReadAsInteger(lkpField(*command, "ItmAccount")));
        item->SetBalance(lkpBalance(*command, "ItmDebit", "ItmCredit"));
        item->SetAvailableBalance(lkpBalance(*command, "AvailableDebit", "AvailableCredit"));
        item->SetAvailableBalanceCur(lkpBalance(*command, "AvailableDebitCur", "AvailableCreditCur"));
        result->Add(std::move(item));
    }
    return result;
}

// Reads the totals kept in "AccTotals" instead of summing the voucher lines, so it costs one row
// however many lines the account has. An account without a totals row gives an empty balance.
TBalance LookupAccTotalBalance(TAccAgent& vAgent, Integer vAccount) {
    TBalance result;
    if (vAccount == 0) return result;
    lkpQuery(
        lkpTransaction(vAgent), "select \"ActDebit\", \"ActCredit\" from \"AccTotals\" where \"ActAccount\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vAccount); },
        [&](TkvcSQLCommand& Command) { result = lkpBalance(Command, "ActDebit", "ActCredit"); });
    return result;
}

TDataKeyArray LookupAccAverageBalances(TAccAgent& vAgent, TDateTime vFrom, TDateTime vTo, const TParamsPtr& vParams) {
    TDataKeyArray result;
    // Fetched before any other test, because the array below is sized from the database even when
    // the period turns out to be blank.
    TkvcSQLTransaction& transaction = lkpTransaction(vAgent);
    // Prepares an array that is indexed by account id. From here on an account without an average
    // is an entry whose Hit was not set by this function.
    vqClasses::InitDataKeyArray(&transaction, "Accounts", "ElmID", result);
    if (result.empty() || vFrom == TDateTime() || vTo == TDateTime()) return result;
    // The period is the function's: lines before it count too.
    TParamsPtr params = prmClasses::MakeParams();
    // The caller's bag is merged into a new one, so blanking the dates does not change it. The
    // merge has to come first: done after the next two lines, it would bring the caller's dates
    // back.
    if (vParams) params->Merge(vParams.get());
    params->GetParam("FromDate")->SetAsDateTime(TDateTime());
    params->GetParam("ToDate")->SetAsDateTime(TDateTime());
    // The source is a database function taking the period, not a table. Its rows are keyed by
    // voucher and line number.
    TvqaGather gather(
        TSQLName(TSQLText("fnItmAverages(") + prmSQL::DateToSqlDate(vFrom) + ", " + prmSQL::DateToSqlDate(vTo) + ")"));
    gather.RegisterFieldGroupBy(TSQLName(std::string("ItmvAccount")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmvAverage\") \"ItmvAverage\"")));
    // Each average is joined back to its voucher line by master and number together, since the
    // line number alone is not taken as unique. These joins put the columns of the line, the
    // voucher and its hold within reach of the filters that ApplyVouItemsParams adds.
    gather.RegisterJoin("left join \"VouItems\" on \"ItmMaster\" = \"ItmvMaster\" and \"ItmNumber\" = \"ItmvNumber\"");
    gather.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
    gather.RegisterJoin("left join \"viewVouHolds\" on \"VuhMaster\" = \"ItmMaster\"");
    ApplyVouItemsParams(vAgent, params, gather);
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(transaction);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer account = kvFields::ReadAsInteger(lkpField(*command, "ItmvAccount"));
        // An account made since the array was sized has no entry.
        if (account < 0 || static_cast<size_t>(account) >= result.size()) continue;
        result[static_cast<size_t>(account)].Hit = 1;
        result[static_cast<size_t>(account)].Value = lkpMoney(*command, "ItmvAverage");
    }
    return result;
}

// Takes the period from the parameters, completed from the data. If no period can be found the
// dates stay blank, and the other overload returns its array without hits.
TDataKeyArray LookupAccAverageBalances(TAccAgent& vAgent, const TParamsPtr& vParams) {
    TDateTime from;
    TDateTime to;
    FindMinMaxDate(vAgent, from, to, vParams);
    return LookupAccAverageBalances(vAgent, from, to, vParams);
}

// Finds the period in order of preference: the filter list under "FilterData", else the plain
// "FromDate" and "ToDate", and for an end still blank the first or last line date in the database.
void FindMinMaxDate(TAccAgent& vAgent, TDateTime& vFirst, TDateTime& vLast, const TParamsPtr& vParams) {
    TDateTime from;
    TDateTime to;
    IParamItem* item = vParams ? vParams->ItemOfName("FilterData") : nullptr;
    // dynamic_cast gives null when the item holds no object or one of another class; the plain
    // dates are then used.
    auto* filters = item != nullptr ? dynamic_cast<TCustomSQLFilters*>(item->GetAsObject()) : nullptr;
    // Once the list has at least one filter, "FromDate" and "ToDate" of the bag itself are not
    // read, even if the filters name no dates.
    if (filters != nullptr && filters->Count() > 0) {
        from = filters->MinDate("FromDate");
        to = filters->MaxDate("ToDate");
        // Accounting cycles chosen in the filters may move both ends, so this runs after the
        // explicit dates have been read.
        if (const std::string cycles = filters->DataArr("Cycle"); !cycles.empty())
            vAgent.AccyUpdateFromTo(cycles, from, to);
    } else if (vParams) {
        if (IParamItem* value = vParams->ItemOfName("FromDate")) from = value->GetAsDateTime();
        if (IParamItem* value = vParams->ItemOfName("ToDate")) to = value->GetAsDateTime();
    }
    // With both ends known the scan over all voucher lines is skipped.
    if (from != TDateTime() && to != TDateTime()) {
        vFirst = from;
        vLast = to;
        return;
    }
    // This call overwrites both outputs, so the end that is known must be put back afterwards. If
    // only a start of 1 January 2023 is given and the lines run from 1 May 2022 to 30 June 2024,
    // the result is 1 January 2023 to 30 June 2024.
    LookupMinMaxDate(vAgent, vFirst, vLast);
    if (from != TDateTime()) vFirst = from;
    if (to != TDateTime()) vLast = to;
}

void LookupAccSbaInfo(TAccAgent& vAgent, Integer vAccount, Integer& vGroup, Integer& vCount) {
    // Both outputs are cleared first, so an unknown account reports group 0 and count 0 instead of
    // whatever the caller's variables held.
    vGroup = 0;
    vCount = 0;
    if (vAccount == 0) return;
    lkpQuery(
        lkpTransaction(vAgent),
        "select \"AccSbaGroup\", \"AccSbaCount\" from \"viewAccSubAccounts\" where \"ElmID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vAccount); },
        [&](TkvcSQLCommand& Command) {
            vGroup = kvFields::ReadAsInteger(lkpField(Command, "AccSbaGroup"));
            vCount = kvFields::ReadAsInteger(lkpField(Command, "AccSbaCount"));
        });
}

// Gives the points of vTo less those of vFrom: 250 against 100 is 150, and the reverse call gives
// -150. Equal or zero ids give 0 without a statement.
Currency LookupMshpPoints(TAccAgent& vAgent, Integer vFrom, Integer vTo) {
    Currency result;
    if (vFrom == 0 || vTo == 0 || vFrom == vTo) return result;
    lkpQuery(
        lkpTransaction(vAgent),
        "select sum(\"MshpSumPoints\" * case \"MshpID\" when ?FromID then -1 when ?ToID then 1 else 0 end) "
        "from \"viewMemberships\"",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("FromID"), vFrom);
            kvFields::WriteAsInteger(Command.Param("ToID"), vTo);
        },
        [&](TkvcSQLCommand& Command) { result = kvFields::ReadAsCurrency(Command.Fields()->Items(0)); });
    return result;
}

// Lists the accounts a journal has lines on, with their summed debit and credit, ordered by
// account code. Each account appears once, since the lines are grouped before the join.
TManagedParamsArray LookupJurAccounts(TAccAgent& vAgent, TkvcSQLTransaction& vTR, Int64 vJournal, Integer vParent) {
    if (vJournal == 0) return {};
    TvqaGather gather("ItmCTE");
    gather.RegisterWithStatement(TSQLText("\"ItmCTE\" (\"ItmAccount\", \"ItmDebit\", \"ItmCredit\") as (select "
                                          "\"ItmAccount\", sum(\"ItmDebit\"), sum(\"ItmCredit\") from \"VouItems\" "
                                          "where \"ItmJournal\" = ") +
                                 lkpNum(vJournal) + " group by \"ItmAccount\")");
    for (const char* name : {"ItmAccount", "ItmDebit", "ItmCredit", "ElmName", "ElmCode"})
        gather.RegisterField(TSQLName(std::string(name)));
    // The inner join supplies name, code and the "Parents" array; an account that the tree view
    // does not contain drops out of the list.
    gather.RegisterJoin("inner join \"viewAccTree\" on \"ElmID\" = \"ItmAccount\"");
    // With a parent given, only accounts that name it in "Parents" remain, at whatever depth that
    // array covers.
    if (vParent != 0) gather.FilterCustom(lkpNum(vParent) + " = any(\"Parents\")");
    gather.RegisterOrder(TSQLName(std::string("ElmCode")));
    // Applies the agent's department limits, so two agents may get different lists for the same
    // journal.
    vAgent.FilterDepartments(gather, TSQLName(std::string("ElmDepartment")));
    // The caller's transaction: it sees the journal it is writing.
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(vTR);
    if (!command->Execute(true)) return {};
    return prmDB::AsManagedParams(*command);
}

namespace {

// The first column of the row whose vKey is vID in vTable ("" for none),
// read by vRead; no statement for an id of 0.
template <typename T>
T lkpColumn(TAccAgent& vAgent, const char* vColumn, const char* vTable, const char* vKey, Integer vID, T vDefault,
            T (*vRead)(const TkvCustomField*)) {
    // Table, column and key names are pasted into the statement text and so must be constants from
    // the code; only the id is bound. A missing row and an id of 0 both give vDefault, which
    // callers cannot tell apart from a stored value equal to it.
    T result = vDefault;
    if (vID == 0) return result;
    lkpQuery(
        lkpTransaction(vAgent),
        std::string("select \"") + vColumn + "\" from \"" + vTable + "\" where \"" + vKey + "\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vID); },
        [&](TkvcSQLCommand& Command) { result = vRead(Command.Fields()->Items(0)); });
    return result;
}

// Ignores the field: being called at all means that a row was found. Together with a default of
// false it turns lkpColumn into an existence test.
bool lkpExists(const TkvCustomField* /*vField*/) {
    return true;
}

} // namespace

Integer LookupAccType(TAccAgent& vAgent, Integer vAccount) {
    return lkpColumn<Integer>(vAgent, "AccType", "Accounts", "ElmID", vAccount, 0, kvFields::ReadAsInteger);
}

Integer LookupAccFinal(TAccAgent& vAgent, Integer vAccount) {
    return lkpColumn<Integer>(vAgent, "AccFinal", "Accounts", "ElmID", vAccount, 0, kvFields::ReadAsInteger);
}

bool LookupSubAccounts(TAccAgent& vAgent, Integer vAccount) {
    return lkpColumn<bool>(vAgent, "AccSubAccounts", "Accounts", "ElmID", vAccount, false, kvFields::ReadAsBoolean);
}

bool LookupUseSubAccount(TAccAgent& vAgent, Integer vAccount) {
    return lkpColumn<bool>(vAgent, "AccUseSubAccount", "Accounts", "ElmID", vAccount, false, kvFields::ReadAsBoolean);
}

// Selects the key itself, as only the presence of a row in "Contacts" matters. LookupAccIsDraft
// works the same way on "DraftAccounts".
bool LookupAccIsContact(TAccAgent& vAgent, Integer vAccount) {
    return lkpColumn<bool>(vAgent, "ElmID", "Contacts", "ElmID", vAccount, false, lkpExists);
}

bool LookupAccIsDraft(TAccAgent& vAgent, Integer vAccount) {
    return lkpColumn<bool>(vAgent, "ElmID", "DraftAccounts", "ElmID", vAccount, false, lkpExists);
}

// A zero id drops its condition: with only a sub-account given, its lines on all accounts are
// summed, and with only an account, all of its sub-accounts.
TBalance LookupSbaBalance(TAccAgent& vAgent, Integer vAccount, Integer vSubAccount) {
    TBalance result;
    // Without this test both conditions would be missing and the statement would sum the whole
    // table.
    if (vAccount == 0 && vSubAccount == 0) return result;
    // "where true" lets each optional condition start with "and", whichever of them is present.
    std::string sql =
        "select sum(\"ItmDebit\") \"ItmDebit\", sum(\"ItmCredit\") \"ItmCredit\" from \"VouItems\" where true";
    if (vAccount != 0) sql += " and \"ItmAccount\" = ?Account";
    if (vSubAccount != 0) sql += " and \"ItmSubAccount\" = ?SubAccount";
    lkpQuery(
        lkpTransaction(vAgent), sql,
        [&](TkvcSQLCommand& Command) {
            // Binds exactly the parameters that were written into the text, so these tests must
            // stay the same as those that build the statement.
            if (vAccount != 0) kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
            if (vSubAccount != 0) kvFields::WriteAsInteger(Command.Param("SubAccount"), vSubAccount);
        },
        [&](TkvcSQLCommand& Command) { result = lkpBalance(Command, "ItmDebit", "ItmCredit"); });
    return result;
}

// Debit less credit of the journal, so 150 against 200 gives -50. It runs on the caller's
// transaction and therefore sees changes made there that are not yet committed.
Currency LookupJurElmRemain(TkvcSQLTransaction& vTR, Int64 vJournal) {
    Currency result;
    lkpQuery(
        vTR, "select \"JurElmDebit\", \"JurElmCredit\" from \"Journals\" where \"JurID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("ID"), vJournal); },
        [&](TkvcSQLCommand& Command) {
            result = lkpMoney(Command, "JurElmDebit") - lkpMoney(Command, "JurElmCredit");
        });
    return result;
}

// ---- currencies

TCurrencyInfo LookupCurInfo(TAccAgent& vAgent, Integer vCur) {
    // Currency 0 stands for the base currency and is answered by the agent without a statement.
    if (vCur == 0) return vAgent.BaseCur();
    // Stays in its initial state when the currency does not exist. LookupAccBalanceEqu relies on
    // this, comparing the returned ID with the one it asked for.
    TCurrencyInfo result;
    lkpQuery(
        lkpTransaction(vAgent), "select \"CurID\", \"CurName\", \"CurEqu\" from \"Currencies\" where \"CurID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vCur); },
        [&](TkvcSQLCommand& Command) {
            result.ID = kvFields::ReadAsInteger(lkpField(Command, "CurID"));
            result.Name = kvFields::ReadAsString(lkpField(Command, "CurName"));
            result.Equ = kvFields::ReadAsDouble(lkpField(Command, "CurEqu"));
        });
    return result;
}

// The rate of a currency, with 1 for the base currency, for an unknown one and for a stored rate
// of 0. The result is thus never 0 and can be used as a divisor.
double LookupEqu(TAccAgent& vAgent, Integer vCur) {
    if (vCur == 0) return 1;
    double rate = 0;
    lkpQuery(
        lkpTransaction(vAgent), "select \"CurEqu\" from \"Currencies\" where \"CurID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vCur); },
        [&](TkvcSQLCommand& Command) { rate = kvFields::ReadAsDouble(Command.Fields()->Items(0)); });
    return rate == 0 ? 1 : rate;
}

// ---- dates and processes

void LookupMinMaxDate(TAccAgent& vAgent, TDateTime& vFirst, TDateTime& vLast) {
    // Cleared before the query, so the outputs are defined even if the statement raises.
    vFirst = TDateTime();
    vLast = TDateTime();
    lkpQuery(lkpTransaction(vAgent), "select min(\"ItmDate\") \"Min\", max(\"ItmDate\") \"Max\" from \"VouItems\"", {},
             [&](TkvcSQLCommand& Command) {
                 vFirst = kvFields::ReadAsDateTime(lkpField(Command, "Min"));
                 vLast = kvFields::ReadAsDateTime(lkpField(Command, "Max"));
             });
    // More than 131400 hours (15 years of 365 days) apart: a stray date.
    if ((static_cast<double>(vLast) - static_cast<double>(vFirst)) * 24 > 131400) {
        prmClasses::LogWriteln("Over Days [%s  :  %s]", {rtl::DateToStr(vFirst), rtl::DateToStr(vLast)});
        // Both ends are dropped, as the span alone does not show which of them is the stray one.
        // FillMonthDateKeyArr then lists no months, and FindMinMaxDate leaves blank an end that
        // its parameters do not give.
        vFirst = TDateTime();
        vLast = TDateTime();
    }
}

void FillMonthDateKeyArr(TAccAgent& vAgent, TKeyArray& vArray) {
    // Cuts the array down to entry 0, which is kept as it is, or creates it; the months start at
    // index 1. A caller can refill the same array without old months piling up.
    vArray.resize(1);
    TDateTime first;
    TDateTime last;
    LookupMinMaxDate(vAgent, first, last);
    if (first == TDateTime() || last == TDateTime()) return;
    const double lastDay = std::floor(static_cast<double>(last));
    // Steps from the first of the month, so the last month is included however early its last line
    // falls. From 20 January to 5 March the steps are 1 January, 1 February and 1 March; starting
    // from 20 January, the third step would be 20 March and March would be lost.
    for (TDateTime day = rtl::StartOfTheMonth(first); static_cast<double>(day) <= lastDay; day = rtl::IncMonth(day)) {
        Word year = 0;
        Word month = 0;
        Word dayOf = 0;
        rtl::DecodeDate(day, year, month, dayOf);
        char name[32];
        // Month and year are padded with zeros and joined by an en dash, for example 03–2024. The
        // dash takes several bytes in UTF-8, which the 32-byte buffer has ample room for.
        std::snprintf(name, sizeof name, "%02u\u2013%04u", static_cast<unsigned>(month), static_cast<unsigned>(year));
        TKeyRec entry;
        entry.Name = name;
        // The day number of the first of the month, from which the month can be found again
        // without parsing the name.
        entry.Tag = static_cast<Integer>(std::floor(static_cast<double>(day)));
        entry.Hit = 1;
        vArray.push_back(entry);
    }
}

// With vBranch 0 the processes of all branches are considered. If there is none, vID is 0 and
// vDate is blank.
void LookupAccLastProc(TAccAgent& vAgent, Integer vAccount, Integer vBranch, Int64& vID, TDateTime& vDate) {
    vID = 0;
    vDate = TDateTime();
    // The latest date, and of one date the process made last.
    lkpQuery(
        lkpTransaction(vAgent),
        std::string("select \"AcpsID\", \"AcpsDate\" from \"AccProcs\" where \"AcpsAccount\" = ?Account") +
            (vBranch != 0 ? " and \"AcpsBranch\" = ?Branch" : "") +
            " order by \"AcpsDate\" desc nulls last, \"AcpsID\" desc limit 1",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
            // "?Branch" is in the text only for a branch other than 0, so it is bound under the
            // same condition.
            if (vBranch != 0) kvFields::WriteAsInteger(Command.Param("Branch"), vBranch);
        },
        [&](TkvcSQLCommand& Command) {
            vID = kvFields::ReadAsInt64(lkpField(Command, "AcpsID"));
            vDate = kvFields::ReadAsDateTime(lkpField(Command, "AcpsDate"));
        });
}

// ---- vouchers

Int64 VouExistsID(TkvcSQLTransaction& vTR, Integer vMuniment, Int64 vRefID) {
    // For callers that are writing in a transaction of their own; the overloads that take an agent
    // use the transaction of its session.
    return vqa::VouExistsID(vTR, vMuniment, vRefID);
}

Int64 VouExistsID(TAccAgent& vAgent, Integer vMuniment, Int64 vRefID) {
    return vqa::VouExistsID(lkpTransaction(vAgent), vMuniment, vRefID);
}

Int64 VouExistsID(TAccAgent& vAgent, Int64 vID) {
    return vqa::VouExistsID(lkpTransaction(vAgent), vID);
}

// An empty UID returns 0 at once instead of matching a voucher stored with an empty one. If
// several vouchers share a UID, the statement sets no order and any one of them may be returned.
Int64 VouExistsID(TAccAgent& vAgent, const std::string& vRefUID) {
    Int64 result = 0;
    if (vRefUID.empty()) return result;
    lkpQuery(
        lkpTransaction(vAgent), "select \"VouID\" from \"Vouchers\" where \"VouRefUID\" = ?UID limit 1",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("UID"), vRefUID); },
        [&](TkvcSQLCommand& Command) { result = kvFields::ReadAsInt64(Command.Fields()->Items(0)); });
    return result;
}

// ---- more balances

std::unique_ptr<TAccBuffer> LookupAccBuffer(TAccAgent& vAgent, Integer vAccount, bool vWithBalance) {
    // Loads in two steps, first the account's data and then, if asked, its sums, each with a
    // statement of its own on the same transaction.
    auto buffer = std::make_unique<TAccBuffer>();
    if (vAccount == 0) return buffer;
    TkvcSQLTransaction& transaction = lkpTransaction(vAgent);
    TvqaGather gather = GatherAccBuffersSQL(vAgent, prmClasses::MakeParams());
    gather.FilterCustom(TSQLText("\"ElmID\" = ") + lkpNum(vAccount));
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(transaction);
    // An unknown account ends here with the empty buffer, and no balance is read for it.
    if (!command->Execute(true) || command->Done()) return buffer;
    buffer->LoadInfo(*command);
    if (!vWithBalance) return buffer;
    TvqaGather balance = GatherAccBalancesSQL(vAgent, prmClasses::MakeParams());
    balance.FilterCustom(TSQLText("\"ItmAccount\" = ") + lkpNum(vAccount));
    std::unique_ptr<TkvcSQLCommand> sums = balance.CreateCommand(transaction);
    // An account without lines keeps the balance the buffer was constructed with, while its other
    // data stays loaded.
    if (sums->Execute(true) && !sums->Done()) buffer->LoadBalance(*sums);
    return buffer;
}

// Sums the lines selected by the parameters into one balance; there is no grouping, so several
// accounts are added together.
TBalance LookupBalance(TAccAgent& vAgent, const TParamsPtr& vParams) {
    TvqaGather gather("VouItems");
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"ItmDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"ItmCredit\"")));
    gather.RegisterJoin("left join \"Vouchers\" on \"VouID\" = \"ItmMaster\"");
    // A null bag is replaced by an empty one, so the code below can use it without testing. No
    // filter then comes from the caller.
    const TParamsPtr params = vParams ? vParams : prmClasses::MakeParams();
    ApplyVouItemsParams(vAgent, params, gather);
    // The lines of the account (a book: of its sub-tree) the bag names.
    IParamItem* account = params->ItemOfName("Account");
    // Account 0 or no account at all leaves the sums open to all accounts that the other
    // parameters allow.
    if (account != nullptr && account->GetAsInteger() != 0) {
        const std::string ids = AccArrayAgg(vAgent, account->GetAsInteger(), 0, 0, 0, 0, false, false);
        gather.FilterCustom(TSQLText("\"ItmAccount\" = any(") + gather.BindIntArray(ReadIntArray(ids, "Account")) + ")");
    }
    TBalance result;
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(lkpTransaction(vAgent));
    if (command->Execute(true) && !command->Done()) result = lkpBalance(*command, "ItmDebit", "ItmCredit");
    return result;
}

TBalance LookupBalance(TAccAgent& vAgent, const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues) {
    return LookupBalance(vAgent, prmClasses::MakeParams(vKeys, vValues));
}

// Calculates the base amounts from the currency amount and the rate of each line, in floating
// point, instead of reading the stored "ItmDebit" and "ItmCredit". A line of 100 at a rate of
// 3.7512 adds 375.12. The result can therefore differ slightly from the stored amounts.
TDoubleBalance LookupAccJurBalance(TAccAgent& vAgent, Integer vAccount, Int64 vJournal) {
    TDoubleBalance result;
    lkpQuery(
        lkpTransaction(vAgent),
        "select sum(\"ItmCurDebit\"*\"ItmEqu\") \"ItmDebit\", sum(\"ItmCurCredit\"*\"ItmEqu\") \"ItmCredit\" "
        "from \"VouItems\" where \"ItmJournal\" = ?Journal and \"ItmAccount\" = ?Account",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInt64(Command.Param("Journal"), vJournal);
            kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
        },
        [&](TkvcSQLCommand& Command) {
            result.Debit = kvFields::ReadAsDouble(lkpField(Command, "ItmDebit"));
            result.Credit = kvFields::ReadAsDouble(lkpField(Command, "ItmCredit"));
        });
    return result;
}

// ---- records

namespace {

// The record of vTable's row whose vKey is vID, read whole; cleared for no
// row, and for 0 without a statement unless vQueryZero.
template <typename TRec>
TRec lkpRecord(TAccAgent& vAgent, const char* vTable, const char* vKey, Int64 vID, bool vQueryZero) {
    TRec result;
    // vQueryZero tells the tables in which a row with key 0 should be looked for from those in
    // which 0 means "none". Memberships and processes pass true; payments and operation payments
    // pass false.
    if (vID == 0 && !vQueryZero) return result;
    lkpQuery(
        lkpTransaction(vAgent),
        std::string("select * from \"") + vTable + "\" where \"" + vKey + "\" = ?ID limit 1",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("ID"), vID); },
        [&](TkvcSQLCommand& Command) { result = TRec::Create(Command); });
    return result;
}

} // namespace

TAccInfo LookupAccInfo(TAccAgent& vAgent, Integer vAccount) {
    TAccInfo result;
    if (vAccount == 0) return result;
    lkpQuery(
        lkpTransaction(vAgent),
        "select \"ElmIsBook\", \"ElmParent\", \"ElmName\", \"ElmCode\", \"ElmDepartment\", \"AccFinal\", "
        "\"AccDealer\", \"AccType\", \"AccIsFinal\", \"AccIsContact\", \"AccIsDealer\", \"AccRegion\", "
        "\"AccUseSubAccount\", \"AccSubAccounts\", \"AccSbaGroup\", \"AccCurID\", \"AccBrnID\" from \"Accounts\" "
        "where \"ElmID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vAccount); },
        [&](TkvcSQLCommand& Command) {
            // Short readers for the three kinds of column, bound to the current row.
            const auto integer = [&](const char* Name) { return kvFields::ReadAsInteger(lkpField(Command, Name)); };
            const auto flag = [&](const char* Name) { return kvFields::ReadAsBoolean(lkpField(Command, Name)); };
            const auto text = [&](const char* Name) { return kvFields::ReadAsString(lkpField(Command, Name)); };
            // Set only when a row was found, so an ID that does not equal the account asked for
            // means that the account is unknown. It is taken from the argument because the
            // statement does not select "ElmID".
            result.ID = vAccount;
            result.IsBook = flag("ElmIsBook");
            result.Parent = integer("ElmParent");
            result.Name = text("ElmName");
            result.Code = text("ElmCode");
            result.Department = integer("ElmDepartment");
            result.AccFinal = integer("AccFinal");
            result.AccDealer = integer("AccDealer");
            result.AccType = integer("AccType");
            result.AccIsFinal = flag("AccIsFinal");
            result.AccIsContact = flag("AccIsContact");
            result.AccIsDealer = flag("AccIsDealer");
            result.AccRegion = integer("AccRegion");
            result.AccUseSubAccount = flag("AccUseSubAccount");
            result.AccSubAccounts = flag("AccSubAccounts");
            result.AccSbaGroup = integer("AccSbaGroup");
            result.AccCurID = integer("AccCurID");
            result.AccBrnID = integer("AccBrnID");
        });
    return result;
}

std::string LookupName(TAccAgent& vAgent, Integer vAccount) {
    return vAgent.LookupName("Accounts", "ElmID", "ElmName", vAccount);
}

TAccMembershipsRec LookupAccMembership(TAccAgent& vAgent, Int64 vID) {
    return lkpRecord<TAccMembershipsRec>(vAgent, "AccMemberships", "AcmpID", vID, true);
}

// An account may have several memberships; the one with the highest "AcmpID" is used. Without a
// membership the record stays in its initial state.
TAccPointData LookupAccPointData(TAccAgent& vAgent, Integer vAccount) {
    TAccPointData result;
    lkpQuery(
        lkpTransaction(vAgent),
        "select \"AcmpID\", \"AcmpAccount\", \"MshpID\", \"MshpName\", \"MshpCode\", \"MshpPointDebit\", "
        "\"MshpPointCredit\", \"PntdDebit\", \"PntdCredit\" from \"viewAccPointData\" where \"AcmpAccount\" = ?ID "
        "order by \"AcmpID\" desc limit 1",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vAccount); },
        [&](TkvcSQLCommand& Command) {
            result.AcmpID = kvFields::ReadAsInteger(lkpField(Command, "AcmpID"));
            result.AcmpAccount = kvFields::ReadAsInteger(lkpField(Command, "AcmpAccount"));
            result.MshpID = kvFields::ReadAsInteger(lkpField(Command, "MshpID"));
            result.MshpName = kvFields::ReadAsString(lkpField(Command, "MshpName"));
            result.MshpCode = kvFields::ReadAsString(lkpField(Command, "MshpCode"));
            result.MshpPointDebit = lkpMoney(Command, "MshpPointDebit");
            result.MshpPointCredit = lkpMoney(Command, "MshpPointCredit");
            result.PntdDebit = lkpMoney(Command, "PntdDebit");
            result.PntdCredit = lkpMoney(Command, "PntdCredit");
        });
    return result;
}

TAccProcsRec LookupAccProc(TAccAgent& vAgent, Int64 vID) {
    return lkpRecord<TAccProcsRec>(vAgent, "AccProcs", "AcpsID", vID, true);
}

// The cycle with the highest id counts as the current one; its dates are not compared with today.
TManagedParams LookupAccyCurrent(TAccAgent& vAgent) {
    return prmDB::LookupRowEx(lkpTransaction(vAgent),
                              TSQLText("select * from \"AccCycles\" order by \"AccyID\" desc limit 1"));
}

Integer LookupAcopDefAcc(TAccAgent& vAgent, Integer vID) {
    Integer result = 0;
    lkpQuery(
        lkpTransaction(vAgent), "select \"AcopDefAcc\" from \"AccOperations\" where \"AcopID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vID); },
        [&](TkvcSQLCommand& Command) { result = kvFields::ReadAsInteger(Command.Fields()->Items(0)); });
    return result;
}

// Returns the default account of an operation with name and code. Hit is 1 only if the operation
// exists and its account is found in "Elements"; in an inner join the "AcopID" condition in the on
// clause works like a where.
TKeyRec LookupAcopDefAccRec(TAccAgent& vAgent, Integer vID) {
    TKeyRec result;
    lkpQuery(
        lkpTransaction(vAgent),
        "select \"ElmID\", \"ElmName\", \"ElmCode\" from \"Elements\" inner join \"AccOperations\" on "
        "\"AcopDefAcc\" = \"ElmID\" and \"AcopID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("ID"), vID); },
        [&](TkvcSQLCommand& Command) {
            result.Tag = kvFields::ReadAsInteger(lkpField(Command, "ElmID"));
            result.Name = kvFields::ReadAsString(lkpField(Command, "ElmName"));
            result.Code = kvFields::ReadAsString(lkpField(Command, "ElmCode"));
            result.Hit = 1;
        });
    return result;
}

bool LookupAcopIsBook(TAccAgent& vAgent, Integer vID) {
    return lkpColumn<bool>(vAgent, "AcopIsBook", "AccOperations", "AcopID", vID, false, kvFields::ReadAsBoolean);
}

TAcopPaymentsRec LookupAcopPayments(TAccAgent& vAgent, Int64 vID) {
    return lkpRecord<TAcopPaymentsRec>(vAgent, "AcopPayments", "AppyID", vID, false);
}

TPaymentsRec LookupPayment(TAccAgent& vAgent, Int64 vID) {
    return lkpRecord<TPaymentsRec>(vAgent, "Payments", "PayID", vID, false);
}

// Builds a text with one entry per payment kind, in the order of the kind ids, such as "Cash [
// 12.5 ]", with a carriage return between entries. The amounts are written with invariant
// settings, so they look the same under each locale.
std::string LookupJurPayments(TAccAgent& vAgent, Int64 vJournal, Integer vAccount) {
    std::string result;
    if (vJournal == 0) return result;
    // Payments are summed per kind before the name is joined. The left join keeps the sum of a
    // kind that has no row in "Muniments".
    std::string sql = "with \"PayCTE\" as (\r\n"
                      "  select \"PayMuniment\", sum(\"PayValue\") \"PayValue\"\r\n"
                      "  from \"Payments\"\r\n"
                      "  where (\"PayJournal\" = ?Journal)\r\n";
    // A payment counts if the account is on either side of it. "?Account" stands twice in the text
    // and is given its value once, by name.
    if (vAccount != 0) sql += "  and (\"PayAccount\" = ?Account or \"PayAccMove\" = ?Account)\r\n";
    sql += "  group by \"PayMuniment\"\r\n"
           ")\r\n"
           "select \"MunName\", \"PayValue\"\r\n"
           "from \"PayCTE\"\r\n"
           "left join \"Muniments\" on \"MunID\" = \"PayMuniment\"\r\n"
           "order by \"PayMuniment\"";
    lkpQuery(
        lkpTransaction(vAgent), sql,
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInt64(Command.Param("Journal"), vJournal);
            if (vAccount != 0) kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
        },
        [&](TkvcSQLCommand& Command) {
            // The separator goes in front of each entry but the first, so the text does not end
            // with one.
            if (!result.empty()) result += '\r';
            result += kvFields::ReadAsString(lkpField(Command, "MunName")) + " [ " +
                      rtl::CurrToStr(lkpMoney(Command, "PayValue"), rtl::InvariantFormatSettings()) + " ]";
        });
    return result;
}

// The kind name is that of the journal's kind, not one taken from the voucher. Both joins are
// inner, so a voucher whose journal or kind row is missing gives the same cleared record as an
// unknown id.
TVoucherItem LookupVouInfo(TAccAgent& vAgent, Int64 vID) {
    TVoucherItem result;
    if (vID == 0) return result;
    lkpQuery(
        lkpTransaction(vAgent),
        "select \"Vouchers\".*, \"Journals\".*, \"MunName\" from \"Vouchers\" "
        "inner join \"Journals\" on \"JurID\" = \"VouJournal\" "
        "inner join \"Muniments\" on \"MunID\" = \"JurMuniment\" where \"VouID\" = ?ID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("ID"), vID); },
        [&](TkvcSQLCommand& Command) {
            // Readers by column name. The two tables are selected whole, and their prefixes "Vou"
            // and "Jur" keep the names apart.
            const auto text = [&](const char* Name) { return kvFields::ReadAsString(lkpField(Command, Name)); };
            const auto date = [&](const char* Name) { return kvFields::ReadAsDateTime(lkpField(Command, Name)); };
            result.JurID = kvFields::ReadAsInt64(lkpField(Command, "JurID"));
            result.JurMuniment = kvFields::ReadAsInteger(lkpField(Command, "JurMuniment"));
            result.JurMunNumber = text("JurMunNumber");
            result.JurRefID = kvFields::ReadAsInt64(lkpField(Command, "JurRefID"));
            result.JurDate = date("JurDate");
            result.VouMunNumber = text("VouMunNumber");
            result.VouAccount = kvFields::ReadAsInteger(lkpField(Command, "VouAccount"));
            result.VouBranch = kvFields::ReadAsInteger(lkpField(Command, "VouBranch"));
            result.VouDate = date("VouDate");
            result.VouNote = text("VouNote");
            result.VouRefID = kvFields::ReadAsInt64(lkpField(Command, "VouRefID"));
            result.VouCreateDate = date("VouCreateDate");
            result.VouIsHold = kvFields::ReadAsBoolean(lkpField(Command, "VouIsHold"));
            result.VouDoc = text("VouDoc");
            result.MunName = text("MunName");
        });
    return result;
}

// ---- document kinds

namespace {

// Returns null for an id of 0, for an agent without a session, and for a kind of another class;
// unlike the queries above it does not raise when the session is missing. The cast accepts derived
// classes too.
template <typename TKind> TKind* lkpFindKind(TAccAgent& vAgent, Integer vID) {
    if (vID == 0 || vAgent.Session() == nullptr) return nullptr;
    return dynamic_cast<TKind*>(vAgent.Session()->Muniments().GetMunItem(vID));
}

} // namespace

// Finds the general voucher and the kinds derived from it, such as opening, closing, cash and
// installment vouchers. A TAcopVouchersMuniment gives null, since it derives from TvqaDscMuniment
// directly.
TVoucherMuniment* FindVouMuniment(TAccAgent& vAgent, Integer vID) {
    return lkpFindKind<TVoucherMuniment>(vAgent, vID);
}

TInstallmentMuniment* FindInstMuniment(TAccAgent& vAgent, Integer vID) {
    return lkpFindKind<TInstallmentMuniment>(vAgent, vID);
}

// Finds debit, credit and repeal payments, which derive from TPaymentMuniment. Account,
// installment and operation payments have other bases and give null.
TPaymentMuniment* FindPayMuniment(TAccAgent& vAgent, Integer vID) {
    return lkpFindKind<TPaymentMuniment>(vAgent, vID);
}

// Matches only exchanges written as vouchers; TCurExchangeMuniment is a sibling class, so its
// kinds give null.
TVouCurExchangeMuniment* FindCexMuniment(TAccAgent& vAgent, Integer vID) {
    return lkpFindKind<TVouCurExchangeMuniment>(vAgent, vID);
}

} // namespace vqaClasses

// ---- balance caches

void TAccBalanceCache::LoadBalance(Integer vID) {
    // The same account is not read again, so lines posted in the meantime do not show until
    // Refresh is called.
    if (vID == ID) return;
    // Refresh takes the account from this field, so it must be set before the call.
    ID = vID;
    Refresh();
}

void TAccBalanceCache::Refresh() {
    // With no account the balance is cleared without asking for the current agent, so this also
    // works when none is open.
    if (ID == 0) {
        Balance = TBalance();
        return;
    }
    const std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBalance(vqaClasses::CurrentAccAgent(), ID);
    Balance = buffer->Balance();
}

// Keeps to the same rules as TAccBalanceCache::LoadBalance; the difference lies in where Refresh
// reads.
void TActBalanceCache::LoadBalance(Integer vID) {
    if (vID == ID) return;
    ID = vID;
    Refresh();
}

void TActBalanceCache::Refresh() {
    // Takes the stored totals of "AccTotals" and not the sum of the lines, which makes it the
    // cheaper of the two caches for accounts with many lines.
    Balance = ID == 0 ? TBalance() : vqaClasses::LookupAccTotalBalance(vqaClasses::CurrentAccAgent(), ID);
}
