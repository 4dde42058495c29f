#pragma once

// Client libraries of pages (a topic header of kvWebElements.h): sources, the
// process-wide registry, the per-request requirement list and head output.
//
// Pages link local copies only: a source's online URL is kept as a record of
// where the copy came from (and for DownloadSources, which fills an assets
// folder), but the head always names the copy in the assets folder, with no
// integrity value. A copy that is neither in the assets folder nor built into
// the program is an error ("Library file is missing: <name>"), never a
// network address.

#include "base/web/kvWebElementsTree.h"

#include <shared_mutex>
#include <typeindex>

enum TLibrarySourceType : int { stStyle, stScript };
enum TLibrarySourceWhere : int { stOnline, stEmbed, stResource };
enum TLibraryOption : int { libDefer, libDisabled, libCross };
using TLibraryOptions = TSet<TLibraryOption, 3>;
enum TOnlineFiles : int { olfSmart, olfOnline, olfOffline };

// One file of a library; Name is its file name (the route of its local copy).
class TkvwLibrarySource : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvwLibrarySource"; }
    std::string Attributes;
    TLibrarySourceType SourceType = stScript;
    TLibrarySourceWhere Where = stOnline;
    std::string OnlineFile;
    std::string LocalFile;
    std::string Text;
    std::string Integrity;
    TDirection Direction = dirUndefined;
    std::string Language;
    TLibraryOptions Options;
};

class TLibrarySources : public TkvNamedObjectList<TkvwLibrarySource> {
public:
    std::string ClassName() const override { return "TLibrarySources"; }

    // Raises "Library: We need can't guess alias name of source" when no
    // file name follows from the two paths.
    TkvwLibrarySource* Add(TLibrarySourceType SourceType, TLibrarySourceWhere Where, const std::string& OnlineFile,
                           const std::string& LocalFile, const std::string& Integrity, TLibraryOptions Options);
    TkvwLibrarySource* Add(TLibrarySourceType SourceType, const std::string& OnlineFile, const std::string& LocalFile,
                           const std::string& Integrity, TLibraryOptions Options);
    TkvwLibrarySource* Add(TLibrarySourceType SourceType, const std::string& OnlineFile, const std::string& LocalFile,
                           TLibraryOptions Options);
    TkvwLibrarySource* Add(TLibrarySourceType SourceType, const std::string& OnlineFile, const std::string& LocalFile,
                           TDirection Direction);
    TkvwLibrarySource* AddEmbed(TLibrarySourceType SourceType, const std::string& Name, const std::string& EmbedText);
    TkvwLibrarySource* AddStyle(const std::string& EmbedText, const std::string& Name, TDirection Direction);
};

// A client library: named after its class ("TJQuery_Library" is "JQuery").
class TkvwLibrary : public TkvNamedObject {
public:
    TkvwLibrary();
    std::string ClassName() const override { return "TkvwLibrary"; }
    // Adds the sources (each library class overrides it).
    void Created() override {}

    Integer Priority() const { return FPriority; }
    void SetPriority(Integer Value) { FPriority = Value; }
    TkvwLibrary* DependsOn = nullptr;
    TLibrarySources& Sources() { return FSources; }
    const TLibrarySources& Sources() const { return FSources; }

    // The library's tags in the page head.
    virtual void AddHead(TkvwContext& Ctx);
    // The local copy is used (always: pages never load from the network).
    bool CheckOffline(TkvwContext& Ctx, const std::string& FileName) const;

    // "TJQuery_Library" -> "JQuery"; "TThing" -> "Thing".
    static std::string NameOfClass(std::string_view ClassName);

private:
    Integer FPriority = 0;
    TLibrarySources FSources;
};

// The registry of the process.
class TkvwLibraries : public TkvNamedObjectList<TkvwLibrary> {
public:
    std::string ClassName() const override { return "TkvwLibraries"; }

    // Raises "<class name> is already registered" for a class (or an
    // ancestor of it) registered before.
    template <typename T> T* RegisterLibrary(Integer Priority) {
        std::unique_lock lock(FLock);
        for (TkvwLibrary* library : *this)
            if (dynamic_cast<T*>(library)) throw EkvException(library->ClassName() + " is already registered");
        auto library = rtl::New<T>();
        library->SetName(TkvwLibrary::NameOfClass(library->ClassName()));
        library->SetPriority(Priority);
        T* added = library.get();
        TkvNamedObjectList<TkvwLibrary>::Add(std::move(library));
        return added;
    }
    TkvwLibrary* FindLibrary(std::string_view Name) const {
        std::shared_lock lock(FLock);
        return Find(Name);
    }
    template <typename T> T* FindLibrary() const {
        std::shared_lock lock(FLock);
        for (TkvwLibrary* library : *this)
            if (auto* found = dynamic_cast<T*>(library)) return found;
        return nullptr;
    }
    // Copies every online source's file into Folder (see the header comment).
    void DownloadSources(const std::string& Folder, const std::function<void(bool& Cancel)>& OnCancel);
    std::shared_mutex& Lock() const { return FLock; }

private:
    mutable std::shared_mutex FLock;
};

namespace kvWebElements {

TkvwLibraries& Libraries();
// The script that highlights code blocks once the page is loaded.
void HighlightAllWrite(TkvwContext& Ctx);
// The hosts of the public content networks online sources were taken from
// (recorded in the sources; pages never load them).
inline const char* const NpmCDN = "https://cdn.jsdelivr.net";
inline const char* const LibraryCDN = "https://cdnjs.cloudflare.com";

} // namespace kvWebElements

// The libraries one page needs, by ascending priority (not owned).
class TkvwRequires : public TkvNamedObjectList<TkvwLibrary> {
public:
    TkvwRequires() : TkvNamedObjectList<TkvwLibrary>(0, false) {}
    std::string ClassName() const override { return "TkvwRequires"; }

    // Appends the registry's library of class T (registered with priority 0
    // when missing), unless one is listed.
    template <typename T> void Use() {
        if (FindLibrary<T>()) return;
        T* library = kvWebElements::Libraries().template FindLibrary<T>();
        if (!library) library = kvWebElements::Libraries().template RegisterLibrary<T>(0);
        if (!library) throw EkvException("Can't register library: " + T().ClassName());
        Add(library);
    }
    // "There is no library such: <Name>" when the registry has none.
    void Use(const std::string& Name);
    template <typename T> T* FindLibrary() const {
        for (TkvwLibrary* library : *this)
            if (auto* found = dynamic_cast<T*>(library)) return found;
        return nullptr;
    }
    // Orders by ascending priority, keeping the order of equal ones.
    void SortByPriority();
};

class TWebElements_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TWebElements_Library"; }
    void Created() override;
};

class TDarklyTheme_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TDarklyTheme_Library"; }
    void Created() override;
};

class TCustomTheme_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TCustomTheme_Library"; }
    void Created() override;
};

class TJQuery_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TJQuery_Library"; }
    void Created() override;
};

class THighlightJS_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "THighlightJS_Library"; }
    void Created() override;
};
