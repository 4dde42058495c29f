#!/usr/bin/python3
"""The stand-in of the tax authority's e-invoicing portal for the e-invoice
driver's tests: an HTTPS server on 127.0.0.1 (a test CA's leaf certificate)
answering as the portal's published API does.

    stcZatcaPortal.py CERT KEY CA_CERT CA_KEY DIR

Prints "<port> <pid>" on start. Every request is appended to
DIR/requests.jsonl as one JSON object: "method", "path", "headers",
"body", "user", "password" (the Basic credentials, null without), and for
an invoice "uuid", "invoiceHash", "invoice" (the decoded XML), "hash" (the
hash recomputed here), "hashOk", "number" (the invoice's cbc:ID) and
"answer" (how it was answered), "totals" (what is wrong with the
invoice's totals, empty when they add up) and "totalsOk".

Routes (any of the three environments, ".../e-invoicing/<env>/"):
  compliance              POST {"csr": Base64 of the request's PEM}: a
                          certificate issued by the CA for the request, as
                          "binarySecurityToken" (Base64 of the PEM body),
                          with a "secret" and a "requestID"; "ISSUED".
  production/csids        POST, Basic of a compliance token and secret,
                          {"compliance_request_id"}: a certificate for the
                          same request; "ISSUED".
  compliance/invoices     the compliance check of one invoice;
  invoices/reporting/single, invoices/clearance/single
                          reporting and clearance.

The invoice routes judge each request: the Basic credentials must be a
token and secret issued here (401 with an empty body otherwise), the header
"Accept-Version" must be "V2" and "invoiceHash" must be the hash of the
invoice recomputed here (the invoice without UBLExtensions, Signature and
the QR reference, canonicalised by xmllint --c14n11, SHA-256, Base64).
The totals must add up as the authority's business rules say: the lines'
net amounts make LineExtensionAmount; less the document-level allowances
(AllowanceTotalAmount) and plus the charges they make TaxExclusiveAmount,
which the tax subtotals' taxable amounts share out; each category's taxable
amount is its lines' net amounts less its allowances, its tax that amount at
its rate (within 0.01); the tax total is the subtotals' sum; with it the
TaxInclusiveAmount, and with the rounding the PayableAmount; each line's
rounding amount is its net amount plus its tax. Judged bad: 400 with
"validationResults" "ERROR" and NOT_REPORTED or NOT_CLEARED.

DIR/answers.json (read at each request; missing: all accepted) steers them:
  "reporting":  "ok" (200 "REPORTED"), "refuse" (400 "NOT_REPORTED"),
                "earlier" (409 "REPORTED_SUCCESSFULLY_EARLIER": a duplicate),
                "drop" (the connection closed without an answer),
                "cleared" (200 with another reporting text and "CLEARED")
  "clearance":  "ok" (200 "CLEARED" with "clearedInvoice", the invoice with a
                stamp comment, Base64), "303" (303 with an empty body: the
                client goes on to reporting), "refuse" (400 "NOT_CLEARED")
  "refuseCompliance": [invoice numbers refused by the compliance check]
"""
import base64
import hashlib
import json
import os
import secrets
import ssl
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ET
from decimal import Decimal, InvalidOperation
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CERT, KEY, CA_CERT, CA_KEY, DIR = sys.argv[1:6]
LOCK = threading.Lock()
ISSUED = {}  # token -> {"secret", "csr", "requestID"}
NS = ["-N", "ext=urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2",
      "-N", "cac=urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2",
      "-N", "cbc=urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"]
CBC = "{urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2}"
STAMP = "<!-- cleared by the portal stand-in -->"


def answers():
    try:
        with open(os.path.join(DIR, "answers.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def issue(csr_pem):
    """A certificate for the request, signed by the CA: the PEM body on one line."""
    with tempfile.TemporaryDirectory() as work:
        csr = os.path.join(work, "egs.csr")
        pem = os.path.join(work, "egs.pem")
        with open(csr, "wb") as f:
            f.write(csr_pem)
        subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", CA_CERT, "-CAkey", CA_KEY,
                        "-set_serial", str(secrets.randbits(60)), "-days", "2", "-sha256", "-out", pem],
                       check=True, capture_output=True)
        with open(pem, encoding="ascii") as f:
            return "".join(l.strip() for l in f if not l.startswith("-----"))


def recomputed_hash(xml_bytes):
    stripped = subprocess.run(["xmlstarlet", "ed", "-P"] + NS +
                              ["-d", "/*/ext:UBLExtensions", "-d", "/*/cac:Signature",
                               "-d", "/*/cac:AdditionalDocumentReference[cbc:ID='QR']"],
                              input=xml_bytes, capture_output=True, check=True).stdout
    with tempfile.NamedTemporaryFile(suffix=".xml") as f:
        f.write(stripped)
        f.flush()
        canonical = subprocess.run(["xmllint", "--nonet", "--c14n11", f.name], capture_output=True,
                                   check=True).stdout
    return base64.b64encode(hashlib.sha256(canonical).digest()).decode()


def invoice_number(xml_bytes):
    try:
        node = ET.fromstring(xml_bytes).find(CBC + "ID")
        return node.text if node is not None else ""
    except ET.ParseError:
        return ""


CAC = "{urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2}"


def totals_errors(xml_bytes):
    """What does not add up in the invoice's totals; empty when all does."""
    try:
        root = ET.fromstring(xml_bytes)
    except ET.ParseError:
        return ["the invoice does not parse"]

    def amount(node, path):
        found = node.find(path) if node is not None else None
        try:
            return Decimal(found.text.strip()) if found is not None and found.text else Decimal(0)
        except InvalidOperation:
            return Decimal("NaN")

    def category(node):
        return (node.findtext(CBC + "ID", "").strip(), amount(node, CBC + "Percent"))

    errors = []
    cent = Decimal("0.01")
    lines = root.findall(CAC + "InvoiceLine")
    net_by_category = {}
    for line in lines:
        net = amount(line, CBC + "LineExtensionAmount")
        key = category(line.find(CAC + "Item/" + CAC + "ClassifiedTaxCategory"))
        net_by_category[key] = net_by_category.get(key, Decimal(0)) + net
        tax = line.find(CAC + "TaxTotal")
        if amount(tax, CBC + "RoundingAmount") != net + amount(tax, CBC + "TaxAmount"):
            errors.append("line %s: its amount with tax is not its net amount plus its tax"
                          % line.findtext(CBC + "ID", ""))
    allowances = charges = Decimal(0)
    for entry in root.findall(CAC + "AllowanceCharge"):
        value = amount(entry, CBC + "Amount")
        key = category(entry.find(CAC + "TaxCategory"))
        if entry.findtext(CBC + "ChargeIndicator", "").strip() == "true":
            charges += value
            net_by_category[key] = net_by_category.get(key, Decimal(0)) + value
        else:
            allowances += value
            net_by_category[key] = net_by_category.get(key, Decimal(0)) - value
    money = root.find(CAC + "LegalMonetaryTotal")
    line_extension = amount(money, CBC + "LineExtensionAmount")
    exclusive = amount(money, CBC + "TaxExclusiveAmount")
    inclusive = amount(money, CBC + "TaxInclusiveAmount")
    if line_extension != sum((amount(l, CBC + "LineExtensionAmount") for l in lines), Decimal(0)):
        errors.append("LineExtensionAmount is not the sum of the lines")
    if amount(money, CBC + "AllowanceTotalAmount") != allowances:
        errors.append("AllowanceTotalAmount is not the sum of the allowances")
    if amount(money, CBC + "ChargeTotalAmount") != charges:
        errors.append("ChargeTotalAmount is not the sum of the charges")
    if exclusive != line_extension - allowances + charges:
        errors.append("TaxExclusiveAmount is not LineExtensionAmount less the allowances plus the charges")
    totals = [t for t in root.findall(CAC + "TaxTotal") if t.find(CAC + "TaxSubtotal") is not None]
    if len(totals) != 1:
        errors.append("no single tax total with subtotals")
        return errors
    taxable_sum = tax_sum = Decimal(0)
    for sub in totals[0].findall(CAC + "TaxSubtotal"):
        taxable = amount(sub, CBC + "TaxableAmount")
        tax = amount(sub, CBC + "TaxAmount")
        key = category(sub.find(CAC + "TaxCategory"))
        taxable_sum += taxable
        tax_sum += tax
        if taxable != net_by_category.pop(key, Decimal(0)):
            errors.append("category %s %s: the taxable amount is not its lines less its allowances" % key)
        if abs(tax - (taxable * key[1] / 100).quantize(cent)) > cent:
            errors.append("category %s %s: the tax is not the taxable amount at the rate" % key)
    if any(value != 0 for value in net_by_category.values()):
        errors.append("lines or allowances of a category without a subtotal")
    if taxable_sum != exclusive:
        errors.append("the subtotals' taxable amounts are not TaxExclusiveAmount")
    if amount(totals[0], CBC + "TaxAmount") != tax_sum:
        errors.append("the tax total is not the sum of the subtotals")
    if inclusive != exclusive + tax_sum:
        errors.append("TaxInclusiveAmount is not TaxExclusiveAmount plus the tax")
    if amount(money, CBC + "PayableAmount") != (inclusive - amount(money, CBC + "PrepaidAmount")
                                                 + amount(money, CBC + "PayableRoundingAmount")):
        errors.append("PayableAmount is not TaxInclusiveAmount less the prepaid amount plus the rounding")
    return errors


def is_standard(xml_bytes):
    try:
        node = ET.fromstring(xml_bytes).find(CBC + "InvoiceTypeCode")
        return node is not None and (node.get("name") or "").startswith("01")
    except ET.ParseError:
        return False


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, record):
        record["answer"] = status
        self.save(record)
        data = json.dumps(body).encode("utf-8") if body is not None else b""
        self.send_response(status)
        if data:
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def save(self, record):
        with LOCK, open(os.path.join(DIR, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")

    def credentials(self):
        auth = self.headers.get("Authorization") or ""
        if not auth.startswith("Basic "):
            return None, None
        try:
            user, _, password = base64.b64decode(auth[6:]).decode("utf-8").partition(":")
        except ValueError:
            return None, None
        return user, password

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        user, password = self.credentials()
        record = {"method": self.command, "path": self.path, "headers": list(self.headers.items()), "body": body,
                  "user": user, "password": password}
        path = self.path.rstrip("/")
        try:
            request = json.loads(body) if body else {}
        except ValueError:
            request = {}
        if path.endswith("/production/csids"):
            return self.production(request, user, password, record)
        if path.endswith("/compliance"):
            return self.compliance(request, record)
        for route, kind in (("/compliance/invoices", "check"), ("/invoices/reporting/single", "reporting"),
                            ("/invoices/clearance/single", "clearance")):
            if path.endswith(route):
                return self.invoice(kind, request, user, password, record)
        self.reply(404, None, record)

    def compliance(self, request, record):
        csr = base64.b64decode(request.get("csr", ""))
        token = base64.b64encode(issue(csr).encode("ascii")).decode()
        secret = "s-" + secrets.token_hex(8)
        request_id = str(secrets.randbits(40))
        with LOCK:
            ISSUED[token] = {"secret": secret, "csr": csr, "requestID": request_id}
        self.reply(200, {"requestID": int(request_id), "dispositionMessage": "ISSUED",
                         "binarySecurityToken": token, "secret": secret, "errors": None}, record)

    def production(self, request, user, password, record):
        with LOCK:
            known = ISSUED.get(user)
        if known is None or known["secret"] != password:
            return self.reply(401, None, record)
        if str(request.get("compliance_request_id")) != known["requestID"]:
            return self.reply(400, {"dispositionMessage": "NOT_ISSUED"}, record)
        token = base64.b64encode(issue(known["csr"]).encode("ascii")).decode()
        secret = "p-" + secrets.token_hex(8)
        with LOCK:
            ISSUED[token] = {"secret": secret, "csr": known["csr"], "requestID": "0"}
        self.reply(200, {"requestID": 30368, "tokenType": "http://docs.oasis-open.org/wss/2004/01/"
                         "oasis-200401-wss-x509-token-profile-1.0#X509v3", "dispositionMessage": "ISSUED",
                         "binarySecurityToken": token, "secret": secret, "errors": None}, record)

    def invoice(self, kind, request, user, password, record):
        with LOCK:
            known = ISSUED.get(user)
        if known is None or known["secret"] != password:
            return self.reply(401, None, record)
        try:
            xml = base64.b64decode(request.get("invoice", ""))
        except ValueError:
            xml = b""
        record["uuid"] = request.get("uuid")
        record["invoiceHash"] = request.get("invoiceHash")
        record["invoice"] = xml.decode("utf-8", "replace")
        try:
            record["hash"] = recomputed_hash(xml)
        except subprocess.CalledProcessError:
            record["hash"] = ""
        record["hashOk"] = record["hash"] != "" and record["hash"] == request.get("invoiceHash")
        record["number"] = invoice_number(xml)
        record["totals"] = totals_errors(xml)
        record["totalsOk"] = not record["totals"]
        errors = [{"code": "BR-CO-totals", "message": text} for text in record["totals"]]
        if self.headers.get("Accept-Version") != "V2":
            errors.append({"code": "version", "message": "Accept-Version V2 is required"})
        if not record["hashOk"]:
            errors.append({"code": "invalid-invoice-hash", "message": "The invoice hash does not match"})
        steer = answers()
        standard = is_standard(xml)
        if kind == "check" and record["number"] in steer.get("refuseCompliance", []):
            errors.append({"code": "BR-KSA-01", "message": "Refused by the compliance check"})
        if kind == "reporting" and steer.get("reporting") == "refuse":
            errors.append({"code": "BR-KSA-98", "message": "Refused by the reporting"})
        if kind == "clearance" and steer.get("clearance") == "refuse":
            errors.append({"code": "BR-KSA-99", "message": "Refused by the clearance"})
        if kind == "reporting" and steer.get("reporting") == "drop":
            record["answer"] = "drop"
            self.save(record)
            self.close_connection = True
            self.connection.shutdown(2)
            return None
        if kind == "reporting" and steer.get("reporting") == "earlier" and not errors:
            return self.reply(409, {"validationResults": {"infoMessages": [], "warningMessages": [
                {"type": "WARNING", "code": "Invoice-Errors", "message": "Invoice was already reported successfully earlier."}],
                "errorMessages": [], "status": "WARNING"}, "reportingStatus": "REPORTED_SUCCESSFULLY_EARLIER"}, record)
        if kind == "clearance" and steer.get("clearance") == "303" and not errors:
            return self.reply(303, None, record)
        results = {"infoMessages": [{"type": "INFO", "code": "XSD_ZATCA_VALID", "status": "PASS"}],
                   "warningMessages": [], "errorMessages": errors, "status": "ERROR" if errors else "PASS"}
        cleared = standard if kind == "check" else kind == "clearance"
        if errors:
            key = "clearanceStatus" if cleared else "reportingStatus"
            return self.reply(400, {"validationResults": results, key: "NOT_CLEARED" if cleared else "NOT_REPORTED"},
                              record)
        if cleared:
            stamped = xml.decode("utf-8") + STAMP
            return self.reply(200, {"validationResults": results, "clearanceStatus": "CLEARED",
                                    "clearedInvoice": base64.b64encode(stamped.encode("utf-8")).decode()}, record)
        if kind == "reporting" and steer.get("reporting") == "cleared":
            return self.reply(200, {"validationResults": results, "reportingStatus": "ACCEPTED_WITH_WARNINGS",
                                    "clearanceStatus": "CLEARED"}, record)
        self.reply(200, {"validationResults": results, "reportingStatus": "REPORTED"}, record)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
