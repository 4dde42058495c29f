// The statement reports on the test PostgreSQL: which columns show header
// and zero lines, when comparison values are computed, the statement and
// comparison dates, the header rows of stored, empty, per-branch and
// per-period designs, and the balance sheet printed to PDF.
#include "modules/accounting/statements/vqaSheetReports.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// A report that keeps what its run computed for the test to look at.
template <class TReport> class TshrKept : public TReport {
public:
    using TReport::TReport;
    // Names keep their leading spaces, the indent of the line's level, so a test looks for "    11
    // – الصندوق=749.5" with four spaces in front.
    std::vector<std::string> AltValues;   // "<name>=<alt value>" of every line
    std::vector<std::string> Calendar;    // "<name>=<day>/<month>/<year>" of every line
    // Filled in the order of the nested loops in Finish, column by column and line by line. A test
    // may pair entry i with detail row i when the columns print one under another, after checking
    // that both counts agree.
    std::vector<TSheetValueStyle> Styles; // of every line, in column order
    Integer Columns = -1;

protected:
    // Takes copies of the texts and styles before the base class finishes, so the tests can read
    // them after the run without holding pointers into the sheet data.
    void Finish() override {
        // The base is a template parameter, so SheetData is found only through "this->". Without
        // sheet data the vectors stay empty, which is why the tests assert that they are filled
        // before looping over them.
        if (TSheetData* data = this->SheetData()) {
            Columns = data->Count();
            for (Integer c = 0; c < data->Count(); ++c)
                for (const auto& line : *data->Items(c)) {
                    AltValues.push_back(line->Name + "=" + rtl::CurrToStr(line->AltValue.GetValue()));
                    Calendar.push_back(line->Name + "=" + rtl::CurrToStr(line->Data.Day) + "/" +
                                       rtl::CurrToStr(line->Data.Month) + "/" + rtl::CurrToStr(line->Data.Year));
                    Styles.push_back(line->Style);
                }
        }
        TReport::Finish();
    }
};

// Sets up one small ledger for all the tests. Its cash stands at 1000 after January, 749.5 after
// February and 824.5 after 15 March; the bank holds 250.5 from 29 February; the capital is 1000
// and then 1075. The expected figures below are sums of these vouchers, so changing an amount,
// date or branch here changes them too.
class vqaSheetReportsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        // Has to come first: it makes the firm database and opens the Admin connection that Exec
        // writes through.
        TAccSessionTest::SetUp();
        vqaSheetClasses::RegisterSheetItems();
        // Frees id 1 for the insert below and leaves a single currency. The voucher lines name
        // currency 1 at a rate of 1, so their currency amounts and book amounts are the same
        // number.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1)");
        // Muniment 30 is the one the journals, vouchers and voucher lines written by Voucher refer
        // to, so it must exist before the first of them.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
             "'{\"Options\": {}}')");
        // The ids leave 202 unused; the branch test checks that no header H202 appears between 201
        // and 203.
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (201, 'فرع الرياض'), (203, 'فرع الدمام')");
        // Accounts 10 and 20 are the book accounts that head the two sides. The vouchers post to
        // their children 11, 12 and 21, and the parents' figures are the sums of those.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") "
             "values (10, 'الأصول', '1', true, null), (11, 'الصندوق', '11', false, 10), "
             "(12, 'المصرف', '12', false, 10), (20, 'الخصوم', '2', true, null), (21, 'رأس المال', '21', false, 20)");
        // V1 in Riyadh, V2 in Dammam, V3 without a branch.
        Voucher(1, "2024-01-31", "201", 11, 21, "1000");
        // Moves money from the cash to the bank, both under account 10, so it changes two account
        // lines but leaves the assets' total at 1000.
        Voucher(2, "2024-02-29", "203", 12, 11, "250.5");
        // The text "null" goes into the SQL unquoted and becomes a NULL branch. This voucher
        // therefore counts in the all-branches figures (1075) and in no single branch's (1000 for
        // 201).
        Voucher(3, "2024-03-15", "null", 11, 21, "75");
    }

    // Writes one voucher as a journal row, a voucher row and two lines, in that order because each
    // row names the ids of those before it. vBranch and vAmount are pasted in as SQL text, so a
    // branch is a number or null and an amount uses a dot.
    void Voucher(Integer vNumber, const std::string& vDate, const std::string& vBranch, Integer vDebit, Integer vCredit,
                 const std::string& vAmount) {
        // Voucher 1 becomes id 9300000001 with journal 7300000001. The two ranges stay apart and
        // exceed 32 bits, hence the LL. vNumber must be new within a test, or the ids collide: the
        // fixture takes 1 to 3.
        const std::string id = std::to_string(9300000000LL + vNumber);
        const std::string journal = std::to_string(7300000000LL + vNumber);
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
             "values (" +
             journal + ", 30, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Exec(
            "insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\") values (" +
            id + ", " + journal + ", 30, '" + vDate + "', 'قيد')");
        const Integer accounts[] = {vDebit, vCredit};
        // The lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (Integer n = 0; n < 2; ++n) {
            const std::string debit = n == 0 ? vAmount : "0";
            const std::string credit = n == 1 ? vAmount : "0";
            // The debit and credit pair is written twice, first for the currency columns and then
            // for the book columns, which are equal at the rate of 1.
            values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(n) + ", 30, " +
                      std::to_string(accounts[n]) + ", " + journal + ", '" + vDate + "', " + vBranch + ", 1, 1, " +
                      debit + ", " + credit + ", " + debit + ", " + credit + ", false)";
        }
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
             "\"ItmJournal\", \"ItmDate\", \"ItmBranch\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", "
             "\"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") values " +
             values);
    }

    // Stores the design and answers its AcshID.
    Integer Store(TSheetItem& vSheet) {
        SheetsEngine().PostSheet(&vSheet);
        // Takes the highest id as that of the design just posted. That holds while ids rise and
        // nothing else stores a design in between, so a test storing two designs must take each id
        // right after its own Store.
        return static_cast<Integer>(std::stoll(Sql("select max(\"AcshID\") from \"AccSheets\"")));
    }

    static TDateTime Day(Word vYear, Word vMonth, Word vDay) { return rtl::EncodeDate(vYear, vMonth, vDay); }

    static std::shared_ptr<IMiscParams> Params(Integer vSheet,
                                               const std::vector<std::pair<std::string, TValue>>& vMore = {}) {
        // Makes a new parameter object on every call, so two reports built from the same arguments
        // do not share one. Sheet 0 stands for no stored design.
        auto params = prmClasses::MakeParams();
        params->GetParam("Sheet")->SetAsInteger(vSheet);
        for (const auto& [name, value] : vMore)
            params->GetParam(name)->LoadValue(value);
        return params;
    }

    // "H<id>: <header cells>" and "  <detail cells>" lines of a run.
    static std::string Run(TpmrDesignReport& vReport, const std::vector<std::string>& vHeader,
                           const std::vector<std::string>& vDetail) {
        kvtest::TReportRunner runner(vReport);
        // An empty list leaves the section as the report has it, and a test that passes {} checks
        // the detail rows or the report's own state instead.
        if (!vHeader.empty()) runner.Show("HeaderDetail", vHeader);
        if (!vDetail.empty()) runner.Show("Detail", vDetail);
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"})) {
            // A detail row starts with one space and every cell adds another before its text, so
            // detail rows begin with two spaces and header rows with H. An empty cell still leaves
            // its space: a value of 0 followed by two empty cells reads "  ق0 0  ".
            text += row->Section == "HeaderDetail" ? "H" + std::to_string(row->ID) + ":" : std::string(" ");
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                text += " " + cell.Text;
            text += "\n";
        }
        return text;
    }

    // Two vouchers besides the fixture's, of a large amount and of the
    // smallest, both to the fourth decimal (987654321.0123 to the bank on
    // 15 March, 0.0001 from the cash to it on 15 February); answers the
    // AcshID of the balance sheet, stored.
    Integer StoreBudgetWithEdgeAmounts() {
        // Numbers 4 and 5 follow the fixture's vouchers. By 15 March the bank holds 250.5 + 0.0001
        // + 987654321.0123 = 987654571.5124, the cash 824.5 - 0.0001 = 824.4999, and the capital
        // has been credited 987655396.0123 in all, so an amount rounded to fewer decimals would
        // show.
        Voucher(4, "2024-03-15", "201", 12, 21, "987654321.0123");
        Voucher(5, "2024-02-15", "null", 12, 11, "0.0001");
        return Store(*TSheetsEngine::CreateSheetBudget());
    }

    // Header row vIndex of a run and its detail rows, each ending in a line
    // break; empty when the run has no such row.
    static std::string HeaderRows(const std::string& vText, Integer vIndex) {
        // The colon ends the number, so index 1 does not match H10.
        const size_t start = vText.find("H" + std::to_string(vIndex) + ":");
        if (start == std::string::npos) return std::string();
        // Detail rows begin with spaces, so a line break followed by H marks the next header. The
        // + 1 keeps that line break: in "H0: a", "  x", "H1: b" index 0 gives the first two lines,
        // both still ended. The last header takes the rest of the text.
        const size_t end = vText.find("\nH", start);
        return vText.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    }

    // A design of one group with the values 0, 5 and -3.
    static std::unique_ptr<TSheetItem> ValuesDesign() {
        // AddItem answers a pointer to the item it was given, so the group and the values can be
        // filled after they are added; the caller gets the root, and with it the whole tree.
        auto root = rtl::New<TSheetItem>();
        root->SetName("قيم");
        auto* group = root->AddItem(rtl::New<TGroupSheetItem>());
        group->SetName("مجموعة");
        for (const char* amount : {"0", "5", "-3"}) {
            auto* value = group->AddItem(rtl::New<TValueSheetItem>());
            value->SetName(std::string("ق") + amount);
            value->SetItemValue(Money(amount));
        }
        return root;
    }
};

} // namespace

// Value cells show the sums of header lines as long as the report has no SheetTotal cell; once it
// has one, those sums move there. The first part fixes the plain texts: the group and the design
// show 0 + 5 - 3 = 2 as a debit, and -3 appears as a credit of 3.
TEST_F(vqaSheetReportsTest, HeaderLinesLeaveTheValueColumnsOnlyForATotalCell) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer id = Store(*ValuesDesign());
    auto plain = rtl::New<TrepAccSheets>(Params(id));
    EXPECT_EQ(Run(*plain, {"SheetNameOfColumn"}, {"SheetName", "SheetValue", "SheetDebit", "SheetCredit"}),
              "H0: مجموعة\n"
              "  قيم 2 2 \n"
              "  مجموعة 2 2 \n"
              "  ق0 0  \n"
              "  ق5 5 5 \n"
              "  ق-3 -3  3\n")
        << "a zero line shows 0 in SheetValue and nothing in SheetDebit and SheetCredit";

    // The balance sheet's header, book and account lines, with a total cell and without.
    const Integer budget = Store(*TSheetsEngine::CreateSheetBudget());
    for (bool withTotal : {false, true}) {
        SCOPED_TRACE(withTotal ? "with SheetTotal" : "without SheetTotal");
        auto report = rtl::New<TshrKept<TrepAccSheets>>(Params(budget));
        kvtest::TReportRunner runner(*report);
        std::vector<std::string> cells = {"SheetName", "SheetValue", "SheetDebit", "SheetCredit"};
        if (withTotal) cells.push_back("SheetTotal");
        runner.Show("Detail", cells);
        const kvtest::TReportDump dump = runner.Run();
        const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
        // Must stop the test here: the loop below indexes Styles by the row number, and a shorter
        // vector would be read past its end.
        ASSERT_EQ(rows.size(), report->Styles.size());
        Integer headers = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]->Cell("SheetName"));
            const bool header = report->Styles[i] == svtHeader;
            headers += header ? 1 : 0;
            const bool moved = header && withTotal;
            // Checks both ways: a header line with a total cell must be blank here, and any other
            // line must show something, even if its value is zero.
            EXPECT_EQ(rows[i]->Cell("SheetValue").empty(), moved);
            if (moved) {
                EXPECT_EQ(rows[i]->Cell("SheetDebit") + rows[i]->Cell("SheetCredit"), "");
            }
            if (withTotal) {
                EXPECT_EQ(rows[i]->Cell("SheetTotal").empty(), !header);
            }
        }
        // Without this the loop could pass having met no header line at all, and the rule about
        // moved totals would go unchecked.
        EXPECT_EQ(headers, 2) << "assets and liabilities";
    }
}

TEST_F(vqaSheetReportsTest, ComparisonValuesAreComputedOnlyForASheetAltValueCell) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer id = Store(*TSheetsEngine::CreateSheetBudget());
    // With a comparison chosen and a FromDate given, SheetAltValue holds the balance before that
    // date. On 1 March 2024 this takes in the vouchers of January and February but not the one of
    // 15 March.
    const std::vector<std::pair<std::string, TValue>> more = {{"CompareDate", TValue::From(Integer(2))},
                                                              {"FromDate", TValue::From(Day(2024, 3, 1))}};
    auto without = rtl::New<TshrKept<TrepAccSheets>>(Params(id, more));
    Run(*without, {}, {"SheetName", "SheetValue"});
    // An empty list would let the loop below pass without checking a line.
    ASSERT_FALSE(without->AltValues.empty());
    for (const std::string& line : without->AltValues)
        EXPECT_EQ(line.substr(line.rfind('=')), "=0") << line;
    auto with = rtl::New<TshrKept<TrepAccSheets>>(Params(id, more));
    Run(*with, {}, {"SheetName", "SheetValue", "SheetAltValue"});
    EXPECT_NE(std::find(with->AltValues.begin(), with->AltValues.end(), "    11 – الصندوق=749.5"),
              with->AltValues.end())
        << "the balance before 1 March: 1000 - 250.5";
}

// The cash's day, month and year to 15 March: 75, 75 and 1000 - 250.5 + 75.
TEST_F(vqaSheetReportsTest, TheDayMonthAndYearAmountsAreComputedOnlyForTheirCells) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer id = Store(*TSheetsEngine::CreateSheetBudget());
    const std::string cash = "11 – الصندوق";
    // Generic in the report type, so the same checks serve the single statement and the report by
    // period. It reads what Finish kept rather than the printed text, because a report without the
    // date cell prints nothing that would show whether the amounts were computed.
    const auto check = [&](auto& vWith, auto& vWithout) {
        const std::string text = Run(*vWith, {}, {"SheetName", "SheetDateValue"});
        EXPECT_NE(std::find(vWith->Calendar.begin(), vWith->Calendar.end(), "    " + cash + "=75/75/824.5"),
                  vWith->Calendar.end())
            << text;
        Run(*vWithout, {}, {"SheetName", "SheetValue"});
        EXPECT_FALSE(vWithout->Calendar.empty());
        for (const std::string& line : vWithout->Calendar)
            EXPECT_EQ(line.substr(line.rfind('=')), "=0/0/0") << line;
        return text;
    };
    {
        SCOPED_TRACE("one statement");
        // A lambda rather than one shared object, so each of the two reports gets parameters of
        // its own.
        const auto params = [&] { return Params(id, {{"ToDate", TValue::From(Day(2024, 3, 15))}}); };
        auto with = rtl::New<TshrKept<TrepAccSheets>>(params());
        auto without = rtl::New<TshrKept<TrepAccSheets>>(params());
        const std::string text = check(with, without);
        // One SheetDateValue cell in the design prints as three: the day 75, the month 75 and the
        // year 824.5.
        EXPECT_NE(text.find(cash + " 75 75 824.5\n"), std::string::npos) << text;
    }
    {
        SCOPED_TRACE("by month");
        const auto params = [&] {
            return Params(id, {{"Period", TValue::From(Integer(2))},
                               {"FromDate", TValue::From(Day(2024, 1, 1))},
                               {"ToDate", TValue::From(Day(2024, 3, 15))}});
        };
        auto with = rtl::New<TshrKept<TrepDateSheets>>(params());
        auto without = rtl::New<TshrKept<TrepDateSheets>>(params());
        (void)check(with, without);
        // Read from the report without date cells, so the shared balances do not depend on those
        // cells being shown.
        EXPECT_NE(without->PeriodBalances(), nullptr) << "the periods' balances from one statement";
    }
}

TEST_F(vqaSheetReportsTest, TheComparisonDateIsAMonthOrAYearBeforeTheStatementDate) {
    ASSERT_NE(LogIn(), nullptr);
    // Choice 2 goes back a year and 1 a month, cut to the last day of a shorter month: 29 February
    // 2024 gives 28 February 2023, and 31 March gives 29 February. Choice 0 and the unknown 7
    // leave the comparison date equal to the statement date.
    const struct {
        Integer Compare;
        TDateTime To, Alt;
    } cases[] = {
        {2, Day(2024, 2, 29), Day(2023, 2, 28)},
        {1, Day(2024, 3, 31), Day(2024, 2, 29)},
        {0, Day(2024, 3, 31), Day(2024, 3, 31)},
        {7, Day(2024, 3, 31), Day(2024, 3, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Compare);
        // Sheet 0 is enough here, as the dates are worked out even when there are no lines to
        // print.
        auto report = rtl::New<TrepAccSheets>(
            Params(0, {{"CompareDate", TValue::From(c.Compare)}, {"ToDate", TValue::From(c.To)}}));
        Run(*report, {}, {"SheetName"});
        EXPECT_EQ(double(report->SheetDate()), double(c.To));
        EXPECT_EQ(double(report->SheetAltDate()), double(c.Alt));
        // The run also puts the date into the report's parameters under this name, so the two must
        // agree.
        EXPECT_EQ(double(report->Params()->ItemOfName("SheetAltDate")->GetAsDateTime()), double(c.Alt));
    }
    auto undated = rtl::New<TrepAccSheets>(Params(0));
    Run(*undated, {}, {"SheetName"});
    // The report read the clock earlier than this line does, so the two times can only be close,
    // not equal.
    EXPECT_NEAR(double(undated->SheetDate()), double(rtl::Now()), 0.01) << "no ToDate: now";
}

TEST_F(vqaSheetReportsTest, SplitDateCellsAreTitledWithTheStatementDate) {
    ASSERT_NE(LogIn(), nullptr);
    auto report = rtl::New<TrepAccSheets>(Params(0, {{"ToDate", TValue::From(Day(2024, 3, 15))}}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"SheetDateValue"});
    // The titles are read after the run, when the single SheetDateValue cell stands as three
    // design cells.
    runner.Run();
    std::vector<std::string> titles;
    for (TkvrDesignCell* cell = report->Detail()->DesignRows()->First()->First(); cell != nullptr; cell = cell->Next())
        titles.push_back(static_cast<TpmrDesignCell*>(cell)->Info().Title);
    // Compares the whole list, so a missing, extra or reordered cell fails. The numbers carry no
    // leading zero: March is [3].
    EXPECT_EQ(titles, (std::vector<std::string>{prmLangs::_("accounts->msgDay") + " [15]",
                                                prmLangs::_("accounts->msgMonth") + " [3]",
                                                prmLangs::_("accounts->msgYear") + " [2024]"}));
}

// What remains when there is nothing to list depends on the layout. Columns under one another give
// no header row, columns side by side give one with the design's name, and the branch and period
// reports still print a header for every branch or period.
TEST_F(vqaSheetReportsTest, AnEmptyDesignHasNoColumns) {
    ASSERT_NE(LogIn(), nullptr);
    auto underOneAnother = rtl::New<TrepAccSheets>(Params(0));
    EXPECT_EQ(Run(*underOneAnother, {"SheetNameOfColumn"}, {"SheetName", "SheetValue"}), "") << "no header row";
    // An id that no stored design has gives the same empty result as Sheet 0.
    auto missing = rtl::New<TrepAccSheets>(Params(987654));
    EXPECT_EQ(Run(*missing, {"SheetNameOfColumn"}, {"SheetName"}), "") << "an id without a row";
    auto empty = rtl::New<TSheetItem>();
    empty->SetName("فارغة");
    empty->SetShowColumns(true);
    const Integer id = Store(*empty);
    auto sideBySide = rtl::New<TrepAccSheets>(Params(id));
    EXPECT_EQ(Run(*sideBySide, {"SheetNameOfColumn"}, {"SheetName", "SheetValue"}), "H0: فارغة\n")
        << "one header row, no lines";
    // Header 0 stands for all branches and has no name; the others take the branch's own id as
    // their number.
    auto branches = rtl::New<TrepBrnSheets>(Params(0));
    EXPECT_EQ(Run(*branches, {"Branch"}, {"SheetName"}), "H0: \nH201: فرع الرياض\nH203: فرع الدمام\n");
    // Without dates the periods run from the first voucher line to the last: 31 January to 28
    // February, then 29 February to 15 March, which makes two headers.
    auto dates = rtl::New<TrepDateSheets>(Params(0, {{"Period", TValue::From(Integer(2))}}));
    EXPECT_EQ(Run(*dates, {"SheetNameOfSheet"}, {"SheetName"}), "H0: \nH1: \n")
        << "from the first line (31 January) to the last (15 March)";
}

TEST_F(vqaSheetReportsTest, TheBranchReportStartsWithAllBranchesAndShowsOnlyExistingOnes) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer id = Store(*TSheetsEngine::CreateSheetBudget());
    auto report = rtl::New<TrepBrnSheets>(Params(id));
    const std::string text = Run(*report, {"Branch"}, {"SheetName", "SheetValue"});
    // rfind with position 0 tests only the start of the text, so the all-branches part must come
    // first.
    EXPECT_EQ(text.rfind("H0: \n", 0), 0u) << text;
    EXPECT_EQ(text.find("H202"), std::string::npos) << text;
    // Branch 201 has the January voucher alone. The all-branches part below adds the 75 posted
    // without a branch, while the transfer of 250.5 leaves both totals as they are.
    EXPECT_NE(text.find("H201: فرع الرياض\n  أصول 1000 خصوم 1000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("H0: \n  أصول 1075 خصوم 1075\n"), std::string::npos) << "no branch filter: " << text;
}

// Period n starts n months after the fixed start, not a month after the previous period. From 31
// January the starts are 29 February and 31 March; counted on from 29 February, the third would
// fall on 29 March. A period ends the day before the next one starts, and the last is cut at
// ToDate.
TEST_F(vqaSheetReportsTest, MonthlyPeriodsMoveFromTheFixedStartAndEndOnTheLastDate) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer id = Store(*TSheetsEngine::CreateSheetBudget());
    auto report = rtl::New<TrepDateSheets>(Params(id, {{"Period", TValue::From(Integer(2))},
                                                       {"FromDate", TValue::From(Day(2024, 1, 31))},
                                                       {"ToDate", TValue::From(Day(2024, 4, 15))}}));
    const std::string text = Run(*report, {"SheetNameOfSheet"}, {"SheetName", "SheetValue"});
    EXPECT_EQ(text.rfind("H0: الميزانية", 0), 0u) << text;
    EXPECT_NE(text.find("\nH2: "), std::string::npos) << text;
    EXPECT_EQ(text.find("\nH3: "), std::string::npos) << text;
    const struct {
        Integer Period;
        TDateTime Start, End;
    } periods[] = {
        {0, Day(2024, 1, 31), Day(2024, 2, 28)},
        {1, Day(2024, 2, 29), Day(2024, 3, 30)},
        {2, Day(2024, 3, 31), Day(2024, 4, 15)},
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(p.Period);
        EXPECT_EQ(double(report->PeriodStart(p.Period)), double(p.Start));
        EXPECT_EQ(double(report->PeriodEnd(p.Period)), double(p.End));
    }
    // The period after the last would begin beyond ToDate, which is why the text above holds no
    // H3.
    EXPECT_GT(double(report->PeriodStart(3)), double(report->FToDate));
}

TEST_F(vqaSheetReportsTest, TheBalanceSheetPrintsToPdf) {
    ASSERT_NE(LogIn(), nullptr);
    // Declared before the report, so it is destroyed after it and the folder outlives the
    // printing.
    const kvtest::TempDir dir;
    const std::string file = (std::filesystem::path(dir.Path()) / "budget.pdf").string();
    // Names and values pair up by position, so the two lists must keep the same order and length.
    // No Sheet is given: this report brings the balance sheet itself.
    auto report = rtl::New<TrepAccBudgetSheets>(prmClasses::MakeParams(
        {"Viewer", "PDFExportFileName"}, {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file)}));
    kvtest::TReportRunner runner(*report);
    runner.Show("HeaderDetail", {"SheetNameOfColumn"});
    runner.Show("Detail", {"SheetName", "SheetValue"});
    ASSERT_TRUE(report->Show());
    ASSERT_TRUE(std::filesystem::exists(file));
    int status = 0;
    // Needs the pdftotext program on the machine. "-layout" keeps the cells of a row on one line
    // and the last "-" sends the text to the output instead of a file.
    const std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
    ASSERT_EQ(status, 0);
    // With no ToDate all three vouchers count: the cash at 1000 - 250.5 + 75 and the assets at
    // 1075.
    EXPECT_NE(text.find("824.5"), std::string::npos) << text;
    EXPECT_NE(text.find("1075"), std::string::npos) << text;
}

TEST_F(vqaSheetReportsTest, EachPeriodShowsTheBalancesAtItsEnd) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer id = Store(*TSheetsEngine::CreateSheetBudget());
    auto report = rtl::New<TrepDateSheets>(Params(id, {{"Period", TValue::From(Integer(2))},
                                                       {"FromDate", TValue::From(Day(2024, 1, 31))},
                                                       {"ToDate", TValue::From(Day(2024, 4, 15))}}));
    const std::string text = Run(*report, {"FromDate"}, {"SheetName", "SheetValue"});
    const auto period = [&text](Integer vIndex) { return HeaderRows(text, vIndex); };
    // January's voucher alone by the end of February; February's and
    // March's join it by the end of March.
    EXPECT_NE(period(0).find("\n  أصول 1000 خصوم 1000\n"), std::string::npos) << text;
    // The period ends on 28 February, a day before the transfer to the bank, so the cash is still
    // whole. The space after the number keeps 1000 from matching a longer one such as 1000.5.
    EXPECT_NE(period(0).find("11 – الصندوق 1000 "), std::string::npos) << text;
    EXPECT_NE(period(1).find("\n  أصول 1075 خصوم 1075\n"), std::string::npos) << text;
    EXPECT_NE(period(1).find("11 – الصندوق 824.5 "), std::string::npos) << text;
    // No voucher falls after 15 March, so the last period repeats the totals of the one before it.
    EXPECT_NE(period(2).find("\n  أصول 1075 خصوم 1075\n"), std::string::npos) << text;
    // The three periods' balances came from one statement.
    ASSERT_NE(report->PeriodBalances(), nullptr);
    EXPECT_EQ(report->PeriodBalances()->Count(), 3u);

    // A statement to a date leaves out the lines after it.
    auto february = rtl::New<TrepAccBudgetSheets>(Params(0, {{"ToDate", TValue::From(Day(2024, 2, 28))}}));
    const std::string end = Run(*february, {}, {"SheetName", "SheetValue"});
    // Counting the voucher of 15 March would make this 1075. The transfer of 29 February could not
    // show in this total, since it stays within the assets.
    EXPECT_NE(end.find("  أصول 1000\n"), std::string::npos) << end;
}

// Side by side, every column's date cell splits into its own day, month and
// year cells: the assets' cash and bank and the liabilities' capital each
// print their own three amounts to 15 March (to 15 February for the
// comparison date a month back), whichever column they stand in, and so does
// a design of one column.
TEST_F(vqaSheetReportsTest, EachColumnSideBySideShowsItsOwnDayMonthAndYearAmounts) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer budget = StoreBudgetWithEdgeAmounts();
    std::unique_ptr<TSheetItem> assets = TSheetsEngine::CreateSheetBudget();
    // Index 1 is the second column, the liabilities; the assets alone remain.
    assets->Delete(1);
    const Integer oneColumn = Store(*assets);
    const std::string cash = "    11 – الصندوق ", bank = "    12 – المصرف ";
    // The date cells print debit minus credit, so the capital is negative there, while its
    // SheetAltValue prints as a positive 1000. In the second case SheetAltValue is the balance
    // before 1 March (1000 - 0.0001 - 250.5 = 749.4999), but the three date cells count to 15
    // February, before the transfer, and give 999.9999 for the year.
    const struct {
        Integer Sheet;
        // The date cell comes last: the title check below picks the design cells by that last
        // name.
        std::vector<std::string> Cells;
        Integer Compare;
        std::string Day, Month, Year; // of the titles
        std::vector<std::string> Rows;
    } cases[] = {
        {budget,
         {"SheetName", "SheetDateValue"},
         0,
         "15",
         "3",
         "2024",
         {"أصول 0 0 0 خصوم 0 0 0",
          cash + "75 75 824.4999     21 – رأس المال -987654396.0123 -987654396.0123 -987655396.0123",
          bank + "987654321.0123 987654321.0123 987654571.5124  0 0 0"}},
        {budget,
         {"SheetName", "SheetAltValue", "SheetAltDateValue"},
         1,
         "15",
         "2",
         "2024",
         {cash + "749.4999 -0.0001 -0.0001 999.9999     21 – رأس المال 1000 0 0 -1000",
          bank + "250.5001 0.0001 0.0001 0.0001  0 0 0 0"}},
        {oneColumn,
         {"SheetName", "SheetDateValue"},
         0,
         "15",
         "3",
         "2024",
         {"أصول 0 0 0", cash + "75 75 824.4999", bank + "987654321.0123 987654321.0123 987654571.5124"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cells.back() + (c.Sheet == oneColumn ? " of one column" : ""));
        auto report = rtl::New<TrepDateSheets>(Params(c.Sheet, {{"Period", TValue::From(Integer(2))},
                                                                {"CompareDate", TValue::From(c.Compare)},
                                                                {"FromDate", TValue::From(Day(2024, 1, 1))},
                                                                {"ToDate", TValue::From(Day(2024, 3, 15))}}));
        const std::string text = Run(*report, {"FromDate"}, c.Cells);
        // If the March header is missing, find answers npos and substr would throw; min turns that
        // into an empty text, and the checks below fail with a readable message.
        const std::string march = text.substr(std::min(text.size(), text.find("H2:")));
        // Each row is matched from line break to line break, so an extra or missing cell fails.
        // The capital is the only account of its column, so next to the bank stand an empty name
        // and zeros.
        for (const std::string& row : c.Rows)
            EXPECT_NE(march.find("\n  " + row + "\n"), std::string::npos) << row << "\n" << march;
        // Every column's three cells are titled with the day, month and year.
        std::vector<std::string> titles, expected;
        for (TkvrDesignCell* cell = report->Detail()->DesignRows()->First()->First(); cell != nullptr;
             cell = cell->Next())
            if (cell->Name() == c.Cells.back()) titles.push_back(static_cast<TpmrDesignCell*>(cell)->Info().Title);
        // One run of day, month and year for each column, so the two-column sheet must have six
        // titles and the one-column sheet three.
        for (Integer column = 0; column < (c.Sheet == oneColumn ? 1 : 2); ++column)
            for (const auto& [message, number] : {std::pair{"accounts->msgDay", c.Day},
                                                  std::pair{"accounts->msgMonth", c.Month},
                                                  std::pair{"accounts->msgYear", c.Year}})
                expected.push_back(prmLangs::_(message) + " [" + number + "]");
        EXPECT_EQ(titles, expected);
    }
}

// The date cells of every period count to the statement date, the one their
// titles name: January's and February's rows print the day's and the month's
// amounts of 15 March and the year's up to it, as March's row does (the bank's
// from February, where the balance sheet first lists it), whether the
// periods' balances come from one statement or from one a period.
TEST_F(vqaSheetReportsTest, EveryPeriodsDayMonthAndYearCellsCountToTheStatementDate) {
    ASSERT_NE(LogIn(), nullptr);
    const Integer budget = StoreBudgetWithEdgeAmounts();
    const std::string cash = "    11 – الصندوق ", bank = "    12 – المصرف ";
    // A row and the first period that lists it: the bank has no balance
    // before its first line, on 15 February.
    const std::vector<std::pair<std::string, Integer>> rows = {
        {"أصول 0 0 0 خصوم 0 0 0", 0},
        {cash + "75 75 824.4999     21 – رأس المال -987654396.0123 -987654396.0123 -987655396.0123", 0},
        {bank + "987654321.0123 987654321.0123 987654571.5124  0 0 0", 1}};
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, TValue>> More;
        // Tells which way the balances must have been read: FilterCurrency makes the report leave
        // PeriodBalances null, and the printed rows must be the same in both cases.
        bool AtOnce;
    } cases[] = {
        {"one statement", {}, true},
        {"a statement a period", {{"FilterCurrency", TValue::From(true)}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::pair<std::string, TValue>> more = {{"Period", TValue::From(Integer(2))},
                                                            {"FromDate", TValue::From(Day(2024, 1, 1))},
                                                            {"ToDate", TValue::From(Day(2024, 3, 15))}};
        more.insert(more.end(), c.More.begin(), c.More.end());
        auto report = rtl::New<TrepDateSheets>(Params(budget, more));
        const std::string text = Run(*report, {"FromDate"}, {"SheetName", "SheetDateValue"});
        EXPECT_EQ(report->PeriodBalances() != nullptr, c.AtOnce);
        // The starts are the first of January, February and March, and the last period is cut at
        // 15 March, so there is no fourth.
        EXPECT_EQ(HeaderRows(text, 3), "") << text;
        for (Integer period = 0; period < 3; ++period) {
            SCOPED_TRACE(period);
            const std::string own = HeaderRows(text, period);
            ASSERT_FALSE(own.empty()) << text;
            for (const auto& [row, first] : rows) {
                // January is skipped for the bank's row, which first appears in the period holding
                // its line of 15 February.
                if (period >= first) {
                    EXPECT_NE(own.find("\n  " + row + "\n"), std::string::npos) << row << "\n" << own;
                }
            }
        }
    }
}
