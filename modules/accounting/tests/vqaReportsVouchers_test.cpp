// The voucher-line reports on the firm of the statement tests (64-bit
// voucher and journal ids, two currencies with a rate history): the lines
// with the report currency's rates, the row data and the per-currency
// totals; the account statement's blocks and running balance; the voucher
// print's blocks, automatic lines left out, a restricted user kept from
// vouchers he may not wholly see, and a print rendered to PDF.
#include "modules/accounting/reports/vqaReportsVouchers.h"

#include "modules/accounting/tests/vqaEntireFirm.h"
#include "modules/accounting/tests/vqaTestFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Adds a rate history to the firm and takes the reference off voucher 1. The expected amounts in
// the tests depend on the base fixture's vouchers V1 to V6, so a voucher added in SetUp would
// change the running balances and totals below.
class vqaReportsVouchersTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        // A rate holds from its date until the next one of the same currency: the dollar is 3.7
        // through 2025 and 3.8 from 2026-01-01. The first two lines of account 11 therefore use
        // 3.7 and the later five 3.8.
        Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (1, '2025-01-01', 1), "
             "(2, '2025-01-01', 3.7), (2, '2026-01-01', 3.8)");
        Exec("update \"Vouchers\" set \"VouRefID\" = 0 where \"VouID\" = " + VouID(1));
    }

    // "<voucher number>:<line> <cells...>" per row of the sections.
    static std::vector<std::string> Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vSections,
                                         const std::vector<std::string>& vCells) {
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : vDump.Of(vSections)) {
            // A header row starts with "H" and a detail row with its first cell, giving texts such
            // as "H 9000000004" and "11 50 0". Cells a row does not have are passed over, so one
            // list of names serves both sections.
            std::string text = row->Section == "HeaderDetail" ? "H" : "";
            for (const std::string& cell : vCells)
                if (row->FindCell(cell) != nullptr) text += (text.empty() ? "" : " ") + row->Cell(cell);
            rows.push_back(text);
        }
        return rows;
    }
};

TEST_F(vqaReportsVouchersTest, LinesCarryTheReportCurrencysRatesAndTheirRowData) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        const char* Name;
        Integer ReportCur;
        std::vector<std::string> Rates; // per line: ReportCurEqu ReportCurRate
    };
    // The account's lines by date, voucher and number: V1, V2 (dollars),
    // V3 twice, V4, V5, V6.
    const TCase cases[] = {
        {"base currency", 0, {"1 1", "1 1", "1 1", "1 1", "1 1", "1 1", "1 1"}},
        {"in dollars",
         2,
         {"3.7 0.27027027027027", "3.7 1", "3.8 0.263157894736842", "3.8 0.263157894736842", "3.8 0.263157894736842",
          "3.8 0.263157894736842", "3.8 0.263157894736842"}},
    };
    // With no report currency both figures are 1 on each line, the dollar line included. In
    // dollars, the first figure is the dollar's rate on the line's day and the second converts the
    // line: 1 / 3.7 = 0.27027027027027 for a pound line, but 1 for V2, which is already in
    // dollars.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto report = rtl::New<TrepVouItems>(prmClasses::MakeParams(
            {"Account", "ReportCur", "BreakDetails"},
            {TValue::From(Integer(11)), TValue::From(c.ReportCur), TValue::From(c.ReportCur != 0)}));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"VouID", "ReportCurEqu", "ReportCurRate"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rates;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            rates.push_back(row->Cell("ReportCurEqu") + " " + row->Cell("ReportCurRate"));
        EXPECT_EQ(rates, c.Rates);
        const std::vector<const kvtest::TReportDumpRow*> lines = dump.Of({"Detail"});
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0]->Cell("VouID"), VouID(1));
        // The id is above 2147483647, the largest 32-bit signed value, so this fails if the row id
        // is narrowed anywhere on the way.
        EXPECT_EQ(lines[0]->ID, 9000000001) << "the row is the voucher, 64-bit";
        EXPECT_EQ(lines[0]->Data("Journal"), JurID(10));
        EXPECT_EQ(lines[0]->Data("RefID"), "") << "a voucher of no reference gives none";
        EXPECT_EQ(lines[1]->Data("RefID"), "502");
        EXPECT_EQ(lines[1]->Data("RefMun"), "30");
        EXPECT_EQ(lines[2]->Data("Number"), "1");
        EXPECT_EQ(lines[3]->Data("Number"), "2");
        // The flag follows the BreakDetails parameter, which the cases switch on together with a
        // report currency. Either spelling of true is accepted.
        for (const kvtest::TReportDumpRow* row : lines)
            EXPECT_EQ(row->Data("Breaker") == "true" || row->Data("Breaker") == "True", c.ReportCur != 0);
    }
}

TEST_F(vqaReportsVouchersTest, RatesOfTheLinesCurrencyAndTheCurrencyDetails) {
    ASSERT_NE(LogIn(), nullptr);
    auto report = rtl::New<TrepVouItems>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(11))}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"VouID", "ItmCur", "CrbEqu", "CrbDiff", "CrbLocalDiff", "ItmCurCredit"});
    runner.Show("CurrencyDetails", {"CurName", "CurDebit", "CurCredit", "CurLocalDebit", "CurLocalCredit", "CurCost"});
    const kvtest::TReportDump dump = runner.Run();
    const std::vector<const kvtest::TReportDumpRow*> lines = dump.Of({"Detail"});
    ASSERT_EQ(lines.size(), 7u);
    // 100 dollars booked at 3.75 on a day whose history rate is 3.7.
    EXPECT_EQ(lines[1]->Cell("ItmCur"), "USD – دولار");
    // The cell shows code and name but carries the currency's id as its data.
    EXPECT_EQ(lines[1]->FindCell("ItmCur")->Data, 2);
    EXPECT_EQ(lines[1]->Cell("CrbEqu"), "3.7");
    // At the history rate the 100 dollars are worth 370, against 375 booked. The local difference
    // is 370 - 375 = -5, and in dollars -5 / 3.7 = -1.3514, rounded to four decimals.
    EXPECT_EQ(lines[1]->Cell("CrbDiff"), "-1.3514");
    EXPECT_EQ(lines[1]->Cell("CrbLocalDiff"), "-5");
    EXPECT_EQ(lines[0]->Cell("CrbDiff"), "0");
    // The pound debits are 1000 + 120 + 80 + 50 + 10 = 1260 and its one credit is 30. The dollar's
    // cost is the booked 375 / 100 = 3.75, not a rate of the history.
    const std::vector<std::string> expected = {"ليرة 1260 30 1260 30 1", "دولار 0 100 0 375 3.75"};
    std::vector<std::string> currencies;
    for (const kvtest::TReportDumpRow* row : dump.Of({"CurrencyDetails"}))
        currencies.push_back(row->Cell("CurName") + " " + row->Cell("CurDebit") + " " + row->Cell("CurCredit") + " " +
                             row->Cell("CurLocalDebit") + " " + row->Cell("CurLocalCredit") + " " +
                             row->Cell("CurCost"));
    EXPECT_EQ(currencies, expected);
}

TEST_F(vqaReportsVouchersTest, TheAccountStatementPrintsABlockPerAccountWithTheRunningBalance) {
    ASSERT_NE(LogIn(), nullptr);
    // Gives account 12 its only line, so the statement has a block of one row between two longer
    // ones.
    Voucher(7, 90, "2026-07-01", {{12, "5", "0"}, {20, "0", "5"}});
    auto report = rtl::New<TrepAccVouItems>(prmClasses::MakeParams());
    kvtest::TReportRunner runner(*report);
    runner.Show("HeaderDetail", {"AccCode"});
    runner.Show("Detail", {"VouID", "ItmAccBalance"});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> rows;
    // The ids have ten digits, so substr(8) keeps the last two: 9000000007 becomes "07". Account
    // 11 ends at 855, the 5 of account 12 makes 860, and the lines of account 2 bring it down to
    // 0, because the vouchers balance.
    for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"}))
        rows.push_back(row->Section == "HeaderDetail"
                           ? "H " + row->Cell("AccCode")
                           : row->Cell("VouID").substr(8) + " " + row->Cell("ItmAccBalance"));
    // The balance runs on from one account into the next; the single line
    // of account 12 is a block of one row.
    const std::vector<std::string> expected = {"H 11",   "01 1000", "02 625", "03 745", "03 825", "04 875",
                                               "05 845", "06 855",  "H 12",   "07 860", "H 2",    "01 -140",
                                               "02 235", "03 35",   "04 -15", "05 15",  "06 5",   "07 0"};
    EXPECT_EQ(rows, expected);
}

TEST_F(vqaReportsVouchersTest, ThePrintGivesABlockPerVoucherWithoutItsAutomaticLines) {
    ASSERT_NE(LogIn(), nullptr);
    // Stored with no amounts, the line leaves voucher 4 balanced. If the print let it through, the
    // block would gain a third row, "12 0 0".
    Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
         "\"ItmIsAuto\") values (" +
         VouID(4) + ", 3, 30, 12, " + JurID(60) + ", '2026-04-01', 1, 1, 0, 0, 0, 0, true)");
    struct TCase {
        const char* Range;
        std::vector<std::string> Rows;
    };
    const TCase cases[] = {
        {"9000000004-9000000005", {"H 9000000004", "11 50 0", "2 0 50", "H 9000000005", "11 0 30", "2 30 0"}},
        {"9000000099", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Range);
        auto report = rtl::New<TrepVouPrint>(prmClasses::MakeParams({"VouID"}, {TValue::From(std::string(c.Range))}));
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"VouID"});
        runner.Show("Detail", {"AccCode", "ItmDebit", "ItmCredit"});
        const kvtest::TReportDump dump = runner.Run();
        EXPECT_EQ(Rows(dump, {"HeaderDetail", "Detail"}, {"VouID", "AccCode", "ItmDebit", "ItmCredit"}), c.Rows);
        // A range without vouchers gives no header either, so there are no rows to index below.
        if (c.Rows.empty()) continue;
        const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"HeaderDetail", "Detail"});
        EXPECT_EQ(rows[0]->ID, 9000000004);
        EXPECT_EQ(rows[0]->Data("Journal"), JurID(60));
        // The header gives 0 as its line number, while rows[2], the voucher's second line, gives
        // 2.
        EXPECT_EQ(rows[0]->Data("Number"), "0");
        EXPECT_EQ(rows[2]->ID, 9000000004) << "a line opens its voucher";
        EXPECT_EQ(rows[2]->Data("Number"), "2");
    }
}

TEST_F(vqaReportsVouchersTest, ARestrictedUserPrintsOnlyTheVouchersHeMaySeeWhole) {
    // V8 keeps to the clerk's department; every other voucher has a line on
    // the cash account of another department.
    Voucher(8, 95, "2026-08-01", {{11, "7", "0"}, {12, "0", "7"}});
    // Both logins print the same range, so any difference comes from the user. Number 7 lies
    // within the range but is not stored in this test, which leaves seven vouchers.
    const auto printed = [this] {
        auto report = rtl::New<TrepVouPrint>(
            prmClasses::MakeParams({"VouID"}, {TValue::From(std::string("9000000001-9000000008"))}));
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"VouID"});
        runner.Show("Detail", {"AccCode"});
        return Rows(runner.Run(), {"HeaderDetail", "Detail"}, {"VouID", "AccCode"});
    };
    ASSERT_NE(LogInClerk(), nullptr);
    EXPECT_EQ(printed(), (std::vector<std::string>{"H 9000000008", "11", "12"}));
    // The clerk's session has to leave the core's list before the administrator logs in, or two
    // sessions would stand in it.
    prmEngines::Core()->Sessions()->Clear();
    ASSERT_NE(LogIn(), nullptr);
    const std::vector<std::string> all = printed();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& r) { return r.rfind("H ", 0) == 0; }), 7)
        << "V1 to V6 and V8";
}

TEST_F(vqaReportsVouchersTest, AVoucherPrintRendersToAOnePagePdf) {
    // Read left to right, as with no language store loaded: a store an
    // earlier test of the process left with Arabic current turns the page.
    vqatest::FinalizeLanguagesKeepingEnums();
    ASSERT_NE(LogIn(), nullptr);
    const kvtest::TempDir dir;
    const std::string file = (std::filesystem::path(dir.Path()) / "voucher.pdf").string();
    auto report = rtl::New<TrepVouPrint>(prmClasses::MakeParams(
        {"VouID", "Viewer", "PDFExportFileName"},
        {TValue::From(VouID(2)), TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file)}));
    kvtest::TReportRunner runner(*report);
    runner.Show("HeaderDetail", {"VouID", "VouNote"});
    runner.Show("Detail", {"AccCode", "ItmDebit", "ItmCredit"});
    // The amounts with four decimals, as a user's design sets them.
    for (TkvrDesignCell* cell = report->Detail()->DesignRows()->First()->First(); cell != nullptr; cell = cell->Next())
        if (cell->Layout()->Name() != "AccCode") {
            // The loop visits the cells of the first design row and gives all but the account code
            // four decimals, so 375 must print as 375.0000. The format has to be set before Show,
            // which renders the file.
            static_cast<TpmrDesignCell*>(cell)->SetCurrencyFormat(cfCustom);
            static_cast<TpmrDesignCell*>(cell)->SetCurrencyFormatStr("0.0000");
        }
    ASSERT_TRUE(report->Show());
    ASSERT_TRUE(std::filesystem::exists(file));
    int status = 0;
    std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
    ASSERT_EQ(status, 0);
    // The tool ends each page with a form feed, so counting them counts the pages; pdfinfo then
    // confirms the number from the file itself.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
    const std::string info = kvtest::RunTool({"pdfinfo", file}, status);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    // The lines as words, without the direction marks of the right-to-left page.
    for (const char* mark : {"\u202A", "\u202B", "\u202C"})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.erase(at, 3);
    // The layout mode pads the columns with blanks, so each line is split into words and joined
    // again with single ones. Lines without words are dropped, and a form feed counts as white
    // space.
    std::vector<std::string> lines;
    std::string line;
    for (std::istringstream stream(text); std::getline(stream, line);) {
        std::istringstream words(line);
        std::string word;
        std::string joined;
        while (words >> word)
            joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty()) lines.push_back(joined);
    }
    ASSERT_EQ(lines.size(), 3u) << text;
    // The header line goes on with the voucher's note, so only its first ten characters, the id,
    // are compared.
    EXPECT_EQ(lines[0].substr(0, 10), VouID(2));
    EXPECT_EQ(lines[1], "11 0.0000 375.0000");
    EXPECT_EQ(lines[2], "2 375.0000 0.0000");
}

} // namespace
