// The application files on a workstation: the launcher and the launcher copies.

#include "core/session/vqeLauncher.h"

#include "core/dataserver/vqdsDB.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"

#include "platform/os/osProcess.h"
#include "platform/os/osXdg.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace vqeLauncher {

namespace {

bool HasControl(std::string_view vText) {
    return std::any_of(vText.begin(), vText.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The regular files under vRoot/vSub (all of them when vDeep, else only those
// directly in it), described relative to vRoot.
void AddFiles(const fs::path& vRoot, const std::string& vSub, bool vDeep, std::vector<TAppFile>& vFiles) {
    const fs::path top = vSub.empty() ? vRoot : vRoot / vSub;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(top, error))) return;
    auto add = [&](const fs::directory_entry& vEntry) {
        if (!vEntry.is_regular_file(error) || vEntry.is_symlink(error)) return;
        TAppFile file;
        file.FileName = vEntry.path().string();
        file.Name = vEntry.path().filename().string();
        file.Path = vEntry.path().parent_path().lexically_relative(vRoot).generic_string();
        if (file.Path == ".") file.Path.clear();
        file.Size = static_cast<Int64>(vEntry.file_size());
        file.Hash = rtl::LowerCase(prmmd5::MD5File(file.FileName));
        vFiles.push_back(std::move(file));
    };
    if (vDeep) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
            add(entry);
    } else {
        for (const fs::directory_entry& entry : fs::directory_iterator(top))
            add(entry);
    }
}

int OpenOrRaise(const std::string& vFile, int vFlags, mode_t vMode = 0) {
    const int descriptor = ::open(vFile.c_str(), vFlags | O_CLOEXEC, vMode);
    if (descriptor < 0) rtl::RaiseCannot<EOSError>("open file", vFile);
    return descriptor;
}

struct TDescriptor {
    int Value = -1;
    ~TDescriptor() {
        if (Value >= 0) ::close(Value);
    }
};

void WriteAll(int vDescriptor, const void* vData, size_t vCount, const std::string& vFile) {
    const auto* bytes = static_cast<const char*>(vData);
    while (vCount > 0) {
        const ssize_t written = ::write(vDescriptor, bytes, vCount);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) rtl::RaiseCannot<EOSError>("write file", vFile);
        bytes += written;
        vCount -= static_cast<size_t>(written);
    }
}

// The bytes at vOffset; false when the file is shorter.
bool ReadAt(int vDescriptor, Int64 vOffset, void* vData, size_t vCount) {
    auto* bytes = static_cast<char*>(vData);
    while (vCount > 0) {
        const ssize_t read = ::pread(vDescriptor, bytes, vCount, vOffset);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        bytes += read;
        vCount -= static_cast<size_t>(read);
        vOffset += read;
    }
    return true;
}

// Where the record starts in the open file (its magic), or -1 without one;
// vLength gets the byte length of its text.
Int64 TrailerStart(int vDescriptor, Int64 vSize, uint32_t& vLength) {
    const Int64 fixed = static_cast<Int64>(TrailerMagic.size()) + 4;
    if (vSize < fixed) return -1;
    std::array<unsigned char, 4> length{};
    if (!ReadAt(vDescriptor, vSize - 4, length.data(), length.size())) return -1;
    vLength = static_cast<uint32_t>(length[0]) | static_cast<uint32_t>(length[1]) << 8 |
              static_cast<uint32_t>(length[2]) << 16 | static_cast<uint32_t>(length[3]) << 24;
    if (static_cast<Int64>(vLength) > vSize - fixed) return -1;
    const Int64 start = vSize - fixed - vLength;
    std::string magic(TrailerMagic.size(), '\0');
    if (!ReadAt(vDescriptor, start, magic.data(), magic.size()) || magic != TrailerMagic) return -1;
    return start;
}

Int64 FileSize(int vDescriptor, const std::string& vFile) {
    struct stat facts {};
    if (::fstat(vDescriptor, &facts) != 0) rtl::RaiseCannot<EOSError>("read file", vFile);
    return static_cast<Int64>(facts.st_size);
}

} // namespace

std::vector<TAppFile> EnumAppFiles(const std::string& vFolder) {
    std::vector<TAppFile> files;
    const fs::path root(vFolder);
    AddFiles(root, "", false, files);
    AddFiles(root, "plugins", true, files);
    AddFiles(root, "resource", true, files);
    std::sort(files.begin(), files.end(), [](const TAppFile& a, const TAppFile& b) {
        return a.Path != b.Path ? a.Path < b.Path : a.Name < b.Name;
    });
    return files;
}

bool IsSafeFileName(std::string_view vName) {
    return !vName.empty() && vName != "." && vName != ".." && vName.find_first_of("/\\") == std::string_view::npos &&
           !HasControl(vName);
}

std::string SafeRelativeFile(std::string_view vPath, std::string_view vName) {
    if (!IsSafeFileName(vName) || HasControl(vPath)) return {};
    std::string path(vPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    // "/x" and drive forms ("C:x", "C:/x") name places outside the folder.
    if (!path.empty() && path[0] == '/') return {};
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return {};
    std::string relative;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") relative.append(part).append("/");
        start = end + 1;
    }
    return relative.append(vName);
}

std::string LauncherRecordJson(const TprmConnectionInfo& vInfo, const std::string& vGDHost,
                               const std::string& vGDPassword, bool vGDBrowsing) {
    const std::unique_ptr<TJSONObject> json = TJSONObjectHelper::ParseJSONObject(vInfo.GeJsonData(), true, true);
    TJSONObject* self = json.get();
    TJSONObjectHelper::AddData(self, "GDHost", std::string_view(vGDHost));
    TJSONObjectHelper::AddData(self, "GDPassword", std::string_view(prmClasses::prmTextEncrypt(vGDPassword)));
    TJSONObjectHelper::AddData(self, "GDBrowsing", vGDBrowsing);
    return TJSONValueHelper::Formated(self);
}

Int64 ProgramSize(const std::string& vFile) {
    TDescriptor file{OpenOrRaise(vFile, O_RDONLY)};
    const Int64 size = FileSize(file.Value, vFile);
    uint32_t length = 0;
    const Int64 start = TrailerStart(file.Value, size, length);
    return start < 0 ? size : start;
}

std::string ReadLauncherRecord(const std::string& vFile) {
    TDescriptor file{OpenOrRaise(vFile, O_RDONLY)};
    const Int64 size = FileSize(file.Value, vFile);
    uint32_t length = 0;
    const Int64 start = TrailerStart(file.Value, size, length);
    if (start < 0) return {};
    std::string text(length, '\0');
    if (!ReadAt(file.Value, start + static_cast<Int64>(TrailerMagic.size()), text.data(), text.size())) return {};
    return rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size() & ~size_t(1));
}

std::string FindPacker() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    const std::string folders = path;
    for (const char* name : {"upx", "upx-ucl"}) {
        size_t start = 0;
        while (start <= folders.size()) {
            size_t end = folders.find(':', start);
            if (end == std::string::npos) end = folders.size();
            const std::string folder = folders.substr(start, end - start);
            start = end + 1;
            if (folder.empty()) continue;
            const std::string candidate = folder + "/" + name;
            struct stat facts {};
            if (::stat(candidate.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return {};
}

void WriteLauncherCopy(const std::string& vProgram, const std::string& vTarget, const std::string& vJson,
                       const std::string& vPacker) {
    const Int64 size = ProgramSize(vProgram);
    const std::string part = vTarget + ".part";
    ::unlink(part.c_str());
    // Removes the unfinished copy on every way out but the last rename.
    struct TPart {
        const std::string& Name;
        bool Keep = false;
        ~TPart() {
            if (!Keep) ::unlink(Name.c_str());
        }
    } guard{part};
    {
        TDescriptor source{OpenOrRaise(vProgram, O_RDONLY)};
        TDescriptor target{OpenOrRaise(part, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0700)};
        std::vector<char> buffer(1 << 20);
        for (Int64 offset = 0; offset < size;) {
            const size_t count = static_cast<size_t>(std::min<Int64>(size - offset, Int64(buffer.size())));
            if (!ReadAt(source.Value, offset, buffer.data(), count)) rtl::RaiseCannot<EOSError>("read file", vProgram);
            WriteAll(target.Value, buffer.data(), count, part);
            offset += static_cast<Int64>(count);
        }
    }
    if (!vPacker.empty()) {
        osProcess::TCommand pack;
        pack.Args = {vPacker, "-q", part};
        const osProcess::TResult result = osProcess::Run(pack);
        if (!result.Succeeded())
            prmClasses::LogWriteln("Cannot pack file \"%s\": %s",
                                   {vTarget, result.Started() ? result.StdErr + result.StdOut : result.StartErrorText});
    }
    {
        TDescriptor target{OpenOrRaise(part, O_WRONLY | O_APPEND | O_NOFOLLOW)};
        const TBytes text = rtl::Utf8ToUtf16LEBytes(vJson);
        const auto length = static_cast<uint32_t>(text.size());
        const std::array<unsigned char, 4> tail{
            static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
            static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
        WriteAll(target.Value, TrailerMagic.data(), TrailerMagic.size(), part);
        WriteAll(target.Value, text.data(), text.size(), part);
        WriteAll(target.Value, tail.data(), tail.size(), part);
        if (::fchmod(target.Value, 0700) != 0 || ::fsync(target.Value) != 0)
            rtl::RaiseCannot<EOSError>("write file", part);
    }
    if (::rename(part.c_str(), vTarget.c_str()) != 0) rtl::RaiseCannot<EOSError>("write file", vTarget);
    guard.Keep = true;
}

} // namespace vqeLauncher

// --- the launcher --------------------------------------------------------------------------------

namespace {

struct TAppRow {
    Int64 ID = 0;
    std::string Relative; // "" for a row that may not be written
    std::string Shown;    // folder and name as stored
    std::string Hash;
    Int64 Size = 0;
    bool Changed = false;
    bool Private = false; // under "plugins" or "resource"
};

std::unique_ptr<TkvcSQLConnection> LauncherConnection(const TprmConnectionInfo& vInfo) {
    std::unique_ptr<TkvcSQLConnection> connection;
    if (vInfo.DBService) {
        auto service = rtl::New<TvqdsPGConnection>();
        service->SetServicePort(vInfo.DBServicePort);
        connection = std::move(service);
    } else {
        auto direct = rtl::New<TprmPGConnection>();
        direct->SetUseSSL(vInfo.UseSSL);
        connection = std::move(direct);
    }
    connection->SetHost(vInfo.DBHost);
    connection->SetPort(vInfo.DBPort);
    connection->SetResource(vInfo.DBName);
    connection->SetUserName(vInfo.DBUserName);
    connection->SetPassword(vInfo.DBPassword);
    connection->Connect();
    return connection;
}

bool SameFile(const std::string& vFile, const TAppRow& vRow) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(vFile, error);
    if (!fs::is_regular_file(status)) return false;
    if (static_cast<Int64>(fs::file_size(vFile, error)) != vRow.Size || error) return false;
    return rtl::LowerCase(prmmd5::MD5File(vFile)) == rtl::LowerCase(vRow.Hash);
}

// Whether vFile starts as a program or a library does.
bool IsExecutableImage(const std::string& vFile) {
    std::ifstream in(vFile, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::string_view(magic, 4) == "\x7f"
                                                              "ELF";
}

} // namespace

std::string TvqeLauncher::AppFolder() const {
    return prmUtils::GetVQRoamingFolder() + "App/" + ConnectionInfo.DBName + "/";
}

bool TvqeLauncher::Run() {
    FWritten = 0;
    prmClasses::LogWriteln("start run ....");
    prmEngines::ShowStatus("Running >>>>>");
    if (!vqeLauncher::IsSafeFileName(ConnectionInfo.DBName)) {
        prmClasses::LogWriteln("fail connect %s", {ConnectionInfo.DBName});
        return false;
    }
    const std::string folder = AppFolder();
    if (!ConnectionInfo.IgnoreVersion && !Synchronize(folder)) return false;
    return StartClient(folder);
}

bool TvqeLauncher::Synchronize(const std::string& vFolder) {
    std::unique_ptr<TkvcSQLConnection> connection;
    try {
        connection = LauncherConnection(ConnectionInfo);
    } catch (const std::exception& error) {
        prmClasses::LogWriteln("fail connect %s", {ConnectionInfo.DBName});
        prmClasses::LogWriteln(std::string(error.what()));
        return false;
    }
    bool synced = false;
    std::string failed;
    try {
        connection->Execute("SET CLIENT_ENCODING TO 'UTF8';");
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        prmDB::TRExecuteTransaction(
            *transaction,
            [&](TkvcSQLTransaction& Transaction) {
                std::vector<TAppRow> rows;
                {
                    std::unique_ptr<TkvcSQLCommand> command =
                        Transaction.CreateCommand("select \"ApfID\", \"ApfName\", \"ApfPath\", \"ApfHash\", "
                                                  "\"ApfSize\" from \"AppFiles\" order by \"ApfID\"");
                    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
                        TAppRow row;
                        const TkvcFields* fields = command->Fields();
                        row.ID = kvFields::ReadAsInt64(fields->Items(0));
                        const std::string name = kvFields::ReadAsString(fields->Items(1));
                        const std::string path = kvFields::ReadAsString(fields->Items(2));
                        row.Hash = kvFields::ReadAsString(fields->Items(3));
                        row.Size = kvFields::ReadAsInt64(fields->Items(4));
                        row.Shown = path.empty() ? name : path + "/" + name;
                        row.Relative = vqeLauncher::SafeRelativeFile(path, name);
                        rows.push_back(std::move(row));
                    }
                }
                bool anyChanged = false;
                for (TAppRow& row : rows) {
                    if (row.Relative.empty()) {
                        failed = row.Shown;
                        return;
                    }
                    row.Private = row.Relative.rfind("plugins/", 0) == 0 || row.Relative.rfind("resource/", 0) == 0;
                    row.Changed = !SameFile(vFolder + row.Relative, row);
                    anyChanged = anyChanged || row.Changed;
                }
                if (!anyChanged) {
                    synced = true;
                    return;
                }
                fs::create_directories(vFolder);
                const fs::path root = fs::canonical(vFolder);
                prmUtils::DeleteDirectory(vFolder + "plugins");
                prmUtils::DeleteDirectory(vFolder + "resource");
                for (const TAppRow& row : rows) {
                    if (!row.Changed && !row.Private) continue;
                    const std::string target = vFolder + row.Relative;
                    const std::string part = target + ".part";
                    try {
                        const fs::path parent = fs::path(target).parent_path();
                        fs::create_directories(parent);
                        // No link inside the folder may lead a write out of it.
                        const fs::path real = fs::canonical(parent);
                        const fs::path inside = real.lexically_relative(root);
                        if (inside.empty() || *inside.begin() == "..") throw EOSError("outside the application folder");
                        std::string text;
                        {
                            std::unique_ptr<TkvcSQLCommand> data =
                                Transaction.CreateCommand("select \"ApfData\" from \"AppFiles\" where \"ApfID\" = ?ID");
                            kvFields::WriteAsInt64(data->Param("ID"), row.ID);
                            if (data->Execute(true) && !data->Done())
                                text = kvFields::ReadAsString(data->Fields()->Items(0));
                        }
                        ::unlink(part.c_str());
                        prmUtils::prmBase64TextToFile(text, part);
                        if (rtl::LowerCase(prmmd5::MD5File(part)) != rtl::LowerCase(row.Hash))
                            throw EOSError("the written file does not match its hash");
                        if (IsExecutableImage(part)) ::chmod(part.c_str(), 0755);
                        if (::rename(part.c_str(), target.c_str()) != 0)
                            rtl::RaiseCannot<EOSError>("write file", target);
                        ++FWritten;
                    } catch (const std::exception& error) {
                        ::unlink(part.c_str());
                        prmClasses::LogWriteln(std::string(error.what()));
                        failed = row.Shown;
                        return;
                    }
                }
                synced = true;
            },
            false);
    } catch (const std::exception& error) {
        prmClasses::LogWriteln(std::string(error.what()));
        synced = false;
        if (failed.empty()) failed = ConnectionInfo.DBName;
    }
    if (!failed.empty()) prmClasses::LogWriteln("Fail Sync %s", {failed});
    return synced;
}

bool TvqeLauncher::StartClient(const std::string& vFolder) {
    const std::string program = vFolder + std::string(vqeLauncher::ClientProgram);
    // The record goes through a file only this user may read; the client
    // removes it once read.
    std::string file;
    try {
        file = osXdg::RuntimeDir() + "/vqe-connection-XXXXXX";
    } catch (const std::exception& error) {
        prmClasses::LogWriteln(std::string(error.what()));
        return false;
    }
    const int descriptor = ::mkostemp(file.data(), O_CLOEXEC);
    if (descriptor < 0) {
        prmClasses::LogWriteln(rtl::CannotText("create file", file, errno));
        return false;
    }
    bool written = false;
    {
        const std::string text = ConnectionInfo.GeAsBase64();
        written = ::fchmod(descriptor, 0600) == 0 &&
                  ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(descriptor);
    }
    osProcess::TCommand command;
    command.Args = {program, "ConnectionFile=" + file};
    command.WorkingFolder = vFolder;
    command.StdOut = osProcess::TOutput::Inherit;
    command.StdErr = osProcess::TOutput::Inherit;
    const osProcess::TResult result = written ? osProcess::StartDetached(command) : osProcess::TResult();
    if (!result.Started()) {
        ::unlink(file.c_str());
        prmClasses::LogWriteln(written ? result.StartErrorText : rtl::CannotText("write file", file, errno));
        return false;
    }
    prmEngines::HideStatus();
    return true;
}
