// The world web API through the loopback peer tests/stfWorldPeer.py (plain
// HTTP and TLS): what the request carries, the states and names it gives,
// a refused call, a dropped connection tried once more, and the access key
// kept out of the log.
#include "modules/store/stfClassesLists.h"
#include "modules/store/tests/stfSessionTesting.h"

#include "modules/stock/tests/stcLogLines.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/commons/kvDON.h"
#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The tests start a peer script on a local port, store its address and this key in the web
// settings with Address, and then call the agent directly or through TstfStates. Requests are read
// back from the peer in the order in which they arrived, and the states are compared as one text
// made by Names. Address has to come before the call under test, since the agent takes both values
// from the saved settings. The log is caught from SetUp on, so a test can search it for notices,
// errors and the key.
constexpr const char* kAccessKey = "k7$Qz9w";

class TstfWorldTest : public stftest::TstfSessionTest {
protected:
    void SetUp() override {
        TstfSessionTest::SetUp();
        if (IsSkipped()) return;
        Agent = LogIn();
        ASSERT_NE(Agent, nullptr);
        // What earlier tests logged for the main thread reaches their log, not this one.
        while (rtl::ProcessPending()) {
        }
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        TstfSessionTest::TearDown();
    }
    // Saves the key with each address. An empty vURL is allowed and leaves the agent without a
    // place to call.
    void Address(const std::string& vURL) {
        const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
        settings->SetWorldAPIKey(kAccessKey);
        settings->SetWorldAPIURL(vURL);
        settings->Save();
    }
    // Each state ends in a blank, the last one too, so the expected texts have one at their end.
    // The order of the states is part of the comparison, and an empty list gives an empty text.
    static std::string Names(const TstfStates& vStates) {
        std::string text;
        for (Integer i = 0; i < vStates.Count(); ++i)
            text += vStates.Items(i)->Country + "/" + vStates.Items(i)->Code + "/" + vStates.Items(i)->Name + " ";
        return text;
    }
    bool LogHolds(const std::string& vText) { return Log->CountOf(vText) > 0; }

    TstfAgent* Agent = nullptr;
    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace

TEST(TstfWorldAddress, AGivenAddressKeepsWhatItSaysAndTakesTheRestFromTheDefaults) {
    struct TCase {
        const char* Setting;
        const char* Address;
    } const cases[] = {
        {"", ""},
        {"   ", ""},
        {"world.example", "http://world.example:82/world"},
        {"world.example/", "http://world.example:82/world"},
        {"https://world.example", "https://world.example:82/world"},
        {"https://world.example:8443/api/world", "https://world.example:8443/api/world"},
        {"127.0.0.1:5000", "http://127.0.0.1:5000/world"},
        {"[::1]", "http://[::1]:82/world"},
        {"http://[::1]:9000", "http://[::1]:9000/world"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Setting);
        EXPECT_EQ(stfClasses::WorldAPIAddress(c.Setting), c.Address);
    }
}

TEST_F(TstfWorldTest, TheStatesOfACountryComeFromTheRequestTheKeyCarries) {
    prmwebtest::TWebPeer peer("tests/stfWorldPeer.py");
    ASSERT_TRUE(peer.Started());
    Address("127.0.0.1:" + peer.Port());
    // This builds the request without sending it: the peer sees one States request, from the Load
    // below, and then the StaNames one.
    const std::unique_ptr<TJSONObject> request = Agent->WebStatesRequest("SA");
    EXPECT_EQ(TJSONValueHelper::GetAsString(request.get(), "accesskey"), kAccessKey);

    TstfStates states;
    states.Load("SA");
    EXPECT_EQ(Names(states), "SA/RI/الرياض SA/MK/مكة المكرمة ");
    std::unique_ptr<TDON_Value> seen = peer.NextRequest();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->FindItem("method")->ToString(), "POST");
    EXPECT_EQ(seen->FindItem("path")->ToString(), "/world") << "the default path";
    EXPECT_EQ(prmwebtest::TWebPeer::Header(seen.get(), "Content-Type"), "application/json");
    // body points into seen, so it must not be used once seen takes the next request; the later
    // checks look the body up again.
    const TDON_Value* body = seen->FindItem("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(TJSONValueHelper::GetAsString(body, "accesskey"), kAccessKey);
    EXPECT_EQ(TJSONValueHelper::GetAsString(body, "command"), "List");
    EXPECT_EQ(TJSONValueHelper::GetAsString(body, "method"), "States");
    EXPECT_EQ(TJSONValueHelper::GetAsString(body, "params.CntCode"), "SA");
    EXPECT_TRUE(LogHolds("served by the test peer")) << "the notice is logged";
    // The notice found just above shows that lines are being caught, so the absence of the key
    // means something.
    EXPECT_FALSE(LogHolds(kAccessKey)) << "neither the body nor the key is logged";

    // The codes go out as one text, blank included, and the names come back joined by an Arabic
    // comma.
    EXPECT_EQ(Agent->WebStateNames("SA", "RI, MK"), "الرياض، مكة المكرمة");
    seen = peer.NextRequest();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(TJSONValueHelper::GetAsString(seen->FindItem("body"), "method"), "StaNames");
    EXPECT_EQ(TJSONValueHelper::GetAsString(seen->FindItem("body"), "params.StaCodes"), "RI, MK");
}

TEST_F(TstfWorldTest, ElementsThatAreNoObjectAreNoStates) {
    prmwebtest::TWebPeer peer("tests/stfWorldPeer.py");
    ASSERT_TRUE(peer.Started());
    Address("127.0.0.1:" + peer.Port());
    TstfStates states;
    states.Load("MIXED");
    EXPECT_EQ(Names(states), "SA/RI/الرياض SA/MK/مكة المكرمة ");
    // The names are read from the first element of the reply. When that is no object, the codes
    // are returned unchanged, so the caller still has something to show.
    EXPECT_EQ(Agent->WebStateNames("MIXED", "RI"), "RI") << "its first element is no object";
}

TEST_F(TstfWorldTest, ARefusedCallLeavesTheStatesEmptyAndTheCodesAsTheyAreLogged) {
    prmwebtest::TWebPeer peer("tests/stfWorldPeer.py");
    ASSERT_TRUE(peer.Started());
    Address("http://127.0.0.1:" + peer.Port() + "/world");
    TstfStates states;
    states.Load("ZZ");
    EXPECT_EQ(states.Count(), 0);
    EXPECT_TRUE(LogHolds("unknown country")) << "the reply's first error";
    // A refusal falls back to the codes themselves and not to an empty text.
    EXPECT_EQ(Agent->WebStateNames("ZZ", "Q1"), "Q1");
    EXPECT_EQ(Agent->WebStateNames("SA", ""), "") << "empty codes: no call";
    // The two variables are initialised from left to right, so first holds the earlier request.
    // The second being StaNames shows that the refused States call was not repeated, unlike a
    // dropped connection.
    std::unique_ptr<TDON_Value> first = peer.NextRequest(), second = peer.NextRequest();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TJSONValueHelper::GetAsString(second->FindItem("body"), "method"), "StaNames");
    EXPECT_FALSE(LogHolds(kAccessKey));

    // The peer is still running, so the empty list comes from the setting and not from a failed
    // connection.
    Address("");
    states.Load("SA");
    EXPECT_EQ(states.Count(), 0) << "no address, no call";
    EXPECT_TRUE(LogHolds("no address is set"));
}

TEST_F(TstfWorldTest, AConnectionDroppedBeforeTheAnswerIsTriedOnceMore) {
    prmwebtest::TWebPeer peer("tests/stfWorldPeer.py");
    ASSERT_TRUE(peer.Started());
    Address("127.0.0.1:" + peer.Port());
    TstfStates states;
    states.Load("DROP");
    EXPECT_EQ(states.Count(), 2) << "the second try's answer";
    std::unique_ptr<TDON_Value> dropped = peer.NextRequest(), answered = peer.NextRequest();
    ASSERT_NE(answered, nullptr) << "two requests reached the peer";
    // The repeated request carries the country again, so the whole request is sent anew.
    EXPECT_EQ(TJSONValueHelper::GetAsString(answered->FindItem("body"), "params.CntCode"), "DROP");
}

// Over HTTPS the peer is reached only when its certificate chains to a trusted authority.
TEST_F(TstfWorldTest, OverHttpsTheStatesComeOnlyFromAPeerOfATrustedCertificate) {
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
    const kvtest::TempDir dir;
    const kvtest::ChainFiles chain = kvtest::MakeChain(dir);
    // A certificate outside the peer's chain. Trusting it alone gives the client a valid trust
    // file that still does not vouch for the peer.
    const kvtest::CertFiles stranger = kvtest::MakeSelfSigned(dir, "stranger", "/CN=Stranger CA", "DNS:stranger.test");
    prmwebtest::TWebPeer tls("tests/stfWorldPeer.py", chain.Leaf.Cert, chain.Leaf.Key);
    ASSERT_TRUE(tls.Started());
    Address("https://localhost:" + tls.Port());
    const char* old = std::getenv("SSL_CERT_FILE");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string oldTrust = old != nullptr ? old : "";
    TstfStates states;
    ::setenv("SSL_CERT_FILE", stranger.Cert.c_str(), 1);
    // The same address is loaded twice with only the trust file changed between, so the different
    // results come from the certificate check alone.
    states.Load("SA");
    EXPECT_EQ(states.Count(), 0) << "an untrusted peer gets no request";
    ::setenv("SSL_CERT_FILE", chain.CA.Cert.c_str(), 1);
    states.Load("SA");
    // The variable belongs to the whole process and is put back before the last checks. An empty
    // oldTrust stands for a variable that was not set.
    if (oldTrust.empty())
        ::unsetenv("SSL_CERT_FILE");
    else
        ::setenv("SSL_CERT_FILE", oldTrust.c_str(), 1);
    EXPECT_EQ(Names(states), "SA/RI/الرياض SA/MK/مكة المكرمة ");
    EXPECT_FALSE(LogHolds(kAccessKey));
}
