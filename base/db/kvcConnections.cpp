// Connections, transactions and commands. The value holders are in
// kvcConnectionsItems.cpp.

#include "base/db/kvcConnections.h"

#include "base/commons/kvUtils.h"
#include "base/db/kvcRollbackActions.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Replaces the lines inside one BeginUpdate/EndUpdate pair. Clear or AddStrings may raise, so the
// catch closes the pair as well; otherwise the list would stay in its update state.
void ReplaceLines(TStrings& Target, const TStrings& Source) {
    Target.BeginUpdate();
    try {
        Target.Clear();
        Target.AddStrings(Source);
    } catch (...) {
        Target.EndUpdate();
        throw;
    }
    Target.EndUpdate();
}

// The rollback actions of the open engine transactions, by the object that
// owns each: the connection with emulated nesting, else the transaction.
// Every stop of every transaction asks for its actions, and nearly all have
// none: while no transaction has any, the asking takes no lock.
class TRollbackActions {
public:
    void Add(const void* Owner, kvcConnections::TRollbackAction Action) {
        const std::lock_guard lock(FLock);
        FItems[Owner].push_back(std::move(Action));
        // Written under the lock after the item is in the map. The release pairs with the acquire
        // in Take, which reads the count without the lock.
        FOwners.store(FItems.size(), std::memory_order_release);
    }
    std::vector<kvcConnections::TRollbackAction> Take(const void* Owner) {
        if (FOwners.load(std::memory_order_acquire) == 0) return {};
        const std::lock_guard lock(FLock);
        const auto found = FItems.find(Owner);
        if (found == FItems.end()) return {};
        // The actions are moved out and run by the caller after the lock is released. An action
        // may therefore register or take actions itself without blocking on this mutex, which is
        // not recursive.
        std::vector<kvcConnections::TRollbackAction> actions = std::move(found->second);
        FItems.erase(found);
        FOwners.store(FItems.size(), std::memory_order_release);
        return actions;
    }

private:
    // Guards FItems; FOwners is a copy of its size that can be read without the lock, so each
    // change of the map must store it again.
    std::mutex FLock;
    std::unordered_map<const void*, std::vector<kvcConnections::TRollbackAction>> FItems;
    std::atomic<size_t> FOwners{0};
};

TRollbackActions& RollbackActions() {
    // Allocated once and not deleted, so that connections and transactions destroyed during
    // program exit can still ask for their actions.
    static TRollbackActions* actions = new TRollbackActions;
    return *actions;
}

// The engine transaction of Owner has ended: its actions run after a
// rollback, newest first, and are dropped after a commit.
void EndRollbackActions(const void* Owner, bool RolledBack) noexcept {
    std::vector<kvcConnections::TRollbackAction> actions;
    try {
        actions = RollbackActions().Take(Owner);
    } catch (...) {
        kvcCommons::LogFailure("The work of a rolled back transaction cannot be undone: out of memory");
        return;
    }
    if (!RolledBack) return;
    // Newest first, as later work may build on earlier work. The try is inside the loop: an action
    // that raises is logged, and the older ones still run.
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        try {
            (*action)();
        } catch (const std::exception& e) {
            kvcCommons::LogFailure(std::string("Cannot undo the work of a rolled back transaction: ") + e.what());
        } catch (...) {
            kvcCommons::LogFailure("Cannot undo the work of a rolled back transaction");
        }
}

// A final stop of the engine transaction of Owner on Connection raised: the
// transaction is over, and rolled back, unless a commit failed on a
// connection no longer usable, when the server may have committed it.
void EndRollbackActionsAfterFailedStop(const void* Owner, TkvcConnection* Connection,
                                       TkvcTransactionAction Action) noexcept {
    // With emulated nesting the owner is the connection, which is null for a transaction that has
    // none; there is nothing to look up then.
    if (Owner == nullptr) return;
    bool known = true;
    // Only a failed commit leaves doubt: after a failed rollback nothing was committed. If the
    // connection still answers after the failed commit, the transaction counts as rolled back; if
    // it does not, or if asking raises, the outcome is unknown.
    if (Action == sdaCommit && Connection != nullptr) {
        try {
            auto* sql = dynamic_cast<TkvcSQLConnection*>(Connection);
            known = sql != nullptr ? sql->TestConnected() : Connection->Connected();
        } catch (...) {
            known = false;
        }
    }
    if (known) {
        EndRollbackActions(Owner, true);
        return;
    }
    size_t dropped = 0;
    try {
        // Take empties the entry without running it, because undoing work that belongs to a
        // committed transaction would do harm. The message is written only when something was
        // dropped; Connection cannot be null here, since only a commit on a connection clears the
        // flag.
        dropped = RollbackActions().Take(Owner).size();
        if (dropped > 0)
            kvcCommons::LogFailure("Cannot tell whether the transaction of \"" + Connection->Resource() +
                                   "\" was committed: the connection was lost; " + std::to_string(dropped) +
                                   " piece(s) of its work outside the database are kept");
    } catch (...) {
        kvcCommons::LogFailure(
            "Cannot tell whether a transaction was committed: its work outside the database is kept");
    }
}

} // namespace

// Registers Action with whatever owns the open engine transaction. False means that nothing was
// kept: no engine transaction is open, the engine has none, or Action is empty. The caller then
// has to deal with the undoing itself.
bool kvcConnections::AtRollback(TkvcTransaction& Transaction, TRollbackAction Action) {
    TkvcConnection* connection = Transaction.Connection();
    const void* owner = nullptr;
    if (Transaction.Behaviors().Contains(sbhEmulate)) {
        if (connection != nullptr && connection->StartCount() > 0) owner = connection;
    } else if (Transaction.Behaviors().Contains(sbhMultiple)) {
        if (Transaction.StartCount() > 0) owner = &Transaction;
    }
    if (owner == nullptr || !Action) return false;
    RollbackActions().Add(owner, std::move(Action));
    return true;
}

// --- TkvcTransactions ------------------------------------------------------------

bool TkvcTransactions::IsAnyActive() const {
    for (const TkvcTransaction* transaction : *this)
        if (transaction->Active()) return true;
    return false;
}

void TkvcTransactions::Stop() {
    // Calls Stop once for each active transaction, so one that was started several times is
    // brought down by a single level.
    for (TkvcTransaction* transaction : *this)
        if (transaction->Active()) transaction->Stop();
}

// --- TkvcConnection --------------------------------------------------------------

TkvcConnection::TkvcConnection() {
    // Parameters may change only while disconnected: OnChanging raises through CheckInactive, and
    // OnChange records that they differ.
    FParams.OnChanging = [this](TObject*) { CheckInactive(); };
    FParams.OnChange = [this](TObject*) { FParamsChanged = true; };
}

TkvcConnection::~TkvcConnection() {
    // Without BeforeDestruction the engine can no longer be reached; the
    // transactions are still detached so that none points here.
    while (TkvcTransaction* transaction = FTransactions.First())
        transaction->SetConnection(nullptr);
    // Nothing ended the engine transaction: nothing is known of its outcome.
    EndRollbackActions(this, false);
}

void TkvcConnection::Created() {
    TkvcObject::Created();
    DoInit();
}

// Descendants call this from their own destructors, while their DoStop and DoDisconnect can still
// be reached as virtual methods. FDestroyed makes a second call do nothing. The order matters:
// transactions end first, then are detached, and only then is the connection closed.
void TkvcConnection::BeforeDestruction() {
    if (FDestroyed) return;
    FDestroyed = true;
    // As each transaction ends when it goes itself: never raising here.
    for (TkvcTransaction* transaction : FTransactions)
        transaction->EndOnDestruction();
    // SetConnection(nullptr) takes the transaction out of FTransactions, which is what ends this
    // loop.
    while (TkvcTransaction* transaction = FTransactions.First())
        transaction->SetConnection(nullptr);
    if (!GetConnected()) return;
    try {
        Disconnect();
    } catch (const std::exception& e) {
        kvcCommons::LogFailure("Cannot disconnect \"" + Resource() + "\": " + e.what());
    }
}

bool TkvcConnection::IsStrict() const {
    return FMode.Contains(mcmStrict) || Capabilities().Contains(ccStrict);
}

void TkvcConnection::Connect() {
    Prepare();
    CheckInactive();
    try {
        // The error text of an engine may repeat the connection data. With an empty suffix
        // AppendToMessage only masks the password, and the plain throw keeps the class of the
        // exception.
        DoConnect();
    } catch (Exception& e) {
        kvcCommons::AppendToMessage(e, {}, Password());
        throw;
    }
    // DoConnect may return without being connected; the hook and the event run only for a
    // connection that is really there.
    if (!GetConnected()) return;
    DoConnected();
    if (OnConnected) OnConnected(this);
}

void TkvcConnection::Disconnect() {
    CheckActive();
    DoDisconnect();
    // The same rule as in Connect: nobody is told of a disconnection that did not take place.
    if (GetConnected()) return;
    DoDisconnected();
    if (OnDisconnected) OnDisconnected(this);
}

void TkvcConnection::SetConnected(bool Value) {
    if (Value == GetConnected()) return;
    if (Value)
        Connect();
    else
        Disconnect();
}

void TkvcConnection::CheckActive() const {
    if (!GetConnected()) throw EkvcException("Connection is not connected");
}

void TkvcConnection::CheckInactive() const {
    if (GetConnected()) throw EkvcException("Connection is connected");
}

void TkvcConnection::SetServerInfo(const TkvcServerInfo& Value) {
    CheckInactive();
    FServerInfo = Value;
}

void TkvcConnection::SetParams(const TStrings& Value) {
    ReplaceLines(FParams, Value);
}

// --- TkvcTransaction -------------------------------------------------------------

TkvcTransactionBehaviors TkvcTransaction::BehaviorsOf(const TkvcConnection* Connection) {
    TkvcTransactionBehaviors behaviors;
    if (Connection == nullptr) return behaviors;
    const TkvcCapabilities capabilities = Connection->Capabilities();
    if (capabilities.Contains(ccStrict)) behaviors.Include(sbhStrict);
    // sbhMultiple and sbhEmulate exclude each other, and an engine without ccTransaction gets
    // neither. Such a transaction, for example one on a CSV connection, only counts its starts and
    // stops.
    if (capabilities.Contains(ccTransaction))
        behaviors.Include(capabilities.Contains(ccMultiTransaction) ? sbhMultiple : sbhEmulate);
    return behaviors;
}

TkvcTransaction::TkvcTransaction(TkvcConnection* Connection) : TkvcTransaction(Connection, BehaviorsOf(Connection)) {}

TkvcTransaction::TkvcTransaction(TkvcConnection* Connection, TkvcTransactionBehaviors Behaviors)
    : FBehaviors(Behaviors) {
    FParams.OnChanging = [this](TObject*) { CheckInactive(); };
    FParams.OnChange = [this](TObject*) { FParamsChanged = true; };
    SetConnection(Connection);
}

TkvcTransaction::~TkvcTransaction() {
    // Cuts what is left if BeforeDestruction did not run. The actions registered for this object
    // are dropped, not run, as the outcome is unknown here.
    Links().Unlink();
    SetConnection(nullptr);
    EndRollbackActions(this, false);
}

void TkvcTransaction::Created() {
    TkvcLinksObject::Created();
    // The automatic start waits for Created because DoStart is virtual and the descendant is not
    // yet built while the constructor runs.
    if (FConnection != nullptr && FConnection->AutoStart()) Start();
}

void TkvcTransaction::BeforeDestruction() noexcept {
    if (FDestroyed) return;
    FDestroyed = true;
    // The stop needs the connection, so it comes before detaching; commands are unlinked after it,
    // so that they still have their transaction while it ends.
    EndOnDestruction();
    Links().Unlink();
    SetConnection(nullptr);
}

void TkvcTransaction::EndOnDestruction() noexcept {
    if (!Active()) return;
    // More exceptions in flight than at the outermost start means that this object is being
    // destroyed by unwinding. A transaction started and ended normally within clean-up code of
    // another exception sees 1 and 1 and ends with FAction; with 2 against 1 it is rolled back.
    const bool unwinding = std::uncaught_exceptions() > FUncaughtAtStart;
    const TkvcTransactionAction action = unwinding || Failed() ? sdaRollback : FAction;
    try {
        // Every start of this object is undone, so that no engine transaction
        // stays open for later work to run in without its own BEGIN.
        while (Active()) {
            const Integer before = FStartCount;
            InternalStop(action, false);
            // A stop that did not lower the count would repeat for ever, so the loop gives up.
            if (FStartCount >= before) break;
        }
    } catch (const std::exception& e) {
        const std::string resource = FConnection != nullptr ? FConnection->Resource() : std::string();
        kvcCommons::LogFailure(std::string("Cannot ") + (action == sdaCommit ? "commit" : "roll back") +
                               " the transaction of \"" + resource + "\": " + e.what());
    }
}

// With emulated nesting the count of the connection decides, so the answer is the same for each
// transaction that shares it, whichever of them started it.
bool TkvcTransaction::EngineOpen() const {
    if (FBehaviors.Contains(sbhEmulate)) return FConnection != nullptr && FConnection->FStartCount > 0;
    if (FBehaviors.Contains(sbhMultiple)) return FStartCount > 0;
    return false;
}

bool TkvcTransaction::Failed() const {
    if (!EngineOpen()) return false;
    // The flag lives where the engine transaction lives: a failure in one emulated transaction is
    // seen by the others on that connection.
    return FBehaviors.Contains(sbhEmulate) ? FConnection->FFailed : FFailed;
}

void TkvcTransaction::MarkFailed() {
    // A statement that fails with no engine transaction open leaves no mark, so it cannot block
    // the next start.
    if (!EngineOpen()) return;
    if (FBehaviors.Contains(sbhEmulate))
        FConnection->FFailed = true;
    else
        FFailed = true;
}

// Puts the counters right after a stop that raised. A retaining stop leaves the transaction open,
// so it is only marked failed and must be rolled back. After a final stop the engine transaction
// is taken as over: the own count drops by one, which InternalStop no longer gets to do, and the
// shared state of the connection is reset.
void TkvcTransaction::StopFailed(bool Retaining) {
    if (Retaining) {
        MarkFailed();
        return;
    }
    if (FStartCount > 0) --FStartCount;
    if (FBehaviors.Contains(sbhEmulate) && FConnection != nullptr) {
        FConnection->FStartCount = 0;
        FConnection->FPendingAction = sdaCommit;
        FConnection->FFailed = false;
    }
    FFailed = false;
}

void TkvcTransaction::SetParams(const TStrings& Value) {
    ReplaceLines(FParams, Value);
}

void TkvcTransaction::SetConnection(TkvcConnection* Value) {
    if (Value == FConnection) return;
    // Leaves the old connection's list before the pointer changes, so a transaction is listed by
    // the connection it points to and by no other.
    if (FConnection != nullptr) FConnection->FTransactions.Remove(this);
    FConnection = Value;
    if (FConnection != nullptr) FConnection->FTransactions.Add(this);
}

void TkvcTransaction::SetActive(bool Value) {
    if (Value == GetActive()) return;
    if (Value)
        Start();
    else
        Stop();
}

void TkvcTransaction::Commit(bool Retaining) {
    InternalStop(sdaCommit, Retaining);
}

void TkvcTransaction::Rollback(bool Retaining) {
    InternalStop(sdaRollback, Retaining);
}

void TkvcTransaction::CheckActive() const {
    if (!GetActive()) throw EkvcException("Transaction is not active/opened");
}

void TkvcTransaction::CheckInactive() const {
    if (GetActive()) throw EkvcException("Transaction is active/opened");
}

void TkvcTransaction::InternalStart() {
    // On a strict connection an object cannot be started twice, and the connection must already be
    // open; otherwise repeated starts are counted.
    if (FConnection != nullptr && FConnection->IsStrict()) {
        if (Active()) throw EkvcException("Transaction is already active.");
        FConnection->CheckActive();
    }
    // FIsInit is set after DoInit returns, so an initialization that raised is tried again at the
    // next start.
    if (!FIsInit) {
        DoInit();
        FIsInit = true;
    }
    // Joining a failed engine transaction would run the new work where it can
    // only be rolled back (or, with the session gone, outside any transaction).
    if (Failed()) throw EkvcException("Transaction failed and is still open: roll it back first");
    // Only the outermost start records this number; EndOnDestruction compares against it.
    if (FStartCount == 0) FUncaughtAtStart = std::uncaught_exceptions();
    if (FBehaviors.Contains(sbhEmulate)) {
        if (FConnection == nullptr) throw EkvcException("Connection is not connected");
        // Only the first start on the connection reaches the engine. What an earlier transaction
        // left behind is reset before it, and the count rises after DoStart, so a start that
        // raises leaves the counts as they were.
        if (FConnection->FStartCount == 0) {
            FCurrentAction = sdaCommit;
            FConnection->FPendingAction = sdaCommit;
            FConnection->FFailed = false;
            DoStart();
        }
        ++FConnection->FStartCount;
    } else if (FBehaviors.Contains(sbhMultiple)) {
        if (FStartCount == 0) FFailed = false;
        DoStart();
    }
    // Reached only if nothing above raised, so a failed start owes no stop.
    ++FStartCount;
}

void TkvcTransaction::InternalStop(TkvcTransactionAction Action, bool Retaining) {
    if (FConnection != nullptr && FConnection->IsStrict() && !Active())
        throw EkvcException("Oops you have not started it yet!");
    {
        // Runs only when the block is left by an exception. Owner, connection and final action are
        // read before StopFailed, because StopFailed resets the pending action of the connection.
        // The max relies on rollback ranking above commit.
        const rtl::TScopeFail stopFailed([this, Action, Retaining]() noexcept {
            const bool emulated = FBehaviors.Contains(sbhEmulate);
            const void* owner = emulated ? static_cast<const void*>(FConnection) : this;
            const TkvcTransactionAction ended =
                emulated && FConnection != nullptr ? std::max(Action, FConnection->FPendingAction) : Action;
            TkvcConnection* connection = FConnection;
            StopFailed(Retaining);
            if (!Retaining) EndRollbackActionsAfterFailedStop(owner, connection, ended);
        });
        if (FBehaviors.Contains(sbhEmulate)) {
            StopEmulated(Action, Retaining);
        } else if (FBehaviors.Contains(sbhMultiple)) {
            // The actions are settled only after the engine has accepted the stop; if DoStop
            // raises, the guard above settles them.
            DoStop(Action, Retaining);
            EndRollbackActions(this, Action == sdaRollback);
        }
    }
    // A stop of a transaction that was never started leaves it inactive
    // rather than owing a start.
    if (!Retaining && FStartCount > 0) --FStartCount;
}

// Only the outermost start and the last stop of the nesting reach the engine.
// The engine transaction is one unit of work: a rollback asked for anywhere in
// the nesting is remembered on the connection and turns the final stop into a
// rollback, so an inner failure is never committed by an outer commit.
void TkvcTransaction::StopEmulated(TkvcTransactionAction Action, bool Retaining) {
    if (FConnection == nullptr) throw EkvcException("Connection is not connected");
    if (Retaining) {
        // Not counted: the engine transaction is resolved at once and goes on.
        const TkvcTransactionAction resolved = std::max(Action, FConnection->FPendingAction);
        DoStop(resolved, true);
        // A pending rollback has just been carried out, so the work that follows in the retained
        // transaction starts with commit pending again.
        FConnection->FPendingAction = sdaCommit;
        EndRollbackActions(FConnection, resolved == sdaRollback);
        return;
    }
    if (FConnection->FStartCount == 0) throw EkvcException("Transaction not started yet!");
    // FCurrentAction holds the strongest action this object has asked for since it opened the
    // engine transaction: a commit after its own rollback becomes a rollback.
    if (Action < FCurrentAction)
        Action = FCurrentAction;
    else
        FCurrentAction = Action;
    // Adds what the other transactions on the connection asked for. Example: A starts (count 1), B
    // starts (2), B rolls back (pending rollback, count 1), A commits: the max gives rollback, and
    // that is what DoStop receives.
    Action = std::max(Action, FConnection->FPendingAction);
    FConnection->FPendingAction = Action;
    const bool ends = FConnection->FStartCount == 1;
    if (ends) {
        // If this raises, the lines below are skipped, and StopFailed sets the count and the flags
        // of the connection instead.
        DoStop(Action, false);
        FConnection->FPendingAction = sdaCommit;
        FConnection->FFailed = false;
    }
    --FConnection->FStartCount;
    // After the count has reached 0: an action that calls AtRollback finds no open transaction and
    // cannot add itself to the one that ended.
    if (ends) EndRollbackActions(FConnection, Action == sdaRollback);
}

// --- TkvcLinkTransaction -------------------------------------------------------------

TkvcTransaction* TkvcLinkTransaction::Transaction() const {
    // Gives nullptr without a link and raises EInvalidCast if the linked object is no transaction.
    return kvcCommons::CheckedCast<TkvcTransaction>(Link(), "The link of a command");
}

// --- TkvcCommand -------------------------------------------------------------------

TkvcCommand::~TkvcCommand() {
    // The engine is gone by now: freeing the request must not close anything.
    if (FRequest) FRequest->OnChange = nullptr;
    SetLink(nullptr);
}

void TkvcCommand::Created() {
    TkvcLinkTransaction::Created();
    // The lists are made here and not in a constructor because the Create methods are virtual.
    // FDone starts as true: before an execution there is no record to read.
    FRequest = std::make_unique<TStringList>();
    FRequest->OnChange = [this](TObject* Sender) { DoRequestChanged(Sender); };
    FColumns = CreateColumns();
    FParams = CreateParams();
    FBinds = CreateBinds();
    FReady = true;
    FDone = true;
    FExecuted = false;
}

void TkvcCommand::BeforeDestruction() {
    if (FDestroyed) return;
    FDestroyed = true;
    // Closing needs the DoClose of the descendant, so descendants call this from their
    // destructors; it also has to happen before the link to the transaction is cut.
    SetActive(false);
    SetLink(nullptr);
}

void TkvcCommand::RunStatementStep(const std::function<void()>& Step) {
    // The engine transaction may be unusable now (PostgreSQL aborts it):
    // it must not be committed by its object going away.
    const rtl::TScopeFail markFailed([this]() noexcept {
        // The cast is used instead of Transaction(), which can raise: an exception leaving this
        // noexcept guard would end the program.
        if (auto* transaction = dynamic_cast<TkvcTransaction*>(Link())) transaction->MarkFailed();
    });
    Step();
}

void TkvcCommand::SetActive(bool Value) {
    if (Value == GetActive()) return;
    if (Value)
        Execute();
    else
        Close();
}

void TkvcCommand::SetRequest(const TStrings& Value) {
    ReplaceLines(*FRequest, Value);
}

void TkvcCommand::Parse() {
    DoParse();
    FParsed = true;
}

void TkvcCommand::Prepare() {
    if (FPrepared) throw EkvcException("Command is already prepared!");
    CheckTransaction();
    if (!FParsed) Parse();
    // FPrepared is set only after DoPrepare succeeds, so a failed preparation can be repeated. The
    // parameters are cleaned last because DoPrepare may be what creates them.
    RunStatementStep([this] { DoPrepare(); });
    FPrepared = true;
    FParams->Clean();
}

// Runs the statement and, with LoadFirst, reads the first record at once. FIndex starts at -1 so
// that the first loaded record gets index 0; with no record it stays at -1. The result tells
// whether there is something to read.
bool TkvcCommand::InternalExecute(bool LoadFirst) {
    FIndex = -1;
    if (!FPrepared) Prepare();
    FReady = true;
    // Cleared before DoExecute, which can set it again to report that there are no records; Next
    // is skipped then.
    FDone = false;
    RunStatementStep([this] { DoExecute(); });
    FExecuted = true;
    if (LoadFirst && !FDone) {
        const bool loaded = Next();
        // Next has marked the record as fetched, but the caller has not seen it yet; clearing the
        // flag lets Fetch hand it out without moving on.
        FFetched = false;
        return loaded;
    }
    ++FIndex;
    return !FDone;
}

bool TkvcCommand::Next() {
    RunStatementStep([this] { DoNext(); });
    HitUnready();
    const bool loaded = !FDone;
    FFetched = true;
    if (loaded) ++FIndex;
    return loaded;
}

// Trace with two records: the first call executes, loads record 0 and returns it; the second calls
// Next for record 1; the third finds the end, closes the command and returns false. Close also
// clears FExecuted, so another call after that false would execute the command again.
bool TkvcCommand::Fetch() {
    if (!FExecuted) InternalExecute(true);
    bool result;
    if (FFetched) {
        result = Next();
    } else {
        result = !FDone;
        FFetched = true;
    }
    if (!result) Close();
    return result;
}

void TkvcCommand::Close() {
    // The state says "no record" before the engine is called, and DoClose comes before
    // DoUnprepare, so the open result goes before the statement it came from.
    FReady = true;
    FDone = true;
    FExecuted = false;
    DoClose();
    if (FPrepared) DoUnprepare();
    FPrepared = false;
    FIndex = 0;
}

void TkvcCommand::Clear() {
    // Clearing the request fires DoRequestChanged, which closes an active or prepared command
    // before the parameters are emptied.
    FRequest->Clear();
    FPrepared = false;
    if (FParams) FParams->Clear();
    FBinds->Clear();
}

void TkvcCommand::DoRequestChanged(TObject* /*Sender*/) {
    // The next Prepare parses again because of this flag.
    FParsed = false;
    // A prepared statement of the old text must not run for the new one.
    if (GetActive() || FPrepared) Close();
}

TkvcField* TkvcCommand::Field(std::string_view Name) const {
    // Returns nullptr as long as there is no field list, whereas Values raises in that case.
    return FFields ? FFields->Field(Name) : nullptr;
}

TkvcParam* TkvcCommand::Param(std::string_view Name) {
    // Preparing can be what creates the parameters, so a parameter can be asked for before the
    // first execution.
    if (!FPrepared) Prepare();
    return FParams->Param(Name);
}

Variant TkvcCommand::Values(std::string_view Name) {
    if (!FPrepared) Prepare();
    if (!FFields) throw EkvcException("Current record not found");
    return FFields->Values(Name);
}

void TkvcCommand::CheckActive() const {
    if (!GetActive()) throw EkvcException("Command is not active/opened");
}

void TkvcCommand::CheckInactive() const {
    if (GetActive()) throw EkvcException("Command is active/opened");
}

void TkvcCommand::CheckTransaction() const {
    if (Transaction() == nullptr) throw EkvcException("Transaction not assigned");
}

TkvcCommand::TkvcCommandEnumerator::TkvcCommandEnumerator(TkvcCommand* Command) : FCommand(Command) {
    // A command that has already been executed is not run again; the loop goes on from its current
    // record.
    if (!FCommand->Executed()) FCommand->InternalExecute(true);
}

std::string TkvcCommand::AsCSV(TkvcFetchOptions Options, char Delimiter) {
    // Without a field list the text is empty. Otherwise writing starts at the current record, does
    // not rewind, and leaves the command at its end but not closed, since it calls Next and not
    // Fetch.
    if (!FFields) return {};
    std::string text;
    if (Options.Contains(asNames)) {
        std::vector<std::string> names;
        for (const TkvcField* field : *FFields)
            names.push_back(field->GetName());
        text += kvcCommons::DelimitedLine(names, Delimiter, '"') + '\n';
    }
    bool first = true;
    while (!FDone) {
        // The break goes between records, so the last one has none; the header line has its own,
        // even when no record follows.
        if (!first) text += '\n';
        first = false;
        std::vector<std::string> values;
        for (const TkvcField* field : *FFields)
            values.push_back(kvFields::ReadAsString(field));
        text += kvcCommons::DelimitedLine(values, Delimiter, '"');
        Next();
    }
    return text;
}

namespace {

// The JSON form of one field's value.
std::string JsonValue(const TkvcField* Field) {
    // Types outside these four are written as quoted strings before the null check, so only the
    // four can give a bare null.
    switch (Field->DataType()) {
    case dtBoolean:
    case dtInteger:
    case dtCurrency:
    case dtFloat:
        break;
    default:
        return "\"" + kvUtils::EscapeJSONString(kvFields::ReadAsString(Field)) + "\"";
    }
    if (Field->GetIsNull()) return "null";
    switch (Field->DataType()) {
    case dtBoolean:
        return Field->GetAsBoolean() ? "true" : "false";
    case dtInteger:
        return rtl::IntToStr(Field->GetAsInt64());
    case dtCurrency:
        // The invariant settings keep the decimal separator independent of the user's locale, as
        // JSON accepts only a point.
        return rtl::CurrToStr(Field->GetAsCurrency(), rtl::InvariantFormatSettings());
    default: {
        const double value = Field->GetAsDouble();
        // JSON has no infinities or NaN.
        if (!std::isfinite(value)) return "null";
        return rtl::FloatToStr(value, rtl::InvariantFormatSettings());
    }
    }
}

} // namespace

// Like AsCSV, this reads from the current record to the end. With asObject and asIndex and an
// empty Rows, one record with a = 1 gives {"rows": [, then { "index":"0","a":1}, then ]}, each on
// its own line.
std::string TkvcCommand::AsJson(TkvcFetchOptions Options, std::string_view Rows) {
    if (!FFields) return {};
    std::string text;
    if (Options.Contains(asObject))
        text += "{\"" + kvUtils::EscapeJSONString(Rows.empty() ? std::string_view("rows") : Rows) + "\": [\n";
    else
        text += "[\n";
    Int64 row = 0;
    while (!FDone) {
        if (row > 0) text += ",\n";
        bool firstItem = true;
        text += '{';
        if (Options.Contains(asIndex)) {
            // The index is a string and counts the records written by this call from 0; it is not
            // the index of the command.
            text += " \"index\":\"" + rtl::IntToStr(row) + "\"";
            firstItem = false;
        }
        for (const TkvcField* field : *FFields) {
            if (!firstItem) text += ',';
            firstItem = false;
            text += "\"" + kvUtils::EscapeJSONString(field->GetName()) + "\":" + JsonValue(field);
        }
        text += '}';
        ++row;
        Next();
    }
    text += "\n]";
    if (Options.Contains(asObject)) text += '}';
    return text;
}
