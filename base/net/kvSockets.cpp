/*
 * Carries TCP connections over the POSIX socket calls in three layers. The wall socket makes
 * handles by bind, accept or connect and wraps each in a socket object, which owns the handle from
 * then on. The socket object turns system results into a few error codes, sends data through its
 * SSL layer once that is active, and closes itself when a result is fatal. The stream on top adds
 * waits, time-outs and the read deadline, and disconnects when its socket fails. A stream gets its
 * socket first, then Prepare, which does any SSL handshake, and only then reads and writes.
 */
#include "base/net/kvSockets.h"

#include "platform/rtl/rtlScope.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using kvSockets::NoSocket;

// The results after which the callers close the socket. erTimeout is not among them: the
// connection is still whole and the same call may be made again.
bool IsFatal(TkvError Error) {
    return Error == erClosed || Error == erInvalid;
}

// The value written for every on/off socket option.
constexpr int OptionOn = -1;

// These options are read as an int where any nonzero value means on, so -1 serves for all of them.
void SetOption(TSocketHandle Handle, int Level, int Name) {
    (void)::setsockopt(Handle, Level, Name, &OptionOn, sizeof OptionOn);
}

// Every new socket gets these; their outcome does not stop the operation.
void ApplyOptions(TSocketHandle Handle, TkvsoOptions Options, Integer Timeout) {
    // Small writes go out at once unless soNagle asks for them to be gathered.
    if (!Options.Contains(soNagle)) SetOption(Handle, IPPROTO_TCP, TCP_NODELAY);
    if (Options.Contains(soKeepAlive)) SetOption(Handle, SOL_SOCKET, SO_KEEPALIVE);
    if (Options.Contains(soQuickAck)) SetOption(Handle, IPPROTO_TCP, TCP_QUICKACK);
    // The kernel's receive time-out is set only when no wait precedes the read; with
    // soWaitBeforeRead the poll before it limits the time instead. At -1 the option is left alone
    // and a receive blocks until something comes.
    if (!Options.Contains(soWaitBeforeRead) && Timeout != -1) {
        timeval tv{};
        // 1500 ms becomes 1 second and 500000 microseconds.
        tv.tv_sec = Timeout / 1000;
        tv.tv_usec = (Timeout % 1000) * 1000;
        (void)::setsockopt(Handle, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
}

// A new TCP socket for an IPv4 or IPv6 address, with Options applied;
// NoSocket with Err set when none could be made.
TSocketHandle OpenTcpSocket(bool IPv6, TkvsoOptions Options, Integer Timeout, Integer& Err) {
    // SOCK_CLOEXEC keeps the handle out of programs this process starts; one that inherited it
    // would hold the connection open after it was closed here.
    const TSocketHandle handle = ::socket(IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle == NoSocket) {
        // Taken at once, before another call can overwrite errno.
        Err = errno;
        return NoSocket;
    }
    ApplyOptions(handle, Options, Timeout);
    return handle;
}

// Address made an IPv4 or IPv6 socket address of Port, its host still to
// set; Length is what to pass with it.
sockaddr_in& IPv4Address(sockaddr_storage& Address, Word Port, socklen_t& Length) {
    // Only the family and the port are written. The callers pass zeroed storage, and Bind relies
    // on that for the IPv6 any-address, whose host stays all zero.
    auto& in = reinterpret_cast<sockaddr_in&>(Address);
    in.sin_family = AF_INET;
    in.sin_port = htons(Port);
    Length = sizeof(sockaddr_in);
    return in;
}
sockaddr_in6& IPv6Address(sockaddr_storage& Address, Word Port, socklen_t& Length) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(Address);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(Port);
    Length = sizeof(sockaddr_in6);
    return in6;
}

// Changes only O_NONBLOCK and keeps the handle's other flags. When the mode is already the wanted
// one, the second fcntl is left out and the answer is true.
bool SetBlocking(TSocketHandle Handle, bool Blocking) {
    const int flags = ::fcntl(Handle, F_GETFL, 0);
    if (flags < 0) return false;
    const int wanted = Blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return wanted == flags || ::fcntl(Handle, F_SETFL, wanted) == 0;
}

// getaddrinfo's result as this layer's error code: 0, errno for a system
// error, else the (negative) EAI_ code.
Integer ResolverError(int Result) {
    // EAI_SYSTEM says only that the reason is in errno, so this has to run straight after
    // getaddrinfo, before anything else changes errno.
    if (Result == EAI_SYSTEM) return errno != 0 ? errno : EAI_SYSTEM;
    return Result;
}

// The first IPv4 address of a host name; 0 or the resolver's error code.
Integer ResolveIPv4(const std::string& Name, in_addr& Address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(Name.c_str(), nullptr, &hints, &found);
    if (result != 0) return ResolverError(result);
    // A result of 0 comes with at least one entry. The address is copied out because the list is
    // freed next.
    Address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return 0;
}

std::string AddressText(const sockaddr_storage& Address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (Address.ss_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in*>(&Address)->sin_addr;
    else if (Address.ss_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6*>(&Address)->sin6_addr;
    // An address of another family, or one that cannot be written as text, gives an empty string.
    if (raw == nullptr || ::inet_ntop(Address.ss_family, raw, text, sizeof text) == nullptr) return {};
    return text;
}

std::string HostNameOfMachine() {
    // One byte longer than the size given to gethostname, and zeroed, so the text ends in a null
    // even when a long name was cut off.
    char name[251] = {};
    if (::gethostname(name, 250) != 0) return {};
    return name;
}

// A receive or send call, repeated when a signal interrupted it.
template <typename Call> ssize_t Repeat(Call&& Fn) {
    // errno is looked at only after a negative result, since a call that succeeds does not reset
    // it. An interrupted receive or send has moved no bytes, so repeating it loses and doubles
    // nothing.
    ssize_t result;
    do {
        result = Fn();
    } while (result < 0 && errno == EINTR);
    return result;
}

// One recv with Flags. Waited: a wait before it said bytes are there.
TkvError ReceiveWith(TSocketHandle Handle, void* Buffer, Integer& Count, int Flags, bool Waited) {
    // A negative Count would turn into a huge size_t, so it is taken as 0.
    const size_t size = static_cast<size_t>(std::max(Count, 0));
    const ssize_t got = Repeat([&] { return ::recv(Handle, Buffer, size, Flags); });
    if (got > 0) {
        Count = static_cast<Integer>(got);
        return erSuccess;
    }
    // From here on nothing was received, and Count says so whatever the error code is.
    Count = 0;
    // For a size above 0, a receive of 0 bytes means that the peer has ended its sending side.
    if (got == 0) return erClosed;
    // After a wait that said bytes are there, none is a failure.
    if (Waited) return erInvalid;
    // The receive time-out (SO_RCVTIMEO) ran out, or nothing waits yet.
    return errno == EAGAIN || errno == EWOULDBLOCK ? erTimeout : erInvalid;
}

} // namespace

// --- TkvCustomSocket ---------------------------------------------------------

TkvCustomSocket::TkvCustomSocket(TSocketHandle Handle, TkvsoOptions Options, TSocketKind Kind, std::string HostAddress,
                                 std::string HostName, TSocketFamily Family)
    : FOptions(Options), FKind(Kind), FHostAddress(std::move(HostAddress)), FHostName(std::move(HostName)),
      FHandle(Handle), FFamily(Family) {}

TkvCustomSocket::~TkvCustomSocket() {
    // The descendant is gone by now, so the handle is closed here directly.
    if (FSSL.Active && Connected()) FSSL.ShutDown();
    // The SSL shutdown above needs an open handle to tell the peer, so it comes before the close;
    // the SSL state itself is freed last.
    bool failed = false;
    (void)CloseHandle(failed);
    FSSL.Free();
}

// The backlog DoListen asks for: the socket's own value, else the default, else 512. Zero means
// not set at either step.
Integer TkvCustomSocket::PoolSize() {
    if (FPoolSize != 0) return FPoolSize;
    const Integer size = DefaultPoolSize();
    return size != 0 ? size : 512;
}

// A failed client handshake throws out of EnableSSL and leaves FPrepared as it was. A failed
// server handshake returns normally with the socket closed, so the caller learns of it from
// Connected().
void TkvCustomSocket::Prepare() {
    if (FOptions.Contains(soSSL)) EnableSSL();
    FPrepared = true;
}

void TkvCustomSocket::EnableSSL() {
    // A listener carries no data of its own and never gets SSL. A second call on an active
    // connection does nothing, so both Prepare and an explicit EnableSSL may reach this.
    if ((FKind != skClient && FKind != skServer) || FSSL.Active) return;
    FOptions += TkvsoOptions{soWaitBeforeRead, soSSL};
    if (!Context) {
        // A Context given from outside is used as it stands and is not owned here. One made here
        // is held by FOwnedContext, and Context merely points to it.
        FOwnedContext = std::make_unique<TContext>(
            FKind == skServer ? &TTLS_SSLServerMethod::Create : &TTLS_SSLClientMethod::Create, TContextOptions{});
        Context = FOwnedContext.get();
    }
    FSSL.Init(Context);
    FSSL.SetHostName(FHostName);
    FSSL.SetSocket(Handle());
    // A connection whose handshake failed is freed at once: a close notify on
    // a half-made connection would only queue OpenSSL errors on this thread.
    if (FKind == skServer) {
        if (!FSSL.ServerHandshake()) {
            FSSL.Free();
            CloseAfterFailure();
        }
    } else if (!FSSL.ClientHandshake()) {
        FSSL.Free();
        // Thrown with the handle still open: whoever holds the socket closes it, as
        // TkvSocketStream::Connect does when its Prepare fails.
        throw EkvSocketException("SSL Connect failed");
    }
}

// With 0 or a negative Timeout both parts stay 0, which the kernel reads as no limit rather than
// as no wait.
void TkvCustomSocket::SetReceiveTimeout(Integer Timeout) {
    timeval tv{};
    if (Timeout > 0) {
        tv.tv_sec = Timeout / 1000;
        tv.tv_usec = (Timeout % 1000) * 1000;
    }
    (void)::setsockopt(Handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Count goes in as the room in Buffer and comes out as the bytes received: 0 when the connection
// closed or failed, -1 when the time ran out.
TkvError TkvCustomSocket::Receive(void* Buffer, Integer& Count) {
    if (!Active()) {
        Count = 0;
        return erClosed;
    }
    TkvError result;
    if (FSSL.Active) {
        int32_t got = 0;
        switch (FSSL.Read(Buffer, Count, got)) {
        case seSuccess:
            result = erSuccess;
            break;
        case seTimeout:
            result = erTimeout;
            break;
        case seClosed:
            result = erClosed;
            break;
        default:
            result = erInvalid;
        }
        // What the SSL layer reports in got counts only after a success.
        Count = result == erSuccess ? got : 0;
    } else {
        result = DoReceive(Buffer, Count);
    }
    // A fatal result closes the socket before the caller sees it. A time-out is marked with -1, so
    // that a caller looking only at Count can tell it from a close, which leaves 0.
    if (IsFatal(result)) CloseAfterFailure();
    else if (result == erTimeout && Count == 0)
        Count = -1;
    return result;
}

TkvError TkvCustomSocket::ReceiveWaiting(void* Buffer, Integer& Count) {
    if (!Active()) {
        Count = 0;
        return erClosed;
    }
    // On an SSL connection the handle carries encrypted records. A plain recv would take them from
    // under the SSL layer, so the answer is that nothing waits, and the caller goes on to Receive.
    if (FSSL.Active) {
        Count = 0;
        return erTimeout;
    }
    const TkvError result = DoReceiveWaiting(Buffer, Count);
    if (IsFatal(result)) CloseAfterFailure();
    return result;
}

// Unlike Receive, a peek does not close the socket: a fatal result is only reported, and the bytes
// stay for the next receive.
TkvError TkvCustomSocket::Peek(void* Buffer, Integer& Count) {
    return DoPeek(Buffer, Count);
}

TkvError TkvCustomSocket::Send(const void* Buffer, Integer& Count) {
    if (!Active()) {
        Count = 0;
        return erClosed;
    }
    TkvError result;
    if (FSSL.Active) {
        int32_t written = 0;
        if (FSSL.Write(Buffer, Count, written)) {
            // An SSL write counts as all or nothing, so a success with fewer bytes throws. A plain
            // send may succeed with a smaller Count, and the caller has to send the rest.
            if (written != Count) throw EkvSocketException("Ops WriteSize <> Count we should care about real size");
            result = erSuccess;
        } else {
            written = 0;
            result = erInvalid;
        }
        Count = written;
    } else {
        result = DoSend(Buffer, Count);
    }
    if (IsFatal(result)) CloseAfterFailure();
    return result;
}

// A time-out leaves the socket open. An invalid or already closed handle is fatal and goes through
// the close.
TkvError TkvCustomSocket::Select(Integer Timeout, TSelectCheck Check) {
    const TkvError result = DoSelect(Timeout, Check);
    if (IsFatal(result)) CloseAfterFailure();
    return result;
}

bool TkvCustomSocket::Pending() {
    // Bytes the SSL layer has already decrypted no longer show on the handle, so that layer is
    // asked while it is active.
    return FSSL.Active ? FSSL.Pending() : DoPending();
}

void TkvCustomSocket::CloseAfterFailure() {
    // The failure that led here is what the caller hears of, not the close.
    (void)Close();
}

TkvError TkvCustomSocket::Listen() {
    const TkvError result = DoListen();
    if (IsFatal(result)) CloseAfterFailure();
    return result;
}

// Throws when the listener is closed. A failed accept gives null, and its error code is dropped
// here. The new socket takes the listener's address family.
std::unique_ptr<TkvCustomSocket> TkvCustomSocket::Accept(TkvsoOptions AOptions, Integer ReadTimeout) {
    CheckActive();
    std::unique_ptr<TkvCustomSocket> accepted;
    Integer err = 0;
    kvSockets::WallSocket().Accept(Handle(), AOptions, ReadTimeout, FFamily, accepted, err);
    return accepted;
}

TkvError TkvCustomSocket::Shutdown(TkvSocketStates How) {
    if (How.Empty()) return erSuccess;
    const TkvError result = DoShutdown(How);
    // Only a shutdown that worked is recorded in FStates.
    if (result == erSuccess) FStates += How;
    if (IsFatal(result)) CloseAfterFailure();
    return result;
}

// Closing a socket that is no longer connected is a success, so the failure paths may call this
// again. The SSL shutdown goes first, while the handle can still carry it.
TkvError TkvCustomSocket::Close() {
    if (!Connected()) return erSuccess;
    if (FSSL.Active) FSSL.ShutDown();
    FStates.Include(sdClose);
    return DoClose();
}

// Shutting down both directions makes a thread blocked on this handle return, yet the handle stays
// open. Its number therefore cannot pass to a new socket while that thread still uses it.
void TkvCustomSocket::Interrupt() {
    WithHandle([](TSocketHandle handle) {
        if (handle != NoSocket) (void)::shutdown(handle, SHUT_RDWR);
    });
}

void TkvCustomSocket::CheckActive() {
    if (!Active()) {
        CloseAfterFailure();
        throw EkvException("Socket is inactive");
    }
}

// The exchange gives the handle to exactly one caller; a later one finds NoSocket and gets false.
// Closing the same number twice could hit a socket opened in between. Failed is written only when
// a handle was really closed.
bool TkvCustomSocket::CloseHandle(bool& Failed) {
    std::lock_guard lock(FHandleLock);
    const TSocketHandle handle = FHandle.exchange(NoSocket, std::memory_order_acq_rel);
    if (handle == NoSocket) return false;
    // Not repeated after a signal: Linux has released the number by then, even when close reports
    // an error.
    Failed = ::close(handle) != 0;
    return true;
}

// --- TkvSocket ---------------------------------------------------------------

bool TkvSocket::GetActive() {
    return Handle() != NoSocket;
}

TkvError TkvSocket::DoSelect(Integer Timeout, TSelectCheck Check) {
    Integer count = 0;
    return kvSockets::WallSocket().Select(Handle(), Timeout, Check, count);
}

TkvError TkvSocket::DoShutdown(TkvSocketStates How) {
    // A set with neither direction in it, such as sdClose alone, matches no branch and gives
    // erInvalid, upon which Shutdown closes the socket.
    int how;
    if (How == TkvSocketStates{sdReceive, sdSend})
        how = SHUT_RDWR;
    else if (How.Contains(sdReceive))
        how = SHUT_RD;
    else if (How.Contains(sdSend))
        how = SHUT_WR;
    else
        return erInvalid;
    return ::shutdown(Handle(), how) == 0 ? erSuccess : erInvalid;
}

TkvError TkvSocket::DoListen() {
    CheckActive();
    // The kernel cuts a backlog above its own limit without an error.
    return ::listen(Handle(), PoolSize()) == 0 ? erSuccess : erInvalid;
}

TkvError TkvSocket::DoSend(const void* Buffer, Integer& Count) {
    const size_t size = static_cast<size_t>(std::max(Count, 0));
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by default
    // ends the process. With it the send fails with an error instead.
    const ssize_t sent = Repeat([&] { return ::send(Handle(), Buffer, size, MSG_NOSIGNAL); });
    if (sent > 0) {
        Count = static_cast<Integer>(sent);
        return erSuccess;
    }
    Count = 0;
    return sent == 0 ? erClosed : erInvalid;
}

TkvError TkvSocket::DoReceive(void* Buffer, Integer& Count) {
    return ReceiveWith(Handle(), Buffer, Count, 0, Options().Contains(soWaitBeforeRead));
}

TkvError TkvSocket::DoReceiveWaiting(void* Buffer, Integer& Count) {
    // MSG_DONTWAIT holds for this one call and leaves the handle's blocking mode alone. No wait
    // came before it, so finding nothing is erTimeout, not a failure.
    return ReceiveWith(Handle(), Buffer, Count, MSG_DONTWAIT, false);
}

TkvError TkvSocket::DoPeek(void* Buffer, Integer& Count) {
    return ReceiveWith(Handle(), Buffer, Count, MSG_PEEK, Options().Contains(soWaitBeforeRead));
}

// Tells only of bytes: a peer that closed with nothing left to read gives 0 here and so false.
bool TkvSocket::DoPending() {
    int waiting = 0;
    return ::ioctl(Handle(), FIONREAD, &waiting) == 0 && waiting > 0;
}

// erClosed means that another caller took the handle first, for example when two threads close at
// once.
TkvError TkvSocket::DoClose() {
    bool failed = false;
    if (!CloseHandle(failed)) return erClosed;
    return failed ? erInvalid : erSuccess;
}

std::string TkvSocket::GetRemoteAddress() {
    CheckActive();
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(Handle(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return AddressText(address);
}

// The name comes from a reverse lookup, which can block on the resolver. NI_NAMEREQD makes it fail
// when there is no name, so the caller gets an empty text and not the address in digits.
std::string TkvSocket::GetRemoteName() {
    CheckActive();
    if (Family() == sfIPv6) return {};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(Handle(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                      NI_NAMEREQD) != 0)
        return {};
    return host;
}

// For IPv6 this is the address the handle is bound to. For IPv4 it is what the machine's own name
// resolves to, which takes a lookup and need not be the interface this connection uses.
std::string TkvSocket::GetLocalAddress() {
    CheckActive();
    if (Family() == sfIPv6) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(Handle(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
        return AddressText(address);
    }
    in_addr address{};
    const std::string name = HostNameOfMachine();
    if (name.empty() || ResolveIPv4(name, address) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? std::string(text) : std::string();
}

std::string TkvSocket::GetLocalName() {
    CheckActive();
    return HostNameOfMachine();
}

// --- TkvCustomWallSocket -------------------------------------------------------

std::unique_ptr<TkvCustomSocket> TkvCustomWallSocket::Connect(const std::string& Address, const std::string& Port,
                                                              const std::string& BindAddress, Integer& Err,
                                                              TkvsoOptions Options, Integer ConnectTimeout,
                                                              Integer ReadTimeout) {
    std::unique_ptr<TkvCustomSocket> socket;
    // This overload takes Port before Address, the other way round from the one above. Both are
    // strings, so swapping them would still compile.
    Connect(Options, ConnectTimeout, ReadTimeout, Port, Address, BindAddress, socket, Err);
    return socket;
}

// Count is poll's result: 1 when ready, 0 on a time-out, -1 on a failure. A negative Timeout waits
// without limit.
TkvError TkvCustomWallSocket::Select(TSocketHandle Handle, Integer Timeout, TSelectCheck Check, Integer& Count) {
    Count = 0;
    if (Handle == NoSocket) return erClosed;
    pollfd watched{Handle, static_cast<short>(Check == slRead ? POLLIN : POLLOUT), 0};
    using Clock = std::chrono::steady_clock;
    // A signal ends poll early, so the end is fixed once and each further wait gets only what is
    // left. With a Timeout of 1000 and a signal after 300 ms, the next wait is at most 700.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(Timeout, 0));
    int wait = Timeout < 0 ? -1 : Timeout;
    for (;;) {
        Count = ::poll(&watched, 1, wait);
        if (Count >= 0 || errno != EINTR) break;
        if (Timeout >= 0)
            wait = static_cast<int>(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    }
    if (Count < 0) return erInvalid;
    if (Count == 0) return erTimeout;
    // poll counts a handle that is not open as ready, so this has to be told apart from success. A
    // broken connection still counts as ready here; the next receive, send or SO_ERROR shows what
    // happened.
    if (watched.revents & POLLNVAL) {
        Count = -1;
        return erInvalid;
    }
    return erSuccess;
}

// Handle is reset through the reference, so a second call closes nothing.
void TkvCustomWallSocket::FreeSocket(TSocketHandle& Handle) {
    if (Handle != NoSocket) ::close(Handle);
    Handle = NoSocket;
}

// Digits only, with no service names: "80" gives 80, while "http" and "70000" give 0. Five digits
// reach at most 99999, so value cannot overflow before the range check.
Word TkvCustomWallSocket::LookupPort(std::string_view Port) {
    if (Port.empty() || Port.size() > 5) return 0;
    unsigned value = 0;
    for (const char c : Port) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535 ? static_cast<Word>(value) : 0;
}

// --- TkvWallSocket -------------------------------------------------------------

Integer TkvWallSocket::GetSocketError(TSocketHandle Handle) {
    // SO_ERROR hands out the pending error and clears it, so a second call would report 0. Connect
    // uses it to learn how a connect in progress ended.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(Handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
    return error;
}

void TkvWallSocket::Bind(TkvsoOptions Options, Integer ListenTimeout, std::string& Port, const std::string& Address,
                         std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) {
    Socket.reset();
    Err = 0;
    const bool v6 = kvSockets::IsIPv6Address(Address);
    TSocketHandle handle = OpenTcpSocket(v6, Options, ListenTimeout, Err);
    if (handle == NoSocket) return;
    // The code is worked out before the call, so fail(errno) keeps the real error even if the
    // close inside changes errno.
    const auto fail = [&](Integer code) {
        Err = code;
        FreeSocket(handle);
    };
    // A listener always reuses its address: a server started again at once
    // binds while the connections it closed wait out TIME_WAIT. On Linux this
    // never lets a second socket listen where one already does.
    SetOption(handle, SOL_SOCKET, SO_REUSEADDR);

    const Word port = LookupPort(Port);
    sockaddr_storage address{};
    socklen_t length;
    if (!v6) {
        auto& in = IPv4Address(address, port, length);
        if (Address.empty() || Address == "0.0.0.0")
            in.sin_addr.s_addr = htonl(INADDR_ANY);
        else if (::inet_pton(AF_INET, Address.c_str(), &in.sin_addr) != 1 && ResolveIPv4(Address, in.sin_addr) != 0)
            in.sin_addr.s_addr = INADDR_NONE; // an unknown name: the bind refuses it
    } else {
        auto& in6 = IPv6Address(address, port, length);
        // For the any-address the host is left at its zeroes. Other texts must be IPv6 literals,
        // with or without brackets; names are not looked up here.
        if (Address != "::" && Address != "[::]" &&
            ::inet_pton(AF_INET6, kvSockets::StripHostBrackets(Address).c_str(), &in6.sin6_addr) != 1) {
            fail(EINVAL);
            return;
        }
    }
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        fail(errno);
        return;
    }
    // With port 0 the system picked a free one during the bind. It is read back into Port, as the
    // caller has no other way to learn it.
    if (port == 0) {
        sockaddr_storage bound{};
        socklen_t boundLength = sizeof bound;
        if (::getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
            fail(errno);
            return;
        }
        const in_port_t taken = bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port;
        Port = std::to_string(ntohs(taken));
    }
    // From here the socket object owns the handle. It is bound but not yet listening: Listen has
    // to follow before Accept.
    Socket = std::make_unique<TkvSocket>(handle, Options, skListener, "", "", v6 ? sfIPv6 : sfIPv4);
}

void TkvWallSocket::Accept(TSocketHandle ListenerHandle, TkvsoOptions Options, Integer ReadTimeout,
                           TSocketFamily Family, std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) {
    Socket.reset();
    const TSocketHandle handle = static_cast<TSocketHandle>(
        Repeat([&] { return static_cast<ssize_t>(::accept4(ListenerHandle, nullptr, nullptr, SOCK_CLOEXEC)); }));
    if (handle == NoSocket) {
        Err = -1;
        return;
    }
    ApplyOptions(handle, Options, ReadTimeout);
    // The peer's address is not stored; GetRemoteAddress asks the kernel when it is wanted.
    Socket = std::make_unique<TkvSocket>(handle, Options, skServer, "", "", Family);
    Err = 0;
}

void TkvWallSocket::Connect(TkvsoOptions Options, Integer ConnectTimeout, Integer ReadTimeout, const std::string& Port,
                            const std::string& Address, const std::string& BindAddress,
                            std::unique_ptr<TkvCustomSocket>& Socket, Integer& Err) {
    Socket.reset();
    Err = 0;
    const bool v6 = kvSockets::IsIPv6Address(Address);
    TSocketHandle handle = OpenTcpSocket(v6, Options, ReadTimeout, Err);
    if (handle == NoSocket) return;
    const auto fail = [&](Integer code) {
        Err = code;
        FreeSocket(handle);
    };

    // Port 0 in local lets the system choose the local port. A BindAddress applies to IPv4
    // connections only.
    if (!v6 && !BindAddress.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, BindAddress.c_str(), &local.sin_addr) != 1) return fail(EINVAL);
        if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return fail(errno);
    }
    // Only a non-blocking connect can be given up after ConnectTimeout. At -1 the connect blocks
    // for as long as the system allows.
    if (ConnectTimeout != -1 && !SetBlocking(handle, false)) return fail(errno);

    std::string hostName;
    sockaddr_storage address{};
    socklen_t length;
    if (!v6) {
        auto& in = IPv4Address(address, LookupPort(Port), length);
        // On Linux, connecting to the any-address reaches this machine itself.
        if (Address.empty())
            in.sin_addr.s_addr = htonl(INADDR_ANY);
        else if (::inet_pton(AF_INET, Address.c_str(), &in.sin_addr) != 1 || in.sin_addr.s_addr == 0) {
            if (const Integer resolved = ResolveIPv4(Address, in.sin_addr); resolved != 0) return fail(resolved);
            hostName = Address;
        }
    } else {
        auto& in6 = IPv6Address(address, LookupPort(Port), length);
        const std::string literal = kvSockets::StripHostBrackets(Address);
        // inet_pton refuses an address with a zone, such as fe80::1%eth0. getaddrinfo understands
        // it and fills in the scope as well, so its whole result is copied and not just the host.
        if (::inet_pton(AF_INET6, literal.c_str(), &in6.sin6_addr) != 1) {
            addrinfo hints{};
            hints.ai_family = AF_INET6;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            // The port is passed along because the copy below overwrites the one IPv6Address has
            // set.
            const int result = ::getaddrinfo(literal.c_str(), std::to_string(LookupPort(Port)).c_str(), &hints, &found);
            if (result != 0) return fail(ResolverError(result));
            const bool usable = found->ai_addrlen <= sizeof(sockaddr_in6);
            if (usable) std::memcpy(&address, found->ai_addr, found->ai_addrlen);
            ::freeaddrinfo(found);
            if (!usable) return fail(EAI_NONAME);
            hostName = Address;
        }
    }

    if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // Kept because SetBlocking and the wait below may change errno. For a non-blocking handle,
        // "in progress" is the normal answer and not a failure.
        const int error = errno;
        if (ConnectTimeout == -1 || (error != EINPROGRESS && error != EWOULDBLOCK && error != EAGAIN))
            return fail(error);
        (void)SetBlocking(handle, true);
        Integer count = 0;
        // The handle becomes writable when the attempt ends, whether it worked or was refused, so
        // success here is not yet a connection; the pending error read below decides.
        const TkvError waited = Select(handle, ConnectTimeout, slWrite, count);
        if (waited == erTimeout) return fail(ETIMEDOUT);
        if (waited != erSuccess) return fail(-1);
        if (const Integer pending = GetSocketError(handle); pending != 0) return fail(pending);
    }
    // Needed when the connect finished at once and the branch above was skipped. After that branch
    // the handle already blocks and SetBlocking changes nothing.
    if (ConnectTimeout != -1) (void)SetBlocking(handle, true);

    std::string hostAddress = AddressText(address);
    if (hostAddress.empty()) hostAddress = kvSockets::StripHostBrackets(Address);
    Socket = std::make_unique<TkvSocket>(handle, Options, skClient, std::move(hostAddress), std::move(hostName),
                                         v6 ? sfIPv6 : sfIPv4);
}

// Gives an address in digits, or an empty text on failure. An IPv6 literal comes back in its short
// form, so 0:0:0:0:0:0:0:1 becomes ::1; an IPv4 literal comes back as given; other texts are
// looked up, which may block.
std::string TkvWallSocket::ResolveIP(const std::string& Address) {
    if (Address.empty()) return {};
    if (kvSockets::IsIPv6Address(Address)) {
        in6_addr address{};
        char text[INET6_ADDRSTRLEN] = {};
        if (::inet_pton(AF_INET6, kvSockets::StripHostBrackets(Address).c_str(), &address) != 1) return {};
        return ::inet_ntop(AF_INET6, &address, text, sizeof text) ? std::string(text) : std::string();
    }
    in_addr address{};
    if (::inet_pton(AF_INET, Address.c_str(), &address) == 1 && address.s_addr != 0) return Address;
    if (ResolveIPv4(Address, address) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? std::string(text) : std::string();
}

// --- TkvSocketStream -----------------------------------------------------------

TkvSocketStream::TkvSocketStream(std::unique_ptr<TkvCustomSocket> ASocket) : FSocket(std::move(ASocket)) {}

TkvSocketStream::~TkvSocketStream() {
    // Disconnect works through FSocket, so it has to run before the socket is freed.
    Disconnect();
    TkvSocketStream::FreeSocket();
}

void TkvSocketStream::SetSocket(std::unique_ptr<TkvCustomSocket> ASocket) {
    std::lock_guard lock(FSocketLock);
    FSocket = std::move(ASocket);
}

void TkvSocketStream::FreeSocket() {
    // Declared outside the locked block, so the old socket is destroyed after the lock is
    // released. Its destructor may still do an SSL shutdown, and Interrupt should not wait for
    // that.
    std::unique_ptr<TkvCustomSocket> old;
    {
        std::lock_guard lock(FSocketLock);
        old = std::move(FSocket);
    }
}

void TkvSocketStream::Interrupt() {
    // Held during the whole call, so that FreeSocket on another thread cannot destroy the socket
    // while it is being shut down.
    std::lock_guard lock(FSocketLock);
    if (FSocket) FSocket->Interrupt();
}

void TkvSocketStream::Connect() {
    if (Connected()) throw EkvStreamException("Already connected");
    // Disconnect closes the socket but keeps the object. To connect again, a stream must first let
    // go of it with FreeSocket.
    if (FSocket) throw EkvStreamException("Socket must be nil");
    Integer err = 0;
    std::unique_ptr<TkvCustomSocket> socket = CreateSocket(err);
    if (!socket) {
        // When HandleError deals with the error, Connect returns normally but without a
        // connection, so the caller has to look at Connected().
        if (!HandleError(err)) throw EkvSocketException("Connect failed [#" + std::to_string(err) + "]");
        return;
    }
    SetSocket(std::move(socket));
    // A new connection starts open and with an empty read buffer, also after
    // an earlier one on this stream was disconnected.
    FState.Clear();
    TkvReadWriteBuffer& buffer = ReadBufferObject();
    buffer.Pos = buffer.Stop;
    try {
        FSocket->Prepare();
    } catch (...) {
        // A handshake that fails must not leave the stream looking connected, so it is closed
        // before the exception goes on.
        Disconnect();
        throw;
    }
}

// Does nothing once the socket is closed, so reads and writes may call it after a fatal result
// that made the socket close itself.
void TkvSocketStream::Disconnect() {
    if (FSocket && FSocket->Connected()) {
        Close({cloRead, cloWrite});
        (void)FSocket->Close(); // disconnected whatever the close reports
    }
}

void TkvSocketStream::Prepare() {
    if (FSocket) FSocket->Prepare();
    TkvConnectionStream::Prepare();
}

void TkvSocketStream::EnableSSL() {
    if (FSocket) FSocket->EnableSSL();
}

bool TkvSocketStream::GetConnected() {
    return FSocket && FSocket->Connected();
}

TkvConnectionError TkvSocketStream::WaitToRead(Integer Timeout) {
    if (!FSocket) return cerError;
    // Decrypted bytes held by the SSL layer do not make the handle readable. Without this check
    // the poll could wait its full time with data already at hand.
    if (FSocket->SSL().Active && FSocket->SSL().Pending()) return cerSuccess;
    switch (FSocket->Select(Timeout, slRead)) {
    case erSuccess:
        return cerSuccess;
    case erTimeout:
        return cerTimeout;
    default:
        return cerError;
    }
}

// A time-out counts as an error too, unlike in WaitToRead, and DoWrite disconnects on it.
TkvConnectionError TkvSocketStream::WaitToWrite(Integer Timeout) {
    if (!FSocket) return cerError;
    return FSocket->Select(Timeout, slWrite) == erSuccess ? cerSuccess : cerError;
}

bool TkvSocketStream::Peek(void* Buffer, Integer& Count) {
    if (!FSocket) {
        Count = 0;
        return false;
    }
    const TkvError result = FSocket->Peek(Buffer, Count);
    // A time-out is a good answer as well: the connection stands, and Count is 0 because nothing
    // has come.
    return result == erSuccess || result == erTimeout;
}

bool TkvSocketStream::HandleError(Integer Error) {
    bool handled = false;
    DoHandleError(handled, Error);
    return handled;
}

// Makes no socket. Unless a descendant overrides it, Connect ends in HandleError with code 0.
std::unique_ptr<TkvCustomSocket> TkvSocketStream::CreateSocket(Integer& Err) {
    Err = 0;
    return nullptr;
}

void TkvSocketStream::SetWhileInactive(std::string& Field, const std::string& Value, const char* What) {
    // Setting the same value again is allowed even on an open connection.
    if (Value == Field) return;
    if (Connected()) throw EkvException(std::string("Can not change ") + What + " value when active");
    Field = Value;
}

void TkvSocketStream::SetFullAddressWhileInactive(std::string& Address, std::string& Port, const std::string& Value) {
    if (Connected()) throw EkvException("Can not change Address value when active");
    std::string host;
    std::string port;
    kvSockets::SplitHostPort(Value, host, port); // Value may be Address itself
    Address = host;
    // A Value without a port keeps the old one: with Port "8080", "localhost" leaves it, while
    // "localhost:81" changes it to "81".
    if (!port.empty()) Port = port;
}

bool TkvSocketStream::ReadAheadWaiting() {
    TkvReadWriteBuffer& buffer = ReadBufferObject();
    // With bytes in the buffer a read need not wait. Without a buffer there is nowhere to read
    // ahead into, so the answer is true as well.
    if (buffer.Count() > 0 || buffer.Size <= 0) return true;
    // While this is set, DoRead takes only what has already arrived. The scope exit clears it even
    // if loading throws; left set, later reads would return 0 instead of waiting.
    FNoWait = true;
    bool loaded = false;
    {
        const rtl::TScopeExit waitAgain([this]() noexcept { FNoWait = false; });
        loaded = buffer.CheckBuffer();
    }
    // A connection found closed counts as true: a read on it returns at once, and that is how the
    // caller gets to see the close.
    return loaded || !Connected();
}

Integer TkvSocketStream::DoRead(void* Buffer, Integer Count) {
    if (!Connected()) {
        ReadError();
        return 0;
    }
    if (Count <= 0) return 0; // a receive of nothing would read as the peer's close
    // Past the read deadline nothing more is read, however fast bytes come.
    const bool late = ReadDeadlinePassed();
    if (!late && (FNoWait || FOptions.Contains(soWaitBeforeRead))) {
        // Bytes already there are taken without a wait: a wait and a receive
        // cost two system calls.
        Integer count = Count;
        // count is a copy: an attempt that finds nothing sets it to 0, and Count is still needed
        // for the receive after the wait.
        const TkvError now = FSocket->ReceiveWaiting(Buffer, count);
        if (now == erSuccess) return count;
        if (IsFatal(now)) {
            Disconnect();
            return 0;
        }
    }
    // Reached when nothing waits, when the deadline has passed or when the connection uses SSL.
    // The connection stays open and nobody waits.
    if (FNoWait) return 0;
    // A passed deadline is handled like a wait that ran out. Without soWaitBeforeRead there is no
    // wait here, and the receive below blocks for as long as the socket's own time-out lets it.
    const TkvConnectionError waited = late                                 ? cerTimeout
                                      : FOptions.Contains(soWaitBeforeRead) ? WaitToRead(ReadWaitTime())
                                                                            : cerSuccess;
    if (waited == cerTimeout) {
        if (FOptions.Contains(soCloseTimeout)) Disconnect();
        return 0;
    }
    if (waited == cerError) {
        Disconnect();
        return 0;
    }
    Integer count = Count;
    const TkvError result = FSocket->Receive(Buffer, count);
    if ((result == erTimeout && FOptions.Contains(soCloseTimeout)) || IsFatal(result)) {
        Disconnect();
        return 0;
    }
    // The bytes received, or -1 when the socket's receive time-out ran out and soCloseTimeout is
    // not set.
    return count;
}

Integer TkvSocketStream::DoWrite(const void* Buffer, Integer Count) {
    if (!Connected()) {
        // Drops the closed socket, so that Connect may be called on this stream again.
        FreeSocket();
        return 0;
    }
    if (Count <= 0) return 0; // a send of nothing would read as the peer's close
    if (FOptions.Contains(soWaitBeforeWrite) && WaitToWrite(WriteTimeout()) != cerSuccess) {
        Disconnect();
        return 0;
    }
    Integer count = Count;
    if (FSocket->Send(Buffer, count) != erSuccess) {
        Disconnect();
        return 0;
    }
    // May be less than Count on a plain connection; the caller sends the rest.
    return count;
}

// --- host and port texts -------------------------------------------------------

namespace kvSockets {

TkvCustomWallSocket& WallSocket() {
    // Made on the first call, so code that runs while other files' statics are being set up may
    // already use it.
    static TkvWallSocket wallSocket;
    return wallSocket;
}

std::string StripHostBrackets(std::string_view S) {
    // "[::1]" becomes "::1". A lone "[" is too short to be a pair and stays as it is.
    if (S.size() > 1 && S.front() == '[' && S.back() == ']') return std::string(S.substr(1, S.size() - 2));
    return std::string(S);
}

// Any colon decides it, so a text such as "localhost:80" would count as IPv6. Host and port have
// to be split before asking.
bool IsIPv6Address(std::string_view S) {
    return StripHostBrackets(S).find(':') != std::string::npos;
}

void SplitHostPort(std::string_view S, std::string& Host, std::string& Port) {
    // S must not point into Host or Port: both are overwritten while S is still to be read.
    Host = std::string(S);
    Port.clear();
    if (S.empty()) return;
    if (S.front() == '[') {
        const size_t close = S.find(']');
        // "[::1]:8080" has its bracket at 4, giving the host "::1" and, from position 6, the port
        // "8080". Without a closing bracket the text falls through to the colon rules below.
        if (close != std::string_view::npos) {
            Host = std::string(S.substr(1, close - 1));
            if (close + 1 < S.size() && S[close + 1] == ':') Port = std::string(S.substr(close + 2));
            return;
        }
    }
    const size_t colon = S.find(':');
    if (colon == std::string_view::npos) return;
    if (S.find(':', colon + 1) != std::string_view::npos) return; // a bare IPv6 address
    Host = std::string(S.substr(0, colon));
    Port = std::string(S.substr(colon + 1));
}

// Puts brackets around an IPv6 host that has none, so that SplitHostPort can find the port again:
// "::1" and "80" give "[::1]:80". An empty Port adds no colon.
std::string JoinHostPort(const std::string& Host, const std::string& Port) {
    std::string text = IsIPv6Address(Host) && (Host.empty() || Host.front() != '[') ? "[" + Host + "]" : Host;
    if (!Port.empty()) text += ":" + Port;
    return text;
}

} // namespace kvSockets

namespace {

// The socket layer is made when the library loads, before any thread uses it.
[[maybe_unused]] const bool gWallSocketMade = (kvSockets::WallSocket(), true);

} // namespace
