#!/bin/sh
# The web orders' screen over 100,000 waiting orders: its list (Reload) and
# its per-method counts (LoadSummary) beside psql running the same two
# statements, on one throw-away cluster in one run; what both give is
# compared first and the ratios are printed at the end.
#
#   bench/webOrders_bench.sh [benchmark options]
#
# KV_BENCH_ORDERS sets the number of orders (100,000).
set -eu
KV_BENCH_PROGRAM=webOrders_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
