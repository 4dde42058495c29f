#pragma once

// The repeal of a payment notice ("الغاء الاشعارات"): a repeal is a new
// payment of a repeal kind that refers to the payment it repeals and
// settles (part of) what remains of that payment's journal. New runs the
// repeal's steps (choose the payment, ask the amount, write the repeal and
// its voucher in one transaction) and never enters the new state; a repeal
// is never edited. Every field is shown read-only, with the user and the
// document number in the status bar. Main thread only.

#include "modules/accounting/plugin/Payments.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <string>
#include <string_view>

namespace PaymentRepeals {

inline constexpr std::string_view Caption = "الغاء الاشعارات";

} // namespace PaymentRepeals

class TPaymentRepealsForm : public TPaymentsScreen {
public:
    TPaymentRepealsForm();
    ~TPaymentRepealsForm() override;
    std::string ClassName() const override { return "TPaymentRepealsForm"; }

    // The repeal's steps; each declined or empty step stops without a word.
    // The repeal written, 0 when none.
    Int64 RepealPayment();
    // The texts of the status bar's two panels: the user, the document number.
    std::string StatusText(Integer vPanel) const;

    TPanel StatusBar;
    TLabel UserPanel;
    TLabel NumberPanel;

protected:
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoLoadID(Int64 vID) override;
    void DoBuildLinks(TprmDBState State) override;
};
