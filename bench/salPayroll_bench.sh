#!/bin/sh
# A payroll of 500 employees with 10 annexes computed and saved through the
# payroll lines grid (lines, annex values and the detailed voucher), beside
# psql inserting the same rows by one script, on one throw-away cluster in
# one run; both sides' rows are compared first and the ratio is printed at
# the end.
#
#   bench/salPayroll_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=salPayroll_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
