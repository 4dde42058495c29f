#pragma once

// A plug-in folder of one test holding one built plug-in, with the modes the
// engine's plug-in loader accepts (the folder 0755, the file 0644): the
// plug-in is loaded from it as the program loads its own.
//   kvtest::PluginFolder plugins(KV_ADMINPLUG, "libadminplug.so");
//   prmEngines::Core()->LoadPlugins(plugins.Path());

#include "testing/kvTempDir.h"

#include <filesystem>
#include <string>

namespace kvtest {

class PluginFolder {
public:
    PluginFolder(const std::string& vBuilt, const std::string& vName) {
        std::filesystem::create_directory(Folder());
        std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
        std::filesystem::copy_file(vBuilt, Folder() / vName);
        std::filesystem::permissions(Folder() / vName, std::filesystem::perms(0644));
    }
    std::string Path() const { return Folder().string(); }

private:
    std::filesystem::path Folder() const { return FDir.Path() / "plugins"; }
    TempDir FDir;
};

} // namespace kvtest
