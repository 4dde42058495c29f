// The group-by dialog: the rows it writes for a section, what it answers on
// OK and on cancel, and the order of moved rows.

#include "framework/designers/pmrGroupBy.h"

#include "framework/designers/tests/pmrDesignTesting.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture generates a small report, so the dialog can start from a real row cell, and lets a
// callback answer the dialog in place of a user. A test sets its answer with Answer, calls
// DoGetGroupByList on FirstNameCell and compares the returned cells by address.
class pmrGroupByForm : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FReport = MakeDesignReport({{1, "علي", Currency(10), 1}, {2, "Huda", Currency(5), 2}});
        FName = FReport->AddCell(FReport->Detail, 0, "Name");
        FAmount = FReport->AddCell(FReport->Detail, 0, "Amount");
        FIssued = FReport->AddCell(FReport->Detail, 1, "Issued");
        // FirstNameCell reads the first generated row, so the report must have run before a test
        // asks for it.
        FReport->Generate();
    }
    void TearDown() override {
        // The answer is held outside the fixture, so one left in place would still reply in the
        // next test.
        pmrGroupBy::SetGroupByAnswer(nullptr);
        FReport.reset();
    }
    // The Name cell of the first generated row.
    TkvrCell* FirstNameCell() const { return FReport->GetRows(0)->TkvrRow::FindCell("Name"); }

    static std::vector<TkvrDesignCell*> Cells(const TpmrDesignCellList& List) {
        std::vector<TkvrDesignCell*> cells;
        for (Int64 i = 0; i < List.Count(); ++i)
            cells.push_back(List.Items(i));
        return cells;
    }
    // Answers the dialog: ticks the rows given, then the result.
    static void Answer(std::vector<Integer> Ticked, Integer Result,
                       std::function<void(TpmrGroupByForm&)> Before = nullptr) {
        // The captures are copies because Answer returns before the dialog runs, when its
        // parameters are gone.
        pmrGroupBy::SetGroupByAnswer([=](TpmrGroupByForm& Form) {
            // Before runs ahead of the ticks, so the row numbers in Ticked count positions after a
            // move.
            if (Before) Before(Form);
            for (Integer row : Ticked) {
                // SelectCol writes to the active row, so each row is made active before its tick
                // is set.
                Form.CellsGrid().SetActiveRow(row);
                Form.SelectCol().SetAsBoolean(true);
            }
            return Result;
        });
    }

    std::unique_ptr<TDesignTestReport> FReport;
    TpmrDesignCell* FName = nullptr;
    TpmrDesignCell* FAmount = nullptr;
    TpmrDesignCell* FIssued = nullptr;
};

TEST_F(pmrGroupByForm, TheDialogListsTheSectionsDesignCellsUnticked) {
    TpmrGroupByForm form;
    TkvrCell* cell = FirstNameCell();
    ASSERT_NE(cell, nullptr);
    form.LoadFromCell(cell);
    EXPECT_EQ(form.Cell(), cell);
    EXPECT_EQ(form.DesignCell(), FName);
    EXPECT_EQ(form.Section(), FReport->Detail);
    EXPECT_EQ(form.Report(), FReport.get());
    TprmColumns& columns = *form.CellsGrid().Columns();
    ASSERT_EQ(columns.RowCount(), 3);
    const TpmrDesignCell* expected[] = {FName, FAmount, FIssued};
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Each row carries the design cell itself, in the order in which SetUp added the cells.
        EXPECT_EQ(columns.GetRowsData(row), expected[row]);
        EXPECT_EQ(form.CaptionCol().GetText(row), expected[row]->DisplayText());
        EXPECT_FALSE(form.SelectCol().ReadRowValue<bool>(row));
    }
    EXPECT_EQ(form.CaptionCol().GetText(2), "تاريخ الإصدار");
    EXPECT_TRUE(form.CellsGrid().AllowMoveRows());
    EXPECT_FALSE(form.CellsGrid().AllowProperties());
}

TEST_F(pmrGroupByForm, CancelGivesNothingAndNoTickAnEmptyList) {
    // No answer has been set yet; a null cell gives null without one.
    EXPECT_EQ(pmrGroupBy::DoGetGroupByList(nullptr), nullptr);
    // The ticks made before a cancel are dropped. Null means cancelled, while OK with no ticks
    // gives a list with no cells.
    Answer({0, 1}, mrCancel);
    EXPECT_EQ(pmrGroupBy::DoGetGroupByList(FirstNameCell()), nullptr);
    Answer({}, mrOk);
    std::unique_ptr<TpmrDesignCellList> none = pmrGroupBy::DoGetGroupByList(FirstNameCell());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    // The ticks are set in the order 2, 0, yet the list follows the rows: Name, then Issued.
    Answer({2, 0}, mrOk);
    std::unique_ptr<TpmrDesignCellList> two = pmrGroupBy::DoGetGroupByList(FirstNameCell());
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Cells(*two), (std::vector<TkvrDesignCell*>{FName, FIssued}));
    // The list borrows the cells: freeing it leaves the design as it was.
    two.reset();
    EXPECT_EQ(FReport->Sections()->EnumCells()->Count(), 3);
}

TEST_F(pmrGroupByForm, MovedRowsChangeTheOrder) {
    // Ticked holds row numbers after the move. Moving row 2 to 0 turns Name, Amount, Issued into
    // Issued, Name, Amount, so ticks on 0 and 2 give Issued and Amount. Moving 1 to 1 changes
    // nothing.
    const struct {
        Integer From, To;
        std::vector<Integer> Ticked;
        std::vector<TkvrDesignCell*> Expected;
    } cases[] = {{2, 0, {0, 2}, {FIssued, FAmount}},
                 {0, 2, {0, 1, 2}, {FAmount, FIssued, FName}},
                 {1, 1, {1, 2}, {FAmount, FIssued}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
        Answer(c.Ticked, mrOk, [&](TpmrGroupByForm& Form) { Form.CellsGrid().Columns()->MoveRow(c.From, c.To); });
        const std::unique_ptr<TpmrDesignCellList> list = pmrGroupBy::DoGetGroupByList(FirstNameCell());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Cells(*list), c.Expected);
    }
}

// The dialog shown for real: the buttons end it with their results.
TEST_F(pmrGroupByForm, TheButtonsEndTheModalDialog) {
    // Pointers to members let one body press either button, each on a fresh form.
    for (TButton TpmrGroupByForm::*button : {&TpmrGroupByForm::OkBtn, &TpmrGroupByForm::CloseBtn}) {
        TpmrGroupByForm form;
        form.LoadFromCell(FirstNameCell());
        // ShowModal does not return until something ends the dialog, so the click has to be queued
        // before the call.
        TThread::Queue([&form, button] { (form.*button).Click(); });
        EXPECT_EQ(form.ShowModal(), button == &TpmrGroupByForm::OkBtn ? mrOk : mrCancel);
    }
}

} // namespace
