#!/usr/bin/env bash
# Runs the client program $1 on this display (under xvfb-run), waits at most
# 240 s for its log-in dialog ("دخول"), says "log-in dialog shown", cancels it
# with Escape and says how the client ended: "client exit=<code>".
set -u
timeout 250 "$1" &
client=$!
window=
for ((i = 0; i < 1200; i++)); do
    window=$(xdotool search --onlyvisible --name '^دخول$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.2
done
if [ -n "$window" ]; then
    echo "log-in dialog shown"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers Escape
else
    echo "no log-in dialog"
    kill "$client" 2>/dev/null
fi
wait "$client"
echo "client exit=$?"
