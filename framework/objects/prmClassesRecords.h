#pragma once

// Small records and helpers: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"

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
