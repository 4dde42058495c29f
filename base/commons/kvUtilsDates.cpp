// Dates and times as text, periods, the argument tokenizer and command-line
// readers, rounded integer arithmetic and the process-wide values of kvUtils.

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace kvUtils {

// Turns text into dates, argument lists and numbers and back, leaning on the rtl layer for
// encoding, decoding and conversion. The ISO and RFC readers cut text into pieces, sort them into
// year-to-second integers and join them in EncodeParts, where a part out of range raises. Two
// scanners, one for free text and one for ready-made command-line parameters, report name and
// value pairs to a callback that can stop them. The list variants store those pairs as lines, and
// the look-up functions split the same lines again, so both sides must agree on the list's
// separator and on single-dash switches. Values fixed for the life of the process sit in
// function-local statics that are filled at load time.
std::atomic<bool> DeveloperMode = false;

namespace {

// --- small helpers ---------------------------------------------------------------

bool TryInt(std::string_view text, int32_t& value) {
    return !text.empty() && rtl::TryStrToInt(text, value);
}

// Pads but never cuts: 7 gives "07" and 123 stays "123".
std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Year 476 gives "0476", so ISO texts of years 0 to 9999 sort in date order.
std::string FourDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 4 ? std::string(4 - text.size(), '0') + text : text;
}

// An encoder argument: a value that does not fit a Word becomes one that the
// encoder refuses, so that it raises its own error.
Word EncoderPart(int32_t value) {
    // A plain cast would wrap 65536 to 0, which is a valid hour, and the bad input would pass
    // unnoticed.
    return value < 0 || value > 0xFFFF ? Word{0xFFFF} : static_cast<Word>(value);
}

// Joins the parts with zero milliseconds. The two separate encoder calls are made only for their
// errors; their results are dropped.
TDateTime EncodeParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    // Each encoder raises its own error for its own parts.
    rtl::EncodeDate(EncoderPart(year), EncoderPart(month), EncoderPart(day));
    // Runs after the date check, so when both halves are bad the date's error is the one raised.
    rtl::EncodeTime(EncoderPart(hour), EncoderPart(minute), EncoderPart(second), 0);
    return rtl::EncodeDateTime(EncoderPart(year), EncoderPart(month), EncoderPart(day), EncoderPart(hour),
                               EncoderPart(minute), EncoderPart(second), 0);
}

// The whole seconds of an ISO seconds piece ("30", "30.25", "30,25"); 0 when
// unreadable. ISO 8601 allows both decimal marks, whatever the locale.
int32_t IsoSeconds(std::string_view piece) {
    // Copied because the view's characters can't be changed in place.
    std::string text(piece);
    for (char& c : text)
        if (c == ',') c = '.';
    double seconds = 0;
    if (text.empty() || !rtl::TryStrToFloat(text, seconds, rtl::InvariantFormatSettings())) return 0;
    // The range is checked before the cast, since converting a double that does not fit an int32_t
    // is undefined behaviour.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > std::numeric_limits<int32_t>::max()) return 0;
    // The fraction is cut, not rounded: "30.99" gives 30, so the result can't turn 59.9 into 60.
    return static_cast<int32_t>(seconds);
}

// Fills the six parts without checking their ranges; the encoder does that later. Date parts
// missing from the text come from Default, time parts become 0. With a Default of 2020-01-31,
// "2024-05" gives 2024, 5, 31.
void SplitIsoText(std::string_view S, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                  int32_t& Second, TDateTime Default, char DateSeparator, char DateTimeSeparator) {
    // A zero separator asks for detection: a capital T anywhere in the text selects 'T', otherwise
    // a space is used.
    if (DateTimeSeparator == '\0') DateTimeSeparator = S.find('T') != std::string_view::npos ? 'T' : ' ';

    // Decoded into Word variables first, because DecodeDate's outputs are not the caller's
    // int32_t.
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(Default, year, month, day);
    Year = year;
    Month = month;
    Day = day;

    const size_t first = S.find(DateTimeSeparator);
    std::string_view datePart = S.substr(0, first);
    std::string_view timePart;
    if (first != std::string_view::npos) {
        // The time ends at a second separator, so in "2024-05-06 07:08 +03" the last piece is left
        // out.
        const size_t second = S.find(DateTimeSeparator, first + 1);
        timePart = S.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    }
    // A text with a colon but no date, such as "07:08", is all time; the date then stays the one
    // from Default.
    if (timePart.empty() && datePart.find(':') != std::string_view::npos) {
        timePart = datePart;
        datePart = {};
    }

    if (!datePart.empty()) {
        const auto pieces = SplitAt(datePart, DateSeparator);
        // Piece position decides the target: year, month, day. A piece that is not a number leaves
        // the default in place, and pieces after the third are ignored.
        int32_t* targets[] = {&Year, &Month, &Day};
        for (size_t i = 0; i < 3 && i < pieces.size(); ++i) {
            int32_t value = 0;
            if (TryInt(pieces[i], value)) *targets[i] = value;
        }
    }

    Hour = 0;
    Minute = 0;
    Second = 0;
    if (!timePart.empty()) {
        // A zone ("+03:00", "-05:00", "Z") is dropped, not applied.
        timePart = timePart.substr(0, timePart.find_first_of("+-Zz"));
        // The first piece is read without a size check, so SplitAt has to return at least one
        // piece even when cutting the zone leaves an empty text.
        const auto pieces = SplitAt(timePart, ':');
        // Set back to 0 explicitly, so that nothing a failed conversion may have stored is kept.
        if (!TryInt(pieces[0], Hour)) Hour = 0;
        if (pieces.size() > 1 && !TryInt(pieces[1], Minute)) Minute = 0;
        if (pieces.size() > 2) Second = IsoSeconds(pieces[2]);
    }
}

TDateTime DefaultDate(bool useNow) {
    // Only the date matters to the callers here, as SplitIsoText takes no time parts from the
    // default.
    return useNow ? rtl::Date() : TDateTime(0);
}

// --- RFC 2822 ---------------------------------------------------------------------

constexpr std::string_view kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by month - 1 when writing, so the order is fixed. These names are English whatever the
// locale.
constexpr std::string_view kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Lower case because the texts are compared through FirstThreeLower. Only membership is tested, so
// the order carries no meaning here.
constexpr std::string_view kReadDayNames[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::string_view kReadMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                "jul", "aug", "sep", "oct", "nov", "dec"};

struct TZoneName {
    std::string_view Name;
    int32_t Offset; // +-hhmm
};
// Offsets are hours times 100 plus minutes, the same form a numeric zone has after conversion, so
// ZoneOffsetSeconds can treat both alike: -400 means four hours behind UTC.
constexpr TZoneName kZoneNames[] = {{"UT", 0},     {"UTC", 0},    {"GMT", 0},    {"Z", 0},      {"AST", -400},
                                    {"ADT", -300}, {"EST", -500}, {"EDT", -400}, {"CST", -600}, {"CDT", -500},
                                    {"MST", -700}, {"MDT", -600}, {"PST", -800}, {"PDT", -700}};

// Shorter texts are taken whole, and full names work too: "November" becomes "nov".
std::string FirstThreeLower(std::string_view s) {
    return rtl::LowerCase(s.substr(0, 3));
}

// Looks at three letters only, so "Tue", "TUESDAY" and "Tue,15" are all accepted.
bool IsReadDayName(std::string_view s) {
    const std::string key = FirstThreeLower(s);
    for (auto name : kReadDayNames)
        if (key == name) return true;
    return false;
}

// 1..12, or 0 when s does not begin with a month name.
int32_t ReadMonth(std::string_view s) {
    const std::string key = FirstThreeLower(s);
    for (int32_t i = 0; i < 12; ++i)
        if (key == kReadMonthNames[i]) return i + 1;
    return 0;
}

// Removes one comma at most.
std::string DropTrailingComma(std::string s) {
    if (!s.empty() && s.back() == ',') s.pop_back();
    return s;
}

// The zone's offset from UTC in seconds; 0 for an unknown or empty zone.
int32_t ZoneOffsetSeconds(std::string_view zone) {
    int32_t offset = 0;
    bool known = false;
    for (const auto& entry : kZoneNames)
        if (rtl::SameText(zone, entry.Name)) {
            offset = entry.Offset;
            known = true;
            break;
        }
    // Names are tried first, and what is not in the table must be a number.
    if (!known && !TryInt(zone, offset)) return 0;
    const int32_t magnitude = offset < 0 ? -offset : offset;
    // For "-0330" the magnitude is 330: 330 / 100 * 3600 is 10800, plus 30 * 60 is 12600, and the
    // sign is put back on return.
    const int32_t seconds = magnitude / 100 * 3600 + magnitude % 100 * 60;
    return offset < 0 ? -seconds : seconds;
}

bool ReadNonNegative(std::string_view text, int32_t& value) {
    return TryInt(text, value) && value >= 0;
}

// --- argument tokenizer ---------------------------------------------------------------

struct TCodePoint {
    char32_t Char;
    size_t Offset; // byte offset in the text
};

// Pairs each character with its byte offset, so the tokenizer can walk characters and still cut
// the original bytes. The loop ends because Utf8Decode moves pos forward.
std::vector<TCodePoint> CodePoints(std::string_view text) {
    std::vector<TCodePoint> points;
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        points.push_back({rtl::Utf8Decode(text, pos), start});
    }
    return points;
}

// With an empty switch set no character matches, so nothing is treated as a switch.
bool IsSwitchChar(char32_t c, const std::u32string& switches) {
    return switches.find(c) != std::u32string::npos;
}

std::u32string ToCodePoints(std::string_view text) {
    std::u32string result;
    for (size_t pos = 0; pos < text.size();)
        result.push_back(rtl::Utf8Decode(text, pos));
    return result;
}

std::string FromCodePoints(std::u32string_view text) {
    std::string result;
    for (char32_t c : text)
        rtl::Utf8Encode(c, result);
    return result;
}

// The switch form of a name: without KeepSwitch the switch character (or a
// doubled one) goes; with it a doubled one loses one and the rest starts with
// the preferred switch character.
std::string NormalizeSwitch(const std::string& name, const std::u32string& switches, bool keepSwitch) {
    // Needs a non-empty name and a non-empty switch set, since both are indexed at 0; the
    // tokenizer calls this only after startsWithSwitch has proved both. With switches "-/",
    // "--out" gives "out", or "-out" when kept, and "/out" kept also gives "-out".
    std::u32string chars = ToCodePoints(name);
    const bool doubled = chars.size() >= 2 && chars[0] == chars[1];
    if (keepSwitch) {
        if (doubled) chars.erase(0, 1);
        chars[0] = switches[0];
    } else {
        chars.erase(0, doubled ? 2 : 1);
    }
    return FromCodePoints(chars);
}

// An empty value leaves out the separator, so a switch without a value is stored as its bare name.
// A value without a name is stored with a leading separator, as in "=file", which GetArgument
// recognises.
void AppendArgumentLine(TStrings& strings, const std::string& name, const std::string& value) {
    strings.Add(value.empty() ? name : name + strings.NameValueSeparator() + value);
}

// A line of an argument list split at the list's name-value separator.
struct TArgumentLine {
    std::string Name;
    std::string Value;
    bool HasSeparator = false;
};

TArgumentLine SplitArgumentLine(const TStrings& strings, int32_t index) {
    const std::string line = strings[index];
    // Only the first separator splits: with '=' the line "a=b=c" gives the name "a" and the value
    // "b=c".
    const size_t at = line.find(strings.NameValueSeparator());
    if (at == std::string::npos) return {line, {}, false};
    return {line.substr(0, at), line.substr(at + 1), true};
}

// Lists filled by ParseCommandArguments hold "--out" as "-out", so a switch asked for with two
// dashes loses one before comparing.
std::string_view AskedSwitch(std::string_view name) {
    return name.starts_with("--") ? name.substr(1) : name;
}

// The index of the first line named switchName or alias, -1 when none.
int32_t FindArgument(const TStrings& strings, std::string_view switchName, std::string_view alias, bool noValue) {
    const std::string_view asked = AskedSwitch(switchName);
    const std::string_view askedAlias = AskedSwitch(alias);
    for (int32_t i = 0; i < strings.Count(); ++i) {
        const TArgumentLine line = SplitArgumentLine(strings, i);
        // Names compare without regard to case. An empty alias is skipped, otherwise it would
        // match a nameless line such as "=file".
        if (!rtl::SameText(line.Name, asked) && (askedAlias.empty() || !rtl::SameText(line.Name, askedAlias))) continue;
        // The search goes on past a line that has a value: for "-v=1" followed by "-v", noValue
        // finds index 1.
        if (noValue && !line.Value.empty()) continue;
        return i;
    }
    return -1;
}

// --- process-wide values ---------------------------------------------------------------

TDateTime ReadInstanceDate() {
    struct stat info {};
    // stat follows the link to the running executable, so this is that file's modification time; 0
    // stands for a failed call.
    if (stat("/proc/self/exe", &info) != 0) return 0;
    const TDateTime utc = rtl::UnixToDateTime(info.st_mtim.tv_sec, true);
    // The nanoseconds are cut to whole milliseconds, so 250999999 adds 250.
    return rtl::IncMilliSecond(rtl::UTCToLocal(utc), info.st_mtim.tv_nsec / 1000000);
}

bool HasControllingTerminal() {
    // On Linux this open succeeds only when the process has a controlling terminal. O_NOCTTY keeps
    // the probe from acquiring one, and O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool DetectService() {
    // systemd sets these variables, but child processes inherit them, so a shell below a unit may
    // carry them too. The terminal test sorts out such interactive runs.
    const bool startedBySystemd = std::getenv("INVOCATION_ID") != nullptr || std::getenv("NOTIFY_SOCKET") != nullptr;
    return startedBySystemd && !HasControllingTerminal();
}

// The library's start-up: every value is made once, when the library loads.
[[maybe_unused]] const bool kProcessValuesReady = [] {
    // The cached functions keep their results in local statics, which also makes a call from
    // another start-up routine work before this one has run. Without these calls the time stamp
    // would tell the moment of its first use instead of load time.
    DefFormatSettings();
    IsService();
    InstanceDate();
    InstanceUID();
    InstanceTimeStamp();
    return true;
}();

} // namespace

// --- process-wide values ---------------------------------------------------------------

TDateTime InstanceDate() {
    // The language runs this initialisation once even when several threads arrive together; the
    // same holds for the other local statics below.
    static const TDateTime value = ReadInstanceDate();
    return value;
}

const TGUID& InstanceUID() {
    // Made anew in each process, so it tells runs apart and must not be stored as a lasting
    // identity.
    static const TGUID value = rtl::CreateGUID();
    return value;
}

int64_t InstanceTimeStamp() {
    static const int64_t value = GetTimeStamp();
    return value;
}

bool IsService() {
    static const bool value = DetectService();
    return value;
}

// Locale-independent settings, for text that other programs or later runs have to read.
const TFormatSettings& DefFormatSettings() {
    return rtl::InvariantFormatSettings();
}

// Returns a copy of the runtime's current settings, so changing the result does not touch the
// shared ones.
TFormatSettings GetFormatSettings() {
    return rtl::FormatSettings();
}

// --- ISO 8601 ----------------------------------------------------------------------------

void ISOStrToDate(std::string_view S, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                  int32_t& Second, TDateTime Default, char DateSeparator, char DateTimeSeparator) {
    // Runtime exceptions from splitting come out under one message. The output references may
    // already be partly filled by then, so callers should not use them after an exception.
    try {
        SplitIsoText(S, Year, Month, Day, Hour, Minute, Second, Default, DateSeparator, DateTimeSeparator);
    } catch (const Exception&) {
        throw Exception("Not valid DateTime");
    }
}

// UseNow supplies today's date for missing date parts only; a missing time is still midnight.
void ISOStrToDate(std::string_view S, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                  int32_t& Second, char DateSeparator, char DateTimeSeparator, bool UseNow) {
    ISOStrToDate(S, Year, Month, Day, Hour, Minute, Second, DefaultDate(UseNow), DateSeparator, DateTimeSeparator);
}

TDateTime ISOStrToDate(std::string_view S, char DateSeparator, char DateTimeSeparator, bool UseNow) {
    return ISOStrToDate(S, DefaultDate(UseNow), DateSeparator, DateTimeSeparator);
}

TDateTime ISOStrToDate(std::string_view S, TDateTime Default, char DateSeparator, char DateTimeSeparator) {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ISOStrToDate(S, year, month, day, hour, minute, second, Default, DateSeparator, DateTimeSeparator);
    // Runs outside the handler above, so a readable but impossible part, such as month 13, raises
    // the encoder's own error and not "Not valid DateTime".
    return EncodeParts(year, month, day, hour, minute, second);
}

std::string ISODateToStr(TDateTime DateTime, char DateSeparator, char DateTimeSeparator, char TimeSeparator,
                         bool WithTime) {
    Word year, month, day, hour, minute, second, milliSecond;
    rtl::DecodeDateTime(DateTime, year, month, day, hour, minute, second, milliSecond);
    // Starting with a std::string makes each + a concatenation; two char separators added directly
    // would be summed as integers. Milliseconds are decoded but not written.
    std::string text = FourDigits(year) + DateSeparator + TwoDigits(month) + DateSeparator + TwoDigits(day);
    if (WithTime)
        text +=
            DateTimeSeparator + TwoDigits(hour) + TimeSeparator + TwoDigits(minute) + TimeSeparator + TwoDigits(second);
    return text;
}

std::string ISODateTimeToStr(TDateTime DateTime, char DateSeparator, char DateTimeSeparator) {
    return ISODateToStr(DateTime, DateSeparator, DateTimeSeparator, ':', true);
}

// --- RFC 822 / 2822 -----------------------------------------------------------------------

std::string DateTimeToRFC822(TDateTime DateTime) {
    Word year, month, day, hour, minute, second, milliSecond;
    rtl::DecodeDateTime(DateTime, year, month, day, hour, minute, second, milliSecond);
    // DayOfWeek counts from 1 for Sunday, hence the Sunday-first table and the - 1.
    std::string text(kShortDayNames[rtl::DayOfWeek(DateTime) - 1]);
    text += ", " + std::to_string(day) + " " + std::string(kShortMonthNames[month - 1]) + " " + FourDigits(year) + " " +
            TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + " +0000";
    return text;
}

std::string DateTimeToRFC2822(TDateTime DateTime) {
    // The invariant settings keep the day and month names out of the user's locale. In this
    // pattern nn is minutes, because mm is the month.
    return rtl::FormatDateTime("ddd, dd mmm yyyy hh:nn:ss", rtl::LocalToUTC(DateTime), DefFormatSettings()) + " GMT";
}

// Brings several layouts to the order day, month, year, time, zone and returns the moment in UTC.
// Text that does not fit a layout gives 0, but readable parts out of range, such as day 32, raise
// from EncodeParts, so callers have to expect both.
TDateTime RFC2822ToDateTime(std::string_view S) {
    const std::string text = rtl::Trim(S);
    if (text.empty()) return 0;
    std::vector<std::string> pieces = SplitAt(text, ' ');

    // A leading day name goes; "Tue,15" keeps what follows the comma.
    std::string& first = pieces[0];
    if (first.ends_with(',') || IsReadDayName(first))
        pieces.erase(pieces.begin());
    else if (const size_t comma = first.rfind(','); comma != std::string::npos)
        first.erase(0, comma + 1);

    if (pieces.size() == 3) {
        // The RFC 850 form: "06-Nov-94 08:49:37 GMT".
        const auto date = SplitAt(pieces[0], '-');
        // The three parts of the date are spread out so that the five-piece path below handles
        // this form as well.
        if (date.size() != 3) return 0;
        pieces = {date[0], date[1], date[2], pieces[1], pieces[2]};
    } else if (pieces.size() == 4) {
        // The zone may be glued to the time: "08:12:31+0100".
        std::string& time = pieces[3];
        size_t sign = time.find('+');
        if (sign == std::string::npos) sign = time.find('-');
        if (sign == std::string::npos) {
            pieces.emplace_back();
        } else {
            pieces.push_back(time.substr(sign));
            time.erase(sign);
        }
    }
    // Pieces after the fifth are ignored, for example a zone comment such as "(CET)".
    if (pieces.size() < 5) return 0;

    std::string day = pieces[0], monthText = pieces[1], year = pieces[2], time = pieces[3], zone = pieces[4];
    if (day.empty() || monthText.empty() || year.empty()) return 0;
    int32_t month = ReadMonth(monthText);
    if (month == 0) {
        // Month first: "Nov 15 1994".
        month = ReadMonth(day);
        // Three characters are enough for a two-digit day and its comma: "15," survives here and
        // loses the comma in the conversion below.
        day = monthText.substr(0, 3);
        if (month == 0) return 0;
    }
    int32_t dayNumber = 0;
    if (!TryInt(DropTrailingComma(day), dayNumber)) return 0;

    // Handles a year at the end. In "Nov 15 08:12:31 GMT 1994" the third piece is the time, so
    // this swap leaves "GMT" as the year, and the letter test below then exchanges it with the
    // zone, giving year "1994" and zone "GMT".
    if (year.find(':') != std::string::npos) std::swap(year, time);
    year = DropTrailingComma(year);
    if (year.empty()) return 0;
    if (year[0] != '-' && year[0] != '+' && !(year[0] >= '0' && year[0] <= '9')) std::swap(year, zone);
    int32_t yearNumber = 0;
    if (!TryInt(year, yearNumber)) return 0;
    // Two-digit years turn at 69: 68 becomes 2068, 69 becomes 1969, and 100 or more is taken as
    // written.
    if (yearNumber < 100) yearNumber += yearNumber < 69 ? 2000 : 1900;

    const auto timePieces = SplitAt(DropTrailingComma(time), ':');
    // Hours and minutes are required and seconds are optional. Unlike the ISO reader, fractional
    // seconds make the whole text unreadable.
    if (timePieces.size() != 2 && timePieces.size() != 3) return 0;
    int32_t hour = 0, minute = 0, second = 0;
    if (!ReadNonNegative(timePieces[0], hour) || !ReadNonNegative(timePieces[1], minute)) return 0;
    if (timePieces.size() == 3 && !ReadNonNegative(timePieces[2], second)) return 0;

    // The text's time is local to its zone: taking the offset off gives UTC.
    const TDateTime local = EncodeParts(yearNumber, month, dayNumber, hour, minute, second);
    // "08:12:31" with zone "+0100" has the offset 3600 and becomes 07:12:31. The date moves along
    // when the shift crosses midnight.
    return rtl::IncSecond(local, -ZoneOffsetSeconds(zone));
}

// --- periods and stamps ------------------------------------------------------------------

std::string PeriodToString(double Period, bool WithSeconds) {
    const double scaled = std::fabs(Period) * rtl::SecsPerDay;
    // The limit lies just below 2^63, about 9.223e18, so the cast to int64_t further down stays in
    // range. NaN and infinity fail the first test.
    if (!std::isfinite(scaled) || scaled >= 9.2e18) throw EInvalidOp("Invalid floating point operation");
    // Whole seconds, ties to even as the runtime's Round does.
    const int64_t seconds = static_cast<int64_t>(std::nearbyint(scaled));
    // Taken from the current settings, so this text follows the locale, unlike the ISO functions.
    const std::string separator = rtl::FormatSettings().TimeSeparator;
    const std::string hours = std::to_string(seconds / 3600);
    // The sign is read from Period, as the seconds were computed from its absolute value.
    std::string text = Period < 0 ? "-" : "";
    text += hours.size() < 2 ? "0" + hours : hours;
    text += separator + TwoDigits(static_cast<int>(seconds % 3600 / 60));
    // Without seconds the remainder is dropped, not rounded into the minutes: 119 seconds show one
    // minute.
    if (WithSeconds) text += separator + TwoDigits(static_cast<int>(seconds % 60));
    return text;
}

std::string TicksToString(uint32_t Ticks) {
    // Ticks are milliseconds, and the widths pad with spaces, not zeros: 125042 gives " 2: 5:
    // 42". Minutes keep growing past 59.
    return rtl::Format("%2d:%2d:%4d", {Ticks / 60000, Ticks / 1000 % 60, Ticks % 1000});
}

// The result is the bit pattern of a date-time double, not a count of units. For positive doubles
// the integer order follows the time order, so stamps can be compared, but their difference is not
// a duration.
int64_t GetTimeStamp() {
    return std::bit_cast<int64_t>(static_cast<double>(rtl::Now()));
}

// --- argument tokenizer -----------------------------------------------------------------------

int32_t ParseArgumentsCallback(std::string_view Content, const TArgumentsCallbackProc& Proc, TObject* Sender,
                               std::string_view Switches, TParseArgumentsOptions Options, const TCharSet& Separators,
                               const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators) {
    // Checked before the empty-text shortcut, so a missing callback raises whatever the content
    // is.
    if (!Proc) throw Exception("ParseArguments: CallBackProc is nil");
    if (Content.empty()) return 0;

    const std::vector<TCodePoint> chars = CodePoints(Content);
    const std::u32string switches = ToCodePoints(Switches);
    const size_t length = chars.size();
    // The byte range of the characters first..last-1 (0-based).
    auto text = [&](size_t first, size_t last) {
        const size_t from = first < length ? chars[first].Offset : Content.size();
        const size_t to = last < length ? chars[last].Offset : Content.size();
        return std::string(Content.substr(from, to - from));
    };
    auto startsWithSwitch = [&switches](const std::string& item) {
        return !item.empty() && IsSwitchChar(ToCodePoints(item)[0], switches);
    };

    // Name means the next item may be a name; Value means a value separator has just ended a name,
    // now kept in pendingName, and the next item belongs to it.
    enum class TState { Name, Value };
    TState state = TState::Name;
    std::string pendingName;
    int32_t number = 0;
    int32_t count = 0;

    // pos is 1-based as the characters are numbered; 0 is before the first.
    size_t pos = 0;
    while (pos <= length) {
        // Steps over the separator that ended the previous item, or from 0 onto the first
        // character. A separator at the very end therefore still yields one more, empty item: "a;"
        // split at ';' reports "a" and then an empty name.
        ++pos;
        // Only white space in front of an item is skipped; what stands before the next separator
        // stays part of the item.
        while (pos <= length && WhiteSpaces.Contains(chars[pos - 1].Char))
            ++pos;
        const size_t start = pos;
        char32_t quote = 0;
        bool atValueSeparator = false;
        while (pos <= length) {
            const char32_t c = chars[pos - 1].Char;
            // Inside quotes separators are plain text, and only the same quote character closes
            // them. An unclosed quote runs to the end of the content.
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (Quotes.Contains(c)) {
                quote = c;
            } else if (Separators.Contains(c)) {
                // A value separator ends an item only while a name is read, so "a=b=c" gives the
                // name "a" and the value "b=c".
                break;
            } else if (state == TState::Name && ValueSeparators.Contains(c)) {
                atValueSeparator = true;
                break;
            }
            ++pos;
        }
        // After a trailing separator start is length + 1, and the item is empty.
        std::string item = start <= length ? text(start - 1, pos - 1) : std::string();
        if (Options.Contains(pargDeqoute) && !item.empty()) {
            const std::u32string itemChars = ToCodePoints(item);
            // Quotes go only when the same one stands at both ends, so "a"b keeps its quotes. An
            // item that is a single quote character becomes empty.
            if (Quotes.Contains(itemChars.front()) && itemChars.back() == itemChars.front())
                item = FromCodePoints(
                    std::u32string_view(itemChars).substr(1, itemChars.size() >= 2 ? itemChars.size() - 2 : 0));
        }

        std::string name, value;
        if (state == TState::Value) {
            name = std::move(pendingName);
            value = std::move(item);
            state = TState::Name;
        } else if (atValueSeparator) {
            pendingName = std::move(item);
            state = TState::Value;
            // Nothing is reported yet. pos is on the value separator, so the loop is sure to run
            // again and report the kept name, even for "a=" at the end of the text.
            continue;
        } else if (Options.Contains(pargValues) && !item.empty() && !startsWithSwitch(item)) {
            value = std::move(item);
        } else {
            name = std::move(item);
        }

        // Tested before normalising, which may remove the very character that marks a switch.
        const bool isSwitchName = startsWithSwitch(name);
        if (isSwitchName) name = NormalizeSwitch(name, switches, Options.Contains(pargKeepSwitch));
        bool resume = true;
        Proc(Sender, number, name, value, isSwitchName, resume);
        // Counted before resume is looked at, so the item at which the callback stops is included
        // in the result.
        ++count;
        if (!resume) break;
        ++number;
    }
    return count;
}

// Adds to Strings without clearing it, so several texts can be gathered in one list.
int32_t ParseArguments(std::string_view Content, TStrings& Strings, std::string_view Switches,
                       TParseArgumentsOptions Options, const TCharSet& Separators, const TCharSet& WhiteSpaces,
                       const TCharSet& Quotes, const TCharSet& ValueSeparators) {
    auto append = [&Strings](TObject*, int32_t, const std::string& name, const std::string& value, bool, bool&) {
        AppendArgumentLine(Strings, name, value);
    };
    return ParseArgumentsCallback(Content, append, nullptr, Switches, Options, Separators, WhiteSpaces, Quotes,
                                  ValueSeparators);
}

// --- command lines --------------------------------------------------------------------------------

std::vector<std::string> CommandLineParams() {
    // Linux ends each argument with a zero byte here, which keeps empty arguments and ones with
    // spaces intact. If the file can't be opened the content, and so the list, is empty.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> params;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\0', start);
        if (end == std::string::npos) end = content.size();
        params.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    if (!params.empty()) params.erase(params.begin()); // the program name
    return params;
}

// Works on parameters the shell has already split, so quotes and white space have no role. A value
// may be attached, as in "-o=file", or be the next parameter, after a name ending in a value
// separator or listed in ValueSwitches.
int32_t ParseCommandArguments(const std::vector<std::string>& Params, const TArgumentsCallbackProc& Proc,
                              TObject* Sender, const std::vector<std::string>& ValueSwitches,
                              const TCharSet& ValueSeparators) {
    if (!Proc) throw Exception("ParseArguments: CallBackProc is nil");
    int32_t count = 0;
    std::string name, value;
    bool valuePending = false;
    // Reads name and value from the enclosing scope, so both must be set before the call. It
    // returns false when the callback wants to stop.
    auto report = [&]() {
        bool resume = true;
        Proc(Sender, count, name, value, name.starts_with('-'), resume);
        ++count;
        return resume;
    };

    for (const std::string& param : Params) {
        if (valuePending) {
            valuePending = false;
            // Taken as it stands, without any switch handling, so a value such as "-5" keeps its
            // dash.
            value = param;
            if (!report()) return count;
            continue;
        }
        name = param;
        value.clear();
        if (name.starts_with('/'))
            name[0] = '-';
        else if (name.starts_with("--"))
            name.erase(0, 1);

        // Must follow the dash handling above, because the name and value below are cut from these
        // characters.
        const std::u32string chars = ToCodePoints(name);
        if (!chars.empty() && ValueSeparators.Contains(chars.back())) {
            name = FromCodePoints(std::u32string_view(chars).substr(0, chars.size() - 1));
            valuePending = true;
            continue;
        }
        // An exact, case-sensitive comparison with the normalised name, so entries need a single
        // dash: "-o" also covers "--o" and "/o".
        if (std::find(ValueSwitches.begin(), ValueSwitches.end(), name) != ValueSwitches.end()) {
            valuePending = true;
            continue;
        }
        for (size_t i = 0; i < chars.size(); ++i)
            if (ValueSeparators.Contains(chars[i])) {
                name = FromCodePoints(std::u32string_view(chars).substr(0, i));
                value = FromCodePoints(std::u32string_view(chars).substr(i + 1));
                break;
            }
        if (!report()) return count;
    }
    // A switch still waiting for its value at the end is reported with an empty one. The stop flag
    // no longer matters here.
    if (valuePending) report();
    return count;
}

int32_t ParseCommandArguments(const TArgumentsCallbackProc& Proc, TObject* Sender,
                              const std::vector<std::string>& ValueSwitches, const TCharSet& ValueSeparators) {
    return ParseCommandArguments(CommandLineParams(), Proc, Sender, ValueSwitches, ValueSeparators);
}

int32_t ParseCommandArguments(const std::vector<std::string>& Params, TStrings& Strings,
                              const std::vector<std::string>& ValueSwitches) {
    auto append = [&Strings](TObject*, int32_t, const std::string& name, const std::string& value, bool, bool&) {
        AppendArgumentLine(Strings, name, value);
    };
    // Only '=' separates values here, so a colon, as in "-o:file", stays in the name.
    return ParseCommandArguments(Params, append, nullptr, ValueSwitches, TCharSet{U'='});
}

int32_t ParseCommandArguments(TStrings& Strings, const std::vector<std::string>& ValueSwitches) {
    return ParseCommandArguments(CommandLineParams(), Strings, ValueSwitches);
}

// --- look-ups in argument lists -------------------------------------------------------------------------

bool GetArgumentCommand(const TStrings& Strings, std::string& Command, int32_t& Index) {
    for (int32_t i = 0; i < Strings.Count(); ++i) {
        const std::string line = Strings[i];
        // The command is the first line that is neither a switch nor a name with a value: in "-v",
        // "build", "a=1" it is "build" at index 1.
        if (!line.starts_with('-') && line.find_first_of(":=") == std::string::npos) {
            Command = line;
            Index = i;
            return true;
        }
    }
    Command.clear();
    Index = -1;
    return false;
}

bool GetArgumentValue(const TStrings& Strings, std::string& Value, std::string_view Switch, std::string_view Alias) {
    const int32_t index = FindArgument(Strings, Switch, Alias, false);
    // A switch present without a value gives an empty Value too, so only the result tells it from
    // a missing one.
    Value = index < 0 ? std::string() : SplitArgumentLine(Strings, index).Value;
    return index >= 0;
}

bool GetArgumentSwitch(const TStrings& Strings, std::string_view Switch, std::string_view Alias, bool NoValue) {
    return FindArgument(Strings, Switch, Alias, NoValue) >= 0;
}

bool GetArgument(const TStrings& Strings, std::string& Value, int32_t Index) {
    int32_t number = 0;
    for (int32_t i = 0; i < Strings.Count(); ++i) {
        const TArgumentLine line = SplitArgumentLine(Strings, i);
        // Named values are passed over and don't count towards Index. Of "in", "-o=x", "=y", index
        // 0 is "in" and index 1 is "y". A bare switch has no separator and does count.
        if (line.HasSeparator && !line.Name.empty()) continue;
        if (number++ == Index) {
            Value = line.HasSeparator ? line.Value : line.Name;
            return true;
        }
    }
    Value.clear();
    return false;
}

// Gathers the same lines the indexed overload counts. The result says whether a "=value" line was
// met, not whether Values has entries.
bool GetArgument(const TStrings& Strings, std::vector<std::string>& Values) {
    Values.clear();
    bool namelessMet = false;
    for (int32_t i = 0; i < Strings.Count(); ++i) {
        const TArgumentLine line = SplitArgumentLine(Strings, i);
        if (!line.HasSeparator) {
            Values.push_back(line.Name);
        } else if (line.Name.empty()) {
            Values.push_back(line.Value);
            namelessMet = true;
        }
    }
    return namelessMet;
}

bool GetArgument(const TStrings& Strings, TStrings& Values) {
    std::vector<std::string> values;
    const bool namelessMet = GetArgument(Strings, values);
    // Appends to what Values already holds, while the vector overload starts from an empty list.
    Values.AddStrings(values);
    return namelessMet;
}

// --- name=value sub-values ---------------------------------------------------------------------------------

bool GetSubValue(std::string_view Text, std::string_view Name, std::string& Value, const TCharSet& Separators,
                 const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators) {
    bool found = false;
    auto match = [&](TObject*, int32_t, const std::string& name, const std::string& value, bool, bool& resume) {
        // Case-sensitive, unlike the switch look-ups. The first match stops the parser, so a later
        // duplicate is not seen.
        if (name != Name) return;
        Value = value;
        found = true;
        resume = false;
    };
    // With pargValues a bare item arrives as a value with an empty name, so "a" is not found in
    // "a;b=1". The empty switch set keeps leading dashes in the names.
    ParseArgumentsCallback(Text, match, nullptr, {}, {pargDeqoute, pargValues}, Separators, WhiteSpaces, Quotes,
                           ValueSeparators);
    // Callers of the parameter lists see the asked name for a missing key.
    if (!found) Value = std::string(Name);
    return found;
}

bool GetSubValue(std::string_view Text, std::string_view Name, std::string& Value) {
    // With these sets, asking for b in a=1; b="x;y" gives x;y, because the quotes protect the
    // semicolon and are then removed.
    return GetSubValue(Text, Name, Value, TCharSet{U';'}, TCharSet{U' ', U'\t'}, TCharSet{U'"'}, TCharSet{U'='});
}

bool CheckSubValue(std::string_view Text, std::string_view Name, const TCharSet& Separators,
                   const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators) {
    bool found = false;
    auto match = [&](TObject*, int32_t, const std::string& name, const std::string&, bool, bool& resume) {
        if (name != Name) return;
        found = true;
        resume = false;
    };
    // Without pargValues a bare item is reported as a name, so here "a" is found in "a;b=1",
    // unlike in GetSubValue.
    ParseArgumentsCallback(Text, match, nullptr, {}, {pargDeqoute}, Separators, WhiteSpaces, Quotes, ValueSeparators);
    return found;
}

bool CheckSubValue(std::string_view Text, std::string_view Name) {
    return CheckSubValue(Text, Name, TCharSet{U';'}, TCharSet{U' ', U'\t'}, TCharSet{U'"'}, TCharSet{U'='});
}

// --- numbers ----------------------------------------------------------------------------------------------------

int32_t kvMulDiv(int32_t A, int32_t B, int32_t C) {
    // The wide overload does the rounding and raises for a zero C; only the narrower range is left
    // to check.
    const int64_t result = kvMulDiv(static_cast<int64_t>(A), static_cast<int64_t>(B), static_cast<int64_t>(C));
    if (result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max())
        throw EIntOverflow("Integer overflow");
    return static_cast<int32_t>(result);
}

int64_t kvMulDiv(int64_t A, int64_t B, int64_t C) {
    if (C == 0) throw EDivByZero("Division by zero");
    // The product of two 64-bit values always fits 128 bits, so only the quotient can be out of
    // range.
    const __int128 product = static_cast<__int128>(A) * B;
    __int128 quotient = product / C;
    const __int128 remainder = product % C;
    // For 7 * 3 / 2 the product is 21, the quotient 10 and the remainder 1; 1 * 2 >= 2 makes it
    // 11, and -21 gives -11. With a negative C the quotient stays cut towards zero: 21 / -2 gives
    // -10.
    if (remainder != 0 && C > 0) {
        const __int128 magnitude = remainder < 0 ? -remainder : remainder;
        // Half of C or more rounds away from zero, in the direction of the product's sign.
        if (magnitude * 2 >= C) quotient += product < 0 ? -1 : 1;
    }
    // Tested after rounding, which can itself cross the limit. It also catches the lowest int64_t
    // divided by -1, which is 2^63.
    if (quotient < std::numeric_limits<int64_t>::min() || quotient > std::numeric_limits<int64_t>::max())
        throw EIntOverflow("Integer overflow");
    return static_cast<int64_t>(quotient);
}

int64_t kvRound(double X) {
    // 2^63 is the first double past the Int64 range.
    if (!std::isfinite(X) || X >= 9223372036854775808.0 || X < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    // Comparing the cut-off fraction avoids adding 0.5 to X, where the largest double below 0.5
    // would be rounded up to 1.
    const double truncated = std::trunc(X);
    double rounded = truncated;
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, whereas PeriodToString sends ties to the
    // even number.
    if (std::fabs(X - truncated) >= 0.5) rounded += X < 0 ? -1 : 1;
    if (rounded >= 9223372036854775808.0) throw EInvalidOp("Invalid floating point operation");
    return static_cast<int64_t>(rounded);
}

} // namespace kvUtils
