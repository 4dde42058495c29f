#include "core/dataserver/vqdsServer.h"

#include "core/dataserver/tests/vqdsServerTesting.h"

#include <gtest/gtest.h>

#include <fstream>

using vqdstest::RunClient;
using vqdstest::THost;

// --- the host and its settings ----------------------------------------------------------------

TEST(TvqDBServer, TheHostListensWhereItsConfSaysAndStopsOnSigterm) {
    THost host;
    ASSERT_GT(host.Port, 0);
    EXPECT_EQ(host.Stop(), 0);
}

TEST(TvqDBServer, WithoutAConfItListensOnLoopbackPort979) {
    kvtest::TempDir dir;
    auto server = rtl::New<TvqDBServer>(dir.File("missing.conf"));
    EXPECT_EQ(server->Port(), "979");
    EXPECT_EQ(server->Bind(), "127.0.0.1");
    EXPECT_EQ(server->PGHost(), "127.0.0.1");
    EXPECT_EQ(server->FBHost(), "127.0.0.1");
    EXPECT_EQ(server->Password(), "");
}

TEST(TvqDBServer, ReadsItsSettingsFromTheConf) {
    kvtest::TempDir dir;
    std::ofstream(dir.File("ds.conf")) << "PGHost=10.0.0.5\r\nFBHost=fb.local\nPort=1979\nServiceName=vqds\n"
                                       << "Bind=0.0.0.0\nSecret=abc\nSQLiteFolders=/srv/a; /srv/b\n"
                                       << "MaxPeerConnections=3\n";
    auto server = rtl::New<TvqDBServer>(dir.File("ds.conf"));
    EXPECT_EQ(server->PGHost(), "10.0.0.5");
    EXPECT_EQ(server->FBHost(), "fb.local");
    EXPECT_EQ(server->Port(), "1979");
    EXPECT_EQ(server->ServiceName(), "vqds");
    EXPECT_EQ(server->Bind(), "0.0.0.0");
    EXPECT_EQ(server->Password(), "abc");
    EXPECT_EQ(server->Settings().SQLiteFolders, (std::vector<std::string>{"/srv/a", "/srv/b"}));
    EXPECT_EQ(server->Settings().MaxPeerConnections, 3);
}

TEST(TvqDBServer, RefusesASecretThatCannotTravelInTheRequestLine) {
    kvtest::TempDir dir;
    std::ofstream(dir.File("ds.conf")) << "Secret=a;b\n";
    EXPECT_THROW(rtl::New<TvqDBServer>(dir.File("ds.conf")), Exception);
}

TEST(vqdsServer, LoggedSQLIsOneShortLineWithoutPasswords) {
    struct Case {
        std::string SQL;
        std::string Logged;
    } cases[] = {
        {"select 1\r\nfrom t", "select 1  from t"},
        {"select '100%'", "select '100'"},
        {"alter role x password 'Top$ecret'", "alter role x password ***"},
        {"create user y with PASSWORD 'p1', login", "create user y with PASSWORD ***, login"},
        {std::string(300, 'x'), std::string(200, 'x') + "..."},
        {"alter role x password 'Sec,ret;1)x' valid until 'infinity'", "alter role x password *** valid until 'infinity'"},
        {"alter role x password 'it''s,;)' login", "alter role x password *** login"},
        {"create role z password \"a;b\", login", "create role z password ***, login"},
        {"select dblink_connect('host=h password=pw user=u')", "select dblink_connect('host=h password *** user=u')"},
        {"alter role x password 'never closed, ; )", "alter role x password ***"},
        {"alter user x with password", "alter user x with password ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SQL);
        EXPECT_EQ(vqdsServer::LogSQL(c.SQL), c.Logged);
    }
}

// --- hostile clients (python3) ----------------------------------------------------------------

TEST(TvqDBServer, RefusesHostileClients) {
    THost host;
    ASSERT_GT(host.Port, 0);
    int status = -1;
    const std::string output = RunClient({"hostile", std::to_string(host.Port), vqdstest::Secret}, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil2.db"));
}

// --- TLS (python3's ssl as the peer) ------------------------------------------------------------

TEST(TvqDBServer, ServesTLSWithTheCertificateOfItsSettings) {
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
    kvtest::TempDir dir;
    const std::string certificate = dir.File("server.crt");
    const std::string key = dir.File("server.key");
    int status = -1;
    const std::string made =
        kvtest::RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-days", "2", "-subj", "/CN=localhost", "-keyout", key, "-out", certificate},
                        status);
    ASSERT_EQ(status, 0) << made;
    THost host("CertificateFile=" + certificate + "\nPrivateKeyFile=" + key + "\n");
    ASSERT_GT(host.Port, 0);
    const std::string output = RunClient({"tls", std::to_string(host.Port), vqdstest::Secret, certificate}, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
    EXPECT_NE(output.find("ok plain tcp refused"), std::string::npos) << output;
}

// --- on PostgreSQL (python3 reads the bytes, psql checks what was stored) ----------------------

namespace {

// Runs a check group of the python3 client against a host whose PostgreSQL is the test cluster.
void CheckOnPostgreSQL(const std::string& Group) {
    kvtest::TestDatabase db;
    THost host("PGHost=" + db.Host() + "\n");
    ASSERT_GT(host.Port, 0);
    int status = -1;
    const std::string output = RunClient(
        {Group, std::to_string(host.Port), vqdstest::Secret, db.Name(), std::to_string(db.Port()), db.User()}, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
}

} // namespace

TEST(TvqDBServer, SendsRowsAsOneZlibStreamOfUtf8) {
    KV_REQUIRE_PG();
    CheckOnPostgreSQL("results");
}

TEST(TvqDBServer, RunsTransactionsNoticesNotificationsAndLargeObjectsOnPostgreSQL) {
    KV_REQUIRE_PG();
    CheckOnPostgreSQL("calls");
}
