#pragma once

// The quotations' order-line grid (unit ordGrids; include
// "modules/orders/ordGrids.h" beside it): the order-line grid with a bonus
// quantity per line, written as a bonus line after its main line and folded
// back into the main line when read, so a stored bonus line (kind 100) is
// never a row of its own; and a reference lock: while the grid has a
// reference order, a line's material, unit, category, variety, size and
// quantity stay as they are. The request grids derive from it.

#include "modules/orders/ordGridsBase.h"

#include <memory>
#include <string>

class TordQuotationsGrid : public TordBaseGrid {
public:
    std::string ClassName() const override { return "TordQuotationsGrid"; }

    // The reference order; not 0 locks the lines' material and quantity.
    Int64 RefID() const { return FRefID; }
    void SetRefID(Int64 Value);
    // The rows with a bonus; 0 for a grid without bonus quantities.
    Integer BonusRowCount();

protected:
    // Whether the grid has bonus quantities ("BtmBonus"): true here.
    virtual bool DoUseBonus() { return true; }

    void DoInitColumns() override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    void DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Int64 FRefID = 0;
};
