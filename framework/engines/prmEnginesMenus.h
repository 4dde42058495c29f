#pragma once

// The menu holder: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// Any code builds a context menu without knowing the menu library: it
// describes each item in a TMenuItemWrapper and the holder hands it to the
// one handler the main window installed, which makes the real item. Without a
// handler items are silently not added.

#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkMenus.h"
#include "platform/toolkit/tkTypes.h"

class TControl;

// The toolkit's click handler: told the item's sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// The description of one menu item.
class TMenuItemWrapper : public TObject {
public:
    std::string ClassName() const override { return "TMenuItemWrapper"; }

    bool AutoCheck = false;
    std::string Caption;
    bool Checked = false;
    bool Default = false;
    bool GroupMenu = false;
    std::string Guid;
    std::string Hint;
    Integer ImageIndex = 0;
    // Other items name this one as their parent by it.
    std::string Name;
    TNotifyEvent OnClick;
    // Empty for a top-level item.
    std::string ParentName;
    bool Popup = false;
    Integer ShortCut = 0;
    bool SubMenu = false;
    // The caller's number, and the caller's object (a chain menu's seed): an
    // object never travels as a number.
    Int64 Tag = 0;
    TObject* TagObject = nullptr;
};

// Root: the component the item goes under; Flat: the item has no parent item.
using TOnAddMenuItem = std::function<void(TObject* Root, TMenuItemWrapper* Item, bool Flat)>;

// What a popup menu of the screens offers the holder.
class IMenuPopup {
public:
    virtual ~IMenuPopup() = default;
    // Opens at the point given in Control's client coordinates (screen
    // coordinates without a control).
    virtual void PopupAt(TControl* Control, Integer X, Integer Y) = 0;
};

// Makes the holder's popup menu; the screens install theirs.
using TPopupMenuClass = std::function<std::unique_ptr<TObject>()>;

// The toolkit's popup menu as the holder uses it: it records the control it
// pops up for and opens at the control's point turned into screen coordinates.
class TprmPopupMenu : public TPopupMenu, public IMenuPopup {
public:
    std::string ClassName() const override { return "TprmPopupMenu"; }
    void PopupAt(TControl* Control, Integer X, Integer Y) override;
    // The screen point of a point in the control's client area.
    static TPoint ClientToScreen(const TControl* Control, Integer X, Integer Y);
};

namespace prmEngines {
// Starts as the toolkit's popup menu (TprmPopupMenu).
extern TPopupMenuClass PopupMenuClass;
// The factory PopupMenuClass starts with.
TPopupMenuClass ToolkitPopupMenuClass();
// A menu handler for TPopupMenu roots: the item becomes a TMenuItem under
// the item named by its parent name (at the top when flat or when no item
// has that name), with caption, name, handler (told the menu item), check
// marks, default, hint, image, shortcut and tags; "-" makes a separator.
// Other roots get nothing. The main window installs it, or its own.
void AddToolkitMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat);
} // namespace prmEngines

class TMenuHolder : public TObject {
public:
    TMenuHolder() = default;
    // ClearAll.
    ~TMenuHolder() override;
    std::string ClassName() const override { return "TMenuHolder"; }

    // Made on first use through PopupMenuClass.
    TObject* GetPopupMenu();
    TObject* PopupMenu() { return GetPopupMenu(); }
    TObject* GetMainMenu();
    TObject* MainMenu() { return GetMainMenu(); }
    const TOnAddMenuItem& OnAddMenuItem() const { return FOnAddMenuItem; }
    void SetOnAddMenuItem(TOnAddMenuItem Value) { FOnAddMenuItem = std::move(Value); }

    // An item with caption _(Caption) under vParent ("-" makes a separator).
    void AddMenuItem(const std::string& Caption, const std::string& vParent);
    void AddMenuItem(const std::string& Caption, const TNotifyEvent& vOnClick, const std::string& vName,
                     const std::string& vParent, bool vSubMenu, Int64 vTag, Integer vShortCut,
                     TObject* vTagObject = nullptr);
    void AddSubMenuItem(const std::string& Caption, const std::string& Name, const std::string& vParent);
    // Hands the item to the handler; nothing without one. The caller keeps the item.
    void AddMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat);

    // Frees the popup menu; the next use makes a fresh one.
    void Clear();
    // Clear, then frees the main-menu root.
    void ClearAll();
    // Opens the popup menu when it can pop up (IMenuPopup) at the point in
    // Control's client coordinates; else nothing.
    void Popup(TControl* Control, Integer X, Integer Y);

private:
    // Hands a temporary description to the handler and frees it, also when the handler raises.
    void AddWrapped(std::unique_ptr<TMenuItemWrapper> Item);

    std::unique_ptr<TObject> FMainMenu;
    TOnAddMenuItem FOnAddMenuItem;
    std::unique_ptr<TObject> FPopupMenu;
};

namespace prmEngines {

TMenuHolder* MenuHolder();

} // namespace prmEngines
