#!/bin/sh
# The material look-up's drop-down search with its balance column over 100,000
# materials and 1,000,000 bill lines of a firm database, beside psql running the
# same statement, on one throw-away cluster in one run; both sides' first pages
# are compared first and the ratio is printed at the end.
#
#   bench/stcLookups_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcLookups_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
