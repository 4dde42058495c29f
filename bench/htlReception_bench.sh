#!/bin/sh
# The reception's room plan reloaded over 300 rooms in four groups and 1,000
# bookings of a month, beside psql running the plan's selects into
# /dev/null, on one throw-away cluster in one run; the rooms and bars are
# compared first and the ratio is printed at the end.
#
#   bench/htlReception_bench.sh [benchmark options]
set -eu
# The plan is a control: without a display it draws offscreen.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=htlReception_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
