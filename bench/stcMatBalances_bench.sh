#!/bin/sh
# The stock balances of 10,000 materials over 1,000,000 bill lines filled
# through stcClasses::FillMatBalances beside psql running the same grouped
# statement written by hand, on one throw-away cluster in one run; both
# sides' balances are compared first and the ratio is printed at the end.
#
#   bench/stcMatBalances_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcMatBalances_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
