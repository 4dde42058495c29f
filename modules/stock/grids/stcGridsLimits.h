#pragma once

// Four small stock grids (unit stcGrids):
// - TMatWhrLimitsGrid: the lower and upper stock limit of each material in
//   one warehouse (MatWhrLimits). A material is listed once: choosing one
//   that another row holds is refused at once, and a list with a repeat is
//   neither saved nor left for another warehouse. An empty limit is stored
//   as null (not set), any typed number, zero included, as that number.
// - TstcMspGrid: the lines of a supplier price list (MatSupPrices), stamped
//   on every save with the account, date and note its host passes; a price
//   is kept positive.
// - TstcMtcsTaxesGrid: the taxes of a material class (MtcsTaxes): every tax
//   is listed, the ticked ones are stored with their rate.
// - TstcCurCategoriesGrid: a cash count over the denominations of a
//   currency; no database. The count is summed exactly, never through a
//   floating-point product.
//
// Main thread only; the statements run on the ERP session's transaction and
// bind every value.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TprmCurrencyColumn;
class TprmIntegerColumn;

class TMatWhrLimitsGrid : public TstcDBGrid {
public:
    TMatWhrLimitsGrid();
    std::string ClassName() const override { return "TMatWhrLimitsGrid"; }

    Integer Warehouse() const { return FWarehouse; }
    // The current warehouse's rows checked and saved first: with an error
    // the errors are shown and the grid stays where it is. Then vWarehouse's
    // rows (0: an empty, read-only grid).
    void SetWarehouse(Integer vWarehouse);
    void SaveData();
    // Appends, below the last used row, each listed material not yet in the
    // grid, in id order; marks the grid modified. Nothing for an empty list.
    void InsertMaterials(const std::vector<Integer>& vMaterials);

    TBtmElementCol* ElementCol = nullptr;
    TprmDBStringColumn* MinLimitCol = nullptr;
    TprmDBStringColumn* MaxLimitCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // A material that another row holds: an error box, the cell emptied. The
    // row's tag follows its material.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // A row without a material; a material listed again, with its row number.
    void DoInitPostValidators() override;
    void DoPasteRows(const std::vector<Integer>& Rows) override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FWarehouse = 0;
};

class TstcMspGrid : public TstcDBGrid {
public:
    std::string ClassName() const override { return "TstcMspGrid"; }

    TBtmElementCol* BtmElementCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TprmDBCurrencyColumn* UntSizeCol = nullptr;
    TprmDBCurrencyColumn* PriceCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // A material chosen: its default unit and that unit's size; a unit
    // chosen: its size.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // Each line needs a material, a unit and a unit size.
    void DoInitPostValidators() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // vParams: "Account", "Date" and "Note", stamped on every line.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
};

class TstcMtcsTaxesGrid : public TstcDBGrid {
public:
    TstcMtcsTaxesGrid();
    std::string ClassName() const override { return "TstcMtcsTaxesGrid"; }

    // Every tax, unticked.
    void ClearData() override;

    TprmDBBooleanColumn* CheckedCol = nullptr;
    TprmDBDataColumn* TaxCol = nullptr;
    TprmDBCurrencyColumn* RateCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // Also a class not saved yet lists the taxes.
    bool CanReadData(Int64 /*vID*/) override { return true; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

class TstcCurCategoriesGrid : public TstcGrid {
public:
    TstcCurCategoriesGrid();
    std::string ClassName() const override { return "TstcCurCategoriesGrid"; }

    const std::string& Categories() const { return FCategories; }
    // The denominations of vText, split at ",": one row each for a piece
    // that reads as a non-zero amount, in order. The grid is emptied first,
    // counts included, so no earlier denomination stays in CurValue.
    void SetCategories(const std::string& vText);
    // What a count comes to: counted, a count below zero, or a sum beyond
    // the currency range.
    enum class TCount { Counted, NegativeCount, OutOfRange };
    // The sum of denomination times count over the used rows, exact; the
    // active row stays. Beyond the currency range it raises EOverflow.
    Currency CurValue() const;
    // The same sum into vValue when every count is zero or more and the sum
    // stays within range; else vValue is left alone.
    [[nodiscard]] TCount CountValue(Currency& vValue) const;
    void OnCurCanTextFlags(TObject* Sender, TTextFlags& Flags);

    TprmIntegerColumn* CountCol = nullptr;
    TprmCurrencyColumn* CurCatCol = nullptr;

protected:
    void CreateColumns() override;
    Integer DoGetCaptionHeight() override { return RowHeight(); }

private:
    std::string FCategories;
};
