#pragma once

// The toolbar of a managing dialog (a list with New, Edit and Delete):
// along the dialog's top, with the application's 16-pixel icons, one item
// per entry.

#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <initializer_list>

namespace vqeDialogControls {

struct TToolbarEntry {
    // Where the item made for the entry is kept (owned by the toolbar).
    TTBXItem*& Item;
    const char* Name;
    // Translated when shown.
    const char* Caption;
    // The icon's name in the application's icon set.
    const char* Icon;
    std::function<void()> Click;
};

// vToolbar on vParent, vWidth wide and 30 high, aligned to the top, with an
// item per entry in order, shown with its icon and caption.
void BuildTopToolbar(TTBXToolbar& vToolbar, TWinControl& vParent, Integer vWidth,
                     std::initializer_list<TToolbarEntry> vEntries);

} // namespace vqeDialogControls
