// A client of the local cluster for the tests, run as an ordinary user: reads
// its local options as the client's start does and prints "start wanted=<0|1>
// recent=<first entry or none> embedded=<the cluster's entry's index>"; opens
// the cluster, prints "opened port=<n> created=<0|1> started=<0|1>
// recent=<entry> embedded=<index>",
// waits for a line (or the end) of standard input, leaves it and prints
// "closed"; the line "exit" ends it by exit(3) instead, the cluster open. A failure prints "error: <message>" and exits with 2.
//
// "lead DATA HOST PORT" puts a connection at the front of the recent list of
// its local options instead (PORT "cluster": the cluster's own port; a local
// host gets the cluster's superuser password), as a user adding a connection
// does, and prints "led by <entry>". Copied under another name, the copy
// keeps the options of a program of that name.

#include "core/session/vqeEmbeddedPG.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string FirstRecent() {
    const TprmRecentItems* recents = prmEngines::RecentItems();
    return recents->Count() > 0 ? recents->Items(0)->DisplayName() : std::string("none");
}

// A new connection at the front of the list, saved with the local options.
int Lead(const std::string& vData, const std::string& vHost, const std::string& vPort) {
    const std::string port = vPort == "cluster" ? std::to_string(vqeEmbeddedPG::ClusterPort()) : vPort;
    std::string password = "remote-secret";
    if (vHost == "127.0.0.1" || vHost == "localhost") {
        std::ifstream file(TvqeEmbeddedPG::SuperUserFile());
        std::getline(file, password);
    }
    (void)prmEngines::RecentItems()->MakeRecent(vData, vHost, port, "postgres", password, "admin", "", false, false,
                                                false, false);
    std::cout << "led by " << FirstRecent() << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tkForms::EnsureApplication();
    // The client's SQL dialect and local options, as its start-up sets them.
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    vqeMain::LocalOptions();
    vqeMain::KeepRecentItems();
    if (argc == 5 && std::string(argv[1]) == "lead") return Lead(argv[2], argv[3], argv[4]);
    std::cout << "start wanted=" << vqeEmbeddedPG::Wanted() << " recent=" << FirstRecent()
              << " embedded=" << vqeEmbeddedPG::EmbeddedIndex() << std::endl;
    TvqeEmbeddedPG cluster;
    try {
        cluster.Open();
        std::cout << "opened port=" << cluster.Port() << " created=" << cluster.Created()
                  << " started=" << cluster.Started() << " recent=" << FirstRecent()
                  << " embedded=" << vqeEmbeddedPG::EmbeddedIndex() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        // As the toolkit ends the client when its display goes: exit() with the cluster still open.
        if (line == "exit") std::exit(3);
        cluster.Close();
        std::cout << "closed" << std::endl;
    } catch (const std::exception& error) {
        std::cout << "error: " << error.what() << std::endl;
        return 2;
    }
    return 0;
}
