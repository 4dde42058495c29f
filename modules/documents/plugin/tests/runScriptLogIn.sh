#!/usr/bin/env bash
# Under xvfb-run: runs the client through the run script $1 (scripts/run-client,
# with the settings of its environment) and answers it with mainstageLogIn.sh.
# Says the display's X authority file's mode and owner before and after
# ("X authority before: 600 root"), which the script only reads.
set -u
here=$(dirname "$0")
echo "X authority before: $(stat -c '%a %U' "$XAUTHORITY")"
bash "$here/mainstageLogIn.sh" "$1"
echo "X authority after: $(stat -c '%a %U' "$XAUTHORITY")"
