/*
 * Links request lines to the orders they refer to and, in a second grid, lays the values of one
 * stage over the lines. For that grid DoGatherOrdSQL joins the stage's rows, and DoReadColumns
 * loads a line, puts its number in the row's tag and replaces its values where a stage row was
 * found. The tag is what reading and saving share: WriteStateData uses it as the key, so the rows
 * must come from a read to match the stored lines. The stage reaches both sides as a parameter,
 * through ogrStage. DoNeedDeleteItems, DoBuildWriter and DoWriteGrid together keep a save away
 * from the lines themselves.
 */
#include "modules/orders/controls/ordGridsRequests.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/controls/ordDBCtrlsLookups.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The order's own reference among the read's parameters; 0 without one.
Int64 ogrOwnReference(const std::shared_ptr<IMiscParams>& vParams) {
    // Missing parameters, a missing or empty item and text that is no number all end as 0.
    if (!vParams) return 0;
    const IParamItem* item = vParams->ItemOfName("OrdRefID");
    if (item == nullptr || item->GetIsEmpty()) return 0;
    return rtl::StrToInt64Def(item->GetAsString(), 0);
}

// The stage the read shows and the write stores: "OdsStage" of the
// parameters; -1 without one.
Int64 ogrStage(const std::shared_ptr<IMiscParams>& vParams) {
    // The answer for "no stage" is -1 and not 0, because 0 counts as a stage: DoWriteGrid saves
    // for any value from 0 up.
    if (!vParams) return -1;
    const IParamItem* item = vParams->ItemOfName("OdsStage");
    if (item == nullptr || item->GetIsEmpty()) return -1;
    return prmClasses::ParamAsInt64(item);
}

// Four decimals, ties to even.
Currency ogrRound4(Currency vValue) {
    // Scaling by 10000 moves the fourth decimal to the units, where nearbyint can round it. The
    // ties go to even under the default floating-point rounding mode, which nearbyint follows.
    return Currency::FromDouble(std::nearbyint(vValue.ToDouble() * 10000) / 10000);
}

// Quantity x price - discount + increment, without tax.
Currency ogrTotal(Currency vQnt, double vPrice, double vDiscount, double vIncrement) {
    // Discount and increment are amounts for the whole line, not per unit, and the rates play no
    // part. 3 at 2.5 with discount 1 and increment 0.5 gives 7.5 - 1 + 0.5 = 7. A discount with a
    // negative sign would raise the total, so pass magnitudes.
    return ogrRound4(vQnt * Currency::FromDouble(vPrice) - Currency::FromDouble(vDiscount) +
                     Currency::FromDouble(vIncrement));
}

} // namespace

void TordRequestsGrid::DoInitColumns() {
    TordQuotationsGrid::DoInitColumns();
    OrderCol = CreateDBColumn<TOrdersCol>("OrdItems", "OtmRefID", 120);
    OrderCol->SetCaption(prmLangs::_(OrderCol->Title()));
    // The column hands this setting to a cell editor when CreateDataEdit builds it, so it is made
    // here, along with the column.
    OrderCol->SetOrdLeach(olQuotations);
}

void TordRequestsGrid::DoMunimentChanged() {
    TordQuotationsGrid::DoMunimentChanged();
    // The kind can change before the columns are created; there is nothing to set then. Without a
    // kind item the column keeps the direction it had.
    if (OrderCol == nullptr) return;
    if (const TCustomOrderMuniment* kind = OrdMunItem()) OrderCol->SetDirection(kind->GetDirection());
}

void TordRequestsGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                     TkvcSQLCommand& vCommand) {
    TordQuotationsGrid::DoReadColumns(vID, vParams, vData, vCommand);
    if (OrderCol == nullptr) return;
    const Int64 reference = kvFields::ReadAsInt64(vCommand.Field("OtmRefID"));
    // With an own reference of 40, a line that refers to 40 is emptied here, while one that refers
    // to 55 goes on to show that order.
    if (reference == 0 || reference == ogrOwnReference(vParams)) {
        OrderCol->SetDataInfo(0, std::string());
        return;
    }
    const std::string number = kvFields::ReadAsString(vCommand.Field("OrdJurMunNumber"));
    const std::string name = kvFields::ReadAsString(vCommand.Field("OrdName"));
    // The text is the number and the name with a dash between them, or the name alone when there
    // is no number. The id is set separately as 64-bit data, which is where ActiveToBand and
    // DoEnumOrdRefs read it back.
    OrderCol->SetDataInfo(0, number.empty() ? name : number + " \xE2\x80\x93 " + name);
    OrderCol->SetAsData64(reference);
}

void TordRequestsGrid::ActiveToBand(TBtmBand& vBand) {
    TordQuotationsGrid::ActiveToBand(vBand);
    // Takes the column's id, not its text, and replaces whatever the base put in the band's field.
    if (OrderCol != nullptr) vBand.RefID = OrderCol->AsData64();
}

void TordRequestsGrid::DoEnumOrdRefs(std::vector<TordOrderRef>& vList) {
    TordQuotationsGrid::DoEnumOrdRefs(vList);
    if (OrderCol == nullptr) return;
    TordAgent* agent = ordClasses::ordAgent();
    TvqeSession* session = vqeSession();
    std::vector<Int64> listed;
    for (Integer row = 0; row < RowCount(); ++row) {
        // The column gives the value of the active row, so each row is made active in turn;
        // afterwards the last row stays active.
        SetActiveRow(row);
        const Int64 reference = OrderCol->AsData64();
        // Rows without a positive reference are passed over. References 55, 0, 55 and 60 list 55
        // and 60, in row order.
        if (reference <= 0 || std::find(listed.begin(), listed.end(), reference) != listed.end()) continue;
        listed.push_back(reference);
        // A missing agent gives kind 0 and a missing session an empty name; the order is listed
        // all the same.
        const Integer kind = agent != nullptr ? agent->LookupOrderMuniment(reference) : 0;
        vList.push_back({reference, session != nullptr ? session->Muniments().GetMunName(kind) : std::string()});
    }
}

// ============================================================================
// TordRequestStatesGrid
// ============================================================================

void TordRequestStatesGrid::DoInitColumns() {
    TordRequestsGrid::DoInitColumns();
    stQntCol = CreateDBColumn<TprmDBQntColumn>("OrdItems", "OdsQnt", 80);
    stPriceCol = CreateDBColumn<TprmDBDoubleColumn>("OrdItems", "OdsPrice", 80);
    stDiscountRateCol = CreateDBColumn<TprmDBDoubleColumn>("OrdItems", "OdsDiscountRate", 80);
    stDiscountCol = CreateDBColumn<TprmDBDoubleColumn>("OrdItems", "OdsDiscount", 80);
    stIncrementRateCol = CreateDBColumn<TprmDBDoubleColumn>("OrdItems", "OdsIncrementRate", 80);
    stIncrementCol = CreateDBColumn<TprmDBDoubleColumn>("OrdItems", "OdsIncrement", 80);
    // The total has no stage field behind it: DoReadColumns works it out and WriteStateData leaves
    // it out.
    stTotalCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "DctsTotal", 80);
    stNoteCol = CreateDBColumn<TprmDBStringColumn>("OrdItems", "OdsNote", 120);
}

// The total is missing on purpose of use: AllowChangeInfo opens the columns listed here for input,
// and a computed value must stay closed. The pointers are null until DoInitColumns has run.
std::vector<TprmCustomColumn*> TordRequestStatesGrid::StateColumns() const {
    return {stQntCol, stPriceCol, stDiscountRateCol, stDiscountCol, stIncrementRateCol, stIncrementCol, stNoteCol};
}

void TordRequestStatesGrid::DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordRequestsGrid::DoGatherOrdSQL(vGather, vID, vParams);
    // Registered even when no stage is asked for, because DoReadColumns looks these fields up by
    // name in every case.
    for (const char* field : {"OdsStage", "OdsMaster", "OdsNumber", "OdsQnt", "OdsPrice", "OdsDiscountRate",
                              "OdsDiscount", "OdsIncrementRate", "OdsIncrement", "OdsNote"})
        vGather.RegisterField(TSQLName(field));
    // The read already joins the order; the stage rows join each line by
    // its order and number, of the one stage asked for (none without one).
    const Int64 stage = ogrStage(vParams);
    // The stage is tested in the join and not in a where condition, so lines without a stage row
    // stay in the result with null stage fields. Without a stage the test becomes "= null", which
    // is not true for any row, and the query keeps its shape.
    vGather.RegisterJoin(TSQLText::Trusted(
        "left join \"OrdStages\" on \"OdsMaster\" = \"OtmMaster\" and \"OdsNumber\" = \"OtmNumber\" and \"OdsStage\" = " +
        (stage < 0 ? std::string("null") : std::to_string(stage))));
}

void TordRequestStatesGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                          TkvcSQLCommand& vCommand) {
    TordRequestsGrid::DoReadColumns(vID, vParams, vData, vCommand);
    const auto field = [&](const char* vName) { return vCommand.Field(vName); };
    const auto real = [&](const char* vName) { return kvFields::ReadAsDouble(field(vName)); };
    const Int64 number = kvFields::ReadAsInteger(field("OtmNumber"));
    // The line's number is kept in the tag because no column of the stage set holds it and a save
    // needs it as the key.
    if (TprmRow* line = Columns()->GetForceRows(ActiveRow())) line->SetTag(number);
    // A stored stage replaces the line's own values (shown, as the line
    // grid shows them, without the kind's sign).
    TkvCustomField* stage = field("OdsStage");
    // "OdsStage" is part of the join condition, so it is null exactly when no stage row matched
    // this line.
    if (stage != nullptr && !stage->GetIsNull()) {
        QntCol->SetAsCurrency(kvFields::ReadAsCurrency(field("OdsQnt")).Abs());
        if (PriceCol != nullptr) PriceCol->SetAsDouble(real("OdsPrice"));
        if (DiscountRateCol != nullptr) DiscountRateCol->SetAsDouble(real("OdsDiscountRate"));
        if (DiscountCol != nullptr) DiscountCol->SetAsDouble(std::fabs(real("OdsDiscount")));
        if (IncrementRateCol != nullptr) IncrementRateCol->SetAsDouble(real("OdsIncrementRate"));
        if (IncrementCol != nullptr) IncrementCol->SetAsDouble(std::fabs(real("OdsIncrement")));
        if (NoteCol != nullptr) NoteCol->SetAsString(kvFields::ReadAsString(field("OdsNote")));
    }
    // An optional column that the grid lacks counts as 0 here. QntCol has no such fallback and
    // must exist.
    const auto valueOf = [](TprmCustomColumn* vColumn) { return vColumn != nullptr ? vColumn->AsDouble() : 0.0; };
    const Currency qnt = QntCol->AsCurrency();
    // Copied after the replacement above, so both sets start out equal. A line of 10 at 4 with a
    // stage of 8 at 4 shows 8 in both; without a stage row both show 10.
    stQntCol->SetAsCurrency(qnt);
    stPriceCol->SetAsDouble(valueOf(PriceCol));
    stDiscountRateCol->SetAsDouble(valueOf(DiscountRateCol));
    stDiscountCol->SetAsDouble(valueOf(DiscountCol));
    stIncrementRateCol->SetAsDouble(valueOf(IncrementRateCol));
    stIncrementCol->SetAsDouble(valueOf(IncrementCol));
    stNoteCol->SetAsString(NoteCol != nullptr ? NoteCol->AsString() : std::string());
    // Worked out again because the stage may have changed the values behind the base's total: 8 at
    // 4 with no discount or increment gives 32 in both total columns.
    const Currency total = ogrTotal(qnt, valueOf(PriceCol), valueOf(DiscountCol), valueOf(IncrementCol));
    if (TotalCol != nullptr) TotalCol->SetAsCurrency(total);
    stTotalCol->SetAsCurrency(total);
}

void TordRequestStatesGrid::AllowChangeInfo() {
    const std::vector<TprmCustomColumn*> editable = StateColumns();
    std::vector<TprmCustomColumn*> others;
    // Walks the columns the grid has at this moment, so call it after they are created; one added
    // later keeps its own setting.
    for (Integer i = 0; i < Columns()->Count(); ++i)
        if (TprmCustomColumn* column = Columns()->Column(i);
            std::find(editable.begin(), editable.end(), column) == editable.end())
            others.push_back(column);
    SetColsReadOnly(others, true);
    SetColsReadOnly(editable, false);
}

void TordRequestStatesGrid::DoBuildWriter(TOrdWriter& vWriter, const TBilInfo& vInfo) {
    TordRequestsGrid::DoBuildWriter(vWriter, vInfo);
    // Must follow the base call, or whatever the base adds to the writer would remain.
    vWriter.Clear();
}

void TordRequestStatesGrid::DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) {
    // The base is not asked. A true here would have the lines deleted with nothing to put them
    // back, as DoWriteGrid stores stage rows and no lines.
    vNeed = false;
}

// Leaves out the base call, which keeps the lines from being written. Without a stage the method
// ends quietly and stores nothing.
void TordRequestStatesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const Int64 stage = ogrStage(vParams);
    if (stage >= 0) WriteStateData(vID, stage);
}

void TordRequestStatesGrid::WriteStateData(Int64 vID, Int64 vState) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the state of \"" + Name() + "\": the grid has no transaction");
    // One insert command serves all the rows: stage and order are bound once, and the loop binds
    // the values that change from line to line.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        prmSQL::ForInsert("OrdStages", {"OdsStage", "OdsMaster", "OdsNumber", "OdsQnt", "OdsPrice", "OdsDiscountRate",
                                        "OdsDiscount", "OdsIncrementRate", "OdsIncrement", "OdsNote"})
            .str());
    const auto param = [&](const char* vName) { return command->Param(vName); };
    kvFields::WriteAsInt64(param("OdsStage"), vState);
    kvFields::WriteAsInt64(param("OdsMaster"), vID);
    for (Integer row = 0; row < RowCount(); ++row) {
        // The order of the two tests matters, since the second looks at the row the first has made
        // active.
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        const TprmRow* line = Columns()->GetRows(row);
        kvFields::WriteAsInt64(param("OdsNumber"), line != nullptr ? line->Tag() : row);
        // The values come from the stage columns, which are the ones AllowChangeInfo opens for
        // input, and not from the line's own columns.
        kvFields::WriteAsCurrency(param("OdsQnt"), stQntCol->AsCurrency());
        kvFields::WriteAsDouble(param("OdsPrice"), stPriceCol->AsDouble());
        kvFields::WriteAsDouble(param("OdsDiscountRate"), stDiscountRateCol->AsDouble());
        kvFields::WriteAsCurrency(param("OdsDiscount"), stDiscountCol->AsCurrency());
        kvFields::WriteAsDouble(param("OdsIncrementRate"), stIncrementRateCol->AsDouble());
        kvFields::WriteAsCurrency(param("OdsIncrement"), stIncrementCol->AsCurrency());
        kvFields::WriteAsString(param("OdsNote"), stNoteCol->AsString());
        try {
            (void)command->Execute(false);
        } catch (...) {
            // The failing statement is logged while its parameters still hold this row's values.
            // No level is opened in this method, so undoing the rows inserted before is up to
            // whoever holds the transaction.
            prmDB::LogQuery(*command);
            throw;
        }
    }
}
