#pragma once

// The freedesktop.org Trash (the desktop's recycle bin): a file is moved into
// a trash folder's "files" beside a ".trashinfo" record in its "info" that
// holds its original path and the deletion time, so that file managers and
// `gio trash` can list and restore it.

#include <string>

namespace osTrash {

// The user's home trash, $XDG_DATA_HOME/Trash (no trailing "/"); not created here.
std::string HomeTrash();

// Moves the file, folder or link at Path (absolute) into a trash and answers
// the path it has there. A file on the home trash's file system goes to the
// home trash; one on another file system to that file system's own trash
// ($topdir/.Trash/$uid when an administrator prepared $topdir/.Trash, else
// $topdir/.Trash-$uid), since a move across file systems would be a copy.
// Trash folders are created owner-only. A name already in the trash gets a
// number before its extension ("report.2.pdf"). Raises EOSError when the path
// does not exist or cannot be moved; nothing is left behind then.
std::string MoveToTrash(const std::string& Path);

} // namespace osTrash
