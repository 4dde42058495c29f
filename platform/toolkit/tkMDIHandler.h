#pragma once

// The bar merge of a document window. The system runs its document windows
// as top-level windows beside a main window of style fsMDIForm; while such a
// document window (style fsMDIChild) is the one last activated, the items of
// its bar show in the main window's bar (the first bar among the main
// window's controls) and its own bar is hidden. Hiding or closing the window
// ends the merge, as does the handler, a bar or the window going.
//
// Main thread only.

#include "platform/toolkit/tkToolbars.h"

#include <memory>

class TCustomForm;

class TTBXMDIHandler {
public:
    TTBXMDIHandler(TCustomForm& Child, TTBXToolbar& Bar);
    ~TTBXMDIHandler();
    TTBXMDIHandler(const TTBXMDIHandler&) = delete;
    TTBXMDIHandler& operator=(const TTBXMDIHandler&) = delete;

    // Merges the bar when the window is a shown document window of a
    // document main window that has a bar; else ends a merge.
    void Merge();
    void Unmerge();
    bool Merged() const { return FBar.MergedInto() != nullptr; }

    // The first bar among the form's controls, depth first; nullptr when none.
    static TTBXToolbar* MainBarOf(const TCustomForm& Form);

private:
    class TWatcher;
    TCustomForm& FChild;
    TTBXToolbar& FBar;
    std::unique_ptr<TWatcher> FWatcher;
};
