// The trips agent in a logged-in session of a firm with the trips project:
// its place among the agents, the rows that make drivers and buses (a book
// account refused, a refused write rolled back and raised), the legs'
// numbering, the buses of an order, releasing a payment, the bus counts of an
// order read and written as text, and the two trips document kinds.

#include "modules/trips/trsClasses.h"
#include "modules/trips/trsDBCtrls.h"
#include "modules/trips/trsGrids.h"
#include "modules/trips/tests/trsAgentTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/tests/vqeRecordRows.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The font library keeps its pattern caches until the process ends, which the
// leak checker would report after a form is made.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this hook by its exact name, hence the C linkage; each suppression
    // stands on a line of its own.
    return "leak:libfontconfig.so\n";
}

namespace {

// Gives the tests here a suite name of their own over the shared fixture; the unnamed namespace
// keeps the class local to this file.
class TtrsAgentTest : public trstest::TTripsAgentTest {};

} // namespace

TEST_F(TtrsAgentTest, TheAgentIsOpenBetweenLogInAndLogOut) {
    EXPECT_EQ(trsClasses::trsAgent(), nullptr);
    EXPECT_EQ(TtrsAgent::Priority(), 100);
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(trsClasses::trsAgent(), agent);
    EXPECT_EQ(agent->ClassName(), "TTestTrsAgent");
    // TearDown clears the list a second time after this, so clearing an empty list has to work.
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(trsClasses::trsAgent(), nullptr);
}

TEST_F(TtrsAgentTest, DriversAndBusesAreAddedAndRemovedAndABookAccountIsRefused) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // An argument the agent itself turns down answers false and writes nothing, while a write the
    // database refuses throws, as the second InsertDriver(41) below does.
    EXPECT_FALSE(agent->InsertDriver(40)) << "a book account is no driver";
    EXPECT_FALSE(agent->InsertDriver(0));
    EXPECT_FALSE(agent->InsertBus(0));
    EXPECT_FALSE(agent->RemoveDriver(0));
    EXPECT_FALSE(agent->RemoveBus(0));
    EXPECT_EQ(Firm->Sql("select count(*) from \"Drivers\"") + "/" + Firm->Sql("select count(*) from \"Buses\""), "0/0");

    EXPECT_TRUE(agent->InsertDriver(41));
    EXPECT_TRUE(agent->InsertBus(61));
    // The agent gives no commission rate, so a new driver starts at 0, read back with four
    // decimals.
    EXPECT_EQ(Firm->Sql("select \"DrvID\" || ':' || \"DrvCommissionRate\" from \"Drivers\""), "41:0.0000");
    EXPECT_EQ(Firm->Sql("select \"ElmName\" from \"viewBuses\""), "كوستر 1");
    EXPECT_THROW(agent->InsertDriver(41), Exception) << "an account is a driver once";
    EXPECT_TRUE(agent->InsertBus(62)) << "the refused level is rolled back: the next one commits";
    EXPECT_EQ(Firm->Sql("select count(*) from \"Buses\""), "2");

    // 61 goes and 62 stays, which leaves the one bus counted below. Removing takes away only the
    // row that makes the sub-account a bus.
    EXPECT_TRUE(agent->RemoveBus(61));
    EXPECT_TRUE(agent->RemoveDriver(41));
    EXPECT_EQ(Firm->Sql("select count(*) from \"Drivers\"") + "/" + Firm->Sql("select count(*) from \"Buses\""), "0/1");
    EXPECT_EQ(Firm->Sql("select count(*) from \"SubAccounts\" where \"ElmID\" = 61"), "1") << "the sub-account stays";
}

TEST_F(TtrsAgentTest, AWriteATriggerRefusesIsRolledBackAndItsErrorPropagates) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The trigger's condition limits the refusal to bus 63, so bus 62 can be inserted afterwards
    // with the trigger still in place.
    Firm->Run("create function fnTestNoBus() returns trigger as $$ begin raise exception 'no bus 63'; end; $$ "
              "language plpgsql");
    Firm->Run("create trigger trgTestNoBus before insert on \"Buses\" for each row when (new.\"BusID\" = 63) execute "
              "procedure fnTestNoBus()");
    try {
        agent->InsertBus(63);
        ADD_FAILURE() << "the refused insert raised nothing";
    } catch (const Exception& error) {
        // Searched for rather than compared whole, since the database's message may carry more
        // text around the raised one.
        EXPECT_NE(std::string(error.what()).find("no bus 63"), std::string::npos) << error.what();
    }
    // PostgreSQL refuses every further statement in a failed transaction until it is rolled back,
    // so this insert would fail too if the agent had left the first one open.
    EXPECT_TRUE(agent->InsertBus(62));
    EXPECT_EQ(Firm->Sql("select string_agg(\"BusID\"::text, ',') from \"Buses\""), "62");
}

TEST_F(TtrsAgentTest, LegsAreNumberedFromTheHighestAndTheBusesOfAnOrderComeInActivationOrder) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // -1 lets a caller number the next leg as the highest plus one without a special case: an
    // order without legs starts at 0.
    EXPECT_EQ(agent->MaxTripItemsNumber(0), -1);
    EXPECT_EQ(agent->MaxTripItemsNumber(5000000001LL), -1) << "no legs: the first written is 0";
    // The gap between 0 and 2 tells the highest number from a count of rows less one, which would
    // give 1. The 7 belongs to the other order and would show up if the master were not filtered.
    Firm->Run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmDate\") values "
              "(5000000001, 0, '2027-01-02 06:30'), (5000000001, 2, '2027-01-03 06:30'), "
              "(5000000002, 7, '2027-01-02 06:30')");
    EXPECT_EQ(agent->MaxTripItemsNumber(5000000001LL), 2);

    EXPECT_EQ(agent->EnumTripBusses(0)->Count(), 0);
    // Inserted out of order so that only sorting by activation id gives 62, 63, 61; sorting by bus
    // id would give 61, 62, 63, and insertion order 61, 62, 63 as well.
    Activate(5000000203, 61, 0);
    Activate(5000000201, 62, 0);
    Activate(5000000202, 63, 0);
    const std::unique_ptr<TStringList> buses = agent->EnumTripBusses(5000000001LL);
    ASSERT_EQ(buses->Count(), 3);
    const char* const names[] = {"حافلة 7", "كوستر 2", "كوستر 1"};
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buses->Strings(i), names[i]);
        // The object slot carries the activation id itself, cast to a pointer; it points at
        // nothing and must not be dereferenced. 5000000201 is above 4294967295, so a 32-bit step
        // on the way would cut it.
        EXPECT_EQ(reinterpret_cast<intptr_t>(buses->Objects(i)), intptr_t(5000000201 + i)) << "past 32 bits, whole";
    }
    EXPECT_EQ(agent->EnumTripBusses(5000000002LL)->Count(), 0);
}

TEST_F(TtrsAgentTest, ReleasingAPaymentUnpaysOnlyItsBuses) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Two buses share payment 5000000900 and the third has another, so one release must change two
    // rows and leave one.
    Activate(5000000301, 61, 5000000900);
    Activate(5000000302, 62, 5000000900);
    Activate(5000000303, 63, 5000000901);
    // Unpaid buses hold 0, so 0 names no payment and is turned down before it can match them.
    EXPECT_FALSE(agent->DeletePayVoucher(0));
    // True says that the release went through, not that any bus was changed.
    EXPECT_TRUE(agent->DeletePayVoucher(5000000999)) << "no bus carries it: nothing changes";
    EXPECT_EQ(PayIDs(), "5000000301:5000000900,5000000302:5000000900,5000000303:5000000901");
    EXPECT_TRUE(agent->DeletePayVoucher(5000000900));
    EXPECT_EQ(PayIDs(), "5000000301:0,5000000302:0,5000000303:5000000901");
}

TEST(trsBusCounts, TheCountsOfATextSetOnlyTheirTypesWithinTheArray) {
    struct TCountCase {
        const char* Text;
        // Indexed by bus type, so entry 3 is the count of type 3 and entry 0 stays 0.
        std::vector<Integer> Expected;
    };
    const TCountCase cases[] = {
        {"{{3,5}, {2,1}}", {0, 0, 0, 2}},       // type 5 lies past the array
        {"{{3,3}, {2,4}}", {0, 0, 0, 4}},       // a later position of a type wins
        {"{{3,5},{2,1}}", {0, 0, 0, 2}},        // as the database writes it
        {"{{1, 2}, {6, 7}}", {0, 6, 7, 0}},     // blanks around the numbers
        {"{{1,2,3}, {4}}", {0, 4, 0, 0}},       // fewer counts than types: the rest count 0
        {"{{0,2,-1}, {9,0,5}}", {0, 0, 0, 0}},  // type 0, count 0 and a negative type set nothing
        {"{{1,x}, {5,6}}", {0, 5, 0, 0}},       // a part that is no number reads 0
        {"", {0, 0, 0, 0}},
        {"{}", {0, 0, 0, 0}},
        {"{{3,5}}", {0, 0, 0, 0}},              // no second group
        {"{{3,5}, {2,1", {0, 0, 0, 0}},         // the second group never closes
        {"3,5,2,1", {0, 0, 0, 0}},
        {"{{}, {2,1}}", {0, 0, 0, 0}},
    };
    for (const TCountCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Four entries admit types 1 to 3. In "{{3,5}, {2,1}}" type 3 pairs with 2 and sets entry
        // 3, while type 5 pairs with 1 and is dropped. The comparison below includes the size, so
        // the function must not grow the array to fit a type.
        std::vector<Integer> counts(4, 0);
        trsClasses::FillTripBuses(c.Text, counts);
        EXPECT_EQ(counts, c.Expected);
    }
    // Filling overwrites and does not reset: type 2 with count 1 changes entry 2 alone. A caller
    // who wants plain counts has to pass zeros.
    std::vector<Integer> kept{9, 9, 9, 9};
    trsClasses::FillTripBuses("{{2}, {1}}", kept);
    EXPECT_EQ(kept, (std::vector<Integer>{9, 9, 1, 9})) << "the other entries keep their values";
}

TEST(trsBusCounts, TheReadableFormNamesEachTypeWithItsCount) {
    // Six entries cover types 0 to 5, again with the type as the index. HitIt marks an entry as
    // present; type 4 has a name but no mark and must be passed over.
    TKeyArray types(6);
    types[3].Name = "كوستر";
    types[3].HitIt();
    types[5].Name = "حافلة كبيرة";
    types[5].HitIt();
    types[4].Name = "not marked";
    EXPECT_EQ(trsClasses::GetTripBuses("{{3,5}, {2,1}}", types), "كوستر [2], حافلة كبيرة [1]");
    // The output follows the index of the types array, not the order in the text: type 5 comes
    // first here with 1, yet type 3 with 2 is printed first.
    EXPECT_EQ(trsClasses::GetTripBuses("{{5,3}, {1,2}}", types), "كوستر [2], حافلة كبيرة [1]") << "by type";
    EXPECT_EQ(trsClasses::GetTripBuses("{{4,5}, {3,1}}", types), "حافلة كبيرة [1]") << "a type not in the array";
    EXPECT_EQ(trsClasses::GetTripBuses("", types), "");
    // A type ordered with count 0 is left out altogether rather than shown as [0].
    EXPECT_EQ(trsClasses::GetTripBuses("{{3}, {0}}", types), "");
    EXPECT_EQ(trsClasses::GetTripBuses("{{3,5}, {2,1}}", TKeyArray()), "");
}

TEST(trsKinds, TheLibraryRegistersTheTripOrderThenTheTripsPayment) {
    std::vector<std::string> kinds;
    // Other kinds in the registry are skipped, so only the relative order of these two counts, and
    // a kind registered twice would appear twice and fail.
    for (Integer i = 0; i < vqClasses::MunClasses()->Count(); ++i) {
        const std::string name = vqClasses::MunClasses()->Items(i).Name;
        if (name == "TTripOrderMuniment" || name == "TTripsPayMuniment") kinds.push_back(name);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"TTripOrderMuniment", "TTripsPayMuniment"}));
}

TEST(trsKinds, EachKindCarriesItsDataAndItsOptionsWithItsAccounts) {
    const std::unique_ptr<TTripOrderMuniment> order = rtl::New<TTripOrderMuniment>();
    order->SetAccRevenue(51);
    order->SetAccExpense(52);
    order->SetAccCash(53);
    order->SetTaxRate(Currency::FromRaw(150000));
    const TMunData orderData = order->MunData();
    EXPECT_EQ(orderData.Guid, "TripOrders");
    EXPECT_EQ(orderData.Group, "Trips");
    EXPECT_EQ(orderData.Table, "TripOrders");
    EXPECT_EQ(orderData.BrowserGuid, "TripOrders");
    EXPECT_EQ(orderData.ReportName, "repTripOrders");
    // The options are read from the object right after its setters, without a save or a session.
    // MnoIsTrip is the option the trip kinds box selects by.
    EXPECT_TRUE(order->Options()->GetAsBoolean("MnoIsVoucher"));
    EXPECT_TRUE(order->Options()->GetAsBoolean("MnoIsTrip"));
    EXPECT_EQ(order->Options()->GetAsInteger("MnoAccRevenue"), 51);
    EXPECT_EQ(order->Options()->GetAsInteger("MnoAccExpense"), 52);
    EXPECT_EQ(order->Options()->GetAsInteger("MnoAccCash"), 53);
    EXPECT_EQ(order->TaxRate(), Currency::FromRaw(150000));

    const std::unique_ptr<TTripsPayMuniment> pay = rtl::New<TTripsPayMuniment>();
    pay->SetAccCash(54);
    const TMunData payData = pay->MunData();
    EXPECT_EQ(payData.Guid, "TripPay");
    EXPECT_EQ(payData.Group, "Trips");
    EXPECT_EQ(payData.Table, "");
    EXPECT_EQ(payData.BrowserGuid, "TripsPay");
    EXPECT_EQ(payData.ReportName, "");
    EXPECT_TRUE(pay->Options()->GetAsBoolean("MnoIsVoucher"));
    // The option is absent, not present with the value false, so code that reads a payment kind
    // must cope with Find returning null.
    EXPECT_EQ(pay->Options()->Find("MnoIsTrip"), nullptr);
    EXPECT_EQ(pay->Options()->Find("MnoAccRevenue"), nullptr);
    EXPECT_EQ(pay->Options()->GetAsInteger("MnoAccCash"), 54);
}

TEST_F(TtrsAgentTest, TheVoucherOfABusMovesItsValueExpenseAndCommissionInTheBaseCurrency) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const Integer kind = TripOrderKind(51, 52);
    ASSERT_GT(kind, 0);
    const Int64 journal = std::stoll(Journal(kind, 1001));
    // One day after the journal's own date, so the header check below shows that the voucher takes
    // the date passed in.
    const TDateTime day = rtl::EncodeDate(2027, 1, 2);
    struct TVoucherCase {
        const char* Value;
        const char* Expense;
        const char* Rate;
        // Each entry is account, debit/credit, sub-account, face and currency. In the first case
        // the commission is 10% of value less expense: (1000 - 100) * 0.10 = 90. Each amount makes
        // a pair of lines sharing a face, and faces count only the pairs written: with value 0 and
        // expense 50 the expense pair gets face 0. There the net is -50, and no commission pair
        // appears.
        const char* Lines; // "" when nothing is written
        const char* Notes;
    };
    const TVoucherCase cases[] = {
        {"1000", "100", "10",
         "51:1000.0000/0.0000:61:0:1 80:0.0000/1000.0000:61:0:1 80:100.0000/0.0000:61:1:1 "
         "52:0.0000/100.0000:61:1:1 80:90.0000/0.0000:61:2:1 41:0.0000/90.0000:61:2:1",
         "أمر رحلة [5000000001]|أمر رحلة [5000000001]|مصروف أمر رحلة [5000000001]|مصروف أمر رحلة [5000000001]|"
         "عمولة أمر رحلة [5000000001]|عمولة أمر رحلة [5000000001]"},
        {"1000", "0", "0", "51:1000.0000/0.0000:61:0:1 80:0.0000/1000.0000:61:0:1",
         "أمر رحلة [5000000001]|أمر رحلة [5000000001]"},
        {"0", "50", "10", "80:50.0000/0.0000:61:0:1 52:0.0000/50.0000:61:0:1",
         "مصروف أمر رحلة [5000000001]|مصروف أمر رحلة [5000000001]"},
        {"0", "0", "10", "", ""},
        // A commission of 0.00005 is 0.0000 (halves to even): its lines are skipped.
        {"0.0005", "0", "10", "51:0.0005/0.0000:61:0:1 80:0.0000/0.0005:61:0:1",
         "أمر رحلة [5000000001]|أمر رحلة [5000000001]"},
        // The commission 99.9999999998 is 100.0000 to four places.
        {"99999999.9999", "0.0001", "0.0001",
         "51:99999999.9999/0.0000:61:0:1 80:0.0000/99999999.9999:61:0:1 80:0.0001/0.0000:61:1:1 "
         "52:0.0000/0.0001:61:1:1 80:100.0000/0.0000:61:2:1 41:0.0000/100.0000:61:2:1",
         ""},
    };
    Int64 bus = 5000000100;
    for (const TVoucherCase& c : cases) {
        SCOPED_TRACE(std::string(c.Value) + "/" + c.Expense + "/" + c.Rate);
        // Each case gets its own bus id, from 5000000101 on, so a search by VouRefID finds the
        // voucher of that case alone.
        ++bus;
        // The third argument is the voucher to write over, 0 for a new one. 80 is the buses'
        // account set against value, expense and commission, 41 the driver's account that receives
        // the commission, and 61 the sub-account put on every line.
        const Int64 voucher = agent->WriteTripVoucher(bus, 5000000001LL, 0, kind, journal, 80, 41, 61, day,
                                                      Money(c.Value), Money(c.Expense), Money(c.Rate));
        // When all amounts come to nothing the agent returns 0, and the count shows that it leaves
        // no voucher header without lines behind.
        if (*c.Lines == 0) {
            EXPECT_EQ(voucher, 0);
            EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(bus)), "0");
            continue;
        }
        ASSERT_GT(voucher, 0);
        EXPECT_EQ(Lines(voucher), c.Lines);
        // An empty Notes skips the comparison, unlike an empty Lines, which expects that nothing
        // was written.
        if (*c.Notes) {
            EXPECT_EQ(Notes(voucher), c.Notes);
        }
        // The header refers to the activated bus, not to the trip order; the order's id appears
        // only in the notes.
        EXPECT_EQ(Firm->Sql("select \"VouJournal\" || '|' || \"VouRefID\" || '|' || \"VouMuniment\" || '|' || "
                            "\"VouDate\"::date from \"Vouchers\" where \"VouID\" = " +
                            std::to_string(voucher)),
                  std::to_string(journal) + "|" + std::to_string(bus) + "|" + std::to_string(kind) + "|2027-01-02");
    }
    // A voucher written again over its id keeps the id and replaces the lines.
    const Int64 first = agent->WriteTripVoucher(5000000201LL, 5000000001LL, 0, kind, journal, 80, 41, 61, day,
                                                Money("500"), Money("0"), Money("0"));
    EXPECT_EQ(agent->WriteTripVoucher(5000000201LL, 5000000001LL, first, kind, journal, 80, 41, 61, day, Money("600"),
                                      Money("0"), Money("0")),
              first);
    // Were the old lines kept, the pair of 500.0000 would stand here beside the new one.
    EXPECT_EQ(Lines(first), "51:600.0000/0.0000:61:0:1 80:0.0000/600.0000:61:0:1");
}

TEST_F(TtrsAgentTest, AKindWithoutItsAccountsOrUnknownRefusesTheVoucherBeforeAnyLine) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Each kind lacks exactly one account, so the message shows which check refused it.
    const Integer noRevenue = TripOrderKind(0, 52);
    const Integer noExpense = TripOrderKind(51, 0);
    const TDateTime day = rtl::EncodeDate(2027, 1, 2);
    struct TRefusalCase {
        Integer Kind;
        const char* Value;
        std::string Message;
    };
    // Both accounts are demanded whatever the amounts: the expense passed is 0 in every case, yet
    // a kind without an expense account is refused, and a value of 0 does not excuse a missing
    // revenue account.
    const TRefusalCase cases[] = {
        {noRevenue, "1000", "AccRevenue = 0 [أمر رحلة]"},
        {noRevenue, "0", "AccRevenue = 0 [أمر رحلة]"},
        {noExpense, "1000", "AccExpense = 0 [أمر رحلة]"},
        {noExpense, "0", "AccExpense = 0 [أمر رحلة]"},
        {987654, "1000", "Cannot write the trip voucher: no document kind 987654"},
    };
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.Message + " " + c.Value);
        try {
            (void)agent->WriteTripVoucher(5000000101LL, 5000000001LL, 0, c.Kind, 0, 80, 41, 61, day, Money(c.Value),
                                          Money("0"), Money("0"));
            // Records a failure without throwing in gtest's default mode, so the catch below sees
            // only what the agent raised.
            ADD_FAILURE() << "written";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
    }
    // Checked once after all cases: no refusal may leave a header or a line behind.
    EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\"") + "/" + Firm->Sql("select count(*) from \"VouItems\""),
              "0/0");
}

TEST_F(TtrsAgentTest, TheScheduleListsALegPerOrderedTypeOfItsDayWithItsActivatedBusesAndBookedMoney) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const Integer kind = TripOrderKind(51, 52);
    ASSERT_GT(kind, 0);
    const std::string journal = Journal(kind, 1001);
    Firm->Run("update \"TripOrders\" set \"TpoAccount\" = 70, \"TpoMuniment\" = " + std::to_string(kind) +
              ", \"TpoMunNumber\" = '1001', \"TpoJournal\" = " + journal + " where \"TpoID\" = 5000000001");
    // The first two legs stand one minute apart on either side of midnight to test the end of the
    // day. The third falls on the chosen day, but its order has no bus counts and so yields no
    // row.
    Firm->Run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmDate\", \"TptmFrom\", \"TptmTo\") values "
              "(5000000001, 0, '2027-01-02 23:59', 1, 2), (5000000001, 1, '2027-01-03 00:00', 2, 3), "
              "(5000000002, 0, '2027-01-02 10:00', 1, 3)");
    // One bus of type 3 on leg 0, so only that row shows an activated count; the rows of type 5
    // and of leg 1 show an empty one.
    Activate(5000000301, 61, 0);

    // "type:ordered:activated:customer:number:debit" of each row, by leg date.
    auto schedule = [&](TDateTime vDate) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // A zero date leaves the parameter out altogether, which asks for every day.
        if (vDate.Value != 0) params->AddValue("Date", TValue::From(vDate));
        TSQLGather gather = agent->GatherTripsSchedule(params.get());
        // Adds the leg and document numbers to the agent's own statement, and the bus type to its
        // order, so that the rows of one leg come in a fixed sequence.
        gather.RegisterField(std::vector<TSQLName>{"TptmNumber", "JurMunNumber"});
        gather.RegisterOrder(TSQLName("TpoType"));
        std::string rows;
        std::unique_ptr<TkvcSQLCommand> command = Session->Transaction()->CreateCommand(gather.MakeSelectSQL().str());
        // An empty result never enters the loop and gives "", which is what the day without legs
        // expects.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            rows += (rows.empty() ? "" : " ") + kvFields::ReadAsString(command->Field("TpoType")) + ":" +
                    kvFields::ReadAsString(command->Field("TpoCount")) + ":" +
                    kvFields::ReadAsString(command->Field("TptmfCount")) + ":" +
                    kvFields::ReadAsString(command->Field("ElmName")) + ":" +
                    kvFields::ReadAsString(command->Field("TptmNumber")) + ":" +
                    kvFields::ReadAsString(command->Field("JurMunNumber")) + ":" +
                    vqetest::MoneyText(kvFields::ReadAsCurrency(command->Field("Debit")));
        }
        return rows;
    };
    // Two legs times two ordered types make four rows, each with the ordered count of its type: 2
    // for type 3 and 1 for type 5.
    EXPECT_EQ(schedule(TDateTime()),
              "3:2:1:شركة الحرمين للسياحة:0:1001:0.0000 5:1::شركة الحرمين للسياحة:0:1001:0.0000 "
              "3:2::شركة الحرمين للسياحة:1:1001:0.0000 5:1::شركة الحرمين للسياحة:1:1001:0.0000")
        << "every day; the order without bus counts gives no row";
    EXPECT_EQ(schedule(rtl::EncodeDate(2027, 1, 2)),
              "3:2:1:شركة الحرمين للسياحة:0:1001:0.0000 5:1::شركة الحرمين للسياحة:0:1001:0.0000")
        << "the whole day up to 23:59, not the next day's 00:00";
    EXPECT_EQ(schedule(rtl::EncodeDate(2027, 1, 4)), "");

    // A bus of value 1500 activated on the order adds it to the order's booked debit.
    (void)agent->WriteTripVoucher(5000000301LL, 5000000001LL, 0, kind, std::stoll(journal), 80, 41, 61,
                                  rtl::EncodeDate(2027, 1, 2), Money("1500"), Money("200"), Money("10"));
    // Only the value counts as booked: the expense of 200 and the commission of (1500 - 200) *
    // 0.10 = 130 also made debit lines, yet the figure is 1500, not 1830. It belongs to the whole
    // order and is repeated on each row, so adding up the rows would give 3000.
    EXPECT_EQ(schedule(rtl::EncodeDate(2027, 1, 2)),
              "3:2:1:شركة الحرمين للسياحة:0:1001:1500.0000 5:1::شركة الحرمين للسياحة:0:1001:1500.0000");
}

TEST_F(TtrsAgentTest, APriceServesItsRouteBothWaysForItsBusTypeAndTheRowReadFirstWins) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    {
        const TtrsPrices empty(*agent);
        EXPECT_EQ(empty.Count(), 0);
        EXPECT_EQ(empty.GetPrice(1, 2, 3), Currency()) << "an empty table prices 0";
    }
    Firm->Run("insert into \"BusTypes\" (\"BstID\", \"BstName\") values (4, 'حافلة متوسطة')");
    // The last two rows price the same route in opposite directions for the same type. The list
    // keeps both, but a look-up in either direction stops at the first one read, 2200.
    Firm->Run("insert into \"TripPrices\" (\"TppFrom\", \"TppTo\", \"TppBusType\", \"TppValue\", \"TppMin\", "
              "\"TppMax\") values (1, 2, 4, 1250.5000, 1000, 1500), (1, 3, 3, 2200, 0, 0), (3, 1, 3, 2400, 0, 0)");
    const TtrsPrices prices(*agent);
    ASSERT_EQ(prices.Count(), 3);
    struct TPriceCase {
        Integer From, To, Type;
        const char* Price;
    };
    // The bus type must match exactly: route 1-2 has a price for type 4 only, so types 3 and 5
    // read 0. A price of 0 therefore does not tell a missing row from a free trip; Find does, by
    // returning null.
    const TPriceCase cases[] = {
        {1, 2, 4, "1250.5000"}, {2, 1, 4, "1250.5000"}, {1, 2, 5, "0.0000"}, {1, 2, 3, "0.0000"},
        {1, 3, 3, "2200.0000"}, {3, 1, 3, "2200.0000"}, {2, 3, 4, "0.0000"}, {0, 0, 0, "0.0000"},
    };
    for (const TPriceCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + "-" + std::to_string(c.To) + " type " + std::to_string(c.Type));
        EXPECT_EQ(vqetest::MoneyText(prices.GetPrice(c.From, c.To, c.Type)), c.Price);
    }
    // Asked from 2 to 1, but the item keeps the direction of its stored row, so its names read
    // from region 1 to region 2.
    const TtrsPriceItem* item = prices.Find(2, 1, 4);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FromRgnName + " - " + item->ToRgnName + " / " + item->BusTypeName,
              "الرياض - مكة المكرمة / حافلة متوسطة");
    EXPECT_EQ(prices.Find(1, 2, 5), nullptr);

    Firm->Run("update \"TripPrices\" set \"TppValue\" = 9 where \"TppBusType\" = 4");
    // The list reads the table when it is made and does not follow later changes; code that must
    // see an edited price has to build a new one.
    EXPECT_EQ(vqetest::MoneyText(prices.GetPrice(1, 2, 4)), "1250.5000") << "the prices the list read";
    EXPECT_EQ(vqetest::MoneyText(TtrsPrices(*agent).GetPrice(1, 2, 4)), "9.0000") << "the next list reads them anew";
    EXPECT_EQ(Firm->Sql("select (min(\"TppID\") > 0)::text from \"TripPrices\""), "true") << "ids from SeqTppID";
}

namespace {

// The sorted keys of the edit's drop-down page on the session.
std::vector<Int64> Offered(TprmLookupEdit& vEdit, const std::string& vKey) {
    const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL("", 0, 100);
    // Runs the edit's own statement in the current session's transaction, so a test must have
    // logged in first.
    std::vector<Int64> keys = vqetest::Keys(*vqeSession()->GetTransaction(), statement, vKey);
    // Sorted so that the tests compare which rows are offered, independent of the order the edit
    // shows them in.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

TEST_F(TtrsAgentTest, TheLookUpsOfferBusesOfTheirTypeTheDriversBusTypesAndDealers) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Written directly because the agent's InsertBus takes no bus type, and the filter below needs
    // one.
    Firm->Run("insert into \"Buses\" (\"BusID\", \"BusType\") values (61, 3), (62, 5), (63, 3)");
    Firm->Run("insert into \"Drivers\" (\"DrvID\") values (41)");
    Firm->Run("insert into \"TripDealers\" (\"TdrID\", \"TdrName\", \"TdrTel\") values (7, 'مكتب النخبة', '0112345678')");
    struct TBusCase {
        Integer Type;
        std::vector<Int64> Buses;
    };
    // Type 0 means no filter and offers all three buses; type 4 has no bus and must offer none
    // rather than fall back to all.
    for (const TBusCase& c : {TBusCase{0, {61, 62, 63}}, TBusCase{3, {61, 63}}, TBusCase{5, {62}}, TBusCase{4, {}}}) {
        SCOPED_TRACE(c.Type);
        TtrsBusesEdit buses;
        buses.SetBusType(c.Type);
        EXPECT_EQ(Offered(buses, "ElmID"), c.Buses);
    }
    TtrsDriversEdit drivers;
    const std::vector<Int64> offered = Offered(drivers, "ElmID");
    // 42 is an ordinary account as well but has no row in Drivers, so it must not be offered.
    EXPECT_EQ(offered, std::vector<Int64>{41}) << "only the drivers: no other account, no book";
    TtrsBusTypesEdit types;
    EXPECT_EQ(Offered(types, "BstID"), (std::vector<Int64>{3, 5}));
    TtrsTripDealersEdit dealers;
    EXPECT_EQ(Offered(dealers, "TdrID"), std::vector<Int64>{7});
}

TEST_F(TtrsAgentTest, TheTripKindsBoxListsOnlyKindsWithTheTripOption) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const Integer trip = TripOrderKind(51, 52);
    ASSERT_GT(trip, 0);
    // Neither kind may be listed: the first has options but no MnoIsTrip, and the second has no
    // stored options at all, which loading must survive.
    Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunData\") values "
              "(2147480001, 'دفعة رحلات', 'TripPay', '{\"Options\": {\"MnoIsVoucher\": true}}'), "
              "(2147480002, 'بلا خيارات', 'TripPay', null)");
    // The rows were inserted behind the session's back, so its kinds must be read again before the
    // box can pass them over.
    Session->ReloadMuniments();
    const std::unique_ptr<TTripsMunListBox> box = rtl::New<TTripsMunListBox>();
    box->LoadItems();
    std::vector<Int64> kinds;
    // Only entries with a positive tag are taken as kinds, the tag being the kind's id; any other
    // entry of the box is left out of the comparison.
    for (Integer i = 0; i < box->Count(); ++i)
        if (box->Items()->Items(i)->Tag() > 0) kinds.push_back(box->Items()->Items(i)->Tag());
    EXPECT_EQ(kinds, std::vector<Int64>{trip});
}

TEST(trsForms, TheTripsFormsTranslateUnderTours) {
    // Local descendants, so that the test can call SupportLangSource from inside the class.
    struct TForm : TtrsForm {
        std::string Source() { return SupportLangSource(); }
    };
    struct TDBForm : TtrsDBForm {
        std::string Source() { return SupportLangSource(); }
    };
    // These tests run without the fixture, whose SetUp would otherwise do this before a form is
    // made.
    tkForms::EnsureApplication();
    EXPECT_EQ(std::make_unique<TForm>()->Source(), "Tours");
    EXPECT_EQ(std::make_unique<TDBForm>()->Source(), "Tours");
}

TEST_F(TtrsAgentTest, ThePriceTableReadsRoutesByFromToAndTypeWithNamesAndNumbersNewRowsFromItsSequence) {
    TtrsAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Inserted in the reverse of the expected order, so rows coming back by id would fail: the
    // sorted keys are 1-2-3, 1-2-5 and 2-3-3.
    Firm->Run("insert into \"TripPrices\" (\"TppFrom\", \"TppTo\", \"TppBusType\", \"TppValue\", \"TppMin\", "
              "\"TppMax\") values (2, 3, 3, 1800, 1500, 2000), (1, 2, 5, 2500.2500, 0, 0), (1, 2, 3, 1200, 0, 0)");
    auto table = rtl::New<TtrsTripPricesTable>();
    table->ReadGrid();
    ASSERT_EQ(table->RowCount(), 3);
    const char* const rows[] = {"الرياض|مكة المكرمة|كوستر", "الرياض|مكة المكرمة|حافلة كبيرة",
                                "مكة المكرمة|المدينة المنورة|كوستر"};
    const Integer types[] = {3, 5, 3};
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The columns answer for the active row, so it has to be set before any of them is read.
        table->SetActiveRow(row);
        EXPECT_EQ(table->TrpFromCol->AsString() + "|" + table->TrpToCol->AsString() + "|" +
                      table->TrpBusTypeCol->AsString(),
                  rows[row]);
        // The same column gives the type's name as text and its id as data.
        EXPECT_EQ(table->TrpBusTypeCol->AsData(), types[row]);
    }
    table->SetActiveRow(1);
    // Accepts the amount with or without a thousands separator, since only the value matters here.
    EXPECT_EQ(table->TrpValueCol->AsString().find("2,500.25") != std::string::npos ||
                  table->TrpValueCol->AsString().find("2500.25") != std::string::npos,
              true)
        << table->TrpValueCol->AsString();
    const Int64 next = table->NewID();
    // Read after NewID: last_value is the number most recently handed out, so equality shows that
    // the id came from this sequence.
    EXPECT_EQ(std::to_string(next), Firm->Sql("select last_value from SeqTppID"));
    // The three inserted rows gave no id and drew theirs from the same sequence, so a new one lies
    // beyond them.
    EXPECT_GT(next, 3);
}
