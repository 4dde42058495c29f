#!/bin/sh
# The schedule of a season's trip legs (50,000 legs of three bus types,
# 150,000 rows) built by the trips agent and read through its session,
# beside the same SQL text run once by psql, on one throw-away cluster in one
# run; both sides' rows are compared first and the ratio is printed at the end.
#
#   bench/tripSchedule_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=tripSchedule_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
