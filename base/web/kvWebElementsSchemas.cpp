/*
 * Answers web requests from a tree of schemas, each a root element with its own routes, files and
 * API items. TkvwWeb::Respond drives a request: InquireElement finds or creates the schema for the
 * first path segment, has its tree composed and walks the remaining segments, and the element
 * reached writes the answer. Ctx.CurrentPath shrinks on the way, so an element sees just the part
 * of the path left to it. Every schema handed out carries a use count that Finish gives back,
 * keeping or freeing the schema. FLock guards the list of live schemas, while a static schema has
 * a lock of its own for composing.
 */
#include "base/web/kvWebElementsHTMLSet.h"
#include "base/web/kvWebElementsModule.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvMIME.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Path is Home or lies below it: resolved paths, compared whole segments,
// case-sensitively ("/srv/www2" is not inside "/srv/www").
bool IsInside(const std::string& Path, const std::string& Home) {
    // Links and ".." are resolved before comparing, so a link below Home that leads elsewhere
    // counts as outside. If either path cannot be resolved the answer is false, which callers
    // treat as a refusal.
    std::error_code error;
    const fs::path path = fs::weakly_canonical(Path, error);
    if (error) return false;
    const fs::path home = fs::weakly_canonical(Home, error);
    if (error) return false;
    auto p = path.begin();
    // Both paths are walked in step. A Path that runs out first, such as "/srv" against
    // "/srv/www", is outside, while one equal to Home passes.
    for (auto h = home.begin(); h != home.end(); ++h, ++p) {
        if (h->empty()) continue; // a trailing separator of Home
        if (p == path.end() || *p != *h) return false;
    }
    return true;
}

bool IsFile(const std::string& Path) {
    // With an error code passed in, a missing or unreadable path gives false instead of throwing.
    std::error_code error;
    return fs::is_regular_file(Path, error);
}

bool IsFolder(const std::string& Path) {
    std::error_code error;
    return fs::is_directory(Path, error);
}

bool EndsWithDelimiter(std::string_view Path) {
    return !Path.empty() && (Path.back() == '/' || Path.back() == '\\');
}

// A path that ends in "/" has an empty file name, so a folder target never looks like a dot file
// in ServeFile.
std::string FileNameOf(const std::string& Path) {
    return fs::path(Path).filename().string();
}

// The segments of a path ("/" between them, blanks around them dropped,
// double quotes around a segment removed).
std::vector<std::string> SplitSegments(std::string_view Path) {
    std::vector<std::string> segments;
    size_t start = 0;
    // The "<=" gives one more round at the very end: an empty path yields one empty segment, and
    // "a/" yields "a" and "".
    while (start <= Path.size()) {
        // Without a further "/" find returns npos, which is cut to the size here; start then
        // becomes size + 1 and ends the loop.
        const size_t end = std::min(Path.find('/', start), Path.size());
        std::string segment(Path.substr(start, end - start));
        while (!segment.empty() && segment.front() == ' ')
            segment.erase(segment.begin());
        while (!segment.empty() && segment.back() == ' ')
            segment.pop_back();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (segment.size() >= 2 && segment.front() == '"' && segment.back() == '"')
            segment = segment.substr(1, segment.size() - 2);
        segments.push_back(segment);
        start = end + 1;
    }
    return segments;
}

// Path without its first segment; the rest keeps its leading "/".
std::string DropFirstSegment(const std::string& Path, const std::string& Segment) {
    std::string path = Path;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    // Case is ignored: "Docs/a" without "docs" gives "/a". An empty Segment matches at once, so
    // just a leading "/" is dropped.
    if (path.size() >= Segment.size() && rtl::SameText(path.substr(0, Segment.size()), Segment))
        return path.substr(Segment.size());
    // No match returns the path as it came, with its leading "/".
    return Path;
}

} // namespace

// --- schemas -------------------------------------------------------------------------------------

TkvwElementClass TkvwSchema::StaticClass() {
    // Built once on the first call and kept until the program ends, so the pointer may be stored.
    static const TkvwElementClassInfo info{"TkvwSchema", TkvwElement::StaticClass(), {}, nullptr};
    return &info;
}

TkvwSchemaClass TkvwSchema::SchemaClass() {
    static const TkvwSchemaClassInfo info{
        "TkvwSchema", GetCapabilities(), [] { Registered(); },
        [](TkvwWeb* W, const std::string& N, const std::string& R) -> std::unique_ptr<TkvwSchema> {
            // TkvwWeb::CreateSchema reaches this through the class info, so the web can make a
            // schema without knowing its C++ type.
            return rtl::New<TkvwSchema>(W, N, R);
        }};
    return &info;
}

// The schema is the root of its tree and its own FSchema. An empty route falls back to the name.
TkvwSchema::TkvwSchema(TkvwWeb* AWeb, const std::string& AName, const std::string& ARoute)
    : TkvwElement(nullptr, {}), FAttachments(std::make_unique<TkvwAttachments>()),
      FAPI(std::make_unique<TkvwAPI>()), FWeb(AWeb) {
    FDefaultDocuments.Add("index.html");
    FDefaultDocuments.Add("index.htm");
    FDefaultDocuments.Add("default.html");
    FDefaultDocuments.Add("default.htm");
    Name = AName;
    FRoute = ARoute.empty() ? AName : ARoute;
    FSchema = this;
    IsRoot = true;
    // The capabilities come from the most derived class, known only after
    // construction: the lock is made lazily for static classes (Enter).
}

// The order matters: attachments are told to end first, then a thread that is still composing is
// waited for, and then the members and the elements are freed.
TkvwSchema::~TkvwSchema() {
    FAttachments->Terminate();
    if (FInternalLock) {
        // Waits for a request that is composing the tree.
        std::lock_guard wait(*FInternalLock);
    }
    FAttachments.reset();
    FAPI.reset();
    TkvwElement::Clear();
}

void TkvwSchema::Init() {
    if (FInit) return;
    // Set before DoInit, so a call to Init from inside DoInit returns at once.
    FInit = true;
    DoInit();
}

// Locks just static classes; for others both Enter and Leave do nothing. The mutex is recursive,
// so a thread that already holds it may enter again. Each Enter needs one Leave on the same
// thread.
void TkvwSchema::Enter() {
    if (!Capabilities().Contains(schemaStatic)) return;
    {
        // One mutex shared by all schemas, held just while a lock is made, so waiting for one
        // schema's lock does not hold up the others.
        static std::mutex making;
        std::lock_guard lock(making);
        if (!FInternalLock) FInternalLock = std::make_unique<std::recursive_mutex>();
    }
    FInternalLock->lock();
}

void TkvwSchema::Leave() {
    if (FInternalLock && Capabilities().Contains(schemaStatic)) FInternalLock->unlock();
}

bool TkvwSchema::Accept(TkvwContext& Ctx) {
    bool accept = true;
    DoAccept(Ctx, accept);
    return accept;
}

// The path is matched without its outer slashes, "/users/" as "users". DoExecute runs whether or
// not an API item was found and receives the result so far. True stops InquireElement before the
// tree is composed, so the answer has to be on the response by then.
bool TkvwSchema::Execute(TkvwContext& Ctx) {
    std::string path = Ctx.CurrentPath;
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const TwebRequest* request = Ctx.GetRequest();
    bool result = false;
    if (TkvwAPIitem* item = FAPI->FindApi(request ? request->Method() : std::string(), path))
        result = item->Execute(Ctx);
    DoExecute(Ctx, result);
    return result;
}

std::string TkvwSchema::GetPublicPath() {
    // A path set on the schema wins over the web's; with neither, the result is empty and
    // ServeFile declines.
    return FPublicPath.empty() && FWeb ? FWeb->PublicPath : FPublicPath;
}

void TkvwSchema::DoRespond(TkvwContext& Ctx) {
    if (ServeFiles.Contains(serveEnabled)) {
        // Files come first. If none answers, a route still left over marks the answer as not
        // found, which TkvwWeb::Respond later sends; a bare path falls through to rendering.
        if (ServeFile(GetPublicPath(), &FDefaultDocuments, ServeFiles, Ctx)) return;
        // A path that names no file and no element is not found.
        if (Ctx.HaveRoute()) {
            if (Ctx.Response()) Ctx.Response()->SetAnswer(hrNotFound);
            return;
        }
    }
    Render(Ctx);
}

// Keeps FAttached in step with the list, so it has to follow every Add and Remove. It takes the
// list's lock itself, so the caller must not hold it.
void TkvwSchema::UpdateAttached() {
    std::shared_lock lock(FAttachments->Lock());
    FAttached = FAttachments->Count() > 0;
}

void TkvwSchema::Attach(const std::string& /*ARoute*/, TObject* /*Sender*/, TkvBufferStream* Stream) {
    auto made = std::make_unique<TkvwAttachment>(this, Stream);
    TkvwAttachment* attachment = made.get();
    // The list owns the attachment from here on; the raw pointer is used until Remove and not
    // after it.
    FAttachments->Add(std::move(made));
    UpdateAttached();
    try {
        // The calling thread stays here until the loop ends. Both ways out terminate, remove and
        // update in the same order, and an exception is then passed on.
        attachment->Loop();
    } catch (...) {
        if (!attachment->Terminated()) attachment->Terminate();
        FAttachments->Remove(attachment);
        UpdateAttached();
        throw;
    }
    if (!attachment->Terminated()) attachment->Terminate();
    FAttachments->Remove(attachment);
    UpdateAttached();
}

void TkvwSchema::InteractiveMessage(const std::string& S) {
    // Messages that do not start with "{", do not parse or name no element are dropped without an
    // answer.
    if (S.empty() || S[0] != '{') return;
    std::unique_ptr<TDON_Pair> message = kvDON::JsonParseString(S, {jsoSafe});
    if (!message) return;
    const TDON_Value* element = message->FindItem("element");
    if (!element) return;
    // Held while the element handles the message, so a handler must not take this lock for
    // writing.
    std::shared_lock lock(FAttachments->Lock());
    if (TkvwElement* target = FindByID(element->GetAsString())) {
        auto* pair = dynamic_cast<TDON_Pair*>(message.get());
        target->ReceiveMessage(pair);
    }
}

// --- routes, files, memory -----------------------------------------------------------------------

TkvwSchema::TRoute::TRoute(TkvwElement* AParent, const std::string& ARoute, TkvwElementKinds AKind)
    : TkvwElement(AParent, AKind) {
    Name = ARoute;
    FRoute = ARoute;
    // Added to the kinds the caller passed, which stay in force.
    Kind.Include(elNoRespond);
}

TkvwSchema::TFile::TFile(TkvwElement* AParent, TFileOptions AOptions, const std::string& AFileName,
                         const std::string& ARoute)
    : TkvwElement(AParent, {}), FileName(AFileName), Options(AOptions) {
    // An embedded file has no address of its own, as its bytes go into the page. Other files
    // without a given route use their name: "/srv/a/logo.png" is reached as "logo.png".
    if (!Options.Contains(ftEmbed)) FRoute = ARoute.empty() ? FileNameOf(AFileName) : ARoute;
}

std::string TkvwSchema::TFile::GetContentType(const std::string& /*ARoute*/) {
    // A resource name such as "APP_JS" has no extension to tell the type by, so the route "app.js"
    // is used instead.
    return kvMIME::DocumentToContentType(Options.Contains(ftResource) ? FRoute : FileName);
}

void TkvwSchema::TFile::DoRespond(TkvwContext& Ctx) {
    TkvwResponse* response = Ctx.Response();
    // Inside a page, the file's bytes go into the page.
    if (Options.Contains(ftEmbed) && Ctx.Writer()) {
        if (Options.Contains(ftResource)) {
            if (const std::string* data = kvModules::FindResource(FileName)) Ctx.Writer()->Write(*data);
        } else {
            // A file that cannot be opened reads as empty text, so the page is still written, just
            // without it.
            std::ifstream in(FileName, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Ctx.Writer()->Write(text);
        }
        return;
    }
    if (!response) return;
    if (Options.Contains(ftResource))
        response->SendResource(FileName, FRoute);
    else
        response->SendFile(FileName);
}

void TkvwSchema::TMemory::LoadFromFile(const std::string& F) {
    std::ifstream in(F, std::ios::binary);
    // Checked before FData is cleared, so a failed open leaves the earlier content in place.
    if (!in) rtl::RaiseCannot<EFOpenError>("open file", F);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FData.Clear();
    FData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    TImageLocation stamp;
    stamp.LoadFromFile(F);
    FileDate = stamp.FileDate();
    FileName = FileNameOf(F);
    FilePath = F;
    FContentType = kvMIME::DocumentToContentType(F);
}

void TkvwSchema::TMemory::LoadFromStream(TStream& S, const std::string& AContentType) {
    FData.Clear();
    FData.CopyFrom(S, 0);
    FContentType = AContentType;
    // The date, name and path are reset so that nothing from an earlier LoadFromFile is sent with
    // the new data.
    FileDate = TDateTime(0);
    FileName.clear();
    FilePath.clear();
}

void TkvwSchema::TMemory::DoRespond(TkvwContext& Ctx) {
    if (!Ctx.Response()) return;
    // Loading and earlier sends leave the position elsewhere, so it is set back to the start
    // before each send.
    FData.SetPosition(0);
    Ctx.Response()->SendStream(FData, FileName, FData.Size(), FileDate, {}, FContentType);
}

// --- file serving -----------------------------------------------------------------------------------

bool TkvwElement::ServeFile(const std::string& HomePath, const TStrings* DefaultDocuments, TmodServeFiles Options,
                            TkvwContext& Ctx) {
    // False means nothing was answered and the caller may go on; true means an answer was given,
    // be it a file, a listing, a redirect or a refusal. IsInside is asked before every SendFile
    // and ServeDir, after the path has been expanded.
    if (HomePath.empty()) return false;
    TkvwResponse* response = Ctx.Response();
    TwebRequest* request = Ctx.GetRequest();
    if (!response || !request) return false;
    const std::string& path = Ctx.CurrentPath;
    const bool noPath = path.empty() || path == "/" || path == "\\";
    // Expanded separately without the smart option, to see later whether the request itself ended
    // in a delimiter. Just the text is wanted, so the result is ignored.
    std::string plain;
    (void)kvWebModules::WebExpandFile(HomePath, path, plain, false);
    std::string target;
    const bool found = kvWebModules::WebExpandFile(HomePath, path, target, Options.Contains(serveSmart));
    if (!found) {
        if (!noPath) return false;
        // With nothing found, a bare path may still get a listing of the home folder, which needs
        // serveIndexRoot rather than serveIndex.
        if (!Options.Contains(serveIndexRoot) || !EndsWithDelimiter(target) || !IsFolder(target)) return false;
        if (IsInside(target, HomePath))
            ServeDir(target, Options, Ctx);
        else
            response->RespondUnauthorized();
        return true;
    }
    // A folder asked for without its final "/" is redirected, as browsers resolve relative links
    // against the last "/": from "/app/docs" the link "a.html" would lead to "/app/a.html", from
    // "/app/docs/" to "/app/docs/a.html".
    if ((path.empty() && !IsFile(target)) || (IsFolder(target) && !EndsWithDelimiter(plain))) {
        response->RespondRedirectTo(kvUtils::AddEndURL(request->Path()), false);
        return true;
    }
    if (EndsWithDelimiter(target)) {
        if (Options.Contains(serveDefault)) {
            const std::string document = kvWebModules::FindDefaultDocument(target, DefaultDocuments);
            // The target changes only if the document exists; otherwise it stays the folder and
            // the listing rules below decide.
            if (IsFile(document)) target = document;
        }
        if (IsFolder(target)) {
            // Without serveIndex a folder counts as unanswered, which lets DoRespond render the
            // schema for a bare path.
            if (!Options.Contains(serveIndex)) return false;
            if (IsInside(target, HomePath))
                ServeDir(target, Options, Ctx);
            else
                response->RespondUnauthorized();
            return true;
        }
    }
    // Comes after the default document is chosen, so that name is tested too, and before IsFile,
    // so a hidden name gets the same refusal whether or not the file exists.
    if (kvWebModules::IsHiddenWebPath(path) || FileNameOf(target).starts_with('.')) {
        response->RespondForbidden();
        return true;
    }
    if (IsFile(target)) {
        if (IsInside(target, HomePath))
            response->SendFile(target);
        else
            response->RespondUnauthorized();
        return true;
    }
    return false;
}

void TkvwElement::ServeDir(const std::string& Path, TmodServeFiles /*Options*/, TkvwContext& Ctx) {
    using kvWebElements::EscapeHTML;
    TkvTidyWriter* writer = Ctx.Writer();
    if (Ctx.Response()) Ctx.Response()->ContentType = kvMIME::DocumentToContentType("html");
    if (!writer) return;
    // Added by hand, because directory_iterator leaves out "." and "..".
    std::vector<std::string> dirs{".."};
    std::vector<std::string> files;
    std::error_code error;
    // A folder that cannot be opened gives no entries, so the page shows empty lists instead of
    // failing. The names keep the order the file system returns.
    for (const fs::directory_entry& entry : fs::directory_iterator(Path, error)) {
        const std::string name = entry.path().filename().string();
        // ServeFile refuses dot names, so they are not offered as links either.
        if (name.starts_with('.')) continue;
        (entry.is_directory(error) ? dirs : files).push_back(name);
    }
    writer->WriteLn("<!DOCTYPE html>");
    writer->OpenTag("html");
    writer->OpenTag("head");
    writer->AddTag("title", "", "Index of " + EscapeHTML(Path));
    // An empty inline icon keeps browsers from asking the server for a default one.
    writer->AddShortTag("link", "rel=\"icon\" href=\"data:,\"");
    writer->AddShortTag("meta", "charset=\"UTF-8\"");
    writer->AddShortTag("meta", "name=\"viewport\" content=\"width=device-width, initial-scale=1\"");
    writer->AddTag("style", "", "body { font-family: monospace; }");
    writer->CloseTag("head");
    writer->OpenTag("body");
    writer->AddTag("h1", "", "Index of " + EscapeHTML(Ctx.CurrentPath));
    // A name is encoded twice in different ways, for the URL in the link and as HTML for the
    // visible text. The links are relative, so they work because ServeFile has already redirected
    // to an address ending in "/".
    const auto section = [writer](const char* Title, const std::vector<std::string>& Names) {
        writer->AddTag("h2", "", Title);
        writer->OpenTag("ul");
        for (const std::string& name : Names)
            writer->AddTag("li", "", "<a href=" + kvWebElements::Attr(kvUtils::URLEncodeComponent(name)) + ">" +
                                         EscapeHTML(name) + "</a>");
        writer->CloseTag("ul");
    };
    section("Dirs", dirs);
    section("Files", files);
    writer->CloseTag("body");
    writer->CloseTag("html");
}

// --- the web --------------------------------------------------------------------------------------

TkvwWeb::TkvwWeb(TkvwWebModule* AModule) : FModule(AModule), FTimeStamp(kvUtils::GetTimeStamp()) {
    std::error_code error;
    // On Linux this link points at the running program, so AppPath does not depend on the working
    // directory. If it cannot be read, AppPath is empty.
    AppPath = fs::read_symlink("/proc/self/exe", error).parent_path().string();
}

TkvwWeb::~TkvwWeb() {
    // Done here because the base class would free the schemas only after this class's own members,
    // such as FLock, are gone.
    Clear();
}

void TkvwWeb::Created() {
    TkvObjectList<TkvwSchema>::Created();
    FAssets = static_cast<TAssetsSchema*>(RegisterSchema<TAssetsSchema>("assets", false));
}

// Every class is registered, but only one with schemaStartup is made at once; for the others the
// result is null and InquireElement creates them on request. The web owns the returned schema.
TkvwSchema* TkvwWeb::RegisterSchema(const std::string& Name, TkvwSchemaClass SchemaClass, bool AsDefaultSchema) {
    auto registration = std::make_unique<TkvwRegisterdSchema>();
    registration->SetName(Name);
    registration->SchemaClass = SchemaClass;
    TkvwRegisterdSchema* made = registration.get();
    FRegistered.Add(std::move(registration));
    if (AsDefaultSchema) FDefaultSchema = made;
    if (SchemaClass->Registered) SchemaClass->Registered();
    if (!SchemaClass->Capabilities.Contains(schemaStartup)) return nullptr;
    std::unique_ptr<TkvwSchema> schema = CreateSchema(SchemaClass, Name);
    schema->Init();
    schema->SetPhase(scmpNormal);
    TkvwSchema* live = schema.get();
    // Taken just for the Add, so the schema's Init runs without holding up requests.
    std::unique_lock lock(FLock);
    Add(std::move(schema));
    return live;
}

// The caller must hold FLock. A session-bound schema matches only its own session, so several of
// the same name can be live, one for each visitor.
TkvwSchema* TkvwWeb::FindBy(const std::string& SchemaName, const std::string& SessionID) {
    for (TkvwSchema* schema : *this) {
        if (!rtl::SameText(schema->Name, SchemaName)) continue;
        if (schema->Capabilities().Contains(schemaSession) && schema->Reference != SessionID) continue;
        return schema;
    }
    return nullptr;
}

std::unique_ptr<TkvwSchema> TkvwWeb::CreateSchema(TkvwSchemaClass SchemaClass, const std::string& Name) {
    return SchemaClass->Factory(this, Name, Name);
}

// Unlike the overload above, this one announces the schema and starts it if the web is already
// running.
std::unique_ptr<TkvwSchema> TkvwWeb::CreateSchema(TkvwRegisterdSchema* Registration) {
    std::unique_ptr<TkvwSchema> schema = CreateSchema(Registration->SchemaClass, Registration->Name());
    SchemaCreated(schema.get());
    if (Started) schema->Start();
    return schema;
}

std::unique_ptr<TkvwSchema> TkvwWeb::CreateSchema(const std::string& SchemaName) {
    TkvwRegisterdSchema* registration = FRegistered.Find(SchemaName);
    if (!registration && SchemaName.empty()) {
        // The loop does not stop at a match, so of several registrations with an empty name the
        // last one wins.
        for (TkvwRegisterdSchema* r : FRegistered)
            if (r->Name().empty()) registration = r;
    }
    return registration ? CreateSchema(registration) : nullptr;
}

std::unique_ptr<TkvwSchema> TkvwWeb::ReleaseSchema(const std::string& SchemaName, const std::string& SessionID) {
    std::unique_lock lock(FLock);
    TkvwSchema* schema = FindBy(SchemaName, SessionID);
    if (!schema) return nullptr;
    std::unique_ptr<TkvwSchema> released = Extract(schema);
    // Ownership passes to the caller. The phase tells Finish, for a request still using the
    // schema, not to extract it again.
    released->SetPhase(scmpReleased);
    return released;
}

void TkvwWeb::Start() {
    FShutdown = false;
    std::shared_lock lock(FLock);
    for (TkvwSchema* schema : *this)
        schema->Start();
    Started = true;
}

void TkvwWeb::Stop() {
    // Set first, so new requests are turned away before the schemas are removed.
    FShutdown = true;
    CleanSchemas();
    Started = false;
}

void TkvwWeb::CleanSchemas() {
    std::unique_lock lock(FLock);
    // Runs backwards because Delete shifts the later items down. Static schemas stay, ready for
    // the next Start.
    for (Int64 i = Count() - 1; i >= 0; --i)
        if (!Items(i)->Capabilities().Contains(schemaStatic)) Delete(i);
}

bool TkvwWeb::InquireElement(TkvwContext& Ctx, bool FindNested, TkvwSchema*& Used,
                             std::unique_ptr<TkvwSchema>& Fresh) {
    // Used and Fresh are for the caller's Finish, which is needed after a false result or an
    // exception as well. Fresh owns a newly made schema until then. The result is true when
    // Ctx.Element may answer the request.
    Used = nullptr;
    TwebRequest* request = Ctx.GetRequest();
    // The session comes from its cookie only, and before the schema is
    // looked up, so that session-bound schemas match their own session.
    const std::string sessionID = request ? request->Cookies().Values("session") : std::string();
    const std::vector<std::string> segments = SplitSegments(Ctx.CurrentPath);
    const std::string first = segments.empty() ? std::string() : segments[0];

    bool named = true;
    TkvwSchema* schema = nullptr;
    // The use is counted under the same lock as the lookup; otherwise a Finish on another thread
    // could free the schema in between.
    const auto findLive = [&](const std::string& Name) {
        std::shared_lock lock(FLock);
        TkvwSchema* live = FindBy(Name, sessionID);
        if (live) ++live->Usage;
        return live;
    };
    schema = findLive(first);
    if (!schema) {
        Fresh = CreateSchema(first);
        if (!Fresh) {
            // The segment named no schema, so it stays in the path for the default one. With no
            // schema "about", the path "about" goes whole to the schema with the empty name, and
            // the walk below starts at segment 0.
            named = false;
            schema = findLive("");
            if (!schema) Fresh = CreateSchema(std::string());
            if (!schema && !Fresh) {
                // Only an empty first segment leads to the fallback; an unknown name ends as not
                // found.
                if (first.empty() && !FallbackTo.empty() && Ctx.Response())
                    Ctx.Response()->RespondRedirectTo(kvUtils::AddStartURL(FallbackTo), false);
                return false;
            }
        }
        if (Fresh) {
            schema = Fresh.get();
            // Not in the list yet, so no lock is needed. The count balances the decrement in
            // Finish.
            ++schema->Usage;
            if (schema->Capabilities().Contains(schemaSession)) schema->Reference = sessionID;
        }
    }
    Used = schema;
    if (named) Ctx.CurrentPath = DropFirstSegment(Ctx.CurrentPath, first);

    Ctx.Schema = schema;
    if (TkvwSession* session = Ctx.GetSession()) {
        session->SetID(sessionID);
        session->SetAge(SessionAge);
        session->SetDomain(Ctx.GetDomain());
        session->SetPath(Ctx.GetBasePath());
        session->Reset();
    }
    std::string language;
    if (request) {
        if (const TkvField* param = request->Param("language")) language = param->GetAsString();
        if (language.empty()) language = request->Cookies().Values("language");
    }
    // The parameter goes before the cookie, and whatever is empty or not a plain tag gives way to
    // the web's own language.
    if (!kvWebElements::IsLanguageTag(language)) language = Language;
    Ctx.Language = language;
    Ctx.Direction = rtl::SameText(language, "ar") ? dirRightToLeft : dirLeftToRight;

    // A refused request and one already executed both end here, before any time is spent on
    // composing.
    if (!schema->Accept(Ctx)) return false;
    if (schema->Execute(Ctx)) return false;
    if (!schema->State().Contains(estComposed)) {
        schema->Enter();
        {
            const rtl::TScopeFail forget([&Ctx]() noexcept { Ctx.Schema = nullptr; });
            const rtl::TScopeExit leave([schema]() noexcept { schema->Leave(); });
            // Tested again under the lock, since another thread may have composed the tree while
            // this one waited in Enter.
            if (!schema->State().Contains(estComposed)) {
                schema->Init();
                schema->Compose(Ctx);
            }
        }
    }
    Ctx.Element = schema;
    if (!FindNested) return true;
    // For "docs/a/b" the schema "docs" leaves "/a/b"; finding "a" leaves "/b", and finding "b"
    // leaves an empty path.
    for (size_t i = named ? 1 : 0; i < segments.size(); ++i) {
        // An empty segment, such as the one after the slash in "docs/", ends the walk at the
        // element reached so far.
        if (segments[i].empty()) return true;
        TkvwElement* found = Ctx.Element->FindByRoute(segments[i]);
        // A schema that serves a public folder answers the rest of the path
        // from it.
        if (!found) return Ctx.Element == schema && schema->ServeFiles.Contains(serveEnabled);
        // An element that ends the route answers the rest of the path itself.
        if (found == Ctx.Element) return true;
        Ctx.Element = found;
        Ctx.CurrentPath = DropFirstSegment(Ctx.CurrentPath, segments[i]);
    }
    return true;
}

void TkvwWeb::Finish(TkvwSchema* Schema, std::unique_ptr<TkvwSchema>& Fresh) {
    if (!Schema) return;
    std::unique_ptr<TkvwSchema> freed;
    {
        std::unique_lock lock(FLock);
        Schema->LastAccess = rtl::Now();
        const Integer usage = --Schema->Usage;
        // With two requests on one schema the first Finish goes from 2 to 1 and keeps it. The
        // second reaches 0, and then Released() decides.
        const bool keep = usage > 0 || !Schema->Released();
        if (Fresh) {
            if (keep) {
                Fresh->SetPhase(scmpNormal);
                // A schema made for this request joins the live list only now, unless Attach has
                // already moved it there.
                Add(std::move(Fresh));
            } else {
                freed = std::move(Fresh);
            }
        } else if (!keep && Schema->Phase() != scmpReleased && IndexOf(Schema) >= 0) {
            freed = Extract(Schema);
        }
    }
    // Freed outside the lock: its attachments and tree may take a while.
    freed.reset();
}

void TkvwWeb::Respond(TkvwContext& Ctx) {
    if (Shutdown()) return;
    TkvwSchema* used = nullptr;
    std::unique_ptr<TkvwSchema> fresh;
    try {
        const bool found = InquireElement(Ctx, true, used, fresh);
        TkvwResponse* response = Ctx.Response();
        // Asked again before each stage below, because any stage may answer and the later ones
        // must then leave the response alone.
        const auto answered = [response] { return response && (response->IsResponded() || response->IsHeaderSent()); };
        if (found && Ctx.Element && response) {
            response->SetAnswer(hrOK);
            response->Redirect.clear();
            if (!AllowOrigin.empty()) {
                response->AddHeader("access-control-allow-origin", AllowOrigin);
                response->AddHeader("Access-Control-Allow-Headers",
                                    "Location, Content-Type, Authorization, Accept, Origin, X-PINGOTHER");
            }
            TkvwElement* element = Ctx.Element;
            if (!answered()) element->RespondInit(Ctx);
            if (!answered()) {
                // The root of a named schema needs a final "/" for its relative links, so
                // "/app/docs" is redirected to "/app/docs/". The default schema with its empty
                // name is exempt.
                if (element == Ctx.Schema && !Ctx.Schema->Name.empty() && Ctx.CurrentPath.empty()) {
                    const std::string path = Ctx.GetPath();
                    if (EndsWithDelimiter(path))
                        response->ContentType = element->GetContentType(Ctx.CurrentPath);
                    else
                        response->RespondRedirectTo(path + "/", true);
                } else {
                    response->ContentType = element->GetContentType(Ctx.CurrentPath);
                }
            }
            if (!answered()) element->PrepareRenderer(Ctx);
            if (!answered()) element->Respond(Ctx);
            // What was answered or written is sent by the command (no content
            // when nothing was); a path that was not found says so.
            if (!answered() && response->Answer() == hrNotFound) response->RespondNotFound();
        } else if (response && !response->IsHeaderSent() && !response->IsResponded() &&
                   response->Answer() != hrRedirect) {
            response->RespondNotFound();
        }
    } catch (...) {
        // The use has to be given back on this way out too, or the count would never return to 0.
        Finish(used, fresh);
        throw;
    }
    Finish(used, fresh);
}

void TkvwWeb::Attach(TkvwContext& Ctx, TObject* Sender, TkvBufferStream* Stream) {
    if (Shutdown()) return;
    TkvwSchema* used = nullptr;
    std::unique_ptr<TkvwSchema> fresh;
    try {
        InquireElement(Ctx, false, used, fresh);
        TkvwSchema* schema = Ctx.Schema;
        if (schema && (schema->Interactive || schema->Capabilities().Contains(schemaAttach))) {
            if (fresh) {
                // Live while attached, so the page's own requests reach it.
                std::unique_lock lock(FLock);
                fresh->SetPhase(scmpNormal);
                // Fresh is empty after the move, so Finish treats the schema as a listed one. The
                // lock ends with this block and is not held during the long Attach below.
                Add(std::move(fresh));
            }
            schema->Attach(Ctx.CurrentPath, Sender, Stream);
        }
    } catch (...) {
        Finish(used, fresh);
        throw;
    }
    Finish(used, fresh);
}

// --- the assets schema ----------------------------------------------------------------------------

void TAssetsSchema::Created() {
    TkvwSchema::Created();
    SetPhase(scmpNormal);
    // Neither index option is set, so the folder's files are served but its contents are not
    // listed.
    ServeFiles = {serveEnabled, serveSmart, serveDefault};
}

std::string TAssetsSchema::GetPublicPath() {
    const std::string own = TkvwSchema::GetPublicPath();
    // The base returns the web's path when the schema has none, so a different value means the
    // folder was set for the assets. Otherwise "/srv/www" becomes "/srv/www/assets".
    if (own != (Web() ? Web()->PublicPath : std::string())) return own;
    if (!Web() || Web()->PublicPath.empty()) return "";
    return kvUtils::IncludePathDelimiter(Web()->PublicPath) + GetRoute();
}

void TAssetsSchema::Start() {
    TkvwSchema::Start();
    Name = "Assets";
    FRoute = "assets";
    // The elements are built anew on each Start; without this a second Start would add every file
    // twice.
    Clear();
    const std::string folder = PublicPath();
    std::shared_lock lock(kvWebElements::Libraries().Lock());
    for (TkvwLibrary* library : kvWebElements::Libraries()) {
        for (TkvwLibrarySource* source : library->Sources()) {
            if (source->Where == stEmbed) continue;
            const std::string file = source->Where == stResource ? fs::path(source->LocalFile).filename().string()
                                                                 : source->Name();
            const std::string local = folder.empty() ? std::string() : kvUtils::IncludePathDelimiter(folder) + file;
            // A file in the public folder wins over the built-in resource. Both get the source's
            // name as route, so the address in the page is the same either way.
            if (!local.empty() && IsFile(local)) {
                New<TFile>(this, TFileOptions{}, local, source->Name());
                continue;
            }
            std::string resource = rtl::UpperCase(file);
            // Resource names are in upper case with "_" for each dot, so "app.js" is looked up as
            // "APP_JS". A source found in neither place gets no element.
            std::replace(resource.begin(), resource.end(), '.', '_');
            if (kvModules::FindResource(resource)) New<TFile>(this, TFileOptions{ftResource}, resource, source->Name());
        }
    }
    // The icon font, which the icons' style sheet names as "fonts/<file>".
    auto* fonts = New<TkvwSchema::TElement>(this, std::string("fonts"));
    for (const char* font : {"bootstrap-icons.woff2", "bootstrap-icons.woff"}) {
        std::string resource = rtl::UpperCase(font);
        std::replace(resource.begin(), resource.end(), '.', '_');
        if (kvModules::FindResource(resource)) New<TFile>(fonts, TFileOptions{ftResource}, resource, font);
    }
}

// Accepts letters, digits and "-", so "en-US" passes while "en_US" and an empty tag do not.
bool kvWebElements::IsLanguageTag(std::string_view Tag) {
    if (Tag.empty() || Tag.size() > 35) return false;
    // The cast below matters because isalnum is undefined for negative values, which a plain char
    // may hold for non-ASCII bytes.
    for (char c : Tag)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

// The virtual constructors of the classes this source implements, made here once.
KVW_SCHEMA_ELEMENTS(KVW_ELEMENT_FACTORY_INSTANCE)
