#!/bin/sh
# Vouchers of 100 and 1,000 lines (two descriptor values a line) written by
# the voucher writer beside psql running the same rows as one hand-written
# script, on one throw-away cluster in one run; both sides' stored rows are
# compared first and the ratios are printed at the end.
#
#   bench/vqaVouWriter_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaVouWriter_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
