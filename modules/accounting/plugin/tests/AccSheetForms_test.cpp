// The financial statements' parameter forms on a logged-in session of a firm
// database of the test PostgreSQL, each opened by its statement seed as the
// menu opens it: what each asks for before it runs (a statement, a final
// account, nothing for the balance sheet or a design; the statements by
// branches and by dates refusing without a word), and the parameters the
// chosen statement, final account and frame send to the report.
#include "modules/accounting/plugin/AccSheetForms.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/forms/SheetsParams.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stocks the firm database with two final accounts, a plain account, a branch and one saved budget
// statement, then hands the tests report forms opened by seed name. Forms are found through the
// seed list and the shown dialogs, not constructed here, so a test has to free the form it gets.
class TAccSheetFormsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so without this check
        // the inserts would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\") values "
             "(90, 'الأرباح والخسائر', '9', false, true), (91, 'المتاجرة', '8', false, true), "
             "(21, 'الصندوق الرئيسي', '1101', false, false)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (41, 'الرياض', 'R')");
        // Fills the global seed list in which OpenBySeed looks up its names.
        vqeSessions::AgentClasses().InitSeeds();
        LogIn();
        SheetsEngine().PostSheet(TSheetsEngine::CreateSheetBudget().get());
        // The new statement's key is read back as the highest AcshID, which holds as long as keys
        // rise.
        Sheet = static_cast<Integer>(std::stoll(Sql("select max(\"AcshID\") from \"AccSheets\"")));
    }

    // The statement seed run from the menu as the user runs it; the form it showed.
    template <class TForm> TForm* OpenBySeed(const char* vSeed) {
        // ASSERT_NE returns no value and cannot stand in a function that returns a pointer. A
        // missing seed is therefore reported with EXPECT_NE, and the null goes to the caller,
        // which asserts on it.
        TSeedItem* seed = prmEngines::SeedList()->Find(vSeed);
        EXPECT_NE(seed, nullptr) << vSeed;
        if (seed == nullptr) return nullptr;
        (void)seed->Execute();
        prmdbformtest::Drain();
        // The dialog is found by its base class and then narrowed, so a seed that opens another
        // statement's form gives null and fails here.
        auto* form = dynamic_cast<TForm*>(vqetest::ShownDialog<TvqReportForm>());
        EXPECT_NE(form, nullptr) << vSeed << " opened its form";
        return form;
    }

    Integer Sheet = 0;
};

TEST_F(TAccSheetFormsTest, EachStatementAsksForWhatItsReportNeedsAndADesignForNothing) {
    struct TCase {
        const char* Seed;
        bool Statement;      // the statement edit shows
        bool Final;          // the final-account edit shows
        const char* Refusal; // the message without a choice; "" refused silently; nullptr it runs
    };
    const TCase cases[] = {
        {"repAccSheets", true, false, SheetsParams::NoSheetMsg},
        {"repAccFinalSheets", false, true, SheetsParams::NoFinalMsg},
        {"repAccBudgetSheets", false, false, nullptr},
        {"repBrnSheets", true, false, ""},
        {"repDateSheets", true, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seed);
        // Taken as the base class because the rows open forms of different classes.
        TvqReportForm* form = OpenBySeed<TvqReportForm>(c.Seed);
        ASSERT_NE(form, nullptr);
        // A form outside the TrepAccSheetsForm family has just its class checked, so the Statement
        // and Final columns are not compared for it.
        if (auto* sheets = dynamic_cast<TrepAccSheetsForm*>(form)) {
            EXPECT_EQ(sheets->SheetsEdit.Visible(), c.Statement);
            EXPECT_EQ(sheets->AccFinalEdit.Visible(), c.Final);
            EXPECT_EQ(sheets->HeaderPanel.Visible(), c.Statement || c.Final) << "the balance sheet has no header";
            EXPECT_TRUE(sheets->SheetParamsFrame.Visible());
            EXPECT_EQ(sheets->SheetParamsFrame.ID(), -1) << "the settings kept for no design";
            // The header counts towards the height when one of its edits shows. For
            // repAccBudgetSheets both flags are false, so the form is as high as the frame alone.
            EXPECT_EQ(form->ClientHeight(),
                      sheets->SheetParamsFrame.Height() + (c.Statement || c.Final ? sheets->HeaderPanel.Height() : 0));
        } else {
            EXPECT_NE(dynamic_cast<TrepBrnSheetsForm*>(form), nullptr);
        }
        // The message list is compared whole below, so the refusal left by the row before must go
        // first.
        Boxer->Messages.clear();
        EXPECT_TRUE(form->AcceptReportAction(raDesign)) << "a design needs no choice";
        EXPECT_EQ(form->AcceptReportAction(raPreview), c.Refusal == nullptr);
        // The null test has to come first, since the second half reads the string. Null and ""
        // both expect an empty list, which also shows that accepting the design said nothing.
        if (c.Refusal == nullptr || *c.Refusal == '\0')
            EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
        else
            EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_(c.Refusal)});
        // Leaves no form of this row showing when the next row looks for its own.
        Application()->FreeForm(form);
    }
}

TEST_F(TAccSheetFormsTest, TheChosenStatementOrFinalAccountReachesTheReportWithTheFramesParameters) {
    auto* sheets = OpenBySeed<TrepAccSheetsForm>("repAccSheets");
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(sheets->FormSheetStyle(), shsSheet);
    sheets->SheetsEdit.SetData(Sheet);
    sheets->AccEdit.SetData(21);
    sheets->SheetParamsFrame.BranchEdit.SetData(41);
    sheets->SheetParamsFrame.ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 31));
    EXPECT_TRUE(sheets->AcceptReportAction(raPreview));
    std::shared_ptr<IMiscParams> params = sheets->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Sheet")), Sheet);
    // A statement sends Sheet and no AccFaced; the final account further down does the reverse.
    EXPECT_EQ(params->ItemOfName("AccFaced"), nullptr);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Account")), 21);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Branch")), 41);
    // Compared as plain numbers, so a time of day added to the chosen date would fail.
    EXPECT_EQ(static_cast<double>(params->ItemOfName("ToDate")->GetAsDateTime()),
              static_cast<double>(rtl::EncodeDate(2026, 12, 31)));
    Application()->FreeForm(sheets);

    auto* finalForm = OpenBySeed<TrepAccFinalSheetsForm>("repAccFinalSheets");
    ASSERT_NE(finalForm, nullptr);
    finalForm->AccFinalEdit.SetData(90);
    EXPECT_TRUE(finalForm->AcceptReportAction(raBrowse));
    params = finalForm->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("AccFaced")), 90);
    EXPECT_EQ(params->ItemOfName("Sheet"), nullptr);
    Application()->FreeForm(finalForm);

    auto* budget = OpenBySeed<TrepAccBudgetSheetsForm>("repAccBudgetSheets");
    ASSERT_NE(budget, nullptr);
    params = budget->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("AccFaced")), 0) << "its final-account edit is hidden";
    Application()->FreeForm(budget);

    auto* dates = OpenBySeed<TrepDateSheetsForm>("repDateSheets");
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->PeriodBox.SelectedTag(), 2) << "a month a column at first";
    dates->SheetsEdit.SetData(Sheet);
    dates->BranchEdit.SetData(41);
    // Moved off the first value, 2, so that the 3 read back below must come from this choice.
    dates->PeriodBox.SetSelectedTag(3);
    EXPECT_TRUE(dates->AcceptReportAction(raPreview));
    params = dates->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Sheet")), Sheet);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Branch")), 41);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Period")), 3);
    EXPECT_EQ(params->ItemOfName("Account"), nullptr) << "no account filters";
    // Nothing clears the list in this test, so this covers the four forms together.
    EXPECT_TRUE(Boxer->Messages.empty());
}

} // namespace
