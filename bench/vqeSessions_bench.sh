#!/bin/sh
# A user's element scope (AppendElmLevels) over 100,000 departments eight deep,
# beside the same select without it, on one throw-away cluster in one run; the
# ratio is printed at the end.
#
#   bench/vqeSessions_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeSessions_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
