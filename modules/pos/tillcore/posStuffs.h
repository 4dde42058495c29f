#pragma once

// The grid of touch buttons a till screen shows for items, categories,
// commands or choices. The control knows its buttons through two interfaces
// (IposStuff, IposStuffList); layout, hit-testing and paging all run through
// one enumeration of button rectangles (TposStuffLocator::EnumStuffs), so
// what is painted, what is touched and what a page holds agree.

#include "modules/pos/tillcore/posClasses.h"
#include "platform/rtl/rtlObjects.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TposStuffs;

enum TRefreshMode : int { rfrNormal, rfrItem, rfrControl };
enum TStuffAttribute : int { saBreaker };
using TStuffAttributes = TSet<TStuffAttribute, 8>;

class IposStuff {
public:
    virtual ~IposStuff() = default;
    // The object handed to click events; nullptr for none.
    virtual TObject* GetObject() = 0;
    virtual void SetStuffs(TposStuffs* vStuffs) = 0;
    virtual void Click() = 0;
    // The width in per cent of the control's ItemWidth.
    virtual Integer GetDrawSize() = 0;
    virtual bool Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) = 0;
    virtual std::string DisplayText() = 0;
    // saBreaker: the button starts a new row.
    virtual TStuffAttributes GetAttributes() = 0;
};
using IposStuffPtr = std::shared_ptr<IposStuff>;

class IposStuffList {
public:
    virtual ~IposStuffList() = default;
    virtual IposStuffPtr GetItems(Integer Index) = 0;
    virtual Integer GetCount() = 0;
    // Whether the control's reference is the one that keeps the list (the
    // control lets go of it either way; an owner keeps its own reference).
    virtual bool FreeIt() = 0;
    // The row height in per cent of the control's ItemHeight.
    virtual Integer GetDrawSize() = 0;
    virtual void Clear() = 0;
    virtual void ItemClick(TObject* Sender) = 0;
    virtual void ItemStates(TObject* Sender, TposDrawStates& vStates) = 0;
};
using IposStuffListPtr = std::shared_ptr<IposStuffList>;

// One placed button.
class TposListStuffItem {
public:
    bool FLock = false;
    TRect Rect;
    IposStuffPtr Item;
    Integer Index = 0;
    bool State = false;
    // The button's Click, once at a time.
    void Click();
};

class TposStuffLocator {
public:
    using TLocatorProc = std::function<bool(Integer Index, const TRect& Rect, const IposStuffPtr& Stuff)>;

    explicit TposStuffLocator(TposStuffs* vStuffs) : FStuffs(vStuffs) {}
    // Lays out from T (backwards when Reverse) over R; answers the index of
    // the last button placed, -1 for none.
    Integer EnumStuffs(Integer T, bool Reverse, const TRect& R, const TLocatorProc& Proc);
    void CreateList(Integer T, bool Reverse, const TRect& R);
    std::unique_ptr<TposListStuffItem> CheckXY(Integer T, bool Reverse, const TRect& R, Integer X, Integer Y);
    std::unique_ptr<TposListStuffItem> CheckIndex(Integer T, bool Reverse, const TRect& R, Integer Index);
    bool IndexFound(Integer T, bool Reverse, const TRect& R, Integer Index);
    Integer Count() const { return Integer(FItems.size()); }
    TposListStuffItem* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }

private:
    std::vector<std::unique_ptr<TposListStuffItem>> FItems;
    TposStuffs* FStuffs;
};

class TposStuffs : public TposNavigatedFrame {
public:
    TposStuffs();
    ~TposStuffs() override;
    std::string ClassName() const override { return "TposStuffs"; }

    const IposStuffListPtr& Items() const { return FItems; }
    void SetItems(IposStuffListPtr Value);
    void Clear();
    Integer Count() const { return FItems ? FItems->GetCount() : 0; }
    IposStuffPtr Selected() const;
    Integer ItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    Integer TopIndex() const { return FTopIndex; }
    void SetTopIndex(Integer Value);
    Integer ItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value) { FItemHeight = Value; }
    Integer ItemWidth() const { return FItemWidth; }
    void SetItemWidth(Integer Value) { FItemWidth = Value; }
    TColor ItemColor() const { return FItemColor; }
    void SetItemColor(TColor Value) { FItemColor = Value; }
    Integer ItemPadding() const { return FItemPadding; }
    void SetItemPadding(Integer Value) { FItemPadding = Value; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    Integer Columns() const { return FColumns; }
    void SetColumns(Integer Value) { FColumns = Value; }
    Integer Rows() const { return FRows; }
    void SetRows(Integer Value) { FRows = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TRefreshMode RefreshMode() const { return FRefreshMode; }
    void SetRefreshMode(TRefreshMode Value) { FRefreshMode = Value; }
    bool Interactive() const { return FInteractive; }
    void SetInteractive(bool Value) { FInteractive = Value; }

    bool GetItemRect(Integer Index, TRect& Rect);
    void InvalidateItem(Integer Index);
    void NextPage() override;
    void PriorPage() override;
    void FirstItem() override;
    void LastItem() override;
    void LastPage();
    void NextItem();
    void PriorItem();
    void ClickItem();
    void StuffClicked(const IposStuffPtr& S);
    // The height of the buttons laid out from TopIndex (their union).
    Integer CalcHeight();

    TposFrameInputs GetInputs() const override;
    bool DoKeyDown(Word& Key, TShiftState Shift) override;
    virtual bool ProcessKey(Word& Key, TShiftState Shift);
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

    std::function<void(TObject* Sender)> OnStuffClick;

protected:
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;

private:
    void SetDownItem(std::unique_ptr<TposListStuffItem> Value);

    IposStuffListPtr FItems;
    std::unique_ptr<TposListStuffItem> FDownItem;
    Integer FItemHeight = 36;
    Integer FItemIndex = -1;
    TColor FItemColor = clDefault;
    Integer FItemWidth = 64;
    Integer FTopIndex = 0;
    Integer FItemPadding = 1;
    bool FAutoSelect = false;
    Integer FColumns = 0;
    Integer FRows = 0;
    bool FReadOnly = false;
    TRefreshMode FRefreshMode = rfrNormal;
    bool FInteractive = true;
};
