// Managed parameters: the typed accessors, the bag, its JSON and line forms,
// and the array of bags.

#include "framework/params/pmpClasses.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>

namespace {

// The number format of stored values: fixed, so that a text is read back the
// way it was written whatever the process's locale settings say.
const TFormatSettings& NumberFormat() {
    return rtl::InvariantFormatSettings();
}

constexpr std::string_view DataTypePrefix = "_DataType_.";

// Folds ASCII letters only, independent of the locale; the bytes of other UTF-8 characters pass
// unchanged.
char FoldCase(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C;
}

// Names match when they differ only in ASCII case: Total equals TOTAL. The plain comparison comes
// first, so equal bytes are never folded.
bool SameName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i] != B[i] && FoldCase(A[i]) != FoldCase(B[i])) return false;
    return true;
}

bool StartsWithName(std::string_view Text, std::string_view Prefix) {
    return Text.size() >= Prefix.size() && SameName(Text.substr(0, Prefix.size()), Prefix);
}

// Cuts negative amounts to zero: -3 gives 0 and 5 stays 5. ClampNegative is its mirror image.
Currency ClampPositive(Currency Value) {
    return Value < Currency() ? Currency() : Value;
}

Currency ClampNegative(Currency Value) {
    return Value > Currency() ? Currency() : Value;
}

} // namespace

// --- PDataString -----------------------------------------------------------------------------

DataString& PDataString::Target() const {
    // The setters end up here, so writing through a view without a string raises, while the
    // readers test FValue themselves and answer a default.
    if (FValue == nullptr) throw EInvalidOperation("Data string is nil");
    return *FValue;
}

void PDataString::SetAsString(std::string_view Value) const {
    Target().assign(Value);
}

// Text that does not convert, such as an empty one, reads as 0, so a caller cannot tell it from a
// stored 0.
Integer PDataString::AsInteger() const {
    Integer value = 0;
    return FValue && rtl::TryStrToInt(*FValue, value) ? value : 0;
}

void PDataString::SetAsInteger(Integer Value) const {
    Target() = rtl::IntToStr(Value);
}

Int64 PDataString::AsInt64() const {
    Int64 value = 0;
    return FValue && rtl::TryStrToInt64(*FValue, value) ? value : 0;
}

void PDataString::SetAsInt64(Int64 Value) const {
    Target() = rtl::IntToStr(Value);
}

double PDataString::AsDouble() const {
    double value = 0;
    // NaN and infinities are turned into 0 as well, which keeps them out of the JSON numbers made
    // from this value.
    if (!FValue || !rtl::TryStrToFloat(*FValue, value, NumberFormat()) || !std::isfinite(value)) return 0;
    return value;
}

void PDataString::SetAsDouble(double Value) const {
    Target() = rtl::FloatToStr(Value, NumberFormat());
}

Currency PDataString::AsCurrency() const {
    Currency value;
    return FValue && rtl::TryStrToCurr(*FValue, value, NumberFormat()) ? value : Currency();
}

void PDataString::SetAsCurrency(Currency Value) const {
    Target() = rtl::CurrToStr(Value, NumberFormat());
}

bool PDataString::AsBoolean() const {
    return FValue && pmu::AsBoolean(*FValue, false);
}

void PDataString::SetAsBoolean(bool Value) const {
    Target() = Value ? "True" : "False";
}

// The form of the text picks the reading. Text that is no number is taken as an ISO date with '-'
// separators, an integer as Unix seconds and any other number as a day number. So 45000 is 12:30
// on 1 January 1970, while 45000.5 is noon on 15 March 2023.
TDateTime PDataString::AsDateTime() const {
    if (!FValue || FValue->empty()) return 0;
    const std::string& text = *FValue;
    if (!pmu::StrIsNumber(text)) return kvUtils::ISOStrToDate(text, '-');
    if (pmu::StrIsInteger(text)) return rtl::UnixToDateTime(AsInt64(), true);
    return AsDouble();
}

// The zero date is stored as empty text and not as "0", because AsDateTime would read "0" as 1
// January 1970. Other dates become whole Unix seconds, so fractions of a second are lost.
void PDataString::SetAsDateTime(TDateTime Value) const {
    Target() = Value.Value == 0 ? std::string() : rtl::IntToStr(rtl::DateTimeToUnix(Value, true));
}

TDateTime PDataString::AsTime() const {
    return rtl::TimeOf(AsDateTime());
}

// The text holds the address as a decimal number. It carries no ownership, and the pointer means
// something only in this process and while the object lives.
TObject* PDataString::AsObject() const {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(AsInt64()));
}

void PDataString::SetAsObject(const TObject* Value) const {
    SetAsInt64(static_cast<Int64>(reinterpret_cast<intptr_t>(Value)));
}

// Zero and unreadable text both give an empty TValue, so a key of 0 counts as no key.
TValue PDataString::AsForeign() const {
    const Int64 value = AsInt64();
    return value == 0 ? TValue() : TValue::From(value);
}

void PDataString::SetAsForeign(const TValue& Value) const {
    const Int64 value = Value.IsEmpty() ? 0 : Value.AsInt64();
    Target() = value == 0 ? std::string() : rtl::IntToStr(value);
}

Currency PDataString::AsDebit() const {
    return ClampPositive(AsCurrency());
}

void PDataString::SetAsDebit(Currency Value) const {
    SetAsCurrency(ClampPositive(Value));
}

Currency PDataString::AsCredit() const {
    return -ClampNegative(AsCurrency());
}

void PDataString::SetAsCredit(Currency Value) const {
    SetAsCurrency(-ClampNegative(Value));
}

Currency PDataString::AsPositive() const {
    return ClampPositive(AsCurrency());
}

void PDataString::SetAsPositive(Currency Value) const {
    SetAsCurrency(ClampPositive(Value));
}

Currency PDataString::AsNegative() const {
    return ClampNegative(AsCurrency());
}

void PDataString::SetAsNegative(Currency Value) const {
    SetAsCurrency(ClampNegative(Value));
}

TBalance PDataString::AsBalance() const {
    return FValue ? TBalance::FromString(*FValue) : TBalance();
}

void PDataString::SetAsBalance(const TBalance& Value) const {
    Target() = Value.ToString();
}

// Amounts and plain floats are written with NumberFormat, so that AsCurrency and AsDouble read
// them back. Float kinds with another subtype leave the switch and take the general conversion
// below.
void PDataString::LoadValue(const TValue& Value) const {
    if (Value.Kind() == tkFloat) {
        switch (pmpUtils::SubType(Value.TypeInfo())) {
        case stkCurrency:
            SetAsCurrency(Value.AsCurrency());
            return;
        case stkNone:
            SetAsDouble(Value.AsExtended());
            return;
        default:
            break;
        }
    }
    Target() = pmu::ValueToString(Value, false);
}

// Value is both input and output: its current type decides how the text is read. The type is
// fetched first because the assignments replace Value.
void PDataString::UpdateValue(TValue& Value) const {
    const TTypeInfo* type = Value.TypeInfo();
    switch (Value.Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
        Value = TValue::FromOrdinal(type, AsInteger());
        return;
    case tkInt64:
        Value = TValue::FromOrdinal(type, AsInt64());
        return;
    case tkEnumeration:
        // Booleans arrive under the enumeration kind, so they have to be picked out before the
        // text is read as an ordinal.
        if (pmpUtils::IsBoolean(type))
            Value = TValue::From(AsBoolean());
        else
            Value = TValue::From(rtl::GetEnumName(type, AsInteger()));
        return;
    case tkFloat:
        // Dates and amounts share the float kind; the date test comes first so that their text
        // goes through the rules of AsDateTime.
        if (pmpUtils::IsDatetime(type))
            Value = TValue::FromFloat(type, AsDateTime());
        else if (pmpUtils::SubType(type) == stkCurrency)
            Value = TValue::From(AsCurrency());
        else
            Value = TValue::FromFloat(type, AsDouble());
        return;
    // Any other kind, an empty Value included, comes back holding the text itself.
    default:
        Value = TValue::From(AsString());
        return;
    }
}

// --- TManagedParams -----------------------------------------------------------------------

TManagedParams::TManagedParams(const TDON_Object& Json) {
    FParams.reserve(static_cast<size_t>(Json.Count()));
    for (const TDON_Pair* pair : Json)
        FParams.emplace_back(std::string(pair->Name()), pmpClasses::JsonValueText(pair->Value()));
}

TManagedParams TManagedParams::FromValue(const std::string& Name, const TValue& Value) {
    TManagedParams params;
    params.AppendPair(Name, pmu::AsString(Value));
    return params;
}

// Names without a value at their index get empty text, and values past the last name are ignored.
// LoadValue does the conversion, so amounts and plain floats are stored in the fixed number
// format.
TManagedParams::TManagedParams(const std::vector<std::string>& Names, const std::vector<TValue>& Values) {
    for (size_t i = 0; i < Names.size(); ++i) {
        const PDataString value = GetData(Names[i]);
        if (i < Values.size())
            value.LoadValue(Values[i]);
        else
            value.SetAsString("");
    }
}

TManagedParams::TManagedParams(const std::vector<std::string>& Names, const std::vector<std::string>& Values) {
    for (size_t i = 0; i < Names.size(); ++i)
        GetData(Names[i]).SetAsString(i < Values.size() ? Values[i] : std::string());
}

// A linear search where the first match wins; ASCII case is ignored.
Integer TManagedParams::IndexOf(std::string_view Name) const {
    for (size_t i = 0; i < FParams.size(); ++i)
        if (SameName(FParams[i].Key, Name)) return static_cast<Integer>(i);
    return -1;
}

PDataString TManagedParams::Find(std::string_view Name) {
    const Integer index = IndexOf(Name);
    return index < 0 ? PDataString() : FParams[static_cast<size_t>(index)].Data();
}

bool TManagedParams::Find(std::string_view Name, PDataString& Value) {
    // Value is overwritten even when nothing is found; it is then an empty view, not the one the
    // caller passed in.
    Value = Find(Name);
    return static_cast<bool>(Value);
}

// A new pair goes to the end with empty text. Growing the vector may move its elements, so
// pointers from an earlier GetPairs must not be used after a name was added.
PDataString TManagedParams::Force(std::string_view Name) {
    if (const PDataString found = Find(Name)) return found;
    FParams.emplace_back(std::string(Name), DataString());
    return FParams.back().Data();
}

PDataString TManagedParams::GetItems(Int64 Index) {
    TManagedParam* pair = GetPairs(Index);
    return pair ? pair->Data() : PDataString();
}

TManagedParam* TManagedParams::GetPairs(Int64 Index) {
    // The range is checked on the signed index, before the cast would turn a negative one into a
    // huge position.
    if (Index < 0 || Index >= Count()) return nullptr;
    return &FParams[static_cast<size_t>(Index)];
}

// Type pairs written by UpdateType are visited like the others. Proc must not add or remove pairs,
// as that would invalidate the running iteration.
void TManagedParams::ForEach(const TManagedParamProc& Proc) {
    for (TManagedParam& pair : FParams)
        Proc(pair.Key, pair.Data());
}

// Empty values add no blank: the values A, empty and C give "A C".
std::string TManagedParams::Concat(const std::vector<std::string>& Names) {
    std::string text;
    for (const std::string& name : Names) {
        const std::string value = GetData(name).AsString();
        if (value.empty()) continue;
        if (!text.empty()) text += ' ';
        text += value;
    }
    return text;
}

// The type is kept in the bag itself, as a pair named with the prefix and holding the type's
// number: Sum gets "_DataType_.Sum". WalkTypedMembers reads these pairs and does not pass them on
// as members.
void TManagedParams::UpdateType(std::string_view Name, TkvDataType Type) {
    std::string key(DataTypePrefix);
    key += Name;
    GetData(key).SetAsInteger(static_cast<Integer>(Type));
}

void TManagedParams::UpdateType(const std::vector<std::string>& Names, TkvDataType Type) {
    for (const std::string& name : Names)
        UpdateType(name, Type);
}

void TManagedParams::UpdateType(const std::vector<std::string>& Names, const std::vector<TkvDataType>& Types) {
    // The shorter list ends the loop; names without a type keep what they had.
    for (size_t i = 0; i < Names.size() && i < Types.size(); ++i)
        UpdateType(Names[i], Types[i]);
}

namespace {

enum class TMemberKind { String, Number, Boolean };

// Walks the typed JSON form of the pairs: Visit(name, kind, text) per member,
// where text is a string's characters, a number's exact JSON text, or
// "true"/"false".
template <typename Visit> void WalkTypedMembers(const std::vector<TManagedParam>& Pairs, Visit&& Visitor) {
    // Reads a value by the rules of the typed accessors, without a bag.
    const auto data = [](const TManagedParam& Pair) { return PDataString(const_cast<DataString*>(&Pair.Value)); };
    // The type pairs, gathered once: most bags have few or none.
    std::vector<const TManagedParam*> types;
    for (const TManagedParam& pair : Pairs)
        if (StartsWithName(pair.Key, DataTypePrefix)) types.push_back(&pair);
    for (const TManagedParam& pair : Pairs) {
        if (StartsWithName(pair.Key, DataTypePrefix)) continue;
        const TManagedParam* typePair = nullptr;
        // The first type pair for a name wins, matching the way IndexOf treats repeated names.
        for (const TManagedParam* candidate : types) {
            const std::string_view name = std::string_view(candidate->Key).substr(DataTypePrefix.size());
            if (SameName(name, pair.Key)) {
                typePair = candidate;
                break;
            }
        }
        const PDataString value = data(pair);
        if (typePair == nullptr) {
            // Without a type the value stays a string even when it looks like a number: 12 is
            // written as "12" in quotes.
            if (!pair.Value.empty()) Visitor(pair.Key, TMemberKind::String, pair.Value);
            continue;
        }
        switch (data(*typePair).AsInteger()) {
        // The one type that is always written: empty text gives false. The number and date cases
        // below leave out a value that is zero or cannot be read.
        case dtBoolean:
            Visitor(pair.Key, TMemberKind::Boolean, value.AsBoolean() ? "true" : "false");
            break;
        case dtInteger:
            if (const Integer number = value.AsInteger(); number != 0)
                Visitor(pair.Key, TMemberKind::Number, rtl::IntToStr(number));
            break;
        case dtCurrency:
            if (const Currency amount = value.AsCurrency(); amount != Currency())
                Visitor(pair.Key, TMemberKind::Number, rtl::CurrToStr(amount, NumberFormat()));
            break;
        case dtFloat:
            if (const double number = value.AsDouble(); number != 0)
                Visitor(pair.Key, TMemberKind::Number, rtl::FloatToStr(number, NumberFormat()));
            break;
        // Dates go out as Unix seconds whatever form they are stored in: the day number 45000.5
        // becomes 1678881600, and a stored integer is taken as seconds already.
        case dtDate:
        case dtDateTime:
            if (const TDateTime date = value.AsDateTime(); date.Value != 0)
                Visitor(pair.Key, TMemberKind::Number, rtl::IntToStr(rtl::DateTimeToUnix(date, true)));
            break;
        case dtBig:
            if (const Int64 number = value.AsInt64(); number != 0)
                Visitor(pair.Key, TMemberKind::Number, rtl::IntToStr(number));
            break;
        default:
            if (!pair.Value.empty()) Visitor(pair.Key, TMemberKind::String, pair.Value);
            break;
        }
    }
}

} // namespace

// Builds nodes from the same walk that AppendJson turns into text, so both forms hold the same
// members with the same types.
std::unique_ptr<TDON_Object> TManagedParams::AsJsonObject() const {
    auto object = rtl::New<TDON_Object>(nullptr);
    WalkTypedMembers(FParams, [&](const std::string& Name, TMemberKind Kind, const std::string& Text) {
        switch (Kind) {
        case TMemberKind::String:
            TJSONObjectHelper::AddData(object.get(), Name, std::string_view(Text));
            break;
        case TMemberKind::Boolean:
            // The comparison gives a bool and so selects the overload that always adds the member,
            // false included.
            TJSONObjectHelper::AddData(object.get(), Name, Text == "true");
            break;
        case TMemberKind::Number:
            // The exact text: amounts and 64-bit integers do not pass a double.
            object->CreatePair(Name, rtl::New<TJSONNumber>(nullptr, Text));
            break;
        }
    });
    return object;
}

// Writes the text straight to the end of Out without building nodes, which lets
// TManagedParamsArray::AsJson chain many bags in one string. A bag with Name=Ann and Qty=3, Qty
// typed dtInteger, gives {"Name":"Ann","Qty":3}.
void TManagedParams::AppendJson(std::string& Out) const {
    Out += '{';
    // Tracks written members, not pairs: the walk skips some pairs, and a comma set by pair index
    // would then be misplaced.
    bool first = true;
    WalkTypedMembers(FParams, [&](const std::string& Name, TMemberKind Kind, const std::string& Text) {
        if (!first) Out += ',';
        first = false;
        kvDON::AppendQuoted(Out, Name, '"');
        Out += ':';
        if (Kind == TMemberKind::String)
            kvDON::AppendQuoted(Out, Text, '"');
        else
            Out += Text;
    });
    Out += '}';
}

// A bag without pairs gives empty text; one whose pairs are all left out by the walk gives "{}".
std::string TManagedParams::GetAsJson() const {
    std::string text;
    if (!FParams.empty()) AppendJson(text);
    return text;
}

// Text that is no JSON object leaves the bag empty. Types do not come back: numbers and booleans
// return as plain text, and UpdateType has to be called again before they are written as such.
void TManagedParams::SetAsJson(std::string_view Text) {
    FParams.clear();
    if (const auto object = TJSONObjectHelper::ParseJSONObject(Text, false, false)) *this = TManagedParams(*object);
}

// Replaces the bag with the name=value lines of Text. Text must not point into this bag's own
// values, which are gone before it is read.
void TManagedParams::LoadStrings(std::string_view Text) {
    FParams.clear();
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = Text.size();
        const std::string_view line = Text.substr(start, end - start);
        const size_t equals = line.find('=');
        // The first '=' splits the line, so a=b=c stores b=c under a. Lines without '=', without a
        // name or without a value are skipped; blanks around '=' are kept as part of the name and
        // the value.
        if (equals != std::string_view::npos && equals > 0 && equals + 1 < line.size())
            GetData(line.substr(0, equals)).SetAsString(line.substr(equals + 1));
        if (end == Text.size()) break;
        // CR LF counts as one line break, a lone CR or LF as one too.
        start = end + (Text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// An empty bag writes no bytes at all, not "{}", since GetAsJson answers empty text for it.
void TManagedParams::SaveToFile(std::string_view FileName) const {
    const std::string text = GetAsJson();
    kvUtils::SaveFileBytes(text.data(), text.size(), FileName);
}

// Unlike the constructor that takes the same lists, this converts with pmu::AsString and not with
// LoadValue. Keys past the values get empty text.
TManagedParams MakeParamsEx(const std::vector<std::string>& Keys, const std::vector<TValue>& Values) {
    TManagedParams params;
    for (size_t i = 0; i < Keys.size(); ++i)
        params.GetData(Keys[i]).SetAsString(i < Values.size() ? pmu::AsString(Values[i]) : std::string());
    return params;
}

// --- TManagedParamsArray ------------------------------------------------------------------

TManagedParamsArray TManagedParamsArray::FromJson(std::string_view Text) {
    TManagedParamsArray rows;
    const auto array = TJSONObjectHelper::ParseJSONArray(Text, false, false);
    if (!array) return rows;
    rows.reserve(static_cast<size_t>(array->Count()));
    for (const TDON_Value* item : *array)
        if (item->DONKind() == TDON_Value::dkObject) rows.emplace_back(*static_cast<const TDON_Object*>(item));
    return rows;
}

// The pointer leads into the array's own storage; a later Add may move the bags and leave it
// dangling.
PManagedParams TManagedParamsArray::Add() {
    emplace_back();
    return &back();
}

PManagedParams TManagedParamsArray::First() {
    return empty() ? nullptr : &front();
}

PManagedParams TManagedParamsArray::Last() {
    return empty() ? nullptr : &back();
}

PManagedParams TManagedParamsArray::Items(Int64 Index) {
    if (Index < 0 || Index >= Count()) return nullptr;
    return &(*this)[static_cast<size_t>(Index)];
}

// An index out of range gives an empty view, which reads as the default of each type and raises
// when written to.
PDataString TManagedParamsArray::Data(Int64 Index, std::string_view Name) {
    PManagedParams bag = Items(Index);
    return bag ? bag->GetData(Name) : PDataString();
}

// The first match wins. A missing or unreadable id reads as 0, so a search for 0 finds the first
// such bag.
PManagedParams TManagedParamsArray::Find(std::string_view IdName, Int64 Id) {
    for (TManagedParams& bag : *this)
        if (bag.GetData(IdName).AsInt64() == Id) return &bag;
    return nullptr;
}

PManagedParams TManagedParamsArray::Find(std::string_view UidName, std::string_view Uid) {
    for (TManagedParams& bag : *this)
        if (rtl::SameText(bag.GetData(UidName).AsString(), Uid)) return &bag;
    return nullptr;
}

// Both numbers must match within the same bag.
PManagedParams TManagedParamsArray::Find(std::string_view IdName, std::string_view NumberName, Int64 Id, Int64 Number) {
    for (TManagedParams& bag : *this)
        if (bag.GetData(IdName).AsInt64() == Id && bag.GetData(NumberName).AsInt64() == Number) return &bag;
    return nullptr;
}

// Absolute applies to the total, not to each bag: debit 10 in one bag and credit 25 in another
// give -15, or 15 with Absolute.
Currency TManagedParamsArray::Balance(std::string_view DebitName, std::string_view CreditName, bool Absolute) {
    Currency sum;
    for (TManagedParams& bag : *this)
        sum += bag.GetData(DebitName).AsCurrency() - bag.GetData(CreditName).AsCurrency();
    return Absolute ? sum.Abs() : sum;
}

void TManagedParamsArray::ForEach(const TManagedParamsProc& Proc) const {
    for (const TManagedParams& bag : *this)
        Proc(bag);
}

// Each bag gives one element, an empty object if it has nothing to write, so positions match the
// bags.
std::unique_ptr<TDON_Array> TManagedParamsArray::AsJsonArray() const {
    auto array = rtl::New<TDON_Array>(nullptr);
    for (const TManagedParams& bag : *this)
        array->Add(bag.AsJsonObject());
    return array;
}

// The values point into this array, so the dictionary is usable only while the array lives and
// does not grow. With repeated ids the last bag wins, and ids that cannot be read share the key 0.
std::unique_ptr<TDictionaryEx<Integer, PManagedParams>> TManagedParamsArray::BuildIDDic(std::string_view IdName) {
    auto dictionary = std::make_unique<TDictionaryEx<Integer, PManagedParams>>(Count());
    for (TManagedParams& bag : *this)
        dictionary->AddOrSetValue(bag.GetData(IdName).AsInteger(), &bag);
    return dictionary;
}

std::string TManagedParamsArray::AsJson() const {
    // No bags give empty text rather than "[]", unlike AsJsonArray, which answers an empty array.
    if (empty()) return {};
    std::string text = "[";
    for (size_t i = 0; i < size(); ++i) {
        if (i > 0) text += ',';
        (*this)[i].AppendJson(text);
    }
    return text + "]";
}
