#!/bin/sh
# The order-lines report over 100,000 lines of 10,000 sale requests beside
# psql running the report's own statement, on one throw-away cluster in one
# run; the row keys are compared first and the ratio is printed at the end.
#
#   bench/ordReports_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
