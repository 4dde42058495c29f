// The loops where a listener's kept connections wait between requests (see
// TkvKeptConnections in kvServers.h).
//
// A kept connection is in one of four states, all under its loop's lock:
// Away (its own thread has it), Parked (in the loop's epoll set, its thread
// asleep), Ready (bytes came: queued for the loop's runner) and Serving (a
// runner serves it; bytes that come meanwhile set FKeptMore). Only its own thread takes it from Away to
// Parked; whoever gives it back (a runner after a serve, or its own thread
// when its wait ran out or it was told to stop) sets Away and wakes it. Its
// own thread frees it only once it is Away, so a runner never holds a freed
// connection; the epoll entries carry a ticket (slot and sequence), not the
// pointer, so that an event fetched just before its connection went Away is
// recognised as stale.

#include "base/net/kvServers.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The ticket of a loop's stop event in its epoll set.
constexpr uint64_t kStopTicket = std::numeric_limits<uint64_t>::max();
// The monitor looks at the loops this often: a serve that lasts from one look
// to the next gives its loop to another thread.
constexpr auto kMonitorTick = std::chrono::milliseconds(1);
// Looks in a row without a serve after which the monitor sleeps until the
// next serve begins.
constexpr int kQuietLooks = 100;
// The connections a loop takes before the next loop is opened.
constexpr int kLoopShare = 8;
// Events taken from the epoll set in one wait.
constexpr int kEventsPerWait = 64;

TSocketHandle HandleOf(TkvConnectionStream* Stream) {
    auto* socketStream = dynamic_cast<TkvSocketStream*>(Stream);
    TkvCustomSocket* socket = socketStream ? socketStream->Socket() : nullptr;
    return socket ? socket->Handle() : kvSockets::NoSocket;
}

Clock::time_point WaitEnd(const TkvConnectionStream& Stream) {
    const Integer timeout = Stream.ReadTimeout();
    return timeout < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout);
}

} // namespace

struct TkvKeptConnections::TLoop {
    struct TSlot {
        TkvServerConnection* Connection = nullptr;
        uint32_t Sequence = 0;
    };

    int Index = 0;
    int Epoll = -1;
    int StopEvent = -1; // an eventfd, readable once the loops stop
    std::mutex Lock;
    std::deque<TkvServerConnection*> Ready;
    std::vector<TSlot> Slots;
    std::vector<uint32_t> FreeSlots;
    uint64_t Generation = 0; // the runner that works the loop now
    bool Started = false;    // its first runner was asked for
    bool Serving = false;    // the current runner is inside a serve
    uint64_t Serves = 0;     // serves begun
    uint64_t SeenServes = 0; // Serves at the monitor's last look
    std::atomic<int> Held{0}; // connections in the loop; read without the lock

    uint64_t TakeTicket(TkvServerConnection& Connection) {
        uint32_t slot;
        if (!FreeSlots.empty()) {
            slot = FreeSlots.back();
            FreeSlots.pop_back();
        } else {
            slot = static_cast<uint32_t>(Slots.size());
            Slots.emplace_back();
        }
        Slots[slot].Connection = &Connection;
        Held.fetch_add(1, std::memory_order_relaxed);
        return (static_cast<uint64_t>(slot) << 32) | Slots[slot].Sequence;
    }

    void ReturnTicket(uint64_t Ticket) {
        const auto slot = static_cast<uint32_t>(Ticket >> 32);
        Slots[slot].Connection = nullptr;
        ++Slots[slot].Sequence;
        FreeSlots.push_back(slot);
        Held.fetch_sub(1, std::memory_order_relaxed);
    }

    // The connection of a ticket from the epoll set; null when it went away.
    TkvServerConnection* Holder(uint64_t Ticket) const {
        const auto slot = static_cast<uint32_t>(Ticket >> 32);
        if (slot >= Slots.size() || Slots[slot].Sequence != static_cast<uint32_t>(Ticket)) return nullptr;
        return Slots[slot].Connection;
    }
};

TkvKeptConnections::TkvKeptConnections(size_t LoopCount) {
    LoopCount = std::max<size_t>(LoopCount, 1);
    for (size_t i = 0; i < LoopCount; ++i) {
        auto loop = std::make_unique<TLoop>();
        loop->Index = static_cast<int>(i);
        loop->Epoll = ::epoll_create1(EPOLL_CLOEXEC);
        loop->StopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (loop->Epoll < 0 || loop->StopEvent < 0) {
            if (loop->Epoll >= 0) ::close(loop->Epoll);
            if (loop->StopEvent >= 0) ::close(loop->StopEvent);
            for (const auto& made : FLoops) {
                ::close(made->Epoll);
                ::close(made->StopEvent);
            }
            throw EkvException("Cannot make the kept-connection loops [" + std::to_string(errno) + "]");
        }
        epoll_event stop{};
        stop.events = EPOLLIN;
        stop.data.u64 = kStopTicket;
        (void)::epoll_ctl(loop->Epoll, EPOLL_CTL_ADD, loop->StopEvent, &stop);
        FLoops.push_back(std::move(loop));
    }
}

TkvKeptConnections::~TkvKeptConnections() {
    Stop();
    for (const auto& loop : FLoops) {
        ::close(loop->Epoll);
        ::close(loop->StopEvent);
    }
}

void TkvKeptConnections::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(FThreadsLock);
        FStopping.store(true);
        threads = std::move(FThreads);
        FThreads.clear();
    }
    for (const auto& loop : FLoops) {
        const uint64_t one = 1;
        (void)!::write(loop->StopEvent, &one, sizeof one);
    }
    FSparesWake.notify_all();
    FMonitorWake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

TkvKeptConnections::TLoop& TkvKeptConnections::LoopOf(TkvServerConnection& Connection) {
    // Loops fill up to a share before the next one is opened: a thread with
    // several connections takes what became ready in one go, where one with
    // a single connection sleeps between its requests and each request costs
    // a wake on both sides. Once every loop holds its share, the one with the
    // fewest connections takes the next; ties go by the connection's number.
    const size_t first = static_cast<uint32_t>(Connection.ID()) % FLoops.size();
    TLoop* fullest = nullptr;
    TLoop* fewest = FLoops[first].get();
    for (size_t i = 0; i < FLoops.size(); ++i) {
        TLoop* loop = FLoops[(first + i) % FLoops.size()].get();
        const int held = loop->Held.load(std::memory_order_relaxed);
        if (held < kLoopShare && (!fullest || held > fullest->Held.load(std::memory_order_relaxed))) fullest = loop;
        if (held < fewest->Held.load(std::memory_order_relaxed)) fewest = loop;
    }
    return fullest ? *fullest : *fewest;
}

bool TkvKeptConnections::Enter(TLoop& Loop, TkvServerConnection& Connection) {
    const TSocketHandle handle = HandleOf(Connection.FStream.get());
    if (handle == kvSockets::NoSocket) return false;
    // Edge-triggered: an entry raises an event when bytes come, and needs no
    // arming again after each serve.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.u64 = Connection.FKeptTicket;
    return ::epoll_ctl(Loop.Epoll, EPOLL_CTL_ADD, handle, &event) == 0;
}

void TkvKeptConnections::Unlist(TLoop& Loop, TkvServerConnection& Connection) {
    if (Connection.FKeptState == TkvServerConnection::TKeptState::Away) return;
    if (Connection.FKeptState == TkvServerConnection::TKeptState::Ready)
        Loop.Ready.erase(std::find(Loop.Ready.begin(), Loop.Ready.end(), &Connection));
    // A closed socket left the set as it closed; its number may already be
    // another connection's, so it is not named again.
    const TSocketHandle handle = HandleOf(Connection.FStream.get());
    if (handle != kvSockets::NoSocket) (void)::epoll_ctl(Loop.Epoll, EPOLL_CTL_DEL, handle, nullptr);
    Loop.ReturnTicket(Connection.FKeptTicket);
    Connection.FKeptTicket = 0;
    Connection.FKeptState = TkvServerConnection::TKeptState::Away;
    Connection.FKeptWake.notify_one();
}

TkvServerConnection::TKeptEnd TkvKeptConnections::Park(TkvServerConnection& Connection) {
    using State = TkvServerConnection::TKeptState;
    if (FStopping.load() || !Connection.KeptFits() || Connection.FStream->ReadBufferObject().Count() > 0)
        return TkvServerConnection::keNotKept;
    TLoop& loop = LoopOf(Connection);
    std::unique_lock lock(loop.Lock);
    if (FStopping.load()) return TkvServerConnection::keNotKept;
    Connection.FKeptTicket = loop.TakeTicket(Connection);
    Connection.FKeptUntil = WaitEnd(*Connection.FStream);
    Connection.FKeptMore = false;
    if (!Enter(loop, Connection)) {
        loop.ReturnTicket(Connection.FKeptTicket);
        Connection.FKeptTicket = 0;
        return TkvServerConnection::keNotKept;
    }
    Connection.FKeptState = State::Parked;
    Connection.FKeptLoop.store(loop.Index);
    if (!loop.Started) {
        loop.Started = true;
        const uint64_t generation = loop.Generation;
        lock.unlock();
        StartRunner(loop, generation);
        lock.lock();
    }
    for (;;) {
        if (Connection.FKeptState == State::Away) return TkvServerConnection::keReturned;
        const bool waiting = Connection.FKeptState != State::Serving;
        if (waiting && (Connection.Terminated() || FStopping.load())) {
            Unlist(loop, Connection);
            return TkvServerConnection::keReturned;
        }
        if (waiting && Clock::now() >= Connection.FKeptUntil) {
            Unlist(loop, Connection);
            return TkvServerConnection::keTimedOut;
        }
        // While it is served the runner gives it back; its wait starts again after.
        if (!waiting || Connection.FKeptUntil == Clock::time_point::max())
            Connection.FKeptWake.wait(lock);
        else
            Connection.FKeptWake.wait_until(lock, Connection.FKeptUntil);
    }
}

void TkvKeptConnections::Wake(TkvServerConnection& Connection) {
    const int index = Connection.FKeptLoop.load();
    if (index < 0 || static_cast<size_t>(index) >= FLoops.size()) return;
    std::lock_guard lock(FLoops[static_cast<size_t>(index)]->Lock);
    Connection.FKeptWake.notify_one();
}

void TkvKeptConnections::StartRunner(TLoop& Loop, uint64_t Generation) {
    std::lock_guard lock(FThreadsLock);
    if (FStopping.load()) return;
    FHandOvers.emplace_back(&Loop, Generation);
    try {
        if (FIdleSpares >= FHandOvers.size())
            FSparesWake.notify_one();
        else
            FThreads.emplace_back([this] { RunnerMain(); });
        if (!FMonitorStarted) {
            FThreads.emplace_back([this] { MonitorMain(); });
            FMonitorStarted = true;
        }
    } catch (const std::system_error&) {
        // No thread to be had now: the hand-over waits for the next thread
        // that becomes a spare.
    }
}

void TkvKeptConnections::RunnerMain() {
    std::unique_lock lock(FThreadsLock);
    for (;;) {
        ++FIdleSpares;
        FSparesWake.wait(lock, [this] { return FStopping.load() || !FHandOvers.empty(); });
        --FIdleSpares;
        if (FStopping.load()) break;
        const auto [loop, generation] = FHandOvers.front();
        FHandOvers.erase(FHandOvers.begin());
        lock.unlock();
        Run(*loop, generation);
        lock.lock();
    }
    lock.unlock();
    kvServers::ReleaseThreadTlsState();
}

void TkvKeptConnections::Run(TLoop& Loop, uint64_t Generation) {
    std::unique_lock lock(Loop.Lock);
    while (!FStopping.load() && Loop.Generation == Generation) {
        if (Loop.Ready.empty()) {
            TakeReady(Loop, lock);
            continue;
        }
        TkvServerConnection* connection = Loop.Ready.front();
        Loop.Ready.pop_front();
        Serve(Loop, Generation, *connection, lock);
    }
}

void TkvKeptConnections::TakeReady(TLoop& Loop, std::unique_lock<std::mutex>& Lock) {
    epoll_event events[kEventsPerWait];
    Lock.unlock();
    // A runner that finds nothing ready sleeps at once. Looking again for a
    // while before sleeping saved a wake-up per request only on an idle
    // machine: with a runner per loop looking, they held the cores that the
    // other runners and the clients wanted, were preempted many times more
    // often than nginx's workers, and answers waited longer for them.
    const int count = ::epoll_wait(Loop.Epoll, events, kEventsPerWait, -1);
    Lock.lock();
    for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == kStopTicket) continue;
        TkvServerConnection* connection = Loop.Holder(events[i].data.u64);
        if (!connection) continue;
        if (connection->FKeptState == TkvServerConnection::TKeptState::Serving) {
            connection->FKeptMore = true; // its serve looks again when it ends
        } else if (connection->FKeptState == TkvServerConnection::TKeptState::Parked) {
            connection->FKeptState = TkvServerConnection::TKeptState::Ready;
            Loop.Ready.push_back(connection);
        }
    }
}

bool TkvKeptConnections::ServeOnce(TkvServerConnection& Connection) {
    if (Connection.Terminated()) return false;
    try {
        Connection.ServeKept();
    } catch (const std::exception& E) {
        try {
            Connection.HandleException(E);
        } catch (...) {
            return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

void TkvKeptConnections::Serve(TLoop& Loop, uint64_t Generation, TkvServerConnection& Connection,
                               std::unique_lock<std::mutex>& Lock) {
    using State = TkvServerConnection::TKeptState;
    Connection.FKeptState = State::Serving;
    Loop.Serving = true;
    ++Loop.Serves;
    // Read under the loop's lock, against the monitor's last look before it sleeps.
    const bool rouse = FMonitorIdle.load();
    Lock.unlock();
    if (rouse) RouseMonitor();
    bool served = true;
    bool answered = false;
    for (;;) {
        // An edge may be older than the bytes an earlier serve already took:
        // a serve begins only when something waits, so it never waits itself.
        if (Connection.KeptBytesWaiting()) {
            served = ServeOnce(Connection);
            answered = true;
        }
        Lock.lock();
        if (Loop.Generation == Generation) Loop.Serving = false;
        if (!served) break;
        // More came while it was served. The loop's runner serves it in its
        // turn; a thread that lost the loop meanwhile serves it itself, as the
        // runner will not hear of it again.
        const bool more = Connection.FStream->ReadBufferObject().Count() > 0 || std::exchange(Connection.FKeptMore, false);
        if (!more) break;
        if (Loop.Generation == Generation) {
            Connection.FKeptState = State::Ready;
            Loop.Ready.push_back(&Connection);
            return;
        }
        Lock.unlock();
    }
    if (!served || Connection.Terminated() || FStopping.load() || !Connection.Connected() || !Connection.KeptFits()) {
        Unlist(Loop, Connection);
        return;
    }
    // Parked again: its entry stays in the set and the next bytes raise a
    // new edge. Its wait starts again after a request, not after an edge
    // that brought nothing new.
    Connection.FKeptState = State::Parked;
    if (!answered) return;
    const Clock::time_point until = WaitEnd(*Connection.FStream);
    const bool sooner = until < Connection.FKeptUntil;
    Connection.FKeptUntil = until;
    if (sooner) Connection.FKeptWake.notify_one();
}

void TkvKeptConnections::RouseMonitor() {
    std::lock_guard lock(FThreadsLock);
    FMonitorIdle.store(false);
    FMonitorWake.notify_one();
}

bool TkvKeptConnections::LookAtLoops() {
    bool busy = false;
    for (const auto& item : FLoops) {
        TLoop& loop = *item;
        uint64_t handedOver = 0;
        {
            std::lock_guard lock(loop.Lock);
            const bool sameServe = loop.Serves == loop.SeenServes;
            loop.SeenServes = loop.Serves;
            busy = busy || loop.Serving || !sameServe;
            if (loop.Serving && sameServe) {
                // Its runner has been in one serve since the last look: the
                // loop goes on with another thread.
                loop.Serving = false;
                handedOver = ++loop.Generation;
            }
        }
        if (handedOver != 0) StartRunner(loop, handedOver);
    }
    return busy;
}

void TkvKeptConnections::MonitorMain() {
    std::unique_lock lock(FThreadsLock);
    int quiet = 0;
    while (!FStopping.load()) {
        if (FMonitorIdle.load())
            FMonitorWake.wait(lock);
        else
            FMonitorWake.wait_for(lock, kMonitorTick);
        if (FStopping.load()) break;
        lock.unlock();
        bool busy = LookAtLoops();
        lock.lock();
        if (busy) {
            quiet = 0;
            continue;
        }
        if (++quiet < kQuietLooks) continue;
        // Asleep from here: a serve that begins from now on sees it and
        // rouses the monitor; one that began unseen is found by this look.
        FMonitorIdle.store(true);
        lock.unlock();
        busy = LookAtLoops();
        lock.lock();
        if (busy) {
            FMonitorIdle.store(false);
            quiet = 0;
        }
    }
}
