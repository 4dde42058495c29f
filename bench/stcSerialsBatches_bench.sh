#!/bin/sh
# The serial balances report over 1,000,000 serial rows and the batch sales
# report over 1,000,000 sale lines, each beside psql running the report's
# statement into /dev/null, on one throw-away cluster in one run; the row
# counts are compared first and the ratios are printed at the end.
#
#   bench/stcSerialsBatches_bench.sh [benchmark options]
#
# KV_BENCH_SERIAL_ROWS and KV_BENCH_BATCH_LINES change the data sizes.
set -eu
KV_BENCH_PROGRAM=stcSerialsBatches_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
