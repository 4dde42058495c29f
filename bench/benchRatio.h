#pragma once

// Runs the registered benchmarks with the console reporter and then prints the
// speed of named pairs as a ratio (peer time / our time: above 1 means we are
// faster), so that one run shows both figures and their ratio.
//
//   int main(int argc, char** argv) {
//       return benchRatio::RunAndCompare(argc, argv, {{"BM_CurrencySum", "BM_Int64Sum"}});
//   }
//
// Unless the command line says otherwise, every benchmark runs five times with
// the runs of all benchmarks shuffled together, and each side keeps its best
// run: on a shared machine a burst of load then hurts neither side alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchRatio {

// Ours first, the peer second.
using TPairs = std::vector<std::pair<std::string, std::string>>;

// Which time of a run a ratio compares.
enum class TTimeKind { Cpu, Real };

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    explicit TRecordingReporter(TTimeKind Kind = TTimeKind::Cpu) : FKind(Kind) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const double time = FKind == TTimeKind::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
                const auto [entry, added] = FSeconds.emplace(run.benchmark_name(), time);
                if (!added && time < entry->second) entry->second = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The best time per iteration (CPU time unless asked otherwise: steadier
    // than wall time on a shared machine); 0 when the benchmark did not run.
    double Time(const std::string& name) const {
        const auto found = FSeconds.find(name);
        return found == FSeconds.end() ? 0 : found->second;
    }

private:
    TTimeKind FKind;
    std::map<std::string, double> FSeconds;
};

// Kind Real compares wall time (a peer that runs as a child process).
inline int RunAndCompare(int argc, char** argv, const TPairs& pairs, TTimeKind Kind = TTimeKind::Cpu) {
    // The defaults go first, so that the same flags given by hand win.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments{argv[0], repetitions, interleaving};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    TRecordingReporter reporter(Kind);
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
