#pragma once

// The file server's web module (name "fileserver", alias "fs") and its JSON
// API: "auth" (GET status, POST log-in), "files" (GET list, POST upload),
// "file/<name>" (GET download, DELETE, POST/PUT/COPY copy) and
// "meta/<name>" (GET, POST). Errors answer HTTP 200 with
// {"type":"error","state":"<code>","message":...}; OPTIONS answers 204
// before any authentication. The storage rules are vqFileServer's.
//
// Downloads carry "X-Content-Type-Options: nosniff" and a sandboxing
// Content-Security-Policy, and types a browser would run (HTML, SVG,
// scripts, XML) always go as attachments: an uploader's MIME type never
// turns a stored file into a page of this site. Requests on one stored
// name are serialised, so a file and its metadata always describe each
// other.

#include "base/web/kvWebElements.h"

#include <mutex>
#include <string>

class TFileServerModule : public TkvwWebModule {
public:
    TFileServerModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    std::string ClassName() const override { return "TFileServerModule"; }
    // Storage root, temporary and cache folders made, their paths logged.
    void Start() override;
    // Uploads go to the storage's temporary folder under new ids.
    std::unique_ptr<TkvMultipartData> CreateFormData(const std::string& Boundary) override;

    std::string StorageDir;

protected:
    void InitItems() override;
};

// The API routes: each answers in its DoExecute.
class TFSAuthSchema : public TkvwSchema {
    KVW_SCHEMA_CLASS(TFSAuthSchema, "TFSAuthSchema", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;

protected:
    void DoExecute(TkvwContext& Ctx, bool& Result) override;
};

class TFSFilesSchema : public TkvwSchema {
    KVW_SCHEMA_CLASS(TFSFilesSchema, "TFSFilesSchema", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;

protected:
    void DoExecute(TkvwContext& Ctx, bool& Result) override;
};

class TFSFileSchema : public TkvwSchema {
    KVW_SCHEMA_CLASS(TFSFileSchema, "TFSFileSchema", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;

protected:
    void DoExecute(TkvwContext& Ctx, bool& Result) override;
};

class TFSMetaSchema : public TkvwSchema {
    KVW_SCHEMA_CLASS(TFSMetaSchema, "TFSMetaSchema", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;

protected:
    void DoExecute(TkvwContext& Ctx, bool& Result) override;
};

namespace vqFileServerModule {

// The lock of one stored name of a folder: work on a file and its metadata
// holds it (the API's routes and the pages' actions alike).
std::mutex& NameLock(const std::string& Folder, const std::string& Name);

// The file name a route addresses: the request path after the route name,
// leading "/" removed, up to the next "/".
std::string RouteFileName(const TkvwContext& Ctx);

} // namespace vqFileServerModule
