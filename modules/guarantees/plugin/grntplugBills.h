#pragma once

// The guarantee bills' screen ("grntBills", which every guarantee kind
// opens): the stock bill form with its header (account, warehouse, date,
// currency and rate, note), its lines on the first page and the bill's
// serial numbers on the second.

#include "modules/guarantees/grntCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsPages.h"

#include <memory>
#include <string>

class TgrntplugBillsForm : public TstcBilMunimentForm {
    std::unique_ptr<TstcBilItemsGrid> FBilItemsGrid;
    std::unique_ptr<TgrntSerialsGrid> FSerialsGrid;

public:
    TgrntplugBillsForm();
    ~TgrntplugBillsForm() override;
    std::string ClassName() const override { return "TgrntplugBillsForm"; }

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqeDBEdit NoteEdit;
    TprmPageControl PageControl;
    TstcBilItemsGrid& BilItemsGrid;
    TgrntSerialsGrid& SerialsGrid;

protected:
    std::string SupportLangSource() override { return "Guarantee"; }
    // The lines leave the bill's serials to the serials page.
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TSeedItems;

namespace grntplugBills {
inline constexpr const char* SeedName = "grntBills";
// The internal seed every guarantee kind opens, under vParent.
void RegisterSeed(TSeedItems* vSeeds, const char* vParent);
} // namespace grntplugBills
