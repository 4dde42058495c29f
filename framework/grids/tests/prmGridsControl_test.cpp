// The grid control: cursor, active row, events, row operations and colours.

#include "framework/grids/tests/prmGridsTesting.h"

#include "framework/objects/prmUtilsDesktop.h"

#include <gtest/gtest.h>

using prmGridsTesting::Fill;
using prmGridsTesting::MakeGrid;

// The grid starts with 1000 rows and three columns, so 999 and 2 are the last positions. A cursor
// index past either end is brought to the nearest valid one instead of raising or growing the
// grid: 5000 becomes 999 and -3 becomes 0.
TEST(prmGridsControl, CursorIsClampedToTheCapacity) {
    auto grid = MakeGrid();
    ASSERT_EQ(grid->Rows(), 1000);
    grid->SetCurRow(5000);
    EXPECT_EQ(grid->CurRow(), 999);
    grid->SetCurRow(-3);
    EXPECT_EQ(grid->CurRow(), 0);
    grid->SetCurCol(7);
    EXPECT_EQ(grid->CurCol(), 2);
    grid->SetCurCol(-1);
    EXPECT_EQ(grid->CurCol(), 0);
}

TEST(prmGridsControl, VetoedMoveChangesNothing) {
    auto grid = MakeGrid();
    grid->SetCurCell(2, 1, false, false);
    grid->SetCurCell(4, 2, true, false); // a selection from (2, 1)
    const TprmGridCoordinate start = grid->Selected()->Start, stop = grid->Selected()->Stop;
    int events = 0;
    grid->OnRowChanged = [&](TprmCustomGrid*, Integer, Integer) { ++events; };
    grid->OnColChanged = [&](TprmCustomGrid*, Integer, Integer) { ++events; };
    grid->OnMoveToCell = [&](TprmCustomGrid*, Integer, Integer, TprmGridCell*) { ++events; };
    // Set only after the two moves above, which have to succeed to give the cursor and the
    // selection that the veto must preserve.
    grid->OnCurrentChange = [](TprmCustomGrid*, Integer, Integer, Integer, Integer, bool& Accept) { Accept = false; };
    // The setup moves may have left entries here, so the log is emptied to show only what the
    // refused move does.
    grid->Calls.clear();
    // The veto has to come before any state changes. The refused move asks for another row,
    // another column and no selection, so a partial move would show in at least one of the checks
    // below.
    grid->SetCurCell(9, 0, false, false);
    EXPECT_EQ(grid->CurRow(), 4);
    EXPECT_EQ(grid->CurCol(), 2);
    EXPECT_EQ(grid->Selected()->Start, start);
    EXPECT_EQ(grid->Selected()->Stop, stop);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(grid->Calls.empty());
}

TEST(prmGridsControl, DrawColumnRefusesARowChange) {
    auto grid = MakeGrid(2);
    // MakeGrid(2) fills indexes 0 and 1, so the draw column gets index 2.
    TprmCustomColumn::AutoCreate<TprmDrawColumn>(grid.get(), "Drawn", "Drawn", 80, "");
    grid->SetCurCell(3, 1, false, false);
    // The move is refused as a whole: the cursor stays at (3, 1) and does not go to row 4 in the
    // old column.
    grid->SetCurCell(4, 2, false, false); // another row onto the draw column
    EXPECT_EQ(grid->CurRow(), 3);
    EXPECT_EQ(grid->CurCol(), 1);
    grid->SetCurCell(3, 2, false, false); // along the row it is accepted
    EXPECT_EQ(grid->CurCol(), 2);
}

// One move raises the row event, then the column event, then the cell event, and a handler can
// count on that order. The exact comparison at the end also proves that repeating the same
// position adds nothing.
TEST(prmGridsControl, EventsComeInOrder) {
    auto grid = MakeGrid();
    std::vector<std::string> events;
    grid->OnRowChanged = [&](TprmCustomGrid*, Integer O, Integer N) {
        events.push_back("row " + std::to_string(O) + ">" + std::to_string(N));
    };
    grid->OnColChanged = [&](TprmCustomGrid*, Integer O, Integer N) {
        events.push_back("col " + std::to_string(O) + ">" + std::to_string(N));
    };
    // This event passes the column before the row, the reverse of SetCurCell, so the move to row
    // 2, column 1 is logged as "cell 1,2".
    grid->OnMoveToCell = [&](TprmCustomGrid*, Integer C, Integer R, TprmGridCell*) {
        events.push_back("cell " + std::to_string(C) + "," + std::to_string(R));
    };
    grid->SetCurCell(2, 1, false, false);
    grid->SetCurCell(2, 1, false, false); // no move, no event
    EXPECT_EQ(events, (std::vector<std::string>{"row 0>2", "col 0>1", "cell 1,2"}));
}

TEST(prmGridsControl, SetActiveRowGrowsTheCapacity) {
    auto grid = MakeGrid();
    // Index 1000 is one past the last row. Unlike SetCurRow, which clamps, activation makes the
    // row, so both the capacity and the used row count become 1001.
    grid->SetActiveRow(1000);
    EXPECT_EQ(grid->Rows(), 1001);
    EXPECT_EQ(grid->RowCount(), 1001);
    ASSERT_NE(grid->ActiveGridRow(), nullptr);
    EXPECT_EQ(grid->ActiveGridRow()->Count(), 3);
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(grid->GetColumn(i)->ActiveCell(), grid->Columns()->GetCells(1000, i));
    // -1 means no active row: every column drops its active cell, and reading a column then gives
    // an empty text instead of failing.
    grid->SetActiveRow(-1);
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(grid->GetColumn(i)->ActiveCell(), nullptr);
    EXPECT_EQ(grid->GetColumn(0)->AsString(), "");
}

// Activating a row gives every column one cell of it: a row made just now
// gets them in column order, a row that had some keeps those (the one of a
// later column too) and gets the missing ones, none twice.
TEST(prmGridsControl, ActivatingARowMakesEachColumnsCellOnce) {
    auto grid = MakeGrid(4);
    // Making the cell of column 2 first leaves row 3 with a gap before and after it, so the
    // activation has to insert cells on both sides of an existing one.
    TprmGridCell* kept = grid->Columns()->GetForceCells(3, 2); // a later column's cell first
    kept->SetAsString("kept");
    struct TCase {
        Integer Row;
        const char* Why;
    };
    // The order matters: row 5 must first be activated while it does not exist, and again once it
    // has all its cells, with another row active in between.
    for (const TCase& k : {TCase{5, "a row made by the activation"}, TCase{3, "a row with a later column's cell"},
                           TCase{5, "a row activated again"}}) {
        SCOPED_TRACE(k.Why);
        grid->SetActiveRow(k.Row);
        const TprmRow* row = grid->Columns()->GetRows(k.Row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Count(), 4);
        Integer col = 0;
        for (const TprmGridCell* cell = row->First(); cell != nullptr; cell = cell->Next(), ++col) {
            // Stops the walk if the row's chain is longer than the number of columns, as it would
            // be with a cell made twice.
            ASSERT_LT(col, 4);
            EXPECT_EQ(cell->Row(), k.Row);
        }
        for (Integer i = 0; i < 4; ++i) {
            TprmGridCell* cell = grid->GetColumn(i)->ActiveCell();
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell, grid->Columns()->GetCells(k.Row, i));
            EXPECT_EQ(cell->CellCol(), grid->GetColumn(i));
        }
    }
    // Compares pointers, not texts: the activation must keep the same cell object, since other
    // code may still hold it.
    EXPECT_EQ(grid->Columns()->GetCells(3, 2), kept);
    EXPECT_EQ(grid->GetColumn(2)->GetText(3), "kept");
}

// A column answers the columns (and grid) that list it now: after a move to
// another grid, out of every list, and in a list of another kind.
TEST(prmGridsControl, AColumnFollowsTheListItIsIn) {
    auto first = MakeGrid(2);
    auto second = MakeGrid(1);
    TprmCustomColumn* column = first->GetColumn(1);
    EXPECT_EQ(column->Columns(), first->Columns());
    EXPECT_EQ(column->Grid(), first.get());
    // SetItems moves the column: it leaves the old list as it enters the new one, so the first
    // grid's count falls from 2 to 1.
    column->SetItems(second->Columns());
    EXPECT_EQ(column->Columns(), second->Columns());
    EXPECT_EQ(column->Grid(), second.get());
    EXPECT_EQ(first->Columns()->Count(), 1);
    column->SetItems(nullptr);
    EXPECT_EQ(column->Columns(), nullptr);
    EXPECT_EQ(column->Grid(), nullptr);
    // A plain item list has no grid behind it. The column is listed there, yet both Columns() and
    // Grid() must answer nullptr and not treat the list as grid columns.
    TWrapItems plain;
    column->SetItems(&plain);
    EXPECT_EQ(column->Columns(), nullptr);
    EXPECT_EQ(column->Grid(), nullptr);
    column->SetItems(first->Columns());
    EXPECT_EQ(column->Grid(), first.get());
    // A column listed in another grid goes with the grid whose columns made it.
    TprmCustomColumn* made = second->GetColumn(0);
    made->SetItems(first->Columns());
    EXPECT_EQ(made->Grid(), first.get());
    EXPECT_EQ(first->Columns()->Count(), 3);
    // The destroyed grid takes its own column out of the list it was moved to, so the count goes
    // from 3 to 2. From here on the pointer made must not be used.
    second.reset();
    EXPECT_EQ(first->Columns()->Count(), 2);
    EXPECT_EQ(column->Grid(), first.get());
}

TEST(prmGridsControl, ColumnsReadTheCursorRowUntilTheNextActivation) {
    auto grid = MakeGrid();
    Fill(*grid, {{"r0"}, {"r1"}, {"r2"}});
    grid->Columns()->GetForceCells(7, 0)->SetAsString("r7"); // one cell only
    grid->SetActiveRow(2);
    grid->SetCurRow(2);
    // The cursor moves without an activation, so ActiveRow stays 2 while the columns already read
    // row 7.
    grid->SetCurRow(7);
    EXPECT_EQ(grid->GetColumn(0)->AsString(), "r7");
    EXPECT_EQ(grid->ActiveRow(), 2);
    EXPECT_EQ(grid->GetColumn(1)->ActiveCell(), nullptr); // never written there, not made
    EXPECT_EQ(grid->Columns()->GetCells(7, 1), nullptr);
}

TEST(prmGridsControl, AnUpdateLeavesTheGridUnmodified) {
    auto grid = MakeGrid();
    int modified = 0;
    grid->OnModified = [&](TprmCustomGrid*) { ++modified; };
    // Puts the cursor far below the rows about to be filled. With two used rows it has to end on
    // index 1, the last of them.
    grid->SetCurRow(900);
    Fill(*grid, {{"a", "b"}, {"c", "d"}});
    EXPECT_FALSE(grid->Modified());
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(grid->ActiveRow(), 0);
    EXPECT_EQ(grid->CurRow(), 1); // brought back inside the used rows
    // Writing through a column goes to the active row and, unlike the fill, counts as a change:
    // the flag is set and the event comes once.
    grid->GetColumn(0)->SetAsString("changed");
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(modified, 1);
}

TEST(prmGridsControl, ModifiedIsRestoredWhenItsEventFails) {
    auto grid = MakeGrid();
    grid->OnModified = [](TprmCustomGrid*) { throw Exception("refused"); };
    // The exception reaches the caller, and the flag goes back to false, so a handler can refuse
    // the change by raising.
    EXPECT_THROW(grid->SetModified(true), Exception);
    EXPECT_FALSE(grid->Modified());
}

TEST(prmGridsControl, CellChangedNeverReenters) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a", "b"}});
    int calls = 0;
    // The write to column 1 happens while the event for column 0 is still running. It is stored
    // but raises no second event, so the count stays at 1; without the guard the handler would be
    // called again for its own write.
    grid->OnCellChanged = [&](TprmCustomGrid*, TprmCustomColumn* Column, TprmGridCell*) {
        ++calls;
        if (Column == grid->GetColumn(0)) grid->GetColumn(1)->SetAsString("written by the handler");
    };
    grid->GetColumn(0)->SetAsString("x");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(grid->GetColumn(1)->AsString(), "written by the handler");
    // The guard is released also when a handler raises.
    grid->OnCellChanged = [&](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) {
        ++calls;
        throw Exception("handler failed");
    };
    EXPECT_THROW(grid->GetColumn(0)->SetAsString("y"), Exception);
    // If the first exception left the guard set, this write would skip the handler and not throw.
    // The total of 3 is one call from the first handler and two from this one.
    EXPECT_THROW(grid->GetColumn(0)->SetAsString("z"), Exception);
    EXPECT_EQ(calls, 3);
}

TEST(prmGridsControl, RowColours) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a"}, {"b"}, {"c"}});
    // The colours alternate by row number counted from one, so index 0 takes the odd colour and
    // index 1 the even one.
    EXPECT_EQ(grid->GetRowColor(0), grid->OddColor());
    EXPECT_EQ(grid->GetRowColor(1), grid->EvenColor());
    EXPECT_EQ(grid->GetRowColor(2), grid->OddColor());
    // The banding needs only the index, so it also works where no row object exists: 500 is an
    // even index and gets the odd colour, like 0 and 2.
    EXPECT_EQ(grid->GetRowColor(500), grid->OddColor()); // no row object
    // A colour set on the row itself wins over the banding.
    grid->Columns()->GetRows(2)->SetColor(clRed);
    EXPECT_EQ(grid->GetRowColor(2), clRed);
    // The handler gets the colour by reference and may replace it; rows it leaves alone keep the
    // colour already chosen.
    grid->OnGetRowColor = [](TprmCustomGrid*, Integer Row, TColor& Color) {
        if (Row == 1) Color = clBlue;
    };
    EXPECT_EQ(grid->GetRowColor(1), clBlue);
    EXPECT_EQ(grid->GetRowFontColor(0), clNone);
    EXPECT_EQ(grid->GetCellColor(0, 0), grid->OddColor());
}

TEST(prmGridsControl, LockedAndSolidRows) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a"}, {"b"}, {"c"}});
    grid->Columns()->GetRows(1)->SetLocked(true);
    // A refused delete returns false and must not mark the grid as modified.
    EXPECT_FALSE(grid->DeleteRow(1));
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_FALSE(grid->Modified());
    // Its cells are not cleared, but code still writes them.
    grid->DeleteCell(1, 0);
    EXPECT_EQ(grid->Columns()->GetCells(1, 0)->GetAsString(), "b");
    grid->SetActiveRow(1);
    grid->GetColumn(0)->SetAsString("by code");
    EXPECT_EQ(grid->Columns()->GetCells(1, 0)->GetAsString(), "by code");
    // The force flag overrides the lock: the same call that failed above now removes the row.
    grid->SetCanForceDeleteRow(true);
    EXPECT_TRUE(grid->DeleteRow(1));
    EXPECT_EQ(grid->RowCount(), 2);

    auto solid = MakeGrid();
    // In a solid grid the capacity equals the used rows, so filling two rows leaves Rows() at 2
    // instead of 1000. Inserting does nothing, and deleting needs the force flag.
    solid->SetSolid(true);
    Fill(*solid, {{"a"}, {"b"}});
    EXPECT_EQ(solid->Rows(), 2);
    solid->InsertRow(0);
    EXPECT_EQ(solid->RowCount(), 2);
    EXPECT_FALSE(solid->Modified());
    EXPECT_FALSE(solid->DeleteRow(0));
    solid->SetCanForceDeleteRow(true);
    EXPECT_TRUE(solid->DeleteRow(0));
    // The capacity shrinks with the deleted row, and "b" moves up to index 0.
    EXPECT_EQ(solid->Rows(), 1);
    EXPECT_EQ(solid->Columns()->GetCells(0, 0)->GetAsString(), "b");
}

TEST(prmGridsControl, ReadOnlyGridInsertsNothing) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a"}, {"b"}});
    grid->SetReadOnly(true);
    grid->InsertRow(0);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_FALSE(grid->Modified());
    // The column's own flag was not set here; it reports the grid's.
    EXPECT_TRUE(grid->GetColumn(0)->ReadOnly());
}

TEST(prmGridsControl, RemoveEmptyLines) {
    auto grid = MakeGrid();
    Fill(*grid, {{""}, {"full"}, {""}});
    ASSERT_EQ(grid->RowCount(), 3);
    grid->RemoveEmptyLines();
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Columns()->GetCells(0, 0)->GetAsString(), "full");

    // The walk stops at the first empty row that cannot go.
    auto locked = MakeGrid();
    // The walk goes from the top. Row 0 is removed, the locked row moves up to index 0 and ends
    // the walk, so the empty last row stays too: 4 - 1 = 3 rows.
    Fill(*locked, {{""}, {""}, {"full"}, {""}});
    locked->Columns()->GetRows(1)->SetLocked(true);
    locked->RemoveEmptyLines();
    EXPECT_EQ(locked->RowCount(), 3);
    EXPECT_TRUE(locked->Columns()->GetRows(0)->Locked());
}

TEST(prmGridsControl, RowOperationsReachTheGrid) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a"}, {"b"}, {"c"}});
    std::vector<std::string> swaps;
    grid->OnRowsSwap = [&](TprmCustomGrid*, Integer A, Integer B) {
        swaps.push_back(std::to_string(A) + "," + std::to_string(B));
    };
    // The swap is asked of the column list, not of the grid, yet the grid must raise its event and
    // become modified.
    grid->Columns()->SwapRows(0, 2);
    EXPECT_EQ(swaps, std::vector<std::string>{"0,2"});
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->Columns()->GetCells(0, 0)->GetAsString(), "c");
    grid->Calls.clear();
    Integer deleted = -1;
    grid->OnDeleteRow = [&](TprmCustomGrid*, Integer Row) { deleted = Row; };
    EXPECT_TRUE(grid->DeleteRow(1));
    EXPECT_EQ(deleted, 1);
    // The index is the same on both sides, but another row now stands at it, so the change is
    // still reported.
    EXPECT_EQ(grid->Calls, std::vector<std::string>{"RowChanged 1>1"});
    // A full grid grows by one row when a row is inserted.
    grid->SetRows(2);
    grid->InsertRow(0);
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST(prmGridsControl, DeletedActiveRowLeavesNoCellBehind) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a"}, {"b"}, {"c"}});
    grid->SetActiveRow(1);
    ASSERT_TRUE(grid->DeleteRow(1));
    EXPECT_EQ(grid->GetColumn(0)->ActiveCell(), nullptr);
    EXPECT_EQ(grid->GetColumn(0)->AsString(), "");
    // Row "c" has moved up to index 1, the position that was active. The columns must not adopt
    // it, so this write finds no active cell and is dropped.
    grid->GetColumn(0)->SetAsString("ignored");
    EXPECT_EQ(grid->Columns()->GetCells(1, 0)->GetAsString(), "c");
}

TEST(prmGridsControl, SizesScaleAndFollowTheFont) {
    auto grid = MakeGrid();
    EXPECT_EQ(grid->RowHeight(), 24);
    // Sizes are multiplied by 3/2: the row height goes from 24 to 36.
    grid->ChangeScale(3, 2, false);
    EXPECT_EQ(grid->RowHeight(), 36);
    EXPECT_EQ(grid->IndicatorWidth(), 60);
    EXPECT_GE(grid->DoGetCaptionHeight(), 36);
    grid->Font().SetHeight(-20);
    grid->SetAutoRowHeight(true);
    // The automatic height replaces the scaled 36: the font's height plus two points converted to
    // pixels.
    EXPECT_EQ(grid->RowHeight(), grid->FontHeight() + prmUtils::PointsToPixels(2));
    EXPECT_GT(grid->RowHeight(), 20);
}

TEST(prmGridsControl, CurTagAndActivation) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a"}, {"b"}, {"c"}});
    // Too large for 32 bits, so a tag cut short anywhere on the way would no longer match.
    const Int64 id = 9000000000LL;
    grid->SetActiveRow(2);
    grid->Columns()->SetActiveTag(id);
    grid->Columns()->SetActiveNumber(4);
    grid->SetCurTag(id);
    EXPECT_EQ(grid->CurRow(), 2);
    EXPECT_EQ(grid->CurTag(), id);
    // Rows 0 and 1 carry no tag, yet 0 does not match them: the cursor stays where it is.
    grid->SetCurTag(0);
    EXPECT_EQ(grid->CurRow(), 2);
    grid->SetActiveRow(7); // no row object there yet: made by the activation
    grid->Columns()->SetActiveTag(5);
    EXPECT_EQ(grid->Columns()->GetRowsTag(7), 5);
    grid->Clear();
    grid->SetActiveRow(0);
    grid->Reset();
    grid->Columns()->SetActiveTag(5); // the active position holds no row: ignored
    EXPECT_EQ(grid->Columns()->ActiveTag(), 0);
    Fill(*grid, {{"a"}, {""}});
    // A row whose cells are all empty is refused, though it exists.
    EXPECT_FALSE(grid->ActivateRow(1));
    EXPECT_TRUE(grid->ActivateRow(0));
    EXPECT_FALSE(grid->ActivateRowNumber(4));
    EXPECT_TRUE(grid->ActivateRowNumber(0));
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak check is told so (one definition for the whole test program).
extern "C" const char* __lsan_default_suppressions() {
    // The leak sanitizer's runtime finds this function by its unmangled name, so both the name and
    // extern "C" must stay. Leaks whose stack does not pass through the named library are still
    // reported.
    return "leak:libfontconfig.so\n";
}
