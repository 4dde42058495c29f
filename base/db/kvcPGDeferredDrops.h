#pragma once

// Statements a worker thread could not drop itself.
//
// A connection is used by one thread at a time (see kvcPostgre.h), yet what
// the main thread made may be freed by a worker: a report closed in its
// window goes to the free pool with its commands. Dropping their prepared
// statements from the worker would call on the session while the main thread
// is in a call of its own, and two callers on one libpq session hang both.
// The worker leaves the names here; the next command that calls on that
// server session drops them first, on the thread that owns the session then.

#include "base/db/kvcPGHeader.h"

#include <cstdint>
#include <string>

class TkvcPGConnection;

namespace kvcPostgre {

// Name, prepared on the server session numbered Serial (NewSessionSerial),
// is to be dropped by the next call on that session. Safe from any thread.
void DeferDeallocate(uint64_t Serial, const std::string& Name);
// Drops on Session, under Connection's lock, what was deferred for the
// session numbered Serial; errors
// are ignored (a statement that cannot be dropped dies with its session).
// One atomic read when nothing waits.
void DropDeferredStatements(TkvcPGConnection& Connection, PGconn* Session, uint64_t Serial);
// The session numbered Serial is gone, and what waited for it with it.
void ForgetDeferredDrops(uint64_t Serial);

} // namespace kvcPostgre
