// The agenda agent's CRM items and contacts: writing items and their states,
// the CRM list with its visibility rule, the imports of the older agenda
// tables into CRM items, the quick insert of a contact and an element's
// archive; the contact cache, the contact sub-tree as an array and the CRM
// document kind.

#include "modules/agenda/agnClasses.h"

#include "core/model/vqeClasses.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The order by the key keeps the visibility conditions built from these rows in the same sequence
// from call to call.
constexpr const char* sAgnCrmMarksSQL = "select \"CrmkID\", \"CrmkIsState\", \"CrmkUsers\", \"CrmuData\" from "
                                        "\"viewCrmMarks\" order by \"CrmkID\"";

// The id is selected along with the info because LookupElmArchive answers with the element's own
// id when the info names no archive.
constexpr const char* sAgnElmArchiveSQL = "select \"ElmID\", \"ElmInfo\" from \"Elements\" where \"ElmID\" = ?ID";

// The contact and every contact under it, each once: a parent chain that
// comes back to a contact already met adds nothing more.
constexpr const char* sAgnCntArrayAggSQL =
    "with recursive \"CntTree\" (\"ID\", \"Parent\") as (select \"ElmID\", \"ElmParent\" from \"viewIsContacts\" "
    "where \"ElmID\" = ?Contact union select c.\"ElmID\", c.\"ElmParent\" from \"viewIsContacts\" c "
    "join \"CntTree\" t on c.\"ElmParent\" = t.\"ID\") select array_agg(distinct \"ID\")::text from \"CntTree\"";

// The new contact's department is the user's own, or the parent contact's when the user has none.
// The nullif turns a department of 0 into null so that coalesce moves on: a user with 0 under a
// parent of department 5 gives 5. Without a parent as well, the department stays null.
constexpr const char* sAgnSpeedContactSQL =
    "insert into \"Contacts\" (\"ElmName\", \"ElmParent\", \"ElmDepartment\") values (?Name, ?Parent, "
    "coalesce((select nullif(\"ElmDepartment\", 0) from \"Users\" where \"ElmID\" = ?User), "
    "(select \"ElmDepartment\" from \"Contacts\" where \"ElmID\" = ?Parent and ?Parent <> 0))) returning \"ElmID\"";

// No session or no login means no admin: the visibility rule then applies and the imports refuse
// to run.
bool AgnCrmIsAdmin(const TvqeSession* vSession) {
    const TUserItem* user = vSession == nullptr ? nullptr : vSession->LoginUser();
    return user != nullptr && user->IsAdmin;
}

// Expects a statement already set and bound whose first column is a number. No row gives 0, which
// the writers use as "nothing written".
Int64 AgnCrmReturnedKey(TkvcSQLCommand& vCommand) {
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
}

// Reads the parameter through its text, so a number passed as text and one passed as a value take
// the same path.
Int64 AgnCrmParamInt64(const TManagedParams& vParams, const char* vName) {
    std::string text = agnElements::ParamText(vParams, vName);
    return PDataString(&text).AsInt64();
}

// A date that is missing or cannot be read becomes 0, so a bad filter value from a caller leads to
// "no date" and not to an exception.
TDateTime AgnCrmParamDate(const TManagedParams& vParams, const char* vName) {
    std::string text = agnElements::ParamText(vParams, vName);
    if (text.empty()) return TDateTime(0);
    try {
        return PDataString(&text).AsDateTime();
    } catch (const std::exception&) {
        return TDateTime(0);
    }
}

// The integers of an array text such as "{4,9}"; anything that is no
// integer is left out.
std::vector<Int64> AgnCrmIntegers(std::string_view vText) {
    // Brackets and blanks are skipped, so both "{4,9}" and "[4, 9]" give 4 and 9. A comma closes
    // the number collected so far, and "{4,x,9}" also gives 4 and 9.
    std::vector<Int64> values;
    std::string item;
    // Empty pieces, as from "{}" or two commas in a row, add nothing; the buffer is cleared in
    // every case so a rejected piece cannot run into the next one.
    const auto flush = [&] {
        Int64 value = 0;
        if (!item.empty() && rtl::TryStrToInt64(item, value)) values.push_back(value);
        item.clear();
    };
    for (const char c : vText) {
        if (c == '{' || c == '}' || c == '[' || c == ']' || c == ' ') continue;
        if (c == ',')
            flush();
        else
            item += c;
    }
    // The last number has no comma after it, so it is taken here; without this "{4,9}" would give
    // only 4.
    flush();
    return values;
}

// The values 4 and 9 give "4,9" and no values give an empty text. As "in ()" is not valid SQL,
// callers building such a condition must handle the empty case themselves.
std::string AgnCrmIntegerList(const std::vector<Int64>& vValues) {
    std::string list;
    for (const Int64 value : vValues)
        list += (list.empty() ? "" : ",") + std::to_string(value);
    return list;
}

// A like pattern matching the text anywhere, its own wildcards and
// backslashes taken as themselves.
std::string AgnCrmContainsPattern(std::string_view vText) {
    // The text "50%_a" becomes "%50\%\_a%": the outer signs match anything around it, while those
    // typed by the user match only themselves. The result is still a plain value and must be
    // quoted before it enters a statement.
    std::string pattern = "%";
    for (const char c : vText) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// The visibility group of a user without the admin flag: what he made, and
// per mark that is no state mark the items its user set lets him see.
std::string AgnCrmVisibility(Integer vUser, const std::vector<TManagedParams>& vMarks) {
    // For user 7 the group starts with the items he made. A mark 3 without a user set adds the
    // items of mark 3 assigned to him; one whose set gives him {4,9} adds the items of mark 3
    // assigned to user 4 or 9.
    const std::string user = std::to_string(vUser);
    std::string group = "(\"CrmdFromUser\" = " + user + ")";
    for (const TManagedParams& mark : vMarks) {
        std::string isState = agnElements::ParamText(mark, "CrmkIsState");
        // State marks label an item's states and are not the mark of an item itself, so they would
        // add only conditions without effect.
        if (PDataString(&isState).AsBoolean()) continue;
        const std::string id = std::to_string(AgnCrmParamInt64(mark, "CrmkID"));
        // Without a user set the mark is personal: only the item's assigned user sees it, besides
        // its maker.
        if (AgnCrmParamInt64(mark, "CrmkUsers") == 0) {
            group += " or (\"CrmdMark\" = " + id + " and \"CrmdUser\" = " + user + ")";
            continue;
        }
        const std::unique_ptr<TJSONValue> data = pmpClasses::ParseJSONValue(agnElements::ParamText(mark, "CrmuData"));
        // A set whose text is not a JSON array opens nothing, so a damaged or missing set narrows
        // what the user sees and does not widen it.
        const auto* items = dynamic_cast<const TDON_Array*>(data.get());
        if (items == nullptr) continue;
        for (Int64 i = 0; i < items->Count(); ++i) {
            const auto* item = dynamic_cast<const TDON_Object*>(items->Item(i));
            if (item == nullptr) continue;
            const TManagedParams entry(*item);
            // The set lists entries for several users; only those of the asking user may count.
            if (AgnCrmParamInt64(entry, "CrmuUser") != vUser) continue;
            const std::string users =
                AgnCrmIntegerList(AgnCrmIntegers(agnElements::ParamText(entry, "CrmuGroupItems")));
            // An entry without readable ids would produce an empty "in ()" and break the whole
            // statement, so it is left out.
            if (users.empty()) continue;
            group += " or (\"CrmdMark\" = " + id + " and \"CrmdUser\" in (" + users + "))";
        }
    }
    // The outer brackets keep the "or" parts together; otherwise a filter joined with "and" would
    // bind to one part only, and the other parts would let items through unfiltered.
    return "(" + group + ")";
}

// ---- the imports ----

// One statement on the command's transaction.
void AgnCrmRun(TkvcSQLCommand& vCommand, const std::string& vSQL) {
    // For statements whose result is not needed. The text is executed as it stands, so callers put
    // only fixed text, numbers and names from the code into it.
    vCommand.SetSQLText(vSQL);
    (void)vCommand.Execute(false);
}

// The first column of the statement's first row as text; "" for no row or null.
std::string AgnCrmText(TkvcSQLCommand& vCommand, const std::string& vSQL) {
    vCommand.SetSQLText(vSQL);
    // An aggregate without "group by" gives one row with null over an empty table; that too ends
    // as an empty text here, which AgnCrmUserSet relies on.
    if (!vCommand.Execute(true) || vCommand.Done()) return {};
    return kvFields::ReadAsString(vCommand.Fields()->Items(0));
}

// Meant for statements without parameters, such as a count; a count of 0 and a missing row both
// give 0.
Int64 AgnCrmNumber(TkvcSQLCommand& vCommand, const std::string& vSQL) {
    vCommand.SetSQLText(vSQL);
    return AgnCrmReturnedKey(vCommand);
}

// A source state or kind: its id and the columns its mark takes.
struct TAgnCrmSourceMark {
    Integer ID = 0;
    std::string Name;
    Integer Color = 0;
    bool IsFinal = false;
    Integer Index = 0;
    // Keeps an index that is null apart from a real index of 0, so that the work import can write
    // null back.
    bool HasIndex = false;
    Integer HTMLTemplate = 0;
    Integer RemindHours = 0;
    Integer Period = 0;
};

// The statement must name its columns ID, Name, Color, IsFinal, Index, HTMLTemplate, RemindHours
// and Period, since they are looked up by name. All rows are read into memory first, because
// callers run further statements on the same command while they go through the result.
std::vector<TAgnCrmSourceMark> AgnCrmReadMarks(TkvcSQLCommand& vCommand, const std::string& vSQL) {
    std::vector<TAgnCrmSourceMark> marks;
    vCommand.SetSQLText(vSQL);
    // Execute already stands on the first row, so Next is called only after a row has been taken;
    // an empty result never enters the loop.
    for (bool row = vCommand.Execute(true) && !vCommand.Done(); row; row = vCommand.Next() && !vCommand.Done()) {
        TkvcFields* fields = vCommand.Fields();
        TAgnCrmSourceMark mark;
        mark.ID = kvFields::ReadAsInteger(fields->FieldByName("ID"));
        mark.Name = kvFields::ReadAsString(fields->FieldByName("Name"));
        mark.Color = kvFields::ReadAsInteger(fields->FieldByName("Color"));
        mark.IsFinal = kvFields::ReadAsBoolean(fields->FieldByName("IsFinal"));
        mark.HasIndex = !kvFields::ReadIsNull(fields->FieldByName("Index"));
        mark.Index = kvFields::ReadAsInteger(fields->FieldByName("Index"));
        mark.HTMLTemplate = kvFields::ReadAsInteger(fields->FieldByName("HTMLTemplate"));
        mark.RemindHours = kvFields::ReadAsInteger(fields->FieldByName("RemindHours"));
        mark.Period = kvFields::ReadAsInteger(fields->FieldByName("Period"));
        marks.push_back(mark);
    }
    return marks;
}

// The id of the existing mark of the name (a state mark or one that is
// none, as asked); 0 for none.
Integer AgnCrmFindMark(TkvcSQLCommand& vCommand, const std::string& vName, bool vIsState) {
    // A state mark and an item mark may share a name, so the flag is part of the search, and a
    // null flag counts as no state mark. If several marks match, the lowest id wins, which makes
    // repeated searches agree.
    vCommand.SetSQLText(std::string("select \"CrmkID\" from \"CrmMarks\" where \"CrmkName\" = ?Name and ") +
                        (vIsState ? "coalesce(\"CrmkIsState\", false)" : "not coalesce(\"CrmkIsState\", false)") +
                        " order by \"CrmkID\" limit 1");
    kvFields::WriteAsString(vCommand.Param("Name"), vName);
    return Integer(AgnCrmReturnedKey(vCommand));
}

// The state marks of the source's states (existing state marks of the same
// name reused) and, when there are any, their group; state id -> mark id.
std::map<Integer, Integer> AgnCrmStateMarks(TkvcSQLCommand& vCommand, const std::string& vStatesSQL,
                                            const std::string& vGroupName, Integer& vGroup) {
    // If state 1 "Open" is new and gets mark 12, and state 2 "Done" already exists as mark 5, the
    // map holds 1 to 12 and 2 to 5, and the group's items become "{12,5}". The imports use the map
    // to translate the state of each old state item.
    std::map<Integer, Integer> marks;
    std::vector<Int64> ids;
    vGroup = 0;
    for (const TAgnCrmSourceMark& state : AgnCrmReadMarks(vCommand, vStatesSQL)) {
        // The search runs again for each state, so two source states with the same name end at one
        // mark: the second finds what the first inserted.
        Integer mark = AgnCrmFindMark(vCommand, state.Name, true);
        if (mark == 0) {
            vCommand.SetSQLText(
                prmSQL::ForInsert("CrmMarks", {"CrmkName", "CrmkColor", "CrmkIsFinal", "CrmkIsState"}, {"CrmkID"})
                    .str());
            kvFields::WriteAsString(vCommand.Param("CrmkName"), state.Name);
            kvFields::WriteAsInteger(vCommand.Param("CrmkColor"), state.Color);
            kvFields::WriteAsBoolean(vCommand.Param("CrmkIsFinal"), state.IsFinal);
            kvFields::WriteAsBoolean(vCommand.Param("CrmkIsState"), true);
            mark = Integer(AgnCrmReturnedKey(vCommand));
        }
        marks[state.ID] = mark;
        ids.push_back(mark);
    }
    // Without states there is nothing to group, and vGroup stays at the 0 set above.
    if (ids.empty()) return marks;
    vCommand.SetSQLText(prmSQL::ForInsert("CrmkGroups", {"CmkgName", "CmkgItems", "CmkgIsState"}, {"CmkgID"}).str());
    kvFields::WriteAsString(vCommand.Param("CmkgName"), vGroupName);
    // The ids are written as array text in the order of the source states, the form AgnCrmIntegers
    // can read.
    kvFields::WriteAsString(vCommand.Param("CmkgItems"), "{" + AgnCrmIntegerList(ids) + "}");
    kvFields::WriteAsBoolean(vCommand.Param("CmkgIsState"), true);
    vGroup = Integer(AgnCrmReturnedKey(vCommand));
    return marks;
}

// The user set of the link table's rows; 0, and nothing written, without links.
Integer AgnCrmUserSet(TkvcSQLCommand& vCommand, const std::string& vLinksSQL, const std::string& vName) {
    // The statement returns one JSON text for the whole link table, for example {"7": [3, 7]} when
    // user 7 is linked to 3 and 7. An empty table gives no text, and the calling import then stops
    // before moving anything.
    const std::string items = AgnCrmText(vCommand, vLinksSQL);
    if (items.empty()) return 0;
    vCommand.SetSQLText(prmSQL::ForInsert("CrmUsers", {"CrmuName", "CrmuItems"}, {"CrmuID"}).str());
    kvFields::WriteAsString(vCommand.Param("CrmuName"), vName);
    kvFields::WriteAsString(vCommand.Param("CrmuItems"), items);
    return Integer(AgnCrmReturnedKey(vCommand));
}

// A pair table of the import (old key -> new key), made anew and empty.
void AgnCrmPairTable(TkvcSQLCommand& vCommand, const char* vName, const char* vType) {
    // Temporary tables last as long as the database connection, so one left by an earlier import
    // on it would make the create fail. The pg_temp prefix limits the drop to temporary tables, so
    // a permanent table of the same name is never touched.
    AgnCrmRun(vCommand, std::string("drop table if exists pg_temp.\"") + vName + "\"");
    AgnCrmRun(vCommand, std::string("create temporary table \"") + vName + "\" (\"Old\" " + vType +
                            " primary key, \"New\" " + vType + ")");
}

// The pairs come from a map, so each old key occurs once and the primary key of the table holds.
// They are put into a table so that the copying statements can join on them.
void AgnCrmFillPairs(TkvcSQLCommand& vCommand, const char* vName, const std::map<Integer, Integer>& vPairs) {
    for (const auto& [from, to] : vPairs)
        AgnCrmRun(vCommand, std::string("insert into \"") + vName + "\" values (" + std::to_string(from) + ", " +
                                std::to_string(to) + ")");
}

// Called by the three imports before they touch the database. It throws instead of returning
// false, so a refused import cannot be confused with one that had no session; vWhat completes the
// message.
void AgnCrmRequireAdmin(const TvqeSession* vSession, const char* vWhat) {
    if (!AgnCrmIsAdmin(vSession))
        throw Exception(std::string("Cannot import the ") + vWhat +
                        " into the CRM: only an administrator may move them");
}

// The key of each imported row's new CRM item, drawn from the CRM sequence
// in the order of the old keys.
void AgnCrmItemPairs(TkvcSQLCommand& vCommand, const std::string& vTable, const std::string& vKey) {
    // Drawing the keys before the items are inserted lets the items, their states and the records
    // that refer to them all be translated by the same join.
    AgnCrmPairTable(vCommand, "AgnCrmItems", "bigint");
    AgnCrmRun(vCommand, "insert into \"AgnCrmItems\" select \"" + vKey + "\", nextval('SeqCrmdID') from \"" + vTable +
                            "\" order by \"" + vKey + "\"");
}

void AgnCrmDropPairs(TkvcSQLCommand& vCommand) {
    // Each import creates only some of these tables: tasks have no kinds, works have neither items
    // nor states. "if exists" lets one routine clean up after all of them.
    for (const char* table : {"AgnCrmItems", "AgnCrmKinds", "AgnCrmStates"})
        AgnCrmRun(vCommand, std::string("drop table if exists pg_temp.\"") + table + "\"");
}

} // namespace

// ---- CRM items ----

Int64 TagnAgent::WriteCRMData(const TCrmDataRec& vData) {
    // An item without a title is not written and gives 0, as does an update whose key matches no
    // row. A successful call gives the item's key, new or existing.
    TvqeSession* session = Session();
    if (session == nullptr || vData.Title.empty()) return 0;
    // The key decides between the statements. An update leaves the item's parent and mark as they
    // are, so changing Parent or Mark in the record of an existing item has no effect.
    const bool update = vData.ID != 0;
    const std::string sql =
        (update ? prmSQL::ForUpdate("CrmData",
                                    {"CrmdUser", "CrmdTitle", "CrmdFromDate", "CrmdToDate", "CrmdContact", "CrmdNote"},
                                    {"CrmdID"}, {"CrmdID"})
                : prmSQL::ForInsert("CrmData",
                                    {"CrmdParent", "CrmdMark", "CrmdUser", "CrmdTitle", "CrmdFromDate", "CrmdToDate",
                                     "CrmdContact", "CrmdNote"},
                                    {"CrmdID"}))
            .str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        // Each statement has its own parameters: the key exists only in the update, parent and
        // mark only in the insert. The bindings must follow the field lists above.
        if (update) {
            kvFields::WriteAsInt64(Command.Param("CrmdID"), vData.ID);
        } else {
            kvFields::WriteAsInt64(Command.Param("CrmdParent"), vData.Parent);
            kvFields::WriteAsForeign(Command.Param("CrmdMark"), vData.Mark);
        }
        kvFields::WriteAsForeign(Command.Param("CrmdUser"), vData.User);
        kvFields::WriteAsString(Command.Param("CrmdTitle"), vData.Title);
        kvFields::WriteAsDateTime(Command.Param("CrmdFromDate"), vData.FromDate);
        kvFields::WriteAsDateTime(Command.Param("CrmdToDate"), vData.ToDate);
        kvFields::WriteAsForeign(Command.Param("CrmdContact"), vData.Contact);
        kvFields::WriteAsString(Command.Param("CrmdNote"), vData.Note);
        id = AgnCrmReturnedKey(Command);
        // The reminders follow the item in the same level: a changed item's
        // unsent ones are queued anew for its new start and contact.
        if (id != 0) SendCRMSMS(id);
    });
    return id;
}

// Appends a state item and leaves the earlier ones. Unlike the states of appointments and tasks,
// it accepts an empty note; only the item and the state are required.
Int64 TagnAgent::WriteCRMState(Int64 vCRM, Integer vState, const std::string& vNote) {
    TvqeSession* session = Session();
    if (session == nullptr || vCRM == 0 || vState == 0) return 0;
    const std::string sql = prmSQL::ForInsert("CrmdStates", {"CmstData", "CmstMark", "CmstNote"}, {"CmstID"}).str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsForeign(Command.Param("CmstData"), vCRM);
        kvFields::WriteAsForeign(Command.Param("CmstMark"), vState);
        kvFields::WriteAsString(Command.Param("CmstNote"), vNote);
        id = AgnCrmReturnedKey(Command);
    });
    return id;
}

// Turns the parameters into one statement for the CRM list without running it: fields and order,
// then value, text, date and sub-tree filters, and finally the visibility rule. vMarks matters
// only for users without the admin flag, and must come from EnumCRMMarks or hold the same names.
TSQLGather TagnAgent::GatherUserCRMs(const TManagedParams& vParams, const std::vector<TManagedParams>& vMarks) {
    TSQLGather gather("viewCrmData");
    gather.RegisterField({"CrmdID",       "CrmdSession",  "CrmdMark",         "CrmdUser",       "CrmdTitle",
                          "CrmdContact",  "CrmdFromDate", "CrmdToDate",       "CrmdNote",       "CrmdCreateDate",
                          "CrmdLocation", "CrmkName",     "CrmkColor",        "CrmkIsFinal",    "CrmkIsRange",
                          "CrmkStates",   "CrmkIcon",     "CrmdStateName",    "CrmdStateColor", "CrmdStateIsFinal",
                          "CrmdCntName",  "CrmdFromUser", "CrmdFromUserName", "CrmdToUser",     "CrmdToUserName"});
    std::string sortAsc = agnElements::ParamText(vParams, "SortAsc");
    // The second argument asks for descending order, hence the negated SortAsc. The key as second
    // order keeps items with the same start in a fixed sequence.
    gather.RegisterOrder("CrmdFromDate", !PDataString(&sortAsc).AsBoolean());
    gather.RegisterOrder("CrmdID");
    for (const char* name : {"CrmdMark", "CrmdUser", "CrmdContact", "CrmdState"})
        gather.FilterData(TSQLName(std::string(name)), AgnCrmParamInt64(vParams, name));
    // Title and note are joined with a blank before the search, so one text is looked for in both;
    // concat_ws skips a null note instead of making the whole value null. The case of letters
    // matters, as "like" is used.
    const std::string filter = agnElements::ParamText(vParams, "Filter");
    if (!filter.empty())
        gather.FilterCustom(TSQLText("(concat_ws(' ', \"CrmdTitle\", \"CrmdNote\") like ") +
                            prmSQL::SQLStr(AgnCrmContainsPattern(filter)) + TSQLText(")"));
    // Final items are hidden only when the caller passes ShowFinal and it is false. Without the
    // parameter they stay in the list. An item counts as final through its mark or through its
    // current state.
    if (vParams.Exists("ShowFinal")) {
        std::string showFinal = agnElements::ParamText(vParams, "ShowFinal");
        // An item without a state, or of a mark without the flag, is not final.
        if (!PDataString(&showFinal).AsBoolean()) {
            gather.FilterCustom("(coalesce(\"CrmkIsFinal\", false) = false)");
            gather.FilterCustom("(coalesce(\"CrmdStateIsFinal\", false) = false)");
        }
    }
    const TDateTime day = AgnCrmParamDate(vParams, "Date");
    // A single day takes precedence over the period below. A date that could not be read is 0 and
    // so falls through to the period.
    if (vParams.Exists("Date") && double(day) != 0) {
        // The whole part of a TDateTime counts days, so adding 1 gives the next midnight. For
        // 45000.75 the range runs from 45000 up to but not including 45001, which takes in the
        // last moment of the day and leaves out the next day's first.
        const TDateTime start = rtl::StartOfTheDay(day);
        gather.FilterDate("CrmdFromDate", start, ">=", "and", true);
        gather.FilterDate("CrmdFromDate", TDateTime(double(start) + 1), "<", "and", true);
    } else {
        gather.FilterBetweenDateTime("CrmdFromDate", AgnCrmParamDate(vParams, "CrmdFromDate"),
                                     AgnCrmParamDate(vParams, "CrmdToDate"));
    }
    const Int64 parent = AgnCrmParamInt64(vParams, "CrmdParent");
    // With a parent given, the join keeps only items that the tree function returns for it. The
    // parent was read as a number, so only digits and a sign reach the statement.
    if (parent != 0)
        gather.RegisterJoin(
            TSQLText::Trusted("inner join fnCrmDataTree(" + std::to_string(parent) + ") on \"ID\" = \"CrmdID\""));
    TvqeSession* session = Session();
    // Applied last and regardless of the parameters, so no filter a caller passes can lift it.
    // Without a session the rule is built for user 0.
    if (!AgnCrmIsAdmin(session))
        gather.FilterCustom(TSQLText::Trusted(AgnCrmVisibility(session == nullptr ? 0 : session->UserID(), vMarks)));
    return gather;
}

// Pairs the keys with the values by position and hands them to the other overload.
TSQLGather TagnAgent::GatherUserCRMs(const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues,
                                     const std::vector<TManagedParams>& vMarks) {
    return GatherUserCRMs(TManagedParams(vKeys, vValues), vMarks);
}

// Runs the statement of GatherUserCRMs. A user without the admin flag who passes no marks sees
// just the items he made himself, so use the overload without marks unless they are already at
// hand.
std::unique_ptr<TDON_Array> TagnAgent::EnumUserCRMs(const TManagedParams& vParams,
                                                    const std::vector<TManagedParams>& vMarks) {
    TvqeSession* session = Session();
    if (session == nullptr) return std::make_unique<TDON_Array>(nullptr);
    const TSQLGather gather = GatherUserCRMs(vParams, vMarks);
    std::unique_ptr<TDON_Array> items;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) { items = prmDB::LookupData(Transaction, gather); });
    // Gives an array object in every case, so callers need no null check.
    return items != nullptr ? std::move(items) : std::make_unique<TDON_Array>(nullptr);
}

std::unique_ptr<TDON_Array> TagnAgent::EnumUserCRMs(const TManagedParams& vParams) {
    // For an admin the marks would be ignored anyway, so the query for them is spared.
    if (AgnCrmIsAdmin(Session())) return EnumUserCRMs(vParams, {});
    return EnumUserCRMs(vParams, EnumCRMMarks());
}

// Gives one parameter set per mark, in the form AgnCrmVisibility reads. The list does not depend
// on the user, so a caller may load it once and pass it to several CRM queries.
std::vector<TManagedParams> TagnAgent::EnumCRMMarks() {
    std::vector<TManagedParams> marks;
    TvqeSession* session = Session();
    if (session == nullptr) return marks;
    // Each column as its text, the user sets' JSON as written.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnCrmMarksSQL);
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done()) {
            TManagedParams mark;
            // These names must match both the columns of the statement and the names
            // AgnCrmVisibility asks for.
            for (const char* name : {"CrmkID", "CrmkIsState", "CrmkUsers", "CrmuData"})
                mark.AppendPair(name, kvFields::ReadAsString(Command.Fields()->FieldByName(name)));
            marks.push_back(std::move(mark));
        }
    });
    return marks;
}

// ---- the imports ----

bool TagnAgent::CrmImportAppointments() {
    // The import makes the marks first, then the pair tables, then copies the appointments and
    // their state items through them, redirects the reminders and only then empties the old
    // tables. Each step uses keys made by the one before it, so the order must be kept.
    TvqeSession* session = Session();
    if (session == nullptr) return false;
    AgnCrmRequireAdmin(session, "appointments");
    session->TRExecute([&](TkvcSQLCommand& Command) {
        const Integer users = AgnCrmUserSet(
            Command,
            "with \"AptCTE\" (\"User\", \"Links\") as (select \"AptuUser\", jsonb_agg(\"AptuLink\") from \"ApptUsers\" "
            "group by \"AptuUser\") select jsonb_object_agg(\"User\", \"Links\")::text from \"AptCTE\"",
            "ApptUsers");
        // Without user links nothing is moved and the log gets a message; the method still returns
        // true, since false is kept for a missing session.
        if (users == 0) {
            prmClasses::LogWriteln(std::string("msgNoData"));
            return;
        }
        // A CRM item holds no dealer, sub-account, reference or state period:
        // appointments that carry them stay where they are.
        const Int64 held = AgnCrmNumber(
            Command, "select (select count(*) from \"Appointments\" where coalesce(\"ApptDealer\", 0) <> 0 or "
                     "coalesce(\"ApptSubAccount\", 0) <> 0 or coalesce(\"ApptRefMuniment\", 0) <> 0 or "
                     "coalesce(\"ApptRefID\", 0) <> 0 or coalesce(\"ApptRefData\", 0) <> 0) + (select count(*) from "
                     "\"AptsItems\" where \"AstmFromDate\" is not null or \"AstmToDate\" is not null)");
        // An appointment counts once however many of these values it holds, and each state item
        // with a period counts once more: two such appointments and one such item report 3.
        // Stopping here keeps the old tables from being emptied while they hold data that was not
        // copied.
        if (held != 0)
            throw Exception("Cannot import the appointments into the CRM: " + std::to_string(held) +
                            " appointments or state items hold a dealer, a sub-account, a reference or a state "
                            "period, which a CRM item cannot keep");
        Integer group = 0;
        const std::map<Integer, Integer> states = AgnCrmStateMarks(
            Command,
            "select \"AptsID\" as \"ID\", \"AptsName\" as \"Name\", \"AptsColor\" as \"Color\", \"AptsIsFinal\" as "
            "\"IsFinal\", null::integer as \"Index\", 0 as \"HTMLTemplate\", 0 as \"RemindHours\", 0 as \"Period\" "
            "from \"ApptStates\" order by \"AptsID\"",
            "Appoitment States", group);
        // Type id to mark id. The constants in the select below fill the columns that appointment
        // types lack.
        std::map<Integer, Integer> kinds;
        for (const TAgnCrmSourceMark& type : AgnCrmReadMarks(
                 Command, "select \"AptyID\" as \"ID\", \"AptyName\" as \"Name\", \"AptyColor\" as \"Color\", false "
                          "as \"IsFinal\", null::integer as \"Index\", \"AptyHTMLTemplate\" as \"HTMLTemplate\", "
                          "\"AptyRemindHours\" as \"RemindHours\", \"AptyPeriod\" as \"Period\" from \"ApptTypes\" "
                          "order by \"AptyID\"")) {
            Integer mark = AgnCrmFindMark(Command, type.Name, false);
            // A mark that already has the type's name is used as it is and keeps its own users,
            // states and reminder settings; only a new mark takes those of the type.
            if (mark == 0) {
                Command.SetSQLText(
                    prmSQL::ForInsert("CrmMarks",
                                      {"CrmkName", "CrmkColor", "CrmkIsRange", "CrmkUsers", "CrmkHTMLTemplate",
                                       "CrmkRemindHours", "CrmkPeriod", "CrmkStates"},
                                      {"CrmkID"})
                        .str());
                kvFields::WriteAsString(Command.Param("CrmkName"), type.Name);
                kvFields::WriteAsInteger(Command.Param("CrmkColor"), type.Color);
                kvFields::WriteAsBoolean(Command.Param("CrmkIsRange"), true);
                kvFields::WriteAsForeign(Command.Param("CrmkUsers"), users);
                kvFields::WriteAsForeign(Command.Param("CrmkHTMLTemplate"), type.HTMLTemplate);
                kvFields::WriteAsInteger(Command.Param("CrmkRemindHours"), type.RemindHours);
                kvFields::WriteAsInteger(Command.Param("CrmkPeriod"), type.Period);
                kvFields::WriteAsForeign(Command.Param("CrmkStates"), group);
                mark = Integer(AgnCrmReturnedKey(Command));
            }
            kinds[type.ID] = mark;
        }
        // The maps live in the program, while the copying is done by the database in single
        // statements, so they are written to tables there first.
        AgnCrmPairTable(Command, "AgnCrmKinds", "integer");
        AgnCrmFillPairs(Command, "AgnCrmKinds", kinds);
        AgnCrmPairTable(Command, "AgnCrmStates", "integer");
        AgnCrmFillPairs(Command, "AgnCrmStates", states);
        AgnCrmItemPairs(Command, "Appointments", "ApptID");
        // The left join keeps an appointment whose type has no pair; it arrives without a mark
        // instead of being lost. A user or contact of 0 becomes null, and session and creation
        // date are carried over, so the item still shows who made it and when.
        AgnCrmRun(
            Command,
            "insert into \"CrmData\" (\"CrmdID\", \"CrmdParent\", \"CrmdSession\", \"CrmdMark\", \"CrmdUser\", "
            "\"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", \"CrmdToDate\", \"CrmdNote\", \"CrmdCreateDate\", "
            "\"CrmdLocation\") select i.\"New\", 0, a.\"ApptSession\", k.\"New\", nullif(a.\"ApptUser\", 0), "
            "a.\"ApptName\", nullif(a.\"ApptContact\", 0), a.\"ApptFromDate\", a.\"ApptToDate\", "
            "a.\"ApptMessage\", a.\"ApptCreateDate\", '' from \"Appointments\" a join \"AgnCrmItems\" i on "
            "i.\"Old\" = a.\"ApptID\" left join \"AgnCrmKinds\" k on k.\"Old\" = a.\"ApptType\" order by i.\"New\"");
        // The item join is an inner one, so state items without a moved appointment are not
        // copied. A state without a pair gives null. The order by the old key inserts the history
        // in its old sequence.
        AgnCrmRun(
            Command,
            "insert into \"CrmdStates\" (\"CmstData\", \"CmstMark\", \"CmstNote\", \"CmstSession\", "
            "\"CmstCreateDate\") select i.\"New\", s.\"New\", t.\"AstmNote\", t.\"AstmSession\", "
            "t.\"AstmCreateDate\" from \"AptsItems\" t join \"AgnCrmItems\" i on i.\"Old\" = t.\"AstmAppointment\" "
            "left join \"AgnCrmStates\" s on s.\"Old\" = t.\"AstmState\" order by t.\"AstmID\"");
        // The reminders not sent yet now remind of the CRM items.
        AgnCrmRun(Command, "update \"SMSs\" set \"SmsRefID\" = i.\"New\", \"SmsRefData\" = " +
                               std::to_string(agnClasses::CrmSMSRefData) +
                               " from \"AgnCrmItems\" i where \"SmsRefID\" = i.\"Old\" and \"SmsRefData\" = " +
                               std::to_string(agnClasses::ApptSMSRefData) + " and not coalesce(\"SmsIsSent\", false)");
        // Runs after everything has been copied. State items go before the appointments and states
        // they point to, and appointments before their types, so no row loses its target while it
        // still exists.
        for (const char* table : {"AptsItems", "Appointments", "ApptStates", "ApptTypes", "ApptUsers"})
            AgnCrmRun(Command, std::string("delete from \"") + table + "\"");
        AgnCrmRun(Command, "update \"HTMLTemplates\" set \"HtplClass\" = 17 where \"HtplClass\" = 15");
        AgnCrmDropPairs(Command);
    });
    return true;
}

// All tasks go under one new mark with the given name, as tasks have no types of their own. Beyond
// that it follows the import of appointments: user set, state marks, item keys, copies, then
// emptying the old tables.
bool TagnAgent::CrmImportTasks(const std::string& vName) {
    TvqeSession* session = Session();
    if (session == nullptr) return false;
    AgnCrmRequireAdmin(session, "tasks");
    // The name is checked before any statement runs, so an empty one leaves the database
    // unchanged.
    if (vName.empty()) throw Exception("Cannot import the tasks into the CRM: their mark needs a name");
    session->TRExecute([&](TkvcSQLCommand& Command) {
        const Integer users = AgnCrmUserSet(
            Command,
            "with \"TskCTE\" (\"User\", \"Links\") as (select \"TkuUser\", jsonb_agg(\"TkuLink\") from \"TskUsers\" "
            "group by \"TkuUser\") select jsonb_object_agg(\"User\", \"Links\")::text from \"TskCTE\"",
            "TaskUsers");
        // Ends as the import of appointments does without links: a log message, nothing moved, and
        // true as the result.
        if (users == 0) {
            prmClasses::LogWriteln(std::string("msgNoData"));
            return;
        }
        Integer group = 0;
        const std::map<Integer, Integer> states = AgnCrmStateMarks(
            Command,
            "select \"TksID\" as \"ID\", \"TksName\" as \"Name\", \"TksColor\" as \"Color\", \"TksIsFinal\" as "
            "\"IsFinal\", null::integer as \"Index\", 0 as \"HTMLTemplate\", 0 as \"RemindHours\", 0 as \"Period\" "
            "from \"TskStates\" order by \"TksID\"",
            "Task States", group);
        // The mark is always inserted here; a mark that already has this name is not looked up or
        // reused.
        Command.SetSQLText(
            prmSQL::ForInsert("CrmMarks", {"CrmkName", "CrmkColor", "CrmkUsers", "CrmkStates"}, {"CrmkID"}).str());
        kvFields::WriteAsString(Command.Param("CrmkName"), vName);
        kvFields::WriteAsInteger(Command.Param("CrmkColor"), 17919);
        kvFields::WriteAsForeign(Command.Param("CrmkUsers"), users);
        kvFields::WriteAsForeign(Command.Param("CrmkStates"), group);
        const Int64 mark = AgnCrmReturnedKey(Command);
        AgnCrmPairTable(Command, "AgnCrmStates", "integer");
        AgnCrmFillPairs(Command, "AgnCrmStates", states);
        // Fixes the new key of each task, which the state items and the attachments below need as
        // well.
        AgnCrmItemPairs(Command, "Tasks", "TskID");
        // A task has one date, so it becomes both start and end of the item. The mark is the same
        // for all rows and is written into the text as a number, which is why no table of kinds is
        // needed.
        AgnCrmRun(Command,
                  "insert into \"CrmData\" (\"CrmdID\", \"CrmdParent\", \"CrmdSession\", \"CrmdMark\", \"CrmdUser\", "
                  "\"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", \"CrmdToDate\", \"CrmdNote\", \"CrmdCreateDate\", "
                  "\"CrmdLocation\") select i.\"New\", 0, t.\"TskSession\", " +
                      std::to_string(mark) +
                      ", nullif(t.\"TskUser\", 0), t.\"TskCaption\", nullif(t.\"TskContact\", 0), t.\"TskDate\", "
                      "t.\"TskDate\", t.\"TskBody\", t.\"TskCreateDate\", '' from \"Tasks\" t join \"AgnCrmItems\" i "
                      "on i.\"Old\" = t.\"TskID\" order by i.\"New\"");
        // Carries the history over as for appointments: old states are translated through the pair
        // table, and items of no moved task are left out.
        AgnCrmRun(Command,
                  "insert into \"CrmdStates\" (\"CmstData\", \"CmstMark\", \"CmstNote\", \"CmstSession\", "
                  "\"CmstCreateDate\") select i.\"New\", s.\"New\", t.\"TstmNote\", t.\"TstmSession\", "
                  "t.\"TstmCreateDate\" from \"TskItems\" t join \"AgnCrmItems\" i on i.\"Old\" = t.\"TstmTask\" "
                  "left join \"AgnCrmStates\" s on s.\"Old\" = t.\"TstmState\" order by t.\"TstmID\"");
        // The attachments of the moved tasks (owner "Tasks") follow them;
        // those of other records stay.
        AgnCrmRun(Command, "update \"Attachments\" set \"AttGuid\" = 'CrmData', \"AttRefID\" = i.\"New\" from "
                           "\"AgnCrmItems\" i where \"AttGuid\" = 'Tasks' and \"AttRefID\" = i.\"Old\"");
        for (const char* table : {"TskInfo", "TskItems", "Tasks", "TskStates", "TskUsers"})
            AgnCrmRun(Command, std::string("delete from \"") + table + "\"");
        AgnCrmDropPairs(Command);
    });
    return true;
}

// Works have kinds but no states and no user links, so there is no state group, no user set and no
// early end for missing links. Kinds become marks, the works become items, and the old tables are
// emptied.
bool TagnAgent::CrmImportWorks() {
    TvqeSession* session = Session();
    if (session == nullptr) return false;
    AgnCrmRequireAdmin(session, "works");
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // Kind id to mark id, with an existing mark of the same name reused as for appointment
        // types.
        std::map<Integer, Integer> kinds;
        for (const TAgnCrmSourceMark& kind : AgnCrmReadMarks(
                 Command, "select \"WkkID\" as \"ID\", \"WkkName\" as \"Name\", \"WkkColor\" as \"Color\", false as "
                          "\"IsFinal\", \"WkkIndex\" as \"Index\", 0 as \"HTMLTemplate\", 0 as \"RemindHours\", 0 as "
                          "\"Period\" from \"WokKinds\" order by \"WkkID\"")) {
            Integer mark = AgnCrmFindMark(Command, kind.Name, false);
            if (mark == 0) {
                Command.SetSQLText(
                    prmSQL::ForInsert("CrmMarks", {"CrmkName", "CrmkColor", "CrmkIndex", "CrmkIsRange"}, {"CrmkID"})
                        .str());
                kvFields::WriteAsString(Command.Param("CrmkName"), kind.Name);
                kvFields::WriteAsInteger(Command.Param("CrmkColor"), kind.Color);
                // A kind without an index must stay without one; writing 0 would give the mark an
                // index its source never had.
                if (kind.HasIndex)
                    kvFields::WriteAsInteger(Command.Param("CrmkIndex"), kind.Index);
                else
                    kvFields::WriteIsNull(Command.Param("CrmkIndex"), true);
                kvFields::WriteAsBoolean(Command.Param("CrmkIsRange"), true);
                mark = Integer(AgnCrmReturnedKey(Command));
            }
            kinds[kind.ID] = mark;
        }
        AgnCrmPairTable(Command, "AgnCrmKinds", "integer");
        AgnCrmFillPairs(Command, "AgnCrmKinds", kinds);
        // No keys are drawn beforehand, because nothing else is moved that would have to find the
        // new items. The user is the one whose session recorded the work. Date and time are added
        // into one moment: 5 March with 08:30 and 10:00 gives that day from 08:30 to 10:00, and a
        // missing time counts as 00:00.
        AgnCrmRun(Command,
                  "insert into \"CrmData\" (\"CrmdParent\", \"CrmdSession\", \"CrmdMark\", \"CrmdUser\", "
                  "\"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", \"CrmdToDate\", \"CrmdNote\", \"CrmdCreateDate\", "
                  "\"CrmdLocation\") select 0, w.\"WkdSession\", k.\"New\", coalesce(s.\"SesUser\", 0), w.\"WkdName\", "
                  "nullif(w.\"WkdContact\", 0), w.\"WkdDate\" + coalesce(w.\"WkdFromTime\", '00:00'), "
                  "w.\"WkdDate\" + coalesce(w.\"WkdToTime\", '00:00'), w.\"WkdNote\", w.\"WkdCreateDate\", "
                  "coalesce(w.\"WkdLocation\", '') from \"WokData\" w left join \"Sessions\" s on s.\"SesID\" = "
                  "w.\"WkdSession\" left join \"AgnCrmKinds\" k on k.\"Old\" = w.\"WkdKind\" order by w.\"WkdID\"");
        // The works go before the kinds they refer to.
        for (const char* table : {"WokData", "WokKinds"})
            AgnCrmRun(Command, std::string("delete from \"") + table + "\"");
        AgnCrmDropPairs(Command);
    });
    return true;
}

// ---- contacts ----

Integer TagnAgent::SpeedInsertContact(const std::string& vName, Integer vParent) {
    // Creates a contact from a name and a parent alone and gives its key. An empty name or a
    // missing session writes nothing and gives 0.
    TvqeSession* session = Session();
    if (session == nullptr || vName.empty()) return 0;
    Integer id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnSpeedContactSQL);
        kvFields::WriteAsString(Command.Param("Name"), vName);
        kvFields::WriteAsInteger(Command.Param("Parent"), vParent);
        // The user is passed only to find his department; the contact itself does not store him
        // here.
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        id = Integer(AgnCrmReturnedKey(Command));
    });
    return id;
}

// An element 12 whose info holds an ElmArchive of 40 gives 40; without that entry it gives 12, so
// each existing element has an archive. 0 means that the element does not exist, the id was 0 or
// there is no session.
Integer TagnAgent::LookupElmArchive(Integer vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return 0;
    Integer archive = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnElmArchiveSQL);
        kvFields::WriteAsInteger(Command.Param("ID"), vID);
        if (!Command.Execute(true) || Command.Done()) return;
        // The info is the element's JSON text; one that holds no object names no archive.
        const std::unique_ptr<TJSONValue> info =
            pmpClasses::ParseJSONValue(kvFields::ReadAsString(Command.Fields()->FieldByName("ElmInfo")));
        // The cast gives null for text that is no JSON object, and the archive then stays 0 for
        // the fallback below.
        if (const auto* object = dynamic_cast<const TDON_Object*>(info.get()))
            archive = Integer(AgnCrmParamInt64(TManagedParams(*object), "ElmArchive"));
        if (archive == 0) archive = kvFields::ReadAsInteger(Command.Fields()->FieldByName("ElmID"));
    });
    return archive;
}

namespace agnClasses {

// Uses the global session, as there is no agent here. Contact 4 with a child 9 gives "{4,9}", the
// text form of a PostgreSQL array. An empty text means that no contact was asked for, which
// callers must tell apart from "{-1}".
std::string CntArrayAgg(Integer vContact) {
    if (vContact < 1) return {};
    TvqeSession* session = vqeSession();
    std::string array;
    if (session != nullptr && session->GetDB() != nullptr)
        session->TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText(sAgnCntArrayAggSQL);
            kvFields::WriteAsInteger(Command.Param("Contact"), vContact);
            if (Command.Execute(true) && !Command.Done()) array = kvFields::ReadAsString(Command.Fields()->Items(0));
        });
    // Nothing was found, or there was no database to ask. As contact ids below 1 are not accepted
    // above, -1 matches no contact, and a condition built with this array selects nothing instead
    // of everything.
    return array.empty() ? std::string("{-1}") : array;
}

// A missing Contact parameter counts as 0 and so gives the empty text.
std::string CntArrayAgg(IMiscParams& vParams) {
    IParamItem* contact = vParams.ItemOfName("Contact");
    return CntArrayAgg(contact == nullptr ? 0 : contact->GetAsInteger());
}

} // namespace agnClasses

// ---- the contact cache ----

void TCntBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    TElmBuffers::DoGetDscGUIDs(vGuids);
    // Adds the contacts' identifier to those of the base class, so that both apply to this cache.
    vGuids.push_back(agnClasses::DscContactsGuid);
}

// Builds one statement from the optional parameters and loads its rows. Each filter narrows the
// result further, so Contact, DscCntFilter and the creation period can be used together, and
// without parameters only the departments limit the list.
void TCntBuffers::DoLoadBuffers() {
    // Without a transaction there is nothing to read from, and the method leaves without loading.
    if (Transaction() == nullptr) return;
    TSQLGather gather("viewIsContacts");
    gather.RegisterField({"ElmID", "ElmName", "ElmCode", "ElmIsBook", "ElmParent", "ElmBarcode", "ElmLocation"});
    // The parameter object and each item in it may be absent; every access below checks for that.
    IMiscParams* params = Params().get();
    IParamItem* item = params == nullptr ? nullptr : params->ItemOfName("Contact");
    const Integer contact = item == nullptr ? 0 : item->GetAsInteger();
    // The tree starts at the contact itself and adds the children of what it has found until
    // nothing new turns up. The statement refers to its own name, so it must be registered as
    // recursive, which the last argument does.
    if (contact != 0) {
        // Each contact once, also over a parent cycle.
        gather.RegisterWithStatement(
            TSQLText::Trusted("\"CntTree\" (\"MID\") as (select \"ElmID\" from \"viewIsContacts\" where \"ElmID\" = " +
                              std::to_string(contact) +
                              " union select c.\"ElmID\" from \"viewIsContacts\" c join \"CntTree\" on "
                              "c.\"ElmParent\" = \"MID\")"),
            true);
        // The tree holds only ids; the fields still come from the main view, which is limited to
        // those ids here.
        gather.FilterCustom("(\"ElmID\" in (select \"MID\" from \"CntTree\"))");
    }
    item = params == nullptr ? nullptr : params->ItemOfName("DscCntFilter");
    if (item != nullptr && !item->GetAsString().empty()) {
        // The ids are read as numbers, so nothing of the text reaches the statement.
        const std::vector<Int64> ids = AgnCrmIntegers(item->GetAsString());
        gather.FilterCustom(
            TSQLText::Trusted("(\"ElmID\" in (" + (ids.empty() ? std::string("null") : AgnCrmIntegerList(ids)) + "))"));
    }
    item = params == nullptr ? nullptr : params->ItemOfName("FilterData");
    // FilterData only switches the filter on; the limits come from CntFromDate and CntToDate,
    // where a missing one is passed as 0.
    if (item != nullptr && !item->GetIsEmpty()) {
        IParamItem* from = params->ItemOfName("CntFromDate");
        IParamItem* to = params->ItemOfName("CntToDate");
        gather.FilterDateTime("ElmCreateDate", from == nullptr ? TDateTime(0) : from->GetAsDateTime(),
                              to == nullptr ? TDateTime(0) : to->GetAsDateTime());
    }
    // Added independently of the parameters, so the session's department rule also holds for a
    // sub-tree or a list of ids.
    if (TvqeSession* session = vqeSession()) session->FilterDepartments(gather, "ElmDepartment");
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(gather.MakeSelectSQL().str());
    if (command->Execute(true)) LoadRows(*command);
}

// ---- the CRM document kind ----

void TagnCRMMuniment::DoFillMunData(TMunData& vData) const {
    // The base class fills the record first and the lines below then replace its values; the other
    // way round the base could overwrite them.
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "AgnCRM";
    vData.Group = "Agenda";
    vData.BrowserGuid = "AgnCRMs";
    vData.ReportName = "repAgnCRM";
}

void TagnCRMMuniment::DoEnumOptions(TMunOptions& vOptions) {
    // The options of the base class come first, and this kind's own is added after them.
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoCRM", true);
}
