// The schedule computation: the latest run time due at a moment, or the next
// run time after it, on the grid of a schedule's frequency and step.

#include "programs/utilityservice/tasks/vqTasks.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <optional>

namespace {

constexpr double Epsilon = 1e-7;

Int64 FloorSteps(double A, double B, double C) {
    return static_cast<Int64>(std::floor(A * B / C + Epsilon));
}

Int64 CeilSteps(double A, double B, double C) {
    if (A <= 0) return 0;
    const double steps = std::ceil(A * B / C - Epsilon);
    return steps < 0 ? 0 : static_cast<Int64>(steps);
}

// A detail value as an integer: a number, or a text that reads as one;
// nothing when absent or empty.
std::optional<Integer> DetailNumber(const TDON_Value* Value) {
    if (Value == nullptr || kvFields::ReadIsNull(Value)) return std::nullopt;
    const std::string text = rtl::Trim(kvFields::ReadAsString(Value));
    if (text.empty()) return std::nullopt;
    return rtl::StrToIntDef(text, 0);
}

std::vector<Integer> DetailList(const TDON_Value* Value, Integer Low, Integer High) {
    std::vector<Integer> list;
    const auto* array = dynamic_cast<const TDON_Array*>(Value);
    if (array == nullptr) return list;
    for (const TDON_Value* item : *array) {
        const Integer number = DetailNumber(item).value_or(0);
        if (number >= Low && number <= High) list.push_back(number);
    }
    return list;
}

// The schedule's details, read as far as the text is well-formed.
struct TDetails {
    Integer Hour = 0, Minute = 0, Second = 0;
    TDateTime TimeOfDay = 0;
    std::vector<Integer> WDays, MDays;
};

std::unique_ptr<TDON_Value> ParseDetails(const std::string& AParams) {
    if (rtl::Trim(AParams).empty()) return nullptr;
    try {
        return kvDON::JsonParseValueString(AParams, {jsoSafe});
    } catch (const std::exception&) {
        return nullptr;
    }
}

TDetails ReadDetails(const TScheduleInfo& Info) {
    TDetails details;
    if (Info.StartDate > 0) details.TimeOfDay = rtl::TimeOf(Info.StartDate);
    const std::unique_ptr<TDON_Value> root = ParseDetails(Info.Params);
    if (root == nullptr || root->DONKind() != TDON_Value::dkObject) return details;
    const TDON_Value* day = root->FindItem("day");
    if (day != nullptr && !kvFields::ReadIsNull(day) && !rtl::Trim(kvFields::ReadAsString(day)).empty()) {
        const std::vector<std::string> parts = kvUtils::SplitAt(rtl::Trim(kvFields::ReadAsString(day)), ':');
        const auto part = [&](size_t I) { return I < parts.size() ? rtl::StrToIntDef(rtl::Trim(parts[I]), 0) : 0; };
        details.Hour = part(0);
        details.Minute = part(1);
        details.Second = part(2);
        if (details.Hour < 0 || details.Minute < 0 || details.Second < 0)
            throw EConvertError("Invalid argument to time encode");
        details.TimeOfDay = rtl::EncodeTime(static_cast<Word>(details.Hour), static_cast<Word>(details.Minute),
                                            static_cast<Word>(details.Second), 0);
    }
    if (const auto minute = DetailNumber(root->FindItem("minute"))) details.Minute = *minute;
    if (const auto second = DetailNumber(root->FindItem("second"))) details.Second = *second;
    details.WDays = DetailList(root->FindItem("wdays"), 1, 7);
    details.MDays = DetailList(root->FindItem("mdays"), 1, 31);
    return details;
}

// A minute or second of the hour or minute, as a fraction of a day.
TDateTime Offset(Integer Minutes, Integer Seconds) {
    if (Minutes < 0 || Minutes > 59 || Seconds < 0 || Seconds > 59)
        throw EConvertError("Invalid argument to time encode");
    return rtl::EncodeTime(0, static_cast<Word>(Minutes), static_cast<Word>(Seconds), 0);
}

void Combine(TDateTime& Result, TDateTime Candidate, bool ForNext) {
    if (Result == 0 || (ForNext && Candidate < Result) || (!ForNext && Candidate > Result)) Result = Candidate;
}

TDateTime MonthSlot(Int64 Index, Integer Day, TDateTime TimeOfDay) {
    const Word year = static_cast<Word>(Index / 12);
    const Word month = static_cast<Word>(Index % 12 + 1);
    const Word day = static_cast<Word>(std::min<Integer>(Day, rtl::DaysInAMonth(year, month)));
    return rtl::EncodeDate(year, month, day) + TimeOfDay;
}

Int64 MonthIndex(TDateTime Value) {
    return static_cast<Int64>(rtl::YearOf(Value)) * 12 + rtl::MonthOf(Value) - 1;
}

} // namespace

TDateTime TSchedule::ComputeTime(TDateTime ANow, bool ForNext) const {
    if (ANow <= 0) return 0;
    const TDetails details = ReadDetails(Info);
    const Integer every = std::max<Integer>(Info.Every, 1);
    const TDateTime anchor = Info.StartDate > 0 ? Info.StartDate : rtl::EncodeDate(2000, 1, 1);
    if (!ForNext && Info.StartDate > 0 && Info.StartDate > ANow) return 0;
    const TDateTime midnight = rtl::DateOf(anchor);

    double unitsPerDay = 0;
    TDateTime slot = 0;
    switch (Info.Frequency) {
    case tsfMinutely:
        unitsPerDay = 1440;
        slot = midnight + Offset(0, details.Second);
        break;
    case tsfHourly:
        unitsPerDay = 24;
        slot = midnight + Offset(details.Minute, 0);
        break;
    case tsfDaily:
        unitsPerDay = 1;
        slot = midnight + details.TimeOfDay;
        break;
    case tsfWeekly: {
        TDateTime result = 0;
        const double period = 7.0 * every;
        for (const Integer weekDay : details.WDays) {
            const Integer shift = weekDay == 1 ? 5 : weekDay == 2 ? 6 : weekDay - 3;
            TDateTime start = rtl::StartOfTheWeek(midnight) + shift + details.TimeOfDay;
            if (start < anchor) start = start + static_cast<double>(CeilSteps(anchor - start, 1, period)) * period;
            if (!ForNext) {
                if (ANow < start) continue;
                Combine(result, start + static_cast<double>(FloorSteps(ANow - start, 1, period)) * period, false);
            } else {
                if (start <= ANow)
                    start = start + static_cast<double>(FloorSteps(ANow - start, 1, period) + 1) * period;
                Combine(result, start, true);
            }
        }
        return result;
    }
    case tsfMonthly: {
        TDateTime result = 0;
        for (const Integer day : details.MDays) {
            Int64 index = MonthIndex(anchor);
            const Int64 nowIndex = MonthIndex(ANow);
            while (MonthSlot(index, day, details.TimeOfDay) < anchor)
                index += every;
            const Int64 first = index;
            TDateTime candidate = MonthSlot(index, day, details.TimeOfDay);
            if (nowIndex < index) {
                if (ForNext) Combine(result, candidate, true);
                continue;
            }
            index += ((nowIndex - index) / every) * every;
            candidate = MonthSlot(index, day, details.TimeOfDay);
            if (!ForNext) {
                while (ANow < candidate && index - every >= first) {
                    index -= every;
                    candidate = MonthSlot(index, day, details.TimeOfDay);
                }
                if (ANow < candidate) continue;
                Combine(result, candidate, false);
            } else {
                if (candidate <= ANow) candidate = MonthSlot(index + every, day, details.TimeOfDay);
                Combine(result, candidate, true);
            }
        }
        return result;
    }
    default:
        return 0;
    }

    if (slot < anchor)
        slot = slot + static_cast<double>(CeilSteps(anchor - slot, unitsPerDay, every)) * every / unitsPerDay;
    if (!ForNext)
        return slot <= ANow
                   ? slot + static_cast<double>(FloorSteps(ANow - slot, unitsPerDay, every)) * every / unitsPerDay
                   : 0;
    if (slot <= ANow)
        return slot + static_cast<double>(FloorSteps(ANow - slot, unitsPerDay, every) + 1) * every / unitsPerDay;
    return slot;
}

namespace vqTasks {

TScheduleFrequency FrequencyOf(const std::string& AText) {
    std::string name = rtl::Trim(AText);
    if (name.empty()) return tsfMinutely;
    if (!(name.size() >= 3 && rtl::SameText(name.substr(0, 3), "tsf"))) name = "tsf" + name;
    static const char* const names[] = {"tsfMinutely", "tsfHourly", "tsfDaily", "tsfWeekly", "tsfMonthly"};
    for (int i = 0; i < 5; ++i)
        if (rtl::SameText(name, names[i])) return static_cast<TScheduleFrequency>(i);
    return tsfUnknown;
}

std::string FrequencyName(TScheduleFrequency AFrequency) {
    static const char* const names[] = {"Minutely", "Hourly", "Daily", "Weekly", "Monthly"};
    return AFrequency >= tsfMinutely && AFrequency < tsfUnknown ? names[AFrequency] : "";
}

std::string CheckSchedule(const TScheduleInfo& AInfo) {
    try {
        TSchedule schedule;
        schedule.Info = AInfo;
        schedule.ComputeTime(rtl::EncodeDate(2000, 1, 2), true);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace vqTasks
