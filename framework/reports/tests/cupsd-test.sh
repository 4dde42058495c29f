#!/usr/bin/env bash
# A throw-away CUPS server for the printing tests, never the system's:
#   cupsd-test.sh start DIR   starts cupsd with its own folder DIR and a free
#                             loopback port, adds the queues pmrA (the default)
#                             and pmrB on the PDF driver, and prints the
#                             address for CUPS_SERVER (127.0.0.1:PORT)
#   cupsd-test.sh stop DIR    stops that server and removes DIR
# The queues accept jobs but do not print them, so every job the tests send
# stays in DIR/spool (c* control and d* document files) for them to read.
# Exits 2 when cupsd or the PDF driver is not installed.
set -euo pipefail

command="${1:-}"
dir="${2:-}"
[ -n "$command" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 64; }

if [ "$command" = stop ]; then
    if [ -f "$dir/cupsd.pid" ]; then
        pid="$(cat "$dir/cupsd.pid")"
        kill "$pid" 2>/dev/null || true
        # cupsd writes its state files as it ends: remove the folder after that.
        for _ in $(seq 1 200); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
    exit 0
fi

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for tool in /usr/sbin/cupsd lpadmin cupsdisable lpstat; do
    command -v "$tool" >/dev/null 2>&1 || { echo "cupsd-test: $tool is not installed" >&2; exit 2; }
done
[ -f "$ppd" ] || { echo "cupsd-test: the PDF driver (printer-driver-cups-pdf) is not installed" >&2; exit 2; }

# One try at a server on a free port: the port is free when picked, but a
# test program beside this one may take it before cupsd binds it, and under a
# loaded machine cupsd may take several seconds to answer; so a few tries, on
# a new port each, with time to answer.
start_cupsd() {
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
mkdir -p "$dir"/{spool,tmp,cache,state,log,ppd}
chmod 0755 "$dir"
cat >"$dir/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel warn
Browsing Off
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
Sandboxing Relaxed
EOF
if [ "$(id -u)" -ne 0 ]; then
    printf 'User %s\nGroup %s\nSystemGroup %s\n' "$(id -un)" "$(id -gn)" "$(id -gn)" >>"$dir/cups-files.conf"
fi

/usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

server="127.0.0.1:$port"
for _ in $(seq 1 300); do
    # lpstat -r exits 0 either way: its answer says whether the server runs.
    if [ "$(LC_ALL=C lpstat -h "$server" -r 2>/dev/null)" = "scheduler is running" ]; then return 0; fi
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
        echo "cupsd-test: cupsd did not start: $(tail -n 5 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null)" >&2
        return 1
    fi
    sleep 0.1
done
echo "cupsd-test: cupsd does not answer on $server" >&2
kill -9 "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
return 1
}

started=no
for _ in 1 2 3; do
    if start_cupsd; then started=yes; break; fi
done
[ "$started" = yes ] || exit 1

for queue in pmrA pmrB; do
    # lpadmin warns that PPD drivers are deprecated: keep that out of the test output.
    if ! lpadmin -h "$server" -p "$queue" -E -v cups-pdf:/ -P "$ppd" >/dev/null 2>"$dir/log/lpadmin.err"; then
        cat "$dir/log/lpadmin.err" >&2
        exit 1
    fi
    cupsdisable -h "$server" "$queue"
done
lpadmin -h "$server" -d pmrA
echo "$server"
