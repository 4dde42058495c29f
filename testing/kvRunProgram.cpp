/*
 * Spawns a program with both output streams on one pipe, reads that pipe to its end, then reaps
 * the child for its status.
 */
#include "testing/kvRunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest {

ProgramResult RunProgram(const std::vector<std::string>& Arguments) {
    ProgramResult result;
    if (Arguments.empty()) return result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The dup2 copies lose close-on-exec, so the child keeps its streams while the original pipe
    // ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Reading ends once all write ends are closed. Waiting first could deadlock with a child
    // blocked on a full pipe.
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            result.Output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        // A child killed by a signal keeps -1, with its output intact.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
    }
    ::close(out[0]);
    return result;
}

} // namespace kvtest
