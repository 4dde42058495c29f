#pragma once

// Runs a program for a test: found on PATH, started with an argument vector
// (never through a shell), standard input empty, standard output and error
// collected together.

#include <string>
#include <vector>

namespace kvtest {

struct ProgramResult {
    // The exit status; -1 when the program could not be started or did not
    // exit normally.
    int ExitStatus = -1;
    std::string Output;
};

ProgramResult RunProgram(const std::vector<std::string>& Arguments);

} // namespace kvtest
