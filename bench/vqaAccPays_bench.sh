#!/bin/sh
# The settlement of dues over a book of 10,000 accounts (listed with their
# balances, 1,000 ticked and saved with the document's voucher) by the
# settlement lines grid beside psql running the same selects, deletes and
# inserts as one hand-written script, on one throw-away cluster in one run;
# both sides' stored rows are compared first and the ratio is printed last.
#
#   bench/vqaAccPays_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaAccPays_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
