/*
 * Checks the data server from two sides: its settings and log text within the test process, and
 * its network behaviour through a host program that the python3 client connects to. The settings
 * tests write a .conf to a temporary folder and construct TvqDBServer on it. The network tests
 * start a THost, require its Port to be above 0, run one check group of the client and expect exit
 * status 0 and no "FAIL" in the output. THost stops its process when it goes out of scope, so
 * whatever the host depends on is declared before it.
 */
#include "core/dataserver/vqdsServer.h"

#include "core/dataserver/tests/vqdsServerTesting.h"

#include <gtest/gtest.h>

#include <fstream>

using vqdstest::RunClient;
using vqdstest::THost;

// --- the host and its settings ----------------------------------------------------------------

TEST(TvqDBServer, TheHostListensWhereItsConfSaysAndStopsOnSigterm) {
    // The host's conf says Port=0, so the system picks the port and THost reads it from the
    // "listening" line. Port stays 0 when that line does not come, hence the check before anything
    // else.
    THost host;
    ASSERT_GT(host.Port, 0);
    // Stop gives the exit status of a normal end and -1 for a host that died of a signal or had to
    // be killed, so 0 means that SIGTERM was handled.
    EXPECT_EQ(host.Stop(), 0);
}

// A conf that does not exist is no error: the server is constructed with its defaults, and the
// secret is empty.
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
    // The first line ends with CR LF and the others with LF, so a CR kept in the value would fail
    // the PGHost check. The temporary stream closes at the end of the statement, which puts the
    // text on disk before the server reads it.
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
    // The list is split at ';' and the blank after it is dropped: "/srv/a; /srv/b" gives two paths
    // without spaces.
    EXPECT_EQ(server->Settings().SQLiteFolders, (std::vector<std::string>{"/srv/a", "/srv/b"}));
    EXPECT_EQ(server->Settings().MaxPeerConnections, 3);
}

TEST(TvqDBServer, ReadsItsLimitsFromTheConf) {
    kvtest::TempDir dir;
    auto defaults = rtl::New<TvqDBServer>(dir.File("missing.conf"));
    // The defaults are 128 MiB for inflated data, 134217728 bytes, and 256 MiB for a message.
    EXPECT_EQ(defaults->Settings().MaxInflatedSize, Int64{128} << 20);
    EXPECT_EQ(defaults->MaxMessageSize(), Int64{256} << 20);
    EXPECT_EQ(defaults->MaxConnections(), 1024);
    EXPECT_EQ(defaults->Settings().OrphanGrace, 30);
    EXPECT_EQ(defaults->LoginThrottle().Settings().UserFailures, 5);
    EXPECT_EQ(defaults->LoginThrottle().Settings().AddressFailures, 20);

    // LockSeconds=60 with MaxLockSeconds=10 contradict each other on purpose; the expected result
    // is a maximum raised to 60.
    std::ofstream(dir.File("ds.conf")) << "MaxInflatedSize=1048576\nMaxMessageSize=65536\nMaxConnections=8\n"
                                       << "OrphanGrace=5\nMaxFailures=3\nMaxAddressFailures=9\nLockSeconds=60\n"
                                       << "MaxLockSeconds=10\n";
    auto server = rtl::New<TvqDBServer>(dir.File("ds.conf"));
    EXPECT_EQ(server->Settings().MaxInflatedSize, 1048576);
    EXPECT_EQ(server->MaxMessageSize(), 65536);
    EXPECT_EQ(server->MaxConnections(), 8);
    EXPECT_EQ(server->Settings().OrphanGrace, 5);
    const TLoginThrottleSettings& login = server->LoginThrottle().Settings();
    EXPECT_EQ(login.UserFailures, 3);
    EXPECT_EQ(login.AddressFailures, 9);
    EXPECT_EQ(login.LockSeconds, 60);
    EXPECT_EQ(login.MaxLockSeconds, 60) << "the longest lock is never shorter than the first";

    std::ofstream(dir.File("bad.conf")) << "MaxInflatedSize=lots\n";
    // A limit that is not a number raises instead of falling back to the default.
    EXPECT_THROW(rtl::New<TvqDBServer>(dir.File("bad.conf")), Exception);
}

// The request line ends its password field with ';', so the secret "a;b" would be cut to "a"
// there. The constructor has to raise.
TEST(TvqDBServer, RefusesASecretThatCannotTravelInTheRequestLine) {
    kvtest::TempDir dir;
    std::ofstream(dir.File("ds.conf")) << "Secret=a;b\n";
    EXPECT_THROW(rtl::New<TvqDBServer>(dir.File("ds.conf")), Exception);
}

TEST(vqdsServer, LoggedSQLIsOneShortLineWithoutPasswords) {
    // CR and LF become one blank each, which is why the first case shows two. A quoted password is
    // masked up to its closing quote, with '' counted as part of it; a quote left open masks the
    // rest of the text. Text past 200 characters is cut and gets "...".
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
    // The path lies outside the SQLite folder that THost puts into its conf, so a file there would
    // mean a database created where the settings do not allow one.
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil2.db"));
}

// --- TLS (python3's ssl as the peer) ------------------------------------------------------------

TEST(TvqDBServer, ServesTLSWithTheCertificateOfItsSettings) {
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
    kvtest::TempDir dir;
    const std::string certificate = dir.File("server.crt");
    const std::string key = dir.File("server.key");
    int status = -1;
    // The certificate is self-signed, so the same file serves as the host's certificate and is
    // handed to the client below. With -nodes the key has no passphrase that the host would have
    // to ask for.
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
    // Exit status 0 alone would not show that this check ran, so its line is looked for by name.
    EXPECT_NE(output.find("ok plain tcp refused"), std::string::npos) << output;
}

// --- on PostgreSQL (python3 reads the bytes, psql checks what was stored) ----------------------

namespace {

// Runs a check group of the python3 client against a host whose PostgreSQL is the test cluster.
void CheckOnPostgreSQL(const std::string& Group, const std::string& Settings = {},
                       const std::vector<std::string>& Args = {}) {
    // The database is declared before the host and so outlives it: the host stops first. A failed
    // ASSERT here returns from this helper but not from the calling test, so a caller should not
    // go on as if the run had passed.
    kvtest::TestDatabase db;
    THost host("PGHost=" + db.Host() + "\n" + Settings);
    ASSERT_GT(host.Port, 0);
    int status = -1;
    std::vector<std::string> argv{Group,     std::to_string(host.Port), vqdstest::Secret,
                                  db.Name(), std::to_string(db.Port()), db.User()};
    argv.insert(argv.end(), Args.begin(), Args.end());
    const std::string output = RunClient(argv, status);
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

// A script or large object inflating past the cap is refused at once; a
// closed session's transaction is rolled back after the grace (psql probes
// its lock) unless another session takes the connection up; a peer at its
// limit opens no database.
TEST(TvqDBServer, BoundsInflationOrphanedTransactionsAndPeers) {
    KV_REQUIRE_PG();
    // Lowered limits bring the refusals within reach of a short run: 16 MiB of inflated data
    // against the default 128 MiB, and 2 seconds of grace against 30.
    CheckOnPostgreSQL("limits", "MaxInflatedSize=16777216\nOrphanGrace=2\nMaxPeerConnections=2\n", {"2"});
}

// Fifty wrong passwords on one session: five reach the database, the rest
// are refused unchecked, the right password too while the lock lasts.
TEST(TvqDBServer, ThrottlesWrongPasswords) {
    // Declared before the host, so the database server is still there while the host stops.
    kvctest::TFBServer fb;
    if (!fb.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = vqdstest::CreateFirebirdDatabase(fb, "throttle.fdb");
    // No login limits are passed, so the default of five failures per user applies, which is the
    // five in the comment above.
    THost host;
    ASSERT_GT(host.Port, 0);
    int status = -1;
    const std::string output = RunClient(
        {"logins", std::to_string(host.Port), vqdstest::Secret, "Firebird", path, fb.Port(), "SYSDBA", fb.Password},
        status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
}
