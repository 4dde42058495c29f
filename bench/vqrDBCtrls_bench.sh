#!/bin/sh
# The documents look-up's two-word drop-down search over 100,000 documents
# of five descriptor values each, beside a query written by hand for the same
# search run by psql, on one throw-away cluster in one run; the ratio is
# printed at the end.
#
#   bench/vqrDBCtrls_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqrDBCtrls_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
