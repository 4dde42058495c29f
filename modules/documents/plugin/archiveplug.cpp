// The archives plug-in: what it adds to the program when it is loaded, in one
// list. It has no screens yet; what it brings is the documents library.

#include "modules/documents/vqrClasses.h"

#include <typeinfo>

namespace {

struct TArchiveplugRegistrar {
    TArchiveplugRegistrar() {
        // ---- Documents library: the log-in seed "Connect" ----
        // Docvault's own list registers the seed when the library loads with
        // the plug-in. Naming the seed's class here keeps the library one the
        // plug-in needs, even for a linker that drops unused libraries.
        (void)typeid(TvqrConnectSeed);
        // ---- end of documents library ----
    }
} registrar;

} // namespace
