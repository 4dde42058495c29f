#!/usr/bin/python3
"""A recording HTTP(S) peer for the web API tests.

Prints "<port> <pid>" on start, then one JSON line per request received
(method, path, headers in order, body). Answers by path:
  .../json      200 {"ok": "yes"}        .../array   200 [1, 2]
  .../text      200 plain text           .../empty400  400 with no body
  .../clearance/single  303 with no body  .../quote  400 {"message": "a \"b\""}
  anything else 200 {"path": <path>}
With a certificate and key file as arguments it speaks TLS.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        record = {"method": self.command, "path": self.path, "headers": list(self.headers.items()), "body": body}
        print(json.dumps(record), flush=True)
        status, answer = 200, json.dumps({"path": self.path})
        if self.path.endswith("/json"):
            answer = json.dumps({"ok": "yes"})
        elif self.path.endswith("/array"):
            answer = "[1, 2]"
        elif self.path.endswith("/text"):
            answer = "plain"
        elif self.path.endswith("/empty400"):
            status, answer = 400, ""
        elif self.path.endswith("/clearance/single"):
            status, answer = 303, ""
        elif self.path.endswith("/compliance"):
            answer = json.dumps({"dispositionMessage": "ISSUED", "binarySecurityToken": "tok", "secret": "sec",
                                 "requestID": 1234})
        data = answer.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PATCH = handle_any


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) == 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
def leave_with_the_test(parent=os.getppid()):
    # A test that dies never stops the peer; the peer stops with it.
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


threading.Thread(target=leave_with_the_test, daemon=True).start()
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()
