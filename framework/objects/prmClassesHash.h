#pragma once

// Hash lists: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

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
