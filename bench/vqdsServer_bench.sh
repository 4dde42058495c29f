#!/bin/sh
# 100,000 rows through the data server beside the PostgreSQL engine and psql
# COPY, on one throw-away cluster in one run (see vqdsServer_bench.cpp).
#
#   bench/vqdsServer_bench.sh [benchmark options]
exec env KV_BENCH_PROGRAM=vqdsServer_bench "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
