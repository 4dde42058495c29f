/*
 * Runs the voucher screen whose account the user picks while the branch comes from the voucher's
 * kind. A new voucher takes date, branch and account as defaults in DoDBStateChanged. Loading a
 * voucher or changing the account leads to UpdateBalance, which refills the panel from the
 * voucher's facts and the account's balances. The validators refuse a voucher without an account
 * or whose kind has no branch.
 */
#include "modules/accounting/plugin/BranchVouchers.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"

TBranchVouchersForm::TBranchVouchersForm()
    : FVouItemsGrid(rtl::New<TvqaBranchItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqaVoucherScreens::Frame(*this, "BranchVouchersForm", "سند فروع");
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "VouAccount", "الحساب", 0, 0);
    AccEdit.SetLeach(lchChilds);
    AccEdit.OnDataChanged = [this] { UpdateBalance(); };
    Header.Place(this, 1, 0, 2);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "VouBranch", "الفرع", 1, 1);
    BranchEdit.SetReadOnly(true);
    vqaVoucherScreens::PlaceBalancePanel(*this, LabelControl, VouItemsGrid, 3);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&VouItemsGrid);
}

TBranchVouchersForm::~TBranchVouchersForm() {
    BeforeDestruction();
    // The handler captures this and refills LabelControl, so it is cleared before the controls are
    // taken apart.
    AccEdit.OnDataChanged = nullptr;
    Header.Detach();
    vqaPlace::Detach({&AccEdit, &BranchEdit, &LabelControl, &VouItemsGrid});
}

void TBranchVouchersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaVouchersForm::DoDBStateChanged(OldState, NewState);
    auto* kind = dynamic_cast<TBranchVoucherMuniment*>(VouMunItem());
    // The defaults come from the kind; if it is absent or of another class, the fields stay as the
    // base left them.
    if (kind == nullptr) return;
    if (NewState == dbsNew) {
        Header.DateEdit.LoadServerDate();
        vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
        vqaVoucherScreens::SetElement(AccEdit, kind->AccBroker());
    } else if (NewState == dbsEdit && BranchEdit.GetData() == 0) {
        vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
    }
}

void TBranchVouchersForm::DoLoadID(Int64 vID) {
    TvqaVouchersForm::DoLoadID(vID);
    UpdateBalance();
}

void TBranchVouchersForm::UpdateBalance() {
    TAccAgent* agent = vqaClasses::AccAgent();
    TAccCurBalanceArr balances;
    // Without an agent the balances stay empty, but the panel is still filled with the voucher's
    // facts.
    if (agent != nullptr) balances = vqaClasses::LookupAccCurBalances(*agent, static_cast<Integer>(AccEdit.GetData()));
    const vqaVoucherScreens::TVoucherFacts facts = vqaVoucherScreens::FactsOf(*this);
    LabelControl.Fill([&](TLabelItems& Items) { vqaVoucherScreens::FillBalancePanel(Items, facts, balances); });
}

void TBranchVouchersForm::InitPostValidators() {
    TvqaVouchersForm::InitPostValidators();
    auto* kind = dynamic_cast<TBranchVoucherMuniment*>(VouMunItem());
    // BranchEdit is read-only, so the check looks at the kind's branch and names no control for
    // the user to correct.
    TprmValidateItem::Create(kind == nullptr || kind->Branch() == 0, std::string(MsgNoKindBranch), vkError);
    TprmValidateItem::Create(AccEdit.GetData() == 0, std::string(MsgNoAccount), vkError, &AccEdit);
}

void TBranchVouchersForm::DoBuildLinks(TprmDBState State) {
    TvqaVouchersForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("السند", [this](TToolLink*) { ViewVoucherClick(nullptr); });
}
