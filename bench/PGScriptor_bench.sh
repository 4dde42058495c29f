#!/bin/sh
# Rebuilding a 100,000-row firm database with the row pump and the dblink
# pump, beside pg_dump -Fc piped into pg_restore, on one throw-away cluster in
# one run; the ratios are printed at the end.
#
#   bench/PGScriptor_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=PGScriptor_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
