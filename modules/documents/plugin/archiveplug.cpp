// The archives plug-in: what it adds to the program when it is loaded, in one
// list. It has no screens yet; what it brings is the documents library.

#include "modules/documents/vqrClasses.h"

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
    }
} registrar;

} // namespace
