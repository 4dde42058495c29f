// The membership change dialog.

#include "modules/accounting/dialogs/vqaChangeMembership.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/dialogs/vqaEditMembership.h"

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

bool IsAllow(const std::string& vPrivilege) {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() && session->IsAllow(std::string(CardSeed), vPrivilege);
}

namespace {

// The dialog for vAccount's point data, the point edits opened by the
// privileges; nullptr without an agent.
TvqaChangeMembershipForm* chmCreate(Integer vAccount) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return nullptr;
    auto* form = TprmForm::CreateModal<TvqaChangeMembershipForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FAccIsBook = agent->LookupAccIsBook(vAccount);
    form->FInfo = vqaClasses::LookupAccPointData(*agent, vAccount);
    form->FInfo.AcmpAccount = vAccount;
    form->LoadInfo();
    form->PntDebitEdit.SetEnabled(IsAllow("PntDebitEdit"));
    form->PntCreditEdit.SetEnabled(IsAllow("PntCreditEdit"));
    return form;
}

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
    vqaEditMembership::PlaceRow(AccEdit, this, "AccEdit", "الحساب", row++);
    vqaEditMembership::PlaceRow(MembershipsEdit, this, "MembershipsEdit", "العضويه", row++);
    vqaEditMembership::PlaceRow(PointsEdit, this, "PointsEdit", "النقاط", row++);
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&AccEdit, &MembershipsEdit, &PointsEdit})
        edit->SetReadOnly(true);
    vqaEditMembership::PlaceRow(ToMembershipsEdit, this, "ToMembershipsEdit", "الى العضويه", row++);
    vqaEditMembership::PlaceRow(PntCreditEdit, this, "PntCreditEdit", "نقاط مكتسبه", row++);
    vqaEditMembership::PlaceRow(PntDebitEdit, this, "PntDebitEdit", "نقاط مصروفه", row++);
    vqaEditMembership::PlaceRow(NoteEdit, this, "NoteEdit", "الملاحظات", row++);
    ToMembershipsEdit.OnDataChanged = [this] { TargetChanged(); };
    PntDebitEdit.OnChange = [this] { PntDebitChanged(); };
    PntCreditEdit.OnChange = [this] { PntCreditChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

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

void TvqaChangeMembershipForm::FixTarget() {
    ToMembershipsEdit.SetData(FInfo.MshpID);
    ToMembershipsEdit.SetEnabled(false);
}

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
    TprmValidateItem::Create(spent != Currency() && spent > FInfo.PointBalance(),
                             _(vqaChangeMembership::InvalidPointsMsg), vkError, &PntDebitEdit);
}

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
