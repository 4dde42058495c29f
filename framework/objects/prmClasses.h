#pragma once

// The framework's root classes, containers and encodings.
//
// - Root classes (prmClasses.cpp): TprmObject with its DoCreated hook, named
//   and numbered objects, interfaced objects, EprmException; the owning typed
//   list TprmObjectList<T> with its sort that never exchanges equal items, the
//   list of objects found by ID and the keyed item of the generic hash lists.
// - Hash lists (prmClassesHash.cpp): chained tables of fixed bucket count over
//   the ELF hash HashData: a family keyed by a Variant (name/value, name/data,
//   integer map) and a family keyed by a typed key (names, names with objects,
//   integer keys with values), and a case-insensitive string set.
// - Expression evaluation (prmClassesEval.cpp): numbers typed as arithmetic
//   (+ - * / % # and brackets), left to right or with precedence.
// - Encodings (prmClassesEncoding.cpp): Base64, the framework's text cipher
//   and its key setting, properties read and written by name, one element of
//   an argument array as text, and the argument parser.
//
// Objects whose set-up runs in DoCreated (or Created) are made with rtl::New.

#include "base/commons/kvClasses.h"
#include "base/commons/kvUtils.h"
#include "base/commons/snow2cipher.h"
#include "framework/params/pmpClasses.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

RTL_DECLARE_EXCEPTION(EprmException, Exception);

// ============================================================================
// Root classes and owning lists
// ============================================================================

// The framework's root object: DoCreated runs once after the whole object is
// built (made with rtl::New), so it may call the most derived class's virtuals.
class TprmObject : public TObject {
public:
    std::string ClassName() const override { return "TprmObject"; }
    void AfterConstruction() override {
        TObject::AfterConstruction();
        DoCreated();
    }

protected:
    virtual void DoCreated() {}
};

class TprmNameObject : public TprmObject {
public:
    std::string ClassName() const override { return "TprmNameObject"; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

    static const TPropTable Table;

private:
    std::string FName;
};

class TprmNameIDObject : public TprmNameObject {
public:
    std::string ClassName() const override { return "TprmNameIDObject"; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }

    static const TPropTable Table;

private:
    Integer FID = 0;
};

// Answers interface queries (dynamic_cast); its owner frees it.
class TprmInterfacedObject : public TkvInterfacedPersistent {
public:
    std::string ClassName() const override { return "TprmInterfacedObject"; }
};

// The same, freed with its last std::shared_ptr (made by kvClasses::NewShared).
class TprmRefInterfacedObject : public TkvRefInterfacedPersistent {
public:
    std::string ClassName() const override { return "TprmRefInterfacedObject"; }
};

// Negative, zero or positive as Left goes before, with or after Right.
template <typename T> using TComparison = std::function<Integer(T* Left, T* Right)>;
// Sets Remove to have the item removed.
template <typename T> using TRemoveCheckProc = std::function<void(T* Item, bool& Remove)>;
using TListSortCompare = std::function<Integer(void* Item1, void* Item2)>;

namespace prmClasses {

// The quick sort of the framework's lists over L..R (inclusive): Hoare's
// partition around the middle item, which never exchanges two items that
// compare equal. Get(i) gives item i, Compare orders two items, Exchange(i, j)
// swaps two entries.
template <typename Get, typename Compare, typename Exchange>
void QuickSortRange(Int64 L, Int64 R, const Get& get, const Compare& compare, const Exchange& exchange) {
    while (L < R) {
        auto pivot = get(L + (R - L) / 2);
        Int64 i = L;
        Int64 j = R;
        do {
            // The bounds only matter for a comparison that contradicts itself.
            while (i < R && compare(get(i), pivot) < 0)
                ++i;
            while (j > L && compare(get(j), pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j && compare(get(i), get(j)) != 0) exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j) QuickSortRange(L, j, get, compare, exchange);
        L = i; // the right part, without another level of recursion
    }
}

// Sorts a whole untyped list, or the range First..Last of it.
void QuickSortList(std::vector<void*>& List, const TListSortCompare& Compare);
void QuickSortList(std::vector<void*>& List, Int64 First, Int64 Last, const TListSortCompare& Compare);

} // namespace prmClasses

// The framework's owning typed list (or borrowing, when made with false).
template <typename T> class TprmObjectList : public TkvObjectList<T> {
    using Inherited = TkvObjectList<T>;

public:
    using Inherited::Delete;
    using Inherited::Inherited;
    using Inherited::QuickSort;

    std::string ClassName() const override { return "TprmObjectList"; }

    // Clears through the base (an owning list frees the items), then DoClear,
    // also when the list was empty.
    void Clear() {
        Inherited::Clear();
        DoClear();
    }

    // An int index picks this form rather than the item form.
    void Delete(Integer Index) { Inherited::Delete(Index); }
    // Deletes the item (freed when owned); nothing when it is not listed.
    void Delete(const T* Item) {
        const Int64 index = this->IndexOf(Item);
        if (index >= 0) Inherited::Delete(index);
    }

    // Asks Proc for every item, last to first, and deletes those it marks.
    void RemoveItems(const TRemoveCheckProc<T>& Proc) {
        for (Int64 i = this->Count() - 1; i >= 0; --i) {
            bool remove = false;
            Proc(this->Items(i), remove);
            if (remove) Inherited::Delete(i);
        }
    }

    // Sorts a non-empty list by Compare, then calls DoQuickSort; an empty
    // list is left alone and DoQuickSort not called.
    void QuickSort(const TComparison<T>& Compare) {
        if (this->Count() == 0) return;
        QuickSortList(0, this->Count() - 1, Compare);
        DoQuickSort();
    }

    // Sorts First..Last (inclusive) in place; equal items are never exchanged.
    void QuickSortList(Int64 First, Int64 Last, const TComparison<T>& Compare) {
        prmClasses::QuickSortRange(
            First, Last, [this](Int64 i) { return this->Items(i); }, Compare,
            [this](Int64 i, Int64 j) { this->Exchange(i, j); });
    }

    bool AcceptIndex(Int64 Index) const { return Index >= 0 && Index < this->Count(); }

    // Swaps two entries when the indexes differ and both are in range.
    void ExchangeItems(Int64 Index1, Int64 Index2) {
        if (Index1 != Index2 && AcceptIndex(Index1) && AcceptIndex(Index2)) this->Exchange(Index1, Index2);
    }
    void ExchangeItems(Integer Index1, Integer Index2) { ExchangeItems(Int64{Index1}, Int64{Index2}); }
    // Swaps the entries of two listed items; nothing when either is not listed.
    void ExchangeItems(const T* Item1, const T* Item2) { ExchangeItems(this->IndexOf(Item1), this->IndexOf(Item2)); }

    // A new JSON array with one object per item (its published properties),
    // in list order.
    std::unique_ptr<TJSONArray> AsJsonArray() const {
        auto array = rtl::New<TJSONArray>(nullptr);
        for (T* item : *this)
            array->Add(TObjectHelper::AsJsonObject(item));
        return array;
    }

protected:
    virtual void DoClear() {}
    virtual void DoQuickSort() {}
};

// An owning list of named objects found by their ID (linear search).
template <std::derived_from<TprmNameIDObject> T> class TCustomNameIDList : public TprmObjectList<T> {
public:
    TCustomNameIDList() : TprmObjectList<T>(true) {}
    std::string ClassName() const override { return "TCustomNameIDList"; }

    // Appends a new item with that ID and name; an ID may be registered twice.
    T* RegisterItem(Integer ID, const std::string& Name) {
        auto item = rtl::New<T>();
        item->SetID(ID);
        item->SetName(Name);
        T* added = item.get();
        this->Add(std::move(item));
        return added;
    }
    // The first item with that ID, nullptr when none.
    T* Find(Integer ID) const {
        for (T* item : *this)
            if (item->ID() == ID) return item;
        return nullptr;
    }
    bool Exists(Integer ID) const { return Find(ID) != nullptr; }
    // Deletes the first item with that ID.
    bool RemoveItem(Integer ID) {
        T* item = Find(ID);
        if (item == nullptr) return false;
        this->Delete(item);
        return true;
    }
};

class TprmNameIDList : public TCustomNameIDList<TprmNameIDObject> {
public:
    std::string ClassName() const override { return "TprmNameIDList"; }
};

// An item that knows its key; the generic hash lists chain these.
template <typename T> class TprmKeyItem : public TprmInterfacedObject {
public:
    std::string ClassName() const override { return "TprmKeyItem"; }
    T Key() const { return DoGetKey(); }
    bool IsEquals(const T& AKey) const { return DoIsEquals(AKey); }

protected:
    virtual T DoGetKey() const = 0;
    virtual bool DoIsEquals(const T& AKey) const { return std::equal_to<T>()(Key(), AKey); }
};

// ============================================================================
// Hash lists
// ============================================================================

namespace prmClasses {

// The ELF hash (System V ABI): h := (h << 4) + b per byte, the top nibble
// folded back and cleared. 0 for no bytes.
Cardinal HashData(const void* Data, Integer Length);
Cardinal HashData(const TBytes& Data);
// Over the text's UTF-16LE bytes ("A" hashes 65 and 0).
Cardinal HashData(std::string_view Text);
// The hash of a list key's text: HashData over its UTF-8 bytes (equal keys
// give equal bytes; the hash only picks a bucket).
Cardinal HashKeyText(std::string_view Text);
// Keys of the Variant family: strings equal exactly, numbers numerically,
// a string never equals a number.
bool SameKey(const Variant& A, const Variant& B);

// The chains of a hash list: a fixed number of buckets, each a singly linked
// chain of owned items, new items at the head; a one-entry look-up cache and a
// cursor. TItem has FHash (Cardinal) and FNext (std::unique_ptr<TItem>) and
// befriends this class.
template <typename TItem> class THashChains {
public:
    // 0 buckets raises Exception "Size = 0 !".
    explicit THashChains(Cardinal Size) {
        if (Size == 0) throw Exception("Size = 0 !");
        FBuckets.resize(Size);
    }
    ~THashChains() { Clear(); }
    THashChains(const THashChains&) = delete;
    THashChains& operator=(const THashChains&) = delete;

    Cardinal Size() const { return static_cast<Cardinal>(FBuckets.size()); }
    Integer Count() const { return FCount; }
    Cardinal IndexOfHash(Cardinal Hash) const { return Hash % Size(); }

    // Puts the item at the head of its bucket. The cache is dropped, so the
    // item added last is the one found for its key.
    TItem* Add(std::unique_ptr<TItem> Item, Cardinal Hash) {
        Item->FHash = Hash;
        auto& head = FBuckets[IndexOfHash(Hash)];
        Item->FNext = std::move(head);
        head = std::move(Item);
        ++FCount;
        FLastFind = nullptr;
        return head.get();
    }

    // The cached item when Match accepts it, else the first match in the
    // bucket's chain; the result (or nullptr) becomes the cached item.
    template <typename Match> TItem* Find(Cardinal Bucket, const Match& match) {
        if (FLastFind != nullptr && match(FLastFind)) return FLastFind;
        FLastFind = nullptr;
        for (TItem* item = FBuckets[Bucket].get(); item != nullptr; item = item->FNext.get())
            if (match(item)) {
                FLastFind = item;
                break;
            }
        return FLastFind;
    }

    // Unlinks the first match of the bucket's chain and hands it over. The
    // cursor stays where it was when its item leaves: Next continues with what
    // followed it.
    template <typename Match> std::unique_ptr<TItem> Extract(Cardinal Bucket, const Match& match) {
        TItem* previous = nullptr;
        for (std::unique_ptr<TItem>* link = &FBuckets[Bucket]; *link; link = &(*link)->FNext) {
            if (!match(link->get())) {
                previous = link->get();
                continue;
            }
            std::unique_ptr<TItem> item = std::move(*link);
            *link = std::move(item->FNext);
            if (FLastFind == item.get()) FLastFind = nullptr;
            if (FCurrent == item.get()) {
                FCurrent = previous;
                if (previous == nullptr) FCurrentPos = Bucket;
            }
            --FCount;
            return item;
        }
        return nullptr;
    }

    void ClearLastFind() { FLastFind = nullptr; }

    // Frees every item (chain by chain, without recursion).
    void Clear() {
        for (auto& head : FBuckets)
            while (head) {
                std::unique_ptr<TItem> next = std::move(head->FNext);
                head = std::move(next);
            }
        FCount = 0;
        FLastFind = nullptr;
        FCurrent = nullptr;
        FCurrentPos = 0;
    }

    // Every item: buckets in order, each chain from its head.
    template <typename Fn> void ForEach(const Fn& fn) const {
        for (const auto& head : FBuckets)
            for (TItem* item = head.get(); item != nullptr; item = item->FNext.get())
                fn(item);
    }

    std::vector<Integer> BucketCounts() const {
        std::vector<Integer> counts;
        counts.reserve(FBuckets.size());
        for (const auto& head : FBuckets) {
            Integer count = 0;
            for (TItem* item = head.get(); item != nullptr; item = item->FNext.get())
                ++count;
            counts.push_back(count);
        }
        return counts;
    }

    // The cursor step: the successor in Current's chain, else the head of the
    // next non-empty bucket from Position on (Position moves past each bucket
    // looked at); nullptr at the end.
    TItem* NextItem(Cardinal& Position, TItem* Current) const {
        if (Current != nullptr && Current->FNext) return Current->FNext.get();
        while (Position < Size()) {
            TItem* head = FBuckets[Position++].get();
            if (head != nullptr) return head;
        }
        return nullptr;
    }

    TItem* Current() const { return FCurrent; }
    Cardinal& CurrentPos() { return FCurrentPos; }
    void MoveTo(TItem* Item) { FCurrent = Item; }
    // Places the cursor on a listed item (nullptr: before the first).
    void SetCurrent(TItem* Item) {
        FCurrent = Item;
        FCurrentPos = Item == nullptr ? 0 : IndexOfHash(Item->FHash) + 1;
    }

private:
    std::vector<std::unique_ptr<TItem>> FBuckets;
    TItem* FLastFind = nullptr;
    TItem* FCurrent = nullptr;
    Cardinal FCurrentPos = 0;
    Integer FCount = 0;
};

} // namespace prmClasses

// --- the Variant-keyed family ---------------------------------------------------------

class TprmHashItem : public TprmInterfacedObject {
public:
    std::string ClassName() const override { return "TprmHashItem"; }
    virtual Variant Key() const = 0;
    Cardinal Hash() const { return FHash; }

private:
    friend class prmClasses::THashChains<TprmHashItem>;
    Cardinal FHash = 0;
    std::unique_ptr<TprmHashItem> FNext;
};

// A snapshot of a hash list's items; it does not own them.
class TprmHashItems : public TprmObjectList<TprmHashItem> {
public:
    TprmHashItems() : TprmObjectList<TprmHashItem>(false) {}
    std::string ClassName() const override { return "TprmHashItems"; }
};

using TprmHashItemProc = std::function<void(TprmHashItem* Item, TObject* Data)>;

// A chained hash table of items keyed by a Variant. It owns its items; the
// bucket count is fixed at construction. Add checks nothing: descendants
// refuse duplicates where AutoCheck asks them to.
class TprmHashList : public TprmInterfacedObject {
public:
    TprmHashList() : TprmHashList(1023) {}
    // 0 raises Exception "Size = 0 !".
    explicit TprmHashList(Cardinal ASize) : FChains(ASize) {}
    std::string ClassName() const override { return "TprmHashList"; }

    TprmHashItem* Add(std::unique_ptr<TprmHashItem> Item);
    Cardinal HashOf(const Variant& Key) const { return DoHashOf(Key); }
    // The bucket of an item or of a key.
    virtual Cardinal IndexOf(const TprmHashItem* Item) const { return FChains.IndexOfHash(Item->Hash()); }
    virtual Cardinal IndexOf(const Variant& Key) const { return FChains.IndexOfHash(HashOf(Key)); }
    // The item of that key (the one added last), nullptr when none.
    TprmHashItem* Find(const Variant& Key);
    bool IsExist(const Variant& Key) { return Find(Key) != nullptr; }
    // Unlinks the item of that key and hands it over; nullptr when none.
    std::unique_ptr<TprmHashItem> Extract(const Variant& Key);
    void Delete(const Variant& Key) { Extract(Key); }
    virtual void Clear() { FChains.Clear(); }
    // Calls Proc for every item, bucket by bucket; Proc must not add or remove.
    virtual void Process(const TprmHashItemProc& Proc, TObject* Data) const;
    // A snapshot in Process order, valid until the list changes.
    std::unique_ptr<TprmHashItems> EnumItems() const;

    // The cursor, in Process order.
    void First();
    void Next() { FChains.MoveTo(DoNext(FChains.CurrentPos(), FChains.Current())); }
    bool Eof() const { return FChains.Current() == nullptr; }
    TprmHashItem* Current() const { return FChains.Current(); }
    // Next then continues with the rest of the item's chain and the following buckets.
    void SetCurrent(TprmHashItem* Item) { FChains.SetCurrent(Item); }

    Integer Count() const { return FChains.Count(); }
    Cardinal Size() const { return FChains.Size(); }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }

protected:
    virtual Cardinal DoHashOf(const Variant& Key) const = 0;
    virtual TprmHashItem* DoNext(Cardinal& Position, TprmHashItem* Current) const {
        return FChains.NextItem(Position, Current);
    }
    virtual void DoAdd(TprmHashItem* /*Item*/) {}

private:
    prmClasses::THashChains<TprmHashItem> FChains;
    bool FAutoCheck = true;
};

class TprmNameValueItem : public TprmHashItem {
public:
    TprmNameValueItem(const std::string& AName, const std::string& AValue);
    std::string ClassName() const override { return "TprmNameValueItem"; }
    // The name lower-cased in A-Z only.
    Variant Key() const override { return Variant(FKey); }
    const std::string& Name() const { return FName; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& AValue) { FValue = AValue; }

private:
    std::string FName;
    std::string FValue;
    std::string FKey;
};

// Makes the item of a name/value list.
using TprmNameValueItemClass = std::unique_ptr<TprmNameValueItem> (*)(const std::string& Name,
                                                                      const std::string& Value);

// Text values by name, names compared ignoring A-Z case.
class TprmNameValueHashList : public TprmHashList {
public:
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TprmNameValueHashList"; }

    // Adds an item unless AutoCheck is set and the name is there (which keeps
    // its first value).
    virtual void SetValues(const std::string& Name, const std::string& Value);
    // The value, empty when the name is absent.
    virtual std::string GetValues(std::string_view Name);
    virtual TprmNameValueItemClass GetItemClass() const;
    TprmNameValueItem* Find(std::string_view Name);

protected:
    Cardinal DoHashOf(const Variant& Key) const override;
};

class TprmNameDataItem : public TprmHashItem {
public:
    TprmNameDataItem(const std::string& AName, Integer AData);
    std::string ClassName() const override { return "TprmNameDataItem"; }
    Variant Key() const override { return Variant(FKey); }
    const std::string& Name() const { return FName; }
    Integer Data() const { return FData; }
    void SetData(Integer Value) { FData = Value; }

private:
    std::string FName;
    Integer FData;
    std::string FKey;
};

using TprmNameDataItemClass = std::unique_ptr<TprmNameDataItem> (*)(const std::string& Name, Integer Data);

// Integers by name, names compared ignoring A-Z case.
class TprmNameDataHashList : public TprmHashList {
public:
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TprmNameDataHashList"; }

    // Adds an item only when the name is absent (an existing name keeps its data).
    virtual void SetValues(const std::string& Name, Integer Data);
    // The data, -1 when the name is absent.
    virtual Integer GetValues(std::string_view Name);
    virtual TprmNameDataItemClass GetItemClass() const;
    TprmNameDataItem* Find(std::string_view Name);

protected:
    Cardinal DoHashOf(const Variant& Key) const override;
};

class TprmMapHashItem : public TprmHashItem {
public:
    TprmMapHashItem(Integer AID, Integer AData) : FID(AID), FData(AData) {}
    std::string ClassName() const override { return "TprmMapHashItem"; }
    Variant Key() const override { return Variant(FID); }
    Integer ID() const { return FID; }
    Integer Data() const { return FData; }

private:
    Integer FID;
    Integer FData;
};

// Integers by integer; the key itself is the hash.
class TprmMapHashList : public TprmHashList {
public:
    using TprmHashList::Add;
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TprmMapHashList"; }

    // Adds a new item (no duplicate check) and returns it.
    TprmMapHashItem* Add(Integer ID, Integer Data);
    TprmMapHashItem* Find(Integer ID) { return static_cast<TprmMapHashItem*>(TprmHashList::Find(Variant(ID))); }
    // The data, 0 when the ID is absent.
    Integer GetData(Integer ID);

protected:
    Cardinal DoHashOf(const Variant& Key) const override;
};

// --- the generic family ---------------------------------------------------------------

template <typename T> class TprmExHashItem : public TprmKeyItem<T> {
public:
    std::string ClassName() const override { return "TprmExHashItem"; }
    Cardinal Hash() const { return FHash; }

private:
    friend class prmClasses::THashChains<TprmExHashItem<T>>;
    Cardinal FHash = 0;
    std::unique_ptr<TprmExHashItem<T>> FNext;
};

// A chained hash table of items keyed by a T. It owns its items; the bucket
// count is fixed at construction; DoCreated runs once the list is built (made
// with rtl::New).
template <typename T> class TprmExHashList : public TprmInterfacedObject {
public:
    using TItem = TprmExHashItem<T>;
    using TItemProc = std::function<void(TItem* Item, TObject* Data)>;

    TprmExHashList() : TprmExHashList(1025) {}
    // 0 raises Exception "Size = 0 !".
    explicit TprmExHashList(Cardinal ASize) : FChains(ASize) {}
    std::string ClassName() const override { return "TprmExHashList"; }
    void Created() override {
        TprmInterfacedObject::Created();
        DoCreated();
    }

    TItem* Add(std::unique_ptr<TItem> Item) {
        const Cardinal hash = DoHashOf(Item->Key());
        TItem* added = FChains.Add(std::move(Item), hash);
        DoAdd(added);
        return added;
    }
    Cardinal HashOf(const T& Key) const { return DoHashOf(Key); }
    virtual Cardinal IndexOf(const TItem* Item) const { return FChains.IndexOfHash(Item->Hash()); }
    virtual Cardinal IndexOf(const T& Key) const { return FChains.IndexOfHash(HashOf(Key)); }
    // The item of that key (the one added last), nullptr when none.
    TItem* Find(const T& Key) {
        return FChains.Find(IndexOf(Key), [&Key](TItem* item) { return item->IsEquals(Key); });
    }
    bool IsExist(const T& Key) { return Find(Key) != nullptr; }
    std::unique_ptr<TItem> Extract(const T& Key) {
        return FChains.Extract(IndexOf(Key), [&Key](TItem* item) { return item->IsEquals(Key); });
    }
    void Delete(const T& Key) {
        Extract(Key);
        FChains.ClearLastFind();
    }
    virtual void Clear() { FChains.Clear(); }
    virtual void Process(const TItemProc& Proc, TObject* Data) const {
        FChains.ForEach([&](TItem* item) { Proc(item, Data); });
    }
    // A snapshot in Process order (not owning the items), valid until the list changes.
    std::unique_ptr<TprmObjectList<TItem>> EnumItems() const {
        auto items = std::make_unique<TprmObjectList<TItem>>(false);
        FChains.ForEach([&](TItem* item) { items->Add(item); });
        return items;
    }
    // The length of each bucket's chain.
    std::vector<Integer> EnumBucketCounts() const { return FChains.BucketCounts(); }

    void First() {
        FChains.SetCurrent(nullptr);
        Next();
    }
    void Next() { FChains.MoveTo(DoNext(FChains.CurrentPos(), FChains.Current())); }
    bool Eof() const { return FChains.Current() == nullptr; }
    TItem* Current() const { return FChains.Current(); }
    void SetCurrent(TItem* Item) { FChains.SetCurrent(Item); }

    Integer Count() const { return FChains.Count(); }
    Cardinal Size() const { return FChains.Size(); }

protected:
    virtual Cardinal DoHashOf(const T& Key) const = 0;
    virtual TItem* DoNext(Cardinal& Position, TItem* Current) const { return FChains.NextItem(Position, Current); }
    virtual void DoAdd(TItem* /*Item*/) {}
    virtual void DoCreated() {}

private:
    prmClasses::THashChains<TItem> FChains;
};

class TprmExNameHashItem : public TprmExHashItem<std::string> {
public:
    explicit TprmExNameHashItem(const std::string& AName) : FName(AName) {}
    std::string ClassName() const override { return "TprmExNameHashItem"; }
    const std::string& Name() const { return FName; }

protected:
    std::string DoGetKey() const override { return FName; }
    bool DoIsEquals(const std::string& AKey) const override { return FName == AKey; }

private:
    std::string FName;
};

// Names, compared exactly.
class TprmExNameHashList : public TprmExHashList<std::string> {
public:
    using TprmExHashList::TprmExHashList;
    std::string ClassName() const override { return "TprmExNameHashList"; }

    TprmExNameHashItem* AddText(const std::string& Name);
    TprmExNameHashItem* Find(const std::string& Name) {
        return static_cast<TprmExNameHashItem*>(TprmExHashList::Find(Name));
    }

protected:
    Cardinal DoHashOf(const std::string& Key) const override { return prmClasses::HashKeyText(Key); }
};

// A name with an object, which the item frees when FreeData was set at creation.
class TprmExNameDataHashItem : public TprmExNameHashItem {
public:
    TprmExNameDataHashItem(const std::string& AName, TObject* AData, bool AFreeData);
    ~TprmExNameDataHashItem() override { SetData(nullptr); }
    std::string ClassName() const override { return "TprmExNameDataHashItem"; }

    TObject* Data() const { return FData; }
    bool FreeData() const { return FFreeData; }
    // Keeps Value; the old object is freed first when the item frees its data
    // (nothing happens when Value is the object already held).
    void SetData(TObject* Value);

private:
    bool FFreeData;
    TObject* FData = nullptr;
    std::unique_ptr<TObject> FOwnedData; // FData when FFreeData
};

// Objects by name (compared exactly). With OwnsObjects set when an item is
// created, the item owns its object.
class TprmExNameDataHashList : public TprmExHashList<std::string> {
public:
    using TprmExHashList::TprmExHashList;
    std::string ClassName() const override { return "TprmExNameDataHashList"; }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    TprmExNameDataHashItem* AddData(const std::string& Name, TObject* Data);
    TprmExNameDataHashItem* Find(const std::string& Name) {
        return static_cast<TprmExNameDataHashItem*>(TprmExHashList::Find(Name));
    }
    // The object, nullptr when the name is absent.
    TObject* GetValues(const std::string& Name);
    // Replaces the object of the name, or adds an item.
    void SetValues(const std::string& Name, TObject* Data);

protected:
    Cardinal DoHashOf(const std::string& Key) const override { return prmClasses::HashKeyText(Key); }

private:
    bool FOwnsObjects = false;
};

class TprmExKeyHashItem : public TprmExHashItem<Cardinal> {
public:
    explicit TprmExKeyHashItem(Cardinal AKey) : FKey(AKey) {}
    std::string ClassName() const override { return "TprmExKeyHashItem"; }

protected:
    Cardinal DoGetKey() const override { return FKey; }
    bool DoIsEquals(const Cardinal& AKey) const override { return FKey == AKey; }

private:
    Cardinal FKey;
};

template <typename T> class TprmExKeyValueHashItem : public TprmExKeyHashItem {
public:
    TprmExKeyValueHashItem(Cardinal AKey, const T& AValue) : TprmExKeyHashItem(AKey), FValue(AValue) {}
    std::string ClassName() const override { return "TprmExKeyValueHashItem"; }
    const T& Value() const { return FValue; }

private:
    T FValue;
};

// Values by integer key; a key set twice is held twice and the newer value is
// the one found.
template <typename T> class TprmExKeyValueHashList : public TprmExHashList<Cardinal> {
public:
    using TValueItem = TprmExKeyValueHashItem<T>;
    using TprmExHashList::TprmExHashList;
    std::string ClassName() const override { return "TprmExKeyValueHashList"; }

    TValueItem* AddValue(Cardinal Key, const T& Value) {
        return static_cast<TValueItem*>(Add(std::make_unique<TValueItem>(Key, Value)));
    }
    TValueItem* SetValues(Cardinal Key, const T& Value) { return AddValue(Key, Value); }
    TValueItem* Find(Cardinal Key) { return static_cast<TValueItem*>(TprmExHashList::Find(Key)); }
    // The value, T's empty value when the key is absent.
    T GetValues(Cardinal Key) {
        const TValueItem* item = Find(Key);
        return item == nullptr ? T() : item->Value();
    }

protected:
    Cardinal DoHashOf(const Cardinal& Key) const override { return Key; }
};

// A set of texts compared ignoring case in every alphabet (Unicode lower case).
class TprmStringHashList : public TDictionaryEx<std::string, bool> {
public:
    using TDictionaryEx::TDictionaryEx;
    std::string ClassName() const override { return "TprmStringHashList"; }
    void Add(std::string_view Text);
    bool Exists(std::string_view Text) const;
};

// ============================================================================
// Expression evaluation
// ============================================================================

enum TEvalTokenType : int { ettNone, ettOperator, ettOperand };
// eoNEG is the unary minus that the precedence evaluator reads where an operand
// is expected (at the start, after "(" or after another operator).
enum TEvalOperator : int { eoNONE, eoLP, eoRP, eoADD, eoSUB, eoMUL, eoDIV, eoMod, eoIntDIV, eoNEG };
enum TEvalOperandType : int { otUnknown, otConst, otVar };

// One token: an operator or a number.
class TprmEvalItem : public TObject {
public:
    TprmEvalItem(double AValue, TEvalOperator AOperator, TEvalTokenType AType)
        : FEvalType(AType), FEvalOP(AOperator), FValue(AValue) {}
    explicit TprmEvalItem(TEvalOperator AOperator) : TprmEvalItem(0, AOperator, ettOperator) {}
    explicit TprmEvalItem(double AValue) : TprmEvalItem(AValue, eoNONE, ettOperand) {}
    // An operator character: # % ( ) + - / and anything else as *.
    explicit TprmEvalItem(char AChar);
    std::string ClassName() const override { return "TprmEvalItem"; }

    TEvalTokenType EvalType() const { return FEvalType; }
    TEvalOperator EvalOP() const { return FEvalOP; }
    double Value() const { return FValue; }

private:
    TEvalTokenType FEvalType;
    TEvalOperator FEvalOP;
    double FValue;
};

// The tokens of one text. The text is cleaned first (line breaks, blanks,
// commas and semicolons removed, so 1,000 reads as 1000); it is valid when it
// is not empty, holds only digits, "." and + - * / % # ( ), and every number
// in it reads as one.
class TprmEvalItems : public TprmObjectList<TprmEvalItem> {
public:
    explicit TprmEvalItems(std::string_view AText);
    std::string ClassName() const override { return "TprmEvalItems"; }

    const std::string& Text() const { return FText; }
    bool IsValid() const { return FIsValid; }
    // One line per token: "<type>  <operator>  <value>" ending in CR.
    std::string AsString() const;

protected:
    bool Validate() const;
    void Process();

private:
    std::string FText;
    bool FIsValid = false;
};

// A last-in, first-out stack of tokens it does not own.
class TprmEvalStack {
public:
    void Push(const TprmEvalItem* Item) { FItems.push_back(Item); }
    const TprmEvalItem* Pop() {
        const TprmEvalItem* item = FItems.back();
        FItems.pop_back();
        return item;
    }
    const TprmEvalItem* Peek() const { return FItems.back(); }
    bool Empty() const { return FItems.empty(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<const TprmEvalItem*> FItems;
};

// An evaluator made for one text with rtl::New: the constructor tokenizes,
// Created computes. An invalid text gives IsValid false and Value 0.
class TprmCustomEval : public TObject {
public:
    explicit TprmCustomEval(std::string_view AText) : FItems(std::make_unique<TprmEvalItems>(AText)) {}
    std::string ClassName() const override { return "TprmCustomEval"; }
    void Created() override;

    const TprmEvalItems* Items() const { return FItems.get(); }
    bool IsValid() const { return FIsValid; }
    double Value() const { return FValue; }
    void NotValid() { FIsValid = false; }

protected:
    virtual void Calc(double& /*AValue*/, bool& /*AIsValid*/) {}

private:
    std::unique_ptr<TprmEvalItems> FItems;
    bool FIsValid = false;
    double FValue = 0;
};

// Strictly left to right, without precedence: 2+3*4 is 20. An operand after a
// bracket, % or # is ignored; division by zero is invalid.
class TprmSimpleEval : public TprmCustomEval {
public:
    using TprmCustomEval::TprmCustomEval;
    std::string ClassName() const override { return "TprmSimpleEval"; }

protected:
    void Calc(double& AValue, bool& AIsValid) override;
};

// With precedence and brackets (shunting-yard to reverse Polish notation):
// * / % # bind tighter than + -, all left-associative; a minus where an
// operand is expected negates. x / 0, x % 0 and x # 0 give 0; % is the
// remainder and # the quotient of the truncated operands. Unbalanced brackets,
// an operator without its operands and operands without an operator between
// them make the text invalid.
class TprmShuntingYardEval : public TprmCustomEval {
public:
    using TprmCustomEval::TprmCustomEval;
    std::string ClassName() const override { return "TprmShuntingYardEval"; }
    // The reverse Polish form: each token followed by a blank, negation as "~".
    std::string Infix() const;

protected:
    void Calc(double& AValue, bool& AIsValid) override;

private:
    // The output in reverse Polish order; false for unbalanced brackets or a
    // missing operand.
    bool CreateRPNList(std::vector<const TprmEvalItem*>& Output) const;
};

// ============================================================================
// Encodings, properties by name, arguments
// ============================================================================

using TprmCipherKey = std::array<uint8_t, 16>;

// The framework's text cipher: SNOW 2.0 with a 128-bit key (the process-wide
// setting prmClasses::TextCipherKey) and zero IVs. Every new stream starts at
// the start of the key stream.
class TprmSnowCiphr : public TSnow2CipherStream {
public:
    using TSnow2CipherStream::TSnow2CipherStream;
    std::string ClassName() const override { return "TprmSnowCiphr"; }
    void Prepare() override;
};

struct TprmHeaderItem {
    std::string Name;
    std::string Value;
};

// The attributes of an enciphered text's header.
struct TprmHeaders {
    TprmHeaders() = default;
    // Parts split at blanks (" and ' quote), each split at its first "=" into
    // name and value (value dequoted); a part without "=" has an empty value.
    explicit TprmHeaders(std::string_view Text);
    void Add(const std::string& Name, const std::string& Value) { FItems.push_back({Name, Value}); }
    // The value of the first attribute of that name (exact), empty when none.
    std::string GetValues(std::string_view Name) const;

    std::vector<TprmHeaderItem> FItems;
};

namespace prmClasses {

// --- Base64 (RFC 4648, "=" padding, no line breaks)
std::string prmBase64Encode(const void* Data, Integer Count);
std::string prmBase64Encode(const TBytes& Bytes);
// Of the text's UTF-16LE bytes ("A" gives "QQA=").
std::string prmBase64EncodeText(std::string_view Text);
// Lenient: characters outside the alphabet are skipped, "=" counts as a
// character of value 0 and shortens its group by one byte; a final short group
// gives the bytes it holds. Never raises.
TBytes prmBase64Decode(std::string_view Text);
// A new stream of the decoded bytes at position 0.
std::unique_ptr<TMemoryStream> prmBase64DecodeStream(std::string_view Text);
// The decoded bytes read as UTF-16LE text.
std::string prmBase64DecodeText(std::string_view Text);
// The decoded bytes as UTF-8 text; empty when they are not valid UTF-8.
std::string prmBase64DecodeUTF8(std::string_view Text);

// --- the text cipher
// The header written before every enciphered text (50 characters).
inline constexpr std::string_view prmEncryptHeader = R"(<encrypt type="hs" version="1.0" encoding="utf-8">)";
// The key shipped with the system: what every text enciphered so far was
// written with.
TprmCipherKey DefaultTextCipherKey();
// The key in force (the default until set), process-wide.
TprmCipherKey TextCipherKey();
void SetTextCipherKey(const TprmCipherKey& Key);
// Sets the key from a deployment file holding 32 hexadecimal digits (blanks and
// line breaks around them allowed). The file must be a regular file that only
// its owner may read or write; anything else raises EprmException and keeps the
// key in force.
void LoadTextCipherKeyFile(const std::string& FileName);

// Empty for empty text; else the header and the upper-case hexadecimal
// cipher text of the text's UTF-8 bytes.
std::string prmTextEncrypt(std::string_view Text);
// The hexadecimal cipher text (no header) of the stream's remaining bytes.
std::string prmTextEncrypt(TStream& Stream);
// Splits header and body, parses the header, deciphers the body into Bytes. A
// text without a leading "<" is all body; a "<" without ">" has no body. A body
// that is not hexadecimal raises ECipherException "Invalid hex text".
void prmTextDecrypt(std::string_view Text, TprmHeaders& Headers, TBytes& Bytes);
// Deciphers and writes the plain bytes to Stream.
void prmTextDecrypt(std::string_view Text, TStream& Stream);
// The plain text: UTF-8, or the system ANSI code page when the bytes are no UTF-8.
std::string prmTextDecrypt(std::string_view Text);

// --- published properties by name (exact, case-sensitive names)
bool prmFindProp(std::string_view ClassName, std::string_view Name);
bool prmFindProp(const TObject* Object, std::string_view Name);
// Assigns the text to the first property of that name: a text property takes
// it as it is, numbers, Booleans and enumerations (by name) are read from it.
// False when the property is missing or read-only, or the text does not read.
bool prmSetPropValue(TObject* Object, std::string_view Name, std::string_view Text);
// The value as text (numbers in decimal, enumerations by name); empty when the
// property is missing or cannot be read.
std::string prmGetPropValue(const TObject* Object, std::string_view Name);

// --- arguments
// One element of an argument array as text: integers in decimal, Booleans
// "True"/"False", floats and currency in the default text form, texts as
// they are; anything else (characters, objects ...) empty.
std::string ConstToString(const TValue& Value);

// Splits Content into arguments and calls Proc per argument with (Sender,
// Index, Name, Value, IsSwitch, Resume). Names end at a separator or a value
// separator outside quotes; a value follows a value separator. A name that
// starts with one of Switches (the canonical one first) is a switch: with
// pargKeepSwitch its (possibly doubled) switch character becomes the canonical
// one, otherwise it is removed. pargDeqoute removes quote pairs from names and
// values; with pargValues a bare word that is no switch is passed as a value
// without name. Returns the number of arguments passed with Resume left set.
// Without Proc raises Exception "ParseArguments: CallBackProc is nil".
Integer ParseArgumentsCallbackEx(std::string_view Content, const TArgumentsCallbackProc& Proc, TObject* Sender,
                                 std::string_view Switches, TParseArgumentsOptions Options, const TCharSet& Separators,
                                 const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators);

} // namespace prmClasses
