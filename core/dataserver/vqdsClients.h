#pragma once

// The client half of the data server's command set: one function per
// command over a process-wide pool of TCP streams (one per server address
// and port, shared by every connection of the process), and the reading of
// result sets.
//
//   vqdsClients::SetSecret("the server's Secret");
//   TvqdsConnectionInfo info = vqdsConnect("127.0.0.1", "979", "PostgreSQL", "firm", "5432", "u", "p", "app");
//   info.CheckError();
//   std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select 1");
//
// Each exchange holds its stream's lock from the request line to the end of
// the reply. Every request line carries the secret set here as its password;
// every request on a handle carries the handle's token.

#include "framework/protocols/pdcClasses.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqdsClients {
// The secret sent as the request line's password (empty by default).
void SetSecret(const std::string& Secret);
std::string Secret();
// TLS to the data servers (a server whose settings name a CertificateFile
// speaks only TLS). With Use on, every stream made from now on starts TLS and
// verifies the server's certificate: its chain against TrustFile (PEM CA
// certificates; empty: the system's trusted authorities) and its name, or
// the address connected to. A server that fails the check is never sent a
// request. Streams already pooled keep what they were made with.
void SetTLS(bool Use, const std::string& TrustFile = {});
bool UseTLS();
// TLS to one server only, as SetTLS does for all: streams made from now on to
// Host at Port ("": the default port) start TLS and verify it against
// TrustFile, whatever SetTLS says, while the process's other servers keep
// what they were given. With Use off that server follows SetTLS again.
void SetTLSFor(const std::string& Host, const std::string& Port, bool Use, const std::string& TrustFile = {});
bool UseTLSFor(const std::string& Host, const std::string& Port);
inline constexpr std::string_view DefaultPort = "979";
// The read time-out (seconds) of streams made while vqdsTempReadTimeOut is 0.
inline constexpr Integer DefaultReadTimeOut = 20;
// The statement that answers the next identifier of Name on the engine the
// server opens for Driver. PostgreSQL: the sequence Name (Step 0 its current
// value, 1 the next, any other Step the value Step ahead). Firebird: the
// generator Name moved by Step. SQLite, which has no sequences: the largest
// rowid of the table Name plus Step (0 for an empty table).
std::string NextIDSQL(const std::string& Driver, const std::string& Name, Integer Step);
} // namespace vqdsClients

// A read time-out (seconds) for the next stream created, used once.
extern std::atomic<Integer> vqdsTempReadTimeOut;

struct TvqdsConnectionInfo {
    std::string Host;
    std::string ServicePort;
    std::string Driver;
    std::string DBName;
    std::string DBPort;
    std::string DBUser;
    std::string DBPass; // kept: Reconnect sends it again
    std::string ServerID;
    std::string Token;
    std::string Error;
    Integer Handle = 0;
    Integer TRHandle = 0;
    UInt64 HID = 0;

    void Clear() { *this = TvqdsConnectionInfo(); }
    // Raises Error when it is not empty.
    void CheckError() const;
    void FreeClientStream() const;
};

enum TvqdsTRAction : int { ctaCommit, ctaRollback };

// One cell of a result row: a view into the statement's row text.
struct TvqdsCell {
    std::string_view Data;
    bool IsNull() const { return Data == sNullString; }
    std::string Value() const { return std::string(Data); }
};

// The rows of a result as UTF-8 text: cells apart by U+E001, each row ended by U+E002.
class TvqdsBuffer {
public:
    std::string& Text() { return FText; }
    const std::string& Text() const { return FText; }
    bool Empty() const { return FText.empty(); }
    void First();
    void Next();
    bool Eof() const { return !FRow || *FRow >= FText.size(); }
    Integer RecCount() const { return FRecCount; }
    Integer CellCount() const { return FCellCount; }
    std::vector<TvqdsCell> Chop() const;
    // Chop for a result of FieldCount fields: the cells a short row lacks read as null.
    std::vector<TvqdsCell> Chop(Integer FieldCount) const;

private:
    std::string FText;
    std::optional<size_t> FRow;
    size_t FRecLen = 0;
    Integer FRecCount = 0;
    Integer FCellCount = 0;
};

class TvqdsStatement {
public:
    TvqdsStatement();
    ~TvqdsStatement();
    TStreamDataHeaders& Fields() { return *FFields; }
    const TStreamDataHeaders& Fields() const { return *FFields; }
    TStreamDataHeaders& Notices() { return *FNotices; }
    const TStreamDataHeaders& Notices() const { return *FNotices; }
    TvqdsBuffer& Data() { return FData; }
    const TvqdsBuffer& Data() const { return FData; }
    std::string ErrorMsg;
    // From the reply's "Database"/"RowsChanged".
    Integer AffectedRows = 0;
    bool Eof() const { return !ErrorMsg.empty() || FData.Empty(); }

private:
    std::unique_ptr<TStreamDataHeaders> FFields;
    std::unique_ptr<TStreamDataHeaders> FNotices;
    TvqdsBuffer FData;
};

// One TCP connection to a data server.
class TvqdsClientStream : public TpdcClientSocketStream {
public:
    TvqdsClientStream(const std::string& Address, const std::string& Port);
    ~TvqdsClientStream() override;
    std::string ClassName() const override { return "TvqdsClientStream"; }
    // The pooled stream for (Host, Port), else a new one connected and pooled.
    static TvqdsClientStream* ConnectTo(const std::string& Host, const std::string& Port);
    // A liveness probe: "C" answered "O" within a second.
    bool Check();

protected:
    // The connected socket, with TLS started on it when UseTLS is on.
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override;

private:
    std::shared_ptr<TContext> FContext; // TLS: outlives the socket
};

class TClientStreamPooling {
public:
    TvqdsClientStream* Find(const std::string& Host, const std::string& Port);
    TvqdsClientStream* Find(UInt64 HID);
    void Add(std::unique_ptr<TvqdsClientStream> Stream);
    void FreeClientStream(const std::string& Host, const std::string& Port);
    void FreeClientStream(UInt64 HID);
    Integer Count();
    std::recursive_mutex& Lock() { return FLock; }

private:
    std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TvqdsClientStream>> FStreams;
};

TClientStreamPooling& ClientStreamPooling();

std::string vqdsStatus(const std::string& Host, const std::string& Port, const std::string& AdminSecret);
TvqdsConnectionInfo vqdsConnect(const std::string& Host, const std::string& ServicePort, const std::string& Driver,
                                const std::string& Resource, const std::string& DBPort, const std::string& DBUser,
                                const std::string& DBPass, const std::string& AppName);
bool vqdsDisconnect(TvqdsConnectionInfo& Info);
bool vqdsReset(TvqdsConnectionInfo& Info);
Integer vqdsPrepareSQL(const TvqdsConnectionInfo& Info, const std::string& SQL);
Integer vqdsUnPrepareSQL(const TvqdsConnectionInfo& Info, Integer CmdHandle);
// Raises the server's error when it refuses (a refused transaction is no success).
Integer vqdsOpenTransacrion(const TvqdsConnectionInfo& Info, const std::string& Params);
Integer vqdsCloseTransaction(const TvqdsConnectionInfo& Info, Integer TRHandle, TvqdsTRAction Action,
                             std::string& Notices);
std::unique_ptr<TvqdsStatement> vqdsExecPreparedSQL(const TvqdsConnectionInfo& Info, Integer CmdHandle,
                                                    const TStreamDataHeaders* Params = nullptr);
std::unique_ptr<TvqdsStatement> vqdsExecuteSQL(const TvqdsConnectionInfo& Info, const std::string& SQL,
                                               const TStreamDataHeaders* Params = nullptr);
std::string vqdsExecuteScript(const TvqdsConnectionInfo& Info, const std::string& Script,
                              const std::string& ScriptName);
// A copy of the reply (its buffer inflated when compressed); nullptr when refused or unreachable.
std::unique_ptr<TStreamData> vqdsExecuteAPI(const TvqdsConnectionInfo& Info, const std::string& Name,
                                            const TStreamDataHeaders* Headers, const TBytes* Buffer = nullptr);
