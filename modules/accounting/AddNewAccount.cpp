// The quick account dialog.

#include "modules/accounting/AddNewAccount.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqePickers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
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

// May be called again: a seed already present under this name is returned as it is, so no second
// one is made. Without a collection the result is null.
TSeedItem* RegisterSeed(TSeedItems* vItems) {
    if (vItems == nullptr) return nullptr;
    if (TSeedItem* seed = vItems->Find(std::string(Seed))) return seed;
    auto* seed = TSeedItem::Create<TFormSeed>(vItems, std::string(Seed), TFormClass::Of<TAddNewAccountForm>());
    seed->SetIsModal(true);
    seed->SetCaption(std::string(Caption));
    // A look-up's helper, no menu lists it; the dialog checks the card's rights.
    seed->SetOptions({doInternal});
    return seed;
}

// Finds the look-up edit that asked for the dialog. The EditControl parameter may hold the edit
// itself or its name: an object is tried first, and if it is missing or of another class the
// parameter's text is looked up as a name. The result can be null, which both dialogs take to mean
// that nothing can be inserted.
TprmLookupEdit* ParamLookupEdit(const std::shared_ptr<IMiscParams>& vParams) {
    if (!vParams) return nullptr;
    const IParamItem* item = vParams->ItemOfName("EditControl");
    if (item == nullptr) return nullptr;
    if (auto* edit = dynamic_cast<TprmLookupEdit*>(prmClasses::ParamAsObject(item))) return edit;
    return vqePickers::FindLookupEdit(item->GetAsString());
}

// Needs a connected session and two rights, the card itself and its insert right: for
// "AccountsCard" these are "AccountsCard" and "AccountsCard.Insert". The session is tested first
// because the rights are asked of it. The draft dialog uses this as well.
bool MayInsert(const std::string& vCard) {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() && session->IsAllow(vCard) && session->IsAllow(vCard + ".Insert");
}

} // namespace AddNewAccount

namespace {

// A template because the edits are of different types. Each edit is 24 high and the callers step
// vTop by 30 (8, 38, 68, 98), which leaves a gap of 6 between rows.
template <class TEdit>
void anaPlace(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop,
              Integer vTabOrder) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(90);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(8, vTop, 384, 24);
    vEdit.SetTabOrder(vTabOrder);
}

} // namespace

// The grid is made with rtl::New and held by AccDescriptorsGridOwned; AccDescriptorsGrid is a
// reference to that object. The holder must therefore be declared before the reference in the
// class, since members are initialised in the order of declaration.
TAddNewAccountForm::TAddNewAccountForm()
    : AccDescriptorsGridOwned(rtl::New<TaccDescriptorsGrid>()), AccDescriptorsGrid(*AccDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewAccountForm", AddNewAccount::Caption, 400, 330, true);
    anaPlace(NameEdit, this, "NameEdit", "الاسم", 8, 0);
    anaPlace(CodeEdit, this, "CodeEdit", "الرمز", 38, 1);
    anaPlace(AccParentEdit, this, "AccParentEdit", "الدفتر", 68, 2);
    AccParentEdit.SetLeach(lchParents);
    anaPlace(AcgEdit, this, "AcgEdit", "مجموعة الحساب", 98, 3);
    AccDescriptorsGrid.SetName("AccDescriptorsGrid");
    AccDescriptorsGrid.SetParent(this);
    // The grid ends at 130 + 124 = 254, and the check box follows at 262. A change of this height
    // moves the check box, the buttons and the frame height of 330 with it.
    AccDescriptorsGrid.SetBounds(8, 130, 384, 124);
    AccDescriptorsGrid.SetDrawFullRows(true);
    AccDescriptorsGrid.SetShowIndicator(false);
    AccDescriptorsGrid.SetScrollBars(TprmCustomScrollControl::ssNone);
    AccDescriptorsGrid.SetTabOrder(4);
    IsContactChk.SetName("IsContactChk");
    IsContactChk.SetParent(this);
    IsContactChk.SetCaption(_("جهه اتصال"));
    IsContactChk.SetBounds(98, 262, 294, 24);
    IsContactChk.SetTabOrder(5);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {196, 294, 292, 322});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(6);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"), {298, 294, 394, 322});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(7);
    // Comes after the last control is placed, so that the mirroring covers them all.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The descriptors with empty values, for a record that does not exist yet.
    if (AccDescriptorsGrid.Transaction() != nullptr) AccDescriptorsGrid.ReadGrid(-1, prmClasses::MakeParams());
    NameEdit.SetFocus();
}

// The controls are members, destroyed after this body but before the base form. They are taken off
// the form first, so that it does not keep pointers to controls that are gone. A control added to
// the form must be added to this list too.
TAddNewAccountForm::~TAddNewAccountForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &CodeEdit, &AccParentEdit, &AcgEdit,
                                                              &AccDescriptorsGrid, &IsContactChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

bool TAddNewAccountForm::CanInsert() const {
    return AddNewAccount::MayInsert("AccountsCard");
}

// Runs when the caller's parameters arrive and ties the dialog to the edit that will receive the
// new ID. Without that edit, or without the insert right, the name, the parent and OK are
// disabled.
void TAddNewAccountForm::DoParamsChanged() {
    TvqForm::DoParamsChanged();
    FEditControl = AddNewAccount::ParamLookupEdit(Params());
    const bool enabled = FEditControl != nullptr && CanInsert();
    NameEdit.SetEnabled(enabled);
    AccParentEdit.SetEnabled(enabled);
    OKBtn.SetEnabled(enabled);
    // The text typed in the look-up becomes the proposed name only while the edit has no record
    // chosen (Data is 0). Params() cannot be null here, because the edit was found through it.
    if (FEditControl != nullptr && FEditControl->Data() == 0)
        NameEdit.SetText(rtl::Trim(prmClasses::ParamAsString(Params()->ItemOfName("EditText"))));
    // Brings back the parent and the contact mark that SaveOptions stored; with no stored mark the
    // box is cleared.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected()) {
        AccParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewAccount::LastAccParent));
        IsContactChk.SetChecked(session->UserOptions().GetAsBooleanDef(AddNewAccount::LastAccIsContact, false));
    }
}

// The checks apply to OK alone, so Cancel is never held up by an empty field. They are also left
// out once FNewID is set, because the account then exists and a repeated close has nothing more to
// check. The first argument of a validator is the condition that makes it fail.
void TAddNewAccountForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk || FNewID != 0) return;
    // OK is disabled for them, but a close asked in code must not insert either.
    TprmValidateItem::Create(FEditControl == nullptr || !CanInsert(), _(std::string(AddNewAccount::NoInsertRightMsg)),
                             vkError, &NameEdit);
    // Trimmed as in InsertAccount, so a name of spaces counts as empty.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _(std::string(AddNewAccount::EmptyNameMsg)), vkError,
                             &NameEdit);
    // 0 means that no parent is chosen.
    TprmValidateItem::Create(AccParentEdit.Data() == 0, _(std::string(AddNewAccount::EmptyParentMsg)), vkError,
                             &AccParentEdit);
    AccDescriptorsGrid.InitPostValidators();
}

// The base form is asked first, and its refusal ends the close before anything is saved or
// inserted. The options are saved on Cancel too.
bool TAddNewAccountForm::CloseQuery() {
    if (!TvqForm::CloseQuery()) return false;
    // Kept before the creation, so that they survive a failed one.
    SaveOptions();
    if (ModalResult() == mrOk) InsertAccount();
    return true;
}

// Does nothing without a connected session, as there are no user options to write to.
void TAddNewAccountForm::SaveOptions() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return;
    session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, static_cast<Integer>(AccParentEdit.Data()));
    session->UserOptions().SetAsBoolean(AddNewAccount::LastAccIsContact, IsContactChk.Checked());
}

// Creates the account, then hands its ID to the look-up edit. The edit and the right are tested
// again here, independently of the validators.
void TAddNewAccountForm::InsertAccount() {
    // A second OK (the close asked again) keeps the account already made.
    if (FNewID != 0 || FEditControl == nullptr || !CanInsert()) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr) return;
    // Declared outside the lambda, so that the ID is still at hand once the transaction work is
    // done.
    Integer id = 0;
    // The account and its descriptor values together, or neither.
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLTransaction&) {
            id = vqaClasses::SpeedInsertAccount(*agent, rtl::Trim(NameEdit.Text()), rtl::Trim(CodeEdit.Text()),
                                                static_cast<Integer>(AccParentEdit.Data()),
                                                static_cast<Integer>(AcgEdit.Data()), IsContactChk.Checked());
            // The descriptor values are stored under the account's ID, so they can only be written
            // after the insert, and not when it gave 0.
            if (id != 0) AccDescriptorsGrid.WriteGrid(id, prmClasses::MakeParams());
        },
        false);
    // Reached only when TRExecute returns. If it throws, FNewID stays 0, and a later OK tries the
    // insert again.
    FNewID = id;
    if (id == 0) return;
    // The look-up now shows the new account. Its form goes into edit mode if it has one; an edit
    // outside a database form just gets the value.
    FEditControl->SetData(id);
    if (TprmDBForm* form = FEditControl->ParentDBForm()) form->Edit();
}
