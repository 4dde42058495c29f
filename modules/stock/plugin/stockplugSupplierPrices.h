#pragma once

// The supplier prices screen ("اسعار الموردين", seed "ManageMatSupPrices",
// opened from the stock menu's cards group and from the supplier prices
// report with the list's id): a supplier's price list of one date, a
// "MatSupDocs" row (the supplier's account, the date and a note), and its
// lines in the lines grid (material, unit, unit size, price), each a
// "MatSupPrices" row under the list ("MspMaster") stamped with the list's
// account, date and note. The list loads, saves, deletes (its lines with it)
// and is found as the other cards are. Main thread only; every statement
// runs on the session's transaction.

#include "modules/stock/plugin/stockplugCards.h"
#include "modules/stock/grids/stcGridsLimits.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>

namespace stockplugSupplierPrices {
// The seed of the screen, as the supplier prices report's drill-down names it.
inline constexpr const char* Seed = "ManageMatSupPrices";
} // namespace stockplugSupplierPrices

class TstockplugSupplierPricesForm : public TstockplugCardForm {
    std::unique_ptr<TstcMspGrid> FPricesGrid;

public:
    TstockplugSupplierPricesForm();
    ~TstockplugSupplierPricesForm() override;
    std::string ClassName() const override { return "TstockplugSupplierPricesForm"; }

    TvqaAccountsEdit AccountEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    // The list's lines.
    TstcMspGrid& PricesGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // The list's account, date and note, which the lines grid stamps on
    // every line ("Account", "Date", "Note").
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // A new list is dated today.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // The list's lines go with it.
    void DoAfterDelete(Int64 vID) override;
};
