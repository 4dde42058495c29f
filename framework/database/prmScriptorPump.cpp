// The data pump: rows of the source database into the freshly built
// destination, tables and fields matched by their GUIDs in "Guids".
#include "framework/database/prmScriptor.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"

#include <array>
#include <functional>

namespace {

// Copies table rows from a source database to a destination, pairing tables and columns by guid so
// that renamed ones still meet. Pump reads the source's Guids rows, asks TGuidsLookup for the
// destination names, and fills a TPumpData per table; DoPump then selects the source rows and
// inserts them one at a time. SrcInfo and DstInfo run in parallel: entry i of one belongs to entry
// i of the other, and the select list, insert list and parameters are all built in that order.
// Errors are logged in DoPump, pass through Pump, which resets the gauge, and reach the caller.
std::string JoinedFields(const std::vector<TPumpField>& Fields, const std::function<std::string(size_t)>& Piece) {
    std::string text;
    for (size_t i = 0; i < Fields.size(); ++i)
        text += (i == 0 ? "" : ",") + Piece(i);
    return text;
}

std::string DialectName(const std::string& Name) {
    return prmSQL::GDBName(TSQLName(Name)).str();
}

bool EndsWith(const std::string& Text, const std::string& Suffix) {
    // The size test has to come first: with a text shorter than the suffix the unsigned
    // subtraction would wrap around.
    return Text.size() >= Suffix.size() && Text.compare(Text.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

// The destination's Guids row of a GUID under a parent ("null" for tables).
class TGuidsLookup {
public:
    // The statement is set once and rerun by Find with new parameters. Coalesce turns a null
    // parent into the text 'null', because comparing a column with = never matches null; a table
    // is therefore looked up with "null" as its parent.
    TGuidsLookup(TprmCustomScriptor& Scriptor, TkvcSQLTransaction& Destination)
        : FCommand(Scriptor.CreateCommand(Destination, ctNormal)) {
        FCommand->SetSQLText("select " + Scriptor.SDBName("GudName") + ", " + Scriptor.SDBName("GudString") +
                             " from " + Scriptor.SDBName("Guids") + " where coalesce(" +
                             Scriptor.SDBName("GudParentGuid") + ", 'null') = ?GudParentGuid and " +
                             Scriptor.SDBName("GudGuid") + " = ?GudGuid");
    }
    // Name and type text; both empty when there is no row.
    std::pair<std::string, std::string> Find(const std::string& ParentGuid, const std::string& Guid) {
        // Closes the previous result before the parameters change, since one command serves all
        // lookups.
        FCommand->Close();
        kvFields::WriteAsString(FCommand->Param("GudParentGuid"), ParentGuid);
        kvFields::WriteAsString(FCommand->Param("GudGuid"), Guid);
        if (!FCommand->Execute(true) || FCommand->Done()) return {};
        return {kvFields::ReadAsString(FCommand->Field("GudName")),
                kvFields::ReadAsString(FCommand->Field("GudString"))};
    }

private:
    std::unique_ptr<TkvcSQLCommand> FCommand;
};

} // namespace

// The cast follows the name directly, so a field A with cast "::text" is selected as A::text, the
// name written the dialect's way.
std::string TPumpData::SrcFlds() const {
    return JoinedFields(SrcInfo, [this](size_t i) { return DialectName(SrcInfo[i].Name) + SrcInfo[i].Cast; });
}

std::string TPumpData::DstFlds() const {
    return JoinedFields(DstInfo, [this](size_t i) { return DialectName(DstInfo[i].Name); });
}

// Parameter names are the plain destination names, not the dialect's quoted form. For columns A
// and B the insert reads "(A,B) values (?A,?B)", in the order of DstFlds.
std::string TPumpData::DstPrms() const {
    return JoinedFields(DstInfo, [this](size_t i) { return "?" + DstInfo[i].Name; });
}

// Gives a column definition list for the source fields. The type is the source's own, else that of
// the destination field at the same index, else text, so no column is left without one.
std::string TPumpData::SrcMeta() const {
    return JoinedFields(SrcInfo, [this](size_t i) {
        std::string type = SrcInfo[i].Type;
        if (type.empty() && i < DstInfo.size()) type = DstInfo[i].Type;
        if (type.empty()) type = "text";
        return DialectName(SrcInfo[i].Name) + " " + type;
    });
}

std::string TprmCustomScriptor::DoGetSelectSQL(const std::string& vTableName, const std::string& vFieldList) {
    return "select " + vFieldList + " from " + SDBName(vTableName);
}

// Starts from an empty cast, so a dialect that leaves the text alone gets the column selected as
// it is.
std::string TprmCustomScriptor::DoCastToType(const std::string& vSourceType, const std::string& vDestinationType) {
    std::string cast;
    DoCastToType(vSourceType, vDestinationType, cast);
    return cast;
}

void TprmCustomScriptor::AssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                                     TkvcParam& vParam) {
    DoAssignValue(vSource, vDestination, vField, vParam);
}

// The value travels as its variant, never as display text: a text in the
// format settings' form (a date as "01/02/2024") is not what the
// destination reads back. Null stays null.
void TprmCustomScriptor::DoAssignValue(TkvcSQLCommand&, TkvcSQLCommand&, TkvcField& vField, TkvcParam& vParam) {
    if (vField.GetIsNull())
        vParam.Clear();
    else
        vParam.SetValue(vField.GetValue());
}

// The condition is inserted as raw SQL, so the caller must quote names in it itself. Zero comes
// back for an empty table and also when the query yields no row.
Integer TprmCustomScriptor::CountTable(TkvcSQLTransaction& vTransaction, const std::string& vTable,
                                       const std::string& vWhere) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(vTransaction, ctNormal);
    std::string sql = "select count(*) from " + SDBName(vTable);
    if (!vWhere.empty()) sql += "\r\nwhere " + vWhere + " ";
    command->SetSQLText(sql);
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

void TprmCustomScriptor::Pump(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination, TExecuteAction vAction,
                              TDatabaseMode vMode) {
    TGauge* gauge = prmClasses::Gauge();
    // Shared by the early return, the error path and the normal end, so the gauge doesn't keep
    // showing a table after the pump has stopped.
    const auto finish = [gauge] {
        gauge->SetText("");
        gauge->SetSubPosition(0);
        gauge->SetPosition(0);
    };
    try {
        std::unique_ptr<TkvcSQLCommand> tables = CreateCommand(vSource, ctNormal);
        std::unique_ptr<TkvcSQLCommand> fields = CreateCommand(vSource, ctNormal);
        TGuidsLookup lookup(*this, vDestination);

        // A source without table rows in Guids offers nothing to match, so the pump ends quietly.
        const Integer tableCount = CountTable(vSource, "Guids", SDBName("GudClassGuid") + " = 'Table'");
        if (tableCount == 0) {
            finish();
            return;
        }
        tables->SetSQLText("select " + SDBName("GudName") + ", " + SDBName("GudGuid") + " from " + SDBName("Guids") +
                           " where " + SDBName("GudClassGuid") + " = ?GudClassGuid order by " + SDBName("GudID"));
        fields->SetSQLText("select " + SDBName("GudName") + ", " + SDBName("GudGuid") + ", " + SDBName("GudString") +
                           " from " + SDBName("Guids") + " where " + SDBName("GudParentGuid") +
                           " = ?GudParentGuid order by " + SDBName("GudID"));
        kvFields::WriteAsString(tables->Param("GudClassGuid"), "Table");

        // The table list is read whole first: one command walks at a time.
        std::vector<std::pair<std::string, std::string>> sourceTables;
        for (bool more = tables->Execute(true); more && !tables->Done(); more = tables->Next())
            sourceTables.emplace_back(kvFields::ReadAsString(tables->Field("GudName")),
                                      kvFields::ReadAsString(tables->Field("GudGuid")));

        Integer done = 0;
        for (const auto& [srcTable, tableGuid] : sourceTables) {
            gauge->SetSubPosition(0);
            // A table called Cust in the source and Customers here still match when their guid is
            // the same. An empty name means the destination has no such table, and it is skipped.
            const std::string dstTable = lookup.Find("null", tableGuid).first;
            // The item may be nullptr although the destination table exists. Rounding then refuses
            // the table, while the other actions still copy it, so later uses of item must test
            // for null.
            TprmSQLItem* item = dstTable.empty() ? nullptr : FRoot->FindItem("Table", dstTable);
            bool copy = !dstTable.empty();
            if (vAction == eaRound) copy = copy && item != nullptr && item->GetAsBoolean("IsRounded");
            // A new slave doesn't take over the master's Syncs and SyncLogs rows.
            if (vAction == eaCreateSlave && (rtl::SameText(dstTable, "Syncs") || rtl::SameText(dstTable, "SyncLogs")))
                copy = false;
            if (copy) {
                TPumpData data(&vSource, &vDestination);
                fields->Close();
                kvFields::WriteAsString(fields->Param("GudParentGuid"), tableGuid);
                std::vector<std::array<std::string, 3>> sourceFields;
                for (bool more = fields->Execute(true); more && !fields->Done(); more = fields->Next())
                    sourceFields.push_back({kvFields::ReadAsString(fields->Field("GudName")),
                                            kvFields::ReadAsString(fields->Field("GudGuid")),
                                            kvFields::ReadAsString(fields->Field("GudString"))});
                for (const auto& field : sourceFields) {
                    // The field is searched under this table's guid, so one that has moved to
                    // another table isn't found. Fields without a match are dropped from both
                    // lists, which keeps the two aligned.
                    const auto [dstName, dstType] = lookup.Find(tableGuid, field[1]);
                    if (dstName.empty()) continue;
                    TPumpField src{field[0], field[2], {}};
                    // Without a known source type no cast is asked for. The types are compared as
                    // written and lowered only for the call, so "Integer" against "integer" still
                    // reaches the cast hook, with equal texts.
                    if (!src.Type.empty() && src.Type != dstType)
                        src.Cast = DoCastToType(rtl::LowerCase(src.Type), rtl::LowerCase(dstType));
                    data.SrcInfo.push_back(src);
                    data.DstInfo.push_back({dstName, dstType, {}});
                }
                // The count serves twice: empty tables are skipped, and the rest use it as the
                // gauge's full range.
                const Integer rows = CountTable(vSource, srcTable, {});
                if (rows > 0 && !data.SrcInfo.empty()) {
                    data.Action = vAction;
                    data.Mode = vMode;
                    data.SrcTbl = srcTable;
                    data.DstTbl = dstTable;
                    data.SrcCount = rows;
                    // Set only when creating a slave of a synced table in a replicating mode, and
                    // only if the select list mentions a SyncID column to take the value from.
                    data.Synced = vMode != dmNone && vAction == eaCreateSlave && item != nullptr &&
                                  item->IsSynced() && data.SrcFlds().find("SyncID") != std::string::npos;
                    prmClasses::LogBeginTick();
                    DoPump(data);
                    prmClasses::LogEndTick(dstTable);
                }
            }
            // Skipped tables count too, so the gauge reaches its end whatever was copied.
            ++done;
            gauge->SetPosition(done, static_cast<Integer>(sourceTables.size()));
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TprmCustomScriptor::DoPump(TPumpData& vData) {
    std::unique_ptr<TkvcSQLCommand> source = CreateCommand(*vData.SrcTR, ctPump);
    std::unique_ptr<TkvcSQLCommand> destination = CreateCommand(*vData.DstTR, ctNormal);
    prmClasses::Gauge()->SetText("%s", {vData.SrcTbl});
    try {
        destination->SetSQLText("insert into " + SDBName(vData.DstTbl) + "(" + vData.DstFlds() + ") values (" +
                                vData.DstPrms() + ")");
        // Prepared once before the loop; each row then only changes the parameter values.
        destination->Prepare();
        source->SetSQLText(DoGetSelectSQL(vData.SrcTbl, vData.SrcFlds()));
        // Execute already stands on the first row, which is why the loop below handles a row
        // before it calls Next.
        if (!source->Execute(true) || source->Done()) return;

        TkvcParam* syncMaster = nullptr;
        TkvcField* syncID = nullptr;
        if (vData.Synced) {
            // Columns carry their table's prefix, as in OrdSyncMaster, so they are recognised by
            // ending. The first match is taken; if either column is absent the rows are copied
            // without the link.
            for (Int64 i = 0; i < destination->Params().Count() && syncMaster == nullptr; ++i)
                if (EndsWith(destination->Params().Items(i)->GetName(), "SyncMaster"))
                    syncMaster = destination->Params().Items(i);
            for (Int64 i = 0; i < source->Fields()->Count() && syncID == nullptr; ++i)
                if (EndsWith(source->Fields()->Items(i)->GetName(), "SyncID")) syncID = source->Fields()->Items(i);
        }
        Integer rows = 0;
        do {
            // Pairs by position, not name: select column i fills parameter i. This holds because
            // both lists grow together in Pump, and a dialect's DoGetSelectSQL must keep the
            // column order and count.
            for (Int64 i = 0; i < source->Fields()->Count(); ++i)
                AssignValue(*source, *destination, *source->Fields()->Items(i), *destination->Params().Items(i));
            // Must follow the plain copy, as it replaces the SyncMaster value just assigned. A
            // source row with SyncID 17 arrives with SyncMaster 17, tying the slave's row to its
            // origin.
            if (syncMaster != nullptr && syncID != nullptr) AssignValue(*source, *destination, *syncID, *syncMaster);
            destination->Execute(true);
            ++rows;
            prmClasses::Gauge()->SetSubPosition(rows, vData.SrcCount);
        } while (source->Next() && !source->Done());
    } catch (...) {
        // Both commands are logged because either the read or the insert may have failed; the
        // rethrow then stops the whole pump, not just this table.
        prmScriptor::LogCMD(*source);
        prmScriptor::LogCMD(*destination);
        throw;
    }
}
