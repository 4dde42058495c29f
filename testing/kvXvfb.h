#pragma once

// Tests that need a real window system (focus, activation, a client program's
// windows) run on an X display of their own through scripts/xvfb-test, whose
// X server picks a free display number itself, so tests started together
// never share one.

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace kvtest {

// The checkout's scripts/xvfb-test (the first scripts/ folder above the test's
// source folder that holds it); "scripts/xvfb-test" alone when none is found,
// so the run fails naming it.
inline std::string XvfbTestScript() {
    std::error_code error;
    for (std::filesystem::path folder = SourceFolder;; folder = folder.parent_path()) {
        const std::filesystem::path script = folder / "scripts" / "xvfb-test";
        if (std::filesystem::exists(script, error)) return script.string();
        if (folder == folder.parent_path()) return "scripts/xvfb-test";
    }
}

// Runs this test program again, only the tests gtestFilter names, on a display
// of its own, for what only a window system shows (focus, activation). The X
// client libraries keep buffers to the end of the process, which the leak
// checker would report, so that run checks no leaks. Check HaveTool("Xvfb")
// first.
inline std::string RunSelfUnderXvfb(const std::string& gtestFilter, int& exitStatus) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return RunTool({"env", "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0", XvfbTestScript(), self,
                    "--gtest_filter=" + gtestFilter},
                   exitStatus);
}

} // namespace kvtest
