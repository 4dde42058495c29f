#pragma once

// Runs a command-line tool from a test with a fixed argument vector (never a
// shell), optionally feeding it input, and gives back what it wrote to its
// standard output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace kvtest {

namespace detail {
// Runs the tool with its standard input from inputFd (the test's own when -1).
inline std::string RunToolWithInput(const std::vector<std::string>& args, int inputFd, int& exitStatus) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        exitStatus = -1;
    }
    ::close(out[0]);
    return output;
}
} // namespace detail

// The tool's standard output; exitStatus gets its exit status (-1 when it
// could not be started or did not exit normally). Its standard error is the
// test's.
inline std::string RunTool(const std::vector<std::string>& args, int& exitStatus) {
    return detail::RunToolWithInput(args, -1, exitStatus);
}

// The same with input on the tool's standard input. The input goes through
// an unlinked temporary file, so a tool that writes before it has read
// everything can never block on a full pipe.
inline std::string RunTool(const std::vector<std::string>& args, const std::string& input, int& exitStatus) {
    FILE* file = std::tmpfile();
    if (file == nullptr) throw std::runtime_error("tmpfile failed");
    const bool written = std::fwrite(input.data(), 1, input.size(), file) == input.size() && std::fflush(file) == 0;
    std::rewind(file);
    const int fd = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    if (!written || fd < 0) throw std::runtime_error("cannot write the tool's input");
    std::string output = detail::RunToolWithInput(args, fd, exitStatus);
    ::close(fd);
    return output;
}

// The same when only the output matters; a failed run gives "".
inline std::string RunTool(const std::vector<std::string>& args) {
    int exitStatus = 0;
    std::string output = RunTool(args, exitStatus);
    return exitStatus == 0 ? output : std::string();
}

// Whether the tool is found in PATH.
inline bool HaveTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace kvtest
