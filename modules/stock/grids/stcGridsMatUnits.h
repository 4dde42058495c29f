#pragma once

// Three detail grids of a material card (unit stcGrids): its units with
// their size in base units (table MatUnits), its prices by price kind and
// unit (MatPrices) and its quantity-break prices by category
// (MatQntPrices). The card reads them with the material's id and writes them
// inside its save: the framework deletes the material's rows, then each
// grid inserts its non-empty rows in grid order, numbered from 0 where the
// table numbers them. An id of 0 is stored as null.
//
// The prices of an automatic price kind (PrcType 1) belong to whatever
// computes them: the prices grid shows them locked and tinted, and neither
// deletes nor writes them, so they keep their value and date through every
// save; a manual price is written with the server's date of the save.
//
// Main thread only; the statements run on the ERP session's transaction and
// bind every value.

#include "modules/stock/grids/stcGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlTypes.h"

#include <concepts>
#include <memory>
#include <string>

class IMiscParams;

namespace stcGridsMatUnits {

// A column of vGrid bound to vTable.vField, named "col" + the field and
// titled with the translation of vTitle (a text of the language store).
template <std::derived_from<TprmCustomColumn> T>
T* TitledColumn(TprmDBGrid& vGrid, const std::string& vTable, const std::string& vField, const std::string& vTitle,
                Integer vWidth) {
    return static_cast<T*>(vGrid.CreateDBColumn(prmGrids::ColumnClassOf<T>(), "col" + vField, prmLangs::_(vTitle),
                                                vWidth, vTable, vField));
}

} // namespace stcGridsMatUnits

// The units of a material; the user may reorder them.
class TMatUnityGrid : public TstcDBGrid {
public:
    TMatUnityGrid();
    std::string ClassName() const override { return "TMatUnityGrid"; }

    TUnityCol* UnityCol = nullptr;
    TprmDBCurrencyColumn* ExchangeCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // Every row needs a unit and a size, and exactly one row is the base
    // unit (a size of exactly 1).
    void DoInitPostValidators() override;
    // The rows whose unit still exists, in MtuNumber order.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
};

// The prices of a material by price kind and unit.
class TMatPricesGrid : public TstcDBGrid {
public:
    TMatPricesGrid();
    std::string ClassName() const override { return "TMatPricesGrid"; }

    // The tint of an automatic price kind's rows.
    static TColor AutoColor();

    TPricesCol* PriceCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TprmDBCurrencyColumn* ValueCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The material's prices but those of automatic price kinds.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
};

// The quantity-break prices of a material by category; a price is kept
// positive.
class TMatQntPricesGrid : public TstcDBGrid {
public:
    TMatQntPricesGrid();
    std::string ClassName() const override { return "TMatQntPricesGrid"; }

    TCategoriesCol* CategoryCol = nullptr;
    TprmDBQntColumn* QntCol = nullptr;
    TprmDBCurrencyColumn* PriceCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};
