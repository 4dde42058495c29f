#!/bin/sh
# A clock's collection of 10,000 punches of 300 employees posted through the
# salaries' attendance list, beside psql running the same inserts as one
# script, on one throw-away cluster in one run; both sides' rows are
# compared first and the ratio is printed at the end.
#
#   bench/attcPost_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=attcPost_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
