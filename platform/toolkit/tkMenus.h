#pragma once

// Menus: items in a tree under a popup menu, shown as a QMenu built from the
// items when the menu pops up.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class TControl;

// One item: a command, a separator (caption "-") or, with items of its own, a
// submenu.
class TMenuItem : public TObject {
public:
    TMenuItem() = default;
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // The toolkit's 16-bit shortcut code: a virtual key plus 0x2000 Shift,
    // 0x4000 Ctrl, 0x8000 Alt.
    Integer ShortCut() const { return FShortCut; }
    void SetShortCut(Integer Value) { FShortCut = Value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value) { FImageIndex = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    TObject* TagObject() const { return FTagObject; }
    void SetTagObject(TObject* Value) { FTagObject = Value; }
    bool IsLine() const { return FCaption == "-"; }

    // The item's own items (a submenu when there are some); it owns them.
    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    TMenuItem* Add(std::unique_ptr<TMenuItem> Item);
    TMenuItem* Parent() const { return FParent; }
    // The first item of that name here or below, case ignored; nullptr when none.
    TMenuItem* Find(const std::string& vName) const;
    void Clear() { FItems.clear(); }

    // What a user's choice does: the check mark toggles when AutoCheck, then OnClick.
    void Click();
    std::function<void(TMenuItem* Sender)> OnClick;

private:
    std::string FCaption;
    std::string FName;
    std::string FHint;
    bool FChecked = false;
    bool FAutoCheck = false;
    bool FDefault = false;
    bool FEnabled = true;
    bool FVisible = true;
    Integer FShortCut = 0;
    Integer FImageIndex = -1;
    Int64 FTag = 0;
    TObject* FTagObject = nullptr;
    TMenuItem* FParent = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> FItems;
};

// A context menu. Popup builds a QMenu of the items and opens it at a screen
// point without waiting; PopupComponent is the control it was opened for.
class TPopupMenu : public TObject {
public:
    TPopupMenu();
    ~TPopupMenu() override;
    std::string ClassName() const override { return "TPopupMenu"; }

    // The root, whose items are the menu's.
    TMenuItem& Items() { return *FItems; }
    TControl* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TControl* Value) { FPopupComponent = Value; }

    // Opens at the screen point.
    void Popup(Integer X, Integer Y);
    // The menu shown by the last Popup; nullptr before.
    QMenu* Menu() const { return FMenu.get(); }
    // The screen point of the last Popup.
    Integer PopupX() const { return FPopupX; }
    Integer PopupY() const { return FPopupY; }

    std::function<void()> OnPopup;

private:
    std::unique_ptr<TMenuItem> FItems;
    std::unique_ptr<QMenu> FMenu;
    TControl* FPopupComponent = nullptr;
    Integer FPopupX = 0;
    Integer FPopupY = 0;
};

namespace tkMenus {
// The shortcut code as Qt's key sequence text ("Ctrl+S"); "" for 0.
std::string ShortCutToText(Integer ShortCut);
} // namespace tkMenus
