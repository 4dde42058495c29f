#include "base/db/kvcPGDeferredDrops.h"

#include "base/db/kvcPostgre.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace kvcPostgre {

namespace pq = kvcPGHeader;

namespace {

// Serials are process-wide, so one names its session alone.
struct TDeferredDrop {
    uint64_t Serial;
    std::string Name;
};

std::mutex gDeferredLock;
std::vector<TDeferredDrop> gDeferred;
std::atomic<bool> gAnyDeferred{false};

// Takes out, under the lock, the drops Take chooses; their names.
template <class TPredicate> std::vector<std::string> TakeDeferred(TPredicate Take) {
    std::vector<std::string> names;
    std::lock_guard lock(gDeferredLock);
    std::erase_if(gDeferred, [&](const TDeferredDrop& drop) {
        if (!Take(drop)) return false;
        names.push_back(drop.Name);
        return true;
    });
    gAnyDeferred = !gDeferred.empty();
    return names;
}

} // namespace

void DeferDeallocate(uint64_t Serial, const std::string& Name) {
    std::lock_guard lock(gDeferredLock);
    gDeferred.push_back({Serial, Name});
    gAnyDeferred = true;
}

void DropDeferredStatements(TkvcPGConnection& Connection, PGconn* Session, uint64_t Serial) {
    if (!gAnyDeferred || Session == nullptr) return;
    const std::vector<std::string> names =
        TakeDeferred([&](const TDeferredDrop& drop) { return drop.Serial == Serial; });
    if (names.empty()) return;
    auto lock = Connection.LockCalls();
    for (const std::string& name : names)
        pq::PQclear(pq::PQexec(Session, ("deallocate " + name).c_str()));
}

void ForgetDeferredDrops(uint64_t Serial) {
    if (!gAnyDeferred) return;
    (void)TakeDeferred([&](const TDeferredDrop& drop) { return drop.Serial == Serial; });
}

} // namespace kvcPostgre
