// Links: frameheart
// Data-command round trips against libpq's, in one run: a client sends a
// message with a 1 KB or 1 MB buffer to a command server on loopback, which
// echoes the buffer back; the peer sends the same bytes to PostgreSQL as
// "select $1::bytea" (binary parameter and result) and reads them back. Both
// run with one client and with 16 clients at once (each its own connection).
// Times are wall-clock per round trip; the ratios at the end are libpq's time
// over ours (above 1: the data-command protocol is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG): a libpq connection string of a cluster,
// as scripts/pgcluster prints it.

#include "framework/protocols/pdcServers.h"

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers OK with the request's buffer.
class TEchoCommand : public TpdcDataCommand {
public:
    using TpdcDataCommand::TpdcDataCommand;
    std::string ClassName() const override { return "TEchoCommand"; }
    void Execute(TStreamData& Answer) override {
        Answer.SetName("OK");
        Answer.Buffer().Write(Request()->Buffer().Memory(), Request()->Buffer().Count());
    }
};

std::string gPort;

std::string PgInfo() {
    for (const char* name : {"KV_BENCH_PG", "KV_TEST_PG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    return {};
}

std::string Payload(int64_t Size) {
    std::string bytes(static_cast<size_t>(Size), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 31) % 256);
    return bytes;
}

void BM_pdcRoundTrip(benchmark::State& state) {
    const std::string payload = Payload(state.range(0));
    auto stream = std::make_unique<TpdcClientSocketStream>("127.0.0.1", gPort);
    stream->SetReadTimeout(60000);
    stream->Connect();
    for (auto _ : state) {
        auto writer = TStreamDataHelper::CreateStreamData(*stream);
        writer->SetName("Echo");
        writer->Buffer().Write(reinterpret_cast<const Byte*>(payload.data()), static_cast<Integer>(payload.size()));
        writer->WriteData();
        if (!writer->Response().IsOK() || writer->Response().Buffer().Count() != state.range(0)) {
            state.SkipWithError("bad answer");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void BM_pqRoundTrip(benchmark::State& state) {
    const std::string info = PgInfo();
    if (info.empty()) {
        state.SkipWithError("KV_BENCH_PG or KV_TEST_PG is not set");
        return;
    }
    PGconn* connection = PQconnectdb(info.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(connection));
        PQfinish(connection);
        return;
    }
    const std::string payload = Payload(state.range(0));
    const char* values[] = {payload.data()};
    const int lengths[] = {static_cast<int>(payload.size())};
    const int formats[] = {1};
    for (auto _ : state) {
        PGresult* result = PQexecParams(connection, "select $1::bytea", 1, nullptr, values, lengths, formats, 1);
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQgetlength(result, 0, 0) == state.range(0);
        PQclear(result);
        if (!ok) {
            state.SkipWithError("bad answer");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    PQfinish(connection);
}

constexpr int64_t kKB = 1024;
constexpr int64_t kMB = 1024 * 1024;

BENCHMARK(BM_pdcRoundTrip)->Arg(kKB)->Arg(kMB)->UseRealTime();
BENCHMARK(BM_pqRoundTrip)->Arg(kKB)->Arg(kMB)->UseRealTime();
BENCHMARK(BM_pdcRoundTrip)->Arg(kKB)->Arg(kMB)->Threads(16)->UseRealTime();
BENCHMARK(BM_pqRoundTrip)->Arg(kKB)->Arg(kMB)->Threads(16)->UseRealTime();


} // namespace

int main(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=3";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments{argv[0], repetitions, interleaving};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    auto server = rtl::New<TpdcDataCommandServer>();
    server->SetPort("0");
    server->RegisterCommand<TEchoCommand>("Echo");
    server->Start(true);
    gPort = server->UsedPort();

    benchRatio::TRecordingReporter reporter(benchRatio::TTimeKind::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* suffix :
         {"1024/real_time", "1048576/real_time", "1024/real_time/threads:16", "1048576/real_time/threads:16"}) {
        const double ours = reporter.Time(std::string("BM_pdcRoundTrip/") + suffix);
        const double peer = reporter.Time(std::string("BM_pqRoundTrip/") + suffix);
        if (ours > 0 && peer > 0)
            std::printf("ratio BM_pdcRoundTrip/%s / BM_pqRoundTrip: %.2fx (%.0f vs %.0f round trips/s)\n", suffix,
                        peer / ours, 1e9 / ours, 1e9 / peer);
    }
    benchmark::Shutdown();
    server->Stop();
    return 0;
}
