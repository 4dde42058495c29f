/*
 * Builds a modal dialog that lists employees from a database view, narrows the list by four
 * filters and turns the rows into a key array indexed by employee id. A change in a filter runs
 * LoadEmployees, which rebuilds the grid from a fresh query, so ticks set before it are gone. The
 * row's tag carries the employee id from that load to SaveSelection, which takes names and ticks
 * from the grid. DoSelectEmployees keeps the order: create, load, show, then save on OK or clear
 * on another result.
 */
#include "modules/salaries/salSelectEmployees.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <initializer_list>
#include <memory>

namespace {

// The bands down the form depend on each other: the grid runs from 8 to 388, the filter rows start
// at 396 and 424, and the buttons at 526 - 40 = 486. A change to one height has to keep them
// apart.
constexpr Integer cSseWidth = 560;
constexpr Integer cSseHeight = 526;
constexpr Integer cSseGridHeight = 380;
constexpr Integer cSseLabel = 90;
constexpr Integer cSseColumn = 260;

// Columns and rows count from zero below the grid. Column 1, row 1 lands at left 8 + 272 = 280 and
// top 396 + 28 = 424, and ends at 540, inside the form's 560.
template <class TControl>
void SsePlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
              Integer vRow) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(cSseLabel);
    vControl.SetLabelText(prmLangs::_(vLabel));
    vControl.SetBounds(8 + vColumn * (cSseColumn + 12), cSseGridHeight + 16 + vRow * 28, cSseColumn, 24);
}

// Reads from the row the command stands on, so it belongs inside the fetch loop, before the next
// call of Next.
std::string SseText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

} // namespace

// EmpGrid refers to the grid that EmpGridOwned holds, so EmpGridOwned must stay declared first in
// the class: members are initialised in the order of declaration. The constructor runs no query;
// the grid stays empty until LoadEmployees.
TsalSelectEmployeesForm::TsalSelectEmployeesForm() : EmpGridOwned(rtl::New<TprmGrid>()), EmpGrid(*EmpGridOwned) {
    SetName("SelectEmployeesForm");
    SetCaption(prmLangs::_("اختيار الموظف"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    // Has to come before the mirroring at the end, which reads the form's mode. Without an
    // application the form keeps the mode it has.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cSseWidth, cSseHeight);
    EmpGrid.SetName("EmpGrid");
    EmpGrid.SetParent(this);
    EmpGrid.SetBounds(8, 8, cSseWidth - 16, cSseGridHeight);
    EmpGrid.SetRowSelect(true);
    // T appears in no parameter and cannot be deduced, hence the explicit operator() calls below.
    const auto column = [this]<class T>(const char* vName, const char* vTitle, Integer vWidth) -> TprmCustomColumn* {
        TprmCustomColumn* result = TprmCustomColumn::AutoCreate<T>(&EmpGrid, vName, prmLangs::_(vTitle), vWidth, "");
        return result;
    };
    CheckedCol = column.operator()<TprmSelectColumn>("Checked", "تحديد", 40);
    EmployeeCol = column.operator()<TprmStringColumn>("Employee", "الموظف", 160);
    BranchCol = column.operator()<TprmStringColumn>("Branch", "الفرع", 100);
    CalcWayCol = column.operator()<TprmStringColumn>("CalcWay", "طريقه الاحتساب", 100);
    ShiftCol = column.operator()<TprmStringColumn>("Shift", "الورديه", 100);
    // Leaves the tick as the one column not set read-only.
    for (TprmCustomColumn* col : {EmployeeCol, BranchCol, CalcWayCol, ShiftCol})
        col->SetReadOnly(true);
    SsePlace(EmpEdit, this, "EmpEdit", "الموظف", 0, 0);
    SsePlace(CalcWaysEdit, this, "CalcWaysEdit", "طريقة الاحتساب", 1, 0);
    SsePlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 1);
    SsePlace(ShiftsEdit, this, "ShiftsEdit", "الورديه", 1, 1);
    // Any filter changed, the list again.
    EmpEdit.OnChange = [this] { LoadEmployees(); };
    // These three report through OnDataChanged, the name filter through OnChange. The casts give
    // the list a single element type.
    for (TprmDataEdit* edit : {static_cast<TprmDataEdit*>(&CalcWaysEdit), static_cast<TprmDataEdit*>(&BranchEdit),
                               static_cast<TprmDataEdit*>(&ShiftsEdit)})
        edit->OnDataChanged = [this] { LoadEmployees(); };
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(this);
    OKBtn.SetCaption(prmLangs::_("موافق"));
    // DoSelectEmployees saves on this result alone.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetBounds(cSseWidth - 180, cSseHeight - 40, 80, 28);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption(prmLangs::_("إلغاء"));
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetBounds(cSseWidth - 90, cSseHeight - 40, 80, 28);
    // Comes after the last SetBounds, so that it finds the controls at their final places.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this and refill the grid, so they are dropped before the controls are
// detached. The detaching is done here because the members are destroyed before the base form that
// is their parent.
TsalSelectEmployeesForm::~TsalSelectEmployeesForm() {
    BeforeDestruction();
    EmpEdit.OnChange = nullptr;
    for (TprmDataEdit* edit : {static_cast<TprmDataEdit*>(&CalcWaysEdit), static_cast<TprmDataEdit*>(&BranchEdit),
                               static_cast<TprmDataEdit*>(&ShiftsEdit)})
        edit->OnDataChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&EmpGrid, &EmpEdit, &CalcWaysEdit, &BranchEdit,
                                                              &ShiftsEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TsalSelectEmployeesForm::LoadEmployees() {
    // Lives until the method returns, the early return included.
    const prmGrids::TUpdateScope update(EmpGrid);
    EmpGrid.Clear();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    // No release date, or one still ahead: in force.
    std::string sql = "select ee.\"ElmID\", ee.\"ElmName\", ee.\"ElmCode\", ee.\"BrnName\", ee.\"CcwName\", "
                      "ee.\"ShfName\" from \"viewEmployees\" ee where (ee.\"EmpcReleaseDate\" is null or "
                      "ee.\"EmpcReleaseDate\" >= current_date)";
    // An empty name or a Data of 0 means no condition. With just a branch chosen, the text gains
    // only the ?Branch condition.
    if (!EmpEdit.Text().empty()) sql += " and ee.\"ElmName\" like '%' || ?Name || '%'";
    if (CalcWaysEdit.Data() != 0) sql += " and ee.\"EmpcCalcWay\" = ?Way";
    if (BranchEdit.Data() != 0) sql += " and ee.\"EmpcBranch\" = ?Branch";
    if (ShiftsEdit.Data() != 0) sql += " and ee.\"EshtmShift\" = ?Shift";
    sql += " order by ee.\"ElmCode\"";
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
    // The tests repeat those above, because a parameter exists only if its condition was added. A
    // new filter needs both halves.
    if (!EmpEdit.Text().empty()) kvFields::WriteAsString(command->Param("Name"), EmpEdit.Text());
    if (CalcWaysEdit.Data() != 0) kvFields::WriteAsInt64(command->Param("Way"), CalcWaysEdit.Data());
    if (BranchEdit.Data() != 0) kvFields::WriteAsInt64(command->Param("Branch"), BranchEdit.Data());
    if (ShiftsEdit.Data() != 0) kvFields::WriteAsInt64(command->Param("Shift"), ShiftsEdit.Data());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // The column setters take no row number and write to the active row, so this has to come
        // first.
        EmpGrid.SetActiveRow(row++);
        EmpGrid.ActiveGridRow()->SetTag(kvFields::ReadAsInteger(command->Field("ElmID")));
        EmployeeCol->SetAsString(prmStrings::MergeCode(SseText(*command, "ElmCode"), SseText(*command, "ElmName")));
        BranchCol->SetAsString(SseText(*command, "BrnName"));
        CalcWayCol->SetAsString(SseText(*command, "CcwName"));
        ShiftCol->SetAsString(SseText(*command, "ShfName"));
    }
}

// Empties the array first, so without a session transaction the caller gets an empty one. The loop
// leaves the grid's active row on the last row.
void TsalSelectEmployeesForm::SaveSelection(TKeyArray& vArr) {
    vArr.clear();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    (void)vqClasses::InitKeyArray(transaction, "viewEmployees", "ElmID", vArr);
    for (Integer row = 0; row < EmpGrid.RowCount(); ++row) {
        EmpGrid.SetActiveRow(row);
        const Int64 id = EmpGrid.ActiveGridRow()->Tag();
        // The id is used as the index. An array of 1121 entries takes ids 1 to 1120; a row with id
        // 0 or 1121 is passed over.
        if (id <= 0 || static_cast<size_t>(id) >= vArr.size()) continue;
        TKeyRec& entry = vArr[static_cast<size_t>(id)];
        entry.Name = EmployeeCol->AsString();
        // An unticked row gets its name too, so a selection is told by Hit and not by a filled
        // Name.
        entry.Hit = CheckedCol->AsBoolean() ? 1 : 0;
    }
}

bool TsalSelectEmployeesForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // The grid with the focus has the key already. The moving keys only: a
    // filter's own editing keys (Delete, Home, the arrows along its text)
    // stay the filter's.
    const bool moving =
        Key == tkKeys::VkUp || Key == tkKeys::VkDown || Key == tkKeys::VkPageUp || Key == tkKeys::VkPageDown;
    if (moving && !EmpGrid.Focused()) {
        (void)EmpGrid.ProcessKey(Key, Shift);
        // The zeroed key and the true result report the key as used, whatever ProcessKey returned,
        // so the focused filter does not act on it as well.
        Key = 0;
        return true;
    }
    return TsalForm::PreviewKeyDown(Key, Shift);
}

namespace salSelectEmployees {

// The list is loaded before the dialog is shown, and the grid is read after ShowModal has
// returned, with the ticks as the user left them.
bool DoSelectEmployees(TKeyArray& vArr) {
    auto* form = TprmForm::CreateModal<TsalSelectEmployeesForm>();
    form->LoadEmployees();
    if (form->ShowModal() == mrOk) {
        form->SaveSelection(vArr);
        return true;
    }
    // An array filled by an earlier call does not survive a cancel.
    vArr.clear();
    return false;
}

} // namespace salSelectEmployees
