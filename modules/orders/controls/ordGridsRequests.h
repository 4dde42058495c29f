#pragma once

// The requests' order-line grid (unit ordGrids): the quotations' grid with
// the quotation each line was taken from ("OtmRefID", the order column,
// its look-up over the quotations). A line that refers to the order's own
// reference ("OrdRefID" of the read's parameters) shows an empty order
// column and is saved with the order's own reference (the order writer
// fills a 0); the orders the lines refer to are listed once each.
//
// TordRequestStatesGrid: a request's lines beside their values at one state
// (a stage of "OrdStages": quantity, price, discounts, increments, note).
// The stage to show is the read's parameter "OdsStage"; a line without a row
// of that stage shows its own values in both sets. Saving the grid writes
// only the stage rows (the parameter "OdsStage" of the write): the request's
// lines are neither deleted nor rewritten.

#include "modules/orders/controls/ordGridsQuotations.h"
#include "modules/orders/controls/ordGridsSide.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>
#include <vector>

class TordRequestsGrid : public TordQuotationsGrid {
public:
    std::string ClassName() const override { return "TordRequestsGrid"; }

    // The reference order of a line (its id as 64-bit data).
    TOrdersCol* OrderCol = nullptr;

protected:
    void DoInitColumns() override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    void DoMunimentChanged() override;
    void ActiveToBand(TBtmBand& vBand) override;
    // The kind's name of each order a line refers to, once per order.
    void DoEnumOrdRefs(std::vector<TordOrderRef>& vList) override;
};

class TordRequestStatesGrid : public TordRequestsGrid {
public:
    std::string ClassName() const override { return "TordRequestStatesGrid"; }

    // Only the state columns take input.
    void AllowChangeInfo();
    // One "OrdStages" row of state vState per line of request vID (keyed by
    // the line's number, the row's tag), in the grid's transaction; rows of
    // that state stored before are left as they are (the table's key refuses
    // a second one, and the error goes on).
    void WriteStateData(Int64 vID, Int64 vState);

    TprmDBQntColumn* stQntCol = nullptr;
    TprmDBDoubleColumn* stPriceCol = nullptr;
    TprmDBDoubleColumn* stDiscountRateCol = nullptr;
    TprmDBDoubleColumn* stDiscountCol = nullptr;
    TprmDBDoubleColumn* stIncrementRateCol = nullptr;
    TprmDBDoubleColumn* stIncrementCol = nullptr;
    TprmDBCurrencyColumn* stTotalCol = nullptr;
    TprmDBStringColumn* stNoteCol = nullptr;

protected:
    void DoInitColumns() override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    void DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // A writer built from this grid posts no lines.
    void DoBuildWriter(TOrdWriter& vWriter, const TBilInfo& vInfo) override;
    // The request's lines stay: a save writes only the stage rows.
    void DoNeedDeleteItems(Int64 vID, bool& vNeed) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    // The state columns, in their order.
    std::vector<TprmCustomColumn*> StateColumns() const;
};
