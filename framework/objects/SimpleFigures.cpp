#include "framework/objects/SimpleFigures.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// ArabicSimpleFigure: words by gender column, [0] for male nouns, [1] for female.

constexpr const char* Units[10][2] = {
    {"", ""},        {"واحد", "إحدى"}, {"اثنان", "اثنا"}, {"ثلاثة", "ثلاث"},  {"أربعة", "أربع"},
    {"خمسة", "خمس"}, {"ستة", "ست"},    {"سبعة", "سبع"},   {"ثمانية", "ثمان"}, {"تسعة", "تسع"},
};
constexpr const char* ElevenFirst[2] = {"أحد", "إحدى"};
constexpr const char* TwelveFirst[2] = {"اثنا", "اثنتا"};
constexpr const char* Tens[10][2] = {
    {"", ""},           {"عشرة", "عشر"},  {"عشرون", "عشرون"}, {"ثلاثون", "ثلاثون"}, {"أربعون", "أربعون"},
    {"خمسون", "خمسون"}, {"ستون", "ستون"}, {"سبعون", "سبعون"}, {"ثمانون", "ثمانون"}, {"تسعون", "تسعون"},
};
constexpr const char* Hundreds[10] = {
    "", "مائة", "مائتان", "ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة",
};

struct TScaleWords {
    const char* Singular;
    const char* Dual;
    const char* Plural;
};
// By group: none for the units, then thousands, millions and milliards.
constexpr TScaleWords Scales[4] = {
    {"", "", ""},
    {"ألف", "ألفان", "ألاف"},
    {"مليون", "مليونان", "ملايين"},
    {"مليار", "ملياران", "مليارات"},
};
constexpr const char* ZeroText = " صفر";
constexpr const char* AndWord = "و";

using TWords = std::vector<std::string>;

int DigitAt(std::string_view digits, size_t indexFromRight) {
    return digits[digits.size() - 1 - indexFromRight] - '0';
}

bool AllZeros(std::string_view digits) {
    return digits.find_first_not_of('0') == std::string_view::npos;
}

// Every character a digit, else EConvertError as when the text is read as a number.
void CheckDigits(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        rtl::RaiseNotValid(digits, "integer value");
}

std::string_view WithinLimit(std::string_view digits) {
    const size_t excess =
        digits.size() > SimpleFigures::MaxIntegerDigits ? digits.size() - SimpleFigures::MaxIntegerDigits : 0;
    if (!AllZeros(digits.substr(0, excess)))
        throw EConvertError("Cannot write \"" + std::string(digits) +
                            "\" in Arabic words: the words go up to the milliards, twelve digits");
    return digits.substr(excess);
}

// Hundreds, units and tens of a group of up to three digits, "و" between them.
TWords GroupWords(std::string_view group, int g) {
    const int u = DigitAt(group, 0);
    const int t = group.size() >= 2 ? DigitAt(group, 1) : 0;
    const int h = group.size() >= 3 ? DigitAt(group, 2) : 0;
    std::string units = u != 0 ? Units[u][g] : "";
    const std::string tens = t != 0 ? Tens[t][units.empty() ? g : 1 - g] : "";
    const bool andAfterUnits = t >= 2 && !units.empty();
    if (!andAfterUnits && t == 1 && u == 1) units = ElevenFirst[g];
    if (!andAfterUnits && t == 1 && u == 2) units = TwelveFirst[g];

    TWords words;
    if (h != 0) {
        words.push_back(Hundreds[h]);
        if (!units.empty() || !tens.empty()) words.push_back(AndWord);
    }
    if (!units.empty()) words.push_back(units);
    if (andAfterUnits) words.push_back(AndWord);
    if (!tens.empty()) words.push_back(tens);
    return words;
}

// The group's words with the scale word of its place (none for group 0).
TWords ScaledGroupWords(std::string_view group, int index, int g) {
    if (AllZeros(group)) return {};
    TWords words = GroupWords(group, g);
    if (index == 0) return words;
    const TScaleWords& scale = Scales[index];
    const int u = DigitAt(group, 0);
    const int t = group.size() >= 2 ? DigitAt(group, 1) : 0;
    if (group.size() == 1 && u == 1) return {scale.Singular};
    if (group.size() == 1 && u == 2) return {scale.Dual};
    const bool plural = (group.size() == 1 && u >= 3) || (group.size() == 3 && t == 0 && u >= 3) || group == "10";
    words.push_back(plural ? scale.Plural : scale.Singular);
    return words;
}

// Single blanks between the words; an empty name adds no blank.
std::string JoinWords(const TWords& words) {
    std::string text;
    for (const auto& word : words) {
        if (word.empty()) continue;
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// The words of an integer part and its name, the name once after the last
// group that has words.
std::string PartWords(std::string_view text, const std::string& name, int g) {
    if (text == "0") return ZeroText;
    if (text.empty()) return "";
    const std::string trimmed = rtl::Trim(text);
    if (trimmed.empty()) return "";
    CheckDigits(trimmed);
    const std::string_view digits = WithinLimit(trimmed);

    std::vector<TWords> groups;
    for (size_t end = digits.size(); end > 0; end = end > 3 ? end - 3 : 0) {
        const size_t begin = end > 3 ? end - 3 : 0;
        groups.push_back(ScaledGroupWords(digits.substr(begin, end - begin), static_cast<int>(groups.size()), g));
    }
    TWords words;
    for (size_t i = groups.size(); i-- > 0;) {
        if (groups[i].empty()) continue;
        words.insert(words.end(), groups[i].begin(), groups[i].end());
        const bool lowerHasWords = std::any_of(groups.begin(), groups.begin() + static_cast<long>(i),
                                               [](const TWords& lower) { return !lower.empty(); });
        words.push_back(lowerHasWords ? AndWord : name);
    }
    return JoinWords(words);
}

// The first Size digits of the fraction, zeros appended up to Size, as a
// number in shortest form ("05" is "5"); empty when there is no digit to write.
std::string FractionDigits(std::string_view afterPoint, Integer size) {
    if (size <= 0) return "";
    std::string digits(afterPoint.substr(0, static_cast<size_t>(size)));
    digits.resize(static_cast<size_t>(size), '0');
    CheckDigits(digits);
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// ---------------------------------------------------------------------------
// NumberToArabicWords

constexpr const char* PlainUnits[10] = {
    "", "واحد", "إثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة",
};
constexpr const char* PlainTens[10] = {
    "", "عشر", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون",
};
constexpr const char* PlainHundreds[10] = {
    "", "مائة", "مائتين", "ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة",
};
constexpr const char* PlainJoin = " و ";

// One group of three digits with its singular, dual or plural name.
std::string PlainGroupWords(int n, const std::string& singular, const std::string& dual, const std::string& plural) {
    if (n == 0) return "";
    if (n == 1) return singular;
    if (n == 2) return dual;
    const int h = n / 100;
    const int t = n / 10 % 10;
    const int u = n % 10;
    std::string unitsTensJoin = t != 0 && u != 0 ? PlainJoin : "";
    const std::string hundredsJoin = h != 0 && (t != 0 || u != 0) ? PlainJoin : "";
    std::string hundreds = PlainHundreds[h];
    std::string units = PlainUnits[u];
    if (t == 1) {
        if (u == 1) units = "أحد ";
        if (u == 2) units = "إثنا ";
        unitsTensJoin = " ";
    }
    const int lastTwo = n % 100;
    std::string name;
    if (lastTwo == 0) {
        name = singular;
        if (h == 2) hundreds = "مائتا ";
    } else if (lastTwo <= 2 || lastTwo >= 11) {
        name = singular;
    } else {
        name = plural;
    }
    return hundreds + hundredsJoin + units + unitsTensJoin + PlainTens[t] + " " + name;
}

} // namespace

namespace SimpleFigures {

std::string ArabicSimpleFigure(std::string_view Number, const std::string& CurrencyName,
                               const std::string& FractionName, Integer FractionSize, bool Gender) {
    const int g = Gender ? 1 : 0;
    const auto point = Number.find('.');
    if (point == std::string_view::npos) return PartWords(Number, CurrencyName, g);
    const std::string integerWords = PartWords(Number.substr(0, point), CurrencyName, g);
    const std::string fraction = FractionDigits(Number.substr(point + 1), FractionSize);
    if (fraction.empty()) return integerWords;
    return integerWords + " " + AndWord + " " + PartWords(fraction, FractionName, g);
}

std::string NumberToArabicWords(Currency Value, const std::string& CurrencyName, bool WithFrame) {
    if (Value.Raw() <= 0) return "";
    const int64_t integer = Value.Trunc();
    const std::string integerText = std::to_string(integer);
    if (integerText.size() > MaxIntegerDigits)
        throw EConvertError("Cannot write \"" + integerText +
                            "\" in Arabic words: the words go up to the milliards, twelve digits");
    const int64_t hundredths = (Value.Frac() * Currency(100)).Round(); // halves to even

    const std::string fractionWords = PlainGroupWords(static_cast<int>(hundredths), "درهم", "درهمين", "دراهم");
    auto group = [&](int64_t divisor) { return static_cast<int>(integer / divisor % 1000); };
    const std::string milliards = PlainGroupWords(group(1000000000), "مليار", "ملياران", "مليارات");
    const std::string millions = PlainGroupWords(group(1000000), "مليون", "مليونان", "ملايين");
    const std::string thousands = PlainGroupWords(group(1000), "ألف", "ألفان", "آلاف");
    std::string units = PlainGroupWords(group(1), CurrencyName, CurrencyName + "ان", CurrencyName + "ات");

    const std::string afterMilliards =
        !milliards.empty() && !(millions.empty() && thousands.empty() && units.empty()) ? PlainJoin : "";
    const std::string afterMillions = !millions.empty() && !(thousands.empty() && units.empty()) ? PlainJoin : "";
    const std::string afterThousands = !thousands.empty() && !units.empty() ? PlainJoin : "";
    if (units.empty()) units = " " + CurrencyName;
    const std::string beforeFraction = fractionWords.empty() ? "" : PlainJoin;

    std::string text = integer != 0 ? milliards + afterMilliards + millions + afterMillions + thousands +
                                          afterThousands + units + beforeFraction + fractionWords
                                    : fractionWords;
    if (WithFrame) text = "فقط " + text + " لاغير";
    return text;
}

} // namespace SimpleFigures
