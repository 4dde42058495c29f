#!/bin/sh
# The item movement report by account and month over 1,000,000 voucher lines
# made through the accounting library's movement report beside psql running
# the same grouped select, on one throw-away cluster in one run; both sides'
# group count and debit total are compared first and the ratio is printed at
# the end.
#
#   bench/vqaMovements_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaMovements_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
