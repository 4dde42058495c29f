// Links: corebook
// Storing and reading one 10 MiB attachment through each store kind, beside
// the usual tools on the same servers, in one run:
//   - "vqeDBHoster" (large objects of the firm database) beside psql's
//     \lo_import and \lo_export of the same file;
//   - "vqeFilesHoster" (Toolhost's file server on loopback) beside curl
//     posting the same file to the same folder and getting it back.
// The figures are bytes per second (MiB/s); each ratio at the end is the
// tool's time over ours (above 1: the store is faster). The tools start a
// process per transfer; our side opens its transaction or connection per
// transfer as the client does.
//
// Needs KV_BENCH_PG (or KV_TEST_PG), the schema project in the program's
// resource/ folder and Toolhost at TOOLHOST_PROGRAM (the build sets both);
// bench/vqeHosters_bench.sh starts a cluster and runs this.

#include "core/session/vqeHosters.h"

#include "framework/database/prmPostgre.h"

#include "core/session/tests/vqeFileServerPeer.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kBytes = int64_t(10) << 20;
constexpr const char* kDBFirm = "kv_bench_hoster_db";
constexpr const char* kFilesFirm = "kv_bench_hoster_files";

// Everything the runs share, made once: the file, the two firm databases,
// Toolhost with an API key, and one stored copy per store to read back.
struct TWorld {
    fs::path Folder = MadeFolder();
    std::string File;
    vqetest::TFileServerPeer Server{Folder};
    std::string DBKey;
    std::string FilesKey;

    static fs::path MadeFolder() {
        char pattern[] = "/tmp/kv-bench-hosters.XXXXXX";
        return ::mkdtemp(pattern);
    }
    TWorld() {
        File = (Folder / "attachment.bin").string();
        std::ofstream(File, std::ios::binary) << vqetest::Bytes(static_cast<size_t>(kBytes));
        benchFirm::CreateFirmDatabase(kDBFirm);
        benchFirm::CreateFirmDatabase(kFilesFirm);
        {
            std::unique_ptr<TprmPGConnection> files = Connect(kFilesFirm);
            std::unique_ptr<TkvcSQLTransaction> transaction = files->CreateTransaction();
            vqeHosters::WriteSettings(*transaction,
                                      {std::string(vqeHosters::FilesHosterID), Server.URL() + "/fs", Server.Key, ""});
        }
        DBKey = Store(kDBFirm);
        FilesKey = Store(kFilesFirm);
    }
    ~TWorld() {
        std::error_code failed;
        fs::remove_all(Folder, failed);
    }
    std::string URL() const { return Server.URL(); }

    static std::unique_ptr<TprmPGConnection> Connect(const std::string& vDatabase) {
        const std::string info = benchPostgre::ClusterInfo();
        auto connection = rtl::New<TprmPGConnection>();
        connection->SetHost(benchPostgre::InfoValue(info, "host"));
        connection->SetPort(benchPostgre::InfoValue(info, "port"));
        connection->SetUserName(benchPostgre::InfoValue(info, "user"));
        connection->SetResource(vDatabase);
        connection->Connect();
        return connection;
    }
    std::string Store(const std::string& vDatabase) const {
        std::unique_ptr<TprmPGConnection> connection = Connect(vDatabase);
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        TFileStream stream(File, fmOpenRead | fmShareDenyNone);
        const std::string key = vqeHosters::Upload(*transaction, stream, "attachment.bin");
        if (key.empty()) throw std::runtime_error("the store failed in " + vDatabase);
        return key;
    }
};

TWorld& World() {
    static TWorld world;
    return world;
}

// Drops what the runs stored, but the copies read back (not timed).
void DropCopies() {
    TWorld& world = World();
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDBFirm),
                       {"-c", "select count(lo_unlink(oid)) from pg_largeobject_metadata where oid <> " + world.DBKey});
    fs::path folder;
    for (const auto& entry : fs::recursive_directory_iterator(world.Folder))
        if (entry.is_regular_file() && entry.path().filename() == world.FilesKey) folder = entry.path().parent_path();
    if (folder.empty()) return;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != world.FilesKey && name != "." + world.FilesKey + ".json")
            fs::remove(entry.path());
    }
}

void Upload(benchmark::State& State, const char* vDatabase) {
    TWorld& world = World();
    std::unique_ptr<TprmPGConnection> connection = TWorld::Connect(vDatabase);
    for (auto _ : State) {
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        TFileStream stream(world.File, fmOpenRead | fmShareDenyNone);
        if (vqeHosters::Upload(*transaction, stream, "attachment.bin").empty()) State.SkipWithError("store failed");
    }
    State.SetBytesProcessed(State.iterations() * kBytes);
    DropCopies();
}

void Download(benchmark::State& State, const char* vDatabase, const std::string& vKey) {
    TWorld& world = World();
    std::unique_ptr<TprmPGConnection> connection = TWorld::Connect(vDatabase);
    const std::string target = (world.Folder / "read.bin").string();
    for (auto _ : State) {
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        TFileStream stream(target, fmCreate);
        if (!vqeHosters::Download(*transaction, vKey, stream) || stream.Size() != kBytes)
            State.SkipWithError("read failed");
    }
    State.SetBytesProcessed(State.iterations() * kBytes);
}

void BM_DBHosterUpload(benchmark::State& State) {
    Upload(State, kDBFirm);
}
void BM_PsqlLoImport(benchmark::State& State) {
    const std::string info = benchPostgre::DatabaseInfo(kDBFirm);
    const std::string file = World().File;
    for (auto _ : State)
        benchPostgre::Psql(info, {"-c", "\\lo_import '" + file + "'"});
    State.SetBytesProcessed(State.iterations() * kBytes);
    DropCopies();
}
void BM_DBHosterDownload(benchmark::State& State) {
    Download(State, kDBFirm, World().DBKey);
}
void BM_PsqlLoExport(benchmark::State& State) {
    const std::string info = benchPostgre::DatabaseInfo(kDBFirm);
    const std::string target = (World().Folder / "psql.bin").string();
    for (auto _ : State)
        benchPostgre::Psql(info, {"-c", "\\lo_export " + World().DBKey + " '" + target + "'"});
    State.SetBytesProcessed(State.iterations() * kBytes);
}
void BM_FilesHosterUpload(benchmark::State& State) {
    Upload(State, kFilesFirm);
}
void BM_CurlUpload(benchmark::State& State) {
    TWorld& world = World();
    for (auto _ : State)
        // No "Expect: 100-continue" wait: the server answers without one.
        benchPostgre::Run({"curl", "-s", "-f", "-H", "Expect:", "-X", "POST", world.URL() + "/fs/files", "-H",
                           "X-API-Key: " + world.Server.Key,
                           "-F", "file=@" + world.File, "-F", std::string("folder=") + kFilesFirm, "-F",
                           "useuuid=1"});
    State.SetBytesProcessed(State.iterations() * kBytes);
    DropCopies();
}
void BM_FilesHosterDownload(benchmark::State& State) {
    Download(State, kFilesFirm, World().FilesKey);
}
void BM_CurlDownload(benchmark::State& State) {
    TWorld& world = World();
    const std::string target = (world.Folder / "curl.bin").string();
    for (auto _ : State)
        benchPostgre::Run({"curl", "-s", "-f", "-o", target, "-H", "X-API-Key: " + world.Server.Key,
                           world.URL() + "/fs/file/" + world.FilesKey + "?folder=" + kFilesFirm});
    State.SetBytesProcessed(State.iterations() * kBytes);
}

BENCHMARK(BM_DBHosterUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlLoImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DBHosterDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlLoExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FilesHosterUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FilesHosterDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeHosters_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_DBHosterUpload/iterations:5/real_time", "BM_PsqlLoImport/iterations:5/real_time"},
                                      {"BM_DBHosterDownload/iterations:5/real_time",
                                       "BM_PsqlLoExport/iterations:5/real_time"},
                                      {"BM_FilesHosterUpload/iterations:5/real_time",
                                       "BM_CurlUpload/iterations:5/real_time"},
                                      {"BM_FilesHosterDownload/iterations:5/real_time",
                                       "BM_CurlDownload/iterations:5/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
