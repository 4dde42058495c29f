#pragma once

// The archives plug-in's agent: the "Archives" and "Workflow" menus with the
// seeds of the plug-in's screens, the archives options, the workflow class
// "Documents" and the documents info panel; and the start-up fill of the
// file-type icon cache the document trees draw with.
//
// The agent class is registered when the plug-in loads (archiveplug.cpp),
// which starts the icon fill first. Main thread only, but for the icon
// worker, which touches no image list: every icon reaches the cache through
// the main thread's call queue.

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrUtils.h"

#include <string>

class TSeedItems;

namespace vqrSeeds {

// The submenus, in menu order.
inline constexpr const char* ArchivesMenu = "Archives";
inline constexpr const char* WorkflowMenu = "Workflow";

// The per-user options of the archives screens.
inline constexpr const char* TempPathOption = "uoptTempPath";
inline constexpr const char* DocTreeOption = "uoptDocTree";
inline constexpr const char* NoAddDescriptorsOption = "aoptNoAddDescriptors";

// Starts the worker that lists the desktop's file-type icons and queues
// each to the main thread, after the system list's two base images; it ends
// by itself after the last one is queued.
void StartCacheSysImages();
// What the worker runs (callable on any thread): it changes no cache itself,
// but queues the two calls below to the main thread.
void InitCacheSysImages();
// The system list's two base images appended to the cache; main thread only
// (raises elsewhere, changing nothing).
void CacheBaseImages();
// The icon appended to the cache and its extension entered with the new
// index, answered; main thread only (raises elsewhere, changing nothing).
Integer CacheIcon(const TprmIconInfo& vIcon);

// The archives options, the workflow class "Documents" and the documents
// info provider, each registered once per process.
void RegisterOnce();

} // namespace vqrSeeds

class TGuivqrAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TGuivqrAgent"; }

    // The base's element archive manager (once per process), the two menus
    // and their seeds in menu order, then RegisterOnce.
    static void InitSeeds(TSeedItems* vSeeds);

    void DoOpen(TvqeSession* vSession) override;
    // The base's, then the attachment indexing service is stopped, also when
    // nothing was indexed.
    void DoClose(TvqeSession* vSession) override;
};
