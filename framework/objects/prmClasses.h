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
// - Byte buffer (prmClassesBuffer.cpp): TprmBuffer, the growable block that
//   text is built in and that converts to Base64, hex, zlib and gzip, and the
//   read-only TprmPointerStream.
// - Parameter bag (prmClassesParams.cpp): TMiscParams behind IMiscParams
//   (prmInterfaces.h), its items and MakeParams, JsonOfParams.
// - Wrap items, sets and lists (prmClassesLists.cpp): TWrapItems, TByteSet,
//   TShortSet, string-list helpers, TprmIntegerList, the array text forms,
//   paint columns and key records.
// - Entities and CSV (prmClassesEntities.cpp): entity tables that escape and
//   unescape in one pass, the CSV reader over a buffer, balance arrays and
//   data key lists.
// - Small records (prmClassesRecords.cpp): debit/credit helpers, balances,
//   keyed and hit records, points, flags, ranges, the JSON settings file.
// - Logger (prmClassesLogger.cpp): the process-wide log and its tick stack.
//
// Objects whose set-up runs in DoCreated (or Created) are made with rtl::New.

#include "base/commons/kvClasses.h"
#include "base/commons/kvUtils.h"
#include "base/commons/snow2cipher.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/params/pmpClasses.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <array>
#include <atomic>
#include <chrono>
#include <concepts>
#include <deque>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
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

// ============================================================================
// Byte buffer
// ============================================================================

// A read-only stream over memory that someone else owns and keeps alive.
// Seeking from the end counts the offset back from the end (offset 2 from
// soEnd is two bytes before it); positions are kept within 0 .. count.
class TprmPointerStream : public TStream {
public:
    TprmPointerStream(const void* AData, Integer ACount);
    // Over the text's UTF-16 code units (2 bytes each); the text must outlive
    // the stream unchanged.
    explicit TprmPointerStream(const std::u16string& Text);
    std::string ClassName() const override { return "TprmPointerStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* Buffer, int32_t Count) override;
    // Raises Exception "not ready yet": the stream is read-only.
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FCount; }

private:
    const Byte* FData;
    Integer FCount;
    Integer FPosition = 0;
};

// The framework's growable block of bytes: text is built in it piece by
// piece (as UTF-16LE code units without a byte-order mark, unless an
// operation says otherwise), files and streams are loaded into it, and its
// content is turned into Base64, hexadecimal, zlib or gzip form and back.
//
// Size is what is allocated, Count the bytes of data. A write that does not
// fit grows the block to Size + (count div 2048) * 2048 + 4096 bytes, so an
// empty buffer receiving 10 bytes holds 4096, and one receiving 5000 bytes
// holds 8192. One buffer holds less than 2 GiB; a write past that raises.
class TprmBuffer : public TObject {
public:
    TprmBuffer();
    ~TprmBuffer() override;
    std::string ClassName() const override { return "TprmBuffer"; }

    // --- growth and raw data
    // Makes room for Count more bytes; with MoveEnd the data end advances by
    // Count over bytes the caller fills (through Memory()).
    void Grow(Integer Count, bool MoveEnd);
    // Appends Count bytes (nothing for Count <= 0); every write goes through it.
    void Write(const Byte* Data, Integer Count);
    // Adopts the block as the buffer's own (after Clear): Count = Size = its length.
    void Attach(TBytes Block);
    // Hands the data over (exactly Count bytes) without copying and leaves
    // the buffer without a block.
    TBytes Detach();
    // Frees the block.
    void Clear();
    // Empties the data but keeps the block; marks the buffer changed.
    void ClearData();
    // Set by every write and ClearData until an owner calls HitChanged.
    bool Changed() const { return FChanged; }
    void HitChanged() { FChanged = false; }
    Integer Count() const { return FCount; }
    Integer Size() const { return static_cast<Integer>(FBlock.size()); }
    Integer CharCount() const { return FCount / 2; }
    // The first byte of the data (nullptr without a block); valid until the
    // next write.
    const Byte* Memory() const { return FBlock.empty() ? nullptr : FBlock.data(); }
    Byte* Memory() { return FBlock.empty() ? nullptr : FBlock.data(); }
    // A read-only stream over the data, owned by the buffer; the same object
    // is re-pointed at the data on each call, so fetch it again after a write.
    TStream* GetPointerStream();

    // --- text (UTF-16LE code units)
    void Write(std::string_view S);
    void Write(const char* S) { Write(std::string_view(S)); }
    // S (nothing when empty), then CR LF.
    void Writeln(std::string_view S);
    void Writeln();
    void Write(std::string_view Format, std::initializer_list<FormatArg> Args);
    void Writeln(std::string_view Format, std::initializer_list<FormatArg> Args);
    // The integer in decimal.
    void Write(Integer Value);
    // S followed by the one character (separators). Only character types
    // are taken, so that a (text, count) call cannot land here.
    template <typename C>
    requires(std::same_as<C, char> || std::same_as<C, char16_t>) void Write(std::string_view S, C Ch) {
        WriteWithChar(S, static_cast<char16_t>(static_cast<std::make_unsigned_t<C>>(Ch)));
    }
    // The date-time formatted with the pattern.
    void Write(TDateTime Value, std::string_view Format);
    // The text's UTF-8 bytes as they are.
    void WriteUTF8(std::string_view S);
    void Write(const TBytes& Bytes);
    void WriteData(Byte Value);

    // --- reading and converting
    // The data as text of CharCount UTF-16 code units (an odd last byte is ignored).
    std::string GetAsString() const;
    // The buffer holds exactly the code units of S; false without a block.
    bool SameString(std::string_view S) const;
    // Bytes of value 13 (CR) in the data.
    Integer RowCount() const;
    std::string GetAsBase64() const;
    // Clear, then the decoded bytes (characters outside the alphabet skipped).
    void SetAsBase64(std::string_view Text);
    // Two upper-case hexadecimal digit characters per byte.
    TBytes GetAsHex() const;
    // Clear, then the bytes of the digit pairs; other characters raise
    // ECipherException "Invalid hex text".
    void SetAsHex(const TBytes& Digits);
    // The MD5 digest of the data in lower-case hexadecimal.
    std::string MD5() const;
    // Replaces the text by its bytes in the system ANSI code page.
    void ConvertStringToAnsi();
    // Replaces UTF-8 data by its UTF-16 text (bad sequences become U+FFFD).
    void ConvertUtf8ToString();

    // --- compression (zlib)
    // Appends the zlib stream (default level) of the bytes; nothing for none.
    void Compress(const Byte* Data, Integer Count);
    // Of the text's UTF-16 bytes; nothing for empty text.
    void Compress(std::string_view S);
    // Writes the compressed data to Stream: a gzip member with Gzip, else a
    // zlib stream. The buffer is unchanged.
    void CompressToStream(TStream& Stream, bool Gzip);
    void CompressToFile(const std::string& FileName, bool Gzip);
    // Inflates compressed data (zlib or gzip, recognised by its header) read
    // from the stream's position and appends it. Corrupt or truncated data
    // raises EZDecompressionError; what was inflated before stays appended.
    void Decompress(TStream& Stream);
    void Decompress(const Byte* Data, Integer Count);
    // The inflated data read as UTF-16LE text: the inverse of Compress(S).
    std::string DecompressTo() const;
    // Inflates the data into the stream (1 MiB pieces at most).
    void DecompressTo(TStream& Stream) const;
    void DecompressTo(const std::string& FileName) const;

    // --- files and streams
    void SaveToStream(TStream& Stream) const;
    void SaveToFile(const std::string& FileName) const;
    // The text as UTF-8 without a byte-order mark.
    void SaveToFileUTF8(const std::string& FileName) const;
    // Appends everything the stream has left.
    void LoadFromStream(TStream& Stream);
    // Appends the file's content; a missing file raises EFOpenError.
    void LoadFromFile(const std::string& FileName);

private:
    class TBufferStream;
    void WriteWithChar(std::string_view S, char16_t Ch);
    void CheckRoom(Int64 Count) const;
    std::u16string AsUnits() const;

    bool FChanged = false;
    TBytes FBlock; // its size is Size
    Integer FCount = 0;
    std::unique_ptr<TBufferStream> FPointerStream;
};

namespace prmClasses {

// Creates the file, or truncates an existing one, for writing; others may
// keep reading and writing it.
std::unique_ptr<TFileStream> CreateFileWriteStream(const std::string& FileName);

} // namespace prmClasses

// ============================================================================
// Parameter bag
// ============================================================================

// One named value of a bag, kept as text. An object reference is kept in a
// slot of its own beside the text, which then shows the address in decimal
// for display only; any other write empties the slot.
class TParamItem : public TprmInterfacedObject, public IParamItem {
public:
    explicit TParamItem(std::string AName) : FName(std::move(AName)) {}
    std::string ClassName() const override { return "TParamItem"; }

    std::string GetName() const override { return FName; }
    Int64 GetAsInt64() const override;
    Integer GetAsInteger() const override;
    // 1, T, t, Y, y are True; any other first character (or none) False.
    bool GetAsBoolean() const override;
    std::string GetAsString() const override { return FData; }
    TObject* GetAsObject() const override { return FObject; }
    Currency GetAsCurrency() const override;
    double GetAsDouble() const override;
    // Empty text: 0; an integer: Unix seconds (UTC); another number: the day
    // number itself; other text: an ISO date with "-". Unreadable text gives 0.
    TDateTime GetAsDateTime() const override;
    void SetName(const std::string& Value) override { FName = Value; }
    void SetAsInt64(Int64 Value) override;
    void SetAsInteger(Integer Value) override;
    // "True" or "False".
    void SetAsBoolean(bool Value) override;
    void SetAsString(const std::string& Value) override;
    void SetAsObject(TObject* Value) override;
    // Plain decimal text, up to four decimals.
    void SetAsCurrency(Currency Value) override;
    void SetAsDouble(double Value) override;
    // The Unix seconds of the value taken as UTC; 0 gives the empty text.
    void SetAsDateTime(TDateTime Value) override;
    // Integers in decimal, Booleans "true"/"false", enumerations by name,
    // dates as Unix seconds, floats in the general form, objects into the
    // object slot, anything else by its own text.
    void LoadValue(const TValue& Value) override;
    bool GetIsEmpty() const override { return FData.empty(); }

    // Text and object slot of another item.
    void AssignValue(const TParamItem& Source);

private:
    std::string FName;
    std::string FData;
    TObject* FObject = nullptr; // never owned
};

// The bag. Made through prmClasses::MakeParams, held by std::shared_ptr.
// Items are enumerated in the order their names were first used.
class TMiscParams : public TprmRefInterfacedObject, public IMiscParams {
public:
    TMiscParams();
    ~TMiscParams() override;
    std::string ClassName() const override { return "TMiscParams"; }

    Integer GetRefCount() const override { return RefCount(); }
    std::string GetName() const override { return FName; }
    void SetName(const std::string& Value) override { FName = Value; }
    std::string GetText() const override;
    void SetText(std::string_view Value) override;
    IParamItem* GetParam(std::string_view Name) override { return Param(Name); }
    void Process(const TprmEnumProc& Proc, TObject* Data) const override;
    IParamItem* AddValue(std::string_view Name, const TValue& Value) override;
    bool IsExist(std::string_view Name) const override { return Find(Name) != nullptr; }
    bool IsEmpty(std::string_view Name) const override;
    IParamItem* Append(std::string_view Name, const TValue& Value) override { return AddValue(Name, Value); }
    using IMiscParams::AssignParams;
    using IMiscParams::Merge;
    void Merge(const IMiscParams* Source) override;
    void AssignParams(const IMiscParams* Source) override;
    IParamItem* ItemOfName(std::string_view Name) const override { return Find(Name); }
    void Clear() override;
    TMiscParamsList EnumItems() const override;

    // GetParam as the item class.
    TParamItem* Param(std::string_view Name);
    // For each line: the name before the list's first name/value separator,
    // the value after it (a line without one: the empty name and the whole
    // line); nothing for nullptr.
    void AssignStrings(const TStrings* Lines);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TMiscParams* Invoke() { return this; }

private:
    static std::string KeyOf(std::string_view Name);
    TParamItem* Find(std::string_view Name) const;

    std::string FName;
    std::vector<std::unique_ptr<TParamItem>> FItems;
    std::unordered_map<std::string, TParamItem*> FIndex; // by the lower-cased name
};

namespace prmClasses {

// New bags; the reference answered is the only one.
std::shared_ptr<IMiscParams> MakeParams();
// From "name=value" lines (CR, LF or CR LF).
std::shared_ptr<IMiscParams> MakeParams(std::string_view Text, const std::string& Name = "");
// Names[i] := Values[i] (LoadValue) over the length of the shorter array.
std::shared_ptr<IMiscParams> MakeParams(const std::vector<std::string>& Names, const std::vector<TValue>& Values,
                                        const std::string& Name = "");
// From the lines of a list, split at the list's name/value separator.
std::shared_ptr<IMiscParams> MakeParams(const TStrings* Lines, const std::string& Name);
// A copy of the source's items (texts and objects).
std::shared_ptr<IMiscParams> MakeParams(const IMiscParams* Source, const std::string& Name);
inline std::shared_ptr<IMiscParams> MakeParams(const std::shared_ptr<IMiscParams>& Source, const std::string& Name) {
    return MakeParams(Source.get(), Name);
}
// A new JSON object of the items' texts as strings (empty texts left out);
// nullptr for nullptr.
std::unique_ptr<TJSONObject> JsonOfParams(const IMiscParams* Params);
inline std::unique_ptr<TJSONObject> JsonOfParams(const std::shared_ptr<IMiscParams>& Params) {
    return JsonOfParams(Params.get());
}

// Reads of an item that may be missing (nullptr): the empty text, 0, False
// or nullptr; a missing item is empty and does not exist.
inline bool ParamIsExist(const IParamItem* Item) {
    return Item != nullptr;
}
inline bool ParamIsEmpty(const IParamItem* Item) {
    return Item == nullptr || Item->GetIsEmpty();
}
inline std::string ParamAsString(const IParamItem* Item) {
    return Item ? Item->GetAsString() : std::string();
}
inline Integer ParamAsInteger(const IParamItem* Item) {
    return Item ? Item->GetAsInteger() : 0;
}
inline Int64 ParamAsInt64(const IParamItem* Item) {
    return Item ? Item->GetAsInt64() : 0;
}
inline bool ParamAsBoolean(const IParamItem* Item) {
    return Item ? Item->GetAsBoolean() : false;
}
inline Currency ParamAsCurrency(const IParamItem* Item) {
    return Item ? Item->GetAsCurrency() : Currency();
}
inline double ParamAsDouble(const IParamItem* Item) {
    return Item ? Item->GetAsDouble() : 0;
}
inline TDateTime ParamAsDateTime(const IParamItem* Item) {
    return Item ? Item->GetAsDateTime() : TDateTime();
}
inline TObject* ParamAsObject(const IParamItem* Item) {
    return Item ? Item->GetAsObject() : nullptr;
}

} // namespace prmClasses

// ============================================================================
// Wrap items, sets, integer and key lists
// ============================================================================

class TWrapItems;

enum TWrapItemNotification : int { wnAdded, wnExtracting, wnExtracted, wnDeleting };

// An item of a TWrapItems (grid columns build on it). An item made by a list
// (TWrapItems::New) is owned by that list, as its component owner, wherever
// it is listed; an item made by anyone else belongs to whoever holds it and
// leaves its list when it is freed.
class TWrapItem : public TkvInterfacedPersistent {
public:
    TWrapItem() = default;
    ~TWrapItem() override;
    std::string ClassName() const override { return "TWrapItem"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    // The list it is in, nullptr when none.
    TWrapItems* Items() const { return FItems; }
    // Leaves its list (when any) and joins Value (when not nullptr).
    virtual void SetItems(TWrapItems* Value);
    // The list owning it, nullptr for an item held by the caller.
    TWrapItems* Owner() const { return FOwner; }
    Integer Handle() const { return FHandle; }
    // Position in its list, -1 without one.
    Integer GetIndex() const;
    // Moves the item within its list to an index below the count that differs
    // from its own; other indexes are ignored.
    virtual void SetIndex(Integer Index);
    virtual std::string GetDisplayName() const { return FName; }
    // Only reports a change; the text is not kept.
    virtual void SetDisplayName(const std::string& Value);
    // Tells the list (when it is not updating): Update(nullptr) for all items,
    // Update(this) for this one.
    void Changed(bool AllItems);

private:
    friend class TWrapItems;
    std::string FName;
    TWrapItems* FItems = nullptr;
    TWrapItems* FOwner = nullptr;
    Integer FHandle = 0;
};

using TWrapItemClass = std::function<std::unique_ptr<TWrapItem>()>;

// An ordered list of wrap items. Each item joining it gets the next handle
// (0, 1, 2 ...; handles are never given twice).
class TWrapItems : public TkvInterfacedPersistent {
public:
    TWrapItems();
    ~TWrapItems() override;
    std::string ClassName() const override { return "TWrapItems"; }

    // The class New makes (TWrapItem by default).
    void SetItemClass(TWrapItemClass Value) { FItemClass = std::move(Value); }

    // A new item of the item class, owned by this list and listed in it.
    TWrapItem* New();
    // New, then moved to Index.
    TWrapItem* Insert(Integer Index);
    // Joining and leaving, as TWrapItem::SetItems calls them.
    void InsertItem(TWrapItem* Item);
    void RemoveItem(TWrapItem* Item);
    // Tells wnDeleting, then frees the item when a list owns it (an item held
    // by the caller only leaves the list).
    void Delete(Integer Index);
    void Clear();
    // From another TWrapItems: its items copied (New + the item's Assign).
    void Assign(const TObject* Source) override;
    void Changed();

    TWrapItem* FindItemID(Integer Handle) const;
    // Names compared ignoring case.
    TWrapItem* FindByName(std::string_view Name) const;
    TWrapItem* First() const { return FList.empty() ? nullptr : FList.front(); }
    TWrapItem* Last() const { return FList.empty() ? nullptr : FList.back(); }
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    Integer Count() const { return GetCount(); }
    TWrapItem* GetItem(Integer Index) const { return FList.at(static_cast<size_t>(Index)); }
    // Assigns the content of Value to the item at Index (no replacement).
    void SetItem(Integer Index, const TWrapItem* Value);
    Integer IndexOf(const TWrapItem* Item) const;
    // Display attributes for editors: none, and the item's display name.
    Integer GetAttrCount() const { return 0; }
    std::string GetAttr(Integer /*Index*/) const { return {}; }
    std::string GetItemAttr(Integer Attribute, Integer ItemIndex) const;

    virtual void Notify(TWrapItem* /*Item*/, TWrapItemNotification /*Action*/) {}
    virtual void SetItemName(TWrapItem* /*Item*/) {}
    virtual void Update(TWrapItem* /*Item*/) {}
    virtual bool IsUpdating() const { return false; }
    virtual void BeginUpdate() {}
    virtual void EndUpdate() { Changed(); }

protected:
    virtual void DoClear() {}

private:
    friend class TWrapItem;
    void MoveItem(TWrapItem* Item, Integer Index);
    // Frees an item this list owns.
    void FreeOwned(TWrapItem* Item);

    std::vector<TWrapItem*> FList;
    std::vector<std::unique_ptr<TWrapItem>> FOwned;
    Integer FNextHandle = 0;
    TWrapItemClass FItemClass;
};

// A set of the values 0 .. 255. Count is the number of members, at most 255:
// a set of all 256 values counts 255 (one byte cannot hold 256).
struct TByteSet {
    std::array<Byte, 256> Data{};
    Byte Count = 0;

    static TByteSet Create(Byte Value);
    static TByteSet Create(std::initializer_list<Byte> Values);
    void Clear();
    void Fill();
    void Include(Byte Value);
    void Include(std::initializer_list<Byte> Values);
    void Exclude(Byte Value);
    void Exclude(std::initializer_list<Byte> Values);
    bool Has(Byte Value) const { return Data[Value] != 0; }
    // The members ascending in decimal, separated by Separator.
    std::string Elements(char Separator) const;
    std::vector<Byte> ElmArray() const;
};

// A value -128 .. 127.
using Shint = int8_t;

struct TshintHelper {
    // (Value + 127) mod 256: -127 gives 0, 0 127, 127 254 and -128 255.
    static Byte Index(Shint Value) { return static_cast<Byte>((Value + 127) & 0xFF); }
};

// A set of the values -128 .. 127, with TByteSet's rules.
struct TShortSet {
    std::array<Byte, 256> Data{};
    Byte Count = 0;

    static TShortSet Create(Shint Value);
    static TShortSet Create(std::initializer_list<Shint> Values);
    void Clear();
    void Fill();
    void Include(Shint Value);
    void Include(std::initializer_list<Shint> Values);
    void Exclude(Shint Value);
    void Exclude(std::initializer_list<Shint> Values);
    bool Has(Shint Value) const { return Data[TshintHelper::Index(Value)] != 0; }
    // The members ascending (-128 first) in decimal.
    std::string Elements(char Separator) const;
    std::vector<Shint> ElmArray() const;
};

using TStringsRemoveProc = std::function<void(const std::string& Line, bool& Remove)>;

// Operations added to string lists.
struct TprmStringsHelper {
    static Integer Add(TStrings& Self, const std::string& Text) { return Self.Add(Text); }
    // The tag is kept in the line's object slot (read it back with TagOf);
    // a list that owns its objects would free it, so such a list raises
    // EprmException. The tag must be an Integer, so that Add(list, "x %d",
    // {5}) is a format call.
    template <std::same_as<Integer> T> static Integer Add(TStrings& Self, const std::string& Text, T Tag) {
        return AddTag(Self, Text, Tag);
    }
    static Integer AddTag(TStrings& Self, const std::string& Text, Integer Tag);
    static Integer Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args);
    static Integer Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args, Integer Tag);
    static Integer Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args, TObject* Object);
    // The tag of a line added with one.
    static Integer TagOf(const TStrings& Self, Integer Index);
    // Deletes the first line carrying the object.
    static void DeleteObject(TStrings& Self, const TObject* Object);
    // From the last line to the first, deletes the lines Proc marks.
    static void RemoveLines(TStrings& Self, const TStringsRemoveProc& Proc);
    static std::vector<std::string> GetAsStringArray(const TStrings& Self) { return Self.ToStringArray(); }
    static void SetAsStringArray(TStrings& Self, const std::vector<std::string>& Lines);
    static std::string AsSingleLine(const TStrings& Self);
    // The value of the "Name=value" line, Default when there is none.
    static std::string ReadString(const TStrings& Self, const std::string& Name, const std::string& Default);
    // ReadString(Name, "0") as a Boolean (Default for unreadable text): a
    // missing name gives False.
    static bool ReadBool(const TStrings& Self, const std::string& Name, bool Default);
    // A command-line switch: a bare line Name, or Name= with an empty value,
    // gives DefaultWhenPresent; Name=value reads value (Default when
    // unreadable); no such line gives Default.
    static bool ReadSwitch(const TStrings& Self, const std::string& Name, bool Default, bool DefaultWhenPresent);
};

// A growable list of integers. Capacity grows by 256 below 1024 and doubles
// from 1024 on (256, 512, 768, 1024, 2048 ...).
class TprmIntegerList : public TObject {
public:
    std::string ClassName() const override { return "TprmIntegerList"; }

    Integer Add(Integer Value);
    // Every element; answers the array's length.
    Integer Add(const std::vector<Integer>& Values);
    // The values of TextToIntArray; answers their number.
    Integer Add(std::string_view Text);
    Integer Add(const char* Text) { return Add(std::string_view(Text)); }
    // No values; the capacity stays.
    void Clear() { FCount = 0; }
    std::unique_ptr<TprmIntegerList> Clone() const;
    Integer IndexOf(Integer Value) const;
    bool Find(Integer Value) const { return IndexOf(Value) != -1; }
    // 0 outside 0 .. Count - 1.
    Integer GetItems(Integer Index) const;
    Integer operator[](Integer Index) const { return GetItems(Index); }
    // Answers the new count.
    Integer DeleteIndex(Integer Index);
    // Deletes the first occurrence; answers its index (-1 when absent).
    Integer Delete(Integer Value);
    // The first occurrence of each; answers the array's length.
    Integer Delete(const std::vector<Integer>& Values);
    // Answers the new count.
    Integer DeleteNegative();
    Integer Count() const { return FCount; }
    Integer Size() const { return FSize; }
    std::vector<Integer> GetAsArray() const;
    void SetAsArray(const std::vector<Integer>& Values);
    // "{1,2,3}" ("{}" for no values).
    std::string GetAsStringArray() const;
    void SetAsStringArray(std::string_view Text);
    // "1;2;3" (empty for no values).
    std::string GetAsCSV() const;
    void SetAsCSV(std::string_view Text);
    // Proc with a dictionary holding every value as a key; a value held twice
    // raises the dictionary's duplicate error before Proc runs.
    void FastAccess(const std::function<void(TDictionaryEx<Integer, bool>& Values)>& Proc) const;

private:
    std::vector<Integer> FList; // its length is the capacity
    Integer FCount = 0;
    Integer FSize = 0;
};

namespace prmClasses {

// "{1,2,3}", "[1,2,3]" or "1,2,3": a leading "{" or "[" and the last
// character are dropped, the rest split at every ","; each piece is read as a
// decimal integer (leading blanks allowed), 0 when it does not read. "", "{}"
// and "[]" give no values.
std::vector<Integer> TextToIntArray(std::string_view Text);
// "1;2;3", no brackets.
std::vector<Integer> CsvToIntArray(std::string_view Text);
// Amounts; only "{}" is empty and only "{" is stripped.
std::vector<Currency> TextToCurrArray(std::string_view Text);
// First and last characters dropped, split at every ","; pieces unquoted
// with Quote, or trimmed when Quote is 0.
std::vector<std::string> TextToStringArray(std::string_view Text, char16_t Quote);
// "{a,b}"; the empty text for no elements.
std::string StringArrayToText(const std::vector<std::string>& Values);
// The values of TextToIntArray as keys; a repeated value raises.
std::unique_ptr<TDictionaryEx<Integer, bool>> TextToIntDisctionary(std::string_view Text);
std::unique_ptr<TJSONArray> BytesToJsonArr(const TBytes& Bytes);
std::unique_ptr<TJSONArray> BytesToJsonArr(const Byte* Data, Integer Count);
// "[1,2,255]".
std::string BytesToJson(const TBytes& Bytes);
std::string BytesToJson(const Byte* Data, Integer Count);
// Text that is no JSON gives no bytes; an array one byte per element (an
// element that is no whole number 0 .. 255 raises EConvertError); another
// JSON value raises EInvalidCast.
TBytes JsonToBytes(std::string_view Text);
TBytes JsonArrToBytes(const TJSONArray* Array);

} // namespace prmClasses

class TprmPaintColumn : public TprmObject {
public:
    std::string ClassName() const override { return "TprmPaintColumn"; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }

    static const TPropTable Table;

private:
    std::string FName;
    Integer FWidth = 0;
};

class TprmPaintColumns : public TprmObjectList<TprmPaintColumn> {
public:
    std::string ClassName() const override { return "TprmPaintColumns"; }
    TprmPaintColumn* Add();
    TprmPaintColumn* Add(const std::string& Name, Integer Width);
    TprmPaintColumn* GetItem(Integer Index) const { return Items(Index); }
    // Copies name and width into the column at Index.
    void SetItem(Integer Index, const TprmPaintColumn& Value);
    Integer SumWidth() const;
};

namespace prmClasses {

// Adds one to a hit counter, staying at the type's largest value instead of
// wrapping to a negative one.
template <typename T> void SaturatingHit(T& Counter) {
    if (Counter < std::numeric_limits<T>::max()) ++Counter;
}

} // namespace prmClasses

// A report key: an element's code and name, found by its ID.
struct TKeyRec {
    std::string Name;
    std::string Code;
    Integer Tag = 0;
    Integer Data = 0;
    int8_t Hit = 0; // a marker; HitIt stops at 127

    void Clear();
    // "code – name", or the name alone without a code.
    std::string CodeName() const;
    bool HasHit() const { return Hit > 0; }
    void HitIt() { prmClasses::SaturatingHit(Hit); }
};

// Indexed by element ID; entry 0 is the "none" entry.
using TKeyArray = std::vector<TKeyRec>;

struct TKeyArrayHelper {
    static Integer Length(const TKeyArray& Self) { return static_cast<Integer>(Self.size()); }
    // ID is an index and its entry's Hit is not 0 (negative markers count).
    static bool IsExists(const TKeyArray& Self, Integer ID);
};

// ============================================================================
// Entities, CSV buffer and key arrays
// ============================================================================

enum TEntityRenderWay : int { erwEncode, erwDecode };
using TEntityRenderWays = TSet<TEntityRenderWay, 2>;

// An entity: its escaped form (Name, such as "&and&") and the plain text it
// stands for (Value, such as "&").
class TprmEntity : public TprmNameObject {
public:
    TprmEntity(const std::string& AName, const std::string& AValue, TEntityRenderWays AWay);
    std::string ClassName() const override { return "TprmEntity"; }

    const std::string& Value() const { return FValue; }
    TEntityRenderWays Way() const { return FWay; }
    // Lengths in UTF-16 code units.
    Integer VLen() const { return FVLen; }
    Integer NLen() const { return FNLen; }
    Integer DiffLen() const { return FNLen - FVLen; }

private:
    std::string FValue;
    TEntityRenderWays FWay;
    Integer FVLen;
    Integer FNLen;
};

// One match of a rendering: the entity and the byte offset of the match in
// the UTF-8 source text.
struct TReplaceRec {
    Integer Index = 0;
    Integer Pos = 0;
};
using TReplaceArr = std::vector<TReplaceRec>;

// A table of entities that escapes (erwEncode: values become names) and
// unescapes (erwDecode: names become values) text in one pass. The first
// entity in list order whose searched form matches wins; matching is exact
// and case-sensitive. Every entity takes part in both ways; one with an
// empty searched form never matches.
class TprmEntities : public TprmObjectList<TprmEntity> {
public:
    TprmEntities() : TprmObjectList<TprmEntity>(true) {}
    std::string ClassName() const override { return "TprmEntities"; }

    using TprmObjectList<TprmEntity>::Add;
    TprmEntity* Add(const std::string& Name, const std::string& Value,
                    TEntityRenderWays Ways = TEntityRenderWays{erwEncode, erwDecode});
    TprmEntity* Add(const std::string& Name, Integer Value);
    // By exact name, nullptr when none.
    TprmEntity* Find(std::string_view Name) const;
    TprmEntity* GetEntity(std::string_view Name) const { return Find(Name); }
    void DeleteName(std::string_view Name);
    // The value of the named entity; raises EprmException
    // "Entity <name> not found".
    std::string Decode(std::string_view Name) const;
    // The name of the first entity of that value; raises EprmException
    // "Entity <value> not found".
    std::string Encode(std::string_view Value) const;
    TReplaceArr CreateReplaceArr(std::string_view Text, TEntityRenderWay Way) const;
    std::string RenderText(std::string_view Text, TEntityRenderWay Way) const;
};

// A reader of separated rows held as UTF-16 text (load a file, then
// ConvertUtf8ToString for UTF-8 files). A leading byte-order mark is skipped;
// CR LF, LF and CR end a row and empty rows are skipped. A cell that begins
// with a double quote and has its closing quote runs to that quote: the
// separators and line breaks inside belong to it, the quotes are removed and
// a doubled quote stands for one. Quotes elsewhere are plain characters.
class TprmCSVBuffer : public TprmBuffer {
public:
    std::string ClassName() const override { return "TprmCSVBuffer"; }

    // To the first row.
    void First();
    // To the next row.
    void Next();
    // No current row.
    bool Eof() const;
    // The row number, from 0 (-1 before the first).
    Integer Index() const { return FIndex; }
    Integer CellCount() const { return FCellCount; }
    // The cell's text; empty at the end or past the row's last cell.
    std::string GetCells(Integer Index) const;
    std::vector<std::string> CurrentCells() const;
    // The current row as it stands in the data, without its line end.
    std::string GetCurrentRow() const;
    // The code unit just after the current row.
    Integer GetEOR() const { return FRow + FRowLen; }
    // A character below U+0100 (";" at first); other characters raise
    // EprmException.
    void SetSeperator(char16_t Value);
    char16_t Seperator() const { return FSeperator; }

private:
    char16_t Unit(Integer Index) const;
    // The end of the quoted cell starting at Start (the closing quote's
    // index), -1 when the quote is not closed before End.
    Integer QuotedEnd(Integer Start, Integer End) const;
    // The start and end (exclusive) of each cell of the current row.
    std::vector<std::pair<Integer, Integer>> CellBounds() const;
    std::string CellText(Integer Start, Integer End) const;

    Integer FCellCount = 0;
    Integer FIndex = -1;
    Integer FRowLen = 0;
    Integer FRow = -1; // code unit of the current row, -1 before the first
    char16_t FSeperator = u';';
};

using TBalanceArr = std::vector<TBalance>;

struct TBalanceArrHelper {
    // Answers the new length.
    static Integer Add(TBalanceArr& Self, const TBalance& Balance);
    static Integer Add(TBalanceArr& Self, Currency Debit, Currency Credit);
    // Some entry's value (Debit - Credit) is negative / positive.
    static bool IsCredit(const TBalanceArr& Self);
    static bool IsDebit(const TBalanceArr& Self);
    // Every value is 0 (also for no entries).
    static bool IsZero(const TBalanceArr& Self);
    // No entry has a positive Debit or Credit.
    static bool IsEmpty(const TBalanceArr& Self);
    static Currency Total(const TBalanceArr& Self);
    static Currency TotalDebit(const TBalanceArr& Self);
    static Currency TotalCredit(const TBalanceArr& Self);
};

struct TDataKeyArrayRec {
    std::string Name;
    Integer Data = 0;
    Int64 Tag = 0;
    Currency Value;
    Integer Hit = 0; // HitIt stops at the largest Integer

    void Clear();
    void HitIt() { prmClasses::SaturatingHit(Hit); }
    void IncValue(Currency Amount) { Value += Amount; }
    // "7 – Cash".
    std::string DataNameText() const;
    // "Cash [7]".
    std::string NameDataText() const;
};
using TDataKeyArray = std::vector<TDataKeyArrayRec>;

// A growable list of data keys. Capacity: 100, then 200 more while below
// 1000, doubled from 1000 on (100, 300 ... 900, 1100, 2200 ...).
class TprmDataKeyList : public TObject {
public:
    std::string ClassName() const override { return "TprmDataKeyList"; }

    // Answers the new entry's index.
    Integer Add(const std::string& Name, Integer Data, Integer Tag, Currency Value, Integer Hit);
    void Clear() { FCount = 0; }
    // A copy, or a cleared record outside 0 .. Count - 1.
    TDataKeyArrayRec GetItems(Integer Index) const;
    bool FindData(Integer Data) const;
    bool FindTag(Int64 Tag) const;
    Integer Count() const { return FCount; }
    Integer Size() const { return FSize; }

private:
    TDataKeyArray FList; // its length is the capacity
    Integer FCount = 0;
    Integer FSize = 0;
};

// An amount that may be null.
struct TNullCurrency {
    bool IsNull = true;
    Currency Data;

    TNullCurrency() = default;
    TNullCurrency(Currency Value) : IsNull(false), Data(Value) {}
    // Null for a null variant, else the variant's amount.
    static TNullCurrency FromVariant(const Variant& Value);
    operator Currency() const { return Data; }
};

// ============================================================================
// Small records and helpers
// ============================================================================

namespace prmClasses {

// The value when it is zero or positive, else 0.
Currency AsDebit(Currency Value);
double AsDebit(double Value);
// Minus the value when it is negative, else 0.
Currency AsCredit(Currency Value);
double AsCredit(double Value);
// A negative value adds its amount to Credit, any other adds to Debit.
void IncDebitCredit(Currency& Debit, Currency& Credit, Currency Value);
// The day of ADate with the time of day of ATime.
TDateTime JoinDateTime(TDateTime ADate, TDateTime ATime);

} // namespace prmClasses

struct TDoubleBalance {
    double Debit = 0;
    double Credit = 0;

    double GetValue() const { return Debit - Credit; }
    // A positive value is a debit, a negative one a credit, anything else 0.
    void SetValue(double Value);
    double AbsValue() const;
};

struct TBalanceKeyArrayRec {
    std::string Name;
    Integer Data = 0;
    Integer Tag = 0;
    TBalance Value;
    TBalanceType BalanceType = btNone;
    Integer Hits = 0; // Hit stops at the largest Integer

    // Everything but BalanceType.
    void Clear();
    // BalanceType when set, else by the sign of the value.
    TBalanceType GetBalanceType() const;
    void Hit() { prmClasses::SaturatingHit(Hits); }
    bool HasHit() const { return Hits > 0; }
};
using TBalanceKeyArray = std::vector<TBalanceKeyArrayRec>;

struct TDataResult {
    std::string Name;
    Integer ID = 0;
    Integer Number = 0;
    Int64 Tag = 0;
    Integer Link = 0;
    TObject* Data = nullptr; // not owned

    void Clear() { *this = TDataResult(); }
};

struct THitRec {
    int8_t Hits = 0; // HitIt stops at 127

    void Clear() { Hits = 0; }
    void HitIt() { prmClasses::SaturatingHit(Hits); }
    bool HasHit() const { return Hits > 0; }
};
using THitArray = std::vector<THitRec>;

struct TDataArrayHelper {
    static Integer Length(const TDataKeyArray& Self) { return static_cast<Integer>(Self.size()); }
    // vID is an index whose entry has a Hit other than 0.
    static bool IsExists(const TDataKeyArray& Self, Integer vID);
    // The sum of the values of the entries with a Hit other than 0.
    static Currency SumValue(const TDataKeyArray& Self);
};

struct TExtendedPoint {
    double X = 0;
    double Y = 0;

    static TExtendedPoint Create(double AX, double AY) { return TExtendedPoint{AX, AY}; }
    // A location text "(x, y)": brackets removed, split at commas, each part
    // read tolerantly (0 when missing or unreadable).
    static TExtendedPoint Create(std::string_view vLocation);
};

// A flag for each index 0 .. 255.
struct TprmBits {
    std::array<Byte, 256> FBitData{};

    void Clear() { FBitData.fill(0); }
    void Fill() { FBitData.fill(1); }
    bool GetData(Byte Index) const { return FBitData[Index] != 0; }
    void SetData(Byte Index, bool Flag) { FBitData[Index] = Flag ? 1 : 0; }
    Integer Size() const { return 255; }
    // The highest index from 1 to 254 whose flag is set, 0 when none.
    Integer Length() const;
};

// Enumerates the integers strictly between From and To.
struct TprmRange {
    struct TprmRangeEnumerator {
        Integer FIndex = 0;
        Integer Min = 0;
        Integer Max = 0;
        bool MoveNext() { return ++FIndex < Max; }
        Integer GetCurrent() const { return FIndex; }
    };
    TprmRangeEnumerator Enum;

    static TprmRange Create(Integer vFrom, Integer vTo);
    TprmRangeEnumerator GetEnumerator() const { return Enum; }

    // Range-for support.
    struct Iterator {
        TprmRangeEnumerator E;
        bool Valid;
        Integer operator*() const { return E.GetCurrent(); }
        Iterator& operator++() {
            Valid = E.MoveNext();
            return *this;
        }
        bool operator!=(const Iterator& Other) const { return Valid != Other.Valid; }
    };
    Iterator begin() const {
        Iterator it{GetEnumerator(), false};
        it.Valid = it.E.MoveNext();
        return it;
    }
    Iterator end() const { return Iterator{Enum, false}; }
};

// A JSON settings file of the application: <user data folder>/<name>.json.
class TJsonSettings {
public:
    // The program's name when vName is empty; loads the file.
    explicit TJsonSettings(const std::string& vName = "");
    std::string FileName() const;
    // The file's JSON object, or an empty object when the file is missing or
    // holds no JSON object.
    void Load();
    // Writes the indented JSON as UTF-8 (folder made when missing; the file
    // is replaced whole, never left half written).
    void Save() const;
    TJSONObject* Data() const { return FData.get(); }
    const std::string& Name() const { return FName; }

private:
    std::unique_ptr<TJSONObject> FData;
    std::string FName;
};

// Accumulates "name<sep>value" lines separated by CR.
struct TprmStrore {
    std::string FSep;
    std::string FData;

    static TprmStrore Create(const std::string& vSep) { return TprmStrore{vSep, {}}; }
    // Value in its storage form (dates as Unix seconds).
    void Append(const std::string& Name, const TValue& Value);
};

// A list of class references (any class reference type with ==).
enum class TDirection : int { FromBeginning, FromEnd };

template <typename TClassRef> class TprmClassList {
public:
    Integer Count() const { return static_cast<Integer>(FList.size()); }
    Integer Add(const TClassRef& Item) {
        FList.push_back(Item);
        return Count() - 1;
    }
    void Insert(Integer Index, const TClassRef& Item) {
        if (Index < 0 || Index > Count()) kvClasses::RaiseIndexOutOfRange();
        FList.insert(FList.begin() + Index, Item);
    }
    Integer IndexOf(const TClassRef& Item) const { return IndexOfItem(Item, TDirection::FromBeginning); }
    Integer IndexOfItem(const TClassRef& Item, TDirection Direction) const {
        if (Direction == TDirection::FromBeginning) {
            for (Integer i = 0; i < Count(); ++i)
                if (FList[static_cast<size_t>(i)] == Item) return i;
        } else {
            for (Integer i = Count() - 1; i >= 0; --i)
                if (FList[static_cast<size_t>(i)] == Item) return i;
        }
        return -1;
    }
    // Answers the removed index, -1 when absent.
    Integer Remove(const TClassRef& Item) { return RemoveItem(Item, TDirection::FromBeginning); }
    Integer RemoveItem(const TClassRef& Item, TDirection Direction) {
        const Integer index = IndexOfItem(Item, Direction);
        if (index >= 0) FList.erase(FList.begin() + index);
        return index;
    }
    // Removes and answers the item; the empty reference when absent.
    TClassRef Extract(const TClassRef& Item) { return ExtractItem(Item, TDirection::FromBeginning); }
    TClassRef ExtractItem(const TClassRef& Item, TDirection Direction) {
        return RemoveItem(Item, Direction) >= 0 ? Item : TClassRef();
    }
    const TClassRef& First() const { return Items(0); }
    const TClassRef& Last() const { return Items(Count() - 1); }
    const TClassRef& Items(Integer Index) const {
        if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
        return FList[static_cast<size_t>(Index)];
    }
    void SetItems(Integer Index, const TClassRef& Item) {
        if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
        FList[static_cast<size_t>(Index)] = Item;
    }
    void Clear() { FList.clear(); }
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    std::vector<TClassRef> FList;
};

// ============================================================================
// Logger
// ============================================================================

namespace prmClasses {

// The colours of log lines (0x00BBGGRR).
inline constexpr Integer clLogDefault = 0x1FFFFFFF; // the sink chooses
inline constexpr Integer clLogDarkRed = 0x0000008B; // LogErr
inline constexpr Integer clLogRed = 0x000000FF;     // "No Begin Tick" of EndTick
inline constexpr Integer clLogNavy = 0x00800000;    // elapsed times

// Set at start-up: elapsed-time lines are written in debug mode only.
extern std::atomic<bool> DebugMode;
// Set at start-up by console programs: with no sink installed their lines go
// to the base library's log dispatcher at once instead of waiting.
extern std::atomic<bool> IsConsole;

} // namespace prmClasses

// A high-resolution stopwatch over the monotonic clock.
class TStopwatch {
public:
    static TStopwatch StartNew() {
        TStopwatch watch;
        watch.Start();
        return watch;
    }
    // A running stopwatch keeps running.
    void Start();
    void Stop();
    // Stopped, nothing elapsed.
    void Reset();
    bool IsRunning() const { return FRunning; }
    TTimeSpan Elapsed() const;
    Int64 ElapsedMilliseconds() const;

private:
    using TClock = std::chrono::steady_clock;
    TClock::duration FElapsed{};
    TClock::time_point FStart{};
    bool FRunning = false;
};

struct TStopwatchHelper {
    // Reset and start.
    static void Restart(TStopwatch& Self);
    // Starts the stopwatch (a running one keeps running); when more than
    // AfterMS milliseconds have passed, restarts it and answers true. For
    // periodic work at most once per interval.
    static bool Restart(TStopwatch& Self, Integer AfterMS);
};

class TStopwatchItem : public TprmObject {
public:
    // Started at once.
    explicit TStopwatchItem(bool vDevDebug);
    std::string ClassName() const override { return "TStopwatchItem"; }
    TStopwatch& Stopwatch() { return FStopwatch; }
    bool DevDebug() const { return FDevDebug; }

private:
    TStopwatch FStopwatch;
    bool FDevDebug;
};

// The process's log. Lines go to the installed sink (ILogger) on the main
// thread, through its call queue and in the order written, from any thread;
// with no sink, a console program hands them to the base library's log
// dispatcher at once and any other program keeps them until a sink is
// installed. The logger holds the sink weakly: a sink that is freed is
// dropped, and lines wait again.
//
// Elapsed times: a process-wide stack of running stopwatches.
class TLogger : public TObject {
public:
    TLogger() = default;
    ~TLogger() override;
    std::string ClassName() const override { return "TLogger"; }

    // Empty text is dropped.
    void Write(const std::string& vLog, Integer vColor);
    void WriteLn(const std::string& vLog, Integer vColor);
    // The installed sink, nullptr when none (or when it was freed).
    std::shared_ptr<ILogger> Logger() const;
    // Installs (or removes, with nullptr) the sink; pending lines are handed
    // to a new sink at once, on the calling thread, as one text.
    void SetLogger(const std::shared_ptr<ILogger>& Value);
    // Lines waiting for a sink: the last MaxPendingLines, so a program that
    // never installs one does not grow without end.
    std::vector<std::string> PendingLines() const;
    static constexpr size_t MaxPendingLines = 10000;

    void BeginTick();
    // A stopwatch reported only while the development debugger is attached.
    void BeginTickDebug();
    // Pops the last stopwatch; in debug mode writes "[<elapsed>] <title>" in
    // navy and answers the milliseconds, else answers 0. With no stopwatch
    // writes "No Begin Tick" in red and answers 0.
    Integer EndTick(const std::string& vMsg);
    // Writes the top stopwatch's elapsed time (in any mode) without stopping
    // it and answers its milliseconds; "No Begin Tick" and 0 when none runs.
    Integer ShowTick(const std::string& vMsg);
    // "[<time span>] <title>"; nothing for an empty title.
    void TickMessage(TTimeSpan Elapsed, const std::string& vMsg);
    // "%-16s: %3d min  : %3d sec  : %3d msec"; nothing for an empty title.
    void TickMessage(Cardinal ElapsedMS, const std::string& vMsg);
    Integer TickCount() const;

    void Enter() { FLock.Enter(); }
    void Leave() { FLock.Leave(); }

private:
    void Route(const std::string& vLog, Integer vColor, bool Line);

    mutable TCriticalSection FLock;
    std::deque<std::string> FLogs; // pending lines
    std::weak_ptr<ILogger> FLogger;
    std::vector<std::unique_ptr<TStopwatchItem>> FTicks;
};

// A pool job that hands one line to the sink on the main thread.
class TLoggerPool : public TPoolObject {
public:
    TLoggerPool(std::string AName, const std::string& Text, Integer Color);
    std::string ClassName() const override { return "TLoggerPool"; }

protected:
    void DoProcess() override;
};

namespace prmClasses {

// Whether the development debugger is attached: never in this system.
bool IsDevDebugMode();
// IsDevDebugMode or DebugMode.
bool IsDebugMode();
// The logger, made on first use.
TLogger* Log();
void LogWrite(const std::string& Text);
void LogWrite(std::string_view Format, std::initializer_list<FormatArg> Args);
void LogLine(const std::string& Text, Integer Color);
// The colour (and LogErr's condition) must be of exactly its type, so that
// LogWriteln("x %d", {5}) is a format call and never a colour.
template <std::same_as<Integer> C = Integer> void LogWriteln(const std::string& Text, C Color = clLogDefault) {
    LogLine(Text, Color);
}
// An empty argument list writes the format text as it is.
void LogWriteln(std::string_view Format, std::initializer_list<FormatArg> Args, Integer Color = clLogDefault);
void LogWriteln(const TStrings& Lines);
// LogWriteln in debug mode only.
template <std::same_as<Integer> C = Integer> void DebugWriteln(const std::string& Text, C Color = clLogDefault) {
    if (IsDebugMode()) LogLine(Text, Color);
}
void DebugWriteln(std::string_view Format, std::initializer_list<FormatArg> Args, Integer Color = clLogDefault);
// When Condition holds: the text to the application message log, then in
// dark red to the log. Answers Condition.
bool LogError(bool Condition, const std::string& Text);
template <std::same_as<bool> B> bool LogErr(B Condition, const std::string& Text) {
    return LogError(Condition, Text);
}
template <std::same_as<bool> B>
bool LogErr(B Condition, std::string_view Format, std::initializer_list<FormatArg> Args) {
    return Condition && LogError(true, rtl::Format(Format, Args));
}
bool LogErr(const std::string& Text);
bool LogErr(std::string_view Format, std::initializer_list<FormatArg> Args);
void LogBeginTick();
void LogBeginTickDebug();
Integer LogEndTick(const std::string& Title);
Integer LogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args);
// Silent pops the stopwatch without writing.
Integer LogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args, bool Silent);
Integer LogShowTick(const std::string& Title);
Integer LogShowTick(std::string_view Format, std::initializer_list<FormatArg> Args);
// Times Proc; the tick ends also when Proc raises.
void LogTick(const std::string& Title, const std::function<void()>& Proc);
void LogTick(std::string_view Format, std::initializer_list<FormatArg> Args, const std::function<void()>& Proc);
// "[-][d.]hh:mm:ss[.fffffff]": days only when not 0, the ticks of the second
// only when not 0.
std::string TimeSpanText(TTimeSpan Value);

} // namespace prmClasses
