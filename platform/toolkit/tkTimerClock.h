#pragma once

// Named one-shot and repeating timers behind an interface, so that a control's
// timers can run on a clock a test advances by hand. TQtTimerClock runs them
// on the Qt event loop; TManualTimerClock fires them only from Advance.
// Main thread only.

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <map>
#include <memory>

class ITimerClock {
public:
    virtual ~ITimerClock() = default;
    // (Re)starts timer Id: Fire runs every Interval milliseconds until Stop.
    virtual void Start(Integer Id, Integer Interval, std::function<void()> Fire) = 0;
    virtual void Stop(Integer Id) = 0;
    virtual bool Running(Integer Id) const = 0;
};

class TQtTimerClock : public ITimerClock {
public:
    TQtTimerClock();
    ~TQtTimerClock() override;
    void Start(Integer Id, Integer Interval, std::function<void()> Fire) override;
    void Stop(Integer Id) override;
    bool Running(Integer Id) const override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

class TManualTimerClock : public ITimerClock {
public:
    void Start(Integer Id, Integer Interval, std::function<void()> Fire) override;
    void Stop(Integer Id) override;
    bool Running(Integer Id) const override { return FTimers.count(Id) != 0; }
    // Moves the clock on, firing every timer whose time comes, in time order.
    void Advance(Integer Milliseconds);
    Int64 Now() const { return FNow; }

private:
    struct TTimer {
        Int64 Due = 0;
        Integer Interval = 0;
        std::function<void()> Fire;
    };
    Int64 FNow = 0;
    std::map<Integer, TTimer> FTimers;
};
