#!/bin/sh
# A user's mail list of 100,000 e-mails loaded by TEmailMessages.Reload beside
# psql running the same select, on one throw-away cluster in one run; both
# sides' ids are compared first and the ratio is printed at the end.
#
#   bench/agnEmails_bench.sh [benchmark options]
set -eu
KV_BENCH_PROGRAM=agnEmails_bench exec "$(dirname "$0")/kvcPostgre_bench.sh" "$@"
