#!/bin/sh
# The production activities' report over 10,000 activities and 1,000,000
# cycles beside psql running the report's statement, on one throw-away
# cluster in one run; the activities both list are compared first and the
# ratio is printed at the end.
#
#   bench/prodReports_bench.sh [benchmark options]
#
# KV_BENCH_ACTIVITIES and KV_BENCH_CYCLES set the sizes (10,000 and 1,000,000).
set -eu
KV_BENCH_PROGRAM=prodReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
