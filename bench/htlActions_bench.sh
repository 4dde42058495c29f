#!/bin/sh
# 1,000 bookings registered and checked in through the hotel's booking
# actions: one prepared command of the database layer beside psql running the
# same inserts as one script, on one throw-away cluster in one run; both
# sides' bookings are compared first and the ratio is printed at the end.
#
#   bench/htlActions_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=htlActions_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
