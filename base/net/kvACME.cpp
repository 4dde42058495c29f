// kvACME: certificates from an ACME certificate authority (RFC 8555) over the
// http-01 challenge, and the dates of certificate files.

#include "base/net/kvACME.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvBase64.h"
#include "base/net/kvHttpClient.h"
#include "base/net/kvOpenSSL.h"
#include "base/net/kvSockets.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace api = kvOpenSSL3API;

namespace {

using api::TBIOPtr;
using api::TKeyPtr;
using TBNPtr = api::TOpenSSLPtr<BIGNUM, api::BN_free>;
using TKeyCtxPtr = api::TOpenSSLPtr<EVP_PKEY_CTX, api::EVP_PKEY_CTX_free>;
using api::TCertPtr;
using api::TReqPtr;

// Applies to the account key and the certificate key alike, as GenerateKey makes both. An account
// key loaded from a file may have another size.
constexpr int kKeyBits = 2048;
// Together with kPollIntervalMs this bounds one Poll: 60 status requests with a sleep of 1000 ms
// after each unfinished one, so about a minute plus the time of the requests themselves.
constexpr int kPollAttempts = 60;
constexpr int kPollIntervalMs = 1000;
// Joined to ChallengePath, so a path ending in .well-known matches the URL path under which the
// challenge must be served.
constexpr const char* kChallengeFolder = "acme-challenge";

[[noreturn]] void Raise(const std::string& Message) {
    throw Exception(Message);
}

// --- encodings --------------------------------------------------------------------

// base64url of RFC 4648 section 5, without padding.
std::string Base64Url(std::string_view Bytes) {
    // The bytes FB FF FE encode to "+//+" and come out as "-__-"; the single byte FF encodes to
    // "/w==" and comes out as "_w". Empty input stays empty, which SignedRequest needs for a
    // POST-as-GET payload.
    std::string text = kvBase64::Base64Encode(Bytes);
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return text;
}

bool IsBase64UrlChar(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_';
}

// A challenge token names a file of the challenge folder: only a non-empty
// base64url text (RFC 8555 section 8.3) can never leave that folder or hide
// as a dot-file.
bool IsValidToken(std::string_view Token) {
    // The loop below would accept an empty token, and the challenge file's path would then be the
    // folder itself.
    if (Token.empty()) return false;
    for (const char c : Token)
        if (!IsBase64UrlChar(c)) return false;
    return true;
}

// A JSON string literal of Value, escaped.
std::string JsonString(std::string_view Value) {
    std::string out;
    // The quotes are part of the result, so callers splice it straight after a colon or bracket.
    // Base64Url texts go between quotes written in the JSON literals, as their alphabet needs no
    // escaping.
    kvDON::AppendQuoted(out, Value, '"');
    return out;
}

// The big-endian bytes of a number without leading zero bytes.
std::string BigNumBytes(const BIGNUM* Number) {
    // Bits are rounded up to whole bytes: the exponent 65537 has 17 bits, so (17 + 7) / 8 gives
    // the 3 bytes 01 00 01. Zero has no bits and gives an empty string.
    std::string bytes(static_cast<size_t>((api::BN_num_bits(Number) + 7) / 8), '\0');
    if (!bytes.empty()) api::BN_bn2bin(Number, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

std::string TextOfBytes(const TBytes& Bytes) {
    return std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}

// --- keys and files ---------------------------------------------------------------

void CreateFolderOf(const std::string& FileName) {
    const std::filesystem::path folder = std::filesystem::path(FileName).parent_path();
    std::error_code ignored; // a folder that cannot be made fails the write that follows
    // A bare file name has an empty parent path, so there is nothing to create.
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
}

// The unencrypted private key of a PEM file; nullptr when the file is missing
// or holds no key that loads without a pass phrase (never prompted for).
TKeyPtr LoadPrivateKey(const std::string& FileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) return nullptr;
    const TBytes bytes = kvUtils::LoadFileBytes(FileName);
    if (bytes.empty()) return nullptr;
    // The BIO reads straight from the vector's memory without copying it, so bytes must outlive
    // bio; the order of declaration ensures that.
    TBIOPtr bio(api::BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!bio) return nullptr;
    TKeyPtr key(api::PEM_read_bio_PrivateKey(bio.get(), nullptr, api::NoPasswordCallback, nullptr));
    // A failed parse leaves entries in OpenSSL's error queue of this thread, where a later,
    // unrelated call could report them as its own.
    if (!key) api::ERR_clear_error();
    return key;
}

// Writes the key as unencrypted PKCS #8 PEM into a file only its owner may
// read, creating its folder.
void SavePrivateKey(EVP_PKEY* Key, const std::string& FileName) {
    CreateFolderOf(FileName);
    TBIOPtr bio(kvOpenSSL::NewPrivateFileBIO(FileName));
    // The null cipher is what makes the PEM unencrypted. The flush is checked too, because a
    // buffered write can fail only when the data really goes out.
    if (!bio || api::PEM_write_bio_PrivateKey(bio.get(), Key, nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        api::BIO_flush(bio.get()) != 1) {
        api::ERR_clear_error();
        Raise("ACME: cannot write " + FileName);
    }
}

// Makes an RSA key with public exponent 65537. The result is never null: each failing step raises
// FailMessage, so callers use the key unchecked.
TKeyPtr GenerateKey(const std::string& FailMessage) {
    TBNPtr exponent(api::BN_new());
    if (!exponent || api::BN_set_word(exponent.get(), RSA_F4) != 1) Raise(FailMessage);
    TKeyPtr key(api::GenerateRSAKey(kKeyBits, exponent.get()));
    if (!key) Raise(FailMessage);
    return key;
}

// Reads one number of the key by its OpenSSL parameter name, such as "n" for the modulus or "e"
// for the exponent, as big-endian bytes.
std::string KeyParameter(EVP_PKEY* Key, const char* Name, const std::string& FailMessage) {
    BIGNUM* raw = nullptr;
    if (api::EVP_PKEY_get_bn_param(Key, Name, &raw) != 1 || raw == nullptr) Raise(FailMessage);
    // With a null pointer passed in, OpenSSL allocates the number and leaves it to the caller, so
    // it is owned here and freed on return.
    const TBNPtr number(raw);
    return BigNumBytes(number.get());
}

// A PKCS #10 request for Domain (subject CN and DNS alternative name), signed
// with Key; its DER bytes.
std::string CertificateRequestDER(const std::string& Domain, EVP_PKEY* Key) {
    TReqPtr request(api::X509_REQ_new());
    // Version 0 is how PKCS #10 encodes its version 1.
    if (!request || api::X509_REQ_set_version(request.get(), 0) != 1) Raise("ACME: cannot create certificate request");
    kvOpenSSL::AddNameEntry(api::X509_REQ_get_subject_name(request.get()), "CN", Domain);
    if (api::X509_REQ_set_pubkey(request.get(), Key) != 1) Raise("ACME: cannot create certificate request");
    // A name OpenSSL cannot turn into an alternative name leaves the request without one.
    if (!kvOpenSSL::AddSanToReq(request.get(), TAltNameEntries{TAltName(GEN_DNS, Domain)})) api::ERR_clear_error();
    // Signing has to come last, since the signature covers the subject, the public key and the
    // extensions set above. The call returns the signature's length, hence the test for a positive
    // number.
    if (api::X509_REQ_sign(request.get(), Key, api::EVP_sha256()) <= 0) Raise("ACME: cannot sign certificate request");
    const std::string pem = kvOpenSSL::CsrToString(request.get());

    // The base64 lines between the BEGIN and END lines.
    std::string base64;
    bool inside = false;
    for (size_t start = 0; start < pem.size();) {
        // A last line without a line break makes find return npos; the minimum turns that into the
        // end of the text, and start then moves past it and ends the loop.
        const size_t end = std::min(pem.find('\n', start), pem.size());
        const std::string_view line(pem.data() + start, end - start);
        start = end + 1;
        if (!inside) {
            // The BEGIN line only switches the flag and is not collected; anything before it is
            // skipped.
            inside = line.find("-----BEGIN") != std::string_view::npos;
        } else {
            if (line.find("-----END") != std::string_view::npos) break;
            // Trimming also drops the carriage return of a CRLF line end, so that only base64
            // characters are joined.
            base64 += rtl::Trim(line);
        }
    }
    return kvBase64::Base64Decode(base64);
}

// --- one renewal --------------------------------------------------------------------

// Drops the client's connection (and its request headers) when a step ends,
// also by an exception.
class TDisconnectOnExit {
public:
    // Keeps only a reference, so the client must outlive the guard. Users declare it in an inner
    // block, and the connection ends with that block.
    explicit TDisconnectOnExit(TkvHttpClient& Client) : FClient(Client) {}
    ~TDisconnectOnExit() {
        // A destructor is noexcept by default, so an exception leaving it would end the process.
        try {
            FClient.Disconnect();
        } catch (...) { // the step's own result or exception is what counts
        }
    }
    // A copy would disconnect the same client a second time when it is destroyed.
    TDisconnectOnExit(const TDisconnectOnExit&) = delete;
    TDisconnectOnExit& operator=(const TDisconnectOnExit&) = delete;

private:
    TkvHttpClient& FClient;
};

// The state of one renewal: account key, account URL, nonce and the server's URLs. The key must be
// loaded before any signed request, and the directory read before a nonce, a registration or an
// order, because those take their URLs from it. An empty account URL means that RegisterAccount
// has to run before other signed requests.
class TAcmeSession {
public:
    TAcmeSession(const TacmeLog& OnLog, std::string AccountURL) : FOnLog(OnLog), FAccountURL(std::move(AccountURL)) {
        FClient = rtl::New<TkvHttpClient>();
        FClient->AutoClearHeaders = true;
    }

    void Log(const std::string& S) const {
        // Without a callback, logging does nothing.
        if (FOnLog) FOnLog("ACME: " + S);
    }

    const std::string& AccountURL() const { return FAccountURL; }

    void LoadOrCreateAccountKey(const std::string& FileName);
    void ReadDirectory(const std::string& URL);
    void GetNonce();
    // The account URL of a new (or the existing) account of the key.
    void RegisterAccount(const std::string& EMail);
    // Signed POST of Payload (empty: POST-as-GET); the response body, the
    // "Location" header into Location.
    std::string SignedRequest(const std::string& URL, const std::string& Payload, std::string& Location);
    // An empty payload asks the server only to return the resource. It is not the same as the
    // payload "{}", which answers a challenge.
    std::string PostAsGet(const std::string& URL) {
        std::string location;
        return SignedRequest(URL, {}, location);
    }
    void Poll(const std::string& URL, const std::string& Target);

    const std::string& Thumbprint() const { return FThumbprint; }
    const std::string& NewOrderURL() const { return FNewOrder; }

private:
    // Connects afresh to URL (request headers cleared).
    void ConnectTo(const std::string& URL);
    std::string ReceiveBody();
    std::string ProtectedHeader(const std::string& URL) const;
    std::string Sign(const std::string& Text) const;

    // A reference, not a copy: the callback must live as long as the session.
    const TacmeLog& FOnLog;
    std::unique_ptr<TkvHttpClient> FClient;
    TKeyPtr FAccountKey;
    // FJwk identifies the key until FAccountURL is known, and FThumbprint goes into the challenge
    // file. FNonce serves one request; while empty, it makes SignedRequest fetch a new one.
    std::string FJwk, FThumbprint, FAccountURL, FNonce;
    std::string FNewNonce, FNewAccount, FNewOrder;
};

// Raises the server's problem when the body is one.
void CheckAcmeError(const std::string& Body, const std::string& Context) {
    // The error type of an ACME problem document contains this text, so other bodies, such as a
    // downloaded PEM chain, pass without being parsed as JSON.
    if (Body.find("acme:error") == std::string::npos) return;
    const std::unique_ptr<TDON_Pair> document = kvDON::JsonParseString(Body, {jsoSafe});
    std::string detail = kvFields::ReadAsString(TDON_Value::Values(document.get(), "detail"));
    // A problem without a detail text is reported with its whole body, so the message is never
    // left empty.
    if (detail.empty()) detail = rtl::Trim(Body);
    Raise("ACME error (" + Context + "): " + detail);
}

std::unique_ptr<TDON_Pair> ParseJson(const std::string& Body) {
    std::unique_ptr<TDON_Pair> document = kvDON::JsonParseString(Body, {jsoSafe});
    // A document without a value counts as a failed parse, so callers need to test only for a null
    // pointer.
    if (document && document->Value() == nullptr) document.reset();
    return document;
}

// Reads one text member of a server's answer. Callers take an empty result to mean that the member
// is missing.
std::string Member(const TDON_Value* Node, std::string_view Name) {
    return kvFields::ReadAsString(TDON_Value::Values(Node, Name));
}

void TAcmeSession::LoadOrCreateAccountKey(const std::string& FileName) {
    FAccountKey = LoadPrivateKey(FileName);
    if (FAccountKey) {
        Log("using account key " + FileName);
    } else {
        Log("creating new account key " + FileName);
        FAccountKey = GenerateKey("ACME: cannot generate account key");
        // Saved before the server hears of the key, so if a later step fails, the next run finds
        // the same key instead of making another.
        SavePrivateKey(FAccountKey.get(), FileName);
    }
    const std::string n = KeyParameter(FAccountKey.get(), "n", "ACME: cannot get account key N");
    const std::string e = KeyParameter(FAccountKey.get(), "e", "ACME: cannot get account key E");
    // Members in lexical order: the text is also the input of the RFC 7638 thumbprint.
    FJwk = R"({"e":")" + Base64Url(e) + R"(","kty":"RSA","n":")" + Base64Url(n) + R"("})";
    // The server computes this hash from its own canonical form of the key, so a space or another
    // member order in FJwk would make the challenge fail. The 32 bytes of SHA-256 become 43
    // characters.
    FThumbprint = Base64Url(TextOfBytes(kvOpenSSL::HashSHA256(FJwk)));
}

void TAcmeSession::ConnectTo(const std::string& URL) {
    FClient->Disconnect();
    FClient->Connect(URL);
}

std::string TAcmeSession::ReceiveBody() {
    TMemoryStream received;
    FClient->ReceiveStream(received);
    // Built from pointer and size, so a zero byte in the body does not cut it short.
    return std::string(static_cast<const char*>(received.Memory()), static_cast<size_t>(received.Size()));
}

void TAcmeSession::ReadDirectory(const std::string& URL) {
    Log("get directory " + URL);
    std::string body;
    {
        // The block copies the body out and then drops the connection, so the checks below can
        // raise with nothing left open.
        const TDisconnectOnExit disconnect(*FClient);
        ConnectTo(URL);
        FClient->Get();
        body = ReceiveBody();
    }
    CheckAcmeError(body, "directory");
    const std::unique_ptr<TDON_Pair> directory = ParseJson(body);
    FNewNonce = Member(directory.get(), "newNonce");
    FNewAccount = Member(directory.get(), "newAccount");
    FNewOrder = Member(directory.get(), "newOrder");
    // Later steps use all three URLs; an incomplete directory is refused here rather than at a
    // request to an empty URL.
    if (!directory || FNewNonce.empty() || FNewAccount.empty() || FNewOrder.empty())
        Raise("ACME: invalid directory response");
}

void TAcmeSession::GetNonce() {
    Log("get new nonce");
    {
        const TDisconnectOnExit disconnect(*FClient);
        ConnectTo(FNewNonce);
        FClient->Get();
        // Read inside the block, before the guard drops the connection. It replaces any earlier
        // nonce, so a missing header shows up as an empty text below.
        FNonce = FClient->Response()->Header().Values("Replay-Nonce");
    }
    if (FNonce.empty()) Raise("ACME: cannot get Replay-Nonce");
}

std::string TAcmeSession::ProtectedHeader(const std::string& URL) const {
    std::string header = R"({"alg":"RS256",)";
    // RFC 8555 wants exactly one of the two: "jwk" carries the whole public key for the
    // registration, while later requests name the account by "kid". FJwk is a JSON object already
    // and is inserted without quotes.
    if (!FAccountURL.empty())
        header += R"("kid":)" + JsonString(FAccountURL);
    else
        header += R"("jwk":)" + FJwk;
    // The signed "url" has to equal the address the request is posted to, or the server refuses
    // it; SignedRequest uses the same URL for both.
    header += R"(,"nonce":)" + JsonString(FNonce) + R"(,"url":)" + JsonString(URL) + "}";
    return header;
}

// RS256 (RSASSA-PKCS1-v1_5 over SHA-256) of Text with the account key.
std::string TAcmeSession::Sign(const std::string& Text) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (api::EVP_Digest(Text.data(), Text.size(), digest, &digestSize, api::EVP_sha256(), nullptr) != 1)
        Raise("ACME: SHA256 digest failed");
    TKeyCtxPtr context(api::EVP_PKEY_CTX_new(FAccountKey.get(), nullptr));
    if (!context || api::EVP_PKEY_sign_init(context.get()) <= 0) Raise("ACME: RSA sign init failed");
    // EVP_PKEY_sign takes the finished digest, not the text. Naming SHA-256 here puts the
    // algorithm's identifier into the padded block, which a verifier of RS256 expects.
    if (api::EVP_PKEY_CTX_set_signature_md(context.get(), api::EVP_sha256()) <= 0) Raise("ACME: RSA sign md failed");
    // The key tells the largest signature size, 256 bytes for 2048 bits. The signing call then
    // sets size to the length really written, and the string is cut to it.
    std::string signature(static_cast<size_t>(api::EVP_PKEY_get_size(FAccountKey.get())), '\0');
    size_t size = signature.size();
    if (api::EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, digest,
                           digestSize) <= 0)
        Raise("ACME: RSA sign failed");
    signature.resize(size);
    return signature;
}

std::string TAcmeSession::SignedRequest(const std::string& URL, const std::string& Payload, std::string& Location) {
    // Has to come before ProtectedHeader, which puts the nonce under the signature.
    if (FNonce.empty()) GetNonce();
    const std::string payload64 = Base64Url(Payload);
    const std::string protected64 = Base64Url(ProtectedHeader(URL));
    // The signature covers the two encoded texts joined by a dot, not the raw JSON, so the body
    // must carry exactly these same strings.
    const std::string signature64 = Base64Url(Sign(protected64 + "." + payload64));
    const std::string body = R"({"protected":")" + protected64 + R"(","payload":")" + payload64 + R"(","signature":")" +
                             signature64 + R"("})";
    Log("POST " + URL);
    Log("Request " + body);

    std::string response, head, headers;
    {
        // A response's Replay-Nonce is not used: the next request fetches its own.
        FNonce.clear();
        const TDisconnectOnExit disconnect(*FClient);
        ConnectTo(URL);
        // Set only after ConnectTo, which clears the request headers.
        FClient->Request()->PutHeader("Content-Type", "application/jose+json");
        FClient->Post(body);
        response = ReceiveBody();
        const TmodHeader& header = FClient->Response()->Header();
        // RegisterAccount and the new order need this header and raise when it is empty; other
        // callers drop it.
        Location = header.Values("Location");
        head = FClient->Response()->Head();
        for (Int64 i = 0; i < header.Count(); ++i)
            headers += header.Items(i)->FullString() + "\r\n";
    }
    Log("Head:" + head);
    Log("Header:" + headers);
    Log("Response:" + response);
    // Checked after logging, so the server's full answer is in the log before an exception leaves.
    CheckAcmeError(response, URL);
    return response;
}

void TAcmeSession::RegisterAccount(const std::string& EMail) {
    Log("registering account for " + EMail);
    const std::string payload = R"({"termsOfServiceAgreed":true,"contact":[)" + JsonString("mailto:" + EMail) + "]}";
    std::string location;
    SignedRequest(FNewAccount, payload, location);
    if (location.empty()) Raise("ACME: no account Location returned");
    // From here on ProtectedHeader sends "kid" instead of the full key.
    FAccountURL = location;
    Log("account created: " + FAccountURL);
}

// Asks for the resource until its status is Target. With "pending" first and "valid" next, it
// logs, sleeps once and returns on the second attempt. The status "invalid" is final and raises at
// once; any other status means waiting. Each attempt is a signed request and so also costs a
// nonce.
void TAcmeSession::Poll(const std::string& URL, const std::string& Target) {
    for (int attempt = 1; attempt <= kPollAttempts; ++attempt) {
        const std::string body = PostAsGet(URL);
        const std::unique_ptr<TDON_Pair> document = ParseJson(body);
        // The quoted body is limited to its first 500 characters, to keep the message readable
        // when a server sends a long page.
        if (!document) Raise("ACME: invalid response from " + URL + ": " + rtl::Copy(body, 1, 500));
        const std::string status = Member(document.get(), "status");
        if (rtl::SameText(status, Target)) return;
        if (rtl::SameText(status, "invalid"))
            Raise("ACME: authorization/order is invalid: " + rtl::Copy(body, 1, 1000));
        Log("status=" + status + ", waiting... (" + std::to_string(attempt) + ")");
        TThread::Sleep(kPollIntervalMs);
    }
    Raise("ACME: timeout waiting for \"" + Target + "\" on " + URL);
}

// The first line of the key-id file, trimmed; empty when there is none.
std::string ReadAccountURL(const std::string& KidFile) {
    std::error_code error;
    if (KidFile.empty() || !std::filesystem::is_regular_file(KidFile, error)) return {};
    const std::string text = kvUtils::LoadFileString(KidFile);
    // Without a line break the search gives npos, and substr then takes the whole text.
    return rtl::Trim(text.substr(0, text.find_first_of("\r\n")));
}

void WriteText(const std::string& FileName, const std::string& Text) {
    kvUtils::SaveFileBytes(Text.data(), Text.size(), FileName);
}

// The challenge's token and URL: the first "http-01" item of the authorization.
void FindHttpChallenge(const std::string& AuthorizationBody, std::string& Token, std::string& URL) {
    const std::unique_ptr<TDON_Pair> authorization = ParseJson(AuthorizationBody);
    if (!authorization) Raise("ACME: invalid authorization response");
    // The cast gives null when the member is absent or not an array; both cases end in the
    // not-found error below.
    const auto* challenges = dynamic_cast<const TDON_Array*>(TDON_Value::Values(authorization.get(), "challenges"));
    if (challenges != nullptr)
        for (const TDON_Value* challenge : *challenges)
            if (rtl::SameText(Member(challenge, "type"), "http-01")) {
                Token = Member(challenge, "token");
                URL = Member(challenge, "url");
                break;
            }
    if (Token.empty()) Raise("ACME: http-01 challenge not found");
    // This must stay ahead of any use of the token, which the caller makes into a file name.
    if (!IsValidToken(Token)) Raise("ACME: invalid http-01 challenge token");
}

// The order's second half, once its authorization is valid: a new certificate
// key and request, the finalize call, the wait for the certificate and its
// download. The challenge file, when there is one, is removed at the end.
void FinishOrder(TAcmeSession& Session, const std::string& Domain, const std::string& CertificateFile,
                 const std::string& CertificateKeyFile, const std::string& OrderURL, const std::string& FinalizeURL,
                 const std::string& ChallengeFile) {
    Session.Log("generating certificate key " + CertificateKeyFile);
    const TKeyPtr certificateKey = GenerateKey("ACME: cannot generate certificate key");
    // Written before the order is finalized, so the key of an issued certificate is already on
    // disk.
    SavePrivateKey(certificateKey.get(), CertificateKeyFile);
    const std::string csr = Base64Url(CertificateRequestDER(Domain, certificateKey.get()));
    std::string ignoredLocation;
    Session.SignedRequest(FinalizeURL, R"({"csr":")" + csr + R"("})", ignoredLocation);

    // The server may issue the certificate some time after the finalize call, so the order itself
    // is polled, not the finalize URL.
    Session.Poll(OrderURL, "valid");
    std::string certificateURL;
    {
        // Poll returns no body, so the finished order is read once more for its certificate URL.
        const std::unique_ptr<TDON_Pair> order = ParseJson(Session.PostAsGet(OrderURL));
        if (!order) Raise("ACME: invalid order response");
        certificateURL = Member(order.get(), "certificate");
    }
    if (certificateURL.empty()) Raise("ACME: no certificate url in order");

    Session.Log("downloading certificate");
    const std::string chain = Session.PostAsGet(certificateURL);
    CheckAcmeError(chain, "certificate");
    CreateFolderOf(CertificateFile);
    // Written only after the download has succeeded, so an earlier failure leaves the previous
    // certificate file as it was.
    WriteText(CertificateFile, chain);
    // The name is empty when the authorization was already valid and no file was written. A failed
    // removal is ignored, as the certificate is saved by then.
    if (!ChallengeFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(ChallengeFile, ignored);
    }
    Session.Log("certificate saved: " + CertificateFile + " (expires " +
                rtl::FormatDateTime("yyyy-mm-dd", CertExpiryDate(CertificateFile)) + ")");
}

// The authorization's status is "valid" already.
bool AuthorizationIsValid(const std::string& AuthorizationBody) {
    // A body that does not parse counts as not valid; the caller then passes it to
    // FindHttpChallenge, which raises.
    const std::unique_ptr<TDON_Pair> authorization = ParseJson(AuthorizationBody);
    return authorization && rtl::SameText(Member(authorization.get(), "status"), "valid");
}

} // namespace

// Runs a whole renewal in the calling thread: account, order, proof of control over the domain,
// then FinishOrder. It blocks while polling and reports a failed step by an exception. The web
// server for Domain must already serve the challenge folder when this is called.
void AcmeRenewCertificate(const std::string& Domain, const std::string& EMail, const std::string& CertificateFile,
                          const std::string& CertificateKeyFile, const std::string& AccountKeyFile,
                          const std::string& AccountKidFile, const std::string& ChallengePath, const TacmeLog& OnLog,
                          const std::string& DirectoryURL) {
    kvOpenSSL::InitOpenSSL();
    {
        std::error_code ignored; // a missing folder fails the challenge file's write
        std::filesystem::create_directories(ChallengePath, ignored);
    }

    // A stored account URL is good only together with the key in AccountKeyFile: requests then
    // carry the URL and not the key, so the two files must be kept or replaced as a pair.
    TAcmeSession session(OnLog, ReadAccountURL(AccountKidFile));
    session.LoadOrCreateAccountKey(AccountKeyFile);
    session.ReadDirectory(DirectoryURL);
    // This nonce is spent by the first signed request, either the registration or the order.
    session.GetNonce();

    if (session.AccountURL().empty()) {
        session.RegisterAccount(EMail);
        if (!AccountKidFile.empty()) {
            CreateFolderOf(AccountKidFile);
            // The next run reads this URL back and skips the registration.
            WriteText(AccountKidFile, session.AccountURL());
        }
    }

    session.Log("create order for " + Domain);
    std::string orderURL;
    // The order's own URL comes only from the Location header, and FinishOrder needs it for
    // polling.
    const std::string orderBody = session.SignedRequest(
        session.NewOrderURL(), R"({"identifiers":[{"type":"dns","value":)" + JsonString(Domain) + "}]}", orderURL);
    if (orderURL.empty()) Raise("ACME: no order Location returned");
    std::string finalizeURL, authorizationURL;
    {
        const std::unique_ptr<TDON_Pair> order = ParseJson(orderBody);
        if (!order) Raise("ACME: invalid order response");
        finalizeURL = Member(order.get(), "finalize");
        const auto* authorizations = dynamic_cast<const TDON_Array*>(TDON_Value::Values(order.get(), "authorizations"));
        if (finalizeURL.empty() || authorizations == nullptr || authorizations->Count() == 0)
            Raise("ACME: order has no finalize/authorizations");
        // The order names a single domain, so its first authorization is the one to prove.
        authorizationURL = kvFields::ReadAsString(authorizations->Item(0));
    }

    const std::string authorizationBody = session.PostAsGet(authorizationURL);
    if (AuthorizationIsValid(authorizationBody)) {
        // A CA may reuse an authorization it validated for an earlier order:
        // its challenge can no longer be answered, and needs not be.
        session.Log("authorization already valid");
        FinishOrder(session, Domain, CertificateFile, CertificateKeyFile, orderURL, finalizeURL, "");
        return;
    }
    std::string token, challengeURL;
    FindHttpChallenge(authorizationBody, token, challengeURL);
    const std::string challengeFolder = kvUtils::IncludePathDelimiter(ChallengePath) + kChallengeFolder;
    {
        std::error_code ignored;
        std::filesystem::create_directories(challengeFolder, ignored);
    }
    const std::string challengeFile = kvUtils::IncludePathDelimiter(challengeFolder) + token;
    // The expected content is the token, a dot and the account key's thumbprint. It has to be on
    // disk before the challenge is answered below, because the server may fetch it right after
    // that.
    WriteText(challengeFile, token + "." + session.Thumbprint());
    session.Log("challenge file saved: " + challengeFile);
    session.Log("make sure it is served at http://" + Domain + "/.well-known/acme-challenge/" + token);

    std::string ignoredLocation;
    // The empty JSON object tells the server that the challenge is ready to be checked; an empty
    // payload would only read the challenge.
    session.SignedRequest(challengeURL, "{}", ignoredLocation);
    // Waits on the authorization rather than the challenge, since the order can be finalized only
    // once the authorization is valid.
    session.Poll(authorizationURL, "valid");

    FinishOrder(session, Domain, CertificateFile, CertificateKeyFile, orderURL, finalizeURL, challengeFile);
}

namespace {

// The decimal value of Count digits at Text[At]; a group that is not all
// digits reads as 0.
int TwoDigits(std::string_view Text, size_t At, size_t Count = 2) {
    int value = 0;
    for (size_t i = 0; i < Count; ++i) {
        const char c = Text[At + i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// UTC now as a day number.
TDateTime NowUTC() {
    return rtl::UnixToDateTime(static_cast<Int64>(std::time(nullptr)), true);
}

} // namespace

// Returns the end of validity, in UTC, of the first certificate in a PEM file, which in a
// downloaded chain is the domain's own. The value 0 stands for every failure: missing or empty
// file, no certificate, unusable date.
TDateTime CertExpiryDate(const std::string& FileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) return 0;
    const TBytes bytes = kvUtils::LoadFileBytes(FileName);
    if (bytes.empty()) return 0;
    // Needed here as well, because this function can be called without a renewal before it.
    kvOpenSSL::InitOpenSSL();
    TBIOPtr bio(api::BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!bio) return 0;
    const TCertPtr certificate(api::PEM_read_bio_X509(bio.get(), nullptr, api::NoPasswordCallback, nullptr));
    if (!certificate) {
        api::ERR_clear_error();
        return 0;
    }
    // The pointer belongs to the certificate and must not be freed; the text view below points
    // into it too and is valid only while the certificate lives.
    const ASN1_TIME* notAfter = api::X509_get0_notAfter(certificate.get());
    if (notAfter == nullptr || notAfter->data == nullptr) return 0;
    const std::string_view text(reinterpret_cast<const char*>(notAfter->data), static_cast<size_t>(notAfter->length));

    int year = 0;
    size_t at = 0;
    // The two forms differ only in the width of the year: "20500314120000Z" has four digits,
    // "260314120000Z" has two. Setting at just behind the year lets the same offsets read the
    // rest.
    if (notAfter->type == V_ASN1_GENERALIZEDTIME) {
        // At least 14 characters are needed, as the seconds stand at positions 12 and 13; the
        // short form needs 12 in the same way.
        if (text.size() <= 13) return 0;
        year = TwoDigits(text, 0, 4);
        at = 4;
    } else {
        if (text.size() <= 11) return 0;
        year = TwoDigits(text, 0);
        // So 49 becomes 2049 and 50 becomes 1950.
        year += year < 50 ? 2000 : 1900; // RFC 5280 section 4.1.2.5.1
        at = 2;
    }
    const int month = TwoDigits(text, at), day = TwoDigits(text, at + 2);
    const int hour = TwoDigits(text, at + 4), minute = TwoDigits(text, at + 6), second = TwoDigits(text, at + 8);
    TDateTime value;
    // Refuses parts that form no real date, such as the month 0 that TwoDigits gives for a group
    // with a non-digit.
    if (!rtl::TryEncodeDateTime(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day),
                                static_cast<Word>(hour), static_cast<Word>(minute), static_cast<Word>(second), 0,
                                value))
        return 0;
    return value;
}

TDateTime CertExpiryDateFromFile(const std::string& FileName) {
    return CertExpiryDate(FileName);
}

int CertDaysLeft(const std::string& FileName) {
    const TDateTime expiry = CertExpiryDate(FileName);
    // INT_MAX marks an unknown expiry, so callers can tell it from a real count, which may be zero
    // or negative.
    if (expiry == 0) return INT_MAX;
    // The expiry is UTC, so it is measured against UTC now.
    return static_cast<int>(std::trunc(expiry - NowUTC()));
}
