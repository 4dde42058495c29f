#!/bin/sh
# A sale request of 1,000 lines, each with a serial and a tax, saved with its
# voucher through the orders library's order writer beside psql running the
# same rows as one hand-written script, on one throw-away cluster in one run;
# both sides' stored rows are compared first and the ratio is printed at the
# end.
#
#   bench/ordWriter_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=ordWriter_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
