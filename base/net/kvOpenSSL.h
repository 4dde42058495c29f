#pragma once

// The TLS layer over OpenSSL 3 (bound in kvOpenSSL3API):
//
// - start-up of the libraries (kvOpenSSL::InitOpenSSL, once per process) and
//   the exception that carries OpenSSL's error queue (EkvOpenSSLException);
// - method objects choosing OpenSSL's version-flexible TLS method;
// - TContext: one OpenSSL context with its options, ALPN offer, certificate,
//   key and verification settings, shared by all connections made on it;
// - TSSL: one TLS connection over a connected socket (a record its owner frees
//   with Free);
// - BIO streams: TBIOStreamFile over a file BIO and TBIOStreamSSL, which makes
//   its own TCP and TLS connection through a connect BIO.
//
//   TContext context(&TTLS_SSLServerMethod::Create, {coServer, coNoCompressing});
//   context.LoadFullChainFile("fullchain.pem", "privkey.pem");
//   TSSL ssl;
//   ssl.Init(&context);
//   ssl.SetSocket(acceptedSocket);
//   if (ssl.ServerHandshake()) ... ssl.Read(...) ... ssl.ShutDown();
//   ssl.Free();
//
// Reloading a certificate into a context that already has one (a renewed
// certificate on a running server) builds a new OpenSSL context with the same
// settings, loads it there and swaps it in: connections made before go on over
// the old one, which OpenSSL frees with its last connection; a reload that
// fails leaves the context serving the certificate it had.
//
// Client connections check the server's identity: the host name given to
// SetHostName, or, for a connection made to an IP address, that address (the
// socket's peer address when no name was set).

#include "base/net/kvOpenSSL3API.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EkvOpenSSLException : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EkvOpenSSLException"; }

    // msg, " [", each error queued for this thread as CR LF and OpenSSL's
    // text, and "]"; the thread's error queue is empty afterwards.
    static EkvOpenSSLException CreateLastError(std::string_view msg);
};

namespace kvOpenSSL {

// Loads, links and initialises both libraries on the first call (All: with
// error strings and all algorithms) and loads the default and legacy
// providers (a missing legacy provider is no error). Later calls return at
// once. Concurrent first callers wait for the one that initialises. A library
// or entry point that is missing raises, now and on every later call.
void InitOpenSSLLibrary(bool All = true);
void InitOpenSSL(bool All = true);
// Nothing: the libraries stay loaded until the process ends.
void CleanupOpenSSL();

// Raises EkvOpenSSLException with Msg.
[[noreturn]] void RaiseSSLError(const std::string& Msg);
// Raises EkvOpenSSLException with OpenSSL's text of the oldest queued error,
// which it takes from the queue.
[[noreturn]] void RaiseLastSSLError();

// OpenSSL's text for an error code ("error:0A000086:SSL routines::...").
std::string ErrorText(unsigned long Code);

} // namespace kvOpenSSL

// Every object of the TLS layer starts OpenSSL when it is made.
class TOpenSSLObject : public TObject {
public:
    TOpenSSLObject();
    std::string ClassName() const override { return "TOpenSSLObject"; }
};

// An OpenSSL method. Made with rtl::New (or the classes' Create), which asks
// the descendant for the handle and raises "Can not create Method: <class>"
// when there is none.
class TSSLMethod : public TOpenSSLObject {
public:
    std::string ClassName() const override { return "TSSLMethod"; }
    void Created() override;
    const SSL_METHOD* Handle() const { return FHandle; }

protected:
    virtual const SSL_METHOD* CreateHandle() = 0;

private:
    const SSL_METHOD* FHandle = nullptr;
};

// Stands for a method class: makes a method of that class.
using TSSLMethodClass = std::unique_ptr<TSSLMethod> (*)();

class TTLS_SSLMethod : public TSSLMethod {
public:
    static std::unique_ptr<TSSLMethod> Create();
    std::string ClassName() const override { return "TTLS_SSLMethod"; }

protected:
    const SSL_METHOD* CreateHandle() override;
};

class TTLS_SSLClientMethod : public TSSLMethod {
public:
    static std::unique_ptr<TSSLMethod> Create();
    std::string ClassName() const override { return "TTLS_SSLClientMethod"; }

protected:
    const SSL_METHOD* CreateHandle() override;
};

class TTLS_SSLServerMethod : public TSSLMethod {
public:
    static std::unique_ptr<TSSLMethod> Create();
    std::string ClassName() const override { return "TTLS_SSLServerMethod"; }

protected:
    const SSL_METHOD* CreateHandle() override;
};

enum TContextOption : int { coServer, coNoCompressing, coALPN, coALPNHttp2, coDebug };
using TContextOptions = TSet<TContextOption>;

class TContext : public TOpenSSLObject {
public:
    using THandle = kvOpenSSL3API::TOpenSSLPtr<SSL_CTX, kvOpenSSL3API::SSL_CTX_free>;

    // A context on a method that stays the caller's and must outlive it.
    // Options: coServer prefers the server's cipher order, coNoCompressing
    // turns compression off, coALPN offers "http/1.1" (coALPNHttp2: then
    // "h2"). A context of the client method verifies its peer against
    // OpenSSL's default trust locations; the others verify nothing.
    // Raises "Can not create CTX handle" when OpenSSL makes no context.
    TContext(TSSLMethod& AMethod, TContextOptions Options);
    // A context on a method of its own, made by AMethodClass.
    TContext(TSSLMethodClass AMethodClass, TContextOptions Options);
    ~TContext() override;
    std::string ClassName() const override { return "TContext"; }

    // The OpenSSL context connections are made on now. A reload replaces it:
    // whoever keeps it across a reload takes a reference of their own.
    SSL_CTX* Handle() const;
    TSSLMethod* Method() const { return FMethod; }
    TContextOptions Options() const { return FOptions; }
    // The key and certificate read by the PKCS#12 loaders (nullptr before).
    EVP_PKEY* PrivateKey() const { return FPrivateKey.get(); }
    X509* Certificate() const { return FCertificate.get(); }

    // A new connection on the current OpenSSL context; nullptr when OpenSSL
    // cannot make one (its errors are queued).
    SSL* NewSSL();
    // A new TLS connect BIO on the current OpenSSL context; nullptr on failure.
    BIO* NewSSLConnectBIO();

    // A PEM certificate into the current context.
    void LoadCertFile(const std::string& FileName);
    // A PEM certificate chain (leaf first) and its PEM private key. The key is
    // never asked a pass phrase for: an encrypted key fails to load.
    void LoadFullChainFile(const std::string& CertificateFile, const std::string& PrivateKeyFile);
    // PKCS#12 key, certificate and chain; an empty Password passes none.
    void LoadPFXFile(const std::string& FileName, const std::string& Password);
    void LoadPFXMemory(const void* Data, int32_t Size, const std::string& Password);
    void LoadPFXFromBio(BIO* bio, const std::string& Password);
    // A certificate store of the operating system: not available; raises.
    void LoadSysStore(const std::string& Name);
    // Raises when the key does not belong to the certificate.
    void CheckPrivateKey();

    // Trusted CA certificates from a PEM file or a directory of hashed names.
    void SetVerifyFile(const std::string& AFileName);
    void SetVerifyLocation(const std::string& Location);
    void SetVerifyNone();
    void SetVerifyPeer();

private:
    void Setup();
    bool IsClient() const;
    // Makes and sets up an OpenSSL context with this context's settings.
    THandle NewHandle();
    void SetVerifyMode(int Mode);
    void AddVerifyLocation(const char* File, const char* Path);
    // Runs a certificate-and-key load on the current context, or, when it has
    // a certificate already, on a new one that is swapped in when the load
    // succeeds.
    template <typename Load> void LoadCertificateAndKey(Load load);
    void DoLoadFullChainFile(SSL_CTX* Target, const std::string& CertificateFile, const std::string& PrivateKeyFile);
    void DoLoadPFXFromBio(SSL_CTX* Target, BIO* bio, const std::string& Password);
    static void CheckPrivateKey(SSL_CTX* Target);

    mutable std::mutex FLock; // guards FHandle against a swap while connections are made
    THandle FHandle;
    TSSLMethod* FMethod = nullptr;
    std::unique_ptr<TSSLMethod> FOwnedMethod;
    TContextOptions FOptions;
    kvOpenSSL3API::TOpenSSLPtr<EVP_PKEY, kvOpenSSL3API::EVP_PKEY_free> FPrivateKey;
    kvOpenSSL3API::TOpenSSLPtr<X509, kvOpenSSL3API::X509_free> FCertificate;
    // Settings a reload gives the new OpenSSL context.
    int FVerifyMode = SSL_VERIFY_NONE;
    std::vector<std::pair<std::string, std::string>> FVerifyLocations; // file, directory
};

enum TsslError : int { seSuccess, seTimeout, seClosed, seInvalid };

// One TLS connection. A record held by value in its owner and copied freely:
// it frees nothing by itself, its owner calls Free once.
struct TSSL {
    BIO* bio_out = nullptr; // not used
    SSL* Handle = nullptr;
    TContext* CTX = nullptr; // not owned
    bool Connected = false;  // not used
    int32_t FSocket = -1;
    bool Active = false;      // TLS runs on this connection
    bool PeerNameSet = false; // SetHostName gave the identity the peer must show

    // A new connection on the context; raises "Can not create SSL handle"
    // (with OpenSSL's errors) when none can be made, and the record stays as
    // it was.
    void Init(TContext* ACTX);
    // Wraps an existing connection (not freed by this record's owner when
    // another object, such as a BIO, owns it).
    void Init(SSL* ASSL);

    // The name sent as server name indication and the name the server's
    // certificate must carry; an IP address is checked against the
    // certificate's IP addresses instead (and sent as no server name).
    void SetHostName(const std::string& AHostName);
    // Does nothing.
    void SetALPN(const std::vector<std::string>& Alpns);
    void SetSocket(int32_t ASocket);

    // The client side of the handshake. With no host name set, a socket
    // connected to an IP address makes that address the identity to check.
    bool ClientHandshake();
    bool ServerHandshake();
    void SetVerifyNone();
    void SetVerifyPeer();

    // Raises "SSL object is not Active" when TLS is off. seClosed when the
    // peer closed TLS, seInvalid on any other failure (logged); ReadSize is 0
    // then. A failed read, write or shut-down leaves no OpenSSL error queued
    // on the thread.
    TsslError Read(void* Buf, int32_t Size, int32_t& ReadSize);
    // False (logged) when nothing could be written; WriteSize keeps OpenSSL's
    // result.
    bool Write(const void* Buf, int32_t Size, int32_t& WriteSize);
    // Decrypted bytes are waiting.
    bool Pending() const;
    // Sends the close notify once (without waiting for the peer's).
    void ShutDown();
    // Frees the connection; later calls do nothing.
    void Free();

private:
    void SetPeerIP(const std::string& Address);
};

// A stream whose reads and writes go to an OpenSSL BIO, which it frees (with
// the chain below it). Sizing and seeking are not supported.
class TBIOStream : public TStream {
public:
    TBIOStream();
    ~TBIOStream() override;
    std::string ClassName() const override { return "TBIOStream"; }

    using TStream::Read;
    using TStream::Write;
    // BIO_read's result: bytes read, 0 or less when nothing came.
    int32_t Read(void* Buffer, int32_t Count) override;
    // BIO_write's result.
    int32_t Write(const void* Buffer, int32_t Count) override;
    // Raises EStreamError.
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

    BIO* GetBIO() const { return Handle; }
    // The TLS connection inside the BIO; the BIO keeps owning it.
    TSSL GetSSL() const;

protected:
    BIO* Handle = nullptr;
};

class TBIOStreamFile : public TBIOStream {
public:
    // Mode as for fopen ("rb"). A file that cannot be opened leaves no BIO:
    // reads and writes then answer 0 or less.
    TBIOStreamFile(const std::string& AFileName, const std::string& Mode);
    std::string ClassName() const override { return "TBIOStreamFile"; }
};

class TBIOStreamSSL : public TBIOStream {
public:
    // On ACTX (the caller's, outliving the stream), or on a client context of
    // its own offering ALPN "http/1.1" without compression.
    explicit TBIOStreamSSL(TContext* ACTX = nullptr);
    ~TBIOStreamSSL() override;
    std::string ClassName() const override { return "TBIOStreamSSL"; }

    void SetHostName(const std::string& AHostName);
    void SetHostPort(const std::string& APort);
    void SetHost(const std::string& AHost, const std::string& APort);
    // Connects over TCP and runs the TLS handshake; raises EkvOpenSSLException
    // with OpenSSL's text when either fails.
    void Connect();
    // Marks the stream disconnected; the BIO stays as it is.
    void Disconnect() { Active = false; }
    bool Connected() const { return Active; }
    TContext* Context() const { return FCTX; }

private:
    std::unique_ptr<TContext> FOwnedCTX;
    TContext* FCTX = nullptr;
    bool Active = false;
};

// Hashes, keys and certificate requests (kvOpenSSLCrypto.cpp)
//
// - digests SHA-256, SHA-1 and MD5, each thread reusing one digest context per
//   algorithm; HMAC-SHA-256; Base64; ECDSA signatures of a given digest;
// - PEM output of requests, keys and certificates into text, streams or files;
// - EC keys, PKCS#10 requests with subject alternative names (directory names
//   among them) and free extensions, and a self-signed CA certificate.
//
//   kvOpenSSL::InitOpenSSL();
//   EVP_PKEY* key = kvOpenSSL::GenerateEckey(714); // secp256k1
//   TAltNameEntries names;
//   names.Add(GEN_DIRNAME, TDirNames{{"SN", "1-ERP|2-1.0|3-42"}, {"UID", "300000000000003"}});
//   TReqExtensions extensions;
//   extensions.Add("1.3.6.1.4.1.311.20.2", "ASN1:PRINTABLESTRING:CodeSigning");
//   X509_REQ* request = kvOpenSSL::CreateECCsr({.Cn = "ERP", .O = "Company", .C = "SA"}, names, extensions, key);
//   std::string pem = kvOpenSSL::CsrToString(request);
//
// Keys, requests, certificates and stacks returned belong to the caller, who
// frees them with EVP_PKEY_free, X509_REQ_free, X509_free.
//
// Private keys are written to files that only their owner may read or write
// (mode 0600, also when the file was there before), and keys are read with a
// password callback that fails: an encrypted key is refused, never prompted for.

// The subject of a request; empty fields are left out.
struct TDNInfo {
    std::string Cn{}, O{}, Ou{}, C{}, State{}, City{}, Email{};
};

// One attribute of a directory name; FieldName is a name OpenSSL knows (short,
// long or dotted).
struct TDirName {
    std::string FieldName, Value;
    TDirName() = default;
    TDirName(std::string AFieldName, std::string AValue);
};

struct TDirNames : std::vector<TDirName> {
    using std::vector<TDirName>::vector;
    // Appends one attribute; the new length.
    int32_t Add(const std::string& FieldName, const std::string& Value);
};

// A subject alternative name of a general-name type of RFC 5280 (1 e-mail,
// 2 DNS name, 4 directory name: DirNames, 6 URI, 7 IPv4 address as dotted
// text).
struct TAltName {
    int32_t NameType = 0;
    std::string Value;
    TDirNames DirNames;
    TAltName() = default;
    TAltName(int32_t ANameType, std::string AValue);
    TAltName(int32_t ANameType, TDirNames ADirNames);
};

struct TAltNameEntries : std::vector<TAltName> {
    using std::vector<TAltName>::vector;
    int32_t Add(int32_t ANameType, const std::string& AValue);
    int32_t Add(int32_t ANameType, const TDirNames& ADirs);
};

// A request extension named by Name (short, long or dotted), or by Nid when
// Name is empty; Value in OpenSSL's extension configuration syntax
// ("critical,CA:TRUE", "ASN1:PRINTABLESTRING:text").
struct TReqExtension {
    int32_t Nid = 0;
    std::string Name, Value;
    TReqExtension() = default;
    TReqExtension(int32_t ANid, std::string AValue);
    TReqExtension(std::string AName, std::string AValue);
};

struct TReqExtensions : std::vector<TReqExtension> {
    using std::vector<TReqExtension>::vector;
    int32_t Add(int32_t ANid, const std::string& AValue);
    int32_t Add(const std::string& AName, const std::string& AValue);
};

// Writes into the BIO it is given.
using TBIOWriteProc = std::function<void(BIO* bio)>;

// A certificate extension by number and value, for BuildSelfSignedCert.
struct TCertExtension {
    int32_t Nid = 0;
    std::string Value;
};

namespace kvOpenSSL {

// Owners of a stack of general names and of a stack of extensions, which free
// the items with the stack.
struct TGeneralNamesFree {
    void operator()(STACK_OF(GENERAL_NAME) * names) const {
        kvOpenSSL3API::sk_GENERAL_NAME_pop_free(names, kvOpenSSL3API::GENERAL_NAME_free);
    }
};
using TGeneralNamesPtr = std::unique_ptr<STACK_OF(GENERAL_NAME), TGeneralNamesFree>;
struct TExtensionsFree {
    void operator()(STACK_OF(X509_EXTENSION) * extensions) const {
        kvOpenSSL3API::sk_X509_EXTENSION_pop_free(extensions, kvOpenSSL3API::X509_EXTENSION_free);
    }
};
using TExtensionsPtr = std::unique_ptr<STACK_OF(X509_EXTENSION), TExtensionsFree>;

// Digests of bytes or of the UTF-8 bytes of a text: 32, 20 and 16 bytes.
// Failures raise EkvOpenSSLException with OpenSSL's errors.
TBytes HashSHA256(const void* Data, uint64_t Size);
TBytes HashSHA256(std::string_view S);
TBytes HashSHA1(const void* Data, uint64_t Size);
TBytes HashSHA1(std::string_view S);
TBytes HashMD5(const void* Data, uint64_t Size);
TBytes HashMD5(std::string_view S);

// HMAC-SHA-256 (32 bytes); an empty key is a key of no bytes.
TBytes HmacSHA256(const void* Key, size_t KeySize, const void* Data, uint64_t DataSize);
TBytes HmacSHA256(const TBytes& Key, const TBytes& Data);
TBytes HmacSHA256(std::string_view Key, std::string_view Data);
// Base64 of the MAC.
std::string HmacSHA256Base64(const TBytes& Key, const TBytes& Data);
std::string HmacSHA256Base64(std::string_view Key, std::string_view Data);

// Standard Base64 with "=" padding and no line breaks.
std::string BioBase64Encode(const void* Data, int32_t Len);

// Signs Data as it is (a digest already: nothing is hashed here) with the PEM
// private key: for an EC key the DER-encoded ECDSA signature. Empty when the
// key cannot be read (an encrypted one included) or signing fails.
TBytes ECDSASign(std::string_view Data, const std::string& PrivateKey);
std::string ECDSASignBase64(std::string_view Data, const std::string& PrivateKey);

// The bytes Proc writes into a memory BIO: as text (raises "Error
// BIO_get_mem_data" when Proc wrote nothing), into Stream, or into a file
// ("Error BIO_new_file" when it cannot be opened).
std::string BIOToString(const TBIOWriteProc& Proc);
void BIOToStream(const TBIOWriteProc& Proc, TStream& Stream);
void BIOToFile(const TBIOWriteProc& Proc, const std::string& FileName);
// The content of a memory BIO as text; empty when it holds nothing.
std::string MemBIOText(BIO* bio);
// A file BIO writing FileName from its start, for a private key: the file is
// created with mode 0600, or emptied and given mode 0600. nullptr when it
// cannot be opened.
BIO* NewPrivateFileBIO(const std::string& FileName);

// PEM texts and files: the PKCS#10 request, the private key as unencrypted
// PKCS#8 (its file private to its owner), the SubjectPublicKeyInfo, the
// certificate.
std::string CsrToString(X509_REQ* Req);
std::string KeyToString(EVP_PKEY* Key);
std::string PublicKeyToString(EVP_PKEY* Key);
void CsrToFile(X509_REQ* Req, const std::string& FileName);
void KeyToFile(EVP_PKEY* Key, const std::string& FileName);
void PublicKeyToFile(EVP_PKEY* Key, const std::string& FileName);
// Reports nothing.
void X509SaveToFile(X509* Certificate, const std::string& FileName);

// A new EC key on the curve (714: secp256k1); raises "Error
// EC_KEY_new_by_curve_name" when none is made.
EVP_PKEY* GenerateEckey(int32_t CurveNid);
// Any unencrypted PEM private key of the file. Raises "Key file not exist:"
// + FileName, or with OpenSSL's errors when it cannot be read.
EVP_PKEY* LoadEckey(const std::string& FileName);

// Appends Field=Value (UTF-8) to the name; nothing for a nil name or an empty
// value. Raises Exception "X509_NAME_add_entry_by_txt failed for <Field>".
void AddNameEntry(X509_NAME* Name, const std::string& Field, const std::string& Value);
// General-name types whose value is text (an IP address: its bytes): e-mail,
// DNS name, URI, IP address. The other types hold objects, not strings.
bool IsTextNameType(int32_t NameType);
// One general name per entry that can be built, in order; nil for no
// entries. A directory name with an attribute OpenSSL refuses, an empty
// value, or a type that holds no text (0, 3, 5, 8) leaves the entry out; an
// IP address that is no dotted IPv4 text raises.
STACK_OF(GENERAL_NAME) * BuildSanStack(const TAltNameEntries& AltNames);
// Adds the names as the request's subjectAltName; false for a nil request or
// no names.
bool AddSanToReq(X509_REQ* Req, const TAltNameEntries& AltNames);
// Adds the extensions, then the names as subjectAltName, to the request;
// false for a nil request or when both are empty.
bool AddReqExtensions(X509_REQ* Req, const TAltNameEntries& AltNames, const TReqExtensions& Extensions);
// A version 1 request with the subject C, OU, O, CN, ST, L, emailAddress,
// the names and extensions, the key's public key, signed with SHA-256 by Key.
X509_REQ* CreateECCsr(const TDNInfo& DNInfo, const TAltNameEntries& AltNames, const TReqExtensions& Extensions,
                      EVP_PKEY* Key);
X509_REQ* CreateECCsr(const TDNInfo& DNInfo, const TAltNameEntries& AltNames, EVP_PKEY* Key);

// A self-signed CA certificate: version 3, Serial, valid from now for Days
// days, subject and issuer CN, O, C, OU, basicConstraints "critical,CA:TRUE",
// keyUsage "critical,cRLSign,digitalSignature,keyCertSign", subjectKeyIdentifier
// "hash", authorityKeyIdentifier "keyid:always", signed with SHA-256. A nil
// Certificate or Key is made (the key: RSA of Bits bits, exponent 65537); on
// success both are the caller's. False when any step fails; what the routine
// made is freed then, what the caller gave stays the caller's.
bool SelfSignedCert(X509*& Certificate, EVP_PKEY*& Key, const std::string& CN, const std::string& O,
                    const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial, int32_t Days);
// The same into a key file (private to its owner), a certificate file and a
// request of the certificate beside it (its extension changed to ".csr").
// False when the certificate, the key file or the certificate file fails.
bool SelfSignedCert(const std::string& CertificateFile, const std::string& KeyFile, const std::string& CN,
                    const std::string& O, const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial,
                    int32_t Days);
// Adds the extension made with the certificate as its own issuer and subject
// at the end; false when it cannot be made or added (its errors stay queued).
bool AddCertExtension(X509* Certificate, int32_t Nid, const std::string& Value);
// The steps of SelfSignedCert with the given extensions. With CheckSteps every
// step must succeed; without it only the key, the certificate and the
// signature must, and the other steps' failures are dropped.
bool BuildSelfSignedCert(X509*& Certificate, EVP_PKEY*& Key, const std::string& CN, const std::string& O,
                         const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial, int32_t Days,
                         const std::vector<TCertExtension>& Extensions, bool CheckSteps);

} // namespace kvOpenSSL
