#pragma once

// The production quantities and the scale-group tick lists (unit stcGrids):
// - TstcProdModelQntGrid lists the saved production models ("ProdBill") with
//   a quantity to type for each; GatherReportParams hands them to a report
//   as "ProdBill<model id>".
// - TstcSclgGrid ticks the scales of a scale group (SclsGroups.SclgItems) on
//   the core's array check list.
// - TxxxxstcSclgGrid is the same tick list on the stock data grid, reading
//   the stored id array from the host's field ("_Field") and writing it to
//   the host's parameter ("_Param"): "{1,3}", or null when nothing is ticked.
//   The list lives in the host's record: the grid deletes no rows.
//
// Main thread only.

#include "modules/stock/agent/stcClassesParsers.h"
#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>

class IMiscParams;
class TprmCurrencyColumn;
class TprmDataColumn;

class TstcProdModelQntGrid : public TstcGrid {
public:
    TstcProdModelQntGrid();
    std::string ClassName() const override { return "TstcProdModelQntGrid"; }

    // One row per saved production model, quantity 0, appended from row 0.
    void LoadModels();
    // "ProdBill" + the model id: the row's quantity, zero included.
    void GatherReportParams(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* ModelCol = nullptr;
    TprmCurrencyColumn* QntCol = nullptr;

protected:
    void CreateColumns() override;
};

class TstcSclgGrid : public TvqeArrayDBGrid {
public:
    ~TstcSclgGrid() override;
    std::string ClassName() const override { return "TstcSclgGrid"; }

    // The scales the rows stand for; nullptr before the grid declared its table.
    TScaleItems* Scales() const { return FScales.get(); }

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;

private:
    std::unique_ptr<TScaleItems> FScales;
};

class TxxxxstcSclgGrid : public TstcDBGrid {
public:
    ~TxxxxstcSclgGrid() override;
    std::string ClassName() const override { return "TxxxxstcSclgGrid"; }

    TScaleItems* Scales() const { return FScales.get(); }
    // Every scale, unticked.
    void ClearData() override;
    std::string GetDBField() override { return "SclgItems"; }

    TprmDBSelectColumn* CheckedCol = nullptr;
    TprmDBStringColumn* CodeCol = nullptr;
    TprmDBStringColumn* NameCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // Written with every save of the host, so that its parameter always holds the list.
    bool ForceWriteGrid() override { return true; }
    void DeleteItems(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}

private:
    std::unique_ptr<TScaleItems> FScales;
};
