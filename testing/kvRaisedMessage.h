#pragma once

// The message of the exception that a test's action raises, so that a test
// can compare it with one EXPECT_EQ.

#include <functional>
#include <string>

namespace kvtest {

// The message of the E that action raises, or "(nothing raised)"; an
// exception of another class passes through.
template <typename E> std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace kvtest
