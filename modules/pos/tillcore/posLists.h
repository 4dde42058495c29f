/*
 * Declares the row models, the abstract list control that works on them through TposItems, and a
 * ready list of text rows. The control owns its model and calls it for count, current index and
 * painting; the model calls back only through OnUpdate. Rows owned by a model carry a plain
 * pointer to it, and SetParent moves them between models. To add another kind of list, derive from
 * TposCustomList, return the model from DoCreateItems and call CreateItems in the constructor.
 */
#pragma once

// The touch toolkit's scrolling list: rows of one height from a top index
// down, one current row, paged by the navigation strip and the keys, picked
// by touch. The rows sit behind a row model (TposItems), so that owned rows
// (TposList) and rows kept elsewhere (the grids) share the control.

#include "modules/pos/tillcore/posClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Holds only the update bracket and the callback; derived models decide where count, index and
// rows are stored.
class TposItems {
public:
    virtual ~TposItems() = default;

    Integer Count() const { return GetCount(); }
    void SetCount(Integer Value) { SetCountValue(Value); }
    Integer ItemIndex() const { return GetItemIndex(); }
    void SetItemIndex(Integer Value) { SetItemIndexValue(Value); }
    bool Updating() const { return FUpdateCount != 0; }
    // True opens a bracket, false closes one (and updates at the last).
    void SetUpdating(bool Value);
    // Needs a matching EndUpdate, or the list stops repainting.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    virtual Integer GetCount() const = 0;
    virtual void SetCountValue(Integer Value) = 0;
    virtual Integer GetItemIndex() const = 0;
    virtual void SetItemIndexValue(Integer Value) = 0;
    // OnUpdate, unless updating.
    virtual void Update();
    // The control passes the row colour without filling the row, so the model has to paint the
    // background too.
    virtual void PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool RightToLeft) = 0;
    virtual void Clear() { Update(); }

    // Set by CreateItems; a model used without a control may leave it empty.
    std::function<void()> OnUpdate;

private:
    // Depth of open brackets; 0 means changes are reported at once.
    Integer FUpdateCount = 0;
};

class TposCustomListItems;

// Base of owned rows. It paints nothing itself and knows only the model it belongs to.
class TposCustomListItem {
public:
    virtual ~TposCustomListItem() = default;
    TposCustomListItems* Parent() const { return FParent; }
    // Moves the row to Value's rows (which then own it).
    virtual void SetParent(TposCustomListItems* Value);
    virtual bool UseRightToLeftAlignment() const { return false; }
    virtual void Paint(TCanvas& /*Canvas*/, Integer /*Index*/, const TRect& /*Rect*/, TColor /*BackColor*/,
                       bool /*RightToLeft*/) {}

private:
    friend class TposCustomListItems;
    // Does not own the model. Null means no model holds the row, so the caller has to free it or
    // give it a parent.
    TposCustomListItems* FParent = nullptr;
};

// Rows kept (and owned) by the model itself.
class TposCustomListItems : public TposItems {
public:
    ~TposCustomListItems() override;
    Integer GetCount() const override { return Integer(FList.size()); }
    // Shorter frees the rows past the count; longer adds new rows.
    void SetCountValue(Integer Value) override;
    Integer GetItemIndex() const override { return FItemIndex; }
    // Stores the value unchecked and tells nobody; go through the control's SetItemIndex to get
    // clamping, scrolling and the event.
    void SetItemIndexValue(Integer Value) override { FItemIndex = Value; }
    // The owner is told first, then the rows go.
    void Clear() override;
    // Throws std::out_of_range for a bad index; -1 turns into a huge size_t and is caught the same
    // way.
    TposCustomListItem* Items(Integer Index) const { return FList.at(size_t(Index)).get(); }
    // The current row; nullptr without one.
    TposCustomListItem* Current() const;

    virtual std::unique_ptr<TposCustomListItem> CreateItem();
    virtual bool UseRightToLeftAlignment() const { return false; }
    virtual void AddItem(std::unique_ptr<TposCustomListItem> Item);

private:
    // SetParent needs Take and FList of the model, as AddItem needs FParent of the row.
    friend class TposCustomListItem;
    std::unique_ptr<TposCustomListItem> Take(TposCustomListItem* Item);

    // The position in the vector is the row index. Rows are held by pointer, so their addresses
    // stay valid when the vector grows.
    std::vector<std::unique_ptr<TposCustomListItem>> FList;
    // Can be -1 or lie past the end, which is why Current checks it.
    Integer FItemIndex = 0;
};

// The setters do not notify the list; after changing a row that is already shown, call Update on
// the model or repaint the row.
class TposListItem : public TposCustomListItem {
public:
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    void Paint(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor BackColor, bool RightToLeft) override;

private:
    std::string FText;
    std::string FName;
    TColor FColor = clDefault;
    Integer FTag = 0;
};

class TposCustomList;

class TposListItems : public TposCustomListItems {
public:
    explicit TposListItems(TposCustomList* AList) : FList(AList) {}
    TposListItem* Add(const std::string& vText) { return Add(std::string(), vText, 0); }
    TposListItem* Add(const std::string& vName, const std::string& vText) { return Add(vName, vText, 0); }
    TposListItem* Add(const std::string& vName, const std::string& vText, Integer vTag);
    // Hides the base method of the same name to return the row under its real type; Current does
    // likewise.
    TposListItem* Items(Integer Index) const;
    TposListItem* Current() const;
    void PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool RightToLeft) override;
    std::unique_ptr<TposCustomListItem> CreateItem() override;
    bool UseRightToLeftAlignment() const override;

protected:
    // The control, unlike the base's private FList, which holds the rows. May be null, which
    // counts as left to right.
    TposCustomList* FList;
};

// Abstract: FItems stays null until the concrete constructor calls CreateItems. ItemIndex and
// Invalidate allow for that, while Items and the other methods that reach into the model do not.
class TposCustomList : public TposNavigatedFrame {
public:
    TposCustomList();
    ~TposCustomList() override;
    std::string ClassName() const override { return "TposCustomList"; }

    TposItems& Items() const { return *FItems; }
    Integer ItemIndex() const { return FItems ? FItems->ItemIndex() : -1; }
    void SetItemIndex(Integer Value);
    Integer TopIndex() const { return FTopIndex; }
    void SetTopIndex(Integer Value);
    Integer Page() const;
    void SetPage(Integer Value);
    Integer ItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value);
    bool ShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool Value);
    bool ShowSelected() const { return FShowSelected; }
    void SetShowSelected(bool Value);

    Integer GetVisibleItemsCount() const;
    Integer GetVisibleItemsCount(Integer H) const { return FItemHeight > 0 ? H / FItemHeight : 0; }
    // Converts to a row position on screen, counted from 0 at the top: with top index 10, row 12
    // is at 2. Rows above the top give negative values, and nothing is clamped.
    Integer IndexToView(Integer I) const { return I - FTopIndex; }
    Integer ViewToIndex(Integer V) const { return V + FTopIndex; }
    Integer PosToIndex(Integer Y) const;
    bool IsValidItem(Integer I) const { return I >= 0 && I < FItems->Count(); }
    bool GetItemRect(Integer I, TRect& R) const;
    void InvalidateItem(Integer I);
    bool ShowItem(Integer I);
    void ShowPageOfIndex(Integer I);
    bool ChangeItemIndex(Integer vItem, bool ClampLow);
    void ItemsScroll(Integer Delta);

    void Invalidate() override;
    std::string GetDefaultThemeID() const override { return "List"; }
    TRect GetContentRect() const override;
    TposFrameInputs GetInputs() const override;
    bool DoKeyDown(Word& Key, TShiftState Shift) override;
    bool MouseWheel(TShiftState Shift, Integer Delta) override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void NextPage() override;
    void PriorPage() override;
    void FirstItem() override;
    void LastItem() override;

    virtual void DoUpdate() { Invalidate(); }
    virtual void DoItemIndexChanged() {}
    virtual bool ProcessKey(Word& Key, TShiftState Shift);
    virtual void Clear() { FItems->Clear(); }

protected:
    // Made once, by the constructor of the concrete list (CreateItems).
    virtual std::unique_ptr<TposItems> DoCreateItems() = 0;
    void CreateItems();
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;
    void DoMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    std::unique_ptr<TposItems> FItems;
    // Row drawn first. SetTopIndex keeps it between 0 and the row count less the visible rows.
    Integer FTopIndex = 0;
    // At 0 or below, no row counts as visible and PosToIndex gives -1.
    Integer FItemHeight = 22;
    bool FShowHeader = false;
    bool FShowSelected = true;
};

class TposList : public TposCustomList {
public:
    TposList();
    std::string ClassName() const override { return "TposList"; }
    // Holds as long as DoCreateItems returns a TposListItems or a class derived from it.
    TposListItems& Items() const { return static_cast<TposListItems&>(TposCustomList::Items()); }

    std::function<void(TposList* Sender, TposListItem* vItem)> OnItemChanged;

protected:
    std::unique_ptr<TposItems> DoCreateItems() override;
    void DoItemIndexChanged() override;
};
