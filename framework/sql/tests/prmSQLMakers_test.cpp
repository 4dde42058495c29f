// SQL makers and generators: the registries, acceptance and index flags,
// model scripts, field types; the Guids rows run on PostgreSQL; the flat
// maker's script, also run on Firebird; the generated source units.

#include "framework/sql/prmSQLMakers.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlCodePages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// --- makers and generators of the tests ------------------------------------------------------

// Writes one line per table and per table index it is asked for.
class TRecordingGenerator : public TCustomTableGenerator {
public:
    using TCustomTableGenerator::TCustomTableGenerator;
    std::string ClassName() const override { return "TRecordingGenerator"; }
    // Holds the result for the table written last, since each one overwrites it.
    bool AttachedWhileRunning = false;

protected:
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        // A table of this name lets a test make a generator fail in the middle of a run.
        if (vItem->Name() == "Broken") throw EprmException("broken table");
        // Asks the item for its running generator. A mismatch shows up as "(detached)" in the
        // output, so each expected text also checks that the root carries the right generator
        // during the run.
        AttachedWhileRunning = vItem->SQLGenerator() == this;
        vBuffer.Writeln("table " + vItem->Name() + (AttachedWhileRunning ? "" : " (detached)"));
    }
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override {
        // The base class runs first because it calls the sync log hook below. That is why "sync
        // log index" stands before "index SyncLogs" in the expected script.
        TCustomTableGenerator::DoGenerateItemIndexSQL(vItem, vBuffer, vOptions);
        vBuffer.Writeln("index " + vItem->Name());
    }
    void DoGenerateSyncLogsIndexSQL(TprmSQLItem*, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Writeln("sync log index");
    }
};

// Writes each table's script with its placeholders resolved.
class TScriptGenerator : public TCustomTableGenerator {
public:
    using TCustomTableGenerator::TCustomTableGenerator;
    std::string ClassName() const override { return "TScriptGenerator"; }

protected:
    // Asks for placeholders to be resolved in what this generator writes. The scripts test relies
    // on it to get Users and sales in place of @{Table} and @{varOwner}.
    bool NeedVars() override { return true; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) override {
        vBuffer.Write(GetScriptText(vItem));
    }
};

class TTestMaker : public TCustomSQLMaker {
public:
    using TCustomSQLMaker::TCustomSQLMaker;
    std::string ClassName() const override { return "TTestMaker"; }
    // Guid and Name are static, so they can be read from the class without a maker. The tests
    // create this maker directly and do not add it to the registry.
    static std::string Guid() { return "{0D5C3B8E-7E43-4C1B-9D31-5B7A0E0F1A01}"; }
    static std::string Name() { return "Test"; }

protected:
    void EnumGenerators() override {
        // The order counts: all table and index lines of the first generator come before the
        // scripts of the second, and the expected texts depend on that.
        GenClasses().Add({SQLGeneratorClass<TRecordingGenerator>(), SQLGeneratorClass<TScriptGenerator>()});
    }
};

class TGuidsMaker : public TCustomSQLMaker {
public:
    using TCustomSQLMaker::TCustomSQLMaker;
    std::string ClassName() const override { return "TGuidsMaker"; }
    static std::string Guid() { return "{0D5C3B8E-7E43-4C1B-9D31-5B7A0E0F1A02}"; }
    static std::string Name() { return "Guids"; }

protected:
    // Add returns the new position, which is dropped here on purpose.
    void EnumGenerators() override { (void)GenClasses().Add(SQLGeneratorClass<TCustomGuidsGenerator>()); }
};

// root / Sales (Database) / Users (Table, Prefix Usr) / ID, Name
struct TSchema {
    std::unique_ptr<TprmSQLRootItem> Root = rtl::New<TprmSQLRootItem>();
    TprmSQLItem* Database = nullptr;
    TprmSQLItem* Users = nullptr;

    TSchema() {
        Database = Root->Add("Sales", "Database", "{DB}", 0, "");
        Users = Database->Add("Users", "Table", "{T-USERS}", 0, "Prefix=Usr");
        Users->Add("ID", "Field", "{F-ID}", 0, "DataType=integer\rPrimary=True\rNotNull=True");
        Users->Add("Name", "Field", "{F-NAME}", 0, "DataType=varchar(50)\rIndexed=True");
        // Puts the versions at 1, which the Guids rows show as GudVersion.
        Root->ResetVersion();
    }
};

// The statements of a script, without empty ones.
std::vector<std::string> Statements(TprmSQLScriptBuffer& Buffer) {
    std::vector<std::string> statements;
    // Walks the script statement by statement, split at its separator. A separator that follows
    // another one at once gives an empty statement, as with a flat table that has no primary key,
    // and those are left out.
    for (Buffer.First(); !Buffer.Eof(); Buffer.Next())
        if (!Buffer.StatementIsEmpty()) statements.push_back(rtl::Trim(Buffer.SQLStatement()));
    return statements;
}

// The GudName value of a Guids row.
std::string RowName(const std::string& Statement) {
    const size_t values = Statement.find("values (");
    // Skips the eight characters of "values (" and then three values. From "0, 3, 'Field',
    // 'UsrName', ..." this leaves "'UsrName', ...", and the text between the first two quotes is
    // the name. It works as long as the first three values hold no ", " and the name holds no
    // quote.
    std::string rest = Statement.substr(values + 8);
    for (int i = 0; i < 3; ++i)
        rest = rest.substr(rest.find(", ") + 2);
    return rest.substr(1, rest.find('\'', 1) - 1);
}

// Makes a new maker for each call, so no options or state pass from one script to the next. Mode
// decides about the sync tables, and Flags about tables and indexes.
std::string Generate(TprmSQLItem* Item, TDatabaseMode Mode, TSQLMakerFlags Flags = {}) {
    auto maker = rtl::New<TTestMaker>();
    return maker->GenerateSQL(Item, TSQLMakerOptions::Create(u'^', Mode, Flags))->GetAsString();
}

// ----------------------------------------------------------------------------
// Registries
// ----------------------------------------------------------------------------

TEST(prmSQLMakers, RegistryHoldsTheFlatMakerOnce) {
    TSQLMakers& makers = prmSQLMakers::SQLMakers();
    // The GUID is written in lower case, which checks that the lookup ignores case.
    TCustomSQLMakerClass flat = makers.FindClass("{ef403397-4b70-44b5-a520-e05ffdfb6998}");
    ASSERT_EQ(flat, SQLMakerClass<TFlatSQLMaker>());
    EXPECT_EQ(flat->Name(), "Flat");
    const Integer count = makers.Count();
    // A maker class that is already registered is refused with -1 and the count stays as it was.
    // The list of generator classes further down behaves differently and takes the same class
    // again.
    EXPECT_EQ(makers.Add(flat), -1);
    EXPECT_EQ(makers.Count(), count);
    EXPECT_EQ(makers.FindClass("{00000000-0000-0000-0000-000000000000}"), nullptr);
    TSchema s;
    // With no maker under the GUID the result is null, not an empty buffer, so callers have to
    // check it before use.
    EXPECT_EQ(makers.MakeSQL(s.Root.get(), {}, "{00000000-0000-0000-0000-000000000000}"), nullptr);

    TSQLGenClasses classes;
    EXPECT_EQ(classes.Add(nullptr), -1);
    EXPECT_EQ(classes.Add(SQLGeneratorClass<TFlatTableGenerator>()), 0);
    EXPECT_EQ(classes.Add(SQLGeneratorClass<TFlatTableGenerator>()), 1) << "a generator class may run twice";
}

TEST(prmSQLMakers, NewMakerHasItsDefaults) {
    auto maker = rtl::New<TFlatSQLMaker>();
    EXPECT_EQ(maker->Options().Separator, u'^');
    EXPECT_EQ(maker->Options().Mode, dmNone);
    EXPECT_FALSE(maker->Options().UseSync());
    // The remaining defaults are separator ^, mode dmNone and no sync. The one generator class is
    // already in place, as it is registered when the maker is created.
    EXPECT_EQ(maker->SQLEngine.Name, "Plan");
    EXPECT_EQ(maker->GenClasses().Count(), 1);
    TSchema s;
    // Item and options given here are kept by the maker, so GenerateSQL can later be called
    // without arguments. The separator also reaches the buffer it returns.
    auto given = rtl::New<TFlatSQLMaker>(s.Root.get(), TSQLMakerOptions::Create(u';', dmSlave, {smfNoIndexes}));
    EXPECT_EQ(given->Options().Separator, u';');
    EXPECT_TRUE(given->Options().UseSync());
    EXPECT_EQ(given->Item(), s.Root.get());
    EXPECT_EQ(given->GenerateSQL()->Separator(), u';');
}

// ----------------------------------------------------------------------------
// Generation
// ----------------------------------------------------------------------------

TEST(prmSQLMakers, SyncTablesOnlyForMastersAndSlaves) {
    TSchema s;
    // A table of the schema itself whose name matches the global Syncs except for case. It is
    // treated as a sync table too: left out in the plain mode and written for a slave.
    s.Database->Add("syncs", "Table", "", 0, "");
    const std::string plain = Generate(s.Root.get(), dmNone);
    // All tables come first and all indexes after them, with the global tables ahead of those of
    // the schema.
    EXPECT_EQ(plain, "table Guids\r\ntable System\r\ntable Users\r\n"
                     "index Guids\r\nindex System\r\nindex Users\r\n");
    const std::string slave = Generate(s.Root.get(), dmSlave);
    EXPECT_EQ(slave, "table Guids\r\ntable System\r\ntable Syncs\r\ntable SyncLogs\r\ntable Users\r\ntable syncs\r\n"
                     "index Guids\r\nindex System\r\nindex Syncs\r\nsync log index\r\nindex SyncLogs\r\n"
                     "index Users\r\nindex syncs\r\n"
                     "\r\n")
        << "the script of syncs, whose text is one empty line";
    EXPECT_EQ(s.Root->SQLGenerator(), nullptr) << "the root carries a generator only while it runs";
}

TEST(prmSQLMakers, IndexFlagsChooseWhatIsWritten) {
    struct TCase {
        TSQLMakerFlags Flags;
        const char* Expected;
    };
    // Taken together, the two index flags act like smfOnlyIndexes alone. smfQuaded makes no
    // difference to what this generator is asked for.
    const TCase cases[] = {
        {{}, "table Users\r\nindex Users\r\n"},          {{smfNoIndexes}, "table Users\r\n"},
        {{smfOnlyIndexes}, "index Users\r\n"},           {{smfNoIndexes, smfOnlyIndexes}, "index Users\r\n"},
        {{smfQuaded}, "table Users\r\nindex Users\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        TSchema s;
        // Starts from the database and not from the root, so the global tables stay out of the
        // script.
        EXPECT_EQ(Generate(s.Database, dmNone, c.Flags), c.Expected);
    }
}

TEST(prmSQLMakers, AFailingGeneratorLeavesTheRootDetached) {
    TSchema s;
    s.Database->Add("Broken", "Table", "", 0, "");
    auto maker = rtl::New<TTestMaker>();
    // The exception passes through GenerateSQL to the caller, and the root must still be released
    // on the way. A generator left behind would be a pointer to an object that is gone.
    EXPECT_THROW(maker->GenerateSQL(s.Root.get()), EprmException);
    EXPECT_EQ(s.Root->SQLGenerator(), nullptr);
    EXPECT_THROW(maker->GenerateSQL(), ESQLSchemaError) << "a maker without an item";
}

TEST(prmSQLMakers, ScriptsWithVariablesAndModels) {
    TSchema s;
    // The parameter lines come first and [Script] ends them. The varOwner parameter then serves as
    // a variable inside the script below it.
    s.Users->SetText("Prefix=Usr\rvarOwner=sales\r[Script]\ralter table @{Table} owner to @{varOwner};\r"
                     "grant select on @{Table} to @{varOwner};");
    s.Database->Add("Tpl", "Model", "", 0, "[Script]\rselect a, c from t");
    // Copy has no script of its own and takes that of the model, whose name is found without
    // regard to case. Replaces is a list split at ";": the pair "a,b" turns a into b, and the
    // single c changes nothing, so "select a, c" becomes "select b, c".
    s.Database->Add("Copy", "Table", "", 0, "Model=tpl\rReplaces=a,b;c");
    // The model does not exist. The table is still written, and its script adds nothing.
    s.Database->Add("Lost", "Table", "", 0, "Model=Nowhere");
    EXPECT_EQ(Generate(s.Database, dmNone, {smfNoIndexes}),
              "table Users\r\ntable Copy\r\ntable Lost\r\n"
              "alter table Users owner to sales;\r\ngrant select on Users to sales;\r\n"
              "select b, c from t\r\n");

    auto maker = rtl::New<TTestMaker>();
    // Create returns the base type. The cast below is valid because the object was made from the
    // TScriptGenerator class. The maker is declared first and so outlives the generator that was
    // given a pointer to it.
    auto generator = SQLGeneratorClass<TScriptGenerator>()->Create(maker.get());
    auto* script = static_cast<TScriptGenerator*>(generator.get());
    EXPECT_EQ(script->ClassSupportName(), "Table");
    EXPECT_EQ(script->GetScriptText(s.Root->FindName("Lost")), "");
    auto loose = rtl::New<TprmSQLItem>();
    // The model exists in the schema, but this item is not part of that tree, so the search has no
    // root to start from.
    loose->SetText("Model=Tpl");
    EXPECT_EQ(script->GetScriptText(loose.get()), "") << "without a root there is no model";
}

TEST(prmSQLMakers, FieldTypesMapToSourceTypes) {
    struct TCase {
        const char* FieldType;
        TprmSQLDataType Type;
        const char* Idiom;
        const char* Accessor;
    };
    // Case does not matter, as the two rows for double precision show. Arrays are read as strings
    // whatever their element type, and int4 is treated as a string too. A timestamp counts as a
    // date, and numeric(18,4) becomes Currency. Memo and short string have types of their own but
    // share the string accessor.
    const TCase cases[] = {
        {"double precision", sdtDouble, "Double", "AsDouble"},
        {"DOUBLE PRECISION", sdtDouble, "Double", "AsDouble"},
        {"numeric(18,4)", sdtCurrency, "Currency", "AsCurrency"},
        {"timestamp", sdtDate, "TDateTime", "AsDateTime"},
        {"time", sdtTime, "TTime", "AsTime"},
        {"int4", sdtString, "string", "AsString"},
        {"text", sdtString, "string", "AsString"},
        {"varchar(50)", sdtString, "string", "AsString"},
        {"varchar(50)[]", sdtString, "string", "AsString"},
        {"integer[]", sdtString, "string", "AsString"},
        {"bigint", sdtInt64, "Int64", "AsInt64"},
        {"smallint", sdtInteger, "Integer", "AsInteger"},
        {"integer", sdtInteger, "Integer", "AsInteger"},
        {"Color", sdtInteger, "Integer", "AsInteger"},
        {"boolean", sdtBoolean, "Boolean", "AsBoolean"},
        {"blob sub_type 1", sdtMemo, "string", "AsString"},
        {"GuidString", sdtShortString, "string", "AsString"},
        {"", sdtString, "string", "AsString"},
    };
    auto maker = rtl::New<TFlatSQLMaker>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FieldType);
        EXPECT_EQ(maker->FieldTypeToSQLDataType(c.FieldType), c.Type);
        EXPECT_EQ(maker->FieldTypeToIdiomType(c.FieldType), c.Idiom);
        EXPECT_EQ(maker->FieldTypeToAsIdiomType(c.FieldType), c.Accessor);
    }
    // An unknown type raises instead of falling back to string. The text of the message is part of
    // the check.
    try {
        (void)maker->SQLDataTypeToIdiomType(sdtUnknown);
        FAIL() << "an unknown type has no source type";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Data type not supported ...!");
    }
    EXPECT_THROW((void)maker->SQLDataTypeToAsIdiomType(sdtUnknown), Exception);
}

// ----------------------------------------------------------------------------
// Guids rows
// ----------------------------------------------------------------------------

TEST(prmSQLGuids, RowTextWithLiteralsAndNulls) {
    TSchema s;
    TprmSQLItem* name = s.Root->FindItem("Field", "Name");
    // Setting the text raises the field and its ancestors from 1 to 2. The next line then puts 3
    // on the field alone, so the two rows below show 3 for the field and 2 for its table.
    name->SetText("DataType=varchar(50)\rTitle=It's the name");
    name->SetVersion(3);
    auto maker = rtl::New<TGuidsMaker>();
    auto generator = SQLGeneratorClass<TCustomGuidsGenerator>()->Create(maker.get());
    auto* guids = static_cast<TCustomGuidsGenerator*>(generator.get());
    // Quotes in a title are doubled, and a missing value becomes null and not an empty literal.
    // The name is the display name, and GudString carries the field's data type. GudID is not
    // among the columns, as the database numbers the rows.
    EXPECT_EQ(guids->GuidsInsertSQL(name),
              "insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, "
              "GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 3, 'Field', "
              "'UsrName', '{F-NAME}', '{T-USERS}', '{DB}', null, 'varchar(50)', 'It''s the name', null, null);");
    EXPECT_EQ(guids->GuidsInsertSQL(s.Users),
              "insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, "
              "GudOwnerGuid, GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 2, 'Table', "
              "'Users', '{T-USERS}', null, '{DB}', null, null, null, null, null);")
        << "the field's new text raised its table's version";
    // Called on the class, without a generator. The run has to start at the root, and a single
    // database is refused.
    EXPECT_FALSE(TCustomGuidsGenerator::DoSupportItem(s.Database));
    EXPECT_TRUE(TCustomGuidsGenerator::DoSupportItem(s.Root.get()));
}

TEST(prmSQLGuids, PlainDatabaseRowsInTheirOrder) {
    TSchema s;
    auto maker = rtl::New<TGuidsMaker>();
    auto buffer = maker->GenerateSQL(s.Root.get());
    // Each row is closed by ";" and followed by the separator on a line of its own, after which
    // the next insert begins.
    EXPECT_TRUE(buffer->GetAsString().starts_with(
        "insert into Guids (GudInteger, GudVersion, GudClassGuid, GudName, GudGuid, GudParentGuid, GudOwnerGuid, "
        "GudUpgrade, GudString, GudTitle, GudCaption, GudOptions) values (0, 1, 'Database', 'Sales', '{DB}', null, "
        "null, null, null, null, null, null);\r\n^\r\ninsert"));
    std::vector<std::string> names;
    for (const std::string& statement : Statements(*buffer))
        names.push_back(RowName(statement));
    // Rows are grouped by classing: the database, then tables, then fields. The Guids table and
    // its fields carry NoGuids and have no rows. In this mode the sync tables have no row either,
    // although their fields are listed.
    EXPECT_EQ(names, (std::vector<std::string>{"Sales",    "System",     "Users",          "SysSection", "SysIdent",
                                               "SysValue", "SyncID",     "SyncFinal",      "SyncGuid",   "SyncDate",
                                               "SyncMode", "SclgID",     "SclgGuid",       "SclgSync",   "SclgAction",
                                               "SclgCode", "SclgSyncID", "SclgSyncMaster", "UsrID",      "UsrName"}));
    const std::string text = buffer->GetAsString();
    EXPECT_NE(text.find("'Field', 'SysSection', '{28B2904F-C1CC-4D38-8223-9DE50C103857}', "
                        "'{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}', null, null, 'varchar(40)'"),
              std::string::npos)
        << "a global field has no database";
}

TEST(prmSQLGuids, MasterRowsDescribeTheSyncColumns) {
    TSchema s;
    // SyncClass makes the table synced, and SyncPrefix takes the place of Prefix for the sync
    // columns, so these are named Cus... and not Usr...
    s.Users->SetText("Prefix=Usr\rSyncClass=TUserSync\rSyncPrefix=Cus");
    s.Root->ResetVersion();
    auto maker = rtl::New<TGuidsMaker>(s.Root.get(), TSQLMakerOptions::Create(u'^', dmMaster, {}));
    auto buffer = maker->GenerateSQL();
    const std::vector<std::string> statements = Statements(*buffer);
    std::vector<std::string> names;
    for (const std::string& statement : statements)
        names.push_back(RowName(statement));
    const auto users = std::find(names.begin(), names.end(), "Users");
    ASSERT_NE(users, names.end());
    // Makes sure that two more entries follow Users, because users[1] and users[2] are read next.
    ASSERT_GE(names.end() - users, 3);
    EXPECT_EQ(users[1], "CusSyncID");
    EXPECT_EQ(users[2], "CusSyncMaster");
    EXPECT_NE(std::find(names.begin(), names.end(), "Syncs"), names.end()) << "masters register the sync tables";
    // Names and statements were filled in step, so a position in one is valid in the other.
    const size_t at = static_cast<size_t>(users - names.begin());
    // The sync columns are not items of the schema. Their GUIDs are built from that of the table
    // with 01_ and 02_ in front, which keeps them distinct from it and from each other, and their
    // version is 0.
    EXPECT_EQ(statements[at + 1].substr(statements[at + 1].find("values")),
              "values (0, 0, 'Field', 'CusSyncID', '01_{T-USERS}', '{T-USERS}', '{DB}', null, 'bigint', 'SyncID', "
              "'SyncID', null);");
    EXPECT_EQ(statements[at + 2].substr(statements[at + 2].find("values")),
              "values (0, 0, 'Field', 'CusSyncMaster', '02_{T-USERS}', '{T-USERS}', '{DB}', null, 'bigint', "
              "'SyncMaster', 'SyncMaster', null);");
}

// The Guids table made from the root's global item.
std::string CreateGuidsTable(TprmSQLRootItem& Root) {
    // Takes the columns from the schema's own Guids item and not from a fixed statement, so the
    // inserts are tested against the table as the root describes it.
    TprmSQLItem* guids = Root.FindItem("Table", "Guids");
    std::string sql = "create table Guids (";
    const std::unique_ptr<TprmSQLList> fields = guids->EnumClassing("Field");
    for (Int64 i = 0; i < fields->Count(); ++i) {
        const TprmSQLItem* field = fields->Items(i);
        sql += (i > 0 ? ", " : "") + field->Name() + " " + field->GetParam("DataType");
        // The inserts do not name GudID, so the column has to number itself. NotNull is not
        // written, as a primary key already implies it in PostgreSQL.
        if (field->GetAsBoolean("AutoInc")) sql += " generated by default as identity";
        if (field->GetAsBoolean("Primary")) sql += " primary key";
    }
    return sql + ")";
}

TEST(prmSQLGuids, EveryRowRunsOnPostgreSQL) {
    KV_REQUIRE_PG();
    TSchema s;
    // These values hold what could break a script: a quote, a semicolon and the separator ^ inside
    // a literal. The caption must not be cut in two when the script is split into statements.
    s.Users->SetText("Prefix=Usr\rSyncClass=TUserSync\rTitle=Users' list\rCaption=a;b^c");
    s.Root->FindItem("Field", "Name")->SetText("DataType=varchar(50)\rTitle=O'Brien \\ \"x\"");
    // The new texts raised some versions, and this brings them back to 1, which is what the query
    // for UsrName expects.
    s.Root->ResetVersion();
    sqltest::TPGPeer pg;
    pg.Exec(CreateGuidsTable(*s.Root));
    for (TDatabaseMode mode : {dmNone, dmMaster}) {
        SCOPED_TRACE(mode);
        // Both modes use the same table, so it is emptied first. Otherwise the counts of the
        // second round would include the first.
        pg.Exec("delete from Guids");
        auto maker = rtl::New<TGuidsMaker>(s.Root.get(), TSQLMakerOptions::Create(u'^', mode, {}));
        auto buffer = maker->GenerateSQL();
        const std::vector<std::string> statements = Statements(*buffer);
        for (const std::string& statement : statements)
            pg.Exec(statement);
        // One row for each statement shows that nothing was split, lost or joined on the way.
        EXPECT_EQ(pg.Query("select count(*) from Guids"), (sqltest::TRows{{std::to_string(statements.size())}}));
        EXPECT_EQ(pg.Query("select GudTitle, GudVersion, GudParentGuid from Guids where GudName = 'UsrName'"),
                  (sqltest::TRows{{"O'Brien \\ \"x\"", "1", "{T-USERS}"}}));
        EXPECT_EQ(pg.Query("select GudTitle, GudCaption, GudUpgrade from Guids where GudName = 'Users'"),
                  (sqltest::TRows{{"Users' list", "a;b^c", "<null>"}}));
        // Without a SyncPrefix the sync column is named after Prefix, hence UsrSyncID. Its row is
        // written for a master and is absent in the plain mode.
        EXPECT_EQ(pg.Query("select count(*) from Guids where GudName = 'UsrSyncID'"),
                  (sqltest::TRows{{mode == dmMaster ? "1" : "0"}}));
    }
}

// ----------------------------------------------------------------------------
// The flat maker
// ----------------------------------------------------------------------------

std::string FlatTable(TprmSQLItem* Table) {
    // Runs one generator on one table without GenerateSQL, so neither global tables nor the run
    // over the whole tree take part, and the text can be compared line for line.
    auto maker = rtl::New<TFlatSQLMaker>();
    auto generator = SQLGeneratorClass<TFlatTableGenerator>()->Create(maker.get());
    TprmSQLBuffer buffer;
    static_cast<TFlatTableGenerator*>(generator.get())->GenerateTableSQL(Table, buffer, {});
    return buffer.GetAsString();
}

TEST(prmSQLFlat, UsersTableLineForLine) {
    TSchema s;
    // The order is table, primary key, index, each with a separator line after it. The two spaces
    // in "create  ascending" are where "unique" would stand, and the space before the comma
    // follows "not null". Both are part of the exact text.
    EXPECT_EQ(FlatTable(s.Users), "create table Users\r\n"
                                  "(\r\n"
                                  " UsrID integer not null ,\r\n"
                                  " UsrName varchar(50)\r\n"
                                  ")\r\n"
                                  "^\r\n"
                                  "alter table Users add constraint pkUsers primary key (UsrID)\r\n"
                                  "^\r\n"
                                  "create  ascending  index IdxUsrName on Users (UsrName)\r\n"
                                  "^\r\n");
}

TEST(prmSQLFlat, DefaultsKeysForeignKeysAndIndexKinds) {
    auto root = rtl::New<TprmSQLRootItem>();
    // This foreign key is declared on the table and becomes fkLines. The one on the Item field
    // becomes fkLnItem. Each takes its own action clause, on delete or on update.
    TprmSQLItem* table = root->Add("Lines", "Table", "", 0,
                                   "Prefix=Ln\rForeignFields=LnBill\rForeignTable=Bills\rForeignTableFields=BilID\r"
                                   "DeleteAction=cascade");
    // Its Default=0 does not appear in the column line, while the Default=1 of Qty does.
    table->Add("Bill", "Field", "", 0, "DataType=integer\rDefault=0");
    table->Add("Qty", "Field", "", 0, "DataType=integer\rNotNull=True\rDefault=1\rIndexed=True\rDescending=True");
    table->Add("Item", "Field", "", 0,
               "DataType=integer\rForeignTable=Items\rForeignField=ItmID\rUpdateAction=cascade\r"
               "Indexed=True\rUniqueIndex=True");
    // The table has no primary key, so two separators stand one after the other where that
    // statement would be. Code that runs such a script has to skip the empty statement.
    EXPECT_EQ(FlatTable(table), "create table Lines\r\n"
                                "(\r\n"
                                " LnBill integer,\r\n"
                                " LnQty integer default 1 not null ,\r\n"
                                " LnItem integer\r\n"
                                ")\r\n"
                                "^\r\n"
                                "^\r\n"
                                "alter table Lines add constraint fkLines foreign key (LnBill) references "
                                "Bills(BilID) on delete cascade\r\n"
                                "^\r\n"
                                "alter table Lines add constraint fkLnItem foreign key (LnItem) references "
                                "Items(ItmID) on update cascade\r\n"
                                "^\r\n"
                                "create  descending  index IdxLnQty on Lines (LnQty)\r\n"
                                "^\r\n"
                                "create  unique  ascending  index IdxLnItem on Lines (LnItem)\r\n"
                                "^\r\n");
}

TEST(prmSQLFlat, MakerWritesEveryTableWhateverTheMode) {
    TSchema s;
    // The options are left at their defaults, without sync, and the flat maker still writes Syncs
    // and SyncLogs, unlike the test maker above.
    auto buffer = prmSQLMakers::SQLMakers().MakeSQL(s.Root.get(), {}, TFlatSQLMaker::Guid());
    ASSERT_NE(buffer, nullptr);
    const std::string text = buffer->GetAsString();
    // The line end belongs to the search, so a table is found by its whole name and not by the
    // start of a longer one.
    for (const char* table : {"Guids", "System", "Syncs", "SyncLogs", "Users"})
        EXPECT_NE(text.find(std::string("create table ") + table + "\r\n"), std::string::npos) << table;
    EXPECT_LT(text.find("create table Guids"), text.find("create table Users"));
    // The flat maker has no separate index pass. Its indexes are written along with their table,
    // so asking for indexes alone gives an empty script.
    auto indexes = prmSQLMakers::SQLMakers().MakeSQL(
        s.Root.get(), TSQLMakerOptions::Create(u'^', dmNone, {smfOnlyIndexes}), TFlatSQLMaker::Guid());
    EXPECT_EQ(indexes->GetAsString(), "");
}

TEST(prmSQLFlat, ScriptRunsOnFirebird) {
    if (!kvtest::HaveTool("isql-fb")) GTEST_SKIP() << "isql-fb is not installed";
    kvtest::TempDir dir;
    TSchema s;
    auto buffer = prmSQLMakers::SQLMakers().MakeSQL(s.Root.get(), {}, TFlatSQLMaker::Guid());
    // The script creates its own database file in the temporary folder, so no running server or
    // existing database is needed.
    std::string script = "create database '" + dir.File("flat.fdb") + "';\n";
    // isql ends a statement at ";" by default, so the statements are taken out of the ^ script and
    // closed anew.
    for (const std::string& statement : Statements(*buffer))
        script += statement + ";\n";
    // The show commands print what the database recorded. The two searches below look for the
    // index and the primary key in that output.
    script += "commit;\nshow index IdxUsrName;\nshow table Users;\n";
    int status = 0;
    // With -bail the tool stops at the first error, so one failed statement ends the run instead
    // of being followed by the rest.
    const std::string output = kvtest::RunTool({"isql-fb", "-q", "-bail"}, script, status);
    EXPECT_EQ(status, 0) << output << "\nscript:\n" << script;
    EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
    // Unquoted names are stored in upper case by Firebird, so the search is for IDXUSRNAME and not
    // IdxUsrName.
    EXPECT_NE(output.find("IDXUSRNAME"), std::string::npos) << output;
    EXPECT_NE(output.find("PKUSERS"), std::string::npos) << output;
}

// ----------------------------------------------------------------------------
// Source units
// ----------------------------------------------------------------------------

std::string P(const std::string& Text, size_t Width) {
    // Fills up with spaces on the right to the given width. Longer text is returned whole and is
    // not cut, so the column may shift but no name is lost.
    return Text.size() >= Width ? Text : Text + std::string(Width - Text.size(), ' ');
}

std::string ReadFile(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool HasLine(const std::string& Text, const std::string& Line) {
    // Matches a whole line, not a part of one. The CRLF put in front lets the first line match as
    // well, while a last line without a line end is not found.
    return ("\r\n" + Text).find("\r\n" + Line + "\r\n") != std::string::npos;
}

TEST(prmSQLSource, ConstantsOfATable) {
    TSchema s;
    // Replaces the whole text of the field, so Indexed is gone too. The hint ends up as a comment
    // behind the field's constant.
    s.Root->FindItem("Field", "Name")->SetText("DataType=varchar(50)\rHint=Full name");
    auto maker = rtl::New<TFlatSQLMaker>();
    // A table gives a block of constants: its name, its prefix, its fields with the prefix in
    // front, and an array of the field constants. Names are padded to 35 characters so that the
    // equals signs line up.
    EXPECT_EQ(maker->ConstsText(s.Database), "\r\n"
                                             "\ts" +
                                                 P("Users", 35) +
                                                 " = 'Users';\r\n"
                                                 "\ts" +
                                                 P("UsersPrefix", 35) +
                                                 " = 'Usr';\r\n"
                                                 "\r\n"
                                                 "\ts" +
                                                 P("UsrID", 35) +
                                                 " = 'UsrID';\r\n"
                                                 "\ts" +
                                                 P("UsrName", 35) +
                                                 " = 'UsrName';\t// Full name\r\n"
                                                 "\r\n"
                                                 "\ts" +
                                                 P("UsersFields: TStringDynArray", 35) +
                                                 " = [sUsrID, sUsrName];\r\n"
                                                 "\r\n"
                                                 "\r\n"
                                                 "\r\n");
}

TEST(prmSQLSource, ConstantsOfKeylessTablesConstsAndViews) {
    auto root = rtl::New<TprmSQLRootItem>();
    TprmSQLItem* db = root->Add("Db", "Database", "", 0, "");
    // A table without fields still gets constants for ID and UID under its prefix, so code can
    // refer to the keys.
    db->Add("Empty", "Table", "", 0, "Prefix=Emp");
    TprmSQLItem* notes = db->Add("Notes", "Table", "", 0, "Prefix=Nt");
    // The table has neither key field, so NtID and NtUID are added after its own field. The array
    // below lists just the fields that really exist, here sNtText.
    notes->Add("Text", "Field", "", 0, "DataType=text");
    // Comment lines and blank lines are passed on. A line with "=" keeps its name without a
    // leading s and is trimmed; it is padded to 36, so it lines up with "s" plus 35. A bare name
    // becomes a string constant of itself.
    db->Add("Limits", "Consts", "", 0, "// limits\r\n\r\n  MaxRows = 100 \r\nClosed");
    db->Add("vNotes", "View", "", 0, "");
    auto maker = rtl::New<TFlatSQLMaker>();
    const std::string text = maker->ConstsText(db);
    EXPECT_NE(text.find("\ts" + P("Empty", 35) + " = 'Empty';\r\n\ts" + P("EmptyPrefix", 35) + " = 'Emp';\r\n\ts" +
                        P("EmpID", 35) + " = 'EmpID';\r\n\ts" + P("EmpUID", 35) + " = 'EmpUID';\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\ts" + P("NtText", 35) + " = 'NtText';\r\n\r\n\ts" + P("NtID", 35) + " = 'NtID';\r\n\ts" +
                        P("NtUID", 35) + " = 'NtUID';\r\n\ts" + P("NotesFields: TStringDynArray", 35) +
                        " = [sNtText];\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n\t// limits\r\n\r\n\t" + P("MaxRows", 36) + " = 100;\r\n\ts" + P("Closed", 35) +
                        " = 'Closed';\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(HasLine(text, "\ts" + P("vNotes", 35) + " = 'vNotes';")) << text;
}

TEST(prmSQLSource, ElementsUnitOfUsers) {
    TSchema s;
    // The unit is named after the file, without folder and extension. ElementsText returns the
    // source as a string, so nothing is written to this path.
    s.Database->SetText("ElementsFile=/src/stcElements.pas");
    auto maker = rtl::New<TFlatSQLMaker>();
    const std::string unit = maker->ElementsText(s.Database);
    EXPECT_TRUE(
        unit.starts_with("unit stcElements;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes, Json,\r\n"
                         "  pmpClasses, pmpUtils, prmSQL, prmDB;\r\n\r\ntype\r\n\r\n\tPUsersRec = ^TUsersRec;\r\n"
                         "\tTUsersRec = record\r\n"))
        << unit;
    // Samples from all parts of the unit: the record, its methods, loading, registering and
    // filling. Each entry must match a whole line, tabs and padding included. Record members drop
    // the table prefix, while the names used on the database keep it.
    for (const std::string& line : {
             "\t\t" + P("[Name('UsrID')]", 28) + " ID: Integer;",
             "\t\t" + P("[Name('UsrName')]", 28) + " Name: string;",
             std::string("\t\t_Tag: Int64;  //internal use :)"),
             std::string("\t\tconst Prefix = 'Usr';"),
             std::string("\t\tconstructor Create(vTR: TprmSQLTransaction; vID: Int64); overload;"),
             std::string("\t\tfunction UID: string;"),
             std::string("\tResult := ID.ToString;"),
             std::string("  pmu.Clear<TUsersRec>(Self);"),
             "\t" + P("Name", 18) + " := vData.AsString['UsrName'];",
             std::string("\tvar g := TSQLGather.Create(sUsers);"),
             std::string("\tg.RegisterField([sUsrID, sUsrName]);"),
             std::string("\tg.FilterData(sUsrID, vID);"),
             "\t" + P("ID", 18) + " := vData['UsrID'].AsInteger;",
             "\t" + P("_Data", 18) + " := nil;",
             std::string("\tif vCmd.Field['UsrName']<>nil then Self.Name := vCmd.Field['UsrName'].AsString;"),
         })
        EXPECT_TRUE(HasLine(unit, line)) << line << "\n" << unit;
    EXPECT_TRUE(unit.ends_with("end;\r\n\r\nend.\r\n"));
    // Users has no UID field, so there is no constructor that takes one. The UID function checked
    // above returns the ID as text in its place.
    EXPECT_FALSE(HasLine(unit, "\t\tconstructor Create(vTR: TprmSQLTransaction; const vUID: string); overload;"));
}

TEST(prmSQLSource, ReservedNamesUidKeysAndConstantNames) {
    auto root = rtl::New<TprmSQLRootItem>();
    // ConstsName takes precedence over the name that ConstsFile would give, so stcNames is used.
    // It comes after the units of UseUnits in the same line.
    TprmSQLItem* db = root->Add("Db", "Database", "", 0,
                                "ElementsFile=docs.pas\rConstsFile=/x/stcDocConsts.inc\rConstsName=stcNames\r"
                                "UseUnits=stcConsts");
    TprmSQLItem* docs = db->Add("Docs", "Table", "", 0, "Prefix=Doc");
    // With a real UID field the record gets a constructor that loads by it, and an empty UID
    // clears the record and returns before any query is built. The UID function is left out, as it
    // would clash with the field.
    docs->Add("UID", "Field", "", 0, "DataType=varchar(40)");
    docs->Add("ID", "Field", "", 0, "DataType=bigint");
    // Type is a reserved word in the generated language, so the record member becomes TypeFld. The
    // database name stays DocType in the attribute, the constants and the accessors.
    docs->Add("Type", "Field", "", 0, "DataType=smallint");
    auto maker = rtl::New<TFlatSQLMaker>();
    const std::string unit = maker->ElementsText(db);
    for (const std::string& line : {
             std::string("  stcConsts, stcNames,"),
             "\t\t" + P("[Name('DocType')]", 28) + " TypeFld: Integer;",
             std::string("constructor TDocsRec.Create(vTR: TprmSQLTransaction; const vUID: string);"),
             std::string("\tif vUID='' then begin Clear; Exit; end;"),
             std::string("\tg.FilterStr(sDocUID, vUID);"),
             "\t" + P("TypeFld", 18) + " := vData.AsInteger[sDocType];",
             "\t" + P("TypeFld", 18) + " := vData[sDocType].AsInteger;",
             "\tif vCmd.Field[s" + P("DocType", 18) + "]<>nil then Self.TypeFld := vCmd.Field[sDocType].AsInteger;",
         })
        EXPECT_TRUE(HasLine(unit, line)) << line << "\n" << unit;
    EXPECT_FALSE(HasLine(unit, "\t\tfunction UID: string;"));

    // With ConstsName emptied, the unit name is taken from ConstsFile: /x/stcDocConsts.inc gives
    // stcDocConsts.
    db->SetParam("ConstsName", "");
    db->SetParam("UseUnits", "");
    EXPECT_TRUE(HasLine(maker->ElementsText(db), "  stcDocConsts,")) << "the constants unit is used by default";
}

TEST(prmSQLSource, FilesAreWrittenInTheAnsiCodePage) {
    // The bytes expected below belong to this code page. With another one they would not match, so
    // the test ends here at once.
    ASSERT_EQ(rtl::SystemAnsiCodePage, 1256u);
    kvtest::TempDir dir;
    TSchema s;
    const std::string consts = dir.File("stcConsts.inc");
    const std::string elements = dir.File("stcElements.pas");
    s.Database->SetText("ConstsFile=" + consts + "\rElementsFile=" + elements);
    s.Root->FindItem("Field", "Name")->SetText("DataType=varchar(50)\rHint=اسم المستخدم");
    // A unit with the same base name, in the same folder as the generated include file.
    // GenerateConsts is expected to renew its file time.
    const std::string pas = dir.File("stcConsts.pas");
    // The temporary stream closes at the end of this statement. It has to be closed before the
    // time is set, or a late write would renew the time.
    std::ofstream(pas) << "unit stcConsts;";
    // Two days back, so that the touch is visible even where file times are coarse.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(pas, old);

    auto maker = rtl::New<TFlatSQLMaker>();
    maker->GenerateConsts(s.Database);
    maker->GenerateElements(s.Database);
    const std::string bytes = ReadFile(consts);
    // The file holds the same text as ConstsText, converted from UTF-8 to the ANSI code page, with
    // nothing added such as a byte order mark.
    EXPECT_EQ(bytes, rtl::Utf8ToAnsi(maker->ConstsText(s.Database)));
    EXPECT_NE(bytes.find("'UsrName';\t// \xC7\xD3\xE3 \xC7\xE1\xE3\xD3\xCA\xCE\xCF\xE3\r\n"), std::string::npos)
        << "the Arabic hint in Windows-1256";
    EXPECT_EQ(ReadFile(elements), rtl::Utf8ToAnsi(maker->ElementsText(s.Database)));
    EXPECT_GT(std::filesystem::last_write_time(pas), old) << "the unit that includes the constants is touched";
}

} // namespace
