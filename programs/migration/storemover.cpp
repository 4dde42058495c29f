// Storemover: moves the stored attachments of a firm database to another
// store kind and switches the firm to it, in one window.

#include "programs/migration/Main.h"

#include "framework/dbcontrols/prmMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <QApplication>

int main() {
    tkForms::EnsureApplication();
    Application()->SetTitle("Storemover");
    prmMsgBox::InitMsgBox();
    {
        TMainForm form;
        form.show();
        QObject::connect(qApp, &QApplication::lastWindowClosed, [] { Application()->Terminate(); });
        Application()->Run();
    }
    return 0;
}
