/*
 * Checks how SQL text with ? marks becomes the numbered text and the binds of a PostgreSQL
 * command, and then the logging, script and connection-file helpers of the same library. The
 * parser tests take a command from the fixture, call ParseSQL with an option set and compare text,
 * parameters and binds exactly, trailing blanks included. The other tests set up what they need
 * themselves: a database, a temporary folder, or just a buffer or function call. Script results
 * are read through TPGDatabase::Scalar, which opens a second connection and so sees committed work
 * only.
 */
#include "framework/database/prmDB.h"

#include "framework/database/tests/prmDBTesting.h"

#include "framework/objects/prmClassesEncoding.h"

#include "base/commons/kvUtils.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using prmdbtest::TPGDatabase;

namespace {

// The PostgreSQL command with the framework's processed SQL.
class TProcessedCommand : public TkvcPGCommand {
public:
    using TkvcPGCommand::TkvcPGCommand;

protected:
    // Swaps in the parser under test: ParseSQL, Param and Execute of the command then work on a
    // TprmSQLProcessed, which ProcessedSQL() hands back to the checks.
    std::unique_ptr<TkvcProcessedSQL> CreateProcessedSQL() override { return rtl::New<TprmSQLProcessed>(); }
};

// Gives one entry per distinct name, in order of first use: "?x + ?x" yields just "x". Compare
// BindsOf, which repeats it.
std::vector<std::string> NamesOf(const TkvcParams& Params) {
    std::vector<std::string> names;
    for (const TkvcParam* param : Params)
        names.push_back(param->Name());
    return names;
}

// Gives one entry per mark in text order, so "?x + ?x" yields "x", "x". The name is read through
// the bind's parameter, which also proves that the bind is linked to one.
std::vector<std::string> BindsOf(const TkvcBinds& Binds) {
    std::vector<std::string> names;
    for (const TkvcBind* bind : Binds)
        names.push_back(bind->Param()->Name());
    return names;
}

// A processed command with the text on a transaction of the test database.
class TprmSQLProcessedOnPG : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands before the database is made, because the TPGDatabase constructor connects at
        // once.
        KV_REQUIRE_PG();
        FDb = std::make_unique<TPGDatabase>();
        FTransaction = FDb->Connection->CreateTransaction();
    }
    // The command keeps working on the fixture's transaction, handed over as a plain pointer, so
    // it has to be gone before the fixture is. The tests hold it in locals, which sees to that.
    std::unique_ptr<TProcessedCommand> Command(const char* SQL) {
        auto command = rtl::New<TProcessedCommand>(FTransaction.get());
        command->SetSQLText(SQL);
        return command;
    }

private:
    // The order of these two members matters: they are destroyed in reverse, so the transaction
    // goes while the connection it was created on still exists.
    std::unique_ptr<TPGDatabase> FDb;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
};

} // namespace

TEST_F(TprmSQLProcessedOnPG, TurnsNamesIntoNumberedMarksAndParameters) {
    // Params lists distinct names and Binds one name per mark, so the two differ as soon as a name
    // is used twice.
    struct TCase {
        const char* SQL;
        TkvcParseSQLOptions Options;
        const char* Processed;
        std::vector<std::string> Params;
        std::vector<std::string> Binds;
    };
    // In the first case the outer blanks are trimmed and one blank is appended, which gives "... b
    // = $2 ". Numbers count marks and not names: "?x + ?x" becomes "$1 + $2" with one parameter
    // behind both. Marks within strings, quoted names and comments stay as they are, and "** /"
    // does not close a comment because of the blank before the slash. With psoNoParams the text
    // keeps its marks and ends in a line feed instead of a blank.
    const TCase cases[] = {
        {"  select * from t where a = ?a and b = ?b  ",
         {psoAddParamsID},
         "select * from t where a = $1 and b = $2 ",
         {"a", "b"},
         {"a", "b"}},
        {"select ?x + ?x", {psoAddParamsID}, "select $1 + $2 ", {"x"}, {"x", "x"}},
        {"select '?a', \"b?c\", 'it''s ?d' /* ?e */",
         {psoAddParamsID},
         "select '?a', \"b?c\", 'it''s ?d' /* ?e */ ",
         {},
         {}},
        {"select ?\"a b\", 1", {psoAddParamsID}, "select $1, 1 ", {"a b"}, {"a b"}},
        {"select f(?, ?)",
         {psoGenerateParams, psoAddParamsID},
         "select f($1, $2) ",
         {"_Param_1", "_Param_2"},
         {"_Param_1", "_Param_2"}},
        // Only the character right after "?" may be a blank: the appended one
        // is a name here, which ends the text.
        {"select ?a, ?", {psoAddParamsID}, "select $1, $2", {"a", " "}, {"a", " "}},
        {"select ?abc", {psoAddParamsNames}, "select $abc ", {"abc"}, {"abc"}},
        // Runs of text, strings and comments between the marks, doubled quotes and stars.
        {"select 'a''b' || \"c\"\"d\" /* x */ || ?p /* ** / */ ?q || 'ع?' || ?r",
         {psoAddParamsID},
         "select 'a''b' || \"c\"\"d\" /* x */ || $1 /* ** / */ $2 || 'ع?' || $3 ",
         {"p", "q", "r"},
         {"p", "q", "r"}},
        {"select ?abc", {psoNoParams}, "select ?abc\n", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        std::unique_ptr<TProcessedCommand> command = Command(c.SQL);
        command->ParseSQL(c.Options);
        EXPECT_EQ(command->ProcessedSQL().GetSQL(), c.Processed);
        EXPECT_EQ(NamesOf(command->Params()), c.Params);
        EXPECT_EQ(BindsOf(command->Binds()), c.Binds);
    }
}

// Positions in the messages start at 1 and refer to the trimmed text. An unclosed string or
// comment is reported one past the last character: "select 'abc" has 11 characters, so the message
// says 12. The same number comes out for " select \"abc ", whose two outer blanks are not counted.
TEST_F(TprmSQLProcessedOnPG, RaisesForTextItCannotParse) {
    struct TCase {
        const char* SQL;
        TkvcParseSQLOptions Options;
        const char* Message;
    };
    // psoGenerateParams makes up names for bare marks, yet it does not rescue an empty quoted
    // name, as the third case shows. The marker in "select ?\"\"" is character 8; after "select
    // 'é', " it is character 13, with the accented letter counted once although it takes two bytes
    // in UTF-8. A text of blanks and line breaks is empty after trimming and gets a message of its
    // own.
    const TCase cases[] = {
        {"select ?, 1", {psoAddParamsID}, "Parameter name expected"},
        // A quoted name that is empty names nothing a value could be given to.
        {"select ?\"\", 1", {psoAddParamsID}, "Parameter name expected: the quoted name of the marker at 8 is empty"},
        {"select ?\"\"", {psoGenerateParams}, "Parameter name expected: the quoted name of the marker at 8 is empty"},
        {"select '\u00e9', ?\"\"", {psoAddParamsID},
         "Parameter name expected: the quoted name of the marker at 13 is empty"},
        {"select ?\"a", {psoAddParamsID}, "EOF in string detected: 11"},
        {"select 'abc", {psoAddParamsID}, "EOF in string detected: 12"},
        {" select \"abc ", {psoAddParamsID}, "EOF in string detected: 12"},
        {"select 1 /* open", {psoAddParamsID}, "EOF in comment detected: 17"},
        // Positions count UTF-16 units: "é" is one.
        {"select '\u00e9", {psoAddParamsID}, "EOF in string detected: 10"},
        {"  \r\n ", {psoAddParamsID}, "Empty SQL to parse!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        std::unique_ptr<TProcessedCommand> command = Command(c.SQL);
        // The whole message is compared, so the reported position is part of what is checked.
        EXPECT_EQ(kvtest::MessageOf<EprmException>([&] { command->ParseSQL(c.Options); }), c.Message);
    }
}

TEST_F(TprmSQLProcessedOnPG, EveryCommandOfATextGetsItsLayoutAndParametersOfItsOwn) {
    // The first command of each text scans it; the later ones, of every option set, answer the same.
    const char* sql = "insert into t (a, b, c) values (?a, ?b, ?a || 'ع?') /* ?d */ returning ?\"e f\"";
    struct TCase {
        TkvcParseSQLOptions Options;
        const char* Processed;
        std::vector<std::string> Binds;
    };
    // The options change how a mark is written and leave the binds alone. A quoted name is not
    // written out under psoAddParamsNames, so its mark is a bare "$", the same as with no option
    // at all.
    const TCase cases[] = {
        {{psoAddParamsID},
         "insert into t (a, b, c) values ($1, $2, $3 || 'ع?') /* ?d */ returning $4 ",
         {"a", "b", "a", "e f"}},
        {{psoAddParamsNames},
         "insert into t (a, b, c) values ($a, $b, $a || 'ع?') /* ?d */ returning $ ",
         {"a", "b", "a", "e f"}},
        {{}, "insert into t (a, b, c) values ($, $, $ || 'ع?') /* ?d */ returning $ ", {"a", "b", "a", "e f"}},
        {{psoNoParams}, "insert into t (a, b, c) values (?a, ?b, ?a || 'ع?') /* ?d */ returning ?\"e f\"\n", {}},
    };
    // The option sets take turns within a round, so a layout remembered for one set and handed out
    // for another would fail the text check at once.
    for (int round = 0; round < 3; ++round) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(round) + ": " + c.Processed);
            std::unique_ptr<TProcessedCommand> command = Command(sql);
            command->ParseSQL(c.Options);
            EXPECT_EQ(command->ProcessedSQL().GetSQL(), c.Processed);
            EXPECT_EQ(BindsOf(command->Binds()), c.Binds);
            std::vector<Integer> numbers;
            for (const TkvcSQLName* name : command->ProcessedSQL())
                numbers.push_back(name->ID);
            // The names are numbered 1 to 4 by mark under the option sets that parse parameters,
            // even where the text shows no number. Under psoNoParams there are none.
            EXPECT_EQ(numbers, c.Binds.empty() ? std::vector<Integer>{} : std::vector<Integer>({1, 2, 3, 4}));
            // Without binds the item lookups below would have nothing to read.
            if (c.Binds.empty()) continue;
            EXPECT_EQ(NamesOf(command->Params()), std::vector<std::string>({"a", "b", "e f"}));
            // The binds of one name share that command's one parameter.
            EXPECT_EQ(command->Binds().Items(0)->Param(), command->Binds().Items(2)->Param());
            // Pointers are compared and not names: the parameter has to be the one in this
            // command's own list, since a value set on a parameter of another command would never
            // reach these binds.
            EXPECT_EQ(command->Binds().Items(0)->Param(), command->Params().Param("a"));
        }
    }
    // A text that does not scan raises at each parse, also after a good text's layouts.
    for (int round = 0; round < 3; ++round) {
        // A fresh command is made per round, so the error has to come from the text itself and not
        // from state left in a command that failed before.
        std::unique_ptr<TProcessedCommand> command = Command("select 'abc");
        EXPECT_EQ(kvtest::MessageOf<EprmException>([&] { command->ParseSQL({psoAddParamsID}); }),
                  "EOF in string detected: 12");
    }
}

TEST_F(TprmSQLProcessedOnPG, CommandsOnSeveralThreadsGetTheLayoutsOfTheirTexts) {
    // Each thread parses its own commands (made here) of texts the others parse at the same time.
    constexpr int Threads = 4, Texts = 20, Rounds = 5;
    // sqlOf(3) gives "select ?a3, ?b, ?a3". The number occurs in the names only, so the processed
    // text is the same for all 20 texts and the binds alone tell them apart.
    const auto sqlOf = [](int N) { return "select ?a" + std::to_string(N) + ", ?b, ?a" + std::to_string(N); };
    // The commands are created before a thread starts, because creating them uses the fixture's
    // one transaction. Afterwards a thread touches just its own row, and the outer vector is not
    // changed while they run.
    std::vector<std::vector<std::unique_ptr<TProcessedCommand>>> commands(Threads);
    for (int i = 0; i < Threads; ++i)
        for (int k = 0; k < Texts * Rounds; ++k)
            commands[static_cast<size_t>(i)].push_back(Command(sqlOf((k + i * 7) % Texts).c_str()));
    std::atomic<int> wrong{0};
    const auto parse = [&](int I) {
        for (int k = 0; k < Texts * Rounds; ++k) {
            const std::string n = std::to_string((k + I * 7) % Texts);
            TProcessedCommand& command = *commands[static_cast<size_t>(I)][static_cast<size_t>(k)];
            command.ParseSQL({psoAddParamsID});
            // Both parts are needed: the text shows that the marks were numbered, the binds that
            // the layout belongs to this text and not to one parsed by another thread. A mismatch
            // is merely counted here and judged after the join.
            if (command.ProcessedSQL().GetSQL() != "select $1, $2, $3 " ||
                BindsOf(command.Binds()) != std::vector<std::string>({"a" + n, "b", "a" + n}))
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back(parse, i);
    // Joining comes before the count is read, and before the commands and the counter that the
    // threads refer to go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// ParseSQL is not called here: once the text is set, Param finds the names and Execute runs the
// processed text. With a = x' and b = y the pieces x', -?-, y and x' join to "x'-?-yx'". The quote
// in the value does no harm because it travels as a bound value, and the mark within the string
// stays text.
TEST(TprmSQLProcessed, ACommandRunsItsProcessedTextWithBoundValues) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    auto command = rtl::New<TProcessedCommand>(tr.get());
    command->SetSQLText("select ?a || '-?-' || ?b || ?a as r");
    kvFields::WriteAsString(command->Param("a"), "x'");
    kvFields::WriteAsString(command->Param("b"), "y");
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(command->Field("r")), "x'-?-yx'");
    // There are three marks but two parameters, so the value of "a" was set once and used twice.
    EXPECT_EQ(command->Binds().Count(), 3);
}

// Adds 5000 pieces of three characters, 15000 in all, and compares the whole content, so a piece
// lost or doubled while the buffer grows would show. Clear has to reset what GetSQL returns as
// well.
TEST(TprmSQLProcessed, TheBufferGrowsForLongTexts) {
    TprmSQLProcessed processed;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        processed.AddSQL("abc");
        expected += "abc";
    }
    EXPECT_EQ(processed.GetSQL(), expected);
    processed.Clear();
    EXPECT_EQ(processed.GetSQL(), "");
}

// Letter case counts: "date" is a date type while "DATE" is unknown. A name outside the list gives
// dtUnknown and no error.
TEST(prmDBProcessed, TypeToDBDataTypeComparesExactly) {
    struct TCase {
        const char* Text;
        TkvDataType Type;
    };
    const TCase cases[] = {{"date", dtDateTime},   {"time", dtDateTime},  {"timestamp", dtDateTime},
                           {"integer", dtInteger}, {"bigint", dtInteger}, {"int", dtInteger},
                           {"DATE", dtUnknown},    {"text", dtUnknown},   {"", dtUnknown}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(prmDB::TypeToDBDataType(c.Text), c.Type);
    }
}

TEST(prmDBProcessed, LogQueryWritesValuesOnlyInDebugModeAndNeverSecrets) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    // Both sides of the log are covered: "code" comes back under the shorter field name "c", while
    // "password" is the name of a parameter and of a field.
    std::unique_ptr<TkvcSQLCommand> command = tr->CreateCommand("select ?code::text as c, ?password::text as password");
    kvFields::WriteAsString(command->Param("code"), "A7");
    kvFields::WriteAsString(command->Param("password"), "hunter2");
    ASSERT_TRUE(command->Execute(true));

    // Returns what one LogQuery call added. The log may already hold lines, so the number pending
    // before the call serves as the start index; this relies on the pending lines staying in place
    // in between.
    const auto logged = [&] {
        const size_t before = prmClasses::Log()->PendingLines().size();
        prmDB::LogQuery(*command);
        const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
        std::string text;
        for (size_t i = before; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    };
    // DebugMode is shared by the whole process. It is saved here and put back before the checks,
    // so that later tests find the mode they expect.
    const bool debug = prmClasses::DebugMode;
    prmClasses::DebugMode = false;
    const std::string quiet = logged();
    prmClasses::DebugMode = true;
    const std::string verbose = logged();
    prmClasses::DebugMode = debug;

    // The log shows the statement as it was written, with its ?names, and not the numbered text.
    EXPECT_NE(quiet.find("select ?code::text"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("---------Params-----------\ncode = ***\npassword = ***\n"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("---------Fields-----------\nc = ***\npassword = ***\n"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("A7"), std::string::npos);
    // Debug mode reveals the value of "code", while "password" stays masked as a parameter and as
    // a field.
    EXPECT_NE(verbose.find("code = A7\npassword = ***\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("c = A7\npassword = ***\n"), std::string::npos) << verbose;
    EXPECT_EQ(verbose.find("hunter2"), std::string::npos);
}

TEST(TprmDBScript, RunsTheNonEmptyStatementsOfTheScript) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer, "Name" text))");
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    // A line holding just "^" ends a statement. The buffer therefore counts four: the insert, the
    // empty one between two marks, the update, and the empty rest after the last mark. The runner
    // has to pass over the two empty ones.
    const std::string script = "insert into \"Items\" values (1, 'ab')\r\n^\r\n^\r\n"
                               "update \"Items\" set \"ID\" = 2\r\n^\r\n";
    TprmSQLScriptBuffer buffer;
    buffer.Write(script);
    EXPECT_EQ(buffer.StatementCount(), 4);
    TprmDBScript runner(tr.get());
    runner.Execute(script, "fill");
    // The insert gives (1, 'ab') and the update turns the 1 into 2, hence "2ab". The test commits
    // nothing itself, so reading this from a second connection shows that the runner did.
    EXPECT_EQ(db.Scalar(R"(select "ID" || "Name" from "Items")"), "2ab");
}

TEST(TprmDBScript, AFailingStatementEndsTheScriptWithItsMessageAndText) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer))");
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    TprmDBScript runner(tr.get());
    const std::string message = kvtest::MessageOf<Exception>([&] {
        runner.Execute("insert into \"Items\" values (1)\r\n^\r\ninsert into \"Missing\" values (2)\r\n^\r\n"
                       "insert into \"Items\" values (3)\r\n^\r\n",
                       "x");
    });
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the message begins with "Error [".
    EXPECT_EQ(message.rfind("Error [", 0), 0u) << message;
    EXPECT_NE(message.find("Missing"), std::string::npos) << message;
    // The statement follows the last "]: ", and the 3 added below skips those characters. Taking
    // the last one leaves room for brackets in the server's own message.
    const size_t statement = message.rfind("]: ");
    ASSERT_NE(statement, std::string::npos) << message;
    EXPECT_EQ(rtl::Trim(message.substr(statement + 3)), "insert into \"Missing\" values (2)");
    // One row is left: the first insert was committed before the second failed, and the third was
    // not run.
    EXPECT_EQ(db.Scalar(R"(select count(*) from "Items")"), "1");
}

// --- the connection file ----------------------------------------------------------------------------------

TEST(prmDBConnectionFile, RoundTripsThroughAnEncipheredUtf16FileOnlyItsOwnerReads) {
    kvtest::TempDir dir;
    const std::string file = dir.File("conn.dat");
    { std::ofstream(file) << "old"; }
    ::chmod(file.c_str(), 0644);
    // The values include a letter outside ASCII, blanks and double quotes, to prove that they
    // survive the enciphering and the UTF-16 file.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(
        "DBName=firm\r\nDBHost=db.example\r\nDBPort=5433\r\nDBUserName=clerk\r\nDBPassword=s3cr\u00e9t \"x\"");
    prmDB::SaveConnectionParams(file, *params);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The file already existed with mode 0644, so saving has to narrow the rights of an existing
    // file and not just create new ones with 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const TBytes bytes = kvUtils::LoadFileBytes(file);
    ASSERT_GT(bytes.size(), 4u);
    // UTF-16 takes two bytes per unit, so an odd size would mean a broken file.
    ASSERT_EQ(bytes.size() % 2, 0u);
    // UTF-16LE without a byte-order mark, the enciphered text starting with its header.
    EXPECT_EQ(bytes[0], '<');
    EXPECT_EQ(bytes[1], 0);
    const std::string text = rtl::Utf16LEBytesToUtf8(bytes);
    EXPECT_EQ(text.rfind(std::string(prmClasses::prmEncryptHeader), 0), 0u);
    // The user name and the start of the password must not be readable in the decoded file.
    EXPECT_EQ(text.find("clerk"), std::string::npos);
    EXPECT_EQ(text.find("s3cr"), std::string::npos);

    std::unique_ptr<TDataConnectionParams> loaded = prmDB::LoadConnectionParams(file);
    EXPECT_EQ(loaded->DBName(), "firm");
    EXPECT_EQ(loaded->DBHost(), "db.example");
    EXPECT_EQ(loaded->DBPort(), "5433");
    EXPECT_EQ(loaded->DBUser(), "clerk");
    EXPECT_EQ(loaded->DBPass(), "s3cr\u00e9t \"x\"");
    EXPECT_EQ(loaded->SVPort(), "");
    // CreateConnectionParams takes the enciphered text itself, as UTF-8, where
    // LoadConnectionParams takes the file's path.
    EXPECT_EQ(prmDB::CreateConnectionParams(text)->DBUser(), "clerk");
}

TEST(prmDBConnectionFile, AMissingOrDamagedFileGivesAnEmptyProfile) {
    kvtest::TempDir dir;
    // A missing file raises nothing and still gives an object, so callers can read its properties
    // without a check for null.
    EXPECT_EQ(prmDB::LoadConnectionParams(dir.File("none.dat"))->DBName(), "");
    const std::string file = dir.File("conn.dat");
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams("DBName=firm\r\nDBUserName=clerk");
    prmDB::SaveConnectionParams(file, *params);
    TBytes bytes = kvUtils::LoadFileBytes(file);
    // Damage the enciphered body: no longer hexadecimal.
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += 2)
        bytes[i] = 'z';
    {
        // The inner block closes the stream, so the damaged bytes are on disk before the file is
        // loaded again.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::unique_ptr<TDataConnectionParams> loaded = prmDB::LoadConnectionParams(file);
    EXPECT_EQ(loaded->DBName(), "");
    EXPECT_EQ(loaded->DBUser(), "");
    // Text without the enciphered form is handled like the damaged file: a profile without values
    // and no exception.
    EXPECT_EQ(prmDB::CreateConnectionParams("not enciphered")->DBName(), "");
}
