#pragma once

// Runs an outside tool for a test (gzip, zlib-flate, python3 ...) with a
// fixed argument vector, never through a shell, so that tests can check what
// the system writes against an independent reader and writer.

#include <string>
#include <vector>

namespace kvtest {

// Runs Args[0] (looked up in PATH) with Input on its standard input and
// answers what it wrote to its standard output. ExitStatus gets its exit
// status, -1 when it could not be started or did not exit normally.
std::string RunTool(const std::vector<std::string>& Args, const std::string& Input, int& ExitStatus);

// Whether the tool is found in PATH.
bool HaveTool(const std::string& Name);

} // namespace kvtest
