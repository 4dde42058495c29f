#!/bin/sh
# The hotel's bookings list, its first and tenth pages of 120 over 100,000
# bookings (KV_BENCH_HTL_BOOKINGS), beside psql running the same selects into
# /dev/null, on one throw-away cluster in one run; the rows are compared
# first and the ratios are printed at the end.
#
#   bench/htlBookingsGrid_bench.sh [benchmark options]
set -eu
# The bookings list is a grid control: without a display it draws offscreen.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=htlBookingsGrid_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
