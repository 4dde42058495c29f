#!/bin/sh
# A workstation's first start: 200 application files (50 MiB) brought into an
# empty folder by the launcher, beside psql fetching the same rows, on one
# throw-away cluster in one run; the ratio is printed at the end.
#
#   bench/vqeLauncher_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqeLauncher_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
