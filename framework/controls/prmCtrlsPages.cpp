/*
 * Keeps an ordered list of items, each owning a page window, and derives from it a second list of
 * raw pointers to the items that have a tab. Changes to the items go through the same steps:
 * measure the tabs, rebuild the tab list, then ShowPage, which limits the shown index to that
 * list, scrolls the strip, lays the pages out and reports the change. The tab list must be rebuilt
 * before ShowPage, because ShowPage reads positions from it. Keys and clicks reach ShowPage by way
 * of SetPageIndex and SelectPage, where OnSelectPage can refuse. Painting and hit testing use the
 * same rectangle methods, so a tab answers where it is drawn.
 */
#include "framework/controls/prmCtrlsPages.h"

#include "framework/engines/prmVQL.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <QImage>

#include <algorithm>
#include <map>

using namespace tkKeys;

namespace {

// Pixels at the strip's end shared by both arrows. Unlike the header height, this is not scaled by
// the screen's PPI.
constexpr Integer ButtonsWidth = 40;

bool NoModifier(TShiftState Shift) {
    return !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
}

// Right and bottom edges are outside, so two adjoining rectangles never both claim a point, and an
// empty or inverted one claims none.
bool PointIn(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// The result is not checked: shrinking an empty {0, 0, 0, 0} by 1 gives {1, 1, -1, -1}, which
// PointIn never matches.
TRect Shrunk(const TRect& R, Integer Dx, Integer Dy) {
    return {R.Left + Dx, R.Top + Dy, R.Right - Dx, R.Bottom - Dy};
}

} // namespace

// ---------------------------------------------------------------- page and item

TprmPage::TprmPage(TprmPageItem* Item) : FItem(Item) {
    SetTabStop(false);
    // A new page starts hidden, and ShowPage is what makes it visible. Otherwise a page added in
    // the background would cover the shown one.
    SetVisible(false);
}

TprmPageItem::~TprmPageItem() = default;

// Replacing a page frees the previous one. LayoutPages walks the items already in the collection,
// so a page set before its item is inserted, as in AddControl, gets its bounds later, from
// ShowPage.
void TprmPageItem::SetPage(std::unique_ptr<TWinControl> Value) {
    if (Value.get() == FPage.get()) return;
    FPage = std::move(Value);
    if (FPage && FControl) FControl->LayoutPages();
}

void TprmPageItem::SetCaption(const std::string& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    if (!FControl) return;
    // Tab widths come from the captions, so a new caption needs a new measurement before the strip
    // is painted.
    FControl->Items().CalcTabWidth();
    FControl->Invalidate();
}

void TprmPageItem::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    if (!FControl) return;
    FControl->UpdatePagesList();
    FControl->ShowPage(FControl->PageIndex(), true, FControl->Focused());
    FControl->Invalidate();
}

Integer TprmPageItem::Index() const {
    return FControl ? FControl->Items().IndexOf(this) : -1;
}

void TprmPageItem::SetIndex(Integer Value) {
    if (!FControl) return;
    const Integer old = Index();
    if (old == Value) return;
    const bool heldShown = old == FControl->PageIndex();
    FControl->Items().Move(old, Value);
    FControl->UpdatePagesList();
    // Index() is read again because Move limits its target: with 3 items, a Value of 9 leaves the
    // item at 2.
    FControl->ShowPage(heldShown ? Index() : FControl->PageIndex(), true, true);
}

// The page itself is not copied, since an item is its sole owner. The fields are written directly,
// so tab widths stay as they were until CalcTabWidth runs again.
void TprmPageItem::Assign(const TprmPageItem& Source) {
    FCaption = Source.FCaption;
    FName = Source.FName;
    FImageIndex = Source.FImageIndex;
}

const TPropTable TPageWrapperItem::Table{
    "TPageWrapperItem", nullptr, {rtl::MakeProp("Page", &TPageWrapperItem::Page, &TPageWrapperItem::SetPage)}, {}};
// Has to stay below Table: objects in one source file are initialised in order, so the table
// exists by the time it is registered.
static TPropTableRegistrar pageWrapperItemTable(&TPageWrapperItem::Table);

// ---------------------------------------------------------------- items

TprmPageItem* TprmPages::Add() {
    auto owned = std::make_unique<TprmPageItem>(FPageControl);
    TprmPageItem* item = owned.get();
    // The item goes into the collection before it is filled in, so SetCaption measures it and
    // SetPage lays its page out. Numbers start at 0: the third item becomes "Page [2]".
    FItems.push_back(std::move(owned));
    const Integer index = Integer(FItems.size()) - 1;
    FPageControl->UpdatePagesList();
    item->SetCaption(rtl::Format("Page [%d]", {index}));
    item->SetName(FPageControl->Name() + rtl::Format("Page%d", {index}));
    auto page = std::make_unique<TprmPage>(item);
    page->SetName(item->Name());
    page->SetParent(FPageControl);
    item->SetPage(std::move(page));
    // Does nothing while an update is open; EndUpdate then does this work once for all the items
    // added.
    Update();
    return item;
}

TprmPageItem* TprmPages::AddControl(std::unique_ptr<TWinControl> Control) {
    if (!Control) return nullptr;
    auto owned = std::make_unique<TprmPageItem>(FPageControl);
    TprmPageItem* item = owned.get();
    item->SetName("Page_" + Control->Name());
    if (auto* edit = dynamic_cast<TEdit*>(Control.get()))
        item->SetCaption(edit->Text());
    else
        item->SetCaption(Control->Name());
    // Outside an update, Update below hides all tabbed pages but the shown one. During an update
    // that waits for EndUpdate, so a control handed in visible is hidden here first.
    if (Updating()) Control->SetVisible(false);
    Control->SetParent(FPageControl);
    item->SetPage(std::move(Control));
    FItems.push_back(std::move(owned));
    if (!Updating()) Update();
    return item;
}

std::unique_ptr<TWinControl> TprmPages::ExtractControl(TWinControl* Control) {
    TprmPageItem* item = FindControl(Control);
    if (!item) return nullptr;
    const Integer index = IndexOf(item);
    // The page leaves the item before the erase, since destroying the item would otherwise free
    // the control being returned.
    std::unique_ptr<TWinControl> page = item->TakePage();
    FItems.erase(FItems.begin() + index);
    if (!FPageControl->FClearing && !Updating()) {
        FPageControl->UpdatePagesList();
        // Asks for the position before the extracted one: 1 after taking out item 2. Taking out
        // item 0 asks for -1, which ShowPage turns into 0 while any tab remains.
        FPageControl->ShowPage(index - 1, false, true);
    }
    return page;
}

// Names are not kept unique, so with duplicates the first in collection order wins.
TprmPageItem* TprmPages::Find(const std::string& Name) const {
    for (const auto& item : FItems)
        if (item->Name() == Name) return item.get();
    return nullptr;
}

TprmPageItem* TprmPages::FindControl(const TWinControl* Control) const {
    if (!Control) return nullptr;
    for (const auto& item : FItems)
        if (item->Page() == Control) return item.get();
    return nullptr;
}

Integer TprmPages::IndexOf(const TprmPageItem* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item) return Integer(i);
    return -1;
}

// To is the final position: in A B C D, moving 0 to 2 first leaves B C D, then gives B C A D. The
// items themselves stay where they are in memory, so pointers in the tab list remain valid, but
// its order is old until UpdatePagesList runs.
void TprmPages::Move(Integer From, Integer To) {
    if (From < 0 || From >= Count()) return;
    To = std::clamp(To, 0, Count() - 1);
    auto item = std::move(FItems[size_t(From)]);
    FItems.erase(FItems.begin() + From);
    FItems.insert(FItems.begin() + To, std::move(item));
}

void TprmPages::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) return;
    FItems.erase(FItems.begin() + Index);
    Update();
}

// Measures on a 1x1 image, so it works without a window or a paint in progress. Bold must match
// the style DrawHTab uses, or captions would not fit their tabs. The 20 leaves room around the
// text: with a minimum of 80, a text 70 wide gives 90 and one 40 wide gives 80. Hidden items are
// measured too, so showing one needs no new measurement.
void TprmPages::CalcTabWidth() {
    QImage image(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Font().Assign(FPageControl->Font());
    canvas.Font().SetStyle(TFontStyles{fsBold});
    for (const auto& item : FItems)
        item->SetPageWidth(std::max(FPageControl->MinPageWidth(), canvas.TextWidth(item->Caption()) + 20));
    FPageControl->Invalidate();
}

// Updates nest, and only the outermost end refreshes: after two BeginUpdate calls the first
// EndUpdate leaves the count at 1. An EndUpdate without a matching begin is ignored.
void TprmPages::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Update();
}

// The order matters: ShowPage scrolls by the tab widths and limits its index to the tab list, so
// both must be current first. The refresh is forced because the same index may now stand for
// another item.
void TprmPages::Update() {
    if (Updating() || FPageControl->FClearing) return;
    CalcTabWidth();
    FPageControl->UpdatePagesList();
    FPageControl->ShowPage(FPageControl->PageIndex(), true, true);
    FPageControl->Invalidate();
}

// ---------------------------------------------------------------- control

TprmPageControl::TprmPageControl() : FItems(this) {
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
}

TprmPageControl::~TprmPageControl() {
    // Set before anything is freed, so that Update or ExtractControl, if reached while pages are
    // being destroyed, leaves the tab list and the shown page alone.
    FClearing = true;
    Clear();
}

// Must run after any change to the items' number, order or visibility. At design time hidden items
// get a tab as well, so they can still be reached. The page index and first tab are not adjusted
// here; ShowPage does that.
void TprmPageControl::UpdatePagesList() {
    FPageList.clear();
    const bool designing = ComponentState().Contains(csDesigning);
    for (Integer i = 0; i < FItems.Count(); ++i)
        if (designing || FItems.Items(i)->Visible()) FPageList.push_back(FItems.Items(i));
}

void TprmPageControl::Clear() {
    // Emptied first, so the list never points at freed items. OnPageChanged is not called for
    // pages that go this way.
    FPageList.clear();
    while (FItems.Count() > 0)
        FItems.FItems.pop_back();
    FPageIndex = -1;
    FFirstPage = 0;
    Invalidate();
}

TWinControl* TprmPageControl::PageFromIndex(Integer Index) const {
    if (Index < 0 || Index >= Integer(FPageList.size())) return nullptr;
    return FPageList[size_t(Index)]->Page();
}

// Stepping past the ends is harmless: with 3 pages and 2 shown, NextPage passes 3, which is cut
// back to 2 and ignored; from 0, PriorPage passes -1, which SelectPage turns down.
void TprmPageControl::SetPageIndex(Integer Value) {
    if (Value > FItems.Count() - 1) Value = FItems.Count() - 1;
    if (Value == FPageIndex) return;
    // While loading, the index is only noted, since the pages are not yet matched to their items.
    // Loaded shows it afterwards if StoreIndex is set.
    if (ComponentState().Contains(csLoading)) {
        FPageIndex = Value;
        return;
    }
    SelectPage(Value, false);
}

// The handler is asked before anything changes and may clear canSelect, which starts as true. A
// silent call skips that question, but OnPageChanged can still fire from ShowPage.
bool TprmPageControl::SelectPage(Integer Index, bool Silent) {
    if (Index < 0 || Index >= Integer(FPageList.size()) || Index == FPageIndex) return false;
    bool canSelect = true;
    if (!Silent && OnSelectPage) OnSelectPage(this, ActivePage(), PageFromIndex(Index), canSelect);
    if (canSelect) ShowPage(Index, true, true);
    return canSelect;
}

// A control that is no page, or whose item has no tab, changes nothing.
void TprmPageControl::SetActivePage(TWinControl* Control) {
    for (size_t i = 0; i < FPageList.size(); ++i)
        if (FPageList[i]->Page() == Control) {
            SelectPage(Integer(i), true);
            return;
        }
}

// Without Force, a call for the index already shown does nothing. Callers that have changed the
// items or their order pass Force, because the index may be the same while the page behind it is
// not.
void TprmPageControl::ShowPage(Integer Index, bool Force, bool Focus) {
    const Integer last = Integer(FPageList.size()) - 1;
    if (Index > last) Index = last;
    if (!Force && Index == FPageIndex) return;
    const Integer previous = FPageIndex;
    for (TprmPageItem* item : FPageList)
        if (item->Page()) item->Page()->SetVisible(false);
    FPageIndex = Index;
    // A negative index means the first page whenever there are tabs, so -1 remains only when the
    // list is empty.
    if (FPageIndex < 0 && !FPageList.empty()) FPageIndex = 0;
    // Scrolls the strip back when the shown tab lies before its start: first tab 3 and index 1
    // give first tab 1. ScrollIntoView only moves the other way.
    if (FPageIndex < FFirstPage) FFirstPage = std::max(FPageIndex, 0);
    if (FPageIndex >= 0) {
        ScrollIntoView();
        if (TWinControl* page = PageFromIndex(FPageIndex)) {
            // Bounds are set before the page becomes visible, so it does not appear at an old
            // size.
            LayoutPages();
            page->SetVisible(true);
            // When the control itself has the focus it stays there, so the user can go on
            // switching tabs by keyboard. Otherwise the first child in tab order that can take the
            // focus gets it, and only in a visible window.
            if (Focus && !Focused() && page->Widget() && page->Widget()->window()->isVisible()) {
                for (TWinControl* child : page->TabList())
                    if (child->TabStop() && child->Enabled() && child->Visible()) {
                        child->SetFocus();
                        break;
                    }
            }
        }
    } else {
        FPageIndex = Index;
    }
    Invalidate();
    const bool wasVisible = previous >= 0 && previous < Integer(FPageList.size());
    DoPageChanged(wasVisible ? PageFromIndex(previous) : nullptr, PageFromIndex(Index));
}

// Compares windows, not indexes, so a forced refresh that leaves the same page at the same index
// reports nothing.
void TprmPageControl::DoPageChanged(TWinControl* OldPage, TWinControl* NewPage) {
    if (OldPage != NewPage && OnPageChanged) OnPageChanged(this, OldPage, NewPage);
}

bool TprmPageControl::GetPageVisible(const std::string& Name) const {
    const TprmPageItem* item = FItems.Find(Name);
    return item && item->Visible();
}

void TprmPageControl::SetPageVisible(const std::string& Name, bool Visible) {
    if (TprmPageItem* item = FItems.Find(Name)) item->SetVisible(Visible);
}

// Values out of range are ignored, not limited. Only the strip moves: the shown page stays, even
// if its tab is now off the strip.
void TprmPageControl::SetFirstPage(Integer Value) {
    if (Value < 0 || Value >= Integer(FPageList.size())) return;
    FFirstPage = Value;
    Invalidate();
}

// No layout is needed, as the arrows take their room from the strip and not from the pages.
void TprmPageControl::SetShowButtons(bool Value) {
    if (Value == FShowButtons) return;
    FShowButtons = Value;
    Invalidate();
}

void TprmPageControl::SetShowTabs(bool Value) {
    if (Value == FShowTabs) return;
    FShowTabs = Value;
    LayoutPages();
    Invalidate();
}

void TprmPageControl::SetTabsOnSide(bool Value) {
    if (Value == FTabsOnSide) return;
    FTabsOnSide = Value;
    LayoutPages();
    Invalidate();
}

void TprmPageControl::SetPageBorder(Integer Value) {
    Value = std::clamp(Value, 1, 255);
    if (Value == FPageBorder) return;
    FPageBorder = Value;
    LayoutPages();
}

void TprmPageControl::SetMinPageWidth(Integer Value) {
    if (Value == FMinPageWidth) return;
    FMinPageWidth = Value;
    FItems.CalcTabWidth();
    Invalidate();
}

// ---------------------------------------------------------------- streaming

std::string TprmPageControl::PagesText() {
    FWrapper.Clear();
    for (Integer i = 0; i < FItems.Count(); ++i) {
        TWinControl* page = FItems.Items(i)->Page();
        FWrapper.Add()->SetPage(page ? page->Name() : std::string());
    }
    std::string text = prmVQL::vqlWriteObject(&FWrapper);
    FWrapper.Clear();
    return text;
}

void TprmPageControl::SetPagesText(const std::string& Text) {
    FWrapper.Clear();
    prmVQL::vqlReadObject(&FWrapper, Text);
}

void TprmPageControl::Loaded() {
    TprmCustomControl::Loaded();
    // Every page by name; each item then takes the one its wrapper item names.
    std::map<std::string, std::unique_ptr<TWinControl>> pages;
    // Items beyond the stored names keep the page they have; with nothing stored, no page moves.
    const Integer count = std::min(FItems.Count(), FWrapper.Count());
    for (Integer i = 0; i < count; ++i)
        if (TWinControl* page = FItems.Items(i)->Page(); page && !pages.count(page->Name())) {
            // A second page of the same name stays where it is.
            const std::string name = page->Name();
            pages.emplace(name, FItems.Items(i)->TakePage());
        }
    for (Integer i = 0; i < count; ++i) {
        const auto it = pages.find(FWrapper.Items(i)->Page());
        if (it == pages.end()) continue;
        FItems.Items(i)->SetPage(std::move(it->second));
        pages.erase(it);
    }
    // Pages no wrapper item named go back to items left without one.
    for (Integer i = 0; i < count && !pages.empty(); ++i)
        if (!FItems.Items(i)->Page()) {
            FItems.Items(i)->SetPage(std::move(pages.begin()->second));
            pages.erase(pages.begin());
        }
    FWrapper.Clear();
    FItems.CalcTabWidth();
    UpdatePagesList();
    // Shows the index noted while loading, or the first page. Focus is false so that loading does
    // not pull the focus into a page.
    ShowPage(FStoreIndex ? FPageIndex : 0, true, false);
}

// ---------------------------------------------------------------- geometry

bool TprmPageControl::IsShowTabs() const {
    return ComponentState().Contains(csDesigning) || FShowTabs;
}

// For side tabs this is the height of one row. With a font height of 16 at 96 PPI it is 8 + 16 =
// 24, or 29 on the side; at 144 PPI the 8 becomes 12.
Integer TprmPageControl::HeaderHeight() const {
    if (!IsShowTabs()) return 0;
    return tkGraphics::MulDiv(8, CurrentPPI(), 96) + FontHeight() + (FTabsOnSide ? 5 : 0);
}

// Side tabs share one width instead of following their captions. A minimum of 0 stands for 120,
// which is 180 at 144 PPI.
Integer TprmPageControl::SideTabWidth() const {
    return tkGraphics::MulDiv(FMinPageWidth != 0 ? FMinPageWidth : 120, CurrentPPI(), 96);
}

TRect TprmPageControl::TabsRect() const {
    const TRect client = ClientRect();
    if (!IsShowTabs()) return {client.Left, client.Top, client.Left, client.Top};
    if (!FTabsOnSide) return {client.Left, client.Top, client.Right, client.Top + HeaderHeight()};
    const Integer w = SideTabWidth();
    if (UseRightToLeftAlignment()) return {client.Right - w, client.Top, client.Right, client.Bottom};
    return {client.Left, client.Top, client.Left + w, client.Bottom};
}

TRect TprmPageControl::PagesRect() const {
    TRect r = ClientRect();
    if (!IsShowTabs()) return r;
    const TRect tabs = TabsRect();
    if (!FTabsOnSide)
        r.Top = tabs.Bottom;
    else if (UseRightToLeftAlignment())
        r.Right = tabs.Left;
    else
        r.Left = tabs.Right;
    return r;
}

// Without arrows this is a zero-width rectangle at the strip's far end, so it holds no point. In a
// side column the arrows take the bottom row; right to left, they sit at the strip's left end.
TRect TprmPageControl::GetControlTabRect() const {
    const TRect strip = TabsRect();
    const bool rtl = UseRightToLeftAlignment();
    if (!FShowButtons) {
        const Integer edge = rtl ? strip.Left : strip.Right;
        return {edge, strip.Top, edge, strip.Bottom};
    }
    if (FTabsOnSide) return {strip.Left, strip.Bottom - HeaderHeight(), strip.Right, strip.Bottom};
    if (rtl) return {strip.Left, strip.Top, strip.Left + ButtonsWidth, strip.Bottom};
    return {strip.Right - ButtonsWidth, strip.Top, strip.Right, strip.Bottom};
}

// The right half of the arrow area, in either reading direction. For a strip 250 wide and 24 high,
// read left to right, the area {210, 0, 250, 24} shrinks to {211, 6, 249, 18}; its right half,
// less 1 on each side, is {231, 7, 248, 17}.
TRect TprmPageControl::NextArrowRect() const {
    const TRect area = Shrunk(GetControlTabRect(), 1, 6);
    return Shrunk({area.Left + area.Width() / 2, area.Top, area.Right, area.Bottom}, 1, 1);
}

TRect TprmPageControl::PriorArrowRect() const {
    const TRect area = Shrunk(GetControlTabRect(), 1, 6);
    return Shrunk({area.Left, area.Top, area.Left + area.Width() / 2, area.Bottom}, 1, 1);
}

// Takes the first tab as a parameter so ScrollIntoView can try other positions without changing
// FFirstPage. Tabs before First get an empty rectangle.
TRect TprmPageControl::StripTabRect(Integer Index, Integer First) const {
    if (Index < 0 || Index >= Integer(FPageList.size()) || Index < First) return {};
    const TRect strip = TabsRect();
    const Integer h = HeaderHeight();
    if (FTabsOnSide) {
        const Integer top = strip.Top + (Index - First) * h;
        return {strip.Left, top, strip.Right, top + h};
    }
    Integer x = strip.Left;
    for (Integer k = First; k < Index; ++k)
        x += FPageList[size_t(k)]->PageWidth();
    TRect r{x, strip.Top, x + FPageList[size_t(Index)]->PageWidth(), strip.Bottom};
    // Tabs are placed left to right, then mirrored within the strip: in a strip from 0 to 250, a
    // tab from 0 to 90 moves to 160 to 250.
    if (UseRightToLeftAlignment())
        r = {strip.Left + strip.Right - r.Right, r.Top, strip.Left + strip.Right - r.Left, r.Bottom};
    return r;
}

TRect TprmPageControl::GetTabRect(Integer Index) const {
    return StripTabRect(Index, FFirstPage);
}

// In a strip on top, a tab partly under the arrows counts as not in view: with a strip 250 wide, a
// last tab ending at 215 passes the 210 where the arrows begin. DrawHHeader uses the result to
// colour the next arrow.
bool TprmPageControl::CanScrollNext() const {
    if (FPageList.empty()) return false;
    const TRect last = GetTabRect(Integer(FPageList.size()) - 1);
    const TRect strip = TabsRect();
    if (UseRightToLeftAlignment()) return last.Left < strip.Left + ButtonsWidth;
    return last.Right > strip.Right - ButtonsWidth;
}

void TprmPageControl::ScrollIntoView() {
    if (FTabsOnSide) return;
    const TRect strip = TabsRect();
    const Integer limit = FShowButtons ? ButtonsWidth : 0;
    const bool rtl = UseRightToLeftAlignment();
    Integer first = FFirstPage;
    const auto outOfView = [&] {
        const TRect tab = StripTabRect(FPageIndex, first);
        return rtl ? tab.Left < strip.Left + limit : tab.Right > strip.Right - limit;
    };
    // Drops tabs from the front until the shown one clears the arrows. With tabs 90 wide in a
    // strip of 250, tab 2 ends at 270, past 210; starting from tab 1 it ends at 180, and the loop
    // stops. A tab too wide to fit ends up first, since first never passes FPageIndex.
    while (first < FPageIndex && outOfView())
        ++first;
    FFirstPage = first;
}

Integer TprmPageControl::TabHitTest(Integer X, Integer Y) const {
    // The arrows are tested before the tabs because a tab can run underneath them. The rest of
    // their area gives HTBORDER, which MouseDown ignores, so a near miss does not select the tab
    // below.
    if (FShowButtons && IsShowTabs()) {
        if (PointIn(NextArrowRect(), X, Y)) return PageNextHitCode;
        if (PointIn(PriorArrowRect(), X, Y)) return PagePriorHitCode;
        if (PointIn(GetControlTabRect(), X, Y)) return HTBORDER;
    }
    if (IsShowTabs())
        for (Integer i = FFirstPage; i < Integer(FPageList.size()); ++i)
            if (PointIn(Shrunk(GetTabRect(i), 1, 1), X, Y)) return PageTabHitCode + i;
    return HTCLIENT;
}

// Pages of hidden items are laid out too, all in the same rectangle, and only visibility decides
// which is seen. Bounds are shifted by the client area's place in the window.
void TprmPageControl::LayoutPages() {
    const TRect r = PagesRect();
    for (Integer i = 0; i < FItems.Count(); ++i)
        if (TWinControl* page = FItems.Items(i)->Page()) {
            const TRect client = ClientRectInWindow();
            page->SetBounds(client.Left + r.Left, client.Top + r.Top, r.Width(), r.Height());
        }
}

void TprmPageControl::Resize() {
    TprmCustomControl::Resize();
    LayoutPages();
    // A narrower strip can push the shown tab under the arrows.
    if (FPageIndex >= 0) ScrollIntoView();
}

void TprmPageControl::BiDiModeChanged() {
    TprmCustomControl::BiDiModeChanged();
    LayoutPages();
    Invalidate();
}

void TprmPageControl::FontChanged() {
    TprmCustomControl::FontChanged();
    FItems.CalcTabWidth();
    Invalidate();
}

void TprmPageControl::SetUpdateState(bool Updating) {
    if (Updating)
        FItems.BeginUpdate();
    else
        FItems.EndUpdate();
    Invalidate();
}

// ---------------------------------------------------------------- painting

void TprmPageControl::Paint() {
    if (IsUpdating()) return;
    TCanvas& canvas = *Canvas();
    canvas.Brush().SetColor(Color());
    if (FPageList.empty()) {
        canvas.FillRect(ClientRect());
    } else {
        canvas.FillRect(Shrunk(PagesRect(), 1, 1));
    }
    if (IsShowTabs()) {
        const std::optional<QRegion> saved = canvas.ClipRegion();
        const TRect strip = TabsRect();
        // DrawHHeader cuts each arrow area and tab it paints out of the clip region, so the fill
        // below reaches only the gaps and nothing is painted over. The saved clip must be put back
        // afterwards, or later drawing would miss those areas.
        DrawHHeader(canvas, strip);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(strip);
        canvas.SetClipRegion(saved);
    }
}

void TprmPageControl::DrawHHeader(TCanvas& Canvas, const TRect& Rect) {
    if (!IsShowTabs()) return;
    Canvas.IntersectClipRect(Rect);
    if (FShowButtons) {
        const TRect area = GetControlTabRect();
        Canvas.Brush().SetColor(Color());
        Canvas.FillRect(area);
        const TRect next = NextArrowRect(), prior = PriorArrowRect();
        const TColor nextColor = CanScrollNext() ? clBlack : TColor(0x808080);
        const TColor priorColor = FFirstPage > 0 ? clBlack : TColor(0x808080);
        Canvas.Pen().SetColor(nextColor);
        Canvas.Brush().SetColor(nextColor);
        // A triangle 15 wide pointing right. In the rectangle {231, 7, 248, 17} its corners are
        // (233, 7), (233, 17) and (248, 12). The prior arrow mirrors it.
        Canvas.Polygon(
            {{next.Right - 15, next.Top}, {next.Right - 15, next.Bottom}, {next.Right, next.Top + next.Height() / 2}});
        Canvas.Pen().SetColor(priorColor);
        Canvas.Brush().SetColor(priorColor);
        Canvas.Polygon({{prior.Left + 15, prior.Top},
                        {prior.Left + 15, prior.Bottom},
                        {prior.Left, prior.Top + prior.Height() / 2}});
        // Keeps a tab that runs under the arrows from being drawn over them.
        Canvas.ExcludeClipRect(area);
    }
    const TRect buttons = GetControlTabRect();
    for (Integer i = FFirstPage; i < Integer(FPageList.size()); ++i) {
        TRect tab = GetTabRect(i);
        DrawHTab(Canvas, i, tab);
        if (!FTabsOnSide && FShowButtons) {
            const bool reaches = UseRightToLeftAlignment() ? tab.Left < buttons.Right : tab.Right > buttons.Left;
            // The tab that reaches the arrows is drawn, partly clipped; those after it would be
            // wholly covered or outside.
            if (reaches) break;
        }
    }
}

void TprmPageControl::DrawHTab(TCanvas& Canvas, Integer Index, TRect& Rect) {
    if (Index < 0 || Index >= Integer(FPageList.size())) return;
    Canvas.Font().Assign(Font());
    Canvas.Font().SetStyle(TFontStyles{fsBold});
    const bool shown = Index == FPageIndex;
    TColor fill = 0xF5F5F5, text = 0x2F4F4F;
    if (shown) {
        // The shown tab's colour depends on the focus, which is why DoEnter and DoExit repaint the
        // control.
        fill = Focused() ? clHighlight : prmGraphics::LightenColor(clHighlight, 25);
        text = clWhite;
    }
    const TRect edge = Shrunk(Rect, 1, 1);
    prmGraphics::DrawFlatEdge(Canvas, edge, shown ? TColor(0xEB6325) : BorderColor(), false);
    const TRect inner = Shrunk(edge, 1, 1);
    Canvas.Brush().SetColor(fill);
    Canvas.FillRect(inner);
    Canvas.Font().SetColor(text);
    // Cleared so the text does not paint a background over the fill, then made solid again for the
    // fills that follow.
    Canvas.Brush().SetStyle(bsClear);
    TTextFlags flags{txtCenter, txtMiddle, txtSingleLine};
    if (UseRightToLeftAlignment()) flags.Include(txtRtlReading);
    prmTextUtils::DrawString(Canvas, prmTextUtils::CaptionText(FPageList[size_t(Index)]->Caption()), inner, flags);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.ExcludeClipRect(edge);
}

// ---------------------------------------------------------------- input

void TprmPageControl::NextButtonClick() {
    if (CanScrollNext()) SetFirstPage(FFirstPage + 1);
}

void TprmPageControl::PriorButtonClick() {
    if (FFirstPage > 0) SetFirstPage(FFirstPage - 1);
}

void TprmPageControl::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomControl::KeyDown(Key, Shift);
    const Integer count = Integer(FPageList.size());
    const bool rtl = UseRightToLeftAlignment();
    const bool ctrlOnly = Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if (ctrlOnly && count > 0 && (Key == VkTab || Key == VkPageDown || Key == VkPageUp)) {
        const bool forward = Key == VkTab ? !Shift.Contains(ssShift) : Key == VkPageDown;
        // Ctrl keys wrap round: with 3 pages, forward from 2 gives 3 % 3 = 0, and back from 0
        // gives (0 - 1 + 3) % 3 = 2. The plain keys below stop at either end.
        SelectPage(forward ? (FPageIndex + 1) % count : (FPageIndex - 1 + count) % count, false);
        // A zero key marks the press as handled, even when the page did not change.
        Key = 0;
        return;
    }
    if (!NoModifier(Shift)) return;
    // Right to left, the left and right arrows swap meaning to follow the tabs on screen; Page Up
    // and Page Down do not.
    switch (Key) {
    case VkLeft:
        rtl ? NextPage() : PriorPage();
        break;
    case VkRight:
        rtl ? PriorPage() : NextPage();
        break;
    case VkPageUp:
        PriorPage();
        break;
    case VkPageDown:
        NextPage();
        break;
    default:
        return;
    }
    Key = 0;
}

void TprmPageControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || FPageList.empty()) return;
    const Integer hit = TabHitTest(X, Y);
    // The arrows select the neighbouring page instead of just scrolling, and ShowPage then brings
    // its tab into view. OnSelectPage can refuse this as it can a click on a tab.
    if (hit == PageNextHitCode)
        NextPage();
    else if (hit == PagePriorHitCode)
        PriorPage();
    else if (hit >= PageTabHitCode)
        SetPageIndex(hit - PageTabHitCode);
    else if (hit == HTCLIENT && !Focused())
        SetFocus();
}
