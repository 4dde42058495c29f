#!/bin/sh
# Two measures on one throw-away cluster in one run, each beside psql running
# a hand-written statement: the account ledger of one account with 100,000
# entries through the accounting library's ledger report (psql: the account's
# lines with the other line of their entry and the running balance as a window
# sum), and the balance sheet built by the statement engine over 1,000,000
# voucher lines (psql: each account's balance rolled up to its top book and
# signed by it). Both sides' results are compared first and the ratios are
# printed at the end.
#
#   bench/vqaLedger_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqaLedger_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
