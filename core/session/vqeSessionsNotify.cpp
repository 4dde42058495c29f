// Part of the unit vqeSessions: the notification pump on the main thread and the reconnect routine.

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "framework/engines/prmEnginesCore.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"

#include <QSocketNotifier>

// Runs the session's notification step whenever the connection's socket has
// input and every 10 ms besides (a data-server connection has no socket of
// its own to watch). A reconnect gives the connection a new socket, which the
// timer's step picks up.
class TvqeNotificationPump {
public:
    // The first WatchSocket call below puts an already open connection under watch at once,
    // instead of waiting for the first tick. The timer and the notifier both capture this pump,
    // which owns them, so neither outlives it.
    explicit TvqeNotificationPump(TvqeSession& vSession) : FSession(vSession) {
        FTimer.SetInterval(vqeSessions::NotificationInterval);
        FTimer.OnTimer = [this] {
            // The socket is checked before the step, so a connection that was replaced since the
            // last tick is watched again within one interval.
            WatchSocket();
            FSession.ProcessNotifications();
        };
        WatchSocket();
    }

private:
    // Compares the current socket with the watched one and rebuilds the notifier only on a change.
    // The old notifier goes first, so that none stays on a descriptor that is no longer the
    // connection's. With -1 nothing is watched and the timer alone drives the pump.
    void WatchSocket() {
        const int socket = Socket();
        if (socket == FSocket) return;
        FNotifier.reset();
        FSocket = socket;
        if (socket < 0) return;
        FNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { FSession.ProcessNotifications(); });
    }
    // Returns -1 for a connection that is not a PostgreSQL one, has no handle or is reconnecting,
    // since its socket may be closed at that time.
    int Socket() {
        auto* connection = dynamic_cast<TkvcPGConnection*>(FSession.DB());
        if (connection == nullptr || connection->Handle() == nullptr || connection->IsReconnecting()) return -1;
        return kvcPGHeader::PQsocket(connection->Handle());
    }

    TvqeSession& FSession;
    TTimer FTimer;
    std::unique_ptr<QSocketNotifier> FNotifier;
    int FSocket = -1;
};

// Defined here because the pump's class is complete only in this file; deleting through an
// incomplete type would skip its destructor.
void TvqeSession::TPumpDeleter::operator()(TvqeNotificationPump* vPump) const {
    std::unique_ptr<TvqeNotificationPump> owned(vPump);
}

// A second call keeps the running pump, so notifications are not processed by two timers.
void TvqeSession::StartNotifications() {
    if (FPump == nullptr) FPump.reset(new TvqeNotificationPump(*this));
}

void TvqeSession::StopNotifications() {
    FPump.reset();
}

void TvqeSession::ProcessNotifications() {
    TkvcSQLConnection* connection = DBConnected() ? GetDB() : nullptr;
    // A tick that arrives during a reconnect is dropped, so recovery is not entered a second time
    // from here.
    if (connection == nullptr || connection->IsReconnecting()) return;
    try {
        connection->Dispatchers().Process();
    } catch (const std::exception& error) {
        // The same catch receives handler failures and lost connections; testing the connection
        // tells them apart. Only a lost one goes on to Reconnect, whose own failure is logged so
        // that it does not escape into the timer or the notifier.
        if (connection->TestConnected()) {
            // A handler failed: its message goes to the log, the pump goes on.
            prmClasses::LogErr(rtl::Format("Cannot deliver a notification: %s", {std::string(error.what())}));
            return;
        }
        try {
            connection->Reconnect();
        } catch (const std::exception& lost) {
            prmClasses::LogErr(rtl::Format("Cannot reconnect: %s", {std::string(lost.what())}));
        }
    }
}

// Restores what PostgreSQL keeps per server session and a new connection therefore lacks: the
// listened channels and the session variable. The agents come last, so they find both in place.
void TvqeSession::Reconnected() {
    TkvcSQLConnection* connection = GetDB();
    if (connection == nullptr) return;
    for (const TDBChannel* channel : connection->Dispatchers().Channels())
        connection->StartListen(channel->Name);
    if (FLoginUser != nullptr && FLoginUser->SessionID != 0) {
        TRExecute([&](TkvcSQLCommand& Command) {
            // The last argument, false, makes the setting last for the whole server session
            // instead of the current transaction.
            Command.SetSQLText("select set_config('globals.SesID', ?SesID, false)");
            kvFields::WriteAsString(Command.Param("SesID"), std::to_string(FLoginUser->SessionID));
            (void)Command.Execute(true);
        });
    }
    for (Integer i = 0; i < FAgents.Count(); ++i)
        FAgents.Items(i)->DoReconnect();
}

namespace vqeSessions {

void ReconnectConnection(TkvcSQLConnection& vConnection) {
    // The connection is tested again after each attempt, so a failed recovery is logged and the
    // question returns. A connection that already works skips the loop, but its channels are still
    // renewed below.
    while (!vConnection.TestConnected()) {
        if (!prmClasses::MsgBox()->MsgYes(sReconnectQuestion)) {
            // Giving up: no dialog may show while the program ends.
            prmClasses::MsgBox()->SetMsgBoxer(nullptr);
            if (TApplication* application = Application()) application->Terminate();
            // Terminate only asks the program to end, so the exception is needed to keep the
            // caller from going on with a dead connection.
            throw EprmException(sConnectionLost);
        }
        try {
            vConnection.RecoverConnection();
        } catch (const std::exception& error) {
            prmClasses::LogErr(rtl::Format("Cannot reconnect: %s", {std::string(error.what())}));
        }
    }
    // The session that owns this connection restores its channels itself, hence the return. A
    // connection that no session owns gets just its channels back, in the loop at the end.
    if (TprmSessions* sessions = prmEngines::Core()->Sessions())
        for (Integer i = 0; i < sessions->Count(); ++i)
            if (auto* session = dynamic_cast<TvqeSession*>(sessions->Items(i)); session && session->DB() == &vConnection) {
                session->Reconnected();
                return;
            }
    for (const TDBChannel* channel : vConnection.Dispatchers().Channels())
        vConnection.StartListen(channel->Name);
}

void InstallReconnectProc() {
    // The hook is one global slot: installing again replaces the previous routine.
    kvcSQL::ReconnectProc = [](TkvcSQLConnection& Connection) { ReconnectConnection(Connection); };
}

} // namespace vqeSessions
