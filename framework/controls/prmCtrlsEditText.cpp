/*
 * Turns the text of an edit into numbers and dates and back, as free functions that keep no state
 * but read the current format settings. Amounts go through one canonical decimal string: an
 * optional minus, whole digits, then a "." with decimals if there are any. PlainDecimal and
 * DoubleDecimal produce it, WriteDecimal and ExactCurrency take it apart again with
 * SplitEditDecimal. ReadCurrency and ReadDouble try PlainDecimal first and give the raw text to
 * the expression reader only when it returns nothing; debit and credit build on ReadCurrency.
 * Readers answer 0 for text they can't read, so a caller can't tell that from a real zero.
 */
#include "framework/controls/prmCtrlsEdit.h"

#include "framework/database/kvHelpers.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

bool APP_DEF_AUTODROPDOWN = false;
bool APP_DEF_AUTOCOMPLETE = true;

namespace prmEditText {

namespace {

// The characters a number is read from: the minus sign, the point, the
// digits and the exponent letters.
std::string NumberCharacters(std::string_view Text) {
    std::string kept;
    for (char c : Text)
        if (c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e') kept += c;
    return kept;
}

// A decimal's parts: its sign, whole digits without leading zeros and
// decimals without trailing zeros ("-0012.50" is -, "12", "5").
struct TEditDecimal {
    bool Negative = false;
    std::string Whole;
    std::string Fraction;
};

// Expects a decimal with "." as its point and does not check the characters. Without a point, find
// gives npos and the whole text becomes the whole part. Zero leaves both parts empty, which
// callers test for.
TEditDecimal SplitEditDecimal(std::string_view Decimal) {
    TEditDecimal parts;
    if (!Decimal.empty() && Decimal.front() == '-') {
        parts.Negative = true;
        Decimal.remove_prefix(1);
    }
    const size_t point = Decimal.find('.');
    std::string_view whole = Decimal.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : Decimal.substr(point + 1);
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    parts.Whole = whole;
    parts.Fraction = fraction;
    // Zero carries no sign, so "-0.00" can't come out as "-0" or in parentheses.
    if (parts.Whole.empty() && parts.Fraction.empty()) parts.Negative = false;
    return parts;
}

// Writes the sign even for zero and keeps surplus zeros; CanonicalEditDecimal sends the result
// through the split once more to drop both.
std::string JoinEditDecimal(const TEditDecimal& Parts) {
    std::string text = Parts.Negative ? "-" : "";
    text += Parts.Whole.empty() ? "0" : Parts.Whole;
    if (!Parts.Fraction.empty()) text += "." + Parts.Fraction;
    return text;
}

// The parts' decimal without leading or trailing zeros ("-0" is "0").
std::string CanonicalEditDecimal(const TEditDecimal& Parts) {
    return JoinEditDecimal(SplitEditDecimal(JoinEditDecimal(Parts)));
}

// Rounds half away from zero to at most Decimals decimals.
void RoundEditDecimal(TEditDecimal& Parts, size_t Decimals) {
    if (Parts.Fraction.size() <= Decimals) return;
    const bool up = Parts.Fraction[Decimals] >= '5';
    std::string digits = Parts.Whole + Parts.Fraction.substr(0, Decimals);
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        // Reached when every kept digit was a 9 or none was kept, as for 0.5 rounded to 0
        // decimals, which becomes 1.
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    Parts.Whole = digits.substr(0, digits.size() - Decimals);
    Parts.Fraction = digits.substr(digits.size() - Decimals);
    Parts = SplitEditDecimal(JoinEditDecimal(Parts));
}

// Length is written only on a match, so failed tries leave the caller's step of 1. A separator may
// be several bytes long and is then skipped as a whole. An empty one must not match: a step of 0
// would keep the caller's loop on the same spot.
bool StartsWithSeparator(std::string_view Text, size_t At, std::string_view Separator, size_t& Length) {
    if (Separator.empty() || Text.substr(At, Separator.size()) != Separator) return false;
    Length = Separator.size();
    return true;
}

} // namespace

// Group positions are not checked, so "1,2,3" reads as 123, but a separator after the point or a
// second point gives nothing. A minus inside parentheses gives nothing either.
std::optional<std::string> PlainDecimal(std::string_view Text) {
    const TFormatSettings& settings = rtl::FormatSettings();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!Text.empty() && blank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && blank(Text.back()))
        Text.remove_suffix(1);
    bool negative = false;
    if (Text.size() >= 2 && Text.front() == '(' && Text.back() == ')') {
        negative = true;
        Text = Text.substr(1, Text.size() - 2);
    } else if (!Text.empty() && Text.front() == '-') {
        negative = true;
        Text.remove_prefix(1);
    }
    // The point is "." or the settings' own; the thousand separators are
    // "," and the settings' own, unless that is a point.
    const std::string_view ownPoint = settings.DecimalSeparator;
    const std::string_view ownGroup = settings.ThousandSeparator == "." || settings.ThousandSeparator == ownPoint
                                          ? std::string_view()
                                          : std::string_view(settings.ThousandSeparator);
    // Where the settings' point is a comma, "1,5" is 1.5; elsewhere the comma only groups and
    // "1,5" is 15.
    const std::string_view comma = ownPoint == "," ? std::string_view() : std::string_view(",");
    TEditDecimal parts;
    parts.Negative = negative;
    bool inFraction = false, anyDigit = false;
    for (size_t i = 0; i < Text.size();) {
        const char c = Text[i];
        size_t length = 1;
        if (c >= '0' && c <= '9') {
            (inFraction ? parts.Fraction : parts.Whole) += c;
            anyDigit = true;
        } else if (c == '.' || StartsWithSeparator(Text, i, ownPoint, length)) {
            if (inFraction) return std::nullopt;
            inFraction = true;
        } else if (!inFraction &&
                   (StartsWithSeparator(Text, i, comma, length) || StartsWithSeparator(Text, i, ownGroup, length))) {
            // a thousand separator
        } else {
            return std::nullopt;
        }
        i += length;
    }
    // Rejects texts such as "", "-", "()" or ".", which pass the loop without a digit.
    if (!anyDigit) return std::nullopt;
    return CanonicalEditDecimal(parts);
}

// With a TextFormat, a decimal that fits a Currency is formatted as one and any other as a double.
// Without it the text is built by hand and must keep matching the default format in WriteDouble.
std::string WriteDecimal(std::string_view Decimal, const std::string& TextFormat) {
    if (!TextFormat.empty()) {
        Currency amount;
        if (ExactCurrency(Decimal, amount)) return rtl::FormatCurr(TextFormat, amount);
        return rtl::FormatFloat(TextFormat, rtl::StrToFloatDef(Decimal, 0, rtl::InvariantFormatSettings()));
    }
    // The framework number format, "#,###0.################;(#,###0.################);"""".
    TEditDecimal parts = SplitEditDecimal(Decimal);
    // Rounding comes before the zero test, so an amount that rounds away to nothing is written as
    // an empty text, like zero.
    RoundEditDecimal(parts, 16);
    if (parts.Whole.empty() && parts.Fraction.empty()) return {};
    const TFormatSettings& settings = rtl::FormatSettings();
    const std::string whole = parts.Whole.empty() ? "0" : parts.Whole;
    std::string text;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three: "1234567"
        // gets one before the 2 and one before the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0) text += settings.ThousandSeparator;
        text += whole[i];
    }
    if (!parts.Fraction.empty()) text += settings.DecimalSeparator + parts.Fraction;
    return parts.Negative ? "(" + text + ")" : text;
}

std::string DoubleDecimal(double Value) {
    if (!std::isfinite(Value)) return "0";
    // d.dddddddddddddde[+-]x: 15 significant digits.
    char buffer[40];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), Value, std::chars_format::scientific, 14);
    if (error != std::errc()) return "0";
    const std::string_view text(buffer, size_t(end - buffer));
    const size_t e = text.find('e');
    const int exponent = std::stoi(std::string(text.substr(e + 1)));
    TEditDecimal parts;
    parts.Negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    // digits is d.ddd... times 10^exponent.
    const int wholeCount = exponent + 1;
    if (wholeCount <= 0) {
        parts.Fraction = std::string(size_t(-wholeCount), '0') + digits;
    } else if (size_t(wholeCount) >= digits.size()) {
        parts.Whole = digits + std::string(size_t(wholeCount) - digits.size(), '0');
    } else {
        parts.Whole = digits.substr(0, size_t(wholeCount));
        parts.Fraction = digits.substr(size_t(wholeCount));
    }
    return CanonicalEditDecimal(parts);
}

// The digit counts are taken after surplus zeros are gone, so "1.50000" passes. Fifteen whole
// digits can still exceed the money range, which the conversion itself then refuses. Invariant
// settings are needed because the decimal's point is "." whatever the user's settings.
bool ExactCurrency(std::string_view Decimal, Currency& Value) {
    const TEditDecimal parts = SplitEditDecimal(Decimal);
    if (parts.Fraction.size() > 4 || parts.Whole.size() > 15) return false;
    return rtl::TryStrToCurr(JoinEditDecimal(parts), Value, rtl::InvariantFormatSettings());
}

Currency ReadCurrency(std::string_view Text) {
    if (const std::optional<std::string> decimal = PlainDecimal(Text))
        return prmStrings::StrToCurrEx(*decimal, Currency());
    return prmStrings::StrToCurrEx(Text, Currency());
}

double ReadDouble(std::string_view Text) {
    if (const std::optional<std::string> decimal = PlainDecimal(Text)) return prmStrings::StrToFloatEx(*decimal, 0);
    return prmStrings::StrToFloatEx(Text, 0);
}

Currency ReadDebit(std::string_view Text) {
    const Currency value = ReadCurrency(Text);
    return value > Currency() ? value : Currency();
}

// Credit is the negative side, returned as a positive amount: -25 is credit 25 and debit 0, while
// 25 is credit 0 and debit 25.
Currency ReadCredit(std::string_view Text) {
    const Currency value = ReadCurrency(Text);
    return value < Currency() ? -value : Currency();
}

double ReadRate(std::string_view Text) {
    if (std::count(Text.begin(), Text.end(), '%') != 1) return 0;
    double value = 0;
    return rtl::TryStrToFloat(NumberCharacters(Text), value) ? value : 0;
}

Integer ReadInteger(std::string_view Text) {
    return rtl::StrToIntDef(Text, 0);
}

Int64 ReadInt64(std::string_view Text) {
    return rtl::StrToInt64Def(Text, 0);
}

Currency ReadFinance(std::string_view Text) {
    return prmUtils::FinanceToCurr(Text);
}

// Only a text of length zero counts as empty; blanks go on to the date parser. Now comes from the
// caller, so the clock is not read here.
TDateTime ReadDate(std::string_view Text, bool AllowNull, TDateTime Now) {
    if (Text.empty()) return AllowNull ? TDateTime() : Now;
    const auto digit = std::find_if(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::string_view date = digit == Text.end() ? Text : Text.substr(size_t(digit - Text.begin()));
    try {
        return kvHelpers::udtStrToDate(date, false);
    } catch (...) {
        return TDateTime();
    }
}

// Uses the settings' own decimal point, which PlainDecimal accepts when the text is read back.
std::string WriteCurrency(Currency Value) {
    return rtl::CurrToStr(Value, rtl::FormatSettings());
}

std::string WriteDouble(double Value, const std::string& TextFormat) {
    static const std::string FrameworkNumber = "#,###0.################;(#,###0.################);\"\"";
    return rtl::FormatFloat(TextFormat.empty() ? FrameworkNumber : TextFormat, Value);
}

// The value 0 stands for no date; its empty text reads back as 0 when ReadDate is called with
// AllowNull.
std::string WriteDate(TDateTime Value) {
    if (double(Value) == 0) return {};
    return kvHelpers::udtDateToStr(Value, '\0', ' ', false);
}

std::string WriteFinance(Currency Value) {
    return prmUtils::CurrToFinance(Value, "");
}

} // namespace prmEditText
