#pragma once

// What the tests of the modal dialogs share: the dialog a modal entry
// opened, found from a call queued before the entry runs its loop.

#include "platform/toolkit/tkForms.h"

namespace prmGridsTesting {

// The newest shown form of class T; nullptr when none is shown.
template <typename T> T* OpenForm() {
    TApplication* app = Application();
    for (int i = app->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<T*>(app->Forms(i)); form && form->Visible()) return form;
    return nullptr;
}

} // namespace prmGridsTesting
