#pragma once

// The list of an appointment's state items: when written, by whom, the
// state, the note and the period each gave. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "core/users/vqCtrls.h"

#include "framework/designers/pmrStatusBar.h"
#include "framework/grids/prmColumns.h"

#include <memory>
#include <string_view>

namespace agnShowApptStates {

inline constexpr std::string_view Caption = "الحالات";

// The appointment's state items in the list; false for 0, else true only
// when closed with OK (the list offers no OK).
bool DoShowApptStates(Int64 vAppointment);

} // namespace agnShowApptStates

class TagnShowApptStatesForm : public TvqrForm {
public:
    TagnShowApptStatesForm();
    ~TagnShowApptStatesForm() override;
    std::string ClassName() const override { return "TagnShowApptStatesForm"; }

    // One row per state item of the appointment, as the database gives them.
    void ReadData(Int64 vAppointment);

    TpmrStatusBar StatusBar;
    std::unique_ptr<TvqGrid> ApptStatesGridOwned;
    TvqGrid& ApptStatesGrid;
    TprmStringColumn* CreateDateCol = nullptr;
    TprmStringColumn* UserCol = nullptr;
    TprmStringColumn* StateCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmStringColumn* DateCol = nullptr;
    TprmStringColumn* FromTimeCol = nullptr;
    TprmStringColumn* ToTimeCol = nullptr;

protected:
    std::string SupportLangSource() override { return "Agenda"; }
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
