/*
 * Checks the SQLite scriptor end to end by generating scripts, creating and rebuilding real
 * database files, and reading them back with the sqlite3 tool, so results don't rest on the
 * framework's own reader. Tests on files use a firm, whose scriptors each load a freshly written
 * project of a chosen version; moving from one version to the next means taking a new scriptor on
 * the same path. Tests of the generated text build a small item tree in memory and compare the
 * maker's output, in places byte for byte. Where both are needed, the generated text is first
 * turned into sqlite3 input and then run on the firm's file.
 */
#include "framework/database/SQLiteScriptor.h"

#include "framework/database/prmSQLite.h"
#include "framework/database/tests/PGScriptorFixture.h"
#include "framework/database/tests/prmDBTesting.h"

#include "base/commons/kvFields.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pgscriptortest::TFixtureOptions;

// Leaves the other fixture options at their defaults, so two scriptors made with different numbers
// differ only in the project version.
TFixtureOptions Version(int Number) {
    TFixtureOptions options;
    options.Version = Number;
    return options;
}

// sqlite3 on the file with the script as its input, stopping at the first
// error; its output, and the exit status in Status.
std::string Sqlite3(const std::string& Path, const std::string& Script, int& Status) {
    // The path is an argument and the script goes in as input, so quotes and line breaks in the
    // SQL need no shell quoting.
    return kvtest::RunTool({"sqlite3", "-bail", "-batch", Path}, Script, Status);
}

// For scripts that must succeed: a nonzero status fails the test and prints the script, but the
// output so far is still returned, since EXPECT_EQ does not stop the caller.
std::string Sqlite3(const std::string& Path, const std::string& Script) {
    int status = 0;
    std::string output = Sqlite3(Path, Script, status);
    EXPECT_EQ(status, 0) << Script;
    // Trailing line breaks go so that expected values can be written without them. Rows that print
    // as empty at the very end are lost the same way, while empty lines between rows stay.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// A generated script as sqlite3 reads it: every separator line ends a statement.
std::string AsSqlite3Script(const std::string& Generated) {
    // For example "create table T\r\n^\r\n" becomes "create table T\n;\n". Only a line that is
    // exactly "^" is replaced, so a "^" inside a statement stays.
    std::string script;
    size_t start = 0;
    while (start < Generated.size()) {
        size_t end = Generated.find('\n', start);
        // A last line without a line break ends at the end of the text; start then becomes size +
        // 1 and the loop stops.
        if (end == std::string::npos) end = Generated.size();
        std::string line = Generated.substr(start, end - start);
        // The carriage return must go before the comparison, or "^\r" would not be taken for a
        // separator. One is removed at most; others within the line stay and are blanks to SQLite.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        script += (line == "^" ? std::string(";") : line) + "\n";
        start = end + 1;
    }
    return script;
}

// A firm on a file of a temporary folder, built from the scriptor tests' project.
struct TSQLiteFirm {
    // The members are initialized before this body runs, so the folder and the path already exist
    // when the dialect is set.
    TSQLiteFirm() { prmdbtest::UsePostgreSQLDialect(); }

    // Each call writes its own project folder, so scriptors of two versions can be held side by
    // side and used on one database file.
    std::unique_ptr<TSQLiteScriptor> Scriptor(const TFixtureOptions& Options) const {
        kvtest::TempDir& project = Projects.emplace_back();
        TFixtureOptions options = Options;
        // Set on the copy, after the caller's options are taken over, so no project used with
        // SQLite asks for dblink, whatever the caller passed.
        options.WithDblink = false;
        pgscriptortest::WriteFixture(project, options);
        std::unique_ptr<TSQLiteScriptor> scriptor = rtl::New<TSQLiteScriptor>();
        // The project has to be written before this call, which reads it from the folder.
        scriptor->EnumFiles(project.Path().string());
        return scriptor;
    }
    // The files of the folder, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before Path, because members are initialized in declaration order and
    // Path is computed from Dir.
    kvtest::TempDir Dir;
    // Keeps the project folders alive as long as the firm. A list does not move its elements when
    // it grows, so references to earlier folders stay valid; mutable lets the const Scriptor() add
    // to it.
    mutable std::list<kvtest::TempDir> Projects;
    std::string Path = Dir.File("acme.sqlite");
};

// One database item holding the tables of a case, and the text the SQLite
// maker writes for it (both passes, or the pass the flags say).
struct TProject {
    // Database points into the tree held by Root, so it is valid as long as this struct lives and
    // must not be deleted separately.
    TProject() { Database = Root->Add("Db", "Database", "{D0000000-0000-0000-0000-000000000001}", 0, ""); }
    TprmSQLItem* Table(const std::string& Name, const std::string& Text) {
        return Database->Add(Name, "Table", "{T-" + Name + "}", 0, Text);
    }
    // Empty flags give both passes, smfNoIndexes the definitions and smfOnlyIndexes what is left
    // for later. The "^" given here is the separator that AsSqlite3Script looks for.
    std::string Script(TSQLMakerFlags Flags = {}) {
        std::unique_ptr<TCustomSQLMaker> maker = SQLMakerClass<TSQLiteSQLMaker>()->Create();
        return maker->GenerateSQL(Database, TSQLMakerOptions::Create(u'^', dmNone, Flags))->GetAsString();
    }
    std::unique_ptr<TprmSQLRootItem> Root = rtl::New<TprmSQLRootItem>();
    TprmSQLItem* Database = nullptr;
};

} // namespace

// --- registry -----------------------------------------------------------------------------------

TEST(TSQLiteScriptor, IsRegisteredWithItsMaker) {
    // The name is given in lower case although the class is written TSQLiteScriptor, so the lookup
    // has to ignore case.
    TprmCustomScriptorClass found = prmScriptor::prmScriptors().FindClass("tsqlitescriptor");
    // Fatal on purpose: the next statement calls through the class found.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Create()->Name(), "SQLiteScriptor");
    TCustomSQLMakerClass maker = prmSQLMakers::SQLMakers().FindClass("{9DE0D669-1C05-4F5F-98A0-B31C17FD07D1}");
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->Name(), "SQLite");
}

// --- database files -------------------------------------------------------------------------------

TEST(TSQLiteScriptor, CreatesChecksAndRebuildsTheFirmKeepingItsRows) {
    TSQLiteFirm firm;
    std::unique_ptr<TSQLiteScriptor> v1 = firm.Scriptor(Version(1));
    ASSERT_TRUE(v1->CreateDB(firm.Path));
    EXPECT_EQ(Sqlite3(firm.Path, "select count(*) from Guids where GudClassGuid = 'Table';"), "5")
        << "Customers, Notes, Docs, Invoices and System";
    EXPECT_EQ(Sqlite3(firm.Path, "select SysValue from System where SysIdent = 'Version';"), "1");
    EXPECT_EQ(Sqlite3(firm.Path, "select count(*) from sqlite_master where name = 'EventRuns';"), "1");
    // An empty state set means that the file matches the project the scriptor has loaded.
    EXPECT_TRUE(v1->Check(firm.Path)->State().Empty());

    // The ids are left to SQLite, so Ann gets 1 and Bob 2, and the note's customer 1 is Ann. Bob's
    // nulls show whether a rebuild keeps null apart from zero.
    Sqlite3(firm.Path, "insert into Customers (CusName, CusCount, CusBalance, CusCode) values ('Ann', 3, 12.5, 'A');"
                       "insert into Customers (CusName, CusCount, CusBalance, CusCode) values ('Bob', null, null, 'B');"
                       "insert into Notes (NteBody, NteCustomer) values ('first', 1);"
                       "insert into Invoices (InvTotal) values (99.25);");

    std::unique_ptr<TSQLiteScriptor> v2 = firm.Scriptor(Version(2));
    // The check only reports the difference; the file stays at version 1 until RebuildDB is
    // called.
    EXPECT_EQ(v2->Check(firm.Path)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(v2->RebuildDB(firm.Path));
    EXPECT_TRUE(v2->Check(firm.Path)->State().Empty());
    // The rows written as CusName must come back as CusFullName, and the column CusPhone, which
    // had no data before, must be null. sqlite3 prints null as nothing, so coalesce makes it
    // visible.
    EXPECT_EQ(Sqlite3(firm.Path, "select CusID, CusFullName, coalesce(CusCount, 'null'), coalesce(CusBalance, 'null'),"
                                 " CusCode, coalesce(CusPhone, 'null') from Customers order by CusID;"),
              "1|Ann|3|12.5|A|null\n2|Bob|null|null|B|null");
    // The row was inserted into Notes, so finding it here shows that rows follow a renamed table,
    // with their ids and references.
    EXPECT_EQ(Sqlite3(firm.Path, "select NteID, NteBody, NteCustomer from Memos;"), "1|first|1");
    EXPECT_EQ(Sqlite3(firm.Path, "select InvTotal from Invoices;"), "99.25");
    // A new row continues after the kept ids.
    EXPECT_EQ(Sqlite3(firm.Path, "insert into Customers (CusCode) values ('C'); select max(CusID) from Customers;"),
              "3");

    // The old file is kept as "<path>_<yymmddhhnnss>_old"; no "<path>_" is left.
    const std::vector<std::string> files = firm.Files();
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(files);
    EXPECT_EQ(files[0], "acme.sqlite");
    // "acme.sqlite__old" has 16 characters and the time stamp 12, so the name must have 28. Only
    // the length of the stamp is checked, not that it consists of digits.
    EXPECT_TRUE(files[1].starts_with("acme.sqlite_") && files[1].ends_with("_old") &&
                files[1].size() == std::string("acme.sqlite__old").size() + 12)
        << files[1];
    // The kept file still answers to the old column name CusName, so it is the database from
    // before the rebuild.
    EXPECT_EQ(Sqlite3(firm.Dir.File(files[1]), "select CusName from Customers order by CusID;"), "Ann\nBob");
}

// Every pumped column of Invoices as sqlite3 prints it, each with its storage class.
const char* const InvoiceRows =
    "select typeof(InvDay), InvDay, typeof(InvAt), InvAt, typeof(InvStamp), InvStamp, typeof(InvAmount), "
    "InvAmount, typeof(InvRef), InvRef, typeof(InvTotal), InvTotal from Invoices order by rowid;";

TEST(TSQLiteScriptor, RebuildsKeepDatesTimesAndNumbersAsTheyWereStored) {
    TSQLiteFirm firm;
    ASSERT_TRUE(firm.Scriptor(Version(1))->CreateDB(firm.Path));
    // Dates as ISO text and as Julian day numbers, 64-bit edges, money edges.
    Sqlite3(firm.Path,
            "insert into Invoices (InvDay, InvAt, InvStamp, InvAmount, InvRef, InvTotal) values "
            "('2024-01-02', '13:45:30', '2024-02-29 13:45:30', 9999999999999999.99, 9223372036854775807, 0.0001),"
            "(2460311.5, '00:00:00.123', 2460370.073263889, -0.01, -9223372036854775808, -99999999999999.9999),"
            "('1899-12-30', '23:59:59', '2024-02-29T23:59:59.999', 12.5, 0, 12),"
            "('', '', '', '', '', ''),"
            "(null, null, null, null, null, null);");
    // The expected value is read from the file itself, because column affinity may already change
    // a literal on insert; a rebuild has to keep what was stored, not what was typed.
    const std::string stored = Sqlite3(firm.Path, InvoiceRows);
    // Makes sure that dates really are held as text at the start, otherwise the comparisons below
    // could pass without testing that case.
    ASSERT_NE(stored.find("text|2024-01-02|text|13:45:30|text|2024-02-29 13:45:30|"), std::string::npos) << stored;

    // The second rebuild starts from the result of the first, so a small loss that adds up would
    // show as well.
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(firm.Scriptor(Version(version))->RebuildDB(firm.Path));
        // The storage class is part of each row, so a number turned into text of the same look
        // still fails.
        EXPECT_EQ(Sqlite3(firm.Path, InvoiceRows), stored);
        // The first row holds text and the second Julian day numbers, yet both must read as the
        // same moment. Julian days begin at noon, so 2460311.5 is midnight at the start of
        // 2024-01-02.
        EXPECT_EQ(Sqlite3(firm.Path, "select date(InvDay), datetime(InvStamp) from Invoices order by rowid limit 2;"),
                  "2024-01-02|2024-02-29 13:45:30\n2024-01-02|2024-02-29 13:45:30");
    }
}

TEST(TSQLiteScriptor, ARebuildOfFortyThousandRowsKeepsEveryValue) {
    TSQLiteFirm firm;
    ASSERT_TRUE(firm.Scriptor(Version(1))->CreateDB(firm.Path));
    // Even rows get InvStamp as text and odd rows as a Julian day number. InvAmount passes through
    // zero at row 20000. The largest product for InvRef, 40000 * 230584300921369 =
    // 9223372036854760000, still fits in 64 bits, so SQLite computes it as an integer and does not
    // fall back to a real.
    Sqlite3(firm.Path,
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
            "insert into Invoices (InvDay, InvAt, InvStamp, InvAmount, InvRef, InvTotal) select "
            "date('2000-01-01', '+' || i || ' days'), time(i * 7 % 86400, 'unixepoch'), "
            "case i % 2 when 0 then datetime(946684800 + i * 86461, 'unixepoch') else 2451544.5 + i / 7.0 end, "
            "(i - 20000) * 4611686018427.38, i * 230584300921369 - 4611686018427387904, i * 0.0001 from n;");
    // Without a fixed order the two texts could differ although the rows are the same.
    const std::string rows = "select * from Invoices order by rowid;";
    const std::string before = Sqlite3(firm.Path, rows);
    ASSERT_EQ(Sqlite3(firm.Path, "select count(*) from Invoices;"), "40000");
    ASSERT_TRUE(firm.Scriptor(Version(2))->RebuildDB(firm.Path));
    EXPECT_EQ(Sqlite3(firm.Path, "select count(*) from Invoices;"), "40000");
    const std::string after = Sqlite3(firm.Path, rows);
    // EXPECT_TRUE on the comparison instead of EXPECT_EQ, which would print both texts of 40000
    // rows on a failure; the first 400 characters of each are enough to start with.
    EXPECT_TRUE(after == before) << "first rows before:\n"
                                 << before.substr(0, 400) << "\nafter:\n"
                                 << after.substr(0, 400);
}

TEST(TSQLiteScriptor, CheckingAMissingFileRaisesAndMakesNoFile) {
    TSQLiteFirm firm;
    std::unique_ptr<TSQLiteScriptor> scriptor = firm.Scriptor(Version(1));
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)scriptor->Check(firm.Path); }),
              "Database not exist: \"" + firm.Path + "\"");
    // Opening a missing path with SQLite can create the file, so the missing database has to be
    // noticed before that.
    EXPECT_TRUE(firm.Files().empty());
}

TEST(TSQLiteScriptor, TheGeneratedScriptRunsInSqlite3) {
    TSQLiteFirm firm;
    std::unique_ptr<TSQLiteScriptor> scriptor = firm.Scriptor(Version(2));
    const std::string script = scriptor->SQLMaker()->GenerateSQL(scriptor->Root())->GetAsString();
    int status = 0;
    // Takes the overload with a status, so that a failure prints the script as generated, with its
    // "^" lines, and not the converted one.
    Sqlite3(firm.Path, AsSqlite3Script(script), status);
    EXPECT_EQ(status, 0) << script;
    EXPECT_EQ(Sqlite3(firm.Path, "select \"table\" || '>' || \"from\" || '>' || \"to\" || ' ' || on_delete"
                                 " from pragma_foreign_key_list('Memos');"),
              "Customers>NteCustomer>CusID CASCADE");
}

TEST(TSQLiteScriptor, CreatingOverAFileKeepsTheOldOneUnderItsPathAndTimeStamp) {
    TSQLiteFirm firm;
    { std::ofstream(firm.Path) << "the old database"; }
    { std::ofstream(firm.Path + "-journal") << "its journal"; }
    // The file in the way holds plain text and is no database, so creating must move it aside
    // without reading it as one.
    std::unique_ptr<TSQLiteScriptor> scriptor = firm.Scriptor(Version(1));
    ASSERT_TRUE(scriptor->CreateDB(firm.Path));
    const std::vector<std::string> files = firm.Files();
    // The new database, the old file and its journal. Sorting puts a name before the longer names
    // that begin with it, which fixes the indexes used below.
    ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
    EXPECT_EQ(files[0], "acme.sqlite");
    EXPECT_EQ(files[2], files[1] + "-journal") << "the journal goes with its database";
    // What follows the original name is the stamp. Here it is lower-case hexadecimal right after
    // the path, unlike the "_..._old" form that a rebuild leaves.
    const std::string stamp = files[1].substr(std::string("acme.sqlite").size());
    EXPECT_TRUE(files[1].starts_with("acme.sqlite") && !stamp.empty() &&
                stamp.find_first_not_of("0123456789abcdef") == std::string::npos)
        << files[1];
    std::ifstream kept(firm.Dir.File(files[1]));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the old database");
    EXPECT_EQ(Sqlite3(firm.Path, "select SysValue from System where SysIdent = 'Version';"), "1");
}

TEST(TSQLiteScriptor, AFailedRenameOrDropIsReported) {
    TSQLiteFirm firm;
    std::unique_ptr<TSQLiteScriptor> scriptor = firm.Scriptor(Version(1));
    std::vector<std::string> messages;
    // Collects the reports, so the test can tell a failure that was announced from one that only
    // returned false.
    scriptor->OnMessage = [&](TObject*, const std::string& Text) { messages.push_back(Text); };
    const std::string missing = firm.Dir.File("missing.sqlite");
    { std::ofstream(firm.Path) << "x"; }
    // A folder that is not empty cannot be removed by a plain delete, which makes the drop fail on
    // every platform without changing permissions.
    fs::create_directory(firm.Dir.File("busy.sqlite"));
    { std::ofstream(firm.Dir.File("busy.sqlite/inside")) << "x"; }

    // Three different failures: no source, no target folder, and a target that cannot be deleted.
    EXPECT_FALSE(scriptor->DatabaseAction(missing, daRename, firm.Dir.File("other.sqlite")));
    EXPECT_FALSE(scriptor->DatabaseAction(firm.Path, daRename, firm.Dir.File("no/such/folder.sqlite")));
    EXPECT_TRUE(fs::exists(firm.Path));
    EXPECT_FALSE(scriptor->DatabaseAction(firm.Dir.File("busy.sqlite"), daDrop, {}));
    // One message for each failed action, counted before the successful ones that follow.
    EXPECT_EQ(messages.size(), 3u);

    // Dropping a missing database succeeds because the wanted result is already there, while
    // renaming one fails above.
    EXPECT_TRUE(scriptor->DatabaseAction(missing, daDrop, {})) << "nothing to drop";
    EXPECT_TRUE(scriptor->DatabaseAction(firm.Path, daRename, firm.Dir.File("moved.sqlite")));
    EXPECT_TRUE(scriptor->DatabaseAction(firm.Dir.File("moved.sqlite"), daDrop, {}));
    EXPECT_FALSE(fs::exists(firm.Dir.File("moved.sqlite")));
}

TEST(TSQLiteScriptor, OneCommandClassForDDLNormalAndPumpCommands) {
    TSQLiteFirm firm;
    auto scriptor = rtl::New<TSQLiteScriptor>();
    std::unique_ptr<TkvcSQLConnection> connection = scriptor->CreateConnection();
    // Only the path is set and Connect is not called here; the test is about which class is
    // created and which transaction it belongs to.
    connection->SetResource(firm.Path);
    std::unique_ptr<TkvcSQLTransaction> transaction = scriptor->CreateTransaction(*connection);
    for (TCommandType type : {ctNormal, ctDDL, ctPump}) {
        std::unique_ptr<TkvcSQLCommand> command = scriptor->CreateCommand(*transaction, type);
        EXPECT_EQ(command->ClassName(), "TkvcSQLiteCommand");
        EXPECT_EQ(command->Transaction(), transaction.get());
    }
}

TEST(TSQLiteIni, TheTableNameIsBound) {
    TSQLiteFirm firm;
    auto connection = rtl::New<TprmSQLiteConnection>();
    connection->SetResource(firm.Path);
    connection->Connect();
    // The table is made by hand with the prefix "Sys" on its columns, matching the table name and
    // prefix given to the ini below.
    connection->Execute("create table System (SysSection text, SysIdent text, SysValue text)");
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    // The ini works through this transaction, so it must be started before the first read and
    // committed after the last one.
    transaction->Start();
    std::unique_ptr<TSQLiteIni> ini = rtl::New<TSQLiteIni>(transaction.get(), "System", "Sys");
    EXPECT_TRUE(ini->TableExist());
    EXPECT_TRUE(ini->IsTableExists("System"));
    // Pasted into the query, this text would close the quote and match every name. Bound as a
    // value it is just a table name that does not exist.
    EXPECT_FALSE(ini->IsTableExists("x' or name like '%"));
    EXPECT_EQ(ini->DBName("System"), "System");
    ini->WriteString("S", "I", "it's");
    EXPECT_EQ(ini->ReadString("S", "I", ""), "it's");
    transaction->Commit();
}

// --- generated DDL --------------------------------------------------------------------------------

TEST(TSQLiteTableGenerator, TheAutoIncrementFieldIsThePrimaryKey) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Fields;
        const char* Expected;
    };
    // The table prefix T goes before each field name, so field A is column TA. In the second case
    // the auto-increment field takes the primary key and TA loses its own, because a SQLite table
    // has one primary key; its bigint becomes integer, the only type autoincrement accepts. Double
    // blanks are part of the expected bytes.
    const TCase cases[] = {
        {"primary fields",
         {{"A", "DataType=integer\rPrimary=True"}, {"B", "DataType=text\rPrimary=True"}},
         "create table T\r\n(\r\n TA integer,\r\n TB text\r\n,primary key (TA, TB)\r\n)\r\n^\r\n"},
        {"auto-increment after a primary field",
         {{"A", "DataType=integer\rPrimary=True"}, {"ID", "DataType=bigint\rAutoInc=True"}},
         "create table T\r\n(\r\n TA integer,\r\n TID  integer primary key autoincrement  not null \r\n)\r\n^\r\n"},
        {"primary fields after the auto-increment field",
         {{"ID", "DataType=integer\rAutoInc=True\rPrimary=True"}, {"B", "DataType=text\rPrimary=True\rNotNull=True"}},
         "create table T\r\n(\r\n TID  integer primary key autoincrement  not null ,\r\n TB text not null \r\n)\r\n"
         "^\r\n"},
        {"defaults as they stand",
         {{"A", "DataType=integer\rDefault=7\rNotNull=True"}, {"B", "DataType=text"}},
         "create table T\r\n(\r\n TA integer default 7 not null ,\r\n TB text\r\n)\r\n^\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new project for each case, so the script holds one table and nothing of the case
        // before.
        TProject p;
        TprmSQLItem* table = p.Table("T", "Prefix=T");
        for (const auto& [name, text] : c.Fields)
            table->Add(name, "Field", std::string("{F-") + name + "}", 0, text);
        EXPECT_EQ(p.Script(), c.Expected);
    }
}

TEST(TSQLiteTableGenerator, NoCaseAndForeignKeysFollowTheColumnsInFieldOrder) {
    TProject p;
    // A key given on the table becomes a named constraint, fkT, after the keys given on fields,
    // although its column TOwner is an ordinary field.
    TprmSQLItem* table = p.Table("T", "Prefix=T\rForeignTable=Owners\rForeignFields=TOwner\rForeignTableFields=OwnID"
                                      "\rDeleteAction=set null");
    table->Add("ID", "Field", "{F-ID}", 0, "DataType=integer\rPrimary=True");
    table->Add("Name", "Field", "{F-NAME}", 0, "DataType=varchar(50)\rNoCase=True");
    table->Add("Kind", "Field", "{F-KIND}", 0,
               "DataType=integer\rForeignTable=Kinds\rForeignField=KndID\rUpdateAction=cascade\rDeleteAction=restrict");
    table->Add("Code", "Field", "{F-CODE}", 0,
               "DataType=varchar(10)\rNoCase=True\rIndexed=True\rIndexUnique=True\rIndexSortDesc=True");
    table->Add("Owner", "Field", "{F-OWNER}", 0, "DataType=integer\rIndexed=True");
    // The single carriage returns around the foreign keys belong to the output and are compared as
    // such.
    EXPECT_EQ(p.Script({smfNoIndexes}),
              "create table T\r\n(\r\n TID integer,\r\n TName varchar(50) collate nocase,\r\n TKind integer,\r\n"
              " TCode varchar(10) collate nocase,\r\n TOwner integer\r\n,primary key (TID)\r\n"
              ", foreign key (TKind) references Kinds (KndID) on update cascade on delete restrict\r"
              ", constraint fkT foreign key (TOwner) references Owners (OwnID) on delete set null\r\r\n)\r\n^\r\n");
    // The same fields give their indexes only in this pass. TOwner has neither unique, nocase nor
    // desc, and the empty places leave the extra blanks.
    EXPECT_EQ(p.Script({smfOnlyIndexes}), "create unique index IdxTCode on T (TCode collate nocase desc);\r\n^\r\n"
                                          "create  index IdxTOwner on T (TOwner );\r\n^\r\n");
}

TEST(TSQLiteTableGenerator, Sqlite3KeepsTheTableForeignKey) {
    TSQLiteFirm firm;
    TProject p;
    // The auto-increment field makes OwnID the primary key, which lets the foreign key of Pets
    // refer to it.
    p.Table("Owners", "Prefix=Own")->Add("ID", "Field", "{F-OID}", 0, "DataType=integer\rAutoInc=True");
    TprmSQLItem* pets =
        p.Table("Pets", "Prefix=Pet\rForeignTable=Owners\rForeignFields=PetOwner\rForeignTableFields=OwnID"
                        "\rDeleteAction=cascade");
    pets->Add("Name", "Field", "{F-PNAME}", 0, "DataType=text\rNoCase=True\rIndexed=True");
    pets->Add("Owner", "Field", "{F-POWNER}", 0, "DataType=integer");
    Sqlite3(firm.Path, AsSqlite3Script(p.Script()));
    EXPECT_EQ(Sqlite3(firm.Path, "select \"table\" || '>' || \"from\" || '>' || \"to\" || ' ' || on_delete"
                                 " from pragma_foreign_key_list('Pets');"),
              "Owners>PetOwner>OwnID CASCADE");
    // The key holds: a pet of a missing owner is refused, and pets go with their owner.
    EXPECT_EQ(Sqlite3(firm.Path, "pragma foreign_keys = on; insert into Owners default values;"
                                 " insert into Pets values ('Rex', 1); insert into Pets values ('rex', 1);"
                                 " select count(*) from Pets where PetName = 'REX';"),
              "2");
    int status = 0;
    // This script is meant to fail, since owner 5 does not exist; the overload without a status
    // would report that as a test failure.
    Sqlite3(firm.Path, "pragma foreign_keys = on; insert into Pets values ('Tom', 5);", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(Sqlite3(firm.Path, "pragma foreign_keys = on; delete from Owners; select count(*) from Pets;"), "0");
}

TEST(TSQLiteGenerators, ViewsTriggersAndIndexesWriteTheirOwnScripts) {
    TProject p;
    TprmSQLItem* table = p.Table("T", "Prefix=T");
    table->Add("A", "Field", "{F-A}", 0, "DataType=integer");
    // ActiveOnRebuild puts this trigger among the definitions, while trgB, without it, waits for
    // the index pass.
    table->Add("trgA", "Trigger", "{TR-A}", 0,
               "ActiveOnRebuild=True\r[Script]\rcreate trigger trgA after insert on T "
               "begin select 1; end");
    table->Add("trgB", "Trigger", "{TR-B}", 0, "[Script]\rcreate trigger trgB after delete on T begin select 2; end");
    table->Add("IdxA", "Index", "{IX-A}", 0, "[Script]\rcreate index IdxA on T (TA)");
    p.Database->Add("viewT", "View", "{V-T}", 0, "[Script]\rcreate view viewT as select TA from T");
    const std::string definitions = p.Script({smfNoIndexes});
    const std::string indexes = p.Script({smfOnlyIndexes});
    EXPECT_NE(definitions.find("create view viewT as select TA from T\r\n^\r\n"), std::string::npos) << definitions;
    EXPECT_NE(definitions.find("begin select 1; end\r\n^\r\n"), std::string::npos) << definitions;
    EXPECT_EQ(definitions.find("trgB"), std::string::npos);
    EXPECT_NE(indexes.find("begin select 2; end\r\n^\r\n"), std::string::npos) << indexes;
    // The maker adds a ";" of its own after an index script. Converted for sqlite3 this gives two
    // in a row, and the empty statement between them does no harm.
    EXPECT_NE(indexes.find("create index IdxA on T (TA)\r\n;\r\n^\r\n"), std::string::npos) << indexes;
    TSQLiteFirm firm;
    // The semicolon inside a trigger body does not end the statement, since sqlite3 waits for the
    // end of the trigger.
    Sqlite3(firm.Path, AsSqlite3Script(p.Script()));
    EXPECT_EQ(Sqlite3(firm.Path, "select count(*) from sqlite_master where name in ('trgA', 'trgB', 'IdxA', 'viewT');"),
              "4");
}
