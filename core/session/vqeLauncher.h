#pragma once

// The client's program files kept in the firm database, and the launcher that
// puts them on a workstation.
//
// "AppFiles" holds one row per file of the client's program folder, of its
// "plugins" folder and of its "resource" folder (ApfName, ApfPath the folder
// relative to the program folder, ApfHash the lower-case MD5 of the bytes,
// ApfSize, ApfData the bytes in zlib form, in Base64). The session fills it
// (TvqeSession::LoadAppFiles); its content is run on every workstation, so
// only an administrator may write it.
//
// TvqeLauncher brings the workstation's copy under
// $XDG_DATA_HOME/Velqor/App/<database>/ up to date from those rows and starts
// the client there. A row whose folder or name is absolute, climbs with "..",
// or holds a control character stops the launcher before anything is written.
// The client gets the connection record through a 0600 file named on its
// command line ("ConnectionFile=<path>", removed by the client once read), so
// the record never shows in the process list.
//
// A launcher copy is the launcher program with the user's connection record
// appended as a trailer: the magic TrailerMagic, the record's JSON text as
// UTF-16LE (passwords enciphered by the text cipher), and the byte length of
// that text as four bytes, little-endian. The program reads it from its own
// file (ReadLauncherRecord).

#include "framework/objects/prmClassesConnection.h"

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace vqeLauncher {

// The bytes before a launcher copy's record.
inline constexpr std::string_view TrailerMagic = "VQE-CONNECTIONSTRING-1";
// The client program in the application folder.
inline constexpr std::string_view ClientProgram = "mainstage";

// One file of the program folder as an "AppFiles" row describes it.
struct TAppFile {
    std::string Name;
    // The folder relative to the program folder, with "/" between its parts; "" for the folder itself.
    std::string Path;
    // Lower-case MD5 of the bytes.
    std::string Hash;
    Int64 Size = 0;
    // The file on disk.
    std::string FileName;
};

// The regular files directly in vFolder, then every regular file under its
// "plugins" and "resource" folders, each folder's names sorted. Links are not
// followed.
std::vector<TAppFile> EnumAppFiles(const std::string& vFolder);

// The path relative to the application folder of a row's folder and name:
// "\" read as "/", empty parts and "." dropped. "" when the name is empty or
// holds a separator, or when either is absolute, climbs with "..", or holds a
// control character: such a row may not be written.
std::string SafeRelativeFile(std::string_view vPath, std::string_view vName);

// Whether a name (a database's, a user's login) may stand as one part of a
// path: not empty, not "." or "..", no separator and no control character.
bool IsSafeFileName(std::string_view vName);

// The record's JSON text as a launcher copy carries it: TprmConnectionInfo's
// form and "GDHost", "GDPassword" (enciphered) and "GDBrowsing".
std::string LauncherRecordJson(const TprmConnectionInfo& vInfo, const std::string& vGDHost,
                               const std::string& vGDPassword, bool vGDBrowsing);

// Makes vTarget (mode 0700) from the program vProgram without any record it
// carries, packed by the packer vPacker when that is not empty (a packer that
// fails is logged and the copy stays unpacked), then appends the trailer of
// vJson. Raises when the program cannot be read or the copy written.
void WriteLauncherCopy(const std::string& vProgram, const std::string& vTarget, const std::string& vJson,
                       const std::string& vPacker);

// The record's JSON text (UTF-8) of the program file; "" when it carries none.
std::string ReadLauncherRecord(const std::string& vFile);
// The size of the program file without its record.
Int64 ProgramSize(const std::string& vFile);

// The packer found on PATH ("upx", else "upx-ucl"); "" when there is none.
std::string FindPacker();

} // namespace vqeLauncher

// Brings the application folder of the record's database up to date from its
// "AppFiles" rows and starts the client there.
class TvqeLauncher {
public:
    TvqeLauncher() = default;

    // The record to connect with and to hand to the client.
    TprmConnectionInfo ConnectionInfo;

    // $XDG_DATA_HOME/Velqor/App/<database>/ (with its "/").
    std::string AppFolder() const;

    // Logs "start run ....", shows "Running >>>>>"; with IgnoreVersion only
    // starts the client. Otherwise connects (through the data server when
    // DBService is set; "fail connect <database>" logged on failure), reads
    // the rows in one transaction and compares each with the local file by
    // MD5. When anything differs the local "plugins" and "resource" folders
    // are deleted, and every changed file and every file under those folders
    // is written and checked; the first row that is unsafe, cannot be written
    // or does not match logs "Fail Sync <file>" and the client is not started.
    // True when the client was started.
    [[nodiscard]] bool Run();

    // The files written by the last Run.
    Integer WrittenFiles() const { return FWritten; }

private:
    bool Synchronize(const std::string& vFolder);
    bool StartClient(const std::string& vFolder);

    Integer FWritten = 0;
};
