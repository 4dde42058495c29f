#pragma once

// The cash voucher screen ("سند نقدي"): receipts and payments against one
// cash account, the kind's, shown read-only; each line gets its counter line
// on it. Its panel shows the cash account's balances per currency, and its
// tools link settles the small balances of chosen accounts.

#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/grids/vqaGridsCash.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>

class TCashVouchersForm : public TvqaVouchersForm {
    std::unique_ptr<TvqaCashItemsGrid> FVouItemsGrid;

public:
    TCashVouchersForm();
    ~TCashVouchersForm() override;
    std::string ClassName() const override { return "TCashVouchersForm"; }

    vqaVoucherScreens::TVoucherHeader Header;
    TvqaAccountsEdit AccEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaBranchesEdit BranchEdit;
    TprmLabelControl LabelControl;
    TvqaCashItemsGrid& VouItemsGrid;

    // The name of the kind's cash account.
    const std::string& CashAccountName() const { return FCashAccountName; }
    // The panel again, over the cash account's balances per currency.
    void UpdateBalance();
    // The balance-parameters dialog; with a largest balance, the settlement lines.
    void AccSettlementClick();

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoParamsUpdated() override;
    void DoLoadID(Int64 vID) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    std::string FCashAccountName;
};
