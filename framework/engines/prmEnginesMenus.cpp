#include "framework/engines/prmEngines.h"

namespace prmEngines {

TPopupMenuClass PopupMenuClass = [] { return std::make_unique<TObject>(); };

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
    if (!FMainMenu) FMainMenu = std::make_unique<TObject>();
    return FMainMenu.get();
}

void TMenuHolder::AddWrapped(std::unique_ptr<TMenuItemWrapper> Item) {
    const bool flat = Item->ParentName.empty();
    AddMenuItem(GetPopupMenu(), Item.get(), flat);
}

void TMenuHolder::AddMenuItem(const std::string& Caption, const std::string& vParent) {
    auto item = std::make_unique<TMenuItemWrapper>();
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
    FPopupMenu.reset();
}

void TMenuHolder::ClearAll() {
    Clear();
    FMainMenu.reset();
}

void TMenuHolder::Popup(TObject* Control, Integer X, Integer Y) {
    if (auto* popup = dynamic_cast<IMenuPopup*>(GetPopupMenu())) popup->PopupAt(Control, X, Y);
}
