// The client's own PostgreSQL cluster: made once, shared by clients, stopped
// by the last one that started it, and clear errors for a wrong state; and
// the client program's refusal of root. The clients are the probe program
// (tests/vqeEmbeddedPGProbe.cpp) run as an ordinary user with fresh HOME and
// XDG folders, on the real PostgreSQL 15 programs.
#include "core/session/vqeEmbeddedPG.h"
#include "core/session/tests/vqeUserHome.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"

#include "platform/os/osProcess.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvXvfb.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using vqetest::Count;
using vqetest::HasPG;
using vqetest::Mode;
using vqetest::ReadFile;
using vqetest::TUserHome;

// One client: the probe, its output read as it comes.
class TClient {
public:
    explicit TClient(const TUserHome& vHome) {
        osProcess::TCommand command = vHome.Command({KV_EMBEDDED_PROBE});
        command.PipeStdIn = true;
        command.StdErr = osProcess::TOutput::ToStdOut;
        EXPECT_TRUE(FChild.Start(command)) << FChild.StartResult().StartErrorText;
    }
    ~TClient() {
        if (FChild.Running()) Leave();
    }
    // The output until it holds the marker or a line beginning "error: " (at most 240 s).
    std::string WaitFor(const std::string& vMarker) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (Output.find(vMarker) == std::string::npos && Output.find("\nerror: ") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            pollfd poll{FChild.StdOutFd(), POLLIN, 0};
            if (::poll(&poll, 1, 200) <= 0) continue;
            char buffer[4096];
            const ssize_t count = ::read(FChild.StdOutFd(), buffer, sizeof buffer);
            if (count <= 0) break;
            Output.append(buffer, static_cast<size_t>(count));
        }
        return Output;
    }
    bool Open() { return WaitFor("opened").find("opened port=") != std::string::npos; }
    // Ends the client by exit() without leaving the cluster; its exit code.
    int ExitWithoutLeaving() {
        (void)osProcess::WritePipe(FChild.StdInFd(), "exit\n", 5);
        FChild.CloseStdIn();
        FChild.CloseStdOut();
        const osProcess::TResult result = FChild.Wait();
        return result.End == osProcess::TEnd::Exited ? result.ExitCode : -1;
    }
    // Ends the client: it leaves the cluster; its exit code.
    int Leave() {
        if (FChild.StdInFd() >= 0) {
            (void)osProcess::WritePipe(FChild.StdInFd(), "\n", 1);
            FChild.CloseStdIn();
        }
        (void)WaitFor("closed");
        FChild.CloseStdOut();
        const osProcess::TResult result = FChild.Wait();
        return result.End == osProcess::TEnd::Exited ? result.ExitCode : -1;
    }
    std::string Output;

private:
    osProcess::TChild FChild;
};

class TvqeEmbeddedPGTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasPG()) GTEST_SKIP() << "no PostgreSQL 15 programs in " << vqeEmbeddedPG::sDebianPGBin;
    }
    void TearDown() override {
        // A server a failed test left behind goes with its folder.
        Home.StopLeftServer();
    }
    TUserHome Home;
};

TEST_F(TvqeEmbeddedPGTest, TheFirstStartMakesTheClusterAndTheFirmAndASecondStartRunsNoInitdb) {
    {
        TClient first(Home);
        ASSERT_TRUE(first.Open()) << first.Output;
        EXPECT_NE(first.Output.find("start wanted=1 recent=none"), std::string::npos) << first.Output;
        EXPECT_NE(first.Output.find("Init database folder return: 0"), std::string::npos) << first.Output;
        EXPECT_NE(first.Output.find("created=1 started=1"), std::string::npos) << first.Output;
        EXPECT_NE(first.Output.find("recent=velqor@127.0.0.1:" + std::to_string(Home.Port())), std::string::npos)
            << first.Output;
        // The administrator's password: printed once, kept owner-only, in no log.
        const std::string kept = ReadFile(Home.Cluster() + "/administrator.pass");
        ASSERT_EQ(kept.rfind("admin\n", 0), 0u) << kept;
        const std::string password = kept.substr(6, kept.find('\n', 6) - 6);
        ASSERT_GE(password.size(), 16u);
        EXPECT_EQ(Count(first.Output, password), 1u) << first.Output;
        const std::string superuser = ReadFile(Home.Cluster() + "/superuser.pass");
        EXPECT_EQ(Count(first.Output, superuser.substr(0, 40)), 0u) << "the superuser's password is never shown";
        EXPECT_EQ(Count(ReadFile(Home.Cluster() + "/server.log"), password), 0u);
        const struct {
            std::string Path;
            mode_t Mode;
        } modes[] = {{Home.PGData(), 0700},
                     {Home.Cluster(), 0700},
                     {Home.Socket(), 0700},
                     {Home.Data(), 0700},
                     {Home.Cluster() + "/superuser.pass", 0600},
                     {Home.Cluster() + "/administrator.pass", 0600},
                     {Home.PGData() + "/velqor.conf", 0600}};
        for (const auto& item : modes) {
            SCOPED_TRACE(item.Path);
            EXPECT_EQ(Mode(item.Path), item.Mode);
        }
        EXPECT_TRUE(Home.ServerRunning());
        EXPECT_EQ(first.Leave(), 0) << first.Output;
        EXPECT_FALSE(Home.ServerRunning()) << "the client that started the server stops it";
        // The cluster's entry is kept in the local options, its password under the user's own key.
        const std::string options = Home.Data() + "/vqeEmbeddedPGProbe/vqeEmbeddedPGProbe.options";
        const std::string recents = vqetest::StoredRecentsText(options);
        EXPECT_NE(recents.find("Data = 'velqor';"), std::string::npos) << recents;
        EXPECT_NE(recents.find("Pass = '" + std::string(prmClasses::prmEncryptHeader)), std::string::npos);
        const std::string superPassword = superuser.substr(0, superuser.find('\n'));
        ASSERT_FALSE(superPassword.empty());
        EXPECT_EQ(Count(recents, superPassword), 0u);
        EXPECT_EQ(Mode(options), 0600u);
        EXPECT_EQ(Mode(Home.Dir.File("config") + "/Velqor/local.key"), 0600u);
    }
    TClient second(Home);
    ASSERT_TRUE(second.Open()) << second.Output;
    // The second start finds the list led by the cluster's entry: the local cluster is wanted again.
    EXPECT_NE(second.Output.find("start wanted=1 recent=velqor@127.0.0.1:" + std::to_string(Home.Port())),
              std::string::npos)
        << second.Output;
    EXPECT_EQ(second.Output.find("Init database folder"), std::string::npos) << second.Output;
    EXPECT_EQ(second.Output.find("password"), std::string::npos) << second.Output;
    EXPECT_NE(second.Output.find("created=0 started=1"), std::string::npos) << second.Output;
    EXPECT_EQ(second.Leave(), 0) << second.Output;
    EXPECT_FALSE(Home.ServerRunning());
}

// The first column of the first row of vSQL in the firm database, through psql
// as the cluster's superuser while a client holds the cluster open.
std::string FirmScalar(const TUserHome& vHome, const std::string& vSQL) {
    const std::string superuser = ReadFile(vHome.Cluster() + "/superuser.pass");
    ::setenv("PGPASSWORD", superuser.substr(0, superuser.find('\n')).c_str(), 1);
    const std::string command = "psql -X -h 127.0.0.1 -p " + std::to_string(vHome.Port()) +
                                " -U postgres -d velqor -Atq -c '" + vSQL + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    ::unsetenv("PGPASSWORD");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// An updated client finds the firm an earlier build made a project behind: it
// brings the firm up to its projects before the log-in, which would refuse it.
TEST_F(TvqeEmbeddedPGTest, AFirmAnEarlierBuildMadeIsBroughtUpToTheProgramsProjectsAtTheNextStart) {
    const std::string core = "select \"GudVersion\" from \"Guids\" where \"GudClassGuid\" = $$Database$$ and "
                             "\"GudName\" = $$Core$$";
    std::string current;
    {
        TClient first(Home);
        ASSERT_TRUE(first.Open()) << first.Output;
        current = FirmScalar(Home, core);
        ASSERT_FALSE(current.empty()) << current;
        (void)FirmScalar(Home, "update \"Guids\" set \"GudVersion\" = \"GudVersion\" - 1 where \"GudClassGuid\" = "
                               "$$Database$$ and \"GudName\" = $$Core$$");
        ASSERT_NE(FirmScalar(Home, core), current);
        EXPECT_EQ(first.Leave(), 0);
    }
    TClient second(Home);
    ASSERT_TRUE(second.Open()) << second.Output;
    EXPECT_EQ(FirmScalar(Home, core), current) << "the firm is current again" << second.Output;
    // The server answers the firm's reports without compiling their queries first.
    EXPECT_EQ(FirmScalar(Home, "show jit"), "off");
    EXPECT_EQ(second.Output.find("password"), std::string::npos) << "no new administrator";
    EXPECT_EQ(second.Leave(), 0) << second.Output;
}

TEST_F(TvqeEmbeddedPGTest, ASecondClientUsesTheRunningClusterAndLeavesItRunning) {
    TClient first(Home);
    ASSERT_TRUE(first.Open()) << first.Output;
    const Integer port = Home.Port();
    {
        TClient second(Home);
        ASSERT_TRUE(second.Open()) << second.Output;
        EXPECT_NE(second.Output.find("opened port=" + std::to_string(port) + " created=0 started=0"),
                  std::string::npos)
            << second.Output;
        EXPECT_EQ(second.Leave(), 0) << second.Output;
    }
    EXPECT_TRUE(Home.ServerRunning()) << "the first client still uses it";
    EXPECT_EQ(first.Leave(), 0) << first.Output;
    EXPECT_FALSE(Home.ServerRunning());

    // A server started by hand is no client's to stop.
    ASSERT_TRUE(Home.PGProgram({"pg_ctl", "start", "-D", Home.PGData(), "-l", Home.Dir.File("home") + "/hand.log", "-w"}));
    TClient third(Home);
    ASSERT_TRUE(third.Open()) << third.Output;
    EXPECT_NE(third.Output.find("started=0"), std::string::npos) << third.Output;
    EXPECT_EQ(third.Leave(), 0) << third.Output;
    EXPECT_TRUE(Home.ServerRunning());
}

// A client ended by exit() (its display gone) still leaves the cluster: the
// last one out stops it, an earlier one leaves it to the others.
TEST_F(TvqeEmbeddedPGTest, AClientEndedWithoutClosingItsWindowsStillLeavesTheCluster) {
    TClient first(Home);
    ASSERT_TRUE(first.Open()) << first.Output;
    {
        TClient second(Home);
        ASSERT_TRUE(second.Open()) << second.Output;
        EXPECT_EQ(second.ExitWithoutLeaving(), 3) << second.Output;
    }
    EXPECT_TRUE(Home.ServerRunning()) << "the first client still uses it";
    EXPECT_EQ(first.ExitWithoutLeaving(), 3) << first.Output;
    EXPECT_FALSE(Home.ServerRunning()) << "the cluster's last client ended by exit() left it running";
}

// A connection added at the front of the list, as the connection manager adds one.
std::string Lead(const TUserHome& vHome, const std::string& vData, const std::string& vHost, const std::string& vPort) {
    osProcess::TCommand command = vHome.Command({KV_EMBEDDED_PROBE, "lead", vData, vHost, vPort});
    command.StdErr = osProcess::TOutput::ToStdOut;
    const osProcess::TResult result = osProcess::Run(command);
    EXPECT_TRUE(result.Succeeded()) << result.StdOut;
    return result.StdOut;
}

TEST_F(TvqeEmbeddedPGTest, AnotherConnectionAtTheFrontKeepsItsPlaceAndTheClusterItsEntry) {
    {
        TClient first(Home);
        ASSERT_TRUE(first.Open()) << first.Output;
        EXPECT_EQ(first.Leave(), 0);
    }
    const std::string port = std::to_string(Home.Port());
    struct TCase {
        const char* Name;
        const char* Data;
        const char* Host;
        std::string Port;
        bool Wanted;
    };
    const TCase cases[] = {
        // Another database made on the local cluster, and its own under another spelling of the host.
        {"another database of the cluster", "فرع_دمشق_2026", "127.0.0.1", port, true},
        {"the cluster as localhost", "velqor", "localhost", port, true},
        // A server elsewhere, and another server on this machine.
        {"another host", "شركة_الأمل", "db.example.test", "5432", false},
        {"another port of this machine", "velqor", "127.0.0.1", "5432", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string lead = std::string(c.Data) + "@" + c.Host + ":" + c.Port;
        EXPECT_NE(Lead(Home, c.Data, c.Host, c.Port).find("led by " + lead), std::string::npos);
        TClient client(Home);
        ASSERT_TRUE(client.Open()) << client.Output;
        const std::string embedded = std::to_string(&c - cases + 1);
        EXPECT_NE(client.Output.find("start wanted=" + std::string(c.Wanted ? "1" : "0") + " recent=" + lead +
                                     " embedded=" + embedded),
                  std::string::npos)
            << client.Output;
        // The cluster's entry stays where it is, behind those added; the user's connection still leads.
        EXPECT_NE(client.Output.find("started=1 recent=" + lead + " embedded=" + embedded), std::string::npos)
            << client.Output;
        EXPECT_EQ(client.Leave(), 0) << client.Output;
        EXPECT_FALSE(Home.ServerRunning());
    }
}

TEST_F(TvqeEmbeddedPGTest, AWrongStateGivesAClearError) {
    {
        TClient first(Home);
        ASSERT_TRUE(first.Open()) << first.Output;
        EXPECT_EQ(first.Leave(), 0);
    }
    // A lock file left by a client that is gone holds nobody back.
    ASSERT_TRUE(fs::exists(Home.Cluster() + "/start.lock"));
    {
        TClient again(Home);
        EXPECT_TRUE(again.Open()) << again.Output;
        EXPECT_EQ(again.Leave(), 0);
    }
    // The cluster's port taken by another program.
    const Integer port = Home.Port();
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The stopped server's connections may still wait out their time on the port.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        TClient client(Home);
        EXPECT_FALSE(client.Open());
        EXPECT_NE(client.Output.find("error: Cannot start the local database: port " + std::to_string(port) +
                                     " of 127.0.0.1 is taken by another program"),
                  std::string::npos)
            << client.Output;
        EXPECT_EQ(client.Leave(), 2);
        ::close(fd);
    }
    // A server's lock file naming a process that is no server.
    {
        std::ofstream(Home.PGData() + "/postmaster.pid")
            << ::getpid() << "\n" << Home.PGData() << "\n1700000000\n" << port << "\n" << Home.Socket() << "\n";
        (void)::chown((Home.PGData() + "/postmaster.pid").c_str(), Home.Uid, Home.Gid);
        TClient client(Home);
        EXPECT_FALSE(client.Open());
        EXPECT_NE(client.Output.find("postmaster.pid\" names process " + std::to_string(::getpid()) +
                                     ", which runs but serves no port"),
                  std::string::npos)
            << client.Output;
        EXPECT_EQ(client.Leave(), 2);
        fs::remove(Home.PGData() + "/postmaster.pid");
    }
}

TEST_F(TvqeEmbeddedPGTest, AFailedInitdbLeavesNoClusterAndNoPassword) {
    struct TCase {
        const char* Name;
        bool AsFile;       // the data folder's place holds a file
        const char* Error; // what the client says
    };
    const TCase cases[] = {
        {"a folder holding something else", false, "initdb failed"},
        {"a file in the folder's place", true, "Cannot create folder"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Home.Data());
        fs::create_directories(c.AsFile ? Home.Data() : Home.PGData());
        const std::string stray = c.AsFile ? Home.PGData() : Home.PGData() + "/notes.txt";
        std::ofstream(stray) << "كشف حساب 2026";
        for (const std::string& path : {Home.Data(), Home.PGData(), stray})
            (void)::chown(path.c_str(), Home.Uid, Home.Gid);
        TClient client(Home);
        EXPECT_FALSE(client.Open());
        EXPECT_NE(client.Output.find(c.Error), std::string::npos) << client.Output;
        EXPECT_EQ(client.Leave(), 2);
        EXPECT_FALSE(fs::exists(Home.Cluster() + "/superuser.pass"));
        EXPECT_FALSE(fs::exists(Home.PGData() + "/PG_VERSION"));
        EXPECT_EQ(ReadFile(stray), "كشف حساب 2026") << "what was there stays";
        EXPECT_FALSE(Home.ServerRunning());
    }
}

TEST_F(TvqeEmbeddedPGTest, AFolderInitdbDidNotFinishIsMadeAgain) {
    // What a client killed during initdb leaves: the mark of the unfinished
    // folder, PG_VERSION and a few of the cluster's folders, and the password.
    fs::create_directories(Home.PGData() + "/base/1");
    fs::create_directories(Home.Cluster());
    std::ofstream(Home.PGData() + "/PG_VERSION") << "15\n";
    std::ofstream(Home.Cluster() + "/initdb.unfinished");
    std::ofstream(Home.Cluster() + "/superuser.pass") << "stale-password\n";
    for (const std::string& path : {Home.Data(), Home.PGData(), Home.PGData() + "/base", Home.PGData() + "/base/1",
                                    Home.PGData() + "/PG_VERSION", Home.Cluster(), Home.Cluster() + "/initdb.unfinished",
                                    Home.Cluster() + "/superuser.pass"})
        (void)::chown(path.c_str(), Home.Uid, Home.Gid);
    TClient client(Home);
    ASSERT_TRUE(client.Open()) << client.Output;
    EXPECT_NE(client.Output.find("Init database folder return: 0"), std::string::npos) << client.Output;
    EXPECT_NE(client.Output.find("created=1 started=1"), std::string::npos) << client.Output;
    EXPECT_FALSE(fs::exists(Home.Cluster() + "/initdb.unfinished"));
    EXPECT_NE(ReadFile(Home.Cluster() + "/superuser.pass"), "stale-password\n");
    EXPECT_TRUE(fs::exists(Home.PGData() + "/global/pg_control"));
    EXPECT_EQ(client.Leave(), 0) << client.Output;
}

TEST(vqeEmbeddedPG, TheLocalClusterIsWantedOnlyWithoutAnotherConnection) {
    // The stored passwords are enciphered with this user's local key: the test's own.
    const kvtest::ScopedUserFolders user;
    struct TCase {
        const char* Name;
        std::vector<std::string> CommandLine;
        std::vector<std::vector<std::string>> Recents; // data, host, user
        bool Wanted;
    };
    const TCase cases[] = {
        {"nothing given", {}, {}, true},
        {"led by the local entry",
         {},
         {{"velqor", "127.0.0.1", "postgres"}, {"شركة_الأمل", "db.example.test", "u"}},
         true},
        {"led by another entry",
         {},
         {{"شركة_الأمل", "db.example.test", "u"}, {"velqor", "127.0.0.1", "postgres"}},
         false},
        {"a host on the command line", {"DBHost=db.example.test"}, {}, false},
        {"the data server", {"DBService=1"}, {}, false},
        // What the command line gives is never replaced by a stored list led by the local entry.
        {"a database on the command line", {"DBName=شركة_الأمل"}, {{"velqor", "127.0.0.1", "postgres"}}, false},
        {"the launcher's record", {"ConnectionFile=/run/x"}, {{"velqor", "127.0.0.1", "postgres"}}, false},
    };
    TStringList saved;
    saved.Assign(*prmEngines::CMDParams());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        prmEngines::CMDParams()->Clear();
        for (const std::string& line : c.CommandLine)
            prmEngines::CMDParams()->Add(line);
        prmEngines::RecentItems()->Clear();
        for (auto it = c.Recents.rbegin(); it != c.Recents.rend(); ++it)
            (void)prmEngines::RecentItems()->MakeRecent((*it)[0], (*it)[1], "5432", (*it)[2], "secret", "admin", "",
                                                        false, false, false, false);
        EXPECT_EQ(vqeEmbeddedPG::Wanted(), c.Wanted);
    }
    prmEngines::RecentItems()->Clear();
    prmEngines::CMDParams()->Assign(saved);
}

TEST(vqeEmbeddedPG, AConnectionToTheClustersHostAndPortWantsTheCluster) {
    const kvtest::ScopedUserFolders user;
    fs::create_directories(TvqeEmbeddedPG::DataFolder());
    std::ofstream(TvqeEmbeddedPG::ConfigFile()) << "listen_addresses = '127.0.0.1'\nport = 54329\n";
    ASSERT_EQ(vqeEmbeddedPG::ClusterPort(), 54329);
    struct TCase {
        const char* Name;
        const char* Data;
        const char* Host;
        const char* Port;
        const char* User;
        bool Wanted;
    };
    const TCase cases[] = {
        {"the cluster's own entry", "velqor", "127.0.0.1", "54329", "postgres", true},
        {"another database of the cluster", "فرع_دمشق_2026", "127.0.0.1", "54329", "postgres", true},
        {"another user of the cluster", "velqor", "127.0.0.1", "54329", "erp_owner", true},
        {"the cluster as localhost", "velqor", "LocalHost", "54329", "postgres", true},
        {"another port of this machine", "velqor", "127.0.0.1", "5432", "postgres", false},
        {"another host", "velqor", "db.example.test", "54329", "postgres", false},
        {"the default socket", "velqor", "", "54329", "postgres", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        prmEngines::RecentItems()->Clear();
        (void)TprmRecentItem::Create("velqor", "127.0.0.1", "54329", "postgres", "secret", "admin", "", false, false,
                                     false, false);
        (void)prmEngines::RecentItems()->MakeRecent(c.Data, c.Host, c.Port, c.User, "secret", "admin", "", false, false,
                                                    false, false);
        EXPECT_EQ(vqeEmbeddedPG::Wanted(), c.Wanted);
        EXPECT_EQ(vqeEmbeddedPG::OnLocalCluster(*prmEngines::RecentItems()->Items(0)), c.Wanted);
    }
    prmEngines::RecentItems()->Clear();
}

// As root the client program stops before it reads, makes or starts anything.
TEST(Mainstage, RootIsRefusedBeforeAnyFileOrServer) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can show it";
    kvtest::TempDir home;
    osProcess::TCommand command;
    command.Args = {KV_MAINSTAGE};
    command.Environment = {{"HOME", home.File("")}, {"XDG_DATA_HOME", home.File("data")},
                           {"XDG_CONFIG_HOME", home.File("config")}, {"XDG_RUNTIME_DIR", home.File("runtime")},
                           {"QT_QPA_PLATFORM", "offscreen"}};
    const osProcess::TResult result = osProcess::Run(command);
    ASSERT_EQ(result.End, osProcess::TEnd::Exited);
    EXPECT_NE(result.ExitCode, 0);
    EXPECT_NE(result.StdErr.find("refusing to run as root"), std::string::npos) << result.StdErr;
    EXPECT_TRUE(fs::is_empty(home.Path())) << "nothing made under HOME";
}

// The command without $XDG_RUNTIME_DIR (empty counts as unset for the client and the toolkit).
void WithoutRuntimeDir(osProcess::TCommand& vCommand) {
    for (auto& variable : vCommand.Environment)
        if (variable.first == "XDG_RUNTIME_DIR") variable.second.clear();
}

// The built client copied beside an empty plug-ins folder: it has no log-in
// seed, so it cannot start. "DBName" keeps it from its own cluster.
std::string ClientWithoutPlugins(const TUserHome& vHome) {
    const std::string folder = vHome.Dir.File("bin");
    fs::create_directories(folder + "/plugins");
    const std::string program = folder + "/mainstage";
    fs::copy_file(KV_MAINSTAGE, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    return program;
}

// Without a log-in seed the client shows why, and its exit code says it did
// not start; without $XDG_RUNTIME_DIR it gives the toolkit its own private
// folder, so no warning of a missing one is printed.
TEST(Mainstage, AClientThatCannotStartShowsWhyAndExitsNonZero) {
    for (const char* program : {"Xvfb", "xdotool"})
        if (!vqetest::Installed(program)) GTEST_SKIP() << "no " << program << " (scripts/deps installs it)";
    TUserHome home;
    const std::string client = ClientWithoutPlugins(home);
    osProcess::TCommand command = home.Command(
        {kvtest::XvfbTestScript(), "bash", kvtest::SourcePath("tests/mainstageStartFailure.sh"), client, "DBName=velqor"});
    command.Environment.emplace_back("QT_QPA_PLATFORM", "xcb");
    WithoutRuntimeDir(command);
    command.StdErr = osProcess::TOutput::ToStdOut;
    const osProcess::TResult result = osProcess::Run(command);
    const std::string& output = result.StdOut;
    ASSERT_TRUE(result.Succeeded()) << output;
    EXPECT_NE(output.find("message shown\n"), std::string::npos) << output;
    EXPECT_NE(output.find(vqeMain::sNoConnectSeed), std::string::npos) << "the reason on stderr\n" << output;
    EXPECT_NE(output.find("client exit=1\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("XDG_RUNTIME_DIR"), std::string::npos) << output;
    const std::string runtime = home.Dir.File("home") + "/kv-" + std::to_string(home.Uid);
    EXPECT_TRUE(fs::is_directory(runtime)) << runtime;
    EXPECT_EQ(Mode(runtime), 0700u) << "the client's own runtime folder";
}

// The same start-up offscreen: the toolkit prints no warning of a missing
// runtime folder (the client stays in its message box until it is ended).
TEST(Mainstage, OffscreenWithoutARuntimeFolderTheStartUpPrintsNoWarning) {
    TUserHome home;
    const std::string client = ClientWithoutPlugins(home);
    osProcess::TCommand command = home.Command({"timeout", "20", client, "DBName=velqor"});
    command.Environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
    WithoutRuntimeDir(command);
    const osProcess::TResult result = osProcess::Run(command);
    ASSERT_EQ(result.End, osProcess::TEnd::Exited) << result.StdErr;
    EXPECT_EQ(result.ExitCode, 124) << "ended by timeout in its message box\n" << result.StdErr;
    EXPECT_EQ(result.StdErr.find("XDG_RUNTIME_DIR"), std::string::npos) << result.StdErr;
    EXPECT_EQ(result.StdErr.find("runtime directory"), std::string::npos) << result.StdErr;
    const std::string runtime = home.Dir.File("home") + "/kv-" + std::to_string(home.Uid);
    EXPECT_TRUE(fs::is_directory(runtime)) << runtime;
    EXPECT_EQ(Mode(runtime), 0700u);
}

} // namespace
