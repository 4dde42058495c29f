/*
 * Folds a separate bonus line into the quotation line it belongs to, and locks line columns while
 * a reference order is set. DoGatherOrdSQL joins the bonus quantity to each main line and filters
 * the bonus lines out, then DoReadColumns puts that quantity in the column DoInitColumns created.
 * All three do this only when DoUseBonus answers true, so a derived grid that turns it off gets
 * neither the column nor the join.
 */
#include "modules/orders/ordGridsQuotations.h"

#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>

namespace {

// The kind of a bonus line.
constexpr Integer cOgqBonusKind = 100;

} // namespace

// Reaches only columns that exist at the time of the call; 0 makes them editable again. The bonus
// column isn't in the list, so its read-only state stays untouched.
void TordQuotationsGrid::SetRefID(Int64 Value) {
    FRefID = Value;
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(BtmElementCol), static_cast<TprmCustomColumn*>(UnityCol),
                                     static_cast<TprmCustomColumn*>(CategoryCol), static_cast<TprmCustomColumn*>(VarietyCol),
                                     SizeCol, QntCol})
        if (column != nullptr) column->SetReadOnly(Value != 0);
}

Integer TordQuotationsGrid::BonusRowCount() {
    if (!DoUseBonus() || BonusCol == nullptr) return 0;
    Integer count = 0;
    for (Integer row = 0; row < RowCount(); ++row)
        if (BonusCol->ReadRowValue<Currency>(row) != Currency()) ++count;
    return count;
}

void TordQuotationsGrid::DoInitColumns() {
    TordBaseGrid::DoInitColumns();
    if (DoUseBonus()) BonusCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "BtmBonus", 80);
}

void TordQuotationsGrid::DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordBaseGrid::DoGatherOrdSQL(vGather, vID, vParams);
    if (!DoUseBonus()) return;
    // Each main line's bonus line by its face (the main line's number).
    vGather.RegisterWithStatement(TSQLText::Trusted(
        "\"OtmBonusCTE\" as (select \"OtmMaster\" \"OtmbMaster\", \"OtmFace\" \"OtmbNumber\", \"OtmQnt\" \"OtmbQnt\" "
        "from \"OrdItems\" where \"OtmMaster\" = " + std::to_string(DoGetReadID(vID, vParams)) +
        " and \"OtmKind\" = " + std::to_string(cOgqBonusKind) + ")"));
    for (const char* field : {"OtmbMaster", "OtmbNumber", "OtmbQnt"})
        vGather.RegisterField(TSQLName(field));
    vGather.RegisterJoin(TSQLText::Trusted(
        "left join \"OtmBonusCTE\" on \"OtmbMaster\" = \"OtmMaster\" and \"OtmbNumber\" = \"OtmNumber\""));
    // Bonus lines are never rows of their own.
    vGather.AddWhere(TSQLText::Trusted("coalesce(\"OtmKind\", 0) <> " + std::to_string(cOgqBonusKind)));
}

void TordQuotationsGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                       TkvcSQLCommand& vCommand) {
    TordBaseGrid::DoReadColumns(vID, vParams, vData, vCommand);
    if (!DoUseBonus() || BonusCol == nullptr) return;
    const Currency bonus = kvFields::ReadAsCurrency(vCommand.Field("OtmbQnt"));
    // Shown without its sign: a stored -5 reads as 5.
    BonusCol->SetAsCurrency(bonus < Currency() ? -bonus : bonus);
}
