#!/bin/sh
# The year closing of 1,000,000 voucher lines over 1,000 accounts through the
# accounting library (the closing ledger carried up the chain of final
# accounts), beside psql running one hand-written statement that computes the
# same closing entries, on one throw-away cluster in one run; both sides are
# compared first and the ratio is printed at the end, then the closing with
# its vouchers written (rolled back after each run).
#
#   bench/vqaYearClosing_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaYearClosing_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
