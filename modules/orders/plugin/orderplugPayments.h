#pragma once

// The order payments screen of the orders plug-in: the screen the order
// payment kind ("OrderPay") opens from the orders menu. Its account's orders
// still open by a whole unit fill the grid as the account is chosen, and an
// order id typed into the grid adds that order; the payments are written as
// the bills' payments are, one payment document per paid row.

#include "modules/orders/controls/ordGridsPayments.h"

#include "modules/stock/controls/stcCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TorderplugOrdersPayForm : public TstcForm {
    std::unique_ptr<TOrdersPayGrid> FOrdersGrid;

public:
    TorderplugOrdersPayForm();
    ~TorderplugOrdersPayForm() override;
    std::string ClassName() const override { return "TorderplugOrdersPayForm"; }

    // The order payment kind (the parameter "Muniment") and its item.
    Integer Muniment() const { return FMuniment; }
    TBillsPayMuniment* MunItem() const { return FMunItem; }

    // The rows of the chosen account's open orders not in the grid yet.
    void LoadOrders();
    // The checks, the confirmation, then the payments written and the
    // account's orders listed again; whether a payment was written.
    bool WritePayments();

    TprmDateEdit DateEdit;
    TvqaAccountsEdit AccEdit;
    TButton WriteBtn;
    // Closes the screen; it is the screen's cancel button, so Escape closes
    // it too unless the focused control takes the key (a cell being edited).
    TButton CloseBtn;
    TOrdersPayGrid& OrdersGrid;

protected:
    void DoParamsChanged() override;

private:
    Integer FMuniment = 0;
    TBillsPayMuniment* FMunItem = nullptr;
};
