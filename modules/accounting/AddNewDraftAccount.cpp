// The quick draft-account dialog.

#include "modules/accounting/AddNewDraftAccount.h"

#include "modules/accounting/AddNewAccount.h"
#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlVariant.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <vector>

using prmLangs::_;

namespace AddNewDraftAccount {

// Works like the account dialog's RegisterSeed and shares its caption, but has a seed name of its
// own, so both can stand in one collection.
TSeedItem* RegisterSeed(TSeedItems* vItems) {
    if (vItems == nullptr) return nullptr;
    if (TSeedItem* seed = vItems->Find(std::string(Seed))) return seed;
    auto* seed = TSeedItem::Create<TFormSeed>(vItems, std::string(Seed), TFormClass::Of<TAddNewDraftAccountForm>());
    seed->SetIsModal(true);
    seed->SetCaption(std::string(AddNewAccount::Caption));
    seed->SetOptions({doInternal});
    return seed;
}

} // namespace AddNewDraftAccount

namespace {

// The edit's field name, or the elements' own when the edit names none.
std::string andField(const std::string& vField, const char* vDefault) {
    // An empty field name gives the default: "" with "ElmID" becomes "ElmID", while a name that is
    // set is kept.
    return vField.empty() ? std::string(vDefault) : vField;
}

} // namespace

// Owns the grid in the same way as the account dialog: the holder must be declared before the
// reference that is bound to its object.
TAddNewDraftAccountForm::TAddNewDraftAccountForm()
    : AccDescriptorsGridOwned(rtl::New<TaccDescriptorsGrid>()), AccDescriptorsGrid(*AccDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewDraftAccountForm", AddNewAccount::Caption, 400, 270, true);
    // Counts rows and tab stops at once. For the two edits it gives both the top (8 + 30 * 0 = 8,
    // 8 + 30 * 1 = 38) and the tab order; from the check boxes on it is the tab order alone and
    // the positions are fixed numbers.
    Integer row = 0;
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 30 * row, 384, 24);
        // The increment must stay in the last use of row, since SetBounds above needs the value
        // before it.
        vEdit.SetTabOrder(row++);
    };
    place(NameEdit, "NameEdit", "الاسم");
    place(AccParentEdit, "AccParentEdit", "الدفتر");
    AccParentEdit.SetLeach(lchParents);
    IsDraftChk.SetName("IsDraftChk");
    IsDraftChk.SetParent(this);
    IsDraftChk.SetCaption(_("مؤقت"));
    // Both check boxes share the line at 68: this one ends at 98 + 140 = 238 and the next starts
    // at 244.
    IsDraftChk.SetBounds(98, 68, 140, 24);
    IsDraftChk.SetTabOrder(row++);
    IsContactChk.SetName("IsContactChk");
    IsContactChk.SetParent(this);
    IsContactChk.SetCaption(_("جهه اتصال"));
    IsContactChk.SetBounds(244, 68, 148, 24);
    IsContactChk.SetTabOrder(row++);
    AccDescriptorsGrid.SetName("AccDescriptorsGrid");
    AccDescriptorsGrid.SetParent(this);
    AccDescriptorsGrid.SetBounds(8, 98, 384, 124);
    AccDescriptorsGrid.SetDrawFullRows(true);
    AccDescriptorsGrid.SetShowIndicator(false);
    AccDescriptorsGrid.SetScrollBars(TprmCustomScrollControl::ssNone);
    AccDescriptorsGrid.SetTabOrder(row++);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {196, 234, 292, 262});
    OKBtn.SetModalResult(mrOk);
    // The counter has reached 5 here and Cancel gets 6, so a control placed earlier with row++
    // moves the later ones along without edits.
    OKBtn.SetTabOrder(row++);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"), {298, 234, 394, 262});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(row++);
    // Must follow the last placed control, or those added after it would keep their unmirrored
    // positions.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (AccDescriptorsGrid.Transaction() != nullptr) AccDescriptorsGrid.ReadGrid(-1, prmClasses::MakeParams());
    NameEdit.SetFocus();
}

// Detaches the member controls while they are still alive, since they are destroyed before the
// base form. The list has to name every control that the constructor puts on the form.
TAddNewDraftAccountForm::~TAddNewDraftAccountForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &AccParentEdit, &IsDraftChk, &IsContactChk,
                                                              &AccDescriptorsGrid, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Asked apart from CanInsert, because it also decides whether the draft box may be cleared at all.
bool TAddNewDraftAccountForm::CanInsertAccount() const {
    return AddNewAccount::MayInsert("AccountsCard");
}

// The right needed depends on the draft box at the moment of the call, so the answer can change
// while the dialog is open. That is why it is asked again on closing and before the insert.
bool TAddNewDraftAccountForm::CanInsert() const {
    return IsDraftChk.Checked() ? AddNewAccount::MayInsert("DraftAccountsCard") : CanInsertAccount();
}

void TAddNewDraftAccountForm::DoParamsChanged() {
    TvqForm::DoParamsChanged();
    FEditControl = AddNewAccount::ParamLookupEdit(Params());
    // The insert right plays no part here, unlike in the account dialog: the user can still switch
    // the draft box and so change which right is needed. It is tested on closing.
    const bool enabled = FEditControl != nullptr;
    NameEdit.SetEnabled(enabled);
    AccParentEdit.SetEnabled(enabled);
    OKBtn.SetEnabled(enabled);
    // A record already chosen in the edit keeps its text from being proposed as a new name.
    if (FEditControl != nullptr && FEditControl->Data() == 0)
        NameEdit.SetText(rtl::Trim(prmClasses::ParamAsString(Params()->ItemOfName("EditText"))));
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected()) {
        AccParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewAccount::LastAccParent));
        IsDraftChk.SetChecked(session->UserOptions().GetAsBooleanDef(AddNewDraftAccount::LastAccIsDraft, false));
    }
    // Without the right to open accounts only a draft can be made.
    if (!CanInsertAccount()) {
        IsDraftChk.SetChecked(true);
        IsDraftChk.SetEnabled(false);
    }
}

// Adds its checks for OK only, and only while no record has been made. CanInsert sees the draft
// box as it stands at this moment.
void TAddNewDraftAccountForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk || FNewID != 0) return;
    TprmValidateItem::Create(FEditControl == nullptr || !CanInsert(), _(std::string(AddNewAccount::NoInsertRightMsg)),
                             vkError, &NameEdit);
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _(std::string(AddNewAccount::EmptyNameMsg)), vkError,
                             &NameEdit);
}

bool TAddNewDraftAccountForm::CloseQuery() {
    if (!TvqForm::CloseQuery()) return false;
    // Saved before the insert, so the choices remain even if the insert throws; Cancel saves them
    // as well.
    SaveOptions();
    if (ModalResult() == mrOk) InsertRecord();
    return true;
}

void TAddNewDraftAccountForm::SaveOptions() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return;
    // The same option as in the account dialog, so a parent chosen in one is proposed in the
    // other. The draft mark has an option of its own.
    session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, static_cast<Integer>(AccParentEdit.Data()));
    session->UserOptions().SetAsBoolean(AddNewDraftAccount::LastAccIsDraft, IsDraftChk.Checked());
}

// Makes either a draft or a full account, depending on the draft box, and passes the new ID to the
// look-up edit. A second call after a success returns at once, because FNewID is set.
void TAddNewDraftAccountForm::InsertRecord() {
    if (FNewID != 0 || FEditControl == nullptr || !CanInsert()) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    // Everything needed is checked before any work begins; if something is missing, FNewID stays 0
    // and the edit is left alone.
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr) return;
    const std::string name = rtl::Trim(NameEdit.Text());
    const auto parent = static_cast<Integer>(AccParentEdit.Data());
    Integer id = 0;
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLTransaction&) {
            // A draft is inserted by the session into DraftAccounts, under the field names of the
            // look-up edit where it gives them. An account goes through SpeedInsertAccount, with 0
            // as the group because this dialog has no field for it.
            if (IsDraftChk.Checked()) {
                // A draft takes over the department of its parent. Department 4 is written as 4,
                // while 0 means none and is written as NULL, so that no 0 ends up in
                // ElmDepartment.
                const Integer department = session->LookupElmInfo(parent).Department;
                // The last two lists belong together by position: a field added to the first needs
                // its value at the same place in the second.
                id = session->SpeedInsert(name, parent, "DraftAccounts", andField(FEditControl->KeyField, "ElmID"),
                                          andField(FEditControl->NameField, "ElmName"),
                                          andField(FEditControl->ParentField, "ElmParent"), {"ElmDepartment"},
                                          {department != 0 ? Variant(department) : Variant(Variant::NullValue{})});
            } else {
                id = vqaClasses::SpeedInsertAccount(*agent, name, parent, 0, IsContactChk.Checked());
            }
            // Serves both branches and runs inside the same transaction, so a record and its
            // descriptor values are stored together. An ID of 0 means there is no record to attach
            // them to.
            if (id != 0) AccDescriptorsGrid.WriteGrid(id, prmClasses::MakeParams());
        },
        false);
    // Set after the transaction work has returned. An exception skips it, and the next OK can
    // insert again.
    FNewID = id;
    if (id == 0) return;
    // The edit gets the ID of whichever record was made, and its form, if there is one, is then
    // put into edit mode.
    FEditControl->SetData(id);
    if (TprmDBForm* form = FEditControl->ParentDBForm()) form->Edit();
}
