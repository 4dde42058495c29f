#pragma once

// The desktop's file types: what another system's shell keeps in its
// registry of classes, taken from the freedesktop.org places on Linux. The
// suffixes are those of the shared MIME database (QMimeDatabase); a type's
// icon is the icon theme's (QIcon::fromTheme, the type's icon name, then its
// generic one, else the style's generic file icon); the program that opens a
// type is its default desktop entry, as xdg-mime names it (run from an
// argument vector, never a shell line), found in the XDG data folders.
//
// Suffixes, types and desktop entries may be read on any thread; icons are
// made on the main thread only (the icon theme and pixmaps are the GUI's).

#include <QIcon>

#include <string>
#include <vector>

namespace tkFileTypes {

// Every file-name suffix the MIME database knows, lower case with its dot
// (".pdf"), sorted, each once.
std::vector<std::string> Suffixes();
// The MIME type of a suffix (".PDF" and "pdf" too); "" for one the database
// does not know.
std::string MimeTypeOfSuffix(const std::string& vSuffix);
// The MIME type of an existing file by its name and content; "" when it is
// not a file or folder that exists.
std::string MimeTypeOfFile(const std::string& vPath);

// The icon theme's icon of the type (its icon name, then its generic icon
// name); a null icon when the theme has neither or the type is "".
QIcon TypeIcon(const std::string& vMimeType);
// The generic icons of a file and of a folder: the theme's, else the style's.
QIcon GenericFileIcon();
QIcon FolderIcon();
// The emblem of a symbolic link; a null icon when the theme has none.
QIcon LinkEmblem();

// The desktop entry id of the type's default program ("org.gnome.gedit.desktop"),
// as `xdg-mime query default <type>` answers it; "" when it names none, the
// type is "" or xdg-mime cannot be run.
std::string DefaultApplication(const std::string& vMimeType);
// The file of a desktop entry id under "applications" of $XDG_DATA_HOME, then
// of each $XDG_DATA_DIRS folder (an id "a-b.desktop" also as "a/b.desktop");
// "" when none holds it or the id holds a "/" or "..".
std::string DesktopEntryFile(const std::string& vID);
// The value of Exec in the group [Desktop Entry] of the file; "" when the file
// cannot be read or has none.
std::string DesktopEntryExec(const std::string& vFile);

} // namespace tkFileTypes
