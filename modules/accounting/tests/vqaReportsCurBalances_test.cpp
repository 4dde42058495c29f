// The currency balances on the firm of the statement tests (account 11 with
// lines in two currencies, account 20 on the other side), with today's
// dollar rate moved to 3.80 and a rate history for the report currency.
#include "modules/accounting/reports/vqaReportsCurBalances.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class vqaReportsCurBalancesTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Exec("update \"Currencies\" set \"CurEqu\" = 3.80 where \"CurID\" = 2");
        Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2025-01-01', 4), "
             "(2, '2026-01-01', 5)");
    }

    // "<account> <currency> | cur balance | base balance | revalued | report currency | difference" per row.
    std::vector<std::string> Rows(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepAccCurBalances>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "ItmCur", "ItmCurBalance", "ItmBalance", "ExchangeBalance",
                               "ReportCurBalance", "LocalDiff", "RateMissing"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            rows.push_back(row->Cell("AccCode") + " " + row->Cell("ItmCur") + " | " + row->Cell("ItmCurBalance") +
                           " | " + row->Cell("ItmBalance") + " | " + row->Cell("ExchangeBalance") + " | " +
                           row->Cell("ReportCurBalance") + " | " + row->Cell("LocalDiff") + " | " +
                           row->Cell("RateMissing"));
        return rows;
    }

    static std::vector<TValue> Flags(bool vEmpty, bool vZero, bool vDebit, bool vCredit) {
        return {TValue::From(vEmpty), TValue::From(vZero), TValue::From(vDebit), TValue::From(vCredit)};
    }
};

const std::vector<std::string> vqarCurShowNames = {"ShowEmpty", "ShowZero", "ShowDebit", "ShowCredit"};

TEST_F(vqaReportsCurBalancesTest, RevaluesEachCurrencyAtTodaysRate) {
    ASSERT_NE(LogIn(), nullptr);
    // Account 11: 1,260 - 30 in liras, 100 dollars credited at 3.75 (375);
    // at 3.80 they are worth 380, so the booked 375 is 5 above it. Two
    // currencies give two rows by currency id. ReportCur 0 is the base
    // currency: liras as they are, dollar lines at their base amounts.
    const std::vector<std::string> all = {
        "11 ليرة | 1230 | 1230 | 1230 | 1230 | 0 | 0",
        "11 دولار | -100 | -375 | -380 | -375 | 5 | 0",
        "2 ليرة | -855 | -855 | -855 | -855 | 0 | 0",
    };
    EXPECT_EQ(Rows(vqarCurShowNames, Flags(true, true, true, true)), all);
    std::vector<std::string> names = vqarCurShowNames;
    names.push_back("ReportCur");
    std::vector<TValue> values = Flags(true, true, true, true);
    values.push_back(TValue::From(Integer(1)));
    EXPECT_EQ(Rows(names, values), all) << "the base currency named";
    // In dollars: a dollar line counts its dollars, a lira line its amount
    // at the dollar's rate of its day (4 in 2025, 5 from 2026); the
    // revaluation is at today's rate into dollars (1,230 / 3.80).
    values.back() = TValue::From(Integer(2));
    EXPECT_EQ(Rows(names, values), (std::vector<std::string>{
                                        "11 ليرة | 1230 | 1230 | 323.6842 | 296 | 0 | 0",
                                        "11 دولار | -100 | -375 | -100 | -100 | 5 | 0",
                                        "2 ليرة | -855 | -855 | -225 | -202.25 | 0 | 0",
                                    }));
}

TEST_F(vqaReportsCurBalancesTest, ShowFlagsJudgeTheCurrencyBalance) {
    // Account 12: 100 dollars in at 3.75 and out at 3.80: even in dollars,
    // 5 liras on the credit side.
    Voucher(7, 90, "2026-07-01", {{12, "375", "0", 2, "100", "0"}, {20, "0", "375"}});
    Voucher(8, 95, "2026-07-02", {{12, "0", "380", 2, "0", "100"}, {20, "380", "0"}});
    ASSERT_NE(LogIn(), nullptr);
    const std::string even = "12 دولار | 0 | -5 | 0 | -5 | -5 | 0";
    const std::string a11 = "11 ليرة | 1230 | 1230 | 1230 | 1230 | 0 | 0";
    const std::string d11 = "11 دولار | -100 | -375 | -380 | -375 | 5 | 0";
    const std::string a20 = "2 ليرة | -850 | -850 | -850 | -850 | 0 | 0";
    struct TCase {
        bool Empty, Zero, Debit, Credit;
        std::vector<std::string> Rows;
    };
    const TCase cases[] = {
        {false, false, false, false, {}},
        {false, false, true, false, {a11}},
        {false, true, false, false, {even}},
        {false, false, false, true, {d11, a20}},
        {true, true, true, true, {a11, d11, even, a20}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Rows(vqarCurShowNames, Flags(c.Empty, c.Zero, c.Debit, c.Credit)), c.Rows)
            << c.Empty << c.Zero << c.Debit << c.Credit;
    // The account conditions still apply to the rows the flags admit.
    std::vector<std::string> names = vqarCurShowNames;
    names.push_back("Department");
    std::vector<TValue> values = Flags(true, true, true, true);
    values.push_back(TValue::From(Integer(1002)));
    EXPECT_EQ(Rows(names, values), std::vector<std::string>{a20});
}

TEST_F(vqaReportsCurBalancesTest, MissingRatesAreReportedNotDividedBy) {
    // A euro of rate 0 with one line; no dollar rate before 2026.
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
         "\"CurEqu\") values (3, 'يورو', 'EUR', 'سنت', 2, 0)");
    Exec("delete from \"CurHistory\" where \"CrhDate\" < '2026-01-01'");
    Voucher(7, 90, "2026-07-01", {{12, "400", "0", 3, "100", "0"}, {20, "0", "400"}});
    ASSERT_NE(LogIn(), nullptr);
    EXPECT_EQ(Rows({"ShowDebit"}, {TValue::From(true)}),
              (std::vector<std::string>{"11 ليرة | 1230 | 1230 | 1230 | 1230 | 0 | 0",
                                        "12 يورو | 100 | 400 |  | 400 |  | 1"}));
    // In dollars the 2025 lines have no rate of their day.
    EXPECT_EQ(Rows({"ShowCredit", "ShowDebit", "ReportCur"},
                   {TValue::From(true), TValue::From(true), TValue::From(Integer(2))}),
              (std::vector<std::string>{"11 ليرة | 1230 | 1230 | 323.6842 |  | 0 | 1",
                                        "11 دولار | -100 | -375 | -100 | -100 | 5 | 0",
                                        "12 يورو | 100 | 400 |  | 80 |  | 1",
                                        "2 ليرة | -1255 | -1255 | -330.2632 |  | 0 | 2"}));
}
} // namespace
