#pragma once

// Money settings and masks, rounding rules, file sizes, ages, birthdays and day names.
//
// The process-wide money settings (masks, currency table, financial style) are
// filled by the accounting module when its agent opens and read by grids,
// labels, edits, bill forms and report cells. They are plain variables, set at
// start-up on the main thread and read without a lock. Amounts are Currency
// and masks are applied to the exact value (rtl::FormatCurr), never through a
// double.

#include "framework/objects/prmUtilsWords.h"
#include "framework/params/pmpClassesBalance.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <string>
#include <string_view>

// How CurrToFinance shows the sign of an amount.
enum TFinanceFormat : int { cfkNormal, cfkBracket, cfkWords };

enum TCurrencyFormat : int { cfDefault, cfMoney, cfQuantity, cfFinance, cfPeriod, cfFigure, cfCustom };

enum TCurrFormatFlag : int { cffAddCurrName, cffAddCurrCode, cffAddCurrChar, cffRightToLeft };
using TCurrFormatFlags = TSet<TCurrFormatFlag, 4>;

// What CurrToFormat writes.
struct TFormatCurrencyData {
    Integer ID = 0; // index into Currencies
    TCurrFormatFlags Flags;
    Currency Value;
    TNumToWords_Static NumToWords; // English words of the figure format
    TCurrencyFormat Format = cfDefault;
    std::string CustomFormat; // mask of the custom format
};

enum TprmRoundWay : int { rwMinus, rwPlus, rwRound };

namespace prmUtils {

// --- the process-wide money settings
// Masks follow the picture syntax of rtl::FormatCurr: up to three sections
// (positive;negative;zero) with "0" and "#" digit places, "," for thousands
// and "." for the decimal point, written with the process's format settings.
extern TFinanceFormat FinanceFormat; // cfkNormal
extern std::string DefaultFormat;
extern std::string MoneyFormat;
extern std::string QuantityFormat;
extern std::string CustomDebit;  // written after positive amounts in the words style
extern std::string CustomCredit; // written after negative amounts in the words style
extern TCurInfArray Currencies;  // index = currency identifier

// --- money text
std::string MoneyToStr(Currency Amount);
std::string QuantityToStr(Currency Amount);
// Empty text for 0, else MoneyToStr.
std::string MoneyToStrClear(Currency Amount);
// prmStrings::StrToCurrEx with default 0: "12.5", "2*3+1".
Currency StrToMoney(std::string_view Text);
// Only "-", ".", "0"-"9", "E" and "e" are kept ("(1,234.50) SAR" is 1234.5); 0
// when the rest cannot be read.
Currency FinanceToCurr(std::string_view Text);
// The amount in the FinanceFormat style, a non-empty Suffix after a blank:
// cfkNormal "-1,234.50 SAR", cfkBracket "(1,234.50) SAR", cfkWords
// "1,234.50 SAR <CustomCredit>"; zero is "0" and the suffix.
std::string CurrToFinance(Currency Amount, std::string_view Suffix = "");
// The amount in the record's format, then with cffAddCurrCode a blank and the
// currency's code, with cffAddCurrChar a blank and its sign (only for a
// currency that has one).
std::string CurrToFormat(const TFormatCurrencyData& Data);
// Currency 0, cffAddCurrName, an empty word table and no custom mask.
std::string CurrToFormat(TCurrencyFormat Format, Currency Amount);
// The Currencies entry of an identifier above 0 and below the table's length;
// else the empty default record.
TCurInf NameOfCurrency(Integer ID);

// --- rounding
// Amount rounded to a multiple of Step (its size; a negative step rounds as the
// positive one): rwMinus toward zero, rwPlus away from zero when anything is
// left over, rwRound away from zero from half a step on. Step 0 leaves the
// amount. A result outside Currency's range raises EOverflow.
Currency prmRoundTo(Currency Amount, Currency Step, TprmRoundWay Way);
// The rule's first character chooses the way ("+" rwPlus, "-" rwMinus, other
// rwRound) and the whole rule read by StrToCurrEx is the step: "+0.5", "-0.5",
// "0.5". An empty rule or a step of 0 leaves the amount.
Currency prmRoundTo(Currency Amount, std::string_view Rule);

// "1023 B", "1.50 KB", "2.00 MB", "1.00 GB" (the process's decimal separator);
// empty for 0 or less.
std::string FormatFileSize(Int64 Size);

// --- dates
// "<years> Y <months> M <days> D" from Birth to Reference; empty when Birth is 0
// or not before Reference.
std::string DateToAge(TDateTime Birth, TDateTime Reference);
// True when Birth lies before Now and has Now's month and day; 29 February
// also on 1 March of a year that is not a leap year.
bool IsBirthday(TDateTime Birth, TDateTime Now = rtl::Now());
// The first day of the week in the user's locale (LC_TIME), 1 = Monday .. 7 = Sunday.
Integer FirstDayOfWeek();
// The long name of a day, 1 = Monday .. 7 = Sunday, from the process's format
// settings; empty for another number.
std::string MapLongDayNames(Integer Day);
// Now as "yyyy–mm–dd hh:nn:ss", en dashes (U+2013) in the date.
std::string NowSTR();

// --- variants: the value converted, or on failure the default when it is of
// the type, else false, 0 or day 0.
bool VarToBoolean(const Variant& Value, const Variant& Default);
Integer VarToInteger(const Variant& Value, const Variant& Default);
Currency VarToCurrency(const Variant& Value, const Variant& Default);
TDateTime VarToDatetime(const Variant& Value, const Variant& Default);

} // namespace prmUtils
