// The barcode viewers: their registration and stored defaults, the
// parameters that change them, and the labels the print viewer puts out, on
// the test's CUPS server and into PDF, read back with zbarimg.

#include "framework/designers/BarcodeViewers.h"

#include "framework/designers/tests/BarcodeTesting.h"
#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/pmrViewers.h"
#include "framework/reports/tests/pmrTestCups.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

TEST(BarcodeViewers, TheTwoViewersRegisterAfterTheReportViewers) {
    auto report = MakeReport();
    const auto& viewers = report->Viewers();
    // An assertion, because the positions read below would not exist in a shorter list. The
    // barcode viewers stand last only until a test registers pmrBarcodeViewer again, which moves
    // it behind the print viewer.
    ASSERT_EQ(viewers.size(), 9u);
    EXPECT_EQ(viewers[6]->Name(), "pmrPieChartViewer");
    EXPECT_EQ(viewers[7]->Name(), "pmrBarcodeViewer");
    EXPECT_EQ(viewers[8]->Name(), "pmrBarcodePrintViewer");
    // Names alone could belong to any viewer class, so the objects' types are checked as well.
    EXPECT_NE(dynamic_cast<TpmrBarcodeViewer*>(viewers[7].get()), nullptr);
    EXPECT_NE(dynamic_cast<TpmrBarcodePrintViewer*>(viewers[8].get()), nullptr);
    // Found by name without regard to case.
    EXPECT_EQ(report->FindViewer("PMRBARCODEVIEWER"), viewers[7].get());
    EXPECT_EQ(report->FindViewer("pmrbarcodeprintviewer"), viewers[8].get());
    EXPECT_EQ(viewers[8]->GetCapabilites(), (TViewerCapabilites{vcapBrowse, vcapPreview}));
}

TEST(BarcodeViewers, ANewBarcodeViewerHasTheSheetDefaults) {
    auto report = MakeReport();
    // The defaults are read from the viewer the report made for itself, before parameters or
    // stored text could touch it.
    const TpmrBarcodeViewer* viewer = bctest::BarcodeViewer(*report);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->RepeatCount(), 1);
    EXPECT_EQ(viewer->CountField(), "");
    EXPECT_EQ(viewer->VSpaces(), 197);
    EXPECT_EQ(viewer->HSpaces(), 197);
    EXPECT_FALSE(viewer->DrawFrame());
    EXPECT_FALSE(viewer->MouseTrace());
    EXPECT_EQ(viewer->StartFrom(), 1);
    EXPECT_EQ(viewer->Zoom(), 100);
    EXPECT_EQ(viewer->ItemsData(), "");
    // Stored with the report's viewers: the published properties, in order.
    std::vector<std::string> names;
    for (const TPropInfo& prop : TpmrBarcodeViewer::Table.Properties)
        names.push_back(prop.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"RepeatCount", "CountField", "VSpaces", "HSpaces", "DrawFrame",
                                               "MouseTrace", "StartFrom", "Zoom", "ItemsData"}));
}

// Writes two changed settings to the report's text and reads them into a second report. Defaults
// are left out of the text, so reading relies on the new viewer already holding them: VSpaces is
// 197 in the copy although the text does not mention it.
TEST(BarcodeViewers, TheSettingsTravelWithTheReportsText) {
    auto report = MakeReport();
    TpmrBarcodeViewer* viewer = bctest::BarcodeViewer(*report);
    viewer->SetRepeatCount(4);
    viewer->SetCountField("Qty_1");
    const std::string text = prmVQL::vqlWriteObject(report.get());
    EXPECT_NE(text.find("Viewer:pmrBarcodeViewer"), std::string::npos) << text;
    EXPECT_NE(text.find("RepeatCount = 4"), std::string::npos) << text;
    EXPECT_EQ(text.find("VSpaces"), std::string::npos) << "a default is left out";

    auto again = MakeReport();
    prmVQL::vqlReadObject(again.get(), text);
    EXPECT_EQ(bctest::BarcodeViewer(*again)->RepeatCount(), 4);
    EXPECT_EQ(bctest::BarcodeViewer(*again)->CountField(), "Qty_1");
    EXPECT_EQ(bctest::BarcodeViewer(*again)->VSpaces(), 197);
}

// Each case starts from a new report, so a value seen in one row cannot come from the row before.
// A parameter with an empty value counts as not given: RepeatCount and StartFrom both stay 1
// instead of becoming 0.
TEST(BarcodeViewers, OnlyTheParametersGivenChangeTheViewer) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        Integer RepeatCount;
        Integer StartFrom;
    };
    const TCase cases[] = {{"count alone", {{"BarcodeCount", "5"}}, 5, 1},
                           {"from alone", {{"BarcodeFrom", "3"}}, 1, 3},
                           {"both", {{"BarcodeCount", "12"}, {"BarcodeFrom", "7"}}, 12, 7},
                           {"empty values", {{"BarcodeCount", ""}, {"BarcodeFrom", ""}}, 1, 1},
                           {"neither", {}, 1, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto report = MakeReport();
        TpmrBarcodeViewer* viewer = bctest::BarcodeViewer(*report);
        auto params = prmClasses::MakeParams();
        for (const auto& [name, value] : c.Params)
            params->AddValue(name, TValue::From<std::string>(value));
        viewer->UpdateFromParams(params.get());
        EXPECT_EQ(viewer->RepeatCount(), c.RepeatCount);
        EXPECT_EQ(viewer->StartFrom(), c.StartFrom);
        // A setting without a parameter in these cases must keep its default.
        EXPECT_EQ(viewer->VSpaces(), 197);
    }
}

TEST(BarcodeViewers, LabelsDrawnIntoAPdfReadBack) {
    if (!kvtest::HaveTool("zbarimg") || !kvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "zbarimg or pdftoppm is missing";
    tkForms::EnsureApplication();
    auto report = bctest::CodeReport(8);
    // The labels are drawn from generated rows, so the report has to run before DrawLabels.
    report->Generate();
    auto pager = rtl::New<TpmrPager>();
    // The pager gets the report's page settings converted to suHiEnglish before drawing, since the
    // number of labels on a page depends on the sheet. The label design is in thousandths of an
    // inch as well.
    pager->PrintInfo = pmrPrinters::ToUnits(report->PrintInfo(), suHiEnglish);
    BarcodeViewers::DrawLabels(report.get(), bctest::LabelDesign(), *pager);
    EXPECT_EQ(pager->Count(), 2) << "six labels a page";
    EXPECT_EQ(pager->PageDPI(), 360);
    const kvtest::TempDir dir;
    const std::string pdf = dir.File("labels.pdf");
    pager->PrintPDF(pdf);
    const std::string read = bctest::ReadPdfLabels(pdf, dir);
    // The codes are looked up in the joined text of all pages, so the order in which the page
    // images are listed does not matter. A code is found only if its bars could be decoded from
    // the image.
    for (const TTestLine& line : bctest::CodeLines(8))
        EXPECT_NE(read.find(line.Name), std::string::npos) << line.Name << " in " << read;
}

// --- printing on the test's CUPS server ------------------------------------------------------------

namespace {

// A report printed as labels through "pmrBarcodePrintViewer" on the queue
// pmrB, the confirmation answered by the test.
class BarcodeViewersPrint : public ::testing::Test {
protected:
    void SetUp() override {
        PMR_REQUIRE_CUPS();
        tkForms::EnsureApplication();
        pmrPrinters::pmrPrinter().Refresh();
        // Counted last, after the printers are refreshed, so that NewJobs begins with the test's
        // own first job.
        before = pmrtest::TTestCups::Instance().Jobs().size();
    }
    // Puts back the hook copied when the fixture was built; a test's replacement refers to locals
    // that are gone by now.
    void TearDown() override { pmrDeskViewers::ConfirmPrintInfo() = installed; }

    // Makes the report without showing it, so that a test can still set the label design or turn
    // the confirmation on. ShowConfirm is off by default here, which lets a report print without
    // calling the hook.
    static std::unique_ptr<TTestReport> PrintReport(Integer Rows) {
        auto params = prmClasses::MakeParams();
        params->AddValue("Viewer", TValue::From<std::string>("pmrBarcodePrintViewer"));
        params->AddValue("PrinterNames", TValue::From<std::string>("pmrB"));
        params->AddValue("ShowProgress", TValue::From<bool>(false));
        auto report = bctest::CodeReport(Rows, params);
        report->PrintInfo().ShowConfirm = false;
        return report;
    }
    std::vector<pmrtest::TCupsJob> NewJobs() const {
        auto jobs = pmrtest::TTestCups::Instance().Jobs();
        // Skips the jobs that were there when before was taken. This relies on the server's list
        // growing at its end; with 4 jobs before and 5 now, the result is the fifth.
        return {jobs.begin() + Integer(before), jobs.end()};
    }

    size_t before = 0;
    pmrDeskViewers::TConfirmPrintInfo installed = pmrDeskViewers::ConfirmPrintInfo();
};

} // namespace

TEST_F(BarcodeViewersPrint, LabelsPrintedOnTheQueueReadBack) {
    if (!kvtest::HaveTool("zbarimg") || !kvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "zbarimg or pdftoppm is missing";
    auto report = PrintReport(8);
    // The design is set on the barcode viewer although the print viewer does the printing: the
    // print viewer takes its labels from the other one in the same report.
    bctest::BarcodeViewer(*report)->SetItemsData(bctest::LabelDesign());
    ASSERT_TRUE(report->Show());
    const auto jobs = NewJobs();
    // Both pages must arrive as one job; a job for each page would give two.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Queue, "pmrB");
    EXPECT_EQ(pmrtest::PdfInfo(jobs[0].Document, "Pages"), "2");
    const kvtest::TempDir dir;
    const std::string read = bctest::ReadPdfLabels(jobs[0].Document, dir);
    for (const TTestLine& line : bctest::CodeLines(8))
        EXPECT_NE(read.find(line.Name), std::string::npos) << line.Name << " in " << read;
    EXPECT_EQ(report->Browsers()->Count(), 0) << "the print browser leaves its report";
}

TEST_F(BarcodeViewersPrint, NothingIsPrintedWithoutLabelsOrWithoutTheirViewer) {
    struct TCase {
        const char* Name;
        Integer Rows;
        bool WithBarcodeViewer;
        bool ShowConfirm;
        bool Accept;
    };
    const TCase cases[] = {{"no barcode viewer", 3, false, false, false},
                           {"a report without rows", 0, true, false, false},
                           {"a refused confirmation", 3, true, true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Must come before PrintReport, because a report gets its viewers when it is made. Taking
        // the viewer off the list later would leave this report with one.
        if (!c.WithBarcodeViewer) pmrViewers::UnregisterpmrViewer("pmrBarcodeViewer");
        int asked = 0;
        // The comma expression counts the call and then answers with the case's choice. The lambda
        // refers to this pass's locals; the next pass or TearDown replaces it.
        pmrDeskViewers::ConfirmPrintInfo() = [&](TPrintInfo&) { return ++asked, c.Accept; };
        // Taken again for each case, so that a job printed by one case is not blamed on the next.
        before = pmrtest::TTestCups::Instance().Jobs().size();
        auto report = PrintReport(c.Rows);
        report->PrintInfo().ShowConfirm = c.ShowConfirm;
        if (c.WithBarcodeViewer) bctest::BarcodeViewer(*report)->SetItemsData(bctest::LabelDesign());
        // Show answers true in these cases too; that nothing was printed can be seen only from the
        // server's jobs.
        ASSERT_TRUE(report->Show());
        // The hook is called once when ShowConfirm is on and not at all when it is off, even if
        // nothing is printed in the end.
        EXPECT_EQ(asked, c.ShowConfirm ? 1 : 0);
        EXPECT_TRUE(NewJobs().empty());
        EXPECT_EQ(report->Browsers()->Count(), 0);
        if (!c.WithBarcodeViewer) {
            // Registered again (now after the print viewer); this report was made without it.
            pmrViewers::RegisterpmrViewer<TpmrBarcodeViewer>();
            EXPECT_EQ(bctest::BarcodeViewer(*report), nullptr);
        }
    }
}

TEST_F(BarcodeViewersPrint, PrintBarcodeWithoutABarcodeViewerAnswersFalse) {
    pmrViewers::UnregisterpmrViewer("pmrBarcodeViewer");
    auto report = bctest::CodeReport(3);
    // Registered again as soon as the report exists, ahead of the assertion below that may leave
    // the test, so that later tests find the viewer. The report itself stays without it.
    pmrViewers::RegisterpmrViewer<TpmrBarcodeViewer>();
    report->Generate();
    auto* print = dynamic_cast<TpmrBarcodePrintViewer*>(report->FindViewer("pmrBarcodePrintViewer"));
    ASSERT_NE(print, nullptr);
    // PrintBarcode is called directly with its own pager, because its answer cannot be seen
    // through Show.
    auto pager = TpmrReportPager::CreateWith<TpmrReportPager>(print);
    EXPECT_FALSE(print->PrintBarcode(*pager));
    EXPECT_TRUE(NewJobs().empty());
}
