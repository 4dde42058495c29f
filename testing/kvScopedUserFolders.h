#pragma once

// Points the user's own folders at a temporary folder for the life of the
// object: $HOME and the XDG data, config and cache folders (each made empty),
// so that what a test keeps as the user's (local options, the local secret
// key, settings, caches) never lands in the home of whoever runs it, and a
// later run never reads what an earlier one left. The previous values come
// back afterwards.

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <filesystem>
#include <string>

namespace kvtest {

class ScopedUserFolders {
public:
    ScopedUserFolders() {
        for (const char* name : {"home", "data", "config", "cache"})
            std::filesystem::create_directories(Dir.File(name));
    }
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    std::string Home() const { return Dir.File("home"); }
    std::string DataHome() const { return Dir.File("data"); }
    std::string ConfigHome() const { return Dir.File("config"); }

    // The temporary folder holding them; a test may keep its own files beside them.
    TempDir Dir;

private:
    ScopedEnvironment FHome{"HOME", Dir.File("home")};
    ScopedEnvironment FData{"XDG_DATA_HOME", Dir.File("data")};
    ScopedEnvironment FConfig{"XDG_CONFIG_HOME", Dir.File("config")};
    ScopedEnvironment FCache{"XDG_CACHE_HOME", Dir.File("cache")};
};

} // namespace kvtest
