#!/bin/sh
# The element look-up's drop-down search over 100,000 elements of a firm
# database, beside psql running the same statement, on one throw-away cluster
# in one run; the ratio is printed at the end.
#
#   bench/vqeDBCtrls_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeDBCtrls_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
