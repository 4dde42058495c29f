#!/bin/sh
# The bill and order review reports, each over a day of 1,000 documents of a
# firm of 100,000 journals and 200,000 attachments, beside psql running each
# report's own statement, on one throw-away cluster in one run; the rows and
# their attachment counts are compared first and the ratios are printed at
# the end.
#
#   bench/stcReviews_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=stcReviews_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
