#!/usr/bin/env bash
# The report engine's throw-away CUPS server, for this folder's printing tests.
exec "$(dirname "$0")/../../reports/tests/cupsd-test.sh" "$@"
