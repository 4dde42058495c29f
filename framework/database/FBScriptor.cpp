// The Firebird scriptor, its settings store, root, maker and generators.
#include "framework/database/FBScriptor.h"

#include "framework/database/prmScriptorGenerators.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcFirebird.h"

#include "platform/rtl/rtlStrings.h"

#include <filesystem>
#include <system_error>

using FBScriptor::FBSeqName;

namespace {

// The constructor runs during static initialization, before main, and puts the scriptor class into
// the shared list. No call is needed elsewhere, but the object file has to be linked into the
// program for the registration to happen.
struct TRegistrar {
    TRegistrar() { (void)prmScriptor::prmScriptors().Add(ScriptorClass<TFBScriptor>()); }
} registrar;

using prmScriptorGenerators::OwnFields;

// A domain is written in one of two forms: built from its DataType, or, when that is empty, taken
// from the item's own script. With the type varchar(20), an item D_NAME becomes "create domain
// D_NAME as varchar(20);".
class TFBDomainGenerator : public TprmDialectGenerator<TCustomClassingGenerator> {
public:
    using TprmDialectGenerator::TprmDialectGenerator;
    std::string ClassName() const override { return "TFBDomainGenerator"; }
    static std::string SupportName() { return "Domain"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::string dataType = vItem->GetParam("DataType");
        if (dataType.empty())
            vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        else
            vBuffer.Writeln("create domain " + vItem->Name() + " as " + dataType + ";");
        // The separator follows both forms, so the next item starts a new statement.
        vBuffer.WriteSeparate();
    }
};

class TFBExceptionGenerator : public TprmDialectGenerator<TCustomClassingGenerator> {
public:
    using TprmDialectGenerator::TprmDialectGenerator;
    std::string ClassName() const override { return "TFBExceptionGenerator"; }
    static std::string SupportName() { return "Exception"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::string message = vItem->GetParam("Message");
        // Without a message nothing is written, not even a separator, so the item leaves no trace
        // in the script.
        if (message.empty()) return;
        // A quote of the message is doubled, so the text stays one literal.
        vBuffer.Writeln("create exception " + vItem->Name() + " " +
                        prmSQL::SQLStr(message, prmSQL::fbSQLEngine(true)).str() + ";");
        vBuffer.WriteSeparate();
    }
};

// The generators of items written as their script or as one statement.
constexpr TItemScriptShape fbSequenceShape{.ClassName = "TFBSequenceGenerator",
                                           .SupportName = "Sequence",
                                           .Source = isCreateStatement,
                                           .NeedVars = false,
                                           .Create = "create generator "};
// The shapes are template arguments of the aliases below, which is why they have to be constexpr.
// Members not named here keep the defaults of TItemScriptShape, so a changed default there reaches
// these generators too.
constexpr TItemScriptShape fbProcedureShape{
    .ClassName = "TFBProcedureGenerator", .SupportName = "Procedure", .Source = isModelScript};
constexpr TItemScriptShape fbFunctionShape{
    .ClassName = "TFBFunctionGenerator", .SupportName = "Function", .Source = isModelScript};
constexpr TItemScriptShape fbViewShape{.ClassName = "TFBViewGenerator", .SupportName = "View", .Terminated = true};
// Differs from the procedure and function shapes only in its Pass; the script source is the same.
constexpr TItemScriptShape fbTriggersShape{.ClassName = "TFBTriggersGenerator",
                                           .SupportName = "Trigger",
                                           .Source = isModelScript,
                                           .Pass = ipByActiveOnRebuild};
constexpr TItemScriptShape fbIndexShape{
    .ClassName = "TFBIndexGenerator", .SupportName = "Index", .Pass = ipIndexes, .Terminated = true};
// External functions; the maker does not run it among its generators.
constexpr TItemScriptShape fbUDFShape{.ClassName = "TFBUDFGenerator", .SupportName = "UDF", .NeedVars = false};
using TFBSequenceGenerator = TprmItemScriptGenerator<fbSequenceShape>;
using TFBProcedureGenerator = TprmItemScriptGenerator<fbProcedureShape>;
using TFBFunctionGenerator = TprmItemScriptGenerator<fbFunctionShape>;
using TFBViewGenerator = TprmItemScriptGenerator<fbViewShape>;
using TFBTriggersGenerator = TprmItemScriptGenerator<fbTriggersShape>;
using TFBIndexGenerator = TprmItemScriptGenerator<fbIndexShape>;
using TFBUDFGenerator = TprmItemScriptGenerator<fbUDFShape>;

// Firebird's hooks: keys and indexes carry quoted names, a list of names
// is quoted name by name, key actions are written in lower case without
// "restrict" (the server's own rule).
class TFBTableGenerator : public TprmDialectTableGenerator {
public:
    using TprmDialectTableGenerator::TprmDialectTableGenerator;
    std::string ClassName() const override { return "TFBTableGenerator"; }
    static std::string SupportName() { return "Table"; }

protected:
    // Key names go through the same quoting as column names, so whatever refers to a key later has
    // to quote it too.
    std::string KeyName(const std::string& Name) const override { return N(Name); }
    // Splits at the commas, trims each part and quotes it alone: "A, B" gives N("A"), a comma and
    // N("B"). Quoting the whole text would make a single identifier of it.
    std::string NameList(const std::string& Names) const override {
        std::string list;
        size_t start = 0;
        // At the last part end equals the size, so start becomes size + 1 and the loop ends. An
        // empty text passes through once, with an empty name.
        while (start <= Names.size()) {
            size_t end = Names.find(',', start);
            if (end == std::string::npos) end = Names.size();
            list += (list.empty() ? "" : ",") + N(rtl::Trim(Names.substr(start, end - start)));
            start = end + 1;
        }
        return list;
    }
    // Returns the clauses to append to a foreign key, update before delete. UpdateAction "CASCADE"
    // with DeleteAction "Restrict" gives " on update cascade"; with neither set the result is
    // empty.
    std::string ForeignActions(const TprmSQLItem& Item) const override {
        std::string text;
        for (const auto& [param, clause] :
             {std::pair{"UpdateAction", " on update "}, std::pair{"DeleteAction", " on delete "}}) {
            // Lower case serves both the output and the comparison with "restrict", which thus
            // matches in whatever case the model has it.
            const std::string action = rtl::LowerCase(Item.GetParam(param));
            if (!action.empty() && action != "restrict") text += clause + action;
        }
        return text;
    }

    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        const std::unique_ptr<TprmSQLList> fields = OwnFields(vItem);
        // The sequences come before the table because the trigger written at the end calls gen_id
        // on them, and they must exist by then.
        WriteOwnSequences(*fields, vBuffer);
        const bool temporary = vItem->GetAsBoolean("Temporary");
        vBuffer.Writeln((temporary ? "create global temporary table " : "create table ") + Q(vItem));
        vBuffer.Writeln("(");
        WriteColumns(vItem, *fields, vBuffer);
        // Still inside the open parenthesis: the sync columns belong to the same column list,
        // which is closed only below.
        WriteSyncColumns(vItem, *fields, vBuffer, vOptions);
        std::string close = ")";
        // The commit clause applies to temporary tables alone, so Preserve has no effect on an
        // ordinary one. A temporary table without Preserve closes with ") on commit delete rows;".
        if (temporary) close += vItem->GetAsBoolean("Preserve") ? " on commit preserve rows" : " on commit delete rows";
        vBuffer.Writeln(close + ";");
        vBuffer.WriteSeparate();
        // Has to follow the table, since a trigger can only be created for a table that exists.
        // Keys and indexes are not written here but in DoGenerateItemIndexSQL.
        WriteInsertTrigger(vItem, *fields, vBuffer);
    }

    // Fills defaults and auto-increment values before a row is stored; an
    // id given above the generator moves the generator up to it.
    void WriteInsertTrigger(const TprmSQLItem* vItem, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer) {
        // The statements are collected first, because only after all fields have been seen is it
        // known whether a trigger is needed.
        std::vector<std::string> body;
        for (const TprmSQLItem* field : Fields) {
            const std::string q = Q(field);
            // With the generator at 10, a row without an id gets 11. A row given 15 reads 10
            // through gen_id with step 0, which changes nothing, and then steps by 15 - 10, so the
            // generator stands at 15. A row given 7 leaves it alone. An auto-increment field never
            // gets its Default, as that is the other branch.
            if (field->GetAsBoolean("AutoInc")) {
                const std::string seq = FBSeqName(field);
                body.insert(body.end(), {"  if (new." + q + " is null) then", "  begin",
                                         "    new." + q + " = gen_id(" + seq + ", 1);", "  end", "  else", "  begin",
                                         "    aGen = gen_id(" + seq + ", 0);", "    if (new." + q + ">aGen) then",
                                         "      aGen = Gen_id(" + seq + ", new." + q + " - :aGen);", "  end"});
            } else if (!field->GetParam("Default").empty()) {
                // The default is copied into the statement as it stands, so a text default must
                // carry its own quotes in the model.
                body.push_back("  if (new." + q + " is null) then new." + q + " = " + field->GetParam("Default") + ";");
            }
        }
        // A table with neither auto-increment fields nor defaults gets no trigger at all.
        if (body.empty()) return;
        vBuffer.Writeln("create trigger AUTO$Trg" + vItem->GetDisplayName() + "Insert for " + Q(vItem));
        // It fires on updates too, so setting such a column to null in an existing row fills it
        // again, with the default or a new id.
        vBuffer.Writeln("active before insert or update position 1");
        vBuffer.Writeln("as");
        // Declared even when there are only defaults; the auto-increment blocks share this one
        // variable, and each reads its own sequence into it before comparing.
        vBuffer.Writeln("  declare variable aGen bigint;");
        vBuffer.Writeln("begin");
        for (const std::string& line : body)
            vBuffer.Writeln(line);
        vBuffer.Writeln("end;");
        vBuffer.WriteSeparate();
    }

    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        // The call names TCustomTableGenerator, so an override in a class between would be passed
        // over; what this dialect needs is written by the calls below.
        TCustomTableGenerator::DoGenerateItemIndexSQL(vItem, vBuffer, vOptions);
        const std::unique_ptr<TprmSQLList> fields = OwnFields(vItem);
        // The primary key comes first because Firebird accepts a foreign key only if it refers to
        // an existing primary or unique key, and a table may refer to itself.
        WritePrimaryKey(vItem, *fields, vBuffer);
        WriteTableForeignKey(vItem, vBuffer);
        WriteFieldForeignKeys(vItem, *fields, vBuffer);
        WriteFieldIndexes(vItem, *fields, vBuffer);
    }
};

class TFBGuidsGenerator : public TprmDialectGuidsGenerator {
public:
    using TprmDialectGuidsGenerator::TprmDialectGuidsGenerator;
    std::string ClassName() const override { return "TFBGuidsGenerator"; }

protected:
    // A table inheriting another of the project also lists the fields of
    // that direct master as its own.
    std::unique_ptr<TprmSQLList> InheritedFields(TprmSQLItem* vItem) override {
        // Returning null means that there are no inherited fields to add. That covers items other
        // than tables, tables without a master and a table that names itself as master.
        if (!rtl::SameText(vItem->Classing(), "Table")) return nullptr;
        TprmSQLItem* master = prmScriptorGenerators::MasterTable(vItem);
        if (master == nullptr || master == vItem) return nullptr;
        // Goes up one level only: these are the master's own fields, not those the master inherits
        // in turn.
        return OwnFields(master);
    }
    // The tables made above are committed first: Firebird takes rows into a
    // table only after the transaction that created it.
    void DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        vBuffer.Writeln("commit;");
        vBuffer.WriteSeparate();
        // The commit ends the running transaction, so a new one is started before the base class
        // writes the rows. Swapping the two would leave the rows without the new tables.
        vBuffer.Writeln("set transaction;");
        vBuffer.WriteSeparate();
        TCustomGuidsGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
    }
};

} // namespace

namespace FBScriptor {

// Both the insert trigger and the generated constants take the name from here, so the program and
// the database mean the same sequence. Building the name separately in either place would let them
// drift apart.
std::string FBSeqName(const TprmSQLItem* vItem) {
    return prmScriptorGenerators::SeqName(vItem);
}

// What others build on is listed first: domains, exceptions and sequences before the tables, and
// tables before views, procedures and triggers. The guids generator stays last because it commits
// what was made before it. A new generator belongs after everything its statements refer to.
std::vector<TSQLGeneratorClass> FBGeneratorClasses() {
    return {SQLGeneratorClass<TFBDomainGenerator>(),    SQLGeneratorClass<TFBExceptionGenerator>(),
            SQLGeneratorClass<TFBSequenceGenerator>(),  SQLGeneratorClass<TFBTableGenerator>(),
            SQLGeneratorClass<TFBFunctionGenerator>(),  SQLGeneratorClass<TFBViewGenerator>(),
            SQLGeneratorClass<TFBProcedureGenerator>(), SQLGeneratorClass<TFBTriggersGenerator>(),
            SQLGeneratorClass<TFBIndexGenerator>(),     SQLGeneratorClass<TFBGuidsGenerator>()};
}

} // namespace FBScriptor

// --- settings store -----------------------------------------------------------------------------

std::string TFBIni::DBName(const std::string& Name) const {
    return prmSQL::GDBName(TSQLName(Name), prmSQL::fbSQLEngine(true)).str();
}

bool TFBIni::IsTableExists(const std::string& TableName) {
    // The name is bound as a parameter and compared with its case. Firebird stores unquoted names
    // in upper case, so a table created as orders is found as ORDERS. The system table lists views
    // as well, so a view's name also gives true.
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand("select 1 from rdb$relations\r\n"
                                                                           "where rdb$relation_name = ?TableName ");
    kvFields::WriteAsString(command->Param("TableName"), TableName);
    // Execute alone only tells that the query ran; a row was found only if the cursor is not
    // already at its end.
    return command->Execute(true) && !command->Done();
}

// --- maker ----------------------------------------------------------------------------------------

void TFBSQLMaker::EnumGenerators() {
    // The base class sets up its part first, and the Firebird generators are added to the same
    // list.
    TCustomSQLMaker::EnumGenerators();
    GenClasses().Add(FBScriptor::FBGeneratorClasses());
}

void TFBSQLMaker::DoGenerateCustomConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
    TCustomSQLMaker::DoGenerateCustomConsts(vItem, vBuffer);
    // Only auto-increment fields without a SeqName of their own get a constant here. The display
    // name is padded to 22 characters so that the equals signs line up: a field Id gives sSeqId,
    // 20 blanks and then the quoted sequence name.
    if (rtl::SameText(vItem->Classing(), "Field") && vItem->GetAsBoolean("AutoInc") &&
        vItem->GetParam("SeqName").empty())
        vBuffer.Writeln(rtl::Format("\tsSeq%-22s = '%s';", {vItem->GetDisplayName(), FBSeqName(vItem)}));
}

TSQLEngine TFBSQLMaker::GetSQLEngine() const {
    // The same engine setting as in TFBIni::DBName and the exception texts; changing it in one
    // place only would make names and literals follow different rules.
    return prmSQL::fbSQLEngine(true);
}

// --- scriptor -------------------------------------------------------------------------------------

TCustomSQLMakerClass TFBScriptor::DoGetSQLMakerClass() {
    return SQLMakerClass<TFBSQLMaker>();
}

std::unique_ptr<TprmSQLRootItem> TFBScriptor::DoCreateSQLRootItem() {
    return rtl::New<TFBSQLRootItem>();
}

std::unique_ptr<TprmCustomDBIni> TFBScriptor::DoCreateDBIni(TkvcSQLTransaction& vTransaction,
                                                            const std::string& vTableName, const std::string& vPrefix) {
    // The store gets the address of the caller's transaction and makes its commands on it, as
    // IsTableExists does, so the transaction has to outlive the store.
    return rtl::New<TFBIni>(&vTransaction, vTableName, vPrefix);
}

std::unique_ptr<TkvcSQLConnection> TFBScriptor::DoCreateConnection() {
    return rtl::New<TkvcFBConnection>();
}

std::unique_ptr<TkvcSQLTransaction> TFBScriptor::DoCreateTransaction(TkvcSQLConnection& vConnection) {
    // The cast serves only as a check: a connection of another kind is refused here, with its
    // class name in the message, before a transaction is opened on it.
    if (dynamic_cast<TkvcFBConnection*>(&vConnection) == nullptr)
        throw EInvalidCast("Invalid class typecast: " + vConnection.ClassName());
    return vConnection.CreateTransaction();
}

std::unique_ptr<TkvcSQLCommand> TFBScriptor::DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) {
    auto* transaction = dynamic_cast<TkvcFBTransaction*>(&vTransaction);
    if (transaction == nullptr) throw EInvalidCast("Invalid class typecast: " + vTransaction.ClassName());
    // DDL needs its own command class, which is linked to the transaction by hand. Every other
    // type takes the command the transaction itself creates.
    if (vType == ctDDL) {
        std::unique_ptr<TkvcSQLCommand> command = rtl::New<TkvcFBDDLCommand>();
        command->SetLink(transaction);
        return command;
    }
    return vTransaction.CreateCommand();
}

// Returns whether the action was carried out. Rename and drop work on the database as a file, so
// both names are paths as this process sees them, and file errors become a message and false.
bool TFBScriptor::DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) {
    namespace fs = std::filesystem;
    std::unique_ptr<TkvcSQLConnection> connection = CreateConnection();
    std::error_code error;
    switch (vAction) {
    case daCreate:
        // There is no result to test, so a failed creation can show itself only as an exception;
        // true is returned once the call comes back.
        connection->CreateDatabase(vName, false);
        return true;
    case daRename:
        // The overload with an error code does not throw, which lets the failure be reported with
        // both names.
        fs::rename(vName, vNewName, error);
        if (error) DoMessage("Cannot rename \"" + vName + "\" to \"" + vNewName + "\": " + error.message());
        return !error;
    case daDrop:
        // A file that is already gone counts as dropped: exists gives false with no error, so the
        // result is true. If the check itself fails, error is set and the result is false, without
        // a message.
        if (!fs::exists(vName, error)) return !error;
        fs::remove(vName, error);
        if (error) DoMessage("Cannot drop \"" + vName + "\": " + error.message());
        return !error;
    default:
        return false;
    }
}

void TFBScriptor::DoAssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                                TkvcParam& vParam) {
    auto* field = dynamic_cast<TkvcFBField*>(&vField);
    auto* param = dynamic_cast<TkvcFBParam*>(&vParam);
    // The direct copy needs Firebird types on both sides and a value. Anything else, null
    // included, takes the general way of the base class.
    if (field == nullptr || param == nullptr || field->GetIsNull()) {
        TprmSyncScriptor::DoAssignValue(vSource, vDestination, vField, vParam);
        return;
    }
    const TkvcSQLVAR& from = field->SQLVAR();
    // A blob on either side is enough to go through the string: a text blob copied into a varchar
    // parameter, or the reverse, cannot take over the raw variable.
    TkvcSQLVAR& to = param->SQLVAR();
    // An array column holds only an id that means nothing in another database, so the copy is
    // refused with the column's name rather than storing that id.
    if (from.SqlDef() == SQL_ARRAY)
        throw EFBClientError(static_cast<Integer>(fbceNotSupported),
                             "Cannot copy \"" + vField.GetName() + "\": array columns are not copied");
    // A blob id belongs to its own database: the bytes are read on the
    // source's handles and written as a new blob (or text) on the destination's.
    if (from.SqlDef() == SQL_BLOB || to.SqlDef() == SQL_BLOB)
        to.SetAsString(from.GetAsString());
    else
        to.CopySQLVAR(from);
}

void TFBScriptor::DoCastToType(const std::string& vSourceType, const std::string& vDestinationType,
                               std::string& vCast) {
    // The base class decides first, and the Firebird case below then overwrites its answer, so the
    // order matters.
    TprmSyncScriptor::DoCastToType(vSourceType, vDestinationType, vCast);
    // The cast is a suffix to the source expression: ACTIVE becomes "ACTIVE = 1", which is true
    // for 1, false for 0 and null for null. The type names are compared with their case, and the
    // opposite direction stays as the base class left it.
    if (vSourceType == "bool" && vDestinationType == "boolean") vCast = " = 1";
}
