#!/bin/sh
# The available balance of one account of 1,000,000 voucher lines in three
# currencies, as a voucher line asks it (vqaClasses::LookupAccBalanceEqu),
# beside psql running the same statement written by hand, on one throw-away
# cluster in one run; both sides' sums are compared first and the ratio is
# printed at the end.
#
#   bench/vqaLookups_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaLookups_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
