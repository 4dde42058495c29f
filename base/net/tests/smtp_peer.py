"""An SMTP server on loopback for the mail client's tests.

Usage: smtp_peer.py RECORD [--tls CERT KEY] [--implicit] [--cram] [--refuse-data] [--auth]
                    [--login NAME] [--password TEXT] [--parse]
(--implicit: TLS from the first byte instead of STARTTLS; the log-in it takes is
mailer@example.org with p4ss unless --login and --password name another)
With --parse each message's record also holds what Python's e-mail parser
reads from it ("parsed": From, To, Subject and each leaf part's type, charset,
disposition, file name, content id and decoded bytes in Base64).
Prints the port it listens on, appends one JSON line per event (auth, message,
quit) to RECORD, and stops when its standard input closes.
"""
import base64
import email
import email.policy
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
parse = "--parse" in args
login_name = args[args.index("--login") + 1] if "--login" in args else "mailer@example.org"
login_password = args[args.index("--password") + 1] if "--password" in args else "p4ss"


def over_tls(server, session):
    return session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None


def note(event):
    with open(record, "a") as out:
        out.write(json.dumps(event) + "\n")


def parsed(content):
    message = email.message_from_bytes(content, policy=email.policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        parts.append({"type": part.get_content_type(), "charset": part.get_content_charset(),
                      "disposition": part.get_content_disposition(), "filename": part.get_filename(),
                      "cid": part.get("Content-ID"),
                      "bytes": base64.b64encode(part.get_payload(decode=True) or b"").decode()})
    return {"type": message.get_content_type(), "from": str(message["From"]), "to": str(message["To"]),
            "subject": str(message["Subject"]), "parts": parts}


class Handler:
    async def handle_DATA(self, server, session, envelope):
        event = {"event": "message", "from": envelope.mail_from, "to": envelope.rcpt_tos,
                 "content": envelope.content.decode("utf-8", "replace"),
                 "tls": over_tls(server, session), "login": getattr(session, "login_data", None)}
        if parse:
            event["parsed"] = parsed(envelope.content)
        note(event)
        return "554 refused" if refuse else "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        note({"event": "quit"})
        return "221 Bye"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword):
        login, password = auth_data.login.decode(), auth_data.password.decode()
        note({"event": "auth", "mechanism": mechanism, "login": login, "tls": over_tls(server, session)})
        session.login_data = login
        # handled=False: a refusal is answered with 535 (aiosmtpd's default,
        # handled=True, would send nothing and leave the client waiting).
        return AuthResult(success=login == login_name and password == login_password, handled=False)
    return AuthResult(success=False, handled=False)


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
