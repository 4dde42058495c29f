#!/bin/sh
# The archive browser's document tree of 100,000 documents ten deep reloaded
# beside psql running the tree's statement, on one throw-away cluster in one
# run; the node count and depth are compared first and the ratio is printed
# at the end.
#
#   bench/archiveplugReloadTree_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=archiveplugReloadTree_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
