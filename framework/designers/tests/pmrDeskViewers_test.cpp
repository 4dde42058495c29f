// The report pagers: where the rows of a generated report land, checked from
// the columns each page was laid out in and from the text of the PDF export.

#include "framework/designers/pmrDeskViewers.h"

#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrPrinters.h"
#include "framework/reports/pmrViewers.h"
#include "framework/reports/tests/pmrTestCups.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its unmangled name, hence the C linkage. Each line of the
    // returned string is one suppression, so a further entry would follow the newline.
    return "leak:libfontconfig.so\n";
}

namespace {

// RowsPerPage divides the pager's body height by DetailHeight without converting either, so its
// arithmetic counts on a row taking DetailHeight pager units at this resolution. Change the two
// constants together.
constexpr Integer PageDPI = 100;
constexpr Integer DetailHeight = 100;

// One column of one page as the pager laid it out.
struct TColumnRecord {
    Integer PageIndex;
    // Runs on through the whole report from 1 instead of starting again on each page: with three
    // columns, page index 1 holds the numbers 4, 5 and 6.
    Integer Number;
    TRect Rect;
    // FromLine and ToLine bound a half-open range of zero-based rows: a column of rows 0 to 8 is
    // recorded as 0 and 9, and the next column starts at 9.
    Integer FromLine;
    Integer ToLine;
};

// Records a column each time the pager paints one, by wrapping the paint call. The records pile up
// in painting order until someone clears the vector, which is why Run empties it just before the
// layout it wants to measure.
class TRecordingPager : public TpmrReportPreviewPager {
public:
    std::vector<TColumnRecord> Columns;
    void PaintPage(TReportMetaPage* Page, const TRect& R) override {
        // Read before the base class paints, while ToLine is read after it, so that the record
        // pairs the row the column started on with the row the layout stopped at.
        const Integer from = Page->FromLine;
        TpmrReportPreviewPager::PaintPage(Page, R);
        Columns.push_back({Page->PageIndex(), Page->Number(), R, from, Page->ToLine});
    }
    // The columns of page Index.
    std::vector<TColumnRecord> Of(Integer Index) const {
        // Copies keep their painting order, so element 0 is the column the pager filled first,
        // wherever it lies on the paper.
        std::vector<TColumnRecord> found;
        for (const TColumnRecord& c : Columns)
            if (c.PageIndex == Index) found.push_back(c);
        return found;
    }
};

// A report whose Name cells show their section's name before the line's name
// ("Detail:Item 3", "FooterReport:..."), so the PDF text tells the bands apart.
struct TLayoutFixture {
    // The viewer is made from a raw pointer to the report and the pager from one to the viewer.
    // Members are destroyed in reverse order, so the pager goes first and the report last; keep
    // the declarations in this order.
    std::unique_ptr<TTestReport> Report;
    std::unique_ptr<TpmrViewer> Viewer;
    std::unique_ptr<TRecordingPager> Pager;

    explicit TLayoutFixture(std::vector<TTestLine> Lines, bool WithHeader = false) {
        tkForms::EnsureApplication();
        Report = MakeReport(std::move(Lines), WithHeader);
        // The callback captures the report's own address and not the fixture's, so it stays valid
        // even if the fixture object is moved.
        TTestReport* report = Report.get();
        Report->RegisterRequest("Name", [report](TkvrCell* Cell) {
            Cell->SetAsString(Cell->DesignCell()->Section()->Name() + ":" + report->Current().Name);
        });
        Report->AddCell(Report->Detail, 0, "Name")->SetWidth(150);
        Report->Detail->SetRowHeight(DetailHeight);
    }
    // The cast is unchecked and AddBand uses the result at once, so Name must be the name of a
    // section the report has.
    TpmrSection* Section(const char* Name) const { return static_cast<TpmrSection*>(Report->Sections()->Find(Name)); }
    void AddBand(const char* Name, Integer Height) {
        // Bands are part of the design that Run generates from, so they have to be added before
        // Run is called.
        Report->AddCell(Section(Name), 0, "Name")->SetWidth(150);
        Section(Name)->SetRowHeight(Height);
    }
    // Generates, lays every page out at PageDPI and answers the page count.
    Integer Run(TBiDiMode BiDi = bdLeftToRight) {
        Report->Generate();
        Viewer = rtl::New<TpmrViewer>(Report.get());
        Pager = TpmrReportPager::CreateWith<TRecordingPager>(Viewer.get());
        Pager->SetPageDPI(PageDPI);
        Pager->TakeBiDiMode(BiDi);
        // Clearing comes after the resolution and the direction are set, so that no page laid out
        // under earlier settings survives. The records are emptied next, for the same reason.
        Pager->Clear();
        Pager->Columns.clear();
        // Going to the last page makes the pager lay out everything before it. Count then covers
        // the whole report, and Columns holds the columns of each page.
        Pager->LastPage();
        return Pager->Count();
    }
    // The body rows a page of one column holds, from the pager's margins.
    Integer RowsPerPage(Integer Taken = 0) const {
        // Usable only after Run, since Pager is null until then. Taken is the height that bands on
        // the page use up.
        const Integer body = Pager->PageHeight() - Pager->MarginTop() - Pager->MarginBottom() - Taken;
        // The subtraction means that a row ending exactly at the bottom edge does not count as
        // fitting: a body of 950 gives 949 / 100 = 9 rows, but a body of 900 gives 899 / 100 = 8,
        // not 9.
        return (body - 1) / DetailHeight;
    }
    std::string PdfText(const std::string& Options = "") const {
        // The folder has to outlive the tool run: the PDF is written into it, read by pdftotext,
        // and only then goes away with this object.
        const kvtest::TempDir dir;
        const std::string file = (std::filesystem::path(dir.Path()) / "layout.pdf").string();
        Pager->PrintPDF(file);
        std::vector<std::string> args{"pdftotext"};
        // Options is passed on as one argument, so it can carry a single switch such as -layout
        // but not several separated by spaces.
        if (!Options.empty()) args.push_back(Options);
        args.push_back(file);
        // A dash as the output name makes pdftotext write to standard output. It ends each page
        // with a form feed, which the tests use to split the text into pages.
        args.push_back("-");
        return kvtest::RunTool(args);
    }
};

// The search resumes one character after the last match, so overlapping matches count separately:
// "aa" occurs twice in "aaa". An empty Part would match at every position and once more at the
// end.
size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++count;
    return count;
}

} // namespace

// Without lines there is still one column, covering the empty range that ends at row 0, and its
// page already reports the end of the data. The band names in the PDF show that header and footers
// are printed anyway, and the missing "Detail:" shows that no blank row is made up.
TEST(pmrDeskViewers, NoRowsGiveOnePageWithTheHeaderAndTheWholeFooter) {
    TLayoutFixture f({});
    f.AddBand("HeaderReport", 40);
    f.AddBand("FooterPage", 30);
    f.AddBand("FooterReport", 30);
    ASSERT_EQ(f.Run(), 1);
    ASSERT_EQ(f.Pager->Columns.size(), 1u);
    EXPECT_EQ(f.Pager->Columns[0].ToLine, 0);
    EXPECT_TRUE(f.Pager->EOP(static_cast<TReportMetaPage*>(f.Pager->Pages().GetItem(0))));
    const std::string text = f.PdfText();
    EXPECT_NE(text.find("HeaderReport:"), std::string::npos) << text;
    EXPECT_NE(text.find("FooterPage:"), std::string::npos) << text;
    EXPECT_NE(text.find("FooterReport:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Detail:"), std::string::npos) << text;
}

// Columns fill in reading order, so right to left the first one painted must have the largest Left
// and touch the right margin. If a column holds 9 rows, page one covers rows 0 to 26 and the next
// page starts at row 27, which is 3 * perColumn.
TEST(pmrDeskViewers, ThreeColumnsRightToLeftFillTheRightmostFirst) {
    TLayoutFixture f(Numbered(80));
    f.Report->PrintInfo().NumberColumns = 3;
    const Integer pages = f.Run(bdRightToLeft);
    const Integer perColumn = f.RowsPerPage();
    // Guards against a trivial layout: the 80 lines have to overflow one page, or the checks on
    // the second page would have nothing to look at.
    ASSERT_GT(perColumn, 2);
    ASSERT_GE(pages, 2);
    const std::vector<TColumnRecord> first = f.Pager->Of(0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_GT(first[0].Rect.Left, first[1].Rect.Left) << "the first column is the rightmost";
    EXPECT_GT(first[1].Rect.Left, first[2].Rect.Left);
    EXPECT_EQ(first[0].Rect.Right, f.Pager->PageWidth() - f.Pager->MarginRight());
    EXPECT_EQ(first[0].FromLine, 0);
    EXPECT_EQ(first[0].ToLine, perColumn);
    EXPECT_EQ(first[1].FromLine, perColumn);
    const std::vector<TColumnRecord> second = f.Pager->Of(1);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].Number, 4);
    EXPECT_EQ(second[1].Number, 5);
    EXPECT_EQ(second[2].Number, 6);
    EXPECT_EQ(second[0].FromLine, 3 * perColumn);

    // On paper the first line reads, left to right: the third column's row,
    // the second's, then row 1.
    const std::string text = f.PdfText("-layout");
    // With -layout, pdftotext keeps the physical arrangement, so the top cells of all three
    // columns share the first line of text.
    const std::string line = text.substr(0, text.find('\n'));
    // Items are numbered from 1 but rows from 0, hence the + 1. With 9 rows a column, the three
    // tops are Item 19, Item 10 and Item 1.
    const size_t third = line.find("Detail:Item " + std::to_string(2 * perColumn + 1));
    const size_t middle = line.find("Detail:Item " + std::to_string(perColumn + 1));
    // "Item 1" is also the beginning of "Item 10" and "Item 19", so a plain search would stop at
    // another column. The trailing space singles it out; if the cell ends the line and has no
    // space after it, the last match is taken instead.
    const size_t one =
        line.find("Detail:Item 1 ") != std::string::npos ? line.find("Detail:Item 1 ") : line.rfind("Detail:Item 1");
    ASSERT_NE(third, std::string::npos) << line;
    ASSERT_NE(middle, std::string::npos) << line;
    ASSERT_NE(one, std::string::npos) << line;
    EXPECT_LT(third, middle);
    EXPECT_LT(middle, one);
}

TEST(pmrDeskViewers, NoneOrOneColumnIsTheWholeMarginWidthWithoutGap) {
    // A column count of 0 has to behave like 1. The gap of 200 is set on purpose: if it were
    // applied to a lone column, the rectangle would no longer reach from margin to margin.
    for (const Integer columns : {0, 1}) {
        SCOPED_TRACE(columns);
        TLayoutFixture f(Numbered(3));
        f.Report->PrintInfo().NumberColumns = columns;
        f.Report->PrintInfo().SpaceColumns = 200;
        ASSERT_EQ(f.Run(), 1);
        ASSERT_EQ(f.Pager->Columns.size(), 1u);
        const TRect r = f.Pager->Columns[0].Rect;
        EXPECT_EQ(r.Left, f.Pager->MarginLeft());
        EXPECT_EQ(r.Right, f.Pager->PageWidth() - f.Pager->MarginRight());
        EXPECT_EQ(f.Pager->Columns[0].Number, 1);
    }
}

TEST(pmrDeskViewers, ARowTallerThanTheBodyIsCutOnAPageOfItsOwn) {
    TLayoutFixture f(Numbered(3));
    // Far taller than a page body, so no row can ever fit whole. The pager must still place it and
    // move on.
    f.Report->Detail->SetRowHeight(5000);
    ASSERT_EQ(f.Run(), 3);
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // With one column per page, the index into Columns is also the page index, and page i
        // holds just the range from i to i + 1.
        EXPECT_EQ(f.Pager->Columns[static_cast<size_t>(i)].FromLine, i);
        EXPECT_EQ(f.Pager->Columns[static_cast<size_t>(i)].ToLine, i + 1);
    }
    const std::string text = f.PdfText();
    // Three matches for three rows mean that the overflow is dropped: a cut row does not print its
    // text again on a following page.
    EXPECT_EQ(Occurrences(text, "Detail:Item "), 3u) << text;
}

TEST(pmrDeskViewers, AHeaderThatLeavesNoBodyStillPlacesEveryRow) {
    TLayoutFixture f(Numbered(2));
    f.AddBand("HeaderPage", 5000);
    ASSERT_EQ(f.Run(), 2) << "each page takes one row instead of paging forever";
    // The last range ending at 2 shows that both rows were placed, so the page count was not
    // reached by giving up early. RowsPerPage would be no help here, as the body height is
    // negative.
    EXPECT_EQ(f.Pager->Columns.back().ToLine, 2);
}

TEST(pmrDeskViewers, SplitDetailsStartsAPageAtEachNewMasterRow) {
    // Master A has the lines a1 and a2, master B only b1. All of them would fit on one page, so
    // the second page can come only from the split.
    TLayoutFixture f({{1, "A", {}, 0, {{11, "a1"}, {12, "a2"}}}, {2, "B", {}, 0, {{21, "b1"}}}}, true);
    f.Report->Detail->SetSplitDetails(true);
    ASSERT_EQ(f.Run(), 2);
    const TColumnRecord& first = f.Pager->Columns[0];
    EXPECT_EQ(first.FromLine, 0);
    // The first row starts a new master too. Breaking before it would leave an empty page one, so
    // the break has to wait until the page holds something.
    EXPECT_GT(first.ToLine, 0) << "the first page does not start empty";
    const TpmrRow* opening = f.Report->GetRows(f.Pager->Columns[1].FromLine);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->Section(), f.Report->Detail);
    const std::string text = f.PdfText();
    // Takes what follows the first form feed, that is page two. Were there no form feed, npos + 1
    // wraps to 0 and the whole text is searched, so the check for a2 would fail instead of passing
    // unnoticed.
    const std::string page2 = text.substr(text.find('\f') + 1);
    EXPECT_NE(page2.find("Detail:b1"), std::string::npos) << text;
    EXPECT_EQ(page2.find("Detail:a2"), std::string::npos) << text;
}

TEST(pmrDeskViewers, TheLastRowMovesToJoinTheReportFooter) {
    // This first fixture is run only to get a pager with its page size and margins, from which the
    // row count for the second fixture is worked out.
    TLayoutFixture f({});
    f.AddBand("FooterReport", 3 * DetailHeight);
    f.Run();
    const Integer perPage = f.RowsPerPage();
    // Every row fits on page 1, but the last row with the footer does not.
    TLayoutFixture g(Numbered(perPage));
    g.AddBand("FooterReport", 3 * DetailHeight);
    ASSERT_EQ(g.Run(), 2);
    // With 9 rows to a page, all nine would fit, but the footer needs the height of three more.
    // Page one therefore stops at 8, and row 8, printed as Item 9, opens page two so that the
    // footer does not stand alone.
    EXPECT_EQ(g.Pager->Columns[0].ToLine, perPage - 1);
    EXPECT_EQ(g.Pager->Columns[1].FromLine, perPage - 1);
    const std::string text = g.PdfText();
    const size_t formFeed = text.find('\f');
    EXPECT_EQ(text.substr(0, formFeed).find("FooterReport:"), std::string::npos) << "only on the last page";
    EXPECT_NE(text.substr(formFeed).find("FooterReport:"), std::string::npos);
    EXPECT_NE(text.substr(formFeed).find("Detail:Item " + std::to_string(perPage)), std::string::npos);
}

TEST(pmrDeskViewers, DetailTitlesRepeatOnContinuationPagesOnly) {
    TLayoutFixture f(Numbered(30));
    f.Report->Detail->SetAppendDetailTitles(true);
    // The title belongs to the design cell, so it is set before Run generates the rows. The first
    // cell of the first design row is the Name cell that the fixture added.
    auto* name = static_cast<TpmrDesignCell*>(f.Report->Detail->DesignRows()->First()->First());
    name->Info().Title = "Customer";
    const Integer pages = f.Run();
    ASSERT_GE(pages, 3);
    const std::string text = f.PdfText();
    // The run's own title row opens page 1; each later page repeats it once.
    EXPECT_EQ(Occurrences(text, "Customer"), static_cast<size_t>(pages));
    std::vector<std::string> pageTexts;
    // Cuts the text at each form feed and drops what follows the last one. As every page ends with
    // a form feed, the number of pieces equals the page count.
    for (size_t from = 0, at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        pageTexts.push_back(text.substr(from, at - from));
    ASSERT_EQ(pageTexts.size(), static_cast<size_t>(pages));
    // The total alone could hide one page with two titles and another with none, so each page is
    // counted by itself.
    for (const std::string& page : pageTexts)
        EXPECT_EQ(Occurrences(page, "Customer"), 1u) << page;
}

TEST(pmrDeskViewers, SavedPagesGetTheirOwnExtension) {
    struct TCase {
        const char* Given;
        const char* Written;
    };
    // The extension is added unless the name already has it in any letter case. A different
    // extension is kept and extended, so "sales.dlg" becomes "sales.dlg.drep".
    const TCase cases[] = {{"sales", "sales.drep"}, {"sales.dlg", "sales.dlg.drep"}, {"sales.DREP", "sales.DREP"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Given);
        EXPECT_EQ(pmrDeskViewers::PagesFileName(c.Given), c.Written);
    }
    EXPECT_EQ(pmrDeskViewers::PagesFileFilter(), "*.drep");

    TLayoutFixture f(Numbered(12));
    const Integer pages = f.Run();
    const kvtest::TempDir dir;
    // The method returns the path it wrote, extension included. Loading has to use that path,
    // since the one passed in names no file.
    const std::string written = f.Pager->SaveReportPages((std::filesystem::path(dir.Path()) / "sales").string());
    EXPECT_EQ(std::filesystem::path(written).filename(), "sales.drep");
    TPages loaded;
    loaded.LoadFromFile(written);
    EXPECT_EQ(loaded.Count(), pages);
    EXPECT_EQ(loaded.GetItem(0)->ClassName(), "TReportMetaPage");
}

TEST(pmrDeskViewers, SevenViewersRegisterInOrderWithTheirCapabilities) {
    struct TCase {
        const char* Name;
        TViewerCapabilites Capabilities;
    };
    const TCase cases[] = {{"pmrBrowserViewer", {vcapDesign, vcapPreview}},
                           {"pmrPreviewViewer", {vcapDesign, vcapBrowse, vcapPreview}},
                           {"pmrPrintViewer", {vcapBrowse, vcapPreview}},
                           {"pmrPDFPrintViewer", {vcapBrowse, vcapPreview}},
                           {"pmrImagePrintViewer", {vcapBrowse, vcapPreview}},
                           {"pmrSimpleChartViewer", {vcapDesign, vcapBrowse, vcapPreview}},
                           {"pmrPieChartViewer", {vcapDesign, vcapBrowse, vcapPreview}}};
    auto report = MakeReport();
    // An assertion, not an expectation, because the loop below indexes the report's viewers by the
    // positions in cases.
    ASSERT_EQ(report->Viewers().size(), std::size(cases));
    std::vector<std::string> browsable;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        // Viewers are compared by position, so registering the same seven in another order fails
        // as well.
        const TpmrViewer& viewer = *report->Viewers()[i];
        EXPECT_EQ(viewer.Name(), cases[i].Name);
        EXPECT_EQ(viewer.GetCapabilites(), cases[i].Capabilities);
        EXPECT_EQ(viewer.Report(), report.get());
        if (viewer.GetCapabilites().Contains(vcapBrowse)) browsable.push_back(viewer.Name());
    }
    // What the browser window's viewer menu offers: every other viewer.
    EXPECT_EQ(browsable,
              (std::vector<std::string>{"pmrPreviewViewer", "pmrPrintViewer", "pmrPDFPrintViewer",
                                        "pmrImagePrintViewer", "pmrSimpleChartViewer", "pmrPieChartViewer"}));
    // The lookup ignores letter case, which the tests that pass "PMRPRINTVIEWER" as the Viewer
    // parameter also rely on.
    EXPECT_NE(dynamic_cast<TpmrPreviewViewer*>(report->FindViewer("PMRPREVIEWVIEWER")), nullptr);
}

TEST(pmrDeskViewers, APrintBrowserHoldsExactlyTheParametersItWasMadeWith) {
    auto report = MakeReport(Numbered(2));
    auto* registered = dynamic_cast<TpmrPrintViewer*>(report->FindViewer("pmrPrintViewer"));
    ASSERT_NE(registered, nullptr);
    // A leftover on the registered viewer, which CreateBrowser uses as a model. The new browser
    // must take its parameters from the argument alone, so this one may not turn up there.
    registered->Params()->AddValue("Stale", TValue::From<std::string>("x"));
    auto params = prmClasses::MakeParams();
    params->AddValue("PrinterNames", TValue::From<std::string>("pmrB"));
    std::shared_ptr<IReportBrowser> browser = registered->CreateBrowser(params.get());
    auto* print = dynamic_cast<TpmrPrintViewer*>(browser.get());
    ASSERT_NE(print, nullptr);
    EXPECT_NE(print, registered);
    EXPECT_EQ(print->BrowsedReport(), report.get());
    EXPECT_FALSE(print->Params()->IsExist("Stale"));
    EXPECT_EQ(print->Params()->ItemOfName("PrinterNames")->GetAsString(), "pmrB");
    EXPECT_EQ(report->Browsers()->Count(), 1);
    // The report lists the new browser, as the count shows, so it is taken off again before the
    // local pointers go.
    report->RemoveBrowser(print);
}

TEST(pmrDeskViewers, APDFExportFileNameWritesThePDFAndKeepsTheBrowser) {
    tkForms::EnsureApplication();
    const kvtest::TempDir dir;
    const std::string file = (std::filesystem::path(dir.Path()) / "bill.pdf").string();
    auto params = prmClasses::MakeParams();
    params->AddValue("Viewer", TValue::From<std::string>("PMRPDFPRINTVIEWER"));
    // With this parameter Show writes the file straight away. The browser stays listed afterwards,
    // unlike after printing, where the count drops to 0.
    params->AddValue("PDFExportFileName", TValue::From<std::string>(file));
    auto report =
        MakeReport({{1, "فاتورة ضريبية", Currency(1250), 1}, {2, "Second line", Currency(5), 2}}, false, params);
    report->AddCell(report->Detail, 0, "Name")->SetWidth(300);
    ASSERT_TRUE(report->Show());
    EXPECT_EQ(report->Browsers()->Count(), 1) << "the caller frees the report";
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = kvtest::RunTool({"pdftotext", file, "-"});
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;
}

// --- printing on the test's CUPS server ------------------------------------------------------------

namespace {

// A "pmrPrintViewer" report on the test's queues, with the confirmation the
// print dialogs would ask answered by the test.
class pmrDeskViewersPrint : public ::testing::Test {
protected:
    void SetUp() override {
        PMR_REQUIRE_CUPS();
        tkForms::EnsureApplication();
        pmrPrinters::pmrPrinter().Refresh();
        // The server's job list carries over from test to test, so each test notes its length and
        // looks only at what comes later.
        before = pmrtest::TTestCups::Instance().Jobs().size();
    }
    // The print dialogs' confirmation comes back for the tests after these.
    void TearDown() override { pmrDeskViewers::ConfirmPrintInfo() = installed; }

    static std::unique_ptr<TTestReport> PrintReport(bool ShowConfirm) {
        auto params = prmClasses::MakeParams();
        params->AddValue("Viewer", TValue::From<std::string>("PMRPRINTVIEWER"));
        params->AddValue("PrinterNames", TValue::From<std::string>("pmrB"));
        params->AddValue("ShowProgress", TValue::From<bool>(false));
        auto report =
            MakeReport({{9007199254740993, "فاتورة ضريبية", Currency(1250), 1}, {2, "Second line", Currency(5), 2}},
                       false, params);
        report->AddCell(report->Detail, 0, "Name")->SetWidth(300);
        // Decides whether Show consults the ConfirmPrintInfo callback before it prints.
        report->PrintInfo().ShowConfirm = ShowConfirm;
        return report;
    }
    std::vector<pmrtest::TCupsJob> NewJobs() const {
        auto jobs = pmrtest::TTestCups::Instance().Jobs();
        // Relies on new jobs being added at the end of the list: with 4 jobs before and 6 now, the
        // last two are returned.
        return {jobs.begin() + Integer(before), jobs.end()};
    }

    size_t before = 0;
    // Read when the fixture is constructed, so TearDown has the real callback to put back even if
    // SetUp stops early. The callbacks that the tests install refer to their local variables and
    // must not stay behind.
    pmrDeskViewers::TConfirmPrintInfo installed = pmrDeskViewers::ConfirmPrintInfo();
};

} // namespace

TEST_F(pmrDeskViewersPrint, WithoutConfirmationThePrintViewerPrintsAtOnceAndLeavesTheReport) {
    int asked = 0;
    // The comma expression counts the call and then agrees. Since the answer is yes, an unwanted
    // question would still let the job print, and only the counter would give it away.
    pmrDeskViewers::ConfirmPrintInfo() = [&asked](TPrintInfo&) { return ++asked, true; };
    auto report = PrintReport(false);
    ASSERT_TRUE(report->Show());
    EXPECT_EQ(asked, 0);
    const auto jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Queue, "pmrB");
    const std::string text = pmrtest::PdfText(jobs[0].Document);
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;
    EXPECT_NE(text.find("فاتورة ضريبية"), std::string::npos) << text;
    // Once the job is sent, the browser has removed itself from the report.
    EXPECT_EQ(report->Browsers()->Count(), 0);
}

TEST_F(pmrDeskViewersPrint, TheConfirmationDecidesWhetherThePrintViewerPrints) {
    struct TCase {
        const char* Name;
        bool Installed;
        bool Accept;
        size_t Jobs;
    };
    // The third case has confirmation asked for but no callback to give it; that counts as a
    // refusal, so nothing is printed.
    const TCase cases[] = {{"accepted", true, true, 1}, {"cancelled", true, false, 0}, {"no dialog", false, false, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int asked = 0;
        // Cleared on each turn, as the callback of the previous case refers to variables that no
        // longer exist.
        pmrDeskViewers::ConfirmPrintInfo() = nullptr;
        if (c.Installed)
            pmrDeskViewers::ConfirmPrintInfo() = [&asked, &c](TPrintInfo& Info) {
                ++asked;
                EXPECT_TRUE(Info.ShowConfirm);
                return c.Accept;
            };
        // Taken anew for each case; otherwise the job of the accepted case would be counted again
        // in the cancelled one.
        before = pmrtest::TTestCups::Instance().Jobs().size();
        auto report = PrintReport(true);
        // Show returns true for a cancelled print as well, so only the number of jobs tells the
        // cases apart.
        ASSERT_TRUE(report->Show());
        EXPECT_EQ(asked, c.Installed ? 1 : 0);
        EXPECT_EQ(NewJobs().size(), c.Jobs);
        EXPECT_EQ(report->Browsers()->Count(), 0) << "the print browser leaves its report";
    }
}

TEST_F(pmrDeskViewersPrint, AFailedPrintStillLeavesTheReport) {
    // The exception comes from inside the confirmation, while the browser is listed with the
    // report. It has to reach the caller of Show, and the browser must be taken off on the way
    // out.
    pmrDeskViewers::ConfirmPrintInfo() = [](TPrintInfo&) -> bool {
        throw Exception("Cannot print \"pmrB\": the dialog failed");
    };
    auto report = PrintReport(true);
    EXPECT_THROW(report->Show(), Exception);
    EXPECT_EQ(report->Browsers()->Count(), 0);
    EXPECT_TRUE(NewJobs().empty());
}

TEST_F(pmrDeskViewersPrint, TheImageViewerNeverPrints) {
    const kvtest::TempDir dir;
    // This local hides the fixture's member of the same name. NewJobs still reads the member, so
    // the job count is not affected.
    const tkDialogs::TSaveChooser before =
        tkDialogs::SetSaveChooser([&dir](const TSaveDialog&, std::string& FileName) {
            FileName = (std::filesystem::path(dir.Path()) / "pages.jpg").string();
            return true;
        });
    auto report = PrintReport(false);
    // The viewer is looked up when Show runs, so changing the parameter on a finished report is
    // enough.
    report->Params()->GetParam("Viewer")->SetAsString("pmrImagePrintViewer");
    ASSERT_TRUE(report->Show());
    tkDialogs::SetSaveChooser(before);
    EXPECT_TRUE(NewJobs().empty());
    // The page number goes in front of the extension: the chosen "pages.jpg" is written as
    // "pages-001.jpg" for the first page.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "pages-001.jpg"));
    EXPECT_EQ(report->Browsers()->Count(), 0);
}

// With no printer to print on (the default named by LPDEST is no queue of the
// server), the print viewer throws nothing: the user is asked whether to save
// the pages as a PDF file; yes writes it where the save dialog says, no writes
// nothing, and either way the report is left and no job is queued.
TEST_F(pmrDeskViewersPrint, WithoutAPrinterThePrintViewerOffersThePagesAsPDF) {
    const char* lpdest = std::getenv("LPDEST");
    // Copied at once, because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string kept = lpdest != nullptr ? lpdest : "";
    ::setenv("LPDEST", "pmrNoSuchQueue", 1);
    pmrPrinters::pmrPrinter().Refresh();
    struct TCase {
        const char* Name;
        Integer Answer;
        bool Written;
    };
    const TCase cases[] = {{"yes", mrYes, true}, {"no", mrNo, false}};
    // Some systems name a default printer whatever LPDEST says. The cases cannot be set up there,
    // so the loop is left at once and the test is reported as skipped.
    const bool noDefault = QPrinterInfo::defaultPrinterName().isEmpty();
    for (const TCase& c : cases) {
        if (!noDefault) break;
        SCOPED_TRACE(c.Name);
        const kvtest::TempDir dir;
        const std::string file = (std::filesystem::path(dir.Path()) / "bill.pdf").string();
        const tkDialogs::TSaveChooser chooser = tkDialogs::SetSaveChooser([&file](const TSaveDialog&, std::string& FileName) {
            FileName = file;
            return true;
        });
        auto boxer = std::make_shared<prmtest::TRecordingBoxer>();
        boxer->Answer = c.Answer;
        prmClasses::MsgBox()->SetMsgBoxer(boxer);
        auto report = PrintReport(false);
        // PrintReport names pmrB, which exists. Clearing the name leaves only the default printer
        // to try.
        report->Params()->GetParam("PrinterNames")->SetAsString("");
        EXPECT_NO_THROW(EXPECT_TRUE(report->Show()));
        // Message boxer and save chooser are put back before the assertion below, which leaves the
        // test when it fails; the chooser also refers to this turn's file name.
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        tkDialogs::SetSaveChooser(chooser);
        ASSERT_EQ(boxer->Shown.size(), 1u) << "one question";
        // Compared through Translate, so the check holds whatever language the messages are in.
        EXPECT_EQ(boxer->Shown[0].Msg, pmrClasses::Translate("reports->msgNoPrinterSavePDF", nullptr));
        EXPECT_EQ(std::filesystem::exists(file), c.Written);
        if (c.Written) EXPECT_NE(pmrtest::PdfText(file).find("Second line"), std::string::npos);
        EXPECT_TRUE(NewJobs().empty());
        EXPECT_EQ(report->Browsers()->Count(), 0);
    }
    // An empty LPDEST and an unset one are treated alike, and both end up unset.
    if (kept.empty())
        ::unsetenv("LPDEST");
    else
        ::setenv("LPDEST", kept.c_str(), 1);
    pmrPrinters::pmrPrinter().Refresh();
    // Comes last because GTEST_SKIP returns from the test; any earlier, and LPDEST would keep the
    // made-up queue name.
    if (!noDefault) GTEST_SKIP() << "the printing system still names a default printer";
}
