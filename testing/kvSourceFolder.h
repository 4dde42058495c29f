#pragma once

// The source folder of a test program (the folder whose tests/ it runs), so a
// test reaches its helper scripts whatever the current folder:
//
//   command.Args = {"/usr/bin/python3", kvtest::SourcePath("tests/peer.py")};
//
// kv_tests (cmake/Deliverables.cmake) gives every test program the definition
// of kvtest::SourceFolder in a small generated source, so the folder's path
// never reaches the command line of the tests' own sources.

#include <string>
#include <string_view>

namespace kvtest {

// An absolute path, without a final "/".
extern const char* const SourceFolder;

// Relative: a path from the source folder ("tests/x.py", "../objects/tests/x.py").
inline std::string SourcePath(std::string_view Relative) {
    return std::string(SourceFolder) + "/" + std::string(Relative);
}

} // namespace kvtest
