#!/bin/sh
# A full stock count of 10,000 materials over 1,000,000 bill lines built and
# saved through the stock library (reconciled lines, adjustment bill and
# voucher) beside psql running one hand-written script that computes the same
# book quantities and writes the same rows, on one throw-away cluster in one
# run; both sides' rows are compared first and the ratio is printed at the end.
#
#   bench/stcReconcilement_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcReconcilement_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
