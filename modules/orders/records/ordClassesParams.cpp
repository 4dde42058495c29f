// Part of the unit ordClasses: the order-line parameters.

#include "modules/orders/records/ordClassesParams.h"
#include "modules/orders/records/ordClassesAgent.h"

#include "modules/stock/agent/stcClassesBalances.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <charconv>

namespace {

using ordClasses::TParamsPtr;

// ---- reading a bag without adding to it

IParamItem* opItem(const TParamsPtr& vParams, std::string_view vName) {
    // A null bag and a name the bag lacks both come back as a null item, so the typed readers
    // below need one test for the two cases.
    return vParams ? vParams->ItemOfName(vName) : nullptr;
}

// A missing parameter reads as 0, the same as a stored 0. The conditions built from these readers
// rely on that: for them 0 means that nothing was chosen.
Integer opInt(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = opItem(vParams, vName);
    return item != nullptr ? item->GetAsInteger() : 0;
}

Int64 opInt64(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = opItem(vParams, vName);
    return item != nullptr ? item->GetAsInt64() : 0;
}

bool opBool(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = opItem(vParams, vName);
    return item != nullptr && item->GetAsBoolean();
}

std::string opStr(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = opItem(vParams, vName);
    return item != nullptr ? item->GetAsString() : std::string();
}

TDateTime opDate(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = opItem(vParams, vName);
    return item != nullptr ? item->GetAsDateTime() : TDateTime();
}

// Null stands for three cases alike: no such parameter, an object of another type (the cast then
// yields null), and a filter list without entries. ApplyOrdItemsParams falls back to the single
// parameters in all three. The pointer is borrowed; nothing here frees it.
const TCustomSQLFilters* opFilterList(const TParamsPtr& vParams) {
    IParamItem* item = opItem(vParams, "FilterData");
    auto* filters = item != nullptr ? dynamic_cast<TCustomSQLFilters*>(item->GetAsObject()) : nullptr;
    return filters != nullptr && filters->Count() > 0 ? filters : nullptr;
}

TSQLText opNum(Int64 vValue) {
    return prmSQL::SQLNumber(vValue);
}

// The quotes keep the mixed case of the name, which PostgreSQL would otherwise fold to lower case.
// The name enters the statement as written, so pass only column names fixed in the program, not
// text from a bag.
TSQLText opColumn(const char* vColumn) {
    return "\"" + TSQLText::Trusted(vColumn) + "\"";
}

// A like pattern matching texts that contain vText as it stands.
std::string opContains(const std::string& vText) {
    // The wildcards and the backslash, the default escape of like, are each preceded by a
    // backslash so that they match themselves: the text 5%_a becomes %5\%\_a%.
    std::string pattern = "%";
    for (const char c : vText) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

void opLike(TvqaGather& vGather, const char* vColumn, const std::string& vText, const char* vCast = "") {
    // An empty text must add no condition: the pattern %% would still drop the rows whose column
    // is null.
    if (vText.empty()) return;
    vGather.FilterCustom(opColumn(vColumn) + TSQLText::Trusted(vCast) + " like " + vGather.BindText(opContains(vText)));
}

// A whole number above 0, or 0 for anything else.
Int64 opWholeNumber(std::string_view vText) {
    // The number has to fill the whole trimmed text. " 42 " gives 42, while "42a", "+42", "-42"
    // and a number too large for Int64 all give 0, which the callers take as no value.
    const std::string text = rtl::Trim(vText);
    Int64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

// "<column> = any(<bound ids>)" of a list of ids; nothing for "".
void opAnyOf(TvqaGather& vGather, TSQLText vColumn, const std::string& vText, const char* vWhat,
             bool vBigint = false) {
    // A blank text means no restriction, so it is tested before the list is parsed. vWhat is
    // passed on so that a parse error can name the parameter.
    if (rtl::Trim(vText).empty()) return;
    const std::vector<Int64> ids = vqaClasses::ReadIntArray(vText, vWhat);
    vGather.FilterCustom(vColumn + " = any(" + (vBigint ? vGather.BindBigintArray(ids) : vGather.BindIntArray(ids)) +
                         ")");
}

void opAnyOf(TvqaGather& vGather, const char* vColumn, const std::string& vText, const char* vWhat,
             bool vBigint = false) {
    // Quotes a plain column name for the overload above. An SQL expression, such as the function
    // call used for "DscOtmFilter", has to go to that overload directly, since quotes would turn
    // it into a column name.
    opAnyOf(vGather, opColumn(vColumn), vText, vWhat, vBigint);
}

void opEquals(TvqaGather& vGather, const char* vColumn, Int64 vValue) {
    // 0 adds nothing, so this cannot be used to ask for rows whose column is 0.
    if (vValue != 0) vGather.FilterCustom(opColumn(vColumn) + " = " + opNum(vValue));
}

void opDates(TvqaGather& vGather, const char* vColumn, TDateTime vFrom, TDateTime vTo) {
    // A zero date leaves that end open, and so does an upper date at or after FinalDate. With both
    // ends open no condition is added, which also keeps the rows that have no date. Both bounds
    // are inclusive.
    const bool hasFrom = vFrom.Value != 0;
    const bool hasTo = vTo.Value != 0 && vTo.Value < UniDates::FinalDate.Value;
    if (hasFrom && hasTo)
        vGather.FilterCustom(opColumn(vColumn) + " between " + prmSQL::DateToSqlDate(vFrom) + " and " +
                             prmSQL::DateToSqlDate(vTo));
    else if (hasFrom)
        vGather.FilterCustom(opColumn(vColumn) + " >= " + prmSQL::DateToSqlDate(vFrom));
    else if (hasTo)
        vGather.FilterCustom(opColumn(vColumn) + " <= " + prmSQL::DateToSqlDate(vTo));
}

// "a-b" between a and b, "a-" at least a, "-b" at most b, "a" equal to a;
// nothing for a text that is no such range.
void opFromTo(TvqaGather& vGather, const char* vColumn, const std::string& vText) {
    const std::string ids = rtl::Trim(vText);
    if (ids.empty()) return;
    const size_t dash = ids.find('-');
    // 0 marks a missing side. "10-20" gives 10 and 20 and becomes a between; "10-" gives 10 and 0
    // and becomes >= 10; "-20" gives 0 and 20 and becomes <= 20. Without a dash, "15" becomes =
    // 15.
    const Int64 from = opWholeNumber(dash == std::string::npos ? ids : ids.substr(0, dash));
    // For a text ending in the dash the substring starts exactly at the end, which is allowed and
    // yields an empty text, hence 0.
    const Int64 to = dash == std::string::npos ? from : opWholeNumber(ids.substr(dash + 1));
    if (dash == std::string::npos)
        opEquals(vGather, vColumn, from);
    else if (from != 0 && to != 0)
        vGather.FilterCustom(opColumn(vColumn) + " between " + opNum(from) + " and " + opNum(to));
    else if (from != 0)
        vGather.FilterCustom(opColumn(vColumn) + " >= " + opNum(from));
    else if (to != 0)
        vGather.FilterCustom(opColumn(vColumn) + " <= " + opNum(to));
}

// Raises instead of handing back null, so callers can use the reference without a test of their
// own.
TvqeSession& opSession() {
    TordAgent* agent = ordClasses::ordAgent();
    if (agent == nullptr || agent->Session() == nullptr) throw EprmException("No orders agent is open");
    return *agent->Session();
}

// Step 1: the user filters, each on its column.
void opApplyFilterList(const TCustomSQLFilters& vFilters, TvqaGather& vGather) {
    // Pairs the name of a filter in the user's list with the column it restricts. The pairs are
    // split into two tables because the date ranges are added between them.
    struct TopFilterColumn {
        const char* Name;
        const char* Column;
    };
    static const TopFilterColumn before[] = {
        {"User", "SesUser"}, {"JurLocked", "JurIsLocked"}, {"MunNumber", "JurMunNumber"}, {"Date", "OrdDate"}};
    // The pairing is not one to one. "MunGroup" and "Muniment" both act on "OtmMuniment", while
    // "Department" is listed twice and so is applied to "OrdAccount" and to "OtmElement".
    static const TopFilterColumn after[] = {
        {"Branch", "OrdBranch"},       {"SubAccount", "OrdSubAccount"}, {"Dealer", "OrdAccDealer"},
        {"Currency", "OrdCur"},        {"Warehouse", "OrdWarehouse"},   {"MunGroup", "OtmMuniment"},
        {"Muniment", "OtmMuniment"},   {"Batch", "OtmBatch"},           {"Category", "OtmCategory"},
        {"Variety", "OtmVariety"},     {"Department", "OrdAccount"},    {"Department", "OtmElement"},
        {"IDs", "OrdID"},              {"OrdNote", "OrdNote"},          {"OrdDoc", "OrdDoc"},
        {"OtmNote", "OtmNote"}};
    for (const TopFilterColumn& item : before)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
    vFilters.FilterFromToDate(vGather, TSQLName("OrdDate"), "FromDate", "ToDate", false);
    vFilters.FilterFromToDate(vGather, TSQLName("OrdDeliverDate"), "FromDeliverDate", "ToDeliverDate", false);
    vFilters.FilterFromToDate(vGather, TSQLName("OrdEndDate"), "FromEndDate", "ToEndDate", false);
    for (const TopFilterColumn& item : after)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
}

// Step 2: the single parameters, in their order.
void opApplySingleParams(const TParamsPtr& vParams, TvqaGather& vGather) {
    // These three lists are read up front because each is used twice: for its own condition here,
    // and further down to decide whether the single value of the same column still counts.
    const std::string branches = opStr(vParams, "BranchesArr");
    const std::string subAccounts = opStr(vParams, "SubAccountsArr");
    const std::string warehouses = opStr(vParams, "WarehousesArr");
    opAnyOf(vGather, "OrdBranch", branches, "BranchesArr");
    opAnyOf(vGather, "OrdSubAccount", subAccounts, "SubAccountsArr");
    opAnyOf(vGather, "OrdWarehouse", warehouses, "WarehousesArr");
    opEquals(vGather, "SesUser", opInt(vParams, "User"));
    // The number column is cast to text because like works on texts; a search for 12 then also
    // finds 3120.
    opLike(vGather, "JurMunNumber", opStr(vParams, "Number"), "::text");
    opFromTo(vGather, "OrdID", opStr(vParams, "OrdID"));
    const Integer dealer = opInt(vParams, "OrdAccDealer");
    // The dealer may come under either name; "BilAccDealer" counts only when "OrdAccDealer" is
    // missing or 0.
    opEquals(vGather, "OrdAccDealer", dealer != 0 ? dealer : opInt(vParams, "BilAccDealer"));
    opLike(vGather, "OrdNote", opStr(vParams, "OrdNote"));
    opLike(vGather, "OrdDoc", opStr(vParams, "Doc"));
    // A list takes precedence over the single value of its column. The trimmed test matches the
    // one in opAnyOf, so a list of blanks neither restricts the rows nor switches off the single
    // value.
    if (rtl::Trim(branches).empty()) opEquals(vGather, "OrdBranch", opInt(vParams, "Branch"));
    if (rtl::Trim(warehouses).empty()) opEquals(vGather, "OrdWarehouse", opInt(vParams, "BtmWarehouse"));
    if (rtl::Trim(subAccounts).empty()) opEquals(vGather, "OrdSubAccount", opInt(vParams, "SubAccount"));
    opEquals(vGather, "OrdCur", opInt(vParams, "Cur"));
    opEquals(vGather, "OtmCategory", opInt(vParams, "BtmCategory"));
    opEquals(vGather, "OtmVariety", opInt(vParams, "BtmVariety"));
    opEquals(vGather, "OtmBatch", opInt(vParams, "BtmBatch"));
    opLike(vGather, "OtmNote", opStr(vParams, "BtmNote"));
    opDates(vGather, "OrdDate", opDate(vParams, "FromDate"), opDate(vParams, "ToDate"));
    opDates(vGather, "OrdDeliverDate", opDate(vParams, "FromDeliverDate"), opDate(vParams, "ToDeliverDate"));
    if (std::string kinds = rtl::Trim(opStr(vParams, "Muniments")); !kinds.empty()) {
        // The kinds may come bare or already in braces: "3,5" is turned into "{3,5}". An empty
        // text is kept out above, because with braces round it, it would no longer count as blank
        // in opAnyOf.
        if (kinds.front() != '{') kinds = "{" + kinds + "}";
        opAnyOf(vGather, "OtmMuniment", kinds, "Muniments");
    }
}

} // namespace

namespace ordClasses {

void ApplyOrdItemsParams(TvqaGather& vGather, const TParamsPtr& vParams) {
    // Tested before the session is fetched, so a null bag works even when no orders agent is open.
    if (!vParams) return;
    // Fetched before the first condition is added: without an open agent the call raises while
    // vGather is still untouched.
    TvqeSession& session = opSession();
    if (const TCustomSQLFilters* filters = opFilterList(vParams))
        opApplyFilterList(*filters, vGather);
    else
        opApplySingleParams(vParams, vGather);
    // Step 3, in both cases.
    session.FilterUserMuniments(TSQLName("OtmMuniment"), vGather);
    // From here on the conditions apply on top of either branch above. A malformed list raises
    // after earlier conditions have been added, so a gather should not be used once this call has
    // raised.
    opAnyOf(vGather, "OrdAccount", stcClasses::BtmAccAgg(vParams), "accounts");
    opAnyOf(vGather, "OtmElement", opStr(vParams, "MaterialsArr"), "MaterialsArr");
    opAnyOf(vGather, "OtmElement", opStr(vParams, "BilMaterialsArr"), "BilMaterialsArr");
    opEquals(vGather, "OrdJournal", opInt64(vParams, "JurID"));
    opAnyOf(vGather, "OrdAccount", opStr(vParams, "DscAccFilter"), "DscAccFilter");
    opAnyOf(vGather, "OtmElement", opStr(vParams, "DscMatFilter"), "DscMatFilter");
    // "OtmMaster" holds the order's id, which is 64 bits wide, hence the bigint array. The next
    // filter compares a value joined from order and line number, so one number there picks a
    // single line.
    opAnyOf(vGather, "OtmMaster", opStr(vParams, "DscOrdFilter"), "DscOrdFilter", true);
    opAnyOf(vGather, TSQLText("fnJoinMasterNumber(\"OtmMaster\", \"OtmNumber\")"), opStr(vParams, "DscOtmFilter"),
            "DscOtmFilter", true);
    // Lines marked as automatic are left out only on request; a missing or false parameter keeps
    // them.
    if (opBool(vParams, "IgnoreAuto")) vGather.FilterCustom("\"OtmIsAuto\" = false");
    // The link works through an inner join and not through a condition, so the caller's select has
    // to include the joins of the gather as well as its conditions.
    if (const Int64 link = opInt64(vParams, "LinkID"); link != 0)
        vGather.RegisterJoin("inner join \"viewOrdLinks\" on \"ID\" = \"OrdID\" and \"RefID\" = " + opNum(link));
}

TvqaGather ApplyOrdItemsParams(const TParamsPtr& vParams) {
    TvqaGather gather;
    ApplyOrdItemsParams(gather, vParams);
    return gather;
}

// Every value goes through the readers above, so a null or incomplete bag raises nothing and
// leaves zeros and empty texts. No agent is needed.
TBilInfo GetOrdInfo(const TParamsPtr& vParams) {
    TBilInfo info;
    info.Date = opDate(vParams, "OrdDate");
    info.Cur.ID = opInt(vParams, "CurID");
    info.Cur.Name = opStr(vParams, "CurName");
    IParamItem* equ = opItem(vParams, "CurEqu");
    info.Cur.Equ = equ != nullptr ? equ->GetAsDouble() : 0;
    info.Journal = opInt64(vParams, "Journal");
    // "MunAccount" stands in when the form holds no account of its own.
    const Integer account = opInt(vParams, "OrdAccount");
    info.Account = account != 0 ? account : opInt(vParams, "MunAccount");
    info.Branch = opInt(vParams, "OrdBranch");
    info.SubAccount = opInt(vParams, "OrdSubAccount");
    info.AccDealer = opInt(vParams, "OrdAccDealer");
    info.Warehouse = opInt(vParams, "OrdWarehouse");
    info.ToWarehouse = opInt(vParams, "OrdToWarehouse");
    info.ToBranch = opInt(vParams, "OrdToBranch");
    info.Note = opStr(vParams, "OrdNote");
    info.Doc = opStr(vParams, "OrdDoc");
    info.AccMaterial = opInt(vParams, "AccMaterial");
    info.AccRaw = opInt(vParams, "AccRaw");
    info.AccCash = opInt(vParams, "AccCash");
    IParamItem* rate = opItem(vParams, "OrdDiscountRate");
    info.DiscountRate = rate != nullptr ? rate->GetAsCurrency() : Currency();
    IParamItem* discount = opItem(vParams, "OrdDiscount");
    info.Discount = discount != nullptr ? discount->GetAsCurrency() : Currency();
    info.ZeroAccount = opBool(vParams, "ZeroAccount");
    info.RefID = opInt64(vParams, "OrdRefID");
    info.DeliverDate = opDate(vParams, "OrdDeliverDate");
    return info;
}

std::string OrdMatArrayAgg(Int64 vID) {
    // Answered before the session is asked for, so an order not yet saved needs no open agent.
    if (vID == 0) return {};
    TvqeSession& session = opSession();
    // Declared outside the callback, which fills them by reference, so that the parsing can wait
    // until the database work is over.
    std::string materials;
    std::string parents;
    session.TRExecute([&](TkvcSQLCommand& Command) {
        // An aggregate without grouping returns one row even for an order without lines. The
        // filters keep nulls out of the arrays, as a null is no integer to parse; if nothing is
        // left the array itself is null and reads as an empty text. The left join keeps lines
        // whose element the view lacks.
        Command.SetSQLText("select array_agg(distinct \"OtmElement\") filter (where \"OtmElement\" is not null) "
                           "\"OrdItems\", array_agg(distinct \"ElmParent\") filter (where \"ElmParent\" is not null) "
                           "\"ElmParent\" from \"OrdItems\" left join \"viewMatElements\" on \"ElmID\" = "
                           "\"OtmElement\" where \"OtmMaster\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) {
            materials = kvFields::ReadAsString(Command.Fields()->Items(0));
            parents = kvFields::ReadAsString(Command.Fields()->Items(1));
        }
    });
    std::vector<Int64> ids = vqaClasses::ReadIntArray(materials, "OrdItems");
    // A blank result would mean no restriction to a reader such as opAnyOf, so an order without
    // lines gets a list that is not blank.
    if (ids.empty()) return "{-1}";
    const std::vector<Int64> more = vqaClasses::ReadIntArray(parents, "ElmParent");
    // Each array is distinct by itself, but the two are joined as they are: materials {3,8} with
    // parents {1,3} give {3,8,1,3}.
    ids.insert(ids.end(), more.begin(), more.end());
    return vqaClasses::IntArrayText(ids);
}

} // namespace ordClasses
