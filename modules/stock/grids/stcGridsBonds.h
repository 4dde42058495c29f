#pragma once

// The screen pieces of the drug track-and-trace link (unit stcGrids): the
// grid of the product results the link stored in the bills' bonds, the
// drawn bill-lines column that shows one GS1 element of the line's scanned
// barcode, and the barcode cell that shows a code without its group
// separators. Main thread only.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "framework/grids/prmColumns.h"

#include <string>
#include <vector>

class TvqeBonds;

// A barcode shown without its group separators (character 29); the stored
// text keeps them.
class TBarcodesCell : public TprmDataCell {
public:
    using TprmDataCell::TprmDataCell;
    std::string ClassName() const override { return "TBarcodesCell"; }
    std::string DisplayText() const override;
};

// One GS1 element (1 GTIN, 17 expiry, 10 batch, 21 serial) of the line's
// barcode cell.
class TstcBtmSFDAColumn : public TstcBilItemsDrawColumn {
public:
    std::string ClassName() const override { return "TstcBtmSFDAColumn"; }
    // A column "_SFDACol" + vID, titled by the element's name, 80 wide.
    static TstcBtmSFDAColumn* Create(TprmCustomGrid& vGrid, Integer vID);
    // The four columns of a bill-lines grid, GTIN, expiry, batch, serial.
    static std::vector<TstcBtmSFDAColumn*> CreateAll(TprmCustomGrid& vGrid);
    Integer ID() const { return FID; }

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;

private:
    Integer FID = 0;
};

// The product results of the bonds of a set of bills: one row per product,
// tagged with its bill's id; a bond without products shows its whole text.
class TsfdaBondsGrid : public TstcGrid {
public:
    // Make it with rtl::New.
    TsfdaBondsGrid();
    std::string ClassName() const override { return "TsfdaBondsGrid"; }

    // The bonds "SFDA" of that name of the bills vIDs; none read for no ids.
    void Load(const std::string& vName, const std::vector<Int64>& vIDs);
    void Load(const TvqeBonds& vBonds);

    TprmIntegerColumn* IDCol = nullptr;
    TprmStringColumn* GTINCol = nullptr;
    TprmStringColumn* SNCol = nullptr;
    TprmStringColumn* BNCol = nullptr;
    TprmStringColumn* RCCol = nullptr;
    TprmStringColumn* RCMessageCol = nullptr;

protected:
    void CreateColumns() override;
    // Opens the bill of the clicked row in its kind's screen.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};
