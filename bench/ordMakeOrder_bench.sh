#!/bin/sh
# A delivery made by the orders agent's MakeDeliver from a sale request of
# 100 lines (its lines, taxes, stock bill and voucher) beside psql running
# the same rows as one script, on one throw-away cluster in one run; both
# sides' stored rows are compared first and the ratio is printed at the end.
#
#   bench/ordMakeOrder_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordMakeOrder_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
