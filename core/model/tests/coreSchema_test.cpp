// The core schema project (resource/core.psq) on the test PostgreSQL: what a
// firm database made from it holds and how its functions, defaults and keys
// behave. Each test makes its own firm database.
#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Every table, view and function of the project.
const vqetest::TSchemaObject kObjects[] = {
    {"r", "Elements"},
    {"r", "Users"},
    {"r", "Departments"},
    {"r", "DocTypes"},
    {"r", "ElmGroups"},
    {"r", "EmgxxLists"},
    {"r", "Levels"},
    {"r", "Journals"},
    {"r", "Sessions"},
    {"r", "Muniments"},
    {"r", "Attachments"},
    {"r", "AttArchives"},
    {"r", "Activities"},
    {"r", "AppLogs"},
    {"r", "Bonds"},
    {"r", "Registry"},
    {"r", "Descriptors"},
    {"r", "DscData"},
    {"r", "DscLists"},
    {"r", "DscGroups"},
    {"r", "DcgxxLists"},
    {"r", "Models"},
    {"r", "Parsers"},
    {"r", "ElmFingers"},
    {"r", "Reports"},
    {"r", "Toolbars"},
    {"r", "ChatLog"},
    {"r", "Audits"},
    {"r", "AppFiles"},
    {"r", "Uploads"},
    {"r", "Inbounds"},
    {"r", "PrintTotals"},
    {"r", "EinvAgents"},
    {"r", "EnvgMuniments"},
    {"r", "IdleTimes"},
    {"r", "Guids"},
    {"r", "System"},
    {"v", "viewUsers"},
    {"v", "viewRules"},
    {"v", "viewCategoryUsers"},
    {"v", "viewUsersTree"},
    {"v", "viewElements"},
    {"v", "viewElmData"},
    {"v", "viewElmdData"},
    {"v", "viewEmgData"},
    {"v", "viewEglGroups"},
    {"v", "viewSessions"},
    {"v", "viewInSessions"},
    {"v", "viewIdleTiems"},
    {"v", "viewMuniments"},
    {"v", "viewJurInfo"},
    {"v", "viewAttachments"},
    {"v", "viewActivities"},
    {"v", "viewDescriptors"},
    {"v", "viewDscData"},
    {"v", "viewDscdBase"},
    {"v", "viewDscdGuids"},
    {"v", "viewReports"},
    {"v", "viewAdminOptions"},
    {"v", "viewLastUploads"},
    {"v", "viewUploadsMN"},
    {"v", "viewEinvAgents"},
    {"v", "viewEnvgMuniments"},
    {"v", "viewEmfCount"},
    {"v", "viewUsrOptions"},
    {"f", "proclogin"},
    {"f", "proclogout"},
    {"f", "procsetlocalvariable"},
    {"f", "procgetvar"},
    {"f", "fnelmdtreeids"},
    {"f", "fnmatchscore"},
    {"f", "fnlower"},
    {"f", "fntabledata"},
    {"f", "fnnewelmcode"},
    {"f", "fnregread"},
    {"f", "fncastint"},
    {"f", "fniif"},
    {"f", "fnjoinmasternumber"},
    {"f", "procdcdcast"},
    {"f", "fnelmnames"},
    {"f", "procupdateelmdata"},
    {"f", "procfixprinttotals"},
    {"f", "procfixsequences"},
    {"S", "seqelmid"},
    {"S", "seqjurid"},
    {"S", "seqattid"},
    {"S", "seqdscid"},
    {"S", "seqmunid"},
};

} // namespace

// Works in two halves. The first looks up every entry of kObjects, the extensions and a few column
// lists in the new database. The second takes a picture of the schema, runs AutoDB over the
// database again and expects the same picture, so an object that the scriptor wrongly sees as
// changed shows up here.
TEST(CoreSchema, MakesEveryObjectAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const vqetest::TSchemaObject& object : kObjects) {
        SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, object));
    }
    for (const char* extension : {"intarray", "dblink"}) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(
            Scalar(*connection, std::string("select count(*) from pg_extension where extname = '") + extension + "'"),
            "1");
    }

    // The names are joined in ordinal_position order, so a column that is added, dropped or moved
    // fails the comparison, not just a renamed one.
    EXPECT_EQ(Scalar(*connection, "select string_agg(column_name, ',' order by ordinal_position) from "
                                  "information_schema.columns where table_name = 'Toolbars'"),
              "TlbID,TlbName,TlbItems,TlbUser");
    EXPECT_EQ(Scalar(*connection, "select string_agg(column_name, ',' order by ordinal_position) from "
                                  "information_schema.columns where table_name = 'viewIdleTiems'"),
              "IdltSession,IdltFromDate,IdltToDate,IdltPeriod,IdltAddress,SesUser,SesDate");
    EXPECT_EQ(Scalar(*connection, "select count(*) from information_schema.columns where table_name like 'view%' "
                                  "and column_name in ('UsrPassword', 'EnvgCompliance', 'EnvgProduction')"),
              "0")
        << "no view shows a password hash or the e-invoice credentials";
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    // State is a set of flags and an empty one means there is nothing to do. The upgrade tests
    // below expect dsNeedRebuild in the same place.
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty()) << "a database just made is current";
    // A row of the user's own, with text outside ASCII, shows at the end whether the second run
    // left the data alone as well as the schema.
    connection->Execute("insert into \"Registry\" (\"RegGuid\", \"RegName\", \"RegValue\") values ('Profile', "
                        "'BackupPath', '/srv/نسخ احتياطية')");
    const std::string shape = vqetest::SchemaShape(*connection);
    // The hash makes one short value of all guids and names. Without the inner order by, the rows
    // could be joined in another order and the hash would differ for equal contents.
    const std::string guids = Scalar(*connection, "select md5(string_agg(\"GudGuid\" || \"GudName\", ',' order by "
                                                  "\"GudGuid\", \"GudName\")) from \"Guids\"");
    // PostgreSQL refuses to rename or drop a database that another session is using, so the test
    // gives up its connection before the scriptor works on it.
    connection.reset();

    EXPECT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_EQ(firm.Databases(), std::vector<std::string>{firm.Name}) << "no rebuild ran";
    connection = firm.Connect();
    EXPECT_EQ(vqetest::SchemaShape(*connection), shape);
    EXPECT_EQ(Scalar(*connection, "select md5(string_agg(\"GudGuid\" || \"GudName\", ',' order by \"GudGuid\", "
                                  "\"GudName\")) from \"Guids\""),
              guids);
    EXPECT_EQ(Scalar(*connection, "select \"RegValue\" from \"Registry\" where \"RegName\" = 'BackupPath'"),
              "/srv/نسخ احتياطية");
}

// Users, Departments and DocTypes inherit from Elements, so a row inserted into one of them is
// also read through Elements. The inserts give no ElmID, and the ids 1 to 4 come from seqelmid in
// the order of the statements, whichever table they go to.
TEST(CoreSchema, UsersRowShowsThroughElementsAndOneSequenceKeysEveryElementTable) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrLoginName\") values ('عبد الله', 'abdullah')");
    connection->Execute("insert into \"Departments\" (\"ElmName\") values ('Sales')");
    connection->Execute("insert into \"DocTypes\" (\"ElmName\", \"DctGuid\") values ('Letter', 'Archives')");
    // The class name defaults to the table's name. Here it is given, so a row stored in Users
    // reads as Categories.
    connection->Execute("insert into \"Users\" (\"ElmName\", \"ElmClassName\") values ('Clerks', 'Categories')");

    EXPECT_EQ(Scalar(*connection, "select string_agg(\"ElmID\" || ':' || \"ElmClassName\" || ':' || \"ElmName\", ';' "
                                  "order by \"ElmID\") from \"Elements\""),
              "1:Users:عبد الله;2:Departments:Sales;3:DocTypes:Letter;4:Categories:Clerks")
        << "one sequence for every element table, the table's name unless given";
    // Four inserts have used exactly four numbers. A default evaluated twice for a row would leave
    // the sequence further on than the highest id.
    EXPECT_EQ(Scalar(*connection, "select last_value from \"seqelmid\""), "4");
    // The word only leaves out the inheriting tables. Zero means that Elements holds no row of its
    // own and the four above are all seen by inheritance.
    EXPECT_EQ(Scalar(*connection, "select count(*) from only \"Elements\""), "0");
    // The insert gave no display name, so the view answers with ElmName.
    EXPECT_EQ(Scalar(*connection, "select \"UsrDisplayName\" from \"viewUsers\" where \"ElmID\" = 1"), "عبد الله");
    // Three defaults joined without a separator: not a book, parent 0, not inactive.
    EXPECT_EQ(Scalar(*connection, "select \"ElmIsBook\"::text || \"ElmParent\" || \"ElmInactive\"::text from "
                                  "\"Elements\" where \"ElmID\" = 2"),
              "false0false");
    // Id 1 is already taken within Users. A unique index in PostgreSQL does not reach over
    // inheriting tables, so between different tables it is the shared sequence that keeps ids
    // apart; a row inserted with an explicit id does not have that protection.
    EXPECT_THROW(connection->Execute("insert into \"Users\" (\"ElmID\", \"ElmName\") values (1, 'again')"), Exception);
}

// procLogin writes a row to Sessions and leaves its id in the setting globals.SesID. The column
// defaults of Journals, AppLogs and Attachments take the session from there, so the later inserts
// need not name it. procLogout closes the row and clears the setting.
TEST(CoreSchema, LoginRecordsTheSessionAndLaterInsertsTakeItFromTheDefaults) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // Scalar gives a database null as the text <null>. Nobody has logged in on this connection
    // yet, so the variable has no value.
    EXPECT_EQ(Scalar(*connection, "select procGetVar('SesID')"), "<null>");
    const std::string sesID = Scalar(*connection, "select procLogin(7, 'x')");
    EXPECT_EQ(sesID, "1");
    // The setting is read in a later statement, so it must outlive the one that ran procLogin.
    // Variables set by procSetLocalVariable end with their transaction instead.
    EXPECT_EQ(Scalar(*connection, "select current_setting('globals.SesID')"), sesID);
    // concat_ws leaves nulls out without keeping their place, so the dates are tested with is null
    // and is not null rather than printed. It also writes booleans as t and f.
    EXPECT_EQ(Scalar(*connection, "select concat_ws('|', \"SesUser\", \"SesAction\", \"SesNote\", \"SesIsAuto\", "
                                  "\"SesInDate\" is not null, \"SesOutDate\" is null, \"SesDate\" = current_date) "
                                  "from \"Sessions\" where \"SesID\" = " +
                                      sesID),
              "7|1|x|f|t|t|t");

    connection->Execute("insert into \"Journals\" (\"JurName\") values ('first')");
    connection->Execute("insert into \"AppLogs\" (\"AplgGuid\") values ('DBAction')");
    connection->Execute("insert into \"Attachments\" (\"AttName\") values ('a.txt')");
    // The debit was not given; 0.0000 shows a default of zero in a column with four decimals.
    EXPECT_EQ(Scalar(*connection, "select concat_ws('|', \"JurSession\", \"JurCreateDate\" is not null, \"JurDebit\", "
                                  "\"JurIsLocked\") from \"Journals\""),
              sesID + "|t|0.0000|f");
    // A boolean joined with || is written as true, unlike the t that concat_ws gives above.
    EXPECT_EQ(Scalar(*connection, "select \"AplgSession\" || '|' || (\"AplgCreateDate\" is not null) from \"AppLogs\""),
              sesID + "|true");
    EXPECT_EQ(Scalar(*connection, "select \"AttSession\" from \"Attachments\""), sesID);

    // A second connection to the same database has its own settings. Its insert must succeed with
    // a null session and must not pick up the log-in of the first.
    std::unique_ptr<TprmPGConnection> other = firm.Connect();
    other->Execute("insert into \"Journals\" (\"JurName\") values ('no log-in')");
    EXPECT_EQ(Scalar(*other, "select \"JurSession\" from \"Journals\" where \"JurName\" = 'no log-in'"), "<null>")
        << "the session variable belongs to the connection that logged in";

    // Logging out fills in the end time and the period of the row that the setting names. The
    // period may be zero, since log-in and log-out can fall into the same moment.
    connection->Execute("select procLogout()");
    EXPECT_EQ(Scalar(*connection, "select concat_ws('|', \"SesOutDate\" is not null, \"SesPeriod\" >= 0) from "
                                  "\"Sessions\" where \"SesID\" = " +
                                      sesID),
              "t|t");
    EXPECT_EQ(Scalar(*connection, "select procGetVar('SesID')"), "<null>");
    // The session number moves on to 2 although the first session is closed. User 0 also makes the
    // session count as automatic, where user 7 above gave f for the same column.
    EXPECT_EQ(Scalar(*connection, "select procLogin(0)"), "2") << "the side programs' form, without a note";
    EXPECT_EQ(Scalar(*connection, "select \"SesIsAuto\"::text from \"Sessions\" where \"SesID\" = 2"), "true");
}

// Covers the unique keys of Registry and Bonds, with the upsert that depends on such a key, and
// then the print totals that are kept up to date as log rows arrive.
TEST(CoreSchema, DuplicateKeysAreRefusedAndPrintsAreCounted) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The number is 2^53 + 1, the first whole number a double cannot hold. If RegData went through
    // a double anywhere, it would come back as 9007199254740992.
    const std::string registry = "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                                 "values ('Profile', 9007199254740993, 'Settings', ";
    connection->Execute(registry + "'one')");
    EXPECT_THROW(connection->Execute(registry + "'two')"), Exception);
    // PostgreSQL accepts this on conflict list just when a unique index covers exactly these three
    // columns, so the statement also fails if the key of Registry changes.
    connection->Execute(registry + "'two') on conflict (\"RegGuid\", \"RegData\", \"RegName\") do update set "
                                   "\"RegValue\" = excluded.\"RegValue\"");
    EXPECT_EQ(Scalar(*connection, "select count(*) || '|' || max(\"RegValue\") || '|' || max(\"RegData\") from "
                                  "\"Registry\""),
              "1|two|9007199254740993")
        << "the upsert replaces the one row of the key";
    // The same guid and name with another RegData is a different key and must be accepted.
    connection->Execute(
        "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\") values ('Profile', 1, 'Settings')");

    // 5000000000 does not fit in 32 bits, so the insert also shows that BndID is a 64-bit column.
    const std::string bond = "insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") values "
                             "('Bills', 'Zatca', 5000000000, ";
    connection->Execute(bond + "'a')");
    // Just BndData differs from the first row. It is not part of the key, so the second bond is
    // still a duplicate.
    EXPECT_THROW(connection->Execute(bond + "'b')"), Exception);
    EXPECT_THROW(connection->Execute("insert into \"Bonds\" (\"BndGuid\", \"BndID\") values ('Bills', 1)"), Exception)
        << "no part of the key may be null";

    // Nothing here writes to PrintTotals directly: inserting a PrintReport row into AppLogs raises
    // the count for its AplgName and AplgRefID, and the first print of a document creates the
    // count.
    const std::string print = "insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgRefID\") values ";
    connection->Execute(print + "('PrintReport', 'Bills', 5000000000)");
    connection->Execute(print + "('PrintReport', 'Bills', 5000000000)");
    // One statement with two rows: the print of document 7 is counted and the DBAction row is not.
    // That leaves 1 for document 7 and 2 for document 5000000000.
    connection->Execute(print + "('PrintReport', 'Bills', 7), ('DBAction', 'Bills', 5000000000)");
    const std::string totals =
        "select string_agg(\"PrntGuid\" || ':' || \"PrntRefID\" || '=' || \"PrntCount\", ';' order by \"PrntRefID\") "
        "from \"PrintTotals\"";
    EXPECT_EQ(Scalar(*connection, totals), "Bills:7=1;Bills:5000000000=2");
    // The totals are spoiled in two ways, by wrong counts and by a row that no log entry supports.
    // procFixPrintTotals must correct the first and remove the second, so adding up over the
    // present rows would not be enough.
    connection->Execute("update \"PrintTotals\" set \"PrntCount\" = 40");
    connection->Execute("insert into \"PrintTotals\" values ('Stale', 1, 3)");
    connection->Execute("select procFixPrintTotals()");
    EXPECT_EQ(Scalar(*connection, totals), "Bills:7=1;Bills:5000000000=2") << "rebuilt from the log";
}

// Fills a small tree of departments, a group and some registry options, then runs a table of
// queries against them. The queries share this data, so a changed code or parent in the inserts
// alters several expected answers at once.
TEST(CoreSchema, FunctionsAnswerAsTheirCallersRelyOn) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // A tree: 1 > (2 > 4, 3); 5 apart; 6 is its own parent.
    connection->Execute("insert into \"Departments\" (\"ElmID\", \"ElmParent\", \"ElmCode\", \"ElmName\") values "
                        "(1, 0, '1', 'Root'), (2, 1, '101', 'A'), (3, 1, '102', 'B'), (4, 2, '10101', 'A1'), "
                        "(5, 0, '2', 'Other'), (6, 6, '3', 'Self')");
    // The items are out of order on purpose: the union with 5 must come back sorted and without
    // repeats, and the group view must list element 1 before element 3.
    connection->Execute("insert into \"ElmGroups\" (\"EmgName\", \"EmgItems\") values ('g', '{3,1}')");
    // The last option has RegData 3 instead of 0 and must not appear in viewAdminOptions.
    connection->Execute("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                        "('AccOptions', 0, 'DcgAddress', '12'), ('AdminGroup', 0, 'aoptLogDBActions', 'True'), "
                        "('AdminGroup', 3, 'aoptNotFirmWide', 'x')");

    // Each query gives a single value, which Scalar returns as text. Comparisons are cast to text
    // in the SQL so that they read true rather than t.
    struct TCase {
        const char* SQL;
        const char* Expected;
    };
    // Department 6 is its own parent, so the tree function must end on a cycle. A lower match
    // score is the better one, and 0 is an exact match. The join multiplies the master by a
    // million: 3000000000 and 7 give 3000000000000007, and 1 with 999999 stays below 2 with 0. New
    // codes go on from the highest child, 102 to 103, or add 01 to the parent's code when it has
    // no child, 10101 to 1010101. A number too large for 32 bits casts to 0, like text that is no
    // number.
    const TCase cases[] = {
        {"select fnElmdTreeIDs(1)", "{1,2,3,4}"},
        {"select fnElmdTreeIDs(2)", "{2,4}"},
        {"select fnElmdTreeIDs(6)", "{6}"},
        {"select fnElmdTreeIDs(99)", "{}"},
        {"select (fnMatchScore(array['ab1', 'Table'], array['ab1']) < fnMatchScore(array['x', 'the ab1 box'], "
         "array['ab1']))::text",
         "true"},
        {"select fnMatchScore(array['AB1', 'x'], array['ab1'])", "0"},
        {"select (fnMatchScore(array['ab', 'abc'], array['zz']) > fnMatchScore(array['ab', 'xabc'], "
         "array['abc']))::text",
         "true"},
        {"select fnlower('ABC Ü')", "abc ü"},
        {"select fnLower('X')", "x"},
        {"select (select \"EmgItems\" | 5 | 5 from \"ElmGroups\")::text", "{1,3,5}"},
        {"select (fnJoinMasterNumber(1, 999999) < fnJoinMasterNumber(2, 0))::text", "true"},
        {"select (fnJoinMasterNumber(1, 2) < fnJoinMasterNumber(1, 10))::text", "true"},
        {"select fnJoinMasterNumber(3000000000, 7)", "3000000000000007"},
        {"select fncastInt(fnRegRead('AccOptions', 0, 'DcgAddress'))", "12"},
        {"select fncastInt('x') || '|' || fncastInt('99999999999')", "0|0"},
        {"select coalesce(fnRegRead('AccOptions', 0, 'Missing'), '<none>')", "<none>"},
        {"select fniif(1 < 2, 'yes', 'no') || fniif(false, 1, 2)", "yes2"},
        {"select procDcdCast('17')", "17"},
        {"select fnElmNames(array[3, 1])", "B, Root"},
        {"select fnElmNames('{2,4}'::text)", "A, A1"},
        {"select fnNewElmCode('Departments', 1)", "103"},
        {"select fnNewElmCode('Departments', 4)", "1010101"},
        {"select fnNewElmCode('Departments', 77)", ""},
        {"select string_agg(\"ID\" || ':' || \"Name\" || ':' || \"MaxID\", ';') from fnTableData('Departments', "
         "'ElmID', 'ElmName') where \"ID\" < 3",
         "1:Root:6;2:A:6"},
        {"select string_agg(name || '=' || value, ';') from \"viewAdminOptions\"", "aoptLogDBActions=True"},
        {"select \"EmgData\"::jsonb::text from \"viewEmgData\"",
         "[{\"ID\": 1, \"Code\": \"1\", \"Name\": \"Root\"}, {\"ID\": 3, \"Code\": \"102\", \"Name\": \"B\"}]"},
    };
    // The queries do not change the seeded rows, so their order does not matter and a new case can
    // go anywhere in the table.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        EXPECT_EQ(Scalar(*connection, c.SQL), c.Expected);
    }
    // Quoted as an identifier, the whole text names a table that does not exist, and the call
    // fails before anything else can run.
    EXPECT_THROW(Scalar(*connection, "select fnNewElmCode('Departments\"; drop table \"Users', 1)"), Exception)
        << "the table name is an identifier, never SQL";
    // This would throw if Users were gone, so an answer of 0 means that the table still exists.
    EXPECT_EQ(Scalar(*connection, "select count(*) from \"Users\""), "0");
}

// The variable lives as long as the transaction, so setting and reading it need one explicit
// transaction. The last query runs after the commit and must find nothing.
TEST(CoreSchema, LocalVariablesKeepTheirTextInsideTheTransaction) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    // Name and value travel as parameters. The value holds a quote, a semicolon, a comment mark
    // and double quotes, which would break the statement if it were pasted into the SQL.
    std::unique_ptr<TkvcSQLCommand> set = transaction->CreateCommand("select procSetLocalVariable(?Name, ?Value)");
    kvFields::WriteAsString(set->Param("Name"), "Maintenance");
    kvFields::WriteAsString(set->Param("Value"), "O'Brien; select 1 -- \"x\"");
    set->Execute(true);
    std::unique_ptr<TkvcSQLCommand> get = transaction->CreateCommand("select procGetVar('Maintenance')");
    ASSERT_TRUE(get->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(get->Fields()->Items(0)), "O'Brien; select 1 -- \"x\"");
    get.reset();
    set.reset();
    transaction->Commit();
    EXPECT_EQ(Scalar(*connection, "select procGetVar('Maintenance')"), "<null>") << "local to the transaction";
}

// Makes a database look out of date, rebuilds it and checks that the rows, the sequence and the
// print totals come through. Copying the log rows must not count their prints a second time.
TEST(CoreSchema, ARebuildKeepsTheRowsAndCountsEachPrintOnce) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    {
        // The block ends this connection before the scriptor starts the rebuild.
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrPassword\") values ('Ali', 'pbkdf2$1$s$h')");
        connection->Execute("insert into \"Users\" (\"ElmName\", \"ElmClassName\") values ('Clerks', 'Categories')");
        connection->Execute("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgRefID\") values "
                            "('PrintReport', 'Bills', 5000000000), ('PrintReport', 'Bills', 5000000000)");
        // As if older log rows had been purged: the totals hold more than the log.
        connection->Execute("update \"PrintTotals\" set \"PrntCount\" = 5");
        // With the stored version set to 0 the database no longer counts as current. This forces a
        // rebuild without any change to the schema itself.
        connection->Execute("update \"System\" set \"SysValue\" = '0' where \"SysIdent\" = 'Version'");
    }
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    ASSERT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->RebuildDB(firm.Name));
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The second row must keep the class name it was given rather than get the default of Users
    // again. The dash stands for a null password, which must stay null.
    EXPECT_EQ(Scalar(*connection, "select string_agg(\"ElmID\" || ':' || \"ElmClassName\" || ':' || "
                                  "coalesce(\"UsrPassword\", '-'), ';' order by \"ElmID\") from \"Users\""),
              "1:Users:pbkdf2$1$s$h;2:Categories:-");
    // The three possible outcomes differ: 5 is the stored total, a recount of the log would give
    // 2, and counting the two copied rows on top of the total would give 7.
    EXPECT_EQ(Scalar(*connection, "select \"PrntCount\" from \"PrintTotals\""), "5")
        << "the pumped log rows are not counted again";
    connection->Execute("insert into \"Departments\" (\"ElmName\") values ('Sales')");
    // Ids 1 and 2 were in use before the rebuild. A sequence that started over would hand out 1
    // again.
    EXPECT_EQ(Scalar(*connection, "select \"ElmID\" from \"Departments\""), "3") << "the sequence goes on";
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());
}

namespace {

// The first schema project that reached firm databases, kept as it was.
std::string FirstSchemaFolder() {
    return kvtest::SourcePath("tests/fixtures/core-first");
}

// One item of a schema project (UTF-16LE object text): its own lines (the
// items inside it left out) and its version, by guid.
struct TSchemaItem {
    std::u16string Name;
    // The lines other than the first name, guid and version, so that raising the version alone
    // does not make an item look changed.
    std::u16string Own;
    // -1 marks a version not read yet; an item without a version line keeps it.
    long Version = -1;
    // The column of the opening line, by which the item's own closing brace is told from braces
    // further in.
    size_t Indent = 0;
    std::u16string Guid;
};

// Turns the bytes into UTF-16 text and goes through it line by line with a stack of open items. A
// line belongs to the innermost open item, so a change inside a nested item does not count as a
// change of the items around it. The result is keyed by guid, which lets an item be found again
// after it has been renamed or moved.
std::map<std::u16string, TSchemaItem> ReadSchemaItems(const std::string& Path) {
    std::ifstream stream(Path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << "Cannot read file \"" << Path << "\"";
    std::u16string text;
    // Two bytes make one character, the low byte first. The casts to unsigned char keep bytes from
    // 0x80 up from turning negative and spilling into the high half. A single byte left at the end
    // is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    std::map<std::u16string, TSchemaItem> items;
    std::vector<TSchemaItem> open; // the items around the current line, innermost last
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(start, end - start);
        start = end + 1;
        // Files with either kind of line ending give the same text, so line endings alone never
        // make an item differ.
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        // In a line of spaces nothing is found and the search answers npos. Limiting it to the
        // line's length makes the trimmed text empty, where substr would throw.
        const size_t indent = std::min(line.find_first_not_of(u' '), line.size());
        const std::u16string trimmed = line.substr(indent);
        if (trimmed == u"TprmSQLItem {") {
            open.emplace_back();
            open.back().Indent = indent;
            continue;
        }
        // Lines before the first item and between top-level items belong to no item and are passed
        // over.
        if (open.empty()) continue;
        TSchemaItem& item = open.back();
        // Just a brace in the item's own column closes it. Deeper braces, of collections or of
        // function bodies, fall through and are kept as text.
        if (trimmed == u"}" && indent == item.Indent) {
            EXPECT_FALSE(item.Guid.empty());
            // The item is copied into the map before it leaves the stack, because item refers to
            // the stack's last element and is gone after pop_back.
            items[item.Guid] = item;
            open.pop_back();
        } else if (item.Guid.empty() && trimmed.rfind(u"Guid = '", 0) == 0) {
            // The text between the quotes, after the eight characters before it. The first match
            // is taken; once the guid is set, a later line of this form goes to the item's own
            // text.
            item.Guid = trimmed.substr(8, trimmed.find(u'\'', 8) - 8);
        } else if (item.Name.empty() && trimmed.rfind(u"Name = '", 0) == 0) {
            item.Name = trimmed.substr(8, trimmed.find(u'\'', 8) - 8);
        } else if (item.Version < 0 && trimmed.rfind(u"Version = ", 0) == 0) {
            // Skips the ten characters of the label and the closing semicolon: "Version = 12;"
            // gives 12.
            item.Version = std::stol(std::string(trimmed.begin() + 10, trimmed.end() - 1));
        } else {
            // The line is kept with its indentation, so moving an item to another depth also
            // counts as a change.
            item.Own += line + u"\n";
        }
    }
    EXPECT_TRUE(open.empty()) << Path;
    return items;
}

std::string Narrow(const std::u16string& Text) {
    return std::string(Text.begin(), Text.end()); // names and guids are ASCII
}

// The guid of the item that stands for the whole database. Its version is compared apart from the
// others, at the end of the test.
const char* const kCoreGuid = "{92AC5942-9687-55D0-8CD3-A621B4321A98}";

// Compares today's project with the first one, item by item, without a database. A changed item
// must carry a higher version than it had, and as soon as any item is new or raised, the
// database's version must be higher too. The upgrade depends on these numbers, so an edit without
// them could leave existing databases as they are.
TEST(CoreSchema, EveryChangedItemRaisesItsVersionAndTheDatabasesVersion) {
    const std::map<std::u16string, TSchemaItem> first = ReadSchemaItems(FirstSchemaFolder() + "/core.psq");
    const std::map<std::u16string, TSchemaItem> today = ReadSchemaItems(vqetest::ResourceFolder() + "/core.psq");
    // A reader that found nothing would let the loop below pass without comparing anything; this
    // lower bound rules that out.
    ASSERT_GT(first.size(), 100u);
    const std::u16string core(kCoreGuid, kCoreGuid + std::char_traits<char>::length(kCoreGuid));
    ASSERT_TRUE(first.count(core) && today.count(core));
    bool raised = false;
    for (const auto& [guid, item] : today) {
        if (guid == core) continue;
        SCOPED_TRACE(Narrow(item.Name) + " " + Narrow(guid));
        const auto old = first.find(guid);
        if (old == first.end()) {
            // There is no older version to compare with, but existing databases lack the item, so
            // it asks for a higher database version just as a raised one does.
            raised = true; // a new item
            continue;
        }
        // A version may go up without a visible change, but it may never go down.
        EXPECT_GE(item.Version, old->second.Version);
        if (item.Own != old->second.Own) {
            EXPECT_GT(item.Version, old->second.Version) << "changed, same version";
        }
        // An item going from version 3 to 4 is enough to set this, and it stays set for the rest
        // of the loop.
        raised = raised || item.Version > old->second.Version;
    }
    if (raised) {
        EXPECT_GT(today.at(core).Version, first.at(core).Version) << "an item was raised, the database not";
    }
}

// Each row of a table as JSON, in key order: what an upgrade must keep.
std::string Rows(TkvcSQLConnection& Connection, const std::string& Table, const std::string& Key) {
    // to_jsonb writes each row with its column names, so a lost column, a new one or an altered
    // value all show in the text, while the position of the columns does not. A table without rows
    // gives <null>.
    return Scalar(Connection, "select string_agg(to_jsonb(t)::text, E'\\n' order by t.\"" + Key + "\") from \"" +
                                  Table + "\" t");
}

// Builds a database from the first project, fills it with awkward values, lets AutoDB bring it up
// to today's schema and compares the rows before and after as text.
TEST(CoreSchema, ADatabaseOfTheFirstShapeIsRebuiltToTodaysKeepingItsRows) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create(FirstSchemaFolder()));
    // The key just fixes the order of the rows for the comparison. Elements also brings in the
    // rows of the tables that inherit from it, here Users and Departments, with the columns they
    // share.
    const struct {
        const char* Table;
        const char* Key;
    } tables[] = {{"Elements", "ElmID"}, {"Sessions", "SesID"},  {"AppLogs", "AplgGuid"},
                  {"Journals", "JurID"}, {"Registry", "RegName"}};
    std::map<std::string, std::string> before;
    {
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        // Makes sure that the starting point really is the old shape: this column is missing there
        // and is read from the upgraded view below. Without the check the test could pass on a
        // database that needed no upgrade.
        EXPECT_EQ(Scalar(*connection, "select count(*) from information_schema.columns where table_name = "
                                      "'viewElmdData' and column_name = 'ElmdData'"),
                  "0")
            << "the fixture is of the first shape";
        (void)Scalar(*connection, "select procLogin(1, 'قبل الترقية')");
        // The two login names differ just in case, which the old shape allows and today's unique
        // index would refuse.
        connection->Execute("insert into \"Users\" (\"ElmName\", \"ElmCode\", \"UsrLoginName\", \"UsrPassword\", "
                            "\"UsrExpireDate\") values ('عبد الرحمن بن عبد العزيز آل سعود', 'U-001', 'Ali', "
                            "'pbkdf2$1$s$h', '2030-12-31 23:59:59'), ('Second', 'U-002', 'ALI', null, null)");
        connection->Execute("insert into \"Departments\" (\"ElmName\", \"ElmCode\", \"ElmBarcode\") values "
                            "('المبيعات', 'D-9', '6281000000001')");
        // The amounts use 18 digits and the reference is the largest 64-bit integer. A copy that
        // went through doubles would round all three.
        connection->Execute("insert into \"Journals\" (\"JurName\", \"JurDebit\", \"JurCredit\", \"JurRefID\") values "
                            "('حد', 99999999999999.9999, -99999999999999.9999, 9223372036854775807)");
        connection->Execute("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgRefID\") values "
                            "('DBAction', 'نسخ', 5000000000)");
        connection->Execute("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                            "('Profile', 0, 'BackupPath', '/srv/نسخ')");
        for (const auto& table : tables)
            before[table.Table] = Rows(*connection, table.Table, table.Key);
    }
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    ASSERT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const auto& table : tables) {
        SCOPED_TRACE(table.Table);
        // Two empty tables would compare as equal, so each table must have had rows before the
        // upgrade.
        EXPECT_NE(before[table.Table], "<null>");
        // The texts must match exactly, so a column added to one of these tables in today's schema
        // fails here too, even though no data is lost.
        EXPECT_EQ(Rows(*connection, table.Table, table.Key), before[table.Table]);
    }
    // The element look-up reads the typed words from today's view.
    EXPECT_EQ(Scalar(*connection, "select \"ElmdName\" || '|' || \"ElmdData\" from \"viewElmdData\" "
                                  "where \"ElmdData\" like '%' || lower('6281000000001') || '%'"),
              "المبيعات|d-9 المبيعات 6281000000001");
    // Login names that repeat without regard to case do not stop the upgrade; the index waits for them.
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_indexes where indexname = 'idxusersloginname'"), "0");
    connection->Execute("update \"Users\" set \"UsrLoginName\" = 'Ali2' where \"UsrLoginName\" = 'ALI'");
    connection->Execute("insert into \"Departments\" (\"ElmName\") values ('بعد')");
    // Two users and one department took ids 1 to 3 before the upgrade, so the new department gets
    // 4.
    EXPECT_EQ(Scalar(*connection, "select max(\"ElmID\") from \"Elements\""), "4") << "the sequence goes on";
}

TEST(CoreSchema, LoginNamesOfUsersAreUniqueWithoutRegardToCase) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrLoginName\") values ('Ali', 'Ali')");
    // ALI and Ali are the same name once case is ignored, so the index refuses the second user.
    EXPECT_THROW(connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrLoginName\") values ('B', 'ALI')"),
                 Exception);
    // Categories are no users: their names may repeat a user's.
    connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                        "('Clerks', 'ali', true)");
    // The refused insert left nothing behind: the count is the first user and the category.
    EXPECT_EQ(Scalar(*connection, "select count(*) from \"Users\""), "2");
}

// The address comes from the connection unless the setting globals.RemoteIP is given, in which
// case that one is stored. Sessions and AppLogs must follow the same rule, so each step writes to
// both.
TEST(CoreSchema, TheSessionAndLogAddressIsTheBareClientAddressOrTheRemoteIPGiven) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The expected value is asked of the server, so the test holds over TCP as well as over a
    // local socket, where the client address is null and reads as <local>. host() gives the
    // address without the length of its network mask.
    const std::string bare = Scalar(*connection, "select coalesce(host(inet_client_addr()), '<local>')");
    (void)Scalar(*connection, "select procLogin(1)");
    connection->Execute("insert into \"AppLogs\" (\"AplgGuid\") values ('one')");
    EXPECT_EQ(Scalar(*connection, "select coalesce(\"SesAddress\", '<local>') from \"Sessions\""), bare);
    EXPECT_EQ(Scalar(*connection, "select coalesce(\"AplgAddress\", '<local>') from \"AppLogs\""), bare);
    EXPECT_EQ(bare.find('/'), std::string::npos) << bare;
    // What a data server sets for its session: the peer's address.
    connection->Execute("select set_config('globals.RemoteIP', '127.0.0.5', false)");
    (void)Scalar(*connection, "select procLogin(1)");
    // The setting was made with false as its last argument, so it lasts for the connection and
    // still holds for this separate statement.
    connection->Execute("insert into \"AppLogs\" (\"AplgGuid\") values ('two')");
    EXPECT_EQ(Scalar(*connection, "select \"SesAddress\" from \"Sessions\" where \"SesID\" = 2"), "127.0.0.5");
    EXPECT_EQ(Scalar(*connection, "select \"AplgAddress\" from \"AppLogs\" where \"AplgGuid\" = 'two'"), "127.0.0.5");
}

} // namespace

// A firm of the previous core version held its journals' element amounts as
// doubles: the upgrade keeps every journal and carries each double as the
// decimal it shows (its shortest text), the large and the small ones included.
TEST(CoreSchema, AFirmOfThePreviousVersionKeepsItsJournalsAmountsAsDecimals) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    // Numbers joined with || are written in their own text form. The same query is used before and
    // after the upgrade, so the doubles and the decimals must read alike: a column fixed to four
    // decimals would turn 0 into 0.0000 and fail.
    const std::string journals = "select string_agg(\"JurRefID\" || ':' || \"JurElmDebit\" || ':' || "
                                 "\"JurElmCredit\" || ':' || \"JurName\", ' ' order by \"JurRefID\") from \"Journals\"";
    {
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        // The version of the whole database is kept in Guids, in the row of class Database with
        // the name Core.
        const std::string versionOf = "select \"GudVersion\" from \"Guids\" where \"GudClassGuid\" = 'Database' "
                                      "and \"GudName\" = 'Core'";
        const int version = std::stoi(Scalar(*connection, versionOf));
        // What the previous version made: the amounts as doubles. The views
        // on the journals go first (a rebuild makes every view anew).
        connection->Execute(R"(do $$
            declare
              aView text;
            begin
              for aView in select distinct v.oid::regclass::text from pg_depend d
                           join pg_rewrite w on w.oid = d.objid join pg_class v on v.oid = w.ev_class
                           where d.refobjid = '"Journals"'::regclass and v.relkind = 'v' loop
                execute 'drop view if exists ' || aView || ' cascade';
              end loop;
            end $$)");
        // PostgreSQL refuses to change the type of a column that a view reads, so this can run
        // just after the block above has dropped those views.
        connection->Execute("alter table \"Journals\" alter column \"JurElmDebit\" type double precision, "
                            "alter column \"JurElmCredit\" type double precision");
        // One version lower is what makes the scriptor see a database in need of a rebuild; the
        // altered columns alone are not relied on for that.
        connection->Execute("update \"Guids\" set \"GudVersion\" = " + std::to_string(version - 1) +
                            " where \"GudClassGuid\" = 'Database' and \"GudName\" = 'Core'");
        (void)Scalar(*connection, "select procLogin(1, 'قبل الترقية')");
        // A rounded bill, an amount with 16 significant digits, the smallest step of four decimals
        // with a negative credit, and zeros, each with its own JurRefID to fix the order of the
        // result.
        connection->Execute("insert into \"Journals\" (\"JurRefID\", \"JurName\", \"JurElmDebit\", \"JurElmCredit\") "
                            "values (1, 'فاتورة', 1660.8577, 442.6774), (2, 'كبير', 900000000000.1234, 0), "
                            "(3, 'صغير', 0.0001, -12.5), (4, 'nothing', 0, 0)");
        // Confirms that the columns really are doubles now. If the change above had no effect, the
        // rest would prove nothing about converting them.
        EXPECT_EQ(Scalar(*connection, "select data_type from information_schema.columns where table_name = "
                                      "'Journals' and column_name = 'JurElmDebit'"),
                  "double precision");
        EXPECT_EQ(Scalar(*connection, journals),
                  "1:1660.8577:442.6774:فاتورة 2:900000000000.1234:0:كبير 3:0.0001:-12.5:صغير 4:0:0:nothing")
            << "what the doubles show";
    }
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    ASSERT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The rows could read the same with the old type still in place, so the type itself is checked
    // for both columns.
    for (const char* column : {"JurElmDebit", "JurElmCredit"})
        EXPECT_EQ(Scalar(*connection, std::string("select data_type from information_schema.columns where "
                                                  "table_name = 'Journals' and column_name = '") +
                                          column + "'"),
                  "numeric");
    EXPECT_EQ(Scalar(*connection, journals),
              "1:1660.8577:442.6774:فاتورة 2:900000000000.1234:0:كبير 3:0.0001:-12.5:صغير 4:0:0:nothing");
    // 1660.8577 + 900000000000.1234 + 0.0001 + 0 gives this to the last digit. Near 900000000000
    // neighbouring doubles lie about 0.00012 apart, so 0.0001 could not be added exactly there.
    EXPECT_EQ(Scalar(*connection, "select sum(\"JurElmDebit\") from \"Journals\""), "900000001660.9812")
        << "sums are exact";
    // The views on Journals were dropped before the upgrade, so an answer here also shows that the
    // rebuild made this one again.
    EXPECT_EQ(Scalar(*connection, "select \"JurElmDebit\" from \"viewJurInfo\" where \"JurRefID\" = 2"),
              "900000000000.1234");
}
