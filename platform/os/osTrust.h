#pragma once

// Whether code may be loaded from a file: only when nobody but its owner
// (this user or root) could have put it there.

#include <string>

namespace osTrust {

// Why the file (or folder) may not be trusted: owned by another user, or
// writable by other users. Empty when it may.
std::string FileRefusal(const std::string& Path);
// The same for the folder and every folder above it, since whoever may write
// a parent can put another folder in its place. A parent with the sticky bit
// (/tmp) lets others add entries but not replace ours.
std::string FolderRefusal(const std::string& Folder);
// The file's own refusal, else its folder's.
std::string LibraryRefusal(const std::string& FileName);

} // namespace osTrust
