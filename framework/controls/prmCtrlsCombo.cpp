/*
 * Keeps a combo box and a list edit in step with a list of items, and shows that list in a
 * drop-down grid. The combo box holds a 0-based index, and its selecting methods lead to an index
 * change that sets the text and tells the handlers unless the box is locked. The list edit instead
 * holds the 1-based position in Data and checks it against the text. Typing is completed by
 * prefix, browsing goes to an installed pick handler, and the grid reports a choice back by
 * closing its edit with accept or cancel.
 */
#include "framework/controls/prmCtrlsCombo.h"

#include "framework/controls/prmCtrlsDate.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkKeys.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QString>

#include <utility>

namespace {

prmPickListItem::THandler& PickHandler() {
    // Created at the first call, so a handler can be installed even while other static objects are
    // still being set up.
    static prmPickListItem::THandler handler;
    return handler;
}

bool StartsWithIgnoringCase(const std::string& Text, const std::string& Prefix) {
    // Compared as Unicode text, so case is ignored beyond ASCII too. An empty prefix matches any
    // text.
    return QString::fromStdString(Text).startsWith(QString::fromStdString(Prefix), Qt::CaseInsensitive);
}

// Holds an edit's change reactions back for a scope when asked to.
class TLockScope {
public:
    // A null pointer records that no lock was taken, so the destructor releases only what this
    // scope holds.
    TLockScope(TprmCompleteEdit& Edit, bool Active) : FEdit(Active ? &Edit : nullptr) {
        if (FEdit) FEdit->Lock();
    }
    ~TLockScope() {
        if (FEdit) FEdit->UnLock();
    }
    // A copy would unlock the edit a second time.
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

private:
    TprmCompleteEdit* FEdit;
};

// Looks the edit's drop-down grid like the edit, sizes and places it, fills
// it and shows it without activation.
template <typename TGrid> TGrid* ShowDropGrid(TprmCustomEdit& Edit, std::unique_ptr<TGrid> Made, TBiDiMode BiDiMode) {
    // Returns the grid filled but not yet shown: the callers ask for its size after Prepare and
    // hand that to ShowAt. The pointer returned does not own the grid.
    TGrid* grid = prmPopups::Adopt(std::move(Made));
    grid->SetOldValue(Edit.Text());
    grid->SetRowHeight(Edit.Height());
    grid->SetColor(clWhite);
    grid->Font().Assign(Edit.Font());
    grid->SetBiDiMode(BiDiMode);
    grid->SetBounds(0, 0, Edit.DroopyWidth(), Edit.DroopyHeight());
    // The edit must know its grid from here on, because closing and the destructors go by
    // DroopyControl.
    Edit.SetDroopyControl(grid);
    grid->BeginUpdate();
    grid->Prepare();
    grid->EndUpdate();
    return grid;
}

void ShowAt(TprmCustomEdit& Edit, TWinControl& Grid, TSize Size) {
    const TRect r = prmPopups::PopupRect(Edit, Size);
    Grid.ShowDropDown(r.Left, r.Top);
}

} // namespace

namespace prmPickListItem {

// Gives back the former handler, so a caller can install its own for a while and then restore it.
THandler SetHandler(THandler Handler) {
    return std::exchange(PickHandler(), std::move(Handler));
}

bool Pick(TprmListItems& Items, const std::string& Filter, Integer& Index) {
    const THandler handler = PickHandler(); // a copy: the dialog may install another
    // False without a handler, and Index then keeps the caller's value.
    return handler && handler(Items, Filter, Index);
}

} // namespace prmPickListItem

// ---------------------------------------------------------------- combo box

// The application's style, with a caret of no width while hidden.
class TprmCustomComboBox::TCaretlessStyle : public QProxyStyle {
public:
    explicit TCaretlessStyle(QObject* Owner) { setParent(Owner); }
    void SetHidden(bool Value) { FHidden = Value; }
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
        // Only the caret width is changed; other measures come from the application's style.
        if (FHidden && Metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }

private:
    // Starts hidden, because the style is first made when a caret has to go.
    bool FHidden = true;
};

TprmCustomComboBox::TprmCustomComboBox() {
    SetButtonStyle(ebsArrow);
    // SetAllowEdit ignores a value that is already set, so the starting state has to be applied
    // here.
    DoHideCaret();
}

void TprmCustomComboBox::SetAllowEdit(bool Value) {
    if (Value == FAllowEdit) return;
    FAllowEdit = Value;
    DoHideCaret();
}

// Qt's line edit hides its caret only when read-only, which would make the
// combo box read-only too: a style that gives the caret no width (the line
// edit reads it on every paint) hides it and leaves the edit as it is.
void TprmCustomComboBox::DoHideCaret() {
    QLineEdit* line = LineEdit();
    if (line == nullptr) return;
    if (FCaretlessStyle == nullptr) {
        // An edit that has shown its caret all along never needs the style. Once made, the style
        // stays and is only switched.
        if (FAllowEdit) return;
        FCaretlessStyle = new TCaretlessStyle(line); // owned by the line edit
        line->setStyle(FCaretlessStyle);
    }
    FCaretlessStyle->SetHidden(!FAllowEdit);
    line->update();
}

// Asks the style in force for the caret width instead of trusting FAllowEdit, so it tells what is
// really painted.
bool TprmCustomComboBox::CaretShown() const {
    const QLineEdit* line = LineEdit();
    return line != nullptr && line->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, line) > 0;
}

void TprmCustomComboBox::SetImages(TCustomImageList* Value) {
    if (Value == Images()) return;
    TprmCompleteEdit::SetImages(Value);
    // The image width is part of the insets, so the text area has to be laid out again before the
    // repaint.
    UpdateNCLayout();
    Invalidate();
}

// An explicit label side wins; only the default follows the reading direction.
bool TprmCustomComboBox::ImageOnRight() const {
    return LabelAlign() == rlaRight || (LabelAlign() == rlaDefault && UseRightToLeftReading());
}

void TprmCustomComboBox::DoAdjustNCInsets(TRect& Insets) {
    TprmCompleteEdit::DoAdjustNCInsets(Insets);
    if (Images() != nullptr) (ImageOnRight() ? Insets.Right : Insets.Left) += Images()->Width();
}

// The strip lies between the frame and the text, in window coordinates. With a left inset of 18
// that includes an image 16 wide, it runs from 2 to 18, where the text begins. On the right it
// starts where the text ends.
TRect TprmCustomComboBox::ImageRect() const {
    if (Images() == nullptr) return {};
    const TRect insets = NCInsets();
    const Integer width = Images()->Width();
    const Integer left = ImageOnRight() ? Width() - insets.Right : insets.Left - width;
    return {left, insets.Top, left + width, Height() - insets.Bottom};
}

// The strip is painted on the side the text gave up for it.
void TprmCustomComboBox::PaintNC(TCanvas& WindowCanvas) {
    TprmCompleteEdit::PaintNC(WindowCanvas);
    const TRect strip = ImageRect();
    // Without an image list the rectangle is empty, so past this test Images() is not null.
    if (strip.Width() <= 0 || strip.Height() <= 0) return;
    WindowCanvas.Brush().SetColor(Color());
    // Filled even when nothing is selected, or the image of the former item would stay.
    WindowCanvas.FillRect(strip);
    const TprmListItem* item = Selected();
    if (item == nullptr || item->ImageIndex() == -1) return;
    const Integer top = strip.Top + (strip.Height() - Images()->Height()) / 2;
    Images()->Draw(WindowCanvas, strip.Left, top, item->ImageIndex(), Enabled());
}

TprmCustomComboBox::~TprmCustomComboBox() {
    // Closed without accepting, so that no selection change starts during destruction.
    if (DroopyControl()) CloseUp(false);
}

// Clamps the index, then updates index, text, handlers and image in that order. With three items 7
// becomes 2 and -4 becomes -1; in an empty list any index ends as -1. Force runs the whole
// sequence even when the index stays the same. Returns whether it ran.
bool TprmCustomComboBox::ChangeItemIndex(Integer Index, bool Force) {
    if (!Force && Index == FItemIndex) return false;
    const Integer count = Count();
    if (Index >= count) Index = count - 1;
    if (Index < -1) Index = -1;
    // Tested again after clamping: with the last item selected, an index past the end is no
    // change.
    if (!Force && Index == FItemIndex) return false;
    // Called while FItemIndex and the text still hold the old selection.
    AcceptChangeIndex(FItemIndex, Index);
    // Set before the text, so reactions to the text change already find the new item.
    FItemIndex = Index;
    SetText(Index >= 0 ? GetItems()->Items(Index)->Text() : std::string());
    if (!ReadOnly() && !Locked() && OnClick) OnClick();
    if (Images() != nullptr) Invalidate(); // the selected item's image
    // Runs under a lock as well, unlike OnClick.
    DoItemIndexChanged(Index);
    return true;
}

bool TprmCustomComboBox::AcceptChangeIndex(Integer OldIndex, Integer NewIndex) {
    if (!Locked()) DoAcceptChangeIndex(OldIndex, NewIndex, true);
    return true;
}

TprmListItem* TprmCustomComboBox::Selected() const {
    // The index is checked against the current count, because the list may have shrunk since it
    // was set.
    return FItemIndex >= 0 && FItemIndex < Count() ? GetItems()->Items(FItemIndex) : nullptr;
}

std::string TprmCustomComboBox::SelectedText() const {
    const TprmListItem* item = Selected();
    return item ? item->Text() : std::string();
}

std::string TprmCustomComboBox::SelectedName() const {
    const TprmListItem* item = Selected();
    return item ? item->Name() : std::string();
}

Integer TprmCustomComboBox::SelectedTag() const {
    const TprmListItem* item = Selected();
    // 0 stands for no selection as well as for a tag of 0; test Selected() to tell them apart.
    return item ? Integer(item->Tag()) : 0;
}

TObject* TprmCustomComboBox::SelectedData() const {
    const TprmListItem* item = Selected();
    return item ? item->Data() : nullptr;
}

bool TprmCustomComboBox::SelectIndex(Integer Index, bool LockIt) {
    // A negative index is a search that found nothing; the present selection then stays. So this
    // method cannot clear it.
    if (Index < 0) return false;
    // With LockIt the new item is set without OnClick and without DoAcceptChangeIndex.
    TLockScope lock(*this, LockIt);
    SetItemIndex(Index);
    return true;
}

bool TprmCustomComboBox::SelectByData(const TObject* Value, bool LockIt) {
    return GetItems() && SelectIndex(GetItems()->IndexOfData(Value), LockIt);
}

bool TprmCustomComboBox::SelectByName(const std::string& Value, bool LockIt) {
    return GetItems() && SelectIndex(GetItems()->IndexOfName(Value), LockIt);
}

bool TprmCustomComboBox::SelectByTag(Int64 Value, bool LockIt) {
    return GetItems() && SelectIndex(GetItems()->IndexOfTag(Value), LockIt);
}

bool TprmCustomComboBox::SelectByText(const std::string& Value, bool LockIt) {
    return GetItems() && SelectIndex(GetItems()->IndexOfText(Value), LockIt);
}

void TprmCustomComboBox::CreateRuntimeItems() {
    // Cleared first, so that calling this again does not double the items.
    if (TprmListItems* items = GetItems()) items->Clear();
    DoCreateRuntimeItems();
}

void TprmCustomComboBox::Loaded() {
    TprmCompleteEdit::Loaded();
    if (ComponentState().Contains(csDesigning)) return;
    // Filling the list at load time is no choice by the user, so the change reactions are held
    // back.
    TLockScope lock(*this, true);
    CreateRuntimeItems();
}

void TprmCustomComboBox::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmCompleteEdit::GatherParams(Params);
    if (Params) Params->GetParam(Name())->SetAsInteger(FItemIndex);
}

void TprmCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
    TprmCompleteEdit::KeyDown(Key, Shift);
}

// Collects typed characters in FFindStr, which DoCompleteText uses up as a search prefix. Having
// completed "B" to "Berlin", the edit has "erlin" selected; typing "e" takes "B" from before the
// selection and searches for "Be".
void TprmCustomComboBox::KeyPress(std::string& Text) {
    TprmCompleteEdit::KeyPress(Text);
    // Control characters such as backspace do not join the prefix. The cast matters: bytes of
    // non-ASCII UTF-8 letters could otherwise be negative and pass for control characters.
    if (Text.empty() || static_cast<unsigned char>(Text.front()) < 0x20) return;
    // After a completion the typed prefix goes on from the text before the
    // selected tail.
    if (FFindStr.empty() && SelLength() > 0 && SelStart() > 0) FFindStr = rtl::LeftStr(this->Text(), SelStart());
    FFindStr += Text;
    // Comes after the character has joined the prefix: without free editing it serves the search
    // but does not enter the text.
    if (!FAllowEdit) Text.clear();
}

bool TprmCustomComboBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta) {
    if (ReadOnly() || !Enabled()) return false;
    if (DroopyControl()) return TprmCompleteEdit::DoMouseWheel(Shift, WheelDelta);
    // Turning down goes to the next item, turning up to the previous one. At either end the result
    // is false and the wheel counts as unhandled.
    if (WheelDelta < 0) return FItemIndex < Count() - 1 && ChangeItemIndex(FItemIndex + 1, false);
    return FItemIndex > 0 && ChangeItemIndex(FItemIndex - 1, false);
}

void TprmCustomComboBox::DoBrowse(bool /*Smart*/, bool& Handled) {
    TprmListItems* items = GetItems();
    if (!items) return;
    Integer index = -1;
    Handled = prmPickListItem::Pick(*items, rtl::Trim(Text()), index);
    // A handler that returns true but leaves the index at -1 clears the selection.
    if (Handled) SetItemIndex(index);
}

// Selects the first item that starts with the collected prefix and marks the part not typed. "be"
// finds "Berlin" and selects from position 2 for 4 characters, so the next key replaces the tail.
void TprmCustomComboBox::DoCompleteText(bool /*Full*/, std::string& /*Text*/, Integer& /*Data*/, Integer& /*Len*/,
                                        bool& Resume, bool& /*More*/) {
    if (FFindStr.empty()) return;
    // The item is chosen here, so the caller is told not to apply a completion of its own.
    Resume = false;
    // Emptied before SetItemIndex changes the text, so a nested call ends at the first test. A
    // prefix without a match is dropped as well.
    const std::string prefix = std::exchange(FFindStr, {});
    const TprmListItems* items = GetItems();
    for (Integer i = 0; items && i < items->Count(); ++i) {
        if (!StartsWithIgnoringCase(items->Items(i)->Text(), prefix)) continue;
        SetItemIndex(i);
        // Qt counts positions in UTF-16 units, while the strings here are UTF-8; a byte length
        // would misplace the selection after an umlaut.
        const Integer typed = Integer(rtl::Utf16Length(prefix));
        SetSelStart(typed);
        SetSelLength(Integer(rtl::Utf16Length(Text())) - typed);
        return;
    }
}

std::unique_ptr<TprmComboGrid> TprmCustomComboBox::CreatePopupGrid() {
    return rtl::New<TprmComboGrid>(this);
}

void TprmCustomComboBox::DoDropDown() {
    TprmCompleteEdit::DoDropDown();
    TBiDiMode mode = BiDiMode();
    // An explicit alignment of the edit overrides its direction mode for the grid.
    if (Alignment() == eaLeftJustify) mode = bdLeftToRight;
    if (Alignment() == eaRightJustify) mode = bdRightToLeft;
    std::unique_ptr<TprmComboGrid> made = CreatePopupGrid();
    made->SetBorderColor(0xEB6325);
    FPopupGrid = ShowDropGrid(*this, std::move(made), mode);
    // Called when the grid is filled but not yet visible, so a descendant can still adjust it
    // before its size is taken.
    DoComboGridCreated(FPopupGrid);
    ShowAt(*this, *FPopupGrid, FPopupGrid->GetSize());
}

void TprmCustomComboBox::DoCloseUp(bool Accept) {
    TprmCompleteEdit::DoCloseUp(Accept);
    FPopupGrid = nullptr;
    // The items outlive the grid and must not go on pointing to it.
    if (TprmListItems* items = GetItems()) items->SetListBox(nullptr);
}

TprmComboBox::TprmComboBox() : FItems(std::make_unique<TprmListItems>()) {}
TprmComboBox::~TprmComboBox() {
    // The base destructor would be too late: FItems is destroyed before it runs, and DoCloseUp
    // still detaches the grid from the items.
    if (DroopyControl()) CloseUp(false);
}

// ---------------------------------------------------------------- list drop-down

TprmEditDroopyList::TprmEditDroopyList(TControl* Owner) : FEdit(dynamic_cast<TprmCustomEdit*>(Owner)) {
    // A null owner fails this test too, so FEdit is set from here until Release.
    if (!FEdit) throw EprmException("not prmCustomEdit");
    SetAlwaysSelect(true);
    SetSkinStyle(sknFlat);
    SetTabStop(false);
}

// The grid does not take over the choice itself; the edit closes it and decides what accepting
// means.
void TprmEditDroopyList::DoApply() {
    if (FEdit) FEdit->CloseUp(true);
}

void TprmEditDroopyList::DoCancel() {
    if (FEdit) FEdit->CloseUp(false);
}

void TprmEditDroopyList::DropperKeyDown(Word& Key, TShiftState Shift) {
    // Forwards Page Up, Page Down, End, Home, Up and Down. Left and Right lie inside the same key
    // range but stay with the edit for its caret.
    if (Key < tkKeys::VkPageUp || Key > tkKeys::VkDown || Key == tkKeys::VkLeft || Key == tkKeys::VkRight) return;
    KeyDown(Key, Shift);
    Key = 0;
}

bool TprmEditDroopyList::DropperMouseWheel(Integer WheelDelta, TShiftState Shift, TPoint MousePos) {
    return ProcessMouseWheel(Shift, MousePos, WheelDelta);
}

bool TprmEditDroopyList::IsDropped(const TControl* Control) {
    return prmDropDowns::IsWithin(Control, this);
}

void TprmEditDroopyList::Release() {
    // Cleared first, so a late mouse or key event finds no edit to close.
    FEdit = nullptr;
    prmDropDowns::Release(this);
}

std::string TprmEditDroopyList::GetDisplayText() const {
    return ItemIndex() >= 0 && ItemIndex() < Count() ? Items()->Items(ItemIndex())->Text() : std::string();
}

void TprmEditDroopyList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomListBox::MouseMove(Shift, X, Y);
    // The item under the pointer becomes the current one without a press, so a release applies
    // what is highlighted.
    if (const Integer index = YToIndex(Y); index >= 0 && index < Count()) SetItemIndex(index);
}

void TprmEditDroopyList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomListBox::MouseUp(Button, Shift, X, Y);
    const TRect client = ClientRect();
    // Releasing outside the list cancels. Inside but below the last item nothing happens and the
    // list stays open.
    if (X < client.Left || X >= client.Right || Y < client.Top || Y >= client.Bottom) {
        DoCancel();
        return;
    }
    if (const Integer index = YToIndex(Y); index >= 0 && index < Count()) DoApply();
}

TprmCustomComboBox* TprmComboList::ComboBox() const {
    return dynamic_cast<TprmCustomComboBox*>(EditControl());
}

void TprmComboList::DoPrepare() {
    TprmCustomComboBox* combo = ComboBox();
    if (!combo) return;
    SetItems(combo->Items());
    SetItemIndex(combo->ItemIndex());
}

void TprmComboList::CloseUp(bool Accept) {
    // Not forced, so picking the item already selected closes the list without an OnClick.
    if (TprmCustomComboBox* combo = ComboBox(); combo && Accept) combo->ChangeItemIndex(ItemIndex(), false);
}

// ---------------------------------------------------------------- list edit

TprmCustomListEdit::TprmCustomListEdit() {
    SetButtonStyle(ebsArrow);
    SetAutoComplete(true);
    SetAutoDropDown(true);
}

// Data counts from 1: 1 is the first item, while 0, -1 and positions past the end give none.
TprmListItem* TprmCustomListEdit::ItemOfData() const {
    const TprmListItems* items = GetItems();
    const Int64 id = Data();
    return items && id >= 1 && id <= items->Count() ? items->Items(id - 1) : nullptr;
}

// Data is trusted only while its item's text equals the edit's text; after the user has typed
// something else, the text decides.
TprmListItem* TprmCustomListEdit::Selected() const {
    TprmListItem* item = ItemOfData();
    if (item && item->Text() == Text()) return item;
    if (!item && Text().empty()) return nullptr;
    return GetItems() ? GetItems()->ByText(Text()) : nullptr;
}

std::string TprmCustomListEdit::SelectedText() const {
    const TprmListItem* item = Selected();
    return item ? item->Text() : std::string();
}

void TprmCustomListEdit::SetSelectedText(const std::string& Value) {
    const Integer index = GetItems() ? GetItems()->IndexOfText(Value) : -1;
    // The text of the third item gives index 2 and Data 3; an unknown text gives -1.
    SetData(index >= 0 ? index + 1 : -1);
}

std::string TprmCustomListEdit::SelectedName() const {
    const TprmListItem* item = Selected();
    return item ? item->Name() : std::string();
}

void TprmCustomListEdit::Loaded() {
    TprmDataEdit::Loaded();
    if (ComponentState().Contains(csDesigning)) return;
    TLockScope lock(*this, true);
    DoCreateRuntimeItems();
}

// An empty text is no error. Otherwise it must equal the text of the item in Data exactly, so
// "berlin" is an error where the item reads "Berlin".
bool TprmCustomListEdit::IsError() const {
    if (Text().empty()) return false;
    const TprmListItem* item = ItemOfData();
    return !item || item->Text() != Text();
}

// Proposes the first item that starts with the typed text. With "Bern" and "Berlin", "Ber" gives
// Text "Bern", Data 1, Len 3 and More true. Without a match the inherited results stay.
void TprmCustomListEdit::DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume,
                                        bool& More) {
    TprmDataEdit::DoCompleteText(Full, Text, Data, Len, Resume, More);
    const TprmListItems* items = GetItems();
    Integer first = -1;
    Integer matches = 0;
    // Goes on after the first match, because More needs to know whether there is another.
    for (Integer i = 0; items && i < items->Count(); ++i) {
        if (!StartsWithIgnoringCase(items->Items(i)->Text(), Text)) continue;
        if (matches++ == 0) first = i;
    }
    if (matches == 0) return;
    // Taken before Text is replaced by the whole item, since Len is the length of what was typed.
    Len = Integer(rtl::Utf16Length(Text));
    Resume = true;
    More = matches > 1;
    Text = items->Items(first)->Text();
    Data = first + 1;
}

void TprmCustomListEdit::DoBrowse(bool /*Smart*/, bool& Handled) {
    // Together with FBrowseHandled this tells DoEnterPress and DoAfterComplete that a pick was
    // offered and how it ended.
    FBrowsed = true;
    TprmListItems* items = GetItems();
    Integer index = -1;
    // The index comes from outside code, so it is checked before an item is read with it.
    Handled = items && prmPickListItem::Pick(*items, rtl::Trim(Text()), index) && index >= 0 && index < items->Count();
    FBrowseHandled = Handled;
    if (!Handled) return;
    // A pick is a choice like a completion: OnDataChanged tells it.
    const Int64 before = Data();
    // Data and text are both in place before DataChanged, so a listener finds them in agreement;
    // picking the same item again stays silent.
    SetInternalData(index + 1);
    SetText(items->Items(index)->Text());
    if (Data() != before) DataChanged();
    Invalidate();
}

void TprmCustomListEdit::DoLookup(Int64 Data, std::string& Text) {
    const TprmListItems* items = GetItems();
    // Outside the list Text keeps the value the caller passed in.
    if (items && Data >= 1 && Data <= items->Count()) Text = items->Items(Data - 1)->Text();
}

void TprmCustomListEdit::DoDropDown() {
    TprmDataEdit::DoDropDown();
    std::unique_ptr<TprmListEditDroopy> made = rtl::New<TprmListEditDroopy>(this);
    made->SetGridLines(glNone);
    FPopupGrid = ShowDropGrid(*this, std::move(made), BiDiMode());
    ShowAt(*this, *FPopupGrid, FPopupGrid->GetSize());
}

void TprmCustomListEdit::DoCloseUp(bool Accept) {
    TprmDataEdit::DoCloseUp(Accept);
    FPopupGrid = nullptr;
}

void TprmCustomListEdit::DoEnterPress(bool& Handled) {
    // Reset so that the test below sees only a browse started by this key press.
    FBrowsed = false;
    TprmCompleteEdit::DoEnterPress(Handled);
    // Text that matched no item opens the pick list, unless the inherited handling has already
    // offered it.
    if (!FBrowsed && Data() == 0 && !Text().empty()) Browse(true);
}

void TprmCustomListEdit::DoAfterComplete(bool Full, const std::string& Text, Integer Data, bool Resume, bool& More) {
    // Several items matched and the user turned down the pick. Resume is then withheld, so the
    // first match is not put in against that choice.
    const bool cancelledPick = More && FBrowsed && !FBrowseHandled;
    TprmDataEdit::DoAfterComplete(Full, Text, Data, Resume && !cancelledPick, More);
}

TprmListEdit::TprmListEdit() : FItems(std::make_unique<TprmListItems>()) {}
TprmListEdit::~TprmListEdit() = default;
