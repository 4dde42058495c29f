/*
 * Asks for a room's new class and logs the change as one RomData row. DoEditRomClass checks the
 * user's right, loads the room and both classes into the form, and calls Save once the validator
 * has let OK through. Placing the edits and writing the row are shared with the room state dialog
 * through the htlRomData functions.
 */
#include "modules/hotel/forms/htlEditRomClass.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace htlRomData {
// Both functions are defined in htlEditRomState.cpp and repeated here by hand, so a changed
// signature must be changed in both places or the program will not link.
Int64 WriteRomData(const char* vGuid, Integer vRoom, Integer vID, const std::string& vNote);
void PlaceEdits(TCustomForm& vForm, const std::initializer_list<std::pair<TWinControl*, const char*>>& vEdits);
} // namespace htlRomData

ThtlEditRomClassForm::ThtlEditRomClassForm() {
    vqeDialogControls::Frame(*this, "htlEditRomClassForm", prmLangs::_(std::string(htlEditRomClass::Caption)), 400,
                             200, true);
    RoomsEdit.SetName("RoomsEdit");
    FromClassesEdit.SetName("FromClassesEdit");
    ToClassesEdit.SetName("ToClassesEdit");
    htlRomData::PlaceEdits(*this, {{&RoomsEdit, "الغرفه"}, {&FromClassesEdit, "من الفئة"}, {&ToClassesEdit, "الى الفئة"}});
    NoteEdit.SetName("NoteEdit");
    NoteEdit.SetParent(this);
    // Three edits of 30 each from 8 end at 98, where the note begins; it follows them in the tab
    // order as number 3.
    NoteEdit.SetBounds(8, 98, 384, 94);
    NoteEdit.SetTabOrder(3);
    RoomsEdit.SetReadOnly(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlEditRomClassForm::~ThtlEditRomClassForm() {
    BeforeDestruction();
    // The edits are members and die before the base class, so they leave the form first.
    for (TControl* control : std::initializer_list<TControl*>{&RoomsEdit, &FromClassesEdit, &ToClassesEdit, &NoteEdit})
        control->SetParent(nullptr);
}

void ThtlEditRomClassForm::Load(Integer vRoom, Integer vFrom, Integer vTo) {
    RoomsEdit.SetData(vRoom);
    FromClassesEdit.SetData(vFrom);
    ToClassesEdit.SetData(vTo);
    FromClassesEdit.SetReadOnly(true);
    prmCtrls::EnableControls({&FromClassesEdit}, false, clBtnFace);
    // A target given by the caller is fixed; with 0 the edit stays open for the user to pick one.
    prmCtrls::EnableControls({&ToClassesEdit}, vTo == 0, vTo == 0 ? clWindow : clBtnFace);
    BuildLinks();
}

void ThtlEditRomClassForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // From class 3 to class 3 is refused, with the error shown at the target edit.
    TprmValidateItem::Create(FromClassesEdit.Data() == ToClassesEdit.Data(), prmLangs::_("errSameData"), vkError,
                             &ToClassesEdit);
}

Int64 ThtlEditRomClassForm::Save() {
    return htlRomData::WriteRomData("RomClasses", static_cast<Integer>(RoomsEdit.Data()),
                                    static_cast<Integer>(ToClassesEdit.Data()), NoteEdit.Text());
}

namespace htlEditRomClass {

bool DoEditRomClass(Integer vRoom, Integer vFrom, Integer vTo) {
    TvqeSession* session = vqeSession();
    // No session counts as no right, and the test comes before any form is created.
    if (session == nullptr || !session->IsAllow(RightSeed, Right)) return false;
    auto* form = TprmForm::CreateModal<ThtlEditRomClassForm>();
    form->Load(vRoom, vFrom, vTo);
    if (form->ShowModal() != mrOk) return false;
    return form->Save() != 0;
}

} // namespace htlEditRomClass
