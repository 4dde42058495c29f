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

// ---------------------------------------------------------------- ready-made buttons and lists

namespace posStuffs {
// A reference to an object its owner keeps alive (a list or form member):
// it never frees it.
template <typename T> std::shared_ptr<T> Borrow(T& Object) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), &Object);
}
} // namespace posStuffs

// The base button: draws its rectangle with the canvas's pen and brush.
class TposStuff : public TObject, public IposStuff {
public:
    std::string ClassName() const override { return "TposStuff"; }
    TObject* GetObject() override { return this; }
    void SetStuffs(TposStuffs* /*vStuffs*/) override {}
    Integer GetDrawSize() override { return 100; }
    bool Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) override;
    TStuffAttributes GetAttributes() override { return {}; }
    void Click() override {}
    std::string DisplayText() override { return {}; }
};

// A button that wraps another.
class TposOwnedStuff : public TposStuff {
public:
    std::string ClassName() const override { return "TposOwnedStuff"; }
    TposStuffs* Stuffs() const { return FStuffs; }
    const IposStuffPtr& Stuff() const { return FStuff; }
    void SetStuff(IposStuffPtr Value) { FStuff = std::move(Value); }
    TObject* GetObject() override { return FStuff ? FStuff->GetObject() : TposStuff::GetObject(); }
    void SetStuffs(TposStuffs* vStuffs) override { FStuffs = vStuffs; }
    Integer GetDrawSize() override { return FStuff ? FStuff->GetDrawSize() : TposStuff::GetDrawSize(); }
    bool Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) override;
    void Click() override;
    std::string DisplayText() override { return FStuff ? FStuff->DisplayText() : TposStuff::DisplayText(); }

private:
    TposStuffs* FStuffs = nullptr;
    IposStuffPtr FStuff;
};

// A coloured button painted by the theme.
class TposStuffItem : public TposStuff {
public:
    TposStuffItem() = default;
    std::string ClassName() const override { return "TposStuffItem"; }
    // Init for descendants' defaults.
    void Created() override { Init(); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

    void SetStuffs(TposStuffs* /*vStuffs*/) override {}
    Integer GetDrawSize() override { return 100; }
    bool Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) override;
    // DoClick when enabled.
    void Click() override;

    virtual void Init() {}
    virtual TposDrawStates GetDrawStates() { return {}; }
    virtual Integer GetMargin() { return 0; }
    virtual TposShapeKind GetShape() { return shpNone; }
    virtual void DoClick() {}
    virtual TColor BackColor() { return FColor; }
    virtual bool IsEnabled() { return true; }

protected:
    // The states a paint starts from, and the colours it takes.
    TposDrawStates PaintStates(TposDrawStates States, bool MultiLine);
    TColor PaintBack(TCanvas& Canvas, TColor Color);

private:
    TColor FColor = clDefault;
};

// A captioned command button with its own click event; a click during its
// own click is ignored.
class TposButtonStuff : public TposStuffItem {
public:
    std::string ClassName() const override { return "TposButtonStuff"; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    TposShapeKind Shape() const { return FShape; }
    void SetShape(TposShapeKind Value) { FShape = Value; }
    Integer Margin() const { return FMargin; }
    void SetMargin(Integer Value) { FMargin = Value; }
    // A word-wrapped caption.
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }
    // Always empty.
    virtual const TPicture* GetPicture() { return nullptr; }

    bool Paint(TCanvas& vCanvas, const TRect& vRect, TColor vColor, TposDrawStates vStates) override;
    void Click() override;
    std::string DisplayText() override { return FCaption; }
    Integer GetMargin() override { return FMargin; }
    TposShapeKind GetShape() override { return FShape; }

    std::function<void(TposButtonStuff* Sender)> OnClick;

private:
    bool FLock = false;
    std::string FCaption;
    Integer FID = 0;
    Integer FSize = 100;
    TposShapeKind FShape = shpNone;
    Integer FMargin = 0;
    bool FMultiLine = false;
};

// A list of button references.
class TposIStuffItems : public IposStuffList {
public:
    TposIStuffItems(TposStuffs* AStuffs, bool AAutoFree) : FAutoFree(AAutoFree), FStuffs(AStuffs) {}
    void Add(IposStuffPtr Stuff);
    IposStuffPtr GetItems(Integer Index) override { return FItems.at(size_t(Index)); }
    Integer GetCount() override { return Integer(FItems.size()); }
    bool FreeIt() override { return FAutoFree; }
    Integer GetDrawSize() override { return 100; }
    void Clear() override;
    void ItemClick(TObject* /*Sender*/) override {}
    void ItemStates(TObject* /*Sender*/, TposDrawStates& /*vStates*/) override {}

private:
    bool FAutoFree;
    TposStuffs* FStuffs;
    std::vector<IposStuffPtr> FItems;
};

// A list of coloured buttons, owning them or sharing another list's.
class TposStuffItems : public IposStuffList {
public:
    TposStuffItems(TposStuffs* /*AStuffs*/, bool AAutoFree, bool AOwnsObjects)
        : FAutoFree(AAutoFree), FOwnsObjects(AOwnsObjects) {}
    ~TposStuffItems() override { Clear(); }
    // Appends the item; a list that owns its objects frees it.
    TposStuffItem* Add(TposStuffItem* Item);
    TposStuffItem* Items(Integer Index) const { return FItems.at(size_t(Index)); }
    IposStuffPtr GetItems(Integer Index) override;
    Integer GetCount() override { return Integer(FItems.size()); }
    bool FreeIt() override { return FAutoFree; }
    Integer GetDrawSize() override { return 100; }
    void Clear() override;
    void ItemClick(TObject* /*Sender*/) override {}
    void ItemStates(TObject* /*Sender*/, TposDrawStates& /*vStates*/) override {}

private:
    bool FAutoFree;
    bool FOwnsObjects;
    std::vector<TposStuffItem*> FItems;
    std::vector<std::unique_ptr<TposStuffItem>> FOwned;
};
