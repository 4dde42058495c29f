/*
 * Turns the payment screen into a viewer of repeals whose New command writes a repeal in one go.
 * DoAcceptDBAction catches New, runs RepealPayment and then refuses the action, so the form stays
 * out of the new state. RepealPayment collects its input from two dialogs, copies the repealed
 * payment into a TPaymentInfo, writes it in a transaction, and moves the form to the result with
 * SetID. DoLoadID then refreshes the status texts from the loaded document.
 */
#include "modules/accounting/plugin/PaymentRepeals.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosersPays.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"

#include "platform/toolkit/tkGraphics.h"

#include <initializer_list>
#include <string>

TPaymentRepealsForm::TPaymentRepealsForm() : TPaymentsScreen("PaymentRepealsForm", PaymentRepeals::Caption) {
    // The list is typed as TControl, so the cast picks out the controls that can be made read-only
    // and passes over any other.
    for (TControl* control : std::initializer_list<TControl*>{
             &DateEdit, &AccBenefitEdit, &SubAccountEdit, &ValueEdit, &DocEdit, &CurEdit, &EquEdit, &AccMoveEdit,
             &DealerEdit, &BranchEdit, &ToBranchEdit, &DueDateEdit, &NoteEdit})
        if (auto* edit = dynamic_cast<TprmCustomEdit*>(control)) edit->SetReadOnly(true);
    PayDescriptorsGrid.SetReadOnly(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 0, ClientWidth(), 22);
    StatusBar.SetAlign(alBottom);
    UserPanel.SetName("UserPanel");
    UserPanel.SetParent(&StatusBar);
    UserPanel.SetBounds(4, 2, 300, 18);
    NumberPanel.SetName("NumberPanel");
    NumberPanel.SetParent(&StatusBar);
    NumberPanel.SetBounds(312, 2, 200, 18);
    NumberPanel.Font().SetColor(clMaroon);
}

// Covers the three controls added by this class. The base destructor runs afterwards and detaches
// its own.
TPaymentRepealsForm::~TPaymentRepealsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&UserPanel, &NumberPanel, &StatusBar});
}

std::string TPaymentRepealsForm::StatusText(Integer vPanel) const {
    if (vPanel == 0) return UserPanel.Caption();
    if (vPanel == 1) return NumberPanel.Caption();
    return {};
}

// The base decides first, and its refusal of New also stops the repeal. The returned ID can be
// dropped because RepealPayment has already moved the form to the new record.
void TPaymentRepealsForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TPaymentsScreen::DoAcceptDBAction(Action, Accept);
    if (Action == pdaNew) {
        // New runs the repeal and never enters the new state.
        if (Accept) (void)RepealPayment();
        Accept = false;
    } else if (Action == pdaEdit || Action == pdaPost) {
        Accept = false;
    }
}

Int64 TPaymentRepealsForm::RepealPayment() {
    TPaymentMuniment* kind = PayMunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = ERPSession();
    if (kind == nullptr || agent == nullptr || session == nullptr || session->Transaction() == nullptr) return 0;
    // Copied at once, since the ID is needed again after the dialogs to create and print the
    // repeal.
    const Integer kindID = kind->ID();
    // The sign is turned because a repeal works against the payment it repeals: a kind of
    // direction 1 offers payments of direction -1.
    const Int64 chosen = vqaSelectAccPayments::DoSelectPayments(-kind->Direction());
    if (chosen == 0) return 0;
    const TPaymentsRec payment = vqaClasses::LookupPayment(*agent, chosen);
    if (payment.ID == 0) return 0;
    // The remainder can carry either sign, depending on the side of the journal, so its size alone
    // is used. At 0 nothing is left to repeal.
    const Currency remain = vqaClasses::LookupJurElmRemain(*session->Transaction(), payment.Journal).Abs();
    if (remain == Currency()) return 0;
    // The journal's remainder is in the base currency: asked in the payment's.
    const double equ = payment.Equ != 0 ? payment.Equ : agent->BaseCur().Equ;
    // A remainder of 1500 at a rate of 1.5 asks for 1000 in the payment's currency. A rate of 0
    // would divide by zero and a rate of 1 changes nothing, so both keep the remainder as it is.
    const Currency required = equ != 0 && equ != 1 ? Currency::FromDouble(remain.ToDouble() / equ) : remain;
    Currency paid;
    TDateTime date;
    std::string doc = payment.Doc;
    std::string note = payment.Note;
    if (!vqaSelectPayValue::DoSelectPayValue(payment.Account, payment.AccMove, required, payment.Cur, payment.Equ,
                                             paid, date, doc, note))
        return 0;
    TPaymentInfo info = TPaymentInfo::Create(kindID);
    // The repeal joins the journal of the payment it repeals and refers to it through RefID. The
    // accounts are copied as they stand, not swapped; amount, date, document and note come from
    // the dialog.
    info.Jur = payment.Journal;
    info.RefID = payment.ID;
    info.AccBenefit = payment.Account;
    info.AccMove = payment.AccMove;
    info.AccDealer = payment.AccDealer;
    info.AccCommission = payment.AccCommission;
    info.Branch = payment.Branch;
    info.ToBranch = payment.ToBranch;
    info.SubAccount = payment.SubAccount;
    info.Cur = payment.Cur;
    info.Equ = payment.Equ;
    info.CommissionRate = payment.CommissionRate;
    info.Date = date;
    info.Value = paid;
    info.Doc = doc;
    info.Note = note;
    info.ProcessAgenda = true;
    Int64 id = 0;
    Int64 journal = 0;
    // The repeal and its voucher in one transaction.
    prmDB::TRExecute(*session->Transaction(), [&] { info.WritePayment(id, journal); });
    if (id == 0) return 0;
    // Reached once the transaction has ended, so the form loads, and the printer gets, a repeal
    // that is already stored.
    SetID(id);
    vqaClasses::PrintPayment(*agent, id, kindID, true);
    return id;
}

void TPaymentRepealsForm::DoLoadID(Int64 vID) {
    TPaymentsScreen::DoLoadID(vID);
    UserPanel.SetCaption(UserName());
    NumberPanel.SetCaption(JurMunNumber() != 0 ? std::to_string(JurMunNumber()) : std::string());
}

void TPaymentRepealsForm::DoBuildLinks(TprmDBState State) {
    TPaymentsScreen::DoBuildLinks(State);
    BuildCommonLinks(State);
    // A repeal is written into the journal of the payment it repeals, so that journal can belong
    // to another kind. False leaves out the list of linked payments, which this screen does not
    // fill.
    if (JournalOfOtherKind()) BuildJournalLinks(false);
}
