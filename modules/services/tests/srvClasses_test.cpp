// The services agent, registered as the tests register it, on a firm database
// of the test PostgreSQL with the services schema: its class, its life with
// the log-in in the order of the agents' priorities, its look-ups and the
// refusals of a payment; the unit's document kinds with their data, options
// and settings kept through a save, the payment permission test, the tax
// price, the two seeds and what the library registers when it loads.
#include "modules/services/srvClasses.h"
#include "modules/services/tests/srvFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLists.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlPropTables.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The amount is parsed from text, not from a double, because 922337203685477.5807 has more digits
// than a double can hold. Invariant settings keep the decimal point from depending on the
// machine's locale.
Currency SrvMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// The order in which the recording agents open and close.
std::vector<std::string>& SrvAgentEvents() {
    // One list is shared by both recording agents and the tests. It lives as long as the process,
    // so a test must clear it before it compares, or events of an earlier log-in would stand in
    // front.
    static std::vector<std::string> events;
    return events;
}

// The accounting and services agents, each writing down its opening and
// closing with its priority and whether srvAgent() answered it then.
class TSrvRecordingAccAgent : public TAccAgent {
public:
    using TAccAgent::TAccAgent;
    void DoOpen(TvqeSession* vSession) override {
        // The base opens first, so the event means that accounting has finished opening. An
        // exception from the base would leave no event.
        TAccAgent::DoOpen(vSession);
        SrvAgentEvents().push_back("open 20");
    }
    void DoClose(TvqeSession* vSession) override {
        // Written before the base closes, so the list shows the order in which closings begin.
        SrvAgentEvents().push_back("close 20");
        TAccAgent::DoClose(vSession);
    }
};

// Besides the order, this agent records when srvAgent() starts and stops answering it, which a
// test cannot observe from outside in the middle of a log-in or log-out.
class TSrvRecordingAgent : public TsrvAgent {
public:
    using TsrvAgent::TsrvAgent;
    void DoOpen(TvqeSession* vSession) override {
        TsrvAgent::DoOpen(vSession);
        // The suffix appears if the base's DoOpen has already made srvAgent() return this very
        // object. An agent published later, or another one, gives a plain "open 30" and fails the
        // comparison of the lists.
        SrvAgentEvents().push_back(std::string("open 30") + (srvClasses::srvAgent() == this ? " published" : ""));
    }
    void DoClose(TvqeSession* vSession) override {
        SrvAgentEvents().push_back("close 30");
        TsrvAgent::DoClose(vSession);
        // This event is in no expected list. It is added when srvAgent() still answers after the
        // base has closed, and so turns a stale pointer into a failed comparison.
        if (srvClasses::srvAgent() != nullptr) SrvAgentEvents().push_back("still published");
    }
};

// A services firm with the administrator (the firm's first user) and a clerk
// without rights; the accounting and services agents registered.
class TSrvAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(srvtest::ServicesResourceFolder()));
        Admin = Firm.Connect();
        {
            // The block ends the life of the transaction object before the same connection is used
            // for the clerk's insert.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // The password is stored as the hash of "pw", the plain text LogIn sends for a user other
        // than the administrator. The two must be changed together.
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
                     "values ('clerk', 'clerk', false, '" +
                         vqeSessions::HashPassword("pw") + "')");
        // Registered in the reverse of their order: the session sorts them.
        RegisterAgents<TSrvRecordingAgent>("TsrvAgent");
        RegisterAgents<TSrvRecordingAccAgent>("TAccAgent");
        // The list outlives a fixture, so events of the previous test are dropped here.
        SrvAgentEvents().clear();
    }
    // TearDown runs before the fixture's members are destroyed, so the sessions, with their
    // agents, are gone while the firm database and the registrations still exist.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // A session of the core's list logged in as vLogin; its services agent.
    TsrvAgent* LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        // The parameters start out as the administrator's. For another user the name and password
        // are replaced, so a new test user must have the password "pw" too.
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the move, which empties owned. It stays valid for as
        // long as the core's list keeps the session.
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // An ASSERT cannot be used in a function that returns a value, so a failed connection is
        // reported and the code goes on. Callers therefore check the returned agent for null
        // before they use it.
        EXPECT_TRUE(session->Connect(params));
        return session->Agents().Find<TsrvAgent>();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // The accounts 901 and 902, the service 31 and the bill 5000000001 of kind
    // 41 for account 901 on journal 77 (a bill id beyond 32 bits).
    void AddBill() {
        // Account 901 serves twice, as the bill's account and as the service's tax account; 902 is
        // the service's own account.
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (901, 'شركة الأفق للتجارة'), "
                     "(902, 'إيرادات الصيانة')");
        // The price is the largest value Currency holds and the rate 7.5 has a fraction, so a
        // look-up that went through a double or an integer would show.
        Exec(*Admin,
             "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
             "\"SrvDiscountRate\", \"SrvAccTax\", \"SrvTaxRate\", \"SrvPrice\", \"SrvQntFormula\", "
             "\"SrvTotalFormula\") values (31, 'صيانة المكيفات المركزية للمباني التجارية الكبيرة', 902, -1, 7.5, "
             "901, 15, 922337203685477.5807, '[الساعات]*2', '[المساحة]*[السعر]')");
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'فاتورة "
                     "خدمة', 'srvBill')");
        // After setval with 5000000000 the next value of the sequence is 5000000001, the id the
        // tests use for the bill. The call must come before the insert, which names no id.
        Exec(*Admin, "select setval('seqsbilid', 5000000000)");
        // The id, the number and the journal are left to the database; the look-up test reads them
        // back. The total is the smallest value of Currency, the counterpart of the service's
        // largest price.
        Exec(*Admin, "insert into \"SrvBills\" (\"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilDate\", "
                     "\"SbilTotal\", \"SbilNote\") values (41, 901, 31, '2026-12-01', -922337203685477.5808, "
                     "'تركيب')");
    }

    // Members are destroyed in reverse order, so the Admin connection goes before the firm
    // database it is connected to. Keep Firm declared first.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

// Gives the kinds one function type, so that the table of cases can hold their makers side by
// side. The kind it makes is put in no session's list.
template <typename T> std::unique_ptr<TCustomMunimentItem> SrvMakeKind() {
    return std::unique_ptr<TCustomMunimentItem>(rtl::New<T>());
}

// The options of a kind after the core's own, as "name=value".
std::vector<std::string> SrvKindOptions(TCustomMunimentItem& vKind) {
    // The result is found by position: a plain core kind is asked for its options too, and as many
    // entries are skipped at the front. This relies on a kind listing the inherited options first
    // and its own after them.
    TMunOptions all;
    vKind.EnumOptions(all);
    std::unique_ptr<TCustomMunimentItem> plain(rtl::New<TvqeMunimentItem>());
    TMunOptions base;
    plain->EnumOptions(base);
    std::vector<std::string> names;
    // If the core lists n options and the bill kind n + 2, the loop returns the last two. A kind
    // that adds nothing returns an empty list.
    for (Integer i = base.Count(); i < all.Count(); ++i)
        names.push_back(all.Items(i)->Name() + "=" + (all.Items(i)->Data().AsBoolean() ? "true" : "false"));
    return names;
}

// The seed's DoUpdateExecuteParams, reachable from the test.
class TSrvSeedProbe : public TsrvMunFormSeed {
public:
    using TsrvMunFormSeed::DoUpdateExecuteParams;
    using TsrvMunFormSeed::TsrvMunFormSeed;
};

} // namespace

TEST(srvClasses, TheAgentClassHasPriorityThirtyAndTheLibraryRegistersNone) {
    EXPECT_EQ(TsrvAgent::Priority(), 30);
    // The class record must take its priority from the static Priority() of the agent, since the
    // session sorts by it.
    EXPECT_EQ(TvqeAgentClass::Of<TsrvAgent>("TsrvAgent").Priority, 30);
    EXPECT_EQ(TvqeAgentClass::Of<TsrvAgent>("TsrvAgent").ClassGuid(), "srvAgent");
    EXPECT_GT(TsrvAgent::Priority(), TAccAgent::Priority()) << "after accounting";
    // This also needs the fixture tests of the same process to leave no "TsrvAgent" registration
    // behind.
    EXPECT_EQ(vqeSessions::AgentClasses().Find("TsrvAgent"), nullptr) << "the library registers no agent class";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);
}

TEST(srvClasses, TheLibraryRegistersTheServicesDescriptorClassAndTwoKinds) {
    // Counted by hand, because Find would succeed just the same if the descriptor class were
    // registered twice.
    int count = 0;
    for (Integer i = 0; i < vqeDscGuids().Count(); ++i)
        if (vqeDscGuids().Items(i).Guid == "Services") ++count;
    EXPECT_EQ(count, 1);
    const TvqeDscGuidItem* item = vqeDscGuids().Find("Services");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind, dckElement);
    EXPECT_EQ(srvClasses::DscSetServices(), std::vector<std::string>{"Services"});

    struct TKindCase {
        const char* ClassName;
        std::function<std::unique_ptr<TCustomMunimentItem>()> Make;
        const char* Guid;
        const char* Table;
        Byte Kind;
        const char* BrowserGuid;
        const char* ReportName;
        std::vector<std::string> Options;
        std::vector<const char*> Settings;
    };
    // The payment kind is the sparse case: it has no table and no report, and adds no options to
    // the core's.
    const TKindCase cases[] = {
        {"TSrvBillMuniment",
         SrvMakeKind<TSrvBillMuniment>,
         "srvBill",
         "SrvBills",
         0,
         "srvBills",
         "repServices",
         {"MnoIsService=true", "MnoIsVoucher=true"},
         {"DefCur", "CashPayMuniment", "InternalPay", "Payments"}},
        {"TSrvPayMuniment",
         SrvMakeKind<TSrvPayMuniment>,
         "SrvPay",
         "",
         2,
         "SrvPays",
         "",
         {},
         {"DefCur", "AccBroker", "AccCash", "PayMuniment", "ReceiptMuniment"}},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        std::unique_ptr<TCustomMunimentItem> kind = c.Make();
        EXPECT_EQ(kind->ClassName(), c.ClassName);
        const TMunData data = kind->MunData();
        EXPECT_EQ(data.Guid, c.Guid);
        EXPECT_EQ(data.Group, "Services");
        EXPECT_EQ(data.Table, c.Table);
        EXPECT_EQ(data.Kind, c.Kind);
        EXPECT_EQ(data.BrowserGuid, c.BrowserGuid);
        EXPECT_EQ(data.ReportName, c.ReportName);
        EXPECT_EQ(SrvKindOptions(*kind), c.Options);
        // Looks the kind up by its Guid and compares the class name, so the registry must lead
        // back to the class made above.
        const TMunimentItemClass* registered = vqClasses::MunClasses()->Find(c.Guid);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(registered->Name, c.ClassName);
        const TPropTable* table = rtl::FindPropTable(c.ClassName);
        ASSERT_NE(table, nullptr);
        // Settings are searched by name in the property table of the class. A setting missing
        // there is reported by its name, and the loop goes on to the next.
        for (const char* setting : c.Settings)
            EXPECT_NE(rtl::FindProp(table, setting), nullptr) << setting;
        EXPECT_NE(rtl::FindProp(table, "AutoPrint"), nullptr) << "the core kind's settings are kept too";
    }
    // The defaults matter to the save test below, which sets InternalPay to the opposite value.
    std::unique_ptr<TSrvBillMuniment> bill(rtl::New<TSrvBillMuniment>());
    EXPECT_TRUE(bill->InternalPay()) << "a new bill kind pays at once";
    EXPECT_EQ(bill->CashPayMuniment(), 0);
}

// The brackets keep one id from matching another that contains its digits.
TEST(srvClasses, APaymentKindIsAllowedOnlyByItsOwnBracketedEntry) {
    struct TCase {
        const char* Payments;
        Integer ID;
        bool Allowed;
    };
    // A plain search for the digits would find 2 in "[12]" and 12 in "[112]"; with the brackets,
    // "[2]" is not part of "[12]". The empty list allows nothing, not even 0, and the sign belongs
    // to the entry, as "[-5]" shows.
    const TCase cases[] = {
        {"[2][13]", 2, true},    {"[2][13]", 13, true}, {"[2][13]", 1, false}, {"[2][13]", 3, false},
        {"[12]", 2, false},      {"[12]", 1, false},    {"[12]", 12, true},    {"[1][2]", 12, false},
        {"[112][12]", 12, true}, {"", 0, false},        {"[-5]", -5, true},    {"[2147483647]", 2147483647, true},
    };
    std::unique_ptr<TSrvBillMuniment> kind(rtl::New<TSrvBillMuniment>());
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Payments) + " " + std::to_string(c.ID));
        // The same kind is used throughout, so a new text must replace the former one: 2 is
        // allowed by "[2][13]" and refused once "[12]" is set.
        kind->SetPayments(c.Payments);
        EXPECT_EQ(kind->AllowPayment(c.ID), c.Allowed);
    }
}

// Price + Price x TaxRate / 100, rounded once, ties to even.
TEST(srvClasses, TheTaxPriceAddsTheTaxRoundedOnceToTheTenThousandth) {
    struct TCase {
        const char* Price;
        const char* TaxRate;
        const char* TaxPrice;
    };
    // In the last case price times rate is far beyond the range of Currency before the division by
    // 100, yet the tax is exactly minus the price and the answer 0. The intermediate product must
    // therefore not be held in Currency.
    const TCase cases[] = {
        {"10", "15", "11.5"},
        {"0.0001", "50", "0.0001"}, // a tax of 0.00005 rounds to the even 0
        {"0.0003", "50", "0.0005"}, // 0.00015 rounds to the even 0.0002
        {"-10", "15", "-11.5"},
        {"99.99", "0", "99.99"},
        {"0", "15", "0"},
        {"33.3333", "7.5", "35.8333"}, // 2.4999975 rounds to 2.5
        {"922337203685477.5807", "-100", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Price) + " at " + c.TaxRate);
        TsrvInfo info;
        info.Price = SrvMoney(c.Price);
        info.TaxRate = SrvMoney(c.TaxRate);
        EXPECT_EQ(info.TaxPrice(), SrvMoney(c.TaxPrice));
    }
    // One percent of the largest amount is about 9223372036854.7758, so here the sum itself does
    // not fit, unlike the last case above.
    TsrvInfo huge;
    huge.Price = Currency::MaxValue();
    huge.TaxRate = SrvMoney("1");
    EXPECT_THROW((void)huge.TaxPrice(), EOverflow) << "beyond money's range it raises, never wraps";
    // The same record is cleared after the exception, to show that Clear resets the price and
    // leaves an empty name.
    huge.Clear();
    EXPECT_EQ(huge.Price, Currency());
    EXPECT_EQ(huge.Name, "");
}

TEST(srvClasses, TheFormSeedCarriesItsServiceClassAndTheReportSeedItsFilters) {
    std::unique_ptr<TSrvSeedProbe> seed(rtl::New<TSrvSeedProbe>("srvBillsForm"));
    // The largest 32-bit value, so that a copy through a narrower type would change it.
    seed->SetSrvClass(2147483647);
    std::unique_ptr<TSrvSeedProbe> copy(rtl::New<TSrvSeedProbe>("srvBillsForm2"));
    copy->Assign(*seed);
    EXPECT_EQ(copy->SrvClass(), 2147483647);
    std::unique_ptr<TvqMunFormSeed> plain(rtl::New<TvqMunFormSeed>("plain"));
    // The plain seed has no service class to give. Assign must take what the two have in common
    // and leave SrvClass as it was, not reset it to 0.
    copy->Assign(*plain);
    EXPECT_EQ(copy->SrvClass(), 2147483647) << "another kind of seed leaves the class";

    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    copy->SetSrvClass(-3);
    // The class reaches the form as the parameter "SrvClass". A negative value is used to show
    // that the sign is kept and that the value set last is the one passed on.
    copy->DoUpdateExecuteParams(params);
    EXPECT_EQ(params->GetParam("SrvClass")->GetAsInteger(), -3);

    std::unique_ptr<TsrvFiltersReportSeed> report(rtl::New<TsrvFiltersReportSeed>("repServices"));
    const TprmIntegerList* filters = report->FilterIDs();
    ASSERT_NE(filters, nullptr);
    // The vectors are compared whole, so the order of the filters counts as well as their
    // presence; a filter that is added, moved or repeated must be changed here too.
    const std::vector<Integer> expected{40, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 50, 51, 30, 31, 32, 33, 55};
    std::vector<Integer> ids;
    for (Integer i = 0; i < filters->Count(); ++i)
        ids.push_back((*filters)[i]);
    EXPECT_EQ(ids, expected);
}

// Agents open in the order of their priorities (accounting 20, services 30)
// and close in reverse; srvAgent() answers the open one only.
TEST_F(TSrvAgentTest, TheAgentsOpenInPriorityOrderAndCloseInReverse) {
    // SetUp has registered the agent classes by now, so this shows that registration alone
    // publishes no agent.
    EXPECT_EQ(srvClasses::srvAgent(), nullptr) << "before log-in";
    TsrvAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(srvClasses::srvAgent(), agent);
    EXPECT_EQ(agent->ClassName(), "TsrvAgent");
    EXPECT_EQ(vqaClasses::AccAgent(), agent->Session()->Agents().Find<TAccAgent>());
    // An explicit log-out. The session object is still in the core's list at the time of the call,
    // so the agents close because of Disconnect and not because the session is freed.
    ASSERT_TRUE(vqeSession()->Disconnect());
    EXPECT_EQ(srvClasses::srvAgent(), nullptr) << "after log-out";
    EXPECT_EQ(vqaClasses::AccAgent(), nullptr);
    // SetUp registered services before accounting, so "open 20" in front can come from sorting by
    // priority but not from the order of registration.
    EXPECT_EQ(SrvAgentEvents(), (std::vector<std::string>{"open 20", "open 30 published", "close 30", "close 20"}));

    SrvAgentEvents().clear();
    TsrvAgent* again = LogIn();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(srvClasses::srvAgent(), again);
    // This time there is no Disconnect: freeing a logged-in session must close its agents in the
    // same order and withdraw srvAgent().
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(srvClasses::srvAgent(), nullptr) << "the session freed";
    EXPECT_EQ(SrvAgentEvents(), (std::vector<std::string>{"open 20", "open 30 published", "close 30", "close 20"}));
}

TEST_F(TSrvAgentTest, TheLookUpsReadAServiceAndABillExactly) {
    AddBill();
    TsrvAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);

    const TsrvInfo info = agent->LookupServiceInfo(31);
    EXPECT_EQ(info.ID, 31);
    EXPECT_EQ(info.Name, "صيانة المكيفات المركزية للمباني التجارية الكبيرة");
    EXPECT_EQ(info.Account, 902);
    EXPECT_EQ(info.Direction, -1);
    EXPECT_EQ(info.DiscountRate, SrvMoney("7.5"));
    EXPECT_EQ(info.AccTax, 901);
    EXPECT_EQ(info.TaxRate, SrvMoney("15"));
    // Equal to the last ten-thousandth, so the amount has passed from the numeric column to
    // Currency without rounding.
    EXPECT_EQ(info.Price, Currency::MaxValue());
    EXPECT_EQ(info.QntFormula, "[الساعات]*2");
    EXPECT_EQ(info.TotalFormula, "[المساحة]*[السعر]");
    // A missing service is no error; the caller recognises it by the ID 0 of an empty record.
    EXPECT_EQ(agent->LookupServiceInfo(32).ID, 0) << "a service that does not exist";
    EXPECT_EQ(agent->LookupServiceInfo(32).Name, "");

    const TSrvBillsRec bill = agent->LookupsrvBill(5000000001LL);
    EXPECT_EQ(bill.ID, 5000000001LL);
    EXPECT_NE(bill.Journal, 0);
    EXPECT_EQ(bill.Muniment, 41);
    EXPECT_EQ(bill.MunNumber, "1") << "numbered by the database in its kind";
    EXPECT_EQ(bill.Account, 901);
    EXPECT_EQ(bill.Service, 31);
    EXPECT_EQ(bill.Total, Currency::MinValue());
    EXPECT_EQ(bill.Note, "تركيب");
    EXPECT_EQ(bill.Equ, 1.0);
    EXPECT_EQ(bill.Date, rtl::EncodeDate(2026, 12, 1));
    EXPECT_EQ(agent->LookupsrvBill(5000000002LL), TSrvBillsRec()) << "no such bill";
    EXPECT_EQ(agent->LookupsrvBillMuniment(5000000001LL), 41);
    // 5000000001 - 4294967296 = 705032705. If the id were cut to 32 bits on its way to the
    // database, the two ids would be confused.
    EXPECT_EQ(agent->LookupsrvBillMuniment(705032705), 0) << "the low 32 bits of the id name no bill";

    // An id of 0 sends nothing: with the tables gone it still answers.
    TkvcSQLTransaction* transaction = agent->Session()->Transaction();
    ASSERT_NE(transaction, nullptr);
    // The look-ups above leave read locks on their tables until the transaction ends. Without this
    // commit the drop on the other connection would wait for them, and this thread would wait for
    // the drop.
    if (transaction->Active()) transaction->Commit();
    // The stock views over the services go with them.
    Exec(*Admin, "drop table \"SbilAccExpense\", \"SrvBills\", \"SrvAccExpense\", \"SrvDescriptors\", "
                 "\"Services\" cascade");
    // The tables are gone, so a statement sent for id 0 would raise. An empty answer shows that
    // the id is tested before the database is asked.
    EXPECT_EQ(agent->LookupServiceInfo(0).ID, 0);
    EXPECT_EQ(agent->LookupsrvBill(0), TSrvBillsRec());
    EXPECT_EQ(agent->LookupsrvBillMuniment(0), 0);
    EXPECT_EQ(agent->WriteSrvPayment(0, 12, 0, rtl::EncodeDate(2026, 12, 2), SrvMoney("10")), 0);
    // The counterpart of the zeros above: with a real id the same look-up does reach the missing
    // table, and the error is passed on, not turned into an empty record.
    EXPECT_ANY_THROW(agent->LookupServiceInfo(31)) << "a database error reaches the caller";
    // PostgreSQL refuses further statements in a transaction after an error, so the failed one is
    // ended here.
    if (transaction->Active()) transaction->Rollback();
}

// A bill kind's settings are kept with its row and read back with the kinds.
TEST_F(TSrvAgentTest, ABillKindsSettingsAreKeptThroughASave) {
    TsrvAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TvqeSession* session = agent->Session();
    // The kind is created by its Guid in the session's own list. The cast gives null if the
    // registry made another class.
    auto* kind = dynamic_cast<TSrvBillMuniment*>(vqClasses::MunClasses()->CreateItem("srvBill", session->Muniments()));
    ASSERT_NE(kind, nullptr);
    kind->SetName("فاتورة خدمات الصيانة");
    kind->SetDefCur(3);
    kind->SetCashPayMuniment(12);
    // Values other than the defaults are chosen, since a lost setting would otherwise pass
    // unnoticed: a new kind has InternalPay true and CashPayMuniment 0.
    kind->SetInternalPay(false);
    kind->SetPayments("[112][12]");
    kind->Save();
    // The id is copied now, because after the reload the kind is fetched anew by its id and the
    // old pointer is not used again.
    const Integer id = kind->ID();
    ASSERT_GT(id, 0);
    // Reads the stored JSON directly. The test never sets this option, so it must come from the
    // kind itself and be written by Save.
    EXPECT_EQ(Sql("select \"MunData\"->'Options'->>'MnoIsService' from \"Muniments\" where \"MunID\" = " +
                  std::to_string(id)),
              "true");
    session->ReloadMuniments();
    auto* reread = dynamic_cast<TSrvBillMuniment*>(session->Muniments().GetMunItem(id));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Name(), "فاتورة خدمات الصيانة");
    EXPECT_EQ(reread->DefCur(), 3);
    EXPECT_EQ(reread->CashPayMuniment(), 12);
    EXPECT_FALSE(reread->InternalPay());
    EXPECT_TRUE(reread->AllowPayment(12));
    EXPECT_FALSE(reread->AllowPayment(1));
}

// A payment needs a bill, a payment kind and a user who may use it; each
// refusal answers 0 and writes nothing, an accepted one is written.
TEST_F(TSrvAgentTest, APaymentIsRefusedWithoutABillAKindOrTheRight) {
    // The bill belongs to kind 41, which AddBill inserts with SQL; the two kinds made below get
    // ids of their own.
    AddBill();
    TsrvAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TvqeSession* session = agent->Session();
    TCustomMunimentItem* receipt = vqClasses::MunClasses()->CreateItem("CreditPayments", session->Muniments());
    ASSERT_NE(receipt, nullptr);
    receipt->SetName("سند قبض");
    receipt->Save();
    TCustomMunimentItem* bills = vqClasses::MunClasses()->CreateItem("srvBill", session->Muniments());
    ASSERT_NE(bills, nullptr);
    bills->SetName("فاتورة خدمة");
    bills->Save();
    const Integer pay = receipt->ID();
    // An id that exists but belongs to a bill kind, to tell "not a payment kind" apart from "no
    // such kind".
    const Integer notPay = bills->ID();
    session->ReloadMuniments();
    const TDateTime day = rtl::EncodeDate(2026, 12, 2);
    // One sum covers both tables, so a refusal that left a payment or a voucher behind would show
    // as a number above 0.
    const std::string written = "select (select count(*) from \"Payments\") + (select count(*) from \"Vouchers\")";

    // Account 900 does not exist yet. The refusals are decided by the bill and the kind before the
    // account matters.
    EXPECT_EQ(agent->WriteSrvPayment(5000000002LL, pay, 900, day, SrvMoney("10")), 0) << "an unknown bill";
    EXPECT_EQ(agent->WriteSrvPayment(705032705, pay, 900, day, SrvMoney("10")), 0)
        << "the low 32 bits of the bill's id name no bill";
    EXPECT_EQ(agent->WriteSrvPayment(5000000001LL, 0, 900, day, SrvMoney("10")), 0) << "no payment kind";
    EXPECT_EQ(agent->WriteSrvPayment(5000000001LL, notPay, 900, day, SrvMoney("10")), 0) << "not a payment kind";
    ASSERT_NE(agent->FindPayMuniment(pay), nullptr);
    EXPECT_EQ(agent->FindPayMuniment(pay)->ID(), pay);
    EXPECT_EQ(agent->FindPayMuniment(pay)->ClassName(), "TCreditPaymentMuniment");
    EXPECT_EQ(agent->FindPayMuniment(notPay), nullptr);
    // Checked after the whole group of refusals, so one count answers for the four calls.
    EXPECT_EQ(Sql(written), "0");

    // An accepted payment is written with its voucher.
    Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (900, 'الصندوق')");
    EXPECT_GT(agent->WriteSrvPayment(5000000001LL, pay, 900, day, SrvMoney("10")), 0);
    // One payment and one voucher, 1 + 1.
    EXPECT_EQ(Sql(written), "2");

    // A clerk without rights may not use the payment kind.
    prmEngines::Core()->Sessions()->Clear();
    // The administrator's session was cleared first, so the agent and the rights consulted from
    // here on are the clerk's.
    TsrvAgent* clerk = LogIn("clerk");
    ASSERT_NE(clerk, nullptr);
    // The clerk does find the kind, so the 0 that follows comes from the missing right and not
    // from a missing kind.
    ASSERT_NE(clerk->FindPayMuniment(pay), nullptr);
    EXPECT_EQ(clerk->WriteSrvPayment(5000000001LL, pay, 900, day, SrvMoney("10")), 0);
    // Still the two rows of the administrator's payment.
    EXPECT_EQ(Sql(written), "2");
}
