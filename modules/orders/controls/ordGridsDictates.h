#pragma once

// The dictates' order-line grid (unit ordGrids; include
// "modules/orders/controls/ordGrids.h" beside it): the order-line grid of orders that
// ask for materials and quantities without prices. Its lines have a barcode,
// material, unit, category, variety, unit size, size (read-only), quantity
// and note and nothing else, and it answers a change of a cell itself: a
// barcode fills the line from its material (an unknown one is cleared with
// "stocks->msgInvalidBarcode", the line keeps its material), a material its
// unit, category, unit size and a quantity (its default one, else 1; no
// material clears them), a unit its unit size, a quantity shows the
// material's information panel. Reading and writing are the base's.

#include "modules/orders/controls/ordGridsBase.h"

#include <memory>

class TordDictatesGrid : public TordBaseGrid {
public:
    std::string ClassName() const override { return "TordDictatesGrid"; }

protected:
    void DoInitColumns() override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;

private:
    void DictateBarcodeChanged();
    void DictateMaterialChanged();
    void DictateUnitChanged();
};
