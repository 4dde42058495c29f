// Web users and customer accounts on a firm database of the test
// PostgreSQL: accounts made for the web users who ordered (or found by their
// e-mail), web users made for the accounts that have an e-mail, and the
// look-ups and link between the two. Rows are inserted as the web shop and
// the accounting screens would.
#include "modules/store/tests/stfSessionTesting.h"

#include "modules/stock/tests/stcLogLines.h"

#include "framework/objects/prmClassesLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Matches between web users and accounts are checked by calling the agent and then reading the
// tables with SQL. SetUp creates the descriptors and a parent account, Settings stores which
// descriptor holds which value, and Account, WebUser and Order add the rows of a case. Settings
// has to run before a synchronising call, because the agent finds the parent and the e-mail
// descriptor there. Caught log lines show why a call was refused. The ids below must stay equal to
// the 71 to 74 written out in the SQL texts.
constexpr Integer kEmailDsc = 71, kPhoneDsc = 72, kCityDsc = 73, kBirthdayDsc = 74;

class TstfAccountsTest : public stftest::TstfSessionTest {
protected:
    void SetUp() override {
        TstfSessionTest::SetUp();
        if (IsSkipped()) return;
        // All four are text descriptors, the birthday too, so a birthday is stored as a text such
        // as 1990-05-17 and checked as a date on the web user.
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
             "\"DscGuids\") values (71, 'البريد', 0, 'Text', '', '{Elements}'), (72, 'الهاتف', 0, 'Text', '', "
             "'{Elements}'), (73, 'المدينة', 0, 'Text', '', '{Elements}'), (74, 'الميلاد', 0, 'Text', '', "
             "'{Elements}')");
        // The customers' parent: a debit account of a region, final account,
        // dealer and department of its own.
        Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (9, 'الوسطى')");
        Exec("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (6, 'المبيعات')");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (300, 'الميزانية', true), "
             "(310, 'وسطاء', false)");
        // The copied attributes all differ (type 1, region 9, final account 300, dealer 310,
        // department 6), so a value that lands in the wrong column shows in the result.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"AccType\", \"AccRegion\", "
             "\"AccFinal\", \"AccDealer\", \"ElmDepartment\") values (400, 'عملاء المتجر', true, 1, 9, 300, 310, 6)");
        Agent = LogIn();
        // After a fatal failure in SetUp the test body is not run, so the tests can use Agent
        // without checking it again.
        ASSERT_NE(Agent, nullptr);
        // What earlier tests logged for the main thread reaches their log, not this one.
        while (rtl::ProcessPending()) {
        }
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        // The logger is shared by the whole process, so it is taken out here; otherwise lines of
        // later tests would still go to this fixture's log.
        prmClasses::Log()->SetLogger(nullptr);
        TstfSessionTest::TearDown();
    }
    // vEmail is the id of the e-mail descriptor, and 0 means that none is set. The other settings
    // are the same in each case, so a refusal can only come from the e-mail.
    void Settings(Integer vEmail) {
        const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
        settings->SetAccParent(400);
        settings->SetDscAccEmail(vEmail);
        settings->SetDscAccPhone(kPhoneDsc);
        settings->SetDscAccCity(kCityDsc);
        settings->SetDscAccBirthday(kBirthdayDsc);
        // The settings object is a local one, so its values reach the agent only by being saved.
        settings->Save();
    }
    // An account with its e-mail and other descriptor values.
    void Account(Integer vID, const std::string& vName, const std::string& vEmail, const std::string& vBirthday = "") {
        // The name goes into the SQL as it stands, so the caller doubles a quote: O''Hara Trading
        // is stored as O'Hara Trading.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (" + std::to_string(vID) +
             ", '" + vName + "', 400)");
        // The rows are numbered 0 to 3 within the account. Phone and city are the same for each
        // account, and the birthday row is added only when a birthday is given; without one the
        // account has three rows.
        Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
             "\"DscdValue\") values ('Elements', 0, " +
             std::to_string(vID) + ", 0, 71, '" + vEmail + "'), ('Elements', 0, " + std::to_string(vID) +
             ", 1, 72, '0501234567'), ('Elements', 0, " + std::to_string(vID) + ", 2, 73, 'جدة')" +
             (vBirthday.empty() ? std::string()
                                : ", ('Elements', 0, " + std::to_string(vID) + ", 3, 74, '" + vBirthday + "')"));
    }
    // vAccount is put in without quotes, so "null" becomes an SQL null and "501" a number.
    void WebUser(Integer vID, const std::string& vEmail, const std::string& vName, const std::string& vAccount) {
        Exec("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\", \"WusrAccount\") values (" +
             std::to_string(vID) + ", '" + vEmail + "', '" + vName + "', " + vAccount + ")");
    }
    // The order id is 64 bits wide: the ids used here, such as 5000000001, are above the 32-bit
    // maximum of 2147483647.
    void Order(Int64 vID, Integer vUser) {
        Exec("insert into \"WebOrders\" (\"WordID\", \"WordUser\", \"WordState\") values (" + std::to_string(vID) +
             ", " + std::to_string(vUser) + ", 1)");
    }

    // Comes from the log-in and is not freed by the fixture.
    TstfAgent* Agent = nullptr;
    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace

// Both directions have work waiting: user 20 has an order but no account, and account 501 has an
// e-mail but no web user. The unchanged tables are therefore due to the missing descriptor and not
// to a lack of candidates.
TEST_F(TstfAccountsTest, WithoutTheEmailDescriptorNeitherSideIsSynchronised) {
    Settings(0);
    WebUser(20, "sara@example.com", "سارة", "null");
    Order(5000000001LL, 20);
    Account(501, "شركة النور", "noor@example.com");
    EXPECT_FALSE(Agent->WebSyncUsers());
    EXPECT_FALSE(Agent->WebSyncAccounts());
    EXPECT_EQ(Log->CountOf("missing web DscAccEmail"), 2);
    EXPECT_EQ(Sql("select count(*) from \"WebUsers\" where \"WusrAccount\" is not null"), "0");
    EXPECT_EQ(Sql("select count(*) from \"WebUsers\""), "1");
    EXPECT_EQ(Agent->LookupWebUserAccount(std::string("noor@example.com")), 0) << "no descriptor, no look-up";
}

TEST_F(TstfAccountsTest, WebUsersWhoOrderedGetTheAccountOfTheirEmailOrANewContactUnderTheParent) {
    Settings(kEmailDsc);
    Account(501, "شركة النور", "noor@example.com");
    WebUser(20, "noor@example.com", "نور", "null");                     // ordered, an account has the e-mail
    WebUser(21, "sara@example.com", "سارة القحطاني", "null");           // ordered, no account of the e-mail
    WebUser(22, "browser@example.com", "زائر", "null");                 // never ordered
    WebUser(23, "linked@example.com", "مرتبط", "501");                  // has an account already
    Order(5000000001LL, 20);
    Order(5000000002LL, 21);
    // A second order of the same user. A plain join of users to orders would give user 21 twice,
    // yet only one account may be made.
    Order(5000000003LL, 21);
    Order(5000000004LL, 23);

    EXPECT_TRUE(Agent->WebSyncUsers());
    // User 21 is left out because the id of its new account is not known beforehand; the next
    // query reaches that account through the link.
    EXPECT_EQ(Sql("select string_agg(\"WusrID\" || '=' || coalesce(\"WusrAccount\"::text, 'null'), ' ' order by "
                  "\"WusrID\") from \"WebUsers\" where \"WusrID\" <> 21"),
              "20=501 22=null 23=501")
        << "the e-mail's account is linked; a user without orders gets none";
    // concat_ws skips nulls, so an attribute that was not copied would shorten the text and fail
    // the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', a.\"ElmName\", a.\"ElmParent\", a.\"AccType\", a.\"AccRegion\", "
                  "a.\"AccFinal\", a.\"AccDealer\", a.\"ElmDepartment\", a.\"AccIsContact\") from \"WebUsers\" u join "
                  "\"Accounts\" a on a.\"ElmID\" = u.\"WusrAccount\" where u.\"WusrID\" = 21"),
              "sara@example.com – سارة القحطاني|400|1|9|300|310|6|t")
        << "one contact account with the parent's type, region, final account, dealer and department";
    // None of the accounts inserted by this test has an @ in its name, so the pattern picks out
    // those named after an e-mail. The 1 is the account of user 21.
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmName\" like '%@%'"), "1") << "no account for 20";
    EXPECT_EQ(Sql("select count(*) from \"DscData\" d join \"WebUsers\" u on u.\"WusrAccount\" = d.\"DscdID\" where "
                  "u.\"WusrID\" = 21"),
              "0")
        << "no e-mail descriptor is written for the new account";
    EXPECT_EQ(Agent->LookupWebUserAccount(21), std::stoi(Sql("select \"WusrAccount\" from \"WebUsers\" where "
                                                             "\"WusrID\" = 21")));
    // False also stands for a run that had nothing to do, not only for a missing descriptor, so a
    // caller can't take it as an error by itself.
    EXPECT_FALSE(Agent->WebSyncUsers()) << "a second run finds nobody left";
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmName\" like '%@%'"), "1");
}

// A web user without an account (WusrAccount null) once made "ElmID not in
// (select WusrAccount ...)" false for every account, so no web user was made.
TEST_F(TstfAccountsTest, AccountsWithAnEmailGetAWebUserThoughSomeWebUserHasNoAccount) {
    Settings(kEmailDsc);
    Account(501, "شركة النور", "noor@example.com", "1990-05-17");
    Account(502, "O''Hara Trading", "ohara@example.com");
    Account(503, "مؤسسة الفجر", "fajr@example.com");
    // Inserted without the helper, so the account has no descriptor rows at all.
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (504, 'بلا بريد', 400)");
    WebUser(20, "guest@example.com", "ضيف", "null");
    WebUser(21, "fajr@example.com", "الفجر", "503");

    EXPECT_TRUE(Agent->WebSyncAccounts());
    // Country and birthday are given a 'null' text because concat_ws would drop them without a
    // trace. Account 501 thus ends in null|1990-05-17 and 502, which has no birthday, in
    // null|null.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"WusrAccount\", \"WusrName\", \"WusrEmail\", \"WusrPhone\", "
                  "\"WusrCity\", coalesce(\"WusrCountry\", 'null'), coalesce(\"WusrBirthday\"::date::text, 'null')), "
                  "' ' order by \"WusrAccount\") from \"WebUsers\" where \"WusrID\" not in (20, 21)"),
              "501|شركة النور|noor@example.com|0501234567|جدة|null|1990-05-17 "
              "502|O'Hara Trading|ohara@example.com|0501234567|جدة|null|null")
        << "503 has its web user, 504 no e-mail";
    EXPECT_FALSE(Agent->WebSyncAccounts()) << "every account with an e-mail has its web user now";
    // Two users were inserted above and two made for 501 and 502; the second run added none.
    EXPECT_EQ(Sql("select count(*) from \"WebUsers\""), "4");
    EXPECT_EQ(Agent->LookupWebUserAccount(std::string("ohara@example.com")), 502);
    EXPECT_EQ(Agent->LookupWebUserAccount(std::string("nobody@example.com")), 0);
}

TEST_F(TstfAccountsTest, ANewWebUserIsNamedByItsEmailAndALinkKeepsAnAccountItHas) {
    Settings(kEmailDsc);
    // An empty e-mail gives the id 0 and one log line, and no user is registered.
    EXPECT_EQ(Agent->RegisterWebUser(""), 0);
    EXPECT_EQ(Log->CountOf("not registered :("), 1);
    const Integer user = Agent->RegisterWebUser("layla@example.com");
    ASSERT_NE(user, 0);
    EXPECT_EQ(Sql("select \"WusrName\" || '|' || \"WusrEmail\" from \"WebUsers\" where \"WusrID\" = " +
                  std::to_string(user)),
              "layla@example.com|layla@example.com");
    EXPECT_EQ(Agent->LookupWebUserAccount(user), 0);
    EXPECT_EQ(Agent->LookupWebUserAccount(0), 0);

    Account(501, "شركة النور", "noor@example.com");
    Account(502, "مؤسسة الفجر", "fajr@example.com");
    Agent->UpdateWebUserAccount(user, 501);
    // Account 502 exists, so the link stays at 501 because the user already has one and not
    // because the new account is missing.
    Agent->UpdateWebUserAccount(user, 502);
    EXPECT_EQ(Agent->LookupWebUserAccount(user), 501) << "a user that has an account keeps it";
}
