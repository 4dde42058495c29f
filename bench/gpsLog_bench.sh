#!/bin/sh
# The GPS application's position log of 200,000 fixes of 50 devices
# (KV_BENCH_GPS_FIXES) loaded through the position-log grid, beside psql
# running the grid's query into /dev/null, on one throw-away cluster in one
# run; the counts are compared first, each side runs five times and the
# ratio of the best runs is printed at the end (the medians and spread are
# Google Benchmark's aggregates).
#
#   bench/gpsLog_bench.sh [benchmark options]
set -eu
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=gpsLog_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
