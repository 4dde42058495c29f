/*
 * Checks the start and the end of an application: the hook run by InitializeApplication, and a
 * main form whose closing ends Run. The hook is shared state, reached by reference through
 * InitProc(), so the first test saves it and puts it back. The second test runs a real event loop
 * driven by timers.
 */
#include "platform/toolkit/tkAppInit.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <string>
#include <vector>

TEST(tkAppInit, TheApplicationsInitialisationRunsTheInstalledHookOnceEachTime) {
    std::vector<std::string> calls;
    const std::function<void()> saved = tkForms::InitProc();
    // The capture copies the old hook before the assignment replaces it, so the new one calls its
    // predecessor and not itself.
    tkForms::InitProc() = [&calls, previous = tkForms::InitProc()] {
        if (previous) previous();
        calls.push_back("mine");
    };
    tkForms::InitializeApplication();
    tkForms::InitializeApplication();
    tkForms::InitProc() = saved;
    EXPECT_EQ(calls, (std::vector<std::string>{"mine", "mine"}));
    tkForms::InitProc() = nullptr;
    tkForms::InitializeApplication(); // no hook: nothing to do
    tkForms::InitProc() = saved;
}

TEST(tkAppInit, AMainFormThatFreesItselfOnCloseEndsTheLoop) {
    TApplication& app = tkForms::EnsureApplication();
    TCustomForm* form = app.CreateForm(std::make_unique<TCustomForm>());
    ASSERT_EQ(app.MainForm(), form);
    form->OnClose = [](TCloseAction& Action) { Action = caFree; };
    form->Show();
    bool stopped = false;
    // Queued before Run is entered, since Run does not return until the loop ends.
    QTimer::singleShot(0, [form] { form->Close(); });
    // A loop that did not end would be stopped here, and the test fail.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stopped = true;
        app.Terminate();
    });
    guard.start(5000);
    app.Run();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(app.MainForm(), nullptr);
    app.ProcessMessages();
}
