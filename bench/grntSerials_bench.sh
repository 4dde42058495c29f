#!/bin/sh
# A guarantee purchase of 2,000 screens saved with their serials through the
# guarantee bill's serials grid, beside psql running the same rows as one
# script, on one throw-away cluster in one run; both sides' rows are compared
# first and the ratio is printed at the end.
#
#   bench/grntSerials_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=grntSerials_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
