/*
 * Keeps uploaded files in plain folders and describes each one in a hidden JSON file beside it,
 * named after the stored file. Folder text from outside goes through NormalizeFolder first, and
 * ResolveFolder then joins the result to the user's root and checks that it lies under the storage
 * root. ListFolder builds its records with LoadFileInfo, which prefers the metadata and fills gaps
 * from the file system; FilterAndSort then narrows and orders such a list. SaveFileInfo writes a
 * fresh record, while MergedMeta starts from the stored object so that foreign keys survive. No
 * state is held between calls: settings and metadata are read again each time.
 */
#include "programs/utilityservice/fileserver/vqFileServer.h"

#include "programs/utilityservice/vqCore.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"
#include "base/net/kvMIME.h"
#include "base/net/kvOpenSSL.h"
#include "base/net/kvOpenSSL3API.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The same nine keys that SaveFileInfo and AddFileInfo write. A key added there belongs here too,
// otherwise AddExtraMeta would add it to the object a second time.
constexpr std::array<std::string_view, 9> kRecordKeys{"name",    "original", "uid",  "size", "created",
                                                      "updated", "note",     "mime", "hash"};

// Ignores case, so a hand-written "Size" counts as the record's own key and is not passed on as an
// extra.
bool IsRecordKey(std::string_view Key) {
    return std::any_of(kRecordKeys.begin(), kRecordKeys.end(),
                       [Key](std::string_view K) { return rtl::SameText(std::string(K), std::string(Key)); });
}

// The digest is 64 hex digits, so the folder name is 70 characters whatever the length or content
// of the user name.
std::string HashedFolderName(const std::string& Name) {
    return "_user_" + vqCore::SHA256Hex(Name);
}

bool EndsInDotOrSpace(std::string_view S) {
    return !S.empty() && (S.back() == '.' || S.back() == ' ');
}

// The text of a metadata value: strings as they are, numbers and the rest
// as their JSON text.
std::string ValueText(const TDON_Value* Value) {
    if (Value == nullptr) return {};
    if (Value->DONKind() == TDON_Value::dkString) return Value->GetAsString();
    if (Value->DONKind() == TDON_Value::dkObject || Value->DONKind() == TDON_Value::dkArray)
        return kvDON::JsonSaveString(Value, {sroCompact});
    return Value->GetAsString();
}

// A number of seconds read from a metadata value; false when it is none.
bool ReadSeconds(const TDON_Value* Value, Int64& Seconds) {
    Seconds = 0;
    if (Value == nullptr) return false;
    return rtl::TryStrToInt64(rtl::Trim(ValueText(Value)), Seconds);
}

// A local date-time from a file time.
TDateTime LocalTime(const struct timespec& Time) {
    struct tm local {};
    const time_t seconds = Time.tv_sec;
    localtime_r(&seconds, &local);
    // The C structure counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    // Fractions of a second are dropped, in line with the whole seconds kept in metadata.
    return rtl::EncodeDateTime(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                               static_cast<Word>(local.tm_mday), static_cast<Word>(local.tm_hour),
                               static_cast<Word>(local.tm_min), static_cast<Word>(local.tm_sec), 0);
}

// Goes through JSON text to get an independent tree, which the receiving object can own while the
// source keeps its own.
std::unique_ptr<TDON_Value> CopyValue(const TDON_Value* Value) {
    return kvDON::JsonParseValueString(kvDON::JsonSaveString(Value, {sroCompact}), {});
}

} // namespace

int TFSFileInfoComparer::Compare(const TFSFileInfo& Left, const TFSFileInfo& Right) const {
    // Uses only the less-than operator, in both directions, so numbers and strings share one
    // helper and equal values give 0.
    const auto sign = [](auto A, auto B) { return A < B ? -1 : (B < A ? 1 : 0); };
    int result = 0;
    switch (FSort) {
    case fssSize:
        result = sign(Left.Size, Right.Size);
        break;
    case fssCreated:
        result = sign(double(Left.Created), double(Right.Created));
        break;
    case fssUpdated:
        result = sign(double(Left.Updated), double(Right.Updated));
        break;
    case fssMime:
        result = sign(rtl::LowerCase(Left.Mime), rtl::LowerCase(Right.Mime));
        break;
    case fssName:
        result = sign(rtl::LowerCase(Left.Name), rtl::LowerCase(Right.Name));
        break;
    }
    // Negating leaves 0 as 0, so ties remain ties in descending order and the stable sort keeps
    // them in their incoming order.
    return FDescending ? -result : result;
}

namespace vqFileServer {

// A relative setting is taken from the work folder, not from the process's current directory. The
// closing delimiter matters: UserRoot appends a folder name directly, and ResolveFolder compares
// its result with this string.
std::string StorageRoot(const TCore& Core) {
    const TConfSection* section = Core.Config().GetSection("fileserver");
    std::string root = kvConfigs::ReadString(section, "storage", "", {coInherite});
    if (root.empty())
        root = Core.WorkPath() + "uploads";
    else if (root.front() != '/')
        root = Core.WorkPath() + root;
    return kvUtils::IncludePathDelimiter(kvUtils::ExpandFile(root), true);
}

std::string TempFolder(const TCore& Core) {
    return Core.WorkPath() + "temp/";
}

bool PerUserFolders(const TCore& Core) {
    return vqCore::ReadYesNo(Core.Config().GetSection("fileserver"), "peruser", true, {coInherite});
}

Int64 MaxUploadSize(const TCore& Core) {
    const std::string text =
        rtl::Trim(kvConfigs::ReadString(Core.Config().GetSection("fileserver"), "maxupload", "", {coInherite}));
    Int64 size = 0;
    // Text that is no number, zero and negative values all fall back to the default, so a setting
    // of "0" does not mean unlimited.
    if (!rtl::TryStrToInt64(text, size) || size <= 0) return kDefaultMaxUpload;
    return size;
}

// Removes the contents but keeps the folder itself. A missing or unreadable folder sets the error
// and the loop does not run.
void EmptyFolder(const std::string& AFolder) {
    std::error_code error;
    for (fs::directory_iterator it(AFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored; // what cannot go stays; it harms nothing
        fs::remove_all(it->path(), ignored);
    }
}

bool IsStorableName(std::string_view AName) {
    return vqCore::IsValidName(AName) && !kvUtils::IsReservedFileName(AName);
}

bool HasRoomForMeta(std::string_view AName) {
    // ".<name>.json" must itself be a file name the system takes.
    return AName.size() + 6 <= NAME_MAX;
}

// A readable name is used as it stands; one that is blank, over 64 UTF-16 units, ends in a dot or
// is not storable gets a hashed name instead. Trimming comes first, so " bob " and "bob" share a
// folder. Changing these rules would move existing users to different folders.
std::string UserFolderName(const std::string& AUserName) {
    const std::string name = rtl::Trim(AUserName);
    if (name.empty() || rtl::Utf16Length(name) > 64) return HashedFolderName(name);
    if (EndsInDotOrSpace(name) || !IsStorableName(name)) return HashedFolderName(name);
    return name;
}

std::string UserRoot(const TCore& Core, const std::string& AUserName) {
    const std::string root = StorageRoot(Core);
    if (!PerUserFolders(Core) || rtl::Trim(AUserName).empty()) return root;
    return root + UserFolderName(AUserName) + "/";
}

// Turns "\a\b/ " into "a/b". Blank or slash-only input succeeds with an empty result, meaning the
// root itself. Failure also leaves the result empty, so callers must go by the return value. The
// output is cleared before the input is read, so the two must be different strings.
bool NormalizeFolder(const std::string& AFolder, std::string& ANormalized) {
    ANormalized.clear();
    std::string text = AFolder;
    std::replace(text.begin(), text.end(), '\\', '/');
    // Blanks and outer "/" go together until neither is left, so that the
    // result normalises to itself (" /a" and "/ a" are both "a").
    std::string before;
    do {
        before = text;
        text = rtl::Trim(text);
        const size_t first = text.find_first_not_of('/');
        if (first == std::string::npos) return true;
        text = text.substr(first, text.find_last_not_of('/') - first + 1);
    } while (text != before);
    std::string result;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string segment = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An inner double slash, as in "a//b", gives an empty segment and fails. The dot test also
        // rejects "." and "..", so no accepted path can climb upwards.
        if (segment.empty() || !IsStorableName(segment) || EndsInDotOrSpace(segment)) return false;
        result += (result.empty() ? "" : "/") + segment;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    ANormalized = result;
    return true;
}

std::string ResolveFolder(const TCore& Core, const std::string& AUserName, const std::string& ANormalized) {
    const std::string root = UserRoot(Core, AUserName);
    const std::string folder = ANormalized.empty() ? root : root + ANormalized + "/";
    // The names are checked; a link planted inside the tree is not followed out.
    const std::string storage = StorageRoot(Core);
    // An empty answer means refused and has to be tested for: joined to a file name it would give
    // a path relative to the current directory. The storage root itself is accepted by the
    // separate equality test.
    if (folder != storage && !kvUtils::IsPathInside(folder, storage)) return {};
    return folder;
}

std::string MetaFileName(const std::string& AFolder, const std::string& AName) {
    return AFolder + "." + AName + ".json";
}

// Returns null for a missing file, a parse error or a top-level value that is not an object, so
// callers treat damaged metadata like none. The kind is checked before the cast, and ownership
// passes to the returned pointer.
std::unique_ptr<TDON_Object> LoadMetaObject(const std::string& AFolder, const std::string& AName) {
    const std::string file = MetaFileName(AFolder, AName);
    // A name too long to have a metadata file has none.
    std::error_code missing;
    if (!fs::is_regular_file(file, missing)) return nullptr;
    std::string error;
    std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueFile(file, error, {jsoSafe});
    if (!value || value->DONKind() != TDON_Value::dkObject || !error.empty()) return nullptr;
    return std::unique_ptr<TDON_Object>(static_cast<TDON_Object*>(value.release()));
}

void SaveMetaObject(const std::string& AFolder, const std::string& AName, const TDON_Object& AObject) {
    // Written beside and renamed over the old one: a reader never sees half a file.
    // The temporary name is short whatever the file's name, and hidden.
    const std::string file = MetaFileName(AFolder, AName);
    // The temporary file sits in the target folder because a rename cannot cross file systems. Its
    // leading dot also keeps it out of ListFolder.
    const std::string temporary = AFolder + "." + NewFileID() + ".tmp";
    // Set up before the write so that an exception from either the save or the rename removes the
    // leftover. The handler is noexcept, hence the removal that reports through an error code
    // instead of throwing.
    const rtl::TScopeFail removeTemporary([&temporary]() noexcept {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    });
    kvDON::JsonSaveFile(&AObject, temporary, {});
    fs::rename(temporary, file);
}

// Builds the object from nothing, so keys outside the record that an earlier metadata file held
// are lost; MergedMeta is the way to keep them. Empty original, uid and hash are left out, whereas
// note and mime are written even when empty.
void SaveFileInfo(const std::string& AFolder, const std::string& AName, const TFSFileInfo& AInfo) {
    auto meta = rtl::New<TDON_Object>(nullptr);
    meta->Add("name", AInfo.Name);
    if (!AInfo.Original.empty()) meta->Add("original", AInfo.Original);
    if (!AInfo.UID.empty()) meta->Add("uid", AInfo.UID);
    meta->Add("note", AInfo.Note);
    meta->Add("mime", AInfo.Mime);
    if (!AInfo.Hash.empty()) meta->Add("hash", AInfo.Hash);
    meta->Add("size", std::to_string(AInfo.Size));
    meta->Add("created", std::to_string(TimeToSeconds(AInfo.Created)));
    meta->Add("updated", std::to_string(TimeToSeconds(AInfo.Updated)));
    SaveMetaObject(AFolder, AName, *meta);
}

// The stored object carries the foreign keys, and LoadFileInfo supplies the record values with
// gaps already filled from the file. It returns the object without saving it.
std::unique_ptr<TDON_Object> MergedMeta(const std::string& AFolder, const std::string& AName) {
    std::unique_ptr<TDON_Object> meta = LoadMetaObject(AFolder, AName);
    if (!meta) meta = rtl::New<TDON_Object>(nullptr);
    const TFSFileInfo info = LoadFileInfo(AFolder, AName);
    meta->SetPair("name", info.Name);
    if (!info.Original.empty()) meta->SetPair("original", info.Original);
    if (!info.UID.empty()) meta->SetPair("uid", info.UID);
    meta->SetPair("note", info.Note);
    meta->SetPair("mime", info.Mime);
    if (!info.Hash.empty()) meta->SetPair("hash", info.Hash);
    meta->SetPair("size", std::to_string(info.Size));
    meta->SetPair("created", std::to_string(TimeToSeconds(info.Created)));
    meta->SetPair("updated", std::to_string(TimeToSeconds(info.Updated)));
    return meta;
}

// Metadata wins and the file system fills in what is unset: a size of 0, an empty type, or a date
// value of 1 or less. A stored size that is not 0 is therefore returned without comparing it to
// the file.
TFSFileInfo LoadFileInfo(const std::string& AFolder, const std::string& AName) {
    TFSFileInfo info;
    info.Name = AName;
    if (std::unique_ptr<TDON_Object> meta = LoadMetaObject(AFolder, AName)) {
        info.UID = ValueText(meta->FindItem("uid"));
        if (const TDON_Value* v = meta->FindItem("original")) info.Original = ValueText(v);
        if (const TDON_Value* v = meta->FindItem("note")) info.Note = ValueText(v);
        if (const TDON_Value* v = meta->FindItem("mime")) info.Mime = ValueText(v);
        if (const TDON_Value* v = meta->FindItem("hash")) info.Hash = ValueText(v);
        Int64 seconds = 0;
        if (ReadSeconds(meta->FindItem("size"), seconds)) info.Size = seconds;
        // A time that is present but no number reads as 1970-01-01 00:00.
        if (const TDON_Value* v = meta->FindItem("created")) {
            // The return value can be ignored because failure leaves 0. That becomes the 1970
            // date, day 25569 in this date type, which is well above 1 and so is not replaced by
            // the file's time below.
            ReadSeconds(v, seconds);
            info.Created = SecondsToTime(seconds);
        }
        if (const TDON_Value* v = meta->FindItem("updated")) {
            ReadSeconds(v, seconds);
            info.Updated = SecondsToTime(seconds);
        }
    }
    const std::string file = AFolder + AName;
    struct statx entry {};
    // When there is no regular file under that name, the record still comes back, with the current
    // time for unset dates and with size and type as the metadata gave them.
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &entry) != 0 || !S_ISREG(entry.stx_mode)) {
        const TDateTime now = rtl::Now();
        if (double(info.Created) <= 1) info.Created = now;
        if (double(info.Updated) <= 1) info.Updated = now;
        return info;
    }
    const auto timeOf = [](const struct statx_timestamp& T) {
        return LocalTime(timespec{static_cast<time_t>(T.tv_sec), static_cast<long>(T.tv_nsec)});
    };
    if (info.Size == 0) info.Size = static_cast<Int64>(entry.stx_size);
    if (double(info.Created) <= 1)
        info.Created = timeOf((entry.stx_mask & STATX_BTIME) ? entry.stx_btime : entry.stx_mtime);
    if (double(info.Updated) <= 1) info.Updated = timeOf(entry.stx_mtime);
    if (info.Mime.empty()) info.Mime = MimeOf(AName);
    return info;
}

// Returns 64 lowercase hex digits. The digest and context free themselves, so the throws on
// failure leak neither.
std::string FileHash(const std::string& AFileName) {
    // Block by block, so a file of any size hashes in little memory.
    namespace api = kvOpenSSL3API;
    kvOpenSSL::InitOpenSSL();
    api::TOpenSSLPtr<EVP_MD, api::EVP_MD_free> digest(api::EVP_MD_fetch(nullptr, "SHA256", nullptr));
    api::TOpenSSLPtr<EVP_MD_CTX, api::EVP_MD_CTX_free> context(api::EVP_MD_CTX_new());
    if (!digest || !context || api::EVP_DigestInit_ex(context.get(), digest.get(), nullptr) != 1)
        throw EkvOpenSSLException::CreateLastError("SHA-256");
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    char block[4096];
    for (int32_t got; (got = file.Read(block, sizeof block)) > 0;)
        if (api::EVP_DigestUpdate(context.get(), block, static_cast<size_t>(got)) != 1)
            throw EkvOpenSSLException::CreateLastError("SHA-256");
    TBytes hash(32);
    unsigned int size = 0;
    if (api::EVP_DigestFinal_ex(context.get(), hash.data(), &size) != 1 || size != hash.size())
        throw EkvOpenSSLException::CreateLastError("SHA-256");
    return rtl::LowerCase(kvUtils::BytesToHex(hash));
}

TFSFileInfos ListFolder(const std::string& AFolder) {
    TFSFileInfos files;
    std::error_code error;
    if (!fs::is_directory(AFolder, error)) return files;
    for (fs::directory_iterator it(AFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // Names with a leading dot are skipped because metadata and temporary files live in the
        // same folder. Subfolders are left out too.
        if (name.empty() || name.front() == '.' || !it->is_regular_file(kind)) continue;
        // One entry that cannot be read costs itself, not the folder.
        try {
            files.push_back(LoadFileInfo(AFolder, name));
        } catch (const std::exception& E) {
            kvLogs::WriteLn(lglWarning, "Cannot list file \"" + AFolder + name + "\": " + E.what());
        }
    }
    return files;
}

// Keeps files whose name, note or type contains the query, ignoring case; an empty query keeps
// everything. An unknown sort word means by name, and any order other than "desc" means ascending.
// The input list is left untouched.
TFSFileInfos FilterAndSort(const TFSFileInfos& AFiles, const std::string& AQuery, const std::string& ASort,
                           const std::string& AOrder) {
    TFSFileInfos result;
    const std::string query = rtl::LowerCase(AQuery);
    for (const TFSFileInfo& info : AFiles) {
        if (query.empty() || rtl::LowerCase(info.Name).find(query) != std::string::npos ||
            rtl::LowerCase(info.Note).find(query) != std::string::npos ||
            rtl::LowerCase(info.Mime).find(query) != std::string::npos)
            result.push_back(info);
    }
    const std::string sort = rtl::LowerCase(ASort);
    TFSFileSort key = fssName;
    if (sort == "size")
        key = fssSize;
    else if (sort == "created")
        key = fssCreated;
    else if (sort == "updated")
        key = fssUpdated;
    else if (sort == "mime")
        key = fssMime;
    std::stable_sort(result.begin(), result.end(), TFSFileInfoComparer(key, rtl::SameText(AOrder, "desc")));
    return result;
}

// Unlike the metadata file, where size and times are strings, this object receives them as
// numbers.
void AddFileInfo(TDON_Object& AObject, const TFSFileInfo& AInfo) {
    AObject.Add("name", AInfo.Name);
    if (!AInfo.Original.empty()) AObject.Add("original", AInfo.Original);
    if (!AInfo.UID.empty()) AObject.Add("uid", AInfo.UID);
    AObject.Add("size", AInfo.Size);
    AObject.Add("created", TimeToSeconds(AInfo.Created));
    AObject.Add("updated", TimeToSeconds(AInfo.Updated));
    AObject.Add("note", AInfo.Note);
    AObject.Add("mime", AInfo.Mime);
    if (!AInfo.Hash.empty()) AObject.Add("hash", AInfo.Hash);
}

// Adds only what AddFileInfo does not, so the two can fill the same object. Nested objects and
// arrays are copied as structures, while plain values become strings: a stored 5 arrives as "5".
void AddExtraMeta(TDON_Object& AObject, const TDON_Object* AMeta) {
    if (AMeta == nullptr) return;
    for (Int64 i = 0; i < AMeta->Count(); ++i) {
        const TDON_Pair* pair = AMeta->Items(i);
        const std::string name(pair->Name());
        if (IsRecordKey(name)) continue;
        const TDON_Value* value = pair->Value();
        if (value != nullptr && (value->DONKind() == TDON_Value::dkObject || value->DONKind() == TDON_Value::dkArray))
            AObject.Add(name, CopyValue(value));
        else
            AObject.Add(name, ValueText(value));
    }
}

std::string DownloadName(const std::string& AStoredName, const std::string& AOriginal) {
    std::string name = rtl::Trim(AOriginal);
    // One separator is enough for the search below, so both path styles lose their folders:
    // "C:\docs\a.txt" and "docs/a.txt" give "a.txt".
    std::replace(name.begin(), name.end(), '/', '\\');
    if (const size_t slash = name.rfind('\\'); slash != std::string::npos) name.erase(0, slash + 1);
    // No control byte (NUL, line breaks, DEL) ever reaches a header.
    const auto unsafe = [](char C) { return C == '"' || static_cast<unsigned char>(C) < 0x20 || C == '\x7f'; };
    std::erase_if(name, unsafe);
    // Trimmed again because removing a quote or control byte can expose a blank at either end. If
    // nothing remains, as for "docs/", the stored name is used with the same characters removed.
    name = rtl::Trim(name);
    if (!name.empty()) return name;
    std::string stored = AStoredName;
    std::erase_if(stored, unsafe);
    return stored;
}

// Unset dates, by the same limit of 1 that LoadFileInfo uses, give empty text. In the pattern, nn
// stands for minutes because mm is the month.
std::string FormatFileDate(TDateTime ADate) {
    if (double(ADate) <= 1) return {};
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn", ADate);
}

std::string MimeOf(const std::string& AName) {
    const size_t dot = AName.rfind('.');
    // Without an extension, or with a bare dot at the end, the type is unknown and stays empty.
    if (dot == std::string::npos || dot + 1 == AName.size()) return {};
    const std::string type = kvMIME::ContentTypeOf(AName);
    // The table answers its default for an extension it does not know.
    if (type == "application/octet-stream" && !rtl::SameText(AName.substr(dot), ".bin")) return {};
    return type;
}

// Must use the same flag as SecondsToTime, or times would shift by the zone offset on each save
// and load.
Int64 TimeToSeconds(TDateTime ATime) {
    return rtl::DateTimeToUnix(ATime, true);
}

TDateTime SecondsToTime(Int64 ASeconds) {
    return rtl::UnixToDateTime(ASeconds, true);
}

std::string NewFileID() {
    return vqCore::RandomHex(16);
}

} // namespace vqFileServer
