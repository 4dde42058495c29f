// Part of the unit salClasses: the shift timetable, an employee's shifts by
// day, his recorded times and furloughs and their chopping into pieces.

#include "modules/salaries/salClasses.h"

#include "core/users/vqClasses.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One millisecond as a fraction of a day, the unit of TDateTime. It is the slack for comparing
// times of day, since adding a time to a date and cutting it off again can change the last bits of
// a double.
constexpr double kMilliSecond = 1.0 / 86400000.0;

// Cuts the whole days off, so that a moment on some date can be compared with a timetable time.
double TimeOfDay(TDateTime vValue) {
    return rtl::TimeOf(vValue).Value;
}

// Two times of day within a millisecond of each other, midnight on either side.
bool SameTimeOfDay(double a, double b) {
    // The fmod drops whole days, so 1.25, as TEmpTimesItem::ToTime gives for 06:00 on the next
    // day, equals 0.25. A gap close to 1 is two times on either side of midnight, which the second
    // test of the return accepts.
    const double apart = std::fabs(std::fmod(a - b, 1.0));
    return apart < kMilliSecond || 1.0 - apart < kMilliSecond;
}

// Runs the command and hands it to vOnRow once per row, standing on that row. An empty result or a
// failed Execute makes no call at all, so callers must set their defaults beforehand.
template <typename TOnRow> void ForEachRowOf(TkvcSQLCommand& vCommand, TOnRow vOnRow) {
    for (bool more = vCommand.Execute(true) && !vCommand.Done(); more; more = vCommand.Next())
        vOnRow(vCommand);
}

// "{1,2,3}": ids as an array literal for a bound parameter cast to integer[].
std::string EmployeesArray(const std::vector<Integer>& vEmployees) {
    std::string ids = "{";
    for (Integer id : vEmployees) {
        // A length above 1 means that an id already follows the brace, so the comma goes between
        // ids. No employees give "{}".
        if (ids.size() > 1) ids += ',';
        ids += std::to_string(id);
    }
    return ids + "}";
}

// The SQL passed in must have the parameters Employees, FromDate and ToDate. The command comes
// back bound but not yet executed; ForEachRowOf does that.
std::unique_ptr<TkvcSQLCommand> EmployeesCommand(TkvcSQLTransaction& vTransaction, const std::string& vSQL,
                                                 const std::vector<Integer>& vEmployees, TDateTime vFrom,
                                                 TDateTime vTo) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    kvFields::WriteAsString(command->Param("Employees"), EmployeesArray(vEmployees));
    kvFields::WriteAsDateTime(command->Param("FromDate"), vFrom);
    kvFields::WriteAsDateTime(command->Param("ToDate"), vTo);
    return command;
}

// By employee, the recorded entries that start from the day of vFrom to the
// end of the day of vTo, in order of their start.
std::map<Integer, std::vector<TEmpTimeRow>>
ReadTimeRows(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vEmployees, TDateTime vFrom, TDateTime vTo) {
    std::map<Integer, std::vector<TEmpTimeRow>> rows;
    // Nothing can match an empty list, so the query is spared.
    if (vEmployees.empty()) return rows;
    // An entry belongs to the range by its start alone. One begun at 22:00 on the day before vFrom
    // is left out, while one begun at 22:00 on the last day comes back whole, with its end on the
    // next day.
    std::unique_ptr<TkvcSQLCommand> command = EmployeesCommand(
        vTransaction,
        "select \"EptmEmployee\", \"EptmInDate\", \"EptmOutDate\" from \"EptItems\" where \"EptmEmployee\" = "
        "any(cast(?Employees as integer[])) and \"EptmInDate\" between ?FromDate and ?ToDate order by "
        "\"EptmEmployee\", \"EptmInDate\"",
        vEmployees, rtl::DateOf(vFrom), rtl::EndOfTheDay(vTo));
    ForEachRowOf(*command, [&](const TkvcSQLCommand& vRow) {
        // The map gets a key when the first row of an employee arrives, so an employee without
        // rows has no key. Readers must allow for that.
        TEmpTimeRow& row = rows[kvFields::ReadAsInteger(vRow.Fields()->Items(0))].emplace_back();
        row.InDate = kvFields::ReadAsDateTime(vRow.Fields()->Items(1));
        row.OutDate = kvFields::ReadAsDateTime(vRow.Fields()->Items(2));
    });
    return rows;
}

// By employee, the furlough lines that overlap the days of vFrom to vTo, in
// order of their start.
std::map<Integer, std::vector<TEmpFurloughRow>> ReadFurloughRows(TkvcSQLTransaction& vTransaction,
                                                                 const std::vector<Integer>& vEmployees,
                                                                 TDateTime vFrom, TDateTime vTo) {
    std::map<Integer, std::vector<TEmpFurloughRow>> rows;
    if (vEmployees.empty()) return rows;
    // The test is overlap, so a line that began before vFrom or ends after vTo comes back with its
    // full dates. TEmpFurloughList::Build cuts it to the period.
    std::unique_ptr<TkvcSQLCommand> command = EmployeesCommand(
        vTransaction,
        "select \"EftmEmployee\", \"EpfMuniment\", \"EftmAnnex\", \"EftmFromDate\", \"EftmToDate\" from "
        "\"EpfItems\" left join \"EmpFurloughs\" on \"EpfID\" = \"EftmMaster\" where \"EftmEmployee\" = "
        "any(cast(?Employees as integer[])) and \"EftmToDate\" >= ?FromDate and \"EftmFromDate\" <= ?ToDate order by "
        "\"EftmEmployee\", \"EftmFromDate\"",
        vEmployees, rtl::DateOf(vFrom), rtl::EndOfTheDay(vTo));
    ForEachRowOf(*command, [&](const TkvcSQLCommand& vRow) {
        TEmpFurloughRow& row = rows[kvFields::ReadAsInteger(vRow.Fields()->Items(0))].emplace_back();
        row.Muniment = kvFields::ReadAsInteger(vRow.Fields()->Items(1));
        row.Annex = kvFields::ReadAsInteger(vRow.Fields()->Items(2));
        row.FromDate = kvFields::ReadAsDateTime(vRow.Fields()->Items(3));
        row.ToDate = kvFields::ReadAsDateTime(vRow.Fields()->Items(4));
    });
    return rows;
}

// The days of an employee's shift assignments from vFrom to vTo, one row a day.
std::string ShiftDaysSQL(const char* vSelect, Integer vEmployee, TDateTime vFrom, TDateTime vTo) {
    // The left join keeps a row for a day without an assignment, with a null shift. An assignment
    // is half open: from the 3rd to the 6th it covers the 3rd, 4th and 5th, so the next one can
    // start on the 6th without sharing a day. vSelect goes into the SQL as it is; the callers pass
    // literals.
    return std::string("select ") + vSelect + " from generate_series (" + prmSQL::DateToSqlDate(vFrom).str() +
           "::timestamp, " + prmSQL::DateToSqlDate(vTo).str() +
           "::timestamp, '1 day') aa(\"GDate\") left join \"viewEmpShiftDates\" on \"EshtmEmployee\"=" +
           std::to_string(vEmployee) + " and \"GDate\">=\"EshtmDate\" and \"GDate\"<\"EshtmToDate\"";
}

} // namespace

// --- timetable entries ------------------------------------------------------------------------

double TsalShiftItem::Period() const {
    // An end before the start lies on the next day: 22:00 to 06:00 is 0.9167 to 1.25, a third of a
    // day or 8 hours. Equal times give 0, not a full day.
    double to = ToTime.Value;
    if (to < FromTime.Value) to += 1;
    return to - FromTime.Value;
}

// Both ends belong to the entry, with a millisecond of slack. Where two entries touch at 12:00,
// that moment is in both and the order of FItems decides between them.
bool TsalShiftItem::InTime(TDateTime vTime) const {
    const double time = TimeOfDay(vTime);
    const double from = FromTime.Value - kMilliSecond;
    const double to = ToTime.Value + kMilliSecond;
    if (ToTime.Value >= FromTime.Value) return time >= from && time <= to;
    // The entry runs over midnight, so one side is enough: for 22:00 to 06:00, 23:00 passes the
    // first test, 05:00 the second and 12:00 neither.
    return time >= from || time <= to;
}

// --- the timetable ----------------------------------------------------------------------------

TsalShiftItems::TsalShiftItems(TkvcSQLTransaction& vTransaction, const TMunList* vKinds)
    : FTransaction(vTransaction), FKinds(vKinds) {
    Reload();
}

// Reads the timetable again and drops the annexes and keys cached from the database, which the
// next DoProcess fetches anew. Pointers got from Find point into FItems and must not be kept
// across this call.
void TsalShiftItems::Reload() {
    FItems.clear();
    FAnnexes.reset();
    FAnnexKeys.clear();
    FAnnexKeysRead = false;
    // The order matters. Within a master and kind, the row for day -1 has to come before those of
    // days 1 to 7, because a day's own row replaces the copy made from the general one.
    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(
        "select * from \"ShfItems\" left join \"Shifts\" on \"ShfID\" = \"ShtmMaster\" order by \"ShtmMaster\", "
        "\"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\"");
    ForEachRowOf(*command, [this](const TkvcSQLCommand& vRow) {
        const TShfItemsRec row = TShfItemsRec::Create(vRow);
        const TShiftsRec shift = TShiftsRec::Create(vRow);
        TsalShiftItem item;
        item.Master = row.Master;
        item.Number = row.Number;
        item.Kind = row.Kind;
        // Just the time of day is kept, as BuildEmpTimes adds it to the date of a shift day.
        item.FromTime = TDateTime(TimeOfDay(row.FromTime));
        item.ToTime = TDateTime(TimeOfDay(row.ToTime));
        item.Annex = row.Annex;
        item.UsePeriod = shift.UsePeriod;
        // Day -1 stands for the whole week and is spread over seven entries marked IsManual. If a
        // row for day 5 follows, the copy for day 5 goes and the other six stay.
        if (row.Day == -1) {
            item.IsManual = true;
            for (Integer day = 1; day <= 7; ++day) {
                item.Day = day;
                FItems.push_back(item);
            }
            return;
        }
        // Removes the spread copy for this day. At a second row for the same day no manual copy is
        // left to remove, so both rows stay, as for a morning and an afternoon period.
        DeleteManual(row.Master, row.Kind, row.Day);
        item.Day = row.Day;
        FItems.push_back(item);
    });
}

// The IsManual test spares entries that came from a row of their own day.
void TsalShiftItems::DeleteManual(Integer vMaster, Integer vKind, Integer vDay) {
    std::erase_if(FItems, [&](const TsalShiftItem& item) {
        return item.IsManual && item.Master == vMaster && item.Kind == vKind && item.Day == vDay;
    });
}

// Takes an entry of whichever kind comes first in FItems, which follows the order of the query in
// Reload. Null means that the shift has nothing on that day.
const TsalShiftItem* TsalShiftItems::Find(Integer vMaster, Integer vDay) const {
    for (const TsalShiftItem& item : FItems)
        if (item.Master == vMaster && item.Day == vDay) return &item;
    return nullptr;
}

// A negative vTime skips the time test and takes the first entry of the kind on that day. A time
// of 1 or more, as for a piece that ends after midnight, is fine too, since InTime cuts off the
// whole days.
const TsalShiftItem* TsalShiftItems::Find(Integer vKind, Integer vMaster, Integer vDay, double vTime) const {
    for (const TsalShiftItem& item : FItems)
        if (item.Kind == vKind && item.Master == vMaster && item.Day == vDay &&
            (vTime < 0 || item.InTime(TDateTime(vTime))))
            return &item;
    return nullptr;
}

// A day is a holiday of the shift when it has no working entry; one with just overtime or band
// entries still counts as a holiday.
bool TsalShiftItems::IsHoliday(Integer vMaster, Integer vDay) const {
    return Find(skWorking, vMaster, vDay, -1) == nullptr;
}

bool TsalShiftItems::IsHolidayOn(Integer vMaster, TDateTime vDate) const {
    return IsHoliday(vMaster, rtl::DayOfTheWeek(vDate));
}

// Day 0 adds up the whole week, which is free for that use because Reload numbers spread days from
// 1 to 7. Only working entries count, so overtime and bands add nothing.
double TsalShiftItems::ShiftHours(Integer vShift, Integer vDay) const {
    double hours = 0;
    for (const TsalShiftItem& item : FItems)
        if (item.Master == vShift && item.Kind == skWorking && (vDay == 0 || item.Day == vDay)) hours += item.Hours();
    return hours;
}

double TsalShiftItems::ShiftHoursOn(Integer vShift, TDateTime vDate) const {
    return ShiftHours(vShift, rtl::DayOfTheWeek(vDate));
}

// A negative index stands for the whole period, and one past its end gives 0. The weekday comes
// from the date of the index, so the same shift can give other hours on another day.
double TsalShiftItems::ShiftHours(const TEmpShiftDates& vDates, Int64 vIndex) const {
    if (vIndex >= 0) {
        if (vIndex >= vDates.GetCount()) return 0;
        const Integer index = static_cast<Integer>(vIndex);
        return ShiftHoursOn(vDates.Shifts[static_cast<size_t>(index)], vDates.IndexToDate(index));
    }
    double hours = 0;
    for (Integer i = 0; i < vDates.GetCount(); ++i)
        hours += ShiftHoursOn(vDates.Shifts[static_cast<size_t>(i)], vDates.IndexToDate(i));
    return hours;
}

// The flag comes from the joined shift row, so one entry is enough to tell. Shift 0 marks a day
// without a shift and is ruled out first; a shift without entries gives false.
bool TsalShiftItems::CheckUsePeriodShift(Integer vShift) const {
    if (vShift == 0) return false;
    return std::any_of(FItems.begin(), FItems.end(),
                       [vShift](const TsalShiftItem& item) { return item.Master == vShift && item.UsePeriod; });
}

// One day with such a shift is enough. DoProcess then still tests the shift of each day by itself,
// since a period can mix both sorts.
bool TsalShiftItems::CheckUsePeriodShift(const TEmpShiftDates& vDates) const {
    return std::any_of(vDates.Shifts.begin(), vDates.Shifts.end(),
                       [this](Integer shift) { return CheckUsePeriodShift(shift); });
}

// The query adds up the shift ids of the days into a single row, so a sum other than 0 means that
// at least one day has a shift.
bool TsalShiftItems::EmpHasShift(Integer vEmployee, Integer /*vShift*/, TDateTime vFromDate, TDateTime vToDate) const {
    const std::string sql = ShiftDaysSQL("sum(\"EshtmShift\")", vEmployee, vFromDate, vToDate);
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(sql);
    return command->Execute(true) && !command->Done() && kvFields::ReadAsInt64(command->Fields()->Items(0)) != 0;
}

// --- shifts by day ----------------------------------------------------------------------------

bool TEmpShiftDates::Init(TkvcSQLTransaction& vTransaction, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate) {
    // Looks up the employee's last contract and goes on with it. Without one, the contract is 0
    // and the shifts are still read, since they hang on the employee.
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"EmpcID\" from \"viewLastContracts\" where \"EmpcEmployee\" = " + std::to_string(vEmployee));
    const Int64 contract =
        command->Execute(true) && !command->Done() ? kvFields::ReadAsInt64(command->Fields()->Items(0)) : 0;
    return Init(vTransaction, contract, vEmployee, vFromDate, vToDate);
}

bool TEmpShiftDates::Init(TkvcSQLTransaction& vTransaction, Int64 vContract, Integer vEmployee, TDateTime vFromDate,
                          TDateTime vToDate) {
    Contract = vContract;
    Employee = vEmployee;
    FromDate = rtl::DateOf(vFromDate);
    ToDate = rtl::DateOf(vToDate);
    // The dates must be set before this line, since GetCount works from them, and Shifts must have
    // its size before the rows arrive, since SetShift drops what doesn't fit. A period that ends
    // before it starts gives no days and the result false.
    Shifts.assign(static_cast<size_t>(std::max<Integer>(GetCount(), 0)), 0);
    const std::string sql = ShiftDaysSQL("\"GDate\", \"EshtmShift\"", vEmployee, FromDate, ToDate);
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    ForEachRowOf(*command, [&](const TkvcSQLCommand& vRow) {
        const Integer shift = kvFields::ReadAsInteger(vRow.Fields()->Items(1));
        SetShift(kvFields::ReadAsDateTime(vRow.Fields()->Items(0)), shift);
    });
    // True if at least one day has a shift; the dates and the zeroed days are set either way.
    return std::any_of(Shifts.begin(), Shifts.end(), [](Integer shift) { return shift != 0; });
}

// Does the work of the query above from spans that LoadSpans has read, without going to the
// database. The spans must have been loaded for a period that covers this one, or days outside it
// can be left at 0.
bool TEmpShiftDates::Init(const TEmpShiftSpans& vSpans, Int64 vContract, Integer vEmployee, TDateTime vFromDate,
                          TDateTime vToDate) {
    Contract = vContract;
    Employee = vEmployee;
    FromDate = rtl::DateOf(vFromDate);
    ToDate = rtl::DateOf(vToDate);
    Shifts.assign(static_cast<size_t>(std::max<Integer>(GetCount(), 0)), 0);
    const auto found = vSpans.find(vEmployee);
    if (found == vSpans.end()) return false;
    for (size_t day = 0; day < Shifts.size(); ++day) {
        const double date = FromDate.Value + static_cast<double>(day);
        // The end date is not part of the span. The loop doesn't stop at the first hit, so where
        // spans overlap, the last one in the list sets the day.
        for (const TEmpShiftSpan& span : found->second)
            if (date >= span.Date.Value && date < span.ToDate.Value) Shifts[day] = span.Shift;
    }
    return std::any_of(Shifts.begin(), Shifts.end(), [](Integer shift) { return shift != 0; });
}

TEmpShiftSpans TEmpShiftDates::LoadSpans(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vEmployees,
                                         TDateTime vFromDate, TDateTime vToDate) {
    TEmpShiftSpans spans;
    if (vEmployees.empty()) return spans;
    // The end of a span is exclusive, hence the strict test against FromDate: a span that ends on
    // the first day covers none of the period. One that starts on the last day covers that day and
    // is taken.
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"EshtmEmployee\", \"EshtmShift\", \"EshtmDate\", \"EshtmToDate\" from \"viewEmpShiftDates\" where "
        "\"EshtmEmployee\" = any(cast(?Employees as integer[])) and \"EshtmDate\" <= ?ToDate and \"EshtmToDate\" > "
        "?FromDate");
    kvFields::WriteAsString(command->Param("Employees"), EmployeesArray(vEmployees));
    kvFields::WriteAsDateTime(command->Param("FromDate"), rtl::DateOf(vFromDate));
    kvFields::WriteAsDateTime(command->Param("ToDate"), rtl::DateOf(vToDate));
    ForEachRowOf(*command, [&](const TkvcSQLCommand& vRow) {
        TEmpShiftSpan& span = spans[kvFields::ReadAsInteger(vRow.Fields()->Items(0))].emplace_back();
        span.Shift = kvFields::ReadAsInteger(vRow.Fields()->Items(1));
        // Cut to whole dates, because Init compares them with dates at midnight.
        span.Date = rtl::DateOf(kvFields::ReadAsDateTime(vRow.Fields()->Items(2)));
        span.ToDate = rtl::DateOf(kvFields::ReadAsDateTime(vRow.Fields()->Items(3)));
    });
    return spans;
}

// Both ends count, so the 1st to the 31st is 31 and a single day is 1. It is 0 or less if ToDate
// lies before FromDate, so callers that size something by it must clamp it.
Integer TEmpShiftDates::GetCount() const {
    return static_cast<Integer>(std::lround(rtl::DateOf(ToDate).Value - rtl::DateOf(FromDate).Value)) + 1;
}

// The time of day plays no part: 17:30 on the third day gives index 2. A date outside the period
// gives -1, which GetShift and SetShift both test for.
Integer TEmpShiftDates::DateToIndex(TDateTime vDate) const {
    const double day = rtl::DateOf(vDate).Value;
    if (day < rtl::DateOf(FromDate).Value || day > rtl::DateOf(ToDate).Value) return -1;
    return static_cast<Integer>(std::lround(day - rtl::DateOf(FromDate).Value));
}

Integer TEmpShiftDates::GetShift(TDateTime vDate) const {
    const Integer index = DateToIndex(vDate);
    // The size is tested as well as the index, since the dates alone don't ensure that Shifts has
    // been filled. Both misses give 0, the value of a day without a shift.
    return index < 0 || static_cast<size_t>(index) >= Shifts.size() ? 0 : Shifts[static_cast<size_t>(index)];
}

void TEmpShiftDates::SetShift(TDateTime vDate, Integer vShift) {
    const Integer index = DateToIndex(vDate);
    // A date outside the period is passed over silently.
    if (index >= 0 && static_cast<size_t>(index) < Shifts.size()) Shifts[static_cast<size_t>(index)] = vShift;
}

// --- the facts of many employees -------------------------------------------------------------

struct TEmpAttendFacts::TContracts {
    // Contracts noted by InitDates and LastContract before the first read, so that ReadContracts
    // can fetch them together. Duplicates may pile up here and are removed there.
    std::vector<Int64> Wanted;
    // Set by the first read. From then on nothing is gathered, and a contract not yet known is
    // read by itself.
    bool WantedRead = false;
    // Filled together with Descriptors by ReadContracts, for the same contracts. Being maps, they
    // keep references handed out earlier valid when more contracts are added.
    std::map<Int64, TEmpInfo> Infos;
    std::map<Int64, TKeyArray> Descriptors;
};

// Reads the shifts, times and furloughs of the employees at once, with a query for each sort.
// Later calls work from these rows, so they must ask for periods and employees within the ones
// given here. Contracts wait until something needs them.
TEmpAttendFacts::TEmpAttendFacts(TkvcSQLTransaction& vTransaction, std::vector<Integer> vEmployees, TDateTime vFromDate,
                                 TDateTime vToDate)
    : FTransaction(vTransaction), FEmployees(std::move(vEmployees)), FFromDate(rtl::DateOf(vFromDate)),
      FToDate(rtl::DateOf(vToDate)), FContracts(std::make_unique<TContracts>()) {
    // std::unique removes just neighbours, so the ids must be sorted first.
    std::sort(FEmployees.begin(), FEmployees.end());
    FEmployees.erase(std::unique(FEmployees.begin(), FEmployees.end()), FEmployees.end());
    FSpans = TEmpShiftDates::LoadSpans(FTransaction, FEmployees, FFromDate, FToDate);
    FTimes = ReadTimeRows(FTransaction, FEmployees, FFromDate, FToDate);
    FFurloughs = ReadFurloughRows(FTransaction, FEmployees, FFromDate, FToDate);
}

// Defined here because unique_ptr needs the complete TContracts to delete it.
TEmpAttendFacts::~TEmpAttendFacts() = default;

// The first call reads the last contracts of the whole list, and later ones are answered from the
// map. An employee who has none, or who isn't in the list, gives 0.
Int64 TEmpAttendFacts::LastContract(Integer vEmployee) {
    if (!FLastContractsRead) {
        FLastContractsRead = true;
        if (!FEmployees.empty()) {
            std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(
                "select \"EmpcEmployee\", \"EmpcID\" from \"viewLastContracts\" where \"EmpcEmployee\" = "
                "any(cast(?Employees as integer[]))");
            kvFields::WriteAsString(command->Param("Employees"), EmployeesArray(FEmployees));
            ForEachRowOf(*command, [&](const TkvcSQLCommand& vRow) {
                // The first row of an employee, as a look-up of his alone takes.
                (void)FLastContracts.emplace(kvFields::ReadAsInteger(vRow.Fields()->Items(0)),
                                             kvFields::ReadAsInt64(vRow.Fields()->Items(1)));
            });
        }
        std::vector<Int64> contracts;
        for (const auto& [employee, contract] : FLastContracts)
            contracts.push_back(contract);
        // Notes them for the first ReadContracts, so that a run over many employees can fetch
        // their contracts together.
        AddContracts(contracts);
    }
    const auto found = FLastContracts.find(vEmployee);
    return found == FLastContracts.end() ? 0 : found->second;
}

// Fills vDates from the loaded spans and notes the contract for the first read. For one batched
// read, call this for the employees before asking for contract facts; a contract that comes later
// still works but costs a read of its own.
bool TEmpAttendFacts::InitDates(TEmpShiftDates& vDates, Int64 vContract, Integer vEmployee, TDateTime vFromDate,
                                TDateTime vToDate) {
    if (!FContracts->WantedRead) FContracts->Wanted.push_back(vContract);
    return vDates.Init(FSpans, vContract, vEmployee, vFromDate, vToDate);
}

bool TEmpAttendFacts::InitDates(TEmpShiftDates& vDates, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate) {
    return InitDates(vDates, LastContract(vEmployee), vEmployee, vFromDate, vToDate);
}

const std::vector<TEmpTimeRow>& TEmpAttendFacts::Times(Integer vEmployee) const {
    // An empty list that outlives the call, so that a reference can be returned for an employee
    // without rows and the const map stays unchanged.
    static const std::vector<TEmpTimeRow> none;
    const auto found = FTimes.find(vEmployee);
    return found == FTimes.end() ? none : found->second;
}

const std::vector<TEmpFurloughRow>& TEmpAttendFacts::Furloughs(Integer vEmployee) const {
    static const std::vector<TEmpFurloughRow> none;
    const auto found = FFurloughs.find(vEmployee);
    return found == FFurloughs.end() ? none : found->second;
}

void TEmpAttendFacts::AddContracts(const std::vector<Int64>& vContracts) {
    if (!FContracts->WantedRead)
        FContracts->Wanted.insert(FContracts->Wanted.end(), vContracts.begin(), vContracts.end());
}

// Fetches vContract and, on the first call, whatever has been noted so far. With 7, 0 and 7 noted
// and 9 asked for, the agent gets 0, 7 and 9 in a single request. The agent is checked before
// anything changes, so the noted contracts are still there after that exception.
void TEmpAttendFacts::ReadContracts(Int64 vContract) {
    TsalAgent* agent = salClasses::salAgent();
    if (agent == nullptr)
        throw Exception("Cannot read the facts of contract " + std::to_string(vContract) +
                        ": no salaries agent is open");
    std::vector<Int64> wanted;
    if (!FContracts->WantedRead) {
        FContracts->WantedRead = true;
        wanted.swap(FContracts->Wanted);
    }
    // The contract asked for may never have been noted, so it is added here; if it has been, the
    // lines below remove the double.
    wanted.push_back(vContract);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Known contracts are skipped, so that facts to which a reference was given out are not
    // overwritten.
    std::erase_if(wanted, [this](Int64 contract) { return FContracts->Infos.contains(contract); });
    std::map<Int64, TEmpInfo> infos = agent->LookupEmpcInfos(wanted);
    std::map<Int64, TKeyArray> descriptors = agent->EnumEmpcDescriptorsOf(wanted);
    for (Int64 contract : wanted) {
        // A contract of 0 or one that is gone has the facts of none, as a
        // look-up of it alone gives.
        const auto info = infos.find(contract);
        // An entry is made even for a contract without facts. The at() calls in ContractInfo and
        // ContractDescriptors rely on it, and it spares asking for the same contract again.
        FContracts->Infos[contract] = contract == 0 || info == infos.end() ? TEmpInfo() : std::move(info->second);
        FContracts->Descriptors[contract] = std::move(descriptors[contract]);
    }
}

// A miss starts ReadContracts, which can bring in many contracts at once. The reference stays
// valid as long as this object lives.
const TEmpInfo& TEmpAttendFacts::ContractInfo(Int64 vContract) {
    if (!FContracts->Infos.contains(vContract)) ReadContracts(vContract);
    return FContracts->Infos.at(vContract);
}

const TKeyArray& TEmpAttendFacts::ContractDescriptors(Int64 vContract) {
    if (!FContracts->Descriptors.contains(vContract)) ReadContracts(vContract);
    return FContracts->Descriptors.at(vContract);
}

// --- pieces of time ---------------------------------------------------------------------------

double TEmpTimesItem::FromTime() const {
    return TimeOfDay(FromDate);
}

// A piece that runs over midnight gets an end above 1, so that the end stays after the start:
// 22:00 to 06:00 gives 1.25. Whole days in between are lost, so from 08:00 to 10:00 on the next
// day looks the same as 08:00 to 10:00.
double TEmpTimesItem::ToTime() const {
    const double to = TimeOfDay(ToDate);
    return FromTime() > to ? to + 1 : to;
}

// Being away counts only during a shift, and a furlough takes precedence. A raw piece from Build
// has etkAbsence without etkShift and is therefore no absence here until BuildEmpTimes has laid
// the shifts over it.
bool TEmpTimesItem::IsAbsence() const {
    return !IsFurlough() && Kinds.Contains(etkShift) && Kinds.Contains(etkAbsence);
}

// The match is exact: with a shift or a furlough on top, the same hours are no overtime.
bool TEmpTimesItem::IsOverTime() const {
    return Kinds == TEmpTimesKinds{etkPresence, etkOverTime};
}

void TEmpTimesList::AddPiece(Integer vEmployee, TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind) {
    // Drops what has no length or runs backwards, as the gap between two overlapping entries does,
    // and pieces for which MinutesBetween gives 1 or less.
    if (vTo.Value <= vFrom.Value || rtl::MinutesBetween(vTo, vFrom) <= 1) return;
    RegisterItem(vEmployee, vFrom, vTo, vKind);
}

void TEmpTimesList::Load(TkvcSQLTransaction& vTransaction, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate) {
    // Copied, since the map is a temporary that is gone after this statement. The index operator
    // gives an empty list for an employee without rows.
    const std::vector<TEmpTimeRow> rows = ReadTimeRows(vTransaction, {vEmployee}, vFromDate, vToDate)[vEmployee];
    Build(rows, vEmployee, vFromDate, vToDate);
}

void TEmpTimesList::Load(const TEmpAttendFacts& vFacts, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate) {
    Build(vFacts.Times(vEmployee), vEmployee, vFromDate, vToDate);
}

// Turns the entries into presence and fills the gaps between them with absence. An entry from
// 08:00 to 16:00 on a single day gives absence from 00:00 to 08:00, presence to 16:00 and absence
// to the end of the day. With no entries, the whole period is one absence. The rows must be in
// order of their start, as ReadTimeRows delivers them.
void TEmpTimesList::Build(const std::vector<TEmpTimeRow>& vRows, Integer vEmployee, TDateTime vFromDate,
                          TDateTime vToDate) {
    FItems.clear();
    const TDateTime start = rtl::DateOf(vFromDate);
    const TDateTime end = rtl::EndOfTheDay(vToDate);
    // Where the next gap begins: at the end of the last piece kept, or at the start of the period
    // if there is none yet.
    const auto lastEnd = [&] { return FItems.empty() ? vFromDate : FItems.back().ToDate; };
    for (const TEmpTimeRow& row : vRows) {
        // Rows from TEmpAttendFacts can cover a longer period than the one asked for.
        if (row.InDate.Value < start.Value || row.InDate.Value > end.Value) continue;
        AddPiece(vEmployee, lastEnd(), row.InDate, etkAbsence);
        AddPiece(vEmployee, row.InDate, row.OutDate, etkPresence);
    }
    // The rest of the period after the last entry. If that entry runs past the end, the gap is
    // negative and AddPiece drops it.
    AddPiece(vEmployee, lastEnd(), end, etkAbsence);
}

void TEmpTimesList::RegisterItem(Integer vEmployee, TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind) {
    RegisterItem(vEmployee, vFrom, vTo, TEmpTimesKinds{vKind}, 0, 0);
}

// Appends without testing the length or the order; AddPiece and BuildEmpTimes do that before they
// call it.
void TEmpTimesList::RegisterItem(Integer vEmployee, TDateTime vFrom, TDateTime vTo, TEmpTimesKinds vKinds,
                                 Integer vShift, Integer vAnnex) {
    TEmpTimesItem& item = FItems.emplace_back();
    item.Employee = vEmployee;
    item.FromDate = vFrom;
    item.ToDate = vTo;
    item.Kinds = vKinds;
    item.Shift = vShift;
    item.Annex = vAnnex;
}

namespace {

template <typename TPred> double SumHours(const std::vector<TEmpTimesItem>& vItems, TPred vPred) {
    double hours = 0;
    for (const TEmpTimesItem& item : vItems)
        if (vPred(item)) hours += item.Hours();
    return hours;
}

} // namespace

double TEmpTimesList::HoursPresence() const {
    return SumHours(FItems, [](const TEmpTimesItem& item) { return item.IsPresence(); });
}

// Date 0 stands for the whole list. A piece counts in full on the day it starts, so a night from
// 22:00 to 06:00 puts its 8 hours on the first day.
double TEmpTimesList::HoursPresence(TDateTime vDate) const {
    if (vDate.Value == 0) return HoursPresence();
    return SumHours(FItems, [vDate](const TEmpTimesItem& item) {
        return item.IsPresence() && rtl::SameDate(item.FromDate, vDate);
    });
}

// This gives 0 on a list straight from Load, whose pieces carry no shift; it is meant for the
// pieces of BuildEmpTimes. The same goes for HoursOverTime.
double TEmpTimesList::HoursAbsence() const {
    return SumHours(FItems, [](const TEmpTimesItem& item) { return item.IsAbsence(); });
}

double TEmpTimesList::HoursFurlough() const {
    return SumHours(FItems, [](const TEmpTimesItem& item) { return item.IsFurlough(); });
}

double TEmpTimesList::HoursOverTime() const {
    return SumHours(FItems, [](const TEmpTimesItem& item) { return item.IsOverTime(); });
}

// Relies on the pieces being in order of time. Without presence the result is a zero date, as in
// LastDate.
TDateTime TEmpTimesList::FirstDate() const {
    for (const TEmpTimesItem& item : FItems)
        if (item.IsPresence()) return item.FromDate;
    return TDateTime();
}

TDateTime TEmpTimesList::LastDate() const {
    for (auto item = FItems.rbegin(); item != FItems.rend(); ++item)
        if (item->IsPresence()) return item->ToDate;
    return TDateTime();
}

std::string TEmpTimesList::Times() const {
    std::string times;
    for (const TEmpTimesItem& item : FItems) {
        if (!item.IsPresence()) continue;
        if (!times.empty()) times += ' ';
        // Two stretches come out as "[08:00 - 12:00] [13:00 - 17:00]". In these formats nn is the
        // minutes, as mm would be the month.
        times +=
            "[" + rtl::FormatDateTime("hh:nn", item.FromDate) + " - " + rtl::FormatDateTime("hh:nn", item.ToDate) + "]";
    }
    return times;
}

namespace {

// Both tests are strict, so a piece that ends at 08:00 doesn't overlap a range that starts at
// 08:00, and no piece of zero length comes of it.
bool PieceOverlaps(const TEmpTimesItem& vPiece, TDateTime vFrom, TDateTime vTo) {
    return vPiece.FromDate.Value < vTo.Value && vPiece.ToDate.Value > vFrom.Value;
}

TDateTime Later(TDateTime vA, TDateTime vB) {
    return vA.Value >= vB.Value ? vA : vB;
}

TDateTime Earlier(TDateTime vA, TDateTime vB) {
    return vA.Value <= vB.Value ? vA : vB;
}

} // namespace

// Takes the pieces that are absence and nothing else and cuts them to the range: absence from
// 00:00 to 08:30 against 08:00 to 16:00 leaves 08:00 to 08:30.
TEmpTimesList TEmpTimesList::ExtractAbsence(TDateTime vFrom, TDateTime vTo) const {
    TEmpTimesList absence;
    for (const TEmpTimesItem& piece : FItems)
        if (piece.Kinds == TEmpTimesKinds{etkAbsence} && PieceOverlaps(piece, vFrom, vTo))
            absence.RegisterItem(piece.Employee, Later(piece.FromDate, vFrom), Earlier(piece.ToDate, vTo),
                                 TEmpTimesKinds{etkAbsence}, piece.Shift, piece.Annex);
    return absence;
}

// Appends to vList what the pieces of vKind share with the range; what is already in the list
// stays, so results of several ranges can be gathered.
void TEmpTimesList::IntersectDate(TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind, TEmpTimesList& vList) const {
    for (const TEmpTimesItem& piece : FItems) {
        if (piece.Kinds != TEmpTimesKinds{vKind} || !PieceOverlaps(piece, vFrom, vTo)) continue;
        const TDateTime from = Later(piece.FromDate, vFrom);
        TEmpTimesKind kind = vKind;
        // An absence that reaches the start of the range is etkInAbsence, another one
        // etkOutAbsence. For 08:00 to 16:00, absence until 08:30 is the first and absence from
        // 15:00 the second; one that covers the whole range is the first too. The exact comparison
        // works because Later returns vFrom itself.
        if (vKind == etkAbsence) kind = from.Value == vFrom.Value ? etkInAbsence : etkOutAbsence;
        vList.RegisterItem(piece.Employee, from, Earlier(piece.ToDate, vTo), TEmpTimesKinds{kind}, piece.Shift,
                           piece.Annex);
    }
}

// Keeps the parts of the piece before and after the range as overtime. Presence from 07:00 to
// 18:00 against 08:00 to 16:00 gives 07:00 to 08:00 and 16:00 to 18:00; a piece within the range
// gives nothing.
void TEmpTimesList::AddOutside(const TEmpTimesItem& vPiece, TDateTime vFrom, TDateTime vTo) {
    if (vPiece.FromDate.Value < vFrom.Value)
        RegisterItem(vPiece.Employee, vPiece.FromDate, vFrom, TEmpTimesKinds{etkOverTime}, vPiece.Shift, vPiece.Annex);
    if (vPiece.ToDate.Value > vTo.Value)
        RegisterItem(vPiece.Employee, vTo, vPiece.ToDate, TEmpTimesKinds{etkOverTime}, vPiece.Shift, vPiece.Annex);
}

void TEmpTimesList::ExtractOverTime(TDateTime vFrom, TDateTime vTo, TEmpTimesList& vList) const {
    if (!vList.FItems.empty() && PieceOverlaps(vList.FItems.back(), vFrom, vTo)) {
        // A copy, since pop_back destroys the element and AddOutside appends to the same list.
        const TEmpTimesItem last = vList.FItems.back();
        vList.FItems.pop_back();
        vList.AddOutside(last, vFrom, vTo);
    }
    for (const TEmpTimesItem& piece : FItems)
        if (piece.Kinds == TEmpTimesKinds{etkPresence} && PieceOverlaps(piece, vFrom, vTo))
            vList.AddOutside(piece, vFrom, vTo);
}

// --- furloughs --------------------------------------------------------------------------------

Integer TEmpFurloughItem::Days() const {
    // The first and last day both count: the 3rd to the 5th is a difference of 2 and gives 3 days,
    // and a furlough within one day gives 1.
    return static_cast<Integer>(rtl::DaysBetween(ToDate, FromDate)) + 1;
}

void TEmpFurloughList::Load(TkvcSQLTransaction& vTransaction, const TMunList* vKinds, Integer vEmployee,
                            TDateTime vFromDate, TDateTime vToDate) {
    const std::vector<TEmpFurloughRow> rows =
        ReadFurloughRows(vTransaction, {vEmployee}, vFromDate, vToDate)[vEmployee];
    Build(rows, vKinds, vEmployee, vFromDate, vToDate);
}

void TEmpFurloughList::Load(const TEmpAttendFacts& vFacts, const TMunList* vKinds, Integer vEmployee,
                            TDateTime vFromDate, TDateTime vToDate) {
    Build(vFacts.Furloughs(vEmployee), vKinds, vEmployee, vFromDate, vToDate);
}

// Keeps the furloughs that touch the period and cuts them to it. One from 28 January to 3
// February, asked for February, becomes the 1st to the 3rd and counts 3 days, so the rest isn't
// counted twice across two months.
void TEmpFurloughList::Build(const std::vector<TEmpFurloughRow>& vRows, const TMunList* vKinds, Integer vEmployee,
                             TDateTime vFromDate, TDateTime vToDate) {
    FItems.clear();
    const TDateTime start = rtl::DateOf(vFromDate);
    const TDateTime end = rtl::EndOfTheDay(vToDate);
    for (const TEmpFurloughRow& row : vRows) {
        if (row.ToDate.Value < start.Value || row.FromDate.Value > end.Value) continue;
        TEmpFurloughItem& item = FItems.emplace_back();
        item.Employee = vEmployee;
        item.Annex = row.Annex;
        item.FromDate = TDateTime(std::max(row.FromDate.Value, start.Value));
        item.ToDate = TDateTime(std::min(row.ToDate.Value, end.Value));
        const TCustomMunimentItem* kind = vKinds == nullptr ? nullptr : vKinds->Find(row.Muniment);
        // The class of the muniment decides whether the furlough goes by hours or by days. A
        // dynamic_cast of null gives null, so without a list of kinds or a match, Kind keeps the
        // value the item was created with.
        if (dynamic_cast<const TsalEmpHourFurloughsMuniment*>(kind) != nullptr)
            item.Kind = efkHour;
        else if (dynamic_cast<const TsalEmpDayFurloughsMuniment*>(kind) != nullptr)
            item.Kind = efkDay;
    }
}

// Furloughs by the hour are left to Hours(), so no furlough is counted in both.
Integer TEmpFurloughList::Days() const {
    Integer days = 0;
    for (const TEmpFurloughItem& item : FItems)
        if (item.Kind == efkDay) days += item.Days();
    return days;
}

double TEmpFurloughList::Hours() const {
    double hours = 0;
    for (const TEmpFurloughItem& item : FItems)
        if (item.Kind == efkHour) hours += item.Hours();
    return hours;
}

// --- chopping ---------------------------------------------------------------------------------

TEmpTimeChopItems::TEmpTimeChopItems(TkvcSQLTransaction& vTransaction, const TMunList* vKinds,
                                     const TEmpShiftDates& vDates, const TsalShiftItems& vShifts, Int64 vIndex)
    : FDates(vDates), FShifts(vShifts), FUsePeriodShift(vShifts.CheckUsePeriodShift(vDates)) {
    TDateTime from = FDates.FromDate;
    TDateTime to = FDates.ToDate;
    // A day index narrows the loading to that day. The same date serves as start and end, because
    // both Build methods extend the end to the end of its day.
    if (vIndex >= 0) {
        from = FDates.IndexToDate(static_cast<Integer>(vIndex));
        to = from;
    }
    FEmpTimesList.Load(vTransaction, FDates.Employee, from, to);
    FEmpFurloughList.Load(vTransaction, vKinds, FDates.Employee, from, to);
}

// Differs from the constructor above in taking the times and furloughs from rows already loaded,
// so no query is run here.
TEmpTimeChopItems::TEmpTimeChopItems(const TEmpAttendFacts& vFacts, const TMunList* vKinds,
                                     const TEmpShiftDates& vDates, const TsalShiftItems& vShifts, Int64 vIndex)
    : FDates(vDates), FShifts(vShifts), FUsePeriodShift(vShifts.CheckUsePeriodShift(vDates)) {
    TDateTime from = FDates.FromDate;
    TDateTime to = FDates.ToDate;
    if (vIndex >= 0) {
        from = FDates.IndexToDate(static_cast<Integer>(vIndex));
        to = from;
    }
    FEmpTimesList.Load(vFacts, FDates.Employee, from, to);
    FEmpFurloughList.Load(vFacts, vKinds, FDates.Employee, from, to);
}

void TEmpTimeChopItems::RegisterItem(TDateTime vTime, TEmpTimesKind vKind, TEmpTimeChopAction vAction, Integer vShift,
                                     Integer vAnnex) {
    TEmpTimeChopItem point;
    point.Employee = FDates.Employee;
    // A point outside the period moves to its edge: a night shift on the last day, from 22:00 to
    // 06:00, ends at the end of that day. FromDate must not lie after ToDate, as std::clamp
    // requires.
    point.Date = TDateTime(std::clamp(vTime.Value, FDates.FromDate.Value, rtl::EndOfTheDay(FDates.ToDate).Value));
    point.Kind = vKind;
    point.Action = vAction;
    point.Shift = vShift;
    point.Annex = vAnnex;
    // Keeps FItems sorted by time, with a new point after those of the same time. Points at one
    // moment therefore act in the order they were registered: if one range ends at 12:00 and a
    // later registered one of the same kind starts there, the kind is taken out and put back in.
    // Searching with the uncut time still finds the right end of the list.
    const auto later = std::find_if(FItems.begin(), FItems.end(),
                                    [vTime](const TEmpTimeChopItem& item) { return item.Date.Value > vTime.Value; });
    FItems.insert(later, point);
}

// A range is two points, one that switches the kind on and one that switches it off.
void TEmpTimeChopItems::RegisterRange(TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind, Integer vShift,
                                      Integer vAnnex) {
    RegisterItem(vFrom, vKind, etcaInclude, vShift, vAnnex);
    RegisterItem(vTo, vKind, etcaExclude, vShift, vAnnex);
}

// Lays the recorded times, the shifts and the furloughs over each other and cuts the period
// wherever one starts or ends. With shift 08:00 to 16:00, overtime allowed to 20:00 and presence
// 08:30 to 17:00, 08:00 to 08:30 has shift and absence, 08:30 to 16:00 presence and shift, and
// 16:00 to 17:00 presence and overtime. That is half an hour missed and one hour over.
TEmpTimesList TEmpTimeChopItems::BuildEmpTimes() {
    FItems.clear();
    for (Integer i = 0; i < FEmpTimesList.Count(); ++i) {
        const TEmpTimesItem& piece = FEmpTimesList.Items(i);
        for (TEmpTimesKind kind : {etkPresence, etkAbsence})
            if (piece.Kinds == TEmpTimesKinds{kind}) RegisterRange(piece.FromDate, piece.ToDate, kind, 0, 0);
    }
    // This runs over the whole period even if the times were loaded for one day. Pieces with just
    // a shift in them do no harm, as they count as neither absence nor overtime, and a night shift
    // begun the day before is seen.
    for (Integer day = 0; day < FDates.GetCount(); ++day) {
        const Integer shift = FDates.Shifts[static_cast<size_t>(day)];
        if (shift == 0) continue;
        const TDateTime date = FDates.IndexToDate(day);
        const Integer weekDay = rtl::DayOfTheWeek(date);
        for (Integer i = 0; i < FShifts.Count(); ++i) {
            const TsalShiftItem& entry = FShifts.Items(i);
            // Shifts that ask a number of hours are left out here, because DoProcess settles them
            // by the day's total; they would otherwise be counted twice.
            if (entry.Master != shift || entry.Day != weekDay || entry.UsePeriod) continue;
            // The late and early bands are no stretches of work. DoProcess uses them to choose an
            // annex.
            if (entry.Kind != skWorking && entry.Kind != skOverTime) continue;
            const double start = date.Value + entry.FromTime.Value;
            double end = date.Value + entry.ToTime.Value;
            // The entry ends on the next day, as with 22:00 to 06:00.
            if (start > end) end += 1;
            RegisterRange(TDateTime(start), TDateTime(end), entry.Kind == skWorking ? etkShift : etkOverTime, shift, 0);
        }
    }
    for (Integer i = 0; i < FEmpFurloughList.Count(); ++i) {
        const TEmpFurloughItem& furlough = FEmpFurloughList.Items(i);
        RegisterRange(furlough.FromDate, furlough.ToDate, etkFurlough, 0, furlough.Annex);
    }

    TEmpTimesList pieces;
    if (FItems.empty()) return pieces;
    // The first point only opens the first piece, so the loop starts at the second.
    TEmpTimesKinds kinds{FItems.front().Kind};
    Integer shift = FItems.front().Shift;
    Integer annex = FItems.front().Annex;
    for (size_t i = 1; i < FItems.size(); ++i) {
        const TEmpTimeChopItem& before = FItems[i - 1];
        const TEmpTimeChopItem& point = FItems[i];
        // Points of recorded times carry no shift or annex, so the last values other than 0 stay
        // in force. They are taken over before the piece is registered, so a piece that ends at a
        // point already gets that point's shift.
        if (point.Shift != 0) shift = point.Shift;
        if (point.Annex != 0) annex = point.Annex;
        // A stretch of a minute or less is left out, but its points still switch their kinds
        // below.
        if (rtl::MinutesBetween(point.Date, before.Date) > 1)
            pieces.RegisterItem(FDates.Employee, before.Date, point.Date, kinds, shift, annex);
        // Done after the piece is registered, because that piece has the kinds in force up to the
        // point, not from it on.
        if (point.Action == etcaInclude)
            kinds.Include(point.Kind);
        else
            kinds.Exclude(point.Kind);
    }
    return pieces;
}

// --- the evaluation ---------------------------------------------------------------------------

namespace {

// A variable of an annex formula by name and the number to put in it.
struct TAnnexValue {
    const char* Name;
    double Value;
};

} // namespace

TEmpTimesData TsalShiftItems::Process(const TEmpShiftDates& vDates, Int64 vIndex) {
    return DoProcess(vDates, vIndex, nullptr);
}

TEmpTimesData TsalShiftItems::Process(const TEmpShiftDates& vDates, Int64 vIndex, TEmpAttendFacts& vFacts) {
    return DoProcess(vDates, vIndex, &vFacts);
}

// First settles the shifts that go by a number of hours, then takes the totals from the pieces,
// and at last runs the annexes of furloughs, absences and overtime. Annexes add up in
// data.Annexes, while the totals count hours even where no annex applies. With vFacts null, the
// data comes from the database.
TEmpTimesData TsalShiftItems::DoProcess(const TEmpShiftDates& vDates, Int64 vIndex, TEmpAttendFacts* vFacts) {
    TEmpTimesData data;
    FAnxFormulas.Clear();
    if (!FAnnexKeysRead) {
        vqClasses::InitDataKeyArray(&FTransaction, "Annexes", "AnxID", FAnnexKeys);
        FAnnexKeysRead = true;
    }
    // A fresh copy for this run, so that the amounts added below don't end up in the cached keys.
    data.Annexes = FAnnexKeys;
    // The contract's facts and descriptors, read once for all its annexes.
    std::optional<TEmpInfo> contract;
    TKeyArray descriptors;
    // Makes the formula of an annex, for which an open agent is needed. The contract is assigned
    // after the descriptors, so once it is set both are there and later annexes of this run use
    // them again.
    const auto build = [&](Integer vAnnex) {
        TsalAgent* agent = salClasses::salAgent();
        if (agent == nullptr)
            throw Exception(rtl::Format("Cannot build the formula of annex %d: no salaries agent is open", {vAnnex}));
        if (FAnnexes == nullptr) FAnnexes = std::make_unique<TSalAnnexes>(FTransaction);
        if (!contract && vFacts != nullptr) {
            descriptors = vFacts->ContractDescriptors(vDates.Contract);
            contract = vFacts->ContractInfo(vDates.Contract);
        } else if (!contract) {
            descriptors = agent->EnumEmpcDescriptors(vDates.Contract);
            contract = agent->LookupEmpcInfo(vDates.Contract);
        }
        return agent->CreateAnnexFormula(*FAnnexes, vAnnex, *contract, descriptors, {});
    };
    const auto apply = [&](Integer vAnnex, std::initializer_list<TAnnexValue> vValues) {
        // Timetable entries and furloughs without an annex have nothing to calculate.
        if (vAnnex <= 0) return;
        TprmFormula& formula = FAnxFormulas.CreateFormula(vAnnex, vDates.Contract, [&] { return build(vAnnex); });
        for (const TAnnexValue& value : vValues)
            formula.Variables().GetVars(value.Name)->SetValue(Variant(value.Value));
        // The array is indexed by annex id: with 10 entries, annex 12 makes it grow to 13. This
        // comes before the reference below is taken, as a resize could move the entries.
        if (static_cast<size_t>(vAnnex) >= data.Annexes.size()) data.Annexes.resize(static_cast<size_t>(vAnnex) + 1);
        TDataKeyArrayRec& entry = data.Annexes[static_cast<size_t>(vAnnex)];
        entry.Hit = 1;
        // Adds rather than sets, so an annex that applies to several pieces or days gathers their
        // amounts. The variables must have their values by now, as this evaluates the formula.
        entry.IncValue(formula.AsCurrency());
    };

    TEmpTimeChopItems chop = vFacts != nullptr ? TEmpTimeChopItems(*vFacts, FKinds, vDates, *this, vIndex)
                                               : TEmpTimeChopItems(FTransaction, FKinds, vDates, *this, vIndex);
    // Shifts that ask a number of hours: the day's hours present against them.
    constexpr double kOneMinute = 0.0166667;
    if (chop.UsePeriodShift())
        for (Integer day = 0; day < vDates.GetCount(); ++day) {
            if (vIndex >= 0 && day != vIndex) continue;
            const Integer shift = vDates.Shifts[static_cast<size_t>(day)];
            if (!CheckUsePeriodShift(shift)) continue;
            const TDateTime date = vDates.IndexToDate(day);
            const Integer weekDay = rtl::DayOfTheWeek(date);
            const double required = ShiftHours(shift, weekDay);
            const double worked = chop.EmpDateWorkHours(date);
            // Both are in hours, so differences up to about a minute are let go. With 8 required,
            // 7.5 worked is half an hour of absence and 9.25 worked is 1.25 hours of overtime.
            if (std::fabs(worked - required) <= kOneMinute) continue;
            if (worked < required) {
                data.Absence += required - worked;
                // There is no moment to look for here, just a number of hours, so the first band
                // of the day is taken whatever its time.
                if (const TsalShiftItem* band = Find(skLateBand, shift, weekDay, -1))
                    apply(band->Annex, {{"HoursAbsence", required - worked}});
            } else {
                data.OverTime += worked - required;
                if (const TsalShiftItem* overtime = Find(skOverTime, shift, weekDay, -1))
                    apply(overtime->Annex, {{"HoursOverTime", worked - required}});
            }
        }

    const TEmpTimesList pieces = chop.BuildEmpTimes();
    data.Shift = ShiftHours(vDates, vIndex);
    // Added, since the loop above may already have put hours into Absence and OverTime.
    data.Presence += pieces.HoursPresence();
    data.Absence += pieces.HoursAbsence();
    data.OverTime += pieces.HoursOverTime();
    data.Furlough += pieces.HoursFurlough();
    data.DFurlough += chop.EmpFurloughList().Days();
    data.HFurlough += chop.EmpFurloughList().Hours();
    data.FirstDate = pieces.FirstDate();
    data.LastDate = pieces.LastDate();
    data.Times = pieces.Times();

    const TEmpFurloughList& furloughs = chop.EmpFurloughList();
    for (Integer i = 0; i < furloughs.Count(); ++i) {
        const TEmpFurloughItem& furlough = furloughs.Items(i);
        // A day of furlough counts as 24 hours, so 3 days give 72. The other branch goes the
        // opposite way, and 6 hours give a quarter of a day.
        if (furlough.Kind == efkDay)
            apply(furlough.Annex,
                  {{"DaysFurlough", double(furlough.Days())}, {"HoursFurlough", furlough.Days() * 24.0}});
        else
            apply(furlough.Annex, {{"DaysFurlough", furlough.Hours() / 24}, {"HoursFurlough", furlough.Hours()}});
    }

    for (Integer i = 0; i < pieces.Count(); ++i) {
        const TEmpTimesItem& piece = pieces.Items(i);
        const Integer weekDay = rtl::DayOfTheWeek(piece.FromDate);
        if (piece.IsAbsence()) {
            // The period is looked up by the start of the piece. Without one no annex applies,
            // though the hours are already in data.Absence.
            const TsalShiftItem* period = Find(skWorking, piece.Shift, weekDay, piece.FromTime());
            if (period == nullptr) continue;
            const TsalShiftItem* rule = nullptr;
            // The piece's times come from a date plus a time and so may differ slightly from the
            // timetable. For a period from 08:00 to 16:00, missing all of it takes the period's
            // own annex, 08:00 to 08:30 the late band around 08:30, and 15:00 to 16:00 the early
            // band around 15:00.
            if (SameTimeOfDay(piece.FromTime(), period->FromTime.Value) &&
                SameTimeOfDay(piece.ToTime(), period->ToTime.Value)) {
                rule = period; // the whole period missed
            } else if (SameTimeOfDay(piece.FromTime(), period->FromTime.Value)) {
                data.InAbsence += piece.Hours(); // a late arrival
                rule = Find(skLateBand, piece.Shift, weekDay, piece.ToTime());
            } else {
                data.OutAbsence += piece.Hours(); // an early leave
                // Also reached by an absence in the middle of the period, such as 11:00 to 12:00,
                // since just the start is compared.
                rule = Find(skEarlyBand, piece.Shift, weekDay, piece.FromTime());
            }
            // Without a matching band the hours stay in the totals but no formula is run.
            if (rule != nullptr) apply(rule->Annex, {{"HoursAbsence", piece.Hours()}});
        } else if (piece.IsOverTime()) {
            // The overtime entry must be in force when the piece starts, as a day can have several
            // with annexes of their own.
            if (const TsalShiftItem* overtime = Find(skOverTime, piece.Shift, weekDay, piece.FromTime()))
                apply(overtime->Annex, {{"HoursOverTime", piece.Hours()}});
        }
    }
    return data;
}
