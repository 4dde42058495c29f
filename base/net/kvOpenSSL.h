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

#include <cstdint>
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
