#!/bin/sh
# The tree indexer over 100,000 elements ten deep beside PostgreSQL's
# recursive CTE giving the same order and depths, on one throw-away cluster in
# one run; the program checks that both walks agree, and prints the ratios.
#
#   bench/vqeBuffers_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeBuffers_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
