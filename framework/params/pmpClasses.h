#pragma once

// The parameter library's classes and helpers.
//
// - Managed parameters (pmpClassesParams.cpp): TManagedParams, the general
//   name and value bag that modules pass everywhere, with typed access through
//   PDataString, its typed JSON form, and TManagedParamsArray, one bag per row.
// - Balances and currencies (pmpClassesBalance.cpp): TBalance, the money
//   balance of debit, credit and held amounts with its JSON text, and the
//   currency table TCurInfArray with look-ups and exchange. Money is Currency
//   (exact ten-thousandths) all the way: the text forms read and write amounts
//   with the rtl's exact routines, never through a double.
// - JSON helpers (pmpClassesJson.cpp): typed getters with defaults over a path,
//   member adders that leave out empty values, strict parsing, compact, pretty
//   and streamed writing, and the error envelope of JSON replies. The JSON
//   model is the document tree of kvDON; numbers made or read here are
//   TJSONNumber nodes, which keep their text so that 64-bit integers and the
//   digits as written survive.
// - Object helpers and settings (pmpClassesObjects.cpp, pmpClassesValues.cpp):
//   objects to JSON through their property tables, methods by name, the
//   per-object monitor lock, the settings list of jobs, the three-valued state
//   and small helpers on streams, bytes, encodings, time spans, paths,
//   identifiers, colours and tick counts.
// - Generic containers (this header, pmpClassesContainers.cpp): a dictionary
//   with default-returning reads and a change hook, trios with member-wise
//   arithmetic, a growable array with text input and output, a linked
//   first-in-first-out queue.
// - Pooled jobs (pmpClassesPool.cpp): one worker thread per process that runs
//   queued jobs one after another in the order they were made.
//
// Helpers of types this library does not own (the JSON tree, streams, Booleans,
// strings) are structs of static functions that take the helped value first,
// so TJSONValueHelper::GetAsInteger(Json, "a.b") reads what the old helper
// wrote as Json.GetAsInteger('a.b'). They accept nullptr where a missing value
// is an ordinary answer.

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

// --- small value helpers -------------------------------------------------------------------

// A three-valued state; a new one is unknown.
enum class TStateEXEnum : int { invalid, valid, unknown };

struct TStateEX {
    TStateEXEnum Value = TStateEXEnum::unknown;

    TStateEX() = default;
    TStateEX(TStateEXEnum AValue) : Value(AValue) {}
    // True gives valid, false invalid.
    TStateEX(bool AValue) : Value(AValue ? TStateEXEnum::valid : TStateEXEnum::invalid) {}

    operator TStateEXEnum() const { return Value; }
    // True only for valid.
    bool AsBoolean() const { return Value == TStateEXEnum::valid; }
    explicit operator bool() const { return AsBoolean(); }

    // unknown when either is unknown; else valid when both (either) are valid; else invalid.
    friend TStateEX operator&(TStateEX A, TStateEX B);
    friend TStateEX operator|(TStateEX A, TStateEX B);
    friend bool operator==(TStateEX A, TStateEX B) { return A.Value == B.Value; }

    // "invalid", "valid" or "Unknown".
    std::string ToString() const;
};

// Conveniences on a Boolean variable.
struct TBooleanHelperEx {
    static bool Create(bool Value) { return Value; }
    static bool InitFalse(bool& Self) { return Self = false; }
    static bool InitTrue(bool& Self) { return Self = true; }
    static bool Andi(bool& Self, bool Value) { return Self = Self && Value; }
    // Only when Check: Self := Self and Value.
    static bool Andi(bool& Self, bool Check, bool Value) { return Check ? Andi(Self, Value) : Self; }
    static bool Ori(bool& Self, bool Value) { return Self = Self || Value; }
    static bool Ori(bool& Self, bool Check, bool Value) { return Check ? Ori(Self, Value) : Self; }
    static bool Toggle(bool& Self) { return Self = !Self; }
    // "true" or "false".
    static std::string Format(bool Self) { return Self ? "true" : "false"; }
    // TrueText when true, else the empty text.
    static std::string Format(bool Self, std::string_view TrueText) { return Self ? std::string(TrueText) : ""; }
    static std::string Format(bool Self, std::string_view TrueText, std::string_view FalseText) {
        return std::string(Self ? TrueText : FalseText);
    }
};

struct TMemoryStreamHelper {
    // The start of the stream's memory and the byte just past its end.
    static Byte* SOD(TMemoryStream& Self);
    static Byte* EOD(TMemoryStream& Self);
    // Hands the content to the caller and leaves the stream empty.
    static TBytes Detach(TMemoryStream& Self);
    static TBytes AsArray(TMemoryStream& Self);
    // The raw bytes as a string.
    static std::string AsUTF8(TMemoryStream& Self);
    // The whole content decoded as UTF-16LE (IsUnicode) or UTF-8.
    static std::string AsString(TMemoryStream& Self, bool IsUnicode);
};

struct TPointerStreamHelper {
    // A stream that reads and writes the array's memory in place; the array
    // must outlive it and keep its length.
    static std::unique_ptr<TPointerStream> Create(TBytes& Bytes);
};

struct TBytesHelper {
    // Creates or overwrites the file with the bytes.
    static void SaveToFile(const TBytes& Self, const std::string& FileName);
};

struct TStringBuilderHelper {
    // The text as UTF-8, or as UTF-16LE without a byte-order mark.
    static TBytes ToBytes(std::string_view Self, bool UTF8);
};

// Text of an encoding to and from bytes. Default and UTF8 are UTF-8, ANSI the
// system ANSI code page; no byte-order mark is read or written.
struct TEncodingHelper {
    static std::string GetString(TEncoding Self, const Byte* Bytes, Int64 Length);
    // Up to the first zero byte.
    static std::string GetString(TEncoding Self, const TBytes& Bytes);
    // Into UTF-16 units; empty for length 0.
    static std::u16string GetStringW(TEncoding Self, const Byte* Bytes, Int64 Length);
    static TBytes GetBytes(TEncoding Self, std::string_view Text);
    static TBytes GetBytesOf(TEncoding Self, const char16_t* Chars, Int64 Count);
};

// UTF-8 bytes to UTF-16 units, by the lead bytes alone (continuation bytes are
// taken as they come). A byte that starts no sequence, a sequence cut off by
// the end of the data and a code point above U+10FFFF each give U+FFFD;
// nothing past Length is read.
std::u16string PUtf8Tostring(const Byte* Bytes, Int64 Length);

// A span of 100-nanosecond ticks, as the old time spans counted.
using TTimeSpan = std::chrono::duration<Int64, std::ratio<1, 10000000>>;

struct TTimeSpanHelper {
    // "[d.]hh:mm:ss[.zzzz]": the whole days (with the span's sign) and "."
    // only when not 0, the milliseconds in four digits only when not 0.
    static std::string ToStringEX(TTimeSpan Self);
};

struct TPathHelper {
    // The non-empty parts joined with "/" where needed; a rooted part replaces
    // what came before. With Validate, a part holding a character that paths
    // may not hold (control characters, ", <, >, |) raises EArgumentException.
    static std::string CombineEx(const std::vector<std::string>& Parts, bool Validate);
};

struct TURIHelper {
    // The non-empty parts appended with "/" between unless the text so far
    // ends with one.
    static std::string CombineEx(const std::vector<std::string>& Parts);
};

using uuid = std::string;
using gint = Int64;
using Tick64 = UInt64;
// A colour of the BGR form files keep; a value with the high byte FF names a
// system colour by its index in the low byte.
using TWebColor = Integer;
// 0xAARRGGBB.
using TAlphaColor = Cardinal;

struct TuuidHelper {
    // Empty or exactly "0".
    static bool IsZero(const uuid& Self) { return Self.empty() || Self == "0"; }
    // The text without "-", "{" and "}" read as a decimal number; 0 when it is none.
    static Integer AsInteger(const uuid& Self);
    static Int64 AsInt64(const uuid& Self);
    // "00000000-0000-0000-" + the top 16 bits in 4 hex digits + "-" + the low 48 in 12.
    static uuid Form(UInt64 Value);
};

struct TgintHelper {
    static uuid AsUID(gint Self) { return TuuidHelper::Form(static_cast<UInt64>(Self)); }
};

namespace pmpClasses {

// The text parsed as a braced GUID and written back in upper case; text that
// is no GUID raises EConvertError.
std::string TextToGuid(std::string_view Text);

// FNV-1a, 64 bits, over the text's UTF-16LE bytes (the codes of the error
// envelope), taken as a signed integer.
Int64 HashFNV1a64(std::string_view Text);

// The RGB value of a system colour (its index 0 .. 30). The default answers the
// classic default scheme; the UI toolkit installs one that asks the desktop.
using TSystemColorResolver = std::function<Integer(Integer Index)>;
void SetSystemColorResolver(TSystemColorResolver Resolver);

// Milliseconds of a monotonic clock.
Tick64 GetTickCount64();

} // namespace pmpClasses

struct HashStringHelper {
    static Int64 Hash(std::string_view Self) { return pmpClasses::HashFNV1a64(Self); }
};

struct TWebColorHelper {
    // The colour resolved to red, green and blue (a system colour through the
    // system's current colours).
    static void Decode(TWebColor Self, Byte& R, Byte& G, Byte& B);
    // Prefix and RRGGBB in upper-case hex.
    static std::string ToHex(TWebColor Self, std::string_view Prefix);
};

struct TAlphaColorHelper {
    // Red in the lowest byte, then green, then blue; alpha dropped.
    static Integer ToRGB(TAlphaColor Self) {
        return static_cast<Integer>(((Self >> 16) & 0xFF) | (Self & 0xFF00) | ((Self & 0xFF) << 16));
    }
};

struct Tick64Helper {
    static void Hit(Tick64& Self) { Self = pmpClasses::GetTickCount64(); }
    // More than Age milliseconds have passed since the stored tick count.
    static bool Expierd(Tick64 Self, UInt64 Age) { return pmpClasses::GetTickCount64() - Self > Age; }
};

// On any size with cx and cy.
struct TSizeHelper {
    template <typename S> static Integer IncWidth(S& Self, Integer Value) {
        Self.cx += Value;
        return Value;
    }
    template <typename S> static Integer IncHeight(S& Self, Integer Value) {
        Self.cy += Value;
        return Value;
    }
};

// --- JSON helpers ----------------------------------------------------------------------------

class TManagedParams;

using TJSONValue = TDON_Value;
using TJSONObject = TDON_Object;
using TJSONArray = TDON_Array;
// An array of cell objects, each with "name", "text" and "data".
using TJSONCells = TDON_Array;

// Takes a parsed value by reference; setting it to nullptr takes it over.
using TJsonValueVarProc = std::function<void(std::unique_ptr<TJSONValue>& Value)>;

// A JSON number that keeps its text: the text it was read from, or the exact
// decimal text of the integer, amount or float it was made from. Its readers
// and writers see that text; the double of TDON_Number follows it.
class TJSONNumber : public TDON_Number {
public:
    // Text must be a JSON number text; other text raises EConvertError.
    TJSONNumber(TDON_Parent* AParent, std::string AText);
    std::string ClassName() const override { return "TJSONNumber"; }

    const std::string& Text() const { return FText; }

    std::string GetAsString() const override { return FText; }
    // A JSON number text is kept; any other text stores 0.
    void SetAsString(const std::string& Value) override;
    // Exact for integer texts; other numbers are truncated.
    Int64 GetAsInt64() const override;
    void SetValue(const Variant& Value) override;
    void SetAsInteger(Integer Value) override { SetAsInt64(Value); }
    void SetAsInt64(Int64 Value) override;
    void SetAsDouble(double Value) override;
    void SetAsBoolean(bool Value) override { SetAsInt64(Value ? 1 : 0); }
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override { SetAsDouble(Value.Value); }

private:
    std::string FText;
};

// The options of the JSON readers below: IsUTF8 reads the bytes as UTF-8 (else
// in the system ANSI code page), UseBool is accepted (true and false are always
// Boolean nodes), RaiseExc raises parse errors instead of answering nothing.
enum TJSONObjectParseOption : int { jpoIsUTF8, jpoUseBool, jpoRaiseExc };
using TJSONObjectParseOptions = TSet<TJSONObjectParseOption, 8>;

namespace pmpClasses {

// Whether the text is a number as JSON writes one: -?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?
bool IsJsonNumberText(std::string_view Text);
// A new number node of an integer, an amount (up to four decimals) or a
// float (the general form; NaN and infinities cannot be written in JSON and
// give nothing).
std::unique_ptr<TJSONNumber> NewJsonNumber(Int64 Value);
std::unique_ptr<TJSONNumber> NewJsonNumber(UInt64 Value);
std::unique_ptr<TJSONNumber> NewJsonNumber(Currency Value);
std::unique_ptr<TJSONNumber> NewJsonNumber(double Value);
std::unique_ptr<TJSONValue> NewJsonNull();

// Strict JSON: one value (any kind) with nothing but blanks around it; the
// words true, false and null; numbers as JSON writes them. Answers nothing for
// empty text and, unless jpoRaiseExc, for text that is not JSON; with it a
// parse error raises Exception "JSON: <what> [line: l, column: c]".
std::unique_ptr<TJSONValue> ParseJSONValue(const Byte* Data, Int64 Size, TJSONObjectParseOptions Options);
std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view Utf8Text, bool RaiseExc = false);

// The compact JSON text of a value (no blanks); "null" for nullptr.
std::string JsonText(const TJSONValue* Value);
// Indented by Indentation blanks a level, lines ended with LF, ": " after names.
std::string JsonFormatted(const TJSONValue* Value, int Indentation);
// A string's characters, a number's text, "true"/"false", "null" for null,
// empty text for an object or an array.
std::string JsonValueText(const TJSONValue* Value);
// True for the null word.
bool JsonIsNull(const TJSONValue* Value);

} // namespace pmpClasses

// Typed reads at a path, stream input and output. Paths are member names
// joined by "." with array elements as [index] (a name may also be written
// ['name']), relative to the value; names compare exactly. Readers never
// raise: an empty path, a path that finds nothing and null give the default.
struct TJSONValueHelper {
    // The separators as written to a stream: [false] UTF-16LE, [true] UTF-8.
    static constexpr std::string_view sObjectStart[2] = {std::string_view("{\0", 2), "{"};
    static constexpr std::string_view sObjectEnd[2] = {std::string_view("}\0", 2), "}"};
    static constexpr std::string_view sArrayStart[2] = {std::string_view("[\0", 2), "["};
    static constexpr std::string_view sArrayEnd[2] = {std::string_view("]\0", 2), "]"};
    static constexpr std::string_view sComma[2] = {std::string_view(",\0", 2), ","};
    static constexpr std::string_view sColon[2] = {std::string_view(":\0", 2), ":"};

    // The value at the path (null included); nothing for an empty path.
    static TJSONValue* FindValue(const TJSONValue* Self, std::string_view Path);

    // Empty for nothing or null; the compact text of an object or an array;
    // else the value's text.
    static std::string GetAsString(const TJSONValue* Self, std::string_view Path);
    static std::string GetAsUTF8(const TJSONValue* Self, std::string_view Path) { return GetAsString(Self, Path); }
    // true and false read as 1 and 0; numbers and strings by their text as
    // the type (12.5 is no Integer); anything else gives the default.
    static Integer GetAsInteger(const TJSONValue* Self, std::string_view Path);
    static Int64 GetAsInt64(const TJSONValue* Self, std::string_view Path);
    static Byte GetAsByte(const TJSONValue* Self, std::string_view Path);
    // true/false, the texts true and false in any case, and numbers (0 is false).
    static bool GetAsBoolean(const TJSONValue* Self, std::string_view Path);
    static Currency GetAsCurrency(const TJSONValue* Self, std::string_view Path);
    // The number read as a double, rounded to the nearest 0.0001.
    static Currency GetAsDouble(const TJSONValue* Self, std::string_view Path);
    // The value itself (owned by its parent); nothing for null.
    static TJSONValue* GetAsJson(const TJSONValue* Self, std::string_view Path);
    static TJSONArray* GetAsJsonArray(const TJSONValue* Self, std::string_view Path);
    static TJSONCells* GetAsJsonCells(const TJSONValue* Self, std::string_view Path) {
        return GetAsJsonArray(Self, Path);
    }
    // GetAsInt64 taken as the address of an object of this process.
    static TObject* GetAsObject(const TJSONValue* Self, std::string_view Path);
    // A whole number is Unix seconds, a number with a fraction a day number; a
    // text is an ISO 8601 date-time (with a time, milliseconds and a zone as
    // AddIso writes them), else read by the value utilities' date rules.
    static TDateTime GetAsDateTime(const TJSONValue* Self, std::string_view Path);
    // GetAsInt64 as Unix seconds, no time-zone shift.
    static TDateTime GetAsTime(const TJSONValue* Self, std::string_view Path);
    // GetAsDateTime as whole Unix seconds, taken as UTC.
    static Int64 GetEpoch(const TJSONValue* Self, std::string_view Path);
    static Currency GetAsBalance(const TJSONValue* Self, std::string_view DebitPath, std::string_view CreditPath);
    // True for an empty path, nothing found, or null.
    static bool GetIsNull(const TJSONValue* Self, std::string_view Path);
    // A value (null included) at a non-empty path.
    static bool IsExists(const TJSONValue* Self, std::string_view Path);

    // Indented by 2.
    static std::string Formated(const TJSONValue* Self) { return pmpClasses::JsonFormatted(Self, 2); }
    // The value flattened into a bag: each scalar under its path of member
    // names joined by "." (array elements named Items0, Items1, ...) with its
    // value text; {"a":{"b":1},"c":[{"d":2},3]} gives a.b, c.Items0.d, c.Items1.
    static TManagedParams AsManagedParams(const TJSONValue* Self);
    // The compact text as UTF-8 or UTF-16LE bytes; Builder is emptied and used as scratch.
    static TBytes AsBytes(const TJSONValue* Self, std::string& Builder, bool UTF8);
    // Writes the compact text piece by piece, UTF-8 or UTF-16LE, no byte-order mark.
    static void SaveToStream(const TJSONValue* Self, TStream& Stream, bool UTF8);
    // Parses Size bytes from the stream's position (the whole stream from its
    // start for Size 0) as UTF-8; nothing when they are no JSON.
    static std::unique_ptr<TJSONValue> CreateFromStream(TStream& Stream, Int64 Size);
    // For Size other than 0: calls Proc with the value CreateFromStream gives,
    // and frees it afterwards.
    static void ProcessFromStream(TStream& Stream, Int64 Size, const std::function<void(TJSONValue* Value)>& Proc);
};

// Member adders that leave out empty values, parsing, and the error envelope.
// Each adder appends one member and answers the object.
struct TJSONObjectHelper {
    // Left out when empty.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, std::string_view Value);
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, const char* Value) {
        return AddData(Self, Name, std::string_view(Value ? Value : ""));
    }
    // Left out when 0 unless AllowZero.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, Integer Value, bool AllowZero = false);
    // Left out when 0.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, Int64 Value);
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, UInt64 Value);
    // Always added.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, bool Value);
    // Up to four decimals; left out when 0.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, Currency Value);
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, double Value);
    // Left out when 0; whole Unix seconds, or with ISO the text
    // 2024-03-05T10:20:30.000Z (the date-time taken as UTC).
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, TDateTime Value, bool ISO = false);
    // The address as a number; left out for nullptr.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, const TObject* Value);
    static TJSONObject* AddForgien(TJSONObject* Self, const std::string& Name, Int64 Value) {
        return AddData(Self, Name, Value);
    }
    static TJSONObject* AddIso(TJSONObject* Self, const std::string& Name, TDateTime Value) {
        return AddData(Self, Name, Value, true);
    }
    // The value itself (nullptr adds null).
    static TJSONObject* AddJson(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value);
    // Left out for empty text; the parsed value, or null for text that is no JSON.
    static TJSONObject* AddJson(TJSONObject* Self, const std::string& Name, std::string_view Text);
    // A new empty array, answered.
    static TJSONArray* AddJsonArray(TJSONObject* Self, const std::string& Name);
    // A nested object, one member per key with the value at the same index
    // made by pmu::CreateJsonValue (null past the values); always added.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, const std::vector<std::string>& Keys,
                                const std::vector<TValue>& Values);
    // A new object with the one member Name = pmu::CreateJsonValue(Value).
    static std::unique_ptr<TJSONObject> CreateEX(const std::string& Name, const TValue& Value);

    // Replaces the value of the member of exactly that name (true) or adds one (false).
    static bool Force(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value);
    // A member's name equals Name ignoring case; false for an empty name.
    static bool NameExists(const TJSONObject* Self, std::string_view Name);

    // Nothing for empty text, text that is no JSON (unless RaiseExc) and JSON
    // that is not an object (array).
    static std::unique_ptr<TJSONObject> ParseJSONObject(std::string_view Text, bool UseBool, bool RaiseExc);
    static std::unique_ptr<TJSONObject> ParseJSONObject(const Byte* Bytes, Int64 Size, bool IsUTF8, bool UseBool,
                                                        bool RaiseExc);
    static std::unique_ptr<TJSONArray> ParseJSONArray(std::string_view Text, bool UseBool, bool RaiseExc);

    // The error envelope: "return": "errors" and an array "errors" of objects
    // with "code" (FNV-1a 64 of the name), "name", "action" and "message",
    // empty members left out. A name-less error is "Server.Unknown".
    static void WriteError(TJSONObject* Self, std::string_view Message);
    static void WriteError(TJSONObject* Self, std::string_view Name, std::string_view Message);
    static void WriteError(TJSONObject* Self, std::string_view Name, std::string_view Format,
                           std::initializer_list<FormatArg> Args);
    static void WriteError(TJSONObject* Self, std::string_view Name, std::string_view Message, std::string_view Action);
    // Appends to "notice-message", a TAB between notices.
    static void WriteNotice(TJSONObject* Self, std::string_view Message);
    static bool IsError(const TJSONObject* Self);
    static TJSONArray* Errors(const TJSONObject* Self);
    // The messages of all errors joined by CR.
    static std::string ErrorsMsg(const TJSONObject* Self);
    // One error named Code with Message.
    static std::unique_ptr<TJSONObject> FormatErr(std::string_view Code, std::string_view Message);
    static std::string FormatErrStr(std::string_view Code, std::string_view Message);
};

struct TJSONArrayHelper {
    // A new empty object appended, answered.
    static TJSONObject* AddJsonObject(TJSONArray* Self);
    static TJSONValue* Last(const TJSONArray* Self);
    // True for nullptr or no elements.
    static bool IsEmpty(const TJSONArray* Self) { return Self == nullptr || Self->Count() == 0; }
    // Frees every element, the last first.
    static void Clear(TJSONArray* Self);
    // Empty text for no elements, else the compact text.
    static std::string AsString(const TJSONArray* Self);
    static Integer SumInt(const TJSONArray* Self, std::string_view Path);
    static Currency SumCur(const TJSONArray* Self, std::string_view Path);
    // Over the elements whose GetAsInt64(FilterPath) is Filter.
    static Currency SumCur(const TJSONArray* Self, std::string_view FilterPath, Int64 Filter, std::string_view Path);
    // The non-zero GetAsInt64(Path) of the elements, in order.
    static std::vector<Int64> EnumData(const TJSONArray* Self, std::string_view Path);
    // The first element whose GetAsString(Path) equals Value ignoring case.
    static TJSONValue* Find(const TJSONArray* Self, std::string_view Path, std::string_view Value);
};

struct TJSONCellsHelper {
    // GetAsInt64 of "data" of the first cell whose "name" is exactly Name; 0 when none.
    static Int64 DataOf(const TJSONCells* Self, std::string_view Name);
    // The cells named exactly "_Param_" as pairs of their "text" and "data".
    static TManagedParams EnumParams(const TJSONCells* Self);
};

namespace pmpClasses {

// When Text parses as JSON: Proc(value), the value freed, true; otherwise
// Else (when given) and false.
bool JsonHandle(std::string_view Text, const std::function<void(TJSONValue* Value)>& Proc,
                const std::function<void()>& Else = {});
// The same; Proc may take the value over by moving it out of the reference.
bool JsonHandle(std::string_view Text, const TJsonValueVarProc& Proc, const std::function<void()>& Else = {});
// For a JSON object (array) text: Proc(value), the value freed, true; otherwise false.
bool JsonHandleObject(std::string_view Text, const std::function<void(TJSONObject* Value)>& Proc);
bool JsonHandleArray(std::string_view Text, const std::function<void(TJSONArray* Value)>& Proc);
// The compact text of an object of the names with their values (empty ones,
// and names past the values, left out).
std::string BuildJsonString(const std::vector<std::string>& Names, const std::vector<std::string>& Values);
std::string JsonErr(std::string_view Code, std::string_view Message);
// A new object of the names with the values at the same index (pmu::CreateJsonValue),
// values that are their type's default and names past the values left out.
std::unique_ptr<TJSONObject> MakeJson(const std::vector<std::string>& Names, const std::vector<TValue>& Values);
// The compact text of MakeJson; empty text instead of "{}".
std::string MakeJsonString(const std::vector<std::string>& Names, const std::vector<TValue>& Values);
TJSONObjectParseOptions MakeParseOptions(bool IsUTF8, bool UseBool, bool RaiseExc);

} // namespace pmpClasses

// --- object helpers --------------------------------------------------------------------------

// Implemented by objects that add members of their own to their JSON form.
class IJsonObject {
public:
    static constexpr std::string_view IID = "{AE01CB8C-E936-4FFC-ABD3-9D02BBA30544}";
    virtual void WriteCustomProp(TJSONObject* Json) = 0;

protected:
    ~IJsonObject() = default;
};

// On any object; what the old helper read from the type information comes
// from the property tables (pmpPropTables).
struct TObjectHelper {
    // A new object with one member per published property (ancestors first)
    // whose value is not its type's default, made by pmu::CreateJsonValue;
    // then IJsonObject::WriteCustomProp when the object implements it.
    static std::unique_ptr<TJSONObject> AsJsonObject(const TObject* Self);
    // The first public or published method of that name (ASCII case ignored);
    // nullptr when none.
    static const TMethodInfo* FindMethod(const TObject* Self, std::string_view Name);
    // Its caller; empty when none.
    static TMethodCode FindMethodAddress(const TObject* Self, std::string_view Name);
    // The class name without its first character: TFoo gives Foo.
    static std::string ClassGuid(const TObject* Self);
    static std::string ClassGuid(std::string_view ClassName);
    // The published Tag of a component (a class whose table has an integer
    // property Tag), else 0.
    static Int64 Tags(const TObject* Self);
    static Int64 AsIntPtr(const TObject* Self) { return static_cast<Int64>(reinterpret_cast<intptr_t>(Self)); }
    static TObject* This(TObject* Self) { return Self; }
    // Runs Proc under the object's monitor lock (re-entrant, per object),
    // leaving it also when Proc raises.
    static void LockExecute(const TObject* Self, const std::function<void()>& Proc);
};

struct TValueHelper {
    static bool IsDefault(const TValue& Self) { return pmu::IsValueDefault(Self); }
};

// --- balances and currencies -------------------------------------------------------------

enum TBalanceType : int { btNone, btDebit, btCredit };

// A money balance: debit and credit totals and the amounts held on each side.
// Its signed value is Debit - Credit (positive: a debit balance).
struct TBalance {
    Currency Debit;
    Currency Credit;
    Currency HoldDebit;
    Currency HoldCredit;
    Byte Hit = 0; // the callers' mark; only Init and Clear touch it

    TBalance() = default;
    TBalance(Currency ADebit, Currency ACredit) : Debit(ADebit), Credit(ACredit) {}
    // A negative value is a credit of -Value, any other a debit.
    explicit TBalance(Currency Value) { SetValue(Value); }
    // The balance of its JSON text; text that is no JSON object gives the
    // empty balance.
    static TBalance FromString(std::string_view Text);

    void Init(Currency ADebit, Currency ACredit);
    void Init() { Init(Currency(), Currency()); }
    void Clear() { Init(); }

    Currency GetValue() const { return Debit - Credit; }
    // Holds unchanged.
    void SetValue(Currency Value);
    Currency AbsValue() const { return GetValue().Abs(); }
    TBalanceType GetType() const;
    bool IsDebit() const { return Credit < Debit; }
    bool IsCredit() const { return Debit < Credit; }
    bool IsEmpty() const { return Debit == Currency() && Credit == Currency(); }
    bool IsZero() const { return !IsEmpty() && Debit == Credit; }
    Currency AsDebitValue(TBalanceType Type) const;
    Currency AsCreditValue(TBalanceType Type) const;

    Currency HoldBalance() const { return HoldDebit - HoldCredit; }
    Currency AvailableDebit() const { return Debit - HoldDebit; }
    Currency AvailableCredit() const { return Credit - HoldCredit; }
    Currency AvailableBalance() const { return Debit + HoldCredit - Credit - HoldDebit; }

    // A positive value adds to Debit, a negative one (negated) to Credit.
    void Inc(Currency Value);
    void Inc(Currency ADebit, Currency ACredit);
    void Inc(const TBalance& Other) { Inc(Other.Debit, Other.Credit); }
    void Dec(const TBalance& Other);
    // Inc(-Other.GetValue()); answers Other.GetValue().
    Currency Sub(const TBalance& Other);
    void IncHold(Currency ADebit, Currency ACredit);

    // {"Debit":..,"Credit":..,"HoldDebit":..,"HoldCredit":..}, each member left
    // out when 0; the empty balance is "{}".
    std::string ToString() const;
    explicit operator std::string() const { return ToString(); }
    explicit operator Currency() const { return GetValue(); }

    // Member-wise sum, holds included.
    friend TBalance operator+(const TBalance& A, const TBalance& B);
    // Debit and Credit differences; no holds.
    friend TBalance operator-(const TBalance& A, const TBalance& B);
    // Debit and Credit swapped.
    friend TBalance operator-(const TBalance& A);
    // Comparisons of GetValue with an amount.
    friend bool operator>(const TBalance& A, Currency B) { return A.GetValue() > B; }
    friend bool operator>=(const TBalance& A, Currency B) { return A.GetValue() >= B; }
    friend bool operator<(const TBalance& A, Currency B) { return A.GetValue() < B; }
    friend bool operator<=(const TBalance& A, Currency B) { return A.GetValue() <= B; }
    friend bool operator!=(const TBalance& A, Currency B) { return A.GetValue() != B; }
};

// One currency of the currency table.
struct TCurInf {
    Integer ID = 0;
    std::string Name;
    std::string Code; // ISO 4217
    std::string Part; // the name of its fractional unit
    Integer Len = 0;  // decimals; 0: not set
    double Equ = 0;   // rate to the base currency (the base has 1)
    double Buy = 0;
    double Sale = 0;

    // Len, or 2 when it is not set.
    Integer CurLen() const { return Len == 0 ? 2 : Len; }
    // The code point of the currency sign of Code (trimmed, any case); 0 for
    // another code.
    Integer CurChar() const;
};

// The currency table. Index 0 is not a currency to convert from or to.
class TCurInfArray : public std::vector<TCurInf> {
public:
    using std::vector<TCurInf>::vector;

    Integer Count() const { return static_cast<Integer>(size()); }
    // Index 0: the first record whose Equ is exactly 1 (the base currency);
    // 1 .. Count - 1: that record; otherwise an empty record.
    TCurInf Lookup(Integer Index) const;
    // The Equ of record 1 .. Count - 1 (1 when it is 0); 1 for other indexes.
    double LookupEqu(Integer Index) const;
    // Amount * Equ[From] / (Rate, else Equ[To], else 1); Amount / Rate (1 for
    // 0) when an index is out of range; Amount when From = To.
    double Exchange(Currency Amount, Integer From, Integer To, double Rate = 0) const;
};

namespace pmpClasses {

// The amount cut to two decimals toward zero.
Currency CurrencyAsRate(Currency Amount);
// The same cut; kept as the second name callers use.
Currency CurrencyAsRate2(Currency Amount);

} // namespace pmpClasses

// --- managed parameters ----------------------------------------------------------------------

// A value in its storage form (see PDataString).
using DataString = std::string;

// A pointer to a stored value with the typed accessors. It stays valid until
// the bag that owns the value gains a pair or is cleared, copied over or
// released. Reads through a nil pointer give the type's zero value; writes
// raise "Data string is nil".
//
// Storage forms: numbers in the invariant number format ("." decimals),
// Booleans "True"/"False", date-times as whole Unix seconds of the value taken
// as UTC (empty for 0), balances as their JSON text.
class PDataString {
public:
    PDataString() = default;
    PDataString(std::nullptr_t) {}
    explicit PDataString(DataString* Value) : FValue(Value) {}

    DataString* Get() const { return FValue; }
    explicit operator bool() const { return FValue != nullptr; }
    friend bool operator==(PDataString A, PDataString B) { return A.FValue == B.FValue; }
    friend bool operator==(PDataString A, std::nullptr_t) { return A.FValue == nullptr; }

    std::string AsString() const { return FValue ? *FValue : std::string(); }
    void SetAsString(std::string_view Value) const;
    // 0 when the text is no 32-bit integer.
    Integer AsInteger() const;
    void SetAsInteger(Integer Value) const;
    Int64 AsInt64() const;
    void SetAsInt64(Int64 Value) const;
    // 0 when the text is no finite number.
    double AsDouble() const;
    // The general form with up to 15 significant digits.
    void SetAsDouble(double Value) const;
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value) const;
    // pmu::AsBoolean with the default False.
    bool AsBoolean() const;
    void SetAsBoolean(bool Value) const;
    // Empty: 0; a text that is no number: an ISO date-time; an integer: Unix
    // seconds; another number: a day number. An impossible ISO date raises.
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value) const;
    TDateTime AsTime() const;
    void SetAsTime(TDateTime Value) const { SetAsDateTime(Value); }
    TObject* AsObject() const;
    void SetAsObject(const TObject* Value) const;
    Integer AsColor() const { return AsInteger(); }
    void SetAsColor(Integer Value) const { SetAsInteger(Value); }
    // Empty for "", "0" and every text that reads as 0; else the Int64.
    TValue AsForeign() const;
    // Empty text for an empty value or one that reads as 0; a value that is no
    // ordinal raises EInvalidCast.
    void SetAsForeign(const TValue& Value) const;
    // The amount clamped the same way on reading and writing.
    Currency AsDebit() const;
    void SetAsDebit(Currency Value) const;
    Currency AsCredit() const;
    void SetAsCredit(Currency Value) const;
    Currency AsPositive() const;
    void SetAsPositive(Currency Value) const;
    Currency AsNegative() const;
    void SetAsNegative(Currency Value) const;
    TBalance AsBalance() const;
    void SetAsBalance(const TBalance& Value) const;

    // The storage form of the value (pmu::ValueToString with ISO dates off;
    // numbers in the invariant format).
    void LoadValue(const TValue& Value) const;
    // Value := the stored text read by Value's own kind.
    void UpdateValue(TValue& Value) const;

private:
    DataString& Target() const;
    DataString* FValue = nullptr;
};

struct TManagedParam {
    std::string Key;
    DataString Value;

    TManagedParam() = default;
    TManagedParam(std::string AKey, DataString AValue) : Key(std::move(AKey)), Value(std::move(AValue)) {}
    PDataString Data() { return PDataString(&Value); }
    // Key=Value.
    std::string NameValue() const { return Key + "=" + Value; }
};

class TManagedParams;
using PManagedParams = TManagedParams*;
using TManagedParamProc = std::function<void(const std::string& Name, PDataString Value)>;
using TManagedParamsProc = std::function<void(const TManagedParams& Params)>;

// The general name and value bag. Names compare ignoring ASCII case and the
// first pair of a name wins; pairs keep the order in which names were first
// set. Look-ups scan the pairs: bags are small. Copies are independent values.
//
// A pair named "_DataType_." + Name holds the TkvDataType ordinal of Name's
// value; it steers the typed JSON form and never appears in it.
class TManagedParams {
public:
    TManagedParams() = default;
    // SetAsJson of the text.
    explicit TManagedParams(std::string_view JsonText) { SetAsJson(JsonText); }
    // One pair per member, in member order, repeated names kept.
    explicit TManagedParams(const TDON_Object& Json);
    // One pair holding pmu::AsString of the value (display form). A named
    // maker, so that braces around one name and one value cannot pick it in
    // place of the constructors of name and value lists.
    static TManagedParams FromValue(const std::string& Name, const TValue& Value);
    // Per name, the value at its index in storage form (LoadValue); names past
    // the last value get an empty value.
    TManagedParams(const std::vector<std::string>& Names, const std::vector<TValue>& Values);
    TManagedParams(const std::vector<std::string>& Names, const std::vector<std::string>& Values);

    Int64 Count() const { return static_cast<Int64>(FParams.size()); }
    void Clear() { FParams.clear(); }
    // The first pair of the name, -1 when none.
    Integer IndexOf(std::string_view Name) const;
    // Adds nothing.
    PDataString Find(std::string_view Name);
    bool Find(std::string_view Name, PDataString& Value);
    bool Exists(std::string_view Name) const { return IndexOf(Name) >= 0; }
    // Find, or append (Name, empty) when absent.
    PDataString Force(std::string_view Name);
    PDataString GetData(std::string_view Name) { return Force(Name); }
    // Appends the pair without looking for the name, as the JSON loaders do.
    void AppendPair(std::string Key, DataString Value) { FParams.emplace_back(std::move(Key), std::move(Value)); }
    // nil outside 0 .. Count - 1.
    PDataString GetItems(Int64 Index);
    TManagedParam* GetPairs(Int64 Index);
    const std::vector<TManagedParam>& Pairs() const { return FParams; }
    // Once per pair in order; the procedure may change the value.
    void ForEach(const TManagedParamProc& Proc);
    PManagedParams Pointer() { return this; }
    void Assign(const TManagedParams& Other) { FParams = Other.FParams; }
    // The values of the names joined by one blank, empty ones left out; names
    // that are not there are added (GetData).
    std::string Concat(const std::vector<std::string>& Names);
    // "_DataType_." + Name := the ordinal of Type.
    void UpdateType(std::string_view Name, TkvDataType Type);
    void UpdateType(const std::vector<std::string>& Names, TkvDataType Type);
    void UpdateType(const std::vector<std::string>& Names, const std::vector<TkvDataType>& Types);

    // The typed JSON form: a string per untyped value that is not empty; typed
    // values as Booleans, numbers (left out when 0) or strings (left out when
    // empty); dates as Unix seconds.
    std::unique_ptr<TDON_Object> AsJsonObject() const;
    // Empty for a bag without pairs, else the compact text of the typed form
    // (JsonText of AsJsonObject, written straight from the pairs).
    std::string GetAsJson() const;
    // Clears, then one pair per member of a JSON object text (read strictly by
    // TJSONObjectHelper::ParseJSONObject) in member order, with the members'
    // value texts (pmpClasses::JsonValueText: a number's text as written).
    // Text that is no JSON object leaves the bag empty. Never raises.
    void SetAsJson(std::string_view Text);
    // Clears, then name=value lines (CR LF, LF or CR); lines without "=", with
    // an empty name or an empty value are skipped; a repeated name replaces.
    void LoadStrings(std::string_view Text);
    // GetAsJson as UTF-8 into the file, created or overwritten.
    void SaveToFile(std::string_view FileName) const;

    // The typed JSON form written into Out ("{...}", also for no pairs).
    void AppendJson(std::string& Out) const;

private:
    std::vector<TManagedParam> FParams;
};

// Bags of the names and values in display form (pmu::AsString).
TManagedParams MakeParamsEx(const std::vector<std::string>& Keys, const std::vector<TValue>& Values);

// An array of bags, one per row. A PManagedParams into it stays valid until
// the array is resized. The look-ups read their fields through GetData, so a
// bag that lacked the name gains it empty.
class TManagedParamsArray : public std::vector<TManagedParams> {
public:
    using std::vector<TManagedParams>::vector;
    // The array of a JSON array text: one bag per element that is an object;
    // text that is no JSON array gives no bags.
    static TManagedParamsArray FromJson(std::string_view Text);

    Int64 Count() const { return static_cast<Int64>(size()); }
    PManagedParams Add();
    PManagedParams First();
    PManagedParams Last();
    PManagedParams Items(Int64 Index);
    // GetData on the bag at Index; nil outside the array.
    PDataString Data(Int64 Index, std::string_view Name);
    // The first bag whose IdName reads (AsInt64) as Id.
    PManagedParams Find(std::string_view IdName, Int64 Id);
    // The first bag whose UidName text equals Uid ignoring case.
    PManagedParams Find(std::string_view UidName, std::string_view Uid);
    PManagedParams Find(std::string_view IdName, std::string_view NumberName, Int64 Id, Int64 Number);
    // The bags by the Integer read from IdName; a later bag of a key replaces
    // an earlier one.
    std::unique_ptr<TDictionaryEx<Integer, PManagedParams>> BuildIDDic(std::string_view IdName);
    // Sum of Debit - Credit over the bags; negated when Absolute and negative.
    Currency Balance(std::string_view DebitName, std::string_view CreditName, bool Absolute);
    void ForEach(const TManagedParamsProc& Proc) const;
    std::unique_ptr<TDON_Array> AsJsonArray() const;
    // Empty for no bags, else the compact JSON array of the bags' typed forms.
    std::string AsJson() const;
    // Replaces the bags with those of the JSON array text.
    void Create(std::string_view Text) { *this = FromJson(Text); }
};

// --- settings ----------------------------------------------------------------------------------

// One named setting holding a value in its storage form (see PDataString).
class TprmSetting : public TObject {
public:
    TprmSetting() = default;
    explicit TprmSetting(std::string AName) : FName(std::move(AName)) {}
    std::string ClassName() const override { return "TprmSetting"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const DataString& Data() const { return FData; }
    void SetData(const DataString& Value) { FData = Value; }
    PDataString PData() { return PDataString(&FData); }

    // Published: Name, Data.
    static const TPropTable PropTable;

private:
    std::string FName;
    DataString FData;
};

// Settings by name (ASCII case ignored, the first wins), in the order they
// were added; the list owns them.
class TprmSettings : public TkvObjectList<TprmSetting> {
public:
    std::string ClassName() const override { return "TprmSettings"; }

    TprmSetting* Find(std::string_view Name) const;
    // Find, or a new empty setting appended.
    TprmSetting* Force(std::string_view Name);
    // Force(Name).PData(): reading a missing name adds it.
    PDataString GetData(std::string_view Name) { return Force(Name)->PData(); }
    // Empty for no settings; else a JSON object of the settings as strings,
    // empty values left out ("{}" when all are empty).
    std::string GetAsJson() const;
    // Clears, then each member of a JSON object text sets the setting of its
    // name to its value text (a repeated name keeps the last value); other
    // text leaves the list empty.
    void SetAsJson(std::string_view Text);
    std::string AsJson() const { return GetAsJson(); }
};

// --- pooled jobs ---------------------------------------------------------------------------------

class TpoolServices;

namespace pmpClasses {
template <typename T, typename... Args> T* NewPoolObject(Args&&... args);
// In the unit's namespace: the networking library has a TPoolList of its own,
// and two classes of one name in two libraries would share one vtable in a
// program that loads both.
class TPoolList;
} // namespace pmpClasses

// A job of the process-wide pool: made by pmpClasses::NewPoolObject, which
// queues it; the pool's worker runs DoProcess and frees it. A job is never
// processed twice; code that made it must not touch it afterwards except
// under the pool's lock.
//
// The steps a descendant overrides run at these points: DoPrepare after the
// whole object is built (before the settings of the keys and values
// constructor are loaded), DoProcess on the worker, DoUnprepare just before the
// job is freed (processed, skipped or dropped).
class TPoolObject : public TObject {
public:
    explicit TPoolObject(std::string AName);
    // The settings Keys[i] := Values[i] in storage form, loaded after DoPrepare;
    // keys past the values get an empty setting.
    TPoolObject(std::string AName, std::vector<std::string> Keys, std::vector<TValue> Values);
    std::string ClassName() const override { return "TPoolObject"; }

    const std::string& Name() const { return FName; }
    TprmSettings& Settings() { return *FSettings; }
    bool Terminated() const { return FTerminated.load(); }
    // Asks the job to stop early; its DoProcess may watch Terminated().
    virtual void Terminate() { FTerminated = true; }
    // The pool's lock, for jobs that share data with the threads that make them.
    void Enter();
    void Leave();

protected:
    virtual void DoPrepare() {}
    virtual void DoProcess() {}
    virtual void DoUnprepare() {}

private:
    friend class TpoolServices;
    friend class TpoolSrvThread;
    friend class pmpClasses::TPoolList;
    template <typename T, typename... Args> friend T* pmpClasses::NewPoolObject(Args&&... args);
    // What the maker runs once the object is built: DoPrepare, the pending settings, Created.
    void Prepare();

    bool FSkip = false;
    std::string FName;
    std::unique_ptr<TprmSettings> FSettings;
    std::atomic<bool> FTerminated{false};
    std::vector<std::string> FPendingKeys;
    std::vector<TValue> FPendingValues;
};

namespace pmpClasses {

// The queue: it owns the jobs, first in first out; a job that leaves it by
// Delete, Remove or Clear runs its DoUnprepare before it is freed.
class TPoolList : public TkvObjectList<TPoolObject> {
public:
    ~TPoolList() override { Clear(); }
    std::string ClassName() const override { return "TPoolList"; }

protected:
    void Notify(TPoolObject* Item, TCollectionNotification Action) override;
};

} // namespace pmpClasses

class TpmpCriticalSection : public TCriticalSection {
public:
    std::string ClassName() const override { return "TpmpCriticalSection"; }
};

class TpoolSrvThread;

// The pool: one worker thread that runs the queued jobs one at a time, in
// the order they were made. Made on first use by pmpClasses::poolServices()
// (thread-safe) and freed at the end of the process, which first lets the
// worker finish the queue for up to DrainTimeoutMs.
class TpoolServices : public TObject {
public:
    TpoolServices();
    ~TpoolServices() override;
    std::string ClassName() const override { return "TpoolServices"; }

    // Queues the job (starting the worker on the first one).
    void Add(std::unique_ptr<TPoolObject> Job);
    // A queued job (not the one running) of exactly that class with exactly that name.
    bool FindName(const std::type_info& Class, std::string_view Name);
    template <typename T> bool FindName(std::string_view Name) { return FindName(typeid(T), Name); }
    // Queued jobs of exactly that class are dropped unprocessed and a running
    // one is told to terminate; then waits until no job is running (except on
    // the worker itself, where waiting could never end).
    void SkipClass(const std::type_info& Class);
    template <typename T> void SkipClass() { SkipClass(typeid(T)); }
    // Waits up to TimeoutMs until the queue is empty and no job runs; true when it is.
    bool WaitForIdle(Cardinal TimeoutMs);

    TpmpCriticalSection& Lock() { return FLock; }
    pmpClasses::TPoolList& PoolList() { return FPoolList; }
    // How long the end of the process waits for queued jobs (default 5000 ms).
    Cardinal DrainTimeoutMs = 5000;

private:
    friend class TpoolSrvThread;
    TpmpCriticalSection FLock;
    TEvent FEvent{false, false};   // auto-reset: work arrived or the end was asked
    TEvent FWaitEvent{true, true}; // manual-reset: not signalled while a job runs
    pmpClasses::TPoolList FPoolList;
    std::unique_ptr<TpoolSrvThread> FThread;
    bool FStarted = false;
};

// The worker of the pool.
class TpoolSrvThread : public TkvThread {
public:
    explicit TpoolSrvThread(TpoolServices* AServices) : FServices(AServices) {}
    ~TpoolSrvThread() override { TerminateAndWait(); }
    std::string ClassName() const override { return "TpoolSrvThread"; }
    // The job being processed, nullptr between jobs; read under the pool's lock.
    TPoolObject* Current() const { return FCurrent; }

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    TpoolServices* FServices;
    TPoolObject* FCurrent = nullptr;
};

// Runs a procedure on the pool's worker.
class TProcPool : public TPoolObject {
public:
    explicit TProcPool(std::function<void()> AProc) : TPoolObject(""), FProc(std::move(AProc)) {}
    std::string ClassName() const override { return "TProcPool"; }

protected:
    void DoProcess() override {
        if (FProc) FProc();
    }

private:
    std::function<void()> FProc;
};

// Appends its "Log" setting and a line break to the file of its "FileName"
// setting (pmpUtils::AppendToFile: UTF-16LE, folder made when missing).
class TFileLogPool : public TPoolObject {
public:
    TFileLogPool(std::string AName, const std::string& FileName, const std::string& Text);
    std::string ClassName() const override { return "TFileLogPool"; }

protected:
    void DoProcess() override;
};

namespace pmpClasses {

// The pool of the process.
TpoolServices& poolServices();

} // namespace pmpClasses

namespace pmpClasses {

// Makes a job and queues it: constructed with Args, DoPrepare, settings of
// its keys and values, Created, then handed to the pool. The pointer answered
// is the pool's; use it only under the pool's lock, if at all.
template <typename T, typename... Args> T* NewPoolObject(Args&&... args) {
    static_assert(std::is_base_of_v<TPoolObject, T>, "pool objects derive from TPoolObject");
    auto job = std::make_unique<T>(std::forward<Args>(args)...);
    T* pointer = job.get();
    job->Prepare();
    poolServices().Add(std::move(job));
    return pointer;
}

// Runs Proc on a new thread that frees itself when done.
void StartAnonymousThread(std::function<void()> Proc);
// Queues Proc to the main thread after DelayMs; never runs it inline, also not
// on the main thread.
void ForceQueue(std::function<void()> Proc, Integer DelayMs = 0);
// Sleeps the calling thread 100 to 999 ms at random; answers the milliseconds.
Integer RandomSleep();

} // namespace pmpClasses

struct TCriticalSectionHelper {
    // Runs Proc inside the section, leaving it also when Proc raises.
    static void Run(TCriticalSection& Self, const std::function<void()>& Proc) {
        TLock lock(Self);
        Proc();
    }
};
