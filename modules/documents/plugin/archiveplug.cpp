// The archives plug-in: what it adds to the program when it is loaded, in one
// list.

#include "modules/documents/plugin/ArchivesMunProps.h"
#include "modules/documents/plugin/vqrReportForms.h"
#include "modules/documents/plugin/vqrSeeds.h"
#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include <typeinfo>

namespace {

struct TArchiveplugRegistrar {
    TArchiveplugRegistrar() {
        // ---- Documents library: the log-in seed "Connect" ----
        // Docvault's own list registers the seed when the library loads with
        // the plug-in, which links it as needed whether or not anything here
        // names it (modules/CMakeLists.txt).
        (void)typeid(TvqrConnectSeed);
        // ---- end of documents library ----

        // ---- The archives agent: the "Archives" and "Workflow" menus ----
        // The file-type icons are cached first, on a worker of their own.
        vqrSeeds::StartCacheSysImages();
        RegisterAgents<TGuivqrAgent>("TGuivqrAgent");
        // ---- end of the archives agent ----

        // ---- The property page of the "Archives" document kinds ----
        ArchivesMunProps::Register();
        // ---- end of the archives kinds' page ----

        // ---- The documents reports' parameter forms ----
        vqrReportForms::RegisterReportForms();
        // ---- end of the report forms ----
    }
} registrar;

} // namespace
