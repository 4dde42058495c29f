#!/bin/sh
# A report of 1,000,000 sales rows generated, sorted by two keys and grouped,
# beside psql's order by and group by of the same rows, on one throw-away
# cluster in one run; the ratios and the report's peak memory are printed at
# the end.
#
#   bench/pmrClassesRows_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=pmrClassesRows_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
