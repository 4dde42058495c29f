#!/bin/sh
# The indexing tool indexing 1,000 stored text attachments, beside psql
# running one script of the same 1,000 updates of their search vectors, on
# one throw-away cluster in one run; the ratio is printed at the end.
#
#   QT_QPA_PLATFORM=offscreen bench/archiveplugIndex_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=archiveplugIndex_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
