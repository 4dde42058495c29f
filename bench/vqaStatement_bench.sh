#!/bin/sh
# The statement of account of one account with 100,000 voucher lines made
# through the accounting library's statement report beside psql running the
# same ordered select with the running balance as a window sum, on one
# throw-away cluster in one run; both sides' line count and final balance are
# compared first and the ratio is printed at the end.
#
#   bench/vqaStatement_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaStatement_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
