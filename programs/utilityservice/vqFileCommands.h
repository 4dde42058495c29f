#pragma once

// The six console commands that act as a client of the service's own file
// server (Upload, Download, List, Meta, Delete, Copy): each reads "apikey",
// "ssl", "host", "port" and the file server's alias from the configuration,
// calls the server over the network and prints one line per outcome.

#include "base/webservices/kvServices.h"

#include <string>

namespace vqFileCommands {

void AddCommands(TConsoleCommands& Commands);
// The file server's base address from the configuration.
std::string BaseURL();

} // namespace vqFileCommands
