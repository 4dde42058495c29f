// The client program: it starts the linked libraries and hands over to the
// ERP core's start-up, RunVQE, which loads the plug-ins from "plugins/"
// beside the program and runs until the main window closes.

#include "core/session/vqeMain.h"

#include "framework/dbcontrols/prmMsgBox.h"

#include <unistd.h>

namespace {

// Runs before every library's initialisation (the program's pre-init array
// comes first), so that as root nothing is read, made or started: PostgreSQL
// refuses root, and files made in root's name would later lock the user out.
void RefuseRoot(int, char**, char**) {
    if (::geteuid() != 0) return;
    static const char message[] = "mainstage: refusing to run as root; start it as an ordinary user\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const cRefuseRoot)(int, char**, char**) = RefuseRoot;

} // namespace

int main() {
    // The linked libraries only prepare the message box; the program's start-up
    // installs it, so that its messages (a failed log-in among them) are shown.
    prmMsgBox::InitMsgBox();
    return RunVQE({"Velqor", "{3E6B1C2A-8F4D-4B7E-9A51-6D0C2F8B4E17}", 1, "logo.png", true});
}
