// Links: socketry
//
// The module server answering keep-alive GETs of a small body on loopback:
// one client connection sends a request and reads the answer, again and again
// (BM_KeepAliveGet), and several clients do so at once (BM_KeepAliveGetClients).
//
// Started as `kvModuleServer_bench --serve <port> <seconds>` it only serves
// GET /bench/hello on 127.0.0.1:<port> for that many seconds, for a load
// generator such as wrk (bench/http_wrk.sh).

#include "base/net/kvModules.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view kBody = "hello, world\n";

class THelloCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;

protected:
    void RespondResult(TmodRespondResult& /*Result*/) override { Response()->RespondText(kBody); }
};

class THelloModule : public TmodModule {
public:
    using TmodModule::TmodModule;

protected:
    void InitItems() override { RegisterCommand<THelloCommand>("GET"); }
};

// Requests are read with the HTTP header conventions, so that keep-alive holds.
class TWebModules : public TmodModules {
public:
    using TmodModules::TmodModules;
    std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream) override {
        return rtl::New<TwebRequest>(nullptr, Stream);
    }
};

class TBenchServer : public TmodModuleServer {
public:
    explicit TBenchServer(const std::string& APort) {
        SetBind("127.0.0.1");
        SetPort(APort);
    }
    ~TBenchServer() override {
        BeforeDestruction();
        Stop();
    }

protected:
    std::unique_ptr<TmodModules> CreateModules() override { return std::make_unique<TWebModules>(this); }
};

std::unique_ptr<TBenchServer> StartServer(const std::string& Port) {
    auto server = rtl::New<TBenchServer>(Port);
    server->Add<THelloModule>("Bench", "bench");
    server->Start(true);
    return server;
}

// One keep-alive connection that sends GET /bench/hello and reads the answer.
class TClient {
public:
    explicit TClient(int Port) : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(Port));
        if (::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        const int on = 1;
        ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~TClient() { ::close(FSocket); }
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    // False when the answer did not come whole.
    bool Get() {
        static const std::string request =
            "GET /bench/hello HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n";
        if (::send(FSocket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        FAnswer.clear();
        while (!(FAnswer.size() >= kBody.size() && FAnswer.ends_with(kBody))) {
            char buffer[4096];
            const ssize_t got = ::recv(FSocket, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            FAnswer.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

private:
    int FSocket;
    std::string FAnswer;
};

int PortOf(TBenchServer& Server) {
    return std::stoi(Server.UsedPort());
}

void BM_KeepAliveGet(benchmark::State& State) {
    auto server = StartServer("0");
    TClient client(PortOf(*server));
    for (auto _ : State)
        if (!client.Get()) State.SkipWithError("the answer did not come");
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_KeepAliveGet)->UseRealTime();

// Each thread of the benchmark is one client; the server is shared.
std::unique_ptr<TBenchServer> gShared;

void BM_KeepAliveGetClients(benchmark::State& State) {
    if (State.thread_index() == 0) gShared = StartServer("0");
    // The other threads wait at the first iteration until the server is there.
    std::unique_ptr<TClient> client;
    for (auto _ : State) {
        if (!client) client = std::make_unique<TClient>(PortOf(*gShared));
        if (!client->Get()) State.SkipWithError("the answer did not come");
    }
    client.reset();
    State.SetItemsProcessed(State.iterations());
    if (State.thread_index() == 0) gShared.reset();
}
BENCHMARK(BM_KeepAliveGetClients)->Threads(8)->UseRealTime();

// Serves until the time is up, then stops the server.
int Serve(const std::string& Port, int Seconds) {
    auto server = StartServer(Port);
    std::printf("serving on 127.0.0.1:%s for %d s\n", server->UsedPort().c_str(), Seconds);
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (std::chrono::steady_clock::now() < end)
        (void)rtl::ProcessPending(100);
    server->Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) return Serve(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
