#!/usr/bin/python3
"""The HTTPS peers of the track-and-trace tests.

    sfdaSOAPPeer.py CERT KEY DIR
        the recording peer: prints "<port> <pid>" on start, then one JSON
        line per request (method, path, headers in order, body). Each answer
        is read from DIR when the request comes: the status from DIR/status
        (200 when missing) and the body from DIR/answer.xml, sent as text/xml.

    sfdaSOAPPeer.py --stand-in CERT KEY DIR
        the stand-in of the track-and-trace service: it serves the 29
        endpoints "/ws/<Name>Service/<Name>Service", checks each request
        (SOAP 1.1 envelope, POST, text/xml UTF-8, empty SOAPAction, the
        request element in "http://<namespace host>/<Name>Service", its
        fields by the service's schema through xmllint, the Basic
        credentials), records it and answers in the service's shapes.
        Prints "<port> <pid>" on start and nothing more; the requests are
        appended to DIR/requests.jsonl, one JSON object a line.

Both serve on 127.0.0.1 with the certificate and key (a test CA's leaf) and
stop when the process that started them ends.

The stand-in reads DIR/answers.json (a JSON object; missing: the defaults)
at each request, so a test changes the answers between calls:

    "namespaceHost"  the namespace host of the services ("tt.example.test")
    "logins"         [{"user", "pass", "gln"}]: the Basic credentials taken;
                     absent or empty: any credentials, or none, are taken.
                     A login's "gln" is the sender of its uploaded packages
                     and dispatches.
    "codes"          {"<GTIN>": "<RC>"}: the result code of the packs of a
                     GTIN ("*" for all others; "00000" by default)
    "services"       {"<Name>Service" or "*": answer}: how a service answers;
                     answer is an object:
                       "answer": "normal" (the default), "noNotificationId"
                         (the movement answers without NOTIFICATIONID),
                         "fault" (a SOAP fault: "fault" its string and
                         ServiceError/FC, default "10204"), "drop" (the
                         connection is closed without an answer), "status"
                         ("status" the HTTP status, empty body) or "raw"
                         ("body" the response element's XML, sent in an
                         envelope);
                       "notificationId": the NOTIFICATIONID to answer;
                       "times": the answer holds for that many calls of the
                         service, then the service answers normally (counted
                         anew when the answer's text changes);
                       "delay": seconds the service waits before it answers.
    "countries"      [["SA", "name"], ...]           CountryList
    "regions"        [{"id", "name", "cities": [[id, "name"], ...]}]  CityList
    "errorCodes"     [{"code", "descriptions": [["lang", "text"], ...]}]
    "drugs"          [{"<FIELD>": value, ..., "suppliers": [["gln", "name"]]}]
    "stakeholders"   [{"GLN", "STAKEHOLDERNAME", "CITYNAME", "ADDRESS", "ISACTIVE"}]
    "packages"       [{"transferId", "fromGLN", "toGLN", "sendDate" (YYYY-MM-DD,
                     null: none), "md5" (default: the file's), "file" (Base64)}]:
                     packages beside the uploaded ones, for PackageQuery and
                     PackageDownload; "md5" may be wrong on purpose.
    "dispatches"     {"<id>": {"fromGLN", "toGLN", "date", "products":
                     [{"GTIN", "SN", "BN", "XD"}]}}: dispatch notifications
                     beside those the stand-in made, for AcceptDispatch and
                     DispatchDetail.

A recorded request holds: "seq", "method", "path", "service", "headers",
"user", "password", "authorized", "valid" (the checks passed), "errors" (why
not), "body", "request" (the request element as JSON: a field is its text,
PRODUCTLIST and SNREQUESTLIST are arrays of their items) and "answer" (the
way it was answered: "normal", "fault", "drop", "status", "raw", "refused",
"invalid").

Importable: StandIn(cert, key, folder).start() serves on a thread and
answers .port; stop() ends it.
"""
import base64
import datetime
import hashlib
import http.server
import json
import os
import re
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

SOAP_NS = "http://schemas.xmlsoap.org/soap/envelope/"

# --- the services, written from their message tables ------------------------------------------
#
# A request field: (name, type, optional). Types: string, date, long, boolean,
# base64Binary, products (PRODUCTLIST of PRODUCT), serials (SNREQUESTLIST of SN).

PRODUCTS = ("PRODUCTLIST", "products", False)
TOGLN = ("TOGLN", "string", False)
BATCH = [("MD", "date", False), ("GTIN", "string", False), ("XD", "date", False), ("BN", "string", False),
         ("SNREQUESTLIST", "serials", False)]

REQUESTS = {
    "Accept": [PRODUCTS],
    "AcceptDispatch": [("DISPATCHNOTIFICATIONID", "string", False)],
    "Consume": [PRODUCTS],
    "ConsumeCancel": [PRODUCTS],
    "Deactivation": [("DR", "string", False), ("EXPLANATION", "string", False), PRODUCTS],
    "DeactivationCancel": [PRODUCTS],
    "Dispatch": [TOGLN, PRODUCTS],
    "DispatchCancel": [PRODUCTS],
    "Export": [("COUNTRYCODE", "string", False), PRODUCTS],
    "ExportCancel": [PRODUCTS],
    "Import": BATCH,
    "ImportCancel": [PRODUCTS],
    "PharmacySale": [TOGLN, ("DOCTORID", "string", True), ("PATIENTNATIONALID", "string", True),
                     ("PRESCRIPTIONID", "string", False), ("PRESCRIPTIONDATE", "date", False), PRODUCTS],
    "PharmacySaleCancel": [TOGLN, ("PRESCRIPTIONID", "string", False), ("PRODUCTLIST", "products", True)],
    "Return": [TOGLN, PRODUCTS],
    "Supply": BATCH,
    "SupplyCancel": [PRODUCTS],
    "Transfer": [TOGLN, PRODUCTS],
    "TransferCancel": [PRODUCTS],
    "CheckStatus": [PRODUCTS],
    "CityList": [],
    "CountryList": [],
    "DispatchDetail": [("DISPATCHNOTIFICATIONID", "string", False)],
    "DrugList": [("DRUGSTATUS", "string", False)],
    "ErrorCodeList": [],
    "PackageQuery": [("FROMGLN", "string", False), ("TOGLN", "string", False), ("GETALL", "boolean", False),
                     ("STARTDATE", "date", False), ("ENDDATE", "date", False)],
    "PackageUpload": [TOGLN, ("FILE", "base64Binary", False)],
    "PackageDownload": [("TRANSFERID", "long", False)],
    "StakeholderList": [("STAKEHOLDERTYPE", "string", False), ("GETALL", "boolean", False),
                        ("CITYID", "string", True)],
}

# The answers in the shape of the movement notifications: NOTIFICATIONID and
# the packs' results.
MOVEMENTS = {"Accept", "Consume", "ConsumeCancel", "Deactivation", "DeactivationCancel", "Dispatch",
             "DispatchCancel", "Export", "ExportCancel", "ImportCancel", "PharmacySale", "PharmacySaleCancel",
             "Return", "SupplyCancel", "Transfer", "TransferCancel", "CheckStatus", "AcceptDispatch"}

LIST_ITEMS = {"PRODUCTLIST": "PRODUCT", "SNREQUESTLIST": "SN"}

DRUG_FIELDS = ["GTIN", "DRUGNAME", "DOMAINID", "LEGALSTATUS", "MARKETINGSTATUS", "DRUGSTATUS", "SUPPLIERLIST",
               "ISIMPORTABLE", "ISEXPORTABLE", "REGISTRATIONNUMBER", "GENERICNAME", "PRICE", "DOSAGEFORM",
               "PACKAGESIZE", "PACKAGETYPE", "STRENGTHVALUE", "STRENGTHVALUEUNIT", "VOLUME", "UNITOFVOLUME"]

DEFAULTS = {
    "countries": [["SA", "المملكة العربية السعودية"], ["AE", "الإمارات العربية المتحدة"]],
    "regions": [{"id": 1, "name": "الرياض", "cities": [[101, "الرياض"], [102, "الخرج"]]},
                {"id": 2, "name": "مكة المكرمة", "cities": [[201, "جدة"]]}],
    "errorCodes": [{"code": "10204", "descriptions": [["en", "The specified product has already been sold."],
                                                      ["ar", "المنتج المحدد تم بيعه سابقاً."]]}],
    "drugs": [{"GTIN": "06281100000010", "DRUGNAME": "باراسيتامول 500", "DRUGSTATUS": 1, "PRICE": "12.50",
               "suppliers": [["6281100000009", "مستودع الرياض"], ["6281100000016", "مستودع جدة"]]}],
    "stakeholders": [{"GLN": "6281100000009", "STAKEHOLDERNAME": "مستودع الرياض", "CITYNAME": "الرياض",
                      "ISACTIVE": True}],
}


def schema_text(service, namespace):
    """The schema of a service's request element."""
    fields = []
    for name, kind, optional in REQUESTS[service]:
        occurs = ' minOccurs="0"' if optional else ""
        types = {"products": "tns:PRODUCTLIST", "serials": "tns:SNREQUESTLIST"}
        fields.append('<xs:element name="%s" type="%s"%s/>' % (name, types.get(kind, "xs:" + kind), occurs))
    return ('<?xml version="1.0"?>\n'
            '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="%s" targetNamespace="%s"'
            ' elementFormDefault="unqualified">\n'
            ' <xs:complexType name="product"><xs:sequence>\n'
            '  <xs:element name="GTIN" type="xs:string"/><xs:element name="SN" type="xs:string"/>\n'
            '  <xs:element name="BN" type="xs:string" minOccurs="0"/>\n'
            '  <xs:element name="XD" type="xs:date" minOccurs="0"/>\n'
            ' </xs:sequence></xs:complexType>\n'
            ' <xs:complexType name="PRODUCTLIST"><xs:sequence>\n'
            '  <xs:element name="PRODUCT" type="tns:product" minOccurs="0" maxOccurs="unbounded"/>\n'
            ' </xs:sequence></xs:complexType>\n'
            ' <xs:complexType name="SNREQUESTLIST"><xs:sequence>\n'
            '  <xs:element name="SN" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>\n'
            ' </xs:sequence></xs:complexType>\n'
            ' <xs:element name="%sServiceRequest"><xs:complexType><xs:sequence>%s</xs:sequence>'
            '</xs:complexType></xs:element>\n'
            '</xs:schema>\n') % (namespace, namespace, service, "".join(fields))


def local(tag):
    return tag.rsplit("}", 1)[-1]


def element_json(element):
    """A request element as JSON: a field is its text; lists are arrays of their items."""
    result = {}
    for child in element:
        name = local(child.tag)
        if name in LIST_ITEMS:
            result[name] = [item_json(item) for item in child if local(item.tag) == LIST_ITEMS[name]]
        else:
            result[name] = item_json(child)
    return result


def item_json(element):
    if len(element) == 0:
        return element.text or ""
    return element_json(element)


def text(name, value):
    if value is None:
        return ""
    return "<%s>%s</%s>" % (name, escape(str(value)), name)


def json_bool(value):
    return "true" if value else "false"


class Refused(Exception):
    """A request the service refuses with one of its codes."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


class StandIn:
    """The stand-in's state and its answers; served by serve() or start()."""

    def __init__(self, cert, key, folder):
        self.cert, self.key, self.folder = cert, key, folder
        self.lock = threading.Lock()
        self.seq = 0
        self.notification = 7000000000000
        # Past 2^53, so that a reader that goes through a double loses digits.
        self.transfer = 9007199254740993
        self.packages = {}
        self.dispatches = {}
        self.used = {}
        self.schemas = {}
        self.server = None
        self.port = 0

    # --- the test's settings ------------------------------------------------------------------

    def settings(self):
        try:
            with open(os.path.join(self.folder, "answers.json"), "rb") as answers:
                return json.loads(answers.read().decode("utf-8") or "{}")
        except FileNotFoundError:
            return {}

    def data(self, settings, name):
        return settings.get(name, DEFAULTS.get(name, []))

    def answer_of(self, settings, service):
        services = settings.get("services", {})
        answer = services.get(service + "Service", services.get("*"))
        if not answer:
            return {"answer": "normal"}
        text_of = json.dumps(answer, sort_keys=True)
        times = answer.get("times")
        if times is not None:
            last, count = self.used.get(service, (None, 0))
            if last != text_of:
                count = 0
            if count >= times:
                return {"answer": "normal"}
            self.used[service] = (text_of, count + 1)
        return answer

    def code_of(self, settings, gtin):
        codes = settings.get("codes", {})
        return codes.get(gtin, codes.get("*", "00000"))

    # --- the checks -----------------------------------------------------------------------------

    def login_of(self, settings, headers):
        """(user, password, authorized, gln)."""
        user = password = None
        auth = headers.get("Authorization") or ""
        if auth.startswith("Basic "):
            try:
                user, _, password = base64.b64decode(auth[6:], validate=True).decode("utf-8").partition(":")
            except (ValueError, UnicodeDecodeError):
                user = password = None
        logins = settings.get("logins") or []
        if not logins:
            return user, password, True, ""
        for login in logins:
            if login.get("user") == user and login.get("pass") == password:
                return user, password, True, login.get("gln", "")
        return user, password, False, ""

    def schema_file(self, service, namespace):
        key = (service, namespace)
        if key not in self.schemas:
            handle, name = tempfile.mkstemp(prefix=service + "-", suffix=".xsd", dir=self.folder)
            with os.fdopen(handle, "w", encoding="utf-8") as schema:
                schema.write(schema_text(service, namespace))
            self.schemas[key] = name
        return self.schemas[key]

    def check(self, settings, service, method, headers, body):
        """The request element and the reasons it fails, if any."""
        errors = []
        if method != "POST":
            errors.append("method %s" % method)
        content = (headers.get("Content-Type") or "").replace(" ", "").lower()
        if not content.startswith("text/xml") or "charset=utf-8" not in content:
            errors.append("Content-Type %r" % headers.get("Content-Type"))
        if headers.get("SOAPAction") not in ('""', ""):
            errors.append("SOAPAction %r" % headers.get("SOAPAction"))
        try:
            root = ET.fromstring(body)
        except ET.ParseError as error:
            return None, errors + ["not XML: %s" % error]
        if root.tag != "{%s}Envelope" % SOAP_NS:
            return None, errors + ["no SOAP 1.1 envelope: %s" % root.tag]
        parts = list(root)
        if [local(p.tag) for p in parts] != ["Body"] or parts[0].tag != "{%s}Body" % SOAP_NS:
            errors.append("the envelope holds %s, not one Body" % [p.tag for p in parts])
            return None, errors
        elements = list(parts[0])
        if len(elements) != 1:
            return None, errors + ["the body holds %d elements" % len(elements)]
        element = elements[0]
        namespace = "http://%s/%sService" % (settings.get("namespaceHost", "tt.example.test"), service)
        if element.tag != "{%s}%sServiceRequest" % (namespace, service):
            errors.append("the body holds %s, not {%s}%sServiceRequest" % (element.tag, namespace, service))
            return element, errors
        handle, name = tempfile.mkstemp(prefix="request-", suffix=".xml", dir=self.folder)
        with os.fdopen(handle, "wb") as request:
            request.write(ET.tostring(element, encoding="utf-8"))
        try:
            verdict = subprocess.run(["xmllint", "--noout", "--schema", self.schema_file(service, namespace), name],
                                     capture_output=True, text=True)
        finally:
            os.unlink(name)
        if verdict.returncode != 0:
            errors.append(verdict.stderr.replace(name, "request").strip())
        return element, errors

    # --- the answers ------------------------------------------------------------------------------

    def envelope(self, inner):
        return ('<?xml version="1.0" encoding="UTF-8"?>'
                '<S:Envelope xmlns:S="%s"><S:Body>%s</S:Body></S:Envelope>' % (SOAP_NS, inner)).encode("utf-8")

    def response(self, settings, service, fields):
        element = "AcceptDispatchNotificationServiceResponse" if service == "DispatchDetail" else \
            service + "ServiceResponse"
        namespace = "http://%s/%sService" % (settings.get("namespaceHost", "tt.example.test"), service)
        return self.envelope('<ns2:%s xmlns:ns2="%s">%s</ns2:%s>' % (element, namespace, fields, element))

    def fault(self, settings, service, code, message=None):
        """A fault of the service: its string the code (or the message), ServiceError/FC the code."""
        namespace = "http://%s/%sService" % (settings.get("namespaceHost", "tt.example.test"), service)
        return self.envelope('<S:Fault><faultcode>S:Server</faultcode><faultstring>%s</faultstring><detail>'
                             '<ns2:ServiceError xmlns:ns2="%s"><FC>%s</FC></ns2:ServiceError></detail></S:Fault>'
                             % (escape(code if message is None else message), namespace, escape(code)))

    def product_results(self, settings, products):
        out = ""
        for product in products:
            gtin = product.get("GTIN", "")
            out += "<PRODUCT>%s%s%s%s%s</PRODUCT>" % (
                text("GTIN", gtin), text("SN", product.get("SN")), text("BN", product.get("BN")),
                text("XD", product.get("XD") or None), text("RC", self.code_of(settings, gtin)))
        return out

    def next_notification(self, answer):
        if "notificationId" in answer:
            return str(answer["notificationId"])
        self.notification += 1
        return str(self.notification)

    def find_dispatch(self, settings, ident):
        dispatch = settings.get("dispatches", {}).get(ident) or self.dispatches.get(ident)
        if dispatch is None:
            raise Refused("11819")
        return dispatch

    def all_packages(self, settings):
        packages = dict(self.packages)
        for package in settings.get("packages", []):
            data = base64.b64decode(package.get("file", ""))
            packages[int(package["transferId"])] = {
                "fromGLN": package.get("fromGLN", ""), "toGLN": package.get("toGLN", ""),
                "sendDate": package.get("sendDate", datetime.date.today().isoformat()),
                "md5": package.get("md5", hashlib.md5(data).hexdigest()), "file": data}
        return packages

    def answer_fields(self, settings, service, request, answer, gln):
        """The fields of the response element of a normal answer."""
        if service in MOVEMENTS:
            if service == "AcceptDispatch":
                products = self.find_dispatch(settings, request.get("DISPATCHNOTIFICATIONID", ""))["products"]
            else:
                products = request.get("PRODUCTLIST") or []
            fields = ""
            if answer.get("answer") != "noNotificationId":
                ident = self.next_notification(answer)
                fields += text("NOTIFICATIONID", ident)
                if service == "Dispatch":
                    self.dispatches[ident] = {"fromGLN": gln, "toGLN": request.get("TOGLN", ""),
                                              "date": datetime.date.today().isoformat(), "products": products}
            if products or service == "ConsumeCancel":
                fields += "<PRODUCTLIST>%s</PRODUCTLIST>" % self.product_results(settings, products)
            return fields
        if service in ("Import", "Supply"):
            serials = request.get("SNREQUESTLIST") or []
            code = self.code_of(settings, request.get("GTIN", ""))
            self.notification += 1
            return "%s%s%s%s%s<SNRESPONSELIST>%s</SNRESPONSELIST>" % (
                text("GTIN", request.get("GTIN")), text("BN", request.get("BN")), text("MD", request.get("MD")),
                text("XD", request.get("XD")), text("NOTIFICATIONID", answer.get("notificationId", self.notification)),
                "".join("<SNRESPONSE>%s%s</SNRESPONSE>" % (text("SN", sn), text("RC", code)) for sn in serials))
        if service == "DispatchDetail":
            ident = request.get("DISPATCHNOTIFICATIONID", "")
            dispatch = self.find_dispatch(settings, ident)
            return "%s%s%s%s<PRODUCTLIST>%s</PRODUCTLIST>" % (
                text("DISPATCHNOTIFICATIONID", ident), text("NOTIFICATIONDATE", dispatch.get("date")),
                text("FROMGLN", dispatch.get("fromGLN")), text("TOGLN", dispatch.get("toGLN")),
                self.product_results(settings, dispatch.get("products", [])))
        if service == "CountryList":
            return "<COUNTRYLIST>%s</COUNTRYLIST>" % "".join(
                "<COUNTRY>%s%s</COUNTRY>" % (text("COUNTRYCODE", c), text("COUNTRYNAME", n))
                for c, n in self.data(settings, "countries"))
        if service == "CityList":
            return "<REGIONLIST>%s</REGIONLIST>" % "".join(
                "<REGION>%s%s<CITYLIST>%s</CITYLIST></REGION>" % (
                    text("REGIONID", r["id"]), text("REGIONNAME", r.get("name")),
                    "".join("<CITY>%s%s</CITY>" % (text("CITYID", i), text("CITYNAME", n))
                            for i, n in r.get("cities", [])))
                for r in self.data(settings, "regions"))
        if service == "ErrorCodeList":
            return "<ERRORCODELIST>%s</ERRORCODELIST>" % "".join(
                "<ERRORCODE>%s%s</ERRORCODE>" % (text("CODE", e["code"]), "".join(
                    "<ERRORCODEDESC>%s%s</ERRORCODEDESC>" % (text("LANGUAGE", l), text("DESCRIPTION", d))
                    for l, d in e.get("descriptions", [])))
                for e in self.data(settings, "errorCodes"))
        if service == "DrugList":
            drugs = ""
            for drug in self.data(settings, "drugs"):
                fields = ""
                for name in DRUG_FIELDS:
                    if name == "SUPPLIERLIST":
                        if "suppliers" in drug:
                            fields += "<SUPPLIERLIST>%s</SUPPLIERLIST>" % "".join(
                                "<SUPPLIER>%s%s</SUPPLIER>" % (text("GLN", g), text("SUPPLIERNAME", n))
                                for g, n in drug["suppliers"])
                    else:
                        fields += text(name, drug.get(name))
                drugs += "<DRUG>%s</DRUG>" % fields
            return "<DRUGLIST>%s</DRUGLIST>" % drugs
        if service == "StakeholderList":
            return "<STAKEHOLDERLIST>%s</STAKEHOLDERLIST>" % "".join(
                "<STAKEHOLDER>%s%s%s%s%s</STAKEHOLDER>" % (
                    text("GLN", s.get("GLN")), text("STAKEHOLDERNAME", s.get("STAKEHOLDERNAME")),
                    text("CITYNAME", s.get("CITYNAME")), text("ADDRESS", s.get("ADDRESS")),
                    text("ISACTIVE", json_bool(s.get("ISACTIVE", True))))
                for s in self.data(settings, "stakeholders"))
        if service == "PackageUpload":
            togln = request.get("TOGLN", "")
            if not re.fullmatch(r"\d{13}", togln):
                raise Refused("21002")
            data = base64.b64decode(request.get("FILE", ""))
            if len(data) > 10 * 1024 * 1024:
                raise Refused("20009")
            if not data.startswith(b"PK\x03\x04"):
                raise Refused("21003")
            self.transfer += 1
            md5 = hashlib.md5(data).hexdigest()
            self.packages[self.transfer] = {"fromGLN": gln, "toGLN": togln, "md5": md5, "file": data,
                                            "sendDate": datetime.date.today().isoformat()}
            return text("TRANSFERID", self.transfer) + text("MD5CHECKSUM", md5)
        if service == "PackageDownload":
            package = self.all_packages(settings).get(int(request.get("TRANSFERID", "0")))
            if package is None:
                raise Refused("20008")
            return text("MD5CHECKSUM", package["md5"]) + text("FILE", base64.b64encode(package["file"]).decode())
        if service == "PackageQuery":
            start = datetime.date.fromisoformat(request["STARTDATE"][:10])
            end = datetime.date.fromisoformat(request["ENDDATE"][:10])
            fromgln, togln = request.get("FROMGLN", ""), request.get("TOGLN", "")
            if start > end:
                raise Refused("21015")
            if (end - start).days > 31:
                raise Refused("21016")
            if not fromgln and not togln:
                raise Refused("21027")
            details = ""
            for ident, package in sorted(self.all_packages(settings).items()):
                sent = package.get("sendDate")
                if fromgln and package["fromGLN"] != fromgln or togln and package["toGLN"] != togln:
                    continue
                if sent and not start <= datetime.date.fromisoformat(sent) <= end:
                    continue
                details += "<TRANSFERDETAIL>%s%s%s%s%s</TRANSFERDETAIL>" % (
                    text("FROMGLN", package["fromGLN"]), text("TOGLN", package["toGLN"]), text("TRANSFERID", ident),
                    text("SENDDATE", sent), text("MD5CHECKSUM", package["md5"]))
            return "<TRANSFERDETAILLIST>%s</TRANSFERDETAILLIST>" % details
        return ""

    def handle(self, method, path, headers, body):
        """(status, answer bytes or None to drop the connection, extra headers)."""
        settings = self.settings()
        with self.lock:
            self.seq += 1
            record = {"seq": self.seq, "method": method, "path": path, "headers": list(headers.items()),
                      "body": body.decode("utf-8", "replace"), "service": "", "request": {}, "valid": False,
                      "errors": ""}
            user, password, authorized, gln = self.login_of(settings, headers)
            record.update({"user": user, "password": password, "authorized": authorized})
            match = re.fullmatch(r"/ws/(\w+)Service/(\w+)Service", path)
            service = match.group(1) if match and match.group(1) == match.group(2) else ""
            status, reply, extra = 200, None, []
            if service not in REQUESTS:
                record["answer"] = "unknown"
                status, reply = 404, b""
            elif not authorized:
                record["service"] = service + "Service"
                record["answer"] = "refused"
                status, reply, extra = 401, b"", [("WWW-Authenticate", 'Basic realm="track-and-trace"')]
            else:
                record["service"] = service + "Service"
                element, errors = self.check(settings, service, method, headers, body)
                if element is not None:
                    record["request"] = element_json(element)
                record["valid"] = not errors
                record["errors"] = "\n".join(errors)
                answer = self.answer_of(settings, service)
                mode = answer.get("answer", "normal")
                time.sleep(float(answer.get("delay", 0)))
                if errors:
                    record["answer"] = "invalid"
                    status, reply = 500, self.fault(settings, service, "", "the request is not valid: " + errors[0])
                elif mode == "drop":
                    record["answer"] = "drop"
                elif mode == "status":
                    record["answer"] = "status"
                    status, reply = int(answer.get("status", 500)), b""
                elif mode == "fault":
                    record["answer"] = "fault"
                    status, reply = 500, self.fault(settings, service, str(answer.get("fault", "10204")))
                elif mode == "raw":
                    record["answer"] = "raw"
                    reply = self.envelope(answer.get("body", ""))
                else:
                    record["answer"] = "normal"
                    try:
                        reply = self.response(settings, service,
                                              self.answer_fields(settings, service, record["request"], answer, gln))
                    except Refused as refused:
                        record["answer"] = "fault"
                        status, reply = 500, self.fault(settings, service, refused.code)
            with open(os.path.join(self.folder, "requests.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps(record, ensure_ascii=False) + "\n")
            return status, reply, extra

    # --- serving ----------------------------------------------------------------------------------

    def make_server(self):
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length)
                status, reply, extra = stand_in.handle(self.command, self.path, self.headers, body)
                if reply is None:
                    # A dropped connection: no status line at all.
                    self.close_connection = True
                    return
                self.send_response(status)
                for name, value in extra:
                    self.send_header(name, value)
                self.send_header("Content-Type", "text/xml; charset=utf-8")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            do_GET = do_POST = do_PUT = handle_any

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def handle_error(self, request, client_address):
                # A client that refuses the certificate, or leaves early.
                pass

        server = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        self.server = server
        self.port = server.server_address[1]
        return server

    def start(self):
        threading.Thread(target=self.make_server().serve_forever, daemon=True).start()
        return self

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()


# --- the recording peer ---------------------------------------------------------------------------

def recording_peer(cert, key, folder):
    def read(name, default):
        try:
            with open(os.path.join(folder, name), "rb") as answer:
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
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def leave_with_the_test(parent):
    # A test that dies never stops the peer; the peer stops with it.
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


def main(argv):
    if argv[:1] == ["--stand-in"]:
        cert, key, folder = argv[1:4]
        server = StandIn(cert, key, folder).make_server()
    else:
        cert, key, folder = argv[0:3]
        server = recording_peer(cert, key, folder)
    threading.Thread(target=leave_with_the_test, args=(os.getppid(),), daemon=True).start()
    print(server.server_address[1], os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main(sys.argv[1:])
