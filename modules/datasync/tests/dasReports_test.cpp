// The data-sync reports on a firm with the data-sync project, in a logged-in
// session, run headless: the staged entries of the outside points and their
// print, the own points' bills review and print, and the bookings.

#include "modules/datasync/reports/dasReports.h"
#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the data-sync reports without a window on a firm database and compares the cells they give
// with expected text. The fixture makes the firm, its administrator and the agent registrations; a
// test then inserts its rows by SQL, logs in and calls Run, whose dump Rows or Print turns into
// short strings. One test goes another way: it shows each report into a PDF file and reads the
// words back with a tool. The last test needs neither firm nor session, as it calls the ratio's
// arithmetic directly.
class TReportsDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    // The same text as the name SetUp registers the class under; the two are changed together.
    std::string ClassName() const override { return "TReportsDasAgent"; }
};

using TParamValues = std::vector<std::pair<std::string, std::string>>;

// Each test has a fixture object, and so a firm, of its own, which is why the tests can insert
// fixed ids. TearDown runs before the members are destroyed, so the sessions are cleared while
// Firm still exists; TakenBack, declared before Firm, is destroyed after it.
class dasReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Firm = std::make_unique<dastest::TSyncFirm>(false);
        // A fatal failure in SetUp keeps the test body from running, so the tests use Firm without
        // checking it again.
        ASSERT_TRUE(Firm->Made);
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // The classes are registered here, before a test calls LogIn, because a session's agents
        // come from the classes registered by the time it connects.
        RegisterAgents<TReportsDasAgent>("TReportsDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
    }
    // GoogleTest calls this even when SetUp stopped early, when Firm may still be null, so it
    // touches only the session list.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Returns nothing because ASSERT_TRUE can only be used in a function that returns void. The
    // session belongs to the engine's list after Add and stays there until TearDown clears it.
    void LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(Firm->Firm)));
    }

    // Builds a new report of class R for each call, so no parameter of one case reaches the next.
    // Values are all given as text, flags and dates too ("True", "2027-01-04"); vShown names,
    // section by section, the cells the dump is to hold, and a cell read later by Rows or Print
    // has to be listed there.
    template <typename R>
    kvtest::TReportDump Run(const TParamValues& vParams,
                            const std::vector<std::pair<std::string, std::vector<std::string>>>& vShown) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vParams)
            params->GetParam(name)->SetAsString(value);
        std::unique_ptr<R> report = rtl::New<R>(params);
        kvtest::TReportRunner runner(*report);
        for (const auto& [section, layouts] : vShown)
            runner.Show(section, layouts);
        return runner.Run();
    }
    // "<cell>|<cell>..." per row of the section.
    static std::vector<std::string> Rows(const kvtest::TReportDump& vDump, const std::string& vSection,
                                         const std::vector<std::string>& vCells) {
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : vDump.Of({vSection})) {
            std::string text;
            // The bar is put in only when some text is already there, so the first cell asked for
            // should be one that is never empty, such as the id. An empty cell further on keeps
            // its place: id 3, no ratio and count 0 give "3||0".
            for (const std::string& cell : vCells)
                text += (text.empty() ? "" : "|") + row->Cell(cell);
            rows.push_back(text);
        }
        return rows;
    }
    // "H <cell>" for a header, "  <cell>" for a detail row, in report order.
    static std::vector<std::string> Print(const kvtest::TReportDump& vDump, const std::string& vHeaderCell,
                                          const std::string& vDetailCell) {
        std::vector<std::string> rows;
        // Both sections are asked for in one call, which keeps each header in front of its own
        // detail rows; two calls would lose which line belongs to which bill.
        for (const kvtest::TReportDumpRow* row : vDump.Of({"HeaderDetail", "Detail"}))
            rows.push_back(row->Section == "HeaderDetail" ? "H " + row->Cell(vHeaderCell)
                                                          : "  " + row->Cell(vDetailCell));
        return rows;
    }

    vqetest::TRegisteredTakenBack TakenBack;
    std::unique_ptr<dastest::TSyncFirm> Firm;
};

// Bills 100 (cash, three lines of category 61), 150 (bank, one line of
// 62), 200 (debt, no line), 250 (cash, bank and debt, at point 4, one line
// of 61), made at 09:00, 11:30, 13:00 and 08:15 on four days.
void MakeBills(dastest::TSyncFirm& vFirm) {
    // The ids are written out, not left to the database, because the expected rows and the vqePos
    // case name them.
    vFirm.Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposParent\") values (3, 'فرع "
              "الملز', '101', 0), (4, 'فرع العليا', '102', 0)");
    vFirm.Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (61, 'مشروبات'), (62, 'حلويات')");
    // Cash, bank and debt add up to the total in each bill, for example 5 + 5 + 5 = 15 for bill
    // 250. Only bill 200 is of kind 2, which the case on vqposMun relies on.
    vFirm.Run("insert into \"VqposBills\" (\"CpblID\", \"CpblPos\", \"CpblRefID\", \"CpblMuniment\", \"CpblDate\", "
              "\"CpblTotal\", \"CpblCash\", \"CpblBank\", \"CpblDebt\", \"CpblNote\") values "
              "(100, 3, 1, 1, '2027-01-04 09:00', 10.0000, 10.0000, 0, 0, 'نقدًا'), "
              "(150, 3, 2, 1, '2027-01-05 11:30', 20.0000, 0, 20.0000, 0, 'شبكة'), "
              "(200, 3, 3, 2, '2027-01-06 13:00', 30.0000, 0, 0, 30.0000, 'آجل'), "
              "(250, 4, 1, 1, '2027-01-07 08:15', 15.0000, 5.0000, 5.0000, 5.0000, 'الكل')");
    // The lines add up to their bill's total, as 2 + 3 + 5 = 10 for bill 100. Bill 200 is given no
    // line on purpose, for the print's empty row, and the three lines of bill 100 would show it
    // three times if the category filter joined the lines.
    vFirm.Run("insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmCategory\", \"CbltmBarcode\", "
              "\"CbltmQnt\", \"CbltmTotal\") values (100, 0, 61, 'TEA-1', 1, 2.0000), (100, 1, 61, 'TEA-2', 1, "
              "3.0000), (100, 2, 61, 'TEA-3', 1, 5.0000), (150, 0, 62, 'CAKE', 2, 20.0000), (250, 0, 61, 'TEA-1', 3, "
              "15.0000)");
}

} // namespace

// Each case runs the report anew on the same four bills and lists the ids that must remain, so a
// case can be added without touching the others.
TEST_F(dasReportsTest, TheBillsReviewFiltersByIdsPaymentsTimesCategoryAndPoint) {
    MakeBills(*Firm);
    LogIn();
    struct TCase {
        const char* Name;
        TParamValues Params;
        std::vector<std::string> Rows;
    };
    // Bill 250, paid in all three ways, tells the payment switches apart: it stays under HideCash,
    // which drops only bill 100, but goes under HideBank together with 150. The times apply to
    // each day by itself: bill 200, made at 13:00 on the 6th, is left out, though it lies between
    // 08:00 on the 4th and 12:00 on the 10th. A ToDate takes in its whole day, so the same bill is
    // found with both dates on the 6th. An id text that is no number filters nothing.
    const TCase cases[] = {
        {"no parameters", {}, {"100", "150", "200", "250"}},
        {"ids 100-200", {{"IDs", "100-200"}}, {"100", "150", "200"}},
        {"ids from 150", {{"IDs", "150-"}}, {"150", "200", "250"}},
        {"ids up to 150", {{"IDs", "-150"}}, {"100", "150"}},
        {"one id", {{"IDs", "200"}}, {"200"}},
        {"ids that are no number", {{"IDs", "abc"}}, {"100", "150", "200", "250"}},
        {"HideCash", {{"HideCash", "True"}}, {"150", "200", "250"}},
        {"HideCash and HideDebt", {{"HideCash", "True"}, {"HideDebt", "True"}}, {"150"}},
        {"HideCash, HideDebt and HideBank", {{"HideCash", "True"}, {"HideDebt", "True"}, {"HideBank", "True"}}, {}},
        {"HideBank", {{"HideBank", "True"}}, {"100", "200"}},
        {"08:00 to 12:00 over a week",
         {{"FromDate", "2027-01-04"}, {"ToDate", "2027-01-10"}, {"FromTime", "08:00:00"}, {"ToTime", "12:00:00"}},
         {"100", "150", "250"}},
        {"the last day whole", {{"FromDate", "2027-01-06"}, {"ToDate", "2027-01-06"}}, {"200"}},
        {"a category: the bills with a line of it", {{"Category", "61"}}, {"100", "250"}},
        {"a point", {{"vqePos", "4"}}, {"250"}},
        {"a kind", {{"vqposMun", "2"}}, {"200"}},
        {"a warehouse of 0 filters nothing", {{"Warehouse", "0"}}, {"100", "150", "200", "250"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const kvtest::TReportDump dump = Run<TrepvqposBills>(c.Params, {{"Detail", {"CpblID"}}});
        // The vectors are compared whole, so the order of the bills and a bill listed twice count
        // as well as a missing one.
        EXPECT_EQ(Rows(dump, "Detail", {"CpblID"}), c.Rows);
    }
    const kvtest::TReportDump dump =
        Run<TrepvqposBills>({{"IDs", "200-250"}}, {{"Detail", {"CpblID", "CpblPos", "CpblMuniment", "CpblTotal"}}});
    // The point and the kind come out as names, not as the ids stored in the bill, and the total
    // 30.0000 is shown as 30.
    EXPECT_EQ(Rows(dump, "Detail", {"CpblID", "CpblPos", "CpblMuniment", "CpblTotal"}),
              (std::vector<std::string>{"200|فرع الملز|" + vqposSyncClasses::MunName(2) + "|30",
                                        "250|فرع العليا|" + vqposSyncClasses::MunName(1) + "|15"}));
}

TEST_F(dasReportsTest, ThePrintOfTheBillsGivesEachBillAHeaderOverItsLines) {
    MakeBills(*Firm);
    LogIn();
    const kvtest::TReportDump dump = Run<TrepvqposPrintBills>(
        {{"IDs", "100-200"}}, {{"HeaderDetail", {"CpblID", "CpblNote"}}, {"Detail", {"CbltmBarcode", "CbltmTotal"}}});
    // Bill 200 has no line, yet its header is followed by one detail row with an empty barcode,
    // which Print gives as two spaces.
    EXPECT_EQ(Print(dump, "CpblID", "CbltmBarcode"),
              (std::vector<std::string>{"H 100", "  TEA-1", "  TEA-2", "  TEA-3", "H 150", "  CAKE", "H 200", "  "}))
        << "no line is lost between bills; a bill without lines has one empty row";
    const kvtest::TReportDump category =
        Run<TrepvqposPrintBills>({{"Category", "61"}}, {{"HeaderDetail", {"CpblID"}}, {"Detail", {"CbltmBarcode"}}});
    // Bill 150 is gone because its single line is of category 62, and bill 200 because it has no
    // line at all.
    EXPECT_EQ(Print(category, "CpblID", "CbltmBarcode"),
              (std::vector<std::string>{"H 100", "  TEA-1", "  TEA-2", "  TEA-3", "H 250", "  TEA-1"}));
}

// The bills' review and print, as the client's menu runs them on a firm that
// has stored no design: the design shipped beside the program for the
// client's direction (left to right here, no language loaded) gives the
// page its titles, the bills and their lines; each page is kept as a picture.
TEST_F(dasReportsTest, TheBillsPrintWithTheDesignShippedBesideTheProgram) {
    for (const char* tool : {"pdftotext", "pdftoppm"})
        if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    MakeBills(*Firm);
    LogIn();
    // Make is a plain function pointer, which a lambda converts to only while it captures nothing.
    // Each report is made through it once for each direction, with parameters of its own.
    struct TCase {
        const char* Name;
        std::unique_ptr<TpmrCustomReport> (*Make)(std::shared_ptr<IMiscParams>);
        std::vector<std::string> Words;
    };
    const TCase cases[] = {
        {"repvqposBills",
         [](std::shared_ptr<IMiscParams> p) -> std::unique_ptr<TpmrCustomReport> {
             return rtl::New<TrepvqposBills>(std::move(p));
         },
         {"Date", "Number", "Total", "Cash", "Bank", "Credit", "10", "20", "30", "15"}},
        {"repvqposPrintBills",
         [](std::shared_ptr<IMiscParams> p) -> std::unique_ptr<TpmrCustomReport> {
             return rtl::New<TrepvqposPrintBills>(std::move(p));
         },
         {"Barcode", "Quantity", "Total", "TEA-1", "TEA-3", "CAKE"}},
    };
    // Stands outside the loop because both directions use it, for the language files and for the
    // PDF files.
    const kvtest::TempDir folder;
    const kvtest::ScopedUserFolders user;
    // Each direction in the language that gives it: the design shipped for
    // it, the rows' values on the page (the titles are the language's).
    struct TDirection {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    };
    for (const TDirection& direction : {TDirection{"English", false, "ltr"}, TDirection{"Arabic", true, "rtl"}}) {
        const vqetest::TStartLanguage language(direction.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(folder));
        // Checked before any report runs, because a direction that did not change would print the
        // other design and the words might still be found.
        ASSERT_EQ(Application()->BiDiMode() == bdRightToLeft, direction.RightToLeft);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " " + direction.Suffix);
            // The name carries both the report and the direction, so the four prints of the two
            // loops do not overwrite each other.
            const std::string pdf = folder.File(std::string(c.Name) + "-" + direction.Suffix + ".pdf");
            std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
            // This viewer and the file name below make Show() write the PDF file that the tools
            // then read, instead of opening a window.
            params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
            params->GetParam("PDFExportFileName")->SetAsString(pdf);
            params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
            std::unique_ptr<TpmrCustomReport> report = c.Make(params);
            report->Prepare();
            ASSERT_TRUE(report->Show());
            int status = 0;
            // The "-" makes pdftotext write to its standard output, which RunTool returns; -layout
            // keeps the words placed as on the page.
            const std::string text = kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
            ASSERT_EQ(status, 0);
            for (const std::string& word : c.Words) {
                // A word counts as a title when it starts with a capital, has no hyphen and is not
                // CAKE: "Barcode" is one, "TEA-1" and "10" are not. A new barcode in capitals
                // without a hyphen has to be excepted here as CAKE is, or it goes unchecked from
                // right to left. The cast is needed because isupper is undefined for a negative
                // char.
                const bool title = !word.empty() && std::isupper(static_cast<unsigned char>(word[0])) &&
                                   word.find('-') == std::string::npos && word != "CAKE";
                if (direction.RightToLeft && title) continue;
                EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
            }
            EXPECT_EQ(text.find("msg"), std::string::npos) << "no message key on the page";
            // An empty KV_PNG_DIR counts as unset, and the pictures then go to the system's
            // temporary folder.
            const char* pictures = std::getenv("KV_PNG_DIR");
            // The path has no extension because pdftoppm adds .png itself.
            const std::string page =
                (pictures != nullptr && *pictures != '\0' ? std::string(pictures)
                                                          : std::filesystem::temp_directory_path().string()) +
                "/syncdesk-" + c.Name + "-print-" + direction.Suffix;
            (void)kvtest::RunTool({"pdftoppm", "-r", "60", "-singlefile", "-png", pdf, page}, status);
            EXPECT_EQ(status, 0) << page;
        }
    }
}

TEST_F(dasReportsTest, TheEntriesAndTheirPrintListEachEntrysLinesWithItsTill) {
    // One till is named, number 1 of point 2. Entry 200 below names till 9, which has no row here,
    // so its line must still be listed, with an empty till name.
    Firm->Run("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\") values (2, 'نقطة السوق')");
    Firm->Run("insert into \"TrvPoints\" (\"ShptPos\", \"ShptPoint\", \"ShptName\") values (2, 1, 'الكاشير الأول')");
    Firm->Run(
        "insert into \"TrvBills\" (\"ShbID\", \"ShbPos\", \"ShbRefID\", \"ShbPrclPoint\", \"ShbKind\", \"ShbDate\", "
        "\"ShbTotal\") values (100, 2, 1, 1, '1', '2027-01-04', 12.5000), (101, 2, 2, 1, '1', '2027-01-05', "
        "3.0000), (200, 2, 3, 9, '1', '2027-01-06', 1.0000)");
    Firm->Run("insert into \"ShbItems\" (\"SbtmMaster\", \"SbtmNumber\", \"SbtmBarcode\") values (100, 0, 'A'), (100, "
              "1, 'B'), (100, 2, 'C'), (101, 0, 'D'), (200, 0, 'E')");
    LogIn();
    // One list serves both as the cells to show and as the cells to read, so the two cannot
    // differ; the id stands first, as Rows needs.
    const std::vector<std::string> cells = {"ShbID", "SbtmBarcode", "ShptName", "ShbPos"};
    struct TCase {
        const char* Name;
        TParamValues Params;
        std::vector<std::string> Rows;
    };
    // The report gives one row for each line, not for each entry, so entry 100 comes three times.
    // FromDate alone leaves the end open.
    const TCase cases[] = {
        {"every line",
         {},
         {"100|A|الكاشير الأول|نقطة السوق", "100|B|الكاشير الأول|نقطة السوق", "100|C|الكاشير الأول|نقطة السوق",
          "101|D|الكاشير الأول|نقطة السوق", "200|E||نقطة السوق"}},
        {"ids 100-101",
         {{"IDs", "100-101"}},
         {"100|A|الكاشير الأول|نقطة السوق", "100|B|الكاشير الأول|نقطة السوق", "100|C|الكاشير الأول|نقطة السوق",
          "101|D|الكاشير الأول|نقطة السوق"}},
        {"ids from 101", {{"IDs", "101-"}}, {"101|D|الكاشير الأول|نقطة السوق", "200|E||نقطة السوق"}},
        {"ids up to 100",
         {{"IDs", "-100"}},
         {"100|A|الكاشير الأول|نقطة السوق", "100|B|الكاشير الأول|نقطة السوق", "100|C|الكاشير الأول|نقطة السوق"}},
        {"a date", {{"FromDate", "2027-01-06"}}, {"200|E||نقطة السوق"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Rows(Run<TreptrvEntiers>(c.Params, {{"Detail", cells}}), "Detail", cells), c.Rows);
    }
    const kvtest::TReportDump print =
        Run<TreptrvPrintEntiers>({}, {{"HeaderDetail", {"ShbID", "ShbKind"}}, {"Detail", {"SbtmBarcode"}}});
    EXPECT_EQ(Print(print, "ShbID", "SbtmBarcode"),
              (std::vector<std::string>{"H 100", "  A", "  B", "  C", "H 101", "  D", "H 200", "  E"}));
    // The cell holds the label that trvKindStr gives for kind 1, not the stored number; the first
    // header is that of entry 100.
    EXPECT_EQ(print.Of({"HeaderDetail"}).front()->Cell("ShbKind"), dasClasses::trvKindStr(1));
}

TEST_F(dasReportsTest, TheBookingsShowTheReservedShareAndFindATextLiterally) {
    // The series from 0 to 11 gives the resource twelve item rows, the count that the ratios below
    // divide by.
    Firm->Run(
        "insert into \"CbokResources\" (\"CkrsID\", \"CkrsCode\", \"CkrsName\", \"CkrsItems\") select 1, 'H1', "
        "'القاعة الكبرى', json_build_object('name', 'Items', 'count', 12, 'rows', (select json_agg(json_build_object("
        "'index', n::text, 'cells', '[]'::json)) from generate_series(0, 11) n))::text");
    Firm->Run("insert into \"CbokResources\" (\"CkrsID\", \"CkrsCode\", \"CkrsName\", \"CkrsItems\") values (2, 'H2', "
              "'بلا بنود', '')");
    // The times are relative to now(), so the HideFinished case holds on whatever day the test
    // runs: only booking 1 has begun. The reserved items are written once in braces and once in
    // brackets, as the ratio has to read both; the doubled quote is SQL's way of writing one.
    Firm->Run(
        "insert into \"VqposBookings\" (\"CbokID\", \"CbokName\", \"CbokCode\", \"CbokResource\", \"CbokReserved\", "
        "\"CbokFromDate\") values (1, 'زفاف O''Reilly', 'W1', 1, '{3,4,7}', now() - interval '1 hour'), (2, "
        "'خصم 100%', 'D2', 1, '[1]', now() + interval '1 hour'), (3, 'اجتماع', 'M3', 2, '{1,2}', now() + interval "
        "'2 hours')");
    LogIn();
    const std::vector<std::string> cells = {"CbokID", "CbokRatio", "CkrsCount"};
    struct TCase {
        const char* Name;
        TParamValues Params;
        std::vector<std::string> Rows;
    };
    // Three items of twelve give 25.0000 and one gives 8.3333; booking 3 has a resource with no
    // items, so its ratio stays empty. The per cent sign would find all three bookings if it
    // reached the search as a wildcard, and "100% D2" is found only where the end of the name and
    // the code are searched as one text.
    const TCase cases[] = {
        {"every booking", {}, {"1|25.0000|12", "2|8.3333|12", "3||0"}},
        {"a quote", {{"text", "'"}}, {"1|25.0000|12"}},
        {"a per cent sign matches itself", {{"text", "%"}}, {"2|8.3333|12"}},
        {"name and code joined by a space", {{"text", "100% D2"}}, {"2|8.3333|12"}},
        {"HideFinished", {{"HideFinished", "True"}}, {"2|8.3333|12", "3||0"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Rows(Run<TrepvqposBookings>(c.Params, {{"Detail", cells}}), "Detail", cells), c.Rows);
    }
}

TEST(dasReports, TheRatioCountsTheReservedItemsOfTheResource) {
    // The second member is how many items the resource has, and the result is text with four
    // decimals. "[1,2]" of 4 is two items, 50.0000; "5" of 3 is one item whose number is 5, so
    // 33.3333. A count of 0 gives an empty text, as there is nothing to divide by, while an empty
    // list of a resource with items gives 0.0000.
    const struct {
        const char* Reserved;
        Integer Count;
        const char* Ratio;
    } cases[] = {
        {"{3,4,7}", 12, "25.0000"}, {"{3,4,7}", 0, ""},      {"", 4, "0.0000"},   {"{}", 4, "0.0000"},
        {"[]", 4, "0.0000"},        {"[1,2]", 4, "50.0000"}, {"5", 3, "33.3333"}, {"1,2,3", 3, "100.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Reserved) + " of " + std::to_string(c.Count));
        EXPECT_EQ(TrepvqposBookings::Ratio(c.Reserved, c.Count), c.Ratio);
    }
}
