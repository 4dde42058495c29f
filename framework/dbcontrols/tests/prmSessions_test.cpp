/*
 * Runs database sessions through connecting, version check, rebuild, utilities, restore and
 * backup, mostly against a real PostgreSQL cluster, with SQLite and the local-file rule at the
 * end. TFirm owns a uniquely named database and the schema project it is made from; TTestPGSession
 * steers any session to that cluster and project while leaving the host in the parameters as the
 * test wrote it. Results are read back through psql and not through the session under test. A test
 * that uses the firm's database calls Create first, and one that expects a rebuild also waits
 * until no other session is on it.
 */
#include "framework/dbcontrols/prmSessions.h"

#include "framework/database/PGScriptor.h"
#include "framework/database/prmPostgre.h"
#include "framework/database/tests/PGScriptorFixture.h"
#include "framework/database/tests/prmDBTesting.h"
#include "framework/dbcontrols/tests/prmSessionsTesting.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlGuid.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using pgscriptortest::TFixtureOptions;

// psql on a database of the test cluster: the unaligned, tuples-only output.
std::string Psql(const kvtest::TestDatabase& Db, const std::string& Database, const std::string& SQL) {
    int status = 0;
    std::string out = kvtest::RunTool({"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", Db.Host(), "-p",
                                       std::to_string(Db.Port()), "-U", Db.User(), "-d", Database, "-c", SQL},
                                      "", status);
    // A failed statement marks the test as failed but does not end it; the output is still
    // returned. ON_ERROR_STOP turns an SQL error into a non-zero status, and -X keeps a user's own
    // psql settings out of the output.
    EXPECT_EQ(status, 0) << SQL << "\n" << out;
    // Drops the line end psql adds, so that results compare directly with texts such as "1".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A firm database of the test's own, made from the scriptor tests' project,
// dropped at the end with whatever else starts with its name.
struct TFirm {
    TFirm() {
        prmdbtest::UsePostgreSQLDialect();
        // Takes the eight digits after the opening brace: {1A2B3C4D-...} gives ses_1a2b3c4d. The
        // name has to be lower case, because Databases() compares it with lower-cased names. The
        // database itself is made only by Create().
        Name = "ses_" + rtl::LowerCase(rtl::GUIDToString(rtl::CreateGUID()).substr(1, 8));
        pgscriptortest::WriteFixture(Project, TFixtureOptions{});
    }
    // Every extra database a test makes has to start with Name, or it is left behind on the
    // cluster. Exceptions are swallowed since one leaving a destructor would end the program.
    ~TFirm() {
        try {
            for (const std::string& name : Databases())
                kvtest::ExecOnCluster("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        } catch (...) {
        }
    }
    // The cluster's databases named after the firm: itself, its copies and
    // the "<name>_<stamp>_old" a rebuild leaves.
    std::vector<std::string> Databases() const {
        // Asked on "postgres", because the firm's own database may not exist. With no match
        // string_agg yields null, which psql prints as nothing, hence the test for an empty text
        // below.
        const std::string names = Psql(Db, "postgres", "select string_agg(datname, ',') from pg_database "
                                                       "where starts_with(lower(datname), '" + Name + "')");
        return names.empty() ? std::vector<std::string>{} : kvUtils::SplitAt(names, ',');
    }
    // Waits (at most 30 s) until no server session is on the firm's database:
    // a closed connection's server process ends a moment after the close,
    // and a rebuild refuses to start while another session is there.
    void WaitUntilAlone() const {
        // When the tries run out it simply returns, and a session still present then shows as a
        // failure in the caller's next step.
        for (int i = 0; i < 600; ++i) {
            if (Psql(Db, "postgres", "select count(*) from pg_stat_activity where datname = '" + Name + "'") == "0")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Removes only the databases a rebuild set aside; the firm's own and its copies stay.
    void DropRebuildLeftovers() const {
        for (const std::string& name : Databases())
            if (name.ends_with("_old")) kvtest::ExecOnCluster("DROP DATABASE \"" + name + "\" WITH (FORCE)");
    }
    // Makes a new bag on each call, so a test can add to it freely. An empty Database stands for
    // the firm's own name; a test that wants a truly empty DBName must overwrite it afterwards.
    std::shared_ptr<IMiscParams> Params(const std::string& Host, const std::string& Database = {}) const {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Database.empty() ? Name : Database));
        params->AddValue("DBHost", TValue::From(Host));
        params->AddValue("DBPort", TValue::From(std::to_string(Db.Port())));
        params->AddValue("DBUserName", TValue::From(Db.User()));
        return params;
    }
    std::shared_ptr<IMiscParams> Params() const { return Params(Db.Host()); }
    // The scriptor gets the server's parameters and the project's files before CreateDB, which
    // needs both. The function returns void because ASSERT_TRUE requires that.
    void Create() const {
        auto scriptor = rtl::New<TPGScriptor>();
        scriptor->Params()->Merge(Params().get());
        scriptor->EnumFiles(Project.Path().string());
        ASSERT_TRUE(scriptor->CreateDB(Name));
    }
    std::string Sql(const std::string& SQL, const std::string& Database = {}) const {
        return Psql(Db, Database.empty() ? Name : Database, SQL);
    }
    // The project's version is 1, so writing "2" makes the database differ from it and need a
    // rebuild.
    void SetVersion(const std::string& Version) const {
        Sql("update \"System\" set \"SysValue\" = '" + Version + "' where \"SysIdent\" = 'Version'");
    }

    kvtest::TestDatabase Db;
    kvtest::TempDir Project;
    std::string Name;
};

// A PostgreSQL session whose scriptor loads the test project and whose
// connections reach the test cluster whatever host the bag names, so that
// the host rules of the check can be tried with any host.
class TTestPGSession : public TprmPGSession {
public:
    std::string ClassName() const override { return "TTestPGSession"; }
    // Static, because the sessions are made without arguments. SetUp points it at the running
    // test's firm, which has to happen before a session connects.
    static inline const TFirm* Firm = nullptr;
    // Makes new scriptors refuse each action they are asked to accept, so a rebuild can be made to
    // fail on demand. SetUp clears it, or it would carry over to the next test.
    static inline bool RefuseRebuild = false;

protected:
    std::unique_ptr<TprmCustomScriptor> DOCreateScriptor() override {
        class TRefusing : public TPGScriptor {
        protected:
            bool DoAcceptAction(const std::string&, const std::string&, TExecuteAction, std::string& vMessage) override {
                vMessage = "refused";
                return false;
            }
        };
        if (RefuseRebuild) return rtl::New<TRefusing>();
        return TprmPGSession::DOCreateScriptor();
    }
    void DoPrepareScriptor(TprmCustomScriptor& vScriptor) override {
        vScriptor.Params()->AddValue("DBHost", TValue::From(Firm->Db.Host()));
        vScriptor.EnumFiles(Firm->Project.Path().string());
    }
    // The base runs first, so the cluster's host set afterwards is the one that counts. vParams
    // keeps the host under test, which is what the rebuild rule looks at.
    void DoBeforeConnect(IMiscParams& vParams) override {
        TprmPGSession::DoBeforeConnect(vParams);
        GetDB()->SetHost(Firm->Db.Host());
    }
};

class TSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TTestPGSession::Firm = &Firm;
        TTestPGSession::RefuseRebuild = false;
    }
    std::unique_ptr<TTestPGSession> NewSession() { return rtl::New<TTestPGSession>(); }

    TFirm Firm;
};

std::string PendingLog() {
    std::string text;
    for (const std::string& line : prmClasses::Log()->PendingLines())
        text += line + "\n";
    return text;
}

} // namespace

// --- the connect cycle -------------------------------------------------------------------------

TEST_F(TSessionTest, ADatabaseNeedingARebuildIsRebuiltOnlyOnThisMachineAndWhenAllowed) {
    KV_REQUIRE_PG();
    Firm.Create();
    struct TCase {
        std::string Host;
        bool AutoRebuild;
        const char* Error; // nullptr: rebuilt and connected
    };
    const TCase cases[] = {
        {"", true, nullptr},
        {"localhost", true, nullptr},
        {"127.0.0.1", true, nullptr},
        {"LOCALHOST", true, "Need Rebuild On Server"},
        {"10.0.0.5", true, "Need Rebuild On Server"},
        {"127.0.0.1", false, "Need Rebuild On Server"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Host + (c.AutoRebuild ? " auto" : " manual"));
        // Set anew in each round, since a successful rebuild puts the version back to 1. This uses
        // a psql session of its own, so the wait has to come after it.
        Firm.SetVersion("2");
        Firm.WaitUntilAlone();
        std::unique_ptr<TTestPGSession> session = NewSession();
        std::shared_ptr<IMiscParams> params = Firm.Params(c.Host);
        params->AddValue("AutoRebuild", TValue::From(c.AutoRebuild));
        if (c.Error == nullptr) {
            ASSERT_TRUE(session->Connect(params));
            EXPECT_TRUE(session->DB()->Connected());
            EXPECT_EQ(Firm.Sql("select \"SysValue\" from \"System\" where \"SysIdent\" = 'Version'"), "1");
            (void)session->Disconnect();
            Firm.DropRebuildLeftovers(); // the next rebuild may come within the same second
        } else {
            EXPECT_EQ(kvtest::MessageOf<std::exception>([&] { (void)session->Connect(params); }), c.Error);
            // A refused connect must leave nothing half open, neither the session nor the
            // connection under it.
            EXPECT_FALSE(session->Connected());
            EXPECT_FALSE(session->DB()->Connected());
        }
    }
}

TEST_F(TSessionTest, IgnoreVersionConnectsWithoutTheCheck) {
    KV_REQUIRE_PG();
    Firm.Create();
    Firm.SetVersion("2");
    std::unique_ptr<TTestPGSession> session = NewSession();
    std::shared_ptr<IMiscParams> params = Firm.Params();
    params->AddValue("IgnoreVersion", TValue::From(true));
    ASSERT_TRUE(session->Connect(params));
    // Still 2: the mismatch was neither reported nor repaired.
    EXPECT_EQ(Firm.Sql("select \"SysValue\" from \"System\" where \"SysIdent\" = 'Version'"), "2");
}

TEST_F(TSessionTest, AnInvalidDatabaseOrAFailedRebuildIsNotConnectedAndTheCheckIsLoggedWithItsTime) {
    KV_REQUIRE_PG();
    Firm.Create();
    prmClasses::DebugMode = true;
    // With a GUID the project does not know, the database no longer passes as one of this project,
    // whatever its version.
    Firm.Sql("update \"Guids\" set \"GudGuid\" = '{unknown}' where \"GudClassGuid\" = 'Database'");
    std::shared_ptr<IMiscParams> params = Firm.Params();
    params->AddValue("AutoRebuild", TValue::From(true));
    EXPECT_EQ(kvtest::MessageOf<std::exception>([&] { (void)NewSession()->Connect(params); }), "Invalid Database");
    Firm.SetVersion("2");
    EXPECT_EQ(kvtest::MessageOf<std::exception>([&] { (void)NewSession()->Connect(params); }), "Invalid Database")
        << "invalid wins over needing a rebuild";
    EXPECT_NE(PendingLog().find("Check Database [" + Firm.Name + "]"), std::string::npos) << "logged when raising";

    // Puts the right GUID back, so only the version differs. The check now gets as far as the
    // rebuild, which the refusing scriptor turns down.
    Firm.Sql("update \"Guids\" set \"GudGuid\" = '{A0000000-0000-0000-0000-000000000001}' "
             "where \"GudClassGuid\" = 'Database'");
    TTestPGSession::RefuseRebuild = true;
    Firm.WaitUntilAlone();
    std::unique_ptr<TTestPGSession> session = NewSession();
    EXPECT_EQ(kvtest::MessageOf<std::exception>([&] { (void)session->Connect(params); }), "Rebuild Error");
    EXPECT_FALSE(session->Connected());
    prmClasses::DebugMode = false;
}

// --- utilities ---------------------------------------------------------------------------------

TEST_F(TSessionTest, UtilitiesAnswerFromTheOpenDatabaseAndNothingWithoutIt) {
    KV_REQUIRE_PG();
    Firm.Create();
    std::unique_ptr<TTestPGSession> session = NewSession();
    // Without a connection the utilities answer with 0 or null and do not raise.
    EXPECT_EQ(session->MaxID("Customers", "CusID"), 0) << "not connected";
    EXPECT_EQ(session->CreateCMD(), nullptr);

    std::shared_ptr<IMiscParams> params = Firm.Params();
    params->AddValue("DBService", TValue::From(true));
    params->AddValue("DBPassword", TValue::From(std::string("pw")));
    ASSERT_TRUE(session->Connect(params));
    // DBService puts the title in brackets, as in [ses_1a2b3c4d]; the second connect below, with
    // the flag off, shows the bare name.
    EXPECT_EQ(session->DatabaseTitle(), "[" + Firm.Name + "]");
    EXPECT_EQ(session->MaxID("Customers", "CusID"), 0) << "an empty table";
    // The largest signed 32-bit value, so MaxID is tested at the top of the range.
    Firm.Sql("insert into \"Customers\" (\"CusID\", \"CusName\", \"CusCode\") values (2147483647, 'علي', 'C1')");
    EXPECT_EQ(session->MaxID("Customers", "CusID"), 2147483647);
    EXPECT_EQ(session->CountTable("Customers"), 1);

    bool called = false;
    TSQLGather none(TSQLName("Customers"));
    none.RegisterField(TSQLName("CusID"));
    none.FilterNumber("CusID", Int64(99));
    // With no matching row the answer is false and the callback is not called, so a callback may
    // count on having data.
    EXPECT_FALSE(session->LookupTableData(none, [&](TJSONArray*) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(session->LookupTableRow("Customers", "CusID", 2147483647, [&](TJSONObject* Row) {
        called = true;
        EXPECT_NE(pmpClasses::JsonText(Row).find("علي"), std::string::npos);
    }));
    EXPECT_TRUE(called);

    ASSERT_TRUE(session->Disconnect());
    // After a disconnect the name, port and user can still be read, but the host and password come
    // back empty. The later connect therefore passes the test's own bag again.
    std::shared_ptr<IMiscParams> after = session->DBParams();
    EXPECT_EQ(prmSessions::ParamText(*after, "DBName"), Firm.Name);
    EXPECT_EQ(prmSessions::ParamText(*after, "DBPort"), std::to_string(Firm.Db.Port()));
    EXPECT_EQ(prmSessions::ParamText(*after, "DBUserName"), Firm.Db.User());
    EXPECT_EQ(prmSessions::ParamText(*after, "DBHost"), "");
    EXPECT_EQ(prmSessions::ParamText(*after, "DBPassword"), "");

    params->AddValue("DBService", TValue::From(false));
    ASSERT_TRUE(session->Connect(params));
    EXPECT_EQ(session->DatabaseTitle(), Firm.Name);
}

TEST_F(TSessionTest, TheServerClockAndAdvisoryLocksComeFromTheServer) {
    KV_REQUIRE_PG();
    Firm.Create();
    std::unique_ptr<TTestPGSession> session = NewSession();
    ASSERT_TRUE(session->Connect(Firm.Params()));
    // The server's clock read between two readings by psql, whose start-up can take
    // seconds on a loaded machine.
    const auto psqlNow = [this] {
        // The cast to timestamp drops the time zone, so the number counts the server's wall clock,
        // as a TDateTime does.
        return std::stod(Firm.Sql("select extract(epoch from current_timestamp::timestamp)"));
    };
    const double before = psqlNow();
    const double server = session->ServerDatetime().Value;
    const double after = psqlNow();
    // A TDateTime counts days from 1899-12-30, and 1970-01-01 is day 25569. A value of 25570.5
    // becomes 1.5 * 86400 = 129600 seconds.
    const double serverEpoch = (server - 25569.0) * 86400.0;
    EXPECT_GE(serverEpoch, before - 0.5);
    EXPECT_LE(serverEpoch, after + 0.5);
    // The date is the same value with its time of day cut off.
    EXPECT_EQ(session->ServerDate().Value, static_cast<double>(static_cast<Int64>(server)));

    // A second connection is needed, because PostgreSQL lets one session take an advisory lock it
    // already holds again.
    std::unique_ptr<TTestPGSession> other = NewSession();
    ASSERT_TRUE(other->Connect(Firm.Params()));
    other->Transaction()->Start();
    ASSERT_TRUE(other->TryAdvisoryXactLock(5, 12));
    session->Transaction()->Start();
    EXPECT_FALSE(session->TryAdvisoryXactLock(5, 12)) << "held by the other connection";
    // A transaction-level lock has no unlock call; ending the transaction is what frees it.
    other->Transaction()->Commit();
    EXPECT_TRUE(session->TryAdvisoryXactLock(5, 12)) << "free once its transaction ended";
    session->Transaction()->Commit();

    ASSERT_TRUE(session->TryAdvisoryLock(7));
    // The single key is locked as the pair 7 and -1: pg_locks shows the second as the unsigned
    // 4294967295. A plain 64-bit key 7 would show as 0,7. Programs sharing these locks have to
    // form the key in the same way.
    EXPECT_EQ(Firm.Sql("select classid || ',' || objid from pg_locks where locktype = 'advisory'"
                       " and database = (select oid from pg_database where datname = current_database())"), "7,4294967295");
    // This lock belongs to the session and not to a transaction, so it stays until it is unlocked
    // or the connection ends.
    EXPECT_TRUE(session->AdvisoryUnlock(7));
}

TEST_F(TSessionTest, TheMaintenanceConnectionOpensPostgresOrLeavesNothing) {
    KV_REQUIRE_PG();
    // Neither the session is connected nor the firm's database created: the maintenance connection
    // needs only the bag, and it opens "postgres" although the bag names another database.
    std::unique_ptr<TTestPGSession> session = NewSession();
    std::unique_ptr<TkvcSQLConnection> server = session->CreatePostgresDB(*Firm.Params());
    EXPECT_TRUE(server->Connected());
    EXPECT_EQ(server->Resource(), "postgres");
    std::shared_ptr<IMiscParams> wrong = Firm.Params();
    wrong->AddValue("DBPort", TValue::From(std::string("1")));
    EXPECT_THROW((void)session->CreatePostgresDB(*wrong), std::exception);
}

// --- restore -------------------------------------------------------------------------------------

namespace {

// A pg_restore of the test's own on PATH: it records its arguments and
// PGPASSWORD, then exits with Status.
struct TFakeRestore {
    // Its folder goes in front of the old PATH, so this program is found before a real pg_restore
    // while psql and the other tools stay within reach. The object has to live until the restore
    // has run.
    explicit TFakeRestore(int Status) : OldPath(std::getenv("PATH")) {
        const fs::path program = Dir.File("pg_restore");
        // Writes one argument per line, without the program's own name, and the password without a
        // line end, so both files can be compared exactly.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Dir.File("args")
                               << "'\nprintf '%s' \"$PGPASSWORD\" > '" << Dir.File("env") << "'\nexit "
                               << Status << "\n";
        // A newly written file is not executable, and the script could not be started without
        // this.
        fs::permissions(program, fs::perms::owner_all);
        ::setenv("PATH", (Dir.Path().string() + ":" + OldPath).c_str(), 1);
    }
    ~TFakeRestore() { ::setenv("PATH", OldPath.c_str(), 1); }
    std::string Read(const std::string& Name) const {
        std::ifstream in(Dir.File(Name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The script writes its arguments before it exits, so this tells a started program from one
    // never started, whatever its status.
    bool Ran() const { return fs::exists(Dir.File("args")); }

    kvtest::TempDir Dir;
    std::string OldPath;
};

} // namespace

TEST(prmSessions, TheRestoreArgumentsNeverHoldThePassword) {
    // --no-owner appears only when there is neither a user nor a password; the two calls below
    // give one of them each and lose it.
    EXPECT_EQ(prmSessions::RestoreArguments("pg_restore", "acme", "localhost", "5432", "", false, "/t/a b.backup"),
              (std::vector<std::string>{"pg_restore", "--no-owner", "--no-password", "-d", "dbname='acme'", "-h",
                                        "localhost", "-p", "5432", "/t/a b.backup"}));
    // The name goes into a quoted connection string, so it's becomes it\'s there; the C++ literal
    // doubles the backslash.
    EXPECT_EQ(prmSessions::RestoreArguments("pg_restore", "it's", "h", "1", "ali", false, "f"),
              (std::vector<std::string>{"pg_restore", "--no-password", "-d", "dbname='it\\'s'", "-h", "h", "-p", "1",
                                        "-U", "ali", "f"}));
    EXPECT_EQ(prmSessions::RestoreArguments("pg_restore", "a", "h", "1", "", true, "f"),
              (std::vector<std::string>{"pg_restore", "--no-password", "-d", "dbname='a'", "-h", "h", "-p", "1", "f"}))
        << "a password without a user keeps the owners";
    // The backslash is doubled, and the quotes keep " host=x" inside the name, where it cannot act
    // as a setting of its own.
    EXPECT_EQ(prmSessions::DatabaseConnInfo("a\\b host=x"), "dbname='a\\\\b host=x'");
}

TEST_F(TSessionTest, ATemplateIsRestoredIntoANewDatabase) {
    KV_REQUIRE_PG();
    Firm.Create();
    Firm.Sql("insert into \"Customers\" (\"CusID\", \"CusName\", \"CusCode\") values (1, 'مؤسسة النور', 'C1')");
    kvtest::TempDir dump;
    int status = 0;
    // -Fc writes the custom archive format, which pg_restore reads; a plain SQL dump would not do
    // here.
    kvtest::RunTool({"pg_dump", "-Fc", "-h", Firm.Db.Host(), "-p", std::to_string(Firm.Db.Port()), "-U",
                     Firm.Db.User(), "-f", dump.File("t.backup"), Firm.Name},
                    "", status);
    ASSERT_EQ(status, 0);

    std::unique_ptr<TTestPGSession> session = NewSession();
    // RestoreTemplate creates the target itself. Its name starts with the firm's, so the firm's
    // destructor drops it.
    session->RestoreTemplate(*Firm.Params(Firm.Db.Host(), Firm.Name + "_copy"), dump.File("t.backup"));
    EXPECT_EQ(Firm.Sql("select \"CusID\" || '|' || \"CusName\" from \"Customers\"", Firm.Name + "_copy"),
              "1|مؤسسة النور");
}

TEST(prmSessions, TheRestoreCommandDefaultsTheServerAndHoldsThePasswordOnlyInItsEnvironment) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(std::string("acme")));
    osProcess::TCommand command = prmSessions::RestoreCommand(*params, "pg_restore", "t.backup");
    // The bag holds only a name, so localhost and 5432 are filled in.
    EXPECT_EQ(command.Args, (std::vector<std::string>{"pg_restore", "--no-owner", "--no-password", "-d", "dbname='acme'",
                                                      "-h", "localhost", "-p", "5432", "t.backup"}));
    EXPECT_TRUE(command.Environment.empty());
    params->AddValue("DBPassword", TValue::From(std::string("S3cret;x")));
    command = prmSessions::RestoreCommand(*params, "pg_restore", "t.backup");
    EXPECT_EQ(command.Environment, (std::vector<std::pair<std::string, std::string>>{{"PGPASSWORD", "S3cret;x"}}));
    // The environment is visible to fewer eyes than the argument list, which process listings
    // show; so no argument may hold even a part of the password.
    for (const std::string& arg : command.Args)
        EXPECT_EQ(arg.find("S3cret"), std::string::npos) << arg;
}

TEST_F(TSessionTest, ThePasswordReachesTheRestoreProgramOnlyThroughItsEnvironment) {
    KV_REQUIRE_PG();
    TFakeRestore fake(0);
    std::shared_ptr<IMiscParams> params = Firm.Params(Firm.Db.Host(), Firm.Name + "_copy");
    params->AddValue("DBPassword", TValue::From(std::string("S3cret;x"))); // the cluster trusts its logins
    NewSession()->RestoreTemplate(*params, "/tmp/t.backup");
    ASSERT_TRUE(fake.Ran());
    // The whole argument list is compared, order included. The bag names a user, so -U is there
    // and --no-owner is not.
    EXPECT_EQ(fake.Read("args"), "--no-password\n-d\ndbname='" + Firm.Name + "_copy'\n-h\n" + Firm.Db.Host() +
                                     "\n-p\n" + std::to_string(Firm.Db.Port()) + "\n-U\n" + Firm.Db.User() +
                                     "\n/tmp/t.backup\n");
    // The semicolon arrives unchanged, so the value was not read as shell text on its way.
    EXPECT_EQ(fake.Read("env"), "S3cret;x");
    EXPECT_EQ(PendingLog().find("S3cret"), std::string::npos) << "never in the log";
}

TEST_F(TSessionTest, AFailedRestoreRaisesAndDropsTheDatabaseItMade) {
    KV_REQUIRE_PG();
    TFakeRestore fake(1);
    std::shared_ptr<IMiscParams> params = Firm.Params(Firm.Db.Host(), Firm.Name + "_copy");
    EXPECT_EQ(kvtest::MessageOf<std::exception>([&] { NewSession()->RestoreTemplate(*params, "/tmp/t.backup"); }),
              "Can not restore template");
    // Asked on "postgres", since the database in question should be gone. RestoreTemplate has to
    // remove what it created before it raises.
    EXPECT_EQ(Psql(Firm.Db, "postgres", "select count(*) from pg_database where datname = '" + Firm.Name + "_copy'"),
              "0");

}

TEST_F(TSessionTest, AnEmptyDatabaseNameRestoresNothing) {
    KV_REQUIRE_PG();
    TFakeRestore fake(0);
    std::shared_ptr<IMiscParams> params = Firm.Params(Firm.Db.Host(), Firm.Name);
    // Set after the bag is made, because Params() would replace an empty name with the firm's.
    params->AddValue("DBName", TValue::From(std::string()));
    NewSession()->RestoreTemplate(*params, "/tmp/t.backup");
    EXPECT_FALSE(fake.Ran());
}

// --- backup ----------------------------------------------------------------------------------------

TEST_F(TSessionTest, ABackupIsAGzipDumpThatRebuildsAnEqualDatabase) {
    KV_REQUIRE_PG();
    // Capitals need quoting in SQL, so a step that folds the name to lower case would miss this
    // database.
    const std::string mixed = Firm.Name + "_Mixed";
    Firm.Create();
    // PostgreSQL copies a template only while no other session is connected to it, so this comes
    // before anything connects to the firm's database.
    kvtest::ExecOnCluster("CREATE DATABASE \"" + mixed + "\" TEMPLATE \"" + Firm.Name + "\"");
    // The smallest 32-bit id, quotes inside a name and an 18-digit balance, more digits than a
    // double can hold, would each show a loss in the dump.
    Firm.Sql("insert into \"Customers\" (\"CusID\", \"CusName\", \"CusCode\", \"CusBalance\") "
             "values (-2147483648, 'Ali ''Q''', 'C1', -99999999999999.9999)",
             mixed);
    std::unique_ptr<TTestPGSession> session = NewSession();
    std::shared_ptr<IMiscParams> params = Firm.Params(Firm.Db.Host(), mixed);
    params->AddValue("IgnoreVersion", TValue::From(true));
    ASSERT_TRUE(session->Connect(params));
    kvtest::TempDir folder;
    prmClasses::DebugMode = true;
    const std::string file = session->BackupDB(folder.Path().string());
    prmClasses::DebugMode = false;
    EXPECT_EQ(fs::path(file).parent_path(), folder.Path());
    const std::string base = fs::path(file).filename().string();
    // The 23 characters after the name are a space, 8 digits of date, a space, 6 digits of time
    // and the 7 of ".backup".
    ASSERT_EQ(base.size(), mixed.size() + 23) << base;
    EXPECT_TRUE(base.starts_with(mixed + " ")) << base;
    EXPECT_TRUE(base.ends_with(".backup")) << base;
    EXPECT_NE(PendingLog().find("Backup Complete: "), std::string::npos);

    int status = 0;
    kvtest::RunTool({"gunzip", "-t", file}, "", status);
    EXPECT_EQ(status, 0);
    kvtest::ExecOnCluster("CREATE DATABASE \"" + Firm.Name + "_copy\"");
    const std::string script = kvtest::RunTool({"gunzip", "-c", file}, "", status);
    ASSERT_EQ(status, 0);
    // The unpacked dump is plain SQL, fed to psql as its input. ON_ERROR_STOP makes the first
    // failing statement end the run with a non-zero status.
    kvtest::RunTool({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                     std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name + "_copy"},
                    script, status);
    ASSERT_EQ(status, 0);
    const std::string rows = "select \"CusID\" || '|' || \"CusName\" || '|' || \"CusBalance\" from \"Customers\"";
    EXPECT_EQ(Firm.Sql(rows, Firm.Name + "_copy"), Firm.Sql(rows, mixed));
    // Fixes the actual row, since two equally empty results would satisfy the comparison above.
    EXPECT_EQ(Firm.Sql(rows, mixed), "-2147483648|Ali 'Q'|-99999999999999.9999");
}

TEST_F(TSessionTest, AFailingDumpIsReportedAndLeavesNoFile) {
    KV_REQUIRE_PG();
    Firm.Create();
    std::unique_ptr<TTestPGSession> session = NewSession();
    std::shared_ptr<IMiscParams> params = Firm.Params();
    params->AddValue("IgnoreVersion", TValue::From(true));
    ASSERT_TRUE(session->Connect(params));
    // The open connection stays as it is; only the dump program, which connects for itself, is
    // given the changed port.
    session->DB()->SetPort("1"); // the dump reaches no server
    kvtest::TempDir folder;
    prmClasses::DebugMode = true;
    // The log may hold lines of earlier tests, a "Backup Complete" among them, so only lines added
    // after this count are searched.
    const size_t logged = prmClasses::Log()->PendingLines().size();
    const std::string error =
        kvtest::MessageOf<std::exception>([&] { (void)session->BackupDB(folder.Path().string()); });
    prmClasses::DebugMode = false;
    std::string log;
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    // The smaller of the two counts keeps the start within the list, should it have become shorter
    // meanwhile.
    for (size_t i = std::min(logged, lines.size()); i < lines.size(); ++i)
        log += lines[i] + "\n";
    EXPECT_TRUE(error.starts_with("Cannot back up database \"" + Firm.Name + "\": exit code")) << error;
    // A partly written file must be removed, or it could later be taken for a good backup.
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    EXPECT_EQ(log.find("Backup Complete"), std::string::npos) << log;
    EXPECT_NE(log.find("Backup Failed: "), std::string::npos) << log;
}

TEST(prmSessions, BackupFileNamesStayInTheirFolder) {
    const TDateTime at = rtl::EncodeDateTime(2026, 12, 19, 7, 5, 9, 0);
    // Each part is padded with zeros, so 7:05:09 becomes 070509 and the names of one database sort
    // by time.
    EXPECT_EQ(prmSessions::BackupFileName("Acme", at), "Acme 20261219 070509.backup");
    // The slashes and the leading dot become underscores while the second dot stays, so ../x/y
    // turns into _._x_y and names no other folder.
    EXPECT_EQ(prmSessions::BackupFileName("../x/y", at), "_._x_y 20261219 070509.backup");
}

// --- local database files ------------------------------------------------------------------------

namespace {

// A SQLite session whose scriptor loads the project folder that Project points to; the pointer has
// to be set before Connect.
class TTestSQLiteSession : public TprmSQLiteSession {
public:
    static inline const kvtest::TempDir* Project = nullptr;

protected:
    void DoPrepareScriptor(TprmCustomScriptor& vScriptor) override { vScriptor.EnumFiles(Project->Path().string()); }
};

} // namespace

TEST(prmSessions, AFirebirdSessionCreatesOnlyALocalFile) {
    struct TCase {
        const char* Host;
        const char* Name;
        bool Creates;
    };
    // Two things are needed: a host that is empty or this machine, and a name that looks like a
    // file, by a path, a drive or an extension. So "erp" fails even with an empty host. Here
    // LOCALHOST in capitals counts as local, unlike in the rebuild rule.
    const TCase cases[] = {
        {"", "erp", false},           {"", "/data/erp.fdb", true},          {"localhost", "C:\\erp", true},
        {"LOCALHOST", "erp.fdb", true}, {"127.0.0.1", "d:erp", true},       {"10.0.0.5", "/data/erp.fdb", false},
        {"server", "erp.fdb", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Host) + " " + c.Name);
        EXPECT_EQ(prmSessions::IsLocalFileDatabase(c.Host, c.Name), c.Creates);
    }
}

TEST(prmSessions, ASQLiteSessionCreatesAMissingFileThenChecksIt) {
    prmdbtest::UsePostgreSQLDialect();
    kvtest::TempDir project;
    kvtest::TempDir data;
    prmsessionstest::WriteShopProject(project);
    TTestSQLiteSession::Project = &project;
    const std::string file = data.File("shop.sqlite");
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // A file path is all the bag needs; the file does not exist yet, so Connect has to create it
    // from the project.
    params->AddValue("DBName", TValue::From(file));
    std::unique_ptr<TTestSQLiteSession> session = rtl::New<TTestSQLiteSession>();
    ASSERT_TRUE(session->Connect(params));
    EXPECT_TRUE(session->DB()->Connected());
    int status = 0;
    // Read with the separate sqlite3 program, which proves that the table is in the file itself.
    // The line end stays because RunTool's output is compared as it comes.
    EXPECT_EQ(kvtest::RunTool({"sqlite3", file, "select name from sqlite_master where name = 'Items'"}, "", status),
              "Items\n");
    EXPECT_EQ(session->CountTable("Items"), 0);
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(params)) << "an existing file is checked, not created again";
}
