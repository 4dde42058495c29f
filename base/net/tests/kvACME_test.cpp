// The ACME client against pebble (a test-only ACME server) on loopback, a
// small fake ACME server for the error paths, and the certificate dates of
// certificates made here.

#include "base/net/kvACME.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/net/kvBase64.h"
#include "base/net/kvOpenSSL.h"

#include "kvAcmeTesting.h"
#include "kvHttpTesting.h"
#include "kvNetTesting.h"
#include "kvTlsTesting.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace {

namespace api = kvOpenSSL3API;
using kvtest::ReadFile;
using kvtest::WriteFile;

mode_t FileMode(const std::string& FileName) {
    struct stat info {};
    if (::stat(FileName.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool Contains(const std::vector<std::string>& Lines, const std::string& Text) {
    for (const std::string& line : Lines)
        if (line.find(Text) != std::string::npos) return true;
    return false;
}

// Collects the log lines of a renewal.
struct LogLines {
    std::vector<std::string> Lines;
    TacmeLog Handler() {
        return [this](const std::string& S) { Lines.push_back(S); };
    }
};

class AcmePebbleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (::access(kvtest::kPebble.c_str(), X_OK) != 0) return;
        Server = std::make_unique<kvtest::PebbleServer>();
        // Client connections trust the test CA that signed pebble's listener.
        TrustTestCA = std::make_unique<kvtest::ScopedEnvironment>("SSL_CERT_FILE", Server->Chain.CA.Cert);
    }
    static void TearDownTestSuite() {
        TrustTestCA.reset();
        Server.reset();
    }
    void SetUp() override {
        if (!Server) GTEST_SKIP() << kvtest::kPebble << " is not installed";
        ASSERT_TRUE(Server->Listening()) << ReadFile(Server->LogFile());
    }

    // One renewal into the temp dir; the account files under "account/".
    void Renew(const std::string& KidFile, LogLines& Log) {
        AcmeRenewCertificate(kDomain, "admin@example.test", Dir.File("certs/cert.pem"), Dir.File("certs/key.pem"),
                             Dir.File("account/acme-account.key"), KidFile, Dir.File("www"), Log.Handler(),
                             Server->DirectoryURL());
    }

    static constexpr const char* kDomain = "shop.example.test";
    static std::unique_ptr<kvtest::PebbleServer> Server;
    static std::unique_ptr<kvtest::ScopedEnvironment> TrustTestCA;
    kvtest::TempDir Dir;
};

std::unique_ptr<kvtest::PebbleServer> AcmePebbleTest::Server;
std::unique_ptr<kvtest::ScopedEnvironment> AcmePebbleTest::TrustTestCA;

// "notAfter=Jun 15 12:00:00 2049 GMT" as a day number.
TDateTime OpenSSLEndDate(const std::string& Output) {
    const size_t at = Output.find("notAfter=");
    if (at == std::string::npos) return 0;
    std::tm parts{};
    if (::strptime(Output.c_str() + at + 9, "%b %d %H:%M:%S %Y", &parts) == nullptr) return 0;
    return rtl::EncodeDateTime(static_cast<Word>(parts.tm_year + 1900), static_cast<Word>(parts.tm_mon + 1),
                               static_cast<Word>(parts.tm_mday), static_cast<Word>(parts.tm_hour),
                               static_cast<Word>(parts.tm_min), static_cast<Word>(parts.tm_sec), 0);
}

TEST_F(AcmePebbleTest, IssuesCertificateAndReusesTheAccount) {
    const std::string kidFile = Dir.File("account/acme-account.kid");
    LogLines first;
    Renew(kidFile, first);

    const std::string certificate = Dir.File("certs/cert.pem");
    int status = -1;
    const std::string shown = kvtest::RunTool(
        {"openssl", "x509", "-noout", "-in", certificate, "-subject", "-ext", "subjectAltName", "-enddate"}, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(shown.find("DNS:shop.example.test"), std::string::npos) << shown;
    EXPECT_NE(shown.find("notAfter="), std::string::npos) << shown;
    // The chain as received: the leaf and pebble's intermediate.
    const std::string chain = ReadFile(certificate);
    EXPECT_EQ(chain.find("-----BEGIN CERTIFICATE-----"), 0u);
    EXPECT_NE(chain.find("-----BEGIN CERTIFICATE-----", 10), std::string::npos);
    // The key written belongs to the certificate.
    EXPECT_EQ(kvtest::RunTool({"openssl", "x509", "-noout", "-pubkey", "-in", certificate}),
              kvtest::RunTool({"openssl", "pkey", "-pubout", "-in", Dir.File("certs/key.pem")}));

    // Both keys only for their owner; the folders were made.
    EXPECT_EQ(FileMode(Dir.File("account/acme-account.key")), 0600u);
    EXPECT_EQ(FileMode(Dir.File("certs/key.pem")), 0600u);
    const std::string accountURL = ReadFile(kidFile);
    EXPECT_EQ(accountURL.rfind("https://localhost:" + Server->Port + "/", 0), 0u) << accountURL;
    EXPECT_TRUE(Contains(first.Lines, "ACME: creating new account key"));
    EXPECT_TRUE(Contains(first.Lines, "ACME: registering account for admin@example.test"));
    EXPECT_TRUE(Contains(first.Lines, "ACME: account created: " + accountURL));
    // The challenge file is gone once the certificate is saved.
    EXPECT_TRUE(std::filesystem::is_empty(Dir.File("www/acme-challenge")));

    const TDateTime expiry = CertExpiryDate(certificate);
    EXPECT_EQ(expiry, OpenSSLEndDate(shown));
    EXPECT_EQ(CertExpiryDateFromFile(certificate), expiry);
    EXPECT_TRUE(Contains(first.Lines, "ACME: certificate saved: " + certificate + " (expires " +
                                          rtl::FormatDateTime("yyyy-mm-dd", expiry) + ")"));
    EXPECT_GT(CertDaysLeft(certificate), 0);
    EXPECT_LT(CertDaysLeft(certificate), INT_MAX);

    // The second call signs with the stored account URL: no registration.
    const std::string firstCertificate = chain;
    LogLines second;
    Renew(kidFile, second);
    EXPECT_TRUE(Contains(second.Lines, "ACME: using account key " + Dir.File("account/acme-account.key")));
    EXPECT_FALSE(Contains(second.Lines, "registering account"));
    // pebble hands the same account the authorization it validated before,
    // whose challenge cannot be answered again.
    EXPECT_TRUE(Contains(second.Lines, "ACME: authorization already valid"));
    EXPECT_FALSE(Contains(second.Lines, "challenge file saved"));
    EXPECT_EQ(ReadFile(kidFile), accountURL);
    EXPECT_NE(ReadFile(certificate), firstCertificate);
}

TEST_F(AcmePebbleTest, EmptyKidFileNameRegistersOnEveryCall) {
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        LogLines log;
        Renew("", log);
        EXPECT_TRUE(Contains(log.Lines, "ACME: registering account for admin@example.test"));
        EXPECT_EQ(Contains(log.Lines, "ACME: using account key"), call == 1);
        EXPECT_EQ(Contains(log.Lines, "ACME: authorization already valid"), call == 1);
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.File("account/acme-account.kid")));
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Dir.File("account")), std::filesystem::directory_iterator()),
        1);
}

TEST_F(AcmePebbleTest, RefusesACertificateAuthorityItCannotVerify) {
    const kvtest::CertFiles other = kvtest::MakeSelfSigned(Dir, "other", "/CN=Other CA", "DNS:localhost");
    const kvtest::ScopedEnvironment trustOther("SSL_CERT_FILE", other.Cert);
    LogLines log;
    EXPECT_THROW(Renew(Dir.File("account/acme-account.kid"), log), Exception);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("certs/cert.pem")));
    EXPECT_FALSE(Contains(log.Lines, "registering account"));
}

// --- a fake ACME server over plain HTTP ------------------------------------------

// base64url without padding back into bytes.
std::string FromBase64Url(std::string Text) {
    for (char& c : Text)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (Text.size() % 4 != 0)
        Text += '=';
    return kvBase64::Base64Decode(Text);
}

std::string JsonMember(const std::string& Json, std::string_view Name) {
    const auto document = kvDON::JsonParseString(Json, {});
    return kvFields::ReadAsString(TDON_Value::Values(document.get(), Name));
}

// Answers each path with a canned JSON text and keeps the bodies posted.
class FakeAcmeServer {
public:
    FakeAcmeServer() : FServer([this](TwebRequest& Request, TwebResponse& Response) { Answer(Request, Response); }) {
        Directory = R"({"newNonce":")" + URL("/nonce") + R"(","newAccount":")" + URL("/account") + R"(","newOrder":")" +
                    URL("/order") + R"("})";
        Locations["/account"] = URL("/account/1");
        Locations["/order"] = URL("/order/1");
        Bodies["/order"] = R"({"status":"pending","finalize":")" + URL("/finalize") + R"(","authorizations":[")" +
                           URL("/authz") + R"("]})";
        Bodies["/chal"] = R"({"status":"processing"})";
    }

    std::string URL(const std::string& Path) { return FServer.URL(Path); }
    // The JWS bodies posted to a path, in order.
    std::vector<std::string> Posted(const std::string& Path) {
        std::lock_guard lock(FLock);
        return FPosted[Path];
    }
    int NonceCount() {
        std::lock_guard lock(FLock);
        return FNonces;
    }
    void SetAuthorization(const std::string& Status, const std::string& Challenges) {
        Bodies["/authz"] = R"({"status":")" + Status + R"(","challenges":[)" + Challenges + "]}";
    }

    std::string Directory;
    std::map<std::string, std::string> Bodies, Locations;

private:
    void Answer(TwebRequest& Request, TwebResponse& Response) {
        const std::string path = Request.Path();
        std::lock_guard lock(FLock);
        if (path == "/dir") {
            Response.RespondJSON(Directory);
            return;
        }
        if (path == "/nonce") {
            Response.AddHeader("Replay-Nonce", "nonce-" + std::to_string(++FNonces));
            Response.RespondText("");
            return;
        }
        std::string body;
        Request.ReadString(body);
        FPosted[path].push_back(body);
        if (Locations.count(path)) Response.AddHeader("Location", Locations[path]);
        Response.RespondJSON(Bodies.count(path) ? Bodies[path] : "{}");
    }

    std::mutex FLock;
    std::map<std::string, std::vector<std::string>> FPosted;
    int FNonces = 0;
    kvtest::THttpTestServer FServer;
};

class AcmeFakeServerTest : public testing::Test {
protected:
    // A renewal against the fake server; the message it raises.
    std::string RenewMessage(const std::string& EMail = "admin@example.test",
                             const std::string& Domain = "shop.example.test") {
        return kvtest::MessageOf<Exception>([&] {
            AcmeRenewCertificate(Domain, EMail, Dir.File("cert.pem"), Dir.File("key.pem"), AccountKey(),
                                 Dir.File("account.kid"), Dir.File("www"), Log.Handler(), Server.URL("/dir"));
        });
    }
    std::string AccountKey() const { return Dir.File("keys/account.key"); }

    kvtest::TempDir Dir;
    FakeAcmeServer Server;
    LogLines Log;
};

TEST_F(AcmeFakeServerTest, RefusesBrokenAnswers) {
    struct Case {
        const char* Name;
        std::function<void(FakeAcmeServer&)> Break;
        std::string Message;
    };
    const Case cases[] = {
        {"directory without newOrder",
         [](FakeAcmeServer& S) { S.Directory = R"({"newNonce":")" + S.URL("/nonce") + R"(","newAccount":"x"})"; },
         "ACME: invalid directory response"},
        {"directory that is no JSON", [](FakeAcmeServer& S) { S.Directory = "<html>"; },
         "ACME: invalid directory response"},
        {"problem document",
         [](FakeAcmeServer& S) {
             S.Directory = R"({"type":"urn:ietf:params:acme:error:serverInternal","detail":"down for repair"})";
         },
         "ACME error (directory): down for repair"},
        {"account without Location", [](FakeAcmeServer& S) { S.Locations.erase("/account"); },
         "ACME: no account Location returned"},
        {"order without Location", [](FakeAcmeServer& S) { S.Locations.erase("/order"); },
         "ACME: no order Location returned"},
        {"order without authorizations",
         [](FakeAcmeServer& S) { S.Bodies["/order"] = R"({"finalize":")" + S.URL("/finalize") + R"("})"; },
         "ACME: order has no finalize/authorizations"},
        {"only a dns-01 challenge",
         [](FakeAcmeServer& S) {
             S.SetAuthorization("pending", R"({"type":"dns-01","token":"abc","url":")" + S.URL("/chal") + R"("})");
         },
         "ACME: http-01 challenge not found"},
        {"empty token",
         [](FakeAcmeServer& S) {
             S.SetAuthorization("pending", R"({"type":"http-01","token":"","url":")" + S.URL("/chal") + R"("})");
         },
         "ACME: http-01 challenge not found"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        FakeAcmeServer server;
        test.Break(server);
        kvtest::TempDir dir;
        LogLines log;
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] {
                      AcmeRenewCertificate("shop.example.test", "admin@example.test", dir.File("cert.pem"),
                                           dir.File("key.pem"), dir.File("account.key"), dir.File("account.kid"),
                                           dir.File("www"), log.Handler(), server.URL("/dir"));
                  }),
                  test.Message);
        EXPECT_FALSE(std::filesystem::exists(dir.File("cert.pem")));
    }
}

TEST_F(AcmeFakeServerTest, RefusesATokenThatIsNoPlainFileName) {
    for (const std::string token : {"../../escaped", "a/b", ".hidden", "tok en", "x\\\\y", "%2e%2e"}) {
        SCOPED_TRACE(token);
        Server.SetAuthorization("pending", R"({"type":"http-01","token":")" + token + R"(","url":")" +
                                               Server.URL("/chal") + R"("})");
        EXPECT_EQ(RenewMessage(), "ACME: invalid http-01 challenge token");
        EXPECT_TRUE(std::filesystem::is_empty(Dir.File("www"))); // not even acme-challenge/
        EXPECT_FALSE(std::filesystem::exists(Dir.File("escaped")));
        EXPECT_TRUE(Server.Posted("/chal").empty());
    }
}

// The request as the server saw it: protected header, payload, signature.
struct Jws {
    std::string Protected, Payload, Signature, SigningInput;
};

Jws Decode(const std::string& Body) {
    Jws jws;
    const std::string protected64 = JsonMember(Body, "protected");
    const std::string payload64 = JsonMember(Body, "payload");
    jws.Protected = FromBase64Url(protected64);
    jws.Payload = FromBase64Url(payload64);
    jws.Signature = FromBase64Url(JsonMember(Body, "signature"));
    jws.SigningInput = protected64 + "." + payload64;
    return jws;
}

TEST_F(AcmeFakeServerTest, SignsEachRequestWithAFreshNonceAndEscapesTexts) {
    // A quote and a backslash in the texts, the account URL and the order URL.
    const std::string email = R"(ad"min\x@example.test)";
    const std::string domain = R"(sh"op\x.example.test)";
    Server.Locations["/account"] = Server.URL(R"(/account/"1\)");
    Server.SetAuthorization("invalid", R"({"type":"dns-01","token":"abc","url":"x"})");
    EXPECT_EQ(RenewMessage(email, domain), "ACME: http-01 challenge not found");

    const std::vector<std::string> accounts = Server.Posted("/account");
    const std::vector<std::string> orders = Server.Posted("/order");
    const std::vector<std::string> authorizations = Server.Posted("/authz");
    ASSERT_EQ(accounts.size(), 1u);
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_EQ(authorizations.size(), 1u);
    // One newNonce GET before each of the three signed requests.
    EXPECT_EQ(Server.NonceCount(), 3);

    const Jws account = Decode(accounts[0]);
    EXPECT_EQ(account.Payload, R"({"termsOfServiceAgreed":true,"contact":["mailto:ad\"min\\x@example.test"]})");
    EXPECT_EQ(JsonMember(account.Protected, "alg"), "RS256");
    EXPECT_EQ(JsonMember(account.Protected, "nonce"), "nonce-1");
    EXPECT_EQ(JsonMember(account.Protected, "url"), Server.URL("/account"));
    EXPECT_NE(account.Protected.find(R"("jwk":{"e":"AQAB","kty":"RSA","n":")"), std::string::npos);
    EXPECT_EQ(account.Protected.find("\"kid\""), std::string::npos);

    const Jws order = Decode(orders[0]);
    EXPECT_EQ(order.Payload, R"({"identifiers":[{"type":"dns","value":"sh\"op\\x.example.test"}]})");
    EXPECT_EQ(JsonMember(order.Protected, "kid"), Server.URL(R"(/account/"1\)"));
    EXPECT_EQ(JsonMember(order.Protected, "nonce"), "nonce-2");
    EXPECT_EQ(order.Protected.find("\"jwk\""), std::string::npos);
    // The kid file holds the account URL as it came.
    EXPECT_EQ(ReadFile(Dir.File("account.kid")), Server.URL(R"(/account/"1\)"));

    // POST-as-GET: an empty payload, signed as "<protected>.".
    const Jws authorization = Decode(authorizations[0]);
    EXPECT_EQ(authorization.Payload, "");
    EXPECT_EQ(authorization.SigningInput.back(), '.');

    // Every signature is RS256 by the account key.
    const std::string publicKey = Dir.File("account.pub");
    WriteFile(publicKey, kvtest::RunTool({"openssl", "pkey", "-pubout", "-in", AccountKey()}));
    for (const Jws* jws : {&account, &order, &authorization}) {
        WriteFile(Dir.File("signed.txt"), jws->SigningInput);
        WriteFile(Dir.File("signature.bin"), jws->Signature);
        int status = -1;
        const std::string verified = kvtest::RunTool({"openssl", "dgst", "-sha256", "-verify", publicKey, "-signature",
                                                      Dir.File("signature.bin"), Dir.File("signed.txt")},
                                                     status);
        EXPECT_EQ(status, 0) << verified;
    }
}

TEST_F(AcmeFakeServerTest, WritesTheKeyAuthorizationAndStopsOnAnInvalidAuthorization) {
    // The challenge type compares without case; the authorization then turns invalid.
    Server.SetAuthorization("INVALID",
                            R"({"type":"HTTP-01","token":"Tok_en-42","url":")" + Server.URL("/chal") + R"("})");
    const std::string message = RenewMessage();
    EXPECT_EQ(message.rfind("ACME: authorization/order is invalid: {\"status\":\"INVALID\"", 0), 0u) << message;

    const std::vector<std::string> challenges = Server.Posted("/chal");
    ASSERT_EQ(challenges.size(), 1u);
    EXPECT_EQ(Decode(challenges[0]).Payload, "{}");

    // token "." base64url(SHA-256(JWK)), the file left for a later run.
    const std::string jwk = Decode(Server.Posted("/account")[0]).Protected;
    const size_t start = jwk.find("\"jwk\":") + 6;
    const std::string jwkText = jwk.substr(start, jwk.find('}', start) + 1 - start);
    int status = -1;
    const std::string digest = kvtest::RunTool({"openssl", "dgst", "-sha256", "-binary"}, jwkText, status);
    ASSERT_EQ(status, 0);
    std::string thumbprint = kvBase64::Base64Encode(digest);
    for (char& c : thumbprint)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    thumbprint.erase(thumbprint.find_last_not_of('=') + 1);
    EXPECT_EQ(ReadFile(Dir.File("www/acme-challenge/Tok_en-42")), "Tok_en-42." + thumbprint);
    EXPECT_TRUE(Contains(Log.Lines, "ACME: make sure it is served at "
                                    "http://shop.example.test/.well-known/acme-challenge/Tok_en-42"));
}

TEST_F(AcmeFakeServerTest, ReplacesAnAccountKeyThatWouldNeedAPassPhrase) {
    kvtest::RunTool({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-quiet", "-aes256",
                     "-pass", "pass:secret", "-out", Dir.File("locked.key")});
    std::filesystem::create_directories(Dir.File("keys"));
    std::filesystem::copy_file(Dir.File("locked.key"), AccountKey());
    ASSERT_NE(ReadFile(AccountKey()).find("ENCRYPTED"), std::string::npos);
    Server.Directory = "{}";

    EXPECT_EQ(RenewMessage(), "ACME: invalid directory response");
    EXPECT_TRUE(Contains(Log.Lines, "ACME: creating new account key " + AccountKey()));
    EXPECT_EQ(ReadFile(AccountKey()).find("ENCRYPTED"), std::string::npos);
    EXPECT_EQ(FileMode(AccountKey()), 0600u);
}

// --- certificate dates ---------------------------------------------------------------

// A self-signed certificate whose notAfter is the time given (UTCTime for the
// years 1950 to 2049, GeneralizedTime otherwise), written to FileName.
void MakeCertificateEnding(std::time_t NotAfter, const std::string& FileName, int& TimeType) {
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
    ASSERT_TRUE(kvOpenSSL::SelfSignedCert(certificate, key, "Dates", "Test", "SA", "QA", 2048, 7, 30));
    const api::TOpenSSLPtr<X509, api::X509_free> ownedCertificate(certificate);
    const api::TOpenSSLPtr<EVP_PKEY, api::EVP_PKEY_free> ownedKey(key);
    const api::TOpenSSLPtr<ASN1_TIME, api::ASN1_TIME_free> time(api::X509_time_adj_ex(nullptr, 0, 0, &NotAfter));
    ASSERT_TRUE(time);
    TimeType = time->type;
    ASSERT_EQ(api::X509_set1_notAfter(certificate, time.get()), 1);
    ASSERT_GT(api::X509_sign(certificate, key, api::EVP_sha256()), 0);
    kvOpenSSL::X509SaveToFile(certificate, FileName);
}

std::time_t UTC(int Year, int Month, int Day, int Hour) {
    std::tm parts{};
    parts.tm_year = Year - 1900;
    parts.tm_mon = Month - 1;
    parts.tm_mday = Day;
    parts.tm_hour = Hour;
    return ::timegm(&parts);
}

TEST(kvACME, CertExpiryDateReadsBothTimeForms) {
    kvOpenSSL::InitOpenSSL();
    struct Case {
        const char* Name;
        std::time_t NotAfter;
        int Type;
        TDateTime Expected;
    };
    const Case cases[] = {
        {"UTCTime 49 is 2049", UTC(2049, 6, 15, 12), V_ASN1_UTCTIME, rtl::EncodeDateTime(2049, 6, 15, 12, 0, 0, 0)},
        {"UTCTime 50 is 1950", UTC(1950, 3, 1, 8), V_ASN1_UTCTIME, rtl::EncodeDateTime(1950, 3, 1, 8, 0, 0, 0)},
        {"GeneralizedTime", UTC(2050, 1, 2, 3), V_ASN1_GENERALIZEDTIME, rtl::EncodeDateTime(2050, 1, 2, 3, 0, 0, 0)},
    };
    kvtest::TempDir dir;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::string file = dir.File("cert.pem");
        int type = 0;
        MakeCertificateEnding(test.NotAfter, file, type);
        ASSERT_EQ(type, test.Type);
        EXPECT_EQ(CertExpiryDate(file), test.Expected);
        EXPECT_EQ(CertExpiryDateFromFile(file), test.Expected);
        EXPECT_EQ(OpenSSLEndDate(kvtest::RunTool({"openssl", "x509", "-noout", "-enddate", "-in", file})),
                  test.Expected);
    }
}

TEST(kvACME, CertDaysLeftTruncatesTowardZero) {
    kvOpenSSL::InitOpenSSL();
    const std::time_t now = std::time(nullptr);
    const int hour = 3600, day = 24 * hour;
    struct Case {
        const char* Name;
        std::time_t NotAfter;
        int DaysLeft;
    };
    const Case cases[] = {
        {"ten days and an hour ahead", now + 10 * day + hour, 10},
        {"an hour ago", now - hour, 0},
        {"yesterday, an hour before now", now - day - hour, -1},
    };
    kvtest::TempDir dir;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        int type = 0;
        MakeCertificateEnding(test.NotAfter, dir.File("cert.pem"), type);
        EXPECT_EQ(CertDaysLeft(dir.File("cert.pem")), test.DaysLeft);
    }
}

TEST(kvACME, NoDateWithoutACertificate) {
    kvtest::TempDir dir;
    WriteFile(dir.File("text.pem"), "no certificate here\n");
    WriteFile(dir.File("empty.pem"), "");
    for (const std::string name : {"missing.pem", "text.pem", "empty.pem"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CertExpiryDate(dir.File(name)), 0.0);
        EXPECT_EQ(CertDaysLeft(dir.File(name)), 2147483647);
    }
}

} // namespace
