#!/bin/sh
# A patient found by a finger among 5,000 enrolled templates
# (KV_BENCH_FP_TEMPLATES) through the client's reader on the simulated reader
# library, beside psql reading the same "ElmFingers" rows into /dev/null, on
# one throw-away cluster in one run; the look-up's answer is checked first,
# each side runs five times and the ratio of the best runs is printed at the
# end (the medians and spread are Google Benchmark's aggregates).
#
#   bench/fpLookup_bench.sh [benchmark options]
set -eu
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=fpLookup_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
