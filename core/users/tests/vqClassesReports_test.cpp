// Module reports: the commands of a run, the loop error's query log, the
// report seeds (designer, viewer, registered form), the report-form registry,
// the layouts of a command, the stream profiler and the design export.

#include "core/users/vqClasses.h"

#include "framework/database/tests/prmDBTesting.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/reports/pmrNodes.h"
#include "framework/reports/pmrViewers.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// ---- what the test reports, viewers and designers saw ----------------------------------

TkvcSQLTransaction* gTransaction = nullptr;
// Returned by TrepAccBalances::ReportMode, so a test sets it before it calls Generate.
TpmrReportMode gMode = rmDetail;
std::vector<std::string> gCalls;
// While this is empty, TrepAccBalances fetches in the normal way; any text here becomes the
// failing detail statement.
std::string gBrokenSQL;
std::map<std::string, std::string> gStore; // designs by report name, as UTF-16LE bytes
std::vector<std::string> gDesigns;         // the store's design names
std::shared_ptr<IMiscParams> gParamsSeen;  // what the last report was made with
// Starts at -1, which is no stream position, so a 0 proves that a save took place and began at the
// start.
int64_t gHandedAt = -1;                    // where SaveReportStream got its stream

// A copy of the report's state at the start of the loop. It is needed because the commands no
// longer exist once Generate returns.
struct TRunState {
    bool Detail = false;
    Int64 DetailTag = 0;
    bool Header = false;
    Integer BigPos = -1;
    Integer SubPos = -1;
};
TRunState gRun;

// The stream store of designs that the ERP core keeps in its database.
class TStoreProfiler : public TpmrVQLDBProfiler {
public:
    using TpmrVQLDBProfiler::TpmrVQLDBProfiler;
    std::string ClassName() const override { return "TStoreProfiler"; }

protected:
    // Reads Size bytes from the current position, so the copy is whole just when the stream
    // arrives at position 0. A second save under the same report name replaces the first.
    void SaveReportStream(TStream& Stream) override {
        gHandedAt = Stream.Position();
        std::string bytes(static_cast<size_t>(Stream.Size()), '\0');
        Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        gStore[ReportName()] = bytes;
    }
    // A null result means that no design is stored, and the report then stays as declared.
    std::unique_ptr<TStream> CreateReportStream() override {
        const auto found = gStore.find(ReportName());
        if (found == gStore.end()) return nullptr;
        auto stream = std::make_unique<TMemoryStream>();
        stream->WriteBuffer(found->second.data(), static_cast<int64_t>(found->second.size()));
        // Writing leaves the position at the end; without this step the reader would find nothing
        // to read.
        stream->SetPosition(0);
        return stream;
    }
    void DoEnumReports(TStrings& List) override {
        for (const std::string& name : gDesigns)
            List.Add(name);
    }
};

class TRecordingDesigner : public IkvrReportDesigner {
public:
    // The designer takes ownership, so the report is destroyed when this method returns and its
    // class name is the part that is kept.
    void DesignReport(std::unique_ptr<TkvrCustomReport> Report) override {
        gCalls.push_back("design " + Report->ClassName());
    }
    void UpdateView(TkvrDesignCell*) override {}
    void ProcessDrop(TkvrLayout*) override {}
};

// The account balances report of the accounting module, reading on the test's transaction.
class TrepAccBalances : public TvqReport {
public:
    using TvqReport::TvqReport;
    std::string ClassName() const override { return "TrepAccBalances"; }
    TpmrReportMode ReportMode() const override { return gMode; }
    TkvcSQLTransaction* Transaction() override { return gTransaction; }

protected:
    // Merges the parameters into a new list, so a test can still read them after the report is
    // gone. A report made without parameters leaves an empty list, not a null one.
    void FixupParams() override {
        TvqReport::FixupParams();
        gParamsSeen = prmClasses::MakeParams();
        if (Params() != nullptr) gParamsSeen->Merge(Params());
    }
    // Declares the single layout AccName, which the stream store test looks up to build a design
    // cell.
    void DoInitLayouts(TpmrGroups* AGroups) override {
        AGroups->CreateLayout("Accounts", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "AccName", nullptr, 0, 0,
                              nullptr, {}, {}, "", "اسم الحساب");
    }
    // The snapshot follows the inherited call, so it shows the positions as the loop will find
    // them. The tag is read through a null check because rmCustom has no detail command.
    void DoBeforeLoop() override {
        TvqReport::DoBeforeLoop();
        gRun = {DetailCMD() != nullptr, DetailCMD() ? DetailCMD()->Tag() : 0, HeaderCMD() != nullptr, BigPos, SubPos};
    }
    // With gBrokenSQL set, both commands get their text but the detail command alone is executed.
    // The header holds the largest 64-bit integer, a number that is easy to find again in the log.
    void HeaderDetailFetch(TkvrFetch& Fetch) override {
        if (gBrokenSQL.empty()) return TvqReport::HeaderDetailFetch(Fetch);
        HeaderCMD()->SetSQLText("select \"AccID\" from \"Accounts\" where \"AccID\" = 9223372036854775807");
        DetailCMD()->SetSQLText(gBrokenSQL);
        DetailCMD()->Execute();
    }
    TkvrProfilerClass DoGetProfilerClass() const override { return kvrClasses::ProfilerClassOf<TStoreProfiler>(); }
    std::shared_ptr<IkvrReportDesigner> DoCreateReportDesgin() override {
        return std::make_shared<TRecordingDesigner>();
    }
};
const TpmrReportTable AccBalancesTable("TrepAccBalances");

// Another report without a registered form.
class TrepCashFlow : public TvqReport {
public:
    using TvqReport::TvqReport;
    std::string ClassName() const override { return "TrepCashFlow"; }
};

// A viewer that records the report it was asked to show.
class TpmrRecordViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TpmrRecordViewer"; }
    void ViewReport() override { gCalls.push_back("view " + Report()->ClassName()); }
};

// The report's parameter form, with a privilege of its class.
class TrepAccBalancesForm : public TvqReportForm {
public:
    std::string ClassName() const override { return "TrepAccBalancesForm"; }
    // Adds one privilege without looking at the seed; the privileges test expects it after the
    // stored designs.
    static void ClassEnumPrivileges(TSeedItem*, TCustomPrivileges* Items) { TPrivilege::Create(Items, "ShowCosts"); }
};

// A seed that offers two filters.
class TAccReportSeed : public TvqReportSeed {
public:
    using TvqReportSeed::TvqReportSeed;
    std::string ClassName() const override { return "TAccReportSeed"; }

protected:
    // Two ids, the second being the largest 32-bit signed value, so a narrowing on the way to the
    // form would show.
    void DoEnumFilterIDs(TprmIntegerList& FilterIDs) override { FilterIDs.Add(std::vector<Integer>{7, 2147483647}); }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TAccReportSeed>(Name()); }
};

// A document kind whose report is the account balances.
class TAccKind : public TCustomMunimentItem {
public:
    std::string ClassName() const override { return "TAccKind"; }

protected:
    // The inherited values come first and are then overwritten. ReportName is the name under which
    // a report seed must stand in the seed list for EnumReports to find it.
    void DoFillMunData(TMunData& Data) const override {
        TCustomMunimentItem::DoFillMunData(Data);
        Data.Guid = "AccVouchers";
        Data.ReportName = "vqTestAccBalances";
    }
};

// What a module's initialisation does; registered in another letter case.
const bool gForms = [] {
    // Runs during static initialisation, so the form is known before the first test starts.
    vqClasses::RegisterReportForm<TrepAccBalancesForm>("REPaccBALANCES");
    return true;
}();

// The class name TpmrRecordViewer without its T. Seeds and stored designs select the viewer by it,
// and TearDown unregisters by it.
const std::string kViewer = "pmrRecordViewer";

class vqReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        gCalls.clear();
        gStore.clear();
        gDesigns.clear();
        gBrokenSQL.clear();
        gParamsSeen.reset();
        gTransaction = nullptr;
        gMode = rmDetail;
        pmrViewers::RegisterpmrViewer<TpmrRecordViewer>();
        FSelect = pmrViewers::SelectReportHook();
        // Answers true at once and leaves the name untouched, so a run does not wait for a user to
        // choose a design.
        pmrViewers::SelectReportHook() = [](TpmrCustomReport*, std::string&, bool) { return true; };
    }
    // Forms are freed before the sessions are cleared, because an open form may still point at a
    // seed that belongs to the session.
    void TearDown() override {
        pmrViewers::SelectReportHook() = FSelect;
        pmrViewers::UnregisterpmrViewer(kViewer);
        for (TSeedItem* seed : FSeeds)
            prmEngines::SeedList()->Remove(seed);
        if (TApplication* app = Application())
            for (int i = app->FormCount() - 1; i >= 0; --i)
                if (dynamic_cast<TvqReportForm*>(app->Forms(i))) app->FreeForm(app->Forms(i));
        prmEngines::Core()->Sessions()->Clear();
    }
    // The seed goes into the global seed list, which outlives the test; FSeeds remembers it so
    // that TearDown can remove it.
    template <typename T = TvqReportSeed>
    T* AddSeed(const std::string& Name, TvqReportClass Report, const std::string& Caption = "أرصدة الحسابات") {
        T* seed = TSeedItem::Create<T>(prmEngines::SeedList(), Name, std::move(Report));
        seed->SetCaption(Caption);
        FSeeds.push_back(seed);
        return seed;
    }
    // A seed in the session's own copies, where a framework form finds its seed.
    template <typename T = TvqReportSeed> T* AddSessionSeed(const std::string& Name, TvqReportClass Report) {
        // Adds a session when none is current, so a second seed in the same test joins the first
        // one. These seeds are not put in FSeeds; they go when the sessions are cleared.
        if (prmEngines::prmSession() == nullptr)
            prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TprmSession>());
        T* seed = TSeedItem::Create<T>(prmEngines::prmSession()->Capsules(), Name, std::move(Report));
        seed->SetCaption("أرصدة الحسابات");
        return seed;
    }
    // Returns the last matching form in the application's list, or null when none is open.
    static TrepAccBalancesForm* OpenForm() {
        TrepAccBalancesForm* form = nullptr;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (auto* found = dynamic_cast<TrepAccBalancesForm*>(Application()->Forms(i))) form = found;
        return form;
    }
    // The report comes back prepared, which includes reading a stored design: a note saved earlier
    // is already set on the returned object. The caller owns it.
    static std::unique_ptr<TrepAccBalances> Made(std::shared_ptr<IMiscParams> Params = nullptr) {
        auto report = rtl::New<TrepAccBalances>(std::move(Params));
        report->Prepare();
        return report;
    }

    pmrViewers::TSelectReport FSelect;
    std::vector<TSeedItem*> FSeeds;
};

// A transaction on the test's own database, where the reports read.
struct TPGFixture {
    // The table is created before the transaction starts, and it gets no rows. The global pointer
    // is set last, when the transaction is ready for a report to read on.
    TPGFixture() {
        Db.Execute("create table \"Accounts\" (\"AccID\" bigint primary key, \"AccName\" text)");
        Transaction = Db.Connection->CreateTransaction();
        Transaction->Start();
        gTransaction = Transaction.get();
    }
    // Clears the borrowed pointer before the members are destroyed, so no report can be handed a
    // transaction that is gone.
    ~TPGFixture() { gTransaction = nullptr; }

    // The order of these members matters: the transaction is declared last and so destroyed first,
    // while its connection still exists.
    prmdbtest::TPGDatabase Db;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// ---- the commands of a run -------------------------------------------------------------

TEST_F(vqReportsTest, TheReportModeDecidesWhichCommandsARunHas) {
    // Stands before the fixture, whose constructor already needs the database.
    KV_REQUIRE_PG();
    TPGFixture pg;
    const struct {
        TpmrReportMode Mode;
        bool Detail;
        bool Header;
    } cases[] = {{rmCustom, false, false}, {rmDetail, true, false}, {rmHeaderDetail, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        gMode = c.Mode;
        gRun = {};
        std::unique_ptr<TrepAccBalances> report = Made();
        // Arbitrary non-zero values; the zeros expected below show that a run resets both
        // positions before its loop, even on a report that was used before.
        report->BigPos = 41;
        report->SubPos = -3;
        report->Generate();
        EXPECT_EQ(gRun.Detail, c.Detail);
        // The detail command carries tag 100; the 0 of the custom mode is the snapshot's value for
        // no command.
        EXPECT_EQ(gRun.DetailTag, c.Detail ? 100 : 0);
        EXPECT_EQ(gRun.Header, c.Header);
        EXPECT_EQ(gRun.BigPos, 0);
        EXPECT_EQ(gRun.SubPos, 0);
        EXPECT_EQ(report->DetailCMD(), nullptr) << "freed by Finish";
        EXPECT_EQ(report->HeaderCMD(), nullptr);
    }
}

TEST_F(vqReportsTest, AModeThatReadsRowsWithoutATransactionRaisesAndFreesNothingTwice) {
    // SetUp left gTransaction null, and this mode needs a detail command to read with.
    gMode = rmDetail;
    std::unique_ptr<TrepAccBalances> report = Made();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { report->Generate(); }),
              "Cannot start the report \"repAccBalances\": it has no transaction to read on");
    EXPECT_FALSE(report->Working());
    // The same object is used again: the failed start left it idle, and the custom mode asks for
    // no transaction.
    gMode = rmCustom;
    EXPECT_NO_THROW(report->Generate()) << "a custom report reads through no command";
}

TEST_F(vqReportsTest, ALoopErrorWritesTheHeaderAndDetailSQLToTheQueryLog) {
    KV_REQUIRE_PG();
    TPGFixture pg;
    gMode = rmHeaderDetail;
    // The table is empty, so the first half divides nothing; the second half divides by zero
    // without needing a row.
    gBrokenSQL = "select 1 / (\"AccID\" - \"AccID\") from \"Accounts\" union all select 1 / 0";
    std::unique_ptr<TrepAccBalances> report = Made();
    // The log is shared by the whole program, so the lines already pending are counted and skipped
    // below.
    const size_t before = prmClasses::Log()->PendingLines().size();
    EXPECT_THROW(report->Generate(), Exception);
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    std::string logged;
    // The smaller of the two counts is taken because the list of pending lines may have become
    // shorter during the run; the loop then starts within its bounds.
    for (size_t i = std::min(before, lines.size()); i < lines.size(); ++i)
        logged += lines[i] + "\n";
    const size_t header = logged.find("9223372036854775807");
    const size_t detail = logged.find(gBrokenSQL);
    ASSERT_NE(header, std::string::npos) << logged;
    ASSERT_NE(detail, std::string::npos) << logged;
    EXPECT_LT(header, detail) << "the header command first";
    // The detail command is released after a failed loop too, not just after a complete one.
    EXPECT_EQ(report->DetailCMD(), nullptr);
}

// ---- the registry of report forms ------------------------------------------------------

TEST_F(vqReportsTest, FindFormFindsTheReportsNameWithoutItsTInAnyLetterCase) {
    const TvqReportFormClass* byClass = vqClasses::repForms()->FindForm(TvqReportClass::Of<TrepAccBalances>());
    ASSERT_NE(byClass, nullptr);
    // Equal pointers show that lookup by class and lookup by name reach the same registry entry,
    // although it was registered as "REPaccBALANCES".
    EXPECT_EQ(byClass, vqClasses::repForms()->FindForm("repAccBalances"));
    EXPECT_EQ(byClass, vqClasses::repForms()->FindForm("REPACCBALANCES"));
    EXPECT_EQ(vqClasses::repForms()->FindForm("TrepAccBalances"), nullptr) << "the name carries no T";
    EXPECT_EQ(vqClasses::repForms()->FindForm(TvqReportClass::Of<TrepCashFlow>()), nullptr);
    // An empty report class is a valid question with a null answer.
    EXPECT_EQ(vqClasses::repForms()->FindForm(TvqReportClass()), nullptr);
    EXPECT_EQ(TvqReportClass::Of<TrepAccBalances>().Name(), "TrepAccBalances");
}

// ---- report seeds ----------------------------------------------------------------------

TEST_F(vqReportsTest, ASeedOpensTheDesignerTheViewerOrNothingAsItsParametersSay) {
    // The rows go by precedence. The first sets every flag and still ends in the designer alone.
    // The third views TrepCashFlow, so viewing needs no registered form; the fourth has neither
    // flag nor form, and nothing happens.
    const struct {
        const char* Name;
        bool Internal;
        bool Design;
        bool Run;
        bool Registered;
        std::vector<std::string> Calls;
    } cases[] = {
        {"design wins over run", true, true, true, true, {"design TrepAccBalances"}},
        {"an internal seed views at once", true, false, false, true, {"view TrepAccBalances"}},
        {"Run views", false, false, true, false, {"view TrepCashFlow"}},
        {"no form registered", false, false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        gCalls.clear();
        TvqReportSeed* seed =
            AddSeed(std::string("vqTestSeed") + c.Name,
                    c.Registered ? TvqReportClass::Of<TrepAccBalances>() : TvqReportClass::Of<TrepCashFlow>());
        if (c.Internal) seed->SetOptions({doInternal});
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(
            {"Viewer", "AutoFree", "_Extension"},
            {TValue::From(std::string(kViewer)), TValue::From(true), TValue::From(std::string("ملخص"))});
        // The two flags are added just where a row wants them, so the other rows also cover a
        // parameter that is absent, not merely false.
        if (c.Design) params->GetParam("DesignReport")->SetAsBoolean(true);
        if (c.Run) params->GetParam("Run")->SetAsBoolean(true);
        seed->Execute(params);
        EXPECT_EQ(gCalls, c.Calls);
    }
    // A seed without a report class does nothing, even though it is internal and told to run. The
    // last row above left gCalls empty, so it needs no clearing here.
    TvqReportSeed* empty = AddSeed("vqTestNoReport", TvqReportClass());
    empty->SetOptions({doInternal});
    empty->Execute(prmClasses::MakeParams({"Run"}, {TValue::From(true)}));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(vqReportsTest, ARegisteredFormGetsTheSeedNameTheSessionAndTheSeedsCaption) {
    // The seed is added before the session is read, because adding it creates the session when
    // there is none.
    TvqReportSeed* seed = AddSessionSeed<TAccReportSeed>("vqTestAccForm", TvqReportClass::Of<TrepAccBalances>());
    TprmSession* session = prmEngines::prmSession();
    // The caller passes the viewer alone; the SeedName and Session checked below are supplied
    // while the seed is executed.
    seed->Execute(prmClasses::MakeParams({"Viewer"}, {TValue::From(std::string(kViewer))}));
    EXPECT_TRUE(gCalls.empty()) << "the form waits for the user";
    TrepAccBalancesForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), "أرصدة الحسابات");
    EXPECT_EQ(form->Params()->GetParam("SeedName")->GetAsString(), "vqTestAccForm");
    EXPECT_EQ(form->Params()->GetParam("Session")->GetAsObject(), session);
    EXPECT_EQ(form->Params()->GetParam("Viewer")->GetAsString(), kViewer);
    EXPECT_EQ(form->ReportSeed(), seed);
    ASSERT_NE(form->FilterIDs(), nullptr);
    EXPECT_EQ(form->FilterIDs()->Count(), 2);
    EXPECT_EQ(form->FilterIDs()->GetItems(1), 2147483647);
    // The report class works as a factory, here called without parameters, so the temporary report
    // proves which class the form will make.
    EXPECT_EQ(form->GetReportClass()(nullptr)->ClassName(), "TrepAccBalances");
    EXPECT_EQ(form->BorderStyle(), bsSingle);
    // F11 of the main window reaches the form as a report form; the stored
    // design names the viewer.
    {
        // Saves a design that names the recording viewer. The inner scope frees this report first,
        // so BrowseReport has to get the viewer from the store through a report of its own.
        std::unique_ptr<TrepAccBalances> stored = Made();
        stored->SetViewer(kViewer);
        stored->Profiler()->SaveReport();
    }
    IReportSupport* reports = form;
    reports->BrowseReport();
    EXPECT_EQ(gCalls, std::vector<std::string>{"view TrepAccBalances"});
}

TEST_F(vqReportsTest, AssignCopiesTheReportAndAFreshFilterListOnlyFromAReportSeed) {
    TvqReportSeed* source = AddSeed<TAccReportSeed>("vqTestSource", TvqReportClass::Of<TrepAccBalances>());
    auto target = rtl::New<TvqReportSeed>("vqTestTarget");
    // A filter the source lacks. The count of 2 after Assign shows that the list is replaced:
    // adding the source's two filters to it would give 3.
    target->FilterIDs()->Add(99);
    target->Assign(*source);
    EXPECT_EQ(target->Report().Name(), "TrepAccBalances");
    ASSERT_EQ(target->FilterIDs()->Count(), 2);
    EXPECT_NE(target->FilterIDs(), source->FilterIDs()) << "a copy, not the source's list";
    // A change to the source after the copy must not reach the target, whose count stays at 2
    // while the source grows to 3.
    source->FilterIDs()->Add(5);
    EXPECT_EQ(target->FilterIDs()->Count(), 2);

    // A seed of another kind has no report or filters to give, so Assign passes on the common
    // properties such as the caption.
    auto other = rtl::New<TProcSeed>("vqTestProc");
    other->SetCaption("إجراء");
    auto kept = rtl::New<TAccReportSeed>("vqTestKept", TvqReportClass::Of<TrepCashFlow>());
    kept->Assign(*other);
    EXPECT_EQ(kept->Caption(), "إجراء");
    EXPECT_EQ(kept->Report().Name(), "TrepCashFlow") << "the target keeps its report";
    EXPECT_EQ(kept->FilterIDs()->Count(), 2) << "and its own filters";
    EXPECT_EQ(kept->FallbackIconName(), "Report");
    EXPECT_TRUE(kept->NeedLockPaint());
}

TEST_F(vqReportsTest, PrivilegesHoldOneUserPrivilegePerStoredDesignThenTheFormsOwn) {
    // The second name contains quotes and must come through unchanged as a privilege name.
    gDesigns = {"ملخص الحسابات", "Detail \"2026\""};
    TvqReportSeed* seed = AddSeed("vqTestPrivileges", TvqReportClass::Of<TrepAccBalances>());
    const std::unique_ptr<TCustomPrivileges> privileges = seed->EnumPrivilege();
    std::vector<std::string> names;
    for (TPrivilege* privilege : *privileges)
        names.push_back(privilege->Name() + (dynamic_cast<TUserPrivilege*>(privilege) ? " (user)" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"ملخص الحسابات (user)", "Detail \"2026\" (user)", "ShowCosts"}));
    // Listing the designs makes a report, and that report receives the name of the seed that
    // asked.
    ASSERT_NE(gParamsSeen, nullptr);
    EXPECT_EQ(gParamsSeen->GetParam("SeedName")->GetAsString(), "vqTestPrivileges");

    // TrepCashFlow does not use TStoreProfiler, so the two names in gDesigns play no part here.
    TvqReportSeed* unregistered = AddSeed("vqTestNoForm", TvqReportClass::Of<TrepCashFlow>());
    const std::unique_ptr<TCustomPrivileges> engine = unregistered->EnumPrivilege();
    ASSERT_EQ(engine->Count(), 1) << "the engine's profiler lists its one design, and no form adds any";
    EXPECT_EQ(engine->Items(0)->Name(), "Default");
}

TEST_F(vqReportsTest, AKindsStoredDesignsComeFromItsReportSeedWithTheKindsGuid) {
    gDesigns = {"سند قبض"};
    auto kind = rtl::New<TAccKind>();
    // The kind names its report seed but does not create it; until one of that name is in the
    // list, the result is null and not an empty list.
    EXPECT_EQ(kind->EnumReports(), nullptr) << "no report seed of that name yet";
    AddSeed("vqTestAccBalances", TvqReportClass::Of<TrepAccBalances>());
    const std::unique_ptr<TStringList> designs = kind->EnumReports();
    ASSERT_NE(designs, nullptr);
    ASSERT_EQ(designs->Count(), 1);
    EXPECT_EQ(designs->Strings(0), "سند قبض");
    EXPECT_EQ(gParamsSeen->GetParam("MunGuid")->GetAsString(), "AccVouchers");
    EXPECT_NE(gParamsSeen->GetParam("SeedItem")->GetAsObject(), nullptr);

    // A kind's own seed passes its Guid to the report seed's designs.
    TvqMunimentSeed kindSeed("_AccVouchers7");
    kindSeed.MunData.Guid = "AccVouchers";
    // The cast relies on the seed added above, which AddSeed made with its default type
    // TvqReportSeed.
    auto* reportSeed = static_cast<TvqReportSeed*>(prmEngines::SeedList()->Find("vqTestAccBalances"));
    EXPECT_EQ(reportSeed->EnumReports(&kindSeed)->Count(), 1);
    // The name is that of the kind's seed passed in, not vqTestAccBalances, so a design can tell
    // for which seed it is listed.
    EXPECT_EQ(gParamsSeen->GetParam("SeedName")->GetAsString(), "_AccVouchers7");
    EXPECT_EQ(gParamsSeen->GetParam("MunGuid")->GetAsString(), "AccVouchers");
}

// ---- layouts of a command --------------------------------------------------------------

TEST_F(vqReportsTest, RegisterCMDLayoutsGivesEachDataTypeItsLayoutClass) {
    KV_REQUIRE_PG();
    TPGFixture pg;
    // Several data types share a layout class: float goes with currency, the three date and time
    // types go together, and types without a layout of their own, dtUnknown included, fall back to
    // text.
    const struct {
        TkvDataType Type;
        const char* Layout;
    } cases[] = {
        {dtUnknown, "TpmrTextLayout"},    {dtString, "TpmrTextLayout"},       {dtBoolean, "TpmrBooleanLayout"},
        {dtInteger, "TpmrIntegerLayout"}, {dtCurrency, "TpmrCurrencyLayout"}, {dtFloat, "TpmrCurrencyLayout"},
        {dtDate, "TpmrDateTimeLayout"},   {dtTime, "TpmrDateTimeLayout"},     {dtDateTime, "TpmrDateTimeLayout"},
        {dtMemo, "TpmrTextLayout"},       {dtBlob, "TpmrTextLayout"},         {dtBig, "TpmrTextLayout"},
        {dtColor, "TpmrTextLayout"},      {dtUUID, "TpmrTextLayout"}};
    // This command is not executed. Its columns are added by hand, which covers types such as
    // dtColor that a query would not readily return.
    std::unique_ptr<TkvcSQLCommand> described = pg.Transaction->CreateCommand();
    std::vector<std::string> names;
    for (const auto& c : cases) {
        // The number of the type makes the column name unique, and its place in names equals its
        // row in cases, which the loop below depends on.
        names.push_back("Col" + std::to_string(static_cast<int>(c.Type)));
        described->Columns().Add(names.back(), c.Type);
    }
    TpmrGroups groups;
    vqClasses::RegisterCMDLayouts(&groups, "Fields", *described, names);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(names[i]);
        TkvrLayout* layout = groups.Find("Fields")->Find(names[i]);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->ClassName(), cases[i].Layout);
        EXPECT_EQ(layout->Title(), "");
        EXPECT_EQ(layout->Number(), 0);
        EXPECT_EQ(layout->Tag(), 0);
        EXPECT_FALSE(layout->OnRequest());
    }

    // The types of a real result, in the order of the names asked for.
    std::unique_ptr<TkvcSQLCommand> select = pg.Transaction->CreateCommand(
        "select true as \"Paid\", 2147483647::int4 as \"Qty\", 92233720368547.5807::numeric as \"Amount\","
        " date '2026-12-20' as \"DueDate\", timestamp '2026-12-20 23:59:59' as \"At\", 'حساب الصندوق'::text as "
        "\"Note\"");
    select->Execute();
    TpmrGroups real;
    // Note is the last column of the select but the first name asked for, so the result tells the
    // two orders apart.
    vqClasses::RegisterCMDLayouts(&real, "Accounts", *select, {"Note", "Paid", "Qty", "Amount", "DueDate", "At"});
    std::vector<std::string> made;
    // Follows the links from the first layout, so the comparison covers the order of creation as
    // well as the classes.
    for (TkvrLayout* layout = real.Find("Accounts")->First(); layout != nullptr;
         layout = static_cast<TkvrLayout*>(layout->Next()))
        made.push_back(layout->Name() + ":" + layout->ClassName());
    EXPECT_EQ(made, (std::vector<std::string>{"Note:TpmrTextLayout", "Paid:TpmrBooleanLayout", "Qty:TpmrIntegerLayout",
                                              "Amount:TpmrCurrencyLayout", "DueDate:TpmrDateTimeLayout",
                                              "At:TpmrDateTimeLayout"}));

    // Note is a real column and stands first, so making layouts while checking would leave the
    // group behind. The names are checked before the group is made.
    TpmrGroups missing;
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] {
                  vqClasses::RegisterCMDLayouts(&missing, "Accounts", *select, {"Note", "NoSuchField"});
              }),
              "Field \"NoSuchField\" not found");
    EXPECT_EQ(missing.Find("Accounts"), nullptr) << "no layout made before the check";
}

// ---- the stream profiler and the export ------------------------------------------------

TEST_F(vqReportsTest, ADesignSavedThroughTheStreamStoreReadsBack) {
    std::unique_ptr<TrepAccBalances> first = Made();
    auto* rows = static_cast<TpmrDesignRows*>(first->Detail()->DesignRows());
    // A row, a cell and a note give the design some content, so an empty design cannot pass for
    // one that was read back.
    rows->Add();
    first->Groups()->FindLayout("AccName")->CreateDesignCell(rows->First(), true);
    first->SetNote("تقرير أرصدة الحسابات لعام ٢٠٢٦");
    first->Profiler()->SaveReport();
    EXPECT_EQ(gHandedAt, 0) << "the stream is handed over from its start";
    ASSERT_EQ(gStore.count("repAccBalances"), 1u);

    std::unique_ptr<TrepAccBalances> second = Made();
    EXPECT_EQ(second->Note(), "تقرير أرصدة الحسابات لعام ٢٠٢٦");
    ASSERT_EQ(second->Detail()->DesignRows()->Count(), 1);
    // Writing the second report out again must give the same bytes as the store holds, which also
    // covers parts of the design that have no check of their own.
    TStringStream again;
    static_cast<TpmrCustomVQLProfiler*>(second->Profiler())->SaveToStream(again);
    EXPECT_EQ(again.DataString(), gStore["repAccBalances"]);

    // With the store emptied, CreateReportStream returns null while the report is prepared.
    gStore.clear();
    std::unique_ptr<TrepAccBalances> fresh = Made();
    EXPECT_EQ(fresh->Note(), "") << "an empty store leaves the report as declared";
}

TEST_F(vqReportsTest, ExportReportStandsFirstInTheFormMenuAndReplacesTheDesignFile) {
    kvtest::TempDir dir;
    const std::string workPath = prmEngines::Core()->AppWorkPath();
    prmEngines::Core()->SetAppWorkPath(dir.Path().string() + "/");
    // Puts the work path back however the test is left. It is declared after dir and so destroyed
    // before it, and the path no longer names the temporary directory when that goes.
    struct TRestore {
        std::string Path;
        ~TRestore() { prmEngines::Core()->SetAppWorkPath(Path); }
    } restore{workPath};
    {
        std::unique_ptr<TrepAccBalances> stored = Made();
        stored->SetNote("أرصدة");
        stored->Profiler()->SaveReport();
    }
    std::filesystem::create_directories(dir.Path() / "reports");
    // The old file is longer than the new design, so overwriting without truncating would leave
    // its tail and fail the comparison. The temporary stream closes the file at the end of this
    // statement.
    std::ofstream(dir.File("reports/repAccBalances")) << "an older export that is much longer than the design";

    // Null parameters are accepted, and the seed still opens its registered form.
    AddSessionSeed("vqTestExport", TvqReportClass::Of<TrepAccBalances>())->Execute(nullptr);
    TrepAccBalancesForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->ExportReportMnu(), nullptr);
    TMenuItem& items = form->FormMenu().Items();
    ASSERT_GT(items.Count(), 1);
    EXPECT_EQ(items.Items(0)->Caption(), "Export Report");
    EXPECT_EQ(items.Items(1)->Caption(), "-") << "the framework's entries follow";
    // A menu entry's tag is its command number, so the About entry is found by tag, wherever it
    // stands and whatever its caption.
    const Cardinal about = Cardinal(form->AboutFormMnu()->Tag());
    bool aboutFound = false;
    for (int i = 0; i < items.Count(); ++i)
        aboutFound = aboutFound || Cardinal(items.Items(i)->Tag()) == about;
    EXPECT_TRUE(aboutFound);

    // Runs the entry as the menu would, by its number; true means that the form handled it.
    EXPECT_TRUE(form->FormMenu().Command(Cardinal(form->ExportReportMnu()->Tag())));
    // Binary mode, because the design is UTF-16LE and a translation of line ends would change its
    // bytes.
    std::ifstream file(dir.File("reports/repAccBalances"), std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), gStore["repAccBalances"]);
    EXPECT_FALSE(form->FormMenu().Command(0xFFFFFF)) << "an unknown command goes to the framework form";
}

} // namespace
