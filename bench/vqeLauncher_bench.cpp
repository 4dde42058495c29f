// Links: corebook
// A workstation's first start in one run: 200 "AppFiles" rows of 50 MiB in
// all (files of 256 KiB, half of them barely compressible, the client among
// them) brought into an empty application folder by TvqeLauncher (connect,
// compare, fetch, unpack, write, check every MD5, start the client), beside
// psql fetching the same rows with their data (unaligned, no headers), its
// output discarded. The ratio
// at the end is psql's time over the launcher's (below 1: the launcher takes
// that much longer than the bare fetch).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema project in the program's
// resource/ folder; bench/vqeLauncher_bench.sh starts a cluster and runs this.

#include "core/session/vqeLauncher.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr size_t kFileSize = 256 * 1024; // 200 of them: 50 MiB
constexpr const char* kDatabase = "kv_bench_launcher";
constexpr const char* kAdmin = "Manager";
constexpr const char* kPassword = "bench-password";

// A folder of the run's own: the program folder, the data and run-time homes.
const fs::path& Work() {
    static const fs::path work = [] {
        std::string pattern = (fs::temp_directory_path() / "kv-launcher-bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot make a temporary folder");
        const fs::path made(pattern);
        fs::create_directories(made / "run");
        fs::permissions(made / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (made / "run").c_str(), 1);
        return made;
    }();
    return work;
}

void MakeProgramFolder(const fs::path& vFolder) {
    std::mt19937_64 random(20261220);
    fs::create_directories(vFolder / "plugins");
    fs::create_directories(vFolder / "resource");
    fs::copy_file("/bin/true", vFolder / "mainstage");
    for (int i = 1; i < kFiles; ++i) {
        const fs::path file = i % 4 == 0   ? vFolder / ("libmodule" + std::to_string(i) + ".so")
                              : i % 4 == 1 ? vFolder / "plugins" / ("libplugin" + std::to_string(i) + ".so")
                                           : vFolder / "resource" / ("item" + std::to_string(i) + ".psq");
        std::string bytes(kFileSize, '\0');
        for (size_t at = 0; at < bytes.size(); at += 8) {
            // Half the files noise, half text-like runs that zlib shrinks.
            const uint64_t word = i % 2 == 0 ? random() : (random() % 16) * 0x0101010101010101ULL;
            for (size_t b = 0; b < 8 && at + b < bytes.size(); ++b)
                bytes[at + b] = static_cast<char>(word >> (8 * b));
        }
        std::ofstream(file, std::ios::binary) << bytes;
    }
}

std::shared_ptr<IMiscParams> LoginParams() {
    const std::string info = benchPostgre::ClusterInfo();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(std::string(kDatabase)));
    params->AddValue("DBHost", TValue::From(benchPostgre::InfoValue(info, "host")));
    params->AddValue("DBPort", TValue::From(benchPostgre::InfoValue(info, "port")));
    params->AddValue("DBUserName", TValue::From(benchPostgre::InfoValue(info, "user")));
    params->AddValue("UserName", TValue::From(std::string(kAdmin)));
    params->AddValue("Password", TValue::From(std::string(kPassword)));
    return params;
}

// The firm database with the rows, made once; its connection string.
const std::string& Fill() {
    static const std::string firm = [] {
        const std::string made = benchFirm::CreateFirmDatabase(kDatabase);
        const fs::path program = Work() / "program";
        MakeProgramFolder(program);
        auto session = rtl::New<TvqeSession>();
        {
            auto admin = rtl::New<TprmPGConnection>();
            const std::string info = benchPostgre::ClusterInfo();
            admin->SetHost(benchPostgre::InfoValue(info, "host"));
            admin->SetPort(benchPostgre::InfoValue(info, "port"));
            admin->SetUserName(benchPostgre::InfoValue(info, "user"));
            admin->SetResource(kDatabase);
            admin->Connect();
            std::unique_ptr<TkvcSQLTransaction> transaction = admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, kAdmin, kPassword);
        }
        if (!session->Connect(LoginParams())) throw std::runtime_error("Cannot log in");
        std::unique_ptr<TkvcSQLTransaction> transaction = session->CreateTransaction();
        if (session->LoadAppFiles(*transaction, program.string()) != kFiles)
            throw std::runtime_error("Cannot load the application files");
        (void)session->Disconnect();
        benchPostgre::Psql(made, {"-c", "vacuum (analyze)"});
        return made;
    }();
    return firm;
}

void BM_LauncherEmptyFolder(benchmark::State& State) {
    Fill();
    const std::string info = benchPostgre::ClusterInfo();
    TvqeLauncher launcher;
    launcher.ConnectionInfo.DBName = kDatabase;
    launcher.ConnectionInfo.DBHost = benchPostgre::InfoValue(info, "host");
    launcher.ConnectionInfo.DBPort = benchPostgre::InfoValue(info, "port");
    launcher.ConnectionInfo.DBUserName = benchPostgre::InfoValue(info, "user");
    launcher.ConnectionInfo.DBService = false;
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(launcher.AppFolder());
        State.ResumeTiming();
        if (!launcher.Run() || launcher.WrittenFiles() != kFiles) State.SkipWithError("the launcher failed");
    }
    State.counters["files"] = launcher.WrittenFiles();
}

void BM_PsqlFetch(benchmark::State& State) {
    const std::string& firm = Fill();
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-A", "-t", "-o", "/dev/null", "-c",
                                  "select \"ApfID\", \"ApfName\", \"ApfPath\", \"ApfHash\", \"ApfSize\", \"ApfData\" "
                                  "from \"AppFiles\" order by \"ApfID\""});
}

BENCHMARK(BM_LauncherEmptyFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeLauncher_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_LauncherEmptyFolder/iterations:3/real_time", "BM_PsqlFetch/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    std::error_code ignored;
    fs::remove_all(Work(), ignored);
    return result;
}
