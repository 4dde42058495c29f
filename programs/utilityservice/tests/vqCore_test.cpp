#include "programs/utilityservice/vqCore.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvWebModules.h"
#include "base/webservices/tests/kvServicesTesting.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;
using vqtest::TCoreFixture;

namespace {

std::string Python(const std::string& Code) {
    return kvtest::RunTool({"/usr/bin/python3", "-c", Code});
}

class vqCoreTest : public TCoreFixture {};

} // namespace

TEST_F(vqCoreTest, FirstStartCreatesTheStoreWithItsRows) {
    kvtest::ServiceLog log;
    TCore& core = Start({{"adminpassword", "first-pass"}});
    EXPECT_EQ(log.Count("Creating database..."), 1u);
    EXPECT_EQ(Query("select count(*) from sqlite_master where type = 'table'"), "9");
    EXPECT_EQ(Query("select count(*) from system"), "6");
    EXPECT_EQ(Query("select value from system where name = 'version'"), "0.7.1");
    EXPECT_EQ(Query("select length(value) from system where name = 'uuid'"), "32");
    EXPECT_EQ(Query("select username || ',' || is_admin from users"), "admin,1");
    EXPECT_TRUE(core.GeneratedAdminPassword().empty());
    // The password is stored salted and slow, never as the plain final hash.
    const std::string stored = Query("select password from users");
    EXPECT_TRUE(stored.starts_with("pbkdf2-sha256$")) << stored;
    TSessionData user;
    EXPECT_TRUE(core.LoginUser("admin", vqCore::HashPasswordClient("first-pass"), user));
    EXPECT_FALSE(core.LoginUser("admin", vqCore::HashPasswordClient("other"), user));
    EXPECT_EQ(Query("select type from pragma_table_info('tasks') where name = 'name'"), "varchar(60)");
}

TEST_F(vqCoreTest, WithoutAnAdminPasswordOneIsMadeAndNoEmptyPasswordSignsIn) {
    TCore& core = Start({});
    const std::string made = core.GeneratedAdminPassword();
    EXPECT_EQ(made.size(), 24u);
    TSessionData user;
    EXPECT_FALSE(core.LoginUser("admin", "", user));
    EXPECT_FALSE(core.LoginUser("admin", vqCore::HashPasswordClient(""), user));
    EXPECT_TRUE(core.LoginUser("admin", vqCore::HashPasswordClient(made), user));
    // The signing secret was made too, readable by its owner alone.
    const fs::path secret = Work() / "data" / "jwt.secret";
    ASSERT_TRUE(fs::exists(secret));
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    Restart();
    EXPECT_TRUE(Core().GeneratedAdminPassword().empty());
    EXPECT_FALSE(Core().GetSessionUser(user.SessionID).UserID.empty()) << "the token outlives a restart";
}

TEST_F(vqCoreTest, AFailedCreationLeavesNoFile) {
    // A folder where the store's journal goes makes the first write fail.
    fs::create_directories(Work() / "data" / "utils.sqlite-journal");
    EXPECT_ANY_THROW(Start({{"adminpassword", "x"}}));
    EXPECT_FALSE(fs::exists(Work() / "data" / "utils.sqlite"));
}

TEST_F(vqCoreTest, UpgradeRebuildsTasksAddsKeysAndNamesAnAdministrator) {
    Start({{"adminpassword", "x"}});
    ASSERT_TRUE(Core().AddUser("bob", "b"));
    ASSERT_TRUE(Core().AddUser("carol", "c"));
    Stop();
    Execute("drop table api_keys");
    Execute("drop table tasks");
    Execute("create table tasks (id char(36), name datetime, kind text)");
    Execute("insert into tasks values ('t1', 'x', 'y')");
    Execute("insert into schedules (id, name, every) values ('s1', 'n', 1)");
    Execute("update users set is_admin = 0");
    Execute("update users set username = 'root' where username = 'admin'");
    kvtest::ServiceLog log;
    Start({{"adminpassword", "x"}});
    EXPECT_EQ(log.Count("Migrating database schema (rebuild tasks/schedules tables)..."), 1u);
    EXPECT_EQ(log.Count("Creating api_keys table..."), 1u);
    EXPECT_EQ(Query("select count(*) from tasks") + Query("select count(*) from schedules"), "00");
    EXPECT_EQ(Query("select type from pragma_table_info('tasks') where name = 'name'"), "varchar(60)");
    EXPECT_EQ(Query("select count(*) from sqlite_master where name = 'api_keys'"), "1");
    // No admin and no user "admin": the oldest user becomes one.
    EXPECT_EQ(Query("select group_concat(username) from users where is_admin = 1"), "root");
}

TEST_F(vqCoreTest, KeysKeptInClearByAnOlderStoreAreHashedAndStillWork) {
    Start({{"adminpassword", "x"}});
    ASSERT_TRUE(Core().AddUser("bob", "b"));
    Stop();
    const std::string oldKey = "vq_" + std::string(64, 'a');
    Execute("insert into api_keys (id, username, api_key, can_delete) values ('k1', 'bob', '" + oldKey + "', 1)");
    Start({{"adminpassword", "x"}});
    EXPECT_EQ(Query("select api_key from api_keys"), vqCore::SHA256Hex(oldKey));
    std::string id;
    std::string owner;
    TKeyPermissions rights;
    ASSERT_TRUE(Core().FindAPIKey(oldKey, id, owner, rights));
    EXPECT_EQ(owner, "bob");
    EXPECT_TRUE(rights.CanDelete);
    Restart();
    EXPECT_EQ(Query("select api_key from api_keys"), vqCore::SHA256Hex(oldKey)) << "hashed once";
}

TEST_F(vqCoreTest, NameRule) {
    const struct {
        const char* Name;
        bool Valid;
    } cases[] = {{"", false},
                 {".", false},
                 {"..", false},
                 {".hidden", false},
                 {"a/b", false},
                 {"c:x", false},
                 {"tab\there", false},
                 {"a\\b", false},
                 {"report 2024.txt", true},
                 {"x.y.z", true},
                 {"\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(vqCore::IsValidName(c.Name), c.Valid);
    }
}

TEST_F(vqCoreTest, UsersAndKeys) {
    TCore& core = Start({{"adminpassword", "x"}});
    EXPECT_TRUE(core.AddUser("bob", "pw"));
    const std::string before = Query("select password from users where username = 'bob'");
    EXPECT_FALSE(core.AddUser("bob", "other"));
    EXPECT_EQ(Query("select password from users where username = 'bob'"), before);
    EXPECT_FALSE(core.SetUserPassword("nobody", "x"));
    EXPECT_FALSE(core.SetUserAdmin("nobody", true));
    EXPECT_TRUE(core.SetUserAdmin("bob", true));
    EXPECT_TRUE(core.IsAdminUserName(" bob "));

    std::string key1;
    std::string key2;
    EXPECT_FALSE(core.CreateAPIKey("nobody", "", {}, key1));
    EXPECT_TRUE(key1.empty());
    ASSERT_TRUE(core.CreateAPIKey("bob", "one", {true, true, false, false}, key1));
    ASSERT_TRUE(core.CreateAPIKey("bob", "two", {}, key2));
    EXPECT_NE(key1, key2);
    EXPECT_EQ(key1.size(), 67u);
    EXPECT_TRUE(key1.starts_with("vq_"));
    // Only the key's hash is stored.
    EXPECT_EQ(Query("select count(*) from api_keys where api_key = '" + key1 + "'"), "0");
    EXPECT_EQ(Query("select count(*) from api_keys where api_key = '" + vqCore::SHA256Hex(key1) + "'"), "1");

    std::string id;
    std::string owner;
    TKeyPermissions rights;
    ASSERT_TRUE(core.FindAPIKey(key1, id, owner, rights));
    EXPECT_EQ(owner, "bob");
    EXPECT_TRUE(rights.IsAPIKey);
    EXPECT_TRUE(rights.CanUpload);
    EXPECT_FALSE(rights.CanDelete);
    EXPECT_FALSE(rights.CanOverwrite);
    const std::string keyID = id;
    EXPECT_FALSE(core.FindAPIKey("", id, owner, rights));

    core.DeleteAPIKey(keyID);
    EXPECT_FALSE(core.FindAPIKey(key1, id, owner, rights));
    core.DeleteUser("bob");
    EXPECT_FALSE(core.UserExists("bob"));
    EXPECT_EQ(Query("select count(*) from api_keys"), "0");
    core.DeleteUser("nobody");
}

TEST_F(vqCoreTest, CoreRefusesOnceTheShutdownBegan) {
    Start({{"adminpassword", "x"}});
    EXPECT_NO_THROW(vqCore::Core());
    vqCore::BeginShutdown();
    try {
        vqCore::Core();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Core is shutdowning");
    }
}

TEST(vqCoreHashes, StepsMatchSHA256OfTheirTexts) {
    EXPECT_EQ(vqCore::HashPasswordClient(""), "");
    EXPECT_EQ(vqCore::HashPasswordMiddle(""), "");
    EXPECT_EQ(vqCore::HashPasswordFinal("u", ""), "");
    EXPECT_EQ(vqCore::HashPassword("u", ""), "");
    const std::string expected =
        Python("import hashlib\n"
               "h=lambda s: hashlib.sha256(s.encode()).hexdigest()\n"
               "c=h('p\xc3\xa4ss-MOLEBRIX-TU'); m=h(c+'-VT-GLIMFORE'); print(c, h('al/'+m+'-VT-GLIMFORE'), end='')");
    const std::string client = vqCore::HashPasswordClient("p\xc3\xa4ss");
    EXPECT_EQ(client + " " + vqCore::HashPassword("al", "p\xc3\xa4ss"), expected);
    // The slow form is standard PBKDF2-HMAC-SHA-256.
    EXPECT_EQ(vqCore::PBKDF2SHA256Hex("pw", "salt", 1000),
              Python("import hashlib; print(hashlib.pbkdf2_hmac('sha256', b'pw', b'salt', 1000).hex(), end='')"));
}

TEST_F(vqCoreTest, SignedTokensAreHS256AndDieWithThePasswordOrTheirTime) {
    TCore& core = Start({{"adminpassword", "x"}, {"jwt.Secret", "s3cret"}});
    ASSERT_TRUE(core.AddUser("bob", "pw"));
    TDateTime now = rtl::EncodeDateTime(2026, 3, 1, 10, 0, 0, 0);
    core.SetClock([&now] { return now; });
    std::string id;
    std::string token;
    ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("pw"), id, token));
    ASSERT_TRUE(kvWebModules::IsJWT(token));
    // The signature checks with a real HS256 peer.
    const std::string verified =
        Python("import hmac,hashlib,base64,sys,json\n"
               "t='" +
               token +
               "'.split('.')\n"
               "sig=base64.b64encode(hmac.new(b's3cret',(t[0]+'.'+t[1]).encode(),hashlib.sha256).digest()).decode()\n"
               "p=json.loads(base64.b64decode(t[1]))\n"
               "print(sig==t[2], list(p.keys()), p['usr'], p['exp']-p['iat'], end='')");
    EXPECT_EQ(verified, "True ['sub', 'usr', 'hsh', 'iat', 'exp'] bob 86400");

    TSessionData user = core.GetSessionUser(token);
    EXPECT_EQ(user.UserID, id);
    EXPECT_EQ(user.UserName, "bob");
    EXPECT_TRUE(user.SessionID.empty());
    EXPECT_TRUE(user.Permissions.CanDelete);
    EXPECT_FALSE(user.Permissions.IsAPIKey);
    // A wrong signature, the end of its day, and a password change end it.
    EXPECT_TRUE(core.GetSessionUser(token + "x").UserID.empty());
    now = now + 1.0 + 1.0 / 86400;
    EXPECT_TRUE(core.GetSessionUser(token).UserID.empty());
    now = now - 1.0;
    EXPECT_FALSE(core.GetSessionUser(token).UserID.empty());
    ASSERT_TRUE(core.SetUserPassword("bob", "new"));
    EXPECT_TRUE(core.GetSessionUser(token).UserID.empty());
}

TEST_F(vqCoreTest, SessionsLiveThirtyIdleMinutes) {
    TCore& core = Start({{"adminpassword", "x"}, {"jwt.Enable", "no"}});
    ASSERT_TRUE(core.AddUser("bob", "pw"));
    TDateTime now = rtl::EncodeDateTime(2026, 3, 1, 10, 0, 0, 0);
    core.SetClock([&now] { return now; });
    TSessionData user;
    ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("pw"), user));
    const std::string first = user.SessionID;
    EXPECT_EQ(first.size(), 36u);
    ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("pw"), user));
    const std::string second = user.SessionID;

    now = rtl::EncodeDateTime(2026, 3, 1, 10, 30, 0, 0);
    EXPECT_EQ(core.GetSessionUser(first).UserName, "bob") << "kept at 10:30, its time renewed";
    now = rtl::EncodeDateTime(2026, 3, 1, 10, 31, 0, 0);
    EXPECT_TRUE(core.GetSessionUser(second).UserID.empty()) << "gone at 10:31";
    EXPECT_EQ(core.GetSessionUser(first).UserName, "bob");
    now = rtl::EncodeDateTime(2026, 3, 1, 11, 2, 0, 0);
    core.CleanupSessions();
    EXPECT_EQ(core.SessionCount(), 0);
    // Sessions are not stored: a restart ends them.
    ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("pw"), user));
    Restart();
    EXPECT_TRUE(Core().GetSessionUser(user.SessionID).UserID.empty());
}

TEST_F(vqCoreTest, AnOlderStoresFastHashIsReplacedAtLogIn) {
    TCore& core = Start({{"adminpassword", "x"}});
    Execute("update users set password = '" + vqCore::HashPassword("admin", "old") + "'");
    TSessionData user;
    ASSERT_TRUE(core.LoginUser("admin", vqCore::HashPasswordClient("old"), user));
    EXPECT_TRUE(Query("select password from users").starts_with("pbkdf2-sha256$"));
    EXPECT_TRUE(core.LoginUser("admin", vqCore::HashPasswordClient("old"), user));
    EXPECT_FALSE(core.GetSessionUser(user.SessionID).UserID.empty());
}

TEST_F(vqCoreTest, ThreeHundredWrongPasswordsInARowCheckFiveAndWaitForTheLock) {
    TCore& core = Start({{"adminpassword", "right"}});
    double now = 5000;
    core.LoginThrottle().SetClock([&now] { return now; });
    const TLoginAttempt wrong{"admin", vqCore::HashPasswordClient("wrong"), "198.51.100.4"};
    int refused = 0;
    int locked = 0;
    TSessionData user;
    Integer retryAfter = 0;
    for (int i = 0; i < 300; ++i) {
        const TLoginOutcome outcome = core.LoginUser(wrong, user, retryAfter);
        refused += outcome == loRefused;
        locked += outcome == loLocked;
        now += 0.01;
    }
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(locked, 295);
    EXPECT_GT(retryAfter, 0);
    EXPECT_LE(retryAfter, 30);
    const TLoginAttempt right{"admin", vqCore::HashPasswordClient("right"), "198.51.100.4"};
    EXPECT_EQ(core.LoginUser(right, user, retryAfter), loLocked) << "the lock holds for the right password too";
    EXPECT_TRUE(user.SessionID.empty());
    EXPECT_FALSE(core.LoginUser("admin", vqCore::HashPasswordClient("right"), user)) << "from any address";
    now += 31;
    EXPECT_EQ(core.LoginUser(right, user, retryAfter), loSignedIn);
    EXPECT_FALSE(user.SessionID.empty());
    // The next failure starts from nothing for the name.
    EXPECT_EQ(core.LoginUser(wrong, user, retryAfter), loRefused);
}

TEST_F(vqCoreTest, TheLockIsConfigured) {
    TCore& core = Start({{"adminpassword", "right"}, {"login.MaxFailures", "2"}, {"login.LockSeconds", "7"}});
    TSessionData user;
    Integer retryAfter = 0;
    const TLoginAttempt wrong{"admin", vqCore::HashPasswordClient("wrong"), ""};
    EXPECT_EQ(core.LoginUser(wrong, user, retryAfter), loRefused);
    EXPECT_EQ(core.LoginUser(wrong, user, retryAfter), loRefused);
    EXPECT_EQ(core.LoginUser(wrong, user, retryAfter), loLocked);
    EXPECT_EQ(retryAfter, 7);
}

namespace {

// CPU seconds this thread has used: the cost of work, whatever else runs.
double ThreadCPUSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

TEST_F(vqCoreTest, AnUnknownNameCostsTheSameSlowHashAsAKnownOne) {
    TCore& core = Start({{"adminpassword", "x"}});
    core.PasswordRounds = 40000;
    ASSERT_TRUE(core.AddUser("bob", "pw"));
    TSessionData user;
    Integer retryAfter = 0;
    const auto cost = [&](const std::string& Name) {
        const double start = ThreadCPUSeconds();
        EXPECT_EQ(core.LoginUser({Name, vqCore::HashPasswordClient("wrong"), ""}, user, retryAfter), loRefused);
        return ThreadCPUSeconds() - start;
    };
    double known = 1e9;
    double unknown = 1e9;
    for (int i = 0; i < 3; ++i) {
        known = std::min(known, cost("bob"));
        unknown = std::min(unknown, cost("nobody" + std::to_string(i)));
    }
    // Without the hash an unknown name costs one store look-up, a small
    // fraction of the 40000 rounds.
    EXPECT_GT(unknown, known * 0.5) << "known " << known << " s, unknown " << unknown << " s";
}

TEST_F(vqCoreTest, ItsFoldersArePrivateAndTheStoreTooEvenWhenItWasNot) {
    Start({{"adminpassword", "x"}});
    const fs::perms folder = fs::perms::owner_all;
    const fs::perms file = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(Work() / "data").permissions() & fs::perms::all, folder);
    EXPECT_EQ(fs::status(Work() / "files").permissions() & fs::perms::all, folder);
    EXPECT_EQ(fs::status(Store()).permissions() & fs::perms::all, file);
    // An older store left readable by all is closed at the next start.
    fs::permissions(Store(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    Restart();
    EXPECT_EQ(fs::status(Store()).permissions() & fs::perms::all, file);
}

TEST(vqTimerThread, CallsAtOnceAndStopsAtOnce) {
    std::mutex lock;
    std::condition_variable called;
    int calls = 0;
    auto timer = std::make_unique<TTimerThread>(3600000, [&] {
        const std::lock_guard guard(lock);
        ++calls;
        called.notify_all();
    });
    timer->Start();
    {
        std::unique_lock guard(lock);
        called.wait(guard, [&] { return calls > 0; });
    }
    // An hour's wait ends at once when the thread is freed.
    timer.reset();
    EXPECT_EQ(calls, 1);
}
