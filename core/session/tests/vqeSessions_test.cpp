// The ERP session on a firm database of the test PostgreSQL: password hashes,
// the first administrator, log-in, the refusals and log-out.
#include "core/session/vqeSessions.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

TEST(vqeSessions, AHashIsSaltedAndMatchesOnlyItsPassword) {
    const std::string first = vqeSessions::HashPassword("كلمة سر-1");
    const std::string second = vqeSessions::HashPassword("كلمة سر-1");
    EXPECT_TRUE(first.starts_with("pbkdf2$210000$")) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find("كلمة"), std::string::npos);
    EXPECT_TRUE(vqeSessions::CheckPassword("كلمة سر-1", first));
    EXPECT_TRUE(vqeSessions::CheckPassword("كلمة سر-1", second));
    EXPECT_FALSE(vqeSessions::CheckPassword("كلمة سر-2", first));
    EXPECT_FALSE(vqeSessions::CheckPassword("", first));
    EXPECT_EQ(vqeSessions::HashPassword(""), "");
}

TEST(vqeSessions, AStoredTextThatIsNoHashOfOursMatchesNothing) {
    struct TCase {
        const char* Stored;
        const char* Password;
    };
    const TCase cases[] = {
        {"", ""},
        {"secret", "secret"},                          // a password kept in the clear
        {"pbkdf2$1$c2FsdA==", "x"},                    // a part missing
        {"sha1$1$c2FsdA==$aGFzaA==", "x"},             // another scheme
        {"pbkdf2$0$c2FsdA==$aGFzaA==", "x"},           // no rounds
        {"pbkdf2$-5$c2FsdA==$aGFzaA==", "x"},          // negative rounds
        {"pbkdf2$99999999999$c2FsdA==$aGFzaA==", "x"}, // rounds past any real hash
        {"pbkdf2$12x$c2FsdA==$aGFzaA==", "x"},         // rounds not a number
        {"pbkdf2$1$***$aGFzaA==", "x"},                // salt not Base64
        {"pbkdf2$1$c2FsdA==$", "x"},                   // empty hash
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_FALSE(vqeSessions::CheckPassword(c.Password, c.Stored));
    }
}

// Runs SQL on a transaction of its own, committed.
void Exec(TkvcSQLConnection& Connection, const std::string& SQL) {
    prmDB::TRExecute(Connection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText(SQL);
        (void)Command.Execute(false);
    });
}

// The log's lines from line From on.
std::string PendingLog(size_t From = 0) {
    std::string text;
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    for (size_t i = From; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

size_t LogSize() {
    return prmClasses::Log()->PendingLines().size();
}

class TvqeSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
    }
    void MakeAdministrator(const std::string& Password = "Pa$$w0rd-١٢٣") {
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        EXPECT_EQ(vqeSessions::CreateFirstAdministrator(*transaction, "Manager", Password), Password);
    }
    std::shared_ptr<IMiscParams> Params(const std::string& User, const std::string& Password,
                                        const std::string& Host = {}) const {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Firm.Name));
        params->AddValue("DBHost", TValue::From(Host.empty() ? Firm.Db.Host() : Host));
        params->AddValue("DBPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("DBUserName", TValue::From(Firm.Db.User()));
        params->AddValue("UserName", TValue::From(User));
        params->AddValue("Password", TValue::From(Password));
        return params;
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
};

TEST_F(TvqeSessionTest, TheRightPasswordLogsInAndTheLogOutIsRecorded) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("MANAGER", "Pa$$w0rd-١٢٣")));
    const TUserItem* user = session->GetLoginUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::to_string(user->ID), Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
    EXPECT_EQ(session->UserID(), user->ID);
    EXPECT_EQ(user->LoginName, "Manager");
    EXPECT_EQ(user->ViewName, "Manager");
    EXPECT_TRUE(user->IsAdmin);
    const std::string id = std::to_string(user->SessionID);
    EXPECT_EQ(Sql("select \"SesUser\" from \"Sessions\" where \"SesID\" = " + id), std::to_string(user->ID));
    EXPECT_EQ(
        Sql("select \"SesInDate\" is not null and \"SesOutDate\" is null from \"Sessions\" where \"SesID\" = " + id),
        "t");
    // Rows written during the log-in carry it.
    EXPECT_EQ(Scalar(*session->GetDB(), "select procGetVar('SesID')"), id);

    ASSERT_TRUE(session->Disconnect());
    EXPECT_FALSE(session->GetDB()->Connected());
    EXPECT_EQ(session->GetLoginUser(), nullptr);
    EXPECT_EQ(
        Sql("select \"SesOutDate\" >= \"SesInDate\" and \"SesPeriod\" >= 0 from \"Sessions\" where \"SesID\" = " + id),
        "t");
}

TEST_F(TvqeSessionTest, EveryRefusalReadsTheSameClosesTheConnectionAndRecordsNothing) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
                 "('Staff', 'staff', true, '" +
                     vqeSessions::HashPassword("staff-pw") +
                     "'), "
                     "('Newbie', 'newbie', false, ''), ('Nobody', 'nobody', false, null)");
    struct TCase {
        const char* Why;
        const char* User;
        const char* Password;
    };
    const TCase cases[] = {
        {"wrong password", "Manager", "Pa$$w0rd-123"}, {"no password", "Manager", ""},
        {"unknown user", "Ghost", "Pa$$w0rd-١٢٣"},     {"no user name", "", "Pa$$w0rd-١٢٣"},
        {"a category", "staff", "staff-pw"},           {"empty stored password", "newbie", ""},
        {"null stored password", "nobody", ""},        {"quote in the name", "x' or '1'='1", "x' or '1'='1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        auto session = rtl::New<TvqeSession>();
        try {
            (void)session->Connect(Params(c.User, c.Password));
            ADD_FAILURE() << "logged in";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), vqeSessions::sLoginRefused);
        }
        EXPECT_FALSE(session->Connected());
        EXPECT_FALSE(session->GetDB()->Connected());
        EXPECT_EQ(session->GetLoginUser(), nullptr);
        EXPECT_EQ(session->UserID(), 0);
    }
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "0");
}

TEST_F(TvqeSessionTest, ADatabaseWithoutUsersRefusesClearlyUntilItsFirstAdministratorIsMade) {
    auto session = rtl::New<TvqeSession>();
    try {
        (void)session->Connect(Params("admin", "admin"));
        ADD_FAILURE() << "logged in";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot log in: the database has no users yet; create its first administrator");
    }
    EXPECT_FALSE(session->GetDB()->Connected());

    std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
    const std::string password = vqeSessions::CreateFirstAdministrator(*transaction, "  مدير النظام  ");
    EXPECT_EQ(password.size(), 24u);
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"UsrIsAdmin\" from \"Users\""), "مدير النظام|true");
    EXPECT_EQ(Sql("select \"UsrPassword\" like 'pbkdf2$%' and strpos(\"UsrPassword\", '" + password +
                  "') = 0 from \"Users\""),
              "t");
    ASSERT_TRUE(session->Connect(Params("مدير النظام", password)));
    EXPECT_TRUE(session->GetLoginUser()->IsAdmin);

    try {
        (void)vqeSessions::CreateFirstAdministrator(*transaction, "Second", "pw");
        ADD_FAILURE() << "a second first administrator";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot create \"Second\": the database has users already");
    }
    EXPECT_EQ(Sql("select count(*) from \"Users\""), "1");
}

TEST_F(TvqeSessionTest, ChangeUserPassStoresOnlyTheHashAndNeverLogsThePassword) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("manager", "Pa$$w0rd-١٢٣")));
    const size_t from = LogSize();
    const std::string password = "New-Secret-7f3a";
    session->ChangeUserPass(session->UserID(), password);
    const std::string stored =
        Sql("select \"UsrPassword\" from \"Users\" where \"ElmID\" = " + std::to_string(session->UserID()));
    EXPECT_TRUE(stored.starts_with("pbkdf2$")) << stored;
    EXPECT_EQ(stored.find(password), std::string::npos);
    EXPECT_TRUE(vqeSessions::CheckPassword(password, stored));
    EXPECT_EQ(PendingLog(from).find(password), std::string::npos) << PendingLog(from);
    EXPECT_EQ(PendingLog(from).find(stored), std::string::npos) << PendingLog(from);
    ASSERT_TRUE(session->Disconnect());

    EXPECT_THROW((void)session->Connect(Params("manager", "Pa$$w0rd-١٢٣")), Exception);
    ASSERT_TRUE(session->Connect(Params("manager", password)));
    // An empty password is kept empty, and an empty password never logs in.
    session->ChangeUserPass(session->UserID(), "");
    EXPECT_EQ(Sql("select coalesce(\"UsrPassword\", '') from \"Users\""), "");
    ASSERT_TRUE(session->Disconnect());
    EXPECT_THROW((void)session->Connect(Params("manager", "")), Exception);
    EXPECT_EQ(PendingLog(from).find(password), std::string::npos) << PendingLog(from);
}

TEST_F(TvqeSessionTest, AFailingLogOutIsLoggedAndTheSessionStillDisconnects) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    Exec(*Admin, "drop function procLogout()");
    const size_t from = LogSize();
    EXPECT_TRUE(session->Disconnect());
    EXPECT_FALSE(session->GetDB()->Connected());
    EXPECT_NE(PendingLog(from).find("Cannot log out \"" + Firm.Name + "\""), std::string::npos) << PendingLog(from);
}

TEST_F(TvqeSessionTest, AnOutdatedDatabaseIsNotRebuiltFromAnotherHost) {
    MakeAdministrator();
    Exec(*Admin, "update \"System\" set \"SysValue\" = '0' where \"SysIdent\" = 'Version'");
    auto session = rtl::New<TvqeSession>();
    // "127.1" reaches the test server but names no host of the automatic rebuild.
    std::shared_ptr<IMiscParams> params = Params("Manager", "Pa$$w0rd-١٢٣", "127.1");
    params->AddValue("AutoRebuild", TValue::From(true));
    try {
        (void)session->Connect(params);
        ADD_FAILURE() << "connected";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Need Rebuild On Server");
    }
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "0");
    // Past the check, the log-in is the same as ever.
    params->AddValue("IgnoreVersion", TValue::From(true));
    EXPECT_TRUE(session->Connect(params));
}

} // namespace

namespace {

TEST(vqeSessions, StoredTextReadsAsTheKindOfItsDefault) {
    struct TCase {
        const char* Text;
        Variant Kind;
        Variant Expected;
    };
    const TCase cases[] = {
        {"-1", false, true},  {"T", false, true},    {"y", false, true},
        {"1", false, true},   {"True", false, true}, {"0", false, false},
        {"no", false, false}, {"", false, false},    {"12.7", 0, 12},
        {"-12.7", 0, -12},    {" 42 ", 0, 42},       {"x", 0, 0},
        {"", 0, 0},           {"9999999999", 0, 0},  {"9007199254740993", Int64(0), Int64(9007199254740993)},
        {"12.5", 0.0, 12.5},  {"nan", 0.0, 0.0},     {"12.7", "", "12.7"},
        {"قيمة", "", "قيمة"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const Variant value = vqeSessions::TextAs(c.Text, c.Kind);
        EXPECT_EQ(value.VarType(), c.Expected.VarType());
        EXPECT_EQ(value.AsString(), c.Expected.AsString());
    }
}

TEST_F(TvqeSessionTest, ALocalVariableIsSetExactlyInsideATransactionAndLoggedOutsideOne) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    TkvcSQLTransaction* transaction = session->GetTransaction();
    const size_t from = LogSize();
    session->DBSetLocalVariable("x", "a'b");
    EXPECT_NE(PendingLog(from).find("Transaction inactive for DBSetLocalVariable[x]"), std::string::npos)
        << PendingLog(from);

    transaction->Start();
    session->DBSetLocalVariable("x", "a'b");
    session->DBSetLocalVariable("flag", true);
    session->DBSetLocalVariable("count", 12);
    auto read = [&](const std::string& Name) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select procGetVar(?Name)");
        kvFields::WriteAsString(command->Param("Name"), Name);
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsString(command->Fields()->Items(0));
    };
    EXPECT_EQ(read("x"), "a'b");
    EXPECT_EQ(read("flag"), "True");
    EXPECT_EQ(read("count"), "12");
    transaction->Commit();
    // Local to the transaction: gone after it.
    transaction->Start();
    EXPECT_EQ(read("x"), "");
    transaction->Commit();
}

TEST_F(TvqeSessionTest, ASystemValueReadsAsItsDefaultsKind) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"System\" (\"SysSection\", \"SysIdent\", \"SysValue\") values "
                 "('Test', 'Ratio', '12.7'), ('Test', 'On', 'y'), ('Test', 'Name''s', 'اسم')");
    auto session = rtl::New<TvqeSession>();
    EXPECT_EQ(session->ReadSysValue("Test", "Ratio", 5).AsInteger(), 5) << "not connected";
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(session->ReadSysValue("Test", "Ratio", 0).AsInteger(), 12);
    EXPECT_EQ(session->ReadSysValue("Test", "Ratio", "").AsString(), "12.7");
    EXPECT_TRUE(session->ReadSysValue("Test", "On", false).AsBoolean());
    EXPECT_EQ(session->ReadSysValue("Test", "Name's", "").AsString(), "اسم");
    EXPECT_EQ(session->ReadSysValue("Test", "Missing", 7).AsInteger(), 7);
    EXPECT_EQ(session->ReadSysValue("Other", "Ratio", 7).AsInteger(), 7);
}

} // namespace

namespace {

TEST_F(TvqeSessionTest, TheSettingsStoreKeepsOneValuePerKeyAsText) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    session->WriteRegistry("Test", 1, "Lost", "x"); // not connected: nothing
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const Int64 data = 9007199254740993; // past a double's exact integers
    session->WriteRegistry("Test", data, "Name", "first");
    session->WriteRegistry("Test", data, "Name", "الثاني 'quoted'");
    EXPECT_EQ(session->ReadRegistry("Test", data, "Name"), "الثاني 'quoted'");
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'Test'"), "1");
    EXPECT_EQ(Sql("select \"RegData\" from \"Registry\" where \"RegGuid\" = 'Test'"), "9007199254740993");

    session->WriteRegistry("Test", 1, "When", rtl::EncodeDateTime(2026, 12, 19, 13, 45, 59, 999));
    session->WriteRegistry("Test", 1, "Yes", true);
    session->WriteRegistry("Test", 1, "No", false);
    EXPECT_EQ(session->ReadRegistry("Test", 1, "When"), "2026-12-19 13:45");
    EXPECT_EQ(session->ReadRegistry("Test", 1, "Yes"), "True");
    EXPECT_EQ(session->ReadRegistry("Test", 1, "No"), "False");

    struct TCase {
        const char* Stored;
        Variant Kind;
        Variant Expected;
    };
    const TCase cases[] = {
        {"-1", false, true}, {"T", false, true}, {"y", false, true},
        {"12.7", 0, 12},     {"x", 0, 0},        {"True", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        session->WriteRegistry("Typed", 0, "Value", c.Stored);
        EXPECT_EQ(session->ReadRegistryAs("Typed", 0, "Value", c.Kind).AsString(), c.Expected.AsString());
    }
    EXPECT_EQ(session->ReadRegistryAs("Typed", 0, "Missing", 0).AsInteger(), 0);
    EXPECT_FALSE(session->ReadRegistryAs("Typed", 0, "Missing", false).AsBoolean());

    // An empty section or name is no key.
    session->WriteRegistry("", 1, "Name", "x");
    session->WriteRegistry("Test", 1, "", "x");
    EXPECT_EQ(session->ReadRegistry("", 1, "Name"), "");
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = '' or \"RegName\" = ''"), "0");
}

TEST_F(TvqeSessionTest, SettingsAreListedDeletedAndReadInTheNextSession) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const Integer user = session->UserID();
    for (const char* name : {"b", "a", "it's"}) {
        session->WriteRegistry("UserOption", user, name, std::string("v-") + name);
        Exec(*Admin, "select pg_sleep(0.01)");
    }
    session->WriteRegistry("UserOption", 0, "a", "shared");
    session->WriteProfile(user, "Settings", "object text");
    ASSERT_TRUE(session->Disconnect());

    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(session->ReadProfile("Settings"), "object text");
    EXPECT_EQ(session->ReadProfile(0, "Settings"), "");
    EXPECT_EQ(session->EnumRegistry("UserOption", user)->CommaText(), "b,a,it's");
    using TPairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(session->EnumOptions(user, {"a", "it's", "missing"}), (TPairs{{"a", "v-a"}, {"it's", "v-it's"}}));
    EXPECT_EQ(session->EnumOptions(0, {"a"}), (TPairs{{"a", "shared"}}));
    EXPECT_TRUE(session->EnumOptions(user, {}).empty());

    session->DeleteRegistry("UserOption", user, "b");
    EXPECT_EQ(session->EnumRegistry("UserOption", user)->Count(), 2);
    session->DeleteRegistry("UserOption", user);
    EXPECT_EQ(session->EnumRegistry("UserOption", user)->Count(), 0);
    EXPECT_EQ(session->ReadRegistry("UserOption", 0, "a"), "shared");
}

} // namespace

namespace {

// A simulated reader: a sample matches a template holding the same text.
class TTestFingerReader : public TCustomFingerPrintDevice {
public:
    std::string ClassName() const override { return "TTestFingerReader"; }

protected:
    void DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) override {
        vResult = vTemplate == vData;
    }
};

TEST_F(TvqeSessionTest, AFingerprintLogsInOnlyAgainstTheNamedUsersTemplates) {
    MakeAdministrator();
    if (vqClasses::FingerPrintDevices()->Find("TestFingerReader") == nullptr)
        vqClasses::FingerPrintDevices()->Add(TFingerPrintDeviceClass::Of<TTestFingerReader>());
    Exec(*Admin,
         "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values ('Clerk', 'clerk', false)");
    Exec(*Admin,
         "insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") "
         "select \"ElmID\", 1, 'FMD-' || \"UsrLoginName\" || '-1' from \"Users\" union all "
         "select \"ElmID\", 2, 'FMD-' || \"UsrLoginName\" || '-2' from \"Users\" where \"UsrLoginName\" = 'Manager'");
    auto finger = [&](const std::string& User, const std::string& Device, const std::string& Sample) {
        std::shared_ptr<IMiscParams> params = Params(User, "");
        params->AddValue("FPDevice", TValue::From(Device));
        params->AddValue("FPFMD", TValue::From(Sample));
        return params;
    };
    struct TCase {
        const char* Why;
        const char* User;
        const char* Device;
        const char* Sample;
    };
    const TCase refused[] = {
        {"another user's finger", "Manager", "TestFingerReader", "FMD-clerk-1"},
        {"an unknown sample", "clerk", "TestFingerReader", "FMD-clerk-9"},
        {"no sample", "clerk", "TestFingerReader", ""},
        {"an unknown device", "clerk", "NoSuchReader", "FMD-clerk-1"},
        {"an unknown user", "ghost", "TestFingerReader", "FMD-clerk-1"},
    };
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Why);
        auto session = rtl::New<TvqeSession>();
        try {
            (void)session->Connect(finger(c.User, c.Device, c.Sample));
            ADD_FAILURE() << "logged in";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), vqeSessions::sLoginRefused);
        }
        EXPECT_FALSE(session->GetDB()->Connected());
    }
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "0");

    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(finger("Manager", "TestFingerReader", "FMD-Manager-2")));
    EXPECT_EQ(session->GetLoginUser()->LoginName, "Manager");
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(finger("CLERK", "TestFingerReader", "FMD-clerk-1")));
    EXPECT_EQ(session->GetLoginUser()->LoginName, "clerk");
}

} // namespace

namespace {

TprmCustomOption* Option(const std::string& Name) {
    return prmEngines::OptionManager()->GetOption(Name);
}

TEST_F(TvqeSessionTest, TheSessionRegistersTheUserAndFirmOptionsWithTheirDefaults) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    struct TCase {
        const char* Name;
        const char* Group;
        const char* Kind;
        const char* Value;
    };
    const TCase cases[] = {
        {"uoptCompleteInterval", "UserSearchGroup", "TprmEditOption", "200"},
        {"aoptLogDBActions", "AdminGroup", "TprmCheckOption", ""},
        {"aoptDataReadOnly", "AdminGroup", "TprmCheckOption", ""},
        {"aoptMunAllowDelete", "AdminGroup", "TprmCheckOption", ""},
        {"aoptDeleteNote", "AdminGroup", "TprmCheckOption", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Option(c.Name)->ClassName(), c.Kind);
        EXPECT_EQ(Option(c.Name)->Group(), c.Group);
        EXPECT_EQ(Option(c.Name)->Value(), c.Value);
    }
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 200);
    EXPECT_FALSE(Option("aoptDataReadOnly")->AsBoolean());
    const TprmOptionsGroup* search = prmEngines::OptionManager()->Groups().Find("UserSearchGroup");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->Parent(), "UserGroup");
    EXPECT_TRUE(prmEngines::OptionManager()->Groups().Find("UserGroup")->Enabled());
    ASSERT_TRUE(session->Disconnect());
    EXPECT_FALSE(prmEngines::OptionManager()->Groups().Find("UserGroup")->Enabled());
    EXPECT_FALSE(prmEngines::OptionManager()->Groups().Find("AdminGroup")->Enabled());
}

TEST_F(TvqeSessionTest, UserAndFirmOptionsPersistAcrossSessions) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                 "values ('AdminGroup', 0, 'aoptCompanyName', 'شركة الأمل')");
    {
        auto session = rtl::New<TvqeSession>();
        ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
        Option("uoptCompleteInterval")->SetValue("350");
        Option("aoptDataReadOnly")->SetValue("True");
        Option("aoptDeleteNote")->SetValue("True");
        prmEngines::OptionManager()->Save("UserGroup");
        prmEngines::OptionManager()->Save("AdminGroup");
        ASSERT_TRUE(session->Disconnect());
    }
    EXPECT_EQ(Sql("select value from \"viewAdminOptions\" where name = 'aoptDataReadOnly'"), "True");
    EXPECT_EQ(Sql("select value from \"viewAdminOptions\" where name = 'aoptDeleteNote'"), "True");
    EXPECT_EQ(Sql("select count(*) from \"viewAdminOptions\""), "5") << "one row per option, the unknown one kept";
    const std::string settings = Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Profile' and "
                                     "\"RegName\" = 'Settings' and \"RegData\" = (select \"ElmID\" from \"Users\")");
    EXPECT_NE(settings.find("uoptCompleteInterval"), std::string::npos) << settings;
    EXPECT_NE(settings.find("350"), std::string::npos) << settings;

    // Values changed in memory since are replaced by the stored ones at the next log-in.
    Option("uoptCompleteInterval")->SetValue("1");
    Option("aoptDataReadOnly")->SetValue("False");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 350);
    EXPECT_TRUE(Option("aoptDataReadOnly")->AsBoolean());
    EXPECT_TRUE(Option("aoptDeleteNote")->AsBoolean());
    EXPECT_FALSE(Option("aoptMunAllowDelete")->AsBoolean());

    // A second save replaces the rows rather than adding to them.
    Option("aoptDataReadOnly")->SetValue("False");
    prmEngines::OptionManager()->Save("AdminGroup");
    EXPECT_EQ(Sql("select value from \"viewAdminOptions\" where name = 'aoptDataReadOnly'"), "False");
    EXPECT_EQ(Sql("select count(*) from \"viewAdminOptions\""), "5");
}

TEST_F(TvqeSessionTest, OnlyAnAdministratorSavesTheFirmOptionsAndEachUserKeepsHisOwn) {
    MakeAdministrator();
    auto admin = rtl::New<TvqeSession>();
    ASSERT_TRUE(admin->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") "
                 "values ('Clerk', 'clerk', false)");
    const Integer clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    admin->ChangeUserPass(clerk, "clerk-pass");
    Option("uoptCompleteInterval")->SetValue("500");
    prmEngines::OptionManager()->Save("UserGroup");
    ASSERT_TRUE(admin->Disconnect());

    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("clerk", "clerk-pass")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 200) << "the manager's setting is his own";
    Option("uoptCompleteInterval")->SetValue("90");
    Option("aoptDataReadOnly")->SetValue("True");
    const size_t from = LogSize();
    prmEngines::OptionManager()->Save("UserGroup");
    prmEngines::OptionManager()->Save("AdminGroup");
    EXPECT_NE(PendingLog(from).find("Cannot save \"AdminGroup\""), std::string::npos) << PendingLog(from);
    EXPECT_FALSE(Option("aoptDataReadOnly")->AsBoolean()) << "the stored value is read back";
    EXPECT_EQ(Sql("select count(*) from \"viewAdminOptions\""), "0");
    ASSERT_TRUE(session->Disconnect());

    ASSERT_TRUE(admin->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 500);
    ASSERT_TRUE(admin->Disconnect());
    ASSERT_TRUE(session->Connect(Params("clerk", "clerk-pass")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 90);
}

TEST_F(TvqeSessionTest, AnUnreadableSettingsTextLeavesTheDefaults) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                 "select 'Profile', \"ElmID\", 'Settings', '} this is = no object text {' from \"Users\"");
    Option("uoptCompleteInterval")->SetValue("7");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 200);
    // Saving writes a readable text in its place.
    Option("uoptCompleteInterval")->SetValue("250");
    prmEngines::OptionManager()->Save("UserGroup");
    ASSERT_TRUE(session->Disconnect());
    Option("uoptCompleteInterval")->SetValue("7");
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 250);
}

} // namespace

namespace {

TEST_F(TvqeSessionTest, AnOptionGroupThatCannotLoadFailsTheLogInAndRecordsTheLogOut) {
    MakeAdministrator();
    Exec(*Admin, "drop view \"viewAdminOptions\"");
    auto session = rtl::New<TvqeSession>();
    std::shared_ptr<IMiscParams> params = Params("Manager", "Pa$$w0rd-١٢٣");
    params->AddValue("IgnoreVersion", TValue::From(true));
    EXPECT_THROW((void)session->Connect(params), Exception);
    EXPECT_FALSE(session->GetDB()->Connected());
    EXPECT_EQ(session->GetLoginUser(), nullptr);
    EXPECT_FALSE(prmEngines::OptionManager()->Groups().Find("AdminGroup")->Enabled());
    EXPECT_EQ(Sql("select count(*) || ':' || count(\"SesOutDate\") from \"Sessions\""), "1:1");
}

} // namespace

namespace {

TEST_F(TvqeSessionTest, TheUsersListHoldsUsersAndCategoriesAndIsReadAgainOnRequest) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                 "(2147483000, 'المحاسبون', null, true)");
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrRealName\", \"UsrIsCategory\", "
                 "\"UsrCategory\") values ('clerk', 'clerk', 'عبد الرحمن بن محمد الهاشمي', false, 2147483000)");
    auto session = rtl::New<TvqeSession>();
    EXPECT_EQ(session->Users().Count(), 0);
    EXPECT_EQ(session->GetUserViewName(1), "");
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const TvqeUsers& users = session->Users();
    ASSERT_EQ(users.Count(), 3);
    EXPECT_EQ(users.MaxID(), 2147483000);
    const Integer clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    ASSERT_NE(users.Find(clerk), nullptr);
    EXPECT_EQ(users.Find(clerk)->Category, 2147483000);
    EXPECT_FALSE(users.Find(clerk)->IsCategory);
    EXPECT_TRUE(users.Find(2147483000)->IsCategory);
    EXPECT_EQ(users.UserName(2147483000), "المحاسبون");
    EXPECT_EQ(session->GetUserViewName(clerk), "عبد الرحمن بن محمد الهاشمي");
    EXPECT_EQ(session->GetUserViewName(session->UserID()), "Manager");
    EXPECT_EQ(session->GetUserViewName(-5), "");
    EXPECT_EQ(users.UserName(0), "");
    for (Integer i = 1; i < users.Count(); ++i)
        EXPECT_LT(users.Items(i - 1).ID, users.Items(i).ID);

    Exec(*Admin, "update \"Users\" set \"UsrRealName\" = 'Ahmad' where \"UsrLoginName\" = 'clerk'");
    EXPECT_EQ(session->GetUserViewName(clerk), "عبد الرحمن بن محمد الهاشمي") << "read again only on request";
    session->UpdateUsers();
    EXPECT_EQ(session->GetUserViewName(clerk), "Ahmad");
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(session->Users().Count(), 0);
}

} // namespace
