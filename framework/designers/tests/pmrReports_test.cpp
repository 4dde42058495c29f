// The designable report: the standard sections of each report mode, the
// default fetches, the caption from the seed and the design name, the seed
// look-up through the session's copies, the design layouts, the system
// layouts, the print progress window and the designer it makes.

#include "framework/designers/pmrReports.h"
#include "framework/designers/tests/pmrTestDesignReport.h"

#include "framework/designers/pmrDesigner.h"
#include "framework/designers/pmrGroupBy.h"
#include "framework/designers/pmrPrintProgress.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/reports/pmrNodes.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the designable report from its structure to its windows: sections by mode, rows from the
// default and overridden fetches, grouping, caption and seed look-up, layouts, the progress window
// and the designer. Most tests get a report from MakeReport() and read its lists in order, with
// Names() walking one level of sections without going into nested ones. Seeds, sessions, the
// progress window and the main form are shared by the whole process, so a test that changes them
// has to put them back, by itself or through the fixture's TearDown.
std::vector<std::string> Names(const TkvrSections* Sections) {
    std::vector<std::string> names;
    for (TkvrSection* section = Sections->First(); section != nullptr; section = section->Next())
        names.push_back(section->Name());
    return names;
}

class pmrReportsTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        // Seeds are looked up again by name, so one that is already gone is skipped. Left in the
        // global list, a seed would be found by the caption and look-up tests that follow.
        for (const std::string& name : FSeeds)
            if (TSeedItem* seed = prmEngines::SeedList()->Find(name)) prmEngines::SeedList()->Remove(seed);
        // A later test starts by asserting that there is no session, so none may stay behind.
        prmEngines::Core()->Sessions()->Clear();
    }
    // Makes a seed in the global list and notes its name, which is how TearDown knows what to
    // remove. A seed made without this helper is not cleaned up there.
    TSeedItem* AddGlobalSeed(const std::string& Name, const std::string& Caption) {
        TSeedItem* seed = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), Name);
        seed->SetCaption(Caption);
        FSeeds.push_back(Name);
        return seed;
    }
    std::vector<std::string> FSeeds;
};

// --- sections --------------------------------------------------------------------------------

TEST_F(pmrReportsTest, TheReportModeChoosesTheStandardSections) {
    const std::vector<std::string> engine = {"HeaderPage", "HeaderReport", "ReportTitles", "DetailTitles"};
    const std::vector<std::string> engineEnd = {"DetailTotals", "ReportTotals", "FooterReport", "FooterPage"};
    // Puts the mode's own sections between the fixed head and tail: 8 names for rmCustom, 10 for
    // rmDetail, and 9 for rmHeaderDetail, where the detail and its footer move under HeaderDetail.
    auto join = [&](std::vector<std::string> Middle) {
        std::vector<std::string> all = engine;
        all.insert(all.end(), Middle.begin(), Middle.end());
        all.insert(all.end(), engineEnd.begin(), engineEnd.end());
        return all;
    };
    struct TCase {
        TpmrReportMode Mode;
        std::vector<std::string> TopLevel;
        std::vector<std::string> UnderHeader;
    };
    const TCase cases[] = {
        {rmCustom, join({}), {}},
        {rmDetail, join({"Detail", "FooterDetail"}), {}},
        {rmHeaderDetail, join({"HeaderDetail"}), {"Detail", "FooterDetail"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        std::unique_ptr<TModeReport> report = MakeReport(c.Mode);
        EXPECT_EQ(Names(report->Sections()), c.TopLevel);
        EXPECT_EQ(report->HeaderDetail() != nullptr, c.Mode == rmHeaderDetail);
        EXPECT_EQ(report->Detail() != nullptr, c.Mode != rmCustom);
        EXPECT_EQ(report->FooterDetail() != nullptr, c.Mode != rmCustom);
        if (c.Mode == rmCustom) {
            for (const char* name : {"HeaderDetail", "Detail", "FooterDetail"})
                EXPECT_EQ(report->Sections()->Find(name), nullptr) << name;
            // The three accessors return nullptr in this mode, so the checks below would read
            // through a null pointer.
            continue;
        }
        // The IDs don't depend on the mode: 7 and 8 stay the same whether the detail sits at the
        // top level or under the header.
        EXPECT_EQ(report->Detail()->ID(), 7);
        EXPECT_EQ(report->Detail()->ClassID(), sciDetails);
        EXPECT_EQ(report->FooterDetail()->ID(), 8);
        EXPECT_EQ(report->FooterDetail()->ClassID(), sciFooterDetails);
        EXPECT_EQ(report->Detail()->SectionLoopWay(), slwAuto);
        if (c.Mode == rmHeaderDetail) {
            EXPECT_EQ(report->HeaderDetail()->ID(), 6);
            EXPECT_EQ(report->HeaderDetail()->ClassID(), sciHeaderDetails);
            EXPECT_EQ(Names(report->HeaderDetail()->Sections()), c.UnderHeader);
            // The detail belongs to the header's own list here, and not to the report's as in
            // rmDetail.
            EXPECT_EQ(report->Detail()->ParentSections(), report->HeaderDetail()->Sections());
        } else {
            EXPECT_EQ(report->Detail()->ParentSections(), report->Sections());
        }
    }
}

// A module report that feeds three detail rows through its own override.
class TFedReport : public TModeReport {
public:
    using TModeReport::TModeReport;
    std::string ClassName() const override { return "TFedReport"; }
    Integer Fed = 0;
    // `Fed` is the counter and 3 the limit, which gives three detail rows for one Generate(). The
    // counter lives in the report, so each test makes a new one.
    void DetailFetch(TkvrFetch& Fetch) override { Fetch.Step(Fed, 3); }
};

TEST_F(pmrReportsTest, DefaultFetchesGiveNoDetailRowsAndOneFooterRow) {
    for (const TpmrReportMode mode : {rmDetail, rmHeaderDetail}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<TModeReport> report = MakeReport(mode);
        report->AddCell(report->Detail(), "Name");
        report->AddCell(report->FooterDetail(), "Amount");
        if (report->HeaderDetail() != nullptr) report->AddCell(report->HeaderDetail(), "Name");
        report->Generate();
        EXPECT_EQ(report->RowsOf(report->Detail()), 0);
        if (report->HeaderDetail() != nullptr) {
            EXPECT_EQ(report->RowsOf(report->HeaderDetail()), 0);
        }
        // Without header rows the footer under them is never reached.
        EXPECT_EQ(report->RowsOf(report->FooterDetail()), mode == rmDetail ? 1 : 0);
    }
    // The override of the module's class is the handler called.
    auto fed = rtl::New<TFedReport>();
    // The mode is set before Prepare(), so that the sections are there when the cells are added.
    fed->Mode = rmDetail;
    fed->Prepare();
    fed->AddCell(fed->Detail(), "Name");
    fed->AddCell(fed->FooterDetail(), "Amount");
    fed->Generate();
    EXPECT_EQ(fed->RowsOf(fed->Detail()), 3);
    EXPECT_EQ(fed->RowsOf(fed->FooterDetail()), 1);
}

TEST_F(pmrReportsTest, AGroupByCancelledOrWithNothingTickedLeavesTheRows) {
    auto report = rtl::New<TFedReport>();
    report->Mode = rmDetail;
    report->Prepare();
    report->AddCell(report->Detail(), "Name");
    report->Generate();
    ASSERT_EQ(report->RowsOf(report->Detail()), 3);
    TkvrRow* row = report->Items()->First();
    // Items() can also hold rows of other sections, so the walk goes on to the first detail row;
    // GroupBy() is then given that row's first cell.
    while (row != nullptr && row->Section() != report->Detail())
        row = row->Next();
    ASSERT_NE(row, nullptr);
    struct TCase {
        const char* Name;
        Integer Answer;
    };
    for (const TCase& c : {TCase{"cancelled", mrCancel}, TCase{"nothing ticked", mrOk}}) {
        SCOPED_TRACE(c.Name);
        Integer asked = 0;
        // The handler answers in place of a user, so no dialog waits for input. The previous
        // handler is kept and put back in the same turn, because this one refers to `asked` and
        // `c`, which end with it.
        const pmrGroupBy::TGroupByAnswer previous = pmrGroupBy::SetGroupByAnswer([&](TpmrGroupByForm&) {
            ++asked;
            return c.Answer;
        });
        EXPECT_FALSE(report->GroupBy(row->First()));
        pmrGroupBy::SetGroupByAnswer(previous);
        // Proves that the dialog was reached, so the unchanged rows come from the answer and not
        // from an early return.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(report->RowsOf(report->Detail()), 3);
    }
    // No cell, no dialog.
    EXPECT_FALSE(report->GroupBy(static_cast<TkvrCell*>(nullptr)));
}

// --- caption and seed --------------------------------------------------------------------------

TEST_F(pmrReportsTest, TheCaptionIsTheSeedOrReportNameWithTheDesignInBrackets) {
    AddGlobalSeed("pmrTestSalesSeed", "كشف المبيعات");
    struct TCase {
        const char* Seed;
        const char* Extension;
        const char* Caption;
    };
    // Covers both fallbacks: without a seed name, or with one that isn't found, the caption starts
    // with the report's own name. An empty extension leaves out the brackets as well. The last
    // case finds the seed although its name is written in capitals.
    const TCase cases[] = {
        {"", "", "ModeReport"},
        {"", "شهري 2026", "ModeReport [شهري 2026]"},
        {"NoSuchSeed", "A4", "ModeReport [A4]"},
        {"pmrTestSalesSeed", "A4", "كشف المبيعات [A4]"},
        {"PMRTESTSALESSEED", "", "كشف المبيعات"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        auto params = prmClasses::MakeParams();
        // Empty cases leave the parameter unset, so they test a missing parameter and not an empty
        // one.
        if (*c.Seed != '\0') params->GetParam("SeedName")->SetAsString(c.Seed);
        if (*c.Extension != '\0') params->GetParam("_Extension")->SetAsString(c.Extension);
        std::unique_ptr<TModeReport> report = MakeReport(rmDetail, params);
        EXPECT_EQ(report->SeedName(), c.Seed);
        EXPECT_EQ(report->ReportCaption(), c.Caption);
    }
}

TEST_F(pmrReportsTest, ASeedOnlyInTheSessionsCopiesIsFound) {
    auto params = prmClasses::MakeParams();
    params->GetParam("SeedName")->SetAsString("pmrTestSessionOnly");
    std::unique_ptr<TModeReport> report = MakeReport(rmDetail, params);
    // No session: only the global list is searched.
    ASSERT_EQ(prmEngines::prmSession(), nullptr);
    EXPECT_EQ(report->SeedItem(), nullptr);
    prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TprmSession>());
    TprmSession* session = prmEngines::prmSession();
    ASSERT_NE(session, nullptr);
    // The session exists but holds no copy yet, so the look-up still finds nothing.
    EXPECT_EQ(report->SeedItem(), nullptr);
    TSeedItem* copy = TSeedItem::Create<TProcSeed>(session->Capsules(), "pmrTestSessionOnly");
    copy->SetCaption("تقرير الجلسة");
    // Looked up on every read, nothing cached.
    EXPECT_EQ(report->SeedItem(), copy);
    EXPECT_EQ(report->ReportCaption(), "تقرير الجلسة");
    // The global list comes first.
    TSeedItem* global = AddGlobalSeed("pmrTestSessionOnly", "عام");
    // Both lists now hold the name, and the global seed wins over the session's copy.
    EXPECT_EQ(report->SeedItem(), global);
}

// --- layouts --------------------------------------------------------------------------------------

TEST_F(pmrReportsTest, DesignLayoutsGainTheLayoutsCellsNameOnceOnly) {
    std::unique_ptr<TModeReport> report = MakeReport(rmDetail);
    TkvrLayoutList* used = report->DesignLayouts();
    // The list stays empty until DoUpdateDesignLayouts() runs. `used` is fetched once and read
    // after each update, so the report has to go on filling the same list.
    EXPECT_EQ(used->Count(), 0);
    // A cell of "Name" whose alias names the layout "Amount": both are used.
    // A cell of "Name" whose alias names the layout "Amount": both are used,
    // in the groups' order.
    report->AddCell(report->Detail(), "Name")->SetAlias("amount");
    report->DoUpdateDesignLayouts();
    ASSERT_EQ(used->Count(), 2);
    EXPECT_EQ(used->Items(0)->Name(), "Name");
    EXPECT_EQ(used->Items(1)->Name(), "Amount");
    report->AddCell(report->FooterDetail(), "Name");
    report->DoUpdateDesignLayouts();
    // The new cell names a layout that is already listed, and the further update adds no cell at
    // all; neither may add an entry twice.
    EXPECT_EQ(used->Count(), 2);
    report->DoUpdateDesignLayouts();
    EXPECT_EQ(used->Count(), 2);
}

TEST_F(pmrReportsTest, SystemLayoutsSitInTheGroupSystemInRegistryOrder) {
    std::unique_ptr<TModeReport> report = MakeReport(rmCustom);
    TkvrLayouts* system = report->Groups()->Find("System");
    ASSERT_NE(system, nullptr);
    std::vector<std::string> classes;
    for (TkvrLayout* layout = system->First(); layout != nullptr; layout = layout->Next())
        classes.push_back(layout->ClassName());
    std::vector<std::string> registry;
    for (const auto& [name, layoutClass] : pmrNodes::SystemNodes())
        registry.push_back(name);
    // The registry's keys are compared with the class names of the layouts, so a missing, extra or
    // reordered system layout fails here.
    EXPECT_EQ(classes, registry);
    // The report's own group follows.
    ASSERT_NE(report->Groups()->Find("Lines"), nullptr);
}

// --- windows ----------------------------------------------------------------------------------------

TEST_F(pmrReportsTest, CreatingOneEnsuresThePrintProgressWindow) {
    // Reports made by earlier tests may have left the window behind, and the fixture doesn't free
    // it, so the test clears it first to see the report make it.
    pmrPrintProgress::FinalizePrintProgress();
    ASSERT_EQ(pmrPrintProgress::PrintProgressForm(), nullptr);
    std::unique_ptr<TModeReport> report = MakeReport(rmCustom);
    TpmrPrintProgressForm* form = pmrPrintProgress::PrintProgressForm();
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TModeReport> second = MakeReport(rmCustom);
    // The second report must reuse the window and not replace it.
    EXPECT_EQ(pmrPrintProgress::PrintProgressForm(), form);
    pmrPrintProgress::FinalizePrintProgress();
}

TEST_F(pmrReportsTest, TheDesignerIsAChildWindowOnlyUnderAMainWindowOfChildWindows) {
    TApplication& app = tkForms::EnsureApplication();
    for (const bool mdi : {false, true}) {
        SCOPED_TRACE(mdi);
        auto main = std::make_unique<TCustomForm>();
        main->SetFormStyle(mdi ? fsMDIForm : fsNormal);
        // Kept so that the application gets its former main form back at the end of the turn.
        TCustomForm* previous = app.MainForm();
        app.SetMainForm(main.get());
        std::unique_ptr<TModeReport> report = MakeReport(rmDetail);
        // Counted after the main window and the report are made, so that the difference of one
        // below is the designer alone.
        const Integer before = app.FormCount();
        std::shared_ptr<IkvrReportDesigner> designer = report->CreateReportDesgin();
        ASSERT_NE(designer, nullptr);
        EXPECT_TRUE(report->DesigningMode());
        auto* form = dynamic_cast<TpmrDesignerForm*>(designer.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(app.FormCount(), before + 1);
        EXPECT_EQ(form->FormStyle(), mdi ? fsMDIChild : fsNormal);
        // Making the designer must leave no paint lock on the main form, whatever locks were taken
        // on the way.
        EXPECT_EQ(prmUtils::MainFormPaintLocks(), 0);
        // A window that never got its report goes with the last interface.
        designer.reset();
        EXPECT_EQ(app.FormCount(), before);
        // Has to come before the turn ends, since `main` is destroyed there and the application
        // would keep a pointer to a freed window.
        app.SetMainForm(previous);
    }
}

} // namespace
