#pragma once

// The employee picker (unit salSelectEmployees): the employees in force, not
// released (a release date still ahead or none), filtered by a part of the
// name (bound) and the chosen calculation way, branch and shift, ticked one
// by one; OK hands the ticked ones to the caller's key array, Cancel empties
// it. Main thread only; reads on the session's transaction.

#include "modules/salaries/salDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TprmCustomColumn;

class TsalSelectEmployeesForm : public TsalForm {
public:
    TsalSelectEmployeesForm();
    ~TsalSelectEmployeesForm() override;
    std::string ClassName() const override { return "TsalSelectEmployeesForm"; }

    // The grid again from the filters: one unticked row per employee, its tag his id.
    void LoadEmployees();
    // vArr sized to the employees' highest id + 1; each row's entry named
    // and flagged by its tick. Employees not shown stay empty.
    void SaveSelection(TKeyArray& vArr);

    std::unique_ptr<TprmGrid> EmpGridOwned;
    TprmGrid& EmpGrid;
    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* EmployeeCol = nullptr;
    TprmCustomColumn* BranchCol = nullptr;
    TprmCustomColumn* CalcWayCol = nullptr;
    TprmCustomColumn* ShiftCol = nullptr;
    TprmEdit EmpEdit;
    TCalcWaysEdit CalcWaysEdit;
    TvqaBranchesEdit BranchEdit;
    TShiftsEdit ShiftsEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    // The moving keys (up, down, page up and down) pressed anywhere on the
    // form move the grid's cursor, also while a filter has the focus.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;
};

namespace salSelectEmployees {
// The picker; true with the ticked employees in vArr, false with vArr emptied.
bool DoSelectEmployees(TKeyArray& vArr);
} // namespace salSelectEmployees
