#pragma once

// The bill screen of the stock plug-in: the screen every bill kind opens
// from the main window's menu (their browser seed "stcBills"). Its header
// holds the account, warehouse, date, discount and note edits under the
// names the bill form looks for; its lines are the bill-lines grid.

#include "modules/stock/stcDBForms.h"
#include "modules/stock/stcDBCtrls.h"
#include "modules/stock/stcGridsItems.h"

#include "modules/accounting/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>

class TstockplugBillsForm : public TstcBilMunimentForm {
    std::unique_ptr<TstcBilItemsGrid> FBilItemsGrid;

public:
    TstockplugBillsForm();
    ~TstockplugBillsForm() override;
    std::string ClassName() const override { return "TstockplugBillsForm"; }

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBNumberEdit DiscountEdit;
    TvqeDBEdit NoteEdit;
    TstcBilItemsGrid& BilItemsGrid;

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TSeedItems;

namespace stockplugBills {
// The seed the bill kinds open ("stcBills").
inline constexpr const char* SeedName = "stcBills";
// Adds that seed to vSeeds when they hold none of that name (a step of the
// stock agent's seeds).
void RegisterSeed(TSeedItems* vSeeds);
} // namespace stockplugBills
