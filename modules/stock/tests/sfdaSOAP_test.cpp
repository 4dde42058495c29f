// The track-and-trace SOAP binding: requests checked by xmllint against a
// schema written from the services' message tables, recorded answers read
// back (lists, inline fields, 64-bit ids, decimals, faults), the factories'
// addresses, and calls over HTTPS to a recording peer.

#include "modules/stock/sfda/sfdaSOAPServices.h"

#include "base/commons/kvDON.h"
#include "base/net/kvOpenSSL.h"
#include "base/net/tests/kvTlsTesting.h"
#include "framework/protocols/kvXMLNodes.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Differs from the service hosts used in these tests, so a namespace built from the service host
// by mistake would not match.
const char* const kSfdaNsHost = "tt.example.test";

// The hosts of the tests, restored afterwards.
class SfdaHostsGuard {
public:
    // The old hosts are saved in the initializer list, which runs before the body replaces them;
    // the other order would save the test's own values.
    SfdaHostsGuard(const std::string& vService, const std::string& vNamespace)
        : FService(sfdaSOAP::ServiceHost()), FNamespace(sfdaSOAP::NamespaceHost()) {
        sfdaSOAP::SetServiceHost(vService);
        sfdaSOAP::SetNamespaceHost(vNamespace);
    }
    // Runs also when a failed ASSERT returns from the test early, so the next test does not
    // inherit these hosts.
    ~SfdaHostsGuard() {
        sfdaSOAP::SetServiceHost(FService);
        sfdaSOAP::SetNamespaceHost(FNamespace);
    }

private:
    std::string FService, FNamespace;
};

std::string SfdaNs(const std::string& vService) {
    return std::string("http://") + kSfdaNsHost + "/" + vService;
}

// The request element of an envelope, with its namespace declaration.
std::string SfdaBodyElement(const std::string& vEnvelope) {
    // The prefix is part of the search, so this works on written requests only; the recorded
    // answers use S: and would give an empty text.
    const std::string open = "<SOAP-ENV:Body>", close = "</SOAP-ENV:Body>";
    const size_t from = vEnvelope.find(open);
    const size_t to = vEnvelope.rfind(close);
    // An envelope without a body yields "", and the file made from it then holds nothing but the
    // XML declaration, which xmllint rejects. The missing body therefore shows up as a schema
    // error.
    if (from == std::string::npos || to == std::string::npos) return {};
    return vEnvelope.substr(from + open.size(), to - from - open.size());
}

// A schema of one service's request element, from the message tables.
std::string SfdaSchema(const std::string& vService, const std::string& vSequence) {
    // The same namespace serves as tns and as the target, so type="tns:product" finds the types
    // declared here. With unqualified local elements only the request element carries the
    // namespace; its children must be written without a prefix. An xs:sequence also fixes the
    // order, so a field sent out of place fails even when its value is right.
    const std::string ns = SfdaNs(vService);
    return "<?xml version=\"1.0\"?>\n"
           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"" +
           ns + "\" targetNamespace=\"" + ns +
           "\" elementFormDefault=\"unqualified\">\n"
           " <xs:complexType name=\"product\"><xs:sequence>\n"
           "  <xs:element name=\"GTIN\" type=\"xs:string\"/><xs:element name=\"SN\" type=\"xs:string\"/>\n"
           "  <xs:element name=\"BN\" type=\"xs:string\" minOccurs=\"0\"/>\n"
           "  <xs:element name=\"XD\" type=\"xs:date\" minOccurs=\"0\"/>\n"
           " </xs:sequence></xs:complexType>\n"
           " <xs:complexType name=\"PRODUCTLIST\"><xs:sequence>\n"
           "  <xs:element name=\"PRODUCT\" type=\"tns:product\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>\n"
           " </xs:sequence></xs:complexType>\n"
           " <xs:element name=\"" +
           vService + "Request\"><xs:complexType><xs:sequence>" + vSequence +
           "</xs:sequence></xs:complexType></xs:element>\n"
           "</xs:schema>\n";
}

// xmllint's verdict on the request element: "" when it is valid.
std::string SfdaSchemaErrors(const kvtest::TempDir& vDir, const std::string& vService, const std::string& vSequence,
                             const std::string& vEnvelope) {
    // The files are named after the service, so one folder can serve a whole table of cases
    // without one case overwriting another.
    const std::string schema = vDir.File(vService + ".xsd");
    const std::string element = vDir.File(vService + ".xml");
    kvtest::WriteFile(schema, SfdaSchema(vService, vSequence));
    // The request element declares its own namespace prefix, which is what lets it stand alone as
    // a document once it is cut out of the envelope.
    kvtest::WriteFile(element, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + SfdaBodyElement(vEnvelope));
    int status = 0;
    const std::string output = kvtest::RunTool({"xmllint", "--noout", "--schema", schema, element}, status);
    // The exit status decides, not the output, because xmllint also prints a line when the
    // document is valid. On failure the text names the file and carries the messages, so the
    // failed comparison with "" explains itself.
    return status == 0 ? std::string() : "xmllint failed (" + std::to_string(status) + ") on " + element + output;
}

// A null vBN and a vXD of 0 mean "do not call the setter". That differs from setting an empty
// value: calling a setter marks the field as specified, and an optional field is sent when it is
// marked.
std::unique_ptr<product> SfdaProduct(const std::string& vGTIN, const std::string& vSN, const char* vBN, TDateTime vXD) {
    auto item = std::make_unique<product>();
    item->SetGTIN(vGTIN);
    item->SetSN(vSN);
    if (vBN != nullptr) item->SetBN(vBN);
    // The record takes over the date object, so each product needs one of its own.
    if (vXD != 0) item->SetXD(std::make_unique<TXSDate>(vXD));
    return item;
}

// The first product has both optional fields and the second has neither, so one list covers both
// forms. The list is built anew on each call because it owns its products and the request takes it
// over.
TSoapArray<product> SfdaTwoProducts() {
    TSoapArray<product> list;
    list.Add(SfdaProduct("06281100000010", "9X", "B7", rtl::EncodeDate(2026, 1, 31)));
    list.Add(SfdaProduct("06281100000027", "SERIAL-0000000000000000002", nullptr, 0));
    return list;
}

// The products part shared by the sequences below. It makes the list element itself required,
// while the list type allows it to hold no product.
const char* const kSfdaProducts = "<xs:element name=\"PRODUCTLIST\" type=\"tns:PRODUCTLIST\"/>";

// The parsed request element of an envelope (namespaces split off).
std::unique_ptr<TkvXMLNodes> SfdaParsed(const std::string& vEnvelope) {
    // Splitting turns "ns1:AcceptServiceRequest" into the name AcceptServiceRequest and the prefix
    // ns1. The tests compare the name alone and use the prefix to look up its xmlns attribute.
    auto nodes = std::make_unique<TkvXMLNodes>();
    nodes->SetOptions(TkvXMLNodeOptions{xnoNameSpace});
    nodes->LoadFromString(vEnvelope);
    return nodes;
}

// The node returned belongs to vNodes, so the caller must keep the parsed nodes alive while using
// it. No root, no Body and an empty Body each give null.
const TkvXMLNode* SfdaRequestNode(const TkvXMLNodes& vNodes) {
    const TkvXMLNode* body = vNodes.Root() ? vNodes.Root()->Items().Find("Body") : nullptr;
    return body && body->Count() > 0 ? body->Item(0) : nullptr;
}

// Keeps document order, so comparing the result checks the sequence as well as the presence of the
// fields. A null node gives an empty list.
std::vector<std::string> SfdaChildNames(const TkvXMLNode* vNode) {
    std::vector<std::string> names;
    for (Integer i = 0; vNode != nullptr && i < vNode->Count(); ++i)
        names.push_back(vNode->Item(i)->Name());
    return names;
}

// Uses another prefix than the written requests and puts line breaks and blanks around the
// content, so reading must depend neither on the prefix nor on the first child being an element.
// With "" the body holds white space only.
std::string SfdaEnvelope(const std::string& vBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">\n <S:Body>\n  " +
           vBody + "\n </S:Body>\n</S:Envelope>\n";
}

} // namespace

TEST(sfdaSOAP, RequestsPassTheSchemaOfTheirService) {
    if (!kvtest::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    // Has to stand before the requests are written, since their namespace comes from the host set
    // here.
    SfdaHostsGuard hosts("127.0.0.1", kSfdaNsHost);
    kvtest::TempDir dir;
    // Write is a function, so each envelope is made inside the loop, under the trace of its own
    // case, and an exception while writing is reported with the service's name.
    struct TCase {
        const char* Service;
        std::string Sequence;
        std::function<std::string()> Write;
    };
    const std::vector<TCase> cases = {
        {"AcceptService", kSfdaProducts,
         [] {
             AcceptServiceRequest request;
             request.SetPRODUCTLIST(SfdaTwoProducts());
             return sfdaSOAP::WriteRequest(AcceptSOAP::ServiceInfo(), request);
         }},
        {"TransferService", std::string("<xs:element name=\"TOGLN\" type=\"xs:string\"/>") + kSfdaProducts,
         [] {
             TransferServiceRequest request;
             request.SetTOGLN("6281100000009");
             request.SetPRODUCTLIST(SfdaTwoProducts());
             return sfdaSOAP::WriteRequest(TransferSOAP::ServiceInfo(), request);
         }},
        {"PharmacySaleService",
         std::string("<xs:element name=\"TOGLN\" type=\"xs:string\"/>"
                     "<xs:element name=\"DOCTORID\" type=\"xs:string\" minOccurs=\"0\"/>"
                     "<xs:element name=\"PATIENTNATIONALID\" type=\"xs:string\" minOccurs=\"0\"/>"
                     "<xs:element name=\"PRESCRIPTIONID\" type=\"xs:string\"/>"
                     "<xs:element name=\"PRESCRIPTIONDATE\" type=\"xs:date\"/>") +
             kSfdaProducts,
         [] {
             PharmacySaleServiceRequest request;
             // TOGLN and DOCTORID are both set to empty, PATIENTNATIONALID is not set at all. The
             // schema needs TOGLN, accepts an empty DOCTORID and allows the third to be missing.
             request.SetTOGLN("");
             request.SetDOCTORID("");
             // The prescription id is text even when it looks like a number; this one has the
             // digits of the largest 64-bit value and must pass unchanged.
             request.SetPRESCRIPTIONID("9223372036854775807");
             request.SetPRESCRIPTIONDATE(std::make_unique<TXSDate>(rtl::EncodeDate(2026, 12, 29)));
             request.SetPRODUCTLIST(SfdaTwoProducts());
             return sfdaSOAP::WriteRequest(PharmacySaleSOAP::ServiceInfo(), request);
         }},
        {"PharmacySaleCancelService",
         "<xs:element name=\"TOGLN\" type=\"xs:string\"/><xs:element name=\"PRESCRIPTIONID\" type=\"xs:string\"/>"
         "<xs:element name=\"PRODUCTLIST\" type=\"tns:PRODUCTLIST\" minOccurs=\"0\"/>",
         [] {
             // The product list is left unset. The schema makes it optional here and lets it be
             // empty, so this case passes whether the list is left out or written as an empty
             // element.
             PharmacySaleCancelServiceRequest request;
             request.SetTOGLN("6281100000009");
             request.SetPRESCRIPTIONID("77");
             return sfdaSOAP::WriteRequest(PharmacySaleCancelSOAP::ServiceInfo(), request);
         }},
        {"DeactivationService",
         std::string("<xs:element name=\"DR\" type=\"xs:string\"/><xs:element name=\"EXPLANATION\" "
                     "type=\"xs:string\"/>") +
             kSfdaProducts,
         [] {
             DeactivationServiceRequest request;
             request.SetDR("70");
             // Holds <, > and & beside Arabic letters. Unescaped they would break the document, so
             // the case fails in xmllint if escaping is lost. The product list is never set
             // although the schema demands it, so it has to go out as an empty element.
             request.SetEXPLANATION("تالف <مكسور> & منتهي");
             return sfdaSOAP::WriteRequest(DeactivationSOAP::ServiceInfo(), request);
         }},
        {"PackageUploadService",
         "<xs:element name=\"TOGLN\" type=\"xs:string\"/><xs:element name=\"FILE\" type=\"xs:base64Binary\"/>",
         [] {
             PackageUploadServiceRequest request;
             request.SetTOGLN("6281100000009");
             // Includes 0xFF and ends in a zero byte, so the data must be encoded by its length
             // and not as text that stops at a zero.
             request.SetFILE_(TByteSOAPArray{0x50, 0x4B, 0x03, 0x04, 0xFF, 0x00});
             return sfdaSOAP::WriteRequest(PackageUploadSOAP::ServiceInfo(), request);
         }},
        {"PackageDownloadService", "<xs:element name=\"TRANSFERID\" type=\"xs:long\"/>",
         [] {
             PackageDownloadServiceRequest request;
             // The lowest value of xs:long, -9223372036854775808. Its positive counterpart does
             // not fit in 64 bits, so writing it by negating first would go wrong.
             request.SetTRANSFERID(INT64_MIN);
             return sfdaSOAP::WriteRequest(PackageDownloadSOAP::ServiceInfo(), request);
         }},
        {"PackageQueryService",
         "<xs:element name=\"FROMGLN\" type=\"xs:string\"/><xs:element name=\"TOGLN\" type=\"xs:string\"/>"
         "<xs:element name=\"GETALL\" type=\"xs:boolean\"/><xs:element name=\"STARTDATE\" type=\"xs:date\"/>"
         "<xs:element name=\"ENDDATE\" type=\"xs:date\"/>",
         [] {
             // TOGLN and GETALL are left unset although the schema requires them, so they must
             // still be written, as an empty text and as false.
             PackageQueryServiceRequest request;
             request.SetFROMGLN("6281100000009");
             request.SetSTARTDATE(std::make_unique<TXSDate>(rtl::EncodeDate(2026, 11, 29)));
             request.SetENDDATE(std::make_unique<TXSDate>(rtl::EncodeDate(2026, 12, 29)));
             return sfdaSOAP::WriteRequest(PackageQuerySOAP::ServiceInfo(), request);
         }},
        {"StakeholderListService",
         "<xs:element name=\"STAKEHOLDERTYPE\" type=\"xs:string\"/><xs:element name=\"GETALL\" type=\"xs:boolean\"/>"
         "<xs:element name=\"CITYID\" type=\"xs:string\" minOccurs=\"0\"/>",
         [] {
             // GETALL is required and goes out with its default, while CITYID is optional and may
             // stay away.
             StakeholderListServiceRequest request;
             request.SetSTAKEHOLDERTYPE("1");
             return sfdaSOAP::WriteRequest(StakeholderListSOAP::ServiceInfo(), request);
         }},
        {"ImportService",
         "<xs:element name=\"MD\" type=\"xs:date\"/><xs:element name=\"GTIN\" type=\"xs:string\"/>"
         "<xs:element name=\"XD\" type=\"xs:date\"/><xs:element name=\"BN\" type=\"xs:string\"/>"
         "<xs:element name=\"SNREQUESTLIST\"><xs:complexType><xs:sequence><xs:element name=\"SN\" "
         "type=\"xs:string\" maxOccurs=\"unbounded\"/></xs:sequence></xs:complexType></xs:element>",
         [] {
             ImportServiceRequest request;
             request.SetMD(std::make_unique<TXSDate>(rtl::EncodeDate(2025, 1, 1)));
             request.SetGTIN("06281100000010");
             request.SetXD(std::make_unique<TXSDate>(rtl::EncodeDate(2029, 12, 31)));
             request.SetBN("B7");
             // The list holds plain texts, not records: each becomes an SN element directly inside
             // SNREQUESTLIST, and the schema asks for at least one.
             request.SetSNREQUESTLIST({"1", "2"});
             return sfdaSOAP::WriteRequest(ImportSOAP::ServiceInfo(), request);
         }},
        {"CityListService", "",
         [] { return sfdaSOAP::WriteRequest(CityListSOAP::ServiceInfo(), CityListServiceRequest()); }},
        {"CountryListService", "",
         [] { return sfdaSOAP::WriteRequest(CountryListSOAP::ServiceInfo(), CountryListServiceRequest()); }},
        {"ErrorCodeListService", "",
         [] { return sfdaSOAP::WriteRequest(ErrorCodeListSOAP::ServiceInfo(), ErrorCodeListServiceRequest()); }},
        {"DispatchDetailService", "<xs:element name=\"DISPATCHNOTIFICATIONID\" type=\"xs:string\"/>",
         [] {
             DispatchDetailServiceRequest request;
             request.SetDISPATCHNOTIFICATIONID("1234567890123");
             return sfdaSOAP::WriteRequest(DispatchDetailSOAP::ServiceInfo(), request);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Service);
        const std::string envelope = c.Write();
        // rfind with position 0 can match only at the very start, so this tests a prefix: nothing,
        // not even a blank, may precede the XML declaration.
        EXPECT_EQ(envelope.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
        // Comparing with "" instead of testing a flag puts xmllint's messages into the failure.
        EXPECT_EQ(SfdaSchemaErrors(dir, c.Service, c.Sequence, envelope), "");
        // The whole envelope is well-formed for the XML units too.
        const auto nodes = SfdaParsed(envelope);
        const TkvXMLNode* request = SfdaRequestNode(*nodes);
        // The lines below dereference the node, so a missing request element must end the test
        // here.
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->Name(), std::string(c.Service) + "Request");
        // The namespace is looked up through the prefix the element really uses, so the check does
        // not rely on that prefix being ns1.
        EXPECT_EQ(request->Attributes().Values("xmlns:" + request->NameSpace()), SfdaNs(c.Service));
    }
}

TEST(sfdaSOAP, TheFlagDecidesWhetherAnOptionalFieldIsSent) {
    SfdaHostsGuard hosts("127.0.0.1", kSfdaNsHost);
    // Doctor holds two expectations in one pointer: null means that DOCTORID must be absent, and
    // "" that it must be present and empty.
    struct TCase {
        const char* Title;
        std::function<void(PharmacySaleServiceRequest&)> Fill;
        std::vector<std::string> Children;
        const char* Doctor;
    };
    const std::vector<TCase> cases = {
        {"never set: absent",
         [](PharmacySaleServiceRequest&) {},
         {"TOGLN", "PRESCRIPTIONID", "PRESCRIPTIONDATE", "PRODUCTLIST"},
         nullptr},
        {"set to empty: an empty element",
         [](PharmacySaleServiceRequest& r) {
             r.SetDOCTORID("");
             r.SetPATIENTNATIONALID("");
         },
         {"TOGLN", "DOCTORID", "PATIENTNATIONALID", "PRESCRIPTIONID", "PRESCRIPTIONDATE", "PRODUCTLIST"},
         ""},
        {"set",
         [](PharmacySaleServiceRequest& r) { r.SetDOCTORID("1010101010"); },
         {"TOGLN", "DOCTORID", "PRESCRIPTIONID", "PRESCRIPTIONDATE", "PRODUCTLIST"},
         "1010101010"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        PharmacySaleServiceRequest request;
        // Set before Fill because the date is required: WriteRequest throws when it was never set,
        // and no case here is about that.
        request.SetPRESCRIPTIONDATE(std::make_unique<TXSDate>(rtl::EncodeDate(2026, 12, 29)));
        c.Fill(request);
        // The flag follows the call of the setter, not the value: SetDOCTORID("") also turns it
        // on.
        EXPECT_EQ(request.DOCTORID_Specified(), c.Doctor != nullptr);
        const std::string envelope = sfdaSOAP::WriteRequest(PharmacySaleSOAP::ServiceInfo(), request);
        const auto nodes = SfdaParsed(envelope);
        const TkvXMLNode* element = SfdaRequestNode(*nodes);
        // PRODUCTLIST, TOGLN and PRESCRIPTIONID are expected in each case although none is set, as
        // required fields are written regardless of a flag.
        EXPECT_EQ(SfdaChildNames(element), c.Children);
        // A required text left empty is still written.
        ASSERT_NE(element->Items().Find("TOGLN"), nullptr);
        EXPECT_EQ(element->Items().Find("TOGLN")->Value(), "");
        if (c.Doctor != nullptr) {
            EXPECT_EQ(element->Items().Find("DOCTORID")->Value(), c.Doctor);
        }
        EXPECT_NE(envelope.find("<PRESCRIPTIONDATE>2026-12-29</PRESCRIPTIONDATE>"), std::string::npos);
    }
}

TEST(sfdaSOAP, ServicesOfOneShapeDifferOnlyInElementAndNamespace) {
    SfdaHostsGuard hosts("127.0.0.1", kSfdaNsHost);
    AcceptServiceRequest accept;
    // Each request gets a list of its own with equal content, so any difference between the two
    // envelopes comes from the service and not from the data.
    accept.SetPRODUCTLIST(SfdaTwoProducts());
    ConsumeServiceRequest consume;
    consume.SetPRODUCTLIST(SfdaTwoProducts());
    std::string a = sfdaSOAP::WriteRequest(AcceptSOAP::ServiceInfo(), accept);
    std::string b = sfdaSOAP::WriteRequest(ConsumeSOAP::ServiceInfo(), consume);
    // Checked before the names are replaced; afterwards the texts are meant to be equal, and this
    // would no longer prove that the services differ.
    EXPECT_NE(a, b);
    // Brings both service names to XService, in the element names and in the namespace alike:
    // "AcceptServiceRequest" becomes "XServiceRequest". Each search starts again from the
    // beginning, and the loop still ends because the replacement contains neither of the two
    // names.
    for (std::string* text : {&a, &b})
        for (const char* name : {"AcceptService", "ConsumeService"})
            for (size_t at; (at = text->find(name)) != std::string::npos;)
                text->replace(at, std::string(name).size(), "XService");
    EXPECT_EQ(a, b);
    // The products in order, each with what was set.
    EXPECT_NE(b.find("<PRODUCTLIST><PRODUCT><GTIN>06281100000010</GTIN><SN>9X</SN><BN>B7</BN><XD>2026-01-31</XD>"
                     "</PRODUCT><PRODUCT><GTIN>06281100000027</GTIN><SN>SERIAL-0000000000000000002</SN></PRODUCT>"
                     "</PRODUCTLIST>"),
              std::string::npos)
        << b;
    // The operation's name never travels; an export cancellation goes to its own namespace.
    EXPECT_EQ(a.find("notify"), std::string::npos);
    // Nothing is set in this request, so the expected text also shows the smallest form of a
    // product list: the empty element <PRODUCTLIST/>.
    ExportCancelServiceRequest cancel;
    const std::string exportCancel = sfdaSOAP::WriteRequest(ExportCancelSOAP::ServiceInfo(), cancel);
    EXPECT_NE(exportCancel.find("<ns1:ExportCancelServiceRequest xmlns:ns1=\"" + SfdaNs("ExportCancelService") +
                                "\"><PRODUCTLIST/></ns1:ExportCancelServiceRequest>"),
              std::string::npos)
        << exportCancel;
}

TEST(sfdaSOAP, ValuesAreWrittenInTheirSchemaForms) {
    SfdaHostsGuard hosts("127.0.0.1", kSfdaNsHost);
    // A request without fields is written as one closed element that still declares its namespace.
    CityListServiceRequest empty;
    EXPECT_NE(sfdaSOAP::WriteRequest(CityListSOAP::ServiceInfo(), empty)
                  .find("<ns1:CityListServiceRequest xmlns:ns1=\"" + SfdaNs("CityListService") + "\"/>"),
              std::string::npos);
    PackageUploadServiceRequest upload;
    upload.SetTOGLN("6281100000009");
    // Four bytes make one full group of three and one byte left over, hence "ZGF0", "YQ" and two
    // signs of padding.
    upload.SetFILE_(TByteSOAPArray{'d', 'a', 't', 'a'});
    EXPECT_NE(sfdaSOAP::WriteRequest(PackageUploadSOAP::ServiceInfo(), upload)
                  .find("<TOGLN>6281100000009</TOGLN><FILE>ZGF0YQ==</FILE>"),
              std::string::npos);
    PackageQueryServiceRequest query;
    // Year 1 must be padded to four digits, "0001-01-01", because xs:date does not allow fewer.
    query.SetSTARTDATE(std::make_unique<TXSDate>(rtl::EncodeDate(1, 1, 1)));
    // The fraction is a time late in the day. It must be cut off: rounding up would give the first
    // day of year 10000.
    query.SetENDDATE(std::make_unique<TXSDate>(rtl::EncodeDate(9999, 12, 31) + 0.99));
    EXPECT_NE(sfdaSOAP::WriteRequest(PackageQuerySOAP::ServiceInfo(), query)
                  .find("<FROMGLN/><TOGLN/><GETALL>false</GETALL><STARTDATE>0001-01-01</STARTDATE>"
                        "<ENDDATE>9999-12-31</ENDDATE>"),
              std::string::npos);
    PackageDownloadServiceRequest download;
    // The largest 64-bit value has 19 digits, more than a double can hold exactly, so a detour
    // through floating point would show here.
    download.SetTRANSFERID(INT64_MAX);
    EXPECT_NE(sfdaSOAP::WriteRequest(PackageDownloadSOAP::ServiceInfo(), download)
                  .find("<TRANSFERID>9223372036854775807</TRANSFERID>"),
              std::string::npos);
    // Markup characters are escaped, CR kept as a reference; characters
    // XML cannot carry and required dates never set are refused.
    DeactivationServiceRequest deactivation;
    deactivation.SetDR("70");
    // An XML reader turns a bare CR LF into a single LF, so the CR survives only as the reference
    // &#13;. The LF needs none and stays as it is.
    deactivation.SetEXPLANATION("a<b>&c\r\nسبب");
    EXPECT_NE(sfdaSOAP::WriteRequest(DeactivationSOAP::ServiceInfo(), deactivation)
                  .find("<EXPLANATION>a&lt;b&gt;&amp;c&#13;\nسبب</EXPLANATION>"),
              std::string::npos);
    // The literal is split because a hex escape takes as many hex digits as follow: in "\x1Dcode"
    // the c would become part of the number. The character is a control character that XML 1.0
    // allows neither plainly nor as a reference, so escaping cannot help and writing must throw.
    deactivation.SetEXPLANATION(std::string("scanned\x1D") + "code");
    EXPECT_THROW((void)sfdaSOAP::WriteRequest(DeactivationSOAP::ServiceInfo(), deactivation), ESOAPDomConvertError);
    // Nothing is set, so PRESCRIPTIONDATE has no object. Unlike a required text there is no empty
    // form of a date to send, so the request is refused.
    PharmacySaleServiceRequest sale;
    EXPECT_THROW((void)sfdaSOAP::WriteRequest(PharmacySaleSOAP::ServiceInfo(), sale), ESOAPDomConvertError);
}

TEST(sfdaSOAP, AnswersAreReadIntoNewRecords) {
    // Three products in order, each with its code; an answer without
    // NOTIFICATIONID leaves it empty and unflagged.
    TransferServiceResponse transfer;
    // The prefix and the namespace of this answer are made up, and an element the record does not
    // know stands at its end. Neither may stop the read.
    sfdaSOAP::ReadResponse(TransferSOAP::ServiceInfo(),
                           SfdaEnvelope("<ns2:TransferServiceResponse xmlns:ns2=\"http://x/TransferService\">"
                                        "<PRODUCTLIST><PRODUCT><GTIN>1</GTIN><SN>a</SN><RC>00000</RC></PRODUCT>"
                                        "<PRODUCT><GTIN>2</GTIN><SN>b</SN><XD>2026-01-31Z</XD><RC>10204</RC></PRODUCT>"
                                        "<PRODUCT><GTIN>3</GTIN><SN>c &amp; d</SN><BN></BN><RC>10007</RC></PRODUCT>"
                                        "</PRODUCTLIST><UNKNOWN>skipped</UNKNOWN></ns2:TransferServiceResponse>"),
                           transfer);
    EXPECT_EQ(transfer.NOTIFICATIONID(), "");
    EXPECT_FALSE(transfer.NOTIFICATIONID_Specified());
    EXPECT_TRUE(transfer.PRODUCTLIST_Specified());
    // The indexing below needs three entries, so a wrong count must end the test here.
    ASSERT_EQ(transfer.PRODUCTLIST().Count(), 3);
    const char* codes[] = {"00000", "10204", "10007"};
    // The products carry the GTINs 1, 2 and 3, so index plus one checks that the order of the
    // answer is kept.
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(transfer.PRODUCTLIST()[i]->GTIN(), std::to_string(i + 1));
        EXPECT_EQ(transfer.PRODUCTLIST()[i]->RC(), codes[i]);
    }
    EXPECT_EQ(transfer.PRODUCTLIST()[2]->SN(), "c & d");
    // An empty <BN></BN> counts as sent, while a missing XD does not: on reading, the flag records
    // presence and not content.
    EXPECT_TRUE(transfer.PRODUCTLIST()[2]->BN_Specified());
    EXPECT_FALSE(transfer.PRODUCTLIST()[0]->XD_Specified());
    ASSERT_NE(transfer.PRODUCTLIST()[1]->XD(), nullptr);
    // The text was "2026-01-31Z". The zone mark is accepted and does not move the day.
    EXPECT_EQ(transfer.PRODUCTLIST()[1]->XD()->AsDate(), rtl::EncodeDate(2026, 1, 31));

    // The dispatch details come in an element of another name.
    AcceptDispatchNotificationServiceResponse detail;
    // The answer element is not named after the service, so the expected name has to come from the
    // service's own information and not from adding Response to DispatchDetailService.
    sfdaSOAP::ReadResponse(
        DispatchDetailSOAP::ServiceInfo(),
        SfdaEnvelope("<a:AcceptDispatchNotificationServiceResponse xmlns:a=\"urn:x\">"
                     "<DISPATCHNOTIFICATIONID>77</DISPATCHNOTIFICATIONID>"
                     "<NOTIFICATIONDATE>2026-12-01</NOTIFICATIONDATE><FROMGLN>6281100000009</FROMGLN>"
                     "<PRODUCTLIST><PRODUCT><GTIN>1</GTIN><SN>a</SN></PRODUCT></PRODUCTLIST>"
                     "</a:AcceptDispatchNotificationServiceResponse>"),
        detail);
    EXPECT_EQ(detail.FROMGLN(), "6281100000009");
    EXPECT_FALSE(detail.TOGLN_Specified());
    EXPECT_EQ(detail.NOTIFICATIONDATE()->AsDate(), rtl::EncodeDate(2026, 12, 1));
    EXPECT_EQ(detail.PRODUCTLIST().Count(), 1);
    AcceptDispatchNotificationServiceResponse wrong;
    // The name one would derive from the service is refused, which shows that the element's name
    // is really compared.
    EXPECT_THROW(sfdaSOAP::ReadResponse(DispatchDetailSOAP::ServiceInfo(),
                                        SfdaEnvelope("<DispatchDetailServiceResponse/>"), wrong),
                 ESOAPDomConvertError);

    // Descriptions repeated inline, with no element around them.
    ErrorCodeListServiceResponse errors;
    // The two ERRORCODEDESC elements stand directly inside ERRORCODE. They must be gathered into
    // one list, where a reader expecting a surrounding list element would find nothing and one
    // treating them as a single field would keep one.
    sfdaSOAP::ReadResponse(ErrorCodeListSOAP::ServiceInfo(),
                           SfdaEnvelope("<e:ErrorCodeListServiceResponse xmlns:e=\"urn:e\"><ERRORCODELIST><ERRORCODE>"
                                        "<CODE>10007</CODE>"
                                        "<ERRORCODEDESC><LANGUAGE>en-US</LANGUAGE><DESCRIPTION>This Serial Number is "
                                        "already registered.</DESCRIPTION></ERRORCODEDESC>"
                                        "<ERRORCODEDESC><LANGUAGE>ar-SA</LANGUAGE><DESCRIPTION>.هذا الرقم التسلسلي قد "
                                        "تم تسجيله سابقاً</DESCRIPTION></ERRORCODEDESC>"
                                        "</ERRORCODE></ERRORCODELIST></e:ErrorCodeListServiceResponse>"),
                           errors);
    ASSERT_EQ(errors.ERRORCODELIST().Count(), 1);
    // A reference into the response, valid only while errors lives and its list is left alone.
    const errorDto& code = *errors.ERRORCODELIST()[0];
    EXPECT_EQ(code.CODE(), "10007");
    ASSERT_EQ(code.ERRORCODEDESC().Count(), 2);
    EXPECT_EQ(code.ERRORCODEDESC()[1]->LANGUAGE(), "ar-SA");
    EXPECT_EQ(code.ERRORCODEDESC()[1]->DESCRIPTION(), ".هذا الرقم التسلسلي قد تم تسجيله سابقاً");

    // The batch answers carry a 64-bit notification id and serial results.
    ImportServiceResponse import;
    sfdaSOAP::ReadResponse(ImportSOAP::ServiceInfo(),
                           SfdaEnvelope("<i:ImportServiceResponse xmlns:i=\"urn:i\"><GTIN>06281100000010</GTIN>"
                                        "<NOTIFICATIONID>9223372036854775807</NOTIFICATIONID><SNRESPONSELIST>"
                                        "<SNRESPONSE><SN>1</SN><RC>00000</RC></SNRESPONSE>"
                                        "<SNRESPONSE><SN>2</SN><RC>10007</RC></SNRESPONSE>"
                                        "</SNRESPONSELIST></i:ImportServiceResponse>"),
                           import);
    // Here the id is a number, while the transfer answer above holds its NOTIFICATIONID as text;
    // the largest value shows that no digit is lost.
    EXPECT_EQ(import.NOTIFICATIONID(), INT64_MAX);
    ASSERT_EQ(import.SNRESPONSELIST().Count(), 2);
    EXPECT_EQ(import.SNRESPONSELIST()[1]->RC(), "10007");
    EXPECT_FALSE(import.MD_Specified());

    // A drug with two suppliers and a price.
    DrugListServiceResponse drugs;
    // The values sit on their limits: -32768 and 32767 are the ends of a 16-bit integer, and the
    // price is the highest amount a Currency can hold. The second supplier has no name, so its
    // flag must stay off although the first one's is set.
    sfdaSOAP::ReadResponse(DrugListSOAP::ServiceInfo(),
                           SfdaEnvelope("<d:DrugListServiceResponse xmlns:d=\"urn:d\"><DRUGLIST><DRUG>"
                                        "<GTIN>06281100000010</GTIN><DRUGNAME>باراسيتامول 500</DRUGNAME>"
                                        "<DOMAINID>-32768</DOMAINID><SUPPLIERLIST>"
                                        "<SUPPLIER><GLN>6281100000009</GLN><SUPPLIERNAME>أ</SUPPLIERNAME></SUPPLIER>"
                                        "<SUPPLIER><GLN>6281100000016</GLN></SUPPLIER></SUPPLIERLIST>"
                                        "<ISEXPORTABLE>32767</ISEXPORTABLE><PRICE>922337203685477.5807</PRICE>"
                                        "</DRUG></DRUGLIST></d:DrugListServiceResponse>"),
                           drugs);
    ASSERT_EQ(drugs.DRUGLIST().Count(), 1);
    const drug& item = *drugs.DRUGLIST()[0];
    EXPECT_EQ(item.DRUGNAME(), "باراسيتامول 500");
    EXPECT_EQ(item.DOMAINID(), -32768);
    EXPECT_EQ(item.ISEXPORTABLE(), 32767);
    EXPECT_FALSE(item.LEGALSTATUS_Specified());
    ASSERT_EQ(item.SUPPLIERLIST().Count(), 2);
    EXPECT_EQ(item.SUPPLIERLIST()[1]->GLN(), "6281100000016");
    EXPECT_FALSE(item.SUPPLIERLIST()[1]->SUPPLIERNAME_Specified());
    ASSERT_NE(item.PRICE(), nullptr);
    // The decimal gives both the text as received and a Currency. The latter counts
    // ten-thousandths in 64 bits, so its maximum of 9223372036854775807 units reads
    // 922337203685477.5807.
    EXPECT_EQ(item.PRICE()->DecimalString(), "922337203685477.5807");
    EXPECT_EQ(item.PRICE()->AsCurrency(), Currency::MaxValue());
}

TEST(sfdaSOAP, DecimalsRoundToTenThousandthsHalfToEven) {
    // Raw is the amount in ten-thousandths, so 0012.3 is expected as 123000. Comparing whole
    // numbers avoids a rounding error in the expectation itself.
    struct TCase {
        const char* Text;
        int64_t Raw;
    };
    const TCase cases[] = {
        {"12.34565", 123456}, {"12.34575", 123458}, {"-0.00005", 0},    {"-0.000051", -1},
        {".5", 5000},         {"+7", 70000},        {"0012.3", 123000}, {"-922337203685477.5808", INT64_MIN}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TXSDecimal decimal;
        decimal.XSToNative(c.Text);
        EXPECT_EQ(decimal.AsCurrency(), Currency::FromRaw(c.Raw));
    }
    TXSDecimal top;
    // This is 9223372036854775807.5 units, a tie whose even neighbour ends in 808 and no longer
    // fits. The text itself is a valid decimal, so reading it succeeds and only the conversion to
    // Currency throws.
    top.XSToNative("922337203685477.58075");
    EXPECT_THROW((void)top.AsCurrency(), EConvertError);
    // No digits at all, two points, an exponent, a lone sign and a letter. xs:decimal has no
    // exponent form, so "1e5" is refused although a parser for floating point would take it.
    for (const char* bad : {"", "1.2.3", "1e5", "-", "12a"}) {
        SCOPED_TRACE(bad);
        TXSDecimal decimal;
        EXPECT_THROW(decimal.XSToNative(bad), ESOAPDomConvertError);
    }
}

TEST(sfdaSOAP, MalformedAnswersRaise) {
    struct TCase {
        const char* Title;
        std::string Answer;
    };
    // The id 9223372036854775808 is one more than the largest 64-bit value, so it must raise
    // instead of wrapping to a negative number. The empty element named
    // PackageDownloadServiceResponse is well-formed and fails only because its name belongs to
    // another service.
    const std::vector<TCase> cases = {
        {"no XML", "not xml at all <"},
        {"no envelope", "<Body/>"},
        {"an empty body", SfdaEnvelope("")},
        {"a 64-bit id out of range", SfdaEnvelope("<PackageUploadServiceResponse><TRANSFERID>9223372036854775808"
                                                  "</TRANSFERID></PackageUploadServiceResponse>")},
        {"a 64-bit id that is no number", SfdaEnvelope("<PackageUploadServiceResponse><TRANSFERID>12a</TRANSFERID>"
                                                       "</PackageUploadServiceResponse>")},
        {"another answer element", SfdaEnvelope("<PackageDownloadServiceResponse/>")},
        {"an element left open", "<S:Envelope xmlns:S=\"x\"><S:Body><PackageUploadServiceResponse>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // A new record for each case, so nothing read before a failure can reach the next one.
        PackageUploadServiceResponse response;
        EXPECT_THROW(sfdaSOAP::ReadResponse(PackageUploadSOAP::ServiceInfo(), c.Answer, response),
                     ESOAPDomConvertError);
    }
    // Byte data that is no Base64; a downloaded package that is.
    PackageDownloadServiceResponse download;
    // A blank alone would not make this invalid, as the next answer shows; the exclamation mark
    // does, because it is not in the Base64 alphabet.
    EXPECT_THROW(sfdaSOAP::ReadResponse(PackageDownloadSOAP::ServiceInfo(),
                                        SfdaEnvelope("<PackageDownloadServiceResponse><FILE>not base64!</FILE>"
                                                     "</PackageDownloadServiceResponse>"),
                                        download),
                 ESOAPDomConvertError);
    PackageDownloadServiceResponse package;
    // Line breaks and blanks inside the Base64 text are skipped: "ZGF0" and "YQ==" stand on
    // separate lines and together give the four bytes of "data".
    sfdaSOAP::ReadResponse(PackageDownloadSOAP::ServiceInfo(),
                           SfdaEnvelope("<PackageDownloadServiceResponse><MD5CHECKSUM>c4ca4238a0b923820dcc509a6f75849b"
                                        "</MD5CHECKSUM><FILE>\n ZGF0\n YQ==\n</FILE></PackageDownloadServiceResponse>"),
                           package);
    EXPECT_TRUE(package.FILE__Specified());
    EXPECT_EQ(std::string(package.FILE_().begin(), package.FILE_().end()), "data");
    // A date that is none in a record that has that field.
    PackageQueryServiceResponse query;
    // The date has the right form but February has no 30th day. The error lies two levels down, in
    // a record inside a list, and must still come out of ReadResponse.
    EXPECT_THROW(sfdaSOAP::ReadResponse(PackageQuerySOAP::ServiceInfo(),
                                        SfdaEnvelope("<PackageQueryServiceResponse><TRANSFERDETAILLIST><TRANSFERDETAIL>"
                                                     "<TRANSFERID>1</TRANSFERID><SENDDATE>2026-02-30</SENDDATE>"
                                                     "</TRANSFERDETAIL></TRANSFERDETAILLIST>"
                                                     "</PackageQueryServiceResponse>"),
                                        query),
                 ESOAPDomConvertError);
}

TEST(sfdaSOAP, FaultsRaiseTheServiceError) {
    const std::string withDetail =
        SfdaEnvelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>Invalid Username or Password.</faultstring>"
                     "<detail><ns2:ServiceError xmlns:ns2=\"http://x/AcceptService\"><FC>80000</FC></ns2:ServiceError>"
                     "</detail></S:Fault>");
    AcceptServiceResponse response;
    // A try block instead of EXPECT_THROW because the fields of the exception are checked. FAIL
    // stands right after the call, so a read that returns normally cannot pass unnoticed.
    try {
        sfdaSOAP::ReadResponse(AcceptSOAP::ServiceInfo(), withDetail, response);
        FAIL() << "no fault raised";
    } catch (const ServiceError& E) {
        // The message and the fault code come from the general part of the fault, FC from the
        // ServiceError element in its detail.
        EXPECT_EQ(E.Message(), "Invalid Username or Password.");
        EXPECT_EQ(E.FaultCode(), "S:Server");
        EXPECT_EQ(E.FC(), "80000");
        EXPECT_TRUE(E.FC_Specified());
    }
    const std::string plain = SfdaEnvelope("<S:Fault><faultcode>S:Client</faultcode><faultstring>Bad request"
                                           "</faultstring></S:Fault>");
    // Without a detail there is no FC to report, so the general exception is expected. The
    // ServiceError handler comes first and turns that type into a failure before the general
    // handler is considered.
    try {
        sfdaSOAP::ReadResponse(AcceptSOAP::ServiceInfo(), plain, response);
        FAIL() << "no fault raised";
    } catch (const ServiceError&) {
        FAIL() << "a fault without a ServiceError detail is no ServiceError";
    } catch (const ERemotableException& E) {
        EXPECT_EQ(E.Message(), "Bad request");
        EXPECT_EQ(E.FaultCode(), "S:Client");
    }
}

TEST(sfdaSOAP, FactoriesBindTheirAddresses) {
    // The service host carries a port, which must appear in the endpoint, while the namespace is
    // built from the other host and stays http: it is a name and not an address that is called.
    SfdaHostsGuard hosts("tt.example.test:8443", "ns.example.test");
    EXPECT_EQ(sfdaSOAP::DefaultEndpoint("AcceptService"),
              "https://tt.example.test:8443/ws/AcceptService/AcceptService");
    EXPECT_EQ(sfdaSOAP::Namespace("AcceptService"), "http://ns.example.test/AcceptService");
    // The last three fields are the expected state of the transport. WSDLLocation and URL exclude
    // each other: the one not chosen by UseWSDL must be empty.
    struct TCase {
        bool UseWSDL;
        const char* Addr;
        const char* WSDLLocation;
        const char* URL;
        const char* Endpoint;
    };
    const TCase cases[] = {
        {true, "", "https://tt.example.test:8443/ws/TransferService/TransferService?wsdl", "",
         "https://tt.example.test:8443/ws/TransferService/TransferService"},
        {false, "", "", "https://tt.example.test:8443/ws/TransferService/TransferService",
         "https://tt.example.test:8443/ws/TransferService/TransferService"},
        {true, "https://other.test/t?WSDL", "https://other.test/t?WSDL", "", "https://other.test/t"},
        {false, "https://other.test/t", "", "https://other.test/t", "https://other.test/t"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Addr) + (c.UseWSDL ? " wsdl" : " url"));
        auto rio = std::make_shared<THTTPRIO>();
        // An old address is put in first. Binding by WSDL must clear it and binding by URL must
        // replace it, or a reused transport would keep calling the earlier place.
        rio->SetURL("https://stale.test/");
        const std::shared_ptr<TransferService> service = TransferSOAP::GetTransferService(c.UseWSDL, c.Addr, rio);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(rio->WSDLLocation(), c.WSDLLocation);
        EXPECT_EQ(rio->URL(), c.URL);
        // In the WSDL cases the endpoint is the location without its query. Upper and lower case
        // do not matter there: both "?wsdl" and "?WSDL" are cut off.
        EXPECT_EQ(rio->Endpoint(), c.Endpoint);
        EXPECT_EQ(rio->Service(), c.UseWSDL ? "TransferService" : "");
        EXPECT_EQ(rio->Port(), c.UseWSDL ? "TransferService" : "");
    }
    // Without a transport the proxy makes its own.
    EXPECT_NE(AcceptSOAP::GetAcceptService(), nullptr);
    ASSERT_NE(sfdaSOAP::FindXSClass("productResponseCheckStatusDto"), nullptr);
    EXPECT_EQ(sfdaSOAP::FindXSClass("city")->Fields.size(), 2u);
    // The record is registered as city2 but travels as "city", so the name used for look-up and
    // the one used in XML must be kept apart.
    EXPECT_STREQ(sfdaSOAP::FindXSClass("city2")->XMLName, "city");
    // Compares addresses: the registry must hand out the very object that ServiceInfo returns and
    // not a copy of it.
    EXPECT_EQ(sfdaSOAP::FindInterface("StakeholderListService"), &StakeholderListSOAP::ServiceInfo());
    // With no host there is no default address, so asking for the service already throws, before a
    // call is made. The guard puts the former host back when the test ends.
    sfdaSOAP::SetServiceHost("");
    EXPECT_THROW((void)AcceptSOAP::GetAcceptService(true), ESOAPHTTPException);
}

namespace {

// The recording HTTPS peer (tests/sfdaSOAPPeer.py); it answers from files in its folder.
class SfdaSoapPeer {
public:
    explicit SfdaSoapPeer(const kvtest::ChainFiles& vChain, const std::string& vFolder) : FFolder(vFolder) {
        // exec makes Python take the place of the shell that popen starts, so pclose waits for the
        // peer itself and no shell is left in between.
        const std::string command = "exec /usr/bin/python3 " + kvtest::SourcePath("tests/sfdaSOAPPeer.py") + " " +
                                    vChain.Leaf.Cert + " " + vChain.Leaf.Key + " " + vFolder;
        FPipe = popen(command.c_str(), "r");
        if (FPipe == nullptr) return;
        // The peer's first output line gives its port and process id. Reading it waits until the
        // peer has printed it; if the peer ends without doing so the line is empty, fewer than two
        // numbers are found and the port goes back to 0.
        if (std::sscanf(ReadLine().c_str(), "%d %d", &FPort, &FPid) != 2) FPort = 0;
    }
    ~SfdaSoapPeer() {
        // The signal must come before pclose, which waits for the process to end and would
        // otherwise hang. The test for a positive id matters because kill with 0 would signal the
        // test's own process group.
        if (FPid > 0) kill(FPid, SIGTERM);
        if (FPipe) pclose(FPipe);
    }
    bool Started() const { return FPort > 0; }
    std::string Host() const { return "localhost:" + std::to_string(FPort); }
    // Sets what the peer sends from now on. Both files stay until the next call replaces them, so
    // one answer can serve several requests, and it has to be set before the call it is meant for.
    void Answer(const std::string& vBody, Integer vStatus = 200) const {
        kvtest::WriteFile(FFolder + "/answer.xml", vBody);
        kvtest::WriteFile(FFolder + "/status", std::to_string(vStatus));
    }
    // Takes the next line the peer wrote, oldest first, and waits if there is none yet. Call it
    // only after a request has reached the peer, or the test blocks.
    std::unique_ptr<TDON_Value> NextRequest() { return kvDON::JsonParseValueString(ReadLine(), {}); }
    static std::string Header(const TDON_Value* vRequest, const std::string& vName) {
        const auto* headers = dynamic_cast<const TDON_Array*>(TDON_Value::Values(vRequest, "headers"));
        for (Int64 i = 0; headers && i < headers->Count(); ++i) {
            const auto* pair = dynamic_cast<const TDON_Array*>(headers->Item(i));
            if (pair && pair->Count() == 2 && rtl::SameText(pair->Item(0)->ToString(), vName))
                return pair->Item(1)->ToString();
        }
        return "<none>";
    }

private:
    std::string ReadLine() {
        std::string line;
        // c is an int because EOF lies outside the range of characters; stored in a char it could
        // be mistaken for a byte of the line. The line break is consumed but not returned.
        for (int c; (c = std::fgetc(FPipe)) != EOF && c != '\n';)
            line += static_cast<char>(c);
        return line;
    }
    std::string FFolder;
    FILE* FPipe = nullptr;
    int FPort = 0;
    int FPid = 0;
};

class sfdaSOAPPeer : public ::testing::Test {
protected:
    // Each step needs the one before: the peer takes the certificates of the chain, and its host
    // is known only once it has started and reported its port. A skip or a failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
        if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
        kvOpenSSL::InitOpenSSL();
        Chain = kvtest::MakeChain(Dir);
        Peer = std::make_unique<SfdaSoapPeer>(Chain, Dir.Path().string());
        ASSERT_TRUE(Peer->Started());
        Hosts = std::make_unique<SfdaHostsGuard>(Peer->Host(), kSfdaNsHost);
    }
    std::shared_ptr<THTTPRIO> Transport() const {
        auto rio = std::make_shared<THTTPRIO>();
        // The test chain's CA has to be named as trusted, or the handshake with the peer would be
        // refused.
        rio->SetVerifyFile(Chain.CA.Cert);
        rio->SetUserName("6281100000009user");
        // Holds a colon, which separates name and password in basic authentication, and a letter
        // outside ASCII, so both the joining and the encoding are put to the test.
        rio->SetPassword("p@ss:wörd");
        return rio;
    }
    // Members are destroyed in reverse order: the hosts are restored first, then the peer is
    // stopped, and only then does the folder it reads its answers from go.
    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain;
    std::unique_ptr<SfdaSoapPeer> Peer;
    std::unique_ptr<SfdaHostsGuard> Hosts;
};

} // namespace

TEST_F(sfdaSOAPPeer, ACallPostsTheEnvelopeAndReadsTheAnswer) {
    // The answer is put in place before the call, because the peer replies while notifyTransfer is
    // still waiting.
    Peer->Answer(SfdaEnvelope("<ns2:TransferServiceResponse xmlns:ns2=\"" + SfdaNs("TransferService") +
                              "\"><NOTIFICATIONID>1234567890</NOTIFICATIONID><PRODUCTLIST>"
                              "<PRODUCT><GTIN>06281100000010</GTIN><SN>9X</SN><RC>00000</RC></PRODUCT>"
                              "</PRODUCTLIST></ns2:TransferServiceResponse>"));
    // The empty address selects the default one, which the fixture has pointed at the peer.
    const auto service = TransferSOAP::GetTransferService(true, "", Transport());
    TransferServiceRequest request;
    request.SetTOGLN("6281100000016");
    request.SetPRODUCTLIST(SfdaTwoProducts());
    const std::unique_ptr<TransferServiceResponse> response = service->notifyTransfer(request);
    EXPECT_EQ(response->NOTIFICATIONID(), "1234567890");
    ASSERT_EQ(response->PRODUCTLIST().Count(), 1);
    EXPECT_EQ(response->PRODUCTLIST()[0]->RC(), "00000");

    const auto sent = Peer->NextRequest();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(TDON_Value::Values(sent.get(), "method")->ToString(), "POST");
    EXPECT_EQ(TDON_Value::Values(sent.get(), "path")->ToString(), "/ws/TransferService/TransferService");
    EXPECT_EQ(SfdaSoapPeer::Header(sent.get(), "SOAPAction"), "\"\"");
    EXPECT_EQ(SfdaSoapPeer::Header(sent.get(), "Content-Type"), "text/xml; charset=utf-8");
    // The length counts UTF-8 bytes and not letters: 17 for the name, 1 for the colon and 10 for
    // the password, whose ö takes two, make 28.
    EXPECT_EQ(SfdaSoapPeer::Header(sent.get(), "Authorization"),
              "Basic " + rtl::Base64Encode(std::string("6281100000009user:p@ss:wörd").data(), 28));
    // The body is parsed from what the peer recorded, so these checks cover what really went over
    // the connection.
    const auto nodes = SfdaParsed(TDON_Value::Values(sent.get(), "body")->ToString());
    const TkvXMLNode* element = SfdaRequestNode(*nodes);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Name(), "TransferServiceRequest");
    EXPECT_EQ(SfdaChildNames(element), (std::vector<std::string>{"TOGLN", "PRODUCTLIST"}));
    // Item 1 is PRODUCTLIST, as the line above has just confirmed, and it must hold both products.
    EXPECT_EQ(element->Item(1)->Count(), 2);
}

TEST_F(sfdaSOAPPeer, FaultsAndFailuresReachTheCaller) {
    // The fault comes with status 500. The body must be read all the same, or the caller would see
    // a bare HTTP failure and lose the FC.
    Peer->Answer(SfdaEnvelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>Product Not Found</faultstring>"
                              "<detail><ServiceError><FC>80506</FC></ServiceError></detail></S:Fault>"),
                 500);
    const auto service = AcceptSOAP::GetAcceptService(true, "", Transport());
    AcceptServiceRequest request;
    try {
        (void)service->notifyAccept(request);
        FAIL() << "no fault raised";
    } catch (const ServiceError& E) {
        EXPECT_EQ(E.FC(), "80506");
        EXPECT_EQ(E.Message(), "Product Not Found");
    }
    // Here the status comes with an empty body, so there is no fault to read and the caller gets
    // the HTTP exception with its code instead.
    Peer->Answer("", 401);
    try {
        (void)service->notifyAccept(request);
        FAIL() << "no failure raised";
    } catch (const ESOAPHTTPException& E) {
        EXPECT_EQ(E.StatusCode(), 401);
    }
}

TEST_F(sfdaSOAPPeer, TheTransportKeepsCredentialsSafe) {
    Peer->Answer(SfdaEnvelope("<AcceptServiceResponse/>"));
    AcceptServiceRequest request;
    // A peer that the trusted CAs did not sign is refused.
    {
        auto rio = std::make_shared<THTTPRIO>();
        // The folder has to outlive the call below, since the transport is given only the path of
        // the certificate in it.
        kvtest::TempDir other;
        // The peer's certificate is not signed by this one, so the handshake has to fail even
        // though a trusted file is set.
        rio->SetVerifyFile(kvtest::MakeSelfSigned(other, "other", "/CN=Other CA", "DNS:other.test").Cert);
        EXPECT_THROW((void)AcceptSOAP::GetAcceptService(true, "", rio)->notifyAccept(request), ESOAPHTTPException);
    }
    // Credentials never go to plain http, not even when a WSDL address says so.
    {
        auto rio = Transport();
        // The given location is plain http and names the peer's own port. The path /ws/a occurs
        // nowhere else in the test, so a request that did get through could be told apart below.
        EXPECT_THROW((void)AcceptSOAP::GetAcceptService(true, "http://" + Peer->Host() + "/ws/a?wsdl", rio)
                         ->notifyAccept(request),
                     ESOAPHTTPException);
    }
    // A caller's transport survives a failed call and serves the next one.
    auto rio = Transport();
    // Binds the transport by URL to an address where the call fails. The same object is then bound
    // by WSDL to the peer, so it must keep its CA file and credentials but drop the failed
    // address.
    EXPECT_THROW((void)AcceptSOAP::GetAcceptService(false, "https://127.0.0.1:1/ws/AcceptService/AcceptService", rio)
                     ->notifyAccept(request),
                 ESOAPHTTPException);
    const auto service = AcceptSOAP::GetAcceptService(true, "", rio);
    const auto response = service->notifyAccept(request);
    // The answer was an empty element, which is valid: the id is unflagged and the product list is
    // empty.
    EXPECT_FALSE(response->NOTIFICATIONID_Specified());
    EXPECT_EQ(response->PRODUCTLIST().Count(), 0);
    // Requests are read oldest first, so this would return the plain http call, with its path
    // /ws/a, if the peer had recorded it.
    const auto sent = Peer->NextRequest();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(TDON_Value::Values(sent.get(), "path")->ToString(), "/ws/AcceptService/AcceptService");
}
