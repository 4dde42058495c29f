#!/bin/sh
# A service bill of 100 expense lines written through the services agent
# beside psql running the same row, lines and voucher as one hand-written
# script, on one throw-away cluster in one run; both sides' stored rows are
# compared first and the ratio is printed at the end.
#
#   bench/srvBills_bench.sh [benchmark options]
set -eu
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=srvBills_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
