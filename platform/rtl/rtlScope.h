#pragma once

// Clean-up by scope. A guard holds an undo and runs it from its destructor, so a
// scope that must put something back on the way out says so once, where the thing
// is taken, instead of in a catch that rethrows:
//
//     FReading = true;
//     rtl::TScopeFail unread([this]() noexcept { FReading = false; });
//     ReadBody(); // a throw here clears FReading, a return keeps it
//
// TScopeExit runs its undo on every exit, TScopeFail only when the scope is left by
// an exception (a return or the scope's end keeps what was done). Both may be
// dismissed at the point where the work has become the caller's. The destructors are
// noexcept: an undo that may throw belongs in a catch, not in a guard.

#include <exception>
#include <type_traits>
#include <utility>

namespace rtl {

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F Undo) noexcept(std::is_nothrow_move_constructible_v<F>) : FUndo(std::move(Undo)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() noexcept {
        if (FArmed) FUndo();
    }
    // The undo no longer runs.
    void Dismiss() noexcept { FArmed = false; }

private:
    F FUndo;
    bool FArmed = true;
};

template <class F> class TScopeFail {
public:
    explicit TScopeFail(F Undo) noexcept(std::is_nothrow_move_constructible_v<F>)
        : FUndo(std::move(Undo)), FUncaught(std::uncaught_exceptions()) {}
    TScopeFail(const TScopeFail&) = delete;
    TScopeFail& operator=(const TScopeFail&) = delete;
    ~TScopeFail() noexcept {
        // More exceptions in flight than when the guard was made: this scope is
        // being left by one of them (a guard inside a destructor that runs during
        // another unwinding counts from where it stood).
        if (FArmed && std::uncaught_exceptions() > FUncaught) FUndo();
    }
    void Dismiss() noexcept { FArmed = false; }

private:
    F FUndo;
    int FUncaught;
    bool FArmed = true;
};

} // namespace rtl
