// The membership change dialog.

#include "modules/accounting/vqaChangeMembership.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesLookups.h"
#include "modules/accounting/vqaClassesPayments.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

namespace vqaChangeMembership {

// Without a session, or with one that is not connected, the answer is no. The null test has to
// stand first because the other two calls go through the pointer.
bool IsAllow(const std::string& vPrivilege) {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() && session->IsAllow(std::string(CardSeed), vPrivilege);
}

namespace {

// The dialog for vAccount's point data, the point edits opened by the
// privileges; nullptr without an agent.
TvqaChangeMembershipForm* chmCreate(Integer vAccount) {
    // The agent is looked up before the form is made, so a missing agent leaves no half-filled
    // dialog behind.
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return nullptr;
    auto* form = TprmForm::CreateModal<TvqaChangeMembershipForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FAccIsBook = agent->LookupAccIsBook(vAccount);
    form->FInfo = vqaClasses::LookupAccPointData(*agent, vAccount);
    // The account is set again over the looked-up data. An account without a membership may have
    // no row to supply it, and LoadInfo and SaveData both take the account from here.
    form->FInfo.AcmpAccount = vAccount;
    form->LoadInfo();
    // The two rights only close the edits to typing. TargetChanged still writes the computed
    // points into them, and SaveData reads them either way.
    form->PntDebitEdit.SetEnabled(IsAllow("PntDebitEdit"));
    form->PntCreditEdit.SetEnabled(IsAllow("PntCreditEdit"));
    return form;
}

// True needs both an OK and a written row: SaveData gives 0 when the agent is gone, and the caller
// then hears that nothing changed.
bool chmRun(TvqaChangeMembershipForm& vForm) {
    if (vForm.ShowModal() != mrOk) return false;
    return vForm.SaveData() != 0;
}

} // namespace

bool DoChangeMembership(Integer vAccount) {
    if (vAccount == 0) return false;
    TvqaChangeMembershipForm* form = chmCreate(vAccount);
    return form != nullptr && chmRun(*form);
}

// Opens the same dialog for points alone. An account without a membership is refused up front,
// since FixTarget would have no membership to hold the row to.
bool DoEditMshpPoints(Integer vAccount) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (vAccount == 0 || agent == nullptr || vqaClasses::LookupAccPointData(*agent, vAccount).MshpID == 0) return false;
    TvqaChangeMembershipForm* form = chmCreate(vAccount);
    if (form == nullptr) return false;
    form->FixTarget();
    return chmRun(*form);
}

} // namespace vqaChangeMembership

TvqaChangeMembershipForm::TvqaChangeMembershipForm() {
    vqeDialogControls::Frame(*this, "vqaChangeMembershipForm", _(std::string(vqaChangeMembership::Caption)), 566, 326,
                             true);
    Integer row = 0;
    // The counter is captured by reference, so the order of the calls gives both the position and
    // the tab order. The fourth edit, row 3, sits at 8 + 32 * 3 = 104 and has tab order 3. The
    // increment comes last because the bounds need the old value.
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(100);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 32 * row, 420, 24);
        vEdit.SetTabOrder(row++);
    };
    place(AccEdit, "AccEdit", "الحساب");
    place(MembershipsEdit, "MembershipsEdit", "العضويه");
    place(PointsEdit, "PointsEdit", "النقاط");
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&AccEdit, &MembershipsEdit, &PointsEdit})
        edit->SetReadOnly(true);
    place(ToMembershipsEdit, "ToMembershipsEdit", "الى العضويه");
    place(PntCreditEdit, "PntCreditEdit", "نقاط مكتسبه");
    place(PntDebitEdit, "PntDebitEdit", "نقاط مصروفه");
    place(NoteEdit, "NoteEdit", "الملاحظات");
    ToMembershipsEdit.OnDataChanged = [this] { TargetChanged(); };
    PntDebitEdit.OnChange = [this] { PntDebitChanged(); };
    PntCreditEdit.OnChange = [this] { PntCreditChanged(); };
    // Runs after every edit has its parent and bounds, as it rearranges what has been placed for
    // the reading direction.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this form, and the edits are members that outlive the destructor's body.
// Both links are cut here, so no late change calls into a half-destroyed form and the parent keeps
// no pointer to an edit.
TvqaChangeMembershipForm::~TvqaChangeMembershipForm() {
    BeforeDestruction();
    ToMembershipsEdit.OnDataChanged = nullptr;
    PntDebitEdit.OnChange = nullptr;
    PntCreditEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &AccEdit, &MembershipsEdit, &PointsEdit, &ToMembershipsEdit, &PntCreditEdit, &PntDebitEdit, &NoteEdit})
        control->SetParent(nullptr);
}

void TvqaChangeMembershipForm::LoadInfo() {
    AccEdit.SetData(FInfo.AcmpAccount);
    MembershipsEdit.SetData(FInfo.MshpID);
    PointsEdit.SetAsCurrency(FInfo.PointBalance());
}

// The target is filled and then disabled, not left empty, because SaveData takes the membership of
// the new row from this edit.
void TvqaChangeMembershipForm::FixTarget() {
    ToMembershipsEdit.SetData(FInfo.MshpID);
    ToMembershipsEdit.SetEnabled(false);
}

// Spreads the point difference over the two edits: 100 gives debit 100 and credit 0, -40 gives
// debit 0 and credit 40, and no difference clears both. The change lock keeps the edits' own
// handlers out; without it, writing the credit could clear the debit just set.
void TvqaChangeMembershipForm::TargetChanged() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr || !LockChange()) return;
    const Currency points =
        vqaClasses::LookupMshpPoints(*agent, FInfo.MshpID, static_cast<Integer>(ToMembershipsEdit.Data()));
    // A move up costs points, a move down gives them back.
    PntDebitEdit.SetAsCurrency(points > Currency() ? points : Currency());
    PntCreditEdit.SetAsCurrency(points < Currency() ? -points : Currency());
    UnLockChange();
}

// A row either spends points or earns them, so typing in one edit empties the other. The lock
// stops the two handlers from answering each other.
void TvqaChangeMembershipForm::PntDebitChanged() {
    if (!LockChange()) return;
    PntCreditEdit.SetAsCurrency(Currency());
    UnLockChange();
}

void TvqaChangeMembershipForm::PntCreditChanged() {
    if (!LockChange()) return;
    PntDebitEdit.SetAsCurrency(Currency());
    UnLockChange();
}

void TvqaChangeMembershipForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const Currency spent = PntDebitEdit.AsCurrency();
    // The condition describes the error. With a balance of 50, spending 50 passes and 50.0001 is
    // refused. Zero is let through separately, so a row that spends nothing can be saved even when
    // the balance is negative. Closing without OK skips the test.
    TprmValidateItem::Create(spent != Currency() && spent > FInfo.PointBalance(),
                             _(vqaChangeMembership::InvalidPointsMsg), vkError, &PntDebitEdit);
}

// Called after an accepted OK, so the points have passed the close validator. The result is what
// WriteAccMembership returns, or 0 without an agent.
Int64 TvqaChangeMembershipForm::SaveData() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return 0;
    TAccMembershipsRec row;
    row.Account = FInfo.AcmpAccount;
    row.Membership = static_cast<Integer>(ToMembershipsEdit.Data());
    row.PntDebit = PntDebitEdit.AsCurrency();
    row.PntCredit = PntCreditEdit.AsCurrency();
    row.Note = NoteEdit.Text();
    return vqaClasses::WriteAccMembership(*agent, row);
}
