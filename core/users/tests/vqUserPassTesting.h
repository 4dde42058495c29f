#pragma once

// Test helpers for the log-in dialogs: a driver that plays steps on each
// log-in dialog shown modally, a boxer that records the messages shown, and
// a simulated fingerprint reader.

#include "core/users/vqUserPass.h"

#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vqusertest {

using TDialogStep = std::function<void(TvqCustomUserPassForm& Form)>;

// Plays one step on every tick that finds a log-in dialog shown modally, in
// order; the dialog stays for the next step when a step leaves it open.
class TDialogDriver {
public:
    explicit TDialogDriver(std::vector<TDialogStep> vSteps) : FSteps(std::move(vSteps)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start(5);
    }
    size_t Played() const { return FPlayed; }

private:
    void Tick() {
        if (FPlayed >= FSteps.size() || Application() == nullptr) return;
        for (int i = 0; i < Application()->FormCount(); ++i) {
            auto* form = dynamic_cast<TvqCustomUserPassForm*>(Application()->Forms(i));
            if (form == nullptr || !form->Modal() || !form->Visible()) continue;
            // A user acts on the window once it is active (the first one takes a moment).
            if (!form->Widget()->isActiveWindow() && ++FWaited < 400) return;
            FWaited = 0;
            FSteps[FPlayed++](*form);
            return;
        }
    }

    std::vector<TDialogStep> FSteps;
    size_t FPlayed = 0;
    int FWaited = 0;
    QTimer FTimer;
};

// Steps that type a name and a password and press OK, or press Cancel.
inline TDialogStep TypeAndOK(std::string vUser, std::string vPassword) {
    return [vUser, vPassword](TvqCustomUserPassForm& Form) {
        Form.UserNameEdit()->SetText(vUser);
        Form.PasswordEdit()->SetText(vPassword);
        Form.OKButton()->Click();
    };
}
inline TDialogStep PressCancel() {
    return [](TvqCustomUserPassForm& Form) { Form.CancelButton()->Click(); };
}

// Records every message shown while it is installed and answers OK.
class TRecordingBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return 1;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return 2;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Messages;
};

struct TBoxerScope {
    TBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(Boxer); }
    ~TBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    std::shared_ptr<TRecordingBoxer> Boxer = std::make_shared<TRecordingBoxer>();
};

// A simulated reader: a finger put on it is checked at once and reaches the
// active form; it verifies a sample equal to the template.
class TSimulatedFingerReader : public TCustomFingerPrintDevice {
public:
    std::string ClassName() const override { return "TSimulatedFingerReader"; }
    ~TSimulatedFingerReader() override { Disconnect(); }
    void PutFinger(const std::string& vSample) {
        bool accept = false;
        Check(vSample, 90, accept);
    }

protected:
    bool DoGetIsActive() override { return FActive; }
    void DoConnect(bool& vResult) override { vResult = FActive = true; }
    void DoDisconnect() override { FActive = false; }
    void DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) override {
        vResult = vTemplate == vData;
    }

private:
    bool FActive = false;
};

} // namespace vqusertest
