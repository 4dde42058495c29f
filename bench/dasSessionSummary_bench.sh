#!/bin/sh
# The own points' session summary listing 2,000 import sessions over 200,000
# staged bills beside psql running the same
# statement, on one throw-away cluster in one run; the rows are compared first
# and the ratio is printed at the end.
#
#   bench/dasSessionSummary_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=dasSessionSummary_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
