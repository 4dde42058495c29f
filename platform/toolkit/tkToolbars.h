#pragma once

// The toolbar pack: toolbars and popup menus whose entries are item objects
// in a tree (commands, separators, submenus, and groups whose entries show
// inline in their parent). A toolbar shows its top-level items on a QToolBar
// (a submenu as a button that opens its QMenu); a popup menu builds a QMenu
// of its items when it pops up. The Qt side is built from the items again
// after every change of the tree made outside BeginUpdate / EndUpdate, and
// once at EndUpdate; a click reaches an item only while the widgets built
// for it live. Main thread only.

#include "platform/toolkit/tkControls.h"

#include "platform/rtl/rtlObjects.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QToolBar;
class TCustomImageList;

enum TTBItemDisplayMode : int { nbdmDefault, nbdmTextOnly, nbdmImageAndText };
enum TTBXItemLayout : int { tbxlAuto, tbxlGlyphLeft, tbxlGlyphTop };

class TTBCustomItem : public TObject {
public:
    TTBCustomItem() = default;
    ~TTBCustomItem() override;
    std::string ClassName() const override { return "TTBCustomItem"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    // The toolkit's 16-bit shortcut code (see TMenuItem).
    Integer ShortCut() const { return FShortCut; }
    void SetShortCut(Integer Value) { FShortCut = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    // -1: no icon.
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value) { FImageIndex = Value; }
    // Not owned; the nearest ancestor's list when nullptr.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value) { FImages = Value; }
    TCustomImageList* EffectiveImages() const;
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    TTBItemDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TTBItemDisplayMode Value) { FDisplayMode = Value; }
    TTBXItemLayout Layout() const { return FLayout; }
    void SetLayout(TTBXItemLayout Value) { FLayout = Value; }
    Integer MinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer Value) { FMinWidth = Value; }
    Integer MinHeight() const { return FMinHeight; }
    void SetMinHeight(Integer Value) { FMinHeight = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    TObject* TagObject() const { return FTagObject; }
    void SetTagObject(TObject* Value) { FTagObject = Value; }

    virtual bool IsSeparator() const { return false; }
    // Shown as a submenu of its own (a group's entries show in its parent).
    virtual bool IsSubmenu() const { return false; }
    virtual bool IsGroup() const { return false; }

    // The item's own items; it owns them.
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TTBCustomItem* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    TTBCustomItem* Parent() const { return FParent; }
    // Appends Item and answers it.
    TTBCustomItem* Add(std::unique_ptr<TTBCustomItem> Item);
    template <typename T> T* Add(std::unique_ptr<T> Item) {
        T* result = Item.get();
        Add(std::unique_ptr<TTBCustomItem>(std::move(Item)));
        return result;
    }
    // Frees the item at Index with its own items.
    void Delete(Integer Index);
    void Clear();
    // The first item of that name here or below (this item included), ASCII
    // case ignored; nullptr for "" or none.
    TTBCustomItem* Find(const std::string& vName);

    // What a user's choice does: the check mark toggles when AutoCheck, then OnClick.
    void Click();
    std::function<void(TTBCustomItem* Sender)> OnClick;

protected:
    // The tree changed below this item: the root's owner rebuilds its widgets.
    virtual void TreeChanged();

private:
    std::string FName;
    std::string FCaption;
    std::string FHint;
    Integer FShortCut = 0;
    bool FVisible = true;
    bool FEnabled = true;
    bool FChecked = false;
    bool FAutoCheck = false;
    Integer FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
    TColor FFontColor = clNone;
    TTBItemDisplayMode FDisplayMode = nbdmDefault;
    TTBXItemLayout FLayout = tbxlAuto;
    Integer FMinWidth = 0;
    Integer FMinHeight = 0;
    Int64 FTag = 0;
    TObject* FTagObject = nullptr;
    TTBCustomItem* FParent = nullptr;
    std::vector<std::unique_ptr<TTBCustomItem>> FItems;
};

class TTBXItem : public TTBCustomItem {
public:
    std::string ClassName() const override { return "TTBXItem"; }
};

class TTBXSeparatorItem : public TTBCustomItem {
public:
    std::string ClassName() const override { return "TTBXSeparatorItem"; }
    bool IsSeparator() const override { return true; }
};

class TTBXSubmenuItem : public TTBCustomItem {
public:
    std::string ClassName() const override { return "TTBXSubmenuItem"; }
    bool IsSubmenu() const override { return true; }
};

class TTBGroupItem : public TTBCustomItem {
public:
    std::string ClassName() const override { return "TTBGroupItem"; }
    bool IsGroup() const override { return true; }
};

// The root of a toolbar's or popup menu's tree; it tells its owner of changes.
class TTBRootItem : public TTBCustomItem {
public:
    std::string ClassName() const override { return "TTBRootItem"; }
    std::function<void()> OnTreeChanged;

protected:
    void TreeChanged() override;
};

// A toolbar: its top-level items on a QToolBar.
class TTBXToolbar : public TWinControl {
public:
    TTBXToolbar();
    ~TTBXToolbar() override;
    std::string ClassName() const override { return "TTBXToolbar"; }

    TTBRootItem& Items() { return *FItems; }
    TCustomImageList* Images() const { return FItems->Images(); }
    void SetImages(TCustomImageList* Value) { FItems->SetImages(Value); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }

    // Changes inside rebuild the widgets once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // Builds the widgets from the items now.
    void Rebuild();
    QToolBar* ToolBar() const;
    // The menu built for a top-level submenu item; nullptr for another item.
    QMenu* MenuOf(const TTBCustomItem* Item) const;

    // Shows the items of Child after this bar's own (a child window's bar
    // merged into the main window's), Child hidden meanwhile; its changes
    // show here. nullptr ends the merge and shows the child's bar again. A
    // bar merges one child at a time; either bar going ends the merge.
    void MergeBar(TTBXToolbar* Child);
    TTBXToolbar* MergedBar() const { return FMerged; }
    // The bar this one is merged into; nullptr when none.
    TTBXToolbar* MergedInto() const { return FHost; }

private:
    struct TBuilt;
    // The widgets of the items, appended to the bar.
    void BuildItems(QToolBar* Bar, TTBRootItem& Items);
    // Drops the widgets (the host's too while merged: they call this bar's items).
    void DropBuilt();

    std::unique_ptr<TTBRootItem> FItems;
    std::unique_ptr<TBuilt> FBuilt;
    std::string FCaption;
    Integer FUpdateCount = 0;
    TTBXToolbar* FMerged = nullptr;
    TTBXToolbar* FHost = nullptr;
};

// A context menu of toolbar-pack items.
class TTBXPopupMenu : public TObject {
public:
    TTBXPopupMenu();
    ~TTBXPopupMenu() override;
    std::string ClassName() const override { return "TTBXPopupMenu"; }

    TTBRootItem& Items() { return *FItems; }
    TCustomImageList* Images() const { return FItems->Images(); }
    void SetImages(TCustomImageList* Value) { FItems->SetImages(Value); }
    TControl* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TControl* Value) { FPopupComponent = Value; }

    // Builds the menu of the items and opens it at the screen point without waiting.
    void Popup(Integer X, Integer Y);
    // The menu of the items as it would pop up (built again on every call).
    QMenu* BuildMenu();
    QMenu* Menu() const { return FMenu.get(); }
    std::function<void()> OnPopup;

private:
    std::unique_ptr<TTBRootItem> FItems;
    std::unique_ptr<QMenu> FMenu;
    TControl* FPopupComponent = nullptr;
};

namespace tkToolbars {
// Fills Menu with the visible items under Parent (groups inline, submenus as
// menus, separators); icons come from the items' image lists.
void FillMenu(QMenu* Menu, TTBCustomItem& Parent);
} // namespace tkToolbars
