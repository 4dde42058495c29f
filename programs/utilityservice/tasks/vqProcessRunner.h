#pragma once

// The scheduler's process runner: one program run from an argument vector
// (never through a shell), its standard output and error read together as
// UTF-8 text, ended when it outlives the process time-out (SIGTERM, then
// SIGKILL after 5000 ms).
//
//   TProcessCommand command{"pg_dump", {"--file", path, "--dbname=sales"}, work, {"PGPASSWORD=..."}};
//   std::string output;
//   bool ok = vqProcessRunner::RunProcess(command, {}, output);
//
// QuoteArg and BuildCommandLine only make log lines: nothing is parsed back.

#include <functional>
#include <string>
#include <vector>

struct TProcessCommand {
    // A path, or a bare name looked up in PATH.
    std::string Exe;
    std::vector<std::string> Params;
    // Empty: the service's own folder.
    std::string WorkDir;
    // "name=value" entries added to (or replacing) the service's environment;
    // entries without "=" are ignored.
    std::vector<std::string> Env;
};

namespace vqProcessRunner {

// The milliseconds a program is ended after: given, not the process-wide one.
inline constexpr unsigned KillGraceMS = 5000;

// Called with each piece of text read; a piece never ends inside a UTF-8
// character.
using TOutputEvent = std::function<void(const std::string& Text)>;

// True when the program ran to its end within the time-out (vqTasks's
// process time-out unless TimeoutMS is given; 0: none) with exit code 0.
// Output collects the text unless OnOutput takes it. A program that cannot
// be started gives false and no output.
bool RunProcess(const TProcessCommand& Command, const TOutputEvent& OnOutput, std::string& Output);
bool RunProcess(const TProcessCommand& Command, const TOutputEvent& OnOutput, std::string& Output, unsigned TimeoutMS);

// Whether the file exists: as given when the name holds a "/", else in a
// folder of PATH (split at ":").
bool FindInPath(const std::string& AFileName);
// The argument as a command line shows it (double quotes around blanks and
// quotes, backslashes doubled before a quote).
std::string QuoteArg(const std::string& Arg);
std::string BuildCommandLine(const std::string& Exe, const std::vector<std::string>& Params);
// The value of a variable of the service's environment, or empty.
std::string GetEnvValue(const std::string& AName);

} // namespace vqProcessRunner
