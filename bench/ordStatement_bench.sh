#!/bin/sh
# The statement of account of one account with 10,000 voucher lines and
# 2,000 lines of its sale requests among them, beside psql running the same
# two selects, on one throw-away cluster in one run; both sides' counts are
# compared first and the ratio is printed at the end.
#
#   bench/ordStatement_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordStatement_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
