#pragma once

// The data server: a data-command server that opens PostgreSQL, Firebird and
// SQLite connections for its clients and runs their statements, transactions,
// scripts and large-object calls. A client's database connection is a
// registered connection under a numeric handle, independent of the TCP
// session that carries its requests.
//
//   auto server = rtl::New<TvqDBServer>("/etc/velqor/vqdataserver.conf");
//   server->Start(true);
//
// Safety. The server listens on 127.0.0.1 unless the .conf names a "Bind"
// address. With a "Secret" every request line must carry it as its password
// (else the connection closes). Connect answers a random token beside the
// handle, and every request on that handle must carry it ("Database"/"Token"):
// handles are counted, tokens are not guessed. Reconnect opens the database
// again with the credentials it carries. SQLite resources are relative paths
// inside the folders of "SQLiteFolders" (no "..", no ATTACH). Status answers
// only a request that carries "AdminSecret". Error replies hold the error
// text alone; logged SQL is one line, cut short and without passwords.
//
// Limits. A request's inflated data (a script, a large object) stops at
// "MaxInflatedSize" bytes, a request message at "MaxMessageSize", the TCP
// sessions at "MaxConnections", the databases of one peer at
// "MaxPeerConnections" (checked before a database is opened). Failed
// log-ins to PostgreSQL and Firebird are counted per user name and per
// address (TLoginThrottle): past the limit a Connect is refused unchecked
// for a lock that doubles. The transactions of a connection whose TCP session
// closed are rolled back "OrphanGrace" seconds later, unless another session
// took the connection up meanwhile.

#include "framework/protocols/pdcServers.h"

#include "base/commons/kvLoginThrottle.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;

namespace vqdsServer {
// A registered connection idle for longer than this many seconds is dead.
inline constexpr Int64 DefaultDeadAge = 900;
// The server's clock in Unix seconds (UTC); tests put a clock of their own.
using TClock = std::function<Int64()>;
void SetClock(TClock Clock);
Int64 NowUnix();
// The SQL text as a log line: one line, no '%', at most 200 characters, the
// text after "password" (any case) masked.
std::string LogSQL(std::string_view SQL);
// A random token of 32 hexadecimal characters.
std::string NewToken();

// The TCP sessions of a server that closed, with the time each closed. A
// session's thread writes to it when it ends; the reaper reads it. Sessions
// hold it weakly, so a session outliving its server writes nowhere.
class TSessionBook {
public:
    void Closed(Int64 Session);
    // Takes out the sessions closed before Before (whole seconds, so a
    // session is kept at least the grace asked).
    std::set<Int64> TakeClosed(Int64 Before);

private:
    std::mutex FLock;
    std::map<Int64, Int64> FClosed;
};
} // namespace vqdsServer

// The settings of a data server, read from its .conf (name=value lines).
struct TvqdsSettings {
    std::string ServiceName;
    std::string PGHost;
    std::string FBHost;
    std::string Port = "979";
    std::string Bind = "127.0.0.1";
    std::string Secret;
    std::string AdminSecret;
    std::vector<std::string> SQLiteFolders;
    Integer MaxPeerConnections = 64;
    Int64 DeadAge = vqdsServer::DefaultDeadAge;
    Integer ReapInterval = 60; // seconds between two runs of the reaper
    // The longest inflated data of one request (bytes).
    Int64 MaxInflatedSize = Int64{128} << 20;
    // The largest request message (size fields and inflated body, bytes).
    Int64 MaxMessageSize = Int64{256} << 20;
    // TCP sessions served at once.
    Integer MaxConnections = 1024;
    // Seconds after its TCP session closed until a connection's transactions are rolled back.
    Integer OrphanGrace = 30;
    // Failed log-ins (MaxFailures, MaxAddressFailures, LockSeconds, MaxLockSeconds, ForgetSeconds).
    TLoginThrottleSettings Login;
    std::string CertificateFile;
    std::string PrivateKeyFile;

    // Reads the file; false when it does not exist. Raises for a bad value.
    bool Load(const std::string& FileName);
};

// One registered client connection.
class TvqdsConnection {
public:
    TvqdsConnection(std::unique_ptr<TkvcSQLConnection> AConnection, Cardinal AHandle, std::string ARemoteIP,
                    std::string AToken);
    ~TvqdsConnection();
    TvqdsConnection(const TvqdsConnection&) = delete;
    TvqdsConnection& operator=(const TvqdsConnection&) = delete;

    TkvcSQLConnection& Connection() const { return *FConnection; }
    Cardinal Handle() const { return FHandle; }
    const std::string& RemoteIP() const { return FRemoteIP; }
    const std::string& Token() const { return FToken; }
    // The token given matches (constant time).
    bool Accepts(std::string_view Token) const;

    void HitLastAccess() { FLastAccess.store(vqdsServer::NowUnix()); }
    // The TCP session that carried the last request (0: none).
    Int64 Session() const { return FSession.load(); }
    void SetSession(Int64 Value) { FSession.store(Value); }
    Int64 LastAccess() const { return FLastAccess.load(); }
    Int64 Age() const { return vqdsServer::NowUnix() - LastAccess(); }

    // The registered transaction, else the connection's own one.
    TkvcSQLTransaction& FindTransaction(Integer Handle);
    Cardinal OpenTransaction(const std::string& Params);
    // Commits or rolls back and frees the registered transaction; false when none.
    [[nodiscard]] bool CloseTransaction(Integer Handle, bool Commit);
    Cardinal PrepareSQL(TkvcSQLTransaction& Transaction, const std::string& SQL);
    TkvcSQLCommand* FindCommand(Integer Handle);
    void UnPrepareSQL(Integer Handle);
    // Rolls back and frees every registered transaction (and the commands).
    void FreeTransactions();
    // Rolls back the registered transactions (freed) and the connection's
    // own one; the number of transactions that were open.
    Integer RollBackOrphaned();
    Integer CommandCount() const { return static_cast<Integer>(FCommands.size()); }
    Integer TransactionCount() const { return static_cast<Integer>(FTransactions.size()); }

    std::recursive_mutex& Lock() { return FLock; }

private:
    Cardinal NewVQDSHandle() { return FHandles.fetch_add(1) + 1; }
    void FreeQuietly(const char* What, const std::function<void()>& Free);

    std::unique_ptr<TkvcSQLConnection> FConnection;
    Cardinal FHandle;
    std::string FRemoteIP;
    std::string FToken;
    std::atomic<Int64> FLastAccess;
    std::atomic<Int64> FSession{0};
    std::atomic<Cardinal> FHandles{0};
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
    std::map<Cardinal, std::unique_ptr<TkvcSQLTransaction>> FTransactions;
    std::map<Cardinal, std::unique_ptr<TkvcSQLCommand>> FCommands;
    std::recursive_mutex FLock;
};

using TvqdsConnectionRef = std::shared_ptr<TvqdsConnection>;

// The server's listener: every TCP session it accepts gets, besides the
// framework's roles, "Server.PGHost" and "Server.FBHost" with the server's
// two host settings; a session's commands open their databases there.
class TvqCommandListener : public TpdcDataCommandListener {
public:
    std::string ClassName() const override { return "TvqCommandListener"; }

protected:
    TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) override;
};

class TvqDBServer : public TpdcDataCommandServer {
public:
    // ConfigFile empty: the running program's path with ".conf".
    explicit TvqDBServer(std::string ConfigFile = {});
    ~TvqDBServer() override;
    std::string ClassName() const override { return "TvqDBServer"; }
    void Created() override;

    const TvqdsSettings& Settings() const { return FSettings; }
    const std::string& ConfigFile() const { return FConfigFile; }
    const std::string& ServiceName() const { return FSettings.ServiceName; }
    std::string PGHost() const { return FSettings.PGHost.empty() ? "127.0.0.1" : FSettings.PGHost; }
    std::string FBHost() const { return FSettings.FBHost.empty() ? "127.0.0.1" : FSettings.FBHost; }

    // --- the registry
    TvqdsConnectionRef FindConnection(Cardinal Handle);
    // Raises "Too many connections from <ip>" past MaxPeerConnections.
    void RegisterConnection(TvqdsConnectionRef Connection);
    // Raises as RegisterConnection when the peer has no room for one more.
    void CheckPeerRoom(const std::string& RemoteIP);
    TvqdsConnectionRef RemoveConnection(Cardinal Handle);
    // Takes every dead connection out of the registry.
    std::vector<TvqdsConnectionRef> EnumDeadConnections();
    void DeleteDeadConnections() { EnumDeadConnections(); }
    Integer ConnectionCount();
    // The connection list as JSON text (handles, peers, last access, counts).
    std::string StatusText();
    // Frees a registered connection's objects, logging what fails.
    void FreeConnection(TvqdsConnectionRef Connection);
    // A new connection handle of this run (1, 2, ...).
    Cardinal NewConnectionHandle() { return FHandles.fetch_add(1) + 1; }

    // --- sessions and log-ins
    Int64 NewSessionID() { return FSessionIDs.fetch_add(1) + 1; }
    const std::shared_ptr<vqdsServer::TSessionBook>& Sessions() const { return FSessions; }
    // Rolls back the transactions of connections whose session closed
    // OrphanGrace seconds ago or more and that no session took up since.
    void RollBackOrphans();
    TLoginThrottle& LoginThrottle() { return *FLoginThrottle; }

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override;
    void DoStart() override;
    void DoLog(const std::string& Text) override;

private:
    void FreeAllConnections();
    void RunReaper();
    void StopReaper();

    std::string FConfigFile;
    TvqdsSettings FSettings;
    std::mutex FRegistryLock;
    std::map<Cardinal, TvqdsConnectionRef> FRegistry;
    std::atomic<Cardinal> FHandles{0};
    std::atomic<Int64> FSessionIDs{0};
    std::shared_ptr<vqdsServer::TSessionBook> FSessions = std::make_shared<vqdsServer::TSessionBook>();
    std::unique_ptr<TLoginThrottle> FLoginThrottle = std::make_unique<TLoginThrottle>();
    std::mutex FReaperLock;
    std::condition_variable FReaperWake;
    bool FReaperStop = false;
    std::thread FReaper;
};
