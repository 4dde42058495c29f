#!/bin/sh
# The framework's PostgreSQL connection reading 100,000 rows, beside the
# database layer's engine and psql's COPY, on one throw-away cluster in one
# run; the ratios are printed at the end.
#
#   bench/prmPostgre_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=prmPostgre_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
