#pragma once

// The order pickers' dialogs (unit ordDialogs): the quotation picker
// ("اختيار طلبيه", a check box that hides the quotations an order was made
// from, kept as the user option "HideUsedQuotations" whatever the answer)
// and the order picker (empty until a filter text is typed). In both, Enter
// or a double click chooses the current row, Escape cancels; a row no order
// refers to shows in maroon. The entries answer the chosen order's id, 0
// when nothing was chosen. Main thread only.

#include "modules/orders/ordDialogs.h"

#include "modules/stock/stcCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TprmDataColumn;
class TprmDateColumn;
class TprmIntegerColumn;
class TprmCurrencyColumn;

namespace ordDialogs {

inline constexpr std::string_view Caption = "اختيار طلبيه";
// The user option that keeps the quotation picker's check box.
inline constexpr const char* HideUsedOption = "HideUsedQuotations";

Int64 DoSelectQuotation(const std::string& vGuid, Integer vAccount, Integer vWarehouse);
Int64 DoSelectOrder(Integer vMuniment);
// The parameters "Muniment", "OrdMuniment", "OrdAccount", "OrdWarehouse",
// "MunGuid" and "Delivered" (absent: 0, "" or false).
Int64 DoSelectOrder(const std::shared_ptr<IMiscParams>& vParams);

// The order forms' hooks: the quotation and order pickers.
void InstallPickerDialogs();

} // namespace ordDialogs

// A picker's grid: a double click chooses.
class TordPickGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TordPickGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

// The base of both pickers: the grid of orders and its keys.
class TordPickForm : public TstcForm {
public:
    TordPickForm();
    ~TordPickForm() override;
    std::string ClassName() const override { return "TordPickForm"; }

    TordPickGrid& Grid() const { return *FGrid; }
    // The current row's order id; 0 without rows.
    Int64 Chosen() const;
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

    TprmDataColumn* IDCol = nullptr;
    TprmDataColumn* MunCol = nullptr;
    TprmDataColumn* NameCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmDataColumn* ElementsCol = nullptr;

protected:
    // The rows shown anew, the grid placed below vTop.
    void Show(const std::vector<ordDialogs::TOrdPickRow>& vRows);
    void PlaceGrid(Integer vTop);
    // After a row's own columns were written.
    virtual void DoShowRow(const ordDialogs::TOrdPickRow& /*vRow*/) {}

private:
    std::unique_ptr<TordPickGrid> FGrid;
};

class TSelectOrdQuotationsForm : public TordPickForm {
public:
    TSelectOrdQuotationsForm();
    ~TSelectOrdQuotationsForm() override;
    std::string ClassName() const override { return "TSelectOrdQuotationsForm"; }

    void Load(const std::string& vGuid, Integer vAccount, Integer vWarehouse);
    void Reload();
    TprmCheckBox HideUsedQuotationsChk;

private:
    std::string FGuid;
    Integer FAccount = 0;
    Integer FWarehouse = 0;
};

class TordSelectOrdersForm : public TordPickForm {
public:
    TordSelectOrdersForm();
    ~TordSelectOrdersForm() override;
    std::string ClassName() const override { return "TordSelectOrdersForm"; }

    void Load(const std::shared_ptr<IMiscParams>& vParams);
    void Reload();
    TvqeFilterEdit FilterEdit;
    TprmCurrencyColumn* DebitQntCol = nullptr;
    TprmCurrencyColumn* CreditQntCol = nullptr;

protected:
    void DoShowRow(const ordDialogs::TOrdPickRow& vRow) override;

private:
    ordDialogs::TOrdPickFilter FFilter;
};
