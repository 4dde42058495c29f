// The CRM state dialog.

#include "modules/agenda/WriteCrmStates.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnElements.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrls.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

// Serves two uses with one form: DoWriteCRMState records a mark with a note for a CRM item, and
// DoShowCRMState displays a stored record read-only. Both read a row first and create the form
// only when it was found, then fill the controls before ShowModal. FUseNote, taken from the mark's
// row, decides whether closing with OK demands a note. Only the first function writes, through the
// agent inside InTransaction.
TWriteCrmStatesForm::TWriteCrmStatesForm() {
    vqeDialogControls::Frame(*this, "WriteCrmStatesForm", WriteCrmStates::Caption, 420, 250, true);
    agnDBForms::PlaceEdit(CrmEdit, this, "CrmEdit", "المهمه", 8, 8, 404);
    agnDBForms::PlaceEdit(MarkEdit, this, "MarkEdit", "العلامة", 8, 38, 404);
    MarkEdit.SetCRMMarksLeach(cmlStates);
    agnDBForms::PlaceControl(NoteEdit, this, "NoteEdit", {8, 68, 412, 178});
    agnDBForms::PlaceEdit(CreateDateEdit, this, "CreateDateEdit", "تاريخ الانشاء", 8, 186, 404, 110);
    agnDBForms::PlaceEdit(CreateUserEdit, this, "CreateUserEdit", "مستخدم الانشاء", 8, 216, 404, 110);
    prmCtrls::EnableControls({&CrmEdit, &MarkEdit, &CreateDateEdit, &CreateUserEdit}, false);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWriteCrmStatesForm::~TWriteCrmStatesForm() {
    BeforeDestruction();
    agnDBForms::Detach({&CrmEdit, &MarkEdit, &NoteEdit, &CreateDateEdit, &CreateUserEdit});
}

// Sets the focus after the inherited start-up, on the one field the constructor leaves enabled.
void TWriteCrmStatesForm::DoStartUp() {
    TagnForm::DoStartUp();
    NoteEdit.SetFocus();
}

void TWriteCrmStatesForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // Both parts must hold: a mark without CrmkUseNote accepts an empty note, while one with it
    // refuses even a note of blanks. DoShowCRMState leaves FUseNote false, so a stored record
    // without a note can still be closed.
    TprmValidateItem::Create(FUseNote && rtl::Trim(NoteEdit.Text()).empty(), prmLangs::_(WriteCrmStates::EmptyNoteMsg),
                             vkError, &NoteEdit);
}

namespace WriteCrmStates {

bool DoWriteCRMState(Int64 vCRM, Integer vState) {
    if (vCRM == 0 || vState == 0) return false;
    TvqeSession* session = vqeSession();
    // The transaction is needed as well as the session, because the mark is read through it before
    // the form exists.
    if (session == nullptr || session->Transaction() == nullptr) return false;
    const TManagedParams mark =
        prmDB::LookupRowEx(*session->Transaction(), TSQLName("CrmMarks"), TSQLName("CrmkID"), vState);
    if (mark.Count() == 0) return false;
    TManagedParams row = mark;
    auto* form = TprmForm::CreateModal<TWriteCrmStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->CrmEdit.Lookup(vCRM);
    form->MarkEdit.Lookup(vState);
    // Has to be set before ShowModal, since the validator reads it when the dialog closes.
    form->FUseNote = row.Find("CrmkUseNote").AsBoolean();
    // The user and the time are for display only: the agent receives just the item, the mark and
    // the note.
    const TUserItem* user = session->GetLoginUser();
    form->CreateUserEdit.SetText(user != nullptr ? user->Name : std::string());
    form->CreateDateEdit.SetText(agnDBForms::DateTimeText(rtl::Now()));
    if (form->ShowModal() != mrOk) return false;
    const std::string note = form->NoteEdit.Text();
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = agnDBForms::Agent().WriteCRMState(vCRM, vState, note); });
    return id != 0;
}

bool DoShowCRMState(Int64 vState) {
    if (vState == 0) return false;
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return false;
    // Here vState is the ID of a stored state record, not of a mark as in DoWriteCRMState.
    TManagedParams row =
        prmDB::LookupRowEx(*session->Transaction(), TSQLName("viewCrmdStates"), TSQLName("CmstID"), vState);
    // Since vState is not 0 at this point, a CmstID of 0 means that no record was found.
    if (row.Find("CmstID").AsInt64() == 0) return false;
    auto* form = TprmForm::CreateModal<TWriteCrmStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->CrmEdit.Lookup(row.Find("CmstData").AsInt64());
    form->NoteEdit.SetText(row.Find("CmstNote").AsString());
    form->NoteEdit.SetReadOnly(true);
    form->NoteEdit.SetColor(clBtnFace);
    form->CreateUserEdit.SetText(row.Find("CmstUserName").AsString());
    form->CreateDateEdit.SetText(agnDBForms::DateTimeText(row.Find("CmstCreateDate").AsDateTime()));
    // The view's row already holds the mark's name and ID, so the field is filled from them
    // without a Lookup.
    form->MarkEdit.SetInfo(row.Find("CrmkName").AsString(), row.Find("CmstMark").AsInt64());
    // The form supplies this button through a call that can give null, hence the test before
    // hiding it.
    if (TprmButton* ok = form->OKBtn()) ok->SetVisible(false);
    return form->ShowModal() == mrOk;
}

} // namespace WriteCrmStates
