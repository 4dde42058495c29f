/*
 * Follows a session with Google Test from construction through connecting, reloading and
 * disconnecting to its release, first alone and then under the core that owns sessions. A session
 * subclass and a listener on the shared seed list write into one event log, so a test can compare
 * the order of hooks and listener calls in a single sequence. The fixture registers three seeds
 * and the listener before each test; afterwards it finalizes the engine and checks that no test
 * session is left alive. Tests clear the log right before the step they measure.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <mutex>

namespace {

// What the sessions and listeners of a test did, in order.
std::vector<std::string>& Events() {
    // One log for the whole process, so entries of an earlier test would still be here if SetUp
    // did not clear it.
    static std::vector<std::string> events;
    return events;
}

void Note(const std::string& Event) {
    Events().push_back(Event);
}

// A session whose hooks record themselves. Its seeds are those whose names
// begin with its own prefix, a member the base constructor cannot see yet.
class TTestSession : public TprmSession {
public:
    std::string ClassName() const override { return "TTestSession"; }

    // What DoConnect, DoLogin and DoDisconnect answer; DoConnect raises with Raise.
    bool ConnectAnswer = true;
    // Wins over ConnectAnswer, because DoConnect throws before it gets to its return.
    bool RaiseOnConnect = false;
    bool LoginAnswer = true;
    bool DisconnectAnswer = true;

    // Live objects of this class: the constructor adds one and the destructor takes one off.
    // TearDown expects 0, so a session that is not freed fails the test that made it.
    static inline Integer Alive = 0;
    TTestSession() { ++Alive; }
    // The disconnect has to happen here, while the overrides can still be reached. Once this body
    // has ended, virtual calls go to the base class and DoDisconnect and DoDisconnected would be
    // missing from the events.
    ~TTestSession() override {
        // A derived session ends its own connection (see TprmSession).
        if (Connected()) (void)Disconnect();
        --Alive;
    }

protected:
    // Of the seeds made in SetUp, AllowedA and AllowedStay pass and Hidden does not, which is
    // where the count of 2 in the expected events comes from.
    void DoAllowSeed(TSeedItem* vSeed, bool& vAllow) override { vAllow = vSeed->Name().starts_with(FPrefix); }
    bool DoConnect(const std::shared_ptr<IMiscParams>&) override {
        Note("DoConnect");
        if (RaiseOnConnect) throw EprmException("no server");
        return ConnectAnswer;
    }
    bool DoDisconnect() override {
        Note("DoDisconnect");
        return DisconnectAnswer;
    }
    void DoDisconnected() override { Note("DoDisconnected"); }
    // Writes the count at the moment of the call, so "DoLoadCapsules 2" also proves that the
    // capsules are filled before the hook runs.
    void DoLoadCapsules() override { Note("DoLoadCapsules " + std::to_string(Capsules()->Count())); }
    void DoReload() override { Note("DoReload"); }
    bool DoLogin() override {
        Note("DoLogin");
        return LoginAnswer;
    }

private:
    std::string FPrefix = "Allowed";
};

// A seed-list listener that records the actions and may refuse a close.
class TRecordingListener : public ISeed {
public:
    bool RefuseClose = false;
    void DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>&, bool& vResult) override {
        // The index is the enum value, so the order of the names has to follow TSeedsAction.
        static const char* const names[] = {"open", "close", "refresh", "execute"};
        Note(std::string("listener ") + names[vAction]);
        // Only a close can be refused. For other actions the result stays as it came in.
        if (vAction == saClose && RefuseClose) vResult = false;
    }
};

// A log sink that keeps the lines it is given.
class TLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    // Returns a copy made under the lock, so the caller can walk the lines while another thread
    // goes on adding some.
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(FLock);
        return FLines;
    }
    bool Has(const std::string& Text) const {
        // Searches the copy and takes no lock of its own; std::mutex is not recursive, so holding
        // it while calling Lines would deadlock.
        const std::vector<std::string> lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& Line) { return Line.find(Text) != std::string::npos; });
    }

private:
    void Add(const std::string& S) {
        std::lock_guard<std::mutex> lock(FLock);
        FLines.push_back(S);
    }
    // Mutable because Lines is const and still has to lock it.
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

std::shared_ptr<IMiscParams> ConnectionParams(const std::string& Password = "pw") {
    // Names and values are two lists matched by position, so an entry added to one needs its
    // partner at the same place in the other. DBUserName is the database account, postgres, while
    // UserName is the person logging in, admin.
    return prmClasses::MakeParams({"DBName", "DBHost", "DBPort", "DBUserName", "DBPassword", "UserName"},
                                  {TValue::From(std::string("firm1")), TValue::From(std::string("")),
                                   TValue::From(std::string("5432")), TValue::From(std::string("postgres")),
                                   TValue::From(Password), TValue::From(std::string("admin"))});
}

class prmEnginesSession : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        // The seeds must be registered before a test makes its session, because the session copies
        // the permitted ones into its capsules as soon as it is built.
        TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "AllowedA");
        TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "Hidden");
        TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "AllowedStay")->SetOptions({doStayOnClose});
        Listener = std::make_shared<TRecordingListener>();
        prmEngines::SeedList()->AddNotify(Listener);
        // AddNotify has just told the listener a refresh; this drops it, so tests begin with an
        // empty log.
        Events().clear();
    }
    void TearDown() override {
        // Frees the sessions held by the core. Those a test kept in locals went with its body, so
        // the count of live sessions must now be 0.
        prmEngines::Finalize();
        EXPECT_EQ(TTestSession::Alive, 0);
    }
    static std::unique_ptr<TTestSession> NewSession() { return rtl::New<TTestSession>(); }
    std::shared_ptr<TRecordingListener> Listener;
};

// A virtual call from a base constructor would not reach TTestSession, so the recorded hook shows
// that rtl::New loads the capsules after construction is complete. The capsules are copies, not
// the seeds of the shared list, and two sessions do not share a guid.
TEST_F(prmEnginesSession, DerivedHooksRunOnceTheObjectIsBuilt) {
    const auto session = NewSession();
    EXPECT_EQ(Events(), std::vector<std::string>{"DoLoadCapsules 2"});
    ASSERT_EQ(session->Capsules()->Count(), 2);
    EXPECT_EQ(session->Capsules()->Items(0)->Name(), "AllowedA");
    EXPECT_NE(session->Capsules()->Items(0), prmEngines::SeedList()->Find("AllowedA")); // a copy
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(session->Guid().size(), 32u);
    EXPECT_NE(NewSession()->Guid(), session->Guid());
}

// The capsules of a new session are closed, which leaves AllowedA inactive, while AllowedStay is
// active through doStayOnClose. Connecting opens them and disconnecting closes them again.
TEST_F(prmEnginesSession, CapsulesStayClosedUntilConnected) {
    const auto session = NewSession();
    TSeedItem* plain = session->Capsules()->Find("AllowedA");
    TSeedItem* stay = session->Capsules()->Find("AllowedStay");
    EXPECT_TRUE(session->Capsules()->Closed());
    EXPECT_FALSE(plain->Active());
    EXPECT_TRUE(stay->Active());
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    EXPECT_FALSE(session->Capsules()->Closed());
    // Looked up again because Connect loads the capsules anew, so the pointer taken before it may
    // no longer be valid.
    EXPECT_TRUE(session->Capsules()->Find("AllowedA")->Active());
    ASSERT_TRUE(session->Disconnect());
    EXPECT_TRUE(session->Capsules()->Closed());
    EXPECT_FALSE(session->Capsules()->Find("AllowedA")->Active());
}

// Listeners hear open as the last step, when the capsules are loaded and DoReload is done. On the
// way down they are asked first, while they can still refuse, and DoDisconnected comes last, after
// the connection has ended.
TEST_F(prmEnginesSession, ConnectDisconnectAndReloadInOrder) {
    const auto session = NewSession();
    Events().clear();
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    EXPECT_EQ(Events(), (std::vector<std::string>{"DoConnect", "DoLoadCapsules 2", "DoReload", "listener open"}));

    // Connecting again disconnects first.
    Events().clear();
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    EXPECT_EQ(Events(), (std::vector<std::string>{"listener close", "DoDisconnect", "DoDisconnected", "DoConnect",
                                                  "DoLoadCapsules 2", "DoReload", "listener open"}));

    Events().clear();
    session->Reload();
    EXPECT_EQ(Events(), (std::vector<std::string>{"DoLoadCapsules 2", "DoReload", "listener open"}));

    Events().clear();
    ASSERT_TRUE(session->Disconnect());
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(Events(), (std::vector<std::string>{"listener close", "DoDisconnect", "DoDisconnected"}));

    Events().clear();
    EXPECT_TRUE(session->Disconnect()); // not connected: no hook
    EXPECT_TRUE(Events().empty());
}

TEST_F(prmEnginesSession, ConnectAndReloadWriteTheirTickLines) {
    const auto lines = std::make_shared<TLines>();
    prmClasses::Log()->SetLogger(lines);
    prmClasses::DebugMode = true;
    const auto session = NewSession();
    // Kept in a variable and checked later: a failed ASSERT here would leave the test with
    // DebugMode still on.
    const bool connected = session->Connect(ConnectionParams("Very$ecret1"));
    // DebugMode is global, so it is switched off before anything can end the test early.
    prmClasses::DebugMode = false;
    EXPECT_TRUE(connected);
    // The lines reach the sink with a delay, so pending work is pumped until the Connect line is
    // there. It is the later of the two, so the Reload line has arrived by then as well.
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return lines->Has("] Connect"); }, 20000));
    prmClasses::Log()->SetLogger(nullptr);
    const std::vector<std::string> all = lines->Lines();
    const auto reload =
        std::find_if(all.begin(), all.end(), [](const std::string& L) { return L.ends_with("] Reload"); });
    const auto connect =
        std::find_if(all.begin(), all.end(), [](const std::string& L) { return L.ends_with("] Connect"); });
    ASSERT_NE(reload, all.end());
    ASSERT_NE(connect, all.end());
    // Both iterators point into the same vector, so comparing them compares the positions of the
    // lines.
    EXPECT_LT(reload, connect); // the reload is timed inside the connect
    EXPECT_TRUE(reload->starts_with("["));
    // The password reached the recent list, but no line of the log.
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Pass(), "Very$ecret1");
    EXPECT_FALSE(lines->Has("Very$ecret1"));
    // The form in which the recent list stores the password must stay out of the log too.
    EXPECT_FALSE(lines->Has(prmEngines::RecentItems()->Items(0)->StoredPass()));
}

// Listeners are asked before the session's own hook. A refusal ends Disconnect at that point, so
// the connection and the open capsules stay as they were.
TEST_F(prmEnginesSession, RefusedCloseKeepsTheSessionConnected) {
    const auto session = NewSession();
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    Listener->RefuseClose = true;
    Events().clear();
    EXPECT_FALSE(session->Disconnect());
    EXPECT_TRUE(session->Connected());
    EXPECT_FALSE(session->Capsules()->Closed());
    EXPECT_EQ(Events(), std::vector<std::string>{"listener close"}); // no DoDisconnect

    // Connecting again stops at the refused disconnect, still connected.
    Events().clear();
    // True reports the connection that is still there, not a new one: DoConnect does not appear in
    // the events.
    EXPECT_TRUE(session->Connect(ConnectionParams()));
    EXPECT_EQ(Events(), std::vector<std::string>{"listener close"});
    // The session's destructor disconnects at the end of the test; with the refusal still set,
    // that would fail as well.
    Listener->RefuseClose = false;
}

// Here the listener agrees and the refusal comes one step later, from DoDisconnect. The outcome
// for the connection is the same: Disconnect answers false and the session stays connected.
TEST_F(prmEnginesSession, RefusedDoDisconnectKeepsTheSessionConnected) {
    const auto session = NewSession();
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    session->DisconnectAnswer = false;
    EXPECT_FALSE(session->Disconnect());
    EXPECT_TRUE(session->Connected());
    session->DisconnectAnswer = true;
}

// The exception passes through Connect to the caller and skips what follows DoConnect: no capsule
// load, no listener call and no entry in the recent list. The tick opened for timing has to be
// closed on this path too, or TickCount would stay above 0.
TEST_F(prmEnginesSession, RaisingConnectLeavesItDisconnectedWithoutReload) {
    const auto session = NewSession();
    session->RaiseOnConnect = true;
    Events().clear();
    EXPECT_THROW((void)session->Connect(ConnectionParams()), EprmException);
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(Events(), std::vector<std::string>{"DoConnect"});
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 0);
    EXPECT_EQ(prmClasses::Log()->TickCount(), 0); // the connect tick ended
}

// An answer of false is handled differently from an exception: Connect goes on to load the
// capsules and call DoReload, and listeners then hear close because the list remains closed. The
// recent list takes successful connections, so it stays empty.
TEST_F(prmEnginesSession, FailedConnectStillReloads) {
    const auto session = NewSession();
    session->ConnectAnswer = false;
    Events().clear();
    EXPECT_FALSE(session->Connect(ConnectionParams()));
    EXPECT_EQ(Events(), (std::vector<std::string>{"DoConnect", "DoLoadCapsules 2", "DoReload", "listener close"}));
    EXPECT_TRUE(session->Capsules()->Closed());
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 0);

    // The base session never connects.
    auto base = rtl::New<TprmSession>();
    EXPECT_FALSE(base->Connect(ConnectionParams()));
    EXPECT_FALSE(base->Login());
}

TEST_F(prmEnginesSession, ConnectionsJoinTheRecentOnesUnlessFromTheCommandLine) {
    const auto session = NewSession();
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    ASSERT_EQ(prmEngines::RecentItems()->Count(), 1);
    // The display name is put together as database, host and port, in the form name@host:port.
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->DisplayName(), "firm1@localhost:5432");
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->LoginUser(), "admin");
    ASSERT_TRUE(session->Disconnect());

    prmEngines::RecentItems()->Clear();
    // With a ConnectionString among the command line parameters, a successful connect no longer
    // adds to the recent list.
    prmEngines::CMDParams()->Add("ConnectionString=eyJ9");
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 0);
    // A null bag is accepted. The session is still connected from the call before, so this one
    // goes through a disconnect first.
    ASSERT_TRUE(session->Connect(nullptr));
}

// Add takes a factory, builds the session with it and returns its index, here 0 and then 1. The
// guid is upper-cased for the lookup, so Find must not depend on the letter case the session
// stores. An unknown guid gives null.
TEST_F(prmEnginesSession, SessionListFindsByGuid) {
    TprmSessions* sessions = prmEngines::Core()->Sessions();
    EXPECT_EQ(sessions->Add(prmEngines::SessionClass<TTestSession>()), 0);
    EXPECT_EQ(sessions->Add(prmEngines::SessionClass<TTestSession>()), 1);
    TprmSession* second = sessions->Items(1);
    EXPECT_EQ(sessions->Find(rtl::UpperCase(second->Guid())), second);
    EXPECT_EQ(sessions->Find(""), nullptr);
    EXPECT_EQ(sessions->Find("nothing"), nullptr);
}

TEST_F(prmEnginesSession, FreedSessionsAreDisconnected) {
    TprmSessions* sessions = prmEngines::Core()->Sessions();
    sessions->Add(prmEngines::SessionClass<TTestSession>());
    ASSERT_TRUE(sessions->Items(0)->Connect(ConnectionParams()));
    Events().clear();
    prmEngines::Finalize();
    // No "listener close" here, unlike after a direct Disconnect: when the engine is taken down,
    // the session's hooks still run but the listener is no longer told.
    EXPECT_EQ(Events(), (std::vector<std::string>{"DoDisconnect", "DoDisconnected"}));
}

TEST_F(prmEnginesSession, PrivilegesAndFavoritesOfTheSession) {
    class TPrivilegedSession : public TprmSession {
    protected:
        void DoEnumPrivileges(TCustomPrivileges* vItems) override { vItems->CreateItems({"Export", "Print"}); }
    };
    auto session = rtl::New<TPrivilegedSession>();
    EXPECT_EQ(session->EnumPrivilege()->Count(), 2);
    // Both ways must lead to one object, and that object points back to the session it belongs to.
    EXPECT_EQ(session->Favorites(), session->GetFavorites());
    EXPECT_EQ(session->Favorites()->Session(), session.get());
}

// --- the core's side

TEST_F(prmEnginesSession, AppRunRunsTheMainSeedWithTheSession) {
    // Filled in by the main seed's callback and compared afterwards with the application's
    // session.
    TObject* given = nullptr;
    TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "Login",
                                 [&](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                                     given = P->GetParam("Session")->GetAsObject();
                                     // The object travels in the typed slot: the same bag as text names no object.
                                     EXPECT_EQ(prmClasses::MakeParams(P->GetText())->GetParam("Session")->GetAsObject(),
                                               nullptr);
                                 })
        ->SetOptions({doMain});
    EXPECT_EQ(prmEngines::prmSession(), nullptr);
    // Builds a session with the factory, keeps it in the core's list and runs the doMain seed with
    // it. The session is therefore reachable through prmSession() after AppRun has returned 1.
    EXPECT_EQ(prmEngines::AppRun(prmEngines::SessionClass<TTestSession>()), 1);
    ASSERT_NE(prmEngines::prmSession(), nullptr);
    EXPECT_EQ(given, prmEngines::prmSession());
    EXPECT_EQ(prmEngines::Core()->Sessions()->Count(), 1);
}

TEST_F(prmEnginesSession, ASeedRunWithoutASessionGetsTheApplicationsOne) {
    EXPECT_EQ(prmEngines::AppRun(prmEngines::SessionClass<TTestSession>()), 1);
    TObject* given = nullptr;
    TSeedItem* seed = TSeedItem::Create<TProcSeed>(
        prmEngines::SeedList(), "Report",
        [&](TSeedItem*, const std::shared_ptr<IMiscParams>& P) { given = P->GetParam("Session")->GetAsObject(); });
    // This bag names no session, so the seed puts in the application's one before the callback
    // runs.
    EXPECT_TRUE(seed->Execute(prmClasses::MakeParams("")));
    EXPECT_EQ(given, prmEngines::prmSession());
    // A session the caller names stays.
    auto other = prmClasses::MakeParams("");
    // Used for its address alone. The bag refers to this local object, so the seed has to run
    // while it is in scope.
    TTestSession own;
    other->GetParam("Session")->SetAsObject(&own);
    EXPECT_TRUE(seed->Execute(other));
    EXPECT_EQ(given, &own);
}

// Without a doMain seed there is nothing to run, but this does not count as a failure: AppRun
// answers 1 as usual.
TEST_F(prmEnginesSession, AppRunWithoutAMainSeedStillKeepsTheSession) {
    EXPECT_EQ(prmEngines::AppRun(prmEngines::SessionClass<TTestSession>()), 1);
    EXPECT_NE(prmEngines::prmSession(), nullptr);
}

// The session already exists when the main seed raises. AppRun has to take it out and free it
// before the exception goes on; the checks come before TearDown, so Finalize cannot be what
// cleaned up.
TEST_F(prmEnginesSession, AppRunFreesTheSessionWhenRunRaises) {
    TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "Login", [](TSeedItem*, const std::shared_ptr<IMiscParams>&) {
        throw EprmException("no window");
    })->SetOptions({doMain});
    EXPECT_THROW(prmEngines::AppRun(prmEngines::SessionClass<TTestSession>()), EprmException);
    EXPECT_EQ(prmEngines::prmSession(), nullptr);
    EXPECT_EQ(TTestSession::Alive, 0);
}

TEST_F(prmEnginesSession, CloseLeavesTheCoresSessions) {
    ASSERT_EQ(prmEngines::AppRun(prmEngines::SessionClass<TTestSession>()), 1);
    TprmSession* session = prmEngines::prmSession();
    ASSERT_TRUE(session->Connect(ConnectionParams()));
    Events().clear();
    // Disconnects, then leaves the core's list, which frees the session. The local pointer is
    // dangling from here on, so the checks below ask the core and the counter instead.
    session->Close();
    EXPECT_EQ(Events(), (std::vector<std::string>{"listener close", "DoDisconnect", "DoDisconnected"}));
    EXPECT_EQ(prmEngines::Core()->Sessions()->Count(), 0);
    EXPECT_EQ(prmEngines::prmSession(), nullptr);
    EXPECT_EQ(TTestSession::Alive, 0);
}

// Login comes before connect, and a refusal at either step frees the session and returns null.
// With login refused, DoConnect is not called at all. Until Init has supplied a factory,
// CreateSession returns null without building anything.
TEST_F(prmEnginesSession, CreateSessionKeepsOnlyASessionThatLoggedInAndConnected) {
    TFrameheart* core = prmEngines::Core();
    EXPECT_EQ(core->CreateSession(ConnectionParams()), nullptr); // no class

    struct TCase {
        const char* Title;
        bool Login;
        bool Connect;
        bool Created;
        std::vector<std::string> Hooks;
    };
    const TCase cases[] = {
        {"login refused", false, true, false, {"DoLogin"}},
        {"connect refused", true, false, false, {"DoLogin", "DoConnect"}},
        {"both", true, true, true, {"DoLogin", "DoConnect"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // The case is captured by copy, because the core keeps the factory and calls it later,
        // inside CreateSession.
        core->Init([c] {
            auto session = rtl::New<TTestSession>();
            session->LoginAnswer = c.Login;
            session->ConnectAnswer = c.Connect;
            return std::unique_ptr<TprmSession>(std::move(session));
        });
        Events().clear();
        TprmSession* made = core->CreateSession("firm1", "postgres", "pw", "localhost");
        EXPECT_EQ(made != nullptr, c.Created);
        std::vector<std::string> hooks;
        // The log also holds capsule loads, reloads and listener calls, which vary with how far
        // the connect got. Only the two hooks under test are kept for the comparison.
        std::copy_if(Events().begin(), Events().end(), std::back_inserter(hooks),
                     [](const std::string& E) { return E == "DoLogin" || E == "DoConnect"; });
        EXPECT_EQ(hooks, c.Hooks);
        EXPECT_EQ(TTestSession::Alive, c.Created ? 1 : 0);
        EXPECT_EQ(core->Sessions()->Count(), c.Created ? 1 : 0);
        // Frees the session that was kept, so the next case starts again from no live session and
        // an empty list.
        if (made) made->Close();
    }

    core->Init([] {
        auto session = rtl::New<TTestSession>();
        session->RaiseOnConnect = true;
        return std::unique_ptr<TprmSession>(std::move(session));
    });
    // An exception in DoConnect passes through CreateSession, but the half-made session must be
    // freed and must not appear in the list.
    EXPECT_THROW(core->CreateSession(ConnectionParams()), EprmException);
    EXPECT_EQ(TTestSession::Alive, 0);
    EXPECT_EQ(core->Sessions()->Count(), 0);
}

} // namespace

TEST_F(prmEnginesSession, LogosComeFromBase64PngText) {
    // One flat colour and unequal sides are enough to recognise the picture. PNG is lossless, so
    // the exact colour can be expected back; after JPEG it could differ slightly.
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200));
    TPicture picture;
    picture.Assign(image);
    const std::string png = prmClasses::prmBase64Encode(picture.SaveToBytes("PNG"));
    const std::string jpeg = prmClasses::prmBase64Encode(picture.SaveToBytes("JPEG"));

    const auto session = NewSession();
    EXPECT_EQ(session->AppLogo(), nullptr);
    session->UpdateAppLogo(png);
    ASSERT_NE(session->AppLogo(), nullptr);
    EXPECT_EQ(session->AppLogo()->Width(), 6);
    EXPECT_EQ(session->AppLogo()->Image().pixelColor(2, 2), QColor(10, 120, 200));
    // The two logos are kept apart: setting the application's leaves the user's unset.
    EXPECT_EQ(session->UserLogo(), nullptr);

    session->UpdateUserLogo(png);
    TPicture* before = session->UserLogo();
    ASSERT_NE(before, nullptr);
    session->UpdateUserLogo("");  // keeps the logo it has
    EXPECT_EQ(session->UserLogo(), before);

    // The texts fail for different reasons: the first decodes but is no picture, the second cannot
    // be decoded, and the third is a readable picture in a format that is not accepted.
    struct Case {
        const char* What;
        std::string Text;
    } bad[] = {{"not Base64 of a picture", prmClasses::prmBase64EncodeText("hello")},
               {"not Base64 at all", "%%%%"},
               {"a JPEG, not a PNG", jpeg}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.What);
        // A good logo is set first in each pass, so the null below shows that bad text removes it.
        // Without this line the null left by the previous case would satisfy the check.
        session->UpdateAppLogo(png);
        EXPECT_NO_THROW(session->UpdateAppLogo(c.Text));
        EXPECT_EQ(session->AppLogo(), nullptr);
    }
}
