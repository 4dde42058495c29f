#!/bin/sh
# The warehouse totals report (20 warehouses by 10,000 materials) and the
# warehouse limits report over 1,000,000 bill lines, each beside psql running
# one hand-written query of the same figures into /dev/null, on one
# throw-away cluster in one run; the rows and balances are compared first and
# the ratios are printed at the end.
#
#   bench/stcWarehouseTotals_bench.sh [benchmark options]
#
# KV_BENCH_WHR_LINES changes the number of bill lines.
set -eu
KV_BENCH_PROGRAM=stcWarehouseTotals_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
