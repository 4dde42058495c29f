// Links: corebook X11
// A second start of the client, in seconds, beside what it cannot do without:
// starting its cluster and one query.
//
// BM_MainstageSecondStart: the built client (mainstage, its plug-ins beside
// it) started on this display with its cluster made but stopped, to its main
// window: the time from the process's start to its log-in dialog on screen,
// plus the time from the log-in's Return to the main window on screen (the
// user's typing between them is not counted). The windows are looked for with
// xdotool every 10 ms; the window is then closed (WM_DELETE_WINDOW) and the
// client's exit, which stops the cluster, awaited outside the time.
// BM_PgCtlStartAndSelect1: the same cluster started with `pg_ctl start -w`
// and `psql -c 'select 1'` run on the firm database; stopped outside the time.
// The ratio at the end is the peer's time over the client's.
//
// The first start (initdb, the firm database, the administrator) is made once
// before the runs, in fresh HOME and XDG folders. Needs a display and an
// ordinary user (the client and PostgreSQL refuse root):
// bench/mainstage_bench.sh runs it under xvfb-run, as "nobody" when root.

#include "platform/os/osProcess.h"

#include "bench/benchRatio.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr const char* kPGBin = "/usr/lib/postgresql/15/bin";
constexpr int kPatienceSeconds = 120;

std::string ReadFile(const fs::path& vPath) {
    std::ifstream stream(vPath, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The run's own user: HOME and XDG folders under a new temporary folder.
class TUser {
public:
    TUser() {
        std::string pattern = (fs::temp_directory_path() / "kv-mainstage-bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot make a temporary folder");
        Root = pattern;
        for (const char* name : {"home", "data", "config", "cache", "runtime"})
            fs::create_directories(Root / name);
        fs::permissions(Root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~TUser() {
        std::error_code error;
        fs::remove_all(Root, error);
    }
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;

    fs::path Data() const { return Root / "data" / "Velqor"; }
    fs::path PGData() const { return Data() / "pgdata"; }
    std::string Password(const char* vFile) const {
        std::istringstream text(ReadFile(Data() / "pgcluster" / vFile));
        std::string line;
        if (std::string(vFile) == "administrator.pass") std::getline(text, line);
        std::getline(text, line);
        return line;
    }
    int Port() const {
        std::istringstream conf(ReadFile(PGData() / "velqor.conf"));
        for (std::string line; std::getline(conf, line);)
            if (line.rfind("port = ", 0) == 0) return std::stoi(line.substr(7));
        throw std::runtime_error("Cannot read the cluster's port");
    }
    bool ServerRunning() const {
        std::error_code error;
        return fs::exists(PGData() / "postmaster.pid", error);
    }
    osProcess::TCommand Command(const std::vector<std::string>& vArgs) const {
        osProcess::TCommand command;
        command.Args = vArgs;
        command.Environment = {{"HOME", (Root / "home").string()},
                               {"XDG_DATA_HOME", (Root / "data").string()},
                               {"XDG_CONFIG_HOME", (Root / "config").string()},
                               {"XDG_CACHE_HOME", (Root / "cache").string()},
                               {"XDG_RUNTIME_DIR", (Root / "runtime").string()},
                               {"TMPDIR", (Root / "home").string()},
                               {"ASAN_OPTIONS", "detect_leaks=0"},
                               {"QT_QPA_PLATFORM", "xcb"}};
        command.WorkingFolder = (Root / "home").string();
        command.StdOut = osProcess::TOutput::Discard;
        command.StdErr = osProcess::TOutput::Discard;
        return command;
    }
    void Run(const std::vector<std::string>& vArgs) const {
        const osProcess::TResult result = osProcess::Run(Command(vArgs));
        if (!result.Succeeded()) throw std::runtime_error("Cannot run \"" + vArgs.front() + "\"");
    }

    fs::path Root;
};

// xdotool, its output.
std::string XDoTool(const std::vector<std::string>& vArgs) {
    osProcess::TCommand command;
    command.Args = {"xdotool"};
    command.Args.insert(command.Args.end(), vArgs.begin(), vArgs.end());
    command.StdErr = osProcess::TOutput::Discard;
    return osProcess::Run(command).StdOut;
}

// The first visible window of process vPid whose name matches vName, looked
// for every 10 ms.
std::string WaitWindow(pid_t vPid, const std::string& vName) {
    const auto until = TClock::now() + std::chrono::seconds(kPatienceSeconds);
    while (TClock::now() < until) {
        const std::string found =
            XDoTool({"search", "--all", "--onlyvisible", "--pid", std::to_string(vPid), "--name", vName});
        if (!found.empty()) return found.substr(0, found.find('\n'));
        if (::kill(vPid, 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("No window \"" + vName + "\" came");
}

// Sends WM_DELETE_WINDOW to the window, as a window manager does.
void CloseWindow(const std::string& vWindow) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("Cannot open the display");
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(vWindow);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

// The user, with the first start made: the log-in dialog of a first start
// cancelled, which leaves the cluster made and stopped.
TUser& User() {
    static TUser user;
    static const bool made = [] {
        osProcess::TChild client;
        if (!client.Start(user.Command({KV_MAINSTAGE}))) throw std::runtime_error("Cannot start the client");
        const std::string dialog = WaitWindow(client.Pid(), "^دخول$");
        XDoTool({"windowfocus", "--sync", dialog});
        XDoTool({"key", "--clearmodifiers", "Escape"});
        if (!client.Wait().Succeeded() || user.ServerRunning())
            throw std::runtime_error("The first start did not end with the cluster stopped");
        return true;
    }();
    (void)made;
    return user;
}

void BM_MainstageSecondStart(benchmark::State& state) {
    TUser& user = User();
    const std::string password = user.Password("administrator.pass");
    for (auto _ : state) {
        osProcess::TChild client;
        const TClock::time_point start = TClock::now();
        if (!client.Start(user.Command({KV_MAINSTAGE}))) throw std::runtime_error("Cannot start the client");
        const std::string dialog = WaitWindow(client.Pid(), "^دخول$");
        const TClock::time_point shown = TClock::now();
        // The user's part: the name is kept, the password typed.
        XDoTool({"windowfocus", "--sync", dialog});
        osProcess::TCommand type;
        type.Args = {"xdotool", "type", "--delay", "0", "--file", "-"};
        type.PipeStdIn = true;
        type.StdOut = osProcess::TOutput::Discard;
        osProcess::TChild typing;
        if (!typing.Start(type)) throw std::runtime_error("Cannot start xdotool");
        (void)!::write(typing.StdInFd(), password.data(), password.size());
        typing.CloseStdIn();
        (void)typing.Wait();
        XDoTool({"key", "Return"});
        const TClock::time_point entered = TClock::now();
        const std::string main = WaitWindow(client.Pid(), "^Velqor - ");
        const TClock::time_point opened = TClock::now();
        const std::chrono::duration<double> toDialog = shown - start;
        const std::chrono::duration<double> toMain = opened - entered;
        state.SetIterationTime((toDialog + toMain).count());
        // The two parts: to the log-in dialog, and from the log-in to the main window.
        state.counters["dialog_s"] = toDialog.count();
        state.counters["main_s"] = toMain.count();
        CloseWindow(main);
        if (!client.Wait().Succeeded() || user.ServerRunning())
            throw std::runtime_error("The client did not end with the cluster stopped");
    }
}
BENCHMARK(BM_MainstageSecondStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PgCtlStartAndSelect1(benchmark::State& state) {
    TUser& user = User();
    const std::string data = user.PGData().string();
    const std::string log = (user.Data() / "pgcluster" / "bench.log").string();
    osProcess::TCommand select =
        user.Command({std::string(kPGBin) + "/psql", "-X", "-q", "-h", "127.0.0.1", "-p", std::to_string(user.Port()),
                      "-U", "postgres", "-d", "velqor", "-c", "select 1"});
    select.Environment.emplace_back("PGPASSWORD", user.Password("superuser.pass"));
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        user.Run({std::string(kPGBin) + "/pg_ctl", "start", "-w", "-s", "-D", data, "-l", log});
        if (!osProcess::Run(select).Succeeded()) throw std::runtime_error("Cannot run psql");
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
        user.Run({std::string(kPGBin) + "/pg_ctl", "stop", "-w", "-s", "-m", "fast", "-D", data});
    }
}
BENCHMARK(BM_PgCtlStartAndSelect1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_MainstageSecondStart/iterations:1/manual_time", "BM_PgCtlStartAndSelect1/iterations:1/manual_time"}},
        benchRatio::TTimeKind::Real);
}
