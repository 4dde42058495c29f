#pragma once

// The payment of one booking account (unit htlPayments, "التسديد"): the
// kind's movement account, the booking's account as the beneficiary, the
// guest, the amount to settle in the local currency ("القيمة المرجعية")
// shown in the currency chosen, the amount paid, currency, rate, date,
// document and note. OK writes the payment (a Payments row and its voucher)
// into the booking's journal, referring to the booking. Main thread only;
// statements run on the session's transaction.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

class TkvcSQLTransaction;
class TPaymentMuniment;

namespace htlPayments {

inline constexpr std::string_view Caption = "التسديد";
inline constexpr std::string_view PayFullCaption = "تسديد كامل  CTRL+ENTER";

// The payment of account vAccount of booking vBooking with kind vPayMun: its
// balance in the booking's journal (local currency) is what is to be settled;
// without vForce a balance within 1.0 asks nothing and writes nothing. An
// unknown booking writes nothing. True when a payment was written (its id
// in vPayID).
bool htlDoPayment(TkvcSQLTransaction& vTR, const std::string& vBooking, Integer vAccount, Integer vPayMun,
                  Int64& vPayID, bool vForce);
// The dialog filled from the payment's bag (BokUID, BokCode, BokMuniment,
// BokGuest, BokJournal, BokAccount, PayMun, RefValue); OK writes it. True
// when a payment was written (its id in vPayID, else untouched).
bool htlDoPayment(TkvcSQLTransaction& vTR, TManagedParams& vParams, Int64& vPayID);

} // namespace htlPayments

class ThtlPaymentsForm : public ThtlForm {
public:
    ThtlPaymentsForm();
    ~ThtlPaymentsForm() override;
    std::string ClassName() const override { return "ThtlPaymentsForm"; }

    // Fills the dialog from the payment's bag.
    void Init(TManagedParams& vParams);
    // The amount to settle shown in the currency of rate vRate (not while
    // filling, not for 0 or the rate applied last).
    void UpdateEqu(Currency vRate);
    // The amount paid is the amount to settle; then OK (its checks run).
    void PayFullBtnClick();
    // Ctrl+Enter pays in full.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

    TPaymentMuniment* PayMun() const { return FPayMun; }
    const TManagedParams& Bookings() const { return FBookings; }

    TvqaAccountsEdit AccMoveEdit;
    TvqaAccountsEdit AccBenefitEdit;
    ThtlGuestsEdit GuestsEdit;
    TprmEdit RefValueEdit;
    TprmNumberEdit ValueEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmEdit EquEdit;
    TvqeDBDateEdit DateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TButton PayFullBtn;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }

private:
    void EquEditChange();

    TPaymentMuniment* FPayMun = nullptr;
    Currency FEqu;
    bool FInit = false;
    TManagedParams FBookings;
};
