// The print progress window: made once and published to the engine, its
// texts, its cancel button and close box, its end, and a real print on the
// test's CUPS server driving it.

#include "framework/designers/pmrPrintProgress.h"

#include "framework/reports/pmrPreview.h"
#include "framework/reports/tests/pmrTestCups.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pmrPrinters::pmrPrinter;
using pmrPrintProgress::FinalizePrintProgress;
using pmrPrintProgress::InitPrintProgress;
using pmrPrintProgress::PrintProgressForm;

// Drives the print progress window through the two ways to reach it: PrintProgressForm() for the
// window, and pmrPrinters::PrintProgress() for the interface the engine uses on the same object.
// Both outlive a single test, so the fixture frees the window before and after each one, and
// InitPrintProgress() makes a new one. The CUPS fixture further down adds a two page pager and
// real printers; there the engine fills in the texts, receives the cancel and hides the window.
class pmrPrintProgressForm : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FinalizePrintProgress();
    }
    void TearDown() override { FinalizePrintProgress(); }
};

TEST_F(pmrPrintProgressForm, InitMakesOneHiddenWindowAndPublishesIt) {
    EXPECT_EQ(PrintProgressForm(), nullptr);
    InitPrintProgress();
    TpmrPrintProgressForm* form = PrintProgressForm();
    ASSERT_NE(form, nullptr);
    // Repeated calls must keep the first window, or a caller holding `form` would be left with an
    // old pointer.
    InitPrintProgress();
    InitPrintProgress();
    EXPECT_EQ(PrintProgressForm(), form);
    // The cast moves the pointer to the form's IPrintProgress part, so that the two addresses can
    // be compared.
    EXPECT_EQ(pmrPrinters::PrintProgress().get(), static_cast<IPrintProgress*>(form));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->AutoClose());
}

TEST_F(pmrPrintProgressForm, EachTextLandsInItsOwnEdit) {
    InitPrintProgress();
    IPrintProgress& progress = *pmrPrinters::PrintProgress();
    TpmrPrintProgressForm& form = *PrintProgressForm();
    progress.SetReportName("كشف حساب العميل 2026-12-19");
    progress.SetPrinterName("pmrB");
    progress.SetPageNumber("12");
    progress.SetCopyNumber("3");
    progress.SetPrintStatus("جاري الطباعة");
    struct TCase {
        const char* Name;
        std::string Got;
        TEdit& Edit;
        const char* Want;
    };
    // The getters run while this table is built, so it has to come after the five setters. `Edit`
    // is a reference and is read from the live control in the loop.
    const TCase cases[] = {
        {"report", progress.GetReportName(), form.ReportNameEdit, "كشف حساب العميل 2026-12-19"},
        {"printer", progress.GetPrinterName(), form.PrinterNameEdit, "pmrB"},
        {"page", progress.GetPageNumber(), form.PageNumberEdit, "12"},
        {"copy", progress.GetCopyNumber(), form.CopyNumberEdit, "3"},
        {"status", progress.GetPrintStatus(), form.PrintStatusEdit, "جاري الطباعة"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Want);
        EXPECT_EQ(c.Edit.Text(), c.Want);
        EXPECT_FALSE(c.Edit.Enabled());
    }
}

TEST_F(pmrPrintProgressForm, EveryPressOfCancelCallsTheHandlerWithTheWindow) {
    InitPrintProgress();
    TpmrPrintProgressForm& form = *PrintProgressForm();
    form.CancelBtn.Click(); // no handler yet: nothing happens
    std::vector<TObject*> senders;
    form.SetOnCancel([&senders](TObject* Sender) { senders.push_back(Sender); });
    form.CancelBtn.Click();
    form.CancelBtn.Click();
    // Stops the test on a wrong count, since both elements are read next. Three clicks give two
    // senders, because the first came before SetOnCancel.
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], static_cast<TObject*>(&form));
    EXPECT_EQ(senders[1], static_cast<TObject*>(&form));
    EXPECT_TRUE(form.GetOnCancel());
}

TEST_F(pmrPrintProgressForm, ClosingTheWindowHidesItAndCancels) {
    InitPrintProgress();
    TpmrPrintProgressForm& form = *PrintProgressForm();
    form.Show();
    Application()->ProcessMessages();
    ASSERT_TRUE(form.Visible());
    int cancels = 0;
    form.SetOnCancel([&cancels](TObject*) { ++cancels; });
    form.Close();
    Application()->ProcessMessages();
    // Closing counts as one cancel, and the window is only hidden: both pointers still name it
    // afterwards.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(PrintProgressForm(), &form);
    EXPECT_EQ(pmrPrinters::PrintProgress().get(), static_cast<IPrintProgress*>(&form));
}

TEST_F(pmrPrintProgressForm, ClosingWithoutAHandlerOnlyHides) {
    InitPrintProgress();
    TpmrPrintProgressForm& form = *PrintProgressForm();
    form.Show();
    form.Close();
    Application()->ProcessMessages();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(PrintProgressForm(), &form);
}

TEST_F(pmrPrintProgressForm, AFreedWindowLeavesTheEngineWithoutProgress) {
    InitPrintProgress();
    // Freed directly and not by FinalizePrintProgress(), so the window's own end has to empty both
    // pointers. Otherwise the next InitPrintProgress() would find a dead window.
    delete PrintProgressForm();
    EXPECT_EQ(PrintProgressForm(), nullptr);
    EXPECT_EQ(pmrPrinters::PrintProgress(), nullptr);
    InitPrintProgress();
    ASSERT_NE(PrintProgressForm(), nullptr);
    FinalizePrintProgress();
    // The second call has no window left to free and must do nothing.
    FinalizePrintProgress();
    EXPECT_EQ(PrintProgressForm(), nullptr);
    EXPECT_EQ(pmrPrinters::PrintProgress(), nullptr);
}

TEST_F(pmrPrintProgressForm, AnotherPublishedProgressIsLeftAloneByTheWindowsEnd) {
    InitPrintProgress();
    TpmrPrintProgressForm* form = PrintProgressForm();
    auto other = std::make_shared<TpmrPrintProgressForm>();
    // The engine now holds `other`, so the end of `form` may clear the published pointer only if
    // it still names `form`.
    pmrPrinters::PrintProgress() = other;
    delete form;
    EXPECT_EQ(pmrPrinters::PrintProgress(), other);
    // TearDown can't be relied on here, as the window's end leaves a foreign progress in place;
    // without the reset `other` would stay published for the next test.
    pmrPrinters::PrintProgress().reset();
}

// Two pages, each with its number written on it.
TpmrMetaPage* MakePage(TpmrPager& Pager) {
    // Returning nullptr ends the print. Count() is 0, then 1, on the first two calls, and the
    // third finds 2 and stops; the text is written after NewPage(), so the first page reads "Page
    // 1".
    if (Pager.Count() >= 2) return nullptr;
    TpmrMetaPage* page = Pager.NewPage();
    page->Canvas().TextOut(100, 100, "Page " + std::to_string(Pager.Count()));
    page->EndPage();
    return page;
}

// A pager of two pages, the progress window made and the test's CUPS server up.
class pmrPrintProgressCups : public pmrPrintProgressForm {
protected:
    void SetUp() override {
        pmrPrintProgressForm::SetUp();
        PMR_REQUIRE_CUPS();
        pmrPrinter().Refresh();
        InitPrintProgress();
        pager.OnGetNewPage = [](TpmrPager* Sender, TpmrMetaPage*, Integer) { return MakePage(*Sender); };
        // The server instance is shared by the tests and may already hold jobs, so they compare
        // against this count.
        before = Jobs();
    }
    static size_t Jobs() { return pmrtest::TTestCups::Instance().Jobs().size(); }

    TpmrPager pager;
    size_t before = 0;
};

TEST_F(pmrPrintProgressCups, APrintOnTheTestCupsDrivesTheWindowAndHidesItAtTheEnd) {
    TpmrPrintProgressForm& form = *PrintProgressForm();
    pager.PagerParams()->AddValue("Title", TValue::From<std::string>("فاتورة 9007199254740993"));
    pager.PrintInfo.PrinterNames = "pmrA;pmrB";
    pager.PrintInfo.Copies = 2;
    pager.Print();
    // Two printers times two copies make 4 jobs. The pages add none: the plain print in the last
    // test sends its two pages as one job.
    EXPECT_EQ(Jobs(), before + 4);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.GetReportName(), "فاتورة 9007199254740993");
    // The texts keep their last values after the window is hidden: second printer, page 2, copy 2.
    EXPECT_EQ(form.GetPrinterName(), "pmrB");
    EXPECT_EQ(form.GetPageNumber(), "2");
    EXPECT_EQ(form.GetCopyNumber(), "2");
    EXPECT_FALSE(form.GetPrintStatus().empty());
}

TEST_F(pmrPrintProgressCups, TheCancelButtonStopsTheEnginesPrint) {
    TpmrPrintProgressForm& form = *PrintProgressForm();
    // The user presses cancel while the window shows the first page printing.
    form.PageNumberEdit.OnChange = [&form] {
        if (form.GetPageNumber() == "1") form.CancelBtn.Click();
    };
    // The click reaches the pager through the window's cancel handler, and Print() leaves by
    // EAbort. No job may have reached the server, and the window must be hidden on this path too.
    EXPECT_THROW(pager.Print(), EAbort);
    EXPECT_TRUE(pager.Cancelled());
    EXPECT_EQ(Jobs(), before);
    EXPECT_FALSE(form.Visible());
}

TEST_F(pmrPrintProgressCups, AfterTheWindowIsFreedPrintingGoesOnWithoutProgress) {
    FinalizePrintProgress();
    pager.Print();
    EXPECT_EQ(Jobs(), before + 1);
    EXPECT_EQ(PrintProgressForm(), nullptr);
}

} // namespace
