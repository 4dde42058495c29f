#pragma once

// JSON documents in memory (the DON tree), reading them from text, streams and
// files, writing them back, and the indenting line writer for mark-up.
//
// The tree: scalars (strings, bare words, numbers, Booleans, comments), arrays
// of values, objects made of named pairs, and the pair, which also holds the
// root of a whole document (the holder: a pair with an empty name and no
// parent). Every node is a field (TkvCustomField), so the safe readers of
// kvFields work on it and on nullptr alike:
//
//   auto doc = kvDON::JsonParseString(text, {});
//   kvFields::ReadAsString(TDON_Value::Values(TDON_Value::Values(doc.get(), "a"), "b"))
//
// Ownership: an object owns its pairs, a pair its value, an array its items;
// Parent() never owns. Whatever is handed over goes as std::unique_ptr, and
// ReleaseValue hands a node back the same way.
//
// Source: the tree and the readers in kvDON.cpp, the writers in
// kvDONWriters.cpp.

#include "base/commons/kvClasses.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvJSON.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlVariant.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

class TDON_Parent;
class TDON_Pair;
class TDON_ReaderAccess;
class TDON_Object;
class TDON_Array;

// --- the tree --------------------------------------------------------------------

// The text a node keeps (a string's value, a pair's name, a comment), in one
// word: a text of up to InlineMax bytes (most names, null, short values) sits
// in the word itself; a longer one is a pointer to its bytes, which end with a
// NUL and follow their length. The first long text of a node that a reader
// makes lives in the reader's arena with the node; any other long text, and
// every long text set later, on the heap, freed with the node or when
// replaced.
class TDON_Text {
public:
    TDON_Text() = default;
    TDON_Text(const TDON_Text&) = delete;
    TDON_Text& operator=(const TDON_Text&) = delete;
    ~TDON_Text() { Free(); }

    std::string_view View() const {
        if (IsInline()) return std::string_view(reinterpret_cast<const char*>(&FWord) + 1, (FWord & 0xFF) >> 1);
        return FWord != 0 ? std::string_view(Data(), Length()) : std::string_view();
    }
    // The node's first text: a long one in the arena of the reader making the
    // node when InArena, else on the heap.
    void Init(std::string_view Text, bool InArena) {
        if (Text.empty()) return;
        if (Text.size() > InlineMax) {
            InitLong(Text, InArena);
            return;
        }
        FWord = Text.size() << 1 | 1;
        std::memcpy(reinterpret_cast<char*>(&FWord) + 1, Text.data(), Text.size());
    }
    // A copy of Text in place of the present text (Text may be a part of it).
    void Assign(std::string_view Text);

private:
    // The word holds an inline text when its lowest bit is set: the first byte
    // is the length times two plus one, the bytes follow. A pointer to long
    // bytes is always even (they are placed at even addresses), so its lowest
    // bit is clear.
    static_assert(std::endian::native == std::endian::little, "the inline mark is the pointer's lowest byte");
    static_assert(sizeof(uintptr_t) == 8);
    static constexpr size_t InlineMax = 7;

    // The word before the long bytes: their length, or LongLength when a
    // 64-bit length precedes the word; HeapBit marks a text of the heap.
    static constexpr uint32_t HeapBit = 0x80000000u;
    static constexpr uint32_t LongLength = 0x7FFFFFFFu;

    bool IsInline() const { return (FWord & 1) != 0; }
    // The long bytes of a text that has them.
    const char* Data() const { return reinterpret_cast<const char*>(FWord); }
    uint32_t Tag() const {
        uint32_t tag;
        std::memcpy(&tag, Data() - sizeof tag, sizeof tag);
        return tag;
    }
    size_t Length() const {
        const uint32_t length = Tag() & ~HeapBit;
        if (length != LongLength) return length;
        uint64_t longLength;
        std::memcpy(&longLength, Data() - sizeof(uint32_t) - sizeof longLength, sizeof longLength);
        return static_cast<size_t>(longLength);
    }
    static size_t HeaderSize(size_t Length) { return Length < LongLength ? 4 : 12; }
    static const char* Place(char* Block, std::string_view Text, bool OnHeap);
    void InitLong(std::string_view Text, bool InArena);
    void Free();

    uintptr_t FWord = 0; // 0 for an empty text
};

// The children of an array or an object, owned by the list, in one block of
// pointers: in the reader's arena for a container that a reader makes (sized
// once, when it knows the count), on the heap once the list grows past it.
// Read access as the object lists have it (Count, Items, Peek, First, Last,
// IndexOf, the enumerator and range-for, which read Count anew at every
// step).
template <class T> class TDON_NodeList {
public:
    TDON_NodeList() = default;
    TDON_NodeList(const TDON_NodeList&) = delete;
    TDON_NodeList& operator=(const TDON_NodeList&) = delete;
    ~TDON_NodeList() { Clear(); }

    std::string ClassName() const { return "TkvObjectList"; }
    bool OwnsObjects() const { return true; }
    Int64 Count() const { return static_cast<Int64>(FCount); }

    // The item at Index; EArgumentOutOfRangeException outside 0 to Count - 1.
    T* Items(Int64 Index) const {
        if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
        return FData[Index];
    }
    T* operator[](Int64 Index) const { return Items(Index); }
    // The item at Index, nullptr when Index >= Count; a negative index raises.
    T* Peek(Integer Index) const { return Index < Count() ? Items(Index) : nullptr; }
    T* First() const { return FCount == 0 ? nullptr : FData[0]; }
    T* Last() const { return FCount == 0 ? nullptr : FData[FCount - 1]; }
    Int64 IndexOf(const T* Item) const {
        for (size_t i = 0; i < FCount; ++i)
            if (FData[i] == Item) return static_cast<Int64>(i);
        return -1;
    }

    class TkvObjectListEnumerator {
    public:
        explicit TkvObjectListEnumerator(const TDON_NodeList* List) : FList(List) {}
        bool MoveNext() { return ++FIndex < FList->Count(); }
        T* Current() const { return FList->Items(FIndex); }

    private:
        const TDON_NodeList* FList;
        Int64 FIndex = -1;
    };
    TkvObjectListEnumerator GetEnumerator() const { return TkvObjectListEnumerator(this); }

    class Iterator {
    public:
        Iterator(const TDON_NodeList* List, Int64 Index) : FList(List), FIndex(Index) {}
        T* operator*() const { return FList->Items(FIndex); }
        Iterator& operator++() {
            ++FIndex;
            return *this;
        }
        friend bool operator==(const Iterator& It, std::default_sentinel_t) { return It.FIndex >= It.FList->Count(); }

    private:
        const TDON_NodeList* FList;
        Int64 FIndex;
    };
    Iterator begin() const { return Iterator(this, 0); }
    std::default_sentinel_t end() const { return std::default_sentinel; }

    // Appends the item, which the list owns from now on.
    void Add(std::unique_ptr<T> Item) {
        if (FCount == Capacity()) Grow(FCount == 0 ? 4 : size_t(FCount) * 2);
        FData[FCount++] = Item.release();
    }
    // Room for Capacity items without the list growing again; never shrinks.
    // An empty list takes Storage (room for exactly Capacity items that
    // outlives the list) when given, instead of the heap.
    void Reserve(size_t Capacity, T** Storage = nullptr) {
        if (Capacity <= this->Capacity()) return;
        if (Storage != nullptr && FCount == 0 && Capacity <= MaxCount) {
            FreeStorage();
            FData = Storage;
            FCapacity = static_cast<uint32_t>(Capacity) | BorrowedBit;
            return;
        }
        Grow(Capacity);
    }
    // Takes the item out unfreed and hands it back; nothing when not there.
    std::unique_ptr<T> Extract(const T* Item) {
        const Int64 index = IndexOf(Item);
        if (index < 0) return nullptr;
        std::unique_ptr<T> extracted(FData[index]);
        std::copy(FData + index + 1, FData + FCount, FData + index);
        --FCount;
        return extracted;
    }
    // Frees every item, first to last, and the storage.
    void Clear() {
        T** items = FData;
        const size_t count = FCount;
        const bool borrowed = (FCapacity & BorrowedBit) != 0;
        FData = nullptr;
        FCount = 0;
        FCapacity = 0;
        for (size_t i = 0; i < count; ++i)
            delete items[i];
        if (!borrowed) delete[] items;
    }

private:
    // Count and capacity take 32 bits each: a list holds up to MaxCount items.
    static constexpr uint32_t BorrowedBit = 0x80000000u;
    static constexpr size_t MaxCount = BorrowedBit - 1;

    size_t Capacity() const { return FCapacity & ~BorrowedBit; }
    void Grow(size_t Capacity) {
        if (Capacity > MaxCount) {
            if (FCount == MaxCount) throw EListError("The list is full");
            Capacity = MaxCount;
        }
        T** items = new T*[Capacity];
        std::copy(FData, FData + FCount, items);
        FreeStorage();
        FData = items;
        FCapacity = static_cast<uint32_t>(Capacity);
    }
    void FreeStorage() {
        if ((FCapacity & BorrowedBit) == 0) delete[] FData;
    }

    T** FData = nullptr;
    uint32_t FCount = 0;
    uint32_t FCapacity = 0; // BorrowedBit: the storage is not the list's
};

class TDON_Value : public TkvCustomField {
public:
    // What the writer and the builder tell nodes apart by: each class of the
    // tree sets its own, and a descendant outside this unit keeps the one of
    // its nearest listed ancestor.
    enum TDON_Kind : int { dkValue, dkString, dkIdentifier, dkNumber, dkBoolean, dkComment, dkArray, dkPair, dkObject };

    explicit TDON_Value(TDON_Parent* AParent);
    std::string ClassName() const override { return "TDON_Value"; }

    // Nodes that the readers make come from an arena of the document they
    // read (freed with its last node); all others from the heap. Every node is
    // freed the same way, through its owner.
    static void* operator new(std::size_t Size);
    static void operator delete(TDON_Value* Node, std::destroying_delete_t);
    // Frees the memory of a node whose constructor raised.
    static void operator delete(void* Node, std::size_t Size);

    TDON_Parent* Parent() const { return reinterpret_cast<TDON_Parent*>(FWord & ~FlagBits); }
    TDON_Kind DONKind() const { return NodeKind(); }

    // A node that keeps no value of its own: reading or writing raises
    // "Abstract Error".
    Variant GetValue() const override;
    void SetValue(const Variant& Value) override;
    bool GetIsNull() const override { return false; }

    // The node itself for an empty name, nothing otherwise; containers and
    // pairs look among their children.
    virtual TDON_Value* FindItem(std::string_view Name) const;
    // The node itself for -1, nothing otherwise.
    virtual TDON_Value* GetItem(Integer Index) const;

    // FindItem on a node that may be nullptr, so look-ups chain without tests.
    static TDON_Value* Values(const TDON_Value* Node, std::string_view Name) {
        return Node ? Node->FindItem(Name) : nullptr;
    }
    TDON_Value* operator[](std::string_view Name) const { return FindItem(Name); }
    TDON_Value* ByIndex(Integer Index) const { return GetItem(Index); }
    // FindItem name after name from this node; nothing as soon as a step finds
    // nothing; the node itself for an empty path.
    TDON_Value* ByPath(const std::vector<std::string>& Path) const;
    TDON_Value* ByPath(const TStrings& Path) const;
    // The names of a text split at Delimiter, as delimited text is split:
    // items also end at blanks and control characters, unless double-quoted.
    TDON_Value* ByPath(std::string_view Path, char Delimiter) const;

    // On an object: a new pair named Name holding a new empty object (array).
    // Elsewhere raises "You can add object with name here" ("You cant add
    // object here").
    TDON_Object* AddObject(const std::string& Name);
    TDON_Array* AddArray(const std::string& Name);
    // On an object: a new pair with an empty name holding the new container;
    // on an array: the new container appended. Elsewhere raises "Can not add
    // object here" / "Can not add array here".
    TDON_Object* AddObject();
    TDON_Array* AddArray();
    // On an object: a new pair holding a string; elsewhere raises "Not an object".
    TDON_Value* AddPair(const std::string& Name, const std::string& Value);

    // ReadAsString.
    std::string ToString() const;

protected:
    // Whether the node lives in a reader's arena.
    bool InArena() const { return (FWord & ArenaBit) != 0; }
    // Three bits of the node's word in which descendants keep small fields:
    // two below the parent's address and its top bit, which no address of a
    // process's own memory sets.
    static constexpr uintptr_t FirstFlag = 2;
    static constexpr uintptr_t SecondFlag = 4;
    static constexpr uintptr_t ThirdFlag = uintptr_t(1) << 63;
    bool Flag(uintptr_t Bit) const { return (FWord & Bit) != 0; }
    void SetFlag(uintptr_t Bit, bool On) { FWord = On ? FWord | Bit : FWord & ~Bit; }
    // Called before a node that a reader made changes what it holds (a text,
    // its children, its value): its tree is then freed node by node, not
    // with its arena at once.
    void Changed();

private:
    friend class TDON_ReaderAccess;
    friend class TDON_Pair;
    friend class TDON_Array;
    friend class TDON_Object;
    // Each class of the tree answers its own kind.
    virtual TDON_Kind NodeKind() const { return dkValue; }
    void SetParent(TDON_Parent* AParent) { FWord = (FWord & FlagBits) | reinterpret_cast<uintptr_t>(AParent); }

    static constexpr uintptr_t ArenaBit = 1;
    static constexpr uintptr_t FlagBits = ArenaBit | FirstFlag | SecondFlag | ThirdFlag;
    // One word: the parent, whose address is a multiple of 8 as every node's
    // is, in the three bits below whether the node lives in an arena and two
    // flags, and in the top bit the third flag.
    uintptr_t FWord;
};
static_assert(alignof(TDON_Value) >= 8, "the low bits of a node's address hold its flags");

class TDON_ScalarValue : public TDON_Value {
public:
    using TDON_Value::TDON_Value;
    std::string ClassName() const override { return "TDON_ScalarValue"; }
};

// A text value: a quoted string or a bare word. Conversions read the text with
// the process-wide format settings and answer 0 when it does not convert.
class TDON_CustomStringValue : public TDON_ScalarValue {
public:
    TDON_CustomStringValue(TDON_Parent* AParent, std::string_view AText, TkvJsonStringType AStringType);
    // A text with no string type.
    TDON_CustomStringValue(TDON_Parent* AParent, std::string_view AText);
    std::string ClassName() const override { return "TDON_CustomStringValue"; }

    std::string_view Value() const { return FValue.View(); }
    void SetValueText(std::string_view AValue) {
        Changed();
        FValue.Assign(AValue);
    }
    const TkvJsonStringType& StringType() const { return Flag(HasStringType) ? HeldStringType() : NoStringType(); }
    // Whether the string has a type (else it is double-quoted).
    bool HasType() const { return Flag(HasStringType); }
    void SetStringType(TkvJsonStringType AStringType);

    Variant GetValue() const override { return Variant(std::string(Value())); }
    void SetValue(const Variant& Value) override {
        Changed();
        FValue.Assign(Value.AsString());
    }
    std::string GetAsString() const override { return std::string(Value()); }
    void SetAsString(const std::string& Value) override {
        Changed();
        FValue.Assign(Value);
    }
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override;
    double GetAsDouble() const override;
    void SetAsDouble(double Value) override;
    // True for true, 1, on, yes and ok in any letter case.
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;

    ~TDON_CustomStringValue() override;

private:
    TDON_Kind NodeKind() const override { return dkString; }
    static const TkvJsonStringType& NoStringType();
    // The string type of a node that has one (the flag); those are kept
    // aside, by node, since most strings are double-quoted and have none.
    static constexpr uintptr_t HasStringType = FirstFlag;
    const TkvJsonStringType& HeldStringType() const;
    TDON_Text FValue;
};

// A quoted string.
class TDON_String : public TDON_CustomStringValue {
public:
    TDON_String(TDON_Parent* AParent, std::string_view AText, TkvJsonStringType AStringType)
        : TDON_CustomStringValue(AParent, AText, std::move(AStringType)) {}
    TDON_String(TDON_Parent* AParent, std::string_view AText) : TDON_CustomStringValue(AParent, AText) {}
    std::string ClassName() const override { return "TDON_String"; }
};

// A bare word other than true and false; null (any case) is null.
class TDON_Identifier : public TDON_CustomStringValue {
public:
    TDON_Identifier(TDON_Parent* AParent, std::string_view AText, TkvJsonStringType AStringType)
        : TDON_CustomStringValue(AParent, AText, std::move(AStringType)) {}
    TDON_Identifier(TDON_Parent* AParent, std::string_view AText) : TDON_CustomStringValue(AParent, AText) {}
    std::string ClassName() const override { return "TDON_Identifier"; }
    bool GetIsNull() const override;

private:
    TDON_Kind NodeKind() const override { return dkIdentifier; }
};

// A number. Its text forms (AsString, reading a text into it) always use ".".
// A number read from a whole-number text within 64 bits (decimal or hex)
// also keeps that integer exactly, so it is written back digit for digit; one
// read from a decimal text of up to four places (trailing zeros aside) within
// the range of Currency keeps that amount exactly, so AsCurrency answers it
// and it is written back as it stands, past the 15 digits a double holds.
// Value is then the double nearest to it. A text set into the number and a
// currency stored keep their exact value the same way; any other setter
// drops it.
class TDON_Number : public TDON_ScalarValue {
public:
    TDON_Number(TDON_Parent* AParent, double ANumber, bool aIsHex = false)
        : TDON_ScalarValue(AParent), FValue(ANumber) {
        SetFlag(HexFlag, aIsHex);
    }
    std::string ClassName() const override { return "TDON_Number"; }

    double Value() const {
        if (HasExactInteger()) return static_cast<double>(FExact);
        return HasExactAmount() ? AmountValue() : FValue;
    }
    void SetValueNumber(double AValue) { Store(AValue); }
    // Written as 0x and upper-case hex digits.
    bool IsHex() const { return Flag(HexFlag); }
    void SetIsHex(bool AIsHex) { SetFlag(HexFlag, AIsHex); }
    // The exact integer, when the number holds one.
    bool HasExactInteger() const { return Flag(ExactFlag); }
    Int64 ExactInteger() const { return HasExactInteger() ? FExact : 0; }
    // Stores the integer exactly (Value becomes the nearest double).
    void SetExactInteger(Int64 AValue) {
        FExact = AValue;
        SetFlag(AmountFlag, false);
        SetFlag(ExactFlag, true);
    }
    // The exact amount, when the number holds one.
    bool HasExactAmount() const { return Flag(AmountFlag); }
    Currency ExactAmount() const { return Currency::FromRaw(HasExactAmount() ? FExact : 0); }
    void SetExactAmount(Currency AValue) {
        FExact = AValue.Raw();
        SetFlag(ExactFlag, false);
        SetFlag(AmountFlag, true);
    }
    // Stores the number of a decimal text exactly, as a reader keeps it: a
    // whole number within 64 bits, or an amount as above. False, and nothing
    // stored, for any other text.
    bool SetExactText(std::string_view Text);

    Variant GetValue() const override { return Variant(Value()); }
    // A currency is stored exactly, any other value as a double.
    void SetValue(const Variant& Value) override;
    std::string GetAsString() const override;
    // Kept exactly where SetExactText keeps it, else the nearest double (0
    // for a text that is no number).
    void SetAsString(const std::string& Value) override;
    // Truncated toward zero.
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override { Store(Value); }
    // The exact integer when there is one, else the value rounded.
    Int64 GetAsInt64() const override;
    double GetAsDouble() const override { return Value(); }
    void SetAsDouble(double Value) override { Store(Value); }
    bool GetAsBoolean() const override { return Value() != 0; }
    void SetAsBoolean(bool Value) override { Store(Value ? 1 : 0); }
    // The exact amount when there is one, else the value rounded to 0.0001.
    Currency GetAsCurrency() const override;
    // Stored exactly.
    void SetAsCurrency(Currency Value) override { SetExactAmount(Value); }
    TDateTime GetAsDateTime() const override { return TDateTime(Value()); }
    void SetAsDateTime(TDateTime Value) override { Store(Value.Value); }

private:
    TDON_Kind NodeKind() const override { return dkNumber; }
    void Store(double AValue) {
        FValue = AValue;
        SetFlag(ExactFlag, false);
        SetFlag(AmountFlag, false);
    }
    // The double nearest to the exact amount.
    double AmountValue() const;
    static constexpr uintptr_t HexFlag = FirstFlag;
    // The number holds its exact integer, not its double.
    static constexpr uintptr_t ExactFlag = SecondFlag;
    // The number holds its exact amount in ten-thousandths, not its double.
    static constexpr uintptr_t AmountFlag = ThirdFlag;
    union {
        double FValue;
        Int64 FExact;
    };
};

class TDON_Boolean : public TDON_ScalarValue {
public:
    TDON_Boolean(TDON_Parent* AParent, bool AValue) : TDON_ScalarValue(AParent) { SetValueFlag(AValue); }
    std::string ClassName() const override { return "TDON_Boolean"; }

    bool Value() const { return Flag(TrueFlag); }
    void SetValueFlag(bool AValue) { SetFlag(TrueFlag, AValue); }

    Variant GetValue() const override { return Variant(Value()); }
    void SetValue(const Variant& Value) override { SetValueFlag(Value.AsBoolean()); }
    std::string GetAsString() const override { return Value() ? "true" : "false"; }
    // True for the word true in any case or a number other than 0.
    void SetAsString(const std::string& Value) override;
    Integer GetAsInteger() const override { return Value() ? 1 : 0; }
    void SetAsInteger(Integer Value) override { SetValueFlag(Value != 0); }
    double GetAsDouble() const override { return Value() ? 1 : 0; }
    void SetAsDouble(double Value) override { SetValueFlag(Value != 0); }
    bool GetAsBoolean() const override { return Value(); }
    void SetAsBoolean(bool Value) override { SetValueFlag(Value); }
    Currency GetAsCurrency() const override { return Currency(Value() ? 1 : 0); }
    void SetAsCurrency(Currency Value) override { SetValueFlag(Value.Raw() != 0); }
    // Always 0.
    TDateTime GetAsDateTime() const override { return TDateTime(0.0); }
    void SetAsDateTime(TDateTime Value) override { SetValueFlag(Value.Value != 0); }

private:
    TDON_Kind NodeKind() const override { return dkBoolean; }
    // The value: true when set.
    static constexpr uintptr_t TrueFlag = FirstFlag;
};

// A comment: no typed access (the value operations raise "Abstract Error").
class TDON_Comment : public TDON_ScalarValue {
public:
    TDON_Comment(TDON_Parent* AParent, std::string_view AValue);
    std::string ClassName() const override { return "TDON_Comment"; }

    std::string_view Value() const { return FValue.View(); }
    void SetValueText(std::string_view AValue) {
        Changed();
        FValue.Assign(AValue);
    }

private:
    TDON_Kind NodeKind() const override { return dkComment; }
    TDON_Text FValue;
};

// The base of containers and pairs. Their value is their JSON text (as written
// with no options); a value cannot be written into them: every setter raises
// "Value can not be set to:" and the class name.
class TDON_Parent : public TDON_Value {
public:
    using TDON_Value::TDON_Value;
    std::string ClassName() const override { return "TDON_Parent"; }

    Variant GetValue() const override;
    void SetValue(const Variant& Value) override;
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
};

class TDON_Array : public TDON_Parent {
public:
    class TDON_List : public TDON_NodeList<TDON_Value> {
    public:
        std::string ClassName() const { return "TDON_List"; }
    };
    using TArrayEnumerator = TDON_List::TkvObjectListEnumerator;

    explicit TDON_Array(TDON_Parent* AParent);
    ~TDON_Array() override;
    std::string ClassName() const override { return "TDON_Array"; }

    const TDON_List& Items() const { return FItems; }
    TDON_Value* Item(Int64 Index) const { return FItems.Items(Index); }
    Int64 Count() const { return FItems.Count(); }
    // Room for that many items without the list growing again.
    void SetCapacity(Int64 Capacity);
    TArrayEnumerator GetEnumerator() const { return FItems.GetEnumerator(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Appends the node (its parent is not changed) and answers it.
    TDON_Value* Add(std::unique_ptr<TDON_Value> Value);
    // Appends a new string (parent the array) and answers it.
    TDON_String* Add(const std::string& Value);
    TDON_String* Add(const char* Value) { return Add(std::string(Value)); }
    // Appends a value for each element: integers and floats become numbers,
    // Booleans Booleans, texts strings; null, empty, currency, date-time and
    // byte values are skipped.
    void Add(std::initializer_list<Variant> Values);
    void Add(const std::vector<Variant>& Values);

    // The index of the first scalar whose text equals AName ignoring case; -1
    // when none.
    Integer Find(std::string_view AName) const;
    bool IsExists(std::string_view AName) const { return Find(AName) >= 0; }

    // Nothing: items are reached by index.
    TDON_Value* FindItem(std::string_view Name) const override;
    // The item at Index, nothing past the end; a negative index raises.
    TDON_Value* GetItem(Integer Index) const override;

    // Takes Child out of the list unfreed (its parent is not changed) and hands
    // it back; nothing when it was not there.
    std::unique_ptr<TDON_Value> ReleaseValue(const TDON_Value* Child);

private:
    friend class TDON_ReaderAccess;
    TDON_Kind NodeKind() const override { return dkArray; }
    TDON_List FItems;
};

class TDON_Pair : public TDON_Parent {
public:
    TDON_Pair(TDON_Parent* AParent, std::string_view AName = {});
    ~TDON_Pair() override;
    std::string ClassName() const override { return "TDON_Pair"; }

    std::string_view Name() const { return FName.View(); }
    void SetName(std::string_view AName) {
        Changed();
        FName.Assign(AName);
    }
    TDON_Value* Value() const { return FValue.get(); }

    // Stores Value (destroying the old one) and makes the pair its parent;
    // nullptr empties the pair. A node that belongs to another parent raises
    // "Value have parent we can`t move it to another parent" and stays with the
    // caller.
    void SetValueObject(std::unique_ptr<TDON_Value>&& Value);
    template <std::derived_from<TDON_Value> T> void SetValueObject(std::unique_ptr<T>&& Value) {
        CheckNewValue(Value.get()); // before the node leaves the caller
        std::unique_ptr<TDON_Value> value(std::move(Value));
        SetValueObject(std::move(value));
    }
    // Hands the value back detached (its parent cleared, the pair empty);
    // nothing when the pair is empty.
    std::unique_ptr<TDON_Value> ReleaseValue();

    // The value's FindItem; nothing when the pair is empty.
    TDON_Value* FindItem(std::string_view Name) const override;

private:
    friend class TDON_ReaderAccess;
    TDON_Kind NodeKind() const override { return dkPair; }
    // Raises the foreign-parent error for a node that belongs elsewhere.
    void CheckNewValue(const TDON_Value* Value) const;
    TDON_Text FName;
    std::unique_ptr<TDON_Value> FValue;
};

class TDON_Object : public TDON_Parent {
public:
    class TDON_Pairs : public TDON_NodeList<TDON_Pair> {
    public:
        std::string ClassName() const { return "TDON_Pairs"; }
    };
    using TPairsEnumerator = TDON_Pairs::TkvObjectListEnumerator;

    explicit TDON_Object(TDON_Parent* AParent);
    ~TDON_Object() override;
    std::string ClassName() const override { return "TDON_Object"; }

    const TDON_Pairs& Pairs() const { return FPairs; }
    // The pair at index.
    TDON_Pair* Items(Int64 Index) const { return FPairs.Items(Index); }
    Int64 Count() const { return FPairs.Count(); }
    // Room for that many pairs without the list growing again.
    void SetCapacity(Int64 Capacity);
    TPairsEnumerator GetEnumerator() const { return FPairs.GetEnumerator(); }
    auto begin() const { return FPairs.begin(); }
    auto end() const { return FPairs.end(); }

    // A new pair named PairName holding AValue, appended.
    TDON_Pair* CreatePair(const std::string& PairName, std::unique_ptr<TDON_Value> AValue = nullptr);
    // A new empty pair named AName, appended; AObject := the pair.
    void AcquirePair(std::string_view AName, TObject*& AObject);

    // Appends the pair (its parent is not changed) and answers it.
    TDON_Pair* Add(std::unique_ptr<TDON_Pair> Value);
    // A new pair holding a new value; answers the value.
    TDON_String* Add(const std::string& Name, const std::string& Value);
    TDON_String* Add(const std::string& Name, const char* Value) { return Add(Name, std::string(Value)); }
    TDON_Number* Add(const std::string& Name, Integer Value);
    TDON_Number* Add(const std::string& Name, Int64 Value);
    TDON_Boolean* Add(const std::string& Name, bool Value);
    TDON_Value* Add(const std::string& Name, std::unique_ptr<TDON_Value> Value);

    // Writes AValue into the present value of the pair named AName (which keeps
    // its kind; a pair without a value raises "Field is nil"), or, when there is
    // no such pair, appends one holding a new value. A node replaces the old
    // value. Answers the pair.
    TDON_Pair* SetPair(const std::string& AName, const std::string& AValue);
    TDON_Pair* SetPair(const std::string& AName, const char* AValue) { return SetPair(AName, std::string(AValue)); }
    TDON_Pair* SetPair(const std::string& AName, Integer AValue);
    TDON_Pair* SetPair(const std::string& AName, Int64 AValue);
    TDON_Pair* SetPair(const std::string& AName, TDateTime AValue);
    TDON_Pair* SetPair(const std::string& AName, bool AValue);
    TDON_Pair* SetPair(const std::string& AName, std::unique_ptr<TDON_Value> AValue);

    // The first pair whose name equals Name ignoring ASCII case.
    TDON_Pair* FindPair(std::string_view Name) const;
    bool PairExists(std::string_view Name) const { return FindPair(Name) != nullptr; }
    // The pair holding that very node.
    TDON_Pair* FindByValue(const TDON_Value* Value) const;
    // The first pair whose value reads as Value ignoring case.
    TDON_Pair* FindByValue(std::string_view Value) const;
    std::string FindNameByValue(std::string_view Value) const;

    // Takes the pair named Child (holding Child) out of the list and hands it
    // back with its value; nothing when there is none.
    std::unique_ptr<TDON_Pair> ReleaseValue(std::string_view Child);
    std::unique_ptr<TDON_Pair> ReleaseValue(const TDON_Value* Child);

    // The value of FindPair.
    TDON_Value* FindItem(std::string_view Name) const override;
    // The value of the pair at Index; raises outside 0 to Count - 1.
    TDON_Value* GetItem(Integer Index) const override;

private:
    friend class TDON_ReaderAccess;
    TDON_Kind NodeKind() const override { return dkObject; }
    TDON_Pairs FPairs;
};

// --- reading ----------------------------------------------------------------------

namespace kvDON {

// The deepest nesting of arrays, objects and pairs a reader accepts. Deeper
// text is refused with "Nesting is too deep", before it can exhaust the stack
// of the recursive operations on the tree.
inline constexpr size_t MaxNesting = 4000;

// The callback with which the parser builds a tree under a holder pair.
void JsonParseAcquireCallback(TObject*& AObject, TObject* AParentObject, std::string_view Value, TkvJsonType ValueType,
                              const TkvJsonStringType& StringType);

// Parses S into the holder APair.
void JsonParseString(TDON_Pair* APair, std::string_view S, TJSONParseOptions Options);
// A new holder with the parsed root.
std::unique_ptr<TDON_Pair> JsonParseString(std::string_view S, TJSONParseOptions Options);
// The root alone; nothing when the document has none (possible under jsoSafe).
std::unique_ptr<TDON_Value> JsonParseValueString(std::string_view S, TJSONParseOptions Options);
// The root as an object: a root of another class raises EInvalidCast; no root
// gives nothing.
void JsonParseString(std::unique_ptr<TDON_Object>& AObject, std::string_view S, TJSONParseOptions Options);
// The root as an array; any other root (or none) raises "Content is not an array".
void JsonParseString(std::unique_ptr<TDON_Array>& AArray, std::string_view S, TJSONParseOptions Options);
// A new holder; S fed to the parser in pieces of ChunkSize bytes.
std::unique_ptr<TDON_Pair> JsonParseChunks(std::string_view S, TJSONParseOptions Options, size_t ChunkSize);
// A new holder from UTF-8 Content; Error gets the parser's error text (empty
// unless jsoSafe kept one).
std::unique_ptr<TDON_Pair> JsonParsePairString(std::string_view Content, std::string& Error, TJSONParseOptions Options);
std::unique_ptr<TDON_Pair> JsonParsePairString(std::string_view Content, TJSONParseOptions Options);
// The file read whole (a leading UTF-8 byte-order mark skipped).
std::unique_ptr<TDON_Pair> JsonParsePairFile(const std::string& FileName, std::string& Error,
                                             TJSONParseOptions Options);
std::unique_ptr<TDON_Value> JsonParseValueFile(const std::string& FileName, std::string& Error,
                                               TJSONParseOptions Options);
// Reads the stream from its position to its end, block by block, into APair
// (a leading UTF-8 byte-order mark skipped).
void JsonLoadStream(TDON_Pair* APair, TStream& AStream, TJSONParseOptions Options);
std::unique_ptr<TDON_Pair> JsonLoadPairStream(TStream& AStream, TJSONParseOptions Options);
std::unique_ptr<TDON_Value> JsonLoadValueStream(TStream& AStream, TJSONParseOptions Options);
// A missing file raises "File not found " and its name.
void JsonLoadFile(TDON_Pair* APair, const std::string& FileName, TJSONParseOptions Options);
std::unique_ptr<TDON_Pair> JsonLoadFile(const std::string& FileName, TJSONParseOptions Options);

} // namespace kvDON

// --- serializers ------------------------------------------------------------------

enum TSerializerOption : int { sroCompact, sroModern };
using TSerializerOptions = TSet<TSerializerOption, 8>;

class TSerializeGernerator;
class TSerializer;
// Makes a generator on a serializer (the generator class).
using TSerializeGerneratorClass = std::unique_ptr<TSerializeGernerator> (*)(TSerializer* ASerializer);

// Where the text goes and how lines and indentation are made.
class TSerializer : public TObject {
public:
    std::string ClassName() const override { return "TSerializer"; }

    int32_t TabWidth = 2;
    std::string LineTerminator = "\n"; // kept for descendants; the writers end lines with CR LF
    TSerializerOptions Options;

    virtual void Add(std::string_view S) = 0;
    // CR LF (nothing under sroCompact).
    virtual void NewLine();
    virtual void Flush() {}

    // S after Level × TabWidth blanks (none under sroCompact).
    void Add(int32_t Level, std::string_view S);
    // S, then Separator unless LastOne.
    void Add(std::string_view S, bool LastOne, std::string_view Separator);
    // Generates AObject with a generator of that class, then flushes.
    void Serialize(TSerializeGerneratorClass AGerneratorClass, const TDON_Value* AObject);

private:
    std::string_view Indent(int32_t Level);
    std::string FBlanks;
};

// Writes every fragment straight to a stream it does not own: UTF-8, or UTF-16
// little-endian when not IsUTF8.
class TStreamSerializer : public TSerializer {
public:
    TStreamSerializer(TStream* vStream, bool vIsUTF8) : FStream(vStream), FIsUTF8(vIsUTF8) {}
    std::string ClassName() const override { return "TStreamSerializer"; }
    bool IsUTF8() const { return FIsUTF8; }

    using TSerializer::Add;
    void Add(std::string_view S) override;

private:
    TStream* FStream;
    bool FIsUTF8;
};

// Adds the lines to a string list it does not own.
class TStringsSerializer : public TSerializer {
public:
    explicit TStringsSerializer(TStrings* Strings) : FStrings(Strings) {}
    std::string ClassName() const override { return "TStringsSerializer"; }

    using TSerializer::Add;
    void Add(std::string_view S) override { FLine.append(S); }
    void NewLine() override;
    void Flush() override;

private:
    TStrings* FStrings;
    std::string FLine;
};

// Writes the lines to the standard output.
class TConsoleSerializer : public TSerializer {
public:
    std::string ClassName() const override { return "TConsoleSerializer"; }

    using TSerializer::Add;
    void Add(std::string_view S) override { FLine.append(S); }
    void NewLine() override;
    void Flush() override;

private:
    std::string FLine;
};

// Walks a tree and decides what is written.
class TSerializeGernerator : public TObject {
public:
    explicit TSerializeGernerator(TSerializer* ASerializer);
    std::string ClassName() const override { return "TSerializeGernerator"; }

    TSerializer* Serializer;
    virtual void Generate(const TDON_Value* AObject, bool LastOne, int32_t Level) = 0;
};

// Writes JSON text: indented by TabWidth with CR LF line ends, or compact;
// under sroModern names that are bare words go without quotes.
class TJsonSerializeGernerator : public TSerializeGernerator {
public:
    using TSerializeGernerator::TSerializeGernerator;
    std::string ClassName() const override { return "TJsonSerializeGernerator"; }
    static std::unique_ptr<TSerializeGernerator> Create(TSerializer* ASerializer);

    void Generate(const TDON_Value* AObject, bool LastOne, int32_t Level) override;

private:
    std::string FText;              // scratch for one fragment
    std::string* FDirect = nullptr; // the text of an appending serializer
};

// --- writing ----------------------------------------------------------------------

namespace kvDON {

// S between Quote characters, escaped for JSON: \b \t \n \r, the backslash
// and the quote; other control characters as \u00XX; everything else as is.
void AppendQuoted(std::string& Out, std::string_view S, char Quote);
// A number as the writer writes it: the general float form with "." and up to
// 15 digits (1E20, 1.5E-7) when that reads back as the same double, else the
// shortest text that does (0.30000000000000004, 1.7976931348623157E308); or 0x
// and upper-case hex digits.
std::string NumberToText(double Value, bool IsHex);
// The text the writer writes for the node: its exact integer or amount when
// it holds one (unless hex), else NumberToText.
std::string NumberToText(const TDON_Number& Number);
// NumberToText(Number) appended to Out.
void AppendNumber(std::string& Out, const TDON_Number& Number);

// UTF-8 JSON text of the node into the stream (not owned).
void JsonSaveStream(const TDON_Value* AObject, TStream& vStream, TSerializerOptions Options);
// The file is created, or emptied when it exists; no byte-order mark.
void JsonSaveFile(const TDON_Value* AObject, const std::string& FileName, TSerializerOptions Options);
void JsonSaveString(const TDON_Value* AObject, std::string& S, TSerializerOptions Options);
std::string JsonSaveString(const TDON_Value* AObject, TSerializerOptions Options);
// The lines added to Strings.
void JsonSerialize(const TDON_Value* AObject, TStrings& Strings, TSerializerOptions Options);
// The lines written to the standard output.
void JsonConsoleSerialize(const TDON_Value* AObject, TSerializerOptions Options);

} // namespace kvDON

// --- the tidy writer ----------------------------------------------------------------

enum TkvTidyWriterOption : int { woEndLine, woOpenIndent, woCloseIndent };
using TkvTidyWriterOptions = TSet<TkvTidyWriterOption, 8>;

// Writes lines of UTF-8 text into a stream it does not own, indented by two
// blanks a level; opening and closing tags move the level. The mark-up
// operations (OpenTag ... ReadFromFile) write their texts unchanged: callers
// escape what they put in.
class TkvTidyWriter : public TkvObject {
public:
    TkvTidyWriter(std::string_view AName, TStream* AStream) : FStream(AStream) { (void)AName; }
    std::string ClassName() const override { return "TkvTidyWriter"; }

    int32_t Level = 0;
    bool NewLine = false; // the next write starts a line
    bool Compact = false; // no indentation and no line breaks (the level still moves)

    TStream* Stream() const { return FStream; }

    virtual void Write(std::string_view S, TkvTidyWriterOptions Options = {});
    void WriteLn(std::string_view S, TkvTidyWriterOptions Options = {}) {
        Write(S, Options + TkvTidyWriterOptions{woEndLine});
    }
    void WriteLine(std::string_view S, TkvTidyWriterOptions Options = {}) { WriteLn(S, Options); }
    // Each line of S (cut at CR LF, CR and LF) with WriteLn; an empty S writes
    // one empty line, a final line break no empty line after it.
    void WriteLines(std::string_view S, TkvTidyWriterOptions Options = {});
    // The UTF-8 byte-order mark.
    void WriteBOM();
    // Copies Count bytes of AStream (all of it from its start for Count <= 0).
    int64_t WriteStream(TStream& AStream, int64_t Count);

    // Mark-up; a bracketed part goes only when its argument is not empty.
    void OpenTag(std::string_view Tag);                                                               // <Tag>
    void OpenTag(std::string_view TagName, std::string_view TagAttributes, std::string_view TagText); // <N [A]>T
    void OpenTagA(std::string_view TagName, std::string_view Classes, std::string_view TagAttributes,
                  std::string_view TagText); // <N [class="C"] [A]>T
    void OpenInlineTag(std::string_view TagName, std::string_view TagAttributes, std::string_view TagText);
    void CloseTag(std::string_view Tag, std::string_view TrailText = {}); // T</Tag>
    void AddShortTag(std::string_view TagName, std::string_view TagAttributes = {});
    void AddInlineShortTag(std::string_view TagName, std::string_view TagAttributes = {});
    void AddTag(std::string_view TagName, std::string_view TagAttributes);                         // <N [A]></N>
    void AddTag(std::string_view TagName, std::string_view TagAttributes, std::string_view Value); // <N [A]>V</N>
    void AddInlineTag(std::string_view TagName, std::string_view TagAttributes, std::string_view Value);
    void AddComment(std::string_view Comment);
    void AddSpace();
    void AddEmbedScript(std::string_view TagAttributes, std::string_view Text, bool Defer);
    void AddEmbedScript(std::string_view Text, bool Defer);
    void AddEmbedStyle(std::string_view TagAttributes, std::string_view Text);
    void AddLinkScript(std::string_view TagAttributes, std::string_view src, std::string_view Integrity, bool Defer,
                       bool Cross);
    void AddLinkStyle(std::string_view TagAttributes, std::string_view src, std::string_view Integrity, bool Cross,
                      bool Disabled);
    void AddLinkStyle(std::string_view src, std::string_view Integrity, bool Cross);
    // Every line of the UTF-8 file, without its line break, with WriteLn.
    void ReadFromFile(const std::string& FileName);

private:
    TStream* FStream;
    std::string FLine;
};
