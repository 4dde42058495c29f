#pragma once

// The client side of the TCP layer: a socket stream that opens its connection
// to an address and port on Connect (TkvClientSocket), client connection
// threads (TkvClientConnection, TkvClient) and the set that owns them
// (TkvClients).
//
//   TkvClientSocket client("example.org:8080", "80", {});
//   client.Connect();              // raises "Connect failed [#<code>]"
//   client.WriteUTF8Line("hello");
//
// A client connection is made with rtl::NewFreeOnTerminate (AddConnection
// does it through CreateConnection): it is listed in its set once, from its
// creation until it is freed, and frees itself when its thread ends, unless
// the set's Shutdown stops and frees it first.

#include "base/net/kvServers.h"
#include "base/net/kvSockets.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TkvClients;

// A socket stream that connects to Address and Port (optionally from the local
// IPv4 BindAddress) with the stream's Options, ConnectTimeout and ReadTimeout.
class TkvClientSocket : public TkvSocketStream {
public:
    // A port inside AAddress ("host:port", "[v6]:port") wins over APort.
    TkvClientSocket(const std::string& AAddress, const std::string& APort, TkvsoOptions AOptions);
    // The port, when any, is the one inside AAddress.
    TkvClientSocket(const std::string& AAddress, TkvsoOptions AOptions);
    std::string ClassName() const override { return "TkvClientSocket"; }

    // A stream to Host, on DefaultPort when Host holds no port.
    static std::unique_ptr<TkvClientSocket> CreateBy(const std::string& Host, const std::string& DefaultPort,
                                                     TkvsoOptions AOptions);

    const std::string& Address() const { return FAddress; }
    // Raises EkvException "Can not change Address value when active" for a
    // different value while connected.
    void SetAddress(const std::string& Value);
    const std::string& BindAddress() const { return FBindAddress; }
    // Raises EkvException "Can not change Address value when active".
    void SetBindAddress(const std::string& Value);
    const std::string& Port() const { return FPort; }
    // Raises EkvException "Can not change Port value when active".
    void SetPort(const std::string& Value);
    // "address:port", the address bracketed when it is IPv6; the address alone
    // without a port.
    std::string FullAddress() const;
    // Splits the text into Address and (when present) Port; raises EkvException
    // "Can not change Address value when active" while connected.
    void SetFullAddress(const std::string& Value);

protected:
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override;

private:
    std::string FAddress;
    std::string FBindAddress;
    std::string FPort;
};

// A client connection thread; it frees itself when its thread ends and is
// listed in its set (when it has one) from its creation until it is freed.
class TkvClientConnection : public TkvConnection {
public:
    explicit TkvClientConnection(TkvClients* AOwner);
    ~TkvClientConnection() override;
    std::string ClassName() const override { return "TkvClientConnection"; }

    TkvClients* Owner() const;
    // Registers with the set, once.
    void Created() override;
};

// A client connection with log lines delivered to DoLog on the main thread.
class TkvClient : public TkvClientConnection {
public:
    explicit TkvClient(TkvClients* AOwner);
    ~TkvClient() override;
    std::string ClassName() const override { return "TkvClient"; }

    // Queues a line for DoLog on the main thread.
    void Log(const std::string& S);
    // The client's own lock, or its set's lock when it has a set.
    TkvCriticalSection& Lock();

protected:
    virtual void DoLog(const std::string& /*S*/) {}
    // No line reaches DoLog from now on; a line being delivered is waited for.
    // A descendant whose DoLog uses its own members calls it in its destructor.
    void StopLog();

private:
    struct TLogRelay;
    std::unique_ptr<TkvCriticalSection> FLock; // only without a set
    std::shared_ptr<TLogRelay> FLogRelay;      // LogMessages, shared with the calls posted to the main thread
};

// A set of client connections. Starting the set's thread (or destroying the
// set) ends all its connections.
class TkvClients : public TkvConnections {
public:
    TkvClients() = default;
    ~TkvClients() override;
    std::string ClassName() const override { return "TkvClients"; }

    std::function<void(TkvConnection* Connection, const std::string& S)> OnLog;
    std::function<void(TkvClients* Sender)> OnChanged;

    TkvsoOptions Options() const { return FOptions; }
    void SetOptions(TkvsoOptions Value) { FOptions = Value; }
    // The set's thread has not been told to stop.
    bool Connected() const { return !Terminated(); }

    // Lists the connection once, then calls OnChanged in the adding thread.
    bool Add(TkvConnection* Connection) override;
    // Calls OnLog under the set's lock, so that handlers of one set never overlap.
    void Log(TkvConnection* Connection, const std::string& S);
    // A new connection from CreateConnection, started. Raises EInvalidCast
    // when CreateConnection makes something that is no client connection.
    TkvClientConnection* AddConnection(const std::string& Port, const std::string& Address);
    // Stops, waits for and frees every connection; then OnChanged.
    void Shutdown();

protected:
    // A new client connection, made with rtl::NewFreeOnTerminate(this).
    virtual TkvConnection* CreateConnection() = 0;
    void Execute() override;

private:
    TkvsoOptions FOptions;
};
