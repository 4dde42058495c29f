#!/usr/bin/env bash
# The printing tests' throw-away CUPS server (framework/reports/tests/cupsd-test.sh),
# reached from this folder's tests as tests/cupsd-test.sh.
exec "$(dirname "$0")/../../../../framework/reports/tests/cupsd-test.sh" "$@"
