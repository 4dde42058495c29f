// Pgkeeper: keeps dated backups of the firm databases of the local PostgreSQL
// server and restores them, in one window.

#include "programs/backup/GUIMsgBox.h"
#include "programs/backup/Main.h"
#include "programs/backup/kvMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <QApplication>

#include <memory>

int main() {
    tkForms::EnsureApplication();
    Application()->SetTitle("Pgkeeper");
    QApplication::setApplicationDisplayName("Pgkeeper");
    QApplication::setApplicationName("pgkeeper");
    // The console prompt first, then the dialog prompt, which becomes current.
    MsgBox().Register(std::make_unique<TMsgConsole>(), false);
    MsgBox().Register(std::make_unique<TGUIMsgBox>(), true);
    {
        TMainForm form;
        form.OnClosed = [] { Application()->Terminate(); };
        form.show();
        Application()->Run();
    }
    MsgBox().Clear();
    return 0;
}
