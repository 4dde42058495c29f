// The payment-kind chooser of the bill form.

#include "modules/stock/forms/stcSelectMunPayment.h"

#include "modules/stock/agent/stcClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlObjects.h"

#include <memory>

using prmLangs::_;

namespace stcSelectMunPayment {

bool DoSelectMunPayment(Integer vBillMun, Integer vDirection, Integer& vPayMun) {
    // Cleared first, so each false answer leaves 0 behind.
    vPayMun = 0;
    if (vBillMun == 0) return false;
    auto* form = TprmForm::CreateModal<TstcSelectMunPaymentForm>();
    form->Init(vBillMun, vDirection);
    // OK alone is not enough: a kind must have been tapped, and 0 means none was.
    if (form->ShowModal() != mrOk || form->PayMun() == 0) return false;
    vPayMun = form->PayMun();
    return true;
}

} // namespace stcSelectMunPayment

TstcSelectMunPaymentForm::TstcSelectMunPaymentForm() : FPaymentsTag(rtl::New<TTagsControl>()) {
    vqeDialogControls::Frame(*this, "stcSelectMunPaymentForm", _("التسديد"), 470, 300, true);
    TCustomTagsControl& tags = *FPaymentsTag;
    tags.SetName("PaymentsTagControl");
    tags.SetParent(this);
    tags.SetHint(_("التسديد"));
    tags.SetTagSize(140);
    tags.SetAlign(alClient);
    tags.OnTagClick = [this](TCustomTagsControl*, TCustomTag* vTag) { PaymentTagClick(vTag); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The click handler captures this form, so it is cut before the chips leave their parent; the
// chips themselves are freed after this body.
TstcSelectMunPaymentForm::~TstcSelectMunPaymentForm() {
    BeforeDestruction();
    FPaymentsTag->OnTagClick = nullptr;
    FPaymentsTag->SetParent(nullptr);
}

// Starts from scratch, so a repeated call leaves no old chips or choice. Without an agent there
// are no chips.
void TstcSelectMunPaymentForm::Init(Integer vBillMun, Integer vDirection) {
    FPayMun = 0;
    FPaymentsTag->Items()->Clear();
    if (TstcAgent* agent = stcClasses::stcAgent()) {
        const std::unique_ptr<TMunList> kinds = agent->EnumPayMuniments(vBillMun);
        for (Int64 i = 0; i < kinds->Count(); ++i) {
            TCustomMunimentItem* kind = kinds->Items(i);
            // Direction 0 lets every kind through; with 2, only kinds whose option reads 2 get a
            // chip.
            if (vDirection != 0 && kind->Options()->GetAsInteger("MnoDirection") != vDirection) continue;
            TCustomTag* tag = FPaymentsTag->Items()->AddTag();
            tag->SetID(kind->ID());
            tag->SetName(kind->Name());
            tag->SetCode(kind->Title());
            tag->SetFontColor(kind->Color());
        }
    }
    // Only marks a chip for the user; the answer is stored by PaymentTagClick.
    FPaymentsTag->SelectFirst();
}

// The chip's id is the kind id that Init gave it. It is stored before the modal result ends the
// dialog, because DoSelectMunPayment reads it right after ShowModal.
void TstcSelectMunPaymentForm::PaymentTagClick(TCustomTag* vTag) {
    if (vTag == nullptr) return;
    FPayMun = vTag->ID();
    SetModalResult(mrOk);
}
