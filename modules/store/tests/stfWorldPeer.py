#!/usr/bin/env python3
"""A loopback HTTP peer that answers as the maker's world web API does, for
the store tests. Prints "<port> <pid>" first, then one JSON line per request
(method, path, headers, body). Answers POST /world by the body's "params":
  "CntCode" "SA", method "States"    two states of Saudi Arabia
  "CntCode" "SA", method "StaNames"  {"data": [{"StaNames": <names of StaCodes>}]}
  "CntCode" "MIXED"                  the states of "SA" among elements that are no object
  "CntCode" "DROP"                   the first such request: the connection is
                                     closed without an answer; later ones as "SA"
  anything else                      {"return": "errors", ...}
Every answer carries "notice-message". With a certificate and a key as
arguments the peer speaks TLS.
"""
import json
import os
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
DROPPED = [0]
STATES = [{"StaCountry": "SA", "StaCode": "RI", "StaName": "الرياض"},
          {"StaCountry": "SA", "StaCode": "MK", "StaName": "مكة المكرمة"}]
NAMES = {s["StaCode"]: s["StaName"] for s in STATES}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body):
        data = json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length).decode("utf-8", "replace")
        try:
            body = json.loads(raw)
        except ValueError:
            body = raw
        with LOCK:
            print(json.dumps({"method": "POST", "path": self.path, "headers": list(self.headers.items()),
                              "body": body}, ensure_ascii=False), flush=True)
        params = body.get("params", {}) if isinstance(body, dict) else {}
        country = params.get("CntCode")
        if country == "DROP":
            with LOCK:
                DROPPED[0] += 1
                first = DROPPED[0] == 1
            if first:
                self.close_connection = True
                self.connection.shutdown(2)
                return
            country = "SA"
        notice = "served by the test peer"
        if country == "MIXED":
            self.answer({"return": "ok", "notice-message": notice,
                         "data": [1, "RI", None, STATES[0], [STATES[1]], True, STATES[1]]})
            return
        if self.path != "/world" or country != "SA":
            self.answer({"return": "errors", "notice-message": notice,
                         "errors": [{"name": "CntCode", "action": "List", "message": "unknown country"}]})
        elif body.get("method") == "StaNames":
            codes = [c.strip() for c in str(params.get("StaCodes", "")).split(",")]
            self.answer({"return": "ok", "notice-message": notice,
                         "data": [{"StaNames": "، ".join(NAMES.get(c, c) for c in codes)}]})
        else:
            self.answer({"return": "ok", "notice-message": notice, "data": STATES})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
