#!/bin/sh
# The own points' prices of one account, 5,000 barcodes, saved from their
# screen beside psql running the same upsert, on one throw-away cluster in one
# run; the stored text is compared first and the ratio is printed at the end.
#
#   bench/dasAccMatPrices_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=dasAccMatPrices_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
