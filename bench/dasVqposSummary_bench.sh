#!/bin/sh
# The summary of one own-POS import session of 100,000 staged bills over 20
# points through the data-sync agent beside psql running the same grouped
# select, on one throw-away cluster in one run; the totals are compared first
# and the ratio is printed at the end.
#
#   bench/dasVqposSummary_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=dasVqposSummary_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
