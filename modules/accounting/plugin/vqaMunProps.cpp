/*
 * Builds the accounting pages of the document kinds' properties dialog and carries values between
 * their controls and the kind object. Each constructor lays its controls out in rows and then
 * mirrors the page, ReadData fills the controls from GetMuniment(), and WriteData copies them back
 * unless there is no kind or the page is locked. Each destructor detaches the controls the
 * constructor placed. Register ties the pages to kind guids, and one kind can get several pages,
 * each writing its own properties. A new property therefore needs a control, a row, a Detach entry
 * and a line in both ReadData and WriteData.
 */
#include "modules/accounting/plugin/vqaMunProps.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesDevices.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlCurrency.h"

#include <initializer_list>

using prmLangs::_;

namespace {

// The pages' columns: two fit the properties dialog's page.
constexpr Integer cMpColumn = 258;

// The page's frame: named, captioned, right to left, sized for its rows. A page
// is as wide as two columns whatever it holds: the dialog shows every page that
// wide, and the mirror must put a one-column page's controls on the reading side.
void mpPage(TCustomMunForm& vPage, const char* vName, const char* vCaption, Integer vRows) {
    vPage.SetName(vName);
    vPage.SetCaption(_(vCaption));
    // mpMirror later passes this mode on to the mirroring, so it has to be set before the
    // constructor's last step.
    vPage.SetBiDiMode(bdRightToLeft);
    // A column takes 258 for its control and 8 for the gap, so two take 532, plus FirstLeft on
    // either side. The height follows vRows, which must be the highest row index used plus one:
    // rows 0 to 7 need 8.
    vPage.SetClientSize(vqaPlace::FirstLeft * 2 + 2 * (cMpColumn + 8),
                        vqaPlace::FirstTop * 2 + vRows * vqaPlace::RowHeight);
}

// A heading over the rows below it, as wide as the column: sized to its text it
// would keep its left edge and leave the reading side of a right-to-left page.
void mpHeading(TLabel& vLabel, TWinControl* vParent, const char* vName, const char* vCaption, Integer vRow) {
    vLabel.SetName(vName);
    vLabel.SetParent(vParent);
    // Switched off before the caption is set, so the text cannot resize the label.
    vLabel.SetAutoSize(false);
    vLabel.SetCaption(_(vCaption));
    // The heading starts 4 below the row's top and is 20 high, so it ends at 24, level with the
    // lower edge of a control that mpPlace puts in the same row.
    vLabel.SetBounds(vqaPlace::FirstLeft, vqaPlace::FirstTop + vqaPlace::RowHeight * vRow + 4, cMpColumn, 20);
}

// The page read for the reading direction of the client's language.
void mpMirror(TCustomMunForm& vPage) {
    // Called last in every page constructor: it works on the bounds already set, and a control
    // placed after it would keep its unmirrored position.
    vqeScreensLayout::MirrorForReading(vPage, vPage.BiDiMode());
}

// Puts one control with its label into a cell of the page, column 0 or 1 and rows counted from 0.
// It sets the final bounds itself, so a page needs only the cell and the names.
template <class TControl>
void mpPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
             Integer vRow) {
    // Called with offset 0 whatever the column is; the column is applied by the bounds set next.
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, _(vLabel).c_str(), 0, vRow, cMpColumn);
    // Must follow the call above, as it settles the control's place. Column 1 starts 266 to the
    // right of column 0, the 258 of the column and the gap of 8.
    vControl.SetBounds(vqaPlace::FirstLeft + vColumn * (cMpColumn + 8), vqaPlace::FirstTop + vqaPlace::RowHeight * vRow,
                       cMpColumn, 24);
}

// An account edit of posting accounts (lchChilds) or of books (lchParents).
template <class TEdit>
void mpAccount(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn, Integer vRow,
               TLeachData vLeach = lchChilds) {
    // The cell is settled first and the choice of accounts after it; a caller that names no leach
    // gets the posting accounts.
    mpPlace(vEdit, vParent, vName, vLabel, vColumn, vRow);
    vEdit.SetLeach(vLeach);
}

// The id an edit holds, narrowed to Integer for the kind's setters. WriteData methods use it for
// each data edit, while ReadData hands the kind's value to SetData directly.
Integer mpID(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.Data());
}

} // namespace

namespace vqaMunProps {

// Rates are doubles in the kind but are shown through the edit's currency value. SetRate and
// ReadRate are a pair, and a rate field must use both.
void SetRate(TprmEdit& vEdit, double vRate) {
    vEdit.SetAsCurrency(Currency::FromDouble(vRate));
}

// Gives back what the edit holds as Currency, so a rate that went through the page has Currency's
// precision and not that of the double it came from.
double ReadRate(const TprmEdit& vEdit) {
    return vEdit.AsCurrency().ToDouble();
}

} // namespace vqaMunProps

// ============================================================================
// Payment kinds
// ============================================================================

TPaymentsMunPropsForm::TPaymentsMunPropsForm() {
    // Eight rows in both columns: accounts and branches on one side, income, rates and switches on
    // the other. This is the one page here that uses column 1.
    mpPage(*this, "_PaymentsMunPropsForm", "حسابات", 8);
    mpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 0);
    mpAccount(AccMoveEdit, this, "AccMoveEdit", "حـ.. الحركة", 0, 1);
    mpAccount(AccBenefitEdit, this, "AccBenefitEdit", "حـ.. المستفيد", 0, 2);
    // The dealer is placed without mpAccount, so no leach is set on it, unlike the account edits
    // around it.
    mpPlace(AccDealerEdit, this, "AccDealerEdit", "المندوب", 0, 3);
    mpAccount(AccBrokerEdit, this, "AccBrokerEdit", "حـ.. الوسيط", 0, 4);
    mpPlace(CurExchangeMunEdit, this, "CurExchangeMunEdit", "مستند الصرف", 0, 5);
    // The guid is the one Register gives the currency-exchange page, so the edit is tied to kinds
    // of that sort.
    CurExchangeMunEdit.MunGuids = "CurExchanges";
    mpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 6);
    mpPlace(ToBranchEdit, this, "ToBranchEdit", "الى الفرع", 0, 7);
    // The second column starts again at row 0; the page's height counts rows, not controls, and
    // stays at 8.
    mpAccount(AccIncomeEdit, this, "AccIncomeEdit", "حـ.. الايراد", 1, 0);
    mpPlace(CutRateEdit, this, "CutRateEdit", "نسبه الاقتطاع", 1, 1);
    mpAccount(AccCommissionEdit, this, "AccCommissionEdit", "حـ.. العموله", 1, 2);
    mpPlace(CommissionRateEdit, this, "CommissionRateEdit", "نسبه العموله", 1, 3);
    mpPlace(NewAfterOpenChk, this, "NewAfterOpenChk", "جديد عند الفتح", 1, 4);
    mpPlace(NewAfterPostChk, this, "NewAfterPostChk", "جديد بعد التخزين", 1, 5);
    mpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 1, 6);
    mpPlace(UseSubAccountChk, this, "UseSubAccountChk", "فرض ادخال الثانوي", 1, 7);
    mpMirror(*this);
}

// The controls are members of the page and also children of it. This body runs before the members
// are destroyed and before the base class is, so they are detached while both sides still exist.
// The list has to name every control the constructor placed.
TPaymentsMunPropsForm::~TPaymentsMunPropsForm() {
    vqaPlace::Detach({&CurrenciesEdit, &AccMoveEdit, &AccBenefitEdit, &AccDealerEdit, &AccBrokerEdit,
                      &CurExchangeMunEdit, &BranchEdit, &ToBranchEdit, &AccIncomeEdit, &CutRateEdit, &AccCommissionEdit,
                      &CommissionRateEdit, &NewAfterOpenChk, &NewAfterPostChk, &UseBranchChk, &UseSubAccountChk});
}

// The base reads first, then the kind's values go into the controls. With no kind the controls are
// left as they are. A locked page is filled as well, since only writing looks at Locked().
void TPaymentsMunPropsForm::ReadData() {
    TMunForm<TPaymentMuniment>::ReadData();
    const TPaymentMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    CurrenciesEdit.SetData(kind->DefCur());
    AccMoveEdit.SetData(kind->AccMove());
    AccBenefitEdit.SetData(kind->AccBenefit());
    AccDealerEdit.SetData(kind->AccDealer());
    AccBrokerEdit.SetData(kind->AccBroker());
    CurExchangeMunEdit.SetData(kind->CurExchangeMun());
    BranchEdit.SetData(kind->Branch());
    ToBranchEdit.SetData(kind->ToBranch());
    AccIncomeEdit.SetData(kind->AccIncome());
    // The rates go through SetRate and not SetData, because these edits hold an amount and not an
    // id.
    vqaMunProps::SetRate(CutRateEdit, kind->CutRate());
    AccCommissionEdit.SetData(kind->AccCommission());
    vqaMunProps::SetRate(CommissionRateEdit, kind->CommissionRate());
    NewAfterOpenChk.SetChecked(kind->NewAfterOpen());
    NewAfterPostChk.SetChecked(kind->NewAfterPost());
    UseBranchChk.SetChecked(kind->UseBranch());
    UseSubAccountChk.SetChecked(kind->UseSubAccount());
}

// The mirror of ReadData: the base writes first, then each control's value goes to the setter of
// the property it was read from.
void TPaymentsMunPropsForm::WriteData() {
    TMunForm<TPaymentMuniment>::WriteData();
    TPaymentMuniment* kind = GetMuniment();
    // Nothing of this page reaches a locked kind. The test comes after the base call, so whatever
    // the base writes is not covered by it.
    if (kind == nullptr || Locked()) return;
    kind->SetDefCur(mpID(CurrenciesEdit));
    kind->SetAccMove(mpID(AccMoveEdit));
    kind->SetAccBenefit(mpID(AccBenefitEdit));
    kind->SetAccDealer(mpID(AccDealerEdit));
    kind->SetAccBroker(mpID(AccBrokerEdit));
    kind->SetCurExchangeMun(mpID(CurExchangeMunEdit));
    kind->SetBranch(mpID(BranchEdit));
    kind->SetToBranch(mpID(ToBranchEdit));
    kind->SetAccIncome(mpID(AccIncomeEdit));
    // The counterpart of SetRate; mpID would not do here, as a rate may have a fraction.
    kind->SetCutRate(vqaMunProps::ReadRate(CutRateEdit));
    kind->SetAccCommission(mpID(AccCommissionEdit));
    kind->SetCommissionRate(vqaMunProps::ReadRate(CommissionRateEdit));
    kind->SetNewAfterOpen(NewAfterOpenChk.Checked());
    kind->SetNewAfterPost(NewAfterPostChk.Checked());
    kind->SetUseBranch(UseBranchChk.Checked());
    kind->SetUseSubAccount(UseSubAccountChk.Checked());
}

// ============================================================================
// Voucher kinds
// ============================================================================

TVouchersMunPropsForm::TVouchersMunPropsForm() {
    // The general voucher page. Register also gives it to the cash, branch and installment kinds,
    // so a change here shows on those kinds too, beside their own pages.
    mpPage(*this, "_VouchersMunPropsForm", "السند", 8);
    mpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 0);
    mpPlace(VouHoldStateBox, this, "VouHoldStateBox", "الحالة", 0, 1);
    // The states must be in the box before ReadData selects one of them by its tag.
    VouHoldStateBox.RebuildItems();
    mpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 2);
    mpPlace(DscGroupsEdit, this, "DscGroupsEdit", "الواصفات", 0, 3);
    // Ties the edit to the descriptor groups of voucher lines; the operation vouchers' page uses
    // the same guid.
    DscGroupsEdit.DcgGuid = "VouItems";
    mpPlace(NewAfterOpenChk, this, "NewAfterOpenChk", "جديد عند الفتح", 0, 4);
    mpPlace(NewAfterPostChk, this, "NewAfterPostChk", "جديد بعد التخزين", 0, 5);
    mpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 0, 6);
    mpPlace(UseDealerChk, this, "UseDealerChk", "فرض ادخال المندوب", 0, 7);
    mpMirror(*this);
}

// Eight controls placed, eight detached; the hold-state box counts as one although its entries
// were built separately.
TVouchersMunPropsForm::~TVouchersMunPropsForm() {
    vqaPlace::Detach({&CurrenciesEdit, &VouHoldStateBox, &BranchEdit, &DscGroupsEdit, &NewAfterOpenChk,
                      &NewAfterPostChk, &UseBranchChk, &UseDealerChk});
}

void TVouchersMunPropsForm::ReadData() {
    TMunForm<TVoucherMuniment>::ReadData();
    const TVoucherMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    CurrenciesEdit.SetData(kind->DefCur());
    // The state is selected by its tag and not by its position, so reordering the entries does not
    // change what a stored value means.
    VouHoldStateBox.SetSelectedTag(kind->HoldState());
    BranchEdit.SetData(kind->Branch());
    DscGroupsEdit.SetData(kind->DscGroup());
    NewAfterOpenChk.SetChecked(kind->NewAfterOpen());
    NewAfterPostChk.SetChecked(kind->NewAfterPost());
    UseBranchChk.SetChecked(kind->UseBranch());
    UseDealerChk.SetChecked(kind->UseDealer());
}

void TVouchersMunPropsForm::WriteData() {
    TMunForm<TVoucherMuniment>::WriteData();
    TVoucherMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetDefCur(mpID(CurrenciesEdit));
    // Writes the tag back, the same value that ReadData selects by.
    kind->SetHoldState(VouHoldStateBox.SelectedTag());
    kind->SetBranch(mpID(BranchEdit));
    kind->SetDscGroup(mpID(DscGroupsEdit));
    kind->SetNewAfterOpen(NewAfterOpenChk.Checked());
    kind->SetNewAfterPost(NewAfterPostChk.Checked());
    kind->SetUseBranch(UseBranchChk.Checked());
    kind->SetUseDealer(UseDealerChk.Checked());
}

// Holds only what cash vouchers add to the general page: the balancing account, the mail account
// and the two message templates. Currency, branch and switches stay on the general page, which the
// same kinds also get.
TCashVouchersMunPropsForm::TCashVouchersMunPropsForm() {
    mpPage(*this, "_CashVouchersMunPropsForm", "سند نقدي", 4);
    mpAccount(AccBalanceEdit, this, "AccBalanceEdit", "حـ.. الموازنة", 0, 0);
    mpPlace(EmailAccountsEdit, this, "EmailAccountsEdit", "حساب البريد", 0, 1);
    mpPlace(EmailTemplatesEdit, this, "EmailTemplatesEdit", "نموذج الايميل", 0, 2);
    mpPlace(SMSTemplatesEdit, this, "SMSTemplatesEdit", "نموذج الرسائل", 0, 3);
    mpMirror(*this);
}

TCashVouchersMunPropsForm::~TCashVouchersMunPropsForm() {
    vqaPlace::Detach({&AccBalanceEdit, &EmailAccountsEdit, &EmailTemplatesEdit, &SMSTemplatesEdit});
}

// Reads the same kind object as the general page does, but through TCashVoucherMuniment, the type
// that has these extra properties.
void TCashVouchersMunPropsForm::ReadData() {
    TMunForm<TCashVoucherMuniment>::ReadData();
    const TCashVoucherMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    AccBalanceEdit.SetData(kind->AccBalance());
    EmailAccountsEdit.SetData(kind->EmailAccount());
    EmailTemplatesEdit.SetData(kind->EmailTemplate());
    SMSTemplatesEdit.SetData(kind->SMSTemplate());
}

// Writes only the four extra properties, so it does not overwrite what the general page stores for
// the same kind.
void TCashVouchersMunPropsForm::WriteData() {
    TMunForm<TCashVoucherMuniment>::WriteData();
    TCashVoucherMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetAccBalance(mpID(AccBalanceEdit));
    kind->SetEmailAccount(mpID(EmailAccountsEdit));
    kind->SetEmailTemplate(mpID(EmailTemplatesEdit));
    kind->SetSMSTemplate(mpID(SMSTemplatesEdit));
}

// A single row, yet mpPage makes it as wide as the others, so the mirror has the full width to
// work with.
TCurDiffVouchersMunPropsForm::TCurDiffVouchersMunPropsForm() {
    mpPage(*this, "_CurDiffVouchersMunPropsForm", "تسويه", 1);
    mpAccount(AccBalanceEdit, this, "AccBalanceEdit", "حـ.. الموازنة", 0, 0);
    mpMirror(*this);
}

TCurDiffVouchersMunPropsForm::~TCurDiffVouchersMunPropsForm() {
    vqaPlace::Detach({&AccBalanceEdit});
}

void TCurDiffVouchersMunPropsForm::ReadData() {
    TMunForm<TCurDiffVoucherMuniment>::ReadData();
    // The kind exists only inside the condition; when it is null the edit keeps what it had.
    if (const TCurDiffVoucherMuniment* kind = GetMuniment()) AccBalanceEdit.SetData(kind->AccBalance());
}

void TCurDiffVouchersMunPropsForm::WriteData() {
    TMunForm<TCurDiffVoucherMuniment>::WriteData();
    TCurDiffVoucherMuniment* kind = GetMuniment();
    // Both conditions are needed: the first keeps the setter from a null kind, the second leaves a
    // locked kind's account unchanged.
    if (kind == nullptr || Locked()) return;
    kind->SetAccBalance(mpID(AccBalanceEdit));
}

// The broker account is all that branch vouchers add; their other settings come from the general
// voucher page, registered for the same guid.
TBranchVouchersMunPropsForm::TBranchVouchersMunPropsForm() {
    mpPage(*this, "_BranchVouchersMunPropsForm", "حسابات", 1);
    mpAccount(AccBrokerEdit, this, "AccBrokerEdit", "حـ.. وسيط", 0, 0);
    mpMirror(*this);
}

TBranchVouchersMunPropsForm::~TBranchVouchersMunPropsForm() {
    vqaPlace::Detach({&AccBrokerEdit});
}

void TBranchVouchersMunPropsForm::ReadData() {
    TMunForm<TBranchVoucherMuniment>::ReadData();
    // The kind's broker is only shown here; a change the user makes stays in the edit until
    // WriteData.
    if (const TBranchVoucherMuniment* kind = GetMuniment()) AccBrokerEdit.SetData(kind->AccBroker());
}

void TBranchVouchersMunPropsForm::WriteData() {
    TMunForm<TBranchVoucherMuniment>::WriteData();
    TBranchVoucherMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetAccBroker(mpID(AccBrokerEdit));
}

// ============================================================================
// Installment kinds
// ============================================================================

template <class TKind> TInstAccountsMunPropsForm<TKind>::TInstAccountsMunPropsForm(const char* vName) {
    // The name comes from the caller, so the pages made from this template can carry different
    // names over the same layout.
    mpPage(*this, vName, "حسابات", 4);
    mpAccount(AccBrokerEdit, this, "AccBrokerEdit", "حـ.. وسيط", 0, 0);
    mpAccount(AccCashEdit, this, "AccCashEdit", "حـ.. النقدية", 0, 1);
    mpPlace(PayMunimentEdit, this, "PayMunimentEdit", "مستند الدفع", 0, 2);
    // Debit for the payment document and credit for the receipt below. The two edits are otherwise
    // set up alike, so this is what keeps their choices apart.
    PayMunimentEdit.SetPayLeach(plDebit);
    mpPlace(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", "مستند القبض", 0, 3);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    mpMirror(*this);
}

template <class TKind> TInstAccountsMunPropsForm<TKind>::~TInstAccountsMunPropsForm() {
    vqaPlace::Detach({&AccBrokerEdit, &AccCashEdit, &PayMunimentEdit, &ReceiptMunimentEdit});
}

// Written once for both installment types. A kind type used with this template must offer the four
// getters read here and the matching setters used in WriteData.
template <class TKind> void TInstAccountsMunPropsForm<TKind>::ReadData() {
    TMunForm<TKind>::ReadData();
    // The base depends on TKind, so the inherited name is found only through this->; the plain
    // GetMuniment() of the other pages would not compile here.
    const TKind* kind = this->GetMuniment();
    if (kind == nullptr) return;
    AccBrokerEdit.SetData(kind->AccBroker());
    AccCashEdit.SetData(kind->AccCash());
    PayMunimentEdit.SetData(kind->PayMuniment());
    ReceiptMunimentEdit.SetData(kind->ReceiptMuniment());
}

// Locked() needs this-> for the same reason as GetMuniment(); otherwise it follows the steps of
// the other pages.
template <class TKind> void TInstAccountsMunPropsForm<TKind>::WriteData() {
    TMunForm<TKind>::WriteData();
    TKind* kind = this->GetMuniment();
    if (kind == nullptr || this->Locked()) return;
    kind->SetAccBroker(mpID(AccBrokerEdit));
    kind->SetAccCash(mpID(AccCashEdit));
    kind->SetPayMuniment(mpID(PayMunimentEdit));
    kind->SetReceiptMuniment(mpID(ReceiptMunimentEdit));
}

// The template's bodies are in this source file, so these two lines create the code that other
// sources link to. A third kind type needs its own line here, or its page will not link.
template class TInstAccountsMunPropsForm<TInstallmentMuniment>;
template class TInstAccountsMunPropsForm<TInstPayMuniment>;

// ============================================================================
// Settlement kinds
// ============================================================================

TAccPaysMunPropsForm::TAccPaysMunPropsForm() {
    // Nine rows in one column, the tallest page here; a further row needs the count raised or it
    // falls below the client area.
    mpPage(*this, "_AccPaysMunPropsForm", "تسديد الذمم", 9);
    mpAccount(AccBalanceEdit, this, "AccBalanceEdit", "حـ.. الموازنة", 0, 0);
    // The book is chosen among parent accounts, so the default of posting accounts is overridden
    // here.
    mpAccount(AccParentEdit, this, "AccParentEdit", "الدفتر", 0, 1, lchParents);
    mpPlace(BalanceFilterBox, this, "BalanceFilterBox", "اظهار", 0, 2);
    // The entries are numbered 0 for all, 1 for debit balances only and 2 for credit balances
    // only. These numbers go into the kind, so they must keep their meaning even if the captions
    // or their order change.
    BalanceFilterBox.Items()->Add(_("الكل"), "", 0);
    BalanceFilterBox.Items()->Add(_("فقط المدينة"), "", 1);
    BalanceFilterBox.Items()->Add(_("فقط الدائنة"), "", 2);
    // Starts on "all", so the box has a choice even when ReadData finds no kind to read.
    BalanceFilterBox.SetItemIndex(0);
    mpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 3);
    mpAccount(BranchEdit, this, "BranchEdit", "الفرع", 0, 4);
    mpPlace(NewAfterOpenChk, this, "NewAfterOpenChk", "جديد عند الفتح", 0, 5);
    mpPlace(IgnoreBalancedChk, this, "IgnoreBalancedChk", "تجاهل الحسابات المرصدة", 0, 6);
    mpPlace(AllowExceedBalanceChk, this, "AllowExceedBalanceChk", "السماح بتجاوز الرصيد المتاح", 0, 7);
    mpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 0, 8);
    mpMirror(*this);
}

TAccPaysMunPropsForm::~TAccPaysMunPropsForm() {
    vqaPlace::Detach({&AccBalanceEdit, &AccParentEdit, &BalanceFilterBox, &CurrenciesEdit, &BranchEdit,
                      &NewAfterOpenChk, &IgnoreBalancedChk, &AllowExceedBalanceChk, &UseBranchChk});
}

void TAccPaysMunPropsForm::ReadData() {
    TMunForm<TAccPayMuniment>::ReadData();
    const TAccPayMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    AccBalanceEdit.SetData(kind->AccBalance());
    AccParentEdit.SetData(kind->AccParent());
    // Selects by number: a stored 2 shows the credit entry wherever it stands in the list.
    BalanceFilterBox.SetSelectedTag(kind->BalanceFilter());
    CurrenciesEdit.SetData(kind->DefCur());
    BranchEdit.SetData(kind->Branch());
    NewAfterOpenChk.SetChecked(kind->NewAfterOpen());
    IgnoreBalancedChk.SetChecked(kind->IgnoreBalanced());
    AllowExceedBalanceChk.SetChecked(kind->AllowExceedBalance());
    UseBranchChk.SetChecked(kind->UseBranch());
}

void TAccPaysMunPropsForm::WriteData() {
    TMunForm<TAccPayMuniment>::WriteData();
    TAccPayMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetAccBalance(mpID(AccBalanceEdit));
    kind->SetAccParent(mpID(AccParentEdit));
    // Stores the number of the chosen entry and not its index; the two are equal today only
    // because the entries were added in order.
    kind->SetBalanceFilter(BalanceFilterBox.SelectedTag());
    kind->SetDefCur(mpID(CurrenciesEdit));
    kind->SetBranch(mpID(BranchEdit));
    kind->SetNewAfterOpen(NewAfterOpenChk.Checked());
    kind->SetIgnoreBalanced(IgnoreBalancedChk.Checked());
    kind->SetAllowExceedBalance(AllowExceedBalanceChk.Checked());
    kind->SetUseBranch(UseBranchChk.Checked());
}

// ============================================================================
// Terminals and notices of payment kinds
// ============================================================================

TPayTerminalsMunPropsForm::TPayTerminalsMunPropsForm() {
    // One of three pages for debit and credit payments, beside the accounts page and the notices
    // page.
    mpPage(*this, "_PayTerminalsMunPropsForm", "طرفيات", 3);
    mpPlace(CashdrawerComboBox, this, "CashdrawerComboBox", "بوابه الصندوق", 0, 0);
    // The list is made at run time and has to be there before ReadData looks for the kind's drawer
    // in it.
    CashdrawerComboBox.CreateRuntimeItems();
    mpPlace(EditCashdrawerChk, this, "EditCashdrawerChk", "فتح الدرج عند التعديل", 0, 1);
    TestBtn.SetName("TestBtn");
    TestBtn.SetParent(this);
    TestBtn.SetCaption(_("Test"));
    // The button is placed by hand, as it has no label of its own: it starts LabelWidth to the
    // right of the column's edge, in row 2, the last of the three.
    TestBtn.SetBounds(vqaPlace::FirstLeft + vqaPlace::LabelWidth, vqaPlace::FirstTop + 2 * vqaPlace::RowHeight, 90, 24);
    // The handler holds a pointer to the page. The button is a member of that page, so it is gone
    // before the pointer could become stale.
    TestBtn.OnClick = [this] { TestClick(); };
    mpMirror(*this);
}

// The button is on the list too, although mpPlace did not place it; what matters is that its
// parent is the page.
TPayTerminalsMunPropsForm::~TPayTerminalsMunPropsForm() {
    vqaPlace::Detach({&CashdrawerComboBox, &EditCashdrawerChk, &TestBtn});
}

void TPayTerminalsMunPropsForm::ReadData() {
    TMunForm<TPaymentMuniment>::ReadData();
    const TPaymentMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    // A drawer this computer does not have stays the kind's until another
    // is chosen.
    FReadDrawer = kind->CashDrawer();
    // With no match the box falls back to its first entry, and only FReadDrawer still knows the
    // kind's own drawer.
    if (!CashdrawerComboBox.SelectByName(FReadDrawer)) CashdrawerComboBox.SetItemIndex(0);
    // Taken after the fallback, so it is the index the user first sees. WriteData compares with it
    // to tell whether the choice was changed.
    FReadIndex = CashdrawerComboBox.ItemIndex();
    EditCashdrawerChk.SetChecked(kind->EditCashDrawer());
}

void TPayTerminalsMunPropsForm::WriteData() {
    TMunForm<TPaymentMuniment>::WriteData();
    TPaymentMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    // Say the kind names drawer D, which is not in the list: the box shows index 0 and FReadIndex
    // is 0. Left alone, the indexes match and D is written back. If the user picks index 2, they
    // differ and the name of that entry is stored.
    const bool unchanged = CashdrawerComboBox.ItemIndex() == FReadIndex;
    kind->SetCashDrawer(unchanged ? FReadDrawer : CashdrawerComboBox.SelectedName());
    kind->SetEditCashDrawer(EditCashdrawerChk.Checked());
}

// Opens the drawer now selected in the box, which need not be the one stored in the kind, so a
// choice can be tried before it is written.
void TPayTerminalsMunPropsForm::TestClick() {
    const std::string name = CashdrawerComboBox.SelectedName();
    // An entry without a name gives nothing to open, so the click does nothing.
    if (name.empty()) return;
    // The drawer engine may be absent; the button then has no effect.
    if (TCashdrawers* drawers = prmEngines::Cashdrawers()) drawers->Open(name);
}

// Two groups of templates, for new payments and for edited ones, share the mail account in row 0.
TPayAgendaMunPropsForm::TPayAgendaMunPropsForm() {
    mpPage(*this, "_PayAgendaMunPropsForm", "جدول الاعمال", 7);
    mpPlace(EmailAccountsEdit, this, "EmailAccountsEdit", "حساب البريد", 0, 0);
    // A heading takes a whole row, so the groups fill rows 1 to 3 and 4 to 6. The template
    // captions are the same in both groups, and only the heading tells them apart.
    mpHeading(NewLbl, this, "NewLbl", "جديد", 1);
    mpPlace(NewEmailTemplatesEdit, this, "NewEmailTemplatesEdit", "نموذج الايميل", 0, 2);
    mpPlace(NewSMSTemplatesEdit, this, "NewSMSTemplatesEdit", "نموذج الرسائل", 0, 3);
    mpHeading(EditLbl, this, "EditLbl", "تعديل", 4);
    mpPlace(EditEmailTemplatesEdit, this, "EditEmailTemplatesEdit", "نموذج الايميل", 0, 5);
    mpPlace(EditSMSTemplatesEdit, this, "EditSMSTemplatesEdit", "نموذج الرسائل", 0, 6);
    mpMirror(*this);
}

// The two headings are detached as well, since mpHeading made them children of the page like the
// edits.
TPayAgendaMunPropsForm::~TPayAgendaMunPropsForm() {
    vqaPlace::Detach({&EmailAccountsEdit, &NewLbl, &NewEmailTemplatesEdit, &NewSMSTemplatesEdit, &EditLbl,
                      &EditEmailTemplatesEdit, &EditSMSTemplatesEdit});
}

// The new and edit templates are separate properties with near-identical names; each must go to
// the edit under its own heading.
void TPayAgendaMunPropsForm::ReadData() {
    TMunForm<TPaymentMuniment>::ReadData();
    const TPaymentMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    EmailAccountsEdit.SetData(kind->EmailAccount());
    NewEmailTemplatesEdit.SetData(kind->NewEmailTemplate());
    NewSMSTemplatesEdit.SetData(kind->NewSMSTemplate());
    EditEmailTemplatesEdit.SetData(kind->EditEmailTemplate());
    EditSMSTemplatesEdit.SetData(kind->EditSMSTemplate());
}

// Keeps the pairing of ReadData. Swapping a new and an edit setter would still compile, as all of
// them take an id.
void TPayAgendaMunPropsForm::WriteData() {
    TMunForm<TPaymentMuniment>::WriteData();
    TPaymentMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetEmailAccount(mpID(EmailAccountsEdit));
    kind->SetNewEmailTemplate(mpID(NewEmailTemplatesEdit));
    kind->SetNewSMSTemplate(mpID(NewSMSTemplatesEdit));
    kind->SetEditEmailTemplate(mpID(EditEmailTemplatesEdit));
    kind->SetEditSMSTemplate(mpID(EditSMSTemplatesEdit));
}

// ============================================================================
// Currency-exchange kinds
// ============================================================================

TCurExchangeMunPropsForm::TCurExchangeMunPropsForm() {
    // Exchange documents name their own account and a broker account, both posting accounts,
    // besides the default currency and branch.
    mpPage(*this, "_CurExchangeMunPropsForm", "خيارات", 7);
    mpAccount(AccEdit, this, "AccEdit", "الحساب", 0, 0);
    mpAccount(AccBrokerEdit, this, "AccBrokerEdit", "حساب الوسيط", 0, 1);
    mpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 2);
    mpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 3);
    mpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 0, 4);
    mpPlace(NewAfterOpenChk, this, "NewAfterOpenChk", "جديد عند الفتح", 0, 5);
    mpPlace(NewAfterPostChk, this, "NewAfterPostChk", "جديد بعد التخزين", 0, 6);
    mpMirror(*this);
}

TCurExchangeMunPropsForm::~TCurExchangeMunPropsForm() {
    vqaPlace::Detach(
        {&AccEdit, &AccBrokerEdit, &CurrenciesEdit, &BranchEdit, &UseBranchChk, &NewAfterOpenChk, &NewAfterPostChk});
}

void TCurExchangeMunPropsForm::ReadData() {
    TMunForm<TCurExchangeMuniment>::ReadData();
    const TCurExchangeMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    // The kind calls this property Account, without the prefix its other account properties have;
    // the setter in WriteData matches.
    AccEdit.SetData(kind->Account());
    AccBrokerEdit.SetData(kind->AccBroker());
    CurrenciesEdit.SetData(kind->DefCur());
    BranchEdit.SetData(kind->Branch());
    UseBranchChk.SetChecked(kind->UseBranch());
    NewAfterOpenChk.SetChecked(kind->NewAfterOpen());
    NewAfterPostChk.SetChecked(kind->NewAfterPost());
}

// Ids are written through mpID and switches through Checked(); a locked kind keeps all seven
// values.
void TCurExchangeMunPropsForm::WriteData() {
    TMunForm<TCurExchangeMuniment>::WriteData();
    TCurExchangeMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetAccount(mpID(AccEdit));
    kind->SetAccBroker(mpID(AccBrokerEdit));
    kind->SetDefCur(mpID(CurrenciesEdit));
    kind->SetBranch(mpID(BranchEdit));
    kind->SetUseBranch(UseBranchChk.Checked());
    kind->SetNewAfterOpen(NewAfterOpenChk.Checked());
    kind->SetNewAfterPost(NewAfterPostChk.Checked());
}

// A shorter page than the one for plain exchanges: it has no currency and no broker account. It
// works on a kind type of its own, so the two pages share no code.
TVouCurExchangeMunPropsForm::TVouCurExchangeMunPropsForm() {
    mpPage(*this, "_VouCurExchangeMunPropsForm", "خيارات", 5);
    mpAccount(AccEdit, this, "AccEdit", "الحساب", 0, 0);
    mpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 1);
    mpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 0, 2);
    mpPlace(NewAfterOpenChk, this, "NewAfterOpenChk", "جديد عند الفتح", 0, 3);
    mpPlace(NewAfterPostChk, this, "NewAfterPostChk", "جديد بعد التخزين", 0, 4);
    mpMirror(*this);
}

TVouCurExchangeMunPropsForm::~TVouCurExchangeMunPropsForm() {
    vqaPlace::Detach({&AccEdit, &BranchEdit, &UseBranchChk, &NewAfterOpenChk, &NewAfterPostChk});
}

// Reads five properties, one for each row, in the order the rows are laid out.
void TVouCurExchangeMunPropsForm::ReadData() {
    TMunForm<TVouCurExchangeMuniment>::ReadData();
    const TVouCurExchangeMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    AccEdit.SetData(kind->Account());
    BranchEdit.SetData(kind->Branch());
    UseBranchChk.SetChecked(kind->UseBranch());
    NewAfterOpenChk.SetChecked(kind->NewAfterOpen());
    NewAfterPostChk.SetChecked(kind->NewAfterPost());
}

void TVouCurExchangeMunPropsForm::WriteData() {
    TMunForm<TVouCurExchangeMuniment>::WriteData();
    TVouCurExchangeMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetAccount(mpID(AccEdit));
    kind->SetBranch(mpID(BranchEdit));
    kind->SetUseBranch(UseBranchChk.Checked());
    kind->SetNewAfterOpen(NewAfterOpenChk.Checked());
    kind->SetNewAfterPost(NewAfterPostChk.Checked());
}

// ============================================================================
// Operation kinds
// ============================================================================

TAcopVouchersMunPropsForm::TAcopVouchersMunPropsForm() {
    // Operation vouchers have a page of their own and are not registered for the general voucher
    // page, so currency, branch, descriptors and switches are repeated here next to the operation.
    mpPage(*this, "_AcopVouchersMunPropsForm", "عام", 7);
    mpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 0);
    mpPlace(AccOperationsEdit, this, "AccOperationsEdit", "العمليه", 0, 1);
    mpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 2);
    mpPlace(DscGroupsEdit, this, "DscGroupsEdit", "الواصفات", 0, 3);
    DscGroupsEdit.DcgGuid = "VouItems";
    mpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 0, 4);
    mpPlace(NewAfterOpenChk, this, "NewAfterOpenChk", "جديد عند الفتح", 0, 5);
    mpPlace(NewAfterPostChk, this, "NewAfterPostChk", "جديد بعد التخزين", 0, 6);
    mpMirror(*this);
}

TAcopVouchersMunPropsForm::~TAcopVouchersMunPropsForm() {
    vqaPlace::Detach({&CurrenciesEdit, &AccOperationsEdit, &BranchEdit, &DscGroupsEdit, &UseBranchChk, &NewAfterOpenChk,
                      &NewAfterPostChk});
}

void TAcopVouchersMunPropsForm::ReadData() {
    TMunForm<TAcopVouchersMuniment>::ReadData();
    const TAcopVouchersMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    CurrenciesEdit.SetData(kind->DefCur());
    // The operation is kept as an id like the other choices, and the edit is filled from that id.
    AccOperationsEdit.SetData(kind->Operation());
    BranchEdit.SetData(kind->Branch());
    DscGroupsEdit.SetData(kind->DscGroup());
    UseBranchChk.SetChecked(kind->UseBranch());
    NewAfterOpenChk.SetChecked(kind->NewAfterOpen());
    NewAfterPostChk.SetChecked(kind->NewAfterPost());
}

// Both switches about opening a new document are written here, while the operation payments' page
// below has only the one for after posting.
void TAcopVouchersMunPropsForm::WriteData() {
    TMunForm<TAcopVouchersMuniment>::WriteData();
    TAcopVouchersMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetDefCur(mpID(CurrenciesEdit));
    kind->SetOperation(mpID(AccOperationsEdit));
    kind->SetBranch(mpID(BranchEdit));
    kind->SetDscGroup(mpID(DscGroupsEdit));
    kind->SetUseBranch(UseBranchChk.Checked());
    kind->SetNewAfterOpen(NewAfterOpenChk.Checked());
    kind->SetNewAfterPost(NewAfterPostChk.Checked());
}

// The operation comes after the sub-account and dealer here. The last row has a switch for using
// the last account, which no other page in this source has.
TAcopPaymentsMunPropsForm::TAcopPaymentsMunPropsForm() {
    mpPage(*this, "_AcopPaymentsMunPropsForm", "عام", 7);
    mpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 0);
    mpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 1);
    mpPlace(SubAccountEdit, this, "SubAccountEdit", "الثانوي", 0, 2);
    mpPlace(AccDealerEdit, this, "AccDealerEdit", "المندوب", 0, 3);
    mpPlace(AccOperationsEdit, this, "AccOperationsEdit", "العمليه", 0, 4);
    mpPlace(NewAfterPostChk, this, "NewAfterPostChk", "جديد بعد التخزين", 0, 5);
    mpPlace(UseLastAccChk, this, "UseLastAccChk", "استخدام اخر حساب", 0, 6);
    mpMirror(*this);
}

TAcopPaymentsMunPropsForm::~TAcopPaymentsMunPropsForm() {
    vqaPlace::Detach({&CurrenciesEdit, &BranchEdit, &SubAccountEdit, &AccDealerEdit, &AccOperationsEdit,
                      &NewAfterPostChk, &UseLastAccChk});
}

// The operation is read fifth, following the page's rows; the order among these lines has no
// effect, as each fills one control.
void TAcopPaymentsMunPropsForm::ReadData() {
    TMunForm<TAcopPaymentsMuniment>::ReadData();
    const TAcopPaymentsMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    CurrenciesEdit.SetData(kind->DefCur());
    BranchEdit.SetData(kind->Branch());
    SubAccountEdit.SetData(kind->SubAccount());
    AccDealerEdit.SetData(kind->AccDealer());
    AccOperationsEdit.SetData(kind->Operation());
    NewAfterPostChk.SetChecked(kind->NewAfterPost());
    UseLastAccChk.SetChecked(kind->UseLastAcc());
}

// Stores five ids and two switches. A kind that is null or locked leaves them all in the controls
// only.
void TAcopPaymentsMunPropsForm::WriteData() {
    TMunForm<TAcopPaymentsMuniment>::WriteData();
    TAcopPaymentsMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetDefCur(mpID(CurrenciesEdit));
    kind->SetBranch(mpID(BranchEdit));
    kind->SetSubAccount(mpID(SubAccountEdit));
    kind->SetAccDealer(mpID(AccDealerEdit));
    kind->SetOperation(mpID(AccOperationsEdit));
    kind->SetNewAfterPost(NewAfterPostChk.Checked());
    kind->SetUseLastAcc(UseLastAccChk.Checked());
}

// ============================================================================
// Registration
// ============================================================================

namespace vqaMunProps {

// Ties each page class to the guids of the kinds it serves. A page's kind type has to fit every
// guid listed for it, because its ReadData and WriteData do nothing when GetMuniment() gives null.
void Register() {
    // Once per process: the plug-in's registrar and the tests may both ask.
    static bool registered = false;
    if (registered) return;
    registered = true;
    using vqClasses::RegisterMunFormSupports;
    // The accounts page serves the repeal kinds too, while the terminals and notices pages below
    // are given only to the debit and credit payments.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TPaymentsMunPropsForm>(),
                            {"DebitPayments", "CreditPayments", "RepealDebitPayments", "RepealCreditPayments"});
    // "CashVouchers", "BranchVoucher" and "Installments" return further down with their own pages,
    // so each of them gets two. "OpenVouchers" has this one alone.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TVouchersMunPropsForm>(),
                            {"Vouchers", "OpenVouchers", "CashVouchers", "BranchVoucher", "Installments"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TCashVouchersMunPropsForm>(), {"CashVouchers"});
    // Currency-difference vouchers are missing from the general list above, so the balancing
    // account is their whole accounting page.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TCurDiffVouchersMunPropsForm>(), {"CurDiffVouchers"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TBranchVouchersMunPropsForm>(), {"BranchVoucher"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TInstallmentsMunPropsForm>(), {"Installments"});
    // Installment payments get only the accounts page, whereas installments also have the general
    // voucher page.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TInstPaysMunPropsForm>(), {"InstPay"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TAccPaysMunPropsForm>(), {"AccPay"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TPayTerminalsMunPropsForm>(), {"DebitPayments", "CreditPayments"});
    // With this line a debit or credit payment kind has three pages, each writing different
    // properties of the same TPaymentMuniment.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TPayAgendaMunPropsForm>(), {"DebitPayments", "CreditPayments"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TCurExchangeMunPropsForm>(), {"CurExchanges"});
    // "VouCurExchanges" is a separate guid from "CurExchanges", and each has just its own page.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TVouCurExchangeMunPropsForm>(), {"VouCurExchanges"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TAcopVouchersMunPropsForm>(), {"AcopVouchers"});
    RegisterMunFormSupports(TCustomMunFormClass::Of<TAcopPaymentsMunPropsForm>(), {"AcopPayments"});
}

} // namespace vqaMunProps
