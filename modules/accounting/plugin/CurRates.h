#pragma once

// The exchange rates screen ("اسعار الصرف"): the cross rates of a chosen
// currency against every other one, and what an amount typed in that
// currency is worth in each, recomputed as soon as the amount is typed.
// Main thread only; the grid reads on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsExchanges.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"

#include <memory>
#include <string>
#include <string_view>

namespace CurRates {
inline constexpr std::string_view Caption = "اسعار الصرف";
} // namespace CurRates

class TCurRatesForm : public TvqrForm {
public:
    TCurRatesForm();
    ~TCurRatesForm() override;
    std::string ClassName() const override { return "TCurRatesForm"; }

    // The grid's currency becomes the chosen one.
    void CurEditDataChanged();
    // The grid's amount becomes the typed one.
    void ValueEditHitChange();

    std::unique_ptr<TvqaCurRatesGrid> CurRatesGridOwned;
    TvqaCurRatesGrid& CurRatesGrid;
    TvqaCurrenciesEdit CurEdit;
    TprmNumberEdit ValueEdit;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    // The choices start empty each time.
    std::string DefaultsProfileName() override { return {}; }
    void DoParamsChanged() override;
};
