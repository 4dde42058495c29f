/*
 * Implements a row list whose data sits behind a model, while the control does the picking,
 * scrolling and drawing. Row changes reach the control through the model's OnUpdate callback,
 * which asks for a repaint unless an update bracket is open. Arrow keys, wheel and touch end in
 * ChangeItemIndex, which clamps the index, scrolls the row into view and raises the change event.
 * The current index lives in the model, the top row and row height in the control. A concrete list
 * has to call CreateItems in its constructor before its rows are used.
 */
#include "modules/pos/tillcore/posLists.h"

#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>

// ---------------------------------------------------------------- row models

void TposItems::SetUpdating(bool Value) {
    if (Value)
        BeginUpdate();
    else
        EndUpdate();
}

// Brackets nest: after two BeginUpdate calls the first EndUpdate only counts down to 1, the second
// reaches 0 and reports once. A surplus call at 0 is ignored, as a negative count would read as an
// open bracket.
void TposItems::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) Update();
}

// A call inside a bracket is dropped, not queued; the closing EndUpdate reports in its place.
void TposItems::Update() {
    if (Updating()) return;
    if (OnUpdate) OnUpdate();
}

void TposCustomListItem::SetParent(TposCustomListItems* Value) {
    if (Value == FParent) return;
    std::unique_ptr<TposCustomListItem> self;
    // Take hands over ownership, so the row survives leaving its old list.
    if (FParent) self = FParent->Take(this);
    // A row without a parent is owned by the caller through a plain pointer. That ownership passes
    // to the new list here, so the row must come from new and the caller must not delete it
    // afterwards.
    if (!self) self.reset(this);
    FParent = Value;
    if (Value)
        Value->FList.push_back(std::move(self));
    else
        self.release(); // no list holds it: the caller does
}

TposCustomListItems::~TposCustomListItems() {
    FList.clear();
}

// The pointer is moved out before the erase, which then destroys only an empty slot. The row's
// FParent is left for SetParent to change.
std::unique_ptr<TposCustomListItem> TposCustomListItems::Take(TposCustomListItem* Item) {
    auto it = std::find_if(FList.begin(), FList.end(), [Item](const auto& P) { return P.get() == Item; });
    if (it == FList.end()) return nullptr;
    std::unique_ptr<TposCustomListItem> taken = std::move(*it);
    FList.erase(it);
    return taken;
}

void TposCustomListItems::SetCountValue(Integer Value) {
    // A negative count is treated as 0.
    Value = std::max(Value, 0);
    while (Integer(FList.size()) > Value)
        FList.pop_back();
    // New rows go through the virtual CreateItem, so a derived model gets rows of its own type.
    while (Integer(FList.size()) < Value)
        AddItem(CreateItem());
}

void TposCustomListItems::Clear() {
    TposItems::Clear();
    FList.clear();
}

// The index is checked because removing rows does not adjust it: index 0 after Clear gives
// nullptr.
TposCustomListItem* TposCustomListItems::Current() const {
    return FItemIndex >= 0 && FItemIndex < GetCount() ? FList[size_t(FItemIndex)].get() : nullptr;
}

std::unique_ptr<TposCustomListItem> TposCustomListItems::CreateItem() {
    return std::make_unique<TposCustomListItem>();
}

void TposCustomListItems::AddItem(std::unique_ptr<TposCustomListItem> Item) {
    // The parent is set directly, since SetParent would adopt the plain pointer and leave the row
    // with two owners.
    Item->FParent = this;
    FList.push_back(std::move(Item));
}

void TposListItem::Paint(TCanvas& Canvas, Integer /*Index*/, const TRect& Rect, TColor BackColor, bool RightToLeft) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(BackColor);
    Canvas.FillRect(Rect);
    TposTextStyle style;
    style.Layout = tlCenter;
    style.SingleLine = true;
    style.RightToLeft = RightToLeft;
    posUtils::BidiAlignment(style);
    TRect r = Rect;
    posUtils::InflateRect(r, -1, -2);
    posThemes::Theme().PaintText(Canvas, FText, r, clDefault, BackColor, style);
}

TposListItem* TposListItems::Add(const std::string& vName, const std::string& vText, Integer vTag) {
    auto item = std::make_unique<TposListItem>();
    item->SetText(vText);
    item->SetName(vName);
    item->SetTag(vTag);
    // Released first, because SetParent takes ownership of the parentless row; keeping the
    // unique_ptr would delete it twice.
    TposListItem* added = item.release();
    added->SetParent(this);
    // Each Add reports a change, so put a long series of them between BeginUpdate and EndUpdate to
    // get one report.
    Update();
    return added;
}

// The cast is unchecked: rows that arrive through AddItem or SetParent must be TposListItem too.
TposListItem* TposListItems::Items(Integer Index) const {
    return static_cast<TposListItem*>(TposCustomListItems::Items(Index));
}

TposListItem* TposListItems::Current() const {
    return static_cast<TposListItem*>(TposCustomListItems::Current());
}

void TposListItems::PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool RightToLeft) {
    Items(Index)->Paint(Canvas, Index, Rect, Color, RightToLeft);
}

std::unique_ptr<TposCustomListItem> TposListItems::CreateItem() {
    return std::make_unique<TposListItem>();
}

bool TposListItems::UseRightToLeftAlignment() const {
    return FList && FList->UseRightToLeft();
}

// ---------------------------------------------------------------- the list

TposCustomList::TposCustomList() {
    TposFrameStyle style = Style();
    style.Exclude(fsMouseClick);
    SetStyle(style);
    SetBounds(Left(), Top(), 60, 22);
}

TposCustomList::~TposCustomList() {
    FItems.reset();
}

// DoCreateItems is pure virtual here, so TposCustomList's own constructor could not make this
// call. The callback captures this, and the model is owned by the list.
void TposCustomList::CreateItems() {
    FItems = DoCreateItems();
    FItems->OnUpdate = [this] { DoUpdate(); };
}

// FItems is null until CreateItems has run, so earlier calls do nothing. Calls inside a bracket
// are dropped as well; the last EndUpdate comes back here with the count already at 0.
void TposCustomList::Invalidate() {
    if (FItems && !FItems->Updating()) TposNavigatedFrame::Invalidate();
}

TRect TposCustomList::GetContentRect() const {
    TRect r = TposNavigatedFrame::GetContentRect();
    // The header takes one row's height, so row positions, hit tests and the page size all start
    // below it.
    if (FShowHeader) r.Top += FItemHeight;
    return r;
}

TposFrameInputs TposCustomList::GetInputs() const {
    TposFrameInputs inputs = TposNavigatedFrame::GetInputs();
    inputs.Include(fiArrow);
    return inputs;
}

// Counts whole rows only: a height of 100 with rows of 22 gives 4, though PaintContent also draws
// the cut-off fifth.
Integer TposCustomList::GetVisibleItemsCount() const {
    return GetVisibleItemsCount(GetContentRect().Height());
}

Integer TposCustomList::PosToIndex(Integer Y) const {
    const TRect r = GetContentRect();
    // Tested before dividing, because integer division rounds towards zero and would turn a point
    // just above the rows into row 0. The result may lie past the last row, hence IsValidItem in
    // DoMouseDown.
    if (Y < r.Top || FItemHeight <= 0) return -1;
    return ViewToIndex((Y - r.Top) / FItemHeight);
}

// Returns false and leaves R alone for a row above the top one. For a row below the area R is
// filled in, but the result is still false.
bool TposCustomList::GetItemRect(Integer I, TRect& R) const {
    const Integer v = IndexToView(I);
    if (v < 0) return false;
    const TRect content = GetContentRect();
    R = content;
    R.Top = content.Top + v * FItemHeight;
    R.Bottom = R.Top + FItemHeight;
    return content.Bottom >= R.Top;
}

void TposCustomList::InvalidateItem(Integer I) {
    TRect r;
    if (GetItemRect(I, r)) InvalidateRect(r);
}

void TposCustomList::SetItemIndex(Integer Value) {
    if (Value != FItems->ItemIndex()) ChangeItemIndex(Value, false);
}

void TposCustomList::SetTopIndex(Integer Value) {
    const Integer n = GetVisibleItemsCount();
    const Integer max = std::max(FItems->Count() - n, 0);
    // Keeps the last page full: with 25 rows and 10 visible the highest top is 15, so asking for
    // 20 gives 15. If all rows fit, the top is 0.
    Value = std::max(std::min(Value, max), 0);
    const Integer old = FTopIndex;
    FTopIndex = Value;
    if (std::abs(old - Value) < n)
        ItemsScroll(old - Value);
    else
        Invalidate();
}

Integer TposCustomList::Page() const {
    const Integer n = GetVisibleItemsCount();
    return n > 0 ? FTopIndex / n : 0;
}

void TposCustomList::SetPage(Integer Value) {
    const Integer n = GetVisibleItemsCount();
    if (n <= 0) {
        SetTopIndex(0);
        return;
    }
    Integer t = Value * n;
    // A page past the end becomes the last one: with 25 rows and 10 visible, page 5 asks for 50
    // and gets 10 * (24 / 10) = 20, which SetTopIndex then limits to 15.
    if (t > FItems->Count() - 1) t = n * ((FItems->Count() - 1) / n);
    SetTopIndex(t);
}

// Aligns to page starts instead of scrolling as little as possible: index 17 with 10 visible rows
// puts 10 on top.
void TposCustomList::ShowPageOfIndex(Integer I) {
    const Integer n = GetVisibleItemsCount();
    if (n > 0) SetTopIndex(n * (I / n));
}

bool TposCustomList::ShowItem(Integer I) {
    const Integer n = GetVisibleItemsCount();
    const Integer t = FTopIndex;
    if (I < t) {
        SetTopIndex(I);
        return false;
    }
    if (I >= t + n) {
        // Makes the row the last whole one: index 24 with 10 visible rows needs top 15.
        SetTopIndex(I - n + 1);
        if (FTopIndex + n != I + 1) return false;
    }
    InvalidateItem(I);
    return true;
}

bool TposCustomList::ChangeItemIndex(Integer vItem, bool ClampLow) {
    if (vItem == FItems->ItemIndex()) return false;
    // The upper limit comes first, so on an empty list the index becomes -1, and then 0 if
    // ClampLow is set.
    if (vItem >= FItems->Count()) vItem = FItems->Count() - 1;
    if (ClampLow && vItem < 0)
        vItem = 0;
    else if (vItem < -1)
        vItem = -1;
    // Tested again after clamping, so that Down on the last row causes neither repaint nor event.
    if (vItem == FItems->ItemIndex()) return false;
    const Integer old = FItems->ItemIndex();
    FItems->SetItemIndex(vItem);
    // Marked before ShowItem can move the top row, from which GetItemRect works out the position.
    InvalidateItem(old);
    ShowItem(vItem);
    // A change made inside a bracket raises no event, and closing the bracket does not make up for
    // it.
    if (!FItems->Updating() && !Designing()) DoItemIndexChanged();
    return true;
}

void TposCustomList::ItemsScroll(Integer /*Delta*/) {
    Invalidate();
}

void TposCustomList::SetItemHeight(Integer Value) {
    if (FItemHeight == Value) return;
    FItemHeight = Value;
    Invalidate();
}

void TposCustomList::SetShowHeader(bool Value) {
    if (FShowHeader == Value) return;
    FShowHeader = Value;
    Invalidate();
}

void TposCustomList::SetShowSelected(bool Value) {
    if (FShowSelected == Value) return;
    FShowSelected = Value;
    Invalidate();
}

void TposCustomList::FirstItem() {
    SetItemIndex(0);
}
void TposCustomList::LastItem() {
    SetItemIndex(FItems->Count() - 1);
}
void TposCustomList::NextPage() {
    ChangeItemIndex(ItemIndex() + GetVisibleItemsCount(), true);
}
void TposCustomList::PriorPage() {
    ChangeItemIndex(ItemIndex() - GetVisibleItemsCount(), true);
}

// Keys with a modifier are left to the frame. PageKey comes first and so wins over the cases
// below.
bool TposCustomList::ProcessKey(Word& Key, TShiftState Shift) {
    if (!Shift.Empty()) return false;
    if (PageKey(Key)) return true;
    switch (Key) {
    case tkKeys::VkReturn:
        DblClick();
        return true;
    case tkKeys::VkEnd:
        ChangeItemIndex(FItems->Count() - 1, true);
        return true;
    case tkKeys::VkHome:
        ChangeItemIndex(0, true);
        return true;
    case tkKeys::VkUp:
        ChangeItemIndex(ItemIndex() - 1, true);
        return true;
    case tkKeys::VkDown:
        ChangeItemIndex(ItemIndex() + 1, true);
        return true;
    default:
        return false;
    }
}

bool TposCustomList::DoKeyDown(Word& Key, TShiftState Shift) {
    if (ProcessKey(Key, Shift)) return true;
    return TposNavigatedFrame::DoKeyDown(Key, Shift);
}

// Moves the current row by one whatever the size of Delta, and uses up the event even at either
// end.
bool TposCustomList::MouseWheel(TShiftState /*Shift*/, Integer Delta) {
    if (Delta < 0)
        ChangeItemIndex(ItemIndex() + 1, true);
    else if (Delta > 0)
        ChangeItemIndex(ItemIndex() - 1, true);
    return true;
}

void TposCustomList::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TposNavigatedFrame::ChangeScale(M, D, DpiChange);
    if (D != 0) FItemHeight = tkGraphics::MulDiv(FItemHeight, M, D);
}

void TposCustomList::DoMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    const TRect content = GetContentRect();
    const bool inContent = X >= content.Left && X < content.Right && Y >= content.Top && Y < content.Bottom;
    // The second press of a double click, and presses on the header or below the last row, go to
    // the frame instead.
    if (!Shift.Contains(ssDouble) && inContent && IsValidItem(PosToIndex(Y))) {
        SetItemIndex(PosToIndex(Y));
        return;
    }
    TposNavigatedFrame::DoMouseDown(Button, Shift, X, Y);
}

void TposCustomList::PaintContent(TCanvas& Canvas, const TRect& Rect, TColor Color) {
    TposNavigatedFrame::PaintContent(Canvas, Rect, Color);
    TposTheme& theme = posThemes::Theme();
    TRect r = Rect;
    r.Bottom = r.Top + FItemHeight;
    const bool rtl = UseRightToLeft();
    Integer i = FTopIndex;
    while (r.Top < Rect.Bottom && i >= 0 && i < FItems->Count()) {
        const TColor back = theme.CalcBackColor(this->Color());
        Canvas.Brush().SetStyle(bsSolid);
        TColor row;
        if (FShowSelected && i == ItemIndex()) {
            row = posUtils::MixColors(theme.HighlightColor(), back, 140);
            Canvas.Font().SetColor(theme.CalcTextColor(row));
        } else {
            // Striped by row index, not by screen position, so a row keeps its shade while
            // scrolling.
            row = posUtils::MixColors(i % 2 != 0 ? clWhite : clBlack, back, 10);
        }
        FItems->PaintItem(Canvas, i, r, row, rtl);
        r.Offset(0, FItemHeight);
        ++i;
    }
    // Covers what the rows left free; without rows that is the whole area.
    if (r.Top < Rect.Bottom) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(GetBackColor());
        Canvas.FillRect({Rect.Left, r.Top, Rect.Right, Rect.Bottom});
    }
}

TposList::TposList() {
    // While this constructor runs, the virtual call reaches TposList::DoCreateItems, even in an
    // object of a derived class.
    CreateItems();
}

std::unique_ptr<TposItems> TposList::DoCreateItems() {
    return std::make_unique<TposListItems>(this);
}

void TposList::DoItemIndexChanged() {
    TposCustomList::DoItemIndexChanged();
    // With index -1 there is no current row, so the handler is not called.
    if (TposListItem* current = Items().Current(); current && OnItemChanged) OnItemChanged(this, current);
}
