#!/usr/bin/env python3
"""Writes the track-and-trace record classes and service proxies.

    sfdaSOAPGen.py services TABLE OUT_DIR
        reads the service table (sfdaSOAPTable.txt) and writes
        OUT_DIR/sfdaSOAPServices.h and OUT_DIR/sfdaSOAPServices.cpp
    sfdaSOAPGen.py embed JSON OUT_CPP
        writes the error-code table as a C++ string (sfdaErrorDataText.cpp)

Run by CMake at build time; a table error stops the build with the line.
"""

import json
import os
import sys

KINDS = {
    "text": "skText",
    "date": "skDate",
    "long": "skLong",
    "short": "skShort",
    "boolean": "skBoolean",
    "decimal": "skDecimal",
    "bytes": "skBytes",
}


class TableError(Exception):
    pass


class Field:
    def __init__(self, name, kind, item_record, optional, item, element, unbounded):
        self.name = name
        self.kind = kind  # a KINDS key, "textlist" or "recordlist"
        self.item_record = item_record
        self.optional = optional
        self.item = item
        self.element = element or name
        self.unbounded = unbounded


class Record:
    def __init__(self, cls, xml, base):
        self.cls = cls
        self.xml = xml or cls
        self.base = base
        self.fields = []

    def all_fields(self, records):
        inherited = records[self.base].all_fields(records) if self.base else []
        return inherited + self.fields


class Service:
    def __init__(self, stem, operation, options):
        self.stem = stem
        self.operation = operation
        self.name = stem + "Service"
        lower = stem[0].lower() + stem[1:]
        types = options.get("types", self.name)
        self.request_element = self.name + "Request"
        self.response_element = options.get("response", self.name + "Response")
        self.request_wrapper = lower + "ServiceRequest2"
        self.response_wrapper = options.get("response-wrapper", lower + "ServiceResponse2")
        self.request_type = types + "RequestType"
        self.response_type = types + "ResponseType"
        self.request = []
        self.response = []


def parse_field(words, where):
    if len(words) < 2:
        raise TableError(f"{where}: a field needs a name and a type")
    name, type_word = words[0], words[1]
    optional = unbounded = False
    item = element = ""
    for word in words[2:]:
        if word == "optional":
            optional = True
        elif word == "unbounded":
            unbounded = True
        elif word.startswith("item="):
            item = word[5:]
        elif word.startswith("element="):
            element = word[8:]
        else:
            raise TableError(f"{where}: unknown word {word!r}")
    item_record = ""
    if type_word in KINDS:
        kind = type_word
    elif type_word == "list:text":
        kind = "textlist"
    elif type_word.startswith("list:"):
        kind = "recordlist"
        item_record = type_word[5:]
    else:
        raise TableError(f"{where}: unknown type {type_word!r}")
    if kind in ("textlist", "recordlist") and not item and not unbounded:
        raise TableError(f"{where}: a list needs item=")
    return Field(name, kind, item_record, optional, item, element, unbounded)


def parse_table(path):
    records, order, groups, services = {}, [], {}, []
    target = None  # the list fields are added to
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            where = f"{path}:{number}"
            text = line.split("#", 1)[0].rstrip()
            if not text.strip():
                continue
            words = text.split()
            head = words[0]
            indented = text[0].isspace()
            if not indented and head == "record":
                options = dict(w.split("=", 1) for w in words[2:])
                record = Record(words[1], options.get("xml"), options.get("base"))
                if record.cls in records:
                    raise TableError(f"{where}: record {record.cls} twice")
                if record.base and record.base not in records:
                    raise TableError(f"{where}: unknown base {record.base}")
                records[record.cls] = record
                order.append(record)
                target = record.fields
            elif not indented and head == "group":
                groups[words[1]] = target = []
            elif not indented and head == "service":
                options = dict(w.split("=", 1) for w in words[3:])
                service = Service(words[1], words[2], options)
                services.append(service)
                target = None
            elif indented and head in ("request", "response") and services and len(words) == 1:
                target = services[-1].request if head == "request" else services[-1].response
            elif indented and head == "use":
                if words[1] not in groups or target is None:
                    raise TableError(f"{where}: unknown group {words[1]}")
                target.extend(groups[words[1]])
            elif indented and target is not None:
                target.append(parse_field(words, where))
            else:
                raise TableError(f"{where}: cannot read {text.strip()!r}")
    for record in order:
        for field in record.fields:
            if field.kind == "recordlist" and field.item_record not in records:
                raise TableError(f"record {record.cls}: unknown item record {field.item_record}")
    # The wrappers and the element types of every service.
    for service in services:
        for wrapper, element, extra, fields in (
            (service.request_wrapper, service.request_element, service.request_type, service.request),
            (service.response_wrapper, service.response_element, service.response_type, service.response),
        ):
            xml = wrapper[:-1] if wrapper.endswith("2") else wrapper
            record = Record(wrapper, xml, None)
            record.fields = fields
            for cls in (wrapper, element, extra):
                if cls in records:
                    raise TableError(f"service {service.name}: class {cls} twice")
            records[wrapper] = record
            order.append(record)
            for cls in (element, extra):
                derived = Record(cls, cls, wrapper)
                records[cls] = derived
                order.append(derived)
            for field in fields:
                if field.kind == "recordlist" and field.item_record not in records:
                    raise TableError(f"service {service.name}: unknown item record {field.item_record}")
    return records, order, services


def storage(field):
    if field.kind == "text":
        return "std::string"
    if field.kind == "date":
        return "std::unique_ptr<TXSDate>"
    if field.kind == "decimal":
        return "std::unique_ptr<TXSDecimal>"
    if field.kind == "long":
        return "Int64"
    if field.kind == "short":
        return "int16_t"
    if field.kind == "boolean":
        return "bool"
    if field.kind == "bytes":
        return "TByteSOAPArray"
    if field.kind == "textlist":
        return "std::vector<std::string>"
    return f"TSoapArray<{field.item_record}>"


def accessors(field):
    n, t = field.name, storage(field)
    flag = f" F{n}_Specified = true;" if field.optional else ""
    lines = []
    if field.kind in ("date", "decimal"):
        value = t.split("<", 1)[1][:-1]
        lines.append(f"    {value}* {n}() const {{ return F{n}.get(); }}")
        lines.append(f"    void Set{n}({t} Value) {{ F{n} = std::move(Value);{flag} }}")
    elif field.kind in ("long", "short", "boolean"):
        lines.append(f"    {t} {n}() const {{ return F{n}; }}")
        lines.append(f"    void Set{n}({t} Value) {{ F{n} = Value;{flag} }}")
    else:
        lines.append(f"    const {t}& {n}() const {{ return F{n}; }}")
        if field.kind in ("textlist", "recordlist"):
            lines.append(f"    {t}& {n}() {{ return F{n}; }}")
        lines.append(f"    void Set{n}({t} Value) {{ F{n} = std::move(Value);{flag} }}")
    if field.optional:
        lines.append(f"    bool {n}_Specified() const {{ return F{n}_Specified; }}")
    return lines


def members(field):
    init = {"long": " = 0", "short": " = 0", "boolean": " = false"}.get(field.kind, "")
    lines = [f"    {storage(field)} F{field.name}{init};"]
    if field.optional:
        lines.append(f"    bool F{field.name}_Specified = false;")
    return lines


def header(records, order, services):
    out = [
        "#pragma once",
        "",
        "// Written by modules/stock/sfda/sfdaSOAPGen.py from sfdaSOAPTable.txt; do not edit.",
        "// The records, service interfaces and factories of the track-and-trace",
        "// services; the rules they follow are in sfdaSOAP.h.",
        "",
        '#include "modules/stock/sfda/sfdaSOAP.h"',
        "",
        "#include <cstdint>",
        "#include <memory>",
        "#include <string>",
        "#include <vector>",
        "",
    ]
    for record in order:
        base = record.base or "TRemotable"
        out.append(f"class {record.cls} : public {base} {{")
        out.append("public:")
        out.append(f'    std::string ClassName() const override {{ return "{record.cls}"; }}')
        out.append("    const TSoapRecordInfo& SoapInfo() const override { return StaticSoapInfo(); }")
        out.append("    static const TSoapRecordInfo& StaticSoapInfo();")
        for field in record.fields:
            out.extend(accessors(field))
        out.append("")
        out.append("protected:")
        out.append("    static void* SoapValue(TRemotable& Record, int Index);")
        out.append("    static bool* SoapFlag(TRemotable& Record, int Index);")
        for field in record.fields:
            out.extend(members(field))
        out.append("};")
        out.append("")
    out.append("// The list types of the products.")
    out.append("using PRODUCTLIST = TSoapArray<product>;")
    out.append("using PRODUCTLIST2 = TSoapArray<productResponse>;")
    out.append("")
    for service in services:
        out.append(f"class {service.name} : public IInvokable {{")
        out.append("public:")
        out.append(
            f"    virtual std::unique_ptr<{service.response_element}> {service.operation}("
            f"const {service.request_element}& Request) = 0;"
        )
        out.append("};")
        out.append("")
        out.append(f"namespace {service.stem}SOAP {{")
        out.append("const TSoapServiceInfo& ServiceInfo();")
        out.append(
            f"std::shared_ptr<{service.name}> Get{service.name}(bool UseWSDL = false, "
            "const std::string& Addr = std::string(), std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);"
        )
        out.append(f"}} // namespace {service.stem}SOAP")
        out.append("")
    out.append("namespace sfdaSOAP {")
    out.append("// Registers every service and record type, once per process.")
    out.append("void RegisterServices();")
    out.append("} // namespace sfdaSOAP")
    return "\n".join(out) + "\n"


def source(records, order, services):
    out = [
        "// Written by modules/stock/sfda/sfdaSOAPGen.py from sfdaSOAPTable.txt; do not edit.",
        "",
        '#include "modules/stock/sfda/sfdaSOAPServices.h"',
        "",
        "#include <mutex>",
        "",
    ]
    for record in order:
        fields = record.all_fields(records)
        c = record.cls
        out.append(f"const TSoapRecordInfo& {c}::StaticSoapInfo() {{")
        if fields:
            out.append("    static const TSoapFieldInfo fields[] = {")
            for field in fields:
                kind = KINDS.get(field.kind, "skTextList" if field.kind == "textlist" else "skRecordList")
                item_info = f"&{field.item_record}::StaticSoapInfo" if field.kind == "recordlist" else "nullptr"
                out.append(
                    f'        {{"{field.name}", "{field.element}", {kind}, {str(field.optional).lower()}, '
                    f'{str(field.unbounded).lower()}, "{field.item}", {item_info}}},'
                )
            out.append("    };")
            span = "fields"
        else:
            span = "std::span<const TSoapFieldInfo>()"
        out.append(
            f'    static const TSoapRecordInfo info{{"{c}", "{record.xml}", {span}, '
            f"[]() -> std::unique_ptr<TRemotable> {{ return std::make_unique<{c}>(); }}, &SoapValue, &SoapFlag}};"
        )
        out.append("    return info;")
        out.append("}")
        out.append("")
        if fields:
            out.append(f"void* {c}::SoapValue(TRemotable& Record, int Index) {{")
            out.append(f"    auto& self = static_cast<{c}&>(Record);")
            out.append("    switch (Index) {")
            for index, field in enumerate(fields):
                out.append(f"    case {index}: return &self.F{field.name};")
            out.append("    default: return nullptr;")
            out.append("    }")
            out.append("}")
        else:
            out.append(f"void* {c}::SoapValue(TRemotable& /*Record*/, int /*Index*/) {{ return nullptr; }}")
        out.append("")
        flagged = [(i, f) for i, f in enumerate(fields) if f.optional]
        if flagged:
            out.append(f"bool* {c}::SoapFlag(TRemotable& Record, int Index) {{")
            out.append(f"    auto& self = static_cast<{c}&>(Record);")
            out.append("    switch (Index) {")
            for index, field in flagged:
                out.append(f"    case {index}: return &self.F{field.name}_Specified;")
            out.append("    default: return nullptr;")
            out.append("    }")
            out.append("}")
        else:
            out.append(f"bool* {c}::SoapFlag(TRemotable& /*Record*/, int /*Index*/) {{ return nullptr; }}")
        out.append("")
    out.append("namespace {")
    out.append("")
    for service in services:
        proxy = service.name + "Proxy"
        out.append(f"class {proxy} final : public {service.name} {{")
        out.append("public:")
        out.append(f"    explicit {proxy}(std::shared_ptr<THTTPRIO> RIO) : FRIO(std::move(RIO)) {{}}")
        out.append(
            f"    std::unique_ptr<{service.response_element}> {service.operation}("
            f"const {service.request_element}& Request) override {{"
        )
        out.append(f"        auto response = std::make_unique<{service.response_element}>();")
        out.append(f"        FRIO->Invoke({service.stem}SOAP::ServiceInfo(), Request, *response);")
        out.append("        return response;")
        out.append("    }")
        out.append("")
        out.append("private:")
        out.append("    std::shared_ptr<THTTPRIO> FRIO;")
        out.append("};")
        out.append("")
    out.append("} // namespace")
    out.append("")
    for service in services:
        s = service
        out.append(f"const TSoapServiceInfo& {s.stem}SOAP::ServiceInfo() {{")
        out.append(
            f'    static const TSoapServiceInfo info{{"{s.name}", "{s.operation}", "{s.request_element}", '
            f'"{s.response_element}", &{s.request_element}::StaticSoapInfo, &{s.response_element}::StaticSoapInfo}};'
        )
        out.append("    return info;")
        out.append("}")
        out.append("")
        out.append(
            f"std::shared_ptr<{s.name}> {s.stem}SOAP::Get{s.name}(bool UseWSDL, const std::string& Addr, "
            "std::shared_ptr<THTTPRIO> HTTPRIO) {"
        )
        out.append("    sfdaSOAP::RegisterServices();")
        out.append("    auto rio = sfdaSOAP::BindTransport(ServiceInfo(), UseWSDL, Addr, std::move(HTTPRIO));")
        out.append(f"    return std::make_shared<{s.name}Proxy>(std::move(rio));")
        out.append("}")
        out.append("")
    out.append("void sfdaSOAP::RegisterServices() {")
    out.append("    static std::once_flag once;")
    out.append("    std::call_once(once, [] {")
    for service in services:
        out.append(f"        RegisterInterface({service.stem}SOAP::ServiceInfo());")
    for record in order:
        out.append(f"        RegisterXSClass({record.cls}::StaticSoapInfo());")
    out.append("    });")
    out.append("}")
    out.append("")
    out.append("namespace {")
    out.append("// The registrations run when the library is loaded.")
    out.append("const struct TsfdaSOAPRegistrar {")
    out.append("    TsfdaSOAPRegistrar() { sfdaSOAP::RegisterServices(); }")
    out.append("} SOAPRegistrar;")
    out.append("} // namespace")
    return "\n".join(out) + "\n"


def write_file(path, text):
    # Written every time the build runs the script (its inputs changed), so
    # that the outputs are newer than the inputs.
    with open(path, "w", encoding="utf-8") as new:
        new.write(text)


def embed(json_path, out_path):
    with open(json_path, encoding="utf-8") as source_file:
        text = source_file.read()
    json.loads(text)  # a table that is no JSON stops the build
    data = text.encode("utf-8")
    lines = [
        "// Written by modules/stock/sfda/sfdaSOAPGen.py from sfdaErrorData.json; do not edit.",
        "",
        "#include <string_view>",
        "",
        "namespace sfdaErrorData {",
        "extern const std::string_view ErrorDataJson;",
        "namespace {",
        "const char ErrorDataBytes[] = {",
    ]
    for start in range(0, len(data), 24):
        lines.append("    " + " ".join(f"'\\x{b:02x}'," for b in data[start : start + 24]))
    lines += [
        "};",
        "} // namespace",
        f"const std::string_view ErrorDataJson(ErrorDataBytes, {len(data)});",
        "} // namespace sfdaErrorData",
    ]
    write_file(out_path, "\n".join(lines) + "\n")


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "services":
            records, order, services = parse_table(argv[2])
            os.makedirs(argv[3], exist_ok=True)
            write_file(os.path.join(argv[3], "sfdaSOAPServices.h"), header(records, order, services))
            write_file(os.path.join(argv[3], "sfdaSOAPServices.cpp"), source(records, order, services))
            return 0
        if len(argv) == 4 and argv[1] == "embed":
            embed(argv[2], argv[3])
            return 0
    except (TableError, ValueError, OSError) as error:
        print(f"sfdaSOAPGen.py: {error}", file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
