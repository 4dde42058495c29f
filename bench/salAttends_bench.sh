#!/bin/sh
# A month of punches of 300 employees (18,000) read and paired into the
# employee times grid's 9,000 lines, beside psql printing the same select,
# on one throw-away cluster in one run; the grid's lines are compared with
# the pairs psql counts first and the ratio is printed at the end.
#
#   bench/salAttends_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=salAttends_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
