/*
 * Checks the arithmetic Hijri calendar, which has no month table, against known dates, against
 * itself day by day and at its edges. Dates are TDateTime day numbers with 1899-12-30 as day 0, so
 * the older ones are negative. ArithmeticDay and Text turn a date into a year-month-day string,
 * which makes a failed comparison readable.
 */
#include "base/commons/HejriDates.h"

#include "base/commons/tests/hejriTesting.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <string>

using namespace HejriDates;

using hejritest::ArithmeticDay;
using hejritest::Text;
using hejritest::THejriDay;

TEST(HejriDates, EpochIsSixteenthJuly622) {
    EXPECT_EQ(static_cast<double>(HejriEpoch()), -466582);
}

TEST(HejriDates, KnownDatesBothWays) {
    const struct {
        THejriDay Hejri;
        Word Year, Month, Day;
    } cases[] = {
        {{1445, 1, 1}, 2023, 7, 19},
        {{1445, 9, 1}, 2024, 3, 11},
        {{1446, 1, 1}, 2024, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.Hejri));
        const TDateTime date = Hejri_EncodeDate(c.Hejri.Year, c.Hejri.Month, c.Hejri.Day);
        EXPECT_EQ(static_cast<double>(date), static_cast<double>(rtl::EncodeDate(c.Year, c.Month, c.Day)));
        EXPECT_EQ(Text(ArithmeticDay(date)), Text(c.Hejri));
    }
}

TEST(HejriDates, MonthLengthsFollowTheMeanMonth) {
    // Muharram 1445 starts on 2023-07-19, and 29 days later is 2023-08-17, the first of Safar; the
    // overload taking a date must change its answer between the two days around that border.
    EXPECT_EQ(Hejri_MonthDays(1445, 1), 29);
    EXPECT_EQ(Hejri_MonthDays(1445, 2), 30);
    EXPECT_EQ(Hejri_MonthDays(rtl::EncodeDate(2023, 8, 17)), 30); // 1 Safar 1445
    EXPECT_EQ(Hejri_MonthDays(rtl::EncodeDate(2023, 8, 16)), 29); // 29 Muharram 1445
}

// Every day from 1300 to 1500, on both sides of 1899-12-30: days follow one
// another without gap or overlap, each decodes to the date it was encoded
// from, and a year has 354 or 355 days.
TEST(HejriDates, EncodeAndDecodeAreInverseOnEveryDay) {
    // The first day comes from the routine under test, so this loop proves that days are
    // contiguous, while KnownDatesBothWays ties them to real dates.
    double expected = Hejri_EncodeDate(1300, 1, 1);
    for (Word year = 1300; year <= 1500; ++year) {
        const double yearStart = expected;
        for (Word month = 1; month <= 12; ++month) {
            const Word days = Hejri_MonthDays(year, month);
            ASSERT_TRUE(days == 29 || days == 30) << year << "-" << month;
            for (Word day = 1; day <= days; ++day) {
                const TDateTime date = Hejri_EncodeDate(year, month, day);
                ASSERT_EQ(static_cast<double>(date), expected) << Text({year, month, day});
                ASSERT_EQ(Text(ArithmeticDay(date)), Text({year, month, day}));
                expected += 1;
            }
        }
        const double yearDays = expected - yearStart;
        ASSERT_TRUE(yearDays == 354 || yearDays == 355) << year;
    }
}

TEST(HejriDates, DayPastTheMonthEndCountsOn) {
    // Muharram 1445 has 29 days, so its day 30 is 1 Safar; the day is neither refused nor cut to
    // the month's length.
    EXPECT_EQ(static_cast<double>(Hejri_EncodeDate(1445, 1, 30)), static_cast<double>(Hejri_EncodeDate(1445, 2, 1)));
    EXPECT_EQ(static_cast<double>(Hejri_EncodeDate(1445, 12, 31)), static_cast<double>(Hejri_EncodeDate(1446, 1, 1)));
}

TEST(HejriDates, TimeOfDayDoesNotMoveTheDay) {
    // 1 Muharram 1445 at 18:00, and a day before 1899-12-30 at 18:00 (whose
    // time of day counts away from zero).
    const double after = rtl::EncodeDate(2023, 7, 19);
    EXPECT_EQ(Text(ArithmeticDay(after + 0.75)), "1445-1-1");
    const double before = Hejri_EncodeDate(1300, 5, 10);
    ASSERT_LT(before, 0);
    // For a negative day number -N, 18:00 on that day is -N - 0.75; rounding down would give the
    // day before.
    EXPECT_EQ(Text(ArithmeticDay(before - 0.75)), "1300-5-10");
}

TEST(HejriDates, MonthNamesInBothLanguages) {
    // The arrays count from 0, so month 9 is at index 8.
    EXPECT_EQ(HejriMonthEnglish[0], "Muharram");
    EXPECT_EQ(HejriMonthEnglish[8], "Ramadan");
    EXPECT_EQ(HejriMonthEnglish[11], "Zul Hijjah");
    EXPECT_EQ(HejriMonthArabic[0], "محرم");
    EXPECT_EQ(HejriMonthArabic[8], "رمضان");
    EXPECT_EQ(HejriMonthArabic[11], "ذو الحجة");
}
