// The owner-drawn list box: row geometry over the item-scrolled base,
// painting through each item's node painter, the selection, keys, the typed
// search, mouse presses with check marks and auto-scroll, reordering, and
// objects freed after the current event.

#include "framework/controls/prmCtrlsList.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlThreads.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace {

constexpr Word VkF2 = 0x71;
constexpr Word VkSpace = 0x20;
constexpr Word VkPageUp = 0x21;
constexpr Word VkPageDown = 0x22;
constexpr Word VkEnd = 0x23;
constexpr Word VkHome = 0x24;
constexpr Word VkUp = 0x26;
constexpr Word VkDown = 0x28;
constexpr Word VkC = 'C';

bool NoModifier(TShiftState Shift) {
    return !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
}

bool Meets(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Tells the list box when the mouse leaves its window.
class TLeaveWatcher : public QObject {
public:
    explicit TLeaveWatcher(std::function<void()> OnLeave) : FOnLeave(std::move(OnLeave)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Leave) FOnLeave();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FOnLeave;
};

} // namespace

// ---------------------------------------------------------------- construction

TprmCustomListBox::TprmCustomListBox() : FColumns(rtl::New<TprmPaintColumns>()) {
    SetScrollBars(ssVertical);
    SetTabStop(true);
    SetColor(clWhite);
    SetBounds(Left(), Top(), 120, 200);
    FLeaveWatcher = std::make_unique<TLeaveWatcher>([this] { FOverIndex = -1; });
    Widget()->installEventFilter(FLeaveWatcher.get());
}

void TprmCustomListBox::Created() {
    TprmCustomScrollControl::Created();
    // A concrete list box answers a list; the base shows none until given one.
    FOwnedItems = CreateItems();
    if (FOwnedItems) SetItems(FOwnedItems.get());
}

TprmCustomListBox::~TprmCustomListBox() {
    // From here on the items tell the list box nothing; owned data objects
    // still go with them.
    BeginUpdate();
    KillScrollTimer();
    if (QWidget* w = Widget()) w->removeEventFilter(FLeaveWatcher.get());
    if (FItems && FItems != FOwnedItems.get() && FItems->ListBox() == this) FItems->SetListBox(nullptr);
    if (FOwnedItems) FreeItems(FOwnedItems);
    FOwnedItems.reset();
    FItems = nullptr;
    FPosted.clear();
}

std::unique_ptr<TprmListItems> TprmListBox::CreateItems() {
    return rtl::New<TprmListItems>();
}

void TprmListBox::FreeItems(std::unique_ptr<TprmListItems>& Items) {
    Items.reset();
}

// ---------------------------------------------------------------- properties

void TprmCustomListBox::SetItems(TprmListItems* Value) {
    if (FItems && FItems != Value && FItems->ListBox() == this) FItems->SetListBox(nullptr);
    FItems = Value;
    if (FItems) FItems->SetListBox(this);
    UpdateScrollBars();
    DoInvalidate();
}

void TprmCustomListBox::SetAlwaysSelect(bool Value) {
    if (FAlwaysSelect == Value) return;
    FAlwaysSelect = Value;
    InvalidateItem(FItemIndex);
}

void TprmCustomListBox::SetShowHeader(bool Value) {
    if (FShowHeader == Value) return;
    FShowHeader = Value;
    UpdateScrollBars();
    DoInvalidate();
}

void TprmCustomListBox::SetShowCheckBoxes(bool Value) {
    if (FShowCheckBoxes == Value) return;
    FShowCheckBoxes = Value;
    DoInvalidate();
}

Integer TprmCustomListBox::ItemHeight() const {
    if (FImages) return std::max(FImages->Height() + 4, FItemHeight);
    return FItemHeight;
}

void TprmCustomListBox::SetItemHeight(Integer Value) {
    if (FItemHeight == Value) return;
    FItemHeight = Value;
    UpdateScrollBars();
    DoInvalidate();
}

void TprmCustomListBox::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    FImages = Value;
    if (ComponentState().Contains(csLoading)) return;
    UpdateScrollBars();
    DoInvalidate();
}

std::string TprmCustomListBox::Text() const {
    const TprmListItem* item = Selected();
    return item ? item->Text() : std::string();
}

TprmListItem* TprmCustomListBox::Selected() const {
    return IsItemValid(FItemIndex) ? FItems->Items(FItemIndex) : nullptr;
}

TObject* TprmCustomListBox::SelectedData() const {
    const TprmListItem* item = Selected();
    return item ? item->Data() : nullptr;
}

Integer TprmCustomListBox::SelectedTag() const {
    const TprmListItem* item = Selected();
    return item ? static_cast<Integer>(static_cast<uint32_t>(item->Tag())) : 0;
}

void TprmCustomListBox::SetSelectedTag(Int64 Value) {
    SetItemIndex(FItems ? FItems->IndexOfTag(Value) : -1);
}

std::string TprmCustomListBox::SelectedText() const {
    return Text();
}

std::string TprmCustomListBox::SelectedName() const {
    const TprmListItem* item = Selected();
    return item ? item->Name() : std::string();
}

ITimerClock& TprmCustomListBox::Clock() {
    if (FClock) return *FClock;
    if (!FQtClock) FQtClock = std::make_unique<TQtTimerClock>();
    return *FQtClock;
}

Int64 TprmCustomListBox::Tick() const {
    if (FTickSource) return FTickSource();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- row geometry

TRect TprmCustomListBox::VirtualRect() {
    TRect r = TprmCustomScrollControl::VirtualRect();
    if (FShowHeader) r.Top += GetHeaderHeight();
    return r;
}

TRect TprmCustomListBox::GetHeaderRect() {
    TRect r = TprmCustomScrollControl::VirtualRect();
    r.Bottom = r.Top + GetHeaderHeight();
    return r;
}

Integer TprmCustomListBox::GetVCompletedItems(Integer Height) {
    const Integer h = ItemHeight();
    return h > 0 ? std::max(0, Height / h) : 0;
}

bool TprmCustomListBox::GetItemRect(const TprmListItem* Item, TRect& Rect) {
    Rect = prmGraphics::EmptyRect();
    if (!Item || Count() == 0) return false;
    const TRect view = VirtualRect();
    Integer y = view.Top;
    for (Integer i = TopIndex(); i < Count(); ++i) {
        if (y >= view.Bottom) return false;
        const TprmListItem* row = FItems->Items(i);
        const Integer h = row->Height();
        if (row == Item) {
            Rect = {view.Left, y, view.Right, y + h};
            return true;
        }
        y += h;
    }
    return false;
}

bool TprmCustomListBox::GetItemRect(Integer Index, TRect& Rect) {
    Rect = prmGraphics::EmptyRect();
    if (Index < TopIndex() || !IsItemValid(Index)) return false;
    return GetItemRect(FItems->Items(Index), Rect);
}

// A point on the rows' first pixel line belongs to the first row (a
// rectangle covers its top line).
Integer TprmCustomListBox::YToIndex(Integer Y) {
    const TRect view = VirtualRect();
    if (Count() == 0 || Y < view.Top) return -1;
    Integer bottom = view.Top;
    for (Integer i = TopIndex(); i < Count(); ++i) {
        bottom += FItems->Items(i)->Height();
        if (bottom > Y) return i;
    }
    return -1;
}

TprmListItem* TprmCustomListBox::YToNode(Integer Y) {
    const Integer i = YToIndex(Y);
    return i < 0 ? nullptr : FItems->Items(i);
}

Integer TprmCustomListBox::PosToIndex(Integer Y) const {
    const Integer h = ItemHeight();
    return TopIndex() + (h > 0 ? Y / h : 0);
}

Integer TprmCustomListBox::GetVHeight(Integer Rows) const {
    Integer height = 0;
    for (Integer i = TopIndex(); i < std::min(Count(), TopIndex() + Rows); ++i)
        height += FItems->Items(i)->Height();
    return height;
}

Integer TprmCustomListBox::GetVisibleItems(Integer Height) const {
    const Integer h = ItemHeight();
    return h > 0 ? std::max(0, (Height + h - 1) / h) : 0;
}

Integer TprmCustomListBox::GetVisibleItems() const {
    return Widget() ? GetVisibleItems(ClientRect().Height()) : 0;
}

Integer TprmCustomListBox::GetAllowedItems() {
    return Count() - VertCount();
}

TPaintNodeHitTest TprmCustomListBox::HitTestItem(Integer X, Integer Y) {
    const Integer index = YToIndex(Y);
    TRect row;
    if (index < 0 || !GetItemRect(index, row)) return thsBlank;
    return FItems->Items(index)->HitTest(X, Y, row);
}

void TprmCustomListBox::CheckIndex() {
    const Integer last = Count() - 1;
    FItemIndex = std::max(0, std::min(FItemIndex, last));
    SetTopIndex(std::max(0, std::min(TopIndex(), last)));
}

// ---------------------------------------------------------------- repainting

void TprmCustomListBox::InvalidateItem(Integer Index) {
    TRect r;
    if (GetItemRect(Index, r)) DoInvalidate(r);
}

void TprmCustomListBox::InvalidateItem(const TprmListItem* Item) {
    TRect r;
    if (GetItemRect(Item, r)) DoInvalidate(r);
}

void TprmCustomListBox::VMove(Integer /*Delta*/) {
    DoInvalidate(VirtualRect());
}

void TprmCustomListBox::ItemsChanged() {
    // Fewer rows may leave the first visible one past the last page.
    SetTopIndex(TopIndex());
    UpdateScrollBars();
    DoInvalidate();
}

void TprmCustomListBox::DoChanged() {
    if (OnChanged) OnChanged(this);
}

void TprmCustomListBox::SetUpdateState(bool Updating) {
    TprmCustomScrollControl::SetUpdateState(Updating);
    if (Updating) return;
    SetTopIndex(TopIndex());
    if (Count() > 0 && !Selected()) SetItemIndex(0);
}

// ---------------------------------------------------------------- painting

void TprmCustomListBox::DrawState(Integer Index, TDrawStates& State) const {
    if (Index == FItemIndex) {
        State.Include(odSelected);
        if (Focused() || FAlwaysSelect) State.Include(odFocused);
    }
    if (Index == FOverIndex) State.Include(odHotLight);
    if (UseRightToLeftAlignment()) State.Include(odUseRightToLeft);
}

void TprmCustomListBox::DrawItem(Integer Index, TCanvas& Canvas, const TRect& Rect, TDrawStates State) {
    FItems->Items(Index)->Paint(Index, Canvas, Rect, State, FColumns.get());
}

void TprmCustomListBox::PaintHeader(const TRect& Rect) {
    TCanvas& c = *Canvas();
    c.Brush().SetColor(clSilver);
    c.FillRect(Rect);
}

void TprmCustomListBox::PaintRest(const TRect& Rect) {
    TCanvas& c = *Canvas();
    c.Brush().SetColor(Color());
    c.FillRect(Rect);
}

void TprmCustomListBox::Paint() {
    TprmCustomScrollControl::Paint();
    if (IsUpdating()) return;
    TCanvas& c = *Canvas();
    const TRect clip = c.HasClip() ? c.ClipRect() : ClientRect();
    if (FShowHeader) {
        const TRect header = GetHeaderRect();
        if (Meets(header, clip)) PaintHeader(header);
    }
    const TRect view = VirtualRect();
    Integer y = view.Top;
    for (Integer i = TopIndex(); i < Count() && y < view.Bottom; ++i) {
        const TRect row{view.Left, y, view.Right, y + FItems->Items(i)->Height()};
        y = row.Bottom;
        if (!Meets(row, clip)) continue;
        // The node painter takes its text out of the clip: only for its row.
        const std::optional<QRegion> saved = c.ClipRegion();
        c.Brush().SetColor(Color());
        TDrawStates state;
        DrawState(i, state);
        DrawItem(i, c, row, state);
        c.SetClipRegion(saved);
    }
    if (y < view.Bottom) PaintRest({view.Left, y, view.Right, view.Bottom});
}

// ---------------------------------------------------------------- the selection

bool TprmCustomListBox::ChangeItemIndex(Integer Value, bool Correct, bool Confirm) {
    if (Value == FItemIndex) return false;
    Value = prmListSearch::ClampItemIndex(Value, Count(), Correct);
    if (Value == FItemIndex) return false;
    const Integer old = FItemIndex;
    if (TprmListItem* item = Selected()) item->Leave();
    FItemIndex = Value;
    InvalidateItem(old);
    ShowItem(Value);
    if (TprmListItem* item = Selected()) item->Enter();
    if (Confirm && !TCustomControlHelper(*this).DesigningState()) ItemIndexChanged(old, Value);
    return true;
}

void TprmCustomListBox::SetItemIndex(Integer Value) {
    ChangeItemIndex(Value, false, !IsUpdating());
}

void TprmCustomListBox::ItemIndexChanged(Integer OldIndex, Integer NewIndex) {
    if (OnIndexChanged) OnIndexChanged(this, OldIndex, NewIndex);
    DoItemIndexChanged(OldIndex, NewIndex);
}

// No row (clearing the selection) scrolls nothing.
void TprmCustomListBox::ShowItem(Integer Index) {
    if (!IsItemValid(Index)) return;
    const Integer visible = VertCount();
    if (Index < TopIndex()) {
        SetTopIndex(Index);
    } else if (Index >= TopIndex() + visible) {
        SetTopIndex(Index - visible + 1);
        InvalidateItem(Index);
    } else {
        InvalidateItem(Index);
    }
}

void TprmCustomListBox::PageUp() {
    ChangeItemIndex(FItemIndex - VertCount(), true, true);
}

void TprmCustomListBox::PageDown() {
    ChangeItemIndex(FItemIndex + VertCount(), true, true);
}

bool TprmCustomListBox::Locate(const std::string& Text, bool FromFirst) {
    if (Count() == 0) return false;
    const prmListSearch::TTexts texts(Count(),
                                      [this](Integer i) -> const std::string& { return FItems->Items(i)->Text(); });
    const Integer found = prmListSearch::LocateIndex(texts, Text, FItemIndex, FromFirst);
    if (found < 0) return false;
    SetItemIndex(found);
    return true;
}

// ---------------------------------------------------------------- operations

void TprmCustomListBox::Clear() {
    if (!FItems) return;
    BeginUpdate();
    FItems->Clear();
    EndUpdate();
}

void TprmCustomListBox::DeleteSelected() {
    if (!IsItemValid(FItemIndex)) return;
    FItems->Delete(FItemIndex);
    if (FItemIndex >= Count()) FItemIndex = Count() - 1;
    DoInvalidate();
}

bool TprmCustomListBox::MoveUp() {
    if (!IsItemValid(FItemIndex) || FItemIndex == 0) return false;
    FItems->Exchange(FItemIndex, FItemIndex - 1);
    SetItemIndex(FItemIndex - 1);
    DoInvalidate();
    return true;
}

bool TprmCustomListBox::MoveDown() {
    if (!IsItemValid(FItemIndex) || FItemIndex == Count() - 1) return false;
    FItems->Exchange(FItemIndex, FItemIndex + 1);
    SetItemIndex(FItemIndex + 1);
    DoInvalidate();
    return true;
}

// The selected item moves to Target, the items between shifting by one.
void TprmCustomListBox::MoveSelectedTo(Integer Target) {
    const Integer step = Target < FItemIndex ? -1 : 1;
    for (Integer i = FItemIndex; i != Target; i += step)
        FItems->Exchange(i, i + step);
    SetItemIndex(Target);
    DoInvalidate();
}

void TprmCustomListBox::MoveFirst() {
    if (IsItemValid(FItemIndex) && FItemIndex > 0) MoveSelectedTo(0);
}

void TprmCustomListBox::MoveLast() {
    if (IsItemValid(FItemIndex) && FItemIndex < Count() - 1) MoveSelectedTo(Count() - 1);
}

void TprmCustomListBox::CheckEach(const std::function<bool(const TprmListItem*)>& Checked) {
    if (!FItems) return;
    BeginUpdate();
    for (TprmListItem* item : *FItems)
        item->SetChecked(Checked(item));
    EndUpdate();
}

void TprmCustomListBox::CheckAll() {
    CheckEach([](const TprmListItem*) { return true; });
}

void TprmCustomListBox::UnCheckAll() {
    CheckEach([](const TprmListItem*) { return false; });
}

void TprmCustomListBox::InverseCheckAll() {
    CheckEach([](const TprmListItem* item) { return !item->Checked(); });
}

std::vector<Int64> TprmCustomListBox::CheckedTags() const {
    std::vector<Int64> tags;
    for (Integer i = 0; i < Count(); ++i)
        if (FItems->Items(i)->Checked()) tags.push_back(FItems->Items(i)->Tag());
    return tags;
}

std::vector<std::string> TprmCustomListBox::CheckedNames() const {
    std::vector<std::string> names;
    for (Integer i = 0; i < Count(); ++i)
        if (FItems->Items(i)->Checked()) names.push_back(FItems->Items(i)->Name());
    return names;
}

std::string TprmCustomListBox::ListText() const {
    std::string text;
    for (Integer i = 0; i < Count(); ++i) {
        text += FItems->Items(i)->Text();
        text += '\n';
    }
    return text;
}

void TprmCustomListBox::PostRelease(std::unique_ptr<TObject> Object) {
    if (!Object) return;
    FPosted.push_back(std::move(Object));
    TThread::Queue(this, [this] { ReleasePosted(); });
}

void TprmCustomListBox::ReleasePosted() {
    std::vector<std::unique_ptr<TObject>> posted;
    posted.swap(FPosted);
}

// ---------------------------------------------------------------- keys

bool TprmCustomListBox::ProcessKey(Word& Key, TShiftState Shift) {
    bool handled = true;
    if (NoModifier(Shift)) {
        switch (Key) {
        case VkPageUp:
            PageUp();
            break;
        case VkPageDown:
            PageDown();
            break;
        case VkEnd:
            ChangeItemIndex(Count() - 1, true, true);
            break;
        case VkHome:
            ChangeItemIndex(0, true, true);
            break;
        case VkUp:
            ChangeItemIndex(FItemIndex - 1, true, true);
            break;
        case VkDown:
            ChangeItemIndex(FItemIndex + 1, true, true);
            break;
        default:
            handled = false;
        }
    } else if (Key == VkC && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, Shift.Contains(ssShift) ? Text() : ListText());
    } else {
        handled = false;
    }
    if (handled) Key = 0;
    return handled;
}

void TprmCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
    FLeftDown = false;
    KillScrollTimer();
    if (!ProcessKey(Key, Shift)) {
        if (Key == VkSpace && FShowCheckBoxes && Selected()) {
            HitItem(Selected(), FItemIndex, thsCheckBox);
        } else if (Key == VkF2) {
            Edit();
        } else if (TprmListItem* item = Selected()) {
            item->KeyDown(Key, Shift);
        }
    }
    TprmCustomScrollControl::KeyDown(Key, Shift);
}

void TprmCustomListBox::KeyPress(std::string& Text) {
    if (Count() == 0 || Text.empty() || static_cast<unsigned char>(Text[0]) < 0x20) {
        TprmCustomScrollControl::KeyPress(Text);
        return;
    }
    const prmListSearch::TTexts texts(Count(),
                                      [this](Integer i) -> const std::string& { return FItems->Items(i)->Text(); });
    Integer index = -1;
    switch (FSearch.KeyTyped(texts, Text, FItemIndex, Tick(), index)) {
    case prmListSearch::TIncrementalSearch::srPassOn:
        TprmCustomScrollControl::KeyPress(Text);
        break;
    case prmListSearch::TIncrementalSearch::srMiss:
        Beep();
        break;
    case prmListSearch::TIncrementalSearch::srFound:
        SetItemIndex(index);
        break;
    }
}

void TprmCustomListBox::Beep() {
    QApplication::beep();
}

// ---------------------------------------------------------------- mouse

void TprmCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    if (Shift.Contains(ssDouble)) return;
    if (Button == mbLeft) FLeftDown = true;
    FClkX = X;
    FClkY = Y;
    const TPaintNodeHitTest hit = HitTestItem(X, Y);
    if (hit == thsBlank) return;
    const Integer index = YToIndex(Y);
    TprmListItem* item = FItems->Items(index);
    HitItem(item, index, hit);
    item->MouseDown(Button, Shift, X, Y);
}

// The node answers thsCheckBox for its image too; a check mark that is not
// shown is never changed by a click.
void TprmCustomListBox::HitItem(TprmListItem* Item, Integer Index, TPaintNodeHitTest HitTest) {
    if (HitTest == thsCheckBox && FShowCheckBoxes && Item->Enabled()) {
        Item->SetChecked(!Item->Checked());
        ItemChecked(Item);
    }
    SetItemIndex(Index);
    DoHitItem(Item, Index, HitTest);
}

void TprmCustomListBox::ItemChecked(TprmListItem* Item) {
    DoItemChecked(Item);
    if (OnItemCheckChanged) OnItemCheckChanged(this, Item);
}

void TprmCustomListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    FMouseX = X;
    FMouseY = Y;
    if (!Shift.Contains(ssLeft) || !FLeftDown) {
        FOverIndex = YToIndex(Y);
        return;
    }
    if (Clock().Running(ListScrollTimerId))
        AutoScrollStep();
    else
        Clock().Start(ListScrollTimerId, ListScrollInterval, [this] { AutoScrollStep(); });
}

void TprmCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft) FLeftDown = false;
    KillScrollTimer();
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
}

void TprmCustomListBox::AutoScrollStep() {
    if (!FLeftDown) {
        KillScrollTimer();
        return;
    }
    const TRect view = VirtualRect();
    if (FMouseY >= view.Bottom && FItemIndex < Count())
        SetItemIndex(FItemIndex + 1);
    else if (FMouseY >= view.Top || FItemIndex <= 0)
        SetIndexByPos(FMouseY);
    else
        SetItemIndex(FItemIndex - 1);
}

Integer TprmCustomListBox::SetIndexByPos(Integer Y) {
    if (FShowHeader) Y -= GetHeaderHeight();
    const Integer index = PosToIndex(Y);
    if (!IsItemValid(index)) return -1;
    SetItemIndex(index);
    return index;
}

void TprmCustomListBox::KillScrollTimer() {
    Clock().Stop(ListScrollTimerId);
}

void TprmCustomListBox::DblClick() {
    TprmCustomScrollControl::DblClick();
    TRect row;
    TprmListItem* item = Selected();
    if (item && GetItemRect(item, row) && TprmRectHelper(row).PointIn(FClkX, FClkY)) item->DblClick();
}

void TprmCustomListBox::DoEnter() {
    TprmCustomScrollControl::DoEnter();
    InvalidateItem(FItemIndex);
}

void TprmCustomListBox::DoExit() {
    TprmCustomScrollControl::DoExit();
    FOverIndex = -1;
    FLeftDown = false;
    KillScrollTimer();
    InvalidateItem(FItemIndex);
}

// ---------------------------------------------------------------- loading and scaling

void TprmCustomListBox::Loaded() {
    TprmCustomScrollControl::Loaded();
    if (TCustomControlHelper(*this).DesigningState()) return;
    BeginUpdate();
    LoadItems();
    EndUpdate();
    if (Count() > 0) SetItemIndex(0);
}

void TprmCustomListBox::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TprmCustomScrollControl::ChangeScale(M, D, DpiChange);
    FItemHeight = tkGraphics::MulDiv(FItemHeight, M, D);
    UpdateScrollBars();
}
