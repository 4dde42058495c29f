/*
 * Checks how a schedule turns its frequency, step, start and JSON parameters into time slots. The
 * table test fills a schedule from each case and compares the due slot and the next one with the
 * expected text, using fixed dates so that the clock plays no part. The remaining tests cover
 * parameters that make the computation throw, the matching answer from CheckSchedule, and the
 * reading of frequency names.
 */
#include "programs/utilityservice/tasks/vqTasks.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

namespace {

TDateTime At(Word Y, Word M, Word D, Word H = 0, Word N = 0, Word S = 0) {
    return rtl::EncodeDateTime(Y, M, D, H, N, S, 0);
}

// Zero stands for no slot and is shown as "0", not as a date. In the format, mm is the month and
// nn the minutes.
std::string Shown(TDateTime Value) {
    return Value == 0 ? "0" : rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Value);
}

struct TCase {
    // Shown in failure messages, since the generated test names are just "case" and an index:
    // these texts hold blanks and colons, which GoogleTest does not allow in names.
    const char* Name;
    TScheduleFrequency Frequency;
    // The step in units of the frequency. Hourly with 5 and no start counts hours from the
    // beginning of 2000; midnight of 2025-03-05 is hour 220680, a multiple of 5, so slots fall at
    // 00:30, 05:30, 10:30 and 15:30.
    Integer Every;
    // Zero means no start. No slot comes before a start that is set, so a future one leaves Due at
    // "0".
    TDateTime Start;
    // Numbers may be given as JSON strings too. In wdays 1 is Saturday, 3 Monday and 7 Friday;
    // entries such as 9 or "x" are ignored.
    const char* Params;
    TDateTime Now;
    // The latest slot at or before Now: daily 08:00 asked at exactly 08:00 is due.
    const char* Due;
    // The first slot strictly after Now, so it never equals Due unless both are "0".
    const char* Next;
};

class ComputeTimeTest : public ::testing::TestWithParam<TCase> {};

TEST_P(ComputeTimeTest, GivesTheDueAndTheNextSlot) {
    const TCase& c = GetParam();
    TSchedule schedule;
    schedule.Info.Frequency = c.Frequency;
    schedule.Info.Every = c.Every;
    schedule.Info.StartDate = c.Start;
    schedule.Info.Params = c.Params;
    EXPECT_EQ(Shown(schedule.GetDueTime(c.Now)), c.Due) << c.Name;
    EXPECT_EQ(Shown(schedule.GetNextTime(c.Now)), c.Next) << c.Name;
}

// Minutely slots lie on the clock's grid, not on the start: every 15 minutes from 10:07:30 gives
// 10:15, then 10:30. Day 31 moves to the last day of a shorter month, and every third month from
// January gives April 30, then July 31. Parameters that are not JSON still let a daily schedule
// run at its start's time, while weekly and monthly ones, lacking their days, get no slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeTimeTest,
    ::testing::Values(
        TCase{"daily 08:00 at 10:00", tsfDaily, 1, 0, R"({"day":"08:00"})", At(2025, 3, 5, 10), "2025-03-05 08:00:00",
              "2025-03-06 08:00:00"},
        TCase{"daily 08:00 at 08:00", tsfDaily, 1, 0, R"({"day":"08:00"})", At(2025, 3, 5, 8), "2025-03-05 08:00:00",
              "2025-03-06 08:00:00"},
        TCase{"minutely E=15 from 10:07:30, at 10:14", tsfMinutely, 15, At(2025, 3, 5, 10, 7, 30), "{}",
              At(2025, 3, 5, 10, 14), "0", "2025-03-05 10:15:00"},
        TCase{"minutely E=15 from 10:07:30, at 10:16", tsfMinutely, 15, At(2025, 3, 5, 10, 7, 30), "{}",
              At(2025, 3, 5, 10, 16), "2025-03-05 10:15:00", "2025-03-05 10:30:00"},
        TCase{"hourly minute 30 E=2", tsfHourly, 2, 0, R"({"minute":30})", At(2025, 3, 5, 3), "2025-03-05 02:30:00",
              "2025-03-05 04:30:00"},
        TCase{"hourly minute 30 E=5 counted from 2000", tsfHourly, 5, 0, R"({"minute":"30"})", At(2025, 3, 5, 12),
              "2025-03-05 10:30:00", "2025-03-05 15:30:00"},
        TCase{"a future start", tsfDaily, 1, At(2025, 3, 10, 9), R"({"day":"08:00"})", At(2025, 3, 5, 12), "0",
              "2025-03-11 08:00:00"},
        TCase{"monthly day 31 in February", tsfMonthly, 1, 0, R"({"mdays":[31]})", At(2025, 3, 1, 12),
              "2025-02-28 00:00:00", "2025-03-31 00:00:00"},
        TCase{"monthly day 31 in a leap February", tsfMonthly, 1, 0, R"({"mdays":["31"]})", At(2024, 3, 1),
              "2024-02-29 00:00:00", "2024-03-31 00:00:00"},
        TCase{"monthly day 31 E=3 from January", tsfMonthly, 3, At(2025, 1, 15, 10), R"({"day":"10:00","mdays":[31]})",
              At(2025, 5, 15), "2025-04-30 10:00:00", "2025-07-31 10:00:00"},
        TCase{"weekly Monday and Friday on a Wednesday", tsfWeekly, 1, 0, R"({"day":"09:00","wdays":[7,3,9,"x"]})",
              At(2025, 3, 5, 12), "2025-03-03 09:00:00", "2025-03-07 09:00:00"},
        TCase{"weekly Saturday", tsfWeekly, 1, 0, R"({"day":"09:00","wdays":[1]})", At(2025, 3, 5, 12),
              "2025-03-01 09:00:00", "2025-03-08 09:00:00"},
        TCase{"day 8:5 is 08:05:00", tsfDaily, 1, 0, R"({"day":"8:5"})", At(2025, 3, 5, 12), "2025-03-05 08:05:00",
              "2025-03-06 08:05:00"},
        TCase{"non-JSON: daily at the start's time", tsfDaily, 1, At(2025, 3, 1, 14, 30), "not json",
              At(2025, 3, 5, 15), "2025-03-05 14:30:00", "2025-03-06 14:30:00"},
        TCase{"non-JSON: weekly never", tsfWeekly, 1, 0, "not json", At(2025, 3, 5, 15), "0", "0"},
        TCase{"non-JSON: monthly never", tsfMonthly, 1, 0, "[1,", At(2025, 3, 5, 15), "0", "0"},
        TCase{"an unknown frequency never", tsfUnknown, 1, 0, R"({"day":"08:00"})", At(2025, 3, 5, 15), "0", "0"}),
    [](const ::testing::TestParamInfo<TCase>& I) { return "case" + std::to_string(I.index); });

TEST(ComputeTime, AnHourOfTwentyFiveFailsTheComputation) {
    TSchedule schedule;
    schedule.Info.Frequency = tsfDaily;
    // An hour of 25 fails with or without minutes, and so does a minute of 60: bad times throw and
    // are not wrapped into the next day or hour.
    for (const char* params : {R"({"day":"25"})", R"({"day":"25:00"})", R"({"day":"08:60"})"}) {
        schedule.Info.Params = params;
        EXPECT_THROW(schedule.GetDueTime(At(2025, 3, 5)), EConvertError) << params;
        // CheckSchedule reports the same parameters through a non-empty result; an empty one, as
        // at the end of this test, means the schedule is accepted.
        EXPECT_FALSE(vqTasks::CheckSchedule(schedule.Info).empty()) << params;
    }
    schedule.Info.Frequency = tsfHourly;
    schedule.Info.Params = R"({"minute":75})";
    EXPECT_THROW(schedule.GetNextTime(At(2025, 3, 5)), EConvertError);
    schedule.Info.Params = R"({"minute":15})";
    EXPECT_TRUE(vqTasks::CheckSchedule(schedule.Info).empty());
}

TEST(ComputeTime, FrequencyNamesReadWithOrWithoutTheirPrefix) {
    EXPECT_EQ(vqTasks::FrequencyOf(""), tsfMinutely);
    EXPECT_EQ(vqTasks::FrequencyOf("  "), tsfMinutely);
    EXPECT_EQ(vqTasks::FrequencyOf("Daily"), tsfDaily);
    EXPECT_EQ(vqTasks::FrequencyOf("tsfMonthly"), tsfMonthly);
    // An unknown name does not fall back to minutely as a blank one does. It gives tsfUnknown,
    // which has no slots in the table above.
    EXPECT_EQ(vqTasks::FrequencyOf("Yearly"), tsfUnknown);
}

} // namespace
