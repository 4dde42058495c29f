#!/bin/sh
# 1 MiB downloads per second from the utility service's file server
# (GET /fs/file/<name> with a bearer token, keep-alive on) beside nginx
# (all workers) serving the same file, measured with wrk in the same run.
#
#   bench/toolhost_wrk.sh [seconds] [connections]
#
# Needs wrk and nginx-light. Builds toolhost in build-bench/ (release) when
# it is missing.
set -eu

SECONDS_TO_RUN=${1:-10}
CONNECTIONS=${2:-16}
ROUNDS=${KV_WRK_ROUNDS:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KV_BENCH_BUILD:-$ROOT/build-bench}
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

if [ ! -x "$BUILD/bin/toolhost" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD" -j8 --target toolhost >/dev/null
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

SERVICE_PORT=$(free_port)
PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
mkdir -p "$WORK/service" "$WORK/site"
printf 'port=%s\nadminpassword=%s\nkeepalive=yes\n' "$SERVICE_PORT" "$PASSWORD" >"$WORK/service/Toolhost.conf"
HOME="$WORK" timeout "$LIFETIME" "$BUILD/bin/toolhost" "WorkPath=$WORK/service" -silent -console \
    >"$WORK/service.log" 2>&1 </dev/null &
PIDS="$PIDS $!"
BASE="http://127.0.0.1:$SERVICE_PORT/fs"
HASH=$(printf '%s' "$PASSWORD-MOLEBRIX-TU" | sha256sum | cut -d' ' -f1)
TOKEN=
for _ in $(seq 100); do
    TOKEN=$(curl -sf -H 'Content-Type: application/json' -d "{\"username\":\"admin\",\"password\":\"$HASH\"}" \
        "$BASE/auth" | python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])' 2>/dev/null) && break
    sleep 0.1
done
[ -n "$TOKEN" ] || { echo "the service did not start:"; cat "$WORK/service.log"; exit 1; }
head -c 1048576 /dev/urandom >"$WORK/site/blob.bin"
# nginx's workers (www-data when started as root) read the file too.
chmod a+rx "$WORK" "$WORK/site"
chmod a+r "$WORK/site/blob.bin"
curl -sf -H "Authorization: Bearer $TOKEN" -F "file=@$WORK/site/blob.bin" "$BASE/files" >/dev/null
curl -sf -H "Authorization: Bearer $TOKEN" -o "$WORK/check.bin" "$BASE/file/blob.bin"
cmp -s "$WORK/check.bin" "$WORK/site/blob.bin" || { echo "the service sent other bytes"; exit 1; }

NGINX_PORT=$(free_port)
cat >"$WORK/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    client_body_temp_path $WORK/body;
    proxy_temp_path $WORK/proxy;
    fastcgi_temp_path $WORK/fastcgi;
    uwsgi_temp_path $WORK/uwsgi;
    scgi_temp_path $WORK/scgi;
    server {
        listen 127.0.0.1:$NGINX_PORT;
        root $WORK/site;
        default_type application/octet-stream;
    }
}
CONF
timeout "$LIFETIME" "$NGINX" -p "$WORK" -c "$WORK/nginx.conf" &
PIDS="$PIDS $!"
sleep 1
curl -s -o "$WORK/check2.bin" "http://127.0.0.1:$NGINX_PORT/blob.bin" || true
cmp -s "$WORK/check2.bin" "$WORK/site/blob.bin" || { echo "nginx sent other bytes"; cat "$WORK/error.log"; exit 1; }
echo "1 MiB file, $CONNECTIONS connections, ${SECONDS_TO_RUN}s a run, $ROUNDS rounds"
# Requests per second of 2xx answers only (wrk counts the others too).
rps() {
    wrk -t4 -c"$CONNECTIONS" -d"${SECONDS_TO_RUN}s" "$@" >"$WORK/wrk.out"
    if grep -q "Non-2xx" "$WORK/wrk.out"; then echo "non-2xx answers:" >&2; cat "$WORK/wrk.out" >&2; exit 1; fi
    awk '/^Requests\/sec:/ { print $2 }' "$WORK/wrk.out"
}
: >"$WORK/rounds"
for round in $(seq "$ROUNDS"); do
    service=$(rps -H "Authorization: Bearer $TOKEN" "$BASE/file/blob.bin")
    nginx=$(rps "http://127.0.0.1:$NGINX_PORT/blob.bin")
    echo "round $round: file server $service downloads/s, nginx $nginx downloads/s"
    awk -v s="$service" -v n="$nginx" 'BEGIN { printf "%f\n", s / n }' >>"$WORK/rounds"
done
sort -g "$WORK/rounds" | awk '{ v[NR] = $1 } END { printf "median ratio: %.2fx nginx\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
