/*
 * Fills the lists of files that client libraries bring to a page and turns them into tags in the
 * page head. The Created methods put sources into their library, with TLibrarySources::Add working
 * out a file name from an online and a local path; that name is both the route of the link and the
 * key for finding the copy. The registry is built on the first call of Libraries(), and a request
 * gathers the libraries it needs in a TkvwRequires, which refers to them without owning them.
 * Sorting that list by priority fixes the order in which the libraries come, and AddHead then
 * writes one library's tags in the order its sources were added.
 */
#include "base/web/kvWebElementsLibraries.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvHttpClient.h"
#include "base/net/kvLogs.h"
#include "base/net/kvModules.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The text after the last "/" or "\" (all of it when there is none).
std::string LastSegment(std::string_view Path) {
    const size_t slash = Path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

bool EndsWithDelimiter(std::string_view Path) {
    return !Path.empty() && (Path.back() == '/' || Path.back() == '\\');
}

bool HasDelimiter(std::string_view Path) {
    return Path.find_first_of("/\\") != std::string_view::npos;
}

// The program resource that holds a built-in copy of a file:
// "kvWebElements.js" is "KVWEBELEMENTS_JS".
std::string ResourceNameOf(const std::string& FileName) {
    // The folder is dropped first, so a path works as well as a bare name:
    // "?kivolib\web\source\bs_darkly.css" becomes "BS_DARKLY_CSS". Each dot is replaced, not just
    // the last one: "sha256.min.js" becomes "SHA256_MIN_JS".
    std::string name = rtl::UpperCase(LastSegment(FileName));
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

} // namespace

// --- sources -----------------------------------------------------------------------------------

TkvwLibrarySource* TLibrarySources::Add(TLibrarySourceType SourceType, TLibrarySourceWhere Where,
                                        const std::string& OnlineFile, const std::string& LocalFile,
                                        const std::string& Integrity, TLibraryOptions Options) {
    auto source = std::make_unique<TkvwLibrarySource>();
    source->OnlineFile = OnlineFile;
    source->LocalFile = LocalFile.empty() ? std::string() : kvUtils::CorrectPath(kvUtils::VarEnvReplace(LocalFile, {}, "?"));
    // The name comes from whichever path ends in a file. One path alone must supply it; if one of
    // two is a folder, the other supplies it. The tests use the paths as passed in, not the
    // LocalFile expanded above.
    std::string name;
    const bool online = !OnlineFile.empty();
    const bool local = !LocalFile.empty();
    if (online && !local) {
        name = LastSegment(OnlineFile);
    } else if (local && !online) {
        name = LastSegment(LocalFile);
    } else if (!EndsWithDelimiter(OnlineFile) && EndsWithDelimiter(LocalFile)) {
        name = LastSegment(OnlineFile);
    } else if (EndsWithDelimiter(OnlineFile) && !EndsWithDelimiter(LocalFile)) {
        name = LastSegment(LocalFile);
        source->OnlineFile = OnlineFile + name;
    } else {
        // Here both paths end in a file, both are folders or both are empty. With two files the
        // local name wins if the online one is a path; a bare online name is an alias and wins
        // itself, so "web-elements.js" is kept over "kvWebElements.js". Two folders or two empty
        // paths leave the name empty and raise below.
        name = HasDelimiter(OnlineFile) ? LastSegment(LocalFile) : LastSegment(OnlineFile);
    }
    if (name.empty()) throw EkvException("Library: We need can't guess alias name of source");
    source->SetName(name);
    source->SourceType = SourceType;
    source->Where = Where;
    source->Integrity = Integrity;
    source->Options = Options;
    // The pointer is taken before the move, which leaves source empty. The list owns the object
    // from then on, and callers use the returned pointer only to set further fields.
    TkvwLibrarySource* added = source.get();
    TkvNamedObjectList<TkvwLibrarySource>::Add(std::move(source));
    return added;
}

TkvwLibrarySource* TLibrarySources::Add(TLibrarySourceType SourceType, const std::string& OnlineFile,
                                        const std::string& LocalFile, const std::string& Integrity,
                                        TLibraryOptions Options) {
    return Add(SourceType, stOnline, OnlineFile, LocalFile, Integrity, Options);
}

TkvwLibrarySource* TLibrarySources::Add(TLibrarySourceType SourceType, const std::string& OnlineFile,
                                        const std::string& LocalFile, TLibraryOptions Options) {
    return Add(SourceType, stOnline, OnlineFile, LocalFile, "", Options);
}

TkvwLibrarySource* TLibrarySources::Add(TLibrarySourceType SourceType, const std::string& OnlineFile,
                                        const std::string& LocalFile, TDirection Direction) {
    // This overload has no options parameter, so it fixes defer and cross-origin for the source.
    TkvwLibrarySource* source = Add(SourceType, stOnline, OnlineFile, LocalFile, "", {libDefer, libCross});
    source->Direction = Direction;
    return source;
}

TkvwLibrarySource* TLibrarySources::AddEmbed(TLibrarySourceType SourceType, const std::string& Name,
                                             const std::string& EmbedText) {
    // Embedded text has no path to guess from, so the name is taken as given and the checks of Add
    // are not run. AddHead writes Text into the page and does not look for a local copy.
    auto source = std::make_unique<TkvwLibrarySource>();
    source->SetName(Name);
    source->SourceType = SourceType;
    source->Where = stEmbed;
    source->Text = EmbedText;
    TkvwLibrarySource* added = source.get();
    TkvNamedObjectList<TkvwLibrarySource>::Add(std::move(source));
    return added;
}

TkvwLibrarySource* TLibrarySources::AddStyle(const std::string& EmbedText, const std::string& Name,
                                             TDirection Direction) {
    TkvwLibrarySource* source = AddEmbed(stStyle, Name, EmbedText);
    source->Direction = Direction;
    return source;
}

// --- libraries ----------------------------------------------------------------------------------

TkvwLibrary::TkvwLibrary() = default;

std::string TkvwLibrary::NameOfClass(std::string_view ClassName) {
    std::string_view name = ClassName;
    if (!name.empty() && name[0] == 'T') name.remove_prefix(1);
    const size_t underscore = name.find('_');
    // Cuts at the first underscore; without one, find gives npos and substr keeps the whole rest.
    // The result is the name under which Use finds the library.
    return std::string(name.substr(0, underscore));
}

bool TkvwLibrary::CheckOffline(TkvwContext& /*Ctx*/, const std::string& /*FileName*/) const {
    return true;
}

namespace {

// A copy of the source that the assets schema can serve: a file in the
// assets folder or one built into the program.
bool HasLocalCopy(TkvwContext& Ctx, const TkvwLibrarySource& Source) {
    const std::string folder = Ctx.GetAssetDir();
    // The error_code form reports a missing or unreadable path as false instead of throwing, so
    // the search goes on to the built-in resource. A file in the assets folder is therefore found
    // before a built-in one.
    std::error_code error;
    if (!folder.empty() && fs::is_regular_file(fs::path(folder) / Source.Name(), error)) return true;
    // A resource source is published under its alias but stored under its original file name:
    // "darkly.css" is looked up as "BS_DARKLY_CSS", from its LocalFile. Other sources are looked
    // up by their own name.
    return kvModules::FindResource(ResourceNameOf(Source.Where == stResource ? Source.LocalFile : Source.Name())) != nullptr;
}

} // namespace

void TkvwLibrary::AddHead(TkvwContext& Ctx) {
    TkvTidyWriter* writer = Ctx.Writer();
    if (!writer) return;
    // A page without a direction counts as left to right, so it still gets the sources marked for
    // that direction. A source without a direction or language of its own is written for any page.
    const TDirection direction = Ctx.Direction == dirUndefined ? dirLeftToRight : Ctx.Direction;
    for (const TkvwLibrarySource* source : FSources) {
        if (source->Direction != dirUndefined && source->Direction != direction) continue;
        if (!source->Language.empty() && !rtl::SameText(source->Language, Ctx.Language)) continue;
        if (source->Where == stEmbed) {
            if (source->SourceType == stStyle)
                writer->AddEmbedStyle(source->Attributes, source->Text);
            else
                writer->AddEmbedScript(source->Attributes, source->Text, source->Options.Contains(libDefer));
            continue;
        }
        // Pages name the local copy only, never a network source.
        if (!HasLocalCopy(Ctx, *source)) throw EkvException("Library file is missing: " + source->Name());
        const std::string url = Ctx.GetAssetsPath() + "/" + source->Name();
        if (source->SourceType == stStyle)
            writer->AddLinkStyle(source->Attributes, url, "", source->Options.Contains(libCross),
                                 source->Options.Contains(libDisabled));
        else
            writer->AddLinkScript(source->Attributes, url, "", source->Options.Contains(libDefer),
                                  source->Options.Contains(libCross));
    }
}

// --- the registry --------------------------------------------------------------------------------

void TkvwLibraries::DownloadSources(const std::string& Folder, const std::function<void(bool& Cancel)>& OnCancel) {
    if (Folder.empty()) throw EkvException("DownloadSources: Folder path is required");
    fs::create_directories(Folder);
    Integer downloaded = 0;
    // The shared lock is held through the whole round of downloads. Lookups can go on meanwhile,
    // but RegisterLibrary needs the lock exclusively and waits until the last file is done.
    std::shared_lock lock(FLock);
    for (TkvwLibrary* library : *this) {
        for (TkvwLibrarySource* source : library->Sources()) {
            if (source->Where != stOnline || source->OnlineFile.empty()) continue;
            if (OnCancel) {
                bool cancel = false;
                OnCancel(cancel);
                if (cancel) break;
            }
            const std::string target = kvUtils::IncludePathDelimiter(Folder) + source->Name();
            if (kvLogs::Log()) kvLogs::Log()->WriteLn(lglInfo, "  Downloading " + source->Name() + " ...");
            const std::string url = source->OnlineFile.rfind("http", 0) == 0 ? source->OnlineFile
                                                                             : "https://" + source->OnlineFile;
            if (kvHttpClient::HttpDownloadFile(url, target) > 0) ++downloaded;
        }
    }
    if (kvLogs::Log()) kvLogs::Log()->WriteLn(lglInfo, "Downloaded: " + std::to_string(downloaded) + " files");
}

void TkvwRequires::Use(const std::string& Name) {
    // A name already listed is skipped, so asking twice for a library does not write its tags
    // twice.
    if (Find(Name)) return;
    TkvwLibrary* library = kvWebElements::Libraries().FindLibrary(Name);
    if (!library) throw EkvException("There is no library such: " + Name);
    Add(library);
}

void TkvwRequires::SortByPriority() {
    std::vector<TkvwLibrary*> ordered;
    for (TkvwLibrary* library : *this)
        ordered.push_back(library);
    // A stable sort keeps libraries of equal priority in the order they were asked for: priorities
    // 2000, 0, 2050, 0 become 0, 0, 2000, 2050 with the two zeros in their old order. A script
    // that relies on another of the same priority depends on this.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TkvwLibrary* A, const TkvwLibrary* B) { return A->Priority() < B->Priority(); });
    // Clearing drops only the references, since this list does not own its libraries; the registry
    // keeps them alive for the Add calls below.
    Clear();
    for (TkvwLibrary* library : ordered)
        Add(library);
}

// --- the unit's libraries --------------------------------------------------------------------------

void TWebElements_Library::Created() {
    // The options type is spelled out because empty braces would also fit the overload that takes
    // a TDirection.
    Sources().Add(stScript, std::string(kvWebElements::NpmCDN) + "/npm/js-sha256@0.11.1/src/", "sha256.min.js", TLibraryOptions{});
    Sources().Add(stScript, stResource, "web-elements.js", "?kivolib\\web\\source\\kvWebElements.js", "", {});
    Sources().Add(stStyle, stResource, "web-elements.css", "?kivolib\\web\\source\\kvWebElements.css", "",
                  {libDefer, libCross});
}

void TDarklyTheme_Library::Created() {
    Sources().Add(stStyle, stResource, "darkly.css", "?kivolib\\web\\source\\bs_darkly.css", "", {});
}

void TCustomTheme_Library::Created() {
    Sources().Add(stStyle, stResource, "custom.css", "?kivolib\\web\\source\\bs_custom.css", "", {});
}

void TJQuery_Library::Created() {
    Sources().Add(stScript, std::string(kvWebElements::NpmCDN) + "/npm/jquery@4.0.0/dist/", "jquery.min.js", TLibraryOptions{});
}

void THighlightJS_Library::Created() {
    const std::string styles = std::string(kvWebElements::NpmCDN) + "/npm/highlight.js@11.12.0/styles/";
    const std::string scripts = std::string(kvWebElements::LibraryCDN) + "/ajax/libs/highlight.js/11.12.0/";
    // Both themes are linked and told apart by data-theme; the light one starts disabled, so the
    // dark one applies until something on the page switches them.
    Sources().Add(stStyle, styles, "stackoverflow-light.min.css", {libDisabled})->Attributes = "data-theme=\"light\"";
    Sources().Add(stStyle, styles, "stackoverflow-dark.min.css", {libDefer, libCross})->Attributes =
        "data-theme=\"dark\"";
    // The core must come before the language file, which registers itself with it. Deferred
    // scripts run in document order and before DOMContentLoaded, so the embedded handler below
    // finds both loaded; its window.hljs test covers a core that failed to load.
    Sources().Add(stScript, scripts, "highlight.min.js", {libDefer});
    Sources().Add(stScript, scripts + "languages/", "delphi.min.js", {libDefer});
    Sources().AddEmbed(stScript, "HighlightJS",
                       "document.addEventListener(\"DOMContentLoaded\", () => { if (window.hljs) hljs.highlightAll(); });");
}

namespace kvWebElements {

TkvwLibraries& Libraries() {
    // The static is initialised once even when several threads make the first call. The registry
    // is never deleted, so library pointers held by requirement lists stay valid until the process
    // ends.
    static TkvwLibraries* libraries = [] {
        auto* made = new TkvwLibraries();
        made->RegisterLibrary<TWebElements_Library>(2000);
        made->RegisterLibrary<TDarklyTheme_Library>(2000);
        // The priority above 2000 puts this style sheet after those of the two libraries before
        // it, so its rules win where selectors are equally specific.
        made->RegisterLibrary<TCustomTheme_Library>(2050);
        made->RegisterLibrary<TJQuery_Library>(0);
        made->RegisterLibrary<THighlightJS_Library>(0);
        return made;
    }();
    return *libraries;
}

void HighlightAllWrite(TkvwContext& Ctx) {
    // A context without a writer, such as that of a WebSocket request, has no page to write to.
    // The script does the same as the one embedded by THighlightJS_Library, for a page that loads
    // the highlighter by other means.
    if (!Ctx.Writer()) return;
    Ctx.Writer()->AddEmbedScript("document.addEventListener(\"DOMContentLoaded\", function(){\n"
                                 "  if (window.hljs) hljs.highlightAll();\n"
                                 "});",
                                 false);
}

} // namespace kvWebElements
