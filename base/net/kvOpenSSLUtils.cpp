/*
 * Turns an in-memory configuration into PEM texts: Generate has MakeX509 fill a certificate and
 * SignX509 give it a key and signature, then lends both to a callback that writes the texts into
 * section Result and builds the request for the same key. The small helper structs borrow the
 * OpenSSL handle in Self and free nothing; ownership sits in the smart pointers of the calling
 * functions and moves by release(). Signing comes last on both paths, since a signature covers the
 * fields set before it. MakeCertificate is a separate path that takes its values as arguments and
 * leaves the building to kvOpenSSL.
 */
#include "base/net/kvOpenSSLUtils.h"

#include "base/net/kvLogs.h"

#include "platform/rtl/rtlExceptions.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace api = kvOpenSSL3API;
using kvOpenSSL::TExtensionsPtr;
using kvOpenSSL::TGeneralNamesPtr;

namespace {

using api::TBIOPtr;
using api::TCertPtr;
using api::TKeyPtr;
using api::TReqPtr;
using TNamePtr = api::TOpenSSLPtr<X509_NAME, api::X509_NAME_free>;
using TGeneralNamePtr = api::TOpenSSLPtr<GENERAL_NAME, api::GENERAL_NAME_free>;
using TTimePtr = api::TOpenSSLPtr<ASN1_TIME, api::ASN1_TIME_free>;

// The certificate-template object and the value the request gives it.
constexpr const char* TemplateOID = "1.3.6.1.4.1.311.20.2";
// Doubles as the short name under which PushExtension finds the object again, so
// RegisterTemplateOID must run before an extension is made with it.
constexpr const char* TemplateName = "MSOID";
// The "ASN1:" prefix makes OpenSSL encode the value generically from the type and text that
// follow; an object registered at run time has no extension handler of its own to parse a value.
constexpr const char* TemplateValue = "ASN1:PRINTABLESTRING:TSTZATCACodeSigning";

// The pointer belongs to Text. For a temporary such as line.substr(...) it is valid just until the
// end of the full expression, so use it inside the call and never store it.
const unsigned char* Bytes(const std::string& Text) {
    return reinterpret_cast<const unsigned char*>(Text.c_str());
}

// OpenSSL's object table is process-wide: the template object is registered
// once, before the first request needs it.
void RegisterTemplateOID() {
    static std::once_flag registered;
    // RegisterOID does not touch Self, so a helper without a certificate will do. A refused
    // registration still counts as done and is not tried again; only an exception leaves the flag
    // unset.
    std::call_once(registered, [] { TPX509Helper{nullptr}.RegisterOID(TemplateOID, TemplateName); });
}

// An extension context with no database for a certificate or a request.
X509V3_CTX ExtensionContext(X509* Certificate, X509_REQ* Request) {
    // The context borrows the handles it is given, so they must outlive its use. The certificate
    // stands as both issuer and subject, which fits a self-signed one; with neither certificate
    // nor request, values derived from a subject, such as "hash", cannot be made.
    X509V3_CTX context{};
    api::X509V3_set_ctx_nodb(&context);
    api::X509V3_set_ctx(&context, Certificate, Certificate, Request, nullptr, 0);
    return context;
}

// Makes the extension and pushes it onto the stack; false (its errors
// dropped) when it cannot be made or pushed.
bool PushExtension(STACK_OF(X509_EXTENSION) * Stack, X509V3_CTX& Context, const char* Name, const std::string& Value) {
    X509_EXTENSION* made = Name != nullptr ? api::X509V3_EXT_nconf(nullptr, &Context, Name, Value.c_str()) : nullptr;
    if (made == nullptr) {
        api::ERR_clear_error();
        return false;
    }
    // A successful push gives the extension to the stack; after a failed one it still belongs to
    // this function and must be freed here.
    if (api::sk_X509_EXTENSION_push(Stack, made) <= 0) {
        api::X509_EXTENSION_free(made);
        return false;
    }
    return true;
}

// Writes the text into a file, replacing it; a private file is left readable
// and writable by its owner alone. The file stream raises when it cannot.
void WriteTextFile(const std::string& FileName, const std::string& Text, bool Private) {
    TFileStream file(FileName, fmCreate, Private ? 0600 : 0666);
    // Creation rights apply only to a new file, so one that already exists would keep its wider
    // rights. Narrowing them on the open handle before the write means the text never lies in a
    // file others may open.
    if (Private && ::fchmod(file.Handle(), S_IRUSR | S_IWUSR) != 0)
        rtl::RaiseCannot("restrict the rights of file", FileName);
    file.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

// The directory name of the "name=value" lines; Taken gets the lines used.
TNamePtr DirNameOfLines(const TStrings& Lines, std::vector<std::string>& Taken) {
    TNamePtr name(api::X509_NAME_new());
    if (!name) return nullptr;
    for (const std::string& line : Lines) {
        const size_t equals = line.find('=');
        // The split is at the first "=", so "CN=a=b" gives attribute CN with value "a=b", while
        // "CN" and "=b" are left out. Length -1 lets OpenSSL measure the text up to its null,
        // position -1 appends, and 0 starts a new component of the name.
        const bool added = equals != std::string::npos && equals > 0 &&
                           api::X509_NAME_add_entry_by_txt(name.get(), line.substr(0, equals).c_str(), MBSTRING_UTF8,
                                                           Bytes(line.substr(equals + 1)), -1, -1, 0) == 1;
        if (added) {
            Taken.push_back(line);
            continue;
        }
        api::ERR_clear_error();
        kvLogs::WriteLn(lglInfo, "Alternative name left out: " + line);
    }
    return name;
}

// The list is in the string syntax of OpenSSL's extension parser, where a leading "critical,"
// marks the extension critical. CA:TRUE and keyCertSign belong together: a certificate that signs
// others needs both.
std::vector<TCertExtension> MakeCertificateExtensions(const std::vector<std::string>& AltNames) {
    std::vector<TCertExtension> extensions = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,cRLSign,digitalSignature,keyCertSign"},
        {NID_subject_key_identifier, "hash"},
    };
    // When no name survives the filter the text is empty and the extension is omitted rather than
    // made from an empty value.
    const std::string names = kvOpenSSLUtils::SubjectAltNameText(AltNames);
    if (!names.empty()) extensions.push_back({NID_subject_alt_name, names});
    return extensions;
}

} // namespace

// TsslConfig

std::unique_ptr<TStringList> TsslConfig::AltNames() const {
    // ReadSection gives only the names, so each value is read back by its name and joined again:
    // name "CN" with value "box" becomes "CN=box", the form DirNameOfLines splits.
    auto lines = std::make_unique<TStringList>();
    try {
        TStringList names;
        ReadSection("alt_names", names);
        for (const std::string& name : names)
            lines->Add(name + "=" + ReadString("alt_names", name, ""));
    } catch (const std::exception&) {
        return nullptr;
    }
    return lines;
}

// Certificate helpers

void TPX509Helper::SetSerial(int32_t vSerial) {
    // X509_get_serialNumber returns the certificate's own integer, not a copy, so setting it
    // changes the certificate in place.
    api::ASN1_INTEGER_set(api::X509_get_serialNumber(Self), vSerial);
}

void TPX509Helper::AdjTime(int64_t vFrom, int64_t vTo) {
    // OpenSSL takes the day offset as an int. Clamping keeps the sign and direction of a large
    // value: 3000000000 becomes 2147483647, where a plain narrowing would give a negative number
    // of days.
    const auto days = [](int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); };
    TTimePtr notBefore(api::X509_time_adj_ex(nullptr, days(vFrom), 0, nullptr));
    TTimePtr notAfter(api::X509_time_adj_ex(nullptr, days(vTo), 0, nullptr));
    // A time OpenSSL cannot represent comes back null, and that field is then left as it was. The
    // set1 calls copy, so the local pointers still free their times.
    if (notBefore) api::X509_set1_notBefore(Self, notBefore.get());
    if (notAfter) api::X509_set1_notAfter(Self, notAfter.get());
}

void TPX509Helper::SetSubjectName(const std::string& vField, const std::string& vData) {
    if (vData.empty()) return;
    // The name returned is the certificate's own, so the entry is appended in place, and the order
    // of calls is the order of the attributes in the subject. A refused entry leaves the name
    // unchanged and its error is dropped.
    if (api::X509_NAME_add_entry_by_txt(api::X509_get_subject_name(Self), vField.c_str(), MBSTRING_UTF8, Bytes(vData),
                                        -1, -1, 0) != 1)
        api::ERR_clear_error();
}

void TPX509Helper::SetSubjectName(int32_t vNID, const std::string& vData) {
    if (vData.empty()) return;
    if (api::X509_NAME_add_entry_by_NID(api::X509_get_subject_name(Self), vNID, MBSTRING_UTF8, Bytes(vData), -1, -1,
                                        0) != 1)
        api::ERR_clear_error();
}

int32_t TPX509Helper::RegisterOID(const std::string& vName, const std::string& vSNName) {
    // Initialisation must precede OBJ_create, which adds to OpenSSL's object table. The short name
    // serves as the long name too.
    kvOpenSSL::InitOpenSSL();
    const int nid = api::OBJ_create(vName.c_str(), vSNName.c_str(), vSNName.c_str());
    if (nid == NID_undef) api::ERR_clear_error();
    return nid;
}

bool TPX509Helper::SetExt(int32_t NID, const std::string& vData) {
    if (vData.empty()) return false;
    const bool added = kvOpenSSL::AddCertExtension(Self, NID, vData);
    if (!added) api::ERR_clear_error();
    return added;
}

std::string TPX509Helper::BIOstr(const TBIOWriteProc& vProc) {
    // The BIO is only lent to vProc and is freed on return, so vProc must not keep it. Self is not
    // used, which lets the request code call this on a helper without a certificate. A writer that
    // produces nothing gives an empty text.
    TBIOPtr bio(api::BIO_new(api::BIO_s_mem()));
    if (!bio) return {};
    vProc(bio.get());
    return kvOpenSSL::MemBIOText(bio.get());
}

bool TPX509Helper::Generate(TsslConfig& vConfig, const std::function<void(X509* x, EVP_PKEY* key)>& vProc) {
    // MakeX509 leaves the certificate without a public key and unsigned; SignX509 completes it, so
    // vProc never sees a half-made one. Both handles are lent and must not be freed or kept by
    // vProc.
    TCertPtr x(kvOpenSSLUtils::MakeX509(vConfig));
    if (!x) return false;
    TKeyPtr key(kvOpenSSLUtils::SignX509(x.get(), vConfig));
    if (!key) return false;
    // The key goes before the certificate, also when vProc raises.
    vProc(x.get(), key.get());
    return true;
}

// Request helpers

void TPX509ReqHelper::SetSubjectName(const std::string& vField, const std::string& vData) {
    if (vData.empty()) return;
    if (api::X509_NAME_add_entry_by_txt(api::X509_REQ_get_subject_name(Self), vField.c_str(), MBSTRING_UTF8,
                                        Bytes(vData), -1, -1, 0) != 1)
        api::ERR_clear_error();
}

void TPX509ReqHelper::SetSubjectName(int32_t vNID, const std::string& vData) {
    if (vData.empty()) return;
    if (api::X509_NAME_add_entry_by_NID(api::X509_REQ_get_subject_name(Self), vNID, MBSTRING_UTF8, Bytes(vData), -1, -1,
                                        0) != 1)
        api::ERR_clear_error();
}

bool TPX509ReqHelper::SetExt(STACK_OF(X509_EXTENSION) * Stack, const std::string& vName, const std::string& vData) {
    if (vData.empty()) return false;
    X509V3_CTX context = ExtensionContext(nullptr, Self);
    // The trip from name to number and back turns any form OpenSSL accepts (short name, long name
    // or dotted number) into the short name. An unregistered name ends in an extension that cannot
    // be made, hence false.
    return PushExtension(Stack, context, api::OBJ_nid2sn(api::OBJ_txt2nid(vName.c_str())), vData);
}

// Extension-stack helpers

bool TSSLStackHelper::SetExt(int32_t NID, const std::string& vData) {
    if (vData.empty()) return false;
    X509V3_CTX context = ExtensionContext(nullptr, nullptr);
    return PushExtension(Self, context, api::OBJ_nid2sn(NID), vData);
}

bool TSSLStackHelper::SetExt(X509_REQ* req, const std::string& vName, const std::string& vData) {
    if (!TPX509ReqHelper{req}.SetExt(Self, vName, vData)) return false;
    // Adding encodes the complete stack into the request, so call this once, for the last
    // extension. When only this step fails, the new extension stays on the stack.
    if (api::X509_REQ_add_extensions(req, Self) == 1) return true;
    api::ERR_clear_error();
    return false;
}

int TSSLStackHelper::SetStack(int32_t typ, const TStrings& vData) {
    std::vector<TSSLStackData> data;
    // The records in data point into names and are not needed here. Encoding the extension copies
    // the names, so they can be freed on return.
    TGeneralNamesPtr names(kvOpenSSLUtils::BuildAltStack(typ, vData, data));
    // X509V3_add1_i2d creates a stack when given a null one, so the pointer goes through a local
    // variable and back into Self. A stack made that way belongs to whoever holds Self.
    STACK_OF(X509_EXTENSION)* stack = Self;
    const int result = api::X509V3_add1_i2d(&stack, NID_subject_alt_name, names.get(), 0, X509V3_ADD_REPLACE);
    Self = stack;
    if (result != 1) api::ERR_clear_error();
    return result;
}

namespace kvOpenSSLUtils {

STACK_OF(GENERAL_NAME) * BuildAltStack(int32_t typ, const TStrings& Strings, std::vector<TSSLStackData>& Data) {
    Data.clear();
    kvOpenSSL::InitOpenSSL();
    // From here on every return hands over what has been collected, possibly an empty stack, or
    // null when the stack itself could not be made. The caller frees it with its names.
    TGeneralNamesPtr names(api::sk_GENERAL_NAME_new_null());
    if (!names || Strings.Count() == 0) return names.release();

    if (typ == GEN_DIRNAME) {
        // One directory name whose attributes are the lines: a directory name
        // is a sequence of attributes, not a string.
        std::vector<std::string> taken;
        TNamePtr name = DirNameOfLines(Strings, taken);
        TGeneralNamePtr gen(api::GENERAL_NAME_new());
        if (!name || !gen) return names.release();
        // set0 takes the directory name over without copying, so from here freeing gen frees the
        // name too. gen itself passes to the stack only by a successful push.
        api::GENERAL_NAME_set0_value(gen.get(), GEN_DIRNAME, name.release());
        if (api::sk_GENERAL_NAME_push(names.get(), gen.get()) <= 0) return names.release();
        // All the records of a directory name share one Gen: lines "CN=a" and "O=b" give two
        // records but a single general name on the stack.
        for (const std::string& line : taken)
            Data.push_back(TSSLStackData{line, gen.get(), nullptr});
        gen.release();
        return names.release();
    }
    if (!kvOpenSSL::IsTextNameType(typ)) return names.release();

    for (const std::string& line : Strings) {
        TGeneralNamePtr gen(api::GENERAL_NAME_new());
        if (!gen) continue;
        api::TOpenSSLPtr<ASN1_OCTET_STRING, api::ASN1_OCTET_STRING_free> text(api::ASN1_OCTET_STRING_new());
        // The length is passed explicitly, so the bytes are copied as they are, without stopping
        // at a null. A line that fails at this or a later step is skipped, its pieces are freed
        // and the other lines go on.
        if (!text || api::ASN1_OCTET_STRING_set(text.get(), Bytes(line), static_cast<int>(line.size())) != 1) continue;
        ASN1_OCTET_STRING* value = text.release();
        api::GENERAL_NAME_set0_value(gen.get(), typ, value);
        if (api::sk_GENERAL_NAME_push(names.get(), gen.get()) <= 0) continue;
        Data.push_back(TSSLStackData{line, gen.release(), value});
    }
    return names.release();
}

void AddDirNameSAN(X509_REQ* req, const TFetchNamesProc& FetchNames) {
    kvOpenSSL::InitOpenSSL();
    TNamePtr name(api::X509_NAME_new());
    if (!name) throw Exception("X509_NAME_new failed");
    // Unlike the subject setters, a refused attribute raises here and ends the whole call before
    // the request is touched; the exception passes through FetchNames. Empty values are skipped,
    // and if nothing is reported the directory name is added without attributes.
    FetchNames([&](int32_t nid, const std::string& value) {
        if (value.empty()) return;
        if (api::X509_NAME_add_entry_by_NID(name.get(), nid, MBSTRING_UTF8, Bytes(value),
                                            static_cast<int>(value.size()), -1, 0) != 1) {
            api::ERR_clear_error();
            throw Exception("X509_NAME_add_entry_by_NID failed for NID " + std::to_string(nid));
        }
    });

    TGeneralNamePtr gen(api::GENERAL_NAME_new());
    if (!gen) throw Exception("GENERAL_NAME_new failed");
    api::GENERAL_NAME_set0_value(gen.get(), GEN_DIRNAME, name.release());
    TGeneralNamesPtr names(api::sk_GENERAL_NAME_new_null());
    if (!names) throw Exception("sk_GENERAL_NAME_new_null failed");
    if (api::sk_GENERAL_NAME_push(names.get(), gen.get()) <= 0) throw Exception("sk_GENERAL_NAME_push failed");
    // The stack owns gen after the push, so it is released here to keep it from being freed twice.
    gen.release();

    STACK_OF(X509_EXTENSION)* list = nullptr;
    const int result = api::X509V3_add1_i2d(&list, NID_subject_alt_name, names.get(), 0, X509V3_ADD_APPEND);
    // Starting from null, the call makes a new stack. It is taken into a smart pointer before the
    // result is tested, so it is freed on the raising paths as well.
    TExtensionsPtr extensions(list);
    if (result != 1) {
        api::ERR_clear_error();
        throw Exception("X509V3_add1_i2d failed, ret=" + std::to_string(result));
    }
    // The extensions are encoded into the request, so the local stack may go afterwards. Call this
    // function before signing the request, since its attributes are part of what is signed.
    if (api::X509_REQ_add_extensions(req, extensions.get()) != 1) {
        api::ERR_clear_error();
        throw Exception("X509_REQ_add_extensions failed");
    }
}

X509* MakeX509(TsslConfig& vConfig) {
    kvOpenSSL::InitOpenSSLLibrary(true);
    TCertPtr x(api::X509_new());
    if (!x) return nullptr;
    try {
        TPX509Helper helper{x.get()};
        // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions.
        api::X509_set_version(x.get(), 2);
        helper.SetSerial(vConfig.ReadInteger("req", "Serial", 0));
        helper.AdjTime(vConfig.ReadInteger("req", "Days", 1));
        helper.SetSubjectName(NID_pkcs9_emailAddress, vConfig.ReadString("req", "emailAddress", ""));
        RegisterTemplateOID();

        const std::string subject = vConfig.ReadString("req", "distinguished_name", "");
        if (!subject.empty()) {
            // distinguished_name holds the name of another section, as in OpenSSL's own files:
            // with distinguished_name=dn the value of CN is read from [dn]. Missing fields read as
            // empty and are skipped by the setter.
            for (const char* field : {"CN", "O", "C", "OU"})
                helper.SetSubjectName(field, vConfig.ReadString(subject, field, ""));
            // The issuer is a copy of the subject as it stands now, so a subject field set later
            // would make the two differ.
            api::X509_set_issuer_name(x.get(), api::X509_get_subject_name(x.get()));
        }
        // This too is a section name, not a list of extensions: req_extensions=v3_req reads
        // keyUsage from [v3_req]. An absent key reads as empty, and SetExt then adds nothing.
        const std::string extensions = vConfig.ReadString("req", "req_extensions", "");
        if (!extensions.empty()) {
            helper.SetExt(NID_basic_constraints, vConfig.ReadString(extensions, "basicConstraints", ""));
            helper.SetExt(NID_key_usage, vConfig.ReadString(extensions, "keyUsage", ""));
            // The subject key identifier hashes the public key: SignX509 adds
            // it once the certificate has one.
        }
    } catch (const std::exception&) {
        api::ERR_clear_error();
        return nullptr;
    }
    // Steps such as AdjTime can leave entries in the thread's error queue without failing the
    // function; clearing it keeps a later OpenSSL call from being blamed for them.
    api::ERR_clear_error();
    return x.release();
}

EVP_PKEY* SignX509(X509* Certificate, TsslConfig& vConfig) {
    if (Certificate == nullptr) return nullptr;
    // 714 is OpenSSL's object number for the curve secp256k1.
    TKeyPtr key(api::GenerateECKey(714));
    if (key) {
        // The order matters: "hash" is computed from the certificate's public key, so the key is
        // set first, and the signature covers both. The certificate takes its own reference, so
        // the key can still be released to the caller.
        api::X509_set_pubkey(Certificate, key.get());
        if (!vConfig.ReadString("req", "req_extensions", "").empty())
            TPX509Helper{Certificate}.SetExt(NID_subject_key_identifier, "hash");
        // X509_sign returns the signature's size, not 1, so success is tested against 0.
        if (api::X509_sign(Certificate, key.get(), api::EVP_sha256()) != 0) return key.release();
    }
    api::ERR_clear_error();
    return nullptr;
}

bool MakeCertReq(TsslConfig& vConfig) {
    return TPX509Helper::Generate(vConfig, [&](X509* x, EVP_PKEY* key) {
        TPX509Helper helper{x};
        // With no cipher given, the PEM text holds the key unencrypted, so whoever holds the
        // configuration's section Result holds the key.
        vConfig.WriteString("Result", "PrvKey", helper.BIOstr([&](BIO* bio) {
            api::PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        }));
        vConfig.WriteString("Result", "PubKey", helper.BIOstr([&](BIO* bio) { api::PEM_write_bio_PUBKEY(bio, key); }));
        vConfig.WriteString("Result", "Cer", helper.BIOstr([&](BIO* bio) { api::PEM_write_bio_X509(bio, x); }));
        // This picks the three-argument overload, which writes Csr for the same key, so the
        // request and the certificate share one public key.
        MakeCertReq(vConfig, x, key);
    });
}

bool MakeCertReq(const std::string& FileName, TsslConfig& vConfig) {
    const bool made = MakeCertReq(vConfig);
    if (!made) return false;
    const struct {
        const char* Extension;
        const char* Key;
        bool Private;
    } files[] = {
        {".cer", "Cer", false},
        {".csr", "Csr", false},
        {".private.pem", "PrvKey", true},
        {".public.pem", "PubKey", false},
    };
    for (const auto& file : files) {
        const std::string text = vConfig.ReadString("Result", file.Key, "");
        // A text that is missing writes no file and leaves one already there as it was. The files
        // are written in table order, so an exception at one keeps those before it.
        if (!text.empty()) WriteTextFile(FileName + file.Extension, text, file.Private);
    }
    return true;
}

bool MakeCertReq(TsslConfig& vConfig, X509* /*Certificate*/, EVP_PKEY* Key) {
    kvOpenSSL::InitOpenSSL();
    RegisterTemplateOID();
    TReqPtr req(api::X509_REQ_new());
    TExtensionsPtr extensions(api::sk_X509_EXTENSION_new_null());
    if (!req || !extensions) return false;

    TPX509ReqHelper request{req.get()};
    const std::string subject = vConfig.ReadString("req", "distinguished_name", "");
    if (!subject.empty())
        for (const char* field : {"CN", "O", "C", "OU"})
            request.SetSubjectName(field, vConfig.ReadString(subject, field, ""));
    // The e-mail address comes after the section's fields here, while MakeX509 puts it first.
    request.SetSubjectName(NID_pkcs9_emailAddress, vConfig.ReadString("req", "emailAddress", ""));

    TSSLStackHelper stack{extensions.get()};
    if (const std::unique_ptr<TStringList> altNames = vConfig.AltNames(); altNames && altNames->Count() > 0)
        stack.SetStack(GEN_DIRNAME, *altNames);
    // The key usage is read from the fixed section v3_req, whatever section req_extensions names
    // for the certificate.
    stack.SetExt(NID_key_usage, vConfig.ReadString("v3_req", "keyUsage", ""));
    // This overload only pushes onto the stack. The one taking a request would also add the stack
    // to it, and the next line would then add the same extensions a second time.
    request.SetExt(stack.Self, TemplateName, TemplateValue);
    api::X509_REQ_add_extensions(req.get(), stack.Self);

    // The key and the extensions must be in place before signing, since the signature covers them;
    // a change after it would make the request fail verification.
    api::X509_REQ_set_pubkey(req.get(), Key);
    api::X509_REQ_sign(req.get(), Key, api::EVP_sha256());
    api::ERR_clear_error();
    vConfig.WriteString("Result", "Csr",
                        TPX509Helper{nullptr}.BIOstr([&](BIO* bio) { api::PEM_write_bio_X509_REQ(bio, req.get()); }));
    return true;
}

std::string SubjectAltNameText(const std::vector<std::string>& AltNames) {
    std::string text;
    for (const std::string& name : AltNames) {
        if (name.empty() || name.find_first_of(", \t\r\n") != std::string::npos) continue;
        in6_addr address{};
        const bool ip =
            ::inet_pton(AF_INET, name.c_str(), &address) == 1 || ::inet_pton(AF_INET6, name.c_str(), &address) == 1;
        text += (text.empty() ? "" : ",") + std::string(ip ? "IP:" : "DNS:") + name;
    }
    return text;
}

bool MakeCertificate(X509*& Certificate, EVP_PKEY*& Key, const std::string& CN, const std::string& O,
                     const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial, int32_t Days,
                     const std::vector<std::string>& AltNames) {
    // After success the caller owns the certificate and the key and must free both, as the
    // file-writing overload does through its smart pointers.
    return kvOpenSSL::BuildSelfSignedCert(Certificate, Key, CN, O, C, OU, Bits, Serial, Days,
                                          MakeCertificateExtensions(AltNames), false);
}

bool MakeCertificate(const std::string& CertificateFile, const std::string& KeyFile, const std::string& CN,
                     const std::string& O, const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial,
                     int32_t Days, const std::vector<std::string>& AltNames) {
    X509* madeCertificate = nullptr;
    EVP_PKEY* madeKey = nullptr;
    if (!MakeCertificate(madeCertificate, madeKey, CN, O, C, OU, Bits, Serial, Days, AltNames)) return false;
    TCertPtr certificate(madeCertificate);
    TKeyPtr key(madeKey);
    // Each BIO lives only within its if statement, so the key file is closed before the
    // certificate file is opened.
    if (TBIOPtr file(kvOpenSSL::NewPrivateFileBIO(KeyFile)); file)
        api::PEM_write_bio_PrivateKey(file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    if (TBIOPtr file(api::BIO_new_file(CertificateFile.c_str(), "w")); file)
        api::PEM_write_bio_X509(file.get(), certificate.get());
    api::ERR_clear_error();
    return true;
}

} // namespace kvOpenSSLUtils
