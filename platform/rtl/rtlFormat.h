#pragma once

// Format settings and the conversions between numbers and text.
//
// Every conversion here is independent of the C locale: numbers are written and
// read with the separators of a TFormatSettings only. The routines without a
// settings argument use the process-wide rtl::FormatSettings(), which starts as
// the invariant settings ("." decimal separator, English names).

#include "platform/rtl/rtlTypes.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Currency;

struct TFormatSettings {
    std::string CurrencyString;
    Byte CurrencyFormat = 0;
    Byte CurrencyDecimals = 2;
    // Separators are one character each, held as UTF-8 text.
    std::string DateSeparator;
    std::string TimeSeparator;
    std::string ListSeparator;
    std::string ShortDateFormat;
    std::string LongDateFormat;
    std::string TimeAMString;
    std::string TimePMString;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    std::array<std::string, 12> ShortMonthNames; // January first
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames; // Sunday first
    std::array<std::string, 7> LongDayNames;
    std::string ThousandSeparator;
    std::string DecimalSeparator;
    Word TwoDigitYearCenturyWindow = 50;
    Byte NegCurrFormat = 0;
};

// The forms of FloatToStrF and CurrToStrF.
enum TFloatFormat : int { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// One argument of rtl::Format. Booleans are refused at compile time: the
// format specifiers have no Boolean form.
class FormatArg {
public:
    enum class Kind { Int32, Int64, UInt64, Double, Currency, Text, Pointer };

    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            FKind = sizeof(T) <= 4 ? Kind::Int32 : Kind::Int64;
            FInt = static_cast<int64_t>(value);
        } else if constexpr (sizeof(T) <= 2) {
            FKind = Kind::Int32;
            FInt = static_cast<int64_t>(value);
        } else if constexpr (sizeof(T) == 4) {
            // A 32-bit unsigned value keeps its width for %x and %u.
            FKind = Kind::Int32;
            FInt = static_cast<int32_t>(value);
        } else {
            FKind = Kind::UInt64;
            FUInt = static_cast<uint64_t>(value);
        }
    }
    FormatArg(bool) = delete;
    FormatArg(char c) : FKind(Kind::Text), FText(1, c) {}
    FormatArg(double value) : FKind(Kind::Double), FDouble(value) {}
    FormatArg(float value) : FKind(Kind::Double), FDouble(value) {}
    FormatArg(const Currency& value);
    FormatArg(const char* text) : FKind(Kind::Text), FText(text ? text : ""), FPointer(text) {}
    FormatArg(const std::string& text) : FKind(Kind::Text), FText(text) {}
    FormatArg(std::string_view text) : FKind(Kind::Text), FText(text) {}
    FormatArg(const void* pointer) : FKind(Kind::Pointer), FPointer(pointer) {}
    FormatArg(std::nullptr_t) : FKind(Kind::Pointer) {}

    Kind GetKind() const { return FKind; }
    int64_t IntValue() const { return FInt; }
    uint64_t UIntValue() const { return FUInt; }
    double DoubleValue() const { return FDouble; }
    int64_t CurrencyRaw() const { return FInt; } // ten-thousandths
    const std::string& TextValue() const { return FText; }
    const void* PointerValue() const { return FPointer; }

private:
    Kind FKind = Kind::Int32;
    int64_t FInt = 0;
    uint64_t FUInt = 0;
    double FDouble = 0;
    std::string FText;
    const void* FPointer = nullptr;
};

namespace rtl {

// The invariant settings: "." decimal, "," thousands, "/" and ":" separators,
// "MM/dd/yyyy", English month and day names, "AM"/"PM".
const TFormatSettings& InvariantFormatSettings();
// The process-wide default settings, initialised from the invariant ones. Set
// them at start-up, before other threads read them.
TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);
// Settings built from the user's POSIX locale (LC_NUMERIC, LC_TIME, LC_MONETARY
// of the environment); the invariant values fill what the locale does not give.
TFormatSettings LocaleFormatSettings();

// Integers.
std::string IntToStr(Int64 value);
std::string UIntToStr(UInt64 value);
// Upper-case hex digits, at least `digits` of them; a negative value shows its
// two's complement in the width of its type (Integer: 8, Int64: 16 digits).
std::string IntToHex(Integer value, int digits);
std::string IntToHex(Int64 value, int digits);
std::string IntToHex(Cardinal value, int digits);
std::string IntToHex(UInt64 value, int digits);

// Decimal or hex ("$1F", "0x1F") text, leading blanks allowed; an optional sign.
// Hex text may give the whole unsigned range of the width ("$FFFFFFFF" is -1).
// Failure: EConvertError "'<text>' is not a valid integer value".
Integer StrToInt(std::string_view text);
Integer StrToIntDef(std::string_view text, Integer defaultValue);
[[nodiscard]] bool TryStrToInt(std::string_view text, Integer& value);
Int64 StrToInt64(std::string_view text);
Int64 StrToInt64Def(std::string_view text, Int64 defaultValue);
[[nodiscard]] bool TryStrToInt64(std::string_view text, Int64& value);

// Floating point. FloatToStr is the general form with 15 significant digits:
// "0.1", "1E20", "1.5E-7", "123456789012345", "1.23456789012346E15", "NAN",
// "INF", "-INF". Decimal rounding of shown digits is half away from zero.
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
// Picture formats: "0.00", "#,##0.00", "0.###E+00", literal text in quotes,
// up to three sections "positive;negative;zero". An empty format is FloatToStr.
std::string FormatFloat(std::string_view format, double value);
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings);

// Blanks around the number are allowed, thousand separators are not; an
// exponent ("1.5E-7") and "NAN", "INF", "-INF" are read.
// Failure: EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, const TFormatSettings& settings);
double StrToFloatDef(std::string_view text, double defaultValue);
double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& settings);
[[nodiscard]] bool TryStrToFloat(std::string_view text, double& value);
[[nodiscard]] bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings);

// Booleans: "-1"/"0", or "True"/"False" with useBoolStrs. Reading accepts
// "True"/"False" in any case and numbers (0 is false, any other true).
// Failure: EConvertError "'<text>' is not a valid boolean value".
std::string BoolToStr(bool value, bool useBoolStrs = false);
bool StrToBool(std::string_view text);
bool StrToBoolDef(std::string_view text, bool defaultValue);
[[nodiscard]] bool TryStrToBool(std::string_view text, bool& value);

// The runtime's Format: %d %u %e %f %g %n %m %p %s %x (any case), "%%",
// an index ("%1:s"), "-" for left alignment, width and precision ("*" takes
// them from the arguments). Widths and %s precisions count UTF-16 code units.
// Failure: EConvertError "Format '<fmt>' invalid or incompatible with argument",
// or "No argument for format '<fmt>'" when the arguments run out.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string Format(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& settings);
std::string Format(std::string_view format, const std::vector<FormatArg>& args);
std::string Format(std::string_view format, const std::vector<FormatArg>& args, const TFormatSettings& settings);

} // namespace rtl
