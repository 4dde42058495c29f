// The grid's keys and mouse: the key map, the key actions, presses, clicks,
// drags with auto-scroll, column resizes and what a focus loss ends.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include "framework/engines/prmEngines.h"

#include "testing/kvKeyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

using prmGridsViewTesting::Fill;
using prmGridsViewTesting::MakeViewGrid;
using prmGridsViewTesting::Text;
using prmGridsViewTesting::TViewGrid;
using prmGridsViewTesting::TViewSpec;

namespace {
// The values are virtual-key codes, not Qt key codes. The bare numbers in the tests below belong
// to the same set: the shortcut test reads F2 as 113, F3 as 114 and F12 as 123, and a letter key
// is its capital's character code, so 'C' can stand in a key field.
constexpr Word VkReturn = 13, VkSpace = 32, VkUp = 38, VkDown = 40, VkLeft = 37, VkRight = 39, VkHome = 36, VkEnd = 35,
               VkPrior = 33, VkNext = 34, VkInsert = 45, VkDelete = 46, VkEscape = 27, VkTab = 9;

// The middle of a data cell, of a header cell.
TPoint CellPoint(TprmCustomGrid& Grid, Integer Row, Integer Col) {
    // With the default grid, row 2 of column 1 spans 140 to 240 across and 60 to 80 down, so the
    // point is (190, 70). The middle lies far from the column edges.
    const TRect r = Grid.GetCellRect(Row, Col);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}
} // namespace

// --- the key map --------------------------------------------------------------------------

TEST(prmGridsInput, KeyStateToKeyEventFollowsTheTable) {
    // The lookup takes the modifier set as a whole. An extra member, such as a mouse button or
    // ssDouble, makes a different set that finds no entry, as the last cases show.
    const TShiftState none, shift{ssShift}, ctrl{ssCtrl}, alt{ssAlt}, both{ssShift, ssCtrl};
    struct TCase {
        TShiftState Shift;
        Word Key;
        TKeyEvent Expected;
    };
    // The cases are grouped by modifier set because one key can mean something else, or nothing,
    // in each. Tab is kvTab alone and kvNone with Shift, while Down stays kvDown with Shift and
    // leaves the Shift flag to tell the grid that the move selects.
    const TCase cases[] = {
        {none, VkTab, kvTab},
        {none, VkReturn, kvReturn},
        {none, VkEscape, kvEscape},
        {none, VkPrior, kvPageUp},
        {none, VkNext, kvPageDown},
        {none, VkEnd, kvEnd},
        {none, VkHome, kvHome},
        {none, VkInsert, kvInsert},
        {none, VkDelete, kvDelete},
        {none, 113, kvEdit},
        {none, 114, kvFindNext},
        {none, 115, kvBrowse},
        {none, 116, kvFunction},
        {none, VkDown, kvDown},
        {none, VkUp, kvUp},
        {none, VkLeft, kvLeft},
        {none, VkRight, kvRight},
        {none, 'A', kvNone},
        {none, VkSpace, kvNone},
        {none, 123, kvNone},
        {shift, VkReturn, kvReturn},
        {shift, VkEscape, kvEscape},
        {shift, VkSpace, kvHiComplete},
        {shift, VkPrior, kvPageUp},
        {shift, VkNext, kvPageDown},
        {shift, VkEnd, kvEnd},
        {shift, VkHome, kvHome},
        {shift, VkDelete, kvDelete},
        {shift, 113, kvSaveAll},
        {shift, 114, kvFindPrior},
        {shift, VkDown, kvDown},
        {shift, VkTab, kvNone},
        {shift, VkInsert, kvNone},
        {ctrl, VkReturn, kvFit},
        {ctrl, VkEscape, kvNone},
        {ctrl, VkSpace, kvLoComplete},
        {ctrl, VkPrior, kvTopPage},
        {ctrl, VkNext, kvBottomPage},
        {ctrl, VkEnd, kvBottom},
        {ctrl, VkHome, kvTop},
        {ctrl, VkLeft, kvWordLeft},
        {ctrl, VkRight, kvWordRight},
        {ctrl, VkUp, kvUp},
        {ctrl, VkInsert, kvCopy},
        {ctrl, 'C', kvCopy},
        {ctrl, VkDelete, kvCut},
        {ctrl, 'X', kvCut},
        {ctrl, 'V', kvPaste},
        {ctrl, 'D', kvRepeat},
        {ctrl, 222, kvRepeat},
        {ctrl, 'G', kvGoTo},
        {ctrl, 107, kvAdd},
        {ctrl, 109, kvSubtract},
        {ctrl, 113, kvSave},
        {ctrl, 114, kvFindFirst},
        {ctrl, 116, kvViewer},
        {ctrl, 123, kvExecute},
        {ctrl, 'A', kvNone},
        {both, VkSpace, kvComplete},
        {both, VkEnd, kvBottom},
        {both, VkHome, kvTop},
        {both, 'D', kvRepeat},
        {both, 222, kvRepeat},
        {both, VkLeft, kvLeft},
        {both, VkRight, kvRight},
        {both, 'C', kvNone},
        {alt, VkReturn, kvProperty},
        {alt, VkEscape, kvNone},
        {alt, VkPrior, kvNone},
        {alt, VkNext, kvNone},
        {alt, VkEnd, kvNone},
        {alt, VkHome, kvNone},
        {alt, 114, kvNone},
        {alt, VkLeft, kvBack},
        {alt, VkRight, kvForward},
        {alt, VkUp, kvScrollUp},
        {alt, VkDown, kvScrollDown},
        {alt, VkInsert, kvInsertLine},
        {alt, VkDelete, kvDeleteLine},
        {alt, 113, kvSelectRow},
        {TShiftState{ssAlt, ssShift}, VkDown, kvNone}, // no listed combination
        {TShiftState{ssLeft}, VkDown, kvNone},         // a mouse button makes another one
        {TShiftState{ssShift, ssDouble}, VkReturn, kvNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Key) + " shift " + std::to_string(c.Shift.Contains(ssShift)) + " ctrl " +
                     std::to_string(c.Shift.Contains(ssCtrl)) + " alt " + std::to_string(c.Shift.Contains(ssAlt)));
        const TKeyAction action = prmGrids::KeyStateToKeyEvent(c.Key, c.Shift);
        EXPECT_EQ(action.Key, c.Expected);
        // The three flags mirror the modifiers even when no event is found: Ctrl+A gives kvNone
        // with Ctrl still set.
        EXPECT_EQ(action.Shift, c.Shift.Contains(ssShift));
        EXPECT_EQ(action.Ctrl, c.Shift.Contains(ssCtrl));
        EXPECT_EQ(action.Alt, c.Shift.Contains(ssAlt));
    }
}

// The second argument says whether the key came from the numeric pad. It decides for plus and
// minus, where the main keyboard's plus yields 0, but an arrow keeps its code with the flag set.
TEST(prmGridsInput, QtKeysMapToTheTablesCodes) {
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_Plus, true), 107);
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_Minus, true), 109);
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_Plus, false), 0);
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_Apostrophe, false), 222);
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_F12, false), 123);
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_Down, true), VkDown);
    EXPECT_EQ(prmGrids::VirtualKeyOfQt(Qt::Key_D, false), 'D');
}

// The numeric pad's plus with Ctrl reaches the grid through its widget.
TEST(prmGridsInput, KeypadPlusThroughTheWidgetRequestsAnAdd) {
    // The override stands in for the grid's reaction to an add request and records each delta, so
    // the test can check both the sign and the order.
    struct TAddGrid : TViewGrid {
        std::vector<Integer> Adds;
        void DoRequestAdd(Integer Delta) override { Adds.push_back(Delta); }
    };
    // Qt needs its application object before a widget can be made, and this test builds its grid
    // without MakeViewGrid.
    tkForms::EnsureApplication();
    auto grid = rtl::New<TAddGrid>();
    TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), "A", "A", 100, "");
    // The keypad modifier turns Key_Plus into 107, Ctrl with 107 becomes kvAdd, and that requests
    // a delta of 1. Minus goes through 109 and kvSubtract to -1.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+");
    QCoreApplication::sendEvent(grid->Widget(), &plus);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "-");
    QCoreApplication::sendEvent(grid->Widget(), &minus);
    kvtest::LetGoOfModifiers(minus.modifiers());
    EXPECT_EQ(grid->Adds, (std::vector<Integer>{1, -1}));
}

// --- key actions --------------------------------------------------------------------------

TEST(prmGridsInput, EnterOnACellWithoutEditorMovesOn) {
    auto grid = MakeViewGrid();
    // A read-only column has no editor to open, which leaves Enter with nothing to do but move the
    // cursor.
    grid->GetVisibleColumns().Column(0)->SetReadOnly(true);
    Word key = VkReturn;
    // ProcessKey takes the key by reference and answers in two ways that must agree: false with
    // the key intact lets others still handle it, true with the key set to 0 means it was used up.
    // The cursor moves either way.
    EXPECT_FALSE(grid->ProcessKey(key, {}));
    EXPECT_EQ(key, VkReturn); // not swallowed
    EXPECT_EQ(grid->CurCol(), 1);
    EXPECT_FALSE(grid->Editing());
    // From here the grid claims Enter for itself. The cursor goes back to column 0 and the key is
    // set again, so the second run starts exactly like the first.
    grid->SetWantReturn(true);
    grid->SetCurCol(0);
    key = VkReturn;
    EXPECT_TRUE(grid->ProcessKey(key, {}));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid->CurCol(), 1);
}

TEST(prmGridsInput, ALetterOpensTheEditorWithItAndCtrlLetterNothing) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"old"}});
    // The event carries the text "a" although Ctrl is down, so a grid that looked at the text
    // alone would open the editor here.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a");
    QCoreApplication::sendEvent(grid->Widget(), &ctrl);
    kvtest::LetGoOfModifiers(ctrl.modifiers());
    EXPECT_FALSE(grid->Editing());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(grid->Widget(), &letter);
    ASSERT_TRUE(grid->Editing());
    // The cast yields null when the column's editor is of another type, which the next line turns
    // into a test failure before the pointer is used.
    auto* edit = dynamic_cast<TEdit*>(static_cast<TprmStdColumn*>(grid->CurColumn())->EditControl());
    ASSERT_NE(edit, nullptr);
    // The typed letter replaces the cell's text in the editor instead of being added to "old"; the
    // cell itself keeps its value until the edit is accepted.
    EXPECT_EQ(edit->Text(), "a");
    EXPECT_EQ(Text(*grid, 0, 0), "old"); // not yet accepted
}

TEST(prmGridsInput, ShiftDownSelectsTheRowsPassed) {
    auto grid = MakeViewGrid();
    // With false as the third argument the cursor moves without extending a selection, so (2, 1)
    // becomes the corner from which the Shift moves below select.
    grid->SetCurCell(2, 1, false, false);
    Word key = VkDown;
    grid->KeyDown(key, {ssShift});
    EXPECT_EQ(grid->CurRow(), 3);
    EXPECT_TRUE(grid->IsSelected(2, 1));
    EXPECT_TRUE(grid->IsSelected(3, 1));
    EXPECT_FALSE(grid->IsSelected(3, 0));
    EXPECT_FALSE(grid->IsSelected(4, 1));
    // The key is passed by reference and may come back as 0, so it is set anew before each call.
    key = VkRight;
    // Ctrl with Shift widens the selection from column 1 to every column of rows 2 and 3,
    // including column 0, which the cursor has not visited.
    grid->KeyDown(key, {ssShift, ssCtrl}); // whole rows
    EXPECT_TRUE(grid->IsSelected(3, 0));
    EXPECT_TRUE(grid->IsSelected(2, 2));
}

TEST(prmGridsInput, ArrowsFollowTheScreenAndPagesTheWholeRows) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto grid = MakeViewGrid({.RightToLeft = rtl});
        grid->SetCurCell(10, 1, false, false);
        Word key = VkRight;
        grid->KeyDown(key, {});
        // Right means right on the screen. From column 1 that is column 2 when columns run left to
        // right, and column 0 when they run from the right.
        EXPECT_EQ(grid->CurCol(), rtl ? 0 : 2);
        key = VkNext;
        grid->KeyDown(key, {});
        // A page is the number of whole rows in view: 200 pixels less 20 for the header and 20 for
        // the footer leave 160, or 8 rows of 20, so row 10 goes to row 18.
        EXPECT_EQ(grid->CurRow(), 18);
        key = VkHome;
        grid->KeyDown(key, {});
        // Home and End go by column order and not by the screen, so they give 0 and 2 in both
        // directions.
        EXPECT_EQ(grid->CurCol(), 0);
        key = VkEnd;
        grid->KeyDown(key, {});
        EXPECT_EQ(grid->CurCol(), 2);
    }
}

TEST(prmGridsInput, AltUpMovesARowOnlyWhenRowsMayMove) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"a"}, {"b"}, {"c"}});
    grid->SetCurCell(2, 0, false, false);
    Word key = VkUp;
    // Without leave to move rows, Alt+Up is just kvScrollUp: neither the data nor the cursor
    // changes.
    grid->KeyDown(key, {ssAlt});
    EXPECT_EQ(Text(*grid, 1, 0), "b");
    EXPECT_EQ(grid->CurRow(), 2);
    grid->SetAllowMoveRows(true);
    key = VkUp;
    grid->KeyDown(key, {ssAlt});
    EXPECT_EQ(Text(*grid, 1, 0), "c");
    EXPECT_EQ(Text(*grid, 2, 0), "b");
    EXPECT_EQ(grid->CurRow(), 1);
    // The cursor travels with the moved row, so each call here acts on "c" again: it goes from row
    // 1 to row 0, then from row 0 to row 2.
    grid->DoRowFirst();
    EXPECT_EQ(Text(*grid, 0, 0), "c");
    EXPECT_EQ(grid->CurRow(), 0);
    grid->DoRowLast();
    EXPECT_EQ(Text(*grid, 2, 0), "c");
    EXPECT_EQ(grid->CurRow(), 2);
}

TEST(prmGridsInput, MoveNextWrapsAtReturnColumns) {
    auto grid = MakeViewGrid({.Widths = {60, 60, 60, 60, 60}, .Rows = 3});
    // Three return columns make MoveNext treat column 2 as the end of a row although the grid has
    // five. From (0, 1) it goes to (0, 2) and then to (1, 0).
    grid->SetReturnColumns(3);
    grid->SetCurCell(0, 1, false, false);
    grid->MoveNext();
    EXPECT_EQ(grid->CurCol(), 2);
    grid->MoveNext();
    EXPECT_EQ(grid->CurRow(), 1);
    EXPECT_EQ(grid->CurCol(), 0);
    grid->SetCurCell(2, 2, false, false);
    grid->MoveNext(); // the last position
    EXPECT_EQ(grid->CurRow(), 2);
    EXPECT_EQ(grid->CurCol(), 2);
    // Zero turns the early wrap off, so the cursor may pass column 2 again; with column 3
    // read-only the next stop is column 4.
    grid->SetReturnColumns(0);
    grid->GetVisibleColumns().Column(3)->SetReadOnly(true);
    grid->SetCurCell(0, 2, false, false);
    grid->MoveNext(); // skips the read-only column
    EXPECT_EQ(grid->CurCol(), 4);
}

TEST(prmGridsInput, CopyCellDownCopiesTheRowAbove) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"1.5", "Name"}, {"", ""}, {"x", ""}});
    // Column writes go to the active row, which is set separately from the cursor cell that
    // CopyCellDown works on.
    grid->SetActiveRow(2);
    grid->GetVisibleColumns().Column(1)->Clear();
    grid->SetCurCell(0, 0, false, false);
    grid->CopyCellDown(); // row 0: nothing
    EXPECT_EQ(grid->CurRow(), 0);
    grid->SetCurCell(1, 0, false, false);
    // Filling the grid may have marked it as modified. Clearing the mark first ties the check
    // below to the copy alone.
    grid->SetModified(false);
    Word key = 'D';
    // Ctrl+D arrives as kvRepeat: (1, 0) takes "1.5" from the row above and the cursor steps down
    // to row 2, ready for the next repeat.
    grid->KeyDown(key, {ssCtrl});
    EXPECT_EQ(Text(*grid, 1, 0), "1.5");
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->CurRow(), 2);
    grid->SetReadOnly(true);
    // The cell above holds "Name", so a copy would show. In a read-only grid the cell stays empty
    // and the cursor does not step down either.
    grid->SetCurCell(1, 1, false, false);
    grid->CopyCellDown();
    EXPECT_EQ(Text(*grid, 1, 1), "");
    EXPECT_EQ(grid->CurRow(), 1);
}

// --- mouse --------------------------------------------------------------------------------

TEST(prmGridsInput, APressAndAReleaseOnDifferentCellsIsNoClick) {
    auto grid = MakeViewGrid();
    std::vector<std::pair<Integer, TGridArea>> clicks;
    grid->OnClickArea = [&](TprmCustomGrid*, Integer Row, Integer, TGridArea Area, TprmRow*, TprmCustomColumn*) {
        clicks.emplace_back(Row, Area);
    };
    const TPoint a = CellPoint(*grid, 1, 0), b = CellPoint(*grid, 2, 1);
    grid->MouseDown(mbLeft, {ssLeft}, a.X, a.Y);
    // A click is settled at the release, which must fall in the cell of the press. The first pair,
    // from (1, 0) to (2, 1), therefore reports nothing.
    grid->MouseUp(mbLeft, {}, b.X, b.Y);
    EXPECT_TRUE(clicks.empty());
    grid->MouseDown(mbLeft, {ssLeft}, a.X, a.Y);
    grid->MouseUp(mbLeft, {}, a.X, a.Y);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(1, garNormal));
    grid->MouseDown(mbLeft, {ssLeft}, 180, 10); // the middle of a header cell
    // The pointer has moved two pixels but is still over the same header cell, so this counts as a
    // click. Header clicks report row -1.
    grid->MouseUp(mbLeft, {}, 182, 12);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1], std::make_pair(-1, garHeader));
}

TEST(prmGridsInput, DraggingBelowTheRowsKeepsMovingOnTheTimer) {
    auto grid = MakeViewGrid();
    TManualTimerClock clock;
    // The clock is set before the press so that the drag's timer runs on it. Time then passes in
    // Advance alone, and the tick counts below are exact.
    grid->SetClock(&clock);
    const TPoint a = CellPoint(*grid, 2, 1);
    grid->MouseDown(mbLeft, {ssLeft}, a.X, a.Y);
    EXPECT_EQ(grid->CurRow(), 2);
    // The rows end at 180, so 195 lies below them. The move itself leaves the cursor alone and
    // just starts the timer.
    grid->MouseMove({ssLeft}, a.X, 195); // below the rows, over the footer
    EXPECT_TRUE(clock.Running(TprmCustomGrid::ScrollTimerId));
    EXPECT_EQ(grid->CurRow(), 2);
    clock.Advance(99);
    EXPECT_EQ(grid->CurRow(), 2);
    clock.Advance(1);
    EXPECT_EQ(grid->CurRow(), 3);
    // The timer ticks every 100 milliseconds, so 400 more make four steps, from row 3 to row 7.
    clock.Advance(400);
    EXPECT_EQ(grid->CurRow(), 7);
    grid->MouseUp(mbLeft, {}, a.X, 195);
    EXPECT_FALSE(clock.Running(TprmCustomGrid::ScrollTimerId));
    clock.Advance(300);
    EXPECT_EQ(grid->CurRow(), 7);
    EXPECT_FALSE(grid->Selected()->IsSelecting()); // dragging moves, it does not select
}

TEST(prmGridsInput, AResizeStopsAtTenPixels) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto grid = MakeViewGrid({.RightToLeft = rtl});
        TprmCustomColumn* first = grid->GetVisibleColumns().Column(0);
        const TRect band = grid->GetColRect(0);
        // The trailing edge is the side facing the next column: the right one normally, the left
        // one when columns run from the right.
        const Integer edge = rtl ? band.Left : band.Right;
        // InColWidth returns the index of the column whose edge can be gripped at the point, or
        // -1. The grip reaches a little to both sides of the edge, and ten pixels away is already
        // outside it.
        EXPECT_EQ(grid->InColWidth(edge - 1, 10), 0);
        EXPECT_EQ(grid->InColWidth(edge + 1, 10), 0); // the leading grip of the next column
        EXPECT_EQ(grid->InColWidth(edge + (rtl ? -10 : 10), 10), -1);
        EXPECT_EQ(grid->InColWidth(edge - 1, 50), -1); // only in the header
        grid->MouseDown(mbLeft, {ssLeft}, edge - 1, 10);
        EXPECT_EQ(grid->State(), pgsResizeCol);
        EXPECT_EQ(grid->SizeGuides().size(), 2u);
        const Integer wider = edge + (rtl ? -30 : 30);
        grid->MouseMove({ssLeft}, wider, 10);
        grid->MouseUp(mbLeft, {}, wider, 10);
        // The new width follows from where the pointer ends, not from how far it moved. The press
        // was one pixel off the edge, yet ending 30 pixels beyond it gives 100 + 30 = 130.
        EXPECT_EQ(first->Width(), 130);
        EXPECT_TRUE(grid->SizeGuides().empty());
        // The first resize moved the edge, so the rectangle must be read again before the edge is
        // gripped a second time.
        const TRect now = grid->GetColRect(0);
        const Integer edgeNow = rtl ? now.Left : now.Right;
        grid->MouseDown(mbLeft, {ssLeft}, edgeNow, 10);
        // Going back 125 pixels from a width of 130 would leave 5, which is raised to the minimum
        // of 10.
        const Integer narrow = edgeNow + (rtl ? 125 : -125);
        grid->MouseMove({ssLeft}, narrow, 10);
        grid->MouseUp(mbLeft, {}, narrow, 10);
        EXPECT_EQ(first->Width(), 10);
    }
}

TEST(prmGridsInput, FullWidthRefusesAnExchangeLeavingTenOrLess) {
    auto grid = MakeViewGrid({.Width = 400, .Widths = {100, 100, 160}, .FullWidth = true});
    // The rows area is 360 wide for 360 width units: one unit a pixel.
    TprmColumnsList& visible = grid->GetVisibleColumns();
    // At full width a resize trades width between two neighbours and keeps the sum: 100 and 100
    // become 140 and 60, and the third column is untouched.
    const Integer edge = grid->GetColRect(0).Right;
    grid->MouseDown(mbLeft, {ssLeft}, edge - 1, 10);
    grid->MouseMove({ssLeft}, edge + 40, 10);
    grid->MouseUp(mbLeft, {}, edge + 40, 10);
    EXPECT_EQ(visible.Column(0)->Width(), 140); // the dragged edge moved 40 pixels
    EXPECT_EQ(visible.Column(1)->Width(), 60);
    const Integer next = grid->GetColRect(0).Right;
    grid->MouseDown(mbLeft, {ssLeft}, next, 10);
    // An exchange that leaves the neighbour 60 - 50 = 10 is refused as a whole, not cut down to
    // what would fit. One pixel less leaves 11 and goes through, giving 189 and 11.
    grid->MouseMove({ssLeft}, next + 50, 10); // the neighbour would keep 10
    grid->MouseUp(mbLeft, {}, next + 50, 10);
    EXPECT_EQ(visible.Column(0)->Width(), 140);
    EXPECT_EQ(visible.Column(1)->Width(), 60);
    // The refused exchange moved nothing, so the edge read before it still holds.
    grid->MouseDown(mbLeft, {ssLeft}, next, 10);
    grid->MouseMove({ssLeft}, next + 49, 10);
    grid->MouseUp(mbLeft, {}, next + 49, 10);
    EXPECT_EQ(visible.Column(0)->Width(), 189);
    EXPECT_EQ(visible.Column(1)->Width(), 11);
    // The last column has no neighbour to exchange with.
    const Integer last = grid->GetColRect(2).Right;
    grid->MouseDown(mbLeft, {ssLeft}, last - 1, 10);
    grid->MouseMove({ssLeft}, last - 30, 10);
    grid->MouseUp(mbLeft, {}, last - 30, 10);
    EXPECT_EQ(visible.Column(2)->Width(), 160);
}

TEST(prmGridsInput, LosingTheFocusEndsADragAndGivesUpAResize) {
    auto grid = MakeViewGrid();
    TManualTimerClock clock;
    grid->SetClock(&clock);
    const TPoint a = CellPoint(*grid, 2, 1);
    grid->MouseDown(mbLeft, {ssLeft}, a.X, a.Y);
    grid->MouseMove({ssLeft}, a.X, 195);
    ASSERT_TRUE(clock.Running(TprmCustomGrid::ScrollTimerId));
    // DoExit is how the test reports the loss of focus. It has to drop the capture and stop the
    // timer as well as reset the state, or the grid would go on scrolling with no release to end
    // it.
    grid->DoExit();
    EXPECT_EQ(grid->State(), pgsNone);
    EXPECT_FALSE(grid->Capturing());
    EXPECT_FALSE(clock.Running(TprmCustomGrid::ScrollTimerId));
    // A timer still running would tick five times here and take the cursor from row 2 to row 7.
    clock.Advance(500);
    EXPECT_EQ(grid->CurRow(), 2);

    TprmCustomColumn* first = grid->GetVisibleColumns().Column(0);
    // Column 0 ends at 140, so 139 is on its grip. Releasing at 180 would have made it 140 wide;
    // losing the focus discards that and keeps 100.
    grid->MouseDown(mbLeft, {ssLeft}, 139, 10);
    grid->MouseMove({ssLeft}, 180, 10);
    grid->DoExit();
    EXPECT_EQ(grid->State(), pgsNone);
    EXPECT_TRUE(grid->SizeGuides().empty());
    EXPECT_EQ(first->Width(), 100);
    grid->MouseUp(mbLeft, {}, 180, 10); // the release that comes late changes nothing
    EXPECT_EQ(first->Width(), 100);
}

TEST(prmGridsInput, AKeyDuringACaptureEndsIt) {
    auto grid = MakeViewGrid();
    TprmCustomColumn* first = grid->GetVisibleColumns().Column(0);
    grid->MouseDown(mbLeft, {ssLeft}, 139, 10);
    grid->MouseMove({ssLeft}, 160, 10);
    Word key = VkEscape;
    // Unlike a loss of focus, a key press completes the resize: the pointer is at 160 and the
    // column begins at 40, so its width becomes 120. Even Escape does not cancel it.
    grid->KeyDown(key, {});
    EXPECT_EQ(grid->State(), pgsNone);
    EXPECT_EQ(first->Width(), 120); // ended as the release would
}

TEST(prmGridsInput, HoverFollowsDataCellsOnly) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"a", "b"}});
    std::vector<TprmGridCell*> seen;
    // The handler is called when the hovered cell changes, so the length of the list counts the
    // changes.
    grid->OnOverChanged = [&](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell* Cell) { seen.push_back(Cell); };
    const TPoint b = CellPoint(*grid, 0, 1);
    grid->MouseMove({}, b.X, b.Y);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->GetAsString(), "b");
    grid->MouseMove({}, b.X, 10); // onto the header: unchanged
    EXPECT_EQ(seen.size(), 1u);
    // Row 5 holds no data. Moving onto it is still a change, reported with a null cell, so a
    // handler must be ready for null.
    const TPoint empty = CellPoint(*grid, 5, 1);
    grid->MouseMove({}, empty.X, empty.Y);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], nullptr);
}

// --- context menu -------------------------------------------------------------------------

TEST(prmGridsInput, MenuShortcutTextsAreRead) {
    struct TCase {
        const char* Text;
        Integer Expected;
    };
    // A shortcut is a key code with modifier bits added: 0x8000 for Alt, 0x4000 for Ctrl and
    // 0x2000 for Shift, so Shift with Ctrl makes 0x6000. Letter case does not matter. An unknown
    // modifier or a missing key gives 0 for the whole text.
    const TCase cases[] = {{"Alt+INS", 0x8000 | 45},
                           {"ALT+DEL", 0x8000 | 46},
                           {"CTRL+C", 0x4000 | 'C'},
                           {"Ctrl+F3", 0x4000 | 114},
                           {"Shift+Ctrl+F12", 0x6000 | 123},
                           {"F2", 113},
                           {"Hyper+C", 0},
                           {"Ctrl+", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(prmGrids::TextToShortCut(c.Text), c.Expected);
    }
}

TEST(prmGridsInput, TheContextMenuOffersTheEditCommands) {
    struct TItem {
        std::string Caption, Parent;
        Integer ShortCut;
        TNotifyEvent OnClick;
    };
    std::vector<TItem> items;
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The menu holder is shared, so its handler is kept here and put back at the end.
    const TOnAddMenuItem saved = holder->OnAddMenuItem();
    holder->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        items.push_back({Item->Caption, Item->ParentName, Item->ShortCut, Item->OnClick});
    });
    // The destructor restores the handler on every way out, including an early return from a
    // failed ASSERT. The object is declared after items and so destroyed before it, which means
    // the handler that refers to items is gone first.
    struct TRestore {
        TMenuHolder* Holder;
        TOnAddMenuItem Saved;
        ~TRestore() { Holder->SetOnAddMenuItem(Saved); }
    } restore{holder, saved};

    auto grid = MakeViewGrid();
    Fill(*grid, {{"a"}, {"b"}});
    grid->BuildGridMenu();
    // The list is read at each call, so the same lambda serves the second menu after items has
    // been cleared.
    const auto captions = [&] {
        std::vector<std::string> made;
        for (const TItem& item : items)
            made.push_back(item.Caption);
        return made;
    };
    // The checks below pick entries by their place in this list: 1 is add, 2 is delete and 4 is
    // copy. A change in the menu's order must be carried over to them.
    EXPECT_EQ(captions(), (std::vector<std::string>{"تحرير", "اضافة", "حذف", "-", "نسخ", "نسخ الكل", "نسخ الكل كنص",
                                                    "لصق", "-", "بحث", "-", "خصائص"}));
    // Entries name their submenu by its name, "Edit", and not by the caption shown to the user.
    EXPECT_EQ(items[1].Parent, "Edit");
    EXPECT_EQ(items[1].ShortCut, 0x8000 | 45);
    EXPECT_EQ(items[4].ShortCut, 0x4000 | 'C');
    EXPECT_EQ(items.back().Parent, ""); // the properties entry is outside the submenu
    items[2].OnClick(nullptr);          // delete the cursor row
    EXPECT_EQ(Text(*grid, 0, 0), "b");

    items.clear();
    // Moving rows adds four entries and a separator, while dropping the properties takes away one
    // entry and its separator: 12 + 5 - 2 = 15.
    grid->SetAllowMoveRows(true);
    grid->SetAllowProperties(false);
    grid->BuildGridMenu();
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"تحرير", "اضافة", "حذف", "-", "رفع للمقدمة", "رفع للاعلى", "انزال للاسفل",
                                        "انزال للاخير", "-", "نسخ", "نسخ الكل", "نسخ الكل كنص", "لصق", "-", "بحث"}));
}

TEST(prmGridsInput, AHeaderMenuOpensFromItsCornerOfTheHeader) {
    // The column claims a header menu and counts how often it is asked to build one, so no menu
    // has to be shown.
    struct TMenuColumn : TprmStdColumn {
        Integer Built = 0;
        bool IsHeaderMenu() const override { return true; }

    protected:
        void DoBuildMenu() override { ++Built; }
    };
    // Header clicks are counted separately, because a press in the menu corner must still be
    // reported as a click.
    struct TClickGrid : TViewGrid {
        Integer HeaderClicks = 0;

    protected:
        void DoHeaderClick(Integer, TprmCustomColumn*, TPoint) override { ++HeaderClicks; }
    };
    tkForms::EnsureApplication();
    auto grid = rtl::New<TClickGrid>();
    grid->SetScrollBars(TprmCustomScrollControl::ssNone);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetRowHeight(20);
    // Without full width the column keeps its 150 pixels, so the point 60 pixels in, used below,
    // lies well within its header.
    grid->SetFullWidth(false);
    auto* column = TprmCustomColumn::AutoCreate<TMenuColumn>(grid.get(), "M", "M", 150, "");
    const TRect header = grid->HeaderCell(0);
    // Five pixels from the header cell's left edge is inside the menu corner; the release there
    // both builds the menu and reports the click.
    grid->MouseDown(mbLeft, {ssLeft}, header.Left + 5, 10);
    grid->MouseUp(mbLeft, {}, header.Left + 5, 10);
    EXPECT_EQ(column->Built, 1);
    EXPECT_EQ(grid->HeaderClicks, 1);
    grid->MouseDown(mbLeft, {ssLeft}, header.Left + 60, 10);
    grid->MouseUp(mbLeft, {}, header.Left + 60, 10);
    EXPECT_EQ(column->Built, 1); // outside the menu corner: only the click
    EXPECT_EQ(grid->HeaderClicks, 2);
    // The holder is shared and outlives this grid, so what the test put into it is cleared.
    prmEngines::MenuHolder()->Clear();
}
