#pragma once

// Arabic amounts in words. Two writers with their own word tables:
// ArabicSimpleFigure (male and female forms; what printed documents use
// through prmUtils::NumToText) and NumberToArabicWords (singular, dual and
// plural currency names and a fixed fraction name).

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

namespace SimpleFigures {

// The largest integer part both writers have words for: twelve digits, up to
// the milliards.
inline constexpr int MaxIntegerDigits = 12;

// Number is decimal text with "." as decimal point ("1015.5"). The integer
// part in words followed by CurrencyName; when the text has a fraction, " و "
// and the fraction in words followed by FractionName. The fraction is the
// first FractionSize digits after the point, zeros appended up to that size
// ("12.5" with size 2 is fifty). Gender false gives the forms used with male
// nouns, true those used with female nouns. A zero part is " صفر" without a
// name. A character that is not a digit raises EConvertError; an integer part
// of more than twelve digits raises EConvertError as well.
std::string ArabicSimpleFigure(std::string_view Number, const std::string& CurrencyName,
                               const std::string& FractionName, Integer FractionSize, bool Gender);

// Value in words with CurrencyName (its dual and plural add "ان" and "ات") and
// hundredths as "درهم"; empty for 0 or less. WithFrame wraps the text in
// "فقط " .. " لاغير". An integer part of more than twelve digits raises
// EConvertError.
std::string NumberToArabicWords(Currency Value, const std::string& CurrencyName, bool WithFrame);

} // namespace SimpleFigures
