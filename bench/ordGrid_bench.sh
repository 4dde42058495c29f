#!/bin/sh
# A saved sale request of 1,000 lines (four taxes and two descriptor values
# a line, serial numbers on the device lines) read into the order-line grid
# beside psql running the grid's own selects, on one throw-away cluster in
# one run; both sides' sums are compared first and the ratio is printed at
# the end.
#
#   bench/ordGrid_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordGrid_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
