#pragma once

// The salaries reports (unit salReports) on the accounting report base: an
// employee is an account, so every report offers the account cells beside
// its own, and its account cache is the employee cache (TEmpBuffers).
//
// TsalReport reads the employee parameters ("Employee", "CalcWay",
// "Branch", "Shift" and the user filters "EmpCalcWay", "EmpBranch",
// "EmpShift") into "EmployeesArr", the employee-descriptor criteria into
// "DscEmpFilter", loads the salaries lookup arrays and offers the employee
// cells. ApplyEmpFilters limits a statement's employee column to those
// arrays and, for a user limited to his departments, to "AccountsArr".
//
// The reports, each known by its class name less the "T":
//  - TrepEmployees: one row per cached employee ("HideReleased" drops the
//    released ones); the base of the punches, attendance and furloughs;
//  - TrepClockAttends: the punches, one row per punch; a manual one drills
//    into its entry ("EmpManualAttends");
//  - TrepEmpAttendEntires: a header per employee with a shift in the period
//    and a row per day with that day's attendance figures (a holiday in red);
//  - TrepEmpAttends: one row per such employee, the figures of the period;
//  - TrepEmpFurloughs, TrepEmpIncidents: the lines of the furlough and
//    incident documents;
//  - TrepPayrolls: the payroll lines, one column per annex ("Anx<id>");
//  - TrepEmpContracts: the contracts, with their descriptors.
//
// Every id list from outside ("EmployeesArr", "DscEmpFilter",
// "EmpCalcWays", "EmpBranchs", "EmpShifts", "AccountsArr", "EmpcID") is
// read as whole numbers before any statement runs (anything else raises)
// and reaches the statements bound. The reports print with the firm's
// design, else with the one shipped in resource/designs/ when the seed asks
// for it (TsalDesignProfiler). Main thread only; database errors propagate
// out of Start and the fetches.

#include "modules/salaries/salClassesBuffers.h"
#include "modules/salaries/salClassesShifts.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/reports/vqaReports.h"

#include "core/model/vqeReports.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlSet.h"

#include <memory>
#include <string>
#include <vector>

class TkvcField;

// The salaries lookup arrays a report may load; a flag's value is 1 << ordinal.
enum TsalCacheItem : int { ciAnnexes, ciFurKinds, ciCalcWays, ciShifts, ciClocks };
using TsalCacheItems = TSet<TsalCacheItem>;

// The firm's stored design; else, when the report's parameter UseShippedParam
// is true, the design shipped beside the program in resource/designs/
// ("repPayrolls.rtl" or ".ltr" by the client's reading direction).
class TsalDesignProfiler : public TvqeDBProfiler {
public:
    using TvqeDBProfiler::TvqeDBProfiler;
    std::string ClassName() const override { return "TsalDesignProfiler"; }

    static constexpr const char* UseShippedParam = "UseShippedDesign";

protected:
    std::unique_ptr<TStream> CreateReportStream() override;
};

namespace salReports {

// The whole numbers of a comma list such as "7,9" ("" gives none); anything
// else raises.
std::vector<Int64> ParseIDList(const std::string& vText);
// Raises when one of the report's id lists is not whole numbers.
void CheckIDParams(const IMiscParams& vParams);

} // namespace salReports

class TsalReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    ~TsalReport() override;
    std::string ClassName() const override { return "TsalReport"; }

    Int64 prmProlID = 0;          // "ProlID", a payroll document
    bool prmHideReleased = false; // "HideReleased"
    Integer prmAttendClock = 0;   // "AttendClock"
    std::string prmEmployeeArr;   // "EmployeesArr", made by FixupParams
    std::string prmDscEmpFilter;  // "DscEmpFilter"

    // Indexed by id.
    TKeyArray AnnexesArr;
    TKeyArray FurKindsArr;
    TKeyArray CalcWaysArr;
    TKeyArray ShiftsArr;
    TKeyArray ClocksArr;

    // The shift timetable, read on first use; freed by Finish.
    TsalShiftItems& Shifts();
    // The employee cache (the accounting base's account cache).
    TEmpBuffers* EmpBuffers() { return static_cast<TEmpBuffers*>(AccBuffers()); }

    using TvqaReport::InitCacheArrays;
    // Each array of the set filled while it is empty.
    void InitCacheArrays(TsalCacheItems vItems);
    // vField is any of "EmployeesArr" and of "DscEmpFilter" (each when given)
    // and, for a user limited to his departments, of "AccountsArr".
    void ApplyEmpFilters(const TSQLName& vField, TvqaGather& vGather);
    // The statement of a report over document lines; none here. The
    // furlough, incident, payroll and contract reports make theirs, calling
    // DoGatherSQL last, and run it at their start.
    virtual TvqaGather MakeGather() { return {}; }
    std::string MakeSQL() { return MakeGather().MakeSelectSQL().str(); }
    // Whether FixupParams turns the user filters "EmpCalcWay" and
    // "EmpBranch" into "EmpCalcWays" and "EmpBranchs".
    virtual bool DoUseEmpFilters() const { return true; }

    // The employee cells of the employee reports.
    void RequestEmpSalary(TkvrCell* Cell);
    void RequestEmpHireDate(TkvrCell* Cell);
    void RequestCcwDays(TkvrCell* Cell);
    void RequestCcwHours(TkvrCell* Cell);
    void RequestEmpShift(TkvrCell* Cell);
    void RequestEmpLastAttend(TkvrCell* Cell);
    void RequestEmpBranch(TkvrCell* Cell);
    void RequestEmpCalcWay(TkvrCell* Cell);

protected:
    void Start() override;
    void Finish() override;
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoRequestDescriptor(TkvrCell* Cell) override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    std::unique_ptr<TAccBuffers> CreateAccBuffers() override;
    void RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) override;
    TkvrProfilerClass DoGetProfilerClass() const override;

    // The detail command's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;
    // The last addition to MakeGather's statement; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    // The statement made and executed on the detail command.
    void ExecuteGather(const TvqaGather& vGather);
    // A document line's row: the next row of the detail command (end of
    // data after the last), its employee vEmployee the current account, the
    // document vMaster its id, its kind vKind and line number vNumber in the
    // row data with the "BreakDetails" flag; whether a row was accepted.
    bool LineRow(TkvrFetch& Fetch, const char* vEmployee, const char* vMaster, const char* vKind, const char* vNumber);

private:
    std::unique_ptr<TsalShiftItems> FShifts;
};

class TsalDetailReport : public TsalReport {
public:
    using TsalReport::TsalReport;
    std::string ClassName() const override { return "TsalDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TsalHeaderDetailReport : public TsalReport {
public:
    using TsalReport::TsalReport;
    std::string ClassName() const override { return "TsalHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

// The employees ("repEmployees").
class TrepEmployees : public TsalDetailReport {
public:
    using TsalDetailReport::TsalDetailReport;
    std::string ClassName() const override { return "TrepEmployees"; }
    std::string ReportChain() const override { return "EmployeesCard"; }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // The employee at vPos becomes current and vDates his shift of each day
    // of the period, of his newest contract; whether a day has one. The
    // shifts, times, furloughs and contracts of all the cached employees are
    // read once a run, each by one statement (AttendFacts).
    bool EmployeeDays(Integer vPos, TEmpShiftDates& vDates);
    // What the evaluation of the cached employees over the period reads;
    // made by the first EmployeeDays of a run.
    TEmpAttendFacts& AttendFacts() { return *FAttendFacts; }

    Integer FPos = 0;

private:
    std::unique_ptr<TEmpAttendFacts> FAttendFacts;
};

// The punches ("repClockAttends").
class TrepClockAttends : public TrepEmployees {
public:
    using TrepEmployees::TrepEmployees;
    std::string ClassName() const override { return "TrepClockAttends"; }
    std::string ReportChain() const override { return "EmpManualAttends"; }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// A header per employee with a shift in the period, a row per day ("repEmpAttendEntires").
class TrepEmpAttendEntires : public TrepEmployees {
public:
    using TrepEmployees::TrepEmployees;
    std::string ClassName() const override { return "TrepEmpAttendEntires"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    TEmpShiftDates FEmpShifts;
    TEmpTimesData FEmpTimesData;
    bool FSkipped = false; // the current header was left out: no days under it
    Integer FHeaderPos = 0;
    Integer FDayPos = 0;
};

// One row per employee with a shift in the period, its figures summed ("repEmpAttends").
class TrepEmpAttends : public TrepEmployees {
public:
    using TrepEmployees::TrepEmployees;
    std::string ClassName() const override { return "TrepEmpAttends"; }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    TEmpShiftDates FEmpShifts;
    TEmpTimesData FEmpTimesData;
};

// The furlough lines ("repEmpFurloughs").
class TrepEmpFurloughs : public TrepEmployees {
public:
    using TrepEmployees::TrepEmployees;
    std::string ClassName() const override { return "TrepEmpFurloughs"; }

    TvqaGather MakeGather() override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    // The kind's guid of the row's document.
    std::string RowKindGuid() const;
};

// The incident lines ("repEmpIncidents").
class TrepEmpIncidents : public TsalDetailReport {
public:
    using TsalDetailReport::TsalDetailReport;
    std::string ClassName() const override { return "TrepEmpIncidents"; }

    TvqaGather MakeGather() override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// The payroll lines ("repPayrolls").
class TrepPayrolls : public TsalDetailReport {
public:
    using TsalDetailReport::TsalDetailReport;
    std::string ClassName() const override { return "TrepPayrolls"; }

    TvqaGather MakeGather() override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void InitCache() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void RequestAnnex(TkvrCell* Cell);
};

// The contracts ("repEmpContracts").
class TrepEmpContracts : public TsalDetailReport {
public:
    using TsalDetailReport::TsalDetailReport;
    std::string ClassName() const override { return "TrepEmpContracts"; }

    std::string prmIDs; // "EmpcID": contract ids separated by commas

    bool DoUseEmpFilters() const override { return false; }
    TvqaGather MakeGather() override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoRequestDescriptor(TkvrCell* Cell) override;
};
