#pragma once

// The user's own toolbars on the main window (unit vqeUserToolbars).
//
// A user toolbar's "View" seed raises the application event "ToolbarClick"
// with the toolbar's ID; TvqeUserToolbars listens to it while it lives and
// shows that toolbar on the main window, built on first use from the
// session's toolbar: one entry per item whose seed the session holds (the
// seeds the user may run), each running its seed as the main menu's entries
// do. Main thread only.

#include "framework/dbcontrols/prmTBXMainForm.h"

#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TvqeSession;

class TvqeUserToolbars {
public:
    static constexpr std::string_view EventName = "ToolbarClick";

    // Listens to "ToolbarClick" until freed; the form outlives it, and
    // vSession answers the session whose toolbars it shows (none: nothing is shown).
    TvqeUserToolbars(TprmTBXMainForm& vForm, std::function<TvqeSession*()> vSession);
    ~TvqeUserToolbars();
    TvqeUserToolbars(const TvqeUserToolbars&) = delete;
    TvqeUserToolbars& operator=(const TvqeUserToolbars&) = delete;

    // Shows the user toolbar of that ID on the form, made on first use;
    // nullptr (nothing shown) when the user has no toolbar of that ID.
    TTBXToolbar* ShowToolbar(Integer vID);
    // The toolbar made for that ID; nullptr before it was shown.
    TTBXToolbar* Find(Integer vID) const;
    Integer Count() const { return static_cast<Integer>(FBars.size()); }

private:
    class TListener;

    TprmTBXMainForm& FForm;
    std::function<TvqeSession*()> FSession;
    std::shared_ptr<TListener> FListener;
    std::vector<std::pair<Integer, std::unique_ptr<TTBXToolbar>>> FBars;
};
