// The warehouse limits, supplier prices, class taxes and cash count grids
// (stcGridsLimits.h).

#include "modules/stock/grids/stcGridsLimits.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkTypes.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

// Fields are looked up by the name the select gives them, so an alias in the SQL and the name
// passed here have to be changed together.
std::string glmText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Integer glmID(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Field(vName));
}

// Needs both ElmCode and ElmName in the select; the three statements that fill a material cell
// bring them from viewMatElements.
std::string glmMerged(const TkvcSQLCommand& vCommand) {
    return prmStrings::MergeCode(glmText(vCommand, "ElmCode"), glmText(vCommand, "ElmName"));
}

// Each fetched row into the grid from row 0, made active before vRow runs.
void glmRead(TprmCustomGrid& vGrid, TkvcSQLCommand& vCommand, const std::function<void()>& vRow) {
    // The counter starts at 0 and grows by one per record, so three fetched records go to rows 0,
    // 1 and 2. The column setters used by the callbacks take no row and write to the active one,
    // which is why the row is activated first.
    Integer row = 0;
    while (vCommand.Fetch()) {
        vGrid.SetActiveRow(row++);
        vRow();
    }
}

// vRow on every non-empty row, made active, with the count of those before it.
void glmEachFilled(TprmCustomGrid& vGrid, const std::function<void(Integer)>& vRow) {
    // Only used rows raise the count, so the numbers handed to vRow have no gaps: with rows 0, 2
    // and 5 filled, vRow gets 0, 1 and 2. The callbacks read the cells through the active row,
    // which is left on the last used row afterwards.
    Integer done = 0;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        if (vGrid.Columns()->GetIsEmpty(row)) continue;
        vGrid.SetActiveRow(row);
        vRow(done++);
    }
}

// The limit typed in the active cell of vColumn: null when its text is empty.
void glmWriteLimit(TkvCustomField* vParam, const TprmCustomColumn& vColumn) {
    // The text decides, since an amount of zero could be a typed limit. Null has to be written
    // explicitly: the insert command is reused for all rows, and a parameter left alone would
    // still hold the limit of the row before.
    if (vColumn.AsString().empty())
        kvFields::WriteIsNull(vParam, true);
    else
        kvFields::WriteAsCurrency(vParam, vColumn.AsCurrency());
}

} // namespace

// ============================================================================
// TMatWhrLimitsGrid
// ============================================================================

TMatWhrLimitsGrid::TMatWhrLimitsGrid() {
    // FWarehouse starts at 0, so there is no warehouse to edit yet; SetWarehouse lifts this once
    // it gets one.
    SetDBReadOnly(true);
}

void TMatWhrLimitsGrid::SetWarehouse(Integer vWarehouse) {
    // Choosing the current warehouse again neither saves nor reads, so unsaved edits stay in the
    // grid.
    if (vWarehouse == FWarehouse) return;
    if (FWarehouse != 0) {
        // The engine's validator is shared, so items left in it from elsewhere are cleared before
        // this grid registers its own. When Validate fails, the return comes before FWarehouse
        // changes; a caller learns from Warehouse() whether the switch took place.
        prmEngines::Validator()->Clear();
        InitPostValidators();
        if (!prmEngines::Validator()->Validate()) return;
        SaveData();
    }
    // Must come after SaveData, which writes under FWarehouse: set earlier, the rows of the old
    // warehouse would be stored for the new one.
    FWarehouse = vWarehouse;
    SetDBReadOnly(vWarehouse == 0);
    if (vWarehouse != 0)
        ReadGrid(vWarehouse, prmClasses::MakeParams());
    else
        ClearData();
}

void TMatWhrLimitsGrid::SaveData() {
    // Runs no validators of its own; SetWarehouse runs them before it calls this.
    WriteGrid(FWarehouse, prmClasses::MakeParams());
}

void TMatWhrLimitsGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatWhrLimits");
    // The same field ties the rows to a warehouse in both statements: DoReadGrid filters on it and
    // DoWriteGrid fills it from vID.
    SetIDFld("MwlWarehouse");
    using stcGridsMatUnits::TitledColumn;
    ElementCol = TitledColumn<TBtmElementCol>(*this, "MatWhrLimits", "MwlElement", "المادة", 280);
    // Both limits are string columns because an empty cell has to stay distinct from a typed 0;
    // glmWriteLimit tests their text.
    MinLimitCol = TitledColumn<TprmDBStringColumn>(*this, "MatWhrLimits", "MwlMin", "الحد الادنى", 90);
    MaxLimitCol = TitledColumn<TprmDBStringColumn>(*this, "MatWhrLimits", "MwlMax", "الحد الاعلى", 90);
}

void TMatWhrLimitsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    if (Column != ElementCol || Cell == nullptr) return;
    const Integer row = Cell->Row();
    // The edited row has to be active, because Clear and SetActiveTag below act on the active row.
    SetActiveRow(row);
    Int64 material = Cell->GetAsData64();
    // The row's own material, chosen again, is no repeat.
    bool repeated = false;
    // Compares row tags, not cells, so it relies on each path that sets a material also setting
    // the tag. With tags 7 and 9, choosing 7 in the second row finds the first row and is refused.
    // An emptied cell (material 0) skips the search, so several rows may be without a material.
    for (Integer other = 0; material != 0 && other < RowCount() && !repeated; ++other)
        repeated = other != row && Columns()->GetRowsTag(other) == material;
    if (repeated) {
        (void)prmEngines::MsgError("stocks->msgDuplicateMat");
        ElementCol->Clear();
        material = 0;
    }
    // Also reached with 0, after a refusal or an emptied cell. A tag left at the old material
    // would make that material count as taken when it is chosen in another row.
    Columns()->SetActiveTag(material);
}

void TMatWhrLimitsGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    // Reads the cells themselves instead of the row tags, so the check before saving does not
    // depend on the tags being up to date.
    std::set<Int64> seen;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        const TprmGridCell* cell = ElementCol->GetCells(row);
        const Int64 material = cell != nullptr ? cell->GetAsData64() : 0;
        // The condition is the error: true reports the message. Rows count from 0, so row + 1
        // gives the number shown, 1 for the first row.
        TprmValidateItem::Create(material == 0, "%s [%d]{$t-}", {prmLangs::_("stocks->msgEmptyElemnt"), row + 1},
                                 vkError, this);
        // A missing material has its own message; put into the set, a second such row would also
        // be reported as a repeat.
        if (material == 0) continue;
        // insert gives second as false when the value is already in the set, so only the later
        // rows are reported: for 7, 9, 7 the error names row 3.
        TprmValidateItem::Create(!seen.insert(material).second, "%s [%d]{$t-}",
                                 {prmLangs::_("stocks->msgDuplicateMat"), row + 1}, vkError, this);
    }
}

void TMatWhrLimitsGrid::DoPasteRows(const std::vector<Integer>& Rows) {
    TstcDBGrid::DoPasteRows(Rows);
    TprmIntegerList rows;
    rows.Add(Rows);
    // Runs before the tags are set, so each tag takes the material its cell holds after the data
    // is fixed.
    ElementCol->FixData(rows);
    for (const Integer row : Rows) {
        const TprmGridCell* cell = ElementCol->GetCells(row);
        // Gives the pasted rows the tags that DoCellChanged and InsertMaterials search. Nothing
        // here looks for repeats; a material pasted twice is reported by DoInitPostValidators. A
        // row without a cell gets tag 0.
        if (TprmRow* line = Columns()->GetRows(row); line != nullptr)
            line->SetTag(cell != nullptr ? cell->GetAsData64() : 0);
    }
}

void TMatWhrLimitsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcDBGrid::DoIndicatorClick(Row, RowObject, Point);
    // The tag is the material's id, so the card opens without reading the cell; a row without a
    // material has tag 0 and opens nothing.
    if (RowObject != nullptr && RowObject->Tag() != 0)
        (void)prmEngines::SeedList()->Execute("MaterialsCard", RowObject->Tag());
}

void TMatWhrLimitsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The left join keeps a stored limit even when the view has no such material; the row then
    // appears without a name instead of dropping out and being lost at the next save.
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"MwlElement\", \"MwlMin\", \"MwlMax\", \"ElmCode\", \"ElmName\" from "
                                        "\"MatWhrLimits\" left join \"viewMatElements\" on \"ElmID\" = \"MwlElement\" "
                                        "where \"MwlWarehouse\" = ?Warehouse order by \"ElmName\""),
                      "read");
    kvFields::WriteAsInt64(command->Param("Warehouse"), vID);
    glmRead(*this, *command, [&] {
        const Integer material = glmID(*command, "MwlElement");
        ElementCol->SetDataInfo(material, glmMerged(*command));
        // Without the tag, this material could be chosen again in another row, and InsertMaterials
        // would append it a second time.
        Columns()->SetActiveTag(material);
        const std::pair<TprmDBStringColumn*, const char*> limits[] = {{MinLimitCol, "MwlMin"}, {MaxLimitCol, "MwlMax"}};
        // A null limit leaves its cell empty, so glmWriteLimit stores null again; writing an
        // amount here would turn "not set" into a limit of 0 at the next save.
        for (const auto& [column, field] : limits)
            if (!kvFields::ReadIsNull(command->Field(field)))
                column->SetAsCurrency(kvFields::ReadAsCurrency(command->Field(field)));
    });
}

void TMatWhrLimitsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName("MatWhrLimits"),
                          {TSQLName("MwlElement"), TSQLName("MwlWarehouse"), TSQLName("MwlMin"), TSQLName("MwlMax")}),
        "write");
    // Prepared once and executed per row. The warehouse is bound before the loop and holds for all
    // the rows, while the callback sets the other three parameters each time.
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("MwlWarehouse"), vID);
    glmEachFilled(*this, [&](Integer) {
        kvFields::WriteAsForeign(command->Param("MwlElement"), ElementCol->AsData64());
        glmWriteLimit(command->Param("MwlMin"), *MinLimitCol);
        glmWriteLimit(command->Param("MwlMax"), *MaxLimitCol);
        command->Execute(false);
    });
}

void TMatWhrLimitsGrid::InsertMaterials(const std::vector<Integer>& vMaterials) {
    // Returns before the guard below exists, so an empty list does not mark the grid modified.
    if (vMaterials.empty()) return;
    // Marked modified once the update is over, also when the select fails
    // half way (a grid in an update takes no modified flag).
    struct TModifiedAtEnd {
        TMatWhrLimitsGrid& Grid;
        ~TModifiedAtEnd() { Grid.SetModified(true); }
    } modified{*this};
    // Declared after modified and so destroyed before it: the update ends first, then SetModified
    // runs. Swapping the two declarations would set the flag inside the update, where it is not
    // taken.
    const prmGrids::TUpdateScope update(*this);
    TprmIntegerList ids;
    ids.Add(vMaterials);
    // The ids travel as one text parameter that the server casts to an integer array, so the
    // statement is the same for any number of materials. An id listed twice still matches its view
    // row once.
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"ElmID\", \"ElmCode\", \"ElmName\" from \"viewMatElements\" where "
                                        "\"ElmID\" = any(cast(?IDs as integer[])) order by \"ElmID\""),
                      "read");
    kvFields::WriteAsString(command->Param("IDs"), ids.GetAsStringArray());
    // Steps back over the empty rows at the end: with five rows of which the last two are empty,
    // row ends at 3 and the first new material goes there. An empty row between used ones is not
    // filled.
    Integer row = RowCount();
    while (row > 0 && Columns()->GetIsEmpty(row - 1))
        --row;
    while (command->Fetch()) {
        const Integer material = glmID(*command, "ElmID");
        // Finds rows by tag, which covers the rows appended earlier in this loop because each is
        // tagged below. A skipped material does not advance row, so no gap arises.
        if (Columns()->FindTagRow(material) != nullptr) continue;
        SetActiveRow(row++);
        ElementCol->SetDataInfo(material, glmMerged(*command));
        Columns()->SetActiveTag(material);
    }
}

// ============================================================================
// TstcMspGrid
// ============================================================================

void TstcMspGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatSupPrices");
    SetIDFld("MspMaster");
    using stcGridsMatUnits::TitledColumn;
    BtmElementCol = TitledColumn<TBtmElementCol>(*this, "MatSupPrices", "MspElement", "المادة", 240);
    UnityCol = TitledColumn<TUnityCol>(*this, "MatSupPrices", "MspUnity", "الوحدة", 100);
    UntSizeCol = TitledColumn<TprmDBCurrencyColumn>(*this, "MatSupPrices", "MspUntSize", "حجم الوحدة", 80);
    PriceCol = TitledColumn<TprmDBCurrencyColumn>(*this, "MatSupPrices", "MspValue", "السعر", 80);
    // Applies to the cell; DoWriteGrid takes the absolute value once more when it stores the
    // price.
    PriceCol->SetIsAbsolute(true);
    // Adding up unit sizes or prices of different materials gives no useful total.
    for (TprmCustomColumn* column :
         {static_cast<TprmCustomColumn*>(UntSizeCol), static_cast<TprmCustomColumn*>(PriceCol)})
        column->SetFooterInfo(false);
}

void TstcMspGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    // Only the material and the unit have dependent cells. A change of the size or the price ends
    // here, so a typed size stays until one of those two is chosen again.
    if (Cell == nullptr || (Column != BtmElementCol && Column != UnityCol)) return;
    SetActiveRow(Cell->Row());
    TstcAgent* agent = stcClasses::stcAgent();
    const Integer material = static_cast<Integer>(BtmElementCol->AsData64());
    if (Column == BtmElementCol) {
        // These empty values stand when the material is cleared or there is no agent, so the unit
        // and size of the previous material do not remain in the row.
        Integer unit = 0;
        std::string unitName;
        Currency size;
        if (agent != nullptr && material != 0) {
            const std::unique_ptr<TMatData> data = TMatData::Create(*agent, material, 0);
            unit = data->UntID();
            unitName = data->UntName();
            // A material may have no default unit; the size then stays zero, and
            // DoInitPostValidators reports both until a unit is chosen.
            if (unit != 0) size = stcClasses::LookupUntInfo(*agent, material, unit).UntSize;
        }
        UnityCol->SetDataInfo(unit, unitName);
        UntSizeCol->SetAsCurrency(size);
        // Ties the unit column to the material of this row; DoReadGrid does the same for the lines
        // it loads.
        UnityCol->SetBtmElement(material);
        return;
    }
    const Integer unit = static_cast<Integer>(UnityCol->AsData64());
    // A cleared unit skips the lookup. An info whose UntID is 0 means that no unit was found, and
    // the size is set to zero instead of keeping that of the unit chosen before.
    const TUnityInfo info =
        agent != nullptr && unit != 0 ? stcClasses::LookupUntInfo(*agent, material, unit) : TUnityInfo{};
    UntSizeCol->SetAsCurrency(info.UntID != 0 ? info.UntSize : Currency());
}

void TstcMspGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        // The checks read the active cells, so the row is activated first; the last used row stays
        // active afterwards.
        SetActiveRow(row);
        TprmValidateItem::Create(BtmElementCol->AsData64() == 0, prmLangs::_("stocks->msgEmptyElemnt"), vkError,
                                 this);
        TprmValidateItem::Create(UnityCol->AsData64() == 0, prmLangs::_("stocks->msgEmptyUnity"), vkError, this);
        // A size of zero is an error, whereas a price of zero passes, and so does a material
        // listed on several lines, which may differ by unit.
        TprmValidateItem::Create(UntSizeCol->AsCurrency() == Currency(), prmLangs::_("stocks->msgEmptySize"), vkError,
                                 this);
    }
}

void TstcMspGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Ordering by MspNumber brings the lines back in the order in which DoWriteGrid numbered them.
    // The left joins keep a line whose material or unit is not found.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"MspElement\", \"MspUnity\", \"MspUntSize\", \"MspValue\", ee.\"ElmName\" "
                          "\"ElmName\", ee.\"ElmCode\" \"ElmCode\", uu.\"SelmName\" \"UntName\" from \"MatSupPrices\" "
                          "left join \"viewMatElements\" ee on ee.\"ElmID\" = \"MspElement\" "
                          "left join \"Units\" uu on uu.\"SelmID\" = \"MspUnity\" "
                          "where \"MspMaster\" = ?Master order by \"MspNumber\""),
        "read");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    glmRead(*this, *command, [&] {
        const Integer material = glmID(*command, "MspElement");
        BtmElementCol->SetDataInfo(material, glmMerged(*command));
        UnityCol->SetDataInfo(glmID(*command, "MspUnity"), glmText(*command, "UntName"));
        // Called for each line because the unit column works per material; a change of material
        // later sets it again in DoCellChanged.
        UnityCol->SetBtmElement(material);
        UntSizeCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MspUntSize")));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MspValue")));
    });
}

void TstcMspGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName("MatSupPrices"),
                          {TSQLName("MspMaster"), TSQLName("MspNumber"), TSQLName("MspIndex"), TSQLName("MspElement"),
                           TSQLName("MspAccount"), TSQLName("MspUnity"), TSQLName("MspUntSize"), TSQLName("MspValue"),
                           TSQLName("MspDate"), TSQLName("MspNote")}),
        "write");
    command->Prepare();
    // May be null when the host passes no parameters; the lines are then written with account 0, a
    // default date and an empty note.
    IMiscParams* params = vParams.get();
    // The values down to MspIndex are the same for all lines, so they are bound once before the
    // loop and stay in the command.
    kvFields::WriteAsInt64(command->Param("MspMaster"), vID);
    kvFields::WriteAsForeign(command->Param("MspAccount"), params ? params->GetParam("Account")->GetAsInt64() : 0);
    kvFields::WriteAsDateTime(command->Param("MspDate"),
                              params ? params->GetParam("Date")->GetAsDateTime() : TDateTime());
    kvFields::WriteAsString(command->Param("MspNote"), params ? params->GetParam("Note")->GetAsString() : "");
    kvFields::WriteAsInteger(command->Param("MspIndex"), 0);
    glmEachFilled(*this, [&](Integer vNumber) {
        // The number counts used lines, not grid rows: lines in rows 0 and 3 are stored as 0 and
        // 1, so an empty row in between disappears at the next reading.
        kvFields::WriteAsInt64(command->Param("MspNumber"), vNumber);
        kvFields::WriteAsForeign(command->Param("MspElement"), BtmElementCol->AsData64());
        kvFields::WriteAsForeign(command->Param("MspUnity"), UnityCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("MspUntSize"), UntSizeCol->AsCurrency());
        // A price of -12.5 is stored as 12.5.
        kvFields::WriteAsCurrency(command->Param("MspValue"), PriceCol->AsCurrency().Abs());
        command->Execute(false);
    });
}

// ============================================================================
// TstcMtcsTaxesGrid
// ============================================================================

TstcMtcsTaxesGrid::TstcMtcsTaxesGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}

void TstcMtcsTaxesGrid::ClearData() {
    TstcDBGrid::ClearData();
    // The list of taxes is itself read from the database, so an emptied grid has to read it again.
    // The id -1 stands for no class: the join finds no stored tax and the ticks stay off.
    // CanReadData has to accept such an id for this to work.
    ReadGrid(-1, prmClasses::MakeParams());
}

void TstcMtcsTaxesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MtcsTaxes");
    SetIDFld("MstxMaster");
    using stcGridsMatUnits::TitledColumn;
    // MstxChecked names the column only; neither statement below reads or writes it. The tick
    // stands for whether the class has a row for the tax in MtcsTaxes.
    CheckedCol = TitledColumn<TprmDBBooleanColumn>(*this, "MtcsTaxes", "MstxChecked", "تفعيل", 60);
    TaxCol = TitledColumn<TprmDBDataColumn>(*this, "MtcsTaxes", "MstxTax", "الضريبة", 140);
    // The taxes come from MatTaxes; a user ticks them and sets rates but does not choose which tax
    // a row holds.
    TaxCol->SetReadOnly(true);
    RateCol = TitledColumn<TprmDBCurrencyColumn>(*this, "MtcsTaxes", "MstxRate", "نسبة الضريبة", 60);
    RateCol->SetFooterInfo(false);
}

void TstcMtcsTaxesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The master is compared in the join, not in a where clause, which would drop the taxes the
    // class does not have. With taxes 1, 2 and 3 and only tax 2 stored for the class, three rows
    // come back and the second is ticked.
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"MtxID\", \"MtxName\", \"MtxCode\", \"MstxTax\", \"MstxRate\" from "
                                        "\"MatTaxes\" left join \"MtcsTaxes\" on \"MstxTax\" = \"MtxID\" and "
                                        "\"MstxMaster\" = ?Master order by \"MtxID\""),
                      "read");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    glmRead(*this, *command, [&] {
        // MstxTax comes from the joined side and is null where the class lacks the tax. MtxID is
        // filled in each row, so testing it would tick them all.
        CheckedCol->SetAsBoolean(glmID(*command, "MstxTax") != 0);
        TaxCol->SetDataInfo(glmID(*command, "MtxID"), glmText(*command, "MtxName"));
        RateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MstxRate")));
    });
}

void TstcMtcsTaxesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName("MtcsTaxes"), {TSQLName("MstxMaster"), TSQLName("MstxTax"), TSQLName("MstxRate")}),
        "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("MstxMaster"), vID);
    glmEachFilled(*this, [&](Integer) {
        // Leaves the callback for this row only; the loop goes on. A rate typed beside an unticked
        // tax is therefore not stored.
        if (!CheckedCol->AsBoolean()) return;
        kvFields::WriteAsForeign(command->Param("MstxTax"), TaxCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("MstxRate"), RateCol->AsCurrency());
        command->Execute(false);
    });
}

// ============================================================================
// TstcCurCategoriesGrid
// ============================================================================

TstcCurCategoriesGrid::TstcCurCategoriesGrid() {
    SetShowFooter(true);
    SetSkinStyle(sknNone);
    SetSolid(true);
    SetMoveVertical(true);
}

void TstcCurCategoriesGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    CountCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "Count", prmLangs::_("العدد"), 120, "");
    // The footer adds up the number of pieces; the denominations have no total, since their sum
    // says nothing about the money counted.
    CountCol->SetFooterInfo(true);
    CurCatCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "CurCat", prmLangs::_("فئه العمله"), 80, "");
    // The denominations come from SetCategories, and a user types only the counts beside them.
    CurCatCol->SetReadOnly(true);
    CurCatCol->SetFooterInfo(false);
    CurCatCol->SetCellColor(tkGraphics::RGB(173, 216, 230));
    CurCatCol->OnTextFlags = [this](TObject* Sender, TTextFlags& Flags) { OnCurCanTextFlags(Sender, Flags); };
}

// Both branches assign a whole new set, so flags passed in by the column do not survive.
void TstcCurCategoriesGrid::OnCurCanTextFlags(TObject* /*Sender*/, TTextFlags& Flags) {
    if (UseRightToLeftAlignment())
        Flags = TTextFlags{txtRtlReading, txtLeft, txtMiddle, txtSingleLine, txtClips};
    else
        Flags = TTextFlags{txtRight, txtMiddle, txtSingleLine, txtClips};
}

void TstcCurCategoriesGrid::SetCategories(const std::string& vText) {
    // Keeps the text as given, including pieces that get no row below, so Categories() can list
    // more than the grid shows.
    FCategories = vText;
    const prmGrids::TUpdateScope update(*this);
    // The denominations and counts of the text before go first: a shorter
    // list leaves none of them in CurValue.
    Clear();
    // With no active row, the first ActivateNextRow lands on row 0; a row left active from before
    // would push the first denomination further down.
    SetActiveRow(-1);
    if (vText.empty()) return;
    size_t start = 0;
    // The bound includes the size itself: after a trailing comma start equals the length, substr
    // still accepts that position and returns an empty piece, and the loop ends at the break.
    while (start <= vText.size()) {
        const size_t comma = vText.find(',', start);
        const std::string piece = vText.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        Currency value;
        // A piece that does not read as an amount counts as zero and is skipped with the zeros, so
        // "100,x,50" gives two rows, 100 and 50.
        if (!rtl::TryStrToCurr(piece, value)) value = Currency();
        if (value != Currency()) {
            ActivateNextRow();
            CurCatCol->SetAsCurrency(value);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

Currency TstcCurCategoriesGrid::CurValue() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        const TprmGridCell* count = CountCol->GetCells(row);
        const TprmGridCell* category = CurCatCol->GetCells(row);
        // A row can be used and still lack one of the two cells, for example a denomination
        // without a count; it adds nothing.
        if (count == nullptr || category == nullptr) continue;
        // Three pieces of 50 and two of 20 give 150 + 40 = 190. A negative count lowers the sum
        // here, whereas CountValue refuses it.
        total += category->GetAsCurrency() * Currency(count->GetAsInteger());
    }
    return total;
}

TstcCurCategoriesGrid::TCount TstcCurCategoriesGrid::CountValue(Currency& vValue) const {
    // Ten-thousandths times a whole count, checked at each step: a double
    // product would lose the last places of a large sum.
    int64_t total = 0;
    bool negative = false;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        const TprmGridCell* count = CountCol->GetCells(row);
        const TprmGridCell* category = CurCatCol->GetCells(row);
        if (count == nullptr || category == nullptr) continue;
        const Integer pieces = count->GetAsInteger();
        // Only noted, so that the loop still checks the remaining rows: a sum out of range is
        // reported ahead of a negative count.
        if (pieces < 0) negative = true;
        int64_t amount = 0;
        // Raw holds ten-thousandths, so 0.25 is 2500 and three pieces give 7500, that is 0.75. The
        // running total is checked after each row, so a sum that leaves the range midway is
        // refused even if a later negative count would bring it back.
        if (__builtin_mul_overflow(category->GetAsCurrency().Raw(), static_cast<int64_t>(pieces), &amount) ||
            __builtin_add_overflow(total, amount, &total))
            return TCount::OutOfRange;
    }
    if (negative) return TCount::NegativeCount;
    // Assigned only after both refusals are past, which keeps the caller's earlier value when the
    // count is not accepted.
    vValue = Currency::FromRaw(total);
    return TCount::Counted;
}
