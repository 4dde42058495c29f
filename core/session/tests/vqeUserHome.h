#pragma once

// A user of his own for the tests that run the client's programs: fresh HOME
// and XDG folders under a temporary folder; as root the programs run as
// "nobody", since PostgreSQL and the client refuse root. Where the client's
// own cluster then lives, and a few file helpers.

#include "core/session/vqeEmbeddedPG.h"

#include "framework/engines/prmEngines.h"

#include "platform/os/osProcess.h"

#include "testing/kvTempDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vqetest {

inline bool HasPG() {
    std::error_code error;
    return std::filesystem::exists(std::string(vqeEmbeddedPG::sDebianPGBin) + "/initdb", error);
}

// Whether the system has the program (/usr/bin/NAME), which a test that runs it needs.
inline bool Installed(const std::string& vProgram) {
    std::error_code error;
    return std::filesystem::exists("/usr/bin/" + vProgram, error);
}

inline std::string ReadFile(const std::string& vPath) {
    std::ifstream stream(vPath, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline mode_t Mode(const std::string& vPath) {
    struct stat info {};
    return ::stat(vPath.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

inline size_t Count(const std::string& vText, const std::string& vPart) {
    size_t count = 0;
    for (size_t at = vText.find(vPart); at != std::string::npos; at = vText.find(vPart, at + 1))
        ++count;
    return count;
}

// The text of the recent connections a client left in its local options
// file ("RecentItems", deciphered); empty when there is none.
inline std::string StoredRecentsText(const std::string& vOptionsFile) {
    auto items = rtl::New<TVQLOptionsItems>();
    items->LoadFromFile(vOptionsFile);
    for (Integer i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Name() == "RecentItems") return prmClasses::prmTextDecrypt(items->Items(i)->Value());
    return {};
}

class TUserHome {
public:
    TUserHome() {
        for (const char* name : {"home", "data", "config", "cache", "runtime"})
            std::filesystem::create_directories(Dir.File(name));
        ::chmod(Dir.File("runtime").c_str(), 0700);
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            Uid = nobody->pw_uid;
            Gid = nobody->pw_gid;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
                (void)::chown(entry.path().c_str(), Uid, Gid);
            (void)::chown(Dir.Path().c_str(), Uid, Gid);
        }
    }
    std::string Data() const { return Dir.File("data") + "/Velqor"; }
    std::string PGData() const { return Data() + "/pgdata"; }
    std::string Cluster() const { return Data() + "/pgcluster"; }
    std::string Socket() const { return Dir.File("runtime") + "/Velqor/pgsocket"; }
    bool ServerRunning() const {
        std::error_code error;
        return std::filesystem::exists(PGData() + "/postmaster.pid", error);
    }
    Integer Port() const {
        std::istringstream conf(ReadFile(PGData() + "/velqor.conf"));
        for (std::string line; std::getline(conf, line);)
            if (line.rfind("port = ", 0) == 0) return std::stoi(line.substr(7));
        return 0;
    }
    osProcess::TCommand Command(const std::vector<std::string>& vArgs) const {
        osProcess::TCommand command;
        if (::geteuid() == 0) command.Args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
        command.Args.insert(command.Args.end(), vArgs.begin(), vArgs.end());
        command.Environment = {{"HOME", Dir.File("home")},
                               {"XDG_DATA_HOME", Dir.File("data")},
                               {"XDG_CONFIG_HOME", Dir.File("config")},
                               {"XDG_CACHE_HOME", Dir.File("cache")},
                               {"XDG_RUNTIME_DIR", Dir.File("runtime")},
                               {"ASAN_OPTIONS", "detect_leaks=0"},
                               {"TMPDIR", Dir.File("home")}};
        command.WorkingFolder = Dir.File("home");
        return command;
    }
    // Runs the PostgreSQL program as this user.
    bool PGProgram(const std::vector<std::string>& vArgs) const {
        std::vector<std::string> args = vArgs;
        args[0] = std::string(vqeEmbeddedPG::sDebianPGBin) + "/" + args[0];
        const osProcess::TResult result = osProcess::Run(Command(args));
        return result.Succeeded();
    }
    // Stops, at once, a server a failed test left behind.
    void StopLeftServer() const {
        if (ServerRunning()) (void)PGProgram({"pg_ctl", "stop", "-D", PGData(), "-m", "immediate", "-w"});
    }

    kvtest::TempDir Dir;
    uid_t Uid = ::geteuid();
    gid_t Gid = ::getegid();
};

} // namespace vqetest
