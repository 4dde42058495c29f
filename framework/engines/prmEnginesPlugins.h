#pragma once

// What the last plug-in load could not do: part of the unit prmEngines
// (prmEnginesCore.cpp), apart from its header so that the few callers that
// show it include this alone.
//
// TFrameheart::LoadPlugins empties the list, then adds one line per plug-in
// file of the folder it did not load: refused (owner or modes), cut short,
// built for another version of the program, or refused by the loader, each
// "<file name>: <reason>", in the order the files were tried. The same lines
// go to the application log as errors. Main thread only.

#include <string>
#include <vector>

namespace prmEngines {

const std::vector<std::string>& PluginFailures();

} // namespace prmEngines
