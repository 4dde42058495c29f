#!/bin/sh
# The order-line movement report by month and material over 100,000 lines of
# 10,000 sale requests beside psql running the report's own grouped statement,
# on one throw-away cluster in one run; the rows and lines are compared first
# and the ratio is printed at the end.
#
#   bench/ordMovement_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordMovement_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
