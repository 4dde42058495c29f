#pragma once

// The six console commands that act as a client of the service's own file
// server (Upload, Download, List, Meta, Delete, Copy): each reads "apikey",
// "ssl", "host", "port" and the file server's alias from the configuration,
// calls the server over the network and prints one line per outcome. Over
// https the service's own certificate file is trusted beside the system's
// authorities. MakeKey makes an API key in the store and shows it once.

#include "base/webservices/kvServices.h"

#include <string>

namespace vqFileCommands {

void AddCommands(TConsoleCommands& Commands);
// The file server's base address from the configuration.
std::string BaseURL();
// The server's certificate file ("certificate", below the work folder).
std::string CertificateFile();
// makekey <username> [upload] [delete] [overwrite] [all] [note words]: a new
// key of the user, printed once; the store keeps its hash.
void MakeKey(const TStrings& Params);

} // namespace vqFileCommands
