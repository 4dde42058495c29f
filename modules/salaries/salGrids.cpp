/*
 * Supplies the grids and columns of the salaries forms, above all the payroll grid, which computes
 * a payroll, reads it back, checks it and stores it with its voucher. Fill hands the work to
 * ComputeLines, which reads the periods, incidents and attendance for the lines together and then
 * works out one row at a time. Values live in the cells of the active row, so a loop sets the
 * active row before it touches a column, and DoWriteGrid later stores what the cells hold. The
 * calculation way of a row has no column: it is kept in FRowWays, filled by both ComputeLines and
 * DoReadGrid, and saving needs it for the accounts.
 */
#include "modules/salaries/salGrids.h"

#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"

#include "framework/database/kvHelpers.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <cmath>
#include <map>

namespace {

std::string SalGridText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer SalGridInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

TDateTime SalGridDate(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsDateTime(vCommand.Field(vField));
}

// Without a parameter bag the answer is 0, so the caller needs no null test of its own.
Integer SalParamInteger(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

// Hours kept to four decimals, as the hour columns show them.
Currency SalHours(double vHours) {
    return Currency::FromDouble(vHours);
}

// A payroll's lines as one array a column of "ProlItems" (PostgreSQL's
// array input form), each value as its parameter would have stored it: a
// date its day, a key 0 as null, an empty note as null, an amount exactly
// its four places, an hour count the shortest text of its double.
class TSalLineArrays {
public:
    // Each of these goes through Column, which also steps to the next place, so a line must give
    // every column once and in the order of kColumns. A column left out makes the following call
    // throw. Only the name is checked: the method chosen has to suit the Type listed for that
    // column.
    void Int(const char* vColumn, Int64 vValue) { Column(vColumn).Int(vValue); }
    void Key(const char* vColumn, Int64 vValue) { Column(vColumn).Key(vValue); }
    void Date(const char* vColumn, TDateTime vValue) { Column(vColumn).Date(rtl::DateOf(vValue), azdDay); }
    void Money(const char* vColumn, Currency vValue) { Column(vColumn).Money(vValue); }
    void Double(const char* vColumn, double vValue) { Column(vColumn).Double(vValue); }
    void Text(const char* vColumn, const std::string& vValue) { Column(vColumn).Text(vValue); }
    // "insert into ProlItems (PltmMaster, <columns>) select ?PltmMaster,
    // <columns> from unnest(cast(?<column> as <type>[]), ...)".
    // The text holds only the constant names and types below.
    std::string InsertSQL() const {
        // Every name is added with a leading comma, as in , "PltmNumber", "PltmFromDate", so that
        // the list can follow "PltmMaster" in the insert and ?PltmMaster in the select as it
        // stands. The alias list of r has nothing before it, hence substr(2), which drops the
        // first comma and space.
        std::string names, arrays;
        for (const TColumn& column : kColumns) {
            names += std::string(", \"Pltm") + column.Name + "\"";
            arrays += std::string(arrays.empty() ? "" : ", ") + "cast(?" + column.Name + " as " + column.Type + "[])";
        }
        // unnest over several arrays pairs their elements by position, so the third element of
        // every array makes the third line. It fills shorter arrays up with nulls, which is why
        // Column keeps all arrays at the same length. ?PltmMaster is one value repeated on every
        // row.
        return "insert into \"ProlItems\" (\"PltmMaster\"" + names + ") select ?PltmMaster" + names +
               " from unnest(" + arrays + ") as r(" + names.substr(2) + ")";
    }
    // The parameters carry the bare names of kColumns, without the Pltm of the table's columns.
    // PltmMaster is not among them and is bound by the caller. Bind belongs after the last
    // complete line.
    void Bind(TkvcSQLCommand& vCommand) const {
        for (size_t i = 0; i < std::size(kColumns); ++i)
            kvFields::WriteAsString(vCommand.Param(kColumns[i].Name), FArrays[i].Done());
    }

private:
    struct TColumn {
        const char* Name;
        const char* Type;
    };
    // The order here is the contract with DoWriteGrid, which gives its values in this very order,
    // and FArrays is parallel to it by index. A new column needs an entry here and a call at the
    // same place there. Type is the PostgreSQL element type used in the cast of the array.
    static constexpr TColumn kColumns[] = {
        {"Number", "integer"},     {"FromDate", "timestamp"},  {"ToDate", "timestamp"},
        {"CalcFromDate", "timestamp"}, {"CalcToDate", "timestamp"}, {"Employee", "integer"},
        {"Branch", "integer"},     {"Contract", "bigint"},     {"Cur", "integer"},
        {"Salary", "numeric"},     {"CalcSalary", "numeric"},  {"DueSalary", "numeric"},
        {"Round", "numeric"},      {"Note", "text"},           {"CalcDays", "integer"},
        {"Days", "integer"},       {"Hours", "integer"},       {"HourCharge", "numeric"},
        {"DayCharge", "numeric"},  {"HShift", "double precision"}, {"HPresence", "double precision"},
        {"HAbsence", "double precision"}, {"HFurlough", "double precision"}, {"DFurlough", "integer"},
        {"HOverTime", "double precision"},
    };
    // A line's values come in the columns' order, a line after another.
    TprmDBArrayText& Column(const char* vColumn) {
        // The string_view makes this a comparison of characters; two plain const char pointers
        // would compare addresses. A value out of order is refused here because it would otherwise
        // end up in another column's array.
        if (std::string_view(kColumns[FNext].Name) != vColumn)
            throw Exception(std::string("The payroll line's column ") + vColumn + " comes out of its place");
        TprmDBArrayText& array = FArrays[FNext];
        // The place wraps after the last column: with 25 columns, HOverTime at place 24 gives 25 %
        // 25 = 0, and the next line starts again at Number.
        FNext = (FNext + 1) % std::size(kColumns);
        return array;
    }
    TprmDBArrayText FArrays[std::size(kColumns)];
    size_t FNext = 0;
};

} // namespace

// ============================================================================
// TsalDBGrid
// ============================================================================

Integer TsalDBGrid::ActiveEmployee() const {
    // Callers take 0 as "no employee", which is also the answer of a grid that has no employee
    // column.
    return EmployeeCol != nullptr ? static_cast<Integer>(EmployeeCol->AsData64()) : 0;
}

// Appends one row for each loaded entry of the array, whose index is the employee's ID: an entry
// at place 12 that has a hit becomes a row of employee 12. Entries without a hit are gaps in the
// IDs and make no row.
void TsalDBGrid::LoadEmployees(const TKeyArray& vArr) {
    if (EmployeeCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    // Starting on the last row makes the first ActivateNextRow step past the existing rows, so
    // nothing already in the grid is overwritten.
    SetActiveRow(RowCount() - 1);
    for (size_t i = 0; i < vArr.size(); ++i) {
        if (!vArr[i].HasHit()) continue;
        ActivateNextRow();
        EmployeeCol->SetDataInfo(static_cast<Integer>(i), vArr[i].CodeName());
    }
}

void TsalDBGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqrDBGrid::DoIndicatorClick(Row, RowObject, Point);
    // The click can carry a row outside the grid, so the range is checked before the row is made
    // active and its employee is read.
    if (EmployeeCol == nullptr || Row < 0 || Row >= RowCount()) return;
    SetActiveRow(Row);
    const Integer employee = ActiveEmployee();
    if (employee == 0) return;
    (void)prmEngines::SeedList()->Execute("EmployeesCard", Int64{employee});
}

// Keeps barcode and employee in step, whichever of the two the user edits. Setting the other cell
// raises a change of its own, so FChangingBarcode shuts the method while it works. Changes made
// during a grid update are passed over too, which spares bulk loads a look-up for each cell.
void TsalDBGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqrDBGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || FChangingBarcode || IsUpdating()) return;
    if (Column == EmpBarcodeCol && EmployeeCol != nullptr) {
        FChangingBarcode = true;
        // The flag is cleared by a destructor so that a look-up that throws does not leave it set;
        // with it stuck, later edits would no longer be matched.
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FChangingBarcode};
        const std::string text = EmpBarcodeCol->AsString();
        // A choice from the list arrives as code and name joined by an en dash with spaces, such
        // as "1001 – Name", and only its code part is looked up. Text without that separator, as
        // typed or scanned, is taken whole as the code.
        const std::string code = text.find(" \u2013 ") != std::string::npos
                                     ? prmDBCtrls::ExtractCodePart(text)
                                     : text;
        EmpBarcodeCol->SetAsString(code);
        Integer id = 0;
        std::string codeName;
        TsalAgent* agent = salClasses::salAgent();
        // When there is no agent or the code is not found, the barcode cell is emptied and the
        // employee cell keeps what it had.
        if (agent != nullptr && agent->LookupBarcodeElement(code, id, codeName))
            EmployeeCol->SetDataInfo(id, codeName);
        else
            EmpBarcodeCol->SetAsString(std::string());
    } else if (Column == EmployeeCol && EmpBarcodeCol != nullptr) {
        FChangingBarcode = true;
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FChangingBarcode};
        // The other direction: the barcode follows the chosen employee, and is emptied when the
        // employee was cleared or no session is open.
        const Integer employee = ActiveEmployee();
        TvqeSession* session = vqeSession();
        EmpBarcodeCol->SetAsString(employee != 0 && session != nullptr ? session->LookupElmBarcode(employee)
                                                                       : std::string());
    }
}

// After a barcode found its employee, the cursor skips the employee cell that is already filled.
// The base call comes first because it makes the move, and the tests below look at the cell it
// arrived at. An empty employee cell is not skipped, so the user can pick one by hand.
void TsalDBGrid::DoCloseEdit(TprmCustomColumn* Column, bool Accept, TGridMove Move) {
    TvqrDBGrid::DoCloseEdit(Column, Accept, Move);
    if (Column == nullptr || Column != EmpBarcodeCol || !Accept || Move != gmNext) return;
    if (CurColumn() != EmployeeCol || CurCell() == nullptr) return;
    if (CurCell()->GetAsData64() != 0) MoveNext();
}

// ============================================================================
// Columns
// ============================================================================

std::unique_ptr<TprmCustomEdit> TServiceCol::CreateDataEdit() {
    return std::make_unique<TSalariesEdit>();
}

std::unique_ptr<TprmCustomEdit> TEmployeeCol::CreateDataEdit() {
    return std::make_unique<TsalEmployeeEdit>();
}

// The employee's ID serves as an account ID here, as it does for the voucher's bands in
// DoWriteGrid. The new row may have no cell, which counts as ID 0 and shows nothing.
void TEmployeeCol::DoRowChanged(Integer OldRow, Integer NewRow) {
    TprmDBDataColumn::DoRowChanged(OldRow, NewRow);
    const TprmGridCell* cell = GetCells(NewRow);
    const Int64 id = cell != nullptr ? cell->GetAsData64() : 0;
    if (id != 0 && vqaClasses::AccAgent() != nullptr) vqaClasses::ShowAccInfo(static_cast<Integer>(id));
}

std::unique_ptr<TprmCustomEdit> TEmpBarcodesCol::CreateDataEdit() {
    return std::make_unique<TEmpBarcodesEdit>();
}

std::unique_ptr<TprmCustomEdit> TShiftsCol::CreateDataEdit() {
    return std::make_unique<TShiftsEdit>();
}

std::unique_ptr<TprmCustomEdit> TFurKindsCol::CreateDataEdit() {
    return std::make_unique<TsalFurKindsEdit>();
}

std::unique_ptr<TprmCustomEdit> TAnnexesCol::CreateDataEdit() {
    auto edit = std::make_unique<TAnnexesEdit>();
    edit->SetAnxType(FAnxType);
    edit->SetAnxClass(FAnxClass);
    edit->SetLeach(FLeach);
    // On a furlough document only the annexes its kind lists are offered.
    auto* furloughs = dynamic_cast<TsalEpfItemsGrid*>(Grid());
    // The kind's list replaces the column's own Filter and is not combined with it. In another
    // sort of grid, or on a furlough document without a kind, the pointer is null and Filter
    // applies.
    const TsalEmpFurloughsMuniment* kind = furloughs != nullptr ? furloughs->FurloughsMunItem() : nullptr;
    edit->SetFilter(kind != nullptr ? kind->Annexes() : Filter);
    return edit;
}

TsalDescriptorCol::TsalDescriptorCol() {
    IncludeDscGuids({"Accounts", "Employees"});
}

std::string salGrids::DayName(Integer vDay) {
    // The language store translates the English names.
    static constexpr const char* cNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                             "Friday", "Saturday", "Sunday"};
    // Days count from 1 for Monday to 7 for Sunday, hence vDay - 1 as the index. Other numbers, 0
    // for "no day" among them, give an empty text instead of reading outside the array.
    if (vDay < 1 || vDay > 7) return std::string();
    return prmLangs::_(cNames[vDay - 1]);
}

void TsalDaysColumn::DoCreateRunTimeItems() {
    TprmDBComboColumn::DoCreateRunTimeItems();
    // The blank entry stands for day 0, so a row without a day has an item to show and the user
    // can take a chosen day back.
    Items().Add(std::string(), std::string(), 0, nullptr, -1);
    for (Integer day = 1; day <= 7; ++day) {
        const std::string name = salGrids::DayName(day);
        Items().Add(name, name, day);
    }
}

// The base list is kept and the employees are added to it, so the base call has to stay.
void TsalAccDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TaccDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Employees");
}

void TsalEmpContractDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("EmpContracts");
}

void TsalSQLDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqrSQLDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Archives");
    Guids.emplace_back(vqaClasses::DscGuidAccounts);
    Guids.emplace_back("Employees");
}

// ============================================================================
// TsalPayrollGrid
// ============================================================================

TsalPayrollGrid::TsalPayrollGrid() {
    SetSolid(true);
    // Its thirty columns keep their widths and scroll: shared out over the
    // screen's width their dates and amounts would not show.
    SetFullWidth(false);
}

TsalPayrollGrid::~TsalPayrollGrid() = default;

// FAnxCols is indexed directly by annex ID, so IDs that no annex uses hold null. The answer is
// also null for a negative ID or one above the highest at loading time; callers must test it.
TprmCustomColumn* TsalPayrollGrid::AnxCol(Integer vAnnex) const {
    if (vAnnex < 0 || static_cast<size_t>(vAnnex) >= FAnxCols.size()) return nullptr;
    return FAnxCols[static_cast<size_t>(vAnnex)];
}

// Null covers a row that has no entry, a stored 0, and a way that is not among the loaded ones.
// The validators report such a row as an error and DoWriteGrid throws on it, since the way
// supplies the accounts to post to.
const TSalCalcWay* TsalPayrollGrid::RowCalcWay(Integer vRow) const {
    if (vRow < 0 || static_cast<size_t>(vRow) >= FRowWays.size() || FCalcWays == nullptr) return nullptr;
    const Integer way = FRowWays[static_cast<size_t>(vRow)];
    return way != 0 ? FCalcWays->Find(way) : nullptr;
}

// The list grows as needed and fills gaps with 0, meaning no way: setting row 4 in a list of two
// makes it five long, with rows 2 and 3 at 0. It stands beside the grid, so code that clears the
// rows must clear FRowWays as well.
void TsalPayrollGrid::SetRowWay(Integer vRow, const TSalCalcWay* vWay) {
    if (vRow < 0) return;
    if (static_cast<size_t>(vRow) >= FRowWays.size()) FRowWays.resize(static_cast<size_t>(vRow) + 1, 0);
    FRowWays[static_cast<size_t>(vRow)] = vWay != nullptr ? vWay->ID : 0;
}

// A notice does not stop the computation: it is gathered in FNotices, which Fill empties at its
// start, and also goes to the log.
void TsalPayrollGrid::Notice(const std::string& vText) {
    FNotices.push_back(vText);
    prmClasses::LogWriteln(vText);
}

// Creation order is column order, so the annex columns are made between the fixed ones and the
// totals. The annexes and ways are loaded here once, and Fill and DoReadGrid work with these same
// objects.
void TsalPayrollGrid::DoInitDBInfo() {
    TsalDBGrid::DoInitDBInfo();
    SetTableName("ProlItems");
    SetIDFld("PltmMaster");

    // Marks each column it makes as read-only, since the values come from the computation. The
    // note is created further down without this helper and so is not marked.
    const auto column = [&](const TprmColumnClass& vClass, const char* vField, Integer vWidth) {
        TprmCustomColumn* result = CreateDBColumn(vClass, "ProlItems", vField, vWidth);
        result->SetReadOnly(true);
        return result;
    };
    // The barcode is shown only: it has no place among the stored columns of a line and comes from
    // the employee's record at each read.
    EmpBarcodeCol = column(prmGrids::ColumnClassOf<TEmpBarcodesCol>(), "EmpBarcode", 80);
    EmployeeCol = column(prmGrids::ColumnClassOf<TEmployeeCol>(), "PltmEmployee", 200);
    BranchCol = column(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "PltmBranch", 80);
    ContractCol = column(prmGrids::ColumnClassOf<TprmDBIntegerColumn>(), "PltmContract", 80);
    CurCol = column(prmGrids::ColumnClassOf<TprmDataColumn>(), "PltmCur", 80);
    FromDateCol = column(prmGrids::ColumnClassOf<TprmDBDateColumn>(), "PltmFromDate", 120);
    ToDateCol = column(prmGrids::ColumnClassOf<TprmDBDateColumn>(), "PltmToDate", 120);
    CalcFromDateCol = column(prmGrids::ColumnClassOf<TprmDBDateColumn>(), "PltmCalcFromDate", 120);
    CalcToDateCol = column(prmGrids::ColumnClassOf<TprmDBDateColumn>(), "PltmCalcToDate", 120);
    SalaryCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmSalary", 80);
    CalcSalaryCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmCalcSalary", 80);
    CalcDaysCol = column(prmGrids::ColumnClassOf<TprmIntegerColumn>(), "PltmCalcDays", 80);
    DaysCol = column(prmGrids::ColumnClassOf<TprmIntegerColumn>(), "PltmDays", 80);
    HoursCol = column(prmGrids::ColumnClassOf<TprmIntegerColumn>(), "PltmHours", 80);
    HourChargeCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmHourCharge", 80);
    DayChargeCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmDayCharge", 80);
    HShiftCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmHShift", 80);
    HPresenceCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmHPresence", 80);
    HAbsenceCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmHAbsence", 80);
    DFurloughCol = column(prmGrids::ColumnClassOf<TprmIntegerColumn>(), "PltmDFurlough", 80);
    HFurloughCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmHFurlough", 80);
    HOverTimeCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmHOverTime", 80);
    // Without a session (a designer) the grid has its line columns only.
    if (TkvcSQLTransaction* transaction = Transaction()) {
        FAnnexes = std::make_unique<TSalAnnexes>(*transaction);
        FCalcWays = std::make_unique<TSalCalcWays>(*transaction);
        // One slot more than the highest ID lets the ID itself be the index: with a highest ID of
        // 12 there are 13 slots, 0 to 12. The max guards against a negative highest ID, which
        // would turn into a huge size.
        FAnxCols.assign(static_cast<size_t>(std::max<Integer>(FAnnexes->MaxID(), 0)) + 1, nullptr);
    }
    for (Integer i = 0; FAnnexes != nullptr && i < FAnnexes->Count(); ++i) {
        const TSalAnnexItem& annex = FAnnexes->Items(i);
        // A negative ID cannot index FAnxCols, so such an annex gets no column.
        if (annex.ID < 0) continue;
        // The title tells how the annex counts: plus for one that is added, minus for one that is
        // taken off, and no sign for one that enters neither total.
        const char* sign = annex.Direction == 1 ? " + " : annex.Direction == -1 ? " - " : "";
        TprmCustomColumn* col = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>(),
                                               "_ANX" + std::to_string(annex.ID), annex.Name + sign, 80,
                                               "ProlAnnexes", "PlaxAnnex");
        col->SetReadOnly(true);
        FAnxCols[static_cast<size_t>(annex.ID)] = col;
    }
    AnxTotalAddCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmAnxTotalAdd", 80);
    AnxTotalSubCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmAnxTotalSub", 80);
    RoundCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmRound", 80);
    DueSalaryCol = column(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "PltmDueSalary", 80);
    NoteCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmStringColumn>(), "ProlItems", "PltmNote", 240);
    // The totals are hidden but still in use: AddTotals writes them and ComputeLines reads them
    // back for the gross salary.
    AnxTotalAddCol->SetHidden(true);
    AnxTotalSubCol->SetHidden(true);
    TranslateTitles();
}

void TsalPayrollGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TsalDBGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject == nullptr || RowObject->Tag() == 0) return;
    (void)prmEngines::SeedList()->Execute("EmployeeCard", RowObject->Tag());
}

// Writes to the active row. With vAdd the value goes on top of what the cell holds, otherwise it
// replaces it, so the order of the calls for one annex decides the result.
void TsalPayrollGrid::SetAnnex(Integer vAnnex, Currency vValue, bool vAdd) {
    TprmCustomColumn* col = AnxCol(vAnnex);
    if (col == nullptr) {
        // An annex made after the grid loaded its annexes has no column.
        Notice(rtl::Format("Annex %d has no column in the payroll: its value %s of line %d is left out",
                           {vAnnex, rtl::CurrToStr(vValue), ActiveRow() + 1}));
        return;
    }
    col->SetAsCurrency(vAdd ? col->AsCurrency() + vValue : vValue);
}

// Finds an annex's value under the way set by SetCalcWay: 0 if there is no way or the way lacks
// the annex, else the way's fixed value, else the result of the annex's formula. A formula may
// name other annexes, which brings it back here recursively. The active row must already hold its
// dates and calculated days, and FRowContract the line's contract.
Currency TsalPayrollGrid::GetAnnexValue(const TSalAnnexItem& vAnnex) {
    const TSalCalcWay* way = FAnnexes != nullptr ? FAnnexes->CalcWay() : nullptr;
    if (way == nullptr) return Currency();
    const TSalCalcAnnexItem* entry = way->Find(vAnnex.ID);
    if (entry == nullptr) return Currency();
    // A fixed value of 0 means that none is set, so the formula decides.
    if (entry->Value != Currency()) return entry->Value;
    // FEvaluating is the stack of annexes whose formulas are under way. If Anx3 uses Anx5 and Anx5
    // uses Anx3, the second request for 3 finds it on the stack, reports "Anx3 -> Anx5 -> Anx3"
    // and counts 0, which ends the recursion. FCycleTold holds this to one notice a line.
    if (std::find(FEvaluating.begin(), FEvaluating.end(), vAnnex.ID) != FEvaluating.end()) {
        std::string chain;
        for (Integer id : FEvaluating)
            chain += "Anx" + std::to_string(id) + " -> ";
        if (!FCycleTold)
            Notice(rtl::Format("The formulas of the annexes come back to themselves (%sAnx%d): Anx%d counts 0 in line %d",
                               {chain, vAnnex.ID, vAnnex.ID, ActiveRow() + 1}));
        FCycleTold = true;
        return Currency();
    }
    TsalAgent* agent = salClasses::salAgent();
    if (agent == nullptr) return Currency();
    FEvaluating.push_back(vAnnex.ID);
    // The pop happens even when the formula throws. An ID left on the stack would make a later
    // evaluation of that annex look like a cycle and count 0.
    struct TPop {
        std::vector<Integer>& List;
        ~TPop() { List.pop_back(); }
    } pop{FEvaluating};
    // The contract's facts are read when the line's first formula needs them, and then shared by
    // its other annexes and nested calls. ComputeLines lowers the flag for each line. During a
    // fill they come from the facts gathered for all contracts, otherwise from the agent.
    if (!FRowFactsRead) {
        if (FFillFacts != nullptr) {
            FRowInfo = FFillFacts->ContractInfo(FRowContract);
            FRowDescriptors = FFillFacts->ContractDescriptors(FRowContract);
        } else {
            FRowInfo = agent->LookupEmpcInfo(FRowContract);
            FRowDescriptors = agent->EnumEmpcDescriptors(FRowContract);
        }
        FRowFactsRead = true;
    }
    std::unique_ptr<TprmFormula> formula = agent->CreateAnnexFormula(
        *FAnnexes, vAnnex.ID, FRowInfo, FRowDescriptors, [this](TprmFormulaVarItem* Sender) -> Variant {
            if (Sender == nullptr || FAnnexes == nullptr) return Variant(0);
            // A variable is first looked up by its own name, then as "Anx" and a number: "Anx12"
            // asks for annex 12. What follows may be no number, or one too large, and std::stoi
            // throws for both; the catch turns that into an unknown annex, which counts 0.
            const TSalAnnexItem* other = FAnnexes->Find(std::string_view(Sender->Name()));
            if (other == nullptr && Sender->Name().rfind("Anx", 0) == 0) {
                try {
                    other = FAnnexes->Find(std::stoi(Sender->Name().substr(3)));
                } catch (const std::exception&) {
                    other = nullptr;
                }
            }
            if (other == nullptr) return Variant(0);
            return Variant(GetAnnexValue(*other));
        });
    TprmFormulaVarItems& vars = formula->Variables();
    // TotalDays is the length of the whole period and CalcDays that of the part being paid, so a
    // formula can prorate by their ratio. Each is set only where the formula has such a variable.
    const Integer totalDays = salClasses::PeriodDays(FromDateCol->AsDateTime(), ToDateCol->AsDateTime());
    if (TprmFormulaVarItem* item = vars.Find("TotalDays")) item->SetValue(Variant(totalDays));
    if (TprmFormulaVarItem* item = vars.Find("CalcDays")) item->SetValue(Variant(CalcDaysCol->AsInteger()));
    return formula->AsCurrency();
}

// Sums the annex cells of the active row, so it must run after the last SetAnnex of that row. Both
// sums keep the sign of their cells: additions of 100 and 20 and a deduction of 30 give 120 and
// 30, and the subtraction is left to the gross. An annex with another Direction enters neither.
void TsalPayrollGrid::AddTotals() {
    Currency add, sub;
    if (FAnnexes == nullptr) return;
    for (Integer i = 0; i < FAnnexes->Count(); ++i) {
        const TSalAnnexItem& annex = FAnnexes->Items(i);
        TprmCustomColumn* col = AnxCol(annex.ID);
        if (col == nullptr) continue;
        if (annex.Direction == -1) sub += col->AsCurrency();
        if (annex.Direction == 1) add += col->AsCurrency();
    }
    AnxTotalAddCol->SetAsCurrency(add);
    AnxTotalSubCol->SetAsCurrency(sub);
}

// Replaces the grid's content with a newly computed payroll up to vToDate, where 0 means now. A 0
// for vCalc, vEmp or vBranch leaves that filter out. Nothing is stored here; on failure the grid
// is left empty and the exception goes on to the caller.
void TsalPayrollGrid::Fill(TDateTime vToDate, Integer vCalc, Integer vEmp, Integer vBranch) {
    // This test stands ahead of everything else because the destructor of TEnd below uses FAnnexes
    // without a test, and because a grid that was never set up is then refused with its rows
    // untouched.
    if (FAnnexes == nullptr || FCalcWays == nullptr) throw Exception("Cannot fill the payroll: its lines are not set up");
    FNotices.clear();
    prmClasses::LogBeginTick();
    BeginUpdate();
    // Ends the grid's update, the log's tick and the annexes' current way on every way out,
    // including the throws below.
    struct TEnd {
        TsalPayrollGrid& Grid;
        ~TEnd() {
            Grid.FAnnexes->SetCalcWay(nullptr);
            Grid.EndUpdate();
            (void)prmClasses::LogEndTick("Fill Salary");
        }
    } end{*this};
    Clear();
    FRowWays.clear();
    const TDateTime date = vToDate.Value != 0 ? vToDate : rtl::Now();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot fill the payroll: no session is open");
    StartTransaction();
    try {
        if (salClasses::salAgent() == nullptr)
            throw Exception("Cannot fill the payroll: the salaries agent is not open");
        const salClasses::TEditedPayrollScope edited(*transaction, EditedPayroll());
        ComputeLines(*transaction, date, vCalc, vEmp, vBranch);
        StopTransaction(true);
    } catch (...) {
        StopTransaction(false);
        // Half a payroll is never offered for saving.
        Clear();
        FRowWays.clear();
        // The flag outlives this call: it makes DoInitPostValidators refuse the save until a fill
        // succeeds or the payroll is read again. The empty grid alone would otherwise look like a
        // payroll without lines.
        FFillFailed = true;
        SetModified(false);
        throw;
    }
    FFillFailed = false;
    SetModified(true);
}

namespace {

// One line of the periods a fill computes, as "viewEmpCalcWays" gives it.
struct TPayrollFillLine {
    Int64 Contract = 0;
    Integer Employee = 0;
    Integer CalcWay = 0;
    Integer Cur = 0;
    Integer Branch = 0;
    std::string CurName, Code, Name, Barcode, BranchName;
    // From and To bound the whole period, CalcFrom and CalcTo the days in it that count for this
    // contract. Their lengths become TotalDays and CalcDays in the formulas.
    TDateTime From, To, CalcFrom, CalcTo;
    Currency Salary;
};

// An incident's value on its day, for the one statement of a fill.
struct TPayrollFillIncident {
    TDateTime Date;
    Integer Annex = 0;
    Currency Value;
};

} // namespace

// Works in two stages: first it gathers the lines and all they depend on with a few statements,
// then it computes row by row without asking for each line's data again. Within a row the order is
// fixed: dates and salary, formulas, incidents, attendance, totals, then the due salary, each step
// using cells the earlier ones filled.
void TsalPayrollGrid::ComputeLines(TkvcSQLTransaction& vTransaction, TDateTime vToDate, Integer vCalc, Integer vEmp,
                                   Integer vBranch) {
    TSQLGather gather(TSQLName("viewEmpCalcWays"));
    gather.RegisterField({"EmpcID", "EmpcEmployee", "EmpcCalcWay", "EmpcCur", "EmpcCurName", "FromDate", "ToDate",
                          "FromCalcDate", "ToCalcDate", "ElmCode", "ElmName", "ElmBarcode", "EmpcSalary", "EmpcDate",
                          "EmpcBranch", "EmpcFinalDate", "BrnName"});
    // Only periods that have ended by the day of vToDate give lines. The time of day is cut off,
    // so a date taken from Now works like a plain one.
    gather.FilterDate(TSQLName("ToDate"), rtl::DateOf(vToDate), "<=");
    if (vEmp != 0) gather.FilterNumber(TSQLName("EmpcEmployee"), Int64(vEmp), "=", "and");
    if (vBranch != 0) gather.FilterNumber(TSQLName("EmpcBranch"), Int64(vBranch), "=", "and");
    if (vCalc != 0) gather.FilterNumber(TSQLName("EmpcCalcWay"), Int64(vCalc), "=", "and");
    // An employee's two contracts in one period: the earlier first.
    gather.RegisterOrder(std::vector<TSQLName>{"EmpcEmployee", "FromDate", "EmpcDate", "EmpcID"}, false);
    // The ways' periods go with the statement, as arrays: no temporary
    // table and view made for each fill (their statements are a fresh
    // server session's slowest ones).
    TprmDBArrayText ways, froms, tos;
    // The three arrays grow together, one element each per period, since unnest pairs them by
    // position into one row of way, start and end.
    for (const salClasses::TSalCalcPeriod& period : salClasses::CalcPeriods(*FCalcWays, vToDate)) {
        ways.Int(period.Way);
        froms.Date(period.From, azdDay);
        tos.Date(period.To, azdDay);
    }
    // The second named query takes the name that the gathered select reads from, and in PostgreSQL
    // a name given in the with clause goes before a table or view of the same name. "CalcDates"
    // stands first because a named query can read only those ahead of it.
    const std::string select =
        std::string("with \"CalcDates\" (\"CcdWay\", \"CcdFromDate\", \"CcdToDate\") as (select * from "
                    "unnest(cast(?CcdWays as integer[]), cast(?CcdFromDates as date[]), cast(?CcdToDates as date[]))),\n"
                    "\"viewEmpCalcWays\" as (") +
        salClasses::EmpCalcWaysSelectSQL + ")\n" + gather.MakeSelectSQL().str();

    // The lines first, then what every line needs read once for all of
    // them: a statement a line would be thousands of round trips.
    std::vector<TPayrollFillLine> lines;
    {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(select);
        kvFields::WriteAsString(command->Param("CcdWays"), ways.Done());
        kvFields::WriteAsString(command->Param("CcdFromDates"), froms.Done());
        kvFields::WriteAsString(command->Param("CcdToDates"), tos.Done());
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TPayrollFillLine& line = lines.emplace_back();
            line.Contract = kvFields::ReadAsInt64(command->Field("EmpcID"));
            line.Employee = SalGridInteger(*command, "EmpcEmployee");
            line.CalcWay = SalGridInteger(*command, "EmpcCalcWay");
            line.Cur = SalGridInteger(*command, "EmpcCur");
            line.CurName = SalGridText(*command, "EmpcCurName");
            line.Branch = SalGridInteger(*command, "EmpcBranch");
            line.BranchName = SalGridText(*command, "BrnName");
            line.Code = SalGridText(*command, "ElmCode");
            line.Name = SalGridText(*command, "ElmName");
            line.Barcode = SalGridText(*command, "ElmBarcode");
            line.From = SalGridDate(*command, "FromDate");
            line.To = SalGridDate(*command, "ToDate");
            line.CalcFrom = SalGridDate(*command, "FromCalcDate");
            line.CalcTo = SalGridDate(*command, "ToCalcDate");
            line.Salary = kvFields::ReadAsCurrency(command->Field("EmpcSalary"));
        }
    }
    // No matching contract leaves an empty grid and is not a failure. The return also guards
    // front() below, which must not be called on an empty list.
    if (lines.empty()) return;
    std::vector<Integer> employees;
    std::vector<Int64> contracts;
    // The widest range over all lines, so that one read serves them all: lines of 1 to 31 January
    // and 15 January to 14 February give 1 January to 14 February. Each line later picks its own
    // days out of it.
    TDateTime first = lines.front().From, last = lines.front().To;
    for (const TPayrollFillLine& line : lines) {
        // Comparing with the last entry is enough to leave out repeats because the lines come
        // ordered by employee. With another order an employee could be listed more than once.
        if (employees.empty() || employees.back() != line.Employee) employees.push_back(line.Employee);
        contracts.push_back(line.Contract);
        if (line.From.Value < first.Value) first = line.From;
        if (line.To.Value > last.Value) last = line.To;
    }
    TprmDBArrayText employeeIDs;
    for (Integer id : employees)
        employeeIDs.Int(id);

    std::map<Integer, std::vector<TPayrollFillIncident>> incidents;
    {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
            "select \"IdtmEmployee\", \"IdtmDate\", \"IdtmAnnex\", \"IdtmDueValue\" from \"IncdItems\" where "
            "\"IdtmEmployee\" = any(cast(?Employees as integer[])) and \"IdtmDate\" between ?FromDate and ?ToDate");
        kvFields::WriteAsString(command->Param("Employees"), employeeIDs.Done());
        kvFields::WriteAsDateTime(command->Param("FromDate"), rtl::DateOf(first));
        // The end of the day is needed since "between" includes its bounds but would miss an
        // incident later on the last day if the bound were midnight.
        kvFields::WriteAsDateTime(command->Param("ToDate"), rtl::EndOfTheDay(last));
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TPayrollFillIncident& incident = incidents[SalGridInteger(*command, "IdtmEmployee")].emplace_back();
            incident.Date = SalGridDate(*command, "IdtmDate");
            incident.Annex = SalGridInteger(*command, "IdtmAnnex");
            incident.Value = kvFields::ReadAsCurrency(command->Field("IdtmDueValue"));
        }
    }
    // The shifts, times and furloughs of all the lines' employees, each read
    // by one statement, and the facts and descriptors of all their contracts
    // when a formula first needs them: the annexes' formulas of the lines and
    // those of their attendance evaluation read the same ones.
    TEmpAttendFacts facts(vTransaction, employees, first, last);
    facts.AddContracts(contracts);
    // GetAnnexValue reads from these facts through the member pointer. They are a local object, so
    // forgetFacts, declared after them and destroyed before them, sets the pointer back to null
    // even when a line throws.
    FFillFacts = &facts;
    struct TForgetFacts {
        TsalPayrollGrid& Grid;
        ~TForgetFacts() { Grid.FFillFacts = nullptr; }
    } forgetFacts{*this};

    TvqeSession* session = vqeSession();
    TsalShiftItems shifts(vTransaction, session != nullptr ? &session->Muniments() : nullptr);
    Integer row = 0;
    for (const TPayrollFillLine& line : lines) {
        // row is already one ahead after this line, hence row - 1 for the same row below and
        // ActiveRow() + 1 in the messages, which count from 1.
        SetActiveRow(row++);
        FCycleTold = false;
        const TSalCalcWay* way = FCalcWays->Find(line.CalcWay);
        SetRowWay(row - 1, way);
        // The contract changes and the facts flag drops together. If the flag stayed up, the
        // formulas of this line would use the facts of the previous contract.
        FRowContract = line.Contract;
        FRowFactsRead = false;
        const Integer employee = line.Employee;
        // Barcode and employee are set side by side from the line. Fill has the grid in an update,
        // during which DoCellChanged does not look one up from the other.
        EmpBarcodeCol->SetAsString(line.Barcode);
        EmployeeCol->SetDataInfo(employee, prmStrings::MergeCode(line.Code, line.Name));
        BranchCol->SetDataInfo(line.Branch, line.BranchName);
        ContractCol->SetAsInt64(FRowContract);
        CurCol->SetDataInfo(line.Cur, line.CurName);
        const TDateTime from = line.From;
        const TDateTime to = line.To;
        const TDateTime calcFrom = line.CalcFrom;
        const TDateTime calcTo = line.CalcTo;
        FromDateCol->SetAsDateTime(from);
        ToDateCol->SetAsDateTime(to);
        CalcFromDateCol->SetAsDateTime(calcFrom);
        CalcToDateCol->SetAsDateTime(calcTo);
        const Currency salary = line.Salary;
        SalaryCol->SetAsCurrency(salary);
        CalcDaysCol->SetAsInteger(salClasses::PeriodDays(calcFrom, calcTo));
        // A line whose way is not found is still computed, with zero charges, days and hours, so
        // that the user sees it; saving then refuses it by its row number.
        const Currency dayCharge = way != nullptr ? way->DayCharge(salary) : Currency();
        DaysCol->SetAsInteger(way != nullptr ? way->Days : 0);
        HoursCol->SetAsInteger(way != nullptr ? way->Hours : 0);
        HourChargeCol->SetAsCurrency(way != nullptr ? way->HourCharge(salary) : Currency());
        DayChargeCol->SetAsCurrency(dayCharge);
        CalcSalaryCol->SetAsCurrency(salClasses::CalcSalary(salary, dayCharge, from, to, calcFrom, calcTo));

        // The way is set only now, with the dates and calculated days in their cells, and must be
        // set before the first GetAnnexValue, which answers 0 without one.
        FAnnexes->SetCalcWay(way);
        {
            struct TClearWay {
                TSalAnnexes& Annexes;
                ~TClearWay() { Annexes.SetCalcWay(nullptr); }
            } clearWay{*FAnnexes};
            for (Integer i = 0; i < FAnnexes->Count(); ++i) {
                const TSalAnnexItem& annex = FAnnexes->Items(i);
                // These annexes get no value from a formula here. Incidents and attendance can
                // still give them one below, as those steps do not look at the class.
                if (annex.AnxClass == salDBCtrls::PersonnelAnnexClass || annex.IsManual) continue;
                SetAnnex(annex.ID, GetAnnexValue(annex), false);
            }
        }

        // The line's incidents from the day of its start to the end of its
        // last day, summed by annex.
        if (const auto found = incidents.find(employee); found != incidents.end()) {
            // Values are summed first because SetAnnex replaces the cell: two incidents of 50 and
            // 20 on one annex must arrive as 70, while setting them one by one would leave the
            // last.
            std::map<Integer, Currency> sums;
            const double since = rtl::DateOf(from).Value;
            const double until = rtl::EndOfTheDay(to).Value;
            // The incidents were read for the widest range of all lines, and an employee may have
            // several lines, so each line takes only what falls within its own days.
            for (const TPayrollFillIncident& incident : found->second)
                if (incident.Date.Value >= since && incident.Date.Value <= until) sums[incident.Annex] += incident.Value;
            // An incident sum takes the place of the formula's value, and the attendance value is
            // added after it. With a formula giving 100, incidents of 30 and attendance of 5, the
            // cell ends at 35; without incidents it would be 105.
            for (const auto& [annex, value] : sums)
                SetAnnex(annex, value, false);
        }

        TEmpShiftDates dates;
        // When no dates can be set up for the contract, the hour cells and the annexes are left as
        // they are and the line goes on to its totals.
        if (facts.InitDates(dates, FRowContract, employee, from, to)) {
            const TEmpTimesData times = shifts.Process(dates, -1, facts);
            HShiftCol->SetAsCurrency(SalHours(times.Shift));
            HPresenceCol->SetAsCurrency(SalHours(times.Presence));
            HAbsenceCol->SetAsCurrency(SalHours(times.Absence));
            // The furlough days come as a double and are kept as whole days, halves rounded away
            // from zero: 1.5 becomes 2.
            DFurloughCol->SetAsInteger(static_cast<Integer>(std::lround(times.DFurlough)));
            HFurloughCol->SetAsCurrency(SalHours(times.HFurlough));
            HOverTimeCol->SetAsCurrency(SalHours(times.OverTime));
            // The index in this list is the annex ID, and Hit tells an annex that attendance
            // touched from an empty slot.
            for (size_t annex = 0; annex < times.Annexes.size(); ++annex)
                if (times.Annexes[annex].Hit != 0)
                    SetAnnex(static_cast<Integer>(annex), times.Annexes[annex].Value, true);
        }

        // Has to follow the three sources of annex values, since it reads the finished cells and
        // the gross is built from its totals: 3000 calculated, 200 added and 50 taken off give
        // 3150.
        AddTotals();
        const Currency gross = CalcSalaryCol->AsCurrency() + AnxTotalAddCol->AsCurrency() - AnxTotalSubCol->AsCurrency();
        Currency rounding;
        // DueSalary also fills rounding through its last argument, so the rounding cell can be set
        // only after this call. Without a way the rounding step passed is 0.
        DueSalaryCol->SetAsCurrency(salClasses::DueSalary(gross, way != nullptr ? way->Round : Currency(), rounding));
        RoundCol->SetAsCurrency(rounding);
    }
    FRowContract = 0;
}

// ---- reading, checking and writing ------------------------------------------------------------

void TsalPayrollGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    // FCalcWays is made together with FAnnexes, so this one test covers both.
    if (transaction == nullptr || FAnnexes == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    FRowWays.clear();
    FFillFailed = false;
    TSQLGather gather(TSQLName("ProlItems"));
    gather.RegisterField({"PltmFromDate", "PltmToDate", "PltmCalcFromDate", "PltmCalcToDate", "PltmEmployee",
                          "PltmBranch", "PltmContract", "PltmCur", "PltmSalary", "PltmCalcSalary", "PltmRound",
                          "PltmDueSalary", "PltmNote", "PltmHours", "PltmDays", "PltmCalcDays", "PltmHourCharge",
                          "PltmDayCharge", "PltmHShift", "PltmHPresence", "PltmHAbsence", "PltmHFurlough",
                          "PltmDFurlough", "PltmHOverTime"});
    // The way of the line's own contract: a later change of the employee's
    // way does not move a stored line to other accounts.
    gather.RegisterField(TSQLText("kk.\"EmpcCalcWay\""), {}, false, TSQLName("EmpcCalcWay"));
    gather.RegisterField(TSQLText("ee.\"ElmCode\""), {}, false, TSQLName("EmpCode"));
    // The employee's and the branch's names both sit in a column called "ElmName", so each gets an
    // alias of its own to be told apart in the result.
    gather.RegisterField(TSQLText("ee.\"ElmName\""), {}, false, TSQLName("EmpName"));
    gather.RegisterField(TSQLText("ee.\"ElmBarcode\""), {}, false, TSQLName("EmpBarcode"));
    gather.RegisterField(TSQLText("bb.\"ElmName\""), {}, false, TSQLName("BrnName"));
    gather.RegisterField(TSQLText("cc.\"CurName\""), {}, false, TSQLName("CurName"));
    // The joins are left joins so that a stored line still shows when its contract, employee,
    // branch or currency cannot be found.
    gather.RegisterJoin(TSQLText("left join \"EmpContracts\" kk on kk.\"EmpcID\" = \"PltmContract\""));
    gather.RegisterJoin(TSQLText("left join \"viewEmployees\" ee on ee.\"EmpID\" = \"PltmEmployee\""));
    gather.RegisterJoin(TSQLText("left join \"Branches\" bb on bb.\"ElmID\" = \"PltmBranch\""));
    gather.RegisterJoin(TSQLText("left join \"Currencies\" cc on cc.\"CurID\" = \"PltmCur\""));
    // Every annex value of a line from one look-up of its rows: a join an
    // annex made the planner weigh a dozen joins' orders at every read.
    std::string annexValues;
    // Turns the annex rows of a line into columns: annex 7 becomes max(a."PlaxValue") filter
    // (where a."PlaxAnnex" = 7) as "Plax7". DoWriteGrid stores at most one row per line and annex,
    // so max only picks that value. An aggregate without grouping gives exactly one row, so a line
    // without annexes is kept.
    for (Integer i = 0; i < FAnnexes->Count(); ++i) {
        const std::string id = std::to_string(FAnnexes->Items(i).ID);
        gather.RegisterField(TSQLText::Trusted("anx.\"Plax" + id + "\""), {}, false, TSQLName("Plax" + id));
        annexValues += std::string(annexValues.empty() ? "" : ", ") + "max(a.\"PlaxValue\") filter (where a.\"PlaxAnnex\" = " +
                       id + ") as \"Plax" + id + "\"";
    }
    // With no annexes there are no fields to select, so the join is left out along with them.
    if (!annexValues.empty())
        gather.RegisterJoin(TSQLText::Trusted("left join lateral (select " + annexValues +
                                              " from \"ProlAnnexes\" a where a.\"PlaxMaster\" = \"PltmMaster\" and "
                                              "a.\"PlaxNumber\" = \"PltmNumber\") anx on true"));
    gather.FilterNumber(TSQLName("PltmMaster"), vID, "=", "and");
    // The number is the row's index at saving time, so this order brings the lines back as they
    // were.
    gather.RegisterOrder(std::vector<TSQLName>{"PltmMaster", "PltmNumber"}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        // A missing way does not stop the reading. The line is shown, and the validators object
        // only when the payroll is to be saved.
        const TSalCalcWay* way = FCalcWays->Find(SalGridInteger(*command, "EmpcCalcWay"));
        SetRowWay(row - 1, way);
        EmpBarcodeCol->SetAsString(SalGridText(*command, "EmpBarcode"));
        FromDateCol->SetAsDateTime(SalGridDate(*command, "PltmFromDate"));
        ToDateCol->SetAsDateTime(SalGridDate(*command, "PltmToDate"));
        CalcFromDateCol->SetAsDateTime(SalGridDate(*command, "PltmCalcFromDate"));
        CalcToDateCol->SetAsDateTime(SalGridDate(*command, "PltmCalcToDate"));
        SalaryCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PltmSalary")));
        CalcSalaryCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PltmCalcSalary")));
        NoteCol->SetAsString(SalGridText(*command, "PltmNote"));
        CalcDaysCol->SetAsInteger(SalGridInteger(*command, "PltmCalcDays"));
        DaysCol->SetAsInteger(SalGridInteger(*command, "PltmDays"));
        HoursCol->SetAsInteger(SalGridInteger(*command, "PltmHours"));
        HourChargeCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PltmHourCharge")));
        DayChargeCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PltmDayCharge")));
        RoundCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PltmRound")));
        DueSalaryCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PltmDueSalary")));
        HShiftCol->SetAsCurrency(SalHours(kvFields::ReadAsDouble(command->Field("PltmHShift"))));
        HPresenceCol->SetAsCurrency(SalHours(kvFields::ReadAsDouble(command->Field("PltmHPresence"))));
        HAbsenceCol->SetAsCurrency(SalHours(kvFields::ReadAsDouble(command->Field("PltmHAbsence"))));
        HFurloughCol->SetAsCurrency(SalHours(kvFields::ReadAsDouble(command->Field("PltmHFurlough"))));
        DFurloughCol->SetAsInteger(SalGridInteger(*command, "PltmDFurlough"));
        HOverTimeCol->SetAsCurrency(SalHours(kvFields::ReadAsDouble(command->Field("PltmHOverTime"))));
        ContractCol->SetAsInt64(kvFields::ReadAsInt64(command->Field("PltmContract")));
        CurCol->SetDataInfo(SalGridInteger(*command, "PltmCur"), SalGridText(*command, "CurName"));
        BranchCol->SetDataInfo(SalGridInteger(*command, "PltmBranch"), SalGridText(*command, "BrnName"));
        EmployeeCol->SetDataInfo(SalGridInteger(*command, "PltmEmployee"),
                                 prmStrings::MergeCode(SalGridText(*command, "EmpCode"),
                                                       SalGridText(*command, "EmpName")));
        for (Integer i = 0; i < FAnnexes->Count(); ++i) {
            const TSalAnnexItem& annex = FAnnexes->Items(i);
            TprmCustomColumn* col = AnxCol(annex.ID);
            if (col == nullptr) continue;
            col->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("Plax" + std::to_string(annex.ID))));
        }
        // The totals are not stored with the line, so they are worked out again from the annex
        // cells just set.
        AddTotals();
    }
}

void TsalPayrollGrid::DoInitPostValidators() {
    TsalDBGrid::DoInitPostValidators();
    // The first argument of each item is the faulty condition, true when the message applies.
    // Errors are used where the payroll cannot be stored rightly, and the warning further down
    // where the user may know better.
    TprmValidateItem::Create(FFillFailed, prmLangs::_("تعذر احتساب المسير، أعد الاحتساب قبل الحفظ"), vkError, this);
    for (Integer row = 0; row < RowCount(); ++row)
        TprmValidateItem::Create(RowCalcWay(row) == nullptr,
                                 prmLangs::_("salaries->msgNoCalcWay") + " " + std::to_string(row + 1) + "{$t-}",
                                 vkError, this);
    // A fill that gives fewer lines than the payroll holds would drop the
    // others and their postings: the user says so first.
    const Integer stored = StoredLineCount();
    TprmValidateItem::Create(RowCount() < stored,
                             rtl::Format(prmLangs::_("الاحتساب اعطى %d سطرا والمسير المحفوظ فيه %d: ستحذف بقية السطور"),
                                         {RowCount(), stored}) +
                                 "{$t-}",
                             vkWarning, this);
}

// The form's ID comes first. FPayroll serves a grid that stands without a form; CanReadData and
// DoWriteGrid set it and ClearData takes it back to 0.
Int64 TsalPayrollGrid::EditedPayroll() const {
    if (const TprmDBForm* form = ParentDBForm()) return form->ID();
    return FPayroll;
}

// Counts in the database and not in the grid, whose rows a new fill has already replaced.
Integer TsalPayrollGrid::StoredLineCount() {
    const Int64 payroll = EditedPayroll();
    TkvcSQLTransaction* transaction = Transaction();
    if (payroll == 0 || transaction == nullptr) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select count(*) from \"ProlItems\" where \"PltmMaster\" = ?Payroll");
    kvFields::WriteAsInt64(command->Param("Payroll"), payroll);
    if (!command->Execute(true) || command->Done()) return 0;
    return static_cast<Integer>(kvFields::ReadAsInt64(command->Fields()->Items(0)));
}

bool TsalPayrollGrid::CanReadData(Int64 vID) {
    // Kept before the base class answers, so EditedPayroll knows the ID whatever that answer is.
    FPayroll = vID;
    return TsalDBGrid::CanReadData(vID);
}

void TsalPayrollGrid::ClearData() {
    FPayroll = 0;
    TsalDBGrid::ClearData();
}

void TsalPayrollGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The annex values go first, so that the new ones never meet the old.
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText("delete from \"ProlAnnexes\" where \"PlaxMaster\" = ?PlaxMaster"), "delete");
    kvFields::WriteAsInt64(command->Param("PlaxMaster"), vID);
    (void)command->Execute(false);
    TsalDBGrid::DeleteItems(vID, vParams);
}

// Goes through the rows once, collecting the line values, the annex values and the voucher's bands
// side by side, and only then sends the inserts and writes the voucher. A row that cannot be
// stored throws during the walk, before the first insert. The rows are only inserted here;
// removing the old ones is the task of DeleteItems.
void TsalPayrollGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = Transaction();
    TAccAgent* accAgent = vqaClasses::AccAgent();
    if (transaction == nullptr || accAgent == nullptr || FAnnexes == nullptr)
        throw Exception("Cannot save the payroll: the accounting agent is not open");
    TCurInfArray currencies;
    accAgent->InitCurrencies(currencies);
    const Integer muniment = SalParamInteger(vParams, "Muniment");
    // Stays false, meaning a detailed voucher, when no session is open or the document's kind is
    // not a payroll one.
    bool concise = false;
    if (TvqeSession* session = vqeSession())
        if (const auto* kind = dynamic_cast<const TsalPayrollMuniment*>(session->Muniments().GetMunItem(muniment)))
            concise = kind->ConciseVoucher();

    // The lines go in one statement, each column an array, and the annex
    // values in another after them: a statement a line, or ten an
    // employee, would be thousands of round trips.
    TSalLineArrays lines;
    TprmDBArrayText annexNumbers, annexIDs, annexValues;

    // A missing parameter bag counts as a missing date and is refused by the next test, before
    // anything is collected.
    const TDateTime payrollDate =
        vParams != nullptr ? prmClasses::ParamAsDateTime(vParams->ItemOfName("ProlDate")) : TDateTime();
    // A voucher without a date falls in no period of the books.
    if (payrollDate.Value == 0) throw Exception(prmLangs::_(salGrids::PayrollNoDateMessage));
    FPayroll = vID;
    TVouWriter writer;
    if (vParams != nullptr) {
        writer.SetDate(payrollDate);
        writer.SetJournal(prmClasses::ParamAsInt64(vParams->ItemOfName("Journal")));
        writer.SetNote(prmClasses::ParamAsString(vParams->ItemOfName("ProlNote")));
    }
    writer.SetMuniment(muniment);
    // The payroll's ID goes into the voucher as its reference; together with the document kind it
    // is what finds the voucher again at the next save.
    writer.SetRefID(vID);
    // The voucher's head is in the base currency, while each band carries the currency and rate of
    // its own line.
    writer.SetCur(accAgent->BaseCur().ID);
    writer.SetEqu(accAgent->BaseCur().Equ);

    const std::string dueNote = prmLangs::_("استحقاق راتب");
    const std::string roundNote = prmLangs::_("تقريب راتب");
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const TSalCalcWay* way = RowCalcWay(row);
        if (way == nullptr)
            throw Exception(prmLangs::_("salaries->msgNoCalcWay") + " " + std::to_string(row + 1));
        const Integer cur = CurCol->AsData();
        // The array is indexed by currency ID, and a slot within its size may still be unfilled.
        // Comparing the slot's own ID catches that, so no line is posted at the rate of an empty
        // slot.
        const bool loaded = cur > 0 && static_cast<size_t>(cur) < currencies.size() &&
                            currencies[static_cast<size_t>(cur)].ID == cur;
        if (!loaded)
            throw Exception(rtl::Format(prmLangs::_("لا يحفظ سطر المسير %d: عملته %d ليست من العملات المعرفة"),
                                        {row + 1, cur}));
        const double equ = currencies[static_cast<size_t>(cur)].Equ;

        // The number is the row index from 0. The annex rows below use the same number, and
        // DoReadGrid matches them to their line by it. The calls from here on must keep the order
        // of kColumns.
        lines.Int("Number", row);
        lines.Date("FromDate", FromDateCol->AsDateTime());
        lines.Date("ToDate", ToDateCol->AsDateTime());
        lines.Date("CalcFromDate", CalcFromDateCol->AsDateTime());
        lines.Date("CalcToDate", CalcToDateCol->AsDateTime());
        lines.Key("Employee", EmployeeCol->AsData64());
        lines.Key("Branch", BranchCol->AsData64());
        lines.Key("Contract", ContractCol->AsInt64());
        lines.Key("Cur", cur);
        lines.Money("Salary", SalaryCol->AsCurrency());
        lines.Money("CalcSalary", CalcSalaryCol->AsCurrency());
        lines.Money("DueSalary", DueSalaryCol->AsCurrency());
        lines.Money("Round", RoundCol->AsCurrency());
        lines.Text("Note", NoteCol->AsString());
        lines.Int("CalcDays", CalcDaysCol->AsInteger());
        lines.Int("Days", DaysCol->AsInteger());
        lines.Int("Hours", HoursCol->AsInteger());
        lines.Money("HourCharge", HourChargeCol->AsCurrency());
        lines.Money("DayCharge", DayChargeCol->AsCurrency());
        lines.Double("HShift", HShiftCol->AsCurrency().ToDouble());
        lines.Double("HPresence", HPresenceCol->AsCurrency().ToDouble());
        lines.Double("HAbsence", HAbsenceCol->AsCurrency().ToDouble());
        lines.Double("HFurlough", HFurloughCol->AsCurrency().ToDouble());
        lines.Int("DFurlough", DFurloughCol->AsInteger());
        lines.Double("HOverTime", HOverTimeCol->AsCurrency().ToDouble());

        writer.SetBranch(BranchCol->AsData());
        const TDateTime date = ToDateCol->AsDateTime();
        const std::string employeeText = EmployeeCol->AsString();
        const std::string bracketed = rtl::Format("[%s]", {employeeText});
        const std::string dueText = dueNote + rtl::Format("[%s]", {kvHelpers::udtDateToStr(date, '\0', ' ', false)});
        const Integer employee = EmployeeCol->AsData();
        const Currency due = DueSalaryCol->AsCurrency();
        // Posts to an account in the line's currency and rate, dated at the end of the line's
        // period and not at the payroll's date. Charges are positive and what the employee is owed
        // is negative, so the bands of a line are meant to cancel out.
        const auto band = [&](Currency vValue, Integer vAccount, const std::string& vNote) {
            (void)writer.RegisterBand(vValue, vAccount, date, cur, equ, std::string(), vNote, false);
        };
        // Adds to all three arrays at once, as their elements are paired by position in the
        // insert.
        const auto annexRow = [&](const TSalAnnexItem& vAnnex, Currency vValue) {
            annexNumbers.Int(row);
            annexIDs.Int(vAnnex.ID);
            annexValues.Money(vValue);
        };
        // The concise voucher has two bands a line: a due salary of 3150 goes to the salary
        // account as 3150 and to the employee as -3150. Annexes and rounding are already inside
        // that amount, but the annex values are still stored, for otherwise they would be gone at
        // the next read.
        if (concise) {
            if (due != Currency()) {
                band(due, way->AccSalary, bracketed);
                band(-due, employee, dueText);
            }
            for (Integer i = 0; i < FAnnexes->Count(); ++i) {
                const TSalAnnexItem& annex = FAnnexes->Items(i);
                const TprmCustomColumn* col = AnxCol(annex.ID);
                if (col != nullptr && col->AsCurrency() != Currency()) annexRow(annex, col->AsCurrency());
            }
        } else {
            // The detailed voucher splits the same amount into its parts. With no rounding, 3000
            // of salary, 200 added and 50 taken off meet -3150 for the employee, and the sum is 0.
            const Currency calc = CalcSalaryCol->AsCurrency();
            if (calc != Currency()) band(calc, way->AccSalary, bracketed);
            for (Integer i = 0; i < FAnnexes->Count(); ++i) {
                const TSalAnnexItem& annex = FAnnexes->Items(i);
                const TprmCustomColumn* col = AnxCol(annex.ID);
                // Zero values give neither a stored row nor a band.
                if (col == nullptr || col->AsCurrency() == Currency()) continue;
                const Currency value = col->AsCurrency();
                annexRow(annex, value);
                // An annex without an account of its own is posted to the salary account of the
                // line's way.
                const Integer account = annex.Account != 0 ? annex.Account : way->AccSalary;
                const std::string note = rtl::Format("%s [%s]", {annex.Name, employeeText});
                // Only the directions 1 and -1 are posted, just as AddTotals counts only these. An
                // annex with another direction is stored but leaves the voucher alone, since it is
                // not part of the due salary either.
                if (annex.Direction == 1) band(value, account, note);
                if (annex.Direction == -1) band(-value, account, note);
            }
            const Currency rounding = RoundCol->AsCurrency();
            if (rounding != Currency())
                band(rounding, way->AccRound, rtl::Format("%s [%s]", {roundNote, employeeText}));
            if (due != Currency()) band(-due, employee, dueText);
        }
        writer.IncFace();
    }
    // A payroll without lines sends no insert. Each line gave a value to every column, so the
    // arrays are complete when they are bound.
    if (RowCount() > 0) {
        std::unique_ptr<TkvcSQLCommand> items = CreateCommand(TSQLText::Trusted(lines.InsertSQL()), "write");
        kvFields::WriteAsInt64(items->Param("PltmMaster"), vID);
        lines.Bind(*items);
        (void)items->Execute(false);
    }
    // Tested apart from the lines, since a payroll may have lines and yet no annex value other
    // than zero.
    if (annexNumbers.Count() > 0) {
        std::unique_ptr<TkvcSQLCommand> annexes = CreateCommand(
            TSQLText("insert into \"ProlAnnexes\" (\"PlaxMaster\", \"PlaxNumber\", \"PlaxAnnex\", \"PlaxValue\") "
                     "select ?PlaxMaster, n, a, v from unnest(cast(?Numbers as integer[]), cast(?Annexes as integer[]), "
                     "cast(?Values as numeric[])) as t(n, a, v)"),
            "write");
        kvFields::WriteAsInt64(annexes->Param("PlaxMaster"), vID);
        kvFields::WriteAsString(annexes->Param("Numbers"), annexNumbers.Done());
        kvFields::WriteAsString(annexes->Param("Annexes"), annexIDs.Done());
        kvFields::WriteAsString(annexes->Param("Values"), annexValues.Done());
        (void)annexes->Execute(false);
    }
    // The writer still holds the branch of the last line; it is set to 0 so that this branch does
    // not carry over into Write.
    writer.SetBranch(0);
    // Looks for a voucher already made for this payroll, by the same document kind and ID that
    // were set on the writer, and hands its ID to Write.
    const Int64 voucher = vqaClasses::VouExistsID(*transaction, muniment, vID);
    (void)writer.Write(*transaction, voucher);
}
