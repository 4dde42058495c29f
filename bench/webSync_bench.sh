#!/bin/sh
# 1,000 paid web orders of 5 lines each synchronised into sale bills with
# their vouchers and journals through the store library's synchroniser,
# beside psql running the same rows as one hand-written script, on one
# throw-away cluster in one run; both sides' stored sums are compared first
# and the ratio is printed at the end.
#
#   bench/webSync_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=webSync_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
