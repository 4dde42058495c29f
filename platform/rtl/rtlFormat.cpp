/*
 * Converts integers, floating-point numbers and booleans to text and back, fills templates with
 * typed arguments, and holds the format settings these conversions read. Integer text goes through
 * one scanner and one hex writer, while floating-point values become a TDecimal that the detail
 * routines lay out. For numbers and booleans the Try routines do the reading and return false on
 * failure; the raising and defaulting forms are thin layers over them. Overloads without a
 * settings argument use the one process-wide object, which starts as a copy of the invariant
 * settings.
 */
#include "platform/rtl/rtlFormat.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNumberText.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <locale.h>

// The amount is kept as its raw integer in FInt, and %f, %n and %m later build their digits from
// that integer, so it is not rounded through a double.
FormatArg::FormatArg(const Currency& value) : FKind(Kind::Currency), FInt(value.Raw()) {}

namespace rtl {

using detail::TDecimal;

// ---------------------------------------------------------------------------
// Settings

namespace {

TFormatSettings MakeInvariant() {
    TFormatSettings s;
    s.CurrencyString = "\xC2\xA4"; // U+00A4, the generic currency sign
    s.CurrencyFormat = 0;
    s.CurrencyDecimals = 2;
    s.DateSeparator = "/";
    s.TimeSeparator = ":";
    s.ListSeparator = ",";
    s.ShortDateFormat = "MM/dd/yyyy";
    s.LongDateFormat = "dddd, dd MMMMM yyyy";
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    s.ShortTimeFormat = "HH:mm";
    s.LongTimeFormat = "HH:mm:ss";
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.ThousandSeparator = ",";
    s.DecimalSeparator = ".";
    s.TwoDigitYearCenturyWindow = 50;
    s.NegCurrFormat = 0;
    return s;
}

// strftime conversions of a POSIX date or time format, as date-time pictures.
std::string PictureFromStrftime(std::string_view format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Literal letters are quoted one by one, so that the picture does not read them as fields:
        // "%d de %B" becomes dd "d""e" MMMM. A '%' that ends the format is kept as plain text.
        if (c != '%' || i + 1 >= format.size()) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                out += std::string("\"") + c + "\"";
            else
                out += c;
            continue;
        }
        char spec = format[++i];
        // Flags and widths of glibc (%-d, %Ey, %Od) do not change the field.
        while (
            (spec == '-' || spec == '_' || spec == '0' || spec == '^' || spec == '#' || spec == 'E' || spec == 'O') &&
            i + 1 < format.size())
            spec = format[++i];
        switch (spec) {
        case 'd':
            out += "dd";
            break;
        case 'e':
            out += "d";
            break;
        case 'm':
            out += "MM";
            break;
        case 'y':
            out += "yy";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'b':
        case 'h':
            out += "MMM";
            break;
        case 'B':
            out += "MMMM";
            break;
        case 'a':
            out += "ddd";
            break;
        case 'A':
            out += "dddd";
            break;
        case 'H':
        case 'k':
            out += "hh";
            break;
        // The 12-hour conversions give the same hh as the 24-hour ones; what marks the 12-hour
        // clock in the picture is the AMPM that %p, %P or %r adds.
        case 'I':
        case 'l':
            out += "hh";
            break;
        case 'M':
            out += "nn";
            break;
        case 'S':
            out += "ss";
            break;
        case 'p':
        case 'P':
            out += "AMPM";
            break;
        case 'D':
            out += "MM/dd/yy";
            break;
        case 'F':
            out += "yyyy-MM-dd";
            break;
        case 'T':
            out += "hh:nn:ss";
            break;
        case 'R':
            out += "hh:nn";
            break;
        case 'r':
            out += "hh:nn:ss AMPM";
            break;
        case '%':
            out += '%';
            break;
        default:
            break;
        }
    }
    return out;
}

// The first character of a format that is not a letter, a blank or a quote:
// the separator the format uses between its fields.
std::string SeparatorOf(std::string_view picture, const std::string& fallback) {
    // Quoted text is skipped because PictureFromStrftime puts literal letters in quotes.
    // dd.MM.yyyy gives ".", and a picture of only letters, blanks and quoted text gives the
    // fallback.
    bool quoted = false;
    for (const char c : picture) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
        return std::string(1, c);
    }
    return fallback;
}

} // namespace

const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings invariant = MakeInvariant();
    return invariant;
}

// Callers get the live object, not a copy: a change through the reference shows in the next
// conversion that is called without settings.
TFormatSettings& FormatSettings() {
    static TFormatSettings current = InvariantFormatSettings();
    return current;
}

void SetFormatSettings(const TFormatSettings& settings) {
    FormatSettings() = settings;
}

TFormatSettings LocaleFormatSettings() {
    TFormatSettings s = InvariantFormatSettings();
    // newlocale makes a separate object, so the locale of the process stays as it is. When it
    // fails, the invariant settings come back unchanged.
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) return s;
    // The text is copied at once, because nl_langinfo_l returns storage that a later call may
    // overwrite and that freelocale may release.
    auto info = [&](nl_item item) { return std::string(nl_langinfo_l(item, locale)); };
    const std::string radix = info(RADIXCHAR);
    if (!radix.empty()) s.DecimalSeparator = radix;
    // Taken even when empty, since a locale may not group digits at all; an empty decimal
    // separator, by contrast, leaves the default in place.
    s.ThousandSeparator = info(THOUSEP);
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[static_cast<size_t>(i)] = info(static_cast<nl_item>(ABMON_1 + i));
        s.LongMonthNames[static_cast<size_t>(i)] = info(static_cast<nl_item>(MON_1 + i));
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[static_cast<size_t>(i)] = info(static_cast<nl_item>(ABDAY_1 + i));
        s.LongDayNames[static_cast<size_t>(i)] = info(static_cast<nl_item>(DAY_1 + i));
    }
    s.TimeAMString = info(AM_STR);
    s.TimePMString = info(PM_STR);
    const std::string dateFormat = PictureFromStrftime(info(D_FMT));
    if (!dateFormat.empty()) {
        s.ShortDateFormat = dateFormat;
        s.DateSeparator = SeparatorOf(dateFormat, s.DateSeparator);
    }
    const std::string timeFormat = PictureFromStrftime(info(T_FMT));
    if (!timeFormat.empty()) {
        s.LongTimeFormat = timeFormat;
        s.TimeSeparator = SeparatorOf(timeFormat, s.TimeSeparator);
        // The short time is the long one without its seconds.
        std::string shortTime = timeFormat;
        // Must follow the assignment of TimeSeparator, which is part of the searched text.
        // hh:nn:ss AMPM becomes hh:nn AMPM; a picture without that exact piece makes the short
        // format equal to the long one.
        const auto seconds = shortTime.find(s.TimeSeparator + "ss");
        if (seconds != std::string::npos) shortTime.erase(seconds, s.TimeSeparator.size() + 2);
        s.ShortTimeFormat = shortTime;
    }
    // CRNCYSTR is the symbol behind '-' (before the amount), '+' (after it) or
    // '.' (in place of the decimal point).
    const std::string currency = info(CRNCYSTR);
    // An empty text or a lone sign names no symbol, so the invariant currency fields stay. "-$"
    // gives "$" before the amount; '.' is handled like '-'.
    if (currency.size() > 1) {
        s.CurrencyString = currency.substr(1);
        const bool after = currency[0] == '+';
        s.CurrencyFormat = after ? 3 : 0;
        s.NegCurrFormat = after ? 8 : 1;
    }
    freelocale(locale);
    return s;
}

// ---------------------------------------------------------------------------
// Integers

namespace {

std::string HexDigits(uint64_t value, int digits) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string out(buffer, result.ptr);
    for (char& c : out)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
    // digits is a minimum: 255 with 4 gives 00FF, with 1 gives FF. Zero or a negative count adds
    // nothing.
    if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
    return out;
}

// Reads an integer as the runtime does: leading blanks, a sign, decimal digits
// or "$"/"0x" and hex digits, nothing after. Decimal text must fit the signed
// range; hex text may use the whole unsigned range of `bits`.
bool ScanInteger(std::string_view text, int bits, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // One sign at most, and it must come directly before the digits or the hex prefix: "-$10" is
    // read, "$-10" and "- 5" are not.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses empty text, blanks alone, a sign alone and a bare prefix such as "$" or "0x".
    if (i >= text.size()) return false;
    uint64_t magnitude = 0;
    // The largest magnitude accepted. For decimal text it is 2^63 or 2^31, one above the positive
    // maximum, so that the lowest negative value can be read; the positive case is refused after
    // the loop.
    const uint64_t limit = base == 16 ? (bits == 64 ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFull)
                                      : (bits == 64 ? uint64_t{1} << 63 : uint64_t{1} << 31);
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Tests before multiplying, so magnitude never wraps. With 32 bits, "2147483648" reaches
        // its last digit with 214748364, equal to (2147483648 - 8) / 10, and passes; a last 9
        // makes the quotient 214748363 and fails.
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (base == 10) {
        // The signed range: one more below zero than above.
        if (!negative && magnitude == limit) return false;
        // Negating in unsigned arithmetic lets the lowest value through: 2^63 has no positive
        // int64_t counterpart.
        value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }
    // Hex text is a bit pattern of the width.
    if (bits == 32) {
        // "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1. "-$80000000" would be 2147483648, which the
        // range check below refuses.
        const int64_t pattern = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        value = negative ? -pattern : pattern;
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
    } else {
        const auto pattern = static_cast<int64_t>(magnitude);
        // Negating the lowest int64_t would overflow, so "-$8000000000000000" is refused.
        if (negative && pattern == std::numeric_limits<int64_t>::min()) return false;
        value = negative ? -pattern : pattern;
    }
    return true;
}

} // namespace

std::string IntToStr(Int64 value) {
    return std::to_string(value);
}
std::string UIntToStr(UInt64 value) {
    return std::to_string(value);
}
std::string IntToHex(Integer value, int digits) {
    // The cast to 32 bits first keeps a negative Integer at eight digits: -1 gives FFFFFFFF, not
    // sixteen F's.
    return HexDigits(static_cast<uint32_t>(value), digits);
}
std::string IntToHex(Int64 value, int digits) {
    return HexDigits(static_cast<uint64_t>(value), digits);
}
std::string IntToHex(Cardinal value, int digits) {
    return HexDigits(value, digits);
}
std::string IntToHex(UInt64 value, int digits) {
    return HexDigits(value, digits);
}

bool TryStrToInt(std::string_view text, Integer& value) {
    // ScanInteger may write its result before it refuses it, so it gets a local variable and the
    // caller's value stays untouched on failure.
    int64_t wide = 0;
    if (!ScanInteger(text, 32, wide)) return false;
    value = static_cast<Integer>(wide);
    return true;
}

Integer StrToInt(std::string_view text) {
    Integer value = 0;
    if (!TryStrToInt(text, value)) RaiseNotValid(text, "integer value");
    return value;
}

Integer StrToIntDef(std::string_view text, Integer defaultValue) {
    Integer value = 0;
    // The default also replaces numbers out of range, such as "3000000000", not just unreadable
    // text.
    return TryStrToInt(text, value) ? value : defaultValue;
}

bool TryStrToInt64(std::string_view text, Int64& value) {
    int64_t wide = 0;
    if (!ScanInteger(text, 64, wide)) return false;
    value = wide;
    return true;
}

Int64 StrToInt64(std::string_view text) {
    Int64 value = 0;
    if (!TryStrToInt64(text, value)) RaiseNotValid(text, "integer value");
    return value;
}

Int64 StrToInt64Def(std::string_view text, Int64 defaultValue) {
    Int64 value = 0;
    return TryStrToInt64(text, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// Floating point

std::string FloatToStr(double value) {
    return FloatToStr(value, FormatSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
    return FloatToStrF(value, ffGeneral, detail::DoublePrecision, 0, settings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings) {
    const int capped = std::clamp(precision, 1, detail::DoublePrecision);
    return detail::DecimalToText(detail::DecimalFromDouble(value, capped), format, capped, digits,
                                 detail::DoublePrecision, settings);
}

std::string FormatFloat(std::string_view format, double value) {
    return FormatFloat(format, value, FormatSettings());
}

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings) {
    if (format.empty()) return FloatToStr(value, settings);
    return detail::DecimalToPicture(format, detail::DecimalFromDouble(value, detail::DoublePrecision),
                                    detail::DoublePrecision, settings);
}

bool TryStrToFloat(std::string_view text, double& value) {
    return TryStrToFloat(text, value, FormatSettings());
}

namespace {

// Plain decimal text: an optional "-", digits, and a "." with digits after
// it; nothing else, and short enough that no double overflows.
bool IsPlainDecimal(std::string_view text) {
    // Forms such as "+1", ".5", "1." and "1e3" are refused here and left to ScanNumber.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (text.size() - i == 0 || text.size() > 64) return false;
    const size_t integers = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == integers) return false;
    if (i == text.size()) return true;
    if (text[i] != '.') return false;
    const size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i == text.size() && i > fraction;
}

} // namespace

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
    // The common stored form, read directly: the same correctly rounded
    // value as through the scanned digits, and zero without a sign.
    if (settings.DecimalSeparator == "." && IsPlainDecimal(text)) {
        double parsed = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
            value = parsed == 0 ? 0.0 : parsed;
            return true;
        }
    }
    detail::TScannedNumber number;
    if (!detail::ScanNumber(text, settings.DecimalSeparator, number)) return false;
    if (number.NaN) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (number.Infinite) {
        value = number.Negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (number.Digits.empty()) {
        value = 0;
        return true;
    }
    // The scanned digits are a fraction scaled by a power of ten: Digits "125" with Exponent 2
    // gives "0.125e2", which is 12.5. from_chars then rounds correctly and ignores the process
    // locale.
    const std::string canonical = "0." + number.Digits + "e" + std::to_string(number.Exponent);
    double parsed = 0;
    const auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), parsed);
    // from_chars reports overflow and underflow by the same code, so the exponent's sign tells
    // them apart: "0.1e400" is refused, "0.1e-400" becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large is not a value.
        if (number.Exponent > 0) return false;
        parsed = 0;
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = number.Negative ? -parsed : parsed;
    return true;
}

double StrToFloat(std::string_view text) {
    return StrToFloat(text, FormatSettings());
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
    double value = 0;
    if (!TryStrToFloat(text, value, settings)) RaiseNotValid(text, "floating point value");
    return value;
}

double StrToFloatDef(std::string_view text, double defaultValue) {
    return StrToFloatDef(text, defaultValue, FormatSettings());
}

double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& settings) {
    double value = 0;
    return TryStrToFloat(text, value, settings) ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// Booleans

std::string BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs) return value ? "True" : "False";
    return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view text, bool& value) {
    if (SameText(text, "true")) {
        value = true;
        return true;
    }
    if (SameText(text, "false")) {
        value = false;
        return true;
    }
    double number = 0;
    // The invariant settings come first, so "0.5" reads the same under any current settings; the
    // current ones get a second try, for instance for a decimal comma.
    if (!TryStrToFloat(text, number, InvariantFormatSettings()) && !TryStrToFloat(text, number)) return false;
    value = number != 0;
    return true;
}

bool StrToBool(std::string_view text) {
    bool value = false;
    if (!TryStrToBool(text, value)) RaiseNotValid(text, "boolean value");
    return value;
}

bool StrToBoolDef(std::string_view text, bool defaultValue) {
    bool value = false;
    return TryStrToBool(text, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// Format

namespace {

// Expands one template in a single run. The object keeps a view, a pointer and a reference to the
// caller's data, so it must not outlive them; Format builds and runs it within one expression. Run
// copies literal text and hands each '%' to Specifier, which parses the fields and gets the text
// from Convert. The specifiers share FNext, the position from which the next argument is taken.
class TFormatter {
public:
    TFormatter(std::string_view format, const FormatArg* args, size_t count, const TFormatSettings& settings)
        : FFormat(format), FArgs(args), FCount(count), FSettings(settings) {}

    std::string Run() {
        std::string out;
        size_t i = 0;
        while (i < FFormat.size()) {
            const auto percent = FFormat.find('%', i);
            if (percent == std::string_view::npos) {
                out.append(FFormat.substr(i));
                break;
            }
            out.append(FFormat.substr(i, percent - i));
            // Specifier returns the position after what it consumed, at least one character past
            // the '%', so the loop always moves forward.
            i = Specifier(percent + 1, out);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + std::string(FFormat) + "' invalid or incompatible with argument");
    }

    // The check also covers an index prefix that points past the arguments. Surplus arguments
    // raise nothing, since Run never compares FNext with FCount at the end.
    const FormatArg& NextArg() {
        if (FNext >= FCount) throw EConvertError("No argument for format '" + std::string(FFormat) + "'");
        return FArgs[FNext++];
    }

    // A number or '*' at i; -1 when there is neither.
    long Number(size_t& i) {
        if (i < FFormat.size() && FFormat[i] == '*') {
            ++i;
            const FormatArg& arg = NextArg();
            // UInt64, floating-point and text arguments are refused as a width or precision. A
            // negative value becomes -1, the same as no number.
            if (arg.GetKind() != FormatArg::Kind::Int32 && arg.GetKind() != FormatArg::Kind::Int64) Invalid();
            return static_cast<long>(std::clamp<int64_t>(arg.IntValue(), -1, 1 << 20));
        }
        if (i >= FFormat.size() || FFormat[i] < '0' || FFormat[i] > '9') return -1;
        long value = 0;
        while (i < FFormat.size() && FFormat[i] >= '0' && FFormat[i] <= '9') {
            // Capped at every step, so a long run of digits cannot overflow, and a width asks for
            // at most 1048576 characters.
            value = std::min(value * 10 + (FFormat[i] - '0'), 1L << 20);
            ++i;
        }
        return value;
    }

    size_t Specifier(size_t i, std::string& out) {
        if (i < FFormat.size() && FFormat[i] == '%') {
            out += '%';
            return i + 1;
        }
        // The first number is either an argument index or the width; only a following ':' tells
        // which. In "%1:8.2f" 1 becomes the index, then 8 the width and 2 the precision.
        long width = Number(i);
        if (i < FFormat.size() && FFormat[i] == ':') {
            if (width < 0) Invalid();
            // The index moves the shared position, so later specifiers go on from there: after
            // "%1:s" a plain "%s" takes argument 2, counting from 0.
            FNext = static_cast<size_t>(width);
            ++i;
            width = -1;
        }
        bool left = false;
        if (width < 0 && i < FFormat.size() && FFormat[i] == '-') {
            left = true;
            ++i;
        }
        if (width < 0) width = Number(i);
        long precision = -1;
        if (i < FFormat.size() && FFormat[i] == '.') {
            ++i;
            precision = Number(i);
            // A '.' without a number, or with a negative '*', means precision 0; -1 stays reserved
            // for no precision at all.
            if (precision < 0) precision = 0;
        }
        if (i >= FFormat.size()) Invalid();
        const char type = static_cast<char>(FFormat[i] >= 'A' && FFormat[i] <= 'Z' ? FFormat[i] + 32 : FFormat[i]);
        // The argument is taken only now, after those used by '*': "%*.*f" reads width, precision
        // and value in that order.
        const std::string text = Convert(type, precision, NextArg());
        // Width counts UTF-16 code units, not bytes, so "é" in "%3s" gets two blanks although it
        // takes two bytes in UTF-8. The width never cuts longer text.
        const size_t units = Utf16Length(text);
        const size_t padding = width > 0 && static_cast<size_t>(width) > units ? static_cast<size_t>(width) - units : 0;
        if (left) {
            out += text;
            out.append(padding, ' ');
        } else {
            out.append(padding, ' ');
            out += text;
        }
        return i + 1;
    }

    // The sign does not count toward the precision: -5 with precision 3 gives -005.
    static std::string ZeroPad(std::string digits, long precision) {
        const bool negative = !digits.empty() && digits[0] == '-';
        if (negative) digits.erase(0, 1);
        if (precision > 0 && static_cast<size_t>(precision) > digits.size())
            digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }

    // The digits of a Double or Currency argument; any other is invalid.
    TDecimal FloatArg(const FormatArg& arg, int precision) const {
        if (arg.GetKind() == FormatArg::Kind::Double) return detail::DecimalFromDouble(arg.DoubleValue(), precision);
        if (arg.GetKind() == FormatArg::Kind::Currency) return detail::DecimalFromCurrencyRaw(arg.CurrencyRaw());
        Invalid();
    }

    std::string Convert(char type, long precision, const FormatArg& arg) {
        using Kind = FormatArg::Kind;
        const Kind kind = arg.GetKind();
        const bool integer = kind == Kind::Int32 || kind == Kind::Int64 || kind == Kind::UInt64;
        const int maxPrecision = kind == Kind::Currency ? detail::CurrencyPrecision : detail::DoublePrecision;
        // The precision means two things. For f, n and m it is the number of decimals, at most 18,
        // and the digits are taken at full precision; for e and g it is the number of significant
        // digits, from 1 to the maximum of the argument's kind. An integer argument ends in
        // FloatArg's error, so "%f" does not turn 5 into 5.00.
        auto floatText = [&](TFloatFormat format, long defaultPrecision, bool precisionIsDigits) {
            const long p = precision < 0 ? defaultPrecision : precision;
            if (precisionIsDigits) {
                return detail::DecimalToText(FloatArg(arg, maxPrecision), format, maxPrecision,
                                             static_cast<int>(std::min(p, 18L)), maxPrecision, FSettings);
            }
            const int significant = static_cast<int>(std::clamp(p, 1L, static_cast<long>(maxPrecision)));
            return detail::DecimalToText(FloatArg(arg, significant), format, significant, 3, maxPrecision, FSettings);
        };
        switch (type) {
        case 'd':
            if (!integer) Invalid();
            // UInt64 takes its own branch so that values above the signed maximum do not print as
            // negative.
            return ZeroPad(kind == Kind::UInt64 ? std::to_string(arg.UIntValue()) : std::to_string(arg.IntValue()),
                           precision);
        case 'u':
            if (!integer) Invalid();
            // The cast follows the argument's own width: -1 gives 4294967295 as Int32 and
            // 18446744073709551615 as Int64.
            if (kind == Kind::Int32) return ZeroPad(std::to_string(static_cast<uint32_t>(arg.IntValue())), precision);
            if (kind == Kind::Int64) return ZeroPad(std::to_string(static_cast<uint64_t>(arg.IntValue())), precision);
            return ZeroPad(std::to_string(arg.UIntValue()), precision);
        case 'x': {
            if (!integer) Invalid();
            const int digits = static_cast<int>(std::max(precision, 0L));
            if (kind == Kind::Int32) return HexDigits(static_cast<uint32_t>(arg.IntValue()), digits);
            if (kind == Kind::Int64) return HexDigits(static_cast<uint64_t>(arg.IntValue()), digits);
            return HexDigits(arg.UIntValue(), digits);
        }
        case 'e':
            return floatText(ffExponent, 15, false);
        case 'g':
            return floatText(ffGeneral, 15, false);
        case 'f':
            return floatText(ffFixed, 2, true);
        case 'n':
            return floatText(ffNumber, 2, true);
        case 'm':
            return floatText(ffCurrency, FSettings.CurrencyDecimals, true);
        case 's': {
            if (kind != Kind::Text) Invalid();
            const std::string& text = arg.TextValue();
            // Counted in UTF-16 code units; a surrogate pair is never split.
            if (precision >= 0) return LeftStr(text, static_cast<int>(precision));
            return text;
        }
        case 'p': {
            // A text argument qualifies only if it also carries a non-null pointer, while a
            // Pointer argument may be null and then prints as zeros.
            const bool pointer = kind == Kind::Pointer || (kind == Kind::Text && arg.PointerValue());
            if (!pointer) Invalid();
            return HexDigits(reinterpret_cast<uintptr_t>(arg.PointerValue()), static_cast<int>(2 * sizeof(void*)));
        }
        default:
            Invalid();
        }
    }

    std::string_view FFormat;
    const FormatArg* FArgs;
    size_t FCount;
    const TFormatSettings& FSettings;
    // Index of the next argument, from 0. An index prefix sets it, and each argument taken, for
    // '*' too, advances it.
    size_t FNext = 0;
};

} // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& settings) {
    return TFormatter(format, args.begin(), args.size(), settings).Run();
}

std::string Format(std::string_view format, const std::vector<FormatArg>& args) {
    return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, const std::vector<FormatArg>& args, const TFormatSettings& settings) {
    return TFormatter(format, args.data(), args.size(), settings).Run();
}

} // namespace rtl
