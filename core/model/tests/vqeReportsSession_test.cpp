// The core report base under a logged-in session of a firm database: the
// default action of a clicked cell run through the seed list and the
// session's journals and kinds, the user layouts, the cache of stored
// reports and the descriptor-group seeds.
#include "core/model/vqeReports.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/reports/pmrViewers.h"

#include "base/commons/kvDON.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (the
// report's text cells load fonts).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by its C name and reads one suppression per line. It drops
    // a leak whose stack passes through a module matching the text after "leak:".
    return "leak:libfontconfig.so\n";
}

namespace {

using vqetest::Exec;
using vqetest::TFirmDatabase;

// A stock kind of the tests: its documents open in the browser seed "tstRptBills".
class TRptTestBill : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TRptTestBill"; }

protected:
    void DoFillMunData(TMunData& Data) const override {
        // The base fills its defaults first, so that the values below stay in force. Guid must
        // equal the MunGuid that SetUp stores for kind 7, since that match ties the database row
        // to this class.
        TvqeMunimentItem::DoFillMunData(Data);
        Data.Guid = "tstRptBill";
        Data.Group = "Stocks";
        Data.Table = "Bills";
        Data.BrowserGuid = "tstRptBills";
    }
};

// A report of stock moves whose section and layouts name their chains.
class TrepChainMoves : public TvqeDetailReport {
public:
    using TvqeDetailReport::TvqeDetailReport;
    std::string ClassName() const override { return "TrepChainMoves"; }
    std::string Chain;
    // Chain starts empty, so the report offers no seed of its own until a test assigns one.
    std::string ReportChain() const override { return Chain; }
    using TvqeReport::DoPerformDefaultChain;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override {
        AGroups->CreateLayout("Stock", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "MatName", nullptr, 0, 0, nullptr,
                              {}, {}, "", "اسم المادة");
        // The user layouts are later found through Groups() by names such as "UserName" and
        // "UserCatName", so this call has to run while the layouts are set up.
        RegisterUserLayouts(AGroups, "Users");
    }
};
// A namespace-scope object, constructed before any test runs. Its key must be the text that
// ClassName() returns.
const TpmrReportTable ChainMovesTable("TrepChainMoves", &TpmrCustomReport::Table);

// Two viewers of the tests ("tstRptBrowseViewer", "tstRptPrintViewer").
class TtstRptBrowseViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TtstRptBrowseViewer"; }
};
class TtstRptPrintViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TtstRptPrintViewer"; }
};

// What a test seed was run with.
struct TRun {
    std::string Seed;
    Int64 ID = 0;
    Integer Muniment = 0;
    Int64 Journal = 0;
    Integer Serial = 0;
    std::string DscGuid;
};

// Each test gets its own firm database, a direct connection to it and one session that is not yet
// logged in. The recording seeds, the session list and the caches belong to the whole process, so
// TearDown has to empty them again.
class vqeReportsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        // SetUp runs once per test but the kind's registration lasts for the process. The static
        // initializer makes it happen only the first time.
        static const bool registered = [] {
            vqeMuniments::RegisterMuniment<TRptTestBill>();
            return true;
        }();
        (void)registered;
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The kind has the number 7 in this database, and its MunGuid leads back to TRptTestBill,
        // whose BrowserGuid names the seed to run.
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                     "\"MunNumber\", \"MunCategory\") values (7, 'فاتورة مبيعات', 'tstRptBill', false, 1, '')");
        // The keys are large on purpose. 5000000000 does not fit in 32 bits, and 9007199254740993
        // is 2^53 + 1, which a double would round to 9007199254740992, so a key narrowed on its
        // way to a seed fails the comparison.
        Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurName\") values "
                     "(5000000000, 7, 9007199254740993, 'فاتورة مبيعات ١٢')");
        // The seeds the default chain may reach, in the order it tries them.
        for (const char* name : {"MaterialsCard", "BillsJournal", "tstRptBills", "StockReport", "DscGroupsCard"})
            Seeds.push_back(TSeedItem::Create<TProcSeed>(
                prmEngines::SeedList(), name, [this](TSeedItem* Seed, const std::shared_ptr<IMiscParams>& Params) {
                    // Instead of opening anything, a seed notes its name and the parameters it was
                    // given. The callback holds the fixture's pointer, so the seed must leave the
                    // global list before the fixture is destroyed.
                    Runs.push_back({Seed->Name(), prmClasses::ParamAsInt64(Params->ItemOfName("ID")),
                                    prmClasses::ParamAsInteger(Params->ItemOfName("Muniment")),
                                    prmClasses::ParamAsInt64(Params->ItemOfName("Journal")),
                                    prmClasses::ParamAsInteger(Params->ItemOfName("Serial")),
                                    prmClasses::ParamAsString(Params->ItemOfName("DscGuid"))});
                }));
        // This only creates the session. It stays unconnected until LogIn() or LogInAs(), which
        // lets a test look at the state before login.
        prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TvqeSession>());
        ASSERT_NE(vqeSession(), nullptr);
    }
    void TearDown() override {
        prmEngines::Core()->Sessions()->Clear();
        for (TSeedItem* seed : Seeds)
            (void)prmEngines::SeedList()->Remove(seed);
        // Cached entries outlive a session. Left here, they would show the next test the rows of
        // this test's database.
        prmEngines::prmCaches()->Clear();
    }
    TvqeSession& LogIn() {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(vqeSession()->Connect(vqetest::AdministratorParams(Firm)));
        return *vqeSession();
    }
    // A new session of the user vLogin (password "pw").
    void LogInAs(const std::string& vLogin) {
        // The earlier user's session goes first, so that vqeSession() answers with the new one. A
        // failed ASSERT below leaves only this helper, which is why its caller checks for fatal
        // failures.
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TvqeSession>());
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(vqeSession()->Connect(params));
    }

    // Members are destroyed in reverse order, so declaring the database before Admin closes the
    // connection before the database object goes.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::vector<TSeedItem*> Seeds;
    std::vector<TRun> Runs;
};

TEST_F(vqeReportsSessionTest, TheDefaultChainRunsCardSectionJournalKindAndReportInOrder) {
    LogIn();
    auto report = rtl::New<TrepChainMoves>();
    report->Prepare();
    TpmrSection* section = report->Detail();
    ASSERT_NE(section, nullptr);
    auto* row = static_cast<TpmrRow*>(report->CreateNewRow(section, nullptr));
    TkvrLayout* layout = report->Groups()->FindLayout("MatName");
    ASSERT_NE(layout, nullptr);
    auto data = rtl::New<TDON_Object>(nullptr);
    data->Add("ID", Int64{9007199254740993});
    // The row works on this very object, not on a copy: the later changes to data show up in the
    // next click without another SetJData.
    row->SetJData(data.get());
    // Clicks the row without a cell. Once the layout has a chain it clicks again through a cell,
    // and Runs then holds only the second click's result.
    const auto click = [&] {
        Runs.clear();
        report->DoPerformDefaultChain(nullptr, row);
        if (layout->Chain().empty()) return;
        // A cell of a chained layout: its own key, where it has one, opens the card.
        Runs.clear();
        auto* made = row->Adopt(layout->NewCell(nullptr));
        // The key differs from the row's ...993, so the recorded ID tells whether the cell's key
        // or the row's was used. The null row in the next call leaves the cell, adopted by the
        // row, as the only thing to start from.
        made->SetDataID(9007199254740995);
        report->DoPerformDefaultChain(made, nullptr);
    };

    click();
    EXPECT_TRUE(Runs.empty()) << "nothing to open";

    report->Chain = "StockReport";
    click();
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "StockReport");
    EXPECT_EQ(Runs[0].ID, 9007199254740993);

    // A document row: its kind's browser opens the document.
    pmrClasses::FillRowData(data.get(), 7, 0, 3, 0, clNone, clNone, false);
    // The report's chain is still "StockReport", so this also proves that the row's document kind
    // goes before it. The steps below likewise leave the earlier settings in place, each adding a
    // source that outranks them.
    click();
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "tstRptBills");
    EXPECT_EQ(Runs[0].Muniment, 7);
    EXPECT_EQ(Runs[0].ID, 9007199254740993);
    EXPECT_EQ(Runs[0].Serial, 3);

    // A journal row: the journal's document, through the Journals row.
    pmrClasses::FillRowData(data.get(), 7, 5000000000, 3, 0, clNone, clNone, false);
    // With the row's own ID set to 1, the expected 9007199254740993 can only come from JurRefID of
    // journal 5000000000.
    data->SetPair("ID", Int64{1});
    click();
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "tstRptBills");
    EXPECT_EQ(Runs[0].Muniment, 7);
    EXPECT_EQ(Runs[0].ID, 9007199254740993) << "the journal's document, not the row";

    section->SetChain("BillsJournal");
    click();
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "BillsJournal");

    // The chain is "Materials" while the seed that runs is "MaterialsCard": this chain leads to a
    // card, not to a seed of exactly its own name.
    layout->SetChain("Materials");
    click();
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "MaterialsCard");
    EXPECT_EQ(Runs[0].ID, 9007199254740995) << "the cell's own key";
    Runs.clear();
    report->DoPerformDefaultChain(nullptr, row);
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "BillsJournal") << "no cell, no layout chain";
    // data is declared after report and so is destroyed before it. Detaching it keeps the row from
    // pointing at a freed object.
    row->SetJData(nullptr);
}

TEST_F(vqeReportsSessionTest, UserLayoutsShowTheCurrentUserAndHisCategory) {
    // A category is itself a row of Users, marked by UsrIsCategory. The second insert refers to it
    // through UsrCategory, and its ElmName is the text expected from "UserCatName".
    Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                 "(2147483600, 'أمناء المستودعات', 'storekeepers', true)");
    Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                 "\"UsrRealName\", \"UsrJobName\", \"UsrCategory\") values (2147483601, 'سالم', 'salem', false, "
                 "'سالم عبد الله الحربي', 'أمين مستودع', 2147483600)");
    LogIn();
    auto report = rtl::New<TrepChainMoves>();
    report->Prepare();
    const char* names[] = {"UserName", "UserRealName", "UserJobName", "UserCatName"};
    const auto texts = [&] {
        std::vector<std::string> found;
        for (const char* name : names) {
            TkvrLayout* layout = report->Groups()->FindLayout(name);
            EXPECT_NE(dynamic_cast<TpmrTextLayout*>(layout), nullptr) << name;
            found.push_back(layout != nullptr ? layout->NewCell(nullptr)->AsString() : "<none>");
        }
        return found;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""})) << "no user yet";
    report->SetUserID(2147483601);
    EXPECT_EQ(report->UserID(), 2147483601);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"سالم", "سالم عبد الله الحربي", "أمين مستودع", "أمناء المستودعات"}));
    report->SetUserID(vqeSession()->UserID());
    EXPECT_EQ(texts()[0], vqetest::sAdminName);
    // The previous user had a category, so the empty text also shows that nothing of him lingers.
    EXPECT_EQ(texts()[3], "") << "no category";
    report->SetUserID(99);
    EXPECT_EQ(report->UserID(), 0) << "an unknown user";
    EXPECT_EQ(texts()[0], "");
}

TEST_F(vqeReportsSessionTest, TheReportsCacheHoldsTheStoredReportsWhileValid) {
    Exec(*Admin, "insert into \"Reports\" (\"RepName\", \"RepExt\", \"RepData\") values "
                 "('repStockMoves', '', 'x'), ('repStockMoves', 'A4', 'y'), ('repAccBalances', 'ملخص', 'z')");
    LogIn();
    TvqeReportsCacheItem* cache = TvqeReportsCacheItem::Ensure();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Group(), "Privileges");
    ASSERT_EQ(cache->Reports().size(), 3u);
    // An empty RepExt counts as a design in its own right and is listed, whereas a report with no
    // rows gives an empty list.
    EXPECT_EQ(cache->Designs("repStockMoves"), (std::vector<std::string>{"", "A4"}));
    EXPECT_EQ(cache->Designs("repAccBalances"), (std::vector<std::string>{"ملخص"}));
    EXPECT_TRUE(cache->Designs("repNone").empty());
    // Written through Admin, past the session, so the valid entry goes on holding three reports
    // until its group is dropped.
    Exec(*Admin, "insert into \"Reports\" (\"RepName\", \"RepExt\", \"RepData\") values ('repNew', '', 'n')");
    EXPECT_EQ(TvqeReportsCacheItem::Ensure(), cache) << "valid: the same entry";
    EXPECT_EQ(cache->Reports().size(), 3u);
    EXPECT_EQ(prmEngines::prmCaches()->Count(), 1);
    prmEngines::prmCaches()->DeleteGroup("Privileges"); // dropped: freed
    // The old cache pointer is dead after DeleteGroup, so the entry is asked for anew. It now
    // reads all four rows.
    EXPECT_EQ(TvqeReportsCacheItem::Ensure()->Reports().size(), 4u);
    EXPECT_EQ(prmEngines::prmCaches()->Count(), 1);

    // Without a session the entry is empty.
    prmEngines::Core()->Sessions()->Clear();
    // The caches are cleared as well as the sessions, otherwise the entry with four reports could
    // still be found.
    prmEngines::prmCaches()->Clear();
    EXPECT_TRUE(TvqeReportsCacheItem::Ensure()->Reports().empty());
}

TEST_F(vqeReportsSessionTest, EachDescriptorClassGetsOneSeedOpeningItsGroupsCard) {
    LogIn();
    // Makes sure at least one class is registered, or the loop below would check nothing.
    if (vqeDscGuids().Count() == 0) vqeClasses::RegisterDscGuid(1, "Materials", dckElement);
    TSeedItems seeds;
    const Integer made = TvqeDscGroupSeedItem::CreateSeeds(&seeds, "Descriptors");
    EXPECT_EQ(made, vqeDscGuids().Count());
    EXPECT_EQ(TvqeDscGroupSeedItem::CreateSeeds(&seeds, "Descriptors"), 0) << "once per class";
    ASSERT_GT(seeds.Count(), 0);
    for (Integer i = 0; i < vqeDscGuids().Count(); ++i) {
        const TvqeDscGuidItem& item = vqeDscGuids().Items(i);
        SCOPED_TRACE(item.Guid);
        // The seed's name is the prefix plus the class's Guid: "Materials" gives
        // "DscGroupsMaterials".
        auto* seed = dynamic_cast<TvqeDscGroupSeedItem*>(seeds.Find("DscGroups" + item.Guid));
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(seed->DscGuid(), item.Guid);
        EXPECT_EQ(seed->Parent(), "Descriptors");
        Runs.clear();
        // The caller passes a conflicting DscGuid on purpose. The seed lives in the local list,
        // yet the run is recorded by "DscGroupsCard", which SetUp put in the global one.
        EXPECT_TRUE(seed->Execute(prmClasses::MakeParams({"DscGuid", "ID"}, {TValue::From(std::string("Other")),
                                                                             TValue::From(Int64{5})})));
        ASSERT_EQ(Runs.size(), 1u);
        EXPECT_EQ(Runs[0].Seed, "DscGroupsCard");
        EXPECT_EQ(Runs[0].DscGuid, item.Guid) << "its own class wins";
        EXPECT_EQ(Runs[0].ID, 5) << "the caller's other values pass on";
    }
    // A copy keeps its class.
    TSeedItems copies;
    // The cast below relies on CreateNew making an item of the same class as its source.
    TSeedItem* copy = seeds.Items(0)->CreateNew(&copies);
    EXPECT_EQ(static_cast<TvqeDscGroupSeedItem*>(copy)->DscGuid(),
              static_cast<TvqeDscGroupSeedItem*>(seeds.Items(0))->DscGuid());
}

} // namespace

// The viewers a report makes are those the user's rights for the report's
// seed allow: "<seed>.<viewer>"; a denied viewer rule denies it under every
// seed; without a seed only that rule counts; an administrator, and a
// report made outside a session, get every viewer.
TEST_F(vqeReportsSessionTest, AReportMakesOnlyTheViewersTheRightsForItsSeedAllow) {
    pmrViewers::RegisterpmrViewer<TtstRptBrowseViewer>();
    pmrViewers::RegisterpmrViewer<TtstRptPrintViewer>();
    // The viewer registry is shared by the process. A destructor removes the test viewers even
    // when a failed ASSERT leaves the test early.
    struct TUnregister {
        ~TUnregister() {
            pmrViewers::UnregisterpmrViewer("tstRptBrowseViewer");
            pmrViewers::UnregisterpmrViewer("tstRptPrintViewer");
        }
    } unregister;
    const auto user = [this](const std::string& vLogin, const std::string& vRules) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                     "\"UsrRules\") values ('" + vLogin + "', '" + vLogin + "', false, '" +
                         vqeSessions::HashPassword("pw") + "', '" + vRules + "')");
    };
    // The rule names the viewer under one seed only. The cases below show that Security 2 lets the
    // viewer be made and 0 keeps it out.
    user("clerk", R"([{"Name":"StockReport.tstRptBrowseViewer","Security":2}])");
    user("denied", R"([{"Name":"StockReport.tstRptBrowseViewer","Security":2},)"
                   R"({"Name":"tstRptBrowseViewer","Security":0}])");
    // The test viewers a report of seed vSeed ("" for none) makes.
    const auto viewers = [](const std::string& vSeed) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // For an empty vSeed the parameter is left out entirely, rather than set to an empty text.
        if (!vSeed.empty()) params->GetParam("SeedName")->SetAsString(vSeed);
        const std::unique_ptr<TrepChainMoves> report = rtl::New<TrepChainMoves>(params);
        std::vector<std::string> names;
        // Other registered viewers may be made too, so only those of this test are compared.
        for (const auto& viewer : report->Viewers())
            if (viewer->Name().starts_with("tstRpt")) names.push_back(viewer->Name());
        return names;
    };
    using TNames = std::vector<std::string>;
    const TNames both = {"tstRptBrowseViewer", "tstRptPrintViewer"};
    // SetUp has added a session, but nobody has logged in, so no rights apply yet.
    EXPECT_EQ(viewers("StockReport"), both) << "no session";
    // The clerk's one rule gives him the browse viewer under "StockReport"; the print viewer,
    // having no rule there, is not made, and "BillsJournal" gives him neither. The denied user has
    // the same grant, but his rule on the bare viewer name overrides it, and without a seed it
    // removes just that viewer.
    const struct {
        const char* Login; // nullptr: the administrator
        TNames Seeded, Other, Unseeded;
    } cases[] = {
        {nullptr, both, both, both},
        {"clerk", {"tstRptBrowseViewer"}, {}, both},
        {"denied", {}, {}, {"tstRptPrintViewer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login != nullptr ? c.Login : "administrator");
        // The administrator comes first because LogIn() connects the session SetUp made, while
        // LogInAs() replaces it with a new one.
        if (c.Login == nullptr)
            LogIn();
        else
            ASSERT_NO_FATAL_FAILURE(LogInAs(c.Login));
        EXPECT_EQ(viewers("StockReport"), c.Seeded);
        EXPECT_EQ(viewers("BillsJournal"), c.Other) << "the rights of another seed";
        EXPECT_EQ(viewers(""), c.Unseeded) << "no seed";
    }
}
