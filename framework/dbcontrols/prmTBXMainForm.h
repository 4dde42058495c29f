#pragma once

// The client's main window with its menus on a toolbar of the toolbar pack.
//
// TprmTBXMainForm turns the seed list into the entries of its main toolbar
// (set by the application, not owned): a submenu seed becomes a submenu
// item, a seed without a caption a separator, any other seed an entry with
// the seed's colour, hint, shortcut and 24-pixel icon; submenus left without
// entries (or with separators only) are removed. A click runs the seed only
// after the click's handler has returned. From its creation on, the form is
// the menu holder's builder of popup menus (prmTBXMainForm::prmAddMenuItem)
// and the framework's popup menus are toolbar-pack menus.
//
// The unit's routines build popup entries from the framework's item
// descriptions, remove empty submenus, and save and load toolbar positions.

#include "framework/controls/prmCtrls.h"

#include "platform/toolkit/tkToolbars.h"

#include <string>

class TSeedItem;

class TprmExMainForm : public TprmMainForm {
public:
    std::string ClassName() const override { return "TprmExMainForm"; }
};

class TprmTBXMainForm : public TprmExMainForm {
public:
    TprmTBXMainForm();
    ~TprmTBXMainForm() override;
    std::string ClassName() const override { return "TprmTBXMainForm"; }

    // The message a click posts to run its seed.
    static constexpr Cardinal WM_RUNSEED = 0x0464;

    TTBXToolbar* MainToolbar() const { return FMainToolbar; }
    void SetMainToolbar(TTBXToolbar* Value) { FMainToolbar = Value; }

    // One seed's entry on the main toolbar ("_" + name + "Mnu"), under its
    // parent's entry when that exists (with the separators its options ask
    // for), else at the top without an icon. A seed that names itself as
    // its parent raises "can not be parent my self :".
    void RegisterSeedItem(TSeedItem* Seed);
    // Posts the seed of the entry (its tag object) to the form: it runs once
    // the current event is over, unless the form or the seed went first.
    void DoSeedClick(TTBCustomItem* Sender);
    // The menu holder's builder: prmTBXMainForm::prmAddMenuItem.
    virtual void OnAddMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat);

protected:
    // Rebuilds the main toolbar's entries from the list (nothing without a
    // toolbar); its updates resume also when a seed raised.
    void DoRegisterSeedList(TSeedsList* vList) override;

private:
    void RunPostedSeed(TSeedItem* Seed);

    TTBXToolbar* FMainToolbar = nullptr; // not owned
};

// The framework's popup menu made of toolbar-pack items.
class TprmTBXPopupMenu : public TTBXPopupMenu, public IMenuPopup {
public:
    std::string ClassName() const override { return "TprmTBXPopupMenu"; }
    void PopupAt(TControl* Control, Integer X, Integer Y) override;
};

// Check marks of a popup menu's top-level entries, by exact component name.
class TMenuHelper {
public:
    explicit TMenuHelper(TPopupMenu& Menu) : FMenu(Menu) {}
    // False when no top-level entry has that name.
    bool GetChecked(const std::string& Name) const;
    // Nothing when no top-level entry has that name.
    void SetChecked(const std::string& Name, bool Value);

private:
    TPopupMenu& FMenu;
};

class TTBMenuHelper {
public:
    explicit TTBMenuHelper(TTBXPopupMenu& Menu) : FMenu(Menu) {}
    bool GetChecked(const std::string& Name) const;
    void SetChecked(const std::string& Name, bool Value);

private:
    TTBXPopupMenu& FMenu;
};

namespace prmTBXMainForm {

// The popup entry of a description under Root (a toolbar-pack popup menu or
// item; a toolkit popup menu gets the toolkit's entry). Flat: straight into
// Root. Otherwise under the entry named ParentName + "Mnu" (which becomes
// visible with its ancestors unless the new entry is a submenu); a missing
// parent logs "Invalid parent menu : " and drops the entry. Submenus stay
// hidden until an entry arrives.
void prmAddMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat);
// Removes, innermost first, every submenu below Item (and Item itself when
// it has a parent) that holds nothing but separators.
void FixTBXSubMenu(TTBCustomItem* Item);
// The positions of every named toolbar of the form as a defaults list's
// text: "<toolbar>_Visible", "_Left", "_Top", "_Width", "_Height".
std::string prmTBSavePositions(TWinControl* Form);
// The positions back from that text; a missing key keeps the toolbar's own value.
void prmTBLoadPositions(TWinControl* Form, const std::string& Text);
// The factory of the framework's toolbar-pack popup menu.
TPopupMenuClass TBXPopupMenuClass();

} // namespace prmTBXMainForm
