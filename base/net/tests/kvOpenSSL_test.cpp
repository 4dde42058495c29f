#include "base/net/kvOpenSSL.h"

#include "base/net/tests/kvTlsTesting.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace api = kvOpenSSL3API;
using kvtest::CertFiles;
using kvtest::OpenSSLProcess;

namespace {

// The test certificates, made once for all tests.
struct Certificates {
    kvtest::TempDir Dir;
    // localhost and 127.0.0.1
    CertFiles Local = kvtest::MakeSelfSigned(Dir, "local", "/CN=localhost", "DNS:localhost,IP:127.0.0.1");
    // a second certificate for the same names, on another key
    CertFiles Renewed = kvtest::MakeSelfSigned(Dir, "renewed", "/CN=localhost/O=Renewed", "DNS:localhost,IP:127.0.0.1");
    // localhost without its address
    CertFiles NameOnly = kvtest::MakeSelfSigned(Dir, "nameonly", "/CN=localhost", "DNS:localhost");
    // another host altogether
    CertFiles Other = kvtest::MakeSelfSigned(Dir, "other", "/CN=other.example", "DNS:other.example");
    kvtest::ChainFiles Chain = kvtest::MakeChain(Dir);
    std::string EncryptedKey = Dir.File("encrypted.key");
    std::string ProtectedPfx = Dir.File("protected.pfx"); // leaf, key and CA; password "pfx-pass"
    std::string OpenPfx = Dir.File("open.pfx");           // no password

    Certificates() {
        kvtest::RunOpenSSL({"pkey", "-in", Local.Key, "-aes256", "-passout", "pass:secret", "-out", EncryptedKey});
        kvtest::RunOpenSSL({"pkcs12", "-export", "-inkey", Chain.Leaf.Key, "-in", Chain.Leaf.Cert, "-certfile",
                            Chain.CA.Cert, "-passout", "pass:pfx-pass", "-out", ProtectedPfx});
        kvtest::RunOpenSSL(
            {"pkcs12", "-export", "-inkey", Local.Key, "-in", Local.Cert, "-passout", "pass:", "-out", OpenPfx});
    }
};

// Made on first use, removed when the tests end.
const Certificates& Files() {
    static const Certificates files;
    return files;
}

std::unique_ptr<TContext> ServerContext(const CertFiles& files) {
    auto context =
        std::make_unique<TContext>(&TTLS_SSLServerMethod::Create, TContextOptions{coServer, coNoCompressing});
    context->LoadFullChainFile(files.Cert, files.Key);
    return context;
}

// A client context that trusts the certificate's file.
std::unique_ptr<TContext> ClientContext(const std::string& trusted, TContextOptions options = {}) {
    auto context = std::make_unique<TContext>(&TTLS_SSLClientMethod::Create, options);
    if (!trusted.empty()) context->SetVerifyFile(trusted);
    return context;
}

// The certificate a connection's peer showed, as PEM text.
std::string PeerCertificate(const TSSL& ssl) {
    api::TOpenSSLPtr<X509, api::X509_free> certificate(api::SSL_get1_peer_certificate(ssl.Handle));
    if (!certificate) return {};
    api::TOpenSSLPtr<BIO, api::BIO_free> bio(api::BIO_new(api::BIO_s_mem()));
    api::PEM_write_bio_X509(bio.get(), certificate.get());
    char* data = nullptr;
    const long length = api::BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

// Reads from the connection until Count bytes came or it fails.
std::string ReadBytes(TSSL& ssl, size_t count) {
    std::string text;
    char buffer[256];
    while (text.size() < count) {
        int32_t got = 0;
        const int32_t wanted = static_cast<int32_t>(std::min(sizeof(buffer), count - text.size()));
        if (ssl.Read(buffer, wanted, got) != seSuccess) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// Reads from a BIO stream until the text holds what is expected or it ends.
std::string ReadUntil(TBIOStream& stream, const std::string& expected) {
    std::string text;
    char buffer[512];
    while (text.find(expected) == std::string::npos) {
        const int32_t got = stream.Read(buffer, sizeof(buffer));
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

void Send(TSSL& ssl, const std::string& text) {
    int32_t written = 0;
    ASSERT_TRUE(ssl.Write(text.data(), static_cast<int32_t>(text.size()), written));
    ASSERT_EQ(written, static_cast<int32_t>(text.size()));
}

// Two ends of one TLS connection over a socket pair, handshaken at once. The
// ends are freed with the pair.
struct TlsPair {
    kvtest::Fd ServerSocket, ClientSocket;
    TSSL Server, Client;
    bool ServerAccepted = false, ClientConnected = false;

    TlsPair(TContext& server, TContext& client, const std::function<void(TSSL&)>& prepareClient = {}) {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) throw std::runtime_error("socketpair");
        ServerSocket.Reset(sockets[0]);
        ClientSocket.Reset(sockets[1]);
        Server.Init(&server);
        Server.SetSocket(ServerSocket.Get());
        Client.Init(&client);
        Client.SetSocket(ClientSocket.Get());
        if (prepareClient) prepareClient(Client);
        std::thread accepting([this] { ServerAccepted = Server.ServerHandshake(); });
        ClientConnected = Client.ClientHandshake();
        if (!ClientConnected) ClientSocket.Reset(); // the server stops waiting
        accepting.join();
    }
    ~TlsPair() {
        Server.Free();
        Client.Free();
    }
};

// A server connection on the context that `openssl s_client` with the extra
// arguments opens; Exchange talks to it after the handshake.
struct SClientSession {
    kvtest::LoopbackListener Listener;
    std::optional<OpenSSLProcess> Client;
    kvtest::Fd Socket;
    TSSL Server;
    bool Accepted = false;

    SClientSession(TContext& context, std::vector<std::string> extra) {
        std::vector<std::string> args{"s_client", "-connect", "127.0.0.1:" + std::to_string(Listener.Port())};
        args.insert(args.end(), extra.begin(), extra.end());
        Client.emplace(args);
        Socket = Listener.Accept();
        if (Socket.Get() < 0) throw std::runtime_error("s_client did not connect");
        Server.Init(&context);
        Server.SetSocket(Socket.Get());
        Accepted = Server.ServerHandshake();
    }
    ~SClientSession() { Server.Free(); }
};

} // namespace

TEST(kvOpenSSL, MethodWithoutHandleIsRefused) {
    class TNullMethod : public TSSLMethod {
    public:
        std::string ClassName() const override { return "TNullMethod"; }

    protected:
        const SSL_METHOD* CreateHandle() override { return nullptr; }
    };
    try {
        rtl::New<TNullMethod>();
        FAIL() << "no exception";
    } catch (const EkvOpenSSLException& error) {
        EXPECT_EQ(error.Message(), "Can not create Method: TNullMethod");
    }
}

TEST(kvOpenSSL, ContextOptionsBecomeOpenSSLOptions) {
    struct Case {
        const char* Name;
        TSSLMethodClass Method;
        TContextOptions Options;
        bool NoCompression; // asked for (OpenSSL's default may have it anyway)
        bool ServerPreference;
    };
    const Case cases[] = {
        {"client, none", &TTLS_SSLClientMethod::Create, {}, false, false},
        {"server", &TTLS_SSLServerMethod::Create, {coServer, coNoCompressing}, true, true},
        {"generic, no compression", &TTLS_SSLMethod::Create, {coNoCompressing, coDebug}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TContext context(c.Method, c.Options);
        const uint64_t options = api::SSL_CTX_set_options(context.Handle(), 0);
        const uint64_t always = SSL_OP_ALL | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION | SSL_OP_NO_SSLv3;
        EXPECT_EQ(options & always, always);
        if (c.NoCompression) {
            EXPECT_NE(options & SSL_OP_NO_COMPRESSION, 0u);
        }
        EXPECT_EQ((options & SSL_OP_CIPHER_SERVER_PREFERENCE) != 0, c.ServerPreference);
    }
}

TEST(kvOpenSSL, ClientOffersTheProtocolsOfItsALPNOptions) {
    struct Case {
        const char* Name;
        TContextOptions Options;
        std::string Offer; // in OpenSSL's wire form
    };
    const Case cases[] = {
        {"http/1.1", {coALPN}, std::string("\x08http/1.1")},
        {"http/1.1 then h2", {coALPN, coALPNHttp2}, std::string("\x08http/1.1\x02h2")},
        {"h2 alone offers nothing", {coALPNHttp2}, ""},
        {"none", {}, ""},
    };
    auto server = ServerContext(Files().Local);
    std::string offer;
    api::SSL_CTX_set_alpn_select_cb(
        server->Handle(),
        [](SSL*, const unsigned char**, unsigned char*, const unsigned char* in, unsigned int length, void* arg) {
            static_cast<std::string*>(arg)->assign(reinterpret_cast<const char*>(in), length);
            return SSL_TLSEXT_ERR_NOACK;
        },
        &offer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        offer.clear();
        auto client = ClientContext(Files().Local.Cert, c.Options);
        TlsPair pair(*server, *client);
        EXPECT_TRUE(pair.ClientConnected);
        EXPECT_EQ(offer, c.Offer);
    }
}

TEST(kvOpenSSL, ServerContextPassesOpenSSLClientVerification) {
    auto context = ServerContext(Files().Local);
    kvtest::LogCapture log;
    SClientSession session(*context, {"-servername", "localhost", "-CAfile", Files().Local.Cert, "-verify_return_error",
                                      "-verify_hostname", "localhost"});
    ASSERT_TRUE(session.Accepted) << session.Client->Output();
    ASSERT_TRUE(session.Client->WaitFor("Verify return code: 0 (ok)")) << session.Client->Output();

    session.Client->Write("hello\n");
    EXPECT_EQ(ReadBytes(session.Server, 6), "hello\n");
    Send(session.Server, "world\n");
    EXPECT_TRUE(session.Client->WaitFor("world\n")) << session.Client->Output();

    // s_client ends with a close notify at the end of its input.
    session.Client->CloseInput();
    char buffer[16];
    int32_t got = -1;
    EXPECT_EQ(session.Server.Read(buffer, sizeof(buffer), got), seClosed);
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(session.Client->Wait(), 0);
}

TEST(kvOpenSSL, BIOClientChecksTheServersNameOrAddress) {
    struct Case {
        const char* Name;
        const CertFiles* Served;
        std::string Host;
        bool VerifyNone;
        bool Connects;
    };
    const Case cases[] = {
        {"name in certificate", &Files().Local, "localhost", false, true},
        {"certificate of another host", &Files().Other, "localhost", false, false},
        {"another host, verification off", &Files().Other, "localhost", true, true},
        {"address in certificate", &Files().Local, "127.0.0.1", false, true},
        {"address missing from certificate", &Files().NameOnly, "127.0.0.1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenSSLProcess server(
            {"s_server", "-accept", "127.0.0.1:0", "-cert", c.Served->Cert, "-key", c.Served->Key, "-www"});
        const uint16_t port = kvtest::AcceptedPort(server);
        ASSERT_NE(port, 0) << server.Output();

        auto context = ClientContext(c.Served->Cert);
        if (c.VerifyNone) context->SetVerifyNone();
        TBIOStreamSSL stream(context.get());
        stream.SetHost(c.Host, std::to_string(port));
        if (!c.Connects) {
            try {
                stream.Connect();
                FAIL() << "connected";
            } catch (const EkvOpenSSLException& error) {
                EXPECT_NE(error.Message().find("certificate verify failed"), std::string::npos) << error.Message();
            }
            EXPECT_FALSE(stream.Connected());
            continue;
        }
        stream.Connect();
        EXPECT_TRUE(stream.Connected());
        const std::string request = "GET / HTTP/1.0\r\n\r\n";
        EXPECT_EQ(stream.Write(request.data(), static_cast<int32_t>(request.size())),
                  static_cast<int32_t>(request.size()));
        EXPECT_NE(ReadUntil(stream, "HTTP/1.0 200 ok").find("HTTP/1.0 200 ok"), std::string::npos);

        stream.Disconnect();
        EXPECT_FALSE(stream.Connected());
        EXPECT_NE(stream.GetBIO(), nullptr);
        EXPECT_NE(stream.GetSSL().Handle, nullptr);
    }
}

TEST(kvOpenSSL, SocketClientConnectedByAddressChecksTheAddress) {
    struct Case {
        const char* Name;
        const CertFiles* Served;
        std::string HostName; // given to SetHostName; empty: none
        bool VerifyNone;
        bool Connects;
    };
    const Case cases[] = {
        {"address in certificate", &Files().Local, "", false, true},
        {"address missing from certificate", &Files().NameOnly, "", false, false},
        {"address given as host name", &Files().NameOnly, "127.0.0.1", false, false},
        {"name given for a certificate without the address", &Files().NameOnly, "localhost", false, true},
        {"name of another host", &Files().Other, "localhost", false, false},
        {"name of another host, verification off", &Files().Other, "localhost", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenSSLProcess server(
            {"s_server", "-accept", "127.0.0.1:0", "-cert", c.Served->Cert, "-key", c.Served->Key, "-www"});
        const uint16_t port = kvtest::AcceptedPort(server);
        ASSERT_NE(port, 0) << server.Output();

        auto context = ClientContext(c.Served->Cert);
        kvtest::Fd socket = kvtest::ConnectLoopback(port);
        kvtest::LogCapture log;
        TSSL ssl;
        ssl.Init(context.get());
        ssl.SetHostName(c.HostName);
        if (c.VerifyNone) ssl.SetVerifyNone();
        ssl.SetSocket(socket.Get());
        EXPECT_EQ(ssl.ClientHandshake(), c.Connects);
        if (c.Connects) {
            Send(ssl, "GET / HTTP/1.0\r\n\r\n");
            EXPECT_EQ(ReadBytes(ssl, 15), "HTTP/1.0 200 ok");
            ssl.ShutDown();
        } else {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].rfind("Connect: ", 0), 0u) << log.Lines()[0];
            EXPECT_NE(log.Lines()[0].find("certificate verify failed"), std::string::npos) << log.Lines()[0];
        }
        ssl.Free();
    }
}

TEST(kvOpenSSL, LoadFailuresNameTheirCause) {
    const std::string missing = Files().Dir.File("missing.pem");
    const std::string junk = Files().Dir.File("junk.pem");
    kvtest::WriteFile(junk, "not a certificate\n");
    const CertFiles& local = Files().Local;
    struct Case {
        const char* Name;
        std::function<void(TContext&)> Load;
        std::string Message; // the message starts with it
        bool CertificateStays;
    };
    const Case cases[] = {
        {"chain file missing", [&](TContext& c) { c.LoadFullChainFile(missing, local.Key); },
         "Full chain certificate file not exist:" + missing + " [", false},
        {"chain file not PEM", [&](TContext& c) { c.LoadFullChainFile(junk, local.Key); },
         "fail to load full chain certificate [\r\n", false},
        {"key file missing", [&](TContext& c) { c.LoadFullChainFile(local.Cert, missing); },
         "Private key file not exist:" + missing + " [", true},
        {"key of another certificate", [&](TContext& c) { c.LoadFullChainFile(local.Cert, Files().Other.Key); },
         "fail to load private key", true},
        {"certificate file missing", [&](TContext& c) { c.LoadCertFile(missing); },
         "Certificate file not exist:" + missing + " [", false},
        {"certificate file not PEM", [&](TContext& c) { c.LoadCertFile(junk); }, "fail to load certificate [\r\n",
         false},
        {"trust file missing", [&](TContext& c) { c.SetVerifyFile(missing); }, "SSL_CTX_load_verify_locations [\r\n",
         false},
        {"system store", [&](TContext& c) { c.LoadSysStore("system:My"); }, "Not implemented yet []", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TContext context(&TTLS_SSLServerMethod::Create, {coServer});
        try {
            c.Load(context);
            FAIL() << "loaded";
        } catch (const EkvOpenSSLException& error) {
            EXPECT_EQ(error.Message().rfind(c.Message, 0), 0u) << error.Message();
        }
        EXPECT_EQ(api::SSL_CTX_get0_certificate(context.Handle()) != nullptr, c.CertificateStays);
        while (api::ERR_get_error() != 0) {
        }
    }
}

TEST(kvOpenSSL, EncryptedKeyFailsWithoutAskingForItsPassword) {
    // The pass phrase waits on the standard input: a prompt would read it and
    // load the key.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::write(input[1], "secret\n", 7), 7);
    const int savedInput = ::dup(0);
    ::dup2(input[0], 0);
    ::close(input[0]);

    TContext context(&TTLS_SSLServerMethod::Create, {coServer});
    std::string message;
    try {
        context.LoadFullChainFile(Files().Local.Cert, Files().EncryptedKey);
    } catch (const EkvOpenSSLException& error) {
        message = error.Message();
    }
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ::close(input[1]);
    EXPECT_EQ(message, "fail to load private key");
    while (api::ERR_get_error() != 0) {
    }
}

TEST(kvOpenSSL, PKCS12FilesLoadKeyCertificateAndChain) {
    const std::string protectedPfx = Files().ProtectedPfx;
    struct Case {
        const char* Name;
        std::string File;
        std::string Password;
        std::string Message; // empty: loads; else the message starts with it
    };
    const Case cases[] = {
        {"right password", protectedPfx, "pfx-pass", ""},
        {"no password given", protectedPfx, "", "Error PKCS12_parse, maybe the pfx password [\r\n"},
        {"wrong password", protectedPfx, "nope", "Error PKCS12_parse, maybe the pfx password [\r\n"},
        {"file without password", Files().OpenPfx, "", ""},
        {"not PKCS#12", Files().Local.Cert, "", "Fail to load pfx certificate [\r\n"},
        {"missing", Files().Dir.File("missing.pfx"), "",
         "PFX file not exist:" + Files().Dir.File("missing.pfx") + " ["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TContext context(&TTLS_SSLServerMethod::Create, {coServer});
        try {
            context.LoadPFXFile(c.File, c.Password);
            EXPECT_EQ(c.Message, "");
            EXPECT_NE(context.PrivateKey(), nullptr);
            EXPECT_NE(context.Certificate(), nullptr);
        } catch (const EkvOpenSSLException& error) {
            EXPECT_EQ(error.Message().rfind(c.Message, 0), 0u) << error.Message();
            EXPECT_NE(c.Message, "");
        }
    }

    const std::string bytes = kvtest::ReadFile(protectedPfx);
    TContext fromMemory(&TTLS_SSLServerMethod::Create, {coServer});
    fromMemory.LoadPFXMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "pfx-pass");
    EXPECT_NE(api::SSL_CTX_get0_certificate(fromMemory.Handle()), nullptr);
}

TEST(kvOpenSSL, ServerLoadedFromPKCS12SendsItsChain) {
    TContext context(&TTLS_SSLServerMethod::Create, {coServer, coNoCompressing});
    context.LoadPFXFile(Files().ProtectedPfx, "pfx-pass");
    SClientSession session(context, {"-servername", "localhost", "-CAfile", Files().Chain.CA.Cert,
                                     "-verify_return_error", "-verify_hostname", "localhost", "-showcerts"});
    ASSERT_TRUE(session.Accepted) << session.Client->Output();
    ASSERT_TRUE(session.Client->WaitFor("Verify return code: 0 (ok)")) << session.Client->Output();
    EXPECT_NE(session.Client->Output().find(" 1 s:CN = Test CA"), std::string::npos) << session.Client->Output();
    session.Server.ShutDown();
}

TEST(kvOpenSSL, ReloadSwapsInANewContextWhileOldConnectionsGoOn) {
    auto server = ServerContext(Files().Local);
    auto client = ClientContext(Files().Local.Cert);
    TlsPair before(*server, *client, [](TSSL& ssl) { ssl.SetHostName("localhost"); });
    ASSERT_TRUE(before.ClientConnected);
    EXPECT_EQ(PeerCertificate(before.Client), kvtest::ReadFile(Files().Local.Cert));

    SSL_CTX* old = server->Handle();
    server->LoadFullChainFile(Files().Renewed.Cert, Files().Renewed.Key);
    EXPECT_NE(server->Handle(), old);

    // The connection made before goes on, both ways.
    Send(before.Client, "ping");
    EXPECT_EQ(ReadBytes(before.Server, 4), "ping");
    Send(before.Server, "pong");
    EXPECT_EQ(ReadBytes(before.Client, 4), "pong");

    // New connections get the new certificate.
    auto renewedClient = ClientContext(Files().Renewed.Cert);
    TlsPair after(*server, *renewedClient, [](TSSL& ssl) { ssl.SetHostName("localhost"); });
    ASSERT_TRUE(after.ClientConnected);
    EXPECT_EQ(PeerCertificate(after.Client), kvtest::ReadFile(Files().Renewed.Cert));

    // A reload that fails leaves the context serving what it had.
    SSL_CTX* current = server->Handle();
    EXPECT_THROW(server->LoadFullChainFile(Files().Local.Cert, Files().Other.Key), EkvOpenSSLException);
    EXPECT_EQ(server->Handle(), current);
    TlsPair afterFailure(*server, *renewedClient);
    ASSERT_TRUE(afterFailure.ClientConnected);
    EXPECT_EQ(PeerCertificate(afterFailure.Client), kvtest::ReadFile(Files().Renewed.Cert));
}

// Handshakes made while another thread swaps the certificate in and out
// each complete, and each shows one of the two certificates whole.
TEST(kvOpenSSL, ConnectionsMadeDuringReloadsAreSafe) {
    auto server = ServerContext(Files().Local);
    kvtest::TempDir dir;
    const std::string local = kvtest::ReadFile(Files().Local.Cert);
    const std::string renewed = kvtest::ReadFile(Files().Renewed.Cert);
    const std::string both = dir.File("both.pem");
    kvtest::WriteFile(both, local + renewed);
    auto client = ClientContext(both);
    std::atomic<bool> done{false};
    std::atomic<int> made{0};
    std::atomic<int> failed{0};
    std::atomic<int> foreign{0};
    std::thread connecting([&] {
        while (!done) {
            TlsPair pair(*server, *client, [](TSSL& ssl) { ssl.SetHostName("localhost"); });
            if (!pair.ClientConnected || !pair.ServerAccepted) {
                ++failed;
                continue;
            }
            const std::string shown = PeerCertificate(pair.Client);
            if (shown != local && shown != renewed) ++foreign;
            ++made;
        }
    });
    // Reloads go on until handshakes ran among them (bounded in count).
    for (int i = 0; i < 400 && (i < 20 || made < 20); ++i) {
        const CertFiles& files = i % 2 == 0 ? Files().Renewed : Files().Local;
        server->LoadFullChainFile(files.Cert, files.Key);
    }
    done = true;
    connecting.join();
    EXPECT_GE(made, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(foreign, 0);
}

TEST(kvOpenSSL, ConnectionThatOpenSSLCannotMakeRaises) {
    TSSL ssl;
    try {
        ssl.Init(static_cast<TContext*>(nullptr));
        FAIL() << "no exception";
    } catch (const EkvOpenSSLException& error) {
        EXPECT_EQ(error.Message().rfind("Can not create SSL handle [", 0), 0u) << error.Message();
    }
    EXPECT_FALSE(ssl.Active);
    EXPECT_EQ(ssl.Handle, nullptr);
}

TEST(kvOpenSSL, ClosedConnectionRefusesReadsAndWrites) {
    auto server = ServerContext(Files().Local);
    auto client = ClientContext(Files().Local.Cert);
    kvtest::LogCapture log;
    TlsPair pair(*server, *client, [](TSSL& ssl) { ssl.SetHostName("localhost"); });
    ASSERT_TRUE(pair.ClientConnected);
    ASSERT_TRUE(pair.ServerAccepted);

    pair.Client.ShutDown();
    pair.Client.ShutDown(); // sends nothing more
    EXPECT_FALSE(pair.Client.Active);
    char buffer[8];
    int32_t count = -1;
    EXPECT_EQ(pair.Server.Read(buffer, sizeof(buffer), count), seClosed);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.Lines().empty());

    for (auto io :
         {+[](TSSL&s, char*b, int32_t&n) { s.Read(b, 8, n); }, +[](TSSL&s, char*b, int32_t&n) { s.Write(b, 8, n); }}) {
        try {
            io(pair.Client, buffer, count);
            FAIL() << "no exception";
        } catch (const EkvOpenSSLException& error) {
            EXPECT_EQ(error.Message(), "SSL object is not Active");
        }
    }
    pair.Client.Free();
    EXPECT_EQ(pair.Client.Handle, nullptr);
    pair.Client.Free(); // frees nothing twice
}

TEST(kvOpenSSL, FileBIOStreamReadsAFile) {
    TBIOStreamFile file(Files().Local.Cert, "rb");
    ASSERT_NE(file.GetBIO(), nullptr);
    std::string text;
    char buffer[100];
    for (int32_t got; (got = file.Read(buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(text, kvtest::ReadFile(Files().Local.Cert));

    TBIOStreamFile missing(Files().Dir.File("missing.pem"), "rb");
    EXPECT_EQ(missing.GetBIO(), nullptr);
    EXPECT_LE(missing.Read(buffer, sizeof(buffer)), 0);
    while (api::ERR_get_error() != 0) {
    }
}

TEST(kvOpenSSL, FailedReadsWritesAndShutDownsLeaveNoErrorsQueued) {
    auto server = ServerContext(Files().Local);
    auto client = ClientContext(Files().Local.Cert);
    kvtest::LogCapture log;
    // What the thread's next failure reports must be that failure alone.
    const auto expectNothingQueued = [] {
        EXPECT_EQ(api::ERR_peek_error(), 0u);
        EXPECT_EQ(EkvOpenSSLException::CreateLastError("next").Message(), "next []");
    };
    {
        SCOPED_TRACE("shut-down before the handshake");
        int sockets[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
        kvtest::Fd own(sockets[0]), peer(sockets[1]);
        TSSL ssl;
        ssl.Init(server.get());
        ssl.SetSocket(own.Get());
        ssl.ShutDown();
        expectNothingQueued();
        ssl.Free();
    }
    {
        SCOPED_TRACE("read of a forged record, then a write");
        TlsPair pair(*server, *client, [](TSSL& ssl) { ssl.SetHostName("localhost"); });
        ASSERT_TRUE(pair.ClientConnected);
        ASSERT_TRUE(pair.ServerAccepted);
        // An application-data record that no key sealed.
        const std::string forged = std::string("\x17\x03\x03\x00\x20", 5) + std::string(32, 'x');
        ASSERT_EQ(::write(pair.ClientSocket.Get(), forged.data(), forged.size()), static_cast<ssize_t>(forged.size()));
        char buffer[64];
        int32_t count = -1;
        EXPECT_EQ(pair.Server.Read(buffer, sizeof(buffer), count), seInvalid);
        expectNothingQueued();
        EXPECT_FALSE(pair.Server.Write("after", 5, count));
        expectNothingQueued();
        pair.Server.ShutDown();
        expectNothingQueued();
    }
}
