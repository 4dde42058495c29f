/*
 * Takes one payment on a booking's account, from the balance to settle through to the written
 * voucher. The booking overload of htlDoPayment reads the booking, works out what is open and
 * packs it all into one bag; the bag overload shows the modal form over that bag and copies the
 * fields into a TPaymentInfo. The constructor only lays out and wires the controls, so Init must
 * run before ShowModal. The form keeps the bag in FBookings because the reference value is
 * recomputed from it at every change of rate.
 */
#include "modules/hotel/forms/htlPayments.h"

#include "modules/hotel/records/htlUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkKeys.h"

#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cHpyWidth = 517;
constexpr Integer cHpyHeight = 325;
// Two equal columns: the width less three margins (one at each side, one between) is halved.
constexpr vqaDialogPlace::TDialogGrid cHpyGrid{(cHpyWidth - 3 * vqaDialogPlace::Margin) / 2, cHpyHeight - 40};

// Null without a session; Init then leaves the payment kind and currency unset, and htlDoPayment
// gives up before any dialog.
TAccAgent* HpyAccounts() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

} // namespace

ThtlPaymentsForm::ThtlPaymentsForm() {
    vqeDialogControls::Frame(*this, "htlPaymentsForm", _(std::string(htlPayments::Caption)), cHpyWidth, cHpyHeight,
                             true);
    cHpyGrid.Place(AccMoveEdit, this, "AccMoveEdit", "حساب الحركة", 0, 0, 2);
    cHpyGrid.Place(AccBenefitEdit, this, "AccBenefitEdit", "حساب المستفيد", 0, 1, 2);
    cHpyGrid.Place(GuestsEdit, this, "GuestsEdit", "النزيل", 0, 2, 2);
    GuestsEdit.SetReadOnly(true);
    // Both accounts come from the bag and the payment kind, so the user sees them but cannot
    // retype them.
    for (TvqaAccountsEdit* edit : {&AccMoveEdit, &AccBenefitEdit}) {
        edit->SetReadOnly(true);
        edit->SetLeach(lchChilds);
    }
    cHpyGrid.Place(RefValueEdit, this, "RefValueEdit", "القيمة المرجعية", 0, 3);
    RefValueEdit.SetReadOnly(true);
    RefValueEdit.SetTabStop(false);
    RefValueEdit.SetAlignment(eaCenter);
    cHpyGrid.Place(ValueEdit, this, "ValueEdit", "القيمة", 1, 3);
    ValueEdit.SetAlignment(eaCenter);
    cHpyGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 4);
    cHpyGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 4);
    CurEdit.SetEquEdit(&EquEdit);
    cHpyGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 0, 5);
    cHpyGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 1, 5);
    cHpyGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 0, 6, 2);
    cHpyGrid.PayButtons(PayFullBtn, OKBtn, CancelBtn, this, htlPayments::PayFullCaption, cHpyWidth);
    PayFullBtn.OnClick = [this] { PayFullBtnClick(); };
    // The three fields share one handler; typing in the document or note costs little, since
    // UpdateEqu drops a rate equal to the one applied last.
    for (TprmEdit* edit : {&EquEdit, &DocEdit, &NoteEdit}) edit->OnChange = [this] { EquEditChange(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    AccMoveEdit.SetFocus();
}

// The controls are members and die before the ThtlForm base does. Handlers are cleared and parents
// removed first, so that no event calls into a half-destroyed form and the base holds no dead
// children.
ThtlPaymentsForm::~ThtlPaymentsForm() {
    BeforeDestruction();
    PayFullBtn.OnClick = nullptr;
    for (TprmEdit* edit : {&EquEdit, &DocEdit, &NoteEdit}) edit->OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&AccMoveEdit, &AccBenefitEdit, &GuestsEdit, &RefValueEdit,
                                                              &ValueEdit, &CurEdit, &EquEdit, &DateEdit, &DocEdit,
                                                              &NoteEdit, &PayFullBtn, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void ThtlPaymentsForm::Init(TManagedParams& vParams) {
    // FInit is true only while Init runs: setting the rate's text below may fire OnChange, which
    // UpdateEqu must ignore. Resetting it in a destructor covers an exception as well.
    struct TInitScope {
        bool& Flag;
        explicit TInitScope(bool& vFlag) : Flag(vFlag) { Flag = true; }
        ~TInitScope() { Flag = false; }
    } scope(FInit);
    FBookings = vParams;
    TAccAgent* accounts = HpyAccounts();
    FPayMun = accounts != nullptr ? vqaClasses::FindPayMuniment(*accounts, vParams.GetData("PayMun").AsInteger())
                                  : nullptr;
    // The default date is the server's, so a workstation with a wrong clock does not misdate the
    // payment.
    if (TvqeSession* session = vqeSession()) DateEdit.SetAsDate(session->ServerDate());
    // An unknown kind leaves account 0 here, which the close checks refuse on OK.
    AccMoveEdit.SetData(FPayMun != nullptr ? FPayMun->AccMove() : 0);
    AccBenefitEdit.SetData(vParams.GetData("BokAccount").AsInt64());
    GuestsEdit.SetData(vParams.GetData("BokGuest").AsInt64());
    RefValueEdit.SetAsCurrency(vParams.GetData("RefValue").AsCurrency());
    // The reference value is in the base currency, so the dialog starts with that currency at rate
    // 1 and the amount needs no conversion.
    if (accounts != nullptr) CurEdit.SetData(accounts->BaseCur().ID);
    EquEdit.SetText("1");
    // Shown as it is: the kind's name and the booking's code are no keys.
    SetCaption(rtl::Format("%s - %s", {FPayMun != nullptr ? FPayMun->Name() : std::string(),
                                       vParams.GetData("BokCode").AsString()}));
}

void ThtlPaymentsForm::EquEditChange() {
    UpdateEqu(EquEdit.AsCurrency());
}

// Divides the balance held in the bag, not the amount on display, so successive rates do not
// compound: with 300 to settle, rate 1.5 shows 200 and a later rate 3 shows 100. The zero test
// also guards the division while the rate field is empty or half typed.
void ThtlPaymentsForm::UpdateEqu(Currency vRate) {
    if (FInit || vRate == Currency() || vRate == FEqu) return;
    FEqu = vRate;
    RefValueEdit.SetAsCurrency((FBookings.GetData("RefValue").AsCurrency() / vRate).Abs());
}

// Takes the reference value as displayed, thus already converted to the chosen currency. A
// reference of 0 gives a value of 0, which the close checks reject.
void ThtlPaymentsForm::PayFullBtnClick() {
    ValueEdit.SetAsCurrency(RefValueEdit.AsCurrency());
    SetModalResult(mrOk);
}

bool ThtlPaymentsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // Only the combination with Ctrl is consumed; a plain Enter goes on to the base.
    if (Key == tkKeys::VkReturn && Shift.Contains(ssCtrl)) {
        PayFullBtnClick();
        return true;
    }
    return ThtlForm::PreviewKeyDown(Key, Shift);
}

void ThtlPaymentsForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlForm::DoInitCloseValidators(vCloseMode);
    // Cancelling must work on an incomplete form, so the checks below are added for OK alone. The
    // first argument of each is the failing condition.
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(AccMoveEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccMoveEdit);
    TprmValidateItem::Create(AccBenefitEdit.Data() == 0, _("accounts->msgInvalidAccBenefit"), vkError,
                             &AccBenefitEdit);
    // Zero and negative amounts are refused. The amount is not compared with the reference value
    // here, so a part payment passes this check.
    TprmValidateItem::Create(ValueEdit.AsCurrency() <= Currency(), _("accounts->msgInvalidPay"), vkError, &ValueEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("accounts->msgInvalidDate"), vkError, &DateEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("accounts->msgInvalidCurrency"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsCurrency() == Currency(), _("accounts->msgInvalidEqu"), vkError, &EquEdit);
}

namespace htlPayments {

bool htlDoPayment(TkvcSQLTransaction& vTR, const std::string& vBooking, Integer vAccount, Integer vPayMun,
                  Int64& vPayID, bool vForce) {
    TManagedParams booking =
        prmDB::LookupRowEx(vTR, TSQLName("Bookings"), TSQLName("BokUID"), vBooking,
                           {TSQLName("BokUID"), TSQLName("BokCode"), TSQLName("BokMuniment"), TSQLName("BokGuest"),
                            TSQLName("BokJournal")});
    // A payment is written into the booking's journal: none for a booking that is not there.
    TAccAgent* accounts = HpyAccounts();
    // These tests come before the dialog, so the user is not asked for a payment that has no
    // journal to go into.
    if (booking.Count() == 0 || booking.GetData("BokJournal").AsInt64() == 0 || accounts == nullptr) return false;
    // Force adds the entries that the lookup did not select; the bag overload and Init read them
    // by these names.
    booking.Force("BokAccount").SetAsInteger(vAccount);
    booking.Force("PayMun").SetAsInteger(vPayMun);
    // The account's balance on the booking's journal and on its bills' journals under it, in exact money.
    const Currency value =
        htlUtils::LookupBokAccBalance(vTR, booking.GetData("BokJournal").AsInt64(), vAccount).Abs();
    // With a balance of 0.75 an unforced call ends here, while a forced one still opens the dialog
    // with 0.75 to settle.
    if (!vForce && htlUtils::IsSettled(value)) return false;
    booking.Force("RefValue").SetAsCurrency(value);
    return htlDoPayment(vTR, booking, vPayID);
}

bool htlDoPayment(TkvcSQLTransaction& /*vTR*/, TManagedParams& vParams, Int64& vPayID) {
    auto* form = TprmForm::CreateModal<ThtlPaymentsForm>();
    form->Init(vParams);
    // Leaving by anything but OK returns before vPayID is touched.
    if (form->ShowModal() != mrOk) return false;
    TPaymentInfo info = TPaymentInfo::Create(vParams.GetData("PayMun").AsInteger());
    info.Jur = vParams.GetData("BokJournal").AsInt64();
    info.RefUID = vParams.GetData("BokUID").AsString();
    info.AccBenefit = static_cast<Integer>(form->AccBenefitEdit.Data());
    info.AccMove = static_cast<Integer>(form->AccMoveEdit.Data());
    info.AccDealer = 0;
    info.Branch = 0;
    info.ToBranch = 0;
    // The guest goes in as sub-account, as on the bills of his dues, so payments and charges meet
    // under the same guest.
    info.SubAccount = vParams.GetData("BokGuest").AsInteger();
    info.Date = form->DateEdit.AsDate();
    info.DueDate = TDateTime();
    info.Cur = static_cast<Integer>(form->CurEdit.Data());
    info.Equ = form->EquEdit.AsCurrency().ToDouble();
    // Value is in the currency chosen, and Equ beside it carries the rate to the base currency.
    info.Value = form->ValueEdit.AsCurrency();
    info.Doc = form->DocEdit.Text();
    info.Note = form->NoteEdit.Text();
    info.ProcessAgenda = true;
    vPayID = info.WritePayment();
    return true;
}

} // namespace htlPayments
