#!/bin/sh
# The account ledger of one account with 100,000 entries made through the
# accounting library's ledger report beside psql running a hand-written select
# of the account's lines with the other line of their entry and the running
# balance as a window sum, on one throw-away cluster in one run; both sides'
# row count and final balance are compared first and the ratio is printed at
# the end.
#
#   bench/vqaLedger_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaLedger_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
