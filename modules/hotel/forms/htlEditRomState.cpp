/*
 * Shows a room's present and new state, asks for a note and logs the change as one RomData row. It
 * also holds the two htlRomData helpers that the room class dialog uses: one lays out the labelled
 * edits, the other inserts the row. Control runs from DoEditRomState through Load and the modal
 * dialog to Save, which hands the edits' values to the insert.
 */
#include "modules/hotel/forms/htlEditRomState.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace htlRomData {

// One row of the rooms' log: its id as the database returns it (0 for NULL).
Int64 WriteRomData(const char* vGuid, Integer vRoom, Integer vID, const std::string& vNote) {
    TvqeSession* session = vqeSession();
    // Without a usable transaction nothing can be logged, so this throws; the callers do not test
    // for it.
    if (session == nullptr || !session->Connected() || session->Transaction() == nullptr)
        throw Exception("Cannot write the room's change: no database session");
    // RmdtID is the class or state passed in as vID, not a key of the new row. vGuid says which of
    // the two it is: "RomClasses" or "RomStates".
    std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(
        prmSQL::ForInsert("RomData", {"RmdtGuid", "RmdtRoom", "RmdtID", "RmdtNote"}, {"RmdtID"}).str());
    kvFields::WriteAsString(command->Param("RmdtGuid"), vGuid);
    kvFields::WriteAsInteger(command->Param("RmdtRoom"), vRoom);
    // A vID of 0 is stored as NULL and comes back as 0 from the read below.
    kvFields::WriteAsForeign(command->Param("RmdtID"), vID);
    kvFields::WriteAsString(command->Param("RmdtNote"), vNote);
    // An insert that gives no row back raises, so a result of 0 can only stand for a stored NULL
    // and not for a failed write.
    if (!command->Execute(true) || command->Done()) throw Exception("Cannot write the room's change: no row returned");
    return kvFields::ReadAsInt64(command->Field("RmdtID"));
}

// The dialog's edits in rows, labelled, down its left side.
void PlaceEdits(TCustomForm& vForm, const std::initializer_list<std::pair<TWinControl*, const char*>>& vEdits) {
    // Each edit is 24 high in a step of 30, so three edits sit at 8, 38 and 68 with tab orders 0
    // to 2. Both dialogs rely on this by starting their note at 98 with tab order 3.
    Integer top = 8;
    Integer order = 0;
    for (const auto& [edit, label] : vEdits) {
        edit->SetParent(&vForm);
        // Labels are set through the lookup edits' own methods; another kind of control is still
        // placed, but without a label.
        if (auto* labelled = dynamic_cast<TvqeLookupEdit*>(edit)) {
            labelled->SetLabelStyle(elsLabel);
            labelled->SetLabelWidth(90);
            labelled->SetLabelText(prmLangs::_(label));
        }
        edit->SetBounds(8, top, 384, 24);
        edit->SetTabOrder(order++);
        top += 30;
    }
}

} // namespace htlRomData

ThtlEditRomStateForm::ThtlEditRomStateForm() {
    vqeDialogControls::Frame(*this, "htlEditRomStateForm", prmLangs::_(std::string(htlEditRomState::Caption)), 400,
                             200, true);
    RoomsEdit.SetName("RoomsEdit");
    FromStatesEdit.SetName("FromStatesEdit");
    ToStatesEdit.SetName("ToStatesEdit");
    htlRomData::PlaceEdits(*this, {{&RoomsEdit, "الغرفه"}, {&FromStatesEdit, "من الحاله"}, {&ToStatesEdit, "الى الحاله"}});
    NoteEdit.SetName("NoteEdit");
    NoteEdit.SetParent(this);
    NoteEdit.SetBounds(8, 98, 384, 94);
    NoteEdit.SetTabOrder(3);
    // All three lookups are locked, since the caller has already chosen the new state. The note is
    // the one thing left to fill in.
    RoomsEdit.SetReadOnly(true);
    FromStatesEdit.SetReadOnly(true);
    ToStatesEdit.SetReadOnly(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlEditRomStateForm::~ThtlEditRomStateForm() {
    BeforeDestruction();
    // The members are destroyed before the base class, so they are taken off the form while both
    // still exist.
    for (TControl* control : std::initializer_list<TControl*>{&RoomsEdit, &FromStatesEdit, &ToStatesEdit, &NoteEdit})
        control->SetParent(nullptr);
}

void ThtlEditRomStateForm::Load(Integer vRoom, Integer vFrom, Integer vTo) {
    RoomsEdit.SetData(vRoom);
    FromStatesEdit.SetData(vFrom);
    ToStatesEdit.SetData(vTo);
    BuildLinks();
}

Int64 ThtlEditRomStateForm::Save() {
    return htlRomData::WriteRomData("RomStates", static_cast<Integer>(RoomsEdit.Data()),
                                    static_cast<Integer>(ToStatesEdit.Data()), NoteEdit.Text());
}

namespace htlEditRomState {

bool DoEditRomState(Integer vRoom, Integer vFrom, Integer vTo) {
    TvqeSession* session = vqeSession();
    // A user without the right, or with no session, gets false and sees no dialog.
    if (session == nullptr || !session->IsAllow(RightSeed, Right)) return false;
    auto* form = TprmForm::CreateModal<ThtlEditRomStateForm>();
    form->Load(vRoom, vFrom, vTo);
    if (form->ShowModal() != mrOk) return false;
    // A state of 0 is stored as none and is a change all the same.
    (void)form->Save();
    return true;
}

} // namespace htlEditRomState
