// Part of the unit stcClasses: the bill-line filters, the balance query and
// the selections of materials and warehouses.
//
// Numbers written into the statements are the program's own integers
// (prmSQL::SQLNumber) and dates its own literals; every text of a bag and
// every list of ids goes in as a bound parameter of the gather.

#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <charconv>
#include <cmath>

namespace {

using stcClasses::TParamsPtr;

// ---- reading a bag without adding to it

IParamItem* stbItem(const TParamsPtr& vParams, std::string_view vName) {
    // A null bag reads like one without the item, so the readers below and their callers can pass
    // a bag on without checking it first.
    return vParams ? vParams->ItemOfName(vName) : nullptr;
}

// 0 comes back both for a missing item and for an item that holds 0. The filters below read it as
// "not set", so a bag can't ask for the value 0 through this reader.
Integer stbInt(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = stbItem(vParams, vName);
    return item != nullptr ? item->GetAsInteger() : 0;
}

bool stbBool(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = stbItem(vParams, vName);
    return item != nullptr && item->GetAsBoolean();
}

std::string stbStr(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = stbItem(vParams, vName);
    return item != nullptr ? item->GetAsString() : std::string();
}

// A missing date comes back as a default TDateTime. The callers test its Value against 0 to tell
// whether that end of the period is open.
TDateTime stbDate(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = stbItem(vParams, vName);
    return item != nullptr ? item->GetAsDateTime() : TDateTime();
}

// The filter list of "FilterData" when it holds items; nullptr otherwise.
const TCustomSQLFilters* stbFilterList(const TParamsPtr& vParams) {
    IParamItem* item = stbItem(vParams, "FilterData");
    // The cast gives nullptr for an item that holds another kind of object. An empty list also
    // counts as none, so that stbApplyLines falls back to the plain keys. The pointer is only
    // borrowed from the bag's item, so it must not outlive it.
    auto* filters = item != nullptr ? dynamic_cast<TCustomSQLFilters*>(item->GetAsObject()) : nullptr;
    return filters != nullptr && filters->Count() > 0 ? filters : nullptr;
}

TSQLText stbNum(Int64 vValue) {
    return prmSQL::SQLNumber(vValue);
}

// A like pattern matching texts that contain vText as it stands.
std::string stbContains(const std::string& vText) {
    std::string pattern = "%";
    for (const char c : vText) {
        // The backslash has to be escaped as well as the two wildcards, being the escape sign of
        // like itself. The text 50%_a becomes %50\%\_a%, which finds only texts that hold those
        // five characters in that order.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// A whole number above 0, or 0 for anything else.
Int64 stbWholeNumber(std::string_view vText) {
    const std::string text = rtl::Trim(vText);
    Int64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first sign it can't read, so the end has to be compared too: " 42 "
    // gives 42, while "12a", "-5", "" and a number too large for 64 bits give 0. Callers take 0 as
    // "no limit given".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

TvqeSession& stbSession(TstcAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("The stock agent has no session");
    return *session;
}

TkvcSQLTransaction& stbTransaction(TstcAgent& vAgent) {
    return vAgent.SessionTransaction();
}

// 0 means that no department restriction applies: nobody is logged in, the user is an
// administrator, or the user has no departments set. Callers use the value only to decide whether
// to filter; the condition itself comes from the agent's FilterDepartments.
Integer stbDepartments(TstcAgent& vAgent) {
    const TUserItem* user = stbSession(vAgent).LoginUser();
    return user != nullptr && !user->IsAdmin ? user->GetDepartments() : 0;
}

// The one text value of a gathered select; "" for no row or null.
std::string stbScalarText(TstcAgent& vAgent, const TvqaGather& vGather) {
    std::unique_ptr<TkvcSQLCommand> command = vGather.CreateCommand(stbTransaction(vAgent));
    // An array_agg over no rows still returns one row, holding null. The selections below
    // therefore usually reach the read in the next step with nothing found, get "" from it and
    // turn that into "{-1}".
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// "<column> = any(cast(?p as integer[]))" of an array text; nothing for "".
void stbAnyOf(TvqaGather& vGather, const char* vColumn, const std::string& vText, const char* vWhat) {
    // Blank text adds no condition at all, so it lets through whatever the column holds. This is
    // why selections such as MatArrayAgg and WhrArrayAgg return "{-1}" when they find nothing: a
    // blank result would widen the query instead of emptying it.
    if (rtl::Trim(vText).empty()) return;
    vGather.FilterCustom("\"" + TSQLText::Trusted(vColumn) + "\" = any(" +
                         vGather.BindIntArray(vqaClasses::ReadIntArray(vText, vWhat)) + ")");
}

// ---- the line filters

// The journal and session columns some filters read, which "viewBills"
// does not carry.
// The journal and session columns the user, lock and number filters read,
// unless the statement has them already: the bill view carries them, and a
// second join of either table would make its columns ambiguous.
void stbJoinJournals(TvqaGather& vGather) {
    // The check runs over the text of the joins registered so far, so a second call on the same
    // gather adds nothing. Both joins hang on bill columns, BilJournal and BilSession, so the
    // statement must already bring in the bills.
    const std::string joins = vGather.Joins.str();
    const auto joined = [&joins](const char* vTable) { return joins.find(vTable) != std::string::npos; };
    if (joined("\"viewBillsEX\"")) return;
    if (!joined("\"Journals\"")) vGather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"BilJournal\"");
    if (!joined("\"Sessions\"")) vGather.RegisterJoin("left join \"Sessions\" on \"SesID\" = \"BilSession\"");
}

// "=" value, -1024 not null, -2048 null, 0 nothing.
void stbData(TvqaGather& vGather, const char* vColumn, Integer vValue) {
    const TSQLText column = "\"" + TSQLText::Trusted(vColumn) + "\"";
    if (vValue == 0) return;
    if (vValue == -1024)
        vGather.FilterCustom(column + " is not null");
    else if (vValue == -2048)
        vGather.FilterCustom(column + " is null");
    else
        vGather.FilterCustom(column + " = " + stbNum(vValue));
}

void stbApplyPlainKeys(TstcAgent& /*vAgent*/, const TParamsPtr& vParams, TvqaGather& vGather) {
    // The three lists are read first because they are needed twice: as conditions here, and
    // further down to decide whether the single branch, warehouse and sub-account keys still
    // count.
    const std::string branches = stbStr(vParams, "BranchesArr");
    const std::string subAccounts = stbStr(vParams, "SubAccountsArr");
    const std::string warehouses = stbStr(vParams, "WarehousesArr");
    stbAnyOf(vGather, "BtmBranch", branches, "BranchesArr");
    stbAnyOf(vGather, "BtmSubAccount", subAccounts, "SubAccountsArr");
    stbAnyOf(vGather, "BtmWarehouse", warehouses, "WarehousesArr");
    const Integer user = stbInt(vParams, "User");
    const std::string number = stbStr(vParams, "Number");
    // The session and journal columns used by the next two conditions exist only after this join.
    // It is left out when neither filter is set, which spares the statement two tables.
    if (user != 0 || !number.empty()) stbJoinJournals(vGather);
    stbData(vGather, "SesUser", user);
    if (!number.empty())
        vGather.FilterCustom(TSQLText("\"JurMunNumber\"::text like ") + vGather.BindText(stbContains(number)));
    // The text is one id or a range with either end open: "120" gives = 120, "100-200" gives
    // between 100 and 200, "100-" gives >= 100 and "-200" gives <= 200. The first dash splits it,
    // and a side that isn't a whole number above 0 counts as open.
    if (const std::string ids = rtl::Trim(stbStr(vParams, "BilID")); !ids.empty()) {
        const size_t dash = ids.find('-');
        const Int64 from = stbWholeNumber(dash == std::string::npos ? ids : ids.substr(0, dash));
        const Int64 to = dash == std::string::npos ? from : stbWholeNumber(ids.substr(dash + 1));
        if (dash == std::string::npos) {
            if (from != 0) vGather.FilterCustom(TSQLText("\"BilID\" = ") + stbNum(from));
        } else if (from != 0 && to != 0) {
            vGather.FilterCustom(TSQLText("\"BilID\" between ") + stbNum(from) + " and " + stbNum(to));
        } else if (from != 0) {
            vGather.FilterCustom(TSQLText("\"BilID\" >= ") + stbNum(from));
        } else if (to != 0) {
            vGather.FilterCustom(TSQLText("\"BilID\" <= ") + stbNum(to));
        }
    }
    stbData(vGather, "BilAccDealer", stbInt(vParams, "BilAccDealer"));
    if (const std::string note = stbStr(vParams, "BilNote"); !note.empty())
        vGather.FilterCustom(TSQLText("\"BilNote\" like ") + vGather.BindText(stbContains(note)));
    if (const std::string doc = stbStr(vParams, "Doc"); !doc.empty())
        vGather.FilterCustom(TSQLText("\"BilDoc\" like ") + vGather.BindText(stbContains(doc)));
    // A list wins over its single key. With WarehousesArr "{3,4}" and BtmWarehouse 7 only the list
    // filters; applying both would ask for a warehouse that is 7 and also 3 or 4, and find no
    // line.
    if (rtl::Trim(branches).empty()) stbData(vGather, "BtmBranch", stbInt(vParams, "Branch"));
    if (rtl::Trim(warehouses).empty()) stbData(vGather, "BtmWarehouse", stbInt(vParams, "BtmWarehouse"));
    if (rtl::Trim(subAccounts).empty()) stbData(vGather, "BtmSubAccount", stbInt(vParams, "SubAccount"));
    stbData(vGather, "BtmCategory", stbInt(vParams, "BtmCategory"));
    stbData(vGather, "BtmVariety", stbInt(vParams, "BtmVariety"));
    stbData(vGather, "BtmBatch", stbInt(vParams, "BtmBatch"));
    if (const std::string note = stbStr(vParams, "BtmNote"); !note.empty())
        vGather.FilterCustom(TSQLText("\"BtmNote\" like ") + vGather.BindText(stbContains(note)));
    stbData(vGather, "BtmCur", stbInt(vParams, "Cur"));
    const TDateTime from = stbDate(vParams, "FromDate");
    const TDateTime to = stbDate(vParams, "ToDate");
    const bool hasFrom = from.Value != 0;
    // An end date at or past UniDates::FinalDate stands for "no end", just as a missing one does,
    // so it adds no upper limit.
    const bool hasTo = to.Value != 0 && to.Value < UniDates::FinalDate.Value;
    if (hasFrom && hasTo)
        vGather.FilterCustom(TSQLText("\"BtmDate\" between ") + prmSQL::DateToSqlDate(from) + " and " +
                             prmSQL::DateToSqlDate(to));
    else if (hasFrom)
        vGather.FilterCustom(TSQLText("\"BtmDate\" >= ") + prmSQL::DateToSqlDate(from));
    else if (hasTo)
        vGather.FilterCustom(TSQLText("\"BtmDate\" <= ") + prmSQL::DateToSqlDate(to));
    if (std::string kinds = rtl::Trim(stbStr(vParams, "Muniments")); !kinds.empty()) {
        // The kinds may come as a bare list or as an array text: "1,2" is wrapped into "{1,2}",
        // the form the other lists have, while "{1,2}" stays as it is.
        if (kinds.front() != '{') kinds = "{" + kinds + "}";
        stbAnyOf(vGather, "BtmMuniment", kinds, "Muniments");
    }
}

void stbApplyFilterList(const TCustomSQLFilters& vFilters, TvqaGather& vGather) {
    struct TstbFilterColumn {
        const char* Name;
        const char* Column;
    };
    // Pairs a filter's name in the list with the line, bill or session column it works on. Two
    // names may share a column, as Date and Cycle do. These are applied ahead of the from-to
    // range, the second table after it.
    static const TstbFilterColumn before[] = {{"User", "SesUser"},
                                              {"JurLocked", "JurIsLocked"},
                                              {"MunNumber", "JurMunNumber"},
                                              {"Date", "BtmDate"},
                                              {"Cycle", "BtmDate"}};
    // Department stands here twice on purpose of the lookup: the same filter is applied once to
    // the account column and once to the material column. Turning the table into a map keyed by
    // name would lose one of them.
    static const TstbFilterColumn after[] = {
        {"MunGroup", "BtmMuniment"}, {"Muniment", "BtmMuniment"}, {"SubAccount", "BtmSubAccount"},
        {"Branch", "BtmBranch"},     {"Currency", "BtmCur"},      {"Batch", "BtmBatch"},
        {"Warehouse", "BtmWarehouse"}, {"Category", "BtmCategory"}, {"Variety", "BtmVariety"},
        {"Department", "BtmAccount"}, {"Department", "BtmElement"}, {"Dealer", "BilAccDealer"},
        {"IDs", "BilID"},            {"BilNote", "BilNote"},      {"BilDoc", "BilDoc"},
        {"BtmNote", "BtmNote"}};
    // Only these three filters read session or journal columns, so only they call for the extra
    // joins. A new entry on a Ses or Jur column has to be added to this test as well.
    if (vFilters.Find("User") != nullptr || vFilters.Find("JurLocked") != nullptr ||
        vFilters.Find("MunNumber") != nullptr)
        stbJoinJournals(vGather);
    for (const TstbFilterColumn& item : before)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
    vFilters.FilterFromToDate(vGather, TSQLName("BtmDate"), "FromDate", "ToDate", false);
    for (const TstbFilterColumn& item : after)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
}

void stbApplyLines(TstcAgent& vAgent, const TParamsPtr& vParams, const TCustomSQLFilters* vFilters,
                   TvqaGather& vGather) {
    // The filter list and the plain keys are alternatives: once the list holds an item, the keys
    // read by stbApplyPlainKeys are ignored. What follows below is read from the bag in either
    // case.
    if (vFilters != nullptr && vFilters->Count() > 0)
        stbApplyFilterList(*vFilters, vGather);
    else
        stbApplyPlainKeys(vAgent, vParams, vGather);
    // The user's own restriction on voucher kinds is added whatever the bag or the filter list
    // asks for. It needs a session, and stbSession throws when the agent has none.
    stbSession(vAgent).FilterUserMuniments("BtmMuniment", vGather);
    // Both group joins can stand in one statement, so each has its own alias, agr for accounts and
    // mgr for materials.
    vqeSessions::InnerJoinElmGroup(vGather, stbInt(vParams, "AccGroup"), "BtmAccount", "agr");
    vqeSessions::InnerJoinElmGroup(vGather, stbInt(vParams, "MatGroup"), "BtmElement", "mgr");
    stbAnyOf(vGather, "BtmElement", stbStr(vParams, "MaterialsArr"), "MaterialsArr");
    stbAnyOf(vGather, "BtmAccount", stcClasses::BtmAccAgg(vParams), "accounts");
    // Read as a 64-bit number straight from the item. stbInt would go through Integer and could
    // not carry a larger journal id.
    if (IParamItem* journal = stbItem(vParams, "JurID"); journal != nullptr && journal->GetAsInt64() != 0)
        vGather.FilterCustom(TSQLText("\"BilJournal\" = ") + stbNum(journal->GetAsInt64()));
    stbAnyOf(vGather, "BtmAccount", stbStr(vParams, "DscAccFilter"), "DscAccFilter");
    stbAnyOf(vGather, "BtmElement", stbStr(vParams, "DscMatFilter"), "DscMatFilter");
    // Bill ids are bound as a bigint array, which is why this doesn't go through stbAnyOf with its
    // integer array.
    if (const std::string bills = stbStr(vParams, "DscBilFilter"); !rtl::Trim(bills).empty())
        vGather.FilterCustom(TSQLText("\"BtmMaster\" = any(") +
                             vGather.BindBigintArray(vqaClasses::ReadIntArray(bills, "DscBilFilter")) + ")");
    // A line is known by its bill and its number within the bill. fnJoinMasterNumber folds the two
    // into one bigint, so the ids in DscBtmFilter must have been built by the same rule to match.
    if (const std::string lines = stbStr(vParams, "DscBtmFilter"); !rtl::Trim(lines).empty())
        vGather.FilterCustom(TSQLText("fnJoinMasterNumber(\"BtmMaster\", \"BtmNumber\") = any(") +
                             vGather.BindBigintArray(vqaClasses::ReadIntArray(lines, "DscBtmFilter")) + ")");
    if (stbBool(vParams, "IgnoreAuto")) vGather.FilterCustom("\"BtmIsAuto\" = false");
}

// The filter list of an object text; a text that does not read leaves it empty.
void stbReadFilters(TCustomSQLFilters& vFilters, const std::string& vText) {
    if (rtl::Trim(vText).empty()) return;
    try {
        vFilters.SetAsString(vText);
    } catch (const Exception&) {
        // SetAsString may have read some items before it failed. Clearing them keeps half a list
        // from filtering; the caller then sees a count of 0 and goes on with the plain keys.
        vFilters.Clear();
    }
}

// The sums of a pair of line quantities (numeric(18,4)), over the lines vWhen
// holds when given. They are summed as whole ten-thousandths (exact: the
// scaled quantity is a whole number well inside 64 bits), and the lines
// outside vWhen are left out rather than added as zeros: a group's running
// exact-decimal sums are several times larger on the server, and with a sum
// per pair for every material the grouping spilled to disk.
void stbSumPair(TvqaGather& vGather, const char* vDebit, const char* vCredit, const TSQLText& vWhen) {
    // For the quantities 1.5 and 2.25 the server adds 15000 and 22500 as whole numbers, and 37500
    // * 0.0001 gives 3.75. PostgreSQL sums int8 into numeric, so the total itself is not bound to
    // 64 bits.
    const auto sum = [&](const char* vColumn, const char* vName) {
        const TSQLText scaled = "sum((\"" + TSQLText::Trusted(vColumn) + "\" * 10000)::int8)";
        const TSQLText name = " \"" + TSQLText::Trusted(vName) + "\"";
        // A filtered sum is null for a material that has no line within vWhen, hence the coalesce
        // to 0. Without a condition that case can't arise, since a group exists only through its
        // lines.
        if (vWhen.str().empty())
            vGather.RegisterField(TSQLName(scaled + " * 0.0001" + name));
        else
            vGather.RegisterField(TSQLName("coalesce(" + scaled + " filter (where " + vWhen + ") * 0.0001, 0)" + name));
    };
    // vDebit and vCredit are just the names of the result columns. The quantities summed are
    // BtmDebit and BtmCredit whichever pair is asked for.
    sum("BtmDebit", vDebit);
    sum("BtmCredit", vCredit);
}

// Stands in for stbSumPair when that side of the period is open, so that the result has the same
// columns whichever dates are given and can be read by name.
void stbZeroPair(TvqaGather& vGather, const char* vDebit, const char* vCredit) {
    vGather.RegisterField(TSQLName("sum(0) \"" + TSQLText::Trusted(vDebit) + "\""));
    vGather.RegisterField(TSQLName("sum(0) \"" + TSQLText::Trusted(vCredit) + "\""));
}

// The recursive material tree of the stored lines, and the same of categories.
TSQLText stbMatCTE(Integer vMaterial) {
    // The start row is the material itself, so a material without children gives just its own id.
    // Category and department are carried along because MatArrayAgg selects from this tree in
    // place of the view and filters on both columns. The parent links must not form a loop: union
    // all doesn't stop at a row it has met before.
    return "\r\"MatCTE\" as\r    (\r      select \"ElmID\", \"ElmCategory\", \"ElmDepartment\" from "
           "\"viewMatElements\" where \"ElmID\" = " +
           stbNum(vMaterial) +
           "\r      union all\r      select vv.\"ElmID\", vv.\"ElmCategory\", vv.\"ElmDepartment\" from "
           "\"viewMatElements\" vv\r      join \"MatCTE\" tt  on vv.\"ElmParent\" = tt.\"ElmID\"\r    )";
}

TSQLText stbCatCTE(Integer vCategory) {
    // The tree's column is called CID so that ElmID and ElmParent in the recursive part can mean
    // only the columns of Categories.
    return "\r\"CatCTE\" (\"CID\") as\r    (\r      select \"ElmID\" from \"Categories\" where \"ElmID\" = " +
           stbNum(vCategory) +
           "\r      union all\r      select \"ElmID\" from \"Categories\" join \"CatCTE\"  on \"ElmParent\" = "
           "\"CID\"\r    )";
}

TSQLText stbMatTree(Integer vMaterial) {
    // Carries ids only. InnerSelectMaterials joins the view back to them when it needs the other
    // columns.
    return "\r\"MatTree\" (\"MID\") as\r    (\r      select \"ElmID\" from \"viewMatElements\" where \"ElmID\" = " +
           stbNum(vMaterial) +
           "\r      union all\r      select \"ElmID\" from \"viewMatElements\" join \"MatTree\"  on \"ElmParent\" "
           "= \"MID\"\r    )";
}

bool stbMatIsBook(TstcAgent& vAgent, Integer vMaterial) {
    std::unique_ptr<TkvcSQLCommand> command = stbTransaction(vAgent).CreateCommand(
        "select \"ElmIsBook\"\rfrom \"viewMatElements\"\rwhere \"ElmID\" = " + stbNum(vMaterial).str());
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Fields()->Items(0));
}

// The ids of a select's first column; ids outside the array skipped.
void stbMarkKeys(TkvcSQLCommand& vCommand, TKeyArray& vKeys) {
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next()) {
        const Int64 id = kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
        // The index in vKeys is the id itself, so the array must have been sized by InitKeyArray
        // beforehand. The test for a negative id has to come before the cast, which would turn -1
        // into a huge index.
        if (id >= 0 && id < static_cast<Int64>(vKeys.size())) vKeys[static_cast<size_t>(id)].Hit = 1;
    }
}

} // namespace

namespace stcClasses {

TstcAgent& CurrentStcAgent() {
    TstcAgent* agent = stcAgent();
    if (agent == nullptr) throw EprmException("No stock agent is open");
    return *agent;
}

// Unlike CurrentStcAgent this doesn't throw when there is no agent or session; it returns 0. A
// caller can't tell that case from an administrator or a user without departments.
Integer UserDepartmentGroup() {
    TstcAgent* agent = stcAgent();
    return agent != nullptr && agent->Session() != nullptr ? stbDepartments(*agent) : 0;
}

// ---- bill-line filters

void ApplyBilItemsParams(TvqaGather& vGather, const TParamsPtr& vParams) {
    // A null bag leaves the gather untouched and needs no open agent. An empty bag does not: it
    // still gets the user's voucher-kind filter from stbApplyLines.
    if (!vParams) return;
    stbApplyLines(CurrentStcAgent(), vParams, stbFilterList(vParams), vGather);
}

TvqaGather ApplyBilItemsParams(const TParamsPtr& vParams) {
    TvqaGather gather;
    ApplyBilItemsParams(gather, vParams);
    return gather;
}

std::string BtmAccAgg(const TParamsPtr& vParams) {
    if (!vParams) return {};
    // Without an account key nothing restricts the accounts, and no
    // accounting agent is needed to say so.
    bool anyKey = false;
    for (const char* key : {"Account", "AccRegion", "AccGroup", "AccDealer", "Department"})
        anyKey = anyKey || stbInt(vParams, key) != 0;
    // The shortcut holds only when no key is set. With a key, the call goes on to AccArrayAgg even
    // without an agent, because returning "" here would make stbAnyOf drop the account restriction
    // without a word.
    if (!anyKey && vqaClasses::AccAgent() == nullptr) return {};
    // The key set below goes into a copy, so the caller's bag doesn't come back with
    // IgnoreDepartments switched on.
    TParamsPtr copy = prmClasses::MakeParams();
    copy->Merge(vParams.get());
    copy->GetParam("IgnoreDepartments")->SetAsBoolean(true);
    return vqaClasses::AccArrayAgg(copy);
}

// ---- the balance query

TvqaGather GatherMatBalancesSQL(const TParamsPtr& vParams) {
    TstcAgent& agent = CurrentStcAgent();
    TParamsPtr copy = prmClasses::MakeParams();
    if (vParams) copy->Merge(vParams.get());
    // The dates are blanked in the copy so that stbApplyPlainKeys adds no date condition. Such a
    // condition would remove the lines before and after the period, and these are needed for the
    // Prior and After sums. The real period is read from vParams below.
    copy->GetParam("FromDate")->SetAsDateTime(TDateTime());
    copy->GetParam("ToDate")->SetAsDateTime(TDateTime());

    auto filters = rtl::New<TCustomSQLFilters>();
    TDateTime from;
    TDateTime to;
    if (vParams) {
        stbReadFilters(*filters, stbStr(vParams, "Filters"));
        if (filters->Count() > 0) {
            from = filters->MinDate("FromDate");
            to = filters->MaxDate("ToDate");
            // The cycles are worked into from and to here, before the loop below deletes the Cycle
            // filter.
            if (const std::string cycles = filters->DataArr("Cycle"); !cycles.empty())
                vqaClasses::CurrentAccAgent().AccyUpdateFromTo(cycles, from, to);
            // These filters now live on in from and to; left in the list they would cut the lines
            // outside the period from the whole statement. If nothing else was in the list it is
            // empty afterwards, and stbApplyLines reads the plain keys of the copy, whose dates
            // are blank.
            for (const char* name : {"Date", "FromDate", "ToDate", "Cycle"})
                filters->DeleteFilter(name);
        } else {
            from = stbDate(vParams, "FromDate");
            to = stbDate(vParams, "ToDate");
        }
    }

    TvqaGather gather("BilItems");
    gather.RegisterFieldGroupBy(TSQLName("BtmElement"));
    // The bills' view (which joins their accounts and warehouses to every
    // line) only for filters that may read it; the held lines alone are
    // found by the held bills' ids otherwise.
    TvqaGather probe("BilItems");
    // A trial run of the filters on a gather that is never executed. It shows whether they add
    // anything, which must be known before the real gather gets its joins and the form of the held
    // condition.
    stbApplyLines(agent, copy, filters.get(), probe);
    // Any condition counts, even one on a line's own column, since the check doesn't tell them
    // apart.
    const bool billsRead = !probe.Where.empty() || !probe.Joins.empty() || !probe.WithStatement.empty();
    // Must be registered before the filters are applied to this gather, as the journal and session
    // joins they may add refer to columns of the bills.
    if (billsRead) gather.RegisterJoin("left join \"viewBills\" on \"BilID\" = \"BtmMaster\"");
    // The choice has to match the join above: the column BilIsHold can be named directly only when
    // the view is in the statement.
    const TSQLText held = billsRead ? TSQLText("\"BilIsHold\"")
                                    : TSQLText("\"BtmMaster\" in (select \"BilID\" from \"Bills\" where \"BilIsHold\")");
    // Line dates carry a time: a line of any hour of ToDate is in the period,
    // so the period ends before the day after ToDate.
    const bool hasFrom = from.Value != 0;
    const bool hasTo = to.Value != 0;
    const TSQLText fromText = prmSQL::DateToSqlDate(TDateTime(std::floor(from.Value)));
    // The whole part of a TDateTime is the day. A ToDate of 45000.75 gives "before 45001", so a
    // line at 45000.9 is still inside, and a FromDate of 45000.75 starts at 45000. Both texts are
    // built even for a missing date, but used only under hasFrom and hasTo.
    const TSQLText afterText = prmSQL::DateToSqlDate(TDateTime(std::floor(to.Value) + 1));
    const TSQLText prior = "\"BtmDate\" < " + fromText;
    const TSQLText later = "\"BtmDate\" >= " + afterText;
    TSQLText period;
    if (hasFrom && hasTo)
        period = "\"BtmDate\" >= " + fromText + " and \"BtmDate\" < " + afterText;
    else if (hasFrom)
        period = "\"BtmDate\" >= " + fromText;
    else if (hasTo)
        period = "\"BtmDate\" < " + afterText;
    // Prior, period and After share out the dated lines without overlap as long as from is not
    // later than to: before from, from up to the day after to, and from that day on. With no start
    // date nothing can be prior, so the pair is zero.
    if (hasFrom)
        stbSumPair(gather, "PriorDebit", "PriorCredit", prior);
    else
        stbZeroPair(gather, "PriorDebit", "PriorCredit");
    if (hasTo)
        stbSumPair(gather, "AfterDebit", "AfterCredit", later);
    else
        stbZeroPair(gather, "AfterDebit", "AfterCredit");
    // With neither date given, period is empty and the pair sums each line that passes the
    // filters.
    stbSumPair(gather, "Debit", "Credit", period);
    // The held quantities are a part of Debit and Credit, not an addition to them. To get the
    // balance without held bills they have to be subtracted.
    stbSumPair(gather, "HoldDebit", "HoldCredit", period.str().empty() ? held : period + " and " + held);
    stbApplyLines(agent, copy, filters.get(), gather);
    return gather;
}

void FillMatBalances(std::vector<TBalance>& vBalances, const TParamsPtr& vParams) {
    TstcAgent& agent = CurrentStcAgent();
    // Cleared before anything else, so that no figures of an earlier fill remain when there are no
    // materials and the function returns early.
    vBalances.clear();
    const Int64 maxID = stbSession(agent).MaxID("Materials", "ElmID");
    if (maxID <= 0) return;
    // The array is indexed by material id, hence the extra element: with 250 as the highest id it
    // has 251 elements, and vBalances[250] is valid. Ids that get no row from the query keep a
    // default TBalance.
    vBalances.resize(static_cast<size_t>(maxID) + 1);
    const TvqaGather gather = GatherMatBalancesSQL(vParams);
    prmClasses::LogTick("Fill Mat Balances", [&] {
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(stbTransaction(agent));
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const TkvcFields* fields = command->Fields();
            const Int64 material = kvFields::ReadAsInt64(fields->FieldByName("BtmElement"));
            // A line can name a material id outside the range read from Materials; writing it
            // would go past the array.
            if (material < 0 || material > maxID) continue;
            TBalance& balance = vBalances[static_cast<size_t>(material)];
            balance.Debit = kvFields::ReadAsCurrency(fields->FieldByName("Debit"));
            balance.Credit = kvFields::ReadAsCurrency(fields->FieldByName("Credit"));
            balance.HoldDebit = kvFields::ReadAsCurrency(fields->FieldByName("HoldDebit"));
            balance.HoldCredit = kvFields::ReadAsCurrency(fields->FieldByName("HoldCredit"));
        }
    });
}

TBalance MatWarehouseBalance(Integer vMaterial, Integer vWarehouse) {
    TBalance balance;
    // Material 0 means none, so the default balance goes back without a query or an open agent.
    if (vMaterial == 0) return balance;
    TstcAgent& agent = CurrentStcAgent();
    TvqaGather gather("BilItems");
    // No dates and no held condition are applied: this is the balance over the material's lines of
    // any date, and HoldDebit and HoldCredit stay at their defaults. The sums have no group by, so
    // the fields can be read by position from a single row.
    gather.RegisterField(TSQLName(TSQLText("sum(\"BtmDebit\") \"BtmDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"BtmCredit\") \"BtmCredit\"")));
    gather.FilterCustom(TSQLText("\"BtmElement\" = ") + stbNum(vMaterial));
    if (vWarehouse != 0) {
        gather.FilterCustom(TSQLText("\"BtmWarehouse\" = ") + stbNum(vWarehouse));
    } else {
        // Warehouse 0 asks for the ones the user may see. For a user without a department
        // restriction the text is "" and adds no condition; for one whose departments hold no
        // warehouse it is "{-1}", and the sums find no line.
        stbAnyOf(gather, "BtmWarehouse", WhrArrayAgg(Integer(0)), "warehouses");
        // The user's branches; an administrator's are all of them.
        if (stbDepartments(agent) != 0 || vqaClasses::AccAgent() != nullptr)
            stbAnyOf(gather, "BtmBranch", vqaClasses::BrnArrayAgg(Integer(0)), "branches");
    }
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(stbTransaction(agent));
    if (command->Execute(true) && !command->Done()) {
        balance.Debit = kvFields::ReadAsCurrency(command->Fields()->Items(0));
        balance.Credit = kvFields::ReadAsCurrency(command->Fields()->Items(1));
    }
    return balance;
}

// ---- material selections

void InnerSelectMaterials(TvqaGather& vGather, const TSQLName& vField, Integer vMaterial, Integer /*vCategory*/,
                          Integer vGroup) {
    TstcAgent& agent = CurrentStcAgent();
    const Integer departments = stbDepartments(agent);
    // With nothing to select by, vGather gets no condition and its statement keeps the full range
    // of materials.
    if (vMaterial == 0 && vGroup == 0 && departments == 0) return;
    TvqaGather inner("viewMatElements");
    inner.RegisterField(TSQLName("ElmID"));
    // A material flagged ElmIsBook stands for itself and everything below it, so its tree is
    // walked. Any other one, or an id that isn't found, is compared directly, which spares the
    // recursion.
    if (vMaterial != 0 && stbMatIsBook(agent, vMaterial)) {
        inner.RegisterWithStatement(stbMatTree(vMaterial), true);
        // The tree takes the view's place as the table to select from. The view is then joined
        // back, because the group and department filters below need its columns.
        inner.TableName = TSQLName("MatTree");
        inner.RegisterJoin("inner join \"viewMatElements\" on \"ElmID\" = \"MID\"");
    } else if (vMaterial != 0) {
        inner.FilterCustom(TSQLText("\"ElmID\" = ") + stbNum(vMaterial));
    }
    vqeSessions::InnerJoinElmGroup(inner, vGroup, "ElmID", "mgr");
    if (departments != 0) agent.FilterDepartments(inner, "ElmDepartment");
    vGather.FilterCustom(vGather.DBName(vField) + " in (" + TSQLText::Trusted(inner.MakeSelectSQL().str()) + ")");
    // The inner select goes into vGather as text only. Its parameters have to be handed over
    // separately, or the outer statement would name parameters that have no value.
    vGather.AddBinds(inner);
}

void InnerSelectMaterials(TvqaGather& vGather, const TSQLName& vField, const TParamsPtr& vParams) {
    InnerSelectMaterials(vGather, vField, stbInt(vParams, "Material"), stbInt(vParams, "MatCategory"),
                         stbInt(vParams, "MatGroup"));
}

std::string MatArrayAgg(Integer vMaterial, Integer vCategory, Integer vGroup) {
    TstcAgent& agent = CurrentStcAgent();
    const Integer departments = stbDepartments(agent);
    // "" means "no restriction" and is returned only when nothing is asked for and the user isn't
    // restricted. A selection that finds nothing ends in "{-1}" below, and the two must not be
    // mixed up.
    if (vMaterial == 0 && vCategory == 0 && vGroup == 0 && departments == 0) return {};
    TvqaGather gather("viewMatElements");
    gather.RegisterField(TSQLName(TSQLText("array_agg(\"ElmID\")")));
    if (vMaterial != 0) {
        gather.RegisterWithStatement(stbMatCTE(vMaterial), true);
        // From here on the tree is the table, so the filters below can use only the columns
        // stbMatCTE carries. Being applied after the walk, they don't cut off children whose
        // parent is filtered out.
        gather.TableName = TSQLName("MatCTE");
    }
    vqeSessions::InnerJoinElmGroup(gather, vGroup, "ElmID", "mgr");
    if (departments != 0) agent.FilterDepartments(gather, "ElmDepartment");
    // The category's own tree is joined, so materials in its subcategories count too. Given
    // together with a material, both must hold: a material in the tree of one and in the tree of
    // the other.
    if (vCategory != 0) {
        gather.RegisterWithStatement(stbCatCTE(vCategory), true);
        gather.RegisterJoin("inner join \"CatCTE\" on \"CID\" = \"ElmCategory\"");
    }
    const std::string value = stbScalarText(agent, gather);
    return value.empty() ? std::string("{-1}") : value;
}

std::string MatArrayAgg(const TParamsPtr& vParams) {
    return MatArrayAgg(stbInt(vParams, "Material"), stbInt(vParams, "MatCategory"), stbInt(vParams, "MatGroup"));
}

std::string BilMatArrayAgg(Int64 vBill) {
    if (vBill == 0) return {};
    TstcAgent& agent = CurrentStcAgent();
    std::unique_ptr<TkvcSQLCommand> command = stbTransaction(agent).CreateCommand(
        "select array_agg(distinct \"BtmElement\") \"BtmElement\", array_agg(distinct \"ElmParent\") \"ElmParent\"\r"
        "from \"BilItems\"\rleft join \"viewMatElements\" on \"ElmID\" = \"BtmElement\"\rwhere \"BtmMaster\" = " +
        stbNum(vBill).str());
    if (!command->Execute(true) || command->Done()) return "{-1}";
    std::vector<Int64> ids;
    // A bill without lines still gives one row, with a null array, which is caught here and not by
    // the test above.
    if (!vqaClasses::ParseIntArray(kvFields::ReadAsString(command->Fields()->Items(0)), ids) || ids.empty()) return "{-1}";
    std::vector<Int64> parents;
    // array_agg keeps the nulls ("NULL") of roots and of lines without a
    // material row; they and parent 0 are no materials.
    std::string parentText = kvFields::ReadAsString(command->Fields()->Items(1));
    // The forms with a comma go first so that no stray comma is left: "{NULL,5,NULL}" becomes
    // "{5,NULL}" and then "{5}", while "{NULL}" ends as "{}".
    for (const char* null : {"NULL,", ",NULL", "NULL"})
        for (size_t at = parentText.find(null); at != std::string::npos; at = parentText.find(null))
            parentText.erase(at, std::char_traits<char>::length(null));
    // Only the direct parents are added, not the levels above them. An id that is both a material
    // of the bill and a parent of another appears twice, and a parent list that can't be read
    // leaves the materials alone.
    if (vqaClasses::ParseIntArray(parentText, parents))
        for (const Int64 parent : parents)
            if (parent != 0) ids.push_back(parent);
    return vqaClasses::IntArrayText(ids);
}

// ---- warehouses

std::string WhrArrayAgg(const std::string& vWarehouses) {
    TstcAgent& agent = CurrentStcAgent();
    // Blank text starts the walk at the top warehouses, so it covers the whole tree; a list starts
    // it at the warehouses named. Naming a parent and its child is allowed: with 2 below 1,
    // "{1,2}" gives 1, 2 and 2 again, which makes no difference to an any() test.
    const bool roots = rtl::Trim(vWarehouses).empty();
    const Integer departments = stbDepartments(agent);
    if (roots && departments == 0) return {};
    TvqaGather gather("WhrTree");
    const TSQLText start =
        roots ? TSQLText("      where coalesce(\"ElmParent\", 0) = 0")
              : "      where \"ElmID\" = any(" +
                    gather.BindIntArray(vqaClasses::ReadIntArray(vWarehouses, "warehouses")) + ")";
    gather.RegisterWithStatement("\"WhrTree\"(\"ID\", \"Parent\", \"Department\") as    (      select \"ElmID\", "
                                 "\"ElmParent\", \"ElmDepartment\"      from \"Warehouses\"" +
                                     start +
                                     "      union all      select \"ElmID\", \"ElmParent\", \"ElmDepartment\"      "
                                     "from \"Warehouses\"      join \"WhrTree\"  on \"ElmParent\" = \"ID\"    )",
                                 true);
    gather.RegisterField(TSQLName(TSQLText("array_agg(\"ID\")")));
    // Filtered after the walk, on the tree's own column name. A warehouse the user may see is
    // therefore found even below one that is filtered out.
    if (departments != 0) agent.FilterDepartments(gather, "Department");
    const std::string value = stbScalarText(agent, gather);
    return value.empty() ? std::string("{-1}") : value;
}

std::string WhrArrayAgg(Integer vWarehouse) {
    // 0 is turned into blank text and so means the whole tree, not a warehouse with id 0.
    return WhrArrayAgg(vWarehouse == 0 ? std::string() : vqaClasses::IntArrayText({vWarehouse}));
}

std::string WhrArrayAgg(const TParamsPtr& vParams) {
    return WhrArrayAgg(stbInt(vParams, "BtmWarehouse"));
}

std::vector<Integer> UserWarehouses() {
    TstcAgent& agent = CurrentStcAgent();
    TvqaGather gather("Warehouses");
    gather.RegisterField(TSQLName("ElmID"));
    // The warehouse's own department decides here, with no walk through the tree. The ids come in
    // no set order, as the select doesn't sort them.
    if (stbDepartments(agent) != 0) agent.FilterDepartments(gather, "ElmDepartment");
    std::vector<Integer> ids;
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(stbTransaction(agent));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        ids.push_back(kvFields::ReadAsInteger(command->Fields()->Items(0)));
    return ids;
}

std::string LookupBrnWarehouses(TstcAgent& vAgent, const std::string& vBranches) {
    // "" goes back both for blank input and for branches that have no warehouse, unlike the "{-1}"
    // of WhrArrayAgg. A caller that uses the text as a filter has to tell the two apart itself.
    if (rtl::Trim(vBranches).empty()) return {};
    const std::vector<Int64> branches = vqaClasses::ReadIntArray(vBranches, "branches");
    std::unique_ptr<TkvcSQLCommand> command = stbTransaction(vAgent).CreateCommand(
        "select array_agg(\"ElmID\" order by \"ElmID\") \"ElmID\" from \"Warehouses\" where \"WhrBranch\" = any(cast(?Branches as "
        "integer[]))");
    kvFields::WriteAsString(command->Param("Branches"), vqaClasses::IntArrayText(branches));
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->FieldByName("ElmID"));
}

Integer LookupWhrBranch(TstcAgent& vAgent, Integer vWarehouse) {
    // 0 stands for "no branch": at once for warehouse 0, and after the query for an id that has no
    // row.
    if (vWarehouse == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = stbTransaction(vAgent).CreateCommand(
        "select \"WhrBranch\"\rfrom \"Warehouses\"\rwhere \"ElmID\" = " + stbNum(vWarehouse).str());
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

// ---- key arrays

TKeyArray MatKeyArray(Integer vMaterial, Integer vCategory, Integer vGroup) {
    TstcAgent& agent = CurrentStcAgent();
    TKeyArray keys;
    (void)vqClasses::InitKeyArray(&stbTransaction(agent), "viewMatElements", "ElmID", keys);
    TvqaGather gather("viewMatElements");
    gather.RegisterField(TSQLName("ElmID"));
    // Narrows the select by the same rules as the balance filters of a caller would. When nothing
    // restricts it, no condition is added and the loop below marks each material the array has
    // room for.
    InnerSelectMaterials(gather, TSQLName("ElmID"), vMaterial, vCategory, vGroup);
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(stbTransaction(agent));
    stbMarkKeys(*command, keys);
    return keys;
}

TKeyArray MatKeyArray(const TParamsPtr& vParams) {
    return MatKeyArray(stbInt(vParams, "Material"), stbInt(vParams, "MatCategory"), stbInt(vParams, "MatGroup"));
}

TKeyArray CategoriesKeyArr(TkvcSQLTransaction& vTransaction, Integer vCategory) {
    TKeyArray keys;
    (void)vqClasses::InitKeyArray(&vTransaction, "Categories", "ElmID", keys);
    // The category itself is marked along with everything below it. Category 0 doesn't mean "all"
    // here: the walk starts from a row with that very id, and without one no key is marked. Only
    // the transaction is used, so no stock agent has to be open.
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand(" with recursive \"CatTreeCTE\"(\"ID\") as\r    (\r      select \"ElmID\"\r      "
                                   "from \"Categories\"\r      where \"ElmID\" = " +
                                   stbNum(vCategory).str() +
                                   "\r      union all\r      select \"ElmID\"\r      from \"Categories\"\r      join "
                                   "\"CatTreeCTE\"  on \"ElmParent\" = \"ID\"\r    )\r select \"ID\" from "
                                   "\"CatTreeCTE\"");
    stbMarkKeys(*command, keys);
    return keys;
}

} // namespace stcClasses
