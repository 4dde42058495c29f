// Paths, URLs and files: delimiters, cutting paths, full and real paths,
// listing folders, whole-file reads and writes, opening URLs, IPv4 bytes.

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kvUtils {

namespace {

constexpr char kPathDelimiter = '/';

bool IsDelimiter(char c) {
    return c == '/' || c == '\\';
}

const TCharSet& PathDelimiters() {
    static const TCharSet delimiters{U'/', U'\\'};
    return delimiters;
}

std::string WithDelimiter(std::string_view s) {
    return s.empty() || EndsDelimiter(s) ? std::string(s) : std::string(s) + kPathDelimiter;
}

// Joins the non-empty parts with "/", each part ending with a delimiter
// getting none added.
std::string JoinPath(std::string_view root, std::string_view path, std::string_view name) {
    return WithDelimiter(root) + WithDelimiter(path) + std::string(name);
}

// "." and ".." resolved, repeated delimiters collapsed, in text only.
std::string NormalizeAbsolute(std::string_view absolute) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string_view::npos) end = absolute.size();
        const std::string_view part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (auto part : parts)
        result.append("/").append(part);
    return result.empty() ? "/" : result;
}

std::string CurrentFolder() {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? std::string("/") : folder.string();
}

std::string ResolvedText(const std::filesystem::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The real path of path: links, "." and ".." resolved by the system as far as
// the path exists, the rest in text. Empty when it cannot be resolved.
std::string RealPath(std::string_view path) {
    std::string absolute = ToUnixPathDelimiter(path);
    if (!absolute.starts_with('/')) absolute = CurrentFolder() + "/" + absolute;
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? std::string() : ResolvedText(resolved);
}

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// A mask in the old syntax ("*", "?"; "*.*" for every name) as an fnmatch
// pattern: "[" is literal there.
std::string FnmatchPattern(std::string_view mask) {
    if (mask == "*.*") return "*";
    std::string pattern;
    for (char c : mask)
        if (c == '[')
            pattern += "[[]";
        else
            pattern += c;
    return pattern;
}

struct TFolderEntry {
    std::string Name;
    std::string FullPath;
    bool IsDirectory = false;
};

// The entries of folder whose names match mask, sorted by name.
std::vector<TFolderEntry> MatchingEntries(const std::string& folder, std::string_view mask) {
    std::vector<TFolderEntry> entries;
    if (mask.empty()) return entries;
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return entries;
    const std::string pattern = FnmatchPattern(mask);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        const std::string fullPath = folder + "/" + name;
        struct stat info {};
        // A link counts as what it points to; a dangling one as a file.
        const bool isDirectory = stat(fullPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back({name, fullPath, isDirectory});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
    return entries;
}

// The path of the first entry matching fileName (a mask in its last
// component), empty when none.
std::string FirstMatchingEntry(std::string_view fileName) {
    const std::string path = ToUnixPathDelimiter(fileName);
    const size_t slash = path.rfind('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (!HasWildcard(name)) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? path : std::string();
    }
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const auto entries = MatchingEntries(folder, name);
    return entries.empty() ? std::string() : entries.front().FullPath;
}

TDateTime LocalFileTime(const struct timespec& time) {
    const TDateTime utc = rtl::UnixToDateTime(time.tv_sec, true);
    return rtl::IncMilliSecond(rtl::UTCToLocal(utc), time.tv_nsec / 1000000);
}

std::string ReadWholeFile(const std::string& fileName, uint16_t mode) {
    TFileStream stream(fileName, mode);
    std::string content;
    char buffer[65536];
    for (;;) {
        const int32_t count = stream.Read(buffer, static_cast<int32_t>(sizeof buffer));
        if (count <= 0) break;
        content.append(buffer, static_cast<size_t>(count));
    }
    return content;
}

void WriteWholeFile(const std::string& fileName, const void* data, size_t count) {
    TFileStream stream(fileName, fmCreate);
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const auto chunk = static_cast<int32_t>(std::min<size_t>(count, 1 << 30));
        const int32_t written = stream.Write(bytes, chunk);
        if (written <= 0) throw EWriteError("Stream write error");
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

} // namespace

// --- delimiters -------------------------------------------------------------------------------

bool StartsDelimiter(std::string_view S) {
    return !S.empty() && IsDelimiter(S.front());
}

bool EndsDelimiter(std::string_view S) {
    return !S.empty() && IsDelimiter(S.back());
}

bool IsURLDelimiter(std::string_view S) {
    return S == "/" || S == "\\";
}

std::string IncludePathDelimiter(std::string_view S, bool Force) {
    if (S.empty()) return Force ? std::string(1, kPathDelimiter) : std::string();
    return WithDelimiter(S);
}

std::string ExcludePathDelimiter(std::string_view S) {
    return std::string(EndsDelimiter(S) ? S.substr(0, S.size() - 1) : S);
}

std::string IncludeURLDelimiter(std::string_view S) {
    return S.ends_with('/') ? std::string(S) : std::string(S) + '/';
}

std::string CorrectPath(std::string_view S) {
    return ToUnixPathDelimiter(S);
}

std::string ToUnixPathDelimiter(std::string_view S) {
    std::string result(S);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string AddStartDelimiter(std::string_view S, char Delimiter, bool Force) {
    if (S.empty()) return Force ? std::string(1, Delimiter) : std::string();
    return S.front() == Delimiter ? std::string(S) : Delimiter + std::string(S);
}

std::string AddEndDelimiter(std::string_view S, char Delimiter, bool Force) {
    if (S.empty()) return Force ? std::string(1, Delimiter) : std::string();
    return S.back() == Delimiter ? std::string(S) : std::string(S) + Delimiter;
}

std::string RemoveStartDelimiter(std::string_view S, char Delimiter) {
    return std::string(!S.empty() && S.front() == Delimiter ? S.substr(1) : S);
}

std::string RemoveEndDelimiter(std::string_view S, char Delimiter) {
    return std::string(!S.empty() && S.back() == Delimiter ? S.substr(0, S.size() - 1) : S);
}

std::string AddStartURL(std::string_view S, bool Force) {
    return AddStartDelimiter(S, '/', Force);
}

std::string AddEndURL(std::string_view S, bool Force) {
    return AddEndDelimiter(S, '/', Force);
}

std::string RemoveStartURL(std::string_view S) {
    return std::string(StartsDelimiter(S) ? S.substr(1) : S);
}

std::string RemoveEndURL(std::string_view S) {
    return std::string(EndsDelimiter(S) ? S.substr(0, S.size() - 1) : S);
}

// --- splitting and expanding -----------------------------------------------------------------------

void SplitStr(std::string_view S, int32_t Count, const TCharSet& Delimiters, std::string& Left, std::string& Right) {
    Left.clear();
    Right.clear();
    if (S.empty()) return;
    if (Count == 0) {
        Left = S;
        return;
    }
    // The start offsets of the characters, and one past the end.
    std::vector<size_t> starts;
    std::vector<char32_t> chars;
    for (size_t pos = 0; pos < S.size();) {
        starts.push_back(pos);
        chars.push_back(rtl::Utf8Decode(S, pos));
    }
    starts.push_back(S.size());
    const auto length = static_cast<int64_t>(chars.size());
    const int64_t wanted = Count < 0 ? -static_cast<int64_t>(Count) : Count;
    const int64_t step = Count > 0 ? 1 : -1;
    int64_t index = Count > 0 ? 0 : length - 1;
    // A delimiter at the end the walk starts from is not counted.
    if (Delimiters.Contains(chars[static_cast<size_t>(index)])) index += step;

    int64_t found = 0;
    for (; index >= 0 && index < length; index += step) {
        if (!Delimiters.Contains(chars[static_cast<size_t>(index)]) || ++found < wanted) continue;
        const size_t cut = starts[static_cast<size_t>(index) + 1];
        Left = S.substr(0, cut);
        Right = S.substr(cut);
        return;
    }
    if (Count > 0)
        Left = S;
    else
        Right = S;
}

std::string TruncPath(std::string_view S, int32_t Count) {
    return SplitPath(S, Count);
}

std::string SplitPath(std::string_view S, std::string& Right, int32_t Count) {
    std::string left;
    SplitStr(S, Count, PathDelimiters(), left, Right);
    return left;
}

void SplitPath(std::string_view S, std::string& Left, std::string& Right, int32_t Count) {
    SplitStr(S, Count, PathDelimiters(), Left, Right);
}

std::string SplitPath(std::string_view S, int32_t Count) {
    std::string right;
    return SplitPath(S, right, Count);
}

std::string SubPath(std::string_view S, int32_t Index) {
    return SubStr(S, PathDelimiters(), Index);
}

std::string ExpandFile(std::string_view S) {
    if (S.empty()) return {};
    std::string path = ToUnixPathDelimiter(S);
    if (!path.starts_with('/')) path = CurrentFolder() + "/" + path;
    std::string full = NormalizeAbsolute(path);
    if (EndsDelimiter(S) && !full.ends_with('/')) full += '/';
    return full;
}

std::string ExpandToPath(std::string_view FileName, std::string_view Path, std::string_view Root) {
    if (FileName.empty()) return {};
    if (FileName.starts_with("./") || FileName.starts_with(".\\"))
        return ToUnixPathDelimiter(JoinPath(Root, Path, FileName.substr(2)));
    // Linux has no drives: an absolute name (also "\\server\x") stands alone.
    if (StartsDelimiter(FileName)) return ToUnixPathDelimiter(FileName);
    return ExpandFile(JoinPath(Root, Path, FileName));
}

bool IsPathInside(std::string_view Path, std::string_view Root) {
    if (Path.empty() || Root.empty()) return false;
    const std::string realRoot = RealPath(Root);
    const std::string realPath = RealPath(Path);
    if (realRoot.empty() || realPath.empty()) return false;
    const std::string prefix = realRoot.ends_with('/') ? realRoot : realRoot + '/';
    return realPath.size() > prefix.size() && realPath.starts_with(prefix);
}

// --- files ------------------------------------------------------------------------------------

int64_t GetSizeOfFile(std::string_view FileName) {
    TFileInfo info;
    return GetFileInfo(FileName, info) ? info.Size : -1;
}

bool GetFileInfo(std::string_view FileName, TFileInfo& Info) {
    Info = TFileInfo();
    const std::string path = FirstMatchingEntry(FileName);
    if (path.empty()) return false;
    struct stat status {};
    // A link reports what it points to; a dangling link itself.
    if (stat(path.c_str(), &status) != 0 && lstat(path.c_str(), &status) != 0) return false;
    Info.Exists = true;
    Info.TimeStamp = LocalFileTime(status.st_mtim);
    Info.Size = S_ISDIR(status.st_mode) ? 0 : static_cast<int64_t>(status.st_size);
    return true;
}

TFileInfo GetFileInfo(std::string_view FileName) {
    TFileInfo info;
    (void)GetFileInfo(FileName, info);
    return info;
}

std::string FileSizeToStr(int64_t Size) {
    static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    if (Size < 1024) return std::to_string(Size) + " B";
    double value = static_cast<double>(Size);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return rtl::FormatFloat("0.##", value, rtl::FormatSettings()) + " " + kUnits[unit];
}

bool IsValidFileName(std::string_view S) {
    if (S.empty() || S == "." || S == "..") return false;
    for (unsigned char c : S)
        if (c < 0x20 || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

bool IsReservedFileName(std::string_view S) {
    static constexpr std::string_view kReserved[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                     "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                     "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    const std::string stem = rtl::UpperCase(S.substr(0, S.find('.')));
    return std::find(std::begin(kReserved), std::end(kReserved), stem) != std::end(kReserved);
}

int32_t EnumFiles(const TEnumFilesCallback& Proc, TObject* AObject, std::string_view Path, std::string_view Mask,
                  TEnumFilesOptions Options) {
    // The pattern is Path/Mask; a mask may name a sub-folder of its own.
    const std::string pattern = ToUnixPathDelimiter(IncludePathDelimiter(Path) + std::string(Mask));
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const std::string shownFolder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);

    int32_t index = 0;
    for (const TFolderEntry& entry : MatchingEntries(folder, mask)) {
        if (!(entry.IsDirectory ? Options.Contains(efDirectory) : Options.Contains(efFile))) continue;
        const std::string name = Options.Contains(efFullPath) ? shownFolder + entry.Name : entry.Name;
        bool resume = true;
        if (Proc) Proc(AObject, name, index, entry.IsDirectory, resume);
        ++index;
        if (!resume) break;
    }
    return index;
}

int32_t EnumFiles(TStrings& Strings, std::string_view Path, std::string_view Mask, TEnumFilesOptions Options) {
    auto append = [&Strings](TObject*, const std::string& name, int32_t, bool, bool&) { Strings.Add(name); };
    return EnumFiles(append, nullptr, Path, Mask, Options);
}

int32_t DeleteFiles(std::string_view Path, std::string_view Mask) {
    // A file that cannot be deleted is passed over; it still counts.
    auto remove = [](TObject*, const std::string& name, int32_t, bool, bool&) { (void)unlink(name.c_str()); };
    return EnumFiles(remove, nullptr, Path, Mask, {efFile, efFullPath});
}

std::string FirstFile(std::string_view Path, std::string_view Mask) {
    std::string first;
    auto take = [&first](TObject*, const std::string& name, int32_t, bool, bool& resume) {
        first = name;
        resume = false;
    };
    EnumFiles(take, nullptr, Path, Mask, {efFile, efFullPath});
    return first;
}

std::string LoadFileString(std::string_view FileName) {
    std::string content = ReadWholeFile(ToUnixPathDelimiter(FileName), fmOpenRead | fmShareDenyNone);
    if (content.size() > 2 && content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    return rtl::ValidUtf8(content);
}

TBytes LoadFileBytes(std::string_view FileName) {
    const std::string path = ToUnixPathDelimiter(FileName);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    const std::string content = ReadWholeFile(path, fmOpenRead | fmShareDenyWrite);
    return TBytes(content.begin(), content.end());
}

void SaveFileUTF8String(std::string_view FileName, std::string_view Content) {
    WriteWholeFile(ToUnixPathDelimiter(FileName), Content.data(), Content.size());
}

void SaveFileBytes(const TBytes& Bytes, std::string_view FileName) {
    WriteWholeFile(ToUnixPathDelimiter(FileName), Bytes.data(), Bytes.size());
}

void SaveFileBytes(const void* Data, size_t Count, std::string_view FileName) {
    WriteWholeFile(ToUnixPathDelimiter(FileName), Data, Count);
}

// --- other ----------------------------------------------------------------------------------------

void OpenURL(std::string_view URL) {
    if (URL.empty()) return;
    // The URL is one argument of the handler, never part of a shell line.
    std::string program = "xdg-open";
    std::string argument(URL);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
    // The handler may run as long as the program it starts; reap it aside.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

TBytes IPToBytes(std::string_view S) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = S.find('.', start);
        parts.push_back(S.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() != 4) throw Exception("Invalid IPv4 address format");
    TBytes bytes;
    for (auto part : parts)
        bytes.push_back(static_cast<uint8_t>(rtl::StrToInt(part) & 0xFF));
    return bytes;
}

} // namespace kvUtils
