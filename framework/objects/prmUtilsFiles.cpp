// Folders, listings, temporary names, files as text, downloads and the recycle bin (unit prmUtils).

#include "framework/objects/prmUtilsFiles.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvHttpClient.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpUtils.h"
#include "platform/os/osDesktop.h"
#include "platform/os/osTrash.h"
#include "platform/os/osXdg.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace prmUtils {

namespace {

constexpr Integer kRandomNameLength = 14;

std::string LocalPath(std::string_view Path) {
    return kvUtils::ToUnixPathDelimiter(Path);
}

std::string AsFolder(std::string_view Path) {
    return kvUtils::IncludePathDelimiter(Path);
}

// Any entry of that name, a dangling link included.
bool EntryExists(const std::string& Path) {
    struct stat info {};
    return ::lstat(Path.c_str(), &info) == 0;
}

bool IsHidden(std::string_view Name) {
    return !Name.empty() && Name.front() == '.';
}

bool IsLink(const std::string& Path) {
    struct stat info {};
    return ::lstat(Path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The entries of the folder matching the mask, by name, with whether each is a folder.
template <typename Visit> void EachEntry(const std::string& Folder, std::string_view Mask, bool Folders, Visit visit) {
    TEnumFilesOptions options{efFile};
    if (Folders) options.Include(efDirectory);
    kvUtils::EnumFiles([&](TObject*, const std::string& name, int32_t, bool isDirectory,
                           bool&) { visit(name, isDirectory); },
                       nullptr, Folder, Mask, options);
}

// The sub-folders to walk into: not hidden, and not reached through a link.
std::vector<std::string> SubFoldersToWalk(const std::string& Folder) {
    std::vector<std::string> folders;
    kvUtils::EnumFiles(
        [&](TObject*, const std::string& name, int32_t, bool, bool&) {
            if (!IsHidden(name) && !IsLink(Folder + name)) folders.push_back(Folder + name + "/");
        },
        nullptr, Folder, "*", TEnumFilesOptions{efDirectory});
    return folders;
}

// Sub-folders first, then the folder's own entries matching the mask.
template <typename Visit> void WalkTree(const std::string& Folder, std::string_view Mask, bool Folders, Visit& visit) {
    for (const std::string& sub : SubFoldersToWalk(Folder))
        WalkTree(sub, Mask, Folders, visit);
    EachEntry(Folder, Mask, Folders, [&](const std::string& name, bool isDirectory) {
        if (Folders || !isDirectory) visit(Folder + name);
    });
}

std::string FolderOfTree(std::string_view Folder) {
    return AsFolder(kvUtils::ExpandFile(LocalPath(Folder)));
}

TObject* SizeAsObject(Int64 Size) {
    // The list line carries the size in its object slot, as the callers read it.
    return reinterpret_cast<TObject*>(static_cast<uintptr_t>(static_cast<uint32_t>(Size)));
}

} // namespace

// --- folders ---------------------------------------------------------------------------------

std::string PidlToPath(const TItemIDList* Pidl) {
    return Pidl ? AsFolder(Pidl->Path) : std::string();
}

bool PidlFree(std::unique_ptr<TItemIDList>& Pidl) {
    Pidl.reset();
    return true;
}

std::string GetSpecialFolder(Integer CSIDL) {
    std::string path;
    switch (CSIDL) {
    case CSIDL_PERSONAL:
        path = osXdg::UserDir("DOCUMENTS");
        break;
    case CSIDL_APPDATA:
        path = pmpUtils::HomePath();
        break;
    case CSIDL_COMMON_APPDATA:
        path = pmpUtils::PublicPath();
        break;
    default:
        return {};
    }
    const TItemIDList item{path};
    return PidlToPath(&item);
}

std::string GetSpecialFolderLocation(Integer CSIDL) {
    return GetSpecialFolder(CSIDL);
}

bool SelectFolder(const std::string& vCaption, std::string& vFolder) {
    return osDesktop::Desktop().SelectFolder(vCaption, vFolder);
}

std::string SelectFolder(const std::string& vCaption) {
    std::string folder;
    return SelectFolder(vCaption, folder) ? folder : std::string();
}

std::string GetMyDocumentsFolder() {
    return GetSpecialFolder(CSIDL_PERSONAL);
}

std::string GetVQMyDocumentsFolder() {
    return GetMyDocumentsFolder() + "VQ/";
}

std::string GetRoamingFolder() {
    return GetSpecialFolder(CSIDL_APPDATA);
}

std::string GetVQRoamingFolder() {
    std::string base = pmpUtils::HomePath();
    if (base.empty()) base = pmpUtils::PublicPath();
    return AsFolder(base) + pmpUtils::VQCompanyName() + "/";
}

std::string GetProgramDataFolder() {
    return GetSpecialFolder(CSIDL_COMMON_APPDATA);
}

std::string GetVQProgramDataFolder() {
    return GetProgramDataFolder() + pmpUtils::VQCompanyName() + "/";
}

std::string GetTempFolder() {
    return AsFolder(osXdg::TempFolder());
}

std::string GetWinFolder() {
    return "/etc/";
}

// --- names -----------------------------------------------------------------------------------

std::string GetTempFileName(std::string_view Extension) {
    const std::string folder = GetTempFolder();
    for (;;) {
        std::string name = folder + prmStrings::MakeRandomString(kRandomNameLength) + std::string(Extension);
        if (!EntryExists(name)) return name;
    }
}

std::string GetTempFolderName() {
    const std::string folder = GetTempFolder();
    for (;;) {
        const std::string name = folder + prmStrings::MakeRandomString(kRandomNameLength);
        if (!EntryExists(name)) return name + "/";
    }
}

std::string UniqeFileName(std::string_view FileName) {
    const std::string path = LocalPath(FileName);
    if (!EntryExists(path)) return path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string pure = ExtractFilePureName(path);
    const std::string extension = path.substr(folder.size() + pure.size());
    for (Integer n = 1;; ++n) {
        std::string candidate = rtl::Format("%s%s_%d%s", {folder, pure, n, extension});
        if (!EntryExists(candidate)) return candidate;
    }
}

std::string ExtractFilePureName(std::string_view FileName) {
    return pmpUtils::ExtractFilePureName(FileName);
}

std::string GetPathShortName(std::string_view Path) {
    char resolved[PATH_MAX];
    if (::realpath(LocalPath(Path).c_str(), resolved) == nullptr) return {};
    return resolved;
}

std::string VQEERRLogName() {
    return "vqe.err";
}

// --- listings --------------------------------------------------------------------------------

void EnumDirList(std::string_view Folder, TStrings* List) {
    const std::string folder = AsFolder(LocalPath(Folder));
    EachEntry(folder, "*", true, [&](const std::string& name, bool isDirectory) {
        if (isDirectory && !IsHidden(name)) List->Add(name);
    });
}

void EnumFileList(std::string_view Folder, std::string_view Mask, TStrings* List, bool WithPath) {
    const std::string folder = AsFolder(LocalPath(Folder));
    EachEntry(folder, Mask, false, [&](const std::string& name, bool) {
        if (!IsHidden(name)) List->Add(WithPath ? folder + name : name);
    });
}

void EnumFilesTree(std::string_view Folder, std::string_view Mask, TStrings* List, bool WithPath) {
    auto add = [&](const std::string& path) {
        if (WithPath)
            List->AddObject(path, SizeAsObject(prmGetFileSize(path)));
        else
            List->Add(path.substr(path.rfind('/') + 1));
    };
    WalkTree(FolderOfTree(Folder), Mask, false, add);
}

Integer EnumFilesTree(std::string_view Folder, std::string_view Mask, std::vector<std::string>& Files) {
    Files.clear();
    auto add = [&](const std::string& path) { Files.push_back(path); };
    WalkTree(FolderOfTree(Folder), Mask, true, add);
    return static_cast<Integer>(Files.size());
}

Cardinal FileSizeOfLine(const TStrings* List, Integer Index) {
    return static_cast<Cardinal>(reinterpret_cast<uintptr_t>(List->Objects(Index)));
}

// --- sizes -----------------------------------------------------------------------------------

Int64 SizeOfFile(std::string_view FileName) {
    return kvUtils::GetSizeOfFile(FileName);
}

bool prmGetFileSize(std::string_view FileName, Int64& Size) {
    struct stat info {};
    if (::stat(LocalPath(FileName).c_str(), &info) != 0) {
        Size = 0;
        return false;
    }
    Size = static_cast<Int64>(info.st_size);
    return true;
}

Int64 prmGetFileSize(std::string_view FileName) {
    Int64 size = 0;
    (void)prmGetFileSize(FileName, size);
    return size;
}

// --- deleting --------------------------------------------------------------------------------

void DeleteDirectory(std::string_view Folder) {
    const std::string folder = kvUtils::ExcludePathDelimiter(LocalPath(Folder));
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

bool RecycleFile(std::string_view FileName) {
    const std::string path = kvUtils::ExpandFile(LocalPath(FileName));
    if (!EntryExists(path)) return true;
    try {
        (void)osTrash::MoveToTrash(path);
        return true;
    } catch (const EOSError&) {
        return !EntryExists(path);
    }
}

// --- file contents ---------------------------------------------------------------------------

std::string prmFileBase64Text(std::string_view FileName) {
    const std::string path = LocalPath(FileName);
    if (!EntryExists(path)) return {};
    const TBytes bytes = kvUtils::LoadFileBytes(path);
    TprmBuffer buffer;
    buffer.Compress(bytes.data(), static_cast<Integer>(bytes.size()));
    return buffer.GetAsBase64();
}

void prmBase64TextToFile(std::string_view Text, std::string_view FileName) {
    TprmBuffer packed;
    packed.SetAsBase64(Text);
    // Inflated in memory first, so that bad text leaves the file as it was.
    TprmBuffer plain;
    if (packed.Count() > 0) plain.Decompress(packed.Memory(), packed.Count());
    plain.SaveToFile(LocalPath(FileName));
}

void TextCompressBase64ToFile(std::string_view Text, std::string_view FileName) {
    TprmBuffer buffer;
    buffer.WriteUTF8(Text);
    TMemoryStream gzip;
    buffer.CompressToStream(gzip, true);
    const std::string base64 = prmClasses::prmBase64Encode(gzip.Memory(), static_cast<Integer>(gzip.Size()));
    pmpUtils::TextToFile(std::string_view(base64), LocalPath(FileName));
}

std::string GetFileHexText(std::string_view FileName) {
    const std::string path = LocalPath(FileName);
    if (!EntryExists(path)) return {};
    TprmBuffer buffer;
    buffer.LoadFromFile(path);
    const TBytes digits = buffer.GetAsHex();
    return std::string(digits.begin(), digits.end());
}

void TextToFile(std::string_view Text, std::string_view FileName) {
    pmpUtils::TextToFileUtf16(Text, LocalPath(FileName));
}

// --- network ---------------------------------------------------------------------------------

bool prmInternetDownloadFile(std::string_view BaseURL, std::string_view RemoteName, std::string_view FileName) {
    const std::string url = kvUtils::IncludeURLDelimiter(BaseURL) + std::string(RemoteName);
    const std::string path = LocalPath(FileName);
    return kvHttpClient::HttpDownloadFile(url, path) > 0 && EntryExists(path);
}

bool prmInternetGetFileSize(std::string_view BaseURL, std::string_view RemoteName, Int64& Size) {
    const std::string url = kvUtils::IncludeURLDelimiter(BaseURL) + std::string(RemoteName);
    return kvHttpClient::HttpGetFileSize(url, Size);
}

} // namespace prmUtils
