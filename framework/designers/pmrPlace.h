#pragma once

#include "platform/toolkit/tkControls.h"

namespace pmrPlace {

// Puts a dialog's control on Parent at fixed bounds under Name. The
// designers' dialogs are laid out right to left; a form that reads left to
// right mirrors them as a whole.
inline void Place(TControl& Control, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
                  Integer Height) {
    Control.SetParent(Parent);
    Control.SetName(Name);
    Control.SetBounds(Left, Top, Width, Height);
    Control.SetBiDiMode(bdRightToLeft);
}

} // namespace pmrPlace
