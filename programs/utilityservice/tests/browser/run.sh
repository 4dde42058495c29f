#!/bin/sh
# Runs browser tests of the service's pages through base/web's runner
# (chromium driven by puppeteer-core, as the unprivileged user "nobody" when
# run as root). Arguments: the toolhost program, the folder for the
# screenshots (made writable for the runner's user) and the test files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
TOOLHOST_PROGRAM=$1
TOOLHOST_SCREENSHOTS=$2
shift 2
mkdir -p "$TOOLHOST_SCREENSHOTS"
chmod 0777 "$TOOLHOST_SCREENSHOTS"
export TOOLHOST_PROGRAM TOOLHOST_SCREENSHOTS
exec sh "$root/base/web/tests/browser/run.sh" "$@"
