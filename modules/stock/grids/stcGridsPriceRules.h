#pragma once

// Three lists of price rules (unit stcGrids), each read with one select and
// saved by deleting the stored rows and inserting the grid's non-empty rows
// in row order:
// - TMatDiscountsGrid: the firm's materials with a discount rate
//   (MatDiscounts, numbered from 0 over the stored rows only);
// - TAccMatPricesGrid: one customer account's agreed prices per material,
//   unit and currency (AccMatPrices rows of class 0; rows of other classes
//   belong to whatever wrote them and are neither shown nor touched), beside
//   the last price the account was sold at;
// - TAccPricesGrid: the price kind and default line discount of every leaf
//   account under one parent (AccPrices); every such account is listed, so a
//   save stores a row for each.
// The account grids are read-only until their master is set; switching the
// master saves the previous one first (when modified), and a failed save
// keeps the grid on the previous master with its rows.
//
// Main thread only; the statements run on the ERP session's transaction and
// bind every value.

#include "modules/stock/grids/stcGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class IMiscParams;
class TvqaAccountCol;
class TvqaItmCurrCol;

class TMatDiscountsGrid : public TstcDBGrid {
public:
    std::string ClassName() const override { return "TMatDiscountsGrid"; }

    void LoadData();
    void SaveData();

    TBtmElementCol* ElementCol = nullptr;
    TprmDBStringColumn* DiscountRateCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The whole list.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

class TAccMatPricesGrid : public TstcDBGrid {
public:
    TAccMatPricesGrid();
    std::string ClassName() const override { return "TAccMatPricesGrid"; }

    Integer Account() const { return FAccount; }
    // Saves the current account's rows first; then reads vAccount's (0: an
    // empty, read-only grid). Nothing changes when the save raises.
    void SetAccount(Integer vAccount);
    void SaveData();

    TBtmElementCol* ElementCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TvqaItmCurrCol* CurrCol = nullptr;
    TprmDBDoubleColumn* AutoPriceCol = nullptr;
    TprmDBDoubleColumn* PriceCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // The unit drop-down offers the cursor row's material's units.
    void DoBeforeEdit(TprmEditAction Action, Integer Parameter) override;
    // A material chosen: its default unit, and the row's tag.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // The row's material card.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The account's rows of class 0 only.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FAccount = 0;
};

class TAccPricesGrid : public TstcDBGrid {
public:
    TAccPricesGrid();
    std::string ClassName() const override { return "TAccPricesGrid"; }

    Integer AccParent() const { return FAccParent; }
    // As TAccMatPricesGrid::SetAccount, for the parent account.
    void SetAccParent(Integer vParent);
    void SaveData();

    TvqaAccountCol* AccountCol = nullptr;
    TPricesCol* PriceCol = nullptr;
    TprmDBCurrencyColumn* BtmDiscountRateCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // The row's account card.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    // Every leaf account of the parent, in code order, with its rule or none.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The rules of the parent's child accounts.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FAccParent = 0;
};
