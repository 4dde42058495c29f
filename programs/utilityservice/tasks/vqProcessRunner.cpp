#include "programs/utilityservice/tasks/vqProcessRunner.h"

#include "programs/utilityservice/tasks/vqTasks.h"

#include "platform/os/osProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

// Gathers bytes into text that never ends inside a UTF-8 character: the
// bytes of a character begun at the end of a read wait for the next one.
class TUtf8Pieces {
public:
    explicit TUtf8Pieces(const vqProcessRunner::TOutputEvent& AOnOutput, std::string& AOutput)
        : FOnOutput(AOnOutput), FOutput(AOutput) {}

    void Add(const char* Data, size_t Size) {
        FPending.append(Data, Size);
        const size_t whole = WholeLength(FPending);
        if (whole == 0) return;
        Hand(FPending.substr(0, whole));
        FPending.erase(0, whole);
    }
    void Finish() {
        if (!FPending.empty()) Hand(FPending);
        FPending.clear();
    }

private:
    // The length of S without a character cut off at its end.
    static size_t WholeLength(const std::string& S) {
        const size_t size = S.size();
        for (size_t back = 1; back <= 4 && back <= size; ++back) {
            const auto byte = static_cast<unsigned char>(S[size - back]);
            if ((byte & 0xC0) == 0x80) continue; // a continuation byte
            const size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return need > back ? size - back : size;
        }
        return size;
    }
    void Hand(const std::string& Text) {
        if (FOnOutput)
            FOnOutput(Text);
        else
            FOutput += Text;
    }

    const vqProcessRunner::TOutputEvent& FOnOutput;
    std::string& FOutput;
    std::string FPending;
};

// Reads what waits in the pipe; false at its end.
bool ReadSome(int Fd, TUtf8Pieces& Pieces) {
    char buffer[65536];
    const ssize_t got = read(Fd, buffer, sizeof buffer);
    if (got > 0) {
        Pieces.Add(buffer, static_cast<size_t>(got));
        return true;
    }
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

// Everything still waiting, without waiting for more: a grandchild may keep
// the pipe open after the program has ended.
void Drain(int Fd, TUtf8Pieces& Pieces) {
    if (Fd < 0) return;
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(Fd, buffer, sizeof buffer);
        if (got > 0)
            Pieces.Add(buffer, static_cast<size_t>(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break;
    }
}

osProcess::TCommand ChildCommand(const TProcessCommand& Command) {
    osProcess::TCommand child;
    child.Args.push_back(Command.Exe);
    child.Args.insert(child.Args.end(), Command.Params.begin(), Command.Params.end());
    child.WorkingFolder = Command.WorkDir;
    for (const std::string& entry : Command.Env) {
        const size_t equal = entry.find('=');
        if (equal == std::string::npos || equal == 0) continue;
        child.Environment.emplace_back(entry.substr(0, equal), entry.substr(equal + 1));
    }
    child.InheritStdIn = true;
    child.StdOut = osProcess::TOutput::Capture;
    child.StdErr = osProcess::TOutput::ToStdOut;
    return child;
}

} // namespace

namespace vqProcessRunner {

bool RunProcess(const TProcessCommand& Command, const TOutputEvent& OnOutput, std::string& Output) {
    return RunProcess(Command, OnOutput, Output, vqTasks::ProcessTimeout());
}

bool RunProcess(const TProcessCommand& Command, const TOutputEvent& OnOutput, std::string& Output, unsigned TimeoutMS) {
    Output.clear();
    osProcess::TChild child;
    if (Command.Exe.empty() || !child.Start(ChildCommand(Command))) return false;

    TUtf8Pieces pieces(OnOutput, Output);
    const std::optional<TClock::time_point> deadline =
        TimeoutMS == 0 ? std::nullopt : std::optional(TClock::now() + std::chrono::milliseconds(TimeoutMS));
    int fd = child.StdOutFd();
    bool timedOut = false;
    std::optional<osProcess::TResult> ended;
    while (!ended) {
        if (fd >= 0) {
            pollfd waiting{fd, POLLIN, 0};
            const int ready = poll(&waiting, 1, 200);
            if (ready > 0 && !ReadSome(fd, pieces)) {
                child.CloseStdOut();
                fd = -1;
            }
        }
        ended = child.WaitFor(fd >= 0 ? 0 : 200);
        if (!ended && deadline && TClock::now() >= *deadline) {
            timedOut = true;
            child.Kill(SIGTERM);
            ended = child.WaitFor(static_cast<int>(KillGraceMS));
            if (!ended) {
                child.Kill(SIGKILL);
                ended = child.Wait();
            }
        }
    }
    Drain(fd, pieces);
    pieces.Finish();
    if (timedOut) {
        std::string line = Output.empty() ? "" : "\r\n";
        line += "[process timed out after " + std::to_string(TimeoutMS / 1000) + " seconds]";
        if (OnOutput)
            OnOutput(line);
        else
            Output += line;
        return false;
    }
    return ended->Succeeded();
}

bool FindInPath(const std::string& AFileName) {
    if (AFileName.empty()) return false;
    std::error_code error;
    if (AFileName.find('/') != std::string::npos) return fs::is_regular_file(AFileName, error);
    const std::string path = GetEnvValue("PATH");
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / AFileName, error)) return true;
        start = end + 1;
    }
    return false;
}

std::string QuoteArg(const std::string& Arg) {
    if (!Arg.empty() && Arg.find_first_of(" \t\"") == std::string::npos) return Arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : Arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string BuildCommandLine(const std::string& Exe, const std::vector<std::string>& Params) {
    std::string line = QuoteArg(Exe);
    for (const std::string& param : Params)
        line += " " + QuoteArg(param);
    return line;
}

std::string GetEnvValue(const std::string& AName) {
    const char* value = std::getenv(AName.c_str());
    return value ? value : "";
}

} // namespace vqProcessRunner
