// Links: frameheart
//
// MD5File on a generated file of 1 GiB: time and the process's peak resident
// memory (getrusage), which must stay small whatever the file's size since
// the file is read in blocks. The file is written to $TMPDIR (or /tmp) and
// removed at the end.

#include "framework/objects/prmmd5.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t FileSize = size_t{1} << 30;

double PeakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// A 1 GiB file of varied bytes, made once per run.
class TBigFile {
public:
    TBigFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/prmmd5_bench_XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot create the benchmark file");
        FName = pattern;
        std::vector<uint8_t> block(size_t{1} << 20);
        uint64_t state = 88172645463325252ull;
        for (size_t written = 0; written < FileSize; written += block.size()) {
            for (uint8_t& byte : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                byte = static_cast<uint8_t>(state);
            }
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                ::close(fd);
                throw std::runtime_error("cannot write the benchmark file");
            }
        }
        ::close(fd);
    }
    ~TBigFile() { ::unlink(FName.c_str()); }
    TBigFile(const TBigFile&) = delete;
    TBigFile& operator=(const TBigFile&) = delete;
    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

void BM_MD5File1GiB(benchmark::State& state) {
    static const TBigFile file;
    const double before = PeakRssMiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(prmmd5::MD5File(file.Name()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize));
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["rss_growth_MiB"] = PeakRssMiB() - before;
}
BENCHMARK(BM_MD5File1GiB)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
