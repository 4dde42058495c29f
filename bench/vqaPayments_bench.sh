#!/bin/sh
# The payments report over 100,000 payments made through the accounting
# library's report beside psql running the same select, on one throw-away
# cluster in one run; both sides' row count and final running total are
# compared first and the ratio is printed at the end.
#
#   bench/vqaPayments_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaPayments_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
