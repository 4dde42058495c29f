// The account ledger through the headless report runner on a firm database:
// the accounts with rows in tree order, the opening row and the rows without
// a single cross account under the pseudo-account, the running balance, the
// summary per cross account or per its parent, and an accounts list.
#include "modules/accounting/reports/vqaReportsLedger.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using LedgerReportLines = std::vector<std::string>;

// Accounts (code): 10 book "الصناديق" (1) with 20 (11) and 21 (12); 11 the
// customer (2); 30 (31), 31 (32); 40 (4) without lines. Vouchers:
//   2024-02-01  11 debit 1000, 20 credit 1000
//   2024-03-10  11 debit 100, 20 credit 100
//   2024-03-11  11 debit 300, 30 credit 100, 31 credit 200
//   2024-03-12  21 debit 40, 11 credit 40
class TvqaLedgerReportTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
             "'{\"Options\": {}}')");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(10, 'الصناديق', '1', true, null), (20, 'الصندوق الرئيسي', '11', false, 10), "
             "(21, 'صندوق الفرع', '12', false, 10), "
             "(11, 'شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة', '2', false, 0), "
             "(30, 'مبيعات المواد', '31', false, 0), (31, 'مبيعات الخدمات', '32', false, 0), "
             "(40, 'حساب بلا حركة', '4', false, 0)");
        Voucher(1, "2024-02-01", {{11, "1000", "0"}, {20, "0", "1000"}});
        Voucher(2, "2024-03-10", {{11, "100", "0"}, {20, "0", "100"}});
        Voucher(3, "2024-03-11", {{11, "300", "0"}, {30, "0", "100"}, {31, "0", "200"}});
        Voucher(4, "2024-03-12", {{21, "40", "0"}, {11, "0", "40"}});
        ASSERT_NE(LogIn(), nullptr);
    }

    struct TReportLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
    };
    // Voucher 9200000000 + vNumber (journal 7200000000 + vNumber), base currency, one face.
    void Voucher(Integer vNumber, const std::string& vDate, const std::vector<TReportLine>& vLines) {
        const std::string id = std::to_string(9200000000LL + vNumber);
        const std::string journal = std::to_string(7200000000LL + vNumber);
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
             "values (" +
             journal + ", 30, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\") values (" +
             id + ", " + journal + ", 30, '" + vDate + "', 'سند')");
        Integer number = 0;
        // The lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (const TReportLine& line : vLines) {
            ++number;
            values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(number) + ", 30, " +
                      std::to_string(line.Account) + ", " + journal + ", '" + vDate + "', 1, 1, " + line.Debit + ", " +
                      line.Credit + ", " + line.Debit + ", " + line.Credit + ", 0, false)";
        }
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
             "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
             "\"ItmDebit\", \"ItmCredit\", \"ItmFace\", \"ItmIsAuto\") values " +
             values);
    }

    // "H <code>", "V <cross code> <debit> <credit> = <running balance>", "S <code> <debit> <credit> <balance>".
    LedgerReportLines Run(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepAccLedger>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("AccountsHeader", {"AccCode"});
        runner.Show("ItmDetails", {"AccCode", "AccName", "VouID", "ItmDebit", "ItmCredit", "SumBalance"});
        runner.Show("AccSummary", {"AccCode", "SaccDebit", "SaccCredit", "SaccBalance"});
        LedgerReportLines lines;
        for (const kvtest::TReportDumpRow& row : runner.Run().Rows) {
            if (row.Section == "AccountsHeader")
                lines.push_back("H " + row.Cell("AccCode"));
            else if (row.Section == "ItmDetails")
                lines.push_back("V " + row.Cell("AccCode") + " " + row.Cell("ItmDebit") + " " +
                                row.Cell("ItmCredit") + " = " + row.Cell("SumBalance"));
            else if (row.Section == "AccSummary")
                lines.push_back("S " + row.Cell("AccCode") + " " + row.Cell("SaccDebit") + " " +
                                row.Cell("SaccCredit") + " " + row.Cell("SaccBalance"));
            if (row.Section == "ItmDetails" && row.Cell("AccCode").empty()) Pseudo = row.Cell("AccName");
        }
        return lines;
    }

    std::string Pseudo;
};

TEST_F(TvqaLedgerReportTest, AccountsWithRowsRunWithOpeningRowsAndASummaryPerCrossAccount) {
    const LedgerReportLines lines =
        Run({"FromDate", "PriorBalance"}, {TValue::From(rtl::EncodeDate(2024, 3, 1)), TValue::From(true)});
    // The book and the account without lines are left out; 40 has no lines.
    const LedgerReportLines expected = {
        "H 11", "V  0 1000 = -1000", "V 2 0 100 = -1100", "S  0 1000 -1000", "S 2 0 100 -100",
        "H 12", "V 2 40 0 = 40", "S 2 40 0 40",
        "H 2", "V  1000 0 = 1000", "V 11 100 0 = 1100", "V  300 0 = 1400", "V 12 0 40 = 1360",
        "S  1300 0 1300", "S 11 100 0 100", "S 12 0 40 -40",
        "H 31", "V 2 0 100 = -100", "S 2 0 100 -100",
        "H 32", "V 2 0 200 = -200", "S 2 0 200 -200",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Pseudo, prmLangs::_("المذكورين"));
    EXPECT_FALSE(Pseudo.empty());
}

TEST_F(TvqaLedgerReportTest, TheSummaryByParentGivesOneRowPerParentOfTheCrossAccounts) {
    const LedgerReportLines lines = Run({"Account", "UseSummaryAccParent"}, {TValue::From(11), TValue::From(true)});
    // Without an opening row; 20 and 21 are summarised under their book 10.
    const LedgerReportLines expected = {
        "H 2", "V 11 1000 0 = 1000", "V 11 100 0 = 1100", "V  300 0 = 1400", "V 12 0 40 = 1360",
        "S  300 0 300", "S 1 1100 40 1060",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(TvqaLedgerReportTest, AnAccountsListLimitsTheHeaders) {
    const LedgerReportLines lines = Run({"Account"}, {TValue::From(21)});
    EXPECT_EQ(lines, (LedgerReportLines{"H 12", "V 2 40 0 = 40", "S 2 40 0 40"}));
}

} // namespace
