#pragma once

// The general voucher screen ("سند"): the date, branch, document and note of
// the voucher, its lines, and an information panel of who entered it, its
// number, creation time, hold state and workflow stage.

#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>

class TGeneralVouchersForm : public TvqaVouchersForm {
    std::unique_ptr<TvqaVouItemsGrid> FVouItemsGrid;

public:
    TGeneralVouchersForm();
    ~TGeneralVouchersForm() override;
    std::string ClassName() const override { return "TGeneralVouchersForm"; }

    vqaVoucherScreens::TVoucherHeader Header;
    TvqaBranchesEdit BranchEdit;
    TprmLabelControl InfoControl;
    TvqaVouItemsGrid& VouItemsGrid;

    // The information panel of the loaded voucher.
    void UpdateInfo();

protected:
    // A new voucher: the server's date and the kind's branch.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;
};
