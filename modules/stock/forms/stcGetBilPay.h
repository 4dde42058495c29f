#pragma once

// The pay-amount dialog of a bill ("التسديد", unit GetBilPay): the bill's
// account and the cash account shown, the amount to pay typed over the one
// required, the rest shown as it is typed.
// Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>

namespace stcGetBilPay {

// Shows accounts vAccount and vAccCash with vValue required; on OK vValue
// := the amount entered. vRefID and vDealer are the caller's and unused.
// True for OK.
bool DoGetBilPay(Integer vAccount, Integer vAccCash, Int64 vRefID, Integer vDealer, Currency& vValue);

} // namespace stcGetBilPay

class TGetBilPayForm : public TvqForm {
public:
    TGetBilPayForm();
    ~TGetBilPayForm() override;
    std::string ClassName() const override { return "TGetBilPayForm"; }

    void Init(Integer vAccount, Integer vAccCash, Currency vValue);
    void PayValueEditChange();

    TvqaAccountsEdit AccEdit;
    TvqaAccountsEdit AccCashEdit;
    TprmEdit PayValueEdit;
    TprmEdit RequireValueEdit;
    TprmEdit RemainValueEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "stocks"; }
};
