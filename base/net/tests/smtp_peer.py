"""An SMTP server on loopback for the mail client's tests.

Usage: smtp_peer.py RECORD [--tls CERT KEY] [--implicit] [--cram] [--refuse-data] [--auth]
(--implicit: TLS from the first byte instead of STARTTLS)
Prints the port it listens on, appends one JSON line per event (auth, message,
quit) to RECORD, and stops when its standard input closes.
"""
import json
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

args = sys.argv[1:]
record = args.pop(0)
tls_context = None
if "--tls" in args:
    i = args.index("--tls")
    tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls_context.load_cert_chain(args[i + 1], args[i + 2])
implicit = "--implicit" in args
cram = "--cram" in args
refuse = "--refuse-data" in args
auth = "--auth" in args or cram


def over_tls(server, session):
    return session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None


def note(event):
    with open(record, "a") as out:
        out.write(json.dumps(event) + "\n")


class Handler:
    async def handle_DATA(self, server, session, envelope):
        note({"event": "message", "from": envelope.mail_from, "to": envelope.rcpt_tos,
              "content": envelope.content.decode("utf-8", "replace"),
              "tls": over_tls(server, session), "login": getattr(session, "login_data", None)})
        return "554 refused" if refuse else "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        note({"event": "quit"})
        return "221 Bye"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword):
        login, password = auth_data.login.decode(), auth_data.password.decode()
        note({"event": "auth", "mechanism": mechanism, "login": login, "tls": over_tls(server, session)})
        session.login_data = login
        return AuthResult(success=login == "mailer@example.org" and password == "p4ss")
    return AuthResult(success=False)


class PeerSMTP(SMTP):
    async def auth_CRAM__MD5(self, server, args):
        note({"event": "auth", "mechanism": "CRAM-MD5"})
        return AuthResult(success=False)


class PeerController(Controller):
    def factory(self):
        kwargs = {"authenticator": authenticator if auth else None, "auth_require_tls": False,
                  "auth_exclude_mechanism": ["LOGIN"] if cram else None}
        if tls_context is not None and not implicit:
            kwargs["tls_context"] = tls_context
        server = PeerSMTP(self.handler, **kwargs) if cram else SMTP(self.handler, **kwargs)
        return server


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
controller = PeerController(Handler(), hostname="127.0.0.1", port=port,
                            ssl_context=tls_context if implicit else None)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
