#!/bin/sh
# The year roll-over of 1,000 open sale requests of 10 lines through the
# orders' request rounder (from the closing year's database into the new
# year's, each with its lines and voucher) beside psql writing the same rows
# as one hand-written script, on one throw-away cluster in one run; both
# sides' stored rows are compared first and the ratio is printed at the end.
#
#   bench/ordRounders_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordRounders_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
