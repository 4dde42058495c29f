/*
 * Keeps timers by Id on two clocks: one gives each Id a QTimer that fires from the event loop, the
 * other stores due times and fires them inside Advance.
 */
#include "platform/toolkit/tkTimerClock.h"

#include <QTimer>

struct TQtTimerClock::TImpl {
    std::map<Integer, std::unique_ptr<QTimer>> Timers;
};

TQtTimerClock::TQtTimerClock() : FImpl(std::make_unique<TImpl>()) {}
TQtTimerClock::~TQtTimerClock() = default;

void TQtTimerClock::Start(Integer Id, Integer Interval, std::function<void()> Fire) {
    auto& timer = FImpl->Timers[Id];
    if (!timer) timer = std::make_unique<QTimer>();
    // A restart would otherwise leave the previous Fire connected, and both would run.
    timer->disconnect();
    QObject::connect(timer.get(), &QTimer::timeout, std::move(Fire));
    timer->start(Interval);
}

void TQtTimerClock::Stop(Integer Id) {
    auto it = FImpl->Timers.find(Id);
    // The QTimer stays in the map, so a Fire that stops its own timer does not destroy it.
    if (it != FImpl->Timers.end()) it->second->stop();
}

bool TQtTimerClock::Running(Integer Id) const {
    auto it = FImpl->Timers.find(Id);
    return it != FImpl->Timers.end() && it->second->isActive();
}

void TManualTimerClock::Start(Integer Id, Integer Interval, std::function<void()> Fire) {
    FTimers[Id] = TTimer{FNow + Interval, Interval, std::move(Fire)};
}

void TManualTimerClock::Stop(Integer Id) {
    FTimers.erase(Id);
}

void TManualTimerClock::Advance(Integer Milliseconds) {
    const Int64 target = FNow + Milliseconds;
    for (;;) {
        auto next = FTimers.end();
        // Equal due times go to the lowest Id, as the comparison is strict.
        for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
            if (it->second.Due <= target && (next == FTimers.end() || it->second.Due < next->second.Due)) next = it;
        if (next == FTimers.end()) break;
        FNow = next->second.Due;
        // At least 1, or a zero Interval would loop forever. From 0, Interval 40 and Advance(100)
        // fire at 40 and 80, leaving Due at 120.
        next->second.Due += std::max<Integer>(1, next->second.Interval);
        auto fire = next->second.Fire; // the timer may stop or restart itself
        fire();
    }
    FNow = target;
}
