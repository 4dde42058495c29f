#pragma once

// TDateTime: the classic day number, days since 1899-12-30 as a double whose
// fraction is the time of day (1900-01-01 is 2, 2024-02-29 12:00 is 45351.5).
// Before 1899-12-30 the value is negative: its integer part counts the days and
// its fraction is the time of day taken as a positive amount (-1.25 is
// 1899-12-29 06:00).
//
// Values are local time unless a routine says otherwise. Decoding rounds to the
// millisecond and carries into the next day, so it never yields 60 seconds or
// 1000 milliseconds.

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

// A distinct type over the double, so that a variant tells dates from numbers,
// with implicit conversions both ways so that arithmetic (Now() + 1) reads as
// it always has.
struct TDateTime {
    double Value = 0;

    constexpr TDateTime() = default;
    constexpr TDateTime(double value) : Value(value) {}
    constexpr operator double() const { return Value; }
};

namespace rtl {

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr Int64 MSecsPerDay = 24 * 60 * 60 * 1000;
// The day number of 1970-01-01.
inline constexpr double UnixDateDelta = 25569;

// Encoding and decoding. Invalid parts raise EConvertError "Invalid argument to
// date encode" / "Invalid argument to time encode"; years run 1..9999.
TDateTime EncodeDate(Word year, Word month, Word day);
[[nodiscard]] bool TryEncodeDate(Word year, Word month, Word day, TDateTime& value);
TDateTime EncodeTime(Word hour, Word minute, Word second, Word milliSecond);
[[nodiscard]] bool TryEncodeTime(Word hour, Word minute, Word second, Word milliSecond, TDateTime& value);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second, Word milliSecond);
[[nodiscard]] bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                                     Word milliSecond, TDateTime& value);
// A value outside the years 1..9999 (or not a number) decodes to 0/0/0.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& milliSecond);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute, Word& second,
                    Word& milliSecond);

// The clock, local time to the millisecond.
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime Today();

// Calendar facts.
int DayOfWeek(TDateTime value);    // 1 = Sunday .. 7 = Saturday
int DayOfTheWeek(TDateTime value); // ISO: 1 = Monday .. 7 = Sunday
bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);
Word DaysInMonth(TDateTime value);
Word DaysInAYear(Word year);
Word DayOfTheYear(TDateTime value); // 1 = 1 January
Word YearOf(TDateTime value);
Word MonthOf(TDateTime value);
Word DayOf(TDateTime value);
Word HourOf(TDateTime value);
Word MinuteOf(TDateTime value);
Word SecondOf(TDateTime value);
Word MilliSecondOf(TDateTime value);

// Parts and boundaries. DateOf drops the time, TimeOf the date.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime StartOfTheDay(TDateTime value);
TDateTime EndOfTheDay(TDateTime value);    // 23:59:59.999
TDateTime StartOfTheWeek(TDateTime value); // Monday
TDateTime EndOfTheWeek(TDateTime value);   // Sunday 23:59:59.999
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);
TDateTime StartOfTheYear(TDateTime value);
TDateTime EndOfTheYear(TDateTime value);
TDateTime StartOfAMonth(Word year, Word month);
TDateTime EndOfAMonth(Word year, Word month);

// Arithmetic that respects the layout of negative values. IncMonth keeps the
// time and clamps the day (31 January + 1 month is 28 or 29 February).
TDateTime IncDay(TDateTime value, Int64 days = 1);
TDateTime IncWeek(TDateTime value, Int64 weeks = 1);
TDateTime IncMonth(TDateTime value, Integer months = 1);
TDateTime IncYear(TDateTime value, Integer years = 1);
TDateTime IncHour(TDateTime value, Int64 hours = 1);
TDateTime IncMinute(TDateTime value, Int64 minutes = 1);
TDateTime IncSecond(TDateTime value, Int64 seconds = 1);
TDateTime IncMilliSecond(TDateTime value, Int64 milliSeconds = 1);

// Whole units between two moments, never negative (truncated).
Int64 DaysBetween(TDateTime now, TDateTime then);
Int64 HoursBetween(TDateTime now, TDateTime then);
Int64 MinutesBetween(TDateTime now, TDateTime then);
Int64 SecondsBetween(TDateTime now, TDateTime then);
Int64 MilliSecondsBetween(TDateTime now, TDateTime then);

// Comparison to the millisecond: -1, 0 or 1.
int CompareDateTime(TDateTime a, TDateTime b);
int CompareDate(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);

// Unix time (seconds or milliseconds since 1970-01-01 00:00 UTC). A date-time
// that is local time is converted with the POSIX time zone first; seconds are
// rounded down.
Int64 DateTimeToUnix(TDateTime value, bool inputIsUTC = true);
TDateTime UnixToDateTime(Int64 seconds, bool returnUTC = true);
Int64 DateTimeToUnixMs(TDateTime value, bool inputIsUTC = true);
TDateTime UnixMsToDateTime(Int64 milliSeconds, bool returnUTC = true);

// Local time and UTC by the POSIX time zone (TZ). A local time that occurs
// twice (end of daylight saving) is taken as standard time; one that does not
// occur (start of daylight saving) with the offset in force before the change.
TDateTime LocalToUTC(TDateTime local);
TDateTime UTCToLocal(TDateTime utc);
// Local time minus UTC now, in minutes (Riyadh: 180).
int UTCOffsetMinutes();

// ISO 8601: "2024-02-29T12:00:00.000Z" for UTC input; a local input is written
// as local time with its offset ("2024-02-29T15:00:00.000+03:00").
std::string DateToISO8601(TDateTime value, bool inputIsUTC = true);
// Reads "yyyy-mm-dd", optionally "Thh:nn[:ss[.zzz]]" and a zone ("Z",
// "+03:00", "+0300", "+03"). A text with a zone gives UTC, or local time when
// returnUTC is false; a text without one is taken as written. Failure:
// EConvertError "'<text>' is not a valid date and time".
TDateTime ISO8601ToDate(std::string_view text, bool returnUTC = true);
[[nodiscard]] bool TryISO8601ToDate(std::string_view text, TDateTime& value, bool returnUTC = true);

// The runtime's date-time pictures: d dd ddd dddd ddddd dddddd m mm mmm mmmm
// yy yyyy h hh n nn s ss z zzz t tt c am/pm a/p ampm / : and text in "" or ''.
// m after h or hh is minutes.
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);
std::string DateToStr(TDateTime value);
std::string DateToStr(TDateTime value, const TFormatSettings& settings);
std::string TimeToStr(TDateTime value);
std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
// The short date, and the long time when the time is not midnight.
std::string DateTimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Reading follows the settings: the order of day, month and year comes from
// ShortDateFormat, the separators from DateSeparator and TimeSeparator; two
// numbers are day and month of this year; a two-digit year follows
// TwoDigitYearCenturyWindow. A time may end with the AM/PM strings.
// Failure: EConvertError "'<text>' is not a valid date" / "... valid time" /
// "... valid date and time".
TDateTime StrToDate(std::string_view text);
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view text);
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings);
TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue);
TDateTime StrToTimeDef(std::string_view text, TDateTime defaultValue);
TDateTime StrToDateTimeDef(std::string_view text, TDateTime defaultValue);
[[nodiscard]] bool TryStrToDate(std::string_view text, TDateTime& value);
[[nodiscard]] bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings);
[[nodiscard]] bool TryStrToTime(std::string_view text, TDateTime& value);
[[nodiscard]] bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings);
[[nodiscard]] bool TryStrToDateTime(std::string_view text, TDateTime& value);
[[nodiscard]] bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings);

} // namespace rtl
