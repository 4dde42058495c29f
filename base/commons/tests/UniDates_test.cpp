/*
 * Checks date conversion, arithmetic and text formatting through a registry that holds a current
 * calendar and a corresponding one, here Gregorian and Hijri. The free udt functions work on the
 * process-wide registry from UniDate(), while tests of registration and switching build registries
 * of their own. Expected dates are compared mostly as ISO text, so a mismatch prints as a readable
 * date. Tables drive the cases with many inputs, and SCOPED_TRACE names the row that failed. A few
 * checks depend on today's date or the present hour and take their expected values from the clock.
 */
#include "base/commons/UniDates.h"

#include "base/commons/HejriUtils.h"
#include "base/commons/tests/hejriTesting.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace UniDates;
using hejritest::Iso;

namespace {

// Omitted time fields are zero, so At(2024, 3, 11) is midnight at the start of that day.
TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
    return rtl::EncodeDateTime(y, m, d, h, n, s, ms);
}

// Every test runs in the default registry with the invariant settings ("/"
// and ":" as separators, English names, AM/PM) and an empty Hijri table; what
// a test changes is put back.
class UniDatesTest : public ::testing::Test {
private:
    // GoogleTest builds a new fixture object for each test, so this member is constructed before
    // the body and destroyed after it, even when an ASSERT leaves the body early.
    hejritest::ScopedDateSystems FDates;
};

// A registry of its own with both classes registered.
std::unique_ptr<TUniviersalDateSystems> TwoSystems() {
    // The order of registration matters: the first system becomes current and the second
    // corresponding, which is the starting state the Switch table relies on.
    auto systems = rtl::New<TUniviersalDateSystems>();
    systems->Register("TGregorianDateSystem");
    systems->Register("THejriDateSystem");
    return systems;
}

} // namespace

TEST_F(UniDatesTest, DefaultRegistryIsGregorianWithHijriBeside) {
    TUniviersalDateSystems& registry = UniDate();
    // An ASSERT, because the lines below dereference Current(). It asks for at least two systems,
    // so further registered ones do not break the test.
    ASSERT_GE(registry.Count(), 2);
    // Find ignores case, and it returns the registered object itself, so pointers can be compared.
    EXPECT_EQ(registry.Current(), registry.Find("GREGORIAN"));
    EXPECT_EQ(registry.Current()->Title(), "Gregorian Date system");
    EXPECT_EQ(registry.Correspond(), registry.Find("hejri"));
    EXPECT_TRUE(registry.Options() == TUniviersalDateFlags{udtfUseDayName});
    EXPECT_EQ(udtISOCorrespondStr(At(2024, 3, 11)), "1445-09-01");
    // The arguments after the date are the date separator, the character between date and time,
    // and whether the time is written at all.
    EXPECT_EQ(udtISOCorrespondStr(At(2024, 3, 11, 10, 20, 30), '/', ' ', true), "1445/09/01 10:20:30");
    EXPECT_EQ(registry.Find("Julian"), nullptr);
}

TEST_F(UniDatesTest, RegisterMakesTheFirstCurrentAndTheSecondCorrespond) {
    auto systems = rtl::New<TUniviersalDateSystems>();
    TUniviersalDateSystem* gregorian = systems->Register("TGregorianDateSystem");
    EXPECT_EQ(systems->Current(), gregorian);
    EXPECT_EQ(systems->Correspond(), nullptr);
    TUniviersalDateSystem* hejri = systems->Register("THejriDateSystem");
    EXPECT_EQ(systems->Current(), gregorian);
    EXPECT_EQ(systems->Correspond(), hejri);
    EXPECT_EQ(hejri->ClassName(), "THejriDateSystem");
    // An unknown class name raises and adds nothing, hence the count of 2 on the next line.
    EXPECT_THROW(systems->Register("TMarsDateSystem"), EClassNotFound);
    EXPECT_EQ(systems->Count(), 2);

    TStringList titles;
    systems->EnumItems(titles);
    ASSERT_EQ(titles.Count(), 2);
    EXPECT_EQ(titles[0], "Gregorian Date system");
    EXPECT_EQ(titles.Objects(0), gregorian);
    EXPECT_EQ(titles[1], "Hejri Islamic/Arabic Date system");
    EXPECT_EQ(titles.Objects(1), hejri);

    // A system that leaves the list is no longer a choice.
    systems->Delete(0);
    // Deleting the current system does not promote the remaining one: the current choice becomes
    // null and the corresponding one stays.
    EXPECT_EQ(systems->Current(), nullptr);
    EXPECT_EQ(systems->Correspond(), hejri);
}

TEST_F(UniDatesTest, SwitchSelectsBothSystems) {
    // Each row starts from Gregorian current and Hejri corresponding. An unknown first name
    // returns null and keeps the current system, yet the second name is still applied. An unknown
    // second name clears the corresponding system. If both choices would be the same system, the
    // other one takes the corresponding place: "Mars" with "Gregorian" keeps Gregorian current, so
    // Hejri corresponds.
    const struct {
        const char* Name;
        const char* CorrespondName;
        const char* Current;    // expected names, "" for none
        const char* Correspond; //
        bool Found;
    } cases[] = {
        {"Hejri", "Gregorian", "Hejri", "Gregorian", true},
        // Hijri stays corresponding and is now current too: Gregorian takes its place.
        {"HEJRI", "", "Hejri", "Gregorian", true},
        {"Hejri", "Hejri", "Hejri", "Gregorian", true},
        {"Gregorian", "Gregorian", "Gregorian", "Hejri", true},
        {"Mars", "Hejri", "Gregorian", "Hejri", false},
        {"Mars", "Gregorian", "Gregorian", "Hejri", false},
        {"Gregorian", "Mars", "Gregorian", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " / " + c.CorrespondName);
        // Switch changes the registry, so each row needs a new pair.
        auto systems = TwoSystems();
        TUniviersalDateSystem* found = systems->Switch(c.Name, c.CorrespondName);
        EXPECT_EQ(found != nullptr, c.Found);
        // On failure the result is null while a current system remains, so the two are compared
        // only after a successful switch.
        if (c.Found) {
            EXPECT_EQ(found, systems->Current());
        }
        EXPECT_EQ(systems->Current()->Name(), c.Current);
        EXPECT_EQ(systems->Correspond() ? systems->Correspond()->Name() : "", c.Correspond);
    }

    auto single = rtl::New<TUniviersalDateSystems>();
    single->Register("TGregorianDateSystem");
    // With one system there is no other to step in when both names match, so the switch succeeds
    // but leaves no corresponding system.
    EXPECT_NE(single->Switch("Gregorian", "Gregorian"), nullptr);
    EXPECT_EQ(single->Correspond(), nullptr);
}

TEST_F(UniDatesTest, CorrectYearCompletesShortYears) {
    const TUniviersalDateSystem& gregorian = *UniDate().Find("Gregorian");
    // The rows sit on the edges of the ranges: 0 to 49 gain 2000, 50 to 99 gain 1900, 100 to 999
    // gain 1000, and from 1000 on the year is kept.
    const struct {
        int32_t Year;
        Word Expected;
    } cases[] = {{0, 2000}, {49, 2049}, {50, 1950}, {99, 1999}, {100, 1100}, {999, 1999}, {1000, 1000}, {2024, 2024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Year);
        EXPECT_EQ(gregorian.CorrectYear(c.Year), c.Expected);
    }
}

TEST_F(UniDatesTest, GregorianSystemIsTheRuntimeCalendar) {
    const TUniviersalDateSystem& gregorian = *UniDate().Find("Gregorian");
    EXPECT_EQ(static_cast<double>(gregorian.EncodeDate(2024, 2, 29)), static_cast<double>(At(2024, 2, 29)));
    // Encoding refuses a day the month does not have; it does not lower it as the month arithmetic
    // and the day-first text reader do.
    EXPECT_THROW(gregorian.EncodeDate(2023, 2, 29), EConvertError);
    Word y, m, d;
    gregorian.DecodeDate(At(2024, 2, 29, 23, 59, 59, 999), y, m, d);
    // Packs the three parts into one number, 2024 * 10000 + 2 * 100 + 29 = 20240229, so one check
    // covers them all.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    // In a negative date-time the whole part picks the day and the fraction still counts forward
    // from midnight. Here -1 is the day before 1899-12-30 and .25 is 06:00; rounding down to -2
    // would give the 28th.
    gregorian.DecodeDate(-1.25, y, m, d); // 1899-12-29 06:00
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(gregorian.DaysInMonth(2024, 2), 29);
    // 2100 divides by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(gregorian.DaysInMonth(2100, 2), 28);
    EXPECT_EQ(gregorian.MonthName(3), "March");
    EXPECT_THROW(gregorian.MonthName(13), ERangeError);
    EXPECT_EQ(Iso(FinalDate), "3000-12-31 00:00:00.000");
}

TEST_F(UniDatesTest, MonthAndYearBoundaries) {
    const TDateTime date = At(2024, 2, 14, 10, 30);
    EXPECT_EQ(Iso(udtStartOfTheMonth(date)), "2024-02-01 00:00:00.000");
    // The end of a period is its last millisecond, not the midnight that follows.
    EXPECT_EQ(Iso(udtEndOfTheMonth(date)), "2024-02-29 23:59:59.999");
    EXPECT_EQ(Iso(udtStartOfTheYear(date)), "2024-01-01 00:00:00.000");
    EXPECT_EQ(Iso(udtEndOfTheYear(date)), "2024-12-31 23:59:59.999");
    // Changing the day drops the time: 10:30 becomes midnight. Adding years or days, checked
    // below, keeps it.
    EXPECT_EQ(Iso(udtRecodeDay(date, 3)), "2024-02-03 00:00:00.000");
    EXPECT_EQ(udtDaysInMonth(date), 29);
    EXPECT_EQ(udtYearOf(date) * 10000 + udtMonthOf(date) * 100 + udtDayOf(date), 20240214);
    EXPECT_EQ(udtMonthName(2), "February");
    EXPECT_EQ(Iso(udtIncYear(At(2024, 2, 29, 8), 1)), "2025-02-28 08:00:00.000");
    EXPECT_EQ(Iso(udtIncDay(At(2024, 2, 28, 8), 2)), "2024-03-01 08:00:00.000");
}

TEST_F(UniDatesTest, IncMonthClampsTheDayAndKeepsTheTime) {
    // The day is lowered only when the target month is too short. Thirteen months back from March
    // 2024 is February 2023, so 31 becomes 28; fourteen on from November 2024 is January 2026,
    // where 30 fits.
    const struct {
        TDateTime From;
        int32_t Count;
        const char* Expected;
    } cases[] = {
        {At(2024, 1, 31), 1, "2024-02-29 00:00:00.000"},         {At(2024, 1, 15), -1, "2023-12-15 00:00:00.000"},
        {At(2024, 1, 31, 17, 45), 3, "2024-04-30 17:45:00.000"}, {At(2024, 3, 31), -13, "2023-02-28 00:00:00.000"},
        {At(2024, 11, 30), 14, "2026-01-30 00:00:00.000"},       {At(2024, 5, 20, 6), 0, "2024-05-20 06:00:00.000"},
        {At(2024, 5, 20), -24, "2022-05-20 00:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Iso(c.From) + " + " + std::to_string(c.Count));
        EXPECT_EQ(Iso(udtIncMonth(c.From, c.Count)), c.Expected);
    }
    // This overload changes its arguments in place: two months after December 2024 is February
    // 2025, and 31 drops to 28.
    Word year = 2024, month = 12, day = 31;
    udtIncMonth(year, month, day, 2);
    EXPECT_EQ(year * 10000 + month * 100 + day, 20250228);
}

TEST_F(UniDatesTest, StringToDateReadsDayFirstAndClamps) {
    const TDateTime defaultDate = At(2024, 6, 10, 15, 30);
    // Parts are read as day, month, year. A part that is missing, zero or out of range comes from
    // the default date, so month 13 turns into June; a day too large for the month is then
    // lowered. Once a number is read the time is dropped, but text without digits returns the
    // default whole, 15:30 included.
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"31/2/2024", "2024-02-29 00:00:00.000"},
        {"15/13/2024", "2024-06-15 00:00:00.000"},
        {"5", "2024-06-05 00:00:00.000"},
        {"5/3", "2024-03-05 00:00:00.000"},
        {"5/3/24", "2024-03-05 00:00:00.000"},
        {"5/3/75", "1975-03-05 00:00:00.000"},
        {" Date: 7 / 8 / 2023", "2023-08-07 00:00:00.000"},
        {"31/4", "2024-04-30 00:00:00.000"},
        {"29/2/2023", "2023-02-28 00:00:00.000"},
        {"0/0/0", "2024-06-10 00:00:00.000"},
        {"x/3/2020", "2024-06-03 00:00:00.000"}, // read from "3": month 2020 is refused
        {"31/6/99999", "2024-06-30 00:00:00.000"},
        {"no digits", "2024-06-10 15:30:00.000"},
        {"", "2024-06-10 15:30:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Iso(udtStringToDate(c.Text, defaultDate)), c.Expected);
    }
    EXPECT_EQ(Iso(udtStringToDate("5/3/2020")), "2020-03-05 00:00:00.000");
}

TEST_F(UniDatesTest, CompleteDateStrWritesYearFirst) {
    // "5/3" has no year, so the expected text takes it from today's date.
    const std::string year = std::to_string(rtl::YearOf(rtl::Date()));
    EXPECT_EQ(udtCompleteDateStr("Date: 5/3"), "Date: " + year + "/3/5");
    // The separator is used both to split the input and to write the result. Parts are not padded
    // with zeros, and 24 is completed to 2024.
    EXPECT_EQ(udtCompleteDateStr("5-3-24", '-'), "2024-3-5");
    EXPECT_EQ(udtCompleteDateStr("31/2/2024"), "2024/2/31"); // the day is not lowered
    // Extraction begins at the first digit; with no digit the result is empty.
    EXPECT_EQ(udtExtractDateTimeString("on 5/3"), "5/3");
    EXPECT_EQ(udtExtractDateTimeString("none"), "");
}

TEST_F(UniDatesTest, DateToStringWithNames) {
    const TDateTime monday = At(2024, 3, 11, 9);
    EXPECT_EQ(udtDateToString(monday, {}), "11/3/2024");
    EXPECT_EQ(udtDateToString(monday, {udtfUseDayName}), "11/3/2024 - Monday");
    EXPECT_EQ(udtDateToString(monday, {udtfUseMonthName}), "11/3/2024 - March");
    EXPECT_EQ(udtDateToString(monday, {udtfUseDayName, udtfUseMonthName}), "11/3/2024 - Monday March");
}

TEST_F(UniDatesTest, TimesOnATwelveHourClock) {
    // Hour 0 is written as 12 AM and noon as 12 PM, with a colon before the marker.
    EXPECT_EQ(udtTimeToString(At(2024, 1, 1, 0, 5)), "12:05:AM");
    EXPECT_EQ(udtTimeToString(At(2024, 1, 1, 12, 0)), "12:00:PM");
    EXPECT_EQ(udtTimeToString(At(2024, 1, 1, 13, 30)), "01:30:PM");

    // Spaces and a one-letter marker are accepted. 12 AM turns into hour 0 while 12 PM stays 12.
    // An unreadable hour counts as 0, but an empty one gives midnight and drops the minutes.
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"8:30:PM", "20:30"},  {"8:30:p", "20:30"}, {"8 : 30 : am", "08:30"}, {"12:15:AM", "00:15"},
        {"12:15:PM", "12:15"}, {"14:05", "14:05"},  {":30", "00:00"},         {"x:30:AM", "00:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(rtl::FormatDateTime("hh:nn", udtStringToTime(c.Text), rtl::InvariantFormatSettings()), c.Expected);
    }
    // Without a marker an hour below 12 is taken in the afternoon when it is
    // afternoon now.
    const Word hourBefore = rtl::HourOf(rtl::Now());
    const TDateTime read = udtStringToTime("8:30");
    // The hour is taken before and after the read and the result is judged only if both agree, so
    // a run that crosses noon cannot fail by chance.
    if (rtl::HourOf(rtl::Now()) == hourBefore) {
        EXPECT_EQ(rtl::HourOf(read), hourBefore >= 12 ? 20 : 8);
    }
}

TEST_F(UniDatesTest, PeriodsAsText) {
    // Periods are in days and hours run past 24: 1.5 days is 36 hours.
    EXPECT_EQ(udtPeriodToString(1.5, true), "36:00:00");
    EXPECT_EQ(udtPeriodToString(1.5, false), "36:00");
    // A day has 1440 minutes, so this is minus 90.5 minutes, or 1 hour 30 minutes 30 seconds with
    // the sign in front.
    EXPECT_EQ(udtPeriodToString(-90.5 / 1440, true), "-01:30:30");
    EXPECT_EQ(udtPeriodToString(std::numeric_limits<double>::quiet_NaN(), true), "####");
    EXPECT_EQ(udtPeriodToString(1e300, true), "####");
    // An hour between two date-times is one hour, though the difference of the
    // two doubles is a hair short of 1/24.
    EXPECT_EQ(udtPeriodToString(At(2024, 1, 1, 8, 0, 0), At(2024, 1, 1, 9, 0, 0), true), "01:00:00");
    // The end lies before the start, yet the 59 seconds are written without a sign.
    EXPECT_EQ(udtPeriodToString(At(2024, 1, 1, 9, 0, 0), At(2024, 1, 1, 8, 59, 1), true), "00:00:59");
    // Across 1899-12-30, where the time of day counts away from zero.
    EXPECT_EQ(udtPeriodToString(-1.25, 0.25, false), "24:00");

    // Here the number counts hours, not days, and seconds are written only when they are not zero.
    EXPECT_EQ(udtHourPeriodToString(1.5), "01:30");
    EXPECT_EQ(udtHourPeriodToString(1.5 + 5.0 / 3600), "01:30:05");
    EXPECT_EQ(udtHourPeriodToString(-1.5), "-01:30");
    EXPECT_EQ(udtHourPeriodToString(125), "125:00");

    // 1:30:36 is 1 + 30/60 + 36/3600 = 1.51 hours. An unreadable part counts as zero, and a lone
    // number is hours.
    const struct {
        const char* Text;
        double Hours;
    } cases[] = {{"01:30", 1.5}, {"1:30:36", 1.51}, {"-01:30", -1.5}, {"x:30", 0.5}, {"", 0}, {"2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(udtStringToPeriod(c.Text), c.Hours);
    }
    EXPECT_DOUBLE_EQ(udtStringToPeriod(udtHourPeriodToString(-2.25)), -2.25);
}

TEST_F(UniDatesTest, WeeksSeasonsAndSeconds) {
    // The rows follow ISO 8601, where a week belongs to the year that holds its Thursday. Sunday
    // 2021-01-03 is thus in week 53 of 2020, and Monday 2024-12-30 opens week 1 of 2025.
    const struct {
        TDateTime Date;
        Word Week;
    } weeks[] = {{At(2024, 1, 1), 1},
                 {At(2021, 1, 3), 53},
                 {At(2024, 12, 30), 1},
                 {At(2026, 12, 31), 53},
                 {At(2023, 6, 15, 23), 24}};
    for (const auto& w : weeks) {
        SCOPED_TRACE(Iso(w.Date));
        EXPECT_EQ(udtWeekOf(w.Date), w.Week);
    }
    // Indexed by month minus one: the value changes in April, August and December, so the groups
    // are not equal quarters.
    const Word seasons[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (Word month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        EXPECT_EQ(udtSeasonOfDate(At(2024, month, 1)), seasons[month - 1]);
    }
    EXPECT_EQ(Iso(udtTruncSeconds(At(2024, 1, 1, 10, 20, 30, 500))), "2024-01-01 10:20:00.000");
    EXPECT_EQ(udtCurrentMonth(), rtl::MonthOf(rtl::Date()));
}

TEST_F(UniDatesTest, ISOTextsInASystem) {
    // The same variables serve every row. "2024-05" must give a time of 0:0:0 right after a row
    // with 10:20:30, which shows that the call resets its outputs.
    Word y, m, d, h, n, s;
    // Fractions of a second and zone suffixes are skipped without shifting the time: +03:00 still
    // gives 10:20:30.
    const struct {
        const char* Text;
        const char* Parts; // y-m-d h:n:s
    } cases[] = {
        {"2024-05-06T10:20:30", "2024-5-6 10:20:30"},
        {"2024-05-06 10:20", "2024-5-6 10:20:0"},
        {"2024-05-06T10:20:30Z", "2024-5-6 10:20:30"},
        {"2024-05-06T10:20:30.75+03:00", "2024-5-6 10:20:30"},
        {"2024-05-06T10:20:30,5-05:00", "2024-5-6 10:20:30"},
        {"2024-05", "2024-5-30 0:0:0"},          // the day of day 0 (1899-12-30)
        {"10:20", "1899-12-30 0:0:0"},           // a time alone is not recognised
        {"2024-xx-06Tyy:05", "2024-12-6 0:5:0"}, // what is no integer keeps its default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        udtISOStrToDate(c.Text, y, m, d, h, n, s);
        EXPECT_EQ(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " " + std::to_string(h) +
                      ":" + std::to_string(n) + ":" + std::to_string(s),
                  c.Parts);
    }
    EXPECT_EQ(Iso(udtISOStrToDate("2024-05-06T10:20:30")), "2024-05-06 10:20:30.000");
    EXPECT_EQ(Iso(udtISOStrToDate("2024.05.06 10:20", '.', ' ')), "2024-05-06 10:20:00.000");
    EXPECT_THROW(udtISOStrToDate("2024-02-30"), EConvertError);

    const TUniviersalDateSystem& hejri = *UniDate().Find("Hejri");
    // The same layout is read in the calendar passed in, so year 1445 is a Hijri year and the
    // result is the matching Gregorian date.
    EXPECT_EQ(Iso(udtISOStrToDate(hejri, "1445-09-01T08:00:00")), "2024-03-11 08:00:00.000");
    EXPECT_EQ(udtISODateToStr(hejri, At(2024, 3, 11, 8)), "1445-09-01");
    EXPECT_EQ(udtISODateToStr(At(2024, 3, 11, 8, 5, 9), '-', 'T', true), "2024-03-11T08:05:09");
    // Half a millisecond before midnight is midnight, date and time alike.
    EXPECT_EQ(udtISODateToStr(At(2024, 3, 11, 23, 59, 59, 999) + 0.6 / rtl::MSecsPerDay, '-', ' ', true),
              "2024-03-12 00:00:00");
}

TEST_F(UniDatesTest, NoCorrespondingSystemGivesEmptyText) {
    // Changes the shared registry; the fixture restores it for the tests that follow.
    UniDate().SetCorrespond(nullptr);
    EXPECT_EQ(udtISOCorrespondStr(At(2024, 3, 11)), "");
}

TEST_F(UniDatesTest, CompatibleWithCanBeTranslated) {
    EXPECT_EQ(CompatibleWith(), "Compatible");
    // CompatibleWith returns a reference to one shared string, so assigning to the call changes
    // what later calls return. The last line sets the English word again by hand, and is reached
    // even if an EXPECT fails.
    CompatibleWith() = "يوافق";
    EXPECT_EQ(CompatibleWith(), "يوافق");
    CompatibleWith() = "Compatible";
}

TEST_F(UniDatesTest, WithoutACurrentSystemRoutinesRaise) {
    UniDate().SetCurrent(nullptr);
    // The free functions look up the current system at the time of the call, so a valid date still
    // raises when none is set.
    EXPECT_THROW(udtEncodeDate(2024, 1, 1), EInvalidOperation);
}
