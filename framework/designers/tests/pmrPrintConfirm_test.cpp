// The print confirmation dialog: printers checked and returned, the page
// choice, the copies limit, and the print viewer asking it before printing.

#include "framework/designers/pmrPrintConfirm.h"

#include "framework/designers/pmrDeskViewers.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/tests/pmrTestCups.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These tests need only the form, not a working printer queue. Those that look at printers or jobs
// use the derived fixture below.
class pmrPrintConfirmTest : public ::testing::Test {
protected:
    // The test's CUPS server first: the printer list reads the server it finds the first time.
    void SetUp() override {
        static_cast<void>(pmrtest::TTestCups::Instance());
        tkForms::EnsureApplication();
    }
    // The hook outlives the test, and some of its lambdas refer to the test's locals.
    void TearDown() override { pmrPrintConfirm::ShowDialogHook() = nullptr; }
};

class pmrPrintConfirmPrinters : public pmrPrintConfirmTest {
protected:
    void SetUp() override {
        PMR_REQUIRE_CUPS();
        // The override hides the base method, so the base set-up has to be called by name;
        // TearDown is inherited as it is.
        pmrPrintConfirmTest::SetUp();
        pmrPrinters::pmrPrinter().Refresh();
    }
};

std::vector<std::string> Checked(const TPrintPageFrom& Form) {
    return Form.PrintersBox.CheckedNames();
}

} // namespace

TEST_F(pmrPrintConfirmTest, ThePageChoiceStartsEmptyAndARangeEnablesThePageFields) {
    TPrintPageFrom form;
    EXPECT_EQ(form.PrintPagesBox.Count(), 4);
    // Nothing is chosen until Fill copies the choice from a record.
    EXPECT_EQ(form.PrintPagesBox.ItemIndex(), -1);
    EXPECT_FALSE(form.FromPageEdit.Enabled());
    TPrintInfo info;
    info.PrintPages = ppOddEven;
    info.FromPage = 2;
    info.ToPage = 4;
    form.Fill(info);
    EXPECT_EQ(form.PrintPagesBox.SelectedTag(), ppOddEven);
    // Fill brings in page numbers 2 and 4, but the fields stay disabled because the choice is not
    // a range.
    EXPECT_FALSE(form.ToPageEdit.Enabled());
    EXPECT_EQ(form.ToPageEdit.Color(), clBtnFace);
    // Editing a page number chooses the range.
    form.ToPageEdit.SetText("9");
    EXPECT_EQ(form.PrintPagesBox.SelectedTag(), ppRange);
    EXPECT_TRUE(form.FromPageEdit.Enabled());
    EXPECT_EQ(form.FromPageEdit.Color(), clWindow);
    form.Apply(info);
    EXPECT_EQ(info.PrintPages, ppRange);
    // Only the end page was edited, so the start page keeps the 2 that Fill put there and the
    // range becomes 2 to 9.
    EXPECT_EQ(info.FromPage, 2);
    EXPECT_EQ(info.ToPage, 9);
}

TEST_F(pmrPrintConfirmTest, CopiesStopAtAHundred) {
    struct TCase {
        const char* Typed;
        Integer Copies;
    };
    // The limit shows on both sides: 100 is kept, while 101 and 5000 both become 100.
    const TCase cases[] = {{"1", 1}, {"100", 100}, {"101", 100}, {"5000", 100}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TPrintPageFrom form;
        TPrintInfo info;
        form.Fill(info);
        form.NumberOfCopyEdit.SetText(c.Typed);
        form.Apply(info);
        EXPECT_EQ(info.Copies, c.Copies);
        // The page choice was not touched, so it passes through Fill and Apply unchanged.
        EXPECT_EQ(info.PrintPages, ppAll);
    }
}

TEST_F(pmrPrintConfirmTest, ACancelLeavesTheRecord) {
    TPrintInfo info;
    info.Copies = 3;
    pmrPrintConfirm::ShowDialogHook() = [](TPrintPageFrom* Form) {
        // The field is changed before the cancel, so a record that still says 3 shows that the
        // form was not applied.
        Form->NumberOfCopyEdit.SetText("7");
        return mrCancel;
    };
    EXPECT_FALSE(pmrPrintConfirm::ConfirmPrintInfo(info));
    EXPECT_EQ(info.Copies, 3);
    pmrPrintConfirm::ShowDialogHook() = [](TPrintPageFrom* Form) {
        Form->NumberOfCopyEdit.SetText("7");
        Form->PrintersBox.DblClick();
        // The double click sets the form's modal result, and the hook passes it on as the dialog's
        // answer.
        return Form->ModalResult();
    };
    EXPECT_TRUE(pmrPrintConfirm::ConfirmPrintInfo(info)) << "a double click on a printer accepts";
    EXPECT_EQ(info.Copies, 7);
}

TEST_F(pmrPrintConfirmPrinters, OfTwoNamedPrintersOnlyTheInstalledOneIsCheckedAndReturned) {
    TPrintPageFrom form;
    TPrintInfo info;
    // Names are separated by semicolons. The first is not an installed printer, so it is neither
    // checked nor written back.
    info.PrinterNames = "مكتب المحاسبة;pmrB";
    form.Fill(info);
    EXPECT_EQ(Checked(form), (std::vector<std::string>{"pmrB"}));
    EXPECT_EQ(form.PrintersBox.SelectedName(), "pmrB");
    form.Apply(info);
    EXPECT_EQ(info.PrinterNames, "pmrB");
}

TEST_F(pmrPrintConfirmPrinters, NoPrinterCheckedGivesTheSelectedOne) {
    TPrintPageFrom form;
    TPrintInfo info;
    info.PrinterNames = "pmrA;pmrB";
    form.Fill(info);
    EXPECT_EQ(Checked(form), (std::vector<std::string>{"pmrA", "pmrB"}));
    form.Apply(info);
    EXPECT_EQ(info.PrinterNames, "pmrA;pmrB");
    // With no printer checked, Apply falls back to the selected row; with no row selected either,
    // the list of names becomes empty.
    form.PrintersBox.UnCheckAll();
    form.PrintersBox.SetItemIndex(form.PrintersBox.Items()->IndexOfName("pmrB"));
    form.Apply(info);
    EXPECT_EQ(info.PrinterNames, "pmrB");
    form.PrintersBox.SetItemIndex(-1);
    form.Apply(info);
    EXPECT_EQ(info.PrinterNames, "");
}

// The print viewer asks this dialog when ShowConfirm is on.
TEST_F(pmrPrintConfirmPrinters, ThePrintViewerPrintsOnlyWhatTheDialogAccepts) {
    struct TCase {
        const char* Name;
        Integer Result;
        size_t Jobs;
    };
    const TCase cases[] = {{"accepted", mrOk, 1}, {"cancelled", mrCancel, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Integer shown = 0;
        // The hook checks that the dialog appeared with its Arabic caption, then leaves pmrB as
        // the only checked printer, so the queue of the job shows that the dialog's choice was
        // used.
        pmrPrintConfirm::ShowDialogHook() = [&](TPrintPageFrom* Form) {
            ++shown;
            EXPECT_EQ(Form->Caption(), "طباعة");
            Form->PrintersBox.UnCheckAll();
            Form->PrintersBox.Items()->SetChecked(std::string("pmrB"), true);
            return c.Result;
        };
        const size_t before = pmrtest::TTestCups::Instance().Jobs().size();
        auto params = prmClasses::MakeParams();
        // The viewer is found although its name is in capitals here and in mixed case in the next
        // test.
        params->AddValue("Viewer", TValue::From<std::string>("PMRPRINTVIEWER"));
        params->AddValue("ShowProgress", TValue::From<bool>(false));
        auto report = MakeReport({{9007199254740993, "فاتورة ضريبية", Currency(1250), 1}}, false, params);
        report->AddCell(report->Detail, 0, "Name")->SetWidth(300);
        // The confirmation is a setting of the report and must be on before Show, which prints at
        // once.
        report->PrintInfo().ShowConfirm = true;
        ASSERT_TRUE(report->Show());
        EXPECT_EQ(shown, 1);
        const auto jobs = pmrtest::TTestCups::Instance().Jobs();
        // The jobs are counted for each case, because the accepted case leaves its job on the
        // shared server.
        ASSERT_EQ(jobs.size() - before, c.Jobs);
        // After a cancel the last job, if there is one, belongs to an earlier print and says
        // nothing about this case.
        if (c.Jobs > 0) {
            EXPECT_EQ(jobs.back().Queue, "pmrB");
            EXPECT_NE(pmrtest::PdfText(jobs.back().Document).find("فاتورة ضريبية"), std::string::npos);
        }
        EXPECT_EQ(report->Browsers()->Count(), 0) << "the print browser leaves its report";
    }
}

TEST_F(pmrPrintConfirmPrinters, WithoutConfirmationThePrintViewerPrintsWithoutTheDialog) {
    Integer shown = 0;
    // The hook would cancel, so a dialog shown by mistake would be counted and would also cost the
    // print job expected below.
    pmrPrintConfirm::ShowDialogHook() = [&shown](TPrintPageFrom*) { return ++shown, mrCancel; };
    const size_t before = pmrtest::TTestCups::Instance().Jobs().size();
    auto params = prmClasses::MakeParams();
    params->AddValue("Viewer", TValue::From<std::string>("pmrPrintViewer"));
    params->AddValue("ShowProgress", TValue::From<bool>(false));
    // No dialog picks a printer here, so its name comes with the parameters.
    params->AddValue("PrinterNames", TValue::From<std::string>("pmrA"));
    auto report = MakeReport(Numbered(1), false, params);
    report->AddCell(report->Detail, 0, "Name")->SetWidth(300);
    report->PrintInfo().ShowConfirm = false;
    ASSERT_TRUE(report->Show());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(pmrtest::TTestCups::Instance().Jobs().size() - before, 1u);
    EXPECT_EQ(report->Browsers()->Count(), 0);
}
