#pragma once

// The XDG base and user folders, where this system keeps what
// belongs in the shell's folders: the user's documents, roaming data (per user) and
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
// $XDG_RUNTIME_DIR; when unset (or not absolute), a private folder of this
// user under the temp folder: "kv-<uid>", made 0700 when missing and taken
// only when it is a real folder (no link) owned by this user with mode 0700.
// When that name is held by anything else (another user may have made it
// first to read or replace what is kept there), a fresh 0700 folder
// "kv-<uid>-XXXXXX" (mkdtemp) is made instead, once per process: it is not
// shared with other processes then. Raises EOSError when neither can be made.
std::string RuntimeDir();
// With $XDG_RUNTIME_DIR unset (or not absolute), sets it to RuntimeDir(),
// so that the toolkit and child processes use the same private folder; call
// it before the application object is made and before threads start. The
// folder in use.
std::string ShareRuntimeDir();
// $TMPDIR, default /tmp.
std::string TempFolder();

// A user folder by its XDG name ("DOCUMENTS", "DESKTOP", "DOWNLOAD" ...), read
// from $XDG_CONFIG_HOME/user-dirs.dirs as xdg-user-dir does: "$HOME/..." expands,
// a missing entry gives the home folder itself (DESKTOP gives ~/Desktop).
std::string UserDir(const std::string& name);

// Every path above comes without a trailing "/" (the root "/" excepted).

} // namespace osXdg
