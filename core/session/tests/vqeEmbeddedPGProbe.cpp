// A client of the local cluster for the tests, run as an ordinary user: reads
// its local options as the client's start does and prints "start wanted=<0|1>
// recent=<first entry or none>"; opens the cluster, prints "opened port=<n>
// created=<0|1> started=<0|1> recent=<entry>",
// waits for a line (or the end) of standard input, leaves it and prints
// "closed". A failure prints "error: <message>" and exits with 2.

#include "core/session/vqeEmbeddedPG.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::string FirstRecent() {
    const TprmRecentItems* recents = prmEngines::RecentItems();
    return recents->Count() > 0 ? recents->Items(0)->DisplayName() : std::string("none");
}

} // namespace

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tkForms::EnsureApplication();
    // The client's SQL dialect and local options, as its start-up sets them.
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    vqeMain::LocalOptions();
    vqeMain::KeepRecentItems();
    std::cout << "start wanted=" << vqeEmbeddedPG::Wanted() << " recent=" << FirstRecent() << std::endl;
    TvqeEmbeddedPG cluster;
    try {
        cluster.Open();
        std::cout << "opened port=" << cluster.Port() << " created=" << cluster.Created()
                  << " started=" << cluster.Started() << " recent=" << FirstRecent() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        cluster.Close();
        std::cout << "closed" << std::endl;
    } catch (const std::exception& error) {
        std::cout << "error: " << error.what() << std::endl;
        return 2;
    }
    return 0;
}
