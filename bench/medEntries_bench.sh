#!/bin/sh
# The patients in the clinics read by the reception's grid (500 present over
# 1,000,000 voucher lines) beside psql running the same select,
# on one throw-away cluster in one run; the rows and balances are
# compared first and the ratio is printed at the end.
#
#   bench/medEntries_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=medEntries_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
