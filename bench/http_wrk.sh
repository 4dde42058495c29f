#!/usr/bin/env bash
# Requests per second of keep-alive GETs of a small body (13 bytes) on
# loopback, measured with wrk against the module server and against nginx.
#
#   bench/http_wrk.sh [seconds] [connections] [threads]
#
# Needs the Debian packages wrk and nginx-light (installed by hand: the
# benchmarks are not part of the tests). Builds the benchmark program in
# build-bench/ (release, no sanitizers) when it is missing. Both servers listen
# on 127.0.0.1 only and stop by themselves when the run is over.
set -euo pipefail

SECONDS_TO_RUN=${1:-10}
CONNECTIONS=${2:-32}
THREADS=${3:-4}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KV_BENCH_BUILD:-$ROOT/build-bench}

for tool in wrk nginx; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || {
        echo "http_wrk: $tool is not installed (apt-get install wrk nginx-light)" >&2
        exit 1
    }
done
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

if [ ! -x "$BUILD/bin/kvModuleServer_bench" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD" -j8 --target kvModuleServer_bench >/dev/null
fi

# A free port on 127.0.0.1.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

wait_for_port() {
    for _ in $(seq 50); do
        curl -s -o /dev/null "http://127.0.0.1:$1/bench/hello" && return 0
        sleep 0.1
    done
    echo "http_wrk: nothing answers on port $1" >&2
    exit 1
}

run_wrk() { # name port
    local rps
    rps=$(wrk -t"$THREADS" -c"$CONNECTIONS" -d"${SECONDS_TO_RUN}s" -H "Connection: Keep-Alive" \
        "http://127.0.0.1:$2/bench/hello" | tee "$WORK/$1.txt" | awk '/^Requests\/sec:/ {print $2}')
    echo "$1: $rps requests/sec"
}

# The module server, for the run and a margin.
MODULE_PORT=$(free_port)
"$BUILD/bin/kvModuleServer_bench" --serve "$MODULE_PORT" $((SECONDS_TO_RUN + 30)) >"$WORK/module.log" 2>&1 &
PIDS+=($!)
wait_for_port "$MODULE_PORT"

# nginx with a configuration of its own: one worker per core, the same body.
NGINX_PORT=$(free_port)
mkdir -p "$WORK/nginx"
cat >"$WORK/nginx/nginx.conf" <<EOF
worker_processes auto;
daemon off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    keepalive_requests 100000;
    client_body_temp_path $WORK/nginx/body;
    proxy_temp_path $WORK/nginx/proxy;
    fastcgi_temp_path $WORK/nginx/fastcgi;
    uwsgi_temp_path $WORK/nginx/uwsgi;
    scgi_temp_path $WORK/nginx/scgi;
    server {
        listen 127.0.0.1:$NGINX_PORT;
        location /bench/hello {
            default_type text/plain;
            return 200 "hello, world\n";
        }
    }
}
EOF
timeout $((SECONDS_TO_RUN + 30)) "$NGINX" -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" &
PIDS+=($!)
wait_for_port "$NGINX_PORT"

echo "keep-alive GET of 13 bytes, $CONNECTIONS connections, $THREADS wrk threads, ${SECONDS_TO_RUN}s, $(nproc) cores"
run_wrk "module server" "$MODULE_PORT"
run_wrk "nginx" "$NGINX_PORT"
