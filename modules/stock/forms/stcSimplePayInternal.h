#pragma once

// The simple cash-payment dialog ("المقبوض", unit stcSimplePayInternal): the
// amount due, the amount received and the change of a document paid in cash
// on the spot. Screens of other modules run it on an internal-payment record
// and take the received amount from it.
// Main thread only.

#include "modules/stock/agent/stcClassesBills.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>

namespace stcSimplePayInternal {

// True at once, vData unchanged and nothing shown, when nothing is due.
// Otherwise the dialog: OK sets vData.Paid to the amount received and
// answers true; any other close clears vData and answers false. Less than
// is due is refused unless vData.Partial allows it.
bool DoSimplePayInternal(TInternalPayData& vData);

} // namespace stcSimplePayInternal

class TstcSimplePayInternal : public TvqForm {
public:
    TstcSimplePayInternal();
    ~TstcSimplePayInternal() override;
    std::string ClassName() const override { return "TstcSimplePayInternal"; }

    void Init(const TInternalPayData& vData);
    void PayValueEditChange();
    const TInternalPayData& PayData() const { return FPayData; }

    TprmEdit PayValueEdit;
    TprmLabel RequireValueLbl;
    TprmLabel RemainValueLbl;
    TButton OKBtn;
    TButton CancelBtn;

    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string SupportLangSource() override { return "stocks"; }

private:
    TInternalPayData FPayData;
};
