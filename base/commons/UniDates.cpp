/*
 * Converts and formats dates through a replaceable calendar system held in one process-wide
 * registry. UniDate() builds that registry on first use with the Gregorian system in it, so a
 * system registered next becomes the corresponding one. The functions that take no system ask
 * CurrentSystem(), so Switch changes their results for the whole process; nothing here locks that
 * choice. Date-times are doubles counting days from 1899-12-30, with the time of day as a
 * magnitude, so code that splits or rebuilds them goes through SplitDateTime, JoinDateTime or
 * LinearDays to stay right before day 0. Typed text is read leniently, with defaults for what is
 * missing, using the separators of the user's format settings.
 */
#include "base/commons/UniDates.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <memory>
#include <vector>

// --- the systems -----------------------------------------------------------------

Word TUniviersalDateSystem::CorrectYear(int32_t Year) const {
    // Two-digit years fall in 1950 to 2049: 49 becomes 2049, 50 becomes 1950. Three digits gain a
    // thousand (123 becomes 1123), and longer years stay as typed. A system with another era
    // overrides this.
    if (Year < 50) return static_cast<Word>(Year + 2000);
    if (Year < 100) return static_cast<Word>(Year + 1900);
    if (Year < 1000) return static_cast<Word>(Year + 1000);
    return static_cast<Word>(Year);
}

TDateTime TGregorianDateSystem::EncodeDate(Word Year, Word Month, Word Day) const {
    return rtl::EncodeDate(Year, Month, Day);
}

void TGregorianDateSystem::DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) const {
    // The time of day is dropped first, so the runtime decodes a whole day.
    rtl::DecodeDate(rtl::DateOf(DateTime), Year, Month, Day);
}

Word TGregorianDateSystem::DaysInMonth(Word Year, Word Month) const {
    return rtl::DaysInAMonth(Year, Month);
}

std::string TGregorianDateSystem::MonthName(Word Month) const {
    // Checked here because Month - 1 indexes the array of names below; 0 or 13 would read outside
    // it.
    if (Month < 1 || Month > 12) throw ERangeError("Range check error");
    return kvUtils::GetFormatSettings().LongMonthNames[Month - 1];
}

namespace {

const char* const GregorianClassName = "TGregorianDateSystem";

// The Gregorian class can be made by name as soon as the library is loaded.
const TClassRegistrar<TUniviersalDateSystem, TGregorianDateSystem> GregorianRegistrar(GregorianClassName);

} // namespace

// --- the registry ----------------------------------------------------------------

TUniviersalDateSystem* TUniviersalDateSystems::Register(const TUniviersalDateSystemClass& SystemClass) {
    // The new system stays in a unique_ptr until Add takes it over, so an exception before that
    // frees it.
    std::unique_ptr<TUniviersalDateSystem> system =
        TClassRegistry<TUniviersalDateSystem>::Instance().Create(SystemClass);
    // Taken before the move, which leaves system empty; the list owns the object from then on.
    TUniviersalDateSystem* added = system.get();
    Add(std::move(system));
    // The order of registration sets the defaults: the first system becomes current, the second
    // corresponding, and a third changes neither. A choice that is already set is kept.
    if (Count() == 1 && FCurrent == nullptr)
        FCurrent = added;
    else if (Count() == 2 && FCorrespond == nullptr)
        FCorrespond = added;
    return added;
}

TUniviersalDateSystem* TUniviersalDateSystems::Find(std::string_view Name) const {
    // Compares without regard to case, and against the system's Name rather than its class name or
    // Title. The first match in registration order wins.
    for (TUniviersalDateSystem* system : *this)
        if (rtl::SameText(system->Name(), Name)) return system;
    return nullptr;
}

TUniviersalDateSystem* TUniviersalDateSystems::Switch(std::string_view Name, std::string_view CorrespondName) {
    // Names come from stored settings: one that is no longer registered leaves
    // the choice as described instead of raising.
    TUniviersalDateSystem* found = Find(Name);
    // An unknown Name keeps the present current system.
    TUniviersalDateSystem* current = found != nullptr ? found : FCurrent;
    // An empty CorrespondName keeps the present corresponding system, but one that is given and
    // not found clears it.
    TUniviersalDateSystem* correspond = CorrespondName.empty() ? FCorrespond : Find(CorrespondName);
    // The two must differ, so a clash takes the first other system in the list, or none when there
    // is no other. With Gregorian current and Hejri corresponding, Switch("Hejri", "") makes Hejri
    // current and finds it on both sides, so Gregorian becomes the corresponding one.
    if (current != nullptr && correspond == current) {
        correspond = nullptr;
        for (TUniviersalDateSystem* system : *this)
            if (system != current) {
                correspond = system;
                break;
            }
    }
    FCurrent = current;
    FCorrespond = correspond;
    // Null tells the caller that Name was unknown, though the corresponding system may have
    // changed all the same.
    return found;
}

void TUniviersalDateSystems::EnumItems(TStrings& Items) const {
    // The visible text is the Title, which Find does not look up; the attached pointer leads from
    // a chosen line back to its system.
    for (TUniviersalDateSystem* system : *this)
        Items.AddObject(system->Title(), system);
}

void TUniviersalDateSystems::Removing(TUniviersalDateSystem* Item) {
    // Both pointers refer to items of the list without owning them, so they are cleared before the
    // item goes. No successor is chosen: with the current system gone, CurrentSystem raises until
    // another one is set.
    if (FCurrent == Item) FCurrent = nullptr;
    if (FCorrespond == Item) FCorrespond = nullptr;
    TkvObjectList<TUniviersalDateSystem>::Removing(Item);
}

namespace UniDates {

TUniviersalDateSystems& UniDate() {
    // A static local is initialised once, even when several threads call first, and the
    // initialiser runs at the first call rather than at a load order nobody controls.
    static const std::unique_ptr<TUniviersalDateSystems> registry = [] {
        // Another unit may ask for the registry while the library is still
        // being loaded, before this unit's registrar has run.
        TClassRegistry<TUniviersalDateSystem>::Instance().Register<TGregorianDateSystem>(GregorianClassName);
        auto systems = rtl::New<TUniviersalDateSystems>();
        // Gregorian goes in before the caller gets the registry, which makes it the current system
        // whatever registers afterwards.
        systems->Register(GregorianClassName);
        return systems;
    }();
    return *registry;
}

std::string& CompatibleWith() {
    // Callers get the text itself, so an assignment through the reference changes it for the whole
    // process.
    static std::string text = "Compatible";
    return text;
}

namespace {

const TUniviersalDateSystem& CurrentSystem() {
    // Read afresh on each call, so a Switch takes effect at once. The pointer is null after the
    // current system has been removed.
    const TUniviersalDateSystem* system = UniDate().Current();
    if (system == nullptr) throw EInvalidOperation("No current date system");
    return *system;
}

// A date-time as its day and the milliseconds into it, rounded to the
// millisecond with the carry into the next day, as the runtime decodes times.
struct TDayTime {
    // A whole day number, negative before 1899-12-30; Ms runs from 0 to 86,399,999 and counts
    // forward from that day's midnight, for negative days too.
    double Day = 0;
    int64_t Ms = 0;
};

TDayTime SplitDateTime(TDateTime DateTime) {
    // NaN and infinity are refused here, as llround has no meaningful result for them.
    if (!std::isfinite(DateTime.Value)) throw EConvertError("Invalid date and time value");
    TDayTime split{std::trunc(DateTime.Value), 0};
    // The fraction is a magnitude on both sides of day 0: 1.25 is day 1 at 06:00 and -1.25 is day
    // -1 at 06:00, both with Ms 21,600,000.
    split.Ms = std::llround(std::fabs(DateTime.Value - split.Day) * static_cast<double>(rtl::MSecsPerDay));
    // A time within half a millisecond of midnight rounds up to a full day. Adding 1 is right for
    // negative days as well: the end of day -1 is the start of day 0.
    if (split.Ms >= rtl::MSecsPerDay) {
        split.Ms -= rtl::MSecsPerDay;
        split.Day += 1;
    }
    return split;
}

// A day and a time of day (a fraction) as one value: the time adds to a day
// from 0 on and is taken from a day before it.
TDateTime JoinDateTime(double Day, double TimeOfDay) {
    // Day -1 at 06:00 has to be -1.25. Plain addition would give -0.75, which reads as day 0 at
    // 18:00.
    return Day < 0 ? Day - TimeOfDay : Day + TimeOfDay;
}

// Days on a straight line from 1899-12-30 00:00, whatever the sign.
double LinearDays(TDateTime DateTime) {
    // Makes differences true: from -1.25 to 0.25 is -0.75 to 0.25 here, one day, where subtracting
    // the raw values would give a day and a half.
    const double day = std::trunc(DateTime.Value);
    return day + std::fabs(DateTime.Value - day);
}

std::string TwoDigits(int64_t Value) {
    // Pads but does not cut, so 100 hours stay "100". Value must not be negative, as the sign
    // would land behind the zero.
    return Value < 10 ? "0" + std::to_string(Value) : std::to_string(Value);
}

// The first position of an ASCII digit, npos when none.
size_t FirstDigit(std::string_view S) {
    // Scanning bytes is enough for UTF-8 text, because the bytes of a multi-byte character lie
    // outside the ASCII range.
    for (size_t i = 0; i < S.size(); ++i)
        if (S[i] >= '0' && S[i] <= '9') return i;
    return std::string_view::npos;
}

std::string PieceAt(const std::vector<std::string>& Pieces, size_t Index) {
    // A missing piece reads like an empty one, so callers need not check how many pieces the split
    // gave.
    return Index < Pieces.size() ? rtl::Trim(Pieces[Index]) : std::string();
}

// Day, month and year typed day first (steps shared by reading and completing
// a date). Year, Month and Day come in as the defaults and keep what is
// missing, unreadable, 0 or out of range. False when there is no day at all.
bool ReadDayFirst(std::string_view Text, std::string_view Separator, Word& Year, Word& Month, Word& Day) {
    const std::vector<std::string> pieces = kvUtils::SplitAt(Text, Separator);
    const std::string dayPiece = PieceAt(pieces, 0);
    if (dayPiece.empty()) return false;
    const int32_t day = rtl::StrToIntDef(dayPiece, 0);
    // Bounded only by what a Word holds, since the month and year are not known yet; without the
    // bound 65537 would wrap to 1. udtStringToDate cuts the day to the month's length afterwards.
    if (day > 0 && day <= 0xFFFF) Day = static_cast<Word>(day);
    if (pieces.size() < 2) return true;
    const int32_t month = rtl::StrToIntDef(PieceAt(pieces, 1), 0);
    if (month >= 1 && month <= 12) Month = static_cast<Word>(month);
    if (pieces.size() < 3) return true;
    int32_t year = rtl::StrToIntDef(PieceAt(pieces, 2), 0);
    // The default year then passes through the same correction, which leaves years of four digits
    // alone.
    if (year == 0) year = Year;
    // Only a year that can be a year is completed; a longer number is refused
    // before it could wrap into the range.
    if (year >= 1 && year <= 9999) {
        // The current system completes the year: "24" becomes 2024 in the Gregorian system and
        // 1424 in the Hijri one.
        const Word corrected = udtCorrectYear(year);
        if (corrected >= 1 && corrected <= 9999) Year = corrected;
    }
    return true;
}

} // namespace

// --- dates in a system ------------------------------------------------------------

TDateTime udtEncodeDate(const TUniviersalDateSystem& System, Word Year, Word Month, Word Day) {
    // Drops any fraction a system returns, so callers can add a time of day to a whole day.
    return std::trunc(System.EncodeDate(Year, Month, Day).Value);
}

TDateTime udtEncodeDate(Word Year, Word Month, Word Day) {
    return udtEncodeDate(CurrentSystem(), Year, Month, Day);
}

void udtDecodeDate(const TUniviersalDateSystem& System, TDateTime DateTime, Word& Year, Word& Month, Word& Day) {
    System.DecodeDate(DateTime, Year, Month, Day);
}

void udtDecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) {
    udtDecodeDate(CurrentSystem(), DateTime, Year, Month, Day);
}

Word udtYearOf(TDateTime DateTime) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    return year;
}

Word udtMonthOf(TDateTime DateTime) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    return month;
}

Word udtDayOf(TDateTime DateTime) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    return day;
}

Word udtDaysInMonth(Word Year, Word Month) {
    return CurrentSystem().DaysInMonth(Year, Month);
}

Word udtDaysInMonth(TDateTime DateTime) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    return udtDaysInMonth(year, month);
}

std::string udtMonthName(Word Month) {
    return CurrentSystem().MonthName(Month);
}

Word udtCorrectYear(int32_t Year) {
    return CurrentSystem().CorrectYear(Year);
}

TDateTime udtStartOfTheMonth(TDateTime DateTime) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    return udtEncodeDate(year, month, 1);
}

TDateTime udtEndOfTheMonth(TDateTime DateTime) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    // The length comes from the current system, so the result is the end of its month, not
    // necessarily of a Gregorian one.
    return rtl::EndOfTheDay(udtEncodeDate(year, month, udtDaysInMonth(year, month)));
}

TDateTime udtStartOfTheYear(TDateTime DateTime) {
    return udtEncodeDate(udtYearOf(DateTime), 1, 1);
}

TDateTime udtEndOfTheYear(TDateTime DateTime) {
    // The last day of month 12 as the system counts it: a Hijri year ends on
    // day 29 or 30, and day 31 would run on into the next year.
    const Word year = udtYearOf(DateTime);
    return rtl::EndOfTheDay(udtEncodeDate(year, 12, udtDaysInMonth(year, 12)));
}

TDateTime udtRecodeDay(TDateTime DateTime, Word Day) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    // Day is passed on unchecked, so a day past the month's end is treated as the system's
    // EncodeDate treats it. The time of day is lost.
    return udtEncodeDate(year, month, Day);
}

void udtIncMonth(Word& Year, Word& Month, Word& Day, int32_t Count) {
    // Leaves before the day is cut to the month's length, so a count of 0 changes nothing at all.
    if (Count == 0) return;
    // Division truncates toward zero and the remainder takes the sign of Count, so the month is
    // off by less than one year and a single carry is enough. March 2024 with -15 gives year 2023
    // and month 0, which becomes December 2022.
    int32_t year = Year + Count / 12;
    int32_t month = Month + Count % 12;
    if (month < 1) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
    Year = static_cast<Word>(year);
    Month = static_cast<Word>(month);
    // Asked for the new year and month: 31 January 2024 plus one month is 29 February. The cut is
    // not undone, so going back a month gives 29 January.
    const Word days = udtDaysInMonth(Year, Month);
    if (Day > days) Day = days;
}

TDateTime udtIncMonth(TDateTime DateTime, int32_t Count) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    udtIncMonth(year, month, day, Count);
    // udtEncodeDate returns a whole day, so the time of day is put back, with the sign that days
    // before 0 need.
    return JoinDateTime(udtEncodeDate(year, month, day), rtl::TimeOf(DateTime));
}

TDateTime udtIncYear(TDateTime DateTime, int32_t Count) {
    // Going by months brings the cut of the day along: 29 February 2024 plus one year is 28
    // February 2025.
    return udtIncMonth(DateTime, 12 * Count);
}

TDateTime udtIncDay(TDateTime DateTime, int32_t Count) {
    return rtl::IncDay(DateTime, Count);
}

Word udtWeekOf(TDateTime DateTime) {
    // The ISO week belongs to the year of its Thursday; week 1 holds the
    // year's first Thursday.
    const double day = rtl::DateOf(DateTime);
    // Monday is 1 and Sunday 7, so this is the Thursday of the same week. Friday 1 January 2021
    // leads to 31 December 2020, 365 days after 1 January 2020, and 365 / 7 + 1 is week 53.
    const double thursday = day - rtl::DayOfTheWeek(day) + 4;
    const double firstDay = rtl::EncodeDate(rtl::YearOf(thursday), 1, 1);
    return static_cast<Word>(static_cast<int64_t>(thursday - firstDay) / 7 + 1);
}

TDateTime udtTruncSeconds(TDateTime DateTime) {
    const TDayTime split = SplitDateTime(DateTime);
    // Cuts to the minute, but only after SplitDateTime has rounded to the millisecond; otherwise
    // 12:35 stored a hair too low as a double would fall back to 12:34.
    const int64_t ms = split.Ms - split.Ms % 60000;
    return JoinDateTime(split.Day, static_cast<double>(ms) / static_cast<double>(rtl::MSecsPerDay));
}

Word udtCurrentMonth() {
    // The Gregorian month, whichever system is current.
    return rtl::MonthOf(rtl::Date());
}

Word udtSeasonOfDate(TDateTime DateTime) {
    return udtMonthOf(DateTime) / 4;
}

// --- dates typed by users -----------------------------------------------------------

std::string udtExtractDateTimeString(std::string_view S) {
    const size_t digit = FirstDigit(S);
    // Only what stands before the first digit goes; text after the date stays.
    return digit == std::string_view::npos ? std::string() : std::string(S.substr(digit));
}

TDateTime udtStringToDate(std::string_view S) {
    return udtStringToDate(S, rtl::Now());
}

TDateTime udtStringToDate(std::string_view S, TDateTime Default) {
    // Default comes back unchanged here, time of day included, as it does when no day is found
    // below. A date that was read is a whole day.
    if (S.empty()) return Default;
    Word year, month, day;
    udtDecodeDate(Default, year, month, day);
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    if (!ReadDayFirst(udtExtractDateTimeString(S), settings.DateSeparator, year, month, day)) return Default;
    // The month's length in the year taken: a refused year must not make
    // 29 February of a common year.
    const Word days = udtDaysInMonth(year, month);
    // "31/4" therefore gives 30 April of the default year.
    if (day > days) day = days;
    return udtEncodeDate(year, month, day);
}

std::string udtCompleteDateStr(std::string_view S, char DateSeparator) {
    const size_t digit = FirstDigit(S);
    // Without a digit the position is npos, and min makes the whole text the prefix.
    const std::string_view prefix = S.substr(0, std::min(digit, S.size()));
    const std::string separator =
        DateSeparator != '\0' ? std::string(1, DateSeparator) : kvUtils::GetFormatSettings().DateSeparator;
    Word year, month, day;
    // Today supplies whatever the text lacks. The answer of ReadDayFirst is not needed: with no
    // day typed, the three values are simply still today's.
    udtDecodeDate(rtl::Date(), year, month, day);
    (void)ReadDayFirst(udtExtractDateTimeString(S), separator, year, month, day);
    // Typed day first but written year first, without padding: in 2024, "5/3" becomes "2024/3/5"
    // with "/" as separator.
    return std::string(prefix) + std::to_string(year) + separator + std::to_string(month) + separator +
           std::to_string(day);
}

std::string udtDateToString(TDateTime DateTime, TUniviersalDateFlags Flags) {
    Word year, month, day;
    udtDecodeDate(DateTime, year, month, day);
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    const std::string& separator = settings.DateSeparator;
    std::string text = std::to_string(day) + separator + std::to_string(month) + separator + std::to_string(year);
    const bool dayName = Flags.Contains(udtfUseDayName);
    const bool monthName = Flags.Contains(udtfUseMonthName);
    if (dayName || monthName) text += " -";
    // DayOfWeek counts from 1 and the array from 0. The weekday is the same in every calendar, so
    // its name comes from the settings, while the month's name comes from the current system.
    if (dayName) text += " " + settings.LongDayNames[rtl::DayOfWeek(rtl::DateOf(DateTime)) - 1];
    if (monthName) text += " " + udtMonthName(month);
    return text;
}

// --- times and periods ----------------------------------------------------------------

std::string udtTimeToString(TDateTime DateTime) {
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    const int64_t ms = SplitDateTime(DateTime).Ms;
    const int64_t hour = ms / 3600000;
    const int64_t minute = ms / 60000 % 60;
    // On a twelve-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
    const int64_t clockHour = hour % 12 == 0 ? 12 : hour % 12;
    // The AM or PM text follows a time separator, as in "01:05:PM", because udtStringToTime
    // expects it as the third piece; change both together.
    return TwoDigits(clockHour) + settings.TimeSeparator + TwoDigits(minute) + settings.TimeSeparator +
           (hour >= 12 ? settings.TimePMString : settings.TimeAMString);
}

TDateTime udtStringToTime(std::string_view S) {
    if (S.empty()) return rtl::Time();
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    const std::vector<std::string> pieces = kvUtils::SplitAt(S, settings.TimeSeparator);
    const std::string hourPiece = PieceAt(pieces, 0);
    // Empty text means the present time, but text without an hour means midnight.
    if (hourPiece.empty()) return 0.0;
    int32_t hour = rtl::StrToIntDef(hourPiece, 0);
    const int32_t minute = rtl::StrToIntDef(PieceAt(pieces, 1), 0);
    const std::string marker = PieceAt(pieces, 2);
    bool afternoon;
    if (!marker.empty()) {
        // Only the first character counts, so "p" and "PM" read alike. It is decoded as a whole
        // character, since a marker need not be ASCII and its first byte alone could be half a
        // letter.
        size_t markerPos = 0;
        size_t pmPos = 0;
        std::string markerChar;
        std::string pmChar;
        rtl::Utf8Encode(rtl::Utf8Decode(marker, markerPos), markerChar);
        if (!settings.TimePMString.empty()) rtl::Utf8Encode(rtl::Utf8Decode(settings.TimePMString, pmPos), pmChar);
        afternoon = !pmChar.empty() && rtl::AnsiSameText(markerChar, pmChar);
    } else {
        // With no marker the clock decides: "3:00" typed at 14:00 means 15:00, and typed at 09:00
        // means 03:00. An hour from 12 on already says afternoon.
        afternoon = rtl::HourOf(rtl::Now()) >= 12 || hour >= 12;
    }
    if (afternoon && hour < 12)
        hour += 12;
    else if (!afternoon && hour == 12)
        hour = 0;
    // Checked before the casts, where -1 would turn into 65535.
    if (hour < 0 || minute < 0) throw EConvertError("Invalid argument to time encode");
    return rtl::EncodeTime(static_cast<Word>(hour), static_cast<Word>(minute), 0, 0);
}

namespace {

// Hours (two digits at least), minutes and, when asked, seconds of a count of
// seconds, joined by the user's time separator.
std::string FormatSeconds(bool Negative, int64_t Seconds, bool WithSeconds) {
    const std::string separator = kvUtils::GetFormatSettings().TimeSeparator;
    std::string text = Negative ? "-" : "";
    // Hours are not wrapped into days: 90,000 seconds give "25:00". Seconds is a magnitude; the
    // sign comes in through Negative.
    text += TwoDigits(Seconds / 3600) + separator + TwoDigits(Seconds % 3600 / 60);
    if (WithSeconds) text += separator + TwoDigits(Seconds % 60);
    return text;
}

// Larger counts are not periods a screen could show.
constexpr double MaxPeriodSeconds = 9e15;

} // namespace

std::string udtPeriodToString(double Period, bool WithSeconds) {
    const double scaled = std::fabs(Period) * rtl::SecsPerDay;
    // Tested before the conversion to an integer: 9e15 seconds times 1000 is 9e18, which still
    // fits in 64 bits.
    if (!std::isfinite(scaled) || scaled > MaxPeriodSeconds) return "####";
    // Whole seconds, cut after rounding to the millisecond: a span of one hour
    // between two date-times is rarely exactly 1/24 as a double.
    const int64_t seconds = std::llround(scaled * 1000) / 1000;
    return FormatSeconds(Period < 0, seconds, WithSeconds);
}

std::string udtPeriodToString(TDateTime Start, TDateTime End, bool WithSeconds) {
    // The order of Start and End does not matter, and the result has no sign.
    return udtPeriodToString(std::fabs(LinearDays(End) - LinearDays(Start)), WithSeconds);
}

std::string udtHourPeriodToString(double Hours) {
    const double scaled = std::fabs(Hours) * 3600;
    if (!std::isfinite(scaled) || scaled > MaxPeriodSeconds) return "####";
    const auto seconds = static_cast<int64_t>(std::nearbyint(scaled));
    // Seconds appear only when there are some: 1.5 hours give "01:30", and 1.51 hours are 5,436
    // seconds, "01:30:36".
    return FormatSeconds(Hours < 0, seconds, seconds % 60 != 0);
}

double udtStringToPeriod(std::string_view S) {
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    const std::vector<std::string> pieces = kvUtils::SplitAt(S, settings.TimeSeparator);
    const std::string hourPiece = PieceAt(pieces, 0);
    // The sign is taken from the text at the end, because in "-00:30" the hour is zero and carries
    // none. Minutes above 59 count in full, so "1:90" is 2.5. The result is in hours, whereas
    // udtPeriodToString takes days.
    const double hours = std::fabs(rtl::StrToFloatDef(hourPiece, 0, settings));
    const double minutes = rtl::StrToFloatDef(PieceAt(pieces, 1), 0, settings);
    const double seconds = rtl::StrToFloatDef(PieceAt(pieces, 2), 0, settings);
    const double period = hours + minutes / 60 + seconds / 3600;
    // "-01:30" is minus an hour and a half, as udtHourPeriodToString writes it.
    return !hourPiece.empty() && hourPiece.front() == '-' ? -period : period;
}

// --- ISO texts in a date system ---------------------------------------------------------

namespace {

// Text that is an integer from 0 to 65535.
bool TryReadWord(std::string_view Text, Word& Value) {
    Integer number;
    // Value is left alone on failure, which lets callers keep a default. The range is tested
    // before the cast could wrap.
    if (!rtl::TryStrToInt(rtl::Trim(Text), number) || number < 0 || number > 0xFFFF) return false;
    Value = static_cast<Word>(number);
    return true;
}

[[noreturn]] void RaiseNotValidDateTime() {
    throw Exception("Not valid DateTime");
}

} // namespace

void udtISOStrToDate(std::string_view S, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                     char DateSeparator, char DateTimeSeparator, bool UseNow) {
    const std::string text = rtl::Trim(S);
    const char separator =
        DateTimeSeparator != '\0' ? DateTimeSeparator : (text.find('T') != std::string::npos ? 'T' : ' ');
    try {
        // Defaults for missing date parts: today, or day 0 (30 December 1899), in the current
        // system. The time parts start at 0 even with UseNow.
        udtDecodeDate(UseNow ? rtl::Now() : TDateTime(0), Year, Month, Day);
        Hour = 0;
        Minute = 0;
        Second = 0;
        // Without a separator the position is npos, and the substr below takes the whole text as
        // the date.
        const size_t at = text.find(separator);
        const std::vector<std::string> dateParts =
            kvUtils::SplitAt(std::string_view(text).substr(0, at), DateSeparator);
        Word* const dateTargets[] = {&Year, &Month, &Day};
        for (size_t i = 0; i < dateParts.size() && i < 3; ++i) {
            Word value;
            // An unreadable part keeps its default without shifting the others: "2024-xx-05" sets
            // the year and day only.
            if (TryReadWord(dateParts[i], value)) *dateTargets[i] = value;
        }
        if (at == std::string::npos) return;
        // A zone after the time ("Z", "+03:00", "-05:00") is not applied; it
        // must not spoil the seconds either.
        std::string_view time = std::string_view(text).substr(at + 1);
        // "10:20:30+03:00" is cut to "10:20:30"; with no zone, npos keeps the whole time.
        time = time.substr(0, time.find_first_of("+-Zz"));
        const std::vector<std::string> timeParts = kvUtils::SplitAt(time, ":");
        Word value;
        if (timeParts.size() > 0 && TryReadWord(timeParts[0], value)) Hour = value;
        if (timeParts.size() > 1 && TryReadWord(timeParts[1], value)) Minute = value;
        if (timeParts.size() > 2) {
            // Whole seconds: the fraction goes, after "." or "," alike.
            const std::string seconds = rtl::Trim(timeParts[2]);
            // Cut, not rounded: "30.999" is 30.
            if (TryReadWord(std::string_view(seconds).substr(0, seconds.find_first_of(".,")), value)) Second = value;
        }
    } catch (const std::exception&) {
        // Whatever standard exception was raised above, the caller sees this one message. The
        // output values may already have been partly set.
        RaiseNotValidDateTime();
    }
}

TDateTime udtISOStrToDate(const TUniviersalDateSystem& System, std::string_view S, char DateSeparator,
                          char DateTimeSeparator, bool UseNow) {
    Word year, month, day, hour, minute, second;
    // Missing date parts default to the current system's date; the parts are
    // then encoded in System.
    udtISOStrToDate(S, year, month, day, hour, minute, second, DateSeparator, DateTimeSeparator, UseNow);
    // Errors raised by the encoders here pass through as they are, outside the single message used
    // for reading.
    return JoinDateTime(udtEncodeDate(System, year, month, day), rtl::EncodeTime(hour, minute, second, 0));
}

TDateTime udtISOStrToDate(std::string_view S, char DateSeparator, char DateTimeSeparator, bool UseNow) {
    return udtISOStrToDate(CurrentSystem(), S, DateSeparator, DateTimeSeparator, UseNow);
}

std::string udtISODateToStr(const TUniviersalDateSystem& System, TDateTime DateTime, char DateSeparator,
                            char DateTimeSeparator, bool WithTime) {
    // Split before decoding, so a time that rounds up to midnight also moves the date:
    // 23:59:59.9999 is written as 00:00:00 of the next day.
    const TDayTime split = SplitDateTime(DateTime);
    Word year, month, day;
    System.DecodeDate(split.Day, year, month, day);
    std::string text = rtl::Format("%.4d", {year});
    text += DateSeparator;
    text += TwoDigits(month);
    text += DateSeparator;
    text += TwoDigits(day);
    if (WithTime) {
        text += DateTimeSeparator;
        text += TwoDigits(split.Ms / 3600000) + ":" + TwoDigits(split.Ms / 60000 % 60) + ":" +
                TwoDigits(split.Ms / 1000 % 60);
    }
    return text;
}

std::string udtISODateToStr(TDateTime DateTime, char DateSeparator, char DateTimeSeparator, bool WithTime) {
    return udtISODateToStr(CurrentSystem(), DateTime, DateSeparator, DateTimeSeparator, WithTime);
}

std::string udtISOCorrespondStr(TDateTime DateTime, char DateSeparator, char DateTimeSeparator, bool WithTime) {
    const TUniviersalDateSystem* correspond = UniDate().Correspond();
    // Having no corresponding system is a normal state, answered with empty text, while a missing
    // current system raises.
    if (correspond == nullptr) return {};
    return udtISODateToStr(*correspond, DateTime, DateSeparator, DateTimeSeparator, WithTime);
}

} // namespace UniDates
