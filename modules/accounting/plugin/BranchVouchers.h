#pragma once

// The inter-branch voucher screen ("سند فروع"): a voucher of the kind's
// branch against an account the user chooses (the kind's intermediate
// account by default); a line in another branch is booked through the
// current accounts of both branches. Its panel shows the account's balances
// in every currency.

#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/grids/vqaGridsCash.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>

class TBranchVouchersForm : public TvqaVouchersForm {
    std::unique_ptr<TvqaBranchItemsGrid> FVouItemsGrid;

public:
    TBranchVouchersForm();
    ~TBranchVouchersForm() override;
    std::string ClassName() const override { return "TBranchVouchersForm"; }

    vqaVoucherScreens::TVoucherHeader Header;
    TvqaAccountsEdit AccEdit;
    TvqaBranchesEdit BranchEdit;
    TprmLabelControl LabelControl;
    TvqaBranchItemsGrid& VouItemsGrid;

    void UpdateBalance();

    static constexpr std::string_view MsgNoKindBranch = "لم يتم تحديد الفرع بالخصائص";
    static constexpr std::string_view MsgNoAccount = "لم يتم تحديد الحساب";

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};
