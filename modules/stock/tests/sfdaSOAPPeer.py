#!/usr/bin/python3
"""A recording SOAP peer for the track-and-trace tests.

    sfdaSOAPPeer.py CERT KEY DIR

Speaks HTTPS with the certificate and key. Prints "<port> <pid>" on start,
then one JSON line per request (method, path, headers in order, body). Each
answer is read from DIR when the request comes: the status from DIR/status
(200 when missing) and the body from DIR/answer.xml, sent as text/xml.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time

FOLDER = sys.argv[3]


def read(name, default):
    try:
        with open(os.path.join(FOLDER, name), "rb") as answer:
            return answer.read()
    except OSError:
        return default


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        record = {"method": self.command, "path": self.path, "headers": list(self.headers.items()), "body": body}
        print(json.dumps(record), flush=True)
        status = int(read("status", b"200").decode().strip() or "200")
        data = read("answer.xml", b"")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = handle_any


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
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
