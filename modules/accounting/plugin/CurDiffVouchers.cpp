/*
 * Settles exchange differences through a voucher whose lines are computed from parameters the user
 * gives. On New, DoAcceptDBAction shows the parameter dialog and loads FDiffList; the action is
 * accepted only if the list has entries. DoDBStateChanged then moves the list into the grid and
 * empties it, so FDiffList carries data only between those two calls. SelectDataClick repeats the
 * choice from the tools link. UpdateBalance fills the status bar after a voucher is loaded.
 */
#include "modules/accounting/plugin/CurDiffVouchers.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

// ---------------------------------------------------------------- parameters

TvqaSelectCurDiffParamsForm::TvqaSelectCurDiffParamsForm() {
    vqeDialogControls::Frame(*this, "SelectCurDiffParamsForm", "اختيار البيانات", 380, 140, true);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 0, 360);
    vqaPlace::Labelled(AcgEdit, this, "AcgEdit", nullptr, "مجموعة الحساب", 0, 1, 360);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 0, 2, 360);
    vqaPlace::Labelled(OnlyZeroBalanceChk, this, "OnlyZeroBalanceChk", nullptr, "فقط المرصده بالعمله", 0, 3, 360);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqaSelectCurDiffParamsForm::~TvqaSelectCurDiffParamsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &AcgEdit, &ToDateEdit, &OnlyZeroBalanceChk});
}

// Reads the controls as they stand, so it is called after the dialog has closed with OK. The value
// names must match those the difference list looks up; an account or group left empty goes in as
// the chooser's own data value.
std::shared_ptr<IMiscParams> TvqaSelectCurDiffParamsForm::Choice() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Account", TValue::From(static_cast<Integer>(AccEdit.GetData())));
    params->AddValue("AccGroup", TValue::From(static_cast<Integer>(AcgEdit.GetData())));
    params->AddValue("ToDate", TValue::From(ToDateEdit.AsDate()));
    params->AddValue("OnlyZeroBalance", TValue::From(OnlyZeroBalanceChk.Checked()));
    return params;
}

namespace vqaSelectCurDiffParams {

std::shared_ptr<IMiscParams> DoSelectCurDiffParams() {
    auto* form = TprmForm::CreateModal<TvqaSelectCurDiffParamsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Any result other than mrOk counts as a cancel and gives nullptr, which both callers take as
    // "change nothing".
    if (form->ShowModal() != mrOk) return nullptr;
    return form->Choice();
}

} // namespace vqaSelectCurDiffParams

// ---------------------------------------------------------------- the screen

TCurDiffVouchersForm::TCurDiffVouchersForm()
    : FVouItemsGrid(rtl::New<TvqaCurDiffItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqaVoucherScreens::Frame(*this, "CurDiffVouchersForm", "سند نقدي");
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "VouAccount", "الحساب", 0, 0);
    AccEdit.SetReadOnly(true);
    Header.Place(this, 1, 0, 2);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetDrawCells(true);
    StatusBar.SetItemWidth(128);
    StatusBar.SetBounds(0, 456, 900, 24);
    StatusBar.SetAlign(alBottom);
    vqaVoucherScreens::PlaceGrid(*this, VouItemsGrid);
    // These bounds replace the ones from PlaceGrid. The grid runs from 100 to 450, which leaves 6
    // units above the status bar at 456.
    VouItemsGrid.SetBounds(0, 100, 900, 350);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&VouItemsGrid);
}

TCurDiffVouchersForm::~TCurDiffVouchersForm() {
    BeforeDestruction();
    Header.Detach();
    vqaPlace::Detach({&AccEdit, &StatusBar, &VouItemsGrid});
}

void TCurDiffVouchersForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TvqaVouchersForm::DoAcceptDBAction(Action, Accept);
    // The dialog appears only for New, and only if the base has not already refused the action.
    if (Action != pdaNew || !Accept) return;
    // Emptied before the dialog, so a cancel leaves no differences from an earlier attempt for
    // DoDBStateChanged to pick up.
    FDiffList.Clear();
    std::shared_ptr<IMiscParams> params = vqaSelectCurDiffParams::DoSelectCurDiffParams();
    if (!params) {
        Accept = false;
        return;
    }
    FDiffList.Load(params);
    // Nothing to settle: no new voucher.
    Accept = FDiffList.Count() > 0;
}

void TCurDiffVouchersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaVouchersForm::DoDBStateChanged(OldState, NewState);
    // An empty list means there are no accepted differences to place, so account, date and grid
    // are left as the base set them.
    if (NewState != dbsNew || FDiffList.Count() == 0) return;
    if (auto* kind = dynamic_cast<TCurDiffVoucherMuniment*>(VouMunItem()))
        vqaVoucherScreens::SetElement(AccEdit, kind->AccBalance());
    Header.DateEdit.LoadServerDate();
    VouItemsGrid.LoadList(FDiffList);
    // The grid has its lines by now; emptying the list keeps a later state change from loading the
    // same differences again.
    FDiffList.Clear();
}

void TCurDiffVouchersForm::SelectDataClick() {
    std::shared_ptr<IMiscParams> params = vqaSelectCurDiffParams::DoSelectCurDiffParams();
    if (!params) return;
    // Unlike New, an empty result is not refused here: the list goes to the grid whatever its
    // count. Account and date stay as they are.
    FDiffList.Load(params);
    VouItemsGrid.LoadList(FDiffList);
    FDiffList.Clear();
}

// The links are registered in every state, but the last argument of the selection link is true
// only for dbsNew, as its result goes straight into the grid's lines.
void TCurDiffVouchersForm::DoBuildLinks(TprmDBState State) {
    TvqaVouchersForm::DoBuildLinks(State);
    (void)RegisterToolLabel("اختيار");
    (void)RegisterToolLink(
        "اختيار البيانات", [this](TToolLink*) { SelectDataClick(); }, Int64(0), State == dbsNew);
}

void TCurDiffVouchersForm::DoLoadID(Int64 vID) {
    TvqaVouchersForm::DoLoadID(vID);
    UpdateBalance();
}

void TCurDiffVouchersForm::UpdateBalance() {
    const vqaVoucherScreens::TVoucherFacts facts = vqaVoucherScreens::FactsOf(*this);
    auto* kind = dynamic_cast<TCurDiffVoucherMuniment*>(VouMunItem());
    TAccAgent* agent = vqaClasses::AccAgent();
    TBalance balance, available;
    // Without a kind, an agent or an account, both balances keep their initial values and the bar
    // is still filled with the voucher's facts.
    if (kind != nullptr && agent != nullptr && kind->AccBalance() != 0) {
        std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBalance(*agent, kind->AccBalance());
        balance = buffer->CurrentBalance();
        available = balance;
        // Held amounts are taken off each side separately. With debit 500, credit 200, held debit
        // 100 and held credit 50, the bar shows a balance of 300 and an available balance of 400 -
        // 150 = 250.
        available.Debit = available.Debit - balance.HoldDebit;
        available.Credit = available.Credit - balance.HoldCredit;
    }
    StatusBar.Fill([&](TLabelItems& Items) {
        Items.CreateCaption(facts.UserName);
        Items.CreateCaption(vqaVoucherScreens::CreateDateText(facts.CreateDate));
        Items.CreateCaption(std::to_string(facts.MunNumber));
        Items.CreateCaption(facts.HoldText, clNone, facts.HoldColor);
        Items.CreateMoney("", balance.Debit - balance.Credit);
        Items.CreateMoney("", available.Debit - available.Credit, vqaVoucherScreens::AvailableColor);
        Items.CreateCaption("");
    });
}
