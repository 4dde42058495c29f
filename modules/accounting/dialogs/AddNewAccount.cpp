// The quick account dialog.

#include "modules/accounting/dialogs/AddNewAccount.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqePickers.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

namespace AddNewAccount {

TSeedItem* RegisterSeed(TSeedItems* vItems) {
    return vqaAddNewBase::RegisterSeed(vItems, Seed, TFormClass::Of<TAddNewAccountForm>());
}

// The object slot wins when it holds a look-up edit; an empty slot or an object of another type
// falls through to the search by name. Missing parameters or a missing item give nullptr.
TprmLookupEdit* ParamLookupEdit(const std::shared_ptr<IMiscParams>& vParams) {
    if (!vParams) return nullptr;
    const IParamItem* item = vParams->ItemOfName("EditControl");
    if (item == nullptr) return nullptr;
    if (auto* edit = dynamic_cast<TprmLookupEdit*>(prmClasses::ParamAsObject(item))) return edit;
    return vqePickers::FindLookupEdit(item->GetAsString());
}

// Both rights are needed: for "AccountsCard" the user must hold "AccountsCard" and
// "AccountsCard.Insert". A session that exists but is not connected also gives false.
bool MayInsert(const std::string& vCard) {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() && session->IsAllow(vCard) && session->IsAllow(vCard + ".Insert");
}

} // namespace AddNewAccount

// The descriptor grid lives on the heap, and the reference member is bound to it. This relies on
// the owning pointer being declared before the reference, because members are initialised in
// declaration order.
TAddNewAccountForm::TAddNewAccountForm()
    : AccDescriptorsGridOwned(rtl::New<TaccDescriptorsGrid>()), AccDescriptorsGrid(*AccDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewAccountForm", AddNewAccount::Caption, 400, 330, true);
    PlaceRow(NameEdit, "NameEdit", "الاسم", 8, 0);
    PlaceRow(CodeEdit, "CodeEdit", "الرمز", 38, 1);
    PlaceRow(AccParentEdit, "AccParentEdit", "الدفتر", 68, 2);
    AccParentEdit.SetLeach(lchParents);
    PlaceRow(AcgEdit, "AcgEdit", "مجموعة الحساب", 98, 3);
    PlaceDescriptors(AccDescriptorsGrid, "AccDescriptorsGrid", 130, 4);
    PlaceCheck(IsContactChk, "IsContactChk", "جهه اتصال", 98, 262, 294, 5);
    PlaceButtons(294, 6, true);
    FinishLayout(AccDescriptorsGrid);
}

// This class's members are destroyed before the base form, so they are taken off their parent
// while both sides still exist. A control added as a member here belongs in this list too.
TAddNewAccountForm::~TAddNewAccountForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&CodeEdit, &AccParentEdit, &AcgEdit, &AccDescriptorsGrid, &IsContactChk})
        control->SetParent(nullptr);
}

bool TAddNewAccountForm::CanInsert() const {
    return AddNewAccount::MayInsert("AccountsCard");
}

// The base handles the parameters first, then MayCreate decides whether name, book and OK are
// usable. The remembered book and contact flag are filled in even when creation is disabled;
// without a connected session both controls keep their present state.
void TAddNewAccountForm::DoParamsChanged() {
    TAddNewElementForm::DoParamsChanged();
    const bool enabled = MayCreate();
    NameEdit.SetEnabled(enabled);
    AccParentEdit.SetEnabled(enabled);
    OKBtn.SetEnabled(enabled);
    if (TvqeSession* session = ConnectedSession()) {
        AccParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewAccount::LastAccParent));
        IsContactChk.SetChecked(session->UserOptions().GetAsBooleanDef(AddNewAccount::LastAccIsContact, false));
    }
}

// A book id of 0 means none was chosen and raises an error tied to that edit. The descriptor grid
// then adds its own checks.
void TAddNewAccountForm::DoInitInsertValidators() {
    TprmValidateItem::Create(AccParentEdit.Data() == 0, _(std::string(AddNewAccount::EmptyParentMsg)), vkError,
                             &AccParentEdit);
    AccDescriptorsGrid.InitPostValidators();
}

// Stores under the same two option names that DoParamsChanged reads, so the next opening proposes
// these choices.
void TAddNewAccountForm::SaveOptions() {
    TvqeSession* session = ConnectedSession();
    if (session == nullptr) return;
    session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, static_cast<Integer>(AccParentEdit.Data()));
    session->UserOptions().SetAsBoolean(AddNewAccount::LastAccIsContact, IsContactChk.Checked());
}

// InsertWith receives the descriptor grid and a callback that creates the account and returns the
// Integer from SpeedInsertAccount. Name and code are trimmed here, so " Cash " is passed as
// "Cash". The callback reads the controls when it runs, not when it is built.
void TAddNewAccountForm::InsertRecord() {
    InsertWith(AccDescriptorsGrid, [this](TAccAgent& vAgent, TvqeSession&) -> Integer {
        return vqaClasses::SpeedInsertAccount(vAgent, rtl::Trim(NameEdit.Text()), rtl::Trim(CodeEdit.Text()),
                                              static_cast<Integer>(AccParentEdit.Data()),
                                              static_cast<Integer>(AcgEdit.Data()), IsContactChk.Checked());
    });
}
