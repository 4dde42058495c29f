#!/bin/sh
# Twelve monthly payrolls of 500 employees with 10 annexes through the
# payrolls' report, and a month of 300 employees' attendance through the
# summed attendance report, each beside psql running the same rows, on one
# throw-away cluster in one run; the rows are compared first and the ratios
# are printed at the end.
#
#   bench/salReports_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=salReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
