#include "programs/backup/kvConsoleThread.h"

#include "base/commons/kvUtils.h"
#include "platform/os/osProcess.h"
#include "platform/rtl/rtlExceptions.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

uint32_t NowTicks() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A password file of mode 0600 in a folder of its own, removed with the object.
class TPassFile {
public:
    explicit TPassFile(const std::string& password) {
        std::error_code error;
        std::string base = fs::temp_directory_path(error).string();
        if (base.empty()) base = "/tmp";
        std::string pattern = base + "/pgkeeper-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw EInOutError("Cannot create folder \"" + pattern + "\": " + std::strerror(errno));
        FFolder = pattern;
        FPath = FFolder + "/pgpass";
        const int fd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw EInOutError("Cannot create file \"" + FPath + "\": " + std::strerror(errno));
        const std::string line = TkvConsoleThread::PassFileLine(password) + "\n";
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        if (!written) throw EInOutError("Cannot write file \"" + FPath + "\"");
    }
    ~TPassFile() {
        std::error_code error;
        fs::remove_all(FFolder, error);
    }
    TPassFile(const TPassFile&) = delete;
    TPassFile& operator=(const TPassFile&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FFolder, FPath;
};

} // namespace

TkvConsoleThread::TkvConsoleThread(std::string executable, std::string currentDirectory,
                                   std::vector<std::string> parameters, TkvOnLog onLog)
    : TThread(true), FExecutable(std::move(executable)), FCurrentDirectory(std::move(currentDirectory)),
      FParameters(std::move(parameters)), FOnLog(std::move(onLog)) {}

TkvConsoleThread::~TkvConsoleThread() {
    Kill();
    TerminateAndWait();
}

std::string TkvConsoleThread::ProgramFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error).string() : exe.parent_path().string();
}

std::string TkvConsoleThread::PassFileLine(const std::string& password) {
    std::string escaped;
    for (char c : password) {
        if (c == ':' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "*:*:*:*:" + escaped;
}

void TkvConsoleThread::Log(const std::string& text, TkvLogKind kind) {
    TThread::Synchronize([this, &text, kind] {
        FLogText = text;
        FLogKind = kind;
        DoOnLog();
        FLogText.clear();
    });
}

void TkvConsoleThread::DoOnLog() {
    if (FOnLog) FOnLog(FLogText, FLogKind);
}

void TkvConsoleThread::Kill() {
    std::lock_guard lock(FProcessMutex);
    if (FPid > 0) {
        FKilled = true;
        ::kill(-FPid, SIGKILL);
        ::kill(FPid, SIGKILL);
    }
}

void TkvConsoleThread::ReadStream(int fd) {
    std::string line;
    bool lastWasCR = false;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (Terminated()) Kill();
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            // Lines end at CR; the LF that Linux programs end lines with ends
            // one too, and a CR LF pair is one end.
            if (c == '\n' && lastWasCR) {
                lastWasCR = false;
                continue;
            }
            lastWasCR = c == '\r';
            if (c == '\r' || c == '\n') {
                Log(line, lgLog);
                line.clear();
            } else {
                line += c;
            }
        }
    }
    if (!line.empty()) Log(line, lgLog);
}

void TkvConsoleThread::RunProgram() {
    osProcess::TCommand command;
    command.Args.push_back(FExecutable);
    command.Args.insert(command.Args.end(), FParameters.begin(), FParameters.end());
    // The child always starts in this program's folder.
    command.WorkingFolder = ProgramFolder();
    command.StdOut = osProcess::TOutput::Capture;
    command.StdErr = osProcess::TOutput::ToStdOut;
    // Kill() ends the program and whatever it started.
    command.NewProcessGroup = true;
    std::unique_ptr<TPassFile> passFile;
    if (!FPassword.empty()) {
        passFile = std::make_unique<TPassFile>(FPassword);
        command.Environment.emplace_back("PGPASSFILE", passFile->Path());
    }

    std::string shown = FExecutable + " ";
    for (const std::string& parameter : FParameters)
        shown += parameter + " ";
    Log(shown, lgLog);

    osProcess::TChild child;
    if (!child.Start(command)) throw EOSError(child.StartResult().StartErrorText);
    {
        std::lock_guard lock(FProcessMutex);
        FPid = child.Pid();
    }
    ReadStream(child.StdOutFd());
    child.CloseStdOut();
    const osProcess::TResult result = child.Wait();
    {
        std::lock_guard lock(FProcessMutex);
        FPid = -1;
    }
    if (FKilled)
        FStatus = StatusKilled;
    else if (result.End == osProcess::TEnd::Exited)
        FStatus = result.ExitCode;
    else
        FStatus = 128 + result.Signal;
}

void TkvConsoleThread::Execute() {
    FStatus = 0;
    const uint32_t started = NowTicks();
    try {
        if (FExecuteObject) FExecuteObject->Prepare(this);
        Log(FMessage, lgStatus);
        RunProgram();
        if ((FIgnoreError || FStatus == 0) && FExecuteObject) FExecuteObject->Execute(this);
    } catch (const std::exception& e) {
        Log(e.what(), lgMessage);
        if (FStatus == 0) FStatus = StatusFailed;
    }
    Log("Execute Time: \"" + kvUtils::TicksToString(NowTicks() - started) + "\" with Status: " +
            std::to_string(FStatus.load()),
        lgLog);
}
