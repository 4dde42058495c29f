#pragma once

// Numbers and money in words: the process-wide number-to-text slot and the English words.
//
// Printed documents show amounts in words. NumToText hands an amount to the one
// function held in a process-wide slot; the unit puts LanguageNumToText there
// when the library loads (Arabic for right-to-left text, English otherwise) and
// a module may put its own with RegisterNumToText. The Arabic algorithms live
// in unit SimpleFigures.
//
// Amounts are Currency, never a double, so the fraction that is written is the
// amount's own digits.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>

// The English word table; the caller supplies it (the report engine fills it
// from its translations), so every word may be replaced.
struct TNumToWords_Static {
    std::array<std::string, 10> ones;     // 0: the word for zero, 1-9: one to nine
    std::array<std::string, 10> teens;    // 0: ten, 1-9: eleven to nineteen
    std::array<std::string, 10> tens;     // 0: empty, 1: ten, 2-9: twenty to ninety
    std::array<std::string, 3> thousands; // 0: empty, 1: thousand, 2: million
    std::string HundredText;
    std::string AndText; // joins the integer part and the fraction
};

// What the number-to-text function is given.
struct TNumToTextData {
    bool RightToLeft = false; // Arabic
    Currency Number;          // not negative
    std::string CurrencyName;
    std::string CurrencyFractionName;
    Integer FractionSize = 0; // decimal digits of the fraction
    bool Gender = false;      // Arabic only: false the forms for male nouns, true for female ones
    TNumToWords_Static NumToWords;
};

// Writes the words into Text and returns true on success.
using TNumToTextProc = bool (*)(const TNumToTextData& Data, std::string& Text);

namespace prmUtils {

// The English words: Zero .. Nine, Ten .. Nineteen, Ten .. Ninty, Thousand,
// Million, Hundred and "and".
const TNumToWords_Static& NumToWords_Static();

// Puts Proc into the slot in place of the one there (nullptr empties it).
void RegisterNumToText(TNumToTextProc Proc);
// The registered function's result and text for these arguments; "not
// supported yet" and false when the slot is empty.
[[nodiscard]] bool NumToText(Currency Number, const std::string& CurrencyName, const std::string& CurrencyFractionName,
                             Integer FractionSize, bool Gender, bool RightToLeft, const TNumToWords_Static& NumToWords,
                             std::string& Text);

// Arabic (SimpleFigures::ArabicSimpleFigure) for right-to-left text, else
// EnglishNumToWords; the function the slot holds from start-up.
[[nodiscard]] bool LanguageNumToText(const TNumToTextData& Data, std::string& Text);

// The integer part in words, a blank and the currency name, then, when the
// amount has a fraction, a blank, AndText, a blank, the fraction rounded to
// FractionSize digits (halves to even) in words, a blank and the fraction name.
// Every word is followed by one blank, so two blanks stand before each name:
// 1015.5 Dollar/Cent gives "One Thousand Fifteen  Dollar and Fifty  Cent".
// The table has no word past Million: a thousand million and more is written
// in millions ("One Thousand Million", "Two Million Million"), so every
// amount has its words. A negative amount raises EConvertError.
std::string EnglishNumToWords(const TNumToTextData& Data);

} // namespace prmUtils
