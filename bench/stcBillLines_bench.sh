#!/bin/sh
# The bill lines report (TrepBilItems) over 1,000,000 lines to the end of its
# detail section, beside psql running the report's statement into /dev/null,
# on one throw-away cluster in one run; the rows are compared first and the
# ratio is printed at the end.
#
#   bench/stcBillLines_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcBillLines_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
