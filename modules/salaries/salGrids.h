#pragma once

// The salaries grids (unit salGrids): their base, columns and the payroll
// lines grid.
//
// TsalDBGrid, the detail grid of a salaries document, pairs an employee
// column with an optional barcode column: a scanned or typed barcode picks
// the employee (its code part alone counts; an unknown one empties the
// barcode cell only), a chosen employee shows his barcode, and after a scan
// the cursor lands past the filled employee cell.
//
// TsalPayrollGrid computes a payroll: one line per contract and calculation
// period that ends by a date, with the salary the contract's part of the
// period earns, every annex of the line's calculation way (its fixed value,
// else its formula for the line's own contract; incidents replace, the
// attendance evaluation adds), the hours of the period, the rounding to the
// way's step and the due salary. An annex formula that comes back to an
// annex being valued gets 0 for it and the log says so. A failed fill leaves
// no line, so nothing half computed can be saved. Saving writes the lines,
// one annex row per non-zero value (the old ones deleted first) and the
// payroll's voucher, concise or detailed as its kind says, each line at its
// currency's rate; a line without calculation way, or in a currency the
// accounting agent did not load, is refused with its number. A stored line
// reads back with the calculation way of its own contract.
//
// Main thread only; statements run on the session's transaction.

#include "modules/salaries/salClasses.h"
#include "modules/salaries/salDBCtrls.h"

#include "modules/accounting/grids/vqaGridsAudits.h"

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkTypes.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class IMiscParams;
class TEmpAttendFacts;

class TsalDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TsalDBGrid"; }

    TprmCustomColumn* EmpBarcodeCol = nullptr;
    TprmCustomColumn* EmployeeCol = nullptr;

    // One row per hit entry (its index the employee's id) after the last used row.
    void LoadEmployees(const TKeyArray& vArr);

protected:
    // The employee's card ("EmployeesCard") of the clicked row.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoCloseEdit(TprmCustomColumn* Column, bool Accept, TGridMove Move) override;

    // The employee of the active row: his id, 0 when none.
    Integer ActiveEmployee() const;
    // The fetched row's employee (vField, with "ElmCode", "ElmName" and
    // "ElmBarcode") into the active row's employee and barcode cells.
    void ReadEmployee(TkvcSQLCommand& vCommand, const char* vField);
    // The warning "%d-%s [%s]{$t-}" (the row vRow + 1, the employee) when the
    // active row's employee is marked in vReleased (BuildEmpReleasedArr); an
    // id outside the array is no released employee.
    void ValidateReleased(const TKeyArray& vReleased, Integer vRow);
    // The time of day of the active row's time cell in whole minutes: the
    // time edit takes the seconds it does not show from the clock.
    static TDateTime TypedTime(const TprmCustomColumn* vColumn);
    // A time-of-day column of vField, shown in 24 hours (salGrids::TimeFormat).
    TprmCustomColumn* CreateTimeColumn(const std::string& vTable, const std::string& vField, Integer vWidth);
    // Each column titled with its field name takes the language store's
    // caption of that name ("salaries->" and the name), where it has one,
    // the column widened where the caption needs more room: the grids end
    // their DoInitDBInfo with it.
    void TranslateTitles();

private:
    bool FChangingBarcode = false;
};

// ---- columns ------------------------------------------------------------------------------------

class TServiceCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TServiceCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// The accounting info panel follows the employee of the current row.
class TEmployeeCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TEmployeeCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
};

class TEmpBarcodesCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TEmpBarcodesCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TShiftsCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TShiftsCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TFurKindsCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TFurKindsCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TAnnexesCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TAnnexesCol"; }

    Integer AnxType() const { return FAnxType; }
    void SetAnxType(Integer Value) { FAnxType = Value; }
    TAnxLeach Leach() const { return FLeach; }
    void SetLeach(TAnxLeach Value) { FLeach = Value; }
    Integer AnxClass() const { return FAnxClass; }
    void SetAnxClass(Integer Value) { FAnxClass = Value; }
    // The annexes' ids ("[id]...") the editor offers; empty for no restriction.
    std::string Filter;

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FAnxType = 0;
    TAnxLeach FLeach = axlAll;
    Integer FAnxClass = 0;
};

// The descriptors of accounts and employees.
class TsalDescriptorCol : public TvqeDescriptorCol {
public:
    TsalDescriptorCol();
    std::string ClassName() const override { return "TsalDescriptorCol"; }
};

namespace salGrids {
// The name of the week day vDay (1 Monday to 7 Sunday) in the user's
// language, whatever the process's locale; "" for any other number.
std::string DayName(Integer vDay);
// Times of day shown on the salaries' grids: 24 hours, as they are stored.
inline constexpr const char* TimeFormat = "hh:nn";
} // namespace salGrids

// An empty entry, then Monday (1) to Sunday (7) in the user's language.
class TsalDaysColumn : public TprmDBComboColumn {
public:
    std::string ClassName() const override { return "TsalDaysColumn"; }

protected:
    void DoCreateRunTimeItems() override;
};

// ---- descriptor grids ---------------------------------------------------------------------------

class TsalAccDescriptorsGrid : public TaccDescriptorsGrid {
public:
    std::string ClassName() const override { return "TsalAccDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

class TsalEmpContractDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TsalEmpContractDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::string DoGetDscdGuid() const override { return "EmpContracts"; }
};

class TsalSQLDescriptorsGrid : public TvqrSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TsalSQLDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

// ---- the annexes of a calculation way ---------------------------------------------------------

// Every computed ordinary annex with a tick and a fixed value: the ticked
// ones belong to the way, those of the way first in their stored order; a
// value other than 0 stands in for the annex's formula. A new way lists them
// all unticked. Rows may be moved; their order is stored.
class TsalCcwAnnexesGrid : public TsalDBGrid {
public:
    TsalCcwAnnexesGrid();
    std::string ClassName() const override { return "TsalCcwAnnexesGrid"; }

    void ClearData() override;

    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* AnnexCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;

protected:
    // Any id, also -1 (a way not stored yet).
    bool CanReadData(Int64 /*vID*/) override { return true; }
    // The ticks are written with the way whenever it is saved.
    bool ForceWriteGrid() override { return true; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitDBInfo() override;
};

// ---- the audit grids ------------------------------------------------------------------------------

// An incidents document's audit rows, each with its date and note as they stood.
class TsalIncdAuditsGrid : public TvqaAuditsGrid {
public:
    std::string ClassName() const override { return "TsalIncdAuditsGrid"; }

    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
    void DoGatherSQL(TSQLGather& vGather, Int64 vID) override;
    void DoReadData(TkvcSQLCommand& vCommand) override;
};

// A payroll's audit rows with its header as it stood: date, account, the
// employee's own account name, branch, amounts, currency and note.
class TsalProlAuditsGrid : public TvqaAuditsGrid {
public:
    std::string ClassName() const override { return "TsalProlAuditsGrid"; }

    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* AccountCol = nullptr;
    TprmCustomColumn* EmployeeCol = nullptr;
    TprmCustomColumn* BranchCol = nullptr;
    TprmCustomColumn* CurDebitCol = nullptr;
    TprmCustomColumn* CurCreditCol = nullptr;
    TprmCustomColumn* EquCol = nullptr;
    TprmCustomColumn* CurCol = nullptr;
    TprmCustomColumn* DebitCol = nullptr;
    TprmCustomColumn* CreditCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
    void DoGatherSQL(TSQLGather& vGather, Int64 vID) override;
    void DoReadData(TkvcSQLCommand& vCommand) override;
};

// ---- the shift items -----------------------------------------------------------------------------

// The items of one kind of a shift ("ShfItems" under "ShtmMaster" with
// "ShtmKind" = ItemKind): the week day, from and to times and the period's
// annex (class 100), stored as typed. A shift's card holds one such grid per
// kind; each reads, deletes and writes its own kind only. Rows may be moved.
// The shift's item numbers are one key over all its kinds, so a kind's rows
// are numbered on from the other kinds' last number.
class TsalShfItemsGrid : public TsalDBGrid {
public:
    TsalShfItemsGrid();
    std::string ClassName() const override { return "TsalShfItemsGrid"; }

    Integer ItemKind() const { return FItemKind; }
    void SetItemKind(Integer Value) { FItemKind = Value; }

    TprmCustomColumn* DayCol = nullptr;
    TprmCustomColumn* FromTimeCol = nullptr;
    TprmCustomColumn* ToTimeCol = nullptr;
    TprmCustomColumn* AnnexCol = nullptr;

protected:
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The shift's rows of this kind only.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitDBInfo() override;

private:
    Integer FItemKind = 0;
};

// The items of an employee-shifts document ("EshfItems" under
// "EshtmMaster"): which employee works which shift from its date.
class TsalEshfItemsGrid : public TsalDBGrid {
public:
    std::string ClassName() const override { return "TsalEshfItemsGrid"; }

    TprmCustomColumn* ShiftCol = nullptr;

protected:
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitDBInfo() override;
};

// ---- the incident lines --------------------------------------------------------------------------

// The lines of an incidents document ("IncdItems" under "IdtmMaster"): an
// employee charged with a manual annex, its unit value (from the annex's
// formula for his newest contract), the days it runs, how many units and the
// due value; each line carries the document's date ("IncdDate" of the
// write's parameters), by which payrolls pick it.
class TsalIncidentsGrid : public TsalDBGrid {
public:
    std::string ClassName() const override { return "TsalIncidentsGrid"; }

    TprmCustomColumn* AnnexCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;
    TprmCustomColumn* FromDateCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;
    TprmCustomColumn* MultipleCol = nullptr;
    TprmCustomColumn* DueValueCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    // The value, multiple and due value kept in step with what was typed.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The lines are written whenever the document is saved.
    bool ForceWriteGrid() override { return true; }
    // A line needs its employee and its annex; a released employee only warns.
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;

private:
    bool FComputing = false;
};

// ---- the furlough lines --------------------------------------------------------------------------

// The lines of a furlough document ("EpfItems" under "EftmMaster"): the
// employee, the annex the leave is charged to (class 100, and in its editor
// only those the document kind lists), the furlough kind, a note and the
// leave's start and end, which the two variants type and store their own way.
// Choosing the employee fills an empty annex with the kind's default one.
class TsalEpfItemsGrid : public TsalDBGrid {
public:
    std::string ClassName() const override { return "TsalEpfItemsGrid"; }

    // The document's date, set by the furlough form: new lines' default date.
    TDateTime EpfDate() const { return FEpfDate; }
    void SetEpfDate(TDateTime Value) { FEpfDate = Value; }
    // The grid's document kind; nullptr when it is none of the furlough kinds.
    TsalEmpFurloughsMuniment* FurloughsMunItem();

    TprmCustomColumn* AnnexCol = nullptr;
    TprmCustomColumn* FurKindCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    // The read row's dates into the variant's columns; nothing here.
    virtual void DoReadEpfRow(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/,
                              TkvcSQLCommand& /*vCommand*/) {}
    // The variant's two date-times into the insert; nothing here.
    virtual void DoWriteEpfRow(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/,
                               TkvcSQLCommand& /*vCommand*/) {}
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // "salaries->msgEmptyEmployee" for a line without employee; a released
    // employee only warns.
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;
    // The kind's default annex into an empty annex cell once the employee is chosen.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // Whether the change was the employee's (or his barcode's).
    bool EmployeeChanged(const TprmCustomColumn* Column) const;

private:
    TDateTime FEpfDate;
};

// Leaves of some hours of one day: the day, from and to times; stored as
// that day at each time, a to time before the from time as typed.
class TsalEpfHourItemsGrid : public TsalEpfItemsGrid {
public:
    std::string ClassName() const override { return "TsalEpfHourItemsGrid"; }

    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* FromTimeCol = nullptr;
    TprmCustomColumn* ToTimeCol = nullptr;

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitDBInfo() override;
    void DoReadEpfRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) override;
    void DoWriteEpfRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) override;
};

// Leaves of whole days: stored from the start of the first day to the end
// (23:59:59.999) of the last.
class TsalEpfDayItemsGrid : public TsalEpfItemsGrid {
public:
    std::string ClassName() const override { return "TsalEpfDayItemsGrid"; }

    TprmCustomColumn* FromDateCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitDBInfo() override;
    void DoReadEpfRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) override;
    void DoWriteEpfRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) override;
};

// ---- the employee times -------------------------------------------------------------------------

// The lines of an employee-times document ("EptItems" under "EptmMaster"):
// one worked period of one employee each, from an in date and time to an out
// date and time, typed, generated from his shift (FillEmp) or paired from
// his punches (LoadAttends). A paired line keeps its two punches' ids (the
// row's tag the in punch, OutIDCol the out punch) and cannot be edited. A
// period over 12 hours is a warning period, over 16 an error period, drawn
// in their colours; a line over two days is written in red, a paired one in
// blue. Saving warns of both kinds, it refuses a line without employee or
// with its moments missing or reversed.
class TsalEptItemsGrid : public TsalDBGrid {
public:
    std::string ClassName() const override { return "TsalEptItemsGrid"; }

    // The warning and error periods among the lines the last LoadAttends made.
    Integer WrnCount() const { return FWrnCount; }
    Integer ErrCount() const { return FErrCount; }

    // The employee's shift periods (kind 0) of every day from vFrom to vTo,
    // after the last line; nothing for employee 0, a reversed range or an
    // employee without shift.
    void FillEmp(Integer vEmp, TDateTime vFrom, TDateTime vTo);
    // The employee's punches of the days from vFrom to vTo, paired.
    void LoadAttends(Integer vEmployee, TDateTime vFrom, TDateTime vTo);
    // The punches (by employee, then time) paired two by two per employee
    // into the grid's lines, which replace all it held; a punch later than
    // vTo opens no line.
    void LoadAttends(const TAttendsArr& vAttends, TDateTime vTo);

    // The active row's in and out moments (0 when the date is empty), its
    // period (0 unless out is later than in; then out - in + 1 ms) and what
    // the period makes of the row.
    TDateTime ActiveInDate() const;
    TDateTime ActiveOutDate() const;
    double ActivePeriod() const;
    bool ActivePeriodError() const;
    bool ActivePeriodWarning() const;
    bool ActivePeriodSameDate() const;
    TColor ActivePeriodColor() const;
    TColor ActivePeriodFontColor() const;

    // Whether a cell may be edited: not on a line paired from punches.
    bool CanEdit(Integer Row, Integer Col) override;

    TprmCustomColumn* InDateCol = nullptr;
    TprmCustomColumn* InDayCol = nullptr;
    TprmCustomColumn* InTimeCol = nullptr;
    TprmCustomColumn* OutDateCol = nullptr;
    TprmCustomColumn* OutDayCol = nullptr;
    TprmCustomColumn* OutTimeCol = nullptr;
    TprmCustomColumn* PeriodCol = nullptr;
    // Hidden: the out punch's id (punch ids are 64-bit; a row's number is not).
    TprmCustomColumn* OutIDCol = nullptr;

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;

private:
    // The period's text and the colours of the active row.
    void ShowPeriod();
    Integer FWrnCount = 0;
    Integer FErrCount = 0;
};

// ---- the contracts browse -----------------------------------------------------------------------

// Every employee's contracts, newest first, read only: FilterName "-" (ended
// ones), "+" (open ones) and a text that the employee, branch, way or dates
// contain (bound); OnlyActive those in force on the server's date. An ended
// contract is drawn in maroon. The row's tag is the contract's id.
class TsalEmpContractsGrid : public TvqeGrid {
public:
    TsalEmpContractsGrid();
    std::string ClassName() const override { return "TsalEmpContractsGrid"; }

    const std::string& FilterName() const { return FFilterName; }
    // A different text reads the list again.
    void SetFilterName(const std::string& Value);
    bool OnlyActive() const { return FOnlyActive; }
    // Always reads the list again.
    void SetOnlyActive(bool Value);

    void ReadData();
    // Deletes every ticked contract in one transaction of the session's,
    // then reads again; a failure (a contract still referred to) rolls the
    // whole deletion back and passes on. No question is asked here.
    void DeleteSelected();
    // The edit, end and new-contract dialogs; the list read again when they saved.
    bool EditSelected();
    bool EndSelected();
    bool NewEmpcContract();
    // The contract of the current row; 0 for none.
    Int64 SelectedID() const;

    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* EmployeeCol = nullptr;
    TprmCustomColumn* BranchCol = nullptr;
    TprmCustomColumn* CalcWayCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;
    TprmCustomColumn* EndDateCol = nullptr;
    TprmCustomColumn* EndCauseCol = nullptr;

protected:
    // The employee's card ("EmployeesCard") of the clicked row.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void CreateColumns() override;

private:
    std::string FFilterName;
    bool FOnlyActive = false;
};

// ---- the payroll lines --------------------------------------------------------------------------

namespace salGrids {
// The refusal of a payroll without a date, in the language store.
inline constexpr const char* PayrollNoDateMessage = "لا يحفظ المسير بلا تاريخ";
} // namespace salGrids

class TsalPayrollGrid : public TsalDBGrid {
public:
    TsalPayrollGrid();
    ~TsalPayrollGrid() override;
    std::string ClassName() const override { return "TsalPayrollGrid"; }

    // Every line of the contract periods ending by vToDate (now for 0), of
    // one calculation way, employee and branch where not 0. A failure rolls
    // the fill back, leaves the grid without lines and passes on.
    void Fill(TDateTime vToDate, Integer vCalc, Integer vEmp, Integer vBranch);
    // The annex's value for the active row (see the header).
    Currency GetAnnexValue(const TSalAnnexItem& vAnnex);

    const TSalAnnexes* Annexes() const { return FAnnexes.get(); }
    const TSalCalcWays* CalcWays() const { return FCalcWays.get(); }
    // The annex's column; nullptr for an annex the grid has none of.
    TprmCustomColumn* AnxCol(Integer vAnnex) const;
    // The calculation way of the row; nullptr for none.
    const TSalCalcWay* RowCalcWay(Integer vRow) const;
    // What the last fill and reads reported (an incident of an annex without
    // column, a cycle of annex formulas ...), one line each.
    const std::vector<std::string>& Notices() const { return FNotices; }
    // Whether the last fill failed: saving is refused until a fill or a read succeeds.
    bool FillFailed() const { return FFillFailed; }
    // The payroll whose lines the grid holds: its form's record, else the
    // last one read or written (0: a new payroll). A fill offers again the
    // periods this payroll holds.
    Int64 EditedPayroll() const;

    TprmCustomColumn* BranchCol = nullptr;
    TprmCustomColumn* ContractCol = nullptr;
    TprmCustomColumn* CurCol = nullptr;
    TprmCustomColumn* FromDateCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;
    TprmCustomColumn* CalcFromDateCol = nullptr;
    TprmCustomColumn* CalcToDateCol = nullptr;
    TprmCustomColumn* SalaryCol = nullptr;
    TprmCustomColumn* CalcSalaryCol = nullptr;
    TprmCustomColumn* CalcDaysCol = nullptr;
    TprmCustomColumn* DaysCol = nullptr;
    TprmCustomColumn* HoursCol = nullptr;
    TprmCustomColumn* HourChargeCol = nullptr;
    TprmCustomColumn* DayChargeCol = nullptr;
    TprmCustomColumn* HShiftCol = nullptr;
    TprmCustomColumn* HPresenceCol = nullptr;
    TprmCustomColumn* HAbsenceCol = nullptr;
    TprmCustomColumn* DFurloughCol = nullptr;
    TprmCustomColumn* HFurloughCol = nullptr;
    TprmCustomColumn* HOverTimeCol = nullptr;
    TprmCustomColumn* AnxTotalAddCol = nullptr;
    TprmCustomColumn* AnxTotalSubCol = nullptr;
    TprmCustomColumn* RoundCol = nullptr;
    TprmCustomColumn* DueSalaryCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCanDeleteRow(Integer /*Row*/, bool& Allowed) override { Allowed = false; }
    // vParams unused; the lines with the way of each line's own contract.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // vParams: "ProlDate", "Muniment", "Journal", "ProlNote".
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // "salaries->msgNoCalcWay" with the line number for a line without way.
    void DoInitPostValidators() override;
    // The lines and the payroll's annex values.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool CanReadData(Int64 vID) override;
    void ClearData() override;

private:
    void ComputeLines(TkvcSQLTransaction& vTransaction, TDateTime vToDate, Integer vCalc, Integer vEmp,
                      Integer vBranch);
    // vValue into the annex's column; an annex without column is reported.
    void SetAnnex(Integer vAnnex, Currency vValue, bool vAdd);
    void AddTotals();
    // The lines EditedPayroll holds in the database.
    Integer StoredLineCount();
    void Notice(const std::string& vText);

    std::unique_ptr<TSalAnnexes> FAnnexes;
    std::unique_ptr<TSalCalcWays> FCalcWays;
    std::vector<TprmCustomColumn*> FAnxCols;
    // The calculation way of each row (0: none), by row.
    std::vector<Integer> FRowWays;
    void SetRowWay(Integer vRow, const TSalCalcWay* vWay);
    // The annexes whose value is being worked out, innermost last.
    std::vector<Integer> FEvaluating;
    // The active row's contract and dates while a fill values its annexes.
    Int64 FRowContract = 0;
    // The row's contract facts and descriptors, read once a line for its formulas.
    bool FRowFactsRead = false;
    TEmpInfo FRowInfo;
    TKeyArray FRowDescriptors;
    // What a fill reads once for all its lines, the contracts' facts and
    // descriptors among them; nullptr outside a fill.
    TEmpAttendFacts* FFillFacts = nullptr;
    std::vector<std::string> FNotices;
    bool FFillFailed = false;
    Int64 FPayroll = 0;
    // A cycle of formulas is told once a line.
    bool FCycleTold = false;
};
