// The appointment state dialog.

#include "modules/agenda/WriteApptStates.h"
#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

// Asks for a note, a day and two times, then records a state for an appointment through the agenda
// agent. DoWriteApptState fills the form from the appointment's present period, and after OK
// FromDate and ToDate join the one day with each time. The appointment and the state are shown
// disabled, since the caller fixes them. The write runs inside InTransaction, and the ID it
// returns becomes the result.
TWriteApptStatesForm::TWriteApptStatesForm() {
    vqeDialogControls::Frame(*this, "WriteApptStatesForm", WriteApptStates::Caption, 420, 250, true);
    agnDBForms::PlaceEdit(AppointmentsEdit, this, "AppointmentsEdit", "الموعد", 8, 8, 404);
    agnDBForms::PlaceEdit(ApptStatesEdit, this, "ApptStatesEdit", "الحالة", 8, 38, 404);
    prmCtrls::EnableControls({&AppointmentsEdit, &ApptStatesEdit}, false);
    agnDBForms::PlaceEdit(NoteEdit, this, "NoteEdit", "ملاحظات", 8, 68, 404);
    agnDBForms::PlaceEdit(DateEdit, this, "DateEdit", "التاريخ", 8, 98, 404);
    agnDBForms::PlaceEdit(FromTimeEdit, this, "FromTimeEdit", "من الساعه", 8, 128, 404);
    agnDBForms::PlaceEdit(ToTimeEdit, this, "ToTimeEdit", "الى الساعه", 8, 158, 404);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {204, 192, 304, 220});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {312, 192, 412, 220});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 228, 420, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 200;
    StatusBar.AddPanel().Spring = true;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The list covers every control member of the class, so a control added later belongs in it too.
TWriteApptStatesForm::~TWriteApptStatesForm() {
    BeforeDestruction();
    agnDBForms::Detach({&AppointmentsEdit, &ApptStatesEdit, &NoteEdit, &DateEdit, &FromTimeEdit, &ToTimeEdit, &OKBtn,
                        &CancelBtn, &StatusBar});
}

// Joins the shared day with the start time: 5 March and 09:30 give 5 March 09:30.
TDateTime TWriteApptStatesForm::FromDate() {
    return agnDBForms::DayAndTime(DateEdit.AsDate(), FromTimeEdit.Value());
}

// Reads the same DateEdit as FromDate, so both ends of the period are built from one day.
TDateTime TWriteApptStatesForm::ToDate() {
    return agnDBForms::DayAndTime(DateEdit.AsDate(), ToTimeEdit.Value());
}

void TWriteApptStatesForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // Only OK needs complete entries; for another close mode this class adds no checks, so the
    // dialog can be cancelled with empty fields.
    if (vCloseMode != mrOk) return;
    // The note is trimmed for the test, so one made of blanks counts as empty.
    TprmValidateItem::Create(rtl::Trim(NoteEdit.Text()).empty(), prmLangs::_(WriteApptStates::EmptyNoteMsg), vkError,
                             &NoteEdit);
    // A date value of 0 is taken as no day entered.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_(WriteApptStates::InvalidDateMsg), vkError,
                             &DateEdit);
    // The text is tested and not the time value, so an entered 00:00 is not mistaken for a missing
    // time.
    TprmValidateItem::Create(rtl::Trim(FromTimeEdit.Text()).empty(), prmLangs::_(WriteApptStates::InvalidTimeMsg),
                             vkError, &FromTimeEdit);
    TprmValidateItem::Create(rtl::Trim(ToTimeEdit.Text()).empty(), prmLangs::_(WriteApptStates::InvalidTimeMsg),
                             vkError, &ToTimeEdit);
}

namespace WriteApptStates {

bool DoWriteApptState(Int64 vAppointment, Integer vState) {
    if (vAppointment == 0 || vState == 0) return false;
    const TApptInfo info = agnDBForms::Agent().LookupAppointment(vAppointment);
    auto* form = TprmForm::CreateModal<TWriteApptStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->AppointmentsEdit.Lookup(vAppointment);
    form->ApptStatesEdit.Lookup(vState);
    // The user starts from the period the appointment has now. The day comes from info.FromDate
    // alone, and info.ToDate supplies just the end time.
    form->DateEdit.SetAsDate(info.FromDate);
    form->FromTimeEdit.SetAsTime(info.FromDate);
    form->ToTimeEdit.SetAsTime(info.ToDate);
    if (form->ShowModal() != mrOk) return false;
    // The entries are copied to locals before the transaction starts, so the lambda reads no
    // controls.
    const std::string note = form->NoteEdit.Text();
    const TDateTime from = form->FromDate();
    const TDateTime to = form->ToDate();
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = agnDBForms::Agent().WriteApptState(vAppointment, vState, note, from, to); });
    return id != 0;
}

} // namespace WriteApptStates
