// A client of the local cluster for the tests, run as an ordinary user:
// opens it, prints "opened port=<n> created=<0|1> started=<0|1> recent=<entry>",
// waits for a line (or the end) of standard input, leaves it and prints
// "closed". A failure prints "error: <message>" and exits with 2.

#include "core/session/vqeEmbeddedPG.h"

#include "framework/engines/prmEngines.h"
#include "framework/sql/prmSQL.h"

#include <iostream>
#include <string>

int main() {
    // The client's SQL dialect, as its start-up sets it.
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    TvqeEmbeddedPG cluster;
    try {
        cluster.Open();
        const TprmRecentItems* recents = prmEngines::RecentItems();
        std::cout << "opened port=" << cluster.Port() << " created=" << cluster.Created()
                  << " started=" << cluster.Started()
                  << " recent=" << (recents->Count() > 0 ? recents->Items(0)->DisplayName() : std::string("none"))
                  << std::endl;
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
