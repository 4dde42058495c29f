#!/bin/sh
# The PostgreSQL session's compressed dump of a firm-sized database beside
# pg_dump | gzip -9, on one throw-away cluster in one run; the ratio is
# printed at the end.
#
#   bench/prmSessions_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=prmSessions_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
