#pragma once

// What the touch dialogs' tests share: the client's language store in a
// language (the application reading in its direction), an answer given to a
// dialog once it shows modally, and taps on touch buttons and keys.

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "modules/pos/tillcore/posKeyboards.h"
#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace posscreentest {

// The client's language store, in vLanguage while it lives; the application
// reads in the language's direction, as the client turns it.
struct TLanguage {
    explicit TLanguage(const std::string& vLanguage) {
        tkForms::EnsureApplication();
        std::filesystem::copy_file(kvtest::SourcePath("../../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
        Application()->SetBiDiMode(prmLangs::LangIsRTL() ? bdRightToLeft : bdLeftToRight);
    }
    ~TLanguage() {
        prmLangs::FinalizeLanguages();
        Application()->SetBiDiMode(bdLeftToRight);
    }
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;
    bool RightToLeft() const { return Application()->BiDiMode() == bdRightToLeft; }
    kvtest::TempDir Store;
};

// Calls vAnswer once with the first visible modal form of class T: it
// answers the dialog a test opens after making this.
template <class T> class TAnswer {
public:
    explicit TAnswer(std::function<void(T&)> vAnswer) : FAnswer(std::move(vAnswer)) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = w->isVisible() ? dynamic_cast<T*>(TCustomForm::FormOfWidget(w)) : nullptr;
                if (form == nullptr || !form->Modal() || form == FDone) continue;
                FTimer.stop();
                FDone = form;
                ++FCalls;
                FAnswer(*form);
                return;
            }
        });
        FTimer.start();
    }
    int Calls() const { return FCalls; }

private:
    std::function<void(T&)> FAnswer;
    QTimer FTimer;
    T* FDone = nullptr;
    int FCalls = 0;
};

// A press and a release inside the frame.
inline void Tap(TposFrame& Frame) {
    Frame.MouseDown(mbLeft, {}, Frame.Width() / 2, Frame.Height() / 2);
    Frame.MouseUp(mbLeft, {}, Frame.Width() / 2, Frame.Height() / 2);
}

// A press and a release on the keyboard's key of that name.
inline void TapKey(TposKeyboard& Keyboard, const std::string& Name) {
    TposCustomKeyboardKey* key = Keyboard.Buttons().Find(Name);
    ASSERT_NE(key, nullptr) << Name;
    const TRect r = key->BoundsRect();
    Keyboard.MouseDown(mbLeft, {}, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    Keyboard.MouseUp(mbLeft, {}, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
}

// The dialog as drawn now, kept as <vName>-<ltr|rtl>.png.
inline QImage Picture(TCustomForm& vForm, const std::string& vName) {
    const QImage picture = postest::Grab(vForm);
    postest::Keep(picture, vName + (vForm.UseRightToLeftAlignment() ? "-rtl.png" : "-ltr.png"));
    return picture;
}

} // namespace posscreentest
