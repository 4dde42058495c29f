#!/usr/bin/env python3
"""A loopback HTTP peer that answers as the e-invoice portal and the bill
gateway do, for the session tests. Prints "<port> <pid>" first, then one JSON
line per request (method, path, headers, body). Answers by path:
  .../compliance          200 the compliance certificate, "ISSUED"
  .../production/csids    200 the production certificate, "ISSUED"
                          (400 "NOT_ISSUED" when the request id is "refused")
  .../filer/account/statuses, .../logs   200 {"result": {"count", "items"}}
                          (count 0 for the user "empty")
  .../filer/account/      POST 200 {"result": {"key": "k-1"}} (no key for "nokey")
  anything else           404 with an empty body
"""
import base64
import json
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        record = {"method": self.command, "path": self.path, "headers": list(self.headers.items()), "body": body}
        print(json.dumps(record), flush=True)
        path = self.path
        if path.endswith("/compliance"):
            cert = base64.b64encode(b"COMPLIANCE-CERT").decode()
            return self.answer(200, json.dumps({"requestID": 1234567890123, "dispositionMessage": "ISSUED",
                                                "binarySecurityToken": cert, "secret": "compliance-secret"}))
        if path.endswith("/production/csids"):
            if "refused" in body:
                return self.answer(400, json.dumps({"dispositionMessage": "NOT_ISSUED"}))
            cert = base64.b64encode(b"PRODUCTION-CERT").decode()
            return self.answer(200, json.dumps({"requestID": 42, "dispositionMessage": "ISSUED",
                                                "binarySecurityToken": cert, "secret": "production-secret"}))
        if "/filer/account/" in path:
            user = path.split("/")[1]
            if path.endswith("/statuses") or path.endswith("/logs"):
                count = 0 if user == "empty" else 2
                items = [] if count == 0 else [{"id": 1}, {"id": 2}]
                return self.answer(200, json.dumps({"result": {"count": count, "items": items}}))
            if self.command == "POST":
                if user == "silent":
                    return self.answer(200, "")
                result = {} if user == "nokey" else {"key": "k-1"}
                return self.answer(200, json.dumps({"result": result}))
        self.answer(404, "")

    do_GET = handle_any
    do_POST = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
