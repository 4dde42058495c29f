#pragma once

// Dates in more than one calendar. A date is always a TDateTime (days since
// 1899-12-30); a date system turns it into year, month and day of its own
// calendar and back. The process-wide registry UniDates::UniDate() holds the
// registered systems and two choices: the current system, in which the udt
// routines read and write dates, and the corresponding system, whose date is
// shown beside the first. The Gregorian system is registered first and is
// current; the Hijri system (HejriUtils) registers itself second and so is the
// corresponding one.
//
// Separators and names come from the user's format settings
// (kvUtils::GetFormatSettings()).

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// A calendar. Systems are made by class name from
// TClassRegistry<TUniviersalDateSystem> (see TUniviersalDateSystems::Register).
class TUniviersalDateSystem : public TObject {
public:
    std::string ClassName() const override { return "TUniviersalDateSystem"; }

    // The key of Find and Switch.
    const std::string& Name() const { return FName; }
    // The text shown to users.
    const std::string& Title() const { return FTitle; }

    virtual TDateTime EncodeDate(Word Year, Word Month, Word Day) const = 0;
    virtual void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) const = 0;
    virtual Word DaysInMonth(Word Year, Word Month) const = 0;
    virtual std::string MonthName(Word Month) const = 0;
    // A year typed short made whole: below 50 gives 20xx, 50 to 99 gives 19xx,
    // 100 to 999 gains 1000, larger years stay.
    virtual Word CorrectYear(int32_t Year) const;

protected:
    TUniviersalDateSystem(std::string Name, std::string Title) : FName(std::move(Name)), FTitle(std::move(Title)) {}

private:
    std::string FName;
    std::string FTitle;
};

// The class name under which a system's class is in
// TClassRegistry<TUniviersalDateSystem>.
using TUniviersalDateSystemClass = std::string;

// The proleptic Gregorian calendar of the runtime.
class TGregorianDateSystem : public TUniviersalDateSystem {
public:
    TGregorianDateSystem() : TUniviersalDateSystem("Gregorian", "Gregorian Date system") {}
    std::string ClassName() const override { return "TGregorianDateSystem"; }

    // An impossible date raises the runtime's EConvertError.
    TDateTime EncodeDate(Word Year, Word Month, Word Day) const override;
    // The date of the whole day of DateTime.
    void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) const override;
    Word DaysInMonth(Word Year, Word Month) const override;
    // The user's long month name; ERangeError outside 1 to 12.
    std::string MonthName(Word Month) const override;
};

enum TUniviersalDateFlag : int { udtfUseDayName, udtfUseMonthName, udtfReverseOrder };
using TUniviersalDateFlags = TSet<TUniviersalDateFlag>;

// The registered systems (owned) and the two choices, which are items of the
// list, never owned apart from it. A system that leaves the list stops being a
// choice.
class TUniviersalDateSystems : public TkvObjectList<TUniviersalDateSystem> {
public:
    TUniviersalDateSystems() = default;
    ~TUniviersalDateSystems() override { Clear(); }
    std::string ClassName() const override { return "TUniviersalDateSystems"; }

    // Kept for the screens; the library does not read it. {udtfUseDayName} at first.
    TUniviersalDateFlags Options() const { return FOptions; }
    void SetOptions(TUniviersalDateFlags Value) { FOptions = Value; }

    TUniviersalDateSystem* Current() const { return FCurrent; }
    void SetCurrent(TUniviersalDateSystem* System) { FCurrent = System; }
    TUniviersalDateSystem* Correspond() const { return FCorrespond; }
    void SetCorrespond(TUniviersalDateSystem* System) { FCorrespond = System; }

    // Creates a system of the class registered under SystemClass and adds it.
    // The first system becomes current when there is none; the second the
    // corresponding one when there is none. An unknown class raises
    // EClassNotFound.
    TUniviersalDateSystem* Register(const TUniviersalDateSystemClass& SystemClass);
    // The first system of that name, ignoring ASCII case; nullptr when none.
    TUniviersalDateSystem* Find(std::string_view Name) const;
    // Selects the current system by Name (kept when not found) and, when
    // CorrespondName is given, the corresponding one (none when not found).
    // When both are one system the corresponding one becomes the first other
    // registered system, or none. Returns the system found for Name or nullptr.
    TUniviersalDateSystem* Switch(std::string_view Name, std::string_view CorrespondName = {});
    // Appends each system's Title with the system as the line's object.
    void EnumItems(TStrings& Items) const;

protected:
    void Removing(TUniviersalDateSystem* Item) override;

private:
    TUniviersalDateFlags FOptions{udtfUseDayName};
    TUniviersalDateSystem* FCurrent = nullptr;
    TUniviersalDateSystem* FCorrespond = nullptr;
};

namespace UniDates {

// The process-wide registry, made on first use (once, whichever thread asks
// first) with the Gregorian system registered and current.
TUniviersalDateSystems& UniDate();

// 31 December 3000: the open end of a date range.
inline constexpr TDateTime FinalDate{402133};

// Shown between a date's month name and its corresponding date; a program may
// put a translation in its place.
std::string& CompatibleWith();

// --- dates in a system (the current one when none is given) ------------------
// Without a current system these raise EInvalidOperation.

// The system's date, any fraction of a day dropped.
TDateTime udtEncodeDate(const TUniviersalDateSystem& System, Word Year, Word Month, Word Day);
TDateTime udtEncodeDate(Word Year, Word Month, Word Day);
void udtDecodeDate(const TUniviersalDateSystem& System, TDateTime DateTime, Word& Year, Word& Month, Word& Day);
void udtDecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day);
Word udtYearOf(TDateTime DateTime);
Word udtMonthOf(TDateTime DateTime);
Word udtDayOf(TDateTime DateTime);
Word udtDaysInMonth(Word Year, Word Month);
Word udtDaysInMonth(TDateTime DateTime);
std::string udtMonthName(Word Month);
Word udtCorrectYear(int32_t Year);

// Day 1 of the date's month at midnight; its last day at 23:59:59.999.
TDateTime udtStartOfTheMonth(TDateTime DateTime);
TDateTime udtEndOfTheMonth(TDateTime DateTime);
// Day 1 of month 1 of the date's year; the last day of month 12 at 23:59:59.999.
TDateTime udtStartOfTheYear(TDateTime DateTime);
TDateTime udtEndOfTheYear(TDateTime DateTime);
// The same year and month with the given day, at midnight.
TDateTime udtRecodeDay(TDateTime DateTime, Word Day);

// Count months added: the year moves by Count / 12 (toward zero), the month by
// the rest, wrapping by twelve; the day is lowered to the new month's length.
void udtIncMonth(Word& Year, Word& Month, Word& Day, int32_t Count);
// The same on a date-time, keeping its time of day.
TDateTime udtIncMonth(TDateTime DateTime, int32_t Count);
TDateTime udtIncYear(TDateTime DateTime, int32_t Count);
// Count days added, in any calendar.
TDateTime udtIncDay(TDateTime DateTime, int32_t Count);

// The ISO 8601 week number of the Gregorian date.
Word udtWeekOf(TDateTime DateTime);
// Seconds and milliseconds set to 0.
TDateTime udtTruncSeconds(TDateTime DateTime);
// The Gregorian month of today, whatever the current system.
Word udtCurrentMonth();
// udtMonthOf div 4: months 1-3 give 0, 4-7 give 1, 8-11 give 2, 12 gives 3.
Word udtSeasonOfDate(TDateTime DateTime);

// --- dates typed by users -----------------------------------------------------

// S from its first digit on; empty when S has no digit.
std::string udtExtractDateTimeString(std::string_view S);
// A date typed day first ("5", "5/3", "5/3/24") read in the current system;
// what is missing or unreadable comes from Default (now in the first form), a
// short year is completed by udtCorrectYear, the day is lowered to the month's
// length. Midnight.
TDateTime udtStringToDate(std::string_view S);
TDateTime udtStringToDate(std::string_view S, TDateTime Default);
// The text before the first digit, then the date read as udtStringToDate does
// (today filling the gaps, the day not lowered) written year first:
// "Date: 5/3" gives "Date: 2024/3/5". DateSeparator '\0' means the user's.
std::string udtCompleteDateStr(std::string_view S, char DateSeparator = '\0');
// Day, month and year in the current system without padding, joined by the
// user's date separator; then " -" and the weekday's and/or month's name as
// Flags ask.
std::string udtDateToString(TDateTime DateTime, TUniviersalDateFlags Flags);

// --- times and periods ----------------------------------------------------------

// "hh:nn:AM" on a 12-hour clock with the user's separator and AM/PM texts.
std::string udtTimeToString(TDateTime DateTime);
// Hour, minute and an optional AM/PM marker split at the user's time separator.
// Without a marker the afternoon is assumed when the hour read or the present
// hour is 12 or later. Empty S gives the present time of day.
TDateTime udtStringToTime(std::string_view S);
// A period in days as hours (two digits at least) and minutes, with
// WithSeconds also seconds; "-" before a negative period; "####" when it
// cannot be written.
std::string udtPeriodToString(double Period, bool WithSeconds);
std::string udtPeriodToString(TDateTime Start, TDateTime End, bool WithSeconds);
// Hours as hours and minutes, seconds only when there are some.
std::string udtHourPeriodToString(double Hours);
// "hh:nn[:ss]" back into hours; a leading "-" makes the whole period negative.
double udtStringToPeriod(std::string_view S);

// --- ISO texts in a date system -------------------------------------------------

// The parts of "yyyy-mm-dd[Thh:nn[:ss]]" (a blank in place of the T when there
// is no T; DateTimeSeparator '\0' means so). Missing date parts come from the
// current system's date of now (UseNow) or of day 0; missing time parts are 0.
// Failure: Exception "Not valid DateTime".
void udtISOStrToDate(std::string_view S, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                     char DateSeparator = '-', char DateTimeSeparator = '\0', bool UseNow = false);
// The parts encoded in System (the current one in the second form) plus the
// time of day.
TDateTime udtISOStrToDate(const TUniviersalDateSystem& System, std::string_view S, char DateSeparator = '-',
                          char DateTimeSeparator = '\0', bool UseNow = false);
TDateTime udtISOStrToDate(std::string_view S, char DateSeparator = '-', char DateTimeSeparator = '\0',
                          bool UseNow = false);
// "yyyy-mm-dd" in System, with WithTime followed by DateTimeSeparator and "hh:nn:ss".
std::string udtISODateToStr(const TUniviersalDateSystem& System, TDateTime DateTime, char DateSeparator = '-',
                            char DateTimeSeparator = 'T', bool WithTime = false);
std::string udtISODateToStr(TDateTime DateTime, char DateSeparator = '-', char DateTimeSeparator = 'T',
                            bool WithTime = false);
// udtISODateToStr in the corresponding system; empty when there is none.
std::string udtISOCorrespondStr(TDateTime DateTime, char DateSeparator = '-', char DateTimeSeparator = 'T',
                                bool WithTime = false);

} // namespace UniDates
