#pragma once

// Generic containers: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpPropTables.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvClasses.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvTypes.h"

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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// --- generic containers ------------------------------------------------------------------

namespace pmpClasses {

// The hash of a dictionary key: the standard hash where there is one, the
// stored forms of Currency and TDateTime.
template <typename K> struct TKeyHash {
    size_t operator()(const K& Key) const {
        if constexpr (std::is_same_v<K, Currency>)
            return std::hash<int64_t>()(Key.Raw());
        else if constexpr (std::is_same_v<K, TDateTime>)
            return std::hash<double>()(Key.Value);
        else
            return std::hash<K>()(Key);
    }
};

// Raises EListError "Duplicates not allowed", the dictionary's refusal of a
// key it holds.
[[noreturn]] void RaiseDuplicateKey();

} // namespace pmpClasses

// A hash dictionary of K to V whose reads of a missing key give a default
// instead of raising, with a hook that descendants override to follow writes.
//
// Capacity is counted as the old dictionary counted it: a power of two (at
// least 4, or 0 for none), doubled whenever the count would pass three
// quarters of it; Reset halves it.
template <typename K, typename V> class TDictionaryEx : public TObject {
public:
    using TKey = K;
    using TValueType = V;

    explicit TDictionaryEx(Int64 ACapacity = 0) { SetCapacity(ACapacity); }
    std::string ClassName() const override { return "TDictionaryEx"; }

    // --- what the old platform dictionary offered
    Int64 Count() const { return static_cast<Int64>(FItems.size()); }
    Int64 Capacity() const { return FCapacity; }
    // Raises EArgumentOutOfRangeException when ACapacity is below the count.
    void SetCapacity(Int64 ACapacity) {
        if (ACapacity < Count()) throw EArgumentOutOfRangeException("Argument out of range");
        Int64 capacity = 0;
        if (ACapacity > 0) {
            capacity = 4;
            while (capacity < ACapacity)
                capacity <<= 1;
        }
        FCapacity = capacity;
        FItems.reserve(static_cast<size_t>(capacity));
    }
    bool TryGetValue(const K& Key, V& Value) const {
        const auto it = FItems.find(Key);
        if (it == FItems.end()) return false;
        Value = it->second;
        return true;
    }
    bool ContainsKey(const K& Key) const { return FItems.find(Key) != FItems.end(); }
    // Adds the pair; a key that is there raises EListError "Duplicates not allowed".
    void Add(const K& Key, const V& Value) {
        if (ContainsKey(Key)) pmpClasses::RaiseDuplicateKey();
        Grow();
        FItems.emplace(Key, Value);
    }
    void AddOrSetValue(const K& Key, const V& Value) {
        const auto it = FItems.find(Key);
        if (it != FItems.end()) {
            it->second = Value;
            return;
        }
        Grow();
        FItems.emplace(Key, Value);
    }
    void Remove(const K& Key) { FItems.erase(Key); }
    // Empties the dictionary; the capacity goes back to none.
    void Clear() {
        FItems.clear();
        FCapacity = 0;
    }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // --- the extension
    // The value of Key, or V's default (0, false, empty text, nullptr).
    V GetData(const K& Key) const { return GetDataDef(Key, V{}); }
    // Adds or replaces, then tells DoSetData.
    void SetData(const K& Key, const V& Value) {
        AddOrSetValue(Key, Value);
        DoSetData(Key, Value);
    }
    V GetDataDef(const K& Key, const V& Default) const {
        const auto it = FItems.find(Key);
        return it == FItems.end() ? Default : it->second;
    }
    // False, changing nothing, when Key holds a value equal to Value; otherwise
    // stores it and answers true. DoSetData is not called.
    bool TrySetValue(const K& Key, const V& Value) {
        const auto it = FItems.find(Key);
        if (it != FItems.end() && it->second == Value) return false;
        AddOrSetValue(Key, Value);
        return true;
    }
    // Empties a dictionary that holds anything and halves its capacity.
    void Reset() {
        if (FItems.empty()) return;
        const Int64 half = FCapacity / 2;
        FItems.clear();
        SetCapacity(half);
    }

protected:
    // Called after every SetData.
    virtual void DoSetData(const K& /*Key*/, const V& /*Value*/) {}

private:
    // Makes room for one more pair.
    void Grow() {
        const Int64 needed = Count() + 1;
        if (FCapacity == 0) SetCapacity(4);
        while (needed > FCapacity * 3 / 4)
            SetCapacity(FCapacity * 2);
    }

    std::unordered_map<K, V, pmpClasses::TKeyHash<K>> FItems;
    Int64 FCapacity = 0;
};

using TLookupDictionary = TDictionaryEx<Integer, std::string>;
using TMapDictionary = TDictionaryEx<Int64, Int64>;
template <typename T> using TFindDictionary = TDictionaryEx<T, bool>;
using TKeyFindDictionary = TFindDictionary<Int64>;
using TDataCurrencyDictionary = TDictionaryEx<Integer, Currency>;

// Names to values, also reached by a guid and an id: the key "<guid>.<id>",
// or the id alone when the guid is empty.
class TNameValueDictionary : public TDictionaryEx<std::string, std::string> {
public:
    using TDictionaryEx::TDictionaryEx;
    std::string ClassName() const override { return "TNameValueDictionary"; }

    std::string GetGuids(std::string_view Guid, Int64 Id) const;
    void SetGuids(std::string_view Guid, Int64 Id, const std::string& Value);
};

namespace pmpClasses {

// Member-wise + and - of trios, by the member's type: integers and floats
// add and subtract, Currency exactly; strings concatenate for + and give the
// empty text for -; any other type gives its default.
template <typename T> T TrioAdd(const T& A, const T& B) {
    if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
        return A + B;
    else if constexpr (std::is_same_v<T, TDateTime>)
        return TDateTime(A.Value + B.Value);
    else
        return T{};
}
template <typename T> T TrioSubtract(const T& A, const T& B) {
    if constexpr (std::is_same_v<T, std::string>)
        return std::string();
    else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
        return A - B;
    else if constexpr (std::is_same_v<T, TDateTime>)
        return TDateTime(A.Value - B.Value);
    else
        return T{};
}

} // namespace pmpClasses

template <typename A, typename B, typename C> struct TTrio {
    A Key{};
    B Value{};
    C Tag{};

    static TTrio Create(const A& AKey, const B& AValue, const C& ATag) { return TTrio{AKey, AValue, ATag}; }

    friend TTrio operator+(const TTrio& X, const TTrio& Y) {
        return TTrio{pmpClasses::TrioAdd(X.Key, Y.Key), pmpClasses::TrioAdd(X.Value, Y.Value),
                     pmpClasses::TrioAdd(X.Tag, Y.Tag)};
    }
    friend TTrio operator-(const TTrio& X, const TTrio& Y) {
        return TTrio{pmpClasses::TrioSubtract(X.Key, Y.Key), pmpClasses::TrioSubtract(X.Value, Y.Value),
                     pmpClasses::TrioSubtract(X.Tag, Y.Tag)};
    }
    friend bool operator==(const TTrio&, const TTrio&) = default;
};

using TBasicTrio = TTrio<std::string, Int64, Integer>;
using TBasicTrioDynArray = std::vector<TBasicTrio>;

// A key and a value.
template <typename K, typename V> struct TPair {
    K Key{};
    V Value{};
    friend bool operator==(const TPair&, const TPair&) = default;
};
using TKeyNamePair = TPair<Int64, std::string>;
using TKeyNamePairArr = std::vector<TKeyNamePair>;

struct TBasicTrioDynArrayHelper {
    static Int64 Count(const TBasicTrioDynArray& Self) { return static_cast<Int64>(Self.size()); }
    // Appends the trio; answers its index (the length before).
    static Int64 Append(TBasicTrioDynArray& Self, const std::string& Key, Int64 Value, Integer Tag);
    static std::vector<std::string> EnumKeys(const TBasicTrioDynArray& Self);
    static std::vector<Int64> EnumValues(const TBasicTrioDynArray& Self);
    static std::vector<Integer> EnumTags(const TBasicTrioDynArray& Self);
};

struct TKeyNamePairArrHelper {
    static Int64 Count(const TKeyNamePairArr& Self) { return static_cast<Int64>(Self.size()); }
    static Int64 Append(TKeyNamePairArr& Self, Int64 Key, const std::string& Text);
};

namespace pmpClasses {
// Creates or overwrites the file with the text's UTF-16LE code units.
void ArrSaveText(std::string_view Text, const std::string& FileName);
} // namespace pmpClasses

// A growable array for fast appends: the storage grows from 256 slots by
// doubling, is reused after Clear and never shrinks. Reads outside the items
// in use give T's default instead of raising.
template <typename T> struct TArrList {
    std::vector<T> FList; // storage; its length is the capacity
    Int64 FCount = 0;     // items in use: the first FCount slots
    Int64 FSize = 0;      // capacity
    Int64 FTag = 0;       // free for the caller

    TArrList() = default;
    TArrList(std::initializer_list<T> Values) { Add(std::vector<T>(Values)); }
    static TArrList FromValue(const T& Value) {
        TArrList list;
        list.Add(Value);
        return list;
    }
    static TArrList FromValues(const std::vector<T>& Values) {
        TArrList list;
        list.Add(Values);
        return list;
    }
    // Storage of ACapacity slots, no items.
    static TArrList FromCapacity(Int64 ACapacity) {
        TArrList list;
        list.SetCapacity(ACapacity);
        return list;
    }
    static TArrList FromText(std::string_view Text) {
        TArrList list;
        list.AddTextArray(Text);
        return list;
    }

    Int64 Count() const { return FCount; }
    Int64 Capacity() const { return FSize; }

    // Appends; answers the new item's index.
    Integer Add(const T& Value) {
        Reserve();
        FList[static_cast<size_t>(FCount)] = Value;
        return static_cast<Integer>(FCount++);
    }
    // Appends all; answers the number of values given.
    Integer Add(const std::vector<T>& Values) {
        for (const T& value : Values)
            Add(value);
        return static_cast<Integer>(Values.size());
    }
    // Appends the values of a list text ("{1,2}", "[1,2]" or "1,2"); answers the new count.
    Integer AddTextArray(std::string_view Text) {
        Add(pmu::StrToArray<T>(Text));
        return static_cast<Integer>(FCount);
    }
    T GetItems(Int64 Index) const { return InRange(Index) ? FList[static_cast<size_t>(Index)] : T{}; }
    // Answers GetItems(Index); replaces the item when Index is in range.
    T Replace(Int64 Index, const T& Value) {
        T old = GetItems(Index);
        if (InRange(Index)) FList[static_cast<size_t>(Index)] = Value;
        return old;
    }
    Int64 IndexOf(const T& Value) const {
        for (Int64 i = 0; i < FCount; ++i)
            if (FList[static_cast<size_t>(i)] == Value) return i;
        return -1;
    }
    bool Find(const T& Value) const { return IndexOf(Value) != -1; }
    // Removes the item at Index (in range) moving the later ones down; answers the count.
    Int64 DeleteIndex(Int64 Index) {
        if (InRange(Index)) {
            std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
            --FCount;
            FList[static_cast<size_t>(FCount)] = T{};
        }
        return FCount;
    }
    // Removes the first item equal to Value; answers its index, -1 when absent.
    Integer Delete(const T& Value) {
        const Int64 index = IndexOf(Value);
        DeleteIndex(index);
        return static_cast<Integer>(index);
    }
    Integer Delete(const std::vector<T>& Values) {
        for (const T& value : Values)
            Delete(value);
        return static_cast<Integer>(Values.size());
    }
    // No items; the storage stays.
    void Clear() {
        std::fill(FList.begin(), FList.begin() + FCount, T{});
        FCount = 0;
    }
    // Ascending, by a quicksort on the middle item; equal items may change places.
    void Sort() {
        if (FCount > 0) QuickSort(0, FCount - 1);
    }
    // The items' display texts joined by ","; empty for no items.
    std::string AsList() const {
        std::string text;
        for (Int64 i = 0; i < FCount; ++i) {
            if (i > 0) text += ',';
            text += pmu::AsString(TValue::From(FList[static_cast<size_t>(i)]));
        }
        return text;
    }
    // Writes "{", the items, "}" (nothing for no items) as UTF-16LE.
    void SaveToFile(const std::string& FileName) const {
        pmpClasses::ArrSaveText(pmu::ArrayToText(std::vector<T>(FList.begin(), FList.begin() + FCount)), FileName);
    }
    // Calls Proc with a dictionary of the items (each mapped to true) for quick
    // membership tests. An item held twice raises the dictionary's duplicate
    // error before Proc runs.
    void FastAccess(const std::function<void(TDictionaryEx<T, bool>& Items)>& Proc) const {
        auto items = rtl::New<TDictionaryEx<T, bool>>(FCount + 1024);
        for (Int64 i = 0; i < FCount; ++i)
            items->Add(FList[static_cast<size_t>(i)], true);
        Proc(*items);
    }

private:
    bool InRange(Int64 Index) const { return Index >= 0 && Index < FCount; }
    void SetCapacity(Int64 ACapacity) {
        FList.resize(static_cast<size_t>(ACapacity));
        FSize = ACapacity;
    }
    void Reserve() {
        if (FCount < FSize) return;
        SetCapacity(FSize == 0 ? 256 : FSize * 2);
    }
    void QuickSort(Int64 Low, Int64 High) {
        Int64 i = Low;
        Int64 j = High;
        const T pivot = FList[static_cast<size_t>((Low + High) / 2)];
        do {
            while (FList[static_cast<size_t>(i)] < pivot)
                ++i;
            while (pivot < FList[static_cast<size_t>(j)])
                --j;
            if (i <= j) {
                if (FList[static_cast<size_t>(i)] < FList[static_cast<size_t>(j)] ||
                    FList[static_cast<size_t>(j)] < FList[static_cast<size_t>(i)])
                    std::swap(FList[static_cast<size_t>(i)], FList[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (Low < j) QuickSort(Low, j);
        if (i < High) QuickSort(i, High);
    }
};

using PIntArrList = TArrList<Integer>*;
using PInt64ArrList = TArrList<Int64>*;

struct TintArrListHelper {
    // Deletes every negative item, from the last to the first; answers the new count.
    static Integer DeleteNegative(TArrList<Integer>& Self);
};

template <typename T> class TLinkListEnumerator;

// A singly linked first-in-first-out queue of values, one node per item.
// FSize counts the bytes of data held (the count times the size of T). The
// list owns its nodes; it can be moved, not copied.
template <typename T> struct TLinkList {
    struct TNode {
        std::unique_ptr<TNode> Next;
        T Data{};
    };
    using PNode = TNode*;

    Int64 FCount = 0;
    std::unique_ptr<TNode> FHead;
    PNode FTail = nullptr; // meaningful only while FHead is set
    Int64 FSize = 0;

    TLinkList() = default;
    explicit TLinkList(Byte /*Ignored*/) {}
    TLinkList(TLinkList&& Other) noexcept { *this = std::move(Other); }
    TLinkList& operator=(TLinkList&& Other) noexcept {
        if (this != &Other) {
            Clear();
            FCount = std::exchange(Other.FCount, 0);
            FHead = std::move(Other.FHead);
            FTail = std::exchange(Other.FTail, nullptr);
            FSize = std::exchange(Other.FSize, 0);
        }
        return *this;
    }
    TLinkList(const TLinkList&) = delete;
    TLinkList& operator=(const TLinkList&) = delete;
    ~TLinkList() { Clear(); }

    Int64 Count() const { return FCount; }
    Int64 Size() const { return FSize; }

    // Appends Value at the tail; answers its node.
    PNode Push(const T& Value) {
        auto node = std::make_unique<TNode>();
        node->Data = Value;
        PNode added = node.get();
        if (FHead)
            FTail->Next = std::move(node);
        else
            FHead = std::move(node);
        FTail = added;
        ++FCount;
        FSize += static_cast<Int64>(sizeof(T));
        return added;
    }
    // Removes the head and answers its value; an empty list raises
    // EInvalidOperation "invalid operation".
    T Pop() {
        if (!FHead) throw EInvalidOperation("invalid operation");
        std::unique_ptr<TNode> head = std::move(FHead);
        FHead = std::move(head->Next);
        if (!FHead) FTail = nullptr;
        --FCount;
        FSize -= static_cast<Int64>(sizeof(T));
        return std::move(head->Data);
    }
    // The head's value, T's default when empty.
    T Peek() const { return FHead ? FHead->Data : T{}; }
    // Frees every node, one by one (no recursion however long the list).
    void Clear() {
        while (FHead)
            FHead = std::move(FHead->Next);
        FTail = nullptr;
        FCount = 0;
        FSize = 0;
    }
    // An enumerator over the nodes from the current head; the list must not
    // change while it walks.
    std::unique_ptr<TLinkListEnumerator<T>> GetEnumerator() const {
        return std::make_unique<TLinkListEnumerator<T>>(FHead.get());
    }
};

template <typename T> class TLinkListEnumerator : public TObject {
public:
    using PNode = typename TLinkList<T>::PNode;
    explicit TLinkListEnumerator(PNode AHead) : FHead(AHead) {}
    std::string ClassName() const override { return "TLinkListEnumerator"; }

    // To the head on the first call, to the next node afterwards; false when there is none.
    bool MoveNext() {
        if (!FStarted) {
            FStarted = true;
            FNode = FHead;
        } else if (FNode) {
            FNode = FNode->Next.get();
        }
        return FNode != nullptr;
    }
    const T& GetCurrent() const { return FNode->Data; }
    const T& Current() const { return GetCurrent(); }

private:
    PNode FHead;
    PNode FNode = nullptr;
    bool FStarted = false;
};
