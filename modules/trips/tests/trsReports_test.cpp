// The trips reports in a logged-in session, run headless through the report
// runner: one header per trip order and one line per leg, the bus counts by
// name, the money booked on the order kind's revenue account, the buses of
// each leg named by their own bus and driver ids (rows whose ids are other
// elements' ids), the legs without buses with "ShowAll", the schedule's
// repeats with "RepeatCount", the orders grouped by customer account, and
// each report printed to PDF with its Arabic read back.

#include "modules/trips/trsReports.h"
#include "modules/trips/tests/trsAgentTesting.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TrsRepParams = std::shared_ptr<IMiscParams>;

// Three legs, two buses on leg 0, none on leg 1, one on leg 2.
constexpr Int64 trsrepThreeLegs = 5000000011LL;
// Of the second customer, dated before the first order.
constexpr Int64 trsrepOtherCustomer = 5000000012LL;
// Of the first customer, the day after.
constexpr Int64 trsrepNextDay = 5000000013LL;

// Writes an id as decimal digits, the form in which the SQL text below takes it and the report
// dumps print it.
std::string Id(Int64 vID) {
    return std::to_string(vID);
}

// Gives each test its own login with three orders, five legs' worth of bus rows and one booked
// voucher. GoogleTest builds a new fixture object and calls SetUp for each test, so a change to
// this data shifts the expected texts of every test below at once.
class TtrsReportsTest : public trstest::TTripsAgentTest {
protected:
    void SetUp() override {
        TTripsAgentTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so this one
        // has to stop by itself before it logs in and writes rows.
        if (IsSkipped() || HasFatalFailure()) return;
        Agent = LogIn();
        ASSERT_NE(Agent, nullptr);
        // The kind has to exist before the orders, because its id goes into TpoMuniment and later
        // into WriteTripVoucher, which throws for an unknown kind or one whose revenue or expense
        // account is 0.
        Kind = TripOrderKind(51, 52);
        ASSERT_GT(Kind, 0);
        Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values "
                  "(71, 'شركة الرحلات الذهبية', false), (72, 'مؤسسة النور', false)");
        Firm->Run("insert into \"TripDealers\" (\"TdrID\", \"TdrName\", \"TdrTel\") values "
                  "(7, 'مكتب الأمان للنقل', '0112345678')");
        // The three numbers come back in the JurMunNumber cell, as in 2001@2001, and 2003 is what
        // the "Number" filter looks for. The returned ids are text because they are pasted into
        // the insert below.
        const std::string j1 = Journal(Kind, 2001), j2 = Journal(Kind, 2002), j3 = Journal(Kind, 2003);
        ThreeLegsJournal = std::stoll(j1);
        const std::string kind = std::to_string(Kind);
        // TpoBuses holds two rows, the bus types and then the count of each: '{{3}, {2}}' is two
        // buses of type 3, and '{{3,5}, {1,1}}' is one of type 3 and one of type 5. Order
        // 5000000012 has the higher id but the earlier hour, 07:00 against 08:00, so sorting by id
        // instead of by date shows up in the expected text.
        Firm->Run("insert into \"TripOrders\" (\"TpoID\", \"TpoMuniment\", \"TpoJournal\", \"TpoAccount\", "
                  "\"TpoDealer\", \"TpoDate\", \"TpoBuses\", \"TpoCurDebit\", \"TpoNote\") values "
                  "(5000000011, " + kind + ", " + j1 + ", 71, 7, '2027-03-05 08:00', '{{3}, {2}}', "
                  "12345678901.2345, 'عمرة الفوج الأول'), "
                  "(5000000012, " + kind + ", " + j2 + ", 72, null, '2027-03-05 07:00', '{{3,5}, {1,1}}', 0, "
                  "'زيارة'), "
                  "(5000000013, " + kind + ", " + j3 + ", 71, null, '2027-03-06 09:00', '{{5}, {1}}', 0, "
                  "'عودة')");
        // Legs are numbered from 0 within their order. Leg 1 of the first order gets no bus row
        // below, which is what the "ShowAll" test needs, while the order's bus counts still apply
        // to it.
        Firm->Run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmDate\", \"TptmFrom\", \"TptmTo\", "
                  "\"TptmNote\") values "
                  "(5000000011, 0, '2027-03-05 08:30', 1, 2, 'المطار'), "
                  "(5000000011, 1, '2027-03-05 14:30', 2, 3, 'الفندق'), "
                  "(5000000011, 2, '2027-03-05 20:00', 3, 1, 'العودة'), "
                  "(5000000012, 0, '2027-03-05 07:30', 1, 3, null), "
                  "(5000000013, 0, '2027-03-06 09:30', 2, 1, null)");
        // Row ids that are other elements' ids: a bus 61 on row 62 (the id of
        // the bus "حافلة 7"), a driver 42 on row 41 (the driver "سالم القحطاني").
        Bus(62, trsrepThreeLegs, 0, 61, 41, "1234.5678", "100", "10");
        // The second bus of leg 0 has a value with eleven digits before the point and four after
        // it, so a report that passed amounts through a float would print other digits.
        Bus(5000000103LL, trsrepThreeLegs, 0, 63, 42, "99999999999.9999", "0", "0");
        // Row 41 has driver 42 and bus 62, so its own id names a driver who does not drive it. Leg
        // 2 has one bus row although the order counts two buses.
        Bus(41, trsrepThreeLegs, 2, 62, 42, "500", "0", "5");
        Bus(5000000104LL, trsrepOtherCustomer, 0, 61, 41, "300", "0", "0");
        Bus(5000000105LL, trsrepNextDay, 0, 62, 42, "400", "0", "0");
        // The first bus's voucher books its value on the kind's revenue account.
        (void)Agent->WriteTripVoucher(62, trsrepThreeLegs, 0, Kind, ThreeLegsJournal, 80, 41, 61,
                                      rtl::EncodeDate(2027, 3, 5), Money("1234.5678"), Money("100"), Money("10"));
    }

    // The amounts come as text and go into the statement as plain SQL numbers, so no digit is lost
    // on the way. Each row gets bus type 3 and account 80, whichever bus it names.
    void Bus(Int64 vID, Int64 vOrder, Integer vLeg, Integer vBus, Integer vDriver, const char* vValue,
             const char* vExpense, const char* vRate) {
        Firm->Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", "
                  "\"TptmbBusType\", \"TptmbBus\", \"TptmbDriver\", \"TptmbAccount\", \"TptmbValue\", "
                  "\"TptmbExpense\", \"TptmbCommissionRate\") values (" +
                  Id(vID) + ", " + Id(vOrder) + ", " + std::to_string(vLeg) + ", 3, 3, " + std::to_string(vBus) +
                  ", " + std::to_string(vDriver) + ", 80, " + vValue + ", " + vExpense + ", " + vRate + ")");
    }

    // Builds a new parameter set for each run, so no filter is carried from one report to the
    // next. Without values the set holds no filter, as the accounts test uses it.
    static TrsRepParams Bag(std::vector<std::pair<std::string, TValue>> vValues = {}) {
        TrsRepParams params = prmClasses::MakeParams();
        for (auto& [name, value] : vValues) params->AddValue(name, value);
        return params;
    }

    // The report of vParams with these cells shown in each section.
    template <class TReport>
    static kvtest::TReportDump Run(const TrsRepParams& vParams,
                                   const std::vector<std::pair<std::string, std::vector<std::string>>>& vShown,
                                   std::unique_ptr<TReport>* vKeep = nullptr) {
        // The report is declared before the runner, which refers to it, so it is destroyed after
        // the runner when the caller does not keep it.
        std::unique_ptr<TReport> report = rtl::New<TReport>(vParams);
        kvtest::TReportRunner runner(*report);
        // The cells are chosen before the run, since the dump lists the cells shown in each
        // section in the order given here.
        for (const auto& [section, layouts] : vShown) runner.Show(section, layouts);
        kvtest::TReportDump dump = runner.Run();
        // Hands the report over only after the run, for tests that look at its layouts or sections
        // afterwards. Only the pointer moves, so the object the runner refers to stays in place.
        // The dump is returned by value and is read after a report that was not kept is gone.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return dump;
    }

    // The session's trips agent as LogIn returned it. The fixture uses it to book the voucher and
    // does not delete it.
    TtrsAgent* Agent = nullptr;
    Integer Kind = 0;
    // The first order's journal as a number for WriteTripVoucher. The voucher reaches the order
    // only through this journal, and the report's Debit cell depends on that link.
    Int64 ThreeLegsJournal = 0;
};

// The period ends on 6 March without a time, yet the order of 09:00 on that day is expected, so
// "ToDate" takes in the whole day.
TEST_F(TtrsReportsTest, AnOrderPrintsOneHeaderAndALinePerLegAndTheNextOrderANewHeader) {
    const kvtest::TReportDump dump = Run<TrepTripOrders>(
        Bag({{"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 5)))},
             {"ToDate", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 6)))}}),
        {{"HeaderDetail", {"TpoID", "JurMunNumber", "AccName", "Buses", "TpoCurDebit", "Debit", "TdrName", "TpoNote"}},
         {"Detail", {"TptmFrom", "TptmTo", "TptmNote"}}});
    // In the expected text, a cell such as AccName with "@72" shows the name and then the id
    // behind it. Debit comes from the voucher lines and TpoCurDebit from the order itself, so the
    // first order shows 1234.5678 beside 12345678901.2345. Number starts again at 0 under each
    // header.
    const std::string a = Id(trsrepThreeLegs), b = Id(trsrepOtherCustomer), c = Id(trsrepNextDay);
    // By order date: the second customer's order of 07:00 first.
    EXPECT_EQ(dump.Text({}, {"Number"}),
              "HeaderDetail #" + b + " | TpoID=" + b +
                  " | JurMunNumber=2002@2002 | AccName=مؤسسة النور@72 | Buses=كوستر [1], حافلة كبيرة [1] | "
                  "TpoCurDebit=0 | Debit=0 | TdrName= | TpoNote=زيارة | Number=0\n"
                  "Detail #" + b + " | TptmFrom=الرياض@1 | TptmTo=المدينة المنورة@3 | TptmNote= | Number=0\n"
                  "HeaderDetail #" + a + " | TpoID=" + a +
                  " | JurMunNumber=2001@2001 | AccName=شركة الرحلات الذهبية@71 | Buses=كوستر [2] | "
                  "TpoCurDebit=12345678901.2345 | Debit=1234.5678 | TdrName=مكتب الأمان للنقل | "
                  "TpoNote=عمرة الفوج الأول | Number=0\n"
                  "Detail #" + a + " | TptmFrom=الرياض@1 | TptmTo=مكة المكرمة@2 | TptmNote=المطار | Number=0\n"
                  "Detail #" + a + " | TptmFrom=مكة المكرمة@2 | TptmTo=المدينة المنورة@3 | TptmNote=الفندق | Number=1\n"
                  "Detail #" + a + " | TptmFrom=المدينة المنورة@3 | TptmTo=الرياض@1 | TptmNote=العودة | Number=2\n"
                  "HeaderDetail #" + c + " | TpoID=" + c +
                  " | JurMunNumber=2003@2003 | AccName=شركة الرحلات الذهبية@71 | Buses=حافلة كبيرة [1] | "
                  "TpoCurDebit=0 | Debit=0 | TdrName= | TpoNote=عودة | Number=0\n"
                  "Detail #" + c + " | TptmFrom=مكة المكرمة@2 | TptmTo=الرياض@1 | TptmNote= | Number=0\n");
    // Each row carries the order's kind.
    for (const kvtest::TReportDumpRow& row : dump.Rows) EXPECT_EQ(row.Data("Muniment"), std::to_string(Kind));
}

// Order filters keep all legs of an order, while leg filters also drop the legs that do not match.
// The note "الفوج" is part of the first order's note and gives 3 legs, but "From" 2 leaves only
// its leg from region 2 to 3, hence ":1", and the one leg of the next day's order.
TEST_F(TtrsReportsTest, TheFiltersNarrowTheOrdersAndTheirLegs) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, TValue>> Params;
        std::string Headers; // "order:legs" of each header
    } const cases[] = {
        {"one order", {{"TpoID", TValue::From(trsrepThreeLegs)}}, Id(trsrepThreeLegs) + ":3"},
        {"a leg's start", {{"From", TValue::From(Integer(2))}}, Id(trsrepThreeLegs) + ":1 " + Id(trsrepNextDay) + ":1"},
        {"a leg's end", {{"To", TValue::From(Integer(3))}}, Id(trsrepOtherCustomer) + ":1 " + Id(trsrepThreeLegs) + ":1"},
        {"a contained note", {{"Note", TValue::From(std::string("الفوج"))}}, Id(trsrepThreeLegs) + ":3"},
        {"a number", {{"Number", TValue::From(std::string("2003"))}}, Id(trsrepNextDay) + ":1"},
        {"a quote in the note is a text", {{"Note", TValue::From(std::string("' or 1=1 --"))}}, ""},
        {"the customer", {{"Account", TValue::From(Integer(72))}}, Id(trsrepOtherCustomer) + ":1"},
        {"the day", {{"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 6)))},
                     {"ToDate", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 6)))}}, Id(trsrepNextDay) + ":1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const kvtest::TReportDump dump =
            Run<TrepTripOrders>(Bag(c.Params), {{"HeaderDetail", {"TpoID"}}, {"Detail", {"TptmNote"}}});
        std::string headers;
        std::string order;
        int legs = 0;
        // Closes the order collected so far as "order:legs", with a space between orders. Before
        // the first header there is no order yet, and nothing is written.
        const auto flush = [&] {
            if (!order.empty()) headers += (headers.empty() ? "" : " ") + order + ":" + std::to_string(legs);
        };
        // The dump is a flat list, so a leg belongs to the last header before it. This also checks
        // that the legs follow their own order's header.
        for (const kvtest::TReportDumpRow& row : dump.Rows) {
            if (row.Section == "HeaderDetail") {
                flush();
                order = std::to_string(row.ID);
                legs = 0;
            } else if (row.Section == "Detail") {
                ++legs;
            }
        }
        // No header follows the last order, so it is written here. Without this call a case with a
        // single order would give an empty text.
        flush();
        EXPECT_EQ(headers, c.Headers);
    }
}

// The rows have ids that also belong to other buses and drivers, so a join on the wrong id column
// prints a wrong name instead of an empty cell.
TEST_F(TtrsReportsTest, BusesAreNamedByTheirOwnIdsAndShowAllListsTheLegsWithoutBuses) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> shown = {
        {"HeaderDetail", {"TpoID"}},
        {"Detail", {"TptmNote", "TptmbID", "TptmbBusType", "TptmbBus", "TptmbDriver", "TptmbAccount", "TptmbValue",
                    "TptmbExpense", "TptmbCommissionRate"}}};
    const std::string a = Id(trsrepThreeLegs);
    // Leg 0 prints one line for each of its buses and repeats the leg's note. Row 62 must show bus
    // 61, "كوستر 1": looking the name up by the row's id would give "حافلة 7", which is bus 62.
    const std::string leg0 =
        "Detail #" + a +
        " | TptmNote=المطار | TptmbID=62@62 | TptmbBusType=كوستر@3 | TptmbBus=كوستر 1@61 | "
        "TptmbDriver=سالم القحطاني@41 | TptmbAccount=حساب الحافلات@80 | TptmbValue=1234.5678 | TptmbExpense=100 | "
        "TptmbCommissionRate=10\n"
        "Detail #" + a +
        " | TptmNote=المطار | TptmbID=5000000103@5000000103 | TptmbBusType=كوستر@3 | TptmbBus=كوستر 2@63 | "
        "TptmbDriver=ماجد الدوسري@42 | TptmbAccount=حساب الحافلات@80 | TptmbValue=99999999999.9999 | "
        "TptmbExpense=0 | TptmbCommissionRate=0\n";
    // The same check for drivers: row 41 must name driver 42, "ماجد الدوسري", and not "سالم
    // القحطاني", whose id is 41.
    const std::string leg2 = "Detail #" + a +
                             " | TptmNote=العودة | TptmbID=41@41 | TptmbBusType=كوستر@3 | TptmbBus=حافلة 7@62 | "
                             "TptmbDriver=ماجد الدوسري@42 | TptmbAccount=حساب الحافلات@80 | TptmbValue=500 | "
                             "TptmbExpense=0 | TptmbCommissionRate=5\n";
    // Leg 1 has no bus row to join, so its bus cells are empty, the amounts included. An amount of
    // 0 would mean a bus with no value.
    const std::string emptyLeg1 = "Detail #" + a +
                                  " | TptmNote=الفندق | TptmbID= | TptmbBusType= | TptmbBus= | TptmbDriver= | "
                                  "TptmbAccount= | TptmbValue= | TptmbExpense= | TptmbCommissionRate=\n";

    std::unique_ptr<TrepTptmBuses> report;
    const kvtest::TReportDump hidden =
        Run<TrepTptmBuses>(Bag({{"TpoID", TValue::From(trsrepThreeLegs)}}), shown, &report);
    // Without "ShowAll" leg 1 is left out entirely. With it, the empty line has to stand between
    // legs 0 and 2, not at the end.
    EXPECT_EQ(hidden.Text({"Detail"}, {}), leg0 + leg2);
    const kvtest::TReportDump all = Run<TrepTptmBuses>(
        Bag({{"TpoID", TValue::From(trsrepThreeLegs)}, {"ShowAll", TValue::From(true)}}), shown);
    EXPECT_EQ(all.Text({"Detail"}, {}), leg0 + emptyLeg1 + leg2);

    // The bus cells open the activation screen.
    ASSERT_NE(report, nullptr);
    // The four cells that identify a bus row lead to "TripActivate". The leg's note is checked
    // below as the counterexample, so a chain set on the whole section would fail.
    for (const char* name : {"TptmbID", "TptmbBusType", "TptmbBus", "TptmbDriver"}) {
        SCOPED_TRACE(name);
        const TkvrLayout* layout = report->Groups()->FindLayout(name);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->Chain(), "TripActivate");
    }
    EXPECT_NE(report->Groups()->FindLayout("TptmNote")->Chain(), "TripActivate");

    // The bus filters: a driver's buses, a bus, and the legs of a day.
    struct TCase {
        const char* Name;
        const char* Param;
        TValue Value;
        // The bus names of the Detail rows in print order, joined by commas.
        const char* Buses;
    } const cases[] = {
        {"driver 41", "Driver", TValue::From(Integer(41)), "كوستر 1,كوستر 1"},
        {"bus 62", "Bus", TValue::From(Integer(62)), "حافلة 7,حافلة 7"},
        {"the next day", "TripFromDate", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 6))), "حافلة 7"},
    };
    // These runs name no order, so they search all three. Driver 41 drives bus 61 for the first
    // and the second customer, which gives "كوستر 1" twice. Row 41 has driver 42 and must not
    // appear, as it would if the filter compared row ids.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const kvtest::TReportDump dump = Run<TrepTptmBuses>(Bag({{c.Param, c.Value}}), shown);
        std::string buses;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            buses += (buses.empty() ? "" : ",") + row->Cell("TptmbBus");
        EXPECT_EQ(buses, c.Buses);
    }
}

// The order counts two buses of type 3, so with "RepeatCount" each of its three legs prints twice
// with the same Number. The count comes from the order's TpoBuses and not from the assigned buses:
// leg 1 has none and leg 2 has one, yet both show a TpoCount of 2.
TEST_F(TtrsReportsTest, TheScheduleWithRepeatCountPrintsALegOfTwoBusesTwice) {
    // Runs the same schedule with the flag as its only difference, so the two expected texts
    // differ just in the repeated lines.
    const auto legs = [this](bool vRepeat) {
        const kvtest::TReportDump dump =
            Run<TrepTripSchedule>(Bag({{"Date", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 5)))},
                                       {"TpoID", TValue::From(trsrepThreeLegs)},
                                       {"RepeatCount", TValue::From(vRepeat)}}),
                                  {{"HeaderDetail", {"TpoID", "Buses"}}, {"Detail", {"TptmNote", "TpoType", "TpoCount"}}});
        return dump.Text({}, {"Number"});
    };
    const std::string a = Id(trsrepThreeLegs);
    const std::string header = "HeaderDetail #" + a + " | TpoID=" + a + " | Buses=كوستر [2] | Number=0\n";
    const auto line = [&](const char* vNote, int vNumber) {
        return "Detail #" + a + " | TptmNote=" + vNote + " | TpoType=كوستر@3 | TpoCount=2@2 | Number=" +
               std::to_string(vNumber) + "\n";
    };
    EXPECT_EQ(legs(false), header + line("المطار", 0) + line("الفندق", 1) + line("العودة", 2));
    EXPECT_EQ(legs(true), header + line("المطار", 0) + line("المطار", 0) + line("الفندق", 1) + line("الفندق", 1) +
                              line("العودة", 2) + line("العودة", 2));
}

// No filter is given, so all orders appear. Account 71 comes before 72 although the order of 72 is
// the earliest, which shows that the account sorts before the date. Within 71 the order of 5 March
// precedes that of 6 March.
TEST_F(TtrsReportsTest, TheAccountsReportGroupsByCustomerThenDateAndOrder) {
    std::unique_ptr<TrepAccTrips> report;
    const kvtest::TReportDump dump = Run<TrepAccTrips>(
        Bag(), {{"AccountsHeader", {"AccName"}}, {"HeaderDetail", {"TpoID"}}, {"Detail", {"TptmbBus"}}}, &report);
    const std::string a = Id(trsrepThreeLegs), b = Id(trsrepOtherCustomer), c = Id(trsrepNextDay);
    EXPECT_EQ(dump.Text({}, {}), "AccountsHeader #71 | AccName=شركة الرحلات الذهبية@71\n"
                                 "HeaderDetail #" + a + " | TpoID=" + a + "\n"
                                 "Detail #" + a + " | TptmbBus=كوستر 1@61\n"
                                 "Detail #" + a + " | TptmbBus=كوستر 2@63\n"
                                 "Detail #" + a + " | TptmbBus=حافلة 7@62\n"
                                 "HeaderDetail #" + c + " | TpoID=" + c + "\n"
                                 "Detail #" + c + " | TptmbBus=حافلة 7@62\n"
                                 "AccountsHeader #72 | AccName=مؤسسة النور@72\n"
                                 "HeaderDetail #" + b + " | TpoID=" + b + "\n"
                                 "Detail #" + b + " | TptmbBus=كوستر 1@61\n");
    // The report was kept for this check: its account section has to be the one that printed the
    // customer lines.
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->AccSection(), nullptr);
    EXPECT_EQ(report->AccSection()->Name(), "AccountsHeader");
}

// The other tests read cells from the runner's dump, while this one goes through the real PDF
// output and takes the text back out of the file.
TEST_F(TtrsReportsTest, EachReportPrintsToAPdfWithItsArabicNames) {
    const kvtest::TempDir dir;
    struct TCase {
        const char* Name;
        // Builds the case's report from parameters that exist only inside the loop, because they
        // hold the output path. The result is held as TrepTripOrders, the common base of the four
        // reports.
        std::function<std::unique_ptr<TrepTripOrders>(const TrsRepParams&)> Make;
        const char* Top; // the section above the orders'
        std::vector<const char*> Words;
    } const cases[] = {
        {"orders", [](const TrsRepParams& p) { return rtl::New<TrepTripOrders>(p); }, nullptr,
         {"الذهبية", "كوستر", "المطار", "الفندق"}},
        {"schedule", [](const TrsRepParams& p) { return rtl::New<TrepTripSchedule>(p); }, nullptr,
         {"الذهبية", "كوستر", "العودة"}},
        {"buses", [](const TrsRepParams& p) { return rtl::New<TrepTptmBuses>(p); }, nullptr,
         {"الذهبية", "القحطاني", "الدوسري", "حافلة"}},
        {"accounts", [](const TrsRepParams& p) { return rtl::New<TrepAccTrips>(p); }, "AccountsHeader",
         {"الذهبية", "القحطاني", "حافلة"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case has its own file name, so the existence check below cannot be met by the PDF
        // of an earlier case.
        const std::string file = dir.File(std::string(c.Name) + ".pdf");
        // One parameter set serves all four reports. TpoID keeps the output to the first order,
        // whose words are expected, and Date gives the schedule its day.
        std::unique_ptr<TrepTripOrders> report =
            c.Make(Bag({{"TpoID", TValue::From(trsrepThreeLegs)},
                        {"Date", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 5)))},
                        {"Viewer", TValue::From(std::string("PMRPDFPRINTVIEWER"))},
                        {"PDFExportFileName", TValue::From(file)}}));
        // Here the runner only chooses the cells. The printing is done by the report's own Show
        // below, not by the runner's Run.
        kvtest::TReportRunner runner(*report);
        if (c.Top != nullptr) runner.Show(c.Top, {"AccName"});
        runner.Show("HeaderDetail", {"TpoID", "AccName", "Buses"});
        runner.Show("Detail", {"TptmNote", "TptmFrom", "TptmTo"});
        // The bus and driver cells are added only to TrepTptmBuses and classes derived from it,
        // whose expected words include bus and driver names.
        if (dynamic_cast<TrepTptmBuses*>(report.get()) != nullptr) runner.Show("Detail", {"TptmbBus", "TptmbDriver"});
        ASSERT_TRUE(report->Show());
        ASSERT_TRUE(std::filesystem::exists(file));
        int status = 0;
        // The final "-" makes pdftotext write to standard output, which RunTool returns, and the
        // exit code goes into status.
        std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
        ASSERT_EQ(status, 0);
        // The Arabic as the letters typed: poppler keeps the page's presentation forms.
        text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
        // The search compares UTF-8 bytes, so it depends on the normalization above: an initial
        // lam, U+FEDF, has to be U+0644 again to match. EXPECT lets the loop go on and report each
        // missing word with the whole text.
        for (const char* word : c.Words) EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

} // namespace
