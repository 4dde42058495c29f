// The quick sub-account dialog.

#include "modules/accounting/dialogs/AddNewSubAccount.h"

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

namespace AddNewSubAccount {

TSeedItem* RegisterSeed(TSeedItems* vItems) {
    return vqaAddNewBase::RegisterSeed(vItems, Seed, TFormClass::Of<TAddNewSubAccountForm>());
}

} // namespace AddNewSubAccount

// The grid's owner must stay declared before the reference to it, because the reference is bound
// by dereferencing the owner during initialisation.
TAddNewSubAccountForm::TAddNewSubAccountForm()
    : sbaDescriptorsGridOwned(rtl::New<TsbaDescriptorsGrid>()), sbaDescriptorsGrid(*sbaDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewSubAccountForm", AddNewAccount::Caption, 400, 330, true);
    PlaceRow(NameEdit, "NameEdit", "الاسم", 8, 0);
    PlaceRow(CodeEdit, "CodeEdit", "الرمز", 38, 1);
    CodeEdit.SetButtonStyle(ebsEllipsis);
    // The handler captures this, so it must not outlive the form; the destructor clears it.
    CodeEdit.OnButtonClick = [this] { CodeEditButtonClick(); };
    PlaceRow(ParentEdit, "ParentEdit", "الدفتر", 68, 2);
    ParentEdit.SetLeach(lchParents);
    // The book edit is limited to parents and this one to children: a sub-account is filed under a
    // book but belongs to a leaf account.
    PlaceRow(SbaAccountEdit, "SbaAccountEdit", "الحساب", 98, 3);
    SbaAccountEdit.SetLeach(lchChilds);
    SbaAccountEdit.SetFieldData("SbaAccount");
    PlaceDescriptors(sbaDescriptorsGrid, "sbaDescriptorsGrid", 130, 4);
    PlaceCheck(IsContactChk, "IsContactChk", "جهه اتصال", 98, 262, 294, 5);
    PlaceButtons(294, 6, true);
    FinishLayout(sbaDescriptorsGrid);
}

// The click handler goes first, so nothing can call into a form being torn down. The controls then
// leave their parent, because these members are destroyed before the base form.
TAddNewSubAccountForm::~TAddNewSubAccountForm() {
    BeforeDestruction();
    CodeEdit.OnButtonClick = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&CodeEdit, &ParentEdit, &SbaAccountEdit, &sbaDescriptorsGrid, &IsContactChk})
        control->SetParent(nullptr);
}

bool TAddNewSubAccountForm::CanInsert() const {
    return AddNewAccount::MayInsert("SubAccountsCard");
}

// The code depends on the book chosen at the moment of the click and replaces whatever the edit
// held. Choosing another book later does not renew it. Without a session the edit keeps its text.
void TAddNewSubAccountForm::CodeEditButtonClick() {
    if (TvqeSession* session = ConnectedSession())
        CodeEdit.SetText(session->GenerateCode(AddNewSubAccount::Table, static_cast<Integer>(ParentEdit.Data())));
}

void TAddNewSubAccountForm::DoParamsChanged() {
    TAddNewElementForm::DoParamsChanged();
    // MayCreate is overridden to ask only for the insert right, so OK works with no look-up behind
    // the dialog. It is set before the session test, so it holds even when the method returns
    // early.
    OKBtn.SetEnabled(MayCreate());
    TvqeSession* session = ConnectedSession();
    if (session == nullptr) return;
    // An account passed by the opener wins over the remembered one: with SbaAccount 15 and 7
    // stored, the edit gets 15; with SbaAccount 0 it gets 7.
    const Integer account = prmClasses::ParamAsInteger(Params()->ItemOfName("SbaAccount"));
    SbaAccountEdit.SetData(account != 0 ? account
                                        : session->UserOptions().GetAsInteger(AddNewSubAccount::LastSubAccount));
    ParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewSubAccount::LastSubAccParent));
    IsContactChk.SetChecked(session->UserOptions().GetAsBooleanDef(AddNewSubAccount::LastSubIsContact, false));
}

// Writes the same three keys that DoParamsChanged reads, so a key changed on one side must be
// changed on the other.
void TAddNewSubAccountForm::SaveOptions() {
    TvqeSession* session = ConnectedSession();
    if (session == nullptr) return;
    session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccount, static_cast<Integer>(SbaAccountEdit.Data()));
    session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccParent, static_cast<Integer>(ParentEdit.Data()));
    session->UserOptions().SetAsBoolean(AddNewSubAccount::LastSubIsContact, IsContactChk.Checked());
}

void TAddNewSubAccountForm::InsertRecord() {
    // The edits are read when InsertWith runs the function, not when it is passed. Name and code
    // lose their outer blanks, so " Cash " is stored as "Cash". The returned id is what InsertWith
    // goes on with.
    InsertWith(sbaDescriptorsGrid, [this](TAccAgent& vAgent, TvqeSession&) -> Integer {
        return vqaClasses::SpeedInsertSubAccount(
            vAgent, rtl::Trim(NameEdit.Text()), rtl::Trim(CodeEdit.Text()), static_cast<Integer>(ParentEdit.Data()),
            static_cast<Integer>(SbaAccountEdit.Data()), IsContactChk.Checked(), AddNewSubAccount::Table);
    });
}
