#!/bin/sh
# The debt ages of 1,000 accounts over 100,000 voucher lines made through the
# accounting library's debt ageing report beside psql running the same
# first-in-first-out matching as one select of running sums, on one
# throw-away cluster in one run; both sides' brackets per account are
# compared first and the ratio is printed at the end.
#
#   bench/vqaAges_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaAges_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
