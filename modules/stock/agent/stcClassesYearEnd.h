#pragma once

// Year-end stock (part of the unit stcClasses; include this header): the
// opening bills a new year's database gets (TOpenBillRounder, a data
// rounder of the stock agent), the closing-stock entries of the year closing
// (TstcCloseBalanceAlter, one of the accounting's balance alterers) and the
// opening and closing stock items of the financial statements
// (TOpenStockSheetItem, TFinalStockSheetItem). The library registers all of
// them when it loads.
//
// Every value is bound. The rounder reads the source database and writes the
// destination through the session logged in there; database errors
// propagate. Main thread only.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "framework/objects/prmClassesEntities.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>

class IMiscParams;
class TkvcSQLTransaction;
class TManagedParams;

namespace stcClasses {

// One opening bill per branch and warehouse in vTarget holding what the
// source's non-broker warehouses still have (a positive balance per material,
// and per category, variety and batch when the parameters SortCategory,
// SortVariety, SortBatch say so), each line at its warehouse's average cost
// and with the serials still in stock; the bill's voucher with it. Account:
// AccProfitLoss, else the opening-bill kind's. Nothing without a kind of
// GUID "OpenBill" or without stock.
void RoundOpenBills(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);

} // namespace stcClasses

// The closing-stock entries: per material class and branch, the period's
// stock value between the class's closing-stock account (else AccClose) and
// its final account (else AccFinal); classes kept in perpetual inventory are
// left out, and so is a value or an account of 0. A positive value credits
// the final account.
class TstcCloseBalanceAlter : public TAccBalanceAlter {
public:
    std::string ClassName() const override { return "TstcCloseBalanceAlter"; }

protected:
    void DoAlter(TkvcSQLTransaction& vTR, TAccBalanceItems& vBalances, TManagedParams& vParams) override;
};

// The opening stock value: with FromDate, what stood before it plus the
// opening bills of that day; without, the total of all opening-bill lines;
// divided by CurEqu (0 taken as 1), of Branch when set.
class TOpenStockSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TOpenStockSheetItem"; }
    static const TPropTable Table;
    TBalance GetValue() const override;
    Currency ItemValue() const { return FItemValue; }

protected:
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;

private:
    Currency FItemValue;
};

// The closing stock value up to ToDate, also by closing-stock account:
// DoCollectItems adds one line per account in account order.
class TFinalStockSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TFinalStockSheetItem"; }
    static const TPropTable Table;
    TBalance GetValue() const override;
    const TDataKeyArray& Accounts() const { return FAccounts; }

protected:
    void DoCollectItems(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                        Integer vIndex, Integer vLevel) override;
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;

private:
    TDataKeyArray FAccounts;
    TBalance FItemValue;
};
