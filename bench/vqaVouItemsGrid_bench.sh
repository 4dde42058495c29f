#!/bin/sh
# A general voucher's 100 lines (two descriptor values a line) saved by the
# voucher lines grid beside psql running the same deletes and inserts as one
# hand-written script, on one throw-away cluster in one run; both sides'
# stored rows are compared first and the ratio is printed at the end.
#
#   bench/vqaVouItemsGrid_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaVouItemsGrid_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
