/*
 * Exercises seeds, the named items that run an action, and the lists that hold them, with Google
 * Test. Most tests fill the shared list from prmEngines::SeedList() through TSeedItem::Create and
 * then check runs, listener calls, captions, menus or privileges; some add a local TSeedItems
 * where a second or fresh list is needed. A recording seed keeps the bag of its run and a listener
 * writes actions into a log owned by the test, so call order can be compared as text. Teardown
 * drains queued work before it finalizes the engine, and the next test starts with an empty list.
 */
#include "framework/engines/prmEngines.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlThreads.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

namespace {

// A seed that keeps the bag of its last run.
class TRecordingSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    // Reaches the bag of a run as Seed.ClassName, where TheRunGetsACopyOfTheBag compares it.
    std::string ClassName() const override { return "TRecordingSeed"; }
    std::shared_ptr<IMiscParams> Last;
    Integer Runs = 0;
    bool Answer = true;
    std::vector<std::string> OwnPrivileges;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        // Shares ownership of the bag, so a test can still read it after the run is over.
        Last = vParams;
        ++Runs;
        vResult = Answer;
    }
    // These names follow the clones of the seed's privilege group, which is why LockJournal comes
    // last in the privileges test.
    void DoEnumPrivileges(TSeedItem*, TCustomPrivileges* vItems) override { vItems->CreateItems(OwnPrivileges); }
    // Hands over the name alone: Last, Runs, Answer and OwnPrivileges start from their defaults in
    // the new seed.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TRecordingSeed>(Name()); }
};

// A listener that writes what it is told into a shared log.
class TListener : public ISeed {
public:
    TListener(std::string Name, std::vector<std::string>& Log, bool Answer = true)
        : FName(std::move(Name)), FLog(Log), FAnswer(Answer) {}
    std::function<void(const std::shared_ptr<IMiscParams>&)> OnAction;
    void DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        // Indexed by the enum value, so the order has to match TSeedsAction: open is 0, close 1,
        // refresh 2, execute 3.
        static const char* names[] = {"open", "close", "refresh", "execute"};
        // Logged before OnAction runs, so the entry is there even when the callback removes this
        // listener.
        FLog.push_back(FName + ":" + names[vAction]);
        if (OnAction) OnAction(vParams);
        // Lowers the result or leaves it as it came. A listener that agrees must not write true,
        // or it would undo an earlier refusal.
        if (!FAnswer) vResult = false;
    }

private:
    std::string FName;
    // A reference, so the log must outlive the last action this listener is told about.
    std::vector<std::string>& FLog;
    bool FAnswer;
};

class prmEnginesSeeds : public ::testing::Test {
protected:
    void TearDown() override {
        // Queued runs are drained while the list and its seeds still exist; after Finalize they
        // would find the engine gone.
        rtl::ProcessPending();
        prmEngines::Finalize();
    }
    TSeedListItems* List() { return prmEngines::SeedList(); }
};

// Both names are equal once case is ignored, so the lookup has two candidates and must return the
// one created earlier.
TEST_F(prmEnginesSeeds, FindIgnoresCaseAndTheFirstWins) {
    TRecordingSeed* first = TSeedItem::Create<TRecordingSeed>(List(), "OpenBill");
    TSeedItem::Create<TRecordingSeed>(List(), "openbill");
    EXPECT_EQ(List()->Find("OPENBILL"), first);
    EXPECT_EQ(List()->Find(""), nullptr);
    EXPECT_EQ(List()->Find("Other"), nullptr);
    EXPECT_EQ(first->Seeds(), List());
}

// An id of 0 stands for no record: Execute answers false and the seed is not reached. Other ids
// travel in the bag as ID, so 42 can be read back from the run. A name that is not in the list
// also answers false and does not raise.
TEST_F(prmEnginesSeeds, ExecuteByIdZeroRunsNothing) {
    TRecordingSeed* seed = TSeedItem::Create<TRecordingSeed>(List(), "Bill");
    EXPECT_FALSE(List()->Execute("Bill", 0));
    EXPECT_EQ(seed->Runs, 0);
    EXPECT_TRUE(List()->Execute("bill", 42));
    EXPECT_EQ(seed->Last->GetParam("ID")->GetAsInt64(), 42);
    EXPECT_FALSE(List()->Execute("Missing", prmClasses::MakeParams()));
    EXPECT_FALSE(List()->Execute("", prmClasses::MakeParams()));
}

// The seed adds parameters that describe itself, under two different rules. SeedName is filled in
// when the caller gave none, while Seed.Name is replaced whatever it held: "given" survives here
// and "stale" becomes "Bill".
TEST_F(prmEnginesSeeds, TheRunGetsACopyOfTheBag) {
    TRecordingSeed* seed = TSeedItem::Create<TRecordingSeed>(List(), "Bill");
    seed->SetCaption("Sale bill");
    const std::shared_ptr<IMiscParams> bag = prmClasses::MakeParams();
    bag->AddValue("Seed.Name", TValue::From(std::string("stale")));
    bag->AddValue("SeedName", TValue::From(std::string("given")));
    bag->AddValue("Number", TValue::From(7));
    EXPECT_TRUE(seed->Execute(bag));

    const std::shared_ptr<IMiscParams>& run = seed->Last;
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run.get(), bag.get());
    EXPECT_EQ(run->GetParam("SeedName")->GetAsString(), "given"); // the caller's value stays
    EXPECT_EQ(run->GetParam("Seeds")->GetAsObject(), List());
    EXPECT_EQ(run->GetParam("Seed.Name")->GetAsString(), "Bill"); // always overwritten
    EXPECT_EQ(run->GetParam("Seed.ClassName")->GetAsString(), "TRecordingSeed");
    EXPECT_EQ(run->GetParam("Seed.Caption")->GetAsString(), "Sale bill");
    EXPECT_EQ(run->GetParam("Number")->GetAsInteger(), 7);
    // The caller's bag is untouched.
    EXPECT_FALSE(bag->IsExist("Seeds"));
    EXPECT_EQ(bag->GetParam("Seed.Name")->GetAsString(), "stale");

    // A null bag is accepted. The run still gets a bag of its own, and with no caller's value in
    // the way SeedName falls back to the seed's name.
    EXPECT_TRUE(seed->Execute(nullptr));
    EXPECT_EQ(seed->Last->GetParam("SeedName")->GetAsString(), "Bill");
}

// With Async set, the result says that the run was queued, not how it ended: the seed's Answer is
// false and Execute still returns true.
TEST_F(prmEnginesSeeds, AsyncAnswersBeforeTheQueuedRun) {
    std::vector<std::string> log;
    List()->AddNotify(std::make_shared<TListener>("menu", log));
    TRecordingSeed* seed = TSeedItem::Create<TRecordingSeed>(List(), "Report");
    seed->Answer = false;
    EXPECT_TRUE(seed->Execute(prmClasses::MakeParams("Async=True")));
    EXPECT_EQ(seed->Runs, 0);
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return seed->Runs == 1; }, 5000));
    // The refresh comes from AddNotify, which tells a new listener at once. Creating the seed
    // afterwards adds no entry, and execute is told once.
    EXPECT_EQ(log, (std::vector<std::string>{"menu:refresh", "menu:execute"}));
}

TEST_F(prmEnginesSeeds, AQueuedRunOfAFreedSeedDoesNothing) {
    TRecordingSeed* seed = TSeedItem::Create<TRecordingSeed>(List(), "Report");
    EXPECT_TRUE(seed->Execute(prmClasses::MakeParams("Async=1")));
    // Frees the seed while its run still waits in the queue. The queued call has to notice this
    // and drop out instead of using the old pointer, so there is no value left to compare.
    List()->Clear();
    rtl::ProcessPending();
    SUCCEED(); // the sanitizer reports a use of the freed seed
}

// Options, open state and access level decide together. A closed list makes a seed inactive unless
// it has doStayOnClose; doMain and doInternal make it inactive even in an open list; and the
// seed's level may not exceed the list's, so 1 against 0 fails and 1 against 1 passes.
TEST_F(prmEnginesSeeds, ActiveRules) {
    struct Case {
        const char* Name;
        TSeedOptions Options;
        Integer SeedLevel, ListLevel;
        bool Open, Active;
    } cases[] = {
        {"open plain", {}, 0, 0, true, true},
        {"closed plain", {}, 0, 0, false, false},
        {"closed stays", {doStayOnClose}, 0, 0, false, true},
        {"main", {doMain}, 0, 0, true, false},
        {"internal", {doInternal}, 0, 0, true, false},
        {"level above", {}, 1, 0, true, false},
        {"level reached", {}, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeedItems list;
        TRecordingSeed* seed = TSeedItem::Create<TRecordingSeed>(&list, "S");
        seed->SetOptions(c.Options);
        seed->SetAccessLevel(c.SeedLevel);
        list.SetAccessLevel(c.ListLevel);
        if (c.Open) list.Open();
        EXPECT_EQ(seed->Active(), c.Active);
    }
}

// The main seed is picked by its doMain option and not by position, since First was created
// earlier. ExecuteMainSeed must not ask Active, which is false for a doMain seed, or nothing would
// run.
TEST_F(prmEnginesSeeds, MainSeedRunsThoughNeverActive) {
    TSeedItem::Create<TRecordingSeed>(List(), "First");
    TRecordingSeed* main = TSeedItem::Create<TRecordingSeed>(List(), "Login");
    main->SetOptions({doMain});
    List()->ExecuteMainSeed();
    EXPECT_EQ(main->Runs, 1);
    EXPECT_FALSE(main->Active());
}

// The tip is the first two letters of the caption, or fewer if it is shorter, as with "A". A
// leading Arabic article is passed over: the last caption starts with its two letters, so the tip
// takes the third and fourth. The cut must count letters, as these take two bytes each in UTF-8.
TEST_F(prmEnginesSeeds, KeyTipSkipsTheArticle) {
    struct Case {
        const char* Caption;
        const char* Tip;
    } cases[] = {
        {"Sales", "Sa"}, {"A", "A"}, {"", ""}, {"\u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A", "\u0645\u0628"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        TSeedItems list;
        TSeedItem* seed = TSeedItem::Create<TRecordingSeed>(&list, "S");
        seed->SetCaption(c.Caption);
        EXPECT_EQ(seed->KeyTip(), c.Tip);
    }
}

// Path follows the Parent names upwards and joins the captions from the outermost down, without
// the seed's own. Ledger names P and P names Q, which gives "Accounts -> Reports".
TEST_F(prmEnginesSeeds, PathJoinsTheAncestorsCaptions) {
    auto* q = TSeedItem::Create<TSubMenuSeed>(List(), "Q", "Accounts", "", TSeedOptions{});
    TSeedItem::Create<TSubMenuSeed>(List(), "P", "Reports", "Q", TSeedOptions{});
    TSeedItem* seed = TSeedItem::Create<TRecordingSeed>(List(), "Ledger");
    seed->SetParent("P");
    EXPECT_EQ(seed->Path(), "Accounts -> Reports");
    EXPECT_EQ(q->Path(), "");
    EXPECT_TRUE(q->SubMenu());
    EXPECT_EQ(q->FallbackIconName(), "SubMenu");
    // Q now names itself as its parent. The walk from Ledger goes through P and Q and must stop on
    // meeting Q again, or it would not end.
    q->SetParent("Q"); // a loop ends
    EXPECT_EQ(seed->Path(), "Accounts -> Reports");
}

// The id is checked while the seed is being created, and the exception reaches the caller. The
// count at the end shows that the failed seed does not stay behind in the list.
TEST_F(prmEnginesSeeds, UnknownLanguageIdRaises) {
    try {
        TSeedItem::Create<TLangSeed>(List(), Cardinal{7}, "Languages");
        FAIL() << "no exception";
    } catch (const EprmException& e) {
        EXPECT_STREQ(e.what(), "Can not find language iD: 7");
    }
    EXPECT_EQ(List()->Count(), 0);
}

TEST_F(prmEnginesSeeds, LanguageSeedsSwitchTheLanguage) {
    kvtest::TempDir root;
    kvUtils::SaveFileUTF8String(
        root.File("langs.json"),
        R"({"langs":[{"ID":1025,"Name":"Arabic","Local":"\u0627\u0644\u0639\u0631\u0628\u064A\u0629","RightToLeft":true},)"
        R"({"ID":1033,"Name":"English","Local":"English","Default":true},)"
        R"({"ID":1065,"Name":"Farsi","Local":"Farsi"}]})");
    prmLangs::InitprmLanguages("TJsonLangProvider", prmClasses::MakeParams("RootPath=" + root.Path().string()));
    TFrameheart* core = prmEngines::Core(); // listens to language changes
    prmEngines::RegisterLangSeeds(List(), "Languages");
    ASSERT_EQ(List()->Count(), 2); // Farsi is not offered
    TSeedItem* arabic = List()->Find("arabic");
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->Caption(), "\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
    EXPECT_EQ(arabic->Parent(), "Languages");
    EXPECT_TRUE(arabic->Active()); // the list is closed, yet a language can be chosen
    EXPECT_TRUE(arabic->Execute());
    EXPECT_EQ(prmLangs::Langs()->CurrentLangName(), "Arabic");
    EXPECT_TRUE(core->IsRightToLeft());
    // TearDown calls Finalize once more after this, so it has to accept a repeated call.
    prmEngines::Finalize(); // the core leaves the listeners before the store goes
    prmLangs::FinalizeLanguages();
}

// A kind adds its own option to the given ones, so doAutoCheck and doInternal stand side by side.
// CreateNew makes a copy that belongs to the list passed in and carries over class, Group and
// Caption.
TEST_F(prmEnginesSeeds, KindsKeepTheirOptions) {
    auto* check = TSeedItem::Create<TAutoCheckSeed>(List(), "Wrap", "Wrap lines", "View", TSeedOptions{doInternal});
    EXPECT_TRUE(check->Options().Contains(doAutoCheck));
    EXPECT_TRUE(check->Options().Contains(doInternal));
    EXPECT_FALSE(check->SubMenu());
    auto* menu = TSeedItem::Create<TSubMenuSeed>(List(), "View", "View", "", TSeedOptions{})->WithGroup("main");
    TSeedItems copies;
    // static_cast checks nothing at run time; it relies on CreateNew building the source's own
    // class, which ClassName then confirms.
    auto* copy = static_cast<TSubMenuSeed*>(menu->CreateNew(&copies));
    EXPECT_EQ(copy->ClassName(), "TSubMenuSeed");
    EXPECT_EQ(copy->Group, "main");
    EXPECT_EQ(copy->Caption(), "View");
    EXPECT_EQ(copy->Seeds(), &copies);
    int runs = 0;
    auto* proc =
        TSeedItem::Create<TProcSeed>(List(), "Proc", [&](TSeedItem*, const std::shared_ptr<IMiscParams>&) { ++runs; });
    // The copy takes the callback along, so a click on it raises the counter captured by the
    // original's lambda.
    proc->CreateNew(&copies)->OnClick(nullptr);
    EXPECT_EQ(runs, 1);
}

// EnumPrivilege builds a list that the caller owns: clones of the privileges below the named
// group, then the seed's own. Bills itself is left out, so two children and LockJournal make
// three. The clones answer IsGroup with true although the registered ones sit under Bills.
TEST_F(prmEnginesSeeds, SeedPrivilegesCloneTheGroupThenAddTheirOwn) {
    TPrivilege::Create("Bills");
    TPrivilege::Create("BilDate", "Bills", "Bill date");
    TPrivilege::Create("Branch", "Bills");
    TRecordingSeed* seed = TSeedItem::Create<TRecordingSeed>(List(), "SaleBill");
    seed->SetPrivilege("Bills");
    seed->OwnPrivileges = {"LockJournal"};
    const std::unique_ptr<TCustomPrivileges> list = seed->EnumPrivilege();
    ASSERT_EQ(list->Count(), 3);
    const char* names[] = {"BilDate", "Branch", "LockJournal"};
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(list->Items(i)->Name(), names[i]);
        EXPECT_TRUE(list->Items(i)->IsGroup());
    }
    EXPECT_EQ(list->Items(0)->OwnTitle(), "Bill date");
    EXPECT_EQ(seed->PrivilegeList(), seed->PrivilegeList()); // made once
}

// A round starts with the listener added last and ends at the first refusal: second answers false
// to open, so first hears nothing. Registering is different, as it tells refresh to the new
// listener alone.
TEST_F(prmEnginesSeeds, ListenersAreToldLastFirstAndStopAtFalse) {
    std::vector<std::string> log;
    auto first = std::make_shared<TListener>("first", log);
    auto second = std::make_shared<TListener>("second", log, false);
    List()->AddNotify(first);
    List()->AddNotify(second);
    EXPECT_EQ(log, (std::vector<std::string>{"first:refresh", "second:refresh"}));
    log.clear();
    bool result = true;
    List()->DoNotify(saOpen, prmClasses::MakeParams(), result);
    EXPECT_FALSE(result);
    EXPECT_EQ(log, std::vector<std::string>{"second:open"});

    List()->RemoveNotify(second.get());
    // Listeners are matched by address; the local shared_ptr keeps this one valid after it has
    // left the list.
    List()->RemoveNotify(second.get()); // not listed: nothing
    log.clear();
    result = true;
    List()->DoNotify(saOpen, nullptr, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(log, std::vector<std::string>{"first:open"});
}

TEST_F(prmEnginesSeeds, ListenersNeverSeeTheCallersBag) {
    std::vector<std::string> log;
    auto listener = std::make_shared<TListener>("l", log);
    // Also runs for the refresh that AddNotify tells, so that call has to bring a bag too. The log
    // therefore ends with two entries, refresh and execute.
    listener->OnAction = [](const std::shared_ptr<IMiscParams>& p) { p->AddValue("Changed", TValue::From(1)); };
    List()->AddNotify(listener);
    const std::shared_ptr<IMiscParams> bag = prmClasses::MakeParams("Kept=1");
    bool result = true;
    List()->DoNotify(saExecute, bag, result);
    EXPECT_FALSE(bag->IsExist("Changed"));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(prmEnginesSeeds, AListenerMayLeaveWhileTold) {
    std::vector<std::string> log;
    auto early = std::make_shared<TListener>("early", log);
    auto late = std::make_shared<TListener>("late", log);
    List()->AddNotify(early);
    List()->AddNotify(late);
    // Set after AddNotify, or the refresh told on registering would already remove both listeners.
    // In the round below late is told first and drops early too, yet early still hears it: a round
    // covers the listeners present when it began.
    late->OnAction = [&](const std::shared_ptr<IMiscParams>&) {
        List()->RemoveNotify(late.get());
        List()->RemoveNotify(early.get());
    };
    log.clear();
    bool result = true;
    List()->DoNotify(saRefresh, nullptr, result);
    EXPECT_EQ(log, (std::vector<std::string>{"late:refresh", "early:refresh"}));
    EXPECT_EQ(List()->NotifyCount(), 0);
}

// The listener sits on the shared list, yet it hears about the local one and can refuse its
// closing. A refused Close returns false and leaves the list open; once the listener is removed,
// the same call succeeds.
TEST_F(prmEnginesSeeds, CloseKeepsTheListOpenWhenAListenerSaysNo) {
    std::vector<std::string> log;
    TSeedItems capsules;
    capsules.Open();
    auto veto = std::make_shared<TListener>("veto", log, false);
    List()->AddNotify(veto);
    EXPECT_FALSE(capsules.Close());
    EXPECT_FALSE(capsules.Closed());
    List()->RemoveNotify(veto.get());
    EXPECT_TRUE(capsules.Close());
    EXPECT_TRUE(capsules.Closed());
    List()->AddNotify(std::make_shared<TListener>("menu", log));
    log.clear();
    // The list is closed at this point, so the log begins with close. The next two calls together
    // add a single open.
    capsules.Reload();
    capsules.Open();
    capsules.Reload();
    EXPECT_EQ(log, (std::vector<std::string>{"menu:close", "menu:open"}));
}

// Names are matched without regard to case, and a shortcut whose name fits no seed is skipped
// without an error.
TEST_F(prmEnginesSeeds, ShortCutsApplyByName) {
    TSeedItem* seed = TSeedItem::Create<TRecordingSeed>(List(), "OpenBill");
    auto shortcuts = rtl::New<TprmShortCutItems>();
    shortcuts->CreateShortCut("openbill", 0x4042);
    shortcuts->CreateShortCut("Unknown", 0x4043);
    List()->ApplyShortCuts(*shortcuts);
    EXPECT_EQ(seed->ShortCut(), 0x4042);
}

TEST_F(prmEnginesSeeds, ChainMenusSplitAtCommasAndSemicolons) {
    std::vector<std::string> items;
    std::vector<TObject*> tags;
    // Takes the place of a real menu and notes what would be added. It captures both vectors by
    // reference, so no menu may be built once the test body has ended.
    prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool Flat) {
        items.push_back(Item->Caption + (Flat ? "" : " (nested)"));
        tags.push_back(Item->TagObject);
    });
    TSeedItem* bill = TSeedItem::Create<TRecordingSeed>(List(), "Bill");
    bill->SetCaption("Bill");
    // Gives three chain names; the blank before Stock has to be trimmed for the lookup to match.
    // The names are compared without regard to case, and the result of BuildChainMenu tells
    // whether a seed was found.
    bill->SetChains("Sales, Stock;Bills");
    TSeedItem::Create<TRecordingSeed>(List(), "Other")->SetChains("Orders");
    for (const char* chain : {"sales", "Stock", "BILLS"}) {
        SCOPED_TRACE(chain);
        items.clear();
        tags.clear();
        EXPECT_TRUE(List()->BuildChainMenu(chain, nullptr));
        EXPECT_EQ(items, (std::vector<std::string>{"-", "Bill"}));
        EXPECT_EQ(tags.back(), bill);
    }
    items.clear();
    EXPECT_FALSE(List()->BuildChainMenu("Nowhere", nullptr));
    EXPECT_EQ(items, std::vector<std::string>{"-"}); // the separator always
}

} // namespace

TEST_F(prmEnginesSeeds, AutoCheckSeedKeepsItsCheckMarkWhenAssigned) {
    auto* check = TSeedItem::Create<TAutoCheckSeed>(List(), "Wrap", "Wrap lines", "View", TSeedOptions{});
    auto* menu = TSeedItem::Create<TSubMenuSeed>(List(), "View", "View", "", TSeedOptions{doInternal});
    // The source's options hold doInternal without doAutoCheck, so a plain copy would lose the
    // check mark; the target has to put its own option back after taking the rest.
    check->Assign(*menu);
    EXPECT_TRUE(check->Options().Contains(doAutoCheck));
    EXPECT_TRUE(check->Options().Contains(doInternal));
    EXPECT_EQ(check->Caption(), "View");
    EXPECT_TRUE(check->Execute()); // does nothing of its own
}
