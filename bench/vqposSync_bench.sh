#!/bin/sh
# The own POS import of 3 points x 2,000 bills (8,000 lines, 6,000 payments)
# through the synchroniser, each point a Firebird database behind a data
# server of its own, and the posting of what it staged, each beside psql
# running one script of the same rows, on one throw-away cluster in one run;
# the rows are compared first and the two ratios are printed at the end.
#
#   bench/vqposSync_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqposSync_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
