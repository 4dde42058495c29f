#!/bin/sh
# One 10 MiB attachment stored and read through the large objects beside psql
# \lo_import/\lo_export, and through Toolhost's file server beside curl, on
# one throw-away cluster in one run; the ratios are printed at the end.
#
#   bench/vqeHosters_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeHosters_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
