// The PostgreSQL generators of TPGSQLMaker.
//
// Names of project objects are double-quoted everywhere, trigger bodies
// included, so the bodies find the mixed-case tables and columns the DDL
// made. The replication id columns (<prefix>SyncID, <prefix>SyncMaster) are
// quoted as well: their Guids rows carry these exact names, which the pump
// quotes.
#include "framework/database/PGScriptor.h"

#include "platform/rtl/rtlStrings.h"

using PGScriptor::PGSeqName;

namespace {

class TPGGenerator : public TCustomClassingGenerator {
public:
    using TCustomClassingGenerator::TCustomClassingGenerator;

protected:
    std::string Q(const TprmSQLItem* Item) const { return DBName(Item->GetDisplayName()).str(); }
    std::string N(const std::string& Name) const { return DBName(Name).str(); }
    static void Sep(TprmSQLBuffer& Buffer) { Buffer.WriteSeparate(); }
};

class TPGExtensionGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGExtensionGenerator"; }
    static std::string SupportName() { return "Extension"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Writeln("create extension " + vItem->Name() + ";");
        Sep(vBuffer);
    }
};

class TPGDomainGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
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
        Sep(vBuffer);
    }
};

class TPGSequenceGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGSequenceGenerator"; }
    static std::string SupportName() { return "Sequence"; }

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Writeln("create sequence " + vItem->Name() + ";");
        Sep(vBuffer);
    }
};

class TPGProcedureGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGProcedureGenerator"; }
    static std::string SupportName() { return "Procedure"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(GetScriptText(vItem));
        Sep(vBuffer);
    }
};

class TPGFunctionGenerator : public TPGProcedureGenerator {
public:
    using TPGProcedureGenerator::TPGProcedureGenerator;
    std::string ClassName() const override { return "TPGFunctionGenerator"; }
    static std::string SupportName() { return "Function"; }
};

class TPGViewGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGViewGenerator"; }
    static std::string SupportName() { return "View"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        vBuffer.Writeln(";");
        Sep(vBuffer);
    }
};

class TPGTriggersGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGTriggersGenerator"; }
    static std::string SupportName() { return "Trigger"; }
    void GenerateTriggerSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
        TprmSQLItem* table = vItem->GetParentItemByClass("Table");
        if (table != nullptr && table->GetAsBoolean("IsBase")) return;
        vBuffer.Write(GetScriptText(vItem));
        Sep(vBuffer);
    }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        if (vItem->GetAsBoolean("ActiveOnRebuild")) GenerateTriggerSQL(vItem, vBuffer);
    }
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        if (!vItem->GetAsBoolean("ActiveOnRebuild")) GenerateTriggerSQL(vItem, vBuffer);
    }
};

class TPGRulesGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGRulesGenerator"; }
    static std::string SupportName() { return "Rule"; }

protected:
    bool NeedVars() override { return true; }
    void Write(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        vBuffer.Writeln(";");
        Sep(vBuffer);
    }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        if (vItem->GetAsBoolean("ActiveOnRebuild")) Write(vItem, vBuffer);
    }
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        if (!vItem->GetAsBoolean("ActiveOnRebuild")) Write(vItem, vBuffer);
    }
};

class TPGIndexGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
    std::string ClassName() const override { return "TPGIndexGenerator"; }
    static std::string SupportName() { return "Index"; }

protected:
    bool NeedVars() override { return true; }
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        Sep(vBuffer);
    }
};

class TPGFixSequenceGenerator : public TPGGenerator {
public:
    using TPGGenerator::TPGGenerator;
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
        TPGGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
        vBuffer.Writeln("end;");
        vBuffer.Writeln("$$ language plpgsql;");
        Sep(vBuffer);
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

class TPGGuidsGenerator : public TCustomGuidsGenerator {
public:
    using TCustomGuidsGenerator::TCustomGuidsGenerator;
    std::string ClassName() const override { return "TPGGuidsGenerator"; }
    void GenerateInsertSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        TCustomGuidsGenerator::GenerateInsertSQL(vItem, vBuffer, vOptions);
        const std::unique_ptr<TprmSQLList> fields = PGScriptor::pgMasterFields(vItem);
        for (TprmSQLItem* field : *fields) {
            vBuffer.Writeln(GuidsInsertSQL(field->Classing(), field->GetDisplayName(), field->Guid(), vItem->Guid(),
                                           vItem->OwnerGuid(), field->GetParam("DataType"), field->GetParam("Title"),
                                           field->GetParam("Caption"), static_cast<Integer>(field->Version())));
            vBuffer.WriteSeparate();
        }
    }
};

} // namespace

namespace {

class TPGTableGenerator : public TCustomTableGenerator {
public:
    using TCustomTableGenerator::TCustomTableGenerator;
    std::string ClassName() const override { return "TPGTableGenerator"; }
    static std::string SupportName() { return "Table"; }

protected:
    bool NeedVars() override { return true; }
    std::string Q(const TprmSQLItem* Item) const { return DBName(Item->GetDisplayName()).str(); }
    std::string N(const std::string& Name) const { return DBName(Name).str(); }

    static std::unique_ptr<TprmSQLList> OwnFields(TprmSQLItem* Table) {
        auto own = std::make_unique<TprmSQLList>();
        const std::unique_ptr<TprmSQLList> fields = Table->EnumClassing("Field");
        for (TprmSQLItem* field : *fields)
            if (field->GetParentItemByClass("Table") == Table) own->Add(field);
        return own;
    }
    static bool WithSync(TprmSQLItem* Table, const TSQLMakerOptions& Options) {
        return Options.Mode != dmNone && Table->IsSynced();
    }
    static std::string ForeignActions(const TprmSQLItem& Item) {
        std::string text;
        if (!Item.GetParam("UpdateAction").empty()) text += " on update " + Item.GetParam("UpdateAction");
        if (!Item.GetParam("DeleteAction").empty()) text += " on delete " + Item.GetParam("DeleteAction");
        return text;
    }

    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        const std::unique_ptr<TprmSQLList> own = OwnFields(vItem);
        const std::unique_ptr<TprmSQLList> masters = PGScriptor::pgMasterFields(vItem);
        for (TprmSQLItem* field : *own)
            if (field->GetAsBoolean("AutoInc") && field->GetParam("SeqName").empty()) {
                vBuffer.Writeln("create sequence " + PGSeqName(field) + ";");
                vBuffer.WriteSeparate();
            }
        vBuffer.Writeln("create table " + Q(vItem));
        vBuffer.Writeln("(");
        for (Int64 i = 0; i < own->Count(); ++i) {
            TprmSQLItem* field = own->Items(i);
            std::string line = " " + Q(field) + " " + field->GetParam("DataType");
            const std::string defaultValue = field->GetParam("Default");
            if (!defaultValue.empty())
                line += " default " + vBuffer.FixVarText(vItem, this, defaultValue);
            else if (field->GetAsBoolean("AutoInc"))
                line += " default nextval('" + PGSeqName(field) + "')";
            if (field->GetAsBoolean("NotNull") || field->GetAsBoolean("AutoInc")) line += " not null ";
            if (i + 1 < own->Count()) line += ",";
            vBuffer.Writeln(line);
        }
        if (WithSync(vItem, vOptions) && !vItem->GetAsBoolean("SyncNoFields")) {
            const std::string prefix = vItem->GetParam("Prefix");
            vBuffer.Writeln((own->Count() > 0 ? "," : "") + std::string(" ") + N(prefix + "SyncID") + " bigint");
            vBuffer.Writeln(", " + N(prefix + "SyncMaster") + " bigint");
        }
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

    void FieldKeys(TprmSQLItem* vItem, TprmSQLList& Fields, TprmSQLBuffer& vBuffer) {
        for (TprmSQLItem* field : Fields) {
            const std::string foreignTable = field->GetParam("ForeignTable");
            const std::string foreignField = field->GetParam("ForeignField");
            if (foreignTable.empty() || foreignField.empty()) continue;
            vBuffer.Writeln("alter table " + Q(vItem) + " add constraint fk" + field->GetDisplayName() +
                            " foreign key (" + Q(field) + ") references " + N(foreignTable) + "(" + N(foreignField) +
                            ")" + ForeignActions(*field) + ";");
            vBuffer.WriteSeparate();
        }
        for (TprmSQLItem* field : Fields) {
            if (!field->GetAsBoolean("Indexed")) continue;
            vBuffer.Writeln(std::string("create ") + (field->GetAsBoolean("IndexUnique") ? "unique" : "") +
                            " index Idx" + vItem->GetDisplayName() + field->GetDisplayName() + " on " + Q(vItem) +
                            " (" + Q(field) + " " + (field->GetAsBoolean("IndexSortDesc") ? "desc" : "") + ");");
            vBuffer.WriteSeparate();
        }
    }

    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                const TSQLMakerOptions& vOptions) override {
        TCustomTableGenerator::DoGenerateItemIndexSQL(vItem, vBuffer, vOptions);
        const std::unique_ptr<TprmSQLList> own = OwnFields(vItem);
        const std::unique_ptr<TprmSQLList> masters = PGScriptor::pgMasterFields(vItem);
        std::string primary;
        for (TprmSQLItem* field : masters->Count() > 0 ? *masters : *own)
            if (field->GetAsBoolean("Primary")) primary += (primary.empty() ? "" : ",") + Q(field);
        if (!primary.empty()) {
            vBuffer.Writeln("alter table " + Q(vItem) + " add constraint pk" + vItem->GetDisplayName() +
                            " primary key (" + primary + ");");
            vBuffer.WriteSeparate();
        }
        const std::string foreignTable = vItem->GetParam("ForeignTable");
        const std::string foreignFields = vItem->GetParam("ForeignFields");
        const std::string foreignTableFields = vItem->GetParam("ForeignTableFields");
        if (!foreignTable.empty() && !foreignFields.empty() && !foreignTableFields.empty()) {
            vBuffer.WriteSeparate();
            vBuffer.Writeln("alter table " + Q(vItem) + " add constraint fk" + vItem->GetDisplayName() +
                            " foreign key (" + N(foreignFields) + ") references " + N(foreignTable) + "(" +
                            N(foreignTableFields) + ") " + ForeignActions(*vItem) + ";");
            vBuffer.WriteSeparate();
        }
        FieldKeys(vItem, *own, vBuffer);
        if (masters->Count() > 0) FieldKeys(vItem, *masters, vBuffer);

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
