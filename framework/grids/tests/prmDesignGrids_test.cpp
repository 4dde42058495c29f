// The grid designer: the listed columns, marks and moves written only by
// Apply, Revert after the column dialog, and pictures in both directions.

#include "framework/grids/prmDesignGrids.h"
#include "framework/grids/tests/prmGridsDialogsTesting.h"
#include "framework/grids/tests/prmGridsTesting.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvPictureChecks.h"
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <functional>

namespace {

// A grid of Code, Name (Hidden), Amount and Note, and a designer over it.
struct TDesigned {
    // Grid is declared before Form, so it is built first and destroyed last; Form keeps using the
    // plain pointer that SetGrid hands it.
    std::unique_ptr<prmGridsTesting::TTestGrid> Grid = prmGridsTesting::MakeGrid(4);
    TDesignGridsForm Form;
    // Column 1 must be hidden before Revert runs, since Revert decides which columns are listed.
    // Afterwards rows 0, 1 and 2 of ColumnsGrid stand for grid columns 0, 2 and 3, which is why
    // the tests below use different numbers for the same column on the two sides.
    TDesigned() {
        Grid->GetColumn(1)->SetHidden(true);
        Grid->GetColumn(1)->SetCaption("kept");
        Form.SetGrid(Grid.get());
        Form.Revert();
    }
    // Reads the designer's own rows in their present order, so a move that has not been applied
    // already shows here.
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (Integer row = 0; row < Form.ColumnsGrid->RowCount(); ++row)
            titles.push_back(Form.ColumnCol->GetText(row));
        return titles;
    }
    // Reads the designed grid itself, hidden column included, so it changes only when something is
    // written to the grid.
    std::vector<std::string> GridOrder() {
        std::vector<std::string> names;
        for (Integer i = 0; i < Grid->Columns()->Count(); ++i)
            names.push_back(Grid->GetColumn(i)->Name());
        return names;
    }
};

} // namespace

TEST(prmDesignGrids, AHiddenColumnIsNotListedAndApplyLeavesIt) {
    TDesigned d;
    EXPECT_EQ(d.Form.Caption(), "\u062a\u0635\u0645\u064a\u0645 \u0627\u0644\u062c\u062f\u0648\u0644");
    EXPECT_EQ(d.Form.BiDiMode(), bdRightToLeft);
    EXPECT_EQ(d.Titles(), (std::vector<std::string>{"Code", "Amount", "Note"}));
    EXPECT_EQ(d.Form.ListedColumns().Count(), 3);
    EXPECT_EQ(d.Form.WidthCol->GetText(1), "100");
    EXPECT_TRUE(d.Form.IsVisibleCol->ReadRowValue<bool>(2));
    TprmCustomColumn* hidden = d.Grid->GetColumn(1);
    // Changed after Revert, so an Apply that wrote to the unlisted column as well would show up as
    // a changed mark here.
    hidden->SetVisible(false);
    // Code, Amount, Note becomes Note, Code, Amount. The three listed columns then fill grid
    // places 0, 2 and 3 around Name at place 1.
    d.Form.ColumnsGrid->Columns()->MoveRow(2, 0);
    d.Form.Apply();
    EXPECT_EQ(hidden->Caption(), "kept");
    EXPECT_FALSE(hidden->Visible());
    EXPECT_EQ(hidden->Width(), 100);
    EXPECT_EQ(hidden->GetIndex(), 1) << "a Hidden column keeps its place";
    EXPECT_EQ(d.GridOrder(), (std::vector<std::string>{"Note", "Name", "Code", "Amount"}));
}

TEST(prmDesignGrids, MarksChangeTheGridOnlyOnApply) {
    TDesigned d;
    d.Form.ToggleVisible(1); // a click on the mark of Amount
    EXPECT_FALSE(d.Form.IsVisibleCol->ReadRowValue<bool>(1));
    EXPECT_TRUE(d.Grid->GetColumn(2)->Visible());
    // The space bar on the mark column of the cursor row.
    d.Form.ColumnsGrid->SetCurCell(2, d.Form.IsVisibleCol->VisibleIndex(), false, false);
    // KeyDown takes the key by reference and sets it to 0 once it has handled it, so this has to
    // be a variable that can be checked afterwards.
    Word key = tkKeys::VkSpace;
    d.Form.ColumnsGrid->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(d.Form.IsVisibleCol->ReadRowValue<bool>(2));
    EXPECT_TRUE(d.Grid->GetColumn(3)->Visible());
    d.Form.Apply();
    EXPECT_FALSE(d.Grid->GetColumn(2)->Visible());
    EXPECT_FALSE(d.Grid->GetColumn(3)->Visible());
    EXPECT_EQ(d.Grid->VisibleCount(), 1);
}

TEST(prmDesignGrids, ClearedNumbersKeepTheGridsValues) {
    TDesigned d;
    d.Grid->SetRows(500);
    d.Grid->SetReturnColumns(2);
    d.Form.Revert();
    EXPECT_EQ(d.Form.RowsEdit->Text(), "500");
    // All cases run on the same grid, so their order counts: the first two must leave the 500 and
    // 2 set above, the third writes 40 and 0 with the spaces ignored, and the last replaces both.
    // An explicit 0 is a value, unlike empty or non-numeric text.
    struct TCase {
        std::string Rows, Return;
        Integer GridRows, GridReturn;
    } cases[] = {{"", "", 500, 2}, {"abc", "x1", 500, 2}, {" 40 ", "0", 40, 0}, {"0", "3", 0, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rows);
        d.Form.RowsEdit->SetText(c.Rows);
        d.Form.ReturnColumnsEdit->SetText(c.Return);
        d.Form.Apply();
        EXPECT_EQ(d.Grid->Rows(), c.GridRows);
        EXPECT_EQ(d.Grid->ReturnColumns(), c.GridReturn);
    }
}

TEST(prmDesignGrids, TheThirdRowMovedToTheTopWithOkIsTheFirstVisibleColumn) {
    auto grid = prmGridsTesting::MakeGrid(4);
    grid->GetColumn(1)->SetHidden(true);
    // DesignGrid does not return until its form is closed, so the user's steps are queued first
    // and run while the form is open.
    TThread::Queue([] {
        TDesignGridsForm* form = prmGridsTesting::OpenForm<TDesignGridsForm>();
        ASSERT_NE(form, nullptr);
        form->ColumnsGrid->Columns()->MoveRow(2, 0);
        form->OkBtn->Click();
    });
    EXPECT_TRUE(prmDesignGrids::DesignGrid(grid.get()));
    EXPECT_EQ(grid->GetVisibleColumns().Column(0)->Name(), "Note");
    Application()->ProcessMessages();
}

TEST(prmDesignGrids, CloseAfterApplyKeepsWhatApplyWrote) {
    auto grid = prmGridsTesting::MakeGrid(3);
    grid->SetAllowProperties(true);
    TThread::Queue([] {
        TDesignGridsForm* form = prmGridsTesting::OpenForm<TDesignGridsForm>();
        ASSERT_NE(form, nullptr);
        form->ToggleVisible(0);
        form->ApplyBtn->Click();
        form->ToggleVisible(1); // not applied
        form->CloseBtn->Click();
    });
    grid->ShowProperty(); // opens the designer
    EXPECT_FALSE(grid->GetColumn(0)->Visible());
    EXPECT_TRUE(grid->GetColumn(1)->Visible());
    EXPECT_EQ(grid->VisibleCount(), 2);
    Application()->ProcessMessages();
}

TEST(prmDesignGrids, TheColumnDialogDiscardsUnappliedMoves) {
    TDesigned d;
    // The rows are now Note, Code, Amount, so row 1 in the next line is Code.
    d.Form.ColumnsGrid->Columns()->MoveRow(2, 0);
    d.Form.ColumnsGrid->SetCurRow(1); // Code
    TThread::Queue([] {
        TprmDesignColumnsForm* form = prmGridsTesting::OpenForm<TprmDesignColumnsForm>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->TitleEdit->Text(), "Code");
        form->CaptionEdit->SetText("\u0627\u0644\u0631\u0645\u0632"); // الرمز
        form->OkBtn->Click();
    });
    // Blocks until the queued steps close the column dialog, then reloads the rows from the grid.
    // That brings in the new caption and drops the pending move, so Code is back in row 0.
    d.Form.ColumnsProperty();
    EXPECT_EQ(d.Grid->GetColumn(0)->Caption(), "\u0627\u0644\u0631\u0645\u0632");
    EXPECT_EQ(d.Titles(), (std::vector<std::string>{"Code", "Amount", "Note"})) << "the move was reloaded away";
    EXPECT_EQ(d.Form.CaptionCol->GetText(0), "\u0627\u0644\u0631\u0645\u0632");
    Application()->ProcessMessages();
}

TEST(prmDesignGrids, PicturesInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        TDesigned d;
        d.Grid->GetColumn(0)->SetTitle("\u0627\u0644\u0631\u0645\u0632"); // الرمز
        d.Form.Revert();
        if (!rtl) d.Form.SetBiDiMode(bdLeftToRight);
        d.Form.Show();
        const QImage image = d.Form.Grab();
        EXPECT_EQ(image.width(), 560);
        kvtest::ExpectNotBlank(image);
        EXPECT_EQ(d.Form.Widget()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        kvtest::ExpectShownCaption(*d.Form.Widget());
        // Pictures are written only when the variable names a folder; unset and empty both mean
        // that the checks run without saving.
        if (const char* folder = std::getenv("KV_GRID_IMAGES"); folder != nullptr && *folder != '\0') {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "grid-designer-rtl.png" : "grid-designer-ltr.png")));
        }
        d.Form.Hide();
    }
}
