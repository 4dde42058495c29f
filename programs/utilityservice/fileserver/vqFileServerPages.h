#pragma once

// The file server's pages in the service's page frame: "browse" (the
// module's default page: upload by the file picker or by dropping files,
// find, preview, download, delete and annotate the files of the signed-in
// user's own root) and "apidoc" (the JSON API's routes, from fileserver.json
// beside the program, else the built-in copy).
//
// The pages are for users who signed in; an API key reaches the files
// through the JSON API only, with its own rights. The page actions
// ("browse/delete", "browse/savemeta") take a plain stored name and act in
// the caller's root only; cross-site posts are refused by the frame.

#include "programs/utilityservice/home/vqHome.h"

#include "programs/utilityservice/fileserver/vqFileServer.h"

#include <string>

// Adds the file server's section to the side bar.
class TFSLayoutSchema : public TSessionSchema {
    KVW_SCHEMA_CLASS(TFSLayoutSchema, "TFSLayoutSchema", TSessionSchema)
public:
    using TSessionSchema::TSessionSchema;
    void BuildSideBar(TkvwContext& Ctx) override;

protected:
    bool AllowAPIKeys() const override { return false; }
};

class TFSDashboardSchema : public TFSLayoutSchema {
    KVW_SCHEMA_CLASS(TFSDashboardSchema, "TFSDashboardSchema", TFSLayoutSchema)
public:
    using TFSLayoutSchema::TFSLayoutSchema;

protected:
    void DoRequired(TkvwContext& Ctx) override;
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void RenderBrowsePage(TkvwContext& Ctx);
    void DeleteAction(TkvwContext& Ctx);
    void SaveMetaAction(TkvwContext& Ctx);
    // The caller's root, after the access check and the name checks; empty
    // when an error was answered.
    std::string CheckedFile(TkvwContext& Ctx, std::string& Name);
};

class TFSAPIDocSchema : public TFSLayoutSchema {
    KVW_SCHEMA_CLASS(TFSAPIDocSchema, "TFSAPIDocSchema", TFSLayoutSchema)
public:
    using TFSLayoutSchema::TFSLayoutSchema;

protected:
    void DoComposePage(TkvwContext& Ctx) override;
};

namespace vqFileServerPages {

// "1023 B", "1.5 KB", ... up to "TB", two decimals at most.
std::string FormatSize(Int64 ABytes);
// The Bootstrap Icons class of a MIME type.
std::string FileIconClass(const std::string& AMime);

// The browse page's query: q, sort, order, page (at least 1), limit (20
// when missing, not a number, below 5 or above 200), edit.
struct TBrowseQuery {
    std::string Query;
    std::string Sort;
    std::string Order;
    Integer Page = 1;
    Integer Limit = 20;
    std::string Edit;
};
TBrowseQuery ReadBrowseQuery(const TkvwContext& Ctx);

// The pager's numbers: from max(1, page - 2) to min(pages, page + 2).
struct TPager {
    Int64 Count = 0;
    Int64 Pages = 0;
    Integer Page = 1;
};
TPager PagerOf(Int64 ACount, Integer APage, Integer ALimit);

} // namespace vqFileServerPages
