#include "framework/protocols/pdcServers.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cctype>
#include <mutex>

using namespace pdcClasses;

namespace {

// Equal texts, in a time that depends on the sent text's length only.
bool SameSecret(std::string_view Secret, std::string_view Sent) {
    unsigned char differ = Secret.size() == Sent.size() ? 0 : 1;
    for (size_t i = 0; i < Sent.size(); ++i)
        differ |= static_cast<unsigned char>(Sent[i] ^ (Secret.empty() ? 0 : Secret[i % Secret.size()]));
    return differ == 0;
}

// Holds the listener's lock for a locking command.
class TListenerLock {
public:
    TListenerLock(TkvListener* Listener, bool Take) : FListener(Take ? Listener : nullptr) {
        if (FListener) FListener->Enter();
    }
    ~TListenerLock() {
        if (FListener) FListener->Leave();
    }
    TListenerLock(const TListenerLock&) = delete;
    TListenerLock& operator=(const TListenerLock&) = delete;

private:
    TkvListener* FListener;
};

// A limit for the stream's reads while the scope lasts (-1: none).
class TReadDeadline {
public:
    TReadDeadline(TkvConnectionStream& Stream, Integer Milliseconds) : FStream(Stream) {
        FStream.SetReadDeadline(Milliseconds);
    }
    ~TReadDeadline() { FStream.SetReadDeadline(-1); }
    TReadDeadline(const TReadDeadline&) = delete;
    TReadDeadline& operator=(const TReadDeadline&) = delete;

    // A fresh limit from now.
    void Restart(Integer Milliseconds) { FStream.SetReadDeadline(Milliseconds); }

private:
    TkvConnectionStream& FStream;
};

} // namespace

// --- registry and roles -----------------------------------------------------------------------

TpdcDataCommandClassItem* TpdcDataCommandClasses::Find(std::string_view Name) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name, Name)) return Items(i);
    return nullptr;
}

bool TpdcRole::Accepted(std::string_view AValue) const {
    return Value.empty() || rtl::SameText(Value, AValue);
}

TpdcRole* TpdcRoleList::AddRole(const std::string& Name, const std::string& Value) {
    auto role = std::make_unique<TpdcRole>(this, Name, Value);
    TpdcRole* added = role.get();
    Add(std::move(role));
    return added;
}

TpdcRole* TpdcRoleList::Find(std::string_view Name) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name, Name)) return Items(i);
    return nullptr;
}

std::string TpdcRoleList::GetAsString(std::string_view Name) const {
    const TpdcRole* role = Find(Name);
    return role ? role->Value : std::string();
}

bool TpdcRoleList::Accepted(std::string_view Name, std::string_view Value) const {
    const TpdcRole* role = Find(Name);
    return role == nullptr || role->Accepted(Value);
}

// --- TpdcDataCommandServer --------------------------------------------------------------------

TpdcDataCommandServer::TpdcDataCommandServer() = default;

TpdcDataCommandServer::~TpdcDataCommandServer() {
    StopForDestruction();
}

void TpdcDataCommandServer::Created() {
    TkvEventServer::Created();
    FCommands = std::make_unique<TpdcDataCommandClasses>();
    // Reachable from this machine only, unless the program binds elsewhere.
    SetBind("127.0.0.1");
    // Clients over the limit wait for the place of one gone silent.
    SetWaitForPlace(true);
}

TpdcDataCommandListener* TpdcDataCommandServer::DBListener() const {
    return dynamic_cast<TpdcDataCommandListener*>(Listener());
}

Integer TpdcDataCommandServer::RegisterCommand(const std::string& Name, TpdcDataCommandClass CommandClass) {
    if (Active()) throw TpdcDataCommandExceotion("Server is Active");
    if (FCommands->Find(Name)) throw TpdcDataCommandExceotion("Command already exists: " + Name);
    return FCommands->Add(std::make_unique<TpdcDataCommandClassItem>(Name, std::move(CommandClass)));
}

TpdcDataCommandClass TpdcDataCommandServer::FindCommandClass(std::string_view Name) const {
    const TpdcDataCommandClassItem* item = FCommands->Find(Name);
    return item ? item->CommandClass : TpdcDataCommandClass();
}

std::unique_ptr<TkvListener> TpdcDataCommandServer::DoCreateListener() {
    return rtl::New<TpdcDataCommandListener>();
}

void TpdcDataCommandServer::DoStart() {
    TkvEventServer::DoStart();
    // A restart within the same millisecond would repeat the stamp.
    std::string stamp = rtl::FormatDateTime("yymmddhhnnsszzz", rtl::Now());
    while (stamp == FServerID) {
        TThread::Sleep(1);
        stamp = rtl::FormatDateTime("yymmddhhnnsszzz", rtl::Now());
    }
    FServerID = stamp;
}

// --- listeners --------------------------------------------------------------------------------

std::unique_ptr<TpdcDataCommand> TkvCustomDataCommandListener::CreateCommand(TpdcDataCommandConnection* Connection,
                                                                             std::string_view Name) {
    TpdcDataCommandClass commandClass = GetCommandClass(Name);
    return commandClass ? commandClass(Connection) : nullptr;
}

void TkvCustomDataCommandListener::Execute() {
    try {
        TkvListener::Execute();
    } catch (const std::exception& E) {
        pdcLog(E.what());
        throw;
    }
}

std::unique_ptr<TkvConnectionStream>
TkvCustomDataCommandListener::DoCreateStream(std::unique_ptr<TkvCustomSocket> ASocket) {
    std::unique_ptr<TkvConnectionStream> stream = TkvListener::DoCreateStream(std::move(ASocket));
    stream->SetEndOfLine("\r");
    return stream;
}

TkvServerConnection* TkvCustomDataCommandListener::DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) {
    auto* connection = rtl::NewFreeOnTerminate<TpdcDataCommandConnection>(this, std::move(Stream));
    if (TpdcDataCommandServer* server = Server()) {
        connection->Roles().AddRole("Server.Password", server->Password());
        connection->Roles().AddRole("Server.ID", server->ServerID());
        connection->SetTimeouts(server->Timeouts());
    }
    return connection;
}

void TkvCustomDataCommandListener::DropConnections() {
    TkvListener::DropConnections();
    pdcLog("%s: DropConnections", {ClassName()});
}

TpdcDataCommandListener::~TpdcDataCommandListener() {
    TerminateAndWait();
}

TpdcDataCommandClass TpdcDataCommandListener::GetCommandClass(std::string_view Name) {
    TpdcDataCommandServer* server = Server();
    return server ? server->FindCommandClass(Name) : TpdcDataCommandClass();
}

// --- TpdcDataCommandConnection ----------------------------------------------------------------

TpdcDataCommandConnection::TpdcDataCommandConnection(TkvListener* AOwner, std::unique_ptr<TkvConnectionStream> AStream)
    : TkvServerConnection(AOwner, std::move(AStream)) {}

TpdcDataCommandConnection::~TpdcDataCommandConnection() {
    TerminateAndWait();
}

TDataProtocol TpdcDataCommandConnection::DataProtocol() const {
    return rtl::LowerCase(Protocol()) == "json" ? dpJSON : dpVQL;
}

void TpdcDataCommandConnection::Prepare() {
    TkvServerConnection::Prepare();
    FIdleSince = std::chrono::steady_clock::now();
}

Integer TpdcDataCommandConnection::IdleLeft() const {
    if (FTimeouts.Idle < 0) return -1;
    const auto rested =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FIdleSince).count();
    return static_cast<Integer>(std::max<long long>(0, FTimeouts.Idle - rested));
}

void TpdcDataCommandConnection::GiveUpPlaceWhenWanted() {
    // A client that waits for a place is served before one that has said
    // nothing for a while: silent clients cannot lock the others out.
    constexpr auto least = std::chrono::seconds(1);
    if (std::chrono::steady_clock::now() - FIdleSince < least || !Listener() || !Listener()->ClaimPlaceRequest())
        return;
    pdcLog("[%s]: idle connection closed to make room for a waiting client", {RemoteIP()});
    Disconnect();
}

bool TpdcDataCommandConnection::ReadRequestLine(std::string& Line) {
    Line.clear();
    TkvConnectionStream* stream = Stream();
    TReadDeadline deadline(*stream, IdleLeft());
    while (Connected() && !Terminated()) {
        char c = 0;
        if (stream->Read(&c, 1) != 1) {
            if (!Connected()) return false;
            if (stream->ReadDeadlinePassed()) {
                pdcLog(Line.empty() ? "[%s]: no request within %d ms, connection closed"
                                    : "[%s]: request line not ended within %d ms, connection closed",
                       {RemoteIP(), Line.empty() ? FTimeouts.Idle : FTimeouts.Line});
                Disconnect();
                return false;
            }
            // A read time-out between requests ends the call (the idle time
            // runs on); within a line the rest is waited for.
            if (Line.empty()) {
                GiveUpPlaceWhenWanted();
                return false;
            }
            continue;
        }
        if (c == '\r') return true;
        if (static_cast<Integer>(Line.size()) >= pdcServers::MaxRequestLine) {
            pdcLog("[%s]: request line too long, connection closed", {RemoteIP()});
            Disconnect();
            return false;
        }
        // From its first byte a line has its own time.
        if (Line.empty()) deadline.Restart(FTimeouts.Line);
        Line += c;
    }
    return false;
}

bool TpdcDataCommandConnection::LoadHeaders() {
    FHeaders.Clear();
    if (!Connected()) return false;
    std::string line;
    if (!ReadRequestLine(line) || line.empty() || !Connected()) return false;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(';', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) FHeaders.Add(line.substr(start, end - start));
        start = end + 1;
    }
    // The peer's address is the connection's, whatever the line says.
    for (Integer i = FHeaders.IndexOfName("RemoteIP"); i >= 0; i = FHeaders.IndexOfName("RemoteIP"))
        FHeaders.Delete(i);
    FHeaders.Add("RemoteIP=" + RemoteIP());
    if (AcceptHeaders()) return true;
    pdcLog("[%s]: request refused, connection closed", {RemoteIP()});
    Disconnect();
    return false;
}

bool TpdcDataCommandConnection::AcceptHeaders() const {
    const TpdcRole* role = FRoles.Find("Server.Password");
    if (role == nullptr || role->Value.empty()) return true;
    return SameSecret(role->Value, AsString("Password"));
}

void TpdcDataCommandConnection::WriteRaw(std::string_view Text) {
    if (!Text.empty()) (void)Stream()->Write(Text.data(), static_cast<Integer>(Text.size()));
}

void TpdcDataCommandConnection::Process() {
    TkvServerConnection::Process();
    if (!Connected()) return;
    if (!LoadHeaders()) return;
    // The idle time counts from the end of the request, whatever ends it.
    struct TRestFromNow {
        std::chrono::steady_clock::time_point& Since;
        ~TRestFromNow() { Since = std::chrono::steady_clock::now(); }
    } restFromNow{FIdleSince};
    const std::string command = Command();
    switch (command.empty() ? '\0' : std::toupper(static_cast<unsigned char>(command[0]))) {
    case 'C':
        WriteRaw("O");
        return;
    case 'V':
        WriteRaw(FRoles.GetAsString("Server.ID"));
        return;
    case 'D':
        ExchangeMessage();
        return;
    default:
        // Unknown peers are slowed down; a stopping server does not wait.
        for (int waited = 0; waited < 1000 && Connected() && !Terminated(); waited += 50)
            TThread::Sleep(50);
        if (Connected() && !Terminated()) WriteRaw("Invalid Headers");
        return;
    }
}

void TpdcDataCommandConnection::ExchangeMessage() {
    std::unique_ptr<TStreamDataWriter> request = TStreamDataHelper::CreateStreamData(*Stream(), DataProtocol());
    if (TpdcDataCommandServer* server = Listener() ? Listener()->Server() : nullptr)
        request->SetMaxSize(server->MaxMessageSize());
    try {
        TReadDeadline deadline(*Stream(), FTimeouts.Body);
        request->ReadResponse();
    } catch (const std::exception& E) {
        // What follows a body that could not be read is no request line.
        pdcLog("[%s]: Exception: [%s], connection closed", {RemoteIP(), E.what()});
        Disconnect();
        return;
    }
    const std::string name = request->Response().Name();
    if (name.empty()) {
        request->WriteError("Missing Name :)");
        return;
    }
    std::unique_ptr<TpdcDataCommand> command = Listener() ? Listener()->CreateCommand(this, name) : nullptr;
    if (!command) {
        request->WriteError("Invalid Command :)");
        return;
    }
    const TStopwatch watch = TStopwatch::StartNew();
    struct TLogEnd {
        const TStopwatch& Watch;
        std::string Title;
        ~TLogEnd() {
            if (prmClasses::DebugMode) prmClasses::Log()->TickMessage(Watch.Elapsed(), Title);
        }
    } logEnd{watch, rtl::Format("[%s]: command xxxxxxxxxxxxx[ %s ]xxxxxxxxxxxxx", {RemoteIP(), name})};
    RunCommand(*command, *request);
}

void TpdcDataCommandConnection::RunCommand(TpdcDataCommand& Command, TStreamDataWriter& Request) {
    std::unique_ptr<TStreamDataWriter> answer = TStreamDataHelper::CreateStreamData(*Stream(), dpVQL);
    std::string failure;
    bool failed = false;
    {
        TListenerLock lock(Owner() ? dynamic_cast<TkvListener*>(Owner()) : nullptr, Command.Locking());
        Command.SetRequest(&Request.Response());
        Command.Prepare();
        try {
            Command.Execute(*answer);
        } catch (const std::exception& E) {
            failed = true;
            failure = E.what();
        }
    }
    if (failed) {
        answer.reset();
        Request.WriteError(failure);
        return;
    }
    answer->WriteResponse();
}

void TpdcDataCommandConnection::HandleException(const std::exception& E) {
    TkvServerConnection::HandleException(E);
    pdcLog("Exception: [%s]", {std::string(E.what())});
}

// --- TpdcDataCommand --------------------------------------------------------------------------

TpdcDataCommand::TpdcDataCommand(TpdcDataCommandConnection* AConnection) : FConnection(AConnection) {
    if (FConnection) {
        FServerID = FConnection->Roles().GetAsString("Server.ID");
        FServerPassword = FConnection->Roles().GetAsString("Server.Password");
    }
}

std::string TpdcDataCommand::RemoteIP() const {
    return FConnection ? FConnection->RemoteIP() : std::string();
}

bool TpdcDataCommand::Connected() const {
    return FConnection && FConnection->Connected();
}

void TpdcDataCommand::Shutdown() {
    if (Connected() && FConnection->Stream()) FConnection->Stream()->Close({cloRead, cloWrite});
}

std::string TpdcDataCommand::GetAsString(std::string_view Group, std::string_view Name) const {
    return FRequest ? FRequest->GetAsString(Group, Name) : std::string();
}

Integer TpdcDataCommand::GetAsInteger(std::string_view Group, std::string_view Name) const {
    return FRequest ? FRequest->GetAsInteger(Group, Name) : 0;
}

Cardinal TpdcDataCommand::GetAsCardinal(std::string_view Group, std::string_view Name) const {
    return FRequest ? FRequest->GetAsCardinal(Group, Name) : 0;
}

bool TpdcDataCommand::GetAsBoolean(std::string_view Group, std::string_view Name) const {
    return FRequest && FRequest->GetAsBoolean(Group, Name);
}

Currency TpdcDataCommand::GetAsCurrency(std::string_view Group, std::string_view Name) const {
    return FRequest ? FRequest->GetAsCurrency(Group, Name) : Currency();
}

double TpdcDataCommand::GetAsDouble(std::string_view Group, std::string_view Name) const {
    return FRequest ? FRequest->GetAsDouble(Group, Name) : 0.0;
}

TDateTime TpdcDataCommand::GetAsDateTime(std::string_view Group, std::string_view Name) const {
    return FRequest ? FRequest->GetAsDateTime(Group, Name) : TDateTime(0.0);
}
