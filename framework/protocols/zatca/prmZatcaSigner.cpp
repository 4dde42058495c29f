#include "framework/protocols/zatca/prmZatcaSigner.h"

#include "base/commons/kvDON.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// A refusal of the request; its message goes into the answer's "Errors".
class ESignerError : public Exception {
public:
    using Exception::Exception;
};

const char* const EcdsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";
const char* const SignedPropertiesId = "xadesSignedProperties";

// --- owners of library objects ---------------------------------------------------

template <auto Free> struct TFreeWith {
    template <typename T> void operator()(T* Object) const { Free(Object); }
};
using TXmlDoc = std::unique_ptr<xmlDoc, TFreeWith<xmlFreeDoc>>;
using TXPathContext = std::unique_ptr<xmlXPathContext, TFreeWith<xmlXPathFreeContext>>;
using TXPathObject = std::unique_ptr<xmlXPathObject, TFreeWith<xmlXPathFreeObject>>;
using TPKey = std::unique_ptr<EVP_PKEY, TFreeWith<EVP_PKEY_free>>;
using TX509 = std::unique_ptr<X509, TFreeWith<X509_free>>;
using TBio = std::unique_ptr<BIO, TFreeWith<BIO_free_all>>;
using TMdContext = std::unique_ptr<EVP_MD_CTX, TFreeWith<EVP_MD_CTX_free>>;
using TBigNum = std::unique_ptr<BIGNUM, TFreeWith<BN_free>>;

void FreeXmlChars(xmlChar* Text) {
    xmlFree(Text);
}
using TXmlText = std::unique_ptr<xmlChar, TFreeWith<FreeXmlChars>>;

void FreeOpenSSLText(char* Text) {
    OPENSSL_free(Text);
}
using TOpenSSLText = std::unique_ptr<char, TFreeWith<FreeOpenSSLText>>;

// A copy of secret text that is wiped when it goes.
class TSecret {
public:
    explicit TSecret(std::string Text) : FText(std::move(Text)) {}
    TSecret(const TSecret&) = delete;
    TSecret& operator=(const TSecret&) = delete;
    ~TSecret() { OPENSSL_cleanse(FText.data(), FText.size()); }
    const std::string& Text() const { return FText; }

private:
    std::string FText;
};

// --- encodings and digests ---------------------------------------------------------

std::string Base64(const void* Data, size_t Size) {
    return rtl::Base64Encode(Data, Size);
}

std::array<unsigned char, 32> Sha256(std::string_view Bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int size = 0;
    if (EVP_Digest(Bytes.data(), Bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32)
        throw ESignerError("Cannot compute a SHA-256 digest");
    return digest;
}

// The authority's form of a digest: lower-case hex text, in Base64.
std::string HexDigestText(std::string_view Bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : Sha256(Bytes)) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return Base64(hex.data(), hex.size());
}

// The Base64 body of PEM text (marker lines left out), or the text itself.
std::string PemBody(std::string_view Text) {
    if (Text.find("-----BEGIN") == std::string_view::npos) return std::string(Text);
    std::string body;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find('\n', start);
        if (end == std::string_view::npos) end = Text.size();
        const std::string_view line = Text.substr(start, end - start);
        if (!line.starts_with("-----")) body += line;
        start = end + 1;
    }
    return body;
}

// The DER bytes of PEM or Base64 text; the copies made on the way are wiped,
// since the text may be a private key.
std::vector<unsigned char> DerBytes(std::string_view Text, const char* What) {
    std::string body = PemBody(Text);
    TBytes bytes;
    try {
        bytes = rtl::Base64Decode(body);
    } catch (const Exception&) {
        OPENSSL_cleanse(body.data(), body.size());
        throw ESignerError(std::string("The ") + What + " is neither PEM nor Base64");
    }
    std::vector<unsigned char> der(bytes.begin(), bytes.end());
    OPENSSL_cleanse(body.data(), body.size());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return der;
}

// The object that Decode (an OpenSSL d2i routine) reads from the DER bytes of Text.
template <typename T, typename D> T DecodeDer(std::string_view Text, const char* What, D Decode) {
    std::vector<unsigned char> der = DerBytes(Text, What);
    const unsigned char* cursor = der.data();
    T object(Decode(nullptr, &cursor, static_cast<long>(der.size())));
    OPENSSL_cleanse(der.data(), der.size());
    if (!object) throw ESignerError(std::string("The ") + What + " cannot be read");
    return object;
}

// --- keys and the certificate ------------------------------------------------------------

TX509 ReadCertificate(std::string_view Text) {
    return DecodeDer<TX509>(Text, "certificate", d2i_X509);
}

std::string CertificateBase64(X509* Certificate) {
    unsigned char* der = nullptr;
    const int size = i2d_X509(Certificate, &der);
    if (size <= 0) throw ESignerError("Cannot encode the certificate");
    std::string text = Base64(der, static_cast<size_t>(size));
    OPENSSL_free(der);
    return text;
}

void RequireSecp256k1(EVP_PKEY* Key, const char* What) {
    std::array<char, 64> group{};
    size_t length = 0;
    if (EVP_PKEY_get_base_id(Key) != EVP_PKEY_EC ||
        EVP_PKEY_get_utf8_string_param(Key, OSSL_PKEY_PARAM_GROUP_NAME, group.data(), group.size(), &length) != 1 ||
        std::string_view(group.data(), length) != "secp256k1")
        throw ESignerError(std::string("The ") + What + " is not an ECDSA key on secp256k1");
}

TPKey ReadPrivateKey(const TSecret& Key) {
    // PEM of any private-key form (SEC1, PKCS#8), or Base64 of its DER bytes.
    TPKey key;
    if (Key.Text().find("-----BEGIN") != std::string::npos) {
        TBio bio(BIO_new_mem_buf(Key.Text().data(), static_cast<int>(Key.Text().size())));
        key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
        if (!key) throw ESignerError("The private key cannot be read");
    } else {
        key = DecodeDer<TPKey>(Key.Text(), "private key", d2i_AutoPrivateKey);
    }
    RequireSecp256k1(key.get(), "private key");
    return key;
}

TPKey ReadPublicKey(std::string_view Text) {
    return DecodeDer<TPKey>(Text, "public key", d2i_PUBKEY);
}

std::string IssuerName(X509* Certificate) {
    TBio bio(BIO_new(BIO_s_mem()));
    // Most specific part first, ", " between the parts, UTF-8 kept.
    const unsigned long flags =
        XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | XN_FLAG_FN_SN | (ASN1_STRFLGS_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    if (X509_NAME_print_ex(bio.get(), X509_get_issuer_name(Certificate), 0, flags) < 0)
        throw ESignerError("Cannot read the certificate's issuer");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string SerialNumber(X509* Certificate) {
    TBigNum serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(Certificate), nullptr));
    if (!serial) throw ESignerError("Cannot read the certificate's serial number");
    TOpenSSLText text(BN_bn2dec(serial.get()));
    return text ? std::string(text.get()) : throw ESignerError("Cannot read the certificate's serial number");
}

std::string SignHash(EVP_PKEY* Key, const std::array<unsigned char, 32>& Hash) {
    TMdContext context(EVP_MD_CTX_new());
    size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, Key) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, Hash.data(), Hash.size()) != 1)
        throw ESignerError("Cannot sign the invoice hash");
    std::vector<unsigned char> signature(size);
    if (EVP_DigestSign(context.get(), signature.data(), &size, Hash.data(), Hash.size()) != 1)
        throw ESignerError("Cannot sign the invoice hash");
    return Base64(signature.data(), size);
}

bool VerifyHash(EVP_PKEY* Key, const std::array<unsigned char, 32>& Hash, std::string_view SignatureBase64) {
    TBytes signature;
    try {
        signature = rtl::Base64Decode(SignatureBase64);
    } catch (const Exception&) {
        return false;
    }
    TMdContext context(EVP_MD_CTX_new());
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, Key) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), Hash.data(), Hash.size()) == 1;
}

// The present time in UTC, in the form the authority's samples write their
// signing time: "yyyy-mm-ddThh:mm:ss", with no zone letter.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    return text.data();
}

// Time, or the present time when it is empty; a text of another form than
// "yyyy-mm-ddThh:mm:ss" is refused.
std::string SigningTimeOr(const std::string& Time) {
    if (Time.empty()) return UtcNow();
    static constexpr std::string_view Form = "dddd-dd-ddTdd:dd:dd";
    bool matches = Time.size() == Form.size();
    for (size_t i = 0; matches && i < Form.size(); ++i)
        matches = Form[i] == 'd' ? (Time[i] >= '0' && Time[i] <= '9') : Time[i] == Form[i];
    if (!matches) throw ESignerError("The signing time \"" + Time + "\" is not of the form yyyy-mm-ddThh:mm:ss");
    return Time;
}

// --- the document ---------------------------------------------------------------------

void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

TXmlDoc ParseDocument(std::string_view Text) {
    if (Text.empty()) throw ESignerError("The request holds no XML");
    TXmlDoc document(xmlReadMemory(Text.data(), static_cast<int>(Text.size()), "invoice.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlGetLastError();
        throw ESignerError(std::string("The XML is not well-formed: ") +
                           (error && error->message ? error->message : "unknown error"));
    }
    // Entity references would stay unexpanded in the tree and so in the hash.
    if (document->intSubset || document->extSubset) throw ESignerError("The XML has a document type declaration");
    return document;
}

const char* const XadesNamespace = "xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\"";
const char* const DsNamespace = "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"";

// The serialised element with xmlns:xades on xades:SignedProperties and
// xmlns:ds on every ds: element, each first among the attributes, unless the
// tag declares it already. Markup other than tags is passed over whole.
std::string DeclareSignatureNamespaces(const std::string& Element) {
    std::string result;
    result.reserve(Element.size() + 2048);
    size_t pos = 0;
    while (pos < Element.size()) {
        const size_t open = Element.find('<', pos);
        if (open == std::string::npos) break;
        const std::string_view rest = std::string_view(Element).substr(open);
        size_t end = std::string::npos;
        if (rest.starts_with("<!--"))
            end = Element.find("-->", open);
        else if (rest.starts_with("<![CDATA["))
            end = Element.find("]]>", open);
        else if (rest.starts_with("<?"))
            end = Element.find("?>", open);
        if (end != std::string::npos || rest.starts_with("</") || rest.starts_with("<!") || rest.starts_with("<?")) {
            const size_t next = end == std::string::npos ? open + 1 : end;
            result.append(Element, pos, next - pos);
            pos = next;
            continue;
        }
        size_t nameEnd = open + 1;
        while (nameEnd < Element.size() && Element[nameEnd] != ' ' && Element[nameEnd] != '>' &&
               Element[nameEnd] != '/' && Element[nameEnd] != '\t' && Element[nameEnd] != '\n' &&
               Element[nameEnd] != '\r')
            ++nameEnd;
        const std::string_view name = std::string_view(Element).substr(open + 1, nameEnd - open - 1);
        const size_t tagEnd = Element.find('>', nameEnd);
        const std::string_view tag = std::string_view(Element).substr(open, tagEnd - open);
        result.append(Element, pos, nameEnd - pos);
        const char* declaration = nullptr;
        if (name == "xades:SignedProperties" && tag.find("xmlns:xades=") == std::string_view::npos)
            declaration = XadesNamespace;
        else if (name.starts_with("ds:") && tag.find("xmlns:ds=") == std::string_view::npos)
            declaration = DsNamespace;
        if (declaration != nullptr) {
            result += ' ';
            result += declaration;
        }
        pos = nameEnd;
    }
    result.append(Element, pos, std::string::npos);
    return result;
}

class TDocument {
public:
    explicit TDocument(xmlDocPtr Document) : FDocument(Document), FContext(xmlXPathNewContext(Document)) {
        if (!FContext) throw ESignerError("Cannot search the document");
        static const std::array<std::pair<const char*, const char*>, 9> Namespaces{{
            {"inv", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
            {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
            {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
            {"ext", "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"},
            {"sig", "urn:oasis:names:specification:ubl:schema:xsd:CommonSignatureComponents-2"},
            {"sac", "urn:oasis:names:specification:ubl:schema:xsd:SignatureAggregateComponents-2"},
            {"sbc", "urn:oasis:names:specification:ubl:schema:xsd:SignatureBasicComponents-2"},
            {"ds", "http://www.w3.org/2000/09/xmldsig#"},
            {"xades", "http://uri.etsi.org/01903/v1.3.2#"},
        }};
        for (const auto& [prefix, uri] : Namespaces)
            xmlXPathRegisterNs(FContext.get(), BAD_CAST prefix, BAD_CAST uri);
    }

    TXPathObject Evaluate(const std::string& Expression) const {
        TXPathObject result(xmlXPathEvalExpression(BAD_CAST Expression.c_str(), FContext.get()));
        if (!result) throw ESignerError("Cannot evaluate \"" + Expression + "\"");
        return result;
    }

    std::vector<xmlNodePtr> Nodes(const std::string& Expression) const {
        TXPathObject result = Evaluate(Expression);
        std::vector<xmlNodePtr> nodes;
        if (result->nodesetval)
            nodes.assign(result->nodesetval->nodeTab, result->nodesetval->nodeTab + result->nodesetval->nodeNr);
        return nodes;
    }

    // The one element the path names; What says what it is when missing.
    xmlNodePtr Node(const std::string& Expression, const std::string& What) const {
        const std::vector<xmlNodePtr> nodes = Nodes(Expression);
        if (nodes.empty()) throw ESignerError("The document has no " + What);
        return nodes.front();
    }

    std::string Text(const std::string& Expression) const {
        TXPathObject result = Evaluate("string(" + Expression + ")");
        return result->stringval ? reinterpret_cast<const char*>(result->stringval) : "";
    }

    static void SetText(xmlNodePtr Node, const std::string& Text) {
        while (Node->children) {
            xmlNodePtr child = Node->children;
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        xmlAddChild(Node, xmlNewText(BAD_CAST Text.c_str()));
    }

    static std::string Canonical(xmlDocPtr Document, xmlNodeSetPtr Nodes) {
        xmlChar* output = nullptr;
        const int size = xmlC14NDocDumpMemory(Document, Nodes, XML_C14N_1_1, nullptr, 0, &output);
        TXmlText owner(output);
        if (size < 0 || !output) throw ESignerError("Cannot canonicalise the document");
        return std::string(reinterpret_cast<const char*>(output), static_cast<size_t>(size));
    }

    // The canonical bytes of the invoice without the signature, the signature
    // reference and the QR reference.
    std::string InvoiceCanonical() const {
        TXmlDoc copy(xmlCopyDoc(FDocument, 1));
        if (!copy) throw ESignerError("Cannot copy the document");
        TDocument view(copy.get());
        std::vector<xmlNodePtr> removed =
            view.Nodes("//ext:UBLExtensions | //cac:Signature | //cac:AdditionalDocumentReference[cbc:ID='QR']");
        // Deepest first, so that no node is freed before its descendants are unlinked.
        for (auto node = removed.rbegin(); node != removed.rend(); ++node) {
            xmlUnlinkNode(*node);
            xmlFreeNode(*node);
        }
        return Canonical(copy.get(), nullptr);
    }

    // The bytes that the digest of xades:SignedProperties is taken over, in
    // the form the authority's samples and portal hash: the element's text as
    // it stands in Source, the text this document was read from or is written
    // as (its own white space, childless elements as written), with
    // xmlns:xades declared on it and xmlns:ds first on each ds: element inside.
    // Its inclusive canonical form, which declares all nine namespaces in
    // scope and writes "<a></a>" for "<a/>", is not what the portal hashes.
    // Source is read as an XML processor reads it: CR LF and a lone CR are LF.
    std::string SignedPropertiesText(std::string_view Raw) const {
        const std::string lines = XmlLineEnds(Raw);
        const std::string_view Source = lines;
        const std::string name = "xades:SignedProperties";
        // Found by its tags in the text, the element is certain only when the
        // tree holds one element of the name and the text its tags once (no
        // comment or CDATA section holding them too).
        if (Text("count(//*[name()='" + name + "'])") != "1" ||
            Nodes("//xades:SignedProperties[@Id='" + std::string(SignedPropertiesId) + "']").size() != 1)
            throw ESignerError("The document does not hold exactly one " + name + " with Id " + SignedPropertiesId);
        const std::vector<size_t> opens = TagsAt(Source, "<" + name, " \t\r\n/>");
        const std::vector<size_t> closes = TagsAt(Source, "</" + name, " \t\r\n>");
        if (opens.size() != 1 || closes.size() != 1 || closes.front() < opens.front())
            throw ESignerError("The document's text does not hold the tags of " + name + " exactly once");
        const size_t end = Source.find('>', closes.front());
        return DeclareSignatureNamespaces(std::string(Source.substr(opens.front(), end + 1 - opens.front())));
    }

    std::string Serialized() const {
        xmlChar* output = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(FDocument, &output, &size, "UTF-8");
        TXmlText owner(output);
        if (!output) throw ESignerError("Cannot write the document");
        return std::string(reinterpret_cast<const char*>(output), static_cast<size_t>(size));
    }

private:
    static std::string XmlLineEnds(std::string_view Text) {
        std::string lines;
        lines.reserve(Text.size());
        for (size_t at = 0; at < Text.size(); ++at) {
            if (Text[at] != '\r') {
                lines += Text[at];
                continue;
            }
            lines += '\n';
            if (at + 1 < Text.size() && Text[at + 1] == '\n') ++at;
        }
        return lines;
    }

    // Where Tag stands in Text followed by one of the characters of Ends.
    static std::vector<size_t> TagsAt(std::string_view Text, const std::string& Tag, std::string_view Ends) {
        std::vector<size_t> found;
        for (size_t at = Text.find(Tag); at != std::string_view::npos; at = Text.find(Tag, at + 1))
            if (at + Tag.size() < Text.size() && Ends.find(Text[at + Tag.size()]) != std::string_view::npos)
                found.push_back(at);
        return found;
    }

    xmlDocPtr FDocument; // not owned
    TXPathContext FContext;
};

// Paths of the signature block, below ds:Signature.
const std::string SignaturePath = "/*/ext:UBLExtensions/ext:UBLExtension/ext:ExtensionContent/"
                                  "sig:UBLDocumentSignatures/sac:SignatureInformation/ds:Signature";
const std::string InvoiceReference = SignaturePath + "/ds:SignedInfo/ds:Reference[@Id='invoiceSignedData']";
const std::string PropertiesReference = SignaturePath + "/ds:SignedInfo/ds:Reference[@URI='#xadesSignedProperties']";
const std::string SignedProperties = SignaturePath + "/ds:Object/xades:QualifyingProperties/xades:SignedProperties";
const std::string SignatureProperties = SignedProperties + "/xades:SignedSignatureProperties";
const std::string CertPath = SignatureProperties + "/xades:SigningCertificate/xades:Cert";
const std::string QRPath =
    "/*/cac:AdditionalDocumentReference[cbc:ID='QR']/cac:Attachment/cbc:EmbeddedDocumentBinaryObject";
const std::string PIHPath =
    "/*/cac:AdditionalDocumentReference[cbc:ID='PIH']/cac:Attachment/cbc:EmbeddedDocumentBinaryObject";

// The certificate's public key as DER (a SubjectPublicKeyInfo).
std::string PublicKeyDer(X509* Certificate) {
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(X509_get0_pubkey(Certificate), &der);
    if (size <= 0) throw ESignerError("Cannot write the certificate's public key");
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

// The signature the issuing authority put on the certificate.
std::string CertificateSignature(X509* Certificate) {
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, Certificate);
    if (!signature) throw ESignerError("The certificate carries no signature");
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(signature)),
                       static_cast<size_t>(ASN1_STRING_length(signature)));
}

// The total the QR shows (tag 4): the payable amount when the document
// rounds it (a payable rounding amount other than zero), else the total with
// tax, as the authority's samples have it.
std::string QRTotal(const TDocument& Document) {
    const std::string totals = "/*/cac:LegalMonetaryTotal/";
    const bool rounded =
        Document.Text(totals + "cbc:PayableRoundingAmount").find_first_of("123456789") != std::string::npos;
    return Document.Text(totals + (rounded ? "cbc:PayableAmount" : "cbc:TaxInclusiveAmount"));
}

// The VAT the QR shows (tag 5): the document's tax total in its own currency,
// the one of the total of tag 4 (a document in a foreign currency states its
// tax once more in the base currency, in another tax total); the first tax
// total of a document that names no currency of its own.
std::string QRTax(const TDocument& Document) {
    const std::string own = Document.Text(
        "(/*/cac:TaxTotal[cbc:TaxAmount/@currencyID = /*/cbc:DocumentCurrencyCode])[1]/cbc:TaxAmount");
    return !own.empty() ? own : Document.Text("/*/cac:TaxTotal[1]/cbc:TaxAmount");
}

// The values of the QR tags 1, 2, ... of the document with its hash and
// signature: tags 1 to 7 and the public key (8); a simplified invoice also
// carries the certificate's signature (9), as the authority's samples of both
// kinds do.
std::vector<std::string> QRValues(const TDocument& Document, const std::string& Hash, const std::string& Signature,
                                  X509* Certificate) {
    const std::string party = "/*/cac:AccountingSupplierParty/cac:Party";
    const std::vector<std::string> texts{
        Document.Text(party + "/cac:PartyLegalEntity/cbc:RegistrationName"),
        Document.Text(party + "/cac:PartyTaxScheme/cbc:CompanyID"),
        Document.Text("/*/cbc:IssueDate") + "T" + Document.Text("/*/cbc:IssueTime"),
        QRTotal(Document),
        QRTax(Document),
        Hash,
        Signature,
    };
    std::vector<std::string> values;
    for (const std::string& text : texts)
        values.push_back(rtl::Trim(text));
    values.push_back(PublicKeyDer(Certificate));
    if (Document.Text("/*/cbc:InvoiceTypeCode/@name").starts_with("02"))
        values.push_back(CertificateSignature(Certificate));
    return values;
}

std::string QRText(const std::vector<std::string>& Values) {
    try {
        return prmClasses::prmBytesTLV(Values);
    } catch (const Exception& E) {
        throw ESignerError(E.Message());
    }
}

// An error for each tag in which the QR text Text differs from Values (as
// QRText writes them), in tag order; one error when Text cannot be read.
std::vector<std::string> QRDifferences(const std::string& Text, const std::vector<std::string>& Values) {
    std::map<int, std::string> found, expected;
    try {
        for (auto& [tag, value] : prmClasses::prmReadTLV(Text))
            if (!found.emplace(tag, std::move(value)).second)
                return {"The QR text holds tag " + std::to_string(tag) + " twice"};
    } catch (const Exception& E) {
        return {"The QR text cannot be read: " + E.Message()};
    }
    for (size_t i = 0; i < Values.size(); ++i)
        if (!Values[i].empty()) expected.emplace(static_cast<int>(i + 1), Values[i]);
    std::set<int> tags;
    for (const auto& field : found)
        tags.insert(field.first);
    for (const auto& field : expected)
        tags.insert(field.first);
    std::vector<std::string> errors;
    for (int tag : tags) {
        const auto have = found.find(tag);
        const auto want = expected.find(tag);
        if (have == found.end() || want == expected.end() || have->second != want->second)
            errors.push_back("The QR text does not match at tag " + std::to_string(tag));
    }
    return errors;
}

// --- requests and answers -------------------------------------------------------------

struct TRequest {
    std::unique_ptr<TDON_Value> Json;

    std::string Member(std::string_view Name) const {
        const TDON_Value* member = TDON_Value::Values(Json.get(), Name);
        return member ? member->ToString() : "";
    }
};

TRequest ReadRequest(std::string_view Text) {
    TRequest request;
    try {
        request.Json = kvDON::JsonParseValueString(Text, {});
    } catch (const Exception&) {
        // answered below
    }
    if (!request.Json || request.Json->DONKind() != TDON_Value::dkObject)
        throw ESignerError("The request is not a JSON object");
    return request;
}

std::string Answer(TDON_Object& Answer, bool Valid, const std::vector<std::string>& Errors) {
    Answer.Add("IsValid", Valid);
    TDON_Object* validation = Answer.AddObject("Validation");
    validation->Add("State", Valid ? "valid" : "error");
    TDON_Array* errors = validation->AddArray("Errors");
    for (const std::string& error : Errors)
        errors->Add(error);
    return kvDON::JsonSaveString(&Answer, {sroCompact});
}

std::string ErrorAnswer(const std::string& Message) {
    TDON_Object answer(nullptr);
    return Answer(answer, false, {Message});
}

// Runs Body, turning every failure into an error answer.
template <typename F> std::string Guarded(F Body) {
    try {
        InitLibxml();
        return Body();
    } catch (const Exception& E) {
        return ErrorAnswer(E.Message());
    } catch (const std::exception& E) {
        return ErrorAnswer(E.what());
    }
}

std::string DoSign(std::string_view Text) {
    const TRequest request = ReadRequest(Text);
    const TSecret privateText(request.Member("PrivateKey"));
    if (privateText.Text().empty()) throw ESignerError("The request holds no private key");
    const std::string certificateText = request.Member("Certificate");
    if (certificateText.empty()) throw ESignerError("The request holds no certificate");

    const TPKey privateKey = ReadPrivateKey(privateText);
    const TX509 certificate = ReadCertificate(certificateText);
    if (X509_check_private_key(certificate.get(), privateKey.get()) != 1)
        throw ESignerError("The private key does not belong to the certificate");
    const std::string publicText = request.Member("PublicKey");
    if (!publicText.empty() && EVP_PKEY_eq(ReadPublicKey(publicText).get(), X509_get0_pubkey(certificate.get())) != 1)
        throw ESignerError("The public key does not belong to the certificate");

    TXmlDoc xml = ParseDocument(request.Member("XML"));
    TDocument document(xml.get());
    const std::string pih = request.Member("PIH");
    const xmlNodePtr pihNode = document.Node(PIHPath, "previous-invoice hash reference");
    const std::string documentPIH = document.Text(PIHPath);
    if (documentPIH.empty())
        TDocument::SetText(pihNode, pih);
    else if (!pih.empty() && pih != documentPIH)
        throw ESignerError("The document's previous-invoice hash differs from the request's PIH");

    const std::array<unsigned char, 32> hash = Sha256(document.InvoiceCanonical());
    const std::string hashText = Base64(hash.data(), hash.size());
    const std::string certificateBase64 = CertificateBase64(certificate.get());

    xmlSetProp(document.Node(SignaturePath + "/ds:SignedInfo/ds:SignatureMethod", "ds:SignatureMethod"),
               BAD_CAST "Algorithm", BAD_CAST EcdsaSha256);
    TDocument::SetText(document.Node(SignatureProperties + "/xades:SigningTime", "xades:SigningTime"),
                       SigningTimeOr(request.Member("SigningTime")));
    TDocument::SetText(document.Node(CertPath + "/xades:CertDigest/ds:DigestValue", "certificate digest"),
                       HexDigestText(certificateBase64));
    TDocument::SetText(document.Node(CertPath + "/xades:IssuerSerial/ds:X509IssuerName", "ds:X509IssuerName"),
                       IssuerName(certificate.get()));
    TDocument::SetText(document.Node(CertPath + "/xades:IssuerSerial/ds:X509SerialNumber", "ds:X509SerialNumber"),
                       SerialNumber(certificate.get()));
    TDocument::SetText(document.Node(InvoiceReference + "/ds:DigestValue", "invoice reference"), hashText);
    const std::string signature = SignHash(privateKey.get(), hash);
    if (!VerifyHash(X509_get0_pubkey(certificate.get()), hash, signature))
        throw ESignerError("The signature does not verify with the certificate");
    TDocument::SetText(document.Node(SignaturePath + "/ds:SignatureValue", "ds:SignatureValue"), signature);
    TDocument::SetText(
        document.Node(SignaturePath + "/ds:KeyInfo/ds:X509Data/ds:X509Certificate", "ds:X509Certificate"),
        certificateBase64);
    const std::string qr = QRText(QRValues(document, hashText, signature, certificate.get()));
    TDocument::SetText(document.Node(QRPath, "QR reference"), qr);

    // The signed properties are digested in the text the document is written as.
    const xmlNodePtr propertiesDigest =
        document.Node(PropertiesReference + "/ds:DigestValue", "signed-properties reference");
    const std::string properties = document.SignedPropertiesText(document.Serialized());
    TDocument::SetText(propertiesDigest, HexDigestText(properties));
    const std::string signedXML = document.Serialized();
    if (document.SignedPropertiesText(signedXML) != properties)
        throw ESignerError("The signed properties changed when the document was written");

    TDON_Object answer(nullptr);
    answer.Add("SignedXML", signedXML);
    answer.Add("Hash", hashText);
    answer.Add("QR", qr);
    return Answer(answer, true, {});
}

std::string DoValidate(std::string_view Text) {
    const TRequest request = ReadRequest(Text);
    const std::string source = request.Member("XML");
    TXmlDoc xml = ParseDocument(source);
    const TDocument document(xml.get());
    const std::array<unsigned char, 32> hash = Sha256(document.InvoiceCanonical());
    const std::string hashText = Base64(hash.data(), hash.size());
    std::vector<std::string> errors;
    const auto expect = [&errors](bool Holds, const std::string& Error) {
        if (!Holds) errors.push_back(Error);
    };
    expect(document.Text(InvoiceReference + "/ds:DigestValue") == hashText, "The invoice digest does not match");
    expect(document.Text(SignaturePath + "/ds:SignedInfo/ds:SignatureMethod/@Algorithm") == EcdsaSha256,
           "The signature method is not ecdsa-sha256");
    const std::string certificateBase64 = document.Text(SignaturePath + "/ds:KeyInfo/ds:X509Data/ds:X509Certificate");
    const TX509 certificate = ReadCertificate(certificateBase64);
    expect(document.Text(CertPath + "/xades:CertDigest/ds:DigestValue") == HexDigestText(certificateBase64),
           "The certificate digest does not match");
    expect(document.Text(PropertiesReference + "/ds:DigestValue") ==
               HexDigestText(document.SignedPropertiesText(source)),
           "The signed-properties digest does not match");
    const std::string signature = document.Text(SignaturePath + "/ds:SignatureValue");
    expect(VerifyHash(X509_get0_pubkey(certificate.get()), hash, signature), "The signature does not verify");
    for (const std::string& error :
         QRDifferences(document.Text(QRPath), QRValues(document, hashText, signature, certificate.get())))
        errors.push_back(error);

    TDON_Object answer(nullptr);
    answer.Add("Hash", hashText);
    return Answer(answer, errors.empty(), errors);
}

} // namespace

namespace prmZatcaSigner {

std::string Sign(std::string_view Request) {
    return Guarded([Request] { return DoSign(Request); });
}

std::string Validate(std::string_view Request) {
    return Guarded([Request] { return DoValidate(Request); });
}

} // namespace prmZatcaSigner
