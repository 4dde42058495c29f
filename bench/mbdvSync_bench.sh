#!/bin/sh
# A day of 1,000 mobile uploads (sales of 6 lines and receipts of two
# salesmen) imported by the mobile synchroniser, beside psql running one
# script of the same rows, on one throw-away cluster in one run; the rows are
# compared first and the ratio is printed at the end.
#
#   bench/mbdvSync_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=mbdvSync_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
