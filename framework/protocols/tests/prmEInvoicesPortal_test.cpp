/*
 * Drives the e-invoice portal client over real TLS against a python3 peer on loopback, and checks
 * both what it sends and the JSON text it hands back. The fixture makes a certificate chain,
 * starts the peer, and points the process-wide gateway at it. Each test then sends through a
 * TZatcaAPI and takes the recorded requests from the peer in the order they were sent. The gateway
 * is shared by the whole program, so whoever changes it puts the old value back. Failures are
 * expected as an "Exception" member in the answer, not as a C++ exception.
 */
#include "framework/protocols/prmEInvoices.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/net/kvHttpClient.h"
#include "base/net/kvOpenSSL.h"
#include "testing/kvRunTool.h"
#include "base/net/tests/kvTlsTesting.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using prmwebtest::TWebPeer;

// Portal 5 is outside the three known numbers and gets the path, OTP text and template of portal
// 0. Only portal 1 has a template of its own.
TEST(prmEInvoicesPortal, EnvironmentsPathsAndLabels) {
    struct TCase {
        TZatcaPortal Portal;
        const char *Path, *OTP, *Template;
    } cases[] = {
        {0, "e-invoicing/developer-portal/", "OTP-Sandbox", "ZATCA-Code-Signing"},
        {1, "e-invoicing/simulation/", "OTP-Simulation", "PREZATCA-Code-Signing"},
        {2, "e-invoicing/core/", "OTP-Core", "ZATCA-Code-Signing"},
        {5, "e-invoicing/developer-portal/", "OTP-Sandbox", "ZATCA-Code-Signing"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Portal);
        // The path is joined to the gateway without a separator, so the gateway has to end in a
        // slash; SetUp adds one to the peer's address for the same reason.
        EXPECT_EQ(TZatcaAPI(c.Portal).ZatcaAPI(), prmEInvoices::ZatcaGateway() + c.Path);
        EXPECT_EQ(prmEInvoices::OPTMsg(c.Portal), c.OTP);
        EXPECT_EQ(prmEInvoices::TemplateName(c.Portal), c.Template);
    }
}

TEST(prmEInvoicesPortal, TextHelpers) {
    // The BEGIN and END lines and both kinds of line break go, which leaves the Base64 body as one
    // unbroken string.
    EXPECT_EQ(TZatcaAPI::CorrectText("-----BEGIN CERTIFICATE REQUEST-----\nMIIB\r\nQUJD\n-----END CERTIFICATE REQUEST-----\n"),
              "MIIBQUJD");
    // Base64 is taken over the UTF-8 bytes: the two bytes D8 B3 form one Arabic letter and give
    // three characters and one "=".
    EXPECT_EQ(TZatcaAPI::Base64Str("\xD8\xB3"), "2LM=");
    // A message with quotes and backslashes stays JSON.
    auto parsed = kvDON::JsonParseValueString(TEInvoiceAPI::ExceptionText("a \"b\" \\c"), {});
    EXPECT_EQ(parsed->FindItem("Exception")->ToString(), "a \"b\" \\c");
}

class prmEInvoicesPortalPeer : public ::testing::Test {
protected:
    // The gateway is saved only after the tools are found and the peer has started. A skip or
    // failure before that leaves SavedGateway empty.
    void SetUp() override {
        if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
        if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
        Chain = kvtest::MakeChain(Dir);
        Peer = std::make_unique<TWebPeer>("../objects/tests/prmWebPeer.py", Chain.Leaf.Cert, Chain.Leaf.Key);
        ASSERT_TRUE(Peer->Started());
        SavedGateway = prmEInvoices::ZatcaGateway();
        prmEInvoices::SetZatcaGateway("https://127.0.0.1:" + Peer->Port() + "/");
        // The peer shows a leaf certificate of the test chain, so a client accepts it only with a
        // context that knows the chain's CA.
        Trusted = std::make_unique<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{});
        Trusted->SetVerifyFile(Chain.CA.Cert);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there is no saved gateway to
        // put back.
        if (!SavedGateway.empty()) prmEInvoices::SetZatcaGateway(SavedGateway);
    }
    // Each call gives a new client that borrows the fixture's context through a plain pointer, so
    // the client must not outlive the fixture.
    std::unique_ptr<TZatcaAPI> Api(TZatcaPortal Portal = 0) {
        auto api = std::make_unique<TZatcaAPI>(Portal);
        api->SetContext(Trusted.get());
        return api;
    }
    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain;
    std::unique_ptr<TWebPeer> Peer;
    std::unique_ptr<TContext> Trusted;
    std::string SavedGateway;
};

TEST_F(prmEInvoicesPortalPeer, UploadRoutesAndSendsHeadersAndBody) {
    struct TCase {
        bool Standard, Check;
        std::vector<std::string> Paths;
    } cases[] = {
        {true, true, {"/e-invoicing/developer-portal/compliance/invoices"}},
        {false, false, {"/e-invoicing/developer-portal/invoices/reporting/single"}},
        {true, false,
         {"/e-invoicing/developer-portal/invoices/clearance/single",
          "/e-invoicing/developer-portal/invoices/reporting/single"}},
    };
    // Paths lists the requests in sending order. The standard invoice outside a check goes to
    // clearance and then to reporting, two requests for one Upload, and the answer returned is
    // that of the last one.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Paths.front());
        auto answer = Api()->Upload("tok", "se:cret", "ABC-DEF", "Hash/+=", "<a>\"</a>", c.Standard, c.Check);
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->FindItem("path")) << kvDON::JsonSaveString(answer.get(), {});
        EXPECT_EQ(answer->FindItem("path")->ToString(), c.Paths.back());
        for (const std::string& path : c.Paths) {
            auto request = Peer->NextRequest();
            ASSERT_TRUE(request);
            EXPECT_EQ(request->FindItem("path")->ToString(), path);
            EXPECT_EQ(request->FindItem("method")->ToString(), "POST");
            // This is Base64 of "tok:se:cret": the colon inside the secret is kept as it is.
            EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"), "Basic dG9rOnNlOmNyZXQ=");
            EXPECT_EQ(TWebPeer::Header(request.get(), "Clearance-Status"), "0");
            EXPECT_EQ(TWebPeer::Header(request.get(), "Accept-Version"), "V2");
            EXPECT_EQ(TWebPeer::Header(request.get(), "User-Agent"), "curl/7.55.1");
            auto body = kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {});
            // The UUID was given as "ABC-DEF" and is sent in lower case, the hash goes through
            // unchanged, and the invoice is sent as Base64 of its bytes.
            EXPECT_EQ(body->FindItem("uuid")->ToString(), "abc-def");
            EXPECT_EQ(body->FindItem("invoiceHash")->ToString(), "Hash/+=");
            EXPECT_EQ(body->FindItem("invoice")->ToString(), "PGE+IjwvYT4=");
        }
    }
}

TEST_F(prmEInvoicesPortalPeer, CertificateStepsAndErrors) {
    auto issued = ZatcaApiCompliance("-----BEGIN X-----\nCSR\n", "123456", 1, Trusted.get());
    ASSERT_TRUE(issued);
    auto request = Peer->NextRequest();
    EXPECT_EQ(request->FindItem("path")->ToString(), "/e-invoicing/simulation/compliance");
    EXPECT_EQ(TWebPeer::Header(request.get(), "OTP"), "123456");
    // The fourth argument arrives in the body as compliance_request_id, which ties the production
    // request to the earlier compliance step.
    auto production = ZatcaApiProduction("tok", "sec", "", "1234", "", 2, Trusted.get());
    ASSERT_TRUE(production);
    request = Peer->NextRequest();
    EXPECT_EQ(request->FindItem("path")->ToString(), "/e-invoicing/core/production/csids");
    EXPECT_EQ(kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {})
                  ->FindItem("compliance_request_id")->ToString(),
              "1234");
    // An empty error body becomes the status line.
    const std::string failed = Api()->Execute([&](TkvHttpClient& Client) {
        Client.Execute(Api()->ZatcaAPI() + "empty400", "POST", "{}");
    });
    auto failure = kvDON::JsonParseValueString(failed, {});
    // Only the first 12 characters are compared, the protocol and the code; the reason phrase
    // after them is left open.
    EXPECT_EQ(failure->FindItem("Exception")->ToString().substr(0, 12), "HTTP/1.1 400") << failed;
}

TEST_F(prmEInvoicesPortalPeer, AnUntrustedPortalGetsNothingSent) {
    // SetContext is not called here, so the peer's certificate fails verification and Upload
    // reports that in its answer.
    TZatcaAPI untrusting(0); // the system's trust store does not know the test CA
    auto answer = untrusting.Upload("tok", "sec", "u", "h", "<a/>", false, false);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->FindItem("Exception"));
}

TEST(prmEInvoicesPortal, NoPeerGivesAnExceptionText) {
    const std::string saved = prmEInvoices::ZatcaGateway();
    prmEInvoices::SetZatcaGateway("https://127.0.0.1:1/");
    auto answer = TZatcaAPI(0).Upload("tok", "sec", "u", "h", "<a/>", false, false);
    // The gateway is put back before the assertions, because a failing ASSERT_TRUE returns at once
    // and would leave the dead address to later tests.
    prmEInvoices::SetZatcaGateway(saved);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->FindItem("Exception"));
}

namespace {

// The log lines written while Action runs (kept pending: no sink, not a console).
std::string LoggedDuring(const std::function<void()>& Action) {
    const bool console = prmClasses::IsConsole;
    prmClasses::IsConsole = false;
    // Lines already pending from earlier tests are passed over by count, so the pending list must
    // only grow while Action runs.
    const size_t before = prmClasses::Log()->PendingLines().size();
    Action();
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    prmClasses::IsConsole = console;
    std::string text;
    for (size_t i = before; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

} // namespace

TEST_F(prmEInvoicesPortalPeer, ExecuteExPostsWhatTheProcGathersAndKeepsCredentialsOutOfTheLog) {
    std::string answer;
    const std::string log = LoggedDuring([&] {
        // The callback fills in the URL, body and headers, and ExecuteEx sends them as a POST. The
        // inner Api() serves only to give the base URL.
        answer = Api()->ExecuteEx([&](std::string& URL, std::string& Data, TNetHeaders& Headers) {
            URL = Api()->ZatcaAPI() + "ex/json";
            Data = R"({"csr":"Q1NS"})";
            Headers = {{"Authorization", prmClasses::BasicAuthentication("tok", "se:cret")},
                       {"OTP", "987654"},
                       {"Accept-Version", "V2"}};
        });
    });
    EXPECT_EQ(answer, R"({"ok": "yes"})");
    auto request = Peer->NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("method")->ToString(), "POST");
    EXPECT_EQ(request->FindItem("path")->ToString(), "/e-invoicing/developer-portal/ex/json");
    EXPECT_EQ(request->FindItem("body")->ToString(), R"({"csr":"Q1NS"})");
    // The callback set no User-Agent, so this one is added by the client.
    EXPECT_EQ(TWebPeer::Header(request.get(), "User-Agent"), "curl/7.55.1");
    EXPECT_EQ(TWebPeer::Header(request.get(), "OTP"), "987654");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"), "Basic dG9rOnNlOmNyZXQ=");
    // The log names every header, but the values of Authorization and OTP are blank while
    // Accept-Version keeps its own.
    EXPECT_NE(log.find("request\nAuthorization=\nOTP=\nAccept-Version=V2\ndata\n{\"csr\":\"Q1NS\"}\nrespons\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("dG9rOnNlOmNyZXQ="), std::string::npos) << log;
    EXPECT_EQ(log.find("987654"), std::string::npos) << log;
}

TEST_F(prmEInvoicesPortalPeer, ExecuteExAnswersForErrorsAndFailures) {
    struct TCase {
        const char* Path;
        const char* Exception; // empty: the body is the answer
    } cases[] = {
        {"ex/empty400", "Bad Request"},
        {"ex/quote", ""},
    };
    // For an empty error body ExecuteEx gives the reason phrase alone, where Execute gives the
    // whole status line.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::string answer = Api()->ExecuteEx([&](std::string& URL, std::string& Data, TNetHeaders&) {
            URL = Api()->ZatcaAPI() + c.Path;
            Data = "{}";
        });
        // Called only to take this round's request off the peer.
        Peer->NextRequest();
        auto parsed = kvDON::JsonParseValueString(answer, {});
        ASSERT_TRUE(parsed) << answer;
        if (*c.Exception) {
            EXPECT_EQ(parsed->FindItem("Exception")->ToString(), c.Exception);
        } else {
            EXPECT_FALSE(parsed->FindItem("Exception")) << answer;
        }
    }
    // Written out as it stands, the line break in the value would begin a second header, X-Admin.
    // The answer is "Invalid header" instead.
    const std::string refused = Api()->ExecuteEx([&](std::string& URL, std::string&, TNetHeaders& Headers) {
        URL = Api()->ZatcaAPI() + "ex/json";
        Headers = {{"X-Tag", "a\r\nX-Admin: 1"}};
    });
    EXPECT_EQ(kvDON::JsonParseValueString(refused, {})->FindItem("Exception")->ToString(), "Invalid header");
    const std::string unreachable = TZatcaAPI(0).ExecuteEx(
        [](std::string& URL, std::string&, TNetHeaders&) { URL = "https://127.0.0.1:1/x"; });
    EXPECT_TRUE(kvDON::JsonParseValueString(unreachable, {})->FindItem("Exception")) << unreachable;
}

TEST(prmEInvoicesPortal, AnExchangeThatSendsNothingHasNoResponse) {
    // The callback makes no request, so there is no response to read, and the answer is a fixed
    // JSON text, not an empty string.
    const std::string answer = TZatcaAPI(0).Execute([](TkvHttpClient&) {});
    EXPECT_EQ(answer, R"({"Exception":"No Response"})");
}
