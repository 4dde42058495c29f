/*
 * Answers the requests of a web module and keeps its live connections. For a request,
 * TkvwWebCommand either hands a WebSocket over to the web object as an attachment, or reads the
 * body into a data value, lets the web object render into memory and sends the result once it is
 * complete. A changed session travels back as a cookie when the response header is sent. An
 * attachment reads its messages in Loop while other threads send through the attachment list, so
 * the list lock guards membership and names, and a lock in the attachment guards writes to its
 * stream. The module must set the paths of the web object before starting it.
 */
#include "base/web/kvWebElementsModule.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvMultipartData.h"

#include "platform/rtl/rtlUnicode.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <shared_mutex>

// --- session and response ---------------------------------------------------------------------

void TkvwSession::SetID(const std::string& Value) {
    // Setting the same value again does not mark the session as changed, so DoSendHeader writes no
    // cookie for it. The other setters follow the same rule.
    if (Value == FID) return;
    FID = Value;
    FChanged = true;
}

void TkvwSession::SetDomain(const std::string& Value) {
    if (Value == FDomain) return;
    FDomain = Value;
    FChanged = true;
}

void TkvwSession::SetPath(const std::string& Value) {
    if (Value == FPath) return;
    FPath = Value;
    FChanged = true;
}

void TkvwSession::SetAge(Integer Value) {
    if (Value == FAge) return;
    FAge = Value;
    FChanged = true;
}

TkvwResponse::TkvwResponse(TmodRequest* ARequest) : TwebResponse(ARequest) {}

// The cookie has to be set before the inherited call, which sends the header. Secured is added
// only for a secure request, because a browser would not send such a cookie back over plain HTTP.
// A session with an empty ID goes out with age 0 instead of its own age.
void TkvwResponse::DoSendHeader() {
    if (FSession.Changed()) {
        TkvwCookieOptions options{TkvwCookieOption::HttpOnly, TkvwCookieOption::SameSiteLax};
        if (Request() && Request()->IsSecure()) options.Include(TkvwCookieOption::Secured);
        Cookies().SetCookie(FSession.Domain(), FSession.Path(), "session", FSession.ID(), options,
                            FSession.ID().empty() ? 0 : FSession.Age());
        FSession.Reset();
    }
    TwebResponse::DoSendHeader();
}

// --- attachments --------------------------------------------------------------------------------

void TkvwAttachment::SendMessage(const std::string& S) {
    // Senders on other threads and the replies in Loop share this lock, so one message is written
    // whole before the next begins. Without a stream, or after Terminate, the message is dropped
    // silently.
    std::lock_guard lock(FSendLock);
    if (!Stream || FTerminated) return;
    Stream->WriteUTF8String(S + Stream->EndOfLine());
}

void TkvwAttachment::Terminate() {
    // The flag is raised before the disconnect, so that Loop finds it set as soon as its read
    // returns.
    FTerminated = true;
    if (Stream) {
        if (auto* connection = dynamic_cast<TkvConnectionStream*>(Stream)) connection->Disconnect();
    }
    SetTerminated();
}

namespace {

// The body is a form as "application/x-www-form-urlencoded" sends it.
bool IsURLEncodedForm(const TwebRequest& Request) {
    // The ';' separates the type from its parameters, so a header such as
    // "application/x-www-form-urlencoded; charset=UTF-8" still counts as a form.
    return Request.RequestType == rtNormal &&
           kvParams::Have(Request.Header().FindField("Content-type"), "application/x-www-form-urlencoded",
                          TCharSet{U';'});
}

// Splits off a text's line ending ("\r\n", "\n", "\r" or none).
void SplitLineEnding(const std::string& Text, std::string& Body, std::string& Ending) {
    Body = Text;
    Ending.clear();
    // The pair is tested first; otherwise "\r\n" would lose only its "\n" and leave a "\r" in the
    // body. Just one ending is taken off: "a\n\n" gives "a\n" and "\n".
    if (Body.size() >= 2 && Body.compare(Body.size() - 2, 2, "\r\n") == 0) {
        Ending = "\r\n";
    } else if (!Body.empty() && (Body.back() == '\n' || Body.back() == '\r')) {
        Ending = std::string(1, Body.back());
    }
    Body.resize(Body.size() - Ending.size());
}

void SplitWord(const std::string& Text, std::string& Word, std::string& Rest) {
    // Splits at the first blank only: "attach main page" gives "attach" and "main page". Without a
    // blank the whole text is the word, and Rest is empty.
    const size_t blank = Text.find(' ');
    Word = Text.substr(0, blank);
    Rest = blank == std::string::npos ? std::string() : Text.substr(blank + 1);
}

} // namespace

// Reads messages until the attachment is terminated or the connection closes. It starts in a plain
// mode that answers "echo" and hands JSON and unknown texts to AttachedMessage. "attach <name>" or
// "interactive" switches to interactive mode for the rest of the connection, provided the schema
// is interactive.
void TkvwAttachment::Loop() {
    while (!FTerminated && Stream && Stream->Connected() && !Stream->State().Contains(cloTransmission)) {
        std::string text;
        Stream->ReadUTF8String(text, -1);
        // An empty read goes back to the loop condition, which decides whether the connection is
        // still there. It also guards text[0] below.
        if (text.empty()) continue;
        // Tested before anything else, so after the switch even a text starting with "{" or "echo"
        // goes to InteractiveMessage.
        if (FInteractive) {
            Schema->InteractiveMessage(text);
            continue;
        }
        if (text[0] == '{') {
            Schema->AttachedMessage(text);
            continue;
        }
        std::string body, ending, word, rest;
        SplitLineEnding(text, body, ending);
        SplitWord(body, word, rest);
        if (text.rfind("echo", 0) == 0) {
            std::lock_guard lock(FSendLock);
            // The line ending of the request is put back, so the reply ends as the client's own
            // message did: "echo hi\r\n" is answered with "hi\r\n".
            Stream->WriteUTF8String(rest + ending);
        } else if (Schema->Interactive && (word == "attach" || word == "interactive")) {
            // Named before the page hears "attached": from then on it hears
            // only what is addressed to it. Senders read names under the list's lock.
            {
                std::unique_lock names(Schema->Attachments().Lock());
                // "interactive" clears the name, and TkvwAttachments::SendMessage delivers to an
                // unnamed attachment whatever the address.
                SetName(word == "attach" ? rest : std::string());
            }
            {
                // The names lock has been released by now. TkvwAttachments::SendMessage takes the
                // list lock first and the send lock second, so taking the list lock while holding
                // the send lock could deadlock with it.
                std::lock_guard lock(FSendLock);
                Stream->WriteUTF8String("attached" + ending);
            }
            FInteractive = true;
        } else {
            Schema->AttachedMessage(text);
        }
    }
}

void TkvwAttachments::Add(std::unique_ptr<TkvwAttachment> A) {
    std::unique_lock lock(FLock);
    TkvNamedObjectList<TkvwAttachment>::Add(std::move(A));
}

void TkvwAttachments::Remove(TkvwAttachment* A) {
    // Declared outside the inner block so that the attachment is destroyed only after the lock is
    // released; its destructor then does not hold up senders or run under the list lock.
    std::unique_ptr<TkvwAttachment> removed;
    {
        std::unique_lock lock(FLock);
        removed = Extract(A);
    }
}

void TkvwAttachments::Terminate() {
    std::vector<TkvwAttachment*> copies;
    {
        std::unique_lock lock(FLock);
        for (TkvwAttachment* attachment : *this)
            copies.push_back(attachment);
    }
    for (TkvwAttachment* attachment : copies)
        attachment->Terminate();
}

void TkvwAttachments::SendMessage(const std::string& AttachmentName, const std::string& Message) {
    // A shared lock lets several senders work at once while Add, Remove and renaming wait. An
    // attachment named "main" gets messages for "Main" too, since case is ignored; an unnamed one
    // gets them all.
    std::shared_lock lock(FLock);
    for (TkvwAttachment* attachment : *this)
        if (attachment->Name().empty() || rtl::SameText(attachment->Name(), AttachmentName))
            attachment->SendMessage(Message);
}

void TkvwMessages::Add(const std::string& S) {
    auto message = std::make_unique<TkvwMessage>();
    message->Content = S;
    TkvObjectList<TkvwMessage>::Add(std::move(message));
}

// --- API items ------------------------------------------------------------------------------------

TkvwAPIitem::TkvwAPIitem(const std::string& AName, std::vector<std::string> AMethods, const std::string& APath,
                         TExecuteProc AOnExecute)
    : FMethods(std::move(AMethods)), FPath(APath), FOnExecute(std::move(AOnExecute)) {
    if (AName.empty()) throw EkvException("API must have name or method");
    SetName(AName);
}

// The method doubles as the name, so an empty method raises the name error of the constructor it
// delegates to.
TkvwAPIitem::TkvwAPIitem(const std::string& AMethod, const std::string& APath, TExecuteProc AOnExecute)
    : TkvwAPIitem(AMethod, std::vector<std::string>{AMethod}, APath, std::move(AOnExecute)) {}

bool TkvwAPIitem::Execute(TkvwContext& Ctx) {
    // The handlers get a copy, so the path shortened here does not reach the caller's context.
    // Leading slashes go first because FPath is cut from a path without them.
    TkvwContext copy = Ctx;
    std::string path = copy.CurrentPath;
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    copy.CurrentPath = kvModules::DeleteSubPath(FPath, path);
    bool result = false;
    if (FOnExecute) FOnExecute(copy, result);
    // DoExecute is a fallback: it runs when there is no FOnExecute or when that left result false.
    if (!result) DoExecute(copy, result);
    return result;
}

TkvwAPIitem* TkvwAPI::FindApi(const std::string& Method, const std::string& Path) const {
    // The first match in list order wins, not the longest path, so an item for "users" added
    // before one for "users/admin" also takes the latter's requests. An item without methods
    // accepts any method.
    for (TkvwAPIitem* item : *this) {
        bool methodMatches = item->Methods().empty();
        for (const std::string& method : item->Methods())
            if (rtl::SameText(method, Method)) methodMatches = true;
        if (!methodMatches) continue;
        const std::string& path = item->Path();
        if (rtl::SameText(path, Path)) return item;
        // A prefix counts only at a segment boundary: "users" matches "users/5", where the
        // character at index 5 is "/", but not "users2". The size test comes first and keeps that
        // index in range. An item with an empty path matches only an empty request path.
        if (!path.empty() && !Path.empty() && Path.size() > path.size() &&
            rtl::SameText(Path.substr(0, path.size()), path) && Path[path.size()] == '/')
            return item;
    }
    return nullptr;
}

// --- the module -----------------------------------------------------------------------------------

TkvwWebModule::TkvwWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TmodWebModule(AServer, AName, AAliasName), FWeb(rtl::New<TkvwWeb>(this)) {}

TkvwWebModule::~TkvwWebModule() {
    // Only the folder made by UploadFolder is removed; a "temp" under a configured PrivatePath
    // stays. The error_code form keeps a failed removal from throwing out of the destructor.
    if (FOwnUploads.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(FOwnUploads, ignored);
}

void TkvwWebModule::InitItems() {
    TmodWebModule::InitItems();
    // The empty name is the one DoMatched sets for a request without a route.
    RegisterCommand<TkvwWebCommand>("", true);
    Use.WebSocket = true;
}

void TkvwWebModule::DoMatched(TmodRequest& Request) {
    TmodWebModule::DoMatched(Request);
    const TkvRoute& route = Request.Route();
    // The command is the first segment, except that a last segment starting with a dot takes
    // precedence: "a/b" gives "a", "a/b/.x" gives ".x". The tests for an empty route and an empty
    // segment must come first, as they guard the indexing.
    if (route.Count() == 0)
        Request.SetCommand("");
    else if (!route[route.Count() - 1].empty() && route[route.Count() - 1][0] == '.')
        Request.SetCommand(route[route.Count() - 1]);
    else
        Request.SetCommand(route[0]);
}

std::string TkvwWebModule::GetDefaultURL() {
    std::string url = TmodWebModule::GetDefaultURL();
    if (FWeb->DefaultSchema()) url += "/" + FWeb->DefaultSchema()->Name();
    return url;
}

void TkvwWebModule::Start() {
    TmodWebModule::Start();
    // Paths set beforehand are kept; only empty ones take the module's own. This must precede
    // FWeb->Start, so that the web object starts with its paths and IsSecure in place.
    if (FWeb->PublicPath.empty()) FWeb->PublicPath = PublicPath();
    if (FWeb->PrivatePath.empty()) FWeb->PrivatePath = PrivatePath();
    FWeb->IsSecure = Server() && Server()->IsSecure();
    FWeb->Start();
    kvWebElements::Renderers().SetStarted(true);
}

void TkvwWebModule::Stop() {
    // Reverses the order of Start: the web object stops while the underlying module is still
    // running.
    FWeb->Stop();
    TmodWebModule::Stop();
}

std::unique_ptr<TkvwRenderer> TkvwWebModule::CreateRenderer() {
    TkvwRendererRegister* current = kvWebElements::Renderers().Current();
    // With no current renderer registered, or one without a class, pages fall back to the plain
    // renderer, so the caller gets a renderer in either case.
    if (!current || !current->RendererClass) return rtl::New<TkvwPlainRenderer>(this);
    return current->RendererClass->Factory(this);
}

std::string TkvwWebModule::UploadFolder() {
    if (!FWeb->PrivatePath.empty()) {
        std::string folder = kvUtils::IncludePathDelimiter(FWeb->PrivatePath) + "temp";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // A folder only this process can enter: a shared temp folder would let
    // other users see, or plant, what clients upload.
    std::call_once(FOwnUploadsMade, [this] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvw-uploads-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards
        // and needs a writable buffer. FOwnUploads is set only on success, so the destructor never
        // removes a folder that was not made.
        if (!::mkdtemp(pattern.data())) rtl::RaiseCannot("create folder", pattern);
        FOwnUploads = pattern;
    });
    return FOwnUploads;
}

std::unique_ptr<TkvMultipartData> TkvwWebModule::CreateFormData(const std::string& Boundary) {
    return std::make_unique<TkvMultipartData>(Boundary, UploadFolder(), false);
}

// --- the command ----------------------------------------------------------------------------------

std::atomic<Integer> TkvwWebCommand::RendererID{0};

TkvwWebModule* TkvwWebCommand::Module() const {
    // The cast is unchecked: this command must be registered only with a TkvwWebModule, as
    // InitItems does. Response() relies on CreateResponse in the same way.
    return static_cast<TkvwWebModule*>(TwebCommand::Module());
}

TkvwResponse* TkvwWebCommand::Response() const {
    return static_cast<TkvwResponse*>(TwebCommand::Response());
}

std::unique_ptr<TmodResponse> TkvwWebCommand::CreateResponse() {
    return std::make_unique<TkvwResponse>(Request());
}

bool TkvwWebCommand::MayAttach(TkvwContext& Ctx) const {
    TwebRequest* request = Ctx.GetRequest();
    if (!request) return false;
    // Only a page of this host (or an allowed origin) opens a live
    // connection, and only with its session: another site's page cannot
    // drive this one's elements.
    const std::string origin = request->Origin;
    // A client that sends no Origin skips this comparison but still needs the session cookie
    // tested at the end.
    if (!origin.empty()) {
        // Without a configured domain a page of this host has the origin its
        // own request names: scheme and Host.
        std::string own = Ctx.GetHostURL();
        if (own.empty()) own = std::string(request->IsSecure() ? "https://" : "http://") + request->Host;
        bool allowed = rtl::SameText(origin, own);
        for (int32_t i = 0; !allowed && i < Module()->AllowedOrigins.Count(); ++i)
            allowed = rtl::SameText(origin, Module()->AllowedOrigins[i]);
        if (!allowed) return false;
    }
    return !request->Cookies().Values("session").empty();
}

void TkvwWebCommand::RespondResult(TmodRespondResult& Result) {
    TwebCommand::RespondResult(Result);
    TwebRequest* request = static_cast<TwebRequest*>(Request());
    TkvwResponse* response = Response();
    // A module address without its final slash is redirected, "/app" to "/app/", because a browser
    // would otherwise resolve relative links against the parent path. An address with a query is
    // left alone.
    if (request->CurrentPath.empty() && !request->URI().empty() && request->URI().find('?') == std::string::npos &&
        request->URI().back() != '/') {
        response->RespondRedirectTo(request->URI() + "/", false);
        return;
    }
    // The increment is atomic and its result is kept in id, so requests running at the same time
    // get different numbers.
    const Integer id = ++RendererID;
    TkvwWeb& web = Module()->Web();

    if (Module()->Domain.empty() && request->Domain().empty() && request->Connected())
        throw EkvException("Domain is not defined");

    if (request->RequestType == rtWebSocket) {
        // A live connection renders no page here, so the context has neither renderer nor writer;
        // code reached from Attach must expect both to be null.
        TkvwContext ctx(response, &web, nullptr, nullptr);
        ctx.Sender = this;
        ctx.CurrentPath = request->CurrentPath;
        while (!ctx.CurrentPath.empty() && ctx.CurrentPath.front() == '/')
            ctx.CurrentPath.erase(0, 1);
        if (MayAttach(ctx)) web.Attach(ctx, this, request->Stream());
        // The status is cleared whether or not the attachment was allowed, as no page follows on
        // this path.
        Result.Status = {};
        return;
    }

    std::unique_ptr<TkvwRenderer> renderer = Module()->CreateRenderer();
    renderer->RendererID = id;
    // Sorted before the page is rendered, so that library tags can follow the priorities.
    renderer->Requires().SortByPriority();
    // The page is written into memory and sent with its length, so the
    // connection can stay and a failure never leaves half a page behind.
    TMemoryStream page;
    TkvTidyWriter writer("", &page);
    writer.Compact = web.CompactMode;
    std::unique_ptr<TDON_Value> data;
    if (request->RequestType == rtJSONData) {
        std::string text;
        request->ReadString(text);
        data = kvDON::JsonParseValueString(text, {jsoSafe});
    } else if (request->RequestType == rtFormData) {
        const std::string boundary = kvMultipartData::BoundaryOf(request->Header().Values("Content-Type"));
        // Without a boundary the parts cannot be told apart, so no form is made and the request
        // goes on with the empty data value set below.
        if (std::unique_ptr<TkvMultipartData> form = boundary.empty() ? nullptr : Module()->CreateFormData(boundary)) {
            // The uploads last as long as the request: whatever the answer,
            // a file the page did not take away is removed with the body.
            form->TemporaryFiles = true;
            form->MaxSize = Module()->MaxUploadSize;
            // The announced length is checked before any of the body is read. A body of exactly
            // MaxSize bytes passes, and a limit of 0 switches this check off.
            if (form->MaxSize > 0 && request->ContentLength > form->MaxSize)
                throw EmodRequestRefused(413, "Form body is larger than " + std::to_string(form->MaxSize) + " bytes");
            form->Read(*request->Stream());
            data = std::move(form);
        }
    } else if (IsURLEncodedForm(*request)) {
        // A form posted as a browser posts it without the script: its fields
        // are the request's data as the members of a JSON body would be.
        std::string text;
        request->ReadString(text);
        TkvFields fields;
        kvModules::ParseQuery(text, fields);
        auto object = std::make_unique<TDON_Object>(nullptr);
        for (const TkvField* field : fields)
            if (!object->FindItem(field->Name())) object->Add(field->Name(), field->GetAsString());
        data = std::move(object);
    }
    // Requests without a readable body get an empty value, so handlers can use ctx.Data without
    // testing for null. The data must outlive ctx, which holds only a plain pointer to it.
    if (!data) data = std::make_unique<TDON_Pair>(nullptr);

    TkvwContext ctx(response, &web, renderer.get(), &writer);
    ctx.Sender = this;
    ctx.Data = data.get();
    ctx.CurrentPath = request->CurrentPath;
    while (!ctx.CurrentPath.empty() && ctx.CurrentPath.front() == '/')
        ctx.CurrentPath.erase(0, 1);
    web.Respond(ctx);

    // A handler may have answered by itself, for instance with a redirect or a file; whatever was
    // written to page is then discarded.
    if (response->IsHeaderSent() || response->IsResponded()) return;
    if (page.Size() > 0) {
        // Only an unset answer becomes hrOK, so a page rendered for hrNotFound keeps that status.
        if (response->Answer() == hrNone) response->SetAnswer(hrOK);
        // Writing left the position at the end, so the stream has to be rewound before it is sent.
        page.SetPosition(0);
        response->SendStream(page, page.Size());
    } else if (response->Answer() == hrOK) {
        response->RespondNoContent();
    } else if (response->Answer() == hrNotFound) {
        response->RespondNotFound();
    }
}
