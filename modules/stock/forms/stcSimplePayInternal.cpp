// The simple cash-payment dialog.

#include "modules/stock/forms/stcSimplePayInternal.h"

#include "modules/stock/forms/stcPayInternal.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

// Takes the cash received against an amount due in a modal dialog and hands it back through the
// caller's record. DoSimplePayInternal gives the record to Init, which keeps a copy; both the
// change shown while typing and the check on closing read that copy. The caller's record is
// written only after ShowModal has returned.
constexpr Integer cSpiWidth = 600;
constexpr Integer cSpiHeight = 180;

} // namespace

namespace stcSimplePayInternal {

bool DoSimplePayInternal(TInternalPayData& vData) {
    // Only an exact zero skips the dialog, and Paid then keeps whatever the caller had in it.
    if (vData.Require == Currency()) return true;
    auto* form = TprmForm::CreateModal<TstcSimplePayInternal>();
    form->Init(vData);
    if (form->ShowModal() != mrOk) {
        // The whole record is cleared, the amount due included, so a caller that needs Require
        // after a cancel must keep it beforehand.
        vData.Clear();
        return false;
    }
    vData.Paid = form->PayValueEdit.AsCurrency();
    return true;
}

} // namespace stcSimplePayInternal

TstcSimplePayInternal::TstcSimplePayInternal() {
    vqeDialogControls::Frame(*this, "stcSimplePayInternal", _(std::string(stcPayInternal::Caption)), cSpiWidth,
                             cSpiHeight, true);
    stcPayInternal::PlaceAmounts(*this, cSpiWidth, PayValueEdit, RequireValueLbl, RemainValueLbl);
    stcPayInternal::PlaceButtons(*this, cSpiWidth, 136, OKBtn, CancelBtn);
    PayValueEdit.OnChange = [this] { PayValueEditChange(); };
    stcPayInternal::FinishLayout(*this, PayValueEdit);
}

TstcSimplePayInternal::~TstcSimplePayInternal() {
    BeforeDestruction();
    PayValueEdit.OnChange = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&PayValueEdit, &RequireValueLbl, &RemainValueLbl, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TstcSimplePayInternal::Init(const TInternalPayData& vData) {
    FPayData = vData;
    RequireValueLbl.SetCaption(rtl::CurrToStr(FPayData.Require));
    // No change is shown until the received amount is first edited.
    RemainValueLbl.SetCaption("");
}

void TstcSimplePayInternal::PayValueEditChange() {
    RemainValueLbl.SetCaption(stcPayInternal::ChangeText(FPayData.Require, PayValueEdit.AsCurrency()));
}

void TstcSimplePayInternal::KeyDown(Word& Key, TShiftState Shift) {
    TvqForm::KeyDown(Key, Shift);
    if (stcPayInternal::TakeConfirmKey(Key, Shift, PayValueEdit)) SetModalResult(mrOk);
}

// Only closing with OK is checked, so cancelling works with any amount. With 50 due, 40 raises the
// error on the edit, while 50 or 60 passes.
void TstcSimplePayInternal::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk || FPayData.Partial) return;
    TprmValidateItem::Create(PayValueEdit.AsCurrency() < FPayData.Require,
                             _(std::string(stcPayInternal::MsgInvalidPayment)), vkError, &PayValueEdit);
}
