// What the quick-creation dialogs share.

#include "modules/accounting/dialogs/vqaAddNewBase.h"

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/vqeDscDataGrid.h"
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

namespace vqaAddNewBase {

// Provides the common course of the quick-creation dialogs, from registering their seed to handing
// the new record to the look-up. DoParamsChanged finds the look-up that asked, the close
// validators check right and name, and CloseQuery then calls the derived class's InsertRecord.
// InsertWith is the shared way to create there: it runs the given function and the descriptor
// write in one transaction and keeps the id in FNewID. A nonzero FNewID marks the work as done, so
// later closes neither validate nor create again. Registering a name twice returns the first seed
// unchanged.
TSeedItem* RegisterSeed(TSeedItems* vItems, std::string_view vName, const TFormClass& vFormClass) {
    if (vItems == nullptr) return nullptr;
    if (TSeedItem* seed = vItems->Find(std::string(vName))) return seed;
    auto* seed = TSeedItem::Create<TFormSeed>(vItems, std::string(vName), vFormClass);
    seed->SetIsModal(true);
    seed->SetCaption(std::string(AddNewAccount::Caption));
    // A look-up's helper, no menu lists it; the dialog checks the card's rights.
    seed->SetOptions({doInternal});
    return seed;
}

} // namespace vqaAddNewBase

TAddNewElementForm::~TAddNewElementForm() {
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Callers need only one null test: a session that exists but is not connected also gives nullptr.
TvqeSession* TAddNewElementForm::ConnectedSession() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session : nullptr;
}

void TAddNewElementForm::DoParamsChanged() {
    TvqForm::DoParamsChanged();
    FEditControl = AddNewAccount::ParamLookupEdit(Params());
    // The typed text becomes the name only when the look-up holds no record, so the name of a
    // record already chosen is not proposed again. Blanks around it go: "  Cash " becomes "Cash".
    if (FEditControl != nullptr && FEditControl->Data() == 0)
        NameEdit.SetText(rtl::Trim(prmClasses::ParamAsString(Params()->ItemOfName("EditText"))));
}

void TAddNewElementForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // Once a record exists a further OK only closes, so its checks are skipped.
    if (vCloseMode != mrOk || FNewID != 0) return;
    // OK is disabled for them, but a close asked in code must not insert either.
    TprmValidateItem::Create(!MayCreate(), _(std::string(AddNewAccount::NoInsertRightMsg)), vkError, &NameEdit);
    // A name of blanks alone counts as empty.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _(std::string(AddNewAccount::EmptyNameMsg)), vkError,
                             &NameEdit);
    DoInitInsertValidators();
}

bool TAddNewElementForm::CloseQuery() {
    // When the base refuses the close, neither options nor record are written. Otherwise
    // SaveOptions runs for Cancel as well as OK.
    if (!TvqForm::CloseQuery()) return false;
    // Kept before the creation, so that they survive a failed one.
    SaveOptions();
    if (ModalResult() == mrOk) InsertRecord();
    return true;
}

void TAddNewElementForm::PlaceCheck(TprmCheckBox& vCheck, const char* vName, const char* vCaption, Integer vLeft,
                                    Integer vTop, Integer vWidth, Integer vTabOrder) {
    vCheck.SetName(vName);
    vCheck.SetParent(this);
    vCheck.SetCaption(_(vCaption));
    vCheck.SetBounds(vLeft, vTop, vWidth, 24);
    vCheck.SetTabOrder(vTabOrder);
}

void TAddNewElementForm::PlaceDescriptors(TvqeElmDscDataGrid& vGrid, const char* vName, Integer vTop,
                                          Integer vTabOrder) {
    vGrid.SetName(vName);
    vGrid.SetParent(this);
    vGrid.SetBounds(8, vTop, 384, 124);
    vGrid.SetDrawFullRows(true);
    vGrid.SetShowIndicator(false);
    vGrid.SetScrollBars(TprmCustomScrollControl::ssNone);
    vGrid.SetTabOrder(vTabOrder);
}

// Uses two tab positions, vTabOrder for OK and the next for Cancel, so a control placed after them
// starts at vTabOrder + 2.
void TAddNewElementForm::PlaceButtons(Integer vTop, Integer vTabOrder, bool vOKDefault) {
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {196, vTop, 292, vTop + 28});
    OKBtn.SetModalResult(mrOk);
    if (vOKDefault) OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(vTabOrder);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"), {298, vTop, 394, vTop + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(vTabOrder + 1);
}

// Belongs at the end of a derived constructor, when the controls have their bounds and the grid
// its setup. Without a transaction the descriptors are not read.
void TAddNewElementForm::FinishLayout(TvqeElmDscDataGrid& vGrid) {
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The descriptors with empty values, for a record that does not exist yet.
    if (vGrid.Transaction() != nullptr) vGrid.ReadGrid(-1, prmClasses::MakeParams());
    NameEdit.SetFocus();
}

void TAddNewElementForm::InsertWith(TvqeElmDscDataGrid& vGrid,
                                    const std::function<Integer(TAccAgent&, TvqeSession&)>& vCreate) {
    // A second OK (the close asked again) keeps the record already made.
    if (FNewID != 0 || !MayCreate()) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr) return;
    // Lives outside the lambda so that the id is still known after the transaction.
    Integer id = 0;
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLTransaction&) {
            id = vCreate(*agent, *session);
            // The descriptor values are stored under the new id, so they can only follow the
            // creation; an id of 0 means nothing was made and skips them.
            if (id != 0) vGrid.WriteGrid(id, prmClasses::MakeParams());
        },
        false);
    // Set only after the transaction has returned. If it throws, FNewID stays 0 and another OK can
    // try again.
    FNewID = id;
    // Without a look-up the id is available through NewID alone.
    if (id == 0 || FEditControl == nullptr) return;
    FEditControl->SetData(id);
    if (TprmDBForm* form = FEditControl->ParentDBForm()) form->Edit();
}
