// The HTTP client against nginx on loopback (gzip, chunked, keep-alive, TLS)
// and a raw socket peer that drops a body half way.

#include "base/net/kvHttpClient.h"

#include "kvNetTesting.h"
#include "kvTlsTesting.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <functional>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

using kvtest::Accepts;
using kvtest::ReadFile;
using kvtest::WriteFile;

// nginx with its own configuration, pid, log and temp paths in a temp dir.
class NginxServer {
public:
    // The members are already built when this body runs, so FDir exists before any file is written
    // into it. The order matters: the certificates and the ports must be known before the
    // configuration text that embeds them, and the files must be there before nginx starts.
    NginxServer() {
        kvOpenSSL::InitOpenSSL();
        Chain = kvtest::MakeChain(FDir);
        std::filesystem::create_directories(FDir.File("www/dav"));
        // 2000 + 15 + 2000 = 4015 bytes. The long runs of one letter compress well, so the gzip
        // form is sure to be shorter than the text, which ReadStreamGivesTheChunkDecodedRawBody
        // relies on.
        Text = std::string(2000, 'a') + " the text body " + std::string(2000, 'z');
        WriteFile(FDir.File("www/hello.txt"), Text);
        // 3145735 bytes: the odd 7 leaves a partial last block for any power-of-two buffer from 8
        // bytes up, so a mistake at the end of a transfer shows.
        Binary.resize(3 * 1024 * 1024 + 7);
        // i * 7 alone repeats after 256 bytes, which would hide a block that was lost or swapped.
        // The second term shifts the pattern: byte 0 is 0, while byte 256 is (1792 + 1) mod 256 =
        // 1.
        for (size_t i = 0; i < Binary.size(); ++i)
            Binary[i] = static_cast<char>(i * 7 + i / 251);
        WriteFile(FDir.File("www/big.bin"), Binary);
        Port = kvtest::ClosedPort();
        TlsPort = kvtest::ClosedPort();
        const std::string d = FDir.Path().string();
        // As root, nginx would hand its worker to an unprivileged account that may not be able to
        // enter the temp dir, hence the user line. The types and gzip lines shape the answers:
        // .txt is compressed on the fly and so goes out chunked without a length, while .bin is
        // sent as it is with a Content-Length.
        std::string conf =
            (::geteuid() == 0 ? "user root;\n" : "") + std::string("worker_processes 1;\n") + "pid " + d +
            "/nginx.pid;\nerror_log " + d + "/error.log;\n" +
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
            "  location = /host { default_type text/plain; return 200 $http_host; }\n"
            // The answer says Connection: close.
            "  location = /once { keepalive_requests 1; default_type text/plain; return 200 once; }\n"
            // The connection is closed one second after the answer.
            "  location = /brief { keepalive_timeout 1s; default_type text/plain; return 200 brief; }\n"
            // The method and the body come back as the answer.
            "  location = /echo { proxy_pass http://127.0.0.1:" +
            Port +
            "/sink; proxy_set_header X-Body $request_body; }\n"
            "  location = /sink { default_type text/plain; return 200 \"$request_method $http_x_body\"; }\n"
            "  location /dav/ { dav_methods PUT DELETE; }\n }\n"
            " server {\n  listen 127.0.0.1:" +
            TlsPort + " ssl;\n  root " + d +
            "/www;\n"
            "  ssl_certificate " +
            Chain.Leaf.Cert + ";\n  ssl_certificate_key " + Chain.Leaf.Key + ";\n }\n}\n";
        WriteFile(FDir.File("nginx.conf"), conf);
        // args owns the characters that argv points to, so it has to stay unchanged until the
        // spawn below. With "daemon off" nginx stays in the spawned process, which makes FPid the
        // process to signal and wait for.
        std::vector<std::string> args{"nginx", "-p", d, "-c", FDir.File("nginx.conf"), "-g", "daemon off;"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A failed spawn returns an error number and leaves the pid unspecified, so it is set back
        // to -1 for the destructor to see.
        if (::posix_spawnp(&FPid, "nginx", nullptr, nullptr, argv.data(), environ) != 0) FPid = -1;
        // Waits at most 100 times 50 ms, about 5 seconds, for both ports. Nothing is reported here
        // when the time runs out; SetUp asks Listening again and fails the test with nginx's error
        // log.
        for (int i = 0; i < 100 && !Listening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~NginxServer() {
        // The check matters because kill with -1 would signal every process the user may signal.
        // FDir is destroyed after this body, so nginx has ended before its folder goes.
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
    }

    bool Listening() const { return Accepts(Port) && Accepts(TlsPort); }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Port + Path; }
    // The host is a name here and an address in URL, since this is the name the TLS client has to
    // match against the server's certificate.
    std::string TlsURL(const std::string& Path) const { return "https://localhost:" + TlsPort + Path; }
    std::string File(const std::string& Name) const { return FDir.File(Name); }
    // Names in the folder of the downloads.
    std::vector<std::string> Downloads() const {
        // The iterator throws when the folder is missing; SetUp creates it before each test. A
        // temporary file left behind by a download shows up here as an extra name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FDir.File("out")))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no defined order, so the names are sorted to be comparable with
        // an expected list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Port, TlsPort, Text, Binary;
    kvtest::ChainFiles Chain;

private:
    kvtest::TempDir FDir;
    // Stays -1 while there is no process to stop.
    pid_t FPid = -1;
};

class HttpClientTest : public testing::Test {
protected:
    // One nginx serves all tests of the suite, as starting it costs a certificate chain and a wait
    // for its ports. Files that a test stores under www therefore remain for the later tests
    // unless it deletes them.
    static void SetUpTestSuite() { Server = new NginxServer(); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    // A failed assertion here keeps the test body from running, so a test can count on a listening
    // server. The download folder is emptied each time because tests compare its full list of
    // names.
    void SetUp() override {
        ASSERT_TRUE(Server->Listening()) << ReadFile(Server->File("error.log"));
        std::filesystem::remove_all(Server->File("out"));
        std::filesystem::create_directories(Server->File("out"));
    }
    std::string Out(const std::string& Name) const { return Server->File("out/" + Name); }
    // A chunked gzip answer and an answer with a length.
    struct TServedBody {
        const char* Path;
        const std::string* Body;
    };
    // Built on each call because Server is null until the suite is set up. The pointers lead into
    // the server object, so they hold until TearDownTestSuite deletes it.
    static std::vector<TServedBody> ServedBodies() {
        return {{"/hello.txt", &Server->Text}, {"/big.bin", &Server->Binary}};
    }

    static NginxServer* Server;
};
NginxServer* HttpClientTest::Server = nullptr;

TEST(kvHttpClient, SplitsURLs) {
    struct Case {
        std::string URL, Protocol, Host, Port, Path;
    };
    // The rows fix the defaults. Without a protocol the field stays empty and the port is 80; WSS
    // keeps its upper case yet still gets 443; the brackets around an IPv6 host are dropped; a
    // missing path becomes "/".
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
    // Get without a URL needs an earlier connection to take its address from. The failure must not
    // spoil the client, so the same object then makes a normal request.
    EXPECT_THROW(client->Get(), EkvStreamException);
    EXPECT_TRUE(client->Get(Server->URL("/hello.txt")));
    EXPECT_EQ(client->Response()->StatusCode(), 200);
}

TEST_F(HttpClientTest, ChunkedGzipBodyIsInflated) {
    auto client = rtl::New<TkvHttpClient>();
    std::string text;
    // The count is that of the inflated text, 4015, and not of the bytes that crossed the
    // connection. The header fields checked below still describe the coded form.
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
    // Guards the two reads of bytes[0] and bytes[1] that follow.
    ASSERT_GT(count, 2);
    const auto* bytes = static_cast<const uint8_t*>(raw.Memory());
    // 1f 8b is the mark that starts gzip data. Had the chunk framing been left in, the first byte
    // would be a hexadecimal digit of the chunk size; had the body been inflated, it would be 'a'.
    EXPECT_EQ(bytes[0], 0x1f);
    EXPECT_EQ(bytes[1], 0x8b);
    EXPECT_LT(count, static_cast<Int64>(Server->Text.size()));
}

TEST_F(HttpClientTest, KeepAliveReusesTheConnection) {
    // Each served body three times on one socket.
    for (const TServedBody& c : ServedBodies()) {
        SCOPED_TRACE(c.Path);
        auto client = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(client->Connect(Server->URL(c.Path)));
        // The cast holds because the connection was made by a client whose stream is a socket
        // stream. Pointer and local address are both kept: the address would also betray a socket
        // object that had been connected anew.
        TkvCustomSocket* socket = static_cast<TkvSocketStream*>(client->Stream())->Socket();
        const std::string local = socket->GetLocalAddress();
        for (int i = 0; i < 3; ++i) {
            // Without a URL the call repeats the path given to Connect. Each round reads the body
            // to its end, so that nothing of it lies ahead of the next answer.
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

// A reader's cap counts the bytes off the connection as they come, before
// any inflating: a body past it raises, one within it is read whole, and the
// cap is the reader's alone (the next answer on the connection is read whole).
TEST_F(HttpClientTest, AReceivedBodyPastTheReadersCapRaises) {
    for (const TServedBody& c : ServedBodies()) {
        SCOPED_TRACE(c.Path);
        auto client = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(client->Get(Server->URL(c.Path)));
        TMemoryStream cut;
        // The cap of 10 is below both wire sizes: a gzip body has 18 bytes of header and trailer
        // alone, and the other body is sent uncompressed.
        EXPECT_THROW((void)client->ReceiveStream(cut, 10), EmodBodyTooLarge);
        // Part of the body may already have been written when the cap is hit, so just an upper
        // bound can be stated for what the stream holds.
        EXPECT_LE(cut.Size(), static_cast<Int64>(c.Body->size()));
        // The refused body is still partly unread on the first connection, so the run that
        // succeeds uses a client of its own.
        auto again = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(again->Get(Server->URL(c.Path)));
        TMemoryStream whole;
        // For /big.bin the cap is 3145735 + 64, slightly above what arrives. For /hello.txt it is
        // far above, as fewer bytes arrive than the inflated text has.
        EXPECT_EQ(again->ReceiveStream(whole, static_cast<Int64>(c.Body->size()) + 64),
                  static_cast<Int64>(c.Body->size()));
        EXPECT_EQ(std::string(static_cast<const char*>(whole.Memory()), static_cast<size_t>(whole.Size())), *c.Body);
    }
}

// The answer's body, inflated.
std::string BodyOf(TkvCustomHttpClient& Client) {
    // Reading to the end also frees the connection for the next request, which is why some tests
    // call this and ignore the result.
    TMemoryStream body;
    Client.ReceiveStream(body);
    return std::string(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
}

// The local port of the connection: a new connection has a new one.
std::string LocalPortOf(const TkvCustomHttpClient& Client) {
    // Needs a client that is connected through a socket stream. Tests keep the value before they
    // provoke a reconnect, because afterwards the old connection cannot be asked.
    return kvtest::PortOf(static_cast<TkvSocketStream*>(Client.Stream())->Socket()->Handle());
}

// Waits (bounded) until the server's close of the connection has arrived.
bool PeerClosed(const TkvCustomHttpClient& Client) {
    auto* stream = static_cast<TkvHttpStream*>(Client.Stream());
    // 1500 waits of 20 ms give 30 seconds, ample for /brief, which nginx closes after one second.
    // The question is put once more after the loop, so a close that arrives during the last wait
    // still counts.
    for (int i = 0; i < 1500 && !stream->PeerClosed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return stream->PeerClosed();
}

TEST_F(HttpClientTest, CallAfterTheServerClosedAKeptConnectionReconnects) {
    // /once answers with Connection: close; /brief keeps the connection one
    // second. The next call goes on a new connection to the same address,
    // given as a URL or not.
    const struct {
        const char* Path;
        bool WaitForClose, WithURL;
    } cases[] = {{"/once", false, false},
                 {"/once", false, true},
                 {"/once", true, false},
                 {"/brief", true, false},
                 {"/brief", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + (c.WaitForClose ? " closed" : "") + (c.WithURL ? " URL" : ""));
        auto client = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(client->Get(Server->URL(c.Path)));
        // Path + 1 skips the slash: nginx answers "/once" with "once" and "/brief" with "brief".
        EXPECT_EQ(BodyOf(*client), c.Path + 1);
        const std::string firstLocal = LocalPortOf(*client);
        if (c.WaitForClose) {
            ASSERT_TRUE(PeerClosed(*client));
        }
        ASSERT_TRUE(c.WithURL ? client->Get(Server->URL(c.Path)) : client->Get());
        EXPECT_EQ(client->Response()->StatusCode(), 200);
        EXPECT_EQ(BodyOf(*client), c.Path + 1);
        EXPECT_NE(LocalPortOf(*client), firstLocal);
        // And so on for the next call.
        ASSERT_TRUE(client->Get());
        EXPECT_EQ(BodyOf(*client), c.Path + 1);
    }
}

// A peer that answers the first request on a connection and closes the
// connection on reading the second one, unanswered. Every later connection
// gets its one request answered.
class TClosingPeer {
public:
    // The listener is bound before the thread starts, so URL is valid at once and a client may
    // connect before the first accept.
    TClosingPeer() : FListener(kvtest::LoopbackSocket(true)) {
        FThread = std::thread([this] { Serve(); });
    }
    ~TClosingPeer() {
        ::shutdown(FListener, SHUT_RDWR);
        // The shutdown wakes a thread blocked in accept, and the descriptor is closed after the
        // join so that the thread never works on a reused number. A thread still waiting for
        // Resume would not wake, so a test must call Resume before the peer goes out of scope.
        FThread.join();
        ::close(FListener);
    }
    std::string URL() const { return "http://127.0.0.1:" + kvtest::PortOf(FListener) + "/x"; }
    // A connection is waiting to be taken.
    bool Waiting() const {
        // A timeout of 0 just looks and takes nothing. The system completes a connection before
        // accept is called, so a client's second attempt is visible here even while the thread is
        // held back.
        pollfd check{FListener, POLLIN, 0};
        return ::poll(&check, 1, 0) > 0;
    }
    // Accepting stops after the first connection until Resume.
    void Resume() { FResume.release(); }

private:
    static bool ReadRequest(int Connection) {
        std::string request;
        char c = 0;
        // Reading one byte at a time takes nothing beyond the blank line. A POST body therefore
        // stays in the socket and becomes the start of the next read: "a=1" followed by the second
        // request, which still ends at its own blank line.
        while (!request.ends_with("\r\n\r\n")) {
            if (::read(Connection, &c, 1) != 1) return false;
            request.push_back(c);
        }
        return true;
    }
    static void Answer(int Connection) {
        // The length of 2 matches "ok", and no Connection: close is sent, so the client has every
        // reason to keep this connection. The close that comes later is unannounced.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        (void)::write(Connection, answer.data(), answer.size());
    }
    void Serve() {
        const int first = ::accept(FListener, nullptr, nullptr);
        if (first < 0) return;
        if (ReadRequest(first)) Answer(first);
        // Waits for the second request and drops it. The result does not matter: the connection is
        // closed next, whether a request came or the client left.
        ReadRequest(first);
        ::close(first);
        FResume.acquire();
        // Ends when accept fails after the destructor's shutdown. The close in the loop header
        // runs after each answer, so these connections carry one request each.
        for (int connection; (connection = ::accept(FListener, nullptr, nullptr)) >= 0; ::close(connection))
            if (ReadRequest(connection)) Answer(connection);
    }

    int FListener;
    std::binary_semaphore FResume{0};
    std::thread FThread;
};

TEST_F(HttpClientTest, RequestLostOnAClosingKeptConnectionIsSentAgainWhenIdempotent) {
    {
        // Declared before the client and so destroyed after it: the client's connection is gone by
        // the time the thread is joined.
        TClosingPeer peer;
        auto client = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(client->Get(peer.URL()));
        EXPECT_EQ(BodyOf(*client), "ok");
        // Must come before the second Get, whose repeated request goes to a new connection;
        // without it nobody would accept that connection and the call would wait for an answer.
        peer.Resume();
        ASSERT_TRUE(client->Get());
        EXPECT_EQ(client->Response()->StatusCode(), 200);
        EXPECT_EQ(BodyOf(*client), "ok");
    }
    {
        // A POST may have taken effect: it is not sent twice.
        TClosingPeer peer;
        auto client = rtl::New<TkvHttpClient>();
        ASSERT_TRUE(client->Post(peer.URL(), "a=1"));
        EXPECT_EQ(BodyOf(*client), "ok");
        EXPECT_FALSE(client->Post("a=2"));
        // The peer is still held back here, so a repeated POST would have left a connection
        // waiting. Resume comes after this check and lets the thread end.
        EXPECT_FALSE(peer.Waiting());
        peer.Resume();
    }
}

TEST_F(HttpClientTest, AnswersWithoutABodyReadAsEmpty) {
    // The peer sends the answer, then bytes that are no part of it, and
    // closes: a client that reads on after the answer gets them.
    const struct {
        const char* Method;
        std::string Answer;
    } cases[] = {
        {"GET", "HTTP/1.1 204 No Content\r\n\r\n"},
        {"GET", "HTTP/1.1 304 Not Modified\r\nETag: \"e\"\r\n\r\n"},
        {"PUT", "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n"},
        {"HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        // Both ways of reading are tried, as the raw and the inflating one must each know that no
        // body follows. For HEAD the length of 5 describes what a GET would bring, so it must not
        // be waited for.
        for (const bool Raw : {false, true}) {
            const int listener = kvtest::LoopbackSocket(true);
            std::thread peer([&] {
                const int connection = ::accept(listener, nullptr, nullptr);
                char request[4096];
                (void)::read(connection, request, sizeof request);
                // The three extra bytes expose a client that reads until the close: it would
                // return 3, or count them towards the HEAD answer's length.
                const std::string bytes = c.Answer + "XYZ";
                (void)::write(connection, bytes.data(), bytes.size());
                ::close(connection);
            });
            auto client = rtl::New<TkvHttpClient>();
            ASSERT_TRUE(client->Connect("http://127.0.0.1:" + kvtest::PortOf(listener) + "/x"));
            client->Execute(c.Method, "");
            TMemoryStream body;
            EXPECT_EQ(Raw ? client->ReadStream(body) : client->ReceiveStream(body), 0);
            peer.join();
            ::close(listener);
        }
    }
}

TEST_F(HttpClientTest, ReconnectAndReopen) {
    auto client = rtl::New<TkvHttpClient>();
    ASSERT_TRUE(client->Get(Server->URL("/hello.txt")));
    EXPECT_EQ(BodyOf(*client), Server->Text);
    const std::string firstLocal = LocalPortOf(*client);
    // While connected, Reconnect drops the stream: the new URL counts.
    ASSERT_TRUE(client->Reconnect(Server->URL("/big.bin")));
    EXPECT_EQ(client->Path(), "/big.bin");
    EXPECT_NE(LocalPortOf(*client), firstLocal);
    ASSERT_TRUE(client->Get());
    EXPECT_EQ(BodyOf(*client), Server->Binary);

    // Reopen connects afresh and sends GET for the new URL.
    ASSERT_TRUE(client->Reopen(Server->URL("/hello.txt")));
    EXPECT_EQ(client->Response()->StatusCode(), 200);
    EXPECT_EQ(BodyOf(*client), Server->Text);

    // Once the stream has seen the peer's close, Reconnect keeps the stream
    // and its URL.
    ASSERT_TRUE(client->Reopen(Server->URL("/once")));
    EXPECT_EQ(BodyOf(*client), "once");
    ASSERT_TRUE(PeerClosed(*client));
    TMemoryStream rest;
    // The close has arrived, but the stream takes note of it when it reads: this read finds the
    // end, returns 0 and makes Connected false. That state is what sends the next Reconnect down
    // its other path.
    EXPECT_EQ(client->ReadStream(rest, 1), 0);
    EXPECT_FALSE(client->Connected());
    ASSERT_TRUE(client->Reconnect(Server->URL("/hello.txt")));
    // The URL passed to Reconnect was not taken over, in contrast to the call above that was made
    // while connected.
    EXPECT_EQ(client->Path(), "/once");
    ASSERT_TRUE(client->Get());
    EXPECT_EQ(BodyOf(*client), "once");
}

TEST_F(HttpClientTest, PatchDeleteAndExecuteSendTheirMethodAndBody) {
    auto client = rtl::New<TkvHttpClient>();
    // Three calls pass the URL themselves and three connect first and pass the body alone. They
    // hold client by reference and run in the loop below, one after the other on the same object.
    const struct {
        std::string Method, Body;
        std::function<bool()> Call;
    } cases[] = {
        {"PATCH", "p=1", [&] { return client->Patch(Server->URL("/echo"), "p=1"); }},
        {"DELETE", "d=2", [&] { return client->Delete(Server->URL("/echo"), "d=2"); }},
        {"REPORT", "r=3", [&] { return client->Execute(Server->URL("/echo"), "REPORT", "r=3"); }},
        {"PATCH", "q=4", [&] { return client->Connect(Server->URL("/echo")) && client->Patch("q=4"); }},
        {"DELETE", "e=5", [&] { return client->Connect(Server->URL("/echo")) && client->Delete("e=5"); }},
        {"OPTIONS", "o=6", [&] { return client->Connect(Server->URL("/echo")) && client->Execute("OPTIONS", "o=6"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method + " " + c.Body);
        ASSERT_TRUE(c.Call());
        EXPECT_EQ(client->Response()->StatusCode(), 200);
        // /echo hands the request on to /sink, which answers with the method, a space and the
        // body, for example "PATCH p=1".
        EXPECT_EQ(BodyOf(*client), c.Method + " " + c.Body);
        // A URL form needs a new connection.
        client->Disconnect();
    }

    // A request without a body after one with a body carries no length.
    ASSERT_TRUE(client->Patch(Server->URL("/echo"), "abc"));
    EXPECT_EQ(BodyOf(*client), "PATCH abc");
    ASSERT_TRUE(client->Get());
    // The space belongs to the format of /sink and the body after it is empty. The client keeps
    // its request header between calls, so a length left from "abc" would announce 3 bytes that
    // never come.
    EXPECT_EQ(BodyOf(*client), "GET ");
    EXPECT_EQ(client->Request()->Header().FindField("Content-Length"), nullptr);
    client->Disconnect();

    // Real effects: a file stored with PUT, then deleted.
    const std::string stored = Server->File("www/dav/note.txt");
    ASSERT_TRUE(client->Execute(Server->URL("/dav/note.txt"), "PUT", "stored text"));
    EXPECT_EQ(client->Response()->StatusCode(), 201);
    EXPECT_EQ(ReadFile(stored), "stored text");
    BodyOf(*client);
    ASSERT_TRUE(client->Reconnect(Server->URL("/dav/note.txt")));
    // The single argument is the body and not a URL; the address comes from the Reconnect above.
    ASSERT_TRUE(client->Delete(""));
    EXPECT_EQ(client->Response()->StatusCode(), 204);
    EXPECT_FALSE(std::filesystem::exists(stored));
}

TEST_F(HttpClientTest, AStreamedBodyIsSentFromItsPositionInBlocks) {
    auto client = rtl::New<TkvHttpClient>();
    const std::string stored = Server->File("www/dav/streamed.bin");
    // Below nginx's limit of a body (1 MiB).
    const std::string bytes = Server->Binary.substr(0, 1000003);
    TMemoryStream body;
    body.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    // The body starts where the stream stands; blocks far smaller than it.
    body.SetPosition(5);
    ASSERT_TRUE(client->Connect(Server->URL("/dav/streamed.bin")));
    // The length counts from the current position, so the 5 skipped bytes are taken off; the full
    // size would ask for more than the stream still holds.
    ASSERT_TRUE(client->ExecuteStream("PUT", body, body.Size() - 5, 4096));
    EXPECT_EQ(client->Response()->StatusCode(), 201);
    BodyOf(*client);
    EXPECT_TRUE(ReadFile(stored) == bytes.substr(5));
    EXPECT_EQ(body.Position(), body.Size());
    // The connection goes on with the next request.
    ASSERT_TRUE(client->Get());
    EXPECT_EQ(client->Response()->StatusCode(), 200);
    EXPECT_EQ(BodyOf(*client).size(), bytes.size() - 5);
    client->Disconnect();

    // A stream that ends before the length it was given raises.
    TMemoryStream shorter;
    shorter.WriteBuffer("abc", 3);
    shorter.SetPosition(0);
    ASSERT_TRUE(client->Connect(Server->URL("/dav/short.bin")));
    // 10 bytes are announced and 3 exist. The request is left half sent, so the connection is of
    // no further use and is dropped; nginx stores a file once its body is complete, hence none
    // appears.
    EXPECT_THROW(client->ExecuteStream("PUT", shorter, 10, 4096), EStreamError);
    client->Disconnect();
    EXPECT_FALSE(std::filesystem::exists(Server->File("www/dav/short.bin")));
}

TEST_F(HttpClientTest, ReadToFileWritesTheRawBody) {
    const std::string target = Out("raw.bin");
    // Longer than the 3 MiB body on purpose: if the old file were overwritten without being cut,
    // its tail would remain and the comparison would fail.
    WriteFile(target, std::string(5 * 1024 * 1024, 'o'));
    auto client = rtl::New<TkvHttpClient>();
    ASSERT_TRUE(client->Get(Server->URL("/big.bin")));
    // A count of 0 stands for the whole body, while the 1000 further down stops early and leaves
    // the rest unread.
    EXPECT_EQ(client->ReadToFile(target, 0), static_cast<Int64>(Server->Binary.size()));
    EXPECT_EQ(ReadFile(target), Server->Binary);
    // The connection carries the next answer; Count bytes of it are read.
    ASSERT_TRUE(client->Get());
    EXPECT_EQ(client->ReadToFile(target, 1000), 1000);
    EXPECT_EQ(ReadFile(target), Server->Binary.substr(0, 1000));
}

TEST_F(HttpClientTest, RedirectIsReturnedNotFollowed) {
    auto client = rtl::New<TkvHttpClient>();
    std::string text;
    client->GetString(Server->URL("/moved"), text);
    EXPECT_EQ(client->Response()->StatusCode(), 302);
    // nginx completes the relative /hello.txt of its configuration to a full address.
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
    // Starts at -1 so that a call which leaves the variable alone cannot pass for one that set it.
    Int64 size = -1;
    EXPECT_TRUE(kvHttpClient::HttpGetFileSize(Server->URL("/big.bin"), size));
    EXPECT_EQ(size, static_cast<Int64>(Server->Binary.size()));
    auto client = rtl::New<TkvHttpClient>();
    // A gzip answer has no length: True and size 0.
    EXPECT_TRUE(client->GetFileSize(Server->URL("/hello.txt"), size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(client->Connected());
    // Error pages and redirects carry a length of their own: no size of the file.
    for (const char* path : {"/missing.bin", "/moved"}) {
        SCOPED_TRACE(path);
        size = -1;
        EXPECT_FALSE(client->GetFileSize(Server->URL(path), size));
        EXPECT_EQ(size, 0);
    }
    // A server that cannot be reached raises, whereas an answer with the wrong status gives false.
    EXPECT_THROW(client->GetFileSize("http://127.0.0.1:" + kvtest::ClosedPort() + "/x", size), EkvSocketException);
}

TEST_F(HttpClientTest, GetFileReplacesTheTargetOnlyWhenTheDownloadSucceeded) {
    const std::string target = Out("file.bin");
    WriteFile(target, "old contents");
    // An error status gives 0 and no exception, and the page that came with it must not reach the
    // target.
    EXPECT_EQ(kvHttpClient::HttpDownloadFile(Server->URL("/missing.bin"), target), 0);
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"file.bin"});

    EXPECT_EQ(kvHttpClient::HttpDownloadFile(Server->URL("/big.bin"), target),
              static_cast<Int64>(Server->Binary.size()));
    EXPECT_EQ(ReadFile(target), Server->Binary);
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"file.bin"});

    // A folder that is not there: the temporary file cannot be made.
    const std::string nowhere = Out("none/file.bin");
    try {
        kvHttpClient::HttpDownloadFile(Server->URL("/big.bin"), nowhere);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        // The message names the target followed by a dot, which shows that the temporary file is
        // made next to the target under a name that extends it. rfind with position 0 tests for a
        // prefix.
        EXPECT_EQ(e.Message().rfind("Cannot create file \"" + nowhere + ".", 0), 0u) << e.Message();
        EXPECT_TRUE(e.Message().ends_with("\": No such file or directory")) << e.Message();
    }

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
        // Announces 100000 bytes, sends 1000 and closes, so the client can tell the cut from a
        // normal end by the length alone.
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
            // Lets the transfer get going before it is stopped, so that there is a partly written
            // temporary file to clean up.
            Cancel = Done > 100000;
        });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, static_cast<Int64>(Server->Binary.size()));
    // Half of the total is 1572867. Staying below it shows that the flag is obeyed soon after it
    // is set and not once the body is complete.
    EXPECT_LT(lastSeen, total / 2);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Server->Downloads(), std::vector<std::string>{"big.bin"});

    Int64 reported = 0;
    EXPECT_EQ(kvHttpClient::HttpDownloadFileEx(
                  Server->URL("/big.bin"), target,
                  [&](TObject*, const std::string&, Int64, Int64 Done, bool&) { reported = Done; }),
              static_cast<Int64>(Server->Binary.size()));
    // The last report has to reach the full size, or a progress display would stop short of the
    // end.
    EXPECT_EQ(reported, static_cast<Int64>(Server->Binary.size()));
    EXPECT_EQ(ReadFile(target), Server->Binary);
}

TEST_F(HttpClientTest, TlsVerifiesThePeerWithTheGivenTrust) {
    // Clients receive a pointer to this context, so it is declared outside their blocks and
    // outlives them.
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
        // A second request on the same client shows that the stream is still usable after a whole
        // TLS answer was read.
        ASSERT_TRUE(client->Get());
        TMemoryStream body;
        EXPECT_EQ(client->ReceiveStream(body), static_cast<Int64>(Server->Text.size()));
    }
    // Without the test CA the server is not trusted.
    auto untrusting = rtl::New<TkvBIOHttpClient>();
    std::string text;
    // No context is set here, so the test CA is unknown to the client. The kind of exception is
    // left open; what counts is that no text is delivered.
    EXPECT_ANY_THROW(untrusting->GetString(Server->TlsURL("/hello.txt"), text));
}

} // namespace
