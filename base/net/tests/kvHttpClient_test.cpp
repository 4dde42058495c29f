// The HTTP client against nginx on loopback (gzip, chunked, keep-alive, TLS)
// and a raw socket peer that drops a body half way.

#include "base/net/kvHttpClient.h"

#include "kvNetTesting.h"
#include "kvTlsTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using kvtest::Accepts;
using kvtest::ReadFile;
using kvtest::WriteFile;

// nginx with its own configuration, pid, log and temp paths in a temp dir.
class NginxServer {
public:
    NginxServer() {
        kvOpenSSL::InitOpenSSL();
        Chain = kvtest::MakeChain(FDir);
        std::filesystem::create_directories(FDir.File("www"));
        Text = std::string(2000, 'a') + " the text body " + std::string(2000, 'z');
        WriteFile(FDir.File("www/hello.txt"), Text);
        Binary.resize(3 * 1024 * 1024 + 7);
        for (size_t i = 0; i < Binary.size(); ++i)
            Binary[i] = static_cast<char>(i * 7 + i / 251);
        WriteFile(FDir.File("www/big.bin"), Binary);
        Port = kvtest::ClosedPort();
        TlsPort = kvtest::ClosedPort();
        const std::string d = FDir.Path().string();
        std::string conf = (::geteuid() == 0 ? "user root;\n" : "") + std::string("worker_processes 1;\n") + "pid " +
                           d + "/nginx.pid;\nerror_log " + d + "/error.log;\n" +
                           "events { worker_connections 64; }\n"
                           "http {\n access_log off;\n"
                           " client_body_temp_path " +
                           d + "/body; proxy_temp_path " + d +
                           "/proxy;\n"
                           " fastcgi_temp_path " +
                           d + "/fcgi; uwsgi_temp_path " + d + "/uwsgi; scgi_temp_path " + d +
                           "/scgi;\n"
                           " types { text/plain txt; application/octet-stream bin; }\n"
                           " keepalive_requests 100; keepalive_timeout 30s;\n"
                           " gzip on; gzip_types text/plain; gzip_min_length 1;\n"
                           " server {\n  listen 127.0.0.1:" +
                           Port + ";\n  root " + d +
                           "/www;\n"
                           "  location = /moved { return 302 /hello.txt; }\n"
                           "  location = /host { default_type text/plain; return 200 $http_host; }\n }\n"
                           " server {\n  listen 127.0.0.1:" +
                           TlsPort + " ssl;\n  root " + d +
                           "/www;\n"
                           "  ssl_certificate " +
                           Chain.Leaf.Cert + ";\n  ssl_certificate_key " + Chain.Leaf.Key + ";\n }\n}\n";
        WriteFile(FDir.File("nginx.conf"), conf);
        std::vector<std::string> args{"nginx", "-p", d, "-c", FDir.File("nginx.conf"), "-g", "daemon off;"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&FPid, "nginx", nullptr, nullptr, argv.data(), environ) != 0) FPid = -1;
        for (int i = 0; i < 100 && !Listening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~NginxServer() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
    }

    bool Listening() const { return Accepts(Port) && Accepts(TlsPort); }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Port + Path; }
    std::string TlsURL(const std::string& Path) const { return "https://localhost:" + TlsPort + Path; }
    std::string File(const std::string& Name) const { return FDir.File(Name); }
    // Names in the folder of the downloads.
    std::vector<std::string> Downloads() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FDir.File("out")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Port, TlsPort, Text, Binary;
    kvtest::ChainFiles Chain;

private:
    kvtest::TempDir FDir;
    pid_t FPid = -1;
};

class HttpClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = new NginxServer(); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Server->Listening()) << ReadFile(Server->File("error.log"));
        std::filesystem::remove_all(Server->File("out"));
        std::filesystem::create_directories(Server->File("out"));
    }
    std::string Out(const std::string& Name) const { return Server->File("out/" + Name); }

    static NginxServer* Server;
};
NginxServer* HttpClientTest::Server = nullptr;

TEST(kvHttpClient, SplitsURLs) {
    struct Case {
        std::string URL, Protocol, Host, Port, Path;
    };
    const Case cases[] = {
        {"https://example.org/a?b=1", "https", "example.org", "443", "/a?b=1"},
        {"http://10.0.0.1:8080", "http", "10.0.0.1", "8080", "/"},
        {"example.org/x", "", "example.org", "80", "/x"},
        {"example.org", "", "example.org", "80", "/"},
        {"WSS://[::1]/s", "WSS", "::1", "443", "/s"},
        {"http://[::1]:81/p", "http", "::1", "81", "/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.URL);
        const THttpURLParts parts = kvHttpClient::SplitURL(c.URL);
        EXPECT_EQ(parts.Protocol, c.Protocol);
        EXPECT_EQ(parts.Host, c.Host);
        EXPECT_EQ(parts.Port, c.Port);
        EXPECT_EQ(parts.Path, c.Path);
    }
}

TEST_F(HttpClientTest, RequestWithoutConnectionRaises) {
    auto client = rtl::New<TkvHttpClient>();
    EXPECT_THROW(client->Get(), EkvStreamException);
    EXPECT_TRUE(client->Get(Server->URL("/hello.txt")));
    EXPECT_EQ(client->Response()->StatusCode(), 200);
}

TEST_F(HttpClientTest, ChunkedGzipBodyIsInflated) {
    auto client = rtl::New<TkvHttpClient>();
    std::string text;
    EXPECT_EQ(client->GetString(Server->URL("/hello.txt"), text), static_cast<Int64>(Server->Text.size()));
    EXPECT_EQ(text, Server->Text);
    const TmodHeader& header = client->Response()->Header();
    EXPECT_EQ(header.Values("Content-Encoding"), "gzip");
    EXPECT_EQ(header.Values("Transfer-Encoding"), "chunked");
    // Only gzip is asked for: nothing decodes deflate.
    EXPECT_EQ(client->Request()->Header().Values("Accept-Encoding"), "gzip");
}

TEST_F(HttpClientTest, ReadStreamGivesTheChunkDecodedRawBody) {
    auto client = rtl::New<TkvHttpClient>();
    ASSERT_TRUE(client->Get(Server->URL("/hello.txt")));
    TMemoryStream raw;
    const Int64 count = client->ReadStream(raw);
    ASSERT_GT(count, 2);
    const auto* bytes = static_cast<const uint8_t*>(raw.Memory());
    EXPECT_EQ(bytes[0], 0x1f);
    EXPECT_EQ(bytes[1], 0x8b);
    EXPECT_LT(count, static_cast<Int64>(Server->Text.size()));
}

TEST_F(HttpClientTest, KeepAliveReusesTheConnection) {
    // A chunked gzip answer and an answer with a length, each three times on
    // one socket.
    const struct {
        const char* Path;
        const std::string* Body;
    } cases[] = {{"/hello.txt", &Server->Text}, {"/big.bin", &Server->Binary}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        auto client = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(client->Connect(Server->URL(c.Path)));
        TkvCustomSocket* socket = static_cast<TkvSocketStream*>(client->Stream())->Socket();
        const std::string local = socket->GetLocalAddress();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(client->Get());
            EXPECT_EQ(client->Response()->StatusCode(), 200);
            TMemoryStream body;
            EXPECT_EQ(client->ReceiveStream(body), static_cast<Int64>(c.Body->size()));
            EXPECT_EQ(std::string(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size())), *c.Body);
        }
        EXPECT_EQ(static_cast<TkvSocketStream*>(client->Stream())->Socket(), socket);
        EXPECT_EQ(socket->GetLocalAddress(), local);
    }
}

TEST_F(HttpClientTest, RedirectIsReturnedNotFollowed) {
    auto client = rtl::New<TkvHttpClient>();
    std::string text;
    client->GetString(Server->URL("/moved"), text);
    EXPECT_EQ(client->Response()->StatusCode(), 302);
    EXPECT_EQ(client->Response()->Header().Values("Location"), "http://127.0.0.1:" + Server->Port + "/hello.txt");
    EXPECT_EQ(text.find("the text body"), std::string::npos);
}

TEST_F(HttpClientTest, HostHeaderNamesAPortThatIsNotTheDefault) {
    // Servers build the addresses they return from this header.
    auto client = rtl::New<TkvHttpClient>();
    std::string text;
    client->GetString(Server->URL("/host"), text);
    EXPECT_EQ(text, "127.0.0.1:" + Server->Port);
}

TEST_F(HttpClientTest, GetFileSizeReadsTheLengthOfAHeadAnswer) {
    Int64 size = -1;
    EXPECT_TRUE(kvHttpClient::HttpGetFileSize(Server->URL("/big.bin"), size));
    EXPECT_EQ(size, static_cast<Int64>(Server->Binary.size()));
    auto client = rtl::New<TkvHttpClient>();
    // A gzip answer has no length: True and size 0.
    EXPECT_TRUE(client->GetFileSize(Server->URL("/hello.txt"), size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(client->Connected());
    EXPECT_THROW(client->GetFileSize("http://127.0.0.1:" + kvtest::ClosedPort() + "/x", size), EkvSocketException);
}

TEST_F(HttpClientTest, GetFileReplacesTheTargetOnlyWhenTheDownloadSucceeded) {
    const std::string target = Out("file.bin");
    WriteFile(target, "old contents");
    EXPECT_EQ(kvHttpClient::HttpDownloadFile(Server->URL("/missing.bin"), target), 0);
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"file.bin"});

    EXPECT_EQ(kvHttpClient::HttpDownloadFile(Server->URL("/big.bin"), target),
              static_cast<Int64>(Server->Binary.size()));
    EXPECT_EQ(ReadFile(target), Server->Binary);
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"file.bin"});

    const std::string fresh = Out("hello.txt");
    EXPECT_EQ(kvHttpClient::HttpDownloadFile(Server->URL("/hello.txt"), fresh),
              static_cast<Int64>(Server->Text.size()));
    EXPECT_EQ(ReadFile(fresh), Server->Text);
}

TEST_F(HttpClientTest, DroppedConnectionLeavesTheTargetUntouched) {
    const int listener = kvtest::LoopbackSocket(true);
    const std::string port = kvtest::PortOf(listener);
    std::thread peer([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        char request[4096];
        (void)::read(connection, request, sizeof request);
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: keep-alive\r\n\r\n" + std::string(1000, 'x');
        (void)::write(connection, answer.data(), answer.size());
        ::close(connection);
    });
    const std::string target = Out("cut.bin");
    WriteFile(target, "old contents");
    EXPECT_EQ(kvHttpClient::HttpDownloadFile("http://127.0.0.1:" + port + "/cut.bin", target), 0);
    peer.join();
    ::close(listener);
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"cut.bin"});
}

TEST_F(HttpClientTest, CancelFlagStopsTheTransfer) {
    const std::string target = Out("big.bin");
    WriteFile(target, "old contents");
    Int64 lastSeen = 0, total = 0;
    int calls = 0;
    const Int64 count = kvHttpClient::HttpDownloadFileEx(
        Server->URL("/big.bin"), target, [&](TObject*, const std::string& Name, Int64 Total, Int64 Done, bool& Cancel) {
            EXPECT_EQ(Name, "big.bin");
            ++calls;
            total = Total;
            lastSeen = Done;
            Cancel = Done > 100000;
        });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, static_cast<Int64>(Server->Binary.size()));
    EXPECT_LT(lastSeen, total / 2);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"big.bin"});

    Int64 reported = 0;
    EXPECT_EQ(kvHttpClient::HttpDownloadFileEx(
                  Server->URL("/big.bin"), target,
                  [&](TObject*, const std::string&, Int64, Int64 Done, bool&) { reported = Done; }),
              static_cast<Int64>(Server->Binary.size()));
    EXPECT_EQ(reported, static_cast<Int64>(Server->Binary.size()));
    EXPECT_EQ(ReadFile(target), Server->Binary);
}

TEST_F(HttpClientTest, TlsVerifiesThePeerWithTheGivenTrust) {
    TContext trusted(&TTLS_SSLClientMethod::Create, TContextOptions{});
    trusted.SetVerifyFile(Server->Chain.CA.Cert);
    {
        auto client = rtl::New<TkvHttpClient>();
        client->SetContext(&trusted);
        std::string text;
        EXPECT_EQ(client->GetString(Server->TlsURL("/hello.txt"), text), static_cast<Int64>(Server->Text.size()));
        EXPECT_EQ(text, Server->Text);
    }
    {
        auto client = rtl::New<TkvBIOHttpClient>();
        client->SetContext(&trusted);
        std::string text;
        EXPECT_EQ(client->GetString(Server->TlsURL("/hello.txt"), text), static_cast<Int64>(Server->Text.size()));
        EXPECT_EQ(text, Server->Text);
        ASSERT_TRUE(client->Get());
        TMemoryStream body;
        EXPECT_EQ(client->ReceiveStream(body), static_cast<Int64>(Server->Text.size()));
    }
    // Without the test CA the server is not trusted.
    auto untrusting = rtl::New<TkvBIOHttpClient>();
    std::string text;
    EXPECT_ANY_THROW(untrusting->GetString(Server->TlsURL("/hello.txt"), text));
}

} // namespace
