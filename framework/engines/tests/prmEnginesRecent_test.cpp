/*
 * Checks the list of recent connections: how an entry is added or moved to the front, how it is
 * shown, saved and read back, and how it becomes a menu seed. Entries come in through MakeRecent,
 * Recent or TprmRecentItem::Create and land in one list that prmEngines owns, so each test ends
 * with prmEngines::Finalize. Saving enciphers passwords with a key file found through
 * XDG_CONFIG_HOME, which the fixture points at a temporary folder before an entry is made. Reading
 * the text back therefore needs the same folder.
 */
#include "framework/engines/prmEngines.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// Masks off the file type, so a plain file of mode 0100600 gives 0600. A path that cannot be read
// gives 0, which makes a check for 0600 fail on a missing file.
mode_t Mode(const std::string& vPath) {
    struct stat info {};
    return ::stat(vPath.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class prmEnginesRecent : public ::testing::Test {
protected:
    void TearDown() override { prmEngines::Finalize(); }
    // The user's own key lives in his configuration folder: a temporary one.
    kvtest::TempDir Dir;
    // Declared after Dir because its value is built from Dir. Members go in reverse order, so the
    // folder still exists while this one is being destroyed.
    kvtest::ScopedEnvironment Config{"XDG_CONFIG_HOME", Dir.File("config")};
    // Leaves the host empty and derives the login name from the user, for example "anna-login".
    // The pointer returned is the list's own entry, not a copy.
    static TprmRecentItem* Make(const std::string& Data, const std::string& Port, const std::string& User,
                                const std::string& Pass) {
        return prmEngines::RecentItems()->MakeRecent(Data, "", Port, User, Pass, User + "-login", "", false, false,
                                                     false, false);
    }
};

TEST_F(prmEnginesRecent, ReconnectingPromotesTheEntryWithTheNewCredentials) {
    TprmRecentItems* list = prmEngines::RecentItems();
    TprmRecentItem* first = Make("firm1", "5432", "anna", "a-pass");
    first->SetCaption("Main");
    first->SetNote("head office");
    Make("firm2", "5432", "anna", "a-pass");
    // The newest entry goes to the front, so firm1 is now at 1.
    ASSERT_EQ(list->Items(0)->Data(), "firm2");

    // Database, host and port decide whether it is the same connection: letter case of the
    // database and the user do not count. The same object is returned, so pointers held elsewhere
    // stay good.
    EXPECT_EQ(Make("FIRM1", "5432", "omar", "o-pass"), first);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0), first);
    EXPECT_EQ(first->User(), "omar");
    EXPECT_EQ(first->Pass(), "o-pass");
    EXPECT_EQ(first->LoginUser(), "omar-login");
    EXPECT_EQ(first->Data(), "firm1"); // the entry's own identity and caption stay
    EXPECT_EQ(first->DisplayCaption(), "Main [firm1]");
    EXPECT_EQ(first->Note(), "head office");

    // Another port is another connection, so this one is added although the database name is
    // known. An empty host is shown as localhost.
    Make("firm1", "5433", "omar", "o-pass");
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Items(0)->DisplayName(), "firm1@localhost:5433");
}

TEST_F(prmEnginesRecent, DisplayTexts) {
    // Create puts the entry into the shared list by itself, which the next line checks by pointer.
    TprmRecentItem* item = TprmRecentItem::Create("firm1", "", "5432", "u", "p", "l", "", false, false, false, false);
    EXPECT_EQ(prmEngines::RecentItems()->Items(0), item);
    EXPECT_EQ(item->DisplayName(), "firm1@localhost:5432");
    EXPECT_EQ(item->DisplayCaption(), "firm1");
    item->SetCaption("Main");
    EXPECT_EQ(item->DisplayCaption(), "Main [firm1]");
    struct TCase {
        const char* Host;
        bool Local;
    };
    for (const TCase& c : {TCase{"", true}, TCase{"LocalHost", true}, TCase{"127.0.0.1", true},
                           TCase{"db.example", false}, TCase{"127.0.0.2", false}}) {
        SCOPED_TRACE(c.Host);
        item->SetHost(c.Host);
        EXPECT_EQ(item->IsLocal(), c.Local);
    }
    item->SetHost("db.example");
    EXPECT_EQ(item->DisplayName(), "firm1@db.example:5432");
}

TEST_F(prmEnginesRecent, ConnectionParametersBothWays) {
    TprmRecentItems* list = prmEngines::RecentItems();
    list->Recent(prmClasses::MakeParams("DBHost=h\r\nDBPort=1\r\n"));
    EXPECT_EQ(list->Count(), 0); // no database name
    list->Recent(prmClasses::MakeParams("DBName=firm1\r\nDBHost=h\r\nDBPort=1\r\nDBUserName=u\r\nDBPassword=p\r\n"
                                        "UserName=admin\r\nNote=n\r\nUseSSL=True\r\nSimpleConnection=True\r\n"
                                        "IgnoreVersion=True\r\nDBService=True\r\n"));
    ASSERT_EQ(list->Count(), 1);
    const TprmRecentItem* item = list->Items(0);
    EXPECT_EQ(item->LoginUser(), "admin");
    EXPECT_EQ(item->Note(), "n");
    EXPECT_TRUE(item->UseSSL());
    EXPECT_TRUE(item->IgnoreVersion());
    // This flag is not taken over from the parameters, although they set it to True.
    EXPECT_FALSE(item->DBService());
    // The way back covers what is needed to connect: the login user, the note and IgnoreVersion
    // are left out, and flags are written as lower-case "true".
    EXPECT_EQ(item->CreateParams()->GetText(), "DBName=firm1\r\nDBHost=h\r\nDBPort=1\r\nDBUserName=u\r\n"
                                               "DBPassword=p\r\nUseSSL=true\r\nSimpleConnection=true\r\n");
}

// The text form is what gets kept between runs: its passwords are enciphered.
TEST_F(prmEnginesRecent, TheTextFormKeepsPasswordsEnciphered) {
    TprmRecentItems* list = prmEngines::RecentItems();
    Make("firm1", "5432", "anna", "Pa$$word-1");
    Make("firm2", "5432", "omar", "");
    const std::string text = list->GetAsString();
    EXPECT_EQ(text.find("Pa$$word-1"), std::string::npos);
    EXPECT_NE(text.find(std::string(prmClasses::prmEncryptHeader)), std::string::npos);
    EXPECT_NE(text.find("Data = 'firm1';"), std::string::npos);

    // A list of its own, so reading the text does not touch the shared one.
    TprmRecentItems back;
    back.SetAsString(text);
    ASSERT_EQ(back.Count(), 2);
    // The order survives the round trip: firm2 was made last and stays in front. Its empty
    // password must come back empty, not as an error.
    EXPECT_EQ(back.Items(0)->Data(), "firm2");
    EXPECT_EQ(back.Items(0)->Pass(), "");
    EXPECT_EQ(back.Items(1)->Pass(), "Pa$$word-1");
    EXPECT_EQ(back.Items(1)->User(), "anna");

    // A list kept by an older run with its password in the clear still reads.
    TprmRecentItems old;
    old.SetAsString("TprmRecentItems {\n  Objects = {\n    TprmRecentItem {\n      Data = 'firm9';\n"
                    "      Pass = 'plain';\n    }\n  }\n}\n");
    ASSERT_EQ(old.Count(), 1);
    EXPECT_EQ(old.Items(0)->Pass(), "plain");
    // A password read in the clear is enciphered the next time the list is written.
    EXPECT_EQ(old.GetAsString().find("plain"), std::string::npos);

    // One kept in the older cipher form reads too, and is kept in the new one.
    TBytesStream password(TBytes{'o', 'l', 'd', '-', '1'});
    // The header in front of the text tells the setter how to read what follows, so this value is
    // deciphered on the way in and Pass gives plain text.
    old.Items(0)->SetStoredPass(std::string(prmClasses::prmLegacyEncryptHeader) + prmClasses::prmTextEncrypt(password));
    EXPECT_EQ(old.Items(0)->Pass(), "old-1");
    EXPECT_TRUE(old.Items(0)->StoredPass().starts_with(prmClasses::prmEncryptHeader));
    // Equal passwords are kept as different texts.
    EXPECT_NE(old.Items(0)->StoredPass(), old.Items(0)->StoredPass());
}

// The passwords are kept under the user's own key, made once, owner-only:
// not under the text cipher's key that every copy of the program ships.
TEST_F(prmEnginesRecent, StoredPasswordsNeedTheUsersOwnKey) {
    TprmRecentItem* item = Make("firm1", "5432", "anna", "كلمة-سر-1");
    // This has to come before the checks of the file: enciphering a password needs the key, so the
    // file exists from here on.
    const std::string stored = item->StoredPass();
    const std::string keyFile = prmEngines::LocalSecretKeyFile();
    EXPECT_EQ(keyFile, Dir.File("config") + "/Velqor/local.key");
    EXPECT_EQ(Mode(keyFile), 0600u);
    EXPECT_EQ(Mode(Dir.File("config") + "/Velqor"), 0700u);
    ASSERT_TRUE(stored.starts_with(prmClasses::prmEncryptHeader));
    EXPECT_THROW(prmClasses::prmTextDecrypt(stored), ECipherException) << "the shipped key does not open it";
    EXPECT_EQ(prmClasses::prmTextDecrypt(stored, prmEngines::LocalSecretKey()), "كلمة-سر-1");
    // Reads the first word of the key file, to check its length, that it does not turn up in a
    // stored password, and that a second password does not replace it.
    const std::string digits = [&] {
        std::ifstream file(keyFile);
        std::string text;
        file >> text;
        return text;
    }();
    EXPECT_EQ(digits.size(), 32u);
    Make("firm2", "5432", "omar", "o");
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->StoredPass().find(digits), std::string::npos);
    {
        std::ifstream file(keyFile);
        std::string again;
        file >> again;
        EXPECT_EQ(again, digits) << "made once";
    }

    // Another user's key (another configuration folder) opens nothing: the
    // entry is read without its password.
    const std::string text = prmEngines::RecentItems()->GetAsString();
    // The text was taken just before, under the first key. Pointing the variable elsewhere changes
    // which key is used from the next call on.
    kvtest::ScopedEnvironment other{"XDG_CONFIG_HOME", Dir.File("other")};
    TprmRecentItems back;
    back.SetAsString(text);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(1)->Data(), "firm1");
    EXPECT_EQ(back.Items(1)->User(), "anna");
    EXPECT_EQ(back.Items(1)->Pass(), "");

    // A key file others may read is refused, and the password is then not kept at all.
    other.Restore();
    ::chmod(keyFile.c_str(), 0644);
    EXPECT_THROW(prmEngines::LocalSecretKey(), EprmException);
    // A refused key does not make saving fail: the stored form is empty, so the rest of the entry
    // can still be written.
    EXPECT_EQ(item->StoredPass(), "");
    EXPECT_EQ(prmEngines::RecentItems()->GetAsString().find("كلمة-سر-1"), std::string::npos);
}

TEST_F(prmEnginesRecent, EveryChangeOfTheListRunsOnChange) {
    TprmRecentItems* list = prmEngines::RecentItems();
    int changes = 0;
    list->OnChange = [&] { ++changes; };
    Make("firm1", "5432", "anna", "a");
    EXPECT_EQ(changes, 1) << "a new entry";
    Make("firm2", "5432", "anna", "a");
    // Promoting an entry counts once, like adding one: firm1, firm2 and this make 3.
    Make("FIRM1", "5432", "omar", "o");
    EXPECT_EQ(changes, 3) << "a promoted one";
    list->Recent(prmClasses::MakeParams({"DBHost"}, {TValue::From(std::string("h"))}));
    EXPECT_EQ(changes, 3) << "no database, no change";
    list->Changed();
    EXPECT_EQ(changes, 4);
}

TEST_F(prmEnginesRecent, RecentSeedsRunTheConnectSeedAndEndSilently) {
    TprmRecentItems* list = prmEngines::RecentItems();
    // Made first, so after the next line it sits at index 1, the one the checks below ask for.
    Make("firm2", "5432", "anna", "p");
    Make("firm1", "5432", "anna", "p");
    TSeedListItems* seeds = prmEngines::SeedList();
    TSeedItem::Create<TSubMenuSeed>(seeds, "Recents");
    // No index is negative, so -1 shows that the handler has not run.
    Integer given = -1;
    TSeedItem::Create<TProcSeed>(seeds, "Login", [&](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
        given = P->GetParam("Recent")->GetAsInteger();
    });
    list->RegisterSeeds("Recents", seeds);
    // Seeds are named "_Recent" plus the index in the list.
    TSeedItem* second = seeds->Find("_Recent1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Caption(), "firm2@localhost:5432");
    EXPECT_EQ(second->Parent(), "Recents");
    EXPECT_EQ(second->Options(), (TSeedOptions{doStayOnClose, doClone}));
    EXPECT_EQ(second->IconName(), "");

    EXPECT_NO_THROW(second->Execute()); // no connect seed: nothing
    EXPECT_EQ(given, -1);
    // Given in another letter case than the seed's name "Login", and still found.
    list->SetConnectSeed("login");
    // EAbort is thrown after the connect seed has run: the handler has received index 1 in its
    // "Recent" parameter.
    EXPECT_THROW(second->Execute(), EAbort);
    EXPECT_EQ(given, 1);

    TSeedItems copies;
    TSeedItem* copy = second->CreateNew(&copies);
    // A copy must keep the index, or it would connect to a different entry than the one it was
    // copied from.
    EXPECT_EQ(static_cast<TRecentSeed*>(copy)->ItemIndex(), 1);
}

} // namespace
