/*
 * Wraps OpenSSL for TLS: it initialises the libraries once, builds contexts with certificates and
 * verify settings, and runs connections over a caller's socket (TSSL) or as a stream on a BIO
 * chain (TBIOStreamSSL). A TSSLMethod picks the protocol role and a TContext builds an SSL_CTX
 * from it. Each connection holds its own reference to that SSL_CTX, so a certificate can be
 * reloaded while connections run. On a socket the order is Init, SetHostName, SetSocket,
 * handshake, Read and Write, ShutDown, Free. A certificate that fails to load raises; a failed
 * handshake, read or write is logged and returned as a result.
 */
#include "base/net/kvOpenSSL.h"

#include "base/net/kvLogs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>

namespace api = kvOpenSSL3API;

// Start-up and errors

namespace {

std::mutex InitLock;
// Set last, once start-up has succeeded. The release store pairs with the acquire load in
// InitOpenSSLLibrary, so a thread that sees true without taking InitLock also sees everything the
// start-up wrote.
std::atomic<bool> InitDone{false};

// The providers loaded at start-up. They are unloaded when the process ends:
// this object is made after OpenSSL registered its own clean-up at exit, so it
// goes before that clean-up runs.
struct TProviders {
    OSSL_PROVIDER* Default = nullptr;
    OSSL_PROVIDER* Legacy = nullptr;
    ~TProviders() {
        if (Legacy != nullptr) api::OSSL_PROVIDER_unload(Legacy);
        if (Default != nullptr) api::OSSL_PROVIDER_unload(Default);
    }
};

// A local static, so that the object is made on the first call, after OpenSSL's initialisation. At
// namespace scope it would be made earlier and destroyed too late.
TProviders& Providers() {
    static TProviders providers;
    return providers;
}

// OpenSSL writes to its sockets with write(): a peer that has gone must give
// EPIPE, not end the process. A handler the program installed stays.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
}

// Drops the errors a failed TLS call queued on the thread: they belong to that
// failure, not to the thread's next one (EkvOpenSSLException::CreateLastError
// lists the whole queue).
void ClearErrors() {
    api::ERR_clear_error();
}

// True only for a regular file (links are followed). The error_code overload keeps a missing or
// unreadable path from throwing: it is just False.
bool FileExists(const std::string& FileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(FileName, error);
}

// The socket's pending error (SO_ERROR), -1 when it cannot be read.
int SocketError(int32_t Socket) {
    int value = 0;
    socklen_t length = sizeof(value);
    if (::getsockopt(Socket, SOL_SOCKET, SO_ERROR, &value, &length) != 0) return -1;
    return value;
}

// The numeric address of the socket's peer; empty when it has none of IPv4
// or IPv6.
std::string PeerAddress(int32_t Socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getpeername(Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = nullptr;
    if (address.ss_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr;
    else if (address.ss_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
    if (bytes == nullptr || ::inet_ntop(address.ss_family, bytes, text, sizeof(text)) == nullptr) return {};
    return text;
}

// An IPv4 or IPv6 literal, IPv6 also in brackets: the address without them.
bool IsIPAddress(const std::string& Host, std::string& Address) {
    Address = Host;
    if (Address.size() > 2 && Address.front() == '[' && Address.back() == ']')
        Address = Address.substr(1, Address.size() - 2);
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, Address.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, Address.c_str(), bytes) == 1;
}

} // namespace

// Empties the thread's error queue into the message, oldest entry first, each on its own line:
// "msg [\r\nfirst\r\nsecond]", or "msg []" when nothing is queued. The null check lets this work
// before the library is loaded, when ERR_get_error has no address yet.
EkvOpenSSLException EkvOpenSSLException::CreateLastError(std::string_view msg) {
    std::string errors;
    if (api::ERR_get_error != nullptr)
        while (const unsigned long code = api::ERR_get_error())
            errors += "\r\n" + kvOpenSSL::ErrorText(code);
    std::string message(msg);
    message += " [";
    message += errors;
    message += "]";
    return EkvOpenSSLException(std::move(message));
}

namespace kvOpenSSL {

// Double-checked: the first test avoids the lock once start-up is done, the second catches a
// thread that waited while another did the work. All counts only in the call that really
// initialises; later calls return at once whatever they pass. When a load raises, InitDone stays
// false and the next call tries again.
void InitOpenSSLLibrary(bool All) {
    if (InitDone.load(std::memory_order_acquire)) return;
    std::lock_guard lock(InitLock);
    if (InitDone.load(std::memory_order_relaxed)) return;
    // Only the call that loads a library initialises it; a load that failed
    // raises here and again on the next call.
    if (api::OpenSSLLib().Load(false) == lsInit)
        api::OPENSSL_init_ssl(All ? OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS : 0, nullptr);
    if (api::CryptoLib().Load(false) == lsInit) {
        if (All)
            api::OpenSSL_add_all_algorithms();
        else
            api::OPENSSL_init_crypto(0, nullptr);
        // A missing legacy provider is no error.
        TProviders& providers = Providers();
        // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself.
        // Loading only "legacy" would leave the process without the usual algorithms, so "default"
        // is loaded by name as well.
        providers.Default = api::OSSL_PROVIDER_load(nullptr, "default");
        providers.Legacy = api::OSSL_PROVIDER_load(nullptr, "legacy");
    }
    IgnoreBrokenPipes();
    InitDone.store(true, std::memory_order_release);
}

void InitOpenSSL(bool All) {
    InitOpenSSLLibrary(All);
}

void CleanupOpenSSL() {}

void RaiseSSLError(const std::string& Msg) {
    throw EkvOpenSSLException(Msg);
}

// Takes only the oldest queued error and leaves the rest in the queue, unlike
// EkvOpenSSLException::CreateLastError, which takes them all.
void RaiseLastSSLError() {
    RaiseSSLError(ErrorText(api::ERR_get_error()));
}

// ERR_error_string_n cuts a long text to the buffer and always ends it with a zero byte.
std::string ErrorText(unsigned long Code) {
    char buffer[256] = {};
    api::ERR_error_string_n(Code, buffer, sizeof(buffer));
    return buffer;
}

} // namespace kvOpenSSL

// Start-up runs in the base constructor, so a descendant can call OpenSSL from its own
// construction on.
TOpenSSLObject::TOpenSSLObject() {
    kvOpenSSL::InitOpenSSL(true);
}

// Methods

void TSSLMethod::Created() {
    TOpenSSLObject::Created();
    FHandle = CreateHandle();
    if (FHandle == nullptr) kvOpenSSL::RaiseSSLError("Can not create Method: " + ClassName());
}

std::unique_ptr<TSSLMethod> TTLS_SSLMethod::Create() {
    return rtl::New<TTLS_SSLMethod>();
}

const SSL_METHOD* TTLS_SSLMethod::CreateHandle() {
    // OpenSSL's method tables are static: the pointer is never freed, and all objects of this kind
    // may share it.
    return api::TLS_method();
}

// Its address also serves as a TSSLMethodClass: TBIOStreamSSL passes &TTLS_SSLClientMethod::Create
// to the TContext that makes and owns the method.
std::unique_ptr<TSSLMethod> TTLS_SSLClientMethod::Create() {
    return rtl::New<TTLS_SSLClientMethod>();
}

const SSL_METHOD* TTLS_SSLClientMethod::CreateHandle() {
    return api::TLS_client_method();
}

std::unique_ptr<TSSLMethod> TTLS_SSLServerMethod::Create() {
    return rtl::New<TTLS_SSLServerMethod>();
}

const SSL_METHOD* TTLS_SSLServerMethod::CreateHandle() {
    return api::TLS_server_method();
}

// Contexts

namespace {

// The chain certificates of a PKCS#12 file. The context takes over the first
// Taken ones; the rest are freed with the stack.
struct TChain {
    // Made empty up front, because PKCS12_parse adds to a stack it is given.
    STACK_OF(X509) * Stack = reinterpret_cast<STACK_OF(X509) *>(api::OPENSSL_sk_new_null());
    // Index of the first certificate still owned here. With three in the file and a failure on
    // adding the second, Taken is 1: the destructor frees entries 1 and 2, while entry 0 belongs
    // to the context. Freeing that one too would be a double free.
    int Taken = 0;

    TChain() = default;
    TChain(const TChain&) = delete;
    TChain& operator=(const TChain&) = delete;
    ~TChain() {
        for (int i = Taken; i < api::sk_X509_num(Stack); ++i)
            api::X509_free(api::sk_X509_value(Stack, i));
        api::OPENSSL_sk_free(reinterpret_cast<OPENSSL_STACK*>(Stack));
    }
};

} // namespace

// AMethod stays the caller's; the context keeps a pointer to it and uses it again at each reload,
// so it must outlive the context.
TContext::TContext(TSSLMethod& AMethod, TContextOptions Options) : FMethod(&AMethod), FOptions(Options) {
    Setup();
}

TContext::TContext(TSSLMethodClass AMethodClass, TContextOptions Options)
    : FOwnedMethod(AMethodClass()), FOptions(Options) {
    // Must be set before Setup, which reads FMethod both to tell a client from a server and to
    // make the handle.
    FMethod = FOwnedMethod.get();
    Setup();
}

// The verify mode is settled first because NewHandle copies it into the SSL_CTX.
void TContext::Setup() {
    // Clients verify their peer; server contexts ask clients for nothing.
    if (IsClient()) FVerifyMode = SSL_VERIFY_PEER;
    FHandle = NewHandle();
}

// Goes by the method's type, not by coServer. A TTLS_SSLMethod, which can play both roles, is no
// client here: Setup leaves its verify mode alone and NewHandle adds no default CA paths.
bool TContext::IsClient() const {
    return dynamic_cast<const TTLS_SSLClientMethod*>(FMethod) != nullptr;
}

TContext::~TContext() = default;

// Builds a complete SSL_CTX from the members alone, at construction and again at each certificate
// reload. A setting made directly on the SSL_CTX must also be kept in a member and applied here,
// as FVerifyMode and FVerifyLocations are, or the next reload loses it.
TContext::THandle TContext::NewHandle() {
    THandle ctx(api::SSL_CTX_new(FMethod->Handle()));
    if (!ctx) kvOpenSSL::RaiseSSLError("Can not create CTX handle");

    if (FOptions.Contains(coALPN)) {
        // OpenSSL's wire form: each protocol name after its length byte.
        static constexpr unsigned char Http11[] = "\x08http/1.1";
        // One length byte and 8 characters make 9 bytes; "\x02h2" adds 3, giving 12. The lengths
        // are written out because sizeof would also count the literal's closing zero byte.
        static constexpr unsigned char Http11AndH2[] = "\x08http/1.1\x02h2";
        const bool h2 = FOptions.Contains(coALPNHttp2);
        // This call returns 0 on success, the reverse of most OpenSSL functions. A failure is only
        // logged, and the context then goes without ALPN.
        if (api::SSL_CTX_set_alpn_protos(ctx.get(), h2 ? Http11AndH2 : Http11, h2 ? 12 : 9) != 0)
            kvLogs::WriteLn(lglInfo, "Set Alpn: " + kvOpenSSL::ErrorText(api::ERR_get_error()));
    }

    // SSL_CTX_set_options adds these bits to the ones OpenSSL sets by default; it clears none.
    uint64_t options = SSL_OP_ALL | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION | SSL_OP_NO_SSLv3;
    if (FOptions.Contains(coNoCompressing)) options |= SSL_OP_NO_COMPRESSION;
    if (FOptions.Contains(coServer)) options |= SSL_OP_CIPHER_SERVER_PREFERENCE;
    api::SSL_CTX_set_options(ctx.get(), options);

    // A private key file is read without a prompt; an encrypted one fails.
    api::SSL_CTX_set_default_passwd_cb(ctx.get(), api::NoPasswordCallback);

    if (IsClient()) api::SSL_CTX_set_default_verify_paths(ctx.get());
    api::SSL_CTX_set_verify(ctx.get(), FVerifyMode, nullptr);
    // Replays the locations added so far. An empty half stands for "not given" and goes as null,
    // as it did in the first call.
    for (const auto& [file, path] : FVerifyLocations)
        if (api::SSL_CTX_load_verify_locations(ctx.get(), file.empty() ? nullptr : file.c_str(),
                                               path.empty() ? nullptr : path.c_str()) <= 0)
            throw EkvOpenSSLException::CreateLastError("SSL_CTX_load_verify_locations");
    return ctx;
}

// The pointer is borrowed: the lock covers only reading it, and a reload may replace the context
// afterwards. Use it at once and do not store it; connections come from NewSSL, which takes a
// reference under the lock.
SSL_CTX* TContext::Handle() const {
    std::lock_guard lock(FLock);
    return FHandle.get();
}

SSL* TContext::NewSSL() {
    // Under the lock, so that a reload cannot free the context before the new
    // connection holds its reference to it.
    std::lock_guard lock(FLock);
    return api::SSL_new(FHandle.get());
}

// Makes a TLS BIO on top of a connect BIO. As in NewSSL, the lock is held until the new SSL has
// its own reference to the context.
BIO* TContext::NewSSLConnectBIO() {
    std::lock_guard lock(FLock);
    return api::BIO_new_ssl_connect(FHandle.get());
}

// The first certificate goes into the current context. Once there is one, a reload fills a new
// context and swaps it in only after load has returned, so a bad file or password raises and
// leaves the working context in use. Connections made before the swap keep the old certificate,
// later ones get the new.
template <typename Load> void TContext::LoadCertificateAndKey(Load load) {
    SSL_CTX* current = Handle();
    if (api::SSL_CTX_get0_certificate(current) == nullptr) {
        load(current);
        return;
    }
    THandle fresh = NewHandle();
    load(fresh.get());
    std::lock_guard lock(FLock);
    std::swap(FHandle, fresh);
    // The old context goes with `fresh` once the lock is released; OpenSSL
    // keeps it for the connections still on it.
}

// Puts a single PEM certificate into the current context, with no chain, no key and no swap to a
// new context, unlike LoadFullChainFile.
void TContext::LoadCertFile(const std::string& FileName) {
    if (!FileExists(FileName)) throw EkvOpenSSLException::CreateLastError("Certificate file not exist:" + FileName);
    if (api::SSL_CTX_use_certificate_file(Handle(), FileName.c_str(), SSL_FILETYPE_PEM) <= 0)
        throw EkvOpenSSLException::CreateLastError("fail to load certificate");
}

void TContext::LoadFullChainFile(const std::string& CertificateFile, const std::string& PrivateKeyFile) {
    LoadCertificateAndKey([&](SSL_CTX* target) { DoLoadFullChainFile(target, CertificateFile, PrivateKeyFile); });
}

// Works on Target, not on Handle(), since during a reload Target is a context that is not in use
// yet. The PEM file holds the server's own certificate first, then the intermediates.
void TContext::DoLoadFullChainFile(SSL_CTX* Target, const std::string& CertificateFile,
                                   const std::string& PrivateKeyFile) {
    if (!FileExists(CertificateFile))
        throw EkvOpenSSLException::CreateLastError("Full chain certificate file not exist:" + CertificateFile);
    if (api::SSL_CTX_use_certificate_chain_file(Target, CertificateFile.c_str()) <= 0)
        throw EkvOpenSSLException::CreateLastError("fail to load full chain certificate");
    if (!FileExists(PrivateKeyFile))
        throw EkvOpenSSLException::CreateLastError("Private key file not exist:" + PrivateKeyFile);
    if (api::SSL_CTX_use_PrivateKey_file(Target, PrivateKeyFile.c_str(), SSL_FILETYPE_PEM) <= 0)
        kvOpenSSL::RaiseSSLError("fail to load private key");
    CheckPrivateKey(Target);
}

void TContext::LoadPFXFile(const std::string& FileName, const std::string& Password) {
    if (!FileExists(FileName)) throw EkvOpenSSLException::CreateLastError("PFX file not exist:" + FileName);
    api::TOpenSSLPtr<BIO, api::BIO_free> bio(api::BIO_new_file(FileName.c_str(), "rb"));
    if (!bio) throw EkvOpenSSLException::CreateLastError("Error reading file by BIO_new_file");
    LoadPFXFromBio(bio.get(), Password);
}

// The BIO reads Data in place without a copy. It is gone when the call returns, so Data need last
// no longer than that.
void TContext::LoadPFXMemory(const void* Data, int32_t Size, const std::string& Password) {
    api::TOpenSSLPtr<BIO, api::BIO_free> bio(api::BIO_new_mem_buf(Data, Size));
    if (!bio) throw EkvOpenSSLException::CreateLastError("Error reading file by BIO_new_mem_buf");
    LoadPFXFromBio(bio.get(), Password);
}

void TContext::LoadPFXFromBio(BIO* bio, const std::string& Password) {
    LoadCertificateAndKey([&](SSL_CTX* target) { DoLoadPFXFromBio(target, bio, Password); });
}

// FPrivateKey and FCertificate hold this object's own references; Target takes further ones for
// the key and the certificate. The chain certificates are different: SSL_CTX_add_extra_chain_cert
// takes the caller's reference over, which is why TChain counts them.
void TContext::DoLoadPFXFromBio(SSL_CTX* Target, BIO* bio, const std::string& Password) {
    api::TOpenSSLPtr<PKCS12, api::PKCS12_free> p12(api::d2i_PKCS12_bio(bio, nullptr));
    if (!p12) throw EkvOpenSSLException::CreateLastError("Fail to load pfx certificate");

    FPrivateKey.reset();
    FCertificate.reset();
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    TChain chain;

    const int parsed =
        api::PKCS12_parse(p12.get(), Password.empty() ? nullptr : Password.c_str(), &key, &certificate, &chain.Stack);
    // Both results get an owner before parsed is tested, so the exceptions below leak nothing. A
    // file can parse and still hold no key or no certificate; the pointer is null then, and the
    // matching SSL_CTX_use call fails and raises.
    FPrivateKey.reset(key);
    FCertificate.reset(certificate);
    if (parsed < 1) throw EkvOpenSSLException::CreateLastError("Error PKCS12_parse, maybe the pfx password");

    if (api::SSL_CTX_use_PrivateKey(Target, key) < 1) kvOpenSSL::RaiseSSLError("fail to load private key");
    if (api::SSL_CTX_use_certificate(Target, certificate) < 1)
        throw EkvOpenSSLException::CreateLastError("Error SSL_CTX_use_certificate");
    // Taken goes up only after a successful add, so a certificate that was refused is still freed
    // by TChain.
    for (; chain.Taken < api::sk_X509_num(chain.Stack); ++chain.Taken)
        if (api::SSL_CTX_add_extra_chain_cert(Target, api::sk_X509_value(chain.Stack, chain.Taken)) < 1)
            throw EkvOpenSSLException::CreateLastError("Error SSL_CTX_add_extra_chain_cert");
    CheckPrivateKey(Target);
}

void TContext::LoadSysStore(const std::string& /*Name*/) {
    throw EkvOpenSSLException::CreateLastError("Not implemented yet");
}

void TContext::CheckPrivateKey() {
    CheckPrivateKey(Handle());
}

void TContext::CheckPrivateKey(SSL_CTX* Target) {
    if (api::SSL_CTX_check_private_key(Target) == 0)
        throw EkvOpenSSLException::CreateLastError("Private key does not match the public certificate");
}

// Remembered only after OpenSSL accepted it, so NewHandle never replays a location that failed.
// SetVerifyFile("ca.pem") is kept as {"ca.pem", ""}.
void TContext::AddVerifyLocation(const char* File, const char* Path) {
    if (api::SSL_CTX_load_verify_locations(Handle(), File, Path) <= 0)
        throw EkvOpenSSLException::CreateLastError("SSL_CTX_load_verify_locations");
    FVerifyLocations.emplace_back(File != nullptr ? File : "", Path != nullptr ? Path : "");
}

void TContext::SetVerifyFile(const std::string& AFileName) {
    AddVerifyLocation(AFileName.c_str(), nullptr);
}

// Location is a directory in which OpenSSL looks up CA certificates by hashed file names.
void TContext::SetVerifyLocation(const std::string& Location) {
    AddVerifyLocation(nullptr, Location.c_str());
}

// Kept for the next reload as well as applied now. A connection copies the mode when it is made,
// so existing ones do not change; use TSSL::SetVerifyNone or SetVerifyPeer for those.
void TContext::SetVerifyMode(int Mode) {
    FVerifyMode = Mode;
    api::SSL_CTX_set_verify(Handle(), Mode, nullptr);
}

void TContext::SetVerifyNone() {
    SetVerifyMode(SSL_VERIFY_NONE);
}

void TContext::SetVerifyPeer() {
    SetVerifyMode(SSL_VERIFY_PEER);
}

// TLS connections

void TSSL::Init(TContext* ACTX) {
    SSL* ssl = ACTX != nullptr ? ACTX->NewSSL() : nullptr;
    if (ssl == nullptr) throw EkvOpenSSLException::CreateLastError("Can not create SSL handle");
    CTX = ACTX;
    Handle = ssl;
    Active = true;
    PeerNameSet = false;
}

// Wraps an SSL that exists already, without taking a reference; GetSSL uses it for the SSL inside
// a BIO chain.
void TSSL::Init(SSL* ASSL) {
    Handle = ASSL;
    Active = true;
}

// Call it before the handshake: the name goes out in the client's first message and is the one the
// certificate is checked against. An empty name leaves PeerNameSet as it is, so ClientHandshake
// can fall back to the peer's address.
void TSSL::SetHostName(const std::string& AHostName) {
    if (AHostName.empty()) return;
    std::string address;
    if (IsIPAddress(AHostName, address)) {
        // Server name indication carries no addresses: the certificate's IP
        // entries are checked instead.
        SetPeerIP(address);
        return;
    }
    api::SSL_set_tlsext_host_name(Handle, AHostName.c_str());
    if (api::SSL_set1_host(Handle, AHostName.c_str()) != 1)
        throw EkvOpenSSLException::CreateLastError("Can not set the host name " + AHostName);
    PeerNameSet = true;
}

// Address must come without brackets, as IsIPAddress and PeerAddress return it.
void TSSL::SetPeerIP(const std::string& Address) {
    if (api::X509_VERIFY_PARAM_set1_ip_asc(api::SSL_get0_param(Handle), Address.c_str()) != 1)
        throw EkvOpenSSLException::CreateLastError("Can not set the IP address " + Address);
    PeerNameSet = true;
}

void TSSL::SetALPN(const std::vector<std::string>& /*Alpns*/) {}

// The SSL does not take the socket over: Free leaves it open and the caller closes it. FSocket is
// kept for the peer address in ClientHandshake and for the error text in Read.
void TSSL::SetSocket(int32_t ASocket) {
    FSocket = ASocket;
    const int result = api::SSL_set_fd(Handle, ASocket);
    if (result <= 0) kvLogs::WriteLn(lglDebug, kvOpenSSL::ErrorText(api::SSL_get_error(Handle, result)));
}

// Needs SetSocket first. Without a host name the peer's numeric address becomes the expected
// identity; a socket with neither an IPv4 nor an IPv6 peer, such as a Unix socket, gets none.
bool TSSL::ClientHandshake() {
    if (!PeerNameSet) {
        // Connected by address: the certificate must name that address.
        const std::string address = PeerAddress(FSocket);
        if (!address.empty()) SetPeerIP(address);
    }
    const int result = api::SSL_connect(Handle);
    if (result > 0) return true;
    if (result < 0) kvLogs::WriteLn(lglDebug, "Connect: " + kvOpenSSL::ErrorText(api::ERR_get_error()));
    ClearErrors();
    return false;
}

bool TSSL::ServerHandshake() {
    const int result = api::SSL_accept(Handle);
    if (result > 0) return true;
    kvLogs::WriteLn(lglDebug, "ServerHandshake: " + kvOpenSSL::ErrorText(api::SSL_get_error(Handle, result)));
    ClearErrors();
    return false;
}

void TSSL::SetVerifyNone() {
    api::SSL_set_verify(Handle, SSL_VERIFY_NONE, nullptr);
}

void TSSL::SetVerifyPeer() {
    api::SSL_set_verify(Handle, SSL_VERIFY_PEER, nullptr);
}

// ReadSize is positive with seSuccess and 0 otherwise. seClosed means that the peer sent its close
// notify; every other outcome is seInvalid, including a non-blocking socket that has no data yet.
TsslError TSSL::Read(void* Buf, int32_t Size, int32_t& ReadSize) {
    if (!Active) kvOpenSSL::RaiseSSLError("SSL object is not Active");
    ReadSize = api::SSL_read(Handle, Buf, Size);
    if (ReadSize > 0) return seSuccess;
    // Must come right after SSL_read and before ClearErrors: SSL_get_error also looks at the
    // thread's error queue to tell the cases apart.
    const int error = api::SSL_get_error(Handle, ReadSize);
    ReadSize = 0;
    if (error == SSL_ERROR_ZERO_RETURN) {
        ClearErrors();
        return seClosed;
    }
    kvLogs::WriteLn(lglInfo,
                    "Read: " + kvOpenSSL::ErrorText(error) + ", Socket Error: " + std::to_string(SocketError(FSocket)));
    ClearErrors();
    return seInvalid;
}

// On False, WriteSize keeps what SSL_write returned, 0 or a negative number; it is not reset as
// ReadSize is in Read.
bool TSSL::Write(const void* Buf, int32_t Size, int32_t& WriteSize) {
    if (!Active) kvOpenSSL::RaiseSSLError("SSL object is not Active");
    WriteSize = api::SSL_write(Handle, Buf, Size);
    if (WriteSize > 0) return true;
    kvLogs::WriteLn(lglInfo, "Write: " + kvOpenSSL::ErrorText(api::SSL_get_error(Handle, WriteSize)));
    ClearErrors();
    return false;
}

// Counts bytes OpenSSL has already taken from the socket, which a poll of the socket would not
// show. They may be an incomplete record, so True does not promise that a read yields data.
bool TSSL::Pending() const {
    return api::SSL_has_pending(Handle) > 0;
}

// Sends the close notify but does not wait for the peer's. Afterwards Read and Write raise and a
// second call does nothing; the handle stays until Free.
void TSSL::ShutDown() {
    if (Active && Handle != nullptr) {
        // A peer that has gone or a connection still in its handshake makes
        // the close notify fail; that is no error of the caller's next call.
        api::SSL_shutdown(Handle);
        ClearErrors();
    }
    Active = false;
}

// Sends no close notify, so ShutDown comes first for an orderly end. A second call does nothing,
// as Handle is null by then.
void TSSL::Free() {
    if (Handle != nullptr) {
        api::SSL_free(Handle);
        Handle = nullptr;
    }
    Active = false;
}

// BIO streams

TBIOStream::TBIOStream() {
    kvOpenSSL::InitOpenSSL(true);
}

TBIOStream::~TBIOStream() {
    // The whole chain: a connect BIO below a TLS BIO holds the socket.
    if (Handle != nullptr) api::BIO_free_all(Handle);
}

// The result of BIO_read goes through unchanged, so it can be 0 or negative when nothing was read.
int32_t TBIOStream::Read(void* Buffer, int32_t Count) {
    return api::BIO_read(Handle, Buffer, Count);
}

int32_t TBIOStream::Write(const void* Buffer, int32_t Count) {
    return api::BIO_write(Handle, Buffer, Count);
}

int64_t TBIOStream::Seek(int64_t /*Offset*/, TSeekOrigin /*Origin*/) {
    throw EStreamError("Stream seek error. " + ClassName() + " cannot seek");
}

// The result is only a view: the SSL belongs to the BIO chain, which frees it in the destructor.
// Calling Free on the result would leave the stream with a dangling SSL.
TSSL TBIOStream::GetSSL() const {
    SSL* ssl = nullptr;
    api::BIO_get_ssl(Handle, &ssl);
    TSSL result;
    result.Init(ssl);
    return result;
}

TBIOStreamFile::TBIOStreamFile(const std::string& AFileName, const std::string& Mode) {
    Handle = api::BIO_new_file(AFileName.c_str(), Mode.c_str());
}

TBIOStreamSSL::TBIOStreamSSL(TContext* ACTX) : FCTX(ACTX) {
    if (FCTX == nullptr) {
        // Without a caller's context the stream owns a client one: the peer is verified against
        // the default CA paths and, lacking coALPNHttp2, only http/1.1 is offered.
        FOwnedCTX = std::make_unique<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{coNoCompressing, coALPN});
        FCTX = FOwnedCTX.get();
    }
    Handle = FCTX->NewSSLConnectBIO();
    if (Handle == nullptr) throw EkvOpenSSLException::CreateLastError("Can not create SSL BIO");
}

// An owned context goes before the base destructor frees the BIO chain. That order works because
// the SSL in the chain holds its own reference to the SSL_CTX.
TBIOStreamSSL::~TBIOStreamSSL() = default;

// One name serves both for connecting and for the certificate check. Give it without a port, since
// the whole text becomes the expected host name.
void TBIOStreamSSL::SetHostName(const std::string& AHostName) {
    api::BIO_set_conn_hostname(Handle, AHostName.c_str());
    GetSSL().SetHostName(AHostName);
}

void TBIOStreamSSL::SetHostPort(const std::string& APort) {
    api::BIO_set_conn_port(Handle, APort.c_str());
}

void TBIOStreamSSL::SetHost(const std::string& AHost, const std::string& APort) {
    SetHostName(AHost);
    SetHostPort(APort);
}

// The host and port must be set before. Active becomes true only when both the connection and the
// TLS handshake are complete; otherwise the oldest queued error is raised.
void TBIOStreamSSL::Connect() {
    if (api::BIO_do_connect(Handle) != 1 || api::BIO_do_handshake(Handle) != 1) kvOpenSSL::RaiseLastSSLError();
    Active = true;
}
