// The archives plug-in's agent as the program loads it: its menus and seeds,
// its options, the workflow class "Documents" and the documents info panel;
// the tracking list's timing; and its cards on a firm database, opened by
// their seeds as the menu opens them.
#include "modules/documents/plugin/vqrSeeds.h"
#include "modules/documents/plugin/vqrWorkflowTimers.h"
#include "modules/documents/vqrUtils.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsFiles.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkFileTypes.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The archives agent class the loaded plug-in registered (an earlier test
// of the process may have loaded it and kept what it registered).
const TvqeAgentClass* ArchivesAgentClass() {
    // The lookup result, even an empty one, is kept in a function static, so the plug-ins are
    // searched once per process and a failed load is not tried again. The static holds a copy of
    // the class, so the returned pointer stays valid when the registry or the plug-in list changes
    // later. Callers must check for null.
    tkForms::EnsureApplication();
    static const std::optional<TvqeAgentClass> found = []() -> std::optional<TvqeAgentClass> {
        // The session's registry is asked first because loading is needed only when no earlier
        // code has put the class there. After a load, the class is looked for in the list of
        // plug-in classes instead, as it may not be in the registry yet.
        if (const TvqeAgentClass* registered = vqeSessions::AgentClasses().Find("TGuivqrAgent")) return *registered;
        vqetest::LoadPluginsBesideTheProgram();
        for (const TvqeAgentClass& agent : vqetest::PluginAgentClasses())
            if (agent.Name == "TGuivqrAgent") return agent;
        return std::nullopt;
    }();
    return found ? &*found : nullptr;
}

// Turns the option set into text that a table row can hold and a failure can print. Names come out
// in the fixed order of the list below, whatever order the seed set them in, so a submenu with a
// separator after it gives "sub,after" and never "after,sub".
std::string ArchSeedsOptions(const TSeedItem& vSeed) {
    std::string text;
    for (const auto& [option, name] : std::vector<std::pair<TSeedOption, const char*>>{
             {doSubMenu, "sub"}, {doSeparatorBefore, "before"}, {doSeparatorAfter, "after"}, {doInternal, "internal"}})
        if (vSeed.Options().Contains(option)) text += std::string(text.empty() ? "" : ",") + name;
    return text;
}

// One expected seed. Options is the text ArchSeedsOptions gives. Modal is compared for form seeds
// alone and Icon for submenus alone, so in other rows those two values are not checked.
struct TArchSeedRow {
    const char* Name;
    const char* Caption;
    const char* Parent;
    const char* Privilege;
    TSecurityLevel Level;
    bool Modal;
    const char* Options;
    const char* Icon;
};

// Compares the whole list by position, so a seed that is added, dropped or moved in the plug-in
// needs the same change in this table.
TEST(archiveplugSeeds, TheAgentListsItsMenusAndScreensInMenuOrder) {
    const TvqeAgentClass* agent = ArchivesAgentClass();
    ASSERT_NE(agent, nullptr) << "the plug-in registers TGuivqrAgent";
    EXPECT_EQ(agent->Priority, 10);
    TSeedItems seeds;
    agent->InitSeeds(&seeds);

    const TArchSeedRow expected[] = {
        {"Archives", "ارشفة", "", "", slNone, false, "sub", "Archives"},
        {"ArcCards", "بطاقات", "Archives", "", slNone, false, "sub", "Cards"},
        {"ArcTables", "جداول", "Archives", "", slNone, false, "sub", "Tables"},
        {"ArcReports", "تقارير", "Archives", "", slNone, false, "sub", "Reports"},
        {"ArcTools", "ادوات", "Archives", "", slNone, false, "sub,after", "Tools"},
        {"Workflow", "سير العمل", "", "", slNone, false, "sub", "Workflow"},
        {"WkfCards", "بطاقات", "Workflow", "", slNone, false, "sub", "Cards"},
        {"WkfTables", "جداول", "Workflow", "", slNone, false, "sub", "Tables"},
        {"WkfReports", "تقارير", "Workflow", "", slNone, false, "sub", "Reports"},
        {"WkfTools", "ادوات", "Workflow", "", slNone, false, "sub,after", "Tools"},
        {"DocTypesCard", "انواع الوثائق", "ArcCards", "Cards", slUser, false, "", ""},
        {"DocTemplatesCard", "نماذج الوثائق", "ArcCards", "Cards", slUser, false, "", ""},
        {"ArchiveBrowser", "مستعرض ارشيف", "Archives", "Cards", slUser, false, "internal", ""},
        {"repDocuments", "الوثائق", "ArcReports", "Reports", slUser, false, "", ""},
        {"repDocAttachments", "المرفقات", "ArcReports", "Reports", slUser, false, "", ""},
        {"repStatistics", "احصائيات", "ArcReports", "Reports", slUser, false, "", ""},
        {"DocIndexing", "فهرسة الوثائق", "ArcTools", "", slAdmin, true, "", ""},
        {"AttManagements", "اداره المرفقات", "ArcTools", "", slAdmin, false, "", ""},
        {"ArcStagesTbl", "المراحل", "WkfTables", "Cards", slUser, false, "", ""},
        {"ManageDocTypes", "ادارة انواع الوثائق", "WkfCards", "Cards", slUser, true, "", ""},
        {"ArcStagesCard", "المراحل", "WkfCards", "Cards", slUser, false, "before", ""},
        {"AcsSigns", "علامات المراحل", "WkfCards", "Cards", slUser, false, "", ""},
        {"DocTypeRoutes", "مسارات الوثائق", "WkfCards", "ManageCards", slUser, false, "", ""},
        {"FinalDocWorkflow", "الوثائق المنتهيه", "Workflow", "", slUser, false, "", ""},
        {"DocWorkflow", "تتبع الوثائق", "Workflow", "", slUser, false, "after", ""},
        {"UnlockDocuments", "الغاء حجز الوثائق", "WkfTools", "", slUser, true, "", ""},
        {"repMunStages", "مراحل الوثائق", "WkfReports", "Reports", slUser, false, "", ""},
        {"repStageItems", "تتبع الوثائق", "WkfReports", "Reports", slUser, false, "", ""},
        {"repUserStageItems", "تتبع وثائق المستخدم", "WkfReports", "Reports", slUser, false, "", ""},
    };
    // The names are gathered before the count is checked, so a mismatch prints the whole actual
    // list. The count has to be asserted because the loop after it indexes the seeds by the
    // table's size.
    std::string names;
    for (Int64 i = 0; i < seeds.Count(); ++i)
        names += seeds.Items(i)->Name() + " ";
    ASSERT_EQ(seeds.Count(), static_cast<Int64>(std::size(expected))) << names;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TArchSeedRow& row = expected[i];
        SCOPED_TRACE(row.Name);
        const TSeedItem* seed = seeds.Items(static_cast<Int64>(i));
        EXPECT_EQ(seed->Name(), row.Name);
        EXPECT_EQ(seed->Caption(), row.Caption);
        EXPECT_EQ(seed->Parent(), row.Parent);
        EXPECT_EQ(seed->Privilege(), row.Privilege);
        EXPECT_EQ(seed->SecurityLevel(), row.Level);
        EXPECT_EQ(ArchSeedsOptions(*seed), row.Options);
        // The seed's own type picks the checks: a form seed is asked for its modality, a report
        // seed for its report and seed class, and anything else has to be a submenu with an icon.
        if (const auto* form = dynamic_cast<const TFormSeed*>(seed)) {
            EXPECT_EQ(form->IsModal(), row.Modal);
        } else if (const auto* report = dynamic_cast<const TvqReportSeed*>(seed)) {
            // A report's name is its seed's name with a T in front, so the seed repDocuments must
            // carry the report TrepDocuments. Reports under WkfReports use a different seed class
            // from those under ArcReports.
            EXPECT_EQ(report->Report().Name(), "T" + std::string(row.Name)) << "its report class";
            EXPECT_EQ(report->ClassName(),
                      std::string(row.Parent) == "WkfReports" ? "TdwfFiltersReportSeed" : "TvqeReportSeed");
        } else {
            EXPECT_TRUE(seed->SubMenu()) << "a form seed, a report seed or a submenu";
            EXPECT_EQ(seed->IconName(), row.Icon);
        }
    }
    // The tag is independent of the menu position: this table hangs under WkfTables, in the
    // Workflow menu, and is still tagged Archives.
    EXPECT_EQ(seeds.Find("ArcStagesTbl")->TagName(), "Archives");
}

TEST(archiveplugSeeds, OptionsClassAndInfoPanelAreRegisteredOnceForEveryStartUp) {
    const TvqeAgentClass* agent = ArchivesAgentClass();
    ASSERT_NE(agent, nullptr);
    // A client started again in the same process asks for the seeds again.
    for (int run = 0; run < 2; ++run) {
        // The seed list is local to each pass, but the options, workflow classes and info panels
        // are registered in process-wide lists that outlive it. Anything InitSeeds added without
        // looking first would be there twice after the second pass, and the counts further down
        // would show it.
        TSeedItems seeds;
        agent->InitSeeds(&seeds);
    }
    TprmOptionManager* options = prmEngines::OptionManager();
    ASSERT_NE(options->Groups().Find("ArchiveGroup"), nullptr);
    EXPECT_EQ(options->Groups().Find("ArchiveGroup")->Parent(), "AdminGroup");
    EXPECT_EQ(options->Groups().Find("ArchiveGroup")->Caption(), "الارشيف");
    ASSERT_NE(options->Groups().Find("vqrUserGroup"), nullptr);
    EXPECT_EQ(options->Groups().Find("vqrUserGroup")->Parent(), "UserGroup");

    // Default is a std::string, unlike the other fields, because the temporary folder is known
    // only at run time and has to be stored by value.
    const struct {
        const char* Name;
        const char* Group;
        const char* Caption;
        std::string Default;
    } cases[] = {
        {"aoptNoAddDescriptors", "ArchiveGroup", "عدم السماح باضافة الواصفات", ""},
        {"uoptTempPath", "vqrUserGroup", "الملفات المؤقتة", prmUtils::GetTempFolder()},
        {"uoptDocTree", "vqrUserGroup", "اظهار شجرة الوثائق", "true"},
    };
    for (const auto& option : cases) {
        SCOPED_TRACE(option.Name);
        TprmCustomOption* found = options->GetOption(option.Name);
        // The name is asserted before the other fields, so the checks that follow never compare
        // the values of a different option.
        ASSERT_EQ(found->Name(), option.Name);
        EXPECT_EQ(found->Group(), option.Group);
        EXPECT_EQ(found->Caption(), option.Caption);
        EXPECT_EQ(found->Default(), option.Default);
        // The lookup by name returns a single option even when two share the name, so duplicates
        // are found by walking the whole manager.
        Integer count = 0;
        for (TprmCustomOption* each : *options)
            count += each->Name() == option.Name ? 1 : 0;
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(options->GetOption("uoptTempPath")->Default().back(), '/');

    // Counted by walking the list for the same reason as the options: Find would hide a second
    // registration. This count compares the exact spelling, while the Find below passes lower case
    // on purpose.
    Integer classes = 0;
    for (Integer i = 0; i < DocTypeClasses().Count(); ++i)
        classes += DocTypeClasses().Items(i)->Guid() == "Documents" ? 1 : 0;
    EXPECT_EQ(classes, 1);
    const TDocTypeClass* documents = DocTypeClasses().Find("documents");
    ASSERT_NE(documents, nullptr) << "found whatever the case";
    // These are the table and column names the workflow code gets for documents. They are plain
    // strings that must match the database schema, so renaming a column means changing the
    // registration and this list together.
    const TWorkFlowData& data = documents->Data();
    EXPECT_EQ(data.DwfTable, "Documents");
    EXPECT_EQ(data.DwfIDFld, "DocID");
    EXPECT_EQ(data.DwfMunimentFld, "DocMuniment");
    EXPECT_EQ(data.DwfJournalFld, "");
    EXPECT_EQ(data.DwfNameFld, "DocName");
    EXPECT_EQ(data.DwfCreateDateFld, "DocCreateDate");
    EXPECT_EQ(data.DwfSessionFld, "DocSession");
    EXPECT_EQ(data.DwfDocFld, "");
    EXPECT_EQ(data.DwfNoteFld, "DocNote");
    EXPECT_EQ(data.DwfDepartmentFld, "DocDepartment");
    EXPECT_EQ(data.DwfDocTypeFld, "DocType");

    // The info panel is the third thing that must survive a second start without being doubled.
    Integer providers = 0;
    for (Integer i = 0; i < InfoProviders().Count(); ++i)
        providers += InfoProviders().Items(i)->Name() == "Documents" ? 1 : 0;
    EXPECT_EQ(providers, 1);
}

// ---------------------------------------------------------------- the tracking list's timing

// A one-shot wait on the test's clock.
class TArchFakeTimer : public TvqrWorkflowTimers::ITimer {
public:
    // The timer keeps a reference to the clock, not a copy, so Start counts from the time the run
    // has reached at that moment. The clock must outlive the timer.
    explicit TArchFakeTimer(const Int64& vNow) : FNow(vNow) {}
    void Start(Cardinal vInterval) override { Due = FNow + vInterval; }
    void Stop() override { Due = -1; }
    // The time at which the wait ends, or -1 when nothing is pending. Starting again overwrites
    // it, so a restarted wait has one end, the later one. Zero is a valid time, which is why idle
    // is negative.
    Int64 Due = -1;

private:
    const Int64& FNow;
};

// Drives the real timing logic with two fake timers and a clock that moves only in RunUntil, so
// minutes of waiting take no real time. Reloads records the clock at each read, which lets a test
// compare exact times.
class TArchTimersRun {
public:
    TArchTimersRun() : Reload(Now), Auto(Now), Timers(Reload, Auto) {
        // Both callbacks capture this, so a run must stay at the address where it was built. The
        // text is read through the callback at the time it is needed, so a test can change
        // AutoText between steps.
        Timers.OnReload = [this] { Reloads.push_back(Now); };
        Timers.AutoRefreshText = [this] { return AutoText; };
    }
    // The clock moves to vUntil, firing each wait when it comes due.
    void RunUntil(Int64 vUntil) {
        for (;;) {
            // Starting from vUntil + 1 makes the limit inclusive: a wait due exactly at vUntil
            // still fires, and one due a millisecond later stays pending for the next call. When
            // both are due at the same time, Reload goes first because the comparison is strict.
            Int64 next = vUntil + 1;
            TArchFakeTimer* timer = nullptr;
            for (TArchFakeTimer* each : {&Reload, &Auto})
                if (each->Due >= 0 && each->Due < next) {
                    next = each->Due;
                    timer = each;
                }
            if (timer == nullptr) break;
            // The clock is set to the due time before the callback runs, so waits started inside
            // it count from there and not from the end of the step.
            Now = next;
            // Cleared before firing, as the wait is one-shot. Doing it afterwards would wipe out a
            // wait that the callback itself had started again.
            timer->Due = -1;
            if (timer == &Reload)
                Timers.ReloadFired();
            else
                Timers.AutoRefreshFired();
        }
        Now = vUntil;
    }

    // Members are built in this order: the clock before the timers that refer to it, and the
    // timers before Timers, which is given both. They are destroyed in reverse, so no reference is
    // left pointing at a dead member.
    Int64 Now = 0;
    std::string AutoText;
    std::vector<Int64> Reloads;
    TArchFakeTimer Reload;
    TArchFakeTimer Auto;
    TvqrWorkflowTimers Timers;
};

// A worker running one procedure; WaitFor on the main thread runs what the
// worker queued to it meanwhile.
class TArchIconWorker : public TThread {
public:
    explicit TArchIconWorker(std::function<void()> vProc) : TThread(true), FProc(std::move(vProc)) {}
    // The wait has to happen here, while FProc still exists. Members are destroyed after this body
    // and before the base class, so a thread still running at that point would be calling a dead
    // procedure.
    ~TArchIconWorker() override { TerminateAndWait(); }

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

// Runs queued work and idle handling several times, since one round can queue work for the next.
// Five rounds is a fixed bound and not a check that the queue is empty.
void ArchIconsSettle() {
    for (int i = 0; i < 5; ++i) {
        prmdbformtest::Drain();
        tkAppEvents::Idle();
    }
}

// The icon cache is the main thread's: a write asked on another thread is
// refused and changes nothing, and the start-up fill on its worker thread
// writes only through the main thread's queue.
TEST(archiveplugIcons, TheIconCacheIsWrittenOnTheMainThreadOnly) {
    tkForms::EnsureApplication();
    ASSERT_TRUE(rtl::IsMainThread());
    // Work left in the queue by earlier tests could still add icons, which would upset the counts
    // taken next, so it is run first.
    ArchIconsSettle();
    TImageList& cache = vqrUtils::CacheSysImages();
    TExtHashItems& entries = vqrUtils::ExtHashItems();
    QImage probe(16, 16, QImage::Format_ARGB32);
    probe.fill(Qt::darkCyan);
    const Integer images = cache.Count();
    const Integer cached = entries.Count();
    const struct {
        const char* What;
        std::function<void()> Write;
    } refused[] = {
        {"an icon", [&] { (void)vqrSeeds::CacheIcon(TprmIconInfo(".arch3probe", probe)); }},
        {"the base images", [] { vqrSeeds::CacheBaseImages(); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        TArchIconWorker worker(c.Write);
        worker.Start();
        worker.WaitFor();
        // The refusal is an exception inside the worker, which the thread object keeps for reading
        // after WaitFor. It is asserted first because the message means nothing without it.
        ASSERT_TRUE(worker.FatalException());
        EXPECT_NE(worker.FatalExceptionMessage().find("off the main thread"), std::string::npos)
            << worker.FatalExceptionMessage();
        EXPECT_EQ(cache.Count(), images);
        EXPECT_EQ(entries.Count(), cached);
        // -1 is the answer for a suffix that has no entry. The probe suffix must therefore be new
        // to the cache when this test starts.
        EXPECT_EQ(entries.GetExtIconIndex(".arch3probe"), -1);
    }
    // On the main thread the same write lands.
    const Integer index = vqrSeeds::CacheIcon(TprmIconInfo(".arch3probe", probe));
    // The new image goes to the end of the list, so its index equals the count taken before the
    // write. That also shows the refused attempts left no image behind. The lookup after it uses
    // capitals to show that suffixes match whatever their case.
    EXPECT_EQ(index, images);
    EXPECT_EQ(entries.GetExtIconIndex(".ARCH3PROBE"), index);

    // The start-up fill: nothing refused on its worker, everything written
    // once the main thread ran its queue.
    const Integer before = cache.Count();
    // WaitFor lets the fill finish its own work, and settling afterwards runs writes still queued
    // for the main thread. Counting before that could miss some of them.
    TArchIconWorker fill([] { vqrSeeds::InitCacheSysImages(); });
    fill.Start();
    fill.WaitFor();
    ArchIconsSettle();
    ASSERT_FALSE(fill.FatalException()) << fill.FatalExceptionMessage();
    const Integer suffixes = Integer(tkFileTypes::Suffixes().size());
    ASSERT_GT(suffixes, 0);
    // The fill must add at least two images besides one for each suffix. If the cache held 10
    // images and there were 50 suffixes, the count must reach 62 and the .pdf index must be at
    // least 12, so it cannot point to an image from before the fill.
    EXPECT_GE(cache.Count(), before + 2 + suffixes);
    EXPECT_GE(entries.GetExtIconIndex(".pdf"), before + 2) << "the fill's own entry, added last";
}

// The gaps between hits are at most 60 ms, so each hit restarts the 300 ms wait before it can end.
// The last is at 200, which gives one read at 200 + 300 = 500. Running on to 10000 shows that
// nothing follows it.
TEST(archiveplugWorkflowTimers, FiveQuickKeystrokesGiveOneReload300MsAfterTheLast) {
    TArchTimersRun run;
    for (Int64 at : {0, 40, 90, 150, 200}) {
        run.RunUntil(at);
        run.Timers.Hit();
    }
    run.RunUntil(10000);
    EXPECT_EQ(run.Reloads, std::vector<Int64>{500});
}

TEST(archiveplugWorkflowTimers, AutoRefreshReadsAgainEveryNMinutesUntilCleared) {
    TArchTimersRun run;
    run.AutoText = "2";
    run.Timers.Hit();
    // The period 120300 is two minutes of 60000 ms plus another 300 ms reload wait. The reads fall
    // at 300, 120600 and 240900, and the extra millisecond takes the clock just past the third.
    run.RunUntil(300 + 2 * 120300 + 1);
    EXPECT_EQ(run.Reloads, (std::vector<Int64>{300, 300 + 120300, 300 + 2 * 120300}));

    // Clearing the text is a filter change: one read, then none.
    run.Reloads.clear();
    run.AutoText.clear();
    run.Timers.Hit();
    // The clock stands at 240901, so the one read is expected at 241201. The ten minutes that
    // follow have room for several two-minute periods, so a refresh still running would add to the
    // list.
    const Int64 cleared = run.Now;
    run.RunUntil(cleared + 10 * 60000);
    EXPECT_EQ(run.Reloads, std::vector<Int64>{cleared + 300});
}

TEST(archiveplugWorkflowTimers, NothingIsAskedWhileLockedAndOnlyWholeMinutesRefresh) {
    TArchTimersRun run;
    // Locked is set before the hit, and 5000 ms is far beyond the 300 ms wait, so the empty list
    // means the hit was ignored and not merely delayed.
    run.Timers.Locked = true;
    run.Timers.Hit();
    run.RunUntil(5000);
    EXPECT_TRUE(run.Reloads.empty());

    // A result of 0 means no automatic refresh. Spaces around a number are accepted, while
    // fractions, negative numbers and letters give 0. So does 999999, which would come to
    // 59,999,940,000 ms, more than 32 bits can hold.
    const struct {
        const char* Text;
        Integer Minutes;
    } cases[] = {{"2", 2}, {" 15 ", 15}, {"", 0}, {"0", 0}, {"1.5", 0}, {"-3", 0}, {"ب", 0}, {"999999", 0}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Text);
        EXPECT_EQ(TvqrWorkflowTimers::Minutes(each.Text), each.Minutes);
    }
}

// ---------------------------------------------------------------- the cards on a firm database

class ArchiveplugCardsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // The base set-up can skip the test, and a skip does not leave this method by itself.
        // Without the return, the code below would go on without the session it needs.
        if (IsSkipped()) return;
        ASSERT_NE(ArchivesAgentClass(), nullptr);
        Agents = std::make_unique<vqetest::TPluginAgents>();
        // The class may already be registered, for example when ArchivesAgentClass found it in
        // this same registry, and adding it again would duplicate it. The seeds are initialised
        // after this so that they include the archives ones.
        if (vqeSessions::AgentClasses().Find("TGuivqrAgent") == nullptr)
            vqeSessions::AgentClasses().Add(*ArchivesAgentClass());
        vqeSessions::AgentClasses().InitSeeds();
        ASSERT_NE(LogInManager(), nullptr);
    }
    void TearDown() override {
        // Forms are freed from the front until none is left, then the queue is drained while the
        // session still exists. The base tear-down comes next and Agents is released last. The
        // null check covers a test that has no application.
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        vqetest::TScreensTest::TearDown();
        Agents.reset();
    }
    // The form the seed opened, as the menu opens it.
    TprmDBForm* OpenCard(const std::string& vSeed) {
        TSeedItem* seed = vqeSession()->Capsules()->Find(vSeed);
        if (seed == nullptr) {
            ADD_FAILURE() << "no seed " << vSeed;
            return nullptr;
        }
        (void)seed->Execute(nullptr);
        // Opening a form queues further work, and idle handling can queue more, so the queue is
        // drained on both sides of it before the form is looked for.
        prmdbformtest::Drain();
        tkAppEvents::Idle();
        prmdbformtest::Drain();
        // The search runs from the end of the form list, so the last database form in it is
        // returned and forms of other kinds are passed over. With none, the test is marked failed
        // and null is returned, so callers assert on the result.
        for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TprmDBForm*>(Application()->Forms(i))) return form;
        ADD_FAILURE() << vSeed << " opened no card";
        return nullptr;
    }
    // Finds a control by name anywhere under the form and returns the first one that is also a T.
    // A control with the right name but another type counts as not found, which records a failure
    // and returns null.
    template <class T> static T* Control(TCustomForm& vForm, const char* vName) {
        T* found = nullptr;
        prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Each) {
            if (found == nullptr && Each->Name() == vName) found = dynamic_cast<T*>(Each);
        });
        if (found == nullptr) ADD_FAILURE() << "no control " << vName;
        return found;
    }

    std::unique_ptr<vqetest::TPluginAgents> Agents;
    // Stands in for message boxes: Messages keeps the texts shown and Answer is the reply given to
    // questions. As a fixture member it lives until after TearDown, so forms being freed there
    // still meet it.
    prmtablegridtest::TBoxerScope Boxes;
};

TEST_F(ArchiveplugCardsTest, ASignThatDeniesAndApprovesIsRefused) {
    TprmDBForm* form = OpenCard("AcsSigns");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName(), "TAcsSignsForm");
    EXPECT_EQ(form->Caption(), "علامات المراحل");
    form->New();
    prmdbformtest::Drain();
    Control<TCustomEdit>(*form, "NameEdit")->SetText("مرفوض من المدير");
    Control<TprmCustomCheckBox>(*form, "AcssIsCancelChk")->SetChecked(true);
    Control<TprmCustomCheckBox>(*form, "AcssIsApproveChk")->SetChecked(true);
    form->Post();
    prmdbformtest::Drain();
    // A refused Post writes no row and leaves the card in the new state with its values, so
    // clearing one tick below is enough to post the same record again.
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(Sql("select count(*) from \"AcsSigns\""), "0");
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find("اختيار الغاء او موافقة"), std::string::npos);

    Control<TprmCustomCheckBox>(*form, "AcssIsApproveChk")->SetChecked(false);
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse);
    // The check box named for cancelling is stored in AcssIsDeny. The approve column may be null
    // when unticked, so it is read as false to keep the text comparable.
    EXPECT_EQ(Sql("select \"AcssName\" || ':' || \"AcssIsDeny\"::text || ':' || coalesce(\"AcssIsApprove\", false)::text "
                  "from \"AcsSigns\""),
              "مرفوض من المدير:true:false");
}

TEST_F(ArchiveplugCardsTest, TheTypesCardWalksAndWritesOnlyTypesOfDocuments) {
    // The row of the other class has the middle id, so a walk without the filter would give 9001,
    // 9002, 9003 instead of stepping straight from 9001 to 9003.
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9001, 'عقد إيجار', 'Documents'), "
        "(9002, 'Bill of another class', 'Bills'), (9003, 'مراسلة واردة', 'Documents')");
    TprmDBForm* form = OpenCard("DocTypesCard");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName(), "TDocTypesCardForm");
    form->First();
    prmdbformtest::Drain();
    std::vector<Int64> walked{form->ID()};
    // Four steps are more than the two matching rows need. Next on the last record leaves the id
    // unchanged and nothing is added, whereas wrapping round to 9001 would lengthen the list and
    // fail the comparison.
    for (int i = 0; i < 4; ++i) {
        form->Next();
        prmdbformtest::Drain();
        if (form->ID() != walked.back()) walked.push_back(form->ID());
    }
    EXPECT_EQ(walked, (std::vector<Int64>{9001, 9003}));

    form->New();
    prmdbformtest::Drain();
    Control<TCustomEdit>(*form, "NameEdit")->SetText("محضر اجتماع مجلس الإدارة السنوي للشركة القابضة");
    form->Post();
    prmdbformtest::Drain();
    // Asserted because the query below uses the id of the saved record. The test never enters a
    // class, so the value found there was set by the card.
    ASSERT_EQ(form->DBState(), dbsBrowse);
    EXPECT_EQ(Sql("select \"DctGuid\" from \"DocTypes\" where \"ElmID\" = " + std::to_string(form->ID())),
              "Documents");
}

TEST_F(ArchiveplugCardsTest, DeletingATemplateDeletesItsItemsAndARefusedDeleteKeepsBoth) {
    Run("insert into \"DocTemplates\" (\"DcpID\", \"DcpName\") values (77, 'ملف موظف')");
    Run("insert into \"DcpItems\" (\"DptmMaster\", \"DptmNumber\", \"DptmName\") values (77, 1, 'العقد'), "
        "(77, 2, 'الهوية')");
    TprmDBForm* form = OpenCard("DocTemplatesCard");
    ASSERT_NE(form, nullptr);
    form->SetID(77);
    prmdbformtest::Drain();
    ASSERT_EQ(form->ID(), 77);
    // The first delete is answered with no and the second with yes. The counts read as
    // templates/items, so 1/2 means nothing was lost and 0/0 means the two items went with their
    // template.
    Boxes.Boxer->Answer = false;
    form->Delete();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select count(*) from \"DocTemplates\"") + "/" + Sql("select count(*) from \"DcpItems\""), "1/2");
    Boxes.Boxer->Answer = true;
    form->Delete();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select count(*) from \"DocTemplates\"") + "/" + Sql("select count(*) from \"DcpItems\""), "0/0");
}

// The archive browser of an archives kind, run by name as the kinds run it.
class ArchiveplugBrowserTest : public ArchiveplugCardsTest {
protected:
    // Differs from OpenCard in passing parameters: the kind's id, the caption to show and the
    // element, here 0. The form is found in the same way, from the end of the list.
    TprmDBForm* OpenBrowser(Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Muniment", TValue::From<Integer>(vKind));
        params->AddValue("Caption", TValue::From(std::string("عقود الإيجار")));
        params->AddValue("Element", TValue::From<Integer>(0));
        TSeedItem* seed = vqeSession()->Capsules()->Find("ArchiveBrowser");
        if (seed == nullptr) {
            ADD_FAILURE() << "no seed ArchiveBrowser";
            return nullptr;
        }
        (void)seed->Execute(params);
        prmdbformtest::Drain();
        tkAppEvents::Idle();
        prmdbformtest::Drain();
        for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TprmDBForm*>(Application()->Forms(i))) return form;
        ADD_FAILURE() << "the browser did not open";
        return nullptr;
    }
};

TEST_F(ArchiveplugBrowserTest, ANewDocumentTakesTheUsersDepartmentWhenItsParentHasNone) {
    Run("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (5, 'الشؤون القانونية')");
    Run("update \"Users\" set \"ElmDepartment\" = 5 where \"UsrLoginName\" = '" + std::string(vqetest::sAdminName) +
        "'");
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (4100, 'أرشيف العقود', 'Archives')");
    // This document is stored without a department. Its id is above 2147483647, so it needs a
    // 64-bit integer wherever it is read.
    Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocCode\") values "
        "(3000000001, 'ملف العقود', 4100, '01')");
    ASSERT_NE(LogInManager(), nullptr);
    TprmDBForm* form = OpenBrowser(4100);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName(), "TArchiveBrowserForm");
    EXPECT_NE(form->Caption().find("عقود الإيجار"), std::string::npos) << form->Caption();
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    Control<TCustomEdit>(*form, "NameEdit")->SetText("Contract.old");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxes.Boxer->Messages);
    // Expected is department 5 from the user, kind 4100 from the parameters and element 0. A null
    // is read as 0, so the last part does not tell a missing element from a stored 0.
    EXPECT_EQ(Sql("select coalesce(\"DocDepartment\", 0)::text || ':' || \"DocMuniment\"::text || ':' || "
                  "coalesce(\"DocElement\", 0)::text from \"Documents\" where \"DocName\" = 'Contract.old'"),
              "5:4100:0");

    // Without a department of the user either, it stays none.
    Run("update \"Users\" set \"ElmDepartment\" = null");
    // The browser has stayed open since the user had department 5, so getting 0 now shows that the
    // department is looked up again for each new document and not remembered from the first.
    form->New();
    prmdbformtest::Drain();
    Control<TCustomEdit>(*form, "NameEdit")->SetText("محضر تسليم");
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select coalesce(\"DocDepartment\", 0)::text from \"Documents\" where \"DocName\" = 'محضر تسليم'"),
              "0");
}

} // namespace
