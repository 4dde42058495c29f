#pragma once

// ICU's Umm al-Qura calendar (islamic-umalqura), the reference of the Hijri
// date tests: a day number (days since 1899-12-30) to its Hijri year, month
// and day and back. The test program links ICU (ICU::i18n ICU::uc).

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/utypes.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace kvtest {

struct THijriDay {
    int Year = 0, Month = 0, Day = 0;

    bool operator==(const THijriDay&) const = default;
    std::string Text() const { return std::to_string(Year) + "-" + std::to_string(Month) + "-" + std::to_string(Day); }
};

class UmmAlQura {
public:
    UmmAlQura() {
        UErrorCode status = U_ZERO_ERROR;
        FCalendar.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                      icu::Locale("en@calendar=islamic-umalqura"), status));
        Check(status);
    }

    // The Hijri day of the whole day Day.
    THijriDay Decode(double Day) {
        UErrorCode status = U_ZERO_ERROR;
        FCalendar->setTime((std::floor(Day) - UnixEpochDay + 0.5) * MillisecondsPerDay, status);
        THijriDay d{FCalendar->get(UCAL_EXTENDED_YEAR, status), FCalendar->get(UCAL_MONTH, status) + 1,
                    FCalendar->get(UCAL_DATE, status)};
        Check(status);
        return d;
    }

    // The day number of the Hijri day.
    double Encode(const THijriDay& D) {
        FCalendar->clear();
        FCalendar->set(D.Year, D.Month - 1, D.Day, 12, 0, 0);
        UErrorCode status = U_ZERO_ERROR;
        const UDate time = FCalendar->getTime(status);
        Check(status);
        return std::floor(time / MillisecondsPerDay + UnixEpochDay);
    }

    int MonthDays(int Year, int Month) {
        FCalendar->clear();
        FCalendar->set(Year, Month - 1, 1, 12, 0, 0);
        UErrorCode status = U_ZERO_ERROR;
        const int days = FCalendar->getActualMaximum(UCAL_DATE, status);
        Check(status);
        return days;
    }

private:
    static constexpr double MillisecondsPerDay = 86400000.0;
    static constexpr double UnixEpochDay = 25569; // 1970-01-01

    static void Check(UErrorCode Status) {
        if (U_FAILURE(Status)) throw std::runtime_error(std::string("ICU: ") + u_errorName(Status));
    }

    std::unique_ptr<icu::Calendar> FCalendar;
};

} // namespace kvtest
