#!/bin/sh
# 300 log-ins of patients, each with its taxed check-up bill, voucher and
# payment, through the medical agent beside psql running the same rows as one
# hand-written script, on one throw-away cluster in one run; both sides'
# stored rows are compared first and the ratio is printed at the end.
#
#   bench/medVisits_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=medVisits_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
