// The data server's host: reads its .conf (beside the program, named after
// it, or the file given as the only argument), starts the server, prints
// "listening <address>:<port>" and stops on SIGTERM or SIGINT, printing
// "stopping on signal <number>" when the stop begins.
//
// The stop signals are blocked in every thread, before the initialisers of
// the libraries run (some start threads: the pool services' thread), so that
// every thread inherits the mask, and taken by sigwaitinfo on the main
// thread: no signal handler runs, and no thread meets a stop signal with the
// default action, which would end the process at once. A
// handler would not do: the Firebird client, once a session loads it, puts
// handlers of its own for both signals in place of the program's (chaining
// to them, with SA_RESTART) that wake a shutdown thread racing the server's
// orderly stop; and under ThreadSanitizer a handler runs only when the thread
// the signal reached next calls into the sanitizer, unless that thread waits
// in a call the sanitizer counts as blocking, which read is not: the main
// thread's read, restarted, never returned.
//
// The stop is bounded: once a stop signal came, the orderly stop has
// StopGraceSeconds; when it is not done by then, or a second stop signal
// comes, the host says so on the standard error and leaves at once with
// status 1 (the databases roll back what their sessions left open).

#include "core/dataserver/vqdsServer.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <thread>

namespace {

constexpr int StopGraceSeconds = 20;

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// In the program's .preinit_array, which runs before any library's
// initialisers (and before the sanitizers' interceptors are ready: the bare
// system call).
using TPreInit = void (*)(int, char**, char**);
void BlockStopSignalsFirst(int, char**, char**) {
    const sigset_t signals = StopSignals();
    ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &signals, nullptr, _NSIG / 8);
}
[[gnu::used, gnu::section(".preinit_array")]] TPreInit BlockStopSignalsEntry = BlockStopSignalsFirst;

// The stop signal taken.
int WaitForStopSignal(const sigset_t& Signals) {
    for (;;) {
        const int signal = ::sigwaitinfo(&Signals, nullptr);
        if (signal > 0) return signal;
    }
}

// On a thread of its own while the server stops: leaves the process when the
// stop outlasts its grace or another stop signal comes.
void BoundTheStop(sigset_t Signals) {
    const timespec grace{StopGraceSeconds, 0};
    int signal = -1;
    while ((signal = ::sigtimedwait(&Signals, nullptr, &grace)) < 0 && errno == EINTR) {
    }
    if (signal > 0)
        std::fprintf(stderr, "data server: signal %d while stopping: leaving at once\n", signal);
    else
        std::fprintf(stderr, "data server: the stop did not end within %d s: leaving without it\n", StopGraceSeconds);
    std::fflush(nullptr);
    ::_exit(1);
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
    // Blocked already (BlockStopSignalsFirst); again for a loader that skips the .preinit_array.
    const sigset_t stopSignals = StopSignals();
    if (::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0) {
        std::perror("Cannot block the stop signals");
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);
    try {
        auto server = rtl::New<TvqDBServer>(argc == 2 ? argv[1] : "");
        if (server->Settings().Secret.empty())
            std::fprintf(stderr, "warning: no \"Secret\" in %s: any client reaching the port is served\n",
                         server->ConfigFile().c_str());
        server->Start(true);
        std::printf("listening %s:%s\n", server->Bind().c_str(), server->UsedPort().c_str());
        std::fflush(stdout);
        const int stopSignal = WaitForStopSignal(stopSignals);
        std::thread(BoundTheStop, stopSignals).detach();
        std::printf("stopping on signal %d\n", stopSignal);
        std::fflush(stdout);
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
