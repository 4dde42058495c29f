// Part of the unit vqrUtils: importing files as attachments, and opening an
// attachment in its desktop program with the changed copy written back.

#include "modules/documents/vqrUtils.h"

#include "core/session/vqeHosters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqFilesClient.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmmd5.h"

#include "base/commons/kvFields.h"

#include "platform/os/osProcess.h"
#include "platform/os/osXdg.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkFileTypes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

namespace fs = std::filesystem;

namespace {

// Counts the living TEditAttachmentThread objects, not the programs on screen: raised at the start
// of the constructor and lowered in the destructor, so an edit still counts while its changes are
// being written back.
std::atomic<Integer> gRunningEdits{0};

// Guards the opener behind OpenerSlot; SetAttachmentOpener and AttachmentOpener take it before
// they touch the slot.
std::mutex gOpenerLock;
// The opener is built on first use, so it does not depend on the start-up order of other units.
// What comes back is a reference to shared state: hold gOpenerLock for as long as it is used.
vqrUtils::TAttachmentOpener& OpenerSlot() {
    static vqrUtils::TAttachmentOpener opener = vqrUtils::DefaultOpenAttachment;
    return opener;
}

// Takes the error number by value, because building the message may itself change errno. It never
// returns, so callers need no return after it.
[[noreturn]] void RaiseAttachmentCannot(const std::string& vWhat, const std::string& vPath, int vError) {
    throw EvqrAttachmentError("Cannot " + vWhat + " \"" + vPath + "\": " + std::strerror(vError));
}

// The folder exists, is no link, belongs to this user and only he may enter it.
void CheckPrivateFolder(const std::string& vFolder) {
    struct stat info {};
    // lstat looks at the link itself, so a link that points to a proper folder still fails the
    // S_ISDIR test below.
    if (::lstat(vFolder.c_str(), &info) != 0) RaiseAttachmentCannot("use the folder", vFolder, errno);
    // The mask 077 covers the rights of group and others: mode 0700 leaves 0 and passes, mode 0750
    // leaves 050 and is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw EvqrAttachmentError("Cannot use the folder \"" + vFolder +
                                  "\": it is not a folder of this user's that only he can open");
}

// The text of the user option "uoptTempPath"; "" when it is not registered,
// empty, or still its default: that names the temporary folder as it was
// when the option was registered, and the temporary folder of now is meant.
std::string OptionTempPath() {
    TprmOptionManager* manager = prmEngines::OptionManager();
    TprmCustomOption* option = manager != nullptr ? manager->GetOption("uoptTempPath") : nullptr;
    // An option that comes back under another name counts as not registered.
    if (option == nullptr || !rtl::SameText(option->Name(), "uoptTempPath")) return {};
    const std::string value = rtl::Trim(option->AsString());
    return value == rtl::Trim(option->Default()) ? std::string() : value;
}

// Extensions of Linux and Windows programs, scripts, links and packages.
constexpr std::string_view BlockedAttachmentExtensions[] = {
    ".exe", ".com",  ".bat",     ".cmd",        ".scr",  ".pif",  ".msi",    ".msp",      ".cpl",
    ".hta", ".lnk",  ".reg",     ".vbs",        ".vbe",  ".js",   ".jse",    ".wsf",      ".wsh",
    ".ps1", ".psm1", ".sh",      ".bash",       ".zsh",  ".csh",  ".ksh",    ".fish",     ".command",
    ".run", ".bin",  ".out",     ".elf",        ".so",   ".py",   ".pyc",    ".pyw",      ".pl",
    ".rb",  ".php",  ".lua",     ".tcl",        ".jar",  ".jnlp", ".class",  ".desktop",  ".appimage",
    ".deb", ".rpm",  ".flatpak", ".flatpakref", ".snap", ".apk",  ".action", ".workflow", ".applescript"};

// MIME types of content that would run rather than show.
bool IsRunnableType(const std::string& vType) {
    static constexpr std::string_view types[] = {"application/x-executable",
                                                 "application/x-pie-executable",
                                                 "application/x-sharedlib",
                                                 "application/x-shellscript",
                                                 "application/x-desktop",
                                                 "application/x-ms-dos-executable",
                                                 "application/x-msdownload",
                                                 "application/x-msi",
                                                 "application/x-ms-shortcut",
                                                 "application/java-archive",
                                                 "application/x-java-archive",
                                                 "application/x-java-jnlp-file",
                                                 "application/x-perl",
                                                 "text/x-python",
                                                 "text/x-python3",
                                                 "application/x-ruby",
                                                 "application/x-php",
                                                 "application/x-csh",
                                                 "application/x-bat",
                                                 "application/x-appimage",
                                                 "application/vnd.debian.binary-package",
                                                 "application/x-rpm",
                                                 "application/x-executable-script",
                                                 "application/x-trash"};
    // Whole strings are compared, case included, so an entry must be spelled exactly as
    // tkFileTypes::MimeTypeOfFile reports the type.
    for (const std::string_view type : types)
        if (vType == type) return true;
    return false;
}

// The Exec line of a desktop entry as an argument vector: quoted arguments
// with their escapes, %f %F %u %U give the file (the file is added at the end
// when none does), %% a percent sign, other field codes nothing.
std::vector<std::string> DesktopExecArgs(const std::string& vExec, const std::string& vFile) {
    // With the file /t/a b.pdf, the line: viewer --title "My App" %f becomes the four arguments
    // viewer, --title, My App and /t/a b.pdf. The path is put into an argument after the
    // splitting, so blanks in it never split it.
    std::vector<std::string> args;
    bool fileGiven = false;
    size_t at = 0;
    while (at < vExec.size()) {
        while (at < vExec.size() && (vExec[at] == ' ' || vExec[at] == '\t'))
            ++at;
        if (at >= vExec.size()) break;
        std::string arg;
        // "only" stays true while the argument has consisted of dropped field codes alone. It
        // tells a lone %i, which is left out, from an explicit "", which is kept as an empty
        // argument.
        bool any = false, only = true;
        while (at < vExec.size() && vExec[at] != ' ' && vExec[at] != '\t') {
            if (vExec[at] == '"') {
                ++at;
                while (at < vExec.size() && vExec[at] != '"') {
                    // A backslash inside quotes is skipped and the character after it taken as it
                    // stands, so an escaped quote does not end the quoted part. Field codes are
                    // not looked for in here.
                    if (vExec[at] == '\\' && at + 1 < vExec.size()) ++at;
                    arg += vExec[at++];
                }
                // Steps over the closing quote. When the quote was never closed this moves past
                // the end, which is why the loops test with "<" and not for equality.
                ++at;
                any = true;
                only = false;
            } else if (vExec[at] == '%' && at + 1 < vExec.size()) {
                const char code = vExec[at + 1];
                // Both characters are consumed before the code is looked at, so an unknown code
                // vanishes without a trace. A single % at the very end of the line has no code
                // after it and is copied as text by the last branch.
                at += 2;
                if (code == '%') {
                    arg += '%';
                    only = false;
                } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                    arg += vFile;
                    fileGiven = true;
                    only = false;
                }
                any = true;
            } else {
                arg += vExec[at++];
                any = true;
                only = false;
            }
        }
        // An argument that was only a dropped field code is left out.
        if (any && !(only && arg.empty())) args.push_back(arg);
    }
    // An empty Exec line must stay an empty vector: DefaultOpenAttachment reads that as "no
    // program", and adding the file here would make the attachment itself the command.
    if (!args.empty() && !fileGiven) args.push_back(vFile);
    return args;
}

// Writes vStream from its start to vFile, made new with mode 0600; false
// when the name is taken.
bool WritePrivateCopy(const std::string& vFile, TStream& vStream) {
    // O_EXCL makes the check for the name and the creation one step, and it refuses an existing
    // link too, even a dangling one. O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile by other threads.
    const int fd = ::open(vFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A taken name is no error: SaveTempCopy draws another one. Everything else raises.
        if (errno == EEXIST) return false;
        RaiseAttachmentCannot("write file", vFile, errno);
    }
    // Leaves no half-written copy behind. The error number is passed in because close and unlink
    // may change errno before the message is built.
    const auto fail = [&](int vError) {
        ::close(fd);
        ::unlink(vFile.c_str());
        RaiseAttachmentCannot("write file", vFile, vError);
    };
    std::vector<char> block(size_t{1} << 20);
    // After a download the stream need not stand at its start.
    vStream.SetPosition(0);
    for (;;) {
        const int32_t got = vStream.Read(block.data(), static_cast<int32_t>(block.size()));
        if (got <= 0) break;
        size_t done = 0;
        while (done < static_cast<size_t>(got)) {
            // write may take fewer bytes than offered: if 4096 of 1048576 are taken, the next
            // round goes on at offset 4096.
            const ssize_t wrote = ::write(fd, block.data() + done, static_cast<size_t>(got) - done);
            if (wrote < 0 && errno == EINTR) continue;
            // A write that takes nothing would keep this loop turning for ever, so it is reported
            // as an input/output error.
            if (wrote <= 0) fail(wrote < 0 ? errno : EIO);
            done += static_cast<size_t>(wrote);
        }
    }
    // Some file systems report a failed write only on close, so its result decides whether the
    // copy is complete. errno is saved before unlink can change it.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(vFile.c_str());
        RaiseAttachmentCannot("write file", vFile, error);
    }
    return true;
}

std::string AttachmentNameInFolder(const std::string& vName) {
    // A name starting with a dot would make a hidden file, so ".profile" becomes
    // "attachment.profile"; an empty name becomes plain "attachment".
    std::string name = vqeHosters::SafeFileName(vName);
    if (name.empty() || name.front() == '.') name = "attachment" + name;
    return name;
}

std::string AttachmentExtension(const std::string& vExtension) {
    const std::string extension = vqeHosters::SafeFileName(vExtension);
    // Kept only with its dot and at least one character after it: ".pdf" stays, while "pdf" and
    // "." give no extension at all.
    if (extension.size() < 2 || extension.front() != '.') return {};
    return extension;
}

// A folder that others may enter or that is not this user's (the temporary
// folder itself, which the option names by default).
bool IsSharedAttachmentsFolder(const std::string& vFolder) {
    struct stat info {};
    // A missing folder is not shared: AttachmentsTempFolder then creates it with mode 0700. A link
    // gives false here as well and is refused later by CheckPrivateFolder.
    if (::lstat(vFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return info.st_uid != ::geteuid() || (info.st_mode & 077) != 0;
}

} // namespace

namespace vqrUtils {

// Undoes uploads, which a database rollback cannot reach. It runs while another exception is being
// handled, so standard exceptions are logged here and do not replace the one the user should see.
void RemoveUploadedFiles(TkvcSQLTransaction& vTransaction, const std::vector<std::string>& vKeys) {
    if (vKeys.empty()) return;
    try {
        const std::unique_ptr<TvqeHoster> hoster = vqeHosters::CreateConfigured(vTransaction);
        // Only files kept by the files hoster are deleted; with any other hoster, or none, there
        // is nothing to do here.
        if (hoster == nullptr || hoster->Guid() != vqeHosters::FilesHosterID) return;
        TvqFilesClient client(hoster->Host(), hoster->User());
        client.SetFolder(hoster->Database());
        // A key that cannot be deleted is logged and the remaining ones are still tried.
        for (const std::string& key : vKeys)
            if (!client.Delete(key).IsSuccess())
                prmClasses::LogWrite("Cannot delete the stored file \"" + key + "\": " + client.LastError());
    } catch (const std::exception& e) {
        prmClasses::LogWrite(std::string("Cannot delete the files of a failed import: ") + e.what());
    }
}

// Stores all files in one TRExecute call, so it is all or nothing: the first file that fails ends
// the import, the files uploaded so far are removed and the exception goes on to the caller.
void AttImportList(const TAttachmentsInfo& vTarget, const std::vector<std::string>& vFileNames) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) throw EvqrAttachmentError("Cannot import the attachments: no database session");
    prmClasses::MsgBox()->ShowStatus(nullptr, prmLangs::_("استيراد المرفقات"));
    // Hides the status on each way out, exceptions included.
    struct THideStatus {
        ~THideStatus() { prmClasses::MsgBox()->HideStatus(nullptr); }
    } hiding;
    // Lives outside the TRExecute call so that the handler below can still read the keys after the
    // work has failed.
    std::vector<std::string> stored;
    try {
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLTransaction&) {
                for (const std::string& file : vFileNames) {
                    TAttachmentsRec rec;
                    rec.Guid = vTarget.Guid;
                    rec.RefMuniment = vTarget.RefMuniment;
                    rec.RefID = vTarget.RefID;
                    rec.RefNumber = vTarget.RefNumber;
                    rec.TypeFld = 0;
                    Int64 id = 0;
                    try {
                        id = session->InsertAttachemnt(rec, file, true);
                    } catch (...) {
                        // The upload may have happened before the exception, in which case rec.OID
                        // is already filled and the file must be cleaned up too.
                        if (!rec.OID.empty()) stored.push_back(rec.OID);
                        throw;
                    }
                    // Noted before the id is tested, so a file that was stored but got no id is
                    // also removed.
                    if (!rec.OID.empty()) stored.push_back(rec.OID);
                    if (id == 0) throw EvqrAttachmentError("Cannot store the attachment \"" + file + "\"");
                }
            },
            false);
    } catch (...) {
        RemoveUploadedFiles(*transaction, stored);
        throw;
    }
}

std::string AttachmentsTempFolder() {
    // For user 1000 with no usable option the result is the system's temporary folder plus a
    // subfolder ending in "-1000". A folder named by the option is used directly when it is
    // private or does not exist yet.
    std::string folder = OptionTempPath();
    // The copies never lie in a shared folder itself: a private folder of
    // this user's inside it holds them.
    if (folder.empty() || IsSharedAttachmentsFolder(folder))
        folder = (fs::path(folder.empty() ? osXdg::TempFolder() : folder) /
                  ("velqor-attachments-" + std::to_string(::geteuid())))
                     .string();
    std::error_code failed;
    // A failure is not looked at here, because the mkdir below then fails as well and reports it.
    fs::create_directories(fs::path(folder).parent_path(), failed);
    // EEXIST is the normal case from the second call on, but mkdir also gives it for a file or
    // link of that name. CheckPrivateFolder therefore has to follow on every call.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseAttachmentCannot("make the folder", folder, errno);
    CheckPrivateFolder(folder);
    // NewDocTempFileName joins folder and name without a separator and relies on this slash.
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Gives a name that was free a moment ago but reserves nothing; only WritePrivateCopy settles who
// gets it. Raises when the folder cannot be used.
std::string NewDocTempFileName(Integer vNumber, const std::string& vName, const std::string& vExtension) {
    const std::string folder = AttachmentsTempFolder();
    const std::string name = AttachmentNameInFolder(vName);
    const std::string extension = AttachmentExtension(vExtension);
    static std::mutex lock;
    static std::mt19937 random{std::random_device{}()};
    for (;;) {
        Integer draw = 0;
        {
            // The generator is shared by all callers and is not thread-safe; the lock covers just
            // the draw, not the file system calls.
            const std::lock_guard guard(lock);
            draw = static_cast<Integer>(random() % 100000);
        }
        // The draw is written as eight hex digits and the number as eight decimal ones: draw 48879
        // and number 42 turn "report" with ".pdf" into "report [0000BEEF00000042].pdf".
        const std::string candidate = rtl::Format("%s%s [%.8X%.8d]%s", {folder, name, draw, vNumber, extension});
        std::error_code failed;
        // symlink_status does not follow links, so a dangling link counts as a taken name.
        if (!fs::exists(fs::symlink_status(candidate, failed))) return candidate;
    }
}

std::string SaveTempCopy(Integer vNumber, const std::string& vName, const std::string& vExtension, TStream& vStream) {
    // Another process may take the name between the look and the creation; WritePrivateCopy then
    // returns false and a new name is drawn. Other errors raise and so end the loop.
    for (;;) {
        const std::string file = NewDocTempFileName(vNumber, vName, vExtension);
        if (WritePrivateCopy(file, vStream)) return file;
    }
}

bool IsBlockedExtension(std::string_view vExtension) {
    // Case and outer blanks do not matter: " .EXE " is found as ".exe". The entries of the list
    // must therefore be lower case and carry their dot, as the argument must.
    const std::string extension = rtl::LowerCase(rtl::Trim(vExtension));
    for (const std::string_view blocked : BlockedAttachmentExtensions)
        if (extension == blocked) return true;
    return false;
}

// Returns only after the program has ended, which TEditAttachmentThread::Execute relies on when it
// compares the copy afterwards. The result tells whether a program was started; its exit code is
// not looked at.
bool DefaultOpenAttachment(const std::string& vFileName, const std::string& vMimeType) {
    const std::string& type = vMimeType;
    const std::string entry = tkFileTypes::DesktopEntryFile(tkFileTypes::DefaultApplication(type));
    const std::string exec = entry.empty() ? std::string() : tkFileTypes::DesktopEntryExec(entry);
    const std::vector<std::string> args = DesktopExecArgs(exec, vFileName);
    // No default program, no desktop entry and an empty Exec line all end up here as an empty
    // vector.
    if (args.empty()) {
        prmClasses::LogWrite("Cannot open \"" + vFileName + "\": no program for the type \"" + type + "\"");
        return false;
    }
    osProcess::TCommand command;
    command.Args = args;
    command.WorkingFolder = fs::path(vFileName).parent_path().string();
    command.StdOut = osProcess::TOutput::Discard;
    command.StdErr = osProcess::TOutput::Discard;
    osProcess::TChild child;
    if (!child.Start(command)) {
        prmClasses::LogWrite("Cannot open \"" + vFileName + "\": " + child.StartResult().StartErrorText);
        return false;
    }
    (void)child.Wait();
    return true;
}

void SetAttachmentOpener(TAttachmentOpener vOpener) {
    const std::lock_guard guard(gOpenerLock);
    // An empty function brings the default back, so the slot always holds something callable.
    // Edits that have already fetched their opener keep the old one.
    OpenerSlot() = vOpener ? std::move(vOpener) : TAttachmentOpener(DefaultOpenAttachment);
}

// Hands out a copy, so the opener, which may run as long as the user edits, is called without the
// lock.
TAttachmentOpener AttachmentOpener() {
    const std::lock_guard guard(gOpenerLock);
    return OpenerSlot();
}

// The result says whether the copy was prepared, not whether the edit went well: that is decided
// later on the thread. An exception from the preparation reaches the caller.
bool EditAttachment(Int64 vID, bool vReadOnly) {
    if (vID == 0) return false;
    TEditAttachmentThread* thread = rtl::NewFreeOnTerminate<TEditAttachmentThread>(vID, vReadOnly);
    // Has to be read before Start: afterwards the thread may already have ended and freed itself.
    const bool prepared = thread->Prepared();
    // Unprepared, it ends before its work begins and frees itself.
    if (!prepared) thread->Terminate();
    thread->Start();
    return prepared;
}

Integer RunningAttachmentEdits() {
    return gRunningEdits.load();
}

} // namespace vqrUtils

// ---- TEditAttachmentThread ---------------------------------------------------------------------

TEditAttachmentThread::TEditAttachmentThread(Int64 vID, bool vReadOnly)
    : TThread(true), FID(vID), FReadOnly(vReadOnly) {
    // Counted before Prepare, so an edit is visible while its attachment is still being
    // downloaded.
    ++gRunningEdits;
    try {
        FPrepared = Prepare();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the count is
        // lowered here.
        --gRunningEdits;
        throw;
    }
}

TEditAttachmentThread::~TEditAttachmentThread() {
    --gRunningEdits;
}

// Runs inside the constructor, on the thread that called EditAttachment, where the session is
// used. False means that there is nothing to open; database and file errors raise.
bool TEditAttachmentThread::Prepare() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) return false;
    std::string name, extension;
    TMemoryStream content;
    bool found = false;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            // The caption is used as the name unless it is null. The order of the columns matters,
            // as the fields are read by position below.
            Command.SetSQLText("select \"AttExtension\", \"AttOID\", coalesce(\"AttCaption\", \"AttName\") \"AttName\" "
                               "from \"Attachments\" where \"AttID\" = ?ID");
            kvFields::WriteAsInt64(Command.Param("ID"), FID);
            if (!Command.Execute(true) || Command.Done()) return;
            found = true;
            extension = kvFields::ReadAsString(Command.Fields()->Items(0));
            FOID = kvFields::ReadAsString(Command.Fields()->Items(1));
            name = prmUtils::ExtractFilePureName(kvFields::ReadAsString(Command.Fields()->Items(2)));
        },
        false);
    if (!found) return false;
    // Tested before the download, so a blocked attachment is neither fetched nor written to disk.
    if (vqrUtils::IsBlockedExtension(extension)) {
        prmClasses::LogWrite("Not opened: the attachment " + std::to_string(FID) + " is a program or script (\"" +
                             extension + "\")");
        return false;
    }
    if (!session->DownloadAttachment(FOID, content) || content.Size() == 0) return false;
    // The id is narrowed for the file name only; the write-back uses the full FID.
    FFileName = vqrUtils::SaveTempCopy(static_cast<Integer>(FID), name, extension, content);
    // What the content is, not what its name says, decides too.
    FType = tkFileTypes::MimeTypeOfFile(FFileName);
    if (IsRunnableType(FType)) {
        prmClasses::LogWrite("Not opened: the attachment " + std::to_string(FID) + " holds a program or script");
        std::error_code failed;
        fs::remove(FFileName, failed);
        // With the name cleared, Execute and its TRemoveCopy find nothing to do.
        FFileName.clear();
        return false;
    }
    // Taken from the downloaded bytes. Execute compares it with the file after editing, to detect
    // a change and nothing more.
    FHash = prmmd5::MD5Str(content.Memory(), static_cast<Cardinal>(content.Size()));
    return true;
}

void TEditAttachmentThread::Execute() {
    // Declared before anything can return, so each way out of Execute removes the copy unless Keep
    // is set.
    struct TRemoveCopy {
        const std::string& File;
        bool Keep = false;
        ~TRemoveCopy() {
            std::error_code failed;
            if (!Keep && !File.empty()) fs::remove(File, failed);
        }
    } removing{FFileName};
    if (FFileName.empty()) return;
    const vqrUtils::TAttachmentOpener opener = vqrUtils::AttachmentOpener();
    // Blocks until the opener returns. A replacement set by SetAttachmentOpener must also wait for
    // the user to finish, because the copy is removed soon after.
    const bool opened = opener && opener(FFileName, FType);
    if (!opened || FReadOnly || Terminated()) return;
    std::error_code failed;
    // The program may have deleted the copy or put something else in its place; only a regular
    // file is written back.
    if (!fs::is_regular_file(fs::symlink_status(FFileName, failed))) return;
    // Opening, or saving without a change, leaves the hash equal and so causes no update.
    if (prmmd5::MD5File(FFileName) == FHash) return;
    try {
        // AttImport uses the session, so it is passed through Synchronize and not called on this
        // thread. The handler below counts on its exceptions arriving here.
        Synchronize([this] { AttImport(); });
    } catch (...) {
        // The changes stay in the copy, which is left for the user.
        removing.Keep = true;
        throw;
    }
}

void TEditAttachmentThread::AttImport() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    // Raises instead of returning, because only an exception makes Execute keep the user's changed
    // copy.
    if (transaction == nullptr) throw EvqrAttachmentError("Cannot write the attachment back: no database session");
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLTransaction&) {
            if (session->UpdateAttachemnt(FID, FFileName, true) == 0)
                throw EvqrAttachmentError("Cannot write the attachment " + std::to_string(FID) + " back");
            // Sent inside the same TRExecute call, after the update: an exception from a listener
            // counts as a failed write-back, and the copy is kept.
            prmEngines::Eventer()->Process("AttImport", FID);
        },
        false);
}
