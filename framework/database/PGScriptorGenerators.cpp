// The PostgreSQL generators of TPGSQLMaker.
//
// Names of project objects are double-quoted everywhere, trigger bodies
// included, so the bodies find the mixed-case tables and columns the DDL
// made. The replication id columns (<prefix>SyncID, <prefix>SyncMaster) are
// quoted as well: their Guids rows carry these exact names, which the pump
// quotes.
#include "framework/database/PGScriptor.h"

#include "framework/database/prmScriptorGenerators.h"

#include "platform/rtl/rtlStrings.h"

using PGScriptor::PGSeqName;
using prmScriptorGenerators::OwnFields;

namespace {

class TPGDomainGenerator : public TprmDialectGenerator<TCustomClassingGenerator> {
public:
    using TprmDialectGenerator::TprmDialectGenerator;
    std::string ClassName() const override { return "TPGDomainGenerator"; }
    static std::string SupportName() { return "Domain"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::string dataType = vItem->GetParam("DataType");
        std::string text = vItem->GetText();
        if (!dataType.empty()) {
            text = "create domain " + vItem->Name() + " as " + dataType;
            if (!vItem->GetParam("Default").empty()) text += " default " + vItem->GetParam("Default");
        }
        vBuffer.Writeln(text);
        vBuffer.WriteSeparate();
    }
};

// The generators of items written as their script or as one statement.
constexpr TItemScriptShape pgExtensionShape{.ClassName = "TPGExtensionGenerator",
                                            .SupportName = "Extension",
                                            .Source = isCreateStatement,
                                            .NeedVars = false,
                                            .Create = "create extension "};
constexpr TItemScriptShape pgSequenceShape{.ClassName = "TPGSequenceGenerator",
                                           .SupportName = "Sequence",
                                           .Source = isCreateStatement,
                                           .NeedVars = false,
                                           .Create = "create sequence "};
constexpr TItemScriptShape pgProcedureShape{
    .ClassName = "TPGProcedureGenerator", .SupportName = "Procedure", .Source = isModelScript};
constexpr TItemScriptShape pgFunctionShape{
    .ClassName = "TPGFunctionGenerator", .SupportName = "Function", .Source = isModelScript};
constexpr TItemScriptShape pgViewShape{.ClassName = "TPGViewGenerator", .SupportName = "View", .Terminated = true};
// A trigger of a base table is written for each table inheriting it (TPGTableGenerator).
constexpr TItemScriptShape pgTriggersShape{.ClassName = "TPGTriggersGenerator",
                                           .SupportName = "Trigger",
                                           .Source = isModelScript,
                                           .Pass = ipByActiveOnRebuild,
                                           .SkipBaseTables = true};
constexpr TItemScriptShape pgRulesShape{
    .ClassName = "TPGRulesGenerator", .SupportName = "Rule", .Pass = ipByActiveOnRebuild, .Terminated = true};
constexpr TItemScriptShape pgIndexShape{.ClassName = "TPGIndexGenerator", .SupportName = "Index", .Pass = ipIndexes};
using TPGExtensionGenerator = TprmItemScriptGenerator<pgExtensionShape>;
using TPGSequenceGenerator = TprmItemScriptGenerator<pgSequenceShape>;
using TPGProcedureGenerator = TprmItemScriptGenerator<pgProcedureShape>;
using TPGFunctionGenerator = TprmItemScriptGenerator<pgFunctionShape>;
using TPGViewGenerator = TprmItemScriptGenerator<pgViewShape>;
using TPGTriggersGenerator = TprmItemScriptGenerator<pgTriggersShape>;
using TPGRulesGenerator = TprmItemScriptGenerator<pgRulesShape>;
using TPGIndexGenerator = TprmItemScriptGenerator<pgIndexShape>;

class TPGFixSequenceGenerator : public TprmDialectGenerator<TCustomClassingGenerator> {
public:
    using TprmDialectGenerator::TprmDialectGenerator;
    std::string ClassName() const override { return "TPGFixSequenceGenerator"; }
    static std::string SupportName() { return "Field"; }
    static bool DoSupportItem(TprmSQLItem* vItem) { return dynamic_cast<TprmSQLRootItem*>(vItem) != nullptr; }

protected:
    void DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        vBuffer.Writeln("create or replace function procFixSequences() returns void as $$");
        vBuffer.Writeln("declare");
        vBuffer.Writeln("  aSeq bigint;");
        vBuffer.Writeln("  aSync bigint;");
        vBuffer.Writeln("  aID bigint;");
        vBuffer.Writeln("begin");
        vBuffer.Writeln("  aSync = 0;");
        const std::unique_ptr<TprmSQLList> sequences = vItem->EnumClassing("Sequence");
        for (TprmSQLItem* sequence : *sequences)
            if (!sequence->GetParam("Fix").empty()) vBuffer.Writeln(sequence->GetParam("Fix"));
        if (vOptions.Mode != dmNone) {
            std::vector<TprmSQLItem*> synced;
            const std::unique_ptr<TprmSQLList> tables = vItem->EnumClassing("Table");
            for (TprmSQLItem* table : *tables)
                if (AcceptItem(table, vOptions) && table->IsSynced() && !table->GetAsBoolean("SyncNoFields"))
                    synced.push_back(table);
            for (TprmSQLItem* table : synced)
                vBuffer.Writeln("  select greatest(max(" + N(table->GetParam("Prefix") + "SyncID") + "), aSync) from " +
                                Q(table) + " into aSync;");
            vBuffer.Writeln("");
            vBuffer.Writeln("  select last_value from SyncSequence into aSeq;");
            vBuffer.Writeln("  select greatest(max(" + N("SyncID") + "), max(" + N("SyncFinal") + "), aSync) from " +
                            N("Syncs") + " into aSync;");
            vBuffer.Writeln("  if (aSync >= aSeq) then perform setval('SyncSequence', aSync); end if;");
            for (TprmSQLItem* table : synced)
                vBuffer.Writeln("  update " + Q(table) + " set " + N(table->SyncPrefix() + "SyncID") +
                                " = nextval('SyncSequence') where " + N(table->SyncPrefix() + "SyncID") + " is null;");
        }
        TprmDialectGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
        vBuffer.Writeln("end;");
        vBuffer.Writeln("$$ language plpgsql;");
        vBuffer.WriteSeparate();
    }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        if (!vItem->GetAsBoolean("AutoInc")) return;
        TprmSQLItem* table = vItem->GetParentItemByClass("Table");
        if (table == nullptr || !AcceptItem(table, vOptions)) return;
        vBuffer.Writeln("");
        vBuffer.Writeln("  select last_value from " + PGSeqName(vItem) + " into aSeq;");
        vBuffer.Writeln("  select max(" + Q(vItem) + ") from " + Q(table) + " into aID;");
        vBuffer.Writeln("  if (aID >= aSeq) then perform setval('" + PGSeqName(vItem) + "', aID); end if;");
    }
};

class TPGGuidsGenerator : public TprmDialectGuidsGenerator {
public:
    using TprmDialectGuidsGenerator::TprmDialectGuidsGenerator;
    std::string ClassName() const override { return "TPGGuidsGenerator"; }

protected:
    // The fields up the Inherits chain.
    std::unique_ptr<TprmSQLList> InheritedFields(TprmSQLItem* vItem) override {
        return PGScriptor::pgMasterFields(vItem);
    }
};

// PostgreSQL's hooks: a default is written through the table's variables,
// an auto-increment field without one takes its sequence's next value.
class TPGTableGenerator : public TprmDialectTableGenerator {
public:
    using TprmDialectTableGenerator::TprmDialectTableGenerator;
    std::string ClassName() const override { return "TPGTableGenerator"; }
    static std::string SupportName() { return "Table"; }

protected:
    bool NeedVars() override { return true; }
    static bool WithSync(TprmSQLItem* Table, const TSQLMakerOptions& Options) {
        return Options.Mode != dmNone && Table->IsSynced();
    }
    std::string ColumnDefault(TprmSQLItem* Table, const TprmSQLItem* Field, TprmSQLBuffer& Buffer) override {
        const std::string defaultValue = Field->GetParam("Default");
        if (!defaultValue.empty()) return " default " + Buffer.FixVarText(Table, this, defaultValue);
        if (Field->GetAsBoolean("AutoInc")) return " default nextval('" + PGSeqName(Field) + "')";
        return {};
    }

    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        const std::unique_ptr<TprmSQLList> own = OwnFields(vItem);
        const std::unique_ptr<TprmSQLList> masters = PGScriptor::pgMasterFields(vItem);
        WriteOwnSequences(*own, vBuffer);
        vBuffer.Writeln("create table " + Q(vItem));
        vBuffer.Writeln("(");
        WriteColumns(vItem, *own, vBuffer);
        WriteSyncColumns(vItem, *own, vBuffer, vOptions);
        vBuffer.Writeln(")");
        if (TprmSQLItem* master = PGScriptor::pgMasterTable(vItem)) vBuffer.Writeln("inherits (" + Q(master) + ")");
        const std::string partition = vItem->GetParam("Partition");
        if (!partition.empty()) vBuffer.Writeln("partition by " + partition);
        vBuffer.Writeln(";");
        if (!partition.empty())
            for (const auto& pair : vItem->Params())
                if (pair.first.rfind("Partitions", 0) == 0 && !pair.second.empty()) {
                    vBuffer.WriteSeparate();
                    vBuffer.Writeln(pair.second);
                }
        vBuffer.WriteSeparate();

        std::string body;
        const auto addDefaults = [&](TprmSQLItem* field) {
            const std::string q = Q(field);
            if (field->GetAsBoolean("AutoInc"))
                body += "\r  if (new." + q + " is null) then new." + q + " = nextval('" + PGSeqName(field) +
                        "'); end if;";
            else if (!field->GetParam("Default").empty())
                body += "\r  if (new." + q + " is null) then new." + q + " = " +
                        vBuffer.FixVarText(vItem, this, field->GetParam("Default")) + "; end if;";
            else if (!field->GetParam("DefaultZero").empty())
                body += "\r  if (new." + q + " is null) or (new." + q + " = 0) then new." + q + " = " +
                        vBuffer.FixVarText(vItem, this, field->GetParam("DefaultZero")) + "; end if;";
            else if (!field->GetParam("DefaultCalc").empty())
                body += "\r  new." + q + " = " + vBuffer.FixVarText(vItem, this, field->GetParam("DefaultCalc")) + ";";
        };
        for (TprmSQLItem* field : *masters)
            addDefaults(field);
        for (TprmSQLItem* field : *own)
            addDefaults(field);
        if (body.empty()) return;
        const std::string d = vItem->GetDisplayName();
        vBuffer.Writeln("create or replace function fnFix" + d + "Defaults() returns trigger as");
        vBuffer.Writeln("$$");
        vBuffer.Writeln("begin");
        vBuffer.Writeln(body);
        vBuffer.Writeln("  return new;");
        vBuffer.Writeln("end;");
        vBuffer.Writeln("$$ language plpgsql;");
        vBuffer.WriteSeparate();
        vBuffer.Writeln("create trigger atrgFix" + d + "DefaultsBIU");
        vBuffer.Writeln("before insert or update");
        vBuffer.Writeln("on " + Q(vItem));
        vBuffer.Writeln("for each row execute procedure fnFix" + d + "Defaults();");
        vBuffer.WriteSeparate();
    }

    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                const TSQLMakerOptions& vOptions) override {
        TCustomTableGenerator::DoGenerateItemIndexSQL(vItem, vBuffer, vOptions);
        const std::unique_ptr<TprmSQLList> own = OwnFields(vItem);
        const std::unique_ptr<TprmSQLList> masters = PGScriptor::pgMasterFields(vItem);
        WritePrimaryKey(vItem, masters->Count() > 0 ? *masters : *own, vBuffer);
        WriteTableForeignKey(vItem, vBuffer);
        for (const TprmSQLList* fields : {own.get(), masters.get()}) {
            WriteFieldForeignKeys(vItem, *fields, vBuffer);
            WriteFieldIndexes(vItem, *fields, vBuffer);
        }

        for (TprmSQLItem* master = PGScriptor::pgMasterTable(vItem); master != nullptr && master != vItem;
             master = PGScriptor::pgMasterTable(master)) {
            vBuffer.LoadVariables(master);
            const std::unique_ptr<TprmSQLList> indexes = master->EnumClassing("Index");
            for (TprmSQLItem* index : *indexes) {
                vBuffer.Writeln(rtl::Trim(prmSQLItems::ScriptText(*index)));
                vBuffer.WriteSeparate();
            }
            const std::unique_ptr<TprmSQLList> triggers = master->EnumClassing("Trigger");
            for (TprmSQLItem* trigger : *triggers) {
                vBuffer.Write(GetScriptText(trigger));
                vBuffer.WriteSeparate();
            }
        }
        if (WithSync(vItem, vOptions) && !vItem->GetAsBoolean("SyncNoTrigger"))
            WriteSyncTriggers(vItem, vBuffer, vOptions);
    }

    void WriteSyncTriggers(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) {
        const std::string d = vItem->GetDisplayName();
        const std::string p = vItem->SyncPrefix();
        const std::string id = N(p + "SyncID"), master = N(p + "SyncMaster");
        const std::string code = vItem->GetParam("SyncCodeFld");
        const std::string newCode = code.empty() ? "null" : "new." + N(code);
        const std::string oldCode = code.empty() ? "null" : "old." + N(code);
        const std::string logs = N("SyncLogs"), sync = N("SclgSync"), syncID = N("SclgSyncID");
        const std::string insertInto = "insert into " + logs + "(" + N("SclgAction") + ", " + N("SclgGuid") + ", " +
                                       N("SclgCode") + ", " + N("SclgSyncID") + ", " + N("SclgSyncMaster") + ")";
        const std::string guid = prmSQL::SQLStr(vItem->Guid()).str();
        const std::string round = "select coalesce(max(" + N("SyncID") + "), 0) from " + N("Syncs") + " into aID;";
        const auto lines = [&vBuffer](std::initializer_list<std::string> Lines) {
            for (const std::string& line : Lines)
                vBuffer.Writeln(line);
        };
        lines({"create or replace function fnFix" + d + "Syncs() returns trigger as", "$$", "begin",
               "  if (new." + id + " is null) then new." + id + " = nextval('SyncSequence'); end if;",
               "  return new;", "end;", "$$ language plpgsql;"});
        vBuffer.WriteSeparate();
        lines({"create trigger trgFix" + d + "SyncsBIU", "before insert or update", "on " + Q(vItem),
               "for each row execute procedure fnFix" + d + "Syncs();"});
        vBuffer.WriteSeparate();
        lines({"create or replace function fn" + d + "SyncsAIUD() returns trigger as", "$$", "declare",
               "  aSync char;", "  aID bigint;", "  aAction char;", "begin",
               "  aSync = coalesce(procGetVar('Syncing'), '0');"});
        if (vOptions.Mode == dmSlave) lines({"  if (aSync='0') then"});
        lines({"  if (tg_op = 'INSERT') then", "    " + insertInto,
               "    values('I', " + guid + ", " + newCode + ", new." + id + ", new." + master + ");",
               "    return new;", "  elseif (tg_op = 'UPDATE') then", "    --aID = currval('SeqSyncID');",
               "    " + round,
               "    if not exists(select 1 from " + logs + " where " + sync + " = aID and " + syncID + " = new." + id + ") then",
               "      " + insertInto,
               "      values('U', " + guid + ", " + newCode + ", new." + id + ", new." + master + ");",
               "    end if;", "  elseif (tg_op = 'DELETE') then", "    --aID = currval('SeqSyncID');", "    " + round,
               "    select " + N("SclgAction") + " from " + logs + " where " + sync + " = aID and " + syncID +
                   " = old." + id,
               "    into aAction;", "    if not found then", "      " + insertInto,
               "      values('D', " + guid + ", " + oldCode + ", old." + id + ", old." + master + ");",
               "    elseif (aAction = 'U') then",
               "      update " + logs + " set " + N("SclgAction") + " = 'D' where " + sync + " = aID and " + syncID +
                   " = old." + id + ";",
               "    elseif (aAction = 'I') then",
               "      delete from " + logs + " where " + sync + " = aID and " + syncID + " = old." + id + ";",
               "    end if;", "  end if;"});
        if (vOptions.Mode == dmSlave) lines({"  end if;"});
        lines({"  if (tg_op = 'DELETE') then", "    return old;", "  else", "    return new;", "  end if;", "end;",
               "$$ language plpgsql;"});
        vBuffer.WriteSeparate();
        lines({"create trigger trg" + d + "SyncsAIUD", "after insert or update or delete", "on " + Q(vItem),
               "for each row execute procedure fn" + d + "SyncsAIUD();"});
        vBuffer.WriteSeparate();
    }

    void DoGenerateSyncLogsIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        const std::string d = vItem->GetDisplayName();
        vBuffer.Writeln("create or replace view " + N("viewSyncLogs") + " as");
        vBuffer.Writeln("select *");
        vBuffer.Writeln("from " + N("SyncLogs"));
        vBuffer.Writeln("left join " + N("Guids") + " on " + N("GudGuid") + " = " + N("SclgGuid"));
        vBuffer.WriteSeparate();
        for (const std::string& line :
             {"create or replace function fn" + d + "BI() returns trigger as", std::string("$$"),
              std::string("declare"), std::string("  aSync integer;"), std::string("  aSyncID bigint;"),
              std::string("begin"), std::string("  aSync = coalesce(procGetVar('Syncing'), '0');"),
              std::string("  aSyncID = coalesce(procGetVar('SyncID'), '0');"), std::string("  if (aSync=0) then"),
              "    select coalesce(max(" + N("SyncID") + "), 0) from " + N("Syncs") + " into new." + N("SclgSync") +
                  ";",
              std::string("  else"), "    new." + N("SclgSync") + " = aSyncID;", std::string("  end if;"),
              std::string("  return new;"), std::string("end;"), std::string("$$ language plpgsql;")})
            vBuffer.Writeln(line);
        vBuffer.WriteSeparate();
        vBuffer.Writeln("create trigger trg" + d + "AI");
        vBuffer.Writeln("before insert");
        vBuffer.Writeln("on " + N("SyncLogs"));
        vBuffer.Writeln("for each row execute procedure fn" + d + "BI();");
        vBuffer.WriteSeparate();
    }
};

} // namespace

namespace PGScriptor {

std::vector<TSQLGeneratorClass> PGGeneratorClasses() {
    return {SQLGeneratorClass<TPGExtensionGenerator>(), SQLGeneratorClass<TPGDomainGenerator>(),
            SQLGeneratorClass<TPGSequenceGenerator>(),  SQLGeneratorClass<TPGProcedureGenerator>(),
            SQLGeneratorClass<TPGTableGenerator>(),     SQLGeneratorClass<TPGFunctionGenerator>(),
            SQLGeneratorClass<TPGViewGenerator>(),      SQLGeneratorClass<TPGTriggersGenerator>(),
            SQLGeneratorClass<TPGRulesGenerator>(),     SQLGeneratorClass<TPGIndexGenerator>(),
            SQLGeneratorClass<TPGFixSequenceGenerator>(), SQLGeneratorClass<TPGGuidsGenerator>()};
}

} // namespace PGScriptor
