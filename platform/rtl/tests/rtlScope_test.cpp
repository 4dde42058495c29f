#include "platform/rtl/rtlScope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

enum class TScopeLeave { End, Return, Throw };

// Leaves the guarded scope the given way; Dismiss says whether the guard is
// dismissed first (for Throw: before the throw).
template <template <class> class Guard> std::string LeaveGuarded(TScopeLeave Way, bool Dismiss, std::string& Log) {
    auto undo = [&Log]() noexcept { Log += "undo;"; };
    {
        Guard<decltype(undo)> guard(undo);
        Log += "work;";
        if (Dismiss) guard.Dismiss();
        if (Way == TScopeLeave::Return) return "returned";
        if (Way == TScopeLeave::Throw) throw std::runtime_error("failed");
    }
    Log += "after;";
    return "ended";
}

template <template <class> class Guard> std::string RunGuarded(TScopeLeave Way, bool Dismiss) {
    std::string log;
    try {
        log += LeaveGuarded<Guard>(Way, Dismiss, log) + ";";
    } catch (const std::runtime_error& E) {
        log += std::string(E.what()) + ";";
    }
    return log;
}

struct TScopeCase {
    TScopeLeave Way;
    bool Dismiss;
    const char* Exit; // what TScopeExit leaves in the log
    const char* Fail; // what TScopeFail leaves in the log
};

} // namespace

TEST(rtlScope, GuardsRunByTheWayTheScopeIsLeft) {
    const TScopeCase cases[] = {
        {TScopeLeave::End, false, "work;undo;after;ended;", "work;after;ended;"},
        {TScopeLeave::Return, false, "work;undo;returned;", "work;returned;"},
        {TScopeLeave::Throw, false, "work;undo;failed;", "work;undo;failed;"},
        {TScopeLeave::End, true, "work;after;ended;", "work;after;ended;"},
        {TScopeLeave::Return, true, "work;returned;", "work;returned;"},
        {TScopeLeave::Throw, true, "work;failed;", "work;failed;"},
    };
    for (const TScopeCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.Way)) + (c.Dismiss ? " dismissed" : ""));
        EXPECT_EQ(RunGuarded<rtl::TScopeExit>(c.Way, c.Dismiss), c.Exit);
        EXPECT_EQ(RunGuarded<rtl::TScopeFail>(c.Way, c.Dismiss), c.Fail);
    }
}

TEST(rtlScope, UndoRunsBeforeTheCatchSeesTheException) {
    // The guard's undo has run when the handler starts, as a catch-and-rethrow's did,
    // and after the scope's later locals are gone.
    int state = 0;
    std::string order;
    try {
        state = 1;
        rtl::TScopeFail reset([&]() noexcept {
            order += "reset;";
            state = 0;
        });
        struct TLater {
            std::string& Order;
            ~TLater() { Order += "later;"; }
        } later{order};
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
        order += "caught;";
        EXPECT_EQ(state, 0);
    }
    EXPECT_EQ(order, "later;reset;caught;");
}

TEST(rtlScope, FailGuardInsideAnUnwindingDestructorCountsFromWhereItStood) {
    // A destructor running because of one exception, whose own scope ends normally,
    // does not undo; one whose own scope throws (and catches inside) does.
    std::string log;
    struct TCleaner {
        std::string& Log;
        bool Fails;
        ~TCleaner() {
            try {
                rtl::TScopeFail undo([this]() noexcept { Log += "undo;"; });
                Log += "clean;";
                if (Fails) throw std::runtime_error("clean failed");
            } catch (const std::runtime_error&) {
                Log += "clean failed;";
            }
        }
    };
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        log.clear();
        try {
            TCleaner cleaner{log, fails};
            throw std::runtime_error("outer");
        } catch (const std::runtime_error&) {
            log += "outer;";
        }
        EXPECT_EQ(log, fails ? "clean;undo;clean failed;outer;" : "clean;outer;");
    }
}

TEST(rtlScope, DestructorsAreNoexcept) {
    auto undo = []() noexcept {};
    static_assert(std::is_nothrow_destructible_v<rtl::TScopeExit<decltype(undo)>>);
    static_assert(std::is_nothrow_destructible_v<rtl::TScopeFail<decltype(undo)>>);
    static_assert(!std::is_copy_constructible_v<rtl::TScopeFail<decltype(undo)>>);
    SUCCEED();
}
