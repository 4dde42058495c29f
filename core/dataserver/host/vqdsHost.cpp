// The data server's host: reads its .conf (beside the program, named after
// it, or the file given as the only argument), starts the server, prints
// "listening <address>:<port>" and stops on SIGTERM or SIGINT.

#include "core/dataserver/vqdsServer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace {

// Written by the signal handler, whichever thread the signal reaches
// (libraries may start threads before main), read by main.
int gStopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(gStopPipe[1], &stop, 1);
}

void WaitForStopSignal() {
    char stop = 0;
    while (::read(gStopPipe[0], &stop, 1) < 0 && errno == EINTR) {
    }
}

// The Firebird client, when a connection loaded it, is shut down; true
// when it was. Its own shutdown thread runs again while the exit destroys
// the library's static objects, and then crashes; after the orderly stop
// nothing is left to tear down, so the host then leaves with _exit.
bool ShutDownFirebirdClient() {
    void* library = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    using TShutdown = int (*)(unsigned int Timeout, int Reason);
    constexpr int AppStopped = -3; // fb_shutrsn_app_stopped
    if (auto shutdown = reinterpret_cast<TShutdown>(::dlsym(library, "fb_shutdown"))) shutdown(0, AppStopped);
    ::dlclose(library);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [config-file]\n", argv[0]);
        return 2;
    }
    if (::pipe2(gStopPipe, O_CLOEXEC) != 0) {
        std::perror("Cannot make pipe");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    try {
        auto server = rtl::New<TvqDBServer>(argc == 2 ? argv[1] : "");
        if (server->Settings().Secret.empty())
            std::fprintf(stderr, "warning: no \"Secret\" in %s: any client reaching the port is served\n",
                         server->ConfigFile().c_str());
        server->Start(true);
        std::printf("listening %s:%s\n", server->Bind().c_str(), server->UsedPort().c_str());
        std::fflush(stdout);
        WaitForStopSignal();
        server->Stop();
        server.reset();
        if (ShutDownFirebirdClient()) {
            std::fflush(nullptr);
            ::_exit(0);
        }
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "Cannot run data server: %s\n", E.what());
        return 1;
    }
}
