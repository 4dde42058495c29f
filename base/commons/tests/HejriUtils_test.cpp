/*
 * Checks Hijri conversion through a month table, the files that hold such a table, and the date
 * routines built on both. Inside the table its month lengths decide; before and after it the
 * arithmetic calendar answers, and several tests sit on that border. HejriUtilsTest puts its own
 * months into the one process-wide table that HejriItems() returns, while HejriShippedTable uses
 * the table as the program loaded it and compares it with ICU. The case of no shipped table needs
 * a fresh process, so one test starts a copy of this program to run another.
 */
#include "base/commons/HejriUtils.h"

#include "base/commons/HejriDates.h"
#include "base/commons/UniDates.h"
#include "base/commons/tests/hejriTesting.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"
#include "testing/kvUmmAlQura.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace HejriUtils;
using namespace UniDates;

using hejritest::ArithmeticDay;
using hejritest::Iso;
using hejritest::Text;
using hejritest::THejriDay;

namespace {

THejriDay Decode(TDateTime value) {
    THejriDay d{};
    HejriDecodeDate(value, d.Year, d.Month, d.Day);
    return d;
}

double Greg(Word y, Word m, Word d) {
    return rtl::EncodeDate(y, m, d);
}

// A table whose months follow one another from Start.
void FillTable(THejriItems& table, Word year, double start, const std::vector<Word>& days) {
    // Year and start are parameters by value, so a caller may pass the fields of the very table
    // that is refilled here.
    table.HejriYear = year;
    table.StartDate = start;
    table.Items.clear();
    for (Word length : days) {
        // Each entry keeps its first day, taken before the length is added: from 45126 with
        // lengths 29 and 30 the entries start at 45126 and 45155.
        table.Items.push_back({start, length});
        start += length;
    }
}

// 1445 as it was observed (Ramadan of 30 days, where the mean months give
// 29) and the first months of 1446.
const std::vector<Word> Months1445 = {29, 30, 29, 30, 29, 30, 29, 30, 30, 29, 29, 30, 30, 29, 30, 29};

// One string holds the year, the start and every entry as first day/length, so a single comparison
// covers the whole table and shows where two differ.
std::string TableText(const THejriItems& table) {
    std::string text = std::to_string(table.HejriYear) + " " + Iso(table.StartDate) + ":";
    for (const THejriDateRec& entry : table.Items)
        text += " " + std::to_string(static_cast<int64_t>(entry.GregDate.Value)) + "/" + std::to_string(entry.Days);
    return text;
}

// Lines written as a table file is: UTF-16LE, CR LF after each, no mark.
void WriteFile(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(text);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test loads it. Binary mode keeps the bytes as converted.
    std::ofstream(fileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TBytes ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test starts with an empty process-wide table, the default choices of
// the registry and the invariant settings; what it changes is put back.
class HejriUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests change these choices with Switch, so each one starts from Gregorian as the
        // current calendar with Hejri beside it.
        UniDate().SetCurrent(UniDate().Find("Gregorian"));
        UniDate().SetCorrespond(UniDate().Find("Hejri"));
    }

    // Every day of the table: encoding walks the days one by one without gap,
    // and each day decodes to the month and day it was encoded from.
    static void ExpectInverseOnEveryDay(const THejriItems& table) {
        double expected = table.StartDate;
        for (size_t k = 0; k < table.Items.size(); ++k) {
            // Entries run on across years: with 1445 as the table's year, entry 14 is month 14 %
            // 12 + 1 = 3 of 1445 + 14 / 12 = 1446.
            const Word year = static_cast<Word>(table.HejriYear + k / 12);
            const Word month = static_cast<Word>(k % 12 + 1);
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(HejriDaysInMonth(year, month), table.Items[k].Days);
            for (Word day = 1; day <= table.Items[k].Days; ++day) {
                const TDateTime date = HejriEncodeDate(year, month, day);
                ASSERT_EQ(static_cast<double>(date), expected) << Text({year, month, day});
                // The half day is noon and must not change the date. Adding it works because the
                // tables passed here start after 1899-12-30; below zero the time would have to be
                // subtracted.
                ASSERT_EQ(Text(Decode(date + 0.5)), Text({year, month, day}));
                expected += 1;
            }
        }
        // Around the table the arithmetic calendar answers.
        EXPECT_EQ(Text(Decode(table.StartDate - 1)), Text(ArithmeticDay(table.StartDate - 1)));
        EXPECT_EQ(Text(Decode(expected)), Text(ArithmeticDay(expected)));
    }

    kvtest::TempDir FDir;

private:
    hejritest::ScopedDateSystems FDates;
};

} // namespace

TEST_F(HejriUtilsTest, KnownDatesWithAndWithoutATable) {
    const struct {
        THejriDay Hejri;
        double Date;
    } known[] = {
        {{1445, 1, 1}, Greg(2023, 7, 19)},
        {{1445, 9, 1}, Greg(2024, 3, 11)},
        {{1446, 1, 1}, Greg(2024, 7, 7)},
    };
    // Run once without and once with the table: these three dates are ones on which both calendars
    // agree.
    const auto check = [&known] {
        for (const auto& k : known) {
            SCOPED_TRACE(Text(k.Hejri));
            EXPECT_EQ(static_cast<double>(HejriEncodeDate(k.Hejri.Year, k.Hejri.Month, k.Hejri.Day)), k.Date);
            EXPECT_EQ(Text(Decode(k.Date)), Text(k.Hejri));
        }
    };
    {
        SCOPED_TRACE("no table");
        check();
        // The mean months give Ramadan 29 days from 2024-03-11, which puts 1 Shawwal on
        // 2024-04-09.
        EXPECT_EQ(HejriDaysInMonth(1445, 9), 29);
        EXPECT_EQ(static_cast<double>(HejriEncodeDate(1445, 10, 1)), Greg(2024, 4, 9));
    }
    {
        SCOPED_TRACE("table");
        // Writing to HejriItems() is enough to change the conversions that follow. The first
        // twelve lengths add up to 354 days, which leads from 2023-07-19 to 2024-07-07, the known
        // start of 1446.
        FillTable(HejriItems(), 1445, Greg(2023, 7, 19), Months1445);
        check();
        // Where the table and the mean months part, the table wins.
        EXPECT_EQ(HejriDaysInMonth(1445, 9), 30);
        EXPECT_EQ(static_cast<double>(HejriEncodeDate(1445, 10, 1)), Greg(2024, 4, 10));
        EXPECT_EQ(Text(Decode(Greg(2024, 4, 9))), "1445-9-30");
        EXPECT_EQ(Text(Decode(Greg(2024, 4, 10))), "1445-10-1");
    }
}

TEST_F(HejriUtilsTest, TableEntryLengthHoldsTheDay) {
    const std::string file = FDir.File("hejri.txt");
    WriteFile(file, {"1430-01;30;2008-07-28", "1430-02;29"});
    LoadHejriFile(file);
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1430, 1, 30)), Greg(2008, 8, 26));
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1430, 2, 1)), Greg(2008, 8, 27));
    // A day past the end is cut to the table's length, not counted on into the next month as
    // Hejri_EncodeDate does: day 31 gives day 30, and day 30 of the 29-day Safar gives 2008-09-24,
    // its day 29.
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1430, 1, 31)), Greg(2008, 8, 26));
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1430, 2, 30)), Greg(2008, 9, 24));
}

TEST_F(HejriUtilsTest, OutsideTheTableTheMeanMonthsApply) {
    // Sixteen months reach from 1445-01 to 1446-04, so 1444-12 and 1446-06 lie outside on either
    // side.
    FillTable(HejriItems(), 1445, Greg(2023, 7, 19), Months1445);
    const double before = Greg(2023, 7, 18);
    EXPECT_EQ(Text(Decode(before)), Text(ArithmeticDay(before)));
    EXPECT_EQ(HejriDaysInMonth(1444, 12), HejriDates::Hejri_MonthDays(1444, 12));
    EXPECT_EQ(HejriDaysInMonth(1446, 6), HejriDates::Hejri_MonthDays(1446, 6));
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1446, 6, 1)),
              static_cast<double>(HejriDates::Hejri_EncodeDate(1446, 6, 1)));
}

// The last month of a table decodes through the table, as it encodes; the
// day after it ends falls back to the mean months.
TEST_F(HejriUtilsTest, LastMonthOfTheTableDecodesAsItEncodes) {
    // Ten months: the last (Shawwal 1445) starts a day later than the mean
    // months have it.
    FillTable(HejriItems(), 1445, Greg(2023, 7, 19), {29, 30, 29, 30, 29, 30, 29, 30, 30, 29});
    // The last entry has no successor whose start could end it, so its end has to come from its
    // own length: 29 days from 2024-04-10 reach 2024-05-08.
    for (Word day = 1; day <= 29; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(Text(Decode(HejriEncodeDate(1445, 10, day))), Text({1445, 10, day}));
    }
    EXPECT_EQ(Text(Decode(Greg(2024, 4, 10))), "1445-10-1");
    EXPECT_EQ(Text(Decode(Greg(2024, 5, 8))), "1445-10-29");
    EXPECT_EQ(Text(Decode(Greg(2024, 5, 9))), Text(ArithmeticDay(Greg(2024, 5, 9))));
    ExpectInverseOnEveryDay(HejriItems());
}

TEST_F(HejriUtilsTest, EncodeAndDecodeAreInverseOverA240MonthTable) {
    // 240 months are 20 years, from ten years before the present Hijri year to nine after it.
    ASSERT_EQ(HejriInitItems(), 240);
    THejriItems& table = HejriItems();
    ASSERT_EQ(table.Items.size(), 240u);
    Word year, month, day;
    HejriDates::Hejri_DecodeDate(rtl::Date(), year, month, day);
    EXPECT_EQ(table.HejriYear, year - 10);
    EXPECT_EQ(static_cast<double>(table.StartDate),
              static_cast<double>(HejriDates::Hejri_EncodeDate(table.HejriYear, 1, 1)));
    for (size_t k = 0; k < table.Items.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table.Items[k].Days, HejriDates::Hejri_MonthDays(static_cast<Word>(table.HejriYear + k / 12),
                                                                   static_cast<Word>(k % 12 + 1)));
    }
    ExpectInverseOnEveryDay(table);

    // The same over a table that parts from the mean months: every third
    // month has the other length.
    std::vector<Word> lengths;
    // 59 minus a length swaps 29 and 30. The lengths are collected first because FillTable empties
    // the Items they are read from.
    for (size_t k = 0; k < 240; ++k)
        lengths.push_back(k % 3 == 0 ? static_cast<Word>(59 - table.Items[k].Days) : table.Items[k].Days);
    FillTable(table, table.HejriYear, table.StartDate, lengths);
    ExpectInverseOnEveryDay(table);
}

TEST_F(HejriUtilsTest, TableFileIsWrittenAsExpected) {
    THejriItems table;
    // Thirteen months cross one year end: the twelve of 1430 add up to 354 days, so 1431 starts on
    // 2009-07-17.
    FillTable(table, 1430, Greg(2008, 7, 28), {30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30});
    const std::string file = FDir.File("hejri.txt");
    SaveHejriFile(file, table);
    // Compared byte for byte, header wording and spelling included. The Gregorian date stands on
    // the first month of each year only, and a blank line separates the years.
    const std::vector<std::string> expectedLines = {
        "# Hejri file date is csv file",
        "#---------------------------------",
        "# The format Hiri date without day number 1430-01 and the count of day in this month,",
        "# then only first line the date in greg date in ISO date format",
        "# you can ignore any line by use # in the first char of line",
        "# any empry line will be ignored.",
        "",
        "1430-01;30;2008-07-28",
        "1430-02;29",
        "1430-03;30",
        "1430-04;29",
        "1430-05;30",
        "1430-06;29",
        "1430-07;30",
        "1430-08;29",
        "1430-09;30",
        "1430-10;29",
        "1430-11;30",
        "1430-12;29",
        "",
        "1431-01;30;2009-07-17",
    };
    std::string expected;
    for (const std::string& line : expectedLines)
        expected += line + "\r\n";
    EXPECT_EQ(ReadFile(file), rtl::Utf8ToUtf16LEBytes(expected));

    THejriItems read;
    // Reading back proves that the starts left out of the file are rebuilt from the lengths.
    LoadHejriFile(file, read);
    EXPECT_EQ(TableText(read), TableText(table));
}

TEST_F(HejriUtilsTest, TableFileRoundTrip) {
    THejriItems table;
    HejriInitItems(table, 10);
    // Some months of other lengths, as a real table has them.
    std::vector<Word> lengths;
    // Swapping the length of every fifth month makes the table differ from what the arithmetic
    // calendar would give, so lengths that were computed instead of read would show.
    for (size_t k = 0; k < table.Items.size(); ++k)
        lengths.push_back(k % 5 == 0 ? static_cast<Word>(59 - table.Items[k].Days) : table.Items[k].Days);
    FillTable(table, table.HejriYear, table.StartDate, lengths);

    const std::string file = FDir.File("hejri.txt");
    SaveHejriFile(file, table);
    THejriItems read;
    LoadHejriFile(file, read);
    EXPECT_EQ(TableText(read), TableText(table));

    // The forms on the process-wide table do the same.
    FillTable(HejriItems(), table.HejriYear, table.StartDate, lengths);
    SaveHejriFile(FDir.File("global.txt"));
    HejriItems().Items.clear();
    LoadHejriFile(FDir.File("global.txt"));
    EXPECT_EQ(TableText(HejriItems()), TableText(table));
}

TEST_F(HejriUtilsTest, HandWrittenFileWithCommentsAndBlanks) {
    const std::string file = FDir.File("hejri.txt");
    // Accepted here are lines opened by ; or #, blank lines, spaces and tabs around a line or a
    // field, a closing ; and a further field after the day count.
    WriteFile(file, {"; months kept by the office", "", "   ", "  1445-01 ; 29 ; 2023-07-19  ", "# Safar",
                     "1445-02;30;", "1445-03;29;ignored", "\t1445-04;30"});
    LoadHejriFile(file);
    EXPECT_EQ(TableText(HejriItems()), "1445 2023-07-19 00:00:00.000: 45126/29 45155/30 45185/29 45214/30");
}

TEST_F(HejriUtilsTest, BadFilesAreRefusedAndTheTableKept) {
    const std::string example = ", example 1430-01;30;2008-07-28";
    // The messages quote the offending line trimmed, as the 31 days case shows with its spaces.
    const struct {
        const char* Name;
        std::vector<std::string> Lines;
        std::string Message; // empty: EConvertError
    } cases[] = {
        {"month 2 first",
         {"1430-02;30;2008-07-28"},
         "Hejri file must have start Hejri first month first line" + example},
        {"no Gregorian date", {"1430-01;30"}, "Hejri file must have start greg date in the first line" + example},
        {"31 days", {"1430-01;30;2008-07-28", " 1430-02;31 "}, "Invalid days in : 1430-02;31"},
        {"28 days first", {"1430-01;28;2008-07-28"}, "Invalid days in : 1430-01;28;2008-07-28"},
        {"unreadable days", {"1430-01;30;2008-07-28", "1430-02;x"}, "Invalid days in : 1430-02;x"},
        {"year not a number", {"14x0-01;30;2008-07-28"}, ""},
        {"impossible start", {"1430-01;30;2008-02-30"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FillTable(HejriItems(), 1445, Greg(2023, 7, 19), Months1445);
        const std::string before = TableText(HejriItems());
        const std::string file = FDir.File("bad.txt");
        WriteFile(file, c.Lines);
        if (c.Message.empty()) {
            EXPECT_THROW(LoadHejriFile(file), EConvertError);
        } else {
            try {
                LoadHejriFile(file);
                ADD_FAILURE() << "not refused";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.Message);
            }
        }
        // In the 31 days case the first line is valid by itself, yet nothing of it may reach the
        // table: a load takes effect whole or not at all.
        EXPECT_EQ(TableText(HejriItems()), before);
    }

    const std::string before = TableText(HejriItems());
    try {
        LoadHejriFile(FDir.File("missing.txt"));
        ADD_FAILURE() << "not refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "File Not Found");
    }
    EXPECT_EQ(TableText(HejriItems()), before);
}

TEST_F(HejriUtilsTest, HijriSystemIsRegisteredSecond) {
    TUniviersalDateSystems& registry = UniDate();
    // Items counts from 0, so reading the second entry needs a count of at least 2; hence a check
    // that ends the test.
    ASSERT_GE(registry.Count(), 2);
    const TUniviersalDateSystem& hejri = *registry.Items(1);
    EXPECT_EQ(hejri.ClassName(), "THejriDateSystem");
    EXPECT_EQ(hejri.Name(), "Hejri");
    EXPECT_EQ(hejri.Title(), "Hejri Islamic/Arabic Date system");
    // MonthName counts from 1, unlike the name arrays of HejriDates, so 0 is out of range.
    EXPECT_EQ(hejri.MonthName(9), "Ramadan");
    EXPECT_THROW(hejri.MonthName(0), ERangeError);
    // A short year is completed by its size: 45 and 99 gain 1400, 445 and 100 gain 1000, and a
    // year of four digits stays as it is.
    const struct {
        int32_t Year;
        Word Expected;
    } years[] = {{45, 1445}, {445, 1445}, {99, 1499}, {100, 1100}, {1445, 1445}};
    for (const auto& y : years) {
        SCOPED_TRACE(y.Year);
        EXPECT_EQ(hejri.CorrectYear(y.Year), y.Expected);
    }
}

TEST_F(HejriUtilsTest, RoutinesInTheHijriSystemOverATable) {
    FillTable(HejriItems(), 1445, Greg(2023, 7, 19), Months1445);
    // The first name becomes the current calendar, the second the one shown beside it, so the ISO
    // routine now gives Hijri dates and the correspond routine Gregorian ones.
    UniDate().Switch("Hejri", "Gregorian");
    EXPECT_EQ(udtISOCorrespondStr(Greg(2024, 4, 10)), "2024-04-10");
    EXPECT_EQ(udtISODateToStr(Greg(2024, 4, 10)), "1445-10-01");

    // 30 Ramadan (30 days in the table) plus a month is 29 Shawwal.
    const TDateTime ramadan30 = udtEncodeDate(1445, 9, 30);
    EXPECT_EQ(Iso(ramadan30), "2024-04-09 00:00:00.000");
    EXPECT_EQ(udtISODateToStr(udtIncMonth(ramadan30 + 0.25, 1), '-', ' ', true), "1445-10-29 06:00:00");
    // Nine months back from month 9 is month 12 of the year before, which lies ahead of the table
    // and is measured by the arithmetic calendar.
    EXPECT_EQ(udtISODateToStr(udtIncMonth(ramadan30, -9)), "1444-12-30");

    const TDateTime defaultDate = Greg(2024, 4, 10);
    // Typed dates are read day first. Day 30 is cut to the 29 days of Shawwal, a year of two
    // digits is completed to 1445, and a lone day takes its month and year from the default date,
    // which is 1 Shawwal 1445.
    EXPECT_EQ(udtISODateToStr(udtStringToDate("30/10/1445", defaultDate)), "1445-10-29");
    EXPECT_EQ(udtISODateToStr(udtStringToDate("30/9/45", defaultDate)), "1445-09-30");
    EXPECT_EQ(udtISODateToStr(udtStringToDate("12", defaultDate)), "1445-10-12");

    // 2024-04-20 is 11 Shawwal 1445; the table's Shawwal runs from 2024-04-10 for 29 days, and its
    // year ends the day before 2024-07-07.
    EXPECT_EQ(Iso(udtStartOfTheMonth(Greg(2024, 4, 20))), "2024-04-10 00:00:00.000");
    EXPECT_EQ(Iso(udtEndOfTheMonth(Greg(2024, 4, 20))), "2024-05-08 23:59:59.999");
    EXPECT_EQ(Iso(udtStartOfTheYear(Greg(2024, 4, 20))), "2023-07-19 00:00:00.000");
    EXPECT_EQ(Iso(udtEndOfTheYear(Greg(2024, 4, 20))), "2024-07-06 23:59:59.999");
    EXPECT_EQ(udtDateToString(Greg(2024, 3, 11), {udtfUseMonthName}), "1/9/1445 - Ramadan");
    EXPECT_EQ(Iso(udtISOStrToDate("1445-10-01T08:30")), "2024-04-10 08:30:00.000");
}

TEST_F(HejriUtilsTest, EndOfTheHijriYearWithoutATable) {
    // Day 31 of Zul Hijjah would be the first day of the next year.
    UniDate().Switch("Hejri", "Gregorian");
    EXPECT_EQ(Iso(udtEndOfTheYear(Greg(2024, 4, 20))), "2024-07-06 23:59:59.999");
    EXPECT_EQ(udtISODateToStr(udtEndOfTheYear(Greg(2024, 4, 20))), "1445-12-30");
}

TEST_F(HejriUtilsTest, GregorianSystemOverATable) {
    FillTable(HejriItems(), 1445, Greg(2023, 7, 19), Months1445);
    // The Gregorian side does not see the table; the Hijri date beside it does.
    EXPECT_EQ(udtISODateToStr(Greg(2024, 4, 10)), "2024-04-10");
    EXPECT_EQ(udtISOCorrespondStr(Greg(2024, 4, 10)), "1445-10-01");
    // 2024 is a leap year, so day 31 is cut to 29 February both when a month is added and when the
    // date is typed.
    EXPECT_EQ(Iso(udtIncMonth(Greg(2024, 1, 31), 1)), "2024-02-29 00:00:00.000");
    EXPECT_EQ(Iso(udtStringToDate("31/2/2024", Greg(2024, 6, 10))), "2024-02-29 00:00:00.000");
    EXPECT_EQ(udtDaysInMonth(Greg(2024, 4, 10)), 30);
    EXPECT_EQ(udtMonthName(4), "April");

    HejriItems().Items.clear();
    // Arithmetic Ramadan is a day shorter than the table's, so without the table the same day is
    // already the second of Shawwal.
    EXPECT_EQ(udtISOCorrespondStr(Greg(2024, 4, 10)), "1445-10-02");
}

// ---------------------------------------------------------------- the shipped table

namespace {

kvtest::THijriDay Hijri(const THejriDay& d) {
    return {d.Year, d.Month, d.Day};
}

// Zero-padded to match the ISO text of the date routines: year 1445, month 9, day 3 gives
// 1445-09-03.
std::string IsoHijri(const kvtest::THijriDay& d) {
    return rtl::Format("%.4d-%.2d-%.2d", {d.Year, d.Month, d.Day});
}

// The table as the program read it at its first date: the registry's choices
// are put back, the table is left as it is.
class HejriShippedTable : public ::testing::Test {
protected:
    // Runs even after an ASSERT has ended the test body, so a Switch in a test does not reach the
    // next one.
    void TearDown() override {
        UniDate().SetCurrent(UniDate().Find("Gregorian"));
        UniDate().SetCorrespond(UniDate().Find("Hejri"));
    }
    kvtest::UmmAlQura FIcu;
};

} // namespace

TEST_F(HejriShippedTable, IsReadFromBesideTheProgramOnFirstUse) {
    const std::string file = DefaultHejriFile();
    EXPECT_EQ(std::filesystem::path(file).filename(), "hejri.txt");
    EXPECT_EQ(std::filesystem::path(file).parent_path().filename(), "resource");
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    const THejriItems& table = HejriItems();
    EXPECT_EQ(table.HejriYear, 1300);
    EXPECT_EQ(Iso(table.StartDate), "1882-11-12 00:00:00.000");
    // 301 years, since 1300 and 1600 both count, make 3612 months.
    EXPECT_EQ(table.Items.size(), 301u * 12);
}

// The file, month by month, is ICU's Umm al-Qura calendar over ICU's table
// (1300 to 1600 AH).
TEST_F(HejriShippedTable, HoldsTheUmmAlQuraMonthsOf1300To1600) {
    THejriItems table;
    LoadHejriFile(DefaultHejriFile(), table);
    ASSERT_EQ(table.HejriYear, 1300);
    ASSERT_EQ(table.Items.size(), 301u * 12);
    for (size_t k = 0; k < table.Items.size(); ++k) {
        const int year = static_cast<int>(1300 + k / 12), month = static_cast<int>(k % 12 + 1);
        SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(month));
        ASSERT_EQ(static_cast<double>(table.Items[k].GregDate), FIcu.Encode({year, month, 1}));
        ASSERT_EQ(table.Items[k].Days, FIcu.MonthDays(year, month));
    }
}

// Every day of five years, both ways, through the routines and the registry's
// Hijri system, as the calendars and date edits of the screens use them.
TEST_F(HejriShippedTable, EveryDayOf2023To2027IsTheUmmAlQuraDay) {
    const TUniviersalDateSystem* hejri = UniDate().Find("Hejri");
    ASSERT_NE(hejri, nullptr);
    const double first = Greg(2023, 1, 1), last = Greg(2027, 12, 31);
    ASSERT_EQ(last - first + 1, 1826);
    int arithmeticOff = 0;
    for (double day = first; day <= last; ++day) {
        const kvtest::THijriDay expected = FIcu.Decode(day);
        SCOPED_TRACE(Iso(day) + " is " + expected.Text());
        // A time of day changes nothing.
        ASSERT_EQ(Hijri(Decode(day + 0.75)), expected);
        // The registry's system is asked separately from the free routines, as either could miss
        // the table by itself.
        THejriDay d{};
        hejri->DecodeDate(day, d.Year, d.Month, d.Day);
        ASSERT_EQ(Hijri(d), expected);
        ASSERT_EQ(udtISOCorrespondStr(day), IsoHijri(expected));
        const Word y = static_cast<Word>(expected.Year), m = static_cast<Word>(expected.Month);
        ASSERT_EQ(static_cast<double>(HejriEncodeDate(y, m, static_cast<Word>(expected.Day))), day);
        ASSERT_EQ(static_cast<double>(hejri->EncodeDate(y, m, static_cast<Word>(expected.Day))), day);
        ASSERT_EQ(HejriDaysInMonth(y, m), FIcu.MonthDays(expected.Year, expected.Month));
        // Counts the days on which the table matters. If it stayed 0, the checks above would pass
        // even with the table never consulted.
        if (!(Hijri(ArithmeticDay(day)) == expected)) ++arithmeticOff;
    }
    // The arithmetic calendar alone parts from it on many of these days.
    EXPECT_GT(arithmeticOff, 0);
    std::cout << "The arithmetic calendar alone differs on " << arithmeticOff << " of 1826 days\n";

    // With the Hijri calendar current, the typed and shown dates follow it.
    UniDate().Switch("Hejri", "Gregorian");
    for (double day = first; day <= last; day += 7) {
        const kvtest::THijriDay expected = FIcu.Decode(day);
        SCOPED_TRACE(Iso(day) + " is " + expected.Text());
        ASSERT_EQ(udtISODateToStr(day), IsoHijri(expected));
        ASSERT_EQ(udtISOCorrespondStr(day), Iso(day).substr(0, 10));
        ASSERT_EQ(static_cast<double>(udtISOStrToDate(IsoHijri(expected))), day);
        ASSERT_EQ(static_cast<double>(udtStartOfTheMonth(day)), FIcu.Encode({expected.Year, expected.Month, 1}));
    }
}

TEST_F(HejriShippedTable, OutsideItTheArithmeticRuleApplies) {
    const double before = FIcu.Encode({1300, 1, 1}) - 1;
    EXPECT_EQ(Iso(before + 1), "1882-11-12 00:00:00.000");
    EXPECT_EQ(Text(Decode(before)), Text(ArithmeticDay(before)));
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1299, 12, 10)),
              static_cast<double>(HejriDates::Hejri_EncodeDate(1299, 12, 10)));
    EXPECT_EQ(HejriDaysInMonth(1299, 12), HejriDates::Hejri_MonthDays(1299, 12));
    EXPECT_EQ(static_cast<double>(HejriEncodeDate(1601, 1, 1)),
              static_cast<double>(HejriDates::Hejri_EncodeDate(1601, 1, 1)));
    EXPECT_EQ(HejriDaysInMonth(1601, 3), HejriDates::Hejri_MonthDays(1601, 3));
    // The last month is the table's to its last day.
    const int lastDays = FIcu.MonthDays(1600, 12);
    // The length of the last month comes from ICU, so the check meets the true border: this day is
    // the table's, the next one is arithmetic.
    const double lastDay = FIcu.Encode({1600, 12, lastDays});
    EXPECT_EQ(Text(Decode(lastDay)), "1600-12-" + std::to_string(lastDays));
    EXPECT_EQ(Text(Decode(lastDay + 1)), Text(ArithmeticDay(lastDay + 1)));
}

namespace {

// What the Hijri log receives while the object lives.
class TCapturedHejriLog {
public:
    TCapturedHejriLog() {
        // The log function holds a pointer to this object, which is why copying is deleted: a copy
        // would have its own Lines that nothing fills.
        SetHejriLog([this](const std::string& Text) { Lines.push_back(Text); });
    }
    // Sets an empty function, so that no later message is written into the destroyed Lines.
    ~TCapturedHejriLog() { SetHejriLog({}); }
    TCapturedHejriLog(const TCapturedHejriLog&) = delete;
    TCapturedHejriLog& operator=(const TCapturedHejriLog&) = delete;
    std::vector<std::string> Lines;
};

} // namespace

// Run by the test below, in a copy of this program with no table beside it:
// the first date converted finds no table, says so once and is arithmetic.
TEST(HejriWithoutTheShippedTable, TheFirstDateIsArithmeticAndTheLackLoggedOnce) {
    // In an ordinary run a table lies beside the program and earlier tests may have used it, so
    // the test is meaningful only in the child process that has this variable set.
    if (std::getenv("KV_HEJRI_WITHOUT_TABLE") == nullptr)
        GTEST_SKIP() << "run by HejriShippedTable.WithoutItDatesAreArithmeticAndTheLackLogged";
    TCapturedHejriLog log;
    const double day = Greg(2024, 4, 9);
    // This must be the first Hijri conversion of the process, for it triggers the attempt to load.
    // The second one below must not log again.
    const THejriDay first = Decode(day);
    EXPECT_EQ(Text(Decode(day + 1)), Text(ArithmeticDay(day + 1)));
    EXPECT_EQ(Text(first), Text(ArithmeticDay(day)));
    EXPECT_TRUE(HejriItems().Items.empty());
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0], "Cannot read the Hijri month table \"" + DefaultHejriFile() +
                                "\": File Not Found; Hijri dates follow the arithmetic calendar");
}

TEST_F(HejriShippedTable, WithoutItDatesAreArithmeticAndTheLackLogged) {
    kvtest::TempDir dir;
    const std::string program = dir.File("commonry_tests");
    // On Linux this link leads to the running executable. The copy, alone in a temporary
    // directory, has no resource/hejri.txt beside it.
    std::filesystem::copy_file("/proc/self/exe", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    kvtest::ScopedEnvironment child("KV_HEJRI_WITHOUT_TABLE", "1");
    int status = -1;
    const std::string output =
        kvtest::RunTool({program, "--gtest_filter=HejriWithoutTheShippedTable.*", "--gtest_brief=0"}, status);
    EXPECT_EQ(status, 0) << output;
    // The exit status is 0 for a skipped test too; this line appears only if the test ran and
    // passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// A shipped table that is missing or damaged (whatever the file's own checks
// would let through: a lost line, a month out of place, a wrong year start)
// empties the table, is logged, and every Hijri date is arithmetic again.
TEST_F(HejriUtilsTest, AMissingOrDamagedShippedTableIsLoggedAndTheArithmeticRuleUsed) {
    // The indices below count from the comment line at 0, so months 1 to 12 of 1445 stand at their
    // own number, the blank line at 13 and 1446-01 at 14. The twelve lengths add up to 354 days,
    // which matches the date in the last line.
    const std::vector<std::string> good = {"# kept",
                                           "1445-01;29;2023-07-19",
                                           "1445-02;30",
                                           "1445-03;29",
                                           "1445-04;30",
                                           "1445-05;29",
                                           "1445-06;30",
                                           "1445-07;29",
                                           "1445-08;30",
                                           "1445-09;30",
                                           "1445-10;29",
                                           "1445-11;29",
                                           "1445-12;30",
                                           "",
                                           "1446-01;30;2024-07-07"};
    const auto without = [&good](size_t line) {
        std::vector<std::string> lines = good;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
        return lines;
    };
    const auto with = [&good](size_t line, const std::string& text) {
        std::vector<std::string> lines = good;
        lines[line] = text;
        return lines;
    };
    // In the wrong year start the date is one day late: 354 days from 2023-07-19 lead to
    // 2024-07-07. For the case that is not UTF-16 the reason is left empty, and only the start and
    // end of the message are compared.
    const struct {
        const char* Name;
        std::vector<std::string> Lines; // none: no file
        bool Utf16 = true;
        std::string Reason;
    } cases[] = {
        {"missing", {}, true, "File Not Found"},
        {"a lost line", without(4), true, "The month does not follow the one before in : 1445-05;29"},
        {"a month out of place", with(3, "1445-04;29"), true,
         "The month does not follow the one before in : 1445-04;29"},
        {"a wrong year start", with(14, "1446-01;30;2024-07-08"), true,
         "The Gregorian date does not follow the months before in : 1446-01;30;2024-07-08"},
        {"a bad day count", with(9, "1445-09;31"), true, "Invalid days in : 1445-09;31"},
        {"no months", {"# nothing but comments", ""}, true, "The file holds no months"},
        {"not UTF-16", good, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A filled table first, so that finding it empty below proves that the failed load cleared
        // it; LoadHejriFile would have kept the old months.
        FillTable(HejriItems(), 1445, Greg(2023, 7, 19), Months1445);
        const std::string file = FDir.File(std::string(c.Name) + ".txt");
        // A case without lines writes no file, which is how the missing one comes about.
        if (!c.Lines.empty() && c.Utf16) WriteFile(file, c.Lines);
        if (!c.Lines.empty() && !c.Utf16) {
            std::ofstream out(file, std::ios::binary);
            for (const std::string& line : c.Lines)
                out << line << "\r\n";
        }
        TCapturedHejriLog log;
        // Failure is reported by the return value and the log, not by an exception as in
        // LoadHejriFile.
        EXPECT_FALSE(LoadDefaultHejriFile(file));
        ASSERT_EQ(log.Lines.size(), 1u);
        const std::string start = "Cannot read the Hijri month table \"" + file + "\": ";
        const std::string end = "; Hijri dates follow the arithmetic calendar";
        EXPECT_EQ(log.Lines[0].rfind(start, 0), 0u) << log.Lines[0];
        EXPECT_TRUE(log.Lines[0].ends_with(end)) << log.Lines[0];
        if (!c.Reason.empty()) {
            EXPECT_EQ(log.Lines[0], start + c.Reason + end);
        }
        EXPECT_TRUE(HejriItems().Items.empty());
        const double day = Greg(2024, 4, 9);
        EXPECT_EQ(Text(Decode(day)), Text(ArithmeticDay(day)));
        // The table would put this day on 2024-04-10, the arithmetic calendar on 2024-04-09.
        EXPECT_EQ(static_cast<double>(HejriEncodeDate(1445, 10, 1)),
                  static_cast<double>(HejriDates::Hejri_EncodeDate(1445, 10, 1)));
    }

    // The whole file reads, silently; so does the shipped one.
    const std::string file = FDir.File("good.txt");
    WriteFile(file, good);
    TCapturedHejriLog log;
    EXPECT_TRUE(LoadDefaultHejriFile(file));
    EXPECT_EQ(TableText(HejriItems()).substr(0, 38), "1445 2023-07-19 00:00:00.000: 45126/29");
    EXPECT_EQ(HejriItems().Items.size(), 13u);
    EXPECT_TRUE(LoadDefaultHejriFile());
    EXPECT_EQ(HejriItems().Items.size(), 301u * 12);
    EXPECT_TRUE(log.Lines.empty());
    // A table file of the office's own keeps the looser reading.
    LoadHejriFile(FDir.File("a lost line.txt"));
    // This file from the loop above lost 1445-04 and so holds twelve months; LoadHejriFile takes
    // it without the check of the order that LoadDefaultHejriFile makes.
    EXPECT_EQ(HejriItems().Items.size(), 12u);
}
