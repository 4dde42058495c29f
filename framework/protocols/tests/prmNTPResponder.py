#!/usr/bin/env python3
"""A scripted SNTP server on loopback for the time tests.

    prmNTPResponder.py [ADDRESS [PORT]]

Binds a UDP port on ADDRESS (127.0.0.1; any free port unless PORT), prints it, then answers each request in the
mode named by the last line read from standard input (each echoed as
"mode <name>" once taken). Modes: good (a proper server answer), stratum0
(kiss-o'-death), leap3 (unsynchronised), mode3 (not a server answer),
wrongorigin (does not echo our transmit time), short (40 bytes), zerotime
(transmit seconds 0), silent (no answer).
"""
import socket
import struct
import sys
import threading
import time

NTP_UNIX = 2208988800
mode = ["good"]


def read_modes():
    for line in sys.stdin:
        mode[0] = line.strip()
        print("mode " + mode[0], flush=True)
    raise SystemExit(0)


def now_stamp():
    now = time.time()
    seconds = int(now)
    return struct.pack(">II", (seconds + NTP_UNIX) & 0xFFFFFFFF, int((now - seconds) * 4294967296) & 0xFFFFFFFF)


sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind((sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0))
print(sock.getsockname()[1], flush=True)
threading.Thread(target=read_modes, daemon=True).start()
while True:
    request, peer = sock.recvfrom(512)
    current = mode[0]
    if current == "silent" or len(request) < 48:
        continue
    leap, version, answer_mode, stratum = 0, 3, 4, 2
    if current == "leap3":
        leap = 3
    elif current == "mode3":
        answer_mode = 3
    elif current == "stratum0":
        stratum = 0
    first = (leap << 6) | (version << 3) | answer_mode
    origin = request[40:48]
    if current == "wrongorigin":
        origin = bytes(8)
    transmit = now_stamp()
    if current == "zerotime":
        transmit = bytes(8)
    packet = struct.pack(">BBbbII", first, stratum, 6, -20, 0, 0) + b"LOCL" + now_stamp() + origin + now_stamp() \
        + transmit
    if current == "short":
        packet = packet[:40]
    sock.sendto(packet, peer)
