// The core schema project (resource/core.psq) on the test PostgreSQL: what a
// firm database made from it holds and how its functions, defaults and keys
// behave. Each test makes its own firm database.
#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Every table, view and function of the project, with its kind in pg_class
// ("r" table, "v" view) or "f" for a function of pg_proc.
struct TObjectCase {
    const char* Kind;
    const char* Name;
};

const TObjectCase kObjects[] = {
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

bool Exists(TkvcSQLConnection& Connection, const TObjectCase& Object) {
    const std::string kind = Object.Kind;
    const std::string sql = kind == "f"
                                ? "select count(*) from pg_proc where proname = '" + std::string(Object.Name) + "'"
                                : "select count(*) from pg_class where relname = '" + std::string(Object.Name) +
                                      "' and relkind = '" + kind + "'";
    return Scalar(Connection, sql) != "0";
}

// The shape of the database: every relation, column, function, trigger and
// constraint of the public schema, one line each.
std::string Shape(TkvcSQLConnection& Connection) {
    return Scalar(Connection,
                  "select md5(string_agg(line, E'\\n' order by line)) from ("
                  " select c.relkind::text || ' ' || c.relname::text || ' ' || coalesce(a.attname::text, '') || ' ' ||"
                  "   coalesce(format_type(a.atttypid, a.atttypmod), '') || ' ' ||"
                  "   coalesce(pg_get_expr(d.adbin, d.adrelid), '') as line"
                  " from pg_class c join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'"
                  " left join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                  " left join pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum"
                  " union all select 'f ' || p.proname::text || ' ' || md5(p.prosrc) from pg_proc p"
                  "   join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public'"
                  " union all select 't ' || tgname::text from pg_trigger where not tgisinternal"
                  " union all select 'k ' || conname::text from pg_constraint) s");
}

} // namespace

TEST(CoreSchema, MakesEveryObjectAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const TObjectCase& object : kObjects) {
        SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
        EXPECT_TRUE(Exists(*connection, object));
    }
    for (const char* extension : {"intarray", "dblink"}) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(
            Scalar(*connection, std::string("select count(*) from pg_extension where extname = '") + extension + "'"),
            "1");
    }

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
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty()) << "a database just made is current";
    connection->Execute("insert into \"Registry\" (\"RegGuid\", \"RegName\", \"RegValue\") values ('Profile', "
                        "'BackupPath', '/srv/نسخ احتياطية')");
    const std::string shape = Shape(*connection);
    const std::string guids = Scalar(*connection, "select md5(string_agg(\"GudGuid\" || \"GudName\", ',' order by "
                                                  "\"GudGuid\", \"GudName\")) from \"Guids\"");
    connection.reset();

    EXPECT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_EQ(firm.Databases(), std::vector<std::string>{firm.Name}) << "no rebuild ran";
    connection = firm.Connect();
    EXPECT_EQ(Shape(*connection), shape);
    EXPECT_EQ(Scalar(*connection, "select md5(string_agg(\"GudGuid\" || \"GudName\", ',' order by \"GudGuid\", "
                                  "\"GudName\")) from \"Guids\""),
              guids);
    EXPECT_EQ(Scalar(*connection, "select \"RegValue\" from \"Registry\" where \"RegName\" = 'BackupPath'"),
              "/srv/نسخ احتياطية");
}

TEST(CoreSchema, UsersRowShowsThroughElementsAndOneSequenceKeysEveryElementTable) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrLoginName\") values ('عبد الله', 'abdullah')");
    connection->Execute("insert into \"Departments\" (\"ElmName\") values ('Sales')");
    connection->Execute("insert into \"DocTypes\" (\"ElmName\", \"DctGuid\") values ('Letter', 'Archives')");
    connection->Execute("insert into \"Users\" (\"ElmName\", \"ElmClassName\") values ('Clerks', 'Categories')");

    EXPECT_EQ(Scalar(*connection, "select string_agg(\"ElmID\" || ':' || \"ElmClassName\" || ':' || \"ElmName\", ';' "
                                  "order by \"ElmID\") from \"Elements\""),
              "1:Users:عبد الله;2:Departments:Sales;3:DocTypes:Letter;4:Categories:Clerks")
        << "one sequence for every element table, the table's name unless given";
    EXPECT_EQ(Scalar(*connection, "select last_value from \"seqelmid\""), "4");
    EXPECT_EQ(Scalar(*connection, "select count(*) from only \"Elements\""), "0");
    EXPECT_EQ(Scalar(*connection, "select \"UsrDisplayName\" from \"viewUsers\" where \"ElmID\" = 1"), "عبد الله");
    EXPECT_EQ(Scalar(*connection, "select \"ElmIsBook\"::text || \"ElmParent\" || \"ElmInactive\"::text from "
                                  "\"Elements\" where \"ElmID\" = 2"),
              "false0false");
    EXPECT_THROW(connection->Execute("insert into \"Users\" (\"ElmID\", \"ElmName\") values (1, 'again')"), Exception);
}

TEST(CoreSchema, LoginRecordsTheSessionAndLaterInsertsTakeItFromTheDefaults) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    EXPECT_EQ(Scalar(*connection, "select procGetVar('SesID')"), "<null>");
    const std::string sesID = Scalar(*connection, "select procLogin(7, 'x')");
    EXPECT_EQ(sesID, "1");
    EXPECT_EQ(Scalar(*connection, "select current_setting('globals.SesID')"), sesID);
    EXPECT_EQ(Scalar(*connection, "select concat_ws('|', \"SesUser\", \"SesAction\", \"SesNote\", \"SesIsAuto\", "
                                  "\"SesInDate\" is not null, \"SesOutDate\" is null, \"SesDate\" = current_date) "
                                  "from \"Sessions\" where \"SesID\" = " +
                                      sesID),
              "7|1|x|f|t|t|t");

    connection->Execute("insert into \"Journals\" (\"JurName\") values ('first')");
    connection->Execute("insert into \"AppLogs\" (\"AplgGuid\") values ('DBAction')");
    connection->Execute("insert into \"Attachments\" (\"AttName\") values ('a.txt')");
    EXPECT_EQ(Scalar(*connection, "select concat_ws('|', \"JurSession\", \"JurCreateDate\" is not null, \"JurDebit\", "
                                  "\"JurIsLocked\") from \"Journals\""),
              sesID + "|t|0.0000|f");
    EXPECT_EQ(Scalar(*connection, "select \"AplgSession\" || '|' || (\"AplgCreateDate\" is not null) from \"AppLogs\""),
              sesID + "|true");
    EXPECT_EQ(Scalar(*connection, "select \"AttSession\" from \"Attachments\""), sesID);

    std::unique_ptr<TprmPGConnection> other = firm.Connect();
    other->Execute("insert into \"Journals\" (\"JurName\") values ('no log-in')");
    EXPECT_EQ(Scalar(*other, "select \"JurSession\" from \"Journals\" where \"JurName\" = 'no log-in'"), "<null>")
        << "the session variable belongs to the connection that logged in";

    connection->Execute("select procLogout()");
    EXPECT_EQ(Scalar(*connection, "select concat_ws('|', \"SesOutDate\" is not null, \"SesPeriod\" >= 0) from "
                                  "\"Sessions\" where \"SesID\" = " +
                                      sesID),
              "t|t");
    EXPECT_EQ(Scalar(*connection, "select procGetVar('SesID')"), "<null>");
    EXPECT_EQ(Scalar(*connection, "select procLogin(0)"), "2") << "the side programs' form, without a note";
    EXPECT_EQ(Scalar(*connection, "select \"SesIsAuto\"::text from \"Sessions\" where \"SesID\" = 2"), "true");
}

TEST(CoreSchema, DuplicateKeysAreRefusedAndPrintsAreCounted) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    const std::string registry = "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                                 "values ('Profile', 9007199254740993, 'Settings', ";
    connection->Execute(registry + "'one')");
    EXPECT_THROW(connection->Execute(registry + "'two')"), Exception);
    connection->Execute(registry + "'two') on conflict (\"RegGuid\", \"RegData\", \"RegName\") do update set "
                                   "\"RegValue\" = excluded.\"RegValue\"");
    EXPECT_EQ(Scalar(*connection, "select count(*) || '|' || max(\"RegValue\") || '|' || max(\"RegData\") from "
                                  "\"Registry\""),
              "1|two|9007199254740993")
        << "the upsert replaces the one row of the key";
    connection->Execute(
        "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\") values ('Profile', 1, 'Settings')");

    const std::string bond = "insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") values "
                             "('Bills', 'Zatca', 5000000000, ";
    connection->Execute(bond + "'a')");
    EXPECT_THROW(connection->Execute(bond + "'b')"), Exception);
    EXPECT_THROW(connection->Execute("insert into \"Bonds\" (\"BndGuid\", \"BndID\") values ('Bills', 1)"), Exception)
        << "no part of the key may be null";

    const std::string print = "insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgRefID\") values ";
    connection->Execute(print + "('PrintReport', 'Bills', 5000000000)");
    connection->Execute(print + "('PrintReport', 'Bills', 5000000000)");
    connection->Execute(print + "('PrintReport', 'Bills', 7), ('DBAction', 'Bills', 5000000000)");
    const std::string totals =
        "select string_agg(\"PrntGuid\" || ':' || \"PrntRefID\" || '=' || \"PrntCount\", ';' order by \"PrntRefID\") "
        "from \"PrintTotals\"";
    EXPECT_EQ(Scalar(*connection, totals), "Bills:7=1;Bills:5000000000=2");
    connection->Execute("update \"PrintTotals\" set \"PrntCount\" = 40");
    connection->Execute("insert into \"PrintTotals\" values ('Stale', 1, 3)");
    connection->Execute("select procFixPrintTotals()");
    EXPECT_EQ(Scalar(*connection, totals), "Bills:7=1;Bills:5000000000=2") << "rebuilt from the log";
}

TEST(CoreSchema, FunctionsAnswerAsTheirCallersRelyOn) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // A tree: 1 > (2 > 4, 3); 5 apart; 6 is its own parent.
    connection->Execute("insert into \"Departments\" (\"ElmID\", \"ElmParent\", \"ElmCode\", \"ElmName\") values "
                        "(1, 0, '1', 'Root'), (2, 1, '101', 'A'), (3, 1, '102', 'B'), (4, 2, '10101', 'A1'), "
                        "(5, 0, '2', 'Other'), (6, 6, '3', 'Self')");
    connection->Execute("insert into \"ElmGroups\" (\"EmgName\", \"EmgItems\") values ('g', '{3,1}')");
    connection->Execute("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                        "('AccOptions', 0, 'DcgAddress', '12'), ('AdminGroup', 0, 'aoptLogDBActions', 'True'), "
                        "('AdminGroup', 3, 'aoptNotFirmWide', 'x')");

    struct TCase {
        const char* SQL;
        const char* Expected;
    };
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
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        EXPECT_EQ(Scalar(*connection, c.SQL), c.Expected);
    }
    EXPECT_THROW(Scalar(*connection, "select fnNewElmCode('Departments\"; drop table \"Users', 1)"), Exception)
        << "the table name is an identifier, never SQL";
    EXPECT_EQ(Scalar(*connection, "select count(*) from \"Users\""), "0");
}

TEST(CoreSchema, LocalVariablesKeepTheirTextInsideTheTransaction) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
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

TEST(CoreSchema, ARebuildKeepsTheRowsAndCountsEachPrintOnce) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    {
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        connection->Execute("insert into \"Users\" (\"ElmName\", \"UsrPassword\") values ('Ali', 'pbkdf2$1$s$h')");
        connection->Execute("insert into \"Users\" (\"ElmName\", \"ElmClassName\") values ('Clerks', 'Categories')");
        connection->Execute("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgRefID\") values "
                            "('PrintReport', 'Bills', 5000000000), ('PrintReport', 'Bills', 5000000000)");
        // As if older log rows had been purged: the totals hold more than the log.
        connection->Execute("update \"PrintTotals\" set \"PrntCount\" = 5");
        connection->Execute("update \"System\" set \"SysValue\" = '0' where \"SysIdent\" = 'Version'");
    }
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    ASSERT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->RebuildDB(firm.Name));
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    EXPECT_EQ(Scalar(*connection, "select string_agg(\"ElmID\" || ':' || \"ElmClassName\" || ':' || "
                                  "coalesce(\"UsrPassword\", '-'), ';' order by \"ElmID\") from \"Users\""),
              "1:Users:pbkdf2$1$s$h;2:Categories:-");
    EXPECT_EQ(Scalar(*connection, "select \"PrntCount\" from \"PrintTotals\""), "5")
        << "the pumped log rows are not counted again";
    connection->Execute("insert into \"Departments\" (\"ElmName\") values ('Sales')");
    EXPECT_EQ(Scalar(*connection, "select \"ElmID\" from \"Departments\""), "3") << "the sequence goes on";
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());
}
