#include "base/db/kvcSQL.h"

#include "base/db/tests/kvcTestEngine.h"

#include "base/commons/kvUtils.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TStringList> Lines(std::initializer_list<const char*> Items) {
    auto lines = std::make_unique<TStringList>();
    for (const char* item : Items)
        lines->Add(item);
    return lines;
}

std::vector<std::string> BindNames(const TkvcCommand& Command) {
    std::vector<std::string> names;
    for (const TkvcBind* bind : Command.Binds())
        names.push_back(bind->Param()->Name());
    return names;
}

std::vector<std::string> ParamNames(const TkvcCommand& Command) {
    std::vector<std::string> names;
    for (const TkvcParam* param : Command.Params())
        names.push_back(param->Name());
    return names;
}

} // namespace

// --- parameter parsing ----------------------------------------------------------------

TEST(kvcSQL, ParsingTurnsMarkersIntoEngineMarkersParamsAndBinds) {
    struct TCase {
        const char* SQL;
        const char* ParamChar;
        TkvcParseSQLOptions Options;
        const char* Text;
        std::vector<std::string> Binds;
        std::vector<std::string> Params;
        std::vector<Integer> Positions;
    };
    const TCase cases[] = {
        {"select * from t where a = ?a and b = 'x?y' /* ?c */",
         "?",
         {},
         "select * from t where a = ? and b = 'x?y' /* ?c */ ",
         {"a"},
         {"a"},
         {27}},
        {"where n = 'it''s' and m = ?m", "?", {}, "where n = 'it''s' and m = ? ", {"m"}, {"m"}, {27}},
        {"where x = ?id, y = ?id", "?", {}, "where x = ?, y = ? ", {"id", "id"}, {"id"}, {11, 18}},
        {"a = ?x and b = ?y or c = ?x",
         "$",
         {psoAddParamsID},
         "a = $1 and b = $2 or c = $3 ",
         {"x", "y", "x"},
         {"x", "y"},
         {6, 17, 27}},
        {"a = ?x and b = ?y or c = ?x", "?", {}, "a = ? and b = ? or c = ? ", {"x", "y", "x"}, {"x", "y"}, {5, 15, 24}},
        {"a = ?x", "?", {psoAddParamsNames}, "a = ?x ", {"x"}, {"x"}, {6}},
        {"where a = ? b", "?", {}, "where a = ? ", {" b"}, {" b"}, {11}},
        {"where a = ?", "?", {}, "where a = ?", {" "}, {" "}, {11}},
        {"values (?,?)",
         "?",
         {psoGenerateParams},
         "values (?,?) ",
         {"_Param_1", "_Param_2"},
         {"_Param_1", "_Param_2"},
         {-1, -1}},
        {"where a = ?\"my name\" and b = 1", "?", {}, "where a = ? and b = 1 ", {"my name"}, {"my name"}, {-1}},
        {"select \"a?b\" from t where x = ?x", "?", {}, "select \"a?b\" from t where x = ? ", {"x"}, {"x"}, {31}},
        {"  where s = '\xF0\x9F\x98\x80' and a = ?a\r\n",
         "?",
         {},
         "where s = '\xF0\x9F\x98\x80' and a = ? ",
         {"a"},
         {"a"},
         {24}},
        {"a = ?Name_2+1", "?", {}, "a = ?+1 ", {"Name_2"}, {"Name_2"}, {5}},
    };
    auto connection = kvctest::NewTestConnection("parse");
    auto transaction = connection->CreateTransaction();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        connection->SetParamChar(c.ParamChar);
        connection->SetParseOptions(c.Options);
        auto command = transaction->CreateCommand(c.SQL);
        command->Parse();
        EXPECT_EQ(command->ProcessedSQL().SQL(), c.Text);
        EXPECT_EQ(BindNames(*command), c.Binds);
        EXPECT_EQ(ParamNames(*command), c.Params);
        std::vector<Integer> positions;
        for (const TkvcSQLName* name : command->ProcessedSQL())
            positions.push_back(name->Position);
        EXPECT_EQ(positions, c.Positions);
    }
}

TEST(kvcSQL, ParsingErrorsSayWhereTheTextEnded) {
    struct TCase {
        const char* SQL;
        TkvcParseSQLOptions Options;
        const char* Message;
    };
    const TCase cases[] = {
        {"where a = 'abc", {}, "Done in string detected: 15"},
        {"where a = \"abc", {}, "Done in string detected: 15"},
        {"select /* x", {}, "Done in comment detected: 12"},
        {"where a = ?\"abc", {}, "Done in string detected: 16"},
        {"where s = '\xF0\x9F\x98\x80", {}, "Done in string detected: 14"},
        {"where a = ?,", {}, "Parameter name expected"},
        {"where a = ?)", {psoAddParamsID}, "Parameter name expected"},
        {"where a = ?\"\"", {}, "Parameter name expected: the quoted name of the marker at 11 is empty"},
        {"where a = ?\"\" or b = 1",
         {psoGenerateParams},
         "Parameter name expected: the quoted name of the marker at 11 is empty"},
        {" \r\n ", {}, "Empty SQL to parse!"},
    };
    auto connection = kvctest::NewTestConnection("parse");
    auto transaction = connection->CreateTransaction();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        connection->SetParseOptions(c.Options);
        auto command = transaction->CreateCommand(c.SQL);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Parse(); }), c.Message);
        EXPECT_FALSE(command->Parsed());
    }
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->Execute(""); }), "Empty SQL to parse!");
}

TEST(kvcSQL, AnEmptyQuotedParameterNameIsRefused) {
    TStringList text;
    text.LoadFromFile(kvtest::SourcePath("tests/fixtures/sql-empty-quoted-param.sql"), TEncoding::UTF8);
    auto connection = kvctest::NewTestConnection("parse");
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand(text.Text());
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Prepare(); }),
              "Parameter name expected: the quoted name of the marker at 27 is empty");
    EXPECT_EQ(command->Params().Count(), 0);
    EXPECT_FALSE(command->Prepared());
}

TEST(kvcSQL, OtherMarkersAndNoParsing) {
    auto connection = kvctest::NewTestConnection("parse");
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand("a = :x and b = '?'");
    command->SetParamPrefix(':');
    command->Parse();
    EXPECT_EQ(command->ProcessedSQL().SQL(), "a = ? and b = '?' ");

    connection->SetParseOptions({psoNoParams});
    command->SetSQLText("a = ?x");
    command->Parse();
    EXPECT_EQ(command->ProcessedSQL().SQL(), "a = ?x\n");
    EXPECT_EQ(ParamNames(*command), std::vector<std::string>{"x"});
}

TEST(kvcSQL, WithoutProcessingTheTextAndTheParamsStayAsTheyAre) {
    auto connection = kvctest::NewTestConnection("parse");
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand("select ?a");
    command->Parse();
    command->SetProcessSQL(false);
    command->SetSQLText("update t set a = '?' where b = ?b");
    command->Parse();
    EXPECT_EQ(command->ProcessedSQL().SQL(), "update t set a = '?' where b = ?b\n");
    EXPECT_EQ(ParamNames(*command), std::vector<std::string>{"a"});
    EXPECT_EQ(BindNames(*command), std::vector<std::string>{"a"});
}

TEST(kvcSQL, ValuesReachTheEngineAsBindsInMarkerOrder) {
    struct TCase {
        const char* ParamChar;
        TkvcParseSQLOptions Options;
        const char* Prepared;
    };
    const TCase cases[] = {
        {"?", {}, "select name from t where id = ? or id = ? or name = ? "},
        {"$", {psoAddParamsID}, "select name from t where id = $1 or id = $2 or name = $3 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ParamChar);
        auto connection = kvctest::NewTestConnection("binds");
        connection->SetParamChar(c.ParamChar);
        connection->SetParseOptions(c.Options);
        auto transaction = connection->CreateTransaction();
        transaction->Execute("create table t (id integer, name string)");
        auto insert = transaction->CreateCommand("insert into t values (?id, ?name)");
        const std::pair<int, const char*> rows[] = {{1, "one"}, {2, "x' or '1'='1"}, {3, "three"}};
        for (const auto& [id, name] : rows) {
            kvFields::WriteAsInteger(insert->Param("id"), id);
            kvFields::WriteAsString(insert->Param("name"), name);
            insert->Execute();
        }
        auto select = transaction->CreateCommand("select name from t where id = ?id or id = ?other or name = ?name");
        kvFields::WriteAsInteger(select->Param("id"), 3);
        kvFields::WriteAsInteger(select->Param("other"), 3);
        kvFields::WriteAsString(select->Param("name"), "x' or '1'='1");
        std::vector<std::string> names;
        while (select->Fetch())
            names.push_back(kvFields::ReadAsString(select->Field("name")));
        EXPECT_EQ(names, (std::vector<std::string>{"x' or '1'='1", "three"}));
        const auto& engine = dynamic_cast<const TkvcTestCommand&>(*select);
        EXPECT_EQ(engine.PreparedSQL(), c.Prepared);
        ASSERT_EQ(engine.LastBinds().size(), 3u);
        EXPECT_EQ(engine.LastBinds()[0].AsInteger(), 3);
        EXPECT_EQ(engine.LastBinds()[2].AsString(), "x' or '1'='1");
    }
}

TEST(kvcSQL, ValuesAreNeverReplacedInTheText) {
    auto connection = kvctest::NewTestConnection("replace");
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand("select ?a");
    command->SetOptions({cmoReplaceParams});
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Prepare(); }),
              "Parameter values are sent as binds only, they are never replaced in the SQL text");
}

// --- scripts ------------------------------------------------------------------------

TEST(kvcSQL, ScriptsRunStatementByStatement) {
    auto connection = kvctest::NewTestConnection("script");
    auto transaction = connection->CreateTransaction();
    transaction->ExecuteScript(
        *Lines({"create table s (a integer, b string);", "", "insert into s (a, b)", "  values (1, 'x?y') ;"}), false,
        ";");
    auto& store = *connection->Store();
    EXPECT_EQ(store.JournalOf("execute"),
              (std::vector<std::string>{"execute create table s (a integer, b string)\n",
                                        "execute insert into s (a, b)\nvalues (1, 'x?y')\n"}));
    ASSERT_EQ(store.Tables["s"].Rows.size(), 1u);
    EXPECT_EQ(store.Tables["s"].Rows[0][1].AsString(), "x?y");
    EXPECT_TRUE(store.JournalOf("commit").empty());

    EXPECT_EQ(kvtest::MessageOf<Exception>([&] {
                  transaction->ExecuteScript(*Lines({"insert into s values (2, 'b');", "insert into nosuch",
                                                     "values (3, 'c');", "insert into s values (4, 'd');"}),
                                             true, ";");
              }),
              "Test engine: no table nosuch\r on script number 2");
    EXPECT_EQ(store.Tables["s"].Rows.size(), 2u);
    EXPECT_EQ(store.JournalOf("commit"), std::vector<std::string>{"commit retaining"});
}

TEST(kvcSQL, ScriptTerminatorsIgnoreCaseAndMayBeEmpty) {
    auto connection = kvctest::NewTestConnection("script");
    auto transaction = connection->CreateTransaction();
    transaction->ExecuteScript(
        *Lines({"create table s (a integer)", "insert into s values (1)", "  ", "insert into s values (2)"}), false,
        "");
    EXPECT_EQ(connection->Store()->Tables["s"].Rows.size(), 2u);

    transaction->ExecuteScript(*Lines({"insert into s", "values (3) GO", "GO", "insert into s values (4)"}), false,
                               "go");
    EXPECT_EQ(connection->Store()->Tables["s"].Rows.size(), 4u);
}

TEST(kvcSQL, ScriptFilesTellTheFailingStatement) {
    kvtest::TempDir dir;
    const std::string file = dir.File("script.sql");
    kvUtils::SaveFileUTF8String(file, "\xEF\xBB\xBF"
                                      "create table s (a string);\r\n"
                                      "insert into s values ('\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85');\r\n"
                                      "select nothing;\r\n");
    auto connection = kvctest::NewTestConnection("script");
    auto transaction = connection->CreateTransaction();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->ExecuteFile(file, false, ";"); }),
              "Test engine: no column nothing\r\n on script number 3");
    EXPECT_EQ(connection->Store()->Tables["s"].Rows.at(0).at(0).AsString(), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
    EXPECT_THROW(transaction->ExecuteFile(dir.File("missing.sql"), false, ";"), Exception);
}

TEST(kvcSQL, ScriptOnACommandTakesTheLinesAsTheyAre) {
    auto connection = kvctest::NewTestConnection("script");
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand();
    command->ExecuteScript(*Lines({"create table s (a integer);", "insert into s", "", "values (?v);"}), ";");
    EXPECT_EQ(connection->Store()->JournalOf("execute").back(), "execute insert into s\n\nvalues (?) ");
    EXPECT_TRUE(command->ProcessSQL());
    EXPECT_EQ(connection->Store()->Tables["s"].Rows.size(), 1u);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] {
                  command->ExecuteScript(*Lines({"insert into s values (1);", "drop table q;"}), ";");
              }),
              "Test engine: no table q\r on script number 2");
}

TEST(kvcSQL, ScriptErrorsNeverShowThePassword) {
    auto connection = kvctest::NewTestConnection("script", false);
    connection->SetPassword("Tr0ub4dor");
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    const std::string message = kvtest::MessageOf<Exception>(
        [&] { transaction->ExecuteScript(*Lines({"fail 'login Tr0ub4dor refused';"}), false, ";"); });
    EXPECT_EQ(message.find("Tr0ub4dor"), std::string::npos) << message;
    EXPECT_NE(message.find("on script number 1"), std::string::npos) << message;
}

// --- connections ----------------------------------------------------------------------

TEST(kvcSQL, ExecuteRunsDirectlyOnlyWhenConnected) {
    auto connection = kvctest::NewTestConnection("direct");
    connection->Execute("create table %s (a integer)", {"d"});
    EXPECT_EQ(connection->Store()->JournalOf("direct"), std::vector<std::string>{"direct create table d (a integer)"});
    connection->Disconnect();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->Execute("drop table d"); }),
              "Connection is not connected");
}

namespace {

// An engine without direct execution.
class TNoDirectConnection : public TkvcTestConnection {
public:
    ~TNoDirectConnection() override { BeforeDestruction(); }

protected:
    void DoExecute(const std::string& SQL) override { TkvcSQLConnection::DoExecute(SQL); }
};

} // namespace

TEST(kvcSQL, EnginesWithoutDirectExecutionSaySo) {
    auto connection = kvctest::NewTestConnection<TNoDirectConnection>("direct");
    try {
        connection->Execute("select 1");
        ADD_FAILURE() << "executed";
    } catch (const EkvcException&) {
        ADD_FAILURE() << "not a plain exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Execute is not suported in Test");
    }
}

TEST(kvcSQL, NextIDAsksTheSequenceOnlyWhenTheEngineHasOne) {
    auto connection = kvctest::NewTestConnection("ids");
    EXPECT_EQ(connection->NextID("invoice", 5), 5);
    EXPECT_EQ(connection->NextID("invoice", 5), 10);
    connection->SetSequences(false);
    connection->Store()->Journal.clear();
    EXPECT_EQ(connection->NextID("invoice"), 0);
    EXPECT_TRUE(connection->Store()->Journal.empty());
}

TEST(kvcSQL, ClonesCopyTheServerSettingsButTheRole) {
    auto connection = kvctest::NewTestConnection("origin", false);
    connection->SetServerInfo({"db.local", "5433", "clerk", "pw", "admin"});
    connection->SetParseOptions({psoAddParamsID});
    kvctest::TTestStore::Open("copy");
    auto clone = connection->Clone("copy", true);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->Connected());
    EXPECT_EQ(clone->ClassName(), "TkvcTestConnection");
    EXPECT_EQ(clone->Resource(), "copy");
    EXPECT_EQ(clone->Host(), "db.local");
    EXPECT_EQ(clone->Port(), "5433");
    EXPECT_EQ(clone->UserName(), "clerk");
    EXPECT_EQ(clone->Password(), "pw");
    EXPECT_EQ(clone->Role(), "");
    EXPECT_EQ(dynamic_cast<TkvcTestConnection&>(*clone).ParseOptions(), TkvcParseSQLOptions({psoAddParamsID}));

    kvctest::TTestStore::Find("copy")->Password = "other";
    EXPECT_EQ(connection->Clone("copy", true), nullptr);
    EXPECT_NE(connection->Clone("copy", false), nullptr);
}

TEST(kvcSQL, CloneExecuteRunsOnAnotherDatabaseAndPassesFailuresOn) {
    auto connection = kvctest::NewTestConnection("origin");
    kvctest::TTestStore::Drop("target");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->CloneExecute("target", "create table z (a integer)"); }),
              "Test engine: database target does not exist");
    connection->CreateDatabase("target", true);
    connection->CloneExecute("target", "create table %s (a integer)", {"z"});
    EXPECT_EQ(kvctest::TTestStore::Find("target")->Tables.count("z"), 1u);
    EXPECT_EQ(connection->Store()->Tables.count("z"), 0u);
}

TEST(kvcSQL, ReconnectLeavesTheMarkUntilTheConnectionWorks) {
    auto connection = kvctest::NewTestConnection("reconnect");
    const auto saved = kvcSQL::ReconnectProc;
    int calls = 0;
    connection->Reconnect();
    EXPECT_FALSE(connection->IsReconnecting());

    connection->SetBroken(true);
    kvcSQL::ReconnectProc = [&](TkvcSQLConnection&) {
        ++calls;
        throw EkvcException("server down");
    };
    EXPECT_THROW(connection->Reconnect(), EkvcException);
    EXPECT_TRUE(connection->IsReconnecting());

    kvcSQL::ReconnectProc = [&](TkvcSQLConnection& broken) {
        ++calls;
        broken.RecoverConnection();
    };
    connection->Reconnect();
    EXPECT_FALSE(connection->IsReconnecting());
    EXPECT_EQ(calls, 2);
    kvcSQL::ReconnectProc = saved;
}

TEST(kvcSQL, CommandsBelongToTheirTransaction) {
    auto connection = kvctest::NewTestConnection("links");
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand();
    EXPECT_EQ(command->Transaction(), transaction.get());
    EXPECT_EQ(command->Connection(), connection.get());
    EXPECT_EQ(command->ParamPrefix(), '?');
    EXPECT_TRUE(command->ProcessSQL());
    EXPECT_FALSE(command->FetchBlobs());
    connection.reset();
    EXPECT_EQ(command->Connection(), nullptr);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Prepare("select 1"); }), "Connection is not connected");
}

TEST(kvcSQL, ResourcesFindTextsByName) {
    TkvcSQLResource resource;
    resource.Add("Customers", "select * from customers");
    ASSERT_NE(resource.Find("customers"), nullptr);
    EXPECT_EQ(resource.Find("CUSTOMERS")->Text(), "select * from customers");
    EXPECT_EQ(resource.Find("orders"), nullptr);
}
