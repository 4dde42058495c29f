// Turnboard: the queue display. Shows and speaks the calls of the agenda's
// call queue and runs its news, full screen.

#include "programs/queuedisplay/Main.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

int main() {
    tkForms::EnsureApplication();
    auto form = std::make_unique<TMainForm>();
    Application()->SetMainForm(form.get());
    form->Show();
    Application()->Run();
    return 0;
}
