/*
 * Drives the combo box and the list edit through their public calls and synthetic keys, then
 * checks selection, text, events and painting. Tests build their own control on the stack, usually
 * load it through Fill, and compare what the control reports after each step. Picks go through one
 * process-wide handler, which TPickStandIn replaces for the length of a scope, so no real dialog
 * opens. The two controls count differently: a combo box is addressed by zero-based index or by
 * tag, a list edit by an id that is the one-based position. The caret test needs a real X server
 * and is therefore started a second time through Xvfb, while the image test grabs the control and
 * reads its pixels.
 */
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/controls/tests/prmCtrlsWindowSystem.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace prmCtrlsTest;

// Stands in for the pick dialog: records what it was asked and answers
// the position it was told to (or cancels with -1).
class TPickStandIn {
public:
    // The handler captures this, so the object has to stay at one address for as long as it is
    // installed. SetHandler hands back the handler it replaced, which is kept for the destructor.
    explicit TPickStandIn(Integer Answer) : FAnswer(Answer) {
        FBefore = prmPickListItem::SetHandler([this](TprmListItems& Items, const std::string& Filter, Integer& Index) {
            Filters.push_back(Filter);
            Counts.push_back(Items.Count());
            Index = FAnswer;
            // The return value tells the caller whether the pick was confirmed. With -1 the index
            // is still written, but the result is false.
            return FAnswer >= 0;
        });
    }
    ~TPickStandIn() { prmPickListItem::SetHandler(std::move(FBefore)); }
    // A copy would restore the old handler twice and leave the installed lambda pointing at the
    // other object.
    TPickStandIn(const TPickStandIn&) = delete;
    TPickStandIn& operator=(const TPickStandIn&) = delete;

    // One entry is added per call of the handler, so the length of these vectors also proves how
    // often the dialog was asked for.
    std::vector<std::string> Filters;
    std::vector<Integer> Counts;

private:
    Integer FAnswer;
    prmPickListItem::THandler FBefore;
};

class PrmCtrlsCombo : public ::testing::Test {
protected:
    // Qt widgets cannot be created before the application object exists, so this has to run ahead
    // of the first control.
    void SetUp() override { tkForms::EnsureApplication(); }

    // Names are the text with a leading n, and tags count up from 10. For Apple, Banana, Cherry
    // the tags are 10, 11 and 12, which keeps a tag distinguishable from an index or a position.
    static void Fill(TprmListItems& Items, const std::vector<std::string>& Texts) {
        Int64 tag = 10;
        for (const auto& text : Texts)
            Items.Add(text, "n" + text, tag++);
    }
};

// An index past the end lands on the last item and anything below -1 becomes -1, which means no
// selection and an empty text.
TEST_F(PrmCtrlsCombo, ItemIndexIsClampedToTheItems) {
    struct TCase {
        Integer Start;
        Integer Requested;
        Integer Index;
        const char* Text;
    };
    // The start differs from the expected index in all the rows, so a request that was simply
    // ignored would fail. In the first row 99 is cut to 2, the last of three items.
    const TCase cases[] = {
        {-1, 99, 2, "Cherry"}, {1, -5, -1, ""}, {-1, 0, 0, "Apple"}, {0, 3, 2, "Cherry"}, {2, -1, -1, ""},
    };
    for (const auto& c : cases) {
        // The trace names the requested index in a failure, since the rows share the same
        // expectations.
        SCOPED_TRACE(c.Requested);
        TprmComboBox combo;
        Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
        combo.SetItemIndex(c.Start);
        combo.SetItemIndex(c.Requested);
        EXPECT_EQ(combo.ItemIndex(), c.Index);
        EXPECT_EQ(combo.Text(), c.Text);
    }
}

// ChangeItemIndex returns whether it acted. An unforced call for the current index does nothing,
// while a forced one writes the item's text again and clicks.
TEST_F(PrmCtrlsCombo, TheSameIndexIsSilentAndAForcedOneRewritesAndClicks) {
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    std::vector<Integer> clicks;
    combo.OnClick = [&] { clicks.push_back(combo.ItemIndex()); };
    EXPECT_TRUE(combo.ChangeItemIndex(1, false));
    EXPECT_FALSE(combo.ChangeItemIndex(1, false));
    // Clamped onto the current index: still nothing.
    combo.SetItemIndex(2);
    EXPECT_FALSE(combo.ChangeItemIndex(7, false));
    // Makes the text differ from the selected item without moving the index, so the forced call
    // has something visible to restore.
    combo.SetText("edited");
    // The drop-down's choice of the current row is forced.
    EXPECT_TRUE(combo.ChangeItemIndex(2, true));
    EXPECT_EQ(combo.Text(), "Cherry");
    // The clicks come from ChangeItemIndex(1), SetItemIndex(2) and the forced call on 2; the two
    // refused calls add nothing.
    EXPECT_EQ(clicks, (std::vector<Integer>{1, 2, 2}));

    // Locked or read-only: the selection moves without a click.
    combo.Lock();
    combo.SetItemIndex(0);
    combo.UnLock();
    combo.SetReadOnly(true);
    combo.SetItemIndex(1);
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_EQ(combo.Text(), "Banana");
}

// Item 0 and item 2 share a text, so a search by text has to stop at index 0. Letter case is
// ignored.
TEST_F(PrmCtrlsCombo, SelectionsFindTheFirstMatchOrKeepTheSelection) {
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "تفاح أحمر", "Apple"});
    // Two to the power of 40 has only zeros in its low 32 bits. A search on a truncated tag would
    // look for 0, and SelectedTag reads 0 although the full value matched.
    combo.Items()->Items(2)->SetTag(Int64(1) << 40);
    EXPECT_TRUE(combo.SelectByText("APPLE"));
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_TRUE(combo.SelectByName("nتفاح أحمر"));
    EXPECT_EQ(combo.SelectedText(), "تفاح أحمر");
    EXPECT_FALSE(combo.SelectByTag(999));
    EXPECT_FALSE(combo.SelectByText("Pear"));
    // Both failed searches leave index 1 from the search by name in place, instead of clearing the
    // selection.
    EXPECT_EQ(combo.ItemIndex(), 1);
    // Tags are compared whole, read back as their low 32 bits.
    EXPECT_TRUE(combo.SelectByTag(Int64(1) << 40));
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.SelectedTag(), 0);
}

// Reading gives the tag of the selected item, or 0 when nothing is selected. Writing is a search:
// 12 is Cherry's tag and moves the index to 2, and an unknown tag changes nothing.
TEST_F(PrmCtrlsCombo, TagStandsForTheSelectedItemsTag) {
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    EXPECT_EQ(combo.Tag(), 0);
    EXPECT_EQ(combo.Data(), nullptr);
    combo.SetTag(12);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Tag(), 12);
    EXPECT_EQ(combo.SelectedName(), "nCherry");
    combo.SetTag(55); // nobody has it
    EXPECT_EQ(combo.ItemIndex(), 2);
}

// Typed characters go to FindStr and not to the visible text. Enter takes the first item with that
// prefix, so BA gives Banana at index 1 although Bandana fits too.
TEST_F(PrmCtrlsCombo, WithoutAllowEditTypingOnlyGathersThePrefixThatEnterCompletes) {
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "Banana", "Bandana"});
    ASSERT_FALSE(combo.AllowEdit());
    TypeText(combo, "BA");
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(combo.FindStr(), "BA");
    PressEnter(combo);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), "Banana");
    // The selection begins after the two typed characters, which splits Banana into Ba and the
    // selected nana.
    EXPECT_EQ(combo.SelStart(), 2);
    EXPECT_EQ(combo.SelText(), "nana");
    EXPECT_EQ(combo.FindStr(), "");
    // Typing on after the completion extends the prefix before the tail.
    TypeText(combo, "nd");
    // The prefix is rebuilt from the shown text in front of the selection, hence Ba in the item's
    // spelling and not the typed BA, followed by nd.
    EXPECT_EQ(combo.FindStr(), "Band");
    PressEnter(combo);
    EXPECT_EQ(combo.Text(), "Bandana");
}

// The typed letters are visible at once here. Enter replaces them with the item's spelling and
// selects what lies beyond the two typed characters.
TEST_F(PrmCtrlsCombo, WithAllowEditTheTypedTextStays) {
    TprmComboBox combo;
    combo.SetAllowEdit(true);
    Fill(*combo.Items(), {"Apple", "Banana"});
    TypeText(combo, "ap");
    EXPECT_EQ(combo.Text(), "ap");
    PressEnter(combo);
    EXPECT_EQ(combo.Text(), "Apple");
    EXPECT_EQ(combo.SelText(), "ple");
}

// A delta of 120 is one wheel notch. A negative delta moves towards the end of the list, and the
// result is false when the index could not move.
TEST_F(PrmCtrlsCombo, TheWheelStepsTheSelectionWithinTheItems) {
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    combo.SetItemIndex(1);
    EXPECT_TRUE(combo.DoMouseWheel({}, -120));
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_FALSE(combo.DoMouseWheel({}, -120)); // on the last item
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_TRUE(combo.DoMouseWheel({}, 120));
    EXPECT_TRUE(combo.DoMouseWheel({}, 120));
    EXPECT_FALSE(combo.DoMouseWheel({}, 120)); // on the first item
    EXPECT_EQ(combo.ItemIndex(), 0);
    // A disabled combo box refuses the wheel even though index 0 has room to move down.
    combo.SetEnabled(false);
    EXPECT_FALSE(combo.DoMouseWheel({}, -120));
    EXPECT_EQ(combo.ItemIndex(), 0);
}

TEST_F(PrmCtrlsCombo, F4PicksThroughTheDialogWithTheTextAsFilter) {
    TprmComboBox combo;
    combo.SetAllowEdit(true);
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    {
        TPickStandIn pick(2);
        TypeText(combo, " ch ");
        PressKey(combo, Qt::Key_F4);
        // The blanks around the typed text are cut off before it becomes the filter.
        EXPECT_EQ(pick.Filters, std::vector<std::string>{"ch"});
        EXPECT_EQ(combo.ItemIndex(), 2);
        EXPECT_EQ(combo.Text(), "Cherry");
    }
    TPickStandIn cancel(-1);
    PressKey(combo, Qt::Key_F4);
    // A cancelled pick keeps the earlier choice.
    EXPECT_EQ(combo.ItemIndex(), 2);
    // No dialog installed: a browse does nothing.
    prmPickListItem::THandler saved = prmPickListItem::SetHandler({});
    EXPECT_FALSE(combo.Browse(true));
    prmPickListItem::SetHandler(std::move(saved));
}

TEST_F(PrmCtrlsCombo, RuntimeItemsAreRebuiltAndParametersCarryTheIndex) {
    class TFruitCombo : public TprmComboBox {
    protected:
        // The combo box calls this hook to have its items supplied; the tests override it instead
        // of filling the list from outside.
        void DoCreateRuntimeItems() override {
            Items()->Add("Apple");
            Items()->Add("Banana");
        }
    } combo;
    combo.SetName("cbFruit");
    int clicks = 0;
    combo.OnClick = [&] { ++clicks; };
    combo.Loaded();
    combo.CreateRuntimeItems();
    // Two items have to remain after Loaded and the explicit call, so building again must not
    // append a second Apple and Banana.
    EXPECT_EQ(combo.Items()->Count(), 2);
    combo.SetItemIndex(1);
    auto params = prmClasses::MakeParams();
    combo.GatherParams(params);
    // The parameter is stored under the control's name and holds the zero-based index, 1 for
    // Banana.
    EXPECT_EQ(params->GetParam("cbFruit")->GetAsInteger(), 1);
    // The single click belongs to SetItemIndex; loading, building the items and gathering
    // parameters raise none.
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------- list edit

TEST_F(PrmCtrlsCombo, AUniquePrefixCompletesTheListEdit) {
    TprmListEdit edit;
    Fill(*edit.Items(), {"Apple", "Apricot", "Banana"});
    std::vector<Int64> changes;
    edit.OnDataChanged = [&] { changes.push_back(edit.Data()); };
    // Answers Apple if it is ever asked, so a needless dialog would show up in the text as well as
    // in Filters.
    TPickStandIn pick(0);
    TypeText(edit, "ba");
    PressEnter(edit);
    EXPECT_EQ(edit.Text(), "Banana");
    EXPECT_EQ(edit.SelText(), "nana");
    // The id is the position counted from 1, so Banana gives 3 and not its tag 12.
    EXPECT_EQ(edit.Data(), 3);
    EXPECT_EQ(changes, std::vector<Int64>{3});
    EXPECT_TRUE(pick.Filters.empty());
    EXPECT_FALSE(edit.IsError());
    EXPECT_EQ(edit.SelectedName(), "nBanana");
}

TEST_F(PrmCtrlsCombo, AnAmbiguousPrefixOpensThePickDialogOnce) {
    struct TCase {
        Integer Answer;
        const char* Text;
        Int64 Data;
        size_t Changes;
    };
    // With -1 the typed text stays, the id is 0 and no change is reported. With 1 the item at
    // index 1 is taken, so the id is 2 and one change is reported.
    const TCase cases[] = {{-1, "ap", 0, 0}, {1, "Apricot", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        TprmListEdit edit;
        Fill(*edit.Items(), {"Apple", "Apricot", "Banana"});
        size_t changes = 0;
        edit.OnDataChanged = [&] { ++changes; };
        TPickStandIn pick(c.Answer);
        TypeText(edit, "ap");
        PressEnter(edit);
        EXPECT_EQ(pick.Filters, std::vector<std::string>{"ap"});
        // The dialog receives the whole list together with the filter, not just the two items that
        // fit it.
        EXPECT_EQ(pick.Counts, std::vector<Integer>{3});
        EXPECT_EQ(edit.Text(), c.Text);
        // A cancelled pick leaves no guessed id behind the typed text.
        EXPECT_EQ(edit.Data(), c.Data);
        EXPECT_EQ(changes, c.Changes);
        EXPECT_EQ(edit.IsError(), c.Data == 0);
    }
}

// A text that fits no item also leads to the pick dialog, with that text as its filter. The answer
// 2 then becomes id 3.
TEST_F(PrmCtrlsCombo, AnUnmatchedTextBrowsesOnEnter) {
    TprmListEdit edit;
    Fill(*edit.Items(), {"Apple", "Apricot", "Banana"});
    TPickStandIn pick(2);
    TypeText(edit, "موز");
    PressEnter(edit);
    EXPECT_EQ(pick.Filters, std::vector<std::string>{"موز"});
    EXPECT_EQ(edit.Text(), "Banana");
    EXPECT_EQ(edit.Data(), 3);
}

TEST_F(PrmCtrlsCombo, TheListEditsIdIsThePositionOfItsItem) {
    TprmListEdit edit;
    Fill(*edit.Items(), {"Red Apple", "Green Apple", "Banana"});
    edit.SetData(2);
    EXPECT_EQ(edit.Text(), "Green Apple");
    // Id 2 maps to index 1, which shows the offset of one between ids and list indices.
    EXPECT_EQ(edit.ItemOfData(), edit.Items()->Items(1));
    EXPECT_EQ(edit.SelectedText(), "Green Apple");
    // The search ignores letter case, and the text takes on the item's own spelling.
    edit.SetSelectedText("banana");
    EXPECT_EQ(edit.Data(), 3);
    EXPECT_EQ(edit.Text(), "Banana");
    edit.SetSelectedText("Cherry");
    EXPECT_EQ(edit.Data(), -1);
    EXPECT_EQ(edit.Text(), "Banana"); // the lookup knows no item -1
    EXPECT_TRUE(edit.IsError());
    // A text that names an item is selected even with a stale id.
    EXPECT_EQ(edit.SelectedText(), "Banana");
    // An empty text counts as no choice and not as a mistake, so the error state goes away
    // although nothing is selected.
    edit.SetText("");
    EXPECT_EQ(edit.Selected(), nullptr);
    EXPECT_FALSE(edit.IsError());
}

TEST_F(PrmCtrlsCombo, ListEditRuntimeItemsAreAddedOnLoad) {
    class TDaysEdit : public TprmListEdit {
    protected:
        void DoCreateRuntimeItems() override { Items()->Add("الأحد"); }
    } edit;
    edit.Items()->Add("kept");
    edit.Loaded();
    // The item added before loading stays at index 0 and the one from the hook goes behind it.
    ASSERT_EQ(edit.Items()->Count(), 2);
    EXPECT_EQ(edit.Items()->Items(1)->Text(), "الأحد");
    EXPECT_TRUE(edit.AutoComplete());
    EXPECT_EQ(edit.ButtonStyle(), ebsArrow);
}

TEST_F(PrmCtrlsCombo, TheListDropDownServesAComboBoxWithItsOwnItems) {
    TprmListBox other;
    // The drop-down accepts a combo box as its edit control but throws on a list box, so the check
    // happens on construction.
    EXPECT_THROW(rtl::New<TprmComboList>(&other), EprmException);
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    combo.SetItemIndex(1);
    auto list = rtl::New<TprmComboList>(&combo);
    // Has to come before the checks below, because it takes over the combo box's items and current
    // index.
    list->Prepare();
    EXPECT_EQ(list->Items(), combo.Items());
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->GetDisplayText(), "Banana");
    // Unlike the grid, the list takes Home and End from the edit.
    Word key = tkKeys::VkEnd;
    list->DropperKeyDown(key, {});
    // The key is passed by reference: zero means the list has used it, while an unchanged value,
    // as with Left, leaves it to the edit.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(list->ItemIndex(), 2);
    key = tkKeys::VkLeft;
    list->DropperKeyDown(key, {});
    EXPECT_EQ(key, tkKeys::VkLeft);
    // Accepting hands the list's index to the combo box, which moves from 1 to 2 and shows Cherry.
    list->CloseUp(true);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Text(), "Cherry");
    list->Release();
    EXPECT_EQ(list->EditControl(), nullptr);
    // The list shared the combo box's items, so their link to a list box is cleared before the
    // locals are destroyed.
    combo.Items()->SetListBox(nullptr);
}

TEST_F(PrmCtrlsCombo, WithoutAllowEditNoCaretShowsAndTheEditStaysWritable) {
    TprmComboBox combo;
    Fill(*combo.Items(), {"Apple", "Banana", "Cherry"});
    ASSERT_NE(combo.LineEdit(), nullptr);
    EXPECT_FALSE(combo.CaretShown());
    EXPECT_FALSE(combo.ReadOnly());
    EXPECT_FALSE(combo.LineEdit()->isReadOnly());
    // The wheel still steps the selection, which a read-only edit refuses.
    EXPECT_TRUE(combo.DoMouseWheel({}, -120));
    // The wheel starts from no selection, -1, so one notch down gives 0.
    EXPECT_EQ(combo.ItemIndex(), 0);
    combo.SetAllowEdit(true);
    EXPECT_TRUE(combo.CaretShown());
    EXPECT_FALSE(combo.LineEdit()->isReadOnly());
    combo.SetAllowEdit(false);
    EXPECT_FALSE(combo.CaretShown());
    EXPECT_FALSE(combo.ReadOnly());
}

// The dark pixels of an empty, focused combo box (frame, arrow and caret).
Integer CaretInk(TprmComboBox& Combo) {
    QLineEdit* line = Combo.LineEdit();
    // Paints pending changes first, so the grab shows the present state.
    line->repaint();
    const QImage image = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Integer ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 0x80) ++ink;
    // The count includes the frame and the arrow, so it means something only when compared with
    // another count of the same control.
    return ink;
}

TEST_F(PrmCtrlsCombo, OnXTheCaretShowsOnlyWithAllowEdit) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by PrmCtrlsCombo.CaretUnderXvfb)";
    QApplication::setCursorFlashTime(0); // a caret that never blinks
    TprmComboBox combo;
    combo.SetBounds(40, 40, 260, 23);
    combo.SetVisible(true);
    combo.Widget()->activateWindow();
    combo.SetFocus();
    // Window activation on X is asynchronous and the caret is drawn only with the focus, so
    // measuring earlier could miss it.
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return combo.LineEdit()->hasFocus(); }));
    const Integer hidden = CaretInk(combo);
    combo.SetAllowEdit(true);
    EXPECT_GT(CaretInk(combo), hidden); // the caret's pixels
    combo.SetAllowEdit(false);
    // Exact equality shows that the caret's pixels are gone and nothing else in the edit has
    // changed.
    EXPECT_EQ(CaretInk(combo), hidden);
    EXPECT_TRUE(combo.LineEdit()->hasFocus());
}

TEST_F(PrmCtrlsCombo, CaretUnderXvfb) {
    // The string has to match the suite and name of the test above; renaming that test means
    // changing it here too.
    prmCtrlsWindowSystem::ExpectPassesUnderXvfb("PrmCtrlsCombo.OnXTheCaretShowsOnlyWithAllowEdit");
}

// A square of one colour for an image list.
QImage Square(Integer Size, QColor Colour) {
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Colour);
    return image;
}

// The selected item's image beside the text, on the label's side.
TEST_F(PrmCtrlsCombo, TheSelectedItemsImageShowsInTheFrame) {
    // Declared outside the loop because the combo boxes are given its address, and it has to
    // outlive them.
    TImageList images(16, 16);
    images.Add(Square(16, QColor(0, 0, 255)));
    images.Add(Square(16, QColor(0, 160, 0)));
    std::vector<QImage> pictures;
    // The default alignment follows the reading direction, while an explicit left or right
    // overrides it. The four rows cover both sides in both directions.
    struct TCase {
        TBiDiMode Mode;
        TprmLabelAlign Align;
        bool OnRight;
    } cases[] = {{bdLeftToRight, rlaDefault, false},
                 {bdRightToLeft, rlaDefault, true},
                 {bdLeftToRight, rlaRight, true},
                 {bdRightToLeft, rlaLeft, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Mode) + " " + std::to_string(c.Align));
        TprmComboBox combo;
        combo.SetBiDiMode(c.Mode);
        combo.SetLabelAlign(c.Align);
        combo.SetBounds(0, 0, 300, 23);
        combo.SetLabelText("\xD8\xA7\xD9\x84\xD8\xAD\xD8\xA7\xD9\x84\xD8\xA9");            // الحالة
        combo.Items()->Add("\xD9\x85\xD9\x81\xD8\xAA\xD9\x88\xD8\xAD", {}, 1, nullptr, 0); // مفتوح
        combo.Items()->Add("\xD9\x85\xD8\xBA\xD9\x84\xD9\x82", {}, 2, nullptr, 1);         // مغلق
        combo.Items()->Add("-", {}, 3, nullptr, -1);
        // Measured without images, so the later differences are the image strip alone: 16 pixels
        // on one side and 0 on the other.
        const TRect before = combo.NCInsets();
        combo.SetImages(&images);
        const TRect after = combo.NCInsets();
        EXPECT_EQ(after.Right - before.Right, c.OnRight ? 16 : 0);
        EXPECT_EQ(after.Left - before.Left, c.OnRight ? 0 : 16);
        const TRect strip = combo.ImageRect();
        EXPECT_EQ(strip.Width(), 16);
        // Half of the width of 300 decides which side the strip is on.
        EXPECT_EQ(strip.Left >= 150, c.OnRight);
        // Grabs the control afresh on each call and reads the middle of the strip, so it follows
        // the selection of that moment.
        const auto centre = [&] {
            const QImage image = combo.Grab().convertToFormat(QImage::Format_RGB32);
            return image.pixelColor((strip.Left + strip.Right) / 2, (strip.Top + strip.Bottom) / 2);
        };
        EXPECT_NE(centre(), QColor(0, 0, 255)); // nothing selected: the control's colour
        // The last argument of Items()->Add picks the image, so index 1 has to show the green
        // square and index 0 the blue one.
        combo.SetItemIndex(1);
        EXPECT_EQ(centre(), QColor(0, 160, 0));
        combo.SetItemIndex(0);
        EXPECT_EQ(centre(), QColor(0, 0, 255));
        pictures.push_back(combo.Grab());
        kvtest::ExpectLaidOut(*combo.Widget(), c.Mode == bdRightToLeft);
        EXPECT_EQ(kvtest::ShownEditText(*combo.Widget()).toStdString(), "\xD9\x85\xD9\x81\xD8\xAA\xD9\x88\xD8\xAD")
            << "the item the combo shows";
        combo.SetItemIndex(2); // an item without an image
        EXPECT_NE(centre(), QColor(0, 0, 255));
        // Taking the image list away has to give the reserved 16 pixels back.
        combo.SetImages(nullptr);
        EXPECT_EQ(combo.NCInsets().Left, before.Left);
        EXPECT_EQ(combo.NCInsets().Right, before.Right);
    }
    prmCtrlsPictures::Save("combo-images", prmCtrlsPictures::Stack(pictures));
}

} // namespace
