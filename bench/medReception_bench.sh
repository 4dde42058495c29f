#!/bin/sh
# The reception's reload (the clinics' board, the patients present and the
# side links) over 40 clinics and 500 patients present beside psql running
# the reload's statements, on one throw-away cluster in one run; the rows are
# compared first and the ratio is printed at the end.
#
#   bench/medReception_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=medReception_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
