// The sets the salaries grids and reports read at once: the ids of the
// employees a report's filters keep, an employee's punches over the
// attendance days, the payroll periods of the calculation ways, the current
// shifts and the released employees.
#include "modules/salaries/tests/salPayrollFixture.h"

#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/UniDates.h"

namespace {

// Each test writes its rows through the administrator's connection, logs in, calls the salaries
// agent or library on the session's transaction and compares the result as text. "Ids" and
// "Periods" both go through "Session", which stays null until "LogIn", so a test must log in
// before it calls them.
class TsalArraysTest : public saltest::TsalPayrollFixture {
protected:
    // The parameters arrive as "Name=value" lines parted by "\r\n", so one text can set several
    // filters at once.
    std::string Ids(const std::string& vParams) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->SetText(vParams);
        return salClasses::EmpArrAgg(*Session->Transaction(), *params);
    }
    // The periods of "CalcDates" as "way from..to" lines.
    std::string Periods() {
        // Read through the session, since the administrator's connection does not see this table.
        // With no periods string_agg gives null, which comes back as "<null>".
        return SessionSql("select string_agg(\"CcdWay\" || ' ' || \"CcdFromDate\" || '..' || \"CcdToDate\", ', ' "
                          "order by \"CcdWay\", \"CcdFromDate\") from \"CalcDates\"");
    }
};

TEST(salClasses, AnIdListIsReadAsWholeNumbersOrRefused) {
    // Blanks before, after and between the numbers are accepted.
    EXPECT_EQ(salClasses::ParseIDArray(" { 1, 2 ,3} "), (std::vector<Int64>{1, 2, 3}));
    // An id above the 32-bit range has to survive whole, hence Int64.
    EXPECT_EQ(salClasses::ParseIDArray("{5000000001}"), (std::vector<Int64>{5000000001}));
    // Both texts parse to an empty list, so this function alone cannot tell "no filter" from "a
    // filter that keeps nobody"; the filter cases below keep the two apart.
    EXPECT_TRUE(salClasses::ParseIDArray("{}").empty());
    EXPECT_TRUE(salClasses::ParseIDArray("").empty());
    // In turn: text after the closing brace, no braces, an empty item, a wrong separator, a
    // letter, a fraction, a number beyond 64 bits and a list left open. One wrong part refuses the
    // whole list.
    for (const char* bad : {"{1,2}'); delete from \"Employees\"; --", "1,2", "{1,,2}", "{1;2}", "{a}", "{1.5}",
                            "{99999999999999999999}", "{1,2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)salClasses::ParseIDArray(bad), Exception);
    }
}

// An empty result means that no filter was set, "{}" that the filters kept nobody. Filters narrow
// each other: branch 2 holds 1099 and 1107, and adding way 1 leaves only 1099.
TEST_F(TsalArraysTest, TheEmployeesOfTheFiltersComeAsAnArrayText) {
    ASSERT_NE(LogIn(), nullptr);
    struct TFilterCase {
        const char* Params;
        const char* Ids;
    };
    const TFilterCase cases[] = {
        {"Branch=2", "{1099,1107}"},
        {"Branch=4", "{}"},
        {"", ""},
        {"EmpBranchs=", ""},
        {"Branch=2\r\nEmpCalcWays={1}", "{1099}"},
        {"EmpCalcWays={1,2}", "{1099,1107,1120}"},
        {"EmpCalcWays={2}\r\nEmpBranchs={2,3}", "{1107}"},
        {"EmpBranchs={}", "{}"},
        {"Employee=1120", "{1120}"},
        {"Shift=-2048", "{1099,1107,1120}"},
        {"Shift=-1024", "{}"},
    };
    for (const TFilterCase& c : cases) {
        SCOPED_TRACE(c.Params);
        EXPECT_EQ(Ids(c.Params), c.Ids);
    }
    // A list that is not one raises before any statement runs.
    EXPECT_THROW((void)Ids("Branch=2\r\nEmpCalcWays={1,2}'); delete from \"Employees\"; --"), Exception);
    // Another filter, this time with no braces at all, is refused in the same way.
    EXPECT_THROW((void)Ids("EmpShifts=1); drop table \"Employees\"; --"), Exception);
    // The same transaction still answers and still counts three employees, so neither text reached
    // the server as a statement.
    EXPECT_EQ(SessionSql("select count(*) from \"Employees\""), "3");
}

TEST_F(TsalArraysTest, ThePunchesOfTheAttendanceDaysStartTheHourShiftAfterMidnight) {
    // The rows sit on both sides of each limit: 03:00 on the first day and 03:00 after the last
    // day, an ignored punch, one of another employee and one of nobody. The last three must not
    // appear under any hour shift.
    Run("insert into \"AttcItems\" (\"AtctmID\", \"AtctmEmployee\", \"AtctmDate\", \"AtctmMode\", "
        "\"AtctmIsIgnored\") values (5000000001, 1099, '2024-03-04 03:00', 0, false), "
        "(5000000002, 1099, '2024-03-04 08:01', 0, false), (5000000003, 1099, '2024-03-05 17:00', 1, false), "
        "(5000000004, 1099, '2024-03-05 12:00', 0, true), (5000000005, 1099, '2024-03-06 03:00', 1, false), "
        "(5000000006, 1107, '2024-03-04 09:00', 0, false), (5000000007, null, '2024-03-04 09:00', 0, false)");
    ASSERT_NE(LogIn(), nullptr);
    TprmCustomOption* option = prmEngines::OptionManager()->GetOption(salClasses::HourShiftOption);
    ASSERT_EQ(option->Name(), salClasses::HourShiftOption) << "declared by the library";
    EXPECT_EQ(option->Group(), "AdminGroup");
    EXPECT_EQ(option->AsCurrency(), Currency()) << "0 at first";
    // Asks the agent anew at each call, so a changed option shows in the next reading.
    const auto punches = [&] {
        std::vector<std::string> lines;
        for (const TAttendsInfo& punch :
             salClasses::salAgent()->CreateAttendsArr(1099, saltest::Day(2024, 3, 4), saltest::Day(2024, 3, 5)))
            lines.push_back(std::to_string(punch.ID) + " " + std::to_string(punch.Employee) + " " +
                            rtl::FormatDateTime("mm-dd hh:nn", punch.Date) + " " + std::to_string(punch.Mode));
        return lines;
    };
    EXPECT_EQ(punches(), (std::vector<std::string>{"5000000001 1099 03-04 03:00 0", "5000000002 1099 03-04 08:01 0",
                                                   "5000000003 1099 03-05 17:00 1"}));
    // With four hours the two days run from 03-04 04:00 to 03-06 04:00. Punch 5000000001 at 03-04
    // 03:00 drops out and 5000000005 at 03-06 03:00 comes in.
    option->SetValue("4");
    EXPECT_EQ(punches(), (std::vector<std::string>{"5000000002 1099 03-04 08:01 0", "5000000003 1099 03-05 17:00 1",
                                                   "5000000005 1099 03-06 03:00 1"}))
        << "03:00 after the last day is its night; 03:00 of the first day the night before";
    // Back to the starting value, so that the empty answer for 1120 comes from having no punches
    // and not from a moved window.
    option->SetValue("0");
    EXPECT_TRUE(
        salClasses::salAgent()->CreateAttendsArr(1120, saltest::Day(2024, 3, 4), saltest::Day(2024, 3, 5)).empty());
}

TEST_F(TsalArraysTest, PayrollPeriodsAreWholeAndCountedFromTheStartWithoutDrift) {
    // Ways 8 and 9 must yield no rows: one has no start to count from, and the other's zero length
    // would never move past its start.
    Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwIsMonthly\", \"CcwPeriod\", \"CcwStartDate\") "
        "values (5, 'من منتصف الشهر', true, 0, '2024-01-15'), (6, 'كل أسبوعين', false, 14, '2024-01-01'), "
        "(7, 'آخر الشهر', true, 0, '2024-01-31'), (8, 'بلا بداية', true, 0, null), "
        "(9, 'بلا مدة', false, 0, '2024-01-01')");
    ASSERT_NE(LogIn(), nullptr);
    TsalAgent* agent = salClasses::salAgent();
    // The ways are read from the database here, so the rows must be there first; a way added later
    // needs "Reload".
    TSalCalcWays ways(*Session->Transaction());
    agent->CreateClacDates(ways, saltest::Day(2024, 4, 29));
    // A period is written only if it ends by the given day: way 5 stops at 04-14, because its next
    // period would end on 05-14, while way 7's last one ends exactly on 04-29. Each start is
    // counted from the first one: 01-31 gives 02-29 and then 03-31, where stepping on from 02-29
    // would give 03-29.
    EXPECT_EQ(Periods(), "5 2024-01-15..2024-02-14, 5 2024-02-15..2024-03-14, 5 2024-03-15..2024-04-14, "
                         "6 2024-01-01..2024-01-14, 6 2024-01-15..2024-01-28, 6 2024-01-29..2024-02-11, "
                         "6 2024-02-12..2024-02-25, 6 2024-02-26..2024-03-10, 6 2024-03-11..2024-03-24, "
                         "6 2024-03-25..2024-04-07, 6 2024-04-08..2024-04-21, "
                         "7 2024-01-31..2024-02-28, 7 2024-02-29..2024-03-30, 7 2024-03-31..2024-04-29");

    // Again: only this call's rows.
    agent->CreateClacDates(ways, saltest::Day(2024, 1, 31));
    // By 01-31 ways 5 and 7 have no finished period yet, so only way 6 has rows.
    EXPECT_EQ(Periods(), "6 2024-01-01..2024-01-14, 6 2024-01-15..2024-01-28");
    // The table is this connection's own.
    EXPECT_EQ(Sql("select to_regclass('\"CalcDates\"') is null"), "t");

    // Under the Hijri calendar a month is a Hijri month.
    TUniviersalDateSystems& systems = UniDates::UniDate();
    ASSERT_NE(systems.Find("Hejri"), nullptr);
    // The switch changes which calendar the dates are encoded and the months counted in, so it
    // comes before the 1445 dates are built and is undone below.
    systems.Switch("Hejri", "Gregorian");
    const TDateTime ramadan = UniDates::udtEncodeDate(1445, 9, 1);
    const TDateTime shawwal = UniDates::udtEncodeDate(1445, 10, 1);
    const TDateTime dhulQadah = UniDates::udtEncodeDate(1445, 11, 1);
    Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwIsMonthly\", \"CcwStartDate\") values "
        "(10, 'هجري', true, '" +
        rtl::FormatDateTime("yyyy-mm-dd", ramadan) + "')");
    // "ways" was read before way 10 was inserted.
    ways.Reload(*Session->Transaction());
    // The day before the third month starts is the last day of the second, so exactly two whole
    // periods fit.
    agent->CreateClacDates(ways, TDateTime(dhulQadah.Value - 1));
    systems.Switch("Gregorian", "Hejri");
    EXPECT_EQ(SessionSql("select string_agg(\"CcdFromDate\" || '..' || \"CcdToDate\", ', ' order by \"CcdFromDate\") "
                         "from \"CalcDates\" where \"CcdWay\" = 10"),
              rtl::FormatDateTime("yyyy-mm-dd", ramadan) + ".." +
                  rtl::FormatDateTime("yyyy-mm-dd", TDateTime(shawwal.Value - 1)) + ", " +
                  rtl::FormatDateTime("yyyy-mm-dd", shawwal) + ".." +
                  rtl::FormatDateTime("yyyy-mm-dd", TDateTime(dhulQadah.Value - 1)));
}

TEST_F(TsalArraysTest, TheCurrentShiftsAndTheReleasedEmployeesAreIndexedByEmployee) {
    AddShift(4, "الصباحية", false, {{0, -1, "08:00", "16:00"}});
    AddShift(5, "المسائية", false, {{0, -1, "14:00", "22:00"}});
    // Of the two shifts of 1099 the later one, 5 from February, must win.
    Assign(1099, 4, "2024-01-01");
    Assign(1099, 5, "2024-02-01");
    Assign(1120, 4, "2024-01-01");
    Run("update \"EmpContracts\" set \"EmpcEndDate\" = '2024-02-29', \"EmpcEndCause\" = 'استقالة' where "
        "\"EmpcEmployee\" = 1107");
    ASSERT_NE(LogIn(), nullptr);
    TsalAgent* agent = salClasses::salAgent();
    const TDataKeyArray shifts = agent->BuildEmpShifts();
    // The array is indexed by the employee's id itself, so its size is the highest id plus one:
    // 1120 gives 1121. The check also guards the element reads below.
    ASSERT_EQ(shifts.size(), 1121u);
    EXPECT_EQ(shifts[1099].Data, 5);
    EXPECT_EQ(shifts[1099].Hit, 1);
    EXPECT_EQ(shifts[1120].Data, 4);
    // "Hit" tells an employee without a shift from one who has one; 1107 was assigned none.
    EXPECT_EQ(shifts[1107].Hit, 0);
    const TKeyArray released = agent->BuildEmpReleasedArr();
    // Only enough room for index 1107 is required; an employee not released, such as 1099, keeps
    // an empty name.
    ASSERT_GE(released.size(), 1108u);
    EXPECT_EQ(released[1107].Name, "فهد العتيبي");
    EXPECT_EQ(released[1107].Code, "1107");
    EXPECT_EQ(released[1099].Name, "");
}

} // namespace
