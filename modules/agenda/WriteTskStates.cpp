// The task state dialog.

#include "modules/agenda/WriteTskStates.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnGrids.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

// Records a state with a note for a task, or shows such an entry again without changing it.
// DoWriteTskState fills the disabled task and state fields, and after OK passes the note to the
// agent inside InTransaction. DoShowTskState loads a stored entry and sets FShowOnly, which lifts
// the demand for a note. A static initialiser at the end puts DoWriteTskState into a hook of
// agnGrids, through which the task grid reaches the dialog.
TWriteTskStatesForm::TWriteTskStatesForm() {
    vqeDialogControls::Frame(*this, "WriteTskStatesForm", WriteTskStates::Caption, 420, 260, true);
    agnDBForms::PlaceEdit(TasksEdit, this, "TasksEdit", "المهمة", 8, 8, 404);
    agnDBForms::PlaceEdit(TskStatesEdit, this, "TskStatesEdit", "الحالة", 8, 38, 404);
    prmCtrls::EnableControls({&TasksEdit, &TskStatesEdit}, false);
    agnDBForms::PlaceControl(NoteEdit, this, "NoteEdit", {8, 68, 412, 196});
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {204, 202, 304, 230});
    OKBtn.SetModalResult(mrOk);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {312, 202, 412, 230});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 238, 420, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Spring = true;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWriteTskStatesForm::~TWriteTskStatesForm() {
    BeforeDestruction();
    agnDBForms::Detach({&TasksEdit, &TskStatesEdit, &NoteEdit, &OKBtn, &CancelBtn, &StatusBar});
}

void TWriteTskStatesForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // A stored note may be empty and cannot be edited when shown, so demanding one there would
    // leave the user an error they could not correct.
    if (vCloseMode != mrOk || FShowOnly) return;
    TprmValidateItem::Create(rtl::Trim(NoteEdit.Text()).empty(), prmLangs::_(WriteTskStates::EmptyNoteMsg), vkError,
                             &NoteEdit);
}

namespace WriteTskStates {

bool DoWriteTskState(Int64 vTask, Integer vState) {
    if (vTask == 0 || vState == 0) return false;
    auto* form = TprmForm::CreateModal<TWriteTskStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->TasksEdit.Lookup(vTask);
    form->TskStatesEdit.Lookup(vState);
    if (form->ShowModal() != mrOk) return false;
    // The note is passed on as typed; trimming serves only the check for emptiness.
    const std::string note = form->NoteEdit.Text();
    // Stays 0 unless the agent returns an ID, and 0 becomes false for the caller.
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = agnDBForms::Agent().WriteTskState(vTask, vState, note); });
    return id != 0;
}

bool DoShowTskState(Int64 vStateItem) {
    if (vStateItem == 0) return false;
    const TTskItemsRec item = agnDBForms::Agent().LookupTskState(vStateItem);
    // The lookup returns a record in either case, so only a matching ID proves that the item was
    // found.
    if (item.ID != vStateItem) return false;
    auto* form = TprmForm::CreateModal<TWriteTskStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FShowOnly = true;
    form->TasksEdit.Lookup(item.Task);
    form->TskStatesEdit.Lookup(item.State);
    form->NoteEdit.SetText(item.Note);
    form->NoteEdit.SetReadOnly(true);
    form->OKBtn.SetVisible(false);
    return form->ShowModal() == mrOk;
}

} // namespace WriteTskStates

namespace {

// The task grid opens this dialog.
const bool sAgnTskStateEntryInstalled = [] {
    // Runs during static initialisation, so the hook is filled without any explicit call.
    agnGrids::WriteTskStateEntry() = [](Int64 vTask, Integer vState) {
        return WriteTskStates::DoWriteTskState(vTask, vState);
    };
    // The value only gives the constant something to hold; the assignment above is what matters.
    return true;
}();

} // namespace
