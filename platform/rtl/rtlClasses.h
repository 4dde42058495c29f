#pragma once

// The component model: named components owned by other components, and
// collections of items of one class.
//
// - TComponent has a Name, an owner that frees it (the owner holds its
//   components; the component keeps a raw pointer back), a sub-component flag
//   (a component that is part of its owner, written inside it rather than
//   referred to by name), and free notification: a component told of another
//   one through FreeNotification hears Notification(other, opRemove) before
//   the other is destroyed, so it can drop the pointer it keeps.
// - GetChildren enumerates the components written beside a component in the
//   object text, relative to the root of the pass: by default, when the root
//   is the component itself, its owned components that are not sub-components.
// - TCollection holds TCollectionItems of one item class, created by the
//   collection (Add) through a factory; items know their collection and index.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TOperation : int { opInsert, opRemove };

class TComponent : public TObject {
public:
    // An owned component is made with Create or handed over with InsertComponent.
    TComponent() = default;
    ~TComponent() override;
    std::string ClassName() const override { return "TComponent"; }

    // Creates T owned by Owner; a free-standing component is made with rtl::New.
    template <typename T, typename... Args> static T* Create(TComponent* Owner, Args&&... args) {
        if (Owner == nullptr) throw EArgumentNilException("A component made through Create needs an owner");
        auto component = rtl::New<T>(std::forward<Args>(args)...);
        T* result = component.get();
        Owner->InsertComponent(std::move(component));
        return result;
    }

    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& Value) { FName = Value; }
    TComponent* Owner() const { return FOwner; }

    // A component that is part of its owner (csSubComponent).
    bool IsSubComponent() const { return FSubComponent; }
    void SetSubComponent(bool Value) { FSubComponent = Value; }

    Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
    TComponent* Components(Integer Index) const { return FComponents.at(static_cast<size_t>(Index)).get(); }
    // The owned component of that name (ASCII case ignored), nullptr when none.
    TComponent* FindComponent(std::string_view AName) const;

    // Takes ownership of a component (it leaves its former owner first).
    void InsertComponent(std::unique_ptr<TComponent> Component);
    // Hands an owned component back to the caller.
    std::unique_ptr<TComponent> RemoveComponent(TComponent* Component);

    // Asks to hear Notification(Component, opRemove) when Component is destroyed.
    void FreeNotification(TComponent* Component);
    void RemoveFreeNotification(TComponent* Component);

    using TGetChildProc = std::function<void(TComponent* Child)>;
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) const;

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    void DropNotifier(TComponent* Component);

    std::string FName;
    TComponent* FOwner = nullptr;
    bool FSubComponent = false;
    std::vector<std::unique_ptr<TComponent>> FComponents;
    std::vector<TComponent*> FFreeNotifies; // both ways: who hears us, whom we hear
};

class TCollection;

class TCollectionItem : public TObject {
public:
    TCollectionItem() = default;
    std::string ClassName() const override { return "TCollectionItem"; }
    TCollection* Collection() const { return FCollection; }
    // The position in the collection, -1 while free-standing.
    Integer Index() const;

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

class TCollection : public TObject {
public:
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    // A collection of items made by Factory; ItemClassName names their class.
    TCollection(std::string ItemClassName, TItemFactory Factory);
    std::string ClassName() const override { return "TCollection"; }

    const std::string& ItemClassName() const { return FItemClassName; }
    // A new item of the item class, appended.
    TCollectionItem* Add();
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TCollectionItem* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    Integer IndexOf(const TCollectionItem* Item) const;
    void Delete(Integer Index);
    void Clear() { FItems.clear(); }

private:
    std::string FItemClassName;
    TItemFactory FFactory;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

// A collection whose items are T.
template <typename T> class TOwnedCollection : public TCollection {
public:
    explicit TOwnedCollection(std::string ItemClassName)
        : TCollection(std::move(ItemClassName), [] { return rtl::New<T>(); }) {}
    T* Add() { return static_cast<T*>(TCollection::Add()); }
    T* Items(Integer Index) const { return static_cast<T*>(TCollection::Items(Index)); }
};
