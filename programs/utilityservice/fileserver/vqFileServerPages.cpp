#include "programs/utilityservice/fileserver/vqFileServerPages.h"

#include "programs/utilityservice/fileserver/vqFileServerModule.h"

#include "base/net/kvModules.h"
#include "base/web/kvwAPIDoc.h"
#include "base/web/kvwPreviews.h"

#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace vqFileServer;
using kvWebElements::ScriptJsonString;
using vqHome::EscapeHTML;
using vqHome::URLEncode;

namespace {

TkvTidyWriter& W(TkvwContext& Ctx) {
    return *Ctx.Writer();
}

std::string T(const TkvwContext& Ctx, const std::string& ID, const std::string& Default) {
    return Ctx._T(ID, Default);
}

std::string Param(const TkvwContext& Ctx, std::string_view Name) {
    const TwebRequest* request = Ctx.GetRequest();
    const TkvField* field = request ? request->Param(Name) : nullptr;
    return field ? rtl::Trim(field->GetAsString()) : std::string();
}

// The page's addresses: "<module>/browse", "<module>/browse/delete", ...
std::string Address(const TkvwContext& Ctx, const std::string& Part) {
    std::string module = vqHome::ModulePath(Ctx);
    if (!module.empty() && module.back() == '/') module.pop_back();
    return module + "/" + Part;
}

std::string Icon(const std::string& Classes) {
    return "<i class=\"" + Classes + "\"></i>";
}

bool FileExists(const std::string& Path) {
    std::error_code error;
    return fs::is_regular_file(Path, error);
}

} // namespace

namespace vqFileServerPages {

std::string FormatSize(Int64 ABytes) {
    if (ABytes < 1024) return std::to_string(ABytes) + " B";
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(ABytes);
    int unit = -1;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Up to two decimals, trailing zeros dropped ("0.##").
    const long long hundredths = std::llround(value * 100);
    std::string text = std::to_string(hundredths / 100);
    if (const long long fraction = hundredths % 100; fraction != 0) {
        text += "." + std::string(fraction < 10 ? "0" : "") + std::to_string(fraction);
        while (text.back() == '0')
            text.pop_back();
    }
    return text + " " + units[unit];
}

std::string FileIconClass(const std::string& AMime) {
    const std::string mime = rtl::LowerCase(AMime);
    if (mime.starts_with("image/")) return "bi bi-file-earmark-image";
    if (mime.starts_with("video/")) return "bi bi-file-earmark-play";
    if (mime.starts_with("audio/")) return "bi bi-file-earmark-music";
    if (mime.find("pdf") != std::string::npos) return "bi bi-file-earmark-pdf";
    if (mime.starts_with("text/")) return "bi bi-file-earmark-text";
    return "bi bi-file-earmark";
}

TBrowseQuery ReadBrowseQuery(const TkvwContext& Ctx) {
    TBrowseQuery query;
    query.Query = Param(Ctx, "q");
    query.Sort = Param(Ctx, "sort");
    query.Order = Param(Ctx, "order");
    query.Page = std::max<Integer>(rtl::StrToIntDef(Param(Ctx, "page"), 1), 1);
    query.Limit = rtl::StrToIntDef(Param(Ctx, "limit"), 20);
    if (query.Limit < 5 || query.Limit > 200) query.Limit = 20;
    query.Edit = Param(Ctx, "edit");
    return query;
}

TPager PagerOf(Int64 ACount, Integer APage, Integer ALimit) {
    TPager pager;
    pager.Count = ACount;
    pager.Pages = (ACount + ALimit - 1) / ALimit;
    pager.Page = APage;
    if (pager.Pages > 0 && pager.Page > pager.Pages) pager.Page = static_cast<Integer>(pager.Pages);
    return pager;
}

} // namespace vqFileServerPages

using namespace vqFileServerPages;

// --- the side bar ---------------------------------------------------------------------------------

void TFSLayoutSchema::BuildSideBar(TkvwContext& Ctx) {
    auto* accordion = New<THTML::TAccordion>(SideBar(), TkvwElementKinds{});
    accordion->ID = "fs-side";
    accordion->AlwaysOpen = true;
    auto* section = New<THTML::TAccordionSection>(accordion, TkvwElementKinds{});
    section->ID = "fs-files";
    section->Caption = T(Ctx, "fs.nav.files", "Files");
    section->Image.SetSymbol("bi bi-folder2-open");
    section->Expanded = true;
    auto* browse = New<THTML::TLink>(section, Address(Ctx, "browse") + "/", T(Ctx, "fs.browse.title", "My Files"));
    browse->Image.SetSymbol("bi bi-folder2-open");
    browse->Active = rtl::SameText(Name, "browse");
    auto* api = New<THTML::TLink>(section, Address(Ctx, "apidoc") + "/", T(Ctx, "fs.api.title", "API Documentation"));
    api->Image.SetSymbol("bi bi-code-square");
    api->Active = rtl::SameText(Name, "apidoc");
}

// --- the API documentation -------------------------------------------------------------------------

void TFSAPIDocSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "fs.api.title", "API Documentation");
    auto* doc = New<TAPIDoc>(Main(), TkvwElementKinds{});
    doc->ID = "fs-apidoc";
    std::string base = vqHome::ModulePath(Ctx);
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    doc->BaseURL = base;
    doc->Options = {adoShowSidebar, adoShowSearch, adoShowTryIt, adoShowDownload, adoShowCurl, adoBodyFields};
    TCore& core = vqCore::Core();
    const std::string file = core.ProgramPath() + "fileserver.json";
    if (FileExists(file)) {
        doc->LoadFromFile(file);
    } else if (const std::string* builtIn = kvModules::FindResource("FILESERVER_JSON")) {
        std::string content = *builtIn;
        for (size_t at = content.find("@BASEURL@"); at != std::string::npos; at = content.find("@BASEURL@", at))
            content.replace(at, 9, base);
        doc->SpecContent = content;
    } else {
        doc->LoadFromFile(file);
    }
}

// --- the browse page ------------------------------------------------------------------------------

void TFSDashboardSchema::DoRequired(TkvwContext& Ctx) {
    TFSLayoutSchema::DoRequired(Ctx);
    TkvwPreview::Require(Ctx);
}

void TFSDashboardSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "delete", "delete", [this](TkvwContext& C) { DeleteAction(C); });
    New<THTML::TAction>(Document(), "savemeta", "savemeta", [this](TkvwContext& C) { SaveMetaAction(C); });
}

void TFSDashboardSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "fs.browse.title", "My Files");
    New<THTML::TOutput>(Main(), [this](TkvwScope&, TkvwContext& C) { RenderBrowsePage(C); })->ID = "fs-browse";
}

namespace {

void RenderUploadCard(TkvwContext& Ctx) {
    auto& w = W(Ctx);
    w.WriteLn("<div class=\"card mb-3\" id=\"fs-upload-card\"><div class=\"card-header\">" +
              Icon("bi bi-cloud-arrow-up") + " " + EscapeHTML(T(Ctx, "fs.browse.upload", "Upload a file")) +
              "</div><div class=\"card-body\" id=\"fs-drop\">");
    w.WriteLn("<form id=\"fs-upload-form\" action=\"" + EscapeHTML(Address(Ctx, "files")) +
              "\" method=\"post\" enctype=\"multipart/form-data\" onsubmit=\"return fsUpload(event)\" "
              "class=\"row g-2 align-items-end\">");
    w.WriteLn("<div class=\"col-md-4\"><label class=\"form-label\" for=\"fs-file\">" +
              EscapeHTML(T(Ctx, "fs.browse.file", "File")) +
              "</label><input class=\"form-control\" type=\"file\" id=\"fs-file\" name=\"file\" required></div>");
    w.WriteLn("<div class=\"col-md-4\"><label class=\"form-label\" for=\"fs-note\">" +
              EscapeHTML(T(Ctx, "fs.note", "Note")) +
              "</label><input class=\"form-control\" type=\"text\" id=\"fs-note\" name=\"note\"></div>");
    const auto check = [&](const char* ID, const char* Name, const std::string& Caption) {
        w.WriteLn(std::string("<div class=\"col-auto\"><div class=\"form-check\"><input class=\"form-check-input\" "
                              "type=\"checkbox\" id=\"") +
                  ID + "\" name=\"" + Name + "\" value=\"1\"><label class=\"form-check-label\" for=\"" + ID + "\">" +
                  EscapeHTML(Caption) + "</label></div></div>");
    };
    check("fs-overwrite", "overwrite", T(Ctx, "fs.browse.overwrite", "Overwrite"));
    check("fs-useuuid", "UseUUID", T(Ctx, "fs.browse.useuuid", "Use UUID"));
    const std::string upload = T(Ctx, "fs.browse.upload", "Upload a file");
    w.WriteLn("<div class=\"col-auto\"><button type=\"submit\" class=\"btn btn-primary\" title=\"" +
              EscapeHTML(upload) + "\">" + Icon("bi bi-upload") + " " + EscapeHTML(upload) + "</button></div>");
    w.WriteLn("</form></div></div>");
}

void RenderFilterCard(TkvwContext& Ctx, const TBrowseQuery& Query) {
    auto& w = W(Ctx);
    w.WriteLn("<div class=\"card mb-3\"><div class=\"card-body\"><form id=\"fs-filter-form\" method=\"get\" action=\"" +
              EscapeHTML(Address(Ctx, "browse") + "/") + "\" class=\"row g-2 align-items-end\">");
    w.WriteLn("<div class=\"col-md-4\"><label class=\"form-label\" for=\"fs-q\">" +
              EscapeHTML(T(Ctx, "fs.browse.search", "Search")) +
              "</label><input class=\"form-control\" type=\"search\" id=\"fs-q\" name=\"q\" value=\"" +
              EscapeHTML(Query.Query) + "\" placeholder=\"" +
              EscapeHTML(T(Ctx, "fs.browse.search_hint", "Name, note or type")) + "\"></div>");
    const auto select = [&](const char* ID, const char* Name, const std::string& Caption,
                            const std::vector<std::pair<std::string, std::string>>& Options,
                            const std::string& Selected) {
        w.WriteLn(std::string("<div class=\"col-auto\"><label class=\"form-label\" for=\"") + ID + "\">" +
                  EscapeHTML(Caption) + "</label><select class=\"form-select\" id=\"" + ID + "\" name=\"" + Name +
                  "\">");
        for (const auto& [value, caption] : Options)
            w.WriteLn("<option value=\"" + EscapeHTML(value) + "\"" + (value == Selected ? " selected" : "") + ">" +
                      EscapeHTML(caption) + "</option>");
        w.WriteLn("</select></div>");
    };
    select("fs-sort", "sort", T(Ctx, "fs.browse.sort", "Sort by"),
           {{"name", T(Ctx, "fs.browse.name", "Name")},
            {"size", T(Ctx, "fs.browse.size", "Size")},
            {"created", T(Ctx, "fs.browse.created", "Created")},
            {"updated", T(Ctx, "fs.browse.updated", "Updated")},
            {"mime", T(Ctx, "fs.browse.type", "Type")}},
           Query.Sort.empty() ? "name" : Query.Sort);
    select("fs-order", "order", T(Ctx, "fs.browse.order", "Order"),
           {{"asc", T(Ctx, "fs.browse.asc", "Ascending")}, {"desc", T(Ctx, "fs.browse.desc", "Descending")}},
           Query.Order == "desc" ? "desc" : "asc");
    select("fs-limit", "limit", T(Ctx, "fs.browse.per_page", "Per page"),
           {{"10", "10"}, {"20", "20"}, {"50", "50"}, {"100", "100"}}, std::to_string(Query.Limit));
    w.WriteLn("<div class=\"col-auto\"><button type=\"submit\" class=\"btn btn-outline-secondary\">" +
              Icon("bi bi-funnel") + " " + EscapeHTML(T(Ctx, "fs.browse.filter", "Filter")) + "</button></div>");
    w.WriteLn("</form></div></div>");
}

void RenderFileTable(TkvwContext& Ctx, const TFSFileInfos& Records, const TPager& Pager, Integer Limit) {
    auto& w = W(Ctx);
    w.WriteLn(
        "<div class=\"table-responsive\"><table class=\"table table-hover align-middle\" id=\"fs-table\"><thead><tr>");
    for (const auto& [id, text] : std::vector<std::pair<std::string, std::string>>{{"fs.browse.name", "Name"},
                                                                                   {"fs.browse.size", "Size"},
                                                                                   {"fs.browse.type", "Type"},
                                                                                   {"fs.browse.updated", "Updated"},
                                                                                   {"fs.note", "Note"}})
        w.WriteLn("<th scope=\"col\">" + EscapeHTML(T(Ctx, id, text)) + "</th>");
    w.WriteLn("<th scope=\"col\" class=\"text-end\">" + EscapeHTML(T(Ctx, "tasks.actions", "Actions")) +
              "</th></tr></thead><tbody>");
    if (Records.empty())
        w.WriteLn("<tr><td colspan=\"6\" class=\"text-center text-muted py-4\">" +
                  EscapeHTML(T(Ctx, "fs.browse.empty", "No files yet, upload one above")) + "</td></tr>");
    const Int64 first = Int64(std::max<Integer>(Pager.Page, 1) - 1) * Limit;
    const Int64 last = std::min<Int64>(first + Limit, static_cast<Int64>(Records.size()));
    const std::string file = Address(Ctx, "file") + "/";
    const std::string edit = Address(Ctx, "browse") + "/?edit=";
    for (Int64 i = first; i < last; ++i) {
        const TFSFileInfo& record = Records[static_cast<size_t>(i)];
        const std::string encoded = URLEncode(record.Name);
        const std::string inlineURL = file + encoded + "?inline=1";
        const std::string downloadURL = file + encoded + "?download=1";
        const std::string size = FormatSize(record.Size);
        const std::string preview = TkvwPreview::AttributesOf(inlineURL, record.Name, record.Mime, size, downloadURL);
        w.WriteLn("<tr data-fs-name=\"" + EscapeHTML(record.Name) + "\"><td>" + Icon(FileIconClass(record.Mime)) +
                  " <a href=\"" + EscapeHTML(inlineURL) + "\" class=\"kvw-preview-trigger\" " + preview + ">" +
                  EscapeHTML(record.Name) + "</a></td>");
        w.WriteLn("<td class=\"text-nowrap\" dir=\"ltr\">" + EscapeHTML(size) +
                  "</td><td><span class=\"badge bg-secondary\">" + EscapeHTML(record.Mime) +
                  "</span></td><td class=\"text-nowrap\" dir=\"ltr\">" + EscapeHTML(FormatFileDate(record.Updated)) +
                  "</td><td>" + EscapeHTML(record.Note) + "</td>");
        w.WriteLn("<td class=\"text-end text-nowrap\"><a class=\"btn btn-sm btn-outline-primary kvw-preview-trigger\" "
                  "href=\"" +
                  EscapeHTML(inlineURL) + "\" " + preview + " title=\"" +
                  EscapeHTML(T(Ctx, "fs.browse.preview", "Preview")) + "\">" + Icon("bi bi-eye") + "</a>");
        w.WriteLn("<a class=\"btn btn-sm btn-outline-secondary\" href=\"" + EscapeHTML(downloadURL) + "\" title=\"" +
                  EscapeHTML(T(Ctx, "fs.browse.download", "Download")) + "\">" + Icon("bi bi-download") + "</a>");
        w.WriteLn("<button type=\"button\" class=\"btn btn-sm btn-outline-info fs-meta\" data-fs-name=\"" +
                  EscapeHTML(record.Name) + "\" onclick=\"fsMeta(this)\" title=\"" +
                  EscapeHTML(T(Ctx, "fs.browse.meta", "Show metadata")) + "\">" + Icon("bi bi-info-circle") +
                  "</button>");
        w.WriteLn("<a class=\"btn btn-sm btn-outline-warning\" href=\"" + EscapeHTML(edit + encoded) + "\" title=\"" +
                  EscapeHTML(T(Ctx, "fs.browse.edit", "Edit metadata")) + "\">" + Icon("bi bi-pencil") + "</a>");
        w.WriteLn("<button type=\"button\" class=\"btn btn-sm btn-outline-danger fs-delete\" data-fs-name=\"" +
                  EscapeHTML(record.Name) + "\" onclick=\"fsDelete(this)\" title=\"" +
                  EscapeHTML(T(Ctx, "tasks.delete", "Delete")) + "\">" + Icon("bi bi-trash") + "</button></td></tr>");
    }
    w.WriteLn("</tbody></table></div>");
}

void RenderPager(TkvwContext& Ctx, const TBrowseQuery& Query, const TPager& Pager) {
    auto& w = W(Ctx);
    const Int64 page = std::max<Int64>(Pager.Page, 1);
    const Int64 pages = std::max<Int64>(Pager.Pages, 1);
    w.WriteLn(
        "<p class=\"text-muted small\" id=\"fs-summary\">" +
        EscapeHTML(rtl::Format(T(Ctx, "fs.browse.summary", "%d files, page %d of %d"), {Pager.Count, page, pages})) +
        "</p>");
    if (Pager.Pages <= 1) return;
    std::string tail = "&limit=" + std::to_string(Query.Limit);
    if (!Query.Query.empty()) tail += "&q=" + URLEncode(Query.Query);
    if (!Query.Sort.empty()) tail += "&sort=" + URLEncode(Query.Sort);
    if (!Query.Order.empty()) tail += "&order=" + URLEncode(Query.Order);
    const std::string base = Address(Ctx, "browse") + "/?page=";
    const auto link = [&](Int64 Number, const std::string& Text) {
        w.WriteLn("<li class=\"page-item\"><a class=\"page-link\" href=\"" +
                  EscapeHTML(base + std::to_string(Number) + tail) + "\">" + Text + "</a></li>");
    };
    w.WriteLn("<nav aria-label=\"" + EscapeHTML(T(Ctx, "fs.browse.pages", "Pages")) +
              "\"><ul class=\"pagination pagination-sm\" id=\"fs-pager\">");
    if (page > 1) {
        link(1, "&laquo;");
        link(page - 1, "&lsaquo;");
    }
    for (Int64 n = std::max<Int64>(1, page - 2); n <= std::min<Int64>(Pager.Pages, page + 2); ++n) {
        if (n == page)
            w.WriteLn("<li class=\"page-item active\" aria-current=\"page\"><span class=\"page-link\">" +
                      std::to_string(n) + "</span></li>");
        else
            link(n, std::to_string(n));
    }
    if (page < Pager.Pages) {
        link(page + 1, "&rsaquo;");
        link(Pager.Pages, "&raquo;");
    }
    w.WriteLn("</ul></nav>");
}

void RenderMetaEditor(TkvwContext& Ctx, const std::string& Root, const std::string& Name) {
    if (Name.empty() || !IsStorableName(Name) || !FileExists(Root + Name)) return;
    const TFSFileInfo info = LoadFileInfo(Root, Name);
    auto& w = W(Ctx);
    w.WriteLn("<div class=\"card mb-3 border-primary\" id=\"fs-meta-editor\"><div class=\"card-header\">" +
              EscapeHTML(T(Ctx, "fs.browse.edit", "Edit metadata") + ": " + Name) + "</div><div class=\"card-body\">");
    w.WriteLn("<form id=\"fs-meta-form\" action=\"" + EscapeHTML(Address(Ctx, "browse/savemeta")) +
              "\" method=\"post\" onsubmit=\"return fsSaveMeta(event)\"><input type=\"hidden\" name=\"name\" value=\"" +
              EscapeHTML(Name) + "\">");
    w.WriteLn("<div class=\"mb-2\"><label class=\"form-label\" for=\"fs-edit-note\">" +
              EscapeHTML(T(Ctx, "fs.note", "Note")) +
              "</label><textarea class=\"form-control\" id=\"fs-edit-note\" name=\"note\" rows=\"3\">" +
              EscapeHTML(info.Note) + "</textarea></div>");
    w.WriteLn("<div class=\"mb-2\"><label class=\"form-label\" for=\"fs-edit-mime\">" +
              EscapeHTML(T(Ctx, "fs.browse.type", "Type")) +
              "</label><input class=\"form-control\" type=\"text\" id=\"fs-edit-mime\" name=\"mime\" value=\"" +
              EscapeHTML(info.Mime) + "\"></div>");
    w.WriteLn("<button type=\"submit\" class=\"btn btn-primary\">" + Icon("bi bi-check2") + " " +
              EscapeHTML(T(Ctx, "tasks.save", "Save")) + "</button> <a class=\"btn btn-secondary\" href=\"" +
              EscapeHTML(Address(Ctx, "browse") + "/") + "\">" + EscapeHTML(T(Ctx, "tasks.cancel", "Cancel")) +
              "</a></form></div></div>");
}

// The page script: upload (the form, or files dropped on its card), delete,
// metadata shown and saved. Texts reach it as script strings.
void RenderPageScript(TkvwContext& Ctx) {
    const std::string script =
        "var fsDeleteURL = " + ScriptJsonString(Address(Ctx, "browse/delete")) + ";\n" +
        "var fsMetaURL = " + ScriptJsonString(Address(Ctx, "meta")) + ";\n" +
        "var fsMsgUploaded = " + ScriptJsonString(T(Ctx, "fs.browse.uploaded", "File uploaded")) + ";\n" +
        "var fsMsgFailed = " + ScriptJsonString(T(Ctx, "fs.browse.failed", "Operation failed")) + ";\n" +
        "var fsMsgConfirmDelete = " + ScriptJsonString(T(Ctx, "fs.browse.confirm_delete", "Delete this file?")) +
        ";\n" + R"JS(function fsUpload(event) {
  if (event && event.preventDefault) event.preventDefault();
  var form = document.getElementById("fs-upload-form");
  var button = form.querySelector("button[type=submit]");
  button.disabled = true;
  fetch(form.action, { method: "POST", body: new FormData(form), credentials: "same-origin" })
    .then(function (reply) { return reply.json(); })
    .then(function (json) {
      if (json.type === "error" || json.state === "error") kvw.showToast(json.message || fsMsgFailed, "danger");
      else {
        kvw.showToast(fsMsgUploaded, "success");
        setTimeout(function () { window.location.reload(); }, 400);
      }
    })
    .catch(function () { kvw.showToast(fsMsgFailed, "danger"); })
    .finally(function () { button.disabled = false; });
  return false;
}
function fsDelete(button) {
  kvw.confirm(fsMsgConfirmDelete).then(function (yes) {
    if (yes) kvw.action(null, fsDeleteURL, { name: button.getAttribute("data-fs-name") });
  });
}
function fsMeta(button) {
  var name = button.getAttribute("data-fs-name");
  fetch(fsMetaURL + "/" + encodeURIComponent(name), { credentials: "same-origin" })
    .then(function (reply) { return reply.json(); })
    .then(function (json) {
      if (json.type === "error") return kvw.showToast(json.message || fsMsgFailed, "danger");
      var dialog = document.getElementById("fs-meta-modal");
      if (!dialog) {
        dialog = document.createElement("div");
        dialog.id = "fs-meta-modal";
        dialog.className = "modal fade";
        dialog.tabIndex = -1;
        dialog.innerHTML = '<div class="modal-dialog modal-lg modal-dialog-centered"><div class="modal-content">' +
          '<div class="modal-header"><h5 class="modal-title"></h5><button type="button" class="btn-close" data-bs-dismiss="modal"></button></div>' +
          '<div class="modal-body"><pre class="mb-0"></pre></div></div></div>';
        document.body.appendChild(dialog);
      }
      dialog.querySelector(".modal-title").textContent = name;
      dialog.querySelector("pre").textContent = JSON.stringify(json, null, 2);
      bootstrap.Modal.getOrCreateInstance(dialog).show();
    })
    .catch(function () { kvw.showToast(fsMsgFailed, "danger"); });
}
function fsSaveMeta(event) {
  var form = event.target;
  var data = {};
  new FormData(form).forEach(function (value, key) { data[key] = value; });
  return kvw.action(event, form.action, data);
}
(function () {
  var zone = document.getElementById("fs-upload-card");
  var input = document.getElementById("fs-file");
  if (!zone || !input) return;
  ["dragenter", "dragover"].forEach(function (name) {
    zone.addEventListener(name, function (event) {
      event.preventDefault();
      zone.classList.add("border-primary");
    });
  });
  zone.addEventListener("dragleave", function () { zone.classList.remove("border-primary"); });
  zone.addEventListener("drop", function (event) {
    event.preventDefault();
    zone.classList.remove("border-primary");
    if (!event.dataTransfer || !event.dataTransfer.files.length) return;
    input.files = event.dataTransfer.files;
    fsUpload(null);
  });
})();)JS";
    W(Ctx).AddEmbedScript(kvWebElements::EscapeScriptEnd(script), false);
}

} // namespace

void TFSDashboardSchema::RenderBrowsePage(TkvwContext& Ctx) {
    const TBrowseQuery query = ReadBrowseQuery(Ctx);
    // The user's own root: the page has no sub-folders.
    const std::string root = UserRoot(vqCore::Core(), FUser.UserName);
    const TFSFileInfos records = FilterAndSort(ListFolder(root), query.Query, query.Sort, query.Order);
    const TPager pager = PagerOf(static_cast<Int64>(records.size()), query.Page, query.Limit);
    RenderUploadCard(Ctx);
    RenderFilterCard(Ctx, query);
    RenderFileTable(Ctx, records, pager, query.Limit);
    RenderPager(Ctx, query, pager);
    RenderMetaEditor(Ctx, root, query.Edit);
    RenderPageScript(Ctx);
}

// --- the page actions -----------------------------------------------------------------------------

std::string TFSDashboardSchema::CheckedFile(TkvwContext& Ctx, std::string& Name) {
    if (!CheckAccess(Ctx)) return {};
    Name = vqHome::Member(Ctx, "name");
    if (!IsStorableName(Name)) {
        vqHome::RespondError(Ctx, "400", "invalid file name");
        return {};
    }
    const std::string root = UserRoot(vqCore::Core(), FUser.UserName);
    if (root.empty() || !FileExists(root + Name)) {
        vqHome::RespondError(Ctx, "404", "file not found");
        return {};
    }
    return root;
}

void TFSDashboardSchema::DeleteAction(TkvwContext& Ctx) {
    std::string name;
    const std::string root = CheckedFile(Ctx, name);
    if (root.empty()) return;
    const std::lock_guard lock(vqFileServerModule::NameLock(root, name));
    std::error_code error;
    fs::remove(root + name, error);
    if (!error) fs::remove(MetaFileName(root, name), error);
    if (error) return vqHome::RespondError(Ctx, "500", "failed to delete file: " + error.message());
    vqHome::RespondSuccess(Ctx, T(Ctx, "fs.browse.deleted", "File deleted"), Address(Ctx, "browse") + "/");
}

void TFSDashboardSchema::SaveMetaAction(TkvwContext& Ctx) {
    std::string name;
    const std::string root = CheckedFile(Ctx, name);
    if (root.empty()) return;
    const std::lock_guard lock(vqFileServerModule::NameLock(root, name));
    std::unique_ptr<TDON_Object> meta = LoadMetaObject(root, name);
    if (!meta) meta = rtl::New<TDON_Object>(nullptr);
    if (vqHome::HasMember(Ctx, "note")) meta->SetPair("note", vqHome::Member(Ctx, "note"));
    if (vqHome::HasMember(Ctx, "mime")) meta->SetPair("mime", rtl::Trim(vqHome::Member(Ctx, "mime")));
    SaveMetaObject(root, name, *meta);
    vqHome::RespondSuccess(Ctx, T(Ctx, "fs.browse.saved", "Metadata saved"), Address(Ctx, "browse") + "/");
}
