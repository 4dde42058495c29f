// The accounting agent, registered as the tests register it, on a firm
// database of the test PostgreSQL with the accounting schema: its class and
// life with the log-in, the currency table and the base currency, the base
// currency's name and the right it needs, branches, financial periods, the
// user's defaults, the departments view "Accounts" on every connection of a
// limited user, and the unit's registries.
#include "modules/accounting/agent/vqaClasses.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsClients.h"
#include "core/dataserver/vqdsDB.h"
#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The casts narrow without a check, so callers pass real calendar numbers. The tests use the
// result both as a date to hand in and as the value expected back.
TDateTime AccDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// The administrator (the firm's first user), a clerk limited to the
// departments group 21 (department 1001) and a user without rights.
class TAccAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands first because MakeFirmWithAdministrator needs the test server, and the rest of
        // the set-up writes through the connection it returns.
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The library registers no agent class by itself, so without this line a session would
        // open without the agent and LogIn would find none. It has to come before the first log-in
        // of a test.
        RegisterAgents<TAccAgent>("TAccAgent");
        AddUser("clerk");
        AddUser("plain");
    }
    // The sessions belong to the core, not to the fixture, and would outlive the test. TearDown
    // runs before the fixture's members are destroyed, so the sessions go while the firm's
    // database is still there.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // The login doubles as the element's name, and every user made here gets the password "pw",
    // which LogIn sends for any login but the administrator's. The row holds the hash made by
    // HashPassword, not the text.
    void AddUser(const std::string& vLogin) {
        Exec(*Admin,
             "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values ('" +
                 vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "')");
    }
    // A session of the core's list logged in as vLogin; its accounting agent.
    TAccAgent* LogIn(const std::string& vLogin = vqetest::sAdminName) {
        // The parameters start as the administrator's. For another login only the user's name and
        // password are put over them, so the firm and its server stay the same.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, since owned is empty afterwards. From then
        // on the core's list owns the session, and the returned agent is good only until that
        // session logs out or the list is cleared.
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // An ASSERT macro returns without a value and so cannot stand in a function that returns a
        // pointer. A failed log-in is noted here and the function goes on, which is why callers
        // check the agent for null themselves.
        EXPECT_TRUE(session->Connect(params));
        prmEngines::RecentItems()->Clear();
        return session->Agents().Find<TAccAgent>();
    }
    // Replaces the whole table by the given rows, written as SQL tuples in the column order below.
    // Call it before LogIn: the process-wide currency table and the base currency are read at
    // log-in.
    void SetCurrencies(const std::string& vValues) {
        Exec(*Admin, "delete from \"Currencies\"");
        // An empty text leaves the table empty; "values" with no row after it is not valid SQL.
        if (!vValues.empty())
            Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", "
                         "\"CurPartValue\", \"CurEqu\", \"CurBuy\", \"CurSale\") values " +
                             vValues);
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // The id stays text because the caller joins it into another statement.
    std::string UserID(const std::string& vLogin) {
        return Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'");
    }
    // Departments 1001 and 1002, the group 21 of 1001 for the clerk, and
    // accounts of both, of none and a book.
    void AddDepartmentsAndAccounts() {
        // The tests call this before LogIn, so that the clerk's limit is in the database when his
        // session opens. The chain runs from the user to group 21 and from the group's list {1001}
        // to the accounts whose department is 1001.
        Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة', 0), "
                     "(1002, 'المخازن', 0)");
        Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, "
                     "'أقسام الإدارة', 'Departments', '{1001}')");
        // Only the clerk gets a group. The administrator and "plain" keep no limit, and the tests
        // expect them to see all four accounts.
        Exec(*Admin, "update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
        // Clears the four fixed ids first, so that the insert cannot meet rows already holding
        // them.
        Exec(*Admin, "delete from \"Accounts\" where \"ElmID\" between 900001 and 900004");
        // Two accounts lie in department 1001, one in 1002 and one in none. The last tells whether
        // an account without a department counts as the clerk's: it does not, he sees 900001 and
        // 900002 only.
        Exec(*Admin,
             "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", \"ElmDepartment\") "
             "values (900001, 'الصندوق الرئيسي', true, 0, 1001), (900002, 'صندوق الفرع', false, 900001, 1001), "
             "(900003, 'مخزون المستودع', false, 0, 1002), (900004, 'حساب عام', false, 0, null)");
    }
    // The names of the test accounts the connection sees.
    static std::string TestAccounts(TkvcSQLConnection& vConnection) {
        // "Accounts" is named without a schema, so a connection that has its own view of that name
        // reads the view and others read the table. The fixed order makes the joined text
        // comparable, and coalesce turns the null that string_agg gives for no rows into an empty
        // text.
        return Scalar(vConnection, "select coalesce(string_agg(\"ElmName\", ',' order by \"ElmID\"), '') from "
                                   "\"Accounts\" where \"ElmID\" between 900001 and 900004");
    }

    // Members are destroyed from the last to the first, so Admin closes its connection before Firm
    // goes. Keep Firm declared ahead of it.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

TEST(vqaClasses, TheAgentClassHasPriorityTwentyAndNoAgentIsOpenWithoutASession) {
    EXPECT_EQ(TAccAgent::Priority(), 20);
    EXPECT_EQ(TvqeAgentClass::Of<TAccAgent>("TAccAgent").Priority, 20);
    // The guid is the class name without its leading T: "TAccAgent" gives "AccAgent".
    EXPECT_EQ(TvqeAgentClass::Of<TAccAgent>("TAccAgent").ClassGuid(), "AccAgent");
    // Of describes the class without registering it, so the two calls above do not disturb this
    // check. A registration left behind by a test of the fixture would fail it.
    EXPECT_EQ(vqeSessions::AgentClasses().Find("TAccAgent"), nullptr) << "the library registers no agent class";
    EXPECT_EQ(vqaClasses::AccAgent(), nullptr);
}

TEST(vqaClasses, TheLibraryRegistersTheAccountingDescriptorClassesAndPeriodNames) {
    struct TDscCase {
        const char* Guid;
        TvqeDscClassKind Kind;
    };
    const TDscCase cases[] = {{"Accounts", dckElement}, {"SubAccounts", dckElement}, {"Batches", dckElement},
                              {"VouItems", dckEntry},   {"Payments", dckEntry},      {"CurExchanges", dckEntry}};
    for (const TDscCase& c : cases) {
        SCOPED_TRACE(c.Guid);
        int count = 0;
        // Find stops at a match and could not show that a guid was registered twice, so the
        // entries are counted by hand as well.
        for (Integer i = 0; i < vqeDscGuids().Count(); ++i)
            if (vqeDscGuids().Items(i).Guid == c.Guid) ++count;
        EXPECT_EQ(count, 1);
        const TvqeDscGuidItem* item = vqeDscGuids().Find(c.Guid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind, c.Kind);
        EXPECT_EQ(item->Feature, 20);
    }
    // The enumeration is looked for by its type information, not by a name, so another enumeration
    // with similar names would not pass for it.
    bool periods = false;
    for (Integer i = 0; i < prmLangs::LangEnums()->Count(); ++i)
        if (prmLangs::LangEnums()->Items(i)->Info() == rtl::TypeInfo<TvqaPeriod>()) periods = true;
    EXPECT_TRUE(periods);
    // EnumNames is indexed by the value's ordinal, so a name table in another order than the
    // enumeration would give a different name here.
    EXPECT_EQ(rtl::TypeInfo<TvqaPeriod>()->EnumNames.at(cpQuarter), "cpQuarter");
}

TEST(vqaClasses, IntegerArrayTextsAreReadWholeOrRefused) {
    struct TArrayCase {
        const char* Text;
        bool Valid;
        std::vector<Int64> IDs;
    };
    // Blanks around the braces and the numbers are allowed. 1099511627777 is 2 to the 40th plus 1
    // and would come back as 1 if it were cut to 32 bits. One bad element refuses the whole text:
    // "{1,,2}" does not yield 1 and 2.
    const TArrayCase cases[] = {
        {"", true, {}},
        {"{}", true, {}},
        {" { 3, 4 ,5} ", true, {3, 4, 5}},
        {"{1099511627777}", true, {1099511627777LL}},
        {"{-7}", true, {-7}},
        {"{1,,2}", false, {}},
        {"{1;2}", false, {}},
        {"{1) or true or (1}", false, {}},
        {"1,2", false, {}},
        {"{1,2", false, {}},
        {"{'1'}", false, {}},
    };
    for (const TArrayCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The list starts with 42 to tell the outcomes apart. A valid text replaces the content,
        // so even "{}" must leave it empty, while a refused one must leave the 42 standing.
        std::vector<Int64> ids = {42};
        EXPECT_EQ(vqaClasses::ParseIntArray(c.Text, ids), c.Valid);
        EXPECT_EQ(ids, c.Valid ? c.IDs : std::vector<Int64>{42}) << "a refused text leaves the list";
    }
}

// A balance alterer that counts its calls.
class TvqaTestAlter : public TAccBalanceAlter {
public:
    std::string ClassName() const override { return "TvqaTestAlter"; }
    // The counter is a static inside the function, so it is set to 0 on first use and shared by
    // all objects of the class.
    static int& Made() {
        static int made = 0;
        return made;
    }
    TvqaTestAlter() { ++Made(); }
};

TEST(vqaClasses, TheRegistriesKeepTheirEntriesInOrder) {
    TAccBalanceAlters& alters = vqaClasses::AccBalanceAlters();
    // The registries belong to the process and may hold entries already, so everything below is
    // measured from the counts taken here and not from 0.
    const Integer before = alters.Count();
    // Registering returns the zero-based place of the new entry: with n alterers before, the new
    // one is number n and the count becomes n + 1.
    EXPECT_EQ(alters.RegisterClass<TvqaTestAlter>(), before);
    EXPECT_EQ(TvqaTestAlter::Made(), 1) << "one alterer per registered class";
    ASSERT_EQ(alters.Count(), before + 1);
    EXPECT_EQ(alters.Items(before)->ClassName(), "TvqaTestAlter");

    const size_t providers = vqaClasses::VouRefDatas().size();
    // Create does not only build the record, it also registers it, which is why "Bills" turns up
    // in the loop below without a call of RegisterVouRefData.
    const TVouRefData first = TVouRefData::Create("Bills", "BilID", "BilMuniment", "BilNote");
    EXPECT_EQ(first.IDFld, "BilID");
    // With p providers at the start, "Bills" took place p, so "Orders" gets p + 1, and the
    // registry then holds p + 2.
    EXPECT_EQ(vqaClasses::RegisterVouRefData({"Orders", "OrdID", "OrdMuniment", "OrdNote"}),
              static_cast<Integer>(providers) + 1);
    std::vector<std::string> tables;
    vqaClasses::VouRefDataLoop([&](const TVouRefData& Data) { tables.push_back(Data.TableName); });
    ASSERT_EQ(tables.size(), providers + 2);
    EXPECT_EQ(tables[providers], "Bills");
    EXPECT_EQ(tables[providers + 1], "Orders");
    // Takes the two made-up providers out again, since the registry outlives this test and code
    // that walks it would meet tables that are only names here.
    vqaClasses::VouRefDatas().resize(providers);
}

// What a first and a second run of the class-level seeds do in a process
// that has run neither: the faults seen, empty when none.
std::string FirstAndSecondSeedsRun() {
    // Faults are gathered as text instead of being asserted, because this runs in a process of its
    // own that can hand back only its exit code and what it prints.
    std::string faults;
    // The step stays registered after this function returns, so it holds a share of the list by
    // value. A reference to a local list would be left dangling.
    const auto stepped = std::make_shared<std::vector<TSeedItems*>>();
    vqaClasses::AddSeedsStep([stepped](TSeedItems* Seeds) { stepped->push_back(Seeds); });
    TSeedItems seeds;
    TAccAgent::InitSeeds(&seeds);
    if (seeds.Count() != 0) faults += "a seed of its own\n";
    const char* names[] = {"mkNone", "mkOpen", "mkGeneral", "mkCash"};
    for (Integer i = 0; i < 4; ++i) {
        const TKeyRec kind = vqClasses::MunClasses()->GetMunKinds(i);
        if (kind.Name != names[i] || kind.Hit == 0)
            faults += "category " + std::to_string(i) + " is \"" + kind.Name + "\"\n";
    }
    // The list must hold exactly one entry, the address of the very object passed to InitSeeds. A
    // step run twice, or run with another object, gives a different list.
    if (*stepped != std::vector<TSeedItems*>{&seeds}) faults += "the units' steps did not run once, after the categories\n";

    // The second run gets an object of its own, so that it is refused for the categories
    // registered in the process and not for anything left in the first object.
    TSeedItems again;
    try {
        TAccAgent::InitSeeds(&again);
        // Reached only when InitSeeds returns normally; the refusal that is wanted jumps over it
        // into the handler, where its message is checked.
        faults += "a second run registered the categories again\n";
    } catch (const Exception& error) {
        if (std::string(error.what()) != prmLangs::_("general->msgAlreadyExist"))
            faults += std::string("a second run refused with ") + error.what() + "\n";
    }
    // The refusal has to come before the units' steps are run: the count is still 1, where a step
    // run for the second object would make it 2.
    if (stepped->size() != 1u) faults += "a refused second run went further\n";
    return faults;
}

// The categories are the process's and registered once: in a program run
// whole, an earlier test's log-in has registered them already, so the two
// runs are watched in a process of their own (the program started again for
// this test alone).
TEST(vqaClasses, TheClassLevelSeedsRegisterTheKindCategoriesOnceOnly) {
    // The death test style is a setting of the whole test program, so the earlier one is kept and
    // put back at the end for the tests that follow.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child turns the fault text into an exit code, 0 when it is empty and 1 otherwise, and
    // prints it for the report. It leaves through _Exit, so no static destructors or exit handlers
    // run in the child.
    EXPECT_EXIT(
        {
            const std::string faults = FirstAndSecondSeedsRun();
            std::fputs(faults.c_str(), stderr);
            std::_Exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(TAccAgentTest, TheAgentOpensWithTheLogInAndLogOutLeavesNone) {
    EXPECT_EQ(vqaClasses::AccAgent(), nullptr) << "before log-in";
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(vqaClasses::AccAgent(), agent);
    EXPECT_EQ(agent->ClassName(), "TAccAgent");

    const std::unique_ptr<TCustomPrivileges> privileges = agent->Session()->EnumPrivilege();
    const TPrivilege* balances = privileges->Find("AccBalances");
    ASSERT_NE(balances, nullptr);
    EXPECT_TRUE(balances->IsGroup());
    EXPECT_EQ(balances->OwnTitle(), "");

    // The rounders the library's units add follow the base's.
    vqaClasses::AddDataRounder({"TvqaTestRounder", nullptr});
    TvqeDataRounderClassList rounders;
    agent->DoEnumDataRounders(rounders);
    // The two rounders of the base come first and the added one last. The one added just above,
    // after the log-in, is already in the list, so the list is put together when it is asked for.
    ASSERT_EQ(rounders.Count(), 3);
    EXPECT_EQ(rounders.Items(0).Name, "TOpenVoucherRounder");
    EXPECT_EQ(rounders.Items(1).Name, "TMembershipRounder");
    EXPECT_EQ(rounders.Items(2).Name, "TvqaTestRounder");

    // The session ends here in one way, by disconnecting, and further down in the other, by being
    // freed from the core's list. AccAgent must turn null in both. The first agent pointer is not
    // used after this line.
    ASSERT_TRUE(vqeSession()->Disconnect());
    EXPECT_EQ(vqaClasses::AccAgent(), nullptr) << "after log-out";
    TAccAgent* again = LogIn();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(vqaClasses::AccAgent(), again);
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(vqaClasses::AccAgent(), nullptr) << "the session freed";
}

// The currency table is indexed by id and grows by 16 past an id that does
// not fit; the base currency is the first one rated exactly 1.
TEST_F(TAccAgentTest, TheCurrencyTableIsIndexedByIdAndTheFirstRateOfOneIsTheBase) {
    SetCurrencies("(1, 'ريال سعودي', 'SAR', 'هللة', 2, 3.75, 3.74, 3.76), (2, 'دولار أمريكي', 'USD', 'سنت', 2, 1.0, 0, "
                  "0), (5, 'يورو', 'EUR', 'سنت', 3, 1.0, 0, 0)");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const TCurInfArray& table = prmUtils::Currencies;
    // Currency 1 does not fit the empty table, which grows to 1 + 16 = 17 places; 2 and 5 then
    // fit. Reading 5 first would have made it 21.
    ASSERT_EQ(table.size(), 17u);
    // Places without a currency keep zeros and empty names, so a reader can tell a gap by its ID
    // of 0, also in the places added beyond the highest id.
    for (size_t i : {0u, 3u, 4u, 6u, 10u, 16u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].ID, 0);
        EXPECT_EQ(table[i].Equ, 0);
        EXPECT_EQ(table[i].Name, "");
    }
    EXPECT_EQ(table[1].ID, 1);
    EXPECT_EQ(table[1].Name, "ريال سعودي");
    EXPECT_EQ(table[1].Code, "SAR");
    EXPECT_EQ(table[1].Part, "هللة");
    EXPECT_EQ(table[1].Len, 2);
    EXPECT_EQ(table[1].Equ, 3.75);
    EXPECT_EQ(table[1].Buy, 3.74);
    EXPECT_EQ(table[1].Sale, 3.76);
    EXPECT_EQ(table[5].Len, 3);
    // Currencies 2 and 5 are both rated 1.0; the lower id, read first, wins. Currency 1 comes
    // before them but is rated 3.75.
    EXPECT_EQ(agent->BaseCur().ID, 2);
    EXPECT_EQ(agent->BaseCur().Name, "دولار أمريكي");
    EXPECT_EQ(agent->BaseCur().Code, "USD");
    EXPECT_EQ(agent->BaseCur().Equ, 1.0);

    // A fresh copy each time; the process-wide table is loaded by the log-in
    // only.
    Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (40, 'دينار', 0.377)");
    const TCurInfArray fresh = agent->GetCurrencies();
    // Starting again from an empty table, 1 makes 17 places, and 40 does not fit, so it grows to
    // 40 + 16 = 56. The table loaded at log-in keeps its 17.
    EXPECT_EQ(fresh.size(), 56u);
    EXPECT_EQ(fresh[40].Name, "دينار");
    EXPECT_EQ(prmUtils::Currencies.size(), 17u);
}

// An id no table can be indexed by is left out, not allocated for.
TEST_F(TAccAgentTest, ACurrencyIdBeyondTheTableIsLeftOut) {
    SetCurrencies("(3, 'ريال', 'SAR', '', 2, 1.0, 0, 0), (2000000000, 'بعيد', 'FAR', '', 2, 1.0, 0, 0)");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // 3 + 16 = 19 places, so the row with the huge id neither enlarged the table nor stopped the
    // log-in. It is also rated 1.0, yet the base stays 3.
    EXPECT_EQ(prmUtils::Currencies.size(), 19u);
    EXPECT_EQ(agent->BaseCur().ID, 3);
}

TEST_F(TAccAgentTest, WithoutARateOfExactlyOneTheBaseIsMadeByName) {
    // 1.0001 is close to 1 but not equal, so no base is found and BaseCur stays empty. The id 16
    // gives a table of 16 + 16 = 32 places, the size checked below.
    SetCurrencies("(16, 'ريال', 'SAR', '', 2, 1.0001, 0, 0)");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->BaseCur().ID, 0);
    EXPECT_EQ(agent->BaseCur().Name, "");
    EXPECT_EQ(agent->UpdateDefCur(""), 0) << "an empty name writes nothing";
    EXPECT_EQ(Sql("select count(*) from \"Currencies\""), "1");

    // With no base to rename, the call adds a row rated 1 and returns its new id.
    const Integer id = agent->UpdateDefCur("X");
    EXPECT_NE(id, 0);
    // Joining a null makes the whole text null in SQL, so the two columns that may be null are
    // wrapped. Both are empty here, which leaves three bars in a row, then the part value 2 and
    // the rate 1.
    EXPECT_EQ(Sql("select \"CurName\" || '|' || coalesce(\"CurCode\", '') || '|' || coalesce(\"CurPartName\", '') || "
                  "'|' || \"CurPartValue\" || '|' || \"CurEqu\" from \"Currencies\" where \"CurID\" = " +
                  std::to_string(id)),
              "X|||2|1");
    // The agent's own base follows the new row at once, while the process-wide table stays as the
    // log-in loaded it. Code that looks the new id up in that table finds an empty place.
    EXPECT_EQ(agent->BaseCur().ID, id);
    EXPECT_EQ(agent->BaseCur().Name, "X");
    EXPECT_EQ(agent->BaseCur().Equ, 1.0);
    EXPECT_EQ(prmUtils::Currencies.size(), 32u) << "the table is not reloaded";
    // The id comes from the database, so it is checked against the 32 places before it is used as
    // an index.
    if (id > 0 && id < 32) {
        EXPECT_EQ(prmUtils::Currencies[static_cast<size_t>(id)].Name, "");
    }
}

// The base's own name, in any letter case, writes nothing; another renames it.
TEST_F(TAccAgentTest, TheBaseCurrencysOwnNameWritesNothingAndAnotherRenamesIt) {
    SetCurrencies("(4, 'Riyal', 'SAR', '', 2, 1.0, 0, 0)");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    ASSERT_EQ(agent->BaseCur().ID, 4);
    // The counter and its trigger are made after the log-in and the first insert, so the count
    // starts at 0 and holds only what UpdateDefCur writes.
    Exec(*Admin, "create table \"CurWrites\" (n int)");
    Exec(*Admin, "insert into \"CurWrites\" values (0)");
    // The function has to return new: a "before" trigger that returns null makes PostgreSQL drop
    // the write. It fires for an update that changes no value too, so a needless write is counted
    // as well.
    Exec(*Admin, "create function \"fnCountCurWrites\"() returns trigger language plpgsql as $$ begin update "
                 "\"CurWrites\" set n = n + 1; return new; end $$");
    Exec(*Admin, "create trigger \"trgCountCurWrites\" before insert or update on \"Currencies\" for each row execute "
                 "function \"fnCountCurWrites\"()");
    struct TNameCase {
        const char* Name;
        const char* Stored;
        const char* Writes;
    };
    // The cases build on one another and the writes add up. The fourth repeats the name the third
    // has just stored, so the count stays at 1; the fifth makes it 2 and carries a quote mark that
    // must arrive in the table unharmed.
    const TNameCase cases[] = {
        {"RIYAL", "Riyal", "0"},           {"riyal", "Riyal", "0"},     {"ريال سعودي", "ريال سعودي", "1"},
        {"ريال سعودي", "ريال سعودي", "1"}, {"Riyal's", "Riyal's", "2"},
    };
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(agent->UpdateDefCur(c.Name), 4);
        EXPECT_EQ(Sql("select \"CurName\" from \"Currencies\" where \"CurID\" = 4"), c.Stored);
        EXPECT_EQ(Sql("select n from \"CurWrites\""), c.Writes);
        EXPECT_EQ(Sql("select count(*) from \"Currencies\""), "1");
    }
}

// Renaming or making the base currency needs the right of the currencies card.
TEST_F(TAccAgentTest, ChangingTheBaseCurrencyNeedsTheCurrenciesCardsUpdateRight) {
    SetCurrencies("(4, 'ريال', 'SAR', '', 2, 1.0, 0, 0)");
    TAccAgent* agent = LogIn("plain");
    ASSERT_NE(agent, nullptr);
    // The refusal must be an EprmException with this very message. A normal return lands on the
    // failure line, and an exception of another type leaves the test as an error.
    try {
        (void)agent->UpdateDefCur("دينار");
        ADD_FAILURE() << "renamed without the right";
    } catch (const EprmException& error) {
        EXPECT_EQ(std::string(error.what()), prmLangs::_("accounts->msgNoCurrencyRight"));
    }
    EXPECT_EQ(Sql("select \"CurName\" from \"Currencies\""), "ريال");
    // The refused call must leave both the row and the agent's copy of the base as they were, so
    // the right is checked before either is changed.
    EXPECT_EQ(agent->BaseCur().Name, "ريال");
    EXPECT_EQ(agent->UpdateDefCur("ريال"), 4) << "writing nothing needs no right";

    // The right is given to the running session, and the next call already goes by it, without a
    // new log-in.
    agent->Session()->GetUserGrants()->SetSecurity("CurrenciesCard.Update", gsAllow);
    EXPECT_EQ(agent->UpdateDefCur("دينار"), 4);
    EXPECT_EQ(Sql("select \"CurName\" from \"Currencies\""), "دينار");
}

TEST_F(TAccAgentTest, BranchesCountAsDataFromTheSecondRow) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec(*Admin, "delete from \"Branches\"");
    // The same agent answers differently as rows are added, so the table is read at each call.
    // None and one count as no data, two is the first that does.
    EXPECT_FALSE(agent->IsBranchesData());
    Exec(*Admin, "insert into \"Branches\" (\"ElmID\", \"ElmName\") values (7, 'الفرع الرئيسي')");
    EXPECT_FALSE(agent->IsBranchesData()) << "one branch";
    Exec(*Admin, "insert into \"Branches\" (\"ElmID\", \"ElmName\") values (8, 'فرع جدة')");
    EXPECT_TRUE(agent->IsBranchesData());
}

TEST_F(TAccAgentTest, TheDateRangeWidensToTheFinancialPeriods) {
    // Period 3 is the whole of 2026 and period 4 the first half of 2027, so a list of both has to
    // reach across the two years.
    Exec(*Admin, "insert into \"AccyLocks\" (\"AylcID\", \"AylcFromDate\", \"AylcToDate\") values (3, '2026-01-01', "
                 "'2026-12-31'), (4, '2027-01-01', '2027-06-30')");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    struct TRangeCase {
        const char* IDs;
        TDateTime From, To;
        TDateTime WantFrom, WantTo;
    };
    // A date of 0 means not set and is replaced by the period's bound. Set dates only move
    // outwards: with {3}, a start of 1 March 2026 goes back to 1 January, while one of 1 December
    // 2025 stays. A list that finds no period, such as {99}, changes nothing.
    const TRangeCase cases[] = {
        {"{3}", AccDay(2026, 3, 1), 0, AccDay(2026, 1, 1), AccDay(2026, 12, 31)},
        {"", AccDay(2026, 3, 1), 0, AccDay(2026, 3, 1), 0},
        {"{3}", 0, AccDay(2026, 2, 1), AccDay(2026, 1, 1), AccDay(2026, 12, 31)},
        {"{3}", AccDay(2025, 12, 1), AccDay(2027, 12, 31), AccDay(2025, 12, 1), AccDay(2027, 12, 31)},
        {"{3,4}", AccDay(2026, 3, 1), AccDay(2026, 4, 1), AccDay(2026, 1, 1), AccDay(2027, 6, 30)},
        {"{99}", AccDay(2026, 3, 1), AccDay(2026, 4, 1), AccDay(2026, 3, 1), AccDay(2026, 4, 1)},
        {"{}", AccDay(2026, 3, 1), AccDay(2026, 4, 1), AccDay(2026, 3, 1), AccDay(2026, 4, 1)},
    };
    for (const TRangeCase& c : cases) {
        SCOPED_TRACE(c.IDs);
        TDateTime from = c.From;
        TDateTime to = c.To;
        agent->AccyUpdateFromTo(c.IDs, from, to);
        EXPECT_EQ(double(from), double(c.WantFrom));
        EXPECT_EQ(double(to), double(c.WantTo));
    }
    // An empty list means every period here, whereas AccyUpdateFromTo with an empty list leaves
    // its dates alone, as the second case above shows.
    const TMinMax<TDateTime> all = agent->LookupAccyDates("");
    EXPECT_EQ(double(all.Min), double(AccDay(2026, 1, 1)));
    EXPECT_EQ(double(all.Max), double(AccDay(2027, 6, 30)));
    EXPECT_EQ(all.Tag, 0);
    TDateTime from = AccDay(2026, 3, 1);
    TDateTime to = 0;
    EXPECT_THROW(agent->AccyUpdateFromTo("{3) or (true", from, to), EprmException);
    EXPECT_EQ(double(from), double(AccDay(2026, 3, 1))) << "a refused list changes nothing";
}

// The number formats come from the options the accounting screens declare;
// one the program does not declare reads as empty text.
TEST_F(TAccAgentTest, TheNumberFormatsComeFromTheAccountingOptions) {
    // The options are declared before the log-in, because that is when the formats are read from
    // them.
    TprmOptionManager* manager = prmEngines::OptionManager();
    TprmCustomOption* money = TprmCustomOption::Create<TprmInternalOption>("vqaTest", "aoptMoneyFormat", "#,##0.00");
    TprmCustomOption* quantity =
        TprmCustomOption::Create<TprmInternalOption>("vqaTest", "aoptQuantityFormat", "#,##0.###");
    // A text is put in first, so that the empty one found after the log-in shows the format was
    // overwritten and not simply left untouched.
    prmUtils::DefaultFormat = "0.0000";
    TAccAgent* agent = LogIn();
    // EXPECT and not ASSERT, so that a failure does not leave the test before the lines at its end
    // take the options and formats back out of the process.
    EXPECT_NE(agent, nullptr);
    EXPECT_EQ(prmUtils::MoneyFormat, "#,##0.00");
    EXPECT_EQ(prmUtils::QuantityFormat, "#,##0.###");
    EXPECT_EQ(prmUtils::DefaultFormat, "") << "not declared here";
    (void)manager->Remove(money);
    (void)manager->Remove(quantity);
    // The formats are process-wide and would carry over into the tests that follow.
    prmUtils::MoneyFormat.clear();
    prmUtils::QuantityFormat.clear();
}

TEST_F(TAccAgentTest, TheUsersDefaultsAreReadAtLogIn) {
    const std::string clerk = UserID("clerk");
    // RegData holds the user's id, and 0 marks a value shared by all. The clerk gets a usable cash
    // account and a currency that is text; the shared currency 5 must reach nobody through
    // UserOptions.
    Exec(*Admin,
         "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('UserOption', " +
             clerk + ", 'User.AccCash', '900002'), ('UserOption', " + clerk +
             ", 'User.Currency', 'ريال'), ('UserOption', 0, 'User.Currency', '5')");
    TAccAgent* agent = LogIn("clerk");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->UserOptions.AccCash, 900002);
    // A text that is no number reads as 0 and neither stops the log-in nor falls back on the
    // shared 5.
    EXPECT_EQ(agent->UserOptions.Curr, 0) << "not a number";
    // The clerk's session is freed before the next user logs in, which also ends the agent, so the
    // pointer is set anew from the second log-in.
    prmEngines::Core()->Sessions()->Clear();
    agent = LogIn("plain");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->UserOptions.AccCash, 0);
    EXPECT_EQ(agent->UserOptions.Curr, 0) << "another user's or the shared value is not his";
}

TEST_F(TAccAgentTest, ABookIsToldFromItsAccount) {
    AddDepartmentsAndAccounts();
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->LookupAccIsBook(900001));
    EXPECT_FALSE(agent->LookupAccIsBook(900002));
    // An id without an account, be it 0 or the largest 32-bit number, answers false and raises
    // nothing.
    EXPECT_FALSE(agent->LookupAccIsBook(0));
    EXPECT_FALSE(agent->LookupAccIsBook(2147483647));
}

// A clerk limited to department 1001 sees its accounts only, on the session's
// connection, on a further one, and again after his connection was lost and
// made anew; the administrator and an unlimited user see all.
TEST_F(TAccAgentTest, AUserLimitedToDepartmentsSeesOnlyTheirAccountsOnEveryConnection) {
    AddDepartmentsAndAccounts();
    // The table of cases below keeps plain pointers into these two texts, so they have to live as
    // long as the loop.
    const std::string all = "الصندوق الرئيسي,صندوق الفرع,مخزون المستودع,حساب عام";
    const std::string own = "الصندوق الرئيسي,صندوق الفرع";
    struct TUserCase {
        const char* Login;
        const char* Seen;
    };
    const TUserCase cases[] = {{vqetest::sAdminName, all.c_str()}, {"plain", all.c_str()}, {"clerk", own.c_str()}};
    for (const TUserCase& c : cases) {
        SCOPED_TRACE(c.Login);
        TAccAgent* agent = LogIn(c.Login);
        ASSERT_NE(agent, nullptr);
        TvqeSession* session = agent->Session();
        EXPECT_EQ(TestAccounts(*session->DB()), c.Seen);
        // CreateConnection hands over a connection that already has the user's limit; nothing more
        // is called on it before the accounts are read.
        std::unique_ptr<TkvcSQLConnection> second = agent->CreateConnection();
        ASSERT_NE(second, nullptr);
        // Differing server process ids prove that this is a second connection in its own right.
        // Otherwise the next check would only read the first one's view again.
        EXPECT_NE(Scalar(*second, "select pg_backend_pid()"), Scalar(*session->DB(), "select pg_backend_pid()"));
        EXPECT_EQ(TestAccounts(*second), c.Seen) << "a further connection";
        // Both connections have been set up already, so these calls repeat the work. They must
        // neither fail on an existing view nor change what is seen.
        agent->InitAccounts();
        agent->InitAccounts(*second);
        EXPECT_EQ(TestAccounts(*second), c.Seen) << "made once per connection";
        EXPECT_FALSE(agent->LookupAccIsBook(std::string(c.Login) == "clerk" ? 900003 : 900002))
            << "the look-ups read through the view";
        // Each user's session is freed before the next turn logs in, so that one session at a time
        // is in the core's list.
        prmEngines::Core()->Sessions()->Clear();
    }
    // Admin connects directly, outside any session, so it reads the table. All four accounts are
    // still there, which shows that the clerk's limit hid rows and removed none.
    EXPECT_EQ(TestAccounts(*Admin), all) << "the table itself is untouched";
}

TEST_F(TAccAgentTest, TheDepartmentsViewComesBackWhenTheConnectionIsMadeAnew) {
    AddDepartmentsAndAccounts();
    const std::string own = "الصندوق الرئيسي,صندوق الفرع";
    TAccAgent* agent = LogIn("clerk");
    ASSERT_NE(agent, nullptr);
    TvqeSession* session = agent->Session();
    ASSERT_EQ(TestAccounts(*session->DB()), own);
    const std::string pid = Scalar(*session->DB(), "select pg_backend_pid()");
    Exec(*Admin, "select pg_terminate_backend(" + pid + ")");
    // pg_terminate_backend only sends a signal, so the test waits until the process has left the
    // list, at most 100 times 20 milliseconds, about two seconds. Going on earlier could find the
    // old connection still alive.
    for (int i = 0; i < 100 && Sql("select count(*) from pg_stat_activity where pid = " + pid) != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The order matters: first the connection is made anew, then Reconnected lets the session set
    // it up, which brings the view back. The view had gone with the old server process.
    session->DB()->RecoverConnection();
    session->Reconnected();
    EXPECT_NE(Scalar(*session->DB(), "select pg_backend_pid()"), pid);
    EXPECT_EQ(TestAccounts(*session->DB()), own);
    // The agent itself lives through the loss; only its connection was replaced.
    EXPECT_EQ(vqaClasses::AccAgent(), agent);
}

// The view goes with the log-out: a connection that stays open carries no
// user's limit on.
TEST_F(TAccAgentTest, TheLogOutTakesTheDepartmentsViewFromTheConnection) {
    AddDepartmentsAndAccounts();
    TAccAgent* agent = LogIn("clerk");
    ASSERT_NE(agent, nullptr);
    TvqeSession* session = agent->Session();
    ASSERT_EQ(TestAccounts(*session->DB()), "الصندوق الرئيسي,صندوق الفرع");
    // Only the agents are closed and the connection stays open, so the check below can still read
    // through it. It shows that the closing agent drops the view and that this does not hang on
    // the connection ending.
    session->Agents().Clear();
    EXPECT_EQ(vqaClasses::AccAgent(), nullptr);
    EXPECT_EQ(TestAccounts(*session->DB()), "الصندوق الرئيسي,صندوق الفرع,مخزون المستودع,حساب عام");
}

// Through the data server the view lives on the server's connection of the
// session, and a further connection through the server gets its own.
TEST_F(TAccAgentTest, ThroughTheDataServerTheDepartmentsViewHoldsOnEveryConnection) {
    AddDepartmentsAndAccounts();
    vqdsClients::SetSecret(vqdstest::Secret);
    // The data server is pointed at the same PostgreSQL host as the firm's database, so both ways
    // lead to the same rows.
    vqdstest::THost host("PGHost=" + Firm.Db.Host() + "\n");
    ASSERT_NE(host.Port, 0);
    const std::string port = std::to_string(host.Port);
    // These switches belong to the whole process and turn later log-ins to the data server, so
    // they have to be removed again whatever happens in the test.
    prmEngines::CMDParams()->Add("DBService=True");
    prmEngines::CMDParams()->Add("DBServicePort=" + port);
    // A guard whose destructor also runs when an ASSERT leaves the test early. It is declared
    // after host and so destroyed before it: the session and the pooled stream close while the
    // server is still running. TearDown would come too late for that, as it runs after the test
    // body.
    struct TServiceSwitches {
        std::string Port;
        ~TServiceSwitches() {
            for (const char* name : {"DBService", "DBServicePort"}) {
                // The place is looked up afresh for each name, since deleting one entry may shift
                // those behind it.
                const Integer index = prmEngines::CMDParams()->IndexOfName(name);
                if (index >= 0) prmEngines::CMDParams()->Delete(index);
            }
            // The session goes first because its connection runs over the client stream that the
            // next line frees.
            prmEngines::Core()->Sessions()->Clear();
            ClientStreamPooling().FreeClientStream("127.0.0.1", Port);
        }
    } switches{port};

    // LogIn cannot be used here, since the session also needs the data server's address among its
    // parameters.
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    params->AddValue("DBHost", TValue::From(std::string("127.0.0.1")));
    params->AddValue("UserName", TValue::From(std::string("clerk")));
    params->AddValue("Password", TValue::From(std::string("pw")));
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    TvqeSession* session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(session->Connect(params));
    prmEngines::RecentItems()->Clear();
    // Makes sure that the connection really goes through the data server. On a direct one the
    // checks below would pass as well and prove nothing about the server.
    ASSERT_NE(dynamic_cast<TvqdsPGConnection*>(session->GetDB()), nullptr) << session->GetDB()->ClassName();
    TAccAgent* agent = session->Agents().Find<TAccAgent>();
    ASSERT_NE(agent, nullptr);
    const std::string own = "الصندوق الرئيسي,صندوق الفرع";
    EXPECT_EQ(TestAccounts(*session->DB()), own);
    std::unique_ptr<TkvcSQLConnection> second = agent->CreateConnection();
    ASSERT_NE(dynamic_cast<TvqdsPGConnection*>(second.get()), nullptr);
    EXPECT_EQ(TestAccounts(*second), own) << "a further connection through the server";
    // Closes the further connection early, to show that its end does not take the view of the
    // session's own connection with it.
    second.reset();
    EXPECT_EQ(TestAccounts(*session->DB()), own) << "the session's own keeps its view";
}

} // namespace

// The agent's deletes run on the session's own transaction; a key of 0
// (or an empty list, or a kind without a reference) sends nothing.
TEST_F(TAccAgentTest, TheAgentDeletesVouchersOnTheSessionsTransaction) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The rows overlap on purpose: 12 shares a reference with 13, and reference 9 or kind 12 alone
    // would hit two of them. A delete that looked at one half of the key would take too much.
    Exec(*Admin, "insert into \"Vouchers\" (\"VouMuniment\", \"VouRefID\", \"VouDate\") values (12, 9, "
                 "'2024-03-01'), (12, 10, '2024-03-01'), (13, 9, '2024-03-01')");
    const std::string refs = "select string_agg(\"VouMuniment\" || ':' || \"VouRefID\", ',' order by \"VouMuniment\", "
                             "\"VouRefID\") from \"Vouchers\"";
    agent->DeleteVoucher(12, 0);
    // A kind of 0 with a reference that exists: ignoring the kind would remove both 12:9 and 13:9.
    agent->DeleteVoucher(0, 9);
    agent->DeleteVouchers(std::vector<Int64>{});
    agent->DeleteVouchers(Int64{0});
    agent->DeleteVouItems(0);
    agent->DeleteJurVouchers(0);
    agent->DeleteJournal(0);
    agent->DeleteAcopPayments(0);
    EXPECT_EQ(Sql(refs), "12:9,12:10,13:9");

    agent->DeleteVoucher(12, 9);
    // 12:9 is gone, and 12:10 is the one row with reference 10. Its journal was not given in the
    // insert, so it is read back. Deleting by that journal leaves 13:9, which has another.
    const std::string journal = Sql("select \"VouJournal\" from \"Vouchers\" where \"VouRefID\" = 10");
    agent->DeleteJurVouchers(std::stoll(journal));
    TkvcSQLTransaction* transaction = agent->Session()->Transaction();
    ASSERT_NE(transaction, nullptr);
    // The deletes stand in the session's transaction, and Admin reads on another connection, which
    // sees them only after the commit.
    if (transaction->Active()) transaction->Commit();
    EXPECT_EQ(Sql(refs), "13:9");
}
