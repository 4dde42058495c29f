// Links: frameheart
//
// Cutting a delimited UTF-8 file of 1,000,000 lines into its first three
// pieces: a parser over the mapped file beside `cut -d, -f1-3` on the same
// file (output to /dev/null). Both sides are timed by CPU seconds: ours by the
// process clock around Process, the peer by the child's own usage. The lines
// carry Arabic names, as the imports of materials do. The file is written to
// $TMPDIR (or /tmp) and removed at the end.

#include "bench/benchRatio.h"
#include "framework/engines/prmEngines.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int LineCount = 1000000;

std::string TempFile(const std::string& Name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + Name;
}

// Code, name, price, unit, note: one material per line.
const std::string& DataFile() {
    static const std::string file = [] {
        const std::string name = TempFile("prmEnginesParsers_bench." + std::to_string(::getpid()) + ".csv");
        std::ofstream out(name, std::ios::binary);
        char line[160];
        for (int i = 0; i < LineCount; ++i) {
            const int length =
                std::snprintf(line, sizeof line, "%07d,\xD9\x85\xD8\xA7\xD8\xAF\xD8\xA9 %d,%d.%02d,unit,note %d\n", i,
                              i % 977, i % 5000, i % 100, i % 13);
            out.write(line, length);
        }
        if (!out) throw std::runtime_error("cannot write the benchmark file");
        return name;
    }();
    return file;
}

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Keeps the three pieces of every line, as an import kind would read them.
class TCutParser : public TprmCustomParser {
public:
    std::string ClassName() const override { return "TCutParser"; }
    size_t Bytes = 0;
    size_t Lines = 0;

protected:
    bool DoBeginChops() override { return true; }
    void HandleChops(const std::string&) override {
        ++Lines;
        for (Integer i = 0; i < Count(); ++i)
            Bytes += Items(i)->Value().size();
    }
};

void BM_ParserCut(benchmark::State& state) {
    const std::string& file = DataFile();
    for (auto _ : state) {
        auto parser = rtl::New<TCutParser>();
        parser->SetDelimiter(u',');
        for (const char* name : {"Code", "Name", "Price"})
            parser->RegisterItem(name);
        const double start = ProcessCpuSeconds();
        if (!parser->Process(file)) state.SkipWithError("cannot read the file");
        state.SetIterationTime(ProcessCpuSeconds() - start);
        if (parser->Lines != LineCount) state.SkipWithError("lines lost");
        benchmark::DoNotOptimize(parser->Bytes);
    }
}

// The child's CPU seconds (user and system).
double RunCut(const std::string& File) {
    std::vector<std::string> args{"cut", "-d,", "-f1-3", File};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "cut", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("Cannot run cut");
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cut failed");
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_CutPeer(benchmark::State& state) {
    const std::string& file = DataFile();
    for (auto _ : state)
        state.SetIterationTime(RunCut(file));
}

BENCHMARK(BM_ParserCut)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Manual times are what the real-time figures report.
    const int status = benchRatio::RunAndCompare(
        argc, argv, {{"BM_ParserCut/iterations:1/manual_time", "BM_CutPeer/iterations:1/manual_time"}},
        benchRatio::TTimeKind::Real);
    ::unlink(DataFile().c_str());
    return status;
}
