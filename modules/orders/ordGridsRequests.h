#pragma once

// The requests' order-line grid (unit ordGrids): the quotations' grid with
// the quotation each line was taken from ("OtmRefID", the order column,
// its look-up over the quotations). A line that refers to the order's own
// reference ("OrdRefID" of the read's parameters) shows an empty order
// column and is saved with the order's own reference (the order writer
// fills a 0); the orders the lines refer to are listed once each.

#include "modules/orders/ordGridsQuotations.h"
#include "modules/orders/ordGridsSide.h"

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
    void DoEnumOrdRefs(std::vector<std::string>& vList) override;
};
