#pragma once

// The web module (a topic header of kvWebElements.h): the module that owns a web
// application, the command that answers its requests, the response with its
// session cookie, live connections (attachments) and API items.

#include "base/net/kvMultipartData.h"
#include "base/net/kvWebModules.h"
#include "base/web/kvWebElementsSchemas.h"

#include <mutex>

// The session of one request. Its id comes from the "session" cookie only.
class TkvwSession : public TObject {
public:
    std::string ClassName() const override { return "TkvwSession"; }

    const std::string& ID() const { return FID; }
    void SetID(const std::string& Value);
    TObject* Instance() const { return FInstance; }
    void SetInstance(TObject* Value) { FInstance = Value; }
    bool Changed() const { return FChanged; }
    const std::string& Domain() const { return FDomain; }
    void SetDomain(const std::string& Value);
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& Value);
    Integer Age() const { return FAge; }
    void SetAge(Integer Value);
    void Reset() { FChanged = false; }

private:
    std::string FID;
    TObject* FInstance = nullptr;
    bool FChanged = false;
    std::string FDomain;
    std::string FPath;
    Integer FAge = 86400;
};

class TkvwResponse : public TwebResponse {
public:
    explicit TkvwResponse(TmodRequest* ARequest);
    std::string ClassName() const override { return "TkvwResponse"; }
    TkvwSession& Session() { return FSession; }

protected:
    // The "session" cookie when the session changed: HttpOnly, SameSite=Lax,
    // Secure over TLS, max-age the session's age (0 for an empty id).
    void DoSendHeader() override;

private:
    TkvwSession FSession;
};

// One live connection of a page.
class TkvwAttachment : public TkvNamedObject {
public:
    TkvwAttachment(TkvwSchema* ASchema, TkvBufferStream* AStream) : Schema(ASchema), Stream(AStream) {}
    std::string ClassName() const override { return "TkvwAttachment"; }

    bool Interactive() const { return FInteractive.load(); }
    bool Terminated() const { return FTerminated.load(); }
    TkvwSchema* Schema;
    TkvBufferStream* Stream; // not owned

    // The text and the stream's end of line.
    void SendMessage(const std::string& S);
    // Closes the stream both ways; the loop then ends.
    void Terminate();
    // Reads and answers messages until the connection ends.
    virtual void Loop();

protected:
    virtual void SetTerminated() {}

private:
    std::atomic<bool> FInteractive{false};
    std::atomic<bool> FTerminated{false};
    std::mutex FSendLock; // one message at a time on the stream
};

class TkvwAttachments : public TkvNamedObjectList<TkvwAttachment> {
public:
    std::string ClassName() const override { return "TkvwAttachments"; }
    std::shared_mutex& Lock() { return FLock; }

    void Add(std::unique_ptr<TkvwAttachment> A);
    // Removes and frees A.
    void Remove(TkvwAttachment* A);
    void Terminate();
    // To every attachment named AttachmentName (ignoring case) or unnamed.
    void SendMessage(const std::string& AttachmentName, const std::string& Message);
    void SendMessage(const std::string& Message) { SendMessage("", Message); }

private:
    std::shared_mutex FLock;
};

class TkvwMessage : public TObject {
public:
    std::string ClassName() const override { return "TkvwMessage"; }
    std::string Content;
};

class TkvwMessages : public TkvObjectList<TkvwMessage> {
public:
    std::string ClassName() const override { return "TkvwMessages"; }
    void Add(const std::string& S);
};

using TExecuteProc = std::function<void(TkvwContext& Ctx, bool& Result)>;

// An API item of a schema: answers a method and a path before any page is
// composed.
class TkvwAPIitem : public TkvNamedObject {
public:
    TkvwAPIitem(const std::string& AName, std::vector<std::string> AMethods, const std::string& APath,
                TExecuteProc AOnExecute);
    TkvwAPIitem(const std::string& AMethod, const std::string& APath, TExecuteProc AOnExecute);
    std::string ClassName() const override { return "TkvwAPIitem"; }

    const std::vector<std::string>& Methods() const { return FMethods; }
    const std::string& Path() const { return FPath; }
    bool Execute(TkvwContext& Ctx);

protected:
    // An item without OnExecute does its work here.
    virtual void DoExecute(TkvwContext& /*Ctx*/, bool& /*Result*/) {}

private:
    std::vector<std::string> FMethods;
    std::string FPath;
    TExecuteProc FOnExecute;
};

class TkvwAPI : public TkvNamedObjectList<TkvwAPIitem> {
public:
    std::string ClassName() const override { return "TkvwAPI"; }
    template <typename T = TkvwAPIitem>
    T* Add(const std::string& Name, const std::string& Method, const std::string& Path) {
        auto item = std::make_unique<T>(Name, std::vector<std::string>{Method}, Path, nullptr);
        T* added = item.get();
        TkvNamedObjectList<TkvwAPIitem>::Add(std::move(item));
        return added;
    }
    TkvwAPIitem* Add(std::unique_ptr<TkvwAPIitem> Item) {
        TkvwAPIitem* added = Item.get();
        TkvNamedObjectList<TkvwAPIitem>::Add(std::move(Item));
        return added;
    }
    // The first item whose methods are empty or hold Method (ignoring case)
    // and whose path is Path or a prefix of Path followed by "/".
    TkvwAPIitem* FindApi(const std::string& Method, const std::string& Path) const;
};

// A module of the module server that serves one web application.
class TkvwWebModule : public TmodWebModule {
public:
    TkvwWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    ~TkvwWebModule() override;
    std::string ClassName() const override { return "TkvwWebModule"; }

    TkvwWeb& Web() { return *FWeb; }
    std::string GetDefaultURL() override;
    virtual std::unique_ptr<TkvwRenderer> CreateRenderer();
    // The reader of a form-data body: its uploads go to the private folder's
    // "temp", or without a private folder to a folder of the module's own
    // under the temp folder (mode 0700, removed with the module). The
    // command reads it within MaxUploadSize (413 past it) and removes, when
    // the request ends, every upload the page did not keep (TMPDFile::Keep).
    virtual std::unique_ptr<TkvMultipartData> CreateFormData(const std::string& Boundary);
    void Start() override;
    void Stop() override;

    // Origins (besides the page's own) whose pages may open live connections.
    TStringList AllowedOrigins;

protected:
    void InitItems() override;
    void DoMatched(TmodRequest& Request) override;

private:
    // Where the uploads of a form-data body go.
    std::string UploadFolder();

    std::unique_ptr<TkvwWeb> FWeb;
    std::once_flag FOwnUploadsMade;
    std::string FOwnUploads; // made by UploadFolder, removed by the destructor
};

class TkvwWebCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;
    std::string ClassName() const override { return "TkvwWebCommand"; }

    TkvwWebModule* Module() const;
    TkvwResponse* Response() const;
    std::unique_ptr<TmodResponse> CreateResponse() override;

    // The requests served, counted across commands.
    static std::atomic<Integer> RendererID;

protected:
    void RespondResult(TmodRespondResult& Result) override;

private:
    // The upgrade comes from a page of this host (or an allowed origin) and
    // carries a session.
    bool MayAttach(TkvwContext& Ctx) const;
};
