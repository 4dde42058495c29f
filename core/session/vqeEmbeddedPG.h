#pragma once

// The client's own PostgreSQL cluster, used when the client is given no
// other database.
//
// The cluster lives in $XDG_DATA_HOME/Velqor/pgdata (TkvPGConsole::PGData),
// made by TkvPGConsole::CheckDB with the PostgreSQL programs of PGBin (the
// installation's "pgserver/bin", else Debian's /usr/lib/postgresql/15/bin).
// Beside it, the folder "pgcluster" (0700) keeps the superuser's generated
// password and the first administrator's (files 0600), the server log and
// the locks. The server listens on 127.0.0.1 only, on a port chosen free the
// first time and kept in the data folder's "velqor.conf"; its socket folder
// is $XDG_RUNTIME_DIR/Velqor/pgsocket (0700). Connections over TCP give the
// superuser's password (scram-sha-256); it never appears on a command line.
//
// Several clients of one user share the cluster: an exclusive lock guards
// the check-and-start, and each client holds a shared "users" lock while it
// runs. At exit a client stops the cluster only when an embedded client
// started it (a server started by hand is never stopped) and no other client
// still uses it; otherwise the last one to leave stops it.
//
// The first time, the firm database is made from the program's schema
// project (resource/*.psq) with its first administrator, whose password is
// printed once on standard output and kept 0600. The cluster's own entry is
// kept among the recent connections: at the front of an empty list, else
// updated where it stands (or added at the end), so that the connection the
// user chose last still leads the next start and the log-in dialog.

#include "platform/rtl/rtlTypes.h"

class TprmRecentItem;

#include <memory>
#include <string>

namespace vqeEmbeddedPG {

inline constexpr const char* sDatabaseName = "velqor";
inline constexpr const char* sAdministratorName = "admin";
inline constexpr const char* sSuperUser = "postgres";
inline constexpr const char* sHost = "127.0.0.1";
inline constexpr const char* sDebianPGBin = "/usr/lib/postgresql/15/bin";

// True when the command line gives no connection (no connection record, no
// "DBName", "DBHost" or "DBService") and the recent connections are empty or
// led by a connection to the local cluster (OnLocalCluster): its own firm
// database or another one made on it.
bool Wanted();

// Whether vHost and vData name the local cluster's database (the port is
// the cluster's own and may be unknown until it runs).
bool IsEmbeddedEntry(const std::string& vData, const std::string& vHost, const std::string& vUser);
// Whether the entry connects to the local cluster: host "127.0.0.1" or
// "localhost" and the cluster's port; before the cluster ever ran (no port
// known), the cluster's own entry (IsEmbeddedEntry).
bool OnLocalCluster(const TprmRecentItem& vItem);
// The index of the local cluster's own entry (its firm database on its
// host, as its superuser) in the recent connections; -1 when none.
Integer EmbeddedIndex();
// The cluster's port as its data folder keeps it; 0 before it ever ran.
Integer ClusterPort();
// Whether the cluster was made (its data folder holds a cluster).
bool ClusterMade();

} // namespace vqeEmbeddedPG

class TvqeEmbeddedPG {
public:
    // The first one made is the process's (Current) until it goes.
    TvqeEmbeddedPG();
    // Close().
    ~TvqeEmbeddedPG();
    // The client's cluster object, opened at the start or later, when the
    // user chooses the local database at the log-in; nullptr when none lives.
    static TvqeEmbeddedPG* Current();
    TvqeEmbeddedPG(const TvqeEmbeddedPG&) = delete;
    TvqeEmbeddedPG& operator=(const TvqeEmbeddedPG&) = delete;

    // Makes the cluster when it is missing, starts it unless it runs, makes
    // the firm database the first time and records the connection among the
    // recent ones. Raises EprmException with what went wrong (programs
    // missing, initdb failed, port taken, another server's lock, another
    // client holding the start lock too long).
    void Open();
    // Leaves the cluster: stops it when an embedded client started it and no
    // other client uses it. Nothing when not open.
    void Close();

    bool Opened() const { return FUsersLock >= 0; }
    // This call of Open ran initdb.
    bool Created() const { return FCreated; }
    // This call of Open started the server.
    bool Started() const { return FStarted; }
    Integer Port() const { return FPort; }
    // The superuser's password (for the connection).
    const std::string& Password() const { return FPassword; }

    // The folders and files.
    static std::string DataFolder();
    static std::string ClusterFolder();
    static std::string SocketFolder();
    static std::string ConfigFile() { return DataFolder() + "/velqor.conf"; }
    static std::string SuperUserFile() { return ClusterFolder() + "/superuser.pass"; }
    static std::string AdministratorFile() { return ClusterFolder() + "/administrator.pass"; }
    static std::string LogFile() { return ClusterFolder() + "/server.log"; }
    // Seconds Open waits for another client's start lock.
    static constexpr int LockWaitSeconds = 120;

private:
    void PreparePrograms();
    void PrepareCluster();
    bool ServerRunning();
    void StartServer();
    void StopServer();
    void PrepareDatabase();
    void RecordRecent();

    int FStartLock = -1;
    int FUsersLock = -1;
    bool FCreated = false;
    bool FStarted = false;
    Integer FPort = 0;
    std::string FPassword;
};
