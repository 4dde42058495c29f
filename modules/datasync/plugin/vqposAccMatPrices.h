#pragma once

// The own points' prices per account ("اسعار مواد الحسابات", seed
// "vqposAccMatPrices"): one row per active synchronised barcode (number the
// barcode's id, tag its material) with the chosen account's price. The
// prices of an account are one VqposAccMatPrices row, its text a JSON array
// [{"ID":<barcode id>,"Price":<price>}] of the prices that are not 0; an
// account left without a price loses its row. They are written when another
// account is chosen and when the form goes; a failed write keeps the grid
// on the previous account.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TdasBarcodeKeyDic;

namespace vqposAccMatPrices {
// The stored text of (barcode id, price) pairs, in their order.
std::string PricesText(const std::vector<std::pair<Integer, Currency>>& vPrices);
// The pairs of a stored text; none for a text that is not a JSON array.
std::vector<std::pair<Integer, Currency>> ParsePrices(const std::string& vText);
} // namespace vqposAccMatPrices

class TvqposAccMatPricesForm : public TdasForm {
public:
    TvqposAccMatPricesForm();
    ~TvqposAccMatPricesForm() override;
    std::string ClassName() const override { return "TvqposAccMatPricesForm"; }

    TvqaAccountsEdit AccEdit;
    std::unique_ptr<TdasGrid> DataGridOwned;
    TdasGrid& DataGrid;
    TprmCustomColumn *CodeCol = nullptr, *NameCol = nullptr, *PriceCol = nullptr;

    Integer Account() const { return FAccount; }
    // Saves the current account's prices, then shows vAccount's; the same
    // account does nothing.
    void SetAccount(Integer vAccount);
    void LoadData();
    void SaveData();
    // How many times the grid was filled (for the same-account rule).
    Integer LoadCount() const { return FLoadCount; }
    // Closing saves the current account's prices; a failed save keeps the
    // form open and propagates.
    bool CloseQuery() override;

private:
    Integer FAccount = 0;
    Integer FLoadCount = 0;
    std::unique_ptr<TdasBarcodeKeyDic> FDasBarcodes;
};
