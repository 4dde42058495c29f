#pragma once

// The XDG base and user folders, where this system keeps what the original kept
// in the Windows shell folders: the user's documents, roaming data (per user) and
// all-users data (per machine), settings and run-time lock files.

#include <string>
#include <vector>

namespace osXdg {

// $HOME, or the password database's home of the current user when it is unset.
std::string HomeFolder();

// $XDG_CONFIG_HOME, default ~/.config.
std::string ConfigHome();
// $XDG_CONFIG_DIRS in order, default /etc/xdg.
std::vector<std::string> ConfigDirs();
// $XDG_DATA_HOME, default ~/.local/share.
std::string DataHome();
// $XDG_DATA_DIRS in order, default /usr/local/share and /usr/share.
std::vector<std::string> DataDirs();
// $XDG_CACHE_HOME, default ~/.cache.
std::string CacheHome();
// $XDG_RUNTIME_DIR; when unset, a 0700 folder "kv-<uid>" under the temp folder.
std::string RuntimeDir();
// $TMPDIR, default /tmp.
std::string TempFolder();

// A user folder by its XDG name ("DOCUMENTS", "DESKTOP", "DOWNLOAD" ...), read
// from $XDG_CONFIG_HOME/user-dirs.dirs as xdg-user-dir does: "$HOME/..." expands,
// a missing entry gives the home folder itself (DESKTOP gives ~/Desktop).
std::string UserDir(const std::string& name);

// Every path above comes without a trailing "/" (the root "/" excepted).

} // namespace osXdg
