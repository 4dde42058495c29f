#!/bin/sh
# A replication run applying 10,000 logged master inserts to a slave, beside
# an INSERT ... SELECT through dblink between the same two databases, on one
# throw-away cluster in one run; the ratio is printed at the end.
#
#   bench/prmSyncManager_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=prmSyncManager_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
