#pragma once

// Variant: a tagged value of one of the kinds empty, null, Boolean, Integer,
// Int64, Double, Currency, TDateTime, string (UTF-8) or byte array, with the
// runtime's conversions between them.
//
// Conversion rules:
// - empty reads as 0, "", False, an empty array; null reads as "" through
//   AsString/VarToStr and an empty array through AsBytes, and raises
//   EVariantTypeCastError for every other kind ("Could not convert variant of
//   type (Null) into type (Integer)").
// - Booleans read as -1/0 and "True"/"False"; the strings "True"/"False" (any
//   case) read as Booleans, as do numbers (0 is False).
// - Numbers and dates read from strings with the process-wide format settings,
//   falling back to the invariant ones; they are written with the process-wide
//   settings (FloatToStr, CurrToStr, DateTimeToStr).
// - Fractions read as integers round to nearest, ties to even; a value that
//   does not fit raises EVariantOverflowError.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

RTL_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);

// The runtime's variant type codes.
enum TVarType : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varAny = 0x0101,
    varUString = 0x0102,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

// A byte array is the kind varArray | varByte.
inline constexpr TVarType varByteArray = static_cast<TVarType>(varArray | varByte);

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
    struct NullValue {
        friend bool operator==(NullValue, NullValue) = default;
    };

    Variant() = default; // empty
    Variant(NullValue) : FValue(NullValue{}) {}
    Variant(bool value) : FValue(value) {}
    // Integers up to 32 bits (and unsigned up to 16) hold an Integer; wider
    // ones an Int64. An unsigned 64-bit value beyond Int64 raises
    // EVariantOverflowError.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) Variant(T value) {
        if constexpr (std::is_signed_v<T> ? sizeof(T) <= 4 : sizeof(T) <= 2)
            FValue = static_cast<int32_t>(value);
        else if constexpr (std::is_signed_v<T> || sizeof(T) == 4)
            FValue = static_cast<int64_t>(value);
        else
            FValue = CheckedUInt64(static_cast<uint64_t>(value));
    }
    Variant(double value) : FValue(value) {}
    Variant(float value) : FValue(static_cast<double>(value)) {}
    Variant(Currency value) : FValue(value) {}
    Variant(TDateTime value) : FValue(value) {}
    Variant(const char* text) : FValue(std::string(text ? text : "")) {}
    Variant(std::string text) : FValue(std::move(text)) {}
    Variant(std::string_view text) : FValue(std::string(text)) {}
    Variant(TBytes bytes) : FValue(std::move(bytes)) {}

    static Variant Null() { return Variant(NullValue{}); }
    static Variant Unassigned() { return Variant(); }

    TVarType VarType() const;
    bool IsEmpty() const { return FValue.index() == 0; }
    bool IsNull() const { return std::holds_alternative<NullValue>(FValue); }
    // Neither empty nor null.
    bool IsAssigned() const { return !IsEmpty() && !IsNull(); }

    std::string AsString() const;
    Integer AsInteger() const;
    Int64 AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    TBytes AsBytes() const;

    // Equality and order with the runtime's rules: null equals null and is
    // below every other value; empty compares as 0 or ""; a string compared
    // with a number (Boolean, date) is read as one first (EVariantTypeCastError
    // when it does not read).
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
    friend bool operator<=(const Variant& a, const Variant& b) { return !(b < a); }
    friend bool operator>=(const Variant& a, const Variant& b) { return !(a < b); }

    // The held value, for code that switches on the kind.
    using Storage = std::variant<std::monostate, NullValue, bool, int32_t, int64_t, double, Currency, TDateTime,
                                 std::string, TBytes>;
    const Storage& Value() const { return FValue; }

private:
    static int64_t CheckedUInt64(uint64_t value);

    Storage FValue;
};

namespace rtl {

inline Variant Null() {
    return Variant::Null();
}
inline Variant Unassigned() {
    return Variant::Unassigned();
}

TVarType VarType(const Variant& value);
bool VarIsNull(const Variant& value);
bool VarIsEmpty(const Variant& value);
// Empty (unassigned).
bool VarIsClear(const Variant& value);
bool VarIsStr(const Variant& value);
// Ordinal (integers and Booleans) or float (Double, Currency).
bool VarIsNumeric(const Variant& value);
bool VarIsOrdinal(const Variant& value);
bool VarIsFloat(const Variant& value);
// The type's name as error texts show it: "Null", "Integer", "UnicodeString",
// "Array Byte".
std::string VarTypeAsText(TVarType type);

// Null and empty give "".
std::string VarToStr(const Variant& value);
// Null gives defaultValue, empty gives "".
std::string VarToStrDef(const Variant& value, const std::string& defaultValue);
// The value converted to the given kind; a kind that Variant cannot hold maps
// to the nearest one it can (varSmallint to Integer after a range check,
// varSingle to Double, varOleStr to string). Null converts only to null or
// empty.
Variant VarAsType(const Variant& value, TVarType type);
// vrNotEqual when exactly one side is null.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);

} // namespace rtl
