#!/bin/sh
# The own POS materials export of 20,000 barcodes to one point (a Firebird
# database behind a data server of its own), full and incremental, each
# beside isql-fb running the same upsert script, on one throw-away cluster in
# one run; the rows are compared first and the two ratios are printed at the
# end.
#
#   bench/vqposExport_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqposExport_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
