/*
 * Plays one wave file at a time through QSoundEffect, or only records the requests, behind the
 * process-wide backend that Backend and SetBackend manage. QSoundEffect loads in the background,
 * so the Qt backend tracks a started sound that is still loading and counts it as playing.
 * IsPlaying joins both states, and WaitForEnd relies on it to decide when to return.
 */
#include "platform/toolkit/tkSound.h"

#include "platform/toolkit/tkControls.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

struct TQtSoundBackend::TImpl {
    QSoundEffect Effect;
    // Start asked for a sound that may still be loading.
    bool Pending = false;
};

TQtSoundBackend::TQtSoundBackend() : FImpl(std::make_unique<TImpl>()) {
    // Loading ends in Ready or Error. Error has to clear Pending too, or a file that cannot be
    // loaded would count as playing and WaitForEnd would not return.
    QObject::connect(&FImpl->Effect, &QSoundEffect::statusChanged, &FImpl->Effect, [this] {
        if (FImpl->Effect.status() == QSoundEffect::Error || FImpl->Effect.status() == QSoundEffect::Ready)
            FImpl->Pending = false;
    });
}

TQtSoundBackend::~TQtSoundBackend() = default;

bool TQtSoundBackend::IsPlaying() {
    tkControls::CheckMainThread("sound");
    return FImpl->Pending || FImpl->Effect.isPlaying();
}

void TQtSoundBackend::Start(const std::string& FileName) {
    tkControls::CheckMainThread("sound");
    FImpl->Effect.stop();
    FImpl->Pending = false;
    // Without an output device nothing can be heard (and the effect would
    // never leave its loading state).
    if (QMediaDevices::defaultAudioOutput().isNull()) return;
    FImpl->Effect.setSource(QUrl::fromLocalFile(QString::fromStdString(FileName)));
    // Read after setSource, which is what starts the loading. A source that is already loaded
    // leaves Pending false.
    FImpl->Pending = FImpl->Effect.status() == QSoundEffect::Loading;
    FImpl->Effect.play();
}

void TQtSoundBackend::Stop() {
    tkControls::CheckMainThread("sound");
    FImpl->Pending = false;
    FImpl->Effect.stop();
}

// Events keep being handled while this waits, so other code of the program can run before it
// returns.
void TQtSoundBackend::WaitForEnd() {
    tkControls::CheckMainThread("sound");
    QEventLoop loop;
    auto check = [&] {
        if (!IsPlaying()) loop.quit();
    };
    const auto a = QObject::connect(&FImpl->Effect, &QSoundEffect::playingChanged, &loop, check);
    // Needed for a load that fails, when playing may never change. The constructor's handler was
    // connected earlier and Qt calls slots in connection order, so Pending is already up to date
    // when check runs.
    const auto b = QObject::connect(&FImpl->Effect, &QSoundEffect::statusChanged, &loop, check);
    if (IsPlaying()) loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
}

void TRecordingSoundBackend::Start(const std::string& FileName) {
    // FStops counts the sounds cut off by a new Start; calls of Stop are not counted.
    if (FPlaying) ++FStops;
    FStarted.push_back(FileName);
    FPlaying = true;
}

// Ends the sound at once instead of waiting, and counts the call even when nothing plays.
void TRecordingSoundBackend::WaitForEnd() {
    ++FWaits;
    FPlaying = false;
}

namespace tkSound {

namespace {
std::unique_ptr<TSoundBackend>& Current() {
    static std::unique_ptr<TSoundBackend> backend;
    return backend;
}
} // namespace

TSoundBackend& Backend() {
    auto& backend = Current();
    if (!backend) backend = std::make_unique<TQtSoundBackend>();
    return *backend;
}

// The caller owns the old backend, and references taken from Backend earlier die with it. The
// result is nullptr when none had been made yet; passing that back later restores the default.
std::unique_ptr<TSoundBackend> SetBackend(std::unique_ptr<TSoundBackend> Value) {
    auto old = std::move(Current());
    Current() = std::move(Value);
    return old;
}

} // namespace tkSound
