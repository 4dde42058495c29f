#pragma once

// A key, a self-signed certificate and a certificate request made from an
// OpenSSL-style configuration held in memory (TsslConfig), with the PEM texts
// written back into the configuration's section Result and, on request, into
// four files. The building blocks are small helpers over OpenSSL's
// certificate, request and extension-stack handles.
//
//   TsslConfig config;
//   config.SetStrings(lines);   // [req] Serial, Days, emailAddress,
//                               // distinguished_name, req_extensions;
//                               // [v3_req] keyUsage; [alt_names] ...
//   if (kvOpenSSLUtils::MakeCertReq("out/device", config)) ...
//   // out/device.cer, .csr, .private.pem (owner only), .public.pem
//
// The key is an EC key on secp256k1; the request carries the lines of section
// alt_names as the attributes of one directory name in its subjectAltName,
// the key usage of [v3_req], and the certificate-template extension
// (1.3.6.1.4.1.311.20.2, registered as "MSOID" once per process) holding the
// printable string "TSTZATCACodeSigning".

#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlIniFiles.h"
#include "platform/rtl/rtlStrings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The request configuration: an INI document that never reaches a file.
class TsslConfig : public TMemIniFile {
public:
    TsslConfig() = default;
    std::string ClassName() const override { return "TsslConfig"; }

    // Does nothing.
    void UpdateFile() override {}
    // The lines of section alt_names ("name=value"), empty when it is
    // missing; nullptr when they cannot be read.
    std::unique_ptr<TStringList> AltNames() const;
};

// One general name that BuildAltStack made from a line; the handles belong to
// the stack that holds Gen. ASN is nil for the lines of a directory name.
struct TSSLStackData {
    std::string Name;
    GENERAL_NAME* Gen = nullptr;
    ASN1_OCTET_STRING* ASN = nullptr;
};

// Reports one attribute (an OpenSSL object number and its value).
using TBuildAltNamesProc = std::function<void(int32_t nid, const std::string& value)>;
// Reports name attributes by calling the procedure it is given once each.
using TFetchNamesProc = std::function<void(const TBuildAltNamesProc& vProc)>;

// Helpers on a certificate handle.
struct TPX509Helper {
    X509* Self;

    void SetSerial(int32_t vSerial);
    // notBefore := now + vFrom days, notAfter := now + vTo days.
    void AdjTime(int64_t vFrom, int64_t vTo);
    void AdjTime(int64_t vDays) { AdjTime(0, vDays); }
    // Appends an attribute to the subject; nothing for empty data. The result
    // is not examined.
    void SetSubjectName(const std::string& vField, const std::string& vData);
    void SetSubjectName(int32_t vNID, const std::string& vData);
    // Registers a dotted object identifier under a short and long name; the
    // new object number, 0 when OpenSSL refuses (it exists already).
    int32_t RegisterOID(const std::string& vName, const std::string& vSNName);
    // Adds the extension made with this certificate as issuer and subject;
    // false for empty data or when it cannot be made or added.
    bool SetExt(int32_t NID, const std::string& vData);
    // The text vProc writes into a memory BIO; nothing is checked.
    std::string BIOstr(const TBIOWriteProc& vProc);

    // Makes a certificate (MakeX509) and its key (SignX509) and hands both to
    // vProc, freeing them afterwards (also when vProc raises); false when
    // either is not made.
    static bool Generate(TsslConfig& vConfig, const std::function<void(X509* x, EVP_PKEY* key)>& vProc);
};

// Helpers on a request handle.
struct TPX509ReqHelper {
    X509_REQ* Self;

    void SetSubjectName(const std::string& vField, const std::string& vData);
    void SetSubjectName(int32_t vNID, const std::string& vData);
    // Pushes the extension vName (made for this request) onto the stack; false
    // for empty data or when it cannot be made or pushed.
    bool SetExt(STACK_OF(X509_EXTENSION) * Stack, const std::string& vName, const std::string& vData);
};

// Helpers on an extension stack.
struct TSSLStackHelper {
    STACK_OF(X509_EXTENSION) * Self;

    // Pushes the extension (made without a certificate or request); false for
    // empty data or when it cannot be made or pushed.
    bool SetExt(int32_t NID, const std::string& vData);
    // As TPX509ReqHelper::SetExt on this stack; then true only when the whole
    // stack is added to the request as its extension request.
    bool SetExt(X509_REQ* req, const std::string& vName, const std::string& vData);
    // The lines as one subjectAltName extension (BuildAltStack), replacing one
    // the stack holds; OpenSSL's result (1 on success).
    int SetStack(int32_t typ, const TStrings& vData);
};

namespace kvOpenSSLUtils {

// Key, self-signed certificate and request, their PEM texts written to
// section Result (Cer, Csr, PrvKey, PubKey); false when the certificate or the
// key is not made.
bool MakeCertReq(TsslConfig& vConfig);
// The same, then each text that is not empty into FileName + ".cer", ".csr",
// ".private.pem" (mode 0600) and ".public.pem"; a file that cannot be
// written raises the file stream's exception.
bool MakeCertReq(const std::string& FileName, TsslConfig& vConfig);
// Only the request, for the given key, into Result Csr; the certificate is
// not read. The OpenSSL steps' results are not examined.
bool MakeCertReq(TsslConfig& vConfig, X509* Certificate, EVP_PKEY* Key);

// A version 3 certificate of [req] Serial and Days, the subject emailAddress,
// then CN, O, C, OU of the distinguished_name section, the issuer equal to the
// subject, and basicConstraints and keyUsage of the req_extensions section;
// nil when any step raises.
X509* MakeX509(TsslConfig& vConfig);
// A secp256k1 key set as the certificate's public key and signing it with
// SHA-256; nil (nothing raised) when either fails. With [req] req_extensions
// the certificate first gets the subject key identifier of that key.
EVP_PKEY* SignX509(X509* Certificate, TsslConfig& vConfig);

// General names of the lines, in a new stack (possibly empty) that owns them;
// data gets one record per line taken. Directory names (typ 4): one name of
// all "name=value" lines, its attributes in order; a line without "=" or with
// a name OpenSSL does not know is left out. E-mail, DNS, URI and IP names
// (1, 2, 6, 7): one name per line holding the line's bytes. Other types hold
// no text and give no names.
STACK_OF(GENERAL_NAME) * BuildAltStack(int32_t typ, const TStrings& Strings, std::vector<TSSLStackData>& Data);

// Adds to the request one subjectAltName extension holding one directory name
// of the attributes FetchNames reports (those with a value). Raises Exception
// "X509_NAME_add_entry_by_NID failed for NID <n>" for an attribute OpenSSL
// refuses, and the messages of the steps that fail after it.
void AddDirNameSAN(X509_REQ* req, const TFetchNamesProc& FetchNames);

// The value of a subjectAltName extension naming the hosts: "IP:" for an
// IPv4 or IPv6 address, "DNS:" for any other name ("DNS:localhost,IP:127.0.0.1");
// empty names and names holding a comma or a blank are left out.
std::string SubjectAltNameText(const std::vector<std::string>& AltNames);

// SelfSignedCert of kvOpenSSL with basicConstraints, keyUsage and
// subjectKeyIdentifier, and a subjectAltName of AltNames when any is given
// (a TLS client checks the host it connects to against it), the results of
// the steps other than key, certificate and signature not examined.
bool MakeCertificate(X509*& Certificate, EVP_PKEY*& Key, const std::string& CN, const std::string& O,
                     const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial, int32_t Days,
                     const std::vector<std::string>& AltNames = {});
// The same into a key file (mode 0600) and a certificate file; a file that
// cannot be opened is skipped. True when the certificate was made.
bool MakeCertificate(const std::string& CertificateFile, const std::string& KeyFile, const std::string& CN,
                     const std::string& O, const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial,
                     int32_t Days, const std::vector<std::string>& AltNames = {});

} // namespace kvOpenSSLUtils
