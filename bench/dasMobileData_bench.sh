#!/bin/sh
# The mobile devices' uploads browser reloading 50,000 of today's uploads
# beside psql running the same select, on one throw-away cluster in one run;
# the rows are compared first and the ratio is printed at the end.
#
#   bench/dasMobileData_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=dasMobileData_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
