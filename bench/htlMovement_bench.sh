#!/bin/sh
# The hotel's booking movement report night by night and by business account
# over a year of 20,000 stays (KV_BENCH_HTL_STAYS), beside psql running the
# report's statement into /dev/null, on one throw-away cluster in one run;
# the rows are compared first and the ratio is printed at the end.
#
#   bench/htlMovement_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=htlMovement_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
