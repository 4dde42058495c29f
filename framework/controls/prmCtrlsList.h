#pragma once

// The framework's list box (unit prmCtrlsList):
// - prmListSearch: the selection and search rules over the items' texts,
//   kept apart from the widget so that they are used and tested without one
//   (prmCtrlsListSearch.cpp);
// - TprmListItem / TprmListItems: the item model (text, name, 64-bit tag,
//   data object, image, check mark) of the list box and of the combo boxes,
//   an owning list whose items ask the list box that shows them for their
//   colours, height, images and repaints (prmCtrlsListItems.cpp);
// - TprmCustomListBox / TprmListBox: the owner-drawn list over the
//   item-scrolled control base: rows painted by each item's node painter,
//   selection, keys, typed search, check boxes, clipboard, reordering, and
//   freeing an object it was handed after the current event
//   (prmCtrlsListBox.cpp).
// Main thread only.

#include "framework/graphics/prmControls.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTimerClock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace prmListSearch {

// The items' texts as the search reads them: a count and the text at an
// index. A vector of texts converts to it.
struct TTexts {
    TTexts(const std::vector<std::string>& Texts)
        : Count(Integer(Texts.size())), At([&Texts](Integer i) -> const std::string& { return Texts[size_t(i)]; }) {}
    TTexts(Integer vCount, std::function<const std::string&(Integer)> vAt) : Count(vCount), At(std::move(vAt)) {}

    Integer Count;
    std::function<const std::string&(Integer)> At;
};

// The index a requested selection ends at in a list of Count items: at or
// beyond Count it becomes Count - 1; then with Correct a negative value
// becomes 0, otherwise one below -1 becomes -1. (An empty list corrected
// gives 0: readers of the selection check it against Count.)
Integer ClampItemIndex(Integer Value, Integer Count, bool Correct);

// The first item from Start to the end, then from the top, whose text begins
// with Prefix, compared case-insensitively; -1 when none does. A start outside
// the list starts at the top.
Integer FindPrefix(const TTexts& Texts, const std::string& Prefix, Integer Start);

// The index Locate selects: the first item whose text contains Text
// (case-sensitive), from the first item when FromFirst is set, else after
// ItemIndex and then once more from the first item; -1 when none does.
Integer LocateIndex(const TTexts& Texts, const std::string& Text, Integer ItemIndex, bool FromFirst);

// Typing to search: characters typed within 500 ms of each other extend the
// searched prefix, a later one starts a new prefix.
class TIncrementalSearch {
public:
    static constexpr Int64 KeyInterval = 500;

    enum TResult : int {
        srPassOn, // not a search key (a lone space): the list's own handling runs
        srMiss,   // nothing found: beep, the selection stays
        srFound   // select Index
    };

    // Character typed at tick Now (milliseconds) with ItemIndex selected.
    TResult KeyTyped(const TTexts& Texts, const std::string& Character, Integer ItemIndex, Int64 Now, Integer& Index);
    const std::string& FindText() const { return FFindText; }

private:
    std::string FFindText;
    Int64 FFindTick = 0;
    bool FStarted = false;
};

} // namespace prmListSearch

class TprmListItems;
class TprmCustomListBox;

// A row of a list: a paint node that asks the list box of its list for what
// it shows (colours, height, images, check boxes, reading direction).
class TprmListItem : public TprmPaintNode {
public:
    // A detached item; a list takes it through TprmListItems::Add.
    TprmListItem();
    std::string ClassName() const override { return "TprmListItem"; }

    // Made and appended to vItems, which owns it; answers the item.
    static TprmListItem* Create(TprmListItems& vItems);
    static TprmListItem* Create(TprmListItems& vItems, const std::string& vText, Int64 vTag);
    static TprmListItem* Create(TprmListItems& vItems, const std::string& vText, const std::string& vName,
                                TObject* vData, Integer vImageIndex, bool vChecked, Int64 vTag);

    // The list that holds the item; nullptr when detached.
    TprmListItems* Items() const { return FItems; }
    // The item's own images; nullptr: the list box's serve.
    TCustomImageList* ItemImages() const { return FItemImages; }
    void SetItemImages(TCustomImageList* Value);
    // The list box of the item's list, or nullptr.
    TprmCustomListBox* ListBox() const;
    // The row rectangle in the list box; false and an empty rectangle when
    // the item is detached or its row is not in sight.
    bool ItemRect(TRect& Rect) const;

    virtual void Refresh() {}
    virtual void ItemChanged() {}
    // The item became the selected one / stops being it.
    virtual void Enter() {}
    virtual void Leave() {}

    bool IsUpdating() const override;
    bool UseRightToLeft() const override;
    TCustomImageList* DoGetImageList() const override;
    bool ShowCheckBoxes() const override;
    TColor Color() const override;
    TColor GetFontColor() const override;
    Integer Height() const override;

protected:
    // The whole list box with Flag, else the item's row.
    void DoInvalidate(bool Flag) override;

private:
    friend class TprmListItems;

    TprmListItems* FItems = nullptr;
    TCustomImageList* FItemImages = nullptr;
};

// Makes an unattached item of a class; empty means TprmListItem.
using TprmListItemClass = std::function<std::unique_ptr<TprmListItem>()>;

template <typename T> TprmListItemClass ListItemClassOf() {
    return [] { return std::unique_ptr<TprmListItem>(rtl::New<T>()); };
}

// The owning list of a list box's items. With no list box, or while the list
// box is updating, it tells the list box nothing.
class TprmListItems : public TprmObjectList<TprmListItem> {
    using Inherited = TprmObjectList<TprmListItem>;

public:
    TprmListItems();
    ~TprmListItems() override;
    std::string ClassName() const override { return "TprmListItems"; }

    TprmCustomListBox* ListBox() const { return FListBox; }
    // The list box sets itself (TprmCustomListBox::SetItems).
    void SetListBox(TprmCustomListBox* Value) { FListBox = Value; }
    const TprmListItemClass& ItemClass() const { return FItemClass; }
    void SetItemClass(TprmListItemClass Value) { FItemClass = std::move(Value); }
    TprmListItem* Items(Int64 Index) const { return Inherited::Items(Index); }
    TprmListItem* operator[](Int64 Index) const { return Inherited::Items(Index); }
    Integer Count() const { return Integer(Inherited::Count()); }

    // A new item of ItemClass with those fields, appended.
    TprmListItem* Add(const std::string& Text, const std::string& Name = {}, Int64 Tag = 0, TObject* Data = nullptr,
                      Integer ImageIndex = -1);
    // Appends the item (its row is repainted); answers its index.
    Integer Add(std::unique_ptr<TprmListItem> Item);
    // Appends one item of that class; answers its index.
    Integer Add(const TprmListItemClass& ItemClass);
    // One item per line: text and name the line, data its object. Answers
    // the count afterwards.
    Integer Add(const TStrings& Strings);
    // Appends a copy of each of Source's items (text, name, tag, data, image;
    // not the check mark). Existing items stay.
    void Assign(const TprmListItems& Source);

    // The first item whose text (name) equals the value, case ignored; by
    // tag; by data reference. nullptr when none; the IndexOf forms -1.
    TprmListItem* ByText(const std::string& Text) const;
    TprmListItem* ByName(const std::string& Name) const;
    TprmListItem* ByTag(Int64 Tag) const;
    TprmListItem* ByData(const TObject* Data) const;
    Integer IndexOfText(const std::string& Text) const;
    Integer IndexOfName(const std::string& Name) const;
    Integer IndexOfTag(Int64 Tag) const;
    Integer IndexOfData(const TObject* Data) const;
    // Checks or unchecks the first matching item; no match does nothing.
    void SetChecked(const std::string& Name, bool Flag);
    void SetChecked(Int64 Tag, bool Flag);
    void SetChecked(const TObject* Data, bool Flag);

    // Whether there is no list box or it is inside BeginUpdate/EndUpdate.
    bool IsUpdating() const;
    // Unless updating: the list box's ItemsChanged / the item's row repainted.
    virtual void Changed();
    virtual void RefreshItem(TprmListItem* Item);

protected:
    // Attaches and detaches items; a removed item's Data is freed when the
    // list box owns the items' objects.
    void Notify(TprmListItem* Item, TCollectionNotification Action) override;

private:
    template <typename Match> Integer IndexWhere(const Match& match) const;
    // The item at a search's index; nullptr for -1.
    TprmListItem* Found(Integer Index) const;

    TprmCustomListBox* FListBox = nullptr;
    TprmListItemClass FItemClass;
};

using TprmListBoxNotify = std::function<void(TprmCustomListBox* Sender)>;
using TOnIndexChanged = std::function<void(TprmCustomListBox* Sender, Integer OldIndex, Integer NewIndex)>;
using TOnItemCheckChanged = std::function<void(TprmCustomListBox* Sender, TprmListItem* Item)>;

// Timer id of the auto-scroll while the left button is held.
inline constexpr Integer ListScrollTimerId = 1001;
inline constexpr Integer ListScrollInterval = 100;

class TprmCustomListBox : public TprmCustomScrollControl {
public:
    TprmCustomListBox();
    ~TprmCustomListBox() override;
    std::string ClassName() const override { return "TprmCustomListBox"; }

    // ---- properties
    bool AlwaysSelect() const { return FAlwaysSelect; }
    void SetAlwaysSelect(bool Value);
    bool AutoDrag() const { return FAutoDrag; }
    void SetAutoDrag(bool Value) { FAutoDrag = Value; }
    TprmListItems* Items() const { return FItems; }
    // Shows that list (its ListBox becomes this one); the caller keeps it,
    // and a list freed first lets the list box go.
    void SetItems(TprmListItems* Value);
    Integer Count() const { return FItems ? FItems->Count() : 0; }
    // The selected item's text; empty without a selection.
    std::string Text() const;
    TRect HeaderRect() { return GetHeaderRect(); }
    Integer HeaderHeight() { return GetHeaderHeight(); }
    bool ShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool Value);
    Integer ItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    // The stored height, or the images' height + 4 when larger.
    Integer ItemHeight() const;
    void SetItemHeight(Integer Value);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    bool ShowCheckBoxes() const { return FShowCheckBoxes; }
    void SetShowCheckBoxes(bool Value);
    TprmPaintColumns& Columns() { return *FColumns; }

    // ---- the selection; readers check the index against Count
    TprmListItem* Selected() const;
    TObject* SelectedData() const;
    // The low 32 bits of the selected tag; 0 without a selection.
    Integer SelectedTag() const;
    // Selects IndexOfTag(Value): -1 clears the selection.
    void SetSelectedTag(Int64 Value);
    std::string SelectedText() const;
    std::string SelectedName() const;

    TprmListBoxNotify OnChanged;
    TOnIndexChanged OnIndexChanged;
    TOnItemCheckChanged OnItemCheckChanged;

    // ---- operations
    // Removes every item inside one update.
    void Clear();
    // Deletes the selected item (no notification); the selection stays in
    // the list.
    void DeleteSelected();
    bool MoveUp();
    bool MoveDown();
    void MoveFirst();
    void MoveLast();
    void CheckAll();
    void UnCheckAll();
    void InverseCheckAll();
    std::vector<Int64> CheckedTags() const;
    std::vector<std::string> CheckedNames() const;
    // Selects the next item whose text contains Text (case-sensitive), from
    // the first item or after the selection and then once more from the top.
    bool Locate(const std::string& Text, bool FromFirst);
    // Value clamped (Correct: never below 0); Confirm raises OnIndexChanged.
    bool ChangeItemIndex(Integer Value, bool Correct, bool Confirm);
    // Scrolls the row into sight.
    void ShowItem(Integer Index);
    void InvalidateItem(Integer Index);
    void InvalidateItem(const TprmListItem* Item);
    void PageUp();
    void PageDown();
    // Navigation and copy keys; a handled key is set to 0.
    bool ProcessKey(Word& Key, TShiftState Shift);
    // Every item's text on a line of its own.
    std::string ListText() const;
    bool GetItemRect(const TprmListItem* Item, TRect& Rect);
    bool GetItemRect(Integer Index, TRect& Rect);
    TPaintNodeHitTest HitTestItem(Integer X, Integer Y);
    Integer YToIndex(Integer Y);
    Integer PosToIndex(Integer Y) const;
    Integer IndexToView(Integer Index) const { return Index - TopIndex(); }
    Integer ViewToIndex(Integer Row) const { return Row + TopIndex(); }
    // Selects the row at Y; answers it, or -1 when Y is on no row.
    Integer SetIndexByPos(Integer Y);
    bool IsItemValid(Integer Index) const { return Index >= 0 && Index < Count(); }
    Integer GetVHeight(Integer Rows) const;
    Integer GetVisibleItems(Integer Height) const;
    Integer GetVisibleItems() const;
    Integer GetAllowedItems();
    // Keeps ItemIndex and TopIndex within the list.
    void CheckIndex();
    void KillScrollTimer();
    // Frees Object once the current event is over (or with the list box):
    // the list box owns it until then.
    void PostRelease(std::unique_ptr<TObject> Object);

    // The timers' clock (a test's manual clock, else the Qt event loop's).
    ITimerClock& Clock();
    void SetClock(ITimerClock* Value) { FClock = Value; }
    // Milliseconds for the typed search (a steady clock unless set).
    void SetTickSource(std::function<Int64()> Value) { FTickSource = std::move(Value); }

    // ---- the scroll control's row contract
    TRect VirtualRect() override;
    Integer GetVCompletedItems(Integer Height) override;
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override { return Count(); }

    // ---- toolkit events
    void Loaded() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void DoEnter() override;
    void DoExit() override;

    // The hot row under the mouse; -1 for none.
    Integer OverIndex() const { return FOverIndex; }
    // What the typed search has gathered.
    const std::string& FindText() const { return FSearch.FindText(); }

protected:
    void Created() override;
    virtual std::unique_ptr<TprmListItems> CreateItems() { return nullptr; }
    virtual void FreeItems(std::unique_ptr<TprmListItems>& /*Items*/) {}
    virtual void Edit() {}
    virtual void DoChanged();
    virtual bool DragItem(Integer /*Index*/) { return false; }
    virtual void ItemsChanged();
    virtual void Reset() {}
    virtual void DrawItem(Integer Index, TCanvas& Canvas, const TRect& Rect, TDrawStates State);
    virtual void DoItemIndexChanged(Integer /*OldIndex*/, Integer /*NewIndex*/) {}
    virtual void LoadItems() {}
    virtual void PaintRest(const TRect& Rect);
    virtual void PaintHeader(const TRect& Rect);
    virtual Integer GetHeaderHeight() { return ItemHeight(); }
    virtual TRect GetHeaderRect();
    TprmListItem* YToNode(Integer Y);
    virtual void DoHitItem(TprmListItem* /*Item*/, Integer /*Index*/, TPaintNodeHitTest /*HitTest*/) {}
    virtual void DoItemChecked(TprmListItem* /*Item*/) {}
    // Hands a press on an item to it: check mark, selection, DoHitItem.
    void HitItem(TprmListItem* Item, Integer Index, TPaintNodeHitTest HitTest);
    void ItemChecked(TprmListItem* Item);
    void ItemIndexChanged(Integer OldIndex, Integer NewIndex);
    // A miss of the typed search.
    virtual void Beep();

    void VMove(Integer Delta) override;
    void SetUpdateState(bool Updating) override;

    friend class TprmListItems;

private:
    void AutoScrollStep();
    void DrawState(Integer Index, TDrawStates& State) const;
    void CheckEach(const std::function<bool(const TprmListItem*)>& Checked);
    void MoveSelectedTo(Integer Target);
    Int64 Tick() const;
    void ReleasePosted();

    std::unique_ptr<TprmListItems> FOwnedItems; // what CreateItems made
    TprmListItems* FItems = nullptr;
    Integer FItemIndex = -1;
    Integer FItemHeight = 23;
    Integer FClkX = 0;
    Integer FClkY = 0;
    bool FAlwaysSelect = false;
    bool FShowHeader = false;
    prmListSearch::TIncrementalSearch FSearch;
    Integer FOverIndex = -1;
    TCustomImageList* FImages = nullptr;
    bool FAutoDrag = true;
    bool FShowCheckBoxes = false;
    bool FOwnsObjects = false;
    std::unique_ptr<TprmPaintColumns> FColumns;
    bool FLeftDown = false;
    Integer FMouseX = 0;
    Integer FMouseY = 0;
    ITimerClock* FClock = nullptr;
    std::unique_ptr<TQtTimerClock> FQtClock;
    std::function<Int64()> FTickSource;
    std::vector<std::unique_ptr<TObject>> FPosted;
    std::unique_ptr<QObject> FLeaveWatcher;
};

// The list box with its own item list.
class TprmListBox : public TprmCustomListBox {
public:
    std::string ClassName() const override { return "TprmListBox"; }

protected:
    std::unique_ptr<TprmListItems> CreateItems() override;
    void FreeItems(std::unique_ptr<TprmListItems>& Items) override;
};
