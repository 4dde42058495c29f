#!/bin/sh
# A day's 500 buses activated through the trips activation grid (one save:
# the buses with their vouchers of six lines) beside psql running the same
# rows, vouchers and lines as one hand-written script, on one throw-away
# cluster in one run; both sides' stored rows are compared first and the
# ratio is printed at the end.
#
#   bench/tripActivate_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=tripActivate_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
