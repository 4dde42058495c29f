#include "base/net/kvClients.h"

#include <deque>

// --- TkvClientSocket -----------------------------------------------------------

TkvClientSocket::TkvClientSocket(const std::string& AAddress, const std::string& APort, TkvsoOptions AOptions)
    : FPort(APort) {
    SetFullAddress(AAddress);
    SetOptions(AOptions);
}

TkvClientSocket::TkvClientSocket(const std::string& AAddress, TkvsoOptions AOptions) {
    std::string host;
    kvSockets::SplitHostPort(AAddress, host, FPort);
    SetFullAddress(host);
    SetOptions(AOptions);
}

std::unique_ptr<TkvClientSocket> TkvClientSocket::CreateBy(const std::string& Host, const std::string& DefaultPort,
                                                           TkvsoOptions AOptions) {
    std::string host;
    std::string port;
    kvSockets::SplitHostPort(Host, host, port);
    return rtl::New<TkvClientSocket>(host, port.empty() ? DefaultPort : port, AOptions);
}

void TkvClientSocket::SetAddress(const std::string& Value) {
    SetWhileInactive(FAddress, Value, "Address");
}

void TkvClientSocket::SetBindAddress(const std::string& Value) {
    SetWhileInactive(FBindAddress, Value, "Address");
}

void TkvClientSocket::SetPort(const std::string& Value) {
    SetWhileInactive(FPort, Value, "Port");
}

std::string TkvClientSocket::FullAddress() const {
    return kvSockets::JoinHostPort(FAddress, FPort);
}

void TkvClientSocket::SetFullAddress(const std::string& Value) {
    SetFullAddressWhileInactive(FAddress, FPort, Value);
}

std::unique_ptr<TkvCustomSocket> TkvClientSocket::CreateSocket(Integer& Err) {
    return kvSockets::WallSocket().Connect(FAddress, FPort, FBindAddress, Err, Options(), ConnectTimeout(),
                                           ReadTimeout());
}

// --- TkvClientConnection ---------------------------------------------------------

TkvClientConnection::TkvClientConnection(TkvClients* AOwner) : TkvConnection(AOwner) {}

TkvClientConnection::~TkvClientConnection() {
    TerminateAndWait();
}

TkvClients* TkvClientConnection::Owner() const {
    return static_cast<TkvClients*>(TkvConnection::Owner());
}

void TkvClientConnection::Created() {
    TkvConnection::Created();
    // Listed from now on; the thread's own registration finds it listed.
    if (TkvClients* set = Owner()) set->Add(this);
}

// --- TkvClient -------------------------------------------------------------------

// The pending lines, shared with the calls posted to the main thread, so that
// a call that runs after the client has gone finds no client and does nothing.
struct TkvClient::TLogRelay {
    std::recursive_mutex Delivering; // held while lines go to DoLog
    TkvClient* Client = nullptr;     // null once the client stopped logging
    std::deque<std::string> Lines;   // under the client's Lock

    static void Deliver(const std::shared_ptr<TLogRelay>& Relay) {
        std::lock_guard delivering(Relay->Delivering);
        for (;;) {
            TkvClient* client = Relay->Client; // read anew: DoLog may have stopped the log
            if (!client) return;
            std::string line;
            {
                TLock lock(client->Lock());
                if (Relay->Lines.empty()) return;
                line = std::move(Relay->Lines.front());
                Relay->Lines.pop_front();
            }
            client->DoLog(line);
        }
    }
};

TkvClient::TkvClient(TkvClients* AOwner) : TkvClientConnection(AOwner), FLogRelay(std::make_shared<TLogRelay>()) {
    if (!AOwner) FLock = std::make_unique<TkvCriticalSection>();
    FLogRelay->Client = this;
}

TkvClient::~TkvClient() {
    TerminateAndWait();
    StopLog();
}

TkvCriticalSection& TkvClient::Lock() {
    if (FLock) return *FLock;
    return Owner()->Lock();
}

void TkvClient::Log(const std::string& S) {
    {
        TLock lock(Lock());
        FLogRelay->Lines.push_back(S);
    }
    TThread::Queue(this, [relay = FLogRelay] { TLogRelay::Deliver(relay); });
}

void TkvClient::StopLog() {
    std::lock_guard delivering(FLogRelay->Delivering);
    FLogRelay->Client = nullptr;
}

// --- TkvClients ------------------------------------------------------------------

TkvClients::~TkvClients() {
    TerminateAndWait();
    Shutdown();
}

bool TkvClients::Add(TkvConnection* Connection) {
    if (!TkvConnections::Add(Connection)) return false;
    if (OnChanged) OnChanged(this);
    return true;
}

void TkvClients::Log(TkvConnection* Connection, const std::string& S) {
    TLock lock(Lock());
    if (OnLog) OnLog(Connection, S);
}

TkvClientConnection* TkvClients::AddConnection(const std::string& /*Port*/, const std::string& /*Address*/) {
    TkvConnection* made = CreateConnection();
    auto* connection = dynamic_cast<TkvClientConnection*>(made);
    if (!connection) {
        if (made) {
            Remove(made);
            (void)rtl::TakeOwnership(made); // never started: freed here
        }
        throw EInvalidCast("Invalid class typecast");
    }
    connection->Start();
    return connection;
}

void TkvClients::Shutdown() {
    StopConnections();
    if (OnChanged) OnChanged(this);
}

void TkvClients::Execute() {
    Shutdown();
}
