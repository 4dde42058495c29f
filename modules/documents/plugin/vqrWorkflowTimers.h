#pragma once

// When the workflow tracking list reads again: every filter change asks for
// a read 300 ms later (a burst of changes gives one read, 300 ms after the
// last), and after each read, with an auto-refresh of N whole minutes, the
// next change is asked for N x 60000 ms later. The auto-refresh wait stops
// while a read is pending. Nothing is asked while locked (the screen loading
// its saved filters).
//
// The two timers are the caller's (main-thread timers on the screen, a
// clock of their own in tests). Main thread only.

#include "platform/rtl/rtlTypes.h"

#include <cctype>
#include <functional>
#include <string>
#include <string_view>

class TvqrWorkflowTimers {
public:
    static constexpr Cardinal ReloadDelay = 300;
    static constexpr Cardinal MinuteMs = 60000;

    // A one-shot wait: Start restarts it.
    class ITimer {
    public:
        virtual ~ITimer() = default;
        virtual void Start(Cardinal vInterval) = 0;
        virtual void Stop() = 0;
    };

    TvqrWorkflowTimers(ITimer& vReload, ITimer& vAutoRefresh) : FReload(vReload), FAutoRefresh(vAutoRefresh) {}

    bool Locked = false;
    // Reads the list.
    std::function<void()> OnReload;
    // The auto-refresh text, in minutes.
    std::function<std::string()> AutoRefreshText;

    // A filter changed, or the auto-refresh wait ended.
    void Hit() {
        if (Locked) return;
        FReload.Start(ReloadDelay);
        FAutoRefresh.Stop();
    }
    // The reload timer fired.
    void ReloadFired() {
        FReload.Stop();
        if (OnReload) OnReload();
        const Integer minutes = Minutes(AutoRefreshText ? AutoRefreshText() : std::string());
        if (minutes > 0) FAutoRefresh.Start(static_cast<Cardinal>(minutes) * MinuteMs);
    }
    void AutoRefreshFired() { Hit(); }

    // A whole number of minutes (blanks around it allowed); 0 for any other
    // text, a negative number or one too large to wait for.
    static Integer Minutes(std::string_view vText) {
        while (!vText.empty() && std::isspace(static_cast<unsigned char>(vText.front())))
            vText.remove_prefix(1);
        while (!vText.empty() && std::isspace(static_cast<unsigned char>(vText.back())))
            vText.remove_suffix(1);
        if (vText.empty() || vText.size() > 5) return 0;
        Integer value = 0;
        for (const char c : vText) {
            if (c < '0' || c > '9') return 0;
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    ITimer& FReload;
    ITimer& FAutoRefresh;
};
