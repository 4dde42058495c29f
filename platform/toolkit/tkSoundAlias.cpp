/*
 * Maps sound names to wave files in one process-wide table and plays them through the current
 * sound backend. Names are compared exactly, case included.
 */
#include "platform/toolkit/tkSoundAlias.h"

#include "platform/toolkit/tkSound.h"

#include <filesystem>
#include <map>

namespace tkSound {

namespace {
std::map<std::string, std::string>& Aliases() {
    static std::map<std::string, std::string> aliases;
    return aliases;
}
} // namespace

void SetAliasFile(const std::string& Alias, const std::string& FileName) {
    if (FileName.empty())
        Aliases().erase(Alias);
    else
        Aliases()[Alias] = FileName;
}

std::string AliasFile(const std::string& Alias) {
    const auto found = Aliases().find(Alias);
    return found == Aliases().end() ? std::string() : found->second;
}

bool PlayAlias(const std::string& Alias) {
    const std::string file = AliasFile(Alias);
    std::error_code error;
    // The file is looked up at each call, so one removed after SetAliasFile just makes this answer
    // false. The error code keeps a failing lookup from throwing.
    if (file.empty() || !std::filesystem::is_regular_file(std::filesystem::status(file, error))) return false;
    TSoundBackend& backend = Backend();
    if (backend.IsPlaying()) return false;
    backend.Start(file);
    return true;
}

} // namespace tkSound
