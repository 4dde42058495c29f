#pragma once

// Root classes and owning lists: part of the unit prmClasses; include "framework/objects/prmClasses.h".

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
