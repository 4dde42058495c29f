#include "framework/reports/pmrViewers.h"

#include "framework/reports/tests/pmrTestReport.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// What the test browsers saw, and where the reports died.
struct TTrace {
    std::vector<std::string> Calls;
    // Keeps the browsers alive after ViewReport returns, so that a test can close them later by
    // pointer.
    std::vector<std::shared_ptr<IReportBrowser>> Browsers;
    TpmrCustomReport* Report = nullptr; // the last report a browser was given
    // Atomic because the report's destructor may run on a pool thread.
    std::atomic<Integer> Freed{0};
    std::atomic<bool> FreedOnMainThread{false};
    std::thread::id MainThread = std::this_thread::get_id();
};
// Set only while a pmrViewersTest runs. The test browsers and TViewedReport use it without a null
// check, so they belong in tests of that fixture.
TTrace* Seen = nullptr;

class TTestBrowser : public IReportBrowser, public IMiscParamsSupport {
public:
    explicit TTestBrowser(std::string AViewer) : FViewer(std::move(AViewer)) {}
    void SetReport(TpmrCustomReport* Report) override {
        // A null report is the detach call. It leaves the last real report in the trace, where the
        // tests fetch it; that pointer is dead once Freed has counted it.
        if (Report != nullptr) Seen->Report = Report;
        Seen->Calls.push_back(FViewer + (Report != nullptr ? ".SetReport" : ".Detach"));
    }
    // The first cell is the Name cell added by TViewedReport, so a row reads as
    // "pmrBrowserViewer.NewRow Item 1".
    void NewRow(TpmrRow* Row) override { Seen->Calls.push_back(FViewer + ".NewRow " + Row->First()->DisplayText()); }
    void ReportFinish() override { Seen->Calls.push_back(FViewer + ".ReportFinish"); }
    void UpdateParams(const std::shared_ptr<IMiscParams>& Params) override {
        // Without a Mode parameter the text is empty, which is why the expected traces hold
        // "Params " with nothing after it.
        Seen->Calls.push_back(FViewer + ".Params " + Params->GetParam("Mode")->GetAsString());
    }

private:
    std::string FViewer;
};

// A viewer whose browsers the test keeps (the browse grid's stand-in).
class TpmrBrowserViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TpmrBrowserViewer"; }

protected:
    std::shared_ptr<IReportBrowser> DoCreateBrowser() override {
        auto browser = std::make_shared<TTestBrowser>(Name());
        Seen->Browsers.push_back(browser);
        return browser;
    }
};

// A viewer that does its work within ViewReport and keeps no browser (a printer's stand-in).
class TpmrPrintViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TpmrPrintViewer"; }
    void ViewReport() override {
        // Written before the browser exists, so this is the first call in the trace whenever this
        // viewer is chosen.
        Seen->Calls.push_back("print");
        // The browser has to be in the report before Generate to be given the rows, and is removed
        // afterwards so that the report is left without one.
        std::shared_ptr<IReportBrowser> browser = CreateBrowser();
        Report()->Generate();
        Report()->RemoveBrowser(browser.get());
    }

protected:
    // Not kept in the trace, unlike the browse viewer's browsers, so nothing in the test prolongs
    // its life.
    std::shared_ptr<IReportBrowser> DoCreateBrowser() override { return std::make_shared<TTestBrowser>(Name()); }
};

class TpmrPreviewViewer : public TpmrBrowserViewer {
public:
    using TpmrBrowserViewer::TpmrBrowserViewer;
    std::string ClassName() const override { return "TpmrPreviewViewer"; }
};

// A report with a name cell over two lines that tells the trace when it dies.
class TViewedReport : public TTestReport {
public:
    explicit TViewedReport(std::shared_ptr<IMiscParams> Params) : TTestReport(std::move(Params)) {
        Lines = Numbered(2);
    }
    ~TViewedReport() override {
        // The thread is noted before the count goes up, so whoever sees the new count can rely on
        // the flag as well.
        if (std::this_thread::get_id() == Seen->MainThread) Seen->FreedOnMainThread = true;
        ++Seen->Freed;
    }

protected:
    void DoReportLoaded() override {
        TTestReport::DoReportLoaded();
        // Detail exists by now, and AddCell makes design row 0 when it is missing. NewRow of the
        // test browser needs this cell.
        AddCell(Detail, 0, "Name");
    }
};

class pmrViewersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because everything the tests create from here on may write to the trace.
        Seen = &FTrace;
        pmrViewers::RegisterpmrViewer<TpmrBrowserViewer>();
        pmrViewers::RegisterpmrViewer<TpmrPreviewViewer>();
        pmrViewers::RegisterpmrViewer<TpmrPrintViewer>();
    }
    void TearDown() override {
        FTrace.Browsers.clear();
        // A report may still be dying on the pool, and its destructor writes through Seen, so the
        // wait has to come before Seen is cleared.
        ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
        for (const char* name : {"pmrBrowserViewer", "pmrPreviewViewer", "pmrPrintViewer"})
            pmrViewers::UnregisterpmrViewer(name);
        Seen = nullptr;
    }
    // The text holds one Name=Value pair per line, the lines parted by CR LF.
    static std::shared_ptr<IMiscParams> Params(const std::string& Text) { return prmClasses::MakeParams(Text); }
    // A new one for each test, as the fixture object is built anew, so counts start at 0.
    TTrace FTrace;
};

// ViewReport makes its report from this class, so the tests that use it own no report and learn of
// its end through the trace.
const TpmrReportClass Viewed = pmrViewers::ReportClassOf<TViewedReport>();

} // namespace

TEST_F(pmrViewersTest, ShowTakesTheParameterTheStoredViewerThenTheBrowser) {
    struct TCase {
        const char* Param;
        const char* Stored;
        const char* Shown;
    };
    // The first case sets both names to show that the parameter wins. The upper and lower case
    // spellings show that either name is matched whatever its case.
    const TCase cases[] = {
        {"Viewer=PMRPREVIEWVIEWER", "pmrPrintViewer", "pmrPreviewViewer.SetReport"},
        {"", "pmrprintviewer", "print"},
        {"", "", "pmrBrowserViewer.SetReport"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Param + std::string("|") + c.Stored);
        // Drops the calls of the previous case, including what its browser was told when that
        // report went away.
        FTrace.Calls.clear();
        auto report = rtl::New<TViewedReport>(Params(c.Param));
        report->Prepare();
        report->SetViewer(c.Stored);
        EXPECT_TRUE(report->Show());
        ASSERT_FALSE(FTrace.Calls.empty());
        EXPECT_EQ(FTrace.Calls.front(), c.Shown);
    }
}

TEST_F(pmrViewersTest, AnUnknownViewerFreesTheReport) {
    pmrViewers::ViewReport(Viewed, Params("Viewer=NoSuchViewer\r\n_Extension=Main"));
    // There is no wait for the pool before this check, so the report must be gone when ViewReport
    // returns.
    EXPECT_EQ(FTrace.Freed, 1);
    EXPECT_TRUE(FTrace.Calls.empty());
}

TEST_F(pmrViewersTest, AutoFreeFreesBeforeViewReportReturns) {
    std::shared_ptr<IMiscParams> params = Params("Viewer=pmrPrintViewer\r\nAutoFree=True\r\n_Extension=Main");
    pmrViewers::ViewReport(Viewed, params);
    EXPECT_EQ(FTrace.Freed, 1);
    EXPECT_TRUE(FTrace.FreedOnMainThread);
    // Creating the browser gives SetReport and Params, generating gives the two rows and
    // ReportFinish, and removing the browser ends with Detach.
    EXPECT_EQ(FTrace.Calls, (std::vector<std::string>{"print", "pmrPrintViewer.SetReport", "pmrPrintViewer.Params ",
                                                      "pmrPrintViewer.NewRow Item 1", "pmrPrintViewer.NewRow Item 2",
                                                      "pmrPrintViewer.ReportFinish", "pmrPrintViewer.Detach"}));
}

TEST_F(pmrViewersTest, TheDesignChosenIsWrittenBackAndACancelFreesTheReport) {
    std::vector<std::string> asked;
    // The hook is shared by the whole program, so the installed one is kept and put back; the
    // lambdas below refer to locals of this test.
    const pmrViewers::TSelectReport installed = pmrViewers::SelectReportHook();
    pmrViewers::SelectReportHook() = [&](TpmrCustomReport*, std::string& Name, bool Always) {
        asked.push_back(Name + (Always ? "/manage" : "/view"));
        Name = "Quarterly";
        return true;
    };
    // No _Extension is given, so the hook is asked with an empty name and its answer is written to
    // these parameters.
    std::shared_ptr<IMiscParams> params = Params("Viewer=pmrPrintViewer\r\nAutoFree=True");
    pmrViewers::ViewReport(Viewed, params);
    EXPECT_EQ(params->GetParam("_Extension")->GetAsString(), "Quarterly");
    // False means the user cancelled: no viewer is run, and the report is freed at once even
    // without AutoFree.
    pmrViewers::SelectReportHook() = [&](TpmrCustomReport*, std::string&, bool) { return false; };
    FTrace.Calls.clear();
    pmrViewers::ViewReport(Viewed, Params("Viewer=pmrPrintViewer"));
    EXPECT_TRUE(FTrace.Calls.empty());
    // One report freed by AutoFree in the first call and one by the cancel.
    EXPECT_EQ(FTrace.Freed, 2);
    pmrViewers::SelectReportHook() = installed;
    EXPECT_EQ(asked, (std::vector<std::string>{"/view"}));
}

TEST_F(pmrViewersTest, ALaterBrowserGetsOnlyReportFinishAndTheLastOneFreesOnThePool) {
    // The log is shared with other tests, so only lines added after this point are counted below.
    const size_t logStart = prmClasses::Log()->PendingLines().size();
    pmrViewers::ViewReport(Viewed, Params("_Extension=Main"));
    ASSERT_EQ(FTrace.Browsers.size(), 1u);
    ASSERT_NE(FTrace.Report, nullptr);
    // The open browser keeps the report alive after ViewReport has returned.
    EXPECT_EQ(FTrace.Freed, 0);
    EXPECT_EQ(FTrace.Calls,
              (std::vector<std::string>{"pmrBrowserViewer.SetReport", "pmrBrowserViewer.Params ",
                                        "pmrBrowserViewer.NewRow Item 1", "pmrBrowserViewer.NewRow Item 2",
                                        "pmrBrowserViewer.ReportFinish"}));
    TpmrCustomReport* report = FTrace.Report;
    FTrace.Calls.clear();
    std::shared_ptr<IMiscParams> mode = Params("Mode=Chart");
    // The report is already generated, so this browser is told of the end without the rows, and
    // gets the parameters passed here in place of the report's own.
    std::shared_ptr<IReportBrowser> second = report->Viewers().front()->CreateBrowser(mode.get());
    EXPECT_EQ(FTrace.Calls, (std::vector<std::string>{"pmrBrowserViewer.SetReport", "pmrBrowserViewer.Params Chart",
                                                      "pmrBrowserViewer.ReportFinish"}));
    EXPECT_EQ(report->Browsers()->Count(), 2);

    // Closing the first keeps the report; closing the second hands it to the pool.
    report->RemoveBrowser(FTrace.Browsers.front().get());
    // Waiting first gives the check its meaning: had the first close queued a free, it would have
    // run by now.
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
    EXPECT_EQ(FTrace.Freed, 0);
    report->RemoveBrowser(second.get());
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
    EXPECT_EQ(FTrace.Freed, 1);
    EXPECT_FALSE(FTrace.FreedOnMainThread);
    std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    // The pending lines may have become fewer since logStart was taken; the minimum keeps the
    // erase within the vector.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(logStart, lines.size())));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& L) { return L.starts_with("Free TestReport"); }),
              1);
    // The two rows are the lines from Numbered(2), and they were generated once although two
    // browsers were served.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& L) { return L.starts_with("TTestReport [Generate \"2 Rows\"]"); }),
              1);
}

TEST_F(pmrViewersTest, AViewerThatKeptNoBrowserLeavesTheReportToThePool) {
    // Without AutoFree the report is not freed by the caller, and no browser is left to keep it,
    // so it goes to the pool.
    pmrViewers::ViewReport(Viewed, Params("Viewer=pmrPrintViewer\r\n_Extension=Main"));
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
    EXPECT_EQ(FTrace.Freed, 1);
    EXPECT_FALSE(FTrace.FreedOnMainThread);
}

TEST_F(pmrViewersTest, ClosingTheOnlyBrowserAfterTheHandOverFreesOnThePool) {
    auto report = rtl::New<TViewedReport>(Params("_Extension=Main"));
    report->Prepare();
    std::shared_ptr<IReportBrowser> browser = report->Viewers().front()->CreateBrowser();
    report->HandOverToBrowsers();
    // After the hand-over the browsers decide when the report dies, so the unique_ptr must give it
    // up or it would be freed twice.
    static_cast<void>(report.release());
    // The unique_ptr is empty now, so the report is reached through the pointer the browser was
    // given.
    FTrace.Report->RemoveBrowser(browser.get());
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
    EXPECT_EQ(FTrace.Freed, 1);
    EXPECT_FALSE(FTrace.FreedOnMainThread);
}

TEST_F(pmrViewersTest, CreateViewerMatchesTheNameExactly) {
    auto report = rtl::New<TViewedReport>(nullptr);
    EXPECT_EQ(report->Viewers().size(), 3u);
    EXPECT_NE(pmrViewers::CreateViewer("pmrPrintViewer", report.get()), nullptr);
    EXPECT_EQ(pmrViewers::CreateViewer("PMRPRINTVIEWER", report.get()), nullptr);
    // FindViewer, in contrast, ignores case and returns the viewer under its registered spelling.
    EXPECT_EQ(report->FindViewer("PMRPRINTVIEWER")->Name(), "pmrPrintViewer");
}

TEST_F(pmrViewersTest, PrivilegesAreDesignThenTheViewersInOrder) {
    TCustomPrivileges privileges;
    pmrViewers::CreatePrivilages(&privileges);
    std::vector<std::string> names;
    for (Integer i = 0; i < privileges.Count(); ++i)
        names.push_back(privileges.Items(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Design", "pmrBrowserViewer", "pmrPreviewViewer", "pmrPrintViewer"}));
}

namespace {
class TrepPrintAction : public TpmrAction {
public:
    using TpmrAction::TpmrAction;
    std::string ClassName() const override { return "TrepPrintAction"; }
};
} // namespace

TEST(pmrViewers, ActionNamesDropTheLowerCasePrefix) {
    // A leading T is dropped, then the lower-case letters up to the first capital: TxyzExport
    // loses T and xyz. When no capital follows, as in Tlower or T, the whole name stays; repA
    // shows that the T is not required.
    const std::pair<const char*, const char*> cases[] = {{"TrepPrintAction", "PrintAction"},
                                                         {"TPrintAction", "PrintAction"},
                                                         {"TxyzExport", "Export"},
                                                         {"Tlower", "Tlower"},
                                                         {"T", "T"},
                                                         {"repA", "A"}};
    for (const auto& [className, name] : cases) {
        SCOPED_TRACE(className);
        EXPECT_EQ(pmrViewers::ActionName(className), name);
    }
    TrepPrintAction action(nullptr);
    EXPECT_EQ(action.Name(), "PrintAction");
}

namespace {

// A designer that keeps what it is handed.
class TKeepingDesigner : public IkvrReportDesigner {
public:
    std::unique_ptr<TkvrCustomReport> Kept;
    // Takes the report over, so it lives on after DesginpmrReport returns and can be examined
    // until Kept is reset.
    void DesignReport(std::unique_ptr<TkvrCustomReport> Report) override { Kept = std::move(Report); }
    void UpdateView(TkvrDesignCell*) override {}
    void ProcessDrop(TkvrLayout*) override {}
};
// Global because DesginpmrReport makes the report itself, which leaves the test no other way to
// pass its designer in. The test has to empty it at the end.
std::shared_ptr<TKeepingDesigner> GDesigner;

class TDesignedReport : public TViewedReport {
public:
    using TViewedReport::TViewedReport;

protected:
    std::shared_ptr<IkvrReportDesigner> DoCreateReportDesgin() override { return GDesigner; }
};

} // namespace

TEST_F(pmrViewersTest, DesigningHandsThePreparedReportToItsDesigner) {
    const pmrViewers::TSelectReport installed = pmrViewers::SelectReportHook();
    std::vector<std::string> asked;
    pmrViewers::SelectReportHook() = [&](TpmrCustomReport*, std::string& Name, bool Manage) {
        asked.push_back(Name + (Manage ? "/manage" : "/view"));
        Name = "Monthly";
        return true;
    };
    GDesigner = std::make_shared<TKeepingDesigner>();
    std::shared_ptr<IMiscParams> params = Params("_Extension=Annual");
    pmrViewers::DesginpmrReport(pmrViewers::ReportClassOf<TDesignedReport>(), params);
    // An assertion, since the lines below dereference the kept report.
    ASSERT_NE(GDesigner->Kept, nullptr);
    EXPECT_TRUE(GDesigner->Kept->DesigningMode());
    // The chooser is asked even though a design was named, and its answer replaces Annual.
    EXPECT_EQ(params->GetParam("_Extension")->GetAsString(), "Monthly");
    EXPECT_EQ(asked, (std::vector<std::string>{"Annual/manage"}));
    // The designer was the owner, so the report dies here on this thread and no wait for the pool
    // is needed.
    GDesigner->Kept.reset();
    EXPECT_EQ(FTrace.Freed, 1);
    // A report class without a designer, and an error, free the report; the error stays inside.
    pmrViewers::DesginpmrReport(Viewed, params);
    EXPECT_EQ(FTrace.Freed, 2);
    // The body only throws, so the return type has to be spelled out to fit the hook.
    pmrViewers::SelectReportHook() = [](TpmrCustomReport*, std::string&, bool) -> bool {
        throw Exception("the chooser failed");
    };
    EXPECT_NO_THROW(pmrViewers::DesginpmrReport(pmrViewers::ReportClassOf<TDesignedReport>(), params));
    EXPECT_EQ(FTrace.Freed, 3);
    pmrViewers::SelectReportHook() = installed;
    GDesigner.reset();
}

namespace {

class TrepSaveAction : public TpmrAction {
public:
    using TpmrAction::TpmrAction;
    std::string ClassName() const override { return "TrepSaveAction"; }
    // Shared by both action classes and outlives the report, so the frees can be read after it is
    // gone. The test clears it first.
    static inline std::vector<std::string> Trace;
    // Runs for a TrepMailAction as well, so each action freed adds one entry.
    ~TrepSaveAction() override { Trace.push_back("freed " + Name()); }

protected:
    void DoExecute() override { Trace.push_back("save " + Report()->ReportName()); }
};

class TrepMailAction : public TrepSaveAction {
public:
    using TrepSaveAction::TrepSaveAction;
    std::string ClassName() const override { return "TrepMailAction"; }
};

class TActionsReport : public TTestReport {
public:
    using TTestReport::TTestReport;

protected:
    void DoCreateReportActions() override {
        // The order of creation is the order in Items: SaveAction at 0, MailAction at 1.
        TpmrAction::Create<TrepSaveAction>(this);
        TpmrAction::Create<TrepMailAction>(this);
    }
};

} // namespace

TEST(pmrViewers, ReportMakesItsActionsAndFreesThem) {
    TrepSaveAction::Trace.clear();
    {
        auto report = rtl::New<TActionsReport>(nullptr);
        TpmrActions* actions = report->Actions();
        ASSERT_EQ(actions->Count(), 2);
        EXPECT_EQ(actions->Items(0)->Name(), "SaveAction");
        EXPECT_EQ(actions->Items(1)->Name(), "MailAction");
        // Find ignores case and gives null for an unknown name.
        EXPECT_EQ(actions->Find("mailaction"), actions->Items(1));
        EXPECT_EQ(actions->Find("Export"), nullptr);
        EXPECT_EQ(actions->Items(0)->Report(), report.get());
        actions->Find("SaveAction")->Execute();
        EXPECT_EQ(TrepSaveAction::Trace, (std::vector<std::string>{"save " + report->ReportName()}));
    }
    // One entry from Execute and two from the destructors, which ran when the block above ended.
    EXPECT_EQ(TrepSaveAction::Trace.size(), 3u) << "both freed with the report";
    auto plain = rtl::New<TTestReport>(nullptr);
    EXPECT_EQ(plain->Actions()->Count(), 0);
}

TEST(pmrReportBrowsers, ABrowserMayLeaveTheListWhileItIsTold) {
    // Each browser leaves the list from within its own call, as a print
    // browser does once the report is printed; every one is still told once.
    class TLeavingBrowser : public IReportBrowser {
    public:
        TLeavingBrowser(TpmrReportBrowsers& AList, std::vector<std::string>& ACalls, std::string AName)
            : FList(AList), FCalls(ACalls), FName(std::move(AName)) {}
        void SetReport(TpmrCustomReport*) override {}
        void NewRow(TpmrRow*) override {}
        void ReportFinish() override {
            // The name goes in before Remove, because the list holds the only lasting reference to
            // this browser and Remove gives that up.
            FCalls.push_back(FName);
            EXPECT_TRUE(FList.Remove(this));
        }

    private:
        TpmrReportBrowsers& FList;
        std::vector<std::string>& FCalls;
        std::string FName;
    };
    // Declared before the list, so the browsers' reference to it stays valid for as long as the
    // list holds them.
    std::vector<std::string> calls;
    TpmrReportBrowsers list;
    for (const char* name : {"first", "second", "third"})
        list.Add(std::make_shared<TLeavingBrowser>(list, calls, name));
    // A plain walk by index would miss one here: once "first" is removed, "second" moves to index
    // 0 while the walk goes on to 1.
    list.ReportFinish();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(list.Count(), 0);
}

namespace {

// Leaves its report in ReportFinish, as a print browser does, and tells
// whether the report was still alive a while after it left.
class TLeavingBrowser : public IReportBrowser {
public:
    void SetReport(TpmrCustomReport* Report) override {
        // The detach call that follows leaving passes null and must not wipe the pointer.
        if (Report != nullptr) FReport = Report;
    }
    void NewRow(TpmrRow*) override {}
    void ReportFinish() override {
        TpmrCustomReport* report = FReport;
        report->RemoveBrowser(this);
        // A free queued by the leaving browser would have run by the end of this wait, so Freed
        // still at 0 proves that the running generation holds the report.
        ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
        AliveAfterLeaving = Seen->Freed == 0;
        // The generation goes on with the report after its browsers heard of the end.
        RowsAfterLeaving = report->Items()->Count();
    }
    // This and the -1 below fail the test's checks if ReportFinish is never called.
    bool AliveAfterLeaving = false;
    Integer RowsAfterLeaving = -1;

private:
    TpmrCustomReport* FReport = nullptr;
};

} // namespace

TEST_F(pmrViewersTest, TheLastBrowserLeavingDuringARefillFreesTheReportOnlyAfterIt) {
    auto report = rtl::New<TViewedReport>(Params("_Extension=Main"));
    report->Prepare();
    report->Generate();
    auto browser = std::make_shared<TLeavingBrowser>();
    // ReportFinish uses this pointer, so it is set before the browser can be told anything.
    browser->SetReport(report.get());
    report->RegisterBrowser(nullptr, browser);
    report->HandOverToBrowsers();
    TpmrCustomReport* owned = report.release();
    {
        // The browser leaves during the refill, so this hold is what keeps owned valid for the
        // checks after it.
        const TpmrReportHold caller(owned);
        owned->RefillReport();
        EXPECT_TRUE(browser->AliveAfterLeaving);
        EXPECT_EQ(browser->RowsAfterLeaving, 2);
        ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
        EXPECT_EQ(FTrace.Freed, 0) << "the caller still holds it";
        EXPECT_EQ(owned->Items()->Count(), 2);
    }
    // The end of the block dropped the last hold, and only then is the report passed to the pool.
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
    EXPECT_EQ(FTrace.Freed, 1);
    EXPECT_FALSE(FTrace.FreedOnMainThread);
}
