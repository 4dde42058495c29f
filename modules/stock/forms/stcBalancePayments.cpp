/*
 * Takes one amount from the user and writes it as two payments with the accounts swapped, so that
 * two journals settle each other. DoBalancePayments opens the form, reads its fields after OK and
 * writes and links the pair in one transaction. In the form the rate drives the rest: UpdateEqu
 * restates the amounts when it changes, FEqu remembers the last rate applied and FInit holds this
 * back while Init fills the fields. AcceptValue checks the local amount when the dialog closes
 * with OK.
 */
#include "modules/stock/forms/stcBalancePayments.h"

#include "modules/stock/forms/stcPayments.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cStcBalWidth = 601;
constexpr vqaDialogPlace::TDialogGrid cStcBalGrid{292, 206};

// The size of the difference without its side: debit 200 with credit 500 and debit 500 with credit
// 200 both give 300.
Currency StcBalJurValue(const TJurInfo& vInfo) {
    return Currency::FromDouble(std::fabs(vInfo.ElmDebit - vInfo.ElmCredit));
}

} // namespace

bool stcBalancePayments::DoBalancePayments(const TJurInfo& vJurInfo, const TJurInfo& vRefJurInfo, Int64 vRefID,
                                           Integer vAcc, Integer vDealer, Integer vBranch, Integer vSubAccount,
                                           Integer vCur, double vEqu, TPaymentMuniment* vPayMun, Int64& vID) {
    vID = 0;
    if (vJurInfo.ID == 0) return false;
    TvqeSession* session = vqeSession();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (session == nullptr || agent == nullptr || session->Transaction() == nullptr) return false;
    auto* form = TprmForm::CreateModal<TstcBalancePaymentsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Init(vAcc, vJurInfo, vRefJurInfo, vPayMun, vCur, vEqu);
    if (form->ShowModal() != mrOk) return false;
    // The caller's reference goes first; with 0 the journal's own is taken.
    const Int64 refID = vRefID != 0 ? vRefID : vJurInfo.RefID;
    const std::string note2 = rtl::Format("%s [%s %d]", {_("accounts->msgPayment"), vJurInfo.MunName, vRefID});
    TPaymentInfo first = TPaymentInfo::Create(vPayMun != nullptr ? vPayMun->ID() : 0);
    first.Jur = vJurInfo.ID;
    first.RefID = refID;
    first.AccBenefit = static_cast<Integer>(form->AccountEdit.Data());
    first.AccMove = static_cast<Integer>(form->AccBrokerEdit.Data());
    first.AccDealer = vDealer;
    first.Branch = vBranch;
    first.ToBranch = 0;
    first.SubAccount = vSubAccount;
    first.Date = form->DateEdit.AsDate();
    first.DueDate = TDateTime(0);
    first.Cur = static_cast<Integer>(form->CurEdit.Data());
    first.Equ = form->EquEdit.AsDouble();
    first.Value = form->ValueEdit.AsCurrency();
    first.Doc = form->DocEdit.Text();
    first.Note = form->NoteEdit.Text();
    // The writes and the link share one transaction: a failure in the second write must not leave
    // the first payment alone.
    prmDB::TRExecute(*session->Transaction(), [&] {
        vID = vqaClasses::WritePayment(*agent, first);
        // A copy with the accounts crossed; both are read from first, so no value is lost in the
        // swap. If first has benefit 10 and move 20, second has benefit 20 and move 10. It refers
        // to vID, so the first payment has to be written before.
        TPaymentInfo second = first;
        second.Jur = vRefJurInfo.ID;
        second.RefID = vID;
        second.AccBenefit = first.AccMove;
        second.AccMove = first.AccBenefit;
        second.Note = note2;
        const Int64 other = vqaClasses::WritePayment(*agent, second);
        vqaClasses::LinkPayments(*agent, {vID, other});
    });
    return true;
}

TstcBalancePaymentsForm::TstcBalancePaymentsForm() {
    vqeDialogControls::Frame(*this, "stcBalancePaymentsForm", _(std::string(stcPayments::Caption)), cStcBalWidth, 246,
                             true);
    SetBiDiMode(bdRightToLeft);
    cStcBalGrid.Place(AccBrokerEdit, this, "AccBrokerEdit", "حساب الوسيط", 0, 0);
    cStcBalGrid.Place(AccountEdit, this, "AccountEdit", "الحساب", 1, 0);
    for (TvqaAccountsEdit* edit : {&AccBrokerEdit, &AccountEdit}) {
        edit->SetLeach(lchChilds);
        edit->SetReadOnly(true);
    }
    cStcBalGrid.Place(RefValueEdit, this, "RefValueEdit", "القيمة المرجعية", 0, 1);
    cStcBalGrid.Place(BalanceEdit, this, "BalanceEdit", "الرصيد", 1, 1);
    RefValueEdit.SetReadOnly(true);
    BalanceEdit.SetReadOnly(true);
    cStcBalGrid.Place(ValueEdit, this, "ValueEdit", "القيمة", 0, 2);
    cStcBalGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 3);
    cStcBalGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 3);
    CurEdit.SetEquEdit(&EquEdit);
    cStcBalGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 1, 2);
    cStcBalGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 0, 4);
    cStcBalGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 1, 4);
    cStcBalGrid.Button(OKBtn, this, "OKBtn", "موافق", cStcBalWidth - 2 * 96 - 8, 90);
    cStcBalGrid.Button(CancelBtn, this, "CancelBtn", "إلغاء", cStcBalWidth - 96 - 8 + 6, 90);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    EquEdit.OnChange = [this] { UpdateEqu(EquEdit.AsDouble()); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    ValueEdit.SetFocus();
}

TstcBalancePaymentsForm::~TstcBalancePaymentsForm() {
    BeforeDestruction();
    // The handler captures this, and the controls are members destroyed before the base class;
    // both ties are cut first.
    EquEdit.OnChange = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&AccBrokerEdit, &AccountEdit, &RefValueEdit, &BalanceEdit, &ValueEdit,
                                          &CurEdit, &EquEdit, &DateEdit, &DocEdit, &NoteEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TstcBalancePaymentsForm::Init(Integer vAcc, const TJurInfo& vJurInfo, const TJurInfo& vRefJurInfo,
                                   TPaymentMuniment* vPayMun, Integer vCur, double vEqu) {
    FInit = true;
    FJurInfo = vJurInfo;
    FRefJurInfo = vRefJurInfo;
    FPayMun = vPayMun;
    FCur = vCur;
    // 0 means that no rate is applied yet, so the final UpdateEqu fills the amounts even when a
    // rate equal to the last one comes in.
    FEqu = 0;
    TvqeSession* session = vqeSession();
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
    AccBrokerEdit.SetData(vPayMun != nullptr ? vPayMun->AccMove() : 0);
    AccountEdit.SetData(vAcc);
    CurEdit.SetData(vCur);
    EquEdit.SetAsDouble(vEqu);
    SetCaption(stcPayments::PayCaption(vPayMun, vJurInfo));
    stcPayments::ApplyPayRights(session, vPayMun, &CurEdit, &EquEdit, &DateEdit);
    // UpdateEqu returns at once while FInit is set, so the flag falls before the one call that
    // counts.
    FInit = false;
    UpdateEqu(vEqu);
}

Currency TstcBalancePaymentsForm::JurValue() const {
    return StcBalJurValue(FJurInfo);
}

Currency TstcBalancePaymentsForm::RefJurValue() const {
    return StcBalJurValue(FRefJurInfo);
}

double TstcBalancePaymentsForm::LocalValue() const {
    return ValueEdit.AsCurrency().ToDouble() * EquEdit.AsDouble();
}

// With 300 owed by one journal and 200 by the other, 50 at rate 4 is 200 and passes, while 60 is
// 240 and is refused. The smaller debt is the limit because the same value is written to both
// journals.
bool TstcBalancePaymentsForm::AcceptValue() const {
    const Currency local = Currency::FromDouble(LocalValue());
    return local > Currency() && local <= std::min(JurValue(), RefJurValue());
}

// The amounts owed are kept local and divided by the rate, while the typed value goes from the old
// rate to the new so that its local amount stays about the same. With 300 owed, a change from rate
// 1 to 2 shows 150 and turns a typed 100 into 50. The first rate converts as if the old one were
// 1. A rate of 0 is left out, as it would divide by zero.
void TstcBalancePaymentsForm::UpdateEqu(double vRate) {
    if (FInit || vRate == 0 || std::fabs(vRate - FEqu) <= 1e-10) return;
    const double old = FEqu == 0 ? 1 : FEqu;
    RefValueEdit.SetAsCurrency(Currency::FromDouble(JurValue().ToDouble() / vRate));
    BalanceEdit.SetAsCurrency(Currency::FromDouble(RefJurValue().ToDouble() / vRate));
    ValueEdit.SetAsCurrency(Currency::FromDouble(ValueEdit.AsCurrency().ToDouble() * old / vRate));
    FEqu = vRate;
}

void TstcBalancePaymentsForm::DoInitCloseValidators(Integer vCloseMode) {
    TstcForm::DoInitCloseValidators(vCloseMode);
    // Only OK is checked here, so these items do not hold up Cancel. The first argument of an item
    // is the condition that makes it fail.
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(AccountEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccountEdit);
    TprmValidateItem::Create(AccBrokerEdit.Data() == 0, _("accounts->msgInvalidAccBroker"), vkError, &AccBrokerEdit);
    TprmValidateItem::Create(!AcceptValue(), _("accounts->msgInvalidPay"), vkError, &ValueEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("accounts->msgInvalidDate"), vkError, &DateEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("accounts->msgInvalidCurrency"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsDouble() == 0, _("accounts->msgInvalidEqu"), vkError, &EquEdit);
}
