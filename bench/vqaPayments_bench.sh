#!/bin/sh
# The payments report over 100,000 payments made through the accounting
# library's report beside psql running the same select, and an activity
# export of 10,000 rows imported through the receipt kind beside psql
# writing the same payments, vouchers and lines as one script, on one
# throw-away cluster in one run; both sides' results are compared first and
# the ratios are printed at the end. Each side imports the file once a run,
# five runs a side.
#
#   bench/vqaPayments_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaPayments_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
