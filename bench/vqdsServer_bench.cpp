// Links: dataserve linkbase
// 100,000 rows fetched through the data server (one request, one compressed
// reply, every cell walked), by its calls and by its engine of the database
// layer (a command's fetch loop reading every field as text), beside the
// PostgreSQL engine reading them directly and psql's COPY to its standard
// output, on one cluster in one run.
// Then a 32 MiB large object imported through the data server (loImport,
// the bytes sent compressed) beside psql's \lo_import of the same file.
// The ratios at the end are the other side's time over the data server's
// (above 1: the data server is faster).
//
// KV_BENCH_PG (or KV_TEST_PG) names the cluster's maintenance database, as
// scripts/pgcluster prints it. bench/vqdsServer_bench.sh starts a cluster and
// runs this.

#include "core/dataserver/vqdsClients.h"
#include "core/dataserver/vqdsDB.h"
#include "core/dataserver/vqdsServer.h"

#include "base/db/kvcPostgre.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace benchPostgre;

namespace {

// Times two jobs, reading a 100,000-row table and importing one large object, through a data
// server inside this process and by direct routes to the same cluster. main creates the database
// before it runs anything, because the benchmarks reach it by name. The server, the large object's
// bytes and its file are function-local statics, built on first use and kept until exit. Results
// are paired for the ratios by their full registered names, so the registrations and the list in
// main have to agree.
constexpr const char* kDatabase = "vqds_bench";
constexpr const char* kSelect = "select * from rows100k";
// Must equal the upper bound of generate_series in CreateDatabase: two fetch loops fail on any
// other count, and the throughput figures are computed from it.
constexpr Int64 kRows = 100000;

std::string DatabaseInfo() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

// Drop and create go in separate calls through the maintenance database, since PostgreSQL runs
// neither inside a transaction block and cannot drop the database a session is connected to. The
// columns mix types so that reading as text takes different conversions: g = 100 gives amount
// 125.0000, qty 3 and stamp 2026-01-01 01:40.
void CreateDatabase() {
    const std::string maintenance = ClusterInfo();
    Psql(maintenance, {"-c", std::string("drop database if exists ") + kDatabase});
    Psql(maintenance, {"-c", std::string("create database ") + kDatabase});
    Psql(DatabaseInfo(), {"-c", "create table rows100k as select g::bigint as id, 'name ' || g || ' اسم' as name, "
                                "(g * 1.25)::numeric(18,4) as amount, g % 97 as qty, "
                                "timestamp '2026-01-01' + g * interval '1 minute' as stamp "
                                "from generate_series(1, 100000) g"});
}

// The data server of the benchmark, in this process on a free loopback port.
struct TServer {
    TServer() {
        const std::string info = ClusterInfo();
        const std::filesystem::path conf = std::filesystem::temp_directory_path() / "vqds_bench.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path reaches the server.
        std::ofstream(conf) << "Port=0\nSecret=bench-secret\nPGHost=" << InfoValue(info, "host") << "\n";
        Server = rtl::New<TvqDBServer>(conf.string());
        Server->Start(true);
        // The same text as Secret in the conf file, set before vqdsConnect; change both together.
        vqdsClients::SetSecret("bench-secret");
        // Two ports are involved: UsedPort is where the data server listens, known only once it
        // has started because the conf asks for port 0, while the "port" value is the cluster's
        // own.
        Info = vqdsConnect("127.0.0.1", Server->UsedPort(), "PostgreSQL", kDatabase, InfoValue(info, "port"),
                           InfoValue(info, "user"), "", "bench");
        Info.CheckError();
    }
    // Declared before Info, so it is destroyed after it.
    std::unique_ptr<TvqDBServer> Server;
    TvqdsConnectionInfo Info;
};

// Callers fetch this reference ahead of their timing loop, which keeps the server's start and the
// first connection out of the measured time.
TServer& Server() {
    static TServer server;
    return server;
}

void BM_DataServerFetch(benchmark::State& State) {
    TServer& server = Server();
    for (auto _ : State) {
        std::unique_ptr<TvqdsStatement> statement = vqdsExecuteSQL(server.Info, kSelect);
        if (!statement->ErrorMsg.empty()) State.SkipWithError(statement->ErrorMsg.c_str());
        size_t length = 0;
        Int64 rows = 0;
        for (TvqdsBuffer& data = statement->Data(); !data.Eof(); data.Next(), ++rows)
            for (const TvqdsCell& cell : data.Chop())
                length += cell.Data.size();
        // A short result would otherwise pass for a fast one.
        if (rows != kRows) State.SkipWithError("rows missing");
        benchmark::DoNotOptimize(length);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// The data server's engine, as code that holds a TkvcSQLConnection reads.
void BM_DataServerEngineFetch(benchmark::State& State) {
    TServer& server = Server();
    const std::string info = ClusterInfo();
    auto connection = rtl::New<TvqdsPGConnection>();
    // The service port leads to the data server and the port below to the cluster. Connection and
    // transaction are made once, so an iteration covers only the command and its fetch loop.
    connection->SetServicePort(server.Server->UsedPort());
    connection->SetPort(InfoValue(info, "port"));
    connection->SetUserName(InfoValue(info, "user"));
    connection->SetResource(kDatabase);
    connection->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    for (auto _ : State) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(kSelect);
        size_t length = 0;
        Int64 rows = 0;
        for (; command->Fetch(); ++rows)
            for (const TkvcField* field : *command->Fields())
                length += kvFields::ReadAsString(field).size();
        if (rows != kRows) State.SkipWithError("rows missing");
        benchmark::DoNotOptimize(length);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_EngineFetch(benchmark::State& State) {
    const std::string info = ClusterInfo();
    for (auto _ : State) {
        // Connection, transaction and command are made anew in each pass, so connecting counts in
        // the measured time here, unlike in BM_DataServerEngineFetch.
        auto connection = rtl::New<TkvcPGConnection>();
        connection->SetHost(InfoValue(info, "host"));
        connection->SetPort(InfoValue(info, "port"));
        connection->SetUserName(InfoValue(info, "user"));
        connection->SetResource(kDatabase);
        connection->Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(kSelect);
        size_t length = 0;
        while (command->Fetch())
            for (const TkvcField* field : *command->Fields())
                length += kvFields::ReadAsString(field).size();
        benchmark::DoNotOptimize(length);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_PsqlCopy(benchmark::State& State) {
    for (auto _ : State)
        Psql(DatabaseInfo(), {"-c", "copy rows100k to stdout"});
    State.SetItemsProcessed(State.iterations() * kRows);
}

// 32 MiB of bytes as a stored file holds them: random, so deflate gains nothing.
const TBytes& LargeObjectBytes() {
    static const TBytes bytes = [] {
        TBytes data(32 << 20);
        std::mt19937_64 random(42);
        // 32 << 20 is 33,554,432 bytes, filled by 4,194,304 draws of 8 bytes. The bound keeps the
        // last memcpy inside the buffer, and the fixed seed repeats the same sequence on every
        // run.
        for (size_t i = 0; i + 8 <= data.size(); i += 8) {
            const uint64_t value = random();
            std::memcpy(data.data() + i, &value, 8);
        }
        return data;
    }();
    return bytes;
}

const std::string& LargeObjectFile() {
    static const std::string file = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "vqds_bench_lo.bin";
        // Binary mode keeps the bytes unchanged, and the temporary stream closes the file before
        // the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(LargeObjectBytes().data()),
                   static_cast<std::streamsize>(LargeObjectBytes().size()));
        return path.string();
    }();
    return file;
}

void BM_DataServerLoImport(benchmark::State& State) {
    TServer& server = Server();
    const TBytes& bytes = LargeObjectBytes();
    for (auto _ : State) {
        std::unique_ptr<TStreamData> reply = vqdsExecuteAPI(server.Info, "loImport", nullptr, &bytes);
        // A null reply means no OID to read, so the loop is left before the reply is used.
        if (!reply) {
            State.SkipWithError("loImport refused");
            break;
        }
        // The new object is removed with the clock stopped, so objects do not pile up and only the
        // import is measured.
        State.PauseTiming();
        Psql(DatabaseInfo(), {"-c", "select lo_unlink(" + reply->GetAsString("API", "OID") + ")"});
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * static_cast<Int64>(bytes.size()));
}

void BM_PsqlLoImport(benchmark::State& State) {
    // Obtained before the loop, so that generating and writing the 32 MiB is not timed.
    const std::string& file = LargeObjectFile();
    for (auto _ : State) {
        Psql(DatabaseInfo(), {"-c", "\\lo_import '" + file + "'"});
        State.PauseTiming();
        // The OID of the import is not captured here, so every large object is unlinked; the
        // catalog is per database, which limits this to the benchmark's own.
        Psql(DatabaseInfo(), {"-c", "select lo_unlink(oid) from pg_largeobject_metadata"});
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * static_cast<Int64>(LargeObjectBytes().size()));
}

// Real time is used because much of the work happens outside the benchmark's thread, where its CPU
// time would not show it. UseRealTime and Iterations(5) extend the name to
// "BM_DataServerFetch/iterations:5/real_time", so a changed count must be repeated in main.
BENCHMARK(BM_DataServerFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DataServerEngineFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DataServerLoImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlLoImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (ClusterInfo().empty()) {
        std::fprintf(stderr, "vqdsServer_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    CreateDatabase();
    // In each pair the data server's benchmark comes first and the other side second: 150 ms
    // against 300 ms gives a ratio of 2.
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_DataServerFetch/iterations:5/real_time", "BM_EngineFetch/iterations:5/real_time"},
         {"BM_DataServerFetch/iterations:5/real_time", "BM_PsqlCopy/iterations:5/real_time"},
         {"BM_DataServerEngineFetch/iterations:5/real_time", "BM_EngineFetch/iterations:5/real_time"},
         {"BM_DataServerEngineFetch/iterations:5/real_time", "BM_PsqlCopy/iterations:5/real_time"},
         {"BM_DataServerLoImport/iterations:3/real_time", "BM_PsqlLoImport/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
}
