#pragma once

// The task state dialog: a state item with its note for a task, or a state
// item written before, shown read-only. Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string_view>

namespace WriteTskStates {

inline constexpr std::string_view Caption = "مهمة";
inline constexpr const char* EmptyNoteMsg = "agenda->msgEmptyNote";

// The state item written once the dialog closed with OK (committed); false
// at once, without a dialog, when either is 0, and when cancelled.
bool DoWriteTskState(Int64 vTask, Integer vState);
// The state item shown; false for 0 or no such item (no dialog), else true
// only when closed with OK.
bool DoShowTskState(Int64 vStateItem);

} // namespace WriteTskStates

class TWriteTskStatesForm : public TvqrForm {
public:
    TWriteTskStatesForm();
    ~TWriteTskStatesForm() override;
    std::string ClassName() const override { return "TWriteTskStatesForm"; }

    TagnTasksEdit TasksEdit;
    TagnTskStatesEdit TskStatesEdit;
    TprmMemo NoteEdit;
    TButton OKBtn;
    TButton CancelBtn;
    TpmrStatusBar StatusBar;
    // Set for a state item shown: OK then checks nothing.
    bool FShowOnly = false;

protected:
    std::string SupportLangSource() override { return "Agenda"; }
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
