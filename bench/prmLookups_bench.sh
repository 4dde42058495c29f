#!/bin/sh
# Lookups on 1,000,000 accounts (completion and the first drop-down page)
# beside psql running the same statements, on one throw-away cluster in one
# run; the ratios are printed at the end.
#
#   bench/prmLookups_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=prmLookups_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
