#pragma once

// Root classes of the system and its generic owning lists.
//
// - TkvObject, TkvNamedObject, TkvNameValueObject: plain, named and
//   name-and-value objects with the Created() construction hook.
// - TkvInterfacedPersistent: an object that implements interfaces (abstract
//   classes) and whose lifetime belongs to its owner; TkvRefInterfacedPersistent:
//   one whose lifetime belongs to the std::shared_ptr references held on it.
// - TkvObjectList<T>, TkvNamedObjectList<T>, TkvNameValueObjectList<T>: lists
//   that own their items (std::unique_ptr inside, raw pointers handed out).
//
// Objects are made with rtl::New<T>(...) (or kvClasses::NewNameValue and
// kvClasses::NewShared below) so that Created() runs once the whole object is
// built.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlVariant.h"

#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TkvObject : public TObject {
public:
    std::string ClassName() const override { return "TkvObject"; }
};

class TkvNamedObject : public TkvObject {
public:
    std::string ClassName() const override { return "TkvNamedObject"; }

    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& Value) { FName = Value; }

protected:
    std::string FName;
};

class TkvNameValueObject : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvNameValueObject"; }

    const std::string& Value() const { return FValue; }
    virtual void SetValue(const std::string& AValue) { FValue = AValue; }

    // Copies the name and the value of another name-value object straight into
    // this one's fields (the virtual setters are not called). Anything else,
    // nullptr included, raises "Invalide assign class" and copies nothing.
    virtual void Assign(const TObject* FromObject);

protected:
    std::string FValue;
};

namespace kvClasses {

// Makes a name-value object of class T as the lists do: constructed, then
// named and valued through the virtual setters (so overrides take part), then
// Created().
template <std::derived_from<TkvNameValueObject> T>
std::unique_ptr<T> NewNameValue(const std::string& Name, const std::string& Value) {
    auto object = std::make_unique<T>();
    object->SetName(Name);
    object->SetValue(Value);
    object->AfterConstruction();
    return object;
}

// Makes a name-value object of class T with an empty name and value, assigns
// FromObject to it (see TkvNameValueObject::Assign), then runs Created().
template <std::derived_from<TkvNameValueObject> T> std::unique_ptr<T> NewNameValueFrom(const TObject* FromObject) {
    auto object = std::make_unique<T>();
    object->SetName("");
    object->SetValue("");
    object->Assign(FromObject);
    object->AfterConstruction();
    return object;
}

} // namespace kvClasses

// An object that implements interfaces (abstract classes, found with
// dynamic_cast) and keeps no reference count: its owner frees it. Assign and
// AssignTo follow the persistent protocol: a class that can copy from another
// overrides Assign (or the source's AssignTo); everything else raises
// EConvertError "Cannot assign a <source> to a <destination>".
class TkvInterfacedPersistent : public TObject {
public:
    std::string ClassName() const override { return "TkvInterfacedPersistent"; }

    virtual void Assign(const TObject* Source);

protected:
    virtual void AssignTo(TkvInterfacedPersistent* Dest) const;
    [[noreturn]] void AssignError(const TObject* Source) const;
};

// An interfaced object whose lifetime belongs to the references held on it:
// it lives in a std::shared_ptr made by kvClasses::NewShared, and the last
// reference to go frees it. Inside its constructors no reference can be taken
// (shared_from_this raises std::bad_weak_ptr), and references taken and dropped
// inside Created() cannot free it, since the maker holds one until it returns.
class TkvRefInterfacedPersistent : public TkvInterfacedPersistent,
                                   public std::enable_shared_from_this<TkvRefInterfacedPersistent> {
public:
    std::string ClassName() const override { return "TkvRefInterfacedPersistent"; }

    // The number of references held on the object (0 when it is not shared).
    Integer RefCount() const { return static_cast<Integer>(weak_from_this().use_count()); }
};

namespace kvClasses {

// Makes a reference-counted object of class T and runs Created() on it.
template <std::derived_from<TkvRefInterfacedPersistent> T, typename... Args>
std::shared_ptr<T> NewShared(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// Raises EArgumentOutOfRangeException for a list index outside the allowed range.
[[noreturn]] void RaiseIndexOutOfRange();

// Raises EListError for an item given to a list in the wrong ownership form.
[[noreturn]] void RaiseOwnershipMismatch(bool ListOwnsItems);

} // namespace kvClasses

class TkvCriticalSection : public TCriticalSection {
public:
    std::string ClassName() const override { return "TkvCriticalSection"; }
};

// A thread that is created suspended (it runs once started) and that its
// owner frees; the body (Execute) is empty here.
class TkvThread : public TThread {
public:
    TkvThread() : TThread(true) {}
    std::string ClassName() const override { return "TkvThread"; }

protected:
    void Execute() override {}
};

// A thread that carries a re-entrant lock for the data it shares with other
// threads. The lock lives as long as the object. A descendant whose body runs
// stops it in its own destructor (TerminateAndWait()), before its members and
// the lock go.
class TkvLockThread : public TkvThread {
public:
    std::string ClassName() const override { return "TkvLockThread"; }

    void Enter() { FLock.Enter(); }
    void Leave() { FLock.Leave(); }
    TkvCriticalSection& Lock() { return FLock; }

private:
    TkvCriticalSection FLock;
};

// What happened to an item of a list, as the list tells its Notify. Only
// cnAdded, cnExtracted and cnRemoved are sent.
enum TCollectionNotification : int { cnAdding, cnAdded, cnExtracting, cnExtracted, cnDeleting, cnRemoved };

// A list of objects in order, with 64-bit counts and indexes.
//
// Ownership is fixed when the list is made. A list that owns its items (the
// default) takes them as std::unique_ptr and frees an item when it leaves by
// Delete, Remove, Clear, replacement through SetItems, or when the list is
// destroyed; Extract hands the item back unfreed. A list made with
// AOwnsObjects = false borrows its items: it takes raw pointers and never frees.
// Giving a list an item in the other form raises EListError.
//
// After each change the list calls the virtual Notify: cnAdded after an item
// entered, cnRemoved after it left (an owned item is freed once Notify has
// returned), cnExtracted after Extract. Notify calls Removing for an item that
// left, while it still exists, and Added for an item that entered.
//
// Destroying a list frees its items without calling a descendant's Notify or
// Removing (the descendant is gone by then); a descendant that needs them for
// every item calls Clear() in its own destructor.
template <typename T> class TkvObjectList : public TObject {
public:
    explicit TkvObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~TkvObjectList() override { Clear(); }

    std::string ClassName() const override { return "TkvObjectList"; }

    bool OwnsObjects() const { return FOwnsObjects; }
    Int64 Count() const { return static_cast<Int64>(FItems.size()); }
    // Makes room for that many items, so that adding up to them never moves
    // the list; never shrinks it.
    void SetCapacity(Int64 Capacity) {
        if (Capacity > 0) FItems.reserve(static_cast<size_t>(Capacity));
    }

    // The item at Index; EArgumentOutOfRangeException outside 0 to Count - 1.
    T* Items(Int64 Index) const {
        CheckIndex(Index);
        return FItems[static_cast<size_t>(Index)].get();
    }
    T* operator[](Int64 Index) const { return Items(Index); }

    // Replaces the item at Index: the old item leaves (cnRemoved, freed when
    // owned), then the new one enters (cnAdded).
    void SetItems(Int64 Index, std::unique_ptr<T> Item) {
        CheckOwned(true);
        Replace(Index, std::move(Item));
    }
    void SetItems(Int64 Index, T* Item) {
        CheckOwned(false);
        Replace(Index, std::unique_ptr<T>(Item));
    }

    // Appends the item and returns its index.
    Integer Add(std::unique_ptr<T> Item) {
        CheckOwned(true);
        return static_cast<Integer>(Enter(Count(), std::move(Item)));
    }
    Integer Add(T* Item) {
        CheckOwned(false);
        return static_cast<Integer>(Enter(Count(), std::unique_ptr<T>(Item)));
    }

    // Inserts the item at Index, 0 to Count.
    void Insert(Int64 Index, std::unique_ptr<T> Item) {
        CheckOwned(true);
        CheckInsertIndex(Index);
        Enter(Index, std::move(Item));
    }
    void Insert(Int64 Index, T* Item) {
        CheckOwned(false);
        CheckInsertIndex(Index);
        Enter(Index, std::unique_ptr<T>(Item));
    }

    // Removes the item at Index (freed when owned).
    void Delete(Int64 Index) {
        CheckIndex(Index);
        ItemLeft(TakeOut(Index), cnRemoved);
    }

    // Removes the item (freed when owned); returns its former index, -1 when it
    // was not in the list.
    Int64 Remove(const T* Item) {
        const Int64 index = IndexOf(Item);
        if (index >= 0) Delete(index);
        return index;
    }

    // Takes the item out of the list without freeing it and hands it back;
    // nullptr when it is not in the list. Only a list that owns its items can
    // hand one back (EListError otherwise).
    std::unique_ptr<T> Extract(const T* Item) {
        if (!FOwnsObjects) kvClasses::RaiseOwnershipMismatch(false);
        const Int64 index = IndexOf(Item);
        if (index < 0) return nullptr;
        std::unique_ptr<T> extracted(TakeOut(index));
        Notify(extracted.get(), cnExtracted);
        return extracted;
    }

    // Removes every item (owned ones are freed): all leave the list first,
    // then each is notified in order.
    void Clear() {
        std::vector<std::unique_ptr<T>> left;
        left.swap(FItems);
        // Borrowed items that are still here when a Notify raises are let go, not freed.
        struct LetGoBorrowed {
            std::vector<std::unique_ptr<T>>& Items;
            bool Owns;
            ~LetGoBorrowed() {
                if (!Owns)
                    for (auto& item : Items)
                        (void)item.release();
            }
        } guard{left, FOwnsObjects};
        for (auto& item : left)
            ItemLeft(item.release(), cnRemoved);
    }

    Int64 IndexOf(const T* Item) const {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == Item) return static_cast<Int64>(i);
        return -1;
    }

    // -1 when the object is not a T (descendants count) or not in the list.
    Int64 IndexOfObject(const TObject* Item) const {
        const T* item = dynamic_cast<const T*>(Item);
        if (item == nullptr) return -1;
        return IndexOf(item);
    }

    // Swaps two items without notifications.
    void Exchange(Int64 Index1, Int64 Index2) {
        CheckIndex(Index1);
        CheckIndex(Index2);
        std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
    }

    // The item at Index, nullptr when Index >= Count; a negative index raises.
    T* Peek(Integer Index) const { return Index < Count() ? Items(Index) : nullptr; }
    T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

    // Sorts the list in place by Compare (not stable); items that compare
    // equal are never exchanged, and a list of fewer than two items never
    // calls Compare.
    virtual void QuickSort() {
        if (Count() > 0) QuickSortRange(0, Count() - 1);
    }

    // Walks the list by index, reading Count anew at every step.
    class TkvObjectListEnumerator {
    public:
        explicit TkvObjectListEnumerator(const TkvObjectList* List) : FList(List) {}
        bool MoveNext() { return ++FIndex < FList->Count(); }
        T* Current() const { return FList->Items(FIndex); }

    private:
        const TkvObjectList* FList;
        Int64 FIndex = -1;
    };
    TkvObjectListEnumerator GetEnumerator() const { return TkvObjectListEnumerator(this); }

    // Range-for over the items, with the enumerator's semantics.
    class Iterator {
    public:
        Iterator(const TkvObjectList* List, Int64 Index) : FList(List), FIndex(Index) {}
        T* operator*() const { return FList->Items(FIndex); }
        Iterator& operator++() {
            ++FIndex;
            return *this;
        }
        friend bool operator==(const Iterator& It, std::default_sentinel_t) { return It.FIndex >= It.FList->Count(); }

    private:
        const TkvObjectList* FList;
        Int64 FIndex;
    };
    Iterator begin() const { return Iterator(this, 0); }
    std::default_sentinel_t end() const { return std::default_sentinel; }

protected:
    // Runs after every change; see the class comment. Overrides call the
    // inherited Notify.
    virtual void Notify(T* Item, TCollectionNotification Action) {
        if (Action == cnExtracted || Action == cnRemoved) Removing(Item);
        if (Action == cnAdded) Added(Item);
    }
    // An item left the list; it still exists.
    virtual void Removing(T* /*Item*/) {}
    // An item entered the list.
    virtual void Added(T* /*Item*/) {}
    // The order of two items for QuickSort: negative when Left goes first, 0
    // when equal, positive when Right goes first. Lists that sort override it.
    virtual Integer Compare(T* /*Left*/, T* /*Right*/) { throw ENotImplemented(ClassName() + ".Compare"); }
    // A factory hook for descendants that create items on demand.
    virtual T* RequireItem() { return nullptr; }

private:
    void CheckIndex(Int64 Index) const {
        if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
    }
    void CheckInsertIndex(Int64 Index) const {
        if (Index < 0 || Index > Count()) kvClasses::RaiseIndexOutOfRange();
    }
    void CheckOwned(bool GivenOwned) const {
        if (GivenOwned != FOwnsObjects) kvClasses::RaiseOwnershipMismatch(FOwnsObjects);
    }

    Int64 Enter(Int64 Index, std::unique_ptr<T> Item) {
        T* item = Item.get();
        {
            // A list that does not own its items leaves the caller's item alive
            // when it cannot take it.
            const rtl::TScopeFail keepCallersItem([&]() noexcept {
                if (!FOwnsObjects) (void)Item.release();
            });
            FItems.insert(FItems.begin() + Index, std::move(Item));
        }
        Notify(item, cnAdded);
        return Index;
    }

    T* TakeOut(Int64 Index) {
        T* item = FItems[static_cast<size_t>(Index)].release();
        FItems.erase(FItems.begin() + Index);
        return item;
    }

    // Tells Notify that the item has left; an owned removed item is freed
    // afterwards, even when Notify raises.
    void ItemLeft(T* Item, TCollectionNotification Action) {
        std::unique_ptr<T> owned(FOwnsObjects && Action == cnRemoved ? Item : nullptr);
        Notify(Item, Action);
    }

    void Replace(Int64 Index, std::unique_ptr<T> Item) {
        CheckIndex(Index);
        T* item = Item.get();
        T* old = FItems[static_cast<size_t>(Index)].release();
        FItems[static_cast<size_t>(Index)] = std::move(Item);
        ItemLeft(old, cnRemoved);
        Notify(item, cnAdded);
    }

    void QuickSortRange(Int64 Lo, Int64 Hi) {
        T* pivot = Items((Lo + Hi) / 2);
        Int64 i = Lo;
        Int64 j = Hi;
        do {
            while (i < Hi && Compare(Items(i), pivot) < 0)
                ++i;
            while (j > Lo && Compare(Items(j), pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j && Compare(Items(i), Items(j)) != 0) Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j > Lo) QuickSortRange(Lo, j);
        if (i < Hi) QuickSortRange(i, Hi);
    }

    std::vector<std::unique_ptr<T>> FItems;
    const bool FOwnsObjects;
};

// A list of named objects. Find looks a name up ignoring the case of the ASCII
// letters, the first match in list order winning; a list made with
// ADicSize > 0 keeps a name index instead, keyed by the Unicode lower case of
// the name, which answers the item added last under a name that is still in
// the list. The index reads an item's name when it enters the list: renaming
// an item inside the list leaves it filed under its old name until it leaves.
template <std::derived_from<TkvNamedObject> T> class TkvNamedObjectList : public TkvObjectList<T> {
    using Inherited = TkvObjectList<T>;

public:
    explicit TkvNamedObjectList(Integer ADicSize = 0, bool FreeObjects = true)
        : Inherited(FreeObjects), FDicSize(ADicSize) {
        if (FDicSize > 0) {
            FDic = std::make_unique<TNameIndex>();
            FDic->reserve(static_cast<size_t>(FDicSize));
        }
    }
    // The index goes first, so no index upkeep happens while the items are freed.
    ~TkvNamedObjectList() override {
        FDic.reset();
        this->Clear();
    }

    std::string ClassName() const override { return "TkvNamedObjectList"; }

    T* Find(std::string_view Name) const {
        if (FDic) {
            auto found = FDic->find(rtl::AnsiLowerCase(Name));
            return found == FDic->end() ? nullptr : found->second.back();
        }
        if (Name.empty()) return nullptr;
        for (T* item : *this)
            if (item != nullptr && rtl::SameText(item->Name(), Name)) return item;
        return nullptr;
    }

    Int64 IndexOfName(std::string_view vName) const {
        T* item = Find(vName);
        return item == nullptr ? -1 : this->IndexOf(item);
    }

protected:
    void Notify(T* Item, TCollectionNotification Action) override {
        if (FDic && Item != nullptr && (Action == cnExtracted || Action == cnRemoved)) Unindex(Item);
        Inherited::Notify(Item, Action);
        if (FDic && Item != nullptr && Action == cnAdded) (*FDic)[rtl::AnsiLowerCase(Item->Name())].push_back(Item);
    }

private:
    // Every item under a key, in the order they entered; the last one answers.
    using TNameIndex = std::unordered_map<std::string, std::vector<T*>>;

    // Drops one entry of the item: under its present name, or wherever it was
    // filed when it has been renamed since.
    void Unindex(T* Item) {
        auto filed = FDic->find(rtl::AnsiLowerCase(Item->Name()));
        if (filed != FDic->end() && DropEntry(filed, Item)) return;
        for (auto it = FDic->begin(); it != FDic->end(); ++it)
            if (DropEntry(it, Item)) return;
    }
    bool DropEntry(typename TNameIndex::iterator Key, T* Item) {
        auto& items = Key->second;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (*it == Item) {
                items.erase(std::next(it).base());
                if (items.empty()) FDic->erase(Key);
                return true;
            }
        }
        return false;
    }

    Integer FDicSize;
    std::unique_ptr<TNameIndex> FDic;
};

// A list of name-value objects with text accessors by name.
template <std::derived_from<TkvNameValueObject> T> class TkvNameValueObjectList : public TkvNamedObjectList<T> {
    using Inherited = TkvNamedObjectList<T>;

public:
    using Inherited::Add;
    using Inherited::Inherited;

    std::string ClassName() const override { return "TkvNameValueObjectList"; }

    // Appends a new item made by kvClasses::NewNameValue; duplicated names are
    // allowed. Needs a list that owns its items.
    T* Add(const std::string& Name, const std::string& Value) {
        auto item = kvClasses::NewNameValue<T>(Name, Value);
        T* added = item.get();
        Inherited::Add(std::move(item));
        return added;
    }
    T* Add(const std::string& Name, const char* Value) { return Add(Name, std::string(Value)); }
    // The decimal text of the number.
    T* Add(const std::string& Name, Integer Value) { return Add(Name, std::to_string(Value)); }
    // "-1" for true, "0" for false.
    template <std::same_as<bool> B> T* Add(const std::string& Name, B Value) {
        return Add(Name, std::string(Value ? "-1" : "0"));
    }

    // Adds the text form of Value (rtl::VarToStr) when Condition holds;
    // nullptr otherwise.
    T* AddIf(bool Condition, const std::string& Name, const Variant& Value) {
        return Condition ? Add(Name, rtl::VarToStr(Value)) : nullptr;
    }
    // Adds Value when its text form is not empty; nullptr otherwise.
    T* AddIf(const std::string& Name, const Variant& Value) {
        const std::string text = rtl::VarToStr(Value);
        return text.empty() ? nullptr : Add(Name, text);
    }

    // The value of the item of that name, empty when there is none.
    std::string Values(std::string_view Name) const {
        const T* item = this->Find(Name);
        return item == nullptr ? std::string() : item->Value();
    }
    // Sets the value of the item of that name (adding one when there is none);
    // with AutoRemove set, an empty value removes the item instead.
    void SetValues(const std::string& Name, const std::string& Value) {
        T* item = this->Find(Name);
        if (!FAutoRemove || !Value.empty()) {
            if (item != nullptr)
                item->SetValue(Value);
            else
                Add(Name, Value);
        } else if (item != nullptr) {
            this->Remove(item);
        }
    }

    bool AutoRemove() const { return FAutoRemove; }
    void SetAutoRemove(bool Value) { FAutoRemove = Value; }

private:
    bool FAutoRemove = false;
};
