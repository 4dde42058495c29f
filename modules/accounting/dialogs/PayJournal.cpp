#include "modules/accounting/dialogs/PayJournal.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkKeys.h"

#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cPjRow = vqaDialogPlace::RowHeight;
constexpr Integer cPjColumn = 292;
// The dialog's two columns and its buttons' row.
constexpr vqaDialogPlace::TDialogGrid cPjGrid{cPjColumn, 326};

Currency pjRound(double vValue) {
    return Currency::FromDouble(vValue);
}

TAccAgent* pjAgent() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

} // namespace

TPayJournalForm::TPayJournalForm() {
    vqeDialogControls::Frame(*this, "PayJournalForm", _(std::string(PayJournal::Caption)), 601, 366, true);
    SetBiDiMode(bdRightToLeft);
    cPjGrid.Place(AccEdit, this, "AccEdit", "الحساب", 0, 0);
    cPjGrid.Place(AccCashEdit, this, "AccCashEdit", "حساب النقدية", 1, 0);
    for (TvqaAccountsEdit* edit : {&AccEdit, &AccCashEdit}) {
        edit->SetReadOnly(true);
        edit->SetLeach(lchChilds);
    }
    cPjGrid.Place(SubAccountsEdit, this, "SubAccountsEdit", "الثانوي", 0, 1);
    SubAccountsEdit.SetReadOnly(true);
    cPjGrid.Place(DebitEdit, this, "DebitEdit", "مدين", 0, 2);
    cPjGrid.Place(CreditEdit, this, "CreditEdit", "دائن", 1, 2);
    cPjGrid.Place(BalanceEdit, this, "BalanceEdit", "الرصيد", 0, 3);
    cPjGrid.Place(LocalValueEdit, this, "LocalValueEdit", "", 1, 3);
    cPjGrid.Place(RequireValueEdit, this, "RequireValueEdit", "المطلوب", 0, 4);
    cPjGrid.Place(RemainValueEdit, this, "RemainValueEdit", "الباقي", 1, 4);
    for (TprmEdit* edit : {&DebitEdit, &CreditEdit, &BalanceEdit, &LocalValueEdit, &RequireValueEdit, &RemainValueEdit})
        edit->SetReadOnly(true);
    cPjGrid.Place(PayValueEdit, this, "PayValueEdit", "القيمة", 0, 5);
    cPjGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 6);
    cPjGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 6);
    CurEdit.SetEquEdit(&EquEdit);
    cPjGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 0, 7);
    cPjGrid.Place(DueDateEdit, this, "DueDateEdit", "تاريخ الاستحقاق", 1, 7);
    cPjGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 0, 8);
    cPjGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 1, 8);
    CexLabel.SetName("CexLabel");
    CexLabel.SetParent(this);
    CexLabel.SetCaption(_("تصريف"));
    CexLabel.SetBounds(8 + cPjColumn + 8, 8 + 5 * cPjRow + 4, 80, 20);
    cPjGrid.Place(CexValueEdit, this, "CexValueEdit", "القيمة", 1, 5);
    cPjGrid.Place(CexCurEdit, this, "CexCurEdit", "العملة", 0, 9);
    cPjGrid.Place(CexEquEdit, this, "CexEquEdit", "التحويل", 1, 9);
    CexCurEdit.SetEquEdit(&CexEquEdit);
    CexEquEdit.SetReadOnly(true);
    cPjGrid.PayButtons(PayFullBtn, OKBtn, CancelBtn, this, PayJournal::PayFullCaption, 601);
    PayFullBtn.OnClick = [this] { PayEntier(); };

    const auto rateChanged = [this] { UpdateEqu(EquEdit.AsDouble()); };
    EquEdit.OnChange = rateChanged;
    DocEdit.OnChange = rateChanged;
    NoteEdit.OnChange = rateChanged;
    CexEquEdit.OnChange = rateChanged;
    PayValueEdit.OnChange = [this] { PayValueEditChange(); };
    CexValueEdit.OnChange = [this] { CexValueEditChange(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    PayValueEdit.SetFocus();
}

TPayJournalForm::~TPayJournalForm() {
    BeforeDestruction();
    for (TprmEdit* edit : {&EquEdit, &DocEdit, &NoteEdit, &CexEquEdit, &PayValueEdit, &CexValueEdit})
        edit->OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &AccEdit,        &AccCashEdit,      &SubAccountsEdit, &DebitEdit,    &CreditEdit, &BalanceEdit,
             &LocalValueEdit, &RequireValueEdit, &RemainValueEdit, &PayValueEdit, &CurEdit,    &EquEdit,
             &DateEdit,       &DueDateEdit,      &DocEdit,         &NoteEdit,     &CexLabel,   &CexValueEdit,
             &CexCurEdit,     &CexEquEdit,       &PayFullBtn,      &OKBtn,        &CancelBtn})
        control->SetParent(nullptr);
}

bool TPayJournalForm::HasExchange() const {
    return FPayMun != nullptr && FPayMun->CurExchangeMun() != 0;
}

double TPayJournalForm::LocalValue() const {
    return PayValueEdit.AsCurrency().ToDouble() * EquEdit.AsDouble();
}

void TPayJournalForm::Init(const TJurInfo& vJurInfo, TPaymentMuniment* vPayMun, Integer vCur, double vEqu, Integer vAcc,
                           Integer vSubAccount, Integer vAccCash) {
    FInit = true;
    FJurInfo = vJurInfo;
    FPayMun = vPayMun;
    FCur = vCur;
    FEqu = 0;
    TvqeSession* session = vqeSession();
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
    AccEdit.SetData(vAcc);
    AccCashEdit.SetData(vAccCash);
    SubAccountsEdit.SetData(vSubAccount);
    CurEdit.SetData(vCur);
    EquEdit.SetAsDouble(vEqu);
    // Shown as it is (a caption is not translated): no untranslated-text mark.
    SetCaption(rtl::Format("%s - %s [%d]",
                           {vPayMun != nullptr ? vPayMun->Name() : std::string(), vJurInfo.MunName, vJurInfo.RefID}));
    if (session != nullptr && vPayMun != nullptr) {
        const std::string seed = session->FindSeedName(vPayMun->ID());
        if (!seed.empty()) {
            CurEdit.SetEnabled(session->IsAllow(seed, "PayCur"));
            EquEdit.SetEnabled(session->IsAllow(seed, "PayEqu"));
            DateEdit.SetEnabled(session->IsAllow(seed, "PayDate"));
            DueDateEdit.SetEnabled(session->IsAllow(seed, "PayDueDate"));
        }
    }
    const bool exchange = HasExchange();
    for (TControl* control : std::initializer_list<TControl*>{&CexLabel, &CexValueEdit, &CexCurEdit, &CexEquEdit})
        control->SetVisible(exchange);
    FInit = false;
    UpdateEqu(vEqu);
}

void TPayJournalForm::UpdateRemain() {
    const Currency required = RequireValueEdit.AsCurrency();
    const Currency paid = PayValueEdit.AsCurrency();
    const bool repeal = FPayMun != nullptr && FPayMun->IsRepeal();
    RemainValueEdit.SetAsCurrency(repeal ? required + paid : required - paid);
}

void TPayJournalForm::UpdateEqu(double vRate) {
    if (!FInit && vRate != 0 && std::fabs(vRate - FEqu) > 1e-10) {
        const Currency debit = pjRound(FJurInfo.ElmDebit / vRate);
        const Currency credit = pjRound(FJurInfo.ElmCredit / vRate);
        DebitEdit.SetAsCurrency(debit);
        CreditEdit.SetAsCurrency(credit);
        BalanceEdit.SetAsCurrency(debit - credit);
        RequireValueEdit.SetAsCurrency((debit - credit).Abs());
        UpdateRemain();
        FEqu = vRate;
    }
    UpdateCex();
}

void TPayJournalForm::UpdateCex() {
    const double local = LocalValue();
    if (!FLock) {
        FLock = true;
        const double cexRate = CexEquEdit.AsDouble();
        if (cexRate != 0) CexValueEdit.SetAsCurrency(pjRound(local / cexRate));
        FLock = false;
    }
    const TAccAgent* agent = pjAgent();
    LocalValueEdit.SetText(rtl::Format("%.4f [%s]", {local, agent != nullptr ? agent->BaseCur().Name : std::string()}));
}

void TPayJournalForm::PayValueEditChange() {
    UpdateRemain();
    UpdateCex();
}

void TPayJournalForm::CexValueEditChange() {
    if (FLock) return;
    FLock = true;
    const double rate = EquEdit.AsDouble();
    if (rate != 0)
        PayValueEdit.SetAsCurrency(pjRound(CexValueEdit.AsCurrency().ToDouble() * CexEquEdit.AsDouble() / rate));
    FLock = false;
}

void TPayJournalForm::PayEntier() {
    PayValueEdit.SetAsCurrency(RequireValueEdit.AsCurrency());
    if (HasExchange())
        PayValueEdit.SetFocus();
    else
        SetModalResult(mrOk);
}

bool TPayJournalForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (Key == tkKeys::VkReturn && Shift.Contains(ssCtrl)) {
        PayEntier();
        return true;
    }
    return TvqrForm::PreviewKeyDown(Key, Shift);
}

void TPayJournalForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(AccEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccEdit);
    TprmValidateItem::Create(AccCashEdit.Data() == 0, _("accounts->msgInvalidAccount"), vkError, &AccCashEdit);
    TprmValidateItem::Create(PayValueEdit.AsCurrency() <= Currency(), _("accounts->msgInvalidPay"), vkError,
                             &PayValueEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("accounts->msgInvalidDate"), vkError, &DateEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("accounts->msgInvalidCurrency"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsDouble() == 0, _("accounts->msgInvalidEqu"), vkError, &EquEdit);
    TprmValidateItem::Create(HasExchange() && CexCurEdit.Data() == CurEdit.Data(), _("accounts->msgInvalidCurrency"),
                             vkError, &CexCurEdit);
}
