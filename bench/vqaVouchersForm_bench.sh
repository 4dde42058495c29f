#!/bin/sh
# A new general voucher of 100 lines posted through the general voucher
# screen beside psql running the same header and lines as one hand-written
# script, on one throw-away cluster in one run; both sides' stored rows are
# compared first and the ratio is printed at the end. The screen needs a Qt
# platform: offscreen unless QT_QPA_PLATFORM says otherwise.
#
#   bench/vqaVouchersForm_bench.sh [benchmark options]
set -eu
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM
KV_BENCH_PROGRAM=vqaVouchersForm_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
