#!/bin/sh
# The outside points' posting of a staged day (3 points x 1,500 entries,
# 6,000 lines) through the synchroniser's posting pass, beside psql running
# one script of the same rows, on one throw-away cluster in one run; the rows
# are compared first and the ratio is printed at the end.
#
#   bench/trvPosting_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=trvPosting_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
