#!/bin/sh
# Requests per second and p99 latency of keep-alive GETs of a small body
# (13 bytes) on loopback, measured with wrk against the module server and
# against nginx (all workers) in the same run.
#
#   bench/http_wrk.sh [seconds] [connections...]
#
# Defaults: 10 seconds, 64 and 256 connections, 4 wrk threads (KV_WRK_THREADS),
# 3 rounds (KV_WRK_ROUNDS). nginx runs twice: with its default
# keepalive_requests and with keepalive_requests 100, the module server's own
# limit (it answers "max=100" and closes at the 100th request). In each round
# the three servers are measured one after the other, so that a busy machine
# weighs on all of them alike; the summary gives the median of the rounds.
# Before the rounds each server serves one run that is not counted.
# Each round also shows the CPU time a request costs the server (all its
# threads or processes) and wrk: wrk's threads are the bottleneck on one
# machine, so what a server makes wrk spend per request sets its rate. It
# shows the p50 latency and the server's involuntary context switches (all
# its threads, from /proc) per 1,000 requests too: a server whose threads
# spin or yield while others wait for a core is preempted far more often.
#
# Needs the Debian packages wrk and nginx-light (installed by hand: the
# benchmarks are not part of the tests). Builds the benchmark program in
# build-bench/ (release, no sanitizers) when it is missing. The servers listen
# on 127.0.0.1 only and stop by themselves when the run is over.
set -eu

SECONDS_TO_RUN=${1:-10}
[ $# -eq 0 ] || shift
# The connection counts, separated by spaces.
CONNECTION_COUNTS=${*:-64 256}
COUNT_OF_COUNTS=$(echo $CONNECTION_COUNTS | wc -w)
THREADS=${KV_WRK_THREADS:-4}
ROUNDS=${KV_WRK_ROUNDS:-3}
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
# The background servers' process ids, separated by spaces.
PIDS=
cleanup() {
    for pid in $PIDS; do kill "$pid" 2>/dev/null || true; done
    for pid in $PIDS; do wait "$pid" 2>/dev/null || true; done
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

# Every server stays up for the whole run and a wide margin (a busy machine
# stretches the rounds); the clean-up stops them when the run is over.
LIFETIME=$((SECONDS_TO_RUN * 3 * (ROUNDS + 1) * COUNT_OF_COUNTS * 2 + 600))

MODULE_PORT=$(free_port)
"$BUILD/bin/kvModuleServer_bench" --serve "$MODULE_PORT" "$LIFETIME" >"$WORK/module.log" 2>&1 &
PIDS="$PIDS $!"
MODULE_PID=$!
wait_for_port "$MODULE_PORT"

# nginx with a configuration of its own: one worker per core, the same body.
# Sets NGINX_PORT and NGINX_PID.
start_nginx() { # name keepalive-line
    nginx_dir="$WORK/$1"
    nginx_port=$(free_port)
    mkdir -p "$nginx_dir"
    cat >"$nginx_dir/nginx.conf" <<EOF
worker_processes auto;
daemon off;
pid $nginx_dir/nginx.pid;
error_log $nginx_dir/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    $2
    client_body_temp_path $nginx_dir/body;
    proxy_temp_path $nginx_dir/proxy;
    fastcgi_temp_path $nginx_dir/fastcgi;
    uwsgi_temp_path $nginx_dir/uwsgi;
    scgi_temp_path $nginx_dir/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        location /bench/hello {
            default_type text/plain;
            return 200 "hello, world\n";
        }
    }
}
EOF
    timeout "$LIFETIME" "$NGINX" -p "$nginx_dir" -c "$nginx_dir/nginx.conf" &
    NGINX_PID=$!
    PIDS="$PIDS $NGINX_PID"
    wait_for_port "$nginx_port"
    NGINX_PORT=$nginx_port
}
start_nginx nginx-default ""
NGINX_DEFAULT_PORT=$NGINX_PORT
NGINX_DEFAULT_PID=$NGINX_PID
start_nginx nginx-100 "keepalive_requests 100;"
NGINX_100_PORT=$NGINX_PORT
NGINX_100_PID=$NGINX_PID

# A process and its descendants, looked up once when a server has started:
# reading every process's /proc entry in each round stalled for minutes on
# a busy machine (an entry whose process holds its memory map locked).
descendants() { # pid
    python3 -c '
import os, sys
parents = {}
for name in os.listdir("/proc"):
    if not name.isdigit():
        continue
    try:
        with open(f"/proc/{name}/stat") as f:
            parents[int(name)] = int(f.read().rsplit(")", 1)[1].split()[1])
    except OSError:
        continue
found, todo = [], [int(sys.argv[1])]
while todo:
    pid = todo.pop()
    found.append(pid)
    todo += [child for child, parent in parents.items() if parent == pid]
print(" ".join(map(str, found)))' "$1"
}

# CPU time (clock ticks) used so far by the processes (a server and its
# workers), and the involuntary context switches of all their threads: the
# server's whole cost, whatever its threads or worker processes. Prints
# "<ticks> <switches>".
tree_usage() { # pids...
    python3 -c '
import os, sys
def ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    return int(fields[11]) + int(fields[12])
def switches(pid):
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("nonvoluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total
pids = [int(pid) for pid in sys.argv[1:]]
print(sum(ticks(pid) for pid in pids), sum(switches(pid) for pid in pids))' "$@"
}

# wrk with its arguments, its user and system CPU seconds written to the
# file named first as "<user> <system>" (sh has no timing keyword).
wrk_timed() { # time-file wrk-arguments...
    python3 -c '
import resource, subprocess, sys
code = subprocess.call(["wrk"] + sys.argv[2:])
used = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(sys.argv[1], "w") as f:
    print(used.ru_utime, used.ru_stime, file=f)
sys.exit(code)' "$@"
}

# One wrk run: prints "<requests/sec> <p99 in ms> <server CPU µs a request>
# <wrk CPU µs a request> <p50 in ms> <server involuntary switches a 1,000
# requests>". The CPU figures tell where a request's cost lies: with wrk's
# threads saturated, what wrk spends per request sets the rate.
run_wrk() { # port connections server-pids
    wrk_before=$(tree_usage $3)
    wrk_timed "$WORK/wrk.time" -t"$THREADS" -c"$2" -d"${SECONDS_TO_RUN}s" --latency -H "Connection: Keep-Alive" \
        "http://127.0.0.1:$1/bench/hello" >"$WORK/wrk.out"
    wrk_after=$(tree_usage $3)
    awk -v before="$wrk_before" -v after="$wrk_after" -v hz="$(getconf CLK_TCK)" -v cpu="$(cat "$WORK/wrk.time")" '
        function ms(v) {
            if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000;
            if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0;
            if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000;
            return v + 0;
        }
        /^ +50%/ { p50 = ms($2) }
        /^ +99%/ { p99 = ms($2) }
        /^Requests\/sec:/ { rps = $2 }
        / requests in / { requests = $1 }
        END {
            split(cpu, t, " ")
            split(before, b, " ")
            split(after, a, " ")
            printf "%.0f %.3f %.1f %.1f %.3f %.1f\n", rps, p99, (a[1] - b[1]) / hz * 1e6 / requests,
                (t[1] + t[2]) * 1e6 / requests, p50, (a[2] - b[2]) * 1000 / requests
        }' "$WORK/wrk.out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "keep-alive GET of 13 bytes, $THREADS wrk threads, ${SECONDS_TO_RUN}s a run, $ROUNDS rounds, $(nproc) cores"
echo "at the start:$(uptime)"
for connections in $CONNECTION_COUNTS; do
    # One run of each server that is not counted: a server that has just
    # started still makes its threads and fills its caches.
    for port in "$MODULE_PORT" "$NGINX_DEFAULT_PORT" "$NGINX_100_PORT"; do
        wrk -t"$THREADS" -c"$connections" -d"${SECONDS_TO_RUN}s" -H "Connection: Keep-Alive" \
            "http://127.0.0.1:$port/bench/hello" >/dev/null
    done
    : >"$WORK/rounds"
    # The servers' processes, looked up once (nginx's workers are there by now).
    [ -n "${MODULE_PIDS:-}" ] || MODULE_PIDS=$(descendants "$MODULE_PID")
    [ -n "${NGINX_DEFAULT_PIDS:-}" ] || NGINX_DEFAULT_PIDS=$(descendants "$NGINX_DEFAULT_PID")
    [ -n "${NGINX_100_PIDS:-}" ] || NGINX_100_PIDS=$(descendants "$NGINX_100_PID")
    for round in $(seq "$ROUNDS"); do
        run_wrk "$MODULE_PORT" "$connections" "$MODULE_PIDS" >"$WORK/module.run"
        run_wrk "$NGINX_DEFAULT_PORT" "$connections" "$NGINX_DEFAULT_PIDS" >"$WORK/nginx-default.run"
        run_wrk "$NGINX_100_PORT" "$connections" "$NGINX_100_PIDS" >"$WORK/nginx-100.run"
        read -r m_rps m_p99 m_cpu m_wrk m_p50 m_ics <"$WORK/module.run"
        read -r d_rps d_p99 d_cpu d_wrk d_p50 d_ics <"$WORK/nginx-default.run"
        read -r h_rps h_p99 h_cpu h_wrk h_p50 h_ics <"$WORK/nginx-100.run"
        printf '%4d connections, round %d: module %8d req/s p99 %7.2f ms | nginx %8d req/s p99 %7.2f ms | nginx max 100 %8d req/s p99 %7.2f ms\n' \
            "$connections" "$round" "$m_rps" "$m_p99" "$d_rps" "$d_p99" "$h_rps" "$h_p99"
        printf '%4d connections, round %d: p50 ms: module %.3f | nginx %.3f | nginx max 100 %.3f\n' \
            "$connections" "$round" "$m_p50" "$d_p50" "$h_p50"
        printf '%4d connections, round %d: involuntary switches a 1,000 requests: module %.1f | nginx %.1f | nginx max 100 %.1f\n' \
            "$connections" "$round" "$m_ics" "$d_ics" "$h_ics"
        printf '%4d connections, round %d: CPU µs a request (server/wrk): module %.1f/%.1f | nginx %.1f/%.1f | nginx max 100 %.1f/%.1f\n' \
            "$connections" "$round" "$m_cpu" "$m_wrk" "$d_cpu" "$d_wrk" "$h_cpu" "$h_wrk"
        awk -v m="$m_rps" -v d="$d_rps" -v h="$h_rps" -v mp="$m_p99" -v dp="$d_p99" -v hp="$h_p99" \
            'BEGIN { printf "%f %f %f %f\n", m / d, m / h, mp / dp, mp / hp }' >>"$WORK/rounds"
    done
    rd=$(awk '{ print $1 }' "$WORK/rounds" | median)
    rh=$(awk '{ print $2 }' "$WORK/rounds" | median)
    pd=$(awk '{ print $3 }' "$WORK/rounds" | median)
    ph=$(awk '{ print $4 }' "$WORK/rounds" | median)
    printf '%4d connections, median of %d: requests/s %.2fx nginx, %.2fx nginx max 100; p99 %.2fx nginx, %.2fx nginx max 100\n' \
        "$connections" "$ROUNDS" "$rd" "$rh" "$pd" "$ph"
done
echo "at the end:$(uptime)"
