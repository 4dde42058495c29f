#!/bin/sh
# A saved sale bill of 1,000 lines (four taxes a line, serial numbers on the
# device lines) read into the bill items grid beside psql running the grid's
# own select, on one throw-away cluster in one run; both sides' sums are
# compared first and the ratio is printed at the end.
#
#   bench/stcBillItemsGrid_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcBillItemsGrid_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
