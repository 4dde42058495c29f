#pragma once

// The order uploader grid (part of the unit ordGrids): the stock module's
// uploader grid listing orders. It lists the locked orders of the kinds the
// orders agent may send (TordAgent::GatherUploadSQL) whose account is a
// contact with a phone, from the gateway's start date on, and sends the
// ticked ones printed by "repOrdPrint" as documents of "Orders"; the sending
// itself is the base's.
//
// Main thread only; the statements run on the ERP session's transaction with
// the filter text bound.

#include "modules/stock/grids/stcGridsUploads.h"

#include "framework/params/pmpClassesParams.h"

#include <string>

class TOrdUploaderGrid : public TstcUploaderGrid {
public:
    std::string ClassName() const override { return "TOrdUploaderGrid"; }

protected:
    // The base's, then "repOrdPrint" and "Orders".
    void DoUpdateUploadData(TvqfuData& vData) override;
    // Reads "ShowSent" (also the orders sent before, in light green with
    // their tick in SentCol) and "Filter" (a text found in the id, account
    // name, note, document, number or phones). Database errors propagate,
    // the grid's update ended.
    void DoLoad(const TManagedParams& vParams) override;
};
