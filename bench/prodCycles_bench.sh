#!/bin/sh
# The production cycles' card over 1,000,000 cycles: its first page of 350
# (ReloadClick) beside psql running the same page's statement, on one
# throw-away cluster in one run; the cycles both list are compared first and
# the ratio is printed at the end.
#
#   bench/prodCycles_bench.sh [benchmark options]
#
# KV_BENCH_CYCLES sets the number of cycles (1,000,000).
set -eu
KV_BENCH_PROGRAM=prodCycles_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
