#pragma once

// The pay basis screens of the salaries plug-in:
// - TsalaryplugCalcWaysForm ("salCalcWays"), the calculation ways' card: name,
//   days a salary covers, hours of a day, the due salary's rounding step, the
//   pay periods (monthly from a start date, or every so many days), the
//   salary and rounding accounts, and the way's annexes (ticked, with a fixed
//   value standing in for the formula).
// - TsalaryplugAnnexesForm ("salAnnexes"): an annex's name, type, account,
//   formula (made in the formula designer) and whether it is entered by hand
//   on incidents.
// - TsalaryplugAnxTypesForm ("salAnxTypes"): an annex type's name and whether
//   it adds to or deducts from the pay.
// - TsalaryplugShiftsForm ("salShifts"): a shift's name and one items grid per
//   item kind; TsalaryplugEmpShiftsForm ("salEmpShifts"): the employees'
//   shifts from a date.
// - TsalaryplugContractsForm ("salContracts"), the contracts browse: a search
//   ("-" ended, "+" open, then a text), "in force only", the list, and new,
//   edit, end and delete, each under a privilege of the screen; deleting asks
//   first and rolls back whole when a contract is still referred to.
// Main thread only; statements run on the session's transaction.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace salaryplugCards {
inline constexpr const char* CalcWaysSeed = "salCalcWays";
inline constexpr const char* AnnexesSeed = "salAnnexes";
inline constexpr const char* AnxTypesSeed = "salAnxTypes";
inline constexpr const char* ContractsSeed = "salContracts";
inline constexpr const char* ShiftsSeed = "salShifts";
inline constexpr const char* EmpShiftsSeed = "salEmpShifts";
// The contracts screen's privileges.
inline constexpr const char* NewPrivilege = "NewContract";
inline constexpr const char* EditPrivilege = "EditContract";
inline constexpr const char* EndPrivilege = "EndContract";
inline constexpr const char* DeletePrivilege = "DeleteContract";
inline constexpr const char* ConfirmDelete = "هل تريد حذف العقود المحددة؟";
} // namespace salaryplugCards

class TsalaryplugCalcWaysForm : public TsalDBForm {
public:
    TsalaryplugCalcWaysForm();
    ~TsalaryplugCalcWaysForm() override;
    std::string ClassName() const override { return "TsalaryplugCalcWaysForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBNumberEdit DaysEdit;
    TvqeDBNumberEdit HoursEdit;
    TvqeDBNumberEdit RoundEdit;
    TvqeDBCheckBox IsMonthlyChk;
    TvqeDBDateEdit StartDateEdit;
    TvqeDBNumberEdit PeriodEdit;
    TvqaAccountsEdit AccSalaryEdit;
    TvqaAccountsEdit AccRoundEdit;
    std::unique_ptr<TsalCcwAnnexesGrid> AnnexesOwned;
    TsalCcwAnnexesGrid& AnnexesGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    // A card opened on no way lists every computed annex for the first new one.
    void DoStartUp() override;
};

class TsalaryplugAnnexesForm : public TsalDBForm {
public:
    TsalaryplugAnnexesForm();
    ~TsalaryplugAnnexesForm() override;
    std::string ClassName() const override { return "TsalaryplugAnnexesForm"; }

    TvqeDBEdit NameEdit;
    TAnxTypesEdit TypeEdit;
    TvqaAccountsEdit AccountEdit;
    TvqeDBCheckBox IsManualChk;
    // Built in the formula designer over the variables a payroll line gives
    // the annex; the text is only shown, never typed.
    TprmDBFormulaEdit FormulaEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};

class TsalaryplugAnxTypesForm : public TsalDBForm {
public:
    TsalaryplugAnxTypesForm();
    ~TsalaryplugAnxTypesForm() override;
    std::string ClassName() const override { return "TsalaryplugAnxTypesForm"; }

    TvqeDBEdit NameEdit;
    TAnxDirectionBox DirectionBox;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};

// The shifts' card ("salShifts"): a shift's name and its time table, one
// grid per item kind (working periods, overtime, late arrival, early leave).
class TsalaryplugShiftsForm : public TsalDBForm {
public:
    TsalaryplugShiftsForm();
    ~TsalaryplugShiftsForm() override;
    std::string ClassName() const override { return "TsalaryplugShiftsForm"; }

    TvqeDBEdit NameEdit;
    std::vector<std::unique_ptr<TsalShfItemsGrid>> ItemsGrids;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};

// The employees' shifts ("salEmpShifts"): from its date, which employee works which shift.
class TsalaryplugEmpShiftsForm : public TsalDBForm {
    std::unique_ptr<TsalEshfItemsGrid> FGrid;

public:
    TsalaryplugEmpShiftsForm();
    ~TsalaryplugEmpShiftsForm() override;
    std::string ClassName() const override { return "TsalaryplugEmpShiftsForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    TsalEshfItemsGrid& Grid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class TsalaryplugContractsForm : public TsalForm {
public:
    TsalaryplugContractsForm();
    ~TsalaryplugContractsForm() override;
    std::string ClassName() const override { return "TsalaryplugContractsForm"; }

    // Each under its privilege; false when refused, cancelled or nothing chosen.
    bool NewClick();
    bool EditClick();
    bool EndClick();
    // Asks first; a failure is shown and the list stays as it was.
    bool DeleteClick();

    TEdit FilterEdit;
    TprmCheckBox OnlyActiveChk;
    std::unique_ptr<TsalEmpContractsGrid> GridOwned;
    TsalEmpContractsGrid& Grid;
    TButton NewBtn;
    TButton EditBtn;
    TButton EndBtn;
    TButton DeleteBtn;

protected:
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoStartUp() override;

private:
    bool Allowed(const char* vPrivilege);
};
