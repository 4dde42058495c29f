#!/usr/bin/env python3
"""A data-server client written apart from the C++ code, from the wire format.

    vqdsClient.py CHECK PORT SECRET [ARG...]

Runs one group of checks against the data server on 127.0.0.1:PORT and
prints "ok <name>" for each passed check; a failed check prints
"FAIL <name>: <why>" and the exit code is 1.

Requests are VQL messages: the request line, the object text (UTF-16LE,
zlib) with its size field, and the buffer with its size field. Header texts
travel as Base64 of their UTF-16LE bytes.
"""
import base64
import re
import socket
import ssl
import sys
import time
import zlib

TYPES = {"S": None, "I": "dhtInteger", "C": "dhtCardinal", "B": "dhtBoolean"}
FAILED = []


def check(name, condition, why=""):
    if condition:
        print("ok " + name, flush=True)
    else:
        FAILED.append(name)
        print("FAIL %s: %s" % (name, why), flush=True)


def size_field(count):
    return str(count).encode("ascii").ljust(10, b" ")


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def b64_text(text):
    return base64.b64encode(text.encode("utf-16-le")).decode("ascii")


def object_text(name, headers):
    lines = ["TStreamData {", "  Name = %s;" % quote(name), "  Objects = {"]
    for group, hname, value, kind in headers:
        lines += ["    TStreamDataHeader {", "      Guid = %s;" % quote(group), "      Name = %s;" % quote(hname),
                  "      Data = '%s';" % b64_text(str(value))]
        if TYPES[kind]:
            lines.append("      DataType = %s;" % TYPES[kind])
        lines.append("    }")
    lines += ["  }", "}", ""]
    return "\n".join(lines)


def read_string(text, at):
    """An object-text string value ('..' pieces, #n characters, joined by +) from at; (value, end)."""
    out = ""
    while at < len(text):
        c = text[at]
        if c == "'":
            end = at + 1
            while True:
                end = text.index("'", end)
                if end + 1 < len(text) and text[end + 1] == "'":
                    out += text[at + 1:end] + "'"
                    at = end + 1
                    end = at + 1
                    continue
                out += text[at + 1:end]
                at = end + 1
                break
        elif c == "#":
            m = re.match(r"#(\d+)", text[at:])
            out += chr(int(m.group(1)))
            at += len(m.group(0))
        elif c in " +\r\n":
            at += 1
        else:
            break
    return out, at


class Reply:
    def __init__(self, text, buffer):
        self.text = text
        self.buffer = buffer
        self.headers = []
        m = re.search(r"^  Name = ", text, re.M)
        self.name = read_string(text, m.end())[0] if m else ""
        for block in re.finditer(r"TStreamDataHeader \{(.*?)\n    \}", text, re.S):
            body = block.group(1)
            fields = {}
            for key in ("Guid", "Name", "Data"):
                km = re.search(r"\b%s = " % key, body)
                fields[key] = read_string(body, km.end())[0] if km else ""
            tm = re.search(r"DataType = (\w+)", body)
            data = base64.b64decode(fields["Data"]).decode("utf-16-le") if fields["Data"] else ""
            self.headers.append((fields["Guid"], fields["Name"], data, tm.group(1) if tm else "dhtString"))

    def get(self, group, name, default=None):
        for g, n, v, _ in self.headers:
            if g.lower() == group.lower() and n.lower() == name.lower():
                return v
        return default

    def group(self, group):
        return [(n, v, t) for g, n, v, t in self.headers if g.lower() == group.lower()]


class Client:
    def __init__(self, port, secret, cafile=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        if cafile:
            context = ssl.create_default_context(cafile=cafile)
            context.check_hostname = False  # the test's certificate names localhost
            self.sock = context.wrap_socket(self.sock)
        self.secret = secret

    def read_exact(self, count):
        data = b""
        while len(data) < count:
            piece = self.sock.recv(count - len(data))
            if not piece:
                raise EOFError("connection closed")
            data += piece
        return data

    def request(self, name, headers, buffer=b"", secret=None):
        secret = self.secret if secret is None else secret
        line = ("Protocol=VQL;Command=Data;Password=%s;\r" % secret).encode("utf-8")
        packed = zlib.compress(object_text(name, headers).encode("utf-16-le"))
        self.sock.sendall(line + size_field(len(packed)) + packed + size_field(len(buffer)) + buffer)
        body = self.read_exact(int(self.read_exact(10).strip()))
        text = zlib.decompress(body).decode("utf-16-le")
        buffer = self.read_exact(int(self.read_exact(10).strip() or b"0"))
        return Reply(text, buffer)

    def closed(self):
        try:
            self.sock.settimeout(10)
            return self.sock.recv(1) == b""
        except (ConnectionResetError, BrokenPipeError):
            return True
        except socket.timeout:
            return False


def connect_headers(driver, resource, port="", user="", password="", app="py"):
    return [("Database", "Driver", driver, "S"), ("Database", "Resource", resource, "S"),
            ("Database", "Port", port, "S"), ("Database", "UserName", user, "S"),
            ("Database", "Password", password, "S"), ("Database", "AppName", app, "S")]


def session(reply):
    return [("Database", "ServerID", reply.get("Database", "ServerID"), "S"),
            ("Database", "Handle", reply.get("Database", "Handle"), "I"),
            ("Database", "Token", reply.get("Database", "Token"), "S")]


def hostile(port, secret):
    # Without the secret the connection is closed.
    c = Client(port, secret)
    try:
        c.request("Connect", connect_headers("SQLite", "a.db"), secret="wrong")
        check("without secret closed", False, "a reply came")
    except (EOFError, ConnectionResetError, ValueError):
        check("without secret closed", True)
    c = Client(port, secret)
    ok = c.request("Connect", connect_headers("SQLite", "hostile.db"))
    check("connect", ok.name == "OK" and ok.get("Database", "Token"), ok.text)
    s = session(ok)
    r = c.request("ExecuteSQL", s + [("Database", "SQL", "select 1 as one", "S")])
    check("with token runs", r.name == "OK", r.text)
    # A handle without its token, or with another token, is refused.
    for label, token in (("no token", None), ("wrong token", "0" * 32)):
        headers = s[:2] + ([] if token is None else [("Database", "Token", token, "S")])
        r = c.request("ExecuteSQL", headers + [("Database", "SQL", "select 1", "S")])
        check("handle with " + label + " refused",
              r.name == "Error" and r.get("System", "Error") == "#Handle Not Found", r.text)
    # Reconnect with the handle but no token makes a new handle; the old one stays the other's.
    r = c.request("Reconnect", connect_headers("SQLite", "hostile.db") + s[:2])
    check("reconnect without token gets a new handle",
          r.name == "OK" and r.get("Database", "Handle") != s[1][2], r.text)
    # Reconnect checks the credentials again: a refused database gives no handle.
    r = c.request("Reconnect", connect_headers("SQLite", "../outside.db") + s)
    check("reconnect checks again", r.name == "Error" and not r.get("Database", "Handle"), r.text)
    r = c.request("ExecuteSQL", s + [("Database", "SQL", "select 1", "S")])
    check("a refused reconnect leaves the connection", r.name == "OK", r.text)
    r = c.request("Reconnect", connect_headers("SQLite", "hostile.db") + s)
    renewed = session(r)
    check("reconnect with the token keeps the handle, with a new token",
          r.name == "OK" and renewed[1][2] == s[1][2] and renewed[2][2] != s[2][2], r.text)
    r = c.request("ExecuteSQL", s + [("Database", "SQL", "select 1", "S")])
    check("the old token is refused after reconnect", r.get("System", "Error") == "#Handle Not Found", r.text)
    # SQLite resources outside the allowed folders, and ATTACH.
    for label, resource in (("absolute", "/tmp/evil.db"), ("dotdot", "../evil.db"), ("dotdot inside", "x/../../e.db"),
                            ("backslash", "..\\evil.db")):
        r = c.request("Connect", connect_headers("SQLite", resource))
        check("sqlite " + label + " refused", r.name == "Error", r.text)
    ok = c.request("Connect", connect_headers("SQLite", "hostile.db"))
    r = c.request("ExecuteSQL", session(ok) + [("Database", "SQL", "attach database '/tmp/evil2.db' as e", "S")])
    check("attach refused", r.name == "Error", r.text)
    # Error replies carry the error text only, never the request's password.
    r = c.request("Connect", connect_headers("PostgreSQL", "nosuchdb", "1", "nobody", "TopSecret-77"))
    check("error reply has no password", r.name == "Error" and "TopSecret-77" not in r.text
          and not r.get("Database", "Password"), r.text)
    # Status is for the administrator only.
    r = c.request("Status", [])
    check("status refused without admin secret", r.name == "Error", r.text)


def results(port, secret, db, pgport, user):
    c = Client(port, secret)
    ok = c.request("Connect", connect_headers("PostgreSQL", db, pgport, user))
    check("pg connect", ok.name == "OK", ok.text)
    s = session(ok) + [("Database", "TRHandle", "0", "I")]
    sql = "select ?x::text as a, null as a, 'غ' as a1, ?n::int as n"
    r = c.request("ExecuteSQL", s + [("Database", "SQL", sql, "S"), ("Params", "x", "t1", "S"),
                                     ("Params", "n", "7", "I"), ("Params", "zz", "1", "S")])
    check("result ok", r.name == "OK", r.text)
    check("unknown param noticed", r.get("Notices", "zz") == "Not Found", r.text)
    check("fields renamed", [f[0] for f in r.group("Fields")] == ["a", "a1", "a1", "n"], str(r.group("Fields")))
    check("duplicate noticed", r.get("Notices", "a") == "Duplicate Field", r.text)
    check("compressed utf8", r.get("System", "BufferCompressed") in ("True", "true", "1")
          and r.get("System", "BufferEncoding") == "UTF8", r.text)
    rows = zlib.decompress(r.buffer)  # one zlib stream: no bytes after its end
    expect = "t1".encode() + b"\xee\x80\x81NULL;\xee\x80\x81" + "غ".encode() + b"\xee\x80\x817\xee\x80\x82"
    check("row bytes", rows == expect, repr(rows))
    r = c.request("ExecuteSQL", s + [("Database", "SQL", "select 1 where false", "S")])
    check("no rows no buffer", r.name == "OK" and not r.buffer and r.get("System", "BufferCompressed") is None,
          r.text)


def tls(port, secret, cafile):
    # TLS with the server's certificate, verified against it.
    c = Client(port, secret, cafile)
    check("tls 1.2 or later", c.sock.version() in ("TLSv1.2", "TLSv1.3"), str(c.sock.version()))
    c.sock.sendall(("Protocol=VQL;Command=C;Password=%s;\r" % secret).encode())
    check("probe over tls", c.read_exact(1) == b"O")
    ok = c.request("Connect", connect_headers("SQLite", "tls.db"))
    check("connect over tls", ok.name == "OK", ok.text)
    r = c.request("ExecuteSQL", session(ok) + [("Database", "TRHandle", "0", "I"),
                                               ("Database", "SQL", "select 'سلام'", "S")])
    check("rows over tls", r.name == "OK" and zlib.decompress(r.buffer) == "سلام".encode() + b"\xee\x80\x82", r.text)
    # A client speaking plain TCP gets no answer.
    plain = Client(port, secret)
    try:
        plain.sock.sendall(("Protocol=VQL;Command=C;Password=%s;\r" % secret).encode())
        plain.sock.settimeout(10)
        answer = plain.sock.recv(1)
    except (ConnectionResetError, BrokenPipeError, socket.timeout):
        answer = b""
    check("plain tcp refused", answer != b"O", repr(answer))


def psql(db, pgport, user, sql):
    import subprocess
    out = subprocess.run(["psql", "-X", "-A", "-t", "-h", "127.0.0.1", "-p", pgport, "-U", user, "-d", db, "-c", sql],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


def calls(port, secret, db, pgport, user):
    c = Client(port, secret)
    ok = c.request("Connect", connect_headers("PostgreSQL", db, pgport, user, app="calls"))
    check("pg connect", ok.name == "OK", ok.text)
    s = session(ok)
    own = s + [("Database", "TRHandle", "0", "I")]
    r = c.request("ExecuteSQL", own + [("Database", "SQL", "create table t (v text)", "S")])
    check("create", r.name == "OK", r.text)
    # "COMMIT" in any case commits, any other action rolls back.
    for action, kept in (("COMMIT", True), ("commit", True), ("rollback", False), ("", False), ("commit!", False)):
        tr = c.request("OpenTransaction", s + [("Database", "Params", "", "S")])
        handle = tr.get("Database", "TRHandle")
        value = "v-" + action
        r = c.request("ExecuteSQL", s + [("Database", "TRHandle", handle, "I"),
                                         ("Database", "SQL", "insert into t values (?v)", "S"), ("Params", "v", value, "S")])
        check("insert " + action, r.name == "OK", r.text)
        r = c.request("CloseTransaction", s + [("Database", "TRHandle", handle, "I"), ("Database", "TRAction", action, "S")])
        seen = psql(db, pgport, user, "select count(*) from t where v = '%s'" % value)
        check("action %r %s" % (action, "commits" if kept else "rolls back"), r.name == "OK" and seen == ("1" if kept else "0"),
              r.text + " count " + seen)
    # The notice text of a commit comes back.
    psql(db, pgport, user, "create function shout() returns int language plpgsql as "
         "$$ begin raise notice 'heard you'; return 1; end $$")
    tr = c.request("OpenTransaction", s + [("Database", "Params", "", "S")])
    handle = tr.get("Database", "TRHandle")
    c.request("ExecuteSQL", s + [("Database", "TRHandle", handle, "I"), ("Database", "SQL", "select shout()", "S")])
    r = c.request("CloseTransaction", s + [("Database", "TRHandle", handle, "I"), ("Database", "TRAction", "commit", "S")])
    check("notice after commit", "heard you" in (r.get("Database", "Notices") or ""), r.text)
    # The application name carries the client's address; the session knows it too.
    r = c.request("ExecuteSQL", own + [("Database", "SQL", "select current_setting('application_name')", "S")])
    check("application name", zlib.decompress(r.buffer).startswith(b"calls [127.0.0.1]"), repr(r.buffer))
    # NOTIFY from psql reaches the client through loNotifications.
    c.request("ExecuteSQL", own + [("Database", "SQL", "listen news", "S")])
    psql(db, pgport, user, "notify news, 'fresh'")
    text = ""
    for _ in range(50):
        c.request("ExecuteSQL", own + [("Database", "SQL", "select 1", "S")])
        r = c.request("ExecuteAPI", s + [("API", "Name", "loNotifications", "S")])
        text = zlib.decompress(r.buffer).decode("utf-8", "replace") if r.buffer else ""
        if "fresh" in text:
            break
    check("notification", "news" in text and "fresh" in text and r.get("API", "Count") == "1", r.text + text)
    # Large objects, checked with lo_get.
    payload = bytes(range(256)) * 40
    r = c.request("ExecuteAPI", s + [("System", "BufferCompressed", "True", "B"), ("API", "Name", "loImport", "S"),
                                     ("API", "OID", "0", "I")], zlib.compress(payload))
    oid = r.get("API", "OID")
    check("lo import", r.name == "OK" and oid not in (None, "0"), r.text)
    stored = psql(db, pgport, user, "select encode(lo_get(%s), 'hex')" % oid)
    check("lo_get", stored == payload.hex(), stored[:40])
    r = c.request("ExecuteAPI", s + [("API", "Name", "loExport", "S"), ("API", "OID", oid, "I")])
    check("lo export", r.name == "OK" and zlib.decompress(r.buffer) == payload, r.text)
    r = c.request("ExecuteAPI", s + [("API", "Name", "loCopy", "S"), ("API", "OID", oid, "I")])
    copy = r.get("API", "OID")
    check("lo copy", copy not in (None, "0", oid) and psql(db, pgport, user, "select encode(lo_get(%s), 'hex')" % copy)
          == payload.hex(), r.text)
    r = c.request("ExecuteAPI", s + [("API", "Name", "loUnlink", "S"), ("API", "OID", oid, "I")])
    check("lo unlink", psql(db, pgport, user, "select count(*) from pg_largeobject_metadata where oid = %s" % oid) == "0",
          r.text)
    # Larger than the server's 1 MiB writes and off their boundary, gzip-wrapped: stored whole.
    import hashlib
    import os
    big = os.urandom(3 << 20) + b"\xd8\xa7" * 1000 + bytes(5)
    packer = zlib.compressobj(6, zlib.DEFLATED, 31)
    r = c.request("ExecuteAPI", s + [("System", "BufferCompressed", "True", "B"), ("API", "Name", "loImport", "S"),
                                     ("API", "OID", "0", "I")], packer.compress(big) + packer.flush())
    oid = r.get("API", "OID")
    check("large lo import", r.name == "OK" and oid not in (None, "0"), r.text)
    check("large lo stored whole", psql(db, pgport, user, "select md5(lo_get(%s))" % oid) == hashlib.md5(big).hexdigest())
    # A cut or corrupt stream is refused before any object is made.
    objects = psql(db, pgport, user, "select count(*) from pg_largeobject_metadata")
    packed = zlib.compress(big)
    for what, body in (("cut", packed[:len(packed) // 2]), ("corrupt", packed[:100] + b"\xff" * 64 + packed[164:])):
        r = c.request("ExecuteAPI", s + [("System", "BufferCompressed", "True", "B"), ("API", "Name", "loImport", "S"),
                                         ("API", "OID", "0", "I")], body)
        check(what + " lo refused", r.name == "Error" and "inflate" in (r.get("System", "Error") or ""), r.text)
    check("no object left by refused imports",
          psql(db, pgport, user, "select count(*) from pg_largeobject_metadata") == objects)
    r = c.request("ExecuteAPI", s + [("API", "Name", "loWhatever", "S")])
    check("unknown api", r.get("System", "Error") == "Invalid API [loWhatever]", r.text)
    r = c.request("ExecuteAPI", s)
    check("api without name", r.get("System", "Error") == "Invalid Name", r.text)
    # A failed LISTEN is an error, not a success.
    r = c.request("ExecuteSQL", own + [("Database", "SQL", "listen \"unclosed", "S")])
    check("failed listen raises", r.name == "Error", r.text)


def bomb(size, chunk=1 << 20):
    """A zlib stream of size zero bytes, made piece by piece."""
    packer = zlib.compressobj(9)
    zero = bytes(chunk)
    out = [packer.compress(zero) for _ in range(size // chunk)]
    out.append(packer.flush())
    return b"".join(out)


def probe_lock(db, pgport, user, table):
    """True when psql takes the table's lock at once, False when another holds it."""
    import subprocess
    run = subprocess.run(["psql", "-X", "-A", "-t", "-h", "127.0.0.1", "-p", pgport, "-U", user, "-d", db,
                          "-c", "set lock_timeout = '100ms'", "-c", "begin; lock table %s nowait; rollback" % table],
                         capture_output=True, text=True)
    if run.returncode != 0 and "lock" not in run.stderr:
        raise RuntimeError(run.stderr)
    return run.returncode == 0


def limits(port, secret, db, pgport, user, grace):
    grace = float(grace)
    c = Client(port, secret)
    ok = c.request("Connect", connect_headers("PostgreSQL", db, pgport, user, app="limits"))
    check("pg connect", ok.name == "OK", ok.text)
    s = session(ok)
    own = s + [("Database", "TRHandle", "0", "I")]
    # One MiB that inflates to one GiB is refused at the cap, at once, by both commands.
    packed = bomb(1 << 30)
    check("bomb is small", len(packed) < (2 << 20), str(len(packed)))
    for name, headers in (("ExecScript", own + [("Database", "ScriptName", "bomb", "S")]),
                          ("ExecuteAPI", s + [("API", "Name", "loImport", "S"), ("API", "OID", "0", "I")])):
        started = time.monotonic()
        r = c.request(name, headers + [("System", "BufferCompressed", "True", "B")], packed)
        took = time.monotonic() - started
        check(name + " bomb refused", r.name == "Error" and "more than" in (r.get("System", "Error") or ""), r.text)
        check(name + " bomb refused within a second", took < 1.0, "%.2f s" % took)
    r = c.request("ExecuteSQL", own + [("Database", "SQL", "select 1", "S")])
    check("the session goes on", r.name == "OK", r.text)
    for table in ("held", "kept"):
        r = c.request("ExecuteSQL", own + [("Database", "SQL", "create table %s (v int)" % table, "S")])
        check("create " + table, r.name == "OK", r.text)

    # A transaction whose TCP session closed is rolled back after the grace.
    tr = c.request("OpenTransaction", s + [("Database", "Params", "", "S")])
    handle = tr.get("Database", "TRHandle")
    r = c.request("ExecuteSQL", s + [("Database", "TRHandle", handle, "I"),
                                     ("Database", "SQL", "lock table held in access exclusive mode", "S")])
    check("lock taken", r.name == "OK", r.text)
    check("psql waits while the client holds the lock", not probe_lock(db, pgport, user, "held"))
    c.sock.close()
    closed = time.monotonic()
    check("the lock outlives the session for the grace", not probe_lock(db, pgport, user, "held"))
    freed = None
    while time.monotonic() - closed < grace + 10:
        if probe_lock(db, pgport, user, "held"):
            freed = time.monotonic() - closed
            break
        time.sleep(0.2)
    check("orphaned transaction rolled back after the grace",
          freed is not None and freed >= grace - 0.5 and freed < grace + 5, repr(freed))

    # A connection taken up by another session within the grace keeps its transaction.
    c = Client(port, secret)
    ok = c.request("Connect", connect_headers("PostgreSQL", db, pgport, user, app="limits"))
    s = session(ok)
    tr = c.request("OpenTransaction", s + [("Database", "Params", "", "S")])
    handle = tr.get("Database", "TRHandle")
    c.request("ExecuteSQL", s + [("Database", "TRHandle", handle, "I"),
                                 ("Database", "SQL", "insert into kept values (7)", "S")])
    c.sock.close()
    c = Client(port, secret)
    r = c.request("ExecuteSQL", s + [("Database", "TRHandle", handle, "I"), ("Database", "SQL", "select 1", "S")])
    check("taken up by a new session", r.name == "OK", r.text)
    time.sleep(grace + 2)
    r = c.request("CloseTransaction", s + [("Database", "TRHandle", handle, "I"), ("Database", "TRAction", "commit", "S")])
    check("the taken-up transaction commits", r.name == "OK" and psql(db, pgport, user, "select count(*) from kept") == "1",
          r.text)

    # Two connections are registered: a third Connect opens no database.
    c.request("ExecuteSQL", s + [("Database", "SQL", "select 1", "S")])
    r = c.request("Connect", connect_headers("PostgreSQL", db, pgport, user, app="peer"))
    check("peer limit", r.name == "Error" and (r.get("System", "Error") or "").startswith("Too many connections"), r.text)
    opened = psql(db, pgport, user, "select count(*) from pg_stat_activity where application_name like 'peer%'")
    check("no database opened past the peer limit", opened == "0", opened)


def logins(port, secret, driver, resource, dbport, user, password):
    # Fifty wrong passwords on one session: only the first few reach the database.
    c = Client(port, secret)
    reached = locked = 0
    started = time.monotonic()
    for _ in range(50):
        r = c.request("Connect", connect_headers(driver, resource, dbport, user, "wrong-" + password, app="guess"))
        error = r.get("System", "Error") or ""
        locked += error.startswith("Too many failed log-ins: try again in ")
        reached += r.name == "Error" and not error.startswith("Too many failed log-ins")
    check("five guesses reach the database, the rest are refused unchecked", reached == 5 and locked == 45,
          "reached %d locked %d in %.1f s" % (reached, locked, time.monotonic() - started))
    r = c.request("Connect", connect_headers(driver, resource, dbport, user, password, app="guess"))
    check("the lock holds for the right password too", r.name == "Error" and
          (r.get("System", "Error") or "").startswith("Too many failed log-ins"), r.text)
    # Another name from the same address is still checked.
    r = c.request("Connect", connect_headers(driver, resource, dbport, "other", "x", app="guess"))
    check("another name is checked", r.name == "Error" and
          not (r.get("System", "Error") or "").startswith("Too many failed log-ins"), r.text)


def main():
    what, port, secret = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if what == "hostile":
        hostile(port, secret)
    elif what == "calls":
        calls(port, secret, *sys.argv[4:7])
    elif what == "tls":
        tls(port, secret, sys.argv[4])
    elif what == "limits":
        limits(port, secret, *sys.argv[4:8])
    elif what == "logins":
        logins(port, secret, *sys.argv[4:9])
    elif what == "results":
        results(port, secret, *sys.argv[4:7])
    return 1 if FAILED else 0


if __name__ == "__main__":
    sys.exit(main())
