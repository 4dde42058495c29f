#!/bin/sh
# The material balances, cost balances and cost compare reports over 10,000
# materials in 20 warehouses, each beside psql running one hand-written
# statement of the same figures, on one throw-away cluster in one run; the
# figures of both sides are compared first and the ratios printed at the end.
# KV_BENCH_BILL_LINES sets the number of bill lines (100,000 unless set;
# 1,000,000 for the full figures).
#
#   KV_BENCH_BILL_LINES=1000000 bench/stcBalancesCosting_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcBalancesCosting_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
