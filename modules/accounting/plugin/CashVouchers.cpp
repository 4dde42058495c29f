/*
 * Runs the voucher screen that works against one cash account, taken from the voucher's kind and
 * shown read-only. A new voucher gets its account, date and branch in DoDBStateChanged, and
 * DoParamsUpdated keeps the account's name for CashAccountName. Loading a voucher refreshes the
 * balance panel through UpdateBalance. The tools link opens the balance-parameters dialog and
 * passes the result to the items grid.
 */
#include "modules/accounting/plugin/CashVouchers.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "core/screens/vqeScreensLayout.h"

TCashVouchersForm::TCashVouchersForm() : FVouItemsGrid(rtl::New<TvqaCashItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqaVoucherScreens::Frame(*this, "CashVouchersForm", "سند نقدي");
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "VouAccount", "الحساب", 0, 0);
    AccEdit.SetReadOnly(true);
    Header.Place(this, 1, 0, 3);
    vqaPlace::Labelled(AccDealerEdit, this, "AccDealerEdit", "VouAccDealer", "المندوب", 1, 1);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "VouBranch", "الفرع", 0, 2);
    LabelControl.SetItemWidth(251);
    vqaVoucherScreens::PlaceBalancePanel(*this, LabelControl, VouItemsGrid, 4);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&VouItemsGrid);
}

TCashVouchersForm::~TCashVouchersForm() {
    BeforeDestruction();
    Header.Detach();
    vqaPlace::Detach({&AccEdit, &AccDealerEdit, &BranchEdit, &LabelControl, &VouItemsGrid});
}

void TCashVouchersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaVouchersForm::DoDBStateChanged(OldState, NewState);
    // Defaults are for new vouchers only; doing this in other states would overwrite the account,
    // date and branch of a saved voucher.
    if (NewState != dbsNew) return;
    auto* kind = dynamic_cast<TCashVoucherMuniment*>(VouMunItem());
    if (kind != nullptr) vqaVoucherScreens::SetElement(AccEdit, kind->AccBalance());
    // The date does not depend on the kind, so it is loaded even when no cash kind was found.
    Header.DateEdit.LoadServerDate();
    if (kind != nullptr) vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
}

void TCashVouchersForm::DoParamsUpdated() {
    auto* kind = dynamic_cast<TCashVoucherMuniment*>(VouMunItem());
    TAccAgent* agent = vqaClasses::AccAgent();
    // Looked up before the base call, so CashAccountName already answers for the current kind
    // while the base handles the parameters. The name is empty when the kind or the agent is
    // absent.
    FCashAccountName = kind != nullptr && agent != nullptr ? vqaClasses::LookupName(*agent, kind->AccBalance()) : "";
    TvqaVouchersForm::DoParamsUpdated();
}

void TCashVouchersForm::DoLoadID(Int64 vID) {
    TvqaVouchersForm::DoLoadID(vID);
    UpdateBalance();
}

void TCashVouchersForm::UpdateBalance() {
    TAccAgent* agent = vqaClasses::AccAgent();
    TAccCurBalanceArr balances;
    // With no currencies loaded the lookup is skipped, and the panel shows the voucher's facts
    // without balances.
    if (agent != nullptr && !CurArr.empty())
        balances = vqaClasses::LookupAccCurBalances(*agent, static_cast<Integer>(AccEdit.GetData()), CurArr);
    const vqaVoucherScreens::TVoucherFacts facts = vqaVoucherScreens::FactsOf(*this);
    LabelControl.Fill([&](TLabelItems& Items) { vqaVoucherScreens::FillBalancePanel(Items, facts, balances); });
}

void TCashVouchersForm::AccSettlementClick() {
    std::shared_ptr<IMiscParams> params = vqaSelectAccParams::DoSelectAccBalanceParams();
    // A cancelled dialog and a MaxBalance of 0 both end here without touching the grid. With a
    // limit of 250, the whole parameter set goes to the grid, which adds the lines.
    if (!params || prmClasses::ParamAsCurrency(params->ItemOfName("MaxBalance")) == Currency()) return;
    VouItemsGrid.AccSettlement(params);
}

void TCashVouchersForm::DoBuildLinks(TprmDBState State) {
    TvqaVouchersForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تسويه حسابات", [this](TToolLink*) { AccSettlementClick(); });
}
