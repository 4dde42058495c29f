#pragma once

// The modal loops that run now (the forms' ShowModal, Qt's own dialogs and
// pop-up menus) and ending them all as the user's Cancel would, for a
// program asked to stop (a stop signal) while a dialog is open.

#include "platform/toolkit/tkFwd.h"

#include <functional>
#include <vector>

namespace tkModalLoops {

// The forms whose ShowModal loop runs now, the outermost first.
std::vector<TCustomForm*> ModalForms();

// Ends the modal loops that run now one at a time, the innermost first: a
// pop-up menu closes, a Qt dialog is rejected, a form gets the result
// mrCancel, so that the code after its ShowModal takes the Cancel path. The
// next one is ended once the loop inside it has returned, and a dialog that
// code opens on its way out ends as well. Then vDone(true) runs; vDone(false)
// when a window stays (its CloseQuery refused, or a dialog kept itself open),
// and the loops around it are left running. The first step runs now, so
// vDone(true) runs at once when no modal loop runs; the later steps run from
// the event loop. A second call replaces an unfinished first one.
void EndAll(std::function<void(bool)> vDone);

} // namespace tkModalLoops
