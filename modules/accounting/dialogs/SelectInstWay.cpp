// The installment-plan dialog.

#include "modules/accounting/dialogs/SelectInstWay.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

// Builds the installment-plan form and moves a plan between the caller and its controls.
// DoSelectInstWay loads the plan, runs the form modally and saves only when it closed with OK, so
// a cancelled dialog leaves the caller's plan as it was. On OK the close validators run against
// the controls, before anything reaches the plan. Payment value and payment count are
// alternatives: the exit handlers wired here clear one when the user changes the other.
TSelectInstWayForm::TSelectInstWayForm() {
    vqeDialogControls::Frame(*this, "SelectInstWayForm", SelectInstWay::Caption, 271, 256, true);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    // Counts the rows placed so far; it gives both the top of a row and its tab order. Row 0
    // starts at 6 and row 7, the last, at 6 + 26 * 7 = 188, which ends at 210, above the buttons
    // at 222.
    Integer row = 0;
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel, Integer vWidth = 255) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 6 + 26 * row, vWidth, 22);
        vEdit.SetTabOrder(row++);
    };
    place(ValueEdit, "ValueEdit", "القيمة");
    place(CountEdit, "CountEdit", "كل", 160);
    CountEdit.SetMin(1);
    CountEdit.SetMax(999);
    PeriodBox.SetName("PeriodBox");
    PeriodBox.SetParent(this);
    // CountEdit has already moved row on to 2, so row - 1 puts the box on the same line, at 6 + 26
    // * 1 = 32. It starts at 172, after the edit that ends at 168, and ends at 263 like the
    // full-width rows.
    PeriodBox.SetBounds(172, 6 + 26 * (row - 1), 91, 22);
    PeriodBox.RebuildItems();
    place(FirstPayEdit, "FirstPayEdit", "اول دفعة");
    place(FirstPayDateEdit, "FirstPayDateEdit", "تاريخ اول دفعة");
    place(PayValueEdit, "PayValueEdit", "قيمة الدفعة");
    place(PayCountEdit, "PayCountEdit", "عدد الدفعات");
    // Zero has to be allowed: it stands for no count given, and the close check then wants a
    // payment value.
    PayCountEdit.SetMin(0);
    PayCountEdit.SetMax(9999);
    place(PayStartDateEdit, "PayStartDateEdit", "تاريخ البدء");
    place(RoundEdit, "RoundEdit", "تقريب لـ");
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, 222, 104, 250});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, 222, 206, 250});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);

    // A first payment without a date is due on the server's day.
    FirstPayEdit.OnExitChanged = [this] {
        // A date already entered is kept, and without a session the field stays empty.
        if (FirstPayDateEdit.AsDate() != 0) return;
        if (TvqeSession* session = vqeSession()) FirstPayDateEdit.SetAsDate(session->ServerDate());
    };
    // A plan gives either a count or a value per payment.
    PayCountEdit.OnExitChanged = [this] { PayValueEdit.SetText(""); };
    PayValueEdit.OnExitChanged = [this] { PayCountEdit.SetText(""); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members, not heap children of the form, so they leave their parent before their
// own destructors run. The handlers capture this and are dropped first.
TSelectInstWayForm::~TSelectInstWayForm() {
    BeforeDestruction();
    FirstPayEdit.OnExitChanged = nullptr;
    PayCountEdit.OnExitChanged = nullptr;
    PayValueEdit.OnExitChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&ValueEdit, &CountEdit, &PeriodBox, &FirstPayEdit,
                                                              &FirstPayDateEdit, &PayValueEdit, &PayCountEdit,
                                                              &PayStartDateEdit, &RoundEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TSelectInstWayForm::LoadPlan(const TvqaInstWay& vPlan) {
    // A value of -250 is shown as 250. SavePlan does not write Value back, so the caller's sign
    // survives.
    ValueEdit.SetAsCurrency(vPlan.Value < Currency() ? -vPlan.Value : vPlan.Value);
    CountEdit.SetAsInteger(vPlan.Count);
    PeriodBox.SetSelectedTag(vPlan.Period);
    FirstPayEdit.SetAsCurrency(vPlan.FirstPay);
    FirstPayDateEdit.SetAsDate(vPlan.FirstPayDate);
    PayValueEdit.SetAsCurrency(vPlan.PayValue);
    PayCountEdit.SetAsInteger(vPlan.PayCount);
    PayStartDateEdit.SetAsDate(vPlan.PayStartDate);
    RoundEdit.SetAsCurrency(vPlan.RoundFactor);
}

void TSelectInstWayForm::SavePlan(TvqaInstWay& vPlan) const {
    vPlan.Count = CountEdit.AsInteger();
    vPlan.Period = static_cast<TvqaPeriod>(PeriodBox.SelectedTag());
    vPlan.FirstPay = FirstPayEdit.AsCurrency();
    vPlan.FirstPayDate = FirstPayDateEdit.AsDate();
    vPlan.PayValue = PayValueEdit.AsCurrency();
    vPlan.PayCount = PayCountEdit.AsInteger();
    vPlan.PayStartDate = PayStartDateEdit.AsDate();
    vPlan.RoundFactor = RoundEdit.AsCurrency();
}

void TSelectInstWayForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The first argument is the failing condition: true refuses the close with the message at the
    // given control.
    TprmValidateItem::Create(ValueEdit.AsCurrency() == Currency(), prmLangs::_(SelectInstWay::EmptyValueMsg), vkError,
                             &ValueEdit);
    TprmValidateItem::Create(PayStartDateEdit.AsDate() == 0, prmLangs::_(SelectInstWay::EmptyStartMsg), vkError,
                             &PayStartDateEdit);
    // The installments divide by one or the other.
    TprmValidateItem::Create(PayValueEdit.AsCurrency() == Currency() && PayCountEdit.AsInteger() == 0,
                             prmLangs::_(SelectInstWay::EmptyPaysMsg), vkError, &PayValueEdit);
}

namespace SelectInstWay {

bool DoSelectInstWay(TvqaInstWay& vPlan) {
    auto* form = TprmForm::CreateModal<TSelectInstWayForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadPlan(vPlan);
    // The controls are read after ShowModal has returned, so SavePlan depends on the form still
    // existing then.
    if (form->ShowModal() != mrOk) return false;
    form->SavePlan(vPlan);
    return true;
}

} // namespace SelectInstWay
