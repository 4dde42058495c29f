// What the salaries benchmarks share: the run of their benchmark pairs on
// the cluster of KV_BENCH_PG (or KV_TEST_PG), each pair's ratio printed at
// the end, then the program's own clean-up and the sessions freed.
#pragma once

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace benchSalaries {

// vCleanUp runs after the benchmarks, before the sessions are freed.
inline int Main(int argc, char** argv, const char* vProgram, const benchRatio::TPairs& vPairs,
                const std::function<void()>& vCleanUp = {}) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "%s: set KV_BENCH_PG to the cluster's connection string\n", vProgram);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int result = benchRatio::RunAndCompare(argc, argv, vPairs, benchRatio::TTimeKind::Real);
    if (vCleanUp) vCleanUp();
    prmEngines::Core()->Sessions()->Clear();
    return result;
}

} // namespace benchSalaries
