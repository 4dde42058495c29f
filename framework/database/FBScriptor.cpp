// The Firebird scriptor, its settings store, root, maker and generators.
#include "framework/database/FBScriptor.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcFirebird.h"

#include "platform/rtl/rtlStrings.h"

#include <filesystem>
#include <system_error>

using FBScriptor::FBSeqName;

namespace {

struct TRegistrar {
    TRegistrar() { (void)prmScriptor::prmScriptors().Add(ScriptorClass<TFBScriptor>()); }
} registrar;

// The fields that belong to the table itself, in project order.
std::unique_ptr<TprmSQLList> OwnFields(TprmSQLItem* Table) {
    auto own = std::make_unique<TprmSQLList>();
    const std::unique_ptr<TprmSQLList> fields = Table->EnumClassing("Field");
    for (TprmSQLItem* field : *fields)
        if (field->GetParentItemByClass("Table") == Table) own->Add(field);
    return own;
}

// The table named by the item's Inherits; nullptr when none.
TprmSQLItem* MasterTable(TprmSQLItem* Item) {
    const std::string name = Item->GetParam("Inherits");
    if (name.empty()) return nullptr;
    TprmSQLItem* root = Item->Root();
    return root == nullptr ? nullptr : root->FindItem("Table", name);
}

// " on update x on delete y", in lower case; "restrict", the server's own
// rule, is left out.
std::string ForeignActions(const TprmSQLItem& Item) {
    std::string text;
    for (const auto& [param, clause] :
         {std::pair{"UpdateAction", " on update "}, std::pair{"DeleteAction", " on delete "}}) {
        const std::string action = rtl::LowerCase(Item.GetParam(param));
        if (!action.empty() && action != "restrict") text += clause + action;
    }
    return text;
}

class TFBGenerator : public TCustomClassingGenerator {
public:
    using TCustomClassingGenerator::TCustomClassingGenerator;

protected:
    std::string Q(const TprmSQLItem* Item) const { return DBName(Item->GetDisplayName()).str(); }
    std::string N(const std::string& Name) const { return DBName(Name).str(); }
    static void Sep(TprmSQLBuffer& Buffer) { Buffer.WriteSeparate(); }
};

class TFBDomainGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBDomainGenerator"; }
    static std::string SupportName() { return "Domain"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::string dataType = vItem->GetParam("DataType");
        if (dataType.empty())
            vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        else
            vBuffer.Writeln("create domain " + vItem->Name() + " as " + dataType + ";");
        Sep(vBuffer);
    }
};

class TFBExceptionGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBExceptionGenerator"; }
    static std::string SupportName() { return "Exception"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::string message = vItem->GetParam("Message");
        if (message.empty()) return;
        // A quote of the message is doubled, so the text stays one literal.
        vBuffer.Writeln("create exception " + vItem->Name() + " " +
                        prmSQL::SQLStr(message, prmSQL::fbSQLEngine(true)).str() + ";");
        Sep(vBuffer);
    }
};

class TFBSequenceGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBSequenceGenerator"; }
    static std::string SupportName() { return "Sequence"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Writeln("create generator " + vItem->Name() + ";");
        Sep(vBuffer);
    }
};

class TFBTableGenerator : public TCustomTableGenerator {
public:
    using TCustomTableGenerator::TCustomTableGenerator;
    std::string ClassName() const override { return "TFBTableGenerator"; }
    static std::string SupportName() { return "Table"; }

protected:
    std::string Q(const TprmSQLItem* Item) const { return DBName(Item->GetDisplayName()).str(); }
    std::string N(const std::string& Name) const { return DBName(Name).str(); }
    // Each name of a comma-separated list quoted.
    std::string NameList(const std::string& Names) const {
        std::string list;
        size_t start = 0;
        while (start <= Names.size()) {
            size_t end = Names.find(',', start);
            if (end == std::string::npos) end = Names.size();
            list += (list.empty() ? "" : ",") + N(rtl::Trim(Names.substr(start, end - start)));
            start = end + 1;
        }
        return list;
    }

    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        const std::unique_ptr<TprmSQLList> fields = OwnFields(vItem);
        for (const TprmSQLItem* field : *fields)
            if (field->GetAsBoolean("AutoInc") && field->GetParam("SeqName").empty()) {
                vBuffer.Writeln("create sequence " + FBSeqName(field) + ";");
                vBuffer.WriteSeparate();
            }
        const bool temporary = vItem->GetAsBoolean("Temporary");
        vBuffer.Writeln((temporary ? "create global temporary table " : "create table ") + Q(vItem));
        vBuffer.Writeln("(");
        for (Int64 i = 0; i < fields->Count(); ++i) {
            const TprmSQLItem* field = fields->Items(i);
            std::string line = " " + Q(field) + " " + field->GetParam("DataType");
            if (!field->GetParam("Default").empty()) line += " default " + field->GetParam("Default");
            if (field->GetAsBoolean("NotNull") || field->GetAsBoolean("AutoInc")) line += " not null ";
            if (i + 1 < fields->Count()) line += ",";
            vBuffer.Writeln(line);
        }
        if (vOptions.Mode != dmNone && vItem->IsSynced() && !vItem->GetAsBoolean("SyncNoFields")) {
            const std::string prefix = vItem->GetParam("Prefix");
            vBuffer.Writeln((fields->Count() > 0 ? "," : "") + std::string(" ") + N(prefix + "SyncID") + " bigint");
            vBuffer.Writeln(", " + N(prefix + "SyncMaster") + " bigint");
        }
        std::string close = ")";
        if (temporary) close += vItem->GetAsBoolean("Preserve") ? " on commit preserve rows" : " on commit delete rows";
        vBuffer.Writeln(close + ";");
        vBuffer.WriteSeparate();
        WriteInsertTrigger(vItem, *fields, vBuffer);
    }

    // Fills defaults and auto-increment values before a row is stored; an
    // id given above the generator moves the generator up to it.
    void WriteInsertTrigger(const TprmSQLItem* vItem, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer) {
        std::vector<std::string> body;
        for (const TprmSQLItem* field : Fields) {
            const std::string q = Q(field);
            if (field->GetAsBoolean("AutoInc")) {
                const std::string seq = FBSeqName(field);
                body.insert(body.end(), {"  if (new." + q + " is null) then", "  begin",
                                         "    new." + q + " = gen_id(" + seq + ", 1);", "  end", "  else", "  begin",
                                         "    aGen = gen_id(" + seq + ", 0);", "    if (new." + q + ">aGen) then",
                                         "      aGen = Gen_id(" + seq + ", new." + q + " - :aGen);", "  end"});
            } else if (!field->GetParam("Default").empty()) {
                body.push_back("  if (new." + q + " is null) then new." + q + " = " + field->GetParam("Default") + ";");
            }
        }
        if (body.empty()) return;
        vBuffer.Writeln("create trigger AUTO$Trg" + vItem->GetDisplayName() + "Insert for " + Q(vItem));
        vBuffer.Writeln("active before insert or update position 1");
        vBuffer.Writeln("as");
        vBuffer.Writeln("  declare variable aGen bigint;");
        vBuffer.Writeln("begin");
        for (const std::string& line : body)
            vBuffer.Writeln(line);
        vBuffer.Writeln("end;");
        vBuffer.WriteSeparate();
    }

    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        TCustomTableGenerator::DoGenerateItemIndexSQL(vItem, vBuffer, vOptions);
        const std::unique_ptr<TprmSQLList> fields = OwnFields(vItem);
        const std::string d = vItem->GetDisplayName();
        std::string primary;
        for (const TprmSQLItem* field : *fields)
            if (field->GetAsBoolean("Primary")) primary += (primary.empty() ? "" : ",") + Q(field);
        if (!primary.empty()) {
            vBuffer.Writeln("alter table " + Q(vItem) + " add constraint " + N("pk" + d) + " primary key (" + primary +
                            ");");
            vBuffer.WriteSeparate();
        }
        const std::string foreignTable = vItem->GetParam("ForeignTable");
        const std::string foreignFields = vItem->GetParam("ForeignFields");
        const std::string foreignTableFields = vItem->GetParam("ForeignTableFields");
        if (!foreignTable.empty() && !foreignFields.empty() && !foreignTableFields.empty()) {
            vBuffer.WriteSeparate();
            vBuffer.Writeln("alter table " + Q(vItem) + " add constraint " + N("fk" + d) + " foreign key (" +
                            NameList(foreignFields) + ") references " + N(foreignTable) + "(" +
                            NameList(foreignTableFields) + ") " + ForeignActions(*vItem) + ";");
            vBuffer.WriteSeparate();
        }
        for (const TprmSQLItem* field : *fields) {
            const std::string fieldTable = field->GetParam("ForeignTable");
            const std::string fieldForeign = field->GetParam("ForeignField");
            if (fieldTable.empty() || fieldForeign.empty()) continue;
            vBuffer.Writeln("alter table " + Q(vItem) + " add constraint " + N("fk" + field->GetDisplayName()) +
                            " foreign key (" + Q(field) + ") references " + N(fieldTable) + "(" + N(fieldForeign) +
                            ")" + ForeignActions(*field) + ";");
            vBuffer.WriteSeparate();
        }
        for (const TprmSQLItem* field : *fields) {
            if (!field->GetAsBoolean("Indexed")) continue;
            vBuffer.Writeln(std::string("create ") + (field->GetAsBoolean("IndexUnique") ? "unique" : "") + " index " +
                            N("Idx" + d + field->GetDisplayName()) + " on " + Q(vItem) + " (" + Q(field) + " " +
                            (field->GetAsBoolean("IndexSortDesc") ? "desc" : "") + ");");
            vBuffer.WriteSeparate();
        }
    }
};

class TFBProcedureGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBProcedureGenerator"; }
    static std::string SupportName() { return "Procedure"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(GetScriptText(vItem));
        Sep(vBuffer);
    }
};

class TFBFunctionGenerator : public TFBProcedureGenerator {
public:
    using TFBProcedureGenerator::TFBProcedureGenerator;
    std::string ClassName() const override { return "TFBFunctionGenerator"; }
    static std::string SupportName() { return "Function"; }
};

class TFBViewGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBViewGenerator"; }
    static std::string SupportName() { return "View"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        vBuffer.Writeln(";");
        Sep(vBuffer);
    }
};

class TFBTriggersGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBTriggersGenerator"; }
    static std::string SupportName() { return "Trigger"; }

protected:
    bool NeedVars() override { return true; }
    void Write(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
        vBuffer.Write(GetScriptText(vItem));
        Sep(vBuffer);
    }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        if (vItem->GetAsBoolean("ActiveOnRebuild")) Write(vItem, vBuffer);
    }
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        if (!vItem->GetAsBoolean("ActiveOnRebuild")) Write(vItem, vBuffer);
    }
};

class TFBIndexGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBIndexGenerator"; }
    static std::string SupportName() { return "Index"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        vBuffer.Writeln(";");
        Sep(vBuffer);
    }
};

// External functions; the maker does not run it among its generators.
class TFBUDFGenerator : public TFBGenerator {
public:
    using TFBGenerator::TFBGenerator;
    std::string ClassName() const override { return "TFBUDFGenerator"; }
    static std::string SupportName() { return "UDF"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        Sep(vBuffer);
    }
};

class TFBGuidsGenerator : public TCustomGuidsGenerator {
public:
    using TCustomGuidsGenerator::TCustomGuidsGenerator;
    std::string ClassName() const override { return "TFBGuidsGenerator"; }

    // The base rows; a table inheriting another of the project also lists
    // the fields of that direct master as its own.
    void GenerateInsertSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        TCustomGuidsGenerator::GenerateInsertSQL(vItem, vBuffer, vOptions);
        if (!rtl::SameText(vItem->Classing(), "Table")) return;
        TprmSQLItem* master = MasterTable(vItem);
        if (master == nullptr || master == vItem) return;
        const std::unique_ptr<TprmSQLList> fields = OwnFields(master);
        for (TprmSQLItem* field : *fields) {
            vBuffer.Writeln(GuidsInsertSQL(field->Classing(), field->GetDisplayName(), field->Guid(), vItem->Guid(),
                                           vItem->OwnerGuid(), field->GetParam("DataType"), field->GetParam("Title"),
                                           field->GetParam("Caption"), static_cast<Integer>(field->Version())));
            vBuffer.WriteSeparate();
        }
    }

protected:
    // The tables made above are committed first: Firebird takes rows into a
    // table only after the transaction that created it.
    void DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        vBuffer.Writeln("commit;");
        vBuffer.WriteSeparate();
        vBuffer.Writeln("set transaction;");
        vBuffer.WriteSeparate();
        TCustomGuidsGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
    }
};

} // namespace

namespace FBScriptor {

std::string FBSeqName(const TprmSQLItem* vItem) {
    const std::string name = vItem->GetParam("SeqName");
    return name.empty() ? "Seq" + vItem->GetDisplayName() : name;
}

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
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand("select 1 from rdb$relations\r\n"
                                                                           "where rdb$relation_name = ?TableName ");
    kvFields::WriteAsString(command->Param("TableName"), TableName);
    return command->Execute(true) && !command->Done();
}

// --- maker ----------------------------------------------------------------------------------------

void TFBSQLMaker::EnumGenerators() {
    TCustomSQLMaker::EnumGenerators();
    GenClasses().Add(FBScriptor::FBGeneratorClasses());
}

void TFBSQLMaker::DoGenerateCustomConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
    TCustomSQLMaker::DoGenerateCustomConsts(vItem, vBuffer);
    if (rtl::SameText(vItem->Classing(), "Field") && vItem->GetAsBoolean("AutoInc") &&
        vItem->GetParam("SeqName").empty())
        vBuffer.Writeln(rtl::Format("\tsSeq%-22s = '%s';", {vItem->GetDisplayName(), FBSeqName(vItem)}));
}

TSQLEngine TFBSQLMaker::GetSQLEngine() const {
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
    return rtl::New<TFBIni>(&vTransaction, vTableName, vPrefix);
}

std::unique_ptr<TkvcSQLConnection> TFBScriptor::DoCreateConnection() {
    return rtl::New<TkvcFBConnection>();
}

std::unique_ptr<TkvcSQLTransaction> TFBScriptor::DoCreateTransaction(TkvcSQLConnection& vConnection) {
    if (dynamic_cast<TkvcFBConnection*>(&vConnection) == nullptr)
        throw EInvalidCast("Invalid class typecast: " + vConnection.ClassName());
    return vConnection.CreateTransaction();
}

std::unique_ptr<TkvcSQLCommand> TFBScriptor::DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) {
    auto* transaction = dynamic_cast<TkvcFBTransaction*>(&vTransaction);
    if (transaction == nullptr) throw EInvalidCast("Invalid class typecast: " + vTransaction.ClassName());
    if (vType == ctDDL) {
        std::unique_ptr<TkvcSQLCommand> command = rtl::New<TkvcFBDDLCommand>();
        command->SetLink(transaction);
        return command;
    }
    return vTransaction.CreateCommand();
}

bool TFBScriptor::DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) {
    namespace fs = std::filesystem;
    std::unique_ptr<TkvcSQLConnection> connection = CreateConnection();
    std::error_code error;
    switch (vAction) {
    case daCreate:
        connection->CreateDatabase(vName, false);
        return true;
    case daRename:
        fs::rename(vName, vNewName, error);
        if (error) DoMessage("Cannot rename \"" + vName + "\" to \"" + vNewName + "\": " + error.message());
        return !error;
    case daDrop:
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
    if (field == nullptr || param == nullptr || field->GetIsNull()) {
        TprmSyncScriptor::DoAssignValue(vSource, vDestination, vField, vParam);
        return;
    }
    const TkvcSQLVAR& from = field->SQLVAR();
    TkvcSQLVAR& to = param->SQLVAR();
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
    TprmSyncScriptor::DoCastToType(vSourceType, vDestinationType, vCast);
    if (vSourceType == "bool" && vDestinationType == "boolean") vCast = " = 1";
}
