// Part of the unit vqeSessions: descriptor groups and descriptor values.

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include <algorithm>

namespace {

using TBind = std::function<void(TkvcSQLCommand& Command)>;
using TRow = std::function<void(TkvcSQLCommand& Command)>;

// Runs vSQL with vBind's values on the session's transaction, vRow once per
// row when given; nothing when not connected.
void ForEachRow(TvqeSession& vSession, const std::string& vSQL, const TBind& vBind, const TRow& vRow = {}) {
    // db is checked before any SQL is built, so without a connection neither vBind nor vRow runs.
    // A caller's result then keeps the value it was declared with: an empty array, 0, an empty
    // string or "[]".
    TkvcSQLConnection* db = vSession.GetDB();
    if (db == nullptr || !db->Connected()) return;
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        // The text goes in before vBind runs, because vBind asks for parameters by the ?names that
        // stand in it.
        Command.SetSQLText(vSQL);
        vBind(Command);
        // Updates, deletes and inserts pass no vRow and execute without asking for rows.
        if (!vRow) {
            (void)Command.Execute(false);
            return;
        }
        // The result of Execute(true) decides whether the loop starts, and Done() is tested before
        // every call of vRow. An empty result therefore never reaches vRow, and the row lambdas
        // may read their columns without testing for a row.
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            vRow(Command);
    });
}

// Columns are found by the name in the select list, aliases such as "Member" included, so renaming
// one in the SQL means renaming it in the row lambda too.
const TkvcField* DescriptorColumn(TkvcSQLCommand& vCommand, const char* vName) {
    return vCommand.Fields()->Find(vName);
}

// Sets the entry vID of vKeys (grown as needed) with Hit 1.
TKeyRec& Mark(TKeyArray& vKeys, Integer vID) {
    // The ID is the index: ID 5 on an empty array grows it to 6 entries, and 0 to 4 keep their
    // defaults until marked. vID must not be negative, since the cast would turn it into a huge
    // size; the queries that feed this filter on >= 0. The returned reference holds only until the
    // next growth.
    if (static_cast<size_t>(vID) >= vKeys.size()) vKeys.resize(static_cast<size_t>(vID) + 1);
    TKeyRec& key = vKeys[static_cast<size_t>(vID)];
    key.Hit = 1;
    return key;
}

// The values' class and descriptor as "Guid" and "Descriptor".
void BindClassDescriptor(TkvcSQLCommand& vCommand, const std::string& vGuid, Integer vDescriptor) {
    kvFields::WriteAsString(vCommand.Param("Guid"), vGuid);
    kvFields::WriteAsInteger(vCommand.Param("Descriptor"), vDescriptor);
}

} // namespace

// Returns the groups of a class in an array indexed by "DcgID", so the query needs no order.
// Numbers that belong to other classes or to no group stay as unmarked gaps; callers tell them
// apart by Hit, not by position or size.
TKeyArray TvqeSession::EnumDscGroups(const std::string& vClass) {
    TKeyArray keys;
    if (vClass.empty()) return keys;
    ForEachRow(
        *this, "select \"DcgID\", \"DcgName\" from \"DscGroups\" where \"DcgGuid\" = ?Class and \"DcgID\" >= 0",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("Class"), vClass); },
        [&](TkvcSQLCommand& Command) {
            const Integer id = kvFields::ReadAsInteger(DescriptorColumn(Command, "DcgID"));
            TKeyRec& key = Mark(keys, id);
            key.Name = kvFields::ReadAsString(DescriptorColumn(Command, "DcgName"));
            key.Data = id;
        });
    return keys;
}

// The left join keeps every descriptor in the result even when vGroup matches no group. "DcgItems"
// is then null, the any() test gives null, and coalesce turns that into false, so the array is
// sized but nothing is marked.
TKeyArray TvqeSession::EnumDscGroupItems(Integer vGroup) {
    // Every descriptor, to size the array; the group's members flagged.
    TKeyArray keys;
    ForEachRow(
        *this,
        "select d.\"DscID\", d.\"DscName\", d.\"DscSubTypeName\", d.\"DscType\", "
        "coalesce(d.\"DscID\" = any(g.\"DcgItems\"), false) as \"Member\" "
        "from \"Descriptors\" d left join \"DscGroups\" g on g.\"DcgID\" = ?Group "
        "where d.\"DscID\" >= 0 order by d.\"DscID\"",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("Group"), vGroup); },
        [&](TkvcSQLCommand& Command) {
            const Integer id = kvFields::ReadAsInteger(DescriptorColumn(Command, "DscID"));
            // This comes before the member test so that non-members count towards the size too:
            // with a highest "DscID" of 7 the array ends with 8 entries, even if the group holds
            // only descriptor 2.
            if (static_cast<size_t>(id) >= keys.size()) keys.resize(static_cast<size_t>(id) + 1);
            // The return leaves only this row's lambda, and the loop goes on with the next
            // descriptor. Group 0 means no group and gives an array without marks.
            if (vGroup == 0 || !kvFields::ReadAsBoolean(DescriptorColumn(Command, "Member"))) return;
            TKeyRec& key = Mark(keys, id);
            key.Name = kvFields::ReadAsString(DescriptorColumn(Command, "DscName"));
            key.Code = kvFields::ReadAsString(DescriptorColumn(Command, "DscSubTypeName"));
            key.Tag = kvFields::ReadAsInteger(DescriptorColumn(Command, "DscType"));
            key.Data = id;
        });
    return keys;
}

// Unlike EnumDscGroupItems this gives a compact list of the members alone, in display order:
// "DscIndex" first, with "DscID" settling ties. An ID listed twice in "DcgItems" still appears
// once, as any() only tests membership.
std::vector<std::pair<Integer, std::string>> TvqeSession::BuildDscGroupItems(Integer vGroup) {
    std::vector<std::pair<Integer, std::string>> items;
    if (vGroup == 0) return items;
    ForEachRow(
        *this,
        "select d.\"DscID\", d.\"DscName\" from \"Descriptors\" d join \"DscGroups\" g on g.\"DcgID\" = ?Group "
        "and d.\"DscID\" = any(g.\"DcgItems\") order by d.\"DscIndex\", d.\"DscID\"",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("Group"), vGroup); },
        [&](TkvcSQLCommand& Command) {
            items.emplace_back(kvFields::ReadAsInteger(DescriptorColumn(Command, "DscID")),
                               kvFields::ReadAsString(DescriptorColumn(Command, "DscName")));
        });
    return items;
}

// The assignment is a Registry value in section "ElmDscGroups" under data 0, named by the
// element's number in decimal. 0 means the element has no group.
Integer TvqeSession::LookupElmDscGroup(Integer vElement) {
    if (vElement == 0) return 0;
    const std::string text = ReadRegistry("ElmDscGroups", 0, std::to_string(vElement));
    try {
        // "12" gives 12 and a missing entry gives 0. Text without a leading number, or one too
        // large for long, makes stol throw and also ends as 0.
        return text.empty() ? 0 : static_cast<Integer>(std::stol(text));
    } catch (const std::exception&) {
        return 0;
    }
}

// Removes the descriptor's values for all classes, records and versions, as the descriptor is the
// only condition. 0 is refused before any SQL runs.
void TvqeSession::DeleteDscData(Integer vDescriptor) {
    if (vDescriptor == 0) return;
    ForEachRow(*this, "delete from \"DscData\" where \"DscdDescriptor\" = ?Descriptor",
               [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("Descriptor"), vDescriptor); });
}

void TvqeSession::MoveDscData(Integer vFrom, Integer vTo) {
    // Equal numbers must stop here: the update would otherwise match its own rows and shift them,
    // turning numbers 0 to 2 into 3 to 5.
    if (vFrom == 0 || vTo == 0 || vFrom == vTo) return;
    // Every moved number ends above the target's highest, so no moved value
    // shares a record's number with one the target already held; a target
    // without values keeps the moved numbers.
    ForEachRow(*this,
               "update \"DscData\" set \"DscdDescriptor\" = ?To, \"DscdNumber\" = \"DscdNumber\" + "
               "(select coalesce(max(t.\"DscdNumber\") + 1, 0) from \"DscData\" t where t.\"DscdDescriptor\" = ?To) "
               "where \"DscdDescriptor\" = ?From",
               [&](TkvcSQLCommand& Command) {
                   // With a highest number of 4 under vTo the offset is 5, so moved numbers 0 and
                   // 1 become 5 and 6. The subquery sees the table as it was before the update, so
                   // the offset is the same for every row.
                   kvFields::WriteAsInteger(Command.Param("From"), vFrom);
                   kvFields::WriteAsInteger(Command.Param("To"), vTo);
               });
}

// Finds a record by the exact text of one of its values. When several records share the text the
// lowest "DscdID" wins, and 0 means no match.
Int64 TvqeSession::LookupDscdID(const std::string& vGuid, Integer vDescriptor, const std::string& vText) {
    Int64 id = 0;
    if (vGuid.empty() || vDescriptor == 0 || vText.empty()) return id;
    ForEachRow(
        *this,
        "select \"DscdID\" from \"viewDscData\" where \"DscdGuid\" = ?Guid and \"DscdDescriptor\" = ?Descriptor "
        "and \"DscdText\" = ?Text order by \"DscdID\" limit 1",
        [&](TkvcSQLCommand& Command) {
            BindClassDescriptor(Command, vGuid, vDescriptor);
            kvFields::WriteAsString(Command.Param("Text"), vText);
        },
        [&](TkvcSQLCommand& Command) { id = kvFields::ReadAsInt64(DescriptorColumn(Command, "DscdID")); });
    return id;
}

// Reads the text of the version 0 value with the lowest number, so of several values under one
// descriptor only the first is returned.
std::string TvqeSession::LookupDscdText(const std::string& vGuid, Integer vDescriptor, Int64 vID) {
    std::string text;
    if (vGuid.empty() || vDescriptor == 0 || vID == 0) return text;
    ForEachRow(
        *this,
        "select \"DscdText\" from \"viewDscData\" where \"DscdGuid\" = ?Guid and \"DscdDescriptor\" = ?Descriptor "
        "and \"DscdID\" = ?ID and \"DscdVersion\" = 0 order by \"DscdNumber\" limit 1",
        [&](TkvcSQLCommand& Command) {
            BindClassDescriptor(Command, vGuid, vDescriptor);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
        },
        [&](TkvcSQLCommand& Command) {
            const TkvcField* field = DescriptorColumn(Command, "DscdText");
            // A null text leaves the result empty, the same answer as for no row.
            if (!field->GetIsNull()) text = kvFields::ReadAsString(field);
        });
    return text;
}

// Writes the record as given, without a check or a search for a free number; the caller picks
// Number and Version. The lookups for current values read only Version 0.
void TvqeSession::InsertDscData(const TDscDataRec& vRec) {
    ForEachRow(*this,
               "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
               "\"DscdDescriptor\", \"DscdValue\") values (?Guid, ?Version, ?ID, ?Number, ?Descriptor, ?Value)",
               [&](TkvcSQLCommand& Command) {
                   kvFields::WriteAsString(Command.Param("Guid"), vRec.Guid);
                   kvFields::WriteAsInteger(Command.Param("Version"), vRec.Version);
                   kvFields::WriteAsInt64(Command.Param("ID"), vRec.ID);
                   kvFields::WriteAsInteger(Command.Param("Number"), vRec.Number);
                   kvFields::WriteAsInteger(Command.Param("Descriptor"), vRec.Descriptor);
                   kvFields::WriteAsString(Command.Param("Value"), vRec.Value);
               });
}

// The database builds the whole JSON array, ordered by descriptor and number. The class GUID comes
// from "DscGuid" in the kind's "MunData"; if that is missing the comparison is null and no value
// matches.
std::string TvqeSession::LookupMunDescriptors(Integer vKind, Int64 vID) {
    // An aggregate without grouping returns one row even for no values, where json_agg gives null
    // and coalesce makes it "[]". This start value covers the early return and the unconnected
    // session.
    std::string json = "[]";
    if (vKind == 0 || vID == 0) return json;
    ForEachRow(
        *this,
        "select coalesce(json_agg(json_build_object('Descriptor', v.\"DscdDescriptor\", 'Name', v.\"DscdDscName\", "
        "'Value', v.\"DscdValue\", 'Text', v.\"DscdText\") order by v.\"DscdDescriptor\", v.\"DscdNumber\"), "
        "'[]'::json)::text from \"viewDscData\" v where v.\"DscdVersion\" = 0 and v.\"DscdID\" = ?ID and "
        "v.\"DscdGuid\" = (select m.\"MunData\"->>'DscGuid' from \"Muniments\" m where m.\"MunID\" = ?Kind)",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("Kind"), vKind);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
        },
        [&](TkvcSQLCommand& Command) { json = kvFields::ReadAsString(Command.Fields()->Items(0)); });
    return json;
}

// Gives one parameter set per non-empty value whose descriptor has the subtype 'Email', so a
// record with two addresses yields two entries with the same "DscdID".
std::vector<std::shared_ptr<IMiscParams>> TvqeSession::LookupElementEmails(const std::string& vGuid, Int64 vID) {
    std::vector<std::shared_ptr<IMiscParams>> emails;
    if (vGuid.empty() || vID == 0) return emails;
    ForEachRow(
        *this,
        "select \"DscdID\", \"DscdValue\" from \"viewDscData\" where \"DscdGuid\" = ?Guid and \"DscdID\" = ?ID "
        "and \"DscdVersion\" = 0 and \"DscdDscSubTypeName\" = 'Email' and coalesce(\"DscdValue\", '') <> '' "
        "order by \"DscdDescriptor\", \"DscdNumber\"",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsString(Command.Param("Guid"), vGuid);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
        },
        [&](TkvcSQLCommand& Command) {
            // A new object for each row, since the list shares ownership of it after the push.
            std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
            params->AddValue("DscdID", TValue::From(kvFields::ReadAsInt64(DescriptorColumn(Command, "DscdID"))));
            params->AddValue("DscdValue", TValue::From(kvFields::ReadAsString(DescriptorColumn(Command, "DscdValue"))));
            emails.push_back(std::move(params));
        });
    return emails;
}
