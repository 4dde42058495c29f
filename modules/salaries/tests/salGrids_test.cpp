// The salaries grid base and the payroll lines grid on a firm of the
// program's projects: the barcode and employee cells working together, the
// lines a fill computes (the contract's part of its period, the annexes of
// the way, incidents, formulas over the row's own contract, a cycle of
// formulas, the attendance's hours and annexes), and the lines, annex values
// and voucher a save writes.
#include "modules/salaries/salGrids.h"
#include "modules/salaries/salIncdAudis.h"
#include "modules/salaries/salProlAudis.h"

#include "modules/salaries/tests/salPayrollFixture.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/tests/vqeRecordRows.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its plain name, hence the C linkage and its place
    // outside the unnamed namespace. Leaks whose call stack passes through the named library are
    // left out of its report.
    return "leak:libfontconfig.so\n";
}

namespace {

using saltest::Day;

// Gives all four decimals a Currency holds, so expected amounts can be written as text and a
// difference in the last digit shows. The largest amount used below has 15 digits, which a double
// still carries.
std::string Money(Currency vValue) {
    return rtl::Format("%.4f", {vValue.ToDouble()});
}

// The ids below match the rows SetUp inserts. Tests that want amounts without rounding use way 11
// instead, which differs from way 10 only in its step of 0.
constexpr Integer kWay = 10;
constexpr Integer kEmployee = 1002;
constexpr Integer kSalaryAcc = 500;
constexpr Integer kRoundAcc = 501;
constexpr Integer kAnnexAcc = 502;
constexpr Integer kPayrollKind = 71;

class TsalGridsTest : public saltest::TsalAgentFixture {
protected:
    void SetUp() override {
        TsalAgentFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from there, so it has to be
        // asked for again before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (2, 'الرياض', 'R') on conflict do "
            "nothing");
        if (Sql("select count(*) from \"Currencies\" where \"CurEqu\" = 1") == "0")
            Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (90, 'ريال', "
                "'SAR', 1)");
        // Takes a currency of rate 1 that the firm already has, and adds one only when there is
        // none. The lowest id is taken so that the choice is the same on each run.
        Base = std::stoi(Sql("select min(\"CurID\") from \"Currencies\" where \"CurEqu\" = 1"));
        // The foreign currency: an amount of 1000 in it is 3750 in the base currency.
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (91, 'دولار', "
            "'USD', 3.75)");
        // An employee is an account and a row of Employees under the same id. 1002 has a barcode
        // and 1003 has none, which the tests of the barcode cell rely on.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmBarcode\") values "
            "(500, '500', 'الرواتب والاجور', false, null), (501, '501', 'فروق التقريب', false, null), "
            "(502, '502', 'بدل السكن', false, null), "
            "(1002, '1002', 'عبدالله الشهري', false, '1002'), (1003, '1003', 'سارة القحطاني', false, null)");
        Run("insert into \"Employees\" (\"EmpID\") values (1002), (1003)");
        // Both ways count a month as 30 days of 8 hours. A salary of 2400 thus gives 80 a day and
        // 10 an hour, whatever the length of the calendar month.
        Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\", \"CcwIsMonthly\", "
            "\"CcwStartDate\", \"CcwAccSalary\", \"CcwAccRound\", \"CcwRound\") values (10, 'شهري', 30, 8, true, "
            "'2026-01-01', 500, 501, 5), (11, 'شهري بلا تقريب', 30, 8, true, '2026-01-01', 500, 501, 0)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (71, 'مسير رواتب', 'Payroll')");
    }

    // The salary goes into the statement as text, so no decimal is lost on the way. Leaving out
    // vTo makes a contract without a to-date, and vCur 0 stands for the base currency found in
    // SetUp.
    void Contract(Integer vEmployee, Integer vWay, const char* vSalary, const char* vFrom, const char* vTo = nullptr,
                  Integer vCur = 0) {
        Run(std::string("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", "
                        "\"EmpcSalary\", \"EmpcDate\", \"EmpcToDate\", \"EmpcCur\") values (") +
            std::to_string(vEmployee) + ", 2, " + std::to_string(vWay) + ", " + vSalary + ", '" + vFrom + "', " +
            (vTo != nullptr ? "'" + std::string(vTo) + "'" : std::string("null")) + ", " +
            std::to_string(vCur != 0 ? vCur : Base) + ")");
    }
    // SQLStr quotes the formula, whose text may hold quotes of its own. A type or account of 0 is
    // written as null, so the annex then refers to none.
    void Annex(Integer vID, const char* vName, const std::string& vFormula, Integer vType, Integer vAccount = 0) {
        Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxFormula\", \"AnxType\", \"AnxAccount\") values (" +
            std::to_string(vID) + ", '" + vName + "', " + prmSQL::SQLStr(vFormula).str() + ", " +
            (vType != 0 ? std::to_string(vType) : "null") + ", " +
            (vAccount != 0 ? std::to_string(vAccount) : "null") + ")");
    }
    // A value of 0 leaves the amount to the annex's own formula, and any other value is taken as
    // it stands. The counter keeps CwaNumber distinct across all the ways of one test.
    void WayAnnex(Integer vWay, Integer vAnnex, const char* vValue) {
        Run("insert into \"CcwAnnexes\" (\"CwaMaster\", \"CwaNumber\", \"CwaAnnex\", \"CwaValue\") values (" +
            std::to_string(vWay) + ", " + std::to_string(++FNumber) + ", " + std::to_string(vAnnex) + ", " + vValue +
            ")");
    }
    // The direction decides the side of the due salary: annexes of type 1 are added to it and
    // those of type 2 are taken off.
    void Types() {
        Run("insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (1, 'اضافة', 1), "
            "(2, 'اقتطاع', -1)");
    }

    // The grid gets its annex columns when it is made, so annexes must be in the database, and the
    // session logged in, before this is called.
    std::unique_ptr<TsalPayrollGrid> Grid() {
        tkForms::EnsureApplication();
        return rtl::New<TsalPayrollGrid>();
    }
    std::shared_ptr<IMiscParams> Params(TDateTime vDate) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ProlDate", TValue::From(vDate));
        params->AddValue("Muniment", TValue::From(kPayrollKind));
        params->AddValue("Journal", TValue::From(Int64(0)));
        params->AddValue("ProlNote", TValue::From(std::string("رواتب")));
        return params;
    }
    Int64 NewPayroll() {
        // Runs in the session and returns the new id, so it needs a login. The row has a date and
        // a kind but no lines yet; those come from the grid's WriteGrid.
        return std::stoll(SessionSql("insert into \"Payrolls\" (\"ProlDate\", \"ProlMuniment\") values ('2026-02-28', " +
                                     std::to_string(kPayrollKind) + ") returning \"ProlID\""));
    }
    // Sets the option on the kind object the session has loaded, not on its row, so it must follow
    // the login. The ASSERT leaves only this helper, not the test that calls it.
    void Concise(bool vValue) {
        auto* kind = dynamic_cast<TsalPayrollMuniment*>(Session->Muniments().GetMunItem(kPayrollKind));
        ASSERT_NE(kind, nullptr);
        kind->SetConciseVoucher(vValue);
    }
    // "account:debit:credit" of the voucher's lines in their order, base amounts.
    std::string VoucherLines(Int64 vPayroll) {
        // The voucher is found by the payroll's id and kind. Had a payroll two vouchers, the lines
        // of both would appear in the text, so a doubled posting cannot pass unseen.
        return SessionSql("select string_agg(concat_ws(':', \"ItmAccount\", \"ItmCurDebit\"::numeric(19,4), "
                          "\"ItmCurCredit\"::numeric(19,4)), ' ' order by \"ItmNumber\") from \"VouItems\" join "
                          "\"Vouchers\" on \"VouID\" = \"ItmMaster\" where \"VouRefID\" = " +
                          std::to_string(vPayroll) + " and \"VouMuniment\" = " + std::to_string(kPayrollKind));
    }

    Integer Base = 0;

private:
    Integer FNumber = 0;
};

TEST_F(TsalGridsTest, AFillPaysTheContractsPartOfEachPeriodRoundedToTheWaysStep) {
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    Contract(1003, kWay, "4750", "2026-04-21");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    // The fill starts at the first period not yet paid, here January, and goes up to the date
    // given. One call can therefore give several lines for one employee.
    grid->Fill(Day(2026, 4, 30), 0, 0, 0);
    struct TLine {
        Integer Employee;
        const char* From;
        const char* CalcSalary;
        const char* Due;
        const char* Round;
    };
    // January to April for 1002; April's last 10 of 30 days for 1003.
    const TLine lines[] = {{kEmployee, "2026-01-01", "4750.0000", "4750.0000", "0.0000"},
                           {kEmployee, "2026-02-01", "4750.0000", "4750.0000", "0.0000"},
                           {kEmployee, "2026-03-01", "4750.0000", "4750.0000", "0.0000"},
                           {kEmployee, "2026-04-01", "4750.0000", "4750.0000", "0.0000"},
                           {1003, "2026-04-01", "1583.3330", "1585.0000", "1.6670"}};
    // Fatal, because the loop indexes the expected lines by row. A different count would make
    // every comparison after it meaningless.
    ASSERT_EQ(grid->RowCount(), 5);
    for (Integer row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        // The columns' As... methods read the active row, so the row must be set before any cell
        // of it is read.
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->EmployeeCol->AsData(), lines[row].Employee);
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", grid->FromDateCol->AsDateTime()), lines[row].From);
        EXPECT_EQ(Money(grid->CalcSalaryCol->AsCurrency()), lines[row].CalcSalary);
        EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), lines[row].Due);
        EXPECT_EQ(Money(grid->RoundCol->AsCurrency()), lines[row].Round);
        EXPECT_NE(grid->RowCalcWay(row), nullptr);
    }
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    EXPECT_EQ(grid->EmpBarcodeCol->AsString(), "1002");
    EXPECT_EQ(Money(grid->DayChargeCol->AsCurrency()), "158.3333");
    // The days of the line are those of the calendar, 31 for January, although the day's charge
    // above it divides the salary by the way's 30.
    EXPECT_EQ(grid->CalcDaysCol->AsInteger(), 31);
}

TEST_F(TsalGridsTest, TwentyOfThirtyDaysPayTheSalaryLessTheTenDaysNotCovered) {
    Contract(kEmployee, 11, "4750", "2026-04-11");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    // The third argument limits the fill to one employee; the calls that pass 0 take everyone with
    // a contract.
    grid->Fill(Day(2026, 4, 30), 0, kEmployee, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->CalcDaysCol->AsInteger(), 20);
    // Ten uncovered days at 158.3333 are 1583.3330, and 4750 less that is 3166.6670. Twenty days
    // times the same charge would give 3166.6660, so the figure shows that the missing days are
    // subtracted.
    EXPECT_EQ(Money(grid->CalcSalaryCol->AsCurrency()), "3166.6670");
    EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), "3166.6670") << "a step of 0 keeps the gross";
}

TEST_F(TsalGridsTest, AWaysFixedValueBeatsTheFormulaAndIncidentsReplaceBoth) {
    Types();
    // A formula is given as steps: the first one is the starting operand, and each later one is an
    // operand with its operator. These steps multiply the salary by 0.5.
    Annex(1, "بدل السكن", saltest::FormulaText({{"Salary"}, {"0.5", dopMul}}), 1);
    Annex(2, "بدل نقل", saltest::FormulaText({{"Salary"}, {"0.1", dopMul}}), 1);
    Annex(3, "جزاءات", saltest::FormulaText({{"100"}}), 2);
    // Annex 1 has a value fixed by the way; annexes 2 and 3 have 0 and so fall back on their
    // formulas. Annex 3 also has incidents, which go before both.
    WayAnnex(kWay, 1, "300");
    WayAnnex(kWay, 2, "0");
    WayAnnex(kWay, 3, "0");
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    Run("insert into \"Incidents\" (\"IncdID\", \"IncdDate\") values (1, '2026-01-10')");
    // The second incident is dated 18:00 on the last day of the period. It must still count, so
    // the period has to reach to the end of its last day and not stop at midnight.
    Run("insert into \"IncdItems\" (\"IdtmMaster\", \"IdtmNumber\", \"IdtmDate\", \"IdtmEmployee\", \"IdtmAnnex\", "
        "\"IdtmDueValue\") values (1, 0, '2026-01-10', 1002, 3, 50), (1, 1, '2026-01-31 18:00', 1002, 3, 25)");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    EXPECT_EQ(Money(grid->AnxCol(1)->AsCurrency()), "300.0000") << "the way's value, not 2375 of its formula";
    // A tenth of 4750. Together with the fixed 300 it makes the 775 of the additions' total below.
    EXPECT_EQ(Money(grid->AnxCol(2)->AsCurrency()), "475.0000") << "its formula";
    EXPECT_EQ(Money(grid->AnxCol(3)->AsCurrency()), "75.0000") << "two incidents, whatever the formula gave";
    EXPECT_EQ(Money(grid->AnxTotalAddCol->AsCurrency()), "775.0000");
    EXPECT_EQ(Money(grid->AnxTotalSubCol->AsCurrency()), "75.0000");
    // 4750 + 775 - 75 = 5450, a multiple of 5.
    EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), "5450.0000");
}

TEST_F(TsalGridsTest, AFormulaTakesTheSalaryOfTheRowsOwnContract) {
    Types();
    Annex(1, "بدل", saltest::FormulaText({{"Salary"}, {"0.25", dopMul}}), 1);
    WayAnnex(kWay, 1, "0");
    // The first contract stops on the last day of March and the second starts the day after, so
    // each month falls wholly under one contract and no line has to be split.
    Contract(kEmployee, kWay, "3000", "2026-01-01", "2026-03-31");
    Contract(kEmployee, kWay, "4000", "2026-04-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    grid->Fill(Day(2026, 4, 30), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 4) << "one line a period, each of the contract that covers it";
    // Row 1 is February, while the contract of 4000 is already known to the fill. Taking the
    // employee's latest salary would give 1000 here and not 750.
    grid->SetActiveRow(1);
    EXPECT_EQ(Money(grid->SalaryCol->AsCurrency()), "3000.0000");
    EXPECT_EQ(Money(grid->AnxCol(1)->AsCurrency()), "750.0000") << "February: the contract of 3000";
    grid->SetActiveRow(3);
    EXPECT_EQ(Money(grid->AnxCol(1)->AsCurrency()), "1000.0000") << "April: the contract of 4000";
}

// The statements the server's log holds from its making on (the test
// cluster logs beside its data folder; a database set to log_statement = all
// logs each statement a client runs as "execute ...").
class TStatementLog {
public:
    // Remembers how long the log is now, so that Count passes over all that was written before. It
    // must be made before the statements that are to be counted.
    explicit TStatementLog(const std::string& vDataDirectory)
        : FPath(std::filesystem::path(vDataDirectory).parent_path() / "server.log") {
        std::error_code error;
        // The overload with an error code is used so that a missing or unreadable log does not
        // throw. The start is then 0, and Readable tells the test about it.
        FStart = std::filesystem::file_size(FPath, error);
        if (error) FStart = 0;
    }
    bool Readable() const { return std::ifstream(FPath).good(); }
    // The statements since the start whose text holds vText.
    Integer Count(const std::string& vText) const {
        // Opened anew on each call to see what the server has added since. Binary mode keeps the
        // offset a count of bytes, as file_size gave it.
        std::ifstream file(FPath, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(FStart));
        Integer count = 0;
        // Works line by line, and a line must hold both the server's execute mark and the text.
        // For a statement that spans several lines only its first line can match, so the text
        // searched for has to stand there.
        for (std::string line; std::getline(file, line);)
            if (line.find("LOG:  execute") != std::string::npos && line.find(vText) != std::string::npos) ++count;
        return count;
    }

private:
    std::filesystem::path FPath;
    std::uintmax_t FStart = 0;
};

TEST_F(TsalGridsTest, AFillReadsItsContractsFactsOnceForTheLinesAnnexesAndTheirAttendance) {
    Types();
    // The line's formula and the late band's both read the contract's descriptor 9.
    Annex(1, "بدل مواصلات", saltest::FormulaText({{"Dsc9"}, {"100", dopMul}}), 1);
    // Hours of absence times the hour's charge, plus descriptor 9. The steps run from left to
    // right, so the multiplication is done before the addition.
    Annex(2, "تأخير", saltest::FormulaText({{"HoursAbsence"}, {"HourCharge", dopMul}, {"Dsc9", dopAdd}}), 2);
    // Only annex 1 belongs to the way. Annex 2 reaches the lines through the late band of the
    // shift, which names it.
    WayAnnex(11, 1, "0");
    Contract(kEmployee, 11, "2400", "2026-01-01");
    Contract(1003, 11, "4800", "2026-01-01");
    const auto contractOf = [this](Integer vEmployee) {
        return Sql("select \"EmpcID\" from \"EmpContracts\" where \"EmpcEmployee\" = " + std::to_string(vEmployee));
    };
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
        "(9, 'بدل مواصلات', 2, '{Employees, EmpContracts}')");
    // The descriptor hangs on the contract and not on the employee. The values differ, 3 and 7, so
    // a fact taken from the wrong contract would change the amounts.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('EmpContracts', 0, " +
        contractOf(kEmployee) + ", 0, 9, '3'), ('EmpContracts', 0, " + contractOf(1003) + ", 0, 9, '7')");
    // Both on a shift of 08:00-16:00 every day whose first hour is a late band.
    Run("insert into \"Shifts\" (\"ShfID\", \"ShfName\", \"ShfUsePeriod\") values (4, 'الصباحية', false)");
    // Kind 0 is the working period, kind 2 the band in which absence is charged to annex 2, and
    // day -1 stands for every day of the week.
    Run("insert into \"ShfItems\" (\"ShtmMaster\", \"ShtmNumber\", \"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\", "
        "\"ShtmToTime\", \"ShtmAnnex\") values (4, 0, 0, -1, '08:00', '16:00', 0), "
        "(4, 1, 2, -1, '08:00', '09:00', 2)");
    Run("insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (1, '2026-01-01')");
    Run("insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") values "
        "(1, 0, 1002, 4), (1, 1, 1003, 4)");
    // Every day of January on time, but 1002 half an hour late on the 5th and 1003 45 minutes on the 6th.
    Run("insert into \"EmpTimes\" (\"EptID\", \"EptDate\") select 100 + d, date '2025-12-31' + d from "
        "generate_series(1, 31) d");
    // One statement writes 62 rows, 31 days for two employees. The case moves the entry time on
    // two of them only, so each employee has a single late day.
    Run("insert into \"EptItems\" (\"EptmMaster\", \"EptmNumber\", \"EptmEmployee\", \"EptmInDate\", "
        "\"EptmOutDate\") select 100 + d, e - 1002, e, date '2025-12-31' + d + case when (e, d) = (1002, 5) then "
        "time '08:30' when (e, d) = (1003, 6) then time '08:45' else time '08:00' end, date '2025-12-31' + d + "
        "time '16:00' from generate_series(1, 31) d, generate_series(1002, 1003) e");
    // PostgreSQL applies a setting of the database to connections opened after it, so this must
    // come before the login for the session's statements to be logged.
    kvtest::ExecOnCluster("alter database \"" + Firm.Name + "\" set log_statement = 'all'");
    // The log's present end is taken before the login and the fill, so neither can issue a
    // statement that is missed.
    const TStatementLog log(Sql("show data_directory"));
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);

    struct TLine {
        Integer Employee;
        const char* Transport;
        const char* Late;
        const char* HAbsence;
        const char* Due;
    };
    // 3 x 100 and 7 x 100; half an hour at 10 and 3, 45 minutes at 20 and 7.
    const TLine lines[] = {{kEmployee, "300.0000", "8.0000", "0.5000", "2692.0000"},
                           {1003, "700.0000", "22.0000", "0.7500", "5478.0000"}};
    ASSERT_EQ(grid->RowCount(), 2);
    for (Integer row = 0; row < 2; ++row) {
        SCOPED_TRACE(lines[row].Employee);
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->EmployeeCol->AsData(), lines[row].Employee);
        EXPECT_EQ(Money(grid->AnxCol(1)->AsCurrency()), lines[row].Transport);
        EXPECT_EQ(Money(grid->AnxCol(2)->AsCurrency()), lines[row].Late);
        // 31 days of 8 hours. These are the shift's hours, so the late arrivals do not lower them.
        EXPECT_EQ(Money(grid->HShiftCol->AsCurrency()), "248.0000");
        EXPECT_EQ(Money(grid->HAbsenceCol->AsCurrency()), lines[row].HAbsence);
        EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), lines[row].Due);
    }
    // Comes after the checks of the amounts, so those still count where the log cannot be read;
    // only the number of statements goes unchecked.
    if (!log.Readable()) GTEST_SKIP() << "the server's log cannot be read: the statements are not counted";
    // Two statements serve both contracts together, each taking the ids as one array. A read made
    // per line or per annex would raise the count with the number of employees.
    EXPECT_EQ(log.Count("\"EmpcID\" = any(cast("), 2) << "the facts and the descriptors of both contracts, once";
    EXPECT_EQ(log.Count("\"DscdGuid\" = 'EmpContracts' and \"DscdID\" = "), 0) << "none of one contract alone";
}

TEST_F(TsalGridsTest, AFormulaTypedByHandIsRefusedByNameNotCountedZero) {
    Types();
    // The formula is stored as plain text, not in the form FormulaText produces, so the reader
    // cannot take it apart.
    Annex(1, "بدل سكن", "Salary * 0.25", 1);
    WayAnnex(kWay, 1, "0");
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    // A second fill reads the text again: it is refused as the first.
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        try {
            grid->Fill(Day(2026, 1, 31), 0, 0, 0);
            ADD_FAILURE() << "the fill counted a formula it cannot read";
        } catch (const Exception& e) {
            // Only the start of the message is compared, the part that names the annex. What
            // follows the colon is the reader's own account of the fault.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot read the formula of annex \"بدل سكن\": ", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(grid->RowCount(), 0);
        // The grid is left empty and remembers the failure, so the result cannot be taken for a
        // payroll with nothing to pay.
        EXPECT_TRUE(grid->FillFailed());
    }
}

TEST_F(TsalGridsTest, ACycleOfFormulasCountsZeroForTheAnnexComingBackAndLogsOnce) {
    // Annex 1 needs 2, 2 needs 3, and 3 needs 1 again. The annexes have no type, so only their own
    // columns matter here.
    Annex(1, "أ", saltest::FormulaText({{"Anx2"}, {"10", dopAdd}}), 0);
    Annex(2, "ب", saltest::FormulaText({{"Anx3"}}), 0);
    Annex(3, "ج", saltest::FormulaText({{"Anx1"}}), 0);
    for (Integer annex : {1, 2, 3})
        WayAnnex(kWay, annex, "0");
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    // Starting from annex 1, its return counts 0, so 3 and 2 come to 0 and 1 to 10. Those zeros
    // hold for that path only: 2 and 3 must show 10 as well, so a value met halfway round the
    // cycle may not be kept as the annex's result.
    for (Integer annex : {1, 2, 3}) {
        SCOPED_TRACE(annex);
        EXPECT_EQ(Money(grid->AnxCol(annex)->AsCurrency()), "10.0000");
    }
    // One notice for the whole cycle, although each of the three annexes runs into it.
    ASSERT_EQ(grid->Notices().size(), 1u);
    EXPECT_NE(grid->Notices()[0].find("come back to themselves"), std::string::npos) << grid->Notices()[0];
}

TEST_F(TsalGridsTest, AnIncidentOfAnAnnexMadeAfterTheGridIsReportedNotWritten) {
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    // Inserted after the grid was made, so annex 40 has no column, although the incident that
    // names it lies inside the period.
    SessionSql("insert into \"Annexes\" (\"AnxID\", \"AnxName\") values (40, 'مكافأة') returning \"AnxID\"");
    SessionSql("insert into \"Incidents\" (\"IncdID\", \"IncdDate\") values (1, '2026-01-10') returning \"IncdID\"");
    SessionSql("insert into \"IncdItems\" (\"IdtmMaster\", \"IdtmNumber\", \"IdtmDate\", \"IdtmEmployee\", "
               "\"IdtmAnnex\", \"IdtmDueValue\") values (1, 0, '2026-01-10', 1002, 40, 50) returning \"IdtmMaster\"");
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    // AnxCol gives null for an annex without a column, so callers have to test the pointer before
    // they use it.
    EXPECT_EQ(grid->AnxCol(40), nullptr);
    ASSERT_EQ(grid->Notices().size(), 1u);
    EXPECT_NE(grid->Notices()[0].find("Annex 40 has no column"), std::string::npos) << grid->Notices()[0];
    grid->SetActiveRow(0);
    // The incident's 50 is left out of the due salary as well as out of the columns; the notice is
    // the one trace of it on the grid.
    EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), "4750.0000");
}

TEST_F(TsalGridsTest, AFailedFillLeavesNoLineAndTheSaveIsRefused) {
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    // The incidents' table gone, the next fill fails on its first line.
    (void)Session->Transaction()->CreateCommand("alter table \"IncdItems\" rename to \"IncdItemsGone\"")->Execute(false);
    EXPECT_ANY_THROW(grid->Fill(Day(2026, 2, 28), 0, 0, 0));
    // The January line of the earlier fill is gone too. Were it left, a save could store lines
    // that do not belong to the date asked for.
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_TRUE(grid->FillFailed());
    // The validator is shared by the whole program, so it is emptied first; otherwise checks left
    // by something else could decide the result. InitPostValidators adds the grid's checks and
    // Validate runs them.
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate());
}

TEST_F(TsalGridsTest, AConcisePayrollPostsTheDueSalaryOnceOnEachSideAndKeepsAnnexRowsOnly) {
    Types();
    Annex(1, "بدل السكن", saltest::FormulaText({{"100"}}), 1, kAnnexAcc);
    WayAnnex(11, 1, "0");
    Contract(kEmployee, 11, "900", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    // The option sits on the kind loaded in the session, so it is set after the login and before
    // the save that reads it.
    Concise(true);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    // The 900 of salary and the 100 of annex 1 are posted as one sum. The annex has account 502,
    // but no line uses it in this form of voucher.
    EXPECT_EQ(VoucherLines(payroll), "500:1000.0000:0.0000 1002:0.0000:1000.0000");
    // The annex's amount is still stored as a row of its own, so the detail that the voucher
    // leaves out can be found again.
    EXPECT_EQ(SessionSql("select string_agg(\"PlaxAnnex\" || ':' || \"PlaxValue\"::numeric(19,4), ' ') from "
                         "\"ProlAnnexes\" where \"PlaxMaster\" = " + std::to_string(payroll)),
              "1:100.0000");
}

// The lines go in one statement of arrays: a note with quotes, a backslash
// and Arabic, an empty one, hours with decimals and the dates as the grid
// holds them are stored and read back unchanged.
TEST_F(TsalGridsTest, APayrollsLinesAreStoredAndReadBackAsTheGridHoldsThem) {
    Types();
    Annex(1, "بدل السكن", saltest::FormulaText({{"100"}}), 1, kAnnexAcc);
    WayAnnex(11, 1, "0");
    Contract(kEmployee, 11, "900", "2026-01-01");
    // Fifteen digits, to show that the whole part and all four decimals pass unchanged through the
    // fill, the save and the read. With the annex's 100 the due salary becomes 100000000099.9999.
    Contract(kEmployee + 1, 11, "99999999999.9999", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 2);
    // Quotes, a backslash, braces, a comma and the word NULL each have a meaning inside a
    // PostgreSQL array literal. Any of them left unescaped would split the note, end it early or
    // turn it into a null.
    const std::string note = "قال \"نعم\" \\ {تم}, NULL";
    grid->SetActiveRow(0);
    grid->NoteCol->SetAsString(note);
    grid->HShiftCol->SetAsCurrency(Currency::FromDouble(7.25));
    grid->HOverTimeCol->SetAsCurrency(Currency::FromDouble(0.3333));
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    // concat_ws drops nulls, which would shift the fields after them, so a null note is given a
    // mark of its own. The mark also tells a null from an empty text: the second line's note is
    // stored as null.
    EXPECT_EQ(SessionSql("select string_agg(concat_ws('|', \"PltmNumber\", \"PltmFromDate\", \"PltmToDate\", "
                         "\"PltmEmployee\", \"PltmSalary\", \"PltmDueSalary\", coalesce(\"PltmNote\", '<null>'), "
                         "\"PltmHShift\", \"PltmHOverTime\"), E'\\n' order by \"PltmNumber\") from \"ProlItems\" "
                         "where \"PltmMaster\" = " + std::to_string(payroll)),
              "0|2026-01-01 00:00:00|2026-01-31 00:00:00|" + std::to_string(kEmployee) + "|900.0000|1000.0000|" +
                  note + "|7.25|0.3333\n1|2026-01-01 00:00:00|2026-01-31 00:00:00|" + std::to_string(kEmployee + 1) +
                  "|99999999999.9999|100000000099.9999|<null>|0|0");
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->NoteCol->AsString(), note);
    EXPECT_EQ(Money(grid->AnxCol(1)->AsCurrency()), "100.0000");
    grid->SetActiveRow(1);
    // The stored null reads back as an empty text, so a line without a note looks the same before
    // the save and after it.
    EXPECT_EQ(grid->NoteCol->AsString(), "");
    EXPECT_EQ(Money(grid->SalaryCol->AsCurrency()), "99999999999.9999");
}

TEST_F(TsalGridsTest, ADetailedPayrollBalancesTheSalaryAnnexesAndDueAndASecondSaveUpdatesOneVoucher) {
    Types();
    Annex(1, "بدل السكن", saltest::FormulaText({{"150"}}), 1, kAnnexAcc);
    // A deduction without an account of its own; its 40 has to be posted somewhere else for the
    // voucher to balance.
    Annex(2, "جزاءات", saltest::FormulaText({{"40"}}), 2);
    Annex(3, "بلا قيمة", saltest::FormulaText({{"0"}}), 1);
    for (Integer annex : {1, 2, 3})
        WayAnnex(11, annex, "0");
    Contract(kEmployee, 11, "900", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    Concise(false);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    // 900 + 150 - 40. The third annex comes to 0 and changes nothing.
    EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), "1010.0000");
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    // The salary goes to the way's account 500 and the allowance to its own 502. The deduction,
    // having no account, is credited back to 500. Debits of 900 + 150 equal credits of 40 + 1010.
    EXPECT_EQ(VoucherLines(payroll),
              "500:900.0000:0.0000 502:150.0000:0.0000 500:0.0000:40.0000 1002:0.0000:1010.0000");
    // Saved a second time from the same grid, without reading it again: the voucher and the annex
    // rows must be replaced and not added to.
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    EXPECT_EQ(SessionSql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(payroll)), "1");
    // Two rows for three annexes, as the one of value 0 is not stored. Counting the distinct
    // annexes as well would show a row written twice.
    EXPECT_EQ(SessionSql("select count(*) || ':' || count(distinct \"PlaxAnnex\") from \"ProlAnnexes\" where "
                         "\"PlaxMaster\" = " + std::to_string(payroll)),
              "2:2")
        << "one row a non-zero value, however often saved";
    // Read back: the annex of value 0 shows 0.
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    EXPECT_EQ(Money(grid->AnxCol(1)->AsCurrency()), "150.0000");
    EXPECT_EQ(Money(grid->AnxCol(3)->AsCurrency()), "0.0000");
    EXPECT_EQ(Money(grid->DueSalaryCol->AsCurrency()), "1010.0000");
}

// Computing a saved payroll again gives back its own periods: the same
// lines, voucher and totals; a computation giving fewer lines asks first.
TEST_F(TsalGridsTest, ASavedPayrollComputedAgainKeepsItsLinesVoucherAndTotals) {
    Types();
    Annex(1, "بدل السكن", saltest::FormulaText({{"150"}}), 1, kAnnexAcc);
    WayAnnex(11, 1, "0");
    Contract(kEmployee, 11, "900", "2026-01-01");
    // Starts on the 10th, so nine days of January are not covered, and the salary has four
    // decimals, so a different rounding on the second computation would show.
    Contract(1003, 11, "1234.5678", "2026-01-10");
    ASSERT_NE(LogIn(), nullptr);
    Concise(false);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    const std::string id = std::to_string(payroll);
    const auto lines = [&] {
        return SessionSql("select string_agg(concat_ws(':', \"PltmNumber\", \"PltmEmployee\", \"PltmFromDate\"::date, "
                          "\"PltmCalcSalary\"::numeric(19,4), \"PltmDueSalary\"::numeric(19,4)), ' ' order by "
                          "\"PltmNumber\") from \"ProlItems\" where \"PltmMaster\" = " + id);
    };
    // Lists the ids of the payroll's vouchers. A voucher deleted and made again would change the
    // id, and a doubled one would give two.
    const auto voucher = [&] {
        return SessionSql("select string_agg(\"VouID\"::text, ',') from \"Vouchers\" where \"VouRefID\" = " + id +
                          " and \"VouMuniment\" = " + std::to_string(kPayrollKind));
    };
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 2);
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    const std::string savedLines = lines();
    const std::string savedVoucher = voucher();
    const std::string savedPostings = VoucherLines(payroll);
    // Without this check the comparisons in the loop would also hold if no voucher had been
    // written at all, an empty text equalling an empty text.
    ASSERT_NE(savedVoucher, "");
    // For 1003 a day is 1234.5678 / 30 = 41.1523, and nine days are 370.3707, which leaves
    // 864.1971; annex 1 adds 150. The line starts on the 1st, the start of the period, not on the
    // day the contract began.
    EXPECT_EQ(savedLines, "0:1002:2026-01-01:900.0000:1050.0000 1:1003:2026-01-01:864.1971:1014.1971");

    // Opened again, computed again and saved: nothing lost, nothing doubled.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The payroll is read before the fill so that the grid knows which periods are its own.
        // The same fill on another payroll, further down, gets none of them.
        grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
        grid->Fill(Day(2026, 1, 31), 0, 0, 0);
        ASSERT_EQ(grid->RowCount(), 2) << "the payroll's own periods are offered again";
        prmEngines::Validator()->Clear();
        grid->InitPostValidators();
        // Warnings are asked for as well as errors, so this also shows that a computation with the
        // same number of lines raises no question.
        EXPECT_TRUE(prmEngines::Validator()->Validate(TprmValidateKinds{vkError, vkWarning}, true));
        grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
        EXPECT_EQ(lines(), savedLines);
        EXPECT_EQ(voucher(), savedVoucher);
        EXPECT_EQ(VoucherLines(payroll), savedPostings);
    }

    // Another payroll of January finds nothing left to pay.
    auto other = Grid();
    // A second payroll of the same month, read by a grid of its own. January counts as paid for
    // it, because the lines of the first payroll are stored.
    const Int64 second = NewPayroll();
    other->ReadGrid(second, Params(Day(2026, 1, 31)));
    other->Fill(Day(2026, 1, 31), 0, 0, 0);
    EXPECT_EQ(other->RowCount(), 0);

    // Computed again for one employee: fewer lines than stored, so the save asks.
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    // One employee's line against the two that are stored, so saving would drop the line of 1003.
    grid->Fill(Day(2026, 1, 31), 0, kEmployee, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_TRUE(prmEngines::Validator()->Validate(TprmValidateKinds{vkError}, true));
    // The checks are put in again before the second run. The first run asked for errors only and
    // passed, so what stops this one is a warning, which the user may answer.
    grid->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate(TprmValidateKinds{vkWarning}, true));
    // Leaves no check of this grid in the shared validator once the test is over.
    prmEngines::Validator()->Clear();
}

TEST_F(TsalGridsTest, APayrollWithoutADateIsRefusedAndNothingIsWritten) {
    Contract(kEmployee, 11, "900", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    try {
        // A default TDateTime is the value 0, which stands for no date. The grid itself holds a
        // good line, so the date is the only reason for the refusal.
        grid->WriteGrid(payroll, Params(TDateTime()));
        ADD_FAILURE() << "a payroll without a date is refused";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), prmLangs::_(salGrids::PayrollNoDateMessage));
    }
    // Neither lines nor a voucher may be left behind, so the date has to be looked at before the
    // first statement of the save.
    EXPECT_EQ(SessionSql("select count(*) from \"ProlItems\" where \"PltmMaster\" = " + std::to_string(payroll)),
              "0");
    EXPECT_EQ(SessionSql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(payroll)), "0");
}

TEST_F(TsalGridsTest, AForeignLinePostsAtItsRateAndAStoredLineKeepsItsContractsWay) {
    Contract(kEmployee, 11, "1000", "2026-01-01", nullptr, 91);
    ASSERT_NE(LogIn(), nullptr);
    Concise(true);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    // 1000 at the rate of 3.75. Both sides are converted alike, so the voucher balances after the
    // conversion too.
    EXPECT_EQ(SessionSql("select string_agg(concat_ws(':', \"ItmAccount\", \"ItmDebit\"::numeric(19,4), "
                         "\"ItmCredit\"::numeric(19,4)), ' ' order by \"ItmNumber\") from \"VouItems\" join "
                         "\"Vouchers\" on \"VouID\" = \"ItmMaster\" where \"VouRefID\" = " +
                         std::to_string(payroll)),
              "500:3750.0000:0.0000 1002:0.0000:3750.0000");
    // The employee moves to another way: the stored line keeps its contract's.
    SessionSql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", \"EmpcDate\", "
               "\"EmpcCur\") values (1002, 10, 2000, '2026-02-01', 91) returning \"EmpcID\"");
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    ASSERT_EQ(grid->RowCount(), 1);
    ASSERT_NE(grid->RowCalcWay(0), nullptr);
    EXPECT_EQ(grid->RowCalcWay(0)->ID, 11);
}

TEST_F(TsalGridsTest, ALineWithoutWayOrWithACurrencyNotLoadedIsRefusedWithItsNumber) {
    Contract(kEmployee, 11, "1000", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    const Int64 payroll = NewPayroll();
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    grid->Fill(Day(2026, 1, 31), 0, 0, 0);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    // No currency has the id 77. It is put straight into the cell, which checks nothing, so the
    // save has to find it.
    grid->CurCol->SetDataInfo(77, "عملة");
    try {
        grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
        ADD_FAILURE() << "a currency not loaded is refused";
    } catch (const Exception& e) {
        // The message names the line as the user counts, from 1, and the currency by its id. The
        // expected text passes through the same translation, so the check does not depend on the
        // language loaded.
        EXPECT_EQ(std::string(e.what()),
                  rtl::Format(prmLangs::_("لا يحفظ سطر المسير %d: عملته %d ليست من العملات المعرفة"), {1, 77}));
    }
    EXPECT_EQ(SessionSql("select count(*) from \"ProlItems\" where \"PltmMaster\" = " + std::to_string(payroll)),
              "0");
    // A stored line whose contract is gone has no way: the check names it.
    grid->CurCol->SetDataInfo(Base, "ريال");
    grid->WriteGrid(payroll, Params(Day(2026, 1, 31)));
    // The way of a stored line is found through its contract. With the reference emptied the line
    // can still be read, but it has no way, and the check before a save must stop it.
    SessionSql("update \"ProlItems\" set \"PltmContract\" = null where \"PltmMaster\" = " + std::to_string(payroll) +
               " returning 1");
    grid->ReadGrid(payroll, Params(Day(2026, 1, 31)));
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->RowCalcWay(0), nullptr);
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate());
}

TEST_F(TsalGridsTest, ABarcodePicksTheEmployeeAndAnUnknownOneEmptiesOnlyItsCell) {
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    grid->SetActiveRow(0);
    struct TCase {
        const char* Typed;
        const char* Barcode;
        Integer Employee;
    };
    // The second case is a code with a name after the dash, as the cells show them; only the code
    // counts. In the third the barcode is emptied while the employee of the case before it stays.
    const TCase cases[] = {{"1002", "1002", kEmployee}, {"1002 – x", "1002", kEmployee}, {"9999", "", kEmployee}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        grid->EmpBarcodeCol->SetAsString(c.Typed);
        // Setting a cell from code does not fill the cells that depend on it. CellChanged is what
        // an edit by the user would cause, and it must follow each value whose effect is tested.
        grid->CellChanged(grid->EmpBarcodeCol, grid->EmpBarcodeCol->ActiveCell());
        EXPECT_EQ(grid->EmpBarcodeCol->AsString(), c.Barcode);
        EXPECT_EQ(grid->EmployeeCol->AsData(), c.Employee) << "an unknown code keeps the employee";
    }
    EXPECT_EQ(grid->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    // Choosing an employee without a barcode empties the barcode cell.
    grid->EmployeeCol->SetDataInfo(1003, "سارة القحطاني");
    grid->CellChanged(grid->EmployeeCol, grid->EmployeeCol->ActiveCell());
    EXPECT_EQ(grid->EmpBarcodeCol->AsString(), "");
}

// The payroll grid with its protected hooks in reach, as the grid calls them.
class TExposedPayrollGrid : public TsalPayrollGrid {
public:
    using TsalPayrollGrid::DoCloseEdit;
    using TsalPayrollGrid::DoIndicatorClick;
};

// The cursor on row 0's employee cell.
void ToEmployee(TExposedPayrollGrid& vGrid) {
    // The column's place depends on which columns are visible, so the cursor is moved along row 0
    // until it stands on the employee. If that column were hidden, it would stay on the last one,
    // which the callers check for.
    for (Integer col = 0; col < vGrid.VisibleCount(); ++col) {
        vGrid.SetCurCell(0, col, false, false);
        if (vGrid.CurColumn() == vGrid.EmployeeCol) return;
    }
}

TEST_F(TsalGridsTest, ABarcodeTakenMovesTheCursorPastTheEmployeeItFilled) {
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto grid = rtl::New<TExposedPayrollGrid>();
    grid->SetActiveRow(0);
    struct TCase {
        const char* Barcode;
        bool Accept;
        TGridMove Move;
        bool Passed; // the cursor left the employee's cell
    };
    // The cursor moves on only when three things hold together: the edit was accepted, it asked
    // for a move, and an employee was found. Each of the last three cases takes one of them away.
    const TCase cases[] = {
        {"1002", true, gmNext, true},
        {"9999", true, gmNext, false}, // no employee found: his cell waits
        {"1002", false, gmNext, false},
        {"1002", true, gmNoFocus, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Barcode) + (c.Accept ? " accepted" : " cancelled"));
        // Emptied before each case, since an unknown barcode keeps the employee it finds. Without
        // this the 9999 case would still hold 1002 from the case before it and the cursor would
        // move on.
        grid->EmployeeCol->SetDataInfo(0, "");
        grid->EmpBarcodeCol->SetAsString(c.Barcode);
        grid->CellChanged(grid->EmpBarcodeCol, grid->EmpBarcodeCol->ActiveCell());
        ToEmployee(*grid);
        ASSERT_EQ(grid->CurColumn(), grid->EmployeeCol);
        grid->DoCloseEdit(grid->EmpBarcodeCol, c.Accept, c.Move);
        EXPECT_EQ(grid->CurColumn() != grid->EmployeeCol, c.Passed);
    }
    // The step belongs to the barcode's editor only.
    grid->EmployeeCol->SetDataInfo(kEmployee, "1002");
    ToEmployee(*grid);
    // The employee is filled and the edit accepted, so the column that was closed is the one
    // reason left for the cursor to stay.
    grid->DoCloseEdit(grid->SalaryCol, true, gmNext);
    EXPECT_EQ(grid->CurColumn(), grid->EmployeeCol);
}

TEST_F(TsalGridsTest, TheRowIndicatorOpensTheEmployeesCardAndThePayrollsOwnSeed) {
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    std::vector<std::string> ran;
    // Stands in for opening a card: it notes which seed ran and with which id, so the order of the
    // calls can be compared too.
    const auto record = [&ran](TSeedItem* vSeed, const std::shared_ptr<IMiscParams>& vParams) {
        ran.push_back(vSeed->Name() + ":" + std::to_string(prmClasses::ParamAsInt64(vParams->ItemOfName("ID"))));
    };
    TSeedItem* card = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "EmployeesCard", TExecuteProc(record));
    TSeedItem* own = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "EmployeeCard", TExecuteProc(record));
    // The seeds sit in a list of the whole program, and their procedure refers to the local vector
    // of this test. Removing them in a destructor keeps that reference from outliving the vector,
    // even when an ASSERT leaves early.
    struct TRemove {
        TSeedItem* Card;
        TSeedItem* Own;
        ~TRemove() {
            prmEngines::SeedList()->Remove(Card);
            prmEngines::SeedList()->Remove(Own);
        }
    } remove{card, own};
    auto grid = rtl::New<TExposedPayrollGrid>();
    grid->SetActiveRow(1);
    grid->EmployeeCol->SetDataInfo(kEmployee, "1002");
    // The row's tag is above the 32-bit range, so an id cut short on its way to the seed would
    // show in the result.
    grid->ActiveGridRow()->SetTag(5000000001);
    // One click runs two seeds with different ids: EmployeesCard gets the employee of the row and
    // EmployeeCard gets the row's tag.
    grid->DoIndicatorClick(1, grid->ActiveGridRow(), TPoint{});
    EXPECT_EQ(ran, (std::vector<std::string>{"EmployeesCard:1002", "EmployeeCard:5000000001"}));
    ran.clear();
    grid->SetActiveRow(0);
    grid->DoIndicatorClick(0, grid->ActiveGridRow(), TPoint{});
    EXPECT_EQ(ran, std::vector<std::string>{}) << "a row without employee or tag opens nothing";
}

TEST_F(TsalGridsTest, TheDaysColumnOffersNoDayThenMondayToSunday) {
    tkForms::EnsureApplication();
    auto grid = Grid();
    auto* days = dynamic_cast<TsalDaysColumn*>(
        grid->CreateDBColumn(prmGrids::ColumnClassOf<TsalDaysColumn>(), "_Day", "اليوم", 80, "", ""));
    ASSERT_NE(days, nullptr);
    // Eight entries: an empty one with tag 0 and then the seven days. The tag is what the column
    // stores, so a day's place in the list and its number agree.
    ASSERT_EQ(days->Items().Count(), 8);
    EXPECT_EQ(days->Items().Items(0)->Tag(), 0) << "no day";
    EXPECT_EQ(days->Items().Items(0)->Text(), "");
    for (Integer day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(days->Items().Items(day)->Tag(), day);
        EXPECT_EQ(days->Items().Items(day)->Text(), salGrids::DayName(day));
    }
    EXPECT_EQ(days->GetTagText(7), salGrids::DayName(7));
    // 0 gives an empty text and not the name of some day, so a line without a day shows an empty
    // cell.
    EXPECT_EQ(days->GetTagText(0), "");
}

TEST_F(TsalGridsTest, AnIncidentsValueTimesItsDaysIsItsDueAndATypedDueSetsTheMultiple) {
    Types();
    Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxFormula\", \"AnxType\", \"AnxIsManual\") values "
        "(30, 'مكافأة يومية', " +
        prmSQL::SQLStr(saltest::FormulaText({{"50"}})).str() + ", 1, true)");
    Contract(kEmployee, kWay, "4750", "2024-01-01");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto grid = rtl::New<TsalIncidentsGrid>();
    const auto changed = [&](TprmCustomColumn* vColumn) { grid->CellChanged(vColumn, vColumn->ActiveCell()); };
    grid->SetActiveRow(0);
    // The annex chosen before the employee: no contract to value it by.
    grid->AnnexCol->SetDataInfo(30, "مكافأة يومية");
    changed(grid->AnnexCol);
    // The formula is a constant 50, yet without an employee there is no contract to work it out
    // on, so the value stays 0.
    EXPECT_EQ(Money(grid->ValueCol->AsCurrency()), "0.0000");
    grid->EmployeeCol->SetDataInfo(kEmployee, "1002");
    // The annex was chosen before the employee, so its change is told again after him; by then
    // there is a contract and the value can be worked out.
    changed(grid->EmployeeCol);
    changed(grid->AnnexCol);
    EXPECT_EQ(Money(grid->ValueCol->AsCurrency()), "50.0000") << "the annex's formula";
    EXPECT_EQ(Money(grid->MultipleCol->AsCurrency()), "1.0000");
    EXPECT_EQ(Money(grid->DueValueCol->AsCurrency()), "50.0000");
    grid->FromDateCol->SetAsDateTime(Day(2024, 3, 1));
    changed(grid->FromDateCol);
    grid->ToDateCol->SetAsDateTime(Day(2024, 3, 3));
    changed(grid->ToDateCol);
    // 1 to 3 March, counting both ends. The due value follows as 3 x 50 = 150.
    EXPECT_EQ(Money(grid->MultipleCol->AsCurrency()), "3.0000") << "three days";
    EXPECT_EQ(Money(grid->DueValueCol->AsCurrency()), "150.0000");
    grid->DueValueCol->SetAsCurrency(Currency(125));
    changed(grid->DueValueCol);
    // Typing the due value works backwards: 125 / 50 = 2.5. The value of 50 stays as it was, as
    // the stored row below shows.
    EXPECT_EQ(Money(grid->MultipleCol->AsCurrency()), "2.5000");

    // A line without employee or annex blocks the save.
    grid->SetActiveRow(1);
    // A note alone is enough for the row to count as filled in, and then its employee and annex
    // are demanded.
    grid->NoteCol->SetAsString("سطر ناقص");
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate(true));
    // With the note emptied the row counts as blank again, so the empty line at the end of a grid
    // does not stop a save.
    grid->NoteCol->SetAsString("");
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_TRUE(prmEngines::Validator()->Validate(true));

    const Int64 id = std::stoll(SessionSql("insert into \"Incidents\" (\"IncdDate\") values ('2024-03-04') returning "
                                           "\"IncdID\""));
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("IncdDate", TValue::From(Day(2024, 3, 4)));
    grid->WriteGrid(id, params);
    // The line takes its date, 4 March, from the document's parameters, while its own from and to
    // dates stay apart. One row is stored, so the blank second line was left out.
    EXPECT_EQ(SessionSql("select concat_ws('|', \"IdtmNumber\", \"IdtmDate\"::date, \"IdtmEmployee\", \"IdtmAnnex\", "
                         "\"IdtmValue\", \"IdtmFromDate\"::date, \"IdtmToDate\"::date, \"IdtmMultiple\", "
                         "\"IdtmDueValue\") from \"IncdItems\" where \"IdtmMaster\" = " +
                         std::to_string(id)),
              "0|2024-03-04|1002|30|50.0000|2024-03-01|2024-03-03|2.5000|125.0000");
    // A new grid, so the names shown can come only from the database and not from cells the first
    // one still holds.
    auto again = rtl::New<TsalIncidentsGrid>();
    again->ReadGrid(id, params);
    ASSERT_EQ(again->RowCount(), 1);
    again->SetActiveRow(0);
    EXPECT_EQ(again->AnnexCol->AsString(), "مكافأة يومية");
    EXPECT_EQ(again->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    EXPECT_EQ(Money(again->DueValueCol->AsCurrency()), "125.0000");
}

TEST_F(TsalGridsTest, EachShiftItemsGridRewritesItsOwnKindOnlyInTheOrderShown) {
    Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxClass\") values (20, 'اضافي', 100)");
    Run("insert into \"Shifts\" (\"ShfID\", \"ShfName\") values (4, 'المسائية')");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    // Grids of different kinds share one master in one table, so the kind must be set before a
    // grid reads or writes; it decides which rows are its own.
    const auto shiftItems = [&](Integer vKind) {
        auto grid = rtl::New<TsalShfItemsGrid>();
        grid->SetItemKind(vKind);
        return grid;
    };
    // Sets a whole line by code. An annex of 0 stands for none and is given an empty text.
    const auto line = [](TsalShfItemsGrid& vGrid, Integer vRow, Integer vDay, Word vFrom, Word vTo, Integer vAnnex) {
        vGrid.SetActiveRow(vRow);
        vGrid.DayCol->SetDataInfo(vDay, "");
        vGrid.FromTimeCol->SetAsDateTime(rtl::EncodeTime(vFrom, 0, 0, 0));
        vGrid.ToTimeCol->SetAsDateTime(rtl::EncodeTime(vTo, 0, 0, 0));
        vGrid.AnnexCol->SetDataInfo(vAnnex, vAnnex != 0 ? "اضافي" : "");
    };
    auto work = shiftItems(0);
    line(*work, 0, 5, 22, 6, 0); // Friday's night, to the next morning
    // The seconds a time edit takes from the clock, which it does not show, are not stored.
    work->FromTimeCol->SetAsDateTime(rtl::EncodeTime(22, 0, 39, 0));
    line(*work, 1, 0, 14, 22, 0); // no day
    work->SetModified(true);
    work->WriteGrid(4, Params(Day(2024, 3, 1)));
    auto extra = shiftItems(1);
    line(*extra, 0, 0, 6, 8, 20);
    extra->SetModified(true);
    extra->WriteGrid(4, Params(Day(2024, 3, 1)));
    const auto stored = [&] {
        return SessionSql("select string_agg(concat_ws('|', \"ShtmKind\", \"ShtmNumber\", \"ShtmDay\", "
                          "\"ShtmFromTime\", \"ShtmToTime\", \"ShtmAnnex\"), ' ' order by \"ShtmKind\", "
                          "\"ShtmNumber\") from \"ShfItems\" where \"ShtmMaster\" = 4");
    };
    // Numbers run on across the kinds of one shift: 0 and 1 for the first and 2 for the second.
    // The 22:00 start is stored without the 39 seconds set above.
    EXPECT_EQ(stored(), "0|0|5|22:00:00|06:00:00 0|1|0|14:00:00|22:00:00 1|2|0|06:00:00|08:00:00|20")
        << "the second kind numbered on after the first";

    // Read back, each grid its own kind; the first kind's rows swapped and saved again.
    auto again = shiftItems(0);
    again->ReadGrid(4, Params(Day(2024, 3, 1)));
    ASSERT_EQ(again->RowCount(), 2);
    again->SetActiveRow(0);
    EXPECT_EQ(again->DayCol->AsData64(), 5);
    EXPECT_EQ(again->DayCol->AsString(), salGrids::DayName(5));
    // Swaps the rows on the grid only. The save has to follow the order shown, not the numbers the
    // rows were read with.
    again->Columns()->SwapRows(0, 1);
    again->SetModified(true);
    again->WriteGrid(4, Params(Day(2024, 3, 1)));
    // The rewritten rows take 3 and 4, after the highest number in use, and so cannot clash with
    // the other kind's 2, which stays where it was. The 14:00 row now comes first.
    EXPECT_EQ(stored(), "0|3|0|14:00:00|22:00:00 0|4|5|22:00:00|06:00:00 1|2|0|06:00:00|08:00:00|20")
        << "the other kind's row untouched";
    auto extraAgain = shiftItems(1);
    extraAgain->ReadGrid(4, Params(Day(2024, 3, 1)));
    ASSERT_EQ(extraAgain->RowCount(), 1);
    extraAgain->SetActiveRow(0);
    EXPECT_EQ(extraAgain->AnnexCol->AsString(), "اضافي");

    // The employees' shifts document.
    const std::string document =
        SessionSql("insert into \"EmpShifts\" (\"EshfDate\") values ('2024-03-01') returning \"EshfID\"");
    auto employees = rtl::New<TsalEshfItemsGrid>();
    employees->SetActiveRow(0);
    employees->EmployeeCol->SetDataInfo(kEmployee, "1002");
    employees->ShiftCol->SetDataInfo(4, "المسائية");
    employees->SetModified(true);
    employees->WriteGrid(std::stoll(document), Params(Day(2024, 3, 1)));
    auto read = rtl::New<TsalEshfItemsGrid>();
    read->ReadGrid(std::stoll(document), Params(Day(2024, 3, 1)));
    ASSERT_EQ(read->RowCount(), 1);
    read->SetActiveRow(0);
    EXPECT_EQ(read->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    EXPECT_EQ(read->ShiftCol->AsString(), "المسائية");
    // The barcode is not a value set on the line here; it comes back with the employee when the
    // lines are read.
    EXPECT_EQ(read->EmpBarcodeCol->AsString(), "1002");
}

TEST_F(TsalGridsTest, TheAuditsShowTheIncidentAndThePayrollAsTheyStoodAndTheEmployeesOwnName) {
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    const std::string incident = SessionSql("insert into \"Incidents\" (\"IncdDate\", \"IncdNote\") values "
                                            "('2024-05-01', 'مكافأة رمضان') returning \"IncdID\"");
    (void)SessionSql("update \"Incidents\" set \"IncdNote\" = 'مكافأة العيد' where \"IncdID\" = " + incident +
                     " returning \"IncdID\"");
    auto incidents = rtl::New<TsalIncdAuditsGrid>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(Int64{std::stoll(incident)}));
    incidents->ReadData(params);
    // Two rows for one incident, one for the insert and one for the update, in the order in which
    // they happened.
    ASSERT_EQ(incidents->RowCount(), 2);
    incidents->SetActiveRow(0);
    EXPECT_EQ(incidents->AdtActionCol->AsString().empty(), false);
    incidents->SetActiveRow(1);
    EXPECT_EQ(incidents->NoteCol->AsString(), "مكافأة العيد") << "as it stood after the update";
    EXPECT_EQ(incidents->DateCol->AsDateTime().Value, Day(2024, 5, 1).Value);

    const std::string payroll = SessionSql(
        "insert into \"Payrolls\" (\"ProlDate\", \"ProlEmployee\", \"ProlBranch\", \"ProlCur\", \"ProlCurDebit\") "
        "values ('2024-05-31', 1002, 2, " + std::to_string(Base) + ", 12345.6789) returning \"ProlID\"");
    auto payrolls = rtl::New<TsalProlAuditsGrid>();
    // The parameters are used again with only the ID replaced, now that of the payroll.
    params->GetParam("ID")->SetAsInt64(std::stoll(payroll));
    payrolls->ReadData(params);
    ASSERT_EQ(payrolls->RowCount(), 1);
    payrolls->SetActiveRow(0);
    EXPECT_EQ(payrolls->EmployeeCol->AsString(), "عبدالله الشهري") << "from the employee's own account";
    EXPECT_EQ(payrolls->BranchCol->AsString(), "الرياض");
    EXPECT_EQ(Money(payrolls->CurDebitCol->AsCurrency()), "12345.6789");
    EXPECT_EQ(payrolls->DateCol->AsDateTime().Value, Day(2024, 5, 31).Value);

    // The dialogs that show them.
    Integer seen = 0;
    // The handler must be in place before the dialog is shown: the call that shows it does not
    // return until the dialog closes, and the handler is what closes it.
    vqetest::OnDialog<TsalIncdAudisForm>([&seen](TsalIncdAudisForm& Form) {
        ++seen;
        EXPECT_EQ(Form.IncdAuditsGrid().RowCount(), 2);
        EXPECT_TRUE(Form.IncdAuditsGrid().IsReadOnly());
        EXPECT_EQ(Form.Caption(), prmLangs::_("العمليات"));
        Form.SetModalResult(mrOk);
    });
    // The function returns true for a dialog closed with mrOk; the payroll's dialog below is
    // closed with mrCancel and gives false.
    EXPECT_TRUE(salIncdAudis::DoShowIncdAudits(std::stoll(incident)));
    vqetest::OnDialog<TProlAuditsGrid>([&seen](TProlAuditsGrid& Form) {
        ++seen;
        ASSERT_EQ(Form.ProlAuditsGrid().RowCount(), 1);
        EXPECT_EQ(Form.ProlAuditsGrid().EmployeeCol->ReadRowValue<std::string>(0), "عبدالله الشهري");
        EXPECT_GE(Form.ClientWidth(), 885);
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(salProlAudis::DoShowProlAudits(std::stoll(payroll)));
    // The checks inside the handlers would be passed over without a trace if a dialog had not
    // opened, so the number of handlers run is checked as well.
    EXPECT_EQ(seen, 2);
}

// A furlough document of 2024-03-10 whose kind charges annex 12 by default
// and offers 12 and 14 only; annex 13 is another time annex.
class TsalFurloughGridsTest : public TsalGridsTest {
protected:
    static constexpr Integer kHourKind = 81;
    static constexpr Integer kDayKind = 82;
    void SetUp() override {
        TsalGridsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxClass\") values (12, 'إجازة ساعية', 100), "
            "(13, 'تأخير', 100), (14, 'إجازة مرضية', 100)");
        Run("insert into \"FurKinds\" (\"FurkID\", \"FurkName\") values (3, 'اعتيادية')");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (81, 'إجازات ساعية', "
            "'EmpHourFurlagh'), (82, 'إجازات يومية', 'EmpDayFurlagh')");
    }
    // The annex settings go onto the kind loaded in the session, before the grid is told its kind.
    // The grid takes its default annex and the annexes it offers from there.
    template <class TGrid> std::unique_ptr<TGrid> FurloughGrid(Integer vKind) {
        tkForms::EnsureApplication();
        auto* kind = dynamic_cast<TsalEmpFurloughsMuniment*>(Session->Muniments().GetMunItem(vKind));
        EXPECT_NE(kind, nullptr);
        if (kind != nullptr) {
            kind->SetAnnex(12);
            kind->SetAnnexes("[12][14]");
        }
        auto grid = rtl::New<TGrid>();
        grid->SetMuniment(vKind);
        grid->SetEpfDate(Day(2024, 3, 10));
        return grid;
    }
    // The employee chosen on the row, as his pick tells the grid.
    template <class TGrid> void Employee(TGrid& vGrid, Integer vRow, Integer vEmployee, const char* vName) {
        // Sets the cell and then reports the change, since the report is what makes the grid fill
        // in the date and the default annex.
        vGrid.SetActiveRow(vRow);
        vGrid.EmployeeCol->SetDataInfo(vEmployee, vName);
        vGrid.CellChanged(vGrid.EmployeeCol, vGrid.EmployeeCol->ActiveCell());
    }
    Int64 NewFurloughs(Integer vKind) {
        return std::stoll(SessionSql("insert into \"EmpFurloughs\" (\"EpfDate\", \"EpfMuniment\") values "
                                     "('2024-03-10', " +
                                     std::to_string(vKind) + ") returning \"EpfID\""));
    }
    std::string Stored(Int64 vID) {
        // Milliseconds are written out because the end of a day is stored as 23:59:59.999. A null
        // is dropped from the text, so a line without a kind shows one field fewer.
        return SessionSql("select string_agg(concat_ws('|', \"EftmNumber\", \"EftmEmployee\", \"EftmAnnex\", "
                          "\"EftmKind\", to_char(\"EftmFromDate\", 'YYYY-MM-DD HH24:MI:SS.MS'), "
                          "to_char(\"EftmToDate\", 'YYYY-MM-DD HH24:MI:SS.MS')), ' ' order by \"EftmNumber\") from "
                          "\"EpfItems\" where \"EftmMaster\" = " +
                          std::to_string(vID));
    }
};

TEST_F(TsalFurloughGridsTest, AnHourFurloughTakesTheDocumentsDayAndTheKindsAnnexAndIsStoredAtItsTimes) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = FurloughGrid<TsalEpfHourItemsGrid>(kHourKind);
    Employee(*grid, 0, kEmployee, "1002");
    EXPECT_EQ(grid->DateCol->AsDateTime().Value, Day(2024, 3, 10).Value) << "the document's date";
    EXPECT_EQ(grid->AnnexCol->AsData(), 12) << "the kind's default annex";
    EXPECT_EQ(grid->AnnexCol->AsString(), "إجازة ساعية");
    grid->FurKindCol->SetDataInfo(3, "اعتيادية");
    grid->FromTimeCol->SetAsDateTime(rtl::EncodeTime(9, 0, 0, 0));
    grid->ToTimeCol->SetAsDateTime(rtl::EncodeTime(11, 30, 0, 0));
    // A line whose annex was chosen first keeps it; a to time before the from time is stored as typed.
    grid->SetActiveRow(1);
    // The annex goes in before the employee is reported, so the cell is no longer empty when the
    // default would be filled in. A default may fill an empty cell but not replace a choice.
    grid->AnnexCol->SetDataInfo(14, "إجازة مرضية");
    Employee(*grid, 1, 1003, "1003");
    EXPECT_EQ(grid->AnnexCol->AsData(), 14);
    grid->FromTimeCol->SetAsDateTime(rtl::EncodeTime(15, 0, 0, 0));
    grid->ToTimeCol->SetAsDateTime(rtl::EncodeTime(13, 0, 0, 0));

    // The annex's editor offers the kind's annexes only.
    grid->SetActiveRow(0);
    // Opening an edit works on the current cell, so the cursor is first moved to the annex column,
    // wherever it stands among the visible ones.
    for (Integer col = 0; col < grid->VisibleCount(); ++col) {
        grid->SetCurCell(0, col, false, false);
        if (grid->CurColumn() == grid->AnnexCol) break;
    }
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    // The editor is looked at while the cell is open, since the grid's settings reach it when the
    // edit starts. It is then closed without accepting, so the line keeps its annex.
    auto* editor = dynamic_cast<TAnnexesEdit*>(dynamic_cast<TprmControlColumn*>(grid->AnnexCol)->EditControl());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Filter(), "[12][14]");
    EXPECT_EQ(editor->AnxClass(), 100);
    (void)grid->CloseEdit(false, gmNone);

    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_TRUE(prmEngines::Validator()->Validate(true));
    const Int64 id = NewFurloughs(kHourKind);
    grid->WriteGrid(id, Params(Day(2024, 3, 10)));
    // The document's day and each line's times are joined into whole moments, so both columns hold
    // the date as well. The second line keeps 13:00 as its end, before its start of 15:00.
    EXPECT_EQ(Stored(id), "0|1002|12|3|2024-03-10 09:00:00.000|2024-03-10 11:30:00.000 "
                          "1|1003|14|2024-03-10 15:00:00.000|2024-03-10 13:00:00.000") << "no kind: null, left out";
    auto again = FurloughGrid<TsalEpfHourItemsGrid>(kHourKind);
    again->ReadGrid(id, Params(Day(2024, 3, 10)));
    ASSERT_EQ(again->RowCount(), 2);
    again->SetActiveRow(0);
    EXPECT_EQ(again->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    EXPECT_EQ(again->FurKindCol->AsString(), "اعتيادية");
    EXPECT_EQ(again->DateCol->AsDateTime().Value, Day(2024, 3, 10).Value);
    EXPECT_NEAR(again->ToTimeCol->AsDateTime().Value, rtl::EncodeTime(11, 30, 0, 0).Value, 1e-9);
}

TEST_F(TsalFurloughGridsTest, ADayFurloughRunsFromTheFirstDaysStartToTheLastDaysEndAndNeedsAnEmployee) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = FurloughGrid<TsalEpfDayItemsGrid>(kDayKind);
    Employee(*grid, 0, kEmployee, "1002");
    // Choosing the employee fills both ends with the document's date, so a furlough of one day
    // needs no further typing.
    EXPECT_EQ(grid->FromDateCol->AsDateTime().Value, Day(2024, 3, 10).Value);
    EXPECT_EQ(grid->ToDateCol->AsDateTime().Value, Day(2024, 3, 10).Value);
    grid->ToDateCol->SetAsDateTime(Day(2024, 3, 12));
    const Int64 id = NewFurloughs(kDayKind);
    grid->WriteGrid(id, Params(Day(2024, 3, 10)));
    // The last day counts whole: choosing 12 March stores its last millisecond, so a moment in the
    // afternoon of that day still falls inside the furlough.
    EXPECT_EQ(Stored(id), "0|1002|12|2024-03-10 00:00:00.000|2024-03-12 23:59:59.999");

    // A line with a note but no employee blocks the save.
    grid->SetActiveRow(1);
    grid->NoteCol->SetAsString("بلا موظف");
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate(true));
}

TEST_F(TsalGridsTest, LoadEmployeesAppendsARowForEachHitEntry) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = Grid();
    // Ten entries, none of them marked, so no row is added. The size of the array says nothing
    // about how many were picked.
    TKeyArray none(10);
    grid->LoadEmployees(none);
    EXPECT_EQ(grid->RowCount(), 0);
    TKeyArray picked(10);
    // The place in the array is the employee's id and the last value marks the entry as picked.
    // Entries 5 and 9 therefore give two rows, in the order of their ids.
    picked[5] = {"خالد", "5", 0, 0, 1};
    picked[9] = {"منى", "9", 0, 0, 1};
    grid->LoadEmployees(picked);
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->EmployeeCol->AsData(), 5);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->EmployeeCol->AsData(), 9);
    EXPECT_EQ(grid->EmployeeCol->AsString(), picked[9].CodeName());
}

} // namespace

TEST_F(TsalGridsTest, AWaysAnnexesListEveryComputedAnnexItsOwnFirstAndStoreOnlyTheTickedOnes) {
    Annex(1, "بدل سكن", "", 0);
    Annex(2, "بدل نقل", "", 0);
    Annex(3, "مكافأة", "", 0);
    // Manual annexes are not worked out by a way and so are not offered to it; annex 4 is kept out
    // by its class in the same manner.
    Run("update \"Annexes\" set \"AnxIsManual\" = true where \"AnxID\" = 3");
    Annex(4, "ساعات اضافية", "", 0);
    Run("update \"Annexes\" set \"AnxClass\" = 100 where \"AnxID\" = 4");
    WayAnnex(10, 2, "100");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto grid = rtl::New<TsalCcwAnnexesGrid>();
    // Writes each row as name, tick and value. The cells are read by row number, which leaves the
    // active row where it is.
    const auto rows = [&grid] {
        std::string text;
        for (Integer row = 0; row < grid->RowCount(); ++row)
            text += grid->AnnexCol->GetCells(row)->GetAsString() + ":" +
                    (grid->CheckedCol->GetCells(row)->GetAsBoolean() ? "x" : "-") + ":" +
                    rtl::CurrToStr(grid->ValueCol->GetCells(row)->GetAsCurrency()) + " ";
        return text;
    };
    grid->ReadGrid(10, prmClasses::MakeParams());
    EXPECT_EQ(rows(), "بدل نقل:x:100 بدل سكن:-:0 ") << "the way's annex first, ticked; manual and class 100 never";
    grid->ReadGrid(-1, prmClasses::MakeParams());
    EXPECT_EQ(rows(), "بدل سكن:-:0 بدل نقل:-:0 ") << "a way not stored yet lists them all unticked";
    // Row 1 is annex 2 in the list of a way not yet stored, where no annex is ticked and so none
    // is moved to the front.
    grid->SetActiveRow(1);
    grid->CheckedCol->SetAsBoolean(true);
    grid->ValueCol->SetAsCurrency(Currency(250));
    // Read as a way without an id and written under 11, as happens when a new way gets its id at
    // the save. The unticked annex 1 leaves no row, so the numbers start at 0 with the ticked one.
    grid->WriteGrid(11, prmClasses::MakeParams());
    EXPECT_EQ(SessionSql("select string_agg(concat_ws(':', \"CwaNumber\", \"CwaAnnex\", \"CwaValue\"), ' ') from "
                  "\"CcwAnnexes\" where \"CwaMaster\" = 11"),
              "0:2:250.0000");
}

TEST_F(TsalGridsTest, TheContractsBrowseFiltersEndedOpenAndInForceContractsAndDrawsEndedOnesInMaroon) {
    Run("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (3, 'جدة', 'J') on conflict do nothing");
    Contract(1002, 10, "4750", "2026-01-01");
    Contract(1003, 10, "3000", "2026-01-01", "2099-12-31");
    // The contract has both an end date that has passed and a to-date far ahead. The end date must
    // win, in the colour as well as in the filters.
    Run("update \"EmpContracts\" set \"EmpcEndDate\" = '2026-02-01', \"EmpcEndCause\" = 'استقالة' where "
        "\"EmpcEmployee\" = 1003");
    Contract(1003, 11, "3500", "2026-03-01");
    Run("update \"EmpContracts\" set \"EmpcBranch\" = 3 where \"EmpcEmployee\" = 1003 and \"EmpcCalcWay\" = 11");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto grid = rtl::New<TsalEmpContractsGrid>();
    // The text colour belongs to the active row, so each row is made active before it is asked
    // for.
    const auto listed = [&grid] {
        std::string text;
        for (Integer row = 0; row < grid->RowCount(); ++row) {
            grid->SetActiveRow(row);
            text += grid->EmployeeCol->AsString() + "/" + grid->BranchCol->AsString() +
                    (grid->Columns()->ActiveFontColor() == clMaroon ? "/maroon" : "") + " ";
        }
        return text;
    };
    EXPECT_EQ(listed(), "1003 – سارة القحطاني/جدة 1003 – سارة القحطاني/الرياض/maroon 1002 – عبدالله الشهري/الرياض ")
        << "newest first";
    // A minus as the filter lists the ended contracts only. A plus lists those in force, and the
    // text after it is sought in the names, here that of the branch.
    grid->SetFilterName("-");
    EXPECT_EQ(listed(), "1003 – سارة القحطاني/الرياض/maroon ");
    grid->SetFilterName("+الرياض");
    EXPECT_EQ(listed(), "1002 – عبدالله الشهري/الرياض ");
    grid->SetFilterName("");
    grid->SetOnlyActive(true);
    EXPECT_EQ(listed(), "1003 – سارة القحطاني/جدة 1002 – عبدالله الشهري/الرياض ")
        << "an ended contract is hidden even with a to-date to come";
    // Deleting the ticked contract alone.
    grid->SetActiveRow(0);
    grid->CheckedCol->SetAsBoolean(true);
    grid->DeleteSelected();
    EXPECT_EQ(SessionSql("select count(*) from \"EmpContracts\" where \"EmpcBranch\" = 3"), "0");
    EXPECT_EQ(grid->RowCount(), 1);

    // A contract a payroll line was paid by is refused by name, and the
    // contract ticked with it stays too.
    const std::string paid = Sql("select \"EmpcID\" from \"EmpContracts\" where \"EmpcEmployee\" = 1002");
    const std::string payroll = std::to_string(NewPayroll());
    (void)SessionSql("insert into \"ProlItems\" (\"PltmMaster\", \"PltmNumber\", \"PltmEmployee\", \"PltmContract\") "
                     "values (" + payroll + ", 0, 1002, " + paid + ") returning \"PltmNumber\"");
    // The filter is lifted so that the ended contract shows again and can be ticked together with
    // the paid one.
    grid->SetOnlyActive(false);
    ASSERT_EQ(grid->RowCount(), 2);
    for (Integer row = 0; row < 2; ++row) {
        grid->SetActiveRow(row);
        grid->CheckedCol->SetAsBoolean(true);
    }
    try {
        grid->DeleteSelected();
        ADD_FAILURE() << "a contract in a payroll was deleted";
    } catch (const Exception& error) {
        // The message names the contract by its id, and the expected text goes through the same
        // translation call as the grid's own.
        EXPECT_EQ(std::string(error.what()),
                  rtl::Format(prmLangs::_("لا يمكن حذف العقد %d لان مسيرات الرواتب تستخدمه"), {std::stoll(paid)}));
    }
    // All the ticked contracts stand or fall together: the one no payroll uses could have been
    // deleted alone, but stays because of the other.
    EXPECT_EQ(SessionSql("select count(*) from \"EmpContracts\""), "2") << "nothing deleted";
}

// ---- the employee times ---------------------------------------------------------------------------

namespace {

TAttendsInfo Punch(Int64 vID, Integer vEmployee, TDateTime vDay, Word vHour) {
    // A date and a time are both counted in days, so the moment is simply their sum.
    return {vID, vEmployee, TDateTime(vDay.Value + rtl::EncodeTime(vHour, 0, 0, 0).Value), 0};
}

// The warnings the validator holds, in order.
std::vector<std::string> Warnings() {
    // Reads the checks the validator holds without running them, so it must be called after
    // InitPostValidators has put them in.
    std::vector<std::string> texts;
    for (Integer i = 0; i < prmEngines::Validator()->Count(); ++i)
        if (prmEngines::Validator()->Items(i)->Kind() == vkWarning) texts.push_back(prmEngines::Validator()->Items(i)->Msg());
    return texts;
}

} // namespace

TEST_F(TsalGridsTest, PunchesPairTwoByTwoPerEmployeeIntoReadOnlyLinesThatReplaceTheOldOnes) {
    Run("update \"Accounts\" set \"ElmName\" = 'سارة القحطاني' where \"ElmID\" = 1003");
    Contract(kEmployee, kWay, "4750", "2024-01-01");
    Contract(1003, kWay, "4750", "2024-01-01");
    // 1003 released yesterday.
    Run("update \"EmpContracts\" set \"EmpcEndDate\" = current_date - 1 where \"EmpcEmployee\" = 1003");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto grid = rtl::New<TsalEptItemsGrid>();
    const TDateTime d1 = Day(2024, 3, 10);
    const TDateTime d2 = Day(2024, 3, 11);
    const TDateTime d3 = Day(2024, 3, 12);
    // Above the 32-bit range, so ids cut short on the grid or in the database would not match.
    constexpr Int64 kFar = 9'000'000'000;
    // Three days of 1002 and a seventh punch left alone (the next is 1003's);
    // two days of 1003 and a last punch left alone.
    const TAttendsArr week = {Punch(kFar + 1, kEmployee, d1, 8),  Punch(kFar + 2, kEmployee, d1, 16),
                              Punch(kFar + 3, kEmployee, d2, 8),  Punch(kFar + 4, kEmployee, d2, 16),
                              Punch(kFar + 5, kEmployee, d3, 8),  Punch(kFar + 6, kEmployee, d3, 16),
                              Punch(kFar + 7, kEmployee, d3, 20), Punch(kFar + 8, 1003, d1, 8),
                              Punch(kFar + 9, 1003, d1, 16),      Punch(kFar + 10, 1003, d2, 8),
                              Punch(kFar + 11, 1003, d2, 16),     Punch(kFar + 12, 1003, d3, 9)};
    grid->LoadAttends(week, rtl::EndOfTheDay(d3));
    // Six punches of 1002 make three lines and four of 1003 make two. The odd punch at the end of
    // each is left out, and 1002's last is not paired with 1003's first.
    ASSERT_EQ(grid->RowCount(), 5);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->Columns()->ActiveTag(), kFar + 1) << "a 64-bit punch id";
    EXPECT_EQ(grid->OutIDCol->AsData64(), kFar + 2);
    EXPECT_EQ(grid->PeriodCol->AsString(), "08:00");
    EXPECT_EQ(grid->InDayCol->AsString(), salGrids::DayName(7)) << "2024-03-10 is a Sunday";
    EXPECT_EQ(grid->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    EXPECT_EQ(grid->Columns()->ActiveColor(), TColor(0x1FFFFFFF));
    EXPECT_EQ(grid->Columns()->ActiveFontColor(), TColor(0xFF0000)) << "blue: from the punches";
    grid->SetActiveRow(3);
    EXPECT_EQ(grid->Columns()->ActiveTag(), kFar + 8) << "the seventh punch opened no line";
    EXPECT_FALSE(grid->CanEdit(0, 1)) << "a punched line stays as the clock gave it";

    // Thirteen hours over midnight warn, seventeen are an error; a punch later
    // than the end opens no line; the two lines replace the five.
    const TAttendsArr night = {Punch(kFar + 20, kEmployee, d1, 20), Punch(kFar + 21, kEmployee, d2, 9),
                               Punch(kFar + 22, 1003, d2, 6),        Punch(kFar + 23, 1003, d2, 23),
                               Punch(kFar + 24, 1003, d3, 8),        Punch(kFar + 25, 1003, d3, 10)};
    grid->LoadAttends(night, rtl::EndOfTheDay(d2));
    // Two lines, not seven: loading clears the lines of the punches loaded before.
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->WrnCount(), 1);
    EXPECT_EQ(grid->ErrCount(), 1);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->PeriodCol->AsString(), "13:00");
    EXPECT_EQ(grid->Columns()->ActiveColor(), TColor(0xB4FFFF));
    EXPECT_EQ(grid->Columns()->ActiveFontColor(), TColor(0x0000FF)) << "red: over two days";
    grid->SetActiveRow(1);
    // The period decides the background, and warning and error have one each. The red text of the
    // row above has a different cause, the change of day.
    EXPECT_EQ(grid->Columns()->ActiveColor(), TColor(0xB4B4FF));

    // A typed line, in force and editable, black on the default colour.
    grid->SetActiveRow(2);
    // Reports each value as the user's typing would, since the period and the colours are worked
    // out again when a cell changes.
    const auto typed = [&](TprmCustomColumn* vColumn, TDateTime vValue) {
        vColumn->SetAsDateTime(vValue);
        grid->CellChanged(vColumn, vColumn->ActiveCell());
    };
    grid->EmployeeCol->SetDataInfo(kEmployee, "1002");
    typed(grid->InDateCol, d3);
    typed(grid->InTimeCol, rtl::EncodeTime(8, 0, 0, 0));
    typed(grid->OutDateCol, d3);
    typed(grid->OutTimeCol, rtl::EncodeTime(8, 0, 0, 0));
    EXPECT_EQ(grid->ActivePeriod(), 0) << "out at the in moment";
    typed(grid->OutTimeCol, rtl::EncodeTime(16, 0, 0, 0));
    EXPECT_EQ(grid->PeriodCol->AsString(), "08:00");
    EXPECT_EQ(grid->Columns()->ActiveColor(), TColor(0x1FFFFFFF));
    EXPECT_EQ(grid->Columns()->ActiveFontColor(), clBlack);
    EXPECT_TRUE(grid->CanEdit(2, 1));

    // Saving warns of the released employee and of both kinds of period, and goes on.
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    // Taken before Validate is called, so the list is seen as the grid put it in. The validation
    // itself passes, because warnings alone do not stop it here.
    const std::vector<std::string> warnings = Warnings();
    EXPECT_TRUE(prmEngines::Validator()->Validate(true));
    // The first text starts with the number of the line as the user counts it, 2 for row 1. The
    // other two give in brackets how many lines have a period of that sort.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  rtl::Format("2-%s [%s]{$t-}", {grid->EmployeeCol->GetCells(1)->GetAsString(),
                                                 prmLangs::_("salaries->msgEmployeeReleased")}),
                  "[1] " + prmLangs::_("salaries->msgWrnAttends") + " {$t-}",
                  "[1] " + prmLangs::_("salaries->msgErrAttends") + " {$t-}"}));
    const Int64 id =
        std::stoll(SessionSql("insert into \"EmpTimes\" (\"EptDate\") values ('2024-03-12') returning \"EptID\""));
    grid->WriteGrid(id, Params(d3));
    // concat_ws leaves nulls out, so the typed line shows four fields where the punched ones show
    // six: its two punch ids are null.
    EXPECT_EQ(SessionSql("select string_agg(concat_ws('|', \"EptmNumber\", \"EptmEmployee\", \"EptmInDate\", "
                         "\"EptmInID\", \"EptmOutDate\", \"EptmOutID\"), ' ' order by \"EptmNumber\") from "
                         "\"EptItems\" where \"EptmMaster\" = " +
                         std::to_string(id)),
              "0|1002|2024-03-10 20:00:00|9000000020|2024-03-11 09:00:00|9000000021 "
              "1|1003|2024-03-11 06:00:00|9000000022|2024-03-11 23:00:00|9000000023 "
              "2|1002|2024-03-12 08:00:00|2024-03-12 16:00:00") << "a typed line has no punches";
    auto again = rtl::New<TsalEptItemsGrid>();
    again->ReadGrid(id, Params(d3));
    ASSERT_EQ(again->RowCount(), 3);
    again->SetActiveRow(0);
    EXPECT_EQ(again->PeriodCol->AsString(), "13:00");
    EXPECT_EQ(again->OutIDCol->AsData64(), kFar + 21);
    EXPECT_EQ(again->OutDayCol->AsString(), salGrids::DayName(1));
    // Whether a line can be edited is known again after reading: the one with punch ids stays
    // closed and the typed one stays open.
    EXPECT_FALSE(again->CanEdit(0, 1));
    EXPECT_TRUE(again->CanEdit(2, 1));

    // A line without employee or with its moments missing or reversed refuses the save.
    again->SetActiveRow(3);
    // A single date is enough for the row to count as started, and then the employee and both
    // moments are demanded.
    again->OutDateCol->SetAsDateTime(d1);
    prmEngines::Validator()->Clear();
    again->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate(true));
}

// A week of one employee with a gap: Tuesday's punch-out missing. Without
// modes (the relay, a punch typed by hand) Tuesday's punch is left alone and
// the days after it pair as they were punched; with a clock's in and out
// modes an out never opens a line and an in never closes one.
TEST_F(TsalGridsTest, AMissingPunchOutLeavesItsPunchAloneAndTheRestOfTheWeekPairsByDay) {
    Contract(kEmployee, kWay, "4750", "2024-01-01");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    const auto day = [](Word vDay) { return Day(2024, 3, vDay); };
    // Works on a copy of the punch, so the same helper can build punches with and without modes.
    const auto moded = [](TAttendsInfo vPunch, Integer vMode) {
        vPunch.Mode = vMode;
        return vPunch;
    };
    // "in-out" of each line by day of the month and hour.
    const auto lines = [](TsalEptItemsGrid& vGrid) {
        std::string text;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            vGrid.SetActiveRow(row);
            text += (text.empty() ? "" : " ") + rtl::FormatDateTime("d/h", vGrid.ActiveInDate()) + "-" +
                    rtl::FormatDateTime("d/h", vGrid.ActiveOutDate());
        }
        return text;
    };
    struct TWeekCase {
        const char* Name;
        TAttendsArr Punches;
        const char* Lines;
    };
    // Without modes, the punch of the 12th at 8 is followed 24 hours later by the next one, too
    // long for a pair, so it is dropped and pairing starts again on the 13th. The night of ten
    // hours pairs although the date changes.
    const TWeekCase cases[] = {
        {"no modes",
         {Punch(1, kEmployee, day(11), 8), Punch(2, kEmployee, day(11), 16), Punch(3, kEmployee, day(12), 8),
          Punch(4, kEmployee, day(13), 8), Punch(5, kEmployee, day(13), 16), Punch(6, kEmployee, day(14), 8),
          Punch(7, kEmployee, day(14), 16)},
         "11/8-11/16 13/8-13/16 14/8-14/16"},
        {"a night over midnight still pairs",
         {Punch(1, kEmployee, day(11), 20), Punch(2, kEmployee, day(12), 6)},
         "11/20-12/6"},
        {"in and out modes",
         {moded(Punch(1, kEmployee, day(11), 8), 0), moded(Punch(2, kEmployee, day(11), 16), 1),
          moded(Punch(3, kEmployee, day(12), 8), 0), moded(Punch(4, kEmployee, day(13), 8), 0),
          moded(Punch(5, kEmployee, day(13), 16), 1), moded(Punch(6, kEmployee, day(14), 16), 1),
          moded(Punch(7, kEmployee, day(15), 8), 0), moded(Punch(8, kEmployee, day(15), 16), 1)},
         "11/8-11/16 13/8-13/16 15/8-15/16"},
    };
    for (const TWeekCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = rtl::New<TsalEptItemsGrid>();
        // The end lies on the 15th, after the last punch of each case, so no punch is left out for
        // being too late.
        grid->LoadAttends(c.Punches, rtl::EndOfTheDay(day(15)));
        EXPECT_EQ(lines(*grid), c.Lines);
    }
}

TEST_F(TsalGridsTest, FillingFromTheShiftGivesItsPeriodsOfEachDayAndANightRunsToTheNextDay) {
    Run("insert into \"Shifts\" (\"ShfID\", \"ShfName\") values (4, 'المسائية')");
    // Friday's night, Saturday's morning, and a break (kind 1) that is no working period.
    Run("insert into \"ShfItems\" (\"ShtmMaster\", \"ShtmNumber\", \"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\", "
        "\"ShtmToTime\") values (4, 0, 0, 5, '22:00', '06:00'), (4, 1, 0, 6, '08:00', '12:00'), "
        "(4, 2, 1, 5, '01:00', '02:00')");
    Contract(kEmployee, kWay, "4750", "2024-01-01");
    Run("insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (1, '2024-01-01')");
    Run("insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") values "
        "(1, 0, 1002, 4)");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto grid = rtl::New<TsalEptItemsGrid>();
    // Day 5 is Friday and day 6 Saturday, and the shift has nothing for Sunday. Three days
    // therefore give two lines.
    grid->FillEmp(kEmployee, Day(2024, 3, 8), Day(2024, 3, 10)); // Friday to Sunday
    grid->FillEmp(1003, Day(2024, 3, 8), Day(2024, 3, 10));      // no shift: nothing
    grid->FillEmp(kEmployee, Day(2024, 3, 10), Day(2024, 3, 8)); // reversed: nothing
    // Still two lines: an employee without a shift and a reversed range add nothing, and neither
    // call clears what the first one filled.
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->ActiveInDate().Value, Day(2024, 3, 8).Value + rtl::EncodeTime(22, 0, 0, 0).Value);
    // The period ends at 06:00, earlier than it starts, and is therefore taken to end on the day
    // after. Its length comes to 8 hours and not to a negative number.
    EXPECT_EQ(grid->ActiveOutDate().Value, Day(2024, 3, 9).Value + rtl::EncodeTime(6, 0, 0, 0).Value);
    EXPECT_EQ(grid->PeriodCol->AsString(), "08:00");
    EXPECT_EQ(grid->EmployeeCol->AsString(), prmStrings::MergeCode("1002", "عبدالله الشهري"));
    EXPECT_TRUE(grid->CanEdit(0, 1)) << "a generated line stays editable";
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->ActiveInDate().Value, Day(2024, 3, 9).Value + rtl::EncodeTime(8, 0, 0, 0).Value);
    EXPECT_EQ(grid->PeriodCol->AsString(), "04:00");
}

namespace {

// The cells of vColumn whose text is wider than its column, as "row:text".
std::vector<std::string> ClippedCells(TsalPayrollGrid& vGrid, TprmCustomColumn& vColumn) {
    std::vector<std::string> clipped;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        const std::string text = vColumn.GetText(row);
        // The 4 pixels stand for the margins inside a cell, so a text that just fits the bare
        // width still counts as clipped.
        if (prmControls::GetTextExtent(text, vGrid.Font()).cx + 4 > vColumn.Width())
            clipped.push_back(std::to_string(row) + ":" + text);
    }
    return clipped;
}

} // namespace

// A computed payroll as the client shows it, in Arabic right to left and in
// English left to right: columns titled in the language, the employee on the
// reading side, and every date and amount whole in its cell.
TEST_F(TsalGridsTest, ThePayrollGridIsPicturedInTheLanguagesDirections) {
    Types();
    Annex(1, "بدل السكن", saltest::FormulaText({{"Salary"}, {"0.25", dopMul}}), 1);
    WayAnnex(kWay, 1, "0");
    Contract(kEmployee, kWay, "4750", "2026-01-01");
    // An amount with four decimals makes the widest texts, which is what the check of the column
    // widths needs.
    Contract(1003, kWay, "98765.4321", "2026-04-21");
    // The user's folders are moved to temporary ones for the test, so the language files loaded
    // below do not touch those of the person running it.
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // The login and the grid are made anew in each round, after the language is loaded, since
        // the columns take their titles when they are made.
        ASSERT_NE(LogIn(), nullptr);
        // On a form of the application's direction, mirrored as the payroll's screen is.
        TCustomForm form;
        form.SetBiDiMode(Application()->BiDiMode());
        // Wide enough for all the visible columns side by side; a column out of view would be
        // missing from the picture.
        form.SetBounds(0, 0, 2700, 200);
        auto grid = Grid();
        grid->SetName("PayrollGrid");
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 2700, 200);
        // Must follow the placing of the grid on the form, as it turns round what is already
        // there.
        vqeScreensLayout::MirrorForReading(form, form.BiDiMode());
        grid->Fill(Day(2026, 4, 30), 0, 0, 0);
        ASSERT_EQ(grid->RowCount(), 5) << ::testing::PrintToString(grid->Notices());
        EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
        const TRect badge = grid->GetCellRect(0, grid->EmpBarcodeCol->VisibleIndex());
        const TRect employee = grid->GetCellRect(0, grid->EmployeeCol->VisibleIndex());
        // The barcode column comes before the employee in both languages. Read from the right, the
        // one that comes later lies further left, so the comparison turns round with the
        // direction.
        EXPECT_EQ(employee.Left < badge.Left, c.RightToLeft) << "the badge first, on the reading side";
        TprmColumnsList& visible = grid->GetVisibleColumns();
        for (Integer i = 0; i < visible.Count(); ++i) {
            TprmCustomColumn* column = visible.Column(i);
            SCOPED_TRACE(column->Name());
            EXPECT_EQ(ClippedCells(*grid, *column), std::vector<std::string>{});
            const std::string& title = column->Title();
            EXPECT_FALSE(title.empty() || title.rfind("Pltm", 0) == 0 || title.rfind("salaries->", 0) == 0)
                << "titled in the language, not by its field: " << title;
            EXPECT_LE(prmControls::GetTextExtent(title, grid->Font()).cx + 4, column->Width()) << "the whole title: " << title;
        }
        vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("sal-payroll-grid-") + c.Suffix + ".png");
        // The grid belongs to the pointer and not to the form. It is taken off the form and
        // destroyed first, so the form's own end finds no child that has already gone.
        grid->SetParent(nullptr);
        grid.reset();
        // Unloads this round's language, so the next round starts clear of it.
        prmLangs::FinalizeLanguages();
    }
}
