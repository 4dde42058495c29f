/*
 * Checks the SMS senders that prmEngines registers, from their settings and saved text to the
 * requests they send. Plain tests use fresh senders or the shared registry. The peer tests point a
 * sender at a local HTTPS server, send a message, and read back the request that arrived. The last
 * test drives the modem kind over a pair of linked serial ports, with a script as the modem. Tests
 * that need the server, socat or Python are skipped when those cannot run.
 */
#include "framework/engines/prmEngines.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "framework/protocols/prmSMS.h"
#include "testing/kvSocatPair.h"
#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using prmwebtest::TScopedLog;
using prmwebtest::TServicesPeer;
using prmwebtest::TWebPeer;

namespace {

// Its result becomes the result of Edit, so a sender that took the procedure returns true and one
// without it returns false.
bool AcceptAll(TprmCustomSMSSender*) {
    return true;
}

// A sender of that kind outside the registry, for tests that change settings.
template <typename T> std::unique_ptr<T> Fresh() {
    return rtl::New<T>();
}

} // namespace

TEST(prmEnginesSMS, SixKindsInOrderFoundByNameIgnoringCase) {
    TprmSMSSenders* senders = prmEngines::SMSSenders();
    std::vector<std::string> names;
    for (Int64 i = 0; i < senders->Count(); ++i) names.push_back(senders->Items(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"prmGSMSMSSender", "prmTwilioSMSSender", "prmTwilioWhatsSender",
                                               "prmSIPSMSSender", "prmSAGatewaySMSSender", "prmOURSMSSender"}));
    EXPECT_EQ(senders->Find("PRMOURSMSSENDER"), senders->Items(5));
    EXPECT_EQ(senders->Find(""), nullptr);
    // The class exists, as the typeid below shows, but it is not one of the registered kinds.
    EXPECT_EQ(senders->Find("prmURLSMSSender"), nullptr);
    EXPECT_EQ(senders->Find<TprmSIPSMSSender>(), senders->Items(3));

    // Only a sender of exactly the class takes the procedure.
    senders->RegisterEditProc(typeid(TprmURLSMSSender), AcceptAll);
    for (Int64 i = 0; i < senders->Count(); ++i) EXPECT_EQ(senders->Items(i)->EditProc(), nullptr);
    EXPECT_FALSE(senders->Items(5)->Edit());
    senders->RegisterEditProc(typeid(TprmOURSMSSender), AcceptAll);
    EXPECT_TRUE(senders->Items(5)->Edit());
    EXPECT_EQ(senders->Items(4)->EditProc(), nullptr);
    // The registry is shared by the tests of this program and nothing here resets it, so the
    // procedure is taken off again.
    senders->RegisterEditProc(typeid(TprmOURSMSSender), nullptr);
}

TEST(prmEnginesSMS, GSMDefaultsAndItsLine) {
    auto gsm = Fresh<TprmGSMSMSSender>();
    EXPECT_EQ(gsm->BaudRate(), 9600);
    EXPECT_EQ(gsm->DataBits(), dbEight);
    EXPECT_EQ(gsm->Parity(), prNone);
    EXPECT_EQ(gsm->StopBits(), sbOneAndHalfStopBits);
    EXPECT_EQ(gsm->Handshake(), hsHardware);
    // The settings are read from the stream as created, before it is opened. Each enumerated
    // setting must arrive as its counterpart: dbEight as 8, hardware handshake as CtsFlow.
    const osSerial::TLineSettings line = gsm->CreateStream()->LineSettings();
    EXPECT_EQ(line.BaudRate, 9600u);
    EXPECT_EQ(line.DataBits, 8);
    EXPECT_EQ(line.Parity, osSerial::TParity::None);
    EXPECT_EQ(line.StopBits, osSerial::TStopBits::OneAndHalf); // given to termios as two stop bits
    EXPECT_TRUE(line.CtsFlow);
}

TEST(prmEnginesSMS, SecretsAreEncipheredInTheSavedText) {
    auto sip = Fresh<TprmSIPSMSSender>();
    sip->SetUserName("ali");
    sip->SetPassword("pa55-word");
    const std::string text = sip->GetAsString();
    EXPECT_EQ(text.find("pa55-word"), std::string::npos) << text;
    EXPECT_NE(text.find(prmClasses::prmEncryptHeader), std::string::npos) << text;
    auto back = Fresh<TprmSIPSMSSender>();
    back->SetAsString(text);
    EXPECT_EQ(back->Password(), "pa55-word");
    EXPECT_EQ(back->UserName(), "ali");

    // A plain value of an older text is still read.
    auto older = Fresh<TprmTwilioSMSSender>();
    // A value without the cipher header is taken as it stands, and enciphered when the sender is
    // next saved.
    older->SetStoredToken("plain-token");
    EXPECT_EQ(older->Token(), "plain-token");
    EXPECT_EQ(older->GetAsString().find("plain-token"), std::string::npos);
}

TEST(prmEnginesSMS, WebKindsCompleteLocalNumbersTheModemKindDoesNot) {
    auto our = Fresh<TprmOURSMSSender>();
    our->SetLocalCode("966");
    // Blanks go first, giving 0501234567, and the leading 0 then makes way for the local code 966.
    EXPECT_EQ(our->FixNumber("050 123 4567"), "966501234567");
    // 00 marks a full international number and becomes "+". It must be told apart from a single 0,
    // or the local code would be put in front of a number that already has one.
    EXPECT_EQ(our->FixNumber("00966 50 123"), "+96650123");
    auto gsm = Fresh<TprmGSMSMSSender>();
    EXPECT_EQ(gsm->FixNumber("050 123 4567"), "050 123 4567");
}

TEST(prmEnginesSMS, SIPHostsGetWwwWhenTheyHaveTwoLabels) {
    struct TCase {
        const char *Host, *Fixed;
    } cases[] = {
        {"", ""},
        {"example.com", "www.example.com"},
        {"sms.example.com", "sms.example.com"},
        {"www.example.com", "www.example.com"},
        {"wwwexample.com", "wwwexample.com"},
        {"localhost", "localhost"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Host);
        EXPECT_EQ(TprmSIPSMSSender::FixHost(c.Host), c.Fixed);
    }
}

TEST(prmEnginesSMS, OURMessageJson) {
    auto our = Fresh<TprmOURSMSSender>();
    // With neither From nor a user name there is no "src" at all. The user name serves until From
    // is set, and an empty text leaves "body" out.
    EXPECT_EQ(our->MessageJson("+9665", "hi"), R"({"dests":["+9665"],"body":"hi"})");
    our->SetUserName("user");
    EXPECT_EQ(our->MessageJson("+9665", ""), R"({"src":"user","dests":["+9665"]})");
    our->SetFrom("Shop");
    EXPECT_EQ(our->MessageJson("1", "a\"b"), R"({"src":"Shop","dests":["1"],"body":"a\"b"})");
}

TEST(prmEnginesSMS, GatewaySuccessNeeds2xxAndNoErrorObject) {
    // A body that is not JSON does not count against a 2xx status, and neither does an error_code
    // of null. A filled "error", "errors" or "error_code", or a "code" with a message, turns even
    // 200 or 201 into a failure.
    struct TCase {
        Integer Status;
        const char* Body;
        bool Sent;
    } cases[] = {
        {200, "OK 1234", true},
        {202, R"({"sid":"SM1","error_code":null})", true},
        {200, R"({"error":"bad key"})", false},
        {200, R"({"errors":[{"name":"x"}]})", false},
        {201, R"({"code":21211,"message":"invalid To"})", false},
        {200, R"({"error_code":30003})", false},
        {500, "", false},
        {302, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_EQ(prmEngines::IsGatewaySuccess(c.Status, c.Body), c.Sent);
    }
}

class prmEnginesSMSPeer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The answers are chosen by the beginning of the path, so a user name or an account in it
        // selects a failure. Paths that are not listed get an answer the senders count as success.
        if (!Peer.Start({{"/myaccount/sendsms.php?username=down", {500, "down"}},
                         {"/myaccount/sendsms.php?username=err", {200, R"({"error":"bad key"})"}},
                         {"/created/msgs/sms", {201, R"({"id":1})"}},
                         {"/bad/msgs/sms", {401, "no such key"}},
                         {"/2010-04-01/Accounts/ACbad", {400, R"({"code":20003,"message":"Authenticate"})"}}},
                        "../objects/tests/", why))
            GTEST_SKIP() << why;
    }
    // Both settings are needed: the context lets the sender talk to the peer, and the endpoint
    // keeps the message from going to the real service.
    template <typename T> std::unique_ptr<T> Sender() {
        auto sender = Fresh<T>();
        sender->SetContext(Peer.Context());
        sender->SetEndpoint(Peer.URL());
        return sender;
    }
    std::string HostPort() const { return Peer.URL().substr(8); }
    TServicesPeer Peer;
};

TEST_F(prmEnginesSMSPeer, SIPEncodesEachValueAndCountsOnlyAcceptedMessages) {
    // Opened before the first send, so the checks at the end also cover what the failed sends log.
    TScopedLog log;
    auto sip = Sender<TprmSIPSMSSender>();
    sip->SetHost(HostPort());
    sip->SetUserName("ali");
    sip->SetPassword("p&w=1?x");
    sip->SetLocalCode("966");
    EXPECT_TRUE(sip->SendSMS("0501234567", "Hi & bye=now?"));
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("method")->ToString(), "GET");
    // Empty From: the user name is the sender.
    EXPECT_EQ(request->FindItem("path")->ToString(),
              "/myaccount/sendsms.php?username=ali&password=p%26w%3D1%3Fx&from=ali&to=966501234567"
              "&text=Hi%20%26%20bye%3Dnow%3F");

    // This name matches the peer's 500 answer. The next one gets status 200 with an error object,
    // which must count as not sent as well.
    sip->SetUserName("down");
    EXPECT_FALSE(sip->SendSMS("1", "x"));
    sip->SetUserName("err");
    EXPECT_FALSE(sip->SendSMS("1", "x"));
    EXPECT_FALSE(log->Holds("p&w=1?x"));
    EXPECT_FALSE(log->Holds("p%26w"));
}

TEST_F(prmEnginesSMSPeer, SAGatewayPushesOverHttpsOnly) {
    auto sa = Sender<TprmSAGatewaySMSSender>();
    sa->SetUserName("u1");
    sa->SetPassword("secret");
    sa->SetFrom("Shop");
    EXPECT_TRUE(sa->SendSMS("+9665", "a b"));
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("path")->ToString(),
              "/vendorsms/pushsms.aspx?user=u1&password=secret&msisdn=%2B9665&sid=Shop&msg=a%20b&fl=0&dc=8");
    sa->SetEndpoint("http://" + HostPort());
    // Plain http would carry the password in the open, and it is refused with an exception. An
    // empty endpoint just returns false.
    EXPECT_THROW((void)sa->SendSMS("+9665", "a b"), EprmException);
    // Without a gateway address nothing is sent.
    sa->SetEndpoint("");
    EXPECT_FALSE(sa->SendSMS("+9665", "a b"));
}

TEST_F(prmEnginesSMSPeer, OURPostsJsonWithBearerAndOnly200Counts) {
    TScopedLog log;
    auto our = Sender<TprmOURSMSSender>();
    our->SetUserName("acct");
    our->SetPassword("key-XYZ");
    EXPECT_TRUE(our->SendSMS("+9665", "hello"));
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("method")->ToString(), "POST");
    EXPECT_EQ(request->FindItem("path")->ToString(), "/msgs/sms");
    EXPECT_EQ(request->FindItem("body")->ToString(), R"({"src":"acct","dests":["+9665"],"body":"hello"})");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"), "Bearer key-XYZ");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Content-Type"), "application/json; charset=utf-8");

    // An empty text still goes out, without "body".
    EXPECT_TRUE(our->SendSMS("+9665", ""));
    // The first request was already taken above, so this is the one for the empty text.
    EXPECT_EQ(Peer.Peer().NextRequest()->FindItem("body")->ToString(), R"({"src":"acct","dests":["+9665"]})");

    our->SetEndpoint(Peer.URL() + "/created");
    // 201 is a failure for this kind, although IsGatewaySuccess accepts it for others.
    EXPECT_FALSE(our->SendSMS("+9665", "hello")); // 201
    our->SetEndpoint(Peer.URL() + "/bad");
    EXPECT_FALSE(our->SendSMS("+9665", "hello"));
    EXPECT_FALSE(log->Holds("key-XYZ"));
}

TEST_F(prmEnginesSMSPeer, TwilioKindsSendThroughTheMessagesResource) {
    TScopedLog log;
    auto sms = Sender<TprmTwilioSMSSender>();
    sms->SetAccount("AC7");
    sms->SetNumber("+1555");
    sms->SetToken("tok-secret");
    EXPECT_TRUE(sms->SendSMS("+9665", "hi there"));
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/2010-04-01/Accounts/AC7/Messages.json");
    EXPECT_EQ(request->FindItem("body")->ToString(), "From=%2B1555&To=%2B9665&Body=hi%20there");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"), prmClasses::BasicAuthentication("AC7", "tok-secret"));

    auto whats = Sender<TprmTwilioWhatsSender>();
    // The same account, token and number as above, given here through the general setters that
    // this kind also understands.
    whats->SetUserName("AC7");
    whats->SetPassword("tok-secret");
    whats->SetFrom("whatsapp:+1555");
    // The text is a list of name=value pairs separated by carriage returns: "sid" names the
    // template and "1" fills its first variable.
    EXPECT_TRUE(whats->SendSMS("+9665", "sid=HX1\r1=Ali"));
    request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"), prmClasses::BasicAuthentication("AC7", "tok-secret"));
    // The prefix "whatsapp:" is added to the receiver and then escaped, giving whatsapp%3A%2B9665.
    EXPECT_NE(request->FindItem("body")->ToString().find("To=whatsapp%3A%2B9665"), std::string::npos);
    // An error object from the service, or no template: not sent.
    whats->SetUserName("ACbad");
    EXPECT_FALSE(whats->SendSMS("+9665", "sid=HX1\r1=Ali"));
    EXPECT_FALSE(whats->SendSMS("+9665", "no template"));
    EXPECT_FALSE(log->Holds("tok-secret"));
    // The header value is only an encoding of the account and token and can be turned back, so it
    // must stay out of the log too.
    EXPECT_FALSE(log->Holds(prmClasses::BasicAuthentication("AC7", "tok-secret")));
}

// The GSM kind on one end of a socat pair, the scripted modem on the other.
TEST(prmEnginesSMSModem, GSMSendsAPDUMessageThroughTheModem) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    kvtest::SocatPair pair;
    if (!pair.Start()) GTEST_SKIP() << pair.Why();
    kvtest::TempDir dir;
    osProcess::TChild modem;
    osProcess::TCommand command;
    command.Args = {"/usr/bin/python3", kvtest::SourcePath("../protocols/tests/prmSMSModem.py"), pair.B(), dir.File("modem.log"), "ok"};
    // Lets the script's own error messages show up in the test output.
    command.StdErr = osProcess::TOutput::Inherit;
    ASSERT_TRUE(modem.Start(command)) << modem.StartResult().StartErrorText;
    // Sending waits for the script's line, since otherwise the first command could go out before
    // the modem listens. Reading stops at the end of the output too, so a script that dies fails
    // the check instead of hanging the test.
    std::string ready;
    char c;
    while (ready.find('\n') == std::string::npos && ::read(modem.StdOutFd(), &c, 1) == 1) ready += c;
    ASSERT_EQ(ready, "ready\n");

    auto gsm = Fresh<TprmGSMSMSSender>();
    gsm->SetPort(pair.A());
    EXPECT_TRUE(gsm->SendSMS("+12345678901", "Hi"));
    std::ifstream file(dir.File("modem.log"), std::ios::binary);
    std::stringstream heard;
    heard << file.rdbuf();
    // The digits are swapped in pairs and padded with F: 12345678901 becomes 2143658709F1, after
    // its length 0B. "Hi" is 00480069, four bytes. The message has 19 bytes, and AT+CMGS counts
    // them without the first, giving 18. The literal is split after \x1B because the A of "AT"
    // would otherwise be read as part of the hex escape.
    EXPECT_EQ(heard.str(), "\x1B" "AT\rAT+CMGF=0\rAT+CMGS=18\r0011000B912143658709F10008FF0400480069\x1A");
}
