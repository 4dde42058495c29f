/*
 * Checks the JSON forms of a settings list, then a registry that gives each registered database a
 * short key. The registry tests share one path: a bag of parameters goes into UpdateData, its
 * Error and DataKey come back in the same bag, and LookupKeyData turns the key into encrypted
 * connection data. The registry lives in a SQLite file that is opened directly or through a data
 * server started by the fixture, and the sqlite3 tool reads that file independently of the tested
 * code. Registry settings, cipher key, client secret and TLS flags are process-wide, so they must
 * be set before the call under test and are put back in TearDown.
 */
#include "core/users/vqPlatformUtils.h"

#include "core/dataserver/vqdsClients.h"
#include "core/dataserver/vqdsServer.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsRegistry.h"

#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>

namespace {

// ---- settings ---------------------------------------------------------------------------

TEST(TprmExSettings, AnEmptyListHasNoJsonText) {
    TprmExSettings settings;
    EXPECT_EQ(settings.GetAsJson(), "");
}

// GetData adds a missing entry and returns it, while Find only looks and gives null. The spelling
// used first stays the entry's name: the write through "HEADER.TEXT" lands in "Header.Text", so
// the count goes to 2 only with the second setting.
TEST(TprmExSettings, ReadingAMissingNameCreatesItAndNamesIgnoreCase) {
    TprmExSettings settings;
    EXPECT_EQ(settings.GetData("Header.Text").AsString(), "");
    ASSERT_EQ(settings.Count(), 1);
    EXPECT_EQ(settings.GetAsJson(), R"({"Header.Text":""})") << "a setting read once is listed with empty data";
    settings.GetData("HEADER.TEXT").SetAsString("فاتورة ضريبية مبسطة");
    settings.GetData("Report.BilPrintQR").SetAsBoolean(true);
    EXPECT_EQ(settings.Count(), 2);
    EXPECT_EQ(settings.Find("header.text")->Name(), "Header.Text");
    EXPECT_EQ(settings.Find("Account.DscTaxName"), nullptr);
    EXPECT_EQ(settings.GetAsJson(), R"({"Header.Text":"فاتورة ضريبية مبسطة","Report.BilPrintQR":"True"})");
}

TEST(TprmExSettings, SetAsJsonTakesTheMembersOfAnObjectOnly) {
    // Numbers and booleans are kept as the text they had in the JSON: 15.50 keeps its last zero
    // and true stays in lower case, unlike the "True" that SetAsBoolean writes. Of two names that
    // differ only in case, the first gives the spelling and the last gives the value.
    const struct {
        const char* Text;
        const char* Json;
    } cases[] = {
        {R"({"Account.DscTaxName":"ضريبة القيمة المضافة","Copies":2,"Rate":15.50,"QR":true})",
         R"({"Account.DscTaxName":"ضريبة القيمة المضافة","Copies":"2","Rate":"15.50","QR":"true"})"},
        {R"({"a":"1","A":"2"})", R"({"a":"2"})"},
        {R"(["a","b"])", ""},
        {"not json", ""},
        {"", ""},
        {R"("text")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TprmExSettings settings;
        // Filled beforehand to show that the list is emptied in each case, even when the text is
        // not JSON or not an object.
        settings.GetData("Old").SetAsString("gone");
        settings.SetAsJson(c.Text);
        EXPECT_EQ(settings.GetAsJson(), c.Json);
    }
}

TEST(TprmExSettings, TheListTextFormRoundTrips) {
    TprmExSettings settings;
    settings.GetData("Header.Text").SetAsString("شركة \"النور\" للتجارة");
    settings.GetData("Report.BilPrintQR").SetAsString("True");
    // This form wraps the entries in "Items" and is not the flat object of GetAsJson, so it has to
    // be read back with SetAsString.
    const std::string text = settings.GetAsString();
    EXPECT_NE(text.find("\"Items\""), std::string::npos) << text;
    TprmExSettings back;
    // An entry that is not in the text: it must be gone after SetAsString, which replaces the list
    // and does not merge into it.
    back.GetData("x");
    back.SetAsString(text);
    EXPECT_EQ(back.GetAsJson(), settings.GetAsJson());
}

// ---- the registry -----------------------------------------------------------------------

constexpr const char* Schema =
    "create table Data (DatID integer primary key autoincrement, DatKey varchar(10) unique, DatHash varchar(32), "
    "DatName varchar(250), DatGuid varchar(38), DatLicID varchar(20), DatLicName varchar(250), "
    "DatLicAccName varchar(250), DatLicBranch varchar(250), DatLicRgnName varchar(250), DatAppGuid varchar(38), "
    "DatAppVersion varchar(20), DatConnection text, DatLastAccess timestamp);";

// Runs one statement with the sqlite3 tool and returns its output without the closing newlines. A
// failure comes back as text, so a comparison in the caller fails and shows the tool's message.
// Columns are separated by "|", as in "1|1|...".
std::string Sqlite(const std::string& File, const std::string& SQL) {
    int status = -1;
    std::string out = kvtest::RunTool({"sqlite3", "-batch", File, SQL}, status);
    if (status != 0) return "sqlite3 failed: " + out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Builds the parameters of one registration. Callers vary DataName to get different databases;
// with an empty LicID the parameter is not added at all. The password holds a single quote on
// purpose, so that a quoting mistake on the way to the database or back would show.
std::shared_ptr<IMiscParams> Bag(const std::string& DataName, const std::string& LicID = "1000000000042") {
    auto bag = std::make_shared<TMiscParams>();
    bag->SetText("Guid={8F1C2A90-4B7D-4E35-9C61-0D2E5F7A3B18}\r\nDataGuid={2D4E6F80-1A3B-4C5D-8E9F-0A1B2C3D4E5F}\r\n"
                 "LicName=مؤسسة الأفق للتجارة\r\nLicAccName=الأفق\r\nLicBranch=جدة\r\nLicRgnName=مكة المكرمة\r\n"
                 "AppGuid={C0FFEE00-1234-4ABC-8DEF-000000000001}\r\nAppVersion=4.2.1.9\r\nDBHost=10.0.0.5\r\n"
                 "DBPort=5432\r\nDBUserName=firm_owner\r\nDBPassword=pa55'word\r\nServicePort=979\r\n");
    bag->GetParam("DataName")->SetAsString(DataName);
    if (!LicID.empty()) bag->GetParam("LicID")->SetAsString(LicID);
    return bag;
}

// 10 upper-case hexadecimal digits.
bool IsKeyText(const std::string& Key) {
    return Key.size() == 10 &&
           std::all_of(Key.begin(), Key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string Param(const std::shared_ptr<IMiscParams>& Bag, const char* Name) {
    const IParamItem* item = Bag->ItemOfName(Name);
    return item ? item->GetAsString() : "<none>";
}

// Gives each test an empty registry file in its own temporary folder. Without StartServer the
// settings name the file by its full path and no host is set, so the database is opened locally.
class vqMobileDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Dir.Path() / "lite");
        Sqlite(DBFile(), Schema);
        TvqMobileDataSettings settings;
        settings.DBName = DBFile();
        TvqMobileDataManager::SetSettings(settings);
    }
    void TearDown() override {
        TvqMobileDataManager::ResetSettings();
        prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
        if (Server) {
            // The pooled stream is dropped while the server still runs, and the TLS flag of this
            // port is cleared because a later test's server may be given the same port.
            ClientStreamPooling().FreeClientStream("127.0.0.1", Server->UsedPort());
            vqdsClients::SetTLSFor("127.0.0.1", Server->UsedPort(), false);
            Server->Stop();
        }
        vqdsClients::SetSecret("");
        vqdsClients::SetTLS(false);
    }
    std::string DBFile() const { return (Dir.Path() / "lite" / "vqMobileData.db").string(); }

    // A data server over the folder "lite", speaking TLS with a certificate
    // of a test authority unless vPlain; the registry settings point at it
    // and trust that authority.
    void StartServer(const std::string& ClientSecret = "registry-secret-of-the-test", bool vPlain = false) {
        // Port=0 lets the system pick a free port, which is why the settings below take theirs
        // from UsedPort after the start. ClientSecret may differ from the server's own secret, to
        // test a refusal.
        const std::string conf = Dir.File("vqdataserver.conf");
        std::ofstream file(conf);
        file << "Port=0\nSecret=registry-secret-of-the-test\nSQLiteFolders=" << (Dir.Path() / "lite").string() << "\n";
        if (!vPlain) file << "CertificateFile=" << Chain().Leaf.Cert << "\nPrivateKeyFile=" << Chain().Leaf.Key << "\n";
        // Flushes the file; the server created on the next line reads its settings from it.
        file.close();
        Server = rtl::New<TvqDBServer>(conf);
        Server->Start(true);
        vqdsClients::SetSecret(ClientSecret);
        TvqMobileDataSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = Server->UsedPort();
        settings.Password = "registry password of the test";
        // Through the server the database goes by a name relative to SQLiteFolders, not by the
        // full path used locally.
        settings.DBName = "vqMobileData.db";
        settings.TrustFile = Chain().CA.Cert;
        TvqMobileDataManager::SetSettings(settings);
    }
    // Makes the certificates on first use and keeps them for the test; an empty CA path marks them
    // as not made yet. Tests that start no server skip that work.
    const kvtest::ChainFiles& Chain() {
        if (FChain.CA.Cert.empty()) FChain = kvtest::MakeChain(Dir);
        return FChain;
    }
    kvtest::ChainFiles FChain;

    // Declared before Server, so the folder is removed only after the server object that works in
    // it is destroyed.
    kvtest::TempDir Dir;
    std::unique_ptr<TvqDBServer> Server;
};

TEST(vqMobileData, TheHashIsTheMD5OfTheFourParts) {
    auto bag = Bag("شركة النور");
    int status = -1;
    // The hashed text is LicID, "_vq_", Guid, "_vq_", DataName, "_" and DataGuid. The md5sum tool
    // hashes it separately, and the first 32 characters of its output are the digest in lower
    // case.
    const std::string text = "1000000000042_vq_{8F1C2A90-4B7D-4E35-9C61-0D2E5F7A3B18}_vq_شركة النور_"
                             "{2D4E6F80-1A3B-4C5D-8E9F-0A1B2C3D4E5F}";
    const std::string md5 = kvtest::RunTool({"md5sum"}, text, status).substr(0, 32);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(TvqMobileDataManager::ConnectionHash(*bag), md5);
    // One empty part is enough for an empty hash, which UpdateData then reports as an error.
    for (const char* missing : {"DataName", "DataGuid", "LicID"}) {
        SCOPED_TRACE(missing);
        auto partial = Bag("شركة النور");
        partial->GetParam(missing)->SetAsString("");
        EXPECT_EQ(TvqMobileDataManager::ConnectionHash(*partial), "");
    }
}

TEST(vqMobileData, TheRegistryIsWhereTheSettingsStoreSays) {
    kvtest::TempDir config;
    // Sends the settings store to an empty folder, so nothing stored by the user running the test
    // is read and nothing is written there.
    kvtest::ScopedEnvironment home("XDG_CONFIG_HOME", config.Path().string());
    // Settings given earlier through SetSettings would hide the stored ones; after the reset,
    // Settings reads the store. The values written below are then seen without a further reset.
    TvqMobileDataManager::ResetSettings();
    TvqMobileDataSettings none = TvqMobileDataManager::Settings();
    EXPECT_EQ(none.Host, "");
    EXPECT_EQ(none.Password, "") << "no built-in password";
    EXPECT_EQ(none.DBName, "vqMobileData.db");
    const std::string key = "Software\\Velqor\\MobileData";
    prmUtils::RegWriteString(HKEY_CURRENT_USER, key, "Host", "registry.example.com");
    prmUtils::RegWriteString(HKEY_CURRENT_USER, key, "Port", "1979");
    prmUtils::RegWriteString(HKEY_CURRENT_USER, key, "Password", "a password of the site");
    prmUtils::RegWriteString(HKEY_CURRENT_USER, key, "DBName", "registry/vqMobileData.db");
    const TvqMobileDataSettings read = TvqMobileDataManager::Settings();
    EXPECT_EQ(read.Host, "registry.example.com");
    EXPECT_EQ(read.Port, "1979");
    EXPECT_EQ(read.Password, "a password of the site");
    EXPECT_EQ(TvqMobileDataManager::DBName(), "registry/vqMobileData.db");
    EXPECT_EQ(read.TrustFile, "");
    EXPECT_FALSE(read.PlainOnLoopback) << "never in the clear unless stored";
    prmUtils::RegWriteString(HKEY_CURRENT_USER, key, "TrustFile", "/etc/velqor/registry-ca.pem");
    prmUtils::RegWriteString(HKEY_CURRENT_USER, key, "PlainOnLoopback", "true");
    EXPECT_EQ(TvqMobileDataManager::Settings().TrustFile, "/etc/velqor/registry-ca.pem");
    EXPECT_TRUE(TvqMobileDataManager::Settings().PlainOnLoopback);
}

TEST_F(vqMobileDataTest, WithoutLicIDNoDatabaseIsTouched) {
    TvqMobileDataSettings settings;
    settings.DBName = Dir.File("nowhere.db");
    TvqMobileDataManager::SetSettings(settings);
    auto bag = Bag("firm", "");
    // A marker value: it must still be there afterwards, which shows that the failed call does not
    // clear or replace the key.
    bag->GetParam("DataKey")->SetAsString("as the caller left it");
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "Fail Connection Hash");
    EXPECT_EQ(Param(bag, "DataKey"), "as the caller left it");
    // Opening a SQLite database normally creates a missing file, so its absence shows that none
    // was opened.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("nowhere.db")));
}

TEST_F(vqMobileDataTest, AnUnreachableRegistryFailsConnecting) {
    TvqMobileDataSettings settings;
    settings.DBName = Dir.File("nowhere.db");
    TvqMobileDataManager::SetSettings(settings);
    auto bag = Bag("firm");
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "Fail connecting VQ");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("nowhere.db"))) << "no registry file is made";
    auto items = TvqMobileDataManager::EnumItems("");
    // Here the list is empty but not null. A null list is the answer when the database opens and
    // the read itself fails, as at the end of the EnumItems test.
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(TvqMobileDataManager::LookupKeyData("ABCDEF1234"), "");
}

// Registers one database twice, then looks its key up in lower case.
void ExpectRegistryRoundTrip(const std::string& DBFile) {
    auto first = Bag("شركة النور");
    TvqMobileDataManager::UpdateData(*first);
    ASSERT_EQ(Param(first, "Error"), "");
    const std::string key = Param(first, "DataKey");
    EXPECT_TRUE(IsKeyText(key)) << key;

    // The licensee's name and the host are not parts of the hash, so this bag has the same hash as
    // the first and must update its row instead of adding one.
    auto second = Bag("شركة النور");
    second->GetParam("LicName")->SetAsString("مؤسسة الأفق الحديثة");
    second->GetParam("DBHost")->SetAsString("10.0.0.6");
    TvqMobileDataManager::UpdateData(*second);
    EXPECT_EQ(Param(second, "Error"), "");
    EXPECT_EQ(Param(second, "DataKey"), key) << "the row keeps its key";
    // One row with DatID 1 shows an update in place: deleting and inserting again would give the
    // autoincrement column a 2.
    EXPECT_EQ(Sqlite(DBFile, "select count(*), min(DatID), DatKey, DatLicName, DatHash from Data"),
              "1|1|" + key + "|مؤسسة الأفق الحديثة|" + TvqMobileDataManager::ConnectionHash(*second));

    EXPECT_EQ(Sqlite(DBFile, "select DatLastAccess is null from Data"), "1");
    // Keys are stored in upper case, so finding this one in lower case shows that the lookup
    // ignores case. Before this call DatLastAccess is null, because the two saves leave it alone.
    const std::string data = TvqMobileDataManager::LookupKeyData(rtl::LowerCase(key));
    EXPECT_TRUE(prmClasses::prmIsEncryptedText(data)) << data;
    // The data holds the host of the second save, so the update rewrote the connection as well as
    // the licence columns.
    EXPECT_NE(prmClasses::prmTextDecrypt(data).find("10.0.0.6"), std::string::npos);
    EXPECT_EQ(Sqlite(DBFile, "select DatLastAccess is not null from Data"), "1") << "the lookup is stamped";
    EXPECT_EQ(TvqMobileDataManager::LookupKeyData("0000000000"), "");
    EXPECT_EQ(TvqMobileDataManager::LookupKeyData(key + "' or '1'='1"), "") << "the key is a bound value";
}

TEST_F(vqMobileDataTest, OneDatabaseSavedTwiceKeepsItsRowAndKeyLocally) {
    ExpectRegistryRoundTrip(DBFile());
}

TEST_F(vqMobileDataTest, OneDatabaseSavedTwiceKeepsItsRowAndKeyThroughTheDataServer) {
    StartServer();
    ExpectRegistryRoundTrip(DBFile());
}

// A registry server in the clear is reached only where the settings allow
// the clear on loopback; the one of the test above speaks only TLS, and the
// registration reaches it so.
TEST_F(vqMobileDataTest, AnUnencryptedRegistryServerIsReachedOnlyWhereAllowedOnLoopback) {
    StartServer("registry-secret-of-the-test", true);
    auto bag = Bag("شركة النور");
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "Fail connecting VQ") << "the clear refused by default";
    EXPECT_TRUE(vqdsClients::UseTLSFor("127.0.0.1", Server->UsedPort())) << "the registry turned its server's TLS on";
    EXPECT_FALSE(vqdsClients::UseTLS()) << "the process's other data servers (the points') keep the clear";
    EXPECT_FALSE(vqdsClients::UseTLSFor("127.0.0.1", "1")) << "another server is not the registry's";
    EXPECT_EQ(Sqlite(DBFile(), "select count(*) from Data"), "0");
    // Undoes what the refused attempt left behind: the TLS flag for this server, and any pooled
    // stream that was opened under the earlier setting.
    vqdsClients::SetTLSFor("127.0.0.1", Server->UsedPort(), false);
    ClientStreamPooling().FreeClientStream("127.0.0.1", Server->UsedPort());
    // Starts from the current settings, so host, port and trust file stay as StartServer set them
    // and only the flag changes.
    TvqMobileDataSettings settings = TvqMobileDataManager::Settings();
    settings.PlainOnLoopback = true;
    TvqMobileDataManager::SetSettings(settings);
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "") << "allowed in the clear on loopback";
    EXPECT_FALSE(vqdsClients::UseTLSFor("127.0.0.1", Server->UsedPort()));
    EXPECT_EQ(Sqlite(DBFile(), "select count(*) from Data"), "1");
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"})
        EXPECT_TRUE(TvqMobileDataManager::IsLoopbackHost(host)) << host;
    for (const char* host : {"10.0.0.7", "128.0.0.1", "registry.example.com", ""})
        EXPECT_FALSE(TvqMobileDataManager::IsLoopbackHost(host)) << host;
}

TEST_F(vqMobileDataTest, TheDataServerRefusesAClientWithoutItsSecret) {
    // The test takes three steps with one bag: a wrong secret, the right secret with a path
    // outside the server's folder, and finally both right. Only the last may write a row.
    StartServer("a guessed secret");
    auto bag = Bag("شركة النور");
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "Fail connecting VQ");
    EXPECT_EQ(Sqlite(DBFile(), "select count(*) from Data"), "0");
    TvqMobileDataSettings settings = TvqMobileDataManager::Settings();
    vqdsClients::SetSecret("registry-secret-of-the-test");
    // A new secret matters only for a new connection, so the pooled one is dropped.
    ClientStreamPooling().FreeClientStream("127.0.0.1", Server->UsedPort());
    settings.DBName = Dir.File("outside.db");
    TvqMobileDataManager::SetSettings(settings);
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "Fail connecting VQ") << "a path outside the server's folders is refused";
    EXPECT_FALSE(std::filesystem::exists(Dir.File("outside.db")));
    settings.DBName = "vqMobileData.db";
    TvqMobileDataManager::SetSettings(settings);
    TvqMobileDataManager::UpdateData(*bag);
    EXPECT_EQ(Param(bag, "Error"), "") << "with its secret and inside its folders the server serves";
}

TEST_F(vqMobileDataTest, KeysAreUniqueUpperCaseHex) {
    std::set<std::string> keys;
    // Each name gives another hash and so a new row. The set drops duplicates, so 25 entries mean
    // 25 different keys.
    for (int i = 0; i < 25; ++i) {
        auto bag = Bag("firm_" + std::to_string(i));
        TvqMobileDataManager::UpdateData(*bag);
        ASSERT_EQ(Param(bag, "Error"), "");
        keys.insert(Param(bag, "DataKey"));
    }
    EXPECT_EQ(keys.size(), 25u);
    // SQLite's glob is case-sensitive and matches the whole value: only keys of exactly ten digits
    // or upper-case letters A to F are counted.
    EXPECT_EQ(Sqlite(DBFile(), "select count(distinct DatKey) from Data where DatKey glob '[0-9A-F][0-9A-F][0-9A-F]"
                               "[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]'"),
              "25");
}

TEST_F(vqMobileDataTest, TheConnectionDataReadsBackOnlyWithTheConfiguredKey) {
    TprmCipherKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(0xA0 + i);
    // Must come before UpdateData, which encrypts with the key that is set at that moment.
    prmClasses::SetTextCipherKey(key);
    auto bag = Bag("شركة النور");
    TvqMobileDataManager::UpdateData(*bag);
    ASSERT_EQ(Param(bag, "Error"), "");
    const std::string stored = Sqlite(DBFile(), "select DatConnection from Data");
    EXPECT_EQ(stored.find("pa55"), std::string::npos) << "no password in the clear";
    const std::string data = TvqMobileDataManager::LookupKeyData(Param(bag, "DataKey"));
    // The lookup hands out the stored text as it is; decrypting is left to the caller, here to
    // CreateConnectionParams.
    EXPECT_EQ(data, stored);
    auto profile = prmDB::CreateConnectionParams(data);
    EXPECT_EQ(profile->DBPass(), "pa55'word");
    EXPECT_EQ(profile->DBHost(), "10.0.0.5");
    EXPECT_EQ(profile->SVPort(), "979");

    // Changes the key after the data was written, so the same text can no longer be decrypted and
    // the call throws instead of returning garbage.
    prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
    EXPECT_THROW(prmClasses::prmTextDecrypt(data), ECipherException) << "another key reads nothing";
}

TEST_F(vqMobileDataTest, UnderTheShippedKeyNoPasswordIsStored) {
    auto bag = Bag("شركة النور");
    TvqMobileDataManager::UpdateData(*bag);
    ASSERT_EQ(Param(bag, "Error"), "");
    // The cipher key is still the default one here, since only the previous test sets another and
    // TearDown restores it. The user name is kept while the password comes back empty.
    auto profile = prmDB::CreateConnectionParams(TvqMobileDataManager::LookupKeyData(Param(bag, "DataKey")));
    EXPECT_EQ(profile->DBPass(), "");
    EXPECT_EQ(profile->DBUser(), "firm_owner");
    EXPECT_EQ(profile->DBName(), "");
}

TEST_F(vqMobileDataTest, EnumItemsBindsItsFindText) {
    for (const char* name : {"شركة النور", "مخازن الشرق", "Al Noor Trading"}) {
        auto bag = Bag(name);
        TvqMobileDataManager::UpdateData(*bag);
        ASSERT_EQ(Param(bag, "Error"), "");
    }
    const struct {
        const char* Find;
        // The text is looked for in more than the database name: one search term occurs in the
        // licensee names that all three bags share, and so finds all three rows. The last two
        // texts carry SQL quoting and find nothing, because they are compared as plain text.
        size_t Count;
    } cases[] = {{"", 3}, {"النور", 1}, {"Noor", 1}, {"الأفق", 3}, {"' or '1'='1", 0}, {"%' --", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Find);
        auto items = TvqMobileDataManager::EnumItems(c.Find);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(static_cast<size_t>(items->Count()), c.Count);
    }
    auto items = TvqMobileDataManager::EnumItems("مخازن");
    ASSERT_EQ(items->Count(), 1);
    const TMobileDataItem* item = items->Items(0);
    EXPECT_EQ(item->Name(), "مخازن الشرق");
    EXPECT_EQ(item->LicBranch(), "جدة");
    EXPECT_EQ(item->AppVersion(), "4.2.1.9");
    // The second of the three registrations, so the autoincrement column gave it 2.
    EXPECT_EQ(item->ID(), 2);
    EXPECT_EQ(item->Hash(), TvqMobileDataManager::ConnectionHash(*Bag("مخازن الشرق")));
    const std::unique_ptr<TJSONObject> json = TObjectHelper::AsJsonObject(item);
    EXPECT_EQ(TJSONValueHelper::GetAsString(json.get(), "LicRgnName"), "مكة المكرمة");

    // Without its table the file still opens but the query fails, which must be told apart from a
    // search that finds nothing.
    Sqlite(DBFile(), "drop table Data");
    EXPECT_EQ(TvqMobileDataManager::EnumItems(""), nullptr) << "a failed read gives no list";
}

} // namespace
