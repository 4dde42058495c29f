// The report properties dialog: the report's values shown, OK writes them,
// Cancel keeps everything, an unknown viewer or language is cleared on OK.

#include "framework/designers/pmrReportProps.h"

#include "framework/designers/tests/pmrPropsTesting.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Tests the report properties dialog by running it for real: Run() queues the test's steps, opens
// the dialog, and the steps then work its controls from inside the modal loop. SetUp gives the
// report known values, so that each test can tell a written property from an untouched one. A test
// ends the dialog with OkBtn or CloseBtn and then reads the report again.
class pmrReportPropsTest : public pmrPropsTesting::TPropsFixture {
protected:
    void SetUp() override {
        TPropsFixture::SetUp();
        TpmrCustomReport& report = Report();
        report.SetName("كشف حساب العميل");
        report.SetDesc("حركة الحساب خلال السنة المالية 2026");
        report.SetBidiMode(prbRightToLeft);
        report.SetPaintMode(pmGrayScale);
        report.SetCoverPageData("/srv/reports/cover.dpg");
        report.SetExportPath("/srv/exports");
        report.SetBorder(true);
        report.SetWrapWord(true);
        report.SetCoverPage(true);
        report.SetNumericsLatin(true);
    }
    // Runs the dialog; Drive works it inside its modal loop.
    bool Run(std::function<void(TpmrReportPropForm&)> Drive) {
        // Queued before the dialog opens, because EditReportProps() doesn't return until it is
        // closed. Drive has to press a button that closes the dialog, or the call below never
        // comes back.
        TThread::Queue([Drive] {
            TpmrReportPropForm* form = pmrPropsTesting::OpenForm<TpmrReportPropForm>();
            ASSERT_NE(form, nullptr);
            Drive(*form);
        });
        return pmrReportProps::EditReportProps(&Report());
    }
    // Joins the properties into one text, so that a single comparison covers them; modes appear as
    // numbers and flags as 0 or 1. A property added to the dialog has to be added here too, or the
    // cancel test won't notice it.
    static std::string Values(const TpmrCustomReport& R) {
        return R.Name() + "|" + R.Desc() + "|" + R.Viewer() + "|" + std::to_string(R.BidiMode()) + "|" +
               std::to_string(R.PaintMode()) + "|" + R.CoverPageData() + "|" + R.LangName() + "|" + R.ExportPath() +
               "|" + std::to_string(R.Border()) + std::to_string(R.WrapWord()) + std::to_string(R.SplitDetails()) +
               std::to_string(R.AppendHeader()) + std::to_string(R.DetailChangedTotals()) +
               std::to_string(R.FooterPageToTail()) + std::to_string(R.CoverPage()) + std::to_string(R.NumericsLatin());
    }
};

TEST_F(pmrReportPropsTest, TheDialogShowsTheReportAndOkWritesIt) {
    ASSERT_FALSE(Report().Viewers().empty()) << "the library's viewers are registered";
    TpmrViewer* viewer = Report().Viewers().back().get();
    Report().SetViewer(viewer->Name());
    const bool accepted = Run([&](TpmrReportPropForm& Form) {
        EXPECT_EQ(Form.ReportNameEdit.Text(), "كشف حساب العميل");
        EXPECT_EQ(Form.ReportBidiModeBox.SelectedTag(), Integer(prbRightToLeft));
        EXPECT_EQ(Form.PaintModeBox.SelectedTag(), Integer(pmGrayScale));
        // One entry more than there are viewers: entry 0 is the empty choice, so index 1 below is
        // the first viewer.
        EXPECT_EQ(Form.ViewersBox.Count(), Integer(Report().Viewers().size()) + 1);
        EXPECT_EQ(Form.ViewersBox.SelectedName(), viewer->Name());
        EXPECT_EQ(Form.ViewersBox.SelectedText(), viewer->Title());
        EXPECT_TRUE(Form.BorderReportChk.Checked());
        Form.ReportNameEdit.SetText("كشف حساب المورد");
        Form.PaintModeBox.SetSelectedTag(Integer(pmMono));
        Form.ViewersBox.SetItemIndex(1);
        Form.SplitDetailsChk.SetChecked(true);
        Form.OkBtn.Click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Report().Name(), "كشف حساب المورد");
    EXPECT_EQ(Report().PaintMode(), pmMono);
    EXPECT_EQ(Report().Viewer(), Report().Viewers().front()->Name());
    EXPECT_TRUE(Report().SplitDetails());
    // Border and export path were not touched in the dialog, so OK must write back the values from
    // SetUp.
    EXPECT_TRUE(Report().Border());
    EXPECT_EQ(Report().ExportPath(), "/srv/exports");
}

TEST_F(pmrReportPropsTest, CancelKeepsEveryProperty) {
    // With a real viewer stored, choosing the empty entry 0 below is a change that would show if
    // Cancel wrote it.
    Report().SetViewer(Report().Viewers().front()->Name());
    const std::string before = Values(Report());
    const bool accepted = Run([](TpmrReportPropForm& Form) {
        Form.ReportNameEdit.SetText("اسم آخر");
        Form.ViewersBox.SetItemIndex(0);
        Form.BorderReportChk.SetChecked(false);
        Form.ReportBidiModeBox.SetItemIndex(-1);
        Form.CloseBtn.Click();
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Values(Report()), before);
}

TEST_F(pmrReportPropsTest, AnUnknownViewerOrLanguageIsClearedOnOk) {
    Report().SetViewer("pmrNoSuchViewer");
    Report().SetLangName("Klingon");
    const bool accepted = Run([](TpmrReportPropForm& Form) {
        // A name that isn't in the list falls back to the empty entry, and OK then stores that in
        // place of the old name.
        EXPECT_EQ(Form.ViewersBox.ItemIndex(), 0);
        EXPECT_EQ(Form.ViewersBox.SelectedText(), "");
        EXPECT_EQ(Form.LangBox.SelectedName(), "");
        Form.OkBtn.Click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Report().Viewer(), "");
    EXPECT_EQ(Report().LangName(), "");
    EXPECT_EQ(Report().BidiMode(), prbRightToLeft) << "the rest as it was";
}

TEST_F(pmrReportPropsTest, AModeBoxWithoutSelectionStoresTheFirstMode) {
    ASSERT_TRUE(Run([](TpmrReportPropForm& Form) {
        // Index -1 means nothing is selected. SetUp stored right to left and gray scale, so
        // finding the first modes afterwards proves that OK wrote them and didn't keep the old
        // ones.
        Form.ReportBidiModeBox.SetItemIndex(-1);
        Form.PaintModeBox.SetItemIndex(-1);
        Form.OkBtn.Click();
    }));
    EXPECT_EQ(Report().BidiMode(), prbDefault);
    EXPECT_EQ(Report().PaintMode(), pmColor);
}

} // namespace
