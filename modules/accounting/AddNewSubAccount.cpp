// The quick sub-account dialog.

#include "modules/accounting/AddNewSubAccount.h"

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
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

namespace AddNewSubAccount {

// Builds and runs the dialog that adds one sub-account. DoParamsChanged fills the edits from the
// parameter bag and the user's stored options, DoInitCloseValidators checks the input on OK, and
// CloseQuery stores the options again and has the record inserted. FNewID ties these steps
// together: it stays 0 until an insert has given an id, and once it is set both the checks and a
// second insert are skipped. FEditControl, taken from the parameters, is the look-up that receives
// the new id; it is null when a list opened the dialog.
TSeedItem* RegisterSeed(TSeedItems* vItems) {
    if (vItems == nullptr) return nullptr;
    // A repeated call hands back the seed already listed instead of adding a second one under the
    // same name.
    if (TSeedItem* seed = vItems->Find(std::string(Seed))) return seed;
    auto* seed = TSeedItem::Create<TFormSeed>(vItems, std::string(Seed), TFormClass::Of<TAddNewSubAccountForm>());
    seed->SetIsModal(true);
    seed->SetCaption(std::string(AddNewAccount::Caption));
    seed->SetOptions({doInternal});
    return seed;
}

} // namespace AddNewSubAccount

TAddNewSubAccountForm::TAddNewSubAccountForm()
    : sbaDescriptorsGridOwned(rtl::New<TsbaDescriptorsGrid>()), sbaDescriptorsGrid(*sbaDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewSubAccountForm", AddNewAccount::Caption, 400, 330, true);
    Integer row = 0;
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 30 * row, 384, 24);
        vEdit.SetTabOrder(row++);
    };
    place(NameEdit, "NameEdit", "الاسم");
    place(CodeEdit, "CodeEdit", "الرمز");
    CodeEdit.SetButtonStyle(ebsEllipsis);
    CodeEdit.OnButtonClick = [this] { CodeEditButtonClick(); };
    place(ParentEdit, "ParentEdit", "الدفتر");
    ParentEdit.SetLeach(lchParents);
    place(SbaAccountEdit, "SbaAccountEdit", "الحساب");
    SbaAccountEdit.SetLeach(lchChilds);
    SbaAccountEdit.SetFieldData("SbaAccount");
    sbaDescriptorsGrid.SetName("sbaDescriptorsGrid");
    sbaDescriptorsGrid.SetParent(this);
    sbaDescriptorsGrid.SetBounds(8, 130, 384, 124);
    sbaDescriptorsGrid.SetDrawFullRows(true);
    sbaDescriptorsGrid.SetShowIndicator(false);
    sbaDescriptorsGrid.SetScrollBars(TprmCustomScrollControl::ssNone);
    sbaDescriptorsGrid.SetTabOrder(row++);
    IsContactChk.SetName("IsContactChk");
    IsContactChk.SetParent(this);
    IsContactChk.SetCaption(_("جهه اتصال"));
    IsContactChk.SetBounds(98, 262, 294, 24);
    IsContactChk.SetTabOrder(row++);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {196, 294, 292, 322});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(row++);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"), {298, 294, 394, 322});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(row++);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // No sub-account exists yet, so the grid is read with -1 where WriteGrid later gets the real
    // id. Without a transaction the read is skipped.
    if (sbaDescriptorsGrid.Transaction() != nullptr) sbaDescriptorsGrid.ReadGrid(-1, prmClasses::MakeParams());
    NameEdit.SetFocus();
}

TAddNewSubAccountForm::~TAddNewSubAccountForm() {
    BeforeDestruction();
    // The handler captures this, so it is dropped before the members go.
    CodeEdit.OnButtonClick = nullptr;
    // The controls are members and are destroyed before the base class, so they leave their parent
    // first; otherwise it would be left with children that no longer exist.
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &CodeEdit, &ParentEdit, &SbaAccountEdit,
                                                              &sbaDescriptorsGrid, &IsContactChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

bool TAddNewSubAccountForm::CanInsert() const {
    return AddNewAccount::MayInsert("SubAccountsCard");
}

// The code is made for the book chosen at the moment of the click; picking another book later does
// not renew it here. Without a connected session the typed code stays.
void TAddNewSubAccountForm::CodeEditButtonClick() {
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        CodeEdit.SetText(session->GenerateCode(AddNewSubAccount::Table, static_cast<Integer>(ParentEdit.Data())));
}

void TAddNewSubAccountForm::DoParamsChanged() {
    TvqForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    FEditControl = AddNewAccount::ParamLookupEdit(params);
    // Opened from a list there is no look-up to fill: the dialog still creates.
    OKBtn.SetEnabled(CanInsert());
    // The typed text is proposed as a name only while the look-up holds no record; with one
    // chosen, its text belongs to that record.
    if (FEditControl != nullptr && FEditControl->Data() == 0)
        NameEdit.SetText(rtl::Trim(prmClasses::ParamAsString(params->ItemOfName("EditText"))));
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return;
    const Integer account = prmClasses::ParamAsInteger(params->ItemOfName("SbaAccount"));
    // An account in the parameters wins over the remembered one: 57 in the bag gives 57, while 0
    // falls back to the account stored by the last dialog.
    SbaAccountEdit.SetData(account != 0 ? account
                                        : session->UserOptions().GetAsInteger(AddNewSubAccount::LastSubAccount));
    ParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewSubAccount::LastSubAccParent));
    IsContactChk.SetChecked(session->UserOptions().GetAsBooleanDef(AddNewSubAccount::LastSubIsContact, false));
}

void TAddNewSubAccountForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // Cancel needs no checks, and neither does a form whose record is already made. The first
    // argument of each item below is the condition that makes it an error, hence the negated
    // right.
    if (vCloseMode != mrOk || FNewID != 0) return;
    TprmValidateItem::Create(!CanInsert(), _(std::string(AddNewAccount::NoInsertRightMsg)), vkError, &NameEdit);
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _(std::string(AddNewAccount::EmptyNameMsg)), vkError,
                             &NameEdit);
}

bool TAddNewSubAccountForm::CloseQuery() {
    if (!TvqForm::CloseQuery()) return false;
    // Runs for Cancel as well as OK, so the choices are remembered even when no record is made. A
    // refusal by the base class comes before it and stores nothing.
    SaveOptions();
    if (ModalResult() == mrOk) InsertSubAccount();
    return true;
}

void TAddNewSubAccountForm::SaveOptions() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return;
    session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccount, static_cast<Integer>(SbaAccountEdit.Data()));
    session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccParent, static_cast<Integer>(ParentEdit.Data()));
    session->UserOptions().SetAsBoolean(AddNewSubAccount::LastSubIsContact, IsContactChk.Checked());
}

void TAddNewSubAccountForm::InsertSubAccount() {
    // One dialog makes at most one record, even if CloseQuery runs again.
    if (FNewID != 0 || !CanInsert()) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr) return;
    Integer id = 0;
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLTransaction&) {
            id = vqaClasses::SpeedInsertSubAccount(
                *agent, rtl::Trim(NameEdit.Text()), rtl::Trim(CodeEdit.Text()), static_cast<Integer>(ParentEdit.Data()),
                static_cast<Integer>(SbaAccountEdit.Data()), IsContactChk.Checked(), AddNewSubAccount::Table);
            // The descriptor rows need the id of the new record, so they follow the insert, inside
            // the same transaction.
            if (id != 0) sbaDescriptorsGrid.WriteGrid(id, prmClasses::MakeParams());
        },
        false);
    // Set after the transaction, not inside it: if an exception leaves TRExecute, FNewID stays 0
    // and OK can try again.
    FNewID = id;
    if (id == 0 || FEditControl == nullptr) return;
    FEditControl->SetData(id);
    if (TprmDBForm* form = FEditControl->ParentDBForm()) form->Edit();
}
