#!/usr/bin/env bash
# Under scripts/xvfb-test: runs the run script $1 (scripts/run-client, with the settings
# of its environment), waits for the client's log-in dialog ("دخول"), says
# "log-in dialog shown", cancels it (Escape) and says how the script ended
# ("client exit=<code>"); a dialog that does not come within 240 s ends it.
# Says the display's X authority file's mode and owner before and after
# ("X authority before: 600 root"), which the script only reads.
set -u
echo "X authority before: $(stat -c '%a %U' "$XAUTHORITY")"
timeout 250 "$1" &
client=$!
dialog=""
for ((i = 0; i < 1200; i++)); do
    dialog=$(xdotool search --onlyvisible --name '^دخول$' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.2
done
if [ -n "$dialog" ]; then
    echo "log-in dialog shown"
    xdotool windowfocus --sync "$dialog" key --clearmodifiers Escape
else
    echo "no log-in dialog"
    kill "$client" 2>/dev/null
fi
wait "$client"
echo "client exit=$?"
echo "X authority after: $(stat -c '%a %U' "$XAUTHORITY")"
