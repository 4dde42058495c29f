#pragma once

// For tests that need a window system (focus, activation): waiting for what
// the event loop brings, and re-running one test of this program under
// xvfb-run.

#include "testing/kvXvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <string>

namespace prmCtrlsWindowSystem {

// Processes events until Condition holds, for 5 seconds at the most.
template <typename F> bool WaitFor(F Condition) {
    QElapsedTimer timer;
    timer.start();
    while (!Condition() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return Condition();
}

// Runs the test Filter names under xvfb-run and expects it to pass, not skip.
inline void ExpectPassesUnderXvfb(const std::string& Filter) {
    if (!kvtest::HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is missing (package xvfb)";
    int status = -1;
    const std::string output = kvtest::RunSelfUnderXvfb(Filter, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

} // namespace prmCtrlsWindowSystem
