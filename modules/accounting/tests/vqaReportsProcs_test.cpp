// The account processes on a firm database with vouchers over two years: the
// report's matched and unmatched processes with the book balance as it stood
// at each, the last process per account, a restricted user kept to his
// departments whatever the parameters say, and the processes merged into the
// statement of account between its vouchers.
#include "modules/accounting/reports/vqaReportsProcs.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the account-process report and the statement of account on the base fixture's database and
// compares the printed rows as short text lines. The first two tests go through Processes, which
// builds the report from parameter names and values, runs it and flattens its Detail rows; the
// last two register TvqaAccProcsProvider and read the statement's sections instead. The provider
// list outlives a test, so SetUp copies and empties it and TearDown puts it back. Each test logs a
// user in before running a report and stops if that fails.
class vqaReportsProcsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        FSaved = vqaReports::AccEntireProviders();
        // Emptied so that a test meets no provider but the one it registers; the later look at
        // Providers()->Items(0) relies on this.
        vqaReports::AccEntireProviders().Clear();
    }
    void TearDown() override {
        // googletest calls TearDown even after a failed ASSERT in the test body, so a provider
        // registered there cannot reach the next test.
        vqaReports::AccEntireProviders() = FSaved;
        TEntireFirmTest::TearDown();
    }

    // "<process> <account id> <stated> <book debit> <book credit> <book balance>[ tinted]" per row.
    static std::vector<std::string> Processes(const std::vector<std::string>& vNames,
                                              const std::vector<TValue>& vValues) {
        // The two vectors run in parallel: the value at index i belongs to the name at index i.
        auto report = rtl::New<TrepAccProcs>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AcpsID", "AcpsAccount", "AcpsBalance", "AccDebit", "AccCredit", "AccBalance"});
        // Of() returns pointers to rows, so the dump stays in a named local for as long as the
        // loop reads them.
        const kvtest::TReportDump dump = runner.Run();
        // The expected tint is computed with the same colour function and turned into decimal
        // text, because a row's Data is compared as text.
        const std::string tint = std::to_string(prmGraphics::LightenColor(TColor(255), 240));
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            // Process ids have ten digits, so dropping the first eight leaves the short number:
            // 7000000030 becomes "30". An id text under eight characters would make substr throw.
            std::string text = row->Cell("AcpsID").substr(8) + " " +
                               std::to_string(row->FindCell("AcpsAccount")->Data) + " " + row->Cell("AcpsBalance") +
                               " " + row->Cell("AccDebit") + " " + row->Cell("AccCredit") + " " +
                               row->Cell("AccBalance");
            if (row->Data("Color") == tint) text += " tinted";
            rows.push_back(text);
        }
        return rows;
    }

    TAccEntireProviders FSaved;
};

TEST_F(vqaReportsProcsTest, MatchedAndUnmatchedProcessesAsAsked) {
    ASSERT_NE(LogIn(), nullptr);
    // P3 (2026-04-01, id 55) counts V5 of its day (journal 50), not V4 (60).
    const std::string p1 = "30 11 625 1000 375 625";
    // A row is tinted when the stated balance differs from the book balance, which is debit less
    // credit: 600 is stated here against 1000 - 375 = 625. The process before it states 625 and
    // stays plain.
    const std::string p2 = "35 11 600 1000 375 625 tinted";
    const std::string p3 = "55 11 795 1200 405 795";
    const std::string p4 = "70 11 -100 1250 405 845 tinted";
    const std::string p5 = "36 12 0 0 0 0";
    const std::string p6 = "37 20 0 375 1000 -625 tinted";
    struct TCase {
        bool Matched, NotMatched, Last;
        std::vector<std::string> Rows;
    };
    // With both flags off nothing is listed. The last flag keeps one process per account: of 30,
    // 35, 55 and 70 on account 11 only 70 stays. Rows go by account first, which is why 36 of
    // account 12 follows 70.
    const TCase cases[] = {
        {false, false, false, {}},          {true, false, false, {p1, p3, p5}},
        {false, true, false, {p2, p4, p6}}, {true, true, false, {p1, p2, p3, p4, p5, p6}},
        {true, true, true, {p4, p5, p6}},
    };
    // The account's name from the report's cache, its id the cell's data.
    auto named = rtl::New<TrepAccProcs>(
        prmClasses::MakeParams({"ShowMatched", "Account"}, {TValue::From(true), TValue::From(Integer(11))}));
    kvtest::TReportRunner runner(*named);
    runner.Show("Detail", {"AcpsAccount", "AcpsDate", "AcpsNote", "AcpsDoc"});
    const kvtest::TReportDump dump = runner.Run();
    // Account 11 has two matched processes, 30 and 55. The check is an ASSERT because the next
    // line indexes the result.
    ASSERT_EQ(dump.Of({"Detail"}).size(), 2u);
    const kvtest::TReportDumpRow& first = *dump.Of({"Detail"})[0];
    EXPECT_EQ(first.Cell("AcpsAccount"), "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة");
    EXPECT_EQ(first.FindCell("AcpsAccount")->Data, 11);
    EXPECT_EQ(first.Cell("AcpsNote"), "مطابقة نهاية العام");
    EXPECT_EQ(first.Cell("AcpsDoc"), "م-30");
    // 7000000030 is above 4294967295, the largest unsigned 32-bit number, so an id narrowed on the
    // way would fail here.
    EXPECT_EQ(first.ID, 7000000030) << "the row is the process, 64-bit";
    for (const TCase& c : cases) {
        // Prints the three flags as digits, so "110" in a failure means matched and unmatched
        // without the last-process limit.
        SCOPED_TRACE(std::to_string(c.Matched) + std::to_string(c.NotMatched) + std::to_string(c.Last));
        EXPECT_EQ(Processes({"ShowMatched", "ShowNotMatched", "ShowLastProc"},
                            {TValue::From(c.Matched), TValue::From(c.NotMatched), TValue::From(c.Last)}),
                  c.Rows);
    }
}

TEST_F(vqaReportsProcsTest, ARestrictedUserSeesOnlyHisDepartmentsWhateverTheParametersSay) {
    ASSERT_NE(LogInClerk(), nullptr);
    // The full list less process 37, which belongs to account 20; accounts 11 and 12 remain
    // visible to the clerk.
    const std::vector<std::string> shown = {"30 11 625 1000 375 625", "35 11 600 1000 375 625 tinted",
                                            "55 11 795 1200 405 795", "70 11 -100 1250 405 845 tinted",
                                            "36 12 0 0 0 0"};
    EXPECT_EQ(Processes({"ShowMatched", "ShowNotMatched"}, {TValue::From(true), TValue::From(true)}), shown);
    // Neither the parameters nor a drill-down lift the limit.
    EXPECT_EQ(Processes({"ShowMatched", "ShowNotMatched", "IgnoreDepartments", "IgnoreLevels"},
                        {TValue::From(true), TValue::From(true), TValue::From(true), TValue::From(true)}),
              shown);
    // Asking for account 20 by its id gives an empty report, not an error.
    EXPECT_EQ(Processes({"ShowMatched", "ShowNotMatched", "Account", "IgnoreDepartments"},
                        {TValue::From(true), TValue::From(true), TValue::From(Integer(20)), TValue::From(true)}),
              std::vector<std::string>{});
}

TEST_F(vqaReportsProcsTest, TheStatementPrintsProcessesBetweenItsVouchersInDateAndIdOrder) {
    ASSERT_NE(LogIn(), nullptr);
    // Registered before the report is created, so that the report finds the provider in the list.
    vqaReports::RegisterAccEntireProvider<TvqaAccProcsProvider>();
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(10))}));
    kvtest::TReportRunner runner(*report);
    runner.Show("AccountsHeader", {"AccCode"});
    runner.Show("ItmDetails", {"VouID", "Balance"});
    runner.Show("TvqaAccProcsProvider", {"AcpsID", "AcpsDate", "AcpsBalance", "AcpsDoc"});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> lines;
    // Walks all rows in printed order instead of asking for one section at a time, since the
    // interleaving of vouchers and processes is what is tested.
    for (const kvtest::TReportDumpRow& row : dump.Rows) {
        if (row.Section == "AccountsHeader") lines.push_back("H " + row.Cell("AccCode"));
        if (row.Section == "ItmDetails")
            lines.push_back("V " + row.Cell("VouID").substr(8) + " = " + row.Cell("Balance"));
        // The row's ID is the account here, hence "#11", whereas in the process report it is the
        // process itself.
        if (row.Section == "TvqaAccProcsProvider")
            lines.push_back("P " + row.Cell("AcpsID").substr(8) + " " + row.Cell("AcpsBalance") + " " +
                            row.Cell("AcpsDoc") + " #" + std::to_string(row.ID));
    }
    // P1 and P2 fall between V2 and V3; P3 (id 55) after V5 (journal 50),
    // before V4 (60); P4 (id 70) before V6 (80) of its day.
    const std::vector<std::string> expected = {
        "H 11",       "V 01 = 1000",    "V 02 = 625",        "P 30 625 م-30 #11", "P 35 600 م-35 #11",  "V 03 = 745",
        "V 03 = 825", "V 05 = 795",     "P 55 795 م-55 #11", "V 04 = 845",        "P 70 -100 م-70 #11", "V 06 = 855",
        "H 12",       "P 36 0 م-36 #12"};
    // Processes leave the running balance alone: after "P 35 600" it goes on from 625 to 745 and
    // 825, the two lines of voucher 03. Account 12 has no voucher lines and still prints its
    // process.
    EXPECT_EQ(lines, expected);
    auto* section = dynamic_cast<TpmrSection*>(report->Providers()->Items(0)->Section());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Chain(), "ManageAccProcs");
}

TEST_F(vqaReportsProcsTest, TheStatementsPeriodAndLastProcessLimitTheProcesses) {
    ASSERT_NE(LogIn(), nullptr);
    vqaReports::RegisterAccEntireProvider<TvqaAccProcsProvider>();
    struct TCase {
        std::vector<std::string> Names;
        std::vector<TValue> Values;
        std::vector<std::string> Processes;
    };
    // The period drops 30, which lies before 2026, and 70, which lies after May. Counting from the
    // last process still prints that process itself, so 70 remains.
    const TCase cases[] = {
        {{"Account", "FromDate", "ToDate"},
         {TValue::From(Integer(11)), TValue::From(rtl::EncodeDate(2026, 1, 1)),
          TValue::From(rtl::EncodeDate(2026, 5, 31))},
         {"35", "55"}},
        {{"Account", "FromLastProc"}, {TValue::From(Integer(11)), TValue::From(true)}, {"70"}},
    };
    for (const TCase& c : cases) {
        auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams(c.Names, c.Values));
        kvtest::TReportRunner runner(*report);
        runner.Show("TvqaAccProcsProvider", {"AcpsID"});
        std::vector<std::string> ids;
        const kvtest::TReportDump dump = runner.Run();
        for (const kvtest::TReportDumpRow* row : dump.Of({"TvqaAccProcsProvider"}))
            ids.push_back(row->Cell("AcpsID").substr(8));
        EXPECT_EQ(ids, c.Processes);
    }
}

} // namespace
