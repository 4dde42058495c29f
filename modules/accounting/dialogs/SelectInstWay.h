#pragma once

// The installment-plan dialog (unit SelectInstWay): how an amount is split
// into installments, every Count periods, with a first payment, either a
// value or a count per payment, a start date and a rounding step. A plan
// without a value, without a start date, or with neither a payment value
// nor a payment count (which would leave nothing to divide by) is refused
// on OK and the dialog stays open. Main thread only.

#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/accounting/controls/vqaCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>

class TSelectInstWayForm : public TvqrForm {
public:
    TSelectInstWayForm();
    ~TSelectInstWayForm() override;
    std::string ClassName() const override { return "TSelectInstWayForm"; }

    // The plan into the controls; the value as its magnitude.
    void LoadPlan(const TvqaInstWay& vPlan);
    // Count, Period, FirstPay, FirstPayDate, PayValue, PayCount,
    // PayStartDate and RoundFactor from the controls; the rest stays.
    void SavePlan(TvqaInstWay& vPlan) const;

    TprmNumberEdit ValueEdit;
    TprmSpinEdit CountEdit;
    TvqaPeriodBox PeriodBox;
    TprmNumberEdit FirstPayEdit;
    TprmDateEdit FirstPayDateEdit;
    TprmNumberEdit PayValueEdit;
    TprmSpinEdit PayCountEdit;
    TprmDateEdit PayStartDateEdit;
    TprmNumberEdit RoundEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoInitCloseValidators(Integer vCloseMode) override;
};

namespace SelectInstWay {
inline constexpr const char* Caption = "توزيع الدفعات";
inline constexpr const char* EmptyValueMsg = "القيمة غير محدد";
inline constexpr const char* EmptyStartMsg = "تاريخ البدء غير محدد";
inline constexpr const char* EmptyPaysMsg = "حدد قيمة الدفعة او عدد الدفعات";

// Loads the plan into the dialog; on OK writes the chosen fields back.
bool DoSelectInstWay(TvqaInstWay& vPlan);
} // namespace SelectInstWay
