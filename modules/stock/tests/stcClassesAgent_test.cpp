// The stock agent, registered as the host plug-in registers it, on a firm
// database of the test PostgreSQL with the accounting and stock schemas: its
// class and its life with the log-in among the accounting agent and a
// services agent, the kind numbers, the user's options, the privileges,
// the hidden bill lines, the caches by id; and what the library registers
// and its small name and colour routines.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The text is read with invariant settings, so the point is the decimal mark whatever the
// machine's locale. Amounts come as text rather than double because a double could not hold the
// longest one used below exactly.
Currency StcMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// The order in which the agents below opened and closed.
std::vector<std::string>& StcAgentEvents() {
    // One list for the whole process, shared by the three agent classes below and filled from
    // inside their virtual calls. It outlives each test, so the fixture empties it in SetUp.
    static std::vector<std::string> events;
    return events;
}

// Notes its events on the inner side of the real work: after the base has opened and before the
// base closes. An open that throws in the base therefore leaves no event.
class TstcTestAccAgent : public TAccAgent {
public:
    using TAccAgent::TAccAgent;
    void DoOpen(TvqeSession* vSession) override {
        TAccAgent::DoOpen(vSession);
        StcAgentEvents().push_back("open 20");
    }
    void DoClose(TvqeSession* vSession) override {
        StcAgentEvents().push_back("close 20");
        TAccAgent::DoClose(vSession);
    }
};

class TstcTestStockAgent : public TstcAgent {
public:
    using TstcAgent::TstcAgent;
    void DoOpen(TvqeSession* vSession) override {
        TstcAgent::DoOpen(vSession);
        // The text depends on whether the global accessor already answers with this very agent
        // once the base open has returned. The life-cycle test compares whole texts, so the
        // unpublished variant fails it.
        StcAgentEvents().push_back(stcClasses::stcAgent() == this ? "open 25" : "open 25 unpublished");
    }
    void DoClose(TvqeSession* vSession) override {
        StcAgentEvents().push_back("close 25");
        TstcAgent::DoClose(vSession);
    }
};

// The services agent (30), after the stock agent.
class TstcTestServicesAgent : public TsrvAgent {
public:
    using TsrvAgent::TsrvAgent;
    void DoOpen(TvqeSession* vSession) override {
        TsrvAgent::DoOpen(vSession);
        // Checks from a later agent's side that the stock agent can be reached while the services
        // agent opens, which is what opening in priority order gives it.
        StcAgentEvents().push_back(stcClasses::stcAgent() != nullptr ? "open 30" : "open 30 without stock");
    }
    void DoClose(TvqeSession* vSession) override {
        StcAgentEvents().push_back("close 30");
        TsrvAgent::DoClose(vSession);
    }
};

// The firm with the stock schema, its administrator, a clerk limited to the
// departments group 21 (department 1001) and a plain user; the three agent
// classes registered.
class TstcAgentTest : public ::testing::Test {
protected:
    // Order matters here: the database first, then the administrator, the agent classes and the
    // two further users, so that LogIn finds all of them ready. A fatal failure in SetUp keeps the
    // test body from running.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(stctest::StockResourceFolder()));
        Admin = Firm.Connect();
        {
            // The inner braces end the transaction object before the same connection is used again
            // for the inserts below.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // Registered with the later one first: the session orders them by priority.
        RegisterAgents<TstcTestServicesAgent>("TsrvAgent");
        // The test subclasses are registered under the names of the classes they extend, so a
        // session opens them in place of the plain ones.
        RegisterAgents<TstcTestStockAgent>("TstcAgent");
        RegisterAgents<TstcTestAccAgent>("TAccAgent");
        // The password is stored hashed, while LogIn passes the same "pw" in clear. The ids are
        // left to the database, which is why UserID looks them up by login name.
        for (const char* login : {"clerk", "plain"})
            Exec(*Admin, std::string("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                                     "\"UsrPassword\") values ('") +
                             login + "', '" + login + "', false, '" + vqeSessions::HashPassword("pw") + "')");
        // Drops what earlier tests of the same process left in the shared list, as the order test
        // compares it whole.
        StcAgentEvents().clear();
    }
    // Frees any session a test left open while the fixture's members still exist, since those are
    // destroyed only after TearDown returns.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Opens a session and returns its stock agent, or null if the session has none. The agent
    // lives with the session, so the pointer must not be used after Sessions()->Clear(). Any login
    // other than the administrator's is given the password "pw".
    TstcAgent* LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the move, because owned is null afterwards.
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. Callers stop on their own with ASSERT_NE on the agent.
        EXPECT_TRUE(session->Connect(params));
        prmEngines::RecentItems()->Clear();
        return session->Agents().Find<TstcAgent>();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    std::string UserID(const std::string& vLogin) {
        return Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'");
    }
    // Adds one row that ties the option to the user through the id in RegData. Call it before
    // LogIn, because the options are read at log-in. It inserts and does not replace, so give each
    // name once per user.
    void SetOption(const std::string& vLogin, const std::string& vName, const std::string& vValue) {
        Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                     "('UserOption', " +
                         UserID(vLogin) + ", '" + vName + "', '" + vValue + "')");
    }
    // Keeps the order of the list, so comparing the result checks the order of the privileges as
    // well as their names.
    static std::vector<std::string> Names(const TCustomPrivileges& vItems) {
        std::vector<std::string> names;
        for (TPrivilege* privilege : vItems)
            names.push_back(privilege->Name());
        return names;
    }

    // Members are destroyed in reverse order, so the Admin connection is gone before the Firm
    // database it was made from.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

// A plain TEST without the fixture: it needs no database. In a whole run it relies on the agent
// classes registered by fixture tests being gone again, or the Find below would not give null.
TEST(stcClassesAgent, TheAgentClassHasPriorityTwentyFiveAndNoAgentIsOpenWithoutASession) {
    EXPECT_EQ(TstcAgent::Priority(), 25);
    // Of only describes the class. It must not register it, as the lookup by the same name below
    // expects nothing.
    const TvqeAgentClass agentClass = TvqeAgentClass::Of<TstcAgent>("TstcAgent");
    EXPECT_EQ(agentClass.Priority, 25);
    EXPECT_EQ(agentClass.ClassGuid(), "stcAgent");
    EXPECT_EQ(vqeSessions::AgentClasses().Find("TstcAgent"), nullptr) << "the library registers no agent class";
    EXPECT_EQ(stcClasses::stcAgent(), nullptr);
}

TEST(stcClassesAgent, TheLibraryRegistersItsDescriptorClassesAndTheKindsPropertyForms) {
    struct TStcDscCase {
        const char* Guid;
        TvqeDscClassKind Kind;
    };
    const TStcDscCase cases[] = {{"Materials", dckElement}, {"Bills", dckEntry}, {"BilItems", dckEntry}};
    for (const TStcDscCase& c : cases) {
        SCOPED_TRACE(c.Guid);
        // Counted by a full scan, because Find returns a single item and would not reveal a Guid
        // registered twice.
        int count = 0;
        for (Integer i = 0; i < vqeDscGuids().Count(); ++i)
            if (vqeDscGuids().Items(i).Guid == c.Guid) ++count;
        EXPECT_EQ(count, 1);
        const TvqeDscGuidItem* item = vqeDscGuids().Find(c.Guid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind, c.Kind);
    }
    EXPECT_EQ(stcClasses::DscSetMaterials(), std::vector<std::string>{"Materials"});
    EXPECT_EQ(stcClasses::DscSetBills(), std::vector<std::string>{"Bills"});
    EXPECT_EQ(stcClasses::DscSetBilItems(), std::vector<std::string>{"BilItems"});

    const std::vector<std::string> lines = {"stcPayments=TPaymentsMunPropsForm",
                                            "DownCostPayments=TPaymentsMunPropsForm",
                                            "UpCostPayments=TPaymentsMunPropsForm",
                                            "PointPayments=TPaymentsMunPropsForm",
                                            "DebitBalancePayments=TPaymentsMunPropsForm",
                                            "CreditBalancePayments=TPaymentsMunPropsForm",
                                            "sfdaBuyBill=TBillsMunPropsForm",
                                            "sfdaBuyBill=TBillAccountsMunPropsForm",
                                            "sfdaBuyBill=TBillPaymentsMunPropsForm"};
    std::vector<std::string> listed;
    TStringList* supports = vqClasses::MunFormSupports();
    for (Integer i = 0; i < supports->Count(); ++i)
        listed.push_back(supports->Strings(i));
    // Whole lines are compared, not just the part before the equals sign, because sfdaBuyBill
    // stands there three times with different forms. Other lines in the list do no harm.
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), line), 1);
    }
}

// What a first and a second run of the class-level seeds do in a process
// that has run neither: the faults seen, empty when none.
std::string FirstAndSecondSeedsRun() {
    std::string faults;
    // The step captures the shared pointer by value, so the list stays alive as long as the
    // registered step does, even after this function has returned.
    const auto stepped = std::make_shared<std::vector<TSeedItems*>>();
    stcClasses::AddSeedsStep([stepped](TSeedItems* Seeds) { stepped->push_back(Seeds); });
    TSeedItems seeds;
    TstcAgent::InitSeeds(&seeds);
    if (seeds.Count() != 0) faults += "a seed of its own\n";
    const char* names[] = {"mkBuy", "mkSale", "mkRetBuy", "mkRetSale", "mkTrans", "mkProd"};
    // The names follow the numbers from 10 to 15: with i = 3, number 13 must be mkRetSale. Hit
    // must be set too, which marks the number as taken.
    for (Integer i = 0; i < 6; ++i) {
        const auto kind = vqClasses::MunClasses()->GetMunKinds(10 + i);
        if (kind.Name != names[i] || kind.Hit == 0)
            faults += "number " + std::to_string(10 + i) + " is \"" + kind.Name + "\"\n";
    }
    // Comparing with a list of exactly one pointer catches a step that did not run, ran twice or
    // was handed some other seeds list.
    if (*stepped != std::vector<TSeedItems*>{&seeds})
        faults += "the units' steps did not run once, after the numbers\n";

    TSeedItems again;
    // The line after InitSeeds is reached only if the second run was not refused. A refusal must
    // carry the "already exists" message; any other text is noted as a fault.
    try {
        TstcAgent::InitSeeds(&again);
        faults += "a second run named the numbers again\n";
    } catch (const Exception& error) {
        if (std::string(error.what()) != prmLangs::_("general->msgAlreadyExist"))
            faults += std::string("a second run refused with ") + error.what() + "\n";
    }
    // Still one entry means that the refused run threw before it reached the registered steps.
    if (stepped->size() != 1u) faults += "a refused second run went further\n";
    return faults;
}

// The kind numbers are the process's and named once: in a program run whole,
// an earlier test's log-in has named them already, so the two runs are
// watched in a process of their own (the program started again for this test
// alone).
TEST(stcClassesAgent, TheClassLevelSeedsNameTheKindNumbersOnceOnly) {
    // The style is a flag of the whole program, so it is saved here and put back at the end for
    // the tests that follow. The "threadsafe" style starts the program afresh instead of only
    // forking, so the child has no kind numbers named by earlier tests.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 for no faults and 1 otherwise. The faults go to
    // stderr, which the empty pattern accepts whatever it holds, and googletest shows them when
    // the code is wrong. _Exit leaves at once, without running static destructors.
    EXPECT_EXIT(
        {
            const std::string faults = FirstAndSecondSeedsRun();
            std::fputs(faults.c_str(), stderr);
            std::_Exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(stcClassesAgent, CostWaysLimitStatesAndDifferencesHaveTheirNamesAndColours) {
    struct TStcNameCase {
        int Value;
        const char* CostWay;
        const char* State;
        int Colour;
    };
    // The last two rows lie outside the named range. For -1 the cost way falls back to WA while
    // the state has a name and colour of its own; 7 gets the same answers as 0 throughout.
    const TStcNameCase cases[] = {
        {0, "WA", "MWL_STATE_NORMAL", 0x90EE90},         {1, "FIFO", "MWL_STATE_UNDERMINLIMIT", 0xC1B6FF},
        {2, "LIFO", "MWL_STATE_OVERMAXLIMIT", 0xE0FFFF}, {-1, "WA", "MWL_STATE_NOLIMITS", 0x1FFFFFFF},
        {7, "WA", "MWL_STATE_NORMAL", 0x90EE90},
    };
    for (const TStcNameCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(stcConsts::CostWayNames(c.Value), prmLangs::_(c.CostWay));
        EXPECT_EQ(stcConsts::MWLStateNames(c.Value), prmLangs::_(c.State));
        EXPECT_EQ(stcConsts::MWLStateColors(c.Value), c.Colour);
    }
    // Zero has no colour, while the smallest step above it, 0.0001, is already green: only the
    // sign counts, not the size.
    EXPECT_EQ(stcClasses::stcDiffToColor(Currency()), clNone);
    EXPECT_EQ(stcClasses::stcDiffToColor(StcMoney("0.0001")), prmGraphics::LightenColor(clGreen, 220));
    // This is -2^63 divided by 10000, the lowest amount a 64-bit value with four decimals can
    // hold. Code that negated it to test the sign would overflow.
    EXPECT_EQ(stcClasses::stcDiffToColor(StcMoney("-922337203685477.5808")), prmGraphics::LightenColor(clRed, 220));
    // Guards the two checks above: if LightenColor returned its input, they could not tell a
    // lightened colour from a plain one.
    EXPECT_NE(prmGraphics::LightenColor(clGreen, 220), clGreen);
}

TEST_F(TstcAgentTest, TheAgentsOpenByPriorityAndCloseInReverseAndStockAgentIsNoneAround) {
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "before log-in";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);
    TstcAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(stcClasses::stcAgent(), agent);
    EXPECT_NE(srvClasses::srvAgent(), nullptr);
    EXPECT_EQ(agent->ClassName(), "TstcAgent");
    EXPECT_EQ(StcAgentEvents(), (std::vector<std::string>{"open 20", "open 25", "open 30"}));

    // Disconnect closes the agents but does not remove the session from the list, so the log-in
    // further down adds a second one beside it.
    ASSERT_TRUE(vqeSession()->Disconnect());
    // The list is not cleared in between, so the three closings follow the three openings in one
    // sequence of six.
    EXPECT_EQ(StcAgentEvents(),
              (std::vector<std::string>{"open 20", "open 25", "open 30", "close 30", "close 25", "close 20"}));
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "after log-out";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);
    TstcAgent* again = LogIn();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stcClasses::stcAgent(), again);
    // This time there is no Disconnect first: freeing the session must by itself withdraw the
    // agent from the global accessor.
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "the session freed";
}

TEST_F(TstcAgentTest, TheUsersStockOptionsAreReadAtLogIn) {
    SetOption("clerk", "User.DiscountRate", "7.5");
    SetOption("clerk", "User.Warehouse", "2147483647");
    SetOption("clerk", "User.Dealer", "41");
    // Text that is no number must read as 0 and must not make the log-in fail.
    SetOption("plain", "User.Warehouse", "not a number");
    struct TStcOptionsCase {
        const char* Login;
        bool Limit;
        const char* Rate;
        Integer Warehouse;
        Integer Dealer;
    };
    // LimitDiscount follows from the rate option being there: clerk has 7.5 and is limited, the
    // other two have no such row and are not. 2147483647 is the largest signed 32-bit value, so
    // the warehouse is checked at its upper end.
    const TStcOptionsCase cases[] = {
        {"clerk", true, "7.5000", 2147483647, 41},
        {"plain", false, "0", 0, 0},
        {vqetest::sAdminName, false, "0", 0, 0},
    };
    for (const TStcOptionsCase& c : cases) {
        SCOPED_TRACE(c.Login);
        TstcAgent* agent = LogIn(c.Login);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->UserOptions.LimitDiscount, c.Limit);
        EXPECT_EQ(agent->UserOptions.DiscountRate, StcMoney(c.Rate));
        EXPECT_EQ(agent->UserOptions.Warehouse, c.Warehouse);
        EXPECT_EQ(agent->UserOptions.Dealer, c.Dealer);
        // Ends the session before the next login, so that each case reads its options in a session
        // of its own.
        prmEngines::Core()->Sessions()->Clear();
    }
    // Starts from values that differ from the cleared ones, so the checks show that Clear really
    // resets them.
    TstcUserOptions options{true, StcMoney("3"), 4, 5};
    options.Clear();
    EXPECT_FALSE(options.LimitDiscount);
    EXPECT_EQ(options.DiscountRate, Currency());
    EXPECT_EQ(options.Warehouse, 0);
}

TEST_F(TstcAgentTest, WithoutPriceKindsThePrivilegesAreExactlyTheThreeAndPriceKindsFollowByName) {
    TstcAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The log-in may already have read the price kinds into this cache group. Dropping it makes
    // the next call read the table, which is still empty.
    prmEngines::prmCaches()->DeleteGroup("Privileges");
    TCustomPrivileges none;
    agent->DoEnumPrivileges(&none);
    EXPECT_EQ(Names(none), (std::vector<std::string>{"MatBalances", "PriceCost", "PriceAccount"}));
    for (TPrivilege* privilege : none) {
        SCOPED_TRACE(privilege->Name());
        EXPECT_TRUE(privilege->IsGroup());
        EXPECT_EQ(privilege->OwnTitle(), "");
    }

    Exec(*Admin, "insert into \"Prices\" (\"SelmName\", \"PrcType\") values ('سعر الجملة', 0), ('Retail price', 0)");
    // This second call must come within 10 seconds of the first. The two new rows are then not
    // seen yet, and the count stays at the three fixed privileges.
    TCustomPrivileges cached;
    agent->DoEnumPrivileges(&cached);
    EXPECT_EQ(cached.Count(), 3) << "the price kinds were read less than 10 seconds ago";
    // Dropping the group again stands in for waiting until the cached price kinds expire.
    prmEngines::prmCaches()->DeleteGroup("Privileges");
    TCustomPrivileges priced;
    agent->DoEnumPrivileges(&priced);
    EXPECT_EQ(Names(priced),
              (std::vector<std::string>{"MatBalances", "PriceCost", "PriceAccount", "سعر الجملة", "Retail price"}));
    // Index 3 is the first entry after the three fixed privileges, hence the first price kind.
    EXPECT_EQ(priced.Items(3)->ClassName(), "TUserPrivilege");
    EXPECT_EQ(priced.Items(3)->Title(), "سعر الجملة") << "a price kind's title is its name, untranslated";
}

TEST_F(TstcAgentTest, HiddenBillLinesAreThoseOfMaterialsOutsideTheUsersDepartments) {
    // Clerk's group 21 holds department 1001 only, so material 7001 is visible and 7002 is hidden.
    // The first bill has just 7001; the second has both, and its one hidden line is enough.
    Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة', 0), "
                 "(1002, 'المخازن', 0)");
    Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, "
                 "'أقسام الإدارة', 'Departments', '{1001}')");
    Exec(*Admin, "update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
    Exec(*Admin, "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmDepartment\") values (7001, 'مادة الإدارة', "
                 "1001), (7002, 'مادة المخازن', 1002)");
    Exec(*Admin, "insert into \"Bills\" (\"BilID\", \"BilDate\") values (5000000001, now()), (5000000002, now())");
    Exec(*Admin,
         "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\") values (5000000001, 0, 7001), "
         "(5000000002, 0, 7001), (5000000002, 1, 7002)");

    TstcAgent* clerk = LogIn("clerk");
    ASSERT_NE(clerk, nullptr);
    // Bill 0 has no lines, so nothing in it can be hidden.
    EXPECT_FALSE(clerk->CheckHiddenItems(0));
    EXPECT_FALSE(clerk->CheckHiddenItems(5000000001LL));
    // Cut to 32 bits, 5000000002 would become 705032706, a bill without lines, and the answer
    // would wrongly be false.
    EXPECT_TRUE(clerk->CheckHiddenItems(5000000002LL)) << "a line of the other department, past a 32-bit id";
    prmEngines::Core()->Sessions()->Clear();

    // The same bill as for clerk, now asked by a user with no group set: without a group there is
    // no limit, so the line of 7002 is not hidden.
    TstcAgent* admin = LogIn();
    ASSERT_NE(admin, nullptr);
    EXPECT_FALSE(admin->CheckHiddenItems(5000000002LL)) << "no departments group";
}

TEST_F(TstcAgentTest, MaterialClassesAndModelsAreIndexedByTheirIds) {
    TstcAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The result is indexed by id, so its size is the highest id plus one. With no rows that still
    // leaves slot 0, and callers can count on at least one element.
    const std::vector<TMatClassesRec> empty = agent->BuildMatClasses();
    ASSERT_EQ(empty.size(), 1u) << "one cleared slot for an empty table";
    EXPECT_EQ(empty[0].ID, 0);

    Exec(*Admin, "insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (2, 'أغذية'), (5, 'Electronics')");
    const std::vector<TMatClassesRec> classes = agent->BuildMatClasses();
    // The highest id is 5, which gives slots 0 to 5. Ids 2 and 5 are filled; the gaps 0, 1, 3 and
    // 4 stay cleared, as the loop below checks.
    ASSERT_EQ(classes.size(), 6u);
    EXPECT_EQ(classes[2].Name, "أغذية");
    EXPECT_EQ(classes[5].Name, "Electronics");
    for (size_t i : {0u, 1u, 3u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(classes[i].ID, 0);
        EXPECT_EQ(classes[i].Name, "");
    }

    Exec(*Admin, "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'قلم'), (9, 'دفتر')");
    Exec(*Admin,
         "insert into \"Models\" (\"MdlElement\", \"MdlName\", \"MdlData\") values (3, 'الأول', 'object A end'), "
         "(3, 'الثاني', 'object B end')");
    const TKeyArray models = agent->BuildMatModels();
    // The size follows the materials and not the models: the highest material id is 9, though only
    // material 3 has models.
    ASSERT_EQ(models.size(), 10u);
    EXPECT_EQ(models[3].Hit, 1);
    // Both models belong to material 3 and share one slot. The expected name is taken from the row
    // lying last in the table by ctid, PostgreSQL's physical row position, instead of assuming
    // which one a plain read returns last.
    const std::string last =
        Sql("select \"MdlName\" from \"Models\" where \"MdlElement\" = 3 order by ctid desc limit 1");
    EXPECT_EQ(models[3].Name, last) << "the model read last wins";
    EXPECT_EQ(models[9].Hit, 0) << "a material without a model";
    EXPECT_EQ(models[9].Name, "");
}

TEST_F(TstcAgentTest, AnExpenseLineCountsWhenItNamesAnAccountAndCarriesAnAmount) {
    Exec(*Admin,
         "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (900001, 'مصروف النظافة', 0), "
         "(900002, 'إيراد الخدمات', 0)");
    Exec(*Admin, "insert into \"Services\" (\"ElmID\", \"ElmName\") values (8002, 'صيانة'), (8001, 'تنظيف')");
    // The rows go in out of order on purpose of the check below, which expects them by master and
    // then by number: 8001 with 0 to 3, then 8002 with 0.
    Exec(*Admin,
         "insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
         "\"SaceRate\", \"SaceValue\", \"SacePrice\") values (8002, 0, 900001, null, 0, 0, 0.0001), "
         "(8001, 3, null, 900002, 0, 0, 2.5), (8001, 1, null, null, 0, 5, 0), (8001, 0, 900001, null, 0, 0, 0), "
         "(8001, 2, 900001, null, 10, 0, 0)");
    TstcAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const TAccExpensesArr expenses = agent->BuildAccExpenses();
    struct TStcExpenseCase {
        Integer Master;
        Integer Number;
        uint8_t Hit;
    };
    // A line counts when it has either account and at least one of rate, value and price. 8001/2
    // has an account and rate 10, 8001/3 only the benefit account and price 2.5, and 8002/0 an
    // account and the smallest price, 0.0001. Lines that do not count stay in the result with _Hit
    // at 0.
    const TStcExpenseCase cases[] = {
        {8001, 0, 0}, // an account, but no rate, value or price
        {8001, 1, 0}, // a value, but neither account
        {8001, 2, 1}, {8001, 3, 1}, {8002, 0, 1},
    };
    // Fatal, because the loop below indexes cases by the size of expenses and would run past its
    // end if there were more.
    ASSERT_EQ(expenses.size(), std::size(cases));
    for (size_t i = 0; i < expenses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expenses[i].Master, cases[i].Master);
        EXPECT_EQ(expenses[i].Number, cases[i].Number);
        EXPECT_EQ(expenses[i]._Hit, cases[i].Hit);
    }
    EXPECT_EQ(expenses[3].Price, StcMoney("2.5"));
}

} // namespace
