#!/bin/sh
# Cold and warm runs of the paths a user waits for: each benchmark program
# runs through its own runner (bench/<program>.sh, on a throw-away cluster of
# its own) with KV_BENCH_COLD=1, so that it first runs each side once on a
# server just restarted (the page cache dropped when allowed, see
# bench/benchCold.h) and prints a "cold runs" line, then its warm runs and
# ratios as usual.
#
#   bench/coldRuns.sh [program ...]     the programs of the table by default
#
# KV_BENCH_ARGS passes options to every program (e.g.
# KV_BENCH_ARGS=--benchmark_repetitions=1 for the cold runs and one warm run);
# KV_BENCH_COLD=5 makes five cold rounds a path and prints their medians.
set -eu
DIR=$(dirname "$0")
PROGRAMS=${*:-"vqaSheetReports_bench vqaStatement_bench vqaLedger_bench vqaBalances_bench vqrReportsDocuments_bench
vqaVouchersForm_bench stcReconcilement_bench stcBalancesCosting_bench archiveplugImport_bench vqaPayments_bench
stcBillWriter_bench stcBillForm_bench ordWriter_bench ordForm_bench stcMatBalances_bench salPayroll_bench
vqposSync_bench mbdvSync_bench gpsLog_bench"}
failed=""
for program in $PROGRAMS; do
    echo "=== $program"
    # shellcheck disable=SC2086 # the options are words
    KV_BENCH_COLD=${KV_BENCH_COLD:-1} "$DIR/$program.sh" ${KV_BENCH_ARGS:-} || failed="$failed $program"
done
# A program that fails leaves the others to run; the run fails at the end, naming it.
if [ -n "$failed" ]; then
    echo "coldRuns: failed:$failed" >&2
    exit 1
fi
