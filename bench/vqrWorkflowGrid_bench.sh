#!/bin/sh
# The workflow grid of an administrator filling 100,000 rows (documents with
# 300,000 stage items) beside psql running a select of the same rows written
# by hand, on one throw-away cluster in one run; both sides' rows are compared
# first and the ratio is printed at the end.
#
#   bench/vqrWorkflowGrid_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqrWorkflowGrid_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
