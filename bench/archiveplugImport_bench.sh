#!/bin/sh
# The CSV import wizard reading a 10,000- and a 100,000-line file into
# documents, beside psql loading the same file with \copy into a staging
# table and one insert-select, on one throw-away cluster in one run; the
# ratio at each size is printed at the end.
#
#   QT_QPA_PLATFORM=offscreen bench/archiveplugImport_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=archiveplugImport_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
