#!/usr/bin/env python3
"""A loopback HTTP peer that answers as the bill-sending gateway does, for the
stock tests. Prints "<port> <pid>" first, then one JSON line per request
(method, path, headers, body). An uploaded file is not printed: it is saved
under the folder of the environment's STC_FILER_SAVE (the system's temporary
folder without it) as upload-<n>.bin, and the body's "file" gives that path.
The first part of the path is the gateway
user, which chooses the answer:
  POST /<user>/filer/account/         {"result": {"key": "k-<n>"}}, n counting
                                      the uploads from 1; a phone ending in 9
                                      gets {"return": "errors", ...}
  GET  /firm/filer/account/statuses   two copies of one inbound reply and the
                                      status 2 of the upload "k-1"
  GET  /broken/filer/account/statuses the status of "k-1", then a reply whose
                                      date is no date
  GET  /firm/filer/account/logs       two log entries; /one/...: one entry
  anything else                       {"result": {"count": 0, "items": []}}
With a certificate and a key as arguments the peer speaks TLS.
"""
import base64
import json
import os
import ssl
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

UPLOADS = [0]
SAVED = [0]
LOCK = threading.Lock()
SAVE_DIR = os.environ.get("STC_FILER_SAVE") or tempfile.gettempdir()

INBOUND = {"DatIsInbound": True, "DatSID": "sid-9007199254740993", "DatPhone": "0501234567",
           "DatMessage": "شكراً، وصلت الفاتورة", "DatDate": "2026-03-05 10:15:00"}

LOGS = [
    {"LogID": "L-1", "DatUID": "u-1", "DatName": "bill_INV-7.pdf", "LogName": "شركة النور",
     "LogCreateDate": "2026-03-05T10:15:30", "LogMessage": {"status": "sent", "phone": "966501234567"}},
    {"LogID": "L-2", "DatUID": "u-2", "DatName": "bill_INV-8.pdf", "LogName": "O'Hara",
     "LogCreateDate": "2026-03-06T08:00:00", "LogMessage": "queued"},
]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body):
        data = json.dumps(body).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        shown = body
        if self.command == "POST" and body:
            data = json.loads(body)
            if "file" in data:
                with LOCK:
                    SAVED[0] += 1
                    path = os.path.join(SAVE_DIR, "upload-%d.bin" % SAVED[0])
                with open(path, "wb") as out:
                    out.write(base64.b64decode(data["file"]))
                data["file"] = path
            shown = json.dumps(data)
        record = {"method": self.command, "path": self.path, "headers": list(self.headers.items()), "body": shown}
        print(json.dumps(record), flush=True)
        user = self.path.split("/")[1]
        if self.command == "POST":
            phone = json.loads(body).get("phone", "") if body else ""
            if phone.endswith("9"):
                return self.answer({"return": "errors", "errors": [{"name": "Phone", "message": "رقم غير صحيح"}]})
            UPLOADS[0] += 1
            return self.answer({"result": {"key": "k-%d" % UPLOADS[0]}})
        items = []
        if self.path.endswith("/statuses"):
            if user == "firm":
                items = [INBOUND, dict(INBOUND), {"DatIsInbound": False, "DatKey": "k-1", "DatStatus": 2}]
            elif user == "broken":
                items = [{"DatIsInbound": False, "DatKey": "k-1", "DatStatus": 3},
                         dict(INBOUND, DatSID="sid-2", DatDate="no date")]
        elif self.path.endswith("/logs"):
            items = LOGS if user == "firm" else LOGS[:1] if user == "one" else []
        self.answer({"result": {"count": len(items), "items": items}})

    do_GET = handle_any
    do_POST = handle_any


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
