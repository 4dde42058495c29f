/*
 * Checks the grid of item buttons: where buttons are placed, how pages and keys move through them,
 * what a press does, and how the ready-made buttons and lists behave. Most tests fill the control
 * with small stand-alone items that count their clicks, in a list that records the names it is
 * told about. Placement is read from a locator and not from a picture, so those checks work on a
 * form that is not shown. The control reaches items through their interfaces and passes on the
 * object each one answers, which handlers turn back into a name.
 */
#include "modules/pos/tillcore/posStuffs.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkSound.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The object an item hands out as its identity. Handlers receive it as a plain TObject and cast it
// back to read the name.
class TItemObject : public TObject {
public:
    explicit TItemObject(std::string AName) : Name(std::move(AName)) {}
    std::string Name;
};

// An item button: a face in its colour with its caption.
class TTestStuff : public IposStuff {
public:
    // Object is built from the member Caption, because ACaption has already been moved from. This
    // works as long as Caption is declared before Object, since members are set up in the order of
    // their declaration.
    TTestStuff(std::string ACaption, Integer ADrawSize, bool ABreaker = false)
        : Caption(std::move(ACaption)), DrawSize(ADrawSize), Breaker(ABreaker), Object(Caption) {}
    std::string Caption;
    Integer DrawSize;
    bool Breaker;
    TItemObject Object;
    int Clicks = 0;
    TObject* GetObject() override { return &Object; }
    void SetStuffs(TposStuffs*) override {}
    void Click() override { ++Clicks; }
    Integer GetDrawSize() override { return DrawSize; }
    bool Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) override {
        posThemes::Theme().PaintButton(vCanvas, Caption, shpNone, vRect, clDefault, vColor, clDefault, -1,
                                       vStates + TposDrawStates{pdsBorder});
        return true;
    }
    std::string DisplayText() override { return Caption; }
    // Worked out on each call, so a test can change Breaker after the list has been given to the
    // control.
    TStuffAttributes GetAttributes() override { return Breaker ? TStuffAttributes{saBreaker} : TStuffAttributes{}; }
};

class TTestStuffList : public IposStuffList {
public:
    std::vector<std::shared_ptr<TTestStuff>> Stuffs;
    std::vector<std::string> Clicked;
    // at throws on an index out of range. A negative index becomes a huge size_t and is refused as
    // well.
    IposStuffPtr GetItems(Integer Index) override { return Stuffs.at(size_t(Index)); }
    Integer GetCount() override { return Integer(Stuffs.size()); }
    bool FreeIt() override { return true; }
    Integer GetDrawSize() override { return 100; }
    void Clear() override { Stuffs.clear(); }
    // The cast is unchecked and holds because the items in this list are TTestStuff, whose object
    // is a TItemObject.
    void ItemClick(TObject* Sender) override { Clicked.push_back(static_cast<TItemObject*>(Sender)->Name); }
    void ItemStates(TObject*, TposDrawStates&) override {}
};

// A form with an item grid whose inner area is 302 x 110 (three rows of 36).
struct TItemGrid {
    TposForm Form;
    TposStuffs Stuffs;
    // The list is shared with the control and kept here too, so that tests can read the clicks and
    // change the items.
    std::shared_ptr<TTestStuffList> List = std::make_shared<TTestStuffList>();
    TItemGrid(int Count, bool RightToLeft = false) {
        Form.SetBounds(0, 0, 340, 160);
        Form.SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        Stuffs.SetParent(&Form);
        Stuffs.SetBounds(4, 4, 306, 114);
        const char* names[] = {"خبز", "حليب", "جبن", "زيت", "عسل", "تمر", "قهوة", "شاي", "أرز", "سكر", "ملح", "ماء"};
        // The modulo makes the names start over after twelve items.
        for (int i = 0; i < Count; ++i)
            List->Stuffs.push_back(std::make_shared<TTestStuff>(names[i % 12], 100));
        Stuffs.SetItems(List);
    }
    // Starts at the current top index, so the first rectangle belongs to the first button in view,
    // which is item 0 on the first page alone. A new locator each time picks up changes to columns
    // and breakers.
    std::vector<TRect> Placed() {
        TposStuffLocator locator(&Stuffs);
        locator.CreateList(Stuffs.TopIndex(), false, Stuffs.GetInnerRect());
        std::vector<TRect> rects;
        for (Integer i = 0; i < locator.Count(); ++i)
            rects.push_back(locator.Items(i)->Rect);
        return rects;
    }
};

} // namespace

TEST(posStuffs, ColumnsRowsAndBreakers) {
    tkForms::EnsureApplication();
    TItemGrid grid(12);
    ASSERT_EQ(grid.Stuffs.GetInnerRect().Width(), 302);
    // Three buttons of 100 and two gaps of 1 fill the 302 pixels exactly. In height three rows of
    // 36 take 108 of the 110, so nine of the twelve items are placed.
    grid.Stuffs.SetColumns(3);
    std::vector<TRect> placed = grid.Placed();
    ASSERT_EQ(placed.size(), 9u) << "three rows of three";
    for (const TRect& r : placed)
        EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(placed[1].Left, placed[0].Right + 1) << "one pixel between buttons";
    EXPECT_EQ(placed[3].Top, placed[0].Bottom + 1) << "the second row starts a pixel lower";
    // The gap is taken out of the row: the second one starts at 1 and ends at 36 below the first,
    // which leaves it 35 high.
    EXPECT_EQ(placed[3].Bottom, placed[0].Bottom + 36) << "but ends a full row below";

    grid.Stuffs.SetColumns(0);
    // Three buttons of 100 would still fit side by side, so the move to a new row comes from the
    // breaker alone.
    grid.List->Stuffs[1]->Breaker = true;
    placed = grid.Placed();
    EXPECT_EQ(placed[0].Top, placed[0].Top);
    EXPECT_GT(placed[1].Top, placed[0].Top) << "a breaker starts a row though there was room";
    EXPECT_EQ(placed[1].Left, grid.Stuffs.GetInnerRect().Left);
    EXPECT_EQ(placed[2].Top, placed[1].Top) << "the next one follows on that row";
}

TEST(posStuffs, PagesAndKeys) {
    tkForms::EnsureApplication();
    TItemGrid grid(12);
    grid.Stuffs.SetColumns(3);
    // A page holds nine buttons, so the second starts at item 9 and holds the last three. Turning
    // forward selects the first button of the new page.
    grid.Stuffs.NextPage();
    EXPECT_EQ(grid.Stuffs.TopIndex(), 9);
    EXPECT_EQ(grid.Stuffs.ItemIndex(), 9);
    grid.Stuffs.NextPage();
    EXPECT_EQ(grid.Stuffs.TopIndex(), 9) << "NextPage on the last page changes nothing";
    EXPECT_EQ(grid.Stuffs.ItemIndex(), 9);
    // Turning back selects the last button of the page, item 8, so that stepping backwards goes on
    // from where it was.
    grid.Stuffs.PriorPage();
    EXPECT_EQ(grid.Stuffs.TopIndex(), 0);
    EXPECT_EQ(grid.Stuffs.ItemIndex(), 8) << "the last button of the first page";
    // Left steps forward here, from 8 to 9, although the form runs left to right.
    Word left = tkKeys::VkLeft;
    EXPECT_TRUE(grid.Stuffs.KeyDown(left, {}));
    EXPECT_EQ(grid.Stuffs.TopIndex(), 9) << "Left on the page's last button turns the page";
    EXPECT_EQ(grid.Stuffs.ItemIndex(), 9);
    // Enter clicks the current button: the item counts the click, and the list is told of it with
    // the item's object.
    Word enter = tkKeys::VkReturn;
    EXPECT_TRUE(grid.Stuffs.KeyDown(enter, {}));
    EXPECT_EQ(grid.List->Stuffs[9]->Clicks, 1);
    EXPECT_EQ(grid.List->Clicked, (std::vector<std::string>{"سكر"}));

    TItemGrid small(2);
    small.Stuffs.LastPage();
    EXPECT_EQ(small.Stuffs.TopIndex(), 0);
    EXPECT_EQ(small.Stuffs.ItemIndex(), 0) << "a list of one page: top 0, button 0";
}

TEST(posStuffs, TouchesClickThePressedButtonAndReadOnlyNothing) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    // The file is there to be found and holds no playable sound; the recording backend takes the
    // place of real output. The temporary stream is closed at the end of the statement, so the
    // file is written before it is needed.
    std::ofstream(dir.File("CLICK.wav")) << "RIFF";
    const std::string folder = posThemes::Themes().SoundDirectory();
    posThemes::Themes().SetSoundDirectory(dir.Path().string());
    // The backend is owned by the unique_ptr given to SetBackend; this pointer is for looking at
    // it and is valid until the previous backend is put back.
    auto* recorder = new TRecordingSoundBackend;
    auto previous = tkSound::SetBackend(std::unique_ptr<TSoundBackend>(recorder));

    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TItemGrid grid(5, rtl);
        std::vector<std::string> events;
        grid.Stuffs.OnStuffClick = [&events](TObject* Sender) {
            events.push_back(static_cast<TItemObject*>(Sender)->Name);
        };
        const TRect first = grid.Placed()[0];
        if (rtl)
            EXPECT_EQ(first.Right, grid.Stuffs.GetInnerRect().Right) << "the first button at the right edge";
        else
            EXPECT_EQ(first.Left, grid.Stuffs.GetInnerRect().Left);
        // Pressed on the first, dragged off and released elsewhere: still a click of the first.
        grid.Stuffs.MouseDown(mbLeft, {}, first.Left + 5, first.Top + 5);
        grid.Stuffs.MouseMove({ssLeft}, first.Left + 5, first.Bottom + 20);
        grid.Stuffs.MouseUp(mbLeft, {}, first.Left + 5, first.Bottom + 20);
        EXPECT_EQ(grid.List->Stuffs[0]->Clicks, 1);
        EXPECT_EQ(grid.Stuffs.ItemIndex(), 0);
        EXPECT_EQ(events, (std::vector<std::string>{"خبز"}));
        recorder->Finish();

        grid.Stuffs.SetReadOnly(true);
        // The click above left item 0 selected. It is cleared so that a selection made by the next
        // press would show.
        grid.Stuffs.SetItemIndex(-1);
        // The recorder serves both rounds of the loop, so the count is compared with its value
        // just before the press and not with 0.
        const size_t sounds = recorder->Started().size();
        grid.Stuffs.MouseDown(mbLeft, {}, first.Left + 5, first.Top + 5);
        grid.Stuffs.MouseUp(mbLeft, {}, first.Left + 5, first.Top + 5);
        EXPECT_EQ(grid.List->Stuffs[0]->Clicks, 1) << "read only clicks nothing";
        EXPECT_EQ(grid.Stuffs.ItemIndex(), -1) << "and selects nothing";
        EXPECT_EQ(recorder->Started().size(), sounds) << "and plays nothing";
    }
    // Sound backend and folder are shared by the whole process and must be put back for later
    // tests. The checks above use EXPECT, which lets the test run on to here; a failed ASSERT
    // would return first. The recorder is gone after this line.
    tkSound::SetBackend(std::move(previous));
    posThemes::Themes().SetSoundDirectory(folder);
}

TEST(posStuffs, TheItemButtonsPicturedInBothDirections) {
    tkForms::EnsureApplication();
    for (bool rtl : {false, true}) {
        TItemGrid grid(12, rtl);
        grid.Stuffs.SetColumns(3);
        grid.Stuffs.SetAutoActive(true);
        // Item 4 is the middle of the three by three page, so it sits in the same place in both
        // directions.
        grid.Stuffs.SetItemIndex(4);
        grid.Form.Show();
        const QImage picture = postest::Grab(grid.Stuffs);
        postest::Keep(picture, rtl ? "touch-stuffs-rtl.png" : "touch-stuffs-ltr.png");
        kvtest::ExpectNotBlank(picture);
        grid.Form.Hide();
    }
}

TEST(posStuffs, TheReadyMadeButtonsAndLists) {
    tkForms::EnsureApplication();
    TItemGrid grid(0);
    TposStuffItems items(&grid.Stuffs, false, true);
    // release gives up the holder's ownership as the button passes to the list; pay remains a
    // plain pointer to it.
    auto* pay = static_cast<TposButtonStuff*>(items.Add(rtl::New<TposButtonStuff>().release()));
    pay->SetCaption("دفع");
    int runs = 0;
    pay->OnClick = [&runs](TposButtonStuff* Sender) {
        ++runs;
        // Without the guard this call would start the handler again without end; with it runs
        // stays at 1.
        Sender->Click(); // a click during its own click is ignored
    };
    // Reports itself disabled and counts its action, so that a click shows whether the event and
    // the action are both held back.
    class TDisabledStuff : public TposButtonStuff {
    public:
        int Done = 0;
        bool IsEnabled() override { return false; }
        void DoClick() override { ++Done; }
    };
    auto* off = static_cast<TDisabledStuff*>(items.Add(rtl::New<TDisabledStuff>().release()));
    off->SetCaption("مغلق");
    int offRuns = 0;
    off->OnClick = [&offRuns](TposButtonStuff*) { ++offRuns; };
    // The list is a local object, so it is lent through a pointer that does not delete it.
    grid.Stuffs.SetItems(posStuffs::Borrow<IposStuffList>(items));
    grid.Stuffs.SetItemIndex(0);
    grid.Stuffs.ClickItem();
    EXPECT_EQ(runs, 1) << "the action runs once";
    grid.Stuffs.SetItemIndex(1);
    grid.Stuffs.ClickItem();
    EXPECT_EQ(offRuns, 0) << "a disabled button runs neither its event";
    EXPECT_EQ(off->Done, 0) << "nor its action";

    // The disabled one paints in the theme's disabled text colour.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas has its own block so that it has finished with the image before the pixels
        // are read.
        TCanvas canvas(&image);
        off->Paint(canvas, {0, 0, 120, 40}, clDefault, {});
    }
    const TColor disabled = posThemes::Theme().DisbabledTextColor();
    // Smoothed edges of letters mix with the background, so a single pixel of the exact colour is
    // enough and ends both loops.
    bool found = false;
    for (int y = 0; y < 40 && !found; ++y)
        for (int x = 0; x < 120 && !found; ++x)
            found = postest::Pixel(image, x, y) == disabled;
    EXPECT_TRUE(found) << "its caption in the disabled text colour";

    // The list is declared after the grid and is destroyed before it, so it is taken out here
    // while both exist.
    grid.Stuffs.SetItems(nullptr);
    EXPECT_EQ(items.GetCount(), 2) << "a list the control only borrowed stays alive";

    TposOwnedStuff owned;
    EXPECT_EQ(owned.GetDrawSize(), 100);
    EXPECT_EQ(owned.DisplayText(), "");
    EXPECT_EQ(owned.GetObject(), &owned) << "without an inner button it is its own object";
    // Once it has an inner button, it passes on that button's text and object. The button already
    // belongs to the list, so it is again only lent.
    owned.SetStuff(posStuffs::Borrow<IposStuff>(*pay));
    EXPECT_EQ(owned.DisplayText(), "دفع");
    EXPECT_EQ(owned.GetObject(), pay);
}
