#!/bin/sh
# The core report base making a 100,000-row report with five descriptor
# columns, beside psql running the select it generates, on one throw-away
# cluster in one run; the ratio is printed at the end.
#
#   bench/vqeReports_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeReports_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
