#!/usr/bin/env bash
# Runs the client program "$@" on this display (under scripts/xvfb-test) when it cannot
# start: waits for its error message (a window titled "Velqor"), says
# "message shown", answers it with Return and says how the client ended
# ("client exit=<code>"). A message that does not come within 120 s ends the
# client.
set -u
timeout 150 "$@" &
client=$!
for ((i = 0; i < 600; i++)); do
    window=$(xdotool search --onlyvisible --name '^Velqor$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.2
done
if [ -n "${window:-}" ]; then
    echo "message shown"
    xdotool windowfocus --sync "$window" && xdotool key Return
else
    echo "no message"
    kill "$client" 2>/dev/null
fi
wait "$client"
echo "client exit=$?"
