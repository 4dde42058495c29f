#pragma once

// The tabbed container (unit prmCtrls, prmCtrlsPages.cpp). Each page item
// has a name, a caption, a visibility and a page: a TprmPage the control
// makes itself, or any window control handed to it with AddControl. Hidden
// items keep their page but have no tab. The tabs are drawn by the control
// in a strip above the pages (or a column beside them, TabsOnSide), with two
// scroll arrows at the strip's end; PageIndex and FirstPage count visible
// pages only. Main thread only.

#include "framework/graphics/prmControlsCustom.h"

#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlPropTables.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmPageControl;
class TprmPageItem;

// Hit codes of the strip: the next and prior arrows, and visible tab i (3000 + i).
inline constexpr Integer PageNextHitCode = 2000;
inline constexpr Integer PagePriorHitCode = 2001;
inline constexpr Integer PageTabHitCode = 3000;

// A page the control makes for an item.
class TprmPage : public TCustomControl {
public:
    explicit TprmPage(TprmPageItem* Item);
    std::string ClassName() const override { return "TprmPage"; }
    TprmPageItem* Item() const { return FItem; }

private:
    TprmPageItem* FItem;
};

class TprmPageItem {
public:
    explicit TprmPageItem(TprmPageControl* Control) : FControl(Control) {}
    ~TprmPageItem();
    TprmPageItem(const TprmPageItem&) = delete;
    TprmPageItem& operator=(const TprmPageItem&) = delete;

    TWinControl* Page() const { return FPage.get(); }
    // Stores and aligns the page, which the item owns from then on.
    void SetPage(std::unique_ptr<TWinControl> Value);
    std::unique_ptr<TWinControl> TakePage() { return std::move(FPage); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value) { FImageIndex = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    Integer PageWidth() const { return FPageWidth; }
    void SetPageWidth(Integer Value) { FPageWidth = Value; }
    // The item's place among all items.
    Integer Index() const;
    void SetIndex(Integer Value);
    std::string GetDisplayName() const { return FName; }
    // Copies caption, name and image index.
    void Assign(const TprmPageItem& Source);

private:
    TprmPageControl* FControl;
    std::unique_ptr<TWinControl> FPage;
    std::string FCaption;
    Integer FPageWidth = 0;
    Integer FImageIndex = -1;
    std::string FName;
    bool FEnabled = true;
    bool FVisible = true;
};

// How a page item's page is stored: by the page's name.
class TPageWrapperItem : public TCollectionItem {
public:
    std::string ClassName() const override { return "TPageWrapperItem"; }
    static const TPropTable Table;
    const std::string& Page() const { return FPage; }
    void SetPage(const std::string& Value) { FPage = Value; }

private:
    std::string FPage;
};

class TPagesWrapper : public TOwnedCollection<TPageWrapperItem> {
public:
    TPagesWrapper() : TOwnedCollection<TPageWrapperItem>("TPageWrapperItem") {}
};

// The items of a page control, in order; each owns its page.
class TprmPages {
public:
    explicit TprmPages(TprmPageControl* Control) : FPageControl(Control) {}
    TprmPages(const TprmPages&) = delete;
    TprmPages& operator=(const TprmPages&) = delete;

    Integer Count() const { return Integer(FItems.size()); }
    TprmPageItem* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    TprmPageControl* PageControl() const { return FPageControl; }
    // A new item with its own TprmPage, captioned "Page [i]" and named
    // <control>Page<i>.
    TprmPageItem* Add();
    // Adopts Control as a page; nullptr for nullptr.
    TprmPageItem* AddControl(std::unique_ptr<TWinControl> Control);
    // Hands Control back unfreed and deletes its item; nullptr when no item has it.
    std::unique_ptr<TWinControl> ExtractControl(TWinControl* Control);
    // Exact, case-sensitive name.
    TprmPageItem* Find(const std::string& Name) const;
    TprmPageItem* FindControl(const TWinControl* Control) const;
    Integer IndexOf(const TprmPageItem* Item) const;
    void Move(Integer From, Integer To);
    void Delete(Integer Index);
    void CalcTabWidth();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // After a change: tab widths, the visible list and the shown page again.
    void Update();

private:
    friend class TprmPageControl;
    TprmPageControl* FPageControl;
    std::vector<std::unique_ptr<TprmPageItem>> FItems;
    Integer FUpdateCount = 0;
};

using TOnSelectPage =
    std::function<void(TprmPageControl* Sender, TWinControl* OldPage, TWinControl* NewPage, bool& CanSelect)>;
using TOnPageChanged = std::function<void(TprmPageControl* Sender, TWinControl* OldPage, TWinControl* NewPage)>;

class TprmPageControl : public TprmCustomControl {
public:
    TprmPageControl();
    ~TprmPageControl() override;
    std::string ClassName() const override { return "TprmPageControl"; }

    TprmPages& Items() { return FItems; }
    // The visible items, in collection order.
    const std::vector<TprmPageItem*>& PageList() const { return FPageList; }
    Integer PageIndex() const { return FPageIndex; }
    void SetPageIndex(Integer Value);
    // False when Index is no visible page or already shown, or OnSelectPage refused.
    bool SelectPage(Integer Index, bool Silent);
    void ShowPage(Integer Index, bool Force, bool Focus);
    TWinControl* ActivePage() const { return PageFromIndex(FPageIndex); }
    // Silent: OnSelectPage is not asked.
    void SetActivePage(TWinControl* Control);
    void NextPage() { SetPageIndex(FPageIndex + 1); }
    void PriorPage() { SetPageIndex(FPageIndex - 1); }
    TWinControl* PageFromIndex(Integer Index) const;
    TprmPageItem* GetPageItem(const TWinControl* Control) const { return FItems.FindControl(Control); }
    bool GetPageVisible(const std::string& Name) const;
    void SetPageVisible(const std::string& Name, bool Visible);
    Integer FirstPage() const { return FFirstPage; }
    void SetFirstPage(Integer Value);
    // Frees every item and its page.
    void Clear();
    void UpdatePagesList();

    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool ShowTabs() const { return FShowTabs; }
    void SetShowTabs(bool Value);
    bool TabsOnSide() const { return FTabsOnSide; }
    void SetTabsOnSide(bool Value);
    Integer PageBorder() const { return FPageBorder; }
    void SetPageBorder(Integer Value);
    Integer MinPageWidth() const { return FMinPageWidth; }
    void SetMinPageWidth(Integer Value);
    bool StoreIndex() const { return FStoreIndex; }
    void SetStoreIndex(bool Value) { FStoreIndex = Value; }

    // ---- the stored property "Pages" (always written)
    // One wrapper item per page item, in order, naming its page, as object text.
    std::string PagesText();
    // Clears the wrapper and reads Text into it; Loaded then hands the pages out.
    void SetPagesText(const std::string& Text);
    TPagesWrapper& Wrapper() { return FWrapper; }
    // Gives item i the page that wrapper item i names (among the items'
    // pages), clears the wrapper, and shows the stored page (or the first).
    void Loaded() override;

    // ---- geometry (client coordinates of the control)
    bool IsShowTabs() const;
    Integer HeaderHeight() const;
    Integer SideTabWidth() const;
    // The strip (or column) of tabs.
    TRect TabsRect() const;
    // Where pages are laid out.
    TRect PagesRect() const;
    virtual TRect GetControlTabRect() const;
    TRect NextArrowRect() const;
    TRect PriorArrowRect() const;
    // Visible tab Index as drawn from FirstPage; empty before it or when hidden.
    virtual TRect GetTabRect(Integer Index) const;
    // PageNextHitCode, PagePriorHitCode, PageTabHitCode + i, or HTCLIENT.
    Integer TabHitTest(Integer X, Integer Y) const;
    // Whether the last visible tab is not wholly in view.
    bool CanScrollNext() const;

    TOnSelectPage OnSelectPage;
    TOnPageChanged OnPageChanged;

    // ---- toolkit events
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Resize() override;
    void DoEnter() override { Invalidate(); }
    void DoExit() override { Invalidate(); }

protected:
    virtual void DrawHHeader(TCanvas& Canvas, const TRect& Rect);
    virtual void DrawHTab(TCanvas& Canvas, Integer Index, TRect& Rect);
    void DoPageChanged(TWinControl* OldPage, TWinControl* NewPage);
    void BiDiModeChanged() override;
    void FontChanged() override;
    // The control's updating state holds the items' updates back.
    void SetUpdateState(bool Updating) override;

private:
    friend class TprmPages;
    friend class TprmPageItem;
    void LayoutPages();
    void ScrollIntoView();
    void NextButtonClick();
    void PriorButtonClick();
    TRect StripTabRect(Integer Index, Integer First) const;

    std::vector<TprmPageItem*> FPageList;
    Integer FPageIndex = -1;
    Integer FFirstPage = 0;
    TprmPages FItems;
    bool FStoreIndex = false;
    TPagesWrapper FWrapper;
    Integer FPageBorder = 3;
    bool FShowButtons = true;
    bool FShowTabs = true;
    Integer FMinPageWidth = 0;
    bool FTabsOnSide = false;
    bool FClearing = false;
};
