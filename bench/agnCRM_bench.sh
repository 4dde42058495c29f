#!/bin/sh
# The CRM list of a user without the admin flag over 100,000 items
# (TagnAgent.EnumUserCRMs) and the queue's waiting counts over 1,000,000
# numbers (TagnAgent.CurrentQueWaitingCount), each beside psql running the
# same select, on one throw-away cluster in one run; the answers are compared
# first and the ratios are printed at the end.
#
#   bench/agnCRM_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=agnCRM_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
