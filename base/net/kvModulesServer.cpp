// The module server of unit kvModules: commands, modules, the module list,
// the server, its listener and connections, routes and the registry of
// module kinds. The messages are in kvModules.cpp, the work pool in
// kvModulesPool.cpp.

#include "base/net/kvModules.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"
#include "base/net/kvSockets.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <exception>
#include <utility>

namespace {

const TCharSet kCommaTokens{U','};
// The most of an unread request body that is read and dropped to keep the
// connection.
constexpr Int64 kMaxDiscardedBody = 64 * 1024;
const TCharSet kSemicolonTokens{U';'};
// How long a kept connection waits for its next request, in ms, unless a
// module says otherwise.
constexpr Integer kDefaultKeepAliveTimeOut = 50000;

std::string WithSlash(const std::string& S) {
    return S.empty() || S.ends_with('/') ? S : S + "/";
}

// The "timeout" of a Keep-Alive value ("timeout=5, max=100") in ms; -1 when
// it is missing or not a whole number of seconds from 0 up.
Int64 KeepAliveTimeoutOf(std::string_view Value) {
    Int64 found = -1;
    kvUtils::StrToStringsCallback(
        Value, nullptr,
        [&found](TObject*, int32_t, std::string_view Item, bool& Resume) {
            std::string name;
            std::string value;
            kvUtils::SplitStr(Item, "=", name, value);
            if (!rtl::SameText(rtl::Trim(name), "timeout")) return;
            const std::string seconds = rtl::Trim(value);
            if (seconds.empty() || seconds.size() > 9 ||
                !std::all_of(seconds.begin(), seconds.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
                return;
            found = std::stoll(seconds) * 1000;
            Resume = false;
        },
        kCommaTokens, TCharSet{U' ', U'\t'});
    return found;
}

// The "Keep-Alive" value announced for a wait of TimeOut ms, made again
// only when the wait differs from the last one on the thread.
const std::string& KeepAliveAnnouncement(Integer TimeOut) {
    thread_local Integer cachedTimeOut = -1;
    thread_local std::string cachedText;
    if (TimeOut != cachedTimeOut || cachedText.empty()) {
        cachedText =
            "timeout=" + std::to_string(TimeOut / 1000) + ", max=" + std::to_string(kvModules::MaxKeptRequests);
        cachedTimeOut = TimeOut;
    }
    return cachedText;
}

// Reads the request's header; from then on the body is read with the
// per-read waits alone.
void ReceiveHead(TmodRequest& Request) {
    Request.ReceiveHeader(false);
    if (auto* stream = dynamic_cast<TkvConnectionStream*>(Request.Stream())) stream->SetReadDeadline(-1);
}

// The answer to a request that nothing serves: 404, with the connection
// kept or closed as the request asks.
class TmodNotServedCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;
    std::string ClassName() const override { return "TmodNotServedCommand"; }

protected:
    void RespondResult(TmodRespondResult& /*Result*/) override { Response()->RespondNotFound(); }
};

// The last request a thread served, with the serial of the module list that
// made it: the thread's next request of that list renews it, so that its
// objects are the ones the core touched last.
struct TKeptRequest {
    uint64_t Modules = 0;
    std::unique_ptr<TmodRequest> Request;
};
thread_local TKeptRequest tKeptRequest;

std::atomic<uint64_t> gModulesSerials{0};

TmodRespondResult AnswerNotServed(TmodModule* Module, TmodRequest& Request) {
    return rtl::New<TmodNotServedCommand>(Module, &Request)->Execute();
}

} // namespace

// --- commands --------------------------------------------------------------------------------

TkvCustomServerCommand::~TkvCustomServerCommand() {
    if (!FRequest) return;
    // The request outlives its command: it must not call into a freed one.
    if (FRequest->Parent() == this) FRequest->SetParent(nullptr);
    // The next command of the request (of a kept connection) renews it.
    FRequest->KeepResponse(std::move(FResponse));
}

void TkvCustomServerCommand::Created() {
    TkvCustomCommand::Created();
    if (FRequest) FRequest->SetParent(this);
    FResponse = CreateResponse();
    if (FResponse) FResponse->SetTrigger(true);
}

TwebResponse* TwebCommand::Response() const {
    TmodResponse* response = TkvCustomCommand::Response();
    if (!response) return nullptr;
    // The response CreateResponse makes, told apart without a cast's search.
    if (typeid(*response) == typeid(TwebResponse)) return static_cast<TwebResponse*>(response);
    auto* web = dynamic_cast<TwebResponse*>(response);
    if (!web) throw EInvalidCast("Invalid class typecast");
    return web;
}

bool TwebCommand::Active() const {
    return FModule && FModule->Active();
}

void TwebCommand::Log(const std::string& S) {
    if (FModule) FModule->Log(S);
}

std::unique_ptr<TmodRequest> TwebCommand::CreateRequest(TkvBufferStream* Stream) {
    return rtl::New<TwebRequest>(this, Stream);
}

std::unique_ptr<TmodResponse> TwebCommand::CreateResponse() {
    if (FRequest)
        if (std::unique_ptr<TwebResponse> kept = FRequest->TakeResponse()) return kept;
    return rtl::New<TwebResponse>(FRequest);
}

TmodRespondResult TwebCommand::Execute() {
    TmodRespondResult result;
    result.Timout = FRequest ? FRequest->Use.KeepAliveTimeOut : 0;
    Prepare(result);
    TmodResponse* response = TkvCustomCommand::Response();
    try {
        RespondResult(result);
        if (response && !response->IsHeaderSent() && response->Answer() != hrNone) response->SendHeader(true);
    } catch (const EkvChunkedBodyError& E) {
        Unprepare(result);
        // Where the body ends is unknown: nothing more is read. Before an
        // answer went out the client hears why.
        if (response && !response->IsHeaderSent()) throw EmodRequestRefused(400, "Bad request: " + E.Message());
        throw;
    } catch (const EmodRequestRefused& E) {
        Unprepare(result);
        // A refusal after the answer began would be read as part of it.
        if (response && response->IsHeaderSent()) throw EmodModuleException(E.Message());
        throw;
    } catch (const std::exception& E) {
        const bool answered = AnswerFailure(E);
        Unprepare(result);
        if (!answered) throw;
        return result;
    } catch (...) {
        Unprepare(result);
        throw;
    }
    Unprepare(result);
    return result;
}

bool TwebCommand::AnswerFailure(const std::exception& E) {
    TkvBufferStream* stream = FRequest ? FRequest->Stream() : nullptr;
    // Once the header is out, the client cannot be told: the connection ends.
    if (!FResponse || FResponse->IsHeaderSent() || !stream || !stream->Connected() ||
        FRequest->RequestType == rtWebSocket)
        return false;
    kvLogs::WriteLn(lglError, "Cannot answer \"" + FRequest->URI() + "\": " + E.what());
    // A fresh response: nothing the failed one gathered (cookies, fields, a
    // location) goes out with the error; its detail stays in the log.
    FResponse.reset();
    FResponse = rtl::New<TwebResponse>(FRequest);
    FResponse->SetTrigger(true);
    AddConnectionFields();
    Response()->RespondText("500 Internal Server Error", hrError);
    return true;
}

void TwebCommand::DoPrepareHeader(TmodCommunicate& Communicate) {
    TkvCustomServerCommand::DoPrepareHeader(Communicate);
    TmodResponse* response = TkvCustomCommand::Response();
    if (&Communicate != response || !FRequest || response->Answer() == hrSwitchingProtocols) return;
    if (response->KeepAlive && !(BodyFramed() && RequestBodyEnds())) response->KeepAlive = false;
    if (response->KeepAlive) return;
    // The connection ends after this response: the client is told so.
    response->Header().RemoveByName("Keep-Alive");
    response->PutHeader("Connection", "close");
}

bool TwebCommand::BodyFramed() const {
    const TmodResponse& response = *TkvCustomCommand::Response();
    // Answers without a body: a HEAD request's, 204 and 304.
    return response.Header().FindField("Content-Length") || FRequest->Method() == "HEAD" ||
           response.Answer() == hrNoContent || response.Answer() == hrNotModified;
}

bool TwebCommand::RequestBodyEnds() const {
    const TkvChunkStreamProxy* chunked = FRequest->ChunkedProxy();
    const TmodLengthReadProxy* length = FRequest->LengthProxy();
    return !(chunked && chunked->Enabled()) && !(length && length->Enabled() && length->Left() > kMaxDiscardedBody);
}

void TwebCommand::Prepare(TmodRespondResult& Result) {
    TmodRequest& request = *FRequest;
    const TmodHeader& header = request.Header();
    // Each test only when the ones before hold: a version that is no number
    // raises only for a request that asks to upgrade.
    if (kvModules::HasToken(header.FindField("Connection"), "Upgrade", kCommaTokens) && request.Use.WebSocket &&
        kvModules::HasToken(header.FindField("Upgrade"), "WebSocket", kCommaTokens) &&
        rtl::StrToInt(rtl::Trim(header.Values("Sec-WebSocket-Version"))) == 13)
        UpgradeWebSocket(Result);

    AddConnectionFields();
    if (request.RequestType != rtWebSocket) {
        const TkvField* type = header.FindField("Content-type");
        if (kvModules::HasToken(type, "multipart/form-data", kSemicolonTokens))
            request.RequestType = rtFormData;
        else if (kvModules::HasToken(type, "application/json", kSemicolonTokens))
            request.RequestType = rtJSONData;
    }
}

void TwebCommand::AddConnectionFields() {
    const TmodRequest& request = *FRequest;
    TmodResponse& response = *TkvCustomCommand::Response();
    if (response.IsHeaderSent() || !request.KeepAlive) return;
    if (request.LastOnConnection) {
        response.AddHeader("Connection", "close");
        return;
    }
    response.KeepAlive = true;
    response.AddHeader("Connection", "Keep-Alive");
    response.AddHeader("Keep-Alive", KeepAliveAnnouncement(request.Use.KeepAliveTimeOut));
}

void TwebCommand::UpgradeWebSocket(TmodRespondResult& Result) {
    TmodRequest& request = *FRequest;
    TmodResponse& response = *TkvCustomCommand::Response();
    const TmodHeader& header = request.Header();
    const std::string accept = kvModules::HashWebSocketKey(header.Values("Sec-WebSocket-Key"));
    response.SetAnswer(hrSwitchingProtocols);
    response.AddHeader("Connection", "Upgrade");
    response.AddHeader("upgrade", "websocket");
    response.AddHeader("date", kvModules::FormatHTTPDate(rtl::Now()));
    response.AddHeader("Sec-Websocket-Accept", accept);
    if (header.Values("Sec-WebSocket-Protocol") == "plain") response.AddHeader("Sec-WebSocket-Protocol", "plain");
    response.SendHeader(true);

    response.KeepAlive = true;
    request.SetProtcolClass([] { return std::make_unique<TkvWebSocket13StreamProxy>(); });
    request.ProtcolProxy = request.Stream()->AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
    request.RequestType = rtWebSocket;
    Result.Status.Include(mrStayConnected);
}

void TwebCommand::Unprepare(TmodRespondResult& Result) {
    TmodRequest& request = *FRequest;
    if (request.RequestType == rtWebSocket) return;
    TmodResponse& response = *TkvCustomCommand::Response();
    // Without a length the client reads the body to the end of the
    // connection; without an answer it waits for one.
    if (!response.IsHeaderSent() || !BodyFramed()) response.KeepAlive = false;
    // A chunked body the command did not read to its end stands where the
    // next request line would be.
    if (request.ChunkedProxy() && request.ChunkedProxy()->Enabled()) response.KeepAlive = false;
    // So would the rest of a body of known length: a short rest is read and
    // dropped, a longer one (or one that does not come) ends the connection.
    if (response.KeepAlive && !request.DiscardBody(kMaxDiscardedBody)) response.KeepAlive = false;
    if (!response.KeepAlive) return;
    // The client may ask for a shorter wait, never a longer one.
    const Int64 asked = request.Header().FindField("Keep-Alive")
                            ? KeepAliveTimeoutOf(request.Header().Values("Keep-Alive"))
                            : Int64(-1);
    const Integer limit = request.Use.KeepAliveTimeOut;
    Result.Timout = asked >= 0 && asked < limit ? static_cast<Integer>(asked) : limit;
    Result.Status.Include(mrStayConnected);
}

// --- modules ----------------------------------------------------------------------------------

Integer TmodCommandClasses::Add(const std::string& Name, const TwebCommandClass& CommandClass) {
    auto item = rtl::New<TmodCommandClassItem>();
    item->SetName(rtl::UpperCase(Name));
    item->CommandClass = CommandClass;
    return TkvNamedObjectList<TmodCommandClassItem>::Add(std::move(item));
}

TmodModule::TmodModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : FAliasName(AAliasName), FCommands(std::make_unique<TmodCommandClasses>()), FServer(AServer) {
    FName = AName;
    Use.KeepAliveTimeOut = kDefaultKeepAliveTimeOut;
}

void TmodModule::Created() {
    TkvNamedObject::Created();
    Init();
    InitItems();
}

bool TmodModule::GetActive() const {
    return FServer && FServer->Modules().Active();
}

void TmodModule::SetProtocols(const std::vector<std::string>& Value) {
    if (Active()) throw EmodModuleException("You can't change protocol while module is active");
    FProtocols = Value;
}

Integer TmodModule::RegisterCommand(const std::string& Name, const TwebCommandClass& CommandClass, bool AFallback) {
    // Connection threads read the table without a lock.
    if (Active()) throw EmodModuleException("You can't register a command while module is active");
    if (FCommands->Find(Name)) throw EmodModuleException("Command already exists: " + Name);
    const Integer index = FCommands->Add(Name, CommandClass);
    if (AFallback) FallbackCommand = CommandClass;
    return index;
}

TwebCommandClass TmodModule::GetCommandClass(std::string& Name) {
    if (const TmodCommandClassItem* item = FCommands->Find(Name)) {
        Name = item->Name();
        return item->CommandClass;
    }
    return FallbackCommand;
}

bool TmodModule::Match(TmodRequest& Request) {
    if (!FProtocols.empty() && std::find(FProtocols.begin(), FProtocols.end(), Request.Protocol()) == FProtocols.end())
        return false;
    bool matched = false;
    DoMatch(Request, matched);
    return matched;
}

void TmodModule::DoMatch(TmodRequest& Request, bool& Matched) {
    Matched = !FAliasName.empty() && FAliasName == Request.Route().GetRoute(0);
}

void TmodModule::Matched(TmodRequest& Request) {
    Request.ClearParams();
    kvModules::ParseQuery(Request.Query(), Request.Params());
    Request.Params().SetValue("Module", FAliasName);
    Request.Params().SetValue("ModuleName", Name());
    DoMatched(Request);
}

void TmodModule::DoMatched(TmodRequest& Request) {
    Request.SetCommand(Request.Method());
    if (!FAliasName.empty()) Request.PopSubPath(FAliasName);
}

std::unique_ptr<TwebCommand> TmodModule::CreateCommand(const std::string& Name, TmodRequest& Request) {
    std::string name = Name;
    const TwebCommandClass commandClass = GetCommandClass(name);
    if (!commandClass) return nullptr;
    std::unique_ptr<TwebCommand> command = commandClass.Create(this, &Request);
    command->SetName(name);
    return command;
}

std::unique_ptr<TwebCommand> TmodModule::RequestCommand(TmodRequest& Request) {
    return CreateCommand(Request.Command(), Request);
}

TmodRespondResult TmodModule::InternalExecute(TmodRequest& /*Request*/) {
    TmodRespondResult result;
    result.Status.Include(mrError);
    return result;
}

void TmodModule::ReceiveRequestHeader(TmodRequest& Request) {
    if (Request.Header().States.Contains(resHeaderReceived)) return;
    ReceiveHead(Request);
    DoReceiveHeader(Request);
}

TmodRespondResult TmodModule::Execute(TmodRequest& Request) {
    Request.Use.KeepAliveTimeOut = Use.KeepAliveTimeOut;
    Request.Use.KeepAlive = Use.KeepAlive;
    Request.Use.Compressing = Use.Compressing;
    Request.Use.WebSocket = Use.WebSocket;
    if (!SkipHeader()) ReceiveRequestHeader(Request);
    TmodRespondResult result;
    if (std::unique_ptr<TwebCommand> command = RequestCommand(Request)) {
        if (!command->SkipHeader()) ReceiveRequestHeader(Request);
        result = command->Execute();
        result.Status.Include(mrSuccess);
        return result;
    }
    result = InternalExecute(Request);
    if (result.Status.Contains(mrError)) {
        bool handled = false;
        InternalError(Request, handled);
        if (!handled) {
            kvLogs::WriteLn(lglWarning, "Can not find command or fallback command: " + Request.Command());
            ReceiveRequestHeader(Request);
            return AnswerNotServed(this, Request);
        }
    }
    return result;
}

// --- the module list --------------------------------------------------------------------------

TmodModules::TmodModules(TmodModuleServer* AServer)
    : TkvNamedObjectList<TmodModule>(1024), FServer(AServer), FSerial(++gModulesSerials) {}

TmodModules::~TmodModules() {
    FDefault = nullptr;
}

void TmodModules::Added(TmodModule* Item) {
    TkvNamedObjectList<TmodModule>::Added(Item);
    Item->FServer = FServer;
}

void TmodModules::Removing(TmodModule* Item) {
    TkvNamedObjectList<TmodModule>::Removing(Item);
    if (Item == FDefault) FDefault = nullptr;
}

Integer TmodModules::Compare(TmodModule* Left, TmodModule* Right) {
    return Left->Level < Right->Level ? -1 : (Left->Level > Right->Level ? 1 : 0);
}

void TmodModules::CheckNotActive(const std::string& What) const {
    if (Active()) throw EmodModuleException("You can't add " + What + " while modules are active");
}

TmodModule* TmodModules::Find(const TmodModuleClass& ModuleClass) const {
    for (TmodModule* module : *this)
        if (ModuleClass.IsKindOf(*module)) return module;
    return nullptr;
}

TmodModule* TmodModules::Add(const std::string& Name, const std::string& AliasName,
                             std::unique_ptr<TmodModule> Module) {
    CheckNotActive("module " + Name);
    if (Find(Name)) throw Exception("Module " + Name + " is already exists");
    Module->SetName(Name);
    Module->SetAliasName(AliasName);
    TmodModule* added = Module.get();
    TkvNamedObjectList<TmodModule>::Add(std::move(Module));
    return added;
}

TmodModule* TmodModules::AddCreated(std::unique_ptr<TmodModule> Module) {
    CheckNotActive("module " + Module->Name());
    TmodModule* added = Module.get();
    TkvNamedObjectList<TmodModule>::Add(std::move(Module));
    if (!FDefault) FDefault = added;
    const rtl::TScopeFail remove([this, added]() noexcept { Remove(added); });
    added->AfterConstruction();
    return added;
}

std::unique_ptr<TmodRequest> TmodModules::CreateRequest(TkvBufferStream* Stream) {
    return rtl::New<TmodRequest>(nullptr, Stream);
}

std::unique_ptr<TmodRequest> TmodModules::RenewRequest(std::unique_ptr<TmodRequest> Kept, TkvBufferStream* Stream) {
    if (!Kept || !Kept->Renewable()) return CreateRequest(Stream);
    Kept->Renew(Stream);
    return Kept;
}

void TmodModules::ParseHead(TmodRequest& Request, const std::string& Line) {
    Request.Clear();
    Request.Info.Raw = Line;
    kvModules::ParseHttpHead(Line, Request.Info.Method, Request.Info.URI, Request.Info.Protocol);
    kvModules::ParseURI(Request.Info.URI, Request.Info.Path, Request.Info.Query);
    const std::string& path = Request.Info.Path;
    if (kvModules::ClimbsAboveRoot(path)) throw EmodRequestRefused(400, "Bad request: the path climbs above the root");
    TkvRoute& route = Request.Route();
    route.IsRooted = path.starts_with('/') || path.starts_with('\\');
    Request.CurrentPath = !path.empty() && path != "/" && path.starts_with('/') ? path.substr(1) : path;
    route.Clear();
    if (!Request.CurrentPath.empty())
        kvUtils::StrToStrings(Request.CurrentPath, &route, TCharSet{U'/'}, TCharSet{U' '}, TCharSet{U'"', U'\''});
}

TmodModule* TmodModules::Match(TmodRequest& Request) {
    TmodModule* chosen = nullptr;
    TmodModule* withoutAlias = nullptr;
    for (TmodModule* module : *this) {
        if (!module->Enabled) continue;
        if (module->AliasName().empty()) {
            withoutAlias = module;
        } else if (module->Match(Request)) {
            chosen = module;
            break;
        }
    }
    if (!chosen) chosen = withoutAlias;
    if (chosen) chosen->Matched(Request);
    return chosen;
}

void TmodModules::Start() {
    QuickSort();
    for (TmodModule* module : *this)
        module->Start();
    FActive.store(true, std::memory_order_release);
}

void TmodModules::Started() {
    for (TmodModule* module : *this)
        module->Started();
}

void TmodModules::Stop() {
    FActive.store(false, std::memory_order_release);
    for (TmodModule* module : *this)
        module->Stop();
}

void TmodModules::Idle() {
    for (TmodModule* module : *this)
        module->Idle();
}

void TmodModules::Prepare() {
    const std::lock_guard lock(FPrepareLock);
    if (FPrepared) return;
    FPrepared = true;
    for (TmodModule* module : *this)
        module->Prepare();
}

// --- the server ---------------------------------------------------------------------------------

TmodModuleServer::TmodModuleServer() {
    SetPort("80");
}

TmodModuleServer::~TmodModuleServer() {
    // The connections read the modules: they end before the modules go.
    StopForDestruction();
}

void TmodModuleServer::Created() {
    TkvEventServer::Created();
    FModules = CreateModules();
}

std::unique_ptr<TmodModules> TmodModuleServer::CreateModules() {
    return std::make_unique<TmodModules>(this);
}

TmodModule* TmodModuleServer::Add(const TmodModuleClass& ModuleClass, const std::string& Name,
                                  const std::string& AliasName) {
    return FModules->AddCreated(ModuleClass.Make(this, Name, AliasName));
}

void TmodModuleServer::StreamCreated(TkvConnectionStream& Stream) {
    Stream.SetEndOfLine(FEndOfLine);
}

std::unique_ptr<TkvListener> TmodModuleServer::DoCreateListener() {
    return rtl::New<TmodModuleListener>();
}

void TmodModuleServer::DoBeforeOpen() {
    TkvEventServer::DoBeforeOpen();
    kvModules::RegisteredModules().CreateModules(*this);
}

void TmodModuleServer::DoStart() {
    TkvEventServer::DoStart();
    FModules->Start();
    try {
        FModules->Started();
    } catch (...) {
        // The start failed: the list takes changes again.
        FModules->Stop();
        throw;
    }
}

void TmodModuleServer::DoStop() {
    FModules->Stop();
    TkvEventServer::DoStop();
}

void TmodModuleServer::DoIdle() {
    TkvEventServer::DoIdle();
    FModules->Idle();
}

// --- listener and connections -------------------------------------------------------------------

TmodModuleServer* TmodModuleListener::ModuleServer() const {
    return dynamic_cast<TmodModuleServer*>(Server());
}

std::unique_ptr<TkvConnectionStream> TmodModuleListener::DoCreateStream(std::unique_ptr<TkvCustomSocket> ASocket) {
    std::unique_ptr<TkvConnectionStream> stream = TkvListener::DoCreateStream(std::move(ASocket));
    if (auto* socketStream = dynamic_cast<TkvSocketStream*>(stream.get())) {
        // Every read waits at most the read time-out, and a wait that runs
        // out closes the connection: a client that stops sending lets its
        // thread go. Until the first request is read that is the first-request
        // time-out; a kept connection then waits its keep-alive time.
        TkvsoOptions options = socketStream->Options();
        options += TkvsoOptions{soWaitBeforeRead, soCloseTimeout};
        socketStream->SetOptions(options);
    }
    stream->SetReadTimeout(FirstRequestTimeout());
    // The first request's head comes whole within the time-out, however
    // slowly its bytes trickle in.
    stream->SetReadDeadline(FirstRequestTimeout());
    if (TmodModuleServer* server = ModuleServer()) server->StreamCreated(*stream);
    return stream;
}

TkvServerConnection* TmodModuleListener::DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) {
    return rtl::NewFreeOnTerminate<TmodModuleConnection>(this, std::move(Stream));
}

TmodModuleServer* TmodModuleConnection::Server() const {
    TkvListener* listener = Listener();
    return listener ? dynamic_cast<TmodModuleServer*>(listener->Server()) : nullptr;
}

void TmodModuleConnection::Prepare() {
    TkvServerConnection::Prepare();
    if (!Connected()) return;
    if (TmodModuleServer* server = Server()) server->Modules().Prepare();
}

void TmodModuleConnection::HandleException(const std::exception& E) {
    TkvServerConnection::HandleException(E);
    kvLogs::WriteLn(lglError, E.what());
}

void TmodModuleConnection::Process() {
    switch (FServed == 0 ? keNotKept : WaitKept()) {
    case keNotKept:
        ProcessRequest();
        break;
    case keTimedOut:
        Disconnect();
        break;
    case keReturned:
        break;
    }
    if (Connected() || Terminated()) return;
    // A client that renews its connection (after the last kept request)
    // finds this thread instead of waiting for a new one to start.
    TkvListener* listener = Listener();
    if (!listener || !listener->RenewConnection(*this)) return;
    FServed = 0;
    FWebSocket = false;
    Prepare();
}

bool TmodModuleConnection::KeptFits() {
    return !FWebSocket && TkvServerConnection::KeptFits();
}

void TmodModuleConnection::ServeKept() {
    ProcessRequest();
}

void TmodModuleConnection::ProcessRequest() {
    TmodModuleServer* server = Server();
    TkvConnectionStream* stream = Stream();
    if (!server || !stream) {
        Disconnect();
        return;
    }
    try {
        if (FServed > 0 && !AwaitNextRequest(*server, *stream)) {
            Disconnect();
            return;
        }
        std::string line;
        if (!kvModules::ReadRequestLine(*stream, line, server->Limits)) {
            // Nothing came: the peer closed, or the wait ran out.
            Disconnect();
            return;
        }
        // Trimmed in place: most lines end with no blank.
        if (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line = rtl::TrimRight(line);
        if (!Connected() || line.empty()) return;
        Serve(*server, *stream, line);
    } catch (const EmodRequestRefused& E) {
        Refuse(*stream, E);
    }
}

bool TmodModuleConnection::AwaitNextRequest(TmodModuleServer& Server, TkvConnectionStream& Stream) {
    // A kept connection waits its keep-alive time for the first byte; from
    // then on the head must come whole within the head time-out.
    if (Stream.ReadBufferObject().Count() == 0 && !Stream.WaitToRead()) return false;
    Stream.SetReadDeadline(Server.FirstRequestTimeout());
    return true;
}

void TmodModuleConnection::Serve(TmodModuleServer& Server, TkvConnectionStream& Stream, const std::string& Line) {
    TmodModules& modules = Server.Modules();
    std::unique_ptr<TmodRequest> kept =
        tKeptRequest.Modules == modules.Serial() ? std::move(tKeptRequest.Request) : nullptr;
    std::unique_ptr<TmodRequest> request = modules.RenewRequest(std::move(kept), &Stream);
    // Done with, the request waits for the next one the thread serves.
    // Only a request of this unit's classes is kept (its code stays loaded).
    const rtl::TScopeExit keep([&modules, &request]() noexcept {
        if (!request || !request->Renewable()) return;
        request->Finish();
        tKeptRequest.Modules = modules.Serial();
        tKeptRequest.Request = std::move(request);
    });
    request->Limits = Server.Limits;
    request->LastOnConnection = ++FServed >= kvModules::MaxKeptRequests;
    modules.ParseHead(*request, Line);
    // After ParseHead, which starts the request's line info afresh.
    request->SetClient(RemoteIP());
    request->SetIsSecure(IsSecure());
    TmodModule* module = modules.Match(*request);
    TmodRespondResult result;
    const auto finish = [this, &Stream](const TmodRespondResult& Result) {
        Stream.SetReadDeadline(-1);
        if (!Stream.Connected()) return;
        if (Result.Status.Contains(mrStayConnected))
            Stream.SetReadTimeout(Result.Timout);
        else
            Disconnect();
    };
    try {
        if (!module) {
            kvLogs::WriteLn(lglWarning, "No module found: " + request->URI());
            request->Use.KeepAliveTimeOut = kDefaultKeepAliveTimeOut;
            ReceiveHead(*request);
            result = AnswerNotServed(nullptr, *request);
            finish(result);
            return;
        }
        result = module->Execute(*request);
        if (request->RequestType == rtWebSocket) FWebSocket = true;
    } catch (const EmodRequestRefused&) {
        throw; // answered before the connection closes
    } catch (...) {
        finish(result);
        throw;
    }
    finish(result);
}

void TmodModuleConnection::Refuse(TkvConnectionStream& Stream, const EmodRequestRefused& E) {
    kvLogs::WriteLn(lglWarning,
                    "Request refused (" + std::to_string(E.Status()) + ") from " + RemoteIP() + ": " + E.Message());
    if (Stream.Connected()) kvModules::SendRefusal(Stream, E.Status());
    Disconnect();
}

// --- routes and the registry ----------------------------------------------------------------------

std::string TmodRequest::PopSubPath(const std::string& CheckValue) {
    TkvRoute& route = Route();
    if (CheckValue.empty() && route.Count() == 0) return {};
    if (route.Count() == 0) throw Exception("Route Count=0");
    const std::string result = route[0];
    if (!CheckValue.empty() && !rtl::SameText(CheckValue, result)) throw Exception("PopSubPath dosnt match value");
    route.Delete(0);
    route.IsRooted = false;
    CurrentPath = kvModules::DeleteSubPath(result, CurrentPath);
    if (CurrentPath == "/" || CurrentPath == "\\")
        CurrentPath.clear();
    else if (CurrentPath.starts_with('/') || CurrentPath.starts_with('\\'))
        CurrentPath.erase(0, 1);
    BasePath = WithSlash(BasePath) + WithSlash(result);
    return result;
}

namespace kvModules {

std::string GetSubPath(std::string_view Path) {
    if (Path.starts_with('/')) Path.remove_prefix(1);
    return std::string(Path.substr(0, Path.find('/')));
}

std::string DeleteSubPath(std::string_view SubPath, std::string_view Path) {
    std::string_view rest = Path.starts_with('/') ? Path.substr(1) : Path;
    if (!rest.starts_with(SubPath))
        throw Exception("Can not DeleteSubPath subkey is not match " + std::string(SubPath));
    return std::string(rest.substr(SubPath.size()));
}

bool ClimbsAboveRoot(std::string_view Path) {
    // Most paths hold no "..": one scan tells.
    if (Path.find("..") == std::string_view::npos) return false;
    Integer depth = 0;
    for (size_t start = 0; start <= Path.size();) {
        size_t end = Path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = Path.size();
        const std::string_view segment = Path.substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0) return true;
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

bool StartsSubPath(std::string_view Path, std::string_view SubPath) {
    if (SubPath.starts_with('/')) return ("/" + std::string(Path)).starts_with(SubPath);
    return Path.starts_with(SubPath);
}

TkvRegisteredModules& RegisteredModules() {
    static TkvRegisteredModules registered;
    return registered;
}

} // namespace kvModules

void TkvRegisteredModules::RegisterModule(const std::string& Name, const std::string& Alias,
                                          const TmodModuleServerClass& ServerClass, const TmodModuleClass& ModuleClass,
                                          bool AsDefault) {
    auto item = rtl::New<TkvRegisteredModule>();
    item->SetName(Name);
    item->Alias = Alias;
    item->ServerClass = ServerClass;
    item->ModuleClass = ModuleClass;
    item->IsDefault = AsDefault;
    const std::lock_guard lock(FLock);
    Add(std::move(item));
}

void TkvRegisteredModules::RegisterModule(const std::string& Name, const std::string& Alias,
                                          const TmodModuleClass& ModuleClass, bool AsDefault) {
    RegisterModule(Name, Alias, TmodModuleServerClass(), ModuleClass, AsDefault);
}

void TkvRegisteredModules::CreateModules(TmodModuleServer& Server) {
    const std::lock_guard lock(FLock);
    TmodModules& modules = Server.Modules();
    for (const TkvRegisteredModule* item : *this) {
        if (item->ServerClass && !item->ServerClass.IsKindOf(Server)) continue;
        // Opened again, the server keeps the modules it made the first time.
        if (modules.Find(item->Name())) continue;
        TmodModule* module = modules.AddCreated(item->ModuleClass.Make(&Server, item->Name(), item->Alias));
        if (item->IsDefault) modules.SetDefault(module);
    }
}
