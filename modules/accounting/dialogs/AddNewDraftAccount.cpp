// The quick draft-account dialog.

#include "modules/accounting/dialogs/AddNewDraftAccount.h"

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlVariant.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <vector>

using prmLangs::_;

namespace AddNewDraftAccount {

// Ties the seed to the form class: vqaAddNewBase does the listing, and this unit supplies only its
// own seed name and the class to create.
TSeedItem* RegisterSeed(TSeedItems* vItems) {
    return vqaAddNewBase::RegisterSeed(vItems, Seed, TFormClass::Of<TAddNewDraftAccountForm>());
}

} // namespace AddNewDraftAccount

namespace {

// The edit's field name, or the elements' own when the edit names none.
std::string andField(const std::string& vField, const char* vDefault) {
    // A look-up bound to its own columns gets its names used as they are; an empty name falls
    // back, so "" with "ElmID" gives "ElmID". The default must not be null, since a std::string is
    // built from it.
    return vField.empty() ? std::string(vDefault) : vField;
}

} // namespace

// AccDescriptorsGrid is a reference to what AccDescriptorsGridOwned points at, so the owner must
// stay declared first: members are initialised in declaration order, and the reference would
// otherwise be bound through an unset pointer.
TAddNewDraftAccountForm::TAddNewDraftAccountForm()
    : AccDescriptorsGridOwned(rtl::New<TaccDescriptorsGrid>()), AccDescriptorsGrid(*AccDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewDraftAccountForm", AddNewAccount::Caption, 400, 270, true);
    PlaceRow(NameEdit, "NameEdit", "الاسم", 8, 0);
    PlaceRow(AccParentEdit, "AccParentEdit", "الدفتر", 38, 1);
    AccParentEdit.SetLeach(lchParents);
    PlaceCheck(IsDraftChk, "IsDraftChk", "مؤقت", 98, 68, 140, 2);
    PlaceCheck(IsContactChk, "IsContactChk", "جهه اتصال", 244, 68, 148, 3);
    PlaceDescriptors(AccDescriptorsGrid, "AccDescriptorsGrid", 98, 4);
    PlaceButtons(234, 5, false);
    FinishLayout(AccDescriptorsGrid);
}

// The edits and the grid are members of this class and are destroyed before the base form, so each
// leaves its parent while both still exist.
TAddNewDraftAccountForm::~TAddNewDraftAccountForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&AccParentEdit, &IsDraftChk, &IsContactChk, &AccDescriptorsGrid})
        control->SetParent(nullptr);
}

bool TAddNewDraftAccountForm::CanInsertAccount() const {
    return AddNewAccount::MayInsert("AccountsCard");
}

bool TAddNewDraftAccountForm::CanInsert() const {
    // The answer follows the box as it stands now, so it can change while the dialog is open.
    return IsDraftChk.Checked() ? AddNewAccount::MayInsert("DraftAccountsCard") : CanInsertAccount();
}

void TAddNewDraftAccountForm::DoParamsChanged() {
    TAddNewElementForm::DoParamsChanged();
    // Without a look-up that asked there is nothing to fill. OK is disabled too, and InsertRecord
    // relies on that: its draft branch reads field names through FEditControl without a null
    // check.
    const bool enabled = FEditControl != nullptr;
    NameEdit.SetEnabled(enabled);
    AccParentEdit.SetEnabled(enabled);
    OKBtn.SetEnabled(enabled);
    if (TvqeSession* session = ConnectedSession()) {
        AccParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewAccount::LastAccParent));
        IsDraftChk.SetChecked(session->UserOptions().GetAsBooleanDef(AddNewDraftAccount::LastAccIsDraft, false));
    }
    // Without the right to open accounts only a draft can be made.
    if (!CanInsertAccount()) {
        // This comes after the remembered choice is applied; before it, a stored false would
        // uncheck the box again.
        IsDraftChk.SetChecked(true);
        IsDraftChk.SetEnabled(false);
    }
}

void TAddNewDraftAccountForm::SaveOptions() {
    TvqeSession* session = ConnectedSession();
    if (session == nullptr) return;
    session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, static_cast<Integer>(AccParentEdit.Data()));
    session->UserOptions().SetAsBoolean(AddNewDraftAccount::LastAccIsDraft, IsDraftChk.Checked());
}

void TAddNewDraftAccountForm::InsertRecord() {
    InsertWith(AccDescriptorsGrid, [this](TAccAgent& vAgent, TvqeSession& vSession) -> Integer {
        const std::string name = rtl::Trim(NameEdit.Text());
        const auto parent = static_cast<Integer>(AccParentEdit.Data());
        // A regular account goes through the accounting agent, a draft through the session's
        // general insert below. Both return the new id to InsertWith.
        if (!IsDraftChk.Checked())
            return vqaClasses::SpeedInsertAccount(vAgent, name, parent, 0, IsContactChk.Checked());
        // A draft takes the department of its parent book. Department 4 is stored as 4, while 0 is
        // stored as null.
        const Integer department = vSession.LookupElmInfo(parent).Department;
        return vSession.SpeedInsert(name, parent, "DraftAccounts", andField(FEditControl->KeyField, "ElmID"),
                                    andField(FEditControl->NameField, "ElmName"),
                                    andField(FEditControl->ParentField, "ElmParent"), {"ElmDepartment"},
                                    {department != 0 ? Variant(department) : Variant(Variant::NullValue{})});
    });
}
