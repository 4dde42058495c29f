#!/usr/bin/env python3
"""A scripted GSM modem on a serial device for the SMS tests.

    prmSMSModem.py DEVICE LOG MODE [echo]

Opens DEVICE raw, prints "ready" on standard output, then answers AT commands
the way 3GPP TS 27.005 modems do in PDU or text mode, with echo off, or with
echo on when "echo" follows MODE: every byte of a command line or a message
text is then sent back as it comes (ESC and Ctrl-Z excepted), before any
answer. Every byte received is appended to LOG as it came, before the answer
goes out. MODE picks the answer to the message itself (after Ctrl-Z): ok
("+CMGS: 7" then OK), error (ERROR), cms ("+CMS ERROR: 38"), silent
(nothing); "mute" answers nothing at all, "reject" answers ERROR to AT+CMGF.
"""
import os
import sys
import termios
import tty

device, log_path, mode = sys.argv[1], sys.argv[2], sys.argv[3]
echo = sys.argv[4:] == ["echo"]
fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
log = open(log_path, "ab", buffering=0)
print("ready", flush=True)


def answer(text):
    os.write(fd, text.encode("ascii"))


line = b""
taking_message = False
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    log.write(chunk)
    if echo and mode != "mute":
        os.write(fd, bytes(b for b in chunk if b not in (0x1A, 0x1B)))
    for byte in chunk:
        c = bytes([byte])
        if mode == "mute":
            continue
        if taking_message:
            if c == b"\x1a":
                taking_message = False
                if mode == "ok":
                    answer("\r\n+CMGS: 7\r\n\r\nOK\r\n")
                elif mode == "error":
                    answer("\r\nERROR\r\n")
                elif mode == "cms":
                    answer("\r\n+CMS ERROR: 38\r\n")
            elif c == b"\x1b":
                taking_message = False
            continue
        if c == b"\x1b":
            line = b""
            continue
        if c != b"\r":
            line += c
            continue
        command, line = line.decode("ascii", "replace"), b""
        if command.startswith("AT+CMGS="):
            taking_message = True
            answer("\r\n> ")
        elif command.startswith("AT+CMGF") and mode == "reject":
            answer("\r\nERROR\r\n")
        elif command.startswith("AT"):
            answer("\r\nOK\r\n")
        else:
            answer("\r\nERROR\r\n")
