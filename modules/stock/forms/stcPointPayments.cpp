/*
 * Pays a journal from the points of an account's membership, in a modal dialog where money and
 * points are converted into each other. DoPointPayments finds the membership, hands it to the
 * form, runs the dialog and writes the payment inside the session's transaction. Init sets the
 * rate and the limits first and then lets AutoCalc propose a value. After that the two change
 * handlers keep value and points in step, under a shared lock that stops them from calling each
 * other. Closing with OK tests the value against the journal and the points against the balance.
 */
#include "modules/stock/forms/stcPointPayments.h"

#include "modules/stock/forms/stcPayments.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cStcPntWidth = 601;
constexpr vqaDialogPlace::TDialogGrid cStcPntGrid{292, 206};

} // namespace

bool stcPointPayments::DoPointPayments(const TJurInfo& vJurInfo, Integer vAcc, Integer vDealer, Integer vBranch,
                                       Integer vSubAccount, Integer vCur, double vEqu, TPaymentMuniment* vPayMun,
                                       Int64& vID) {
    vID = 0;
    TvqeSession* session = vqeSession();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (session == nullptr || agent == nullptr) return false;
    // Looked up before the journal is checked, so the missing membership is logged even when there
    // is no journal to pay.
    const TAccPointData points = vqaClasses::LookupAccPointData(*agent, vAcc);
    if (points.MshpID == 0) {
        prmClasses::LogWriteln("[%d]%s", {vAcc, _("stocks->msgNoMembership")}, NoMembershipColor);
        return false;
    }
    // The write at the end needs this transaction, so its absence is found before the user fills
    // in a form for nothing.
    if (vJurInfo.ID == 0 || session->Transaction() == nullptr) return false;
    auto* form = TprmForm::CreateModal<TstcPointPaymentsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Has to come before Init, which reads the balance and the money worth of the points from this
    // data.
    form->SetAccPointData(points);
    form->Init(vAcc, vJurInfo, vPayMun, vCur, vEqu);
    if (form->ShowModal() != mrOk) return false;
    TPaymentInfo payment = TPaymentInfo::Create(vPayMun != nullptr ? vPayMun->ID() : 0);
    payment.Jur = vJurInfo.ID;
    payment.RefID = vJurInfo.RefID;
    // Both accounts are read-only in the dialog, so these are the values Init set: the account
    // given by the caller and the movement account of the kind.
    payment.AccBenefit = static_cast<Integer>(form->AccountEdit.Data());
    payment.AccMove = static_cast<Integer>(form->AccBrokerEdit.Data());
    payment.AccDealer = vDealer;
    payment.Branch = vBranch;
    payment.ToBranch = 0;
    payment.SubAccount = vSubAccount;
    payment.Date = form->DateEdit.AsDate();
    payment.DueDate = TDateTime(0);
    payment.Cur = static_cast<Integer>(form->CurEdit.Data());
    payment.Equ = form->EquEdit.AsDouble();
    payment.Value = form->ValueEdit.AsCurrency();
    payment.Doc = form->DocEdit.Text();
    // The number of points is given no field of its own here; the note carries it as text.
    payment.Note = form->NoteEdit.Text();
    payment.ProcessAgenda = false;
    // The id is assigned inside the transaction's callback. If WritePayment throws, vID still
    // holds the 0 set at the start.
    prmDB::TRExecute(*session->Transaction(), [&] { vID = vqaClasses::WritePayment(*agent, payment); });
    return true;
}

TstcPointPaymentsForm::TstcPointPaymentsForm() {
    vqeDialogControls::Frame(*this, "stcPointPaymentsForm", _(std::string(stcPayments::Caption)), cStcPntWidth, 246,
                             true);
    SetBiDiMode(bdRightToLeft);
    cStcPntGrid.Place(AccBrokerEdit, this, "AccBrokerEdit", "حساب الوسيط", 0, 0);
    cStcPntGrid.Place(AccountEdit, this, "AccountEdit", "الحساب", 1, 0);
    for (TvqaAccountsEdit* edit : {&AccBrokerEdit, &AccountEdit}) {
        edit->SetLeach(lchChilds);
        edit->SetReadOnly(true);
    }
    cStcPntGrid.Place(RefValueEdit, this, "RefValueEdit", "القيمة المرجعية", 0, 1);
    cStcPntGrid.Place(PointBalanceEdit, this, "PointBalanceEdit", "رصيد النقاط", 1, 1);
    RefValueEdit.SetReadOnly(true);
    PointBalanceEdit.SetReadOnly(true);
    cStcPntGrid.Place(ValueEdit, this, "ValueEdit", "القيمة", 0, 2);
    cStcPntGrid.Place(PointsEdit, this, "PointsEdit", "النقاط", 1, 2);
    cStcPntGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 3);
    cStcPntGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 3);
    CurEdit.SetEquEdit(&EquEdit);
    // Currency and rate are made read-only here, not by user rights, which is why Init passes null
    // for both to ApplyPayRights.
    CurEdit.SetReadOnly(true);
    EquEdit.SetReadOnly(true);
    cStcPntGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 0, 4);
    cStcPntGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 1, 4);
    cStcPntGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 0, 5, 2);
    cStcPntGrid.Button(OKBtn, this, "OKBtn", "موافق", cStcPntWidth - 2 * 96 - 8, 90);
    cStcPntGrid.Button(CancelBtn, this, "CancelBtn", "إلغاء", cStcPntWidth - 96 - 8 + 6, 90);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // Each handler writes the other's edit, so they rely on LockChange to avoid running in a
    // circle.
    ValueEdit.OnChange = [this] { ValueEditChange(); };
    PointsEdit.OnChange = [this] { PointsEditChange(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    ValueEdit.SetFocus();
}

TstcPointPaymentsForm::~TstcPointPaymentsForm() {
    BeforeDestruction();
    // Both handlers capture the form and read several edits, so they are removed before any edit
    // is detached.
    ValueEdit.OnChange = nullptr;
    PointsEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &AccBrokerEdit, &AccountEdit, &RefValueEdit, &PointBalanceEdit, &ValueEdit, &PointsEdit, &CurEdit,
             &EquEdit, &DateEdit, &DocEdit, &NoteEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TstcPointPaymentsForm::Init(Integer vAcc, const TJurInfo& vJurInfo, TPaymentMuniment* vPayMun, Integer vCur,
                                 double vEqu) {
    FJurInfo = vJurInfo;
    FPayMun = vPayMun;
    TvqeSession* session = vqeSession();
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
    AccBrokerEdit.SetData(vPayMun != nullptr ? vPayMun->AccMove() : 0);
    AccountEdit.SetData(vAcc);
    CurEdit.SetData(vCur);
    // A rate of 0 becomes 1, which gives the division for the reference value a usable divisor.
    EquEdit.SetAsDouble(vEqu == 0 ? 1 : vEqu);
    PointBalanceEdit.SetAsCurrency(FAccPointData.PointBalance());
    // A journal value of 750 at rate 2.5 gives 300 in the payment currency.
    RefValueEdit.SetAsCurrency(Currency::FromDouble(JurValue().ToDouble() / EquEdit.AsDouble()));
    // The currency and the rate are the journal's; only the date may change.
    stcPayments::ApplyPayRights(session, vPayMun, nullptr, nullptr, &DateEdit);
    // Needs the rate and the reference value set above, because it reads both back from their
    // edits.
    AutoCalc();
    SetCaption(stcPayments::PayCaption(vPayMun, vJurInfo));
}

Currency TstcPointPaymentsForm::JurValue() const {
    // Takes the journal's Elm amounts, unlike the plain dialog, which uses Debit and Credit. With
    // 0 and 120 the result is 120.
    return Currency::FromDouble(std::fabs(FJurInfo.ElmDebit - FJurInfo.ElmCredit));
}

Currency TstcPointPaymentsForm::LocalValue() const {
    return Currency::FromDouble(ValueEdit.AsCurrency().ToDouble() * EquEdit.AsDouble());
}

bool TstcPointPaymentsForm::AcceptValue() const {
    const Currency local = LocalValue();
    // The comparison is made in local currency. For a journal of 750 at rate 2.5, a value of 300
    // is accepted (750) and 301 is refused (752.5).
    return local > Currency() && local <= JurValue();
}

bool TstcPointPaymentsForm::AcceptPoints() const {
    const Currency points = PointsEdit.AsCurrency();
    // Zero points are refused. With a membership rate of 0 either handler sets the opposite edit
    // to zero, so one of the two tests fails and OK is blocked.
    return points != Currency() && points <= FAccPointData.PointBalance();
}

void TstcPointPaymentsForm::AutoCalc() {
    // This method is public and may run before Init has set a rate, so the zero case is handled
    // again.
    const double equ = EquEdit.AsDouble() == 0 ? 1 : EquEdit.AsDouble();
    // The smaller amount wins: with a reference value of 300 and points worth 500 in local
    // currency, rate 2.5 gives 500 / 2.5 = 200, and the value opens at 200.
    ValueEdit.SetAsCurrency(
        std::min(RefValueEdit.AsCurrency(), Currency::FromDouble(FAccPointData.PointCurr().ToDouble() / equ)));
    // Read after the value is set, so whatever that change put into the points edit is also capped
    // at the balance.
    PointsEdit.SetAsCurrency(std::min(PointsEdit.AsCurrency(), FAccPointData.PointBalance()));
}

void TstcPointPaymentsForm::UpdatePointsNote() {
    // Replaces the whole note, so text typed earlier does not survive a change of value or points.
    // For 150 points it starts with "[150]".
    NoteEdit.SetText(rtl::Format("[%g] %s", {PointsEdit.AsCurrency().ToDouble(), _("stocks->msgPoints")}));
}

void TstcPointPaymentsForm::ValueEditChange() {
    // Without the lock, writing the points would trigger their handler, which would write a
    // rounded value back over what the user is typing. Keep returns out of the stretch between
    // lock and unlock.
    if (!LockChange()) return;
    const Currency rate = FAccPointData.MshpPointDebit;
    // A value of 300 at rate 2.5 is 750 in local currency; at 0.2 points per unit that makes 150
    // points.
    PointsEdit.SetAsCurrency(rate == Currency() ? Currency() : LocalValue() * rate);
    UpdatePointsNote();
    UnLockChange();
}

void TstcPointPaymentsForm::PointsEditChange() {
    if (!LockChange()) return;
    const Currency rate = FAccPointData.MshpPointDebit;
    // The same conversion backwards: 0.2 * 2.5 = 0.5 points per unit of payment currency, so 150
    // points give 300. A membership rate of 0 would make this divisor 0, so the next statement
    // tests for it.
    const double per = rate.ToDouble() * (EquEdit.AsDouble() == 0 ? 1 : EquEdit.AsDouble());
    ValueEdit.SetAsCurrency(rate == Currency() ? Currency()
                                               : Currency::FromDouble(PointsEdit.AsCurrency().ToDouble() / per));
    UpdatePointsNote();
    UnLockChange();
}

void TstcPointPaymentsForm::DoInitCloseValidators(Integer vCloseMode) {
    TstcForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(AccountEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccountEdit);
    // The broker edit is read-only, so the user cannot supply an account that the kind lacks; this
    // check then keeps OK from closing the dialog.
    TprmValidateItem::Create(AccBrokerEdit.Data() == 0, _("accounts->msgInvalidAccBroker"), vkError, &AccBrokerEdit);
    TprmValidateItem::Create(!AcceptValue(), _("accounts->msgInvalidPay"), vkError, &ValueEdit);
    TprmValidateItem::Create(!AcceptPoints(), _("accounts->msgInvalidPoints"), vkError, &PointsEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("accounts->msgInvalidDate"), vkError, &DateEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("accounts->msgInvalidCurrency"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsDouble() == 0, _("accounts->msgInvalidEqu"), vkError, &EquEdit);
}
