#!/bin/sh
# The statement report by period (twelve months of the default balance sheet
# over 1,000,000 voucher lines) through the accounting library, beside psql
# running the same grouped statement by hand, on one throw-away cluster in one
# run. Both sides' last period is compared first and the ratio printed at the end.
#
#   bench/vqaSheetReports_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaSheetReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
