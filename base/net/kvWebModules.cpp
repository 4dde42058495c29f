/*
 * Answers HTTP requests out of modules attached to a web server: it serves files, takes uploads,
 * deletes files, redirects, calls event handlers, and keeps a registry of servers. A request head
 * is parsed by TmodWebModules, which makes the HTTP method the command name; the module then
 * supplies a command, whose Prepare() copies the module's public path into the response before
 * RespondResult() answers. File commands turn that path into a root folder and test each requested
 * path against it before touching the disk. Commands that refuse a request body must deal with it
 * before they answer, because the connection may carry another request. The closing part signs and
 * checks HMAC tokens and renews the server certificate over ACME.
 */
#include "base/net/kvWebModules.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvBase64.h"
#include "base/net/kvMIME.h"
#include "base/net/kvOpenSSL.h"
#include "base/net/kvOpenSSL3API.h"

#include "platform/rtl/rtlExceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A host as a Host header may name it: a DNS name or IPv4 address (letters,
// digits, "." and "-"), or an IPv6 address in brackets. Nothing that would
// make an address of it point elsewhere ("@", "/", "\\", blanks ...).
bool IsHostName(std::string_view Host) {
    // The front() and back() calls below need at least one character.
    if (Host.empty()) return false;
    if (Host.front() == '[')
        return Host.size() > 2 && Host.back() == ']' && std::all_of(Host.begin() + 1, Host.end() - 1, [](char c) {
                   // The cast is required: isxdigit() is undefined for a negative char, which a
                   // byte above 127 is where char is signed. "[::1]" passes, while "[]" already
                   // fails the size test.
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    return std::all_of(Host.begin(), Host.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; });
}

constexpr const char* kAllowedMethods = "GET, POST, PUT, DELETE, PATCH, HEAD, OPTIONS";
constexpr const char* kJWTHeader = R"({"alg":"HS256","typ":"JWT"})";

bool IsFile(const std::string& Path) {
    // The overload with an error_code reports a missing or unreadable path as false instead of
    // throwing.
    std::error_code error;
    return !Path.empty() && fs::is_regular_file(Path, error);
}

bool IsFolder(const std::string& Path) {
    std::error_code error;
    return !Path.empty() && fs::is_directory(Path, error);
}

// Path is Root itself or lies below it, by their real paths.
bool InsideOrAtRoot(const std::string& Path, const std::string& Root) {
    // IsPathInside() settles paths below the root; the rest of the function covers the case where
    // Path is the root itself. canonical() fails for a path that does not exist, so such a path
    // yields false here.
    if (kvUtils::IsPathInside(Path, Root)) return true;
    std::error_code error;
    const fs::path realPath = fs::canonical(Path, error);
    if (error) return false;
    const fs::path realRoot = fs::canonical(Root, error);
    return !error && realPath == realRoot;
}

// The text after the last "/" or "\".
std::string LastComponent(std::string_view Path) {
    // "a/b\c.txt" gives "c.txt", a name without a delimiter is returned whole, and "a/" gives an
    // empty string.
    const size_t slash = Path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

// A name a client may give a file it stores: a valid file name that is no
// dot-file.
bool IsPlainFileName(const std::string& Name) {
    return kvUtils::IsValidFileName(Name) && !Name.starts_with('.');
}

// The response goes out with "Connection: close": a request body that was
// not read must not be taken for the next request.
void CloseAfterResponse(TwebResponse& Response) {
    // The flag works even when the head is already out; the header can only be added before that.
    // Callers therefore call this ahead of the answer.
    Response.KeepAlive = false;
    if (!Response.IsHeaderSent()) Response.PutHeader("Connection", "close");
}

// 413 with a short text.
void RespondTooLarge(TwebResponse& Response) {
    Response.SetHead("HTTP/1.1 413 Payload Too Large");
    Response.ContentType = "text/plain";
    Response.SendUTF8String("413 Payload Too Large");
}

// The public path of a response as a full path without a trailing "/".
std::string PublicRoot(const TwebResponse& Response) {
    // Relies on TwebFileCommand::Prepare() having filled PublicPath. The missing trailing "/"
    // matters to callers, which append "/" and a name themselves.
    return kvUtils::ExcludePathDelimiter(kvUtils::ExpandFile(kvUtils::CorrectPath(Response.PublicPath)));
}

std::string Joined(const TStrings& Lines, std::string_view Separator) {
    std::string text;
    for (int32_t i = 0; i < Lines.Count(); ++i) {
        if (i > 0) text += Separator;
        text += Lines[i];
    }
    return text;
}

// A request body block by block: ContentLength bytes, or a chunked body to
// its last chunk.
class TBodyReader {
public:
    // Chunked mode is decided once, here, because the proxy's Enabled() turns false when the last
    // chunk has been read and could not tell the two kinds of body apart later. FLeft counts down
    // only for a body with a content length.
    explicit TBodyReader(TmodRequest& Request)
        : FStream(Request.Stream()), FChunks(Request.ChunkedProxy()),
          FChunked(Request.ChunkedProxy() && Request.ChunkedProxy()->Enabled()), FLeft(Request.ContentLength) {}

    // The body has been read to its end.
    bool Ended() const { return FChunked ? !FChunks->Enabled() : FLeft <= 0; }
    // The next block into Buffer; 0 at the end, and when the stream ends
    // before the body does (then Ended() stays false).
    Integer Next(std::vector<uint8_t>& Buffer) {
        if (!FStream || Ended()) return 0;
        // With a content length the read stops at the body's last byte, since what follows on the
        // stream belongs to the next request. With 100 bytes left and a block of 65536, 100 are
        // asked for.
        const Int64 want = FChunked ? Int64(Buffer.size()) : std::min<Int64>(FLeft, Int64(Buffer.size()));
        const Integer got = FStream->Read(Buffer.data(), static_cast<Integer>(want));
        if (got <= 0) {
            // Dropping the stream makes the failure stick: later calls return 0 without reading
            // again, and Ended() stays false because FLeft was not reduced.
            FStream = nullptr;
            return 0;
        }
        if (!FChunked) FLeft -= got;
        return got;
    }
    // Reads and drops the rest of the body, at most Limit bytes; true when
    // the body has ended.
    bool Drain(Int64 Limit) {
        std::vector<uint8_t> block(65536);
        // The limit is tested between blocks, so the last block can carry the count past it. Using
        // <= gives a body of exactly Limit bytes one more call of Next(), in which a chunked body
        // can reach its last chunk.
        for (Int64 dropped = 0; dropped <= Limit;) {
            const Integer got = Next(block);
            if (got <= 0) break;
            dropped += got;
        }
        return Ended();
    }

private:
    TkvBufferStream* FStream; // not owned
    // Null when the request has no proxy; FChunked is false then, so Ended() does not touch it.
    TkvChunkStreamProxy* FChunks;
    bool FChunked;
    Int64 FLeft;
};

// How much of a refused body is read and dropped so that the client gets the
// answer (a peer that closes with unread data resets the connection) and the
// connection can stay.
constexpr Int64 kDrainLimit = Int64(1024) * 1024;

// Answers a request whose body is not taken: the body is dropped when it is
// small enough, else the connection closes after the answer.
void RefuseBody(TwebResponse& Response, TBodyReader& Body) {
    // Must run before the answer is sent, so that the "Connection: close" header can still be
    // added when the body is too long to drop.
    if (!Body.Drain(kDrainLimit)) CloseAfterResponse(Response);
}

// Writes the whole buffer to the file; false when a write fails.
bool WriteAll(int File, const uint8_t* Data, size_t Size) {
    for (size_t written = 0; written < Size;) {
        // write() may take fewer bytes than offered, so the loop goes on from the offset reached
        // so far.
        const ssize_t n = ::write(File, Data + written, Size - written);
        // A signal that interrupts the call before any byte is written is no failure; the same
        // range is tried again.
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too, otherwise the loop could spin without progress.
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// The running program's path.
std::string ProgramPath() {
    std::error_code error;
    // On Linux this link names the running executable. If it cannot be read the result is an empty
    // string, not an exception.
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace

// --- modules --------------------------------------------------------------------------------

TmodWebModule::TmodWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TmodModule(AServer, AName, AAliasName), FOrigins(std::make_unique<TStringList>()) {}

void TmodWebModule::Created() {
    SetUseKeepAlive(ovUndefined);
    SetUseCompressing(ovNo);
    SetUseWebSocket(true);
    SetProtocols({"HTTP/1.0", "HTTP/1.1"});
    TmodModule::Created();
}

// Builds the address from scheme, host, port, namespace and alias, leaving out the port that the
// scheme implies. A plain server on port "8080" with no Domain, no Namespace and the alias "doc"
// yields the scheme, "localhost", ":8080" and "/doc"; a secure one on "443" shows no port.
std::string TmodWebModule::GetDefaultURL() {
    TmodModuleServer* server = Server();
    const bool secure = server && server->IsSecure();
    std::string url = secure ? "https://" : "http://";
    url += Domain.empty() ? "localhost" : Domain;
    if (server) {
        const std::string port = server->UsedPort();
        if (!(secure && port == "443") && !(!secure && server->Port() == "80")) url += ":" + port;
    }
    // An empty part adds nothing, and a part that already starts with "/" gets no second one.
    for (const std::string& part : {Namespace, AliasName()})
        if (!part.empty()) url += part.starts_with('/') ? part : "/" + part;
    return url;
}

void TmodWebModule::Log(const std::string& S) {
    TmodModule::Log(S);
    if (Server()) Server()->Log(S);
}

// Writes a bare status line and the empty line that ends a head, bypassing the response object.
// Handled is set even without a stream, so the error counts as dealt with when nobody can be told.
void TmodWebModule::InternalError(TmodRequest& Request, bool& Handled) {
    TmodModule::InternalError(Request, Handled);
    if (TkvBufferStream* stream = Request.Stream()) {
        stream->WriteUTF8Line("HTTP/1.1 500 Internal Server Error");
        stream->WriteUTF8Line("");
    }
    Handled = true;
}

TmodWebFileModule::TmodWebFileModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TmodWebModule(AServer, AName, AAliasName), FDefaultDocuments(std::make_unique<TStringList>()) {
    // The order is the order of preference: FindDefaultDocument() takes the first name that exists
    // in the folder.
    FDefaultDocuments->AddStrings(std::vector<std::string>{"index.html", "index.htm", "default.html", "default.htm"});
}

void TmodWebFileModule::InitItems() {
    TmodWebModule::InitItems();
    // GET and POST share one command, so a POST to a file module is answered with the file as
    // well.
    RegisterCommand<TwebGetPostCommand>("GET", true);
    RegisterCommand<TwebGetPostCommand>("POST");
    RegisterCommand<TwebOptionCommand>("OPTIONS");
    RegisterCommand<TmodServerInfoCommand>("INFO");
}

void TmodWebFileModule::Started() {
    TmodWebModule::Started();
    // The public path is the root for every file lookup, so a file module without one fails at
    // start rather than at the first request.
    if (PublicPath().empty()) throw Exception("Home path not set!");
}

void TmodRedirectModule::InitItems() {
    TmodWebModule::InitItems();
    // No named command is added here; the fallback does the work of this module, as in the two
    // modules below.
    FallbackCommand = TwebCommandClass::Of<TmodRedirectCommand>();
}

void TmodForwardHttpsModule::InitItems() {
    TmodWebModule::InitItems();
    FallbackCommand = TwebCommandClass::Of<TmodForwardHttpsCommand>();
}

void TmodNotFoundModule::InitItems() {
    TmodWebModule::InitItems();
    FallbackCommand = TwebCommandClass::Of<Tmod404Command>();
}

void TmodWebEventModule::InitItems() {
    TmodWebModule::InitItems();
    RegisterCommand<TmodHttpEventCommand>("Event", true);
}

std::unique_ptr<TmodRequest> TmodWebModules::CreateRequest(TkvBufferStream* Stream) {
    // The commands use web members such as Origin, Host and Domain(), so the request has to be
    // created as a TwebRequest.
    return rtl::New<TwebRequest>(nullptr, Stream);
}

void TmodWebModules::ParseHead(TmodRequest& Request, const std::string& Line) {
    // The base class must parse the line first, since Method() is read from its result. The method
    // then serves as the command name: a request line starting with "GET" finds the command
    // registered as "GET".
    TmodModules::ParseHead(Request, Line);
    Request.SetCommand(Request.Method());
}

// --- servers --------------------------------------------------------------------------------

TmodWebServer::~TmodWebServer() {
    // Called in this destructor, while the object is still a complete TmodWebServer, so the server
    // has stopped before its parts are torn down.
    StopForDestruction();
}

std::unique_ptr<TmodModules> TmodWebServer::CreateModules() {
    // Ties the server to the module list that creates TwebRequest objects and maps methods to
    // commands.
    return std::make_unique<TmodWebModules>(this);
}

void TmodWebServer::AddFileModule(const std::string& Alias, const std::string& HomeDir) {
    // The first module under an alias wins: a second call with another HomeDir changes nothing.
    if (Modules().Find(Alias)) return;
    auto* module = Add<TmodWebFileModule>(Alias, Alias);
    module->Level = -1;
    module->SetPublicPath(HomeDir);
}

void TmodWebServer::AddChallengeAcme(const std::string& HomeDir) {
    if (HomeDir.empty() || Modules().Find("well-known")) return;
    // The module name has no dot but the alias does, because ACME clients publish their HTTP
    // challenges under "/.well-known/". IsHiddenWebPath() makes an exception for that same
    // segment.
    auto* module = Add<TmodWebFileModule>("well-known", ".well-known");
    module->Level = -1;
    module->SetPublicPath(HomeDir);
}

void TmodWebServer::AddRedirectHttps() {
    if (Modules().Find("ForwardHttps")) return;
    Add<TmodForwardHttpsModule>("ForwardHttps", "");
}

void TmodWebServer::SetFallbackRedirect(const std::string& ToLocation) {
    // Found by class, not by name, so a redirect module added under another name is reused. A
    // repeated call just replaces the target.
    auto* module = static_cast<TmodRedirectModule*>(Find(TmodModuleClass::Of<TmodRedirectModule>()));
    if (!module) module = Add<TmodRedirectModule>("redirect", "");
    module->RedirectTo = ToLocation;
}

void TmodWebServer::SetNotfound() {
    if (Find(TmodModuleClass::Of<TmodNotFoundModule>())) return;
    Add<TmodNotFoundModule>("notfound", "");
}

TmodWebEventServer::TmodWebEventServer(const std::string& APort, std::shared_ptr<TmodWebEventProc> AProc)
    : FProc(std::move(AProc)) {
    // Only the port and the handler are stored here; the module that uses the handler is added in
    // Created().
    SetPort(APort);
}

TmodWebEventServer::~TmodWebEventServer() {
    // Repeated from the base destructor on purpose: FProc is a member of this class and would
    // already be gone when the base destructor runs.
    StopForDestruction();
}

void TmodWebEventServer::Created() {
    TmodWebServer::Created();
    // The module shares ownership of the handler with this server.
    Add<TmodWebEventModule>("web", "doc")->Proc = FProc;
}

// --- commands -------------------------------------------------------------------------------

TmodWebModule* TwebFileCommand::WebModule() const {
    // Null when the command runs in a module of another kind; callers test for that.
    return dynamic_cast<TmodWebModule*>(Module());
}

void TwebFileCommand::Prepare(TmodRespondResult& Result) {
    TwebCommand::Prepare(Result);
    // PublicRoot() reads this copy later, so a derived Prepare() has to call this one before any
    // path is resolved.
    if (TmodWebModule* module = WebModule()) Response()->PublicPath = module->PublicPath();
}

void TwebGetPostCommand::RespondResult(TmodRespondResult& /*Result*/) {
    // A file module brings its own default documents and options. Any other module passes no
    // documents, and then FindDefaultDocument() hands back the folder itself, so a folder request
    // ends in a listing.
    if (auto* module = dynamic_cast<TmodWebFileModule*>(Module()))
        kvWebModules::WebServeFile(*Response(), *Request(), &module->DefaultDocuments(), module->ServeFiles);
    else
        kvWebModules::WebServeFile(*Response(), *Request(), nullptr,
                                   TmodServeFiles{serveEnabled, serveIndex, serveSmart, serveDefault});
}

void TwebOptionCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    const TwebRequest& request = *response.Request();
    response.SetAnswer(hrOK);
    response.PutHeader("server", "kivolib.server/v1");
    response.PutHeader("Allow", kAllowedMethods);
    response.PutHeader("Access-Control-Allow-Methods", kAllowedMethods);
    response.PutHeader("Access-Control-Allow-Headers",
                       "Location, Content-Type, Authorization, Accept, Origin, X-PINGOTHER");
    std::string origin;
    const TmodWebModule* module = WebModule();
    if (module && module->Origins().Count() > 0) {
        const TStringList& origins = module->Origins();
        origin = origins.IndexOf(request.Origin) >= 0 ? request.Origin : Joined(origins, ",");
    } else {
        origin = request.Host.empty() ? "*" : request.Host;
    }
    response.PutHeader("Access-Control-Allow-Origin", origin);
}

void TmodServerInfoCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    // The program's path tells an attacker about the machine.
    if (!kvUtils::DeveloperMode) {
        response.RespondNotFound();
        return;
    }
    response.SetAnswer(hrOK);
    response.SendHeader(true);
    response.WriteLine("the server is: \"" + ProgramPath() + "\"");
}

void TwebPutCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    TmodRequest& request = *Request();
    TBodyReader body(request);
    const TkvField* param = request.Param("FileName");
    // Folders sent by the client are cut off: "a/../b.txt" stores "b.txt" directly in the root. A
    // missing parameter becomes an empty name.
    const std::string name = LastComponent(param ? param->GetAsString() : std::string());
    const std::string root = PublicRoot(response);
    const TmodWebModule* module = WebModule();
    // A command outside a web module still has a limit, the default one.
    const Int64 limit = module ? module->MaxUploadSize : kDefaultMaxUploadSize;
    const std::string target = root + "/" + name;
    std::error_code error;
    // symlink_status() looks at the link and not at its target, so a dangling link counts as
    // existing and is refused, since IsFile() follows it to nothing. A link to a regular file
    // passes, and the rename below then replaces the link and leaves its target alone.
    if (!IsPlainFileName(name) || !IsFolder(root) ||
        (fs::exists(fs::symlink_status(target, error)) && !IsFile(target))) {
        RefuseBody(response, body);
        response.RespondForbidden();
        return;
    }
    // Refuses by the announced length before a file is created. A chunked body announces none, so
    // the loop below counts as well; a body of exactly the limit is accepted.
    if (request.ContentLength > limit) {
        RefuseBody(response, body);
        RespondTooLarge(response);
        return;
    }
    // The body goes into a hidden temporary file beside the target, which it
    // replaces only once it has arrived whole.
    std::string temporary = root + "/.upload-XXXXXX";
    // mkostemp() fills in the X characters in place, so the string afterwards holds the real name.
    // It creates the file exclusively, readable by the owner only, and O_CLOEXEC keeps the
    // descriptor out of programs this process starts.
    const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) throw EInOutError("Cannot create a file in " + root);
    std::vector<uint8_t> block(65536);
    Int64 total = 0;
    bool written = true;
    // The conditions are ordered so that no block is read after a failure or beyond the limit.
    // With a limit of 100000 and full blocks of 65536, the second raises total to 131072, is not
    // written, and ends the loop.
    for (Integer got; written && total <= limit && (got = body.Next(block)) > 0;) {
        total += got;
        written = total <= limit && WriteAll(file, block.data(), static_cast<size_t>(got));
    }
    // Widens the owner-only mode of the temporary file so that others can read the stored file.
    // The call stands left of "&& written" so that it is made in any case.
    written = ::fchmod(file, 0644) == 0 && written;
    // close() also comes first: the descriptor must be released after a failed write too, and
    // close() itself may report a delayed write error.
    written = ::close(file) == 0 && written;
    // The order matters: rename() is reached only when all data is on file and the body has ended.
    // Source and target share a folder, so the rename replaces the target in one step and readers
    // see either the old file or the new one.
    if (!written || !body.Ended() || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        if (total > limit) {
            // Drops the rest of the body from where the loop stopped, which lets a moderately
            // oversized upload keep its connection.
            RefuseBody(response, body);
            RespondTooLarge(response);
        } else if (!body.Ended()) {
            // Reached when the client stopped early, and also when a write failed in mid-body; in
            // both cases the rest of the body is unaccounted for and the connection cannot be
            // reused.
            CloseAfterResponse(response);
            response.RespondText("Incomplete upload", hrError);
        } else {
            response.RespondText("Upload failed", hrError);
        }
        return;
    }
    response.RespondText("OK");
}

void TmodDirCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    const TkvField* param = Request()->Param("Filter");
    // An absent filter and an empty one mean the same: all names that "*.*" matches.
    const std::string filter = param && !param->GetAsString().empty() ? param->GetAsString() : std::string("*.*");
    // A mask may name a sub-folder: only a bare mask is taken.
    if (filter.find_first_of("/\\") != std::string::npos || filter == "." || filter == "..") {
        response.RespondForbidden();
        return;
    }
    TStringList files;
    kvUtils::EnumFiles(
        [&files](TObject*, const std::string& FileName, int32_t, bool, bool&) {
            // Dot-files are left out, which also hides the temporary files of uploads in progress.
            if (!FileName.starts_with('.')) files.Add(FileName);
        },
        nullptr, PublicRoot(response), filter, {efFile});
    response.SetAnswer(hrOK);
    TkvBufferStream& stream = *Request()->Stream();
    // The listing is written straight to the stream as numbered lines from 0, such as "0: a.txt".
    stream.WriteCommand("OK", "");
    for (int32_t i = 0; i < files.Count(); ++i)
        stream.WriteLine(std::to_string(i) + ": " + files[i]);
}

void TmodDeleteFileCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    const std::string& path = Request()->CurrentPath;
    const std::string root = PublicRoot(response);
    // Smart is false, which matters here: a smart lookup would replace a missing file by one of
    // its parent folders. The returned bool is ignored because the expanded path is filled in for
    // a missing file too.
    std::string file;
    (void)kvWebModules::WebExpandFile(root, path, file, false);
    std::error_code error;
    // Judges the link itself, so a symbolic link is not a regular file here and is refused instead
    // of followed.
    const fs::file_status status = fs::symlink_status(file, error);
    const bool refused = !IsPlainFileName(LastComponent(path)) || kvWebModules::IsHiddenWebPath(path) ||
                         !kvUtils::IsPathInside(file, root) || (fs::exists(status) && !fs::is_regular_file(status));
    if (refused) {
        response.RespondForbidden();
        return;
    }
    // A file that is already absent is answered with OK, so deleting twice succeeds. One that
    // vanishes between the status check and remove() does raise the error.
    if (fs::exists(status) && !fs::remove(file, error)) throw EInOutError("Cannot delete " + file);
    response.SetAnswer(hrOK);
    Request()->Stream()->WriteCommand("OK", "");
}

void TmodHttpEventCommand::RespondResult(TmodRespondResult& Result) {
    auto* module = dynamic_cast<TmodWebEventModule*>(Module());
    // The handler writes the whole answer; without a handler this command writes nothing.
    if (module && module->Proc) module->Proc->Invoke(*Response()->Request(), *Response(), Result);
}

void TmodRedirectCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    const std::string& path = Request()->Path();
    auto* module = dynamic_cast<TmodRedirectModule*>(Module());
    // Only the root of the module is redirected; any deeper path is answered as not found.
    if ((path.empty() || path == "/") && module)
        response.RespondRedirectTo(module->RedirectTo, false);
    else
        response.RespondNotFound();
}

void TmodForwardHttpsCommand::RespondResult(TmodRespondResult& /*Result*/) {
    TwebResponse& response = *Response();
    const TwebRequest& request = *response.Request();
    // The port of the plain request means nothing to https: the location
    // carries the configured https port, or none.
    const auto* module = dynamic_cast<TmodForwardHttpsModule*>(Module());
    const std::string port = module ? module->HttpsPort : std::string();
    // The configured host, else the one the client asked for when it is a
    // host name at all.
    std::string host = module && !module->Domain.empty() ? module->Domain : request.Domain();
    // Applies when neither the module nor the request names a host.
    if (host.empty()) host = "localhost";
    // The host may come from the client and ends up in the Location header, so it is tested after
    // all choices have been made. The configured Domain passes through the same test.
    if (!IsHostName(host)) throw EmodRequestRefused(400, "Bad request: the Host is no host name");
    std::string location = "https://" + host;
    // Port "8443" becomes ":8443", while "443" is implied by the scheme. The URI is appended as
    // the client sent it, so path and query survive the redirect.
    if (!port.empty() && port != "443") location += ":" + port;
    response.RespondRedirectTo(location + request.URI(), false);
}

void Tmod404Command::RespondResult(TmodRespondResult& /*Result*/) {
    Response()->RespondNotFound();
}

// --- the registry ---------------------------------------------------------------------------

bool TWebServerItem::Started() const {
    return FServer && FServer->Active();
}

void TWebServerItem::Start() {
    if (FServer) FServer->Start(false);
}

void TWebServerItem::Stop() {
    if (FServer) FServer->Stop();
}

void TWebServerItem::Disconnect() {
    if (FServer) FServer->Disconnect();
}

Integer TWebServers::AddItem(const std::string& Name, TmodWebServer* Server, std::unique_ptr<TmodWebServer> Owned,
                             TWebServersOptions Options) {
    Server->SetName(Name);
    auto item = rtl::New<TWebServerItem>();
    item->SetName(Name);
    // FServer is set for owned and borrowed servers alike, and FOwned only for owned ones. The
    // other methods work through FServer and need not know the difference.
    item->FServer = Server;
    item->FOwned = std::move(Owned);
    const Integer index = Add(std::move(item));
    // The last server added with wsoDefault becomes the default.
    if (Options.Contains(wsoDefault)) FDefault = Server;
    return index;
}

Integer TWebServers::AddServer(const std::string& Name, std::unique_ptr<TmodWebServer> Server,
                               TWebServersOptions Options) {
    // The raw pointer is taken first because the order in which arguments are initialised is
    // unspecified: get() inside the call could run after the move and return null.
    TmodWebServer* server = Server.get();
    return AddItem(Name, server, std::move(Server), Options);
}

Integer TWebServers::AddServer(const std::string& Name, TmodWebServer* Server, TWebServersOptions Options) {
    return AddItem(Name, Server, nullptr, Options);
}

TmodWebServer* TWebServers::Default() const {
    // Without a marked default the first server of the list stands in; an empty registry throws.
    if (FDefault) return FDefault;
    if (Count() == 0) throw Exception("No web server");
    return Servers(0);
}

TWebServers::~TWebServers() {
    // Servers of one registry may serve each other's clients: none goes
    // while another still runs.
    for (TWebServerItem* item : *this)
        if (item->OwnIt()) item->Server()->StopForDestruction();
}

void TWebServers::Removing(TWebServerItem* Item) {
    TkvNamedObjectList<TWebServerItem>::Removing(Item);
    // Keeps Default() from returning a server whose item has left the list.
    if (Item->Server() == FDefault) FDefault = nullptr;
}

void TWebServers::Start() {
    for (TWebServerItem* item : *this)
        if (item->Server() && item->Server()->Enabled) item->Start();
    // Set after the loop, so a server that throws while starting leaves the flag as it was.
    FStarted = true;
}

void TWebServers::Stop() {
    // Asks for Started() and not Enabled, so a server disabled after its start is stopped too.
    for (TWebServerItem* item : *this)
        if (item->Started()) item->Stop();
    FStarted = false;
}

void TWebServers::Wait() {
    for (TWebServerItem* item : *this)
        if (item->Server() && item->Server()->Enabled) item->Server()->Wait();
}

void TWebServers::Disconnect() {
    for (TWebServerItem* item : *this)
        if (item->Started()) item->Disconnect();
}

namespace kvWebModules {

TWebServers& WebServers() {
    // Created on the first call, so it can be used while other static objects are still being
    // constructed, whatever the order of source files.
    static TWebServers servers;
    return servers;
}

// --- URL paths and files -------------------------------------------------------------------

bool WebFindDocument(const std::string& Root, const std::string& Path, std::string& Result, bool Smart) {
    // With Smart, each failed try cuts the last component and tries again: "/a/b" leads to "/a",
    // then to the root. Without it there is a single try. Result holds the last path tried even
    // when false is returned, and WebServeFile() and the delete command depend on that.
    std::string path = Path;
    for (;;) {
        // A relative path ("a", "./a", "../a") always gets a delimiter after
        // the root: "root../a" would name another folder here.
        Result = kvUtils::ExpandFile(path.empty() || kvUtils::StartsDelimiter(path) ? Root + path : Root + "/" + path);
        // Both tests are needed: the entry must exist, and its real path must lie in the root,
        // which a symbolic link can lead out of.
        const bool found = (IsFile(Result) || IsFolder(Result)) && InsideOrAtRoot(Result, Root);
        if (!Smart || found || path.empty()) return found;
        const std::string parent = kvUtils::TruncPath(path, -1);
        // A path that gets no shorter would loop forever, so the search settles on the root here.
        // The added "/" marks a folder, which makes WebServeFile() look for a default document.
        if (parent.empty() || parent == path) {
            Result = Root + "/";
            return IsFolder(Root);
        }
        path = parent;
    }
}

bool WebExpandFile(const std::string& Root, const std::string& Path, std::string& Result, bool Smart) {
    // Normalises the root to a full path without a trailing "/", as WebFindDocument() expects when
    // it joins the two.
    const std::string root = kvUtils::ExcludePathDelimiter(kvUtils::ExpandFile(kvUtils::CorrectPath(Root)));
    return WebFindDocument(root, kvUtils::CorrectPath(Path), Result, Smart);
}

std::string FindDefaultDocument(const std::string& Folder, const TStrings* Documents) {
    if (!Documents) return Folder;
    const std::string folder = kvUtils::IncludePathDelimiter(Folder);
    for (int32_t i = 0; i < Documents->Count(); ++i)
        if (IsFile(folder + (*Documents)[i])) return kvUtils::ExpandFile(folder + (*Documents)[i]);
    // Nothing was found: the result names the first document although it does not exist, so the
    // caller has to test it with IsFile().
    return Documents->Count() > 0 ? folder + (*Documents)[0] : folder;
}

std::string WebExpandToRoot(const std::string& Path, const std::string& Root) {
    if (Path.empty()) return {};
    // The root gets exactly one delimiter, so a leading "./" or "/" is cut from Path before
    // joining: with the root "/www", the paths "./a", "/a" and "a" all give "/www/a".
    const std::string root = kvUtils::IncludePathDelimiter(Root);
    if (Path.starts_with("../") || Path.starts_with("..\\")) return kvUtils::ExpandFile(root + Path);
    if (Path.starts_with("./") || Path.starts_with(".\\")) return kvUtils::CorrectPath(root + Path.substr(2));
    if (kvUtils::StartsDelimiter(Path)) return kvUtils::CorrectPath(root + Path.substr(1));
    return kvUtils::CorrectPath(root + Path);
}

bool IsHiddenWebPath(std::string_view Path) {
    size_t start = 0;
    while (start <= Path.size()) {
        // min() turns "not found" into the end of the path, so the last segment is examined too;
        // start then moves past the size and ends the loop.
        const size_t end = std::min(Path.find_first_of("/\\", start), Path.size());
        const std::string_view segment = Path.substr(start, end - start);
        // "a/.git/x" is hidden because of its middle segment. "." and ".." are not counted as
        // names here; where they lead is decided when the path is expanded. A name such as "..a"
        // is hidden.
        if (segment.starts_with('.') && segment != "." && segment != ".." && segment != ".well-known") return true;
        start = end + 1;
    }
    return false;
}

namespace {

// A folder's address with its "/": the path as the client sent it (still
// encoded), from a single "/": a path sent as "//host/..." (or "/\\host")
// must not come back as an address on another host.
std::string FolderAddress(const TmodRequest& Request) {
    std::string_view path(Request.URI());
    // The query is dropped: "//host/a?x=1" ends up as "/host/a/", a path on this server.
    path = path.substr(0, path.find('?'));
    while (!path.empty() && (path.front() == '/' || path.front() == '\\'))
        path.remove_prefix(1);
    return kvUtils::IncludeURLDelimiter("/" + std::string(path));
}

} // namespace

void WebServeFile(TwebResponse& Response, TmodRequest& Request, const TStrings* DefaultDocuments,
                  TmodServeFiles ServeFiles) {
    if (IsHiddenWebPath(Request.CurrentPath)) {
        Response.SetAnswer(hrForbidden);
        return;
    }
    // The module's root asked for with its "/" ("/files/") comes without a
    // path: it is the root folder itself, not a redirect to the same URL.
    const std::string currentPath =
        Request.CurrentPath.empty() && kvUtils::EndsDelimiter(Request.Path()) ? "/" : Request.CurrentPath;
    const std::string root = PublicRoot(Response);
    // Two expansions are kept: exact is literally what was asked for, while path may be a parent
    // found by the smart lookup. The redirect decision needs the first, the serving the second.
    std::string exact;
    (void)WebExpandFile(root, currentPath, exact, false);
    std::string path;
    if (!WebExpandFile(root, currentPath, path, ServeFiles.Contains(serveSmart))) {
        // Without serveSmart a missing file and a path outside the root get this same answer.
        Response.SetAnswer(hrUnauthorized);
        return;
    }
    // Serves unless the request names a folder without its "/". "/docs" for a folder falls through
    // to the redirect, and "/docs/" is served; without the redirect the browser would resolve
    // relative links against the parent. An empty path also redirects, unless the public path is
    // itself a file.
    if ((!currentPath.empty() || IsFile(path)) && (kvUtils::EndsDelimiter(exact) || !IsFolder(exact))) {
        // Tried before the listing, so an index page is made only for a folder without a default
        // document.
        if (ServeFiles.Contains(serveDefault) && kvUtils::EndsDelimiter(path)) {
            const std::string document = FindDefaultDocument(path, DefaultDocuments);
            if (IsFile(document)) path = document;
        }
        if (ServeFiles.Contains(serveIndex) && kvUtils::EndsDelimiter(path)) {
            Response.SetAnswer(hrOK);
            Response.ContentType = "text/html";
            WebServeDir(Request.Path(), path, Response, Request);
        } else if (LastComponent(path).starts_with('.')) {
            // The final name is tested again because the smart lookup or a default document may
            // have changed it since the first check.
            Response.SetAnswer(hrForbidden);
        } else if (IsFile(path)) {
            Response.SendFile(path);
        } else {
            Response.SetAnswer(hrNotFound);
        }
        return;
    }
    Response.SetAnswer(hrRedirect);
    Response.Redirect = FolderAddress(Request);
    Response.SendHeader(true);
}

void WebServeDir(const std::string& Title, const std::string& Folder, TwebResponse& Response,
                 TmodRequest& /*Request*/) {
    Response.ContentType = kvMIME::ContentTypeOf("html");
    std::vector<std::string> lines{"<!DOCTYPE html>",
                                   "<html>",
                                   "<head>",
                                   "<title> Index of " + kvUtils::HTMLEncode(Title) + "</title>",
                                   "<link rel=\"icon\" href=\"data:,\" />",
                                   "<meta charset=\"UTF-8\" />",
                                   "<style> body { font-family: monospace; } </style>",
                                   "</head>",
                                   "<body>",
                                   "<h3>Index of " + kvUtils::HTMLEncode(Title) + "</h3>",
                                   "<h4>Dirs</h4>",
                                   "<ul>"};
    // The name is encoded twice over for two places: "a&b" becomes "a%26b" in the link and
    // "a&amp;b" in the text. Links are relative, which works because WebServeFile() lists a folder
    // only under an address ending in "/".
    const auto entry = [&lines](const std::string& Name, bool IsFolder) {
        lines.insert(lines.end(), {"<li>",
                                   "<a href=\"" + kvUtils::URLEncodeComponent(Name) + (IsFolder ? "/" : "") + "\">" +
                                       kvUtils::HTMLEncode(Name) + "</a>",
                                   "<br/>", "</li>"});
    };
    const auto entries = [&entry, &Folder](bool Folders) {
        kvUtils::EnumFiles(
            [&entry, Folders](TObject*, const std::string& FileName, int32_t, bool, bool&) {
                if (!FileName.starts_with('.')) entry(FileName, Folders);
            },
            nullptr, Folder, "*.*", Folders ? TEnumFilesOptions{efDirectory} : TEnumFilesOptions{efFile});
    };
    // Added by hand, since the enumeration below skips every name that starts with a dot.
    entry("..", true);
    entries(true);
    lines.insert(lines.end(), {"</ul>", "<h4>Files</h4>", "<ul>"});
    entries(false);
    lines.insert(lines.end(), {"</ul>", "</body>", "</html>"});

    // Sent as one body with its length, so the connection may stay.
    const TkvBufferStream* stream = Response.Stream();
    // Falls back to CR LF when there is no stream or the stream has no line ending set.
    const std::string endOfLine = stream && !stream->EndOfLine().empty() ? stream->EndOfLine() : "\r\n";
    std::string body;
    for (const std::string& line : lines)
        body += line + endOfLine;
    Response.SendUTF8String(body);
}

// --- signed tokens -------------------------------------------------------------------------

bool IsJWT(std::string_view S) {
    // Tests the form only, three parts divided by two dots; JWTPayload() does the actual check.
    return !S.empty() && std::count(S.begin(), S.end(), '.') == 2;
}

std::string JWTEncode(std::string_view Payload, std::string_view Secret) {
    // The signature covers the encoded text of header and payload, dot included, which is the same
    // substring JWTPayload() signs again for comparison.
    const std::string signedPart = kvBase64::Base64Encode(kJWTHeader) + "." + kvBase64::Base64Encode(Payload);
    return signedPart + "." + kvOpenSSL::HmacSHA256Base64(Secret, signedPart);
}

// Returns the payload object, or null for a wrong form, a wrong signature, or a payload that is no
// JSON object. The header is not decoded, so the algorithm it names has no influence: the check is
// HMAC-SHA256 in each case. Claims such as an expiry time are left to the caller.
std::unique_ptr<TDON_Object> JWTPayload(std::string_view Token, std::string_view Secret) {
    if (std::count(Token.begin(), Token.end(), '.') != 2) return nullptr;
    const size_t first = Token.find('.');
    const size_t second = Token.find('.', first + 1);
    // For "h.p.s" first is 1 and second is 3, which gives "h.p" as the signed part, "p" as the
    // body and "s" as the signature.
    const std::string_view signedPart = Token.substr(0, second);
    const std::string_view body = Token.substr(first + 1, second - first - 1);
    const std::string_view signature = Token.substr(second + 1);

    // Compared in constant time: the time taken tells nothing of how much of
    // a forged signature was right.
    const std::string expected = kvOpenSSL::HmacSHA256Base64(Secret, signedPart);
    // The sizes must agree before the comparison, which reads expected.size() bytes from both.
    // Doing this ahead of decoding means that only text signed with Secret reaches the JSON
    // parser.
    if (expected.size() != signature.size() ||
        kvOpenSSL3API::CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) != 0)
        return nullptr;

    std::string payload;
    try {
        payload = kvBase64::Base64Decode(body);
    } catch (const Exception&) {
        // A body that does not decode is an ordinary refusal for the caller, not an exception.
        return nullptr;
    }
    if (payload.empty()) return nullptr;
    std::string error;
    std::unique_ptr<TDON_Pair> holder = kvDON::JsonParsePairString(payload, error, {jsoSafe});
    if (!error.empty() || !holder) return nullptr;
    std::unique_ptr<TDON_Value> root = holder->ReleaseValue();
    if (!root || root->DONKind() != TDON_Value::dkObject) return nullptr;
    // The cast is valid because the kind was checked above; release() passes ownership on to the
    // returned pointer.
    return std::unique_ptr<TDON_Object>(static_cast<TDON_Object*>(root.release()));
}

// --- the server certificate ----------------------------------------------------------------

std::string AcmeDirectoryURL = "https://acme-v02.api.letsencrypt.org/directory";
// The staging directory issues test certificates that browsers do not accept. Both addresses are
// plain variables, so a program can set another ACME directory before it renews.
std::string AcmeStagingDirectoryURL = "https://acme-staging-v02.api.letsencrypt.org/directory";

void RenewCertificate(const std::string& Domain, const std::string& EMail, const std::string& CertificateFile,
                      const std::string& PrivateKeyFile, const std::string& ChallengePath, bool Staging,
                      const TacmeLog& OnLog) {
    if (Domain.empty() || EMail.empty()) throw Exception("Domain and EMail must be defined");
    // An ACME account exists only at the directory where it was registered, so staging keeps its
    // own files: "acme-account-staging.key" beside "acme-account.key".
    const std::string suffix = Staging ? "-staging" : "";
    // The account files live in the certificate's folder, so that folder has to be writable and
    // kept between renewals for the account to be used again.
    const std::string folder = kvUtils::IncludePathDelimiter(std::filesystem::path(CertificateFile).parent_path().string());
    AcmeRenewCertificate(Domain, EMail, CertificateFile, PrivateKeyFile, folder + "acme-account" + suffix + ".key",
                         folder + "acme-account" + suffix + ".kid", ChallengePath, OnLog,
                         Staging ? AcmeStagingDirectoryURL : AcmeDirectoryURL);
}

TDateTime GetCertExpiryDate(const std::string& FileName) {
    return CertExpiryDateFromFile(FileName);
}

int GetCertDaysLeft(const std::string& FileName) {
    return CertDaysLeft(FileName);
}

} // namespace kvWebModules
