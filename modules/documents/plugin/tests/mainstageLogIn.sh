#!/usr/bin/env bash
# Runs the client program $1 on this display (under xvfb-run) and answers its
# log-in dialog ("دخول") as a user who mistypes: a wrong password, then OK on
# the message box (titled "Velqor"), then Cancel (Escape) on the dialog that
# comes back. Says each step ("log-in dialog shown", "message shown", "log-in
# dialog shown again") and how the client ended ("client exit=<code>"); a
# window that does not come within 240 s ends the client.
set -u
timeout 250 "$1" &
client=$!

# The id of the first visible window whose name matches $1.
wait_for() {
    local window
    for ((i = 0; i < 1200; i++)); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$client" 2>/dev/null || return 1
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
finish() {
    [ -n "${1:-}" ] && { echo "$1"; kill "$client" 2>/dev/null; }
    wait "$client"
    echo "client exit=$?"
    exit 0
}

dialog=$(wait_for '^دخول$') || finish "no log-in dialog"
echo "log-in dialog shown"
keys "$dialog" type --delay 20 "wrong-password"
keys "$dialog" key Return
message=$(wait_for '^Velqor$') || finish "no message"
echo "message shown"
keys "$message" key Return
dialog=$(wait_for '^دخول$') || finish "no log-in dialog again"
echo "log-in dialog shown again"
keys "$dialog" key --clearmodifiers Escape
finish
