#!/usr/bin/python3
"""A recording HTTP(S) peer for the tests of the outside-service clients.

    prmServicesPeer.py ANSWERS [CERT KEY]

Prints "<port> <pid>" on start, then one JSON line per request received
(method, path, headers in order, body). ANSWERS is a JSON file mapping a path
prefix (the query included) to [status, body text]; the longest matching
prefix answers, anything else gets 200 {"path": <path>}. With a certificate
and key file it speaks TLS.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time

with open(sys.argv[1], encoding="utf-8") as answers_file:
    ANSWERS = json.load(answers_file)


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
        matches = [prefix for prefix in ANSWERS if self.path.startswith(prefix)]
        if matches:
            status, answer = ANSWERS[max(matches, key=len)]
        data = answer.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = handle_any


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) == 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)


def leave_with_the_test(parent=os.getppid()):
    # A test that dies never stops the peer; the peer stops with it.
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


threading.Thread(target=leave_with_the_test, daemon=True).start()
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()
