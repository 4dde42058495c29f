// The till's profiles in their text form, the names and privileges, the
// password digest, the till's local settings and its Firebird database (the
// embedded engine, read back by isql-fb), and the offers.

#include "modules/pos/vqposSyncClasses.h"

#include "base/db/kvcSQL.h"
#include "base/db/tests/firebird/kvcFBTesting.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/os/osSettings.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvcFBServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>

namespace {

// Writes a text value under the till's key of the current user's store.
void WriteTillValue(const std::string& Name, const std::string& Value) {
    // The key is created when it is missing. Callers hold a ScopedUserFolders first, so the value
    // goes to the test's own store. A failed ASSERT leaves only this function, not the calling
    // test.
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(TcregOptions::Key, true));
    registry.WriteString(Name, Value);
}

std::string Md5OfUtf16(const std::string& Text) {
    // The peer: iconv and md5sum over the UTF-16LE bytes.
    int status = 0;
    // The text is passed as the script's $0 and not pasted into it, so spaces and quotes arrive
    // unchanged, and printf '%s' adds no newline that would alter the digest. Naming UTF-16LE
    // keeps iconv from writing a byte order mark. No source encoding is given, so iconv takes the
    // locale's, which must be UTF-8 for the Arabic password.
    const std::string out = kvtest::RunTool({"sh", "-c", "printf '%s' \"$0\" | iconv -t UTF-16LE | md5sum", Text}, "", status);
    // md5sum prints the 32 hex digits and then a file name; only the digits are kept.
    return out.substr(0, 32);
}

} // namespace

// ---- profiles -----------------------------------------------------------------------------

TEST(vqposOptions, ADefaultProfileReadsBackAsItselfAllClear) {
    auto options = rtl::New<TvqposOptions>();
    const std::string text = options->GetAsString();
    const std::vector<const TPropInfo*> props = rtl::GetPropList(&TvqposOptions::Props);
    // The count and the two end names pin the property list, so adding a property, or moving the
    // first or last one, means changing this test too.
    ASSERT_EQ(props.size(), 46u);
    EXPECT_EQ(props.front()->Name, "CompanyName");
    EXPECT_EQ(props.back()->Name, "ReturnReportName");

    auto back = rtl::New<TvqposOptions>();
    back->SetAsString(text);
    EXPECT_EQ(back->GetAsString(), text);
    for (const TPropInfo* prop : props) {
        SCOPED_TRACE(prop->Name);
        // Reading through the property table covers each property without naming it; a new one
        // whose default is not empty, zero or False fails here under its own name.
        const TValue value = prop->GetValue(back.get());
        EXPECT_TRUE(value.ToString() == "" || value.ToString() == "0" || value.ToString() == "False")
            << value.ToString();
    }
}

TEST(vqposOptions, EveryPropertyRoundTripsAtItsEdges) {
    auto options = rtl::New<TvqposOptions>();
    options->CompanyName = "مؤسسة الحربي للتجارة";
    // Quotes, braces, an ampersand, a semicolon and an equals sign inside a value must not be
    // taken for the text form's own punctuation.
    options->WelcomeMsg = "أهلاً 'وسهلاً' {مرحبا} & ; =";
    options->BilMarks = "السطر الأول\nthe second line";
    options->FromNumber = std::numeric_limits<Int64>::max();
    // The true minimum, which has no positive counterpart in Int64, so a reader that parses the
    // digits first and negates afterwards would overflow.
    options->ToNumber = std::numeric_limits<Int64>::min();
    options->BillsCount = -1;
    options->DeliverPrintDelivered = true;
    options->UserCashTray = true;
    options->CustomerMonitorIndex = 2;
    options->ReturnReportName = std::string(300, 'x');
    const std::string text = options->GetAsString();

    auto back = rtl::New<TvqposOptions>();
    back->SetAsString(text);
    EXPECT_EQ(back->CompanyName, options->CompanyName);
    EXPECT_EQ(back->WelcomeMsg, options->WelcomeMsg);
    EXPECT_EQ(back->BilMarks, options->BilMarks);
    EXPECT_EQ(back->FromNumber, options->FromNumber);
    EXPECT_EQ(back->ToNumber, options->ToNumber);
    EXPECT_EQ(back->BillsCount, -1);
    EXPECT_TRUE(back->DeliverPrintDelivered);
    EXPECT_TRUE(back->UserCashTray);
    // UserCashTray and UseCashTray differ by one letter. Only the first was set, so this catches a
    // value stored under the wrong name.
    EXPECT_FALSE(back->UseCashTray);
    EXPECT_EQ(back->CustomerMonitorIndex, 2);
    EXPECT_EQ(back->ReturnReportName, options->ReturnReportName);
    EXPECT_EQ(back->GetAsString(), text);
}

// Entries that are not numbers, empty entries and zeros are dropped, and the rest keep their
// order: "5,abc,0,10" gives 5 and 10. Negative amounts stay, as "-1,x1,2.25" shows.
TEST(vqposOptions, TheCurrencyDenominationsKeepTheNonZeroNumbersInOrder) {
    struct Case {
        const char* Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"5,abc,0,10", {"5", "10"}},
        {"", {}},
        {"0.5,,100", {"0.5", "100"}},
        {"-1,x1,2.25", {"-1", "2.25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto options = rtl::New<TvqposOptions>();
        options->CurCategories = c.Text;
        std::vector<std::string> got;
        for (Currency value : options->CurCategoriesArr())
            got.push_back(rtl::CurrToStr(value));
        EXPECT_EQ(got, c.Expected);
    }
}

// The setting counts screens from 1 while the result counts from 0: setting 2 with two screens
// gives 1. With a single screen, setting 2 gives nothing, and setting 0 gives nothing however many
// screens there are.
TEST(vqposOptions, TheCustomerDisplayIsCountedFromOneAmongTheScreens) {
    auto options = rtl::New<TvqposOptions>();
    options->CustomerMonitorIndex = 2;
    EXPECT_EQ(options->CustomerMonitorOf(1), std::nullopt);
    EXPECT_EQ(options->CustomerMonitorOf(2), std::optional<Integer>(1));
    options->CustomerMonitorIndex = 1;
    EXPECT_EQ(options->CustomerMonitorOf(1), std::optional<Integer>(0));
    options->CustomerMonitorIndex = 0;
    EXPECT_EQ(options->CustomerMonitorOf(3), std::nullopt);
}

TEST(vqposOptions, KindAndTicketStateNames) {
    using namespace vqposSyncClasses;
    // These are the names and not the captions shown to the user: kind 10 is "Deliver" here, while
    // its English caption is "Delivery". A number outside the known ones gives "Unknown" and does
    // not fail.
    EXPECT_EQ(MunName(10), "Deliver");
    EXPECT_EQ(MunName(5), "Unknown");
    EXPECT_EQ(MunName(1), "Sale");
    EXPECT_EQ(MunName(4), "RetBuy");
    EXPECT_EQ(TickStateName(-1), "Void");
    EXPECT_EQ(TickStateName(2), "Delivered");
    EXPECT_EQ(TickStateName(3), "Unknown");
}

TEST(vqposOptions, ThePrivilegesAreTheThirtyOneNamesWithoutGroups) {
    std::unique_ptr<TCustomPrivileges> privileges = TvqposOptions::EnumPrivileges();
    // An ASSERT, because the checks below index up to 30 and must not run on a shorter list.
    ASSERT_EQ(privileges->Count(), 31);
    EXPECT_EQ(privileges->Items(0)->Name(), "Sale");
    EXPECT_EQ(privileges->Items(4)->Name(), "Deliver");
    EXPECT_EQ(privileges->Items(10)->Name(), "repBills");
    EXPECT_EQ(privileges->Items(29)->Name(), "vqposTktmCancelCommand");
    EXPECT_EQ(privileges->Items(30)->Name(), "TktmMove");
    std::set<std::string> names;
    for (Int64 i = 0; i < privileges->Count(); ++i) {
        // Each entry answers true to IsGroup and has no title of its own. The set collects the
        // names, so its size of 31 shows that none occurs twice.
        EXPECT_TRUE(privileges->Items(i)->IsGroup());
        EXPECT_TRUE(privileges->Items(i)->OwnTitle().empty());
        names.insert(privileges->Items(i)->Name());
    }
    EXPECT_EQ(names.size(), 31u);
}

// ---- the digest ---------------------------------------------------------------------------

TEST(vqposUserOptions, TheDigestIsTheMd5OfTheUtf16PasswordAndSalt) {
    // The salt is read from the current user's settings, so the test needs a store of its own; a
    // salt left in the real one would change the digests.
    kvtest::ScopedUserFolders folders;
    EXPECT_EQ(TvqposUserOptions::HashPassword("abc"), "1774f9587168fdbdd92cdf2c0001149f");
    // The literal above pins the stored form, while this compares with iconv and md5sum, so an
    // error shared by the code and the literal would still show. The salt follows the password
    // directly, with nothing between them.
    EXPECT_EQ(TvqposUserOptions::HashPassword("abc"), Md5OfUtf16("abc_pikru"));
    EXPECT_EQ(TvqposUserOptions::HashPassword("كلمة سر"), Md5OfUtf16("كلمة سر_pikru"));
}

// An empty password does not give a repeatable digest: two calls differ, so hashing an empty entry
// again does not reproduce the stored value. The result still has the shape of a digest, like that
// of any other password.
TEST(vqposUserOptions, TwoEmptyPasswordsGetTwoDigests) {
    kvtest::ScopedUserFolders folders;
    const std::string first = TvqposUserOptions::HashPassword("");
    const std::string second = TvqposUserOptions::HashPassword("");
    EXPECT_TRUE(vqposSyncClasses::IsPasswordDigest(first));
    EXPECT_NE(first, second);
    EXPECT_NE(first, TvqposUserOptions::HashPassword("_pikru"));
}

TEST(vqposUserOptions, AProfileIsDigestedOnceOnly) {
    kvtest::ScopedUserFolders folders;
    auto user = rtl::New<TvqposUserOptions>();
    user->Password = "abc";
    user->Admin = true;
    user->Rule = 3;
    user->HashPassword();
    EXPECT_EQ(user->Password, "1774f9587168fdbdd92cdf2c0001149f");
    // The second call must leave the value alone. Digesting the digest would store something the
    // password no longer leads to, so a profile may pass through HashPassword more than once.
    user->HashPassword();
    EXPECT_EQ(user->Password, "1774f9587168fdbdd92cdf2c0001149f");

    auto back = rtl::New<TvqposUserOptions>();
    back->SetAsString(user->GetAsString());
    EXPECT_EQ(back->Password, user->Password);
    EXPECT_TRUE(back->Admin);
    EXPECT_EQ(back->Rule, 3);
    // The plain password, searched for together with a closing quote, must not occur in the saved
    // text.
    EXPECT_EQ(user->GetAsString().find("abc'"), std::string::npos);
}

TEST(vqposUserOptions, TheSaltIsASettingWithTheTillsDefault) {
    kvtest::ScopedUserFolders folders;
    EXPECT_EQ(vqposSyncClasses::PasswordSalt(), "_pikru");
    EXPECT_EQ(vqposSyncClasses::DBUserName(), "dnlpjz");
    EXPECT_EQ(vqposSyncClasses::DBPassword(), "quillbore");
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(vqposSyncClasses::TillsyncKey, true));
    // Written after the defaults were already read once, so the functions must look at the store
    // again and not hold on to their first answer. Each value falls back by itself: the database
    // password, not written here, keeps its default while the user name changes.
    registry.WriteString("PasswordSalt", "_other");
    registry.WriteString("DBUserName", "till");
    EXPECT_EQ(TvqposUserOptions::HashPassword("abc"), Md5OfUtf16("abc_other"));
    EXPECT_EQ(vqposSyncClasses::DBUserName(), "till");
    EXPECT_EQ(vqposSyncClasses::DBPassword(), "quillbore");
}

// The check is on form alone: exactly 32 characters, each 0-9 or a-f. The cases miss it by
// capitals, by one character too few or too many, by a "g" at the end, and by being empty.
TEST(vqposUserOptions, OnlyThirtyTwoLowerCaseHexDigitsAreADigest) {
    struct Case {
        std::string Text;
        bool Digest;
    } cases[] = {
        {"1774f9587168fdbdd92cdf2c0001149f", true},
        {"176D2236EAAA21E73AB1B3E8A85FFA62", false},
        {"176d2236eaaa21e73ab1b3e8a85ffa6", false},
        {"1774f9587168fdbdd92cdf2c0001149f1", false},
        {"176d2236eaaa21e73ab1b3e8a85ffa6g", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(vqposSyncClasses::IsPasswordDigest(c.Text), c.Digest);
    }
}

// ---- the till's settings and database ------------------------------------------------------

TEST(vqposRegistry, TheDatabaseIsTheFileInDataPathOrTheAliasOnAServer) {
    kvtest::ScopedUserFolders folders;
    // With or without a slash at the end of DataPath, the name must contain exactly one before the
    // file.
    for (const char* path : {"/srv/till", "/srv/till/"}) {
        SCOPED_TRACE(path);
        WriteTillValue("DataPath", path);
        TcregOptions options;
        EXPECT_EQ(options.DBName(), "/srv/till/vqtill.fdb");
    }
    // DataPath is still set from the loop, which shows that a host takes precedence: the name
    // becomes the bare alias, with no folder and no extension. A new TcregOptions is made after
    // the write, so the test does not depend on an existing object noticing it.
    WriteTillValue("DBHost", "till.local");
    TcregOptions options;
    EXPECT_EQ(options.DBHost, "till.local");
    EXPECT_EQ(options.DBName(), "vqtill");
}

TEST(vqposRegistry, MissingValuesReadEmpty) {
    kvtest::ScopedUserFolders folders;
    TcregOptions options;
    EXPECT_EQ(options.PosCode, "");
    EXPECT_EQ(options.DataPath, "");
    EXPECT_FALSE(options.UseDBServer);
    // With no DataPath the file name stands alone; a slash put in front regardless would point at
    // the root folder.
    EXPECT_EQ(options.DBName(), "vqtill.fdb");
    // Without an ImagePath the picture has no name at all, rather than a relative one that would
    // be looked up in the working folder.
    EXPECT_EQ(options.ImageName("logo"), "");
    EXPECT_FALSE(options.ImageExists("logo"));
}

TEST(vqposRegistry, ThePointGetsItsIdentityOnceAndKeepsIt) {
    kvtest::ScopedUserFolders folders;
    TcregOptions options;
    const std::string first = options.PosGuid();
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(first.size(), 38u) << first;
    EXPECT_EQ(options.PosGuid(), first);
    // A second object gives the same identity, and the registry holds it too, so the first call
    // must store what it made. An identity kept only in the object would change at the next start.
    EXPECT_EQ(TcregOptions().PosGuid(), first);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(TcregOptions::Key));
    EXPECT_EQ(registry.ReadString("PosGuid"), first);
}

TEST(vqposRegistry, PicturesLieInImagePath) {
    kvtest::ScopedUserFolders folders;
    const std::string images = folders.Dir.File("images");
    std::filesystem::create_directories(images);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before ImageExists looks for it.
    std::ofstream(images + "/logo.dat") << "x";
    WriteTillValue("ImagePath", images);
    TcregOptions options;
    EXPECT_EQ(options.ImageName("logo"), images + "/logo.dat");
    EXPECT_TRUE(options.ImageExists("logo"));
    EXPECT_FALSE(options.ImageExists("other"));
}

TEST(vqposRegistry, TheConnectionParamsCarryTheLoginAndTheDatabase) {
    kvtest::ScopedUserFolders folders;
    WriteTillValue("DataPath", "/srv/till");
    TcregOptions options;
    // Only DataPath was written, so the host is empty, the database is a file path and the login
    // is the default one.
    std::shared_ptr<IMiscParams> params = options.ConnectionParams();
    EXPECT_EQ(params->GetParam("DBName")->GetAsString(), "/srv/till/vqtill.fdb");
    EXPECT_EQ(params->GetParam("DBUserName")->GetAsString(), "dnlpjz");
    EXPECT_EQ(params->GetParam("DBPassword")->GetAsString(), "quillbore");
    EXPECT_EQ(params->GetParam("DBHost")->GetAsString(), "");
    EXPECT_FALSE(params->GetParam("UseSSL")->GetAsBoolean());
    EXPECT_TRUE(params->GetParam("AutoRebuild")->GetAsBoolean());
}

// Gives each test a real database file with one table, made by isql-fb and not by the code under
// test. DataPath points to it, so a TcregOptions built in the test finds it as a till would.
class vqposDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test's body from running, so a machine
        // without the tool reports skipped tests and not failed ones.
        if (!kvctest::HaveIsql()) GTEST_SKIP() << "isql-fb is not installed";
        // Comes before the first use of the engine, so the database work that follows already goes
        // by the test's own lock folder.
        kvctest::UseOwnFirebirdLockFolder();
        Folder = Folders.Dir.File("till");
        std::filesystem::create_directories(Folder);
        Database = Folder + "/vqtill.fdb";
        // The table belongs to sysdba, while the till connects under its own login. Without the
        // grant to PUBLIC its inserts would be refused for lack of rights.
        kvctest::Isql("CREATE DATABASE '" + Database + "' USER 'sysdba';\n"
                      "CREATE TABLE POSNOTES (ID BIGINT NOT NULL PRIMARY KEY, NOTE VARCHAR(100));\n"
                      "GRANT ALL ON POSNOTES TO PUBLIC;\nCOMMIT;\nEXIT;\n");
        ASSERT_TRUE(std::filesystem::exists(Database));
        WriteTillValue("DataPath", Folder);
    }

    // Reads over a connection other than the till's, so only committed rows appear; a row left in
    // an open transaction would be missing.
    std::string Rows() { return kvctest::IsqlList("select ID, NOTE from POSNOTES order by ID;", Database); }

    // Made before SetUp runs and destroyed after the test, so the settings and the database file
    // exist for the whole test and vanish with it.
    kvtest::ScopedUserFolders Folders;
    std::string Folder;
    std::string Database;
};

TEST_F(vqposDatabase, ConnectionExecuteWritesARowCommitted) {
    TcregOptions options;
    // The procedure gets a ready command and only runs its statement; connecting and committing
    // are left to ConnectionExecute. The row holds the largest BIGINT and Arabic text, so a
    // narrowed number or a wrong character set would show in the list.
    const bool made = options.ConnectionExecute([](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into POSNOTES (ID, NOTE) values (9223372036854775807, 'نقطة البيع')");
        Command.Execute();
    });
    EXPECT_TRUE(made);
    EXPECT_EQ(Rows(), "ID                              9223372036854775807\nNOTE                            نقطة البيع");
}

TEST_F(vqposDatabase, AnErrorOfTheProcedureRollsBackAndReachesTheCaller) {
    TcregOptions options;
    EXPECT_THROW(options.ConnectionExecute([](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into POSNOTES (ID, NOTE) values (1, 'lost')");
        Command.Execute();
        // Thrown after the insert has succeeded, so an empty table proves a rollback and not
        // merely that nothing was written. The exception reaches the caller with its own type and
        // is not turned into a false result.
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(Rows(), "");
}

TEST_F(vqposDatabase, NoDatabaseMeansFalseAndTheProcedureIsNotCalled) {
    // Replaces the folder SetUp stored with one that does not exist. Failing to connect is
    // reported by false, or by a null connection, without an exception; an error inside the
    // procedure is thrown instead. Callers have to deal with both.
    WriteTillValue("DataPath", Folders.Dir.File("nowhere"));
    TcregOptions options;
    bool called = false;
    EXPECT_FALSE(options.ConnectionExecute([&called](TkvcSQLCommand&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(options.CreateConnection(), nullptr);
}

// The till's database on a Firebird server of the test's own, reached by the
// alias "vqtill" through DBHost ("host/port": the server's port is free, not
// 3050), with the till's login set to the server's.
class vqposServerDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
        // The database is built over a direct connection to its real path as SYSDBA, so a fault in
        // the till's handling of the alias or the login cannot spoil the preparation.
        auto direct = rtl::New<TkvcFBConnection>();
        direct->SetHost("127.0.0.1");
        direct->SetPort(Server.Port());
        direct->SetUserName("SYSDBA");
        direct->SetPassword(Server.Password);
        direct->CreateDatabase(Server.DatabasePath("vqtill.fdb"), false);
        direct->SetResource(Server.DatabasePath("vqtill.fdb"));
        direct->Connect();
        direct->Execute("CREATE TABLE POSNOTES (ID BIGINT NOT NULL PRIMARY KEY, NOTE VARCHAR(100))");
        // The setup connection is closed before the till's settings are written, so it is not
        // attached while the tests work.
        direct->Disconnect();
        WriteTillValue("DBHost", "127.0.0.1/" + Server.Port());
        SetLogin("SYSDBA", Server.Password);
    }

    // The login is kept under TillsyncKey, while DBHost goes under the key WriteTillValue uses.
    // The tests call this again to replace the login SetUp stored; a TcregOptions made afterwards
    // connects with the new one.
    static void SetLogin(const std::string& User, const std::string& Password) {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(vqposSyncClasses::TillsyncKey, true));
        registry.WriteString("DBUserName", User);
        registry.WriteString("DBPassword", Password);
    }

    // isql-fb's list of the table, read through the server by the alias.
    std::string Rows() {
        // The Firebird client takes ISC_PASSWORD from the environment. Scoping it to this call
        // keeps it from supplying a password to the till's own connections.
        kvtest::ScopedEnvironment password("ISC_PASSWORD", Server.Password);
        return kvctest::IsqlList("select ID, NOTE from POSNOTES order by ID;", "127.0.0.1/" + Server.Port() + ":vqtill");
    }

    kvtest::ScopedUserFolders Folders;
    // Declared after Folders, so it is destroyed first. The pair maps the alias to the database
    // file that SetUp creates on this server.
    kvctest::TFBServer Server{{{"vqtill", "vqtill.fdb"}}};
};

TEST_F(vqposServerDatabase, DBHostReachesTheAliasVqtillOnTheServer) {
    TcregOptions options;
    EXPECT_EQ(options.DBName(), "vqtill");
    const bool made = options.ConnectionExecute([](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into POSNOTES (ID, NOTE) values (-9223372036854775807, 'فرع الملز')");
        Command.Execute();
    });
    EXPECT_TRUE(made);
    EXPECT_EQ(Rows(), "ID                              -9223372036854775807\nNOTE                            فرع الملز");
    std::unique_ptr<TkvcSQLConnection> connection = options.CreateConnection();
    ASSERT_NE(connection, nullptr);
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    // The monitoring tables describe the connection from the server's side. The filter on
    // current_connection leaves the till's own attachment, and mon$database has a single row, so
    // the cross join yields one row.
    auto command = transaction->CreateCommand(
        "select a.mon$remote_protocol, a.mon$attachment_name, d.mon$database_name from mon$attachments a "
        "cross join mon$database d where a.mon$attachment_id = current_connection");
    command->Execute();
    // The three values show together that the connection went over TCP and not through the
    // embedded engine, that it asked for the alias, and that the server resolved the alias to the
    // file made in SetUp.
    EXPECT_EQ(rtl::Trim(command->Fields()->Items(0)->GetAsString()), "TCPv4");
    EXPECT_EQ(rtl::Trim(command->Fields()->Items(1)->GetAsString()), "vqtill");
    EXPECT_EQ(rtl::Trim(command->Fields()->Items(2)->GetAsString()), Server.DatabasePath("vqtill.fdb"));
}

TEST_F(vqposServerDatabase, ARefusedLoginThereReturnsFalseAndCallsNothing) {
    // Only the password is wrong, while host and alias stay right, so the refusal comes from the
    // login. The result is the same as for a missing database: false, and no call of the
    // procedure.
    SetLogin("SYSDBA", "Wrong" + Server.Password);
    TcregOptions options;
    bool called = false;
    EXPECT_FALSE(options.ConnectionExecute([&called](TkvcSQLCommand&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(options.CreateConnection(), nullptr);
    // Rows uses the server's real password and not the till's stored login, so it can still read
    // the table here.
    EXPECT_EQ(Rows(), "");
}

// ---- offers -------------------------------------------------------------------------------

TEST(vqposOffers, ActiveAndItemOffersOverTheirConditions) {
    // IsActive needs an item that is not switched off and has a rate, an amount or the tax
    // discount. IsMatOffer asks only for a quantity or an item total, and ignores InActive:
    // "inactive with all" is not active, yet it is an item offer. A material or a bill total alone
    // satisfies neither.
    struct Case {
        const char* Name;
        bool InActive;
        double Rate;
        const char* Discount;
        bool Tax;
        const char* MatQnt;
        const char* MatTotal;
        Integer Material;
        const char* Total;
        bool Active;
        bool MatOffer;
    } cases[] = {
        {"nothing", false, 0, "0", false, "0", "0", 0, "0", false, false},
        {"tax only", false, 0, "0", true, "0", "0", 0, "0", true, false},
        {"rate", false, 2.5, "0", false, "0", "0", 0, "0", true, false},
        {"amount", false, 0, "0.0001", false, "0", "0", 0, "0", true, false},
        {"inactive with all", true, 10, "5", true, "1", "1", 0, "0", false, true},
        {"rate NaN", false, std::nan(""), "0", false, "0", "0", 0, "0", true, false},
        {"material only", false, 0, "0", false, "0", "0", 7, "0", false, false},
        {"total only", false, 0, "0", false, "0", "0", 0, "100", false, false},
        {"quantity", false, 0, "0", false, "3", "0", 0, "0", false, true},
        {"item total", false, 0, "0", false, "0", "-922337203685477.5807", 0, "0", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqposOfferItem item;
        item.InActive = c.InActive;
        // NaN counts as a rate, because it compares unequal to zero; a test for greater than zero
        // would turn that case round.
        item.DiscountRate = c.Rate;
        // Currency keeps four decimals, so 0.0001 is the smallest amount above zero and must
        // already count. The item total is likewise tested for being non-zero and not for its
        // sign: the large negative one makes an item offer.
        item.Discount = rtl::StrToCurr(c.Discount);
        item.DiscountTax = c.Tax;
        item.WhenMatQnt = rtl::StrToCurr(c.MatQnt);
        item.WhenMatTotal = rtl::StrToCurr(c.MatTotal);
        item.WhenMaterial = c.Material;
        item.WhenTotal = rtl::StrToCurr(c.Total);
        EXPECT_EQ(item.IsActive(), c.Active);
        EXPECT_EQ(item.IsMatOffer(), c.MatOffer);
    }
}

// The text form carries the items and none of the offer's own fields, so whoever stores an offer
// must keep ID, name, code and note apart from it.
TEST(vqposOffers, AnOffersTextHoldsItsItemsOnly) {
    TvqposOffer offer;
    offer.ID = 2147483647;
    offer.Name = "عرض رمضان";
    offer.Code = "R1";
    offer.InActive = true;
    offer.Note = "note";
    auto first = std::make_unique<TvqposOfferItem>();
    first->Name = "خصم ١٠٪";
    first->DiscountRate = 10;
    // The largest Currency value: the top Int64 divided by 10000. Going through a double on the
    // way would lose its last digits.
    first->WhenMatQnt = rtl::StrToCurr("922337203685477.5807");
    first->Elements().Add(5);
    // Taken before the move, since Add receives the ownership and leaves first empty. The item
    // lives on inside the offer, so the pointer stays valid for the check.
    TvqposOfferItem* firstItem = first.get();
    offer.Add(std::move(first));
    EXPECT_EQ(firstItem->Offer(), &offer);
    auto second = std::make_unique<TvqposOfferItem>();
    second->Name = "tax";
    second->DiscountTax = true;
    offer.Add(std::move(second));
    const std::string text = offer.AsString();
    EXPECT_EQ(text.find("R1"), std::string::npos);
    EXPECT_EQ(text.find("note"), std::string::npos);

    TvqposOffer back;
    // Set to values other than the first offer's, so the checks below show that loading leaves
    // them alone instead of clearing or overwriting them.
    back.ID = 5;
    back.Name = "kept";
    back.SetAsString(text);
    EXPECT_EQ(back.ID, 5);
    EXPECT_EQ(back.Name, "kept");
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->Name, "خصم ١٠٪");
    EXPECT_EQ(back.Items(0)->DiscountRate, 10);
    EXPECT_EQ(back.Items(0)->WhenMatQnt, rtl::StrToCurr("922337203685477.5807"));
    // Loaded items must point to the offer that read them, not to the one whose text they came
    // from.
    EXPECT_EQ(back.Items(0)->Offer(), &back);
    EXPECT_TRUE(back.Items(1)->DiscountTax);
    EXPECT_EQ(back.AsString(), text);
    // The later items move down, so "tax", until now at index 1, is found at 0.
    back.Delete(0);
    EXPECT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Items(0)->Name, "tax");
}
