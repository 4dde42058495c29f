// The report browser window as the browser viewer opens it: its toolbar, the
// rows it hands the grid while the report generates, closing, exporting,
// refilling and finding; the PDF and image viewers' save dialogs. Dialogs
// are answered by an installed chooser and exports are opened by a recorder.

#include "framework/designers/pmrBrowser.h"
#include "framework/designers/pmrDeskViewers.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/pmrPreview.h"
#include "framework/reports/pmrViewers.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The toolbar's captions in English and Arabic, so that the window is seen in both directions.
class TBrowserLangProvider : public TCustomLangProvider {
public:
    // The same name is used by the registrar below and by InitprmLanguages in the fixture; all
    // three must agree.
    std::string ClassName() const override { return "TBrowserLangProvider"; }

protected:
    // Each row holds a message key, its English text and its Arabic text. The loop makes English
    // first, as the default language, then Arabic, and picks column 1 or 2 accordingly. A caption
    // missing from this table is not translated by this provider, which matters where a test
    // expects the same text in both languages.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        static const char* const captions[][3] = {{"msgBrowser", "Browser", "المتصفح"},
                                                  {"msgStop", "Stop", "ايقاف"},
                                                  {"msgPreviewViewer", "Preview", "معاينة"},
                                                  {"msgPrintViewer", "Print", "طباعة"},
                                                  {"msgPDFPrintViewer", "PDF", "PDF"},
                                                  {"msgImagePrintViewer", "Image", "صورة"},
                                                  {"msgSimpleChartViewer", "Chart", "رسم بياني"},
                                                  {"msgPieChartViewer", "Pie", "دائري"},
                                                  {"msgActions", "Actions", "إجراءات"},
                                                  {"msgRefresh", "Refresh", "تحديث"},
                                                  {"msgRefill", "Refilling", "جاري التحديث"}};
        for (const bool rightToLeft : {false, true}) {
            auto lang = rtl::New<TprmLanguage>();
            lang->SetLangID(rightToLeft ? 1025 : 1033);
            lang->SetLangName(rightToLeft ? "Arabic" : "English");
            lang->SetLocalName(rightToLeft ? "Arabic" : "English");
            lang->SetIsRightToLeft(rightToLeft);
            lang->SetIsDefault(!rightToLeft);
            // The plain pointer is taken before the move, because lang is empty afterwards while
            // AddTrans still needs the language. The list owns it from then on.
            TprmLanguage* made = lang.get();
            vLangs.Add(std::move(lang));
            for (const auto& caption : captions)
                vTrans.AddTrans(made, "reports", caption[0], caption[rightToLeft ? 2 : 1], TDateTime(0.0));
        }
    }
    // The table above is fixed, so there is nothing to write back.
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// Runs when the program starts, so the provider can be found by its name before the first test
// asks for it.
const TClassRegistrar<TCustomLangProvider, TBrowserLangProvider> BrowserLangProvider("TBrowserLangProvider");

// Sees every row right after the window did, and may act in the middle of the generation.
class TSampler : public IReportBrowser {
public:
    // Called with the number of rows in the report so far. Being called during the generation, it
    // can click, close or tick the window at an exact row.
    std::function<void(Integer Count)> OnRow;
    std::function<void()> OnFinish;
    TpmrCustomReport* Report = nullptr;
    void SetReport(TpmrCustomReport* AReport) override { Report = AReport; }
    void NewRow(TpmrRow*) override {
        // Without a report or a handler a row is ignored, so a sampler may be registered before
        // OnRow is set.
        if (OnRow && Report != nullptr) OnRow(Report->Items()->Count());
    }
    void ReportFinish() override {
        if (OnFinish) OnFinish();
    }
};

// A report that says when it is freed and what it exports under.
class TBrowsedReport : public TTestReport {
public:
    explicit TBrowsedReport(std::shared_ptr<IMiscParams> Params) : TTestReport(std::move(Params)) {}
    // The report may be freed by the viewers' code and not by the test, so the destructor reports
    // it through a flag that the test owns.
    ~TBrowsedReport() override {
        if (Freed != nullptr) *Freed = true;
    }
    // Static, because the tests that need it do not make the report themselves. It must be null
    // again before the flag it points to goes out of scope, or a later report would write to it.
    static inline bool* Freed = nullptr;
    // Lines for a report that is made from its class, where the test has no object to fill. They
    // stay set until replaced.
    static inline std::vector<TTestLine> NextLines;

protected:
    std::string DoGetDefExportFileName() const override { return "sales-2026"; }
    // The inherited work comes first, then the lines and cells are added. Lines that the test has
    // already set win over NextLines, so leftovers from another test do not replace them.
    void DoReportLoaded() override {
        TTestReport::DoReportLoaded();
        if (Lines.empty()) Lines = NextLines;
        for (const char* name : {"Name", "Amount", "Qty"})
            AddCell(Detail, 0, name)->SetWidth(300);
    }
};
// Registers the class for the length of the program, under the name written here.
const TpmrReportTable BrowsedReportTable{"TBrowsedReport"};

// What the save dialogs were asked, answered with the next name (or cancelled).
struct TChooser {
    struct TAsked {
        std::string Filter, DefaultExt, FileName;
    };
    std::vector<TAsked> Asked;
    std::string Answer;
    // The chooser that was installed before, put back by the destructor. Choosers therefore have
    // to end in the reverse order of their making.
    tkDialogs::TSaveChooser Before;
    // The installed lambda holds this, so the object must stay where it is; copying and assignment
    // are deleted for that reason.
    TChooser() {
        Before = tkDialogs::SetSaveChooser([this](const TSaveDialog& Dialog, std::string& FileName) {
            Asked.push_back({Dialog.Filter(), Dialog.DefaultExt(), Dialog.FileName()});
            FileName = Answer;
            // An empty Answer plays the cancelled dialog. The question is recorded in either case,
            // so a test can tell a cancelled dialog from one that was not shown.
            return !Answer.empty();
        });
    }
    ~TChooser() { tkDialogs::SetSaveChooser(Before); }
    TChooser(const TChooser&) = delete;
    TChooser& operator=(const TChooser&) = delete;
};

// Keeps the reports, the languages and the recorder of opened files for one test. Windows belong
// to reports and reports use the languages, so TearDown takes them apart in that order.
class pmrBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        // The languages must be loaded before a report is made, since NewReport selects one by
        // name.
        prmLangs::InitprmLanguages("TBrowserLangProvider", prmClasses::MakeParams());
        FOpenBefore = pmrBrowser::OpenExportHook();
        // Replaces the opening of an exported file by a note in Opened, so that no other program
        // is started by a test.
        pmrBrowser::OpenExportHook() = [this](const std::string& File) { Opened.push_back(File); };
    }
    // Windows are closed while their reports still exist, then the reports are freed, then the
    // pool gets up to 30 seconds to finish its work. The application's direction, the hook and the
    // languages are given back last, when no report is left to use them.
    void TearDown() override {
        for (auto& report : FReports)
            CloseWindows(report.get());
        FReports.clear();
        ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
        Application()->SetBiDiMode(bdLeftToRight);
        pmrBrowser::OpenExportHook() = FOpenBefore;
        prmLangs::FinalizeLanguages();
    }

    // A report of the lines in the given language, kept by the test.
    TTestReport* NewReport(std::vector<TTestLine> Lines, const std::string& Language = "English",
                           std::shared_ptr<IMiscParams> Params = nullptr) {
        // The language is set by name and takes effect with LanguageChanged, which must come
        // before a window is opened so that its captions follow it.
        auto report = MakeReport(std::move(Lines), false, std::move(Params));
        report->SetLangName(Language);
        report->LanguageChanged();
        for (const char* name : {"Name", "Amount", "Qty"})
            report->AddCell(report->Detail, 0, name)->SetWidth(300);
        // Walks to the first design row, its first cell and then the next one, which is Amount.
        // Its total is what the status bar shows in the find test.
        report->Detail->DesignRows()->First()->First()->Next()->SetAppendTotals(true);
        // The vector owns the report through a unique_ptr, so the returned pointer stays valid
        // when the vector grows. It ends in TearDown.
        FReports.push_back(std::move(report));
        return FReports.back().get();
    }

    // A browser window on the report, made by the browser viewer, with the
    // window's pending events handled before the report generates.
    static TpmrBrowserForm* OpenWindow(TpmrCustomReport* Report) {
        std::shared_ptr<IReportBrowser> browser = Report->FindViewer("pmrBrowserViewer")->CreateBrowser();
        auto* link = dynamic_cast<TpmrBrowserLink*>(browser.get());
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Null is returned instead and the callers assert on it.
        EXPECT_NE(link, nullptr);
        Application()->ProcessMessages();
        return link != nullptr ? link->Form() : nullptr;
    }

    // Samplers stand in the same list and are passed over, because the cast to TpmrBrowserLink
    // fails for them.
    static TpmrBrowserForm* WindowOf(TpmrCustomReport* Report) {
        for (Integer i = 0; i < Report->Browsers()->Count(); ++i)
            if (auto* link = dynamic_cast<TpmrBrowserLink*>(Report->Browsers()->Items(i))) return link->Form();
        return nullptr;
    }

    // A window refuses to close while its report generates, so a running report is cancelled
    // first. Closing takes effect through the messages; if the same window is still there
    // afterwards it is freed outright, so that the loop goes on.
    static void CloseWindows(TpmrCustomReport* Report) {
        while (TpmrBrowserForm* form = WindowOf(Report)) {
            if (Report->Working()) Report->Cancel();
            form->Close();
            Application()->ProcessMessages();
            if (WindowOf(Report) == form) Application()->FreeForm(form);
        }
    }

    // Registered after the window when the window is opened first, so it sees a row once the
    // window has handled it. The tests take it off again before they end, because its handlers
    // refer to their locals while the report lives on until TearDown.
    static std::shared_ptr<TSampler> AddSampler(TpmrCustomReport* Report) {
        auto sampler = std::make_shared<TSampler>();
        sampler->SetReport(Report);
        Report->RegisterBrowser(nullptr, sampler);
        return sampler;
    }

    static std::vector<std::string> TopItemNames(TpmrBrowserForm& Form) {
        std::vector<std::string> names;
        TTBRootItem& root = Form.Standard.Items();
        // Separators appear as "-", so that the expected list also fixes where the groups are
        // divided.
        for (Integer i = 0; i < root.Count(); ++i)
            names.push_back(root.Items(i)->IsSeparator() ? "-" : root.Items(i)->Name());
        return names;
    }

    static std::string ReadFile(const std::string& File) {
        // Binary mode keeps the bytes as written; the export test looks for zero bytes and a byte
        // order mark.
        std::ifstream in(File, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::filesystem::path PicturesFolder() {
        // A fixed folder and not a TempDir, so the pictures are still there to be looked at after
        // the run.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrBrowser";
        std::filesystem::create_directories(folder);
        return folder;
    }

    // The files the window asked to open, in order; nothing is really opened.
    std::vector<std::string> Opened;

private:
    std::vector<std::unique_ptr<TTestReport>> FReports;
    pmrBrowser::TOpenExport FOpenBefore;
};

// Ids and quantities count up with n, amounts are n * 1250.5, and the four names repeat. With
// eight lines the last name falls on n = 4 and n = 8, which are grid rows 3 and 7 counted from 0.
std::vector<TTestLine> ArabicLines(Integer Count) {
    std::vector<TTestLine> lines;
    const char* const names[] = {"فاتورة ضريبية", "مرتجع مبيعات", "Long customer name of the Eastern Province branch",
                                 "سند قبض"};
    for (Integer n = 1; n <= Count; ++n)
        lines.push_back({9007199254740000 + n, names[(n - 1) % 4], Currency(n * 1250.5), n});
    return lines;
}

} // namespace

TEST_F(pmrBrowserTest, TheViewerMenuListsTheOtherSixViewers) {
    TTestReport* report = NewReport(Numbered(3));
    TpmrBrowserForm* form = OpenWindow(report);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TopItemNames(*form),
              (std::vector<std::string>{"StopMnu", "-", "PreviewViewerMnu", "PrintViewerMnu", "PDFPrintViewerMnu",
                                        "ImagePrintViewerMnu", "SimpleChartViewerMnu", "PieChartViewerMnu", "-",
                                        "ActionsMnu", "RefreshMnu"}));
    TTBCustomItem* preview = form->Standard.Items().Find("PreviewViewerMnu");
    EXPECT_EQ(preview->Caption(), "Preview");
    EXPECT_EQ(preview->Hint(), report->FindViewer("pmrPreviewViewer")->Title());
    // The menu item carries the viewer object itself, so the pointers are compared.
    EXPECT_EQ(preview->TagObject(), report->FindViewer("pmrPreviewViewer"));
    TTBCustomItem* actions = form->Standard.Items().Find("ActionsMnu");
    std::vector<std::string> exports;
    for (Integer i = 0; i < actions->Count(); ++i)
        exports.push_back(actions->Items(i)->Name() + "|" + actions->Items(i)->Hint());
    EXPECT_EQ(exports, (std::vector<std::string>{"ExportCSVMnu|Export CSV", "ExportFullCSVMnu|Export Full CSV",
                                                 "ExportTSVMnu|Export TSV/CSV for Excel",
                                                 "ExportXLSMnu|تصدير Excel (XLSX)", "ExportHTMLMnu|Export HTML"}));
    // Without a choice by the user the refresh is off.
    EXPECT_TRUE(form->Refresh00sMnu()->Checked());
    // The virtual key code of F5.
    EXPECT_EQ(form->RefillReportMnu()->ShortCut(), 0x74);
    EXPECT_EQ(form->Caption(), "Browser – TestReport");
}

TEST_F(pmrBrowserTest, TwentyFiveHundredRowsHandTheGridARowTwiceAndShowAllAtTheEnd) {
    TTestReport* report = NewReport(Numbered(2500));
    TpmrBrowserForm* form = OpenWindow(report);
    ASSERT_NE(form, nullptr);
    std::shared_ptr<TSampler> sampler = AddSampler(report);
    // The grid's scroll range changes only when it is handed a row.
    std::vector<Integer> handedAt;
    // The starting range is taken before the generation, so that the first change is also noticed.
    Integer range = form->BrowseGrid.GetScrollInfo(sbVertical).Max;
    sampler->OnRow = [&](Integer Count) {
        const Integer now = form->BrowseGrid.GetScrollInfo(sbVertical).Max;
        // The sampler runs after the window has handled the row, so Count is the row at which the
        // range changed.
        if (now != range) handedAt.push_back(Count);
        range = now;
    };
    report->Generate();
    // The last 500 rows do not reach a further thousand; they show when the report finishes, which
    // the counts below confirm.
    EXPECT_EQ(handedAt, (std::vector<Integer>{1000, 2000}));
    EXPECT_EQ(form->BrowseGrid.GetVCount(), 2500);
    // Row numbers start at 0, so the last of 2500 rows is 2499.
    EXPECT_EQ(form->BrowseGrid.GetScrollInfo(sbVertical).Max, 2499);
    EXPECT_EQ(form->StatusBar.Text(pmrBrowser::spRows), "2500 [Rows]");
    // The loading text must be cleared at the end, not left at its last figure.
    EXPECT_EQ(form->StatusBar.Text(pmrBrowser::spLoading), "");
    report->RemoveBrowser(sampler.get());
}

TEST_F(pmrBrowserTest, TheFirstItemCancelsWhileGeneratingThenCloses) {
    TTestReport* report = NewReport(Numbered(400));
    TpmrBrowserForm* form = OpenWindow(report);
    ASSERT_NE(form, nullptr);
    std::shared_ptr<TSampler> sampler = AddSampler(report);
    EXPECT_EQ(form->StopMnu()->Caption(), "Stop");
    bool closedWhileRunning = false;
    bool canceledByStop = false;
    // All of this happens inside Generate, at the tenth row. The first click must mean cancel, and
    // closing right after it must still be refused because the generation has not yet returned.
    sampler->OnRow = [&](Integer Count) {
        if (Count != 10) return;
        form->StopMnu()->Click();
        canceledByStop = report->Canceled();
        form->Close(); // refused while the report generates
        // Messages are handled here so that a close that was merely queued would also show up as a
        // closed window.
        Application()->ProcessMessages();
        closedWhileRunning = WindowOf(report) == nullptr;
    };
    report->Generate();
    EXPECT_TRUE(canceledByStop);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_LT(report->Items()->Count(), 400);
    // The test's language provider has no text for closing, so this caption is the same in an
    // English report.
    EXPECT_EQ(form->StopMnu()->Caption(), "إغلاق");
    report->RemoveBrowser(sampler.get());

    // The same menu item, clicked when nothing is running, now closes the window.
    form->StopMnu()->Click();
    Application()->ProcessMessages();
    Application()->ProcessMessages();
    EXPECT_EQ(report->Browsers()->Count(), 0) << "the closed window left its report";
}

TEST_F(pmrBrowserTest, ExportsWriteTheirFormatsAndOpenTheFile) {
    struct TCase {
        TpmrBrowserForm::TExportKind Kind;
        const char* Name;
        const char* Filter;
        const char* Extension;
        bool Bom, Tabs;
    };
    // The TSV row is saved under a name ending in .csv: the kind that was asked for decides the
    // contents, not the extension. It is also the one kind expected to begin with a byte order
    // mark.
    const TCase cases[] = {
        {TpmrBrowserForm::ekCSV, "plain.csv", "CSV file|*.csv", "csv", false, false},
        {TpmrBrowserForm::ekFullCSV, "full.csv", "CSV file|*.csv", "csv", false, false},
        {TpmrBrowserForm::ekTSV, "picked-as.csv", "CSV file|*.csv|TSV file|*.tsv", "csv", true, true},
        {TpmrBrowserForm::ekXLSX, "book.xlsx", "XLSX file|*.xlsx", "xlsx", false, false},
        {TpmrBrowserForm::ekHTML, "page.html", "HTML file|*.html", "html", false, false},
    };
    TTestReport* report = NewReport(ArabicLines(4));
    TpmrBrowserForm* form = OpenWindow(report);
    ASSERT_NE(form, nullptr);
    report->Generate();
    const kvtest::TempDir dir;
    TChooser chooser;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both records are emptied for each kind, so the checks below see that kind alone.
        chooser.Asked.clear();
        Opened.clear();
        chooser.Answer = dir.File(c.Name);
        form->Export(c.Kind);
        ASSERT_EQ(chooser.Asked.size(), 1u);
        EXPECT_EQ(chooser.Asked[0].Filter, c.Filter);
        EXPECT_EQ(chooser.Asked[0].DefaultExt, c.Extension);
        EXPECT_EQ(chooser.Asked[0].FileName, report->ReportName());
        EXPECT_EQ(Opened, std::vector<std::string>{dir.File(c.Name)});
        const std::string bytes = ReadFile(dir.File(c.Name));
        ASSERT_FALSE(bytes.empty());
        // FF FE is the byte order mark of little-endian UTF-16.
        EXPECT_EQ(bytes.starts_with("\xFF\xFE"), c.Bom);
        if (c.Kind == TpmrBrowserForm::ekCSV || c.Kind == TpmrBrowserForm::ekFullCSV ||
            c.Kind == TpmrBrowserForm::ekTSV) {
            // The length is given because a string made from the bare literal would end at its
            // zero byte. A separator followed by a zero byte is how UTF-16 little-endian stores
            // it, so the two plain CSV kinds are expected to be UTF-16 too, with semicolons and
            // without the mark.
            EXPECT_EQ(bytes.find(std::string("\t\0", 2)) != std::string::npos, c.Tabs);
            EXPECT_EQ(bytes.find(std::string(";\0", 2)) != std::string::npos, !c.Tabs);
        }
        if (c.Kind == TpmrBrowserForm::ekXLSX && kvtest::HaveTool("xmllint")) {
            int status = -1;
            // The workbook file is handed to xmllint as it is, so it has to be well-formed XML
            // itself. The check is left out where the tool is missing.
            kvtest::RunTool({"xmllint", "--noout", dir.File(c.Name)}, status);
            EXPECT_EQ(status, 0) << bytes.substr(0, 400);
        }
        if (c.Kind == TpmrBrowserForm::ekHTML) {
            // The Arabic name must stand in the page as text, not as numbered character entities.
            EXPECT_NE(bytes.find("فاتورة ضريبية"), std::string::npos);
        }
    }
    // A cancelled dialog writes and opens nothing.
    chooser.Answer.clear();
    Opened.clear();
    form->Export(TpmrBrowserForm::ekCSV);
    EXPECT_TRUE(Opened.empty());
}

TEST_F(pmrBrowserTest, ARefreshTickDuringARefillDoesNothing) {
    TTestReport* report = NewReport(Numbered(30));
    TpmrBrowserForm* form = OpenWindow(report);
    ASSERT_NE(form, nullptr);
    std::shared_ptr<TSampler> sampler = AddSampler(report);
    // The report notes "Start" in its trace when it generates, so the count tells how many
    // generations have begun.
    const auto starts = [report] { return std::count(report->Trace.begin(), report->Trace.end(), "Start"); };

    // A tick while the first generation runs does nothing either.
    sampler->OnRow = [&](Integer Count) {
        if (Count == 5) form->RefillTimer.Tick();
    };
    report->Generate();
    // A tick that had started a generation inside the first one would make this 2.
    EXPECT_EQ(starts(), 1);

    form->Refresh05sMnu()->Click();
    EXPECT_TRUE(form->Refresh05sMnu()->Checked());
    EXPECT_FALSE(form->Refresh00sMnu()->Checked());
    EXPECT_TRUE(form->RefillTimer.Enabled());
    // Five seconds in milliseconds. Choosing one interval also unchecks the other, so a single one
    // is marked.
    EXPECT_EQ(form->RefillTimer.Interval(), 5000u);
    bool disabledDuringRefill = false;
    // Replaces the earlier handler. At the fifth row of the refill it tries both ways into a
    // second refill, the timer and the menu command.
    sampler->OnRow = [&](Integer Count) {
        if (Count != 5) return;
        disabledDuringRefill = !form->RefillReportMnu()->Enabled() && form->Refilling();
        form->RefillTimer.Tick();
        form->RefillReportMnu()->Click();
    };
    // The tick is sent by hand, so the test does not wait five seconds. The refill has ended when
    // Tick returns, which is why the count can be read at once.
    form->RefillTimer.Tick();
    EXPECT_EQ(starts(), 2) << "one refill, however often the timer ticked meanwhile";
    EXPECT_TRUE(disabledDuringRefill);
    EXPECT_TRUE(form->RefillReportMnu()->Enabled());
    // Still 30 and not 60: the refill replaces the rows and does not add to them.
    EXPECT_EQ(form->BrowseGrid.GetVCount(), 30);

    // Turning the refresh off stops the timer as well as moving the check mark.
    form->Refresh00sMnu()->Click();
    EXPECT_TRUE(form->Refresh00sMnu()->Checked());
    EXPECT_FALSE(form->Refresh05sMnu()->Checked());
    EXPECT_FALSE(form->RefillTimer.Enabled());
    report->RemoveBrowser(sampler.get());
}

TEST_F(pmrBrowserTest, FindKeysAndTheFindFieldColour) {
    TTestReport* report = NewReport(ArabicLines(8));
    TpmrBrowserForm* form = OpenWindow(report);
    ASSERT_NE(form, nullptr);
    report->Generate();
    // F3 with an empty match string does nothing.
    Word key = 0x72;
    // The key counts as handled although there is nothing to look for, and the current row stays
    // at 0.
    EXPECT_TRUE(form->PreviewKeyDown(key, {}));
    EXPECT_EQ(form->BrowseGrid.CurRow(), 0);
    EXPECT_EQ(form->FindEdit.Color(), clWindow);

    // The blanks around the text are dropped before the search. Setting the text already moves the
    // grid to the first match, the fourth line, at row 3.
    form->FindEdit.SetText("  سند قبض ");
    EXPECT_EQ(form->FindText(), "سند قبض");
    EXPECT_EQ(form->BrowseGrid.CurRow(), 3);
    EXPECT_EQ(form->FindEdit.Color(), clWindow);
    // Return in the find field hands the text to the grid and stays at the
    // match; in the grid it goes on to the next one.
    form->FindEdit.SetFocus();
    key = tkKeys::VkReturn;
    form->PreviewKeyDown(key, {});
    EXPECT_EQ(form->BrowseGrid.CurRow(), 3);
    // The same key now means something else because the focus has moved to the grid: it goes from
    // row 3 to the next match at row 7.
    form->BrowseGrid.SetFocus();
    key = tkKeys::VkReturn;
    form->PreviewKeyDown(key, {});
    EXPECT_EQ(form->BrowseGrid.CurRow(), 7);
    key = 0x72;
    form->PreviewKeyDown(key, {});
    EXPECT_EQ(form->BrowseGrid.CurRow(), 3) << "past the last match it starts again";

    form->FindEdit.SetText("nowhere");
    // The field's colour is the sign that nothing matched; emptying the field takes it back to the
    // normal one.
    EXPECT_EQ(form->FindEdit.Color(), pmrBrowser::NoMatchColor());
    form->FindEdit.SetText("");
    EXPECT_EQ(form->FindEdit.Color(), clWindow);
    // The status bar shows the current cell's column.
    form->BrowseGrid.SetCurCell(1, 1);
    EXPECT_EQ(form->StatusBar.Text(pmrBrowser::spAlias), "Amount");
    // The total of the Amount column: the numbers 1 to 8 add up to 36, and 36 * 1250.5 = 45018.
    EXPECT_EQ(form->StatusBar.Text(pmrBrowser::spTotal), "45018");
    // Figures are rounded to four decimals, so ...56789 becomes ...5679.
    EXPECT_EQ(pmrBrowser::FigureText(1234.56789), "1234.5679");
}

TEST_F(pmrBrowserTest, APDFExportFileNameWritesWithoutADialogAndAutoFreeFreesOnReturn) {
    const kvtest::TempDir dir;
    TChooser chooser;
    bool freed = false;
    // Flag and lines are set through the class, because ViewReport makes the report from its class
    // and the test gets no object to set them on.
    TBrowsedReport::Freed = &freed;
    TBrowsedReport::NextLines = ArabicLines(3);
    auto params = prmClasses::MakeParams();
    params->AddValue("Viewer", TValue::From<std::string>("pmrPDFPrintViewer"));
    params->AddValue("Run", TValue::From<bool>(true));
    params->AddValue("AutoFree", TValue::From<bool>(true));
    params->AddValue("_Extension", TValue::From<std::string>("Main"));
    // The name given here takes the place of the dialog's answer.
    params->AddValue("PDFExportFileName", TValue::From<std::string>(dir.File("bill.pdf")));
    pmrViewers::ViewReport(pmrViewers::ReportClassOf<TBrowsedReport>(), params);
    // The flag is a local of this test, so the class must let go of it before the test ends.
    TBrowsedReport::Freed = nullptr;
    EXPECT_TRUE(freed) << "freed when Show returned";
    // The chooser has no answer set: had the dialog been asked, it would have been recorded here
    // and cancelled.
    EXPECT_TRUE(chooser.Asked.empty());
    ASSERT_TRUE(std::filesystem::exists(dir.File("bill.pdf")));
    const std::string text = kvtest::RunTool({"pdftotext", dir.File("bill.pdf"), "-"});
    // The Latin name is looked for because the text is read back from the PDF, and it is the third
    // of the three lines, so the whole list was written.
    EXPECT_NE(text.find("Long customer name"), std::string::npos) << text;
}

TEST_F(pmrBrowserTest, ThePDFAndImageViewersAskTheirSaveDialogAndLeaveTheReport) {
    // An empty Answer is a cancelled dialog, and a null Written means that no file may appear.
    struct TCase {
        const char* Viewer;
        const char* Answer;
        const char* Filter;
        const char* Extension;
        const char* Written;
    };
    const TCase cases[] = {
        {"pmrPDFPrintViewer", "out.pdf", "PDFFILE|*.pdf", "pdf", "out.pdf"},
        {"pmrPDFPrintViewer", "", "PDFFILE|*.pdf", "pdf", nullptr},
        {"pmrImagePrintViewer", "pages.jpg", "JPG|*.jpg|Png|*.png", "jpg", "pages-001.jpg"},
        {"pmrImagePrintViewer", "", "JPG|*.jpg|Png|*.png", "jpg", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Viewer) + " " + c.Answer);
        const kvtest::TempDir dir;
        TChooser chooser;
        if (*c.Answer != '\0') chooser.Answer = dir.File(c.Answer);
        auto params = prmClasses::MakeParams();
        params->AddValue("Viewer", TValue::From<std::string>(c.Viewer));
        auto report = rtl::New<TBrowsedReport>(params);
        // Set before Prepare, so that the report keeps these lines when it loads and does not take
        // NextLines.
        report->Lines = ArabicLines(3);
        report->SetExportPath(dir.Path().string());
        report->Prepare();
        // Show answers true for a cancelled dialog as well; the folder's contents tell the two
        // apart.
        ASSERT_TRUE(report->Show());
        ASSERT_EQ(chooser.Asked.size(), 1u);
        EXPECT_EQ(chooser.Asked[0].Filter, c.Filter);
        EXPECT_EQ(chooser.Asked[0].DefaultExt, c.Extension);
        // The proposed name joins the export path and the report's own default export name.
        EXPECT_EQ(chooser.Asked[0].FileName, dir.Path().string() + "/sales-2026");
        EXPECT_EQ(report->Browsers()->Count(), 0) << "the browser left its report";
        if (c.Written != nullptr) {
            EXPECT_TRUE(std::filesystem::exists(dir.File(c.Written)))
                << pmrPreview::ImageFileName(dir.File(c.Answer), 1);
        } else {
            // The folder is new in each case, so any file in it would have come from the cancelled
            // export.
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
        }
    }
}

// The window as a person sees it, left to right in English and right to left in Arabic.
TEST_F(pmrBrowserTest, PicturesOfTheWindowInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Set before the window is made, so that it opens in this direction. TearDown sets it back
        // to left to right.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TTestReport* report = NewReport(ArabicLines(40), rtl ? "Arabic" : "English");
        report->Caption = rtl ? "كشف المبيعات" : "Sales statement";
        TpmrBrowserForm* form = OpenWindow(report);
        ASSERT_NE(form, nullptr);
        // A fixed size keeps the pictures of different runs comparable.
        form->SetBounds(0, 0, 900, 420);
        report->Generate();
        form->BrowseGrid.SetCurCell(2, 1);
        // Lets the window paint the finished rows and the moved cell before it is grabbed.
        Application()->ProcessMessages();
        EXPECT_EQ(form->StopMnu()->Caption(), "إغلاق");
        EXPECT_EQ(form->Standard.Items().Find("PreviewViewerMnu")->Caption(), rtl ? "معاينة" : "Preview");
        EXPECT_EQ(form->BrowseGrid.UseRightToLeftAlignment(), rtl);
        const QImage image = form->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectShownCaption(*form->Widget());
        ASSERT_FALSE(image.isNull());
        const std::string file = (PicturesFolder() / (rtl ? "browser-rtl.png" : "browser-ltr.png")).string();
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        // Closed inside the loop, so that the first window is gone before the application changes
        // direction.
        CloseWindows(report);
    }
}
