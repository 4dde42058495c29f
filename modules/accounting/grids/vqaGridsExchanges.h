#pragma once

// The currency exchange list and the cross-rates grid (part of the unit
// vqaGrids).
//
// TvqaCurRatesGrid shows "viewCurRates": each pair of different currencies
// with both rates, the factor from one to the other and the value of an
// amount (Value) in the other; with a currency chosen (Cur) only its own
// rows and those into currency 0.
//
// TvqaCurExchangesGrid lists the exchanges ("viewCurExchanges") of one
// exchange kind, newest first, 120 a page; a full page ends with the grid's
// more-rows row. Its commands open the exchange editor (EditCurExhange.h)
// and delete an exchange with its voucher in one transaction; each asks the
// right its desk asks ("Insert", "Update", "Delete" of the form's seed), so a
// double click never edits for a user who may not.
//
// Main thread only; every statement runs on the session's transaction with
// its values bound.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "framework/grids/prmColumns.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <string>
#include <string_view>

namespace vqaGridsExchanges {

inline constexpr Integer PageSize = 120;
inline constexpr TColor MoreRowsColor = 16748574;
inline constexpr std::string_view MsgDeleteSelected = "default->msgDeleteSelected";

} // namespace vqaGridsExchanges

// A rate column and a money column whose footer shows no total (a sum of
// rates, or of amounts in different currencies, means nothing).
class TvqaCexgEquColumn : public TprmEquColumn {
public:
    std::string ClassName() const override { return "TvqaCexgEquColumn"; }

protected:
    Currency GetTotal() const override { return Currency(); }
};

class TvqaCexgValueColumn : public TprmCurrencyColumn {
public:
    std::string ClassName() const override { return "TvqaCexgValueColumn"; }

protected:
    Currency GetTotal() const override { return Currency(); }
};

class TvqaCurRatesGrid : public TvqaGrid {
public:
    TvqaCurRatesGrid();
    std::string ClassName() const override { return "TvqaCurRatesGrid"; }

    Integer Cur() const { return FCur; }
    // Stores it and reads the rates again, also when unchanged.
    void SetCur(Integer Value);
    Currency Value() const { return FValue; }
    void SetValue(Currency Value);
    // Every row again from viewCurRates (see the unit's notes).
    void ReadData();

    TprmDataColumn* FromCurCol = nullptr;
    TprmDoubleColumn* FromEquCol = nullptr;
    TprmDataColumn* ToCurCol = nullptr;
    TprmDoubleColumn* ToEquCol = nullptr;
    TprmDoubleColumn* EquCol = nullptr;
    TprmDoubleColumn* ConvCol = nullptr;
    TprmDoubleColumn* ValueCol = nullptr;

protected:
    void CreateColumns() override;

private:
    Integer FCur = 0;
    Currency FValue;
};

class TvqaCurExchangesGrid : public TvqaGrid {
public:
    TvqaCurExchangesGrid();
    std::string ClassName() const override { return "TvqaCurExchangesGrid"; }

    Integer Muniment() const { return FMuniment; }
    void SetMuniment(Integer Value) { FMuniment = Value; }
    // The seed whose rights and name the commands use: the one set, else
    // the "SeedName" of the grid's form.
    std::string SeedName() const;
    void SetSeedName(const std::string& Value) { FSeedName = Value; }

    // Keeps the filter ("Text") and loads the first page.
    void Load(const TManagedParams& vParams);
    void LoadFirst();
    // The next page after the rows held; how many exchanges it read.
    Integer LoadNext();

    // A new exchange in the editor; true when it was saved (the first page
    // is read again). False, and nothing opened, without a kind, for one
    // currency on both sides, or without the right "Insert".
    bool NewCurExchange(Integer vDirection, Integer vBuyCur, Integer vSaleCur);
    bool NewCurExchange() { return NewCurExchange(1, 0, 0); }
    // The current exchange in the editor (needs "Update").
    bool EditCurrent();
    // After "default->msgDeleteSelected", the current exchange and its
    // voucher in one transaction (needs "Delete"); the answer.
    bool DeleteCurrent();
    // The voucher of the row's exchange through the accounting agent.
    void ShowVoucher(Integer vRow);
    void ShowVoucher() { ShowVoucher(CurRow()); }
    // The exchange UID of the row; empty for none (and the more-rows row).
    std::string RowUID(Integer vRow) const;

    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* DirectionCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* UserCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmDataColumn* BuyCurCol = nullptr;
    TprmEquColumn* BuyEquCol = nullptr;
    TprmCurrencyColumn* BuyValueCol = nullptr;
    TprmDataColumn* SaleCurCol = nullptr;
    TprmEquColumn* SaleEquCol = nullptr;
    TprmCurrencyColumn* SaleValueCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;

    // Runs after the double click's edit.
    std::function<void()> OnDblClick;
    void DblClick() override;

protected:
    void CreateColumns() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    bool Allowed(const char* vRight) const;

    Integer FMuniment = 0;
    std::string FSeedName;
    TManagedParams FParams;
};
