#!/bin/sh
# A new sale request of 100 lines posted through the order form beside psql
# running the same header, lines and voucher as one hand-written script, on
# one throw-away cluster in one run; both sides' stored rows are compared
# first and the ratio is printed at the end. The form needs a Qt platform:
# offscreen unless QT_QPA_PLATFORM says otherwise.
#
#   bench/ordForm_bench.sh [benchmark options]
set -eu
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=ordForm_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
