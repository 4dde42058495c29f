#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal, types lines at its prompt and prints
what the terminal showed, then "PID <process id>" and "EXIT <code>" or
"SIGNAL <number>", or "HUNG" with where its threads wait when it has not ended
a minute after the end.

    kvServices_pty.py END -- PROGRAM ARGS...   (lines to type on stdin)

Each line is typed once the program shows its next prompt. END says how the
session ends: "none" (the last typed line ends it), "ctrl-c" (the terminal's
interrupt character), "hangup" (the terminal is closed), "sigterm" (SIGTERM
sent to the process) or "sigint-threads" (SIGINT sent to each of its threads
but the main one that would take it)."""

import ctypes
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import time

PROMPT = "\u203a".encode()
TIMEOUT = 60


hung_report = ""


def signal_masks(pid, task):
    """The thread's signal masks, as the kernel has them (pending, blocked,
    caught), one "name=mask" each."""
    with open("/proc/%d/task/%s/status" % (pid, task)) as status:
        return ["%s=%s" % tuple(part.strip() for part in line.split(":", 1))
                for line in status if line.startswith(("SigPnd", "ShdPnd", "SigBlk", "SigCgt"))]


def takes_signal(pid, task, number):
    """Whether the thread leaves the signal unblocked."""
    for mask in signal_masks(pid, task):
        name, value = mask.split("=")
        if name == "SigBlk":
            return not int(value, 16) & (1 << (number - 1))
    return False


def signal_other_threads(pid, number):
    """Sends the signal to each thread but the main one that would take it."""
    libc = ctypes.CDLL(None, use_errno=True)
    for task in os.listdir("/proc/%d/task" % pid):
        if int(task) != pid and takes_signal(pid, task, number):
            libc.tgkill(pid, int(task), number)


def stacks(pid):
    """Where each thread of a program that would not end is waiting."""
    lines = []
    for task in sorted(os.listdir("/proc/%d/task" % pid)):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open("/proc/%d/task/%s/wchan" % (pid, task)) as wchan:
                lines.append("thread %s state %s waits in %s" % (task, fields[0], wchan.read()))
            lines.append("  signals: " + " ".join(signal_masks(pid, task)))
        except OSError:
            pass
    if shutil.which("gdb"):
        trace = subprocess.run(["gdb", "-batch", "-p", str(pid), "-ex", "thread apply all bt"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
        lines.append(trace.stdout.decode("utf-8", "replace"))
    return "\n".join(lines) + "\n"


def wait_bounded(pid):
    """The program's exit status, or None when it has not ended within the
    time bound: its threads' stacks are then kept and it is killed, so a hang
    fails the test with where it hung instead of stopping the whole run."""
    global hung_report
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return status
        time.sleep(0.05)
    try:
        hung_report = stacks(pid)
    except (OSError, subprocess.SubprocessError) as error:
        hung_report = "no stacks: %s\n" % error
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None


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
    if end == "sigterm":
        os.kill(pid, signal.SIGTERM)
    if end == "sigint-threads":
        signal_other_threads(pid, signal.SIGINT)
    if end == "hangup":
        os.close(fd)
    else:
        deadline = time.time() + TIMEOUT
        while time.time() < deadline and read_some(0.1):
            pass
    status = wait_bounded(pid)
    sys.stdout.write(output.decode("utf-8", "replace"))
    print("\nPID %d" % pid)
    if status is None:
        print("\nHUNG")
        sys.stdout.write(hung_report)
    elif os.WIFEXITED(status):
        print("\nEXIT %d" % os.WEXITSTATUS(status))
    else:
        print("\nSIGNAL %d" % os.WTERMSIG(status))


main()
