// The salaries reports in a logged-in session, run headless through the
// report runner on one firm of four employees (one released, with neither
// branch nor shift), a week-day shift, punches of a clock and a manual one,
// furloughs by days and hours, incidents of both directions and two payrolls
// with annex amounts: the employee selections and the departments' limit,
// the punches and attendance figures, the furlough lengths and incident
// sides, the annex columns and contracts, hostile id lists, and a payroll
// printed to PDF with its shipped design.

#include "modules/salaries/salReports.h"
#include "modules/salaries/tests/salPayrollFixture.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using SalRepParams = std::shared_ptr<IMiscParams>;
using SalRepShown = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Called with no argument it gives an empty bag, which the reports read as no selection at all.
// Each call makes its own bag, so a value set for one report can't reach the next.
SalRepParams Bag(std::vector<std::pair<std::string, TValue>> vValues = {}) {
    SalRepParams params = prmClasses::MakeParams();
    for (auto& [name, value] : vValues)
        params->AddValue(name, value);
    return params;
}

// Literals become std::string before they are wrapped, so the bag holds a string value and not a
// bare character pointer.
TValue Text(const std::string& vText) {
    return TValue::From(vText);
}

// The object text of user filters of one class, each with its data or date.
std::string Filters(const char* vClass, const std::vector<std::string>& vValues, bool vData) {
    // The list takes ownership of each filter and turns them all into one text, the form in which
    // the "Filters" parameter is passed to a report.
    TvqlFilterDataList list;
    for (const std::string& value : vValues) {
        std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(vClass);
        // An unknown class name comes back as null. Throwing with the name ends the test with a
        // readable reason instead of a crash on the next line.
        if (filter == nullptr)
            throw std::runtime_error(std::string("the filter kind ") + vClass + " is not registered");
        // Ids such as "3" go in as the filter's data, while a date goes in as the text a user
        // would type. The caller chooses with vData, and the flag holds for the whole list.
        if (vData)
            filter->SetDataString(value);
        else
            filter->SetText(value);
        list.Add(std::move(filter));
    }
    return list.GetAsString();
}

// Every call builds a fresh report, tells the runner which layouts each section shows, and returns
// the dump by value, so the dump outlives the report that filled it. A test that needs the report
// itself after the run has to build it by hand.
template <class TReport> kvtest::TReportDump RunReport(const SalRepParams& vParams, const SalRepShown& vShown) {
    std::unique_ptr<TReport> report = rtl::New<TReport>(vParams);
    kvtest::TReportRunner runner(*report);
    for (const auto& [section, layouts] : vShown)
        runner.Show(section, layouts);
    return runner.Run();
}

// Each row of the sections as "cell|cell|..." of the layouts, one a line.
std::string Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vSections,
                 const std::vector<std::string>& vLayouts) {
    // The bar is added only once the line has text: cells "A", "", "B" give "A||B", while "", "B"
    // give just "B". A row whose only cell is empty still gives a line break, so it shows up in
    // the expected text.
    std::string text;
    for (const kvtest::TReportDumpRow* row : vDump.Of(vSections)) {
        std::string line;
        for (const std::string& layout : vLayouts)
            line += (line.empty() ? "" : "|") + row->Cell(layout);
        text += line + "\n";
    }
    return text;
}

// Adds to the base firm what the reports need and logs in last. Expected values in the tests are
// worked out from the rows written here, so a changed amount, date or id must be followed through
// each test that reads it.
class TsalReportsTest : public saltest::TsalPayrollFixture {
protected:
    void SetUp() override {
        TsalPayrollFixture::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp. Without
        // this check the inserts below would run against a firm that was not made.
        if (IsSkipped() || HasFatalFailure()) return;
        // 1130 left last month: no branch, no shift.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values (1130, '1130', "
            "'ريم بنت عبد العزيز القحطاني', false)");
        // The fourth employee of the firm, which is the count the id list test expects to find
        // untouched.
        Run("insert into \"Employees\" (\"EmpID\") values (1130)");
        // The end is counted back from today, so the contract is already over on whatever day the
        // test runs. The branch is left out of the insert and stays null.
        Released = Sql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", \"EmpcDate\", "
                       "\"EmpcEndDate\") values (1130, 1, 3100, '2023-01-01', current_date - 30) returning \"EmpcID\"");
        // The term ends 300 days from today, so this contract has an end date and yet is not
        // released. HideReleased must keep it.
        Fixed = Sql("update \"EmpContracts\" set \"EmpcToDate\" = current_date + 300 where \"EmpcEmployee\" = 1120 "
                    "returning \"EmpcID\"");
        // Sunday to Thursday 08:00-16:00; Friday and Saturday off.
        AddShift(7, "الدوام الصباحي", false,
                 {{0, 1, "08:00", "16:00"},
                  {0, 2, "08:00", "16:00"},
                  {0, 3, "08:00", "16:00"},
                  {0, 4, "08:00", "16:00"},
                  {0, 7, "08:00", "16:00"}});
        // The shift starts a month before the January days that are examined, so it is in force on
        // all of them. In its rows day 1 is Monday and day 7 is Sunday.
        Assign(1099, 7, "2025-12-01");
        Assign(1107, 7, "2025-12-01");
        // The released employee does get the shift and therefore appears in the attendance
        // reports. 1120 is the one left unassigned, which keeps that employee out of them and
        // leaves the shift cell empty.
        Assign(1130, 7, "2025-12-01");
        // The clock's four punches of 1099 on Monday 5 January and a manual one of 1120.
        Run("insert into \"AttendClocks\" (\"AttcID\", \"AttcName\") values (5, 'البوابة الرئيسية'), (6, 'المستودع')");
        // The punches all carry mode 0, so the alternating IN and OUT that the test expects can't
        // be read from the mode. The fourth is on the same clock as the first two, and only the
        // third is on clock 6. The manual one has no clock.
        Run("insert into \"AttcItems\" (\"AtctmID\", \"AtctmClock\", \"AtctmDate\", \"AtctmEmployee\", \"AtctmCode\", "
            "\"AtctmMode\", \"AtctmIsManual\") values (9000000001, 5, '2026-01-05 08:00', 1099, '77', 0, false), "
            "(9000000002, 5, '2026-01-05 12:00', 1099, '77', 0, false), (9000000003, 6, '2026-01-05 12:30', 1099, "
            "'77', 0, false), (9000000004, 5, '2026-01-05 15:30', 1099, '77', 0, false), (9000000005, null, "
            "'2026-01-05 09:00', 1120, '', 0, true)");
        // The attendance figures rest on this entry and not on the punches: 08:00 to 15:30 is 7.5
        // hours, while the punches with their gap from 12:00 to 12:30 would add up to 7.
        Entry(1099, "2026-01-05 08:00", "2026-01-05 15:30");
        // Furloughs: one day, three days, two and a half hours.
        Furlough(42, 1107, 0, "2026-01-06 00:00", "2026-01-06 23:59:59.999");
        // The end is the last millisecond of 3 January, so the span is a hair under three days and
        // must still be reported as 3.
        Furlough(42, 1120, 0, "2026-01-01 00:00", "2026-01-03 23:59:59.999");
        Furlough(41, 1099, 0, "2026-01-07 08:00", "2026-01-07 10:30");
        // Annexes of an addition, a cutting and a type of no direction.
        Run("insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (1, 'استحقاقات', 1), "
            "(2, 'استقطاعات', -1), (3, 'أخرى', 0)");
        // The ids matter beyond this table: the payroll report names its amount columns after
        // them, as in "Anx5". The types 1, 2 and 3 lead to the directions 1, -1 and 0.
        Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxType\", \"AnxIsManual\") values (5, 'مكافأة', 1, "
            "true), (6, 'خصم تأخير', 2, true), (8, 'بدل سكن', 3, true)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (43, 'مؤثرات', 'Incidents'), "
            "(44, 'مسير الرواتب', 'Payroll')");
        Run("insert into \"Incidents\" (\"IncdID\", \"IncdDate\", \"IncdMuniment\") values (8000000001, '2026-01-20', "
            "43)");
        // The second line has value 100, multiple 2 and due value 200, so the report's 200 shows
        // that it takes the due value. The third hangs on the annex without direction, and its
        // large amount must appear on neither side.
        Run("insert into \"IncdItems\" (\"IdtmMaster\", \"IdtmNumber\", \"IdtmDate\", \"IdtmEmployee\", \"IdtmAnnex\", "
            "\"IdtmValue\", \"IdtmMultiple\", \"IdtmDueValue\") values (8000000001, 0, '2026-01-20', 1099, 5, 250.5, "
            "1, "
            "250.5), (8000000001, 1, '2026-01-21', 1107, 6, 100, 2, 200), (8000000001, 2, '2026-01-22', 1120, 8, "
            "922337203685.4775, 1, 922337203685.4775)");
        // January's and February's payrolls; only January's lines carry annexes.
        Run("insert into \"Payrolls\" (\"ProlID\", \"ProlDate\", \"ProlMuniment\", \"ProlNote\") values (9100000001, "
            "'2026-01-31', 44, 'رواتب يناير'), (9100000002, '2026-02-28', 44, 'رواتب فبراير')");
        // The due salaries agree with the annex amounts: 2400 + 250.5 = 2650.5 and 3000 - 200 =
        // 2800. The PDF test relies on the January totals, 5400 of salary and 5450.5 due.
        Run("insert into \"ProlItems\" (\"PltmMaster\", \"PltmNumber\", \"PltmEmployee\", \"PltmBranch\", "
            "\"PltmSalary\", \"PltmDueSalary\") values (9100000001, 0, 1099, 2, 2400, 2650.5), (9100000001, 1, 1107, "
            "2, "
            "3000, 2800), (9100000002, 0, 1099, 2, 2400, 2400)");
        Run("insert into \"ProlAnnexes\" (\"PlaxMaster\", \"PlaxNumber\", \"PlaxAnnex\", \"PlaxValue\") values "
            "(9100000001, 0, 5, 250.5), (9100000001, 1, 6, 200)");
        // A contract descriptor.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (12, 'رقم "
            "الإقامة', 0, '{EmpContracts}')");
        // Only 1099's contract gets a value, which is why the descriptor cell is empty for the
        // others.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('EmpContracts', 0, " +
            std::to_string(Contract) + ", 0, 12, '2345678901')");
        // The login comes after all the rows are written. Being fatal, a failed login keeps the
        // test body from running without a session.
        ASSERT_NE(LogIn(), nullptr);
    }

    // The id of 1130's contract as text, ready to be joined into a comma-separated list.
    std::string Released;
    std::string Fixed;
};

TEST_F(TsalReportsTest, TheEmployeesFollowTheSelectionsTheReleaseAndTheUsersDepartments) {
    // The name is made from descriptor 12 and the class it was stored under, and it serves both as
    // a layout to show and as the cell to read back.
    const std::string contractDsc = vqeClasses::DscField(12, "EmpContracts", false);
    const SalRepShown shown = {
        {"Detail", {"AccName", "EmpBranch", "EmpCalcWay", "EmpShift", "EmpcSalary", "CcwDays", contractDsc}}};
    const std::vector<std::string> cells = {"AccName",    "EmpBranch", "EmpCalcWay", "EmpShift",
                                            "EmpcSalary", "CcwDays",   contractDsc};
    // A calculation way of 0 days is printed as "0", while a missing branch, shift or descriptor
    // leaves its cell empty. The two must stay distinguishable.
    EXPECT_EQ(Rows(RunReport<TrepEmployees>(Bag(), shown), {"Detail"}, cells),
              "سعد الدوسري|الرياض|شهري|الدوام الصباحي|2400|30|2345678901\n"
              "فهد العتيبي|الرياض|أسبوعي|الدوام الصباحي|3000|0|\n"
              "نورة الشهري|جدة|شهري||5000|30|\n"
              "ريم بنت عبد العزيز القحطاني||شهري|الدوام الصباحي|3100|30|\n")
        << "no selection: everyone; no shift or branch: empty cells";
    // Each case pairs one selection with the names it must leave, in the order of the full list.
    // An empty string means that the report runs and lists nobody.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, TValue>> Params;
        const char* Names;
    } const cases[] = {
        {"one branch", {{"Branch", TValue::From(Integer(3))}}, "نورة الشهري\n"},
        {"a branch of nobody", {{"Branch", TValue::From(Integer(4))}}, ""},
        {"a way", {{"CalcWay", TValue::From(Integer(2))}}, "فهد العتيبي\n"},
        {"the released hidden", {{"HideReleased", TValue::From(true)}}, "سعد الدوسري\nفهد العتيبي\nنورة الشهري\n"},
        {"a branch filter", {{"Filters", Text(Filters("TsalEmpBranchFilter", {"3"}, true))}}, "نورة الشهري\n"},
        {"a shift filter",
         {{"Filters", Text(Filters("TsalEmpShiftFilter", {"7"}, true))}},
         "سعد الدوسري\nفهد العتيبي\nريم بنت عبد العزيز القحطاني\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Rows(RunReport<TrepEmployees>(Bag(c.Params), {{"Detail", {"AccName"}}}), {"Detail"}, {"AccName"}),
                  c.Names);
    }
    // The account asked limits the punches only for a user limited to his departments.
    const auto punchesOf = [&]() {
        return Rows(
            RunReport<TrepClockAttends>(Bag({{"Account", TValue::From(Integer(1099))}}), {{"Detail", {"AccName"}}}),
            {"Detail"}, {"AccName"});
    };
    // 1120's punch is listed too; his cells stay empty, his account not being asked.
    EXPECT_EQ(punchesOf(), "سعد الدوسري\nسعد الدوسري\nسعد الدوسري\nسعد الدوسري\n\n");
    // The session hands out its user as const, so the cast is what lets the limit be switched on
    // in place, without a second login. The same call to punchesOf then drops from five rows to
    // four.
    auto* user = const_cast<TUserItem*>(Session->LoginUser());
    user->ReportDepartments = true;
    EXPECT_EQ(punchesOf(), "سعد الدوسري\nسعد الدوسري\nسعد الدوسري\nسعد الدوسري\n");
    user->ReportDepartments = false;
}

TEST_F(TsalReportsTest, PunchesAndTheAttendanceFiguresOfTheShiftDays) {
    // Both ends are 5 January at midnight, yet the punch of 15:30 is expected, so the end date has
    // to take in its whole day.
    const auto punches = RunReport<TrepClockAttends>(
        Bag({{"FromDate", TValue::From(saltest::Day(2026, 1, 5))}, {"ToDate", TValue::From(saltest::Day(2026, 1, 5))}}),
        {{"Detail", {"AccName", "AtctmClock", "AtctmKind", "AtctmIsManual"}}});
    EXPECT_EQ(Rows(punches, {"Detail"}, {"AccName", "AtctmClock", "AtctmKind"}),
              "سعد الدوسري|البوابة الرئيسية|IN\nسعد الدوسري|البوابة الرئيسية|OUT\nسعد الدوسري|المستودع|IN\n"
              "سعد الدوسري|البوابة الرئيسية|OUT\nنورة الشهري||IN\n")
        << "an employee without a shift still has his punches";
    std::string ids;
    // A clock's punch gives row id 0. The manual one gives its full 64-bit id, which would come
    // out as another number if it were narrowed on the way.
    for (const kvtest::TReportDumpRow* row : punches.Of({"Detail"}))
        ids += std::to_string(row->ID) + ",";
    EXPECT_EQ(ids, "0,0,0,0,9000000005,") << "only the manual entry drills down";
    EXPECT_EQ(Rows(RunReport<TrepClockAttends>(Bag({{"AttendClock", TValue::From(Integer(6))}}),
                                               {{"Detail", {"AtctmClock"}}}),
                   {"Detail"}, {"AtctmClock"}),
              "المستودع\n");

    // Monday to Saturday: one header per employee with the shift, released or not.
    const SalRepShown figures = {{"HeaderDetail", {"AccName"}},
                                 {"Detail", {"Date", "Shift", "HShift", "HPresence", "HAbsence", "DFurlough"}}};
    // HideReleased is set and 1130 is still expected: in this report the shift decides who is
    // listed, not the release.
    const auto week = RunReport<TrepEmpAttendEntires>(Bag({{"FromDate", TValue::From(saltest::Day(2026, 1, 5))},
                                                           {"ToDate", TValue::From(saltest::Day(2026, 1, 10))},
                                                           {"HideReleased", TValue::From(true)}}),
                                                      figures);
    EXPECT_EQ(Rows(week, {"HeaderDetail"}, {"AccName"}), "سعد الدوسري\nفهد العتيبي\nريم بنت عبد العزيز القحطاني\n");
    // These are pointers into the dump, so week must stay alive as long as days is used.
    const std::vector<const kvtest::TReportDumpRow*> days = week.Of({"Detail"});
    // Three employees by six days make 18 rows, six in a run for each: 0 to 5 are 1099, 6 to 11
    // are 1107, 12 to 17 are 1130. The check is fatal because the indexes below depend on it.
    // Index 7 is 1107's second day, Tuesday, and index 4 is 1099's Friday.
    ASSERT_EQ(days.size(), 18u) << week.Text();
    EXPECT_EQ(days[0]->Cell("HShift") + "|" + days[0]->Cell("HPresence") + "|" + days[0]->Cell("HAbsence"),
              "8|7.5|0.5");
    EXPECT_EQ(days[7]->Cell("DFurlough"), "1") << "1107's day furlough on Tuesday";
    // The row data holds the colour as decimal text, so this compares with "255".
    EXPECT_EQ(days[4]->Data("FontColor"), std::to_string(0x000000FF)) << "Friday is off: red";
    EXPECT_EQ(days[0]->Data("FontColor"), std::to_string(0x1FFFFFFF));

    // This report gives one row per employee for the whole range. Those with a shift but no
    // recorded time show 0 hours present against 8 due, and 1120, who has no shift, is left out.
    const auto month = RunReport<TrepEmpAttends>(
        Bag({{"FromDate", TValue::From(saltest::Day(2026, 1, 5))}, {"ToDate", TValue::From(saltest::Day(2026, 1, 5))}}),
        {{"Detail", {"AccName", "HPresence", "HShift"}}});
    EXPECT_EQ(Rows(month, {"Detail"}, {"AccName", "HPresence", "HShift"}),
              "سعد الدوسري|7.5|8\nفهد العتيبي|0|8\nريم بنت عبد العزيز القحطاني|0|8\n");
    // Missing or reversed dates are no error: both reports run and stay empty, and for the
    // detailed one that includes its employee headers.
    for (const auto& [name, params] : {std::pair<const char*, SalRepParams>{"no dates", Bag()},
                                       {"reversed dates", Bag({{"FromDate", TValue::From(saltest::Day(2026, 1, 9))},
                                                               {"ToDate", TValue::From(saltest::Day(2026, 1, 5))}})}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Rows(RunReport<TrepEmpAttends>(params, {{"Detail", {"AccName"}}}), {"Detail"}, {"AccName"}), "");
        EXPECT_EQ(RunReport<TrepEmpAttendEntires>(params, figures).Rows.size(), 0u);
    }
}

TEST_F(TsalReportsTest, FurloughLengthsIncidentSidesAnnexColumnsAndContracts) {
    const std::vector<std::string> furlough = {"AccName", "EpfMuniment", "EftmDFurlough", "EftmHFurlough"};
    // The kind decides the column: furloughs by days fill the days cell, the one by hours fills
    // the hours cell, 08:00 to 10:30 being 2.5, and the other cell stays empty. Rows follow the
    // order of the documents, so the one starting 6 January precedes the one of 1 January.
    EXPECT_EQ(Rows(RunReport<TrepEmpFurloughs>(Bag(), {{"Detail", furlough}}), {"Detail"}, furlough),
              "فهد العتيبي|اجازة|1|\nنورة الشهري|اجازة|3|\nسعد الدوسري|استئذان||2.5\n");
    EXPECT_EQ(Rows(RunReport<TrepEmpFurloughs>(
                       Bag({{"Filters", Text(Filters("TSQLDateFilter",
                                                     {prmDateText::DateText(saltest::Day(2026, 1, 7))}, false))}}),
                       {{"Detail", furlough}}),
                   {"Detail"}, furlough),
              "سعد الدوسري|استئذان||2.5\n")
        << "a furlough starting on the day, whatever its hour";

    const std::vector<std::string> incident = {"AccName", "IdtmAnnex", "IdtmValueAddition", "IdtmValueCutting"};
    EXPECT_EQ(Rows(RunReport<TrepEmpIncidents>(Bag(), {{"Detail", incident}}), {"Detail"}, incident),
              "سعد الدوسري|مكافأة|250.5|\nفهد العتيبي|خصم تأخير||200\nنورة الشهري|بدل سكن||\n");

    // The quotes are part of these layout names. Annex 8 has a column too, although no payroll
    // line carries an amount of it, and that column must stay empty.
    const std::vector<std::string> payroll = {"ProlNote", "AccName",  "\"Anx5\"",
                                              "\"Anx6\"", "\"Anx8\"", "PltmDueSalary"};
    EXPECT_EQ(Rows(RunReport<TrepPayrolls>(Bag(), {{"Detail", payroll}}), {"Detail"}, payroll),
              "رواتب يناير|سعد الدوسري|250.5|||2650.5\nرواتب يناير|فهد العتيبي||200||2800\n"
              "رواتب فبراير|سعد الدوسري||||2400\n");
    // Cut to 32 bits, 9100000002 would become 510065410, and the report would find nothing or show
    // a wrong number.
    EXPECT_EQ(Rows(RunReport<TrepPayrolls>(Bag({{"ProlID", TValue::From(Int64(9100000002))}}),
                                           {{"Detail", {"ProlID", "ProlNote"}}}),
                   {"Detail"}, {"ProlID", "ProlNote"}),
              "9100000002|رواتب فبراير\n")
        << "a payroll past 32 bits, asked and shown whole";
    EXPECT_EQ(Rows(RunReport<TrepPayrolls>(Bag({{"Filters", Text(Filters("TsalAnnexFilter", {"6"}, true))}}),
                                           {{"Detail", payroll}}),
                   {"Detail"}, {"AccName"}),
              "فهد العتيبي\n")
        << "the lines holding an amount of the annex";

    const std::string contractDsc = vqeClasses::DscField(12, "EmpContracts", false);
    const std::vector<std::string> contract = {"AccName", "EmpcBranch", "EmpcSalary", contractDsc};
    EXPECT_EQ(Rows(RunReport<TrepEmpContracts>(Bag({{"HideReleased", TValue::From(true)}}), {{"Detail", contract}}),
                   {"Detail"}, contract),
              "سعد الدوسري|الرياض|2400|2345678901\nفهد العتيبي|الرياض|3000|\nنورة الشهري|جدة|5000|\n")
        << "a contract ended last month is hidden, one ending next year or never shown";
    // The parameter takes several ids in one text. Without HideReleased the ended contract is
    // listed when asked for.
    EXPECT_EQ(Rows(RunReport<TrepEmpContracts>(Bag({{"EmpcID", Text(std::to_string(Contract) + "," + Released)}}),
                                               {{"Detail", {"AccName"}}}),
                   {"Detail"}, {"AccName"}),
              "سعد الدوسري\nريم بنت عبد العزيز القحطاني\n");
    // The report is built by hand because RunReport destroys its report on return, and the
    // statement has to be read from it after the run, once the shown layouts are known to it.
    std::unique_ptr<TrepEmpContracts> plain = rtl::New<TrepEmpContracts>(Bag());
    kvtest::TReportRunner runner(*plain);
    runner.Show("Detail", {"AccName"});
    (void)runner.Run();
    EXPECT_EQ(plain->MakeGather().MakeSelectSQL().str().find("viewDscData"), std::string::npos)
        << "a descriptor the design does not show adds no join";
}

TEST_F(TsalReportsTest, AnIdListThatIsNotWholeNumbersRaisesBeforeAnyStatement) {
    // The text begins with a digit, so a check that reads only the leading number would accept it.
    // The whole text has to be refused.
    const std::string hostile = "7); delete from \"Employees\"; --";
    // Each parameter name is tried on both reports, since each report builds its own selection
    // from the bag.
    for (const char* name :
         {"EmployeesArr", "DscEmpFilter", "EmpCalcWays", "EmpBranchs", "EmpShifts", "AccountsArr", "EmpcID"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)RunReport<TrepEmpContracts>(Bag({{name, Text(hostile)}}), {{"Detail", {"AccName"}}}),
                     Exception);
        EXPECT_THROW((void)RunReport<TrepPayrolls>(Bag({{name, Text(hostile)}}), {{"Detail", {"AccName"}}}), Exception);
    }
    // The three employees of the base firm and 1130 are all still there.
    EXPECT_EQ(SessionSql("select count(*) from \"Employees\""), "4");
}

// The PDF's text with the Arabic as it was typed.
std::string PdfText(const std::string& vFile) {
    int status = 0;
    const std::string text = kvtest::RunTool({"pdftotext", "-layout", vFile, "-"}, status);
    // A fatal assertion can't be used in a function that returns a value, so a failed tool is
    // recorded here and the search then runs on whatever text came back.
    EXPECT_EQ(status, 0);
    // A PDF may hold Arabic as joined presentation forms. Compatibility normalization turns them
    // back into the plain letters used in this source, without which no name would be found.
    QString folded = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
    // These are the invisible direction marks and embeddings. One left inside a name would split
    // it and make the search miss.
    for (const char16_t mark : {u'\u200e', u'\u200f', u'\u202a', u'\u202b', u'\u202c', u'\u202d', u'\u202e'})
        folded.remove(QChar(mark));
    return folded.toStdString();
}

TEST_F(TsalReportsTest, ThePayrollsPrintToPdfWithTheShippedDesign) {
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const kvtest::TempDir dir;
    const std::string pdf = dir.File("payrolls.pdf");
    // The viewer name and the file name together send the output to the PDF without a dialog, and
    // the shipped design is asked for so that a stored one can't change the result.
    std::unique_ptr<TrepPayrolls> report =
        rtl::New<TrepPayrolls>(Bag({{"ProlID", TValue::From(Int64(9100000001))},
                                    {TsalDesignProfiler::UseShippedParam, TValue::From(true)},
                                    {"Viewer", Text("PMRPDFPRINTVIEWER")},
                                    {"PDFExportFileName", Text(pdf)}}));
    report->Prepare();
    ASSERT_TRUE(report->Show());
    const std::string text = PdfText(pdf);
    // The names and 2650.5 and 2800 come from the two January lines. 5450.5 and 5400 are stored
    // nowhere, so they prove that the design adds up its columns: 2650.5 + 2800 and 2400 + 3000.
    // "Due" is not in the data either and comes from the design.
    for (const char* word : {"سعد الدوسري", "فهد العتيبي", "2650.5", "2800", "5450.5", "5400", "Due"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

} // namespace
