#pragma once

// The exchange-difference voucher screen: a new voucher starts only when the
// parameters the user gives yield differences to settle; its lines are those
// differences in base amounts, each against the kind's account. Its status
// line tells who entered it, when, its number, hold state and the account's
// balances.

#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/grids/vqaGridsCash.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "framework/controls/prmLabelControl.h"

#include <memory>

// The parameters of the differences: account, account group, up to which
// day, and only the accounts balanced in their currency.
class TvqaSelectCurDiffParamsForm : public TvqrForm {
public:
    TvqaSelectCurDiffParamsForm();
    ~TvqaSelectCurDiffParamsForm() override;
    std::string ClassName() const override { return "TvqaSelectCurDiffParamsForm"; }

    // "Account", "AccGroup", "ToDate", "OnlyZeroBalance".
    std::shared_ptr<IMiscParams> Choice();

    TvqaAccountsEdit AccEdit;
    TvqaAccGroupsEdit AcgEdit;
    TprmDateEdit ToDateEdit;
    TprmCheckBox OnlyZeroBalanceChk;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
};

namespace vqaSelectCurDiffParams {
// The parameters chosen; nullptr when cancelled.
std::shared_ptr<IMiscParams> DoSelectCurDiffParams();
} // namespace vqaSelectCurDiffParams

class TCurDiffVouchersForm : public TvqaVouchersForm {
    std::unique_ptr<TvqaCurDiffItemsGrid> FVouItemsGrid;

public:
    TCurDiffVouchersForm();
    ~TCurDiffVouchersForm() override;
    std::string ClassName() const override { return "TCurDiffVouchersForm"; }

    vqaVoucherScreens::TVoucherHeader Header;
    TvqaAccountsEdit AccEdit;
    // Seven cells: user, creation time, number, hold state, balance,
    // available balance, and one left empty.
    TprmLabelControl StatusBar;
    TvqaCurDiffItemsGrid& VouItemsGrid;
    // The differences between accepting New and the state change that moves them into the grid.
    TCurDiffList& DiffList() { return FDiffList; }

    void UpdateBalance();
    // The parameters again; with parameters the grid takes their differences.
    void SelectDataClick();

protected:
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoLoadID(Int64 vID) override;

private:
    TCurDiffList FDiffList;
};
