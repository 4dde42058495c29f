#!/bin/sh
# 200 dues of a hotel written as bills with their taxes, vouchers and room
# descriptor values through the hotel agent beside psql running the same rows
# as one hand-written script, on one throw-away cluster in one run; both
# sides' stored rows are compared first and the ratio is printed at the end.
#
#   bench/htlDueBills_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=htlDueBills_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
