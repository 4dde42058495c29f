#pragma once

// The bill screen of the stock plug-in: the screen every bill kind opens
// from the main window's menu (their browser seed "stcBills"). Its header
// holds the account, warehouse, date, discount, currency and rate, branch,
// to-warehouse and note edits under the names the bill form looks for (the
// branch and the to-warehouse shown where the kind asks for them); its lines
// are the bill-lines grid. Under the header the bill's totals (before tax,
// discount, VAT, net) show as the user types, in the bill's currency and in
// the base currency, as the bill will store them.

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <array>
#include <memory>
#include <string>

class TstockplugBillsForm : public TstcBilMunimentForm {
    std::unique_ptr<TstcBilItemsGrid> FBilItemsGrid;
    bool FTotalsDue = false;

public:
    TstockplugBillsForm();
    ~TstockplugBillsForm() override;
    std::string ClassName() const override { return "TstockplugBillsForm"; }

    // The totals shown again from the header and the lines.
    void UpdateTotals();

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBNumberEdit DiscountEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqaBranchesEdit BranchEdit;
    TWarehousesEdit ToWarehouseEdit;
    TvqeDBEdit NoteEdit;
    TstcBilItemsGrid& BilItemsGrid;

    // The totals: their captions, then each in the bill's currency
    // (CurTotals) and in the base currency (BaseTotals), in the order
    // before tax, discount, VAT, net; the two rows' currency names.
    enum : size_t { TotalPreTax, TotalDiscount, TotalTax, TotalNet, TotalCount };
    std::array<TLabel, TotalCount> TotalCaptions;
    std::array<TLabel, TotalCount> CurTotals;
    std::array<TLabel, TotalCount> BaseTotals;
    TLabel CurNameLbl;
    TLabel BaseNameLbl;

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;

private:
    void PlaceTotals(Integer vTop);
    // The branch and to-warehouse edits shown where the kind asks for them.
    void ShowKindEdits();
    // UpdateTotals once the change under way is done (the grid works out a
    // line's totals after it reports the cell that changed).
    void TotalsChanged();
};

class TSeedItems;

namespace stockplugBills {
// The seed the bill kinds open ("stcBills").
inline constexpr const char* SeedName = "stcBills";
// Adds that seed to vSeeds when they hold none of that name (a step of the
// stock agent's seeds).
void RegisterSeed(TSeedItems* vSeeds);
} // namespace stockplugBills
