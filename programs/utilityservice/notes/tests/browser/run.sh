#!/bin/sh
# Runs the notes module's browser tests through base/web's runner (chromium
# driven by puppeteer-core, as the unprivileged user "nobody" when run as
# root). Arguments: the toolhost program and the folder for the screenshots,
# which is made writable for the runner's user.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../../.." && pwd)
TOOLHOST_PROGRAM=$1
TOOLHOST_SCREENSHOTS=$2
mkdir -p "$TOOLHOST_SCREENSHOTS"
chmod 0777 "$TOOLHOST_SCREENSHOTS"
export TOOLHOST_PROGRAM TOOLHOST_SCREENSHOTS
exec sh "$root/base/web/tests/browser/run.sh" "$here/vqNotes.test.mjs"
