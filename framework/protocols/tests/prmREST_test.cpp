#include "framework/protocols/prmREST.h"

#include "framework/objects/prmClasses.h"

#include "base/net/kvOpenSSL.h"
#include "base/net/tests/kvTlsTesting.h"
#include "platform/os/osProcess.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

namespace {

// The loopback web API of tests/prmRESTServer.py, stopped with the test.
class TRestPeer {
public:
    explicit TRestPeer(const std::string& Cert = "", const std::string& Key = "") {
        osProcess::TCommand command;
        command.Args = {"/usr/bin/python3", kvtest::SourcePath("tests/prmRESTServer.py")};
        if (!Cert.empty()) command.Args.insert(command.Args.end(), {Cert, Key});
        command.PipeStdIn = true; // the server runs until its input ends
        command.StdErr = osProcess::TOutput::Inherit;
        if (!FServer.Start(command)) return;
        char c;
        while (::read(FServer.StdOutFd(), &c, 1) == 1 && c != '\n')
            FPort += c;
    }
    bool Started() const { return !FPort.empty(); }
    std::string URL(const std::string& Path, const std::string& Scheme = "http") const {
        return Scheme + "://127.0.0.1:" + FPort + Path;
    }

private:
    osProcess::TChild FServer;
    std::string FPort;
};

class prmRESTPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
        Peer = std::make_unique<TRestPeer>();
        ASSERT_TRUE(Peer->Started());
        Body = pmpClasses::ParseJSONValue(R"({"country": "SA", "name": "سلام"})");
    }
    TRespondResult Call(const std::string& Path, const std::string& User = "", const std::string& Password = "") {
        TprmRestRequest request = TprmRestRequest::Create(Peer->URL(Path));
        request.Data = Body.get();
        request.BasicUser = User;
        request.BasicPass = Password;
        return RESTRespond(request);
    }
    std::unique_ptr<TRestPeer> Peer;
    std::unique_ptr<TJSONValue> Body;
};

// What a result without an answer shows.
void ExpectNoAnswer(TRespondResult& Result) {
    EXPECT_EQ(Result.GetData(), nullptr);
    EXPECT_FALSE(Result.IsOk());
    EXPECT_EQ(Result.ErrMessage(), "data=nil");
    EXPECT_EQ(Result.ErrName(), "Data.IsNil");
    EXPECT_EQ(Result.ErrAction(), "");
    EXPECT_EQ(Result.Format(), R"({"Data": "null"})");
    EXPECT_EQ(Result.Count(), 0);
    EXPECT_EQ(Result.ResultCount(), 0);
    EXPECT_EQ(Result.GetAsString("data"), "data=nil");
    EXPECT_EQ(Result.GetAsInteger("x"), 0);
    EXPECT_FALSE(Result.GetAsBoolean("x"));
}

} // namespace

TEST_F(prmRESTPeer, TheAnswerEnvelope) {
    {
        SCOPED_TRACE("errors");
        TRespondResult result = Call("/errors");
        ASSERT_NE(result.GetData(), nullptr);
        EXPECT_FALSE(result.IsOk());
        EXPECT_EQ(result.ErrName(), "X");
        EXPECT_EQ(result.ErrAction(), "retry");
        EXPECT_EQ(result.ErrMessage(), "bad");
        EXPECT_EQ(result.RespondData(), nullptr); // a "data" array does not count with errors
        EXPECT_EQ(result.Count(), 0);
        EXPECT_EQ(result.ResultData(), nullptr);
    }
    {
        SCOPED_TRACE("data");
        TRespondResult result = Call("/data");
        EXPECT_TRUE(result.IsOk());
        EXPECT_EQ(result.Count(), 3);
        EXPECT_EQ(TJSONValueHelper::GetAsString(result.GetItems(2), "name"), "third");
        EXPECT_EQ(result.NoticeMessage(), "note");
        EXPECT_EQ(result.ErrName(), "Data.IsNil");
        EXPECT_EQ(result.ErrMessage(), "data=nil");
        EXPECT_EQ(result.GetAsInteger("data[1].id"), 2);
        EXPECT_THROW((void)result.GetItems(3), EArgumentOutOfRangeException);
    }
    {
        SCOPED_TRACE("result");
        TRespondResult result = Call("/result");
        EXPECT_TRUE(result.IsOk());
        EXPECT_EQ(result.ResultCount(), 5);
        ASSERT_NE(result.ResultItems(), nullptr);
        EXPECT_EQ(result.ResultItems()->Count(), 2);
        EXPECT_EQ(result.Count(), 0);
        EXPECT_NE(result.Format().find("\n  \"result\": {"), std::string::npos);
    }
    {
        SCOPED_TRACE("result items as an object");
        TRespondResult result = Call("/resultobject");
        EXPECT_EQ(result.ResultCount(), 5);
        EXPECT_EQ(result.ResultItems(), nullptr);
    }
    {
        SCOPED_TRACE("errors as an object");
        TRespondResult result = Call("/errorsobject");
        EXPECT_FALSE(result.IsOk());
        EXPECT_EQ(result.ErrorData(), nullptr);
        EXPECT_EQ(result.ErrName(), "Data.IsNil");
    }
}

TEST_F(prmRESTPeer, NoObjectNoAnswer) {
    for (const char* path : {"/empty", "/array", "/broken"}) {
        SCOPED_TRACE(path);
        TRespondResult result = Call(path);
        ExpectNoAnswer(result);
    }
}

TEST_F(prmRESTPeer, TheRequestAndBasicCredentials) {
    {
        SCOPED_TRACE("no user");
        TRespondResult result = Call("/echo", "", "ignored");
        EXPECT_EQ(result.GetAsString("auth"), "");
        EXPECT_EQ(result.GetAsString("body"), R"({"country":"SA","name":"سلام"})");
        EXPECT_NE(result.GetAsString("encoding").find("gzip"), std::string::npos);
        EXPECT_EQ(result.GetAsString("contenttype"), "application/json");
    }
    {
        SCOPED_TRACE("user and password");
        const size_t before = prmClasses::Log()->PendingLines().size();
        TRespondResult result = Call("/echo", "u", "p");
        EXPECT_EQ(result.GetAsString("auth"), "Basic dTpw");
        // Credentials over plain http are sent, with a warning in the log.
        const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
        ASSERT_GT(lines.size(), before);
        bool warned = false;
        for (const std::string& line : lines)
            warned = warned || line.find("Warning: credentials are sent without TLS") != std::string::npos;
        EXPECT_TRUE(warned);
    }
    TRespondResult zipped = Call("/gzip");
    EXPECT_EQ(zipped.Count(), 1);
}

TEST_F(prmRESTPeer, ASilentServerGivesNoAnswer) {
    TRespondResult result = Call("/silent");
    ExpectNoAnswer(result);
}

// However the server stalls, the whole call lasts one limit of 3000 ms (the
// upper bound leaves room for a loaded machine).
TEST_F(prmRESTPeer, AStallingServerCostsOneLimit) {
    for (const char* path : {"/silent", "/drip"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        TRespondResult result = Call(path);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ExpectNoAnswer(result);
        EXPECT_GE(elapsed.count(), 2900);
        EXPECT_LT(elapsed.count(), 6000);
    }
}

// Answers without end, declared larger than memory, inflating far past their
// size or simply too large: no answer, within the call's time.
TEST_F(prmRESTPeer, AnswersPastTheByteLimitAreNoAnswer) {
    for (const char* path : {"/endless", "/hugelength", "/bomb", "/junk"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        TRespondResult result = Call(path);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ExpectNoAnswer(result);
        EXPECT_LT(elapsed.count(), 6000);
    }
    // A smaller limit of the request's own.
    TprmRestRequest request = TprmRestRequest::Create(Peer->URL("/data"));
    request.Data = Body.get();
    request.MaxAnswerBytes = 10;
    TRespondResult small = RESTRespond(request);
    ExpectNoAnswer(small);
    request.MaxAnswerBytes = TprmRestRequest::DefaultMaxAnswerBytes;
    TRespondResult whole = RESTRespond(request);
    EXPECT_EQ(whole.Count(), 3);
}

// A compressed answer without a length is inflated as it arrives, its
// received and its inflated bytes each capped as they grow: a stream that
// inflates to nothing and a bomb whose connection stays open are refused at
// the byte limit, long before the call's time is over, and a whole answer in
// chunks is read.
TEST_F(prmRESTPeer, CompressedAnswersWithoutALengthAreCappedAsTheyArrive) {
    for (const char* path : {"/gzipendless", "/gzipbombopen"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        TRespondResult result = Call(path);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ExpectNoAnswer(result);
        EXPECT_LT(elapsed.count(), TAppHttpClient::RestReadTimeout * 2 / 3) << "refused by its size, not its time";
    }
    TRespondResult chunked = Call("/gzipchunked");
    ASSERT_EQ(chunked.Count(), 2);
    EXPECT_EQ(chunked.GetAsString("data[1]"), "chunked");
}

// The call's limit is the call's: a caller's client keeps its connect time-out
// and its kept connection reads without a deadline afterwards.
TEST_F(prmRESTPeer, ACallLeavesTheCallersClientAsItWas) {
    auto client = rtl::New<TAppHttpClient>();
    const Integer connectTimeout = client->ConnectTimeout;
    TprmRestRequest request = TprmRestRequest::Create(Peer->URL("/data"));
    request.Data = Body.get();
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        TRespondResult answer = RESTRespond(*client, request);
        EXPECT_EQ(answer.Count(), 3);
        EXPECT_EQ(client->ConnectTimeout, connectTimeout);
        ASSERT_NE(client->Stream(), nullptr);
        EXPECT_FALSE(client->Stream()->HasReadDeadline());
    }
}

TEST(prmREST, NothingToReachGivesNoAnswer) {
    auto body = pmpClasses::ParseJSONValue("{}");
    TprmRestRequest request = TprmRestRequest::Create("http://127.0.0.1:1/none");
    request.Data = body.get();
    TRespondResult result = RESTRespond(request);
    ExpectNoAnswer(result);
    // A request without data is no request.
    request.Data = nullptr;
    TRespondResult nothing = RESTRespond(request);
    ExpectNoAnswer(nothing);
}

TEST(prmREST, TheClientsStreamsReadForThreeSeconds) {
    class TProbe : public TAppHttpClient {
    public:
        Integer Timeout(const std::string& URL) {
            return DoCreateStream(kvHttpClient::SplitURL(URL))->ReadTimeout();
        }
    };
    auto probe = rtl::New<TProbe>();
    EXPECT_EQ(probe->Timeout("http://127.0.0.1:9/x"), 3000);
}

TEST(prmREST, HttpsPeersAreVerified) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
    kvtest::TempDir dir;
    const kvtest::ChainFiles chain = kvtest::MakeChain(dir);
    TRestPeer peer(chain.Leaf.Cert, chain.Leaf.Key);
    ASSERT_TRUE(peer.Started());
    auto body = pmpClasses::ParseJSONValue("{}");
    TprmRestRequest request = TprmRestRequest::Create(peer.URL("/data", "https"));
    request.Data = body.get();
    request.BasicUser = "u";
    // A certificate that nothing trusted signed: no answer, no credentials sent.
    TRespondResult untrusted = RESTRespond(request);
    ExpectNoAnswer(untrusted);
    TContext trusted(&TTLS_SSLClientMethod::Create, TContextOptions{});
    trusted.SetVerifyFile(chain.CA.Cert);
    TRespondResult answer = RESTRespond(request, &trusted);
    EXPECT_TRUE(answer.IsOk());
    EXPECT_EQ(answer.Count(), 3);
}
