#pragma once

// Folders, listings, temporary names, files as text, downloads and the recycle bin.
//
// The shell folders are the XDG folders here: the user's documents are
// xdg-user-dir's DOCUMENTS, the roaming application data the user's data home
// (pmpUtils::HomePath) and the all-users application data pmpUtils::PublicPath.
// The recycle bin is the freedesktop.org Trash. Every folder returned ends
// with "/" unless it is empty. Paths may use "/" or "\" on input.

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prmUtils {

// --- folders

// The shell folder identifiers that have a meaning here.
inline constexpr Integer CSIDL_PERSONAL = 5;         // the user's documents
inline constexpr Integer CSIDL_APPDATA = 26;         // the user's roaming application data
inline constexpr Integer CSIDL_COMMON_APPDATA = 35;  // the all-users application data

// A shell item: here simply the folder it stands for.
struct TItemIDList {
    std::string Path;
};

// The folder of a shell folder identifier; empty for any other identifier.
std::string GetSpecialFolder(Integer CSIDL);
std::string GetSpecialFolderLocation(Integer CSIDL);
// The item's folder, empty for none.
std::string PidlToPath(const TItemIDList* Pidl);
// Frees the item and clears the reference; true (also for none).
bool PidlFree(std::unique_ptr<TItemIDList>& Pidl);

// The desktop's folder chooser titled vCaption, opened at vFolder when it
// exists: true with the chosen folder in vFolder, or false with vFolder "" on
// cancel (always so without a display).
bool SelectFolder(const std::string& vCaption, std::string& vFolder);
// The chosen folder, "" on cancel.
std::string SelectFolder(const std::string& vCaption);

std::string GetMyDocumentsFolder();
// The documents folder's "VQ".
std::string GetVQMyDocumentsFolder();
std::string GetRoamingFolder();
// The roaming data (the all-users data when the user has none) and the maker's folder.
std::string GetVQRoamingFolder();
// The all-users data.
std::string GetProgramDataFolder();
std::string GetVQProgramDataFolder();
std::string GetTempFolder();
// The system's own configuration folder, "/etc/".
std::string GetWinFolder();

// --- names

// The temporary folder, 14 random letters and digits and the extension, drawn
// again while such a file exists.
std::string GetTempFileName(std::string_view Extension = ".tmp");
// The temporary folder and 14 random letters and digits with "/"; not
// created, and no file or folder of that name exists.
std::string GetTempFolderName();
// The name when no such file exists, else the first free "<folder><name>_<n><ext>"
// counting from 1 (report.pdf gives report_1.pdf, then report_2.pdf).
std::string UniqeFileName(std::string_view FileName);
// Without folder and extension: "C:\a\b.tar.gz" gives "b.tar", ".profile"
// gives "", "name." stays "name.".
std::string ExtractFilePureName(std::string_view FileName);
// Paths have no short form here: the full real path of an existing path
// (links and "." / ".." resolved), empty when it does not exist.
std::string GetPathShortName(std::string_view Path);
// "vqe.err", the error log's name.
std::string VQEERRLogName();

// --- listings (lines are appended to List)

// The sub-folders of the folder that are not hidden (no leading ".").
void EnumDirList(std::string_view Folder, TStrings* List);
// The files (not folders, not hidden) of the folder matching the mask; names
// alone or with the folder in front. Not recursive.
void EnumFileList(std::string_view Folder, std::string_view Mask, TStrings* List, bool WithPath);
// The files matching the mask in the folder and below it: for each folder the
// sub-folders (not hidden) first, then its own files, hidden ones included.
// With path, each line is the full path and carries the file size (its low 32
// bits) as its object value (read it back with FileSizeOfLine). Folders
// reached through links are listed but not entered, so a link loop cannot
// make the walk endless.
void EnumFilesTree(std::string_view Folder, std::string_view Mask, TStrings* List, bool WithPath);
// The same walk as full paths, where every entry matching the mask counts,
// matching folder names too; answers the count.
Integer EnumFilesTree(std::string_view Folder, std::string_view Mask, std::vector<std::string>& Files);
// The size that EnumFilesTree put on a line.
Cardinal FileSizeOfLine(const TStrings* List, Integer Index);

// --- sizes

// The size of the first entry of that name (a mask allowed in its last part);
// -1 when there is none.
Int64 SizeOfFile(std::string_view FileName);
// False (and 0) when the file's facts cannot be read.
[[nodiscard]] bool prmGetFileSize(std::string_view FileName, Int64& Size);
Int64 prmGetFileSize(std::string_view FileName);

// --- deleting

// Deletes the folder with everything in it; links inside are removed, never
// followed. Quiet: nothing is reported.
void DeleteDirectory(std::string_view Folder);
// True when no such file exists; else moves it to the Trash and answers true
// when that worked or the file is gone anyway.
bool RecycleFile(std::string_view FileName);

// --- file contents

// The file's bytes in zlib form, in Base64: what the client files are stored
// as. Empty for a missing file.
std::string prmFileBase64Text(std::string_view FileName);
// Undoes prmFileBase64Text into the file (created or emptied). Text that is
// no Base64 of zlib data raises EZDecompressionError.
void prmBase64TextToFile(std::string_view Text, std::string_view FileName);
// The text's UTF-8 bytes in gzip form, in Base64, written to the file.
void TextCompressBase64ToFile(std::string_view Text, std::string_view FileName);
// The file's bytes as two upper-case hexadecimal digits each; empty for a
// missing or empty file.
std::string GetFileHexText(std::string_view FileName);
// The text's UTF-16LE code units, no byte-order mark, into the file.
void TextToFile(std::string_view Text, std::string_view FileName);

// --- network

// Downloads <BaseURL>/<RemoteName> into the file; true when bytes came and the file exists.
[[nodiscard]] bool prmInternetDownloadFile(std::string_view BaseURL, std::string_view RemoteName,
                                           std::string_view FileName);
// The size the server gives for <BaseURL>/<RemoteName> (HEAD); false when it
// answers with no 2xx status (a missing file).
[[nodiscard]] bool prmInternetGetFileSize(std::string_view BaseURL, std::string_view RemoteName, Int64& Size);

} // namespace prmUtils
