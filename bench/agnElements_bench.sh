#!/bin/sh
# The SMS queue's 100,000 rows read into records beside the same rows read
# column by column through the database layer's command, on one throw-away
# cluster in one run; both sides' sums are compared first and the ratio is
# printed at the end.
#
#   bench/agnElements_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=agnElements_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
