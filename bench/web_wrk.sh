#!/bin/sh
# Requests per second of a web-element page of 500 elements answered by a web
# module, beside nginx (all workers) serving the same HTML as a file, measured
# with wrk in the same run (keep-alive, 4 threads).
#
#   bench/web_wrk.sh [seconds] [connections]
#
# Needs wrk and nginx-light. Builds the benchmark program in build-bench/
# (release) when it is missing.
set -eu

SECONDS_TO_RUN=${1:-10}
CONNECTIONS=${2:-64}
ROUNDS=${KV_WRK_ROUNDS:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KV_BENCH_BUILD:-$ROOT/build-bench}
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

if [ ! -x "$BUILD/bin/kvWebElements_bench" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD" -j8 --target kvWebElements_bench >/dev/null
fi
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
WORK=$(mktemp -d)
# The background servers' process ids, separated by spaces.
PIDS=
cleanup() {
    for pid in $PIDS; do kill "$pid" 2>/dev/null || true; done
    for pid in $PIDS; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
LIFETIME=$((SECONDS_TO_RUN * 2 * ROUNDS + 60))

PAGE_PORT=$(free_port)
"$BUILD/bin/kvWebElements_bench" --serve "$PAGE_PORT" "$LIFETIME" >"$WORK/page.log" 2>&1 &
PIDS="$PIDS $!"
mkdir -p "$WORK/site/bench/page"
for _ in $(seq 50); do
    curl -sf -o "$WORK/site/bench/page/index.html" "http://127.0.0.1:$PAGE_PORT/bench/page/" && break
    sleep 0.1
done
NGINX_PORT=$(free_port)
cat >"$WORK/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $WORK/body;
    proxy_temp_path $WORK/proxy;
    fastcgi_temp_path $WORK/fastcgi;
    uwsgi_temp_path $WORK/uwsgi;
    scgi_temp_path $WORK/scgi;
    server {
        listen 127.0.0.1:$NGINX_PORT;
        root $WORK/site;
        default_type text/html;
    }
}
CONF
timeout "$LIFETIME" "$NGINX" -p "$WORK" -c "$WORK/nginx.conf" &
PIDS="$PIDS $!"
sleep 1
echo "page of $(wc -c <"$WORK/site/bench/page/index.html") bytes, $CONNECTIONS connections, ${SECONDS_TO_RUN}s a run, $ROUNDS rounds"
# wrk writes to a file first, so that a failing wrk stops the run (sh has no pipefail).
rps() {
    wrk -t4 -c"$CONNECTIONS" -d"${SECONDS_TO_RUN}s" "$1" >"$WORK/wrk.out"
    awk '/^Requests\/sec:/ { print $2 }' "$WORK/wrk.out"
}
: >"$WORK/rounds"
for round in $(seq "$ROUNDS"); do
    page=$(rps "http://127.0.0.1:$PAGE_PORT/bench/page/")
    nginx=$(rps "http://127.0.0.1:$NGINX_PORT/bench/page/")
    echo "round $round: web elements $page req/s, nginx $nginx req/s"
    awk -v p="$page" -v n="$nginx" 'BEGIN { printf "%f\n", p / n }' >>"$WORK/rounds"
done
sort -g "$WORK/rounds" | awk '{ v[NR] = $1 } END { printf "median ratio: %.2fx nginx\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
