#pragma once

// Four small stock grids (unit stcGrids):
// - TMbrGroupsGrid: the list of one barcode group (MrgLists), each barcode
//   shown with its material, unit, category, variety, price and note; rows
//   are stored in screen order numbered from 0, and an entry whose barcode
//   is gone drops out on the next save.
// - TsuoGrid: the stock defaults of every user (not user categories): the
//   discount rate, dealer and warehouse kept as user options
//   "User.DiscountRate", "User.Dealer" and "User.Warehouse". Only an
//   administrator may change them (the grid is read-only to anybody else
//   and a save by anybody else raises); a rate is a number from 0 to 100,
//   stored in plain decimal form, or empty for none.
// - TMatDescriptorsGrid: the descriptor values of a material.
// - TstcSQLDescriptorsGrid: the descriptor conditions of report forms, over
//   the descriptors of accounts, materials, bills and bill lines too.
//
// Main thread only; the statements run on the ERP session's transaction and
// bind every value.

#include "modules/stock/grids/stcGrids.h"

#include "modules/documents/vqrGrids.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TMatBarcodesCol;
class TvqaDealerCol;

class TMbrGroupsGrid : public TstcDBGrid {
public:
    TMbrGroupsGrid();
    std::string ClassName() const override { return "TMbrGroupsGrid"; }

    // Appends every barcode of the listed materials below the last used
    // row, by material id, then barcode; marks the grid modified when a row
    // was added. Nothing for an empty list.
    void InsertMaterials(const std::vector<Integer>& vMaterials);

    TMatBarcodesCol* BarcodeCol = nullptr;
    TprmDBStringColumn* BtmElementCol = nullptr;
    TprmDBStringColumn* UnityCol = nullptr;
    TprmDBStringColumn* CategoryCol = nullptr;
    TprmDBStringColumn* VarietyCol = nullptr;
    TprmDBCurrencyColumn* PriceCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // A barcode typed or scanned (its text before an en dash): the row of
    // its material; a barcode of no material empties the cell.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // The row's material card.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

class TsuoGrid : public TstcDBGrid {
public:
    TsuoGrid();
    std::string ClassName() const override { return "TsuoGrid"; }

    void LoadData();
    // Writes when the grid was modified.
    void SaveData();

    TprmDBDataColumn* UserCol = nullptr;
    TprmDBStringColumn* DiscountRateCol = nullptr;
    TvqaDealerCol* DealerCol = nullptr;
    TWarehousesCol* WarehouseCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // A rate that is not a number from 0 to 100, with its row number.
    void DoInitPostValidators() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // Options are overwritten, never deleted.
    void DeleteItems(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}
};

class TMatDescriptorsGrid : public TvqeElmDscDataGrid {
public:
    std::string ClassName() const override { return "TMatDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    bool ForceWriteGrid() override { return true; }
};

class TstcSQLDescriptorsGrid : public TvqrSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TstcSQLDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};
