/*
 * Lays out buttons in rows within a control and turns presses and keys into clicks on them. Button
 * positions are not kept between calls: TposStuffLocator::EnumStuffs works them out anew from a
 * start index, and painting, hit testing, paging and height all use that walk so that they agree.
 * A press is remembered in FDownItem from MouseDown to MouseUp, which first clicks the button
 * itself and then reports its object to the list and to OnStuffClick. The classes at the end draw
 * single buttons and hold them in lists.
 */
#include "modules/pos/tillcore/posStuffs.h"

#include "platform/rtl/rtlScope.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>

namespace {
// Right and bottom edges are excluded, so two adjoining buttons never both claim a point.
bool HoldsPoint(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}
} // namespace

void TposListStuffItem::Click() {
    // A click that leads back here while Item->Click is still running is ignored.
    if (!Item || FLock) return;
    FLock = true;
    const rtl::TScopeExit unlock([this]() noexcept { FLock = false; });
    Item->Click();
}

// ---------------------------------------------------------------- locator

Integer TposStuffLocator::EnumStuffs(Integer T, bool Reverse, const TRect& R, const TLocatorProc& Proc) {
    // Places buttons row by row from T, forwards or backwards, and passes each one that fits to
    // Proc. The result is the index of the last button accepted, or -1 if there was none. Without
    // Proc the walk only measures, which is how the paging methods find where a page ends.
    TposStuffs& s = *FStuffs;
    const Integer padding = s.ItemPadding();
    // The gaps between columns are taken off first: a width of 320 with 3 columns and padding 10
    // gives (320 - 20) / 3 = 100.
    const Integer colWidth = s.Columns() > 0 ? (R.Width() - (s.Columns() - 1) * padding) / s.Columns() : 0;
    Integer result = -1;
    const IposStuffListPtr list = s.Items();
    if (!list) return -1;
    const Integer count = list->GetCount();
    // Also covers an empty list, and a backward walk that starts before the first button.
    if (T >= count || T < 0) return -1;
    const Integer rowHeight =
        s.Rows() > 0 ? (R.Height() + padding) / s.Rows() - padding : list->GetDrawSize() * s.ItemHeight() / 100;
    if (rowHeight <= 0) return -1;
    auto widthOf = [&](Integer I) {
        // Without fixed columns the width is a percentage of the button's own draw size: size 150
        // at 60 gives 90. It reads the button, so the index must be in range.
        return s.Columns() > 0 ? colWidth : list->GetItems(I)->GetDrawSize() * s.ItemWidth() / 100;
    };
    auto outOfRange = [&](Integer I) { return Reverse ? I < 0 : I >= count; };
    const bool rtl = s.UseRightToLeft();
    Integer top = R.Top;
    Integer bottom = top + rowHeight;
    Integer row = 0;
    Integer i = T;
    // Only rows that fit as a whole are laid out; a cut-off row is left for the next page.
    while (bottom <= R.Bottom) {
        if (row > 0) top += padding;
        Integer left = R.Left;
        Integer right = left + widthOf(i);
        Integer n = 0;
        const Integer rowStart = i;
        while (right <= R.Right) {
            if (Proc) {
                TRect p{left, top, right, bottom};
                if (rtl) {
                    // Positions are worked out from left to right and mirrored only here: in an
                    // area from 0 to 300, a button at 0 to 100 moves to 200 to 300.
                    p.Left = R.Left + R.Right - right;
                    p.Right = R.Left + R.Right - left;
                }
                // Stops before result is updated, so a refused button is not counted.
                if (!Proc(i, p, list->GetItems(i))) return result;
            }
            result = i;
            i = Reverse ? i - 1 : i + 1;
            ++n;
            // Has to precede the next test and widthOf, which both read button i.
            if (outOfRange(i)) break;
            // A breaker starts a new row. It is tested only after a button has been placed, so a
            // breaker that opens a row does not end it at once.
            if (list->GetItems(i)->GetAttributes().Contains(saBreaker)) break;
            if (s.Columns() > 0 && n >= s.Columns()) break;
            left = right + padding;
            right = left + widthOf(i);
        }
        if (outOfRange(i)) break;
        // A button wider than the area never fits: the layout stops there.
        if (i == rowStart) break;
        ++row;
        top = bottom;
        bottom += rowHeight;
    }
    return result;
}

// Keeps the whole page for callers that need every button; the callback returns true so that the
// walk runs until the area is full.
void TposStuffLocator::CreateList(Integer T, bool Reverse, const TRect& R) {
    FItems.clear();
    EnumStuffs(T, Reverse, R, [this](Integer Index, const TRect& Rect, const IposStuffPtr& Stuff) {
        auto item = std::make_unique<TposListStuffItem>();
        item->Rect = Rect;
        item->Item = Stuff;
        item->Index = Index;
        FItems.push_back(std::move(item));
        return true;
    });
}

std::unique_ptr<TposListStuffItem> TposStuffLocator::CheckXY(Integer T, bool Reverse, const TRect& R, Integer X,
                                                             Integer Y) {
    // The callback ends the walk at the first hit. A point in a gap or beyond the last button
    // gives null.
    std::unique_ptr<TposListStuffItem> found;
    EnumStuffs(T, Reverse, R, [&](Integer Index, const TRect& Rect, const IposStuffPtr& Stuff) {
        if (!HoldsPoint(Rect, X, Y)) return true;
        found = std::make_unique<TposListStuffItem>();
        found->Rect = Rect;
        found->Item = Stuff;
        found->Index = Index;
        return false;
    });
    return found;
}

std::unique_ptr<TposListStuffItem> TposStuffLocator::CheckIndex(Integer T, bool Reverse, const TRect& R,
                                                                Integer Index) {
    // Null also means that the button exists but does not fit on the page starting at T; NextItem
    // relies on this to decide when to turn the page.
    std::unique_ptr<TposListStuffItem> found;
    EnumStuffs(T, Reverse, R, [&](Integer I, const TRect& Rect, const IposStuffPtr& Stuff) {
        if (I != Index) return true;
        found = std::make_unique<TposListStuffItem>();
        found->Rect = Rect;
        found->Item = Stuff;
        found->Index = I;
        return false;
    });
    return found;
}

bool TposStuffLocator::IndexFound(Integer T, bool Reverse, const TRect& R, Integer Index) {
    return CheckIndex(T, Reverse, R, Index) != nullptr;
}

// ---------------------------------------------------------------- control

TposStuffs::TposStuffs() {
    TposFrameStyle style = Style();
    style.Exclude(fsMouseClick);
    SetStyle(style);
    SetOpaqueStyle(opqOpaque);
}

TposStuffs::~TposStuffs() {
    // The pressed button goes before the list, because its reference need not keep the button
    // alive; see TposStuffItems::GetItems.
    FDownItem.reset();
    FItems.reset();
}

// Top, current and pressed button all refer to the old list, so they are reset before the new one
// takes its place. Each button is then told which control shows it.
void TposStuffs::SetItems(IposStuffListPtr Value) {
    BeginUpdate();
    FTopIndex = 0;
    FItemIndex = -1;
    FDownItem.reset();
    FItems = std::move(Value);
    if (FItems)
        for (Integer i = 0; i < FItems->GetCount(); ++i)
            FItems->GetItems(i)->SetStuffs(this);
    EndUpdate();
    Invalidate();
}

void TposStuffs::Clear() {
    BeginUpdate();
    FTopIndex = 0;
    FItemIndex = -1;
    FDownItem.reset();
    // The list object stays attached and only its buttons go, so the control can be filled again
    // without SetItems.
    if (FItems) FItems->Clear();
    EndUpdate();
    Invalidate();
}

IposStuffPtr TposStuffs::Selected() const {
    return FItemIndex >= 0 && FItemIndex < Count() ? FItems->GetItems(FItemIndex) : nullptr;
}

// Repaints the old and the new button but does not scroll; the caller has to bring the button into
// view.
void TposStuffs::SetItemIndex(Integer Value) {
    if (FItemIndex == Value) return;
    if (FItemIndex >= 0) InvalidateItem(FItemIndex);
    FItemIndex = Value;
    if (FItemIndex >= 0) InvalidateItem(FItemIndex);
}

void TposStuffs::SetTopIndex(Integer Value) {
    if (FTopIndex == Value) return;
    FTopIndex = Value;
    Invalidate();
}

// False for any button that is not on the current page. Rect is cleared only for one before the
// top; for one after the page it keeps its old value. Every call repeats the layout walk.
bool TposStuffs::GetItemRect(Integer Index, TRect& Rect) {
    if (Index < FTopIndex) {
        Rect = {};
        return false;
    }
    TposStuffLocator locator(this);
    if (auto found = locator.CheckIndex(FTopIndex, false, GetInnerRect(), Index)) {
        Rect = found->Rect;
        return true;
    }
    return false;
}

void TposStuffs::InvalidateItem(Integer Index) {
    TRect r;
    if (GetItemRect(Index, r)) InvalidateRect(r);
}

void TposStuffs::NextPage() {
    if (!FItems) return;
    const TRect area = GetInnerRect();
    BeginUpdate();
    TposStuffLocator locator(this);
    // One past the last button that fits: if 0 to 11 are shown, the next page starts at 12. If the
    // last button is already shown, this equals Count() and nothing moves.
    const Integer n = locator.EnumStuffs(FTopIndex, false, area, nullptr) + 1;
    if (n >= 0 && n < Count()) {
        SetTopIndex(n);
        SetItemIndex(n);
    }
    EndUpdate();
}

void TposStuffs::PriorPage() {
    if (!FItems || FTopIndex <= 0) return;
    TposStuffLocator locator(this);
    // Fills a page backwards from the button before the top, since pages may hold different
    // numbers of buttons. With 12 on top and room for twelve, the walk goes from 11 to 0 and the
    // new top is 0.
    const Integer f = locator.EnumStuffs(FTopIndex - 1, true, GetInnerRect(), nullptr);
    if (f < 0) return;
    BeginUpdate();
    // Comes before SetTopIndex, which changes the FTopIndex used here.
    SetItemIndex(FTopIndex - 1);
    SetTopIndex(f);
    EndUpdate();
}

void TposStuffs::LastPage() {
    if (!FItems) return;
    const TRect area = GetInnerRect();
    BeginUpdate();
    TposStuffLocator locator(this);
    // Walking back from the end fills the last page: of 30 equal buttons with room for 12, the top
    // becomes 18.
    const Integer f = locator.EnumStuffs(Count() - 1, true, area, nullptr);
    if (f >= 0 && f < Count()) {
        SetTopIndex(f);
        SetItemIndex(f);
    }
    EndUpdate();
}

void TposStuffs::FirstItem() {
    if (Count() <= 0) return;
    SetItemIndex(0);
    SetTopIndex(0);
}

void TposStuffs::LastItem() {
    if (Count() > 0) LastPage();
}

void TposStuffs::NextItem() {
    if (!FItems || FItemIndex >= Count() - 1) return;
    TposStuffLocator locator(this);
    // If the next button is not on this page, NextPage turns the page and selects its first
    // button, which is that same one.
    if (locator.IndexFound(FTopIndex, false, GetInnerRect(), FItemIndex + 1))
        SetItemIndex(FItemIndex + 1);
    else
        NextPage();
}

void TposStuffs::PriorItem() {
    if (!FItems || FItemIndex <= 0) return;
    const Integer p = FItemIndex - 1;
    if (p < FTopIndex) {
        FItemIndex = p;
        PriorPage();
    } else {
        SetItemIndex(p);
    }
}

void TposStuffs::StuffClicked(const IposStuffPtr& S) {
    // Fetched before the handlers run. A button without an object is reported to nobody.
    TObject* object = S ? S->GetObject() : nullptr;
    if (!object) return;
    if (FItems) FItems->ItemClick(object);
    if (OnStuffClick) OnStuffClick(object);
}

// Does from the keyboard what MouseUp does for a press, with a temporary FDownItem that is dropped
// on every way out.
void TposStuffs::ClickItem() {
    IposStuffPtr s = Selected();
    if (!s) return;
    FDownItem = std::make_unique<TposListStuffItem>();
    FDownItem->Item = s;
    const rtl::TScopeExit release([this]() noexcept { FDownItem.reset(); });
    if (FInteractive) FDownItem->Click();
    // The button's own click may have called Clear or SetItems, which drop FDownItem; the click is
    // then not reported.
    if (FDownItem) StuffClicked(s);
}

// Measures only the buttons that fit in the present area from the top index on, not the whole
// list. If none fits, the height is 0.
Integer TposStuffs::CalcHeight() {
    TposStuffLocator locator(this);
    locator.CreateList(FTopIndex, false, GetInnerRect());
    if (locator.Count() == 0) return 0;
    Integer top = locator.Items(0)->Rect.Top, bottom = top;
    for (Integer i = 0; i < locator.Count(); ++i) {
        top = std::min(top, locator.Items(i)->Rect.Top);
        bottom = std::max(bottom, locator.Items(i)->Rect.Bottom);
    }
    return bottom - top;
}

TposFrameInputs TposStuffs::GetInputs() const {
    TposFrameInputs inputs = TposNavigatedFrame::GetInputs();
    inputs.Include(fiArrow);
    return inputs;
}

bool TposStuffs::ProcessKey(Word& Key, TShiftState Shift) {
    if (!FItems || !Shift.Empty()) return false;
    if (PageKey(Key)) return true;
    switch (Key) {
    case tkKeys::VkReturn:
        ClickItem();
        return true;
    case tkKeys::VkLeft:
        NextItem();
        return true;
    case tkKeys::VkRight:
        PriorItem();
        return true;
    default:
        return false;
    }
}

bool TposStuffs::DoKeyDown(Word& Key, TShiftState Shift) {
    if (ProcessKey(Key, Shift)) return true;
    return TposNavigatedFrame::DoKeyDown(Key, Shift);
}

// Both places are marked for repaint, the old one first, because its rectangle is lost once the
// new item moves in.
void TposStuffs::SetDownItem(std::unique_ptr<TposListStuffItem> Value) {
    if (FDownItem) InvalidateRect(FDownItem->Rect);
    FDownItem = std::move(Value);
    if (FDownItem) InvalidateRect(FDownItem->Rect);
}

void TposStuffs::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    FDownItem.reset();
    TposNavigatedFrame::MouseDown(Button, Shift, X, Y);
    // In these cases no button is held down, and MouseUp then only repaints.
    if (FReadOnly || Button != mbLeft || ActiveSubFrame() != nullptr) return;
    TposStuffLocator locator(this);
    SetDownItem(locator.CheckXY(FTopIndex, false, GetInnerRect(), X, Y));
    if (FDownItem) FDownItem->State = true;
}

void TposStuffs::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TposNavigatedFrame::MouseMove(Shift, X, Y);
    if (!FCaptured || !FDownItem) return;
    const bool inside = HoldsPoint(FDownItem->Rect, X, Y);
    // Repaints only when the pointer crosses the button's edge, not on every move. FDownItem is
    // kept, so sliding back shows the button pressed again.
    if (inside != FDownItem->State) {
        FDownItem->State = inside;
        InvalidateRect(FDownItem->Rect);
    }
}

void TposStuffs::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Runs after the frame's MouseUp at the end, and also if a handler throws.
    const rtl::TScopeExit release([this]() noexcept { FDownItem.reset(); });
    if (Button == mbLeft) {
        if (FDownItem) {
            // Copied now, because a click handler may drop FDownItem before the repaint below
            // needs the rectangle.
            const TRect kept = FDownItem->Rect;
            const Integer old = FItemIndex;
            // Set before the click, so that handlers find the clicked button through Selected. The
            // field is written directly because the repaint follows below.
            FItemIndex = FDownItem->Index;
            if (!FReadOnly) {
                posThemes::Themes().PlaySound("CLICK", false, false);
                if (FInteractive) FDownItem->Click();
                if (FDownItem) StuffClicked(FDownItem->Item);
            }
            // With rfrControl a click may change other buttons as well, so everything is redrawn;
            // otherwise the old and the new current button are enough.
            if (!FReadOnly && FRefreshMode == rfrControl) {
                Invalidate();
            } else {
                if (old != FItemIndex) InvalidateItem(old);
                InvalidateRect(kept);
            }
        } else {
            Invalidate();
        }
    }
    TposNavigatedFrame::MouseUp(Button, Shift, X, Y);
}

void TposStuffs::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TposNavigatedFrame::ChangeScale(M, D, DpiChange);
    if (D == 0) return;
    // Skipped for a DPI change, while the height is scaled either way: at 3 to 2 a width of 100
    // becomes 150 only if DpiChange is false.
    if (!DpiChange) FItemWidth = tkGraphics::MulDiv(FItemWidth, M, D);
    FItemHeight = tkGraphics::MulDiv(FItemHeight, M, D);
    Invalidate();
}

void TposStuffs::PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) {
    if (Designing()) {
        Canvas.Brush().SetStyle(Opaque() ? bsSolid : bsClear);
        Canvas.Brush().SetColor(Color);
        Canvas.Pen().SetStyle(psDash);
        Canvas.Pen().SetColor(Canvas.Font().Color());
        posUtils::PaintRect(Canvas, R);
        TRect r = R;
        posUtils::DrawText(Canvas, Name(), r, posUtils::DT_CENTER | posUtils::DT_VCENTER | posUtils::DT_SINGLELINE);
        ExcludeClipRect(Canvas, R);
        return;
    }
    TposStuffLocator locator(this);
    // Presses are located within GetInnerRect, so R has to be the same area for a press to hit the
    // button drawn there.
    locator.CreateList(FTopIndex, false, R);
    for (Integer i = 0; i < locator.Count(); ++i) {
        TposListStuffItem* placed = locator.Items(i);
        TposDrawStates states;
        // Drawn down only while the pointer is on the pressed button; MouseMove keeps State up to
        // date.
        if (FDownItem && FDownItem->State && FDownItem->Item == placed->Item) states.Include(pdsDown);
        if (AutoActive() && placed->Index == FItemIndex) states.Include(pdsActive);
        if (UseRightToLeft()) states.Include(pdsRightToLeft);
        // Set afresh for each button, because painting one can change the font colour; see
        // PaintBack.
        Canvas.Font().Assign(Font());
        if (FItems && placed->Item->GetObject()) FItems->ItemStates(placed->Item->GetObject(), states);
        placed->Item->Paint(Canvas, placed->Rect, FItemColor, states);
        // Takes the finished button out of the clip region, so that later painting on this canvas
        // does not cover it.
        Canvas.ExcludeClipRect(placed->Rect);
    }
}

// ---------------------------------------------------------------- ready-made buttons and lists

bool TposStuff::Paint(TCanvas& vCanvas, const TRect& vRect, TColor /*vColor*/, TposDrawStates /*vStates*/) {
    vCanvas.Rectangle(vRect);
    return true;
}

// Falls back to the plain rectangle if there is no inner button or it reports that it painted
// nothing.
bool TposOwnedStuff::Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) {
    if (!FStuff || !FStuff->Paint(vCanvas, vRect, vColor, vStates)) TposStuff::Paint(vCanvas, vRect, vColor, vStates);
    return true;
}

void TposOwnedStuff::Click() {
    TposStuff::Click();
    if (FStuff) FStuff->Click();
}

TposDrawStates TposStuffItem::PaintStates(TposDrawStates States, bool MultiLine) {
    TposDrawStates s = States + GetDrawStates();
    s.Include(pdsBorder);
    s.Exclude(pdsFocused);
    // Disabled and multi-line are cleared first, so flags already present in either set do not
    // count: only IsEnabled and the MultiLine argument decide.
    s.Exclude(pdsDisabled);
    s.Exclude(pdsMultiLine);
    if (!IsEnabled()) s.Include(pdsDisabled);
    if (MultiLine) s.Include(pdsMultiLine);
    return s;
}

// clDefault stands for the button's own colour. As a side effect the canvas font gets the text
// colour that the theme picks for this background, so call it before the text is drawn.
TColor TposStuffItem::PaintBack(TCanvas& Canvas, TColor Color) {
    const TColor back = Color == clDefault ? BackColor() : Color;
    Canvas.Font().SetColor(posThemes::Theme().CalcTextColor(back));
    return back;
}

bool TposStuffItem::Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) {
    const TposDrawStates states = PaintStates(vStates, vStates.Contains(pdsMultiLine));
    const TColor back = PaintBack(vCanvas, vColor);
    TRect text = vRect;
    // The text keeps one pixel more than the margin on each side: a margin of 4 insets it by 5.
    posUtils::InflateRect(text, -(GetMargin() + 1), -(GetMargin() + 1));
    TposTheme& theme = posThemes::Theme();
    theme.PaintButton(vCanvas, DisplayText(), GetShape(), vRect, text, clDefault, back, clDefault, theme.BorderSize(),
                      states);
    return true;
}

void TposStuffItem::Click() {
    if (IsEnabled()) DoClick();
}

bool TposButtonStuff::Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) {
    // Uses the button's own multi-line setting and ignores the one passed in by the control.
    const TposDrawStates states = PaintStates(vStates, FMultiLine);
    const TColor back = PaintBack(vCanvas, vColor);
    TRect text = vRect;
    posUtils::InflateRect(text, -FMargin, -FMargin);
    TposTheme& theme = posThemes::Theme();
    theme.PaintStuff(vCanvas, DisplayText(), FShape, vRect, text, clDefault, back, clDefault, theme.BorderSize(),
                     states);
    return true;
}

void TposButtonStuff::Click() {
    // An OnClick handler that clicks the same button again would otherwise call itself without
    // end.
    if (FLock) return;
    FLock = true;
    const rtl::TScopeExit unlock([this]() noexcept { FLock = false; });
    if (IsEnabled() && OnClick) OnClick(this);
    // Checks IsEnabled again, so a button that its OnClick handler has just disabled does not go
    // on to DoClick.
    TposStuffItem::Click();
}

void TposIStuffItems::Add(IposStuffPtr Stuff) {
    // Stuff must not be null, and this has to come before the move, which leaves it empty.
    Stuff->SetStuffs(FStuffs);
    FItems.push_back(std::move(Stuff));
    if (FStuffs) FStuffs->Invalidate();
}

void TposIStuffItems::Clear() {
    FItems.clear();
    if (FStuffs) FStuffs->Invalidate();
}

// With FOwnsObjects set, the list takes the button over, so it must not be added twice or deleted
// elsewhere. Otherwise the caller has to keep it alive for as long as it is listed.
TposStuffItem* TposStuffItems::Add(TposStuffItem* Item) {
    if (FOwnsObjects) FOwned.emplace_back(Item);
    FItems.push_back(Item);
    return Item;
}

IposStuffPtr TposStuffItems::GetItems(Integer Index) {
    // The list keeps its buttons: the reference does not.
    return posStuffs::Borrow<IposStuff>(*FItems.at(size_t(Index)));
}

void TposStuffItems::Clear() {
    // The plain pointers go first, so FItems never lists a button that is already destroyed.
    FItems.clear();
    FOwned.clear();
}
