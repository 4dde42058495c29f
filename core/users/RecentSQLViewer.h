#pragma once

// The recent-SQL viewer (unit RecentSQLViewer): a diagnostic window that
// shows the SQL layer's log of the statements the client sent
// (prmSQL::SQLRecent) in a read-only SQL editor. Each time the window becomes
// the active form it reads the whole log again and puts the caret at its end,
// so the newest statements are in view. Main thread only.

#include "framework/controls/prmCtrls.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkCodeEdit.h"
#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>

class TRecentSQLViewerForm : public TprmForm {
public:
    TRecentSQLViewerForm();
    ~TRecentSQLViewerForm() override;
    std::string ClassName() const override { return "TRecentSQLViewerForm"; }

    // Creation: the form takes the main window's width.
    void prmFormCreate();
    // Activation: Reload.
    void prmFormActivate();
    // The editor shows the whole log, the caret after its last character.
    void Reload();
    // How often Reload ran (the log is read once per activation).
    Integer ReloadCount() const { return FReloadCount; }

    TCodeEdit SynEdit;
    TPanel StatusBar;
    TPanel StatusPanels[3];

protected:
    void DoStartUp() override {}
    void BiDiModeChanged() override;

private:
    void PlaceStatusPanels();

    TApplicationEvents FActivation;
    Integer FReloadCount = 0;
};

// A new viewer owned by the application, shown without waiting.
TRecentSQLViewerForm* ShowRecentSQL();
