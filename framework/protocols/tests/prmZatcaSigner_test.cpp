// The signer library libzatca_api.so, judged by outside peers: openssl makes
// a secp256k1 test CA and the signing certificate; xmlstarlet, xmllint,
// openssl and xmlsec1 recompute the digests and check the signature.

#include "framework/protocols/prmEInvoices.h"
#include "framework/objects/prmClasses.h"
#include "framework/protocols/tests/kvXMLTesting.h"
#include "framework/protocols/tests/prmEInvoicesTesting.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlNetEncoding.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using einvoicetest::ReadFile;
using einvoicetest::TInvoice;

const char* const NsOptions[] = {
    "-N", "ext=urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2",
    "-N", "cac=urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2",
    "-N", "cbc=urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2",
    "-N", "ds=http://www.w3.org/2000/09/xmldsig#",
    "-N", "xades=http://uri.etsi.org/01903/v1.3.2#",
};

void WriteFile(const std::string& Name, const std::string& Text) {
    std::ofstream(Name, std::ios::binary) << Text;
}

// Runs a tool, expecting success; its output.
std::string RunOk(const std::vector<std::string>& Args, const std::string& Input = "") {
    int status = -1;
    std::string output = kvtest::RunTool(Args, Input, status);
    EXPECT_EQ(status, 0) << Args[0] << " " << (Args.size() > 1 ? Args[1] : "");
    return output;
}

std::string Trimmed(std::string Text) {
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
        Text.pop_back();
    return Text;
}

std::string Base64Of(const std::string& Bytes) {
    return rtl::Base64Encode(Bytes.data(), Bytes.size());
}

std::string BytesOf(const std::string& Base64) {
    const TBytes bytes = rtl::Base64Decode(Base64);
    return std::string(bytes.begin(), bytes.end());
}

// xmlstarlet ed -P with the UBL prefixes and the given edits.
std::string Edit(const std::string& Document, const std::vector<std::string>& Edits) {
    std::vector<std::string> args{"xmlstarlet", "ed", "-P"};
    args.insert(args.end(), std::begin(NsOptions), std::end(NsOptions));
    args.insert(args.end(), Edits.begin(), Edits.end());
    return RunOk(args, Document);
}

std::string Select(const std::string& Document, const std::string& XPath) {
    std::vector<std::string> args{"xmlstarlet", "sel"};
    args.insert(args.end(), std::begin(NsOptions), std::end(NsOptions));
    args.insert(args.end(), {"-t", "-v", XPath});
    return Trimmed(RunOk(args, Document));
}

// The fields of a QR text, by tag.
std::map<int, std::string> QRFields(const std::string& QR) {
    std::map<int, std::string> fields;
    for (const auto& [tag, value] : prmClasses::prmReadTLV(QR))
        EXPECT_TRUE(fields.emplace(tag, value).second) << "tag " << tag << " twice";
    return fields;
}

const std::string QRObject = "//cac:AdditionalDocumentReference[cbc:ID='QR']//cbc:EmbeddedDocumentBinaryObject";
const std::string PropertiesDigest = "//ds:Reference[@URI='#xadesSignedProperties']/ds:DigestValue";

bool HavePeers() {
    for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "xmlsec1", "base64"})
        if (!kvtest::HaveTool(tool)) return false;
    return true;
}

#define REQUIRE_PEERS()                                                                                                \
    if (!HavePeers()) GTEST_SKIP() << "openssl, xmlstarlet, xmllint (libxml2-utils) or xmlsec1 is not installed"

// The bytes of a certificate's own signature, as `openssl x509 -text` shows
// them (hex pairs after the last "Signature Value:").
std::string CertificateSignatureBytes(const std::string& PemFile) {
    const std::string text = RunOk({"openssl", "x509", "-in", PemFile, "-text", "-noout"});
    const size_t at = text.rfind("Signature Value:");
    std::string bytes;
    std::string hex;
    for (size_t i = text.find('\n', at); i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) continue;
        hex.push_back(text[i]);
        if (hex.size() == 2) {
            bytes.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
            hex.clear();
        }
    }
    return bytes;
}

// A secp256k1 test CA and a signing certificate it issued, made by openssl.
class TSignerTest : public ::testing::Test {
protected:
    static constexpr const char* Serial = "379112742831380471835263969587287663520528387";

    void SetUp() override {
        if (!HavePeers()) return;
        prmEInvoices::SetZatcaLibName(""); // the library beside the program
        MakeKey("ca.key", "secp256k1");
        RunOk({"openssl", "req", "-x509", "-new", "-key", Dir.File("ca.key"), "-subj",
               "/DC=local/DC=example/CN=Test-SubCA-1", "-days", "3650", "-sha256", "-out", Dir.File("ca.pem")});
        MakeKey("signer.key", "secp256k1");
        RunOk({"openssl", "req", "-new", "-key", Dir.File("signer.key"), "-subj", "/C=SA/O=Seller/CN=EGS-1", "-out",
               Dir.File("signer.csr")});
        RunOk({"openssl", "x509", "-req", "-in", Dir.File("signer.csr"), "-CA", Dir.File("ca.pem"), "-CAkey",
               Dir.File("ca.key"), "-set_serial", Serial, "-days", "365", "-sha256", "-out", Dir.File("signer.pem")});
        RunOk({"openssl", "pkey", "-in", Dir.File("signer.key"), "-pubout", "-out", Dir.File("signer.pub")});
    }

    void MakeKey(const std::string& Name, const std::string& Curve) {
        RunOk({"openssl", "ecparam", "-name", Curve, "-genkey", "-noout", "-out", Dir.File(Name)});
    }

    // The Base64 body of a PEM file on one line.
    std::string PemBody(const std::string& Name) { return TZatcaAPI::CorrectText(ReadFile(Dir.File(Name))); }

    // The test invoice with the signer's keys and certificate.
    void FillInvoice(TCustomEInvoice& Invoice) {
        einvoicetest::FillInvoice(Invoice);
        Invoice.PrivateKey = ReadFile(Dir.File("signer.key"));
        Invoice.PublicKey = PemBody("signer.pub");
        const std::string certificate = PemBody("signer.pem");
        Invoice.Certificate = Base64Of(certificate);
    }

    // The test invoice signed by the library, which must not refuse it.
    std::string Signed(TInvoice& Invoice) {
        FillInvoice(Invoice);
        std::string signedXML = Invoice.Writer()->Generate();
        EXPECT_EQ(Invoice.Writer()->Errors(), "");
        return signedXML;
    }

    // The canonical invoice as the authority's transforms give it, by peers.
    std::string PeerCanonical(const std::string& Signed) {
        const std::string stripped = Edit(Signed, {"-d", "/*/ext:UBLExtensions", "-d", "/*/cac:Signature", "-d",
                                                   "/*/cac:AdditionalDocumentReference[cbc:ID='QR']"});
        WriteFile(Dir.File("stripped.xml"), stripped);
        return RunOk({"xmllint", "--nonet", "--c14n11", Dir.File("stripped.xml")});
    }

    std::string PeerHash(const std::string& Canonical) {
        return Trimmed(RunOk({"sh", "-c", "openssl dgst -sha256 -binary | base64"}, Canonical));
    }

    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TSignerTest, PeersRecomputeTheHashAndVerifyTheSignature) {
    REQUIRE_PEERS();
    TInvoice invoice;
    const std::string signedXML = Signed(invoice);
    ASSERT_EQ(kvxmltest::Lint(signedXML).Status, 0) << signedXML;

    const std::string canonical = PeerCanonical(signedXML);
    const std::string hash = PeerHash(canonical);
    const std::string signedInfo = "//ds:Signature/ds:SignedInfo";
    EXPECT_EQ(Select(signedXML, signedInfo + "/ds:Reference[@Id='invoiceSignedData']/ds:DigestValue"), hash);
    EXPECT_EQ(invoice.Writer()->Hash(), hash);
    EXPECT_EQ(Select(signedXML, signedInfo + "/ds:SignatureMethod/@Algorithm"),
              "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256");

    const std::map<int, std::string> qr = QRFields(invoice.Writer()->Barcode());
    EXPECT_EQ(Select(signedXML, "//cac:AdditionalDocumentReference[cbc:ID='QR']//cbc:EmbeddedDocumentBinaryObject"),
              invoice.Writer()->Barcode());
    // A simplified invoice: tags 1 to 7, the public key and the certificate's signature.
    ASSERT_EQ(qr.size(), 9u);
    EXPECT_EQ(qr.at(1), "Seller & Co");
    EXPECT_EQ(qr.at(2), "300000000000003");
    EXPECT_EQ(qr.at(3), "2024-05-06T13:04:05");
    // The invoice rounds 315.01 with tax to 315.00 payable: the QR shows what is paid.
    EXPECT_EQ(Select(signedXML, "//cac:LegalMonetaryTotal/cbc:PayableRoundingAmount"), "-0.01");
    EXPECT_EQ(qr.at(4), "315.00");
    EXPECT_EQ(qr.at(5), "41.09");
    EXPECT_EQ(qr.at(6), hash);
    const std::string signature = Select(signedXML, "//ds:Signature/ds:SignatureValue");
    EXPECT_EQ(qr.at(7), signature);

    // The signature is ECDSA-SHA256 over the 32 hash bytes, with the certificate's key.
    WriteFile(Dir.File("hash.bin"), BytesOf(hash));
    WriteFile(Dir.File("signature.der"), BytesOf(signature));
    const std::string certificate = Select(signedXML, "//ds:KeyInfo/ds:X509Data/ds:X509Certificate");
    EXPECT_EQ(certificate, PemBody("signer.pem"));
    WriteFile(Dir.File("doc.pem"), "-----BEGIN CERTIFICATE-----\n" + certificate + "\n-----END CERTIFICATE-----\n");
    RunOk({"openssl", "x509", "-in", Dir.File("doc.pem"), "-pubkey", "-noout", "-out", Dir.File("doc.pub")});
    EXPECT_EQ(RunOk({"openssl", "dgst", "-sha256", "-verify", Dir.File("doc.pub"), "-signature",
                     Dir.File("signature.der"), Dir.File("hash.bin")}),
              "Verified OK\n");
    EXPECT_EQ(qr.at(8), RunOk({"openssl", "pkey", "-pubin", "-in", Dir.File("doc.pub"), "-outform", "DER"}));
    EXPECT_EQ(qr.at(9), CertificateSignatureBytes(Dir.File("doc.pem")));
    WriteFile(Dir.File("other.bin"), BytesOf(hash).substr(1) + "x");
    int status = 0;
    kvtest::RunTool({"openssl", "dgst", "-sha256", "-verify", Dir.File("doc.pub"), "-signature",
                     Dir.File("signature.der"), Dir.File("other.bin")},
                    status);
    EXPECT_NE(status, 0);
}

TEST_F(TSignerTest, SignedPropertiesCarryTheCertificate) {
    REQUIRE_PEERS();
    TInvoice invoice;
    const std::string signedXML = Signed(invoice);
    const std::string cert =
        "//xades:SignedProperties/xades:SignedSignatureProperties/xades:SigningCertificate/xades:Cert";
    EXPECT_EQ(Select(signedXML, cert + "/xades:IssuerSerial/ds:X509IssuerName"),
              "CN=Test-SubCA-1, DC=example, DC=local");
    EXPECT_EQ(Select(signedXML, cert + "/xades:IssuerSerial/ds:X509SerialNumber"), Serial);
    // The authority's digest form: SHA-256 of the certificate's Base64 text, as hex, in Base64.
    const std::string hex = Trimmed(RunOk({"sh", "-c", "openssl dgst -sha256 -r | cut -c1-64"}, PemBody("signer.pem")));
    EXPECT_EQ(Select(signedXML, cert + "/xades:CertDigest/ds:DigestValue"), Base64Of(hex));
    // The samples' form: UTC with no zone letter, the present time.
    const std::string time = Select(signedXML, "//xades:SignedProperties//xades:SigningTime");
    ASSERT_EQ(time.size(), 19u) << time;
    const double signedAt = rtl::EncodeDateTime(std::stoi(time.substr(0, 4)), std::stoi(time.substr(5, 2)),
                                                std::stoi(time.substr(8, 2)), std::stoi(time.substr(11, 2)),
                                                std::stoi(time.substr(14, 2)), std::stoi(time.substr(17, 2)), 0);
    const double now = 25569.0 + static_cast<double>(std::time(nullptr)) / 86400;
    EXPECT_LT(std::abs(now - signedAt), 1.0 / 24) << time; // within the hour, for a loaded machine
}

// The form the portal hashes the signed properties in: the element's text
// as the document holds it, xmlns:xades on it and xmlns:ds first on each ds:
// element. Made here with sed and digested by openssl.
std::string PeerSignedPropertiesDigest(const std::string& Signed) {
    const size_t start = Signed.find("<xades:SignedProperties");
    const std::string close = "</xades:SignedProperties>";
    const size_t end = Signed.find(close);
    if (start == std::string::npos || end == std::string::npos) return "no xades:SignedProperties";
    const std::string element = Signed.substr(start, end + close.size() - start);
    const std::string declared =
        RunOk({"sed", "-e", "s|<xades:SignedProperties |&xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" |", "-e",
               "s|<ds:[A-Za-z0-9]*|& xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"|g"},
              element);
    const std::string hex = Trimmed(RunOk({"sh", "-c", "openssl dgst -sha256 -r | cut -c1-64"}, declared));
    return Base64Of(hex);
}

// xmlsec1 signs a copy whose filters are written as the XPath filter meant
// them, and registers the signed properties' Id: its invoice digest is ours.
// The signed-properties digest is the portal's form, not xmlsec1's inclusive
// canonical one.
TEST_F(TSignerTest, XmlsecGivesTheSameDigests) {
    REQUIRE_PEERS();
    TInvoice invoice;
    const std::string signedXML = Signed(invoice);
    std::vector<std::string> edits;
    const char* parts[] = {"ext:UBLExtensions", "cac:Signature", "cac:AdditionalDocumentReference[cbc:ID='QR']"};
    for (int i = 0; i < 3; ++i) {
        const std::string filter = "(//ds:Transform/ds:XPath)[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(Select(signedXML, filter), std::string("not(//ancestor-or-self::") + parts[i] + ")");
        edits.insert(edits.end(), {"-u", filter, "-v", std::string("not(ancestor-or-self::") + parts[i] + ")"});
    }
    WriteFile(Dir.File("template.xml"), Edit(signedXML, edits));
    RunOk({"xmlsec1", "--sign", "--privkey-pem", Dir.File("signer.key"), "--id-attr:Id",
           "http://uri.etsi.org/01903/v1.3.2#:SignedProperties", "--output", Dir.File("xmlsec.xml"),
           Dir.File("template.xml")});
    const std::string peer = ReadFile(Dir.File("xmlsec.xml"));
    const std::string reference = "//ds:Signature/ds:SignedInfo/ds:Reference";
    EXPECT_EQ(Select(peer, reference + "[@Id='invoiceSignedData']/ds:DigestValue"),
              Select(signedXML, reference + "[@Id='invoiceSignedData']/ds:DigestValue"));
    EXPECT_EQ(Select(signedXML, reference + "[@URI='#xadesSignedProperties']/ds:DigestValue"),
              PeerSignedPropertiesDigest(signedXML));
}

// The QR total the samples carry, by peers: the payable amount where a
// payable rounding amount other than zero is written, else the total with tax.
std::string PeerQRTotal(const std::string& Document) {
    const std::string totals = "/*/cac:LegalMonetaryTotal/cbc:";
    // A rounding amount holding a digit other than 0.
    const bool rounded =
        Select(Document, "count(" + totals + "PayableRoundingAmount[translate(., '0.-+ ', '') != ''])") == "1";
    return Select(Document, totals + (rounded ? "PayableAmount" : "TaxInclusiveAmount"));
}

// Text with its one From replaced by To; xmlstarlet would write the whole
// document anew, and so change the text of the signed properties.
std::string Replaced(const std::string& Text, const std::string& From, const std::string& To) {
    const size_t at = Text.find(From);
    EXPECT_NE(at, std::string::npos) << From;
    EXPECT_EQ(Text.find(From, at + 1), std::string::npos) << From;
    return at == std::string::npos ? Text : Text.substr(0, at) + To + Text.substr(at + From.size());
}

// The validator's verdict on a document, as compact JSON.
std::string Verdict(TInvoice& Invoice, const std::string& Document) {
    return kvDON::JsonSaveString(Invoice.Writer()->ValidateXMLJson(Document).get(), {sroCompact});
}

// The authority's eight signed samples: the validator finds their hashes,
// signatures, certificate digests, signed-properties digests and QR texts
// (tag 8 on standard documents too, tag 9 on simplified ones only, tag 4 the
// payable amount where it is rounded) as they carry them.
TEST_F(TSignerTest, TheAuthoritysSamplesValidate) {
    REQUIRE_PEERS();
    KV_REQUIRE_SAMPLES(folder);
    TInvoice invoice;
    for (const char* sample : einvoicetest::Samples) {
        SCOPED_TRACE(sample);
        const std::string document = ReadFile(folder + "/" + sample);
        ASSERT_FALSE(document.empty());
        EXPECT_EQ(PeerSignedPropertiesDigest(document), Select(document, PropertiesDigest));
        EXPECT_EQ(PeerHash(PeerCanonical(document)),
                  Select(document, "//ds:Reference[@Id='invoiceSignedData']/ds:DigestValue"));
        const bool standard = Select(document, "/*/cbc:InvoiceTypeCode/@name") == "0100000";
        EXPECT_EQ(standard, std::string(sample).starts_with("Standard"));
        const std::map<int, std::string> qr = QRFields(Select(document, QRObject));
        EXPECT_EQ(qr.size(), standard ? 8u : 9u);
        EXPECT_EQ(qr.at(4), PeerQRTotal(document));
        EXPECT_EQ(qr.at(6), Select(document, "//ds:Reference[@Id='invoiceSignedData']/ds:DigestValue"));
        EXPECT_EQ(Verdict(invoice, document),
                  R"({"Hash":")" + Select(document, "//ds:Reference[@Id='invoiceSignedData']/ds:DigestValue") +
                      R"(","IsValid":true,"Validation":{"State":"valid","Errors":[]}})");
    }
    const std::string rounded = ReadFile(folder + "/Standard Invoice with Payable Rounding Adjustment.xml");
    EXPECT_EQ(QRFields(Select(rounded, QRObject)).at(4), "1000.00");
    EXPECT_EQ(Select(rounded, "//cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"), "1000.01");
}

// The signer, run on a sample at the sample's signing time with its
// certificate and the SDK's dummy key, writes the sample's digests: the
// invoice hash and the signed-properties digest, and the QR tags but the
// signature's (ECDSA signatures differ from run to run). What it wrote
// validates, and its signed-properties digest is the peers' too.
TEST_F(TSignerTest, SigningASampleAsItWasSignedGivesItsDigests) {
    REQUIRE_PEERS();
    KV_REQUIRE_SAMPLES(folder);
    const std::string key = ReadFile(folder + "/ec-secp256k1-priv-key.pem"); // test data only
    const std::string certificate = Trimmed(ReadFile(folder + "/cert.pem"));
    TInvoice invoice;
    for (const char* sample : einvoicetest::Samples) {
        SCOPED_TRACE(sample);
        const std::string document = ReadFile(folder + "/" + sample);
        TDON_Object request(nullptr);
        request.Add("XML", document);
        request.Add("PrivateKey", key);
        request.Add("Certificate", certificate);
        request.Add("SigningTime", Select(document, "//xades:SigningTime"));
        const std::string answerText = prmEInvoices::ZatcaLib().Call(3, kvDON::JsonSaveString(&request, {sroCompact}));
        std::unique_ptr<TDON_Value> answer = kvDON::JsonParseValueString(answerText, {});
        const TDON_Value* signedMember = TDON_Value::Values(answer.get(), "SignedXML");
        ASSERT_NE(signedMember, nullptr) << answerText;
        const std::string signedXML = signedMember->ToString();

        EXPECT_EQ(Select(signedXML, PropertiesDigest), Select(document, PropertiesDigest));
        EXPECT_EQ(PeerSignedPropertiesDigest(signedXML), Select(document, PropertiesDigest));
        EXPECT_EQ(Select(signedXML, "//xades:SigningTime"), Select(document, "//xades:SigningTime"));
        const std::string reference = "//ds:Reference[@Id='invoiceSignedData']/ds:DigestValue";
        EXPECT_EQ(Select(signedXML, reference), Select(document, reference));
        std::map<int, std::string> ours = QRFields(Select(signedXML, QRObject));
        std::map<int, std::string> theirs = QRFields(Select(document, QRObject));
        EXPECT_EQ(ours.at(7), Select(signedXML, "//ds:SignatureValue"));
        ours.erase(7);
        theirs.erase(7);
        EXPECT_EQ(ours, theirs);
        EXPECT_NE(Verdict(invoice, signedXML).find(R"("IsValid":true)"), std::string::npos)
            << Verdict(invoice, signedXML);
    }
}

// The digest is of the text as written: the same properties with an empty
// element written out in full are other bytes, and need their own digest.
TEST_F(TSignerTest, TheSignedPropertiesDigestIsOfTheTextAsWritten) {
    REQUIRE_PEERS();
    KV_REQUIRE_SAMPLES(folder);
    TInvoice invoice;
    const std::string document = ReadFile(folder + "/Standard_Invoice.xml");
    const std::string method = "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"";
    const std::string certDigest = "\n                                                    <ds:DigestValue>ZDMw";
    const std::string expanded =
        Replaced(document, method + "/>" + certDigest, method + "></ds:DigestMethod>" + certDigest);
    EXPECT_NE(Verdict(invoice, expanded).find("The signed-properties digest does not match"), std::string::npos);
    // Given the digest of its own text (made by sed and openssl), it validates again.
    const std::string digest = PeerSignedPropertiesDigest(expanded);
    EXPECT_NE(digest, Select(document, PropertiesDigest));
    const std::string redigested = Replaced(expanded, Select(document, PropertiesDigest), digest);
    EXPECT_NE(Verdict(invoice, redigested).find(R"("IsValid":true)"), std::string::npos)
        << Verdict(invoice, redigested);
}

// Line ends are read as XML reads them: a sample copied with CR LF or with
// lone CR line ends validates as the sample does.
TEST_F(TSignerTest, ASampleWithOtherLineEndsValidates) {
    REQUIRE_PEERS();
    KV_REQUIRE_SAMPLES(folder);
    TInvoice invoice;
    for (const char* sample : einvoicetest::Samples) {
        const std::string document = ReadFile(folder + "/" + sample);
        ASSERT_NE(document.find('\n'), std::string::npos) << sample;
        ASSERT_EQ(document.find('\r'), std::string::npos) << sample;
        for (const char* ending : {"\r\n", "\r"}) {
            SCOPED_TRACE(std::string(sample) + (ending[1] ? " CR LF" : " CR"));
            std::string copy;
            for (const char c : document)
                copy += c == '\n' ? std::string(ending) : std::string(1, c);
            EXPECT_EQ(Verdict(invoice, copy), Verdict(invoice, document));
            EXPECT_NE(Verdict(invoice, copy).find(R"("IsValid":true)"), std::string::npos) << Verdict(invoice, copy);
        }
    }
}

// Found by its tags in the text, the element must be certain: a comment
// holding the tags too makes the validator refuse rather than guess.
TEST_F(TSignerTest, SignedPropertiesTagsTwiceInTheTextAreRefused) {
    REQUIRE_PEERS();
    KV_REQUIRE_SAMPLES(folder);
    TInvoice invoice;
    const std::string document = ReadFile(folder + "/Simplified_Invoice.xml");
    for (const char* comment : {"<!-- <xades:SignedProperties Id=\"x\"> -->", "<!-- </xades:SignedProperties> -->"}) {
        SCOPED_TRACE(comment);
        std::string changed = document;
        changed.insert(changed.find("<xades:SignedSignatureProperties>"), comment);
        EXPECT_NE(Verdict(invoice, changed).find("does not hold the tags of xades:SignedProperties exactly once"),
                  std::string::npos)
            << Verdict(invoice, changed);
    }
}

// A QR that differs from the document is named by the tags that differ.
TEST_F(TSignerTest, TheValidatorNamesTheQRTagsThatDiffer) {
    REQUIRE_PEERS();
    KV_REQUIRE_SAMPLES(folder);
    TInvoice invoice;
    const std::string document = ReadFile(folder + "/Standard Invoice with Payable Rounding Adjustment.xml");
    std::map<int, std::string> fields = QRFields(Select(document, QRObject));
    ASSERT_EQ(fields.size(), 8u);
    fields[4] = "1000.01"; // the total with tax in place of the payable amount
    fields[9] = "extra";
    std::vector<std::string> values(9);
    for (const auto& [tag, value] : fields)
        values[tag - 1] = value;
    const std::string qr = Select(document, QRObject);
    const std::string changed = Replaced(document, qr, prmClasses::prmBytesTLV(values));
    const std::string verdict = Verdict(invoice, changed);
    EXPECT_NE(verdict.find("The QR text does not match at tag 4"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("The QR text does not match at tag 9"), std::string::npos) << verdict;
    EXPECT_EQ(verdict.find("at tag 8"), std::string::npos) << verdict;
    const std::string unreadable = Replaced(document, qr, "AQNBQg==");
    EXPECT_NE(Verdict(invoice, unreadable).find("The QR text cannot be read"), std::string::npos);
}

TEST_F(TSignerTest, TheLibraryValidatesWhatItSignedAndCatchesAChange) {
    REQUIRE_PEERS();
    TInvoice invoice;
    const std::string signedXML = Signed(invoice);
    std::unique_ptr<TDON_Value> answer = invoice.Writer()->ValidateXMLJson(signedXML);
    const auto* valid = dynamic_cast<const TDON_Boolean*>(TDON_Value::Values(answer.get(), "IsValid"));
    ASSERT_NE(valid, nullptr);
    EXPECT_TRUE(valid->Value()) << kvDON::JsonSaveString(answer.get(), {});
    const std::string changed = Edit(signedXML, {"-u", "/*/cac:LegalMonetaryTotal/cbc:PayableAmount", "-v", "1.00"});
    answer = invoice.Writer()->ValidateXMLJson(changed);
    const std::string text = kvDON::JsonSaveString(answer.get(), {sroCompact});
    EXPECT_NE(text.find(R"("IsValid":false)"), std::string::npos) << text;
    EXPECT_NE(text.find("The invoice digest does not match"), std::string::npos) << text;
    EXPECT_NE(text.find("The QR text does not match"), std::string::npos) << text;
}

TEST_F(TSignerTest, KeysInBase64AndTheFirstInvoiceHash) {
    REQUIRE_PEERS();
    TInvoice invoice;
    FillInvoice(invoice);
    invoice.PrivateKey = PemBody("signer.key"); // the SEC1 key's Base64 body
    invoice.PublicKey.clear();
    const std::string signedXML = invoice.Writer()->Generate();
    ASSERT_EQ(invoice.Writer()->Errors(), "");
    EXPECT_EQ(Select(signedXML, "//cac:AdditionalDocumentReference[cbc:ID='PIH']//cbc:EmbeddedDocumentBinaryObject"),
              TEInvoiceSAWriter::FirstPIH);
    EXPECT_EQ(invoice.Writer()->Hash(), PeerHash(PeerCanonical(signedXML)));
}

// The QR example of the authority's guide: tags 1 to 5 of a signed document
// holding its values are the example's bytes.
TEST_F(TSignerTest, SallaQRExample) {
    REQUIRE_PEERS();
    TInvoice invoice;
    FillInvoice(invoice);
    const std::string document =
        Edit(invoice.Writer()->UnsignedXML(),
             {"-u", "/*/cac:AccountingSupplierParty//cac:PartyLegalEntity/cbc:RegistrationName",
              "-v", "Salla",
              "-u", "/*/cac:AccountingSupplierParty//cac:PartyTaxScheme/cbc:CompanyID",
              "-v", "1234567891",
              "-u", "/*/cbc:IssueDate",
              "-v", "2021-07-12",
              "-u", "/*/cbc:IssueTime",
              "-v", "14:25:09Z",
              "-u", "/*/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount",
              "-v", "100.00",
              "-u", "/*/cac:TaxTotal[1]/cbc:TaxAmount",
              "-v", "15.00"});
    std::unique_ptr<TDON_Value> answer = invoice.Writer()->SignXMLJson(document);
    const TDON_Value* qr = TDON_Value::Values(answer.get(), "QR");
    ASSERT_NE(qr, nullptr) << kvDON::JsonSaveString(answer.get(), {});
    std::map<int, std::string> fields = QRFields(qr->ToString());
    fields.erase(fields.upper_bound(5), fields.end()); // the guide's example has tags 1 to 5
    std::vector<std::string> values;
    for (const auto& field : fields)
        values.push_back(field.second);
    EXPECT_EQ(prmClasses::prmTextTLV(values),
              "AQVTYWxsYQIKMTIzNDU2Nzg5MQMUMjAyMS0wNy0xMlQxNDoyNTowOVoEBjEwMC4wMAUFMTUuMDA=");
}

TEST_F(TSignerTest, QRValuesCountBytesAndOver255AreRefused) {
    REQUIRE_PEERS();
    const std::string arabic = "\xd8\xb4\xd8\xb1\xd9\x83\xd8\xa9"; // four letters, eight bytes
    struct TCase {
        std::string Name;
        bool Signed;
    } cases[] = {
        {arabic, true}, {std::string(255, 'a'), true}, {std::string(254, 'a') + "\xd8\xb4", false}, // 256 bytes
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name.size());
        TInvoice invoice;
        FillInvoice(invoice);
        invoice.Supplier.GetData("RegistrationName") = c.Name;
        const std::string signedXML = invoice.Writer()->Generate();
        if (!c.Signed) {
            EXPECT_NE(invoice.Writer()->Errors().find("at most 255 fit"), std::string::npos)
                << invoice.Writer()->Errors();
            EXPECT_EQ(signedXML, "");
            continue;
        }
        ASSERT_EQ(invoice.Writer()->Errors(), "");
        const std::string qr = BytesOf(invoice.Writer()->Barcode());
        EXPECT_EQ(static_cast<unsigned char>(qr[1]), c.Name.size());
        EXPECT_EQ(qr.substr(2, c.Name.size()), c.Name);
    }
}

TEST_F(TSignerTest, RefusalsAreAnswersWithTheReason) {
    REQUIRE_PEERS();
    MakeKey("p256.key", "prime256v1");
    MakeKey("other.key", "secp256k1");
    RunOk({"openssl", "pkey", "-in", Dir.File("other.key"), "-pubout", "-out", Dir.File("other.pub")});
    struct TCase {
        std::string Name, Error;
        std::function<void(TCustomEInvoice&)> Change;
        std::string XML;
    } cases[] = {
        {"no key", "The request holds no private key", [](TCustomEInvoice& I) { I.PrivateKey.clear(); }, ""},
        {"no certificate", "The request holds no certificate", [](TCustomEInvoice& I) { I.Certificate.clear(); }, ""},
        {"another curve", "The private key is not an ECDSA key on secp256k1",
         [this](TCustomEInvoice& I) { I.PrivateKey = ReadFile(Dir.File("p256.key")); }, ""},
        {"another key", "The private key does not belong to the certificate",
         [this](TCustomEInvoice& I) { I.PrivateKey = ReadFile(Dir.File("other.key")); }, ""},
        {"another public key", "The public key does not belong to the certificate",
         [this](TCustomEInvoice& I) { I.PublicKey = PemBody("other.pub"); }, ""},
        {"not XML", "The XML is not well-formed", [](TCustomEInvoice&) {}, "<Invoice>"},
        {"a DTD", "The XML has a document type declaration", [](TCustomEInvoice&) {},
         "<!DOCTYPE Invoice [<!ENTITY e \"x\">]><Invoice>&e;</Invoice>"},
        {"no signature block", "The document has no", [](TCustomEInvoice&) {}, "<Invoice/>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoice invoice;
        FillInvoice(invoice);
        c.Change(invoice);
        const std::string xml = c.XML.empty() ? invoice.Writer()->UnsignedXML() : c.XML;
        const std::string answer = kvDON::JsonSaveString(invoice.Writer()->SignXMLJson(xml).get(), {sroCompact});
        EXPECT_NE(answer.find(R"("IsValid":false)"), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.Error), std::string::npos) << answer;
        EXPECT_EQ(answer.find("SignedXML"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("PRIVATE"), std::string::npos) << answer;
    }
}

TEST_F(TSignerTest, ADocumentChainedToAnotherInvoiceIsRefused) {
    REQUIRE_PEERS();
    TInvoice invoice;
    FillInvoice(invoice);
    const std::string first = invoice.Writer()->UnsignedXML(); // chained to no invoice
    invoice.PIH = "z5F9qsS6oWyDhehD8u8S0DaxV+2CUiUz9Y+UsR61JgQ="; // a previous invoice's hash
    const std::string answer = kvDON::JsonSaveString(invoice.Writer()->SignXMLJson(first).get(), {sroCompact});
    EXPECT_NE(answer.find("The document's previous-invoice hash differs from the request's PIH"), std::string::npos)
        << answer;
    const std::string chained = invoice.Writer()->UnsignedXML();
    EXPECT_NE(
        kvDON::JsonSaveString(invoice.Writer()->SignXMLJson(chained).get(), {sroCompact}).find(R"("IsValid":true)"),
        std::string::npos);
}
