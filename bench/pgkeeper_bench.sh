#!/bin/sh
# Pgkeeper's backup and restore of the last backup of one firm database beside
# pg_dump -Fc and pg_restore run by hand, on one throw-away cluster in one run;
# the ratios are printed at the end.
#
#   bench/pgkeeper_bench.sh [benchmark options]
#
# The firm's size: KV_PGKEEPER_MB MiB, 16 by default (what a quick run and
# CI use); the report's figure is KV_PGKEEPER_MB=1024 run by hand.
set -eu
KV_PGKEEPER_MB=${KV_PGKEEPER_MB:-16}
export KV_PGKEEPER_MB
KV_BENCH_PROGRAM=pgkeeper_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
