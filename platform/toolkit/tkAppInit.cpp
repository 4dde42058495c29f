/*
 * Keeps the hook in a function-local static, ready whenever a unit first asks.
 */
#include "platform/toolkit/tkAppInit.h"

namespace tkForms {

std::function<void()>& InitProc() {
    static std::function<void()> proc;
    return proc;
}

void InitializeApplication() {
    if (const std::function<void()>& init = InitProc()) init();
}

} // namespace tkForms
