#pragma once

// Runs the registered benchmarks with the console reporter and then prints the
// speed of named pairs as a ratio (peer time / our time: above 1 means we are
// faster), so that one run shows both figures and their ratio.
//
//   int main(int argc, char** argv) {
//       return benchRatio::RunAndCompare(argc, argv, {{"BM_CurrencySum", "BM_Int64Sum"}});
//   }

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchRatio {

// Ours first, the peer second.
using TPairs = std::vector<std::pair<std::string, std::string>>;

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                FSeconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time per iteration (steadier than wall time on a shared machine); 0
    // when the run is missing.
    double Time(const std::string& name) const {
        const auto found = FSeconds.find(name);
        return found == FSeconds.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> FSeconds;
};

inline int RunAndCompare(int argc, char** argv, const TPairs& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [ours, peer] : pairs) {
        const double ourTime = reporter.Time(ours);
        const double peerTime = reporter.Time(peer);
        if (ourTime > 0 && peerTime > 0)
            std::printf("ratio %s / %s: %.2fx\n", ours.c_str(), peer.c_str(), peerTime / ourTime);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace benchRatio
