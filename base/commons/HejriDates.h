#pragma once

// The arithmetic Hijri (Islamic lunar) calendar: every month has the mean
// length of a lunar month (a year of 354.367056 days, twelve equal months),
// counted from 1 Muharram 1 (16 July 622 in the proleptic Gregorian calendar).
// It is the fallback of the Hijri date system wherever the month table of
// HejriUtils does not reach. Month names in English and Arabic.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>

using TMonthNameArray = std::array<std::string, 12>; // month 1 first
using TWeekNameArray = std::array<std::string, 7>;

namespace HejriDates {

// Days of a mean Hijri year; a mean month is a twelfth of it.
inline constexpr double HejriYearDays = 354.367056;

// The day number of 1 Muharram 1 (16 July 622).
TDateTime HejriEpoch();

extern const TMonthNameArray HejriMonthEnglish;
extern const TMonthNameArray HejriMonthArabic;

// The whole day on which Day of Month of Year starts by the mean months. Day is
// not checked against the month's length: a day past its end counts on into
// the next month (and day 0 is the last day of the month before).
TDateTime Hejri_EncodeDate(Word Year, Word Month, Word Day);
// Year, month and day of the day of DateTime (its time of day is ignored).
void Hejri_DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day);
// 29 or 30: the length of the month by the mean months.
Word Hejri_MonthDays(Word Year, Word Month);
// The length of the month that holds DateTime.
Word Hejri_MonthDays(TDateTime DateTime);

} // namespace HejriDates
