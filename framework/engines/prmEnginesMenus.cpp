/*
 * Builds context menus from neutral item descriptions and opens them. TMenuHolder fills a
 * TMenuItemWrapper, passes it with the lazily made popup menu to the installed handler, and then
 * frees the description. AddToolkitMenuItem is such a handler for toolkit menus. Items are added
 * first and Popup called afterwards; Clear drops the menu so that the next one starts empty.
 */
#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkControls.h"

namespace prmEngines {

TPopupMenuClass ToolkitPopupMenuClass() {
    return [] { return std::unique_ptr<TObject>(std::make_unique<TprmPopupMenu>()); };
}

// Replacing this factory affects the next menu made; a menu the holder already has stays until
// Clear.
TPopupMenuClass PopupMenuClass = ToolkitPopupMenuClass();

void AddToolkitMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat) {
    auto* menu = dynamic_cast<TPopupMenu*>(Root);
    if (!menu || !Item) return;
    // A parent has to be added before its children, since a name not found yet puts the item at
    // the top level.
    TMenuItem* parent = Flat ? nullptr : menu->Items().Find(Item->ParentName);
    if (!parent) parent = &menu->Items();
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(Item->Caption);
    item->SetName(Item->Name);
    item->SetHint(Item->Hint);
    item->SetChecked(Item->Checked);
    item->SetAutoCheck(Item->AutoCheck);
    item->SetDefault(Item->Default);
    item->SetImageIndex(Item->ImageIndex);
    item->SetShortCut(Item->ShortCut);
    item->SetTag(Item->Tag);
    item->SetTagObject(Item->TagObject);
    // The handler is copied because the description may be freed before any click. An empty one is
    // not wrapped, as calling it would throw.
    if (Item->OnClick) item->OnClick = [handler = Item->OnClick](TMenuItem* Sender) { handler(Sender); };
    parent->Add(std::move(item));
}

TMenuHolder* MenuHolder() {
    return RegistryObject<TMenuHolder>(TEngineRegistry::MenuHolder);
}

} // namespace prmEngines

TMenuHolder::~TMenuHolder() {
    ClearAll();
}

TObject* TMenuHolder::GetPopupMenu() {
    if (!FPopupMenu) FPopupMenu = prmEngines::PopupMenuClass();
    return FPopupMenu.get();
}

TObject* TMenuHolder::GetMainMenu() {
    // A plain TObject serves as the root, so AddToolkitMenuItem adds nothing to it.
    if (!FMainMenu) FMainMenu = std::make_unique<TObject>();
    return FMainMenu.get();
}

void TMenuHolder::AddWrapped(std::unique_ptr<TMenuItemWrapper> Item) {
    const bool flat = Item->ParentName.empty();
    // The description dies when this method returns, so a handler must copy what it needs and not
    // keep the pointer.
    AddMenuItem(GetPopupMenu(), Item.get(), flat);
}

void TMenuHolder::AddMenuItem(const std::string& Caption, const std::string& vParent) {
    auto item = std::make_unique<TMenuItemWrapper>();
    // Translation happens here, so callers pass the untranslated caption; the overload taking a
    // wrapper leaves its caption as it is.
    item->Caption = prmLangs::_(Caption);
    item->ParentName = vParent;
    AddWrapped(std::move(item));
}

void TMenuHolder::AddMenuItem(const std::string& Caption, const TNotifyEvent& vOnClick, const std::string& vName,
                              const std::string& vParent, bool vSubMenu, Int64 vTag, Integer vShortCut,
                              TObject* vTagObject) {
    auto item = std::make_unique<TMenuItemWrapper>();
    item->Caption = prmLangs::_(Caption);
    item->OnClick = vOnClick;
    item->Name = vName;
    item->ParentName = vParent;
    item->SubMenu = vSubMenu;
    item->Tag = vTag;
    item->TagObject = vTagObject;
    item->ShortCut = vShortCut;
    AddWrapped(std::move(item));
}

void TMenuHolder::AddSubMenuItem(const std::string& Caption, const std::string& Name, const std::string& vParent) {
    auto item = std::make_unique<TMenuItemWrapper>();
    item->Caption = prmLangs::_(Caption);
    item->Name = Name;
    item->ParentName = vParent;
    item->SubMenu = true;
    AddWrapped(std::move(item));
}

void TMenuHolder::AddMenuItem(TObject* Root, TMenuItemWrapper* Item, bool Flat) {
    if (FOnAddMenuItem) FOnAddMenuItem(Root, Item, Flat);
}

void TMenuHolder::Clear() {
    // Pointers obtained earlier from GetPopupMenu are invalid after this.
    FPopupMenu.reset();
}

void TMenuHolder::ClearAll() {
    Clear();
    FMainMenu.reset();
}

void TMenuHolder::Popup(TControl* Control, Integer X, Integer Y) {
    // A menu from a replaced factory opens only if its class also implements IMenuPopup.
    if (auto* popup = dynamic_cast<IMenuPopup*>(GetPopupMenu())) popup->PopupAt(Control, X, Y);
}

// ---------------------------------------------------------------- TprmPopupMenu

TPoint TprmPopupMenu::ClientToScreen(const TControl* Control, Integer X, Integer Y) {
    // Without a widget there is nothing to map from, so the point is taken as screen coordinates.
    if (!Control || !Control->Widget()) return {X, Y};
    QPoint local(X, Y);
    if (const auto* window = dynamic_cast<const TWinControl*>(Control)) {
        const TRect client = window->ClientRectInWindow();
        // The client area may start away from the widget's corner: with client.Left 0 and
        // client.Top 20, the point (5, 5) becomes (5, 25) before mapping.
        local += QPoint(client.Left, client.Top);
    }
    const QPoint screen = Control->Widget()->mapToGlobal(local);
    return {screen.x(), screen.y()};
}

void TprmPopupMenu::PopupAt(TControl* Control, Integer X, Integer Y) {
    // The control is recorded before the menu opens, so it is already known while the menu is
    // showing.
    SetPopupComponent(Control);
    const TPoint screen = ClientToScreen(Control, X, Y);
    Popup(screen.X, screen.Y);
}
