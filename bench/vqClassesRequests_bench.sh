#!/bin/sh
# Key arrays over 100,000 accounts (FillKeyArray) beside psql running the same
# statements with its output discarded, on one throw-away cluster in one run;
# the ratio is printed at the end.
#
#   bench/vqClassesRequests_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqClassesRequests_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
