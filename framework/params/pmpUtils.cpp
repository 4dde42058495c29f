// Values and text: the pmu class functions and the free value functions.

#include "framework/params/pmpUtils.h"

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlUnicode.h"

#include <climits>
#include <cmath>
#include <unistd.h>

namespace {

// Boolean text by its first character: 1, T(rue) or Y(es); 0, F(alse) or N(o).
bool StartsTrue(std::string_view Text) {
    return !Text.empty() && std::string_view("1TYty").find(Text[0]) != std::string_view::npos;
}
bool StartsFalse(std::string_view Text) {
    return !Text.empty() && std::string_view("0FNfn").find(Text[0]) != std::string_view::npos;
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

const std::string CurrencyMask = "#,###0.##;(#,###0.##);\"\"";
const std::string DoubleMask = "#,###0.################;(#,###0.################);\"\"";
const std::string DisplayFloatMask = "#,###0.##########;(#,###0.##########);\"\"";

// The ISO date pattern of StrTo's date reads:
// ^(19|20|21)\d{2}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])$
bool IsISODate(std::string_view Text) {
    if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-') return false;
    for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!IsDigit(Text[i])) return false;
    const int century = (Text[0] - '0') * 10 + (Text[1] - '0');
    const int month = (Text[5] - '0') * 10 + (Text[6] - '0');
    const int day = (Text[8] - '0') * 10 + (Text[9] - '0');
    return century >= 19 && century <= 21 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Walks the characters of Text with their 1-based UTF-16 positions.
template <typename Visit> void ForEachChar(std::string_view Text, Visit&& Visitor) {
    Integer position = 1;
    for (size_t i = 0; i < Text.size();) {
        const char32_t ch = rtl::Utf8Decode(Text, i);
        if (!Visitor(ch, position)) return;
        position += ch > 0xFFFF ? 2 : 1;
    }
}

std::string Utf8Of(char32_t Ch) {
    std::string text;
    rtl::Utf8Encode(Ch, text);
    return text;
}

bool IsDateType(const TTypeInfo* Type) {
    return pmpUtils::IsDatetime(Type);
}

std::string UnixSecondsText(TDateTime Value) {
    return rtl::IntToStr(rtl::DateTimeToUnix(Value, true));
}

std::string LowerGuidText(const TGUID& Guid) {
    return rtl::LowerCase(rtl::GUIDToString(Guid));
}

} // namespace

// --- program ---------------------------------------------------------------------------

std::string pmu::ExeName() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string pmu::ExePath() {
    const std::string name = ExeName();
    return name.substr(0, name.rfind('/') + 1);
}

// --- characters and pieces -------------------------------------------------------------

Integer pmu::CharCount(std::string_view Text, char32_t Ch) {
    return static_cast<Integer>(CharPoses(Text, Ch).size());
}

Integer pmu::CharCount(std::string_view Text, char32_t Ch, Integer First, Integer Last) {
    return static_cast<Integer>(CharPoses(Text, Ch, First, Last).size());
}

std::vector<Integer> pmu::CharPoses(std::string_view Text, char32_t Ch) {
    return CharPoses(Text, Ch, 1, INT_MAX);
}

std::vector<Integer> pmu::CharPoses(std::string_view Text, char32_t Ch, Integer First, Integer Last) {
    std::vector<Integer> positions;
    if (Last < First) return positions;
    ForEachChar(Text, [&](char32_t Current, Integer Position) {
        if (Position > Last) return false;
        if (Position >= First && Current == Ch) positions.push_back(Position);
        return true;
    });
    return positions;
}

std::vector<std::string> pmu::Split(std::string_view Text, char32_t Ch) {
    std::vector<std::string> pieces;
    if (Text.empty()) return pieces;
    const std::string separator = Utf8Of(Ch);
    size_t start = 0;
    for (;;) {
        const size_t found = Text.find(separator, start);
        if (found == std::string_view::npos) break;
        pieces.emplace_back(Text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.emplace_back(Text.substr(start));
    return pieces;
}

std::vector<std::string> pmu::Split(std::string_view Text, char32_t Ch, Integer Start, Integer Count) {
    if (Text.empty() || Count <= 0) return {};
    return Split(rtl::Copy(Text, Start, Count), Ch);
}

// --- number and Boolean texts ------------------------------------------------------------

bool pmu::StrIsInteger(std::string_view Text) {
    if (Text.empty()) return false;
    if (Text[0] != '+' && Text[0] != '-' && !IsDigit(Text[0])) return false;
    for (size_t i = 1; i < Text.size(); ++i)
        if (!IsDigit(Text[i])) return false;
    return true;
}

bool pmu::StrIsNumber(std::string_view Text) {
    const size_t n = Text.size();
    const auto isSign = [](char C) { return C == '+' || C == '-'; };
    const auto isExponent = [](char C) { return C == 'E' || C == 'e'; };
    const bool qualifies = (n >= 1 && IsDigit(Text[0])) || (n >= 2 && (isSign(Text[0]) || Text[0] == '.'));
    if (!qualifies) return false;
    if (n == 1) return true;
    if (isSign(Text[0]) && (isSign(Text[1]) || isExponent(Text[1]))) return false;
    bool pointAllowed = true;
    bool signAllowed = false;
    bool exponentAllowed = true;
    for (size_t i = 1; i < n; ++i) {
        const char c = Text[i];
        const bool allowed = IsDigit(c) || (c == '.' && pointAllowed) || (isSign(c) && signAllowed) ||
                             (isExponent(c) && exponentAllowed);
        if (!allowed) return false;
        if (IsDigit(c)) continue;
        if (i == n - 1) return false; // a sign, point or exponent letter cannot end a number
        if (c == '.') {
            pointAllowed = false;
        } else if (isSign(c)) {
            signAllowed = false;
        } else {
            exponentAllowed = false;
            signAllowed = true;
        }
    }
    return true;
}

std::string pmu::ConcatNS(std::string_view NS, std::string_view Name) {
    if (Name.empty()) return {};
    if (NS.empty()) return std::string(Name);
    std::string text(NS);
    text += '.';
    text += Name;
    return text;
}

bool pmu::AsBoolean(std::string_view Text, bool Default) {
    if (Text.empty()) return Default;
    if (StartsTrue(Text)) return true;
    if (StartsFalse(Text)) return false;
    return Default;
}

// --- values as text and JSON ----------------------------------------------------------------

std::string pmu::AsString(const TValue& Value) {
    switch (Value.Kind()) {
    case tkInteger:
    case tkInt64:
        return rtl::IntToStr(Value.AsInt64());
    case tkEnumeration:
        if (pmpUtils::IsBoolean(Value.TypeInfo())) return Value.AsBoolean() ? "True" : "False";
        return rtl::GetEnumName(Value.TypeInfo(), Value.AsOrdinal());
    case tkFloat:
        switch (pmpUtils::SubType(Value.TypeInfo())) {
        case stkDate:
            return rtl::FormatDateTime("yyyy-mm-dd", Value.AsExtended());
        case stkTime:
            return rtl::FormatDateTime("hh:nn", Value.AsExtended());
        case stkDatetime:
            return rtl::FormatDateTime("yyyy-mm-dd hh:nn", Value.AsExtended());
        case stkCurrency:
            return rtl::FormatCurr(CurrencyMask, Value.AsCurrency());
        default:
            return rtl::FormatFloat(DisplayFloatMask, Value.AsExtended());
        }
    default:
        return Value.ToString();
    }
}

std::string pmu::AsString(const FormatArg& Value) {
    switch (Value.GetKind()) {
    case FormatArg::Kind::Int32:
    case FormatArg::Kind::Int64:
        return rtl::IntToStr(Value.IntValue());
    case FormatArg::Kind::UInt64:
        return rtl::UIntToStr(Value.UIntValue());
    case FormatArg::Kind::Double:
        return rtl::FloatToStr(Value.DoubleValue());
    case FormatArg::Kind::Currency:
        return rtl::CurrToStr(Currency::FromRaw(Value.CurrencyRaw()), rtl::FormatSettings());
    case FormatArg::Kind::Text:
        return Value.TextValue();
    case FormatArg::Kind::Pointer:
        break;
    }
    return "TYPE:" + rtl::IntToStr(static_cast<int>(Value.GetKind()));
}

std::string pmu::ValueToString(const TValue& Value, bool ISODate) {
    switch (Value.Kind()) {
    case tkInteger:
    case tkInt64:
        return rtl::IntToStr(Value.AsInt64());
    case tkEnumeration:
        if (pmpUtils::IsBoolean(Value.TypeInfo())) return Value.AsBoolean() ? "true" : "false";
        return rtl::GetEnumName(Value.TypeInfo(), Value.AsOrdinal());
    case tkFloat: {
        const TSubTypeKind sub = pmpUtils::SubType(Value.TypeInfo());
        if (sub == stkCurrency) return rtl::CurrToStr(Value.AsCurrency(), rtl::FormatSettings());
        if (sub == stkNone) return rtl::FloatToStr(Value.AsExtended());
        if (!ISODate) return UnixSecondsText(Value.AsExtended());
        if (sub == stkDate) return rtl::FormatDateTime("yyyy-mm-dd", Value.AsExtended());
        if (sub == stkTime) return rtl::FormatDateTime("hh:nn:ss", Value.AsExtended());
        return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Value.AsExtended());
    }
    case tkClass:
        return rtl::UIntToStr(reinterpret_cast<uintptr_t>(Value.AsObject()));
    default:
        return Value.ToString();
    }
}

std::vector<std::string> pmu::ValueToString(const std::vector<TValue>& Values, bool ISODate) {
    std::vector<std::string> texts;
    texts.reserve(Values.size());
    for (const TValue& value : Values)
        texts.push_back(ValueToString(value, ISODate));
    return texts;
}

std::unique_ptr<TDON_Value> pmu::CreateJsonValue(const TValue& Value) {
    switch (Value.Kind()) {
    case tkInteger:
    case tkInt64:
        return pmpClasses::NewJsonNumber(Value.AsInt64());
    case tkEnumeration:
        if (pmpUtils::IsBoolean(Value.TypeInfo())) return rtl::New<TDON_Boolean>(nullptr, Value.AsBoolean());
        return rtl::New<TDON_String>(nullptr, rtl::GetEnumName(Value.TypeInfo(), Value.AsOrdinal()));
    case tkFloat: {
        if (IsDateType(Value.TypeInfo()))
            return pmpClasses::NewJsonNumber(rtl::DateTimeToUnix(Value.AsExtended(), true));
        if (pmpUtils::SubType(Value.TypeInfo()) == stkCurrency) return pmpClasses::NewJsonNumber(Value.AsCurrency());
        // NaN and infinities have no JSON form: null.
        if (auto number = pmpClasses::NewJsonNumber(Value.AsExtended())) return number;
        return pmpClasses::NewJsonNull();
    }
    default:
        break;
    }
    const std::string text = Value.IsEmpty() ? std::string() : Value.ToString();
    if (text.empty()) return pmpClasses::NewJsonNull();
    if (text.front() == '[' || text.front() == '{')
        if (auto parsed = pmpClasses::ParseJSONValue(text)) return parsed;
    return rtl::New<TDON_String>(nullptr, text);
}

// Reads through the JSON getters (Name is their path); a Double is read from
// the number's text, where GetAsDouble would round it to four decimals.
void pmu::UpdateValue(TValue& Value, std::string_view Name, const TDON_Value* Json) {
    const TTypeInfo* type = Value.TypeInfo();
    switch (Value.Kind()) {
    case tkInteger:
        Value = TValue::FromOrdinal(type, TJSONValueHelper::GetAsInteger(Json, Name));
        return;
    case tkInt64:
        Value = TValue::FromOrdinal(type, TJSONValueHelper::GetAsInt64(Json, Name));
        return;
    case tkEnumeration:
        if (pmpUtils::IsBoolean(type))
            Value = TValue::From(TJSONValueHelper::GetAsBoolean(Json, Name));
        else
            Value = TValue::From(rtl::GetEnumName(type, TJSONValueHelper::GetAsInteger(Json, Name)));
        return;
    case tkFloat:
        if (IsDateType(type))
            Value = TValue::FromFloat(type, TJSONValueHelper::GetAsDateTime(Json, Name));
        else if (pmpUtils::SubType(type) == stkCurrency)
            Value = TValue::From(TJSONValueHelper::GetAsCurrency(Json, Name));
        else
            Value = TValue::FromFloat(
                type, rtl::StrToFloatDef(TJSONValueHelper::GetAsString(Json, Name), 0, rtl::InvariantFormatSettings()));
        return;
    default:
        Value = TValue::From(TJSONValueHelper::GetAsString(Json, Name));
        return;
    }
}

bool pmu::IsValueDefault(const TValue& Value) {
    switch (Value.Kind()) {
    case tkInteger:
    case tkInt64:
    case tkEnumeration:
    case tkChar:
    case tkWChar:
        return Value.AsOrdinal() == 0;
    case tkFloat:
        return Value.AsExtended() == 0;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        return Value.AsString().empty();
    case tkClass:
        return Value.AsObject() == nullptr;
    case tkInterface:
        return Value.AsInterface() == nullptr;
    case tkArray:
    case tkDynArray:
        return Value.GetArrayLength() == 0;
    default:
        return false;
    }
}

bool pmu::IsValueDefault(const std::vector<TValue>& Values) {
    for (const TValue& value : Values)
        if (!IsValueDefault(value)) return false;
    return true;
}

bool pmu::IsAnyDefault(const std::vector<TValue>& Values) {
    for (const TValue& value : Values)
        if (IsValueDefault(value)) return true;
    return false;
}

Int64 pmu::SumArr(const std::vector<Integer>& Values) {
    Int64 sum = 0;
    for (const Integer value : Values)
        sum += value;
    return sum;
}

Currency pmu::SumArr(const std::vector<Currency>& Values) {
    Currency sum;
    for (const Currency value : Values)
        sum += value;
    return sum;
}

std::string pmu::RemoveChars(std::string_view Text, const TCharSet& Chars, char32_t Replacement) {
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        const size_t start = i;
        const char32_t ch = rtl::Utf8Decode(Text, i);
        if (!Chars.Contains(ch))
            result.append(Text.substr(start, i - start));
        else if (Replacement != 0)
            rtl::Utf8Encode(Replacement, result);
    }
    return result;
}

// --- GUIDs and epochs ----------------------------------------------------------------------

std::string pmu::CreateGuid() {
    return LowerGuidText(rtl::CreateGUID());
}

std::string pmu::CreateUUID() {
    const std::string braced = CreateGuid();
    return braced.substr(1, braced.size() - 2);
}

std::string pmu::CreateUUIDText() {
    std::string text;
    for (const char c : CreateGuid())
        if (c != '{' && c != '}' && c != '-') text += c;
    return text;
}

std::string pmu::GuidToUUID(std::string_view Guid) {
    const std::string braced = rtl::GUIDToString(rtl::StringToGUID(Guid));
    return braced.substr(1, braced.size() - 2);
}

std::string pmu::FixUUID(std::string_view Text) {
    std::string digits;
    for (const char c : rtl::LowerCase(Text))
        if (c != '-' && c != '{' && c != '}') digits += c;
    const auto piece = [&](size_t From, size_t Count) {
        return From < digits.size() ? digits.substr(From, Count) : std::string();
    };
    return piece(0, 8) + "-" + piece(8, 4) + "-" + piece(12, 4) + "-" + piece(16, 4) + "-" + piece(20, 12);
}

Int64 pmu::DateTimeToUnixMs(TDateTime Value, bool InputIsUTC) {
    return rtl::DateTimeToUnixMs(Value, InputIsUTC);
}

TDateTime pmu::UnixMsToDateTime(Int64 MilliSeconds, bool ReturnUTC) {
    return rtl::UnixMsToDateTime(MilliSeconds, ReturnUTC);
}

Int64 pmu::CurrentEpoch() {
    return DateTimeToUnixMs(rtl::Now(), false);
}

std::string pmu::CurrentEpochText() {
    return rtl::IntToStr(CurrentEpoch());
}

std::string pmu::CurrentEpochHex() {
    return rtl::LowerCase(rtl::IntToHex(CurrentEpoch(), 1));
}

// --- fixed formats ---------------------------------------------------------------------------

std::string pmu::FormatPeriod(Int64 Seconds) {
    const Int64 days = Seconds / 86400;
    const Int64 hours = (Seconds % 86400) / 3600;
    const Int64 minutes = (Seconds % 3600) / 60;
    const Int64 rest = Seconds % 60;
    std::string text;
    if (days > 0) text += rtl::Format("%dD:", {days});
    if (hours > 0 || days > 0) text += rtl::Format("%.2dH:", {hours});
    if (minutes > 0 || hours > 0 || days > 0) text += rtl::Format("%.2dM:", {minutes});
    return text + rtl::Format("%.2dS", {rest});
}

std::string pmu::FormatPeriod(TDateTime From, TDateTime To) {
    return FormatPeriod(rtl::SecondsBetween(From, To));
}

std::string pmu::Format(bool Value) {
    return Value ? "true" : "false";
}

std::string pmu::Format(Currency Value) {
    return rtl::FormatCurr(CurrencyMask, Value);
}

std::string pmu::Format(double Value) {
    return rtl::FormatFloat(DoubleMask, Value);
}

std::string pmu::FormatDate(TDateTime Value) {
    return rtl::FormatDateTime("yyyy-mm-dd", Value);
}

std::string pmu::FormatTime(TDateTime Value) {
    return rtl::FormatDateTime("hh:nn:ss", Value);
}

std::string pmu::Format(TDateTime Value, bool Time, bool Seconds) {
    if (!Time) return FormatDate(Value);
    return rtl::FormatDateTime(Seconds ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd hh:nn", Value);
}

// --- random numbers from the thread's generator -------------------------------------------

uint64_t pmu::Random() {
    return pmpUtils::GetThreadRandom()->Next();
}

uint32_t pmu::RandUInt32() {
    return pmpUtils::GetThreadRandom()->NextUInt32();
}

double pmu::RandDouble() {
    return pmpUtils::GetThreadRandom()->NextDouble();
}

float pmu::RandSingle() {
    return pmpUtils::GetThreadRandom()->NextSingle();
}

Integer pmu::RandRange(Integer Low, Integer High) {
    return pmpUtils::GetThreadRandom()->NextRange(Low, High);
}

// --- the generic conversions' steps -----------------------------------------------------------

// A whole number when StrIsInteger accepts the text and it fits; otherwise a
// float in the process's number format, truncated toward zero; else Default.
Int64 pmu::StrToInt64Value(std::string_view Text, Int64 Default) {
    Int64 whole = 0;
    if (StrIsInteger(Text) && rtl::TryStrToInt64(Text, whole)) return whole;
    double number = 0;
    if (rtl::TryStrToFloat(Text, number) && std::isfinite(number) && std::fabs(number) < 9.2e18)
        return static_cast<Int64>(std::trunc(number));
    return Default;
}

bool pmu::StrToBooleanValue(std::string_view Text) {
    return Text == "-1" || StartsTrue(Text);
}

// An ISO date; else the user's short date form; else a number: with a
// fraction a day number, whole as Unix seconds (no zone shift), 0 the default.
TDateTime pmu::StrToDateValue(std::string_view Text, TDateTime Default) {
    const std::string text(Text);
    if (IsISODate(text)) {
        // The pattern lets impossible days through (2024-02-30): they read as
        // no date, not as an error.
        try {
            return kvUtils::ISOStrToDate(text, '-');
        } catch (const EConvertError&) {
            return Default;
        }
    }
    const TDateTime local = rtl::StrToDateDef(text, TDateTime(0));
    if (local.Value != 0) return local;
    double number = 0;
    if (!rtl::TryStrToFloat(text, number) || !std::isfinite(number) || number == 0) return Default;
    if (number != std::trunc(number)) return number;
    if (std::fabs(number) > 9.2e15) return Default;
    return rtl::UnixToDateTime(static_cast<Int64>(number), true);
}

double pmu::StrToFloatValue(std::string_view Text, double Default) {
    return rtl::StrToFloatDef(Text, Default);
}

Currency pmu::StrToCurrencyValue(std::string_view Text, Currency Default) {
    Currency value;
    return rtl::TryStrToCurr(Text, value, rtl::FormatSettings()) ? value : Default;
}

// The AsString form of an element, except numbers and amounts: their display
// form (thousands separators, parentheses) would not read back through
// StrToArray, so they are written in the plain number form.
std::string pmu::ArrayElementText(const TValue& Value) {
    if (Value.Kind() == tkFloat) {
        const TSubTypeKind sub = pmpUtils::SubType(Value.TypeInfo());
        if (sub == stkCurrency) return rtl::CurrToStr(Value.AsCurrency(), rtl::FormatSettings());
        if (sub == stkNone) return rtl::FloatToStr(Value.AsExtended());
    }
    return AsString(Value);
}

// --- free functions ---------------------------------------------------------------------------

namespace pmpUtils {

bool Coalesce(std::span<const bool> Values) {
    for (const bool value : Values)
        if (value) return true;
    return false;
}

bool Coalesce(std::span<const bool> Values, bool Value) {
    for (const bool value : Values)
        if (value != Value) return !Value;
    return Value;
}

bool XBool(std::span<const bool> Values) {
    bool anyTrue = false;
    bool anyFalse = false;
    for (const bool value : Values)
        (value ? anyTrue : anyFalse) = true;
    return anyTrue && anyFalse;
}

bool CoalesceLONA(std::span<const bool> Values) {
    return XBool(Values);
}

bool Overlapped(const std::vector<std::string>& A, const std::vector<std::string>& B) {
    for (const std::string& a : A)
        for (const std::string& b : B)
            if (a == b) return true;
    return false;
}

bool Overlapped(const std::vector<Integer>& A, const std::vector<Integer>& B) {
    for (const Integer a : A)
        for (const Integer b : B)
            if (a == b) return true;
    return false;
}

double SafeDivide(double A, double B) {
    return B == 0 ? 0 : A / B;
}

double SafeDivide(Currency A, Currency B) {
    if (B.Raw() == 0) return 0;
    return static_cast<double>(static_cast<long double>(A.Raw()) / static_cast<long double>(B.Raw()));
}

double SafeDivide(double A, double B, double C) {
    return C == 0 ? 0 : A * B / C;
}

Currency SafeRate(Currency A, Currency B) {
    if (B.Raw() == 0) return Currency();
    // The percentage in ten-thousandths, exact: A * 100 / B, rounded to the
    // nearest (ties to even, as Currency division rounds).
    const __int128 numerator = static_cast<__int128>(A.Raw()) * 100 * Currency::Scale;
    const __int128 divisor = B.Raw();
    __int128 quotient = numerator / divisor;
    const __int128 remainder = numerator % divisor;
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    const __int128 absDivisor = divisor < 0 ? -divisor : divisor;
    if (twice > absDivisor || (twice == absDivisor && (quotient % 2) != 0))
        quotient += ((numerator < 0) != (divisor < 0)) ? -1 : 1;
    // Then cut toward zero to two decimals.
    quotient = quotient / 100 * 100;
    if (quotient > Currency::MaxRaw || quotient < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(quotient));
}

bool IsBoolean(const TTypeInfo* Type) {
    return Type != nullptr && Type == rtl::TypeInfo<bool>();
}

bool IsDatetime(const TTypeInfo* Type) {
    return Type != nullptr &&
           (Type == rtl::TypeInfo<TDateTime>() || Type == rtl::DateTypeInfo() || Type == rtl::TimeTypeInfo());
}

bool IsRecord(const TTypeInfo* Type) {
    return Type != nullptr && (Type->Kind == tkRecord || Type->Kind == tkMRecord);
}

TSubTypeKind SubType(const TTypeInfo* Type) {
    if (Type == nullptr) return stkNone;
    if (IsBoolean(Type)) return stkBoolean;
    if (Type == rtl::TypeInfo<TDateTime>()) return stkDatetime;
    if (Type == rtl::DateTypeInfo()) return stkDate;
    if (Type == rtl::TimeTypeInfo()) return stkTime;
    if (Type->Kind == tkFloat && Type->FloatType == ftCurr) return stkCurrency;
    return stkNone;
}

std::string AttName(const TRttiField& Field) {
    if (const auto* name = Field.GetAttribute<NameAttribute>()) return name->Name();
    return Field.Name;
}

std::string Privilege(const TRttiField& Field) {
    const auto* privilege = Field.GetAttribute<PrivilegeAttribute>();
    return privilege ? privilege->Name() : std::string();
}

std::string Privilege(const TRttiType& Type) {
    const auto* privilege = Type.GetAttribute<PrivilegeAttribute>();
    return privilege ? privilege->Name() : std::string();
}

} // namespace pmpUtils
