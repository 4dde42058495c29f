/*
 * Keeps the links between components consistent as they are inserted, removed and destroyed. An
 * owner holds its components through unique_ptr and each points back with a raw FOwner, set on
 * insertion and cleared on removal. Free notification is recorded on both sides, so whichever
 * component dies first can take itself off the other's list and leave no pointer there.
 * Collections own their items in the same way, and an item finds its index by asking the
 * collection.
 */
#include "platform/rtl/rtlClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

TComponent::~TComponent() {
    // Tell every component that asked, then forget them all; the owned
    // components go after, each telling its own listeners.
    const std::vector<TComponent*> notifies = std::move(FFreeNotifies);
    FFreeNotifies.clear();
    for (TComponent* other : notifies) {
        // The link is dropped before the call, so the other component no longer lists this one,
        // whatever it does in Notification.
        other->DropNotifier(this);
        other->Notification(this, opRemove);
    }
    while (!FComponents.empty()) {
        std::unique_ptr<TComponent> last = std::move(FComponents.back());
        FComponents.pop_back();
        last->FOwner = nullptr;
        // The derived part is already gone here, so this call reaches TComponent's own
        // Notification and not an override. The component itself is destroyed at the end of the
        // round, newest first.
        Notification(last.get(), opRemove);
    }
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
    if (AName.empty()) return nullptr;
    for (const auto& component : FComponents)
        if (rtl::SameText(component->Name(), AName)) return component.get();
    return nullptr;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> Component) {
    if (!Component) return;
    TComponent* raw = Component.get();
    FComponents.push_back(std::move(Component));
    raw->FOwner = this;
    Notification(raw, opInsert);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* Component) {
    auto it = std::find_if(FComponents.begin(), FComponents.end(),
                           [Component](const auto& owned) { return owned.get() == Component; });
    if (it == FComponents.end()) return nullptr;
    std::unique_ptr<TComponent> result = std::move(*it);
    FComponents.erase(it);
    result->FOwner = nullptr;
    // The result still holds the component, so Notification gets a live pointer.
    Notification(Component, opRemove);
    return result;
}

void TComponent::FreeNotification(TComponent* Component) {
    if (Component == nullptr || Component == this) return;
    // A repeated request adds no second entry, so the other component is told once.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), Component) == FFreeNotifies.end())
        FFreeNotifies.push_back(Component);
    if (std::find(Component->FFreeNotifies.begin(), Component->FFreeNotifies.end(), this) ==
        Component->FFreeNotifies.end())
        Component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* Component) {
    if (Component == nullptr) return;
    DropNotifier(Component);
    Component->DropNotifier(this);
}

void TComponent::DropNotifier(TComponent* Component) {
    std::erase(FFreeNotifies, Component);
}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) const {
    if (Root != this) return;
    for (const auto& component : FComponents)
        if (!component->IsSubComponent()) Proc(component.get());
}

void TComponent::Notification(TComponent*, TOperation) {}

Integer TCollectionItem::Index() const {
    return FCollection ? FCollection->IndexOf(this) : -1;
}

TCollection::TCollection(std::string ItemClassName, TItemFactory Factory)
    : FItemClassName(std::move(ItemClassName)), FFactory(std::move(Factory)) {}

TCollectionItem* TCollection::Add() {
    std::unique_ptr<TCollectionItem> item = FFactory();
    item->FCollection = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

Integer TCollection::IndexOf(const TCollectionItem* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item) return static_cast<Integer>(i);
    return -1;
}

void TCollection::Delete(Integer Index) {
    // The item is destroyed and those behind it move up one place, so their Index() drops by one.
    FItems.erase(FItems.begin() + Index);
}
