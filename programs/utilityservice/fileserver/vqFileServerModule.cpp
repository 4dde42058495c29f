/*
 * Answers the file server's web routes: signing in, listing and uploading files, downloading,
 * deleting and copying one, and reading or changing its metadata. Each route outside sign-in first
 * turns the request's token into a TCaller, then maps the "folder" parameter to a disk folder, and
 * only then hands both to the function for the method. New bytes come into being in the temporary
 * folder and reach the storage by a rename, so readers of a stored name do not see a half-written
 * file. Uploads, deletions, copies and metadata changes hold the NameLock of the name they change
 * while they test, move and write. Failures of the file system travel as EStorageError up to the
 * upload or copy that answers them.
 */
#include "programs/utilityservice/fileserver/vqFileServerModule.h"

#include "programs/utilityservice/fileserver/vqFileServer.h"
#include "programs/utilityservice/fileserver/vqFileServerPages.h"
#include "programs/utilityservice/vqCore.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"
#include "base/net/kvMultipartData.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>

namespace fs = std::filesystem;
using namespace vqFileServer;

namespace {

// --- answers --------------------------------------------------------------------------------------

void Answer(TkvwContext& Ctx, const TDON_Object& Object) {
    Ctx.Response()->RespondJSON(Object);
}

// The code travels as text inside the body ("state":"409"); no HTTP status is set here. Info adds
// the record of the file that stands in the way, so a client refused with "file already exists"
// can show what is there.
void Error(TkvwContext& Ctx, int Code, const std::string& Message, const TFSFileInfo* Info = nullptr) {
    auto object = rtl::New<TDON_Object>(nullptr);
    object->Add("type", "error");
    object->Add("state", std::to_string(Code));
    object->Add("message", Message);
    if (Info != nullptr) AddFileInfo(*object, *Info);
    Answer(Ctx, *object);
}

// {"state":"ok"}, the record's keys and its extra metadata.
void RecordAnswer(TkvwContext& Ctx, const std::string& Folder, const std::string& Name, bool WithState) {
    // The metadata file is read twice on purpose: LoadFileInfo gives the record completed from the
    // disk, LoadMetaObject the raw object that still has the extra keys. Without a metadata file
    // the second one is null and is passed on as such.
    auto object = rtl::New<TDON_Object>(nullptr);
    if (WithState) object->Add("state", "ok");
    AddFileInfo(*object, LoadFileInfo(Folder, Name));
    std::unique_ptr<TDON_Object> meta = LoadMetaObject(Folder, Name);
    AddExtraMeta(*object, meta.get());
    Answer(Ctx, *object);
}

// --- the request ----------------------------------------------------------------------------------

TwebRequest& RequestOf(const TkvwContext& Ctx) {
    return *Ctx.GetRequest();
}

// Upper case, because the routes compare with "GET", "POST" and so on exactly.
std::string Method(const TkvwContext& Ctx) {
    return rtl::UpperCase(RequestOf(Ctx).Method());
}

// A missing parameter and a blank one both give an empty text, which lets callers chain fallbacks
// with a plain empty() test.
std::string Query(const TkvwContext& Ctx, std::string_view Name) {
    const TkvField* field = RequestOf(Ctx).Param(Name);
    return field == nullptr ? std::string() : rtl::Trim(field->GetAsString());
}

// " On " is true after trimming and lowering; an empty text, "2" or an unknown word is false, so
// an absent switch counts as off.
bool IsTrue(const std::string& Value) {
    const std::string v = rtl::LowerCase(rtl::Trim(Value));
    return v == "true" || v == "on" || v == "yes" || v == "1";
}

// A posted body: the JSON object of the request, or its multipart form
// (read by the module, whose file parts land in the temporary folder under
// new ids; the form removes them when the request ends, unless kept).
class TPostedBody {
public:
    // The form is tested first because it is an object as well: a form sets both pointers, a JSON
    // object only FObject. A JSON array, a plain value or no body leaves both null, and the
    // lookups below then find nothing.
    explicit TPostedBody(TkvwContext& Ctx) {
        if (auto* form = dynamic_cast<TkvMultipartData*>(Ctx.Data)) {
            FForm = form;
            FObject = form;
        } else if (Ctx.Data != nullptr && Ctx.Data->DONKind() == TDON_Value::dkObject) {
            FObject = static_cast<TDON_Object*>(Ctx.Data);
        }
    }
    TPostedBody(const TPostedBody&) = delete;
    TPostedBody& operator=(const TPostedBody&) = delete;

    bool IsObject() const { return FObject != nullptr; }
    bool IsForm() const { return FForm != nullptr; }
    const TDON_Object* Object() const { return FObject; }
    // A member by name, case ignored.
    TDON_Pair* Item(std::string_view Name) const {
        if (FObject == nullptr) return nullptr;
        // When a name occurs twice, the first one wins.
        for (Int64 i = 0; i < FObject->Count(); ++i)
            if (rtl::SameText(std::string(FObject->Items(i)->Name()), std::string(Name))) return FObject->Items(i);
        return nullptr;
    }
    // True for a member whose value is null or empty too; use it where "sent but empty" must
    // differ from "not sent", since Text() gives an empty text for both.
    bool Has(std::string_view Name) const { return Item(Name) != nullptr; }
    std::string Text(std::string_view Name) const {
        const TDON_Pair* item = Item(Name);
        if (item == nullptr || item->Value() == nullptr) return {};
        // A file part has no text here: a client that sends "note" as a file is treated as if the
        // note were empty.
        if (dynamic_cast<const TMPDFile*>(item) != nullptr) return {};
        return item->Value()->GetAsString();
    }

private:

    // Both pointers are borrowed from Ctx.Data, so a TPostedBody must not outlive the request it
    // was built from.
    TDON_Object* FObject = nullptr;
    TkvMultipartData* FForm = nullptr; // the module owns it
};

// --- serialising work on one stored name ----------------------------------------------------------

using vqFileServerModule::NameLock;

// The caller of a request and its disk folder, after the steps every route
// but auth shares. False when an error was answered.
struct TCaller {
    // Folder stays empty until it is resolved, and a resolved one ends in "/", so Folder + Name is
    // a complete path.
    std::string UserID;
    std::string UserName;
    TKeyPermissions Permissions;
    std::string Folder;
};

// On false the 401 or 403 has already been sent and the route must simply return. On true the id,
// name and permissions are filled in, but Folder is not.
bool Authenticate(TkvwContext& Ctx, TCaller& Caller) {
    TCore& core = vqCore::Core();
    const std::string token = TCore::GetRequestToken(Ctx);
    if (!core.GetSessionUser(token, Caller.UserID, Caller.UserName, Caller.Permissions)) {
        Error(Ctx, 401, "unauthorized");
        return false;
    }
    // The browser sends the cookie whoever's page asks: a change made with
    // it must come from a page of this site.
    if (vqHome::SignedInByCookie(Ctx, token) && !vqHome::SameOriginRequest(Ctx)) {
        Error(Ctx, 403, "cross-site request refused");
        return false;
    }
    return true;
}

// Needs Caller.UserName, so Authenticate must have succeeded before. A name that breaks the rules
// and a folder that leads out of the storage root both leave Folder empty, and the one test below
// refuses both. The folder itself need not exist yet.
bool ResolveRequestFolder(TkvwContext& Ctx, TCaller& Caller) {
    std::string normalized;
    if (NormalizeFolder(Query(Ctx, "folder"), normalized))
        Caller.Folder = ResolveFolder(vqCore::Core(), Caller.UserName, normalized);
    if (Caller.Folder.empty()) {
        Error(Ctx, 400, "invalid folder");
        return false;
    }
    return true;
}

// Routes call this before they authenticate, because a browser sends its cross-origin preflight
// without credentials.
bool AnswersOptions(TkvwContext& Ctx) {
    if (Method(Ctx) != "OPTIONS") return false;
    Ctx.Response()->RespondNoContent();
    return true;
}

// The error_code form makes a missing or unreadable path plain false instead of an exception. A
// directory is false too, while a link to a regular file is true.
bool FileExists(const std::string& Path) {
    std::error_code error;
    return fs::is_regular_file(Path, error);
}

// A failure of the file system told to a client: the system's reason, never
// the paths (they stay in the log).
RTL_DECLARE_EXCEPTION(EStorageError, Exception);

// Code is an errno value. Callers pass the number on at once, so that no later system call can
// overwrite errno before it is turned into text.
[[noreturn]] void RaiseStorage(const std::string& What, const std::string& Path, int Code) {
    const std::string reason = std::error_code(Code, std::generic_category()).message();
    kvLogs::WriteLn(lglWarning, "Cannot " + What + " \"" + Path + "\": " + reason);
    throw EStorageError(reason);
}

// Gives From the name To in one step: a reader of To sees the old file or the
// new one, never neither and never half of one. Without Replace an existing
// To is never replaced. 0 or the system's error number.
int Rename(const std::string& From, const std::string& To, bool Replace) {
    if (Replace) return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only EINVAL, a file system that does not know the flag, goes on to the fallback. EEXIST and
    // EXDEV are real answers; MoveFile depends on seeing EXDEV unchanged.
    if (errno != EINVAL) return errno;
    // A file system without the flag: the caller holds the name's lock.
    struct stat existing {};
    // lstat and not stat, so that a link whose target is missing still counts as an existing To.
    // The test and the rename are two steps here, which is why the name's lock matters.
    if (::lstat(To.c_str(), &existing) == 0) return EEXIST;
    return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

// A hidden file in Folder that is removed when it goes, unless renamed.
class TStagedFile {
public:
    // Folder must end in "/". The leading dot keeps a half-written copy out of ListFolder, and the
    // new id keeps two copies in progress from sharing a path.
    explicit TStagedFile(const std::string& Folder) : FPath(Folder + "." + NewFileID() + ".tmp") {}
    ~TStagedFile() {
        std::error_code ignored;
        // The error is swallowed because a destructor must not throw, and because the file may
        // never have been created or may have been moved away already.
        if (!FMoved) fs::remove(FPath, ignored);
    }
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;
    const std::string& Path() const { return FPath; }
    void CopyFrom(const std::string& Source) {
        std::error_code error;
        // With copy_options::none an existing FPath is an error and is not overwritten.
        fs::copy_file(Source, FPath, fs::copy_options::none, error);
        if (error) RaiseStorage("copy", Source, error.value());
    }
    void RenameTo(const std::string& Target, bool Replace) {
        if (const int error = Rename(FPath, Target, Replace)) RaiseStorage("rename", FPath, error);
        // Reached only when the rename worked, since RaiseStorage throws; after a failure the
        // destructor still removes the copy.
        FMoved = true;
    }

private:
    std::string FPath;
    bool FMoved = false;
};

// A rename, or, when the storage lies on another file system than From, a
// copy beside To renamed into place and the removal of From.
void MoveFile(const std::string& From, const std::string& To, bool Replace) {
    const int error = Rename(From, To, Replace);
    if (error == 0) return;
    // EXDEV means that the two paths lie on different file systems, where a rename is impossible;
    // every other error ends the move here.
    if (error != EXDEV) RaiseStorage("rename", From, error);
    // Staged in To's own folder so that the last step is again a rename within one file system.
    // parent_path() drops the trailing "/", which TStagedFile needs, so it is put back.
    TStagedFile staged(fs::path(To).parent_path().string() + "/");
    staged.CopyFrom(From);
    staged.RenameTo(To, Replace);
    // To is complete by now, so a leftover From does not make the move fail. Both callers move out
    // of the temporary folder, which is emptied at the next start.
    std::error_code ignored;
    fs::remove(From, ignored);
}

// The folder of a request, made with its parents.
void MakeFolder(const std::string& Folder) {
    std::error_code error;
    // Folders that already exist are no error, so this can run before each upload or copy.
    fs::create_directories(Folder, error);
    if (error) RaiseStorage("create folder", Folder, error.value());
}

void RemoveFileAndMeta(const std::string& Folder, const std::string& Name) {
    std::error_code ignored;
    fs::remove(Folder + Name, ignored);
    fs::remove(MetaFileName(Folder, Name), ignored);
}

// --- files: list and upload ------------------------------------------------------------------------

void ListFiles(TkvwContext& Ctx, const TCaller& Caller) {
    // Filtering comes before paging: "total" and "pages" count the files that match "q", not all
    // files of the folder.
    const TFSFileInfos files =
        FilterAndSort(ListFolder(Caller.Folder), Query(Ctx, "q"), Query(Ctx, "sort"), Query(Ctx, "order"));
    const Int64 total = static_cast<Int64>(files.size());
    Integer page = rtl::StrToIntDef(Query(Ctx, "page"), 1);
    if (page < 1) page = 1;
    Integer limit = rtl::StrToIntDef(Query(Ctx, "limit"), 50);
    if (limit <= 0) limit = 50;
    if (limit > 500) limit = 500;
    // Rounds up: 101 files at 50 a page give (101 + 49) / 50 = 3 pages, and no files give 0.
    const Int64 pages = (total + limit - 1) / limit;
    // A page past the end shows the last one: page 9 of 3 becomes 3. With no files there is no
    // last page, so the asked number is returned beside an empty list.
    if (pages > 0 && page > pages) page = static_cast<Integer>(pages);

    auto object = rtl::New<TDON_Object>(nullptr);
    TDON_Array* list = object->AddArray("files");
    // Page 3 of 101 files at 50 a page runs from 100 up to min(150, 101), which is one file. The
    // products are formed in Int64, because with no files the page number is not capped and could
    // overflow an Integer.
    for (Int64 i = Int64(page - 1) * limit; i < std::min<Int64>(Int64(page) * limit, total); ++i)
        AddFileInfo(*list->AddObject(), files[static_cast<size_t>(i)]);
    object->Add("total", total);
    object->Add("page", Int64(page));
    object->Add("limit", Int64(limit));
    object->Add("pages", pages);
    Answer(Ctx, *object);
}

// The first source that gives a type wins: the "mime" field, the extension of the uploader's name,
// that of the stored name, the part's own header, then the general binary type. The uploader's
// name comes before the stored one because under "useuuid" the stored name is a bare id.
std::string UploadMime(const TPostedBody& Body, const std::string& Original, const std::string& Target,
                       const TMPDFile& Part) {
    std::string mime = rtl::Trim(Body.Text("mime"));
    if (mime.empty()) mime = MimeOf(Original);
    if (mime.empty() && Target.find('.') != std::string::npos) mime = MimeOf(Target);
    if (mime.empty()) mime = rtl::Trim(Part.Header().Values("Content-Type"));
    if (mime.empty()) mime = "application/octet-stream";
    return mime;
}

// All checks on the request come before the lock, and nothing in the storage changes before the
// move. Each early return leaves the part unkept, so the form removes the temporary file.
void ReceiveUpload(TkvwContext& Ctx, TCaller& Caller) {
    TCore& core = vqCore::Core();
    // The Can... flags bind API keys only; a signed-in user is not limited by them, here or in the
    // deletion and overwrite checks.
    if (Caller.Permissions.IsAPIKey && !Caller.Permissions.CanUpload) {
        Error(Ctx, 403, "upload not allowed");
        return;
    }
    const std::string tempFolder = TempFolder(core);
    TPostedBody body(Ctx);
    if (!body.IsForm()) {
        Error(Ctx, 400, "expected multipart/form-data upload");
        return;
    }
    if (body.Has("folder")) {
        std::string normalized;
        // A "folder" field in the form overrides the one in the address. The folder from the
        // address must be cleared first: otherwise a refused field would leave it standing and the
        // file would land there.
        Caller.Folder.clear();
        if (NormalizeFolder(body.Text("folder"), normalized))
            Caller.Folder = ResolveFolder(core, Caller.UserName, normalized);
        if (Caller.Folder.empty()) {
            Error(Ctx, 400, "invalid folder");
            return;
        }
    }
    TDON_Pair* item = body.Item("file");
    if (item == nullptr) {
        Error(Ctx, 400, "file field is required");
        return;
    }
    // A "file" field sent as ordinary text is a pair but no TMPDFile, so it is refused here.
    auto* part = dynamic_cast<TMPDFile*>(item);
    if (part == nullptr) {
        Error(Ctx, 400, "empty file field");
        return;
    }
    const std::string temporary = part->StoredPath();
    // Only a record of what the uploader called the file, used for the type and the download name;
    // the stored name is chosen further down.
    std::string original = body.Text("original");
    if (original.empty()) original = part->FileName();
    if (!FileExists(temporary)) {
        Error(Ctx, 400, "empty file field");
        return;
    }
    // The file is about to be moved away from this path, so it must be one that the form wrote
    // into the temporary folder.
    if (!kvUtils::IsPathInside(temporary, tempFolder)) {
        Error(Ctx, 400, "invalid file path");
        return;
    }
    std::unique_ptr<TDON_Value> data;
    // Parsed before anything is stored, so bad JSON refuses the upload with no trace. {"a":1} is
    // accepted and [1] refused; a blank field means no data.
    if (const std::string text = rtl::Trim(body.Text("data")); !text.empty()) {
        data = kvDON::JsonParseValueString(text, {jsoSafe});
        if (!data || data->DONKind() != TDON_Value::dkObject) {
            Error(Ctx, 400, "data must be a JSON object");
            return;
        }
    }
    const bool overwrite = IsTrue(body.Text("overwrite"));
    const bool useUUID = IsTrue(body.Text("useuuid"));
    // The form names its temporary files by new ids, so this one id serves as the temporary name,
    // the "uid" in the metadata and, with "useuuid", the stored name.
    std::string uid = fs::path(temporary).filename().string();
    if (uid.empty()) uid = NewFileID();
    // The part's own file name counts here, not the "original" field: "report.pdf" is stored as
    // report.pdf, or under the id when "useuuid" is on or the part has no name.
    const std::string target = (useUUID || part->FileName().empty()) ? uid : part->FileName();
    if (!IsStorableName(target)) {
        Error(Ctx, 400, "invalid file name");
        return;
    }
    // The metadata name adds a dot and ".json", six bytes more than the file's. Testing now avoids
    // a stored file whose metadata cannot be written.
    if (!HasRoomForMeta(target)) {
        Error(Ctx, 400, "file name too long");
        return;
    }

    // Held to the end of the function, so the existence test, the move and the metadata are one
    // unit. Without it two uploads of one name could leave the bytes of one beside the metadata of
    // the other.
    const std::lock_guard lock(NameLock(Caller.Folder, target));
    // Also decides how the move is done: when false, the move refuses to replace, so a file that
    // turns up after this test is reported as an error and not overwritten.
    const bool replacing = FileExists(Caller.Folder + target);
    if (replacing) {
        const TFSFileInfo existing = LoadFileInfo(Caller.Folder, target);
        if (!overwrite) {
            Error(Ctx, 409, "file already exists", &existing);
            return;
        }
        if (Caller.Permissions.IsAPIKey && !Caller.Permissions.CanOverwrite) {
            Error(Ctx, 403, "overwrite not allowed", &existing);
            return;
        }
    }
    try {
        // Made only now, so a refused upload leaves no empty folder behind.
        MakeFolder(Caller.Folder);
        // The new file takes the old one's place in one step; the old
        // metadata is replaced whole below.
        MoveFile(temporary, Caller.Folder + target, replacing);
    } catch (const EStorageError& e) {
        Error(Ctx, 400, "failed to store file: " + e.Message());
        return;
    }
    // The bytes now belong to the storage; this tells the form not to remove the file when the
    // request ends.
    part->Keep();
    TFSFileInfo info;
    info.Name = target;
    info.Original = original;
    info.UID = uid;
    info.Note = body.Text("note");
    info.Mime = UploadMime(body, original, target, *part);
    // Size and hash are read from the stored file under the lock, not taken from the client.
    info.Size = static_cast<Int64>(fs::file_size(Caller.Folder + target));
    info.Hash = FileHash(Caller.Folder + target);
    info.Created = info.Updated = rtl::Now();
    // The order matters: this writes a fresh metadata file, which drops the extra keys of a
    // replaced file, and the merge then adds "data" to it. The other way round "data" would be
    // lost.
    SaveFileInfo(Caller.Folder, target, info);
    std::unique_ptr<TDON_Object> meta = MergedMeta(Caller.Folder, target);
    if (data) meta->SetPair("data", std::move(data));
    meta->SetPair("uid", info.UID);
    meta->SetPair("name", info.Name);
    meta->SetPair("hash", info.Hash);
    SaveMetaObject(Caller.Folder, target, *meta);

    auto answer = rtl::New<TDON_Object>(nullptr);
    answer->Add("state", "ok");
    // Read back from the disk, so the answer shows what was really stored.
    const TFSFileInfo stored = LoadFileInfo(Caller.Folder, target);
    AddFileInfo(*answer, stored);
    if (stored.UID.empty()) answer->Add("uid", uid);
    Answer(Ctx, *answer);
}

// --- file: download, delete, copy ----------------------------------------------------------------

// Types that a browser would run as part of this site: pages, pictures
// with scripts, scripts and XML documents.
bool RunsInBrowser(const std::string& Mime) {
    std::string m = rtl::LowerCase(rtl::Trim(Mime));
    // Parameters are cut off, so "text/html; charset=utf-8" is compared as "text/html".
    if (const size_t semicolon = m.find(';'); semicolon != std::string::npos) m = rtl::Trim(m.substr(0, semicolon));
    // Searching for "html" also finds application/xhtml+xml, and the "+xml" ending covers the
    // XML-based types that are not named here.
    return m.empty() || m.find("html") != std::string::npos || m.find("javascript") != std::string::npos ||
           m.find("ecmascript") != std::string::npos || m.ends_with("+xml") || m == "text/xml" ||
           m == "application/xml" || m == "image/svg+xml";
}

// Takes no name lock, so a long download does not hold up uploads; it relies on the file handle
// opened below instead.
void Download(TkvwContext& Ctx, const TCaller& Caller, const std::string& Name) {
    if (!IsStorableName(Name)) {
        Error(Ctx, 400, "invalid file name");
        return;
    }
    const std::string path = Caller.Folder + Name;
    if (!FileExists(path)) {
        Error(Ctx, 404, "file not found");
        return;
    }
    const TFSFileInfo info = LoadFileInfo(Caller.Folder, Name);
    TmodFileDispositions dispositions;
    const std::string disposition = rtl::LowerCase(Query(Ctx, "disposition"));
    // Attachment is tested first: a request with both download=1 and inline=1 gets an attachment.
    // With neither, the set stays empty.
    if (IsTrue(Query(Ctx, "download")) || disposition == "attachment")
        dispositions.Include(fdAttachment);
    else if (IsTrue(Query(Ctx, "inline")) || disposition == "inline")
        dispositions.Include(fdInline);
    const std::string mime = info.Mime.empty() ? MimeOf(Name) : info.Mime;
    // Overrides the client's wish: a text/html file asked for with inline=1 is still sent as an
    // attachment.
    if (RunsInBrowser(mime) && !mime.empty()) {
        dispositions.Exclude(fdInline);
        dispositions.Include(fdAttachment);
    }
    // The length and the bytes come from one open file: a file renamed over
    // meanwhile is sent whole, old or new, never mixed.
    std::unique_ptr<TFileStream> file;
    // The file can be deleted between the test above and this open; that gets the same 404 as a
    // file that was never there.
    try {
        file = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyNone);
    } catch (const EFOpenError&) {
        Error(Ctx, 404, "file not found");
        return;
    }
    struct stat status {};
    // Asks the open handle, not the path, because the path may name another file by now.
    if (::fstat(file->Handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
        Error(Ctx, 404, "file not found");
        return;
    }
    // 5 s and 250000000 ns give 5000 + 250 = 5250 milliseconds.
    const Int64 milliSeconds =
        static_cast<Int64>(status.st_mtim.tv_sec) * 1000 + static_cast<Int64>(status.st_mtim.tv_nsec / 1000000);
    TkvwResponse& response = *Ctx.Response();
    // "nosniff" stops the browser from guessing another type than the one sent; the sandbox policy
    // keeps a file that is shown anyway from running scripts or loading anything.
    response.AddHeader("X-Content-Type-Options", "nosniff");
    response.AddHeader("Content-Security-Policy", "sandbox; default-src 'none'");
    response.SetAnswer(hrOK);
    response.SendStream(*file, DownloadName(Name, info.Original), static_cast<Int64>(status.st_size),
                        rtl::UnixMsToDateTime(milliSeconds, false), dispositions, info.Mime);
    response.SetIsResponded(true);
}

void DeleteFile(TkvwContext& Ctx, const TCaller& Caller, const std::string& Name) {
    if (Caller.Permissions.IsAPIKey && !Caller.Permissions.CanDelete) {
        Error(Ctx, 403, "delete not allowed");
        return;
    }
    if (!IsStorableName(Name)) {
        Error(Ctx, 400, "invalid file name");
        return;
    }
    const std::lock_guard lock(NameLock(Caller.Folder, Name));
    if (!FileExists(Caller.Folder + Name)) {
        Error(Ctx, 404, "file not found");
        return;
    }
    // The answer is put together before the removal, because the record and the extra keys come
    // from the very files that are about to go.
    auto answer = rtl::New<TDON_Object>(nullptr);
    answer->Add("state", "ok");
    AddFileInfo(*answer, LoadFileInfo(Caller.Folder, Name));
    std::unique_ptr<TDON_Object> meta = LoadMetaObject(Caller.Folder, Name);
    AddExtraMeta(*answer, meta.get());
    // The file goes first: a metadata file left alone is never listed.
    RemoveFileAndMeta(Caller.Folder, Name);
    Answer(Ctx, *answer);
}

void CopyFile(TkvwContext& Ctx, const TCaller& Caller, const std::string& Name) {
    if (!IsStorableName(Name)) {
        Error(Ctx, 400, "invalid file name");
        return;
    }
    if (!FileExists(Caller.Folder + Name)) {
        Error(Ctx, 404, "file not found");
        return;
    }
    TPostedBody body(Ctx);
    // The first name given wins: "to", "name", "newname" in the address, then "to" and "name" in
    // the body.
    std::string target = Query(Ctx, "to");
    if (target.empty()) target = Query(Ctx, "name");
    if (target.empty()) target = Query(Ctx, "newname");
    if (target.empty()) target = rtl::Trim(body.Text("to"));
    if (target.empty()) target = rtl::Trim(body.Text("name"));
    // An unusable name is not an error: a copy to "a/b" gets a new id as its name, and the client
    // learns it from the answer.
    if (target.empty() || !IsStorableName(target)) target = NewFileID();
    if (!HasRoomForMeta(target)) {
        Error(Ctx, 400, "file name too long");
        return;
    }

    // Taken only once the target is final, and only for the target. Locking the source as well
    // could lock one mutex twice, since different names may share one.
    const std::lock_guard lock(NameLock(Caller.Folder, target));
    if (target == Name) {
        // A copy onto itself would first delete the file it copies.
        const TFSFileInfo existing = LoadFileInfo(Caller.Folder, target);
        Error(Ctx, 409, "file already exists", &existing);
        return;
    }
    const bool replacing = FileExists(Caller.Folder + target);
    if (replacing) {
        std::string overwrite = rtl::LowerCase(Query(Ctx, "overwrite"));
        // A value in the body beats the one in the address. Only "1", "true" and "yes" count here;
        // "on", which IsTrue accepts for uploads, does not.
        if (body.IsObject() && body.Has("overwrite")) overwrite = rtl::LowerCase(rtl::Trim(body.Text("overwrite")));
        const TFSFileInfo existing = LoadFileInfo(Caller.Folder, target);
        if (overwrite != "1" && overwrite != "true" && overwrite != "yes") {
            Error(Ctx, 409, "file already exists", &existing);
            return;
        }
        if (Caller.Permissions.IsAPIKey && !Caller.Permissions.CanOverwrite) {
            Error(Ctx, 403, "overwrite not allowed", &existing);
            return;
        }
    }
    try {
        // Copied whole into the temporary folder (emptied at each start),
        // then moved over the target: the target never goes missing and is
        // never seen half written.
        MakeFolder(Caller.Folder);
        // MoveFile takes the file away by its path, so the guard still counts it as its own; its
        // removal then finds nothing, which is ignored. If the copy or the move fails, the same
        // guard clears up the rest.
        TStagedFile staged(TempFolder(vqCore::Core()));
        staged.CopyFrom(Caller.Folder + Name);
        MoveFile(staged.Path(), Caller.Folder + target, replacing);
    } catch (const EStorageError& e) {
        Error(Ctx, 400, "failed to copy file: " + e.Message());
        return;
    }
    // The source's record is the base, so original name, note, type and hash carry over, while
    // name, id and times are new. Keys beyond the record are not copied.
    TFSFileInfo info = LoadFileInfo(Caller.Folder, Name);
    info.Name = target;
    info.UID = NewFileID();
    info.Created = info.Updated = rtl::Now();
    SaveFileInfo(Caller.Folder, target, info);
    RecordAnswer(Ctx, Caller.Folder, target, true);
}

// The route has already checked the name and that the file exists. A body that is no object
// changes nothing and just gets the current record.
void UpdateMeta(TkvwContext& Ctx, const TCaller& Caller, const std::string& Name) {
    TPostedBody body(Ctx);
    // Reading, merging and saving happen under one lock; otherwise the later of two updates would
    // wipe out the keys of the earlier one.
    const std::lock_guard lock(NameLock(Caller.Folder, Name));
    if (body.IsObject()) {
        std::unique_ptr<TDON_Object> meta = MergedMeta(Caller.Folder, Name);
        const TDON_Object& posted = *body.Object();
        for (Int64 i = 0; i < posted.Count(); ++i) {
            const TDON_Pair* pair = posted.Items(i);
            const std::string key(pair->Name());
            // These two tie the metadata to its stored file, so a client cannot change them; "UID"
            // in any case is skipped as well.
            if (rtl::SameText(key, "name") || rtl::SameText(key, "uid")) continue;
            const TDON_Value* value = pair->Value();
            // Nested objects and missing values are passed over without an error; the other keys
            // are still saved.
            if (value == nullptr || value->DONKind() == TDON_Value::dkObject) continue;
            if (dynamic_cast<const TMPDFile*>(pair) != nullptr) continue;
            // Values are stored as text: an array as its compact JSON, a number 5 as "5".
            meta->SetPair(key, value->DONKind() == TDON_Value::dkArray ? kvDON::JsonSaveString(value, {sroCompact})
                                                                       : value->GetAsString());
        }
        SaveMetaObject(Caller.Folder, Name, *meta);
    }
    RecordAnswer(Ctx, Caller.Folder, Name, true);
}

} // namespace

// --- the module ------------------------------------------------------------------------------------

TFileServerModule::TFileServerModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TkvwWebModule(AServer, AName, AAliasName) {}

void TFileServerModule::InitItems() {
    TkvwWebModule::InitItems();
    TkvwWeb& web = Web();
    web.RegisterSchema<TFSAuthSchema>("auth");
    web.RegisterSchema<TFSFileSchema>("file");
    web.RegisterSchema<TFSMetaSchema>("meta");
    web.RegisterSchema<TFSFilesSchema>("files");
    web.RegisterSchema<TFSAPIDocSchema>("apidoc");
    web.RegisterSchema<TFSDashboardSchema>("browse", true);
}

std::unique_ptr<TkvMultipartData> TFileServerModule::CreateFormData(const std::string& Boundary) {
    // Uploads wait in the storage's temporary folder under new ids.
    const std::string folder = TempFolder(vqCore::Core());
    // Made again for each form, in case the folder was removed while the server runs. It must be
    // the same folder that ReceiveUpload tests the temporary path against.
    fs::create_directories(folder);
    return std::make_unique<TkvMultipartData>(Boundary, folder, true);
}

void TFileServerModule::Start() {
    TCore& core = vqCore::Core();
    // Set before the base class starts, so that it starts with these values.
    Web().JWTmode = core.JWTMode();
    Web().PasswordToken = core.PasswordToken();
    Web().PrivatePath = core.WorkPath();
    SetPrivatePath(core.WorkPath());
    TkvwWebModule::Start();
    StorageDir = StorageRoot(core);
    fs::create_directories(StorageDir);
    fs::create_directories(TempFolder(core));
    // No request runs yet: whatever waits in the temporary folder was left
    // by a run that ended without cleaning up.
    EmptyFolder(TempFolder(core));
    fs::create_directories(core.WorkPath() + "cache");
    // The qualified name is needed: inside this class the plain name means the member being
    // assigned.
    MaxUploadSize = vqFileServer::MaxUploadSize(core);
    Log("StorageDir: " + StorageDir);
    Log("TempDir: " + TempFolder(core));
    Log("PrivatePath: " + core.WorkPath());
}

// --- the routes ------------------------------------------------------------------------------------

void TFSAuthSchema::DoExecute(TkvwContext& Ctx, bool& Result) {
    Result = true;
    if (AnswersOptions(Ctx)) return;
    TCore& core = vqCore::Core();
    const std::string method = Method(Ctx);
    if (method == "GET") {
        TSessionData user;
        auto object = rtl::New<TDON_Object>(nullptr);
        // No valid session is a normal answer here, not an error object: a page can ask who is
        // signed in and read "state".
        if (!core.SessionUser(TCore::GetRequestToken(Ctx), user)) {
            object->Add("state", "unauthorized");
            Answer(Ctx, *object);
            return;
        }
        object->Add("state", "authorized");
        // Flags go out as the texts "True" and "False", not as JSON booleans, so a client must
        // compare strings.
        object->Add("admin", user.IsAdmin ? "True" : "False");
        TDON_Object* who = object->AddObject("user");
        who->Add("id", user.UserID);
        who->Add("username", user.UserName);
        if (user.Permissions.IsAPIKey) {
            object->Add("api_key", "true");
            object->Add("can_upload", user.Permissions.CanUpload ? "True" : "False");
            object->Add("can_delete", user.Permissions.CanDelete ? "True" : "False");
            object->Add("can_overwrite", user.Permissions.CanOverwrite ? "True" : "False");
        }
        Answer(Ctx, *object);
        return;
    }
    if (method != "POST") {
        Error(Ctx, 405, "method not allowed");
        return;
    }
    TPostedBody body(Ctx);
    // Only a missing field is refused here; an empty password goes on to LoginUser and is judged
    // there.
    if (!body.Has("username") || !body.Has("password")) {
        Error(Ctx, 400, "username and password are required");
        return;
    }
    const std::string userName = body.Text("username");
    TSessionData user;
    Integer retryAfter = 0;
    const TLoginOutcome outcome =
        core.LoginUser({userName, body.Text("password"), Ctx.GetRequest()->Client()}, user, retryAfter);
    // Must come before the general test below, which a locked log-in would meet too and then lose
    // its waiting time.
    if (outcome == loLocked) {
        Error(Ctx, 429, "too many failed log-ins: try again in " + std::to_string(retryAfter) + " seconds");
        return;
    }
    // One message for all remaining outcomes, so the answer does not tell which of the two was
    // wrong.
    if (outcome != loSignedIn) {
        Error(Ctx, 401, "invalid username or password");
        return;
    }
    const std::string& id = user.UserID;
    const std::string& token = user.SessionID;
    // Ties the web session, when there is one, to the token that the client also gets in the
    // answer.
    if (TkvwSession* session = Ctx.GetSession()) session->SetID(token);
    auto object = rtl::New<TDON_Object>(nullptr);
    object->Add("state", "ok");
    object->Add("token", token);
    object->Add("admin", core.IsAdminUserName(userName) ? "True" : "False");
    TDON_Object* who = object->AddObject("user");
    who->Add("id", id);
    who->Add("username", userName);
    Answer(Ctx, *object);
}

void TFSFilesSchema::DoExecute(TkvwContext& Ctx, bool& Result) {
    Result = true;
    if (AnswersOptions(Ctx)) return;
    TCaller caller;
    // The order counts: the folder depends on the user's name. The || stops after a failed log-in,
    // so no second error is sent.
    if (!Authenticate(Ctx, caller) || !ResolveRequestFolder(Ctx, caller)) return;
    const std::string method = Method(Ctx);
    if (method == "GET")
        ListFiles(Ctx, caller);
    else if (method == "POST")
        ReceiveUpload(Ctx, caller);
    else
        Error(Ctx, 405, "method not allowed");
}

void TFSFileSchema::DoExecute(TkvwContext& Ctx, bool& Result) {
    Result = true;
    if (AnswersOptions(Ctx)) return;
    TCaller caller;
    if (!Authenticate(Ctx, caller) || !ResolveRequestFolder(Ctx, caller)) return;
    // Not checked yet at this point: each of the three functions below tests IsStorableName before
    // it touches the disk.
    const std::string name = vqFileServerModule::RouteFileName(Ctx);
    const std::string method = Method(Ctx);
    if (method == "GET")
        Download(Ctx, caller, name);
    else if (method == "DELETE")
        DeleteFile(Ctx, caller, name);
    else if (method == "POST" || method == "PUT" || method == "COPY")
        CopyFile(Ctx, caller, name);
    else
        Error(Ctx, 405, "method not allowed");
}

void TFSMetaSchema::DoExecute(TkvwContext& Ctx, bool& Result) {
    Result = true;
    if (AnswersOptions(Ctx)) return;
    TCaller caller;
    if (!Authenticate(Ctx, caller)) return;
    const std::string name = vqFileServerModule::RouteFileName(Ctx);
    // Name and file are checked before the method, so an unsupported method on a missing file
    // answers 404, not 405.
    if (!IsStorableName(name)) {
        Error(Ctx, 400, "invalid file name");
        return;
    }
    if (!ResolveRequestFolder(Ctx, caller)) return;
    if (!FileExists(caller.Folder + name)) {
        Error(Ctx, 404, "file not found");
        return;
    }
    const std::string method = Method(Ctx);
    if (method == "GET")
        RecordAnswer(Ctx, caller.Folder, name, false);
    else if (method == "POST")
        UpdateMeta(Ctx, caller, name);
    else
        Error(Ctx, 405, "method not allowed");
}

namespace vqFileServerModule {

// A fixed set of 64 mutexes shared by all names, so the memory does not grow with the number of
// files. Two names may fall on the same mutex, which only makes one wait for the other; but a
// thread must not hold two of these at once, as they could be the same one.
std::mutex& NameLock(const std::string& Folder, const std::string& Name) {
    static std::array<std::mutex, 64> locks;
    // The line break keeps the parts apart: without it folder "a/" with "bc" and folder "a/b" with
    // "c" would give the same text.
    return locks[std::hash<std::string>{}(Folder + "\n" + Name) % locks.size()];
}

// Takes the first segment only: "//a.txt/x" gives "a.txt", and "/" gives an empty name. The result
// is raw request text that callers must still check.
std::string RouteFileName(const TkvwContext& Ctx) {
    std::string rest = Ctx.CurrentPath;
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    if (const size_t slash = rest.find('/'); slash != std::string::npos) rest.erase(slash);
    return rest;
}

} // namespace vqFileServerModule
