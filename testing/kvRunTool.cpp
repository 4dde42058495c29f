/*
 * Runs a tool with its input from a temporary file and its standard output on a pipe, draining the
 * pipe before it collects the exit status. A separate PATH lookup checks for a tool without
 * starting it.
 */
#include "testing/kvRunTool.h"

#include "testing/kvTempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kvtest {

std::string RunTool(const std::vector<std::string>& Args, const std::string& Input, int& ExitStatus) {
    // Stays -1 if the spawn fails, which returns empty output; only a failed setup throws.
    ExitStatus = -1;
    // The input goes through a file, so a tool that writes before it has read
    // everything can never block on a full pipe.
    TempDir dir;
    const std::string inputFile = dir.File("input");
    // The unnamed stream is destroyed when this statement ends, so the input is flushed before the
    // file is opened for reading.
    std::ofstream(inputFile, std::ios::binary) << Input;
    const int input = ::open(inputFile.c_str(), O_RDONLY | O_CLOEXEC);
    int out[2];
    if (input < 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("RunTool: cannot make the pipes");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    // Standard error is not redirected and stays the test's own.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(input);

    std::string output;
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    return output;
}

bool HaveTool(const std::string& Name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    // Empty entries are skipped: "/usr/bin::/bin" tries two folders, not the current one.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((std::filesystem::path(folder) / Name).c_str(), X_OK) == 0) return true;
    return false;
}

} // namespace kvtest
