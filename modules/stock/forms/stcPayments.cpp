/*
 * Shows a modal dialog for paying one journal and turns what the user enters into a payment
 * written through the accounting agent. DostcPayments drives it: it looks up the journal, creates
 * the form, fills it with Init, waits for OK and copies the controls into the record. While the
 * form is open, a changed rate recalculates the reference value, and closing with OK first passes
 * the form's validators. The rights check and the caption are free functions because the point
 * dialog uses them too. InstallPaymentDialogs connects the dialogs to the stock agent, which then
 * reaches them through its hooks.
 */
#include "modules/stock/forms/stcPayments.h"

#include "modules/stock/forms/stcBalancePayments.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/forms/stcPointPayments.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cStcPayWidth = 601;
constexpr vqaDialogPlace::TDialogGrid cStcPayGrid{292, 206};

} // namespace

namespace stcPayments {

void ApplyPayRights(TvqeSession* vSession, const TPaymentMuniment* vPayMun, TControl* vCur, TControl* vEqu,
                    TControl* vDate) {
    // The flags start false and are applied even when no rights can be read, so a control that was
    // enabled before the call is turned off as well.
    bool cur = false, equ = false, date = false;
    if (vSession != nullptr && vPayMun != nullptr) {
        const std::string seed = vSession->FindSeedName(vPayMun->ID());
        if (!seed.empty()) {
            cur = vSession->IsAllow(seed, "PayCur");
            equ = vSession->IsAllow(seed, "PayEqu");
            date = vSession->IsAllow(seed, "PayDate");
        }
    }
    // A null control is left out: the point dialog passes null for currency and rate, which it
    // keeps read-only itself.
    if (vCur != nullptr) vCur->SetEnabled(cur);
    if (vEqu != nullptr) vEqu->SetEnabled(equ);
    if (vDate != nullptr) vDate->SetEnabled(date);
}

// The title bar shows it as it is (a caption is not translated): no
// untranslated-text mark, which the user would read there.
std::string PayCaption(const TPaymentMuniment* vPayMun, const TJurInfo& vJurInfo) {
    // A kind named "Cash" and a journal with MunName "Sale" and RefID 12 give "Cash - Sale [12]";
    // without a kind the text begins with " - ".
    return rtl::Format("%s - %s [%d]",
                       {vPayMun != nullptr ? vPayMun->Name() : std::string(), vJurInfo.MunName, vJurInfo.RefID});
}

TPaymentMuniment* PayMuniment(Integer vID) {
    TAccAgent* agent = vqaClasses::AccAgent();
    // Id 0 and a closed agent both give null. DostcPayments accepts that null: the kind id becomes
    // 0, no account is preset and ApplyPayRights disables its controls.
    return agent != nullptr && vID != 0 ? vqaClasses::FindPayMuniment(*agent, vID) : nullptr;
}

bool DostcPayments(Int64 vJur, Int64 vRefID, Integer vDealer, Integer vBranch, Integer vSubAccount, Integer vCur,
                   double vEqu, TPaymentMuniment* vPayMun, Int64& vID) {
    // Cleared before the first exit, so a false result never leaves the caller with an old id.
    vID = 0;
    TvqeSession* session = vqeSession();
    if (session == nullptr) return false;
    const TJurInfo info = session->LookupJurInfo(vJur);
    if (info.ID == 0) {
        prmClasses::LogWriteln("Journal Not Found %d", {vJur});
        return false;
    }
    // The record is filled from the controls after ShowModal returns, so the form must stay alive
    // until the last of them has been read.
    auto* form = TprmForm::CreateModal<TstcPaymentsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Init(info, vPayMun, vCur, vEqu);
    if (form->ShowModal() != mrOk) return false;
    TPaymentInfo payment = TPaymentInfo::Create(vPayMun != nullptr ? vPayMun->ID() : 0);
    payment.Jur = vJur;
    // The caller's reference wins; 0 falls back to the journal's own.
    payment.RefID = vRefID != 0 ? vRefID : info.RefID;
    payment.AccBenefit = static_cast<Integer>(form->AccBenefitEdit.Data());
    payment.AccMove = static_cast<Integer>(form->AccMoveEdit.Data());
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
    payment.Note = form->NoteEdit.Text();
    // The point dialog fills the same record with this flag false, so the two blocks of
    // assignments are not interchangeable.
    payment.ProcessAgenda = true;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return false;
    vID = vqaClasses::WritePayment(*agent, payment);
    return true;
}

} // namespace stcPayments

TstcPaymentsForm::TstcPaymentsForm() {
    vqeDialogControls::Frame(*this, "stcPaymentsForm", _(std::string(stcPayments::Caption)), cStcPayWidth, 246, true);
    SetBiDiMode(bdRightToLeft);
    cStcPayGrid.Place(AccMoveEdit, this, "AccMoveEdit", "حساب الحركة", 0, 0);
    cStcPayGrid.Place(AccBenefitEdit, this, "AccBenefitEdit", "حساب المستفيد", 1, 0);
    for (TvqaAccountsEdit* edit : {&AccMoveEdit, &AccBenefitEdit})
        edit->SetLeach(lchChilds);
    cStcPayGrid.Place(RefValueEdit, this, "RefValueEdit", "القيمة المرجعية", 0, 1);
    RefValueEdit.SetReadOnly(true);
    cStcPayGrid.Place(ValueEdit, this, "ValueEdit", "القيمة", 1, 1);
    cStcPayGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 2);
    cStcPayGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 2);
    // Links the currency edit to the rate edit before Init gives either a value.
    CurEdit.SetEquEdit(&EquEdit);
    cStcPayGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 0, 3);
    cStcPayGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 1, 3);
    cStcPayGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 0, 4, 2);
    cStcPayGrid.Button(OKBtn, this, "OKBtn", "موافق", cStcPayWidth - 2 * 96 - 8, 90);
    cStcPayGrid.Button(CancelBtn, this, "CancelBtn", "إلغاء", cStcPayWidth - 96 - 8 + 6, 90);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // The handler captures the form, which is why the destructor clears it. It may fire often:
    // UpdateEqu itself drops changes that do not matter.
    EquEdit.OnChange = [this] { UpdateEqu(EquEdit.AsDouble()); };
    // Runs after the last Place and Button, so that it meets the complete layout.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    ValueEdit.SetFocus();
}

TstcPaymentsForm::~TstcPaymentsForm() {
    BeforeDestruction();
    // Cleared before the controls are taken apart, so a late change event cannot call UpdateEqu on
    // a form being destroyed.
    EquEdit.OnChange = nullptr;
    // The controls are members, so C++ destroys them before the base class destructor runs.
    // Detaching them first keeps the base from meeting children that no longer exist. A control
    // added to the class belongs in this list.
    for (TControl* control :
         std::initializer_list<TControl*>{&AccMoveEdit, &AccBenefitEdit, &RefValueEdit, &ValueEdit, &CurEdit, &EquEdit,
                                          &DateEdit, &DocEdit, &NoteEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TstcPaymentsForm::Init(const TJurInfo& vJurInfo, TPaymentMuniment* vPayMun, Integer vCur, double vEqu) {
    // While this is set, UpdateEqu ignores the change events that filling the rate edit can raise.
    FInit = true;
    FJurInfo = vJurInfo;
    FPayMun = vPayMun;
    FCur = vCur;
    // Forgets the rate applied earlier; otherwise a second Init with the same rate would skip the
    // recalculation for the new journal.
    FEqu = 0;
    TvqeSession* session = vqeSession();
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
    const Integer accMove = vPayMun != nullptr ? vPayMun->AccMove() : 0;
    const Integer accBenefit = vPayMun != nullptr ? vPayMun->AccBenefit() : 0;
    AccMoveEdit.SetData(accMove);
    AccBenefitEdit.SetData(accBenefit);
    CurEdit.SetData(vCur);
    // Set after the currency, because the currency edit is linked to this one: the caller's rate
    // is then the one that stays.
    EquEdit.SetAsDouble(vEqu);
    SetCaption(stcPayments::PayCaption(vPayMun, vJurInfo));
    // An account fixed by the kind is locked, while 0 leaves the edit open for the user to choose.
    AccMoveEdit.SetEnabled(accMove == 0);
    AccBenefitEdit.SetEnabled(accBenefit == 0);
    stcPayments::ApplyPayRights(session, vPayMun, &CurEdit, &EquEdit, &DateEdit);
    FInit = false;
    // Must follow the reset of FInit, or the call would return at once. With a rate of 0 no
    // reference value is calculated.
    UpdateEqu(vEqu);
}

void TstcPaymentsForm::UpdateEqu(double vRate) {
    // The zero test prevents a division by zero when the rate is emptied. The tolerance compares
    // with the last rate applied: after 1.5, a change of 0.00000000005 is ignored and 1.51 is
    // taken.
    if (FInit || vRate == 0 || std::fabs(vRate - FEqu) <= 1e-10) return;
    // Debit 1000, credit 250 and rate 2.5 give |750| / 2.5 = 300. The absolute value makes the
    // result the same whichever side is larger.
    RefValueEdit.SetAsCurrency(Currency::FromDouble((FJurInfo.Debit - FJurInfo.Credit).Abs().ToDouble() / vRate));
    FEqu = vRate;
}

void TstcPaymentsForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // The checks below apply to OK alone, so an incomplete form can still be cancelled.
    if (vCloseMode != mrOk) return;
    // Create receives the condition that makes the entry invalid, not the one that makes it valid.
    TprmValidateItem::Create(AccMoveEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccMoveEdit);
    TprmValidateItem::Create(AccBenefitEdit.Data() == 0, _("accounts->msgInvalidAccBenefit"), vkError, &AccBenefitEdit);
    TprmValidateItem::Create(ValueEdit.AsCurrency() <= Currency(), _("accounts->msgInvalidPay"), vkError, &ValueEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("accounts->msgInvalidDate"), vkError, &DateEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("accounts->msgInvalidCurrency"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsDouble() == 0, _("accounts->msgInvalidEqu"), vkError, &EquEdit);
}

void stcPayments::InstallPaymentDialogs() {
    TstcDialogs& dialogs = stcClasses::Dialogs();
    // The hooks capture nothing and resolve the kind when they are called, so each call uses the
    // agent open at that moment.
    dialogs.StcPayments = [](const TstcPaymentRequest& vRequest, Int64& vID) {
        return DostcPayments(vRequest.Journal, vRequest.RefID, vRequest.Dealer, vRequest.Branch, vRequest.SubAccount,
                             vRequest.Cur, vRequest.Equ, PayMuniment(vRequest.PaymentKind), vID);
    };
    dialogs.BalancePayments = [](const TstcPaymentRequest& vRequest, const TJurInfo& vChosen, Int64& vID) {
        TvqeSession* session = vqeSession();
        const TJurInfo journal =
            session != nullptr && vRequest.Journal != 0 ? session->LookupJurInfo(vRequest.Journal) : TJurInfo();
        return stcBalancePayments::DoBalancePayments(
            journal, vChosen, vRequest.RefID, vRequest.Account, vRequest.Dealer, vRequest.Branch, vRequest.SubAccount,
            vRequest.Cur, vRequest.Equ, PayMuniment(vRequest.PaymentKind), vID);
    };
    // The request's RefID is not handed on, since the point dialog uses the journal's own. A
    // failed lookup arrives there as a journal with ID 0 and is turned away.
    dialogs.PointPayments = [](const TstcPaymentRequest& vRequest, Int64& vID) {
        TvqeSession* session = vqeSession();
        const TJurInfo journal =
            session != nullptr && vRequest.Journal != 0 ? session->LookupJurInfo(vRequest.Journal) : TJurInfo();
        return stcPointPayments::DoPointPayments(journal, vRequest.Account, vRequest.Dealer, vRequest.Branch,
                                                 vRequest.SubAccount, vRequest.Cur, vRequest.Equ,
                                                 PayMuniment(vRequest.PaymentKind), vID);
    };
}
