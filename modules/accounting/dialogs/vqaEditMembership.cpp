// The history row editor of an account's memberships.

#include "modules/accounting/dialogs/vqaEditMembership.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

TvqaEditMembershipForm::TvqaEditMembershipForm() {
    vqeDialogControls::Frame(*this, "vqaEditMembershipForm", _(std::string(vqaEditMembership::Caption)), 566, 326,
                             true);
    Integer row = 0;
    vqaEditMembership::PlaceRow(AccEdit, this, "AccEdit", "الحساب", row++);
    AccEdit.SetReadOnly(true);
    vqaEditMembership::PlaceRow(MembershipsEdit, this, "MembershipsEdit", "العضويه", row++);
    vqaEditMembership::PlaceRow(PntDebitEdit, this, "PntDebitEdit", "نقاط مصروفه", row++);
    vqaEditMembership::PlaceRow(PntCreditEdit, this, "PntCreditEdit", "نقاط مكتسبه", row++);
    vqaEditMembership::PlaceRow(NoteEdit, this, "NoteEdit", "الملاحظات", row++);
    PntDebitEdit.OnChange = [this] { PntDebitChanged(); };
    PntCreditEdit.OnChange = [this] { PntCreditChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqaEditMembershipForm::~TvqaEditMembershipForm() {
    BeforeDestruction();
    PntDebitEdit.OnChange = nullptr;
    PntCreditEdit.OnChange = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&AccEdit, &MembershipsEdit, &PntDebitEdit, &PntCreditEdit, &NoteEdit})
        control->SetParent(nullptr);
}

void TvqaEditMembershipForm::LoadInfo() {
    // Loading fills both point edits: neither may clear the other.
    const bool locked = LockChange();
    AccEdit.SetData(FInfo.Account);
    MembershipsEdit.SetData(FInfo.Membership);
    PntDebitEdit.SetAsCurrency(FInfo.PntDebit);
    PntCreditEdit.SetAsCurrency(FInfo.PntCredit);
    NoteEdit.SetText(FInfo.Note);
    if (locked) UnLockChange();
}

void TvqaEditMembershipForm::PntDebitChanged() {
    if (!LockChange()) return;
    PntCreditEdit.SetAsCurrency(Currency());
    UnLockChange();
}

void TvqaEditMembershipForm::PntCreditChanged() {
    if (!LockChange()) return;
    PntDebitEdit.SetAsCurrency(Currency());
    UnLockChange();
}

Int64 TvqaEditMembershipForm::SaveData() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return 0;
    FInfo.Membership = static_cast<Integer>(MembershipsEdit.Data());
    FInfo.PntDebit = PntDebitEdit.AsCurrency();
    FInfo.PntCredit = PntCreditEdit.AsCurrency();
    FInfo.Note = NoteEdit.Text();
    return vqaClasses::WriteAccMembership(*agent, FInfo);
}

namespace vqaEditMembership {

bool DoEditMembership(Int64 vID, Integer vAccount) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return false;
    const TAccMembershipsRec row = vqaClasses::LookupAccMembership(*agent, vID);
    if (row.ID == 0 || row.Account != vAccount) {
        (void)prmClasses::LogErr(true, "Error Account[%d]", {vAccount});
        return false;
    }
    auto* form = TprmForm::CreateModal<TvqaEditMembershipForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FAcc = vAccount;
    form->FInfo = row;
    form->LoadInfo();
    if (form->ShowModal() != mrOk) return false;
    return form->SaveData() != 0;
}

} // namespace vqaEditMembership
