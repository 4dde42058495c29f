#pragma once

// The TCP layer: the process-wide socket layer that makes bound, accepted and
// connected sockets (kvSockets::WallSocket()), the socket object that owns one
// handle and reports every operation as a TkvError, and the buffered socket
// stream that servers and clients read and write.
//
// POSIX sockets underneath: waits are poll() on one socket, sends never raise
// SIGPIPE (MSG_NOSIGNAL; TLS writes go through OpenSSL, whose start-up ignores
// SIGPIPE), handles are close-on-exec. Error codes are errno
// values; a host name that cannot be resolved reports getaddrinfo's EAI_ code
// (negative).
//
// Threads. A socket and its stream are worked by one thread at a time. The one
// call another thread may make is Interrupt(): it shuts the connection down
// without closing the handle, which wakes a thread blocked in a wait, an
// accept or a receive on it; that thread then closes the socket itself, so a
// handle number is never closed under a thread that still uses it.

#include "base/commons/kvStreams.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

RTL_DECLARE_EXCEPTION(EkvException, Exception);
RTL_DECLARE_EXCEPTION(EkvSocketException, Exception);

// Socket and stream options.
enum TkvsoOption : int {
    soReuseAddr,       // kept for callers: every listening socket reuses its address (SO_REUSEADDR)
    soKeepAlive,       // SO_KEEPALIVE
    soNagle,           // keep Nagle's algorithm; without it TCP_NODELAY is set on
    soQuickAck,        // TCP_QUICKACK
    soWaitBeforeRead,  // no receive time-out on the socket: the stream waits up to ReadTimeout before each read
    soWaitBeforeWrite, // the stream waits up to WriteTimeout before each write
    soCloseTimeout,    // a read that times out disconnects the stream
    soSSL,             // TLS starts when the socket is prepared
    soSSLDebug,        // carried for TLS diagnostics
};
using TkvsoOptions = TSet<TkvsoOption, 9>;

// Result of every socket operation; erClosed and erInvalid are fatal. A
// status: every call that returns one is looked at ([[nodiscard]]).
enum [[nodiscard]] TkvError : int { erSuccess, erTimeout, erClosed, erInvalid };

// What has been shut down on a socket.
enum TkvSocketState : int { sdReceive, sdSend, sdClose };
using TkvSocketStates = TSet<TkvSocketState, 3>;

enum TSocketFamily : int { sfIPv4, sfIPv6 };
enum TSelectCheck : int { slRead, slWrite };
// A connected client socket, a socket accepted by a server, a listening socket.
enum TSocketKind : int { skClient, skServer, skListener };

using TSocketHandle = int;

namespace kvSockets {

// The handle value that holds no socket.
inline constexpr TSocketHandle NoSocket = -1;

} // namespace kvSockets

// One socket handle, owned. Every operation reports a TkvError; a fatal result
// (erClosed, erInvalid) of a receive, send, wait, listen or shut-down closes the
// socket at once. With TLS on (EnableSSL), receives and sends go through the
// TLS connection.
class TkvCustomSocket : public TObject {
public:
    TkvCustomSocket(TSocketHandle Handle, TkvsoOptions Options, TSocketKind Kind, std::string HostAddress,
                    std::string HostName, TSocketFamily Family);
    // Closes an active socket (after TLS's close notify) and frees the TLS
    // connection and a context of its own.
    ~TkvCustomSocket() override;
    std::string ClassName() const override { return "TkvCustomSocket"; }

    TkvsoOptions Options() const { return FOptions; }
    TSocketKind Kind() const { return FKind; }
    // The numeric address of the peer of a connected client socket (empty for
    // accepted and listening sockets).
    const std::string& HostAddress() const { return FHostAddress; }
    // The name looked up to connect (empty when the address was numeric); the
    // TLS server name a client sends.
    const std::string& HostName() const { return FHostName; }
    TSocketFamily Family() const { return FFamily; }
    TSocketHandle Handle() const { return FHandle.load(std::memory_order_acquire); }
    TkvSocketStates States() const { return FStates; }
    bool Prepared() const { return FPrepared; }

    // The listen backlog: the value set when not 0, else DefaultPoolSize() when
    // not 0, else 512.
    Integer PoolSize();
    void SetPoolSize(Integer Value) { FPoolSize = Value; }

    // The handle is a socket.
    bool Active() { return GetActive(); }
    // Active and not closed (Close marks sdClose before it closes the handle).
    bool Connected() { return Active() && !FStates.Contains(sdClose); }

    // Starts TLS when the options hold soSSL; then the socket is prepared.
    virtual void Prepare();
    // Starts TLS on a client or accepted socket, once: the options gain
    // soWaitBeforeRead and soSSL; without a Context one of the socket's own is
    // made (client or server method); a client sends HostName as the server
    // name and checks the server's identity. A failed server handshake closes
    // the socket; a failed client handshake raises EkvSocketException "SSL
    // Connect failed".
    void EnableSSL();
    // The TLS connection (Active while TLS is on).
    const TSSL& SSL() const { return FSSL; }
    // Sets the receive time-out of the socket (ms; -1: none).
    void SetReceiveTimeout(Integer Timeout);

    // Count is the size on entry and the number of bytes moved on return. A
    // receive time-out that read nothing gives erTimeout and Count -1.
    TkvError Receive(void* Buffer, Integer& Count);
    // Takes the bytes already waiting, without blocking: erSuccess with Count
    // bytes, erTimeout and Count 0 when none are there yet (always over TLS,
    // whose records a wait and Receive read), else what Receive would report.
    TkvError ReceiveWaiting(void* Buffer, Integer& Count);
    // The raw bytes waiting on the socket, left there.
    TkvError Peek(void* Buffer, Integer& Count);
    TkvError Send(const void* Buffer, Integer& Count);
    // Waits up to Timeout ms (-1: without limit) until the socket can be read
    // or written.
    TkvError Select(Integer Timeout, TSelectCheck Check);
    // Bytes are waiting to be read.
    [[nodiscard]] bool Pending();
    TkvError Listen();
    // Takes one pending connection (nullptr when none could be taken).
    std::unique_ptr<TkvCustomSocket> Accept(TkvsoOptions AOptions, Integer ReadTimeout);
    // Shuts down the directions in How ({sdReceive}, {sdSend} or both); an
    // empty How does nothing; any other set is erInvalid.
    TkvError Shutdown(TkvSocketStates How);
    // Closes a connected socket (erSuccess when there is nothing to close).
    TkvError Close();
    // From any thread: shuts the connection down in both directions, so that
    // a thread blocked on the socket wakes; the handle stays open until the
    // socket's own thread closes it.
    void Interrupt();

    virtual std::string GetLocalAddress() = 0;
    virtual std::string GetRemoteAddress() = 0;
    virtual std::string GetLocalName() = 0;
    virtual std::string GetRemoteName() = 0;
    // Raises EkvException "Socket is inactive" (after closing the socket) when
    // the socket is not active.
    void CheckActive();

    // The TLS context: a listener hands its own to every socket it accepts (not
    // owned; it outlives the socket); without one, EnableSSL makes one.
    TContext* Context = nullptr;

protected:
    virtual bool GetActive() = 0;
    virtual TkvError DoSelect(Integer Timeout, TSelectCheck Check) = 0;
    virtual TkvError DoShutdown(TkvSocketStates How) = 0;
    virtual TkvError DoListen() = 0;
    virtual TkvError DoSend(const void* Buffer, Integer& Count) = 0;
    virtual TkvError DoReceive(void* Buffer, Integer& Count) = 0;
    virtual TkvError DoPeek(void* Buffer, Integer& Count) = 0;
    // Nothing is taken without blocking unless the transport can.
    virtual TkvError DoReceiveWaiting(void* /*Buffer*/, Integer& Count) {
        Count = 0;
        return erTimeout;
    }
    virtual bool DoPending() = 0;
    virtual TkvError DoClose() = 0;
    virtual Integer DefaultPoolSize() { return 0; }

    // Closes the handle and sets it to NoSocket; false when there was none.
    // Interrupt() never runs on a handle that is being closed.
    [[nodiscard]] bool CloseHandle(bool& Failed);
    // Closes the socket after a failed operation, whose result is reported.
    void CloseAfterFailure();
    // Runs Fn on the handle under the lock that Interrupt() takes.
    template <typename F> void WithHandle(F&& Fn) {
        std::lock_guard lock(FHandleLock);
        Fn(FHandle.load(std::memory_order_acquire));
    }

private:
    TkvsoOptions FOptions;
    TSocketKind FKind;
    std::string FHostAddress;
    std::string FHostName;
    Integer FPoolSize = 0;
    TkvSocketStates FStates;
    std::atomic<TSocketHandle> FHandle;
    bool FPrepared = false;
    TSocketFamily FFamily;
    std::mutex FHandleLock; // closing against Interrupt()
    TSSL FSSL;
    std::unique_ptr<TContext> FOwnedContext;
};

// The socket over the POSIX socket calls.
class TkvSocket : public TkvCustomSocket {
public:
    using TkvCustomSocket::TkvCustomSocket;
    std::string ClassName() const override { return "TkvSocket"; }

    // The peer's address text; empty when it cannot be read.
    std::string GetRemoteAddress() override;
    // The host name of an IPv4 peer by reverse look-up; empty when unknown and
    // for IPv6 sockets.
    std::string GetRemoteName() override;
    // IPv6: the socket's own address; IPv4: the first address of the machine's
    // host name.
    std::string GetLocalAddress() override;
    // The machine's host name.
    std::string GetLocalName() override;

protected:
    bool GetActive() override;
    TkvError DoSelect(Integer Timeout, TSelectCheck Check) override;
    TkvError DoShutdown(TkvSocketStates How) override;
    TkvError DoListen() override;
    TkvError DoSend(const void* Buffer, Integer& Count) override;
    TkvError DoReceive(void* Buffer, Integer& Count) override;
    TkvError DoPeek(void* Buffer, Integer& Count) override;
    TkvError DoReceiveWaiting(void* Buffer, Integer& Count) override;
    bool DoPending() override;
    TkvError DoClose() override;
    // The largest backlog; the kernel clamps it to its own limit.
    Integer DefaultPoolSize() override { return 2147483647; }
};

// The process-wide socket layer: makes sockets. Err is 0 on success and the
// error code otherwise; Socket is a new socket owned by the caller, or null.
class TkvCustomWallSocket : public TObject {
public:
    std::string ClassName() const override { return "TkvCustomWallSocket"; }

    // The pending error of a socket (SO_ERROR); -1 when it cannot be read.
    virtual Integer GetSocketError(TSocketHandle /*Handle*/) { return 0; }
    // A listening-kind socket bound to Address and Port, not yet listening.
    // Port 0 or not a number takes a free port; Port then receives the port
    // bound.
    virtual void Bind(TkvsoOptions Options, Integer ListenTimeout, std::string& Port, const std::string& Address,
                      std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) = 0;
    // Takes one pending connection of a listening handle (Err -1 on failure).
    virtual void Accept(TSocketHandle ListenerHandle, TkvsoOptions Options, Integer ReadTimeout, TSocketFamily Family,
                        std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) = 0;
    // A client connection; time-outs in ms, ConnectTimeout -1 connects blocking.
    virtual void Connect(TkvsoOptions Options, Integer ConnectTimeout, Integer ReadTimeout, const std::string& Port,
                         const std::string& Address, const std::string& BindAddress,
                         std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) = 0;
    // The same in caller order; the socket, or null with Err set.
    std::unique_ptr<TkvCustomSocket> Connect(const std::string& Address, const std::string& Port,
                                             const std::string& BindAddress, Integer& Err, TkvsoOptions Options = {},
                                             Integer ConnectTimeout = -1, Integer ReadTimeout = -1);
    // The numeric address of a host; empty when it cannot be resolved.
    virtual std::string ResolveIP(const std::string& /*Address*/) { return ""; }

    // Waits up to Timeout ms (-1: without limit) on one handle; Count is the
    // number of ready handles (-1 on failure).
    [[nodiscard]] TkvError Select(TSocketHandle Handle, Integer Timeout, TSelectCheck Check, Integer& Count);
    // Closes a raw handle and sets it to NoSocket.
    void FreeSocket(TSocketHandle& Handle);
    // The port number of a decimal text; 0 when the text is not a port number.
    Word LookupPort(std::string_view Port);
};

class TkvWallSocket : public TkvCustomWallSocket {
public:
    std::string ClassName() const override { return "TkvWallSocket"; }

    Integer GetSocketError(TSocketHandle Handle) override;
    void Bind(TkvsoOptions Options, Integer ListenTimeout, std::string& Port, const std::string& Address,
              std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) override;
    void Accept(TSocketHandle ListenerHandle, TkvsoOptions Options, Integer ReadTimeout, TSocketFamily Family,
                std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) override;
    using TkvCustomWallSocket::Connect;
    void Connect(TkvsoOptions Options, Integer ConnectTimeout, Integer ReadTimeout, const std::string& Port,
                 const std::string& Address, const std::string& BindAddress, std::unique_ptr<TkvCustomSocket>& Socket,
                 Integer& Err) override;
    std::string ResolveIP(const std::string& Address) override;
};

// A buffered connection stream over a socket: reads and writes go to the
// socket, with the waits and time-out policy of its Options. Made around an
// accepted or connected socket (servers), or empty and connected by Connect
// through CreateSocket (clients).
class TkvSocketStream : public TkvConnectionStream {
public:
    TkvSocketStream() = default;
    explicit TkvSocketStream(std::unique_ptr<TkvCustomSocket> ASocket);
    // Disconnects and frees the socket.
    ~TkvSocketStream() override;
    std::string ClassName() const override { return "TkvSocketStream"; }

    using TkvConnectionStream::WaitToRead;
    using TkvConnectionStream::WaitToWrite;

    TkvCustomSocket* Socket() const { return FSocket.get(); }
    TkvsoOptions Options() const { return FOptions; }
    void SetOptions(TkvsoOptions Value) { FOptions = Value; }

    // Opens the socket through CreateSocket and prepares it. Raises
    // EkvStreamException "Already connected" or "Socket must be nil", and
    // EkvSocketException "Connect failed [#<code>]" when no socket could be
    // made and DoHandleError did not handle the error.
    void Connect() override;
    // Closes the stream for reading and writing and closes the socket; the
    // socket object stays until FreeSocket.
    void Disconnect() override;
    // The socket's Prepare, then the connection stream's.
    void Prepare() override;
    // Starts TLS on the socket (see TkvCustomSocket::EnableSSL).
    void EnableSSL();
    // At once when TLS holds decrypted bytes; else a wait on the socket.
    [[nodiscard]] TkvConnectionError WaitToRead(Integer Timeout) override;
    [[nodiscard]] TkvConnectionError WaitToWrite(Integer Timeout) override;
    // The raw bytes waiting on the socket; True when the peek did not fail.
    [[nodiscard]] bool Peek(void* Buffer, Integer& Count) override;
    // Without waiting: moves what waits on the socket into the empty read
    // buffer. True when there is something to read now (bytes, or the end of
    // the connection), False when nothing waits yet.
    [[nodiscard]] bool ReadAheadWaiting();
    // Frees the socket object (the destructor frees this class's socket only).
    virtual void FreeSocket();
    // True when DoHandleError handled the error.
    [[nodiscard]] bool HandleError(Integer Error);
    // From any thread: wakes the stream's own thread blocked on the socket
    // (see Interrupt() of the socket).
    void Interrupt();

protected:
    bool GetConnected() override;
    Integer DoRead(void* Buffer, Integer Count) override;
    Integer DoWrite(const void* Buffer, Integer Count) override;
    // The socket of Connect; null with Err set when none could be made.
    virtual std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err);
    virtual void DoHandleError(bool& /*Handled*/, Integer /*Error*/) {}
    // Field = Value, for the address settings of clients and servers: unless
    // Value is already there, EkvException "Can not change <What> value when
    // active" while connected.
    void SetWhileInactive(std::string& Field, const std::string& Value, const char* What);
    // The host of "host[:port]" into Address and a port it gives into Port;
    // EkvException "Can not change Address value when active" while connected.
    void SetFullAddressWhileInactive(std::string& Address, std::string& Port, const std::string& Value);

private:
    void SetSocket(std::unique_ptr<TkvCustomSocket> ASocket);

    std::unique_ptr<TkvCustomSocket> FSocket;
    TkvsoOptions FOptions;
    std::mutex FSocketLock; // replacing the socket against Interrupt()
    bool FNoWait = false;   // reads take only what already waits (ReadAheadWaiting)
};

namespace kvSockets {

// The one socket layer of the process, made on first use.
TkvCustomWallSocket& WallSocket();

// The text between the brackets of "[...]" (longer than one character);
// otherwise S.
std::string StripHostBrackets(std::string_view S);
// StripHostBrackets(S) contains ":".
bool IsIPv6Address(std::string_view S);
// Host and port of "host:port", "[v6]:port", "[v6]", a bare IPv6 address (no
// port) or a host alone (no port).
void SplitHostPort(std::string_view S, std::string& Host, std::string& Port);
// The host-and-port text: Host, in brackets when it is an IPv6 address not
// already bracketed, then ":" and Port when Port is not empty.
std::string JoinHostPort(const std::string& Host, const std::string& Port);
} // namespace kvSockets
