// The account reconciliation editor.

#include "modules/accounting/dialogs/EditAccProc.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>

using prmLangs::_;

namespace {

// Row vRow of the dialog: a labelled edit under the rows before it, in tab order.
template <class TEdit>
void eapPlace(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vRow) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(110);
    vEdit.SetLabelText(vLabel);
    // Rows are 30 apart and 24 high, which leaves a gap of 6: row 0 starts at 8, row 3 at 98 and
    // row 8 at 248.
    vEdit.SetBounds(8, 8 + 30 * vRow, 440, 24);
    vEdit.SetTabOrder(vRow);
}

} // namespace

TEditAccProcForm::TEditAccProcForm() {
    vqeDialogControls::Frame(*this, "EditAccProcForm", _(std::string(EditAccProc::Caption)), 590, 362, true);
    // The counter gives each edit both its position and its tab order, so the order of these calls
    // is the order on screen. A new edit put between two others moves the later ones down.
    Integer row = 0;
    eapPlace(AccEdit, this, "AccEdit", "الحساب", row++);
    AccEdit.SetLeach(lchChilds);
    eapPlace(BranchEdit, this, "BranchEdit", "الفرع", row++);
    eapPlace(CurEdit, this, "CurEdit", "العملة", row++);
    eapPlace(DateEdit, this, "DateEdit", "التاريخ", row++);
    eapPlace(DocEdit, this, "DocEdit", "الوثيقة", row++);
    eapPlace(NoteEdit, this, "NoteEdit", "ملاحظات", row++);
    eapPlace(DebitEdit, this, "DebitEdit", "مدين", row++);
    eapPlace(CreditEdit, this, "CreditEdit", "دائن", row++);
    eapPlace(BalanceEdit, this, "BalanceEdit", "الرصيد", row++);
    // The user can't type amounts: they come from the ledger or from the stored record through
    // ShowAmounts, and WriteData stores the debit and credit shown here.
    for (TprmNumberEdit* edit : {&DebitEdit, &CreditEdit, &BalanceEdit})
        edit->SetReadOnly(true);
    // Four inputs decide the balance, and each of them leads to the same recalculation. The
    // document and the note have no handler because they don't affect it.
    AccEdit.OnDataChanged = [this] { UpdateBalance(); };
    BranchEdit.OnDataChanged = [this] { UpdateBalance(); };
    CurEdit.OnDataChanged = [this] { UpdateBalance(); };
    DateEdit.OnExitChanged = [this] { UpdateBalance(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this and are cleared before the controls are detached, so no late event
// starts a balance look-up on a form being destroyed.
TEditAccProcForm::~TEditAccProcForm() {
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    BranchEdit.OnDataChanged = nullptr;
    CurEdit.OnDataChanged = nullptr;
    DateEdit.OnExitChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&AccEdit, &BranchEdit, &CurEdit, &DateEdit, &DocEdit,
                                                              &NoteEdit, &DebitEdit, &CreditEdit, &BalanceEdit})
        control->SetParent(nullptr);
}

void TEditAccProcForm::ShowAmounts(Currency vDebit, Currency vCredit) {
    DebitEdit.SetAsCurrency(vDebit);
    CreditEdit.SetAsCurrency(vCredit);
    // The balance is signed: debit 500 and credit 620 show -120. It is derived here alone and is
    // not passed to WriteAccProc.
    BalanceEdit.SetAsCurrency(vDebit - vCredit);
}

void TEditAccProcForm::UpdateBalance() {
    TAccAgent* agent = vqaClasses::AccAgent();
    // With no agent open the amounts stay as they were, without an error; WriteData throws in the
    // same case, because a save must not pass unnoticed.
    if (agent == nullptr) return;
    const Integer account = static_cast<Integer>(AccEdit.Data());
    const Integer cur = static_cast<Integer>(CurEdit.Data());
    // Every line up to and including the day: the balance as it stood on it.
    std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBalance(
        *agent, account, static_cast<Integer>(BranchEdit.Data()), cur, DateEdit.AsDate(), Int64(0));
    // With a currency chosen the figures come from the buffer's currency balance; with 0 they come
    // from its general balance.
    const TBalance balance = cur != 0 ? buffer->CurBalance() : buffer->Balance();
    ShowAmounts(balance.Debit, balance.Credit);
}

Int64 TEditAccProcForm::WriteData() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw Exception("Cannot write the reconciliation: the accounting agent is not open");
    // The returned id replaces FID, so a second write from the same form addresses the row just
    // written instead of starting again from 0.
    FID = vqaClasses::WriteAccProc(*agent, FID, static_cast<Integer>(AccEdit.Data()),
                                   static_cast<Integer>(BranchEdit.Data()), static_cast<Integer>(CurEdit.Data()),
                                   DateEdit.AsDate(), DebitEdit.AsCurrency(), CreditEdit.AsCurrency(), DocEdit.Text(),
                                   NoteEdit.Text());
    return FID;
}

bool TEditAccProcForm::CloseQuery() {
    if (!TvqrForm::CloseQuery()) return false;
    // Cancel and other ways of closing end here, before the account check and the write.
    if (ModalResult() != mrOk) return true;
    // This test stands before WriteData, so a missing account gets a plain message and the writer
    // isn't called.
    if (AccEdit.Data() == 0) {
        (void)prmClasses::MsgBox()->MsgError(_(std::string(EditAccProc::MsgNoAccount)));
        return false;
    }
    // A failed write keeps the dialog open on what the user typed.
    try {
        (void)WriteData();
    } catch (...) {
        Application()->HandleException(std::current_exception());
        return false;
    }
    return true;
}

namespace EditAccProc {

bool DoNewAccProc(Integer vAccount) {
    if (vqaClasses::AccAgent() == nullptr) return false;
    auto* form = TprmForm::CreateModal<TEditAccProcForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetID(0);
    form->DateEdit.LoadServerDate();
    if (vAccount != 0) {
        form->AccEdit.SetData(vAccount);
        // The caller chose the account, so it is fixed for this record. With 0 the edit stays open
        // and CloseQuery insists on a choice.
        form->AccEdit.SetEnabled(false);
    }
    // Called outright, so the amounts match the starting date and account whether or not setting
    // the edits raised their change events.
    form->UpdateBalance();
    return form->ShowModal() == mrOk;
}

bool DoEditAccProc(Int64 vID) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr || vID == 0) return false;
    const TAccProcsRec rec = vqaClasses::LookupAccProc(*agent, vID);
    // A record with id 0 is how the look-up reports that no row was found. The test comes before
    // the form is created, so no dialog appears.
    if (rec.ID == 0) return false;
    auto* form = TprmForm::CreateModal<TEditAccProcForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetID(rec.ID);
    form->AccEdit.SetData(rec.Account);
    form->BranchEdit.SetData(rec.Branch);
    form->CurEdit.SetData(rec.Cur);
    form->DateEdit.SetAsDate(rec.Date);
    form->DocEdit.SetText(rec.Doc);
    form->NoteEdit.SetText(rec.Note);
    // What was recorded, until the user changes what the balance depends on.
    form->ShowAmounts(rec.Debit, rec.Credit);
    return form->ShowModal() == mrOk;
}

} // namespace EditAccProc
