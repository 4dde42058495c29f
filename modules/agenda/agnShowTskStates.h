#pragma once

// The list of a task's state items, newest first; a double click shows an
// item, the status bar the current row's note on one line. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDialogControls.h"
#include "core/users/vqCtrls.h"

#include "framework/designers/pmrStatusBar.h"
#include "framework/grids/prmColumns.h"

#include <memory>
#include <string_view>

namespace agnShowTskStates {

inline constexpr std::string_view Caption = "الحالات";

// The task's state items in the list; false for 0, else true only when
// closed with OK.
bool DoShowTskStates(Int64 vTask);

} // namespace agnShowTskStates

class TagnShowTskStatesForm : public TvqrForm {
public:
    TagnShowTskStatesForm();
    ~TagnShowTskStatesForm() override;
    std::string ClassName() const override { return "TagnShowTskStatesForm"; }

    void ReadData(Int64 vTask);
    void TskStatesGridDblClick();
    void TskStatesGridRowChanged();

    std::unique_ptr<TvqeDblClickable<TvqGrid>> TskStatesGridOwned;
    TvqeDblClickable<TvqGrid>& TskStatesGrid;
    TprmStringColumn* DateCol = nullptr;
    TprmStringColumn* UserCol = nullptr;
    TprmStringColumn* StateCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TpmrStatusBar StatusBar;

protected:
    std::string SupportLangSource() override { return "Agenda"; }
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
