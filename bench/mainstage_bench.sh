#!/bin/sh
# A second start of the client to its main window beside `pg_ctl start -w` and
# `psql -c 'select 1'` on the same cluster, in one run on an Xvfb display; the
# ratio is printed at the end. The client's first start is made before, in a
# fresh HOME; as root the whole run is made as "nobody" (the client and
# PostgreSQL refuse root, and the display's key must be that user's).
#
#   bench/mainstage_bench.sh [benchmark options]
#
# Builds the benchmark program, the client and its plug-ins in build-bench/
# (release, no sanitizers) when the program is missing; KV_BENCH_BUILD names
# another build folder.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KV_BENCH_BUILD:-$ROOT/build-bench}
PROGRAM=mainstage_bench

if [ ! -x "$BUILD/bin/$PROGRAM" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j8 --target "$PROGRAM" >/dev/null
fi
cd /tmp
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME=/tmp xvfb-run -a "$BUILD/bin/$PROGRAM" "$@"
fi
exec env HOME=/tmp xvfb-run -a "$BUILD/bin/$PROGRAM" "$@"
