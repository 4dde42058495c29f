/*
 * Supplies the parts around the order lines: the material and order columns with their cell
 * editors, the descriptor list and the day limits table. The columns pass their own settings to
 * each editor they create, and the material column also sends the current material to the agent's
 * info display. The two grids tie their columns to query fields by name, so an alias in the SQL
 * and the column's field name must change together.
 */
#include "modules/orders/ordGridsSide.h"

#include "modules/orders/ordClasses.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <string>

// ---------------------------------------------------------------- the material column

void TordExBtmElementsEdit::DoGatherSQL(TSQLGather& vGather) {
    // The join type is the filter: with FProdDictate the inner join drops materials without a
    // production model, otherwise the left join keeps them. As a material matches one model at
    // most, neither repeats a material.
    TExBtmElementsEdit::DoGatherSQL(vGather);
    // A material has at most one production model ("OmmElement" is the key).
    vGather.RegisterJoin(FProdDictate ? TSQLText("inner join \"OrdMatModels\" on \"OmmElement\" = \"ElmID\"")
                                      : TSQLText("left join \"OrdMatModels\" on \"OmmElement\" = \"ElmID\""));
}

void TordExBtmElementsEdit::DoShowInfo(Integer vID) {
    TordAgent::ShowInfo(vID);
}

// While the inherited handler runs, FShownRow makes DoShowMatInfo use the row being entered
// instead of ActiveRow. Moving from row 2 to 5 shows the material of row 5; -1 afterwards returns
// to the active row.
void TordBtmElementCol::DoRowChanged(Integer OldRow, Integer NewRow) {
    FShownRow = NewRow;
    TBtmElementCol::DoRowChanged(OldRow, NewRow);
    FShownRow = -1;
}

void TordBtmElementCol::DoShowMatInfo() {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr || !grid->Focused()) return;
    const TprmGridCell* cell = GetCells(FShownRow >= 0 ? FShownRow : grid->ActiveRow());
    // A row without a cell passes id 0.
    TordAgent::ShowInfo(cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0);
}

std::unique_ptr<TprmCustomEdit> TordBtmElementCol::CreateDataEdit() {
    auto edit = std::make_unique<TordExBtmElementsEdit>();
    // The quick material dialog finds the cell's editor by its name.
    edit->SetName("BtmElementEdit");
    edit->SetLeach(lchChilds);
    edit->SetMatGroup(MatGroup());
    edit->SetDiretion(Direction());
    // The two flags are opposites: a column that shows assets must pass false here.
    edit->SetHideAssets(!ShowAssets());
    edit->SetProdDictate(FProdDictate);
    edit->HideInactive = true;
    return edit;
}

std::unique_ptr<TprmCustomEdit> TOrdersCol::CreateDataEdit() {
    auto edit = std::make_unique<TOrdersEdit>();
    // Leach and direction are copied when the editor is created, so a later change on the column
    // doesn't by itself reach an editor that already exists.
    edit->SetOrdLeach(FOrdLeach);
    edit->SetDirection(FDirection);
    return edit;
}

// ---------------------------------------------------------------- order descriptors

void TordDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Without parameters the group is 0.
    const Integer group = vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("DscGroup")) : 0;
    SetDscGroup(group);
    (void)DscList();
    {
        const prmGrids::TUpdateScope<TordDescriptorsGrid> update(*this);
        Clear();
    }
    // Named as the columns' fields.
    const std::string sql = "select \"DscID\", \"DscName\", \"DscdValue\" as \"DscValue\", \"DscdText\"\r\n"
                            "from \"Descriptors\"\r\n"
                            "inner join \"DscGroups\" on \"DcgID\" = ?DcgID and \"DscID\" = any(\"DcgItems\")\r\n"
                            "left join \"viewDscData\" on \"DscdGuid\" = 'Orders' and \"DscdDescriptor\" = \"DscID\" "
                            "and \"DscdID\" = ?DscdID\r\n"
                            "order by array_position(\"DcgItems\", \"DscID\")";
    // The group's item array decides both which descriptors are listed and their order: items 7, 3
    // list 7 first. The left join keeps a descriptor the order has no value for, so it can still
    // be filled in.
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(sql);
    kvFields::WriteAsInteger(command->Param("DcgID"), group);
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    prmSQL::RecentSQL(sql);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // ReadColumns writes to the active row, so the row is set before each record is read,
        // counting from 0.
        SetActiveRow(row++);
        ReadColumns(*command);
    }
}

// ---------------------------------------------------------------- day limits

void TordDayLimitTable::DoInitDBInfo() {
    TordTableGrid::DoInitDBInfo();
    SetTableName("OrdDayLimits");
    SetIDFld("OdlID");
    SetIDGenName("SeqOdlID");
    ElementCol = CreateDBColumn<TBtmElementCol>("OrdDayLimits", "OdlElement", 260);
    // Must match the alias registered in DoUpdateSelectGather, which supplies the cell's text,
    // while OdlElement holds the id.
    ElementCol->FieldText = "ElmCodeName";
    QntCol = CreateDBColumn<TprmDBQntColumn>("OrdDayLimits", "OdlQnt", 120);
}

void TordDayLimitTable::DoUpdateSelectGather(TSQLGather& vGather) {
    TordTableGrid::DoUpdateSelectGather(vGather);
    // The left join keeps a limit whose material isn't found. Code 12 and name Oak give "12 –
    // Oak"; if either is null, the whole text is null.
    vGather.RegisterJoin(TSQLText("left join \"viewMatElements\" on \"ElmID\" = \"OdlElement\""));
    vGather.RegisterField(TSQLName(TSQLText("\"ElmCode\" || ' \xE2\x80\x93 ' || \"ElmName\"")), false,
                          TSQLName("ElmCodeName"));
}
