/*
 * Builds the general voucher screen on top of the shared voucher form, which drives states and
 * loading. The constructor places the header, branch, panel and grid, then hands the grid to the
 * base through SetItemsGrid. A load runs the base first and fills the panel from the form's facts
 * afterwards, so the panel tells of the voucher just read.
 */
#include "modules/accounting/plugin/GeneralVouchers.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

TGeneralVouchersForm::TGeneralVouchersForm()
    : FVouItemsGrid(rtl::New<TvqaVouItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqaVoucherScreens::Frame(*this, "GeneralVouchersForm", "سند");
    Header.Place(this, 0, 0, 2);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "VouBranch", "الفرع", 0, 1);
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetCaption("معلومات");
    InfoControl.SetBounds(640, 8, 250, 120);
    vqaVoucherScreens::PlaceGrid(*this, VouItemsGrid);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&VouItemsGrid);
}

// The controls are members and die after this body but before the base form, so they are detached
// here while all of them still exist.
TGeneralVouchersForm::~TGeneralVouchersForm() {
    BeforeDestruction();
    Header.Detach();
    vqaPlace::Detach({&BranchEdit, &InfoControl, &VouItemsGrid});
}

void TGeneralVouchersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaVouchersForm::DoDBStateChanged(OldState, NewState);
    // Only a new voucher gets defaults; without a kind the branch stays as it is.
    if (NewState != dbsNew) return;
    Header.DateEdit.LoadServerDate();
    if (TVoucherMuniment* kind = VouMunItem()) vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
}

void TGeneralVouchersForm::DoLoadID(Int64 vID) {
    TvqaVouchersForm::DoLoadID(vID);
    UpdateInfo();
}

void TGeneralVouchersForm::UpdateInfo() {
    const vqaVoucherScreens::TVoucherFacts facts = vqaVoucherScreens::FactsOf(*this);
    InfoControl.Fill([&facts](TLabelItems& Items) {
        Items.CreateLabel(prmLangs::_("UserName"), facts.UserName);
        Items.CreateLabel(prmLangs::_("JurMunNumber"), facts.MunNumber);
        Items.CreateLabel(prmLangs::_("CreateDate"), vqaVoucherScreens::CreateDateText(facts.CreateDate), clNone,
                          vqaVoucherScreens::CreateDateColor);
        Items.CreateLabel(prmLangs::_("Hold"), facts.HoldText, clNone, facts.HoldColor);
        Items.CreateCaption(facts.Stage);
    });
}
