#pragma once

// The choice of one of a bill kind's payment kinds ("التسديد", unit
// stcSelectMunPayment): one chip per kind, the first selected; tapping a
// chip chooses it.
// Main thread only.

#include "modules/stock/controls/stcCtrls.h"

#include "framework/grids/prmTags.h"

#include <memory>
#include <string>

namespace stcSelectMunPayment {

// False at once for bill kind 0; else the chips of the kind's payment kinds
// (with vDirection other than 0 only those whose "MnoDirection" is it).
// True only with OK and a chosen kind in vPayMun.
bool DoSelectMunPayment(Integer vBillMun, Integer vDirection, Integer& vPayMun);

} // namespace stcSelectMunPayment

class TstcSelectMunPaymentForm : public TstcForm {
public:
    TstcSelectMunPaymentForm();
    ~TstcSelectMunPaymentForm() override;
    std::string ClassName() const override { return "TstcSelectMunPaymentForm"; }

    void Init(Integer vBillMun, Integer vDirection);
    void PaymentTagClick(TCustomTag* vTag);

    Integer PayMun() const { return FPayMun; }
    TCustomTagsControl& PaymentsTagControl() { return *FPaymentsTag; }

private:
    std::unique_ptr<TTagsControl> FPaymentsTag;
    Integer FPayMun = 0;
};
