#!/bin/sh
# The SMS report (TrepSMSs) over 1,000,000 SMS rows to the end of its detail
# section, beside psql running the report's select, on one throw-away
# cluster in one run; the rows are compared first and the ratio is printed
# at the end.
#
#   bench/agnReports_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=agnReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
