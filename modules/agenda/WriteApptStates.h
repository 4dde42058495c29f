#pragma once

// The appointment state dialog: a state item for an appointment, with its
// note and the period it moves the appointment to (the day with a start and
// an end time). Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string_view>

namespace WriteApptStates {

inline constexpr std::string_view Caption = "الحاله";
inline constexpr const char* EmptyNoteMsg = "agenda->msgEmptyNote";
inline constexpr const char* InvalidDateMsg = "agenda->msgInvalidDate";
inline constexpr const char* InvalidTimeMsg = "agenda->msgInvalidTime";

// The state item written once the dialog closed with OK (committed); false
// at once, without a dialog, when either is 0, and when cancelled.
bool DoWriteApptState(Int64 vAppointment, Integer vState);

} // namespace WriteApptStates

class TWriteApptStatesForm : public TvqrForm {
public:
    TWriteApptStatesForm();
    ~TWriteApptStatesForm() override;
    std::string ClassName() const override { return "TWriteApptStatesForm"; }

    TagnAppointmentsEdit AppointmentsEdit;
    TagnApptStatesEdit ApptStatesEdit;
    TprmEdit NoteEdit;
    TprmDateEdit DateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmTimeEdit ToTimeEdit;
    TButton OKBtn;
    TButton CancelBtn;
    TpmrStatusBar StatusBar;

    TDateTime FromDate();
    TDateTime ToDate();

protected:
    std::string SupportLangSource() override { return "Agenda"; }
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
