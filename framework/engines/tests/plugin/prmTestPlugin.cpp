// A plug-in for the loader's tests: its registrar puts one seed into the
// process-wide seed list, as a module's registration does.

#include "framework/engines/prmEngines.h"

namespace {

struct TTestPluginRegistrar {
    TTestPluginRegistrar() {
        TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "TestPluginSeed",
                                     [](TSeedItem*, const std::shared_ptr<IMiscParams>&) {});
    }
} registrar;

} // namespace
