#pragma once

// The bill items grid (unit stcGrids): the lines of a stock bill bound to
// "BilItems". It makes the line columns TstcBaseGrid declares, reads a saved
// bill's lines with their material, stock balance in the line's warehouse,
// descriptors, taxes and serial numbers in one select, and on save hands
// every line to a TBilWriter, which writes the lines, their side rows and
// the bill's voucher in the caller's transaction. The old lines' taxes,
// serials, descriptors and production rows go with the deleted lines (the
// schema cascades them).
//
// Every value the select text holds is an integer id or a name the grid
// itself owns; the statement's values are otherwise bound. Main thread only.

#include "modules/stock/stcGridsBase.h"

#include <memory>
#include <string>

class TBilModel;
class TSQLGather;

class TstcBilItemsGrid : public TstcBaseGrid {
public:
    TstcBilItemsGrid();
    ~TstcBilItemsGrid() override;
    std::string ClassName() const override { return "TstcBilItemsGrid"; }

    // A new writer for bill vID loaded with every line; the caller owns it.
    std::unique_ptr<TBilWriter> BuildWriter(Int64 vID, const TBilInfo& vInfo);
    // Every line of this grid registered with vWriter.
    void BuildWriter(TBilWriter& vWriter, const TBilInfo& vInfo);
    // The lines appended to vModel.
    void SaveToModel(TBilModel& vModel);
    // Each line's price recorded as a price of its material (list vPrice,
    // none for 0) on vDate, on the grid's transaction.
    void UpdateLastPrices(TDateTime vDate, Integer vPrice);
    // The serial numbers of bill vID into the lines' contexts.
    void ReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) { DoReadSerials(vID, vParams); }

    // The serials column no longer shows a context (the contexts may go).
    void ClearData() override;

protected:
    // ---- hooks of the bill items grids
    virtual void DoReadBtmRow(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/,
                              TkvcSQLCommand& /*vCommand*/) {}
    virtual void DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    // Only the lines that are not automatic.
    virtual void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams);
    virtual void DoBuildWriter(TBilWriter& /*vWriter*/, const TBilInfo& /*vInfo*/) {}
    virtual void DoInitWriter(TBilWriter& /*vWriter*/, const TBilInfo& /*vInfo*/) {}
    virtual void DoSaveToModel(TBilModel& /*vModel*/) {}

    // ---- the bases' hooks
    // The inherited menu, a separator, then (when the grid re-prices) the
    // sub-menu "ApplyPrice": the cost price with the privilege "PriceCost",
    // the account price with "PriceAccount", and each price list the user
    // holds "Supervisor" or the list's own privilege for.
    void BuildGridMenu() override;
    // At the end of an update block the serials column shows the current
    // line's serial numbers.
    void SetUpdateState(bool Updating) override;
    void DoInitDBInfo() override;
    void DoMunimentChanged() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void ActiveToBand(TBtmBand& vBand) override;
};
