#!/bin/sh
# The patients files report over 200 patients with a year of history beside
# psql running its five selects for the same patients,
# on one throw-away cluster in one run; the rows are
# compared first and the ratio is printed at the end.
#
#   bench/medReports_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=medReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
