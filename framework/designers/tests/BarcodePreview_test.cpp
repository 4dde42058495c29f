// The barcode preview window over a report shown through "pmrBarcodeViewer":
// its commands while the report generates and after, the labels it draws,
// paging and zoom, printing the current page through the barcode print
// viewer, and how it looks.

#include "framework/designers/BarcodePreview.h"

#include "framework/designers/BarcodeDesigner.h"
#include "framework/designers/tests/BarcodeTesting.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/tests/pmrTestCups.h"

#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// Each test keeps its report in FReport. The fixture's members outlive TearDown, so the windows
// are freed while the report they belong to still exists.
class BarcodePreviewTest : public ::testing::Test {
protected:
    // The test's CUPS server first: the printer list reads the server it finds the first time.
    void SetUp() override {
        static_cast<void>(pmrtest::TTestCups::Instance());
        tkForms::EnsureApplication();
    }
    // The confirmation hook is shared by the whole program and must not keep a lambda that refers
    // to a finished test's locals. Pending messages run before the windows go. The loop looks up
    // the first browser afresh after each FreeForm, so it ends once the list is empty or begins
    // with another kind of browser.
    void TearDown() override {
        pmrDeskViewers::ConfirmPrintInfo() = installed;
        Application()->ProcessMessages();
        while (TPreviewForm* form = Window())
            Application()->FreeForm(form);
    }

    // A report of Rows codes shown in the preview window; OnRow runs at each generated line.
    TTestReport& Show(Integer Rows, std::function<void(Integer Line)> OnRow = nullptr,
                      std::shared_ptr<IMiscParams> Params = nullptr) {
        // A caller's Params object is extended in place with the viewer's name; a null one is
        // replaced by a fresh set.
        if (!Params) Params = prmClasses::MakeParams();
        Params->AddValue("Viewer", TValue::From<std::string>("pmrBarcodeViewer"));
        FReport = bctest::CodeReport(Rows, Params);
        TTestReport* report = FReport.get();
        // The handler is registered with the report it points to and reads the row being
        // generated. OnRow runs before the cell gets its text and receives Qty, which CodeLines
        // counts from 1, so Line == 3 means the third row.
        FReport->RegisterRequest("Name", [report, OnRow](TkvrCell* Cell) {
            if (OnRow) OnRow(static_cast<Integer>(report->Current().Qty));
            Cell->SetAsString(report->Current().Name);
        });
        // A new viewer has an empty label design, so one must be set before Show generates the
        // report and draws the labels.
        bctest::BarcodeViewer(*FReport)->SetItemsData(bctest::LabelDesign());
        EXPECT_TRUE(FReport->Show());
        return *FReport;
    }
    // Null before Show, after the window has left the report, and when the first browser is not a
    // preview window. Browsers further down the list are not looked at.
    TPreviewForm* Window() const {
        if (!FReport || FReport->Browsers()->Count() == 0) return nullptr;
        return dynamic_cast<TPreviewForm*>(FReport->Browsers()->Items(0));
    }

    std::unique_ptr<TTestReport> FReport;
    // Copied when the fixture is built, before a test can install its own hook.
    pmrDeskViewers::TConfirmPrintInfo installed = pmrDeskViewers::ConfirmPrintInfo();
};

// The enabled flags are compared as one value: {false, true, false} is a running report and {true,
// false, true} a finished one.
struct TCommandState {
    bool Print;
    bool Stop;
    bool Close;
    bool operator==(const TCommandState&) const = default;
};
TCommandState State(const TPreviewForm& Form) {
    return {Form.PrintMnu->Enabled(), Form.StopMnu->Enabled(), Form.CloseMnu->Enabled()};
}

} // namespace

TEST_F(BarcodePreviewTest, CloseIsDisabledWhileTheReportGenerates) {
    std::vector<TCommandState> during;
    Show(8, [&](Integer Line) {
        // The window is already in the report's browser list while rows are generated, so its
        // state can be read from inside the row handler.
        if (Line == 3) during.push_back(State(*Window()));
    });
    // Exactly one sample shows that the third row was reached, and reached once; without it
    // during[0] would not exist.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0], (TCommandState{false, true, false}));
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(State(*form), (TCommandState{true, false, true}));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), "معاينة");
    EXPECT_EQ(form->Report(), FReport.get());
    EXPECT_EQ(form->Viewer(), bctest::BarcodeViewer(*FReport));
    EXPECT_EQ(form->PrintViewer(), FReport->FindViewer("pmrBarcodePrintViewer"));
}

TEST_F(BarcodePreviewTest, StopCancelsTheRunningReport) {
    Show(40, [&](Integer Line) {
        // Clicked from inside the generation, so the report is cancelled while Show is still on
        // the stack. Show must still answer true, which the helper expects.
        if (Line == 3) Window()->StopMnu->Click();
    });
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    EXPECT_LT(FReport->Items()->Count(), 40) << "the generation stopped";
    EXPECT_TRUE(form->CloseMnu->Enabled());
    EXPECT_FALSE(form->StopMnu->Enabled());
}

TEST_F(BarcodePreviewTest, TheLabelsOfEveryRowArePagedOnceTheReportHasFinished) {
    Show(8);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    // Eight labels at six a page need two pages, the second holding two labels.
    EXPECT_EQ(form->Preview.PreviewPager().Count(), 2) << "six labels a page";
    EXPECT_EQ(form->InfoPanel1.Caption(), "صفحة : 1 من أصل : 2");
    form->NextPageMnu->Click();
    EXPECT_EQ(form->InfoPanel1.Caption(), "صفحة : 2 من أصل : 2");
    form->NextPageMnu->Click();
    EXPECT_EQ(form->InfoPanel1.Caption(), "صفحة : 2 من أصل : 2") << "the last page stays";
    form->FirstPageMnu->Click();
    EXPECT_EQ(form->InfoPanel1.Caption(), "صفحة : 1 من أصل : 2");
    // From page 1 the last page is 2, and one step back gives 1 again, so both commands have to
    // work for this caption.
    form->LastPageMnu->Click();
    form->PriorPageMnu->Click();
    EXPECT_EQ(form->InfoPanel1.Caption(), "صفحة : 1 من أصل : 2");
}

TEST_F(BarcodePreviewTest, AnEmptyReportPreviewsEmpty) {
    Show(0);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Preview.PreviewPager().Count(), 0);
    EXPECT_EQ(form->Preview.CurrentPage(), nullptr);
    // A finished report leaves Print enabled even when there are no pages.
    EXPECT_EQ(State(*form), (TCommandState{true, false, true}));
    // Without a current page nothing is saved as a cover.
    bool asked = false;
    // The lambda returns the value of the assignment: it records that the dialog was asked and
    // accepts it at the same time.
    const auto before = tkDialogs::SetSaveChooser([&](const TSaveDialog&, std::string&) { return asked = true; });
    form->SaveAsCoverPageMnu->Click();
    tkDialogs::SetSaveChooser(before);
    EXPECT_FALSE(asked);
}

TEST_F(BarcodePreviewTest, ZoomInAndOutMoveByTen) {
    Show(2);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    struct TCase {
        Integer From;
        TTBXItem* Item;
        Integer To;
    };
    // The last row checks the lower limit: 5 - 10 would be -5, and the zoom stops at 1. The row
    // from 35 shows that the step is a plain ten and does not snap to round values, giving 25.
    const TCase cases[] = {
        {100, form->ZoomInMnu, 110}, {100, form->ZoomOutMnu, 90}, {35, form->ZoomOutMnu, 25}, {5, form->ZoomOutMnu, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From);
        // Each case sets its own starting zoom, so the rows do not depend on each other.
        form->Preview.SetZoom(c.From);
        c.Item->Click();
        EXPECT_EQ(form->Preview.Zoom(), c.To);
        EXPECT_EQ(form->InfoPanel2.Caption(), "Zoom = " + std::to_string(c.To));
    }
}

TEST_F(BarcodePreviewTest, TheCurrentPageIsSavedAsACoverPage) {
    Show(8);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    const kvtest::TempDir dir;
    std::string filter;
    std::string extension;
    // The chooser stands in for the save dialog: it notes what the window asked for and answers
    // with a name in the temporary folder. It refers to locals, so the previous chooser is put
    // back as soon as the command has run.
    const auto before = tkDialogs::SetSaveChooser([&](const TSaveDialog& Dialog, std::string& FileName) {
        filter = Dialog.Filter();
        extension = Dialog.DefaultExt();
        FileName = dir.File("غلاف.dpg");
        return true;
    });
    form->NextPageMnu->Click();
    form->SaveAsCoverPageMnu->Click();
    tkDialogs::SetSaveChooser(before);
    EXPECT_EQ(filter, "Pagora Page|*.dpg");
    EXPECT_EQ(extension, "dpg");
    TPages cover;
    cover.LoadFromFile(dir.File("غلاف.dpg"));
    // The report has two pages, so a count of one shows that the current page alone was written.
    EXPECT_EQ(cover.Count(), 1);
}

TEST_F(BarcodePreviewTest, CalibrationOpensTheLabelDesignerOnTheViewersSettings) {
    Show(8);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(FReport->Browsers()->Count(), 1);
    form->TBXItem7->Click();
    ASSERT_EQ(FReport->Browsers()->Count(), 2) << "the designer window joins the report";
    auto* link = dynamic_cast<TBarcodeDesignerLink*>(FReport->Browsers()->Items(1));
    ASSERT_NE(link, nullptr);
    TBarcodeDesigningForm* designer = link->Form();
    ASSERT_NE(designer, nullptr);
    // The addresses are compared, not the contents: the designer works on the viewer's own Info,
    // so what it changes there is changed for the preview too.
    EXPECT_EQ(designer->Info(), &bctest::BarcodeViewer(*FReport)->Info);
    EXPECT_EQ(designer->Report(), FReport.get());
    EXPECT_TRUE(designer->Visible()) << "shown, not modal: the preview goes on";
    EXPECT_EQ(form->Preview.PreviewPager().Count(), 2) << "the labels drawn again";
    // Freed here because TearDown looks for preview windows alone and would leave the designer
    // open.
    Application()->FreeForm(designer);
    EXPECT_EQ(FReport->Browsers()->Count(), 1);
}

TEST_F(BarcodePreviewTest, PrintPassesTheCurrentPage) {
    PMR_REQUIRE_CUPS();
    if (!kvtest::HaveTool("zbarimg") || !kvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "zbarimg or pdftoppm is missing";
    // The printer list is read again so that the server's queues are known before the report names
    // one.
    pmrPrinters::pmrPrinter().Refresh();
    auto params = prmClasses::MakeParams();
    params->AddValue("PrinterNames", TValue::From<std::string>("pmrB"));
    params->AddValue("ShowProgress", TValue::From<bool>(false));
    Show(8, nullptr, params);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    // The confirmation chooses the current page alone.
    Integer confirmations = 0;
    pmrDeskViewers::ConfirmPrintInfo() = [&](TPrintInfo& Info) {
        ++confirmations;
        Info.PrintPages = ppCurrent;
        return true;
    };
    form->NextPageMnu->Click();
    // The server is shared between tests and keeps earlier jobs, so the new ones are counted from
    // here.
    const size_t before = pmrtest::TTestCups::Instance().Jobs().size();
    form->PrintMnu->Click();
    const auto jobs = pmrtest::TTestCups::Instance().Jobs();
    ASSERT_EQ(jobs.size() - before, 1u);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(jobs.back().Queue, "pmrB");
    EXPECT_EQ(pmrtest::PdfInfo(jobs.back().Document, "Pages"), "1");
    const kvtest::TempDir dir;
    const std::string read = bctest::ReadPdfLabels(jobs.back().Document, dir);
    const std::vector<TTestLine> lines = bctest::CodeLines(8);
    EXPECT_NE(read.find(lines[6].Name), std::string::npos) << read;
    EXPECT_NE(read.find(lines[7].Name), std::string::npos) << read;
    EXPECT_EQ(read.find(lines[0].Name), std::string::npos) << "the first page is not printed: " << read;
    EXPECT_EQ(FReport->Browsers()->Count(), 1) << "the window stays, the print browser left";
}

TEST_F(BarcodePreviewTest, TheWindowRendersRightToLeftAndLeftToRight) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "BarcodePreview";
    std::filesystem::create_directories(folder);
    Show(8);
    TPreviewForm* form = Window();
    ASSERT_NE(form, nullptr);
    // The window opens right to left, so the first pass changes nothing and the second switches
    // the direction of the same window.
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        if (!rtl) form->SetBiDiMode(bdLeftToRight);
        EXPECT_EQ(form->Preview.PreviewPager().Count(), 2) << "the labels are drawn again in the new direction";
        const QImage shot = form->Grab();
        ASSERT_FALSE(shot.isNull());
        // The first panel sits at the leading edge: its right side meets the bar's width in right
        // to left, and its left side is 0 in left to right.
        const Integer right = form->InfoPanel0.Left() + form->InfoPanel0.Width();
        if (rtl)
            EXPECT_EQ(right, form->InfoBar.Width());
        else
            EXPECT_EQ(form->InfoPanel0.Left(), 0);
        EXPECT_TRUE(
            shot.save(QString::fromStdString((folder / (rtl ? "preview-rtl.png" : "preview-ltr.png")).string())));
    }
}
