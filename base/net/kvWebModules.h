#pragma once

// The web layer of the module server: an HTTP server of web modules, the
// modules (static files, redirects, forwarding to https, not found, an event
// procedure), the commands that answer each HTTP method, a process-wide
// registry of named web servers, the mapping of URL paths onto files, and
// HS256-signed tokens.
//
//   auto server = rtl::New<TmodWebServer>();
//   server->SetPort("8080");
//   server->AddFileModule("files", "/srv/site/files");   // GET /files/...
//   server->SetFallbackRedirect("/files/");              // GET / elsewhere
//   kvWebModules::WebServers().AddServer("site", std::move(server), {wsoDefault});
//   kvWebModules::WebServers().Start();
//
// Files are served only from inside a module's document root (PublicPath):
// URL paths are resolved and their real paths compared with the root's, and
// a path with a segment that starts with "." (".git", ".env") is refused
// with 403, except the ".well-known" segment. A document that is not found
// answers 401; a folder asked for without its trailing "/" is redirected to
// it. Folder listings escape every name and URL-encode every link.
//
// PUT, DIR and DELETE are never registered by the modules here: an owner
// that wants them registers them on a module it guards itself. PUT takes the
// last component of its "FileName" parameter as a plain file name (no
// dot-files), refuses bodies over the module's MaxUploadSize with 413 and
// replaces the target only once the whole body has arrived. INFO tells the
// program's path only in developer mode (kvUtils::DeveloperMode), else 404.
//
// Servers are configured (modules, port, TLS) before they start; the
// modules and their lists are read by the connection threads without locks.
// The registry is filled and started by one thread.

#include "base/commons/kvClasses.h"
#include "base/commons/kvDON.h"
#include "base/net/kvACME.h"
#include "base/net/kvModules.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>

// What a file module serves: serveIndex allows folder listings, serveSmart
// lets a missing path fall back to its nearest existing parent, serveDefault
// serves a folder's default document. serveEnabled and serveIndexRoot are
// kept for callers.
enum TmodServeFile : int { serveEnabled, serveIndex, serveIndexRoot, serveSmart, serveDefault };
using TmodServeFiles = TSet<TmodServeFile, 8>;

// How a sent file is presented (for callers).
enum TSendFileDisposition : int { sdDefault, sdInline, sdAttachment };

// Flags kept on a web module for its owners.
enum TModuleOption : int { moduleInternal, moduleSubModule };
using TModuleOptions = TSet<TModuleOption, 8>;

// How a server enters the registry: owned by it, and as its default.
enum TWebServersOption : int { wsoOwnIt, wsoDefault };
using TWebServersOptions = TSet<TWebServersOption, 8>;

// The procedure of an event server: answers every request of its module.
class TmodWebEventProc {
public:
    virtual ~TmodWebEventProc() = default;
    virtual void Invoke(TwebRequest& Request, TwebResponse& Response, TmodRespondResult& Result) = 0;
};

// The largest body a PUT stores unless its module says otherwise: 64 MiB.
inline constexpr Int64 kDefaultMaxUploadSize = Int64(64) * 1024 * 1024;

// --- modules --------------------------------------------------------------------------------

// A module of a web server. Keep-alive follows the client (ovUndefined),
// bodies are not compressed, WebSocket upgrades are allowed; it accepts
// HTTP/1.0 and HTTP/1.1.
class TmodWebModule : public TmodModule {
public:
    TmodWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    std::string ClassName() const override { return "TmodWebModule"; }
    void Created() override;

    // Origins allowed for cross-origin requests.
    const TStringList& Origins() const { return *FOrigins; }
    void SetOrigins(const TStrings& Value) { FOrigins->Assign(Value); }
    // The document root.
    const std::string& PublicPath() const { return FPublicPath; }
    void SetPublicPath(const std::string& Value) { FPublicPath = Value; }
    const std::string& PrivatePath() const { return FPrivatePath; }
    void SetPrivatePath(const std::string& Value) { FPrivatePath = Value; }
    const std::string& LanguageSection() const { return FLanguageSection; }
    void SetLanguageSection(const std::string& Value) { FLanguageSection = Value; }
    TModuleOptions Options() const { return FOptions; }
    void SetOptions(TModuleOptions Value) { FOptions = Value; }
    // The host name and URL prefix of GetDefaultURL.
    std::string Domain;
    std::string Namespace;
    // The largest body a PUT command of this module stores, in bytes.
    Int64 MaxUploadSize = kDefaultMaxUploadSize;

    // "http://" or "https://", Domain (else "localhost"), ":" and the used
    // port unless it is the scheme's (443 secure, a configured 80 plain),
    // then "/" Namespace and "/" alias when they are set.
    virtual std::string GetDefaultURL();
    // The module's log, then the server's.
    void Log(const std::string& S) override;

protected:
    // A request without a command: "HTTP/1.1 500 Internal Server Error" and
    // an empty line on the connection; handled.
    void InternalError(TmodRequest& Request, bool& Handled) override;

private:
    std::unique_ptr<TStringList> FOrigins;
    std::string FPublicPath;
    std::string FPrivatePath;
    std::string FLanguageSection;
    TModuleOptions FOptions;
};

// Static files of PublicPath: GET (also the fallback), POST, OPTIONS, INFO.
class TmodWebFileModule : public TmodWebModule {
public:
    TmodWebFileModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    std::string ClassName() const override { return "TmodWebFileModule"; }

    TmodServeFiles ServeFiles{serveEnabled, serveIndex, serveSmart, serveDefault};
    // Tried in order for a folder: "index.html", "index.htm", "default.html",
    // "default.htm".
    const TStringList& DefaultDocuments() const { return *FDefaultDocuments; }
    void SetDefaultDocuments(const TStrings& Value) { FDefaultDocuments->Assign(Value); }

    // Exception "Home path not set!" without a PublicPath.
    void Started() override;

protected:
    void InitItems() override;

private:
    std::unique_ptr<TStringList> FDefaultDocuments;
};

// Redirects the site root to RedirectTo; every other path is not found.
class TmodRedirectModule : public TmodWebModule {
public:
    using TmodWebModule::TmodWebModule;
    std::string ClassName() const override { return "TmodRedirectModule"; }
    std::string RedirectTo;

protected:
    void InitItems() override;
};

// Redirects every request to the same host and URI over https.
class TmodForwardHttpsModule : public TmodWebModule {
public:
    using TmodWebModule::TmodWebModule;
    std::string ClassName() const override { return "TmodForwardHttpsModule"; }
    // The port the https location carries; empty (or "443") for none.
    std::string HttpsPort;

protected:
    void InitItems() override;
};

// Answers "404 Not Found" to everything.
class TmodNotFoundModule : public TmodWebModule {
public:
    using TmodWebModule::TmodWebModule;
    std::string ClassName() const override { return "TmodNotFoundModule"; }

protected:
    void InitItems() override;
};

// Hands every request to Proc.
class TmodWebEventModule : public TmodWebModule {
public:
    using TmodWebModule::TmodWebModule;
    std::string ClassName() const override { return "TmodWebEventModule"; }
    std::shared_ptr<TmodWebEventProc> Proc;

protected:
    void InitItems() override;
};

// The modules of a web server: requests are TwebRequest objects, and their
// command is their HTTP method.
class TmodWebModules : public TmodModules {
public:
    using TmodModules::TmodModules;
    std::string ClassName() const override { return "TmodWebModules"; }

    std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream) override;
    void ParseHead(TmodRequest& Request, const std::string& Line) override;
};

// --- servers --------------------------------------------------------------------------------

// A module server of web modules, on port "80" until told otherwise.
class TmodWebServer : public TmodModuleServer {
public:
    // Stopped before its modules' list of web modules goes.
    ~TmodWebServer() override;
    std::string ClassName() const override { return "TmodWebServer"; }

    TmodWebModules& Modules() const { return static_cast<TmodWebModules&>(TmodModuleServer::Modules()); }

    // A file module named and aliased Alias on HomeDir (level -1), unless a
    // module of that name exists.
    void AddFileModule(const std::string& Alias, const std::string& HomeDir);
    // A file module "well-known" aliased ".well-known" on HomeDir (where ACME
    // challenge files are written), unless it exists or HomeDir is empty.
    void AddChallengeAcme(const std::string& HomeDir);
    // A forward-to-https module "ForwardHttps" without alias, unless it exists.
    void AddRedirectHttps();
    // The first redirect module (else a new one "redirect" without alias)
    // redirects the site root to ToLocation.
    void SetFallbackRedirect(const std::string& ToLocation);
    // A not-found module "notfound" without alias, unless the list has one.
    void SetNotfound();

protected:
    std::unique_ptr<TmodModules> CreateModules() override;
};

// A web server whose one module "web" (alias "doc") hands every request to
// Proc.
class TmodWebEventServer : public TmodWebServer {
public:
    TmodWebEventServer(const std::string& APort, std::shared_ptr<TmodWebEventProc> AProc);
    // Stopped before the procedure goes.
    ~TmodWebEventServer() override;
    std::string ClassName() const override { return "TmodWebEventServer"; }
    void Created() override;

private:
    std::shared_ptr<TmodWebEventProc> FProc;
};

// --- commands -------------------------------------------------------------------------------

// Base of the file commands: the response's PublicPath is the module's.
class TwebFileCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;
    std::string ClassName() const override { return "TwebFileCommand"; }
    // The module as a web module; nullptr for another kind.
    TmodWebModule* WebModule() const;

protected:
    void Prepare(TmodRespondResult& Result) override;
};

// A file, a folder's default document or its listing (WebServeFile).
class TwebGetPostCommand : public TwebFileCommand {
public:
    using TwebFileCommand::TwebFileCommand;
    std::string ClassName() const override { return "TwebGetPostCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// The allowed methods and the cross-origin fields; no document.
class TwebOptionCommand : public TwebGetPostCommand {
public:
    using TwebGetPostCommand::TwebGetPostCommand;
    std::string ClassName() const override { return "TwebOptionCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// The program's path, in developer mode only (else 404).
class TmodServerInfoCommand : public TwebFileCommand {
public:
    using TwebFileCommand::TwebFileCommand;
    std::string ClassName() const override { return "TmodServerInfoCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// Stores the body as the file named by the "FileName" parameter in the
// public path (see the unit comment).
class TwebPutCommand : public TwebFileCommand {
public:
    using TwebFileCommand::TwebFileCommand;
    std::string ClassName() const override { return "TwebPutCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// The command line "OK", then "<n>: <name>" for each file of the public path
// that matches the "Filter" parameter (default "*.*"), dot-files left out.
class TmodDirCommand : public TwebFileCommand {
public:
    using TwebFileCommand::TwebFileCommand;
    std::string ClassName() const override { return "TmodDirCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// Deletes the file the path names inside the public path and writes the
// command line "OK" (also when there was no such file); 403 for a path
// outside it, a dot segment, a name that is no plain file name, or
// something that is not a file.
class TmodDeleteFileCommand : public TwebFileCommand {
public:
    using TwebFileCommand::TwebFileCommand;
    std::string ClassName() const override { return "TmodDeleteFileCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// Calls the event module's Proc.
class TmodHttpEventCommand : public TwebFileCommand {
public:
    using TwebFileCommand::TwebFileCommand;
    std::string ClassName() const override { return "TmodHttpEventCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// "/" (or an empty path) to the module's RedirectTo; 404 otherwise.
class TmodRedirectCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;
    std::string ClassName() const override { return "TmodRedirectCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// "https://" + host [":" HttpsPort] + the URI as sent.
class TmodForwardHttpsCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;
    std::string ClassName() const override { return "TmodForwardHttpsCommand"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// "404 Not Found" as text.
class Tmod404Command : public TwebCommand {
public:
    using TwebCommand::TwebCommand;
    std::string ClassName() const override { return "Tmod404Command"; }

protected:
    void RespondResult(TmodRespondResult& Result) override;
};

// --- the registry ---------------------------------------------------------------------------

// A named server of the registry; frees its server when it owns it.
class TWebServerItem : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TWebServerItem"; }

    bool OwnIt() const { return FOwned != nullptr; }
    TmodWebServer* Server() const { return FServer; }
    // A server exists and is active.
    bool Started() const;
    // The server's Start (without waiting), Stop and Disconnect, when there
    // is a server.
    void Start();
    void Stop();
    void Disconnect();

private:
    friend class TWebServers;
    TmodWebServer* FServer = nullptr; // not owned unless FOwned holds it
    std::unique_ptr<TmodWebServer> FOwned;
};

// Named web servers (names ignore case); owns its items.
class TWebServers : public TkvNamedObjectList<TWebServerItem> {
public:
    TWebServers() : TkvNamedObjectList<TWebServerItem>(1024) {}
    // Every server it owns is stopped before any of them is freed (the
    // process-wide registry goes at exit).
    ~TWebServers() override;
    std::string ClassName() const override { return "TWebServers"; }

    // An item named Name for the server, which takes the name too (Exception
    // "Server is active you cannot change the name" when it is active under
    // another one, and nothing is added). This form owns the server.
    Integer AddServer(const std::string& Name, std::unique_ptr<TmodWebServer> Server, TWebServersOptions Options);
    // The same for a server the caller keeps (wsoOwnIt does not apply).
    Integer AddServer(const std::string& Name, TmodWebServer* Server, TWebServersOptions Options);
    // The server marked default, else the first item's; Exception "No web
    // server" when the registry is empty.
    TmodWebServer* Default() const;
    void SetDefault(TmodWebServer* Value) { FDefault = Value; }
    // The server of the item at Index.
    TmodWebServer* Servers(Int64 Index) const { return Items(Index)->Server(); }
    // Follows the last Start or Stop of the whole registry.
    bool Started() const { return FStarted; }

    // Starts (without waiting) every enabled server, then Started.
    void Start();
    // Stops every active server, then not Started.
    void Stop();
    // Waits for the listener of every enabled server.
    void Wait();
    // Disconnects every active server.
    void Disconnect();

protected:
    void Removing(TWebServerItem* Item) override;

private:
    Integer AddItem(const std::string& Name, TmodWebServer* Server, std::unique_ptr<TmodWebServer> Owned,
                    TWebServersOptions Options);

    TmodWebServer* FDefault = nullptr; // not owned
    bool FStarted = false;
};

namespace kvWebModules {

// The process-wide registry, made on first use.
TWebServers& WebServers();

// --- URL paths and files -------------------------------------------------------------------

// Maps Path (a URL path, "/" or "\") onto Root: Result is the full path of
// Root + Path, "." and ".." resolved, a trailing delimiter kept. True when it
// exists and its real path is Root or below it. With Smart a path not found
// falls back to its parent, and so on; with nothing left Result is Root + "/"
// and the answer is whether Root is a folder.
bool WebFindDocument(const std::string& Root, const std::string& Path, std::string& Result, bool Smart);
// The same after Root is made a full path without a trailing delimiter and
// "\" becomes "/" in both.
bool WebExpandFile(const std::string& Root, const std::string& Path, std::string& Result, bool Smart);
// The first of Documents that is a file in Folder, as a full path; none:
// Folder + "/" + the first name (Folder + "/" for an empty list). Without a
// list Folder itself.
std::string FindDefaultDocument(const std::string& Folder, const TStrings* Documents);
// Path under Root: "" for "", a "../" path resolved, a "./", "/" or "\" at
// the start dropped, otherwise Root + "/" + Path.
std::string WebExpandToRoot(const std::string& Path, const std::string& Root);
// A segment of Path (split at "/" and "\") starts with "." and is neither
// "." nor ".." nor ".well-known".
bool IsHiddenWebPath(std::string_view Path);

// Serves the request's CurrentPath from the response's PublicPath (see the
// unit comment): a file, a default document, a listing, a redirect to the
// folder with "/", 401 when not found, 403 for dot segments and dot-files.
void WebServeFile(TwebResponse& Response, TmodRequest& Request, const TStrings* DefaultDocuments,
                  TmodServeFiles ServeFiles);
// The HTML listing of Folder: "..", its folders, then its files, names that
// start with "." left out; Title and names HTML-escaped, links URL-encoded.
void WebServeDir(const std::string& Title, const std::string& Folder, TwebResponse& Response, TmodRequest& Request);

// --- signed tokens -------------------------------------------------------------------------

// Not empty and exactly two ".".
bool IsJWT(std::string_view S);
// Base64 of {"alg":"HS256","typ":"JWT"} "." Base64 of Payload "." Base64 of
// the HMAC-SHA-256 of the two with Secret (standard Base64, "=" padded).
std::string JWTEncode(std::string_view Payload, std::string_view Secret);
// The payload's JSON object of a token signed with Secret; nothing for a
// wrong signature, a token not of three parts, an empty payload or one that
// is no JSON object.
std::unique_ptr<TDON_Object> JWTPayload(std::string_view Token, std::string_view Secret);

// --- the server certificate ----------------------------------------------------------------

// The directories of the ACME certificate authority, settings a program may
// change at its start.
extern std::string AcmeDirectoryURL;
extern std::string AcmeStagingDirectoryURL;

// A new certificate for Domain from the ACME directory (the staging one with
// Staging), proved over http-01 with a file in ChallengePath/acme-challenge.
// The account key and the account URL are kept beside CertificateFile in
// "acme-account.key" and "acme-account.kid" ("acme-account-staging.*" for
// staging). Raises Exception "Domain and EMail must be defined" without
// either, and the client's exceptions on any failure.
void RenewCertificate(const std::string& Domain, const std::string& EMail, const std::string& CertificateFile,
                      const std::string& PrivateKeyFile, const std::string& ChallengePath, bool Staging,
                      const TacmeLog& OnLog);
TDateTime GetCertExpiryDate(const std::string& FileName);
int GetCertDaysLeft(const std::string& FileName);

} // namespace kvWebModules
