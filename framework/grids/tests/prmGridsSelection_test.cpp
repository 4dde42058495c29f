// Selection, copy and paste, find and the separated export.

#include "framework/grids/tests/prmGridsTesting.h"

#include "framework/objects/prmUtilsDesktop.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using prmGridsTesting::Fill;
using prmGridsTesting::MakeGrid;
using prmGridsTesting::TTestGrid;

namespace {

// Drives grids through their public calls and checks the resulting cells, cursor, selection and
// clipboard. The paste tests first place plain text or the grid's own object text on the desktop
// clipboard, then paste at the current cell, and PastedRows tells which rows were taken. The
// clipboard is shared state, so what an earlier step leaves there counts until it is emptied or
// replaced. Object text is built and read back through TGridCellItems, which ties each text to a
// row and a column name or title.
osDesktop::IDesktop& Desktop() {
    return osDesktop::Desktop();
}

// A cell that does not exist reads as an empty string, so an expected "" holds for a missing cell
// and for an empty one alike.
std::string Cell(TprmCustomGrid& Grid, Integer Row, Integer Col) {
    const TprmGridCell* cell = Grid.Columns()->GetCells(Row, Col);
    return cell == nullptr ? std::string() : cell->GetAsString();
}

// The arguments of one CreateCell call, apart from the data value, which ObjectText passes as 0.
struct TItemSpec {
    Integer Row;
    std::string ColName;
    std::string Text;
    std::string ColTitle;
};

TItemSpec Item(Integer Row, const std::string& ColName, const std::string& Text, const std::string& ColTitle = {}) {
    return {Row, ColName, Text, ColTitle};
}

// The grid's object text of the items, as a copy would place it.
std::string ObjectText(TTestGrid& Grid, const std::vector<TItemSpec>& Items) {
    // The list is bound to the grid but only yields its text here; no cell of the grid is written.
    auto items = rtl::New<TGridCellItems>(&Grid);
    for (const TItemSpec& item : Items)
        items->CreateCell(item.Row, item.Text, 0, item.ColName, item.ColTitle);
    return items->VQLString();
}

void PutText(const std::string& Text) {
    // Emptied first so that plain text is the only format a following paste can choose.
    Desktop().EmptyClipboard();
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, Text);
}

void PutObjectText(const std::string& Text) {
    // With no plain text beside it, a grid that refuses object text has nothing to fall back on.
    Desktop().EmptyClipboard();
    prmUtils::SetClipboardText(prmGrids::CF_VQL_GRID(), Text);
}

} // namespace

TEST(prmGridsSelection, SetRangeNormalises) {
    TprmGridRange range;
    // The arguments are two rows, then two columns: the smaller of 5 and 2 and of 4 and 1 give
    // Start {2, 1}, the larger ones Stop {5, 4}.
    range.SetRange(5, 2, 4, 1);
    EXPECT_EQ(range.Start, (TprmGridCoordinate{2, 1}));
    EXPECT_EQ(range.Stop, (TprmGridCoordinate{5, 4}));
}

TEST(prmGridsSelection, ExtendingMovesOnlyTheFarCorner) {
    auto grid = MakeGrid();
    // The third argument extends the selection. False here starts a new one at (2, 0), which stays
    // Start through the two extending moves that follow.
    grid->SetCurCell(2, 0, false, false);
    grid->SetCurCell(3, 0, true, false);
    grid->SetCurCell(4, 1, true, false);
    EXPECT_EQ(grid->Selected()->Start, (TprmGridCoordinate{2, 0}));
    EXPECT_EQ(grid->Selected()->Stop, (TprmGridCoordinate{4, 1}));
    EXPECT_EQ(grid->Selected()->Kind(), gskCells);
    EXPECT_TRUE(grid->IsSelected(3, 1));
    EXPECT_FALSE(grid->IsSelected(3, 2));
    grid->SetCurCell(4, 2, true, true); // a column-changing move with Ctrl
    // Kind is what tells rows from cells here, as (3, 2) also lies within columns 0 to 2 of a cell
    // block.
    EXPECT_EQ(grid->Selected()->Kind(), gskRows);
    EXPECT_TRUE(grid->IsSelected(3, 2));
    // Hiding alone turns the answer of IsSelected to false, with no cursor move in between.
    grid->SetHideSelect(true);
    EXPECT_FALSE(grid->IsSelected(3, 2));
    // A move that does not extend gives up the row selection: Start falls back to the default
    // coordinate and Kind to cells.
    grid->SetCurCell(0, 0, false, false);
    EXPECT_EQ(grid->Selected()->Start, TprmGridCoordinate{});
    EXPECT_EQ(grid->Selected()->Kind(), gskCells);
}

TEST(prmGridsSelection, AnEmptyCellCopiesNothing) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a", "", "c"}});
    // Text already on the clipboard shows that copying an empty cell clears it instead of leaving
    // the old content.
    PutText("left over");
    grid->SetCurCell(0, 1, false, false);
    // The first argument asks for object text beside the plain text, the second for all used rows
    // instead of the selection.
    grid->CopyToClipbord(true, false);
    EXPECT_EQ(Desktop().ClipboardText(), "");
    EXPECT_FALSE(Desktop().HasClipboardFormat(prmGrids::CF_VQL_GRID()));
    // A grid without used rows copies nothing either.
    auto empty = MakeGrid();
    empty->CopyToClipbord(false, false);
    EXPECT_EQ(Desktop().ClipboardText(), "");
}

TEST(prmGridsSelection, ABlockCopiesAsTextAndObjectText) {
    auto grid = MakeGrid();
    Fill(*grid, {{"a0", "a1", "a2"}, {"b0", "", "b2"}, {"c0", "c1", "c2"}, {"d0", "d1", "d2"}});
    grid->SetCurCell(1, 0, false, false);
    grid->SetCurCell(2, 2, true, false);
    grid->CopyToClipbord(true, false);
    // Tabs part the columns and CRLF the rows, with none after the last row. The empty cell (1, 1)
    // keeps its place, hence two tabs in a row.
    EXPECT_EQ(Desktop().ClipboardText(), "b0\t\tb2\r\nc0\tc1\tc2");
    ASSERT_TRUE(Desktop().HasClipboardFormat(prmGrids::CF_VQL_GRID()));
    const std::string objectText = prmUtils::GetClipboardText(prmGrids::CF_VQL_GRID());
    // rfind with position 0 can match only at the very start, so this is a prefix check. The first
    // item carries no title entry, as its title is empty.
    EXPECT_EQ(objectText.rfind("TGridCellItems {\n  Objects = {\n    TGridCellItem {\n      Row = 1;\n"
                               "      ColName = 'Code';\n      Text = 'b0';\n      Data = 0;\n    }\n",
                               0),
              0u)
        << objectText;
    auto items = rtl::New<TGridCellItems>(grid.get());
    items->SetVQLString(objectText);
    // Two rows of three columns, less the empty cell (1, 1). The count is asserted because the
    // loop below indexes a list of five.
    ASSERT_EQ(items->Count(), 5); // one per non-empty cell
    const std::vector<std::pair<Integer, std::string>> expected = {
        {1, "Code"}, {1, "Amount"}, {2, "Code"}, {2, "Name"}, {2, "Amount"}};
    for (Integer i = 0; i < items->Count(); ++i) {
        SCOPED_TRACE(i);
        // Items keep the row numbers of the grid, 1 and 2, not offsets within the copied block.
        EXPECT_EQ(items->Item(i)->Row(), expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(items->Item(i)->ColName(), expected[static_cast<size_t>(i)].second);
        EXPECT_EQ(items->Item(i)->ColTitle(), "");
    }
    EXPECT_EQ(items->Item(4)->Text(), "c2");
    EXPECT_TRUE(items->GridValid());

    // Copy as text only leaves the object text out; copy all takes every used row.
    grid->CopyToClipbord(false, true);
    EXPECT_EQ(Desktop().ClipboardText(), "a0\ta1\ta2\r\nb0\t\tb2\r\nc0\tc1\tc2\r\nd0\td1\td2");
    EXPECT_FALSE(Desktop().HasClipboardFormat(prmGrids::CF_VQL_GRID()));
}

TEST(prmGridsSelection, PastedTextLinesOverwriteFromTheCursor) {
    auto grid = MakeGrid(4);
    Fill(*grid, {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5", "", "kept", "x"}});
    // Line ends are mixed on purpose: CRLF after the first line, a bare LF after the second.
    // Pasted at column 2 of four, the third field would need column 4, so "beyond" is dropped.
    PutText("a\tb\tbeyond\r\n\tc\n\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\tlast");
    grid->SetCurCell(5, 2, false, false);
    grid->PasteFromClipbord();
    // Rows 6 and 7 lie past the filled ones, yet the paste reaches them.
    EXPECT_EQ(grid->PastedRows, (std::vector<Integer>{5, 6, 7}));
    EXPECT_EQ(Cell(*grid, 5, 2), "a");
    EXPECT_EQ(Cell(*grid, 5, 3), "b");
    EXPECT_EQ(Cell(*grid, 6, 2), ""); // an empty field leaves the cell
    EXPECT_EQ(Cell(*grid, 6, 3), "c");
    EXPECT_EQ(Cell(*grid, 7, 2), "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    EXPECT_EQ(Cell(*grid, 7, 3), "last");
    EXPECT_EQ(Cell(*grid, 5, 0), "5");
    EXPECT_TRUE(grid->Modified());
}

TEST(prmGridsSelection, TextsWithSeparatorsSurviveCopyAndPaste) {
    auto grid = MakeGrid(2);
    const std::string lines = "first line\r\nsecond";
    const std::string tabbed = "a\tb";
    const std::string quoted = "\"quoted\" text";
    Fill(*grid, {{lines, tabbed}, {quoted, "5;6"}});
    grid->CopyToClipbord(false, true);
    // Fields holding a line break or a tab are quoted, and quotes inside a text are doubled. A
    // semicolon is no separator here, so 5;6 stays bare, unlike in the CSV export.
    EXPECT_EQ(Desktop().ClipboardText(), "\"first line\r\nsecond\"\t\"a\tb\"\r\n\"\"\"quoted\"\" text\"\t5;6");
    auto other = MakeGrid(2);
    // The cursor of the new grid was never moved, so the paste starts at its first cell.
    other->PasteFromClipbord();
    EXPECT_EQ(Cell(*other, 0, 0), lines);
    EXPECT_EQ(Cell(*other, 0, 1), tabbed);
    EXPECT_EQ(Cell(*other, 1, 0), quoted);
    EXPECT_EQ(Cell(*other, 1, 1), "5;6");
}

TEST(prmGridsSelection, ObjectTextRowsAreInsertedAtTheCursor) {
    auto grid = MakeGrid();
    Fill(*grid, {{"x0", "n0"}, {"x1", "n1"}, {"x2", "n2"}});
    // Rows 10 and 11 only group the items: they land in rows 1 and 2, counted from the cursor.
    // "Nowhere" matches no column and is dropped, while the item without a name finds its column
    // by title, regardless of case.
    PutObjectText(ObjectText(*grid, {Item(10, "Code", "p0"), Item(10, "Name", "q0"), Item(11, "Code", "p1"),
                                     Item(11, "Nowhere", "lost"), Item(11, "", "by title", "NAME")}));
    grid->SetCurCell(1, 0, false, false);
    grid->PasteFromClipbord();
    // Three rows plus two inserted; x1 moves from row 1 to row 3 and nothing is overwritten.
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->PastedRows, (std::vector<Integer>{1, 2}));
    EXPECT_EQ(Cell(*grid, 0, 0), "x0");
    EXPECT_EQ(Cell(*grid, 1, 0), "p0");
    EXPECT_EQ(Cell(*grid, 1, 1), "q0");
    EXPECT_EQ(Cell(*grid, 2, 0), "p1");
    EXPECT_EQ(Cell(*grid, 2, 1), "by title");
    EXPECT_EQ(Cell(*grid, 3, 0), "x1");
    EXPECT_EQ(Cell(*grid, 4, 0), "x2");
}

TEST(prmGridsSelection, ObjectTextReadsEveryChildAsACellItem) {
    auto grid = MakeGrid();
    auto items = rtl::New<TGridCellItems>(grid.get());
    // The child's class name differs from TGridCellItem, yet it is read as one, with its fields
    // intact.
    items->SetVQLString("TGridCellItems {\n  Objects = {\n    TReportCellCopy {\n      Row = 3;\n"
                        "      ColName = 'Name';\n      Text = '\xD9\x86\xD9\x82\xD8\xAF';\n      Data = 5000;\n"
                        "    }\n  }\n}\n");
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->Item(0)->ClassName(), "TGridCellItem");
    EXPECT_EQ(items->Item(0)->Row(), 3);
    EXPECT_EQ(items->Item(0)->Text(), "\xD9\x86\xD9\x82\xD8\xAF");
    EXPECT_EQ(items->Item(0)->Data(), 5000);
    EXPECT_TRUE(items->GridValid());
    // GridValid follows the current column names: one name the grid does not have is enough to
    // make it false.
    items->Item(0)->SetColName("Elsewhere");
    EXPECT_FALSE(items->GridValid());
}

TEST(prmGridsSelection, OneItemGoesIntoTheCursorCellUnlessReadOnly) {
    auto grid = MakeGrid();
    Fill(*grid, {{"x0", "n0"}, {"x1", "n1"}});
    // A single item fills the current cell instead of inserting a row, so the row count stays at
    // 2.
    PutObjectText(ObjectText(*grid, {Item(0, "Code", "from code")}));
    grid->SetCurCell(1, 1, false, false);
    grid->PasteFromClipbord();
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Cell(*grid, 1, 1), "from code"); // whatever column it came from
    EXPECT_EQ(Cell(*grid, 1, 0), "x1");
    EXPECT_EQ(grid->PastedRows, std::vector<Integer>{1});

    // The cursor still stands on (1, 1), so the next paste aims at the column just made read-only.
    grid->GetColumn(1)->SetReadOnly(true);
    PutObjectText(ObjectText(*grid, {Item(0, "Code", "again")}));
    grid->PasteFromClipbord();
    EXPECT_EQ(Cell(*grid, 1, 1), "from code");

    // A read-only grid pastes nothing at all.
    grid->SetReadOnly(true);
    // Drops the row recorded by the earlier paste, so that the empty check speaks for the last
    // paste only.
    grid->PastedRows.clear();
    PutText("text");
    grid->PasteFromClipbord();
    EXPECT_TRUE(grid->PastedRows.empty());
}

TEST(prmGridsSelection, ASolidGridTakesTextOnly) {
    auto grid = MakeGrid();
    grid->SetSolid(true);
    Fill(*grid, {{"x0"}, {"x1"}});
    // Two items, since a single one would take the path into the current cell and not the row
    // insertion a solid grid refuses.
    PutObjectText(ObjectText(*grid, {Item(0, "Code", "a"), Item(1, "Code", "b")}));
    grid->PasteFromClipbord();
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Cell(*grid, 0, 0), "x0");
    EXPECT_TRUE(grid->PastedRows.empty());
    PutText("t0\nt1");
    grid->SetCurCell(0, 0, false, false);
    grid->PasteFromClipbord();
    EXPECT_EQ(Cell(*grid, 0, 0), "t0");
    EXPECT_EQ(Cell(*grid, 1, 0), "t1");
}

TEST(prmGridsSelection, WriteToGridAppendsAfterTheUsedRows) {
    auto grid = MakeGrid();
    Fill(*grid, {{"x0"}});
    auto items = rtl::New<TGridCellItems>(grid.get());
    items->CreateCell(4, "a", 0, "Code", "");
    items->CreateCell(4, "b", 0, "Name", "");
    items->CreateCell(6, "c", 0, "Code", "");
    std::vector<Integer> rows;
    items->WriteToGrid(&rows);
    // Item rows are shifted by the one used row: 4 becomes 5 and 6 becomes 7, keeping the gap
    // between them. Row 5 is listed once although two items went there.
    EXPECT_EQ(rows, (std::vector<Integer>{5, 7}));
    EXPECT_EQ(Cell(*grid, 5, 0), "a");
    EXPECT_EQ(Cell(*grid, 5, 1), "b");
    EXPECT_EQ(Cell(*grid, 7, 0), "c");
}

TEST(prmGridsSelection, FindWalksAndWraps) {
    auto grid = MakeGrid();
    std::vector<std::vector<std::string>> rows(10, {"row", "plain", "text"});
    rows[3] = {"row", "a needle here", "text"};
    rows[8] = {"row", "needle", "needle too"};
    Fill(*grid, rows);
    // Setting the text already searches, so the cursor lands on the first match without
    // DoFindNext. Part of a cell's text is enough to match.
    grid->SetFindText("needle");
    EXPECT_EQ(grid->CurRow(), 3);
    EXPECT_EQ(grid->CurCol(), 1);
    grid->DoFindNext();
    EXPECT_EQ(grid->CurRow(), 8);
    EXPECT_EQ(grid->CurCol(), 1);
    grid->DoFindNext(); // the next match in the same row
    EXPECT_EQ(grid->CurRow(), 8);
    EXPECT_EQ(grid->CurCol(), 2);
    grid->DoFindNext(); // wraps to the top
    EXPECT_EQ(grid->CurRow(), 3);
    EXPECT_EQ(grid->CurCol(), 1);
    grid->SetFindText("Needle"); // case counts: no match, the cursor stays
    EXPECT_EQ(grid->CurRow(), 3);
}

TEST(prmGridsSelection, ExportCSVWritesEveryColumnAsUtf16) {
    // The exported bytes are decoded with iconv, so without that tool the content could not be
    // compared.
    if (!kvtest::HaveTool("iconv")) GTEST_SKIP() << "iconv is not installed";
    auto grid = MakeGrid(4);
    grid->GetColumn(0)->SetTitle("\xD8\xA7\xD9\x84\xD8\xB1\xD9\x85\xD8\xB2"); // "the code"
    const std::string arabic = "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 \xE2\x80\x93 Cash";
    Fill(*grid, {{"101", arabic, "hidden but written", "secret"}, {"102", "a;b", "2 lines\nhere", ""}});
    // Hiding a column does not keep it out of the export, whereas a password column is written
    // masked.
    grid->GetColumn(2)->SetHidden(true);
    grid->GetColumn(3)->SetIsPassword(true);
    kvtest::TempDir dir;
    const std::string file = dir.File("grid.csv");
    grid->ExportCSV(file);

    // Binary mode keeps the CR and LF bytes as written, which the size and byte-order checks rely
    // on.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE(bytes.substr(0, 2), std::string("\xFF\xFE")); // no byte-order mark
    // UTF-16 is made of two-byte units, so an odd size would mean a broken one.
    EXPECT_EQ(bytes.size() % 2, 0u);
    // Each field, the last included, ends in a semicolon, and each row in a lone CR. Texts with a
    // semicolon or a line break are quoted, and the empty password cell of row 102 stays empty
    // instead of masked.
    const std::string expected = "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x85\xD8\xB2;Name;Amount;Note;\r"
                                 "101;" +
                                 arabic +
                                 ";hidden but written;******;\r"
                                 "102;\"a;b\";\"2 lines\nhere\";;\r";
    EXPECT_EQ(kvtest::RunTool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8", file}), expected);

    // A file that cannot be made raises and writes nothing.
    EXPECT_THROW(grid->ExportCSV(dir.File("missing/grid.csv")), Exception);
}
