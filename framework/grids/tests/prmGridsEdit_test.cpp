// In-place editing through the standard column's light editor: opening by a
// character, Enter and a click, the keys inside the editor, leaving it, and
// the deferred release of editors closed from their own handlers.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include "testing/kvKeyboard.h"
#include "testing/kvXvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

using prmGridsViewTesting::Fill;
using prmGridsViewTesting::MakeViewGrid;
using prmGridsViewTesting::Text;
using prmGridsViewTesting::TViewGrid;
using prmGridsViewTesting::TViewSpec;

namespace {
constexpr Word VkReturn = 13;

const std::string Arabic =
    "\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82"; // حساب الصندوق

TinpEdit* EditorOf(TprmCustomGrid& Grid) {
    auto* column = dynamic_cast<TprmControlColumn*>(Grid.CurColumn());
    return column ? dynamic_cast<TinpEdit*>(column->EditControl()) : nullptr;
}

bool WaitFor(const std::function<bool()>& Condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Condition() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Condition();
}

// A key as the user types it into the editor's own widget.
void TypeInto(TEdit& Edit, int QtKey, const QString& Text = {}, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QCoreApplication::sendEvent(Edit.LineEdit(), &press);
    kvtest::LetGoOfModifiers(Modifiers);
}
} // namespace

TEST(prmGridsEdit, ADigitOpensAnEmptyEditorThatThenHoldsIt) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"123.50"}});
    std::string text = "7";
    grid->KeyPress(text);
    EXPECT_TRUE(text.empty()); // the grid took the character
    TinpEdit* edit = EditorOf(*grid);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(grid->Editing());
    EXPECT_EQ(edit->Text(), "7");
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 0);
    // Placed inside the cell: 2 pixels in at the sides, 1 at top and bottom, 1 to the left.
    const TRect cell = grid->GetCellRect(0, 0);
    EXPECT_EQ(edit->BoundsRect(), (TRect{cell.Left + 1, cell.Top + 1, cell.Right - 3, cell.Bottom - 1}));
}

TEST(prmGridsEdit, EnterSelectsTheValueAndASecondEnterAcceptsAndMoves) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"A-100", "x"}});
    Word key = VkReturn;
    EXPECT_TRUE(grid->ProcessKey(key, {}));
    TinpEdit* edit = EditorOf(*grid);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "A-100");
    EXPECT_EQ(edit->SelText(), "A-100");
    edit->SetText("B-200");
    TypeInto(*edit, Qt::Key_Return, "\r");
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(Text(*grid, 0, 0), "B-200");
    EXPECT_EQ(grid->CurCol(), 1);
    EXPECT_TRUE(grid->Modified());
}

// Enter given to the grid itself, not to its editor (the focus was on the
// grid, or a key sent to it): the cell takes what the editor holds and the
// cursor moves on, as Enter in the editor does, with Shift too.
TEST(prmGridsEdit, EnterThatReachesTheGridWhileEditingTakesTheCellAsTheEditorsEnter) {
    for (const TShiftState shift : {TShiftState{}, TShiftState{ssShift}}) {
        SCOPED_TRACE(shift.Contains(ssShift) ? "shift" : "plain");
        auto grid = MakeViewGrid();
        Fill(*grid, {{"A-100", "x"}});
        ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
        TinpEdit* edit = EditorOf(*grid);
        ASSERT_NE(edit, nullptr);
        edit->SetText("\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 7");
        Word key = VkReturn;
        EXPECT_TRUE(grid->ProcessKey(key, shift));
        EXPECT_EQ(key, 0);
        EXPECT_FALSE(grid->Editing());
        EXPECT_EQ(Text(*grid, 0, 0), "\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 7");
        EXPECT_EQ(grid->CurCol(), 1);
        EXPECT_TRUE(grid->Modified());
    }
}

TEST(prmGridsEdit, EscapeRestoresTheCell) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"keep"}});
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* edit = EditorOf(*grid);
    edit->SetText("lost");
    grid->CellRepaints.clear();
    TypeInto(*edit, Qt::Key_Escape, "\x1b");
    ASSERT_FALSE(grid->CellRepaints.empty());
    EXPECT_EQ(grid->CellRepaints.front(), std::make_pair(0, 0)); // the old value shows again
    EXPECT_FALSE(grid->Editing());
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(Text(*grid, 0, 0), "keep");
    EXPECT_EQ(grid->CurCol(), 0);
    EXPECT_FALSE(grid->Modified());
}

TEST(prmGridsEdit, UpAndDownAcceptAndMoveLeftAndRightAcceptHomeAndEndNothing) {
    struct TCase {
        TInplaceMove Move;
        bool Closes;
        Integer Row, Col;
    };
    const TCase cases[] = {
        {imovUp, true, 2, 1},      {imovDown, true, 4, 1},   {imovLeft, true, 3, 1},
        {imovRight, true, 3, 1},   {imovHome, false, 3, 1},  {imovEnd, false, 3, 1},
        {imovPageUp, false, 3, 1}, {imovAccept, true, 3, 2}, {imovExit, true, 3, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Move);
        auto grid = MakeViewGrid();
        grid->SetCurCell(3, 1, false, false);
        ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
        EditorOf(*grid)->SetText("typed");
        auto* column = static_cast<TprmStdColumn*>(grid->CurColumn());
        column->InplaceMove(c.Move);
        EXPECT_EQ(grid->Editing(), !c.Closes);
        EXPECT_EQ(Text(*grid, 3, 1), c.Closes ? "typed" : "");
        EXPECT_EQ(grid->CurRow(), c.Row);
        EXPECT_EQ(grid->CurCol(), c.Col);
    }
}

TEST(prmGridsEdit, LeavingTheEditorAcceptsWithoutTakingTheFocusBack) {
    auto grid = MakeViewGrid();
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* edit = EditorOf(*grid);
    edit->SetText("kept");
    grid->FocusTaken = 0;
    edit->DoExit(); // the focus went to another control
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(Text(*grid, 0, 0), "kept");
    EXPECT_EQ(grid->FocusTaken, 0);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    EditorOf(*grid)->SetText("next");
    static_cast<TprmStdColumn*>(grid->CurColumn())->InplaceMove(imovAccept);
    EXPECT_EQ(grid->FocusTaken, 1); // Enter gives the focus back
}

TEST(prmGridsEdit, AClickPutsTheCaretAtTheClickedCharacter) {
    struct TCase {
        bool RightToLeft;
        std::string Text;
    };
    for (const TCase& c : {TCase{false, "abcdefgh"}, TCase{true, Arabic}}) {
        SCOPED_TRACE(c.RightToLeft);
        auto grid = MakeViewGrid({.Widths = {200, 100}, .RightToLeft = c.RightToLeft});
        Fill(*grid, {{c.Text}});
        const TRect cell = grid->GetCellRect(0, 0);
        const Integer y = (cell.Top + cell.Bottom) / 2;
        const Integer length = QString::fromStdString(c.Text).size();
        // At the text's leading side the caret goes before the first
        // character; past its end, after the last.
        const Integer leading = c.RightToLeft ? cell.Right - 4 : cell.Left + 3;
        const Integer beyond = c.RightToLeft ? cell.Left + 4 : cell.Right - 4;
        grid->MouseDown(mbLeft, {ssLeft, ssDouble}, leading, y);
        TinpEdit* edit = EditorOf(*grid);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Text(), c.Text);
        EXPECT_EQ(edit->SelStart(), 0);
        EXPECT_EQ(edit->SelLength(), 0);
        grid->CloseEdit(true, gmNone);
        grid->MouseDown(mbLeft, {ssLeft, ssDouble}, beyond, y);
        EXPECT_EQ(EditorOf(*grid)->SelStart(), length);
        grid->CloseEdit(true, gmNone);
        // Walking from the leading side the caret passes every character in order.
        Integer last = 0;
        std::vector<Integer> seen;
        const Integer step = c.RightToLeft ? -2 : 2;
        for (Integer x = leading; c.RightToLeft ? x > beyond : x < beyond; x += step) {
            grid->MouseDown(mbLeft, {ssLeft, ssDouble}, x, y);
            const Integer at = EditorOf(*grid)->SelStart();
            EXPECT_GE(at, last);
            last = at;
            if (seen.empty() || seen.back() != at) seen.push_back(at);
            grid->CloseEdit(true, gmNone);
        }
        EXPECT_EQ(static_cast<Integer>(seen.size()), length + 1);
    }
}

TEST(prmGridsEdit, AnEditorClosedFromItsOwnHandlerIsParkedAndFreedLater) {
    auto grid = MakeViewGrid();
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* first = EditorOf(*grid);
    TypeInto(*first, Qt::Key_Return, "\r"); // closes it from inside its key handler
    EXPECT_EQ(grid->EditToFree(), first);
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(first->Inplacer, nullptr); // it reports nothing more
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* second = EditorOf(*grid);
    EXPECT_NE(second, first);
    TypeInto(*second, Qt::Key_Down);
    EXPECT_EQ(grid->EditToFree(), second); // the first is freed now
    EXPECT_EQ(grid->CurRow(), 1);
}

TEST(prmGridsEdit, ReadOnlyAndLockedCellsOpenNoEditor) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"a"}, {"b"}});
    grid->SetReadOnly(true);
    EXPECT_FALSE(grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(grid->CurCol(), 0); // not even a move
    grid->SetReadOnly(false);
    grid->SetCurRow(1);
    grid->SetActiveRow(1);
    grid->Columns()->SetActiveLocked(true);
    EXPECT_FALSE(grid->CheckCanEdit());
    std::string text = "x";
    grid->KeyPress(text);
    EXPECT_EQ(text, "x");
    EXPECT_FALSE(grid->Editing());
}

TEST(prmGridsEdit, ScrollingAndMovingCloseTheEditorKeepingItsValue) {
    auto grid = MakeViewGrid();
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    EditorOf(*grid)->SetText("scrolled");
    grid->SetTopIndex(3);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(Text(*grid, 0, 0), "scrolled");
    grid->SetCurCell(3, 0, false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    EditorOf(*grid)->SetText("moved");
    grid->SetCurCell(4, 0, false, false);
    EXPECT_EQ(Text(*grid, 3, 0), "moved");
}

// What only a window system shows: the focus really leaves the editor for
// another control, the value is kept, and the grid does not take the focus back.
TEST(prmGridsEdit, OnXLeavingTheGridAcceptsAndLeavesTheFocusWhereItWent) {
    tkForms::EnsureApplication();
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by prmGridsEdit.FocusUnderXvfb)";
    auto form = std::make_unique<TCustomForm>();
    form->SetBounds(40, 40, 500, 300);
    auto grid = MakeViewGrid();
    grid->Focus = false; // painting only; the real focus is the widget's
    grid->SetParent(form.get());
    auto other = std::make_unique<TEdit>();
    other->SetParent(form.get());
    other->SetBounds(10, 250, 200, 24);
    form->Show();
    form->BringToFront();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form->Widget(); }));
    grid->TprmDrawGrid::SetFocus();
    ASSERT_TRUE(WaitFor([&] { return grid->Focused(); }));
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* edit = EditorOf(*grid);
    ASSERT_TRUE(WaitFor([&] { return edit->Focused(); }));
    edit->SetText("typed");
    other->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return !grid->Editing(); }));
    EXPECT_EQ(Text(*grid, 0, 0), "typed");
    QApplication::processEvents();
    EXPECT_TRUE(other->Focused());
    EXPECT_FALSE(grid->Focused());
    grid->SetParent(nullptr);
    other->SetParent(nullptr);
}

TEST(prmGridsEdit, FocusUnderXvfb) {
    if (!kvtest::HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is missing (package xvfb)";
    int status = -1;
    const std::string output =
        kvtest::RunSelfUnderXvfb("prmGridsEdit.OnXLeavingTheGridAcceptsAndLeavesTheFocusWhereItWent", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

// Tab moves between the cells of a grid typed into, as Qt would otherwise
// move the focus out of the grid: from the grid itself, and from an editor,
// whose text the cell keeps; Shift+Tab goes back. A read-only grid leaves
// Tab to the form's focus chain.
TEST(prmGridsEdit, TabMovesBetweenCellsAndShiftTabBack) {
    auto grid = MakeViewGrid();
    Fill(*grid, {{"A-100", "x", "y"}, {"B", "C", "D"}});
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QCoreApplication::sendEvent(grid->Widget(), &tab);
    EXPECT_TRUE(tab.isAccepted());
    EXPECT_EQ(grid->CurCol(), 1);

    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* edit = EditorOf(*grid);
    ASSERT_NE(edit, nullptr);
    edit->SetText(Arabic);
    TypeInto(*edit, Qt::Key_Tab, "\t");
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(Text(*grid, 0, 1), Arabic);
    EXPECT_EQ(grid->CurCol(), 2);
    EXPECT_TRUE(grid->Modified());

    QCoreApplication::sendEvent(grid->Widget(), &tab);
    EXPECT_EQ(grid->CurRow(), 1) << "past the last cell of a row, the next row's first";
    EXPECT_EQ(grid->CurCol(), 0);

    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TinpEdit* back = EditorOf(*grid);
    ASSERT_NE(back, nullptr);
    back->SetText("7");
    TypeInto(*back, Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(Text(*grid, 1, 0), "7");
    EXPECT_EQ(grid->CurRow(), 0);
    EXPECT_EQ(grid->CurCol(), 2);

    grid->SetReadOnly(true);
    Word key = 9;
    EXPECT_FALSE(grid->ProcessKey(key, {}));
    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QCoreApplication::sendEvent(grid->Widget(), &leave);
    EXPECT_EQ(grid->CurCol(), 2) << "a read-only grid's Tab is the focus chain's";
}
