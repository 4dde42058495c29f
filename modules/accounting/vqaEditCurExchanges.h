#pragma once

// The currency rates dialog (unit vqaEditCurExchanges): the rate, buy price
// and sale price of every currency in one grid. OK writes one new rate
// history row ("CurHistory") for each currency whose three values changed,
// all in one transaction of the session; an unchanged currency gets none.
// Main thread only.

#include "modules/accounting/vqaCtrls.h"
#include "modules/accounting/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/grids/prmColumns.h"
#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqaEditCurExchanges {

inline constexpr std::string_view Caption = "اسعار الصرف";

// The dialog, modal; true when it closed with OK, which saved the changed rates.
bool DoEditCurExchanges();

} // namespace vqaEditCurExchanges

// The currencies with their rate, buy and sale price, one row each, tagged
// with the currency id.
class TvqaCurExchangesEditGrid : public TvqaGrid {
public:
    TvqaCurExchangesEditGrid();
    std::string ClassName() const override { return "TvqaCurExchangesEditGrid"; }

    TprmDataColumn* CurCol = nullptr;
    TprmEquColumn* EquCol = nullptr;
    TprmEquColumn* BuyCol = nullptr;
    TprmEquColumn* SaleCol = nullptr;

protected:
    void CreateColumns() override;
};

class TvqaEditCurExchangesForm : public TvqrForm {
    std::unique_ptr<TvqaCurExchangesEditGrid> FCurGrid;

public:
    TvqaEditCurExchangesForm();
    ~TvqaEditCurExchangesForm() override;
    std::string ClassName() const override { return "TvqaEditCurExchangesForm"; }

    // Every currency by id into the grid.
    void LoadData();
    // A history row for each row whose rate, buy or sale price differs from
    // the currency's; how many were written.
    Integer SaveData();

    TvqaCurExchangesEditGrid& CurGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }

private:
    TManagedParamsArray FData;
};
