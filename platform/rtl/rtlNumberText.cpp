/*
 * Turns doubles and scaled currency integers into decimal digits, rounds them in that form and
 * lays them out as text, by a named format or by a picture such as "#,##0.00"; it also scans text
 * back into digits. A TDecimal reads as 0.DIGITS x 10^Exponent: 1234.5 is "12345" with Exponent 4,
 * and zero has no digits. A number is first built from its source, then rounded again to what the
 * format shows, and only then written. The scanner yields digits and an exponent of the same form,
 * without rounding. Separators and currency rules come from the settings passed in.
 */
#include "platform/rtl/rtlNumberText.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rtl::detail {

namespace {

// Keeps the form unique. Zeros at the end can go without touching Exponent, since digits are
// counted from the left. When none are left the value is zero and its sign is dropped, so a small
// negative number that rounds away does not print as "-0".
void TrimTrailingZeros(TDecimal& value) {
    const auto last = value.Digits.find_last_not_of('0');
    value.Digits.resize(last == std::string::npos ? 0 : last + 1);
    if (value.Digits.empty()) {
        value.Exponent = 0;
        value.Negative = false;
    }
}

// Keeps the first `count` digits, rounding half away from zero on the rest
// (with no digits kept, 0.5 x 10^e becomes 10^e).
void RoundAt(TDecimal& value, size_t count) {
    // Nothing to cut off, and the digits are not trimmed either.
    if (value.Digits.size() <= count) return;
    const bool up = value.Digits[count] >= '5';
    value.Digits.resize(count);
    if (up) {
        // The carry runs left through the nines. 9.96 is "996" with Exponent 1; cut to two digits
        // it becomes "00", then "100" with Exponent 2, and trimming leaves "1", which is 10.
        size_t i = count;
        while (i > 0 && value.Digits[i - 1] == '9') {
            value.Digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            value.Digits.insert(value.Digits.begin(), '1');
            ++value.Exponent;
        } else {
            ++value.Digits[i - 1];
        }
    }
    TrimTrailingZeros(value);
}

// Scientific digits of |value| with `precision` digits after the first:
// fills digits (no point) and returns the decimal exponent of the first digit.
int ScientificDigits(double value, int precision, std::string& digits) {
    // The extra 32 characters hold the first digit, the point and the exponent part.
    std::vector<char> buffer(static_cast<size_t>(precision) + 32);
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, precision);
    const std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    const auto e = text.find('e');
    digits.assign(1, text[0]);
    // With precision 0 no point is printed and the "e" stands at index 1, so there is nothing more
    // to copy.
    if (e > 2) digits.append(text.substr(2, e - 2));
    return std::atoi(std::string(text.substr(e + 1)).c_str());
}

std::string GroupThousands(const std::string& integerDigits, const std::string& separator) {
    if (separator.empty() || integerDigits.size() <= 3) return integerDigits;
    std::string out;
    const size_t n = integerDigits.size();
    for (size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        // Separators are placed by the number of digits still to come: in "1234567" they follow
        // the 1 (six left) and the 4 (three left).
        const size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += separator;
    }
    return out;
}

std::string IntegerDigits(const TDecimal& value) {
    if (value.Exponent <= 0) return "0";
    // Places beyond the known digits become zeros: "12" with Exponent 4 gives "1200".
    std::string out = value.Digits.substr(0, static_cast<size_t>(value.Exponent));
    out.resize(static_cast<size_t>(value.Exponent), '0');
    return out;
}

std::string FractionDigits(const TDecimal& value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // The index of the digit i places after the point. It is negative for the zeros that lead
        // the fraction: 0.005 is "5" with Exponent -2, so three places read the indexes -2, -1 and
        // 0 and give "005".
        const long pos = static_cast<long>(value.Exponent) + i;
        out += pos >= 0 && pos < static_cast<long>(value.Digits.size()) ? value.Digits[static_cast<size_t>(pos)] : '0';
    }
    return out;
}

std::string ExponentText(int exponent, int minDigits, bool alwaysSign) {
    std::string digits = std::to_string(std::abs(exponent));
    // Pads on the left and never shortens: exponent 5 with two digits and a sign gives "+05".
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    if (exponent < 0) return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

std::string GeneralText(const TDecimal& value, int precision, int expDigits, const TFormatSettings& settings) {
    if (value.IsZero()) return "0";
    std::string out = value.Negative ? "-" : "";
    // The E form is used when the integer part has more digits than precision, or when the value
    // is below 0.0001: 0.0001 has Exponent -3 and stays plain, 0.00001 has -4 and becomes "1E-5".
    if (value.Exponent > precision || value.Exponent < -3) {
        out += value.Digits[0];
        if (value.Digits.size() > 1) out += settings.DecimalSeparator + value.Digits.substr(1);
        // One less than Exponent, because the point now stands after the first digit and not
        // before it.
        return out + "E" + ExponentText(value.Exponent - 1, expDigits, false);
    }
    // IntegerDigits and FractionDigits, appended in place.
    const size_t size = value.Digits.size();
    if (value.Exponent <= 0) {
        out += '0';
    } else {
        const size_t integers = static_cast<size_t>(value.Exponent);
        out.append(value.Digits, 0, std::min(integers, size));
        if (integers > size) out.append(integers - size, '0');
    }
    // The number of digits behind the point: "12345" with Exponent 4 has 1. Zero or less means an
    // integer, written without a point.
    const int decimals = static_cast<int>(size) - value.Exponent;
    if (decimals > 0) {
        out += settings.DecimalSeparator;
        if (value.Exponent < 0) {
            // The zeros between the point and the first digit: 0.05 is "5" with Exponent -1 and
            // needs one.
            out.append(static_cast<size_t>(-value.Exponent), '0');
            out += value.Digits;
        } else {
            out.append(value.Digits, static_cast<size_t>(value.Exponent), std::string::npos);
        }
    }
    return out;
}

std::string ExponentForm(const TDecimal& value, int precision, int expDigits, const TFormatSettings& settings) {
    std::string mantissa = value.Digits;
    // Only pads, as the caller has rounded to precision already. It also gives zero its digits,
    // and precision must be at least 1 for mantissa[0] to exist. 1234.5 with precision 6 and two
    // exponent digits becomes "1.23450E+03".
    mantissa.resize(static_cast<size_t>(precision), '0');
    std::string out = value.Negative ? "-" : "";
    out += mantissa[0];
    if (precision > 1) out += settings.DecimalSeparator + mantissa.substr(1);
    return out + "E" + ExponentText(value.IsZero() ? 0 : value.Exponent - 1, expDigits, true);
}

// Places the amount and the currency string as CurrencyFormat or NegCurrFormat say.
std::string CurrencyForm(const std::string& amount, bool negative, const TFormatSettings& settings) {
    const std::string& c = settings.CurrencyString;
    // The amount comes without a sign; placing the minus or the brackets is done here alone.
    if (!negative) {
        switch (settings.CurrencyFormat) {
        case 1:
            return amount + c;
        case 2:
            return c + " " + amount;
        case 3:
            return amount + " " + c;
        default:
            return c + amount;
        }
    }
    switch (settings.NegCurrFormat) {
    case 1:
        return "-" + c + amount;
    case 2:
        return c + "-" + amount;
    case 3:
        return c + amount + "-";
    case 4:
        return "(" + amount + c + ")";
    case 5:
        return "-" + amount + c;
    case 6:
        return amount + "-" + c;
    case 7:
        return amount + c + "-";
    case 8:
        return "-" + amount + " " + c;
    case 9:
        return "-" + c + " " + amount;
    case 10:
        return amount + " " + c + "-";
    case 11:
        return c + " " + amount + "-";
    case 12:
        return c + " -" + amount;
    case 13:
        return amount + "- " + c;
    case 14:
        return "(" + c + " " + amount + ")";
    case 15:
        return "(" + amount + " " + c + ")";
    // Serves 0 and also values outside 1 to 15, so an odd setting still marks the amount as
    // negative.
    default:
        return "(" + c + amount + ")";
    }
}

// The common case of DecimalFromDouble without the long expansion: the
// shortest seventeen significant digits decide the rounding at `cut` (at most
// 16) exactly as the exact expansion does, unless the digits after the cut
// read exactly half a unit (5 and zeros), where the exact value may lie on
// either side. False in that case, with `result` untouched.
bool RoundedShort(double magnitude, size_t cut, TDecimal& result) {
    char text[40];
    // Sixteen digits after the point make seventeen in all, in a fixed layout: the first digit at
    // 0, the point at 1, the others at 2 to 17 and the "e" at 18. The copying below relies on
    // these positions.
    const auto printed = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
    if (printed.ec != std::errc()) return false;
    // d.dddddddddddddddde[+-]xx
    char digits[18];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, 16);
    const char* mark = text + 18;
    if (*mark != 'e') return false;
    ++mark;
    const bool negativeExponent = *mark == '-';
    // from_chars does not accept a leading "+", so the sign is read by hand.
    if (*mark == '-' || *mark == '+') ++mark;
    int exponent = 0;
    if (std::from_chars(mark, printed.ptr, exponent).ec != std::errc()) return false;
    if (negativeExponent) exponent = -exponent;
    // For example 2.5 cut to one digit reads 5 and zeros and is refused, while 1.005 cut to three
    // reads 1.0049999999999999, where the 4 settles it. With a cut of 16 no digit follows, so a
    // final 5 is always refused.
    if (digits[cut] == '5') {
        bool zeros = true;
        for (size_t i = cut + 1; i < 17 && zeros; ++i)
            zeros = digits[i] == '0';
        if (zeros) return false;
    }
    // Half away from zero, as RoundAt.
    size_t kept = cut;
    int exponent10 = exponent + 1;
    if (digits[cut] >= '5') {
        size_t i = cut;
        while (i > 0 && digits[i - 1] == '9') {
            digits[i - 1] = '0';
            --i;
        }
        // All kept digits were nines, or none were kept: the result is a single 1, one power of
        // ten higher.
        if (i == 0) {
            digits[0] = '1';
            kept = 1;
            ++exponent10;
        } else {
            ++digits[i - 1];
        }
    }
    while (kept > 0 && digits[kept - 1] == '0')
        --kept;
    // Happens only with a cut of 0 and a first digit below 5, because the first digit of a
    // non-zero number is not 0. The sign set by the caller is taken back here.
    if (kept == 0) {
        result.Digits.clear();
        result.Exponent = 0;
        result.Negative = false;
        return true;
    }
    // Negative is not written, so the sign the caller has set remains.
    result.Digits.assign(digits, kept);
    result.Exponent = exponent10;
    return true;
}

} // namespace

// Gives value rounded to precision significant digits, half away from zero. A precision below 0
// counts as 0, which leaves either zero or a single 1.
TDecimal DecimalFromDouble(double value, int precision) {
    TDecimal result;
    if (std::isnan(value)) {
        result.NaN = true;
        return result;
    }
    if (std::isinf(value)) {
        result.Infinite = true;
        result.Negative = value < 0;
        return result;
    }
    // Also true for negative zero, which so loses its sign.
    if (value == 0) return result;
    result.Negative = value < 0;
    const double magnitude = std::fabs(value);
    // Must run after the sign is set, as RoundedShort clears it for a result of zero. A refusal
    // leaves result as it was and the longer way below takes over.
    if (precision >= 0 && precision <= 16 && RoundedShort(magnitude, static_cast<size_t>(precision), result))
        return result;
    // 40 digits decide the rounding, unless the digit at the cut is a 5 followed
    // by zeros: then a tie and a carried run of nines look alike, and the exact
    // expansion decides.
    constexpr int Probe = 39;
    // The printed exponent belongs to the first digit; TDecimal has the point before that digit,
    // hence the 1 more: 1234.5 prints as e+03 and gets Exponent 4.
    result.Exponent = ScientificDigits(magnitude, Probe, result.Digits) + 1;
    const size_t cut = static_cast<size_t>(std::max(precision, 0));
    if (cut < result.Digits.size() && result.Digits[cut] == '5' &&
        result.Digits.find_first_not_of('0', cut + 1) == std::string::npos)
        result.Exponent = ScientificDigits(magnitude, 1100, result.Digits) + 1;
    RoundAt(result, cut);
    // RoundAt returns without trimming when the cut lies at or beyond the last digit, so the
    // padding zeros of the expansion are removed here.
    TrimTrailingZeros(result);
    return result;
}

TDecimal DecimalFromCurrencyRaw(int64_t raw) {
    TDecimal result;
    if (raw == 0) return result;
    result.Negative = raw < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // directly would overflow.
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    result.Digits = std::to_string(magnitude);
    // The raw number counts ten-thousandths: 12345 has five digits, so Exponent 1 and the value
    // 1.2345; raw 5 gets Exponent -3, which is 0.0005.
    result.Exponent = static_cast<int>(result.Digits.size()) - 4;
    TrimTrailingZeros(result);
    return result;
}

void RoundDecimals(TDecimal& value, int decimals) {
    if (value.NaN || value.Infinite || value.Digits.empty()) return;
    // Turns decimals into a count of digits: 1234.5678 has Exponent 4, so two decimals keep 6
    // digits and give 1234.57.
    const long keep = static_cast<long>(value.Exponent) + decimals;
    if (keep >= static_cast<long>(value.Digits.size())) return;
    // The value is below a tenth of the last place shown and rounds to zero: 0.004 to one decimal
    // gives -2 + 1 = -1. At exactly 0 the first digit still decides, so 0.06 becomes 0.1.
    if (keep < 0) {
        value.Digits.clear();
        TrimTrailingZeros(value);
        return;
    }
    RoundAt(value, static_cast<size_t>(keep));
}

void RoundSignificant(TDecimal& value, int digits) {
    if (value.NaN || value.Infinite || digits < 1) return;
    RoundAt(value, static_cast<size_t>(digits));
}

std::string DecimalToText(TDecimal value, TFloatFormat format, int precision, int digits, int maxPrecision,
                          const TFormatSettings& settings) {
    if (value.NaN) return "NAN";
    if (value.Infinite) return value.Negative ? "-INF" : "INF";
    // maxPrecision must be at least 1, as std::clamp needs a lower bound that does not exceed the
    // upper one.
    precision = std::clamp(precision, 1, maxPrecision);
    switch (format) {
    case ffGeneral:
        RoundSignificant(value, precision);
        // In this and the exponent format digits is the least number of exponent digits; in the
        // fixed ones it is the number of decimals.
        return GeneralText(value, precision, std::clamp(digits, 0, 4), settings);
    case ffExponent:
        RoundSignificant(value, precision);
        return ExponentForm(value, precision, std::clamp(digits, 0, 4), settings);
    case ffFixed:
    case ffNumber:
    case ffCurrency:
        break;
    }
    digits = std::clamp(digits, 0, 18);
    // Significant digits are cut before the decimals: 1234567 with precision 3 and two decimals
    // shows as 1230000.00.
    RoundSignificant(value, precision);
    // Fixed forms show up to 18 integer digits, padding beyond the
    // significant ones with zeros; larger values fall back to the general form.
    if (value.Exponent > 18) return GeneralText(value, precision, 0, settings);
    RoundDecimals(value, digits);
    std::string amount = IntegerDigits(value);
    if (format != ffFixed) amount = GroupThousands(amount, settings.ThousandSeparator);
    if (digits > 0) amount += settings.DecimalSeparator + FractionDigits(value, digits);
    if (format == ffCurrency) return CurrencyForm(amount, value.Negative, settings);
    // Negative is read after rounding, so -0.001 with two decimals gives "0.00" without a minus.
    return value.Negative ? "-" + amount : amount;
}

// ---------------------------------------------------------------------------
// Picture formats

namespace {

// One section of a picture format, read once for its placeholders.
struct TPicture {
    // A view into the format string, which has to outlive the picture; EmitPicture walks through
    // it a second time.
    std::string_view Text;
    int IntegerPlaceholders = 0;
    int IntegerZeros = 0; // placeholders from the first '0' to the point
    int DecimalPlaceholders = 0;
    int DecimalZeros = 0; // position of the last '0' after the point
    bool Thousands = false;
    bool Scientific = false;
    bool HasDigits = false;
};

// The sections of a picture, split at ';' outside quoted text.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            // Only the same kind of quote closes the text, so an apostrophe between double quotes
            // is plain text.
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one section and sections[0] exists
    // for an empty format too.
    sections.push_back(format.substr(start));
    return sections;
}

bool IsExponentAt(std::string_view text, size_t i) {
    // An "E" without a sign after it is ordinary text and is copied to the output.
    return (text[i] == 'E' || text[i] == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-');
}

// Counts what FormatSection must know before the first character is written. "#,##0.00" gives four
// integer placeholders, one integer zero, two decimals and two decimal zeros, with thousands on.
TPicture ReadPicture(std::string_view text) {
    TPicture picture;
    picture.Text = text;
    bool afterPoint = false;
    bool seenZero = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            picture.HasDigits = true;
            if (afterPoint) {
                ++picture.DecimalPlaceholders;
                if (c == '0') picture.DecimalZeros = picture.DecimalPlaceholders;
            } else {
                ++picture.IntegerPlaceholders;
                if (c == '0') seenZero = true;
                if (seenZero) ++picture.IntegerZeros;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            picture.Thousands = true;
        } else if (IsExponentAt(text, i)) {
            picture.Scientific = true;
            // The zeros after the "E+" set the width of the exponent; reading on would count them
            // as placeholders of the number.
            break;
        }
    }
    return picture;
}

// Writes the picture with the number's digits in place of the placeholders.
std::string EmitPicture(const TPicture& picture, const std::string& integerDigits, const std::string& fraction,
                        int exponent, const TFormatSettings& settings) {
    const std::string_view text = picture.Text;
    std::string out;
    const long length = static_cast<long>(integerDigits.size());
    // How many digits the number has beyond the placeholders; negative when it has fewer.
    const long offset = length - picture.IntegerPlaceholders;
    int integerIndex = 0;
    int decimalIndex = 0;
    bool afterPoint = false;
    auto emitDigit = [&](long j) {
        out += integerDigits[static_cast<size_t>(j)];
        const long left = length - 1 - j;
        if (picture.Thousands && left > 0 && left % 3 == 0) out += settings.ThousandSeparator;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const auto end = text.find(c, i + 1);
            // Without a closing quote the text runs to the end of the section, and the loop ends
            // with it.
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            out.append(text.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '0' || c == '#') {
            if (!afterPoint) {
                // The first placeholder also takes the surplus digits: "1234" in "#0" has offset
                // 2, so "#" writes "123" and "0" writes "4". With "5" in "##0" the offset is -2,
                // the first two write nothing and the last one writes the 5.
                const long first = integerIndex == 0 ? 0 : offset + integerIndex;
                for (long j = std::max(first, 0L); j <= offset + integerIndex; ++j)
                    emitDigit(j);
                ++integerIndex;
            } else {
                // Optional zeros were removed from the fraction, so later placeholders may have
                // nothing to write.
                if (decimalIndex < static_cast<int>(fraction.size()))
                    out += fraction[static_cast<size_t>(decimalIndex)];
                ++decimalIndex;
            }
        } else if (c == '.') {
            // The point shows only when decimals follow it.
            if (!afterPoint && !fraction.empty()) out += settings.DecimalSeparator;
            afterPoint = true;
        } else if (c == ',') {
            // The thousands flag; not written itself.
        } else if (IsExponentAt(text, i)) {
            out += c;
            const bool alwaysSign = text[i + 1] == '+';
            i += 2;
            int minDigits = 0;
            while (i < text.size() && text[i] == '0') {
                ++minDigits;
                ++i;
            }
            // Steps back onto the last character used, as the loop adds 1 itself.
            --i;
            out += ExponentText(exponent, std::min(minDigits, 4), alwaysSign);
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatSection(const TPicture& picture, TDecimal value, int maxPrecision, const TFormatSettings& settings) {
    std::string integerDigits;
    std::string fraction;
    int exponent = 0;
    if (picture.Scientific) {
        // The exponent is chosen so that this many digits stand before the point. 12345 in
        // "0.00E+00" keeps three digits, gets exponent 5 - 1 = 4 and shows as "1.23E+04".
        const int before = std::max(picture.IntegerPlaceholders, 1);
        RoundSignificant(value, std::min(before + picture.DecimalPlaceholders, maxPrecision));
        exponent = value.IsZero() ? 0 : value.Exponent - before;
        TDecimal shifted = value;
        shifted.Exponent = before;
        integerDigits = IntegerDigits(shifted);
        fraction = FractionDigits(shifted, picture.DecimalPlaceholders);
    } else {
        RoundDecimals(value, picture.DecimalPlaceholders);
        // Below 1 there are no integer digits, so "#.00" shows 0.5 as ".50"; a "0" placeholder
        // gets its zero from the padding below.
        integerDigits = value.Exponent > 0 ? IntegerDigits(value) : "";
        fraction = FractionDigits(value, picture.DecimalPlaceholders);
    }
    if (static_cast<int>(integerDigits.size()) < picture.IntegerZeros)
        integerDigits.insert(0, static_cast<size_t>(picture.IntegerZeros) - integerDigits.size(), '0');
    // Removes zeros down to the last "0" of the picture: 1.5 in "0.0#" has the fraction "50" and
    // keeps "5". When nothing is left, EmitPicture drops the point too.
    while (static_cast<int>(fraction.size()) > picture.DecimalZeros && fraction.back() == '0')
        fraction.pop_back();
    return EmitPicture(picture, integerDigits, fraction, exponent, settings);
}

bool RoundsToZero(const TPicture& picture, TDecimal value) {
    if (picture.Scientific) return value.IsZero();
    // Works on a copy, so the value to be shown is not rounded by the test.
    RoundDecimals(value, picture.DecimalPlaceholders);
    return value.IsZero();
}

} // namespace

std::string DecimalToPicture(std::string_view format, const TDecimal& value, int maxPrecision,
                             const TFormatSettings& settings) {
    if (value.NaN) return "NAN";
    if (value.Infinite) return value.Negative ? "-INF" : "INF";
    const auto sections = SplitSections(format);
    auto nonEmpty = [&](size_t index) { return sections.size() > index && !sections[index].empty(); };

    // The negative section shows the magnitude; the first one shows it with a sign.
    size_t chosen = 0;
    if (value.Negative && nonEmpty(1)) chosen = 1;
    TPicture picture = ReadPicture(sections[chosen]);
    // The third section serves whatever would show as zero in the picture picked so far: 0.004
    // with "0.00;;none" gives "none".
    if (nonEmpty(2) && RoundsToZero(picture, value)) {
        chosen = 2;
        picture = ReadPicture(sections[2]);
    }
    TDecimal magnitude = value;
    magnitude.Negative = false;
    std::string out = FormatSection(picture, magnitude, maxPrecision, settings);
    // FormatSection gets the magnitude, so the minus is added here. It is left out when the digits
    // round to zero: -0.004 in "0.00" gives "0.00".
    const bool showsSign = chosen == 0 && value.Negative && !RoundsToZero(picture, value);
    return showsSign ? "-" + out : out;
}

// ---------------------------------------------------------------------------
// Scanning

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool ScanNumber(std::string_view text, std::string_view decimalSeparator, TScannedNumber& number) {
    // Starts from a clean result, but a failed scan may leave a sign in it; number counts only
    // when true is returned.
    number = TScannedNumber{};
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    std::string_view body = text.substr(begin, end - begin);
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        number.Negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // The sign has been taken off already, so "-INF" is accepted and keeps Negative.
    if (SameText(body, "NAN")) {
        number.NaN = true;
        return true;
    }
    if (SameText(body, "INF")) {
        number.Infinite = true;
        return true;
    }
    size_t i = 0;
    std::string digits;
    int64_t integerCount = 0;
    bool anyDigit = false;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        digits += body[i++];
        ++integerCount;
        anyDigit = true;
    }
    // An empty separator would match at any position, so it is ruled out first. Digits may be
    // missing on one side: "5." and ".5" pass, a lone "." does not.
    if (!decimalSeparator.empty() && body.substr(i, decimalSeparator.size()) == decimalSeparator) {
        i += decimalSeparator.size();
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            digits += body[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return false;
    int64_t exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < body.size() && (body[i] == '-' || body[i] == '+')) negativeExponent = body[i++] == '-';
        // An "e" must be followed by a digit, so "1e" and "1e+" fail.
        if (i >= body.size() || body[i] < '0' || body[i] > '9') return false;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            // Far beyond any double's range; capping keeps the sum in range.
            exponent = std::min<int64_t>(exponent * 10 + (body[i++] - '0'), 1000000);
        }
        if (negativeExponent) exponent = -exponent;
    }
    // Whatever is left over makes the text invalid, thousand separators included.
    if (i != body.size()) return false;
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        // Zero in whatever spelling has no digits and no sign.
        number.Negative = false;
        return true;
    }
    const auto last = digits.find_last_not_of('0');
    number.Digits = digits.substr(first, last - first + 1);
    // Leading zeros are dropped and taken off the count of integer digits: "00123.45" gives
    // "12345" and 5 - 2 = 3, while "0.005" gives "5" and 1 - 3 = -2.
    number.Exponent = integerCount - static_cast<int64_t>(first) + exponent;
    return true;
}

} // namespace rtl::detail
