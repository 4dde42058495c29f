#!/usr/bin/env python3
"""A loopback web API for the REST tests.

    prmRESTServer.py [CERT KEY]

Listens on 127.0.0.1 (HTTPS with CERT and KEY), prints its port, and answers
POST requests by path with the answer envelopes the tests read. /echo answers
what it received (the Authorization header, the body, the Accept-Encoding);
/silent never answers; /drip sends a whole answer one byte every 100 ms (its
head alone takes longer than a client waits); /gzip answers gzip-compressed when the client accepts it.
Hostile answers: /endless sends a chunked body without end, /hugelength
declares 8 GB and sends without end, /bomb is 64 MB of spaces gzip-compressed
to some 64 KB, /junk is 20 MB of "A". Compressed answers without a length:
/gzipchunked is a whole gzip answer in chunks; /gzipendless is a chunked gzip
stream without end of empty blocks, which inflate to nothing; /gzipbombopen is
the bomb without a length, its connection then left open and silent.
"""
import gzip
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time

ANSWERS = {
    "/errors": {"return": "errors", "errors": [{"name": "X", "action": "retry", "message": "bad"}],
                "data": [{"id": 1}]},
    "/data": {"data": [{"id": 1}, {"id": 2}, {"id": 3, "name": "third"}], "notice-message": "note"},
    "/result": {"return": "ok", "result": {"count": 5, "items": [{"a": 1}, {"a": 2}]}},
    "/resultobject": {"return": "ok", "result": {"count": 5, "items": {"a": 1}}},
    "/errorsobject": {"return": "errors", "errors": {"name": "X"}},
}


BOMB = gzip.compress(b" " * (64 << 20), 9)
# A gzip member's header, then one empty stored block of a sync flush.
GZIP_HEAD = b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff"
EMPTY_BLOCK = b"\x00\x00\x00\xff\xff"


def as_chunk(data):
    return b"%x\r\n" % len(data) + data + b"\r\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, encoding=None):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        received = self.rfile.read(length)
        if self.path == "/silent":
            time.sleep(30)
            return
        if self.path == "/drip":
            body = json.dumps({"data": [1, 2, 3]}).encode("utf-8")
            answer = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + str(len(body)).encode("ascii") + b"\r\n\r\n" + body)
            try:
                for byte in answer:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            return
        if self.path in ("/endless", "/hugelength"):
            head = (b"Transfer-Encoding: chunked\r\n" if self.path == "/endless"
                    else b"Content-Length: 8589934592\r\n")
            piece = b"[" * 65536
            chunk = b"%x\r\n" % len(piece) + piece + b"\r\n" if self.path == "/endless" else piece
            try:
                self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + head + b"\r\n")
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline:
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        if self.path in ("/gzipchunked", "/gzipendless", "/gzipbombopen"):
            head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
            try:
                if self.path == "/gzipchunked":
                    body = gzip.compress(json.dumps({"data": ["zipped", "chunked"]}).encode("utf-8"))
                    self.wfile.write(head + b"Transfer-Encoding: chunked\r\n\r\n" + as_chunk(body[:7]) +
                                     as_chunk(body[7:]) + b"0\r\n\r\n")
                elif self.path == "/gzipendless":
                    self.wfile.write(head + b"Transfer-Encoding: chunked\r\n\r\n" + as_chunk(GZIP_HEAD))
                    piece = as_chunk(EMPTY_BLOCK * 13107)
                    deadline = time.monotonic() + 20
                    while time.monotonic() < deadline:
                        self.wfile.write(piece)
                else:
                    self.wfile.write(head + b"\r\n" + BOMB)
                    self.wfile.flush()
                    time.sleep(20)
            except OSError:
                pass
            self.close_connection = True
            return
        if self.path == "/bomb":
            self.send_body(BOMB, "gzip")
            return
        if self.path == "/junk":
            self.send_body(b"A" * (20 << 20))
            return
        if self.path == "/echo":
            answer = {"auth": self.headers.get("Authorization", ""),
                      "contenttype": self.headers.get("Content-Type", ""),
                      "body": received.decode("utf-8"),
                      "encoding": self.headers.get("Accept-Encoding", ""),
                      "connection": self.headers.get("Connection", "")}
            self.send_body(json.dumps(answer).encode("utf-8"))
        elif self.path == "/empty":
            self.send_body(b"")
        elif self.path == "/array":
            self.send_body(b"[1, 2, 3]")
        elif self.path == "/broken":
            self.send_body(b"{\"data\": [1, 2")
        elif self.path == "/gzip":
            body = json.dumps({"data": ["zipped"]}).encode("utf-8")
            if "gzip" in self.headers.get("Accept-Encoding", ""):
                self.send_body(gzip.compress(body), "gzip")
            else:
                self.send_body(body)
        else:
            self.send_body(json.dumps(ANSWERS[self.path]).encode("utf-8"))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) == 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()  # runs until the test closes our input
