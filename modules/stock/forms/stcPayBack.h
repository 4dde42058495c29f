#pragma once

// The change to give back after a bill paid in cash ("مرتجع", unit
// stcPayBack), with a reminder to close the cash drawer when the payment
// kind drives one. OK, Enter or Escape close it.
// Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>

class TPaymentMuniment;

namespace stcPayBack {

// Whether payment kind vPayMun of the open accounting agent drives a cash
// drawer; false for an unknown kind.
bool DrivesCashDrawer(Integer vPayMun);

// Shows change vChange of payment kind vPayMun; true for OK.
bool DoPayBack(Currency vChange, Integer vPayMun);

} // namespace stcPayBack

class TstcPayBackForm : public TvqForm {
public:
    TstcPayBackForm();
    ~TstcPayBackForm() override;
    std::string ClassName() const override { return "TstcPayBackForm"; }

    void Init(Currency vChange, Integer vPayMun);

    TprmLabel RemainValueLbl;
    TprmLabel CloseCashdrawerLbl;
    TButton OKBtn;

protected:
    std::string SupportLangSource() override { return "stocks"; }
};
