// The pager preview window over a report shown through "pmrPreviewViewer":
// its commands while the report generates and after, closing, the page
// position, zoom, page files, print options, printing, and how it looks.

#include "framework/designers/pmrPagerPreview.h"

#include "framework/designers/pmrDeskViewers.h"
#include "framework/designers/pmrEditPrintOptions.h"
#include "framework/designers/pmrPrintConfirm.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/tests/pmrTestCups.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// A desktop on which Shift is held down.
class TShiftDesktop : public osDesktop::TDefaultDesktop {
public:
    // Only the key query is replaced; the rest of the desktop behaves as the default one.
    bool IsKeyDown(int VirtualKey) const override { return VirtualKey == 0x10; }
};

// Show runs a report whose viewer opens the preview window, and the report lists that window among
// its browsers. Window looks it up there each time, so a test also sees when the window has left
// its report.
class pmrPagerPreviewTest : public ::testing::Test {
protected:
    // The test's CUPS server first: the printer list reads the server it finds the first time.
    void SetUp() override {
        // The instance is asked for only so that it exists; the result is dropped on purpose.
        static_cast<void>(pmrtest::TTestCups::Instance());
        tkForms::EnsureApplication();
    }
    void TearDown() override {
        // The hooks are shared by all tests, and their lambdas may refer to locals of the test
        // that set them, so they are cleared here.
        pmrEditPrintOptions::ShowDialogHook() = nullptr;
        pmrPrintConfirm::ShowDialogHook() = nullptr;
        // Windows a test left open go before their report.
        Application()->ProcessMessages();
        // Freeing a form takes it out of the report's browsers, which is what ends this loop.
        while (TpmrPagerPreviewForm* form = Window())
            Application()->FreeForm(form);
    }

    // A report shown in the preview window; OnRow runs at each generated line.
    TTestReport& Show(Integer Lines, std::function<void(Integer Line)> OnRow = nullptr,
                      std::shared_ptr<IMiscParams> Params = nullptr) {
        // Parameters passed by the caller are kept and the viewer is added to them, so a test can
        // also set printer options.
        if (!Params) Params = prmClasses::MakeParams();
        Params->AddValue("Viewer", TValue::From<std::string>("pmrPreviewViewer"));
        std::vector<TTestLine> lines = Numbered(Lines);
        // There must be at least one line, as the first is renamed to give the page an Arabic text
        // to look for.
        lines.front().Name = "فاتورة ضريبية رقم 1";
        FReport = MakeReport(std::move(lines), false, Params);
        FReport->Caption = "تقرير المبيعات";
        TTestReport* report = FReport.get();
        // The handler runs while the report generates, and OnRow is called before the cell gets
        // its text. A test can therefore read or close the window in the middle of a run.
        FReport->RegisterRequest("Name", [report, OnRow](TkvrCell* Cell) {
            if (OnRow) OnRow(static_cast<Integer>(report->Current().ID));
            Cell->SetAsString(report->Current().Name);
        });
        FReport->AddCell(FReport->Detail, 0, "Name")->SetWidth(400);
        // Tall rows spread a few dozen lines over several pages; the tests with 60 lines count on
        // at least three.
        FReport->Detail->SetRowHeight(60);
        // The method returns a reference, so a fatal ASSERT, which needs a void function, cannot
        // be used here.
        EXPECT_TRUE(FReport->Show());
        return *FReport;
    }
    // Gives null before a report is made, after the window has left the report, or when the first
    // browser is of another type.
    TpmrPagerPreviewForm* Window() const {
        if (!FReport || FReport->Browsers()->Count() == 0) return nullptr;
        return dynamic_cast<TpmrPagerPreviewForm*>(FReport->Browsers()->Items(0));
    }

    std::unique_ptr<TTestReport> FReport;
};

// The three flags are compared as one value. Expected values are written in the order Print, Stop,
// Close.
struct TCommandState {
    bool Print;
    bool Stop;
    bool Close;
    bool operator==(const TCommandState&) const = default;
};
TCommandState State(const TpmrPagerPreviewForm& Form) {
    return {Form.PrintMnu->Enabled(), Form.StopMnu->Enabled(), Form.CloseMnu->Enabled()};
}

} // namespace

TEST_F(pmrPagerPreviewTest, PrintingWaitsUntilTheReportIsGenerated) {
    std::vector<TCommandState> during;
    // Print is enabled again by the time Show returns, so the state during the run has to be
    // sampled from inside it.
    Show(40, [&](Integer Line) {
        if (Line == 2) during.push_back(State(*Window()));
    });
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0], (TCommandState{false, true, false}));
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(State(*form), (TCommandState{true, false, true}));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), "تقرير المبيعات");
    EXPECT_EQ(form->Report(), FReport.get());
    ASSERT_NE(form->Pager(), nullptr);
    EXPECT_EQ(form->Pager()->BiDiMode(), bdRightToLeft);
}

TEST_F(pmrPagerPreviewTest, ThePagePositionCountsThePagesMadeSoFar) {
    Show(60);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    // Pages are laid out on demand: 60 lines have been generated, but only the first page is made.
    // Next makes the second, and going back to the first keeps both, hence 1 of 2. Last lays out
    // the rest.
    EXPECT_EQ(form->PagePosition(), "Page:1 of 1");
    form->NextPageMnu->Click();
    EXPECT_EQ(form->PagePosition(), "Page:2 of 2");
    form->FirstPageMnu->Click();
    EXPECT_EQ(form->PagePosition(), "Page:1 of 2");
    form->LastPageMnu->Click();
    const Integer pages = form->Pager()->Count();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(form->PagePosition(), "Page:" + std::to_string(pages) + " of " + std::to_string(pages));
    form->PriorPageMnu->Click();
    // Going back one page leaves the total alone.
    EXPECT_EQ(form->PagePosition(), "Page:" + std::to_string(pages - 1) + " of " + std::to_string(pages));
}

TEST_F(pmrPagerPreviewTest, ClosingDuringGenerationCancelsAndStays) {
    // The flag starts with the value that fails, so the test cannot pass if the callback never
    // runs.
    bool visibleAfterClose = false;
    Show(200, [&](Integer Line) {
        if (Line != 3) return;
        // During a run, Close only asks the report to stop, and the window stays visible and
        // listed. The 200 lines leave enough of the run ahead for the stop to show in the item
        // count.
        Window()->Close();
        visibleAfterClose = Window()->Visible();
    });
    EXPECT_TRUE(visibleAfterClose);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    EXPECT_LT(FReport->Items()->Count(), 200) << "the generation stopped";
    EXPECT_TRUE(form->Visible());
    // Once the report has stopped a close goes through.
    form->Close();
    // A closed window is freed from the message queue, not inside Close, so the messages must run
    // before the browsers are counted.
    Application()->ProcessMessages();
    EXPECT_EQ(FReport->Browsers()->Count(), 0) << "the freed window left its report";
}

TEST_F(pmrPagerPreviewTest, ShiftClosesAtOnceDuringGeneration) {
    // SetDesktop returns the desktop it replaces, which goes back as soon as the run is over.
    const std::shared_ptr<osDesktop::IDesktop> before = osDesktop::SetDesktop(std::make_shared<TShiftDesktop>());
    bool visibleAfterClose = true;
    bool leftDuringRun = false;
    Show(50, [&](Integer Line) {
        if (Line != 3) return;
        // The pointer is kept because Window answers null once the form is closed, while the form
        // itself is still there to be asked whether it is visible.
        TpmrPagerPreviewForm* form = Window();
        form->Close();
        visibleAfterClose = form->Visible();
        leftDuringRun = Window() == nullptr;
    });
    osDesktop::SetDesktop(before);
    EXPECT_FALSE(visibleAfterClose);
    EXPECT_TRUE(leftDuringRun) << "the closed window leaves the report at once";
    EXPECT_GE(FReport->Items()->Count(), 50) << "the generation went on";
    Application()->ProcessMessages();
    EXPECT_EQ(FReport->Browsers()->Count(), 0);
}

TEST_F(pmrPagerPreviewTest, ZoomStaysWithinThePreviewsLimits) {
    Show(5);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    struct TCase {
        Integer From;
        TTBXItem* Item;
        Integer To;
    };
    // One click changes the zoom by 10 and the result is held between 1 and 100000. From 10,
    // zooming out would give 0 and stops at 1; from 99995, zooming in would give 100005 and stops
    // at 100000.
    const TCase cases[] = {{10, form->ZoomOutMnu, 1},
                           {4, form->ZoomOutMnu, 1},
                           {100, form->ZoomInMnu, 110},
                           {100000, form->ZoomInMnu, 100000},
                           {99995, form->ZoomInMnu, 100000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From);
        form->Preview.SetZoom(c.From);
        c.Item->Click();
        EXPECT_EQ(form->Preview.Zoom(), c.To);
        EXPECT_EQ(form->ZoomEditMnu.Text(), std::to_string(c.To)) << "the zoom field follows";
    }
    // The field also works the other way: a number written there sets the zoom.
    form->ZoomEditMnu.SetText("250");
    EXPECT_EQ(form->Preview.Zoom(), 250);
    EXPECT_EQ(form->ZoomEditMnu.Max(), TpmrPreview::MaxZoom);
}

TEST_F(pmrPagerPreviewTest, AcceptedPrintOptionsLayThePagesOutAnew) {
    Show(60);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    // Going to the last page makes every page, so the count is that of the whole report and can be
    // compared with the later one.
    form->LastPageMnu->Click();
    const Integer pagesBefore = form->Pager()->Count();
    // The hook stands in for the modal dialog: it edits the fields as a user would and returns the
    // result.
    pmrEditPrintOptions::ShowDialogHook() = [](TEditPrintOptionsForm* Dialog) {
        Dialog->TopMarginEdit.SetText("1000");
        Dialog->BottomMarginEdit.SetText("1000");
        return mrOk;
    };
    form->TBXItem6->Click();
    EXPECT_EQ(FReport->PrintInfo().MarginTop, 1000);
    // The report and the pager keep margins in different units, so the expected value has to be
    // converted.
    EXPECT_EQ(form->Pager()->PrintInfo.MarginTop, pmrPrinters::ConvertUnits(1000, suLoMetric, suHiEnglish));
    EXPECT_EQ(form->PagePosition(), "Page:1 of 1") << "back at a first page made anew";
    // The old pages were dropped with the old margins, so they must all be made again before the
    // counts are compared.
    form->LastPageMnu->Click();
    EXPECT_GT(form->Pager()->Count(), pagesBefore) << "smaller bodies hold fewer rows";
    // The calibration of the preview viewer is the same dialog; a cancel changes nothing.
    pmrEditPrintOptions::ShowDialogHook() = [](TEditPrintOptionsForm*) { return mrCancel; };
    form->TBXItem7->Click();
    // The value is still the one accepted earlier, since the second dialog was cancelled.
    EXPECT_EQ(FReport->PrintInfo().MarginTop, 1000);
}

TEST_F(pmrPagerPreviewTest, PagesGoToAPageFileAndComeBack) {
    Show(60);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    const kvtest::TempDir dir;
    // The name has no extension, so finding the file with .drep shows that saving added it.
    const std::string chosen = (std::filesystem::path(dir.Path()) / "المبيعات").string();
    std::string filter;
    std::string extension;
    // The chooser stands in for the file dialog; true means a file was chosen. The earlier chooser
    // is kept for the end of the test.
    const auto saveBefore = tkDialogs::SetSaveChooser([&](const TSaveDialog& Dialog, std::string& FileName) {
        filter = Dialog.Filter();
        extension = Dialog.DefaultExt();
        FileName = chosen;
        return true;
    });
    form->SaveReportMnu->Click();
    EXPECT_EQ(filter, "pmr Report|*.drep");
    EXPECT_EQ(extension, "drep") << "saved pages get the page file's own extension";
    // Counted after saving, because saving first lays out the pages that nobody has looked at yet.
    const Integer pages = form->Pager()->Count();
    ASSERT_TRUE(std::filesystem::exists(chosen + ".drep"));
    TPages saved;
    saved.LoadFromFile(chosen + ".drep");
    EXPECT_EQ(saved.Count(), pages);
    EXPECT_GE(pages, 3) << "saving made every page";

    const auto openBefore = tkOpenDialog::SetOpenChooser([&](const TOpenDialog&, std::string& FileName) {
        FileName = chosen + ".drep";
        return true;
    });
    form->LoadReportMnu->Click();
    // The loaded pages are added to those already shown, so three pages would become six.
    EXPECT_EQ(form->Pager()->Count(), 2 * pages) << "the file's pages join, none are laid out after them";

    const std::string cover = (std::filesystem::path(dir.Path()) / "cover.dpg").string();
    // The return value is not kept here: it is the chooser set above, and saveBefore already holds
    // the one to restore.
    tkDialogs::SetSaveChooser([&](const TSaveDialog& Dialog, std::string& FileName) {
        filter = Dialog.Filter();
        FileName = cover;
        return true;
    });
    // The cover is taken from the current page alone, so the file holds one page however long the
    // report is.
    form->FirstPageMnu->Click();
    form->SaveAsCoverPageMnu->Click();
    EXPECT_EQ(filter, "pmr Page|*.dpg");
    TPages coverPages;
    coverPages.LoadFromFile(cover);
    EXPECT_EQ(coverPages.Count(), 1);
    // The choosers refer to locals of this test, so the earlier ones are put back before those go.
    tkDialogs::SetSaveChooser(saveBefore);
    tkOpenDialog::SetOpenChooser(openBefore);
}

TEST_F(pmrPagerPreviewTest, NoCurrentPageSavesNoCover) {
    TpmrPagerPreviewForm form;
    // A pager without a report has no current page, which is the state the cover command has to
    // cope with.
    form.SetPager(TpmrReportPager::CreateWith<TpmrReportPreviewPager>(nullptr));
    ASSERT_EQ(form.Pager()->Current(), nullptr);
    EXPECT_EQ(form.Caption(), "pmr Document");
    EXPECT_EQ(State(form), (TCommandState{false, false, true})) << "no report: only Close";
    bool asked = false;
    // The assignment records the call and returns true at once, so a dialog opened by mistake
    // would be noticed.
    const auto before = tkDialogs::SetSaveChooser([&](const TSaveDialog&, std::string&) { return asked = true; });
    form.SaveAsCoverPageMnu->Click();
    tkDialogs::SetSaveChooser(before);
    EXPECT_FALSE(asked);
}

TEST_F(pmrPagerPreviewTest, ThePrintCommandPrintsThePagesWithoutTheConfirmation) {
    PMR_REQUIRE_CUPS();
    pmrPrinters::pmrPrinter().Refresh();
    auto params = prmClasses::MakeParams();
    params->AddValue("PrinterNames", TValue::From<std::string>("pmrB"));
    params->AddValue("ShowProgress", TValue::From<bool>(false));
    Show(20, nullptr, params);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    Integer confirmations = 0;
    // The comma expression counts the call and accepts, so an unexpected confirmation shows up in
    // the count and does not hold up the test.
    pmrPrintConfirm::ShowDialogHook() = [&](TPrintPageFrom*) { return ++confirmations, mrOk; };
    // The test server is shared and keeps earlier jobs, so only the difference counts.
    const size_t before = pmrtest::TTestCups::Instance().Jobs().size();
    form->PrintMnu->Click();
    const auto jobs = pmrtest::TTestCups::Instance().Jobs();
    ASSERT_EQ(jobs.size() - before, 1u);
    EXPECT_EQ(jobs.back().Queue, "pmrB");
    const std::string text = pmrtest::PdfText(jobs.back().Document);
    EXPECT_NE(text.find("فاتورة ضريبية"), std::string::npos) << text;
    // The last line is in the document although no test step paged to it: printing covers the
    // pages not yet shown.
    EXPECT_NE(text.find("Item 20"), std::string::npos) << text;
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(FReport->Browsers()->Count(), 1) << "the window stays";
}

TEST_F(pmrPagerPreviewTest, TheWindowRendersRightToLeftAndLeftToRight) {
    // The pictures stay in the temporary folder to be looked at, and the next run writes over
    // them.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrPagerPreview";
    std::filesystem::create_directories(folder);
    Show(30);
    TpmrPagerPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        if (!rtl) {
            form->SetBiDiMode(bdLeftToRight);
            // The pager has its own direction, which is checked below after both calls.
            form->ReportChanged();
        }
        const QImage shot = form->Grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(form->Pager()->BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
        // The page position panel sits on the reading side.
        const Integer right = form->StatusPanel0.Left() + form->StatusPanel0.Width();
        if (rtl)
            EXPECT_EQ(right, form->StatusBar.Width());
        else
            EXPECT_EQ(form->StatusPanel0.Left(), 0);
        EXPECT_TRUE(
            shot.save(QString::fromStdString((folder / (rtl ? "preview-rtl.png" : "preview-ltr.png")).string())));
    }
}
