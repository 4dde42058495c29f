#include "platform/os/osTrash.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace osTrash {

namespace {

std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// A folder that is really a folder of this user (no link someone planted).
bool IsOwnFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// Creates the folder owner-only when it is missing; it must be a folder of
// this user afterwards.
void ForceOwnFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) rtl::RaiseCannot<EOSError>("create folder", path);
    if (!IsOwnFolder(path)) rtl::RaiseCannot<EOSError>("use trash folder", path, ENOTDIR);
}

// The trash folder with its "files" and "info".
void ForceTrash(const std::string& trash) {
    ForceOwnFolder(trash);
    ForceOwnFolder(trash + "/files");
    ForceOwnFolder(trash + "/info");
}

void ForceHomeTrash() {
    // The data home itself may be missing on a fresh account.
    std::error_code error;
    std::filesystem::create_directories(osXdg::DataHome(), error);
    if (error) rtl::RaiseCannot<EOSError>("create folder", osXdg::DataHome(), error.value());
    ForceTrash(HomeTrash());
}

dev_t DeviceOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) rtl::RaiseCannot<EOSError>("move to the trash", path);
    return info.st_dev;
}

// The mount point that holds the path: the highest folder above it on the same device.
std::string TopFolderOf(const std::string& path, dev_t device) {
    std::string top = ParentOf(path);
    while (top != "/") {
        const std::string parent = ParentOf(top);
        struct stat info {};
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
        top = parent;
    }
    return top;
}

// The trash of a file system other than the home trash's, created when needed.
std::string TopTrash(const std::string& top) {
    const std::string base = top == "/" ? "" : top;
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared $topdir/.Trash counts only as a real folder with
    // the sticky bit, so that no user can take over another's trash.
    const std::string shared = base + "/.Trash";
    struct stat info {};
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) {
        const std::string own = shared + "/" + uid;
        try {
            ForceTrash(own);
            return own;
        } catch (const EOSError&) {
            // the volume's own .Trash-<uid> folder is tried next
        }
    }
    const std::string own = base + "/.Trash-" + uid;
    ForceTrash(own);
    return own;
}

// Percent-escapes all but the unreserved characters and "/", as URLs do.
std::string EscapePath(const std::string& path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
    }
    return escaped;
}

std::string LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The n-th candidate name in the trash: the name, then "stem.2.ext" ...
std::string Candidate(const std::string& name, int n) {
    if (n == 1) return name;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(n);
    return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void WriteAll(int fd, const std::string& text, const std::string& fileName) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) rtl::RaiseCannot<EOSError>("write file", fileName);
        done += static_cast<size_t>(n);
    }
}

// Reserves a name in the trash by creating its info record exclusively, and
// answers the name; the record names the original path.
std::string ReserveName(const std::string& trash, const std::string& name, const std::string& recordedPath) {
    const std::string content = "[Trash Info]\nPath=" + EscapePath(recordedPath) + "\nDeletionDate=" + LocalNow() + "\n";
    for (int n = 1;; ++n) {
        const std::string candidate = Candidate(name, n);
        const std::string info = trash + "/info/" + candidate + ".trashinfo";
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            rtl::RaiseCannot<EOSError>("create file", info);
        }
        if (Exists(trash + "/files/" + candidate)) { // a file without its record: leave it alone
            ::close(fd);
            ::unlink(info.c_str());
            continue;
        }
        {
            const rtl::TScopeFail drop([fd, &info]() noexcept {
                ::close(fd);
                ::unlink(info.c_str());
            });
            WriteAll(fd, content, info);
        }
        if (::close(fd) != 0) {
            const int code = errno;
            ::unlink(info.c_str());
            rtl::RaiseCannot<EOSError>("write file", info, code);
        }
        return candidate;
    }
}

} // namespace

std::string HomeTrash() {
    return osXdg::DataHome() + "/Trash";
}

std::string MoveToTrash(const std::string& Path) {
    std::string path = std::filesystem::absolute(Path).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const dev_t device = DeviceOf(path);
    const auto slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (name.empty()) rtl::RaiseCannot<EOSError>("move to the trash", path, EINVAL);

    ForceHomeTrash();
    std::string trash = HomeTrash();
    std::string recorded = path;
    if (DeviceOf(trash) != device) {
        const std::string top = TopFolderOf(path, device);
        trash = TopTrash(top);
        recorded = top == "/" ? path.substr(1) : path.substr(top.size() + 1); // relative to its top folder
    }

    const std::string reserved = ReserveName(trash, name, recorded);
    const std::string target = trash + "/files/" + reserved;
    if (::rename(path.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink((trash + "/info/" + reserved + ".trashinfo").c_str());
        rtl::RaiseCannot<EOSError>("move to the trash", path, code);
    }
    return target;
}

} // namespace osTrash
