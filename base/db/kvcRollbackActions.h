#pragma once

// Work outside the database that a transaction's rollback must undo.
//
// What a transaction writes beside the database (a file stored on another
// server, whose name only a row of the transaction keeps) is not undone by the
// engine's rollback. Whoever did it leaves an action here: it runs once, after
// the engine transaction it was done in ended with a rollback, and is dropped
// when that transaction commits. The engine transaction is the one the object
// takes part in when the action is left: with emulated nesting the one
// transaction of the connection, whose every level counts (a rollback asked
// for by any level runs the actions at the end); a retaining stop ends it too.
//
// A final stop that fails has ended the engine transaction: its actions run,
// unless a commit failed with the connection no longer usable, when nobody can
// tell whether the server committed: they are dropped then (kept work rather
// than lost work), which is logged (kvcCommons::LogFailure). A failed
// retaining stop leaves them waiting for the transaction's end. The actions
// run in the thread that stops the transaction, once its stop is over, the
// last one left first; one that raises is logged and the others still run. An
// action must not use the transaction it was left for. Safe from any thread.

#include <functional>

class TkvcTransaction;

namespace kvcConnections {

using TRollbackAction = std::function<void()>;

// Leaves Action for the engine transaction Transaction takes part in now;
// false, and nothing kept, when none is open (nothing would roll back).
bool AtRollback(TkvcTransaction& Transaction, TRollbackAction Action);

} // namespace kvcConnections
