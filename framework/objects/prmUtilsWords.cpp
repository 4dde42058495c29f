#include "framework/objects/prmUtilsWords.h"

#include "framework/objects/SimpleFigures.h"
#include "platform/rtl/rtlExceptions.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<TNumToTextProc>& Slot() {
    static std::atomic<TNumToTextProc> slot{nullptr};
    return slot;
}

// The walk over the decimal digits that writes one number below 10^9 with the
// table, every word followed by a blank.
std::string WalkDigits(const TNumToWords_Static& words, uint64_t n) {
    const std::string digits = std::to_string(n);
    const int count = static_cast<int>(digits.size());
    auto digitAt = [&](int p) { return digits[static_cast<size_t>(count - p)] - '0'; }; // p from the right, from 1
    std::string text;
    for (int p = 1; p <= count; ++p) {
        const int d = digitAt(p);
        switch (p % 3) {
        case 1: {
            const int position = p;
            std::string piece;
            bool emptyGroup = false;
            if (p == count) {
                piece = words.ones[d] + " ";
            } else if (digitAt(p + 1) == 1) {
                piece = words.teens[d] + " ";
                ++p; // the tens digit is spoken with the teen
            } else if (d > 0) {
                piece = words.ones[d] + " ";
            } else {
                const bool tensZero = p + 1 > count || digitAt(p + 1) == 0;
                const bool hundredsZero = p + 2 > count || digitAt(p + 2) == 0;
                emptyGroup = tensZero && hundredsZero;
            }
            if (position > 1 && !emptyGroup) piece += words.thousands[static_cast<size_t>(position / 3)] + " ";
            text = piece + text;
            break;
        }
        case 2:
            if (d > 0) text = words.tens[d] + " " + text;
            break;
        default:
            if (d > 0) text = words.ones[d] + " " + words.HundredText + " " + text;
            break;
        }
    }
    return text;
}

// Past the table's last scale word the millions are counted in words of their
// own: 10^9 is "One Thousand Million", 10^12 "One Million Million".
std::string IntegerWords(const TNumToWords_Static& words, uint64_t n) {
    constexpr uint64_t Million = 1000000;
    if (n < 1000 * Million) return WalkDigits(words, n);
    const uint64_t below = n % Million;
    return IntegerWords(words, n / Million) + words.thousands[2] + " " + (below ? WalkDigits(words, below) : "");
}

// The fraction as a whole count of 10^-Size units, rounded halves to even.
uint64_t FractionUnits(Currency fraction, Integer fractionSize) {
    if (fractionSize < 0) return 0; // 10^-n rounds to no unit at all
    if (fractionSize > 14)
        throw EArgumentOutOfRangeException("Cannot write a fraction of " + std::to_string(fractionSize) +
                                           " digits in words: at most 14");
    int64_t units = 1;
    for (Integer i = 0; i < fractionSize; ++i)
        units *= 10;
    return static_cast<uint64_t>((fraction * Currency(units)).Round());
}

struct TLanguageNumToTextRegistrar {
    TLanguageNumToTextRegistrar() { prmUtils::RegisterNumToText(prmUtils::LanguageNumToText); }
} LanguageNumToTextRegistrar;

} // namespace

namespace prmUtils {

const TNumToWords_Static& NumToWords_Static() {
    static const TNumToWords_Static table{
        {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"},
        {"Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"},
        {"", "Ten", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninty"},
        {"", "Thousand", "Million"},
        "Hundred",
        "and",
    };
    return table;
}

void RegisterNumToText(TNumToTextProc Proc) {
    Slot().store(Proc);
}

bool NumToText(Currency Number, const std::string& CurrencyName, const std::string& CurrencyFractionName,
               Integer FractionSize, bool Gender, bool RightToLeft, const TNumToWords_Static& NumToWords,
               std::string& Text) {
    const TNumToTextProc proc = Slot().load();
    if (!proc) {
        Text = "not supported yet";
        return false;
    }
    TNumToTextData data;
    data.RightToLeft = RightToLeft;
    data.Number = Number;
    data.CurrencyName = CurrencyName;
    data.CurrencyFractionName = CurrencyFractionName;
    data.FractionSize = FractionSize;
    data.Gender = Gender;
    data.NumToWords = NumToWords;
    return proc(data, Text);
}

bool LanguageNumToText(const TNumToTextData& Data, std::string& Text) {
    if (Data.RightToLeft) {
        Text = SimpleFigures::ArabicSimpleFigure(rtl::CurrToStr(Data.Number), Data.CurrencyName,
                                                 Data.CurrencyFractionName, Data.FractionSize, Data.Gender);
        return !Text.empty();
    }
    Text = EnglishNumToWords(Data);
    return true;
}

std::string EnglishNumToWords(const TNumToTextData& Data) {
    const int64_t raw = Data.Number.Raw();
    if (raw < 0) rtl::RaiseNotValid(rtl::CurrToStr(Data.Number), "amount to write in words");
    const auto& words = Data.NumToWords;
    std::string text = IntegerWords(words, static_cast<uint64_t>(raw / Currency::Scale)) + " " + Data.CurrencyName;
    if (raw % Currency::Scale != 0) {
        text += " " + words.AndText + " " + IntegerWords(words, FractionUnits(Data.Number.Frac(), Data.FractionSize)) +
                " " + Data.CurrencyFractionName;
    }
    return text;
}

} // namespace prmUtils
