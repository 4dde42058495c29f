// The PostgreSQL engine: statements pipelined on the main session (see the
// header), and the connection's side of it.

#include "base/db/kvcPostgre.h"

#include "platform/rtl/rtlUnicode.h"

namespace pq = kvcPGHeader;

namespace {

// Statements sent between two requests that the server send what it has
// answered: bounds what waits unread on both sides and how many statements
// later an error is seen.
constexpr int kFlushEvery = 128;

bool IsFailed(ExecStatusType Status) {
    return Status == PGRES_BAD_RESPONSE || Status == PGRES_NONFATAL_ERROR || Status == PGRES_FATAL_ERROR;
}

std::string LostSession(PGconn* Session) {
    return "Postgre lost connection with: " + rtl::TrimRight(pq::PQerrorMessage(Session));
}

} // namespace

// --- the pipeline ------------------------------------------------------------------------------

void TkvcPGPipeline::Enter() {
    if (FRunning) return;
    if (pq::PQenterPipelineMode(FSession) != 1)
        throw EkvcException("Postgre command: " + rtl::TrimRight(pq::PQerrorMessage(FSession)));
    FRunning = true;
    FSinceFlush = 0;
}

void TkvcPGPipeline::Sent(TkvcPGCommand* Command, uint64_t Ticket) {
    FQueue.push_back({Command, Ticket});
    if (++FSinceFlush < kFlushEvery) return;
    FSinceFlush = 0;
    if (pq::PQsendFlushRequest(FSession) != 1 || pq::PQflush(FSession) < 0) {
        NoteError(LostSession(FSession));
        return;
    }
    Poll();
}

void TkvcPGPipeline::Poll() {
    if (FQueue.empty()) return;
    if (pq::PQconsumeInput(FSession) == 0) {
        NoteError(LostSession(FSession));
        return;
    }
    while (!FQueue.empty() && pq::PQisBusy(FSession) == 0)
        ReadAnswer(FQueue.front());
}

// The results of the statement at the front, up to the empty result that
// ends them; the entry leaves the queue then.
void TkvcPGPipeline::ReadAnswer(const TEntry& Entry) {
    for (;;) {
        PGresult* result = pq::PQgetResult(FSession);
        if (result == nullptr) break;
        Deliver(Entry, result);
    }
    Resolve(Entry);
    FQueue.pop_front();
}

void TkvcPGPipeline::Deliver(const TEntry& Entry, PGresult* Result) {
    const ExecStatusType status = pq::PQresultStatus(Result);
    if (IsFailed(status)) {
        NoteError(FConnection->FailureMessage(Result, FSession));
    } else if (status != PGRES_PIPELINE_ABORTED && Entry.Command != nullptr && Entry.Command->FTicket == Entry.Ticket) {
        Entry.Command->TakePipelinedResult(Result);
        return;
    }
    FConnection->ClearStatement(Result);
}

void TkvcPGPipeline::Resolve(const TEntry& Entry) {
    if (Entry.Command == nullptr || Entry.Command->FTicket != Entry.Ticket) return;
    Entry.Command->FPending = false;
    Entry.Command->FPipeline = nullptr;
}

void TkvcPGPipeline::NoteError(const std::string& Message) {
    if (FError.empty()) FError = Message;
}

void TkvcPGPipeline::Finish() {
    if (!FRunning) return;
    if (pq::PQpipelineSync(FSession) != 1) NoteError(LostSession(FSession));
    // The answers come in order; on a broken session libpq ends each one at
    // once, so this never waits for nothing.
    while (!FQueue.empty())
        ReadAnswer(FQueue.front());
    for (;;) {
        PGresult* result = pq::PQgetResult(FSession);
        if (result == nullptr) break;
        const bool synced = pq::PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        if (IsFailed(pq::PQresultStatus(result))) NoteError(FConnection->FailureMessage(result, FSession));
        FConnection->ClearStatement(result);
        if (synced) break;
    }
    if (pq::PQexitPipelineMode(FSession) != 1) NoteError(LostSession(FSession));
    FRunning = false;
}

std::string TkvcPGPipeline::TakeError() {
    std::string error = std::move(FError);
    FError.clear();
    return error;
}

void TkvcPGPipeline::Forget(const TkvcPGCommand* Command) {
    for (TEntry& entry : FQueue)
        if (entry.Command == Command) entry.Command = nullptr;
}

void TkvcPGPipeline::Drop() {
    for (const TEntry& entry : FQueue)
        Resolve(entry);
    FQueue.clear();
    FError.clear();
    FRunning = false;
}

// --- the connection's side ---------------------------------------------------------------------

TkvcPGPipeline& TkvcPGConnection::MainPipeline() {
    if (!FPipeline) FPipeline = std::make_unique<TkvcPGPipeline>(this, FHandle);
    return *FPipeline;
}

void TkvcPGConnection::FinishPipeline(PGconn* Session, bool Raise) {
    // A session streaming rows takes no other call: the rest is read first.
    SettleStreams(Session);
    if (!FPipeline || FPipeline->Idle() || Session != FPipeline->Session()) return;
    std::string error;
    {
        auto lock = LockCalls();
        FPipeline->Finish();
        if (!Raise) return;
        error = FPipeline->TakeError();
    }
    if (!error.empty()) throw EkvcException(error);
}

void TkvcPGConnection::AbandonPipeline() {
    if (!FPipeline || FPipeline->Idle()) return;
    auto lock = LockCalls();
    FPipeline->Finish();
    FPipeline->TakeError();
}

void TkvcPGConnection::DropPipeline() {
    if (!FPipeline) return;
    auto lock = LockCalls();
    FPipeline.reset();
}

// --- streams ------------------------------------------------------------------------------------

// Each command streaming on Session (on any when nullptr) ends its stream by
// End, which takes it off the list.
template <typename F> void TkvcPGConnection::EndStreams(PGconn* Session, F&& End) {
    auto lock = LockCalls();
    if (FStreams.empty()) return;
    std::vector<TkvcPGCommand*> streams;
    for (TkvcPGCommand* command : FStreams)
        if (Session == nullptr || command->FStreamSession == Session) streams.push_back(command);
    for (TkvcPGCommand* command : streams)
        End(*command);
}

void TkvcPGConnection::SettleStreams(PGconn* Session) {
    EndStreams(Session, [](TkvcPGCommand& Command) { Command.ReadAhead(); });
}

void TkvcPGConnection::DropStreams(PGconn* Session) {
    EndStreams(Session, [](TkvcPGCommand& Command) { Command.LoseStream(); });
}
