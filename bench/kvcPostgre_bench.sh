#!/bin/sh
# The PostgreSQL engine against psql on one throw-away cluster, in one run:
# 100,000 rows written by psql \copy, by a psql script of 1,000-row INSERTs
# and through the engine (multi-row and row by row), then read back; the
# ratios are printed at the end.
#
#   bench/kvcPostgre_bench.sh [benchmark options, e.g. --benchmark_filter=Fetch]
#
# KV_BENCH_PROGRAM names another PostgreSQL benchmark of bench/ to run the
# same way (bench/prmPostgre_bench.sh does).
#
# Builds the benchmark program in build-bench/ (release, no sanitizers) when it
# is missing. The cluster listens on 127.0.0.1 only and is removed afterwards.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KV_BENCH_BUILD:-$ROOT/build-bench}
PROGRAM=${KV_BENCH_PROGRAM:-kvcPostgre_bench}

if [ ! -x "$BUILD/bin/$PROGRAM" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j8 --target "$PROGRAM" >/dev/null
fi

# The programs that make forms or grids draw offscreen unless told otherwise:
# a benchmark needs no display.
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM

CLUSTER=$(mktemp -d /tmp/kvpg-bench.XXXXXX)
cleanup() { "$ROOT/scripts/pgcluster" stop "$CLUSTER" >/dev/null 2>&1 || true; }
trap cleanup EXIT

KV_BENCH_PG=$("$ROOT/scripts/pgcluster" start "$CLUSTER")
export KV_BENCH_PG
"$BUILD/bin/$PROGRAM" "$@"
