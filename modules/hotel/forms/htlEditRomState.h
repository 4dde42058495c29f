#pragma once

// The room state editor (unit htlEditRomState, "حاله الغرفه"): the room,
// its state and the new one shown, a note asked; OK writes one RomData row
// ("RomStates", the new state, NULL for 0) that the plan's rooms read their
// state from. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "framework/controls/prmCtrls.h"

#include <string>
#include <string_view>

namespace htlEditRomState {

inline constexpr std::string_view Caption = "حاله الغرفه";
// The right a user needs to change a room's state: a right of the reception's screen.
inline constexpr const char* RightSeed = "htlReception";
inline constexpr const char* Right = "ChangeRomState";

// The dialog for room vRoom from vFrom to vTo; true when OK wrote the row.
// Nothing is shown to a user without the right.
bool DoEditRomState(Integer vRoom, Integer vFrom, Integer vTo);

} // namespace htlEditRomState

class ThtlEditRomStateForm : public ThtlForm {
public:
    ThtlEditRomStateForm();
    ~ThtlEditRomStateForm() override;
    std::string ClassName() const override { return "ThtlEditRomStateForm"; }

    void Load(Integer vRoom, Integer vFrom, Integer vTo);
    // The row written; the new state's id as stored (0 for NULL).
    Int64 Save();

    THotelsEdit RoomsEdit;
    ThtlRomStatesEdit FromStatesEdit;
    ThtlRomStatesEdit ToStatesEdit;
    TprmMemo NoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
};
