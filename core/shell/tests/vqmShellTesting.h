#pragma once

// What the main program library's tests share: a driver that plays steps on
// the dialogs shown modally, and a fixture that keeps the process's recent
// connections and forms apart between tests.

#include "core/users/tests/vqUserPassTesting.h"

#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace vqmtest {

// A step on the newest dialog shown modally; T is the class it must be.
template <class T> using TStep = std::function<void(T& Form)>;

// Plays one step per tick on the newest modal dialog once it is active, in
// order, also on one its caller owns rather than the application (a step that
// opens a dialog leaves its own open: the next step finds the new one); a step
// whose dialog is of another class fails the test and cancels that dialog.
class TDialogDriver {
public:
    using TAnyStep = std::function<void(TCustomForm& Form)>;
    explicit TDialogDriver(std::vector<TAnyStep> vSteps) : FSteps(std::move(vSteps)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start(5);
    }
    size_t Played() const { return FPlayed; }

    template <class T> static TAnyStep On(TStep<T> vStep) {
        return [vStep](TCustomForm& Form) {
            if (auto* form = dynamic_cast<T*>(&Form)) return vStep(*form);
            ADD_FAILURE() << "a " << Form.ClassName() << " is shown";
            Form.SetModalResult(mrCancel);
        };
    }

private:
    void Tick() {
        if (FQueued || FPlayed >= FSteps.size() || Application() == nullptr) return;
        // The application's dialogs, newest first, then one its caller owns.
        std::vector<TCustomForm*> forms;
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            forms.push_back(Application()->Forms(i));
        if (TCustomForm* owned = TCustomForm::FormOfWidget(QApplication::activeModalWidget())) forms.push_back(owned);
        for (TCustomForm* form : forms) {
            if (!form->Modal() || !form->Visible()) continue;
            // The newest dialog has its result set: it is closing (its OK
            // still being checked). The next step is for what shows after it.
            if (form->ModalResult() != mrNone) return;
            if (!form->Widget()->isActiveWindow() && ++FWaited < 400) return;
            FWaited = 0;
            // From a call of its own: a step that opens another dialog runs
            // a nested loop, in which this timer does not fire again.
            FQueued = true;
            const size_t step = FPlayed++;
            QTimer::singleShot(0, [this, step, form] {
                FQueued = false;
                FSteps[step](*form);
            });
            return;
        }
    }

    std::vector<TAnyStep> FSteps;
    size_t FPlayed = 0;
    int FWaited = 0;
    bool FQueued = false;
    QTimer FTimer;
};

// An empty recent list and a message recorder; every form freed at the end,
// the direction left to right again.
class TShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmEngines::RecentItems()->Clear();
    }
    void TearDown() override {
        prmEngines::RecentItems()->Clear();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // An entry at the end of the recent list.
    static TprmRecentItem* AddRecent(const std::string& vData, const std::string& vHost, const std::string& vPort,
                                     const std::string& vUser, const std::string& vPass, const std::string& vNote,
                                     bool vFlags) {
        return TprmRecentItem::Create(vData, vHost, vPort, vUser, vPass, "مدير النظام", vNote, vFlags, vFlags, vFlags,
                                      vFlags);
    }

    vqusertest::TBoxerScope Boxer;
};

} // namespace vqmtest
