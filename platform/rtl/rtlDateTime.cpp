/*
 * Implements date and time values stored as a day count from 1899-12-30 plus a fraction of a day:
 * encoding, decoding, calendar arithmetic, zone conversion, ISO 8601, formatting and parsing. The
 * fraction is a magnitude even before day 0, so -1.25 is 06:00 on day -1 and plain addition fails
 * across day 0. Code therefore splits a value into day and milliseconds, or maps it to linear
 * milliseconds, computes there, and composes it back. Formatting decodes once into TParts and
 * walks the picture string; parsing moves a TScanner over the text. Raising functions mostly wrap
 * Try variants, which report failure by returning false.
 */
#include "platform/rtl/rtlDateTime.h"

#include "platform/rtl/rtlExceptions.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace rtl {

namespace {

// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t MinDay = -693593;
constexpr int64_t MaxDay = 2958465;
constexpr int64_t MSecsPerSec = 1000;
// 25569 is the day number of 1970-01-01, so this is the distance between the linear millisecond
// scale used here and Unix milliseconds.
constexpr int64_t UnixEpochMs = 25569 * MSecsPerDay;

[[noreturn]] void RaiseDateEncode() {
    throw EConvertError("Invalid argument to date encode");
}
[[noreturn]] void RaiseTimeEncode() {
    throw EConvertError("Invalid argument to time encode");
}

// Rounds the quotient down where C++ division truncates toward zero. FloorDiv(-1, 12) is -1 rather
// than 0, so the remainder a - q * b stays in 0 .. b - 1 for a positive b. Times before day 0 or
// before 1970 depend on this.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous year and the
    // leap day falls at the very end.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Shifting negative years by 399 makes
    // the division round down, which keeps yoe within 0 .. 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 gives the days before month mp counted from March, following the 31/30
    // pattern. For 1 January mp is 10 and the result is 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the zero from 0000-03-01 to 1970-01-01. For 1970-01-01 the era is 4 and doe is
    // 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The exact inverse of DaysFromCivil, working back through era, year of era and day of the
// March-based year. The two must keep the same shift and era constants.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections remove the leap days gathered so far, so that dividing by 365 cannot run
    // into the next year on the last day of a leap cycle.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the previous March-based year, so they get their
    // calendar year back here.
    y += m <= 2;
}

// A value as its day and its time of day in milliseconds, rounded to the
// millisecond with the carry going into the next calendar day.
struct TSplit {
    int64_t Day = 0;
    int64_t Ms = 0;
};

// Returns false, leaving split untouched, for NaN, infinities and huge values. Otherwise Day is
// truncated toward zero and Ms is the magnitude of the fraction: -1.25 gives day -1 and 21600000
// ms, which is 06:00.
bool TrySplit(double value, TSplit& split) {
    // About 270 million years either way: far outside the calendar, still exact in ms.
    if (!std::isfinite(value) || std::fabs(value) > 1e11) return false;
    const double day = std::trunc(value);
    split.Day = static_cast<int64_t>(day);
    split.Ms = std::llround(std::fabs(value - day) * static_cast<double>(MSecsPerDay));
    // Rounding can reach a full day, as with 23:59:59.9996. The carry keeps Ms below MSecsPerDay,
    // and it moves forward in time for negative days too.
    if (split.Ms >= MSecsPerDay) {
        split.Ms -= MSecsPerDay;
        ++split.Day;
    }
    return true;
}

// The raising form of TrySplit, for calculations that have no meaningful result for a non-finite
// or huge value.
TSplit Split(double value) {
    TSplit split;
    if (!TrySplit(value, split)) throw EConvertError("Invalid date and time value");
    return split;
}

// A day and a time of day as a value: the time adds to a day from 0 on and
// subtracts from a negative one.
TDateTime Compose(int64_t day, int64_t ms) {
    const double time = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    // The inverse of Split for ms in 0 .. MSecsPerDay - 1: day -1 with 21600000 ms becomes -1 -
    // 0.25 = -1.25. Adding the time instead would give -0.75, which reads as 18:00 on day 0.
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// Milliseconds on a straight line (0 = 1899-12-30 00:00), whatever the sign.
int64_t ToLinearMs(TDateTime value) {
    const TSplit split = Split(value);
    // On this scale later is always larger and differences are real durations, which the raw
    // values do not offer before day 0: -1.25 becomes -86400000 + 21600000 = -64800000.
    return split.Day * MSecsPerDay + split.Ms;
}

TDateTime FromLinearMs(int64_t ms) {
    // The floor division keeps the time of day non-negative, as Compose needs. -64800000 gives day
    // -1 and 21600000 ms, hence -1.25 again.
    const int64_t day = FloorDiv(ms, MSecsPerDay);
    return Compose(day, ms - day * MSecsPerDay);
}

// The fields of one decoded value. Month is 0 unless ValidDate is set, so it has to be checked
// before it is used as an index.
struct TParts {
    int64_t Year = 0;
    unsigned Month = 0;
    unsigned Day = 0;
    unsigned Hour = 0;
    unsigned Minute = 0;
    unsigned Second = 0;
    unsigned MilliSecond = 0;
    int64_t DayNumber = 0;
    bool ValidDate = false;
};

// Does not raise: a value TrySplit refuses comes back with all fields zero. Date and time come
// from the same rounded split, so a carry past midnight shows in both.
TParts Decode(TDateTime value) {
    TParts parts;
    TSplit split;
    if (!TrySplit(value, split)) return parts;
    parts.DayNumber = split.Day;
    parts.Hour = static_cast<unsigned>(split.Ms / 3600000);
    parts.Minute = static_cast<unsigned>(split.Ms / 60000 % 60);
    parts.Second = static_cast<unsigned>(split.Ms / 1000 % 60);
    parts.MilliSecond = static_cast<unsigned>(split.Ms % 1000);
    // Outside years 1 .. 9999 the time fields and DayNumber are still filled, but year, month and
    // day stay 0 and ValidDate stays false.
    if (split.Day >= MinDay && split.Day <= MaxDay) {
        CivilFromDays(split.Day - 25569, parts.Year, parts.Month, parts.Day);
        parts.ValidDate = true;
    }
    return parts;
}

// Takes wide integers so that parsed numbers are range-checked before they are narrowed to Word.
// The order of the tests matters, since a year of 65537 would otherwise wrap to 1.
bool ValidDate(int64_t year, int64_t month, int64_t day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month));
}

int64_t DayNumber(int64_t year, unsigned month, unsigned day) {
    // Does not check its arguments; callers validate the date first or pass a day known to exist.
    return DaysFromCivil(year, month, day) + 25569;
}

// The POSIX zone's offset (seconds east of UTC) at a Unix second, and whether
// daylight saving time is in force then.
int64_t ZoneOffset(int64_t unixSeconds, bool* dst = nullptr) {
    const auto t = static_cast<time_t>(unixSeconds);
    struct tm local {};
    // If the system cannot convert the second, the offset counts as 0 and *dst keeps the value the
    // caller gave it.
    if (!localtime_r(&t, &local)) return 0;
    if (dst) *dst = local.tm_isdst > 0;
    return local.tm_gmtoff;
}

int64_t UnixMsOf(TDateTime value) {
    return ToLinearMs(value) - UnixEpochMs;
}

// The UTC Unix second of a local wall-clock second.
int64_t LocalSecondsToUTC(int64_t wall) {
    // The offset depends on the UTC time still being looked for, so the wall time is first read as
    // if it were UTC, a day earlier, as it is, and a day later. That picks up the offsets on both
    // sides of a nearby change.
    const int64_t candidates[] = {ZoneOffset(wall - 86400), ZoneOffset(wall), ZoneOffset(wall + 86400)};
    bool found = false;
    int64_t best = 0;
    bool bestIsDst = true;
    for (const int64_t offset : candidates) {
        bool dst = false;
        const int64_t utc = wall - offset;
        // A candidate counts only if the UTC second it yields really has that offset. With +1 h in
        // winter and +2 h in summer, 02:30 in the repeated autumn hour passes with both, and in
        // the skipped spring hour with neither.
        if (ZoneOffset(utc, &dst) != offset) continue;
        // A wall time met twice is taken as standard time.
        if (!found || (bestIsDst && !dst)) {
            best = utc;
            bestIsDst = dst;
            found = true;
        }
    }
    // A wall time skipped by the change reads with the offset before it.
    return found ? best : wall - candidates[0];
}

// The width covers the digits only and the minus sign comes in front, so -5 with width 2 gives
// "-05". Longer numbers are not cut.
std::string Pad(int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Converts ASCII letters only, so format letters and markers match the same way under any locale.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    // at must not exceed text.size(), because the unsigned subtraction would wrap. The formatter
    // and the scanner both keep their positions within that bound.
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Upper(text[at + i]) != Upper(word[i])) return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Encoding and decoding

bool IsLeapYear(Word year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

Word DaysInAMonth(Word year, Word month) {
    static constexpr Word days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 .. 12 has 0 days. EndOfAMonth relies on this: it passes day 0 on to
    // EncodeDate, which then raises.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

Word DaysInAYear(Word year) {
    return IsLeapYear(year) ? 366 : 365;
}

// On failure value is left as it was. Day numbers are small whole numbers, so the double holds
// them exactly.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& value) {
    if (!ValidDate(year, month, day)) return false;
    value = static_cast<double>(DayNumber(year, month, day));
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime value;
    if (!TryEncodeDate(year, month, day, value)) RaiseDateEncode();
    return value;
}

bool TryEncodeTime(Word hour, Word minute, Word second, Word milliSecond, TDateTime& value) {
    // 24:00 and leap seconds are refused, so the result stays below 1.
    if (hour >= 24 || minute >= 60 || second >= 60 || milliSecond >= 1000) return false;
    // Sums in whole milliseconds and divides once, so only one rounding occurs. 18:00 gives
    // 64800000 ms, hence 0.75.
    const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + milliSecond;
    value = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(Word hour, Word minute, Word second, Word milliSecond) {
    TDateTime value;
    if (!TryEncodeTime(hour, minute, second, milliSecond, value)) RaiseTimeEncode();
    return value;
}

bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second, Word milliSecond,
                       TDateTime& value) {
    TDateTime date;
    TDateTime time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, milliSecond, time)) return false;
    // Before day 0 the time is subtracted, matching Compose: 1899-12-29 06:00 is -1 - 0.25 =
    // -1.25.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second, Word milliSecond) {
    // The date is encoded first, so if both parts are bad the error raised is the one for the
    // date.
    TDateTime date = EncodeDate(year, month, day);
    TDateTime time = EncodeTime(hour, minute, second, milliSecond);
    return date >= 0 ? date + time : date - time;
}

// Does not raise; a value outside years 1 .. 9999 gives 0 for all three parts.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
    const TParts parts = Decode(value);
    year = static_cast<Word>(parts.Year);
    month = static_cast<Word>(parts.Month);
    day = static_cast<Word>(parts.Day);
}

void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& milliSecond) {
    const TParts parts = Decode(value);
    hour = static_cast<Word>(parts.Hour);
    minute = static_cast<Word>(parts.Minute);
    second = static_cast<Word>(parts.Second);
    milliSecond = static_cast<Word>(parts.MilliSecond);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute, Word& second,
                    Word& milliSecond) {
    // Both calls decode the same value with the same rounding, so the date and the time agree even
    // when rounding carries into the next day.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, milliSecond);
}

// ---------------------------------------------------------------------------
// Clock

TDateTime Now() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t unixMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // The zone offset is looked up for the same clock reading, so a daylight saving change between
    // two readings cannot mix them.
    return FromLinearMs(unixMs + ZoneOffset(now.tv_sec) * 1000 + UnixEpochMs);
}

TDateTime Date() {
    return std::trunc(Now().Value);
}
TDateTime Time() {
    return TimeOf(Now());
}
TDateTime Today() {
    return Date();
}

// ---------------------------------------------------------------------------
// Calendar facts

int DayOfWeek(TDateTime value) {
    // 1899-12-30 was a Saturday.
    const int64_t day = Split(value).Day;
    // Results run from 1 for Sunday to 7 for Saturday: day 0 gives 6 % 7 + 1 = 7. The second
    // modulo lifts negative remainders, so day -8 gives -2 + 7 = 5 and then 6, a Friday.
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

int DayOfTheWeek(TDateTime value) {
    // Renumbers the week to start on Monday: Monday goes from 2 to 1 and Sunday from 1 to 7.
    return (DayOfWeek(value) + 5) % 7 + 1;
}

Word DaysInMonth(TDateTime value) {
    // Outside the calendar the decoded month is 0, so the result is 0 days rather than an error.
    const TParts parts = Decode(value);
    return DaysInAMonth(static_cast<Word>(parts.Year), static_cast<Word>(parts.Month));
}

Word DayOfTheYear(TDateTime value) {
    const TParts parts = Decode(value);
    if (!parts.ValidDate) return 0;
    // 1 January is day 1. The subtraction uses the rounded day number, in step with the decoded
    // year.
    return static_cast<Word>(parts.DayNumber - DayNumber(parts.Year, 1, 1) + 1);
}

// This and the other single-part getters round to the millisecond through Decode. The date parts
// are 0 outside the calendar.
Word YearOf(TDateTime value) {
    return static_cast<Word>(Decode(value).Year);
}
Word MonthOf(TDateTime value) {
    return static_cast<Word>(Decode(value).Month);
}
Word DayOf(TDateTime value) {
    return static_cast<Word>(Decode(value).Day);
}
Word HourOf(TDateTime value) {
    return static_cast<Word>(Decode(value).Hour);
}
Word MinuteOf(TDateTime value) {
    return static_cast<Word>(Decode(value).Minute);
}
Word SecondOf(TDateTime value) {
    return static_cast<Word>(Decode(value).Second);
}
Word MilliSecondOf(TDateTime value) {
    return static_cast<Word>(Decode(value).MilliSecond);
}

// ---------------------------------------------------------------------------
// Parts and boundaries

TDateTime DateOf(TDateTime value) {
    // Truncates without rounding to the millisecond, so the last half millisecond before midnight
    // stays on its own day here, whereas Decode carries it to the next.
    return std::trunc(value.Value);
}
TDateTime TimeOf(TDateTime value) {
    // The absolute value is needed before day 0, where the fraction is stored with a minus sign:
    // -1.25 gives 0.25, or 06:00.
    return std::fabs(value.Value - std::trunc(value.Value));
}
TDateTime StartOfTheDay(TDateTime value) {
    return DateOf(value);
}
TDateTime EndOfTheDay(TDateTime value) {
    // The last millisecond of the day, 23:59:59.999. Compose places it correctly on negative days,
    // where adding a fraction would move it to another day.
    return Compose(static_cast<int64_t>(DateOf(value)), MSecsPerDay - 1);
}

TDateTime StartOfTheWeek(TDateTime value) {
    // Weeks start on Monday: DayOfTheWeek is 1 on a Monday, which subtracts nothing, and 7 on a
    // Sunday, which goes back six days.
    return static_cast<double>(Split(value).Day - (DayOfTheWeek(value) - 1));
}

TDateTime EndOfTheWeek(TDateTime value) {
    return Compose(static_cast<int64_t>(StartOfTheWeek(value)) + 6, MSecsPerDay - 1);
}

TDateTime StartOfAMonth(Word year, Word month) {
    return EncodeDate(year, month, 1);
}

TDateTime EndOfAMonth(Word year, Word month) {
    // An invalid month makes DaysInAMonth return 0, and EncodeDate refuses day 0, so bad input
    // raises here.
    const TDateTime last = EncodeDate(year, month, DaysInAMonth(year, month));
    return Compose(static_cast<int64_t>(last), MSecsPerDay - 1);
}

TDateTime StartOfTheMonth(TDateTime value) {
    // A value outside the calendar decodes to year 0 and month 0, which StartOfAMonth refuses by
    // raising.
    const TParts parts = Decode(value);
    return StartOfAMonth(static_cast<Word>(parts.Year), static_cast<Word>(parts.Month));
}

TDateTime EndOfTheMonth(TDateTime value) {
    const TParts parts = Decode(value);
    return EndOfAMonth(static_cast<Word>(parts.Year), static_cast<Word>(parts.Month));
}

TDateTime StartOfTheYear(TDateTime value) {
    return EncodeDate(YearOf(value), 1, 1);
}
TDateTime EndOfTheYear(TDateTime value) {
    return EndOfAMonth(YearOf(value), 12);
}

// ---------------------------------------------------------------------------
// Arithmetic

TDateTime IncDay(TDateTime value, Int64 days) {
    // The sum alone is wrong across day 0: -1.25 + 2 = 0.75 reads as day 0, 18:00, though two days
    // after day -1, 06:00 is day 1, 06:00.
    const double sum = value + static_cast<double>(days);
    // Plain addition is exact when both ends lie on the same side of day 0.
    if (value >= 0 && sum >= 0) return sum;
    // The linear scale gives -64800000 + 172800000 = 108000000 ms for that case, hence 1.25. This
    // path rounds to the millisecond, while the plain sum above keeps the full fraction.
    return FromLinearMs(ToLinearMs(value) + days * MSecsPerDay);
}

TDateTime IncWeek(TDateTime value, Int64 weeks) {
    return IncDay(value, weeks * 7);
}

TDateTime IncMonth(TDateTime value, Integer months) {
    // Raises for a value that cannot be split, and keeps the time of day to be put back unchanged
    // at the end.
    const TSplit split = Split(value);
    const TParts parts = Decode(value);
    if (!parts.ValidDate) RaiseDateEncode();
    // Counts months from year 0 with January as 0, so stepping over year ends is plain arithmetic.
    // January 2024 minus one month is 24287, which gives year 2023 and month 24287 - 24276 + 1 =
    // 12.
    const int64_t index = parts.Year * 12 + (parts.Month - 1) + months;
    const int64_t year = FloorDiv(index, 12);
    const auto month = static_cast<unsigned>(index - year * 12 + 1);
    if (year < 1 || year > 9999) RaiseDateEncode();
    const unsigned lastDay = DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month));
    // The day is clamped to the length of the target month: 31 January 2024 plus one month is 29
    // February. Going back a month then gives 29 January, so steps are not always reversible.
    const unsigned day = parts.Day > lastDay ? lastDay : parts.Day;
    return Compose(DayNumber(year, month, day), split.Ms);
}

TDateTime IncYear(TDateTime value, Integer years) {
    // Inherits the clamping of IncMonth, so 29 February plus one year is 28 February.
    return IncMonth(value, years * 12);
}
TDateTime IncHour(TDateTime value, Int64 hours) {
    // Like the smaller units below, works in linear milliseconds so that steps across day 0 come
    // out right. The result is rounded to the millisecond.
    return FromLinearMs(ToLinearMs(value) + hours * 3600000);
}
TDateTime IncMinute(TDateTime value, Int64 minutes) {
    return FromLinearMs(ToLinearMs(value) + minutes * 60000);
}
TDateTime IncSecond(TDateTime value, Int64 seconds) {
    return FromLinearMs(ToLinearMs(value) + seconds * 1000);
}
TDateTime IncMilliSecond(TDateTime value, Int64 milliSeconds) {
    return FromLinearMs(ToLinearMs(value) + milliSeconds);
}

Int64 MilliSecondsBetween(TDateTime now, TDateTime then) {
    // The order of the arguments does not matter, since the result is the absolute distance. Both
    // values are rounded to the millisecond first.
    const int64_t difference = ToLinearMs(now) - ToLinearMs(then);
    return difference < 0 ? -difference : difference;
}

Int64 SecondsBetween(TDateTime now, TDateTime then) {
    // Counts completed units only, as do the larger units below: 1999 ms is 1 second.
    return MilliSecondsBetween(now, then) / 1000;
}
Int64 MinutesBetween(TDateTime now, TDateTime then) {
    return MilliSecondsBetween(now, then) / 60000;
}
Int64 HoursBetween(TDateTime now, TDateTime then) {
    return MilliSecondsBetween(now, then) / 3600000;
}
Int64 DaysBetween(TDateTime now, TDateTime then) {
    // Counts full 24-hour spans rather than changes of date, so 23:00 to 01:00 the next morning is
    // 0 days.
    return MilliSecondsBetween(now, then) / MSecsPerDay;
}

int CompareDateTime(TDateTime a, TDateTime b) {
    // Raw values cannot be compared directly: before day 0, -1.25 (06:00) is the larger number but
    // the earlier time. Rounding also makes values equal that differ by mere floating-point noise.
    const int64_t x = ToLinearMs(a);
    const int64_t y = ToLinearMs(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareDate(TDateTime a, TDateTime b) {
    // Uses the day after rounding, so a value that rounds up to midnight compares as the next
    // date.
    const int64_t x = Split(a).Day;
    const int64_t y = Split(b).Day;
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool SameDate(TDateTime a, TDateTime b) {
    return CompareDate(a, b) == 0;
}
bool SameDateTime(TDateTime a, TDateTime b) {
    return CompareDateTime(a, b) == 0;
}

// ---------------------------------------------------------------------------
// Unix time and zones

TDateTime LocalToUTC(TDateTime local) {
    const int64_t wallMs = UnixMsOf(local);
    // Zone lookups work in whole seconds. The floor division leaves a rest of 0 .. 999 ms before
    // 1970 too, and that rest is added back after the conversion.
    const int64_t wallSeconds = FloorDiv(wallMs, 1000);
    const int64_t utcSeconds = LocalSecondsToUTC(wallSeconds);
    return FromLinearMs(utcSeconds * 1000 + (wallMs - wallSeconds * 1000) + UnixEpochMs);
}

TDateTime UTCToLocal(TDateTime utc) {
    const int64_t utcMs = UnixMsOf(utc);
    // One lookup is enough in this direction, because a UTC instant has a single offset.
    return FromLinearMs(utcMs + ZoneOffset(FloorDiv(utcMs, 1000)) * 1000 + UnixEpochMs);
}

int UTCOffsetMinutes() {
    // The offset in force at this moment, daylight saving included, positive east of UTC. For
    // another date it may differ.
    return static_cast<int>(ZoneOffset(static_cast<int64_t>(std::time(nullptr))) / 60);
}

Int64 DateTimeToUnixMs(TDateTime value, bool inputIsUTC) {
    return UnixMsOf(inputIsUTC ? value : LocalToUTC(value));
}

TDateTime UnixMsToDateTime(Int64 milliSeconds, bool returnUTC) {
    const TDateTime utc = FromLinearMs(milliSeconds + UnixEpochMs);
    return returnUTC ? utc : UTCToLocal(utc);
}

Int64 DateTimeToUnix(TDateTime value, bool inputIsUTC) {
    // Rounds down, so one millisecond before the epoch is second -1 and does not share second 0
    // with the time after it.
    return FloorDiv(DateTimeToUnixMs(value, inputIsUTC), 1000);
}

TDateTime UnixToDateTime(Int64 seconds, bool returnUTC) {
    return UnixMsToDateTime(seconds * 1000, returnUTC);
}

// ---------------------------------------------------------------------------
// ISO 8601

std::string DateToISO8601(TDateTime value, bool inputIsUTC) {
    const TParts parts = Decode(value);
    std::string out = Pad(parts.Year, 4) + "-" + Pad(parts.Month, 2) + "-" + Pad(parts.Day, 2) + "T" +
                      Pad(parts.Hour, 2) + ":" + Pad(parts.Minute, 2) + ":" + Pad(parts.Second, 2) + "." +
                      Pad(parts.MilliSecond, 3);
    if (inputIsUTC) return out + "Z";
    // The offset is taken from the conversion itself, so the text names the same instant
    // LocalToUTC would give, including for repeated and skipped wall times.
    const int64_t offsetMinutes = (ToLinearMs(value) - ToLinearMs(LocalToUTC(value))) / 60000;
    const int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    // The sign is written apart from the hours: -30 minutes has 0 hours, and its minus would be
    // lost in "00:30".
    return out + (offsetMinutes < 0 ? "-" : "+") + Pad(magnitude / 60, 2) + ":" + Pad(magnitude % 60, 2);
}

namespace {

// Reads exactly `count` digits at i.
bool Digits(std::string_view text, size_t& i, int count, int64_t& value) {
    value = 0;
    // i moves forward even when the read fails partway, so callers give up at once and do not try
    // another reading from there.
    for (int n = 0; n < count; ++n, ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

bool TryISO8601ToDate(std::string_view text, TDateTime& value, bool returnUTC) {
    size_t i = 0;
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    // Each bounds check stands before the text[i++] it protects, and evaluation stops at the first
    // failure. The date needs four, two and two digits with dashes.
    if (!Digits(text, i, 4, year) || i >= text.size() || text[i++] != '-' || !Digits(text, i, 2, month) ||
        i >= text.size() || text[i++] != '-' || !Digits(text, i, 2, day))
        return false;
    if (!ValidDate(year, month, day)) return false;
    if (i < text.size() && (text[i] == 'T' || text[i] == 't' || text[i] == ' ')) {
        ++i;
        // Once a time starts, hours and minutes are required; seconds and their fraction are
        // optional.
        if (!Digits(text, i, 2, hour) || i >= text.size() || text[i++] != ':' || !Digits(text, i, 2, minute))
            return false;
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!Digits(text, i, 2, second)) return false;
            if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
                ++i;
                // Any number of fraction digits, rounded to the millisecond.
                double fraction = 0;
                double scale = 0.1;
                const size_t start = i;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                    fraction += (text[i++] - '0') * scale;
                    scale /= 10;
                }
                if (i == start) return false;
                // ".9996" rounds to 1000 ms. That is allowed, since the parts are summed below and
                // the excess carries into the next second, even across midnight.
                ms = std::llround(fraction * 1000);
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return false;
    }
    bool zoned = false;
    int64_t offsetMinutes = 0;
    if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
        zoned = true;
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        const bool negative = text[i++] == '-';
        int64_t offsetHours = 0;
        int64_t offsetMins = 0;
        // Accepts "+02", "+0200" and "+02:00": the colon is skipped if present, and the minutes
        // are read only if text remains.
        if (!Digits(text, i, 2, offsetHours)) return false;
        if (i < text.size() && text[i] == ':') ++i;
        if (i < text.size() && !Digits(text, i, 2, offsetMins)) return false;
        if (offsetHours > 23 || offsetMins > 59) return false;
        offsetMinutes = (offsetHours * 60 + offsetMins) * (negative ? -1 : 1);
        zoned = true;
    }
    // Text left over after the date, time and zone makes the whole input invalid.
    if (i != text.size()) return false;
    const int64_t wallMs = (DayNumber(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * MSecsPerDay) +
                           ((hour * 60 + minute) * 60 + second) * 1000 + ms;
    // Without a zone the fields are stored as written, whatever returnUTC says, because there is
    // no offset to convert with.
    if (!zoned) {
        value = FromLinearMs(wallMs);
        return true;
    }
    // The offset is subtracted to reach UTC: 12:00+02:00 is 10:00 UTC.
    const TDateTime utc = FromLinearMs(wallMs - offsetMinutes * 60000);
    value = returnUTC ? utc : UTCToLocal(utc);
    return true;
}

TDateTime ISO8601ToDate(std::string_view text, bool returnUTC) {
    TDateTime value;
    if (!TryISO8601ToDate(text, value, returnUTC)) RaiseNotValid(text, "date and time");
    return value;
}

// ---------------------------------------------------------------------------
// Formatting

namespace {

// Whether an am/pm marker follows before the next hour specifier, which makes
// the hour a 12-hour one.
bool TwelveHourAhead(std::string_view format, size_t from) {
    // Quoted text is skipped, so letters inside a literal neither count as a marker nor end the
    // search.
    char quote = 0;
    for (size_t i = from; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (Upper(c) == 'H') {
            // Another hour specifier ends the search, since a later marker belongs to that one. In
            // "h am/pm hh" the first hour is 12-hour and the second 24-hour.
            return false;
        } else if (StartsWithNoCase(format, i, "AM/PM") || StartsWithNoCase(format, i, "A/P") ||
                   StartsWithNoCase(format, i, "AMPM")) {
            return true;
        }
    }
    return false;
}

void AppendFormat(std::string& out, std::string_view format, const TParts& parts, const TFormatSettings& settings,
                  int depth) {
    // Settings formats are expanded recursively and may contain "c", "ddddd" or "t" themselves;
    // the limit ends such loops by adding nothing more.
    if (depth > 2) return; // a settings format naming itself
    // Decides whether "m" means month or minute. Literals and separators skip the update at the
    // loop's end, so in "hh:mm" the hour is still the last token when "mm" is met.
    char lastToken = 0;
    size_t i = 0;
    // Counts a run of the same letter in either case and leaves i just past it, where the search
    // for an am/pm marker then starts.
    auto run = [&](char token) {
        size_t count = 0;
        while (i < format.size() && Upper(format[i]) == token) {
            ++count;
            ++i;
        }
        return count;
    };
    while (i < format.size()) {
        const char c = format[i];
        const char token = Upper(c);
        switch (token) {
        case '"':
        case '\'': {
            const auto end = format.find(c, i + 1);
            // An unclosed quote takes the rest of the format. i may then end one past the size,
            // which ends the loop.
            const size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        case '/':
            out += settings.DateSeparator;
            ++i;
            continue;
        case ':':
            out += settings.TimeSeparator;
            ++i;
            continue;
        case 'Y': {
            const size_t count = run('Y');
            out += count <= 2 ? Pad(parts.Year % 100, 2) : Pad(parts.Year, 4);
            break;
        }
        case 'M': {
            const size_t count = run('M');
            // Minutes only directly after an hour token. In "hh:mm mm" the second run is the
            // month, because the last token is then "M".
            if (lastToken == 'H') {
                out += count == 1 ? std::to_string(parts.Minute) : Pad(parts.Minute, 2);
            } else if (count <= 2) {
                // The name forms below are skipped when Month is 0, which is what a value outside
                // the calendar decodes to and would index before the first name.
                out += count == 1 ? std::to_string(parts.Month) : Pad(parts.Month, 2);
            } else if (parts.Month >= 1) {
                out +=
                    count == 3 ? settings.ShortMonthNames[parts.Month - 1] : settings.LongMonthNames[parts.Month - 1];
            }
            break;
        }
        case 'D': {
            const size_t count = run('D');
            // Index 0 is Sunday, so the day-name arrays must start there: day 1 gives 7 % 7 = 0. A
            // value without a valid date also uses index 0.
            const int dow = parts.ValidDate ? static_cast<int>(((parts.DayNumber + 6) % 7 + 7) % 7) : 0;
            if (count <= 2)
                out += count == 1 ? std::to_string(parts.Day) : Pad(parts.Day, 2);
            else if (count == 3)
                out += settings.ShortDayNames[static_cast<size_t>(dow)];
            else if (count == 4)
                out += settings.LongDayNames[static_cast<size_t>(dow)];
            else
                AppendFormat(out, count == 5 ? settings.ShortDateFormat : settings.LongDateFormat, parts, settings,
                             depth + 1);
            break;
        }
        case 'H': {
            const size_t count = run('H');
            unsigned hour = parts.Hour;
            if (TwelveHourAhead(format, i)) {
                // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            out += count == 1 ? std::to_string(hour) : Pad(hour, 2);
            break;
        }
        case 'N': {
            const size_t count = run('N');
            out += count == 1 ? std::to_string(parts.Minute) : Pad(parts.Minute, 2);
            break;
        }
        case 'S': {
            const size_t count = run('S');
            out += count == 1 ? std::to_string(parts.Second) : Pad(parts.Second, 2);
            break;
        }
        case 'Z': {
            const size_t count = run('Z');
            out += count == 1 ? std::to_string(parts.MilliSecond) : Pad(parts.MilliSecond, 3);
            break;
        }
        case 'T': {
            const size_t count = run('T');
            AppendFormat(out, count == 1 ? settings.ShortTimeFormat : settings.LongTimeFormat, parts, settings,
                         depth + 1);
            break;
        }
        case 'C': {
            ++i;
            AppendFormat(out, settings.ShortDateFormat, parts, settings, depth + 1);
            // At exactly midnight the time is left out, so "c" prints a bare date.
            if (parts.Hour || parts.Minute || parts.Second || parts.MilliSecond) {
                out += ' ';
                AppendFormat(out, settings.LongTimeFormat, parts, settings, depth + 1);
            }
            break;
        }
        case 'A': {
            const bool pm = parts.Hour >= 12;
            // "AMPM" prints the strings from the settings, while the two slashed forms copy
            // letters out of the format itself.
            if (StartsWithNoCase(format, i, "AMPM")) {
                out += pm ? settings.TimePMString : settings.TimeAMString;
                i += 4;
            } else if (StartsWithNoCase(format, i, "AM/PM")) {
                // The marker keeps the letter case the format wrote it in.
                out.append(format.substr(pm ? i + 3 : i, 2));
                i += 5;
            } else if (StartsWithNoCase(format, i, "A/P")) {
                // In "A/P" the P stands two places after the A, so the chosen letter keeps its
                // case.
                out += format[pm ? i + 2 : i];
                i += 3;
            } else {
                // An "a" that starts no marker is ordinary text and leaves lastToken as it was.
                out += c;
                ++i;
                continue;
            }
            break;
        }
        default:
            out += c;
            ++i;
            continue;
        }
        lastToken = token;
    }
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value) {
    return FormatDateTime(format, value, FormatSettings());
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
    std::string out;
    // An empty format means "c". Decode does not raise, so a non-finite value is printed from zero
    // fields.
    AppendFormat(out, format.empty() ? std::string_view("c") : format, Decode(value), settings, 0);
    return out;
}

std::string DateToStr(TDateTime value) {
    return DateToStr(value, FormatSettings());
}
std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
    // Five d's select the settings' short date format, just as "tt" in TimeToStr selects the long
    // time format.
    return FormatDateTime("ddddd", value, settings);
}
std::string TimeToStr(TDateTime value) {
    return TimeToStr(value, FormatSettings());
}
std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("tt", value, settings);
}
std::string DateTimeToStr(TDateTime value) {
    return DateTimeToStr(value, FormatSettings());
}
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

enum class TDateOrder { MDY, DMY, YMD };

// The first d, m or y in the short date format decides the order for reading: "dd/mm/yyyy" gives
// DMY. A format with none of them counts as MDY.
TDateOrder DateOrderOf(std::string_view format) {
    for (const char c : format) {
        switch (Upper(c)) {
        case 'D':
            return TDateOrder::DMY;
        case 'M':
            return TDateOrder::MDY;
        case 'Y':
            return TDateOrder::YMD;
        default:
            break;
        }
    }
    return TDateOrder::MDY;
}

// A cursor over text it does not own, so the text must outlive it. The reading methods skip blanks
// first, and on a failed match move past nothing but those blanks. FPos stays at or below the text
// size.
class TScanner {
public:
    explicit TScanner(std::string_view text) : FText(text) {}

    void SkipBlanks() {
        while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t'))
            ++FPos;
    }
    bool AtEnd() {
        SkipBlanks();
        return FPos >= FText.size();
    }
    bool Number(int64_t& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        // Stops after nine digits so the value cannot overflow. Further digits stay in the text
        // and normally fail the next expected separator or AtEnd.
        while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9' && digits < 9) {
            value = value * 10 + (FText[FPos++] - '0');
            ++digits;
        }
        return digits > 0;
    }
    bool Char(std::string_view what) {
        SkipBlanks();
        // An empty separator never matches; otherwise it would succeed everywhere without
        // consuming anything.
        if (what.empty() || FText.substr(FPos, what.size()) != what) return false;
        FPos += what.size();
        return true;
    }
    bool WordNoCase(std::string_view word) {
        SkipBlanks();
        if (word.empty() || !StartsWithNoCase(FText, FPos, word)) return false;
        FPos += word.size();
        return true;
    }
    size_t Position() const { return FPos; }
    // Takes a value obtained from Position, which lets a caller undo an optional part that did not
    // fit.
    void Reset(size_t position) { FPos = position; }

private:
    std::string_view FText;
    size_t FPos = 0;
};

int64_t WindowedYear(int64_t year, const TFormatSettings& settings) {
    // The pivot is the first year of the hundred-year window. With a window of 50 in 2024 it is
    // 1974: 80 becomes 1980, while 30 becomes 1930, falls below the pivot and moves to 2030.
    int64_t pivot = YearOf(Now()) - settings.TwoDigitYearCenturyWindow;
    year += pivot / 100 * 100;
    // With a window of 0 no year is moved, and two digits stay in the current century.
    if (settings.TwoDigitYearCenturyWindow > 0 && year < pivot) year += 100;
    return year;
}

bool ScanDate(TScanner& scanner, const TFormatSettings& settings, int64_t& dayNumber) {
    int64_t n1 = 0, n2 = 0, n3 = 0;
    int l1 = 0, l2 = 0, l3 = 0;
    if (!scanner.Number(n1, l1) || !scanner.Char(settings.DateSeparator) || !scanner.Number(n2, l2)) return false;
    const size_t afterTwo = scanner.Position();
    // The third part is optional. If it is incomplete, the scanner goes back to just after the
    // second number, so the rest can still be read as a time or refused as leftover text.
    const bool three = scanner.Char(settings.DateSeparator) && scanner.Number(n3, l3);
    if (!three) scanner.Reset(afterTwo);
    int64_t year = 0, month = 0, day = 0;
    int yearDigits = 4;
    const TDateOrder order = DateOrderOf(settings.ShortDateFormat);
    if (!three) {
        // A date of two numbers takes the current year. YMD order then reads them as month and
        // day, like MDY.
        year = YearOf(Now());
        if (order == TDateOrder::DMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    } else {
        switch (order) {
        case TDateOrder::MDY:
            month = n1, day = n2, year = n3, yearDigits = l3;
            break;
        case TDateOrder::DMY:
            day = n1, month = n2, year = n3, yearDigits = l3;
            break;
        case TDateOrder::YMD:
            year = n1, month = n2, day = n3, yearDigits = l1;
            break;
        }
        // The digit count decides, not the value: "24" is placed in a century, while "0024" means
        // the year 24.
        if (yearDigits <= 2) year = WindowedYear(year, settings);
    }
    if (!ValidDate(year, month, day)) return false;
    dayNumber = DayNumber(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return true;
}

bool ScanTime(TScanner& scanner, const TFormatSettings& settings, int64_t& ms) {
    int64_t hour = 0, minute = 0, second = 0, milli = 0;
    int digits = 0;
    if (!scanner.Number(hour, digits)) return false;
    // Minutes and seconds are optional, but a separator must be followed by a number. A bare hour
    // such as "5 pm" is accepted.
    if (scanner.Char(settings.TimeSeparator)) {
        if (!scanner.Number(minute, digits)) return false;
        if (scanner.Char(settings.TimeSeparator)) {
            if (!scanner.Number(second, digits)) return false;
            if (scanner.Char(settings.DecimalSeparator) || scanner.Char(".")) {
                if (!scanner.Number(milli, digits)) return false;
                // A fraction of a second: ".5" is 500 ms.
                while (digits < 3)
                    milli *= 10, ++digits;
                // Digits beyond the third are dropped, not rounded, so ".1239" is 123 ms and the
                // value cannot reach 1000.
                while (digits > 3)
                    milli /= 10, --digits;
            }
        }
    }
    int pm = -1;
    // The markers from the settings are tried before the English ones, which are accepted under
    // any settings.
    if (scanner.WordNoCase(settings.TimeAMString) || scanner.WordNoCase("AM"))
        pm = 0;
    else if (scanner.WordNoCase(settings.TimePMString) || scanner.WordNoCase("PM"))
        pm = 1;
    if (pm >= 0) {
        if (hour < 1 || hour > 12) return false;
        // 12 am becomes 0, 12 pm stays 12 and 5 pm becomes 5 + 12 = 17. Hours outside 1 .. 12 with
        // a marker were refused above.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59 || milli > 999) return false;
    ms = ((hour * 60 + minute) * 60 + second) * 1000 + milli;
    return true;
}

} // namespace

bool TryStrToDate(std::string_view text, TDateTime& value) {
    return TryStrToDate(text, value, FormatSettings());
}

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TScanner scanner(text);
    int64_t day = 0;
    // The text must be used up apart from trailing blanks, so a date followed by a time is refused
    // here. value is written only on success.
    if (!ScanDate(scanner, settings, day) || !scanner.AtEnd()) return false;
    value = static_cast<double>(day);
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value) {
    return TryStrToTime(text, value, FormatSettings());
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TScanner scanner(text);
    int64_t ms = 0;
    if (!ScanTime(scanner, settings, ms) || !scanner.AtEnd()) return false;
    // A time alone is placed on day 0, giving a value from 0 up to just below 1.
    value = Compose(0, ms);
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
    return TryStrToDateTime(text, value, FormatSettings());
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TScanner scanner(text);
    int64_t day = 0;
    int64_t ms = 0;
    if (ScanDate(scanner, settings, day)) {
        // Once a date has been read, the rest must be empty or a complete time. A bad time fails
        // the whole text with no second reading.
        if (!scanner.AtEnd() && (!ScanTime(scanner, settings, ms) || !scanner.AtEnd())) return false;
        value = Compose(day, ms);
        return true;
    }
    // Without a leading date, the whole text is read again from its start as a time alone, because
    // the first scanner may already have moved.
    return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(std::string_view text) {
    return StrToDate(text, FormatSettings());
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
    TDateTime value;
    // The Try variant leaves value unset on failure, so the raise has to come before it is
    // returned.
    if (!TryStrToDate(text, value, settings)) RaiseNotValid(text, "date");
    return value;
}

TDateTime StrToTime(std::string_view text) {
    return StrToTime(text, FormatSettings());
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime value;
    if (!TryStrToTime(text, value, settings)) RaiseNotValid(text, "time");
    return value;
}

TDateTime StrToDateTime(std::string_view text) {
    return StrToDateTime(text, FormatSettings());
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime value;
    if (!TryStrToDateTime(text, value, settings)) RaiseNotValid(text, "date and time");
    return value;
}

TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue) {
    TDateTime value;
    // Reads with the settings from FormatSettings(). Unreadable text gives the default instead of
    // an error, so callers cannot tell it apart from text that spells the default.
    return TryStrToDate(text, value) ? value : defaultValue;
}

TDateTime StrToTimeDef(std::string_view text, TDateTime defaultValue) {
    TDateTime value;
    return TryStrToTime(text, value) ? value : defaultValue;
}

TDateTime StrToDateTimeDef(std::string_view text, TDateTime defaultValue) {
    TDateTime value;
    return TryStrToDateTime(text, value) ? value : defaultValue;
}

} // namespace rtl
