// The sub-account balances and the statement by voucher lines on the firm of
// the statement tests, with a sub-account tree (a book over four leaves: one
// of 100 and 100, one without lines, one in debit, one in credit) and a rate
// history of the dollar: the running balance carried from one account into
// the next with each account's prior balance, the lines after the last
// reconciliation, the rows each choice shows, the breakdown by currency and
// descriptor text, and the report currency's rate of a line's day.
#include "modules/accounting/reports/vqaReportsSubAccounts.h"
#include "modules/accounting/reports/vqaReportsVouchers.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class vqaReportsSubAccountsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(50, 'مشاريع المقاولات', 'P', true, null), "
             "(51, 'مشروع برج الرياض التجاري - المرحلة الأولى', 'P1', false, 50), "
             "(52, 'مشروع جدة', 'P2', false, 50), (53, 'مشروع الدمام', 'P3', false, 50), "
             "(54, 'مشروع أبها', 'P4', false, 50)");
        Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2025-01-01', 3.7), "
             "(2, '2026-01-01', 3.8)");
        // 51: 100 and 100 in base; 53: 10 dollars in debit; 54: 25 in credit.
        Voucher(7, 90, "2026-03-01", {{11, "100", "0"}, {20, "0", "100"}});
        Voucher(8, 91, "2026-03-02", {{11, "37.5", "0", 2, "10", "0"}, {20, "0", "25"}, {20, "0", "12.5"}});
        SubAccount(7, 1, 51);
        SubAccount(7, 2, 51);
        SubAccount(8, 1, 53);
        SubAccount(8, 2, 54);
    }

    void SubAccount(Integer vVoucher, Integer vNumber, Integer vSub) {
        Exec("update \"VouItems\" set \"ItmSubAccount\" = " + std::to_string(vSub) + " where \"ItmMaster\" = " +
             VouID(vVoucher) + " and \"ItmNumber\" = " + std::to_string(vNumber));
    }

    // "<code> <balance>" per row of the sub-account balances.
    static std::vector<std::string> SbaRows(const std::vector<std::string>& vNames,
                                            const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepSbaBalances>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"SbaName", "SbaDebit", "SbaCredit", "SbaBalance"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            const std::string name = row->Cell("SbaName");
            rows.push_back(name.substr(0, name.find(' ')) + " " + row->Cell("SbaBalance"));
        }
        return rows;
    }

    // "H <code>" per account block, "<voucher> <running balance>" per line.
    static std::vector<std::string> AccVouRows(const std::vector<std::string>& vNames,
                                               const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepAccVouItems>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"AccCode"});
        runner.Show("Detail", {"VouID", "ItmAccBalance"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"}))
            rows.push_back(row->Section == "HeaderDetail"
                               ? "H " + row->Cell("AccCode")
                               : row->Cell("VouID").substr(8) + " " + row->Cell("ItmAccBalance"));
        return rows;
    }
};

TEST_F(vqaReportsSubAccountsTest, TheRunningBalanceCarriesIntoTheNextAccountWithItsPriorBalance) {
    ASSERT_NE(LogIn(), nullptr);
    // From 2026: account 11 brings 625 from 2025 (1000 - 375), account 20
    // brings -625; the second block's first line is the first block's last
    // balance (955) plus -625 plus its own -200.
    const std::vector<std::string> expected = {"H 11",   "03 745", "03 825", "07 925",  "08 962.5", "04 1012.5",
                                               "05 982.5", "06 992.5", "H 2", "03 167.5", "07 67.5", "08 42.5",
                                               "08 30",  "04 -20",  "05 10",  "06 0"};
    EXPECT_EQ(AccVouRows({"FromDate"}, {TValue::From(rtl::EncodeDate(2026, 1, 1))}), expected);
}

TEST_F(vqaReportsSubAccountsTest, FromTheLastReconciliationANeverReconciledAccountListsNothing) {
    ASSERT_NE(LogIn(), nullptr);
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
         "\"ElmDepartment\") values (13, 'مؤسسة الفجر', '13', false, 10, 1001)");
    Voucher(9, 95, "2026-07-15", {{13, "70", "0"}, {11, "0", "70"}});
    const std::vector<std::string> rows = AccVouRows({"FromLastProc"}, {TValue::From(true)});
    // Account 11 after P4 (2026-06-30, id 70): V6 of that day (journal 80)
    // and V9; account 20 after P6 (2026-01-01); account 13 never.
    std::vector<std::string> blocks;
    for (const std::string& row : rows)
        if (row.starts_with("H ")) blocks.push_back(row);
    EXPECT_EQ(blocks, (std::vector<std::string>{"H 11", "H 2"}));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 2), "06");
    EXPECT_EQ(rows[2].substr(0, 2), "09");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "H 13"), 0);
}

TEST_F(vqaReportsSubAccountsTest, EachChoiceShowsItsSubAccounts) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<std::string> Rows;
    };
    const TCase cases[] = {
        {"nothing chosen", {}, {}},
        {"zero: 100 and 100, not the empty one", {"ShowZero"}, {"P1 0"}},
        {"empty: the one without lines only", {"ShowEmpty"}, {"P2 0"}},
        {"debit", {"ShowDebit"}, {"P3 37.5"}},
        {"credit", {"ShowCredit"}, {"P4 -25"}},
        {"a balance", {"ShowHasBalance"}, {"P3 37.5", "P4 -25"}},
        {"books hold their subtree", {"ShowBooks", "ShowZero"}, {"P 12.5", "P1 0"}},
        {"every choice", {"ShowEmpty", "ShowZero", "ShowDebit", "ShowCredit"}, {"P1 0", "P2 0", "P3 37.5", "P4 -25"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TValue> values(c.Names.size(), TValue::From(true));
        EXPECT_EQ(SbaRows(c.Names, values), c.Rows);
    }
}

TEST_F(vqaReportsSubAccountsTest, TheBreakdownValuesLinesAtTheReportCurrencysRateOfTheirDay) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        const char* Name;
        Integer ReportCur;
        std::vector<std::string> Rows; // sub-account, currency, text, sums in it, sums in the report currency
    };
    const TCase cases[] = {
        {"in the base currency",
         0,
         {"P1 1 [] 100 100 100 100", "P3 2 [] 10 0 37.5 0", "P4 1 [] 0 25 0 25"}},
        // 2026-03: the dollar's last rate is that of 2026-01-01, 3.8; the
        // dollar line keeps its own 10.
        {"in dollars", 2, {"P1 1 [] 100 100 26.3158 26.3158", "P3 2 [] 10 0 10 0", "P4 1 [] 0 25 0 6.5789"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto report = rtl::New<TrepSbaAccBalances>(
            prmClasses::MakeParams({"ReportCur", "AccDsc"}, {TValue::From(c.ReportCur), TValue::From(Integer(0))}));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"SbaName", "SbaCur", "SbaDscText", "SbaCurDebit", "SbaCurCredit", "ReportCurDebit",
                               "ReportCurCredit"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            const std::string name = row->Cell("SbaName");
            rows.push_back(name.substr(0, name.find(' ')) + " " + std::to_string(row->FindCell("SbaCur")->Data) +
                           " [" + row->Cell("SbaDscText") + "] " + row->Cell("SbaCurDebit") + " " +
                           row->Cell("SbaCurCredit") + " " + row->Cell("ReportCurDebit") + " " +
                           row->Cell("ReportCurCredit"));
        }
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(report->Groups()->FindLayout("SbaDebit"), nullptr) << "the plain balances' cells are not offered";
    }
}

TEST_F(vqaReportsSubAccountsTest, ALineWithoutARateAboveZeroStopsTheBreakdownNamingItsDay) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        const char* Name;
        const char* History; // rows of the dollar's history added
        const char* Date;    // the line that has no usable rate
    };
    const TCase cases[] = {
        {"a rate of 0 entered", "(2, '2026-07-01', 0)", "2026-07-05"},
        {"before the first rate", nullptr, "2024-06-01"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.History != nullptr)
            Exec(std::string("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values ") + c.History);
        Exec("delete from \"VouItems\" where \"ItmMaster\" = " + VouID(10));
        Exec("delete from \"Vouchers\" where \"VouID\" = " + VouID(10));
        Exec("delete from \"Journals\" where \"JurID\" = " + JurID(99));
        Voucher(10, 99, c.Date, {{11, "5", "0"}, {20, "0", "5"}});
        SubAccount(10, 1, 52);
        auto report = rtl::New<TrepSbaAccBalances>(prmClasses::MakeParams({"ReportCur"}, {TValue::From(Integer(2))}));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"SbaName", "ReportCurDebit"});
        std::string message;
        try {
            runner.Run();
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, rtl::Format(prmLangs::_("accounts->msgNoReportCurRate"), {"دولار", c.Date}));
        EXPECT_TRUE(kvtest::TReportRunner::Read(*report).Rows.empty()) << "no line is left out unseen";
    }
}

} // namespace
