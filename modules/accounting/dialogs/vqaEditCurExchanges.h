#pragma once

// The currency rates dialog (unit vqaEditCurExchanges): the rate, buy price
// and sale price of every currency in one grid. OK stores, for each currency
// whose three values changed, its new "CurEqu", "CurBuy" and "CurSale" and a
// new rate history row ("CurHistory"), all in one transaction of the
// session; an unchanged currency gets neither. A save that fails writes
// nothing and keeps the dialog open on what was typed. Main thread only.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/records/vqaElements.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/grids/prmColumns.h"
#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>
#include <string_view>

class TkvcSQLTransaction;

namespace vqaEditCurExchanges {

inline constexpr std::string_view Caption = "اسعار الصرف";
// The refusal of a save whose currency no longer exists; its name follows.
inline constexpr std::string_view MsgCurrencyGone = "accounts->msgCurrencyGone";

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
    // For each row whose rate, buy or sale price differs from the
    // currency's: the currency's three values and a history row, in one
    // transaction; how many currencies changed. The grid is read again.
    Integer SaveData();

    TvqaCurExchangesEditGrid& CurGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }
    // OK saves; a save that fails is shown and the dialog stays open.
    bool CloseQuery() override;

private:
    // The currency's row of "Currencies" takes the three values.
    void WriteCurrencyRates(const TCurHistoryRec& vRates, TkvcSQLTransaction& vTR);
    // The currency's name as loaded, else its id.
    std::string CurrencyName(Integer vCur);

    TManagedParamsArray FData;
};
