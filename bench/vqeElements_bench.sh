#!/bin/sh
# The core records reading 100,000 journals of a firm database, beside reading
# the same rows column by column, on one throw-away cluster in one run; the
# ratio is printed at the end.
#
#   bench/vqeElements_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeElements_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
