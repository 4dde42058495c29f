// The JSON helpers: numbers that keep their text, strict parsing, paths and
// typed reads, writers, member adders and the error envelope.

#include "framework/params/pmpClasses.h"

#include "base/commons/kvJSON.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <charconv>
#include <cmath>

// --- numbers that keep their text ---------------------------------------------------------

namespace {

double NumberOfText(std::string_view Text) {
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (error == std::errc::result_out_of_range) return Text.starts_with('-') ? -HUGE_VAL : HUGE_VAL;
    return error == std::errc() && end == Text.data() + Text.size() ? value : 0;
}

// The text of a double as JSON can carry it; empty for NaN and infinities.
std::string DoubleText(double Value) {
    if (!std::isfinite(Value)) return {};
    return kvDON::NumberToText(Value, false);
}

} // namespace

// --- writers shared by the text, stream and byte forms

namespace {

const TJSONValue* Unwrap(const TJSONValue* Value) {
    while (Value != nullptr && Value->DONKind() == TDON_Value::dkPair)
        Value = static_cast<const TDON_Pair*>(Value)->Value();
    return Value;
}

// The text of a scalar as compact JSON writes it.
void AppendScalar(std::string& Out, const TJSONValue* Value) {
    switch (Value ? Value->DONKind() : TDON_Value::dkValue) {
    case TDON_Value::dkString:
        kvDON::AppendQuoted(Out, static_cast<const TDON_CustomStringValue*>(Value)->Value(), '"');
        return;
    case TDON_Value::dkIdentifier:
        // Only null is a word of JSON; other words of looser documents go as strings.
        if (Value->GetIsNull())
            Out += "null";
        else
            kvDON::AppendQuoted(Out, static_cast<const TDON_CustomStringValue*>(Value)->Value(), '"');
        return;
    case TDON_Value::dkNumber: {
        if (const auto* number = dynamic_cast<const TJSONNumber*>(Value)) {
            Out += number->Text();
            return;
        }
        // Exact integers and amounts as they stand (JSON has no hex form);
        // doubles in the general form, null for those JSON cannot carry.
        const auto* number = static_cast<const TDON_Number*>(Value);
        if (number->HasExactInteger()) {
            Out += std::to_string(number->ExactInteger());
        } else if (number->HasExactAmount()) {
            Out += rtl::CurrToStr(number->ExactAmount());
        } else {
            const std::string text = DoubleText(number->Value());
            Out += text.empty() ? "null" : text;
        }
        return;
    }
    case TDON_Value::dkBoolean:
        Out += static_cast<const TDON_Boolean*>(Value)->Value() ? "true" : "false";
        return;
    default:
        Out += "null";
        return;
    }
}

bool IsComment(const TJSONValue* Value) {
    return Value != nullptr && Value->DONKind() == TDON_Value::dkComment;
}

void AppendNewLine(std::string& Out, int Indentation, int Level) {
    if (Indentation <= 0) return;
    Out += '\n';
    Out.append(static_cast<size_t>(Indentation * Level), ' ');
}

void AppendJson(std::string& Out, const TJSONValue* Value, int Indentation, int Level) {
    Value = Unwrap(Value);
    if (Value != nullptr && Value->DONKind() == TDON_Value::dkObject) {
        const auto* object = static_cast<const TDON_Object*>(Value);
        Out += '{';
        bool first = true;
        for (const TDON_Pair* pair : *object) {
            if (IsComment(pair->Value())) continue;
            if (!first) Out += ',';
            first = false;
            AppendNewLine(Out, Indentation, Level + 1);
            kvDON::AppendQuoted(Out, pair->Name(), '"');
            Out += Indentation > 0 ? ": " : ":";
            AppendJson(Out, pair->Value(), Indentation, Level + 1);
        }
        if (!first) AppendNewLine(Out, Indentation, Level);
        Out += '}';
    } else if (Value != nullptr && Value->DONKind() == TDON_Value::dkArray) {
        const auto* array = static_cast<const TDON_Array*>(Value);
        Out += '[';
        bool first = true;
        for (const TDON_Value* item : *array) {
            if (IsComment(item)) continue;
            if (!first) Out += ',';
            first = false;
            AppendNewLine(Out, Indentation, Level + 1);
            AppendJson(Out, item, Indentation, Level + 1);
        }
        if (!first) AppendNewLine(Out, Indentation, Level);
        Out += ']';
    } else {
        AppendScalar(Out, Value);
    }
}

} // namespace

// --- strict parsing: the tree builder of kvDON, refusing what JSON does not allow

namespace {

// Builds the tree as kvDON does, but refuses what is not JSON (bare words
// other than true, false and null; hex and other number forms) and makes
// numbers that keep their text.
void AcquireStrict(TObject*& AObject, TObject* AParentObject, std::string_view Value, TkvJsonType ValueType,
                   const TkvJsonStringType& StringType) {
    if (ValueType == aqIdentifier && Value != "true" && Value != "false" && Value != "null")
        throw EConvertError("Unexpected word " + std::string(Value));
    if (ValueType != aqNumber) {
        kvDON::JsonParseAcquireCallback(AObject, AParentObject, Value, ValueType, StringType);
        return;
    }
    if (!pmpClasses::IsJsonNumberText(Value)) throw EConvertError("Invalid number " + std::string(Value));
    AObject = nullptr;
    auto* parent = dynamic_cast<TDON_Value*>(AParentObject);
    if (parent != nullptr && parent->DONKind() == TDON_Value::dkArray) {
        auto* array = static_cast<TDON_Array*>(parent);
        AObject = array->Add(rtl::New<TJSONNumber>(array, std::string(Value)));
    } else if (parent != nullptr && parent->DONKind() == TDON_Value::dkPair &&
               static_cast<TDON_Pair*>(parent)->Value() == nullptr) {
        auto number = rtl::New<TJSONNumber>(nullptr, std::string(Value));
        AObject = number.get();
        static_cast<TDON_Pair*>(parent)->SetValueObject(std::move(number));
    } else {
        // Let the tree's builder raise its own error for a misplaced value.
        kvDON::JsonParseAcquireCallback(AObject, AParentObject, Value, ValueType, StringType);
    }
}

std::unique_ptr<TJSONValue> ParseUtf8(std::string_view Text, bool RaiseExc) {
    auto holder = rtl::New<TDON_Pair>(nullptr);
    TkvJSONParser parser;
    parser.Init(holder.get(), AcquireStrict, RaiseExc ? TJSONParseOptions{} : TJSONParseOptions{jsoSafe});
    parser.MaxDepth = kvDON::MaxNesting;
    parser.CheckNumberRange = false; // numbers keep their text, 1e400 too
    parser.Parse(Text.data() ? Text.data() : "", Text.size(), 0);
    parser.Finish();
    if (!parser.ErrorMessage.empty()) return nullptr;
    return holder->ReleaseValue();
}

} // namespace

TJSONNumber::TJSONNumber(TDON_Parent* AParent, std::string AText) : TDON_Number(AParent, 0) {
    if (!pmpClasses::IsJsonNumberText(AText)) rtl::RaiseNotValid(AText, "JSON number");
    if (!SetExactText(AText)) SetValueNumber(NumberOfText(AText));
    FText = std::move(AText);
}

void TJSONNumber::SetAsString(const std::string& Value) {
    if (pmpClasses::IsJsonNumberText(Value)) {
        if (!SetExactText(Value)) SetValueNumber(NumberOfText(Value));
        FText = Value;
    } else {
        SetAsInt64(0);
    }
}

Int64 TJSONNumber::GetAsInt64() const {
    Int64 whole = 0;
    const auto [end, error] = std::from_chars(FText.data(), FText.data() + FText.size(), whole);
    if (error == std::errc() && end == FText.data() + FText.size()) return whole;
    const double truncated = std::trunc(Value());
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9.2233720368547758e18)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<Int64>(truncated);
}

void TJSONNumber::SetValue(const Variant& Value) {
    const auto& held = Value.Value();
    if (const auto* whole = std::get_if<int32_t>(&held))
        SetAsInt64(*whole);
    else if (const auto* wide = std::get_if<int64_t>(&held))
        SetAsInt64(*wide);
    else if (const auto* amount = std::get_if<Currency>(&held))
        SetAsCurrency(*amount);
    else
        SetAsDouble(Value.AsDouble());
}

void TJSONNumber::SetAsInt64(Int64 Value) {
    SetExactInteger(Value);
    FText = rtl::IntToStr(Value);
}

void TJSONNumber::SetAsDouble(double Value) {
    const std::string text = DoubleText(Value);
    if (text.empty()) throw EInvalidOp("Invalid floating point operation");
    SetValueNumber(Value);
    FText = text;
}

void TJSONNumber::SetAsCurrency(Currency Value) {
    TDON_Number::SetAsCurrency(Value);
    FText = rtl::CurrToStr(Value, rtl::InvariantFormatSettings());
}

namespace pmpClasses {

bool IsJsonNumberText(std::string_view Text) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < Text.size() && Text[i] == '-') ++i;
    if (i < Text.size() && Text[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        return false;
    }
    if (i < Text.size() && Text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
        ++i;
        if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == Text.size();
}

std::unique_ptr<TJSONNumber> NewJsonNumber(Int64 Value) {
    return rtl::New<TJSONNumber>(nullptr, rtl::IntToStr(Value));
}

std::unique_ptr<TJSONNumber> NewJsonNumber(UInt64 Value) {
    return rtl::New<TJSONNumber>(nullptr, rtl::UIntToStr(Value));
}

std::unique_ptr<TJSONNumber> NewJsonNumber(Currency Value) {
    return rtl::New<TJSONNumber>(nullptr, rtl::CurrToStr(Value, rtl::InvariantFormatSettings()));
}

std::unique_ptr<TJSONNumber> NewJsonNumber(double Value) {
    std::string text = DoubleText(Value);
    if (text.empty()) return nullptr;
    return rtl::New<TJSONNumber>(nullptr, std::move(text));
}

std::unique_ptr<TJSONValue> NewJsonNull() {
    return rtl::New<TDON_Identifier>(nullptr, "null");
}

bool JsonIsNull(const TJSONValue* Value) {
    return Value != nullptr && Value->DONKind() == TDON_Value::dkIdentifier && Value->GetIsNull();
}

// --- strict parsing ------------------------------------------------------------------------

std::unique_ptr<TJSONValue> ParseJSONValue(const Byte* Data, Int64 Size, TJSONObjectParseOptions Options) {
    if (Data == nullptr || Size <= 0) return nullptr;
    const bool raise = Options.Contains(jpoRaiseExc);
    if (Options.Contains(jpoIsUTF8))
        return ParseUtf8(std::string_view(reinterpret_cast<const char*>(Data), Size), raise);
    return ParseUtf8(kvUtils::StringOf(Data, Size, kvUtils::SystemAnsiCodePage), raise);
}

std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view Utf8Text, bool RaiseExc) {
    if (Utf8Text.empty()) return nullptr;
    return ParseUtf8(Utf8Text, RaiseExc);
}

// --- writing ---------------------------------------------------------------------------------

std::string JsonText(const TJSONValue* Value) {
    std::string text;
    AppendJson(text, Value, 0, 0);
    return text;
}

std::string JsonFormatted(const TJSONValue* Value, int Indentation) {
    std::string text;
    AppendJson(text, Value, Indentation, 0);
    return text;
}

std::string JsonValueText(const TJSONValue* Value) {
    Value = Unwrap(Value);
    if (Value == nullptr) return {};
    switch (Value->DONKind()) {
    case TDON_Value::dkString:
    case TDON_Value::dkIdentifier:
        return std::string(static_cast<const TDON_CustomStringValue*>(Value)->Value());
    case TDON_Value::dkNumber:
    case TDON_Value::dkBoolean: {
        std::string text;
        AppendScalar(text, Value);
        return text;
    }
    default:
        return {};
    }
}

} // namespace pmpClasses

// --- paths and typed reads ---------------------------------------------------------------------

namespace {

using pmpClasses::JsonIsNull;

// The member of exactly that name (the first one), nullptr when none.
TDON_Pair* MemberOf(const TJSONObject* Object, std::string_view Name) {
    for (TDON_Pair* pair : *Object)
        if (pair->Name() == Name) return pair;
    return nullptr;
}

const TJSONValue* StepName(const TJSONValue* Node, std::string_view Name) {
    Node = Unwrap(Node);
    if (Node == nullptr || Node->DONKind() != TDON_Value::dkObject) return nullptr;
    const TDON_Pair* pair = MemberOf(static_cast<const TDON_Object*>(Node), Name);
    return pair ? pair->Value() : nullptr;
}

const TJSONValue* StepIndex(const TJSONValue* Node, std::string_view Digits) {
    Node = Unwrap(Node);
    if (Node == nullptr || Node->DONKind() != TDON_Value::dkArray) return nullptr;
    Int64 index = 0;
    const auto [end, error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), index);
    if (Digits.empty() || error != std::errc() || end != Digits.data() + Digits.size()) return nullptr;
    const auto* array = static_cast<const TDON_Array*>(Node);
    return index >= 0 && index < array->Count() ? array->Item(index) : nullptr;
}

// Scalars read as text: false for nothing, null, objects and arrays. Booleans
// give "1" or "0" to numbers and Booleans alike.
bool ScalarText(const TJSONValue* Value, std::string& Text, bool& IsBoolean) {
    IsBoolean = false;
    if (Value == nullptr || JsonIsNull(Value)) return false;
    switch (Value->DONKind()) {
    case TDON_Value::dkBoolean:
        IsBoolean = true;
        Text = static_cast<const TDON_Boolean*>(Value)->Value() ? "1" : "0";
        return true;
    case TDON_Value::dkString:
    case TDON_Value::dkIdentifier:
    case TDON_Value::dkNumber:
        Text = pmpClasses::JsonValueText(Value);
        return true;
    default:
        return false;
    }
}

// A whole decimal number, optional sign, nothing else.
template <typename T> bool ReadWhole(std::string_view Text, T& Value) {
    if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && error == std::errc() && end == Text.data() + Text.size();
}

// Number texts are read as they stand: blanks around them make them no number.
bool Unpadded(std::string_view Text) {
    return !Text.empty() && static_cast<unsigned char>(Text.front()) > ' ' &&
           static_cast<unsigned char>(Text.back()) > ' ';
}

template <typename T> T ReadWholeAt(const TJSONValue* Self, std::string_view Path) {
    std::string text;
    bool isBoolean = false;
    if (!ScalarText(TJSONValueHelper::FindValue(Self, Path), text, isBoolean)) return 0;
    T value = 0;
    return ReadWhole(text, value) ? value : 0;
}

} // namespace

TJSONValue* TJSONValueHelper::FindValue(const TJSONValue* Self, std::string_view Path) {
    if (Self == nullptr || Path.empty()) return nullptr;
    const TJSONValue* node = Self;
    size_t i = 0;
    while (node != nullptr && i < Path.size()) {
        if (Path[i] == '.') {
            ++i;
            continue;
        }
        if (Path[i] == '[') {
            const size_t close = Path.find(']', i + 1);
            if (close == std::string_view::npos) return nullptr;
            std::string_view inside = Path.substr(i + 1, close - i - 1);
            if (inside.size() >= 2 && (inside.front() == '\'' || inside.front() == '"') &&
                inside.back() == inside.front())
                node = StepName(node, inside.substr(1, inside.size() - 2));
            else
                node = StepIndex(node, inside);
            i = close + 1;
            continue;
        }
        const size_t end = Path.find_first_of(".[", i);
        const std::string_view name = Path.substr(i, end == std::string_view::npos ? end : end - i);
        node = StepName(node, name);
        i = end == std::string_view::npos ? Path.size() : end;
    }
    return const_cast<TJSONValue*>(Unwrap(node));
}

std::string TJSONValueHelper::GetAsString(const TJSONValue* Self, std::string_view Path) {
    const TJSONValue* value = FindValue(Self, Path);
    if (value == nullptr || JsonIsNull(value)) return {};
    const auto kind = value->DONKind();
    if (kind == TDON_Value::dkObject || kind == TDON_Value::dkArray) return pmpClasses::JsonText(value);
    return pmpClasses::JsonValueText(value);
}

Integer TJSONValueHelper::GetAsInteger(const TJSONValue* Self, std::string_view Path) {
    return ReadWholeAt<Integer>(Self, Path);
}

Int64 TJSONValueHelper::GetAsInt64(const TJSONValue* Self, std::string_view Path) {
    return ReadWholeAt<Int64>(Self, Path);
}

Byte TJSONValueHelper::GetAsByte(const TJSONValue* Self, std::string_view Path) {
    return ReadWholeAt<Byte>(Self, Path);
}

bool TJSONValueHelper::GetAsBoolean(const TJSONValue* Self, std::string_view Path) {
    std::string text;
    bool isBoolean = false;
    if (!ScalarText(FindValue(Self, Path), text, isBoolean)) return false;
    if (rtl::SameText(text, "true")) return true;
    if (rtl::SameText(text, "false")) return false;
    double number = 0;
    return Unpadded(text) && rtl::TryStrToFloat(text, number, rtl::InvariantFormatSettings()) && number != 0;
}

Currency TJSONValueHelper::GetAsCurrency(const TJSONValue* Self, std::string_view Path) {
    std::string text;
    bool isBoolean = false;
    if (!ScalarText(FindValue(Self, Path), text, isBoolean)) return Currency();
    Currency value;
    return Unpadded(text) && rtl::TryStrToCurr(text, value, rtl::InvariantFormatSettings()) ? value : Currency();
}

Currency TJSONValueHelper::GetAsDouble(const TJSONValue* Self, std::string_view Path) {
    std::string text;
    bool isBoolean = false;
    if (!ScalarText(FindValue(Self, Path), text, isBoolean)) return Currency();
    double value = 0;
    if (!Unpadded(text) || !rtl::TryStrToFloat(text, value, rtl::InvariantFormatSettings()) || !std::isfinite(value))
        return Currency();
    try {
        return Currency::FromDouble(value);
    } catch (const EOverflow&) {
        return Currency();
    }
}

TJSONValue* TJSONValueHelper::GetAsJson(const TJSONValue* Self, std::string_view Path) {
    TJSONValue* value = FindValue(Self, Path);
    return JsonIsNull(value) ? nullptr : value;
}

TJSONArray* TJSONValueHelper::GetAsJsonArray(const TJSONValue* Self, std::string_view Path) {
    TJSONValue* value = GetAsJson(Self, Path);
    return value != nullptr && value->DONKind() == TDON_Value::dkArray ? static_cast<TJSONArray*>(value) : nullptr;
}

TObject* TJSONValueHelper::GetAsObject(const TJSONValue* Self, std::string_view Path) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(GetAsInt64(Self, Path)));
}

TDateTime TJSONValueHelper::GetAsDateTime(const TJSONValue* Self, std::string_view Path) {
    const TJSONValue* value = FindValue(Self, Path);
    if (value == nullptr) return TDateTime(0.0);
    if (value->DONKind() == TDON_Value::dkNumber) {
        const double number = static_cast<const TDON_Number*>(value)->Value();
        if (!std::isfinite(number)) return TDateTime(0.0);
        if (number != std::trunc(number)) return TDateTime(number);
        // Whole numbers are Unix seconds; beyond the years a date-time holds they give 0.
        if (std::fabs(number) > 3e11) return TDateTime(0.0);
        return rtl::UnixToDateTime(static_cast<Int64>(number), true);
    }
    const std::string text = pmpClasses::JsonValueText(value);
    // ISO 8601 with a time, as AddIso writes it ("2024-03-05T10:20:30.000Z"):
    // the date rules below would read it through the short date format only.
    TDateTime dateTime;
    if (text.size() > 10 && (text[10] == 'T' || text[10] == 't' || text[10] == ' ') &&
        rtl::TryISO8601ToDate(text, dateTime, true))
        return dateTime;
    return pmu::StrTo<TDateTime>(text, TDateTime(0.0));
}

TDateTime TJSONValueHelper::GetAsTime(const TJSONValue* Self, std::string_view Path) {
    return rtl::UnixToDateTime(GetAsInt64(Self, Path), true);
}

Int64 TJSONValueHelper::GetEpoch(const TJSONValue* Self, std::string_view Path) {
    return rtl::DateTimeToUnix(GetAsDateTime(Self, Path), true);
}

Currency TJSONValueHelper::GetAsBalance(const TJSONValue* Self, std::string_view DebitPath,
                                        std::string_view CreditPath) {
    return GetAsCurrency(Self, DebitPath) - GetAsCurrency(Self, CreditPath);
}

bool TJSONValueHelper::GetIsNull(const TJSONValue* Self, std::string_view Path) {
    const TJSONValue* value = FindValue(Self, Path);
    return value == nullptr || JsonIsNull(value);
}

bool TJSONValueHelper::IsExists(const TJSONValue* Self, std::string_view Path) {
    return FindValue(Self, Path) != nullptr;
}

namespace {

void Flatten(TManagedParams& Params, const TJSONValue* Value, std::string_view Name, std::string_view Prefix) {
    Value = Unwrap(Value);
    const std::string path = pmu::ConcatNS(Prefix, Name);
    if (Value != nullptr && Value->DONKind() == TDON_Value::dkObject) {
        for (const TDON_Pair* member : *static_cast<const TDON_Object*>(Value))
            Flatten(Params, member->Value(), member->Name(), path);
    } else if (Value != nullptr && Value->DONKind() == TDON_Value::dkArray) {
        Int64 index = 0;
        for (const TDON_Value* item : *static_cast<const TDON_Array*>(Value))
            Flatten(Params, item, "Items" + rtl::IntToStr(index++), path);
    } else if (Value != nullptr && Value->DONKind() != TDON_Value::dkComment) {
        Params.GetData(path).SetAsString(pmpClasses::JsonValueText(Value));
    }
}

} // namespace

TManagedParams TJSONValueHelper::AsManagedParams(const TJSONValue* Self) {
    TManagedParams params;
    Flatten(params, Self, "", "");
    return params;
}

// --- stream input and output ---------------------------------------------------------------

namespace {

void WriteText(TStream& Stream, std::string_view Text, bool UTF8) {
    if (Text.empty()) return;
    if (UTF8) {
        Stream.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
        return;
    }
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(Text);
    Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void WriteSeparator(TStream& Stream, const std::string_view (&Separator)[2], bool UTF8) {
    const std::string_view bytes = Separator[UTF8 ? 1 : 0];
    Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Objects and arrays go piece by piece; each scalar through one scratch text.
void StreamValue(TStream& Stream, const TJSONValue* Value, bool UTF8, std::string& Builder) {
    Value = Unwrap(Value);
    if (Value != nullptr && Value->DONKind() == TDON_Value::dkObject) {
        WriteSeparator(Stream, TJSONValueHelper::sObjectStart, UTF8);
        bool first = true;
        for (const TDON_Pair* pair : *static_cast<const TDON_Object*>(Value)) {
            if (IsComment(pair->Value())) continue;
            if (!first) WriteSeparator(Stream, TJSONValueHelper::sComma, UTF8);
            first = false;
            Builder.clear();
            kvDON::AppendQuoted(Builder, pair->Name(), '"');
            WriteText(Stream, Builder, UTF8);
            WriteSeparator(Stream, TJSONValueHelper::sColon, UTF8);
            StreamValue(Stream, pair->Value(), UTF8, Builder);
        }
        WriteSeparator(Stream, TJSONValueHelper::sObjectEnd, UTF8);
    } else if (Value != nullptr && Value->DONKind() == TDON_Value::dkArray) {
        WriteSeparator(Stream, TJSONValueHelper::sArrayStart, UTF8);
        bool first = true;
        for (const TDON_Value* item : *static_cast<const TDON_Array*>(Value)) {
            if (IsComment(item)) continue;
            if (!first) WriteSeparator(Stream, TJSONValueHelper::sComma, UTF8);
            first = false;
            StreamValue(Stream, item, UTF8, Builder);
        }
        WriteSeparator(Stream, TJSONValueHelper::sArrayEnd, UTF8);
    } else {
        Builder.clear();
        AppendScalar(Builder, Value);
        WriteText(Stream, Builder, UTF8);
    }
}

} // namespace

TBytes TJSONValueHelper::AsBytes(const TJSONValue* Self, std::string& Builder, bool UTF8) {
    Builder.clear();
    AppendJson(Builder, Self, 0, 0);
    if (UTF8) return TBytes(Builder.begin(), Builder.end());
    return rtl::Utf8ToUtf16LEBytes(Builder);
}

void TJSONValueHelper::SaveToStream(const TJSONValue* Self, TStream& Stream, bool UTF8) {
    std::string builder;
    StreamValue(Stream, Self, UTF8, builder);
}

std::unique_ptr<TJSONValue> TJSONValueHelper::CreateFromStream(TStream& Stream, Int64 Size) {
    if (Size == 0) Stream.SetPosition(0);
    const Int64 available = Stream.Size() - Stream.Position();
    const Int64 count = Size == 0 ? available : std::min(Size, available);
    if (count <= 0) return nullptr;
    std::string bytes(static_cast<size_t>(count), '\0');
    Stream.ReadBuffer(bytes.data(), count);
    return pmpClasses::ParseJSONValue(bytes);
}

void TJSONValueHelper::ProcessFromStream(TStream& Stream, Int64 Size,
                                         const std::function<void(TJSONValue* Value)>& Proc) {
    if (Size == 0) return;
    const std::unique_ptr<TJSONValue> value = CreateFromStream(Stream, Size);
    if (value && Proc) Proc(value.get());
}

// --- member adders -----------------------------------------------------------------------------

namespace {

TJSONObject* AddMember(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value) {
    Self->CreatePair(Name, Value ? std::move(Value) : pmpClasses::NewJsonNull());
    return Self;
}

} // namespace

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, std::string_view Value) {
    if (Value.empty()) return Self;
    return AddMember(Self, Name, rtl::New<TDON_String>(nullptr, std::string(Value)));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, Integer Value, bool AllowZero) {
    if (Value == 0 && !AllowZero) return Self;
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(static_cast<Int64>(Value)));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, Int64 Value) {
    if (Value == 0) return Self;
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(Value));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, UInt64 Value) {
    if (Value == 0) return Self;
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(Value));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, bool Value) {
    return AddMember(Self, Name, rtl::New<TDON_Boolean>(nullptr, Value));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, Currency Value) {
    if (Value == Currency()) return Self;
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(Value));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, double Value) {
    // NaN and infinities have no JSON form and are left out with the zeros.
    if (Value == 0 || !std::isfinite(Value)) return Self;
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(Value));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, TDateTime Value, bool ISO) {
    if (Value.Value == 0) return Self;
    if (ISO) return AddMember(Self, Name, rtl::New<TDON_String>(nullptr, rtl::DateToISO8601(Value, true)));
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(rtl::DateTimeToUnix(Value, true)));
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name, const TObject* Value) {
    if (Value == nullptr) return Self;
    return AddMember(Self, Name, pmpClasses::NewJsonNumber(static_cast<Int64>(reinterpret_cast<intptr_t>(Value))));
}

TJSONObject* TJSONObjectHelper::AddJson(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value) {
    return AddMember(Self, Name, std::move(Value));
}

TJSONObject* TJSONObjectHelper::AddJson(TJSONObject* Self, const std::string& Name, std::string_view Text) {
    if (Text.empty()) return Self;
    return AddMember(Self, Name, pmpClasses::ParseJSONValue(Text));
}

TJSONArray* TJSONObjectHelper::AddJsonArray(TJSONObject* Self, const std::string& Name) {
    auto array = rtl::New<TDON_Array>(nullptr);
    TJSONArray* added = array.get();
    Self->CreatePair(Name, std::move(array));
    return added;
}

TJSONObject* TJSONObjectHelper::AddData(TJSONObject* Self, const std::string& Name,
                                        const std::vector<std::string>& Keys, const std::vector<TValue>& Values) {
    auto object = rtl::New<TDON_Object>(nullptr);
    for (size_t i = 0; i < Keys.size(); ++i)
        object->CreatePair(Keys[i], pmu::CreateJsonValue(i < Values.size() ? Values[i] : TValue()));
    return AddMember(Self, Name, std::move(object));
}

std::unique_ptr<TJSONObject> TJSONObjectHelper::CreateEX(const std::string& Name, const TValue& Value) {
    auto object = rtl::New<TDON_Object>(nullptr);
    AddMember(object.get(), Name, pmu::CreateJsonValue(Value));
    return object;
}

bool TJSONObjectHelper::Force(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value) {
    if (!Value) Value = pmpClasses::NewJsonNull();
    if (TDON_Pair* pair = MemberOf(Self, Name)) {
        pair->SetValueObject(std::move(Value));
        return true;
    }
    Self->CreatePair(Name, std::move(Value));
    return false;
}

bool TJSONObjectHelper::NameExists(const TJSONObject* Self, std::string_view Name) {
    if (Self == nullptr || Name.empty()) return false;
    for (const TDON_Pair* pair : *Self)
        if (rtl::SameText(pair->Name(), Name)) return true;
    return false;
}

// --- parsing -------------------------------------------------------------------------------------

namespace {

template <typename T> std::unique_ptr<T> OfKind(std::unique_ptr<TJSONValue> Value, TDON_Value::TDON_Kind Kind) {
    if (!Value || Value->DONKind() != Kind) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(Value.release()));
}

} // namespace

std::unique_ptr<TJSONObject> TJSONObjectHelper::ParseJSONObject(std::string_view Text, bool UseBool, bool RaiseExc) {
    if (Text.empty()) return nullptr;
    return ParseJSONObject(reinterpret_cast<const Byte*>(Text.data()), static_cast<Int64>(Text.size()), true, UseBool,
                           RaiseExc);
}

std::unique_ptr<TJSONObject> TJSONObjectHelper::ParseJSONObject(const Byte* Bytes, Int64 Size, bool IsUTF8,
                                                                bool UseBool, bool RaiseExc) {
    return OfKind<TJSONObject>(
        pmpClasses::ParseJSONValue(Bytes, Size, pmpClasses::MakeParseOptions(IsUTF8, UseBool, RaiseExc)),
        TDON_Value::dkObject);
}

std::unique_ptr<TJSONArray> TJSONObjectHelper::ParseJSONArray(std::string_view Text, bool /*UseBool*/, bool RaiseExc) {
    if (Text.empty()) return nullptr;
    return OfKind<TJSONArray>(pmpClasses::ParseJSONValue(Text, RaiseExc), TDON_Value::dkArray);
}

// --- the error envelope ------------------------------------------------------------------------

void TJSONObjectHelper::WriteError(TJSONObject* Self, std::string_view Message) {
    WriteError(Self, "Server.Unknown", Message, "");
}

void TJSONObjectHelper::WriteError(TJSONObject* Self, std::string_view Name, std::string_view Message) {
    WriteError(Self, Name, Message, "");
}

void TJSONObjectHelper::WriteError(TJSONObject* Self, std::string_view Name, std::string_view Format,
                                   std::initializer_list<FormatArg> Args) {
    WriteError(Self, Name, rtl::Format(Format, Args), "");
}

void TJSONObjectHelper::WriteError(TJSONObject* Self, std::string_view Name, std::string_view Message,
                                   std::string_view Action) {
    Force(Self, "return", rtl::New<TDON_String>(nullptr, "errors"));
    TJSONArray* errors = TJSONValueHelper::GetAsJsonArray(Self, "errors");
    if (errors == nullptr) {
        // A member "errors" that is no array is replaced, so that the object
        // never carries two members of that name and readers find the errors.
        auto array = rtl::New<TDON_Array>(nullptr);
        errors = array.get();
        Force(Self, "errors", std::move(array));
    }
    auto error = rtl::New<TDON_Object>(nullptr);
    AddData(error.get(), "code", pmpClasses::HashFNV1a64(Name));
    AddData(error.get(), "name", Name);
    AddData(error.get(), "action", Action);
    AddData(error.get(), "message", Message);
    errors->Add(std::move(error));
}

void TJSONObjectHelper::WriteNotice(TJSONObject* Self, std::string_view Message) {
    const std::string text =
        kvUtils::ConcatString(TJSONValueHelper::GetAsString(Self, "notice-message"), "\t", Message);
    std::unique_ptr<TJSONValue> value;
    if (text.starts_with('[') || text.starts_with('{')) value = pmpClasses::ParseJSONValue(text);
    if (!value) value = text.empty() ? pmpClasses::NewJsonNull() : rtl::New<TDON_String>(nullptr, text);
    Force(Self, "notice-message", std::move(value));
}

bool TJSONObjectHelper::IsError(const TJSONObject* Self) {
    return TJSONValueHelper::GetAsString(Self, "return") == "errors";
}

TJSONArray* TJSONObjectHelper::Errors(const TJSONObject* Self) {
    return TJSONValueHelper::GetAsJsonArray(Self, "errors");
}

std::string TJSONObjectHelper::ErrorsMsg(const TJSONObject* Self) {
    std::string text;
    const TJSONArray* errors = Errors(Self);
    if (errors == nullptr) return text;
    bool first = true;
    for (const TDON_Value* error : *errors) {
        if (!first) text += '\r';
        first = false;
        text += TJSONValueHelper::GetAsString(error, "message");
    }
    return text;
}

std::unique_ptr<TJSONObject> TJSONObjectHelper::FormatErr(std::string_view Code, std::string_view Message) {
    auto object = rtl::New<TDON_Object>(nullptr);
    WriteError(object.get(), Code, Message);
    return object;
}

std::string TJSONObjectHelper::FormatErrStr(std::string_view Code, std::string_view Message) {
    return pmpClasses::JsonText(FormatErr(Code, Message).get());
}

// --- arrays and cells -----------------------------------------------------------------------------

TJSONObject* TJSONArrayHelper::AddJsonObject(TJSONArray* Self) {
    return static_cast<TJSONObject*>(Self->Add(rtl::New<TDON_Object>(Self)));
}

TJSONValue* TJSONArrayHelper::Last(const TJSONArray* Self) {
    return IsEmpty(Self) ? nullptr : Self->Item(Self->Count() - 1);
}

void TJSONArrayHelper::Clear(TJSONArray* Self) {
    while (Self != nullptr && Self->Count() > 0)
        Self->ReleaseValue(Self->Item(Self->Count() - 1));
}

std::string TJSONArrayHelper::AsString(const TJSONArray* Self) {
    return IsEmpty(Self) ? std::string() : pmpClasses::JsonText(Self);
}

Integer TJSONArrayHelper::SumInt(const TJSONArray* Self, std::string_view Path) {
    uint32_t sum = 0; // 32 bits that wrap, as the old sum did
    if (Self != nullptr)
        for (const TDON_Value* item : *Self)
            sum += static_cast<uint32_t>(TJSONValueHelper::GetAsInteger(item, Path));
    return static_cast<Integer>(sum);
}

Currency TJSONArrayHelper::SumCur(const TJSONArray* Self, std::string_view Path) {
    Currency sum;
    if (Self != nullptr)
        for (const TDON_Value* item : *Self)
            sum += TJSONValueHelper::GetAsCurrency(item, Path);
    return sum;
}

Currency TJSONArrayHelper::SumCur(const TJSONArray* Self, std::string_view FilterPath, Int64 Filter,
                                  std::string_view Path) {
    Currency sum;
    if (Self != nullptr)
        for (const TDON_Value* item : *Self)
            if (TJSONValueHelper::GetAsInt64(item, FilterPath) == Filter)
                sum += TJSONValueHelper::GetAsCurrency(item, Path);
    return sum;
}

std::vector<Int64> TJSONArrayHelper::EnumData(const TJSONArray* Self, std::string_view Path) {
    std::vector<Int64> data;
    if (Self != nullptr)
        for (const TDON_Value* item : *Self)
            if (const Int64 value = TJSONValueHelper::GetAsInt64(item, Path); value != 0) data.push_back(value);
    return data;
}

TJSONValue* TJSONArrayHelper::Find(const TJSONArray* Self, std::string_view Path, std::string_view Value) {
    if (Self != nullptr)
        for (TDON_Value* item : *Self)
            if (rtl::SameText(TJSONValueHelper::GetAsString(item, Path), Value)) return item;
    return nullptr;
}

Int64 TJSONCellsHelper::DataOf(const TJSONCells* Self, std::string_view Name) {
    if (Self != nullptr)
        for (const TDON_Value* cell : *Self)
            if (TJSONValueHelper::GetAsString(cell, "name") == Name) return TJSONValueHelper::GetAsInt64(cell, "data");
    return 0;
}

TManagedParams TJSONCellsHelper::EnumParams(const TJSONCells* Self) {
    TManagedParams params;
    if (Self != nullptr)
        for (const TDON_Value* cell : *Self)
            if (TJSONValueHelper::GetAsString(cell, "name") == "_Param_")
                params.GetData(TJSONValueHelper::GetAsString(cell, "text"))
                    .SetAsString(TJSONValueHelper::GetAsString(cell, "data"));
    return params;
}

// --- unit functions ----------------------------------------------------------------------------------

namespace pmpClasses {

bool JsonHandle(std::string_view Text, const std::function<void(TJSONValue* Value)>& Proc,
                const std::function<void()>& Else) {
    const std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
    if (!value) {
        if (Else) Else();
        return false;
    }
    Proc(value.get());
    return true;
}

bool JsonHandle(std::string_view Text, const TJsonValueVarProc& Proc, const std::function<void()>& Else) {
    std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
    if (!value) {
        if (Else) Else();
        return false;
    }
    Proc(value);
    return true;
}

bool JsonHandleObject(std::string_view Text, const std::function<void(TJSONObject* Value)>& Proc) {
    const std::unique_ptr<TJSONObject> value = TJSONObjectHelper::ParseJSONObject(Text, false, false);
    if (!value) return false;
    Proc(value.get());
    return true;
}

bool JsonHandleArray(std::string_view Text, const std::function<void(TJSONArray* Value)>& Proc) {
    const std::unique_ptr<TJSONArray> value = TJSONObjectHelper::ParseJSONArray(Text, false, false);
    if (!value) return false;
    Proc(value.get());
    return true;
}

std::string BuildJsonString(const std::vector<std::string>& Names, const std::vector<std::string>& Values) {
    auto object = rtl::New<TDON_Object>(nullptr);
    for (size_t i = 0; i < Names.size(); ++i)
        TJSONObjectHelper::AddData(object.get(), Names[i], i < Values.size() ? std::string_view(Values[i]) : "");
    return JsonText(object.get());
}

std::string JsonErr(std::string_view Code, std::string_view Message) {
    return TJSONObjectHelper::FormatErrStr(Code, Message);
}

std::unique_ptr<TJSONObject> MakeJson(const std::vector<std::string>& Names, const std::vector<TValue>& Values) {
    auto object = rtl::New<TDON_Object>(nullptr);
    for (size_t i = 0; i < Names.size() && i < Values.size(); ++i)
        if (!pmu::IsValueDefault(Values[i])) AddMember(object.get(), Names[i], pmu::CreateJsonValue(Values[i]));
    return object;
}

std::string MakeJsonString(const std::vector<std::string>& Names, const std::vector<TValue>& Values) {
    const std::string text = JsonText(MakeJson(Names, Values).get());
    return text == "{}" ? std::string() : text;
}

TJSONObjectParseOptions MakeParseOptions(bool IsUTF8, bool UseBool, bool RaiseExc) {
    TJSONObjectParseOptions options;
    if (IsUTF8) options.Include(jpoIsUTF8);
    if (UseBool) options.Include(jpoUseBool);
    if (RaiseExc) options.Include(jpoRaiseExc);
    return options;
}

} // namespace pmpClasses
