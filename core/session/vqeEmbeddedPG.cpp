// The client's own PostgreSQL cluster: made, started, shared and stopped.

#include "core/session/vqeEmbeddedPG.h"

#include "core/session/vqeSessions.h"

#include "framework/database/PGScriptor.h"
#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/objects/prmUtilsFiles.h"

#include "base/commons/kvFields.h"

#include "platform/os/osProcess.h"
#include "platform/os/osXdg.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& vText) {
    throw EprmException(vText);
}

std::string Reason(int vError) {
    return std::strerror(vError);
}

// A folder (and its parents) that only this user may enter.
void MakePrivateFolder(const std::string& vFolder) {
    std::error_code error;
    fs::create_directories(vFolder, error);
    if (error) Fail("Cannot create folder \"" + vFolder + "\": " + error.message());
    if (::chmod(vFolder.c_str(), 0700) != 0) Fail("Cannot protect folder \"" + vFolder + "\": " + Reason(errno));
}

// Writes the text to a new file only its owner may read, replacing one there.
void WritePrivateFile(const std::string& vPath, const std::string& vText) {
    const std::string temporary = vPath + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) Fail("Cannot create file \"" + temporary + "\": " + Reason(errno));
    const bool written = ::write(fd, vText.data(), vText.size()) == static_cast<ssize_t>(vText.size());
    const int error = errno;
    ::fsync(fd);
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), vPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        Fail("Cannot write file \"" + vPath + "\": " + Reason(written ? errno : error));
    }
}

// The text of a file of this user that nobody else may read.
std::string ReadPrivateFile(const std::string& vPath) {
    struct stat info {};
    if (::lstat(vPath.c_str(), &info) != 0) Fail("Cannot open file \"" + vPath + "\": " + Reason(errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        Fail("Cannot use file \"" + vPath + "\": it must be a file of this user that nobody else may read");
    std::ifstream stream(vPath, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// 20 random bytes in hexadecimal: safe in every connection string and file.
std::string NewPassword() {
    unsigned char bytes[20];
    rtl::FillRandom(bytes, sizeof bytes);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Opens (making it 0600) a lock file and takes the lock, waiting at most
// vSeconds for another holder; the descriptor.
int TakeLock(const std::string& vPath, int vOperation, int vSeconds, const std::string& vWhat) {
    const int fd = ::open(vPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) Fail("Cannot open file \"" + vPath + "\": " + Reason(errno));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(vSeconds);
    while (::flock(fd, vOperation | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(fd);
            Fail("Cannot lock file \"" + vPath + "\": " + Reason(error));
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            Fail("Cannot use the local database: " + vWhat + " holds the lock \"" + vPath + "\" for more than " +
                 std::to_string(vSeconds) + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fd;
}

void ReleaseLock(int& vFd) {
    if (vFd < 0) return;
    ::flock(vFd, LOCK_UN);
    ::close(vFd);
    vFd = -1;
}

// Whether a TCP connection to 127.0.0.1:vPort is accepted.
bool Listening(Integer vPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(vPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Binds 127.0.0.1:vPort (0: any) and answers the port bound, 0 when taken.
Integer Bindable(Integer vPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(vPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    Integer port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// pg_ctl hands the data folder and the log file to a shell in double quotes:
// a path that would change that line is refused.
void CheckShellSafe(const std::string& vPath) {
    if (vPath.find_first_of("\"\\$`\n\r") != std::string::npos)
        Fail("Cannot use \"" + vPath + "\" for the local database: its path holds one of \" \\ $ ` or a line break");
}

// A value of the server's configuration in single quotes.
std::string ConfQuoted(const std::string& vText) {
    std::string quoted = "'";
    for (char c : vText)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// While the step runs, the log (initdb's output among it) goes to standard
// error when nothing else shows it.
class TLogEcho : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { std::cerr << S << std::flush; }
    void LogWriteLn(const std::string& S, Integer) override {
        std::cerr << S << (S.empty() || S.back() != '\n' ? "\n" : "") << std::flush;
    }
};

struct TLogEchoScope {
    TLogEchoScope() {
        if (prmClasses::Log()->Logger()) return;
        Sink = std::make_shared<TLogEcho>();
        prmClasses::Log()->SetLogger(Sink);
    }
    ~TLogEchoScope() {
        if (!Sink) return;
        while (rtl::ProcessPending(0)) {
        }
        if (prmClasses::Log()->Logger() == Sink) prmClasses::Log()->SetLogger(nullptr);
    }
    TLogEchoScope(const TLogEchoScope&) = delete;
    TLogEchoScope& operator=(const TLogEchoScope&) = delete;
    std::shared_ptr<ILogger> Sink;
};

// The port of the data folder's "velqor.conf"; 0 when none.
Integer ConfiguredPort() {
    std::ifstream stream(TvqeEmbeddedPG::ConfigFile());
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind("port = ", 0) != 0) continue;
        Integer port = 0;
        return vqeSessions::TextAsInteger(rtl::Trim(line.substr(7)), port) ? port : 0;
    }
    return 0;
}

// The last lines of the server log, for an error's detail in the log.
std::string LogTail() {
    std::ifstream stream(TvqeEmbeddedPG::LogFile());
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
        if (lines.size() > 10) lines.erase(lines.begin());
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

osProcess::TResult RunPGCtl(const std::vector<std::string>& vArguments) {
    osProcess::TCommand command;
    command.Args = {TkvPGConsole::PGCtl()};
    command.Args.insert(command.Args.end(), vArguments.begin(), vArguments.end());
    command.StdErr = osProcess::TOutput::ToStdOut;
    return osProcess::Run(command);
}

std::string ProgramResourceFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (program.parent_path() / "resource").string();
}

std::unique_ptr<TprmPGConnection> Connect(const std::string& vDatabase, Integer vPort, const std::string& vPassword) {
    auto connection = rtl::New<TprmPGConnection>();
    connection->SetHost(vqeEmbeddedPG::sHost);
    connection->SetPort(std::to_string(vPort));
    connection->SetUserName(vqeEmbeddedPG::sSuperUser);
    connection->SetPassword(vPassword);
    connection->SetResource(vDatabase);
    connection->Connect();
    return connection;
}

} // namespace

// --- the unit's routines -----------------------------------------------------------------------

namespace vqeEmbeddedPG {

bool IsEmbeddedEntry(const std::string& vData, const std::string& vHost, const std::string& vUser) {
    return vData == sDatabaseName && vHost == sHost && vUser == sSuperUser;
}

Integer ClusterPort() {
    return ConfiguredPort();
}

bool ClusterMade() {
    std::error_code error;
    return fs::exists(TvqeEmbeddedPG::DataFolder() + "/PG_VERSION", error);
}

bool OnLocalCluster(const TprmRecentItem& vItem) {
    const Integer port = ClusterPort();
    if (port == 0) return IsEmbeddedEntry(vItem.Data(), vItem.Host(), vItem.User());
    const std::string host = rtl::Trim(vItem.Host());
    return (host == sHost || rtl::SameText(host, "localhost")) && rtl::Trim(vItem.Port()) == std::to_string(port);
}

Integer EmbeddedIndex() {
    const TprmRecentItems* recents = prmEngines::RecentItems();
    const std::string port = std::to_string(ClusterPort());
    Integer found = -1;
    for (Integer i = 0; i < recents->Count(); ++i) {
        const TprmRecentItem& item = *recents->Items(i);
        if (!IsEmbeddedEntry(item.Data(), item.Host(), item.User())) continue;
        // The entry of the cluster's port first; one of an older port serves otherwise.
        if (item.Port() == port) return i;
        if (found < 0) found = i;
    }
    return found;
}

bool Wanted() {
    if (prmEngines::IsCMDConnection()) return false;
    const TStringList* params = prmEngines::CMDParams();
    for (const char* name : {"DBName", "DBHost", "DBService"})
        if (params->IndexOfName(name) >= 0) return false;
    const TprmRecentItems* recents = prmEngines::RecentItems();
    return recents->Count() == 0 || OnLocalCluster(*recents->Items(0));
}

} // namespace vqeEmbeddedPG

// --- TvqeEmbeddedPG ----------------------------------------------------------------------------

namespace {

TvqeEmbeddedPG*& CurrentCluster() {
    static TvqeEmbeddedPG* current = nullptr;
    return current;
}

// A client that ends by exit() rather than through its main window (the
// toolkit ends the process so when the window system's connection breaks)
// unwinds no stack, so its cluster object is never destroyed: the process's
// cluster is left here instead, and stopped when this client is its last.
void LeaveAtExit() {
    TvqeEmbeddedPG* cluster = CurrentCluster();
    if (cluster == nullptr || !cluster->Opened()) return;
    prmClasses::LogWriteln("The client ends without closing its windows: it leaves the local database");
    try {
        cluster->Close();
    } catch (const std::exception& error) {
        prmClasses::LogErr(error.what());
    }
}

void LeaveAtExitOnce() {
    static const bool registered = std::atexit(LeaveAtExit) == 0;
    if (!registered) prmClasses::LogErr("Cannot register the local database's leaving at exit");
}

} // namespace

TvqeEmbeddedPG::TvqeEmbeddedPG() {
    if (CurrentCluster() == nullptr) CurrentCluster() = this;
}

TvqeEmbeddedPG::~TvqeEmbeddedPG() {
    if (CurrentCluster() == this) CurrentCluster() = nullptr;
    try {
        Close();
    } catch (const std::exception& error) {
        prmClasses::LogErr(error.what());
    }
}

TvqeEmbeddedPG* TvqeEmbeddedPG::Current() {
    return CurrentCluster();
}

std::string TvqeEmbeddedPG::DataFolder() {
    return TkvPGConsole::PGData();
}

std::string TvqeEmbeddedPG::ClusterFolder() {
    return prmUtils::GetVQRoamingFolder() + "pgcluster";
}

std::string TvqeEmbeddedPG::SocketFolder() {
    return osXdg::RuntimeDir() + "/Velqor/pgsocket";
}

void TvqeEmbeddedPG::PreparePrograms() {
    std::error_code error;
    if (fs::exists(TkvPGConsole::PGInitDB(), error)) return;
    const std::string installed = TkvPGConsole::PGBin();
    TkvPGConsole::SetPGBin(vqeEmbeddedPG::sDebianPGBin);
    if (!fs::exists(TkvPGConsole::PGInitDB(), error) || !fs::exists(TkvPGConsole::PGCtl(), error))
        Fail("Cannot make the local database: neither \"" + installed + "\" nor \"" + vqeEmbeddedPG::sDebianPGBin +
             "\" holds the PostgreSQL programs initdb and pg_ctl (install postgresql-15)");
}

void TvqeEmbeddedPG::PrepareCluster() {
    const std::string data = DataFolder();
    std::error_code error;
    // initdb writes PG_VERSION early: a folder that initdb began and never
    // finished (the client was killed) still carries the mark, and goes.
    const std::string unfinished = ClusterFolder() + "/initdb.unfinished";
    if (fs::exists(unfinished, error) && fs::exists(data + "/PG_VERSION", error) &&
        !fs::exists(data + "/postmaster.pid", error)) {
        prmClasses::LogWriteln("Removing the unfinished local database folder \"" + data + "\"");
        fs::remove_all(data, error);
        if (error) Fail("Cannot remove folder \"" + data + "\": " + error.message());
        ::unlink(SuperUserFile().c_str());
    }
    if (fs::exists(data + "/PG_VERSION", error)) {
        FPassword = rtl::Trim(ReadPrivateFile(SuperUserFile()));
        if (FPassword.empty()) Fail("Cannot use the local database: \"" + SuperUserFile() + "\" is empty");
        return;
    }
    FPassword = NewPassword();
    WritePrivateFile(unfinished, "");
    WritePrivateFile(SuperUserFile(), FPassword + "\n");
    // The password of a cluster that was not made goes with it.
    struct TForgetPassword {
        bool Keep = false;
        std::string Mark;
        std::string Version;
        ~TForgetPassword() {
            if (!Keep) ::unlink(SuperUserFile().c_str());
            // A half-made folder keeps its mark, so that the next start makes it again.
            std::error_code ignored;
            if (Keep || !fs::exists(Version, ignored)) ::unlink(Mark.c_str());
        }
    } forget{false, unfinished, data + "/PG_VERSION"};
    TkvPGConsole console;
    console.SetPassword(FPassword);
    if (!console.CheckDB())
        Fail("Cannot make the local database in \"" + data + "\": initdb failed (its output is in the log)");
    ::chmod(data.c_str(), 0700);
    // The server's own settings of this system, rewritten at every start.
    std::ofstream conf(data + "/postgresql.conf", std::ios::app);
    conf << "\n# The client's settings (listen address, port, socket folder, no query compiling).\ninclude_if_exists = 'velqor.conf'\n";
    if (!conf) Fail("Cannot write file \"" + data + "/postgresql.conf\"");
    conf.close();
    forget.Keep = true;
    FCreated = true;
}

bool TvqeEmbeddedPG::ServerRunning() {
    const std::string pidFile = DataFolder() + "/postmaster.pid";
    std::ifstream stream(pidFile);
    if (!stream) return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    Integer pid = 0;
    Integer port = 0;
    if (lines.size() < 4 || !vqeSessions::TextAsInteger(rtl::Trim(lines[0]), pid) || pid <= 0) return false;
    (void)vqeSessions::TextAsInteger(rtl::Trim(lines[3]), port);
    // A server that ended without removing its file: the next start clears it.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    if (port > 0 && Listening(port)) {
        FPort = port;
        return true;
    }
    Fail("Cannot start the local database: \"" + pidFile + "\" names process " + std::to_string(pid) +
         ", which runs but serves no port; end that process or, if it is no server of this folder, remove the file");
}

void TvqeEmbeddedPG::StartServer() {
    const std::string data = DataFolder();
    CheckShellSafe(data);
    CheckShellSafe(LogFile());
    MakePrivateFolder(SocketFolder());
    // A Unix socket path holds at most 107 bytes.
    if (SocketFolder().size() + sizeof("/.s.PGSQL.65535") > 108)
        Fail("Cannot use the socket folder \"" + SocketFolder() + "\": its path is too long");
    Integer port = ConfiguredPort();
    if (port == 0) {
        port = Bindable(0);
        if (port == 0) Fail("Cannot find a free port on 127.0.0.1 for the local database");
    } else if (Bindable(port) == 0) {
        Fail("Cannot start the local database: port " + std::to_string(port) +
             " of 127.0.0.1 is taken by another program (its port is set in \"" + ConfigFile() + "\")");
    }
    const std::string conf = "# Written by the client at every start of the local database.\n"
                             "listen_addresses = '" +
                             std::string(vqeEmbeddedPG::sHost) + "'\nport = " + std::to_string(port) +
                             "\nunix_socket_directories = " + ConfQuoted(SocketFolder()) +
                             "\nunix_socket_permissions = 0700\n"
                             // The firm's views join every element table, so the planner's row
                             // guesses run to millions where a firm holds a few rows; above its
                             // cost line the server then compiles each such query for seconds.
                             "jit = off\n";
    WritePrivateFile(ConfigFile(), conf);
    prmClasses::LogWriteln("Starting the local database server on " + std::string(vqeEmbeddedPG::sHost) + ":" +
                           std::to_string(port));
    const osProcess::TResult result = RunPGCtl({"start", "-D", data, "-l", LogFile(), "-w", "-t", "60", "-s"});
    if (!result.Succeeded()) {
        prmClasses::LogErr("pg_ctl start: " + result.StartErrorText + result.StdOut + LogTail());
        Fail("Cannot start the local database server (its log is \"" + LogFile() + "\")");
    }
    FPort = port;
    FStarted = true;
    // The stop falls to the last embedded client that leaves.
    WritePrivateFile(ClusterFolder() + "/started", std::to_string(::getpid()) + "\n");
}

void TvqeEmbeddedPG::StopServer() {
    const osProcess::TResult result = RunPGCtl({"stop", "-D", DataFolder(), "-m", "fast", "-w", "-t", "60", "-s"});
    if (!result.Succeeded()) {
        prmClasses::LogErr("pg_ctl stop: " + result.StartErrorText + result.StdOut);
        Fail("Cannot stop the local database server (its log is \"" + LogFile() + "\")");
    }
    ::unlink((ClusterFolder() + "/started").c_str());
}

void TvqeEmbeddedPG::PrepareDatabase() {
    std::unique_ptr<TprmPGConnection> maintenance = Connect("postgres", FPort, FPassword);
    bool exists = false;
    prmDB::TRExecute(*maintenance, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select 1 from pg_database where datname = ?Name");
        kvFields::WriteAsString(Command.Param("Name"), vqeEmbeddedPG::sDatabaseName);
        exists = Command.Execute(true) && !Command.Done();
    });
    maintenance.reset();
    const std::string resource = ProgramResourceFolder();
    std::unique_ptr<TPGScriptor> scriptor = rtl::New<TPGScriptor>();
    scriptor->Params()->AddValue("DBHost", TValue::From(std::string(vqeEmbeddedPG::sHost)));
    scriptor->Params()->AddValue("DBPort", TValue::From(std::to_string(FPort)));
    scriptor->Params()->AddValue("DBUserName", TValue::From(std::string(vqeEmbeddedPG::sSuperUser)));
    scriptor->SetPassword(FPassword);
    scriptor->EnumFiles(resource);
    if (scriptor->Count() == 0) Fail("Cannot make the firm database: \"" + resource + "\" holds no schema project");
    // A firm made by an earlier build is brought up to this program's projects, as the log-in would on a
    // local server: an updated client that found its database behind could not log in at all.
    if (exists && !scriptor->AutoDB(vqeEmbeddedPG::sDatabaseName, false))
        Fail(std::string("Cannot bring the firm database \"") + vqeEmbeddedPG::sDatabaseName +
             "\" up to this program's schema (see the log)");
    if (!exists) {
        // A database the scriptor left half made goes, so that the next start makes it again.
        struct TDropUnfinished {
            Integer Port;
            const std::string& Password;
            bool Done = false;
            ~TDropUnfinished() {
                if (Done) return;
                try {
                    std::unique_ptr<TprmPGConnection> connection = Connect("postgres", Port, Password);
                    connection->Execute(std::string("drop database if exists \"") + vqeEmbeddedPG::sDatabaseName +
                                        "\" with (force)");
                } catch (const std::exception& error) {
                    prmClasses::LogErr(error.what());
                }
            }
        } unfinished{FPort, FPassword};
        if (!scriptor->CreateDB(vqeEmbeddedPG::sDatabaseName))
            Fail(std::string("Cannot make the firm database \"") + vqeEmbeddedPG::sDatabaseName + "\" (see the log)");
        unfinished.Done = true;
    }
    std::unique_ptr<TprmPGConnection> firm = Connect(vqeEmbeddedPG::sDatabaseName, FPort, FPassword);
    bool hasUsers = false;
    prmDB::TRExecute(*firm, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select 1 from \"Users\" where not coalesce(\"UsrIsCategory\", false) limit 1");
        hasUsers = Command.Execute(true) && !Command.Done();
    });
    if (hasUsers) return;
    std::unique_ptr<TkvcSQLTransaction> transaction = firm->CreateTransaction();
    const std::string password = vqeSessions::CreateFirstAdministrator(*transaction, vqeEmbeddedPG::sAdministratorName);
    WritePrivateFile(AdministratorFile(), std::string(vqeEmbeddedPG::sAdministratorName) + "\n" + password + "\n");
    // Shown once, here, and never logged; after the log lines before it.
    while (rtl::ProcessPending(0)) {
    }
    std::cout << "The firm database \"" << vqeEmbeddedPG::sDatabaseName << "\" is ready. Log in as \""
              << vqeEmbeddedPG::sAdministratorName << "\" with the password " << password << "\n(kept in \""
              << AdministratorFile() << "\", readable by you only)" << std::endl;
}

void TvqeEmbeddedPG::RecordRecent() {
    TprmRecentItems* recents = prmEngines::RecentItems();
    const std::string port = std::to_string(FPort);
    if (recents->Count() == 0) {
        (void)recents->MakeRecent(vqeEmbeddedPG::sDatabaseName, vqeEmbeddedPG::sHost, port, vqeEmbeddedPG::sSuperUser,
                                  FPassword, vqeEmbeddedPG::sAdministratorName, "", false, false, false, false);
        return;
    }
    // The entry stays where it stands: the connection the user chose last
    // keeps leading the list (and the next start).
    const Integer index = vqeEmbeddedPG::EmbeddedIndex();
    if (index < 0) {
        (void)TprmRecentItem::Create(vqeEmbeddedPG::sDatabaseName, vqeEmbeddedPG::sHost, port,
                                     vqeEmbeddedPG::sSuperUser, FPassword, vqeEmbeddedPG::sAdministratorName, "", false,
                                     false, false, false);
        recents->Changed();
        return;
    }
    TprmRecentItem& item = *recents->Items(index);
    if (item.Port() == port && item.Pass() == FPassword) return;
    item.SetPort(port);
    item.SetPass(FPassword);
    if (item.LoginUser().empty()) item.SetLoginUser(vqeEmbeddedPG::sAdministratorName);
    recents->Changed();
}

void TvqeEmbeddedPG::Open() {
    if (Opened()) return;
    const TLogEchoScope echo;
    MakePrivateFolder(prmUtils::GetVQRoamingFolder());
    MakePrivateFolder(ClusterFolder());
    FStartLock = TakeLock(ClusterFolder() + "/start.lock", LOCK_EX, LockWaitSeconds, "another client");
    struct TUnlock {
        int& Fd;
        ~TUnlock() { ReleaseLock(Fd); }
    } unlock{FStartLock};
    PreparePrograms();
    PrepareCluster();
    if (!ServerRunning()) {
        ::unlink((ClusterFolder() + "/started").c_str());
        StartServer();
    }
    const int users = TakeLock(ClusterFolder() + "/users.lock", LOCK_SH, LockWaitSeconds, "a client leaving");
    try {
        PrepareDatabase();
        RecordRecent();
    } catch (...) {
        FUsersLock = users;
        ReleaseLock(FStartLock);
        Close();
        throw;
    }
    FUsersLock = users;
    LeaveAtExitOnce();
}

void TvqeEmbeddedPG::Close() {
    if (!Opened()) return;
    int start = TakeLock(ClusterFolder() + "/start.lock", LOCK_EX, LockWaitSeconds, "another client");
    struct TUnlock {
        int& Start;
        int& Users;
        ~TUnlock() {
            ReleaseLock(Users);
            ReleaseLock(Start);
        }
    } unlock{start, FUsersLock};
    std::error_code error;
    // Alone when the shared lock becomes exclusive at once.
    const bool alone = ::flock(FUsersLock, LOCK_EX | LOCK_NB) == 0;
    if (alone && fs::exists(ClusterFolder() + "/started", error)) StopServer();
}
