#pragma once

// Equipment effectiveness of one production activity (unit stfcross):
// availability x performance x quality, as percents. TOEEData is a plain
// value the caller fills from an activity's row (its counters, the mould's
// cavities and standard cycle time, the rejects) and asks for its results;
// it reads no database. Every division is 0 when its divisor is 0, and no
// result is rounded or clamped: a performance above 100 or a negative
// quality (more rejects than pieces) is returned as computed.
//
// The report layer reaches the fields and results by name through
// stfcross::OEEFields() (a name -> getter / setter table in place of
// run-time type information): "ElapseTime", "Production",
// "StandardProduction", "Availability", "Quality", "Performance", "OEE"
// are read, "UpTime", "DownTime", "Count", "FromDate", "ToDate" and
// "Depreciation" (and the other fields) are filled.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TOEEData {
    std::string DevName;
    std::string MdlName;
    TDateTime FromDate;
    TDateTime ToDate;
    double UpTime = 0;      // running seconds in the period
    double DownTime = 0;    // stopped seconds (not used by the results)
    double Count = 0;       // cycles (shots)
    Integer MdlCount = 0;   // pieces per cycle (cavities)
    double Depreciation = 0; // rejected pieces
    double StandardTime = 0; // standard cycle time, seconds

    // Sets DevName alone; start from a zeroed record.
    void Create(const std::string& vDevName) { DevName = vDevName; }

    // Whole seconds between the two dates, whatever their order.
    double ElapseTime() const;
    double Production() const;
    double StandardProduction() const;
    double Availability() const;
    double Quality() const;
    double Performance() const;
    double OEE() const;
};

namespace stfcross {

// One named field or result of TOEEData: its getter, and its setter for a
// field (none for a result).
struct TOEEField {
    std::string_view Name;
    std::function<double(const TOEEData&)> Get;
    std::function<void(TOEEData&, double)> Set;
};

// The fields in declaration order (the texts left out), then the results.
const std::vector<TOEEField>& OEEFields();
// The value of the field or result vName (ASCII case ignored); none for an
// unknown name.
std::optional<double> OEEValue(const TOEEData& vData, std::string_view vName);
// Sets the field vName; false for an unknown name or a result.
bool SetOEEValue(TOEEData& vData, std::string_view vName, double vValue);
// A result as it is shown: the value x 10000 rounded to the nearest, as
// four decimals.
Currency OEECurrency(double vValue);

} // namespace stfcross
