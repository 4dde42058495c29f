// The pay-amount dialog of a bill.

#include "modules/stock/forms/stcGetBilPay.h"

#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include <initializer_list>

using prmLangs::_;

namespace {

// Builds and runs a modal dialog that takes one amount against a required one. DoGetBilPay creates
// the form, fills it through Init and, on OK, copies the typed amount back to the caller. While it
// is open, each change of the amount runs PayValueEditChange, which works out the rest from the
// two edits, so the form keeps no amounts of its own.
constexpr Integer cGbpWidth = 420;
constexpr vqaDialogPlace::TDialogGrid cGbpGrid{cGbpWidth - 16, 166};

} // namespace

namespace stcGetBilPay {

// vValue goes in as the amount required and comes out as the amount typed. A close other than OK
// leaves it untouched, so the caller must look at the result before taking it as a payment.
bool DoGetBilPay(Integer vAccount, Integer vAccCash, Int64 /*vRefID*/, Integer /*vDealer*/, Currency& vValue) {
    auto* form = TprmForm::CreateModal<TGetBilPayForm>();
    form->Init(vAccount, vAccCash, vValue);
    if (form->ShowModal() != mrOk) return false;
    vValue = form->PayValueEdit.AsCurrency();
    return true;
}

} // namespace stcGetBilPay

TGetBilPayForm::TGetBilPayForm() {
    vqeDialogControls::Frame(*this, "GetBilPayForm", _("التسديد"), cGbpWidth, 206, true);
    cGbpGrid.Place(AccEdit, this, "AccEdit", "الحساب", 0, 0);
    cGbpGrid.Place(AccCashEdit, this, "AccCashEdit", "حساب النقدية", 0, 1);
    for (TvqaAccountsEdit* edit : {&AccEdit, &AccCashEdit})
        edit->SetReadOnly(true);
    cGbpGrid.Place(PayValueEdit, this, "PayValueEdit", "القيمة", 0, 2);
    cGbpGrid.Place(RequireValueEdit, this, "RequireValueEdit", "المطلوب", 0, 3);
    cGbpGrid.Place(RemainValueEdit, this, "RemainValueEdit", "الباقي", 0, 4);
    for (TprmEdit* edit : {&RequireValueEdit, &RemainValueEdit})
        edit->SetReadOnly(true);
    // With a width of 420, OK starts at 220 and Cancel at 322.
    cGbpGrid.Button(OKBtn, this, "OKBtn", "موافق", cGbpWidth - 2 * 96 - 8, 90);
    cGbpGrid.Button(CancelBtn, this, "CancelBtn", "إلغاء", cGbpWidth - 96 - 8 + 6, 90);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    PayValueEdit.OnChange = [this] { PayValueEditChange(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TGetBilPayForm::~TGetBilPayForm() {
    BeforeDestruction();
    // The handler captures this, so it goes before the controls are taken apart.
    PayValueEdit.OnChange = nullptr;
    // The controls are members and die before the base form does; unparented here, they are no
    // longer its children when its destructor runs.
    for (TControl* control : std::initializer_list<TControl*>{&AccEdit, &AccCashEdit, &PayValueEdit, &RequireValueEdit,
                                                              &RemainValueEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TGetBilPayForm::Init(Integer vAccount, Integer vAccCash, Currency vValue) {
    AccEdit.SetData(vAccount);
    AccCashEdit.SetData(vAccCash);
    RequireValueEdit.SetAsCurrency(vValue);
    // The required value is set before this, so a change event raised here subtracts from the new
    // bill's value, not from an empty edit.
    PayValueEdit.SetAsCurrency(vValue);
    RemainValueEdit.SetAsCurrency(Currency());
}

// The rest is signed: with 100 required, 30 typed gives 70 and 120 typed gives -20.
void TGetBilPayForm::PayValueEditChange() {
    RemainValueEdit.SetAsCurrency(RequireValueEdit.AsCurrency() - PayValueEdit.AsCurrency());
}
