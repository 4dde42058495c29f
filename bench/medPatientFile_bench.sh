#!/bin/sh
# Opening the patient file of a year of visits beside
# psql running its five history selects,
# on one throw-away cluster in one run; the rows are
# compared first and the ratio is printed at the end.
#
#   bench/medPatientFile_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=medPatientFile_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
