/*
 * Derives the effectiveness figures of a production record and gives access to its values by name.
 * The derived figures are computed afresh on every read from the stored times, counts and scrap,
 * so they can't go stale after a change. One table of getters and setters serves both OEEValue and
 * SetOEEValue.
 */
#include "modules/store/stfcross.h"

#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <cmath>

double TOEEData::ElapseTime() const {
    return static_cast<double>(rtl::SecondsBetween(ToDate, FromDate));
}

double TOEEData::Production() const {
    return Count * MdlCount;
}

// The output expected over the whole span, stops included: 3600 seconds with 2 cavities and a
// standard time of 30 give 240.
double TOEEData::StandardProduction() const {
    return pmpUtils::SafeDivide(ElapseTime(), static_cast<double>(MdlCount), StandardTime);
}

double TOEEData::Availability() const {
    return pmpUtils::SafeDivide(UpTime, 100.0, ElapseTime());
}

// Percentage of good pieces: 200 produced with 10 scrapped give 95.
double TOEEData::Quality() const {
    const double production = Production();
    return pmpUtils::SafeDivide(production - Depreciation, 100.0, production);
}

double TOEEData::Performance() const {
    return pmpUtils::SafeDivide(Production(), 100.0, StandardProduction());
}

double TOEEData::OEE() const {
    return (Availability() / 100) * (Performance() / 100) * (Quality() / 100) * 100;
}

namespace stfcross {

const std::vector<TOEEField>& OEEFields() {
    static const std::vector<TOEEField> fields = {
        {"FromDate", [](const TOEEData& d) { return static_cast<double>(d.FromDate); },
         [](TOEEData& d, double v) { d.FromDate = TDateTime(v); }},
        {"ToDate", [](const TOEEData& d) { return static_cast<double>(d.ToDate); },
         [](TOEEData& d, double v) { d.ToDate = TDateTime(v); }},
        {"UpTime", [](const TOEEData& d) { return d.UpTime; }, [](TOEEData& d, double v) { d.UpTime = v; }},
        {"DownTime", [](const TOEEData& d) { return d.DownTime; }, [](TOEEData& d, double v) { d.DownTime = v; }},
        {"Count", [](const TOEEData& d) { return d.Count; }, [](TOEEData& d, double v) { d.Count = v; }},
        {"MdlCount", [](const TOEEData& d) { return static_cast<double>(d.MdlCount); },
         [](TOEEData& d, double v) { d.MdlCount = static_cast<Integer>(std::trunc(v)); }},
        {"Depreciation", [](const TOEEData& d) { return d.Depreciation; },
         [](TOEEData& d, double v) { d.Depreciation = v; }},
        {"StandardTime", [](const TOEEData& d) { return d.StandardTime; },
         [](TOEEData& d, double v) { d.StandardTime = v; }},
        {"ElapseTime", [](const TOEEData& d) { return d.ElapseTime(); }, {}},
        {"Production", [](const TOEEData& d) { return d.Production(); }, {}},
        {"StandardProduction", [](const TOEEData& d) { return d.StandardProduction(); }, {}},
        {"Availability", [](const TOEEData& d) { return d.Availability(); }, {}},
        {"Quality", [](const TOEEData& d) { return d.Quality(); }, {}},
        {"Performance", [](const TOEEData& d) { return d.Performance(); }, {}},
        {"OEE", [](const TOEEData& d) { return d.OEE(); }, {}},
    };
    return fields;
}

namespace {

// Names match without regard to case; the pointer stays valid because the table is static and
// constant.
const TOEEField* FindOEEField(std::string_view vName) {
    for (const TOEEField& field : OEEFields())
        if (rtl::SameText(field.Name, vName)) return &field;
    return nullptr;
}

} // namespace

std::optional<double> OEEValue(const TOEEData& vData, std::string_view vName) {
    const TOEEField* field = FindOEEField(vName);
    // No value marks an unknown name, keeping it apart from a real zero.
    if (field == nullptr) return std::nullopt;
    return field->Get(vData);
}

bool SetOEEValue(TOEEData& vData, std::string_view vName, double vValue) {
    const TOEEField* field = FindOEEField(vName);
    // Calling an empty setter would throw, so computed figures are refused like unknown names,
    // with the record untouched.
    if (field == nullptr || !field->Set) return false;
    field->Set(vData, vValue);
    return true;
}

Currency OEECurrency(double vValue) {
    // The raw value counts ten-thousandths: 12.34567 becomes 123457, that is 12.3457, with halves
    // rounded away from zero.
    return Currency::FromRaw(static_cast<int64_t>(std::llround(vValue * 10000)));
}

} // namespace stfcross
