#pragma once

// The program's step of the application initialisation: part of the unit
// prmEngines. Empty unless a program sets it; the engine's hook
// (tkForms::InitProc, chained by the unit's initialisation) calls the hook it
// found, then this one.

#include <functional>

namespace prmEngines {

std::function<void()>& InitAppProc();

} // namespace prmEngines
