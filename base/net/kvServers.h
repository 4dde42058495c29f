#pragma once

// TCP servers: a server object owns one listener thread while it is started;
// the listener accepts connections and starts one thread per connection, and
// each connection thread works its socket stream until it is disconnected or
// told to stop. Between its requests a kept plain connection may wait in the
// listener's kept loops (TkvKeptConnections) while its thread sleeps.
//
//   auto server = rtl::New<TkvSimpleServer>(false, "127.0.0.1", "0", 0, EchoProc);
//   server->Start(true);           // binds now: a bind failure raises here
//   ... server->UsedPort() ...
//   server->Stop();                // ends every connection first
//
// Threads and the main thread. Change notices, idle calls, start notices and
// log lines of the listener reach the server's hooks on the main thread,
// through its queue of calls (rtl::ProcessPending); the program's main thread
// must run that queue. Stop() runs the pending calls before it frees the
// listener. Stop() must not be called from a connection or listener thread of
// the same server.
//
// Connections free themselves when their thread ends. The listener lists each
// one from before its thread starts until it is freed, so that stopping the
// listener ends and frees every connection, and Count() is 0 afterwards.
//
// Limits. A listener runs at most MaxConnections connection threads (0: no
// limit); a connection accepted over the limit is closed at once, or, with
// WaitForPlace, waits for a place (at most 16 of them, each up to 10 s):
// while one waits, a connection that is idle between its requests may give
// its place up (ClaimPlaceRequest), so that clients gone silent lock nobody
// out. A new
// connection whose first bytes do not come within FirstRequestTimeout ms (-1:
// no limit) is closed.

#include "base/commons/kvClasses.h"
#include "base/net/kvSockets.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TkvConnections;
class TkvKeptConnections;
class TkvListener;
class TkvServer;

// A thread that serves one connection: it registers with its owner, prepares,
// calls Process while it is connected and not told to stop, and unprepares.
// An exception of Process goes to HandleException and the loop goes on.
// Created suspended; made with rtl::NewFreeOnTerminate it frees itself when
// its thread ends, and it leaves its owner's list when it is freed.
class TkvConnection : public TkvThread {
public:
    explicit TkvConnection(TkvConnections* AOwner) : FOwner(AOwner) {}
    ~TkvConnection() override;
    std::string ClassName() const override { return "TkvConnection"; }

    // The process-wide number of the connection, taken when its thread starts.
    Integer ID() const { return FID.load(std::memory_order_acquire); }
    void SetID(Integer Value) { FID.store(Value, std::memory_order_release); }
    TkvConnections* Owner() const { return FOwner; }
    bool Connected() { return GetConnected(); }

protected:
    void Execute() override;
    virtual bool GetConnected() = 0;
    virtual void Prepare() {}
    virtual void Process() {}
    virtual void Unprepare() {}
    virtual void HandleException(const std::exception& /*E*/) {}

private:
    std::atomic<Integer> FID{0};
    TkvConnections* FOwner;
};

// The connections of a listener or a client set, in order; not owned.
class TkvConnectionList : public TObject {
public:
    std::string ClassName() const override { return "TkvConnectionList"; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // EArgumentOutOfRangeException outside 0 to Count - 1.
    TkvConnection* Items(Integer Index) const;
    void SetItems(Integer Index, TkvConnection* Item);
    Integer Add(TkvConnection* Item);
    Integer IndexOf(const TkvConnection* Item) const;
    // The former index; -1 when the item was not listed.
    Integer Remove(const TkvConnection* Item);
    void Delete(Integer Index);

private:
    std::vector<TkvConnection*> FItems;
};

// A thread with a locked list of connection threads.
class TkvConnections : public TkvLockThread {
public:
    TkvConnections();
    ~TkvConnections() override;
    std::string ClassName() const override { return "TkvConnections"; }

    Int64 LastID() const { return FLastID.load(std::memory_order_acquire); }
    Int64 NewID() { return FLastID.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // Use under Enter() / Leave().
    TkvConnectionList& List() { return *FList; }
    std::string Port();
    void SetPort(const std::string& Value);
    std::string Address();
    void SetAddress(const std::string& Value);
    Integer Count();

    // Lists a connection once: a listed connection is not added again.
    // Returns whether it was added.
    virtual bool Add(TkvConnection* Connection);
    // Returns whether it was listed.
    virtual bool Remove(TkvConnection* Connection);

protected:
    // Tells every listed connection to stop, then waits for each and frees it
    // (a connection that is already freeing itself is waited for until it has
    // left the list). The list ends empty. Listed connections must be ones
    // that free themselves (rtl::NewFreeOnTerminate).
    void StopConnections();

private:
    std::atomic<Int64> FLastID{0};
    std::unique_ptr<TkvConnectionList> FList;
    std::string FPort;
    std::string FAddress;
};

// A string list with its own lock.
class TLockStringList : public TStringList {
public:
    std::string ClassName() const override { return "TLockStringList"; }
    TkvCriticalSection& Lock() { return FLock; }

private:
    TkvCriticalSection FLock;
};

// A connection thread over an accepted socket stream. It frees itself when
// its thread ends, with its stream. Telling it to stop wakes a read blocked
// on its socket.
class TkvServerConnection : public TkvConnection {
public:
    // How a kept connection came back from WaitKept.
    enum TKeptEnd {
        keNotKept,  // it cannot wait in the listener's loops: serve it on this thread
        keReturned, // a loop gave it back: it closed, asked for its own thread, or this thread stops
        keTimedOut  // no request came within the stream's read time-out
    };

    TkvServerConnection(TkvListener* AOwner, std::unique_ptr<TkvConnectionStream> AStream);
    ~TkvServerConnection() override;
    std::string ClassName() const override { return "TkvServerConnection"; }

    const std::string& RemoteIP() const { return FRemoteIP; }
    TkvConnectionStream* Stream() const { return FStream.get(); }
    bool IsSecure() const { return FIsSecure; }
    TkvListener* Listener() const;
    // The longest wait for the first bytes of the peer; -1 waits without limit.
    Integer FirstRequestTimeout() const { return FFirstRequestTimeout; }
    void SetFirstRequestTimeout(Integer Value) { FFirstRequestTimeout = Value; }

    // Disconnects the stream (on the thread that works the connection).
    virtual void Disconnect();
    // Forgets the stream without freeing it, so that another object takes it over.
    std::unique_ptr<TkvConnectionStream> Detach();

protected:
    void TerminatedSet() override;
    bool GetConnected() override;
    // Waits for the first bytes (FirstRequestTimeout), then prepares the
    // stream: the TLS handshake of a secure server, which must also end within
    // FirstRequestTimeout.
    void Prepare() override;
    // Between the requests of a kept connection: hands it to the listener's
    // kept-connection loops (see TkvKeptConnections), whose threads call
    // ServeKept each time bytes come, and sleeps until it comes back.
    [[nodiscard]] TKeptEnd WaitKept();
    // Whether the connection may wait in the loops: a plain (not TLS),
    // connected socket stream. Descendants add their own conditions. (One
    // with bytes read ahead is served at once instead.)
    virtual bool KeptFits();
    // On a loop's thread, when bytes came on the waiting connection: serves
    // them. Nothing here.
    virtual void ServeKept() {}

private:
    friend class TkvListener;
    friend class TkvKeptConnections;
    // Where the connection stands with the kept-connection loops; under its loop's lock.
    enum class TKeptState : uint8_t { Away, Parked, Ready, Serving };

    // On a loop's thread, before ServeKept: takes what waits on the socket
    // without waiting; False when nothing does.
    [[nodiscard]] bool KeptBytesWaiting();

    std::string FRemoteIP;
    std::unique_ptr<TkvConnectionStream> FStream;
    bool FIsSecure = false;
    Integer FFirstRequestTimeout = -1;
    std::mutex FStreamLock; // the stream pointer against TerminatedSet from another thread
    TKeptState FKeptState = TKeptState::Away;
    uint64_t FKeptTicket = 0;                         // its epoll entry while it waits
    bool FKeptMore = false;                           // bytes came while it was served
    std::chrono::steady_clock::time_point FKeptUntil; // when its wait runs out
    std::condition_variable FKeptWake;                // its thread sleeps here while kept
    std::atomic<int> FKeptLoop{-1};                   // the loop it last waited in
};

// The loops where a listener's kept connections wait between requests, so
// that a request on one costs no wake of a thread of its own: a few threads
// serve many connections, each taking what became ready in one go. Each loop
// is an epoll set worked by one thread at a time, which serves its ready
// connections one after the other on itself. When one serve lasts (a module
// that waits on a database, a client that sends half a head), a monitor gives
// the loop to another thread within a few milliseconds and the old thread
// finishes that connection alone, then stays as a spare; so a slow request
// holds up none of the others, and a blocked connection holds one thread as
// before. A kept connection stays listed with its listener (its count, its
// cap and its stop) and its own thread sleeps until the connection comes back
// to it: when it closes, its wait runs out, or its thread is told to stop.
class TkvKeptConnections {
public:
    // LoopCount loops (at least 1); their threads start with their first connection.
    explicit TkvKeptConnections(size_t LoopCount);
    // Stop().
    ~TkvKeptConnections();
    TkvKeptConnections(const TkvKeptConnections&) = delete;
    TkvKeptConnections& operator=(const TkvKeptConnections&) = delete;

    // On Connection's own thread (see TkvServerConnection::WaitKept).
    [[nodiscard]] TkvServerConnection::TKeptEnd Park(TkvServerConnection& Connection);
    // From any thread: wakes Connection's thread if it sleeps kept, to look
    // whether it was told to stop.
    void Wake(TkvServerConnection& Connection);
    // Ends every thread. Every connection must have come back before.
    void Stop();

private:
    struct TLoop;
    TLoop& LoopOf(TkvServerConnection& Connection);
    void StartRunner(TLoop& Loop, uint64_t Generation);
    void RunnerMain();
    void Run(TLoop& Loop, uint64_t Generation);
    // Queues the connections whose bytes came; sleeps until some come.
    void TakeReady(TLoop& Loop, std::unique_lock<std::mutex>& Lock);
    void Serve(TLoop& Loop, uint64_t Generation, TkvServerConnection& Connection, std::unique_lock<std::mutex>& Lock);
    // ServeKept, its exception handled; False when the connection must go back to its thread.
    static bool ServeOnce(TkvServerConnection& Connection);
    // Under Loop's lock: Connection leaves the loop for its own thread.
    void Unlist(TLoop& Loop, TkvServerConnection& Connection);
    // Puts Connection's socket into Loop's epoll set; False when it cannot.
    bool Enter(TLoop& Loop, TkvServerConnection& Connection);
    void MonitorMain();
    bool LookAtLoops();
    void RouseMonitor();

    std::vector<std::unique_ptr<TLoop>> FLoops;
    std::atomic<bool> FStopping{false};
    std::mutex FThreadsLock; // the threads, the spares, the hand-overs and the monitor's sleep
    std::condition_variable FSparesWake;
    std::condition_variable FMonitorWake;
    std::vector<std::thread> FThreads;
    std::vector<std::pair<TLoop*, uint64_t>> FHandOvers; // loops waiting for a spare thread
    size_t FIdleSpares = 0;
    bool FMonitorStarted = false;
    std::atomic<bool> FMonitorIdle{false};
};

// The accept thread of a server.
class TkvListener : public TkvConnections {
public:
    TkvListener() = default;
    ~TkvListener() override;
    std::string ClassName() const override { return "TkvListener"; }

    TkvServer* Server() const { return FServer; }
    void SetServer(TkvServer* Value) { FServer = Value; }
    // Where kept connections wait between requests while the listener runs
    // (null while it does not, and for TLS).
    TkvKeptConnections* KeptConnections() const { return FKept.get(); }
    // The longest wait of the accept loop and the receive time-out of the
    // listening socket and of every accepted socket (ms).
    Integer Timeout() const { return FTimeout; }
    void SetTimeout(Integer Value) { FTimeout = Value; }
    TkvCustomSocket* Socket() const { return FSocket.get(); }
    TkvsoOptions Options() const { return FOptions; }
    void SetOptions(TkvsoOptions Value) { FOptions = Value; }
    Integer MaxConnections() const { return FMaxConnections; }
    void SetMaxConnections(Integer Value) { FMaxConnections = Value; }
    Integer FirstRequestTimeout() const { return FFirstRequestTimeout; }
    void SetFirstRequestTimeout(Integer Value) { FFirstRequestTimeout = Value; }
    // A connection accepted over MaxConnections waits for a place instead of
    // being closed at once (set before the listener starts).
    bool WaitForPlace() const { return FWaitForPlace; }
    void SetWaitForPlace(bool Value) { FWaitForPlace = Value; }
    // On a connection's thread while it is idle between requests: true when a
    // connection accepted over MaxConnections waits for a place and this
    // caller is the one to give up its own (it then disconnects). One call
    // answers true for each place wanted.
    [[nodiscard]] bool ClaimPlaceRequest();
    // The listening socket exists and is active.
    bool Connected();
    // On the thread of Connection, whose connection has ended: hands it the
    // next plain (not TLS) connection to be accepted, as the accept loop
    // would hand it a new thread; waits a little (50 ms) for one to come.
    // False when none came, the listener is stopping or it speaks TLS.
    [[nodiscard]] bool RenewConnection(TkvServerConnection& Connection);

    // Binds Address and Port (Port then holds the port bound) and listens,
    // unless a listening socket exists. Raises EkvStreamException "Bind fail
    // [<code>] on port <port> address <address>" when the address cannot be
    // bound or listened on.
    void Bind();
    // Waits until the listener has started (or failed to).
    void WaitForStart() { (void)FEvent.WaitFor(INFINITE); }
    // Closes the listening socket from any thread; the accept loop then ends,
    // drops its connections and frees the socket.
    void CloseListening();

    // A connection thread (suspended, freeing itself) over an accepted socket;
    // null when it could not be made (the failure is logged, the socket freed).
    // Raises EkvStreamException "socket is null" for a missing socket.
    TkvServerConnection* AcceptSocket(std::unique_ptr<TkvCustomSocket> ASocket);
    bool Add(TkvConnection* Connection) override;
    bool Remove(TkvConnection* Connection) override;

    // Hands a line to the server's DoLog on the main thread, when the log is enabled.
    virtual void Log(const std::string& S);
    // With soSSL: makes the TLS server context and loads the certificate.
    virtual void Prepare();
    // With soSSL: frees the TLS server context (after the connections ended).
    virtual void Unprepare();
    // With soSSL: loads CertificateFile into the context by its form:
    // "system:<store>" a store of the system (not available: raises), "pfx:<file>"
    // or a ".pfx" file a PKCS#12 file with CertPassword, anything else a PEM
    // chain with PrivateKeyFile. Connections made before go on with the
    // certificate they had; a load that fails raises and leaves the context as
    // it was. From any thread.
    void ReloadContext();
    // The TLS server context handed to every accepted socket (with soSSL).
    TContext* Context() const { return FContext.get(); }
    // The least time between two checks of the certificate file's date on
    // accept (ms); a changed date reloads the context.
    Integer CertificateCheckInterval() const { return FCertificateCheckInterval; }
    void SetCertificateCheckInterval(Integer Value) { FCertificateCheckInterval = Value; }

    std::string CertPassword;
    std::string CertificateFile;
    std::string PrivateKeyFile;

protected:
    void Execute() override;
    // Wakes the accept loop.
    void TerminatedSet() override;
    virtual TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream);
    virtual std::unique_ptr<TkvConnectionStream> DoCreateStream(std::unique_ptr<TkvCustomSocket> ASocket);
    virtual void DropConnections();
    virtual void Changed();
    virtual void Started();

private:
    void AcceptLoop();
    // On the accept loop, once the listening socket is readable: accepts the
    // connections waiting in the backlog and starts or hands over each; False
    // when none was left to accept.
    bool AcceptQueued();
    // Starts a connection for the socket, or lets it wait for a place.
    void StartConnection(std::unique_ptr<TkvCustomSocket> ASocket);
    // AStartedApart: on a thread of StartApart, which counted it as starting.
    void StartListed(std::unique_ptr<TkvCustomSocket> ASocket, bool AStartedApart = false);
    // StartListed on a thread of its own, so that the accept loop goes on
    // while the connection's thread starts (on the loop when no thread is to
    // be had).
    void StartApart(std::unique_ptr<TkvCustomSocket> ASocket);
    // The connections listed and those being started apart.
    Integer CountWithStarting();
    void AwaitStarting();
    // On the accept loop: starts the waiting sockets that have a place now,
    // closes those that waited too long and asks for the places still wanted.
    void StartWaiting();
    void Finish();
    void DeliverLog();
    void CheckCertificate();
    // The next connection to be accepted for Connection's thread, or null.
    std::unique_ptr<TkvCustomSocket> TakeWaitingSocket(const TkvServerConnection& Connection);
    // On a renewing thread while the accept loop waits: the socket that loop
    // hands over before Deadline, or null.
    std::unique_ptr<TkvCustomSocket> AwaitHandOver(std::unique_lock<std::mutex>& RenewalLock,
                                                   const TkvServerConnection& Connection,
                                                   std::chrono::steady_clock::time_point Deadline);
    // On the accept loop: gives Socket to the thread that began to wait for
    // one last; False (Socket kept) when none waits.
    bool HandToRenewal(std::unique_ptr<TkvCustomSocket>& Socket);
    void SetAcceptWaiting(bool Value);
    // Wakes every waiting thread for good: the accept loop has ended.
    void CloseRenewals();

    TkvServer* FServer = nullptr;
    Integer FTimeout = 3000;
    std::unique_ptr<TkvCustomSocket> FSocket;
    TLockStringList FLogMessages;
    TkvsoOptions FOptions;
    TEvent FEvent{false, false}; // the start event, reset by the wait it releases
    Integer FMaxConnections = 0;
    Integer FFirstRequestTimeout = -1;
    // Sockets accepted over MaxConnections, oldest first (the accept loop's own).
    struct TWaitingSocket {
        std::unique_ptr<TkvCustomSocket> Socket;
        std::chrono::steady_clock::time_point Since;
    };
    std::deque<TWaitingSocket> FWaiting;
    bool FWaitForPlace = false;
    // Connections being started apart from the accept loop and not yet
    // listed (the connection cap counts them), and the threads starting them
    // (the listener finishes only once none is left). Both under
    // FStartingLock, which is taken before the list's lock.
    std::mutex FStartingLock;
    std::condition_variable FStartingDone;
    int FStarting = 0;
    int FStartersApart = 0;
    // Places asked of idle connections, and places they gave up that no
    // waiting socket has taken yet.
    std::atomic<int> FPlacesWanted{0};
    std::atomic<int> FPlacesGiven{0};
    std::atomic<bool> FClosing{false};
    std::unique_ptr<TContext> FContext;
    uint64_t FLastCheck = 0;
    Integer FCertificateCheckInterval = 60000;
    std::filesystem::file_time_type FCertificateFileDate{}; // under the lock
    std::unique_ptr<TkvKeptConnections> FKept;
    // Threads whose connection ended wait here for the next one, which the
    // accept loop hands them: only that loop waits on the listening socket,
    // as every waiter there is woken by each new connection.
    struct TRenewal;
    std::mutex FRenewalLock;
    std::vector<TRenewal*> FRenewals; // the latest last
    bool FAcceptWaiting = false;      // the accept loop waits on the listening socket
    bool FRenewalsClosed = false;
};

// A server: its configuration, start and stop, and the hooks that descendants
// fill. Make it with rtl::New. A running server calls into its most derived
// part (hooks, listener, connections): every descendant that adds members or
// overrides calls StopForDestruction() in its own destructor, so the server
// is stopped before any of its parts goes.
class TkvServer : public TkvObject {
public:
    TkvServer() = default;
    // Stops the server.
    ~TkvServer() override;
    std::string ClassName() const override { return "TkvServer"; }

    bool Active() const { return FActive; }
    // True starts without waiting, False stops; the current value does nothing.
    void SetActive(bool Value);
    bool Started() const { return Active(); }
    void SetStarted(bool Value) { SetActive(Value); }
    const std::string& Name() const { return FName; }
    // Raises Exception "Server is active you cannot change the name" for a
    // different name while active.
    void SetName(const std::string& Value);
    const std::string& Port() const { return FPort; }
    // Raises EkvException "Can not change Port value when active".
    void SetPort(const std::string& Value);
    const std::string& Bind() const { return FBind; }
    // Raises EkvException "Can not change Address value when active".
    void SetBind(const std::string& Value);
    const std::string& Address() const { return Bind(); }
    void SetAddress(const std::string& Value) { SetBind(Value); }
    TkvListener* Listener() const { return FListener.get(); }
    bool IsSecure() const { return FIsSecure; }
    void SetIsSecure(bool Value) { FIsSecure = Value; }
    Int64 IdleInterval() const { return FIdleInterval; }
    void SetIdleInterval(Int64 Value) { FIdleInterval = Value; }
    // Kept for callers: every listener reuses its address (kvSockets' Bind).
    bool ReuseAddress() const { return FReuseAddress; }
    void SetReuseAddress(bool Value) { FReuseAddress = Value; }
    // At most this many connection threads; more are refused (0: no limit).
    Integer MaxConnections() const { return FMaxConnections; }
    void SetMaxConnections(Integer Value) { FMaxConnections = Value; }
    // Connections over MaxConnections wait for a place (TkvListener::SetWaitForPlace).
    bool WaitForPlace() const { return FWaitForPlace; }
    void SetWaitForPlace(bool Value) { FWaitForPlace = Value; }
    // A connection that sends nothing within this many ms is closed (-1: no limit).
    Integer FirstRequestTimeout() const { return FFirstRequestTimeout; }
    void SetFirstRequestTimeout(Integer Value) { FFirstRequestTimeout = Value; }

    // Live connections.
    Integer Count();
    // The port listened on while started, else Port.
    std::string UsedPort();
    // The listener is listening.
    bool Connected();

    // From now on no event is raised.
    void BeforeDestruction() { FIsDestroying = true; }
    // For destructors (and owners about to free the server): BeforeDestruction,
    // then Stop; a failure of Stop is written to the standard error, never
    // raised.
    void StopForDestruction() noexcept;
    // Starts the listener; with WaitToStart returns once it has started. A
    // failure to create, prepare or bind the listener raises, and the server
    // stays stopped.
    void Start(bool WaitToStart = false);
    void Stop();
    void Restart();
    // Waits until the listener thread has ended.
    void Wait();
    // Closes the listening socket; the listener then ends its connections.
    void Disconnect();
    // Writes a line through DoLog when the log is enabled.
    void Log(const std::string& S);
    bool Log(bool Check, const std::string& S);

    std::string CertPassword;
    std::string CertificateFile;
    std::string PrivateKeyFile;

protected:
    virtual std::unique_ptr<TkvListener> DoCreateListener();
    virtual void DoPrepare() {}
    virtual void DoLog(const std::string& /*S*/) {}
    virtual void DoChanged(TkvListener* /*Listener*/) {}
    virtual void DoStarted(TkvListener* /*Listener*/) {}
    virtual void DoIdle() {}
    virtual void DoBeforeOpen() {}
    virtual void DoStarting() {}
    virtual void DoStart() {}
    virtual void DoAfterOpen() {}
    virtual void DoBeforeClose() {}
    virtual void DoStopping() {}
    virtual void DoStop() {}
    virtual void DoAfterClose() {}

    bool IsDestroying() const { return FIsDestroying; }
    bool IsStopping() const { return FIsStopping; }

private:
    friend class TkvListener;
    // On the listener thread: posts DoIdle when IdleInterval has passed.
    void CheckIdle(TkvListener* Source);

    bool FActive = false;
    std::string FName;
    std::string FPort;
    std::string FBind = "0.0.0.0";
    std::unique_ptr<TkvListener> FListener;
    bool FIsSecure = false;
    std::atomic<uint64_t> FIdleTick{0};
    Int64 FIdleInterval = 60000;
    bool FPrepared = false;
    bool FReuseAddress = false;
    bool FIsDestroying = false;
    bool FIsStopping = false;
    Integer FMaxConnections = 1024;
    bool FWaitForPlace = false;
    Integer FFirstRequestTimeout = 30000;
};

// A server whose hooks raise events (unless it is being destroyed).
class TkvEventServer : public TkvServer {
public:
    ~TkvEventServer() override;
    std::string ClassName() const override { return "TkvEventServer"; }

    std::function<void(TkvServer* Sender)> OnBeforeOpen;
    std::function<void(TkvServer* Sender)> OnAfterOpen;
    std::function<void(TkvServer* Sender)> OnBeforeClose;
    std::function<void(TkvServer* Sender)> OnAfterClose;
    std::function<void(const std::string& S)> OnLog;
    std::function<void(TkvListener* Listener)> OnChanged;
    std::function<void(TkvListener* Listener)> OnStarted;

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void DoLog(const std::string& S) override;
    void DoChanged(TkvListener* Listener) override;
    void DoStarted(TkvListener* Listener) override;
};

// Works one connection's stream: called again and again while it is connected.
using TkvExecuteProc = std::function<void(TkvConnectionStream* Stream)>;

class TkvSimpleListener : public TkvListener {
public:
    std::string ClassName() const override { return "TkvSimpleListener"; }
    TkvExecuteProc ExecuteProc;

protected:
    TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) override;
};

class TkvSimpleServerConnection : public TkvServerConnection {
public:
    using TkvServerConnection::TkvServerConnection;
    ~TkvSimpleServerConnection() override { TerminateAndWait(); }
    std::string ClassName() const override { return "TkvSimpleServerConnection"; }

protected:
    // The listener's ExecuteProc with the stream; without one the connection
    // cannot be served and is disconnected.
    void Process() override;
};

// A server that hands each connection's stream to one procedure. With
// AutoStart it starts (without waiting) once made with rtl::New.
class TkvSimpleServer : public TkvServer {
public:
    TkvSimpleServer(bool AutoStart, const std::string& AAddress, const std::string& APort, Integer ReadTimeout,
                    TkvExecuteProc AExecuteProc = {});
    ~TkvSimpleServer() override;
    std::string ClassName() const override { return "TkvSimpleServer"; }
    void Created() override;

    TkvExecuteProc ExecuteProc;

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override;

private:
    bool FAutoStart;
};

// A socket stream that, when it connects, binds Address and Port, listens and
// accepts exactly one peer, whose socket it then reads and writes. With soSSL
// it serves TLS with CertificateFile and PrivateKeyFile (PEM).
class TkvServerSocket : public TkvSocketStream {
public:
    // A port inside Address wins over the Port argument.
    TkvServerSocket(const std::string& AAddress, const std::string& APort, TkvsoOptions AOptions);
    ~TkvServerSocket() override;
    std::string ClassName() const override { return "TkvServerSocket"; }

    const std::string& Address() const { return FAddress; }
    // Raises EkvException "Can not change Address value when active" for a
    // different value while connected.
    void SetAddress(const std::string& Value);
    const std::string& Port() const { return FPort; }
    // Raises EkvException "Can not change Port value when active".
    void SetPort(const std::string& Value);
    // "address:port", the address bracketed when it is IPv6.
    std::string FullAddress() const;
    void SetFullAddress(const std::string& Value);
    // Frees the accepted socket, the listening socket and the TLS context.
    void FreeSocket() override;

    std::string CertPassword;
    std::string CertificateFile;
    std::string PrivateKeyFile;

protected:
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override;

private:
    std::string FAddress;
    std::string FPort;
    std::unique_ptr<TkvCustomSocket> FListenerSocket;
    std::unique_ptr<TContext> FContext;
};

namespace kvServers {

// Raises EkvException "WinSocket, error #<Code>" for a code above 0.
void kvCheckError(Integer Code);
// For a thread that served connections, before it ends: gives back what the
// TLS library keeps per thread (see kvServers.cpp).
void ReleaseThreadTlsState();

} // namespace kvServers
