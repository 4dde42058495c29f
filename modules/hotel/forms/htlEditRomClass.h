#pragma once

// The room class editor (unit htlEditRomClass, "فئة الغرفه"): the room, its
// class and the new one (picked here when the caller gave none), a note
// asked; OK writes one RomData row ("RomClasses", the new class) that the
// room's class follows; the same class is refused ("errSameData"). Main
// thread only.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "framework/controls/prmCtrls.h"

#include <string>
#include <string_view>

namespace htlEditRomClass {

inline constexpr std::string_view Caption = "فئة الغرفه";
// The right a user needs to change a room's class: a right of the reception's screen.
inline constexpr const char* RightSeed = "htlReception";
inline constexpr const char* Right = "ChangeRomClass";

// The dialog for room vRoom from class vFrom to vTo (0: picked in the
// dialog); true when OK wrote the row. Nothing is shown to a user without
// the right.
bool DoEditRomClass(Integer vRoom, Integer vFrom, Integer vTo);

} // namespace htlEditRomClass

class ThtlEditRomClassForm : public ThtlForm {
public:
    ThtlEditRomClassForm();
    ~ThtlEditRomClassForm() override;
    std::string ClassName() const override { return "ThtlEditRomClassForm"; }

    void Load(Integer vRoom, Integer vFrom, Integer vTo);
    // The row written; the new class's id as stored (0 for NULL).
    Int64 Save();

    THotelsEdit RoomsEdit;
    ThtlRomClassesEdit FromClassesEdit;
    ThtlRomClassesEdit ToClassesEdit;
    TprmMemo NoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;
};
