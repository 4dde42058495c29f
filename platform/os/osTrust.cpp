/*
 * Turns ownership and permission bits into a reason text, where an empty string means no
 * objection. LibraryRefusal asks about the file first and then about its folder, from which
 * FolderRefusal climbs to the root. The first objection ends the search, and a failed lookup
 * counts as one.
 */
#include "platform/os/osTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace osTrust {

std::string FileRefusal(const std::string& Path) {
    struct stat facts {};
    if (::stat(Path.c_str(), &facts) != 0) return std::strerror(errno);
    if (facts.st_uid != 0 && facts.st_uid != ::geteuid()) return "owned by another user";
    if ((facts.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by other users";
    return {};
}

std::string FolderRefusal(const std::string& Folder) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(Folder, error);
    if (error) return error.message();
    if (std::string refused = FileRefusal(real.string()); !refused.empty()) return refused;
    for (std::filesystem::path parent = real.parent_path();; parent = parent.parent_path()) {
        struct stat facts {};
        if (::stat(parent.c_str(), &facts) != 0) return std::strerror(errno);
        // A parent with mode 1777 passes here, but the starting folder with that mode is refused,
        // because FileRefusal does not look at the sticky bit.
        const bool othersWrite = (facts.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (facts.st_mode & S_ISVTX) == 0;
        if ((facts.st_uid != 0 && facts.st_uid != ::geteuid()) || othersWrite)
            return "folder " + parent.string() + " is open to other users";
        // The root is its own parent, so without this test the loop would not end.
        if (parent == parent.root_path()) break;
    }
    return {};
}

std::string LibraryRefusal(const std::string& FileName) {
    if (std::string refused = FileRefusal(FileName); !refused.empty()) return refused;
    const std::filesystem::path folder = std::filesystem::absolute(FileName).parent_path();
    return FolderRefusal(folder.string());
}

} // namespace osTrust
