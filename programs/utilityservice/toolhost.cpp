// Toolhost, the utility service: a console program or a daemon with one web
// server, its own store and the file-server console commands.

#include "programs/utilityservice/vqUtilsService.h"

#include "base/commons/kvUtils.h"

int main() {
    return vqUtilsService::Main(kvUtils::CommandLineParams());
}
