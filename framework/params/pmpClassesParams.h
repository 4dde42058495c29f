#pragma once

// Managed parameters: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClassesBalance.h"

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
