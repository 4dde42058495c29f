#pragma once

// The application's initialisation hook: a program's start-up calls
// tkForms::InitializeApplication once its application object is set up; that
// runs the hook. A unit that installs its own keeps the one it finds and
// calls it first.

#include <functional>

namespace tkForms {

std::function<void()>& InitProc();
// Runs InitProc when one is set.
void InitializeApplication();

} // namespace tkForms
