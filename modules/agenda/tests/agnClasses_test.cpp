// The agenda agent, registered by the library, on a firm database of the test
// PostgreSQL with the agenda schema: its class and registrations, its life
// with the log-in, the channel it listens on, and the task reminder at log-in
// and on the notifications that the database raises, delivered by the
// session's pump on the main thread, in the client's own language store.
#include "modules/agenda/agnClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The client's language store, copied, in the language named while it lives.
struct TAgnShippedLanguage {
    explicit TAgnShippedLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TAgnShippedLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

// The texts of the notifications queued since the last call, oldest first.
std::vector<std::string> TakeNotifications() {
    std::vector<std::string> texts;
    while (std::unique_ptr<TNotificationItem> item = prmEngines::Notifications()->Pop())
        texts.push_back(item->Text());
    return texts;
}

// The administrator (the firm's first user) logs in; his tasks are written by
// a second connection as another program would.
class TagnAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        AdminID =
            Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + std::string(vqetest::sAdminName) + "'");
        Exec(*Admin, "insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\") values (1, 'جديدة', false), "
                     "(2, 'منجزة', true), (3, 'معلقة', null)");
        (void)TakeNotifications();
    }
    void TearDown() override {
        prmEngines::Core()->Sessions()->Clear();
        (void)TakeNotifications();
    }
    // A session of the core's list, logged in as the administrator.
    TvqeSession* LogIn() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        auto* session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        EXPECT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        return session;
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // A task of the user; its id.
    std::string AddTask(const std::string& vUser, const std::string& vID = "default") {
        return Sql("insert into \"Tasks\" (\"TskID\", \"TskUser\", \"TskCaption\") values (" + vID + ", " + vUser +
                   ", 'مراجعة العقد') returning \"TskID\"");
    }
    void AddState(const std::string& vTask, int vState) {
        Exec(*Admin, "insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (" + vTask + ", " +
                         std::to_string(vState) + ", 'ملاحظة')");
    }
    void Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        ASSERT_EQ(status, 0) << out;
    }
    // Runs the event loop until Done holds or five seconds passed.
    static bool Pump(const std::function<bool()>& Done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Done() && std::chrono::steady_clock::now() < end) {
            Application()->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Done();
    }
    // Runs the event loop for a quarter of a second.
    static void PumpAWhile() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < end) {
            Application()->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static std::string ListeningChannels(TvqeSession& vSession) {
        return Scalar(*vSession.DB(), "select coalesce(string_agg(c, ','), '') from pg_listening_channels() c");
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::string AdminID;
};

TEST(agnClasses, TheLibraryRegistersTheAgentAndTheContactsDescriptorClassOnce) {
    const TvqeAgentClass* agentClass = vqeSessions::AgentClasses().Find("TagnAgent");
    ASSERT_NE(agentClass, nullptr);
    EXPECT_EQ(agentClass->Priority, 15);
    EXPECT_EQ(TagnAgent::Priority(), 15);
    EXPECT_EQ(agentClass->ClassGuid(), "agnAgent");
    TSeedItems seeds;
    TagnAgent::InitSeeds(&seeds);
    EXPECT_EQ(seeds.Count(), 0) << "the agenda adds no seed of its own";

    int contacts = 0;
    for (Integer i = 0; i < vqeDscGuids().Count(); ++i)
        if (vqeDscGuids().Items(i).Guid == "Contacts") ++contacts;
    EXPECT_EQ(contacts, 1);
    const TvqeDscGuidItem* item = vqeDscGuids().Find("contacts");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind, dckElement);
    EXPECT_EQ(item->Feature, 0);
    EXPECT_EQ(agnAgent(), nullptr) << "no session, no agent";
}

TEST_F(TagnAgentTest, TheAgentOpensWithTheLogInListensOnAgendaAndGoesWithTheLogOut) {
    EXPECT_EQ(agnAgent(), nullptr) << "before log-in";
    TvqeSession* session = LogIn();
    ASSERT_TRUE(session->Connected());
    TagnAgent* agent = session->Agents().Find<TagnAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agnAgent(), agent);
    EXPECT_EQ(agent->ClassName(), "TagnAgent");
    EXPECT_EQ(ListeningChannels(*session), "agenda");
    ASSERT_NE(session->DB()->Dispatchers().Find("agenda"), nullptr);
    EXPECT_EQ(agent->TaskID(), 0) << "no open task: nothing announced";
    EXPECT_TRUE(TakeNotifications().empty());

    // A second agenda agent of the same session cannot take the channel's name.
    EXPECT_ANY_THROW((void)rtl::New<TagnAgent>(session));
    EXPECT_EQ(agnAgent(), agent) << "the open one stays";

    session->Agents().Clear();
    EXPECT_EQ(agnAgent(), nullptr);
    EXPECT_EQ(ListeningChannels(*session), "") << "the connection stopped listening";
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(agnAgent(), nullptr) << "after log-out";

    TvqeSession* again = LogIn();
    ASSERT_NE(again->Agents().Find<TagnAgent>(), nullptr);
    EXPECT_EQ(agnAgent(), again->Agents().Find<TagnAgent>());
    ASSERT_TRUE(again->Disconnect());
    EXPECT_EQ(agnAgent(), nullptr);
}

// At log-in the user is told once how many open tasks he has, in his language.
TEST_F(TagnAgentTest, ALogInWithThreeOpenTasksGivesOneNotificationWithTheirCount) {
    const std::string open = AddTask(AdminID, "9007199254740993");
    const std::string stateless = AddTask(AdminID);
    const std::string pending = AddTask(AdminID);
    const std::string done = AddTask(AdminID);
    AddState(open, 1);
    AddState(pending, 3);
    AddState(done, 1);
    AddState(done, 2);
    (void)AddTask("424242");
    (void)stateless;
    struct TLanguageCase {
        const char* Language;
        const char* Text;
    };
    const TLanguageCase cases[] = {
        {"Arabic", "لديك [3] مهمة مفتوحة"},
        {"English", "You have [3] open tasks"},
    };
    for (const TLanguageCase& c : cases) {
        SCOPED_TRACE(c.Language);
        const TAgnShippedLanguage language(c.Language);
        TvqeSession* session = LogIn();
        TagnAgent* agent = session->Agents().Find<TagnAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(TakeNotifications(), std::vector<std::string>{c.Text});
        EXPECT_EQ(std::to_string(agent->TaskID()), open) << "the highest open task, past 32 bits";
        ASSERT_TRUE(session->Disconnect());
        prmEngines::Core()->Sessions()->Clear();
    }
}

// Notifications on "agenda" re-run the reminder on the main thread: one
// without a new task shows nothing; a task with a higher id shows the new
// count; finishing the highest task, then assigning none, shows nothing.
TEST_F(TagnAgentTest, ANotifyShowsTheCountOnlyWhenAHigherTaskIsTheUsers) {
    const TAgnShippedLanguage language("Arabic");
    for (int i = 0; i < 3; ++i)
        (void)AddTask(AdminID);
    TvqeSession* session = LogIn();
    TagnAgent* agent = session->Agents().Find<TagnAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(TakeNotifications(), std::vector<std::string>{"لديك [3] مهمة مفتوحة"});
    EXPECT_EQ(agent->TaskID(), 3);

    // The channel's deliveries, seen from a second handler registered after the agent's.
    std::vector<std::thread::id> threads;
    session->DB()->Dispatchers().RegisterDispatcher(
        "watch", "agenda", [&](const std::string&, intptr_t, bool&) { threads.push_back(std::this_thread::get_id()); });

    Psql("notify agenda, 'anything'");
    ASSERT_TRUE(Pump([&] { return threads.size() == 1; }));
    EXPECT_TRUE(TakeNotifications().empty()) << "no task above the announced one";

    Psql("insert into \"Tasks\" (\"TskUser\", \"TskCaption\") values (" + AdminID + ", 'مهمة جديدة')");
    EXPECT_TRUE(TakeNotifications().empty()) << "nothing before the pump delivers";
    ASSERT_TRUE(Pump([&] { return threads.size() == 2; }));
    EXPECT_EQ(TakeNotifications(), std::vector<std::string>{"لديك [4] مهمة مفتوحة"});
    EXPECT_EQ(agent->TaskID(), 4);
    for (const std::thread::id& thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id()) << "delivered on the main thread";

    Psql("insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (4, 2, 'تم')");
    ASSERT_TRUE(Pump([&] { return threads.size() == 3; }));
    EXPECT_TRUE(TakeNotifications().empty()) << "the highest task finished: the maximum only falls";
    Psql("insert into \"Tasks\" (\"TskUser\", \"TskCaption\") values (424242, 'لغيره')");
    ASSERT_TRUE(Pump([&] { return threads.size() == 4; }));
    PumpAWhile();
    EXPECT_TRUE(TakeNotifications().empty()) << "another user's task";
    EXPECT_EQ(agent->TaskID(), 4);
    session->DB()->Dispatchers().UnregisterDispatcher("watch");
    ASSERT_TRUE(session->Disconnect());
}

} // namespace
