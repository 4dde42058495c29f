#!/bin/sh
# Runs the browser tests (Node's test runner driving Debian's chromium through
# puppeteer-core). As root they run as the unprivileged user "nobody", so the
# browser keeps its sandbox. Exit 77 (skipped) when node or chromium is missing.
# Arguments: the test files (absolute paths); this folder's kvWebElements
# tests when there are none.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here/kvWebElements.test.mjs"
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
[ -x "${KV_CHROMIUM:-/usr/bin/chromium}" ] || { echo "SKIP: chromium is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$work"
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
        env HOME="$work" KV_BROWSER_TMP="$work" node --test "$@"
else
    HOME="$work" KV_BROWSER_TMP="$work" node --test "$@"
fi
