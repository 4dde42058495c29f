// The SQLite scriptor, its settings store, maker and generators.
#include "framework/database/SQLiteScriptor.h"

#include "framework/database/prmSQLite.h"
#include "framework/database/prmScriptorGenerators.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"

#include <filesystem>
#include <system_error>

namespace {

struct TRegistrar {
    TRegistrar() { (void)prmScriptor::prmScriptors().Add(ScriptorClass<TSQLiteScriptor>()); }
} registrar;

// SQLite's hooks: an auto-increment field is the integer primary key
// itself, a case-free field is collated so in its column and its index,
// an index is named after its field alone.
class TSQLiteTableGenerator : public TprmDialectTableGenerator {
public:
    using TprmDialectTableGenerator::TprmDialectTableGenerator;
    std::string ClassName() const override { return "TSQLiteTableGenerator"; }
    static std::string SupportName() { return "Table"; }

protected:
    std::string ColumnType(const TprmSQLItem* Field) const override {
        if (Field->GetAsBoolean("AutoInc")) return " integer primary key autoincrement ";
        return Field->GetParam("DataType") + Collation(Field);
    }
    std::string Collation(const TprmSQLItem* Field) const override {
        return Field->GetAsBoolean("NoCase") ? " collate nocase" : "";
    }
    std::string IndexName(const TprmSQLItem* /*Table*/, const TprmSQLItem* Field) const override {
        return "Idx" + Field->GetDisplayName();
    }

    // The primary fields up to the first auto-increment field, which is the
    // primary key itself: then none.
    std::string PrimaryKeyList(const TprmSQLList& Fields) const {
        std::string list;
        for (const TprmSQLItem* field : Fields) {
            if (field->GetAsBoolean("AutoInc")) return {};
            if (field->GetAsBoolean("Primary")) list += (list.empty() ? "" : ", ") + Q(field);
        }
        return list;
    }

    // The field foreign keys, then the table's own: SQLite takes a foreign
    // key only inside the create statement.
    std::string ForeignKeyClauses(const TprmSQLItem* Table, const TprmSQLList& Fields) const {
        std::string clauses;
        for (const TprmSQLItem* field : Fields) {
            const std::string foreignTable = field->GetParam("ForeignTable");
            const std::string foreignField = field->GetParam("ForeignField");
            if (foreignTable.empty() || foreignField.empty()) continue;
            clauses += ", foreign key (" + Q(field) + ") references " + foreignTable + " (" + foreignField + ")" +
                       ForeignActions(*field) + "\r";
        }
        const std::string foreignFields = Table->GetParam("ForeignFields");
        const std::string foreignTable = Table->GetParam("ForeignTable");
        const std::string foreignTableFields = Table->GetParam("ForeignTableFields");
        if (!foreignFields.empty() && !foreignTable.empty() && !foreignTableFields.empty())
            clauses += ", constraint fk" + Table->GetDisplayName() + " foreign key (" + foreignFields +
                       ") references " + foreignTable + " (" + foreignTableFields + ")" + ForeignActions(*Table) + "\r";
        return clauses;
    }

    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::unique_ptr<TprmSQLList> fields = prmScriptorGenerators::OwnFields(vItem);
        vBuffer.Writeln("create table " + Q(vItem));
        vBuffer.Writeln("(");
        WriteColumns(vItem, *fields, vBuffer);
        const std::string primary = PrimaryKeyList(*fields);
        if (!primary.empty()) vBuffer.Writeln(",primary key (" + primary + ")");
        const std::string clauses = ForeignKeyClauses(vItem, *fields);
        if (!clauses.empty()) vBuffer.Writeln(clauses);
        vBuffer.Writeln(")");
        vBuffer.WriteSeparate();
    }

    // Indexes only: the keys are inside the create statement.
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        WriteFieldIndexes(vItem, *prmScriptorGenerators::OwnFields(vItem), vBuffer);
    }
};

// The generators of items written as their script; a trigger is the item's
// own script: no model, no replacements, no base-table check.
constexpr TItemScriptShape sqliteViewShape{.ClassName = "TSQLiteViewGenerator", .SupportName = "View"};
constexpr TItemScriptShape sqliteTriggersShape{
    .ClassName = "TSQLiteTriggersGenerator", .SupportName = "Trigger", .Pass = ipByActiveOnRebuild};
constexpr TItemScriptShape sqliteIndexShape{
    .ClassName = "TSQLiteIndexGenerator", .SupportName = "Index", .Pass = ipIndexes, .Terminated = true};
using TSQLiteViewGenerator = TprmItemScriptGenerator<sqliteViewShape>;
using TSQLiteTriggersGenerator = TprmItemScriptGenerator<sqliteTriggersShape>;
using TSQLiteIndexGenerator = TprmItemScriptGenerator<sqliteIndexShape>;

} // namespace

namespace SQLiteScriptor {

std::vector<TSQLGeneratorClass> SQLiteGeneratorClasses() {
    return {SQLGeneratorClass<TSQLiteTableGenerator>(), SQLGeneratorClass<TSQLiteViewGenerator>(),
            SQLGeneratorClass<TSQLiteTriggersGenerator>(), SQLGeneratorClass<TSQLiteIndexGenerator>(),
            SQLGeneratorClass<TCustomGuidsGenerator>()};
}

} // namespace SQLiteScriptor

// --- settings store -----------------------------------------------------------------------------

std::string TSQLiteIni::DBName(const std::string& Name) const {
    return prmSQL::GDBName(TSQLName(Name), prmSQL::sqliteSQLEngine()).str();
}

bool TSQLiteIni::IsTableExists(const std::string& TableName) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand("select name from sqlite_master\r\n"
                                                                           "where name = ?TableName and type='table'");
    kvFields::WriteAsString(command->Param("TableName"), TableName);
    return command->Execute(true) && !command->Done();
}

// --- maker ----------------------------------------------------------------------------------------

void TSQLiteSQLMaker::EnumGenerators() {
    TCustomSQLMaker::EnumGenerators();
    GenClasses().Add(SQLiteScriptor::SQLiteGeneratorClasses());
}

TSQLEngine TSQLiteSQLMaker::GetSQLEngine() const {
    return prmSQL::sqliteSQLEngine();
}

// --- scriptor -------------------------------------------------------------------------------------

TCustomSQLMakerClass TSQLiteScriptor::DoGetSQLMakerClass() {
    return SQLMakerClass<TSQLiteSQLMaker>();
}

std::unique_ptr<TprmCustomDBIni> TSQLiteScriptor::DoCreateDBIni(TkvcSQLTransaction& vTransaction,
                                                                const std::string& vTableName,
                                                                const std::string& vPrefix) {
    return rtl::New<TSQLiteIni>(&vTransaction, vTableName, vPrefix);
}

// A connection opens an existing file only: checking or pumping a missing
// database raises rather than leave an empty file behind. daCreate makes files.
std::unique_ptr<TkvcSQLConnection> TSQLiteScriptor::DoCreateConnection() {
    std::unique_ptr<TprmSQLiteConnection> connection = rtl::New<TprmSQLiteConnection>();
    connection->SetAutoCreate(false);
    return connection;
}

std::unique_ptr<TkvcSQLTransaction> TSQLiteScriptor::DoCreateTransaction(TkvcSQLConnection& vConnection) {
    if (dynamic_cast<TkvcSQLiteConnection*>(&vConnection) == nullptr)
        throw EInvalidCast("Invalid class typecast: " + vConnection.ClassName());
    return vConnection.CreateTransaction();
}

// The pump reads each value as the file stores it, so that a rebuild writes
// it back unchanged (a date stays the text or number it was).
std::unique_ptr<TkvcSQLCommand> TSQLiteScriptor::DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) {
    if (dynamic_cast<TkvcSQLiteTransaction*>(&vTransaction) == nullptr)
        throw EInvalidCast("Invalid class typecast: " + vTransaction.ClassName());
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand();
    if (vType == ctPump)
        if (auto* sqlite = dynamic_cast<TkvcSQLiteCommand*>(command.get())) sqlite->SetStorageValues(true);
    return command;
}

void TSQLiteScriptor::DoAssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                                    TkvcParam& vParam) {
    if (auto* sqlite = dynamic_cast<TkvcSQLiteCommand*>(&vDestination)) sqlite->SetStorageValues(true);
    TprmSyncScriptor::DoAssignValue(vSource, vDestination, vField, vParam);
}

bool TSQLiteScriptor::DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) {
    namespace fs = std::filesystem;
    std::unique_ptr<TkvcSQLConnection> connection = CreateConnection();
    auto* sqlite = dynamic_cast<TkvcSQLiteConnection*>(connection.get());
    if (sqlite == nullptr) throw EInvalidCast("Invalid class typecast: " + connection->ClassName());
    std::error_code error;
    switch (vAction) {
    case daCreate:
        // An existing database is kept aside, never overwritten; its journal
        // and log go with it, so the new file never picks them up.
        if (fs::exists(vName, error)) {
            const std::string kept = vName + pmu::CurrentEpochHex();
            fs::rename(vName, kept, error);
            if (error) {
                DoMessage("Cannot keep \"" + vName + "\" as \"" + kept + "\": " + error.message());
                return false;
            }
            for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                if (!fs::exists(vName + suffix, error)) continue;
                fs::rename(vName + suffix, kept + suffix, error);
                if (error) {
                    DoMessage("Cannot keep \"" + vName + suffix + "\": " + error.message());
                    return false;
                }
            }
        }
        sqlite->SetAutoCreate(true);
        sqlite->SetResource(vName);
        sqlite->Connect();
        return true;
    case daRename:
        fs::rename(vName, vNewName, error);
        if (error) DoMessage("Cannot rename \"" + vName + "\" to \"" + vNewName + "\": " + error.message());
        return !error;
    case daDrop:
        if (!fs::exists(vName, error)) return !error;
        if (!fs::is_regular_file(vName, error)) {
            DoMessage("Cannot drop \"" + vName + "\": not a database file");
            return false;
        }
        try {
            // The journal and write-ahead log go with it.
            sqlite->DropDatabase(vName, true);
        } catch (const Exception& E) {
            DoMessage("Cannot drop \"" + vName + "\": " + E.Message());
            return false;
        }
        return true;
    default:
        return false;
    }
}
