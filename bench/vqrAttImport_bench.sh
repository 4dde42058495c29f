#!/bin/sh
# 10,000 short Arabic and English invoices and delivery notes imported as
# attachments by the documents library beside psql running the same inserts
# as one script, then a two-word search both ways, on one throw-away cluster
# in one run; both sides' rows are compared first and the ratios are printed
# at the end.
#
#   bench/vqrAttImport_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqrAttImport_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
