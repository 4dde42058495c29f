/*
 * Checks the date and time routines on a serial value that counts days from 1899-12-30 and carries
 * the time as a fraction of a day. Below zero the whole part moves down while the fraction still
 * counts forward from midnight, so -1.25 is 06:00 on 1899-12-29; many cases sit there because
 * plain arithmetic on the value goes wrong. Small helpers turn values into text of a fixed form,
 * which compares them to the millisecond and keeps failures readable. Conversions to and from
 * local time run in a fixture that fixes the time zone.
 */
#include "platform/rtl/rtlDateTime.h"

#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedTimeZone.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// The fields stand in the order in which EncodeDateTime takes them and DecodeDateTime fills them,
// so the case tables can list them in braces.
struct TDate {
    Word y, m, d, h, n, s, z;
};

TDateTime Make(const TDate& t) {
    return rtl::EncodeDateTime(t.y, t.m, t.d, t.h, t.n, t.s, t.z);
}

TDate Parts(TDateTime value) {
    TDate t{};
    rtl::DecodeDateTime(value, t.y, t.m, t.d, t.h, t.n, t.s, t.z);
    return t;
}

std::string Text(const TDate& t) {
    // The precisions pad with zeros, so year 1 is written 0001 and equal moments give identical
    // texts.
    return rtl::Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d", {t.y, t.m, t.d, t.h, t.n, t.s, t.z});
}

std::string Text(TDateTime value) {
    return Text(Parts(value));
}

// Runs a test in a fixed POSIX time zone (New York rules, written out so that
// no zone database is needed) and restores the one before.
class rtlDateTimeZone : public ::testing::Test {
private:
    // The test framework builds a new fixture for each test, so the zone is set before the body
    // runs and put back after it. Local time is UTC-5 in winter and UTC-4 in summer.
    kvtest::ScopedTimeZone FZone{"EST5EDT,M3.2.0,M11.1.0"};
};

} // namespace

TEST(rtlDateTime, DayNumbers) {
    EXPECT_EQ(rtl::EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(rtl::EncodeDate(1900, 1, 1), 2.0);
    // Noon is half a day, hence the .5 after day 45351. Halves and quarters are exact in binary,
    // which allows the direct comparison.
    EXPECT_EQ(rtl::EncodeDateTime(2024, 2, 29, 12, 0, 0, 0), 45351.5);
    EXPECT_EQ(rtl::EncodeDate(1970, 1, 1), rtl::UnixDateDelta);
    EXPECT_EQ(rtl::EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(rtl::EncodeDate(9999, 12, 31), 2958465.0);
    // Before day 0 the fraction is the time of day, taken positive.
    EXPECT_EQ(rtl::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    const TDateTime now = rtl::Now();
    const TDateTime later = now + 1;
    EXPECT_EQ(later - now, 1.0);
}

TEST(rtlDateTime, EncodeDecodeRoundTrips) {
    // Covers both ends of the year range, leap days and times on days before day 0. The last
    // millisecond of a day is there because a small error in the fraction would carry it into the
    // next date.
    const TDate cases[] = {
        {1899, 12, 30, 0, 0, 0, 0},      {1899, 12, 29, 6, 0, 0, 0},     {1, 1, 1, 0, 0, 0, 0},
        {9999, 12, 31, 23, 59, 59, 999}, {1600, 2, 29, 12, 30, 15, 250}, {1900, 2, 28, 1, 2, 3, 4},
        {2000, 2, 29, 23, 59, 59, 999},  {2024, 2, 29, 12, 0, 0, 0},     {1752, 9, 14, 8, 0, 0, 1},
        {1850, 6, 15, 18, 45, 30, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c));
        EXPECT_EQ(Text(Make(c)), Text(c));
    }
}

TEST(rtlDateTime, InvalidPartsRaise) {
    TDateTime value;
    // 2023 has no 29 February, and the years 0 and 10000 lie just outside the range 1 to 9999.
    // Likewise 24, 60 and 1000 are the first values past the end for hours, seconds and
    // milliseconds.
    EXPECT_FALSE(rtl::TryEncodeDate(2023, 2, 29, value));
    EXPECT_FALSE(rtl::TryEncodeDate(0, 1, 1, value));
    EXPECT_FALSE(rtl::TryEncodeDate(10000, 1, 1, value));
    EXPECT_FALSE(rtl::TryEncodeDate(2024, 13, 1, value));
    EXPECT_FALSE(rtl::TryEncodeTime(24, 0, 0, 0, value));
    EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 60, 0, value));
    EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 0, 1000, value));
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::EncodeDate(2023, 2, 29); }),
              "Invalid argument to date encode");
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::EncodeTime(24, 0, 0, 0); }),
              "Invalid argument to time encode");
    // The date is valid and the minute is not, so the error must be the one of the time half.
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::EncodeDateTime(2024, 1, 1, 0, 60, 0, 0); }),
              "Invalid argument to time encode");
    Word y, m, d;
    // NaN and a day below the first one, -693593, decode to zeros and do not raise. The variables
    // start uninitialised, so DecodeDate has to write them even then; being unsigned, they sum to
    // 0 only if all three are 0.
    rtl::DecodeDate(std::nan(""), y, m, d);
    EXPECT_EQ(y + m + d, 0);
    rtl::DecodeDate(-800000, y, m, d);
    EXPECT_EQ(y + m + d, 0);
}

TEST(rtlDateTime, MillisecondRoundingCarriesIntoTheNextDay) {
    const double day = rtl::EncodeDate(2024, 12, 31);
    // A day has 86400000 milliseconds. 0.4 ms before midnight rounds up to the full count and must
    // become 00:00 of the next date, not 24:00. 59.9996 s is 59999.6 ms and becomes a whole
    // minute. Before day 0 the carry also goes forward: -1.99999999999 is the end of day -1 and
    // turns into day 0.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {day + (86400000 - 0.4) / 86400000, "2025-01-01 00:00:00.000"},
        {day + (86399999 + 0.2) / 86400000, "2024-12-31 23:59:59.999"},
        {day + 59.9996 / 86400, "2024-12-31 00:01:00.000"},
        {day + 0.99999999999, "2025-01-01 00:00:00.000"},
        {-1.99999999999, "1899-12-30 00:00:00.000"}, // end of 1899-12-29
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(c.value), c.text);
    }
}

TEST(rtlDateTime, CalendarFacts) {
    const TDateTime leapDay = rtl::EncodeDate(2024, 2, 29);
    // The two functions number the days differently: DayOfWeek runs from Sunday = 1 to Saturday =
    // 7, DayOfTheWeek from Monday = 1 to Sunday = 7.
    EXPECT_EQ(rtl::DayOfWeek(leapDay), 5); // Thursday, Sunday first
    EXPECT_EQ(rtl::DayOfTheWeek(leapDay), 4);
    EXPECT_EQ(rtl::DayOfWeek(0), 7); // 1899-12-30, a Saturday
    // -1.25 belongs to day -1, a Friday. Rounding down to -2 would give Thursday.
    EXPECT_EQ(rtl::DayOfWeek(-1.25), 6);
    EXPECT_EQ(rtl::DayOfTheWeek(rtl::EncodeDate(2024, 3, 3)), 7);
    // A century year is a leap year only when 400 divides it, so 2000 is one and 1900 is not.
    EXPECT_TRUE(rtl::IsLeapYear(2000));
    EXPECT_FALSE(rtl::IsLeapYear(1900));
    EXPECT_TRUE(rtl::IsLeapYear(2024));
    EXPECT_EQ(rtl::DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(rtl::DaysInMonth(leapDay), 29);
    EXPECT_EQ(rtl::DayOfTheYear(rtl::EncodeDate(2024, 12, 31)), 366);
    // 31 days of January and 29 of February: the count starts at 1.
    EXPECT_EQ(rtl::DayOfTheYear(leapDay), 60);
    const TDateTime t = rtl::EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
    EXPECT_EQ(rtl::YearOf(t) + rtl::MonthOf(t) + rtl::DayOf(t), 2024 + 2 + 29);
    EXPECT_EQ(rtl::HourOf(t) * 10000 + rtl::MinuteOf(t) * 100 + rtl::SecondOf(t), 130509);
    EXPECT_EQ(rtl::MilliSecondOf(t), 7);
    EXPECT_EQ(Text(rtl::StartOfTheMonth(t)), "2024-02-01 00:00:00.000");
    // The end of a period is its last millisecond, not the start of the next one.
    EXPECT_EQ(Text(rtl::EndOfTheMonth(t)), "2024-02-29 23:59:59.999");
    // Weeks run from Monday to Sunday, so the one around Thursday 29 February begins on the 26th
    // and ends on 3 March.
    EXPECT_EQ(Text(rtl::StartOfTheWeek(t)), "2024-02-26 00:00:00.000");
    EXPECT_EQ(Text(rtl::EndOfTheWeek(t)), "2024-03-03 23:59:59.999");
    EXPECT_EQ(Text(rtl::StartOfTheYear(t)), "2024-01-01 00:00:00.000");
    EXPECT_EQ(Text(rtl::EndOfTheYear(t)), "2024-12-31 23:59:59.999");
    EXPECT_EQ(Text(rtl::EndOfTheDay(t)), "2024-02-29 23:59:59.999");
    EXPECT_EQ(rtl::DateOf(t), leapDay);
    EXPECT_EQ(Text(rtl::TimeOf(t)), "1899-12-30 13:05:09.007");
    // The time comes out positive although the value is negative, and DateOf cuts towards zero:
    // -1.25 splits into day -1 and 0.25, not into -2 and 0.75.
    EXPECT_EQ(rtl::TimeOf(-1.25), 0.25);
    EXPECT_EQ(rtl::DateOf(-1.25), -1.0);
}

TEST(rtlDateTime, Increments) {
    // Without a count the step is 1. Month and year steps keep the day where they can and
    // otherwise take the last day of the target month: 31 January plus one month is 29 February in
    // 2024 and 28 February in 2023.
    struct Case {
        TDateTime result;
        const char* text;
    } cases[] = {
        {rtl::IncMonth(rtl::EncodeDateTime(2024, 1, 31, 10, 0, 0, 0)), "2024-02-29 10:00:00.000"},
        {rtl::IncMonth(rtl::EncodeDate(2023, 1, 31)), "2023-02-28 00:00:00.000"},
        {rtl::IncMonth(rtl::EncodeDate(2024, 3, 31), -1), "2024-02-29 00:00:00.000"},
        {rtl::IncMonth(rtl::EncodeDate(2024, 11, 15), 3), "2025-02-15 00:00:00.000"},
        {rtl::IncMonth(rtl::EncodeDate(2024, 1, 15), -13), "2022-12-15 00:00:00.000"},
        {rtl::IncYear(rtl::EncodeDate(2024, 2, 29)), "2025-02-28 00:00:00.000"},
        {rtl::IncDay(rtl::EncodeDate(2024, 2, 28), 2), "2024-03-01 00:00:00.000"},
        {rtl::IncWeek(rtl::EncodeDate(2024, 2, 28), -1), "2024-02-21 00:00:00.000"},
        {rtl::IncHour(rtl::EncodeDateTime(2024, 2, 29, 23, 0, 0, 0), 2), "2024-03-01 01:00:00.000"},
        {rtl::IncMinute(rtl::EncodeDate(2024, 1, 1), -1), "2023-12-31 23:59:00.000"},
        {rtl::IncSecond(rtl::EncodeDateTime(2024, 1, 1, 0, 0, 59, 0)), "2024-01-01 00:01:00.000"},
        {rtl::IncMilliSecond(rtl::EncodeDateTime(2024, 1, 1, 23, 59, 59, 999)), "2024-01-02 00:00:00.000"},
        // Across day 0, where the layout of the fraction turns around.
        {rtl::IncDay(-1.25, 2), "1899-12-31 06:00:00.000"},
        {rtl::IncHour(-1.25, 24), "1899-12-30 06:00:00.000"},
        {rtl::IncHour(0.25, -12), "1899-12-29 18:00:00.000"},
        {rtl::IncDay(1.75, -3), "1899-12-28 18:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(c.result), c.text);
    }
    EXPECT_EQ(rtl::IncDay(45351.5, 1), 45352.5);
    // Worked on a straight time line: -1.25 is day -1 plus 0.25, which is -0.75, and two days
    // later is 1.25. Adding 2 to the raw value would give 0.75, which is 18:00 on the wrong day.
    EXPECT_EQ(rtl::IncDay(-1.25, 2), 1.25);
    // The result would fall in the year 10000, past the last one that can be encoded.
    EXPECT_THROW((void)rtl::IncMonth(rtl::EncodeDate(9999, 12, 1)), EConvertError);
}

TEST(rtlDateTime, Spans) {
    const TDateTime a = rtl::EncodeDateTime(2024, 2, 28, 12, 0, 0, 0);
    // One millisecond short of two days after a, so each unit below shows that spans count
    // completed units: 1 day, 47 hours, 2879 minutes.
    const TDateTime b = rtl::EncodeDateTime(2024, 3, 1, 11, 59, 59, 999);
    EXPECT_EQ(rtl::DaysBetween(a, b), 1);
    EXPECT_EQ(rtl::DaysBetween(b, a), 1);
    EXPECT_EQ(rtl::HoursBetween(a, b), 47);
    EXPECT_EQ(rtl::MinutesBetween(a, b), 47 * 60 + 59);
    EXPECT_EQ(rtl::SecondsBetween(a, b), (47 * 60 + 59) * 60 + 59);
    EXPECT_EQ(rtl::MilliSecondsBetween(a, b), ((47 * 60 + 59) * 60 + 59) * 1000 + 999);
    // One hour apart, as 23:00 on 1899-12-29 and 00:00 on 1899-12-30.
    EXPECT_EQ(rtl::MinutesBetween(-1 - 23.0 / 24, 0), 60);
    EXPECT_EQ(rtl::DaysBetween(-1.25, 1.25), 2);
    // A whole day held as 0.999999 of a day: the span still counts it.
    EXPECT_EQ(rtl::DaysBetween(rtl::EncodeDate(2024, 1, 1), rtl::EncodeDate(2024, 1, 1) + 0.9999999999), 1);
    // A tenth of a millisecond is below the resolution of the comparison, so the two count as
    // equal.
    EXPECT_EQ(rtl::CompareDateTime(a, a + 0.1 / 86400000), 0);
    EXPECT_EQ(rtl::CompareDateTime(a, b), -1);
    EXPECT_EQ(rtl::CompareDateTime(b, a), 1);
    // Noon plus 0.4 of a day is 21:36 on the same date, and CompareDate ignores the time.
    EXPECT_EQ(rtl::CompareDate(a, a + 0.4), 0);
    EXPECT_TRUE(rtl::SameDate(a, rtl::DateOf(a)));
    EXPECT_FALSE(rtl::SameDateTime(a, rtl::DateOf(a)));
}

TEST(rtlDateTime, UnixTime) {
    EXPECT_EQ(Text(rtl::UnixToDateTime(1700000000)), "2023-11-14 22:13:20.000");
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0)), 1700000000);
    struct Case {
        // -2209161600 is -25569 days of 86400 seconds, which is day 0; the value an hour earlier
        // crosses to where the fraction turns around. 2147483648 is 2^31, one more than a signed
        // 32-bit count holds, and 253402300799 is the last second of the year 9999.
        Int64 seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01 00:00:00.000"},           {-1, "1969-12-31 23:59:59.000"},
        {951782400, "2000-02-29 00:00:00.000"},   {-2209161600, "1899-12-30 00:00:00.000"},
        {-2209165200, "1899-12-29 23:00:00.000"}, {253402300799, "9999-12-31 23:59:59.000"},
        {2147483648, "2038-01-19 03:14:08.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TDateTime value = rtl::UnixToDateTime(c.seconds);
        EXPECT_EQ(Text(value), c.text);
        EXPECT_EQ(rtl::DateTimeToUnix(value), c.seconds);
        EXPECT_EQ(rtl::DateTimeToUnixMs(value), c.seconds * 1000);
        // The extra 123 ms must survive the trip through the day fraction, also for negative
        // counts: -1 s plus 123 ms is -877.
        EXPECT_EQ(rtl::DateTimeToUnixMs(rtl::UnixMsToDateTime(c.seconds * 1000 + 123)), c.seconds * 1000 + 123);
    }
    EXPECT_EQ(Text(rtl::UnixMsToDateTime(-1)), "1969-12-31 23:59:59.999");
    // Seconds round down, also before 1970.
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::UnixMsToDateTime(-1)), -1);
    EXPECT_EQ(rtl::DateTimeToUnix(rtl::UnixMsToDateTime(1999)), 1);
}

TEST(rtlDateTime, IsoTexts) {
    struct Case {
        TDate value;
        const char* text;
    } cases[] = {
        {{2024, 2, 29, 12, 0, 0, 0}, "2024-02-29T12:00:00.000Z"},
        {{1899, 12, 30, 0, 0, 0, 0}, "1899-12-30T00:00:00.000Z"},
        {{1850, 6, 15, 18, 45, 30, 5}, "1850-06-15T18:45:30.005Z"},
        {{9999, 12, 31, 23, 59, 59, 999}, "9999-12-31T23:59:59.999Z"},
        {{1, 1, 1, 0, 0, 0, 0}, "0001-01-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // By default the value is taken as UTC and written with a Z, so no shift takes place and
        // reading the text gives the same fields back.
        EXPECT_EQ(rtl::DateToISO8601(Make(c.value)), c.text);
        EXPECT_EQ(Text(rtl::ISO8601ToDate(c.text)), Text(c.value));
    }
    struct ReadCase {
        // An offset is subtracted to reach UTC: 15:00 at +03:00 is 12:00, and 01:30 on 1 March
        // falls back to 22:30 on 29 February. A text without a zone is read as UTC. Fractions
        // round to the millisecond, so .9996 carries into the next second.
        const char* text;
        const char* utc;
    } reads[] = {
        {"2024-02-29T15:00:00+03:00", "2024-02-29 12:00:00.000"},
        {"2024-02-29T15:00:00+0300", "2024-02-29 12:00:00.000"},
        {"2024-02-29T01:00:00-05", "2024-02-29 06:00:00.000"},
        {"2024-03-01T01:30:00+03:00", "2024-02-29 22:30:00.000"},
        {"2024-02-29T12:00:00.9996Z", "2024-02-29 12:00:01.000"},
        {"2024-02-29T12:00:00,5Z", "2024-02-29 12:00:00.500"},
        {"2024-02-29T12:00Z", "2024-02-29 12:00:00.000"},
        {"2024-02-29 12:00:00", "2024-02-29 12:00:00.000"},
        {"2024-02-29", "2024-02-29 00:00:00.000"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Text(rtl::ISO8601ToDate(r.text)), r.utc);
    }
    // The form is strict: months need two digits, the dashes are required, and an hour without
    // minutes is refused. An impossible date such as 30 February fails too, although its form is
    // right.
    for (const char* bad :
         {"2024-02-30", "2024-2-29", "2024-02-29T25:00:00Z", "2024-02-29T12:00:00Q", "", "2024-02-29T12", "20240229"}) {
        SCOPED_TRACE(bad);
        TDateTime value;
        EXPECT_FALSE(rtl::TryISO8601ToDate(bad, value));
    }
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::ISO8601ToDate("2024-02-30"); }),
              "'2024-02-30' is not a valid date and time");
}

TEST_F(rtlDateTimeZone, LocalAndUniversalTime) {
    // The 1899 row moves from day -1 to day 0, as 22:00 plus five hours is 03:00 on the next date,
    // so the offset has to be applied on a straight time line and not to the raw value.
    struct Case {
        TDate local;
        TDate utc;
    } cases[] = {
        {{2024, 1, 15, 10, 0, 0, 0}, {2024, 1, 15, 15, 0, 0, 0}},
        {{2024, 7, 1, 8, 0, 0, 250}, {2024, 7, 1, 12, 0, 0, 250}},
        {{1899, 12, 29, 22, 0, 0, 0}, {1899, 12, 30, 3, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.local));
        EXPECT_EQ(Text(rtl::LocalToUTC(Make(c.local))), Text(c.utc));
        EXPECT_EQ(Text(rtl::UTCToLocal(Make(c.utc))), Text(c.local));
    }
    // 01:30 happens twice on 3 November 2024: taken as standard time.
    EXPECT_EQ(Text(rtl::LocalToUTC(Make({2024, 11, 3, 1, 30, 0, 0}))), "2024-11-03 06:30:00.000");
    // 02:30 never happens on 10 March 2024: read with the offset before the change.
    EXPECT_EQ(Text(rtl::LocalToUTC(Make({2024, 3, 10, 2, 30, 0, 0}))), "2024-03-10 07:30:00.000");
    // With false the value is local time, written unshifted with the offset of its own date: July
    // is in daylight time, hence -04:00.
    EXPECT_EQ(rtl::DateToISO8601(Make({2024, 7, 1, 8, 0, 0, 0}), false), "2024-07-01T08:00:00.000-04:00");
    EXPECT_EQ(Text(rtl::ISO8601ToDate("2024-07-01T12:00:00Z", false)), "2024-07-01 08:00:00.000");
    // In November the offset is five hours, so 17:13:20 local is 22:13:20 UTC.
    EXPECT_EQ(rtl::DateTimeToUnix(Make({2023, 11, 14, 17, 13, 20, 0}), false), 1700000000);
    EXPECT_EQ(Text(rtl::UnixToDateTime(1700000000, false)), "2023-11-14 17:13:20.000");
    // Depends on the date on which the test runs, so both the standard and the daylight offset are
    // accepted.
    const int offset = rtl::UTCOffsetMinutes();
    EXPECT_TRUE(offset == -300 || offset == -240);
    // Now gives local time, so it is converted with false before it is held against the system
    // clock. The two clocks are read one after the other, hence the tolerance of two seconds.
    const Int64 skew = rtl::DateTimeToUnix(rtl::Now(), false) - static_cast<Int64>(std::time(nullptr));
    EXPECT_LE(std::abs(skew), 2);
}

TEST(rtlDateTime, FormatDateTimePictures) {
    const TDateTime t = rtl::EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
    const TDateTime morning = rtl::EncodeDateTime(2024, 3, 1, 0, 30, 0, 0);
    struct Case {
        // The meaning of mm depends on its place: after an hour it is the minute, otherwise the
        // month. An am/pm marker switches the hour to 12-hour form, so 00:30 is written 12:30. The
        // c picture leaves the time out when it is midnight, and quoted text is copied as it
        // stands.
        const char* format;
        TDateTime value;
        const char* text;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", t, "2024-02-29 13:05:09.007"},
        {"d/m/yy", t, "29/2/24"},
        {"dddd, mmmm d", t, "Thursday, February 29"},
        {"ddd mmm", t, "Thu Feb"},
        {"hh:mm", t, "13:05"},
        {"h:m:s z", t, "13:5:9 7"},
        {"h:mm am/pm", t, "1:05 pm"},
        {"hh:mm AM/PM", morning, "12:30 AM"},
        {"hh:nn AMPM", t, "01:05 PM"},
        {"h:nn a/p", t, "1:05 p"},
        {"c", t, "02/29/2024 13:05:09"},
        {"c", rtl::DateOf(t), "02/29/2024"},
        {"", t, "02/29/2024 13:05:09"},
        {"ddddd", t, "02/29/2024"},
        {"dddddd", t, "Thursday, 29 February 2024"},
        {"t", t, "13:05"},
        {"tt", t, "13:05:09"},
        {"\"Day\" d 'at' hh", t, "Day 29 at 13"},
        {"yyyy mm", -1.25, "1899 12"},
        {"dd hh:nn", -1.25, "29 06:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(rtl::FormatDateTime(c.format, c.value), c.text);
    }
    TFormatSettings german = rtl::InvariantFormatSettings();
    // The slash in a picture stands for this separator, so dd/mm/yyyy writes 29.02.2024.
    german.DateSeparator = ".";
    german.ShortDateFormat = "dd/mm/yyyy";
    // Month names are indexed from 0, so entry 1 is February.
    german.LongMonthNames[1] = "Februar";
    EXPECT_EQ(rtl::DateToStr(t, german), "29.02.2024");
    EXPECT_EQ(rtl::FormatDateTime("d. mmmm", t, german), "29. Februar");
    EXPECT_EQ(rtl::DateTimeToStr(t), "02/29/2024 13:05:09");
    EXPECT_EQ(rtl::TimeToStr(t), "13:05:09");
}

TEST(rtlDateTime, ReadingDatesAndTimes) {
    TFormatSettings german = rtl::InvariantFormatSettings();
    german.DateSeparator = ".";
    german.ShortDateFormat = "dd/mm/yyyy";
    TFormatSettings iso = rtl::InvariantFormatSettings();
    iso.DateSeparator = "-";
    iso.ShortDateFormat = "yyyy-mm-dd";
    const Word thisYear = rtl::YearOf(rtl::Now());
    struct Case {
        const char* text;
        // Held by reference, so german and iso have to outlive the table. The short date format
        // fixes the order of the parts: 1/2/24 is 2 January with the month first, and 13/01/2024
        // is refused and not read with day and month swapped.
        const TFormatSettings& settings;
        const char* expected; // empty when the text must be refused
    } dates[] = {
        {"02/29/2024", rtl::InvariantFormatSettings(), "2024-02-29 00:00:00.000"},
        {" 2/29/2024 ", rtl::InvariantFormatSettings(), "2024-02-29 00:00:00.000"},
        {"29.02.2024", german, "2024-02-29 00:00:00.000"},
        {"2024-02-29", iso, "2024-02-29 00:00:00.000"},
        {"1/2/24", rtl::InvariantFormatSettings(), "2024-01-02 00:00:00.000"},
        {"13/01/2024", rtl::InvariantFormatSettings(), ""},
        {"02/30/2024", rtl::InvariantFormatSettings(), ""},
        {"02/29/2024 x", rtl::InvariantFormatSettings(), ""},
        {"abc", rtl::InvariantFormatSettings(), ""},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.text);
        TDateTime value;
        const bool ok = rtl::TryStrToDate(c.text, value, c.settings);
        // The first character of an empty text is the terminating zero, which marks a row that
        // must be refused.
        EXPECT_EQ(ok, *c.expected != 0);
        if (ok) {
            EXPECT_EQ(Text(value), c.expected);
        }
    }
    // A date without a year takes the current one.
    EXPECT_EQ(rtl::YearOf(rtl::StrToDate("3/15")), thisYear);
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::StrToDate("13/01/2024"); }),
              "'13/01/2024' is not a valid date");

    struct TimeCase {
        // Times are placed on day 0. With a marker the hour must fit the 12-hour clock: 12:00 am
        // is midnight, 12:30 PM stays 12:30, and 13:00 PM is refused. A fraction is read by its
        // place value, so .5 is 500 ms and not 5.
        const char* text;
        const char* expected;
    } times[] = {
        {"13:05", "1899-12-30 13:05:00.000"},
        {"13:05:09", "1899-12-30 13:05:09.000"},
        {"13:05:09.5", "1899-12-30 13:05:09.500"},
        {"1:05 PM", "1899-12-30 13:05:00.000"},
        {"12:00 am", "1899-12-30 00:00:00.000"},
        {"12:30 PM", "1899-12-30 12:30:00.000"},
        {"25:00", ""},
        {"13:00 PM", ""},
        {"10:61", ""},
        {"", ""},
    };
    for (const auto& c : times) {
        SCOPED_TRACE(c.text);
        TDateTime value;
        const bool ok = rtl::TryStrToTime(c.text, value);
        EXPECT_EQ(ok, *c.expected != 0);
        if (ok) {
            EXPECT_EQ(Text(value), c.expected);
        }
    }
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::StrToTime("25:00"); }), "'25:00' is not a valid time");

    EXPECT_EQ(Text(rtl::StrToDateTime("02/29/2024 13:05:09")), "2024-02-29 13:05:09.000");
    EXPECT_EQ(Text(rtl::StrToDateTime("02/29/2024")), "2024-02-29 00:00:00.000");
    EXPECT_EQ(Text(rtl::StrToDateTime("13:05")), "1899-12-30 13:05:00.000");
    EXPECT_EQ(Text(rtl::StrToDateTime("12/29/1899 06:00")), "1899-12-29 06:00:00.000");
    // Joining the two halves has to respect the sign: day -1 and 0.25 make -1.25, while their
    // plain sum of -0.75 would be 18:00 on day 0.
    EXPECT_EQ(rtl::StrToDateTime("12/29/1899 06:00"), -1.25);
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::StrToDateTime("x"); }),
              "'x' is not a valid date and time");
    EXPECT_EQ(rtl::StrToDateTimeDef("x", 5.0), 5.0);
    // What DateTimeToStr writes reads back.
    const TDateTime t = rtl::EncodeDateTime(2024, 2, 29, 13, 5, 9, 0);
    // The value has no milliseconds because DateTimeToStr writes whole seconds; with them, the
    // value read back would differ.
    EXPECT_EQ(rtl::StrToDateTime(rtl::DateTimeToStr(t)), t);
}
