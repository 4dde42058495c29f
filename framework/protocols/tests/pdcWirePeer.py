#!/usr/bin/env python3
"""A data-command server written apart from the C++ code, from the wire format.

Listens on 127.0.0.1 (a free port, printed on the first output line), serves
one client until it closes, appends every request's bytes as they came to the
capture file (argument 1), and answers each request itself: header
("Peer", "Seen") with the byte count of the request's buffer, and the buffer
reversed. VQL answers are object text in UTF-16LE compressed by Python's zlib;
JSON answers are UTF-8 JSON.
"""
import base64
import json
import socket
import sys
import zlib


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        piece = conn.recv(count - len(data))
        if not piece:
            raise EOFError
        data += piece
    return data


def read_line(conn):
    line = b""
    while not line.endswith(b"\r"):
        piece = conn.recv(1)
        if not piece:
            raise EOFError
        line += piece
    return line


def size_field(count):
    return str(count).encode("ascii").ljust(10, b" ")


def b64_text(text):
    return base64.b64encode(text.encode("utf-16-le")).decode("ascii")


def vql_answer(seen, buffer):
    text = (
        "TStreamData {\n"
        "  Name = 'OK';\n"
        "  Objects = {\n"
        "    TStreamDataHeader {\n"
        "      Guid = 'System';\n"
        "      Name = 'Version';\n"
        "      Data = '%s';\n"
        "    }\n"
        "    TStreamDataHeader {\n"
        "      Guid = 'Peer';\n"
        "      Name = 'Seen';\n"
        "      Data = '%s';\n"
        "      DataType = dhtInteger;\n"
        "    }\n"
        "  }\n"
        "}\n" % (b64_text("2.0.0.2"), b64_text(str(seen)))
    )
    packed = zlib.compress(text.encode("utf-16-le"))
    return size_field(len(packed)) + packed + size_field(len(buffer)) + buffer


def json_answer(seen, buffer):
    body = {
        "Items": [
            {"Guid": "System", "Name": "Version", "Data": "2.0.0.2", "DataSize": 0, "DataType": 0},
            {"Guid": "Peer", "Name": "Seen", "Data": str(seen), "DataSize": 0, "DataType": 1},
        ]
    }
    if buffer:
        body["Buffer"] = base64.b64encode(buffer).decode("ascii")
    text = json.dumps(body, separators=(",", ":")).encode("utf-8")
    return size_field(len(text)) + text


def serve(conn, capture):
    while True:
        try:
            line = read_line(conn)
        except EOFError:
            return
        request = line
        fields = dict(p.split("=", 1) for p in line[:-1].decode("utf-8").split(";") if p)
        size_text = read_exact(conn, 10)
        body = read_exact(conn, int(size_text.strip()))
        request += size_text + body
        if fields["Protocol"] == "JSON":
            buffer = base64.b64decode(json.loads(body.decode("utf-8")).get("Buffer", ""))
            answer = json_answer(len(buffer), buffer[::-1])
        else:
            zlib.decompress(body)  # a request body must be a whole zlib stream
            buffer_size = read_exact(conn, 10)
            buffer = read_exact(conn, int(buffer_size.strip()))
            request += buffer_size + buffer
            answer = vql_answer(len(buffer), buffer[::-1])
        capture.write(request)
        capture.flush()
        conn.sendall(answer)


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    with open(sys.argv[1], "wb") as capture:
        serve(conn, capture)
    conn.close()
    print("served", flush=True)


if __name__ == "__main__":
    main()
