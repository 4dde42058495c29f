#!/usr/bin/env python3
"""Logs in to a firm database through the data server from a loopback address
of its own and prints the addresses the database recorded.

    vqeAddressClient.py PORT SECRET DB PGPORT USER SOURCE

Prints "Sessions=<SesAddress>" and "AppLogs=<AplgAddress>"; exit code 1 on an error.
"""
import os
import socket
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dataserver", "tests"))
import vqdsClient  # noqa: E402


class BoundClient(vqdsClient.Client):
    def __init__(self, port, secret, source):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30, source_address=(source, 0))
        self.secret = secret


def rows(reply):
    data = reply.buffer
    if reply.get("System", "BufferCompressed") in ("True", "true", "1"):
        data = zlib.decompress(data)
    return [r.split("\ue001") for r in data.decode("utf-8").split("\ue002") if r]


def main():
    port, secret, db, pgport, user, source = sys.argv[1:7]
    c = BoundClient(int(port), secret, source)
    ok = c.request("Connect", vqdsClient.connect_headers("PostgreSQL", db, pgport, user))
    if ok.name != "OK":
        print("connect: " + ok.text)
        return 1
    s = vqdsClient.session(ok) + [("Database", "TRHandle", "0", "I")]
    for sql in ("select procLogin(1)", "insert into \"AppLogs\" (\"AplgGuid\") values ('Address')"):
        r = c.request("ExecuteSQL", s + [("Database", "SQL", sql, "S")])
        if r.name != "OK":
            print("%s: %s" % (sql, r.text))
            return 1
    for table, column in (("Sessions", "SesAddress"), ("AppLogs", "AplgAddress")):
        r = c.request("ExecuteSQL", s + [("Database", "SQL", 'select "%s" from "%s"' % (column, table), "S")])
        if r.name != "OK":
            print("%s: %s" % (table, r.text))
            return 1
        print("%s=%s" % (table, ";".join(row[0] for row in rows(r))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
