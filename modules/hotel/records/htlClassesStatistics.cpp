/*
 * Turns hotel statistics from JSON into day, month and year figures, derives occupancy and revenue
 * rates from them, and shows them as lines of a sheet. DoCompute asks the database for the figures
 * of two dates and keeps the JSON text; DoCollectItems parses that text into two records and walks
 * one table of lines over both, so it relies on DoCompute having run. Derived figures are worked
 * out on request and not stored. A separate summary record adds up room and booking counts from
 * JSON arrays and words them with their rates.
 */
#include "modules/hotel/records/htlClassesStatistics.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpUtils.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// A x B / C to four places; 0 when C is 0.
Currency Ratio(Currency vA, Currency vB, Currency vC) {
    // Multiplying before dividing keeps the digits: 1 x 100 / 3 gives 33.3333, while 1 / 3 cut to
    // four places first would give 33.33. Only a zero divisor is caught; a negative one gives a
    // negative result.
    return vC == Currency() ? Currency() : vA * vB / vC;
}

Currency Count(Integer vValue) {
    return Currency(static_cast<Int64>(vValue));
}

// The period goes in front of the name, so "Rooms" is read from DayRooms, MonthRooms and
// YearRooms.
void LoadCounts(const TJSONValue* vJson, const char* vName, ThtlCounts& vTrio) {
    vTrio.Day = TJSONValueHelper::GetAsInteger(vJson, std::string("Day") + vName);
    vTrio.Month = TJSONValueHelper::GetAsInteger(vJson, std::string("Month") + vName);
    vTrio.Year = TJSONValueHelper::GetAsInteger(vJson, std::string("Year") + vName);
}

void LoadAmounts(const TJSONValue* vJson, const char* vName, ThtlAmounts& vTrio) {
    vTrio.Day = TJSONValueHelper::GetAsCurrency(vJson, std::string("Day") + vName);
    vTrio.Month = TJSONValueHelper::GetAsCurrency(vJson, std::string("Month") + vName);
    vTrio.Year = TJSONValueHelper::GetAsCurrency(vJson, std::string("Year") + vName);
}

// Each period's x 100 / its divisor.
ThtlAmounts Rates(const ThtlCounts& vCounts, const ThtlCounts& vOf) {
    // Each period is divided by its own divisor, so the month's rate comes from the month's totals
    // and is not an average of daily rates.
    const auto rate = [](Integer vCount, Integer vDivisor) { return Ratio(Count(vCount), Count(100), Count(vDivisor)); };
    return {rate(vCounts.Day, vOf.Day), rate(vCounts.Month, vOf.Month), rate(vCounts.Year, vOf.Year)};
}

// There is no floor at zero: a period where vB exceeds vA comes out negative and goes on so into
// the rates built on it.
ThtlCounts Less(const ThtlCounts& vA, const ThtlCounts& vB) {
    return {vA.Day - vB.Day, vA.Month - vB.Month, vA.Year - vB.Year};
}

// The plain quotient for each period, without the factor of 100 that Rates applies; a period with
// a zero divisor gives 0.
ThtlAmounts Per(const ThtlAmounts& vAmounts, const ThtlCounts& vOf) {
    const auto per = [](Currency vAmount, Integer vDivisor) { return Ratio(vAmount, Count(1), Count(vDivisor)); };
    return {per(vAmounts.Day, vOf.Day), per(vAmounts.Month, vOf.Month), per(vAmounts.Year, vOf.Year)};
}

// A rate as %g writes it: no trailing zeros ("70", "33.33").
std::string RateText(Currency vRate) {
    return rtl::CurrToStr(vRate);
}

std::string CountAndRate(Integer vCount, Currency vRate) {
    return std::to_string(vCount) + " [ " + RateText(vRate) + "% ]";
}

} // namespace

ThtlDatesInfo ThtlDatesInfo::Create(const TJSONValue* vJson) {
    ThtlDatesInfo info;
    info.Load(vJson);
    return info;
}

// The parsed tree lives only until this returns, which is enough because Load copies numbers out
// of it and keeps no pointer.
ThtlDatesInfo ThtlDatesInfo::Create(std::string_view vJsonText) {
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vJsonText);
    return Create(json.get());
}

// The reset comes first, so a record loaded a second time keeps nothing of its earlier figures,
// and a null vJson leaves it at its defaults.
void ThtlDatesInfo::Load(const TJSONValue* vJson) {
    *this = ThtlDatesInfo();
    if (vJson == nullptr) return;
    // The pointers lead into this object, so the loop below fills the members in place. A new
    // count needs its row here, with the name as the JSON spells it after the period.
    const std::pair<const char*, ThtlCounts*> counts[] = {
        {"Rooms", &Rooms}, {"RomDenyRegister", &RomDenyRegister}, {"RomDenyCheckIn", &RomDenyCheckIn},
        {"RomOutOrder", &RomOutOrder}, {"Adults", &Adults}, {"Children", &Children}, {"Booking", &Booking},
        {"RomBooked", &RomBooked}, {"RomRentCount", &RomRentCount}, {"RomRent", &RomRent}, {"RomDone", &RomDone},
        {"RomArrivals", &RomArrivals}, {"RomDeparts", &RomDeparts}, {"PersonArrivals", &PersonArrivals},
        {"PersonDeparts", &PersonDeparts}, {"Complimentary", &Complimentary}, {"HouseUse", &HouseUse},
        {"BokCancel", &BokCancel}, {"DueCount", &DueCount}};
    for (const auto& [name, trio] : counts) LoadCounts(vJson, name, *trio);
    LoadAmounts(vJson, "Due", Due);
    LoadAmounts(vJson, "DueTax", DueTax);
}

ThtlCounts ThtlDatesInfo::Guest() const {
    return {Adults.Day + Children.Day, Adults.Month + Children.Month, Adults.Year + Children.Year};
}

ThtlAmounts ThtlDatesInfo::DueNet() const {
    return {Due.Day - DueTax.Day, Due.Month - DueTax.Month, Due.Year - DueTax.Year};
}

// Counts against booked rooms, not rented ones, so a room booked but not yet rented is not vacant.
ThtlCounts ThtlDatesInfo::RomVacant() const {
    return Less(Rooms, RomBooked);
}

// Takes out both house use and complimentary rooms: 28 rented, 7 in house use and 1 complimentary
// leave 20.
ThtlCounts ThtlDatesInfo::RomLet() const {
    return Less(Less(RomRent, HouseUse), Complimentary);
}

// The four occupancy rates differ in what they leave out. With 40 rooms, 5 out of order, 28 rented
// and 7 in house use, this one gives 28 x 100 / 40 = 70.
ThtlAmounts ThtlDatesInfo::OccuRate() const {
    return Rates(RomRent, Rooms);
}

// Out-of-order rooms leave the divisor: 28 x 100 / 35 = 80.
ThtlAmounts ThtlDatesInfo::OccuWOOORate() const {
    return Rates(RomRent, Less(Rooms, RomOutOrder));
}

// House use leaves the rented count but its rooms stay in the divisor: 21 x 100 / 40 = 52.5.
// Complimentary rooms still count as rented, unlike in RomLet.
ThtlAmounts ThtlDatesInfo::OccuWOHURate() const {
    return Rates(Less(RomRent, HouseUse), Rooms);
}

// Both exclusions together: 21 x 100 / 35 = 60.
ThtlAmounts ThtlDatesInfo::OccuWOOOHURate() const {
    return Rates(Less(RomRent, HouseUse), Less(Rooms, RomOutOrder));
}

// Dues without tax per rented room: 2800 net over 28 rented rooms is 100.
ThtlAmounts ThtlDatesInfo::ARR() const {
    return Per(DueNet(), RomRent);
}

// The same net dues over all rooms, rented or not: 2800 over 40 is 70.
ThtlAmounts ThtlDatesInfo::RPAR() const {
    return Per(DueNet(), Rooms);
}

ThtlInfo ThtlInfo::Create(const TJSONValue* vJson) {
    ThtlInfo info;
    if (vJson == nullptr) return info;
    // Adds the named members over all rows of one array, so rows with RmstCount 10 and 5 give 15.
    // An absent array leaves its counts as they were.
    const auto sum = [vJson](const char* vArray, const std::initializer_list<std::pair<const char*, Integer*>>& vMembers) {
        const TJSONArray* items = TJSONValueHelper::GetAsJsonArray(vJson, vArray);
        if (items == nullptr) return;
        for (Int64 i = 0; i < items->Count(); ++i)
            for (const auto& [member, field] : vMembers) *field += TJSONValueHelper::GetAsInteger(items->Item(i), member);
    };
    sum("Rooms", {{"RmstCount", &info.RomCount},
                  {"RmstDenyRegisterCount", &info.RomDenyRegisterCount},
                  {"RmstDenyCheckInCount", &info.RomDenyCheckInCount}});
    sum("Bookings", {{"BokCount", &info.BokCount},
                     {"BokActiveCount", &info.BokActiveCount},
                     {"BokDoneCount", &info.BokDoneCount},
                     {"BokCheckInCount", &info.BokCheckInCount},
                     {"BokCheckOutCount", &info.BokCheckOutCount}});
    return info;
}

ThtlInfo ThtlInfo::Create(std::string_view vJsonText) {
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vJsonText);
    return Create(json.get());
}

Currency ThtlInfo::VacantRate() const {
    return pmpUtils::SafeRate(Count(VacantRooms()), Count(RomCount));
}

Currency ThtlInfo::BokRate() const {
    return pmpUtils::SafeRate(Count(BokCount), Count(RomCount));
}

Currency ThtlInfo::BokActiveRate() const {
    return pmpUtils::SafeRate(Count(BokActiveCount), Count(RomCount));
}

Currency ThtlInfo::BokDoneRate() const {
    return pmpUtils::SafeRate(Count(BokDoneCount), Count(RomCount));
}

std::string ThtlInfo::VacantText() const {
    return CountAndRate(VacantRooms(), VacantRate());
}

std::string ThtlInfo::BokText() const {
    return CountAndRate(BokCount, BokRate());
}

std::string ThtlInfo::BokActiveText() const {
    return CountAndRate(BokActiveCount, BokActiveRate());
}

// Both rates are taken against the room count, so the second is not the done share of the active
// bookings.
std::string ThtlInfo::BokActiveDoneText() const {
    return std::to_string(BokActiveCount) + "/" + std::to_string(BokDoneCount) + " [" + RateText(BokActiveRate()) +
           "% / " + RateText(BokDoneRate()) + "%]";
}

// ============================================================================
// THotelsSheetItem
// ============================================================================

const TPropTable THotelsSheetItem::Table{"THotelsSheetItem", &TCustomSheetItem::Table, {}, {}};

namespace {

TPropTableRegistrar hotelsSheetItemTable(&THotelsSheetItem::Table);

// The function's JSON for one day, on the session's transaction; "" without one.
std::string HtlDateSheet(TDateTime vDate) {
    // No session, no transaction, a failed query and an empty result all return the same empty
    // text, so the caller cannot tell them apart.
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) return {};
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand(("select htlDateSheet(" + prmSQL::DateToSqlDate(vDate) + ")").str());
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// Figure is a plain function pointer, so the lambdas in the table must capture nothing and work
// only from the record they are given.
struct THsiLine {
    const char* Name;
    ThtlAmounts (*Figure)(const ThtlDatesInfo&);
    Integer Color;
};

ThtlAmounts HsiAmounts(const ThtlCounts& vCounts) {
    return {Currency(vCounts.Day), Currency(vCounts.Month), Currency(vCounts.Year)};
}

// Expr is written in terms of I, the lambda's parameter; the name must stay the same here and in
// the table.
#define HSI_COUNT(Name, Expr, Color) {Name, [](const ThtlDatesInfo& I) { return HsiAmounts(Expr); }, Color}
#define HSI_MONEY(Name, Expr, Color) {Name, [](const ThtlDatesInfo& I) { return ThtlAmounts(Expr); }, Color}

// The order here is the order of the lines on the sheet. Name also forms the key of the line's
// caption, "msg" plus the name, so a new line needs a text under that key.
const THsiLine cHsiLines[] = {
    HSI_COUNT("Adults", I.Adults, 4),
    HSI_COUNT("Children", I.Children, 4),
    HSI_COUNT("Guest", I.Guest(), 4),
    HSI_COUNT("Rooms", I.Rooms, 0),
    HSI_COUNT("RomDenyRegister", I.RomDenyRegister, 0),
    HSI_COUNT("RomDenyCheckIn", I.RomDenyCheckIn, 0),
    HSI_COUNT("RomOutOrder", I.RomOutOrder, 0),
    HSI_COUNT("RomBooked", I.RomBooked, 0),
    HSI_COUNT("RomRent", I.RomRent, 0),
    HSI_COUNT("RomDone", I.RomDone, 0),
    HSI_COUNT("RomArrivals", I.RomArrivals, 0),
    HSI_COUNT("RomDeparts", I.RomDeparts, 0),
    HSI_COUNT("PersonArrivals", I.PersonArrivals, 0),
    HSI_COUNT("PersonDeparts", I.PersonDeparts, 0),
    HSI_COUNT("HouseUse", I.HouseUse, 0),
    HSI_COUNT("Complimentary", I.Complimentary, 0),
    HSI_COUNT("RoomLet", I.RomLet(), 0),
    HSI_COUNT("RomVacant", I.RomVacant(), 0),
    HSI_COUNT("BokCancel", I.BokCancel, 0),
    HSI_COUNT("DueCount", I.DueCount, 2),
    HSI_MONEY("Due", I.Due, 2),
    HSI_MONEY("DueTax", I.DueTax, 2),
    HSI_MONEY("DueNet", I.DueNet(), 2),
    HSI_MONEY("OccuRate", I.OccuRate(), 0),
    HSI_MONEY("OccuWOOORate", I.OccuWOOORate(), 0),
    HSI_MONEY("OccuWOHURate", I.OccuWOHURate(), 0),
    HSI_MONEY("OccuWOOOHURate", I.OccuWOOOHURate(), 0),
    HSI_MONEY("ARR", I.ARR(), 3),
    HSI_MONEY("RPAR", I.RPAR(), 3),
};

#undef HSI_COUNT
#undef HSI_MONEY

} // namespace

void THotelsSheetItem::DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    TCustomSheetItem::DoCompute(vData, vParams);
    // A missing parameter set gives date 0 for both dates; they are then equal and one query
    // serves both.
    FDate = vParams ? prmClasses::ParamAsDateTime(vParams->ItemOfName("SheetDate")) : TDateTime(0);
    FAltDate = vParams ? prmClasses::ParamAsDateTime(vParams->ItemOfName("SheetAltDate")) : TDateTime(0);
    FData = HtlDateSheet(FDate);
    // The same day twice is the same figures.
    FAltData = FAltDate != FDate ? HtlDateSheet(FAltDate) : FData;
}

void THotelsSheetItem::DoCollectItems(TSheetData& vData, TSheetElements* vList,
                                      const vqaSheetClasses::TParamsPtr& vParams, Integer vIndex, Integer vLevel) {
    // The base class runs even when there is no list to fill.
    TCustomSheetItem::DoCollectItems(vData, vList, vParams, vIndex, vLevel);
    if (vList == nullptr) return;
    const ThtlDatesInfo info = ThtlDatesInfo::Create(FData);
    const ThtlDatesInfo alt = ThtlDatesInfo::Create(FAltData);
    for (const THsiLine& line : cHsiLines) {
        const ThtlAmounts figure = line.Figure(info);
        const ThtlAmounts altFigure = line.Figure(alt);
        // The line's own two balances carry the year figures of the main and the alternative date;
        // the day and month figures go only into the element's Data below.
        TSheetElement* element = AddLine(vList, prmLangs::_(std::string("msg") + line.Name), TBalance(figure.Year),
                                         TBalance(altFigure.Year), Color(), BackColor(), vIndex, vLevel, svtNormal);
        // Without an element only this line is skipped, and the rest of the table is still added.
        if (element == nullptr) continue;
        element->Data.Day = figure.Day;
        element->Data.Month = figure.Month;
        element->Data.Year = figure.Year;
        element->Data.AltDay = altFigure.Day;
        element->Data.AltMonth = altFigure.Month;
        element->Data.AltYear = altFigure.Year;
        // Colour 0 means no colour of its own: the line keeps the background passed to AddLine.
        if (line.Color != 0) element->BackColor = prmGraphics::GetDayColor(line.Color, false);
    }
}

// Looking the class up first makes a repeated call harmless: the item is registered only when the
// engine does not know it yet.
void htlClasses::RegisterSheetItems() {
    if (SheetsEngine().FindSheetClass("THotelsSheetItem") == nullptr)
        SheetsEngine().RegisterItem<THotelsSheetItem>();
}
