#pragma once

// The simple stock bills' screen ("smpsBills"): a purchase or sale bill of
// the firm's own stock kinds in the base currency, its account, warehouse,
// date and note above, its lines and, beside them, the serial numbers of
// the goods it carries. The menu "مخزون مبسط" > "الفواتير" opens it on the
// firm's first purchase or sale kind.

#include "modules/guarantees/lightstock/smpsCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>

class TsmpsBillsForm : public TstcBilMunimentForm {
    std::unique_ptr<TstcBilItemsGrid> FBilItemsGrid;
    std::unique_ptr<TsmpsSerialsGrid> FSerialsGrid;

public:
    TsmpsBillsForm();
    ~TsmpsBillsForm() override;
    std::string ClassName() const override { return "TsmpsBillsForm"; }

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    TstcBilItemsGrid& BilItemsGrid;
    TsmpsSerialsGrid& SerialsGrid;

protected:
    std::string SupportLangSource() override { return "Lightstockplug"; }
    // The lines leave the bill's serials to the serials grid.
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TSeedItems;

namespace lightstockplugBills {
inline constexpr const char* SeedName = "smpsBills";
inline constexpr const char* MenuName = "smpsBillsMenu";
// The bills' screen (internal), the submenu "الفواتير" under vParent and
// its two entries: the firm's first purchase and first sale kind.
void RegisterSeeds(TSeedItems* vSeeds, const char* vParent);
} // namespace lightstockplugBills
