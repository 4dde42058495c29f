// The lines grids of the furlough documents, by hours and by days, and of the
// incidents documents (unit salGrids).

#include "modules/salaries/salGrids.h"

#include "modules/salaries/salClasses.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

std::string EpfText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer EpfInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

// A date, or null for none.
void EpfWriteDate(TkvcSQLCommand& vCommand, const char* vParam, TDateTime vValue) {
    if (vValue.Value == 0)
        vCommand.Param(vParam)->Clear();
    else
        kvFields::WriteAsDate(vCommand.Param(vParam), vValue);
}

TDateTime EpfDateTime(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsDateTime(vCommand.Field(vField));
}

bool EpfCellEmpty(const TprmCustomColumn* vColumn) {
    return vColumn == nullptr || vColumn->AsDateTime().Value == 0;
}

} // namespace

// ============================================================================
// TsalEpfItemsGrid
// ============================================================================

TsalEmpFurloughsMuniment* TsalEpfItemsGrid::FurloughsMunItem() {
    return dynamic_cast<TsalEmpFurloughsMuniment*>(MunItem());
}

void TsalEpfItemsGrid::DoInitDBInfo() {
    TsalDBGrid::DoInitDBInfo();
    SetTableName("EpfItems");
    SetIDFld("EftmMaster");
    EmpBarcodeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmpBarcodesCol>(), "EpfItems", "EmpBarcode", 80);
    EmployeeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmployeeCol>(), "EpfItems", "EftmEmployee", 240);
    AnnexCol = CreateDBColumn(prmGrids::ColumnClassOf<TAnnexesCol>(), "EpfItems", "EftmAnnex", 120);
    static_cast<TAnnexesCol*>(AnnexCol)->SetAnxClass(salDBCtrls::PersonnelAnnexClass);
    FurKindCol = CreateDBColumn(prmGrids::ColumnClassOf<TFurKindsCol>(), "EpfItems", "EftmKind", 80);
    NoteCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "EpfItems", "EftmNote", 180);
}

void TsalEpfItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || EmployeeCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"EftmEmployee\", \"EftmAnnex\", \"EftmKind\", \"EftmFromDate\", \"EftmToDate\", \"EftmNote\", "
        "\"AnxName\", \"FurkName\", \"ElmName\", \"ElmCode\", \"ElmBarcode\" from \"EpfItems\" left join \"Annexes\" "
        "on "
        "\"AnxID\" = \"EftmAnnex\" left join \"Accounts\" on \"ElmID\" = \"EftmEmployee\" left join \"FurKinds\" on "
        "\"FurkID\" = \"EftmKind\" where \"EftmMaster\" = ?Master order by \"EftmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        ReadEmployee(*command, "EftmEmployee");
        AnnexCol->SetDataInfo(EpfInteger(*command, "EftmAnnex"), EpfText(*command, "AnxName"));
        FurKindCol->SetDataInfo(EpfInteger(*command, "EftmKind"), EpfText(*command, "FurkName"));
        NoteCol->SetAsString(EpfText(*command, "EftmNote"));
        DoReadEpfRow(vID, vParams, *command);
    }
}

void TsalEpfItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("EpfItems", {"EftmMaster", "EftmNumber", "EftmEmployee", "EftmAnnex",
                                                     "EftmKind", "EftmFromDate", "EftmToDate", "EftmNote"}),
                      "write");
    kvFields::WriteAsInt64(command->Param("EftmMaster"), vID);
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsInteger(command->Param("EftmNumber"), number++);
        kvFields::WriteAsForeign(command->Param("EftmEmployee"), EmployeeCol->AsData64());
        kvFields::WriteAsForeign(command->Param("EftmAnnex"), AnnexCol->AsData64());
        kvFields::WriteAsForeign(command->Param("EftmKind"), FurKindCol->AsData64());
        kvFields::WriteAsString(command->Param("EftmNote"), NoteCol->AsString());
        DoWriteEpfRow(vID, vParams, *command);
        (void)command->Execute(false);
    }
}

void TsalEpfItemsGrid::DoInitPostValidators() {
    TsalDBGrid::DoInitPostValidators();
    TsalAgent* agent = salClasses::salAgent();
    const TKeyArray released = agent != nullptr ? agent->BuildEmpReleasedArr() : TKeyArray();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        (void)TprmValidateItem::Create(EmployeeCol->AsData64() == 0, prmLangs::_("salaries->msgEmptyEmployee"),
                                       vkError, this);
        ValidateReleased(released, row);
    }
}

bool TsalEpfItemsGrid::EmployeeChanged(const TprmCustomColumn* Column) const {
    return Column != nullptr && (Column == EmployeeCol || Column == EmpBarcodeCol);
}

void TsalEpfItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TsalDBGrid::DoCellChanged(Column, Cell);
    if (!EmployeeChanged(Column) || IsUpdating() || AnnexCol == nullptr || AnnexCol->AsData64() != 0) return;
    const TsalEmpFurloughsMuniment* kind = FurloughsMunItem();
    TsalAgent* agent = salClasses::salAgent();
    if (kind == nullptr || kind->Annex() == 0 || agent == nullptr) return;
    AnnexCol->SetDataInfo(kind->Annex(), agent->LookupAnxName(kind->Annex()));
}

// ============================================================================
// TsalEpfHourItemsGrid
// ============================================================================

void TsalEpfHourItemsGrid::DoInitDBInfo() {
    TsalEpfItemsGrid::DoInitDBInfo();
    DateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "EpfItems", "EftmFromDate", 120);
    FromTimeCol = CreateTimeColumn("EpfItems", "EftmFromTime", 80);
    ToTimeCol = CreateTimeColumn("EpfItems", "EftmToTime", 80);
    TranslateTitles();
}

void TsalEpfHourItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TsalEpfItemsGrid::DoCellChanged(Column, Cell);
    if (!EmployeeChanged(Column) || IsUpdating() || DateCol == nullptr) return;
    if (EpfCellEmpty(DateCol)) DateCol->SetAsDateTime(EpfDate());
}

void TsalEpfHourItemsGrid::DoReadEpfRow(Int64, const std::shared_ptr<IMiscParams>&, TkvcSQLCommand& vCommand) {
    const TDateTime from = EpfDateTime(vCommand, "EftmFromDate");
    DateCol->SetAsDateTime(rtl::DateOf(from));
    FromTimeCol->SetAsDateTime(rtl::TimeOf(from));
    ToTimeCol->SetAsDateTime(rtl::TimeOf(EpfDateTime(vCommand, "EftmToDate")));
}

void TsalEpfHourItemsGrid::DoWriteEpfRow(Int64, const std::shared_ptr<IMiscParams>&, TkvcSQLCommand& vCommand) {
    const double day = rtl::DateOf(DateCol->AsDateTime()).Value;
    kvFields::WriteAsDateTime(vCommand.Param("EftmFromDate"), TDateTime(day + TypedTime(FromTimeCol).Value));
    kvFields::WriteAsDateTime(vCommand.Param("EftmToDate"), TDateTime(day + TypedTime(ToTimeCol).Value));
}

// ============================================================================
// TsalEpfDayItemsGrid
// ============================================================================

void TsalEpfDayItemsGrid::DoInitDBInfo() {
    TsalEpfItemsGrid::DoInitDBInfo();
    FromDateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "EpfItems", "EftmFromDate", 160);
    ToDateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "EpfItems", "EftmToDate", 160);
    TranslateTitles();
}

void TsalEpfDayItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TsalEpfItemsGrid::DoCellChanged(Column, Cell);
    if (!EmployeeChanged(Column) || IsUpdating() || FromDateCol == nullptr) return;
    if (EpfCellEmpty(FromDateCol)) FromDateCol->SetAsDateTime(EpfDate());
    if (EpfCellEmpty(ToDateCol)) ToDateCol->SetAsDateTime(EpfDate());
}

void TsalEpfDayItemsGrid::DoReadEpfRow(Int64, const std::shared_ptr<IMiscParams>&, TkvcSQLCommand& vCommand) {
    FromDateCol->SetAsDateTime(rtl::DateOf(EpfDateTime(vCommand, "EftmFromDate")));
    ToDateCol->SetAsDateTime(rtl::DateOf(EpfDateTime(vCommand, "EftmToDate")));
}

void TsalEpfDayItemsGrid::DoWriteEpfRow(Int64, const std::shared_ptr<IMiscParams>&, TkvcSQLCommand& vCommand) {
    kvFields::WriteAsDateTime(vCommand.Param("EftmFromDate"), rtl::DateOf(FromDateCol->AsDateTime()));
    kvFields::WriteAsDateTime(vCommand.Param("EftmToDate"), rtl::EndOfTheDay(ToDateCol->AsDateTime()));
}

// ============================================================================
// TsalIncidentsGrid
// ============================================================================

void TsalIncidentsGrid::DoInitDBInfo() {
    TsalDBGrid::DoInitDBInfo();
    SetTableName("IncdItems");
    SetIDFld("IdtmMaster");
    EmpBarcodeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmpBarcodesCol>(), "IncdItems", "EmpBarcode", 80);
    EmployeeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmployeeCol>(), "IncdItems", "IdtmEmployee", 240);
    AnnexCol = CreateDBColumn(prmGrids::ColumnClassOf<TAnnexesCol>(), "IncdItems", "IdtmAnnex", 180);
    static_cast<TAnnexesCol*>(AnnexCol)->SetLeach(axlManual);
    ValueCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "IncdItems", "IdtmValue", 80);
    ValueCol->SetReadOnly(true);
    FromDateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "IncdItems", "IdtmFromDate", 80);
    ToDateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "IncdItems", "IdtmToDate", 80);
    MultipleCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "IncdItems", "IdtmMultiple", 80);
    DueValueCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "IncdItems", "IdtmDueValue", 80);
    NoteCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmStringColumn>(), "IncdItems", "IdtmNote", 360);
    TranslateTitles();
}

void TsalIncidentsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TsalDBGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || FComputing || IsUpdating()) return;
    FComputing = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FComputing};
    const auto due = [this] { DueValueCol->SetAsCurrency(ValueCol->AsCurrency() * MultipleCol->AsCurrency()); };
    if (Column == AnnexCol) {
        const Integer employee = static_cast<Integer>(EmployeeCol->AsData64());
        const Integer annex = static_cast<Integer>(AnnexCol->AsData64());
        TsalAgent* agent = salClasses::salAgent();
        // Without the employee there is no contract to value the annex by.
        if (employee == 0 || annex == 0 || agent == nullptr) return;
        const std::unique_ptr<TprmFormula> formula =
            agent->CreateAnnexFormula(annex, agent->LookupEmpLastContract(employee), {});
        ValueCol->SetAsCurrency(formula->AsCurrency());
        if (MultipleCol->AsCurrency() == Currency()) MultipleCol->SetAsCurrency(Currency(1));
        due();
    } else if (Column == ValueCol || Column == MultipleCol) {
        due();
    } else if (Column == FromDateCol || Column == ToDateCol) {
        const TDateTime from = FromDateCol->AsDateTime();
        const TDateTime to = ToDateCol->AsDateTime();
        if (from.Value == 0 || to.Value == 0) return;
        const Integer days =
            static_cast<Integer>(std::lround(std::fabs(rtl::DateOf(to).Value - rtl::DateOf(from).Value)));
        MultipleCol->SetAsCurrency(Currency(days + 1));
        due();
    } else if (Column == DueValueCol) {
        if (ValueCol->AsCurrency() == Currency()) return;
        MultipleCol->SetAsCurrency(DueValueCol->AsCurrency() / ValueCol->AsCurrency());
    }
}

void TsalIncidentsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || EmployeeCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"IdtmEmployee\", \"IdtmAnnex\", \"IdtmValue\", \"IdtmFromDate\", \"IdtmToDate\", \"IdtmMultiple\", "
        "\"IdtmDueValue\", \"IdtmNote\", \"ElmName\", \"ElmCode\", \"ElmBarcode\", \"AnxName\" from \"IncdItems\" left "
        "join \"Annexes\" on \"AnxID\" = \"IdtmAnnex\" left join \"viewEmployees\" on \"EmpID\" = \"IdtmEmployee\" "
        "where \"IdtmMaster\" = ?Master order by \"IdtmMaster\", \"IdtmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IdtmValue")));
        FromDateCol->SetAsDateTime(EpfDateTime(*command, "IdtmFromDate"));
        ToDateCol->SetAsDateTime(EpfDateTime(*command, "IdtmToDate"));
        MultipleCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IdtmMultiple")));
        DueValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IdtmDueValue")));
        NoteCol->SetAsString(EpfText(*command, "IdtmNote"));
        AnnexCol->SetDataInfo(EpfInteger(*command, "IdtmAnnex"), EpfText(*command, "AnxName"));
        ReadEmployee(*command, "IdtmEmployee");
    }
}

void TsalIncidentsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("IncdItems", {"IdtmMaster", "IdtmNumber", "IdtmDate", "IdtmEmployee",
                                                      "IdtmAnnex", "IdtmValue", "IdtmFromDate", "IdtmToDate",
                                                      "IdtmMultiple", "IdtmDueValue", "IdtmNote"}),
                      "write");
    kvFields::WriteAsInt64(command->Param("IdtmMaster"), vID);
    const TDateTime date =
        vParams != nullptr ? prmClasses::ParamAsDateTime(vParams->ItemOfName("IncdDate")) : TDateTime();
    EpfWriteDate(*command, "IdtmDate", date);
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsInteger(command->Param("IdtmNumber"), number++);
        kvFields::WriteAsForeign(command->Param("IdtmEmployee"), EmployeeCol->AsData64());
        kvFields::WriteAsForeign(command->Param("IdtmAnnex"), AnnexCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("IdtmValue"), ValueCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("IdtmMultiple"), MultipleCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("IdtmDueValue"), DueValueCol->AsCurrency());
        EpfWriteDate(*command, "IdtmFromDate", FromDateCol->AsDateTime());
        EpfWriteDate(*command, "IdtmToDate", ToDateCol->AsDateTime());
        kvFields::WriteAsString(command->Param("IdtmNote"), NoteCol->AsString());
        (void)command->Execute(false);
    }
}

void TsalIncidentsGrid::DoInitPostValidators() {
    TsalDBGrid::DoInitPostValidators();
    TsalAgent* agent = salClasses::salAgent();
    const TKeyArray released = agent != nullptr ? agent->BuildEmpReleasedArr() : TKeyArray();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        (void)TprmValidateItem::Create(EmployeeCol->AsData64() == 0, prmLangs::_("يجب تحديد الموظف"), vkError, this);
        (void)TprmValidateItem::Create(AnnexCol->AsData64() == 0, prmLangs::_("يجب تحديد المتغير"), vkError, this);
        ValidateReleased(released, row);
    }
}
