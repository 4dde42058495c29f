#!/bin/sh
# The statement of account with its stock section (100,000 bill lines among
# 100,000 voucher lines) and the bill-line movement report over 1,000,000
# lines, each beside psql running the same statements into /dev/null, on one
# throw-away cluster in one run; the rows are compared first and the ratios
# are printed at the end. KV_BENCH_STC_LINES and KV_BENCH_STC_MOVES change
# the sizes.
#
#   bench/stcMovements_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcMovements_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
