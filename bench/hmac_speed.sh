#!/bin/sh
# HMAC-SHA-256 of 64-byte messages: kvOpenSSL::HmacSHA256 (bin/kvDigest_bench)
# against `openssl speed -hmac sha256 -bytes 64`, in one run, the ratio
# printed. Both figures are MACs per second of CPU time (openssl speed counts
# user time). The two take turns for a number of rounds and each keeps its
# best round, so that a burst of load on a shared machine hurts neither side.
#
#   bench/hmac_speed.sh [rounds] [seconds per round]
set -eu

ROUNDS=${1:-5}
SECONDS_PER_ROUND=${2:-1}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KV_BENCH_BUILD:-$ROOT/build-bench}

if [ ! -x "$BUILD/bin/kvDigest_bench" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j4 --target kvDigest_bench >/dev/null
fi

# MACs per second: "+F:<n>:hmac(sha256):<bytes per second>" in openssl's
# machine-readable output, items_per_second in the benchmark's JSON.
peer_round() {
    openssl speed -hmac sha256 -bytes 64 -seconds "$SECONDS_PER_ROUND" -mr 2>/dev/null |
        awk -F: '$1 == "+F" { printf "%.0f\n", $4 / 64 }'
}
our_round() {
    "$BUILD/bin/kvDigest_bench" --benchmark_filter='^BM_HmacSHA256/64$' \
        --benchmark_min_time="$SECONDS_PER_ROUND" --benchmark_format=json 2>/dev/null |
        python3 -c 'import json, sys; print(round(json.load(sys.stdin)["benchmarks"][0]["items_per_second"]))'
}

peer=0
ours=0
for _ in $(seq "$ROUNDS"); do
    # sh has no pipefail: a round that printed no number failed.
    p=$(peer_round)
    o=$(our_round)
    [ -n "$p" ] || { echo "hmac_speed: openssl speed gave no figure" >&2; exit 1; }
    [ -n "$o" ] || { echo "hmac_speed: kvDigest_bench gave no figure" >&2; exit 1; }
    [ "$p" -gt "$peer" ] && peer=$p
    [ "$o" -gt "$ours" ] && ours=$o
done

echo "openssl speed -hmac sha256 -bytes 64: $peer MACs/s (best of $ROUNDS)"
echo "kvOpenSSL::HmacSHA256, 64 bytes:      $ours MACs/s (best of $ROUNDS)"
python3 -c "print('ratio: %.2fx' % ($ours / $peer))"
