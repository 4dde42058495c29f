/*
 * Drives the sticker sheet designer by calling its mouse, key and menu handlers directly, then
 * reads back rectangles, selection, drag state and painted pixels. Each test builds its own
 * designer with a known client size and places items at fixed positions on the page. Item
 * rectangles are relative to the page while mouse points are relative to the client area, so the
 * helpers go through ItemScreenRect to get from one to the other. A drag is a press, moves that
 * shift the outline and a release that changes the items, and it must be fed in that order.
 */
#include "framework/designers/stkClassesDesigner.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItems.h"
#include "framework/designers/stkUtils.h"
#include "framework/designers/tests/stkTesting.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>

namespace {

// A sheet designer whose client area is Width x Height, without scroll bars
// in the way unless the page needs them.
std::unique_ptr<TStickersDesigner> Designer(Integer Width = 600, Integer Height = 500) {
    auto designer = rtl::New<TStickersDesigner>();
    designer->SetBounds(0, 0, Width, Height);
    // The first call shows how much the frame takes, the second adds it on top. If a width of 600
    // left 596 for the client area, 2 * 600 - 596 = 604 would bring it to 600.
    designer->SetBounds(0, 0, 2 * Width - designer->ClientWidth(), 2 * Height - designer->ClientHeight());
    return designer;
}

// The designer's item list keeps the new item, and the caller gets only a pointer. It is no longer
// usable once the item is deleted or another sheet is loaded. Adding an item does not select it.
TCustomDesignerItem* AddText(TCustomStickerDesigner& Designer, Integer Left, Integer Top, Integer Width,
                             Integer Height, const std::string& Caption = "") {
    TCustomDesignerItem* item = Designer.Items().AddItem("TTextSticker");
    item->SetLeft(Left);
    item->SetTop(Top);
    item->SetWidth(Width);
    item->SetHeight(Height);
    item->SetCaption(Caption);
    return item;
}

// A point of the item's rectangle on screen, Dx and Dy inside its top-left corner.
TPoint Inside(const TCustomStickerDesigner& Designer, const TCustomDesignerItem* Item, Integer Dx = 10,
              Integer Dy = 10) {
    // The offset of 10 lands clear of the sizing handles, which reach only a few pixels into a
    // selected item. A press there moves the item instead of sizing it.
    const TRect r = Designer.ItemScreenRect(Item);
    return {r.Left + Dx, r.Top + Dy};
}

// Press and release at the same point with no move between, so a selected item stays where it is.
void Click(TCustomStickerDesigner& Designer, TPoint At, TShiftState Shift = {}, TMouseButton Button = mbLeft) {
    Designer.MouseDown(Button, Shift, At.X, At.Y);
    Designer.MouseUp(Button, Shift, At.X, At.Y);
}

void Drag(TCustomStickerDesigner& Designer, TPoint From, TPoint To, TShiftState Shift = {}) {
    Designer.MouseDown(mbLeft, Shift, From.X, From.Y);
    TShiftState moving = Shift;
    // The left button belongs to the shift state only while the mouse moves with it held down; the
    // press and the release name the button separately.
    moving.Include(ssLeft);
    // A stop halfway makes the drag arrive in two steps, so an offset added up twice would show in
    // the final rectangle.
    Designer.MouseMove(moving, (From.X + To.X) / 2, (From.Y + To.Y) / 2);
    Designer.MouseMove(moving, To.X, To.Y);
    Designer.MouseUp(mbLeft, Shift, To.X, To.Y);
}

void Key(TCustomStickerDesigner& Designer, Word Vk, TShiftState Shift = {}) { Designer.KeyDown(Vk, Shift); }

QImage Grab(TCustomStickerDesigner& Designer) {
    // The widget is shown just for the picture and hidden again, so a test can grab it in the
    // middle of a drag.
    Designer.Widget()->show();
    const QImage image = Designer.Widget()->grab().toImage();
    Designer.Widget()->hide();
    const TRect c = Designer.ClientRectInWindow();
    // Cuts out the client area, so that a pixel of the result has the same coordinates as
    // ItemScreenRect, DesignerRect and the mouse handlers.
    return image.copy(c.Left, c.Top, c.Width(), c.Height());
}

std::filesystem::path PicturesFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stkClassesDesigner";
    // Does nothing when the folder is already there from an earlier run.
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(TCustomStickerDesigner, StartsWithTheDocumentDefaults) {
    auto designer = Designer();
    // Sizes in the other tests rest on this: at 360 DPI, 1000 thousandths of an inch are 360
    // pixels.
    EXPECT_EQ(designer->Painter().PageDPI(), 360);
    EXPECT_EQ(designer->Painter().ClassName(), "TStickersPainter");
    EXPECT_TRUE(designer->ShowRulers());
    EXPECT_FALSE(designer->MouseTrace());
    EXPECT_EQ(designer->ScrollBars(), TprmCustomScrollControl::ssBoth);
    EXPECT_EQ(designer->Color(), clWhite);
    EXPECT_TRUE(designer->Selection().empty());
    EXPECT_EQ(designer->DragAction(), daNone);
}

TEST(TCustomStickerDesigner, ASmallPageIsCentredAndALargeOneKeepsThirtyPixels) {
    struct TCase {
        Integer Width, Height; // thousandths of an inch at 360 DPI
        Integer Left, Top;
    };
    // 1000 x 500 thousandths are 360 x 180 pixels.
    // 1000 x 1100 are 360 x 396; 1600 x 1300 are 576 x 468, larger than the client area.
    const TCase cases[] = {{1000, 500, 120, 160}, {1000, 1100, 120, 52}, {1600, 1300, 30, 30}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        auto designer = Designer();
        designer->Painter().SetWidth(c.Width);
        designer->Painter().SetHeight(c.Height);
        const TRect page = designer->DesignerRect();
        EXPECT_EQ(page.Left, c.Left);
        EXPECT_EQ(page.Top, c.Top);
        // GetWidth() is in pixels, while the value given to SetWidth is in thousandths of an inch.
        EXPECT_EQ(page.Width(), designer->Painter().GetWidth());
        EXPECT_GE(designer->SideMargin(), 30);
        EXPECT_GE(designer->UpperMargin(), 30);
    }
    // A page wider than the client area scrolls: its width plus both margins.
    auto designer = Designer(300, 300);
    EXPECT_EQ(designer->VirtualWidth(), designer->Painter().GetWidth() + 60);
    designer->SetLeftIndex(50);
    // Scrolling right by 50 shifts the page left by as much, so its edge lies at -20, outside the
    // client area.
    EXPECT_EQ(designer->DesignerRect().Left, 30 - 50);
    // One notch of the wheel moves 30 pixels.
    designer->DoMouseWheel({}, -120, 0, 0);
    EXPECT_EQ(designer->TopIndex(), 30);
}

TEST(TCustomStickerDesigner, RulersTakeTheirRectanglesOnlyWhenShown) {
    auto designer = Designer();
    EXPECT_EQ(designer->CornerRect(), (TRect{0, 0, 20, 20}));
    // Both rulers begin at 20, behind the corner square, so the three rectangles do not overlap.
    EXPECT_EQ(designer->UpperRulerRect(), (TRect{20, 0, designer->ClientWidth(), 20}));
    EXPECT_EQ(designer->SideRulerRect(), (TRect{0, 20, 20, designer->ClientHeight()}));
    designer->SetShowRulers(false);
    EXPECT_EQ(designer->CornerRect(), TRect{});
    EXPECT_EQ(designer->UpperRulerRect(), TRect{});
    EXPECT_EQ(designer->SideRulerRect(), TRect{});
    // The page keeps its margin of 30 when the rulers go, so hiding them does not move the items.
    EXPECT_EQ(designer->DesignerRect().Left, 30);
}

TEST(TCustomStickerDesigner, HandleSquaresFollowTheSizingTable) {
    // The item must be selected first, since the handles belong to a selected item. Its odd sizes
    // show how the halves are rounded: 45 / 2 is 22 and 35 / 2 is 17.
    auto designer = Designer();
    TCustomDesignerItem* item = AddText(*designer, 100, 50, 41, 31);
    designer->SelectItem(item);
    const TRect r = designer->ItemScreenRect(item);
    // The rectangle grown by 2: W = 45, H = 35.
    const Integer l = r.Left - 2, t = r.Top - 2, w = 45, h = 35;
    struct TCase {
        Integer X, Y; // a pixel inside the square, relative to the grown corner
        // Handles count clockwise from 1 at the top left corner to 8 in the middle of the left
        // side; 0 stands for no handle.
        Integer Handle;
        TDesignerCursor Cursor;
        TSizingFlag Flag;
    };
    // The points lie at the edges of the squares, which are 5 pixels wide. The top middle one runs
    // from 22 - 3 = 19 to 23, so 24 just misses it, and 5, 5 just misses the one at the top left
    // corner.
    const TCase cases[] = {
        {0, 0, 1, dcSizeNWSE, {sfLeft, sfTop}},         {w / 2 - 3, 4, 2, dcSizeNS, {sfTop}},
        {w - 1, 0, 3, dcSizeNESW, {sfTop, sfRight}},    {w - 5, h / 2 - 3, 4, dcSizeWE, {sfRight}},
        {w - 1, h - 1, 5, dcSizeNWSE, {sfRight, sfBottom}}, {w / 2 + 1, h - 5, 6, dcSizeNS, {sfBottom}},
        {4, h - 1, 7, dcSizeNESW, {sfLeft, sfBottom}},  {0, h / 2 + 1, 8, dcSizeWE, {sfLeft}},
        {w / 2 + 2, 0, 0, dcDefault, {}},               {5, 5, 0, dcDefault, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Handle);
        EXPECT_EQ(designer->HandleAt(l + c.X, t + c.Y), c.Handle);
        EXPECT_EQ(designer->CursorAt(l + c.X, t + c.Y), c.Cursor);
        // The table starts at 0 and the handles at 1. For handle 0 the index would be -1, which as
        // size_t is far beyond the table, so the check cannot be dropped.
        if (c.Handle > 0) {
            EXPECT_TRUE(stkClasses::FSizeInfoArr()[size_t(c.Handle - 1)].Flag == c.Flag);
        }
    }
}

TEST(TCustomStickerDesigner, AClickOnAMultipleSelectionMovesItAll) {
    auto designer = Designer();
    TCustomDesignerItem* a = AddText(*designer, 10, 10, 60, 30);
    TCustomDesignerItem* b = AddText(*designer, 100, 100, 60, 30);
    Click(*designer, Inside(*designer, a));
    EXPECT_EQ(designer->Selection(), TDsnItemsList{a});
    // Shift adds.
    Click(*designer, Inside(*designer, b), {ssShift});
    EXPECT_EQ(designer->Selection(), (TDsnItemsList{a, b}));
    // A plain press on one of them keeps both and drags both.
    Drag(*designer, Inside(*designer, a), {Inside(*designer, a).X + 7, Inside(*designer, a).Y - 3});
    EXPECT_EQ(designer->Selection(), (TDsnItemsList{a, b}));
    EXPECT_EQ(a->ClientRect(), (TRect{17, 7, 77, 37}));
    EXPECT_EQ(b->ClientRect(), (TRect{107, 97, 167, 127}));
    EXPECT_EQ(designer->DragAction(), daNone);
    // A plain click on an unselected item selects it alone.
    TCustomDesignerItem* c = AddText(*designer, 200, 10, 50, 20);
    Click(*designer, Inside(*designer, c));
    EXPECT_EQ(designer->Selection(), TDsnItemsList{c});
}

TEST(TCustomStickerDesigner, AHandleSizesAndShiftOnAHandleMoves) {
    auto designer = Designer();
    TCustomDesignerItem* item = AddText(*designer, 50, 40, 100, 60);
    designer->SelectItem(item);
    const TRect r = designer->ItemScreenRect(item);
    // The handles sit on the rectangle grown by 2, so Right + 1 and Bottom + 1 name the last pixel
    // of the bottom right one.
    const TPoint bottomRight{r.Right + 1, r.Bottom + 1};
    designer->MouseDown(mbLeft, {}, bottomRight.X, bottomRight.Y);
    EXPECT_EQ(designer->DragAction(), daSizing);
    designer->MouseMove({ssLeft}, bottomRight.X + 20, bottomRight.Y + 10);
    ASSERT_EQ(designer->DragRects().size(), 1u);
    // The outline is in client coordinates, unlike ClientRect() below, which is relative to the
    // page. Only the right and bottom edges follow the mouse.
    EXPECT_EQ(designer->DragRects()[0], (TRect{r.Left, r.Top, r.Right + 20, r.Bottom + 10}));
    designer->MouseUp(mbLeft, {}, bottomRight.X + 20, bottomRight.Y + 10);
    EXPECT_EQ(item->ClientRect(), (TRect{50, 40, 170, 110}));

    // Read again, because the item has grown and its handle has moved with it.
    const TRect s = designer->ItemScreenRect(item);
    designer->MouseDown(mbLeft, {ssShift}, s.Right + 1, s.Bottom + 1);
    // With Shift all four edges are flagged, so they shift together and the size stays as it is.
    EXPECT_TRUE(designer->SizingFlag() == (TSizingFlag{sfLeft, sfTop, sfRight, sfBottom}));
    // No move comes first, so the release itself must take in the distance: from +1 to +6 is 5 and
    // from +1 to +4 is 3, which gives 55, 43.
    designer->MouseUp(mbLeft, {ssShift}, s.Right + 6, s.Bottom + 4);
    EXPECT_EQ(item->ClientRect(), (TRect{55, 43, 175, 113}));
}

TEST(TCustomStickerDesigner, ARightClickOnEmptySpaceClearsWithoutABand) {
    auto designer = Designer();
    TCustomDesignerItem* item = AddText(*designer, 10, 10, 60, 30);
    designer->SelectItem(item);
    // The page has a margin of at least 30, so x = 5 lies beside it and hits no item.
    designer->MouseDown(mbRight, {}, 5, 400);
    EXPECT_TRUE(designer->Selection().empty());
    EXPECT_EQ(designer->DragAction(), daNone);
    EXPECT_FALSE(designer->BandTimerRunning());
    designer->MouseUp(mbRight, {}, 5, 400);
    // The left button opens the band and runs its timer.
    designer->MouseDown(mbLeft, {}, 5, 400);
    EXPECT_EQ(designer->DragAction(), daSelecting);
    EXPECT_TRUE(designer->BandTimerRunning());
    // The release must stop the timer even when the band has no size.
    designer->MouseUp(mbLeft, {}, 5, 400);
    EXPECT_FALSE(designer->BandTimerRunning());
}

TEST(TCustomStickerDesigner, ABandSelectsWhatItTouches) {
    auto designer = Designer();
    TCustomDesignerItem* a = AddText(*designer, 10, 10, 60, 30);
    TCustomDesignerItem* b = AddText(*designer, 100, 10, 60, 30);
    TCustomDesignerItem* c = AddText(*designer, 10, 200, 60, 30);
    const TRect page = designer->DesignerRect();
    // From the empty page below and right of b up to one pixel inside a's right edge.
    const TPoint from{page.Left + 200, page.Top + 60};
    // The band is drawn upwards and to the left. Item a ends at 70, 40 with its edges not
    // included, so 69, 39 is its last pixel. Row 39 is also the last of b, which is therefore
    // touched as well, while c starts at 200 and is not.
    const TPoint to{page.Left + 69, page.Top + 39};
    designer->MouseDown(mbLeft, {}, from.X, from.Y);
    designer->MouseMove({ssLeft}, to.X, to.Y);
    // The dashes march 0, 2, 4, 6, 8, 0.
    std::vector<Integer> counts;
    for (int i = 0; i < 6; ++i) {
        // The tick is called by hand, so the count does not depend on real time. It goes up by 2
        // and starts over at 0 after 8.
        designer->BandTimerTick();
        counts.push_back(designer->DrawCount());
    }
    EXPECT_EQ(counts, (std::vector<Integer>{2, 4, 6, 8, 0, 2}));
    // The corners are put in order: the end point is above and left of the start, yet it becomes
    // Left and Top.
    EXPECT_EQ(designer->FocusRect(), (TRect{to.X, to.Y, from.X, from.Y}));
    designer->MouseUp(mbLeft, {}, to.X, to.Y);
    EXPECT_EQ(designer->Selection(), (TDsnItemsList{a, b}));
    EXPECT_FALSE(designer->IsSelected(c));
    // A quick band with no tick in between still selects what it covers.
    designer->MouseDown(mbLeft, {}, page.Left + 5, page.Top + 190);
    // The release alone supplies the end point. The band covers 5 to 15 across and 190 to 205
    // down, so it meets the top left corner of c at 10, 200. The new band replaces the earlier
    // selection of a and b.
    designer->MouseUp(mbLeft, {}, page.Left + 15, page.Top + 205);
    EXPECT_EQ(designer->Selection(), TDsnItemsList{c});
}

TEST(TCustomStickerDesigner, KeysMoveAndSizeTheSelection) {
    struct TCase {
        const char* Name;
        Word Key;
        TShiftState Shift;
        TRect Before, After;
    };
    // Ctrl moves by 4 and Ctrl with Shift by 20; Shift alone changes the size by 4. A move may
    // leave the page, as 2 - 4 = -2 shows. Low items have a rule of their own: at 3 high, Shift+Up
    // takes the top from 10 to 6 and leaves the bottom at 13, and at 4 high, Shift+Down shifts the
    // item from 10..14 to 14..18.
    const TCase cases[] = {
        {"Ctrl+Left from 2", tkKeys::VkLeft, {ssCtrl}, {2, 10, 22, 20}, {-2, 10, 18, 20}},
        {"Ctrl+Shift+Right", tkKeys::VkRight, {ssCtrl, ssShift}, {2, 10, 22, 20}, {22, 10, 42, 20}},
        {"Ctrl+Down", tkKeys::VkDown, {ssCtrl}, {2, 10, 22, 20}, {2, 14, 22, 24}},
        {"Ctrl+Shift+Up", tkKeys::VkUp, {ssCtrl, ssShift}, {2, 30, 22, 40}, {2, 10, 22, 20}},
        {"Shift+Right widens", tkKeys::VkRight, {ssShift}, {2, 10, 22, 20}, {2, 10, 26, 20}},
        {"Shift+Left narrows", tkKeys::VkLeft, {ssShift}, {2, 10, 22, 20}, {2, 10, 18, 20}},
        {"Shift+Up on top 10 height 3", tkKeys::VkUp, {ssShift}, {5, 10, 25, 13}, {5, 6, 25, 13}},
        {"Shift+Down on 4 high", tkKeys::VkDown, {ssShift}, {5, 10, 25, 14}, {5, 14, 25, 18}},
        {"a plain arrow does nothing", tkKeys::VkLeft, {}, {5, 10, 25, 14}, {5, 10, 25, 14}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new designer for each case, so no item or selection is carried over.
        auto designer = Designer();
        TCustomDesignerItem* item =
            AddText(*designer, c.Before.Left, c.Before.Top, c.Before.Width(), c.Before.Height());
        designer->SelectItem(item);
        Key(*designer, c.Key, c.Shift);
        EXPECT_EQ(item->ClientRect(), c.After);
    }
}

TEST(TCustomStickerDesigner, TabEscapeAndDeleteWalkClearAndFreeTheSelection) {
    auto designer = Designer();
    // Tab and Delete must do nothing on a sheet without items.
    Key(*designer, tkKeys::VkTab);
    Key(*designer, tkKeys::VkDelete);
    EXPECT_TRUE(designer->Selection().empty());
    TCustomDesignerItem* a = AddText(*designer, 10, 10, 60, 30);
    TCustomDesignerItem* b = AddText(*designer, 100, 10, 60, 30);
    Key(*designer, tkKeys::VkTab);
    EXPECT_EQ(designer->Selection(), TDsnItemsList{a});
    Key(*designer, tkKeys::VkTab);
    EXPECT_EQ(designer->Selection(), TDsnItemsList{b});
    // Tab follows the order of the item list and begins again with the first after the last.
    Key(*designer, tkKeys::VkTab);
    EXPECT_EQ(designer->Selection(), TDsnItemsList{a});
    Key(*designer, tkKeys::VkEscape);
    EXPECT_TRUE(designer->Selection().empty());
    designer->SelectItem(b);
    // The item is freed along with leaving the selection, so b must not be used from here on.
    Key(*designer, tkKeys::VkDelete);
    EXPECT_TRUE(designer->Selection().empty());
    ASSERT_EQ(designer->Items().Count(), 1);
    EXPECT_EQ(designer->Items().Item(0), a);
}

TEST(TCustomStickerDesigner, TheMenuOffersWhatApplies) {
    auto designer = Designer();
    TPopupMenu host;
    auto own = std::make_unique<TMenuItem>();
    own->SetCaption("Host command");
    own->SetName("HostCommand");
    bool hostClicked = false;
    own->OnClick = [&](TMenuItem*) { hostClicked = true; };
    // The host's menu takes over the item, and own is empty afterwards.
    host.Items().Add(std::move(own));
    designer->SetPopupMenu(&host);

    auto names = [&] {
        // What the menu holds depends on the items and the selection at the time of building, so
        // it is built again for each list. Entries are therefore looked up anew after each call.
        designer->BuildMenu();
        std::vector<std::string> list;
        TMenuItem& root = designer->DesignerMenu().Items();
        for (int i = 0; i < root.Count(); ++i)
            list.push_back(root.Items(i)->IsLine() ? "-" : root.Items(i)->Name());
        return list;
    };
    // With no item on the sheet there is nothing to select or delete, so those entries are left
    // out. The host's own entries come first.
    EXPECT_EQ(names(), (std::vector<std::string>{"HostCommand", "-", "NewMenu", "-", "PropMenu"}));
    // The entry clicked is the one in the designer's menu, and it must still run the handler set
    // on the host's item.
    designer->DesignerMenu().Items().Find("HostCommand")->Click();
    EXPECT_TRUE(hostClicked);

    // The New menu lists the item classes in registration order, translated.
    TMenuItem* news = designer->DesignerMenu().Items().Find("NewMenu");
    EXPECT_EQ(news->Caption(), stkUtils::sNewMenuCaption);
    std::vector<std::string> classes;
    for (int i = 0; i < news->Count(); ++i)
        classes.push_back(static_cast<TExMenuItem*>(news->Items(i))->Data);
    EXPECT_EQ(classes, DsnItemsClasses().Names());
    // Only the first five are fixed by name, so classes registered after them do not break the
    // test.
    EXPECT_EQ(std::vector<std::string>(classes.begin(), classes.begin() + 5),
              (std::vector<std::string>{"TTextSticker", "TImageSticker", "TCheckSticker", "TExBarcodeSticker",
                                        "TCounterSticker"}));
    EXPECT_EQ(news->Items(0)->Caption(), prmLangs::_("لصاقة نص"));

    std::vector<TChangeKind> changes;
    designer->PainterChanged = [&](TObject*, TChangeKind Kind) { changes.push_back(Kind); };
    // Entry 2 is TCheckSticker in the order checked above.
    news->Items(2)->Click();
    ASSERT_EQ(designer->Items().Count(), 1);
    EXPECT_EQ(designer->Items().Item(0)->ClassName(), "TCheckSticker");
    EXPECT_EQ(designer->Items().Item(0)->ClientRect().Left, 0);
    // One notice for the added item, and none for its size or position.
    EXPECT_EQ(changes, std::vector<TChangeKind>{ckItem});

    // The new item is on the sheet but not selected, so Select All appears while Delete does not.
    EXPECT_EQ(names(), (std::vector<std::string>{"HostCommand", "-", "NewMenu", "-", "SelectAllMenu", "PropMenu"}));
    designer->DesignerMenu().Items().Find("SelectAllMenu")->Click();
    EXPECT_EQ(designer->Selection().size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"HostCommand", "-", "NewMenu", "-", "SelectAllMenu", "DeleteMenu",
                                                 "PropMenu", "-", "BringToFrontMenu", "SendToBackMenu"}));
    AddText(*designer, 0, 0, 10, 10);
    designer->SelectAll();
    // With two items selected the properties and the two order commands are gone, as these are
    // offered for a single item. With nothing selected the properties come back, for the sheet
    // itself.
    EXPECT_EQ(names(), (std::vector<std::string>{"HostCommand", "-", "NewMenu", "-", "SelectAllMenu", "DeleteMenu"}));
    designer->DesignerMenu().Items().Find("DeleteMenu")->Click();
    EXPECT_EQ(designer->Items().Count(), 0);
}

TEST(TCustomStickerDesigner, BringToFrontMakesTheItemTheFirstHit) {
    auto designer = Designer();
    TCustomDesignerItem* under = AddText(*designer, 10, 10, 100, 50);
    TCustomDesignerItem* last = AddText(*designer, 40, 20, 100, 50);
    // At 45, 25 on the page, which both items cover.
    const TPoint overlap = Inside(*designer, last, 5, 5);
    // The hit test takes the first match in the list, so an item added earlier lies in front of
    // later ones.
    EXPECT_EQ(designer->ItemAt(overlap.X, overlap.Y), under);
    designer->SelectItem(last);
    designer->BuildMenu();
    designer->DesignerMenu().Items().Find("BringToFrontMenu")->Click();
    EXPECT_EQ(designer->Items().Item(0), last);
    EXPECT_EQ(designer->ItemAt(overlap.X, overlap.Y), last);
    // Built again, so that the entry belongs to the present order of the items.
    designer->BuildMenu();
    designer->DesignerMenu().Items().Find("SendToBackMenu")->Click();
    // There are two items, so index 1 is the end of the list and the back of the sheet.
    EXPECT_EQ(designer->Items().Item(1), last);
    EXPECT_EQ(designer->ItemAt(overlap.X, overlap.Y), under);
}

TEST(TCustomStickerDesigner, APainterSizeChangeReachesTheHost) {
    auto designer = Designer();
    std::vector<TChangeKind> changes;
    designer->PainterChanged = [&](TObject* Sender, TChangeKind Kind) {
        EXPECT_EQ(Sender, &designer->Painter());
        changes.push_back(Kind);
    };
    // 5000 thousandths are 1800 pixels, far wider than the client area of 600, hence the scroll
    // bar checked at the end.
    designer->Painter().SetWidth(5000);
    designer->Painter().SetRepeatCount(3);
    // One notice for each setter, in the order of the calls, with a kind that tells a size from a
    // paper setting.
    EXPECT_EQ(changes, (std::vector<TChangeKind>{ckSize, ckPaper}));
    EXPECT_TRUE(designer->ShowHScroll());
}

TEST(TCustomStickerDesigner, LoadingFreesTheSelectionWithTheItems) {
    auto designer = Designer();
    TCustomDesignerItem* item = AddText(*designer, 10, 10, 60, 30, "قديم");
    designer->SelectItem(item);
    TStringStream stream;
    designer->SaveToStream(stream);
    // Writing leaves the stream at its end, so without going back there would be nothing to read.
    stream.Seek(0, soBeginning);
    designer->LoadFromStream(stream);
    // The selection holds pointers to the items that loading replaces, so it has to be emptied
    // with them. The pointer in item is dead as well, which is why the caption is read through the
    // list.
    EXPECT_TRUE(designer->Selection().empty());
    // Loading replaces the items instead of adding to them, or there would be two.
    ASSERT_EQ(designer->Items().Count(), 1);
    EXPECT_EQ(designer->Items().Item(0)->Caption(), "قديم");
}

TEST(TCustomStickerDesigner, PaintsThePageTheHandlesAndTheDragOutline) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto designer = Designer(560, 420);
        if (rtl) designer->SetBiDiMode(bdRightToLeft);
        designer->Painter().SetWidth(1000);
        designer->Painter().SetHeight(800);
        TCustomDesignerItem* title = AddText(*designer, 20, 20, 300, 60, rtl ? "بطاقة السعر" : "Price tag");
        static_cast<TTextSticker*>(title)->SetFontSize(12);
        TCustomDesignerItem* price = AddText(*designer, 20, 110, 200, 50, rtl ? "١٢٫٥٠ ريال" : "12.50 SAR");
        auto* code = static_cast<TExBarcodeSticker*>(designer->Items().AddItem("TExBarcodeSticker"));
        code->SetBounds(20, 180, 300, 90);
        code->SetBarcodeType(bcEAN_13);
        code->SetCaption("6281000000113");
        designer->SelectItem(title);
        // SelectItem adds to the selection, so title is first and price second. The index into
        // DragRects() below depends on this order.
        designer->SelectItem(price);
        // A move under way: both outlines 15 pixels right, 8 down.
        const TPoint at = Inside(*designer, price);
        designer->MouseDown(mbLeft, {}, at.X, at.Y);
        designer->MouseMove({ssLeft}, at.X + 15, at.Y + 8);
        // Taken between the move and the release, the only time at which the outline is painted.
        const QImage image = Grab(*designer);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(
            QString::fromStdString((PicturesFolder() / (rtl ? "designer-rtl.png" : "designer-ltr.png")).string())));
        const TRect page = designer->DesignerRect();
        // Grey around the page, white page, blue handles at the selected corners.
        EXPECT_EQ(image.pixel(page.Left - 5, page.Bottom + 5), QColor(0x80, 0x80, 0x80).rgb());
        EXPECT_EQ(image.pixel(page.Right - 5, page.Top + 5), QColor(Qt::white).rgb());
        const TRect r = designer->ItemScreenRect(title);
        // The handles reach from 2 pixels outside the top left corner to 1 past Right and Bottom,
        // so these are the outermost pixels of the first and the fifth.
        EXPECT_EQ(image.pixel(r.Left - 2, r.Top - 2), QColor(37, 99, 235).rgb());
        EXPECT_EQ(image.pixel(r.Right + 1, r.Bottom + 1), QColor(37, 99, 235).rgb());
        // The outline of the moved price inverts the white page below it.
        const TRect moved = designer->DragRects()[1];
        // The point lies on the right edge of the outline at 138 down the page, between the title,
        // which ends at 80, and the barcode, which begins at 180. The ground there is plain white,
        // so inverting it gives black.
        EXPECT_EQ(image.pixel(moved.Right - 1, moved.Top + 20), QColor(Qt::black).rgb());
        // The ruler's corner is the button face colour, not the page.
        EXPECT_NE(image.pixel(5, 5), QColor(Qt::white).rgb());
        designer->MouseUp(mbLeft, {}, at.X + 15, at.Y + 8);
    }
}

TEST(TStickersDesigner, RulerStepFollowsTheUnit) {
    auto designer = Designer();
    designer->Painter().SetScaleUnit(suHiEnglish);
    // 36 pixels are a tenth of an inch at 360 DPI.
    EXPECT_DOUBLE_EQ(designer->RulerStep(), 36);
    designer->Painter().SetScaleUnit(suLoMetric);
    // One millimetre at 360 DPI, with four decimals: 360 / 25.4 is 14.17323 and a bit, which the
    // narrow tolerance would reject. A more exact factor in the designer would need a new value
    // here.
    EXPECT_NEAR(designer->RulerStep(), 14.1732, 1e-9);
    // The sheet's page is measured in thousandths of an inch.
    EXPECT_EQ(designer->PainterWidth(), 567);
    EXPECT_EQ(designer->PainterHeight(), 397);
}

TEST(TStickersDesigner, TheOptionsDialogSetsTheDesignersMouseTrace) {
    auto designer = Designer();
    Integer shown = 0;
    // Runs in place of showing the dialog: it fills in the fields and returns mrOk, as if the user
    // had pressed OK. The cast to a reference throws if some other form is opened.
    stkDesigner::ShowDialogHook() = [&shown](TprmForm& Dialog) {
        ++shown;
        auto& form = dynamic_cast<TStickerOptionsForm&>(Dialog);
        form.UnitsBox.SetItemIndex(0);
        form.PainterWidthEdit.SetText("2000");
        form.MouseTraceChk.SetChecked(true);
        return Integer(mrOk);
    };
    designer->BuildMenu();
    // Nothing is selected, so this opens the options of the sheet and not those of an item.
    designer->DesignerMenu().Items().Find("PropMenu")->Click();
    EXPECT_TRUE(designer->MouseTrace());
    // The setting must reach both the designer and its painter, each of which answers for itself.
    EXPECT_TRUE(designer->Painter().MouseTrace());
    EXPECT_EQ(designer->Painter().ScaleUnit(), suHiEnglish);
    EXPECT_EQ(designer->Painter().Width(), 2000);
    EXPECT_EQ(shown, 1);
    // The hook outlives the test and refers to the local shown, so it must be cleared before the
    // function ends.
    stkDesigner::ShowDialogHook() = nullptr;
}
