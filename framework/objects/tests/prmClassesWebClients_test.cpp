#include "framework/objects/prmClasses.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "framework/params/pmpClassesJson.h"

#include <gtest/gtest.h>

#include <string>

using prmwebtest::TScopedLog;
using prmwebtest::TServicesPeer;
using prmwebtest::TWebPeer;

namespace {

std::string ErrorName(const TDON_Object* Answer) {
    const auto* errors = dynamic_cast<const TDON_Array*>(TDON_Value::Values(Answer, "errors"));
    if (!errors || errors->Count() == 0) return "";
    return TDON_Value::Values(errors->Item(0), "name")->ToString();
}

std::string Field(const TprmFormFields& Fields, const std::string& Name) {
    for (const auto& field : Fields)
        if (field.first == Name) return field.second;
    return "<none>";
}

} // namespace

TEST(prmClassesWebClients, TemplateMessagesBecomeFormFields) {
    struct TCase {
        const char *Msg, *Media, *Variables;
    } cases[] = {
        {"sid=HX1\r1=Ali\r2=5", "", R"({"1":"Ali","2":"5"})"},
        {"sid=HX1\r1=Ali\r3=late", "", R"({"1":"Ali"})"}, // the list ends at the first missing number
        {"sid=HX1\r1=Ali\r2=5", "https://cdn.example/media/a.jpg", R"({"1":"Ali","2":"5","3":"media/a.jpg"})"},
        {"sid=HX1\n1=\n=x\nother=y", "", R"({})"}, // empty values and names and other names are ignored
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Msg);
        const TprmFormFields fields = TprmTwilioWhatsapp::BodyFields("whatsapp:+1555", "+966500", c.Msg, c.Media);
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[0], (TNameValuePair{"ContentSid", "HX1"}));
        EXPECT_EQ(fields[1], (TNameValuePair{"From", "whatsapp:+1555"})); // unchanged
        EXPECT_EQ(fields[2], (TNameValuePair{"To", "whatsapp:+966500"}));
        EXPECT_EQ(Field(fields, "ContentVariables"), c.Variables);
    }
    EXPECT_TRUE(TprmTwilioWhatsapp::BodyFields("a", "b", "1=x\r2=y", "").empty());
    TprmTwilioWhatsapp client;
    EXPECT_EQ(client.BuildBody("F", "T", "sid=S\r1=v", ""),
              "ContentSid=S\rFrom=F\rTo=whatsapp:T\rContentVariables={\"1\":\"v\"}");
}

class prmClassesWebClientsPeer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!Peer.Start({{"/2010-04-01/Accounts/ACnotjson", {200, "not json"}},
                         {"/v1/oauth2/token", {200, R"({"access_token":"tok-9Zq","token_type":"Bearer"})"}},
                         {"/v1/invoicing/invoices", {200, R"({"total_items":0})"}}},
                        "tests/", why))
            GTEST_SKIP() << why;
    }
    template <typename T> void Prepare(T& Client, const std::string& User, const std::string& Secret) {
        Client.SetHost(Peer.URL());
        Client.SetContext(Peer.Context());
        Client.SetUserName(User);
        Client.SetPassword(Secret);
    }
    TServicesPeer Peer;
};

TEST_F(prmClassesWebClientsPeer, WhatsappSendPostsTheTemplateWithBasicAuthorisation) {
    TScopedLog log;
    TprmTwilioWhatsapp client;
    Prepare(client, "AC1", "secret-Token-77");

    // Without "sid" nothing is sent.
    auto empty = client.SendSMS("whatsapp:+1555", "+966500", "1=a", "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(ErrorName(empty.get()), "error.EmptyBody");

    const std::string text = client.SendSMSStr("whatsapp:+1555", "+966500", "sid=HX9\r1=a\r\nTo=+1999\r2=b&c", "");
    EXPECT_EQ(text, R"({"path":"/2010-04-01/Accounts/AC1/Messages.json"})");
    auto request = Peer.Peer().NextRequest(); // the first request the peer saw
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("method")->ToString(), "POST");
    EXPECT_EQ(request->FindItem("path")->ToString(), "/2010-04-01/Accounts/AC1/Messages.json");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"),
              prmClasses::BasicAuthentication("AC1", "secret-Token-77"));
    // Each value is encoded alone: the "To" line inside the message is no field.
    EXPECT_EQ(request->FindItem("body")->ToString(),
              "ContentSid=HX9&From=whatsapp%3A%2B1555&To=whatsapp%3A%2B966500&"
              "ContentVariables=%7B%221%22%3A%22a%22%2C%222%22%3A%22b%26c%22%7D");
    EXPECT_FALSE(log->Holds("secret-Token-77"));
    EXPECT_FALSE(log->Holds(prmClasses::BasicAuthentication("AC1", "secret-Token-77")));
    EXPECT_TRUE(log->Holds("ContentSid=HX9"));
}

TEST_F(prmClassesWebClientsPeer, AnAnswerThatIsNoJsonObjectGivesTheRespondError) {
    TprmTwilioWhatsapp client;
    Prepare(client, "ACnotjson", "t");
    auto answer = client.SendSMS("F", "T", "sid=S", "");
    ASSERT_TRUE(answer);
    EXPECT_EQ(ErrorName(answer.get()), "error.respond");
    EXPECT_TRUE(client.EnumMessages("x") == nullptr);
}

TEST_F(prmClassesWebClientsPeer, CredentialsGoOverHttpsOnly) {
    TprmTwilioWhatsapp whatsapp;
    Prepare(whatsapp, "AC1", "t");
    whatsapp.SetHost("http://127.0.0.1:" + Peer.Peer().Port());
    EXPECT_THROW(whatsapp.SendSMS("F", "T", "sid=S", ""), EprmException);
    TprmWebPayPal paypal;
    Prepare(paypal, "client", "secret");
    paypal.SetHost("HTTP://127.0.0.1:" + Peer.Peer().Port());
    EXPECT_THROW(paypal.GetAccess(), EprmException);
    // Nothing reached the peer: the next request it records is this one.
    whatsapp.SetHost(Peer.URL());
    whatsapp.EnumMessages("");
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("method")->ToString(), "GET");
}

TEST_F(prmClassesWebClientsPeer, PayPalTokenThenInvoicesWithTheBearerToken) {
    TScopedLog log;
    TprmWebPayPal client;
    Prepare(client, "client-id", "client-secret");
    EXPECT_EQ(client.ListInvoices(), "");

    auto token = Peer.Peer().NextRequest();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->FindItem("method")->ToString(), "POST");
    EXPECT_EQ(token->FindItem("path")->ToString(), "/v1/oauth2/token");
    EXPECT_EQ(token->FindItem("body")->ToString(), "grant_type=client_credentials");
    // The four headers in the order given.
    std::vector<std::string> names;
    const auto* headers = dynamic_cast<const TDON_Array*>(TDON_Value::Values(token.get(), "headers"));
    for (Int64 i = 0; headers && i < headers->Count(); ++i) {
        const std::string name = dynamic_cast<const TDON_Array*>(headers->Item(i))->Item(0)->ToString();
        if (name == "Content-Type" || name == "Accept" || name == "Accept-Language" || name == "Authorization")
            names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Content-Type", "Accept", "Accept-Language", "Authorization"}));
    EXPECT_EQ(TWebPeer::Header(token.get(), "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(TWebPeer::Header(token.get(), "Accept-Language"), "en_US");
    EXPECT_EQ(TWebPeer::Header(token.get(), "Authorization"),
              prmClasses::BasicAuthentication("client-id", "client-secret"));

    auto list = Peer.Peer().NextRequest();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->FindItem("method")->ToString(), "GET");
    EXPECT_EQ(list->FindItem("path")->ToString(), "/v1/invoicing/invoices?page=1&page_size=4&total_count_required=true");
    EXPECT_EQ(TWebPeer::Header(list.get(), "Authorization"), "Bearer  tok-9Zq"); // two blanks
    EXPECT_EQ(TWebPeer::Header(list.get(), "Content-Type"), "application/json");

    EXPECT_TRUE(log->Holds(R"({"total_items":0})"));
    EXPECT_FALSE(log->Holds("tok-9Zq"));
    EXPECT_FALSE(log->Holds("client-secret"));
    EXPECT_FALSE(log->Holds(prmClasses::BasicAuthentication("client-id", "client-secret")));
}
