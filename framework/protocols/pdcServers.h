#pragma once

// The server side of the data-command protocol: a TCP server with one
// listener thread and one thread per connection. A connection reads request
// lines ending in a carriage return: "C" is answered "O", "V" with the
// server's start stamp, "D" (Data) runs the command registered under the
// request message's name and writes its answer; any other command is answered
// "Invalid Headers" after one second.
//
//   auto server = rtl::New<TpdcDataCommandServer>();
//   server->SetPort("979");
//   server->RegisterCommand<TMyCommand>("Mine");
//   server->Start(true);
//
// Safety. The server listens on 127.0.0.1 unless SetBind says otherwise.
// With a Password set, a request line whose "Password" differs (compared
// exactly, in constant time) is refused and its connection closed. A request
// line longer than MaxRequestLine, or a body that breaks the framing (see
// pdcClasses.h), closes the connection. So do the server's time-outs: no next
// request line begun within IdleTimeout of the last request, a request line
// not ended within LineTimeout of its first byte, a body not whole within
// BodyTimeout; silent clients cannot keep their places (MaxConnections) for
// ever. A time-out of -1 waits without limit. While a client accepted over
// MaxConnections waits for a place, a connection idle for a second or more
// between requests gives its place up, one for each waiting client.

#include "base/net/kvServers.h"
#include "framework/objects/prmClasses.h"
#include "framework/protocols/pdcClasses.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class TpdcDataCommand;
class TpdcDataCommandConnection;
class TpdcDataCommandListener;
class TpdcDataCommandServer;

RTL_DECLARE_EXCEPTION(TpdcDataCommandExceotion, Exception);

namespace pdcServers {
// The longest request line read (bytes, without its carriage return).
inline constexpr Integer MaxRequestLine = 4096;
// The servers' default time-outs (ms): a kept client may rest five minutes
// between its requests; a line or a body that stalls is let go sooner.
inline constexpr Integer DefaultIdleTimeout = 300000;
inline constexpr Integer DefaultLineTimeout = 30000;
inline constexpr Integer DefaultBodyTimeout = 300000;

// The time-outs a connection works by (ms; -1: none).
struct TTimeouts {
    Integer Idle = DefaultIdleTimeout;
    Integer Line = DefaultLineTimeout;
    Integer Body = DefaultBodyTimeout;
};
} // namespace pdcServers

// Makes a command for a connection: the registry's class references.
using TpdcDataCommandClass = std::function<std::unique_ptr<TpdcDataCommand>(TpdcDataCommandConnection*)>;

class TpdcDataCommandClassItem : public TObject {
public:
    TpdcDataCommandClassItem(std::string AName, TpdcDataCommandClass AClass)
        : Name(std::move(AName)), CommandClass(std::move(AClass)) {}
    std::string ClassName() const override { return "TpdcDataCommandClassItem"; }
    std::string Name;
    TpdcDataCommandClass CommandClass;
};

class TpdcDataCommandClasses : public TprmObjectList<TpdcDataCommandClassItem> {
public:
    std::string ClassName() const override { return "TpdcDataCommandClasses"; }
    // The entry of that name, ignoring case; nullptr when none.
    TpdcDataCommandClassItem* Find(std::string_view Name) const;
};

class TpdcRoleList;

// A named value attached to a connection.
class TpdcRole : public TObject {
public:
    TpdcRole(TpdcRoleList* AList, std::string AName, std::string AValue)
        : List(AList), Name(std::move(AName)), Value(std::move(AValue)) {}
    std::string ClassName() const override { return "TpdcRole"; }
    // The value is empty or equals AValue, ignoring case.
    bool Accepted(std::string_view AValue) const;

    TpdcRoleList* List;
    std::string Name;
    std::string Value;
};

class TpdcRoleList : public TprmObjectList<TpdcRole> {
public:
    std::string ClassName() const override { return "TpdcRoleList"; }
    // A new role appended to the list, which owns it.
    TpdcRole* AddRole(const std::string& Name, const std::string& Value);
    // The first role of the name (ignoring case), or nullptr.
    TpdcRole* Find(std::string_view Name) const;
    std::string GetAsString(std::string_view Name) const;
    // The first role of the name decides; True when there is none.
    bool Accepted(std::string_view Name, std::string_view Value) const;
};

class TpdcDataCommandServer : public TkvEventServer {
public:
    TpdcDataCommandServer();
    ~TpdcDataCommandServer() override;
    std::string ClassName() const override { return "TpdcDataCommandServer"; }
    // Makes the registry; binds 127.0.0.1.
    void Created() override;

    // The stamp of the last start, yymmddhhnnsszzz (local time).
    const std::string& ServerID() const { return FServerID; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }
    // The largest size field and inflated body of a request (bytes).
    Int64 MaxMessageSize() const { return FMaxMessageSize.load(std::memory_order_relaxed); }
    void SetMaxMessageSize(Int64 Value) { FMaxMessageSize.store(Value, std::memory_order_relaxed); }
    // The longest rest between two requests of a connection, from the end of
    // one to the first byte of the next (ms; -1: none).
    Integer IdleTimeout() const { return FIdleTimeout.load(std::memory_order_relaxed); }
    void SetIdleTimeout(Integer Value) { FIdleTimeout.store(Value, std::memory_order_relaxed); }
    // The longest a request line may take from its first byte to its carriage return.
    Integer LineTimeout() const { return FLineTimeout.load(std::memory_order_relaxed); }
    void SetLineTimeout(Integer Value) { FLineTimeout.store(Value, std::memory_order_relaxed); }
    // The longest a request body may take to come whole.
    Integer BodyTimeout() const { return FBodyTimeout.load(std::memory_order_relaxed); }
    void SetBodyTimeout(Integer Value) { FBodyTimeout.store(Value, std::memory_order_relaxed); }
    // The three as a new connection takes them.
    pdcServers::TTimeouts Timeouts() const { return {IdleTimeout(), LineTimeout(), BodyTimeout()}; }
    TpdcDataCommandListener* DBListener() const;
    TpdcDataCommandListener* GetDBListener() const { return DBListener(); }

    // Registers a command under a name; returns its index. Raises
    // TpdcDataCommandExceotion "Server is Active" while active and
    // "Command already exists: <name>" for a name registered (ignoring case).
    Integer RegisterCommand(const std::string& Name, TpdcDataCommandClass CommandClass);
    template <typename T> Integer RegisterCommand(const std::string& Name) {
        return RegisterCommand(Name, [](TpdcDataCommandConnection* Connection) -> std::unique_ptr<TpdcDataCommand> {
            return rtl::New<T>(Connection);
        });
    }
    // The class registered under the name, or an empty one.
    TpdcDataCommandClass FindCommandClass(std::string_view Name) const;

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override;
    // Stamps ServerID, different from the last one.
    void DoStart() override;

private:
    std::unique_ptr<TpdcDataCommandClasses> FCommands;
    std::string FServerID;
    std::string FPassword;
    std::atomic<Int64> FMaxMessageSize{pdcClasses::MaxMessageSize.load()};
    std::atomic<Integer> FIdleTimeout{pdcServers::DefaultIdleTimeout};
    std::atomic<Integer> FLineTimeout{pdcServers::DefaultLineTimeout};
    std::atomic<Integer> FBodyTimeout{pdcServers::DefaultBodyTimeout};
};

// The listener of a command server: makes each connection's stream (end of
// line a carriage return) and connection (with the roles "Server.Password"
// and "Server.ID"), and its commands.
class TkvCustomDataCommandListener : public TkvListener {
public:
    std::string ClassName() const override { return "TkvCustomDataCommandListener"; }
    TpdcDataCommandServer* Server() const { return dynamic_cast<TpdcDataCommandServer*>(TkvListener::Server()); }
    TpdcDataCommandServer* GetServer() const { return Server(); }
    virtual TpdcDataCommandClass GetCommandClass(std::string_view Name) = 0;
    // A new command of the class registered under the name; nullptr when none.
    std::unique_ptr<TpdcDataCommand> CreateCommand(TpdcDataCommandConnection* Connection, std::string_view Name);

protected:
    void Execute() override;
    std::unique_ptr<TkvConnectionStream> DoCreateStream(std::unique_ptr<TkvCustomSocket> ASocket) override;
    TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) override;
    void DropConnections() override;
};

class TpdcDataCommandListener : public TkvCustomDataCommandListener {
public:
    ~TpdcDataCommandListener() override;
    std::string ClassName() const override { return "TpdcDataCommandListener"; }
    TpdcDataCommandClass GetCommandClass(std::string_view Name) override;
    // 1, 2, 3 ... from any thread.
    UInt64 NewHandle() { return FHandle.fetch_add(1, std::memory_order_acq_rel) + 1; }

private:
    std::atomic<UInt64> FHandle{0};
};

// One client: its thread reads request lines and answers them.
class TpdcDataCommandConnection : public TkvServerConnection {
public:
    TpdcDataCommandConnection(TkvListener* AOwner, std::unique_ptr<TkvConnectionStream> AStream);
    ~TpdcDataCommandConnection() override;
    std::string ClassName() const override { return "TpdcDataCommandConnection"; }

    // The pairs of the current request line and "RemoteIP".
    TStringList& Headers() { return FHeaders; }
    TpdcRoleList& Roles() { return FRoles; }
    std::string AsString(const std::string& Name) const { return FHeaders.Values(Name); }
    void SetAsString(const std::string& Name, const std::string& Value) { FHeaders.SetValue(Name, Value); }
    std::string Command() const { return AsString("command"); }
    std::string Protocol() const { return AsString("protocol"); }
    // dpJSON for the protocol "json" (any case), else dpVQL.
    TDataProtocol DataProtocol() const;
    TpdcDataCommandListener* Listener() const { return dynamic_cast<TpdcDataCommandListener*>(Owner()); }
    TpdcDataCommandListener* GetListener() const { return Listener(); }
    // Set by the listener from its server before the connection's thread runs.
    const pdcServers::TTimeouts& Timeouts() const { return FTimeouts; }
    void SetTimeouts(const pdcServers::TTimeouts& Value) { FTimeouts = Value; }

    // Reads one request line into Headers and checks it (AcceptHeaders); a
    // refused or overlong line closes the connection.
    [[nodiscard]] bool LoadHeaders();
    // The password role accepts the line's "Password": an empty role accepts
    // all, a set one only the same text (exact, constant time).
    [[nodiscard]] bool AcceptHeaders() const;

protected:
    // The base's wait for the first bytes; the idle time starts after it.
    void Prepare() override;
    void Process() override;
    void HandleException(const std::exception& E) override;

private:
    // The bytes up to the carriage return; false when none came. Past the
    // idle or the line time-out the connection is closed.
    bool ReadRequestLine(std::string& Line);
    // Between requests: disconnects when the listener has a client waiting
    // for a place and this connection is the one to give its own up.
    void GiveUpPlaceWhenWanted();
    // What is left of the idle time-out since the last request (ms; -1: none).
    Integer IdleLeft() const;
    void WriteRaw(std::string_view Text);
    void ExchangeMessage();
    // Runs the command for the request; its answer, or the failure's message.
    void RunCommand(TpdcDataCommand& Command, TStreamDataWriter& Request);

    TStringList FHeaders;
    TpdcRoleList FRoles;
    pdcServers::TTimeouts FTimeouts;
    std::chrono::steady_clock::time_point FIdleSince = std::chrono::steady_clock::now();
};

// The base of every command: one object serves one message request, in its
// connection's thread.
class TpdcDataCommand : public TprmObject {
public:
    explicit TpdcDataCommand(TpdcDataCommandConnection* AConnection);
    std::string ClassName() const override { return "TpdcDataCommand"; }

    TpdcDataCommandConnection* Connection() const { return FConnection; }
    // Set by a descendant: the command runs under the listener's lock.
    bool Locking() const { return FLocking; }
    void SetLocking(bool Value) { FLocking = Value; }
    // The request message, valid while the command runs.
    TStreamData* Request() const { return FRequest; }
    void SetRequest(TStreamData* Value) { FRequest = Value; }
    const std::string& ServerID() const { return FServerID; }
    const std::string& ServerPassword() const { return FServerPassword; }

    void Prepare() { DoPrepare(); }
    // Fills the answer: Name "OK" (or SysError on it), headers and Buffer.
    virtual void Execute(TStreamData& /*Answer*/) {}
    virtual std::string GetCommandName() const { return ClassName(); }
    std::string RemoteIP() const;
    bool Connected() const;
    // Closes the connection's stream for reading and writing.
    void Shutdown();

    std::string GetAsString(std::string_view Group, std::string_view Name) const;
    Integer GetAsInteger(std::string_view Group, std::string_view Name) const;
    Cardinal GetAsCardinal(std::string_view Group, std::string_view Name) const;
    bool GetAsBoolean(std::string_view Group, std::string_view Name) const;
    Currency GetAsCurrency(std::string_view Group, std::string_view Name) const;
    double GetAsDouble(std::string_view Group, std::string_view Name) const;
    TDateTime GetAsDateTime(std::string_view Group, std::string_view Name) const;

protected:
    virtual void DoPrepare() {}

private:
    TpdcDataCommandConnection* FConnection;
    bool FLocking = false;
    TStreamData* FRequest = nullptr;
    std::string FServerID;
    std::string FServerPassword;
};
