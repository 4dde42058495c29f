// The PostgreSQL engine: notifications, pulled by the dispatchers or handed
// over by a listen thread.

#include "base/db/kvcPostgre.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace pq = kvcPGHeader;

namespace {

// How long the listen thread sleeps between two looks at its session.
constexpr int kListenPollMs = 10;
// The pauses before the listen thread opens a lost session again.
constexpr int kFirstRetryMs = 100;
constexpr int kLastRetryMs = 5000;

// A notice processor that drops what a listen session receives.
void IgnoreNotice(void* /*Arg*/, const char* /*Message*/) {}

} // namespace

// --- dispatcher path ------------------------------------------------------------------------

void TkvcPGConnection::StartListen(const std::string& Channel) {
    if (!Connected()) return;
    Execute("listen " + kvcPostgre::FoldedIdentifier(Channel) + ";");
}

void TkvcPGConnection::StopListen(const std::string& Channel) {
    if (!Connected()) return;
    Execute("unlisten " + kvcPostgre::FoldedIdentifier(Channel) + ";");
}

TkvcNotifications TkvcPGConnection::ReceiveNotifications() {
    TkvcNotifications received;
    if (!Connected()) return received;
    // A stream's reader alone reads its session.
    SettleStreams(FHandle);
    auto lock = LockCalls();
    if (pq::PQconsumeInput(FHandle) == 0)
        throw EkvcException("Postgre lost connection with: " + rtl::TrimRight(pq::PQerrorMessage(FHandle)));
    while (PGnotify* notify = pq::PQnotifies(FHandle)) {
        TkvcNotification notification;
        notification.Channel = notify->relname != nullptr ? notify->relname : "";
        notification.Payload = notify->extra != nullptr ? notify->extra : "";
        notification.PID = notify->be_pid;
        pq::PQfreemem(notify);
        received.push_back(std::move(notification));
    }
    return received;
}

// --- listen-thread path -----------------------------------------------------------------------

void TkvcPGConnection::SetChannel(const std::string& Value) {
    if (Value == FChannel) return;
    FChannel = Value;
    if (Connected()) Listen(FChannel);
}

void TkvcPGConnection::Listen(const std::string& Channel) {
    if (FEventListener) {
        FEventListener->TerminateAndWait();
        FEventListener.reset();
    }
    if (Channel.empty()) return;
    auto thread = std::make_unique<TPGListenThread>(this, Channel);
    FEventListener = std::move(thread);
    FEventListener->Start();
}

void TkvcPGConnection::Notify(intptr_t PID, const std::string& Channel, const std::string& Payload) {
    DoNotify(PID, Channel, Payload);
}

// --- listen thread ----------------------------------------------------------------------------

TPGListenThread::TPGListenThread(TkvcPGConnection* Connection, std::string Channel)
    : FConnection(Connection), FChannel(std::move(Channel)), FSettings(Connection->Settings()) {
    Open();
}

TPGListenThread::~TPGListenThread() {
    // The loop ends before its session does.
    TerminateAndWait();
    CloseSession();
}

void TPGListenThread::Open() {
    PGconn* session = kvcPostgre::OpenSession(FSettings, "listen " + FChannel);
    pq::PQsetNoticeProcessor(session, &IgnoreNotice, nullptr);
    PGresult* result = pq::PQexec(session, ("LISTEN " + TPostgreMode().QuoteField(FChannel) + ";").c_str());
    const ExecStatusType status = pq::PQresultStatus(result);
    if (status != PGRES_COMMAND_OK) {
        std::string message = result != nullptr ? pq::PQresultErrorMessage(result) : "";
        if (message.empty()) message = pq::PQerrorMessage(session);
        pq::PQclear(result);
        pq::PQfinish(session);
        throw EkvcException("Postgre command: " + rtl::TrimRight(message));
    }
    pq::PQclear(result);
    FHandle = session;
    FBackendPID = pq::PQbackendPID(session);
}

void TPGListenThread::RefreshSettings() {
    Synchronize([this] {
        if (!Terminated()) FSettings = FConnection->Settings();
    });
}

void TPGListenThread::CloseSession() {
    FBackendPID = 0;
    if (FHandle == nullptr) return;
    try {
        pq::PQfinish(FHandle);
    } catch (...) {
        // Closing never fails the caller.
    }
    FHandle = nullptr;
}

void TPGListenThread::Pause(int Milliseconds) {
    for (int waited = 0; waited < Milliseconds && !Terminated(); waited += kListenPollMs)
        Sleep(kListenPollMs);
}

void TPGListenThread::Execute() {
    int retryMs = kFirstRetryMs;
    while (!Terminated()) {
        if (FHandle == nullptr) {
            // A lost session is opened again, with growing pauses while the
            // server cannot be reached.
            try {
                RefreshSettings();
                Open();
                retryMs = kFirstRetryMs;
            } catch (const std::exception&) {
                Pause(retryMs);
                retryMs = std::min(retryMs * 2, kLastRetryMs);
                continue;
            }
        }
        if (pq::PQconsumeInput(FHandle) == 0 || pq::PQstatus(FHandle) == CONNECTION_BAD) {
            const std::string message = rtl::TrimRight(pq::PQerrorMessage(FHandle));
            CloseSession();
            Synchronize([this, message] {
                if (!Terminated()) FConnection->DoListenLost(message);
            });
            continue;
        }
        if (PGnotify* notify = pq::PQnotifies(FHandle)) {
            const intptr_t pid = notify->be_pid;
            const std::string channel = notify->relname != nullptr ? notify->relname : "";
            const std::string payload = notify->extra != nullptr ? notify->extra : "";
            pq::PQfreemem(notify);
            PostEvent(pid, channel, payload);
        }
        Sleep(kListenPollMs);
    }
}

void TPGListenThread::PostEvent(intptr_t PID, const std::string& Channel, const std::string& Payload) {
    Synchronize([this, PID, &Channel, &Payload] {
        // Nothing reaches a connection that is stopping this thread.
        if (!Terminated()) FConnection->Notify(PID, Channel, Payload);
    });
}
