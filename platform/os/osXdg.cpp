/*
 * Resolves base folders from environment variables, with fallbacks under HomeFolder or at fixed
 * system paths. The environment is read again on each call; only the replacement runtime folder is
 * remembered, in a map guarded by a mutex. RuntimeDir does more than look up: without a usable
 * variable it creates its folder and accepts it only after IsPrivateFolder has checked it. UserDir
 * runs a line parser over a file in ConfigHome.
 */
#include "platform/os/osXdg.h"

#include "platform/rtl/rtlExceptions.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace osXdg {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The XDG rule: a relative value is invalid and ignored.
std::string AbsoluteEnvOr(const char* name, const std::string& fallback) {
    const std::string value = Env(name);
    if (!value.empty() && value.front() == '/')
        return WithoutTrailingSlash(value);
    return fallback;
}

std::vector<std::string> PathListOr(const char* name, std::vector<std::string> fallback) {
    std::vector<std::string> result;
    const std::string value = Env(name);
    std::string::size_type start = 0;
    // An empty value or a trailing ":" still gets a pass, whose empty item is dropped. "/a/:b::/c"
    // gives "/a" and "/c".
    while (start <= value.size()) {
        const auto end = value.find(':', start);
        const std::string item = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!item.empty() && item.front() == '/')
            result.push_back(WithoutTrailingSlash(item));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result.empty() ? fallback : result;
}

// One line of user-dirs.dirs: XDG_<NAME>_DIR="$HOME/Documents" (shell syntax,
// double quotes, only $HOME expanded).
bool ParseUserDirLine(const std::string& line, const std::string& key, std::string& path) {
    // path is written only on success, so a rejected line leaves the result of an earlier one
    // standing.
    if (line.rfind(key + "=", 0) != 0)
        return false;
    std::string value = line.substr(key.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return false;
    value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        unescaped += value[i];
    }
    // With the home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; other values have to be
    // absolute.
    if (unescaped.rfind("$HOME", 0) == 0)
        unescaped = HomeFolder() + unescaped.substr(5);
    else if (unescaped.empty() || unescaped.front() != '/')
        return false;
    path = WithoutTrailingSlash(unescaped);
    return true;
}

// Whether vPath is a real folder (a link is not followed) owned by this user
// with mode 0700. vMade: this process has just made it, so a mode the umask
// narrowed is set right.
bool IsPrivateFolder(const std::string& vPath, bool vMade) {
    // The checks and the chmod go through one descriptor, so they concern the same folder even if
    // the name passes to another in between.
    const int fd = ::open(vPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool result = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // The mask takes in the set-id and sticky bits, so 01700 does not pass as 0700. A umask of
    // 0200 turns mkdir's 0700 into 0500, which is repaired only when vMade holds.
    if (result && (info.st_mode & 07777) != 0700) result = vMade && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return result;
}

// A fresh private folder beside vTaken, made once per process and name.
std::string FreshPrivateFolder(const std::string& vTaken) {
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    const std::lock_guard<std::mutex> guard(lock);
    // A remembered folder is checked again on each call; if it was removed or its mode changed, a
    // new one is made and replaces the entry.
    if (const auto found = made.find(vTaken); found != made.end() && IsPrivateFolder(found->second, false))
        return found->second;
    std::string path = vTaken + "-XXXXXX";
    // mkdtemp fills in the X's within path itself, which afterwards holds the real name.
    if (::mkdtemp(path.data()) == nullptr) rtl::RaiseCannot("create folder", path);
    if (!IsPrivateFolder(path, true)) rtl::RaiseCannot("protect folder", path);
    made[vTaken] = path;
    return path;
}

} // namespace

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home.empty() ? std::string("/") : WithoutTrailingSlash(home);
}

std::string ConfigHome() { return AbsoluteEnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config"); }

std::vector<std::string> ConfigDirs() { return PathListOr("XDG_CONFIG_DIRS", {"/etc/xdg"}); }

std::string DataHome() { return AbsoluteEnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share"); }

std::vector<std::string> DataDirs() { return PathListOr("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"}); }

std::string CacheHome() { return AbsoluteEnvOr("XDG_CACHE_HOME", HomeFolder() + "/.cache"); }

std::string TempFolder() { return AbsoluteEnvOr("TMPDIR", "/tmp"); }

std::string RuntimeDir() {
    std::string dir = AbsoluteEnvOr("XDG_RUNTIME_DIR", "");
    if (!dir.empty())
        return dir;
    dir = TempFolder() + "/kv-" + std::to_string(::geteuid());
    const bool made = ::mkdir(dir.c_str(), 0700) == 0;
    // A name already taken is no failure yet: IsPrivateFolder decides below whether the folder can
    // be used.
    if (!made && errno != EEXIST) rtl::RaiseCannot("create folder", dir);
    return IsPrivateFolder(dir, made) ? dir : FreshPrivateFolder(dir);
}

std::string ShareRuntimeDir() {
    const std::string dir = RuntimeDir();
    // The overwrite flag is needed because a relative value may be set, which setenv would
    // otherwise keep. Later RuntimeDir calls then return this folder straight from the variable.
    if (AbsoluteEnvOr("XDG_RUNTIME_DIR", "").empty()) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    return dir;
}

std::string UserDir(const std::string& name) {
    const std::string key = "XDG_" + name + "_DIR";
    // When the file cannot be opened, the loop does not run and the defaults below apply.
    std::ifstream file(ConfigHome() + "/user-dirs.dirs");
    std::string line, path;
    while (std::getline(file, line))
        ParseUserDirLine(line, key, path); // the last valid line wins, as in the shell
    if (!path.empty())
        return path;
    return name == "DESKTOP" ? HomeFolder() + "/Desktop" : HomeFolder();
}

} // namespace osXdg
