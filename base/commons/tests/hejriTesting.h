#pragma once

// Helpers that the tests of the date units (HejriDates, HejriUtils, UniDates)
// share.

#include "base/commons/HejriDates.h"
#include "base/commons/HejriUtils.h"
#include "base/commons/UniDates.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "testing/kvScopedFormatSettings.h"

#include <string>

namespace hejritest {

struct THejriDay {
    Word Year, Month, Day;
};

inline std::string Text(const THejriDay& d) {
    return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
}

// The day of the arithmetic Hijri calendar that holds value.
inline THejriDay ArithmeticDay(TDateTime value) {
    THejriDay d{};
    HejriDates::Hejri_DecodeDate(value, d.Year, d.Month, d.Day);
    return d;
}

inline std::string Iso(TDateTime value) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value, rtl::InvariantFormatSettings());
}

// For the life of the object: the invariant format settings ("/" and ":" as
// separators, English names, AM/PM) and an empty process-wide Hijri table;
// these and the registry's current and corresponding systems are put back
// afterwards.
class ScopedDateSystems {
public:
    ScopedDateSystems() : FCurrent(UniDates::UniDate().Current()), FCorrespond(UniDates::UniDate().Correspond()) {
        THejriItems& table = HejriUtils::HejriItems();
        FTable.HejriYear = table.HejriYear;
        FTable.StartDate = table.StartDate;
        FTable.Items.swap(table.Items);
    }
    ~ScopedDateSystems() {
        UniDates::UniDate().SetCurrent(FCurrent);
        UniDates::UniDate().SetCorrespond(FCorrespond);
        THejriItems& table = HejriUtils::HejriItems();
        table.HejriYear = FTable.HejriYear;
        table.StartDate = FTable.StartDate;
        table.Items.swap(FTable.Items);
    }
    ScopedDateSystems(const ScopedDateSystems&) = delete;
    ScopedDateSystems& operator=(const ScopedDateSystems&) = delete;

private:
    kvtest::ScopedFormatSettings FSettings{rtl::InvariantFormatSettings()};
    TUniviersalDateSystem* FCurrent;
    TUniviersalDateSystem* FCorrespond;
    THejriItems FTable;
};

} // namespace hejritest
