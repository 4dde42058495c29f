#pragma once

// The CRM state dialog: writes a state mark's record for a CRM item, or
// shows a record written before. The side column holds "OK" and "Close".
// A mark that asks for a note refuses OK without one. Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include <string>
#include <string_view>

namespace WriteCrmStates {

inline constexpr std::string_view Caption = "حاله";
inline constexpr const char* EmptyNoteMsg = "agenda->msgEmptyNote";

// A state record of the mark for the item, after the dialog closed with OK
// (TagnAgent.WriteCRMState, committed); false at once, without a dialog,
// when either is 0 or the mark does not exist.
bool DoWriteCRMState(Int64 vCRM, Integer vState);
// The state record in the dialog, read-only; false for 0 or no such record.
// True only when closed with OK.
bool DoShowCRMState(Int64 vState);

} // namespace WriteCrmStates

class TWriteCrmStatesForm : public TagnForm {
public:
    TWriteCrmStatesForm();
    ~TWriteCrmStatesForm() override;
    std::string ClassName() const override { return "TWriteCrmStatesForm"; }

    TagnCRMDataEdit CrmEdit;
    TagnCRMMarksEdit MarkEdit;
    TprmMemo NoteEdit;
    TprmEdit CreateDateEdit;
    TprmEdit CreateUserEdit;
    // The state mark asks for a note.
    bool FUseNote = false;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoStartUp() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
