#pragma once

// Small classes the bill-lines grids use (unit stcGrids): three drawn
// columns computed per row (a line's share of the bill's extra cost, its
// cost price, its price per unit with everything), the price and batch
// columns, the materials and sale-kind look-up columns, the sum of a row's
// tax columns, and the two grids of sales with automatic production: the
// sale grid adds each sold item's production lines when the bill is
// written, the other shows a group's consumed lines read-only.
//
// A drawn column shows an empty text where its value would divide by zero
// or a cell it needs is missing. Main thread only.

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <vector>

// Materials (not their groups, unless told otherwise): its editor is a
// TMaterialsEdit of the column's Leach, lchChilds by default.
class TMaterialsCol : public TvqeLookupColumn<TMaterialsEdit> {
public:
    std::string ClassName() const override { return "TMaterialsCol"; }
    TLeachData Leach() const { return FLeach; }
    void SetLeach(TLeachData Value) { FLeach = Value; }

protected:
    void PresetEdit(TMaterialsEdit& vEdit) override { vEdit.SetLeach(FLeach); }
    std::string DoGetChainGuid() const override { return "Materials"; }

private:
    TLeachData FLeach = lchChilds;
};

// A sale document kind: its editor is a TstcSaleMunimentsEdit.
class TstcSaleMunimentCol : public TvqeLookupColumn<TstcSaleMunimentsEdit> {
public:
    std::string ClassName() const override { return "TstcSaleMunimentCol"; }
};

// One array of a bill-lines grid's tax columns (the rates or the amounts).
class TTaxColsHelper {
public:
    explicit TTaxColsHelper(const TTaxCols& vCols) : FCols(vCols) {}
    // The sum of the active row's cells of the columns present, exactly.
    Currency Value() const;

private:
    const TTaxCols& FCols;
};

// A drawn column of a bill-lines grid.
class TstcBilItemsDrawColumn : public TprmDrawColumn {
public:
    std::string ClassName() const override { return "TstcBilItemsDrawColumn"; }
    // The column's grid when it is a bill-lines grid; nullptr else.
    TstcBaseGrid* BilItemsGrid() const;
    // The row's text (DoGetRowText).
    std::string RowText(Integer vRow) {
        std::string text;
        DoGetRowText(vRow, text);
        return text;
    }

protected:
    // The grid's quantity of the row (RowQnt); 0 without a grid.
    Currency RowQnt(Integer vRow) const;
    // Four decimals in the money text form.
    static std::string MoneyText(Currency vValue);
    // A cell of the row read as money; false when the column or cell is missing.
    static bool RowMoney(TprmCustomColumn* vColumn, Integer vRow, Currency& vValue);
};

// The line's share of the bill's cost: by factors when their sum is not 0,
// else by totals. Its footer shows the bill's cost.
class TstcMatExtCostColumn : public TstcBilItemsDrawColumn {
public:
    TstcMatExtCostColumn();
    std::string ClassName() const override { return "TstcMatExtCostColumn"; }
    static TstcMatExtCostColumn* Create(TprmDBGrid& vGrid);
    // The line's share; false when it cannot be computed.
    static bool Share(TstcBaseGrid& vGrid, Integer vRow, bool vByPreTax, Currency& vShare);

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;
    Currency GetTotal() const override;
};

// (pre-tax + the line's share of the bill's cost) / quantity.
class TstcMatCostPriceColumn : public TstcBilItemsDrawColumn {
public:
    TstcMatCostPriceColumn();
    std::string ClassName() const override { return "TstcMatCostPriceColumn"; }
    static TstcMatCostPriceColumn* Create(TprmDBGrid& vGrid);

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;
};

// total / quantity: a unit's price with its tax.
class TstcBtmTotalPriceColumn : public TstcBilItemsDrawColumn {
public:
    TstcBtmTotalPriceColumn();
    std::string ClassName() const override { return "TstcBtmTotalPriceColumn"; }
    static TstcBtmTotalPriceColumn* Create(TprmDBGrid& vGrid);

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;
};

// The unit price column: its edit lists the material's prices. The grid
// sets the four fields before a cell is edited (and the rate when the bill's
// currency changes).
class TMatPricesCol : public TprmDBDoubleColumn {
public:
    TMatPricesCol() { SetIsAbsolute(true); }
    std::string ClassName() const override { return "TMatPricesCol"; }
    Integer FUnity = 0;
    Integer FElement = 0;
    double FEqu = 0;
    Integer FCur = 0;

protected:
    // A TMatPricesEdit of the line's material, unit, currency and rate; on a
    // form, with the form's seed, whose privileges decide the prices listed.
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
};

// The batch column: its look-up lists the batches of the line's material.
class TstcBatchesCol : public TvqaBatchesCol {
public:
    std::string ClassName() const override { return "TstcBatchesCol"; }
    Integer FBtmElement = -1;
    bool FFiltered = false;

protected:
    // A TstcBatchesEdit of FBtmElement and FFiltered.
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// A sale whose items are made from their production models as they sell.
class TstcSaleAutoProdGrid : public TstcBilItemsGrid {
public:
    std::string ClassName() const override { return "TstcSaleAutoProdGrid"; }
    TSaleAutoProdBillMuniment* GetAutoProdKind();
    // Registers the sold line's production lines (when its material has a
    // model), then the line itself, then starts the next line group.
    void RegisterBand(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo) override;

    // Average cost of a base unit by material id (kinds that price the
    // consumption at cost).
    std::vector<double> FMatCosts;

protected:
    void DoInitWriter(TBilWriter& vWriter, const TBilInfo& vInfo) override;
};

// The consumed lines of one line group ("Face"), read-only.
class TstcAutoProdItemsGrid : public TstcBilItemsGrid {
public:
    TstcAutoProdItemsGrid();
    std::string ClassName() const override { return "TstcAutoProdItemsGrid"; }

protected:
    void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}
};
