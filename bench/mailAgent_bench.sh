#!/bin/sh
# The mail agent's receive pass of 1,000 messages with 2,000 attachments from
# dovecot beside psql storing the same rows by one script, on one throw-away
# cluster in one run; both sides' rows are compared first and the ratio is
# printed at the end.
#
#   bench/mailAgent_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=mailAgent_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
