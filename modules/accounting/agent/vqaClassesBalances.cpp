// Part of the unit vqaClasses: account selection, the voucher-line filters
// and the balance query.
//
// Numbers written into the statements are the program's own integers
// (prmSQL::SQLNumber) and dates its own literals; every text of a bag and
// every list of ids goes in as a bound parameter of the gather.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/model/vqeDscData.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/engines/prmVQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace {

using vqaClasses::TParamsPtr;

// ---- reading a bag without adding to it

IParamItem* balItem(const TParamsPtr& vParams, std::string_view vName) {
    // A null bag reads like a bag without the item, so the typed readers below share this one test
    // and callers may pass a null pointer.
    return vParams ? vParams->ItemOfName(vName) : nullptr;
}

// An absent item and a stored 0 give the same answer. The filter code relies on that: a key of 0
// adds no condition.
Integer balInt(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = balItem(vParams, vName);
    return item != nullptr ? item->GetAsInteger() : 0;
}

// An absent flag reads as false, so options such as "IgnoreLevels" or "OnlyDebit" take effect when
// the bag sets them.
bool balBool(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = balItem(vParams, vName);
    return item != nullptr && item->GetAsBoolean();
}

// The empty string covers both an absent item and an empty one; callers test for it, often after a
// trim, before they add a condition.
std::string balStr(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = balItem(vParams, vName);
    return item != nullptr ? item->GetAsString() : std::string();
}

// An absent date comes back as a default TDateTime. The callers compare its Value with 0 and take
// 0 as an open end or as no date given.
TDateTime balDate(const TParamsPtr& vParams, std::string_view vName) {
    IParamItem* item = balItem(vParams, vName);
    return item != nullptr ? item->GetAsDateTime() : TDateTime();
}

// The filter list of "FilterData" when it holds items; nullptr otherwise.
TCustomSQLFilters* balFilterList(const TParamsPtr& vParams) {
    // The item may hold some other object or none, hence the dynamic_cast. An empty list is
    // answered as nullptr too, so that callers fall back on the plain keys of the bag.
    IParamItem* item = balItem(vParams, "FilterData");
    auto* filters = item != nullptr ? dynamic_cast<TCustomSQLFilters*>(item->GetAsObject()) : nullptr;
    return filters != nullptr && filters->Count() > 0 ? filters : nullptr;
}

// Writes an integer straight into the statement text. Texts and id lists take the other way,
// through the Bind methods of the gather.
TSQLText balNum(Int64 vValue) {
    return prmSQL::SQLNumber(vValue);
}

// A like pattern matching texts that contain vText as it stands.
std::string balContains(const std::string& vText) {
    // The pattern characters and the backslash are escaped, so that what the user typed is
    // searched literally: 50%_a becomes %50\%\_a%. An empty text would give %%, which matches
    // every text that is not null, so callers test for empty first.
    std::string pattern = "%";
    for (const char c : vText) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// A whole number above 0, or 0 for anything else.
Int64 balWholeNumber(std::string_view vText) {
    // The number must take up the whole trimmed text: " 12 " gives 12, while "12a", "-5", "+5", an
    // empty text and a number too large for Int64 give 0. std::from_chars accepts neither leading
    // blanks nor a plus sign, which is why the trim comes first.
    const std::string text = rtl::Trim(vText);
    Int64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

// Turns a closed agent into an exception at one place, so the code below can work with a
// reference.
TvqeSession& balSession(TAccAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("The accounting agent has no session");
    return *session;
}

// Raises for an agent without a session (through balSession) as well as for a session without a
// transaction. The agent's own statements in this unit run on what it returns.
TkvcSQLTransaction& balTransaction(TAccAgent& vAgent) {
    TkvcSQLTransaction* transaction = balSession(vAgent).Transaction();
    if (transaction == nullptr) throw EprmException("The accounting agent's session has no transaction");
    return *transaction;
}

// Whether the user's element levels restrict what he sees.
bool balHasLevels(TAccAgent& vAgent) {
    // An administrator is unrestricted even when the session carries levels. A session without a
    // logged-in user but with levels counts as restricted.
    TvqeSession& session = balSession(vAgent);
    const TUserItem* user = session.LoginUser();
    return !(user != nullptr && user->IsAdmin) && session.Levels().Count() > 0;
}

// The one text value of a gathered select; "" for no row or null.
std::string balScalarText(TAccAgent& vAgent, const TvqaGather& vGather) {
    // An aggregate such as array_agg yields one row with a null when nothing matched. That case
    // and a result without rows both come out as an empty string, which the callers turn into
    // "{-1}".
    std::unique_ptr<TkvcSQLCommand> command = vGather.CreateCommand(balTransaction(vAgent));
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// ---- the selection sub-select (account tree, dealer, department, the
// user's departments, group, region tree), without levels.

void balAccTree(TvqaGather& vGather, Integer vAccount) {
    // The walk starts with the account itself and then adds every element whose parent is already
    // in the tree: with 7 and 8 under 5, and 9 under 7, account 5 gives 5, 7, 8 and 9. The last
    // argument marks the statement as recursive. The union all removes no repeats, so the parent
    // links have to form a tree.
    vGather.RegisterWithStatement("\r\"AccTree\" (\"AccTreeID\") as\r(\rselect \"ElmID\" from \"viewAccElements\" "
                                  "where \"ElmID\" = " +
                                      balNum(vAccount) +
                                      "\runion all\rselect \"ElmID\" from \"viewAccElements\" join \"AccTree\"  on "
                                      "\"ElmParent\" = \"AccTreeID\"\r)",
                                  true);
}

// The same walk over "Regions". The column is called "RgnTreeID" so that it can stand beside
// "AccTree" and the "ElmID" of the view in one statement.
void balRgnTree(TvqaGather& vGather, Integer vRegion) {
    vGather.RegisterWithStatement("\r\"RgnTree\" (\"RgnTreeID\") as\r(\rselect \"ElmID\" from \"Regions\" "
                                  "where \"ElmID\" = " +
                                      balNum(vRegion) +
                                      "\runion all\rselect \"ElmID\" from \"Regions\" join \"RgnTree\"  on "
                                      "\"ElmParent\" = \"RgnTreeID\"\r)",
                                  true);
}

// What a caller asked for when selecting accounts. The struct is filled by position in
// balSelectionOf, AccArrayAgg and InnerSelectAccounts, and its first five fields have the same
// type, so a change of their order would swap criteria without any complaint from the compiler.
struct TbalSelection {
    Integer Account = 0;
    Integer Region = 0;
    Integer Group = 0;
    Integer Dealer = 0;
    Integer Department = 0;
    bool IgnoreLevels = false;
    bool IgnoreDepartments = false;

    // Tells whether a criterion was given at all, 0 being "not given". The two flags do not count,
    // because they lift restrictions of the user and select nothing themselves.
    bool AnyKey() const { return Account != 0 || Region != 0 || Group != 0 || Dealer != 0 || Department != 0; }
};

// The values stand in the field order of TbalSelection. A null bag gives an empty selection with
// both flags off, so the user's levels and departments still apply to it.
TbalSelection balSelectionOf(const TParamsPtr& vParams) {
    return {balInt(vParams, "Account"),           balInt(vParams, "AccRegion"),  balInt(vParams, "AccGroup"),
            balInt(vParams, "AccDealer"),         balInt(vParams, "Department"), balBool(vParams, "IgnoreLevels"),
            balBool(vParams, "IgnoreDepartments")};
}

// The selection's conditions on a gather over "viewAccElements" (step 2.2).
void balSelectTree(TvqaGather& vGather, const TbalSelection& vSel) {
    if (vSel.Account != 0) {
        balAccTree(vGather, vSel.Account);
        // The tree becomes the leading table and the view, which the caller's gather started from,
        // is joined back to it. Its columns therefore stay available to the conditions that
        // follow, and the rows are already cut to the subtree.
        vGather.TableName = TSQLName("AccTree");
        vGather.RegisterJoin("inner join \"viewAccElements\" on \"ElmID\" = \"AccTreeID\"");
    }
    if (vSel.Dealer != 0) vGather.FilterCustom(TSQLText("\"ElmID\" = ") + balNum(vSel.Dealer));
    if (vSel.Department != 0) vGather.FilterCustom(TSQLText("\"ElmDepartment\" = ") + balNum(vSel.Department));
    if (vSel.Region != 0) {
        // An inner join on the region subtree: an account without a region, or with one outside
        // the subtree, drops out.
        balRgnTree(vGather, vSel.Region);
        vGather.RegisterJoin("inner join \"RgnTree\" on \"RgnTreeID\" = \"AccRegion\"");
    }
    if (vSel.Group != 0) vqeSessions::InnerJoinElmGroup(vGather, vSel.Group, "ElmID", "agr");
}

// Answers one of three things, and callers depend on the difference: an empty string when nothing
// restricts the accounts, "{-1}" when the restrictions leave none, and otherwise the ids as array
// text such as "{5,7,9}". Mixing up the first two would turn "no account" into "every account" in
// balApplyLines.
std::string balAccArrayAgg(TAccAgent& vAgent, const TbalSelection& vSel) {
    const bool levels = !vSel.IgnoreLevels && balHasLevels(vAgent);
    const bool departments = !vSel.IgnoreDepartments && vAgent.Departments() != 0;
    // With no criterion and no restriction of the user there is no list to build, and the later
    // statement is spared a condition naming every account.
    if (!vSel.AnyKey() && !levels && !departments) return {};
    TvqaGather gather("viewAccElements");
    gather.RegisterField(TSQLName(TSQLText("array_agg(\"ElmID\")")));
    // An account that is no book has no subtree, so its id is compared directly and no recursive
    // statement is needed. The other criteria are not consulted in this branch. An id without a
    // row takes this way too, finds nothing and ends as "{-1}".
    if (vSel.Account != 0 && !vAgent.LookupAccIsBook(vSel.Account)) {
        gather.FilterCustom(TSQLText("\"ElmID\" = ") + balNum(vSel.Account));
    } else {
        balSelectTree(gather, vSel);
    }
    // The levels and departments are added after either branch, so naming an account directly does
    // not get round them: one outside the user's departments ends as "{-1}".
    if (levels) balSession(vAgent).AppendElmLevels("ElmID", "viewAccElements", gather);
    if (departments) vAgent.FilterDepartments(gather, "ElmDepartment");
    const std::string value = balScalarText(vAgent, gather);
    // array_agg over no rows is null and arrives here as an empty string, which would mean "no
    // restriction" to the callers. The id -1 keeps the list non-empty while matching no account.
    return value.empty() ? std::string("{-1}") : value;
}

// ---- the line filters

void balApplyPlainKeys(TAccAgent& vAgent, const TParamsPtr& vParams, TvqaGather& vGather) {
    // Each key of this function that is absent, 0 or empty adds no condition. balApplyLines comes
    // here when there is no filter list with items, so these keys and the items of a list do not
    // apply together.
    if (const Integer branch = balInt(vParams, "Branch"))
        vGather.FilterCustom(TSQLText("\"ItmBranch\" = ") + balNum(branch));
    if (const Integer sub = balInt(vParams, "SubAccount"))
        vGather.FilterCustom(TSQLText("\"ItmSubAccount\" = ") + balNum(sub));
    if (const Integer user = balInt(vParams, "User")) vGather.FilterCustom(TSQLText("\"SesUser\" = ") + balNum(user));
    // The voucher id comes as text, either one number or a range with a dash: "12" asks for that
    // voucher, "12-20" for both ends and what lies between, "12-" for 12 and above, "-20" for 20
    // and below. A part that is no whole number counts as left out, so "-" or "abc" adds no
    // condition.
    if (const std::string ids = rtl::Trim(balStr(vParams, "VouID")); !ids.empty()) {
        const size_t dash = ids.find('-');
        const Int64 from = balWholeNumber(dash == std::string::npos ? ids : ids.substr(0, dash));
        const Int64 to = dash == std::string::npos ? from : balWholeNumber(ids.substr(dash + 1));
        if (dash == std::string::npos) {
            if (from != 0) vGather.FilterCustom(TSQLText("\"VouID\" = ") + balNum(from));
        } else if (from != 0 && to != 0) {
            vGather.FilterCustom(TSQLText("\"VouID\" between ") + balNum(from) + " and " + balNum(to));
        } else if (from != 0) {
            vGather.FilterCustom(TSQLText("\"VouID\" >= ") + balNum(from));
        } else if (to != 0) {
            vGather.FilterCustom(TSQLText("\"VouID\" <= ") + balNum(to));
        }
    }
    // The text is escaped by balContains and goes in as a bound value, so quotes or percent signs
    // typed by the user are matched as characters. In PostgreSQL, like distinguishes upper and
    // lower case.
    if (const std::string note = balStr(vParams, "VouNote"); !note.empty())
        vGather.FilterCustom(TSQLText("\"VouNote\" like ") + vGather.BindText(balContains(note)));
    if (const Integer cur = balInt(vParams, "Cur")) vGather.FilterCustom(TSQLText("\"ItmCur\" = ") + balNum(cur));
    if (const Integer dealer = balInt(vParams, "Dealer"))
        vGather.FilterCustom(TSQLText("\"ItmAccDealer\" = ") + balNum(dealer));
    if (const std::string note = balStr(vParams, "ItmNote"); !note.empty())
        vGather.FilterCustom(TSQLText("\"ItmNote\" like ") + vGather.BindText(balContains(note)));
    // The number is compared as text, so a part of it is enough: 12 finds 12, 112 and 1205.
    if (const std::string number = balStr(vParams, "Number"); !number.empty())
        vGather.FilterCustom(TSQLText("\"JurMunNumber\"::text like ") + vGather.BindText(balContains(number)));
    // concat_ws passes over nulls, so a line without a document text of its own is still found by
    // that of its voucher, and the other way round. Joining with || would make the whole text
    // null.
    if (const std::string doc = balStr(vParams, "Doc"); !doc.empty())
        vGather.FilterCustom(TSQLText("concat_ws(' ', \"VouDoc\", \"ItmDoc\") like ") +
                             vGather.BindText(balContains(doc)));
    // For the balance query both dates are 0 here, since balQueryOf clears them in its copy. The
    // sums of that query need the lines before and after the period as well.
    const TDateTime from = balDate(vParams, "FromDate");
    const TDateTime to = balDate(vParams, "ToDate");
    const bool hasFrom = from.Value != 0;
    // A last day at or beyond UniDates::FinalDate means an open end, so it adds no condition.
    const bool hasTo = to.Value != 0 && to.Value < UniDates::FinalDate.Value;
    if (hasFrom && hasTo)
        vGather.FilterCustom(TSQLText("\"ItmDate\" between ") + prmSQL::DateToSqlDate(from) + " and " +
                             prmSQL::DateToSqlDate(to));
    else if (hasFrom)
        vGather.FilterCustom(TSQLText("\"ItmDate\" >= ") + prmSQL::DateToSqlDate(from));
    else if (hasTo)
        vGather.FilterCustom(TSQLText("\"ItmDate\" <= ") + prmSQL::DateToSqlDate(to));
    // The kinds may come with or without braces: "3,4" becomes "{3,4}" before it is read. A text
    // that is still no list of ids raises. The list "{}" is accepted and keeps no line, because =
    // any of an empty array is false for every value.
    if (const std::string kinds = balStr(vParams, "Muniments"); !rtl::Trim(kinds).empty()) {
        std::vector<Int64> ids;
        std::string text = rtl::Trim(kinds);
        if (text.front() != '{') text = "{" + text + "}";
        ids = vqaClasses::ReadIntArray(text, "Muniments");
        vGather.FilterCustom(TSQLText("\"ItmMuniment\" = any(") + vGather.BindIntArray(ids) + ")");
    }
    // The session resolves the group's name into the ids of its document kinds. If it answers with
    // an empty list, the lines are not filtered by the group.
    if (const std::string group = balStr(vParams, "MunGroup"); !group.empty()) {
        const std::vector<Int64> ids = vqaClasses::ReadIntArray(balSession(vAgent).MunGroupItems(group), "MunGroup");
        if (!ids.empty()) vGather.FilterCustom(TSQLText("\"ItmMuniment\" = any(") + vGather.BindIntArray(ids) + ")");
    }
}

// Carries the items of a filter list over to the line query by pairing the name of each item with
// the column it restricts. A filter under a name that is not in the two tables, nor one of the
// period's two dates, does not reach the statement here.
void balApplyFilterList(const TCustomSQLFilters& vFilters, TvqaGather& vGather) {
    struct TbalFilterColumn {
        const char* Name;
        const char* Column;
    };
    // Two names may share one column: "Date" and "Cycle" both work on the line's date, just as
    // "MunGroup" and "Muniment" below both work on its document kind.
    static const TbalFilterColumn before[] = {{"User", "SesUser"},
                                              {"JurLocked", "JurIsLocked"},
                                              {"MunNumber", "JurMunNumber"},
                                              {"Date", "ItmDate"},
                                              {"Cycle", "ItmDate"}};
    static const TbalFilterColumn after[] = {{"MunGroup", "ItmMuniment"},     {"Muniment", "ItmMuniment"},
                                             {"SubAccount", "ItmSubAccount"}, {"Branch", "ItmBranch"},
                                             {"Currency", "ItmCur"},          {"Dealer", "ItmAccDealer"},
                                             {"Department", "ItmAccount"},    {"IDs", "VouID"},
                                             {"VouNote", "VouNote"},          {"VouDoc", "VouDoc"},
                                             {"ItmNote", "ItmNote"},          {"ItmDoc", "ItmDoc"}};
    for (const TbalFilterColumn& item : before)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
    // The period takes two filter names for one column, which the tables of single pairs cannot
    // express, so it has a call of its own between them.
    vFilters.FilterFromToDate(vGather, TSQLName("ItmDate"), "FromDate", "ToDate", false);
    for (const TbalFilterColumn& item : after)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
}

// The common end of the voucher-line queries here: the bag-based filters, both forms of the
// balance query and the bucket query of TAccPeriodBalances. A filter list with items replaces the
// plain keys altogether; the conditions after that choice are added either way.
void balApplyLines(TAccAgent& vAgent, const TParamsPtr& vParams, const TCustomSQLFilters* vFilters,
                   TvqaGather& vGather) {
    if (vFilters != nullptr && vFilters->Count() > 0)
        balApplyFilterList(*vFilters, vGather);
    else
        balApplyPlainKeys(vAgent, vParams, vGather);
    // Added whatever the bag holds, so the limits on the user's document kinds do not depend on
    // the filters he picked.
    balSession(vAgent).FilterUserMuniments("ItmMuniment", vGather);
    // balQueryOf stores the result of balAccArrayAgg under this key. Its empty string adds no
    // condition here, while "{-1}" is a list and leaves no line. Text that is not a list of ids
    // raises.
    if (const std::string accounts = balStr(vParams, "AccountsArr"); !rtl::Trim(accounts).empty())
        vGather.FilterCustom(TSQLText("\"ItmAccount\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(accounts, "AccountsArr")) + ")");
    // Comes on top of "AccountsArr": a line has to satisfy both lists, so the outcome is their
    // intersection.
    if (const std::string accounts = balStr(vParams, "DscAccFilter"); !rtl::Trim(accounts).empty())
        vGather.FilterCustom(TSQLText("\"ItmAccount\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(accounts, "DscAccFilter")) + ")");
    // A line is identified by its voucher and its number in it, which fnJoinMasterNumber packs
    // into one value. The ids are therefore bound as bigint, unlike the integer arrays above.
    if (const std::string lines = balStr(vParams, "DscItmFilter"); !rtl::Trim(lines).empty())
        vGather.FilterCustom(TSQLText("fnJoinMasterNumber(\"ItmMaster\", \"ItmNumber\") = any(") +
                             vGather.BindBigintArray(vqaClasses::ReadIntArray(lines, "DscItmFilter")) + ")");
    if (const Integer kind = balInt(vParams, "Muniment"))
        vGather.FilterCustom(TSQLText("\"ItmMuniment\" = ") + balNum(kind));
    // Journal ids are Int64 in this module, so the item is read with GetAsInt64; balInt would pass
    // it through an Integer.
    if (IParamItem* journal = balItem(vParams, "JurID"); journal != nullptr && journal->GetAsInt64() != 0)
        vGather.FilterCustom(TSQLText("\"VouJournal\" = ") + balNum(journal->GetAsInt64()));
    if (balBool(vParams, "IgnoreAuto")) vGather.FilterCustom("\"ItmIsAuto\" = false");
    if (balBool(vParams, "OnlyDebit")) vGather.FilterCustom("\"ItmDebit\" <> 0");
    if (balBool(vParams, "OnlyCredit")) vGather.FilterCustom("\"ItmCredit\" <> 0");
    // 1 keeps the lines of vouchers not on hold, 2 those of vouchers on hold, and any other value
    // keeps both. The balance query arrives with 0, because it sums the held lines in columns of
    // their own.
    switch (balInt(vParams, "VouHold")) {
    case 1:
        vGather.FilterCustom("\"VouIsHold\" = false");
        break;
    case 2:
        vGather.FilterCustom("\"VouIsHold\" = true");
        break;
    default:
        break;
    }
}

// The filter list of its object text: text that is no such list, or that
// does not read, raises rather than leaving the query with part of it.
void balReadFilters(TCustomSQLFilters& vFilters, const std::string& vText) {
    // Checks the outer shape before parsing: a name of letters, digits or underscores, then
    // optional blanks, then an opening brace. "Filters {" passes; a text that starts with the
    // brace, or has a name and nothing after it, is refused.
    const std::string text = rtl::Trim(vText);
    size_t name = 0;
    while (name < text.size() && (std::isalnum(static_cast<unsigned char>(text[name])) != 0 || text[name] == '_'))
        ++name;
    const size_t brace = text.find_first_not_of(" \t\r\n", name);
    try {
        if (name == 0 || brace == std::string::npos || text[brace] != '{')
            throw EprmException("it is not the object text of a filter list");
        // The block check works on the UTF-16LE bytes of the text and goes over it ahead of
        // SetAsString, so it has to stay in front of the call that changes vFilters.
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(text);
        prmVQL::CheckBlocks(bytes.data(), bytes.size(), "Filters");
        vFilters.SetAsString(text);
    } catch (const Exception& error) {
        // The shape error thrown above passes through here as well, which is why its text is
        // worded as the tail of this message. Callers get one kind of error with the reason inside
        // it.
        throw EprmException(rtl::Format("Cannot read the report's filters: %s", {std::string(error.what())}));
    }
}

// ---- the balance query's sums

enum TbalAmounts { baBase, baLine, baReport };

// Registers a debit and a credit sum over the lines that vWhere picks. The condition sits in the
// filter clause of the aggregate and not in the statement's where, so one pass over the lines can
// fill the sums of several periods. A sum whose condition no line meets is null, not 0.
void balSumPair(TvqaGather& vGather, TbalAmounts vAmounts, const std::string& vPrefix, const TSQLText& vWhere) {
    std::string debit = "Debit";
    std::string credit = "Credit";
    // The prefix may already contain the word Debit when something has to follow it:
    // "PriorDebitCur" gives "PriorDebitCur" and "PriorCreditCur", the five letters being swapped
    // in place. Otherwise it is put in front, so "Hold" gives "HoldDebit" and "HoldCredit", and an
    // empty prefix gives plain "Debit" and "Credit".
    if (const size_t at = vPrefix.find("Debit"); at != std::string::npos) {
        debit = vPrefix;
        credit = vPrefix;
        credit.replace(at, 5, "Credit");
    } else if (!vPrefix.empty()) {
        debit = vPrefix + "Debit";
        credit = vPrefix + "Credit";
    }
    TSQLText debitSum;
    TSQLText creditSum;
    // baBase sums the line's base-currency amounts, baLine the amounts in the line's own currency,
    // and baReport those own amounts divided by a rate.
    switch (vAmounts) {
    case baBase:
        debitSum = "sum(\"ItmDebit\")  filter (where ";
        creditSum = "sum(\"ItmCredit\") filter (where ";
        break;
    case baLine:
        debitSum = "sum(\"ItmCurDebit\")  filter (where ";
        creditSum = "sum(\"ItmCurCredit\") filter (where ";
        break;
    // This form reads "CurEqu", so the gather also needs the join to "viewCurRates"; the exchange
    // step of balFilteredGather registers both together.
    case baReport:
        // A rate of 0 or none gives no amount rather than a division error.
        debitSum = "sum(\"ItmCurDebit\" / nullif(\"CurEqu\", 0))  filter (where ";
        creditSum = "sum(\"ItmCurCredit\" / nullif(\"CurEqu\", 0)) filter (where ";
        break;
    }
    // The alias becomes the name under which the readers look the column up, so the names built
    // above are a contract with LoadBalance, TColumns and the vector form of FillAccBalances.
    vGather.RegisterField(TSQLName(debitSum + vWhere + ") \"" + TSQLText::Trusted(debit) + "\""));
    vGather.RegisterField(TSQLName(creditSum + vWhere + ") \"" + TSQLText::Trusted(credit) + "\""));
}

// A column of zeros of the type a sum of whole numbers has, written as a
// constant: a sum(0) would be one more aggregate over every line.
void balZero(TvqaGather& vGather, const char* vName) {
    vGather.RegisterField(TSQLName("0::bigint \"" + TSQLText::Trusted(vName) + "\""));
}

// The lines of the sheet date's day, and of its month and year up to that
// day, as plain bounds on the line's date worked out once: a line counts from
// the first moment of the day, month or year and before the next day's. The
// same lines as fnCheckDate(sheet, "ItmDate", "ItmDate") picks (nulls
// included), without a call of it for every line.
void balCalendar(TvqaGather& vGather, const TParamsPtr& vParams) {
    // The six sums look at the sheet dates alone and not at the period of the query, which is why
    // the bucket query can spread them over its rows and add them up again.
    const TDateTime sheet = balDate(vParams, "SheetDate");
    const TDateTime alt = balDate(vParams, "SheetAltDate");
    const char* alternate[] = {"DayAltBalance", "MonthAltBalance", "YearAltBalance"};
    // Without a sheet date the six columns are still put out, as zeros, because the readers and
    // the outer select of balOpenGather name them without asking. An alternate date given without
    // a sheet date has no effect.
    if (sheet.Value == 0) {
        for (const char* name : {"DayBalance", "MonthBalance", "YearBalance"})
            balZero(vGather, name);
        for (const char* name : alternate)
            balZero(vGather, name);
        return;
    }
    // For 15 March the day starts on the 15th, the month on 1 March and the year on 1 January, and
    // all three end before 16 March. Later lines of the same month or year are therefore not
    // counted.
    const auto sums = [&](const char* vSuffix, TDateTime vDate) {
        // Taking the date apart and putting it together again drops a time of day in the sheet
        // date, so the bounds fall on whole days.
        Word year = 0, month = 0, day = 0;
        rtl::DecodeDate(vDate, year, month, day);
        const TDateTime starts[] = {rtl::EncodeDate(year, month, day), rtl::EncodeDate(year, month, 1),
                                    rtl::EncodeDate(year, 1, 1)};
        // One day is 1 in a TDateTime. The bound is exclusive, so a line with a time on the sheet
        // day itself still counts.
        const TSQLText nextDay = prmSQL::DateToSqlDate(TDateTime(starts[0].Value + 1));
        const char* units[] = {"Day", "Month", "Year"};
        // The alias is unit, suffix and "Balance" in this order, giving "DayBalance" or
        // "DayAltBalance". The results must match balCalendarNames letter for letter, since the
        // columns are read under those names.
        for (size_t u = 0; u < std::size(units); ++u)
            vGather.RegisterField(TSQLName("sum(\"ItmDebit\"-\"ItmCredit\") filter (where \"ItmDate\" >= " +
                                           prmSQL::DateToSqlDate(starts[u]) + " and \"ItmDate\" < " + nextDay +
                                           ") \"" + TSQLText::Trusted(units[u]) + TSQLText::Trusted(vSuffix) +
                                           "Balance\""));
    };
    sums("", sheet);
    // An alternate date equal to the sheet date is treated like none: its columns are 0 and not a
    // second copy of the first three.
    if (alt.Value != 0 && alt.Value != sheet.Value)
        sums("Alt", alt);
    else
        for (const char* name : alternate)
            balZero(vGather, name);
}

} // namespace

// ---- TvqaGather ------------------------------------------------------------------------------------

TSQLText TvqaGather::NewParam(const std::string& vValue) {
    // The counter is shared by the whole process, so no two gathers hand out the same parameter
    // name. That is what allows the text of one gather to be put into another and their binds to
    // be joined without renaming. Being atomic, it also holds when gathers are built on several
    // threads.
    static std::atomic<Int64> counter{0};
    const std::string name = "vqaP" + std::to_string(++counter);
    // The value waits in the gather under its name, and the statement text carries just the name
    // with a question mark in front. Bind brings the two together when a command is made.
    FBinds.emplace_back(name, vValue);
    return TSQLText::Trusted("?" + name);
}

TSQLText TvqaGather::BindText(const std::string& vValue) {
    return NewParam(vValue);
}

// The list travels as one text value such as "{3,4}" and the server casts it, so the statement has
// one parameter whatever the length of the list. PostgreSQL rejects an element beyond 32 bits in
// this cast; such ids go through BindBigintArray.
TSQLText TvqaGather::BindIntArray(const std::vector<Int64>& vIDs) {
    return "cast(" + NewParam(vqaClasses::IntArrayText(vIDs)) + " as integer[])";
}

// The 64-bit counterpart, used for the packed line keys of "DscItmFilter".
TSQLText TvqaGather::BindBigintArray(const std::vector<Int64>& vIDs) {
    return "cast(" + NewParam(vqaClasses::IntArrayText(vIDs)) + " as bigint[])";
}

// Has to accompany every use of another gather's SQL text inside this one. The text names the
// parameters but their values stay behind in vOther, and without this call they would have no
// value on the command.
void TvqaGather::AddBinds(const TvqaGather& vOther) {
    FBinds.insert(FBinds.end(), vOther.FBinds.begin(), vOther.FBinds.end());
}

// Works by parameter name, so the order in which values were bound, or merged in from other
// gathers, does not matter.
void TvqaGather::Bind(TkvcSQLCommand& vCommand) const {
    for (const auto& [name, value] : FBinds)
        kvFields::WriteAsString(vCommand.Param(name), value);
}

// The binds belong to the text that TSQLGather::Clear drops. Left in place, they would be written
// to parameters which the next statement does not have.
void TvqaGather::Clear() {
    TSQLGather::Clear();
    FBinds.clear();
}

// The command comes back with its values set but not executed, and belongs to the caller. The
// gather is not changed, so it can make further commands.
std::unique_ptr<TkvcSQLCommand> TvqaGather::CreateCommand(TkvcSQLTransaction& vTransaction) const {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(MakeSelectSQL().str());
    Bind(*command);
    return command;
}

namespace vqaClasses {

// The overloads without an agent parameter come through here, so a call before log-in or after
// log-out raises an exception and does not touch a null pointer.
TAccAgent& CurrentAccAgent() {
    TAccAgent* agent = AccAgent();
    if (agent == nullptr) throw EprmException("No accounting agent is open");
    return *agent;
}

// An empty text is a valid empty list and gives no ids; other text that ParseIntArray refuses
// raises, with vWhat naming the source in the message.
std::vector<Int64> ReadIntArray(const std::string& vText, const std::string& vWhat) {
    std::vector<Int64> ids;
    if (!ParseIntArray(vText, ids))
        throw EprmException(rtl::Format("Cannot read \"%s\" as %s: it is not a list of ids", {vText, vWhat}));
    return ids;
}

// The reverse of ParseIntArray: the ids 3 and 4 give "{3,4}" and no ids give "{}". The server
// reads the same form as an array literal.
std::string IntArrayText(const std::vector<Int64>& vIDs) {
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i) {
        if (i != 0) text += ',';
        text += std::to_string(vIDs[i]);
    }
    return text + "}";
}

// ---- voucher-line filters

void ApplyVouItemsParams(TAccAgent& vAgent, const TParamsPtr& vParams, TvqaGather& vGather) {
    // A null bag leaves the gather as it is. An empty bag is different: it still gets the
    // condition on the user's document kinds from balApplyLines.
    if (!vParams) return;
    balApplyLines(vAgent, vParams, balFilterList(vParams), vGather);
}

void ApplyVouItemsParams(const TParamsPtr& vParams, TvqaGather& vGather) {
    ApplyVouItemsParams(CurrentAccAgent(), vParams, vGather);
}

// The gather returned holds conditions together with their bound values. A caller that copies the
// text into another statement has to take the values along with AddBinds.
TvqaGather ApplyVouItemsParams(const TParamsPtr& vParams) {
    TvqaGather gather;
    ApplyVouItemsParams(vParams, gather);
    return gather;
}

// ---- account selection

std::string AccArrayAgg(TAccAgent& vAgent, Integer vAccount, Integer vRegion, Integer vGroup, Integer vDealer,
                        Integer vDepartment, bool vIgnoreLevels, bool vIgnoreDepartments) {
    // The braces fill a TbalSelection by position, so the arguments must stay in the order of its
    // fields.
    return balAccArrayAgg(vAgent, {vAccount, vRegion, vGroup, vDealer, vDepartment, vIgnoreLevels, vIgnoreDepartments});
}

std::string AccArrayAgg(Integer vAccount, Integer vRegion, Integer vGroup, Integer vDealer, Integer vDepartment,
                        bool vIgnoreLevels, bool vIgnoreDepartments) {
    return AccArrayAgg(CurrentAccAgent(), vAccount, vRegion, vGroup, vDealer, vDepartment, vIgnoreLevels,
                       vIgnoreDepartments);
}

std::string AccArrayAgg(const TParamsPtr& vParams) {
    return balAccArrayAgg(CurrentAccAgent(), balSelectionOf(vParams));
}

// Turns a list of ids into an array indexed by account id, in which Hit 1 marks the chosen
// accounts. An empty array means that nothing was restricted, whereas "{-1}" gives a full-sized
// array without a hit from the list. Callers have to tell the two apart.
TKeyArray AccountsKeyArr(const std::string& vIDs) {
    TKeyArray keys;
    if (rtl::Trim(vIDs).empty()) return keys;
    // The text is read before the key array is built, so a malformed list raises before the
    // accounts are fetched.
    const std::vector<Int64> ids = ReadIntArray(vIDs, "accounts");
    (void)vqClasses::InitKeyArray(&balTransaction(CurrentAccAgent()), "Accounts", "ElmID", keys);
    // Ids outside the array are passed over. This is also where the -1 of an empty selection
    // disappears, as it is not above 0.
    for (const Int64 id : ids)
        if (id > 0 && id < static_cast<Int64>(keys.size())) keys[static_cast<size_t>(id)].Hit = 1;
    return keys;
}

// Both ignore flags are passed as false, so the result respects the user's levels and departments.
TKeyArray AccountsKeyArr(Integer vAccount, Integer vRegion, Integer vGroup, Integer vDealer, Integer vDepartment) {
    return AccountsKeyArr(AccArrayAgg(vAccount, vRegion, vGroup, vDealer, vDepartment, false, false));
}

// Reads the five criteria and not the bag's "IgnoreLevels" and "IgnoreDepartments"; the overload
// it calls applies both restrictions.
TKeyArray AccountsKeyArr(const TParamsPtr& vParams) {
    return AccountsKeyArr(balInt(vParams, "Account"), balInt(vParams, "AccRegion"), balInt(vParams, "AccGroup"),
                          balInt(vParams, "AccDealer"), balInt(vParams, "Department"));
}

// The same kind of array, but the accounts come from a descriptor filter. Its text is loaded into
// a data list, and EnumIDs resolves it on the session's transaction into a list of ids.
TKeyArray AccountsDscKeyArr(const std::string& vFilter) {
    TKeyArray keys;
    if (rtl::Trim(vFilter).empty()) return keys;
    TkvcSQLTransaction& transaction = balTransaction(CurrentAccAgent());
    auto filter = rtl::New<TvqlDSCDataList>();
    filter->SetAsString(vFilter);
    const std::string ids = filter->EnumIDs(transaction, DscSetAccounts(), 0, false, DscGuidAccounts);
    // An empty answer gives an empty array, the same result as for a blank filter.
    if (ids.empty()) return keys;
    (void)vqClasses::InitKeyArray(&transaction, "Accounts", "ElmID", keys);
    for (const Int64 id : ReadIntArray(ids, "accounts"))
        if (id > 0 && id < static_cast<Int64>(keys.size())) keys[static_cast<size_t>(id)].Hit = 1;
    return keys;
}

// Gives for each account with voucher lines the branches those lines use. The list is kept as
// array text in Name, and Hit 1 marks that it was filled in. An account with lines in branch 2 and
// lines without a branch gets a list of 0 and 2.
TKeyArray AccountsBrnArr() {
    TKeyArray keys;
    TAccAgent& agent = CurrentAccAgent();
    TkvcSQLTransaction& transaction = balTransaction(agent);
    (void)vqClasses::InitKeyArray(&transaction, "Accounts", "ElmID", keys);
    std::unique_ptr<TkvcSQLCommand> command =
        transaction.CreateCommand("select \"ItmAccount\", array_agg(distinct(coalesce(\"ItmBranch\", 0))) \"Brns\" "
                                  "from \"VouItems\" group by \"ItmAccount\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Int64 account = kvFields::ReadAsInt64(command->Fields()->Items(0));
        // An account id that has no place in the array is skipped before it is used as an index.
        if (account <= 0 || account >= static_cast<Int64>(keys.size())) continue;
        TKeyRec& key = keys[static_cast<size_t>(account)];
        key.Name = kvFields::ReadAsString(command->Fields()->Items(1));
        key.Hit = 1;
    }
    return keys;
}

std::string BrnArrayAgg(const TParamsPtr& vParams) {
    return BrnArrayAgg(balInt(vParams, "Branch"));
}

// Branch 0 means no choice and becomes the empty text, which the next overload reads as "start
// from the roots"; any other value becomes a list of one id.
std::string BrnArrayAgg(Integer vBranch) {
    return BrnArrayAgg(vBranch == 0 ? std::string() : IntArrayText({vBranch}));
}

// Lists the given branches with everything below them. As with accounts, an empty string means no
// restriction and "{-1}" means that nothing is left. The list "{}" is not blank text: it names no
// starting branch and ends as "{-1}".
std::string BrnArrayAgg(const std::string& vBranches) {
    TAccAgent& agent = CurrentAccAgent();
    const std::vector<Int64> ids = ReadIntArray(vBranches, "branches");
    const bool roots = rtl::Trim(vBranches).empty();
    const Integer departments = agent.Departments();
    // Without chosen branches a list is needed just for a user limited to departments, and then
    // just when there are branches at all. In the other cases the caller adds no branch condition.
    if (roots && (departments == 0 || balSession(agent).CountTable("Branches") == 0)) return {};
    TvqaGather gather("BrnTree");
    // A root may be stored with a null parent or with 0, and coalesce treats the two alike.
    const TSQLText start = roots ? TSQLText("where coalesce(\"ElmParent\", 0) = 0")
                                 : "where \"ElmID\" = any(" + gather.BindIntArray(ids) + ")";
    gather.RegisterWithStatement("\r\"BrnTree\"(\"ID\", \"Parent\", \"Department\") as\r(\rselect \"ElmID\", "
                                 "\"ElmParent\", \"ElmDepartment\"\rfrom \"Branches\"\r" +
                                     start +
                                     "\runion all\rselect \"ElmID\", \"ElmParent\", \"ElmDepartment\"\rfrom "
                                     "\"Branches\"\rjoin \"BrnTree\"  on \"ElmParent\" = \"ID\"\r)",
                                 true);
    gather.RegisterField(TSQLName(TSQLText("array_agg(\"ID\")")));
    // The departments are checked on the finished tree and not during the walk. A branch of the
    // user's department is therefore found even when its parent belongs to another one.
    agent.FilterDepartments(gather, "Department");
    const std::string value = balScalarText(agent, gather);
    return value.empty() ? std::string("{-1}") : value;
}

std::string SbaArrayAgg(const TParamsPtr& vParams) {
    return SbaArrayAgg(balInt(vParams, "SubAccount"));
}

// The sub-account with everything below it. A number below 1 means no choice and gives an empty
// string; a number without a row gives "{-1}". Neither levels nor departments are applied to
// sub-accounts here.
std::string SbaArrayAgg(Integer vSubAccount) {
    if (vSubAccount < 1) return {};
    TAccAgent& agent = CurrentAccAgent();
    TvqaGather gather("SbaTree");
    gather.RegisterWithStatement("\r\"SbaTree\"(\"ID\", \"Parent\") as\r(\rselect \"ElmID\", \"ElmParent\"\rfrom "
                                 "\"SubAccounts\"\rwhere \"ElmID\" = " +
                                     balNum(vSubAccount) +
                                     "\runion all\rselect \"ElmID\", \"ElmParent\"\rfrom \"SubAccounts\"\rjoin "
                                     "\"SbaTree\"  on \"ElmParent\" = \"ID\"\r)",
                                 true);
    gather.RegisterField(TSQLName(TSQLText("array_agg(\"ID\")")));
    const std::string value = balScalarText(agent, gather);
    return value.empty() ? std::string("{-1}") : value;
}

void InnerSelectAccounts(TvqaGather& vGather, const TSQLName& vField, Integer vAccount, Integer vRegion, Integer vGroup,
                         Integer vDealer, Integer vDepartment, bool vIgnoreLevels, bool vIgnoreDepartments) {
    // Where AccArrayAgg fetches a list of ids first, this puts the selection into the caller's
    // statement as a sub-select on vField, so the server resolves it in the same run.
    TAccAgent& agent = CurrentAccAgent();
    const TbalSelection sel{vAccount, vRegion, vGroup, vDealer, vDepartment, vIgnoreLevels, vIgnoreDepartments};
    // The levels go straight onto the outer field and come before the early returns, so they hold
    // even when no sub-select is needed.
    if (!vIgnoreLevels) balSession(agent).AppendElmLevels(vField, "viewAccElements", vGather);
    const bool departments = !vIgnoreDepartments && agent.Departments() != 0;
    if (!sel.AnyKey() && !departments) return;
    // The field's name as the outer statement writes it. It is taken from vGather and not from the
    // inner gather, because the comparison stands in the outer where.
    const TSQLText field = vGather.DBName(vField);
    TvqaGather inner("viewAccElements");
    inner.RegisterField(TSQLName("ElmID"));
    if (vAccount != 0 && !agent.LookupAccIsBook(vAccount)) {
        // A leaf account alone; the user's departments still hold for it.
        if (!departments) {
            // One comparison replaces the sub-select, since a single account without department
            // limits needs no look into the view.
            vGather.FilterCustom(field + " = " + balNum(vAccount));
            return;
        }
        inner.FilterCustom(TSQLText("\"ElmID\" = ") + balNum(vAccount));
    } else {
        balSelectTree(inner, sel);
    }
    if (departments) agent.FilterDepartments(inner, "ElmDepartment");
    vGather.FilterCustom(field + " in (" + TSQLText::Trusted(inner.MakeSelectSQL().str()) + ")");
    // The line above copied the text alone. Values that the inner gather has bound must follow it,
    // or the outer command would lack them.
    vGather.AddBinds(inner);
}

void InnerSelectAccounts(TvqaGather& vGather, const TSQLName& vField, const TParamsPtr& vParams) {
    const TbalSelection sel = balSelectionOf(vParams);
    InnerSelectAccounts(vGather, vField, sel.Account, sel.Region, sel.Group, sel.Dealer, sel.Department,
                        sel.IgnoreLevels, sel.IgnoreDepartments);
}

// ---- the balance query

} // namespace vqaClasses

namespace {

// What the balance query reads of its parameters: the copy its filters are
// applied with (no dates, currency or hold of its own: the sums take those),
// the filter list and the period, currency and report currency.
struct TbalQuery {
    // The bag that balApplyLines reads. It is a merged copy, so clearing keys in it does not reach
    // the caller's bag.
    TParamsPtr Copy;
    std::unique_ptr<TCustomSQLFilters> Filters;
    // The period, in which 0 stands for an open end on either side.
    TDateTime From;
    TDateTime To;
    // The currency whose lines go into "CurDebit" and "CurCredit", compared with the line's own
    // currency.
    Integer Cur = 0;
    // The currency the exchange sums are converted to; 0 leaves them in the base currency.
    Integer ReportCur = 0;
    // Splits the lines at each account's entry in "viewAccLastProcs" and not at dates; From and To
    // then play no part in the sums.
    bool LastProc = false;
    // Adds the line's currency to the grouping, so an account has one row for each currency it was
    // used in.
    bool ByCurrency = false;
};

// Separates the period from the rest of the conditions. The balance query has to see the lines
// before and after the period too, so whatever would cut the lines by date, currency or hold is
// read out here and then removed from the copy and from the filter list.
TbalQuery balQueryOf(TAccAgent& vAgent, const TParamsPtr& vParams) {
    TbalQuery query;
    query.Copy = prmClasses::MakeParams();
    TParamsPtr& copy = query.Copy;
    if (vParams) copy->Merge(vParams.get());
    // With the period left in, balApplyPlainKeys would drop the lines outside it, and the prior
    // and after sums would come out empty.
    copy->GetParam("FromDate")->SetAsDateTime(TDateTime());
    copy->GetParam("ToDate")->SetAsDateTime(TDateTime());
    // Currency and hold are cleared for the same reason: the main sums take the lines of every
    // currency and of held vouchers, and the filter clauses of the sums pick out the special
    // parts.
    copy->GetParam("Cur")->SetAsInteger(0);
    copy->GetParam("VouHold")->SetAsInteger(0);
    // A list the caller supplied is kept. Otherwise the account criteria are resolved once here,
    // so the statements built from this query share one list.
    if (copy->IsEmpty("AccountsArr"))
        copy->GetParam("AccountsArr")->SetAsString(balAccArrayAgg(vAgent, balSelectionOf(copy)));
    query.LastProc = balBool(copy, "FromLastProc");
    query.ByCurrency = balBool(copy, "FilterCurrency");

    // The list exists even when the caller gave no filters, so the later code can ask for its
    // Count without testing for null.
    query.Filters = rtl::New<TCustomSQLFilters>();
    TCustomSQLFilters& filters = *query.Filters;
    if (vParams) {
        // The caller's list is copied by way of its text, because items are deleted from it
        // further down. A list object under "FilterData" wins over the object text under
        // "Filters".
        if (const TCustomSQLFilters* given = balFilterList(vParams))
            balReadFilters(filters, const_cast<TCustomSQLFilters*>(given)->GetAsString());
        else if (const std::string text = balStr(vParams, "Filters"); !rtl::Trim(text).empty())
            balReadFilters(filters, text);
        // With filters the period and currency come from them alone, the bag's own "FromDate",
        // "ToDate" and "Cur" are not read, and the report currency is the filtered currency
        // itself.
        if (filters.Count() > 0) {
            query.From = filters.MinDate("FromDate");
            query.To = filters.MaxDate("ToDate");
            query.Cur = filters.FirstData("Currency");
            query.ReportCur = query.Cur;
            // Chosen financial periods widen the dates. With no dates given, a cycle from 1
            // January to 31 December sets exactly these two days; a date range that already
            // reaches further on either side keeps its own end there.
            if (const std::string cycles = filters.DataArr("Cycle"); !cycles.empty())
                vAgent.AccyUpdateFromTo(cycles, query.From, query.To);
            // These items have been read or would cut the lines like the cleared keys above. If
            // the list held nothing else it is now empty, and balApplyLines then goes by the plain
            // keys of the copy.
            for (const char* name : {"Date", "FromDate", "ToDate", "Currency", "Cycle"})
                filters.DeleteFilter(name);
        } else {
            query.From = balDate(vParams, "FromDate");
            query.To = balDate(vParams, "ToDate");
            query.Cur = balInt(vParams, "Cur");
            query.ReportCur = balInt(vParams, "ReportCur");
        }
    }
    return query;
}

// The balance query's lines grouped by account (and currency), their first
// and last dates (with vDates) and the joins its sums and filters read.
TvqaGather balQueryGather(const TbalQuery& vQuery, bool vDates) {
    // The frame shared by the filtered, open and bucket queries: one row for an account, or for an
    // account and currency. The callers add their sums and conditions.
    TvqaGather gather("VouItems");
    gather.RegisterFieldGroupBy(TSQLName("ItmAccount"));
    if (vQuery.ByCurrency) gather.RegisterFieldGroupBy(TSQLName("ItmCur"));
    if (vDates) {
        gather.RegisterField(TSQLName(TSQLText("min(\"ItmDate\") \"ItmMinDate\"")));
        gather.RegisterField(TSQLName(TSQLText("max(\"ItmDate\") \"ItmMaxDate\"")));
    }
    // Left joins, so a line whose document kind or voucher has no row in these views is still
    // summed. The columns of the views are there for the conditions of balApplyLines.
    gather.RegisterJoin("left join \"viewMuniments\" on \"MunID\" = \"ItmMuniment\"");
    gather.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
    return gather;
}

// A line of a voucher on hold, and a line of an opening kind, as the sums
// test them: the held vouchers hashed once (no join of the holds' view, whose
// lateral look-up of each voucher's latest hold kept the server from summing
// in parallel workers) and the opening kinds' ids read once, so that the
// server joins nothing to each of a year's lines and tests only the lines of
// the period (the two joins took about a third of the statement).
TSQLText balHeld() {
    return TSQLText("\"ItmMaster\" in (select \"VouID\" from \"Vouchers\" where \"VouIsHold\")");
}
TSQLText balOpening() {
    return TSQLText("\"ItmMuniment\" = any(array(select \"MunID\" from \"viewMuniments\" where \"MnoIsOpen\"))");
}

// The names of the calendar sums, as LoadBalance reads them.
constexpr const char* balCalendarNames[] = {"DayBalance",    "MonthBalance",    "YearBalance",
                                            "DayAltBalance", "MonthAltBalance", "YearAltBalance"};

// The balance query of GatherAccBalancesSQL for vQuery: each sum filtered by
// the part of the period it takes.
TvqaGather balFilteredGather(TAccAgent& vAgent, const TbalQuery& vQuery, const vqaClasses::TAccBalanceParts& vParts) {
    // The general form of the balance query, which copes with every setting of TbalQuery. The
    // parts of the period are told apart by the filter clauses of the sums, while the where clause
    // holds just the conditions common to all of them.
    const TParamsPtr& copy = vQuery.Copy;
    TCustomSQLFilters* filters = vQuery.Filters.get();
    TDateTime from = vQuery.From;
    TDateTime to = vQuery.To;
    const Integer cur = vQuery.Cur;
    const Integer reportCur = vQuery.ReportCur;
    const bool lastProc = vQuery.LastProc;
    const bool byCurrency = vQuery.ByCurrency;

    TvqaGather gather = balQueryGather(vQuery, vParts.Dates);

    const TSQLText curText = balNum(cur);
    // Puts out the same three columns in either case, so the readers need not know whether a
    // report currency was chosen. Say a line has 380 in base currency and 100 in its own, with
    // "CurEqu" 0.5 and "CurToEqu" 2: its exchange amount is 100 / 0.5 = 200, and "LocalDiff" is
    // 380 - 100 * 2 / 0.5 = -20.
    const auto exchange = [&](const TSQLText& vWhere) {
        if (reportCur != 0) {
            balSumPair(gather, baReport, "Exn", vWhere);
            gather.RegisterField(TSQLName("sum(case when " + vWhere +
                                          " then (\"ItmDebit\"-\"ItmCredit\")-((\"ItmCurDebit\"-\"ItmCurCredit\") * "
                                          "\"CurToEqu\" / nullif(\"CurEqu\", 0)) else 0 end) \"LocalDiff\""));
            // A left join, so a line without a rate for its currency stays in the other sums. Its
            // converted amount is null, which sum passes over.
            gather.RegisterJoin("left join \"viewCurRates\" on \"CurFromID\" = \"ItmCur\" and \"CurToID\" = " +
                                balNum(reportCur));
        } else {
            // Without a report currency the exchange columns repeat the base sums of the same
            // lines, and no difference can arise.
            balSumPair(gather, baBase, "Exn", vWhere);
            balZero(gather, "LocalDiff");
        }
    };
    // The parts of the period's lines that vParts asks for.
    const auto parts = [&](const TSQLText& vPeriod) {
        // Each part that is not asked for is left out of the statement entirely, which spares the
        // server its tests on every line.
        if (vParts.Holds) balSumPair(gather, baBase, "Hold", vPeriod + " and " + balHeld());
        if (vParts.Openings) balSumPair(gather, baBase, "Open", vPeriod + " and " + balOpening());
        if (vParts.LineCurrency) balSumPair(gather, baLine, "Cur", "\"ItmCur\" = " + curText + " and " + vPeriod);
    };
    if (!lastProc) {
        // An open end becomes the final date so that the comparisons below always have a value. An
        // open start stays 0, which is the date 30 December 1899, so earlier lines count as prior.
        if (to.Value == 0) to = UniDates::FinalDate;
        const TSQLText fromText = prmSQL::DateToSqlDate(from);
        const TSQLText toText = prmSQL::DateToSqlDate(to);
        // The three conditions exclude one another and together take in every dated line. For
        // January to March, a line of 31 December is prior, one of 31 March is in the period and
        // one of 1 April is later. A line without a date meets none of them, since a comparison
        // with null is not true.
        const TSQLText prior = "\"ItmDate\" < " + fromText;
        const TSQLText later = "\"ItmDate\" > " + toText;
        const TSQLText period = "\"ItmDate\" between " + fromText + " and " + toText;
        if (byCurrency) {
            balSumPair(gather, baLine, "PriorDebitCur", prior);
            balSumPair(gather, baLine, "AfterDebitCur", later);
            balSumPair(gather, baLine, "DebitCur", period);
        }
        balSumPair(gather, baBase, "Prior", prior);
        balSumPair(gather, baBase, "After", later);
        balSumPair(gather, baBase, "", period);
        parts(period);
        exchange(period);
    } else {
        // An inner join, so accounts without an entry in this view are left out of the result.
        gather.RegisterJoin("inner join \"viewAccLastProcs\" on \"AccID\" = \"ItmAccount\"");
        // Lines dated on the day of the last entry are divided by journal id: a lower one counts
        // as before, a higher one as after, and the journal named by "AccLastID" itself belongs to
        // neither side.
        const TSQLText before = "((\"ItmDate\" < \"AccLastProc\") or (\"ItmDate\" = \"AccLastProc\" and "
                                "\"VouJournal\" < \"AccLastID\"))";
        const TSQLText after = "((\"ItmDate\" > \"AccLastProc\") or (\"ItmDate\" = \"AccLastProc\" and "
                               "\"VouJournal\" > \"AccLastID\"))";
        if (byCurrency) {
            balSumPair(gather, baLine, "PriorDebitCur", before);
            balSumPair(gather, baLine, "DebitCur", after);
            // This split has no third part, but the columns are still put out as zeros so that the
            // result keeps the shape of the dated form.
            balZero(gather, "AfterDebitCur");
            balZero(gather, "AfterCreditCur");
        }
        balSumPair(gather, baBase, "Prior", before);
        balSumPair(gather, baBase, "", after);
        parts(after);
        balZero(gather, "AfterDebit");
        balZero(gather, "AfterCredit");
        exchange(after);
    }
    balCalendar(gather, copy);
    // Adds the conditions that hold for every sum alike. The period must not be among them, which
    // balQueryOf has seen to.
    balApplyLines(vAgent, copy, filters, gather);
    return gather;
}

// Whether vQuery's period holds every dated line but the few of the edges:
// no first day (the lines before 30 December 1899 are prior) and no last
// day before the final date.
bool balOpenPeriod(const TbalQuery& vQuery) {
    // The first three tests shut out what balOpenGather does not build: the split at the last
    // entry, rows by currency, and converted amounts. The dates come after them, an end at or past
    // the final date counting as open.
    return !vQuery.LastProc && !vQuery.ByCurrency && vQuery.ReportCur == 0 && vQuery.From.Value == 0 &&
           (vQuery.To.Value == 0 || vQuery.To.Value >= UniDates::FinalDate.Value);
}

// The balance query of an open period (balOpenPeriod), the same columns and
// sums as balFilteredGather's: each account's lines summed whole, less its
// lines outside the period (before the first day, after the last, without a
// date), which the index of the line's date finds, so that the server
// compares no date of a line for the period's own and exchange sums. The
// lines of a period that has none sum to 0 where the filtered sum is null;
// both read as 0. The held, opening and line-currency parts, the first and
// last dates and the calendar sums are those of the lines as there.
TvqaGather balOpenGather(TAccAgent& vAgent, const TbalQuery& vQuery, const vqaClasses::TAccBalanceParts& vParts) {
    // The same replacement as in balFilteredGather, so both forms draw the line between period and
    // later at the same date.
    const TDateTime to = vQuery.To.Value == 0 ? UniDates::FinalDate : vQuery.To;
    const TSQLText fromText = prmSQL::DateToSqlDate(vQuery.From);
    const TSQLText toText = prmSQL::DateToSqlDate(to);
    const TSQLText prior = "\"ItmDate\" < " + fromText;
    const TSQLText later = "\"ItmDate\" > " + toText;
    const TSQLText period = "\"ItmDate\" between " + fromText + " and " + toText;

    // The columns that come as the lines give them, by name.
    std::vector<std::string> kept;
    // Notes the names which the outer select has to pass on from "balLines". A column registered
    // in the inner query but not noted here would not reach the reader.
    const auto keep = [&](std::initializer_list<const char*> vNames) { kept.insert(kept.end(), vNames.begin(), vNames.end()); };
    TvqaGather lines = balQueryGather(vQuery, vParts.Dates);
    if (vParts.Dates) keep({"ItmMinDate", "ItmMaxDate"});
    // No filter clause: these sums take every line the common conditions let through, inside the
    // period or not, dated or not. The part outside is subtracted at the end.
    lines.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"WholeDebit\"")));
    lines.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"WholeCredit\"")));
    if (vParts.Holds) {
        balSumPair(lines, baBase, "Hold", period + " and " + balHeld());
        keep({"HoldDebit", "HoldCredit"});
    }
    if (vParts.Openings) {
        balSumPair(lines, baBase, "Open", period + " and " + balOpening());
        keep({"OpenDebit", "OpenCredit"});
    }
    if (vParts.LineCurrency) {
        balSumPair(lines, baLine, "Cur", "\"ItmCur\" = " + balNum(vQuery.Cur) + " and " + period);
        keep({"CurDebit", "CurCredit"});
    }
    balCalendar(lines, vQuery.Copy);
    // balCalendar puts out all six names in each of its branches, so they can be noted without
    // looking at the sheet dates.
    kept.insert(kept.end(), std::begin(balCalendarNames), std::end(balCalendarNames));
    balApplyLines(vAgent, vQuery.Copy, vQuery.Filters.get(), lines);

    // The second pass, over the lines outside the period. It asks for no first and last dates,
    // since those have to cover all lines and come from the first query.
    TvqaGather edges = balQueryGather(vQuery, false);
    balSumPair(edges, baBase, "Prior", prior);
    balSumPair(edges, baBase, "After", later);
    // The total to subtract is summed on its own and not taken as prior plus after, because lines
    // without a date are in neither of those.
    edges.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"OutDebit\"")));
    edges.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"OutCredit\"")));
    // Must be the exact opposite of the period. If an account has 1000 in all, 30 of it before the
    // period and 20 without a date, then 50 is outside and 950 is left. Without the null test the
    // undated 20 would be counted in the period.
    edges.FilterCustom("(" + prior + " or " + later + " or \"ItmDate\" is null)");
    // The same conditions as on the whole sums above. If they differed, the subtraction would take
    // away lines that were never added.
    balApplyLines(vAgent, vQuery.Copy, vQuery.Filters.get(), edges);

    TvqaGather gather("balLines");
    // Both queries go in as text, which is why their bound values are merged below. The parameter
    // names cannot collide, as NewParam does not repeat a name.
    gather.RegisterWithStatement(TSQLName("balLines"), lines.MakeSelectSQL(), false);
    gather.RegisterWithStatement(TSQLName("balEdges"), edges.MakeSelectSQL(), false);
    gather.AddBinds(lines);
    gather.AddBinds(edges);
    // Most accounts may have no line outside the period and thus no row in "balEdges"; the left
    // join keeps them. An account of "balEdges" is also in "balLines", because both apply the same
    // conditions.
    gather.RegisterJoin("left join \"balEdges\" on \"balEdges\".\"ItmAccount\" = \"balLines\".\"ItmAccount\"");
    // The column exists in both parts and has to be qualified. The names taken over below occur in
    // just one of them and can stand alone.
    gather.RegisterField(TSQLName(TSQLText("\"balLines\".\"ItmAccount\"")));
    for (const char* name : {"PriorDebit", "PriorCredit", "AfterDebit", "AfterCredit"})
        gather.RegisterField(TSQLName(name));
    // Puts out the whole sum less the outside sum, coalesce giving 0 for an account without
    // outside lines. The exchange columns repeat the same expression, because an open period is
    // used here just without a report currency.
    for (const char* prefix : {"", "Exn"})
        for (const char* side : {"Debit", "Credit"})
            gather.RegisterField(TSQLName("\"Whole" + TSQLText::Trusted(side) + "\" - coalesce(\"Out" +
                                          TSQLText::Trusted(side) + "\", 0) \"" + TSQLText::Trusted(prefix) +
                                          TSQLText::Trusted(side) + "\""));
    balZero(gather, "LocalDiff");
    for (const std::string& name : kept)
        gather.RegisterField(TSQLName(name));
    return gather;
}

} // namespace

namespace vqaClasses {

// Gives the filtered form for any period. The choice of the open form is made in FillAccBalances,
// so a caller who extends the gather from here can count on a plain query over "VouItems".
TvqaGather GatherAccBalancesSQL(TAccAgent& vAgent, const TParamsPtr& vParams, const TAccBalanceParts& vParts) {
    return balFilteredGather(vAgent, balQueryOf(vAgent, vParams), vParts);
}

TvqaGather GatherAccBalancesSQL(const TParamsPtr& vParams) {
    return GatherAccBalancesSQL(CurrentAccAgent(), vParams);
}

TvqaGather GatherAccBuffersSQL(TAccAgent& vAgent, const TParamsPtr& vParams) {
    // The select that describes the accounts themselves, without balances. It takes the same
    // criteria keys as the balance query, and the user's departments and levels are applied
    // whatever the bag says.
    TvqaGather gather("viewAccElements");
    for (const char* field : {"ElmID", "ElmName", "ElmCode", "ElmIsBook", "ElmParent", "ElmBarcode", "ElmDepartment",
                              "ElmLevel", "ElmLocation", "AccIsContact", "AccIsFinal", "AccFinal", "AccRegion",
                              "AccDealer", "AccType", "AccMinBalance", "AccMaxBalance", "AttName", "AttOID"})
        gather.RegisterField(TSQLName(field));
    gather.RegisterJoin("left join \"Attachments\" on \"AttID\" = \"ElmImage\"");
    if (const Integer account = balInt(vParams, "Account")) {
        // The walk reads "Accounts" unqualified. For a user limited to departments that name is
        // his temporary view, so the tree is made of his accounts.
        gather.RegisterWithStatement(
            "\"AccTree\" (\"AID\") as (select \"ElmID\" from \"Accounts\" where \"ElmID\" = " + balNum(account) +
                " union all select \"ElmID\" from \"Accounts\" join \"AccTree\"  on "
                "\"ElmParent\" = \"AID\")",
            true);
        // The tree is tested with a sub-select, so "viewAccElements" remains the leading table,
        // unlike in balSelectTree.
        gather.FilterCustom("\"ElmID\" in (select \"AID\" from \"AccTree\")");
    }
    if (const Integer region = balInt(vParams, "AccRegion")) {
        gather.RegisterWithStatement(
            "\"RgnTree\" (\"RID\") as (select \"ElmID\" from \"Regions\" where \"ElmID\" = " + balNum(region) +
                " union all select \"ElmID\" from \"Regions\" join \"RgnTree\"  on "
                "\"ElmParent\" = \"RID\")",
            true);
        gather.FilterCustom("\"AccRegion\" in (select \"RID\" from \"RgnTree\")");
    }
    if (const Integer group = balInt(vParams, "AccGroup"))
        vqeSessions::InnerJoinElmGroup(gather, group, "ElmID", "agr");
    if (const Integer dealer = balInt(vParams, "AccDealer"))
        gather.FilterCustom(TSQLText("\"AccDealer\" = ") + balNum(dealer));
    if (const Integer department = balInt(vParams, "Department"))
        gather.FilterCustom(TSQLText("\"ElmDepartment\" = ") + balNum(department));
    // Region id and name are renamed because the account view has columns "ElmID" and "ElmName" of
    // its own. Joining "Regions" directly would make the unqualified names above ambiguous.
    gather.RegisterWithStatement(
        "\"RgnCTE\" as (select \"ElmID\" \"RgnID\", \"ElmName\" \"RgnName\" from \"Regions\")");
    gather.RegisterField(TSQLName("RgnName"));
    // A left join, so accounts without a region are kept, with an empty region name.
    gather.RegisterJoin("left join \"RgnCTE\" on \"RgnID\" = \"AccRegion\"");
    if (const std::string ids = balStr(vParams, "DscAccFilter"); !rtl::Trim(ids).empty())
        gather.FilterCustom(TSQLText("\"ElmID\" = any(") + gather.BindIntArray(ReadIntArray(ids, "DscAccFilter")) +
                            ")");
    vAgent.FilterDepartments(gather, "ElmDepartment");
    balSession(vAgent).AppendElmLevels("ElmID", "viewAccElements", gather);
    return gather;
}

TvqaGather GatherAccBuffersSQL(const TParamsPtr& vParams) {
    return GatherAccBuffersSQL(CurrentAccAgent(), vParams);
}

// ---- filling balances

void FillAccBalances(TAccBuffers& vBuffers, bool vBooks, const TParamsPtr& vParams, const TAccBalanceParts& vParts) {
    TAccAgent& agent = CurrentAccAgent();
    // The parameters are read once, and the result decides the form of the statement. Both forms
    // put out the same column names, so the loop below does not depend on the choice.
    const TbalQuery query = balQueryOf(agent, vParams);
    const TvqaGather gather =
        balOpenPeriod(query) ? balOpenGather(agent, query, vParts) : balFilteredGather(agent, query, vParts);
    // Buffers that carry a transaction are filled on it; otherwise the session's transaction is
    // used.
    TkvcSQLTransaction* transaction =
        vBuffers.Transaction() != nullptr ? vBuffers.Transaction() : &balTransaction(agent);
    // The books get the sums of their accounts: a fill before this one must
    // not stay in them.
    if (vBooks)
        for (Integer i = 0; i < vBuffers.Count(); ++i)
            if (TAccBuffer* book = vBuffers.Items(i); book->IsBook) book->Balances.Clear();
    prmClasses::LogTick("Fill Acc Balances", [&] {
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Integer account = kvFields::ReadAsInteger(command->Fields()->FieldByName("ItmAccount"));
            // Makes the account current in the buffers. A row whose account is not among them
            // leaves no current buffer and is passed over, so the loaded buffers decide which
            // balances are kept.
            vBuffers.SetElement(account);
            TAccBuffer* buffer = vBuffers.Current();
            if (buffer == nullptr) continue;
            buffer->LoadBalance(*command);
            if (!vBooks) continue;
            // Up the parents; a chain that comes back to itself stops there.
            Integer steps = vBuffers.Count();
            // With account 9 under book 7 under book 5, the row is loaded into 9 and then added to
            // 7 and 5. The counter ends the climb even if the parents form a loop that does not
            // contain the starting account: a proper chain cannot have more links than there are
            // buffers.
            for (TAccBuffer* parent = dynamic_cast<TAccBuffer*>(vBuffers.GetParent(buffer->ID));
                 parent != nullptr && parent != buffer && steps-- > 0;
                 parent = dynamic_cast<TAccBuffer*>(vBuffers.GetParent(parent->ID)))
                parent->IncBalance(*command);
        }
    });
}

// ---- the balances of several periods

} // namespace vqaClasses

namespace {

// One account's balances in one period, and its calendar sums (those of all
// its lines, so the same in every period) in the order of balCalendarNames.
struct TbalPeriodEntry {
    Integer Account = 0;
    TAccBalances Balances;
};
using TbalCalendarSums = std::array<Currency, std::size(balCalendarNames)>;

// A column that the statement left out counts as null, so the bucket code needs no separate test
// for optional columns.
bool balIsNull(const TkvCustomField* vField) {
    return vField == nullptr || vField->GetIsNull();
}

// A sum of the server's double columns as the server's text of it reads:
// the shortest digits that give the double back, read as money.
Currency balMoney(double vSum) {
    if (vSum == 0) return Currency();
    char text[32];
    // The shortest form of a double needs at most 24 characters, so the 32 of the buffer suffice.
    const char* end = std::to_chars(text, text + sizeof text, vSum).ptr;
    Currency value;
    // The text has a decimal point whatever the user's settings are, hence the invariant format. A
    // text that cannot be read as money gives 0.
    return rtl::TryStrToCurr(std::string_view(text, static_cast<size_t>(end - text)), value,
                             rtl::InvariantFormatSettings())
               ? value
               : Currency();
}

// The rows of one account's buckets (0 before the first period, 1 to n the
// periods, n + 1 after the last) made into its balances in each period: the
// period's own sums, and the sums of the buckets before and after it, each
// added up in the buckets' order.
class TbalAccountBuckets {
public:
    // Three periods need five buckets, numbered 0 to 4: one for each period and one for the lines
    // on either side of them.
    explicit TbalAccountBuckets(size_t vPeriods) : FBuckets(vPeriods + 2) {}

    Integer ID = 0;
    // True before the first row and again after Flush. Load asks this before comparing ids, since
    // ID holds no account of its own until Add has run.
    bool Empty() const { return !FAny; }

    // The columns of the statement's rows, looked up by name once for a
    // field set (nullptr for a column the statement leaves out).
    struct TColumns {
        // The field set the pointers below were taken from; they are valid for that set alone.
        const TkvcFields* Of = nullptr;
        const TkvcField* Account = nullptr;
        const TkvcField* MinDate = nullptr;
        const TkvcField* MaxDate = nullptr;
        const TkvcField* Bucket = nullptr;
        const TkvcField* CurDebit = nullptr;
        const TkvcField* CurCredit = nullptr;
        std::array<const TkvcField*, std::size(balCalendarNames)> Calendar{};
        std::array<const TkvcField*, 6> Base{};

        void Find(const TkvcSQLCommand& vRow) {
            // Base is declared with the number 6, while the list of names stands further down in
            // the class. Adding a name without widening the array fails to compile.
            static_assert(std::size(cBaseNames) == std::tuple_size_v<decltype(Base)>);
            // Called for every row, so the look-ups by name are skipped while the command keeps
            // the same field set.
            if (Of == vRow.Fields()) return;
            Of = vRow.Fields();
            Account = vRow.Field("ItmAccount");
            MinDate = vRow.Field("ItmMinDate");
            MaxDate = vRow.Field("ItmMaxDate");
            Bucket = vRow.Field("balBucket");
            CurDebit = vRow.Field("CurDebit");
            CurCredit = vRow.Field("CurCredit");
            for (size_t i = 0; i < Calendar.size(); ++i)
                Calendar[i] = vRow.Field(balCalendarNames[i]);
            for (size_t i = 0; i < Base.size(); ++i)
                Base[i] = vRow.Field(cBaseNames[i]);
        }
    };

    // Takes one row, that is one account and one bucket. Dates and calendar sums are gathered
    // across the rows, whereas the bucket's amounts are assigned and not added. That relies on the
    // grouping, which gives at most one row for an account and bucket.
    void Add(Integer vAccount, const TColumns& vRow) {
        ID = vAccount;
        FAny = true;
        // The dates are merged over all buckets, those outside the periods included, so every
        // period of the account reports the same first and last date. A row with a first date has
        // a last one too, which is why one test is enough.
        if (!balIsNull(vRow.MinDate)) {
            const TDateTime first = kvFields::ReadAsDateTime(vRow.MinDate);
            const TDateTime last = kvFields::ReadAsDateTime(vRow.MaxDate);
            if (!FDated || first.Value < FMinDate.Value) FMinDate = first;
            if (!FDated || last.Value > FMaxDate.Value) FMaxDate = last;
            FDated = true;
        }
        for (size_t i = 0; i < std::size(balCalendarNames); ++i)
            FCalendar[i] += kvFields::ReadAsDouble(vRow.Calendar[i]);
        // A line without a date is in no bucket.
        if (balIsNull(vRow.Bucket)) return;
        const Int64 index = kvFields::ReadAsInt64(vRow.Bucket);
        // An index outside the array is ignored and not used for writing.
        if (index < 0 || static_cast<size_t>(index) >= FBuckets.size()) return;
        TBucket& bucket = FBuckets[static_cast<size_t>(index)];
        for (size_t i = 0; i < std::size(cBaseNames); ++i)
            bucket.Base[i] = kvFields::ReadAsDouble(vRow.Base[i]);
        // Read as money at once, because no prior or after sum is made of them. The base amounts
        // stay doubles until Flush has added them up.
        bucket.CurDebit = kvFields::ReadAsCurrency(vRow.CurDebit);
        bucket.CurCredit = kvFields::ReadAsCurrency(vRow.CurCredit);
    }

    // Appends the account to each period and to the calendar sums, and
    // empties the buckets for the next account.
    void Flush(std::vector<std::vector<TbalPeriodEntry>>& vPeriods,
               std::vector<std::pair<Integer, TbalCalendarSums>>& vCalendar) {
        // The index of the bucket after the last period, n + 1.
        const size_t last = FBuckets.size() - 1;
        // prior[p]: the buckets before p; after[p]: those after it.
        std::vector<std::array<double, 2>> prior(FBuckets.size()), after(FBuckets.size());
        // Running sums from the left. With two periods and debits 10, 20, 30 and 40 in the four
        // buckets, the prior debit is 10 for the first period and 30 for the second.
        for (size_t p = 1; p <= last; ++p)
            for (size_t side = 0; side < 2; ++side)
                prior[p][side] = prior[p - 1][side] + FBuckets[p - 1].Base[side];
        // The same from the right: for those debits the after sum is 70 for the first period and
        // 40 for the second. The decrement inside the condition lets the unsigned index run down
        // to 0 and stop there.
        for (size_t p = last; p-- > 0;)
            for (size_t side = 0; side < 2; ++side)
                after[p][side] = after[p + 1][side] + FBuckets[p + 1].Base[side];
        // The outer buckets give no entry of their own; they have done their part in the running
        // sums. Bucket p belongs to vPeriods[p - 1], as the periods are counted from 0 there.
        for (size_t p = 1; p < last; ++p) {
            const TBucket& bucket = FBuckets[p];
            TbalPeriodEntry& entry = vPeriods[p - 1].emplace_back();
            entry.Account = ID;
            TAccBalances& balances = entry.Balances;
            const Currency debit = balMoney(bucket.Base[0]);
            const Currency credit = balMoney(bucket.Base[1]);
            balances.Balance.Init(debit, credit);
            balances.Balance.HoldDebit = balMoney(bucket.Base[2]);
            balances.Balance.HoldCredit = balMoney(bucket.Base[3]);
            balances.OpenBalance = TBalance(balMoney(bucket.Base[4]), balMoney(bucket.Base[5]));
            // The buckets were added as doubles and become money just once, so no rounding of the
            // single buckets builds up in the total.
            balances.PriorBalance = TBalance(balMoney(prior[p][0]), balMoney(prior[p][1]));
            balances.AfterBalance = TBalance(balMoney(after[p][0]), balMoney(after[p][1]));
            balances.CurBalance = TBalance(bucket.CurDebit, bucket.CurCredit);
            // Without a report currency the exchange sums are the period's own.
            balances.RealCurrBalance = TBalance(debit, credit);
            balances.LocalDiff = Currency();
            balances.MinDate = FDated ? FMinDate : TDateTime();
            balances.MaxDate = FDated ? FMaxDate : TDateTime();
        }
        // Stored once for the account and not for each period, since these sums do not depend on
        // the period.
        auto& calendar = vCalendar.emplace_back(ID, TbalCalendarSums{});
        for (size_t i = 0; i < std::size(balCalendarNames); ++i)
            calendar.second[i] = balMoney(FCalendar[i]);
        // Whatever Add gathers has to be reset here; anything left would flow into the next
        // account. ID may stay, as it is not used while Empty is true.
        std::fill(FBuckets.begin(), FBuckets.end(), TBucket{});
        FCalendar = {};
        FAny = FDated = false;
        FMinDate = FMaxDate = TDateTime();
    }

private:
    // The order is fixed: Flush takes 0 and 1 as the period's debit and credit, 2 and 3 as the
    // held part, 4 and 5 as the openings.
    static constexpr const char* cBaseNames[] = {"Debit",    "Credit",    "HoldDebit",
                                                 "HoldCredit", "OpenDebit", "OpenCredit"};
    struct TBucket {
        std::array<double, std::size(cBaseNames)> Base{};
        Currency CurDebit;
        Currency CurCredit;
    };
    std::vector<TBucket> FBuckets;
    std::array<double, std::size(balCalendarNames)> FCalendar{};
    TDateTime FMinDate;
    TDateTime FMaxDate;
    bool FDated = false;
    bool FAny = false;
};

} // namespace

namespace vqaClasses {

// Defined in this unit because its rows are built from types of the unnamed namespace above. Users
// of the class see just a pointer.
struct TAccPeriodBalances::TData {
    // Each period's accounts, in the order of their ids.
    std::vector<std::vector<TbalPeriodEntry>> Periods;
    // The calendar sums of each account, held apart from the periods they are shared by.
    std::vector<std::pair<Integer, TbalCalendarSums>> Calendar;
};

TAccPeriodBalances::TAccPeriodBalances() = default;
// Defined here, where TData is complete, so that the code which deletes the data can see its
// destructor.
TAccPeriodBalances::~TAccPeriodBalances() = default;

// 0 before the first Load, and also after a Load that answered false or raised.
size_t TAccPeriodBalances::Count() const {
    return FData ? FData->Periods.size() : 0;
}

bool TAccPeriodBalances::Load(TAccAgent& vAgent, const TParamsPtr& vParams, const std::vector<TDateTime>& vStarts,
                              TDateTime vLastEnd, const TAccBalanceParts& vParts) {
    // Earlier results go first, so after a refusal or an exception the object is empty and does
    // not hold balances of another request.
    FData.reset();
    const TbalQuery query = balQueryOf(vAgent, vParams);
    // The buckets are cut by date alone and summed in base and line currency. A split at the last
    // entry, rows by currency, a report currency or filters that remain are therefore refused.
    // False is not an error: the caller has to obtain the balances another way.
    if (query.LastProc || query.ByCurrency || query.ReportCur != 0 || query.Filters->Count() > 0 || vStarts.empty())
        return false;
    // The periods' first days and the day after the last: a line's bucket is
    // 0 before the first period, i in period i (from 1), n + 1 after the last.
    std::vector<TDateTime> bounds = vStarts;
    // For January, February and March the bounds are 1 January, 1 February, 1 March and 1 April.
    // The extra bound separates the last period from what follows it.
    bounds.push_back(rtl::IncDay(vLastEnd, 1));
    // width_bucket needs its bounds in rising order, and they are sent as dates, so they are
    // compared by whole days: two starts on one day are refused even if their times differ. The
    // last comparison also refuses an end that lies before the last period's start.
    for (size_t i = 1; i < bounds.size(); ++i)
        if (!(std::floor(bounds[i - 1].Value) < std::floor(bounds[i].Value))) return false;
    TSQLText array = "cast(array[";
    for (size_t i = 0; i < bounds.size(); ++i)
        array += (i == 0 ? TSQLText() : TSQLText(", ")) + prmSQL::DateToSqlDate(bounds[i]);
    array += "] as date[])";
    const size_t count = vStarts.size();

    // The lines summed once for each account and bucket. The buckets are rows
    // joined to the lines (a line without a date joins none), so that the
    // server knows how few groups there are: grouping by the bucket's
    // expression it would guess one for every account and day, and sort a
    // year's lines on disk where a hash of the groups fits in memory.
    TvqaGather buckets = balQueryGather(query, vParts.Dates);
    // With the four bounds of three months, width_bucket puts 31 December into 0, 15 February into
    // 2 and 1 April into 4. The series runs from 0 to n + 1 so that each of these numbers finds
    // its row.
    buckets.RegisterJoin("left join generate_series(0, " + balNum(static_cast<Int64>(count) + 1) +
                         ") \"balBucket\" on \"balBucket\" = width_bucket(\"ItmDate\", " + array + ")");
    buckets.RegisterFieldGroupBy(TSQLName("balBucket"));
    // The bucket already tells which period a line belongs to, so the sums need no date condition;
    // "true" fills the place of one.
    balSumPair(buckets, baBase, "", "true");
    if (vParts.Holds) balSumPair(buckets, baBase, "Hold", balHeld());
    if (vParts.Openings) balSumPair(buckets, baBase, "Open", balOpening());
    if (vParts.LineCurrency) balSumPair(buckets, baLine, "Cur", "\"ItmCur\" = " + balNum(query.Cur));
    // Each row holds the share of its bucket in the calendar sums, and Add puts the shares
    // together again. The rows of undated lines have a share column too, which is why Add reads
    // them before it looks at the bucket.
    balCalendar(buckets, query.Copy);
    balApplyLines(vAgent, query.Copy, query.Filters.get(), buckets);
    // The rows of an account must come one after another, because the loop below closes an account
    // as soon as the id changes. Out of order, one account would be flushed several times with
    // partial sums.
    buckets.RegisterOrder(std::vector<TSQLName>{"ItmAccount", "balBucket"}, false);

    // The result is collected aside and handed to FData at the end, so an error halfway leaves no
    // partial periods behind.
    auto data = std::make_unique<TData>();
    data->Periods.resize(count);
    prmClasses::LogTick("Fill Acc Balances of periods", [&] {
        std::unique_ptr<TkvcSQLCommand> command = buckets.CreateCommand(balTransaction(vAgent));
        TbalAccountBuckets account(count);
        TbalAccountBuckets::TColumns columns;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            columns.Find(*command);
            const Integer id = kvFields::ReadAsInteger(columns.Account);
            // A new id means that the previous account is complete. Empty keeps the very first row
            // from flushing an account that does not exist.
            if (!account.Empty() && id != account.ID) account.Flush(data->Periods, data->Calendar);
            account.Add(id, columns);
        }
        // No further row follows to close the last account, so it is flushed here. A result
        // without rows flushes nothing.
        if (!account.Empty()) account.Flush(data->Periods, data->Calendar);
    });
    FData = std::move(data);
    return true;
}

void TAccPeriodBalances::Fill(size_t vPeriod, TAccBuffers& vBuffers) const {
    // Nothing loaded, or a period beyond the last: the buffers stay as they were. vPeriod counts
    // from 0.
    if (!FData || vPeriod >= FData->Periods.size()) return;
    // The balances replace those of the buffer as a whole. Buffers of accounts without an entry
    // are not touched and parents are not added up here, so clearing and summing the books is up
    // to the caller.
    for (const TbalPeriodEntry& entry : FData->Periods[vPeriod]) {
        vBuffers.SetElement(entry.Account);
        if (TAccBuffer* buffer = vBuffers.Current()) buffer->Balances = entry.Balances;
    }
    // A second pass, because the calendar sums are kept once for each account and go into the
    // buffer's named data and not into Balances.
    for (const auto& [account, sums] : FData->Calendar) {
        vBuffers.SetElement(account);
        TAccBuffer* buffer = vBuffers.Current();
        if (buffer == nullptr) continue;
        // A buffer without data reads every calendar amount as 0 already.
        if (buffer->Data() == nullptr &&
            std::all_of(sums.begin(), sums.end(), [](Currency vSum) { return vSum == Currency(); }))
            continue;
        for (size_t i = 0; i < std::size(balCalendarNames); ++i)
            buffer->GetData(balCalendarNames[i])->SetAsCurrency(sums[i]);
    }
}

// Fills a plain vector indexed by account id, for callers that need no buffers. Books get no sums
// from their accounts here.
void FillAccBalances(std::vector<TBalance>& vBalances, const TParamsPtr& vParams) {
    TAccAgent& agent = CurrentAccAgent();
    const Int64 maxID = balSession(agent).MaxID("Accounts", "ElmID");
    if (maxID <= 0) return;
    // One more than the highest id, so that the id itself is a valid index. Entries that already
    // exist keep their content unless a row of the query overwrites them.
    vBalances.resize(static_cast<size_t>(maxID) + 1);
    // Called with the default parts. The loop reads the hold columns by name, so those defaults
    // have to include the holds.
    const TvqaGather gather = GatherAccBalancesSQL(agent, vParams);
    prmClasses::LogTick("Fill Acc Balances", [&] {
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(balTransaction(agent));
        const TkvcFields* fields = command->Fields();
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            fields = command->Fields();
            const Int64 account = kvFields::ReadAsInt64(fields->FieldByName("ItmAccount"));
            // The size was fixed before the query ran, so an id beyond it is skipped and does not
            // grow the vector.
            if (account < 0 || account > maxID) continue;
            TBalance& balance = vBalances[static_cast<size_t>(account)];
            balance.Debit = kvFields::ReadAsCurrency(fields->FieldByName("Debit"));
            balance.Credit = kvFields::ReadAsCurrency(fields->FieldByName("Credit"));
            balance.HoldDebit = kvFields::ReadAsCurrency(fields->FieldByName("HoldDebit"));
            balance.HoldCredit = kvFields::ReadAsCurrency(fields->FieldByName("HoldCredit"));
        }
    });
}

// ---- small helpers

TVouInfo GetVouInfo(const TParamsPtr& vParams) {
    // Collects the head of a voucher from the bag. Items that are absent leave 0 or an empty text,
    // and for the rate and the journal the initial value of the struct. The code of the currency
    // is not read.
    TVouInfo info;
    info.Date = balDate(vParams, "VouDate");
    info.Cur.ID = balInt(vParams, "CurID");
    info.Cur.Name = balStr(vParams, "CurName");
    if (IParamItem* equ = balItem(vParams, "CurEqu")) info.Cur.Equ = equ->GetAsDouble();
    info.Account = balInt(vParams, "VouAccount");
    info.Branch = balInt(vParams, "VouBranch");
    if (IParamItem* journal = balItem(vParams, "Journal")) info.Journal = journal->GetAsInt64();
    info.AccDealer = balInt(vParams, "VouAccDealer");
    return info;
}

// The descriptor class that AccountsDscKeyArr hands to EnumIDs when it resolves an account filter.
std::vector<std::string> DscSetAccounts() {
    return {DscGuidAccounts};
}

std::vector<std::string> DscSetSubAccounts() {
    return {"SubAccounts"};
}

std::vector<std::string> DscSetVouItems() {
    return {"VouItems"};
}

} // namespace vqaClasses
