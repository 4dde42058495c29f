#pragma once

// Shifts, an employee's shifts by day, his recorded times and furloughs, the
// chopping of them into labelled pieces of time and the attendance
// evaluation: part of the unit salClasses; include
// "modules/salaries/salClasses.h".
//
// Days of the week run 1 (Monday) to 7 (Sunday). A timetable entry whose end
// is earlier than its start runs past midnight into the next day, and so do
// its membership test (InTime) and its pieces. Hours are doubles; two times
// within one millisecond are one time, two hour figures within one minute one
// figure. Every reader binds its values and works on the caller's
// transaction.

#include "modules/salaries/salClassesWays.h"

#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TkvcSQLTransaction;
class TMunList;
class TEmpAttendFacts;
struct TEmpInfo;
struct TEmpTimeRow;
struct TEmpFurloughRow;

// Kinds of timetable entries ("ShtmKind").
enum TsalShiftKind : int { skWorking = 0, skOverTime = 1, skLateBand = 2, skEarlyBand = 3 };

// One timetable entry of one day of the week.
struct TsalShiftItem {
    Integer Master = 0;
    Integer Number = 0;
    Integer Kind = 0;
    Integer Day = 0; // 1 .. 7
    TDateTime FromTime;
    TDateTime ToTime;
    bool IsManual = false; // expanded from a row for every day
    Integer Annex = 0;
    bool UsePeriod = false;

    // ToTime - FromTime in days, a day more when the entry runs past midnight.
    double Period() const;
    double Hours() const { return Period() * 24; }
    // Whether the time of day of vTime lies in the entry, bounds included
    // (within a millisecond); an entry past midnight holds the times from its
    // start to midnight and from midnight to its end.
    bool InTime(TDateTime vTime) const;
};

// An employee's shift assignment from the day Date up to, not including,
// the day ToDate (a far date for his last one), as "viewEmpShiftDates" holds it.
struct TEmpShiftSpan {
    Integer Shift = 0;
    TDateTime Date;
    TDateTime ToDate;
};
using TEmpShiftSpans = std::map<Integer, std::vector<TEmpShiftSpan>>;

// One employee's shifts by day over a period.
struct TEmpShiftDates {
    Int64 Contract = 0;
    Integer Employee = 0;
    TDateTime FromDate;
    TDateTime ToDate;
    std::vector<Integer> Shifts; // index 0 = FromDate; 0 = none

    // Init over the employee's newest contract.
    bool Init(TkvcSQLTransaction& vTransaction, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    // Each day's assigned shift (the row read last wins); whether any day has one.
    bool Init(TkvcSQLTransaction& vTransaction, Int64 vContract, Integer vEmployee, TDateTime vFromDate,
              TDateTime vToDate);
    // The same from the assignments read beforehand (LoadSpans), no statement.
    bool Init(const TEmpShiftSpans& vSpans, Int64 vContract, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    // By employee, the assignments of the employees that reach into the days
    // vFromDate to vToDate, by one statement.
    static TEmpShiftSpans LoadSpans(TkvcSQLTransaction& vTransaction, const std::vector<Integer>& vEmployees,
                                    TDateTime vFromDate, TDateTime vToDate);
    Integer GetCount() const;
    // Whole days from FromDate; -1 outside the period.
    Integer DateToIndex(TDateTime vDate) const;
    TDateTime IndexToDate(Integer vIndex) const { return TDateTime(FromDate.Value + vIndex); }
    Integer GetShift(TDateTime vDate) const;
    void SetShift(TDateTime vDate, Integer vShift);
};

enum TEmpTimesKind : int {
    etkNone,
    etkPresence,
    etkAbsence,
    etkShift,
    etkFurlough,
    etkInAbsence,
    etkOutAbsence,
    etkOverTime
};
using TEmpTimesKinds = TSet<TEmpTimesKind, 8>;

enum TEmpFurloughKind : int { efkNone, efkHour, efkDay };

enum TEmpTimeChopAction : int { etcaInclude, etcaExclude };

// One piece of time with the kinds in force over it.
struct TEmpTimesItem {
    TDateTime ToDate;
    Integer Employee = 0;
    TDateTime FromDate;
    TEmpTimesKinds Kinds;
    Integer Shift = 0;
    Integer Annex = 0;

    double FromTime() const;
    // A day more when the piece runs past midnight.
    double ToTime() const;
    double Hours() const { return (ToDate.Value - FromDate.Value) * 24; }
    bool IsPresence() const { return Kinds.Contains(etkPresence); }
    bool IsFurlough() const { return Kinds.Contains(etkFurlough); }
    // Absent while a working period is in force, and on no furlough.
    bool IsAbsence() const;
    // Present in an overtime period and in nothing else.
    bool IsOverTime() const;
};

class TEmpTimesList {
public:
    // The recorded times of the employee whose entry falls from the day of
    // vFromDate to the end of the day of vToDate, as presence pieces with the
    // absence between them, from vFromDate to the end of vToDate's day.
    void Load(TkvcSQLTransaction& vTransaction, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    // The same from the entries read beforehand for many employees, no statement.
    void Load(const TEmpAttendFacts& vFacts, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    void RegisterItem(Integer vEmployee, TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind);
    void RegisterItem(Integer vEmployee, TDateTime vFrom, TDateTime vTo, TEmpTimesKinds vKinds, Integer vShift,
                      Integer vAnnex);
    double HoursPresence() const;
    // Over the pieces that start on that date; 0: every piece.
    double HoursPresence(TDateTime vDate) const;
    double HoursAbsence() const;
    double HoursFurlough() const;
    double HoursOverTime() const;
    TDateTime FirstDate() const;
    TDateTime LastDate() const;
    // "[hh:nn - hh:nn]" per presence piece, separated by a blank.
    std::string Times() const;
    // A piece overlaps a range when it starts before the range ends and ends
    // after the range starts: sharing a bound alone is no overlap.
    //
    // The pieces of exactly [etkAbsence] that overlap vFrom..vTo, each clipped
    // to the range, as a new list.
    TEmpTimesList ExtractAbsence(TDateTime vFrom, TDateTime vTo) const;
    // Adds to vList each piece of exactly [vKind] that overlaps the range,
    // clipped to it, of that kind; an absence becomes [etkInAbsence] when its
    // clipped piece starts at the range's start (a late arrival) and
    // [etkOutAbsence] when it starts later.
    void IntersectDate(TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind, TEmpTimesList& vList) const;
    // The presence outside the range, as [etkOverTime] pieces added to vList:
    // first vList's last piece, when it overlaps the range, is taken out and
    // its parts before vFrom and after vTo go back; then the same parts of each
    // piece of exactly [etkPresence] of this list that overlaps the range.
    void ExtractOverTime(TDateTime vFrom, TDateTime vTo, TEmpTimesList& vList) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TEmpTimesItem& Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)); }
    void Clear() { FItems.clear(); }

private:
    void Build(const std::vector<TEmpTimeRow>& vRows, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    // Appends a piece of two whole minutes or more that ends after it starts.
    void AddPiece(Integer vEmployee, TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind);
    // vPiece's parts before vFrom and after vTo, as [etkOverTime] pieces.
    void AddOutside(const TEmpTimesItem& vPiece, TDateTime vFrom, TDateTime vTo);
    std::vector<TEmpTimesItem> FItems;
};

struct TEmpFurloughItem {
    Integer Employee = 0;
    TDateTime FromDate;
    TDateTime ToDate;
    TEmpFurloughKind Kind = efkNone;
    Integer Annex = 0;

    double Hours() const { return (ToDate.Value - FromDate.Value) * 24; }
    // Whole days between the two dates, plus one.
    Integer Days() const;
};

class TEmpFurloughList {
public:
    // The employee's furlough lines that overlap the days, clipped to them;
    // the kind from the document kind of the line's furlough in vKinds.
    void Load(TkvcSQLTransaction& vTransaction, const TMunList* vKinds, Integer vEmployee, TDateTime vFromDate,
              TDateTime vToDate);
    // The same from the lines read beforehand for many employees, no statement.
    void Load(const TEmpAttendFacts& vFacts, const TMunList* vKinds, Integer vEmployee, TDateTime vFromDate,
              TDateTime vToDate);
    // The days of the day furloughs; the hours of the hour furloughs.
    Integer Days() const;
    double Hours() const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TEmpFurloughItem& Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)); }

private:
    void Build(const std::vector<TEmpFurloughRow>& vRows, const TMunList* vKinds, Integer vEmployee,
               TDateTime vFromDate, TDateTime vToDate);
    std::vector<TEmpFurloughItem> FItems;
};

// One recorded entry as "EptItems" holds it.
struct TEmpTimeRow {
    TDateTime InDate;
    TDateTime OutDate;
};

// One furlough line as "EpfItems" holds it, with its furlough's document kind.
struct TEmpFurloughRow {
    Integer Muniment = 0;
    Integer Annex = 0;
    TDateTime FromDate;
    TDateTime ToDate;
};

// What the attendance evaluation of many employees over one period reads,
// each by one statement for all of them: their shift assignments, recorded
// entries and furlough lines on construction, their newest contracts when
// first asked, and the facts and descriptors of the contracts the annex
// formulas name when the first formula is built (on the salaries agent's
// main transaction, as the formulas of one employee read them). An
// evaluation of a day or days inside the period then reads nothing more.
class TEmpAttendFacts {
public:
    TEmpAttendFacts(TkvcSQLTransaction& vTransaction, std::vector<Integer> vEmployees, TDateTime vFromDate,
                    TDateTime vToDate);
    TEmpAttendFacts(const TEmpAttendFacts&) = delete;
    TEmpAttendFacts& operator=(const TEmpAttendFacts&) = delete;
    ~TEmpAttendFacts();

    TDateTime FromDate() const { return FFromDate; }
    TDateTime ToDate() const { return FToDate; }
    const TEmpShiftSpans& Spans() const { return FSpans; }
    // The employee's newest contract ("viewLastContracts"); 0 when none.
    Int64 LastContract(Integer vEmployee);
    // TEmpShiftDates::Init over the days of the period, of that contract or
    // of his newest; the contract's facts are read with the others'.
    bool InitDates(TEmpShiftDates& vDates, Int64 vContract, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    bool InitDates(TEmpShiftDates& vDates, Integer vEmployee, TDateTime vFromDate, TDateTime vToDate);
    // The employee's entries in order of their start; his furlough lines in
    // order of their start.
    const std::vector<TEmpTimeRow>& Times(Integer vEmployee) const;
    const std::vector<TEmpFurloughRow>& Furloughs(Integer vEmployee) const;
    // Contracts whose facts are read with the first one asked.
    void AddContracts(const std::vector<Int64>& vContracts);
    // TsalAgent::LookupEmpcInfo and EnumEmpcDescriptors of the contract.
    const TEmpInfo& ContractInfo(Int64 vContract);
    const TKeyArray& ContractDescriptors(Int64 vContract);

private:
    struct TContracts;
    void ReadContracts(Int64 vContract);

    TkvcSQLTransaction& FTransaction;
    std::vector<Integer> FEmployees;
    TDateTime FFromDate;
    TDateTime FToDate;
    TEmpShiftSpans FSpans;
    std::map<Integer, std::vector<TEmpTimeRow>> FTimes;
    std::map<Integer, std::vector<TEmpFurloughRow>> FFurloughs;
    std::map<Integer, Int64> FLastContracts;
    bool FLastContractsRead = false;
    std::unique_ptr<TContracts> FContracts;
};

// One chop point: a kind begins or ends there.
struct TEmpTimeChopItem {
    TDateTime Date;
    Integer Employee = 0;
    TEmpTimesKind Kind = etkNone;
    TEmpTimeChopAction Action = etcaInclude;
    Integer Shift = 0;
    Integer Annex = 0;
};

class TsalShiftItems;

// The times, furloughs and shifts of one employee over a period (or one day
// of it) laid on one axis and cut at every start and end.
class TEmpTimeChopItems {
public:
    // vIndex -1: the whole period; else the one day of that index.
    TEmpTimeChopItems(TkvcSQLTransaction& vTransaction, const TMunList* vKinds, const TEmpShiftDates& vDates,
                      const TsalShiftItems& vShifts, Int64 vIndex = -1);
    // The same from the facts read beforehand for many employees.
    TEmpTimeChopItems(const TEmpAttendFacts& vFacts, const TMunList* vKinds, const TEmpShiftDates& vDates,
                      const TsalShiftItems& vShifts, Int64 vIndex = -1);

    Integer Employee() const { return FDates.Employee; }
    TDateTime FromDate() const { return FDates.FromDate; }
    TDateTime ToDate() const { return FDates.ToDate; }
    const TEmpShiftDates& Dates() const { return FDates; }
    bool UsePeriodShift() const { return FUsePeriodShift; }
    const TEmpTimesList& EmpTimesList() const { return FEmpTimesList; }
    const TEmpFurloughList& EmpFurloughList() const { return FEmpFurloughList; }

    double EmpDateWorkHours(TDateTime vDate) const { return FEmpTimesList.HoursPresence(vDate); }
    // A point clamped to the period, placed after the points of its instant.
    void RegisterItem(TDateTime vTime, TEmpTimesKind vKind, TEmpTimeChopAction vAction, Integer vShift, Integer vAnnex);
    // The pieces of two minutes or more between consecutive points, each
    // with every kind in force over it, in time order.
    TEmpTimesList BuildEmpTimes();
    const std::vector<TEmpTimeChopItem>& Points() const { return FItems; }

private:
    void RegisterRange(TDateTime vFrom, TDateTime vTo, TEmpTimesKind vKind, Integer vShift, Integer vAnnex);

    std::vector<TEmpTimeChopItem> FItems;
    TEmpTimesList FEmpTimesList;
    TEmpFurloughList FEmpFurloughList;
    TEmpShiftDates FDates;
    const TsalShiftItems& FShifts;
    bool FUsePeriodShift = false;
};

// What the attendance evaluation gives: hours by kind and the annexes'
// amounts (Annexes indexed by annex id: Hit 1 when applied, Value the sum).
struct TEmpTimesData {
    double Shift = 0;
    double Presence = 0;
    double Absence = 0;
    double InAbsence = 0;
    double OutAbsence = 0;
    double OverTime = 0;
    double Furlough = 0;
    double HFurlough = 0;
    double DFurlough = 0;
    TDataKeyArray Annexes;
    TDateTime FirstDate;
    TDateTime LastDate;
    std::string Times;

    void Clear() { *this = TEmpTimesData(); }
};

// The shift timetable of the firm, with the formula cache of the evaluation.
class TsalShiftItems {
public:
    // vKinds: the session's document kinds, which tell hour furloughs from day ones.
    TsalShiftItems(TkvcSQLTransaction& vTransaction, const TMunList* vKinds);
    TsalShiftItems(const TsalShiftItems&) = delete;
    TsalShiftItems& operator=(const TsalShiftItems&) = delete;

    // Every entry by shift, kind, day and start; a row for every day (-1)
    // becomes seven entries, which a row of one day replaces for its day.
    void Reload();
    void DeleteManual(Integer vMaster, Integer vKind, Integer vDay);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TsalShiftItem& Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)); }
    TsalAnxFormulas& AnxFormulas() { return FAnxFormulas; }

    // The first entry of the shift and day, of any kind; nullptr when none.
    const TsalShiftItem* Find(Integer vMaster, Integer vDay) const;
    // The first entry of that kind, shift and day that holds vTime; a vTime
    // below 0 takes any.
    const TsalShiftItem* Find(Integer vKind, Integer vMaster, Integer vDay, double vTime) const;
    // No working period on that day.
    bool IsHoliday(Integer vMaster, Integer vDay) const;
    bool IsHolidayOn(Integer vMaster, TDateTime vDate) const;
    // The hours of the working periods on that day; day 0: the week.
    double ShiftHours(Integer vShift, Integer vDay) const;
    double ShiftHours(Integer vShift) const { return ShiftHours(vShift, 0); }
    double ShiftHoursOn(Integer vShift, TDateTime vDate) const;
    // Index -1: the sum over the days of the period; else that day's.
    double ShiftHours(const TEmpShiftDates& vDates, Int64 vIndex) const;
    bool CheckUsePeriodShift(Integer vShift) const;
    bool CheckUsePeriodShift(const TEmpShiftDates& vDates) const;
    // Whether the employee has some shift on some day of the range.
    bool EmpHasShift(Integer vEmployee, Integer vShift, TDateTime vFromDate, TDateTime vToDate) const;

    // The employee's hours and annex amounts over the period of vDates, or
    // over its day vIndex. The formula cache is emptied first.
    TEmpTimesData Process(const TEmpShiftDates& vDates, Int64 vIndex);
    // The same from the facts read beforehand for many employees (the
    // period of vDates inside theirs): the same figures, no statement but
    // the timetable's first reads of the annexes and the facts' first read
    // of the contracts.
    TEmpTimesData Process(const TEmpShiftDates& vDates, Int64 vIndex, TEmpAttendFacts& vFacts);
    const TMunList* Kinds() const { return FKinds; }

private:
    TEmpTimesData DoProcess(const TEmpShiftDates& vDates, Int64 vIndex, TEmpAttendFacts* vFacts);

    TkvcSQLTransaction& FTransaction;
    const TMunList* FKinds;
    std::vector<TsalShiftItem> FItems;
    TsalAnxFormulas FAnxFormulas;
    // The annexes and the room of an annex amounts' array, read with the
    // timetable (on the first evaluation), so that the employees evaluated
    // one after another do not read them again each.
    std::unique_ptr<TSalAnnexes> FAnnexes;
    TDataKeyArray FAnnexKeys;
    bool FAnnexKeysRead = false;
};
