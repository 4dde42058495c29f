/*
 * Tests the SQL that the SQLite object model generates, first as text and then by running it.
 * Models are built in memory from databases, schemas, tables, fields and rows; GenerateSQL turns
 * them into lines in which a lone "^" ends each statement. The text is compared with literal
 * scripts, fed to the sqlite3 command line tool, and executed through the engine's own
 * transaction. The last test goes on to use the statements a table generates for saving and
 * selecting, and checks that values survive the trip to the file and back.
 */
#include "base/db/kvcSQLiteORM.h"

#include "base/db/kvcDB.h"
#include "base/db/kvcSQLiteMeta.h"
#include "base/db/tests/kvcSQLiteTesting.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <string>
#include <vector>

using kvctest::TSQLiteFile;

namespace {

using TTable = TkvcORM::TTable;
using TField = TkvcORM::TField;

// A plain vector compares with the expected lines directly and is printed line by line when a test
// fails.
std::vector<std::string> LinesOf(const TStrings& Lines) {
    return Lines.ToStringArray();
}

// The example store: Groups, and Items referring to them, with one row.
struct TStore {
    // Groups is added before Items, and the script writes the tables in that order, so the table
    // referred to exists when Items is created.
    TStore() : ORM(rtl::New<TkvcSQLiteORM>("Store")) {
        TkvcORM::TDatabase* database = ORM->AddDatabase("Main");
        TkvcORM::TSchema* schema = ORM->AddSchema(database, "main");
        Groups = ORM->AddTable(schema, "Groups");
        Groups->Fields()->Add<TkvcORM::TIDField>();
        // The empty name leaves the field its default column name, which the script shows as Name;
        // 60 is the length of the varchar.
        Groups->Fields()->Add<TkvcORM::TNameField>("", 60);
        Items = ORM->AddTable(schema, "Items");
        Items->Fields()->Add<TkvcORM::TIDField>();
        Items->Fields()->Add<TkvcORM::TNameField>("", 100);
        Items->Fields()->Add<TkvcORM::TRefIDField>("GroupID", "Groups");
        // The row is made under the database and not under the table, and names its table by text.
        // In the script it comes after the tables and their indexes.
        TkvcORM::TInsertData* row = TormObject::Make<TkvcORM::TInsertData>(database, "Items");
        row->AddValue("ID", 1);
        row->AddValue("Name", "Main");
    }
    // Generates anew on each call, so tables a test has added to ORM since then are included.
    std::vector<std::string> Script() {
        TStringList lines;
        ORM->GenerateSQL(lines);
        return LinesOf(lines);
    }
    std::unique_ptr<TkvcSQLiteORM> ORM;
    // Plain pointers as returned by AddTable; nothing here deletes them.
    TTable* Groups;
    TTable* Items;
};

// The script with each "^" line as ";", run by the sqlite3 tool on Database;
// its output (errors go to the test's standard error) and exit status.
std::string RunWithSQLiteTool(const std::vector<std::string>& Script, const std::string& Database,
                              const kvtest::TempDir& Dir, int& ExitStatus) {
    const std::string file = Dir.File("script.sql");
    {
        // The inner block closes the stream, and so flushes the file, before the tool is started
        // to read it.
        std::ofstream out(file);
        for (const std::string& line : Script)
            out << (line == "^" ? ";" : line) << '\n';
    }
    // With -bail the tool stops at the first failing statement and reports it in the exit status,
    // instead of going on with the rest.
    return kvtest::RunTool({"sqlite3", "-bail", Database, ".read " + file}, ExitStatus);
}

} // namespace

TEST(kvcSQLiteORM, RegistersItsGeneratorsInItsRoot) {
    auto orm = rtl::New<TkvcSQLiteORM>();
    // Pins the order as well as the number of the registered classes: the database generator comes
    // first and the one for inserted rows last.
    ASSERT_EQ(orm->ObjectClasses().Count(), 6);
    EXPECT_TRUE(orm->ObjectClasses().Items(0)->GeneratorClass ==
                TormGeneratorClass::Of<TkvcSQLiteORM::TDatabaseSQLite>());
    EXPECT_TRUE(orm->ObjectClasses().Items(5)->GeneratorClass ==
                TormGeneratorClass::Of<TkvcSQLiteORM::TInsertDataSQLite>());
    EXPECT_TRUE(orm->UsePrefexes());
    // With an empty quote character, names are written into the SQL bare, as the scripts expected
    // below show.
    EXPECT_EQ(orm->QuoteChar(), "");
}

TEST(kvcSQLiteORM, FieldTypesBecomeColumnTypes) {
    struct TCase {
        TormFieldType Type;
        Integer Size;
        const char* Column;
    };
    // Only the string type uses the size, so the others pass 0. Two types may share a column type:
    // ftText and ftBlob both become text.
    const TCase cases[] = {
        {ftString, 40, "varchar(40)"}, {ftBoolean, 0, "boolean"},   {ftSmallInteger, 0, "smllint"},
        {ftInteger, 0, "integer"},     {ftBigInteger, 0, "bigint"}, {ftCurrency, 0, "decimal(12, 4)"},
        {ftFloat, 0, "float"},         {ftDate, 0, "date"},         {ftTime, 0, "time"},
        {ftDateTime, 0, "datetime"},   {ftText, 0, "text"},         {ftUUID, 0, "char(36)"},
        {ftBlob, 0, "text"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        EXPECT_EQ(TkvcSQLiteORM::FieldTypeToString(c.Type, c.Size), c.Column);
    }
}

TEST(kvcSQLiteORM, WritesTheCreationScriptOfAStore) {
    TStore store;
    const std::vector<std::string> script = store.Script();
    // Each table is followed by its own index statement, and each statement by "^". The range
    // taken below counts on these positions: the lines of Items run from 7 to 15.
    const std::vector<std::string> expected = {
        "create table Groups(",
        "    ID integer not null primary key autoincrement,",
        "    Name varchar(60) not null",
        ")",
        "^",
        "create index IDX_Groups_Name on Groups(Name)",
        "^",
        "create table Items(",
        "    ID integer not null primary key autoincrement,",
        "    Name varchar(100) not null,",
        "    GroupID integer,",
        "    constraint RF_Items_GroupsID foreign key (GroupID) references Groups(ID) on update cascade",
        ")",
        "^",
        "create index IDX_Items_Name on Items(Name)",
        "^",
        "insert into Items(ID,Name) values (1,'Main')",
        "^",
    };
    EXPECT_EQ(script, expected);

    // One table alone.
    TStringList items;
    // The name is found without regard to case: "items" gives the table Items.
    store.ORM->GenerateSQL("items", items);
    // The end of the range is exclusive: from "create table Items(" at 7 up to the "^" after its
    // index at 15. The inserted row at 16 does not belong to the table's own script.
    EXPECT_EQ(LinesOf(items), std::vector<std::string>(expected.begin() + 7, expected.begin() + 16));
    // Any other SQL object by its name: the database writes everything.
    TStringList database;
    store.ORM->GenerateSQL("Main", database);
    EXPECT_EQ(LinesOf(database), expected);
    // An unknown name raises an exception naming both the object and the model, instead of writing
    // an empty script.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { store.ORM->GenerateSQL("Nope", items); }),
              "TormSQLObject: Nope not exists in Store");
}

TEST(kvcSQLiteORM, WritesEveryColumnFormAndConstraint) {
    auto orm = rtl::New<TkvcSQLiteORM>("Edge");
    TkvcORM::TDatabase* database = orm->AddDatabase("Main");
    TkvcORM::TSchema* schema = orm->AddSchema(database, "main");
    TTable* pairs = orm->AddTable(schema, "Pairs");
    // With two primary fields the key cannot stand on a column, so it becomes the table constraint
    // PK_Pairs (A, B). The single key of Codes below is written on its own column.
    orm->AddField(pairs, "A", ftInteger, {foPrimary});
    orm->AddField(pairs, "B", ftInteger, {foPrimary});
    TTable* codes = orm->AddTable(schema, "Codes");
    codes->Fields()->Add<TkvcORM::TStringField>("Code", TormFieldOptions{foPrimary}, 40);
    TTable* things = orm->AddTable(schema, "Things");
    things->Fields()->Add<TkvcORM::TIDField>();
    // A string field without a size gets varchar(60), as the expected script shows.
    orm->AddField(things, "Plain", ftString, {});
    // The true default is written as 1. The currency field after it names no default and still
    // gets "not null default 0".
    things->Fields()->Add<TkvcORM::TBooleanField>("Active", true);
    things->Fields()->Add<TkvcORM::TCurrencyField>("Amount");
    // The last argument is SQL text that goes into the script unquoted, which lets the date field
    // below use CURRENT_TIMESTAMP.
    things->Fields()->Add<TkvcORM::TIntegerField>("Count", TormFieldOptions{}, "5");
    things->Fields()->Add<TkvcORM::TDateTimeField>("Made", TormFieldOptions{foNotNull}, "CURRENT_TIMESTAMP");
    // A table may refer to itself. This field type adds "on delete cascade", while the string
    // reference after it adds no action at all.
    things->Fields()->Add<TkvcORM::TRefDetailField>("Parent", "Things");
    things->Fields()->Add<TkvcORM::TRefStringField>("CodeRef", "Codes", "Code");
    // With no field named, the constraint refers to the bare table and its name ends there too:
    // RF_Things_Codes instead of RF_Things_CodesCode. Of the two actions, rfoNothing writes no
    // clause and rfoSetNull gives "on delete set null".
    orm->AddField(things, "Fallback", ftString, {})->ReferenceTo("Codes", "", rfoNothing, rfoSetNull);
    // The apostrophe has to be doubled in the script and come back single from the database, which
    // the last line of the test reads.
    TormObject::Make<TkvcORM::TInsertData>(database, "Codes")->AddValue("Code", "O'Brien");

    TStringList lines;
    orm->GenerateSQL(lines);
    // Constraints follow after the last column of their table, and the commas between lines have
    // to count them in: the last line before ")" carries none.
    const std::vector<std::string> expected = {
        "create table Pairs(",
        "    A integer not null,",
        "    B integer not null,",
        "    constraint PK_Pairs primary key (A, B)",
        ")",
        "^",
        "create table Codes(",
        "    Code varchar(40) not null primary key",
        ")",
        "^",
        "create table Things(",
        "    ID integer not null primary key autoincrement,",
        "    Plain varchar(60),",
        "    Active boolean not null default 1,",
        "    Amount decimal(12, 4) not null default 0,",
        "    Count integer default 5,",
        "    Made datetime not null default CURRENT_TIMESTAMP,",
        "    Parent integer,",
        "    CodeRef varchar(60),",
        "    Fallback varchar(60),",
        "    constraint RF_Things_ThingsID foreign key (Parent) references Things(ID) on delete cascade,",
        "    constraint RF_Things_CodesCode foreign key (CodeRef) references Codes(Code),",
        // A reference without a field is to the master's primary key.
        "    constraint RF_Things_Codes foreign key (Fallback) references Codes on delete set null",
        ")",
        "^",
        "insert into Codes(Code) values ('O''Brien')",
        "^",
    };
    EXPECT_EQ(LinesOf(lines), expected);

    kvtest::TempDir dir;
    // Starts at a value that is not success, so the check below cannot pass unless the tool's
    // status was really stored.
    int status = -1;
    RunWithSQLiteTool(LinesOf(lines), dir.File("edge.sqlite"), dir, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kvtest::RunTool({"sqlite3", dir.File("edge.sqlite"), "select Code from Codes"}), "O'Brien\n");
}

TEST(kvcSQLiteORM, TextDefaultsAreStringLiteralsAndTypedDefaultsExpressions) {
    struct TCase {
        const char* Name;
        std::function<void(TkvcORM::TFields&)> Add;
        const char* Line;
        const char* Stored; // what a row without the column gets
    };
    // SetDefaultValue takes a value and writes it as a literal, quoted when it is text. The text
    // given to the constructor is an expression and is written as it stands, so (1 + 2) is
    // computed by SQLite and stored as 3.
    const TCase cases[] = {
        {"a text",
         [](TkvcORM::TFields& Fields) {
             Fields.Add<TkvcORM::TStringField>("V", TormFieldOptions{}, 40)->SetDefaultValue("new");
         },
         "    V varchar(40) default 'new'", "new"},
        {"a text with apostrophes and SQL",
         [](TkvcORM::TFields& Fields) {
             // This text would close the literal and the column list and start a statement of its
             // own if its quotes were not doubled. Reading the same text back from a new row shows
             // that it remained a value.
             Fields.Add<TkvcORM::TStringField>("V", TormFieldOptions{}, 40)->SetDefaultValue("it's'); drop table T;--");
         },
         "    V varchar(40) default 'it''s''); drop table T;--'", "it's'); drop table T;--"},
        {"a number",
         [](TkvcORM::TFields& Fields) {
             Fields.Add<TkvcORM::TIntegerField>("V", TormFieldOptions{})->SetDefaultValue(7);
         },
         "    V integer default 7", "7"},
        {"a typed expression",
         [](TkvcORM::TFields& Fields) { Fields.Add<TkvcORM::TIntegerField>("V", TormFieldOptions{}, "(1 + 2)"); },
         "    V integer default (1 + 2)", "3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto orm = rtl::New<TkvcSQLiteORM>();
        TkvcORM::TDatabase* database = orm->AddDatabase("main");
        TTable* table = orm->AddTable(orm->AddSchema(database, "main"), "T");
        table->Fields()->Add<TkvcORM::TIDField>();
        c.Add(*table->Fields());
        TStringList lines;
        orm->GenerateSQL(lines);
        const std::vector<std::string> script = LinesOf(lines);
        ASSERT_GE(script.size(), 3u);
        EXPECT_EQ(script[2], c.Line);

        kvtest::TempDir dir;
        int status = -1;
        RunWithSQLiteTool(script, dir.File("defaults.sqlite"), dir, status);
        ASSERT_EQ(status, 0);
        // The row gives only the ID, so V takes its default. The tool ends each row with a line
        // break, which the expected text adds.
        EXPECT_EQ(
            kvtest::RunTool({"sqlite3", dir.File("defaults.sqlite"), "insert into T (ID) values (1); select V from T"}),
            std::string(c.Stored) + "\n");
    }
}

TEST(kvcSQLiteORM, TheScriptRunsInTheSQLiteTool) {
    TStore store;
    kvtest::TempDir dir;
    const std::string database = dir.File("store.sqlite");
    int status = -1;
    // Creating and inserting print nothing, so any output here is unexpected.
    EXPECT_EQ(RunWithSQLiteTool(store.Script(), database, dir, status), "");
    ASSERT_EQ(status, 0);
    // An integer primary key needs no separate index in SQLite, so only the two name indexes are
    // listed.
    EXPECT_EQ(kvtest::RunTool({"sqlite3", database,
                               "select ID || '|' || Name from Items; "
                               "select name from sqlite_master where type = 'index' order by name"}),
              "1|Main\nIDX_Groups_Name\nIDX_Items_Name\n");
}

TEST(kvcSQLiteORM, TheScriptRunsThroughTheEngineAndItsConstraintsHold) {
    TStore store;
    TSQLiteFile file("store.sqlite");
    TStringList script;
    store.ORM->GenerateSQL(script);
    file.Transaction->Start();
    // The engine takes "^" as the end of a statement itself, so the generated lines go in
    // unchanged, without the replacement the tool needs.
    file.Transaction->ExecuteScript(script, true, "^");
    file.Transaction->Commit();

    std::unique_ptr<TkvcMeta> meta = kvcDB::Engines().CreateMeta(*file.Transaction);
    TkvcMetaItems indexes;
    meta->EnumIndices(indexes, "Items", {});
    ASSERT_EQ(indexes.Count(), 1);
    EXPECT_EQ(indexes.Items(0)->Name(), "IDX_Items_Name");
    EXPECT_EQ(file.Text("select Name from Items where ID = 1"), "Main");
    // The engine turns foreign keys on: the generated constraint holds.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { file.Execute("insert into Items (Name, GroupID) values ('x', 99)"); }),
              "sqlite: FOREIGN KEY constraint failed");
}

TEST(kvcSQLiteORM, ObjectsAreWrittenAndReadBackThroughTheTablesStatements) {
    TStore store;
    // Added to the model after TStore has built it and before the script is generated. It refers
    // to Items, which comes earlier in the script.
    TTable* moves = store.ORM->AddTable(store.ORM->FindObject<TkvcORM::TSchema>("main", true), "Moves");
    moves->Fields()->Add<TkvcORM::TIDField>();
    moves->Fields()->Add<TkvcORM::TRefIDField>("ItemID", "Items");
    moves->Fields()->Add<TkvcORM::TCurrencyField>("Amount");
    moves->Fields()->Add<TkvcORM::TBooleanField>("Posted", false);
    moves->Fields()->Add<TkvcORM::TDateTimeField>("At", TormFieldOptions{});
    TSQLiteFile file("store.sqlite");
    TStringList script;
    store.ORM->GenerateSQL(script);
    file.Transaction->ExecuteScript(script, false, "^");
    TkvcSQLTransaction& transaction = *file.Transaction;

    // Insert, the key coming back.
    const auto insert = [&](TTable& Table, const std::vector<std::pair<std::string, Variant>>& Values) {
        // The flags false and true ask for an insert, and the ones used further down, true and
        // false, for an update. ID is the key; for an insert it comes back as a result row.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(Table.SaveSQL(false, true, {}, {"ID"}));
        for (const auto& [name, value] : Values)
            command->Param(name)->SetValue(value);
        Int64 id = 0;
        // Fetching until no row is left runs the statement to its end. If no row came back, the
        // result would be 0.
        while (command->Fetch())
            id = kvFields::ReadAsInt64(command->Field("ID"));
        return id;
    };
    const Int64 group = insert(*store.Groups, {{"Name", "Tools"}});
    const Int64 item = insert(*store.Items, {{"Name", "Hammer"}, {"GroupID", group}});
    EXPECT_EQ(item, 2); // after the row of the script
    const TDateTime at = rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0);
    // Currency counts in ten-thousandths, so a raw value of 125000 is 12.5.
    const Int64 move =
        insert(*moves, {{"ItemID", item}, {"Amount", Currency::FromRaw(125000)}, {"Posted", true}, {"At", at}});

    // Update by key.
    std::unique_ptr<TkvcSQLCommand> update = transaction.CreateCommand(store.Items->SaveSQL(true, false, {}, {"ID"}));
    // The update sets the columns besides the key, so GroupID is given again along with the new
    // name.
    update->Param("ID")->SetValue(item);
    update->Param("Name")->SetValue("Claw hammer");
    update->Param("GroupID")->SetValue(group);
    update->Execute();

    // Read back by key.
    std::unique_ptr<TkvcSQLCommand> select = transaction.CreateCommand(store.Items->SelectSQL({}, {"ID"}, {}));
    select->Param("ID")->SetValue(item);
    ASSERT_TRUE(select->Fetch());
    EXPECT_EQ(kvFields::ReadAsString(select->Field("Name")), "Claw hammer");
    EXPECT_EQ(kvFields::ReadAsInt64(select->Field("GroupID")), group);
    // The key selects a single row, so a second fetch finds nothing and ends the statement.
    EXPECT_FALSE(select->Fetch());

    std::unique_ptr<TkvcSQLCommand> read = transaction.CreateCommand(moves->SelectSQL({}, {"ID"}, {}));
    read->Param("ID")->SetValue(move);
    ASSERT_TRUE(read->Fetch());
    // SQLite has no decimal storage, so the amount passes through a floating point number;
    // compared as raw units it must still be exact.
    EXPECT_EQ(kvFields::ReadAsCurrency(read->Field("Amount")), Currency::FromRaw(125000));
    EXPECT_TRUE(kvFields::ReadAsBoolean(read->Field("Posted")));
    // The type comes from the column's declaration, since the file itself holds only a number.
    EXPECT_EQ(read->Field("At")->DataType(), dtDateTime);
    EXPECT_EQ(kvFields::ReadAsDateTime(read->Field("At")), at);
    EXPECT_EQ(kvFields::ReadAsInt64(read->Field("ItemID")), item);
}
