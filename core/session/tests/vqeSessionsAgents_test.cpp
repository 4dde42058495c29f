// The session's agents, the data round, the user's shortcuts and favourites,
// the notification pump and the reconnect on a firm database of the test
// PostgreSQL.
#include "core/session/vqeSessions.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// One log shared by the agents below and read by the tests. The agents append as they are called,
// so the order of entries is what gets checked. SetUp empties it, and a test clears it again when
// only the next phase should count.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Puts a comma before an item only once the text is non-empty: {"open early", "open late"} gives
// "open early,open late", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& vItems) {
    std::string text;
    for (const std::string& item : vItems)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// Kept in lower case because the tests send NOTIFY with the name unquoted, and PostgreSQL folds
// unquoted names to lower case.
constexpr const char* cChannel = "erp_agent_test";

// Priority 20: opened second, closed first.
class TLateAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TLateAgent"; }
    static Integer Priority() { return 20; }
    // Leaves a trace in the event log besides the two seeds, so a second pass over the same class
    // would show as a second "seeds late".
    static void InitSeeds(TSeedItems* vSeeds) {
        TSeedItem::Create<TProcSeed>(vSeeds, "LateReport", TExecuteProc{});
        TSeedItem::Create<TProcSeed>(vSeeds, "LateJournal", TExecuteProc{});
        Events().push_back("seeds late");
    }
    void DoCreateNotifications() override { Events().push_back("notifications late"); }
    void DoOpen(TvqeSession*) override { Events().push_back("open late"); }
    void DoOptionsUpdated() override { Events().push_back("options late"); }
    void DoClose(TvqeSession*) override { Events().push_back("close late"); }
    void DoEnumDataRounders(TvqeDataRounderClassList& vList) override {
        vList.Add({"LateRounder", [](TkvcSQLTransaction&, TkvcSQLTransaction& Target, IMiscParams& Params) {
                       // Throws before the insert, so a failing round leaves no journal row of its
                       // own. Otherwise the row is written through Target and stays invisible to
                       // other connections until the caller commits.
                       if (prmSessions::ParamBool(Params, "Fail")) throw EprmException("the late rounder failed");
                       std::unique_ptr<TkvcSQLCommand> command = Target.CreateCommand(
                           "insert into \"Journals\" (\"JurName\") values ('rounded late')");
                       (void)command->Execute(false);
                   }});
    }
};

// Priority 10: listens on its channel while open.
class TEarlyAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TEarlyAgent"; }
    static Integer Priority() { return 10; }
    static void InitSeeds(TSeedItems* vSeeds) { TSeedItem::Create<TProcSeed>(vSeeds, "EarlyCard", TExecuteProc{}); }
    // The handler captures this, so the registration must not outlive the agent. DoClose takes it
    // back under the same key, "early".
    void DoOpen(TvqeSession* vSession) override {
        Events().push_back("open early");
        vSession->DB()->Dispatchers().RegisterDispatcher(
            "early", cChannel, [this](const std::string& Message, intptr_t, bool&) {
                Messages.push_back(Message);
                // Sticky: one message delivered on another thread leaves the flag false for good,
                // whatever arrives later.
                OnMainThread = OnMainThread && std::this_thread::get_id() == MainThread;
            });
    }
    void DoClose(TvqeSession* vSession) override {
        Events().push_back("close early");
        // The close may meet a session without a database; there is then no dispatcher list to
        // leave.
        if (vSession->DB() != nullptr) vSession->DB()->Dispatchers().UnregisterDispatcher("early");
    }
    void DoReconnect() override { ++Reconnects; }
    void DoEnumDataRounders(TvqeDataRounderClassList& vList) override {
        // Does no work. Its name still has to turn up in the round's log, ahead of LateRounder.
        vList.Add({"EarlyRounder", [](TkvcSQLTransaction&, TkvcSQLTransaction&, IMiscParams&) {}});
    }

    // Static because SetUp stores the test's thread before any agent object exists.
    static inline std::thread::id MainThread;
    std::vector<std::string> Messages;
    bool OnMainThread = true;
    Integer Reconnects = 0;
};

// Notes each carry-over into a new round's database: the two databases and
// the round's name among the scriptor's parameters.
class TRoundingAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TRoundingAgent"; }
    void DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) override {
        // The inherited carry-over runs first; the event and the marker row follow only if it did
        // not throw.
        TvqeAgent::DoDBCustomRound(vSource, vTarget, vParams);
        Events().push_back("round " + DatabaseOf(vSource) + " > " + DatabaseOf(vTarget) + " " +
                           prmSessions::ParamText(vParams, "Template"));
        std::unique_ptr<TkvcSQLCommand> command =
            vTarget.CreateCommand("insert into \"Journals\" (\"JurName\") values ('carried over')");
        (void)command->Execute(false);
    }

private:
    // Asks the server which database the transaction is in, so that a swapped source and target
    // would show up in the event text. Gives an empty string if no row comes back.
    static std::string DatabaseOf(TkvcSQLTransaction& vTransaction) {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand("select current_database()");
        return command->Execute(true) ? kvFields::ReadAsString(command->Fields()->Items(0)) : std::string();
    }
};

// Answers every question with Answer and counts them.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // Returns at once without waiting for a user, which lets the reconnect question be answered
    // inside the event loop. The default mrYes accepts the reconnect; a test sets mrNo to give it
    // up.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Asked.push_back(Msg);
        return Answer;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}

    Integer Answer = mrYes;
    std::vector<std::string> Asked;
};

class TvqeAgentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        TEarlyAgent::MainThread = std::this_thread::get_id();
        // The list of agent classes is shared by the whole process. Without clearing it, classes
        // registered by an earlier test would open in this one's sessions.
        vqeSessions::AgentClasses().Clear();
        Events().clear();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
    }
    // Runs also when an ASSERT has left the test early, so the process-wide hook, class list and
    // message boxer are reset here even where a test does part of this itself.
    void TearDown() override {
        // Sessions left in the core go before their database does.
        prmEngines::Core()->Sessions()->Clear();
        kvcSQL::ReconnectProc = nullptr;
        vqeSessions::AgentClasses().Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    }
    std::shared_ptr<IMiscParams> Params() const { return vqetest::AdministratorParams(Firm); }
    // Reads over the fixture's own connection, not the session's, so it sees only what has been
    // committed and keeps working when the session's backend is terminated.
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    // Runs the statement in a separate psql process, so a notification comes from a foreign
    // connection. The ASSERT only leaves this helper: the test is marked failed, but its body goes
    // on after the call.
    void Psql(const std::string& SQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", SQL},
                            status);
        ASSERT_EQ(status, 0) << out;
    }
    // Runs the event loop until Done holds or five seconds passed.
    static bool Pump(const std::function<bool()>& Done) {
        // The steady clock keeps the limit at five seconds even if the system time is changed
        // meanwhile.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Done() && std::chrono::steady_clock::now() < end) {
            Application()->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asks once more after the loop, so a condition met by the last ProcessMessages counts
        // even though the deadline has passed.
        return Done();
    }

    // Declared before Admin on purpose: members are destroyed in reverse order, so the connection
    // goes before the database object it was made from.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
};

TEST_F(TvqeAgentsTest, AgentsOpenByPriorityAndCloseInReverse) {
    // Registered in the opposite order to the priorities, so opening in registration order would
    // fail the checks below.
    RegisterAgents<TLateAgent>("TLateAgent");
    RegisterAgents<TEarlyAgent>("TEarlyAgent");
    // Remembers the length of the log so that the refused second registration must add a line of
    // its own.
    const size_t logFrom = prmClasses::Log()->PendingLines().size();
    RegisterAgents<TLateAgent>("TLateAgent");
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    ASSERT_GT(lines.size(), logFrom);
    EXPECT_NE(lines.back().find("TLateAgent is registered already"), std::string::npos) << lines.back();
    EXPECT_EQ(vqeSessions::AgentClasses().Count(), 2);

    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params()));
    ASSERT_EQ(session->Agents().Count(), 2);
    EXPECT_EQ(session->Agents().Items(0)->ClassName(), "TEarlyAgent");
    EXPECT_EQ(session->Agents().Items(1)->ClassName(), "TLateAgent");
    EXPECT_EQ(session->Agents().Find<TLateAgent>(), session->Agents().Items(1));
    EXPECT_EQ(session->Agents().Items(0)->Session(), session.get());
    // Only TLateAgent records notifications and options, hence one entry of each. Its
    // notifications come before its own open, but after the open of the agent with the lower
    // priority.
    EXPECT_EQ(Joined(Events()), "open early,notifications late,open late,options late");
    EXPECT_NE(prmSQL::SQLRecent().GetAsString().find("[10]TEarlyAgent  [20]TLateAgent"), std::string::npos);

    Events().clear();
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(Joined(Events()), "close late,close early");
    EXPECT_EQ(session->Agents().Count(), 0);
}

TEST_F(TvqeAgentsTest, SeedsAreMadeOncePerClassAndStampedWithTheClassGuid) {
    RegisterAgents<TLateAgent>("TLateAgent");
    RegisterAgents<TEarlyAgent>("TEarlyAgent");
    TSeedItems seeds;
    vqeSessions::AgentClasses().InitSeeds(&seeds);
    vqeSessions::AgentClasses().InitSeeds(&seeds);
    // One seed from TEarlyAgent and two from TLateAgent make three; the second InitSeeds call must
    // add none. They stand in priority order, and the module name is the class name without its
    // leading T.
    ASSERT_EQ(seeds.Count(), 3);
    EXPECT_EQ(seeds.Items(0)->Name(), "EarlyCard");
    EXPECT_EQ(seeds.Items(0)->ModuleName(), "EarlyAgent");
    EXPECT_EQ(seeds.Items(1)->Name(), "LateReport");
    EXPECT_EQ(seeds.Items(2)->ModuleName(), "LateAgent");
    EXPECT_EQ(Joined(Events()), "seeds late");
}

TEST_F(TvqeAgentsTest, AnAgentThatFailsToOpenRefusesTheLogInAndClosesTheOthers) {
    struct TFailing : public TvqeAgent {
        using TvqeAgent::TvqeAgent;
        // Priority 30 places the failing agent after TEarlyAgent, so one agent is already open
        // when the exception comes and has to be closed again.
        static Integer Priority() { return 30; }
        void DoOpen(TvqeSession*) override { throw EprmException("the agent cannot open"); }
    };
    RegisterAgents<TEarlyAgent>("TEarlyAgent");
    RegisterAgents<TFailing>("TFailing");
    auto session = rtl::New<TvqeSession>();
    EXPECT_THROW((void)session->Connect(Params()), Exception);
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(session->Agents().Count(), 0);
    EXPECT_EQ(Joined(Events()), "open early,close early");
    EXPECT_EQ(Sql("select count(*) from \"Sessions\" where \"SesOutDate\" is null"), "0") << "the log-in is logged out";
}

TEST_F(TvqeAgentsTest, TheDataRoundLogsInAsRoundingAndAlwaysLogsOut) {
    RegisterAgents<TLateAgent>("TLateAgent");
    RegisterAgents<TEarlyAgent>("TEarlyAgent");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params()));
    struct TCase {
        bool Fail;
        const char* Journals;
    };
    // The expected counts are cumulative, as both cases share one database. The first round
    // commits one journal row; the second fails and is rolled back, so the count stays at 1.
    const TCase cases[] = {{false, "1"}, {true, "1"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fail);
        std::unique_ptr<TprmPGConnection> source = Firm.Connect();
        std::unique_ptr<TprmPGConnection> target = Firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> sourceTr = source->CreateTransaction();
        std::unique_ptr<TkvcSQLTransaction> targetTr = target->CreateTransaction();
        targetTr->Start();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Fail", TValue::From(c.Fail));
        const size_t logFrom = prmClasses::Log()->PendingLines().size();
        if (c.Fail)
            EXPECT_THROW(session->DoDBDataRound(*sourceTr, *targetTr, *params), Exception);
        else
            session->DoDBDataRound(*sourceTr, *targetTr, *params);
        const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
        std::vector<std::string> rounding(lines.begin() + static_cast<long>(logFrom), lines.end());
        // Keeps only the round's own lines among those logged since logFrom. Both rounders are
        // expected in either case, so LateRounder is logged even when it throws.
        std::erase_if(rounding, [](const std::string& Line) { return Line.find("Rounding") == std::string::npos; });
        EXPECT_EQ(Joined(rounding), "[EarlyRounder] .........> Rounding,[LateRounder] .........> Rounding");
        {
            // Has to ask through the target transaction and before it ends: the log-in row is not
            // yet committed, and a rollback would remove it. The query still works after the
            // failure because the rounder threw in C++, not through an SQL error that would abort
            // the transaction.
            std::unique_ptr<TkvcSQLCommand> loggedOut = targetTr->CreateCommand(
                "select count(*) from \"Sessions\" where \"SesNote\" = 'Rounding Data' and \"SesOutDate\" is null");
            ASSERT_TRUE(loggedOut->Execute(true));
            EXPECT_EQ(kvFields::ReadAsString(loggedOut->Fields()->Items(0)), "0") << "logged out also after a failure";
        }
        if (c.Fail)
            targetTr->Rollback();
        else
            targetTr->Commit();
        EXPECT_EQ(Sql("select count(*) from \"Journals\" where \"JurName\" = 'rounded late'"), c.Journals);
    }
    EXPECT_EQ(Sql("select count(*) from \"Sessions\" where \"SesNote\" = 'Rounding Data' and \"SesOutDate\" is not null"),
              "1")
        << "the committed round was logged in and out; the failed one rolled back with its target";
}

TEST_F(TvqeAgentsTest, ARoundIntoANewDatabaseEndsWithTheAgentsCarryOver) {
    RegisterAgents<TRoundingAgent>("TRoundingAgent");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params()));
    Events().clear();
    const std::string round = Firm.Name + "_round";
    std::shared_ptr<IMiscParams> params = session->DBParams();
    // The round takes the new database's name from this parameter. For a firm named f the event
    // reads "round f > f_round f_round", the last word showing that the parameter also reached the
    // agent.
    params->GetParam("Template")->SetAsString(round);
    session->RoundDB(*params);
    EXPECT_EQ(Joined(Events()), "round " + Firm.Name + " > " + round + " " + round);
    std::unique_ptr<TprmPGConnection> rounded = Firm.Connect(round);
    EXPECT_EQ(vqetest::Scalar(*rounded, "select count(*) from \"Journals\" where \"JurName\" = 'carried over'"), "1");
    EXPECT_EQ(Sql("select count(*) from \"Journals\" where \"JurName\" = 'carried over'"), "0")
        << "the source database is only read";
}

TEST_F(TvqeAgentsTest, ShortcutsAndFavouritesAreKeptPerUserAcrossLogIns) {
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params()));
    EXPECT_NE(session->Capsules()->Find("Recents"), nullptr);
    EXPECT_NE(session->Capsules()->Find("Favorites"), nullptr);
    session->ShortCuts().SetShortCut("Main", 0x4046);
    // The ID is 2^53 + 1, the first whole number a double cannot hold; passing through one would
    // turn it into 9007199254740992. The Arabic caption checks that non-ASCII text survives the
    // trip as well.
    TprmFavoriteItem* favourite = session->Favorites()->RegisterItem("Main", "فاتورة مبيعات الفرع الرئيسي", "{\"ID\":9007199254740993}");
    // Copied before the log-out, so the later comparison does not rely on the first session's
    // favourite still existing.
    const std::string guid = favourite->Guid();
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'Favorites'"), "1");
    EXPECT_NE(Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Profile' and \"RegName\" = 'ShortCuts'")
                  .find("Main"),
              std::string::npos);

    // A new session object shares no members with the first, so what it shows must come from what
    // was stored.
    auto again = rtl::New<TvqeSession>();
    ASSERT_TRUE(again->Connect(Params()));
    EXPECT_EQ(again->ShortCuts().GetShortCut("Main"), 0x4046);
    ASSERT_EQ(again->Favorites()->Count(), 1);
    EXPECT_EQ(again->Favorites()->Items(0)->Guid(), guid);
    EXPECT_EQ(again->Favorites()->Items(0)->Caption(), "فاتورة مبيعات الفرع الرئيسي");
    EXPECT_EQ(again->Favorites()->Items(0)->Data(), "{\"ID\":9007199254740993}");
}

TEST_F(TvqeAgentsTest, ANotifyReachesTheAgentOnTheMainThreadAndAgainAfterAReconnect) {
    RegisterAgents<TEarlyAgent>("TEarlyAgent");
    vqeSessions::InstallReconnectProc();
    auto boxer = std::make_shared<TAnsweringBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // The reconnect finds its session among the core's.
    TprmSessions* sessions = prmEngines::Core()->Sessions();
    // Add gives the index at which the session can be fetched back. The raw pointer is for use
    // only until the session is removed from the list at the end.
    auto* session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
    ASSERT_TRUE(session->Connect(Params()));
    EXPECT_TRUE(session->NotificationsActive());
    auto* agent = session->Agents().Find<TEarlyAgent>();
    ASSERT_NE(agent, nullptr);

    Psql(std::string("notify ") + cChannel + ", 'first'");
    ASSERT_TRUE(Pump([&] { return agent->Messages.size() == 1; }));
    EXPECT_EQ(agent->Messages[0], "first");
    EXPECT_TRUE(agent->OnMainThread);

    const std::string sesID = std::to_string(session->GetLoginUser()->SessionID);
    const std::string pid = Scalar(*session->DB(), "select pg_backend_pid()");
    // Ends the session's backend from the other connection, so the session meets a connection lost
    // without its doing.
    ASSERT_EQ(Sql("select pg_terminate_backend(" + pid + ")"), "t");
    // Waits for the agent's own call instead of the question, since the question comes before the
    // connection is back.
    ASSERT_TRUE(Pump([&] { return agent->Reconnects == 1; }));
    EXPECT_EQ(boxer->Asked.size(), 1u);
    EXPECT_NE(Scalar(*session->DB(), "select pg_backend_pid()"), pid);
    // A setting made with SET lives in one backend. The new backend can know the old session ID
    // only if the reconnect set it again, without a fresh log-in under another ID.
    EXPECT_EQ(Scalar(*session->DB(), "select current_setting('globals.SesID')"), sesID);

    Psql(std::string("notify ") + cChannel + ", 'second'");
    // LISTEN also ends with its backend, so the second message arrives only if the channel is
    // listened to again on the new connection.
    ASSERT_TRUE(Pump([&] { return agent->Messages.size() == 2; }));
    EXPECT_EQ(agent->Messages[1], "second");

    ASSERT_TRUE(session->Disconnect());
    EXPECT_FALSE(session->NotificationsActive());
    sessions->Remove(session);
    kvcSQL::ReconnectProc = nullptr;
}

TEST_F(TvqeAgentsTest, GivingUpTheReconnectDropsTheMessageBoxerAndEndsTheLoop) {
    RegisterAgents<TEarlyAgent>("TEarlyAgent");
    vqeSessions::InstallReconnectProc();
    auto boxer = std::make_shared<TAnsweringBoxer>();
    boxer->Answer = mrNo;
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params()));
    const std::string pid = Scalar(*session->DB(), "select pg_backend_pid()");
    ASSERT_EQ(Sql("select pg_terminate_backend(" + pid + ")"), "t");
    ASSERT_TRUE(Pump([&] { return !boxer->Asked.empty(); }));
    EXPECT_EQ(boxer->Asked[0], vqeSessions::sReconnectQuestion);
    // The message box has let go of the boxer, but the test's own shared pointer keeps it alive,
    // so Asked can still be read.
    EXPECT_EQ(prmClasses::MsgBox()->MsgBoxer(), nullptr);
    EXPECT_TRUE(Application()->Terminated());
    kvcSQL::ReconnectProc = nullptr;
}

} // namespace
