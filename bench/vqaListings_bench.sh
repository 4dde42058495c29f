#!/bin/sh
# The operation voucher items report over 1,000,000 lines made through the
# accounting library beside psql running the report's select into /dev/null,
# on one throw-away cluster in one run; both sides' line counts and base
# debits are compared first and the ratio is printed at the end.
#
#   bench/vqaListings_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaListings_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
