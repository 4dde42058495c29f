#include "base/commons/HejriUtils.h"

#include "base/commons/kvUtils.h"

#include "platform/os/osModuleVersion.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

using namespace HejriDates;

namespace HejriUtils {

namespace {

double WholeDays(TDateTime DateTime) {
    return std::trunc(DateTime.Value);
}

// The entry of Month of Year, or -1 when the table does not cover it.
int64_t TableIndex(const THejriItems& Table, Word Year, Word Month) {
    const int64_t k = (static_cast<int64_t>(Year) - Table.HejriYear) * 12 + Month - 1;
    return k >= 0 && k < static_cast<int64_t>(Table.Items.size()) ? k : -1;
}

// The entry whose month holds Day, or -1. A month runs from its GregDate to
// the day before the next entry's; the last one to the end of its Days. The
// entries follow one another, so the first one starting after Day is found by
// halving (a table of three centuries has 3,612 of them).
int64_t EntryOfDay(const THejriItems& Table, double Day) {
    const std::vector<THejriDateRec>& items = Table.Items;
    if (items.empty() || Day < WholeDays(items.front().GregDate)) return -1;
    const auto next = std::upper_bound(items.begin(), items.end(), Day, [](double day, const THejriDateRec& entry) {
        return day < WholeDays(entry.GregDate);
    });
    if (next == items.end() && Day >= WholeDays(items.back().GregDate) + items.back().Days) return -1;
    return static_cast<int64_t>(next - items.begin()) - 1;
}

// The table itself; HejriItems fills it from the shipped file on first use.
THejriItems& TableStore() {
    static THejriItems items;
    return items;
}

std::mutex& HejriLogLock() {
    static std::mutex lock;
    return lock;
}

THejriLogProc& HejriLogProc() {
    static THejriLogProc proc;
    return proc;
}

void WriteHejriLog(const std::string& Text) {
    THejriLogProc proc;
    {
        const std::lock_guard<std::mutex> guard(HejriLogLock());
        proc = HejriLogProc();
    }
    if (proc) {
        proc(Text);
        return;
    }
    std::fprintf(stderr, "%s\n", Text.c_str());
}

// Reads the shipped table into Table: an empty text, or what went wrong.
std::string ReadDefaultTable(const std::string& FileName, THejriItems& Table);

} // namespace

THejriItems& HejriItems() {
    // The failure is written once the table is made, so that a log which
    // itself shows dates may convert them.
    static const std::string failure = ReadDefaultTable(DefaultHejriFile(), TableStore());
    static std::atomic<bool> reported{false};
    if (!failure.empty() && !reported.load(std::memory_order_relaxed) && !reported.exchange(true))
        WriteHejriLog(failure);
    return TableStore();
}

Word HejriDaysInMonth(Word Year, Word Month) {
    const THejriItems& table = HejriItems();
    const int64_t k = TableIndex(table, Year, Month);
    return k >= 0 ? table.Items[static_cast<size_t>(k)].Days : Hejri_MonthDays(Year, Month);
}

TDateTime HejriEncodeDate(Word Year, Word Month, Word Day) {
    const THejriItems& table = HejriItems();
    const int64_t k = TableIndex(table, Year, Month);
    if (k < 0) return Hejri_EncodeDate(Year, Month, Day);
    const THejriDateRec& entry = table.Items[static_cast<size_t>(k)];
    return entry.GregDate + (std::min(Day, entry.Days) - 1);
}

void HejriDecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) {
    const THejriItems& table = HejriItems();
    const double day = WholeDays(DateTime);
    const int64_t k = EntryOfDay(table, day);
    if (k < 0) {
        Hejri_DecodeDate(DateTime, Year, Month, Day);
        return;
    }
    Year = static_cast<Word>(table.HejriYear + k / 12);
    Month = static_cast<Word>(k % 12 + 1);
    Day = static_cast<Word>(day - WholeDays(table.Items[static_cast<size_t>(k)].GregDate) + 1);
}

int32_t HejriInitItems(THejriItems& Items, int32_t Years) {
    Word year, month, day;
    Hejri_DecodeDate(rtl::Date(), year, month, day);
    const int32_t months = std::max(Years, 0) * 24;
    Items.HejriYear = static_cast<Word>(year - Years);
    Items.StartDate = Hejri_EncodeDate(Items.HejriYear, 1, 1);
    Items.Items.clear();
    Items.Items.reserve(static_cast<size_t>(months));
    double start = Items.StartDate;
    for (int32_t k = 0; k < months; ++k) {
        const Word days = Hejri_MonthDays(start);
        Items.Items.push_back({start, days});
        start += days;
    }
    return months;
}

int32_t HejriInitItems() {
    return HejriInitItems(HejriItems(), 10);
}

namespace {

const char* const FileExample = ", example 1430-01;30;2008-07-28";

std::string Field(const std::string& Line, int32_t Index) {
    return rtl::Trim(kvUtils::SubStr(Line, ';', Index));
}

// The first data line: where the table starts.
void ReadStart(const std::string& Line, THejriItems& Table) {
    const std::string hejriMonth = Field(Line, 0);
    if (hejriMonth.empty())
        throw Exception(std::string("Hejri file must have start Hejri year date in the first line") + FileExample);
    const Integer year = rtl::StrToInt(rtl::Trim(kvUtils::SubStr(hejriMonth, '-', 0)));
    const Integer month = rtl::StrToInt(rtl::Trim(kvUtils::SubStr(hejriMonth, '-', 1)));
    if (month != 1)
        throw Exception(std::string("Hejri file must have start Hejri first month first line") + FileExample);
    Table.HejriYear = static_cast<Word>(year);
    const std::string gregDate = Field(Line, 2);
    if (gregDate.empty())
        throw Exception(std::string("Hejri file must have start greg date in the first line") + FileExample);
    const auto part = [&gregDate](int32_t Index) {
        return static_cast<Word>(rtl::StrToInt(rtl::Trim(kvUtils::SubStr(gregDate, '-', Index))));
    };
    Table.StartDate = rtl::EncodeDate(part(0), part(1), part(2));
}

bool IsDataLine(const std::string& Line) {
    return !Line.empty() && Line.front() != '#' && Line.front() != ';';
}

// A later line of a table that must be whole: it names the month after the
// one before, and a Gregorian date on it is the day the months before lead to.
void CheckFollows(const std::string& Line, const THejriItems& Table, double Next) {
    const size_t k = Table.Items.size();
    const std::string hejriMonth = Field(Line, 0);
    const Integer year = rtl::StrToIntDef(rtl::Trim(kvUtils::SubStr(hejriMonth, '-', 0)), -1);
    const Integer month = rtl::StrToIntDef(rtl::Trim(kvUtils::SubStr(hejriMonth, '-', 1)), -1);
    if (year != static_cast<Integer>(Table.HejriYear + k / 12) || month != static_cast<Integer>(k % 12 + 1))
        throw Exception("The month does not follow the one before in : " + Line);
    const std::string gregDate = Field(Line, 2);
    if (gregDate.empty()) return;
    Word y, m, d;
    rtl::DecodeDate(Next, y, m, d);
    if (gregDate != rtl::Format("%.4d-%.2d-%.2d", {y, m, d}))
        throw Exception("The Gregorian date does not follow the months before in : " + Line);
}

void ReadTableFile(const std::string& FileName, THejriItems& Items, bool Whole) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) throw Exception("File Not Found");
    TStringList lines;
    lines.LoadFromFile(FileName, TEncoding::UTF16LE);

    // Read into a table of its own: a refused file leaves Items untouched.
    THejriItems loaded;
    loaded.HejriYear = Items.HejriYear;
    loaded.StartDate = Items.StartDate;
    bool first = true;
    double next = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string line = rtl::Trim(lines[i]);
        if (!IsDataLine(line)) continue;
        if (first) {
            ReadStart(line, loaded);
            next = loaded.StartDate;
            first = false;
        } else if (Whole) {
            CheckFollows(line, loaded, next);
        }
        // Later lines are read for their day count only: months follow one
        // another from the first line.
        const Integer days = rtl::StrToIntDef(Field(line, 1), 0);
        if (days != 29 && days != 30) throw Exception("Invalid days in : " + line);
        loaded.Items.push_back({next, static_cast<Word>(days)});
        next += days;
    }
    if (Whole && loaded.Items.empty()) throw Exception("The file holds no months");
    Items.HejriYear = loaded.HejriYear;
    Items.StartDate = loaded.StartDate;
    Items.Items.swap(loaded.Items);
}

std::string ReadDefaultTable(const std::string& FileName, THejriItems& Table) {
    try {
        ReadTableFile(FileName, Table, true);
        return {};
    } catch (const std::exception& e) {
        Table.Items.clear();
        return "Cannot read the Hijri month table \"" + FileName + "\": " + e.what() +
               "; Hijri dates follow the arithmetic calendar";
    }
}

} // namespace

void LoadHejriFile(const std::string& FileName, THejriItems& Items) {
    ReadTableFile(FileName, Items, false);
}

void LoadHejriFile(const std::string& FileName) {
    LoadHejriFile(FileName, HejriItems());
}

void SaveHejriFile(const std::string& FileName, const THejriItems& Items) {
    TStringList lines;
    lines.SetLineBreak("\r\n");
    lines.SetTrailingLineBreak(true);
    lines.SetWriteBOM(false);
    lines.Add("# Hejri file date is csv file");
    lines.Add("#---------------------------------");
    lines.Add("# The format Hiri date without day number 1430-01 and the count of day in this month,");
    lines.Add("# then only first line the date in greg date in ISO date format");
    lines.Add("# you can ignore any line by use # in the first char of line");
    lines.Add("# any empry line will be ignored.");
    for (size_t k = 0; k < Items.Items.size(); ++k) {
        const THejriDateRec& entry = Items.Items[k];
        std::string line = rtl::Format("%.4d-%.2d;%.2d", {static_cast<int64_t>(Items.HejriYear + k / 12),
                                                          static_cast<int64_t>(k % 12 + 1), entry.Days});
        if (k % 12 == 0) {
            lines.Add("");
            Word year, month, day;
            rtl::DecodeDate(WholeDays(entry.GregDate), year, month, day);
            line += rtl::Format(";%.2d-%.2d-%.2d", {year, month, day});
        }
        lines.Add(line);
    }
    lines.SaveToFile(FileName, TEncoding::UTF16LE);
}

void SaveHejriFile(const std::string& FileName) {
    SaveHejriFile(FileName, HejriItems());
}

std::string DefaultHejriFile() {
    // Never a path of the current folder: without the program's path the
    // table is not found.
    const std::string program = osModuleVersion::RunningProgram();
    if (program.empty()) return {};
    return (std::filesystem::path(program).parent_path() / "resource" / "hejri.txt").string();
}

bool LoadDefaultHejriFile(const std::string& FileName) {
    const std::string failure = ReadDefaultTable(FileName, HejriItems());
    if (failure.empty()) return true;
    WriteHejriLog(failure);
    return false;
}

bool LoadDefaultHejriFile() {
    return LoadDefaultHejriFile(DefaultHejriFile());
}

void SetHejriLog(THejriLogProc Proc) {
    const std::lock_guard<std::mutex> guard(HejriLogLock());
    HejriLogProc() = std::move(Proc);
}

} // namespace HejriUtils

// --- the date system ---------------------------------------------------------------

TDateTime THejriDateSystem::EncodeDate(Word Year, Word Month, Word Day) const {
    return HejriUtils::HejriEncodeDate(Year, Month, Day);
}

void THejriDateSystem::DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) const {
    HejriUtils::HejriDecodeDate(DateTime, Year, Month, Day);
}

Word THejriDateSystem::DaysInMonth(Word Year, Word Month) const {
    return HejriUtils::HejriDaysInMonth(Year, Month);
}

std::string THejriDateSystem::MonthName(Word Month) const {
    if (Month < 1 || Month > 12) throw ERangeError("Range check error");
    return HejriMonthEnglish[Month - 1];
}

Word THejriDateSystem::CorrectYear(int32_t Year) const {
    if (Year < 100) return static_cast<Word>(Year + 1400);
    if (Year < 1000) return static_cast<Word>(Year + 1000);
    return static_cast<Word>(Year);
}

namespace {

const char* const HejriClassName = "THejriDateSystem";

// When the library loads: the Hijri system registered after the Gregorian
// one, which makes it the corresponding system. The table is read when a date
// is first converted, by then the program has installed its log.
class THejriUnit {
public:
    THejriUnit() {
        TClassRegistry<TUniviersalDateSystem>::Instance().Register<THejriDateSystem>(HejriClassName);
        UniDates::UniDate().Register(HejriClassName);
    }
    ~THejriUnit() { TClassRegistry<TUniviersalDateSystem>::Instance().Unregister(HejriClassName); }
    THejriUnit(const THejriUnit&) = delete;
    THejriUnit& operator=(const THejriUnit&) = delete;
};

const THejriUnit HejriUnit;

} // namespace
