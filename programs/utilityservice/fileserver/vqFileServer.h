#pragma once

// The file server's storage: where files live, how a user and a folder map
// to a disk folder, which names are allowed, the metadata file beside each
// file (".<name>.json"), the in-memory record TFSFileInfo, and listing,
// searching and sorting a folder. No database is involved.
//
// Folders on disk: the storage root ("storage", default <work>/uploads), one
// folder per user below it (unless "peruser" is off: then all users share
// one tree), and the request's folder below that. Every folder that a
// request names is checked segment by segment (NormalizeFolder) and then,
// as it is resolved, its real path must lie inside the storage root, so a
// link inside the tree never leads out of it.
//
// Times are local wall-clock values counted as if they were UTC: seconds
// since 1970 with no time-zone shift.

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCore;

struct TFSFileInfo {
    std::string Name;
    std::string Original;
    std::string UID;
    std::string Note;
    std::string Mime;
    std::string Hash;
    Int64 Size = 0;
    TDateTime Created = 0;
    TDateTime Updated = 0;
    std::string Data;
};
using TFSFileInfos = std::vector<TFSFileInfo>;

enum TFSFileSort : int { fssName, fssSize, fssCreated, fssUpdated, fssMime };

// Compares two records by one key, ascending or descending.
class TFSFileInfoComparer {
public:
    TFSFileInfoComparer(TFSFileSort ASort, bool ADescending) : FSort(ASort), FDescending(ADescending) {}
    // Negative, zero or positive.
    int Compare(const TFSFileInfo& Left, const TFSFileInfo& Right) const;
    bool operator()(const TFSFileInfo& Left, const TFSFileInfo& Right) const { return Compare(Left, Right) < 0; }

private:
    TFSFileSort FSort;
    bool FDescending;
};

namespace vqFileServer {

// The configured root with a trailing "/", the temporary folder
// (<work>/temp/) and the per-user switch, read on each call.
std::string StorageRoot(const TCore& Core);
std::string TempFolder(const TCore& Core);
bool PerUserFolders(const TCore& Core);
// The largest form body an upload may send, in bytes: "maxupload" of the
// section, else kDefaultMaxUpload.
inline constexpr Int64 kDefaultMaxUpload = Int64(1) << 30;
Int64 MaxUploadSize(const TCore& Core);
// Removes everything inside the folder (what cannot be removed stays).
void EmptyFolder(const std::string& AFolder);

// The folder name of a user: the trimmed name, or "_user_" and its SHA-256
// when it is empty, longer than 64 UTF-16 units, ends in "." or a space,
// breaks the name rule or is a device name.
std::string UserFolderName(const std::string& AUserName);
std::string UserRoot(const TCore& Core, const std::string& AUserName);
// The folder text normalised ("\" as "/", outer "/" stripped); false when a
// segment is empty, "." or "..", breaks the name rule, is a device name or
// ends in "." or a space.
[[nodiscard]] bool NormalizeFolder(const std::string& AFolder, std::string& ANormalized);
// The disk folder (with a trailing "/") of a normalised folder; empty when
// its real path would leave the storage root.
std::string ResolveFolder(const TCore& Core, const std::string& AUserName, const std::string& ANormalized);

// A valid file name that is no device name.
bool IsStorableName(std::string_view AName);
// The name's metadata file (".<name>.json") fits the system's name limit.
bool HasRoomForMeta(std::string_view AName);

std::string MetaFileName(const std::string& AFolder, const std::string& AName);
// The metadata object, or nothing when the file is missing or holds no object.
std::unique_ptr<TDON_Object> LoadMetaObject(const std::string& AFolder, const std::string& AName);
// A fresh metadata file from the record (extra keys are lost).
void SaveFileInfo(const std::string& AFolder, const std::string& AName, const TFSFileInfo& AInfo);
// The metadata object (a new one when there is none) with the record's keys
// set from LoadFileInfo; extra keys stay.
std::unique_ptr<TDON_Object> MergedMeta(const std::string& AFolder, const std::string& AName);
void SaveMetaObject(const std::string& AFolder, const std::string& AName, const TDON_Object& AObject);
// The record from the metadata file, completed from the disk.
TFSFileInfo LoadFileInfo(const std::string& AFolder, const std::string& AName);
// Lower-case hex SHA-256 of the file's bytes.
std::string FileHash(const std::string& AFileName);
// The files of a folder (no folders, no dot-files); empty when it is missing.
// An entry that cannot be read is left out (and logged).
TFSFileInfos ListFolder(const std::string& AFolder);
TFSFileInfos FilterAndSort(const TFSFileInfos& AFiles, const std::string& AQuery, const std::string& ASort,
                           const std::string& AOrder);
// The answer form of a record.
void AddFileInfo(TDON_Object& AObject, const TFSFileInfo& AInfo);
// Every key of the metadata beyond the record's, objects and arrays as they
// are, other values as text.
void AddExtraMeta(TDON_Object& AObject, const TDON_Object* AMeta);
// The name a browser gets for a download: the uploader's last path
// component, without quotes and control bytes, else the stored name.
std::string DownloadName(const std::string& AStoredName, const std::string& AOriginal);
// "yyyy-mm-dd hh:nn"; empty for a time of 1 or less.
std::string FormatFileDate(TDateTime ADate);
// The content type of a file name's extension; empty when unknown.
std::string MimeOf(const std::string& AName);
// Seconds since 1970 of a local time taken as UTC, and back.
Int64 TimeToSeconds(TDateTime ATime);
TDateTime SecondsToTime(Int64 ASeconds);
// A new 32-digit lower-case hex id.
std::string NewFileID();

} // namespace vqFileServer
