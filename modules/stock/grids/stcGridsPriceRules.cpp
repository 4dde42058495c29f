// The material discounts, account material prices and account prices grids
// (stcGridsPriceRules.h).

#include "modules/stock/grids/stcGridsPriceRules.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Loads and stores three price tables through grids: discounts by material, material prices by
// account, and price settings for the accounts under a parent. Reads pass a select to gprRead,
// which fills rows from 0; writes pass a prepared insert to gprEachFilled, which runs it for the
// non-empty rows. DoWriteGrid only inserts and DeleteItems clears the same set of rows, so a save
// replaces the set instead of updating single rows. The two account grids also hold a key, and
// changing it saves the old set before the new one is read. A key of 0 means read-only and
// cleared.
std::string gprText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Integer gprID(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Field(vName));
}

// The select behind the command has to return both ElmCode and ElmName.
std::string gprMerged(const TkvcSQLCommand& vCommand) {
    return prmStrings::MergeCode(gprText(vCommand, "ElmCode"), gprText(vCommand, "ElmName"));
}

// Each fetched row into the grid from row 0, made active before vRow runs.
void gprRead(TprmDBGrid& vGrid, TkvcSQLCommand& vCommand, const std::function<void()>& vRow) {
    Integer row = 0;
    // An empty result ends here at once, with no row made active.
    while (vCommand.Fetch()) {
        vGrid.SetActiveRow(row++);
        vRow();
    }
}

// Runs vRow on every non-empty row, active, with the count of those before it.
void gprEachFilled(TprmDBGrid& vGrid, const std::function<void(Integer)>& vRow) {
    // Counts filled rows, not grid rows: with rows 0, 2 and 3 filled and row 1 empty, vRow gets 0,
    // 1 and 2.
    Integer written = 0;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        if (vGrid.Columns()->GetIsEmpty(row)) continue;
        vGrid.SetActiveRow(row);
        vRow(written++);
    }
}

} // namespace

// ============================================================================
// TMatDiscountsGrid
// ============================================================================

void TMatDiscountsGrid::LoadData() {
    // The grid covers the whole table, so there is no owner id to pass; the read, write and delete
    // overrides ignore the -1.
    ReadGrid(-1, prmClasses::MakeParams());
}

void TMatDiscountsGrid::SaveData() {
    WriteGrid(-1, prmClasses::MakeParams());
}

void TMatDiscountsGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatDiscounts");
    SetIDFld("MtdNumber");
    ElementCol = stcGridsMatUnits::TitledColumn<TBtmElementCol>(*this, "MatDiscounts", "MtdElement", "المادة", 280);
    DiscountRateCol = stcGridsMatUnits::TitledColumn<TprmDBStringColumn>(*this, "StcUserOptions", "MtdDiscountRate",
                                                                         "نسبة الخصم", 90);
}

// Has no condition because the grid shows every row of the table and DoWriteGrid puts all its
// filled rows back.
void TMatDiscountsGrid::DeleteItems(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    CreateCommand(TSQLText::Trusted("delete from \"MatDiscounts\""), "delete the rows of")->Execute(false);
}

// The left join keeps a discount whose material the view does not return. Sorting by MtdNumber
// brings the rows back in the order in which they were written.
void TMatDiscountsGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"MtdElement\", \"MtdDiscountRate\", \"ElmName\", \"ElmCode\" from "
                                        "\"MatDiscounts\" left join \"viewMatElements\" on \"ElmID\" = \"MtdElement\" "
                                        "order by \"MtdNumber\""),
                      "read");
    gprRead(*this, *command, [&] {
        ElementCol->SetDataInfo(gprID(*command, "MtdElement"), gprMerged(*command));
        DiscountRateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MtdDiscountRate")));
    });
}

void TMatDiscountsGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName("MatDiscounts"), {TSQLName("MtdNumber"), TSQLName("MtdElement"),
                                                     TSQLName("MtdDiscountRate")}),
        "write");
    // Prepared once; the loop then only changes the parameters and executes again.
    command->Prepare();
    gprEachFilled(*this, [&](Integer vNumber) {
        // Numbers are given afresh from 0 at each write, so rows emptied or removed in the grid
        // leave no gaps in MtdNumber.
        kvFields::WriteAsInteger(command->Param("MtdNumber"), vNumber);
        kvFields::WriteAsForeign(command->Param("MtdElement"), ElementCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("MtdDiscountRate"), DiscountRateCol->AsCurrency());
        command->Execute(false);
    });
}

// ============================================================================
// TAccMatPricesGrid
// ============================================================================

TAccMatPricesGrid::TAccMatPricesGrid() {
    // No account is chosen yet, so there is nothing to which typed prices could belong; SetAccount
    // lifts this.
    SetDBReadOnly(true);
}

// Going from account 12 to 15 writes the rows of 12 and reads those of 15; going on to 0 writes
// 15, clears the grid and locks it. Setting the current account again neither saves nor reloads.
void TAccMatPricesGrid::SetAccount(Integer vAccount) {
    if (vAccount == FAccount) return;
    // Must come before FAccount changes, because SaveData writes under FAccount: the other way
    // round, the old account's prices would be stored under the new one.
    if (FAccount != 0) SaveData();
    FAccount = vAccount;
    SetDBReadOnly(vAccount == 0);
    if (vAccount != 0)
        ReadGrid(vAccount, prmClasses::MakeParams());
    else
        ClearData();
}

void TAccMatPricesGrid::SaveData() {
    WriteGrid(FAccount, prmClasses::MakeParams());
}

void TAccMatPricesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("AccMatPrices");
    SetIDFld("AmpAccount");
    using stcGridsMatUnits::TitledColumn;
    ElementCol = TitledColumn<TBtmElementCol>(*this, "AccMatPrices", "AmpElement", "المادة", 280);
    UnityCol = TitledColumn<TUnityCol>(*this, "AccMatPrices", "AmpUnity", "الوحدة", 90);
    CurrCol = TitledColumn<TvqaItmCurrCol>(*this, "AccMatPrices", "AmpCur", "العملة", 80);
    AutoPriceCol = TitledColumn<TprmDBDoubleColumn>(*this, "AccMatPrices", "MapAutoValue", "اخر سعر", 90);
    // A looked-up value for comparison only; DoWriteGrid does not store it.
    AutoPriceCol->SetReadOnly(true);
    PriceCol = TitledColumn<TprmDBDoubleColumn>(*this, "AccMatPrices", "AmpValue", "السعر", 90);
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(AutoPriceCol),
                                     static_cast<TprmCustomColumn*>(PriceCol)})
        column->SetFooterInfo(false);
}

// The active row's tag is its material, kept by DoReadGrid and DoCellChanged. The unit column
// takes one material for the whole column, so it is set again before each edit; otherwise it would
// still hold that of another row.
void TAccMatPricesGrid::DoBeforeEdit(TprmEditAction Action, Integer Parameter) {
    TstcDBGrid::DoBeforeEdit(Action, Parameter);
    UnityCol->SetBtmElement(static_cast<Integer>(Columns()->CurrTag()));
}

void TAccMatPricesGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    // Only a change of material goes further, so a change of the unit cell made below cannot start
    // the same work again.
    if (Column != ElementCol || Cell == nullptr) return;
    // The unit cell and the tag below are written on the active row, so it has to be the row of
    // the changed cell.
    SetActiveRow(Cell->Row());
    const Integer material = static_cast<Integer>(Cell->GetAsData64());
    // These stay 0 and empty when the material is cleared or no stock agent is open, which clears
    // the unit left from the previous material.
    Integer unit = 0;
    std::string unitName;
    if (TstcAgent* agent = stcClasses::stcAgent(); agent != nullptr && material != 0) {
        const std::unique_ptr<TMatData> data = TMatData::Create(*agent, material, 0);
        unit = data->UntID();
        unitName = data->UntName();
    }
    UnityCol->SetDataInfo(unit, unitName);
    UnityCol->SetBtmElement(material);
    // Keeps the tag in step with the cell, as DoBeforeEdit and DoIndicatorClick take the material
    // from the tag and not from the column.
    Columns()->SetActiveTag(material);
}

void TAccMatPricesGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcDBGrid::DoIndicatorClick(Row, RowObject, Point);
    // A row without a material has a tag of 0 and opens no card.
    if (RowObject != nullptr && RowObject->Tag() != 0)
        (void)prmEngines::SeedList()->Execute("MaterialsCard", RowObject->Tag());
}

// Limited to AmpClass 0, the class DoReadGrid selects and DoWriteGrid inserts, so the account's
// rows of other classes survive a save.
void TAccMatPricesGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("delete from \"AccMatPrices\" where \"AmpClass\" = 0 and \"AmpAccount\" = ?Account"),
        "delete the rows of");
    kvFields::WriteAsInt64(command->Param("Account"), vID);
    command->Execute(false);
}

// The coalesce calls are needed because in SQL a null never equals 0, so a price without a unit or
// currency would miss its last sale. The account test on the view sits in the join and not in the
// where, which keeps materials that have no last sale. Rows come back sorted by material name, not
// in the order in which they were entered.
void TAccMatPricesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The last sale's view reads a missing unit or currency as 0.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(
            "select \"AmpElement\", \"AmpUnity\", \"AmpCur\", \"AmpValue\", \"BtmPrice\", \"ElmCode\", \"ElmName\", "
            "\"CurName\", \"SelmName\" from \"AccMatPrices\" "
            "left join \"viewMatElements\" on \"ElmID\" = \"AmpElement\" "
            "left join \"Units\" on \"SelmID\" = \"AmpUnity\" "
            "left join \"Currencies\" on \"CurID\" = \"AmpCur\" "
            "left join \"viewBtmAccPrices\" on \"BtmElement\" = \"AmpElement\" and \"BtmUnity\" = "
            "coalesce(\"AmpUnity\", 0) and \"BtmCur\" = coalesce(\"AmpCur\", 0) and \"BtmAccount\" = ?Account "
            "where \"AmpClass\" = 0 and \"AmpAccount\" = ?Account order by \"ElmName\""),
        "read");
    // The parameter appears twice in the statement, in the join and in the where, and is written
    // once by name.
    kvFields::WriteAsInt64(command->Param("Account"), vID);
    gprRead(*this, *command, [&] {
        const Integer material = gprID(*command, "AmpElement");
        ElementCol->SetDataInfo(material, gprMerged(*command));
        Columns()->SetActiveTag(material);
        // Comes after the material, since a change of the material cell makes DoCellChanged put in
        // that material's own unit; the stored unit has to have the last word.
        UnityCol->SetDataInfo(gprID(*command, "AmpUnity"), gprText(*command, "SelmName"));
        CurrCol->SetDataInfo(gprID(*command, "AmpCur"), gprText(*command, "CurName"));
        AutoPriceCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("BtmPrice")));
        PriceCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("AmpValue")));
    });
}

void TAccMatPricesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert(TSQLName("AccMatPrices"),
                                        {TSQLName("AmpClass"), TSQLName("AmpAccount"), TSQLName("AmpElement"),
                                         TSQLName("AmpUnity"), TSQLName("AmpCur"), TSQLName("AmpValue")}),
                      "write");
    command->Prepare();
    // Class and account are the same for the whole set, so they are written once, ahead of the
    // loop that fills the other parameters.
    kvFields::WriteAsInteger(command->Param("AmpClass"), 0);
    kvFields::WriteAsInt64(command->Param("AmpAccount"), vID);
    // The row count is ignored: this table stores no position.
    gprEachFilled(*this, [&](Integer) {
        kvFields::WriteAsForeign(command->Param("AmpElement"), ElementCol->AsData64());
        kvFields::WriteAsForeign(command->Param("AmpUnity"), UnityCol->AsData64());
        kvFields::WriteAsForeign(command->Param("AmpCur"), CurrCol->AsData64());
        kvFields::WriteAsDouble(command->Param("AmpValue"), PriceCol->AsDouble());
        command->Execute(false);
    });
}

// ============================================================================
// TAccPricesGrid
// ============================================================================

TAccPricesGrid::TAccPricesGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
    SetDBReadOnly(true);
}

void TAccPricesGrid::SetAccParent(Integer vParent) {
    if (vParent == FAccParent) return;
    // Must run while FAccParent still names the old parent. DeleteItems takes the parent from that
    // field, so after the assignment it would delete the settings of the new parent's accounts
    // while the rows being written are still those of the old one.
    if (FAccParent != 0) SaveData();
    FAccParent = vParent;
    SetDBReadOnly(vParent == 0);
    if (vParent != 0)
        ReadGrid(vParent, prmClasses::MakeParams());
    else
        ClearData();
}

void TAccPricesGrid::SaveData() {
    WriteGrid(FAccParent, prmClasses::MakeParams());
}

void TAccPricesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("AccPrices");
    SetIDFld("AcprAccount");
    using stcGridsMatUnits::TitledColumn;
    AccountCol = TitledColumn<TvqaAccountCol>(*this, "AccPrices", "AcprAccount", "الحساب", 280);
    // The rows are given by the Accounts table, so the user fills in a price and a discount but
    // does not choose the account.
    AccountCol->SetReadOnly(true);
    PriceCol = TitledColumn<TPricesCol>(*this, "AccPrices", "AcprPrice", "نوع السعر", 90);
    BtmDiscountRateCol =
        TitledColumn<TprmDBCurrencyColumn>(*this, "AccPrices", "AcprBtmDiscountRate", "نسبة الخصم", 90);
    BtmDiscountRateCol->SetFooterInfo(false);
}

void TAccPricesGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcDBGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject != nullptr && RowObject->Tag() != 0)
        (void)prmEngines::SeedList()->Execute("AccountsCard", RowObject->Tag());
}

// The delete reaches the rows through Accounts, by way of the parent. Only accounts directly under
// it are covered, not those further down the tree.
void TAccPricesGrid::DeleteItems(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The same test opens DoReadGrid and DoWriteGrid, so a save without a parent changes nothing
    // in the table.
    if (FAccParent == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("delete from \"AccPrices\" where \"AcprAccount\" in (select \"ElmID\" from "
                                        "\"Accounts\" where \"ElmParent\" = ?Parent)"),
                      "delete the rows of");
    kvFields::WriteAsInteger(command->Param("Parent"), FAccParent);
    command->Execute(false);
}

// Starts from Accounts and joins the settings to it, so an account with nothing stored still gets
// a row to fill in. Example: three accounts with ElmIsBook false under the parent, one of them
// with stored settings, give three rows.
void TAccPricesGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    if (FAccParent == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"ElmID\", \"ElmName\", \"ElmCode\", \"AcprPrice\", \"AcprBtmDiscountRate\", "
                          "\"SelmName\" from \"Accounts\" left join \"AccPrices\" on \"AcprAccount\" = \"ElmID\" "
                          "left join \"Prices\" on \"SelmID\" = \"AcprPrice\" where \"ElmParent\" = ?Parent and "
                          "\"ElmIsBook\" = false order by \"ElmCode\""),
        "read");
    kvFields::WriteAsInteger(command->Param("Parent"), FAccParent);
    gprRead(*this, *command, [&] {
        const Integer account = gprID(*command, "ElmID");
        AccountCol->SetDataInfo(account, gprMerged(*command));
        // DoIndicatorClick opens the account's card from this tag.
        Columns()->SetActiveTag(account);
        PriceCol->SetDataInfo(gprID(*command, "AcprPrice"), gprText(*command, "SelmName"));
        BtmDiscountRateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AcprBtmDiscountRate")));
    });
}

void TAccPricesGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    if (FAccParent == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName("AccPrices"),
                          {TSQLName("AcprAccount"), TSQLName("AcprPrice"), TSQLName("AcprBtmDiscountRate")}),
        "write");
    command->Prepare();
    gprEachFilled(*this, [&](Integer) {
        // The account alone ties the row to its parent, so the parent itself is not stored; moving
        // an account in Accounts takes its settings along.
        kvFields::WriteAsForeign(command->Param("AcprAccount"), AccountCol->AsData64());
        kvFields::WriteAsForeign(command->Param("AcprPrice"), PriceCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("AcprBtmDiscountRate"), BtmDiscountRateCol->AsCurrency());
        command->Execute(false);
    });
}
