/*
 * Converts a dynamically typed value to each type it can be read as, compares two such values and
 * names type codes in text. The reading methods visit the alternative held in FValue. Empty reads
 * as zero, false or an empty result, while Null raises a cast error unless text or bytes are asked
 * for. A comparison first picks one kind for both sides, then reads both through those same
 * methods, so a conversion that fails there raises out of the comparison too. Null has to be
 * settled before that step, as the two callers of Compare do. Text is parsed with process-wide
 * format settings first, so results can change with them.
 */
#include "platform/rtl/rtlVariant.h"

#include <cmath>
#include <limits>

namespace {

// Merges several lambdas into one callable for std::visit, with overload resolution picking the
// lambda for the held alternative. An exact match wins, so bool goes to the bool lambda and not to
// int32_t. An alternative added to the variant needs its own lambda in every visit: without one it
// either fails to compile or converts silently to a handler that accepts it.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Lets Overloaded{...} deduce its lambda types; C++17 has no implicit deduction for aggregates.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Being noreturn lets value-returning functions and lambdas end in this call without a return
// statement. The source type comes first, the requested type second.
[[noreturn]] void RaiseCast(TVarType from, TVarType to) {
    throw EVariantTypeCastError("Could not convert variant of type (" + rtl::VarTypeAsText(from) + ") into type (" +
                                rtl::VarTypeAsText(to) + ")");
}

[[noreturn]] void RaiseOverflow() {
    throw EVariantOverflowError("Variant overflow");
}

// A double rounded to an integer of the range [low, high], ties to even.
int64_t RoundedInRange(double value, int64_t low, int64_t high) {
    // NaN has no integer value, so it is reported as an overflow.
    if (std::isnan(value)) RaiseOverflow();
    // Rounding comes before the range test, so the test sees the value that will be cast. In the
    // default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The largest int64_t has no exact double and converts to 2^63, so the test against high alone
    // would let 2^63 through and the cast would be undefined. The strict test against -low, which
    // is exactly 2^63, rejects it. This relies on low being the negated power of two just past
    // high, as it is for the int64_t limits.
    if (!(rounded >= static_cast<double>(low) && rounded < -static_cast<double>(low) &&
          rounded <= static_cast<double>(high)))
        RaiseOverflow();
    return static_cast<int64_t>(rounded);
}

// Numbers and dates written as text read with the process-wide settings
// first, then the invariant ones.
bool TextToDouble(const std::string& text, double& value) {
    return rtl::TryStrToFloat(text, value) || rtl::TryStrToFloat(text, value, rtl::InvariantFormatSettings());
}

bool TextToCurrency(const std::string& text, Currency& value) {
    // The settings are passed the other way round from TextToDouble: the process-wide ones are
    // explicit here, and the call without settings is the fallback.
    return rtl::TryStrToCurr(text, value, rtl::FormatSettings()) || rtl::TryStrToCurr(text, value);
}

bool TextToDateTime(const std::string& text, TDateTime& value) {
    // Text that is valid under both settings takes the process-wide reading, which matters where
    // the order of day and month differs.
    return rtl::TryStrToDateTime(text, value) || rtl::TryStrToDateTime(text, value, rtl::InvariantFormatSettings());
}

bool TextToBoolean(const std::string& text, bool& value) {
    return rtl::TryStrToBool(text, value);
}

} // namespace

// Unsigned values are kept in the signed 64-bit alternative, so 2^63 and above raise instead of
// turning negative.
int64_t Variant::CheckedUInt64(uint64_t value) {
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) RaiseOverflow();
    return static_cast<int64_t>(value);
}

// Reports the stored alternative, not a type requested earlier: text is always varUString, and an
// integer is either varInteger or varInt64, however narrow the type it was converted to.
TVarType Variant::VarType() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return varEmpty; },
                          [](NullValue) { return varNull; },
                          [](bool) { return varBoolean; },
                          [](int32_t) { return varInteger; },
                          [](int64_t) { return varInt64; },
                          [](double) { return varDouble; },
                          [](Currency) { return varCurrency; },
                          [](TDateTime) { return varDate; },
                          [](const std::string&) { return varUString; },
                          [](const TBytes&) { return varByteArray; },
                      },
                      FValue);
}

// Empty and Null both give an empty string here, unlike the numeric readings, where Null raises.
// Floats, currency and dates are formatted for display, so the text can vary with the process-wide
// settings. Only a byte array is refused. Its lambda spells out the return type because std::visit
// needs the same result type from every handler.
std::string Variant::AsString() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](NullValue) { return std::string(); },
                          [](bool b) { return rtl::BoolToStr(b, true); },
                          [](int32_t i) { return rtl::IntToStr(i); },
                          [](int64_t i) { return rtl::IntToStr(i); },
                          [](double d) { return rtl::FloatToStr(d); },
                          [](Currency c) { return rtl::CurrToStr(c, rtl::FormatSettings()); },
                          [](TDateTime t) { return rtl::DateTimeToStr(t); },
                          [](const std::string& s) { return s; },
                          [this](const TBytes&) -> std::string { RaiseCast(VarType(), varUString); },
                      },
                      FValue);
}

// True reads as -1, not 1. Fractions are rounded rather than cut off, for doubles, dates and text
// alike.
Int64 Variant::AsInt64() const {
    constexpr int64_t low = std::numeric_limits<int64_t>::min();
    constexpr int64_t high = std::numeric_limits<int64_t>::max();
    return std::visit(Overloaded{
                          [](std::monostate) -> Int64 { return 0; },
                          [](NullValue) -> Int64 { RaiseCast(varNull, varInt64); },
                          [](bool b) -> Int64 { return b ? -1 : 0; },
                          [](int32_t i) -> Int64 { return i; },
                          [](int64_t i) -> Int64 { return i; },
                          [](double d) -> Int64 { return RoundedInRange(d, low, high); },
                          [](Currency c) -> Int64 { return c.Round(); },
                          [](TDateTime t) -> Int64 { return RoundedInRange(t, low, high); },
                          [](const std::string& s) -> Int64 {
                              Int64 value = 0;
                              // The integer parse goes first to keep all digits:
                              // "9007199254740993" (2^53 + 1) would become 9007199254740992 by way
                              // of a double. The double parse then serves text with a fraction or
                              // exponent, so "2.5" gives 2.
                              if (rtl::TryStrToInt64(s, value)) return value;
                              double number = 0;
                              if (TextToDouble(s, number)) return RoundedInRange(number, low, high);
                              RaiseCast(varUString, varInt64);
                          },
                          [](const TBytes&) -> Int64 { RaiseCast(varByteArray, varInt64); },
                      },
                      FValue);
}

// Reads through AsInt64 and then narrows. The checks before that call make cast errors name
// Integer as the target, where AsInt64 would name Int64.
Integer Variant::AsInteger() const {
    if (IsNull()) RaiseCast(varNull, varInteger);
    if (std::holds_alternative<std::string>(FValue)) {
        Integer value = 0;
        if (rtl::TryStrToInt(std::get<std::string>(FValue), value)) return value;
        double number = 0;
        // The parsed number is not used; the call only separates text that is no number (cast
        // error) from a number the 32-bit parse refused. "3000000000" passes this test, is read
        // again by AsInt64, and ends as an overflow.
        if (!TextToDouble(std::get<std::string>(FValue), number)) RaiseCast(varUString, varInteger);
    }
    if (std::holds_alternative<TBytes>(FValue)) RaiseCast(varByteArray, varInteger);
    const Int64 wide = AsInt64();
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) RaiseOverflow();
    return static_cast<Integer>(wide);
}

// Integers beyond 2^53 in magnitude may lose their low digits. A date gives its raw TDateTime
// value.
double Variant::AsDouble() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](NullValue) -> double { RaiseCast(varNull, varDouble); },
                          [](bool b) { return b ? -1.0 : 0.0; },
                          [](int32_t i) { return static_cast<double>(i); },
                          [](int64_t i) { return static_cast<double>(i); },
                          [](double d) { return d; },
                          [](Currency c) { return c.ToDouble(); },
                          [](TDateTime t) { return t.Value; },
                          [](const std::string& s) {
                              double value = 0;
                              if (!TextToDouble(s, value)) RaiseCast(varUString, varDouble);
                              return value;
                          },
                          [](const TBytes&) -> double { RaiseCast(varByteArray, varDouble); },
                      },
                      FValue);
}

// Text goes straight to the currency parser and not through a double, so decimal digits do not
// pass through a binary fraction.
Currency Variant::AsCurrency() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return Currency(); },
                          [](NullValue) -> Currency { RaiseCast(varNull, varCurrency); },
                          [](bool b) { return b ? Currency(-1) : Currency(); },
                          [](int32_t i) { return Currency(i); },
                          [](int64_t i) { return Currency(i); },
                          [](double d) { return Currency::FromDouble(d); },
                          [](Currency c) { return c; },
                          [](TDateTime t) { return Currency::FromDouble(t); },
                          [](const std::string& s) {
                              Currency value;
                              if (!TextToCurrency(s, value)) RaiseCast(varUString, varCurrency);
                              return value;
                          },
                          [](const TBytes&) -> Currency { RaiseCast(varByteArray, varCurrency); },
                      },
                      FValue);
}

// A number is taken as the raw date value without a range check, the inverse of AsDouble on a
// date.
TDateTime Variant::AsDateTime() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return TDateTime(); },
                          [](NullValue) -> TDateTime { RaiseCast(varNull, varDate); },
                          [](bool b) { return TDateTime(b ? -1.0 : 0.0); },
                          [](int32_t i) { return TDateTime(i); },
                          [](int64_t i) { return TDateTime(static_cast<double>(i)); },
                          [](double d) { return TDateTime(d); },
                          [](Currency c) { return TDateTime(c.ToDouble()); },
                          [](TDateTime t) { return t; },
                          [](const std::string& s) {
                              TDateTime value;
                              if (!TextToDateTime(s, value)) RaiseCast(varUString, varDate);
                              return value;
                          },
                          [](const TBytes&) -> TDateTime { RaiseCast(varByteArray, varDate); },
                      },
                      FValue);
}

// Any nonzero number is true, so the round trip is not exact: 5 reads as true, and true reads back
// as -1. Text goes only to the Boolean parser, without the number parse that the numeric readings
// use.
bool Variant::AsBoolean() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [](NullValue) -> bool { RaiseCast(varNull, varBoolean); },
                          [](bool b) { return b; },
                          [](int32_t i) { return i != 0; },
                          [](int64_t i) { return i != 0; },
                          [](double d) { return d != 0; },
                          [](Currency c) { return c != 0; },
                          [](TDateTime t) { return t.Value != 0; },
                          [](const std::string& s) {
                              bool value = false;
                              if (!TextToBoolean(s, value)) RaiseCast(varUString, varBoolean);
                              return value;
                          },
                          [](const TBytes&) -> bool { RaiseCast(varByteArray, varBoolean); },
                      },
                      FValue);
}

// Null gives an empty array here instead of raising. Text is not reinterpreted as its bytes; it
// raises like a number does.
TBytes Variant::AsBytes() const {
    if (IsEmpty() || IsNull()) return {};
    if (const auto* bytes = std::get_if<TBytes>(&FValue)) return *bytes;
    RaiseCast(VarType(), varByteArray);
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

// The kinds a pair can be compared as. Dates have no kind of their own and fall under Float.
enum class TCompareKind { Ordinal, Currency, Float, Text, Bytes };

// False for Empty, which CommonKind groups with text but Compare must tell apart from it.
bool IsText(const Variant& v) {
    return std::holds_alternative<std::string>(v.Value());
}
bool IsBytes(const Variant& v) {
    return std::holds_alternative<TBytes>(v.Value());
}

bool IsOrdinalKind(const Variant& v) {
    const auto& s = v.Value();
    return std::holds_alternative<bool>(s) || std::holds_alternative<int32_t>(s) || std::holds_alternative<int64_t>(s);
}

// Needs only operator<, so it serves numbers, Currency, strings and byte vectors alike; the last
// two compare lexicographically, with a prefix the smaller.
template <typename T> int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The kind both sides are compared as: the wider of the two, with text read
// as the other side's kind.
TCompareKind CommonKind(const Variant& a, const Variant& b) {
    // Empty adapts to the other side as text does: against text it is an empty string, against a
    // number it is 0.
    const bool textA = IsText(a) || a.IsEmpty();
    const bool textB = IsText(b) || b.IsEmpty();
    // A single byte array decides the kind, so Compare raises when the other side is anything
    // else, Empty included.
    if (IsBytes(a) || IsBytes(b)) return TCompareKind::Bytes;
    if (textA && textB) return TCompareKind::Text;
    // At most one side is text or Empty from here on, so number is always a side with a kind of
    // its own, and other may be the adaptable one.
    const Variant& number = textA ? b : a;
    const Variant& other = textA ? a : b;
    const bool otherNumeric = !IsText(other) && !other.IsEmpty();
    auto kindOf = [](const Variant& v) {
        if (IsOrdinalKind(v)) return TCompareKind::Ordinal;
        if (std::holds_alternative<Currency>(v.Value())) return TCompareKind::Currency;
        // Takes in doubles and dates. Null would land here as well, so callers must rule it out
        // first.
        return TCompareKind::Float;
    };
    const TCompareKind first = kindOf(number);
    if (!otherNumeric) return first;
    const TCompareKind second = kindOf(other);
    if (first == TCompareKind::Float || second == TCompareKind::Float) return TCompareKind::Float;
    if (first == TCompareKind::Currency || second == TCompareKind::Currency) return TCompareKind::Currency;
    return TCompareKind::Ordinal;
}

// Returns -1, 0 or 1. Text that cannot be read as the other side's kind raises, so even an
// equality test of 5 against "abc" throws.
int Compare(const Variant& a, const Variant& b) {
    switch (CommonKind(a, b)) {
    case TCompareKind::Text:
        // Compares bytes and is case-sensitive; two numeric strings are still text, so "10" sorts
        // before "9".
        return Order(a.AsString(), b.AsString());
    case TCompareKind::Bytes:
        if (!IsBytes(a)) RaiseCast(a.VarType(), varByteArray);
        if (!IsBytes(b)) RaiseCast(b.VarType(), varByteArray);
        return Order(std::get<TBytes>(a.Value()), std::get<TBytes>(b.Value()));
    case TCompareKind::Ordinal:
        // A Boolean against text reads the text as a Boolean ("True" = True),
        // ordered as the integers -1 and 0.
        if ((std::holds_alternative<bool>(a.Value()) && IsText(b)) ||
            (std::holds_alternative<bool>(b.Value()) && IsText(a)))
            return Order(a.AsBoolean() ? -1 : 0, b.AsBoolean() ? -1 : 0);
        // Reading both as integers would round the text: 4 against "4.5" would come out equal,
        // where as doubles 4 is the smaller.
        if (IsText(a) || IsText(b)) {
            // Text against an integer may hold a fraction.
            return Order(a.AsDouble(), b.AsDouble());
        }
        // Booleans take part as -1 and 0, so True equals -1 and is less than 1. Empty counts as 0
        // and therefore equals False.
        return Order(a.AsInt64(), b.AsInt64());
    case TCompareKind::Currency:
        return Order(a.AsCurrency(), b.AsCurrency());
    case TCompareKind::Float: {
        // A date against text reads the text as a date.
        const bool dateA = std::holds_alternative<TDateTime>(a.Value());
        const bool dateB = std::holds_alternative<TDateTime>(b.Value());
        // Only real text takes this path; Empty against a date falls through to the double
        // comparison as 0.
        if ((dateA && IsText(b)) || (dateB && IsText(a))) return Order(a.AsDateTime().Value, b.AsDateTime().Value);
        return Order(a.AsDouble(), b.AsDouble());
    }
    }
    return 0;
}

} // namespace

// Two Nulls are equal here, and Null differs from everything else, Empty included. Values of
// different types can be equal, such as the integer 1 and the double 1.0.
bool operator==(const Variant& a, const Variant& b) {
    return rtl::VarCompareValue(a, b) == vrEqual;
}

// Null sorts before every other value and is not less than itself. This must be handled here,
// since VarCompareValue gives a lone Null no order, only vrNotEqual.
bool operator<(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
    return Compare(a, b) < 0;
}

namespace rtl {

TVarType VarType(const Variant& value) {
    return value.VarType();
}
bool VarIsNull(const Variant& value) {
    return value.IsNull();
}
bool VarIsEmpty(const Variant& value) {
    return value.IsEmpty();
}
// Null does not count as clear.
bool VarIsClear(const Variant& value) {
    return value.IsEmpty();
}

bool VarIsStr(const Variant& value) {
    const TVarType type = value.VarType();
    return type == varString || type == varUString || type == varOleStr;
}

// Booleans count as ordinal, and so as numeric in VarIsNumeric. Of the types listed, VarType()
// yields only varInteger, varBoolean and varInt64.
bool VarIsOrdinal(const Variant& value) {
    switch (value.VarType()) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

// Currency counts as a float, but a date does not, although comparisons treat dates as Float.
bool VarIsFloat(const Variant& value) {
    const TVarType type = value.VarType();
    return type == varSingle || type == varDouble || type == varCurrency;
}

bool VarIsNumeric(const Variant& value) {
    return VarIsOrdinal(value) || VarIsFloat(value);
}

// The array and by-reference flags become prefixes and are masked off before the base type is
// looked up, so varArray and varByRef with varInteger give "Array ByRef Integer". An unlisted base
// type is shown as "$" and four hex digits. The cast error messages are built from these names.
std::string VarTypeAsText(TVarType type) {
    std::string prefix;
    if (type & varArray) prefix = "Array ";
    if (type & varByRef) prefix += "ByRef ";
    switch (static_cast<TVarType>(type & varTypeMask)) {
    case varEmpty:
        return prefix + "Empty";
    case varNull:
        return prefix + "Null";
    case varSmallint:
        return prefix + "Smallint";
    case varInteger:
        return prefix + "Integer";
    case varSingle:
        return prefix + "Single";
    case varDouble:
        return prefix + "Double";
    case varCurrency:
        return prefix + "Currency";
    case varDate:
        return prefix + "Date";
    case varOleStr:
        return prefix + "OleStr";
    case varDispatch:
        return prefix + "Dispatch";
    case varError:
        return prefix + "Error";
    case varBoolean:
        return prefix + "Boolean";
    case varVariant:
        return prefix + "Variant";
    case varUnknown:
        return prefix + "Unknown";
    case varShortInt:
        return prefix + "ShortInt";
    case varByte:
        return prefix + "Byte";
    case varWord:
        return prefix + "Word";
    case varLongWord:
        return prefix + "LongWord";
    case varInt64:
        return prefix + "Int64";
    case varUInt64:
        return prefix + "UInt64";
    case varString:
        return prefix + "String";
    case varAny:
        return prefix + "Any";
    case varUString:
        return prefix + "UnicodeString";
    default:
        return prefix + "$" + IntToHex(static_cast<Integer>(type & varTypeMask), 4);
    }
}

std::string VarToStr(const Variant& value) {
    return value.AsString();
}

// The default replaces Null only; Empty still gives an empty string.
std::string VarToStrDef(const Variant& value, const std::string& defaultValue) {
    return value.IsNull() ? defaultValue : value.AsString();
}

namespace {

// Reads the value as Int64, with that method's rounding, and raises an overflow outside [low,
// high]: 256 as varByte raises.
Variant IntegerInRange(const Variant& value, TVarType type, int64_t low, int64_t high) {
    if (value.IsNull()) RaiseCast(varNull, type);
    const Int64 wide = value.AsInt64();
    if (wide < low || wide > high) RaiseOverflow();
    // The range decides the stored type, not the value: varWord results are held as 32-bit
    // integers, while varLongWord results are held as Int64 even when small, because 4294967295
    // would not fit.
    return high > std::numeric_limits<int32_t>::max() ? Variant(wide) : Variant(static_cast<int32_t>(wide));
}

} // namespace

// Converts by way of the reading methods, so the result has the nearest stored type, which may
// differ from the one asked for: varByte yields a varInteger value.
Variant VarAsType(const Variant& value, TVarType type) {
    // These two targets discard the value and must come before the Null check, so that Null itself
    // can be turned into either.
    if (type == varNull) return Variant::Null();
    if (type == varEmpty) return Variant();
    // Stricter than the direct readings: Null to text or to a byte array raises here, though
    // AsString and AsBytes accept it.
    if (value.IsNull()) RaiseCast(varNull, type);
    switch (type) {
    case varSmallint:
        return IntegerInRange(value, type, -32768, 32767);
    case varShortInt:
        return IntegerInRange(value, type, -128, 127);
    case varByte:
        return IntegerInRange(value, type, 0, 255);
    case varWord:
        return IntegerInRange(value, type, 0, 65535);
    case varLongWord:
        return IntegerInRange(value, type, 0, 0xFFFFFFFFll);
    case varInteger:
        return value.AsInteger();
    case varInt64:
    case varUInt64:
        return value.AsInt64();
    case varSingle:
        // The trip through float drops the extra precision, then the result is stored as a double:
        // 0.1 becomes about 0.100000001.
        return static_cast<double>(static_cast<float>(value.AsDouble()));
    case varDouble:
        return value.AsDouble();
    case varCurrency:
        return value.AsCurrency();
    case varDate:
        return value.AsDateTime();
    case varBoolean:
        return value.AsBoolean();
    case varOleStr:
    case varString:
    case varUString:
        return value.AsString();
    default:
        if (type == varByteArray) return value.AsBytes();
        RaiseCast(value.VarType(), type);
    }
}

// A Null on either side is settled before Compare: two Nulls are equal, one alone is vrNotEqual
// and never less or greater. Without Null the result is one of the three ordered outcomes, or an
// exception when a side cannot be converted.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull() ? vrEqual : vrNotEqual;
    const int order = Compare(a, b);
    return order < 0 ? vrLessThan : (order > 0 ? vrGreaterThan : vrEqual);
}

bool VarSameValue(const Variant& a, const Variant& b) {
    return VarCompareValue(a, b) == vrEqual;
}

} // namespace rtl
