#!/usr/bin/env bash
# The client's whole log-in flow, played as a new user would with xdotool on
# this display (run it under scripts/xvfb-test; Xvfb runs no window manager):
#
#   mainstageLogIn.sh CLIENT [OUTPUT-FOLDER [LEADER]]
#
# CLIENT is the client program (built or installed, its plug-ins beside it);
# its output, the pictures and the clients' outputs go to OUTPUT-FOLDER (a new
# temporary folder when none is given). The user is the environment's HOME and
# XDG folders: fresh ones make the first start a first start.
#
#  1. The first start makes the cluster and the firm and prints the
#     administrator's password; at the log-in dialog ("دخول") a wrong password
#     shows the message (titled "Velqor") and the dialog again; the name and
#     the printed password typed, the main window ("Velqor - ...") shows with
#     its menu bar. The screen's picture (import -window root) matches, in the
#     window's rectangle, the client's own picture of it (KV_SCREENSHOT): at
#     most 2 % of the pixels differ. Closing the window (WM_DELETE_WINDOW, as a
#     window manager sends it) ends the client and stops the cluster.
#  2. A second start runs no initdb and logs in with the same password.
#  3. A second client while that one runs uses the running server; closing it
#     leaves the server running, closing the first then stops it.
#  4. A start whose log-in is cancelled (Escape) ends with the cluster stopped.
#     A stop signal (SIGTERM) while the message of a wrong password is shown
#     ends the message and the log-in dialog shown again as Cancel: the client
#     exits 0 and the cluster stops. A client whose display goes away (its X
#     server killed) after the log-in ends, and the cluster stops.
#
# With LEADER (the tests' cluster probe, core/session/tests/vqeEmbeddedPGProbe),
# a copy of it named as the client puts a connection at the front of the
# client's recent connections, as adding one in the connection manager does:
#  5. led by a connection to the cluster's own host and port (the firm
#     database as "localhost"), the start still starts the cluster and the
#     log-in reaches the main window;
#  6. led by a server elsewhere, the cluster stays stopped until the log-in
#     dialog's button "قاعدة البيانات المحلية" (Tab from the password, three
#     times, then Space) starts it; its dialog follows and the log-in reaches
#     the firm's main window. The cluster stops when the window closes.
#
# Says each step as a line; the first step that fails says "failed: <why>",
# the clients' outputs follow and the script exits 1. The password is never
# printed by the script, nor given to a program on its command line.
set -u
program=$1
out=${2:-$(mktemp -d)}
leader=${3:-}
mkdir -p "$out"
data=${XDG_DATA_HOME:-$HOME/.local/share}/Velqor
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# Seconds a window or an exit is waited for.
patience=240

clients=()
watchdogs=()

# Ends the clients and watchdogs still running, however the script ends.
end_left() {
    local pid
    for pid in "${clients[@]}" "${watchdogs[@]}"; do kill "$pid" 2>/dev/null; done
}
trap end_left EXIT
# Prints every client's output, exits with $1.
finish() {
    local code=$1 i
    end_left
    for ((i = 1; i <= ${#clients[@]}; i++)); do
        echo "--- client $i output ---"
        cat "$out/client-$i.log"
    done
    exit "$code"
}
fail() {
    echo "failed: $*"
    finish 1
}

# Starts the client (environment assignments may come first) with its output
# in client-<n>.log; its pid in $started. A client left running past the
# patience is ended.
start_client() {
    local n=$((${#clients[@]} + 1))
    (exec env "$@" "$program") >"$out/client-$n.log" 2>&1 &
    started=$!
    clients+=("$started")
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep "$patience" &
        nap=$!
        wait "$nap" && kill "$started" 2>/dev/null
    ) &
    watchdogs+=($!)
}

# The id of the first visible window of client $1 whose name matches $2.
wait_for() {
    local window i
    for ((i = 0; i < patience * 5; i++)); do
        window=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
# Keys typed into the window $1.
keys() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" && xdotool "$@"
}
# The exit status of client $1, once it has ended.
wait_exit() {
    wait "$1"
}

# Whether the cluster's server runs (its pid in $server).
cluster_running() {
    server=$(head -n 1 "$data/pgdata/postmaster.pid" 2>/dev/null) || return 1
    [ -n "$server" ] && kill -0 "$server" 2>/dev/null
}

# The log-in at dialog $1 of client $2: the name, then the password, typed.
log_in() {
    keys "$1" key --clearmodifiers shift+Tab ctrl+a || return 1
    xdotool type --delay 20 admin && xdotool key Tab || return 1
    printf '%s' "$password" | xdotool type --delay 20 --file - && xdotool key Return
}

# Sends WM_DELETE_WINDOW to window $1, as a window manager does when the user
# closes it; refused when the window does not take that message.
close_window() {
    "$python" - "$1" <<'EOF'
import ctypes, sys
from ctypes import POINTER, byref, c_char_p, c_int, c_long, c_ulong, c_void_p

X = ctypes.cdll.LoadLibrary("libX11.so.6")
X.XOpenDisplay.restype = c_void_p
X.XOpenDisplay.argtypes = [c_char_p]
X.XInternAtom.restype = c_ulong
X.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
X.XGetWMProtocols.argtypes = [c_void_p, c_ulong, POINTER(POINTER(c_ulong)), POINTER(c_int)]
X.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, c_void_p]
X.XFree.argtypes = [c_void_p]
X.XFlush.argtypes = [c_void_p]
X.XCloseDisplay.argtypes = [c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("data", c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", c_long * 24)]

window = int(sys.argv[1], 0)
display = X.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
protocols = X.XInternAtom(display, b"WM_PROTOCOLS", 0)
delete = X.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
atoms, count = POINTER(c_ulong)(), c_int()
if not X.XGetWMProtocols(display, window, byref(atoms), byref(count)):
    sys.exit("window %d names no WM_PROTOCOLS" % window)
taken = delete in [atoms[i] for i in range(count.value)]
X.XFree(atoms)
if not taken:
    sys.exit("window %d does not take WM_DELETE_WINDOW" % window)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = protocols
event.xclient.format = 32
event.xclient.data[0] = delete
event.xclient.data[1] = 0  # CurrentTime
if not X.XSendEvent(display, window, 0, 0, byref(event)):
    sys.exit("cannot send to window %d" % window)
X.XFlush(display)
X.XCloseDisplay(display)
EOF
}

# Waits for the main window of client $1 ($main, its name in $title).
wait_main() {
    main=$(wait_for "$1" '^Velqor - ') || return 1
    title=$(xdotool getwindowname "$main")
}
# Closes main window $1 of client $2 and waits for the client's exit ($exit).
close_main() {
    close_window "$1" || return 1
    wait_exit "$2"
    exit=$?
}

# ---- 1. the first start ----------------------------------------------------------------------------
echo "first start"
cluster_running && fail "a cluster runs already in $data"
start_client "KV_SCREENSHOT=$out/grab.png"
first=$started
dialog=$(wait_for "$first" '^دخول$') || fail "no log-in dialog"
echo "log-in dialog shown"
grep -q "Init database folder return: 0" "$out/client-1.log" || fail "no initdb"
password=$(sed -n 's/.* with the password //p' "$out/client-1.log" | head -n 1)
[ -n "$password" ] || fail "no administrator's password printed"
keys "$dialog" type --delay 20 "wrong-password"
keys "$dialog" key Return
message=$(wait_for "$first" '^Velqor$') || fail "no message"
echo "message shown"
keys "$message" key Return
dialog=$(wait_for "$first" '^دخول$') || fail "no log-in dialog again"
echo "log-in dialog shown again"
log_in "$dialog" || fail "cannot type the log-in"
wait_main "$first" || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window shown: \"$title\" ${WIDTH}x${HEIGHT} at ${X},${Y}"

# The client's picture of its window, then the screen's.
for ((i = 0; i < patience * 10; i++)); do
    [ -s "$out/grab.png" ] && break
    sleep 0.1
done
[ -s "$out/grab.png" ] || fail "the client wrote no picture of its main window"
size=$(identify -format '%wx%h' "$out/grab.png")
[ "$size" = "${WIDTH}x${HEIGHT}" ] || fail "the client's picture is $size, its window ${WIDTH}x${HEIGHT}"
# The menu bar: the top rows hold its captions (many colours of drawn text).
colours=$(identify -format '%k' "$out/grab.png[${WIDTH}x24+0+0]")
[ "$colours" -ge 8 ] || fail "no menu bar: the top 24 rows hold $colours colours"
echo "menu bar shown ($colours colours in the top 24 rows)"
# The screen is taken again while it differs: on a loaded machine the X server
# may show the window's last paint some seconds after the client's picture.
pixels=$((WIDTH * HEIGHT))
for ((i = 0; i < 40; i++)); do
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/root-window.png" ||
        fail "cannot take the screen's picture"
    differing=$(compare -metric AE -fuzz 2% "$out/root-window.png" "$out/grab.png" null: 2>&1 >/dev/null)
    awk -v d="$differing" -v p="$pixels" 'BEGIN { exit !(d + 0 == d && d <= p * 0.02) }' && break
    sleep 0.5
done
awk -v d="$differing" -v p="$pixels" 'BEGIN { exit !(d + 0 == d && d <= p * 0.02) }' ||
    fail "the screen and the client's picture differ in $differing of $pixels pixels"
import -window root "$out/root.png" || fail "cannot take the screen's picture"
echo "the screen matches the client's picture: $differing of $pixels pixels differ"

close_main "$main" "$first" || fail "cannot close the main window"
echo "main window closed: client exit=$exit"
[ "$exit" = 0 ] || fail "the client ended with $exit"
cluster_running && fail "the cluster still runs after the client closed"
echo "cluster stopped"

# ---- 2. the second start -----------------------------------------------------------------------------
echo "second start"
start_client
second=$started
dialog=$(wait_for "$second" '^دخول$') || fail "no log-in dialog at the second start"
grep -q "Init database folder" "$out/client-2.log" && fail "the second start ran initdb"
echo "second start: no initdb"
log_in "$dialog" || fail "cannot type the log-in"
wait_main "$second" || fail "no main window at the second start"
second_main=$main
echo "main window shown: \"$title\""
cluster_running || fail "no server runs for the second start"
server_before=$server

# ---- 3. a second client beside it ------------------------------------------------------------------
echo "second client"
start_client
third=$started
dialog=$(wait_for "$third" '^دخول$') || fail "no log-in dialog for the second client"
log_in "$dialog" || fail "cannot type the log-in"
wait_main "$third" || fail "no main window for the second client"
echo "main window shown: \"$title\""
grep -q "Starting the local database server" "$out/client-3.log" && fail "the second client started a server"
close_main "$main" "$third" || fail "cannot close the second client's main window"
echo "second client closed: client exit=$exit"
[ "$exit" = 0 ] || fail "the second client ended with $exit"
cluster_running || fail "the second client stopped the cluster the first one uses"
[ "$server" = "$server_before" ] || fail "the server was started again"
echo "cluster still running"
close_main "$second_main" "$second" || fail "cannot close the first client's main window"
echo "first client closed: client exit=$exit"
[ "$exit" = 0 ] || fail "the first client ended with $exit"
cluster_running && fail "the cluster still runs after its last client closed"
echo "cluster stopped"

# ---- 4. a cancelled log-in ---------------------------------------------------------------------------
echo "cancelled log-in"
start_client
fourth=$started
dialog=$(wait_for "$fourth" '^دخول$') || fail "no log-in dialog"
keys "$dialog" key --clearmodifiers Escape
wait_exit "$fourth"
exit=$?
echo "log-in cancelled: client exit=$exit"
[ "$exit" = 0 ] || fail "the client ended with $exit"
cluster_running && fail "the cluster still runs after a cancelled log-in"
echo "cluster stopped"

echo "stop signal over a message"
start_client
stopped=$started
dialog=$(wait_for "$stopped" '^دخول$') || fail "no log-in dialog"
cluster_running || fail "no server runs at the log-in dialog"
keys "$dialog" type --delay 20 "wrong-password"
keys "$dialog" key Return
wait_for "$stopped" '^Velqor$' >/dev/null || fail "no message"
kill -TERM "$stopped"
wait_exit "$stopped"
exit=$?
echo "stop signal over the message: client exit=$exit"
[ "$exit" = 0 ] || fail "the client ended with $exit"
cluster_running && fail "the cluster still runs after the stop signal"
echo "cluster stopped"

echo "display lost"
# A display of the client's own, taken away under the logged-in client: the
# toolkit ends the process there, and the cluster must still be left. It
# never resets, as scripts/xvfb-test's display.
: >"$out/lost-display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$out/lost-display" >"$out/lost-display.log" 2>&1 &
lost_server=$!
clients+=("$lost_server")
lost=
for ((i = 0; i < patience * 10; i++)); do
    lost=$(sed -n '1{/^[0-9][0-9]*$/p}' "$out/lost-display")
    [ -n "$lost" ] && break
    kill -0 "$lost_server" 2>/dev/null || break
    sleep 0.1
done
[ -n "$lost" ] || fail "the second display did not start"
DISPLAY=":$lost" start_client
unplugged=$started
dialog=$(DISPLAY=":$lost" wait_for "$unplugged" '^دخول$') || fail "no log-in dialog on the second display"
DISPLAY=":$lost" log_in "$dialog" || fail "cannot type the log-in on the second display"
DISPLAY=":$lost" wait_main "$unplugged" || fail "no main window on the second display"
cluster_running || fail "no server runs under the logged-in client"
kill -KILL "$lost_server"
wait_exit "$unplugged"
exit=$?
echo "display lost: client exit=$exit"
cluster_running && fail "the cluster still runs after its client lost its display"
echo "cluster stopped"

# ---- 5. and 6. another connection at the front ------------------------------------------------------
# A copy of the probe under the client's name keeps the client's options.
lead() {
    local copy="$out/leader/$(basename "$program")"
    mkdir -p "$out/leader" && cp "$leader" "$copy" || return 1
    "$copy" lead "$@" >>"$out/leader.log" 2>&1
}
# The log-in dialog of client $1 other than window $2.
wait_other_dialog() {
    local window i
    for ((i = 0; i < patience * 5; i++)); do
        window=$(xdotool search --all --onlyvisible --pid "$1" --name '^دخول$' 2>/dev/null | grep -vx "$2" | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
if [ -n "$leader" ]; then
    echo "led by the cluster as localhost"
    lead velqor localhost cluster || fail "cannot put a connection at the front"
    start_client
    fifth=$started
    dialog=$(wait_for "$fifth" '^دخول$') || fail "no log-in dialog"
    cluster_running || fail "led by a connection to the cluster, the start did not start it"
    echo "cluster started for the leading connection"
    log_in "$dialog" || fail "cannot type the log-in"
    wait_main "$fifth" || fail "no main window"
    echo "main window shown: \"$title\""
    close_main "$main" "$fifth" || fail "cannot close the main window"
    echo "main window closed: client exit=$exit"
    [ "$exit" = 0 ] || fail "the client ended with $exit"
    cluster_running && fail "the cluster still runs after the client closed"

    echo "led by another host"
    lead شركة_الأمل db.example.test 5432 || fail "cannot put a connection at the front"
    start_client
    sixth=$started
    dialog=$(wait_for "$sixth" '^دخول$') || fail "no log-in dialog"
    cluster_running && fail "led by another host, the start started the cluster"
    echo "log-in dialog for the other host, cluster stopped"
    sleep 0.3
    import -window "$dialog" "$out/login-other-host.png" || fail "cannot take the dialog's picture"
    keys "$dialog" key --clearmodifiers Tab Tab Tab space || fail "cannot choose the local database"
    local_dialog=$(wait_other_dialog "$sixth" "$dialog") || fail "no log-in dialog for the local database"
    cluster_running || fail "choosing the local database did not start the cluster"
    echo "local database chosen: cluster started"
    log_in "$local_dialog" || fail "cannot type the log-in"
    wait_main "$sixth" || fail "no main window"
    echo "main window shown: \"$title\""
    close_main "$main" "$sixth" || fail "cannot close the main window"
    echo "main window closed: client exit=$exit"
    [ "$exit" = 0 ] || fail "the client ended with $exit"
    cluster_running && fail "the cluster still runs after the client closed"
    echo "cluster stopped"
fi

echo "flow passed"
finish 0
