#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStrings.h"
#include "testing/kvScopedTimeZone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kvUtils;

namespace {

struct TParts {
    int32_t Year, Month, Day, Hour, Minute, Second;
};

std::string PartsText(const TParts& p) {
    return std::to_string(p.Year) + "-" + std::to_string(p.Month) + "-" + std::to_string(p.Day) + " " +
           std::to_string(p.Hour) + ":" + std::to_string(p.Minute) + ":" + std::to_string(p.Second);
}

TParts PartsOf(TDateTime value) {
    Word y, m, d, h, n, s, ms;
    rtl::DecodeDateTime(value, y, m, d, h, n, s, ms);
    return {y, m, d, h, n, s};
}

TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0) {
    return rtl::EncodeDateTime(y, m, d, h, n, s, 0);
}

// One argument as a tokenizer or command-line reader reports it.
struct TArg {
    std::string Name;
    std::string Value;
    bool IsSwitch;
    bool operator==(const TArg&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TArg& arg) {
    return out << "(" << arg.Name << ", " << arg.Value << (arg.IsSwitch ? ", switch)" : ")");
}

TArgumentsCallbackProc Collect(std::vector<TArg>& args) {
    return [&args](TObject*, int32_t index, const std::string& name, const std::string& value, bool isSwitch, bool&) {
        EXPECT_EQ(index, static_cast<int32_t>(args.size()));
        args.push_back({name, value, isSwitch});
    };
}

std::unique_ptr<TStringList> Lines(std::initializer_list<std::string> lines) {
    auto list = std::make_unique<TStringList>();
    for (const auto& line : lines)
        list->Add(line);
    return list;
}

} // namespace

// --- ISO 8601 -----------------------------------------------------------------------------

TEST(kvUtilsDates, ISOStrToDateReadsDatesTimesAndDropsZones) {
    const TDateTime defaultDate = At(2020, 2, 3);
    struct Case {
        const char* Text;
        char DateTimeSeparator;
        TParts Expected;
    } cases[] = {
        {"2024-05-06T10:20:30", '\0', {2024, 5, 6, 10, 20, 30}},
        {"2024-05-06 10:20:30", '\0', {2024, 5, 6, 10, 20, 30}},
        {"2024-05-06T10:20:30.987+03:00", '\0', {2024, 5, 6, 10, 20, 30}},
        // A zone written as Z or with a minus keeps the seconds too.
        {"2024-05-06T10:20:30Z", '\0', {2024, 5, 6, 10, 20, 30}},
        {"2024-05-06T10:20:30.5Z", '\0', {2024, 5, 6, 10, 20, 30}},
        {"2024-05-06T10:20:30-05:00", '\0', {2024, 5, 6, 10, 20, 30}},
        {"2024-05-06T10:20:30,75-0500", '\0', {2024, 5, 6, 10, 20, 30}},
        {"2024-05-06T10:20Z", '\0', {2024, 5, 6, 10, 20, 0}},
        {"2024-05-06", '\0', {2024, 5, 6, 0, 0, 0}},
        {"2024-05", '\0', {2024, 5, 3, 0, 0, 0}},
        {"2024-xx-06", '\0', {2024, 2, 6, 0, 0, 0}},
        {"10:20", '\0', {2020, 2, 3, 10, 20, 0}},
        {"", '\0', {2020, 2, 3, 0, 0, 0}},
        {"2024-05-06|07:08:09", '|', {2024, 5, 6, 7, 8, 9}},
        {"2024-05-06 07:08:09 ignored", ' ', {2024, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TParts p{};
        ISOStrToDate(c.Text, p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, defaultDate, '-', c.DateTimeSeparator);
        EXPECT_EQ(PartsText(p), PartsText(c.Expected));
        EXPECT_EQ(PartsText(PartsOf(ISOStrToDate(c.Text, defaultDate, '-', c.DateTimeSeparator))),
                  PartsText(c.Expected));
    }
}

TEST(kvUtilsDates, ISOStrToDateWithoutDefaultUsesDayZeroOrToday) {
    EXPECT_EQ(static_cast<double>(ISOStrToDate("", '-', '\0', false)), 0.0);
    EXPECT_EQ(PartsText(PartsOf(ISOStrToDate("10:20", '-', '\0', false))), "1899-12-30 10:20:0");
    const TDateTime today = rtl::Date();
    const TDateTime read = ISOStrToDate("10:20", '-', '\0', true);
    EXPECT_EQ(rtl::DateOf(read), today);
}

TEST(kvUtilsDates, ISOStrToDateRaisesTheEncodingErrorForImpossibleParts) {
    EXPECT_THROW(ISOStrToDate("2024-13-01"), EConvertError);
    EXPECT_THROW(ISOStrToDate("2024-02-30"), EConvertError);
    EXPECT_THROW(ISOStrToDate("2024-01-01T25:00"), EConvertError);
    EXPECT_THROW(ISOStrToDate("99999-01-01"), EConvertError);
}

TEST(kvUtilsDates, ISODateToStrRoundTrips) {
    EXPECT_EQ(ISODateToStr(At(2024, 5, 6, 9, 5, 3), '-', 'T', ':', true), "2024-05-06T09:05:03");
    EXPECT_EQ(ISODateToStr(At(2024, 5, 6, 9, 5, 3), '/', 'T', ':', false), "2024/05/06");
    EXPECT_EQ(ISODateTimeToStr(At(987, 1, 2, 3, 4, 5), '-', ' '), "0987-01-02 03:04:05");

    const TDateTime values[] = {At(2024, 5, 6, 9, 5, 3), At(1900, 1, 1), At(2099, 12, 31, 23, 59, 59),
                                At(1850, 6, 15, 12, 30, 0)};
    for (const TDateTime value : values) {
        const std::string text = ISODateTimeToStr(value, '-', 'T');
        SCOPED_TRACE(text);
        EXPECT_EQ(ISOStrToDate(text), value);
        EXPECT_EQ(ISOStrToDate(text + "Z"), value);
        EXPECT_EQ(ISOStrToDate(text + "-03:30"), value);
    }
}

// --- RFC 822 / 2822 ---------------------------------------------------------------------------

TEST(kvUtilsDates, DateTimeToRFC822WritesTheValueAsGiven) {
    EXPECT_EQ(DateTimeToRFC822(At(2025, 1, 5, 12, 30, 45)), "Sun, 5 Jan 2025 12:30:45 +0000");
    EXPECT_EQ(DateTimeToRFC822(At(1999, 12, 31, 23, 59, 9)), "Fri, 31 Dec 1999 23:59:09 +0000");
}

TEST(kvUtilsDates, DateTimeToRFC2822WritesUniversalTime) {
    kvtest::ScopedTimeZone zone(kvtest::kCentralEuropeanZone);
    EXPECT_EQ(DateTimeToRFC2822(At(2025, 1, 5, 12, 30, 45)), "Sun, 05 Jan 2025 11:30:45 GMT");
    EXPECT_EQ(DateTimeToRFC2822(At(2024, 7, 1, 12, 0, 0)), "Mon, 01 Jul 2024 10:00:00 GMT");
    // 02:30 on the last Sunday of October happens twice: taken as standard time.
    EXPECT_EQ(DateTimeToRFC2822(At(2024, 10, 27, 2, 30, 0)), "Sun, 27 Oct 2024 01:30:00 GMT");
}

TEST(kvUtilsDates, RFC2822ToDateTimeReadsUniversalTime) {
    struct Case {
        const char* Text;
        TParts Expected; // UTC; all zero for "cannot be read"
    } cases[] = {
        {"Tue, 15 Nov 1994 08:12:31 GMT", {1994, 11, 15, 8, 12, 31}},
        {"Tue, 15 Nov 94 08:12:31 GMT", {1994, 11, 15, 8, 12, 31}},
        {"Tue, 15 Nov 05 08:12:31 GMT", {2005, 11, 15, 8, 12, 31}},
        {"Tue, 15 Nov 1994 08:12 GMT", {1994, 11, 15, 8, 12, 0}},
        {"Nov 15 1994 08:12:31 GMT", {1994, 11, 15, 8, 12, 31}},
        {"  Tuesday 15 November 1994 08:12:31 utc  ", {1994, 11, 15, 8, 12, 31}},
        // The offset is taken off: the result is universal time.
        {"Tue, 15 Nov 1994 08:12:31 +0200", {1994, 11, 15, 6, 12, 31}},
        {"Tue, 15 Nov 1994 08:12:31 -0530", {1994, 11, 15, 13, 42, 31}},
        {"Tue, 15 Nov 1994 08:12:31 EST", {1994, 11, 15, 13, 12, 31}},
        {"Tue, 15 Nov 1994 23:30:00 -0100", {1994, 11, 16, 0, 30, 0}},
        {"Tue, 15 Nov 1994 08:12:31+0100", {1994, 11, 15, 7, 12, 31}},
        {"15 Nov 1994 08:12:31", {1994, 11, 15, 8, 12, 31}},
        {"Tue, 15 Nov 1994 08:12:31 XYZ", {1994, 11, 15, 8, 12, 31}},
        {"Sunday, 06-Nov-94 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}},
        {"", {0, 0, 0, 0, 0, 0}},
        {"garbage", {0, 0, 0, 0, 0, 0}},
        {"Tue, 15 Foo 1994 08:12:31 GMT", {0, 0, 0, 0, 0, 0}},
        {"Tue, 15 Nov 1994 08-12-31 GMT", {0, 0, 0, 0, 0, 0}},
        {"Tue, 15 Nov 1994 8:12:31:00 GMT", {0, 0, 0, 0, 0, 0}},
        {"Tue, xx Nov 1994 08:12:31 GMT", {0, 0, 0, 0, 0, 0}},
        {"Tue, 15 Nov 1994", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TDateTime value = RFC2822ToDateTime(c.Text);
        if (c.Expected.Year == 0)
            EXPECT_EQ(static_cast<double>(value), 0.0);
        else
            EXPECT_EQ(PartsText(PartsOf(value)), PartsText(c.Expected));
    }
    EXPECT_THROW(RFC2822ToDateTime("Tue, 32 Nov 1994 08:12:31 GMT"), EConvertError);
}

TEST(kvUtilsDates, RFC2822RoundTripsThroughUniversalTime) {
    kvtest::ScopedTimeZone zone(kvtest::kCentralEuropeanZone);
    const TDateTime locals[] = {At(2025, 1, 5, 12, 30, 45), At(2024, 7, 1, 0, 15, 0), At(2000, 2, 29, 23, 59, 59)};
    for (const TDateTime local : locals) {
        const std::string text = DateTimeToRFC2822(local);
        SCOPED_TRACE(text);
        EXPECT_TRUE(rtl::SameDateTime(RFC2822ToDateTime(text), rtl::LocalToUTC(local)));
        EXPECT_TRUE(rtl::SameDateTime(rtl::UTCToLocal(RFC2822ToDateTime(text)), local));
    }
    // A sender's offset comes back as the same moment.
    EXPECT_TRUE(rtl::SameDateTime(RFC2822ToDateTime("Sun, 05 Jan 2025 13:30:45 +0200"),
                                  RFC2822ToDateTime("Sun, 05 Jan 2025 11:30:45 GMT")));
}

// --- periods, ticks, stamps ---------------------------------------------------------------------

TEST(kvUtilsDates, PeriodToStringCountsHoursWithoutWrapping) {
    struct Case {
        double Period;
        bool WithSeconds;
        const char* Expected;
    } cases[] = {
        {1.5, true, "36:00:00"}, {1.5, false, "36:00"},     {61.0 / 86400, true, "00:01:01"}, {-0.5, false, "-12:00"},
        {0, true, "00:00:00"},   {100.0, false, "2400:00"}, {59.6 / 86400, true, "00:01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(PeriodToString(c.Period, c.WithSeconds), c.Expected);
    }
    EXPECT_THROW(PeriodToString(std::numeric_limits<double>::quiet_NaN(), true), EInvalidOp);
}

TEST(kvUtilsDates, TicksToStringPadsWithSpaces) {
    EXPECT_EQ(TicksToString(61001), " 1: 1:   1");
    EXPECT_EQ(TicksToString(0), " 0: 0:   0");
    EXPECT_EQ(TicksToString(3600000 + 59999), "60:59: 999");
}

TEST(kvUtilsDates, GetTimeStampGrowsWithTime) {
    const int64_t first = GetTimeStamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t second = GetTimeStamp();
    EXPECT_LT(first, second);
    EXPECT_LE(InstanceTimeStamp(), first);
}

TEST(kvUtilsDates, ProcessValuesAreSetOnceAtStart) {
    const TGUID uid = InstanceUID();
    EXPECT_FALSE(uid == GUID_NULL);
    EXPECT_EQ(InstanceUID(), uid);
    // The GUID's text form reads back as the same GUID.
    EXPECT_EQ(rtl::StringToGUID(rtl::GUIDToString(uid)), uid);

    // The program file's last write, in local time.
    EXPECT_GT(static_cast<double>(InstanceDate()), 0.0);
    EXPECT_LE(InstanceDate(), rtl::Now());
    EXPECT_TRUE(rtl::SameDateTime(InstanceDate(), GetFileInfo("/proc/self/exe").TimeStamp));
    EXPECT_EQ(IsService(), IsService());
    EXPECT_FALSE(DeveloperMode);
    EXPECT_EQ(SystemAnsiCodePage, 1256u);
    EXPECT_EQ(DefFormatSettings().DecimalSeparator, ".");
    EXPECT_EQ(DefFormatSettings().ShortMonthNames[0], "Jan");
    EXPECT_EQ(DefFormatSettings().ShortDayNames[0], "Sun");
}

// --- argument tokenizer ---------------------------------------------------------------------------

TEST(kvUtilsDates, ParseArgumentsTokenizesNamesValuesAndSwitches) {
    const TCharSet blank{U' '}, blankTab{U' ', U'\t'}, quotes{U'"', U'\''}, equals{U'='}, colonEquals{U':', U'='};
    struct Case {
        const char* Content;
        const char* Switches;
        TParseArgumentsOptions Options;
        TCharSet ValueSeparators;
        std::vector<TArg> Expected;
    } cases[] = {
        {"a=1 b", "-", {pargValues}, equals, {{"a", "1", false}, {"", "b", false}}},
        {"a=1 b", "-", {}, equals, {{"a", "1", false}, {"b", "", false}}},
        {"-x --y /z", "-/", {pargKeepSwitch}, equals, {{"-x", "", true}, {"-y", "", true}, {"-z", "", true}}},
        {"-x --y /z", "-/", {}, equals, {{"x", "", true}, {"y", "", true}, {"z", "", true}}},
        {"/port:80 -v", "-/", {pargKeepSwitch}, colonEquals, {{"-port", "80", true}, {"-v", "", true}}},
        {"name=\"a b\" c", "-", {pargDeqoute}, equals, {{"name", "a b", false}, {"c", "", false}}},
        {"name=\"a b\" c", "-", {}, equals, {{"name", "\"a b\"", false}, {"c", "", false}}},
        {"'x y'=1", "-", {pargDeqoute}, equals, {{"x y", "1", false}}},
        {"a=b=c", "-", {}, equals, {{"a", "b=c", false}}},
        {"a ", "-", {}, equals, {{"a", "", false}, {"", "", false}}},
        {"a=", "-", {}, equals, {{"a", "", false}}},
        {"a \"b c", "-", {}, equals, {{"a", "", false}, {"\"b c", "", false}}},
        {"  a   b", "-", {}, equals, {{"a", "", false}, {"b", "", false}}},
        {"ä=ö ü", "-", {pargValues}, equals, {{"ä", "ö", false}, {"", "ü", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Content);
        std::vector<TArg> args;
        const int32_t count = ParseArgumentsCallback(c.Content, Collect(args), nullptr, c.Switches, c.Options, blank,
                                                     blankTab, quotes, c.ValueSeparators);
        EXPECT_EQ(args, c.Expected);
        EXPECT_EQ(count, static_cast<int32_t>(c.Expected.size()));
    }
}

TEST(kvUtilsDates, ParseArgumentsStopsAndRefusesAMissingCallback) {
    const TCharSet blank{U' '}, none{}, equals{U'='};
    int32_t calls = 0;
    auto stopAtSecond = [&calls](TObject*, int32_t, const std::string&, const std::string&, bool, bool& resume) {
        resume = ++calls < 2;
    };
    EXPECT_EQ(ParseArgumentsCallback("a b c d", stopAtSecond, nullptr, "-", {}, blank, none, none, equals), 2);
    EXPECT_EQ(ParseArgumentsCallback("", stopAtSecond, nullptr, "-", {}, blank, none, none, equals), 0);
    try {
        ParseArgumentsCallback("a", nullptr, nullptr, "-", {}, blank, none, none, equals);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ParseArguments: CallBackProc is nil");
    }
}

TEST(kvUtilsDates, ParseArgumentsWritesNameValueLines) {
    TStringList list;
    const int32_t count = ParseArguments("-v a=1 b", list, "-", {pargKeepSwitch, pargValues}, TCharSet{U' '},
                                         TCharSet{U' '}, TCharSet{U'"'}, TCharSet{U'='});
    EXPECT_EQ(count, 3);
    EXPECT_EQ(list.ToStringArray(), (std::vector<std::string>{"-v", "a=1", "=b"}));
}

// --- command lines -------------------------------------------------------------------------------

TEST(kvUtilsDates, ParseCommandArgumentsReadsSwitchesAndValues) {
    struct Case {
        std::vector<std::string> Params;
        std::vector<std::string> ValueSwitches;
        TCharSet ValueSeparators;
        std::vector<TArg> Expected;
    } cases[] = {
        {{"/port:", "80", "-v"}, {}, TCharSet{U':'}, {{"-port", "80", true}, {"-v", "", true}}},
        {{"--name", "x y", "run"}, {"-name"}, TCharSet{U'='}, {{"-name", "x y", true}, {"run", "", false}}},
        {{"-name", "-v"}, {"-name"}, TCharSet{U'='}, {{"-name", "-v", true}}},
        {{"a=b=c", "/x=1"}, {}, TCharSet{U'='}, {{"a", "b=c", false}, {"-x", "1", true}}},
        {{"-logfile"}, {"-logfile"}, TCharSet{U'='}, {{"-logfile", "", true}}},
        {{"-out="}, {}, TCharSet{U'='}, {{"-out", "", true}}},
        {{"-Name", "x"}, {"-name"}, TCharSet{U'='}, {{"-Name", "", true}, {"x", "", false}}},
        {{}, {}, TCharSet{U'='}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Params.empty() ? std::string("(none)") : c.Params[0]);
        std::vector<TArg> args;
        EXPECT_EQ(ParseCommandArguments(c.Params, Collect(args), nullptr, c.ValueSwitches, c.ValueSeparators),
                  static_cast<int32_t>(c.Expected.size()));
        EXPECT_EQ(args, c.Expected);
    }
}

TEST(kvUtilsDates, ParseCommandArgumentsFillsListsAndReadsTheProcess) {
    TStringList list;
    ParseCommandArguments({"--suffix", "test", "/port=80", "-v", "run", "file.txt"}, list, {"-suffix"});
    EXPECT_EQ(list.ToStringArray(), (std::vector<std::string>{"-suffix=test", "-port=80", "-v", "run", "file.txt"}));

    // The process's own parameters: this test program was started with some.
    const std::vector<std::string> params = CommandLineParams();
    TStringList own;
    ParseCommandArguments(own);
    EXPECT_EQ(own.Count(), static_cast<int32_t>(params.size()));
}

TEST(kvUtilsDates, ArgumentLookUps) {
    const auto lines = Lines({"-suffix=test", "-v", "run", "=bare", "file.txt", "-empty="});
    const TStrings& list = *lines;
    std::string value;
    EXPECT_TRUE(GetArgumentValue(list, value, "-SUFFIX"));
    EXPECT_EQ(value, "test");
    EXPECT_TRUE(GetArgumentValue(list, value, "--suffix"));
    EXPECT_EQ(value, "test");
    EXPECT_TRUE(GetArgumentValue(list, value, "-x", "-v"));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(GetArgumentValue(list, value, "-missing"));
    EXPECT_EQ(value, "");

    EXPECT_TRUE(GetArgumentSwitch(list, "-v"));
    EXPECT_TRUE(GetArgumentSwitch(list, "--V"));
    EXPECT_TRUE(GetArgumentSwitch(list, "-suffix"));
    EXPECT_FALSE(GetArgumentSwitch(list, "-suffix", "", true));
    EXPECT_TRUE(GetArgumentSwitch(list, "-empty", "", true));
    EXPECT_FALSE(GetArgumentSwitch(list, "-w", ""));

    std::string command;
    int32_t index = 0;
    EXPECT_TRUE(GetArgumentCommand(list, command, index));
    EXPECT_EQ(command, "run");
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(GetArgumentCommand(*Lines({"-v", "a=b", "c:d"}), command, index));
    EXPECT_EQ(command, "");
    EXPECT_EQ(index, -1);

    // Bare arguments: lines with an empty name or without a separator.
    EXPECT_TRUE(GetArgument(list, value, 0));
    EXPECT_EQ(value, "-v");
    EXPECT_TRUE(GetArgument(list, value, 2));
    EXPECT_EQ(value, "bare");
    EXPECT_FALSE(GetArgument(list, value, 4));
    EXPECT_EQ(value, "");

    std::vector<std::string> values{"old"};
    EXPECT_TRUE(GetArgument(list, values));
    EXPECT_EQ(values, (std::vector<std::string>{"-v", "run", "bare", "file.txt"}));
    const auto appended = Lines({"old"});
    EXPECT_TRUE(GetArgument(list, *appended));
    EXPECT_EQ(appended->ToStringArray(), (std::vector<std::string>{"old", "-v", "run", "bare", "file.txt"}));
    EXPECT_FALSE(GetArgument(*Lines({"a", "b=c"}), values));
    EXPECT_EQ(values, (std::vector<std::string>{"a"}));
}

TEST(kvUtilsDates, SubValuesOfHeaderTexts) {
    const std::string disposition = "form-data; name=\"file\"; filename=\"a b;c.txt\"";
    std::string value;
    EXPECT_TRUE(GetSubValue(disposition, "name", value));
    EXPECT_EQ(value, "file");
    EXPECT_TRUE(GetSubValue(disposition, "filename", value));
    EXPECT_EQ(value, "a b;c.txt");
    // A missing key answers false and hands back the asked name.
    EXPECT_FALSE(GetSubValue(disposition, "size", value));
    EXPECT_EQ(value, "size");
    // A bare word is a value without a name and never matches.
    EXPECT_FALSE(GetSubValue(disposition, "form-data", value));
    EXPECT_FALSE(GetSubValue(disposition, "Name", value));

    EXPECT_TRUE(CheckSubValue(disposition, "form-data"));
    EXPECT_TRUE(CheckSubValue(disposition, "filename"));
    EXPECT_FALSE(CheckSubValue(disposition, "file"));
    EXPECT_FALSE(CheckSubValue("", "x"));
}

// --- numbers ---------------------------------------------------------------------------------------

TEST(kvUtilsDates, kvMulDivRoundsHalfAwayFromZero) {
    struct Case {
        int32_t A, B, C, Expected;
    } cases[] = {
        {-3, 2, 10, -1},
        {1, 1, 2, 1},
        {1, 1, -2, 0},
        {10, 3, 4, 8},
        {-10, 3, 4, -8},
        {5, 1, 3, 2},
        {4, 1, 3, 1},
        {-4, 1, 3, -1},
        {7, 1, -2, -3},
        {-7, 1, -2, 3},
        {100, 2, 3, 67},
        {0, 5, 7, 0},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {1, 1, 3, 0},
        {60000, 60000, 100000, 36000},
        {2147483647, 2, 2, 2147483647},
        {-2147483647, 3, 3, -2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A) + "*" + std::to_string(c.B) + "/" + std::to_string(c.C));
        EXPECT_EQ(kvMulDiv(c.A, c.B, c.C), c.Expected);
        EXPECT_EQ(kvMulDiv(int64_t{c.A}, int64_t{c.B}, int64_t{c.C}), c.Expected);
    }
    const int64_t big = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(kvMulDiv(big, int64_t{3}, int64_t{3}), big);
    EXPECT_EQ(kvMulDiv(big, big, big), big);
    EXPECT_EQ(kvMulDiv(int64_t{3000000000000000000}, int64_t{3}, int64_t{4}), int64_t{2250000000000000000});
    EXPECT_EQ(kvMulDiv(big, int64_t{1}, int64_t{2}), int64_t{4611686018427387904});

    EXPECT_THROW(kvMulDiv(1, 2, 0), EDivByZero);
    EXPECT_THROW(kvMulDiv(int64_t{1}, int64_t{2}, int64_t{0}), EDivByZero);
    EXPECT_THROW(kvMulDiv(2147483647, 2, 1), EIntOverflow);
    EXPECT_THROW(kvMulDiv(big, int64_t{2}, int64_t{1}), EIntOverflow);
}

TEST(kvUtilsDates, kvRoundRoundsHalfAwayFromZero) {
    struct Case {
        double X;
        int64_t Expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {-0.7, -1},
        {-0.5, -1},
        {0.5, 1},
        {0.49999999999999994, 0},
        {1.4999, 1},
        {3.5, 4},
        {-3.5, -4},
        {0, 0},
        {-0.2, 0},
        {4503599627370495.5, 4503599627370496},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        EXPECT_EQ(kvRound(c.X), c.Expected);
    }
    EXPECT_THROW(kvRound(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(kvRound(std::numeric_limits<double>::infinity()), EInvalidOp);
    EXPECT_THROW(kvRound(1e19), EInvalidOp);
}

TEST(kvUtilsDates, CenterRectKeepsTheSize) {
    struct TRect {
        int32_t Left, Top, Right, Bottom;
    };
    TRect r{0, 0, 10, 4};
    CenterRect(r, TRect{100, 50, 201, 150});
    EXPECT_EQ(r.Left, 145);
    EXPECT_EQ(r.Right, 155);
    EXPECT_EQ(r.Top, 98);
    EXPECT_EQ(r.Bottom, 102);
    TRect wide{0, 0, 300, 10};
    CenterRect(wide, TRect{0, 0, 100, 10});
    EXPECT_EQ(wide.Left, -100);
    EXPECT_EQ(wide.Right, 200);
}
