#pragma once

// The salaries screens of the salaries plug-in:
// - TsalaryplugPayrollForm, a payroll of a payroll kind (the seed "Payrolls"
//   its kinds open): the date the lines are computed up to, the calculation
//   way, employee and branch the computing is limited to (none: all), the
//   note, and the lines, which "احتساب" computes; saving writes the lines and
//   the payroll's voucher.
// - TsalaryplugHourFurloughsForm and TsalaryplugDayFurloughsForm, a furlough
//   document of its kind: date, note and the leaves by hours or by days.
// - TsalaryplugIncidentsForm, an incidents document of its kind: date, note
//   and the lines charging employees with manual annexes.
// - TsalaryplugAttendsForm, an employee-times document of its kind: the
//   worked periods typed, paired from the punches or taken from the shift.
// - TsalaryplugClocksForm ("salClocks"), the attendance clocks' card: name,
//   driver (the registered drivers by title), host, port, baud rate, the
//   clock's key, suspended and clear-after-collecting. The key is shown and
//   edited only by a user given the card's privilege "AttcKey".
// - TsalaryplugKindsForm ("salKinds"): the salaries kinds' screen.
// A refused save keeps the screen's rows and tells the user why. Main
// thread only; statements run on the session's transaction.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeManageMuniments.h"

#include <memory>
#include <string>
#include <vector>

class TToolLink;

namespace salaryplugForms {
inline constexpr const char* PayrollSeed = "Payrolls";
inline constexpr const char* HourFurloughsSeed = "EmpHourFurlaghs";
inline constexpr const char* DayFurloughsSeed = "EmpDayFurlaghs";
inline constexpr const char* IncidentsSeed = "Incidents";
inline constexpr const char* AttendsSeed = "EmpAttends";
inline constexpr const char* ClocksSeed = "salClocks";
inline constexpr const char* KindsSeed = "salKinds";
inline constexpr const char* CollectSeed = "salCollectAttends";
inline constexpr const char* SyncSeed = "salSyncClocks";
// The clocks card's privilege to see and change a clock's key.
inline constexpr const char* KeyPrivilege = "AttcKey";
} // namespace salaryplugForms

// A furlough document of a furlough kind (the seeds "EmpHourFurlaghs" and
// "EmpDayFurlaghs" its kinds open): the date, which new lines take, the note
// and the lines, by hours or by days.
class TsalaryplugFurloughsForm : public TsalMunimentForm {
    std::unique_ptr<TsalEpfItemsGrid> FGrid;

public:
    TsalaryplugFurloughsForm(std::unique_ptr<TsalEpfItemsGrid> vGrid, const char* vCaption);
    ~TsalaryplugFurloughsForm() override;
    std::string ClassName() const override { return "TsalaryplugFurloughsForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    TsalEpfItemsGrid& Grid;

    // The employees ticked in the picker, a line each after the last one.
    bool PickEmployeesClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoStartUp() override;
    void DoBuildLinks(TprmDBState State) override;
};

class TsalaryplugHourFurloughsForm : public TsalaryplugFurloughsForm {
public:
    TsalaryplugHourFurloughsForm();
    std::string ClassName() const override { return "TsalaryplugHourFurloughsForm"; }
};

class TsalaryplugDayFurloughsForm : public TsalaryplugFurloughsForm {
public:
    TsalaryplugDayFurloughsForm();
    std::string ClassName() const override { return "TsalaryplugDayFurloughsForm"; }
};

// An incidents document of an incidents kind (the seed "Incidents"): the
// date its lines carry, the note and the lines.
class TsalaryplugIncidentsForm : public TsalMunimentForm {
    std::unique_ptr<TsalIncidentsGrid> FGrid;

public:
    TsalaryplugIncidentsForm();
    ~TsalaryplugIncidentsForm() override;
    std::string ClassName() const override { return "TsalaryplugIncidentsForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    TsalIncidentsGrid& Grid;

    // The employees ticked in the picker, a line each after the last one.
    bool PickEmployeesClick();
    // The stored document's audit log ("العمليات"); false for a new one.
    bool AuditsClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};

// An employee-times document of an attendance kind (the seed "EmpAttends"):
// the date, the note and the worked periods, which the user types, takes
// from the punches of the days from FromDateEdit to ToDateEdit ("تحميل
// الحضور": of the chosen employee, else of everyone) or from the chosen
// employee's shift over those days ("من الوردية").
class TsalaryplugAttendsForm : public TsalMunimentForm {
    std::unique_ptr<TsalEptItemsGrid> FGrid;

public:
    TsalaryplugAttendsForm();
    ~TsalaryplugAttendsForm() override;
    std::string ClassName() const override { return "TsalaryplugAttendsForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    TvqeDBDateEdit FromDateEdit;
    TvqeDBDateEdit ToDateEdit;
    TsalEmployeeEdit EmployeeEdit;
    TsalEptItemsGrid& Grid;

    // The punches of the range paired into the lines, which they replace.
    bool LoadAttendsClick();
    // The chosen employee's shift periods of the range after the last line.
    bool FillFromShiftClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};

class TsalaryplugKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TsalaryplugKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Salary", "Personnel"}; }
};

class TsalaryplugPayrollForm : public TsalMunimentForm {
    std::unique_ptr<TsalPayrollGrid> FGrid;

public:
    TsalaryplugPayrollForm();
    ~TsalaryplugPayrollForm() override;
    std::string ClassName() const override { return "TsalaryplugPayrollForm"; }

    // The lines computed again up to the date for the way, employee and
    // branch chosen; a failure is shown and leaves no line.
    bool FillClick();
    // The stored payroll's audit log ("العمليات"); false for a new one.
    bool AuditsClick();

    TvqeDBDateEdit DateEdit;
    TCalcWaysEdit CalcWayEdit;
    TsalEmployeeEdit EmployeeEdit;
    TvqaBranchesEdit BranchEdit;
    TvqeDBEdit NoteEdit;
    TsalPayrollGrid& Grid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};

class TsalaryplugClocksForm : public TsalDBForm {
public:
    TsalaryplugClocksForm();
    ~TsalaryplugClocksForm() override;
    std::string ClassName() const override { return "TsalaryplugClocksForm"; }

    TvqeDBEdit NameEdit;
    TAttcDevicesBox DriverBox;
    TvqeDBEdit HostEdit;
    TvqeDBEdit PortEdit;
    TvqeDBEdit BaudEdit;
    // A plain data edit: no grant rule shows it again behind the privilege.
    TprmDBEdit KeyEdit;
    TvqeDBCheckBox SuspendChk;
    TvqeDBCheckBox AutoClearChk;

    // Whether the user may see and change the clocks' keys.
    bool KeyAllowed();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoStartUp() override;
};
