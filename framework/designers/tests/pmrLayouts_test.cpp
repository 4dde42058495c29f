// The layout palette: its groups and layouts, the search, its keys and what
// it hands to the designer and the design grid.

#include "framework/designers/pmrLayouts.h"

#include "framework/designers/tests/pmrDesignTesting.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture opens the palette over a design report whose designer records each layout it is
// given, so tests can check what was handed over without a real design surface.
class pmrLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FReport = MakeDesignReport();
        FDesigner = std::make_shared<TRecordingDesigner>();
        FReport->SetDesigner(FDesigner);
        FForm = std::make_unique<TpmrLayoutsForm>();
        // Closing only hides the form, so a test can go on using the same object after Escape.
        FForm->SetCloseAction(caHide);
        FForm->SetReport(FReport.get());
    }
    void TearDown() override {
        // The form was given a raw pointer to the report, so it goes first.
        FForm.reset();
        FReport.reset();
    }

    static std::vector<std::string> Names(const TprmCustomListBox& List) {
        std::vector<std::string> names;
        for (Integer i = 0; i < List.Count(); ++i)
            names.push_back(List.Items()->Items(i)->Name());
        return names;
    }
    // KeyDown can change its argument, here this method's own copy. FLastKey keeps what is left of
    // it: 0 when the palette consumed the key, the key itself when it passed through.
    void Key(Word Key) {
        FForm->FindEdit().KeyDown(Key, {});
        FLastKey = Key;
    }

    std::unique_ptr<TDesignTestReport> FReport;
    std::shared_ptr<TRecordingDesigner> FDesigner;
    std::unique_ptr<TpmrLayoutsForm> FForm;
    Word FLastKey = 0;
};

// The engine's own group "Conditions" (the report caption) comes first.
const std::vector<std::string> AllLayouts{"ReportCaption", "Name", "Amount", "Qty", "Price", "SysDetailNumberLayout",
                                          "SysFormulaLayout", "Issued", "Due"};

TEST_F(pmrLayouts, AllItemsListsEveryLayoutInGroupOrder) {
    TprmCustomListBox& groups = FForm->GroupsList();
    EXPECT_EQ(Names(groups), (std::vector<std::string>{"AllItems", "Conditions", "Lines", "Dates"}));
    EXPECT_EQ(groups.ItemIndex(), 0);
    // The first row stands for all groups and carries no group; the other rows point to theirs.
    EXPECT_EQ(groups.Items()->Items(0)->Data(), nullptr);
    EXPECT_EQ(groups.Items()->Items(3)->Data(), FReport->Groups()->Find("Dates"));
    EXPECT_EQ(Names(FForm->LayoutList()), AllLayouts);
    EXPECT_EQ(FForm->LayoutList().Items()->Items(7)->Text(), "تاريخ الإصدار");
    // Loading selects the first layout, so Layout and the status text are filled before any click.
    EXPECT_EQ(FForm->LayoutList().ItemIndex(), 0);
    EXPECT_EQ(FForm->Layout(), FReport->Layout("ReportCaption"));
    EXPECT_EQ(FForm->StatusText(1), "ReportCaption");
}

TEST_F(pmrLayouts, AGroupOrTheSearchTextNarrowsTheList) {
    // Group is a row of the groups list, so 2 is Lines and 3 is Dates. The search works inside the
    // chosen group: the same Arabic word finds Due under Dates and nothing under Lines. The cases
    // share one form and run in order, and the last brings the full list back.
    const struct {
        Integer Group;
        const char* Search;
        std::vector<std::string> Listed;
    } cases[] = {{3, "", {"Issued", "Due"}},
                 {2, "", {"Name", "Amount", "Qty", "Price", "SysDetailNumberLayout", "SysFormulaLayout"}},
                 {0, "Pr", {"Price"}},
                 {0, "pr", {}}, // case counts
                 {0, "تاريخ", {"Issued", "Due"}},
                 {3, "الاستحقاق", {"Due"}},
                 {2, "الاستحقاق", {}},
                 {0, "", AllLayouts}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Group) + " " + c.Search);
        // The search text of the previous case still applies after this line, so the list is
        // compared only once both inputs are set.
        FForm->GroupsList().ChangeItemIndex(c.Group, true, true);
        FForm->FindEdit().SetText(c.Search);
        EXPECT_EQ(Names(FForm->LayoutList()), c.Listed);
        EXPECT_EQ(FForm->StatusText(1), c.Listed.empty() ? "" : c.Listed.front());
        EXPECT_EQ(FForm->Layout() == nullptr, c.Listed.empty());
    }
}

TEST_F(pmrLayouts, UpAndDownMoveTheSelectionAndStopAtTheEnds) {
    TprmCustomListBox& list = FForm->LayoutList();
    // At the first row Up moves nothing but is still consumed.
    Key(tkKeys::VkUp);
    EXPECT_EQ(FLastKey, 0); // consumed
    EXPECT_EQ(list.ItemIndex(), 0);
    // Twenty presses are more than the nine layouts, so a selection that wrapped round would not
    // end on index 8.
    for (int i = 0; i < 20; ++i)
        Key(tkKeys::VkDown);
    EXPECT_EQ(list.ItemIndex(), Integer(AllLayouts.size()) - 1);
    EXPECT_EQ(FForm->StatusText(1), "Due");
    Key(tkKeys::VkUp);
    EXPECT_EQ(FForm->StatusText(1), "Issued");
    // Other keys reach the edit.
    Key(tkKeys::VkLeft);
    EXPECT_EQ(FLastKey, tkKeys::VkLeft);
}

TEST_F(pmrLayouts, EnterAndADoubleClickHandTheLayoutToTheDesigner) {
    // Choosing Dates selects its first layout, so Enter hands over Issued without a click in the
    // list; row 1 is Due.
    FForm->GroupsList().ChangeItemIndex(3, true, true);
    Key(tkKeys::VkReturn);
    FForm->LayoutList().ChangeItemIndex(1, true, true);
    FForm->LayoutList().DblClick();
    EXPECT_EQ(FDesigner->Dropped, (std::vector<TkvrLayout*>{FReport->Layout("Issued"), FReport->Layout("Due")}));

    // With nothing listed, or without a designer, nothing happens.
    FForm->FindEdit().SetText("nothing like it");
    Key(tkKeys::VkReturn);
    EXPECT_EQ(FDesigner->Dropped.size(), 2u);
    EXPECT_EQ(FForm->CreateDesignCell(), nullptr);
    EXPECT_EQ(FForm->StartDrag(), nullptr);
    // Clearing the search selects a layout again, so the last Enter is stopped by the missing
    // designer alone.
    FForm->FindEdit().SetText("");
    FReport->SetDesigner(nullptr);
    Key(tkKeys::VkReturn);
    EXPECT_EQ(FDesigner->Dropped.size(), 2u);
}

TEST_F(pmrLayouts, ADragCarriesANewDesignCellOfTheLayout) {
    // Row 2 of the full list is Amount.
    FForm->LayoutList().ChangeItemIndex(2, true, true);
    std::unique_ptr<TpmrDragNode> drag = FForm->StartDrag();
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->IsNewNode());
    EXPECT_EQ(drag->Node()->Layout(), FReport->Layout("Amount"));
    EXPECT_EQ(drag->Node()->Name(), "Amount");
    // The palette's own cells are not in the design.
    EXPECT_EQ(FReport->Sections()->EnumCells()->Count(), 0);
}

TEST_F(pmrLayouts, EscapeClosesThePaletteAndAReportChangeReloadsIt) {
    FForm->Show();
    ASSERT_TRUE(FForm->Visible());
    Key(tkKeys::VkEscape);
    EXPECT_FALSE(FForm->Visible());

    auto other = MakeReport();
    FForm->SetReport(other.get());
    // This report has no Dates group, so two of the nine layouts, Issued and Due, drop out.
    EXPECT_EQ(Names(FForm->GroupsList()), (std::vector<std::string>{"AllItems", "Conditions", "Lines"}));
    EXPECT_EQ(FForm->LayoutList().Count(), 7);
    // The form must let go of the local report before that is destroyed at the end of the test,
    // since the form itself lives until TearDown.
    FForm->SetReport(FReport.get());
}

} // namespace
