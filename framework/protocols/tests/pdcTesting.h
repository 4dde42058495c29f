#pragma once

// Helpers of the data-command tests: a private log folder, writers over
// memory, and a python3 peer on loopback.

#include "framework/protocols/pdcClasses.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pdctest {

// The protocol's log lines go to the application log under $XDG_DATA_HOME:
// point it at a folder of the test program's own, before any thread runs.
// The folder goes when the program ends.
inline std::string& LogFolder() {
    static std::string folder;
    return folder;
}
inline const bool LogFolderSet = [] {
    char folder[] = "/tmp/pdctest.XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    LogFolder() = folder;
    ::setenv("XDG_DATA_HOME", folder, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(LogFolder(), ignored);
    });
    return true;
}();

// The bytes written into memory by a writer.
class TMemoryWire {
public:
    TMemoryWire() : FWrapper(rtl::New<TkvWrapperStream>(&FMemory, "\r")) {}
    TkvBufferStream& Stream() { return *FWrapper; }
    std::string Bytes() {
        return std::string(static_cast<const char*>(FMemory.Memory()), static_cast<size_t>(FMemory.Size()));
    }

private:
    TMemoryStream FMemory;
    std::unique_ptr<TkvWrapperStream> FWrapper;
};

// A buffered stream that reads the given bytes.
class TReadWire {
public:
    explicit TReadWire(std::string Bytes)
        : FBytes(std::move(Bytes)), FSource(FBytes.data(), static_cast<int64_t>(FBytes.size())),
          FWrapper(rtl::New<TkvWrapperStream>(&FSource, "\r")) {}
    TkvBufferStream& Stream() { return *FWrapper; }

private:
    std::string FBytes;
    TPointerStream FSource;
    std::unique_ptr<TkvWrapperStream> FWrapper;
};

// A python3 script run with arguments; its first output line is read at
// start (a peer prints its port there).
class TPythonPeer {
public:
    TPythonPeer(const std::string& Script, const std::vector<std::string>& Args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> all = {"python3", kvtest::SourcePath(Script)};
        all.insert(all.end(), Args.begin(), Args.end());
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&FPid, "python3", &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        FOut = out[0];
        char c;
        while (FPid > 0 && ::read(FOut, &c, 1) == 1 && c != '\n')
            FFirstLine += c;
    }
    ~TPythonPeer() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
        if (FOut >= 0) ::close(FOut);
    }
    TPythonPeer(const TPythonPeer&) = delete;
    TPythonPeer& operator=(const TPythonPeer&) = delete;

    const std::string& FirstLine() const { return FFirstLine; }
    // The rest of the output once the script has ended, and its exit status.
    std::string Finish(int& Status) {
        std::string rest;
        char buffer[4096];
        for (ssize_t n; (n = ::read(FOut, buffer, sizeof buffer)) > 0;)
            rest.append(buffer, static_cast<size_t>(n));
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FPid = -1;
        Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return rest;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
    std::string FFirstLine;
};

} // namespace pdctest
