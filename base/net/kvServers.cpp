#include "base/net/kvServers.h"

#include <dlfcn.h>

#include "base/net/kvLogs.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

// How long a connection thread whose connection ended waits for the next
// one (ms).
constexpr int kRenewalWait = 50;

// Connections the accept loop takes from the backlog in one wake-up at most.
constexpr size_t kAcceptsPerWake = 64;

// Connection threads started at once apart from the accept loop at most.
constexpr int kStartsApart = 16;

// Connection numbers are unique in the process.
std::atomic<Integer> gConnectionCounter{0};

uint64_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool LogEnabled() {
    TLogDispatcher* log = kvLogs::Log();
    return log != nullptr && log->Enabled();
}

bool FileExists(const std::string& FileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(FileName, error);
}

} // namespace

// --- TkvConnection -------------------------------------------------------------

TkvConnection::~TkvConnection() {
    // A connection that frees itself leaves the list here, after its stream
    // and everything else of it is gone: a listed connection is a live one.
    if (FOwner) FOwner->Remove(this);
}

// OpenSSL keeps per-thread state (the error queue ...) that it frees only when
// the thread exits, after a connection that frees itself has left its list, so
// a server stopped at that moment would leave it behind. The connection's
// thread gives it back first, when the library is in the process at all.
void kvServers::ReleaseThreadTlsState() {
    void* crypto = ::dlopen("libcrypto.so.3", RTLD_LAZY | RTLD_NOLOAD);
    if (crypto == nullptr) return;
    if (auto stop = reinterpret_cast<void (*)()>(::dlsym(crypto, "OPENSSL_thread_stop"))) stop();
    ::dlclose(crypto);
}

void TkvConnection::Execute() {
    SetID(gConnectionCounter.fetch_add(1, std::memory_order_acq_rel) + 1);
    std::exception_ptr failure;
    try {
        if (FOwner) FOwner->Add(this);
        Prepare();
        while (!Terminated() && Connected()) {
            try {
                Process();
            } catch (const std::exception& E) {
                HandleException(E);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        Unprepare();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    kvServers::ReleaseThreadTlsState();
    if (failure) std::rethrow_exception(failure);
}

// --- TkvConnectionList ---------------------------------------------------------

TkvConnection* TkvConnectionList::Items(Integer Index) const {
    if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
    return FItems[static_cast<size_t>(Index)];
}

void TkvConnectionList::SetItems(Integer Index, TkvConnection* Item) {
    if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
    FItems[static_cast<size_t>(Index)] = Item;
}

Integer TkvConnectionList::Add(TkvConnection* Item) {
    FItems.push_back(Item);
    return Count() - 1;
}

Integer TkvConnectionList::IndexOf(const TkvConnection* Item) const {
    const auto found = std::find(FItems.begin(), FItems.end(), Item);
    return found == FItems.end() ? -1 : static_cast<Integer>(found - FItems.begin());
}

Integer TkvConnectionList::Remove(const TkvConnection* Item) {
    const Integer index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
}

void TkvConnectionList::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) kvClasses::RaiseIndexOutOfRange();
    FItems.erase(FItems.begin() + Index);
}

// --- TkvConnections --------------------------------------------------------------

TkvConnections::TkvConnections() : FList(std::make_unique<TkvConnectionList>()) {}

TkvConnections::~TkvConnections() = default;

std::string TkvConnections::Port() {
    TLock lock(Lock());
    return FPort;
}

void TkvConnections::SetPort(const std::string& Value) {
    TLock lock(Lock());
    FPort = Value;
}

std::string TkvConnections::Address() {
    TLock lock(Lock());
    return FAddress;
}

void TkvConnections::SetAddress(const std::string& Value) {
    TLock lock(Lock());
    FAddress = Value;
}

Integer TkvConnections::Count() {
    TLock lock(Lock());
    return FList->Count();
}

bool TkvConnections::Add(TkvConnection* Connection) {
    TLock lock(Lock());
    if (FList->IndexOf(Connection) >= 0) return false;
    FList->Add(Connection);
    return true;
}

bool TkvConnections::Remove(TkvConnection* Connection) {
    TLock lock(Lock());
    return FList->Remove(Connection) >= 0;
}

void TkvConnections::StopConnections() {
    std::vector<std::unique_ptr<TkvConnection>> taken;
    // Only a connection still running can be taken over; one that could not be
    // has ended and is freeing itself.
    const auto takeOver = [&taken](TkvConnection* connection) {
        std::unique_ptr<TkvConnection> owned = rtl::TakeOwnership(connection);
        if (!owned) return false;
        owned->Terminate();
        taken.push_back(std::move(owned));
        return true;
    };
    {
        TLock lock(Lock());
        for (Integer i = 0; i < FList->Count(); ++i)
            takeOver(FList->Items(i));
    }
    for (;;) {
        std::unique_ptr<TkvConnection> next;
        {
            TLock lock(Lock());
            if (FList->Count() == 0) break;
            TkvConnection* first = FList->Items(0);
            auto owned =
                std::find_if(taken.begin(), taken.end(), [first](const auto& item) { return item.get() == first; });
            if (owned == taken.end() && takeOver(first)) owned = taken.end() - 1; // listed since the first pass
            if (owned != taken.end()) {
                next = std::move(*owned);
                taken.erase(owned);
                FList->Delete(0);
            }
        }
        if (next) {
            next->TerminateAndWait();
            next.reset();
        } else {
            TThread::Sleep(1); // it leaves the list when it has freed itself
        }
    }
}

// --- TkvServerConnection -----------------------------------------------------------

TkvServerConnection::TkvServerConnection(TkvListener* AOwner, std::unique_ptr<TkvConnectionStream> AStream)
    : TkvConnection(AOwner), FStream(std::move(AStream)) {}

TkvServerConnection::~TkvServerConnection() {
    TerminateAndWait();
    std::unique_ptr<TkvConnectionStream> stream;
    {
        std::lock_guard lock(FStreamLock);
        stream = std::move(FStream);
    }
    if (stream) stream->Disconnect();
}

TkvListener* TkvServerConnection::Listener() const {
    return dynamic_cast<TkvListener*>(Owner());
}

void TkvServerConnection::Disconnect() {
    if (FStream) FStream->Disconnect();
}

std::unique_ptr<TkvConnectionStream> TkvServerConnection::Detach() {
    std::lock_guard lock(FStreamLock);
    return std::move(FStream);
}

void TkvServerConnection::TerminatedSet() {
    // From the stopping thread: wake the connection's thread where it waits on
    // its socket (or sleeps while its connection is kept); that thread then
    // closes the socket itself.
    {
        std::lock_guard lock(FStreamLock);
        if (auto* socketStream = dynamic_cast<TkvSocketStream*>(FStream.get())) socketStream->Interrupt();
    }
    if (TkvListener* listener = Listener())
        if (TkvKeptConnections* kept = listener->KeptConnections()) kept->Wake(*this);
}

TkvServerConnection::TKeptEnd TkvServerConnection::WaitKept() {
    TkvListener* listener = Listener();
    TkvKeptConnections* kept = listener ? listener->KeptConnections() : nullptr;
    if (!kept || Terminated()) return keNotKept;
    return kept->Park(*this);
}

bool TkvServerConnection::KeptBytesWaiting() {
    auto* socketStream = dynamic_cast<TkvSocketStream*>(FStream.get());
    return !socketStream || socketStream->ReadAheadWaiting();
}

bool TkvServerConnection::KeptFits() {
    auto* socketStream = dynamic_cast<TkvSocketStream*>(FStream.get());
    TkvCustomSocket* socket = socketStream ? socketStream->Socket() : nullptr;
    return socket && !FIsSecure && !socket->Options().Contains(soSSL) && !socket->SSL().Active &&
           socket->Handle() != kvSockets::NoSocket && socketStream->Connected();
}

bool TkvServerConnection::GetConnected() {
    return FStream && FStream->Connected();
}

void TkvServerConnection::Prepare() {
    if (!FStream) return;
    if (FFirstRequestTimeout >= 0 && FStream->WaitToRead(FFirstRequestTimeout) != cerSuccess) {
        Disconnect();
        return;
    }
    // A TLS socket has no receive time-out of its own (its reads wait first):
    // the handshake gets one, so that a peer that stops half-way is let go.
    auto* socketStream = dynamic_cast<TkvSocketStream*>(FStream.get());
    TkvCustomSocket* socket = socketStream ? socketStream->Socket() : nullptr;
    const bool bounded = FFirstRequestTimeout > 0 && socket && socket->Options().Contains(soSSL) &&
                         socket->Options().Contains(soWaitBeforeRead);
    if (bounded) socket->SetReceiveTimeout(FFirstRequestTimeout);
    FStream->Prepare();
    if (bounded && socket->Active()) socket->SetReceiveTimeout(-1);
}

// --- TkvListener -------------------------------------------------------------------

TkvListener::~TkvListener() {
    TerminateAndWait();
    TThread::RemoveQueuedEvents(this);
}

bool TkvListener::Connected() {
    TLock lock(Lock());
    return FSocket && FSocket->Active();
}

struct TkvListener::TRenewal {
    std::condition_variable Wake;
    std::unique_ptr<TkvCustomSocket> Socket;
};

std::unique_ptr<TkvCustomSocket> TkvListener::TakeWaitingSocket(const TkvServerConnection& Connection) {
    // A client that renews its connection comes back at once: the thread
    // waits that long for it. While the accept loop waits on the listening
    // socket, that loop hands it the connection; while the loop is busy, the
    // thread takes it from the socket itself, unless its slot is the last one
    // under the cap (a connection refused for it would otherwise have been
    // served).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRenewalWait);
    for (;;) {
        TSocketHandle handle;
        bool full;
        {
            TLock lock(Lock());
            if (Terminated() || FClosing.load(std::memory_order_acquire) || !FSocket || !FSocket->Active())
                return nullptr;
            // The listening socket does not block: none waiting is no socket.
            try {
                if (std::unique_ptr<TkvCustomSocket> accepted = FSocket->Accept(FOptions, FTimeout)) return accepted;
            } catch (const std::exception&) {
                return nullptr;
            }
            full = FMaxConnections > 0 && List().Count() >= FMaxConnections;
            handle = FSocket->Handle();
        }
        {
            std::unique_lock renewal(FRenewalLock);
            if (FRenewalsClosed) return nullptr;
            if (FAcceptWaiting) return AwaitHandOver(renewal, Connection, deadline);
        }
        if (full) return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || Connection.Terminated()) return nullptr;
        // The handle stays open while a listed connection runs (the listener
        // closes it after its connections have ended); closing the listener
        // shuts it down, which ends the wait.
        pollfd watched{handle, POLLIN, 0};
        (void)::poll(&watched, 1, static_cast<int>(left));
    }
}

std::unique_ptr<TkvCustomSocket> TkvListener::AwaitHandOver(std::unique_lock<std::mutex>& RenewalLock,
                                                            const TkvServerConnection& Connection,
                                                            std::chrono::steady_clock::time_point Deadline) {
    TRenewal renewal;
    FRenewals.push_back(&renewal);
    renewal.Wake.wait_until(RenewalLock, Deadline,
                            [&] { return renewal.Socket || FRenewalsClosed || Connection.Terminated(); });
    // A socket handed over at the deadline is still taken: it left the list with it.
    const auto listed = std::find(FRenewals.begin(), FRenewals.end(), &renewal);
    if (listed != FRenewals.end()) FRenewals.erase(listed);
    return std::move(renewal.Socket);
}

bool TkvListener::HandToRenewal(std::unique_ptr<TkvCustomSocket>& Socket) {
    std::lock_guard lock(FRenewalLock);
    if (FRenewals.empty()) return false;
    TRenewal* renewal = FRenewals.back();
    FRenewals.pop_back();
    renewal->Socket = std::move(Socket);
    renewal->Wake.notify_one();
    return true;
}

void TkvListener::SetAcceptWaiting(bool Value) {
    std::lock_guard lock(FRenewalLock);
    FAcceptWaiting = Value;
}

void TkvListener::CloseRenewals() {
    std::lock_guard lock(FRenewalLock);
    FRenewalsClosed = true;
    for (TRenewal* renewal : FRenewals)
        renewal->Wake.notify_one();
}

bool TkvListener::RenewConnection(TkvServerConnection& Connection) {
    if (Connection.Terminated() || FOptions.Contains(soSSL) || (FServer && FServer->IsSecure())) return false;
    std::unique_ptr<TkvCustomSocket> accepted = TakeWaitingSocket(Connection);
    if (!accepted) return false;
    std::unique_ptr<TkvConnectionStream> old;
    try {
        const std::string remoteIP = accepted->GetRemoteAddress();
        std::unique_ptr<TkvConnectionStream> stream = DoCreateStream(std::move(accepted));
        Connection.SetID(static_cast<Integer>(NewID()));
        Connection.FRemoteIP = remoteIP;
        Connection.FIsSecure = false;
        Connection.SetFirstRequestTimeout(FFirstRequestTimeout);
        std::lock_guard lock(Connection.FStreamLock);
        old = std::exchange(Connection.FStream, std::move(stream));
    } catch (const std::exception& E) {
        Log(E.what());
        return false;
    }
    // Told to stop while the stream changed: the new one is woken too.
    if (Connection.Terminated()) Connection.TerminatedSet();
    return true;
}

void TkvListener::Bind() {
    if (FSocket) return;
    std::string port = Port();
    const std::string address = Address();
    std::unique_ptr<TkvCustomSocket> socket;
    Integer err = 0;
    kvSockets::WallSocket().Bind(FOptions, FTimeout, port, address, socket, err);
    if (socket) {
        socket->Prepare();
        if (socket->Listen() != erSuccess) {
            err = errno != 0 ? errno : -1;
            socket.reset();
        } else {
            // The accept loop waits before it accepts; connection threads
            // take waiting connections too (RenewConnection), so an accept
            // may find none left and must not block.
            const int flags = ::fcntl(socket->Handle(), F_GETFL);
            if (flags >= 0) (void)::fcntl(socket->Handle(), F_SETFL, flags | O_NONBLOCK);
        }
    }
    if (!socket)
        throw EkvStreamException("Bind fail [" + std::to_string(err) + "] on port " + Port() + " address " + address);
    SetPort(port);
    TLock lock(Lock());
    FSocket = std::move(socket);
}

void TkvListener::CloseListening() {
    FClosing.store(true, std::memory_order_release);
    CloseRenewals();
    TLock lock(Lock());
    if (FSocket) FSocket->Interrupt();
}

void TkvListener::Prepare() {
    if (!FOptions.Contains(soSSL)) return;
    FContext = std::make_unique<TContext>(&TTLS_SSLServerMethod::Create, TContextOptions{coServer, coNoCompressing});
    ReloadContext();
}

void TkvListener::Unprepare() {
    if (FOptions.Contains(soSSL)) FContext.reset();
}

void TkvListener::ReloadContext() {
    if (!FOptions.Contains(soSSL) || !FContext) return;
    TLock lock(Lock());
    std::error_code error;
    FCertificateFileDate = std::filesystem::last_write_time(CertificateFile, error);
    const std::string form = rtl::LowerCase(CertificateFile);
    if (form.starts_with("system:")) {
        const size_t start = CertificateFile.find(':') + 1;
        const size_t end = CertificateFile.find(':', start);
        FContext->LoadSysStore(CertificateFile.substr(start, end == std::string::npos ? end : end - start));
    } else if (form.starts_with("pfx:")) {
        FContext->LoadPFXFile(CertificateFile.substr(4), CertPassword);
    } else if (form.ends_with(".pfx")) {
        FContext->LoadPFXFile(CertificateFile, CertPassword);
    } else {
        FContext->LoadFullChainFile(CertificateFile, PrivateKeyFile);
    }
}

void TkvListener::CheckCertificate() {
    if (!FOptions.Contains(soSSL)) return;
    const uint64_t now = TickCount();
    if (static_cast<Int64>(now - FLastCheck) <= FCertificateCheckInterval) return;
    FLastCheck = now;
    std::error_code error;
    const auto date = std::filesystem::last_write_time(CertificateFile, error);
    bool changed;
    {
        TLock lock(Lock());
        changed = !error && date != FCertificateFileDate;
    }
    if (!changed) return;
    try {
        ReloadContext();
    } catch (const std::exception& E) {
        Log(E.what()); // the context keeps the certificate it had
    }
}

void TkvListener::TerminatedSet() {
    CloseRenewals();
    TLock lock(Lock());
    if (FSocket) FSocket->Interrupt();
}

void TkvListener::Execute() {
    try {
        if (!Terminated()) Bind();
        if (Connected()) {
            Changed();
            Started();
            Log("Server " + (FServer ? FServer->Name() : std::string()) + " started at port: " + Port() +
                (FOptions.Contains(soSSL) ? " Secured" : ""));
        }
        // Plain connections wait between their requests in the kept loops;
        // TLS ones keep their own threads (their reads may be ahead of the socket).
        if (Connected() && !FOptions.Contains(soSSL) && !(FServer && FServer->IsSecure())) {
            try {
                FKept = std::make_unique<TkvKeptConnections>(std::max(1U, std::thread::hardware_concurrency()));
            } catch (const std::exception& E) {
                Log(E.what()); // every connection keeps its own thread
            }
        }
        FEvent.SetEvent();
        AcceptLoop();
    } catch (const std::exception& E) {
        Log(E.what());
    }
    // Whatever ended the loop, the connections end before the listener does.
    try {
        Finish();
    } catch (const std::exception& E) {
        Log(E.what());
    }
    FEvent.SetEvent();
}

void TkvListener::AcceptLoop() {
    while (Connected() && !Terminated() && !FClosing.load(std::memory_order_acquire)) {
        SetAcceptWaiting(true);
        const TkvError waited = FSocket->Select(FTimeout, slRead);
        SetAcceptWaiting(false);
        if (Terminated() || FClosing.load(std::memory_order_acquire) || !Connected()) break;
        const bool acceptedAny = waited == erSuccess && AcceptQueued();
        if (!acceptedAny && !Terminated()) {
            if (Connected() && FServer) FServer->CheckIdle(this);
            StartWaiting();
        }
        // Only a turn that took nothing (no connection came, a renewing
        // thread took it, or accepting failed) gives the core up: one that
        // took connections waits again at once, as renewing clients queue up
        // faster than a thread that yields on a busy machine comes back.
        if (!acceptedAny) TThread::Yield();
    }
    CloseRenewals();
}

bool TkvListener::AcceptQueued() {
    // Every connection the backlog holds is taken in one wake-up (up to a
    // bound, so that stopping is seen): taking one a wake-up left the rest
    // waiting for the loop's next turn, and a renewing client's first
    // request with them.
    bool acceptedAny = false;
    for (size_t taken = 0; taken < kAcceptsPerWake; ++taken) {
        if (Terminated() || FClosing.load(std::memory_order_acquire)) break;
        std::unique_ptr<TkvCustomSocket> accepted;
        try {
            accepted = FSocket->Accept(FOptions, FTimeout);
        } catch (const std::exception&) {
            accepted.reset(); // counts as no connection
        }
        if (!accepted) break;
        acceptedAny = true;
        CheckCertificate();
        accepted->Context = FContext.get();
        if (Connected() && FServer) FServer->CheckIdle(this);
        StartWaiting();
        if (!HandToRenewal(accepted)) StartConnection(std::move(accepted));
    }
    return acceptedAny;
}

namespace {

constexpr size_t kMaxWaitingSockets = 16;
constexpr auto kPlaceWait = std::chrono::seconds(10);

} // namespace

bool TkvListener::ClaimPlaceRequest() {
    for (int wanted = FPlacesWanted.load(std::memory_order_acquire); wanted > 0;)
        if (FPlacesWanted.compare_exchange_weak(wanted, wanted - 1, std::memory_order_acq_rel)) {
            FPlacesGiven.fetch_add(1, std::memory_order_acq_rel);
            return true;
        }
    return false;
}

void TkvListener::StartWaiting() {
    if (FWaiting.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    while (!FWaiting.empty()) {
        if (now - FWaiting.front().Since > kPlaceWait) {
            Log("Connection refused: it waited " + std::to_string(kPlaceWait.count()) + " s for a place");
            FWaiting.pop_front(); // the socket closes as it goes
            continue;
        }
        if (FMaxConnections > 0 && CountWithStarting() >= FMaxConnections) break;
        std::unique_ptr<TkvCustomSocket> socket = std::move(FWaiting.front().Socket);
        FWaiting.pop_front();
        // A place given up is taken now (or the place came free by itself).
        for (int given = FPlacesGiven.load(std::memory_order_acquire); given > 0;)
            if (FPlacesGiven.compare_exchange_weak(given, given - 1, std::memory_order_acq_rel)) break;
        StartListed(std::move(socket));
    }
    // The places still wanted, less those given up and not yet free.
    const int wanted = static_cast<int>(FWaiting.size()) - FPlacesGiven.load(std::memory_order_acquire);
    FPlacesWanted.store(std::max(0, wanted), std::memory_order_release);
}

void TkvListener::StartConnection(std::unique_ptr<TkvCustomSocket> ASocket) {
    if (FMaxConnections > 0 && CountWithStarting() >= FMaxConnections) {
        if (!FWaitForPlace || FWaiting.size() >= kMaxWaitingSockets) {
            Log("Connection refused: " + std::to_string(FMaxConnections) + " connections are open");
            return; // the socket closes as it goes
        }
        Log("Connection waits for a place: " + std::to_string(FMaxConnections) + " connections are open");
        FWaiting.push_back({std::move(ASocket), std::chrono::steady_clock::now()});
        StartWaiting();
        return;
    }
    StartApart(std::move(ASocket));
}

void TkvListener::StartApart(std::unique_ptr<TkvCustomSocket> ASocket) {
    // A connection's thread is started only once it runs, and on a busy
    // machine a new thread waits its turn for a core: started one after the
    // other on the accept loop, a burst of new clients (all those of a
    // client program that starts) each waited for the starts of all the
    // ones before it.
    // Bounded, so that a burst does not double the threads it needs; past
    // the bound the loop starts the connection itself.
    bool apart;
    {
        std::lock_guard lock(FStartingLock);
        apart = FStartersApart < kStartsApart;
        if (apart) {
            ++FStartersApart;
            ++FStarting;
        }
    }
    if (!apart) {
        StartListed(std::move(ASocket));
        return;
    }
    TkvCustomSocket* socket = ASocket.release();
    try {
        std::thread([this, socket] {
            StartListed(std::unique_ptr<TkvCustomSocket>(socket), true);
            std::lock_guard lock(FStartingLock);
            if (--FStartersApart == 0) FStartingDone.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(FStartingLock);
            --FStartersApart;
            --FStarting;
        }
        StartListed(std::unique_ptr<TkvCustomSocket>(socket));
    }
}

Integer TkvListener::CountWithStarting() {
    std::lock_guard lock(FStartingLock);
    return Count() + FStarting;
}

void TkvListener::AwaitStarting() {
    std::unique_lock lock(FStartingLock);
    FStartingDone.wait(lock, [this] { return FStartersApart == 0; });
}

void TkvListener::StartListed(std::unique_ptr<TkvCustomSocket> ASocket, bool AStartedApart) {
    TkvServerConnection* connection = AcceptSocket(std::move(ASocket));
    // Listed before its thread runs, so that stopping finds it.
    if (AStartedApart) {
        // Listed and no longer counted as starting in one step, so that the
        // connection cap never counts it twice (nor not at all).
        std::lock_guard lock(FStartingLock);
        if (connection) Add(connection);
        --FStarting;
    } else if (connection) {
        Add(connection);
    }
    if (!connection) return;
    try {
        connection->Start();
    } catch (const std::exception& E) {
        Log(E.what());
        {
            TLock lock(Lock());
            List().Remove(connection);
        }
        (void)rtl::TakeOwnership(connection); // never ran: freed here
    }
}

void TkvListener::Finish() {
    AwaitStarting(); // listed from here on, so that they are stopped below
    FWaiting.clear(); // their sockets close
    FPlacesWanted.store(0, std::memory_order_release);
    DropConnections();
    if (FKept) {
        FKept->Stop(); // no connection is left in its loops
        FKept.reset();
    }
    {
        TLock lock(Lock());
        if (FSocket) {
            (void)FSocket->Close(); // the listener ends whatever the close says
            FSocket.reset();
        }
    }
    Unprepare();
    Changed();
}

TkvServerConnection* TkvListener::AcceptSocket(std::unique_ptr<TkvCustomSocket> ASocket) {
    if (!ASocket) throw EkvStreamException("socket is null");
    try {
        const std::string remoteIP = ASocket->GetRemoteAddress();
        const bool secure = ASocket->Options().Contains(soSSL);
        TkvServerConnection* connection = DoCreateConnection(DoCreateStream(std::move(ASocket)));
        if (!connection) return nullptr;
        connection->SetID(static_cast<Integer>(NewID()));
        connection->FRemoteIP = remoteIP;
        connection->FIsSecure = secure;
        connection->SetFirstRequestTimeout(FFirstRequestTimeout);
        return connection;
    } catch (const std::exception& E) {
        Log(E.what());
        return nullptr;
    }
}

std::unique_ptr<TkvConnectionStream> TkvListener::DoCreateStream(std::unique_ptr<TkvCustomSocket> ASocket) {
    auto stream = rtl::New<TkvSocketStream>(std::move(ASocket));
    TkvsoOptions options = FOptions;
    if (FServer && FServer->IsSecure()) options.Include(soSSL);
    stream->SetOptions(options);
    return stream;
}

TkvServerConnection* TkvListener::DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) {
    return rtl::NewFreeOnTerminate<TkvServerConnection>(this, std::move(Stream));
}

bool TkvListener::Add(TkvConnection* Connection) {
    TLock lock(Lock());
    if (!TkvConnections::Add(Connection)) return false;
    Changed();
    return true;
}

bool TkvListener::Remove(TkvConnection* Connection) {
    // The notice is posted under the lock: once a connection is off the list,
    // the listener may go.
    TLock lock(Lock());
    if (!TkvConnections::Remove(Connection)) return false;
    Changed();
    return true;
}

void TkvListener::DropConnections() {
    StopConnections();
}

void TkvListener::Changed() {
    TThread::Queue(this, [this] {
        if (FServer) FServer->DoChanged(this);
    });
}

void TkvListener::Started() {
    TThread::Queue(this, [this] {
        if (FServer) FServer->DoStarted(this);
    });
}

void TkvListener::Log(const std::string& S) {
    if (!LogEnabled()) return;
    {
        TLock lock(FLogMessages.Lock());
        FLogMessages.Add(S);
    }
    TThread::Queue(this, [this] { DeliverLog(); });
}

void TkvListener::DeliverLog() {
    for (;;) {
        std::string line;
        {
            TLock lock(FLogMessages.Lock());
            if (FLogMessages.Count() == 0) return;
            line = FLogMessages[0];
            FLogMessages.Delete(0);
        }
        if (FServer) FServer->DoLog(line);
    }
}

// --- TkvServer -----------------------------------------------------------------------

TkvServer::~TkvServer() {
    StopForDestruction();
}

void TkvServer::StopForDestruction() noexcept {
    BeforeDestruction();
    try {
        Stop();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "Stopping server %s raised: %s\n", FName.c_str(), E.what());
    } catch (...) {
        std::fprintf(stderr, "Stopping server %s failed\n", FName.c_str());
    }
}

void TkvServer::SetActive(bool Value) {
    if (Value == FActive) return;
    if (Value)
        Start(false);
    else
        Stop();
}

void TkvServer::SetName(const std::string& Value) {
    if (Value == FName) return;
    if (FActive) throw Exception("Server is active you cannot change the name");
    FName = Value;
}

void TkvServer::SetPort(const std::string& Value) {
    if (FActive) throw EkvException("Can not change Port value when active");
    FPort = Value;
}

void TkvServer::SetBind(const std::string& Value) {
    if (FActive) throw EkvException("Can not change Address value when active");
    FBind = Value;
}

Integer TkvServer::Count() {
    return FListener ? FListener->Count() : 0;
}

std::string TkvServer::UsedPort() {
    return FListener ? FListener->Port() : FPort;
}

bool TkvServer::Connected() {
    return FListener && FListener->Connected();
}

std::unique_ptr<TkvListener> TkvServer::DoCreateListener() {
    return rtl::New<TkvListener>();
}

void TkvServer::Start(bool WaitToStart) {
    if (!FPrepared) {
        DoPrepare();
        FPrepared = true;
    }
    if (FListener) return;
    DoBeforeOpen();
    DoStarting();
    if (FIsSecure) {
        if (!FileExists(CertificateFile)) {
            Log("CertificateFile not exists:" + CertificateFile);
            return;
        }
        if (!PrivateKeyFile.empty() && !FileExists(PrivateKeyFile)) {
            Log("PrivateKeyFile not exists:" + PrivateKeyFile);
            return;
        }
        kvOpenSSL::InitOpenSSL();
    }

    std::unique_ptr<TkvListener> listener = DoCreateListener();
    listener->SetServer(this);
    listener->SetPort(FPort);
    listener->SetAddress(FBind);
    TkvsoOptions options;
    if (FReuseAddress) options.Include(soReuseAddr);
    if (FIsSecure) options += TkvsoOptions{soWaitBeforeRead, soSSL};
    listener->SetOptions(options);
    listener->CertificateFile = CertificateFile;
    listener->CertPassword = CertPassword;
    listener->PrivateKeyFile = PrivateKeyFile;
    listener->SetMaxConnections(FMaxConnections);
    listener->SetWaitForPlace(FWaitForPlace);
    listener->SetFirstRequestTimeout(FFirstRequestTimeout);
    listener->Prepare();
    try {
        listener->Bind();
    } catch (const Exception& E) {
        Log(E.Message());
        throw;
    }
    // A server is started only once it listens: every failure up to here
    // leaves it stopped, with the listener freed.
    FListener = std::move(listener);
    {
        const rtl::TScopeFail unlisten([this]() noexcept { FListener.reset(); });
        DoStart();
        FListener->Start();
        if (WaitToStart) FListener->WaitForStart();
    }
    FActive = true;
    DoAfterOpen();
}

void TkvServer::Stop() {
    if (FListener && !FIsStopping) {
        FIsStopping = true;
        struct ClearStopping {
            bool& Flag;
            ~ClearStopping() { Flag = false; }
        } clearStopping{FIsStopping};
        DoBeforeClose();
        DoStopping();
        FListener->TerminateAndWait();
        const std::string port = FListener->Port();
        // Calls the listener posted to the main thread run before it goes.
        std::exception_ptr queuedError;
        try {
            if (rtl::IsMainThread())
                (void)rtl::ProcessPending(0);
            else
                TThread::Synchronize([] {});
        } catch (...) {
            queuedError = std::current_exception();
        }
        FListener.reset();
        FActive = false;
        DoAfterClose();
        FIsStopping = false;
        Log("Server stopped at port: " + port);
        if (queuedError) std::rethrow_exception(queuedError);
    }
    DoStop();
}

void TkvServer::Restart() {
    Stop();
    Start(false);
}

void TkvServer::Wait() {
    if (FListener && !FListener->Suspended()) (void)FListener->WaitFor();
}

void TkvServer::Disconnect() {
    if (FListener) FListener->CloseListening();
}

void TkvServer::Log(const std::string& S) {
    if (LogEnabled()) DoLog(S);
}

bool TkvServer::Log(bool Check, const std::string& S) {
    if (Check) Log(S);
    return Check;
}

void TkvServer::CheckIdle(TkvListener* Source) {
    const uint64_t now = TickCount();
    if (static_cast<Int64>(now - FIdleTick.load(std::memory_order_acquire)) <= FIdleInterval) return;
    FIdleTick.store(now, std::memory_order_release);
    TThread::Queue(Source, [this] { DoIdle(); });
}

// --- TkvEventServer ------------------------------------------------------------------

TkvEventServer::~TkvEventServer() {
    StopForDestruction();
}

void TkvEventServer::DoBeforeOpen() {
    TkvServer::DoBeforeOpen();
    if (!IsDestroying() && OnBeforeOpen) OnBeforeOpen(this);
}

void TkvEventServer::DoAfterOpen() {
    TkvServer::DoAfterOpen();
    if (!IsDestroying() && OnAfterOpen) OnAfterOpen(this);
}

void TkvEventServer::DoBeforeClose() {
    TkvServer::DoBeforeClose();
    if (!IsDestroying() && OnBeforeClose) OnBeforeClose(this);
}

void TkvEventServer::DoAfterClose() {
    TkvServer::DoAfterClose();
    if (!IsDestroying() && OnAfterClose) OnAfterClose(this);
}

void TkvEventServer::DoLog(const std::string& S) {
    TkvServer::DoLog(S);
    if (!IsDestroying() && OnLog) OnLog(S);
}

void TkvEventServer::DoChanged(TkvListener* Listener) {
    TkvServer::DoChanged(Listener);
    if (!IsDestroying() && OnChanged) OnChanged(Listener);
}

void TkvEventServer::DoStarted(TkvListener* Listener) {
    TkvServer::DoStarted(Listener);
    if (!IsDestroying() && OnStarted) OnStarted(Listener);
}

// --- simple server -------------------------------------------------------------------

TkvServerConnection* TkvSimpleListener::DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) {
    return rtl::NewFreeOnTerminate<TkvSimpleServerConnection>(this, std::move(Stream));
}

void TkvSimpleServerConnection::Process() {
    auto* listener = dynamic_cast<TkvSimpleListener*>(Listener());
    if (!listener || !listener->ExecuteProc) {
        Disconnect();
        return;
    }
    listener->ExecuteProc(Stream());
}

TkvSimpleServer::TkvSimpleServer(bool AutoStart, const std::string& AAddress, const std::string& APort,
                                 Integer /*ReadTimeout*/, TkvExecuteProc AExecuteProc)
    : ExecuteProc(std::move(AExecuteProc)), FAutoStart(AutoStart) {
    SetBind(AAddress);
    SetPort(APort);
}

TkvSimpleServer::~TkvSimpleServer() {
    StopForDestruction();
}

void TkvSimpleServer::Created() {
    TkvServer::Created();
    if (FAutoStart) Start(false);
}

std::unique_ptr<TkvListener> TkvSimpleServer::DoCreateListener() {
    auto listener = rtl::New<TkvSimpleListener>();
    listener->ExecuteProc = ExecuteProc;
    return listener;
}

// --- TkvServerSocket -----------------------------------------------------------------

TkvServerSocket::TkvServerSocket(const std::string& AAddress, const std::string& APort, TkvsoOptions AOptions) {
    std::string port;
    kvSockets::SplitHostPort(AAddress, FAddress, port);
    FPort = port.empty() ? APort : port;
    SetOptions(AOptions);
}

TkvServerSocket::~TkvServerSocket() {
    Disconnect();
    TkvServerSocket::FreeSocket();
}

void TkvServerSocket::SetAddress(const std::string& Value) {
    SetWhileInactive(FAddress, Value, "Address");
}

void TkvServerSocket::SetPort(const std::string& Value) {
    SetWhileInactive(FPort, Value, "Port");
}

std::string TkvServerSocket::FullAddress() const {
    return kvSockets::JoinHostPort(FAddress, FPort);
}

void TkvServerSocket::SetFullAddress(const std::string& Value) {
    SetFullAddressWhileInactive(FAddress, FPort, Value);
}

void TkvServerSocket::FreeSocket() {
    TkvSocketStream::FreeSocket();
    FListenerSocket.reset();
    FContext.reset();
}

std::unique_ptr<TkvCustomSocket> TkvServerSocket::CreateSocket(Integer& Err) {
    if (Options().Contains(soSSL)) {
        FContext =
            std::make_unique<TContext>(&TTLS_SSLServerMethod::Create, TContextOptions{coServer, coNoCompressing});
        FContext->LoadFullChainFile(CertificateFile, PrivateKeyFile);
    }
    std::unique_ptr<TkvCustomSocket> listening;
    kvSockets::WallSocket().Bind(Options(), ReadTimeout(), FPort, FAddress, listening, Err);
    if (!listening) return nullptr;
    listening->Prepare();
    if (listening->Listen() != erSuccess) {
        Err = errno != 0 ? errno : -1;
        return nullptr;
    }
    FListenerSocket = std::move(listening);
    std::unique_ptr<TkvCustomSocket> accepted = FListenerSocket->Accept(Options(), ReadTimeout());
    if (!accepted) {
        Err = -1;
        FListenerSocket.reset();
        return nullptr;
    }
    accepted->Context = FContext.get();
    return accepted;
}

// --- routines ------------------------------------------------------------------------

namespace kvServers {

void kvCheckError(Integer Code) {
    if (Code > 0) throw EkvException("WinSocket, error #" + std::to_string(Code));
}

} // namespace kvServers
