#!/bin/sh
# The balances of a chart of 1,000 accounts over 1,000,000 voucher lines
# filled through vqaClasses::FillAccBalances beside psql running the same
# grouped statement written by hand, on one throw-away cluster in one run;
# both sides' balances are compared first and the ratio is printed at the end.
#
#   bench/vqaBalances_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaBalances_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
