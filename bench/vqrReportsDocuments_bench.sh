#!/bin/sh
# The documents tree with a full-text filter over 100,000 documents and
# 200,000 indexed attachments, beside psql running a select of the same rows
# written by hand, on one throw-away cluster in one run; both sides' rows are
# compared first and the ratio is printed at the end.
#
#   bench/vqrReportsDocuments_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=vqrReportsDocuments_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
