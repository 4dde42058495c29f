/*
 * Tests the list box from its search rules up to its painted rows. The first part drives the
 * clamping, typed search and text search as plain functions on a vector of strings, without a
 * widget. The second drives a probe list box that records beeps and index changes and reads time
 * from a settable clock, so that typing pauses need no waiting; most tests there build it through
 * MakeBox and then send keys, mouse calls or widget events. The last part uses the item list
 * alone, with no list box attached.
 */
#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvKeyboard.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace prmListSearch;

// Correct pulls an index into the list, so 10 of 3 becomes 2 and -5 becomes 0; without it -5 means
// no selection, -1. An empty list gives 0 when corrected, an index that names no row, so callers
// can't take a result of 0 as proof that a row exists.
TEST(PrmListSearch, ClampsTheRequestedSelection) {
    struct TCase {
        Integer Value, Count;
        bool Correct;
        Integer Expected;
    };
    const TCase cases[] = {
        {10, 3, true, 2}, {-5, 3, false, -1}, {-5, 3, true, 0},   {1, 3, false, 1},
        {0, 0, true, 0},  {0, 0, false, -1},  {-1, 3, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + " of " + std::to_string(c.Count));
        EXPECT_EQ(ClampItemIndex(c.Value, c.Count, c.Correct), c.Expected);
    }
}

// The expected indexes below count from 0 in this order. Several rows share a first letter in
// mixed case, so a search has to choose between candidates: a fits rows 0 and 2, b fits rows 1, 3
// and 4.
const std::vector<std::string> Fruits = {"Apple", "banana", "Apricot", "Berry", "blueberry", "أحمد"};

TEST(PrmListSearch, TypedLettersWithinHalfASecondExtendThePrefix) {
    struct TStep {
        const char* Character;
        Int64 Tick;
        Integer Expected; // -1: a miss, the selection stays
    };
    struct TCase {
        const char* Name;
        Integer Start;
        std::vector<TStep> Steps;
    };
    // A fresh prefix looks after the selected row and wraps, so b from row 1 goes to 3, then 4,
    // then 1. A growing prefix keeps the current row while it still fits: ap stays on Apple, apr
    // moves to Apricot. In the last case p comes 501 ms after a; extended to ap it would have
    // fitted row 2, so the miss proves that a new prefix began.
    const TCase cases[] = {
        {"a then p keep the first match", -1, {{"a", 1000, 0}, {"p", 1200, 0}, {"r", 1400, 2}}},
        {"b alone later moves to the next b", 1, {{"b", 1000, 3}, {"b", 2000, 4}, {"b", 3000, 1}}},
        {"wrapping to the top", 4, {{"a", 1000, 0}}},
        {"from the last row to the top", 5, {{"b", 1000, 1}}},
        {"a miss keeps the selection", 2, {{"z", 1000, -1}}},
        {"a growing miss restarts with the last letter", 0, {{"a", 1000, 2}, {"b", 1100, 3}}},
        {"Arabic, case-insensitive rules alike", 0, {{"أ", 1000, 5}}},
        {"after 500 ms a new prefix starts", 0, {{"a", 1000, 2}, {"p", 1501, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The prefix and the time of the last key live in this object, so each case needs its own;
        // the steps of one case must share it.
        TIncrementalSearch search;
        Integer selected = c.Start;
        for (const auto& step : c.Steps) {
            Integer index = 0;
            const auto result = search.KeyTyped(Fruits, step.Character, selected, step.Tick, index);
            if (step.Expected < 0) {
                EXPECT_EQ(result, TIncrementalSearch::srMiss);
            } else {
                EXPECT_EQ(result, TIncrementalSearch::srFound);
                EXPECT_EQ(index, step.Expected) << step.Character;
                // The next key searches from the row just found, as it would in a list box. A miss
                // leaves the row alone and index is not read.
                selected = index;
            }
        }
    }
}

// Passing a key on differs from a miss: nothing was searched, so the list box has no reason to
// beep. An empty list passes on even a plain letter.
TEST(PrmListSearch, ALoneSpaceAndControlCharactersAreNoSearch) {
    TIncrementalSearch search;
    Integer index = 0;
    EXPECT_EQ(search.KeyTyped(Fruits, " ", 0, 1000, index), TIncrementalSearch::srPassOn);
    EXPECT_EQ(search.KeyTyped(Fruits, "\x03", 0, 1100, index), TIncrementalSearch::srPassOn);
    EXPECT_EQ(search.KeyTyped(std::vector<std::string>{}, "a", 0, 1200, index), TIncrementalSearch::srPassOn);
}

TEST(PrmListSearch, LocateSearchesOnceMoreFromTheTop) {
    struct TCase {
        const char* Text;
        Integer ItemIndex;
        bool FromFirst;
        Integer Expected;
    };
    // The text may stand anywhere in a row. The search begins after ItemIndex, so rry from row 3
    // skips Berry itself and finds blueberry at 4, while Ap from row 2 finds nothing further down
    // and wraps to 0. FromFirst begins at row 0 and includes it.
    const TCase cases[] = {
        {"rry", 3, false, 4}, {"Ap", 2, false, 0}, {"Ap", 0, true, 0}, {"ap", -1, false, -1}, // case-sensitive
        {"an", -1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(LocateIndex(Fruits, c.Text, c.ItemIndex, c.FromFirst), c.Expected);
    }
}

} // namespace

// ---------------------------------------------------------------- the list box

namespace {

constexpr Word VkSpace = 0x20, VkPageDown = 0x22, VkEnd = 0x23, VkHome = 0x24, VkUp = 0x26, VkDown = 0x28;

// A data object that counts how often it is freed.
class TCountedData : public TObject {
public:
    explicit TCountedData(int& Freed) : FFreed(Freed) {}
    ~TCountedData() override { ++FFreed; }

private:
    // The counter belongs to the test and must outlive every object that refers to it, so tests
    // declare it before the list box or list that may free the object.
    int& FFreed;
};

// A list box that counts its beeps and runs the typed search on a test clock.
class TProbeListBox : public TprmListBox {
public:
    int Beeps = 0;
    Int64 Now = 10000;
    std::vector<std::pair<Integer, Integer>> IndexChanges;

    TProbeListBox() {
        // Now is read at each call through the captured pointer, so moving it later changes the
        // time the search sees. The handler below keeps the old and new index of every reported
        // change, in order.
        SetTickSource([this] { return Now; });
        OnIndexChanged = [this](TprmCustomListBox*, Integer Old, Integer New) { IndexChanges.emplace_back(Old, New); };
    }
    // After is the pause in milliseconds since the previous key. The clock has to move before the
    // key press, because the search compares the times as the key arrives.
    void Type(const std::string& Text, Int64 After) {
        Now += After;
        std::string text = Text;
        KeyPress(text);
    }

protected:
    void Beep() override { ++Beeps; }
};

// Lets a test tell, by dynamic_cast, whether a list built an item of the class it was given or of
// its default one.
class TMarkedItem : public TprmListItem {
public:
    std::string ClassName() const override { return "TMarkedItem"; }
};

// "Row 0" ... "Row Count-1".
std::vector<std::string> Rows(int Count) {
    std::vector<std::string> texts;
    for (int i = 0; i < Count; ++i)
        texts.push_back("Row " + std::to_string(i));
    return texts;
}

class PrmCtrlsList : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }

    // Item i gets the name n followed by i and the tag i + 1, so row 1 is n1 with tag 2. Loaded is
    // not called, so the box starts without a selection, at -1, until the test makes one.
    std::unique_ptr<TProbeListBox> MakeBox(const std::vector<std::string>& Texts) {
        auto box = rtl::New<TProbeListBox>();
        box->SetName("List");
        for (size_t i = 0; i < Texts.size(); ++i)
            box->Items()->Add(Texts[i], "n" + std::to_string(i), Int64(i) + 1);
        return box;
    }
};

TEST_F(PrmCtrlsList, ANewListBoxSelectsItsFirstItemOnceLoaded) {
    auto box = MakeBox({});
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->ItemHeight(), 23);
    EXPECT_FALSE(box->ShowHeader());
    EXPECT_EQ(box->Width(), 120);
    EXPECT_EQ(box->Height(), 200);
    EXPECT_EQ(box->Color(), clWhite);
    EXPECT_EQ(box->Items()->ListBox(), box.get());
    for (const char* text : {"one", "two", "three"})
        box->Items()->Add(text);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->Selected(), nullptr);
    // Adding items moves no selection; this call is what takes the index from -1 to 0.
    box->Loaded();
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->Text(), "one");
}

TEST_F(PrmCtrlsList, ChangeItemIndexClampsAndReportsOldAndNew) {
    struct TCase {
        Integer From, Value;
        bool Correct;
        Integer Expected;
        bool Changed;
    };
    const TCase cases[] = {
        {0, 10, true, 2, true}, {1, -5, false, -1, true}, {1, -5, true, 0, true},
        {2, 2, true, 2, false}, {2, 7, true, 2, false},   {-1, 1, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.Value));
        auto box = MakeBox({"a", "b", "c"});
        // Sets the starting row with reporting off, so that IndexChanges holds nothing but the
        // change under test.
        box->ChangeItemIndex(c.From, false, false);
        // The result tells whether the index moved after clamping, not whether the request
        // differed: from row 2 a corrected 7 becomes 2 again, so it returns false and reports
        // nothing.
        EXPECT_EQ(box->ChangeItemIndex(c.Value, c.Correct, true), c.Changed);
        EXPECT_EQ(box->ItemIndex(), c.Expected);
        if (c.Changed)
            EXPECT_EQ(box->IndexChanges, (std::vector<std::pair<Integer, Integer>>{{c.From, c.Expected}}));
        else
            EXPECT_TRUE(box->IndexChanges.empty());
    }
}

TEST_F(PrmCtrlsList, SelectingInsideAnUpdateIsSilent) {
    auto box = MakeBox({"a", "b", "c"});
    box->BeginUpdate();
    // The index changes at once but the event is dropped, not postponed: EndUpdate does not
    // deliver it. The later change to 1 still reports 2 as its old index.
    box->SetItemIndex(2);
    EXPECT_EQ(box->ItemIndex(), 2);
    box->EndUpdate();
    EXPECT_TRUE(box->IndexChanges.empty());
    box->SetItemIndex(1);
    EXPECT_EQ(box->IndexChanges, (std::vector<std::pair<Integer, Integer>>{{2, 1}}));
}

TEST_F(PrmCtrlsList, EndingAnUpdateSelectsTheFirstItemWhenNoneIs) {
    auto box = MakeBox({});
    box->BeginUpdate();
    box->Items()->Add("a");
    box->Items()->Add("b");
    EXPECT_EQ(box->ItemIndex(), -1);
    // With items present and no selection, the end of the update picks row 0, so a list filled
    // this way needs no Loaded call for its first selection.
    box->EndUpdate();
    EXPECT_EQ(box->ItemIndex(), 0);
}

TEST_F(PrmCtrlsList, ClearLeavesTheIndexButReadersFindNoSelection) {
    auto box = MakeBox({"a", "b", "c"});
    box->SetItemIndex(2);
    // Clear leaves the index at 2 while the count is 0. Code must therefore ask Selected, which
    // gives null here, and not infer a selected item from an index of 0 or more.
    box->Clear();
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->Selected(), nullptr);
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->SelectedData(), nullptr);
    EXPECT_EQ(box->SelectedTag(), 0);
    EXPECT_EQ(box->SelectedName(), "");
    // Corrected on an empty list the index is 0: still no selection.
    box->ChangeItemIndex(-3, true, true);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->Selected(), nullptr);
}

TEST_F(PrmCtrlsList, RowsGrowToTheImagesPlusFour) {
    auto box = MakeBox({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    TImageList images(32, 32);
    TRect row;
    ASSERT_TRUE(box->GetItemRect(1, row));
    EXPECT_EQ(row, (TRect{0, 23, row.Right, 46}));
    box->SetImages(&images);
    // The stored height of 23 is too small for images of 32, so the rows become 32 + 4 = 36 high.
    // Row 1 then covers 36 up to but not including 72, which is why y 71 hits row 1 and y 72 hits
    // row 2.
    EXPECT_EQ(box->ItemHeight(), 36);
    ASSERT_TRUE(box->GetItemRect(1, row));
    EXPECT_EQ(row.Top, 36);
    EXPECT_EQ(row.Bottom, 72);
    EXPECT_EQ(box->Items()->Items(1)->Height(), 36);
    EXPECT_EQ(box->YToIndex(71), 1);
    EXPECT_EQ(box->YToIndex(72), 2);
    // A stored height above the images' wins.
    box->SetItemHeight(40);
    EXPECT_EQ(box->ItemHeight(), 40);
    // The stored 40 does not depend on the images, so it stays when they are taken away.
    box->SetImages(nullptr);
    EXPECT_EQ(box->ItemHeight(), 40);
}

TEST_F(PrmCtrlsList, RowGeometryFollowsTopIndexAndTheHeader) {
    auto box = MakeBox(Rows(30));
    // Leaves room for five rows of 23 pixels and 4 pixels more. The full rows are then read from
    // VertCount, the client height divided by the row height, so the checks don't rely on the
    // width of the frame.
    box->SetBounds(0, 0, 200, 4 + 23 * 5);
    const Integer visible = box->VertCount();
    EXPECT_EQ(visible, box->ClientRect().Height() / 23);
    box->SetTopIndex(10);
    TRect row;
    EXPECT_FALSE(box->GetItemRect(9, row));
    EXPECT_EQ(row, prmGraphics::EmptyRect());
    ASSERT_TRUE(box->GetItemRect(10, row));
    EXPECT_EQ(row.Top, 0);
    // The row just after the full ones may still show in part, so the first row expected out of
    // sight is one further down.
    EXPECT_FALSE(box->GetItemRect(10 + visible + 1, row));
    EXPECT_EQ(box->YToIndex(0), 10);
    // Two rows and 5 pixels down is y 51; 51 / 23 is 2, which added to the top row 10 gives row
    // 12.
    EXPECT_EQ(box->YToIndex(23 * 2 + 5), 12);
    EXPECT_EQ(box->PosToIndex(23 * 2 + 5), 12);
    EXPECT_EQ(box->GetVHeight(3), 69);
    // The header takes the height of one row and pushes the rows down: y 10 now lies on it and
    // gives -1, and the top row begins at y 23.
    box->SetShowHeader(true);
    EXPECT_EQ(box->HeaderRect().Bottom, 23);
    EXPECT_EQ(box->YToIndex(10), -1);
    EXPECT_EQ(box->YToIndex(23), 10);
    ASSERT_TRUE(box->GetItemRect(10, row));
    EXPECT_EQ(row.Top, 23);
}

TEST_F(PrmCtrlsList, ShowItemScrollsTheSelectionIntoSight) {
    auto box = MakeBox(Rows(50));
    box->SetBounds(0, 0, 200, 4 + 23 * 5);
    const Integer visible = box->VertCount();
    box->SetItemIndex(20);
    // Scrolling down goes just far enough to make the selection the last full row; with 5 full
    // rows the top would be 16. Scrolling up, as for row 3 below, puts the selection at the top.
    EXPECT_EQ(box->TopIndex(), 20 - visible + 1);
    box->SetItemIndex(3);
    EXPECT_EQ(box->TopIndex(), 3);
    // Clearing the selection scrolls nothing.
    box->SetItemIndex(-1);
    EXPECT_EQ(box->TopIndex(), 3);
}

TEST_F(PrmCtrlsList, NavigationKeysMoveTheSelectionWithinTheList) {
    auto box = MakeBox(Rows(20));
    box->SetBounds(0, 0, 200, 4 + 23 * 5);
    const Integer page = box->VertCount();
    struct TStep {
        Word Key;
        Integer Expected;
    };
    // The box starts at -1, so the first Down reaches row 0. A page is the number of full rows,
    // and moves stop at rows 0 and 19 instead of wrapping.
    const TStep steps[] = {{VkDown, 0}, {VkDown, 1},  {VkUp, 0},   {VkUp, 0},          {VkPageDown, page},
                           {VkEnd, 19}, {VkDown, 19}, {VkHome, 0}, {VkPageDown, page}, {VkPageDown, 2 * page}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Key);
        Word key = step.Key;
        box->KeyDown(key, {});
        // A handled key comes back as 0, even where the selection could not move, as with Up on
        // row 0. So key has to be set anew before each press.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(box->ItemIndex(), step.Expected);
    }
    // A modifier leaves the keys to others.
    Word key = VkDown;
    EXPECT_FALSE(box->ProcessKey(key, TShiftState{ssShift}));
    EXPECT_EQ(key, VkDown);
}

TEST_F(PrmCtrlsList, TypedLettersSearchThroughTheItems) {
    auto box = MakeBox({"Alpha", "Beta", "About", "Abacus", "Bravo"});
    box->SetItemIndex(0);
    box->Type("a", 0);
    EXPECT_EQ(box->ItemIndex(), 2); // the next "a" after the current row
    box->Type("B", 200);            // "ab" within 500 ms: "About" keeps the row
    EXPECT_EQ(box->ItemIndex(), 2);
    box->Type("a", 200); // "aba"
    EXPECT_EQ(box->ItemIndex(), 3);
    box->Type("b", 1000); // alone later: the next b, wrapping to the top
    EXPECT_EQ(box->ItemIndex(), 4);
    box->Type("b", 1000);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Beeps, 0);
    // No row begins with z, so the search misses: the box beeps once and row 1 stays selected.
    box->Type("z", 1000);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Beeps, 1);
    // A lone space is not searched for.
    box->Type(" ", 1000);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Beeps, 1);
}

TEST_F(PrmCtrlsList, LocateSearchesAgainFromTheTop) {
    auto box = MakeBox({"north gate", "south", "east", "west gate"});
    box->SetItemIndex(3);
    // From the last row the search wraps and finds row 0. The gate search then passes over row 0,
    // where it starts, and stops at row 3; with true it begins at the top and takes row 0. A
    // failed search leaves the selection as it was.
    EXPECT_TRUE(box->Locate("north", false));
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_TRUE(box->Locate("gate", false));
    EXPECT_EQ(box->ItemIndex(), 3);
    EXPECT_TRUE(box->Locate("gate", true));
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_FALSE(box->Locate("Gate", false));
    EXPECT_EQ(box->ItemIndex(), 0);
}

TEST_F(PrmCtrlsList, CtrlCCopiesEveryTextThroughTheClipboard) {
    auto box = MakeBox({"Alpha", "بيتا", "Gamma"});
    box->SetItemIndex(1);
    // Ctrl+C takes every row and ends each with a line break, the last one too; with Shift it
    // takes the selected text alone, without a break.
    Word key = 'C';
    box->KeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Alpha\nبيتا\nGamma\n");
    key = 'C';
    box->KeyDown(key, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "بيتا");
    // Through the widget, as the user types it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(box->Widget(), &press);
    kvtest::LetGoOfModifiers(press.modifiers());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Alpha\nبيتا\nGamma\n");
    EXPECT_EQ(box->ItemIndex(), 1);
}

TEST_F(PrmCtrlsList, SpaceTogglesOnlyShownCheckBoxes) {
    auto box = MakeBox({"a", "b"});
    std::vector<TprmListItem*> checked;
    box->OnItemCheckChanged = [&](TprmCustomListBox*, TprmListItem* Item) { checked.push_back(Item); };
    box->SetItemIndex(1);
    Word key = VkSpace;
    // While no check boxes are shown, Space neither marks the item nor raises the event, although
    // a row is selected.
    box->KeyDown(key, {});
    EXPECT_FALSE(box->Items()->Items(1)->Checked());
    EXPECT_TRUE(checked.empty());
    box->SetShowCheckBoxes(true);
    key = VkSpace;
    box->KeyDown(key, {});
    EXPECT_TRUE(box->Items()->Items(1)->Checked());
    EXPECT_EQ(checked, (std::vector<TprmListItem*>{box->Items()->Items(1)}));
    // A disabled item keeps its mark.
    box->Items()->Items(1)->SetEnabled(false);
    key = VkSpace;
    box->KeyDown(key, {});
    EXPECT_TRUE(box->Items()->Items(1)->Checked());
}

TEST_F(PrmCtrlsList, DeleteSelectedKeepsTheSelectionInTheList) {
    auto box = MakeBox({"a", "b", "c"});
    box->SetItemIndex(2);
    box->IndexChanges.clear();
    // Deleting the last row moves the index from 2 to 1, deleting row 0 keeps 0 so that the next
    // row takes its place, and deleting the final item gives -1. None of these moves raises
    // OnIndexChanged, so a handler can't learn of a deletion through it.
    box->DeleteSelected();
    EXPECT_EQ(box->Count(), 2);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Text(), "b");
    box->SetItemIndex(0);
    box->DeleteSelected();
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->Text(), "b");
    box->DeleteSelected();
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(box->ItemIndex(), -1);
    box->DeleteSelected(); // empty: nothing
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->IndexChanges.size(), 1u); // only the SetItemIndex(0)
}

TEST_F(PrmCtrlsList, MovesKeepTheMovedItemSelected) {
    struct TCase {
        const char* Name;
        Integer From;
        std::function<bool(TprmCustomListBox&)> Move;
        bool Moved;
        const char* Order;
        Integer Selected;
    };
    const TCase cases[] = {
        {"up", 2, [](TprmCustomListBox& b) { return b.MoveUp(); }, true, "acbd", 1},
        {"up from the top", 0, [](TprmCustomListBox& b) { return b.MoveUp(); }, false, "abcd", 0},
        {"down", 1, [](TprmCustomListBox& b) { return b.MoveDown(); }, true, "acbd", 2},
        {"down from the bottom", 3, [](TprmCustomListBox& b) { return b.MoveDown(); }, false, "abcd", 3},
        {"first", 2,
         [](TprmCustomListBox& b) {
             // The move is judged by the order and the selection; the fixed result just lets it
             // share the table with moves that tell whether they did anything.
             b.MoveFirst();
             return true;
         },
         true, "cabd", 0},
        {"last", 1,
         [](TprmCustomListBox& b) {
             b.MoveLast();
             return true;
         },
         true, "acdb", 3},
        {"nothing selected", -1, [](TprmCustomListBox& b) { return b.MoveDown(); }, false, "abcd", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto box = MakeBox({"a", "b", "c", "d"});
        box->SetItemIndex(c.From);
        EXPECT_EQ(c.Move(*box), c.Moved);
        std::string order;
        // The one-letter texts joined in list order show the whole arrangement: c moved up from
        // row 2 gives acbd, with the index following it to 1.
        for (TprmListItem* item : *box->Items())
            order += item->Text();
        EXPECT_EQ(order, c.Order);
        EXPECT_EQ(box->ItemIndex(), c.Selected);
    }
}

TEST_F(PrmCtrlsList, CheckMarksAreSetInOneUpdateAndReadInOrder) {
    auto box = MakeBox({"a", "b", "c"});
    box->Items()->Items(2)->SetTag(5000000000LL);
    // The argument's type chooses the search: an Int64 finds by tag, here the row named n1, and a
    // string finds by name. A name that no item has changes nothing.
    box->Items()->SetChecked(Int64(2), true);
    box->Items()->SetChecked(std::string("n2"), true);
    box->Items()->SetChecked(std::string("missing"), true);
    EXPECT_EQ(box->CheckedTags(), (std::vector<Int64>{2, 5000000000LL}));
    EXPECT_EQ(box->CheckedNames(), (std::vector<std::string>{"n1", "n2"}));
    box->InverseCheckAll();
    EXPECT_EQ(box->CheckedNames(), (std::vector<std::string>{"n0"}));
    box->CheckAll();
    EXPECT_EQ(box->CheckedTags().size(), 3u);
    box->UnCheckAll();
    EXPECT_TRUE(box->CheckedTags().empty());
    // The selected tag reads its low 32 bits; the tag search takes all 64.
    box->SetSelectedTag(5000000000LL);
    EXPECT_EQ(box->ItemIndex(), 2);
    // 5000000000 less 4294967296 leaves 705032704, so this getter can't give back a tag that needs
    // more than 32 bits. A tag no item has, like -1 below, clears the selection.
    EXPECT_EQ(box->SelectedTag(), Integer(uint32_t(5000000000LL)));
    box->SetSelectedTag(-1);
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(PrmCtrlsList, OwnedDataObjectsAreFreedOnceWithTheirItems) {
    int freed = 0;
    {
        auto box = MakeBox({});
        box->SetOwnsObjects(true);
        for (int i = 0; i < 3; ++i)
            box->Items()->Add("x", "", 0, new TCountedData(freed));
        box->SetItemIndex(0);
        // With ownership on, each way an item can go frees its object: deletion of the selected
        // row, deletion by index, and the end of the list box.
        box->DeleteSelected();
        EXPECT_EQ(freed, 1);
        box->Items()->Delete(Integer(0));
        EXPECT_EQ(freed, 2);
    }
    EXPECT_EQ(freed, 3); // the last with the list box
    int kept = 0;
    // This object lives on the stack and ownership is left at its default, so neither Clear nor
    // the end of the box may delete it.
    TCountedData data(kept);
    {
        auto box = MakeBox({});
        box->Items()->Add("x", "", 0, &data);
        box->Clear();
    }
    EXPECT_EQ(kept, 0);
}

TEST_F(PrmCtrlsList, AListShownByAnotherListBoxIsLetGoEitherWay) {
    auto box = MakeBox({"own"});
    {
        TprmListItems shared;
        shared.Add("shared");
        // The box shows the outside list in place of its own without owning it. When that list
        // ends first, Items becomes null and the box's own list does not return, so callers must
        // be ready for null; Count and Selected still answer.
        box->SetItems(&shared);
        EXPECT_EQ(shared.ListBox(), box.get());
        EXPECT_EQ(box->Count(), 1);
        EXPECT_EQ(box->Items()->Items(0)->Text(), "shared");
    }
    EXPECT_EQ(box->Items(), nullptr);
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(box->Selected(), nullptr);
    TprmListItems outliving;
    outliving.Add("kept");
    box->SetItems(&outliving);
    // In the other order the list survives with its items, and both it and they must drop their
    // pointer to the box that is gone.
    box.reset();
    EXPECT_EQ(outliving.ListBox(), nullptr);
    EXPECT_FALSE(outliving.Items(0)->ListBox());
}

TEST_F(PrmCtrlsList, AnObjectHandedOverIsFreedAfterTheCurrentEvent) {
    int freed = 0;
    auto box = MakeBox({"a"});
    // The box takes ownership, but the object outlives this call and is freed when pending work
    // runs, so code still using it in the current event can finish.
    box->PostRelease(std::make_unique<TCountedData>(freed));
    EXPECT_EQ(freed, 0);
    rtl::ProcessPending(0);
    EXPECT_EQ(freed, 1);
    // Still pending when the list box goes: freed with it, once.
    box->PostRelease(std::make_unique<TCountedData>(freed));
    // The box frees what is still waiting, and the pending call that remains must then find
    // nothing left to free, or the count would reach 3.
    box.reset();
    EXPECT_EQ(freed, 2);
    rtl::ProcessPending(0);
    EXPECT_EQ(freed, 2);
}

TEST_F(PrmCtrlsList, AClickOnACheckBoxTogglesItAndSelectsTheRow) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode == bdLeftToRight ? "left to right" : "right to left");
        auto box = MakeBox({"a", "b", "c"});
        box->SetBiDiMode(mode);
        box->SetShowCheckBoxes(true);
        box->SetBounds(0, 0, 200, 120);
        const Integer width = box->ClientRect().Width();
        // The check box sits at the edge where reading starts, so the two x positions swap with
        // the direction. The y values fall 10 pixels into row 1, at 33, and into row 2, at 56.
        const Integer onCheck = mode == bdLeftToRight ? 5 : width - 5;
        const Integer onText = mode == bdLeftToRight ? width - 5 : 5;
        EXPECT_EQ(box->HitTestItem(onCheck, 23 + 10), thsCheckBox);
        EXPECT_EQ(box->HitTestItem(onText, 23 + 10), thsText);
        box->MouseDown(mbLeft, {}, onCheck, 23 + 10);
        EXPECT_TRUE(box->Items()->Items(1)->Checked());
        EXPECT_EQ(box->ItemIndex(), 1);
        // A press on the text selects the row without touching its check mark, while the press on
        // the check box above did both.
        box->MouseDown(mbLeft, {}, onText, 46 + 10);
        EXPECT_FALSE(box->Items()->Items(2)->Checked());
        EXPECT_EQ(box->ItemIndex(), 2);
        EXPECT_EQ(box->HitTestItem(10, 23 * 3 + 10), thsBlank); // below the last row
    }
}

TEST_F(PrmCtrlsList, HeldButtonAutoScrollsOnTheTimer) {
    TManualTimerClock clock; // outlives the list box
    auto box = MakeBox(Rows(40));
    box->SetClock(&clock);
    box->SetBounds(0, 0, 200, 4 + 23 * 5);
    const Integer below = box->ClientRect().Height() + 10;
    box->MouseDown(mbLeft, {}, 20, 10);
    EXPECT_EQ(box->ItemIndex(), 0);
    // Moving 10 pixels below the box with the button held starts the timer but takes no step yet.
    // Each interval then moves the selection one row, so three of them reach row 3.
    box->MouseMove(TShiftState{ssLeft}, 20, below);
    EXPECT_TRUE(clock.Running(ListScrollTimerId));
    EXPECT_EQ(box->ItemIndex(), 0);
    clock.Advance(ListScrollInterval * 3);
    EXPECT_EQ(box->ItemIndex(), 3);
    box->MouseMove(TShiftState{ssLeft}, 20, below); // running: one step at once
    EXPECT_EQ(box->ItemIndex(), 4);
    box->MouseUp(mbLeft, {}, 20, below);
    EXPECT_FALSE(clock.Running(ListScrollTimerId));
    // Without the button the row under the pointer becomes the hot one.
    box->MouseMove({}, 20, 23 + 5);
    // The y of 28 falls in the second visible row, hence one past whatever the top row is after
    // the scrolling.
    EXPECT_EQ(box->OverIndex(), box->TopIndex() + 1);
    box->DoExit();
    EXPECT_EQ(box->OverIndex(), -1);
}

TEST_F(PrmCtrlsList, TheScrollBarAndTopRowFollowTheItems) {
    auto box = MakeBox({"a", "b", "c"});
    box->SetBounds(0, 0, 200, 4 + 23 * 5);
    EXPECT_FALSE(box->ShowVScroll());
    for (int i = 0; i < 20; ++i)
        box->Items()->Add("more " + std::to_string(i));
    EXPECT_TRUE(box->ShowVScroll());
    // The 23 items are more than fit, so a top row near the end is possible. Deleting down to 6
    // has to pull it back so that no blank space is left under the last row.
    box->SetTopIndex(18);
    const Integer top = box->TopIndex();
    EXPECT_GT(top, 10);
    while (box->Count() > 6)
        box->Items()->Delete(Integer(0));
    EXPECT_LE(box->TopIndex(), 6 - box->VertCount());
    box->Clear();
    EXPECT_EQ(box->TopIndex(), 0);
    EXPECT_FALSE(box->ShowVScroll());
}

// Counts the double clicks it is given.
class TClickedItem : public TprmListItem {
public:
    // Static because the list creates the items itself and the test holds none of them; one count
    // serves all items, so the test must reset it first.
    static inline int DblClicks = 0;
    void DblClick() override { ++DblClicks; }
};

TEST_F(PrmCtrlsList, ADoubleClickOnTheSelectedRowGoesToItsItem) {
    auto box = rtl::New<TProbeListBox>();
    // Has to come before the items are added, since the class applies to items made from then on.
    box->Items()->SetItemClass(ListItemClassOf<TClickedItem>());
    for (const char* text : {"a", "b", "c"})
        box->Items()->Add(text);
    TClickedItem::DblClicks = 0;
    box->MouseDown(mbLeft, {}, 10, 23 + 5);
    box->MouseUp(mbLeft, {}, 10, 23 + 5);
    // The double click counts for an item if the row last pressed, here row 1 at y 28, is still
    // the selected one. Down then moves the selection to row 2, so the second double click reaches
    // no item.
    box->DblClick();
    EXPECT_EQ(TClickedItem::DblClicks, 1);
    // The press was on row 1; the selection moved away from it since.
    Word key = VkDown;
    box->KeyDown(key, {});
    box->DblClick();
    EXPECT_EQ(TClickedItem::DblClicks, 1);
}

TEST_F(PrmCtrlsList, LeavingTheWindowClearsTheHotRow) {
    auto box = MakeBox({"a", "b", "c"});
    box->MouseMove({}, 10, 23 * 2 + 5);
    EXPECT_EQ(box->OverIndex(), 2);
    box->MouseMove({}, 10, 23 * 5);
    EXPECT_EQ(box->OverIndex(), -1); // below the last row
    // Makes row 0 hot again, so that the leave event has something to clear.
    box->MouseMove({}, 10, 5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box->Widget(), &leave);
    EXPECT_EQ(box->OverIndex(), -1);
}

TEST_F(PrmCtrlsList, ScalingScalesTheRowHeight) {
    auto box = MakeBox({"a"});
    box->ChangeScale(3, 2, false);
    EXPECT_EQ(box->ItemHeight(), 35); // MulDiv rounds 34.5 up
}

// Right to left: check box and image at the right edge, the text against it.
TEST_F(PrmCtrlsList, RowsArePaintedInBothDirections) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto box = MakeBox(rtl ? std::vector<std::string>{"أحمد علي", "فاطمة الزهراء", "محمد", "سارة"}
                               : std::vector<std::string>{"Ahmad Ali", "Fatima Zahra", "Mohammad", "Sara"});
        TImageList images(16, 16);
        QImage swatch(16, 16, QImage::Format_ARGB32);
        // One solid colour, so a single pixel in the image's column can be compared exactly.
        swatch.fill(QColor(220, 38, 38));
        images.Add(swatch);
        box->SetBiDiMode(mode);
        box->SetImages(&images);
        box->SetShowCheckBoxes(true);
        box->SetAlwaysSelect(true);
        for (TprmListItem* item : *box->Items())
            item->SetImageIndex(0);
        box->Items()->Items(0)->SetChecked(true);
        box->SetBounds(0, 0, 240, 130);
        box->SetItemIndex(1);
        const QImage image = box->Grab();
        // Keeps a picture for each direction under its own name, to look at when a check fails.
        image.save(QString::fromStdString(::testing::TempDir() + "prmListBox_" + (rtl ? "rtl" : "ltr") + ".png"));
        kvtest::ExpectNotBlank(image, "the list box");
        kvtest::ExpectLaidOut(*box->Widget(), rtl);
        // The selected row's text, read back from the list box as its row draws it.
        kvtest::ExpectShownText(QString::fromStdString(box->Text()), "the selected row");
        EXPECT_EQ(box->Text(), rtl ? "فاطمة الزهراء" : "Fatima Zahra");

        const TRect client = box->ClientRectInWindow();
        const Integer h = box->ItemHeight();
        ASSERT_EQ(h, 23);
        // Row 0: the check box's column is the first h pixels from the start
        // edge, then the image's column.
        const int rowMid = client.Top + h / 2;
        // Each column is one row height wide, 23, so the middle of the second lies 23 + 11 = 34
        // pixels from the starting edge: the left one, or the right one for right to left.
        const int imageX = rtl ? client.Right - h - h / 2 : client.Left + h + h / 2;
        EXPECT_EQ(image.pixelColor(imageX, rowMid), QColor(220, 38, 38));
        // The text sits at the start edge just after the image: ink near it,
        // none at the far end of a short row.
        auto inkIn = [&](int x0, int x1, int y0, int y1) {
            // Counts dark pixels; the right and bottom limits are not included, so a row's range
            // does not run into the next row.
            int ink = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (image.pixelColor(x, y).lightness() < 100) ++ink;
            return ink;
        };
        // Row 2 is used because it is not selected, so no highlight can count as ink, and its text
        // is short enough to leave the far end empty.
        const int rowTop = client.Top + 2 * h, rowBottom = rowTop + h; // "Mohammad" / "محمد"
        const int textStart = rtl ? client.Right - 2 * h : client.Left + 2 * h;
        const int nearStart = rtl ? inkIn(textStart - 40, textStart, rowTop, rowBottom)
                                  : inkIn(textStart, textStart + 40, rowTop, rowBottom);
        const int farEnd = rtl ? inkIn(client.Left, client.Left + 60, rowTop, rowBottom)
                               : inkIn(client.Right - 60, client.Right, rowTop, rowBottom);
        EXPECT_GT(nearStart, 5);
        EXPECT_EQ(farEnd, 0);
        // The selected row is highlighted across its text part.
        const int selectedMid = client.Top + h + h / 2;
        const int farSelected = rtl ? client.Left + 4 : client.Right - 4;
        EXPECT_NE(image.pixelColor(farSelected, selectedMid), QColor(Qt::white));
        // Below the last row the list colour.
        EXPECT_EQ(image.pixelColor(client.Left + 50, client.Top + 4 * h + 5), QColor(Qt::white));
    }
}

// ---------------------------------------------------------------- the items

TEST(PrmListItems, AddMakesItemsOfTheItemClassOnce) {
    TprmListItems items;
    // Any object will do as data; the list serves as one here because it is a TObject itself.
    TObject* data = &items;
    TprmListItem* plain = items.Add("Plain", "p", 5000000000LL, data, 3);
    EXPECT_EQ(plain->ClassName(), "TprmListItem");
    EXPECT_EQ(plain->Tag(), 5000000000LL);
    EXPECT_EQ(plain->Data(), data);
    EXPECT_EQ(plain->ImageIndex(), 3);
    EXPECT_EQ(plain->Items(), &items);
    EXPECT_EQ(plain->ListBox(), nullptr);
    items.SetItemClass(ListItemClassOf<TMarkedItem>());
    // The item is added inside the check, which evaluates it once, so the count after it is 2. The
    // item added earlier keeps the class it was made with.
    EXPECT_NE(dynamic_cast<TMarkedItem*>(items.Add("Marked")), nullptr);
    EXPECT_EQ(items.Count(), 2);
    // Adding by class gives the new item's index, whereas adding by text gives the item itself.
    EXPECT_EQ(items.Add(ListItemClassOf<TMarkedItem>()), 2);
    EXPECT_EQ(items.Count(), 3);
    EXPECT_NE(dynamic_cast<TMarkedItem*>(items[2]), nullptr);
    TprmListItem* created = TprmListItem::Create(items, "made", 9);
    EXPECT_EQ(items.Count(), 4);
    EXPECT_EQ(items[3], created);
    EXPECT_EQ(created->Tag(), 9);
}

TEST(PrmListItems, SearchesByTextNameTagAndData) {
    TprmListItems items;
    int a = 0, b = 0;
    TCountedData first(a), second(b);
    items.Add("Apple", "fruit", 1, &first);
    items.Add("تفاح", "Fruit", -5000000000LL, &second);
    items.Add("apple", "x", 3);
    // Both row 0 and row 2 fit when case is ignored; the first one wins. The same holds for the
    // name search, where rows 0 and 1 fit.
    EXPECT_EQ(items.IndexOfText("APPLE"), 0);
    EXPECT_EQ(items.IndexOfText("تفاح"), 1);
    EXPECT_EQ(items.IndexOfName("FRUIT"), 0);
    EXPECT_EQ(items.IndexOfTag(-5000000000LL), 1);
    // Cut to 32 bits, the tag reads 3589934592. No item is found for it, so the search compares
    // all 64 bits.
    EXPECT_EQ(items.IndexOfTag(Int64(uint32_t(-5000000000LL))), -1);
    EXPECT_EQ(items.IndexOfData(&second), 1);
    EXPECT_EQ(items.IndexOfText("pear"), -1);
    EXPECT_EQ(items.ByTag(3), items[2]);
    EXPECT_EQ(items.ByData(&first), items[0]);
    EXPECT_EQ(items.ByName("none"), nullptr);
}

TEST(PrmListItems, AssignAppendsCopiesWithoutCheckMarks) {
    TprmListItems source;
    // The source item is checked, so the unchecked copy below shows that the mark is left behind
    // while text, name, tag, data and image index are taken over.
    TprmListItem::Create(source, "one", "n1", &source, 2, true, 7);
    TprmListItems target;
    target.Add("kept");
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[1]->Text(), "one");
    EXPECT_EQ(target[1]->Name(), "n1");
    EXPECT_EQ(target[1]->Tag(), 7);
    EXPECT_EQ(target[1]->Data(), &source);
    EXPECT_EQ(target[1]->ImageIndex(), 2);
    EXPECT_FALSE(target[1]->Checked());
    // The list grows while it is being read, so the copying must stop at the 2 items present at
    // the start; the result is 4.
    target.Assign(target); // itself: each item copied once
    EXPECT_EQ(target.Count(), 4);

    TStringList lines;
    int freed = 0;
    TCountedData data(freed);
    lines.Add("first");
    lines.AddObject("second", &data);
    // Gives the count after adding, 4 + 2 = 6, not an index. Each line serves as both text and
    // name, and its object becomes the item's data.
    EXPECT_EQ(target.Add(lines), 6);
    EXPECT_EQ(target[5]->Name(), "second");
    EXPECT_EQ(target[5]->Data(), &data);
}

} // namespace
