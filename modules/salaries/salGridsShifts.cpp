// The time tables' grids: a shift's items of one kind and the employees'
// shifts (unit salGrids).

#include "modules/salaries/salGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>

namespace {

std::string ShfText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer ShfInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

} // namespace

// ============================================================================
// TsalShfItemsGrid
// ============================================================================

TsalShfItemsGrid::TsalShfItemsGrid() {
    SetAllowMoveRows(true);
}

void TsalShfItemsGrid::DoInitDBInfo() {
    TsalDBGrid::DoInitDBInfo();
    SetTableName("ShfItems");
    SetIDFld("ShtmMaster");
    DayCol = CreateDBColumn(prmGrids::ColumnClassOf<TsalDaysColumn>(), "ShfItems", "ShtmDay", 160);
    FromTimeCol = CreateTimeColumn("ShfItems", "ShtmFromTime", 80);
    ToTimeCol = CreateTimeColumn("ShfItems", "ShtmToTime", 80);
    AnnexCol = CreateDBColumn(prmGrids::ColumnClassOf<TAnnexesCol>(), "ShfItems", "ShtmAnnex", 120);
    static_cast<TAnnexesCol*>(AnnexCol)->SetAnxClass(salDBCtrls::PersonnelAnnexClass);
    TranslateTitles();
}

void TsalShfItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || DayCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"ShtmDay\", \"ShtmFromTime\", \"ShtmToTime\", \"ShtmAnnex\", \"AnxName\" from \"ShfItems\" left join "
        "\"Annexes\" on \"AnxID\" = \"ShtmAnnex\" where \"ShtmMaster\" = ?Master and coalesce(\"ShtmKind\", 0) = ?Kind "
        "order by \"ShtmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    kvFields::WriteAsInteger(command->Param("Kind"), FItemKind);
    auto* days = static_cast<TsalDaysColumn*>(DayCol);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Integer day = ShfInteger(*command, "ShtmDay");
        DayCol->SetDataInfo(day, days->GetTagText(day));
        FromTimeCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("ShtmFromTime")));
        ToTimeCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("ShtmToTime")));
        AnnexCol->SetDataInfo(ShfInteger(*command, "ShtmAnnex"), ShfText(*command, "AnxName"));
    }
}

void TsalShfItemsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText("delete from \"ShfItems\" where \"ShtmMaster\" = ?Master and coalesce(\"ShtmKind\", 0) = ?Kind"),
        "delete");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    kvFields::WriteAsInteger(command->Param("Kind"), FItemKind);
    (void)command->Execute(false);
}

void TsalShfItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("ShfItems", {"ShtmMaster", "ShtmNumber", "ShtmKind", "ShtmDay", "ShtmFromTime",
                                                     "ShtmToTime", "ShtmAnnex"}),
                      "write");
    kvFields::WriteAsInt64(command->Param("ShtmMaster"), vID);
    kvFields::WriteAsInteger(command->Param("ShtmKind"), FItemKind);
    // The shift's numbers are one sequence over all kinds (its key): this
    // kind's rows follow the other kinds' in their order, which keeps theirs.
    Integer number = 0;
    if (TkvcSQLTransaction* transaction = Transaction()) {
        std::unique_ptr<TkvcSQLCommand> last = transaction->CreateCommand(
            "select coalesce(max(\"ShtmNumber\"), -1) + 1 from \"ShfItems\" where \"ShtmMaster\" = ?Master");
        kvFields::WriteAsInt64(last->Param("Master"), vID);
        if (last->Execute(true) && !last->Done()) number = kvFields::ReadAsInteger(last->Fields()->Items(0));
    }
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsInteger(command->Param("ShtmNumber"), number++);
        kvFields::WriteAsInteger(command->Param("ShtmDay"), static_cast<Integer>(DayCol->AsData64()));
        kvFields::WriteAsTime(command->Param("ShtmFromTime"), TypedTime(FromTimeCol));
        kvFields::WriteAsTime(command->Param("ShtmToTime"), TypedTime(ToTimeCol));
        kvFields::WriteAsForeign(command->Param("ShtmAnnex"), AnnexCol->AsData64());
        (void)command->Execute(false);
    }
}

// ============================================================================
// TsalEshfItemsGrid
// ============================================================================

void TsalEshfItemsGrid::DoInitDBInfo() {
    TsalDBGrid::DoInitDBInfo();
    SetTableName("EshfItems");
    SetIDFld("EshtmMaster");
    EmpBarcodeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmpBarcodesCol>(), "EshfItems", "EmpBarcode", 80);
    EmployeeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmployeeCol>(), "EshfItems", "EshtmEmployee", 120);
    ShiftCol = CreateDBColumn(prmGrids::ColumnClassOf<TShiftsCol>(), "EshfItems", "EshtmShift", 80);
    TranslateTitles();
}

void TsalEshfItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || EmployeeCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"EshtmEmployee\", \"EshtmShift\", \"ShfName\", \"ElmName\", \"ElmCode\", \"ElmBarcode\" from "
        "\"EshfItems\" left join \"Accounts\" on \"ElmID\" = \"EshtmEmployee\" left join \"Shifts\" on \"ShfID\" = "
        "\"EshtmShift\" where \"EshtmMaster\" = ?Master order by \"EshtmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        ReadEmployee(*command, "EshtmEmployee");
        ShiftCol->SetDataInfo(ShfInteger(*command, "EshtmShift"), ShfText(*command, "ShfName"));
    }
}

void TsalEshfItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("EshfItems", {"EshtmMaster", "EshtmNumber", "EshtmEmployee", "EshtmShift"}), "write");
    kvFields::WriteAsInt64(command->Param("EshtmMaster"), vID);
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsInteger(command->Param("EshtmNumber"), number++);
        // A row without employee or shift is written with 0 there.
        kvFields::WriteAsInteger(command->Param("EshtmEmployee"), static_cast<Integer>(EmployeeCol->AsData64()));
        kvFields::WriteAsInteger(command->Param("EshtmShift"), static_cast<Integer>(ShiftCol->AsData64()));
        (void)command->Execute(false);
    }
}
