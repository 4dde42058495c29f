// The track-and-trace settings on a firm database of the test PostgreSQL: the
// logins of the warehouses, the client that Process makes for one of them, the
// action of each bill kind, and the stored user option, one row however often
// it is saved, its passwords enciphered under the installation's key.
#include "modules/stock/sfda/sfdaSettings.h"

#include "modules/stock/sfda/sfdaAPP.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesEncoding.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The lines the log hands to its sink.
class TsfdaSetLogLines : public ILogger {
public:
    // Each call becomes one entry of Lines, so LogWrite and LogWriteLn look the same here. A
    // message put together from several LogWrite calls is spread over several entries, and Holds
    // would not find a text that runs across two of them.
    void LogWrite(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    bool Holds(const std::string& vText) const {
        for (const std::string& line : Lines)
            if (line.find(vText) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines;
};

// Runs pending work until ProcessPending reports none left, so work queued by that work runs too.
// The tests call it before they look at the log.
void sfdaSetDrainQueue() {
    while (rtl::ProcessPending()) {
    }
}

// A text as the profile's JSON writes it between quotes, and back.
std::string sfdaSetEscaped(std::string_view vText) {
    std::string out;
    for (const char c : vText) {
        switch (c) {
        // The input is read once, character by character, so the '&' of an entity written here is
        // not escaped again. A text that already holds &quot; comes out as &amp;quot; and reads
        // back as it was.
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\\':
            out += "&slash;";
            break;
        case '[':
            out += "&lsqb;";
            break;
        case ']':
            out += "&rsqb;";
            break;
        case '\'':
            out += "&comma;";
            break;
        // A newline takes JSON's own two-character escape. No other input yields a backslash,
        // since a literal one leaves as &slash;.
        case '\n':
            out += "\\n";
            break;
        // The escaped characters are all ASCII, so the bytes of a UTF-8 letter, such as the Arabic
        // ones in the logins, pass through one by one unchanged.
        default:
            out += c;
        }
    }
    return out;
}

std::string sfdaSetUnescaped(std::string vText) {
    // The order matters. With &slash; before \n, a literal backslash followed by the letter n
    // would turn into a newline. With &amp; before the others, the stored &amp;quot; would become
    // &quot; and then a quote, though the text meant was &quot; itself.
    const std::pair<const char*, const char*> entities[] = {{"\\n", "\n"},   {"&quot;", "\""}, {"&slash;", "\\"},
                                                            {"&lsqb;", "["}, {"&rsqb;", "]"},  {"&comma;", "'"},
                                                            {"&amp;", "&"}};
    // The search goes on one character after the replacement, so a plain character just put in
    // never starts another match: &amp;amp; becomes &amp; and stays so.
    for (const auto& [entity, plain] : entities)
        for (size_t at = vText.find(entity); at != std::string::npos; at = vText.find(entity, at + 1))
            vText.replace(at, std::string_view(entity).size(), plain);
    return vText;
}

// The logins of warehouses 3 (a distributor, 64-bit-looking GLN) and 5 (a
// pharmacy with an Arabic user name).
constexpr const char* sfdaSetLogins =
    R"([{"Warehouse": 3, "GLN": "6281100000009", "User": "6281100000009user", "Pass": "p@ss-٣", "IsWarehouse": true},)"
    R"( {"Warehouse": 5, "GLN": "6281100000016", "User": "صيدلية النور", "Pass": "كلمة-السر"}])";

// Each test gets its own firm database, administrator and connected session, but the logger, the
// session list and the text cipher key belong to the process. TearDown has to put those back, or
// one test would leak into the next.
class TsfdaSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(stctest::StockResourceFolder()));
        Admin = Firm.Connect();
        {
            // The block ends the transaction object's life before the session below logs in as
            // this administrator.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        RegisterAgents<TstcAgent>("TstcAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // Ownership passes to the engine's session list, which TearDown clears. The session is
        // added before Connect because vqeSession() is how it is reached from here on.
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(vqeSession()->Connect(vqetest::AdministratorParams(Firm)));
        // The sink is set last, so Lines does not hold what was logged while the database was made
        // and the session connected.
        Log = std::make_shared<TsfdaSetLogLines>();
        prmClasses::Log()->SetLogger(Log);
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, so no step here may rely on Firm,
    // Admin or Log being ready.
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
        prmEngines::Core()->Sessions()->Clear();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    std::string Stored() {
        return Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'UserOption' and \"RegData\" = 0 and "
                   "\"RegName\" = 'SFDASettings'");
    }
    // A "Pass" of the stored settings, as stored.
    std::string StoredPass(Integer vIndex) {
        const std::unique_ptr<TJSONValue> stored = pmpClasses::ParseJSONValue(Stored());
        const std::unique_ptr<TJSONValue> logins =
            pmpClasses::ParseJSONValue(sfdaSetUnescaped(TJSONValueHelper::GetAsString(stored.get(), "Logins")));
        return TJSONValueHelper::GetAsString(logins.get(), "[" + std::to_string(vIndex) + "].Pass");
    }
    // Stores settings of DscGLN 9 and those logins (JSON) as the profile writes them.
    void Store(const std::string& vLogins) {
        const std::string text = "{\n  \"DscGLN\": 9,\n  \"Logins\": \"" + sfdaSetEscaped(vLogins) + "\"}\n";
        Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                     "('UserOption', 0, 'SFDASettings', " +
                         prmSQL::SQLStr(text).str() + ")");
    }

    // Members are destroyed in reverse order, so the Admin connection goes before the Firm it is
    // connected to. Keep Firm first.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    std::shared_ptr<TsfdaSetLogLines> Log;
};

TEST_F(TsfdaSettingsTest, NothingStoredGivesTheDefaults) {
    // Creating the object is enough to read what is stored; there is no separate load call in
    // these tests.
    const std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    EXPECT_EQ(settings->DscGLN(), 0);
    EXPECT_EQ(settings->DscGTIN(), 0);
    EXPECT_EQ(settings->DscNationalID(), 0);
    EXPECT_EQ(settings->DscDoctorID(), 0);
    EXPECT_EQ(settings->StartDate().Value, 0.0);
    EXPECT_TRUE(settings->EnumWarehouses().empty());
    EXPECT_EQ(settings->GetLogins(), "[]");
    EXPECT_TRUE(settings->Validate());
}

TEST_F(TsfdaSettingsTest, TheLoginsOfTwoWarehousesAndAClientForOne) {
    const std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    settings->SetLogins(sfdaSetLogins);
    EXPECT_EQ(settings->EnumWarehouses(), (std::vector<Integer>{3, 5}));
    EXPECT_EQ(settings->WhrGLN(3), "6281100000009");
    EXPECT_EQ(settings->WhrGLN(5), "6281100000016");
    // An unknown warehouse gives an empty GLN and a null login, not an exception.
    EXPECT_EQ(settings->WhrGLN(4), "");
    EXPECT_EQ(settings->WhrLogin(4), nullptr);
    EXPECT_TRUE(TsfdaSettings::LoginIsWarehouse(settings->WhrLogin(3)));
    // The login of warehouse 5 has no IsWarehouse entry, and a missing flag counts as false.
    EXPECT_FALSE(TsfdaSettings::LoginIsWarehouse(settings->WhrLogin(5)));

    // For a warehouse without a login, Process returns normally, does not call the procedure and
    // leaves only a log line.
    bool called = false;
    settings->Process(4, [&](TsfdaApp&) { called = true; });
    sfdaSetDrainQueue();
    EXPECT_FALSE(called);
    EXPECT_TRUE(Log->Holds("missing warehouse [4]"));

    std::string user, pass;
    const TObject* tag = nullptr;
    // The procedure runs before Process returns, so the locals captured by reference are filled
    // without draining the queue.
    settings->Process(5, [&](TsfdaApp& vApp) {
        user = vApp.User();
        pass = vApp.Pass();
        tag = vApp.TagData();
    });
    EXPECT_EQ(user, "صيدلية النور");
    EXPECT_EQ(pass, "كلمة-السر");
    // The client carries the settings object that made it as its tag, the same pointer and not a
    // copy.
    EXPECT_EQ(tag, settings.get());

    // An error of the procedure passes on.
    EXPECT_THROW(settings->Process(3, [](TsfdaApp&) { throw Exception("stop"); }), Exception);
    // No password reached the log.
    sfdaSetDrainQueue();
    // The missing-warehouse line found above shows that Lines is not empty, so this loop does
    // check something.
    for (const std::string& line : Log->Lines) {
        EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
        EXPECT_EQ(line.find("كلمة-السر"), std::string::npos) << line;
    }
}

TEST_F(TsfdaSettingsTest, LoginsTakeOnlyAnArrayAndShowItIndentedByTwo) {
    const std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    // The second number is the largest signed 32-bit value and must survive unchanged. The
    // expected text also shows that entries left out, such as User or Pass, are not added.
    settings->SetLogins(R"([{"Warehouse": 3, "GLN": "6281100000009"}, {"Warehouse": 2147483647}])");
    EXPECT_EQ(settings->GetLogins(), "[\n"
                                     "  {\n"
                                     "    \"Warehouse\": 3,\n"
                                     "    \"GLN\": \"6281100000009\"\n"
                                     "  },\n"
                                     "  {\n"
                                     "    \"Warehouse\": 2147483647\n"
                                     "  }\n"
                                     "]");
    struct Case {
        const char* Name;
        const char* Text;
    };
    const Case cases[] = {{"an object", R"({"Warehouse": 3, "GLN": "6281100000009"})"},
                          {"no JSON", "[{\"Warehouse\": 3,"},
                          {"a number", "3"},
                          {"empty text", ""}};
    // A valid login is set before each bad text, so the empty result shows that bad input replaces
    // the earlier logins and does not leave them in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        settings->SetLogins(R"([{"Warehouse": 3}])");
        settings->SetLogins(c.Text);
        EXPECT_TRUE(settings->EnumWarehouses().empty());
        EXPECT_EQ(settings->GetLogins(), "[]");
    }
    // A login without a number counts as warehouse 0.
    settings->SetLogins(R"([{"GLN": "6281100000009"}, 7])");
    // The bare 7 is not an object, yet it keeps its place and also counts as 0. Equal numbers are
    // listed twice, not merged.
    EXPECT_EQ(settings->EnumWarehouses(), (std::vector<Integer>{0, 0}));
}

TEST_F(TsfdaSettingsTest, TheShownLoginsHoldNoPassword) {
    const std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    settings->SetLogins(sfdaSetLogins);
    const std::string shown = settings->GetLogins();
    EXPECT_EQ(shown.find("p@ss"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("كلمة-السر"), std::string::npos) << shown;
    EXPECT_EQ(TsfdaSettings::LoginPass(settings->WhrLogin(3)), "p@ss-٣");
    // Reading the shown text back keeps the passwords.
    settings->SetLogins(shown);
    // The text without passwords reads back to the same text, so showing and setting it again can
    // be repeated without change.
    EXPECT_EQ(settings->GetLogins(), shown);
    EXPECT_EQ(TsfdaSettings::LoginPass(settings->WhrLogin(5)), "كلمة-السر");
}

TEST_F(TsfdaSettingsTest, EachBillKindHasItsAction) {
    struct Case {
        const char* Guid;
        TsfdaAction Pharmacy;
        TsfdaAction Warehouse;
    };
    // Only the sale and its return depend on the flag. The match is exact and case-sensitive:
    // salebill, an unknown kind and an empty text all give saNone.
    const Case cases[] = {{"SaleBill", saPharmacySale, saDispatch},
                          {"RetSaleBill", saPharmacySaleCancel, saDispatchCancel},
                          {"BuyBill", saAccept, saAccept},
                          {"RetBuyBill", saReturn, saReturn},
                          {"TransBill", saTransfer, saTransfer},
                          {"sfdaBuyBill", saNone, saNone},
                          {"salebill", saNone, saNone},
                          {"ProdBill", saNone, saNone},
                          {"", saNone, saNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Guid);
        EXPECT_EQ(TsfdaSettings::GuidToAction(false, c.Guid), c.Pharmacy);
        EXPECT_EQ(TsfdaSettings::GuidToAction(true, c.Guid), c.Warehouse);
    }
}

// Two saves leave one row; a new object reads everything back; the stored
// passwords are enciphered under the installation's key, and a password
// stored plain (by hand, or by an older version) still reads.
TEST_F(TsfdaSettingsTest, TwoSavesLeaveOneRowItsPasswordsEnciphered) {
    // Must outlive the checks on the stored passwords, which read the key file again.
    const kvtest::TempDir folder;
    const std::string keyFile = (folder.Path() / "text.key").string();
    // The temporary stream closes at the end of this statement, so the key is on disk before the
    // file is loaded.
    std::ofstream(keyFile) << "00112233445566778899aabbccddeeff\n";
    ::chmod(keyFile.c_str(), 0600);
    prmClasses::LoadTextCipherKeyFile(keyFile);

    {
        const std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
        settings->SetDscGLN(701);
        settings->SetDscGTIN(702);
        settings->SetDscNationalID(703);
        settings->SetDscDoctorID(2147483647);
        settings->SetStartDate(rtl::EncodeDate(2024, 2, 29));
        settings->SetLogins(sfdaSetLogins);
        settings->Save();
        // One value changes between the saves. Reading back 704 and not 701 shows that the second
        // save updated the row.
        settings->SetDscGLN(704);
        settings->Save();
    }
    // Counts by name alone, so a second row under another RegGuid or RegData would be noticed too.
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'SFDASettings'"), "1");
    const std::string stored = Stored();
    EXPECT_EQ(stored.find("p@ss"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("كلمة-السر"), std::string::npos) << stored;
    EXPECT_EQ(prmClasses::prmTextDecrypt(StoredPass(0), prmClasses::ReadCipherKeyFile(keyFile)), "p@ss-٣");
    EXPECT_EQ(prmClasses::prmTextDecrypt(StoredPass(1), prmClasses::ReadCipherKeyFile(keyFile)), "كلمة-السر");

    const std::unique_ptr<TsfdaSettings> back = rtl::New<TsfdaSettings>();
    EXPECT_EQ(back->DscGLN(), 704);
    EXPECT_EQ(back->DscGTIN(), 702);
    EXPECT_EQ(back->DscNationalID(), 703);
    EXPECT_EQ(back->DscDoctorID(), 2147483647);
    EXPECT_EQ(back->StartDate().Value, rtl::EncodeDate(2024, 2, 29).Value);
    EXPECT_EQ(back->EnumWarehouses(), (std::vector<Integer>{3, 5}));
    std::string pass;
    // No settings object is passed, so the login must come from what was saved.
    stcClasses::sfdaProcess(3, [&](TsfdaApp& vApp) { pass = vApp.Pass(); });
    EXPECT_EQ(pass, "p@ss-٣");

    // Under another key the password is not made up: nothing is called.
    prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
    // A password that cannot be deciphered is handled like a missing warehouse: no exception, no
    // call, one log line.
    bool called = false;
    stcClasses::sfdaProcess(3, [&](TsfdaApp&) { called = true; });
    sfdaSetDrainQueue();
    EXPECT_FALSE(called);
    EXPECT_TRUE(Log->Holds("Cannot decipher the track-and-trace password of warehouse [3]"));
}

TEST_F(TsfdaSettingsTest, APlainOrOlderPasswordStillReadsAndIsEncipheredOnSave) {
    // SNOW 2.0 under the shipped key: the older form of the text cipher.
    const std::string older =
        R"(<encrypt type=\"hs\" version=\"1.0\" encoding=\"utf-8\">B18B2DD03599F52FF8ABE4C07A81A3C12042F07CE4001DE15C14172FE2EA56D2)";
    // The older text is spliced into a JSON string, which is why its quotes are written with a
    // backslash. Store then escapes the whole once more for the outer JSON.
    Store(R"([{"Warehouse": 3, "User": "u3", "Pass": "plain-٣"}, {"Warehouse": 5, "User": "u5", "Pass": ")" + older +
          R"("}])");
    const std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    EXPECT_EQ(settings->DscGLN(), 9);
    EXPECT_EQ(TsfdaSettings::LoginPass(settings->WhrLogin(3)), "plain-٣");
    EXPECT_EQ(TsfdaSettings::LoginPass(settings->WhrLogin(5)), "كلمة السر: Secret-42 ✓");
    // Nothing was changed since reading, yet Save rewrites both passwords.
    settings->Save();
    EXPECT_EQ(Stored().find("plain-٣"), std::string::npos) << Stored();
    for (const Integer index : {0, 1}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(StoredPass(index).starts_with(prmClasses::prmEncryptHeader)) << StoredPass(index);
    }
    // One decryption gives the plain text back, so a password that was already enciphered is not
    // enciphered twice. Without a key argument the key in force is used, here the default one,
    // since this test loads no other.
    EXPECT_EQ(prmClasses::prmTextDecrypt(StoredPass(1)), "كلمة السر: Secret-42 ✓");
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'SFDASettings'"), "1");
}

} // namespace
