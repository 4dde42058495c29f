"""Tests of scripts/xvfb-test: the display it gives keeps a connection that is
still being set up when another client leaves.

    python3 -m unittest discover -s scripts/tests -p 'xvfbtest_test.py'
"""

import shutil
import subprocess
import unittest

from scriptmodule import script_path

XVFB_TEST = script_path("xvfb-test")

# Run on the display: opens a connection and sends nothing (a client still
# starting), lets a whole client come and go (xdotool), then says whether the
# server has closed the first connection. An X server that resets when its last
# set-up client leaves closes every connection it holds, this one too.
PROBE = r"""
import os, select, socket, subprocess, sys, time
number = os.environ["DISPLAY"].lstrip(":").split(".")[0]
starting = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
starting.connect("/tmp/.X11-unix/X" + number)
subprocess.run(["xdotool", "getdisplaygeometry"], check=True, stdout=subprocess.DEVNULL)
time.sleep(1.0)
readable, _, _ = select.select([starting], [], [], 0)
closed = bool(readable) and starting.recv(1, socket.MSG_PEEK) == b""
print("closed" if closed else "open")
"""


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xauth") and shutil.which("xdotool"),
                     "needs Xvfb, xauth and xdotool")
class XvfbTestDisplay(unittest.TestCase):
    def test_a_client_setting_up_its_connection_outlives_the_last_client_leaving(self):
        result = subprocess.run([XVFB_TEST, "python3", "-c", PROBE], capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "open", result.stderr)


if __name__ == "__main__":
    unittest.main()
