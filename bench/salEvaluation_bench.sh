#!/bin/sh
# A month's attendance evaluation of 300 employees (one entry a day, one
# hour furlough each) through the salaries agent, beside psql selecting the
# same times and furloughs, on one throw-away cluster in one run; the agent's
# presence hours are checked against psql's sum first and the ratio is
# printed at the end.
#
#   bench/salEvaluation_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=salEvaluation_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
