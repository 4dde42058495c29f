#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal, types lines at its prompt and prints
what the terminal showed, then "EXIT <code>" or "SIGNAL <number>".

    kvServices_pty.py END -- PROGRAM ARGS...   (lines to type on stdin)

Each line is typed once the program shows its next prompt. END says how the
session ends: "none" (the last typed line ends it), "ctrl-c" (the terminal's
interrupt character) or "hangup" (the terminal is closed)."""

import os
import pty
import select
import sys
import time

PROMPT = "\u203a".encode()
TIMEOUT = 60


def main():
    end = sys.argv[1]
    program = sys.argv[sys.argv.index("--") + 1:]
    lines = sys.stdin.read().splitlines()
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program[0], program)
    output = bytearray()

    def read_some(timeout):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        output.extend(data)
        return bool(data)

    def wait_for_prompts(count):
        deadline = time.time() + TIMEOUT
        while output.count(PROMPT) < count and time.time() < deadline:
            if not read_some(0.1):
                return

    prompts = 1
    for line in lines:
        wait_for_prompts(prompts)
        os.write(fd, (line + "\n").encode())
        prompts += 1
    wait_for_prompts(prompts)
    if end == "ctrl-c":
        os.write(fd, b"\x03")
    if end == "hangup":
        os.close(fd)
    else:
        deadline = time.time() + TIMEOUT
        while time.time() < deadline and read_some(0.1):
            pass
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(output.decode("utf-8", "replace"))
    if os.WIFEXITED(status):
        print("\nEXIT %d" % os.WEXITSTATUS(status))
    else:
        print("\nSIGNAL %d" % os.WTERMSIG(status))


main()
